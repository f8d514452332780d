/*
 * Checks the message dialog helper and the builders of SQL filter text. Dialog calls run against
 * scripted dialogs, which give a queued answer and record each request, so the cases compare both
 * the returned result and what the user would have seen. The SQL cases compare whole strings,
 * where spacing and parentheses count as much as the values. The literal helpers are also run as a
 * round trip: texts are quoted, joined with commas, split again and quoted once more.
 */
#include "common/message_dialog.h"
#include "common/sql_filters.h"
#include "platform/widgets/scripted_dialogs.h"

#include <QApplication>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {

using namespace ui;

TEST(MsgDlgPersonalizado, TitleCaptionsDefaultAndResult) {
    ScriptedDialogs dialogs;
    ScopedDialogs scope(dialogs);

    // Serves one dialog only: the warning further down gets no answer and falls back to its
    // default result.
    dialogs.answer(mrNo);
    EXPECT_EQ(
        MsgDlgPersonalizado("Gerar agora?", DlgType::Confirmation, mbYesNo, "", {"Gerar", "Voltar"}, 0, mrNo),
        mrNo);
    const MessageRequest& q = dialogs.last();
    EXPECT_EQ(q.caption, "Confirmação");
    EXPECT_EQ(q.text, "Gerar agora?");
    EXPECT_EQ(q.type, DlgType::Confirmation);
    EXPECT_EQ(q.buttonCaptions(), QStringList({"Gerar", "Voltar"}));
    EXPECT_EQ(q.defaultResult, mrNo);

    // Unanswered: the default button. Legends longer than 20 characters are cut; buttons past
    // the legends keep their captions; a given title wins.
    EXPECT_EQ(MsgDlgPersonalizado("x", DlgType::Warning, mbYes | mbNo | mbCancel, "Meu título",
                                  {"Uma legenda bem comprida demais"}, 0, mrCancel),
              mrCancel);
    EXPECT_EQ(dialogs.last().caption, "Meu título");
    // The cut keeps exactly 20 characters, spaces included: "Uma legenda bem " is 16 and "comp"
    // fills the rest.
    EXPECT_EQ(dialogs.last().buttonCaptions(), QStringList({"Uma legenda bem comp", "&Não", "Cancelar"}));
    EXPECT_EQ(dialogs.last().type, DlgType::Warning);

    // With an empty title the type picks the caption; Custom has none of its own and takes the
    // application's display name, so that row reads it at run time.
    struct TitleCase {
        DlgType type;
        QString title;
    } titles[] = {{DlgType::Warning, "Atenção"},
                  {DlgType::Error, "Erro"},
                  {DlgType::Information, "Informação"},
                  {DlgType::Confirmation, "Confirmação"},
                  {DlgType::Custom, QApplication::applicationDisplayName()}};
    for (const TitleCase& t : titles) {
        MsgDlgPersonalizado("x", t.type, mbOK, "", {}, 0, mrOk);
        EXPECT_EQ(dialogs.last().caption, t.title);
    }
    // Yes of a Yes/No pair is 6, whatever its caption.
    dialogs.answer(mrYes);
    EXPECT_EQ(
        MsgDlgPersonalizado("x", DlgType::Confirmation, mbYesNo, "", {"Confirmar", "Desistir"}, 0, mrNo), 6);
}

// A term as CondicaoBuscaSql writes it: the column and the literal pattern, both lower-cased by the
// database.
QString termo(const QString& coluna, const QString& literal) {
    return " (LOWER(" + coluna + ") LIKE LOWER(" + literal + "))";
}

