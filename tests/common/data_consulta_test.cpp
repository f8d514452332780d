/*
 * Checks how typed text becomes a date for a query: taken, empty, or refused with a message that
 * says what to type. Tables of texts go through LeDataConsulta and LePeriodoConsulta, while the
 * tests on edits go through DataConsultaDaTela and PeriodoConsultaDaTela, which also show a
 * warning box and move the focus. ScriptedDialogs records those boxes, so no test waits for a
 * user. The expected messages are built here by recusa and recusaPeriodo and compared in full, so
 * a change of wording must be made here too.
 */
#include "common/data_consulta.h"
#include "platform/widgets/scripted_dialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

const QString kRotulo = QString::fromUtf8("Data de Referência");

// Builds the expected refusal for the field named in kRotulo. Passing both texts to one arg() call
// replaces %1 and %2 in a single pass, so a percent sign in the first text could not be mistaken
// for a marker.
QString recusa(const char* texto, const char* dica) {
    return QString::fromUtf8("O campo \"Data de Referência\" não aceita \"%1\": %2.")
        .arg(QString::fromUtf8(texto), QString::fromUtf8(dica));
}

// The hint for texts that are not whole dates, whether a digit is missing, a letter slipped in or
// the separators are absent. A whole date that does not exist gets a hint of its own.
const char* const kIncompleta =
    "digite uma data completa, com dia, mês e ano de quatro algarismos, como 31/12/2025";

