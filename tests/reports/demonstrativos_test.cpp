/*
 * Tests the period and condition helpers of the reports on plain values, then the report forms
 * themselves on a small database whose sums can be checked by hand. SetUp fills the tables once
 * per test and leaves the state at March 2025 for all entities; a test may then move it with mes,
 * bimestre, grupo or entidade before printing. roda runs a form by class name and returns the
 * printed texts in order, and apos picks the amounts that follow a label. Expected values are
 * therefore sums over the inserted rows, cut by date, entity and vínculo, so a change to one
 * inserted row can shift the results of several tests.
 */
#include "reports/demonstrativos.h"

#include "relatorios_fixture.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

// GoogleTest finds PrintTo by argument-dependent lookup, so the overload has to sit in the
// namespace of QString, which these macros open when Qt is built inside one. Without it a failed
// comparison would not show the string as readable quoted text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// ---- periods and queries

TEST(Demonstrativos, PeriodosDoMesEDoBimestre) {
    // The month end is computed from the year as well as the month: February 2024 must give 29,
    // November 30 and December 31.
    EXPECT_EQ(DataComPontos(FimDoMesDisponivel(2, QStringLiteral("2024"))), QStringLiteral("29.02.2024"));
    EXPECT_EQ(DataComPontos(FimDoMesDisponivel(11, QStringLiteral("2025"))), QStringLiteral("30.11.2025"));
    EXPECT_EQ(DataComPontos(FimDoMesDisponivel(12, QStringLiteral("2025"))), QStringLiteral("31.12.2025"));

    // Bimester b starts at month 2b - 1, so row 6 runs from 1 November to 31 December and its
    // second pair from 1 September to 31 October. The first bimester is the special case: its
    // second pair is not November and December of the year before, but 1 January 2023 twice.
    const struct {
        int b;
        const char* ano;
        QDate s, e, ps, pe;
    } casos[] = {
        {1, "2024", {2024, 1, 1}, {2024, 2, 29}, {2023, 1, 1}, {2023, 1, 1}},  // leap year
        {2, "2025", {2025, 3, 1}, {2025, 4, 30}, {2025, 1, 1}, {2025, 2, 28}},
        {6, "2025", {2025, 11, 1}, {2025, 12, 31}, {2025, 9, 1}, {2025, 10, 31}},
    };
    for (const auto& c : casos) {
        const PeriodoBimestre p = PeriodoDoBimestre(c.b, QString::fromLatin1(c.ano));
        ASSERT_TRUE(p.valido) << c.b;
        EXPECT_EQ(p.S, c.s) << c.b;
        EXPECT_EQ(p.E, c.e) << c.b;
        EXPECT_EQ(p.PS, c.ps) << c.b;
        EXPECT_EQ(p.PE, c.pe) << c.b;
    }
    // Only 1 to 6 are bimesters; the values just outside, 0 and 7, must come back as not valid
    // instead of as dates in a neighbouring year.
    EXPECT_FALSE(PeriodoDoBimestre(0, QStringLiteral("2025")).valido);
    EXPECT_FALSE(PeriodoDoBimestre(7, QStringLiteral("2025")).valido);
    // The quotes belong to the result, so the text can go into an SQL statement as it stands.
    EXPECT_EQ(DataSqlBimestre(QDate(2025, 3, 1)), QStringLiteral("'01.03.2025'"));
    EXPECT_EQ(TextoPeriodoBimestre(QStringLiteral("2º Bimestre"), QStringLiteral("2019")),
              QStringLiteral("Bimestre/ANO: 2º BIMESTRE DE 2019"));
}

