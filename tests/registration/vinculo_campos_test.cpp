#include "registration/vinculo_campos.h"

#include "platform/widgets/scripted_dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A fixed text comes padded to its width: its edit shows it without the blanks and takes the
// column's width of typing, which the field stores padded again.
TEST(VinculoCampos, AFixedTextIsShownWithoutItsPaddingAndTakesItsWidth) {
    ds::ClientDataset d("Cds");
    d.addField(ds::FieldDef::make("COD", ds::FieldType::FixedChar, 5));
    d.createDataSet();
    d.append();
    d.fieldByName("COD").setAsString("AB");
    d.post();
    QLineEdit edit;
    VinculoCampos campos(d);
    campos.liga(&edit, "COD");
    EXPECT_EQ(edit.text(), "AB");
    EXPECT_EQ(edit.maxLength(), 5);
    d.edit();
    edit.setCursorPosition(2);
    QTest::keyClicks(&edit, "CDEF");
    EXPECT_EQ(edit.text(), "ABCDE");
    ASSERT_TRUE(campos.gravaPendentes());
    d.post();
    EXPECT_EQ(d.fieldByName("COD").asString(), "ABCDE");
}

// Typing stops at the column's width, but a paste is never cut: one longer than the column stays
// whole in the edit and the save refuses it in one box; an accent pasted apart from its letter
// counts as the one character it makes. Pasted with the keys, the context menu's paste or the
// middle button alike.
TEST(VinculoCampos, APastePastTheWidthIsKeptWholeAndRefusedAtTheSaveNeverCut) {
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs escopo(dialogs);
    struct Caso {
        QString colado;
        const char* guardado;  // nullptr: refused
    };
    const Caso casos[] = {
        {QStringLiteral("0123456789ABCDE"), nullptr},
        {QStringLiteral("ABCDEFGHIJK"), nullptr},
        {QStringLiteral("ABCDEFGHIE") + QChar(0x0301), "ABCDEFGHIÉ"},
        {QStringLiteral("0123456789"), "0123456789"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.colado.toStdString());
        ds::ClientDataset d("Cds");
        d.addField(ds::FieldDef::make("NOME", ds::FieldType::String, 10));
        d.createDataSet();
        d.append();
        d.post();
        QWidget janela;
        auto* rotulo = new QLabel(QStringLiteral("Nome"), &janela);
        auto* edit = new QLineEdit(&janela);
        rotulo->setBuddy(edit);
        VinculoCampos campos(d);
        campos.liga(edit, "NOME");
        d.edit();
        janela.show();
        QApplication::setActiveWindow(&janela);
        edit->setFocus();
        QApplication::clipboard()->setText(c.colado);
        QTest::keySequence(edit, QKeySequence::Paste);
        EXPECT_EQ(edit->text(), c.colado);
        dialogs.clear();
        if (c.guardado) {
            ASSERT_TRUE(campos.gravaPendentes());
            d.post();
            EXPECT_EQ(d.fieldByName("NOME").asString(), QString::fromUtf8(c.guardado));
            EXPECT_TRUE(dialogs.shown().empty());
            continue;
        }
        EXPECT_FALSE(campos.gravaPendentes());
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].text,
                  QStringLiteral("O campo \"Nome\" aceita no máximo 10 caracteres; \"%1\" tem %2. "
                                 "Encurte o texto e grave de novo.")
                      .arg(c.colado)
                      .arg(c.colado.size()));
        EXPECT_EQ(edit->text(), c.colado);
        EXPECT_TRUE(d.fieldByName("NOME").isNull());
        // Shortened to the width, the limit of typing is back.
        edit->selectAll();
        QTest::keyClicks(edit, "0123456789XY");
        EXPECT_EQ(edit->text(), "0123456789");
    }
}

}  // namespace