// A date for a query is taken only whole (day, month, four-digit year) and real; nothing is
// completed and nothing reaches the database to be read there.
TEST(DataConsulta, OnlyAWholeDateThatExistsIsTakenAndEverythingElseIsRefusedWithWhy) {
    using S = DataConsulta::Situacao;
    // Blanks at the end are cut before the text is judged and quoted, so "31/12/20__" is refused
    // as "31/12/20", while a blank inside is quoted as it stands. All zeros count as empty, like
    // an untouched mask, but "00/03/2025" is refused because only its day is zero.
    const struct {
        const char* texto;  // as the edit shows it: the mask's blanks kept, but for the unfilled end
        S situacao;
        QDate data;
        // For a day out of range the hint offers the last day of that month: 31/02/2025 leads to
        // 28/02/2025 and 30/02/2024 to 29/02/2024, as 2024 is a leap year. Even 00/03/2025 leads
        // to 31/03/2025. A bad month or year gets the fixed 31/12/2025.
        QString recusa;
    } casos[] = {
        {"31/12/2025", S::Valida, QDate(2025, 12, 31), {}},
        {"29/02/2024", S::Valida, QDate(2024, 2, 29), {}},
        {"01/01/2025", S::Valida, QDate(2025, 1, 1), {}},
        {"5/3/2025", S::Valida, QDate(2025, 3, 5), {}},  // the day and month typed with one digit
        {"31.12.2025", S::Valida, QDate(2025, 12, 31), {}},
        {"31/12/2025__", S::Valida, QDate(2025, 12, 31), {}},  // blanks at the end: nothing more typed
        {"31/12/20__", S::Recusada, {}, recusa("31/12/20", kIncompleta)},
        // A blank left inside: a digit missing, as when the day is selected and one digit typed.
        {"3_/12/2025", S::Recusada, {}, recusa("3_/12/2025", kIncompleta)},
        {"_3/12/2025", S::Recusada, {}, recusa("_3/12/2025", kIncompleta)},
        {"31/1_/2025", S::Recusada, {}, recusa("31/1_/2025", kIncompleta)},
        {"31/12/20_5", S::Recusada, {}, recusa("31/12/20_5", kIncompleta)},
        {"3 /12/2025", S::Recusada, {}, recusa("3 /12/2025", kIncompleta)},
        {"31_/12/2025", S::Recusada, {}, recusa("31_/12/2025", kIncompleta)},
        {"", S::Vazia, {}, {}},
        {"//", S::Vazia, {}, {}},
        {"__/__/____", S::Vazia, {}, {}},
        {"00/00/0000", S::Vazia, {}, {}},
        {"31/12/", S::Recusada, {}, recusa("31/12/", kIncompleta)},
        {"31/12/25", S::Recusada, {}, recusa("31/12/25", kIncompleta)},
        {"31/12/202", S::Recusada, {}, recusa("31/12/202", kIncompleta)},
        {"/12/2025", S::Recusada, {}, recusa("/12/2025", kIncompleta)},
        {"31//2025", S::Recusada, {}, recusa("31//2025", kIncompleta)},
        {"31122025", S::Recusada, {}, recusa("31122025", kIncompleta)},
        {"31/12/2025/1", S::Recusada, {}, recusa("31/12/2025/1", kIncompleta)},
        {"3l/12/2025", S::Recusada, {}, recusa("3l/12/2025", kIncompleta)},
        {"hoje", S::Recusada, {}, recusa("hoje", kIncompleta)},
        {"31/02/2025",
         S::Recusada,
         {},
         recusa("31/02/2025", "em fevereiro de 2025 o dia vai de 01 a 28; digite uma data como 28/02/2025")},
        {"29/02/2025",
         S::Recusada,
         {},
         recusa("29/02/2025", "em fevereiro de 2025 o dia vai de 01 a 28; digite uma data como 28/02/2025")},
        {"30/02/2024",
         S::Recusada,
         {},
         recusa("30/02/2024", "em fevereiro de 2024 o dia vai de 01 a 29; digite uma data como 29/02/2024")},
        {"31/04/2025",
         S::Recusada,
         {},
         recusa("31/04/2025", "em abril de 2025 o dia vai de 01 a 30; digite uma data como 30/04/2025")},
        {"00/03/2025",
         S::Recusada,
         {},
         recusa("00/03/2025", "em março de 2025 o dia vai de 01 a 31; digite uma data como 31/03/2025")},
        {"15/13/2025",
         S::Recusada,
         {},
         recusa("15/13/2025", "o mês vai de 01 a 12; digite uma data como 31/12/2025")},
        {"15/00/2025",
         S::Recusada,
         {},
         recusa("15/00/2025", "o mês vai de 01 a 12; digite uma data como 31/12/2025")},
        {"15/03/0000",
         S::Recusada,
         {},
         recusa("15/03/0000", "não há ano 0000; digite uma data como 31/12/2025")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const DataConsulta d = LeDataConsulta(QString::fromUtf8(c.texto), kRotulo);
        // Compared as int so that a failure prints a plain number.
        EXPECT_EQ(int(d.situacao), int(c.situacao));
        // Two null QDate values are equal, so the rows without a date also prove that an empty or
        // refused text leaves no date behind.
        EXPECT_EQ(d.data, c.data);
        EXPECT_EQ(d.recusa, c.recusa);
    }
}

// From an edit: a refusal is one box over the edit's window, and the edit takes the focus.
TEST(DataConsulta, ARefusalFromAnEditIsOneBoxAndTheFocusGoesToTheEdit) {
    // Boxes raised while `scope` lives land in `dialogs`, where the test counts them and reads the
    // last one.
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs scope(dialogs);
    QWidget janela;
    auto* outro = new QLineEdit(&janela);
    auto* data = new QLineEdit(&janela);
    // Each 9 asks for a digit and the underscore stands for a place not yet filled. text() drops
    // those blanks but keeps the slashes, which is why four digits read back as "31/12/".
    data->setInputMask(QStringLiteral("99/99/9999;_"));
    auto* l = new QVBoxLayout(&janela);
    l->addWidget(outro);
    l->addWidget(data);
    janela.show();
    // The focus starts on the other edit so that a move to the date edit can be seen.
    outro->setFocus();

    data->setText(QStringLiteral("3112"));
    ASSERT_EQ(data->text(), "31/12/");
    EXPECT_TRUE(DataConsultaDaTela(data, kRotulo).recusada());
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, recusa("31/12/", kIncompleta));
    EXPECT_EQ(dialogs.last().caption, QString::fromUtf8("Atenção"));
    EXPECT_EQ(dialogs.last().type, ui::DlgType::Warning);
    // The window is asked for its focus widget, which is known even when the window is not the
    // active one on the desktop.
    EXPECT_EQ(janela.focusWidget(), data);

    // A valid date must raise no box and leave the focus where it was.
    dialogs.clear();
    outro->setFocus();
    data->setText(QStringLiteral("29022024"));
    const DataConsulta d = DataConsultaDaTela(data, kRotulo);
    EXPECT_TRUE(d.valida());
    EXPECT_EQ(d.data, QDate(2024, 2, 29));
    EXPECT_EQ(dialogs.count(), 0u);
    EXPECT_EQ(janela.focusWidget(), outro);

    // An empty edit is reported as empty without a box, so callers have to tell it apart from a
    // valid date themselves.
    data->clear();
    EXPECT_TRUE(DataConsultaDaTela(data, kRotulo).vazia());
    EXPECT_EQ(dialogs.count(), 0u);

    // The day selected and one digit typed over it: the mask leaves a blank inside the date, which
    // the edit's text() drops ("3/12/2025", a day of its own); the date is incomplete.
    data->setText(QStringLiteral("01122025"));
    data->setFocus();
    data->setSelection(0, 2);
    QTest::keyClicks(data, QStringLiteral("3"));
    ASSERT_EQ(data->displayText(), "3_/12/2025");
    ASSERT_EQ(data->text(), "3/12/2025");
    // The displayed form has to be the one judged. Given "3/12/2025", the reader would take 3
    // December, just as it takes "5/3/2025" in the table above.
    EXPECT_EQ(TextoDataDaTela(data), "3_/12/2025");
    // Typing needed the focus on the date edit; it moves away again so that its return after the
    // refusal can be seen. The list was last cleared before the valid date, so the single box
    // counted next belongs to this refusal.
    outro->setFocus();
    EXPECT_TRUE(DataConsultaDaTela(data, kRotulo).recusada());
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, recusa("3_/12/2025", kIncompleta));
    EXPECT_EQ(janela.focusWidget(), data);
}

