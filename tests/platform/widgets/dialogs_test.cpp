/*
 * Checks both implementations behind `Dialogs::current()`: a scripted one that records each box
 * and answers from a queue, and the Qt one that builds a real message box. `ScopedDialogs` swaps
 * the current instance for as long as it lives, so code that asks for boxes needs no change. The
 * Qt test inspects a built box first and then runs one modally, pressing a button from inside its
 * event loop.
 */
#include "platform/widgets/qt_dialogs.h"
#include "platform/widgets/scripted_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace ui;

TEST(ScriptedDialogs, RecordsBoxesAndAnswersFromItsQueue) {
    ScriptedDialogs d;
    ScopedDialogs scope(d);
    Dialogs& current = Dialogs::current();
    EXPECT_EQ(&current, &d);

    current.warning("Atenção", "Cuidado");
    // One answer serves one question: the first takes this Yes, and the next two find the queue
    // empty and fall back on their defaults.
    d.answer(mrYes);
    EXPECT_TRUE(current.question("Atenção", "Continuar?"));
    EXPECT_FALSE(current.question("Atenção", "De novo?"));  // unanswered: No is the default
    // The third argument set to false makes Yes the default, so an empty queue now gives true.
    EXPECT_TRUE(current.question("Atenção", "Sim por padrão?", false));

    ASSERT_EQ(d.count(), 4u);
    EXPECT_EQ(d.shown()[0].caption, "Atenção");
    EXPECT_EQ(d.shown()[0].text, "Cuidado");
    EXPECT_EQ(d.shown()[0].type, DlgType::Warning);
    EXPECT_EQ(d.shown()[0].buttonCaptions(), QStringList({"OK"}));
    EXPECT_EQ(d.shown()[1].type, DlgType::Confirmation);
    EXPECT_EQ(d.shown()[1].buttonCaptions(), QStringList({"&Sim", "&Não"}));
    EXPECT_EQ(d.shown()[2].defaultResult, mrNo);

    // An answer the box does not offer is a fault of the test script.
    d.answer(mrYes);
    EXPECT_THROW(current.error("Erro", "Falhou"), std::logic_error);
}

TEST(ScriptedDialogs, ScopeRestoresThePreviousInstance) {
    Dialogs& before = Dialogs::current();
    {
        ScriptedDialogs d;
        // Declared after `d`, so it is destroyed first and the current instance never refers to a
        // dead object.
        ScopedDialogs scope(d);
        ScriptedDialogs inner;
        {
            ScopedDialogs scope2(inner);
            EXPECT_EQ(&Dialogs::current(), &inner);
        }
        EXPECT_EQ(&Dialogs::current(), &d);
    }
    EXPECT_EQ(&Dialogs::current(), &before);
    EXPECT_NE(dynamic_cast<QtDialogs*>(&before), nullptr);
}

TEST(StandardButtons, FixedOrderWhateverTheSet) {
    // The flags are a bit mask and carry no order of their own; the result follows the fixed order
    // instead.
    const auto b = MessageRequest::standardButtons(mbCancel | mbNo | mbYes | mbHelp);
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(b[0].result, mrYes);
    EXPECT_EQ(b[1].result, mrNo);
    EXPECT_EQ(b[2].result, mrCancel);
    EXPECT_EQ(b[3].result, mrHelp);
}

TEST(QtDialogs, BuildsTheBoxAndReturnsTheButtonPressed) {
    MessageRequest r;
    r.caption = "ERRO DE ESTRUTURA";
    // Mixes a lone carriage return with a CR LF pair; the pair must become one line break, not
    // two.
    r.text = "Linha 1\rLinha 2\r\nLinha 3";
    r.type = DlgType::Error;
    r.buttons = MessageRequest::standardButtons(mbYesNo);
    // Only the caption changes: the button keeps its `mrYes` result, which is what `show` returns
    // below.
    r.buttons[0].caption = "Gravar";
    r.defaultResult = mrNo;
    std::unique_ptr<QMessageBox> box(QtDialogs::build(r));
    EXPECT_EQ(box->windowTitle(), "ERRO DE ESTRUTURA");
    EXPECT_EQ(box->text(), "Linha 1\nLinha 2\nLinha 3");
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    ASSERT_EQ(box->buttons().size(), 2);
    EXPECT_EQ(box->defaultButton()->text(), "&Não");

    // Run it modally and press "Gravar".
    QtDialogs dialogs;
    // `show` blocks until the box closes, so the click is queued beforehand and fires once the
    // modal loop runs.
    QTimer::singleShot(0, [] {
        auto* open = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(open, nullptr);
        for (QAbstractButton* b : open->buttons())
            if (b->text() == "Gravar") b->click();
    });
    EXPECT_EQ(dialogs.show(r), mrYes);
}

}  // namespace