TEST(Demonstrativos, CondicoesDeVinculoEEntidade) {
    // The strings are compared exactly, double spaces included. Entity "0" means no entity
    // condition, and a group of blanks counts as no group. WHERE has to open whichever condition
    // comes first, so with only the entity left the text starts at B.EMPRESA, and with nothing
    // left it is empty.
    const struct {
        const char *g, *c, *emp, *esperado;
    } casos[] = {
        {"001", "002", "12", " WHERE Z.VINGRUPO  = '001'  AND Z.VINCODIGO = '002' AND B.EMPRESA = '12'"},
        {"001", "", "0", " WHERE Z.VINGRUPO  = '001'"},
        {"", "002", "12", " WHERE B.EMPRESA = '12'"},  // a code without a group is ignored
        {"", "002", "0", ""},
        {"   ", "", "0", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(CondicaoDespElem(QStringLiteral("Z"), QStringLiteral("B"), QString::fromLatin1(c.g),
                                   QString::fromLatin1(c.c), QString::fromLatin1(c.emp)),
                  QString::fromLatin1(c.esperado))
            << c.g << "/" << c.c << "/" << c.emp;

    // Unlike CondicaoDespElem, this filter accepts a code without a group and returns the bare
    // condition with no WHERE. The two helpers cannot stand in for each other.
    EXPECT_EQ(FiltroVinculo(QStringLiteral("001"), QStringLiteral("002")),
              QStringLiteral("VINGRUPO='001' AND VINCODIGO='002'"));
    EXPECT_EQ(FiltroVinculo(QString(), QStringLiteral("002")), QStringLiteral("VINCODIGO='002'"));
    EXPECT_EQ(FiltroVinculo(QString(), QString()), QString());

    const TitulosVinculo t = TitulosDespElem(QStringLiteral("001"), QStringLiteral("002"),
                                             QStringLiteral("SAUDE"), QStringLiteral("MEDICAMENTOS"));
    EXPECT_EQ(t.Tit3, QStringLiteral("GRUPO : 001 - SAUDE"));
    EXPECT_EQ(t.Tit4, QStringLiteral("CODIGO : 002 - MEDICAMENTOS"));
    // The titles follow the rule of CondicaoDespElem: without a group the code restricts nothing,
    // so no title may claim that it does.
    const TitulosVinculo so = TitulosDespElem({}, QStringLiteral("002"), {}, QStringLiteral("X"));
    EXPECT_TRUE(so.Tit3.isEmpty());
    EXPECT_TRUE(so.Tit4.isEmpty());
}

// ---- the forms on a database

class DemonstrativosTest : public DespachanteFixture {
  protected:
    // Lookup tables are filled first, then budget items, commitments and movements, so that rows
    // go in after the ones they refer to. Vínculo 003/001 gets neither a commitment nor an
    // account, and 003/002 gets an account only; the availability report must drop the first and
    // keep the second.
    void SetUp() override {
        DespachanteFixture::SetUp();
        db::Connection& c = owner();
        for (const char* sql : {
                 "INSERT INTO TABEMPRESA (EMPRESA, NOME, MNOME) VALUES (1, 'PREFEITURA', 'N')",
                 "INSERT INTO TABEMPRESA (EMPRESA, NOME, MNOME) VALUES (2, 'FUNDO DE EDUCACAO', 'N')",
                 "INSERT INTO TABCATEGORIA VALUES ('3', 'DESPESAS CORRENTES')",
                 "INSERT INTO TABCATEGORIA VALUES ('4', 'DESPESAS DE CAPITAL')",
                 "INSERT INTO TABGRUPO VALUES ('3', 'OUTRAS DESPESAS CORRENTES')",
                 "INSERT INTO TABGRUPO VALUES ('4', 'INVESTIMENTOS')",
                 "INSERT INTO TABMODALIDADE VALUES ('90', 'APLICACOES DIRETAS')",
                 "INSERT INTO TABELEMENTO VALUES ('30', 'MATERIAL DE CONSUMO')",
                 "INSERT INTO TABELEMENTO VALUES ('52', 'EQUIPAMENTOS')",
                 "INSERT INTO TABCATEC (CATEC, NOME) VALUES ('3.3.90.30.00', 'MATERIAL DE CONSUMO')",
                 "INSERT INTO TABCATEC (CATEC, NOME) VALUES ('3.3.90.30.01', 'COMBUSTIVEIS')",
                 "INSERT INTO TABCATEC (CATEC, NOME) VALUES ('4.4.90.52.00', 'EQUIPAMENTOS PERMANENTES')",
                 "INSERT INTO VINGRUPO VALUES ('001', 'SAUDE')",
                 "INSERT INTO VINGRUPO VALUES ('002', 'EDUCACAO')",
                 "INSERT INTO VINGRUPO VALUES ('003', 'ASSISTENCIA')",
                 "INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO, VINCODIGONOME) VALUES ('001', '001', 'ATENCAO "
                 "BASICA')",
                 "INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO, VINCODIGONOME) VALUES ('001', '002', "
                 "'MEDICAMENTOS')",
                 "INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO, VINCODIGONOME) VALUES ('002', '001', 'FUNDEB')",
                 "INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO, VINCODIGONOME) VALUES ('003', '001', 'SEM "
                 "MOVIMENTO')",
                 "INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO, VINCODIGONOME) VALUES ('003', '002', 'SO "
                 "SALDO')",
             })
            c.execute(sql);
        // Budget items: 10 and 11 entity 1 (function 04), 20 entity 2 (function 01), 30 extra-budget.
        const char* item =
            "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, CODLO, FUNCAO, SUBFUNCAO, CFPRO, CATEC, CATEGORIA, "
            "GRUPO, "
            "MODALIDADE, ELEMENTO, DESDOBRO, VINGRUPO, VINCODIGO) VALUES (%1, %2, '%3', '0100201', '%4', "
            "'%5', "
            "'04.122.0001.2001', '%6', '%7', '%8', '90', '%9', '%10', '%11', '%12')";
        // The level columns are cut out of the category code by position: '3.3.90.30.01' gives
        // category 3, group 3, element 30 and, from position 10, 01. Modality is fixed at '90' in
        // the statement, so a code passed here needs 90 in its third part. The arg calls fill the
        // lowest markers left: %1, %2, then %3 to %9 in one call, since it takes at most nine
        // strings, then %10 to %12.
        auto insereItem = [&](int ficha, int emp, const char* extra, const char* fun, const char* sub,
                              const char* catec, const char* vg, const char* vc) {
            const QString cat = QString::fromLatin1(catec);
            c.execute(QString::fromLatin1(item)
                          .arg(ficha)
                          .arg(emp)
                          .arg(QString::fromLatin1(extra), QString::fromLatin1(fun), QString::fromLatin1(sub),
                               cat, cat.mid(0, 1), cat.mid(2, 1), cat.mid(7, 2))
                          .arg(cat.mid(10, 2), QString::fromLatin1(vg), QString::fromLatin1(vc)));
        };
        insereItem(10, 1, "N", "04", "122", "3.3.90.30.00", "001", "001");
        insereItem(11, 1, "N", "04", "122", "3.3.90.30.01", "001", "002");
        insereItem(20, 2, "N", "01", "031", "4.4.90.52.00", "002", "001");
        // An extra-budget sheet with no category or function. Commitment 6, of 77,00, hangs on it,
        // so a report that forgets to leave such sheets out shows totals 77,00 too high.
        c.execute("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA) VALUES (30, 1, 'S')");
        const char* emp =
            "INSERT INTO DESPES (PKEMP, PKEMPA, FICHA, NEMPG, TPEM, DATAE, VADEM, VINGRUPO, VINCODIGO) "
            "VALUES (%1, %2, %3, %1, 'OR', '%4', %5, '%6', '%7')";
        // The second argument goes in without quotes, so "NULL" becomes an SQL null and "2" the
        // key of the commitment being annulled. %1 occurs twice in the statement and one arg call
        // replaces both, which makes NEMPG equal to PKEMP. Amounts are passed as text to reach the
        // database exactly as written.
        auto insereEmp = [&](int pk, const char* pka, int ficha, const char* data, const char* valor,
                             const char* vg, const char* vc) {
            c.execute(QString::fromLatin1(emp)
                          .arg(pk)
                          .arg(QString::fromLatin1(pka))
                          .arg(ficha)
                          .arg(QString::fromLatin1(data), QString::fromLatin1(valor), QString::fromLatin1(vg),
                               QString::fromLatin1(vc)));
        };
        // Up to March these rows give sheet 10 a total of 100 + 50 - 10 = 140,00, sheet 11 30,00
        // and sheet 20 200,00, or 370,00 together. Commitment 5, dated 2 April, is large on
        // purpose for the sums: if it slips into a March report, the result is off by 999,00.
        insereEmp(1, "NULL", 10, "2025-01-10", "100.00", "001", "001");
        insereEmp(2, "NULL", 10, "2025-03-05", "50.00", "001", "001");
        insereEmp(3, "NULL", 11, "2025-02-15", "30.00", "001", "002");
        insereEmp(4, "NULL", 20, "2025-03-20", "200.00", "002", "001");
        insereEmp(5, "NULL", 10, "2025-04-02", "999.00", "001", "001");
        insereEmp(6, "NULL", 30, "2025-02-01", "77.00", "001", "001");
        insereEmp(7, "2", 10, "2025-03-25", "-10.00", "001", "001");  // annulment of commitment 2
        // The dates place rows on both sides of the cuts. Commitment 1 is liquidated by 20,00 in
        // February and 80,00 in March, so a March report shows 100,00 but the second bimester only
        // 80,00. Commitment 4 is liquidated and paid in April, so March shows nothing for it.
        // Revenue sheets 50 and 52 share one code across two entities, to tell sums by code from
        // sums by sheet.
        for (const char* sql : {
                 "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (1, 1, '2025-03-10', 80.00)",
                 "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (1, 2, '2025-02-10', 20.00)",
                 "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (4, 1, '2025-04-05', 200.00)",
                 "INSERT INTO DESSUB (PKEMP, NUMSUB, DTPAG, VAPAG) VALUES (1, 1, '2025-03-15', 80.00)",
                 "INSERT INTO DESSUB (PKEMP, NUMSUB, DTPAG, VAPAG) VALUES (4, 1, '2025-04-10', 150.00)",
                 "INSERT INTO DESALD (NLANC, FICHA, DTLAN, VALOR) VALUES (1, 10, '2025-03-01', 500.00)",
                 "INSERT INTO DESALD (NLANC, FICHA, DTLAN, VALOR) VALUES (2, 10, '2025-04-01', -120.00)",
                 "INSERT INTO DESALD (NLANC, FICHA, DTLAN, VALOR) VALUES (3, 20, '2025-03-03', 1000.00)",
                 "INSERT INTO DESALD (NLANC, FICHA, DTLAN, VALOR) VALUES (4, 11, '2025-01-05', 40.00)",
                 // Revenue: 50 entity 1 and 52 entity 2 share the code; 51 entity 2.
                 "INSERT INTO RECTAB (CODRE, NOMRE) VALUES ('1112.04.31.00', 'IMPOSTO DE RENDA RETIDO')",
                 "INSERT INTO RECTAB (CODRE, NOMRE) VALUES ('1721.01.02.00', 'COTA-PARTE DO FPM')",
                 "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, CODRE, TOTOR) VALUES (50, 1, 'N', "
                 "'1112.04.31.00', "
                 "1200.00)",
                 "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, CODRE, TOTOR) VALUES (51, 2, 'N', "
                 "'1721.01.02.00', "
                 "500.00)",
                 "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, CODRE, TOTOR) VALUES (52, 2, 'N', "
                 "'1112.04.31.00', 0)",
                 "INSERT INTO RECEIT (NLANC, FICHA, DTLAN, VAREC) VALUES (1, 50, '2025-01-20', 300.00)",
                 "INSERT INTO RECEIT (NLANC, FICHA, DTLAN, VAREC) VALUES (2, 50, '2025-03-20', 60.00)",
                 "INSERT INTO RECEIT (NLANC, FICHA, DTLAN, VAREC) VALUES (3, 50, '2025-04-20', 1000.00)",
                 "INSERT INTO RECEIT (NLANC, FICHA, DTLAN, VAREC) VALUES (4, 51, '2025-02-20', 90.00)",
                 "INSERT INTO RECEIT (NLANC, FICHA, DTLAN, VAREC) VALUES (5, 52, '2025-02-21', 25.00)",
                 // Bank and cash accounts: 9000 has no bank row.
                 "INSERT INTO BANCOS (BANCO, NOME) VALUES ('001', 'BANCO DO BRASIL')",
                 "INSERT INTO BANCOS (BANCO, NOME) VALUES ('104', 'CAIXA ECONOMICA')",
                 "INSERT INTO DESCON (CONTA, EMPRESA, BANCO, RECUR, BALCO, VINGRUPO, VINCODIGO) VALUES "
                 "('1001', 1, "
                 "'001', 'PROPRIO', '311201', '001', '001')",
                 "INSERT INTO DESCON (CONTA, EMPRESA, BANCO, RECUR, BALCO, VINGRUPO, VINCODIGO) VALUES "
                 "('2001', 2, "
                 "'104', 'FUNDEB', '312101', '002', '001')",
                 "INSERT INTO DESCON (CONTA, EMPRESA, BANCO, RECUR, BALCO, VINGRUPO, VINCODIGO) VALUES "
                 "('3002', 1, "
                 "'001', 'CAIXA', '311101', '003', '002')",
                 "INSERT INTO DESCON (CONTA, EMPRESA, BANCO, RECUR, BALCO, VINGRUPO, VINCODIGO) VALUES "
                 "('9000', 1, "
                 "'999', 'OUTRO', '311201', '001', '001')",
                 "INSERT INTO ORDCAI (SEQCAI, CONTA, DTLAN, CREDI, DEBIT) VALUES (1, '1001', '2025-01-01', "
                 "1000.00, 0)",
                 "INSERT INTO ORDCAI (SEQCAI, CONTA, DTLAN, CREDI, DEBIT) VALUES (2, '1001', '2025-03-15', "
                 "0, 80.00)",
                 "INSERT INTO ORDCAI (SEQCAI, CONTA, DTLAN, CREDI, DEBIT) VALUES (3, '2001', '2025-02-01', "
                 "150.00, 0)",
                 "INSERT INTO ORDCAI (SEQCAI, CONTA, DTLAN, CREDI, DEBIT) VALUES (4, '2001', '2025-04-10', "
                 "0, 200.00)",
                 "INSERT INTO ORDCAI (SEQCAI, CONTA, DTLAN, CREDI, DEBIT) VALUES (5, '3002', '2025-03-01', "
                 "55.50, 0)",
                 "INSERT INTO ORDCAI (SEQCAI, CONTA, DTLAN, CREDI, DEBIT) VALUES (6, '9000', '2025-03-01', "
                 "10.00, 0)",
             })
            c.execute(sql);
        conecta();
        // Each test starts from March 2025 with CodEMP "0", which covers all entities. A test that
        // narrows the entity and later wants the whole again has to put CodEMP and Escopo back
        // itself.
        mes(3);
        p.CodEMP = QStringLiteral("0");
        p.vsDataAssinatura = QStringLiteral("31 de Março de 2025");
    }

    // Sets the context and the parameters together, as a monthly report reads from both. mes(3)
    // gives the text "03 - MARÇO", MesATU "03" and the dates 01.03.2025 to 31.03.2025. m must be 1
    // to 12, since it indexes the names unchecked, and the year is fixed to that of the inserted
    // rows.
    void mes(int m) {
        static const char* const nomes[] = {"JANEIRO",  "FEVEREIRO", "MARÇO",    "ABRIL",
                                            "MAIO",     "JUNHO",     "JULHO",    "AGOSTO",
                                            "SETEMBRO", "OUTUBRO",   "NOVEMBRO", "DEZEMBRO"};
        ctx.Tag = m;
        ctx.TextoMes =
            QStringLiteral("%1 - ").arg(m, 2, 10, QLatin1Char('0')) + QString::fromUtf8(nomes[m - 1]);
        p.MesATU = QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
        const QDate fim = FimDoMesDisponivel(m, QStringLiteral("2025"));
        p.DataIni = QStringLiteral("01.") + p.MesATU + QStringLiteral(".2025");
        p.DataFim = DataComPontos(fim);
    }

    // Puts the state in the form the LRF reports receive: the bimester in Tag and the month
    // parameters empty. Clearing them matters because SetUp has already called mes(3); leftover
    // March dates could otherwise feed a report that should work from Tag alone. A monthly report
    // run after this needs mes again.
    void bimestre(int b) {
        ctx.Tag = b;
        ctx.TextoMes = QStringLiteral("%1º Bimestre").arg(b);
        p.MesATU.clear();
        p.DataIni.clear();
        p.DataFim.clear();
    }

    // Selects a group holding entity 2 only, while CodEMP stays "0". The two readings give
    // different numbers: 370,00 for the whole municipality and 200,00 if CodEMPRESAS were applied.
    void grupo() {
        ctx.Escopo = 2;
        ctx.Grupo = QStringLiteral("1");
        ctx.NomeGrupo = QStringLiteral("GRUPO DA EDUCACAO");
        p.CodEMP = QStringLiteral("0");
        p.CodEMPRESAS = QStringLiteral("(2) ");
    }

    // Runs a registered form as the dispatcher does; the texts of the printed pages.
    QStringList roda(const char* classe) {
        // The capture has to exist before the form runs and ends with this call, so the last
        // definition is copied to a member. A run that fails returns an empty list, on which every
        // "does not contain" check holds; such checks mean something only next to one that expects
        // a text.
        CapturaRelatorios captura(*dm_);
        if (!rodaRegistrado(classe, captura)) return {};
        if (!captura.definicoes().empty()) definicao = captura.definicoes().back();
        return captura.textos();
    }

    // The texts that follow `marca` (the rest of its line and the lines after it).
    // Fixed-width texts (CHAR columns) are compared without their trailing blanks.
    static QStringList apos(const QStringList& t, const QString& marca, int n) {
        // Takes the first match only, which matters for labels printed twice: FUNDEB is both the
        // name of a code and the resource of account 2001, and the code comes first. A missing
        // label gives an empty list and a label near the end a shorter one, so a comparison fails
        // instead of reading past the end.
        const auto it = std::find_if(t.begin(), t.end(),
                                     [&](const QString& s) { return s.trimmed() == marca.trimmed(); });
        if (it == t.end()) return {};
        return t.mid(int(it - t.begin()) + 1, n);
    }

    // Definition of the last captured report, kept so that tests can check paper and orientation,
    // which the texts do not show.
    report::ReportDef definicao;
};

TEST_F(DemonstrativosTest, TodosRegistradosComAsClassesDaLista) {
    for (AbaAnexos aba : {AbaAnexos::BAL, AbaAnexos::LRF}) {
        for (const ItemAnexo& i : ItensAnexos(aba)) {
            // All LRF items are checked, but in the BAL list only those whose legend has one of
            // these two beginnings. A new BAL item with another legend is not covered until its
            // prefix is added here.
            if (i.legenda.startsWith(QStringLiteral("OUTROS - Balancete A")) ||
                i.legenda.startsWith(QStringLiteral("OUTROS - D")) || aba == AbaAnexos::LRF) {
                EXPECT_TRUE(RegistroRelatoriosAnexos::instancia().existe(i.classe)) << i.classe.toStdString();
            }
        }
    }
}

// Sheets committed January to March, divided by 3 and multiplied by 12; extra-budget sheets and
// later months left out; the kind comes from the dialog.
TEST_F(DemonstrativosTest, MediaFichaProjetaOAnoPelaMediaDosMeses) {
    // The form asks its question while it runs, so the answer has to be set before roda. mrYes
    // stands for the Despesa button and mrNo for Receita.
    dialogs.answer(ui::mrYes);
    QStringList t = roda("TFrmMediaFicha");
    ASSERT_EQ(impressos, 1);
    const ui::MessageRequest& caixa = dialogs.last();
    EXPECT_EQ(caixa.caption, QStringLiteral("Escolha um Tipo"));
    EXPECT_EQ(caixa.text, QStringLiteral("Escolha que tipo de Ficha deseja Emitir Abaixo."));
    EXPECT_EQ(caixa.buttonCaptions(), (QStringList{QStringLiteral("&Despesa"), QStringLiteral("&Receita")}));
    EXPECT_EQ(TFrmMediaFicha::UltimoTipo(), QStringLiteral("DESPESA"));
    EXPECT_TRUE(t.contains(QStringLiteral(
        "TCE MS - BALANCETE ANALÍTICO DA DESPESA - Média Anual dos Valores Empenhados até o Mês")));
    EXPECT_TRUE(t.contains(QStringLiteral("MÊS/ANO: MARÇO DE 2025")));
    // (100 + 50 - 10) * 12 / 3 = 560,00: the annulment lowers the sum before the projection. Sheet
    // 11 gives 30 * 4 = 120,00 and sheet 20 gives 200 * 4 = 800,00, which makes the total of
    // 1.480,00.
    EXPECT_EQ(apos(t, QStringLiteral("MATERIAL DE CONSUMO"), 1),
              QStringList{QStringLiteral("560,00")});  // 140
    EXPECT_EQ(apos(t, QStringLiteral("COMBUSTIVEIS"), 1), QStringList{QStringLiteral("120,00")});
    EXPECT_EQ(apos(t, QStringLiteral("EQUIPAMENTOS PERMANENTES"), 1), QStringList{QStringLiteral("800,00")});
    EXPECT_EQ(apos(t, QStringLiteral("Total:"), 1), QStringList{QStringLiteral("1.480,00")});
    EXPECT_EQ(definicao.page.orientation, report::Orientation::Portrait);

    // Revenue, entity 1 only.
    entidade(1);
    dialogs.answer(ui::mrNo);
    t = roda("TFrmMediaFicha");
    EXPECT_EQ(TFrmMediaFicha::UltimoTipo(), QStringLiteral("RECEITA"));
    EXPECT_TRUE(t.contains(QStringLiteral(
        "TCE MS - BALANCETE ANALÍTICO DA RECEITA - Média Anual dos Valores Arrecadados até o Mês")));
    // Sheet 50 received 300 + 60 = 360,00 up to March, and 360 * 4 = 1.440,00. Sheet 52 has the
    // same code but belongs to entity 2; with its 25,00 the line would read 1.540,00.
    EXPECT_EQ(apos(t, QStringLiteral("IMPOSTO DE RENDA RETIDO"), 1), QStringList{QStringLiteral("1.440,00")});
    EXPECT_FALSE(t.contains(QStringLiteral("COTA-PARTE DO FPM")));
    EXPECT_EQ(apos(t, QStringLiteral("Total:"), 1), QStringList{QStringLiteral("1.440,00")});
}

// December gives the yearly total itself; a month that does not divide the sum rounds to the
// cent instead of losing the truncated cents twelve times over.
TEST_F(DemonstrativosTest, MediaFichaDezembroESemPerdaDeCentavos) {
    mes(12);
    dialogs.answer(ui::mrYes);
    QStringList t = roda("TFrmMediaFicha");
    // All of sheet 10 counts by December: 100 + 50 + 999 - 10 = 1.139,00, and the factor 12 / 12
    // leaves it unchanged.
    EXPECT_EQ(apos(t, QStringLiteral("MATERIAL DE CONSUMO"), 1), QStringList{QStringLiteral("1.139,00")});

    // Cutting the monthly average to cents first would give 4,28 * 12 = 51,36. The sum has to be
    // multiplied before it is rounded, which gives 51,43.
    mes(7);  // 30,00 * 12 / 7 = 51,428...
    dialogs.answer(ui::mrYes);
    t = roda("TFrmMediaFicha");
    EXPECT_EQ(apos(t, QStringLiteral("COMBUSTIVEIS"), 1), QStringList{QStringLiteral("51,43")});
}

// Categories, groups and modalities head their lines with totals computed ahead; each category
// code once; payable amounts from CALCULA_APAGAR.
TEST_F(DemonstrativosTest, DespesaPorElementoAgrupaOsNiveis) {
    QStringList t = roda("TFRM_Mensal_DespElem");
    ASSERT_EQ(impressos, 1);
    EXPECT_TRUE(t.contains(QStringLiteral("TCE MS - DESPESA POR ELEMENTO CONSOLIDADO")));
    // Checks that the name follows the code and returns the five amounts after it. A wrong name or
    // a missing code gives "?", which matches no expected list, and value(0) yields an empty
    // string on an empty list instead of failing.
    const auto linha = [&](const char* codigo, const char* nome) {
        return apos(t, QString::fromLatin1(codigo), 6).mid(0, 6).value(0) == QString::fromLatin1(nome)
                   ? apos(t, QString::fromLatin1(codigo), 6).mid(1)
                   : QStringList{QStringLiteral("?")};
    };
    // The columns are committed, liquidated, paid, liquidated but unpaid (100 - 80 = 20) and
    // committed but not liquidated (170 - 100 = 70). The three headings of category 3 show equal
    // amounts because sheets 10 and 11 share category, group and modality.
    EXPECT_EQ(linha("3", "DESPESAS CORRENTES"), (QStringList{"170,00", "100,00", "80,00", "20,00", "70,00"}));
    EXPECT_EQ(linha("3.3", "OUTRAS DESPESAS CORRENTES"),
              (QStringList{"170,00", "100,00", "80,00", "20,00", "70,00"}));
    EXPECT_EQ(linha("3.3.90", "APLICACOES DIRETAS"),
              (QStringList{"170,00", "100,00", "80,00", "20,00", "70,00"}));
    EXPECT_EQ(linha("3.3.90.30.00", "MATERIAL DE CONSUMO"),
              (QStringList{"140,00", "100,00", "80,00", "20,00", "40,00"}));
    EXPECT_EQ(linha("3.3.90.30.01", "COMBUSTIVEIS"), (QStringList{"30,00", "0,00", "0,00", "0,00", "30,00"}));
    EXPECT_EQ(linha("4", "DESPESAS DE CAPITAL"), (QStringList{"200,00", "0,00", "0,00", "0,00", "200,00"}));
    EXPECT_EQ(linha("4.4.90.52.00", "EQUIPAMENTOS PERMANENTES"),
              (QStringList{"200,00", "0,00", "0,00", "0,00", "200,00"}));
    EXPECT_EQ(apos(t, QStringLiteral("TOTAL: "), 5),
              (QStringList{"370,00", "100,00", "80,00", "20,00", "270,00"}));
    // indexOf compares whole texts, so "3" finds the category heading and not a longer code that
    // begins with 3. Together the two checks fix the order: heading, its lines, then the next
    // category.
    EXPECT_LT(t.indexOf(QStringLiteral("3")), t.indexOf(QStringLiteral("3.3.90.30.00")));
    EXPECT_LT(t.indexOf(QStringLiteral("3.3.90.30.01")), t.indexOf(QStringLiteral("4")));
    EXPECT_EQ(t.count(QStringLiteral("3.3.90.30.00")), 1);
    EXPECT_EQ(t.count(QStringLiteral("MATERIAL DE CONSUMO")), 1);  // the element has no group of its own
}

// Group and code of the vínculo restrict the lines and appear in the title; a code without a
// group restricts nothing and adds no title line.
TEST_F(DemonstrativosTest, DespesaPorElementoComVinculo) {
    // Only commitment 3, of 30,00 on sheet 11, carries vínculo 001/002, and nothing of it is
    // liquidated, so the whole amount stays in the last column.
    ctx.VinGrupo = QStringLiteral("001");
    ctx.VinCodigo = QStringLiteral("002");
    ctx.NomeVinGrupo = QStringLiteral("SAUDE");
    ctx.NomeVinCodigo = QStringLiteral("MEDICAMENTOS");
    QStringList t = roda("TFRM_Mensal_DespElem");
    EXPECT_TRUE(t.contains(QStringLiteral("GRUPO : 001 - SAUDE")));
    EXPECT_TRUE(t.contains(QStringLiteral("CODIGO : 002 - MEDICAMENTOS")));
    EXPECT_EQ(apos(t, QStringLiteral("TOTAL: "), 5), (QStringList{"30,00", "0,00", "0,00", "0,00", "30,00"}));
    EXPECT_FALSE(t.contains(QStringLiteral("4.4.90.52.00")));

    // VinCodigo and its name stay set on purpose: the code alone must be ignored in the query,
    // where the total returns to 370,00, and in the title.
    ctx.VinGrupo.clear();
    ctx.NomeVinGrupo.clear();
    t = roda("TFRM_Mensal_DespElem");
    EXPECT_FALSE(std::any_of(t.begin(), t.end(), [](const QString& s) { return s.startsWith("CODIGO :"); }));
    EXPECT_EQ(apos(t, QStringLiteral("TOTAL: "), 1), QStringList{"370,00"});

    entidade(2);
    t = roda("TFRM_Mensal_DespElem");
    EXPECT_EQ(apos(t, QStringLiteral("TOTAL: "), 5),
              (QStringList{"200,00", "0,00", "0,00", "0,00", "200,00"}));
}

// Per vínculo: commitments, liquidations, payments and the balance of its accounts up to the
// end of the month; codes with neither commitments nor balance dropped; an account without a bank
// row (a cash account) listed with the others, so that each heading is the sum of its lines.
TEST_F(DemonstrativosTest, DisponibilidadePorVinculo) {
    QStringList t = roda("TFRMDISPONIVEL");
    ASSERT_EQ(impressos, 1);
    EXPECT_EQ(definicao.page.paper, report::Paper::Letter);
    EXPECT_TRUE(t.contains(QStringLiteral("TCE MS - DISPONIBILIDADES POR CÓDIGO DE APLICAÇÃO")));
    EXPECT_TRUE(t.contains(QStringLiteral("--> Insuficiência financeira")));
    // EMP, VALIQ, VAPAG, APAGARLIQ, APAGAR, SALDO
    EXPECT_EQ(apos(t, QStringLiteral("SAUDE"), 6),
              (QStringList{"170,00", "100,00", "80,00", "20,00", "90,00", "930,00"}));
    // The fifth amount is committed less paid, 140 - 80 = 60,00, not committed less liquidated as
    // in the report by element. The balance is 1000 - 80 = 920,00 from account 1001 plus 10,00
    // from account 9000.
    EXPECT_EQ(apos(t, QStringLiteral("ATENCAO BASICA"), 6),
              (QStringList{"140,00", "100,00", "80,00", "20,00", "60,00", "930,00"}));
    // This form prints zero as "00,00", where the report by element prints "0,00".
    EXPECT_EQ(apos(t, QStringLiteral("MEDICAMENTOS"), 6),
              (QStringList{"30,00", "00,00", "00,00", "00,00", "30,00", "00,00"}));
    EXPECT_EQ(apos(t, QStringLiteral("FUNDEB"), 6),
              (QStringList{"200,00", "00,00", "00,00", "00,00", "200,00", "150,00"}));
    // There is no commitment under 003/002; the code is listed for the 55,50 in account 3002
    // alone.
    EXPECT_EQ(apos(t, QStringLiteral("SO SALDO"), 6),
              (QStringList{"00,00", "00,00", "00,00", "00,00", "00,00", "55,50"}));
    EXPECT_FALSE(t.contains(QStringLiteral("SEM MOVIMENTO")));
    // Accounts under their code.
    EXPECT_EQ(apos(t, QStringLiteral("BANCOS, CONTA MOVIMENTO"), 1), QStringList{"930,00"});
    EXPECT_EQ(apos(t, QStringLiteral("BANCO DO BRASIL"), 3), (QStringList{"1001", "PROPRIO", "920,00"}));
    // Bank '999' has no row in BANCOS, so the line has no bank name, yet the account must be
    // listed: the heading of 930,00 is 920,00 plus these 10,00.
    EXPECT_EQ(apos(t, QStringLiteral("9000"), 2), (QStringList{"OUTRO", "10,00"}));
    // The heading follows BALCO of the account: 311201 prints under movement, 312101 under linked
    // accounts and 311101 under treasury. The first text after it is the heading's own sum, then
    // come bank, account and resource.
    EXPECT_EQ(apos(t, QStringLiteral("BANCOS, CONTA VINCULADA"), 4),
              (QStringList{"150,00", "CAIXA ECONOMICA", "2001", "FUNDEB"}));
    EXPECT_EQ(apos(t, QStringLiteral("TESOURARIA"), 4),
              (QStringList{"55,50", "BANCO DO BRASIL", "3002", "CAIXA"}));
    // Accounts are printed inside their code, between its line and that of the next code, not
    // gathered at the end.
    EXPECT_LT(t.indexOf(QStringLiteral("ATENCAO BASICA")), t.indexOf(QStringLiteral("1001")));
    EXPECT_LT(t.indexOf(QStringLiteral("1001")), t.indexOf(QStringLiteral("MEDICAMENTOS")));
    // Totals: no paid total.
    EXPECT_EQ(apos(t, QStringLiteral("TOTAL"), 5),
              (QStringList{"370,00", "100,00", "20,00", "290,00", "1.135,50"}));
}

TEST_F(DemonstrativosTest, DisponibilidadeFiltrosEFimDoAno) {
    // A group without a code is a valid filter: both codes of 001 stay in, and the totals equal
    // the SAUDE line.
    ctx.VinGrupo = QStringLiteral("001");
    QStringList t = roda("TFRMDISPONIVEL");
    EXPECT_FALSE(t.contains(QStringLiteral("FUNDEB")));
    EXPECT_EQ(apos(t, QStringLiteral("TOTAL"), 5),
              (QStringList{"170,00", "100,00", "20,00", "90,00", "930,00"}));

    ctx.VinGrupo.clear();
    entidade(1);
    t = roda("TFRMDISPONIVEL");
    EXPECT_FALSE(t.contains(QStringLiteral("FUNDEB")));  // entity 2: nothing left for entity 1
    // The balance is 930,00 of vínculo 001 plus 55,50 of account 3002, also of entity 1; the
    // 150,00 of account 2001 drops out with entity 2.
    EXPECT_EQ(apos(t, QStringLiteral("TOTAL"), 5),
              (QStringList{"170,00", "100,00", "20,00", "90,00", "985,50"}));

    // December: the April movements count.
    p.CodEMP = QStringLiteral("0");
    // Together with CodEMP "0" this undoes entidade(1), so that entity 2 and its FUNDEB line are
    // back for the December run.
    ctx.Escopo = 0;
    mes(12);
    t = roda("TFRMDISPONIVEL");
    // With April included, 200,00 is liquidated and 150,00 paid, which leaves 50,00 in both
    // payable columns. Account 2001 goes from 150,00 to 150 - 200 = -50,00, and a negative balance
    // is printed with its sign.
    EXPECT_EQ(apos(t, QStringLiteral("FUNDEB"), 6),
              (QStringList{"200,00", "200,00", "150,00", "50,00", "50,00", "-50,00"}));
}

// The bimester's collection and the previous bimester's, by revenue code of level 6.
TEST_F(DemonstrativosTest, LrfReceitaSomaOBimestreEOAnterior) {
    // For March and April the shared code gets 60 + 1000 = 1.060,00. The bimester before has
    // 300,00 from sheet 50 and 25,00 from sheet 52, or 325,00, so sheets of both entities are
    // added under one code.
    bimestre(2);
    QStringList t = roda("TLrfSimplesReceita");
    ASSERT_EQ(impressos, 1);
    EXPECT_TRUE(t.contains(QStringLiteral("RECEITA - LRF Simples - Dados para Digitação")));
    EXPECT_TRUE(t.contains(QStringLiteral("Bimestre/ANO: 2º BIMESTRE DE 2025")));
    EXPECT_TRUE(t.contains(QStringLiteral("2º Bimestre")));
    // Estimate, previous bimester, current bimester.
    EXPECT_EQ(apos(t, QStringLiteral("IMPOSTO DE RENDA RETIDO"), 3),
              (QStringList{"1.200,00", "325,00", "1.060,00"}));
    EXPECT_EQ(apos(t, QStringLiteral("COTA-PARTE DO FPM"), 3), (QStringList{"500,00", "90,00", "0,00"}));
    // The total line is found by its first amount, 1200 + 500 = 1.700,00, which no single code
    // has. Changing an estimate in SetUp means changing this search text too.
    EXPECT_EQ(t.mid(t.indexOf(QStringLiteral("1.700,00")), 3),
              (QStringList{"1.700,00", "415,00", "1.060,00"}));

    // Entity 2: the previous bimester of the shared code counts only its own sheet.
    entidade(2);
    t = roda("TLrfSimplesReceita");
    // Sheet 52 has an estimate of zero and a single receipt of 25,00 in February. A figure of
    // 325,00 here would mean that the entity filter is missing from the query for the previous
    // bimester.
    EXPECT_EQ(apos(t, QStringLiteral("IMPOSTO DE RENDA RETIDO"), 3), (QStringList{"0,00", "25,00", "0,00"}));

    // First bimester: January and February; nothing before.
    p.CodEMP = QStringLiteral("0");
    ctx.Escopo = 0;
    bimestre(1);
    t = roda("TLrfSimplesReceita");
    // The same 325,00 now stands in the current column. The previous one is zero because the
    // earlier period of a first bimester shrinks to 1 January of the year before.
    EXPECT_EQ(apos(t, QStringLiteral("IMPOSTO DE RENDA RETIDO"), 3),
              (QStringList{"1.200,00", "0,00", "325,00"}));
}

// Per function, sub-function and category: supplements, reductions, commitments, liquidations
// and cancellations of the bimester, with the sums of each group.
TEST_F(DemonstrativosTest, LrfDespesaSomaOBimestre) {
    bimestre(2);
    QStringList t = roda("TLrfSimplesDespesa");
    ASSERT_EQ(impressos, 1);
    EXPECT_TRUE(t.contains(QStringLiteral("DESPESA - LRF Simples - Dados para Digitação")));
    EXPECT_TRUE(t.contains(QStringLiteral("Função:")));
    EXPECT_TRUE(t.contains(QStringLiteral("Subfunção:")));
    // Annulments are kept apart here: commitments are 50 + 999 = 1.049,00 and the -10,00 has its
    // own column, while the monthly reports net the two. Liquidations are 80,00, as the 20,00 of
    // February belongs to the first bimester.
    EXPECT_EQ(apos(t, QStringLiteral("3.3.90.30.00"), 5),
              (QStringList{"500,00", "-120,00", "1.049,00", "80,00", "-10,00"}));
    // No reduction nor cancellation: blank.
    EXPECT_EQ(apos(t, QStringLiteral("4.4.90.52.00"), 5),
              (QStringList{"1.000,00", "", "200,00", "200,00", ""}));
    // Lines follow the function first and the category second, so function 01 with category 4
    // comes before function 04 with category 3.
    EXPECT_LT(t.indexOf(QStringLiteral("4.4.90.52.00")),
              t.indexOf(QStringLiteral("3.3.90.30.00")));  // 01 first
    // Totals of the report.
    const QStringList total{"1.500,00", "-120,00", "1.249,00", "280,00", "-10,00"};
    // Searching from the end picks the closing line of the report: 1000 + 500 supplements, 1049 +
    // 200 commitments and 80 + 200 liquidations.
    EXPECT_EQ(t.mid(t.lastIndexOf(QStringLiteral("1.500,00")), 5), total);

    entidade(1);
    t = roda("TLrfSimplesDespesa");
    EXPECT_FALSE(t.contains(QStringLiteral("4.4.90.52.00")));
    EXPECT_EQ(apos(t, QStringLiteral("3.3.90.30.00"), 5),
              (QStringList{"500,00", "-120,00", "1.049,00", "80,00", "-10,00"}));
}

// A group prints the whole municipality, without the group's label.
TEST_F(DemonstrativosTest, GrupoImprimeOConsolidado) {
    // The monthly total and the bimester's shared revenue code both include entity 1, which is
    // outside the group, so the figures match the runs for all entities.
    grupo();
    QStringList t = roda("TFRM_Mensal_DespElem");
    EXPECT_EQ(apos(t, QStringLiteral("TOTAL: "), 1), QStringList{"370,00"});
    EXPECT_FALSE(t.contains(QStringLiteral("GRUPO DA EDUCACAO")));
    bimestre(2);
    t = roda("TLrfSimplesReceita");
    EXPECT_EQ(apos(t, QStringLiteral("IMPOSTO DE RENDA RETIDO"), 3),
              (QStringList{"1.200,00", "325,00", "1.060,00"}));
}

// A period without data prints the blank report: captions, zero totals, signatures date.
TEST_F(DemonstrativosTest, PeriodoSemDadosImprimeEmBranco) {
    // Only the end date is moved, to a day before the first inserted movement, so the form finds
    // no rows but still has to print one report.
    p.DataFim = QStringLiteral("31.12.2024");
    QStringList t = roda("TFRM_Mensal_DespElem");
    ASSERT_EQ(impressos, 1);
    EXPECT_EQ(apos(t, QStringLiteral("TOTAL: "), 5), (QStringList{"0,00", "0,00", "0,00", "0,00", "0,00"}));
    EXPECT_FALSE(t.contains(QStringLiteral("DESPESAS CORRENTES")));
    EXPECT_TRUE(t.contains(QStringLiteral("31 de Março de 2025")));

    // Sheets 51 and 52 exist for entity 2, but their first receipts are from 20 and 21 February,
    // so January has nothing to project and no line is printed.
    mes(1);
    entidade(2);
    dialogs.answer(ui::mrNo);
    t = roda("TFrmMediaFicha");
    // impressos is expected to be 1 again after the second run, so it is taken as the count of one
    // run and not as a running total.
    ASSERT_EQ(impressos, 1);
    EXPECT_EQ(apos(t, QStringLiteral("Total:"), 1), QStringList{"0,00"});
    EXPECT_FALSE(t.contains(QStringLiteral("COTA-PARTE DO FPM")));
}

// Through the dispatcher: the monthly list passes the month end, the LRF list the bimester in
// Tag with empty month parameters.
TEST_F(DemonstrativosTest, PeloDespachante) {
    AssinaturasEntidade assinaturas(*dm_);
    assinaturas.PreparaArquivo();
    // Only the first block is filled. The check after printing looks for the exact text
    // "PREFEITO", which "PREFEITO MUNICIPAL" would not satisfy, so the two fields stay
    // distinguishable.
    BlocosAssinatura b;
    b[0] = {true, QStringLiteral("PREFEITO"), QStringLiteral("PREFEITO MUNICIPAL"), QStringLiteral("1"), 1};
    b[1] = {false, {}, {}, {}, 0};
    b[2] = {false, {}, {}, {}, 0};
    // Saved under entity "0", the code that stands for all entities, which is what the screen
    // prints below.
    assinaturas.Grava(QStringLiteral("0"), b);

    TFrmAnexos tela(*dm_);
    tela.show();
    // Must be created before the first click so that it catches both prints; it stays alive over
    // them, and its page count goes from 1 to 2.
    CapturaRelatorios captura(*dm_);
    tela.PageGeral->setCurrentIndex(int(AbaAnexos::BAL));
    // The item is chosen by row, so inserting one above it in the list makes this test print
    // another report. The same holds for row 1 of the LRF list below.
    tela.lista(AbaAnexos::BAL)->setCurrentRow(15);  // "OUTROS - Despesa por Elemento"
    // The index starts at zero: 2 is March here, while in the LRF tab index 1 is the second
    // bimester. The amounts confirm it, as they equal those of the direct run for March.
    tela.EdtMes->setCurrentIndex(2);
    tela.BtnImprimir->click();
    ASSERT_EQ(captura.paginas().size(), 1u);
    QStringList t = captura.textos();
    EXPECT_EQ(apos(t, QStringLiteral("TOTAL: "), 5),
              (QStringList{"370,00", "100,00", "80,00", "20,00", "270,00"}));
    EXPECT_TRUE(t.contains(QStringLiteral("PREFEITO")));

    tela.PageGeral->setCurrentIndex(int(AbaAnexos::LRF));
    tela.lista(AbaAnexos::LRF)->setCurrentRow(1);  // "Dados pra Digitação Despesa"
    tela.EdtMes->setCurrentIndex(1);
    tela.BtnImprimir->click();
    ASSERT_EQ(captura.paginas().size(), 2u);
    // The texts have to be those of the latest print. The first report also contains 3.3.90.30.00,
    // followed there by its name, so with the texts of both prints apos would return the wrong
    // line.
    t = captura.textos();
    EXPECT_TRUE(t.contains(QStringLiteral("Bimestre/ANO: 2º BIMESTRE DE 2025")));
    // The date of the signatures is the last day of the bimester, even though DataFim is empty.
    EXPECT_TRUE(t.contains(QStringLiteral("30 de Abril de 2025")));
    EXPECT_EQ(apos(t, QStringLiteral("3.3.90.30.00"), 5),
              (QStringList{"500,00", "-120,00", "1.049,00", "80,00", "-10,00"}));
    // The first click was a monthly report, so empty values here show that the screen clears the
    // month parameters when it moves on to a bimester, the state that bimestre imitates.
    EXPECT_TRUE(tela.parametros.MesATU.isEmpty());
    EXPECT_TRUE(tela.parametros.DataFim.isEmpty());
}

}  // namespace