// A semicolon splits the text into terms joined with AND. The first term is anchored at the start,
// a later one may match anywhere: "ana ; maria" gives 'ana%' and '% maria%'. An empty first term
// becomes '%'. A percent sign typed by the user is passed through, so "%1" as last term ends up as
// '%%1%'.
TEST(SqlFilters, MontaFiltroLike) {
    struct Case {
        QString field, text, out;
    } cases[] = {
        {"NOME", "jo", termo("NOME", "'jo%'")},
        {"NOME", "", termo("NOME", "'%'")},
        {"NOME", "ana ; maria",
         termo("NOME", "'ana%'") + " AND " + termo("NOME", "'% maria%'")},  // last not trimmed
        {"D.NOME", ";silva", termo("D.NOME", "'%'") + " AND " + termo("D.NOME", "'%silva%'")},
        {"NOME", QStringLiteral("joão"), termo("NOME", QStringLiteral("'joão%'"))},
        {"NOME", "d'avila", termo("NOME", "'d''avila%'")},  // the quote cannot end the literal
        {"NOME", "%2;%1", termo("NOME", "'%2%'") + " AND " + termo("NOME", "'%%1%'")},
        // No row holds a character that the database cannot hold.
        {"NOME", QStringLiteral("Łukasz"), " (LOWER(NOME) LIKE NULL)"},
    };
    for (const Case& c : cases) EXPECT_EQ(Monta_Filtro_Like(c.field, c.text), c.out) << c.text.toStdString();
}

// An empty item stands for a missing value and must become IS NULL, as no equality matches NULL in
// SQL. With nothing chosen the result is empty text, without parentheses.
TEST(SqlFilters, MontaFiltroChecados) {
    EXPECT_EQ(Monta_Filtro_Checados(QStringList(), "TPEM"), "");
    EXPECT_EQ(Monta_Filtro_Checados(QStringList({"A"}), "TPEM"), "(  TPEM = 'A')");
    EXPECT_EQ(Monta_Filtro_Checados(QStringList({"A", "", "O'B"}), "TPEM"),
              "(  TPEM = 'A' or   TPEM IS NULL or   TPEM = 'O''B')");

    QListWidget list;
    for (const char* text : {"O", "R", "E"}) {
        // Passing the list as parent inserts the item and hands over its ownership.
        auto* item = new QListWidgetItem(text, &list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    EXPECT_EQ(Monta_Filtro_Checados(&list, "TIPO"), "");
    list.item(0)->setCheckState(Qt::Checked);
    // Row 1 stays unchecked, so "R" must be missing between the two terms.
    list.item(2)->setCheckState(Qt::Checked);
    EXPECT_EQ(Monta_Filtro_Checados(&list, "TIPO"), "(  TIPO = 'O' or   TIPO = 'E')");
}

// A list of literals read back gives the texts TextoSql wrote, whatever they hold.
TEST(SqlFilters, ListOfLiteralsReadBackAndRequoted) {
    const QStringList textos{"00", "O'B", "a,b", " x') OR (1=1 --", "''"};
    QStringList literais;
    for (const QString& t : textos) literais << TextoSql(t);
    // The fourth text comes back without its leading space: items are trimmed even inside quotes.
    EXPECT_EQ(ItensListaSql(literais.join(',')), (QStringList{"00", "O'B", "a,b", "x') OR (1=1 --", "''"}));
    EXPECT_EQ(ListaTextoSql(ItensListaSql(literais.join(','))), "'00','O''B','a,b','x'') OR (1=1 --',''''''");
    const struct {
        const char* lista;
        QStringList itens;
    } casos[] = {
        {"", {}},
        {" , ,", {}},
        {"'', ''", {}},
        {" '101' , 102", {"101", "102"}},
        {"'1') OR (1=1", {"1) OR (1=1"}},  // text outside the quotes stays in its item
        {"'aberto, ainda", {"aberto, ainda"}},
    };
    for (const auto& c : casos) EXPECT_EQ(ItensListaSql(c.lista), c.itens) << c.lista;
    // An empty list still yields one literal, so the text stays usable between the parentheses of
    // an IN.
    EXPECT_EQ(ListaTextoSql({}), "''");
}

}  // namespace
