/*
 * Tests the search dialogs and the special-funds register on two levels. The statement tests
 * compare generated SQL and formatted documents with exact text, so spacing and condition order
 * count. The dialog tests insert rows through owner(), open a form on *dm_, drive it by keys or by
 * calling its handlers, and read back its dataset, its result and the message boxes recorded in
 * dialogs. The fund tests also capture printed pages and check which thread and which read runner
 * serve a report's queries. Global hooks and runners that a test replaces are put back before it
 * ends, because they refer to the test's local variables.
 */
#include "reports/pesquisas.h"

#include "app/windows/aguarde_vista.h"
#include "relatorios_fixture.h"
#include "reports/fundos.h"
#include "reports/leitura_relatorio.h"
#include "reports/subanexos.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

// ---------------------------------------------------------------------------------------------
// Statements, without widgets

namespace {

// A term of a typed search: the column and the literal pattern, both lower-cased by the database.
QString termo(const QString& coluna, const QString& literal) {
    // The literal arrives already quoted and with its % signs. The leading space and the outer
    // parentheses belong to the expected text, since the statements are compared character by
    // character.
    return " (LOWER(" + coluna + ") LIKE LOWER(" + literal + "))";
}

}  // namespace

TEST(PesquisasSql, WordFilterAndClassificationStatements) {
    EXPECT_EQ(FiltroPalavras("NOME", "SAUDE"), termo("NOME", "'SAUDE%'"));
    // The text is split at ";". The first word is anchored at the start of the name, while later
    // ones may stand anywhere in it. The space before a ";" is dropped but the one ending the text
    // stays, so "ab ;cd;ef " gives 'ab%', '%cd%' and '%ef %'.
    EXPECT_EQ(
        FiltroPalavras("NOME", "ab ;cd;ef "),
        termo("NOME", "'ab%'") + " AND " + termo("NOME", "'%cd%'") + " AND " + termo("NOME", "'%ef %'"));
    // An empty text still yields a condition, and LIKE '%' matches any name except a null one.
    EXPECT_EQ(FiltroPalavras("NOME", ""), termo("NOME", "'%'"));
    // The quote is doubled, so it stays inside the SQL literal instead of ending it.
    EXPECT_EQ(FiltroPalavras("NOME", "D'AGUA"), termo("NOME", "'D''AGUA%'"));

    // The tag chooses the table, and the code is cut into that table's columns. For tag 3,
    // "01____" is cut in twos: poder gets 01, while the unfilled places stay as "_", which LIKE
    // takes as any one character. The dots in the codes of tags 8 and 13 are separators and do not
    // reach the patterns.
    struct {
        int tag;
        const char* codigo;
        const char* sql;
    } casos[] = {
        {3, "01____",
         "select * from TABUNIDADE where poder like '01%' and orgao like '__%' and unidade like '__%' order "
         "by "
         "poder, orgao, unidade"},
        {1, "02", "select * from TABPODER where poder like '02%' order by poder"},
        {8, "1001.0002",
         "select * from TABACAO where projativ like '1001%' and acao like '0002%' order by projativ, acao"},
        {13, "3.1.90.11.01",
         "select * from TABCATEC where categoria like '3%' and grupo like '1%' and modalidade like '90%' and "
         "elemento like '11%' and desdobro like '01%' order by categoria, grupo, modalidade, elemento, "
         "desdobro"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(SqlCodigoDespesa(c.tag, c.codigo).value_or("<none>"), QString::fromUtf8(c.sql)) << c.tag;
    // Tags just outside the range, 0 and 14, give no statement rather than an empty one.
    EXPECT_FALSE(SqlCodigoDespesa(0, "01").has_value());
    EXPECT_FALSE(SqlCodigoDespesa(14, "01").has_value());
    // The name is trimmed at both ends here, so " saude " becomes 'saude%', whereas FiltroPalavras
    // called directly keeps the final space of its last word.
    EXPECT_EQ(SqlNomeDespesa(4, " saude ").value_or("<none>"),
              "select * from TABFUNCAO where " + termo("NOME", "'saude%'") + " order by funcao");

    // An empty column list becomes " * " with its own spaces, hence the doubled spaces. An empty
    // name drops the where clause altogether, so rows with a null name are listed too.
    EXPECT_EQ(SqlPesquisaGenerica("", "TABFUNCAO", "NOME", ""), "select  *  from TABFUNCAO order by NOME");
    EXPECT_EQ(SqlPesquisaGenerica("FUNCAO, NOME", "TABFUNCAO", "NOME", " sau "),
              "select FUNCAO, NOME from TABFUNCAO where " + termo("NOME", "'sau%'") + " order by NOME");
}

// Fixes the order in which the supplier conditions are joined: document, code, type, company type,
// then blocking.
TEST(PesquisasSql, SupplierSearchConditionsInOrder) {
    const QString base = QStringLiteral(
        "SELECT DISTINCT D.CODIF, D.NOME, D.INSMF, D.ENDER, D.COMPL, D.CEPCI, D.UF, D.CEP, D.NOM_FANT, "
        "D.EMAIL, "
        "D.TELEF, CAST(SUBSTRING(D.OBSER FROM 1 FOR 1024) AS VARCHAR(1024)) AS \"OBSER\" FROM DESFOR D ");
    FiltroFornecedor f;
    // A fresh filter leaves out blocked suppliers. COALESCE turns a null BLOQ_OPCAO into 'S';
    // without it the comparison with 'B' would be unknown and those suppliers would vanish from
    // the list.
    EXPECT_EQ(SqlPesquisaFornecedor(f), base + " WHERE  (COALESCE(D.BLOQ_OPCAO, 'S') <> 'B') ");
    f.bloqueio = 2;
    // The value 2 adds no blocking condition, and with no other condition the WHERE itself is left
    // out.
    EXPECT_EQ(SqlPesquisaFornecedor(f), base);
    f.bloqueio = 1;
    f.codigo = "12";
    // The document is used twice: as typed against insmf, and reduced to its digits as a prefix of
    // AUDESP_NUMERO.
    f.documento = "123.456.789-09";
    f.tipo = 3;
    // Company type 6 is expressed as "none of the four named types". A null type makes these
    // comparisons unknown, so such a supplier is not found; the dialog test further down relies on
    // this.
    f.tipoEmpresa = 6;
    EXPECT_EQ(
        SqlPesquisaFornecedor(f),
        base +
            " WHERE (D.insmf='123.456.789-09' OR D.AUDESP_NUMERO LIKE '12345678909%') AND D.CODIF=12 AND "
            "(EXISTS (SELECT FIRST 1 CODIF FROM DESFORCRC FC WHERE FC.CODIF = D.CODIF)) AND "
            "(D.TIPO_EMPRESA <> 'MEI' and D.TIPO_EMPRESA <> 'ME' and D.TIPO_EMPRESA <> 'EPP' and "
            "D.TIPO_EMPRESA <> 'AUTONOMO') AND  (D.BLOQ_OPCAO = 'B') ");
    FiltroFornecedor a;
    a.bloqueio = 2;
    // The two joins appear because a description is given. They can repeat a supplier that has
    // several matching activities, and the DISTINCT over columns of D alone folds those rows into
    // one.
    a.descricaoAtividade = "LIMPEZA";
    EXPECT_EQ(
        SqlPesquisaFornecedor(a),
        base +
            "LEFT JOIN DESFOR_ATIVIDADES DAS ON DAS.CODIF = D.CODIF LEFT JOIN DESFOR_ATIV DA ON DA.CODATIV "
            "= DAS.CODATIV WHERE " +
            termo("DA.DESCRICAO", "'LIMPEZA%'"));
    // A code that is not a number cannot reach the statement.
    FiltroFornecedor c;
    c.bloqueio = 2;
    c.codigo = "1 OR 1=1";
    EXPECT_EQ(SqlPesquisaFornecedor(c), base + " WHERE D.CODIF=-1");
}

// The number of digits decides the kind: 14 make a CNPJ, while 11 to 13 are read as a CPF from the
// first 11. Validity depends on the check digits: for 123456789 the first weighted sum is 210,
// remainder 1 modulo 11, giving 0, and the second is 255, remainder 2, giving 9. So "09" passes
// and "00" fails.
TEST(PesquisasSql, DocumentFormatting) {
    struct {
        const char* texto;
        const char* formatado;
        bool cnpj;
        bool valido;
    } casos[] = {
        {"12345678909", "123.456.789-09", false, true},
        {"12345678900", "123.456.789-00", false, false},
        {"123456789091", "123.456.789-09", false, true},   // 12 digits: a CPF from the first 11
        {"1234567890912", "123.456.789-09", false, true},  // 13 digits
        {"47381056000105", "47.381.056/0001-05", true, true},
        {"47.381.056/0001-00", "47.381.056/0001-00", true, false},
        {"", "", false, true},
    };
    for (const auto& c : casos) {
        // An invalid document is still formatted, so the user sees what was typed in its usual
        // layout. An empty one counts as valid, which lets a blank field pass.
        const DocumentoFormatado d = FormataDocumento(c.texto);
        EXPECT_EQ(d.texto, QString::fromLatin1(c.formatado)) << c.texto;
        EXPECT_EQ(d.cnpj, c.cnpj) << c.texto;
        EXPECT_EQ(d.valido, c.valido) << c.texto;
    }
    EXPECT_FALSE(DocumentoInvalidoNaGrade("123.456.789-09"));
    EXPECT_TRUE(DocumentoInvalidoNaGrade("123.456.789-00"));
    EXPECT_TRUE(DocumentoInvalidoNaGrade("47.381.056/0001-00"));
    EXPECT_FALSE(DocumentoInvalidoNaGrade("47.381.056/0001-05"));
    // Text that is not a document number, such as an exemption note, is not marked as invalid in
    // the grid.
    EXPECT_FALSE(DocumentoInvalidoNaGrade("ISENTO"));
}

// ---------------------------------------------------------------------------------------------
// The dialogs on a real database

class PesquisasTest : public RelatorioFixture {
  protected:
    // The base set-up runs before dm_ is used. The connection is then opened here, because the
    // forms under test query through dm_.
    void SetUp() override {
        RelatorioFixture::SetUp();
        dm_->Conexao.connect();
    }

    // Names run against the codes: with 13 entities, number 1 is "ENTIDADE M" and number 13 is
    // "ENTIDADE A". Sorting by name therefore gives a different order from sorting by code, and
    // the two cannot be confused. The final letter stays within A to Z for up to 26 entities.
    void entidades(int quantas) {
        for (int i = 1; i <= quantas; ++i)
            owner().execute(
                QStringLiteral("INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (%1, 'ENTIDADE %2')")
                    .arg(i)
                    .arg(QChar('A' + (quantas - i))));
    }
    // One DESDIS row is enough for the entity to count as having budget items in the entity
    // picker.
    void ficha(int ficha, int empresa) {
        owner().execute(
            QStringLiteral("INSERT INTO DESDIS (FICHA, EMPRESA) VALUES (%1, %2)").arg(ficha).arg(empresa));
    }

    // Reads one column from the first row to the end, trimmed so that padding in fixed-width
    // columns does not matter. It leaves the dataset past its last row, so a caller that needs a
    // current row must move to one afterwards. A closed dataset gives the same empty list as one
    // without rows.
    static QStringList coluna(ds::ClientDataset& d, const char* campo) {
        QStringList r;
        if (!d.active()) return r;
        d.first();
        while (!d.eof()) {
            r << d.fieldByName(campo).asString().trimmed();
            d.next();
        }
        return r;
    }
};

TEST_F(PesquisasTest, EntityPickerPanelBudgetFilterAndPosition) {
    entidades(13);
    for (int e = 1; e <= 12; ++e) ficha(e, e);
    // Entity 13 has no DESDIS row, only this one in RECDIS. The count of 13 below shows that a row
    // in either table is enough.
    owner().execute("INSERT INTO RECDIS (FICHA, EMPRESA) VALUES (1, 13)");
    {
        TFrmPesquisaEmpresa f(*dm_);
        f.show();
        EXPECT_TRUE(f.windowTitle().startsWith("Contas ("));
        EXPECT_EQ(f.cdsLocEmpresa.recordCount(), 13);
        EXPECT_TRUE(f.PanelPesquisa->isVisible());
        // Positioned on the client's main entity (CADCLI.EMPRESA = 1).
        EXPECT_EQ(f.cdsLocEmpresa.fieldByName("empresa").asInteger(), 1);
    }
    owner().execute("DELETE FROM RECDIS");
    // Entities 13 and 5 now have no budget rows, so 13 - 2 = 11 are listed. The search panel,
    // shown for 13 entities, stays hidden for 11.
    owner().execute("DELETE FROM DESDIS WHERE FICHA = 5");
    TFrmPesquisaEmpresa f(*dm_);
    f.show();
    EXPECT_EQ(f.cdsLocEmpresa.recordCount(), 11);
    EXPECT_FALSE(f.PanelPesquisa->isVisible());

    // With the box checked, entities without budget rows are listed too, and the reload must land
    // on the main entity again.
    f.chsemficha->click();
    EXPECT_EQ(f.cdsLocEmpresa.recordCount(), 13);
    EXPECT_EQ(f.cdsLocEmpresa.fieldByName("EMPRESA").asInteger(), 1);

    // Search: the name must contain every ";" part; the budget condition returns with the box clear.
    f.ednome->setText(";TIDADE ;M");
    QTest::keyClick(f.ednome, Qt::Key_Return);
    EXPECT_EQ(coluna(f.cdsLocEmpresa, "EMPRESA"), QStringList{"1"});
    f.chsemficha->click();
    f.ednome->clear();
    // Entity 13 exists but lost its budget row, so an exact code does not get round the budget
    // condition.
    f.edempresa->setText("13");
    f.BtnProcuraClick();
    EXPECT_TRUE(f.cdsLocEmpresa.isEmpty());
    f.edempresa->setText("2");
    f.BtnProcuraClick();
    EXPECT_EQ(coluna(f.cdsLocEmpresa, "EMPRESA"), QStringList{"2"});

    // Typing in the grid sorts by name and goes to the first name starting with the key.
    f.edempresa->clear();
    // Searching with both edits empty brings back the full list, so the key press below has
    // several names to choose from.
    f.BtnProcuraClick();
    f.gridpesquisaKeyPress(QChar('e'));
    EXPECT_EQ(f.cdsLocEmpresa.indexFieldNames(), "NOME");
    EXPECT_EQ(f.cdsLocEmpresa.fieldByName("NOME").asString(), "ENTIDADE B");  // A (13) has no item
    QTest::keyClick(f.gridpesquisa, Qt::Key_Return);
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

// The groups are inserted as 7 and then 2, so the expected order proves that the picker sorts
// them.
TEST_F(PesquisasTest, GroupPickerListsEveryGroup) {
    owner().execute("INSERT INTO TABEMPGRUPO (GRUPO, DESCRICAO) VALUES (7, 'SAUDE')");
    owner().execute("INSERT INTO TABEMPGRUPO (GRUPO, DESCRICAO) VALUES (2, 'EDUCACAO')");
    TFLocalizaEmpGrupo f(*dm_);
    f.show();
    EXPECT_EQ(coluna(f.CdsLocGrupo, "grupo"), (QStringList{"2", "7"}));
    // coluna left the dataset past its end. The double click accepts the current row, so the test
    // moves to group 7 first.
    f.CdsLocGrupo.last();
    f.GridpesquisaDblClick();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.CdsLocGrupo.fieldByName("descricao").asString(), "SAUDE");
}

TEST_F(PesquisasTest, ClassificationPickerSearchesByCodeAndName) {
    for (const char* u : {"('01','02','01','010201','SAUDE BASICA')", "('01','02','02','010202','HOSPITAL')",
                          "('01','03','01','010301','ESCOLAS')", "('02','02','01','020201','CAMARA')"})
        owner().execute(
            QStringLiteral("INSERT INTO TABUNIDADE (PODER, ORGAO, UNIDADE, CODLO, NOME) VALUES ") + u);
    TFrmLocalizadespesa f(*dm_);
    // Tag 3 selects the TABUNIDADE statement for code searches. The mask below takes six digits,
    // which are cut into poder, orgao and unidade, two digits each.
    f.Tag = 3;
    f.editcodigo->setInputMask("999999;_");
    // The caller supplies the first list before the form is shown; searches made in the form then
    // replace this command text.
    f.cdsLocaliza.setCommandText("SELECT * FROM TABUNIDADE ORDER BY PODER,ORGAO,UNIDADE");
    f.show();
    EXPECT_EQ(f.cdsLocaliza.recordCount(), 4);

    f.editnome->setFocus();
    // No Return is sent: typing alone must refresh the list. Lower-case letters find "HOSPITAL"
    // because both sides are lower-cased in the statement.
    QTest::keyClicks(f.editnome, "hos");
    EXPECT_EQ(coluna(f.cdsLocaliza, "CODLO"), QStringList{"010202"});

    f.editcodigo->setFocus();
    // Typing starts at the cursor, so it has to stand at the first mask position for "0102" to
    // fill poder and orgao.
    f.editcodigo->setCursorPosition(0);
    QTest::keyClicks(f.editcodigo, "0102");
    // Searching by code empties the name edit, so the earlier "hos" no longer narrows the list and
    // both units of 01/02 appear.
    EXPECT_TRUE(f.editnome->text().isEmpty());
    EXPECT_EQ(coluna(f.cdsLocaliza, "CODLO"), (QStringList{"010201", "010202"}));
    EXPECT_TRUE(f.cdsLocaliza.commandText().contains("poder like '01%' and orgao like '02%'"))
        << f.cdsLocaliza.commandText().toStdString();

    f.BtnUltimo->click();
    EXPECT_EQ(f.cdsLocaliza.fieldByName("CODLO").asString(), "010202");
    f.BtnPrimeiro->click();
    // Character 13 is the Enter key, which accepts the dialog on its current row, here the first
    // one.
    f.GridpesquisaKeyPress(QChar(13));
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.cdsLocaliza.fieldByName("codlo").asString(), "010201");
}

// The three suppliers cover the null cases: number 1 has a null BLOQ_OPCAO and must count as not
// blocked, and number 3 is blocked and has neither a document nor a company type.
TEST_F(PesquisasTest, SupplierPickerSearches) {
    owner().execute(
        "INSERT INTO DESFOR (CODIF, NOME, INSMF, TIPO_EMPRESA, BLOQ_OPCAO) VALUES "
        "(1, 'AUTO POSTO SILVA', '123.456.789-09', 'ME', NULL)");
    owner().execute(
        "INSERT INTO DESFOR (CODIF, NOME, INSMF, TIPO_EMPRESA, BLOQ_OPCAO) VALUES "
        "(2, 'POSTO CENTRAL', '47.381.056/0001-05', 'LTDA', 'S')");
    owner().execute(
        "INSERT INTO DESFOR (CODIF, NOME, INSMF, TIPO_EMPRESA, BLOQ_OPCAO) VALUES "
        "(3, 'SILVA E POSTO LTDA', NULL, NULL, 'B')");
    owner().execute("INSERT INTO DESFOR_ATIV (CODATIV, DESCRICAO) VALUES (10, 'COMBUSTIVEIS')");
    owner().execute("INSERT INTO DESFOR_ATIVIDADES (CODIF, CODATIV) VALUES (1, 10)");

    TFrmpesqFor f(*dm_);
    EXPECT_EQ(FrmpesqFor, &f);
    f.show();
    // Runs the search and returns the codes found, leaving QueryFor past its last row.
    auto busca = [&] {
        f.btnprocuraClick();
        return coluna(f.QueryFor, "CODIF");
    };
    // ";POSTO ;SILVA": both words anywhere; the blocked supplier only with "Bloqueados"/"Ambos".
    QTest::keyClicks(f.ednome, ";posto ;silva");
    EXPECT_EQ(f.ednome->text(), ";POSTO ;SILVA");
    EXPECT_EQ(busca(), QStringList{"1"});
    f.setBloqueioSelecionado(2);
    EXPECT_EQ(busca(), (QStringList{"1", "3"}));
    f.setBloqueioSelecionado(1);
    EXPECT_EQ(busca(), QStringList{"3"});

    // "OUTRAS" leaves out a null company type too.
    f.ednome->clear();
    // Blocked suppliers are let in here, so number 3 can be missing from the result just because
    // of its null company type.
    f.setBloqueioSelecionado(2);
    f.cbTipoEmpresa->setCurrentIndex(6);
    EXPECT_EQ(busca(), QStringList{"2"});
    f.cbTipoEmpresa->setCurrentIndex(0);

    // Activity search and the detail list of the current supplier.
    f.edDescAtiv->setText("COMBUST");
    EXPECT_EQ(busca(), QStringList{"1"});
    // The activity list follows the current supplier, and busca left none current, so the test
    // returns to the first row before reading it.
    f.QueryFor.first();
    EXPECT_EQ(coluna(f.CdsDesfor_Atividades, "DESCRATIV"), QStringList{"COMBUSTIVEIS"});
    f.edDescAtiv->clear();

    // Document: digits on entering, formatted on leaving; an invalid one warns and still searches.
    f.EDTCNPJ->setText("47381056000105");
    // The enter and exit handlers are called directly, so the result does not depend on real focus
    // changes.
    f.EDTCNPJExit();
    EXPECT_EQ(f.EDTCNPJ->text(), "47.381.056/0001-05");
    EXPECT_EQ(busca(), QStringList{"2"});
    f.EDTCNPJEnter();
    EXPECT_EQ(f.EDTCNPJ->text(), "47381056000105");
    f.EDTCNPJ->setText("12345678900");
    f.EDTCNPJExit();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, QString::fromUtf8("CPF Inválido !!!"));
    EXPECT_EQ(dialogs.last().caption, QString::fromUtf8("Atenção"));
    EXPECT_EQ(f.EDTCNPJ->text(), "123.456.789-00");
    EXPECT_TRUE(busca().isEmpty());

    // A quote typed into a name reaches no SQL error; nothing found leaves an empty grid.
    f.EDTCNPJ->clear();
    f.ednome->setText("D'AVILA");
    EXPECT_TRUE(busca().isEmpty());

    // Contract filter through the radio group runs the search at once.
    f.ednome->clear();
    owner().execute("INSERT INTO CONTRATOS (CODIGO, EMPRESA, CODIF) VALUES (1, 1, 2)");
    // Selecting the option does not count as the click, so the handler is called next. The grid is
    // then read without busca, which would run the search itself and hide a handler that does
    // nothing.
    f.setTipoSelecionado(1);
    f.CheckTipoClick();
    EXPECT_EQ(coluna(f.QueryFor, "CODIF"), QStringList{"2"});
}

