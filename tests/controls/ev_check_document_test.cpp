/*
 * Checks how a TEvCheckCPF guards the exit from the line edit it is associated with. When the
 * focus leaves, an invalid number brings it back, selects the text and calls OnError, while a
 * valid number or a text without digits lets it go. The fixture counts the edit's own
 * editingFinished signals, which shows whether that exit was held back or let through. Each test
 * associates an edit itself, since the fixture leaves cpf unattached.
 */
#include "controls/ev_check_document.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A window with the associated edit and a second edit to move the focus to.
class AssociateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window.resize(200, 100);
        auto* layout = new QVBoxLayout(&window);
        edit = new QLineEdit(&window);
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        QObject::connect(edit, &QLineEdit::editingFinished, [this] { ++ownExits; });
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // The edit must hold the focus first, because moving it away is what triggers the check.
        edit->setFocus();
        ASSERT_TRUE(edit->hasFocus());
    }

    QWidget window;
    QLineEdit* edit = nullptr;
    QLineEdit* other = nullptr;
    int ownExits = 0;
    // Declared last and so destroyed first, while the window still exists.
    controls::TEvCheckCPF cpf;
};

TEST_F(AssociateTest, InvalidTextKeepsTheFocusSelectedAndSkipsTheEditsOwnExit) {
    cpf.setAssociate(edit);
    QObject* errorSender = nullptr;
    cpf.OnError = [&](QObject* sender) { errorSender = sender; };

    // For 123456789 the weighted sums are 210 and 255. They leave 1 and 2 modulo 11, which gives
    // the check digits 0 and 9, so 00 is invalid and 09 is valid.
    edit->setText(QStringLiteral("123.456.789-00"));
    other->setFocus();
    // Lets any queued focus change run before the focus is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), edit->text());
    EXPECT_EQ(errorSender, edit);
    EXPECT_EQ(ownExits, 0);
    EXPECT_TRUE(cpf.CPF().isEmpty());  // the exit check never writes the stored number

    edit->setText(QStringLiteral("123.456.789-09"));
    other->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(ownExits, 1);
}

TEST_F(AssociateTest, TextWithoutDigitsLeavesFreely) {
    cpf.setAssociate(edit);
    int errors = 0;
    cpf.OnError = [&](QObject*) { ++errors; };
    edit->setText(QStringLiteral("   "));
    other->setFocus();
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(errors, 0);
}

// The window closing takes the focus from the edit: that is no exit, an invalid number is not
// checked and the focus is not taken back.
TEST_F(AssociateTest, TheWindowClosingChecksNothing) {
    cpf.setAssociate(edit);
    int errors = 0;
    cpf.OnError = [&](QObject*) { ++errors; };
    edit->setText(QStringLiteral("123.456.789-00"));
    window.close();
    QCoreApplication::processEvents();
    EXPECT_EQ(errors, 0);
    EXPECT_TRUE(edit->selectedText().isEmpty());
}

TEST_F(AssociateTest, ReleasingOrDestroyingTheEditGivesItsExitBack) {
    int errors = 0;
    cpf.OnError = [&](QObject*) { ++errors; };
    cpf.setAssociate(edit);
    cpf.setAssociate(nullptr);
    edit->setText(QStringLiteral("abc"));
    other->setFocus();
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(ownExits, 1);

    cpf.setAssociate(other);
    // The edit dies while associated, so the checker has to drop its pointer unasked.
    delete other;
    other = nullptr;
    EXPECT_EQ(cpf.Associate(), nullptr);
}

}  // namespace
