/*
 * Exercises the check box's geometry, its toggling by mouse, Space key and accelerator, and its
 * glyph images. The layout function is tested on its own with plain sizes, while the other tests
 * drive a live widget and read back its state, its signals and grabbed pixels. The fixture gives
 * each test a new box that is shown and active, because key presses and focus need an active
 * window.
 */
#include "controls/ev_check_box.h"
#include "controls/ev_image_list.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using controls::CheckAlignment;
using controls::TEvCheckBox;

TEST(CheckBoxLayout, BoxAndCaptionAreasByAlignment) {
    // RightJustify puts the caption on the right and the box area at the left edge. The caption
    // starts at 16, the 13 pixel box area plus a gap of 3.
    const auto right = controls::LayoutCheckBox(QSize(120, 17), 13, CheckAlignment::RightJustify);
    EXPECT_EQ(right.boxArea, QRect(0, 0, 13, 17));
    EXPECT_EQ(right.captionArea.left(), 16);
    // round((13 - 13) / 2 + 0.5) = 0 and round((17 - 13) / 2 + 0.5) = round(2.5) = 2: halves to even.
    EXPECT_EQ(right.ownBox, QRect(0, 2, 13, 13));

    // LeftJustify mirrors this: the box area starts at 120 - 16 = 104, and the caption keeps a gap
    // of 3 on both sides, which leaves it 98 wide. The own box is still 13 pixels and is centred
    // in the wider area.
    const auto left = controls::LayoutCheckBox(QSize(120, 20), 16, CheckAlignment::LeftJustify);
    EXPECT_EQ(left.boxArea, QRect(104, 0, 16, 20));
    EXPECT_EQ(left.captionArea, QRect(3, 0, 120 - 16 - 6, 20));
    EXPECT_EQ(left.ownBox.topLeft(), QPoint(104 + 2, 4));  // round(1.5 + 0.5), round(3.5 + 0.5)
}

class CheckBoxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        box.show();
        box.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    }
    // Colour at the middle of the check mark's middle stroke.
    QColor markColour() {
        const QImage shot = box.grab().toImage();
        // The 13 is the box area's width without glyphs, so this helper does not suit a box with
        // an image list.
        const QRect own = controls::LayoutCheckBox(box.size(), 13, box.Alignment()).ownBox;
        return shot.pixelColor(own.left() + 1 + 4, own.top() + 1 + 2 + 5);
    }

    TEvCheckBox box{QStringLiteral("Mostrar Empenhos")};
};

TEST_F(CheckBoxTest, ClickAndSpaceToggleAndShowTheGreyCheckWhileHeld) {
    QSignalSpy clicks(&box, &TEvCheckBox::clicked);
    EXPECT_EQ(box.size(), QSize(120, 17));
    EXPECT_FALSE(box.Checked());
    EXPECT_EQ(box.state(), TEvCheckBox::State::Unchecked);

    // The press alone shows the grey mark and leaves Checked() as it was; the release toggles it
    // and emits clicked.
    QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_TRUE(box.isTranslating());
    EXPECT_EQ(box.state(), TEvCheckBox::State::Pressed);
    EXPECT_EQ(markColour(), QColor(0x80, 0x80, 0x80));
    EXPECT_FALSE(box.Checked());
    QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_TRUE(box.Checked());
    EXPECT_FALSE(box.isTranslating());
    EXPECT_TRUE(box.hasFocus());
    EXPECT_EQ(markColour(), QColor(Qt::white));
    EXPECT_EQ(clicks.count(), 1);

    QTest::keyPress(&box, Qt::Key_Space);
    EXPECT_EQ(box.state(), TEvCheckBox::State::Pressed);
    EXPECT_TRUE(box.Checked());  // toggles only on release
    QTest::keyRelease(&box, Qt::Key_Space);
    EXPECT_FALSE(box.Checked());
    EXPECT_EQ(clicks.count(), 2);

    // With ShowTranslate off, a held box keeps reporting its resting state, which is Unchecked
    // here. The release still counts as the third click.
    box.setShowTranslate(false);
    QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_EQ(box.state(), TEvCheckBox::State::Unchecked);
    QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(5, 8));

    // A press released outside the control is no click.
    QTest::mousePress(&box, Qt::LeftButton, {}, QPoint(5, 8));
    // x = 500 is beyond the 120 pixel width, so the count stays at 3.
    QTest::mouseRelease(&box, Qt::LeftButton, {}, QPoint(500, 8));
    EXPECT_EQ(clicks.count(), 3);
}

TEST_F(CheckBoxTest, GlyphIndicesFollowTheImageList) {
    TEvCheckBox plain;
    plain.setIndexChecked(0);  // no list
    EXPECT_EQ(plain.IndexChecked(), -1);

    auto* list = new controls::EvImageList(16, 24);
    for (QColor c : {QColor(Qt::red), QColor(Qt::blue), QColor(Qt::yellow)}) {
        QPixmap pm(16, 24);
        pm.fill(c);
        list->add(pm);
    }
    // Attaching a list selects its first three images in the order checked, unchecked, held.
    box.setGlyphs(list);
    EXPECT_EQ(box.IndexChecked(), 0);
    EXPECT_EQ(box.IndexUnchecked(), 1);
    EXPECT_EQ(box.IndexTranslate(), 2);
    EXPECT_EQ(box.height(), 24);  // grows to the images' height

    // Three images make 0 to 2 the valid indices, so 5 reads back as -1.
    box.setIndexChecked(5);
    EXPECT_EQ(box.IndexChecked(), -1);
    box.setIndexChecked(2);
    EXPECT_EQ(box.IndexChecked(), 2);

    // Unchecked draws image 1 (blue) centred in the 16-pixel box area.
    EXPECT_EQ(box.grab().toImage().pixelColor(8, 12), QColor(Qt::blue));

    // The test owns the list. Deleting it while attached must clear the box's reference, or the
    // next grab would draw from a dead object.
    delete list;
    EXPECT_EQ(box.Glyphs(), nullptr);
    const QImage shot = box.grab().toImage();
    EXPECT_NE(shot.pixelColor(8, 12), QColor(Qt::blue));  // own box again

    box.setGlyphs(nullptr);
    EXPECT_EQ(box.IndexChecked(), -1);
}

TEST_F(CheckBoxTest, AcceleratorClicksWhenEnabled) {
    TEvCheckBox withKey(QStringLiteral("&Mostrar"));
    withKey.show();
    withKey.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&withKey));
    QTest::keyClick(&withKey, Qt::Key_M, Qt::AltModifier);
    EXPECT_TRUE(withKey.Checked());
    // The box is checked by now, so an accelerator that still worked would turn it off.
    withKey.setEnabled(false);
    QTest::keyClick(&withKey, Qt::Key_M, Qt::AltModifier);
    EXPECT_TRUE(withKey.Checked());
}

}  // namespace