// A supplier holding "ƒ" (whose upper case the database cannot hold in Windows-1252) never breaks
// the supplier search, and each edit finds what it was typed with, one character for one.
TEST_F(PesquisasTest, SupplierPickerSearchesOverAnyCharacter) {
    owner().execute("INSERT INTO DESFOR (CODIF, NOME, NOM_FANT) VALUES (1, ?, ?)",
                    {QStringLiteral("ƒ COMÉRCIO"), QStringLiteral("žito")});
    owner().execute("INSERT INTO DESFOR (CODIF, NOME, NOM_FANT) VALUES (2, ?, ?)",
                    {QStringLiteral("µ SERVIÇOS"), QStringLiteral("STRAßE")});
    owner().execute("INSERT INTO DESFOR_ATIV (CODATIV, DESCRICAO) VALUES (10, ?)",
                    {QStringLiteral("peças ƒ")});
    owner().execute("INSERT INTO DESFOR_ATIVIDADES (CODIF, CODATIV) VALUES (2, 10)");

    TFrmpesqFor f(*dm_);
    f.show();
    f.setBloqueioSelecionado(2);
    // The edits turn typed text into upper case except where that would change its length or leave
    // the database's character set. "ß" would become the two letters "SS" and the capitals of "ƒ"
    // and "µ" lie outside Windows-1252, so these stay as typed, while "ž" becomes "Ž". The
    // "strass" row shows that "ß" and "ss" are not treated as equal.
    const struct {
        QLineEdit* edit;
        QString digitado, mostrado;
        QStringList codigos;
    } casos[] = {
        {f.ednome, QStringLiteral("µ"), QStringLiteral("µ"), {"2"}},
        {f.ednome, QStringLiteral(";comé"), QStringLiteral(";COMÉ"), {"1"}},
        {f.ednome, QStringLiteral("ƒ"), QStringLiteral("ƒ"), {"1"}},
        {f.EDFANT, QStringLiteral("Žito"), QStringLiteral("ŽITO"), {"1"}},
        {f.EDFANT, QStringLiteral("straß"), QStringLiteral("STRAß"), {"2"}},
        {f.EDFANT, QStringLiteral("strass"), QStringLiteral("STRASS"), {}},
        {f.edDescAtiv, QStringLiteral("peÇas ƒ"), QStringLiteral("PEÇAS ƒ"), {"2"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado.toStdString());
        // The edits are combined with AND in one search, so text left from the previous case would
        // narrow this one.
        for (QLineEdit* e : {f.ednome, f.EDFANT, f.edDescAtiv}) e->clear();
        for (const QChar ch : c.digitado) {
            // The event carries the character as its text with an unknown key code, so characters
            // without a key of their own can be typed as well.
            QKeyEvent aperta(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(c.edit, &aperta);
        }
        EXPECT_EQ(c.edit->text(), c.mostrado);
        f.btnprocuraClick();
        EXPECT_EQ(coluna(f.QueryFor, "CODIF"), c.codigos);
    }
    // The message after << is evaluated only on failure, so last() is not called on an empty list.
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.last().text.toStdString();
}

TEST_F(PesquisasTest, SupplierPickerClearsGlobalReference) {
    {
        TFrmpesqFor f(*dm_);
        // Checked while the form lives, so that the null expected after the block comes from its
        // destruction and not from a pointer that was never set.
        EXPECT_EQ(FrmpesqFor, &f);
    }
    EXPECT_EQ(FrmpesqFor, nullptr);
}

TEST_F(PesquisasTest, GenericPickerSearchesAtOnceOrKeepsCallersList) {
    owner().execute(
        "INSERT INTO TABACAO (PROJATIV, ACAO, NOME) VALUES ('1001', '0001', 'CONSTRUCAO DE ESCOLA')");
    owner().execute(
        "INSERT INTO TABACAO (PROJATIV, ACAO, NOME) VALUES ('2001', '0001', 'MANUTENCAO DA ESCOLA')");
    {
        Tfrmpesquisa f(*dm_);
        // Table, column and tag must be set before show(), which runs the first search by itself.
        f.TABELA = "TABACAO";
        f.CAMPO = "NOME";
        f.Tag = 8;
        f.show();
        EXPECT_EQ(f.MostraCampos, " * ");
        EXPECT_EQ(coluna(f.query1, "PROJATIV"), (QStringList{"1001", "2001"}));
        QTest::keyClicks(f.Editnome, ";escola ;manut");
        QTest::keyClick(f.Editnome, Qt::Key_Return);
        EXPECT_EQ(coluna(f.query1, "PROJATIV"), QStringList{"2001"});
        f.gridpesquisaKeyPress(QChar(13));
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_EQ(f.query1.fieldByName("acao").asString(), "0001");
    }
    // Here TABELA stays empty and the caller opens its own query. The form then keeps that list,
    // and even the search button with a name typed leaves it unchanged.
    Tfrmpesquisa f(*dm_);
    f.query1.setCommandText("SELECT PROJATIV FROM TABACAO WHERE PROJATIV = '1001'");
    f.query1.open();
    f.show();
    EXPECT_EQ(coluna(f.query1, "PROJATIV"), QStringList{"1001"});
    f.Editnome->setText("X");
    f.btnprocuraClick();
    EXPECT_EQ(coluna(f.query1, "PROJATIV"), QStringList{"1001"});
}

// ---------------------------------------------------------------------------------------------
// Funds register and fund picker

class FundosTest : public PesquisasTest {
  protected:
    // The capture is built on *dm_, so it is created after the base set-up.
    void SetUp() override {
        PesquisasTest::SetUp();
        owner().execute(
            "INSERT INTO CADFUNDO (FUNDO, NOMEABREVIADO, NOMEFUNDO) VALUES (1, 'FUNDEB', 'FUNDO DA "
            "EDUCACAO BASICA')");
        captura = std::make_unique<CapturaRelatorios>(*dm_);
    }
    // Undoes the set-up in reverse: the capture, built on *dm_, goes before the base fixture is
    // torn down.
    void TearDown() override {
        captura.reset();
        PesquisasTest::TearDown();
    }
    // Clears the code edit alone. Typed keys add to what an edit holds, so the other two must
    // already be empty, as they are on a new record.
    void preenche(TFrmFundos& f, const char* codigo, const char* reduzido, const char* nome) {
        f.DBCODIGO->setText("");
        QTest::keyClicks(f.DBCODIGO, codigo);
        QTest::keyClicks(f.DBNOMEREDUZIDO, reduzido);
        QTest::keyClicks(f.DBNOME, nome);
    }
    std::unique_ptr<CapturaRelatorios> captura;
};

TEST_F(FundosTest, IncluirShowsSheetThenSavesOrRefuses) {
    TFrmFundos f(*dm_);
    f.show();
    QApplication::setActiveWindow(&f);
    EXPECT_FALSE(f.emEdicao());
    EXPECT_FALSE(f.DBCODIGO->isEnabled());
    EXPECT_EQ(f.CdsFundos.recordCount(), 1);

    // The include button first prints the explanatory sheet and then opens a new record for
    // editing.
    f.BitBtn1Click();
    ASSERT_EQ(captura->paginas().size(), 1u);
    EXPECT_TRUE(captura->textos().join("\n").contains("ESCLARECIMENTOS SOBRE FUNDOS ESPECIAIS"));
    EXPECT_TRUE(captura->textos().contains("Pag 01")) << captura->textos().join('|').toStdString();
    EXPECT_TRUE(f.emEdicao());
    EXPECT_TRUE(f.DBCODIGO->isEnabled());

    // Every edit empty: only the code is reported.
    f.btnOKClick();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, QString::fromUtf8("Digite o código do Fundo!"));
    EXPECT_EQ(dialogs.last().caption, "Aviso");
    EXPECT_TRUE(f.emEdicao());
    QTest::keyClicks(f.DBCODIGO, "2");
    f.btnOKClick();
    EXPECT_EQ(dialogs.last().text, "Digite o nome Reduzido do Fundo!");
    QTest::keyClicks(f.DBNOMEREDUZIDO, "FMS");
    f.btnOKClick();
    EXPECT_EQ(dialogs.last().text, "Digite o nome do Fundo!");
    QTest::keyClicks(f.DBNOME, "FUNDO MUNICIPAL DE SAUDE");
    f.btnOKClick();
    // Three boxes in all, one for each field found missing in turn; the save that succeeds shows
    // none.
    EXPECT_EQ(dialogs.count(), 3u);
    EXPECT_FALSE(f.emEdicao());
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    EXPECT_EQ(owner().scalar("SELECT NOMEABREVIADO FROM CADFUNDO WHERE FUNDO = 2").toString(), "FMS");

    // A code already registered: one box, the save error with the reason; still editing.
    f.BitBtn1Click();
    preenche(f, "1", "DUP", "DUPLICADO");
    // Forgets the earlier boxes, so the count below covers this save alone.
    dialogs.clear();
    f.btnOKClick();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_TRUE(
        dialogs.shown()[0].text.startsWith("Erro ao Gravar os Dados!\n\nJá existe um registro com estes "
                                           "dados (CODIGO = 1). Altere-o e grave de novo."))
        << dialogs.shown()[0].text.toStdString();
    EXPECT_FALSE(dialogs.shown()[0].text.contains("INSERT INTO")) << dialogs.shown()[0].text.toStdString();
    EXPECT_EQ(dialogs.shown()[0].caption, "Erro");
    EXPECT_TRUE(f.emEdicao());
    EXPECT_FALSE(dm_->Conexao.inTransaction());
    // The refused insert must not stay pending in the dataset, or a later save would send it
    // again, even though the form keeps editing.
    EXPECT_EQ(f.CdsFundos.changeCount(), 0);
    EXPECT_EQ(owner().scalar("SELECT COUNT(*) FROM CADFUNDO").toInt(), 2);

    f.btncancelClick();
    EXPECT_FALSE(f.emEdicao());
}

TEST_F(FundosTest, AlterarExcluirAndPrint) {
    TFrmFundos f(*dm_);
    f.show();
    f.btnalterarClick();
    EXPECT_EQ(f.DBNOMEREDUZIDO->text(), "FUNDEB");
    // Selecting the old name makes the typed text replace it instead of being added to it.
    f.DBNOMEREDUZIDO->selectAll();
    QTest::keyClicks(f.DBNOMEREDUZIDO, "FUNDEB MUN");
    f.btnOKClick();
    EXPECT_EQ(owner().scalar("SELECT NOMEABREVIADO FROM CADFUNDO WHERE FUNDO = 1").toString(), "FUNDEB MUN");

    f.BitBtn4Click();
    ASSERT_EQ(captura->paginas().size(), 1u);
    const QString textos = captura->textos().join("|");
    EXPECT_TRUE(textos.contains("FUNDOS ESPECIAIS"));
    EXPECT_TRUE(textos.contains(QString::fromUtf8("ORÇAMENTO PROGRAMA - EXERCÍCIO DE 2025")));
    EXPECT_TRUE(textos.contains("MUNICIPIO DE TESTE"));
    EXPECT_TRUE(textos.contains("FUNDEB MUN"));
    // The print dataset is closed again after printing, so the next print reads the table afresh.
    EXPECT_FALSE(f.cdsImprimir.active());
    // Letter, "Pag 01" in the header, no print date; the logo only when LOGO.MOSTRA is "S".
    EXPECT_EQ(captura->definicoes().back().page.paper, report::Paper::Letter);
    EXPECT_TRUE(captura->textos().contains("Pag 01")) << textos.toStdString();
    EXPECT_FALSE(textos.contains("31/01/2025")) << textos.toStdString();
    EXPECT_FALSE(imprime(captura->paginas().back(), "ppDBImage1"));
    for (bool mostra : {false, true}) {
        logo(mostra);
        f.BitBtn4Click();
        EXPECT_EQ(imprime(captura->paginas().back(), "ppDBImage1"), mostra);
    }

    // The answer is set before the click because the confirmation box opens and closes within the
    // handler. "No" must leave the row in place, "Yes" removes it.
    dialogs.answer(ui::mrNo);
    f.BitBtn3Click();
    EXPECT_EQ(dialogs.last().text, "Deseja excluir esse Empresa ?");
    EXPECT_EQ(owner().scalar("SELECT COUNT(*) FROM CADFUNDO").toInt(), 1);
    dialogs.answer(ui::mrYes);
    f.BitBtn3Click();
    EXPECT_EQ(owner().scalar("SELECT COUNT(*) FROM CADFUNDO").toInt(), 0);
    EXPECT_TRUE(f.CdsFundos.isEmpty());
}

// A report's reading scope: the reads of the connection run on another thread, the program taking
// its events meanwhile, under the wait window; nested in another scope (a form opened by the
// dispatcher) it shows no second wait window and gives the connection back to the outer scope.
TEST_F(FundosTest, AReportsReadsRunOnAnotherThreadWhileTheProgramAnswers) {
    db::Connection& c = dm_->Conexao;
    const auto principal = std::this_thread::get_id();
    {
        const LeituraRelatorio leitura(*dm_);
        ASSERT_TRUE(c.readRunner());
        std::atomic<int> voltas = 0;  // counted on this thread, watched by the reader
        QTimer relogio;
        relogio.setInterval(5);
        QObject::connect(&relogio, &QTimer::timeout, [&] { ++voltas; });
        relogio.start();
        std::thread::id leitor;
        c.runRead("SELECT 1 FROM RDB$DATABASE", [&] {
            leitor = std::this_thread::get_id();
            // The reader waits until the timer has fired three times, which can happen only if the
            // main thread keeps handling events during the read. The ten-second limit turns a
            // blocked main thread into a failed check instead of a hang.
            QDeadlineTimer limite(10000);
            while (voltas < 3 && !limite.hasExpired()) std::this_thread::yield();
        });
        EXPECT_NE(leitor, principal);
        EXPECT_GE(voltas, 3);
        bool esperaVisivel = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            esperaVisivel = esperaVisivel || (qobject_cast<app::TfrmAguardeVista*>(w) && w->isVisible());
        EXPECT_TRUE(esperaVisivel);
        EXPECT_EQ(c.queryAll("SELECT NOMEABREVIADO FROM CADFUNDO").size(), 1u);
    }
    // Leaving the block destroys the scope, which takes its runner off the connection.
    EXPECT_FALSE(c.readRunner());

    int externas = 0;
    // Plays the outer scope: it counts each read and runs it at once on the calling thread.
    c.setReadRunner([&](const QString&, const std::function<void()>& leitura) {
        ++externas;
        leitura();
    });
    {
        const LeituraRelatorio leitura(*dm_);
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<app::TfrmAguardeVista*>(w) && w->isVisible());
        c.queryAll("SELECT 1 FROM RDB$DATABASE");
        // The inner scope puts its own runner in place of the outer one, so the outer counter does
        // not move. After the block the same query raises it to 1.
        EXPECT_EQ(externas, 0);
    }
    c.queryAll("SELECT 1 FROM RDB$DATABASE");
    EXPECT_EQ(externas, 1);
    // The runner refers to the local counter, so it must be removed before this function returns.
    c.setReadRunner(nullptr);
}

