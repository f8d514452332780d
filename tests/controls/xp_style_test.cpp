#include "controls/ev_xp_style.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using controls::TEvXPStyle;

TEST(XPStyleColours, BlendGradientAndPalette) {
    EXPECT_EQ(controls::Blend(QColor(0, 100, 200), QColor(255, 0, 100), 50), QColor(127, 50, 150));
    EXPECT_EQ(controls::Blend(QColor(10, 20, 30), QColor(99, 99, 99), 0), QColor(10, 20, 30));
    EXPECT_EQ(controls::GradientBand(Qt::black, Qt::white, 0), QColor(Qt::black));
    EXPECT_EQ(controls::GradientBand(Qt::black, Qt::white, 255), QColor(Qt::white));
    EXPECT_EQ(controls::GradientBand(Qt::black, Qt::white, 128), QColor(128, 128, 128));

    // $00C39D75 is blue C3, green 9D, red 75.
    EXPECT_EQ(TEvXPStyle::PaletteColor("clEditBorder"), QColor(0x75, 0x9D, 0xC3));
    EXPECT_FALSE(TEvXPStyle::ChangeColor("cleditborder", Qt::red));  // names are case-sensitive
    EXPECT_EQ(TEvXPStyle::PaletteColor("clEditBorder"), QColor(0x75, 0x9D, 0xC3));
    EXPECT_TRUE(TEvXPStyle::ChangeColor("clGridHeaderSelected", Qt::red));
    EXPECT_EQ(TEvXPStyle::PaletteColor("clGridHeaderSelected"), QColor(Qt::red));
    TEvXPStyle::ResetColors();
    EXPECT_EQ(TEvXPStyle::PaletteColor("clGridHeaderSelected"), QColor(0xE5, 0x97, 0x00));
}

class XPStyleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        auto* inner = new QVBoxLayout(panel);
        inner->addWidget(skipped);
        layout->addWidget(edit);
        layout->addWidget(button);
        layout->addWidget(panel);
        panel->setProperty("tag", 99);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override { TEvXPStyle::ResetColors(); }
    static QColor frameColour(QWidget* w) { return w->grab().toImage().pixelColor(0, w->height() / 2); }

    QWidget window;
    QLineEdit* edit = new QLineEdit(&window);
    QPushButton* button = new QPushButton(QStringLiteral("Gerar"), &window);
    QWidget* panel = new QWidget(&window);
    QLineEdit* skipped = new QLineEdit(panel);
};

TEST_F(XPStyleTest, SkipTagExemptsAPanelWithItsControls) {
    {
        TEvXPStyle style;
        style.setSkipTag(99);
        style.StyleAllForms();
        EXPECT_TRUE(TEvXPStyle::isHooked(edit));
        EXPECT_TRUE(TEvXPStyle::isHooked(button));
        EXPECT_FALSE(TEvXPStyle::isHooked(skipped));
        EXPECT_EQ(frameColour(edit), TEvXPStyle::PaletteColor("clEditBorder"));
        EXPECT_NE(frameColour(skipped), TEvXPStyle::PaletteColor("clEditBorder"));
    }
    // The hooks go with their component and the controls paint as before.
    EXPECT_FALSE(TEvXPStyle::isHooked(edit));
    EXPECT_NE(frameColour(edit), TEvXPStyle::PaletteColor("clEditBorder"));

    TEvXPStyle all;  // SkipTag 0: everything, once the event loop runs
    EXPECT_FALSE(TEvXPStyle::isHooked(skipped));
    QCoreApplication::processEvents();
    EXPECT_TRUE(TEvXPStyle::isHooked(skipped));
}

TEST_F(XPStyleTest, ChangeColorReachesControlsPaintedAfterwards) {
    TEvXPStyle style;
    QCoreApplication::processEvents();
    EXPECT_TRUE(TEvXPStyle::ChangeColor("clEditBorder", QColor(Qt::red)));
    EXPECT_EQ(frameColour(edit), QColor(Qt::red));
    EXPECT_FALSE(TEvXPStyle::ChangeColor("clNoSuchColour", QColor(Qt::blue)));
    EXPECT_EQ(frameColour(edit), QColor(Qt::red));

    // The button face: white at the top, the gradient towards clBtnFaceSilver at the bottom.
    const QImage face = button->grab().toImage();
    EXPECT_EQ(face.pixelColor(button->width() / 2, 2), QColor(Qt::white));
    EXPECT_NE(face.pixelColor(button->width() / 2, button->height() - 3), QColor(Qt::white));
}

TEST_F(XPStyleTest, FormShownLaterIsStyledWhenItBecomesActive) {
    TEvXPStyle style;
    QWidget later;
    auto* laterEdit = new QLineEdit(&later);
    EXPECT_FALSE(TEvXPStyle::isHooked(laterEdit));
    later.show();
    later.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&later));
    EXPECT_TRUE(TEvXPStyle::isHooked(laterEdit));

    // A second component does not hook a control twice; its going leaves the first's hooks.
    { TEvXPStyle second; }
    EXPECT_TRUE(TEvXPStyle::isHooked(laterEdit));
}

}  // namespace
