/*
 * Tests the commitment listing from the statement text up to the form's print button. The first
 * group checks the conditions, grouping lists and layout setup on plain values. The database group
 * seeds a small set of commitments, liquidations and payments, runs the statement or a whole
 * listing on it, and compares row numbers or the printed texts in page order. The form group adds
 * the window on top of the same seed and replaces the global hooks for modal dialogs, which have
 * to be put back after each test. Nearly all expected totals derive from the seeded amounts, so
 * changing a seed row changes many expectations.
 */
#include "reports/empenhos.h"

#include "controls/ev_check_box.h"
#include "controls/ev_date_edit.h"
#include "platform/db/statement.h"
#include "platform/report/report_template.h"
#include "relatorios_fixture.h"
#include "reports/anexos.h"
#include "reports/leiautes.h"
#include "reports/pesquisas.h"
#include "reports/subanexos.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

namespace {

// ---- statement and grouping without a database

TEST(SqlListagemEmpenhos, CondicoesNaOrdemECadaUmaSoQuandoPreenchida) {
    // A blank mask is not an empty string: it still holds its dots and spaces. Both masks must
    // count as unfilled, otherwise an untouched form would filter on a pattern of bare separators.
    // The budget flag is cleared because a new selection starts with it on and would yield a
    // condition of its own.
    SelecaoEmpenhos vazia;
    vazia.orc = false;
    vazia.funcional = "  .   .    .    .    ";
    vazia.categoria = " . .  .  .  .  ";
    EXPECT_TRUE(CondicoesListagem(vazia, {}).isEmpty());

    // Nine conditions are expected: one for the three kinds together, one date, the item type, the
    // entity, the application group, the debit account, one supplier bound, the functional code
    // and the category. A missing end date and the unreadable upper supplier code add nothing, so
    // neither leaves a gap in the list.
    SelecaoEmpenhos s;
    s.orc = true;
    s.extra = true;
    s.restos = true;
    s.tipo = TipoListagem::Pago;
    s.dataInicial = QDate(2025, 3, 9);
    s.ens = {"FM"};
    s.vinGrupo = "1";
    s.fornecedorDe = "7";
    s.fornecedorAte = "abc";  // not a number: no bound
    s.contaDebito = "62'1";
    s.funcional = "04.122.    .    .    ";
    s.categoria = "3. .  .  .  .  ";
    const QStringList c = CondicoesListagem(s, " DESDIS.EMPRESA=1");
    ASSERT_EQ(c.size(), 9) << c.join("\n").toStdString();
    // The three ticked kinds form one parenthesised OR. Without the outer parentheses, a condition
    // joined to it later would bind to the last alternative alone.
    EXPECT_EQ(c[0],
              "  (DESDIS.EXTRA='N'  OR (DESDIS.BALCO LIKE '3211%' AND DESDIS.EXTRA='S' ) OR "
              "(DESDIS.BALCO NOT LIKE '3211%' AND DESDIS.EXTRA='S' ))");
    // The date literal is month first: 9 March 2025 becomes 03/09/2025. A day below 13 is used
    // here, so a swapped day and month would still be a valid date and only this text comparison
    // can tell them apart. For paid listings the bound applies to the payment date, not to the
    // commitment date.
    EXPECT_EQ(c[1], "VIEWVAPAG.DTPAG >= '03/09/2025'");
    EXPECT_EQ(c[2],
              "(  CASE WHEN (DESDIS.extra = 'N' or ( DESDIS.extra = 'S' AND DESDIS.BALCO NOT LIKE '3211%')) "
              "THEN DESDIS.TIPO ELSE DESPES.TIPO END  = 'FM')");
    EXPECT_EQ(c[3], " DESDIS.EMPRESA=1");
    EXPECT_EQ(c[4], " DESPES.VINGRUPO LIKE '1%' ");
    // The apostrophe in 62'1 is doubled, which keeps it inside the SQL string literal, and the
    // percent sign goes after the whole value to make it a prefix search.
    EXPECT_EQ(c[5], " DESPES.balco_debito LIKE  '62''1%' ");
    EXPECT_EQ(c[6], " DESPES.CODIF >= 7 ");
    // Each blank of the mask becomes an underscore, the one-character wildcard of LIKE, so the
    // typed segments stay in their positions: 04.122 followed by blanks matches any code whose
    // first two segments are 04 and 122.
    EXPECT_EQ(c[7], " COALESCE(DESDIS.cfpro,DESPES.CFPRO_ANT) like '04.122.____.____.____' ");
    EXPECT_TRUE(c[8].endsWith("like '3._.__.__.__.__%' ")) << c[8].toStdString();
}

TEST(SqlListagemEmpenhos, PadraoDeCategoriaEFolha) {
    // With all three kinds off there is no condition on the kind at all, which leaves just the two
    // filters set here. The payroll number is given with spaces around it and has to come out as a
    // bare 10, ahead of the category.
    SelecaoEmpenhos s;
    s.orc = false;
    s.categoria = "3. .  .  .  .  ";
    s.folhaDe = " 10 ";
    const QStringList c = CondicoesListagem(s, {});
    ASSERT_EQ(c.size(), 2);
    EXPECT_EQ(c[0], " DESPES.FOLHA_CTRL_ID >= 10");
    // The category is compared with a value built from two columns, where a null sub-item counts
    // as 00. The trailing percent sign lets the pattern match even when the stored code is longer
    // than the mask.
    EXPECT_EQ(c[1],
              "  COALESCE(DESPES.catec||'.'||COALESCE(DESPES.SUBDESDOBRO,'00'),DESPES.CATEC_ANT||'.'||"
              "COALESCE(DESPES.SUBDESDOBRO,'00')) like '3._.__.__.__.__%' ");
    EXPECT_EQ(FormataCpfDiaria("12345678901"), "123.456.789-01");
    EXPECT_EQ(TituloValorListagem(TipoListagem::Liquidado), "LIQUIDADA");
}

TEST(AgrupamentoEmpenhos, OpcoesCamposEOrdem) {
    EXPECT_EQ(OpcoesAgrupamento().size(), 21u);
    EXPECT_EQ(RetornaNomeLogicoCampo(QString::fromUtf8("Função")), "FUNCAO");
    EXPECT_EQ(RetornaNomeLogicoCampo("Fornecedor"), "FORNECEDORNOME");
    EXPECT_EQ(RetornaNomeLogicoCampo(""), "");
    EXPECT_EQ(RetornaNomeLogicoCampo("Qualquer"), "");

    // A level may not offer what another level already uses, whether that level comes before or
    // after it. For level 2, the choices of levels 1 and 3 drop out of the 21 options, leaving 19,
    // and a blank entry is put first so the level can be cleared: 20 in total.
    std::array<QString, 6> textos = {QString::fromUtf8("Função"), "", "CPF", "", "", ""};
    const QStringList itens2 = ItensAgrupamento(2, textos);
    EXPECT_EQ(itens2.first(), "");
    EXPECT_FALSE(itens2.contains(QString::fromUtf8("Função")));
    EXPECT_FALSE(itens2.contains("CPF"));
    EXPECT_EQ(itens2.size(), 1 + 19);
    // A level's own choice stays in its list, otherwise refilling the list would lose the current
    // selection.
    EXPECT_TRUE(ItensAgrupamento(1, textos).contains(QString::fromUtf8("Função")));

    // Without any group no order is imposed. As soon as one level is used, date and commitment
    // number follow the group fields, so that rows inside a group have a settled order.
    EXPECT_EQ(OrdemAgrupamento({"", "", "", "", "", ""}), "");
    EXPECT_EQ(OrdemAgrupamento({"EMPRESA", "FUNCAO", "", "", "", ""}), "EMPRESA;FUNCAO;DT;NEMPG");
}

TEST(AgrupamentoEmpenhos, ConfiguraGruposEFalhaDeLayout) {
    report::ReportDef def = DefinicaoListagemEmpenhos();
    // Only level 1 is filled, so its band shows and gets the new field, while the band of an
    // unused level is hidden rather than removed.
    ConfiguraGrupos(def, {"EMPRESA", "", "", "", "", ""}, {"Entidade", "", "", "", "", ""});
    EXPECT_TRUE(def.findBand(report::BandKind::GroupHeader, "ppGroup4")->visible);
    EXPECT_FALSE(def.findBand(report::BandKind::GroupHeader, "ppGroup6")->visible);
    EXPECT_EQ(def.groups[0].field, "EMPRESA");
    EXPECT_EQ(def.groups[1].field, "CFPRO");  // hidden level keeps its field

    // A stored layout without one of the components.
    for (report::BandDef& b : def.bands)
        std::erase_if(b.elements, [](const report::ElementDef& e) { return e.name == "COD3"; });
    // The component names count from zero: COD3 belongs to the fourth level, which is the one
    // filled in here. Asking for a level whose component has been erased must raise an error
    // instead of printing a group without its code.
    EXPECT_THROW(ConfiguraGrupos(def, {"", "", "", "TIPO", "", ""}, {"", "", "", "Tipo Ficha", "", ""}),
                 report::ReportError);
}

// ---- on a database

class EmpenhosTest : public RelatorioFixture {
  protected:
    // Builds the data that the expected totals below rest on. The rows go in through the owner's
    // connection, which is closed before the data module's own connection opens, so the code under
    // test meets data that is already complete.
    void SetUp() override {
        RelatorioFixture::SetUp();
        db::Connection& c = owner();
        // Group 5 holds entities 1 and 3, while group 6 exists without any entity, for the test of
        // an empty group. Supplier 9 carries the punctuated form of the CPF that the daily
        // allowance row stores as bare digits.
        for (
            const char* sql : {
                "INSERT INTO TABEMPRESA (EMPRESA, NOME, ENDERECO, CGC) VALUES (1, 'PREFEITURA', 'RUA 1', "
                "'11.111.111/0001-11')",
                "INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (2, 'CAMARA')",
                "INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (3, 'FUNDO SAUDE')",
                "INSERT INTO TABEMPGRUPO (GRUPO, DESCRICAO) VALUES (5, 'EXECUTIVO')",
                "INSERT INTO TABEMPGRUPO (GRUPO, DESCRICAO) VALUES (6, 'VAZIO')",
                "INSERT INTO TABEMPREL (GRUPO, EMPRESA) VALUES (5, 1)",
                "INSERT INTO TABEMPREL (GRUPO, EMPRESA) VALUES (5, 3)",
                "INSERT INTO TABPODER (PODER, NOME) VALUES ('02', 'EXECUTIVO')",
                "INSERT INTO TABPODER (PODER, NOME) VALUES ('01', 'LEGISLATIVO')",
                "INSERT INTO TABORGAO (PODER, ORGAO, NOME) VALUES ('02', '02', 'PREFEITURA MUNICIPAL')",
                "INSERT INTO TABORGAO (PODER, ORGAO, NOME) VALUES ('01', '01', 'CAMARA MUNICIPAL')",
                "INSERT INTO TABUNIDADE (PODER, ORGAO, UNIDADE, CODLO, NOME) VALUES ('02','02','01','020201',"
                "'GABINETE')",
                "INSERT INTO TABUNIDADE (PODER, ORGAO, UNIDADE, CODLO, NOME) VALUES ('01','01','01','010101',"
                "'PLENARIO')",
                "INSERT INTO TABFUNCAO (FUNCAO, NOME) VALUES ('01', 'LEGISLATIVA')",
                "INSERT INTO TABFUNCAO (FUNCAO, NOME) VALUES ('04', 'ADMINISTRACAO')",
                "INSERT INTO TABFUNCAO (FUNCAO, NOME) VALUES ('12', 'EDUCACAO')",
                "INSERT INTO TABSUBFUNCAO (SUBFUNCAO, NOME) VALUES ('122', 'ADMINISTRACAO GERAL')",
                "INSERT INTO TABCATEGORIA (CATEGORIA, NOME) VALUES ('3', 'DESPESAS CORRENTES')",
                "INSERT INTO TABCATEGORIA (CATEGORIA, NOME) VALUES ('4', 'DESPESAS DE CAPITAL')",
                "INSERT INTO TABELEMENTO (ELEMENTO, NOME) VALUES ('30', 'MATERIAL DE CONSUMO')",
                "INSERT INTO TIPEMP (TIP, DISCRI) VALUES ('FO', 'FICHA ORCAMENTARIA')",
                "INSERT INTO VINGRUPO (VINGRUPO, VINGRUPONOME) VALUES ('001', 'LIVRES')",
                "INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO, VINCODIGONOME) VALUES ('001', '100', 'GERAL')",
                "INSERT INTO DESFOR (CODIF, NOME) VALUES (7, 'PAPELARIA BOA')",
                "INSERT INTO DESFOR (CODIF, NOME) VALUES (8, 'CONSTRUTORA')",
                "INSERT INTO DESFOR (CODIF, NOME, INSMF) VALUES (9, 'JOSE DIARISTA', '123.456.789-01')",
            })
            c.execute(QString::fromUtf8(sql));
        // Qt reads up to two digits after the percent sign, so %10 and %11 are places of their own
        // and not %1 followed by a digit. The place for the fund has no quotes around it, which
        // allows the word NULL to be passed as its value.
        const QString item = QStringLiteral(
            "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, CODLO, FUNCAO, SUBFUNCAO, CFPRO, TIPO, BALCO, FUNDO, "
            "FONGRUPO, FONCODIGO, FONINDUSO) VALUES (%1, %2, '%3', '%4', '%5', '%6', '%7', '%8', '%9', %10, "
            "'01', '%11', 1)");
        // The lambda fills the places in ascending order, since each arg call replaces the lowest
        // numbers still present. Changing the order of the arguments or the numbering of the
        // template shifts values into other columns without any error from Qt.
        auto ficha = [&](int f, int emp, const char* extra, const char* codlo, const char* funcao,
                         const char* cfpro, const char* tipo, const char* balco, const char* fundo,
                         const char* fonte) {
            c.execute(
                item.arg(f).arg(emp).arg(extra, codlo, funcao, "122", cfpro, tipo, balco).arg(fundo, fonte));
        };
        // Budget items 10 to 40 have EXTRA 'N'. Items 50 and 60 have 'S' and differ by account:
        // 321101 starts with 3211 and makes item 50 a carried over one, whereas 218801 makes item
        // 60 an extra-budgetary one.
        ficha(10, 1, "N", "020201", "04", "04.122.0001.2001.0001", "FO", "333", "3", "0100");
        ficha(20, 1, "N", "020201", "12", "12.361.0001.2001.0002", "FM", "333", "NULL", "0101");
        ficha(30, 3, "N", "020201", "04", "04.122.0001.2001.0003", "FO", "333", "NULL", "0100");
        ficha(40, 2, "N", "010101", "01", "01.031.0001.2001.0001", "FO", "333", "NULL", "0100");
        ficha(50, 1, "S", "020201", "04", "04.122.0001.2001.0001", "EI", "321101", "NULL", "0100");
        ficha(60, 1, "S", "020201", "04", "04.122.0001.2001.0001", "EF", "218801", "NULL", "0100");
        // The place %1 occurs four times and a single arg call fills them all, so the key, the
        // commitment number, the process and the description agree: key 1 gives 'P1' and 'COMPRA
        // NUMERO 1'.
        const QString emp = QStringLiteral(
            "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, TPEM, TIPO, DATAE, VADEM, CODIF, CATEC, SUBDESDOBRO, "
            "CATEGORIA, GRUPO, ELEMENTO, VINGRUPO, VINCODIGO, FOLHA_CTRL_ID, INCORPA, BALCO_DEBITO, PROC, "
            "PRODU) "
            "VALUES (%1, %2, %1, '%3', %4, '%5', %6, %7, '%8', NULL, '%9', '%10', '%11', %12, %13, %14, "
            "'%15', "
            "'%16', 'P%1', 'COMPRA NUMERO %1')");
        // The type, the application codes and the payroll number arrive with their SQL quotes
        // already in place, or as the bare word NULL; the template adds none around them. Date,
        // category and debit account are quoted by the template instead.
        auto empenho = [&](int pk, int f, const char* tpem, const char* tipo, const char* data,
                           const char* valor, int codif, const char* catec, const char* vg, const char* vc,
                           const char* folha, const char* incorpa, const char* debito) {
            const QString cat = QString::fromLatin1(catec);
            // Category, group and element are cut from the full code by position, so all codes
            // need the same layout: 3.3.90.30.01 gives 3, 3 and 30.
            c.execute(
                emp.arg(pk)
                    .arg(f)
                    .arg(tpem, tipo, data, valor)
                    .arg(codif)
                    .arg(cat, cat.left(1), cat.mid(2, 1), cat.mid(7, 2), vg, vc, folha, incorpa, debito));
        };
        // The five budget commitments add up to 100.10 + 200.20 + 310.00 + 400.40 + 50.05 =
        // 1,060.75, the consolidated total of the tests below. Commitments 6 and 7 sit on the
        // items outside the budget and are left out unless their kind is asked for.
        empenho(1, 10, "OR", "'PE'", "2025-01-10", "100.10", 7, "3.3.90.30.01", "'001'", "'100'", "10", "S",
                "622130100");
        empenho(2, 10, "GL", "'DJ'", "2025-02-15", "200.20", 8, "4.4.90.52.01", "'002'", "'001'", "20", "N",
                "622130200");
        empenho(3, 20, "OR", "'PE'", "2025-02-20", "310.00", 7, "3.3.90.30.01", "'001'", "'101'", "NULL", "N",
                "622130100");
        empenho(4, 30, "OR", "NULL", "2025-03-01", "400.40", 8, "3.3.90.39.01", "NULL", "NULL", "NULL", "N",
                "622130100");
        empenho(5, 40, "OR", "NULL", "2025-03-05", "50.05", 7, "3.3.90.30.01", "NULL", "NULL", "NULL", "N",
                "622130100");
        empenho(6, 50, "OR", "NULL", "2025-01-05", "60.00", 7, "3.3.90.30.01", "NULL", "NULL", "NULL", "N",
                "622130100");
        empenho(7, 60, "OR", "NULL", "2025-01-06", "70.00", 8, "3.3.90.30.01", "NULL", "NULL", "NULL", "N",
                "622130100");
        // Commitment 1 is liquidated in two parts, 60.00 and 40.10, and the first part is paid in
        // two halves of 30.00. This is what makes one commitment appear on several rows. Just
        // payment 11 belongs to a payment order, number 42 in sequence, and just liquidation 2 has
        // a CPF.
        for (const char* sql : {
                 "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM, PRODU) VALUES (1, 1, '2025-01-20', "
                 "60.00, "
                 "'LIQ UM')",
                 "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (1, 2, '2025-02-10', 40.10)",
                 "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (3, 1, '2025-03-01', 310.00)",
                 "INSERT INTO ZEMRO_DIARIA (CODIGO, PKEMP, NUMSUB, CPF) VALUES (1, 1, 2, '12345678901')",
                 "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ, DTPAG, VAPAG) VALUES (1, 11, 1, '2025-01-25', "
                 "30.00)",
                 "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ, DTPAG, VAPAG) VALUES (1, 12, 1, '2025-01-30', "
                 "30.00)",
                 "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ, DTPAG, VAPAG) VALUES (3, 11, 1, '2025-03-10', "
                 "310.00)",
                 "INSERT INTO ORDPAG (ORDPG, ORDPGSEQ, EMPRESA) VALUES (100, 42, 1)",
                 "INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB) VALUES (100, 1, 11)",
             })
            c.execute(QString::fromUtf8(sql));
        // The order matters: first the seeding connection is closed, then the one used by the
        // listing is opened.
        c.disconnect();
        dm_->Conexao.connect();
    }