// The special-funds register reads through its own reading scope: a reader set around it (as the
// dispatcher's) sees none of its reads, and has the connection back afterwards.
TEST_F(FundosTest, ThePrintReadsThroughItsOwnScope) {
    TFrmFundos f(*dm_);
    int externas = 0;
    dm_->Conexao.setReadRunner([&](const QString&, const std::function<void()>& leitura) {
        ++externas;
        leitura();
    });
    f.BitBtn4Click();
    EXPECT_EQ(captura->paginas().size(), 1u);
    // The page was printed, yet the outer runner counted nothing, so the reads went through the
    // scope that the print opened itself.
    EXPECT_EQ(externas, 0);
    dm_->Conexao.queryAll("SELECT 1 FROM RDB$DATABASE");
    EXPECT_EQ(externas, 1);
    dm_->Conexao.setReadRunner(nullptr);
}

TEST_F(FundosTest, PickerIncluirRegistersAndListsTheNewFund) {
    TFrmPesquisaFundo p(*dm_);
    p.show();
    EXPECT_EQ(coluna(p.cdsLocFundo, "FUNDO"), QStringList{"1"});
    // Keeps a copy of the hook that shows modal dialogs. The replacement drives the register form
    // directly, because a real modal loop would wait for a user.
    auto anterior = ExibeModal();
    int abertos = 0;
    ExibeModal() = [&](QDialog& d) {
        auto* f = qobject_cast<TFrmFundos*>(&d);
        EXPECT_NE(f, nullptr);
        EXPECT_EQ(FrmFundos, f);
        ++abertos;
        f->show();
        f->BitBtn1Click();
        preenche(*f, "5", "FAS", "FUNDO DE ASSISTENCIA SOCIAL");
        f->btnOKClick();
        f->close();
        // The register closes as rejected, yet the new fund must appear in the picker below, so
        // the refresh does not depend on the dialog's result.
        return int(QDialog::Rejected);
    };
    p.btnincluirClick();
    // The replacement refers to local variables, so the previous hook returns before they go out
    // of scope.
    ExibeModal() = anterior;
    EXPECT_EQ(abertos, 1);
    EXPECT_EQ(FrmFundos, nullptr);
    EXPECT_EQ(coluna(p.cdsLocFundo, "FUNDO"), (QStringList{"1", "5"}));
    // Reading the column left the dataset past its end, so the test moves back to the new fund
    // before accepting it.
    p.cdsLocFundo.last();
    p.gridpesquisaKeyPress(QChar(13));
    EXPECT_EQ(p.result(), QDialog::Accepted);
    EXPECT_EQ(p.cdsLocFundo.fieldByName("fundo").asInteger(), 5);
}