// Builds the expected refusal of a period that ends before it starts. The end is the text refused
// and the start is the date it must reach, so the arguments come in the order end, start.
QString recusaPeriodo(const char* fim, const char* inicio) {
    return QString::fromUtf8(
               "O campo \"Período (Até)\" não aceita \"%1\": digite uma data igual ou posterior à do "
               "campo \"Período (De)\", %2.")
        .arg(QString::fromUtf8(fim), QString::fromUtf8(inicio));
}

// A period: each date as above, then the end not before the start, one refusal naming its field.
TEST(DataConsulta, APeriodIsTakenOnlyInOrderAndTheFirstRefusalNamesItsField) {
    const QString de = QString::fromUtf8("Período (De)"), ate = QString::fromUtf8("Período (Até)");
    // Same wording as recusa, with the field's name as a parameter because either end of the
    // period can be the incomplete one.
    auto incompleta = [](const char* campo, const char* texto) {
        return QString::fromUtf8("O campo \"%1\" não aceita \"%2\": %3.")
            .arg(QString::fromUtf8(campo), QString::fromUtf8(texto), QString::fromUtf8(kIncompleta));
    };
    // An empty side leaves the period open there, and the order is checked only when both dates
    // are present. The pair 01/01/2026 to 31/12/2025 shows that dates are compared and not their
    // texts: as text "01/" sorts before "31/" and the reversed period would be taken.
    const struct {
        const char* inicio;
        const char* fim;
        QString recusa;  // empty: taken
        // True when the refusal names the end field. It is false for a refused start and also for
        // a period that is taken, so it has a meaning only next to a refusal.
        bool recusaFim;
    } casos[] = {
        {"01/01/2025", "31/12/2025", {}, false},
        {"31/12/2025", "31/12/2025", {}, false},  // one day
        {"31/12/2025", "", {}, false},            // the start alone
        {"", "01/01/2025", {}, false},            // the end alone
        {"", "", {}, false},
        {"31/12/2025", "01/01/2025", recusaPeriodo("01/01/2025", "31/12/2025"), true},
        {"02/01/2025", "01/01/2025", recusaPeriodo("01/01/2025", "02/01/2025"), true},
        {"01/01/2026", "31/12/2025", recusaPeriodo("31/12/2025", "01/01/2026"), true},
        {"3_/12/2025", "01/01/2025", incompleta("Período (De)", "3_/12/2025"), false},  // the start first
        {"01/12/2025", "3_/12/2025", incompleta("Período (Até)", "3_/12/2025"), true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.inicio) + " - " + c.fim);
        const PeriodoConsulta p =
            LePeriodoConsulta(QString::fromUtf8(c.inicio), de, QString::fromUtf8(c.fim), ate);
        EXPECT_EQ(p.recusa, c.recusa);
        // The flag and the message must agree: a refused period carries a text and an accepted one
        // carries none.
        EXPECT_EQ(p.recusado(), !c.recusa.isEmpty());
        EXPECT_EQ(p.recusaFim, c.recusaFim);
    }
}

// From the edits: one box over their window, the focus on the refused edit.
TEST(DataConsulta, AReversedPeriodFromTheEditsIsOneBoxAndTheFocusGoesToTheEnd) {
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs scope(dialogs);
    QWidget janela;
    auto* de = new QLineEdit(&janela);
    auto* ate = new QLineEdit(&janela);
    auto* l = new QVBoxLayout(&janela);
    l->addWidget(de);
    l->addWidget(ate);
    janela.show();
    // The focus starts on the first edit and both dates are whole, so the refusal can come only
    // from their order and the focus has to move to the end.
    de->setFocus();
    de->setText(QStringLiteral("31/12/2025"));
    ate->setText(QStringLiteral("01/01/2025"));
    EXPECT_TRUE(
        PeriodoConsultaDaTela(de, QString::fromUtf8("Período (De)"), ate, QString::fromUtf8("Período (Até)"))
            .recusado());
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, recusaPeriodo("01/01/2025", "31/12/2025"));
    EXPECT_EQ(dialogs.last().caption, QString::fromUtf8("Atenção"));
    EXPECT_EQ(dialogs.last().type, ui::DlgType::Warning);
    EXPECT_EQ(janela.focusWidget(), ate);

    dialogs.clear();
    ate->setText(QStringLiteral("31/12/2025"));
    // Start and end on the same day is the shortest period that is taken; both dates come back
    // filled and no box opens.
    const PeriodoConsulta p =
        PeriodoConsultaDaTela(de, QString::fromUtf8("Período (De)"), ate, QString::fromUtf8("Período (Até)"));
    EXPECT_FALSE(p.recusado());
    EXPECT_EQ(p.inicio.data, QDate(2025, 12, 31));
    EXPECT_EQ(p.fim.data, QDate(2025, 12, 31));
    EXPECT_EQ(dialogs.count(), 0u);
}

}  // namespace