    // Commitment numbers of the rows the statement selects (one per row).
    std::multiset<int> empenhos(const SelecaoEmpenhos& s, const QString& entidade = {}) {
        // A multiset keeps repeated numbers, so a commitment listed once per liquidation or
        // payment shows up that many times. It also sorts them, which means these comparisons say
        // nothing about the order of the rows.
        std::multiset<int> r;
        auto st = dm_->Conexao.prepare(SqlListagemEmpenhos(s, entidade));
        st->execute();
        while (st->next()) r.insert(st->value("NEMPG").toInt());
        return r;
    }

    // The texts, in page order, joined by '|'.
    static QString junta(const CapturaRelatorios& c) { return c.textos().join(u'|'); }

    // Each text appears after the previous one.
    static void emOrdem(const QString& tudo, const QStringList& partes) {
        // The search goes on after the end of the last match, so a text named twice must be
        // printed twice. Matches may lie apart and may be parts of longer texts: a short entry
        // such as "1" pins down little by itself. The assertion ends this helper only, and the
        // calling test carries on after a failure.
        qsizetype pos = 0;
        for (const QString& p : partes) {
            const qsizetype i = tudo.indexOf(p, pos);
            ASSERT_GE(i, 0) << "missing or out of order: " << p.toStdString() << "\n" << tudo.toStdString();
            pos = i + p.size();
        }
    }
};

TEST_F(EmpenhosTest, FiltrosCombinadosSelecionamAsLinhasCertas) {
    using S = SelecaoEmpenhos;
    // Every case starts from a fresh selection, which has the budget kind on. Unless a case turns
    // it off, commitments 6 and 7 cannot appear: supplier 8 also owns commitment 7, yet the
    // supplier range expects 2 and 4.
    const struct {
        const char* nome;
        std::function<void(S&)> ajusta;
        QString entidade;
        std::multiset<int> esperado;
    } casos[] = {
        {"default: budget only", [](S&) {}, {}, {1, 2, 3, 4, 5}},
        {"nothing ticked: every kind", [](S& s) { s.orc = false; }, {}, {1, 2, 3, 4, 5, 6, 7}},
        {"carried over only",
         [](S& s) {
             // The budget flag has to go off first; left on, the kinds would be joined by OR and
             // commitments 1 to 5 would come along.
             s.orc = false;
             s.restos = true;
         },
         {},
         {6}},
        {"extra only",
         [](S& s) {
             s.orc = false;
             s.extra = true;
         },
         {},
         {7}},
        {"start date alone", [](S& s) { s.dataInicial = QDate(2025, 2, 20); }, {}, {3, 4, 5}},
        {"period",
         [](S& s) {
             // Both ends count as part of the period. The case above shows it for the start:
             // commitment 3 is dated 20 February and is still found when the period starts on that
             // day.
             s.dataInicial = QDate(2025, 2, 1);
             s.dataFinal = QDate(2025, 2, 28);
         },
         {},
         {2, 3}},
        {"entity", [](S&) {}, " DESDIS.EMPRESA=1", {1, 2, 3}},
        {"item type FM", [](S& s) { s.ens = {"FM"}; }, {}, {3}},
        {"LC101 kind and commitment type",
         [](S& s) {
             s.listaemp = {"PE"};
             s.tpem = {"OR"};
         },
         {},
         {1, 3}},
        {"application group and code prefixes",
         [](S& s) {
             // Both values are prefixes. Groups 001 and 002 start with 0, but only codes 100 and
             // 101 start with 10, which drops commitment 2 with its code 001; commitments without
             // any group or code drop out too.
             s.vinGrupo = "0";
             s.vinCodigo = "10";
         },
         {},
         {1, 3}},
        {"incorporable", [](S& s) { s.incorpa = true; }, {}, {1}},
        {"source code", [](S& s) { s.fonteCodigo = "0101"; }, {}, {3}},
        {"fund", [](S& s) { s.fundo = "3"; }, {}, {1, 2}},
        {"debit account prefix", [](S& s) { s.contaDebito = "6221302"; }, {}, {2}},
        {"supplier range",
         [](S& s) {
             // Equal bounds select exactly one supplier, since both ends are inclusive.
             s.fornecedorDe = "8";
             s.fornecedorAte = "8";
         },
         {},
         {2, 4}},
        {"payroll range",
         [](S& s) {
             // Commitments 1 and 2 have payroll numbers 10 and 20, so just the second lies between
             // 15 and 30. A null payroll number matches no range.
             s.folhaDe = "15";
             s.folhaAte = "30";
         },
         {},
         {2}},
        {"location prefix", [](S& s) { s.local = "0101"; }, {}, {5}},
        {"functional: function and sub-function",
         [](S& s) { s.funcional = "04.122.    .    .    "; },
         {},
         {1, 2, 4}},
        {"category 3", [](S& s) { s.categoria = "3. .  .  .  .  "; }, {}, {1, 3, 4, 5}},
        {"category element 30", [](S& s) { s.categoria = "3.3.90.30.  .  "; }, {}, {1, 3, 5}},
        {"combined: entity 1, period, category 3",
         [](S& s) {
             s.dataFinal = QDate(2025, 2, 28);
             s.categoria = "3. .  .  .  .  ";
         },
         " DESDIS.EMPRESA=1",
         {1, 3}},
        {"liquidated", [](S& s) { s.tipo = TipoListagem::Liquidado; }, {}, {1, 1, 3}},
        {"paid: two payments give two rows", [](S& s) { s.tipo = TipoListagem::Pago; }, {}, {1, 1, 3}},
        {"paid in a period",
         [](S& s) {
             // The end date is held against the payment date. Both payments of commitment 1 were
             // made in January, while commitment 3 was paid on 10 March and drops out although its
             // commitment date is earlier.
             s.tipo = TipoListagem::Pago;
             s.dataFinal = QDate(2025, 1, 31);
         },
         {},
         {1, 1}},
    };
    for (const auto& c : casos) {
        S s;
        c.ajusta(s);
        // The case name goes into the failure message, as the loop gives all cases the same line
        // number.
        EXPECT_EQ(empenhos(s, c.entidade), c.esperado) << c.nome;
    }
}

TEST_F(EmpenhosTest, AgrupaPorEntidadeEFuncaoComTotaisExatos) {
    CapturaRelatorios captura(*dm_);
    ListagemEmpenhos l(*dm_);
    SelecaoEmpenhos s;
    s.agrupamento = {"Entidade", QString::fromUtf8("Função"), "", "", "", ""};
    // These two texts feed the heading. The actual date bounds stay unset here, so the statement
    // itself is not limited by date.
    s.textoDataInicial = "01/01/2025";
    s.textoDataFinal = "31/12/2025";
    ASSERT_EQ(l.Executa(s), ListagemEmpenhos::Resultado::Impresso);
    ASSERT_EQ(captura.paginas().size(), 1u);
    const QString t = junta(captura);
    // Totals stand in the group headers, ahead of the rows they sum up: entity 1 shows 610,30,
    // made of 300,30 for function 04 and 310,00 for function 12. Function 04 comes up again under
    // entity 3 with 400,40, because an inner group starts anew within each outer one.
    emOrdem(t, {"EMPENHOS DE 01/01/2025 A 31/12/2025",
                "EMPENHADA",
                "Entidade",
                "1",
                "PREFEITURA",
                "610,30",
                QString::fromUtf8("Função"),
                "04",
                "ADMINISTRACAO",
                "300,30",
                "00001",
                "\\0000",
                "100,10",
                "00002",
                "200,20",
                "12",
                "EDUCACAO",
                "310,00",
                "00003",
                "310,00",
                "2",
                "CAMARA",
                "50,05",
                "01",
                "LEGISLATIVA",
                "50,05",
                "00005",
                "3",
                "FUNDO SAUDE",
                "400,40",
                "04",
                "400,40",
                "00004",
                "TOTAL GERAL",
                "1.060,75"});
    // The payment order column belongs to the paid listing, and the word CONSOLIDADO stands in the
    // heading when no single entity is chosen.
    EXPECT_FALSE(t.contains("Ord. Pagto"));
    EXPECT_TRUE(t.contains("CONSOLIDADO"));
    EXPECT_FALSE(t.contains("COMPRA NUMERO"));  // description line off
}

TEST_F(EmpenhosTest, SemEmpenhosImprimeSoCabecalhosETotais) {
    CapturaRelatorios captura(*dm_);
    ListagemEmpenhos l(*dm_);
    SelecaoEmpenhos s;
    s.agrupamento = {"Entidade", QString::fromUtf8("Função"), "Subdesdobro", "", "", ""};
    // Turning the commitments off removes the detail rows and their column headings but must leave
    // every total as it was. Commitment numbers print with five digits, which is why the absence
    // of "00001" proves that no row was printed.
    s.mostraEmpenhos = false;
    ASSERT_EQ(l.Executa(s), ListagemEmpenhos::Resultado::Impresso);
    const QString t = junta(captura);
    emOrdem(t, {"PREFEITURA", "610,30", "ADMINISTRACAO", "300,30", "Subdesdobro", "3.3.90.30.01", "100,10",
                "4.4.90.52.01", "200,20", "TOTAL GERAL", "1.060,75"});
    EXPECT_FALSE(t.contains("00001"));
    EXPECT_FALSE(t.contains("CPF/NOME"));

    // By supplier: name and code in the code position, nothing in the name position.
    s.agrupamento = {"Fornecedor", "", "", "", "", ""};
    ASSERT_EQ(l.Executa(s), ListagemEmpenhos::Resultado::Impresso);
    // The groups follow the supplier's name, not the code: CONSTRUTORA with code 8 comes before
    // PAPELARIA BOA with code 7. The totals are 200.20 + 400.40 = 600.60 and 100.10 + 310.00 +
    // 50.05 = 460.15. The empty piece between the two bars is the name position, which prints
    // nothing for this grouping.
    emOrdem(junta(captura),
            {"Fornecedor|CONSTRUTORA (cod:8)||600,60|Fornecedor|PAPELARIA BOA (cod:7)||460,15|"
             "TOTAL GERAL|1.060,75"});
}

TEST_F(EmpenhosTest, PagoMostraOrdemDePagamentoEDiscriminacao) {
    CapturaRelatorios captura(*dm_);
    ListagemEmpenhos l(*dm_);
    SelecaoEmpenhos s;
    s.tipo = TipoListagem::Pago;
    s.discriminacao = true;
    // The scope is a number: 0 takes all entities, 1 the one given in empresa and 2 the members of
    // a group.
    s.entidade = 1;
    s.empresa = "1";
    s.titulo = "MEU TITULO";
    ASSERT_EQ(l.Executa(s), ListagemEmpenhos::Resultado::Impresso);
    const QString t = junta(captura);
    // The first row reads as commitment 1, liquidation 1, payment 11, payment order 42. Payment 12
    // gets a row of its own with the same commitment and liquidation. The total is 30.00 + 30.00 +
    // 310.00 = 370.00, what entity 1 has paid and not what it has committed.
    emOrdem(t, {dm_->Retorna_Entidade2("NOME", 1), dm_->Retorna_Entidade2("CNPJ", 1), "MEU TITULO",
                "Ord. Pagto", "PAGA", "00001", "\\0001", "\\0011", "00042", "30,00", "COMPRA NUMERO 1",
                "00001", "\\0012", "30,00", "00003", "310,00", "TOTAL GERAL", "370,00"});
    EXPECT_FALSE(t.contains("CONSOLIDADO"));
    EXPECT_TRUE(l.ultimoSql().contains(" DESDIS.EMPRESA=1"));
}

TEST_F(EmpenhosTest, FiltroDeCpfDaDiariaENomeDoBeneficiario) {
    CapturaRelatorios captura(*dm_);
    ListagemEmpenhos l(*dm_);
    SelecaoEmpenhos s;
    s.tipo = TipoListagem::Liquidado;
    // The CPF belongs to liquidation 2 of commitment 1, so 40,10 is listed and the 60,00 of
    // liquidation 1 is not. The name comes from supplier 9, whose document is stored with
    // separators: the bare digits must be put into that form before the two can match.
    s.cpf = "12345678901";
    ASSERT_EQ(l.Executa(s), ListagemEmpenhos::Resultado::Impresso);
    QString t = junta(captura);
    emOrdem(
        t, {"LIQUIDADA", "00001", "\\0002", "40,10", "12345678901", "JOSE DIARISTA", "TOTAL GERAL", "40,10"});
    EXPECT_FALSE(t.contains("60,00"));

    // A CPF typed with separators matches none of the stored ones: a blank report, zero total.
    s.cpf = "123.456.789-01";
    ASSERT_EQ(l.Executa(s), ListagemEmpenhos::Resultado::Impresso);
    // The capture goes on counting pages over both runs, whereas its texts are those of the latest
    // print. That is why the commitment number from the first run can be expected to be gone. The
    // outcome is still a printed report, unlike a period without data, which ends in SemDados.
    ASSERT_EQ(captura.paginas().size(), 2u);
    t = junta(captura);
    EXPECT_FALSE(t.contains("00001"));
    EXPECT_TRUE(t.endsWith("TOTAL GERAL|0,00")) << t.toStdString();
}

TEST_F(EmpenhosTest, EscopoDeEntidadeEGrupoEAusenciaDeDados) {
    CapturaRelatorios captura(*dm_);
    ListagemEmpenhos l(*dm_);

    SelecaoEmpenhos s;
    // Scope 1 without a code must stop before printing: a notice is shown and no page is produced,
    // rather than falling back to all entities.
    s.entidade = 1;  // no entity typed
    EXPECT_EQ(l.Executa(s), ListagemEmpenhos::Resultado::SemEmpresa);
    EXPECT_EQ(dialogs.last().text, "Empresa deve ser informada!");
    EXPECT_TRUE(captura.paginas().empty());

    // Group 5 resolves to entities 1 and 3, which adds up to 610.30 + 400.40 = 1,010.70. Entity 2,
    // with its 50.05, is left out.
    s.entidade = 2;
    s.grupo = "5";
    s.nomeGrupo = "EXECUTIVO";
    ASSERT_EQ(l.Executa(s), ListagemEmpenhos::Resultado::Impresso);
    EXPECT_TRUE(l.ultimoSql().contains(" DESDIS.EMPRESA IN (1,3)"));
    emOrdem(junta(captura), {"EXECUTIVO", "TOTAL GERAL", "1.010,70"});

    // Notices pile up across runs, so the list is emptied before a count is taken.
    dialogs.clear();
    s.grupo = "6";  // a group without entities: notice, then the consolidated listing
    ASSERT_EQ(l.Executa(s), ListagemEmpenhos::Resultado::Impresso);
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Nenhuma Empresa foi Encontrada Nesse Grupo(\"Consolidado\") !");
    emOrdem(junta(captura), {"TOTAL GERAL", "1.060,75"});

    dialogs.clear();
    s.entidade = 0;
    // All seeded commitments are from 2025. A period starting in 2026 finds nothing, and the run
    // ends with a notice instead of a blank page.
    s.dataInicial = QDate(2026, 1, 1);
    EXPECT_EQ(l.Executa(s), ListagemEmpenhos::Resultado::SemDados);
    EXPECT_EQ(dialogs.last().text, "Não existem dados para o periodo especificado");
}

TEST_F(EmpenhosTest, LayoutSemComponenteAvisaEContinua) {
    CapturaRelatorios captura(*dm_);
    ListagemEmpenhos l(*dm_);
    // The component is erased from the listing's live definition, which the next run uses. COD0
    // belongs to level 1, the level this selection fills.
    for (report::BandDef& b : l.RELATORIO().definition().bands)
        std::erase_if(b.elements, [](const report::ElementDef& e) { return e.name == "COD0"; });
    SelecaoEmpenhos s;
    s.agrupamento = {"Entidade", "", "", "", "", ""};
    ASSERT_EQ(l.Executa(s), ListagemEmpenhos::Resultado::Impresso);
    // The layout problem costs a warning, not the report: the run still ends as printed and the
    // grand total is unchanged. The warning has to be the first box shown; further ones are
    // tolerated.
    ASSERT_GE(dialogs.count(), 1u);
    EXPECT_TRUE(dialogs.shown().front().text.startsWith(AvisoLayoutAgrupamento));
    emOrdem(junta(captura), {"TOTAL GERAL", "1.060,75"});
}

TEST_F(EmpenhosTest, LayoutPadraoGravadoSubstituiODesenhoMasNaoAOrdem) {
    // A stored default layout: level 1 breaks by function, and a detail label bound to the
    // published print handler.
    report::ReportDef gravado = DefinicaoListagemEmpenhos();
    // The level title GRAVADA appears nowhere in the normal listing, so finding it on the page
    // proves that the stored layout was the one printed.
    ConfiguraGrupos(gravado, {"FUNCAO", "", "", "", "", ""}, {"GRAVADA", "", "", "", "", ""});
    report::ElementDef rot;
    rot.kind = report::ElementKind::Label;
    rot.name = "ppLabel9";
    rot.x = 170;
    rot.width = 25;
    rot.height = 4;
    // The label has no text of its own. What it prints comes from the handler bound by this name,
    // so the word ORÇAMENTÁRIA on the page shows that the name survived saving and loading and was
    // linked again.
    rot.onPrint = "ppLabel9Print";
    gravado.findBand(report::BandKind::Detail)->elements.push_back(rot);
    // The row is found by form and component name together with the default mark 'S'. The template
    // is passed as a bound value, which spares its content any SQL quoting.
    dm_->Conexao.execute(
        "INSERT INTO RB_RELATORIOS (PASTA, CODIGO, NOME, FORMULARIO, COMPONENTE, LAYOUT, PADRAO, TIPO, "
        "MODIFICADO) VALUES (0, 0, 'MEU', 'FRMEMPPORCOD', 'RELATORIO', ?, 'S', 1, 0)",
        {report::saveTemplate(gravado)});

    CapturaRelatorios captura(*dm_);
    ListagemEmpenhos l(*dm_);
    SelecaoEmpenhos s;
    s.agrupamento = {"Entidade", "", "", "", "", ""};
    ASSERT_EQ(l.Executa(s), ListagemEmpenhos::Resultado::Impresso);
    const QString t = junta(captura);
    // Rows still in entity order; the breaks are the stored layout's.
    emOrdem(t, {"GRAVADA", "04",          "ADMINISTRACAO",
                "300,30",  "00001",       QString::fromUtf8("ORÇAMENTÁRIA"),
                "00002",   "GRAVADA",     "12",
                "310,00",  "00003",       "GRAVADA",
                "01",      "50,05",       "00005",
                "GRAVADA", "04",          "400,40",
                "00004",   "TOTAL GERAL", "1.060,75"});
    EXPECT_FALSE(t.contains("PREFEITURA"));
    EXPECT_TRUE(dialogs.shown().empty());
}

// ---- the form

class FormEmpenhosTest : public EmpenhosTest {
  protected:
    void SetUp() override {
        EmpenhosTest::SetUp();
        modal_ = ExibeModal();
        escolhe_ = TFrmEmpPorCod::EscolheItem();
        // No picker may block a test: each test that opens one answers it itself.
        ExibeModal() = [](QDialog&) { return int(QDialog::Rejected); };
        TFrmEmpPorCod::EscolheItem() = [](const QString&, const QStringList&) { return -1; };
        form = std::make_unique<TFrmEmpPorCod>(*dm_);
        form->show();
    }
    void TearDown() override {
        // The form was built on the data module and goes first, while that module is still there.
        // Then the saved hooks return, so that a test's lambda, which may refer to its local
        // variables, is not called afterwards.
        form.reset();
        ExibeModal() = modal_;
        TFrmEmpPorCod::EscolheItem() = escolhe_;
        EmpenhosTest::TearDown();
    }
    std::unique_ptr<TFrmEmpPorCod> form;

