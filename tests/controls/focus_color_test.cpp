/*
 * Checks that TEvFocusColor gives the focused control a highlight colour and font and restores its
 * look when the focus moves on. Whether a control qualifies depends on its kind, on the class
 * names in SpecialControls, on its tag and on the OnChangeControl handler. The tests move the
 * focus between the widgets of one window and compare palette, font and highlighted(). Several
 * settings must also act at once on the control that already has the focus.
 */
#include "controls/ev_focus_color.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using controls::TEvFocusColor;
using controls::TEvFocusControl;

const QColor kMoneyGreen(0xC0, 0xDC, 0xC0);

class FocusColorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* w : std::initializer_list<QWidget*>{edit, button, memo, tree, grid})
            layout->addWidget(w);
        // Taken before any highlight is applied, as the reference for the restored look.
        own = edit->palette().color(QPalette::Base);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Parks the focus on a kind that is not highlighted, so each test starts with no control
        // lit.
        button->setFocus();
        focus.setColor(kMoneyGreen);
        QFont f(QStringLiteral("Tahoma"));
        f.setPixelSize(11);
        // Bold is what the tests look for to tell the highlight font from the control's own.
        f.setBold(true);
        focus.setFont(f);
    }
    static QColor base(const QWidget* w) { return w->palette().color(QPalette::Base); }

    QWidget window;
    QLineEdit* edit = new QLineEdit(&window);
    // Created right after the edit: Qt's default tab order follows creation, so Tab leads from the
    // edit to this button.
    QPushButton* button = new QPushButton(QStringLiteral("OK"), &window);
    QPlainTextEdit* memo = new QPlainTextEdit(&window);
    QTreeWidget* tree = new QTreeWidget(&window);
    QTableWidget* grid = new QTableWidget(2, 2, &window);
    QColor own;
    // Declared after the window, so it is destroyed before its owner.
    TEvFocusColor focus{&window};
};

TEST_F(FocusColorTest, FocusedKindGetsTheHighlightAndGivesItBack) {
    edit->setFocus();
    EXPECT_EQ(TEvFocusColor::highlighted(), edit);
    EXPECT_EQ(base(edit), kMoneyGreen);
    EXPECT_TRUE(edit->font().bold());

    // Setting the colour while focused recolours at once.
    focus.setColor(Qt::yellow);
    EXPECT_EQ(base(edit), QColor(Qt::yellow));

    // Tab to a button: the edit regains its look; the button is no listed kind.
    QTest::keyClick(edit, Qt::Key_Tab);
    ASSERT_TRUE(button->hasFocus());
    EXPECT_EQ(base(edit), own);
    EXPECT_FALSE(edit->font().bold());
    // The font must be unset, not just replaced by an equal one, or the edit would stop following
    // its parent's font.
    EXPECT_FALSE(edit->testAttribute(Qt::WA_SetFont));
    EXPECT_EQ(TEvFocusColor::highlighted(), nullptr);
    EXPECT_NE(base(button), QColor(Qt::yellow));

    memo->setFocus();
    EXPECT_EQ(TEvFocusColor::highlighted(), memo);
    EXPECT_EQ(base(memo), QColor(Qt::yellow));

    tree->setFocus();
    EXPECT_EQ(TEvFocusColor::highlighted(), nullptr);
    EXPECT_NE(base(memo), QColor(Qt::yellow));
    // Tree views are not in the default set. After adding the kind, the focus goes to the memo and
    // back so that the tree is entered anew.
    focus.setControls(focus.Controls() << TEvFocusControl::fcTreeView);
    memo->setFocus();
    tree->setFocus();
    EXPECT_EQ(TEvFocusColor::highlighted(), tree);

    // A class named in SpecialControls, without regard to case.
    grid->setFocus();
    EXPECT_EQ(TEvFocusColor::highlighted(), nullptr);
    // No focus change is needed here: the grid already has the focus and lights up as soon as its
    // class is named.
    focus.setSpecialControls({QStringLiteral("qtablewidget")});
    EXPECT_EQ(TEvFocusColor::highlighted(), grid);
}

TEST_F(FocusColorTest, SkipTagAndTheChangingHandlerRefuse) {
    int asked = 0;
    focus.OnChangeControl = [&](QObject* sender, QWidget* control, bool& change) {
        EXPECT_EQ(sender, &focus);
        ++asked;
        // The handler decides through the reference parameter; here it refuses the memo alone.
        change = control != memo;
    };
    focus.setSkipTag(99);
    edit->setProperty("tag", 99);
    edit->setFocus();
    // A matching tag rules the control out before the handler is consulted.
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(base(edit), own);
    memo->setFocus();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(TEvFocusColor::highlighted(), nullptr);

    // Neither colour nor font: nothing is highlighted.
    edit->setProperty("tag", 0);
    focus.setChangeColor(false);
    focus.setChangeFont(false);
    edit->setFocus();
    EXPECT_EQ(TEvFocusColor::highlighted(), nullptr);
    // Turning one of the two changes back on highlights the edit, which still has the focus.
    focus.setChangeFont(true);
    EXPECT_EQ(TEvFocusColor::highlighted(), edit);
    EXPECT_EQ(base(edit), own);  // only the font
    EXPECT_TRUE(edit->font().bold());
}

TEST(FocusColor, OwnerFontAndDefaults) {
    QWidget owner;
    QFont f(QStringLiteral("Courier"));
    f.setPointSize(17);
    owner.setFont(f);
    TEvFocusColor focus(&owner);
    // The highlight font starts out as the owner's font.
    EXPECT_EQ(focus.Font().pointSize(), 17);
    EXPECT_TRUE(focus.ChangeColor());
    EXPECT_TRUE(focus.ChangeFont());
    EXPECT_EQ(focus.Color(), QColor(255, 255, 225));  // clInfoBk, pale yellow
    EXPECT_TRUE(focus.Controls().contains(TEvFocusControl::fcRichEdit));
    EXPECT_FALSE(focus.Controls().contains(TEvFocusControl::fcTreeView));
}

}  // namespace