  private:
    ModalPesquisa modal_;
    TFrmEmpPorCod::EscolhaItem escolhe_;
};

TEST_F(FormEmpenhosTest, ListasDeTiposEAgrupamento) {
    QStringList tipos;
    for (int i = 0; i < form->listaemp->count(); ++i) tipos << form->listaemp->item(i)->text();
    // Sorted first, since the order in which the form loads the types is not part of what is
    // tested. The commitments without a type add no blank entry.
    tipos.sort();
    EXPECT_EQ(tipos, QStringList({"DJ", "PE"}));
    EXPECT_EQ(form->TPEM->count(), 2);
    EXPECT_TRUE(form->windowTitle().startsWith("Contas ("));

    // The lists work as a chain: a choice in one makes the next visible, and loading that next one
    // leaves out what is already taken. The load is called by hand here, in the order a user would
    // reach the lists.
    form->CarregaComboBox("1");
    form->CboAgrupa[0]->setCurrentText(QString::fromUtf8("Função"));
    EXPECT_TRUE(form->CboAgrupa[1]->isVisible());
    form->CarregaComboBox("2");
    EXPECT_EQ(form->CboAgrupa[1]->findText(QString::fromUtf8("Função")), -1);
    form->CboAgrupa[1]->setCurrentText("Entidade");
    EXPECT_TRUE(form->CboAgrupa[2]->isVisible());

    // Clearing list 1 clears and hides every other list.
    form->CboAgrupa[0]->setCurrentIndex(0);
    for (int i = 1; i < 6; ++i) {
        EXPECT_FALSE(form->CboAgrupa[i]->isVisible()) << i;
        EXPECT_EQ(form->CboAgrupa[i]->currentText(), "") << i;
    }
}

// "Mostrar Empenhos" is the own check box: ticked at first, a click unticks it for the listing.
TEST_F(FormEmpenhosTest, MostrarEmpenhosEhACaixaPropria) {
    controls::TEvCheckBox* caixa = form->checkempenhos;
    ASSERT_NE(caixa, nullptr);
    EXPECT_EQ(caixa->Caption(), "Mostrar Empenhos");
    EXPECT_TRUE(form->selecao().mostraEmpenhos);
    // The selection is read from the controls each time it is asked for, so the second call must
    // reflect the click.
    caixa->Click();
    EXPECT_FALSE(caixa->Checked());
    EXPECT_FALSE(form->selecao().mostraEmpenhos);
}

TEST_F(FormEmpenhosTest, SaidasDeCamposEPesquisas) {
    // The exit handlers are called directly, which tests their rules without depending on the
    // focus. Leaving the start date copies it into the empty end date; an end date before the
    // start is refused with a notice and set back to the start.
    form->DATAINICIAL->setDateValue(QDate(2025, 3, 1));
    form->DATAINICIALExit();
    EXPECT_EQ(form->DATAFINAL->DateValue(), QDate(2025, 3, 1));
    form->DATAFINAL->setDateValue(QDate(2025, 2, 1));
    form->DATAFINALExit();
    EXPECT_EQ(dialogs.last().text,
              QString::fromUtf8("Data Final deverá ser maior ou igual a Data Inicial! Verifique!"));
    EXPECT_EQ(form->DATAFINAL->DateValue(), QDate(2025, 3, 1));

    // The seeded group is 001, which does not start with 1, so the pair finds nothing and the
    // notice names both prefixes.
    form->edVingrupo->setText("1");
    form->edVinCodigo->setText("0");
    form->edVinCodigoExit();
    EXPECT_EQ(dialogs.last().text,
              "Não existem vinculos iniciando com grupo \"1\" and subgrupo iniciando com \"0\"");

    // The payroll range follows the same pattern as the dates, but silently: the start 30 fills
    // the end, and a later end of 5 is raised back to 30.
    form->edIDFolhaDe->setText("30");
    form->edIDFolhaDeExit();
    EXPECT_EQ(form->edIDFolhaAte->text(), "30");
    form->edIDFolhaAte->setText("5");
    form->edIDFolhaAteExit();
    EXPECT_EQ(form->edIDFolhaAte->text(), "30");

    form->editempresa->setText("2");
    form->editempresaExit();
    EXPECT_EQ(form->LABELEMPRESA->text(), "CAMARA");

    // An unknown entity opens the picker; the user picks entity 3.
    int abertos = 0;
    ExibeModal() = [&](QDialog& d) {
        ++abertos;
        auto* p = dynamic_cast<TFrmPesquisaEmpresa*>(&d);
        if (!p) return int(QDialog::Rejected);
        p->cdsLocEmpresa.setCommandText("SELECT EMPRESA, NOME FROM TABEMPRESA WHERE EMPRESA = 3");
        p->cdsLocEmpresa.open();
        return int(QDialog::Accepted);
    };
    form->editempresa->setText("99");
    form->editempresaExit();
    EXPECT_EQ(abertos, 1);
    EXPECT_EQ(form->editempresa->text(), "3");
    EXPECT_EQ(form->LABELEMPRESA->text(), "FUNDO SAUDE");

    // The functional picker writes the chosen sub-function into its segment.
    TFrmEmpPorCod::EscolheItem() = [](const QString&, const QStringList&) { return 1; };
    ExibeModal() = [](QDialog& d) {
        auto* p = dynamic_cast<Tfrmpesquisa*>(&d);
        p->query1.close();
        p->query1.setCommandText("SELECT SUBFUNCAO, NOME FROM TABSUBFUNCAO");
        p->query1.open();
        return int(QDialog::Accepted);
    };
    form->SpeedButton3Click();
    // Just the second segment changes. The others keep their blanks, so the mask remains usable as
    // a search pattern.
    EXPECT_EQ(form->textoFuncional(), "  .122.    .    .    ");
}

// The period's date edits complete a date when they are left, as they always did. A date still being
// typed when the listing runs (the edit not left) is taken only whole and real: otherwise one box
// names the field and says what to type, the focus stays there and no statement runs.
TEST_F(FormEmpenhosTest, UmaDataDoPeriodoSoEntraInteiraEExistente) {
    CapturaRelatorios captura(*dm_);
    // A fixed today makes the completion of partial dates repeatable: 10/01/ becomes 10/01/2025
    // whatever the real date is.
    for (controls::TEvDateEdit* e : {form->DATAINICIAL, form->DATAFINAL}) e->setToday(QDate(2025, 6, 15));
    const QString incompleta = QString::fromUtf8(
        "digite uma data completa, com dia, mês e ano de quatro algarismos, como 31/12/2025.");
    const QString fevereiro2025 =
        QString::fromUtf8("em fevereiro de 2025 o dia vai de 01 a 28; digite uma data como 28/02/2025.");
    auto recusa = [](const char* campo, const char* texto, const QString& dica) {
        return QString::fromUtf8("O campo \"%1\" não aceita \"%2\": ").arg(QString::fromUtf8(campo), texto) +
               dica;
    };
    // February shows the difference between whole and real: 29/02/2025 is complete but does not
    // exist, while 29/02/2024 does, as 2024 is a leap year. Empty and all-zero entries both count
    // as no date and let the listing run without a bound.
    const struct {
        bool final;            // typed in "Até:" (else "De:")
        const char* digitado;  // key by key, the edit keeping the focus
        bool sai;              // then the edit is left (Tab) before the run
        QString caixa;         // empty: the listing runs
        const char* condicao;  // a date condition of the statement that ran
        const char* titulo;
    } casos[] = {
        {false, "31/12/", false, recusa("Período (De)", "31/12/", incompleta), "", ""},
        {false, "31/02/2025", false, recusa("Período (De)", "31/02/2025", fevereiro2025), "", ""},
        {false, "29/02/2025", false, recusa("Período (De)", "29/02/2025", fevereiro2025), "", ""},
        {true, "31/12/", false, recusa("Período (Até)", "31/12/", incompleta), "", ""},
        {false, "29/02/2024", false, {}, "DESPES.DATAE >= '02/29/2024'", "EMPENHOS DE 29/02/2024 A"},
        {false, "20/02/2025", false, {}, "DESPES.DATAE >= '02/20/2025'", "EMPENHOS DE 20/02/2025 A"},
        {true, "31/12/2025", false, {}, "DESPES.DATAE <= '12/31/2025'", " A 31/12/2025"},
        {false, "", false, {}, "", ""},
        {false, "00/00/0000", false, {}, "", ""},
        // Left, the edit completes the date from today, as it always did; the run takes what it shows
        // (and "Até:" takes it too, as leaving "De:" gives it).
        {false, "10/01/", true, {}, "DESPES.DATAE <= '01/10/2025'", "EMPENHOS DE 10/01/2025 A 10/01/2025"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        controls::TEvDateEdit* edit = c.final ? form->DATAFINAL : form->DATAINICIAL;
        QApplication::setActiveWindow(form.get());  // the wait window of a run takes the activation
        // The form is shared by all cases, so both dates are cleared first; a date left from the
        // case before would add a bound or trip the check on the period.
        form->DATAINICIAL->setDateValue(QDate());
        form->DATAFINAL->setDateValue(QDate());
        edit->setFocus();
        // The cursor goes to the start of the mask so that the digits fill it from the left. The
        // mask supplies the slashes, hence their removal from the typed text: 31/12/2025 is typed
        // as 31122025.
        edit->home(false);
        QTest::keyClicks(edit, QString::fromLatin1(c.digitado).remove('/'));
        if (c.sai) {
            QTest::keyClick(edit, Qt::Key_Tab);
            QCoreApplication::processEvents();  // the field's exit runs once the focus has moved
        }
        // Pending events run before the boxes are cleared, so anything the typing or the change of
        // focus brought up is not counted against the run.
        QCoreApplication::processEvents();
        dialogs.clear();
        // The last statement and the page count are noted before the click. On a refusal both must
        // be the same afterwards, which is how the test knows that the check came before the
        // query.
        const QString sqlAntes = form->listagem().ultimoSql();
        const std::size_t paginas = captura.paginas().size();
        form->BtnImprimir->click();
        QStringList mostrados;
        for (const ui::MessageRequest& m : dialogs.shown()) mostrados << m.text;
        if (!c.caixa.isEmpty()) {
            ASSERT_EQ(dialogs.count(), 1u) << mostrados.join('|').toStdString();
            EXPECT_EQ(dialogs.last().text, c.caixa);
            EXPECT_EQ(dialogs.last().caption, QString::fromUtf8("Atenção"));
            EXPECT_EQ(form->focusWidget(), edit);
            EXPECT_EQ(form->listagem().ultimoSql(), sqlAntes);  // no statement was built or run
            EXPECT_EQ(captura.paginas().size(), paginas);
            continue;
        }
        EXPECT_EQ(dialogs.count(), 0u) << mostrados.join('|').toStdString();
        EXPECT_GT(captura.paginas().size(), paginas);
        const QString sql = form->listagem().ultimoSql();
        if (*c.condicao) {
            EXPECT_TRUE(sql.contains(QString::fromLatin1(c.condicao))) << sql.toStdString();
        } else {
            // Neither bound may appear for an empty date. Looking for the operators along with the
            // column avoids tripping over the date column where the statement merely selects it.
            EXPECT_FALSE(sql.contains("DESPES.DATAE >=") || sql.contains("DESPES.DATAE <="))
                << sql.toStdString();
        }
        if (*c.titulo) {
            EXPECT_TRUE(junta(captura).contains(QString::fromLatin1(c.titulo)))
                << junta(captura).toStdString();
        }
    }
    // This depends on the last case of the table being the one that leaves the field, since it
    // reads what that case left in the edit.
    EXPECT_EQ(form->DATAINICIAL->text(), "10/01/2025");
}

// Boxes answered as the scripted ones, each holding the activation while it is open, as a modal box
// does: whatever waits in the queue runs meanwhile, then the form is active again.
class CaixasModais : public ui::ScriptedDialogs {
  public:
    // The window is borrowed, not owned, and has to outlive this object, as each box hands the
    // activation back to it.
    explicit CaixasModais(QWidget* janela) : janela_(janela) {}
    int show(const ui::MessageRequest& pedido) override {
        // The request is recorded and answered before any events run. If handling those events
        // opened another box, it would be recorded after this one and raise the count above the
        // single box the test allows.
        const int resposta = ScriptedDialogs::show(pedido);
        QWidget caixa;
        caixa.show();
        QApplication::setActiveWindow(&caixa);
        QCoreApplication::processEvents();
        caixa.hide();
        QApplication::setActiveWindow(janela_);
        QCoreApplication::processEvents();
        return resposta;
    }

  private:
    QWidget* janela_;
};

// The period is checked before any statement, as one box with the focus on the field: a date with a
// digit missing inside it (the day selected and one digit typed over it) and a period whose end comes
// before its start. "Imprimir" clicked with the mouse or pressed with Alt+I (a click that moves no
// focus) leaves the field being typed as it stands; a box never brings a second one behind it.
TEST_F(FormEmpenhosTest, OPeriodoEhConferidoAntesDeQualquerConsulta) {
    CapturaRelatorios captura(*dm_);
    CaixasModais caixas(form.get());
    // For as long as this scope lasts, boxes go to caixas, so the counts below are taken from it
    // and not from the fixture's own dialogs.
    ui::ScopedDialogs escopo(caixas);
    const QString incompleta = QString::fromUtf8(
        "digite uma data completa, com dia, mês e ano de quatro algarismos, como 31/12/2025.");
    auto recusa = [](const char* campo, const char* texto, const QString& dica) {
        return QString::fromUtf8("O campo \"%1\" não aceita \"%2\": ").arg(QString::fromUtf8(campo), texto) +
               dica;
    };
    // Equal dates are accepted, as the wording says and the case from 10/01/2025 to 10/01/2025
    // confirms; only an end before the start is refused.
    auto invertido = [](const char* fim, const char* inicio) {
        return QString::fromUtf8(
                   "O campo \"Período (Até)\" não aceita \"%1\": digite uma data igual ou "
                   "posterior à do campo \"Período (De)\", %2.")
            .arg(fim, inicio);
    };
    // The table crosses the ways to spoil a period with the two ways to press the button. The
    // retyped day shows the edge: "3" over 01 leaves 3_/12/2025, which is refused, while "28" over
    // 01 gives 28/02/2025, a whole date again.
    const struct {
        const char* de;       // typed in "De:", which is then left (Tab): "Até:" takes it when empty
        const char* ate;      // then typed over "Até:", not left (nullptr: untouched)
        const char* retoque;  // then typed over the day, selected, not left (nullptr: none)
        bool retocaAte;       // the day retyped is the one of "Até:" (else of "De:")
        bool mouse;           // "Imprimir" clicked with the mouse (else Alt+I)
        QString caixa;        // empty: the listing runs
        int foco;             // 0 "De:", 1 "Até:"
        const char* titulo;   // of the listing that ran
    } casos[] = {
        {"01/12/2025", nullptr, "3", false, true, recusa("Período (De)", "3_/12/2025", incompleta), 0, ""},
        {"01/12/2025", nullptr, "3", false, false, recusa("Período (De)", "3_/12/2025", incompleta), 0, ""},
        {"01/02/2025", nullptr, "2", true, true, recusa("Período (Até)", "2_/02/2025", incompleta), 1, ""},
        {"31/12/2025", "01/01/2025", nullptr, false, true, invertido("01/01/2025", "31/12/2025"), 1, ""},
        {"31/12/2025", "01/01/2025", nullptr, false, false, invertido("01/01/2025", "31/12/2025"), 1, ""},
        {"20/02/2025", "19/02/2025", nullptr, false, true, invertido("19/02/2025", "20/02/2025"), 1, ""},
        {"01/02/2025", "28/02/2025", nullptr, false, true, {}, 0, "EMPENHOS DE 01/02/2025 A 28/02/2025"},
        {"10/01/2025", "10/01/2025", nullptr, false, false, {}, 0, "EMPENHOS DE 10/01/2025 A 10/01/2025"},
        // The day retyped whole: a date again.
        {"01/02/2025", nullptr, "28", true, true, {}, 0, "EMPENHOS DE 01/02/2025 A 28/02/2025"},
    };
    for (const auto& c : casos) {
        // Optional texts may be null, and adding a null pointer to a std::string is undefined, so
        // a dash takes their place.
        SCOPED_TRACE(std::string(c.de) + " " + (c.ate ? c.ate : "-") + " " + (c.retoque ? c.retoque : "-") +
                     (c.retocaAte ? " (Até)" : "") + (c.mouse ? " mouse" : " Alt+I"));
        QApplication::setActiveWindow(form.get());  // the wait window of a run takes the activation
        form->DATAINICIAL->setDateValue(QDate());
        form->DATAFINAL->setDateValue(QDate());
        form->DATAINICIAL->setFocus();
        form->DATAINICIAL->home(false);
        QTest::keyClicks(form->DATAINICIAL, QString::fromLatin1(c.de).remove('/'));
        QTest::keyClick(form->DATAINICIAL, Qt::Key_Tab);
        QCoreApplication::processEvents();  // the field's exit runs once the focus has moved
        // Every case builds on the end date having taken over the start date when the first field
        // was left. Stopping here keeps a failure of that step from showing up as a confusing
        // message further down.
        ASSERT_EQ(form->DATAFINAL->text(), QString::fromLatin1(c.de));
        if (c.ate) {
            form->DATAFINAL->setFocus();
            form->DATAFINAL->home(false);
            QTest::keyClicks(form->DATAFINAL, QString::fromLatin1(c.ate).remove('/'));
        }
        if (c.retoque) {
            controls::TEvDateEdit* edit = c.retocaAte ? form->DATAFINAL : form->DATAINICIAL;
            edit->setFocus();
            QCoreApplication::processEvents();  // the exit of the field left runs before typing
            // Selecting the first two characters limits the typing to the day; month and year stay
            // as they were.
            edit->setSelection(0, 2);
            QTest::keyClicks(edit, QString::fromLatin1(c.retoque));
        }
        QCoreApplication::processEvents();
        caixas.clear();
        const QString sqlAntes = form->listagem().ultimoSql();
        const std::size_t paginas = captura.paginas().size();
        if (c.mouse)
            QTest::mouseClick(form->BtnImprimir, Qt::LeftButton);
        else
            form->BtnImprimir->click();  // what Alt+I does, the focus left where it is
        // Queued events get their turn after the click too, so that a second box arriving late
        // would be counted.
        QCoreApplication::processEvents();
        QStringList mostrados;
        for (const ui::MessageRequest& m : caixas.shown()) mostrados << m.text;
        if (!c.caixa.isEmpty()) {
            ASSERT_EQ(caixas.count(), 1u) << mostrados.join('|').toStdString();
            EXPECT_EQ(caixas.last().text, c.caixa);
            EXPECT_EQ(caixas.last().caption, QString::fromUtf8("Atenção"));
            // The focus must be on the field the message names. For a reversed period that is the
            // end date, since the message asks for that one to be changed.
            EXPECT_EQ(form->focusWidget(), c.foco ? form->DATAFINAL : form->DATAINICIAL);
            EXPECT_EQ(form->listagem().ultimoSql(), sqlAntes);  // no statement was built or run
            EXPECT_EQ(captura.paginas().size(), paginas);
            continue;
        }
        EXPECT_EQ(caixas.count(), 0u) << mostrados.join('|').toStdString();
        ASSERT_GT(captura.paginas().size(), paginas);
        EXPECT_TRUE(junta(captura).contains(QString::fromLatin1(c.titulo))) << junta(captura).toStdString();
    }
}

TEST_F(FormEmpenhosTest, ImprimeDoFormularioEPeloDespachante) {
    CapturaRelatorios captura(*dm_);
    // Button 1 stands for a single entity, so its panel shows and the group's stays hidden, and
    // the code typed next is the one that applies.
    form->REntidade->button(1)->click();
    EXPECT_TRUE(form->PAINELEMPRESA->isVisible());
    EXPECT_FALSE(form->PAINELGRUPO->isVisible());
    form->editempresa->setText("1");
    form->Tipo->button(1)->click();
    form->editfuncional->setText("04.122");
    form->BtnImprimir->click();
    // All three filters work together: entity 1, liquidated, and function 04 with sub-function
    // 122. Commitment 3 with its 310,00 belongs to function 12 and drops out, leaving 60,00 +
    // 40,10 = 100,10.
    emOrdem(junta(captura), {"LIQUIDADA", "00001", "60,00", "00001", "40,10", "TOTAL GERAL", "100,10"});

    // "Layout" opens the manager for the form's report.
    QString formulario;
    report::Report* gerido = nullptr;
    // Setting the handler returns the one in place before, which is restored right after the
    // click. The lambda refers to local variables and must not remain installed past this test.
    auto anterior = TdmRelatorios::setExibeGerenciador([&](TFRelatorio& f) {
        formulario = f.Formulario;
        gerido = f.Relatorio;
        EXPECT_EQ(f.Rel_Original, f.Relatorio);
    });
    form->BtnLayout->click();
    TdmRelatorios::setExibeGerenciador(anterior);
    // The form name given to the manager is the key under which stored layouts are looked up, the
    // same FRMEMPPORCOD as in the stored layout test. Upper case is applied because the spelling
    // may differ in case.
    EXPECT_EQ(formulario.toUpper(), "FRMEMPPORCOD");
    // Addresses are compared: the manager has to edit the very report the form prints, as changes
    // made to a copy would never reach the page.
    EXPECT_EQ(gerido, &form->listagem().RELATORIO());

    // The dispatcher shows the form modally; here the stand-in only looks at it.
    auto salvo = ExibeEmpPorCod();
    int mostrados = 0;
    ExibeEmpPorCod() = [&](TFrmEmpPorCod& f) {
        ++mostrados;
        EXPECT_EQ(FrmEmpPorCod, &f);
        return int(QDialog::Rejected);
    };
    // The report is created from its registered name alone, so this also proves that the
    // registration took place.
    auto relatorio = RegistroRelatoriosAnexos::instancia().cria("TFrmEmpPorCod");
    ASSERT_TRUE(relatorio);
    ContextoAnexos ctx;
    ctx.dm = dm_.get();
    relatorio->imprime(ParametrosAnexos{}, ctx);
    // The hook goes back before the count is checked, and the count of one rules out both a form
    // never shown and one shown twice.
    ExibeEmpPorCod() = salvo;
    EXPECT_EQ(mostrados, 1);
}

}  // namespace
