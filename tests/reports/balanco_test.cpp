/*
 * Checks the monthly Balancete Financeiro against a small set of database rows whose sums can be
 * worked out by hand. The fixture opens the scope of March 2025 for the whole municipality,
 * movimento writes the rows, and roda prints the registered form and flattens its pages into text
 * lines that the tests compare. Tests change the scope through the inherited p, ctx and mes before
 * a run, and a change stays in force for later runs of the same test. The last two tests skip the
 * printing and call BalanceteFinanceiro on datasets of their own, where nulls and unrounded
 * amounts can still be told apart.
 */
#include "reports/balanco.h"

#include "relatorios_fixture.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <map>
#include <set>

// Readable failures of QString comparisons.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

class BalancoTest : public DespachanteFixture {
  protected:
    // Leaves only the entities in the database, so a test that wants amounts must call movimento
    // itself; MesVazio relies on this. CodEMP "0" stands for the whole municipality and is what
    // the tests change to narrow the run to one entity.
    void SetUp() override {
        DespachanteFixture::SetUp();
        insereEntidades();
        conecta();
        p.CodEMP = QStringLiteral("0");
        p.vsDataAssinatura = QStringLiteral("31 de Março de 2025");
        p.RegiaoCEN = true;
        mes(3, "03 - MARÇO");
    }

    // Revenue, commitments, payments and cash entries of a small municipality, sums known.
    void movimento() {
        // The amounts fall on chosen sides of the March limits: before the month, on its first and
        // last day, inside it, and in April. The April rows are large (999.00) so that one leaking
        // into March is plain in every total above it. The tests below hold literal sums of these
        // rows, so changing a value here means working out those literals again.
        db::Connection& c = owner();
        // Only headings at the level of the first two digits are named for the budget codes,
        // because that is the level the statement prints. Item 101 with code 1112.04.31.00 is thus
        // expected under 1100.00.00.00, and 106 with 1990.99.00.00 under 1900.00.00.00.
        for (const char* r :
             {"('1100.00.00.00', 'RECEITA TRIBUTARIA')", "('1700.00.00.00', 'TRANSFERENCIAS CORRENTES')",
              "('1900.00.00.00', 'OUTRAS RECEITAS CORRENTES')",
              "('2400.00.00.00', 'TRANSFERENCIAS DE CAPITAL')", "('9000.00.00.00', 'DEDUCOES DA RECEITA')",
              "('2110.01', 'INSS RETIDO')", "('2110.02', 'ISS RETIDO')"})
            c.execute(QStringLiteral("INSERT INTO RECTAB (CODRE, NOMRE) VALUES ") + QString::fromLatin1(r));
        // Revenue items: 101-106 budget (102 of entity 2; 105 and 106 without collections),
        // 201-202 extra-budget (202 without collections).
        const char* item =
            "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, CODRE, VINGRUPO, VINCODIGO) "
            "VALUES (%1, %2, '%3', '%4', '001', '001')";
        // Items 101 and 105 share the heading 1100, which must still print once. Item 106 is alone
        // under 1900 and collects nothing, so that heading prints zeros in the budget part, while
        // the extra-budget item 202, equally without collections, gets no line.
        const struct {
            int ficha, empresa;
            const char *extra, *codre;
        } itens[] = {{101, 1, "N", "1112.04.31.00"}, {102, 2, "N", "1721.01.02.00"},
                     {103, 1, "N", "2471.00.00.00"}, {104, 1, "N", "9172.01.01.00"},
                     {105, 1, "N", "1113.05.00.00"}, {106, 1, "N", "1990.99.00.00"},
                     {201, 1, "S", "2110.01"},       {202, 2, "S", "2110.02"}};
        for (const auto& i : itens)
            c.execute(QString::fromLatin1(item).arg(i.ficha).arg(i.empresa).arg(i.extra).arg(i.codre));
        // Up to February the budget items collect 100.00 + 1,000.00 = 1,100.00, and in March 50.25
        // + 200.00 - 10.00 = 240.25. The negative row of item 104 is a deduction and lowers the
        // total as it stands.
        const char* receita = "INSERT INTO RECEIT (NLANC, FICHA, DTLAN, VAREC) VALUES (%1, %2, '%3', %4)";
        const struct {
            int ficha;
            const char *data, *valor;
        } receitas[] = {{101, "2025-02-10", "100.00"},  {101, "2025-03-15", "50.25"},
                        {101, "2025-04-02", "999.00"},  {102, "2025-03-05", "200.00"},
                        {103, "2025-02-01", "1000.00"}, {104, "2025-03-20", "-10.00"},
                        {201, "2025-02-15", "30.00"},   {201, "2025-03-10", "12.50"}};
        int n = 0;
        for (const auto& r : receitas)
            c.execute(QString::fromLatin1(receita).arg(++n).arg(r.ficha).arg(r.data).arg(r.valor));

        c.execute(
            "INSERT INTO TABUNIDADE (PODER, ORGAO, UNIDADE, CODLO, NOME) VALUES ('01', '002', '01', "
            "'0100201', 'GABINETE')");
        // Function 99 has a name but no expense item below, so it must never print; the others
        // each get one item.
        for (const char* f :
             {"('04', 'ADMINISTRACAO')", "('10', 'SAUDE')", "('12', 'EDUCACAO')", "('99', 'RESERVA')"})
            c.execute(QStringLiteral("INSERT INTO TABFUNCAO (FUNCAO, NOME) VALUES ") +
                      QString::fromLatin1(f));
        // Expense items: 10, 20 (entity 2), 25 (nothing committed) budget; 30, 31 extra-budget
        // (31 of a unit code no unit has).
        const char* desp =
            "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, CODLO, FUNCAO, VINGRUPO, VINCODIGO) "
            "VALUES (%1, %2, '%3', '%4', %5, %6, %7)";
        c.execute(
            QString::fromLatin1(desp).arg(10).arg(1).arg("N").arg("0100201").arg("'04'").arg("'001'").arg(
                "'001'"));
        c.execute(
            QString::fromLatin1(desp).arg(20).arg(2).arg("N").arg("0100201").arg("'10'").arg("'002'").arg(
                "'001'"));
        c.execute(
            QString::fromLatin1(desp).arg(25).arg(1).arg("N").arg("0100201").arg("'12'").arg("'001'").arg(
                "'001'"));
        // The extra-budget items carry no function and no vínculo. They therefore print by item
        // number with the unit's name, and drop out of a run restricted to a vínculo.
        c.execute(
            QString::fromLatin1(desp).arg(30).arg(1).arg("S").arg("0100201").arg("NULL").arg("NULL").arg(
                "NULL"));
        c.execute(
            QString::fromLatin1(desp).arg(31).arg(1).arg("S").arg("0999999").arg("NULL").arg("NULL").arg(
                "NULL"));
        // Both places marked %1 take the same running number, so PKEMP and NEMPG are equal, and %5
        // likewise fills both parts of the vínculo. The vínculo texts bring their own quotes so
        // that NULL can go in as an SQL null and not as a word.
        const char* emp =
            "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, TPEM, DATAE, VADEM, VINGRUPO, VINCODIGO) "
            "VALUES (%1, %2, %1, 'OR', '%3', %4, %5, %5)";
        // The position in this list becomes PKEMP, 1 to 7, and the payments below refer to those
        // numbers. A row put in the middle would move the payments to other commitments, so new
        // ones belong at the end.
        const struct {
            int ficha;
            const char *data, *valor, *vinculo;
        } empenhos[] = {{10, "2025-01-01", "500.00", "'001'"}, {10, "2025-02-20", "100.00", "'001'"},
                        {10, "2025-03-05", "150.00", "'001'"}, {20, "2025-03-31", "40.50", "'002'"},
                        {10, "2025-04-01", "999.00", "'001'"}, {30, "2025-03-10", "77.00", "NULL"},
                        {31, "2025-03-01", "10.00", "NULL"}};
        n = 0;
        for (const auto& e : empenhos)
            c.execute(QString::fromLatin1(emp).arg(++n).arg(e.ficha).arg(e.data).arg(e.valor).arg(e.vinculo));
        // Commitment 1 is paid in full in January and commitment 2 in part (60.00) in March, while
        // 3, 4 and 5 stay unpaid. Budget commitments up to February are 600.00 with 500.00 paid,
        // which leaves 100.00 to pay; up to 31 March they are 790.50 with 560.00 paid, which
        // leaves 230.50.
        const char* pag = "INSERT INTO DESSUB (PKEMP, NUMSUB, DTPAG, VAPAG) VALUES (%1, %2, '%3', %4)";
        c.execute(QString::fromLatin1(pag).arg(1).arg(1).arg("2025-01-15").arg("500.00"));
        c.execute(QString::fromLatin1(pag).arg(2).arg(1).arg("2025-03-10").arg("60.00"));
        c.execute(QString::fromLatin1(pag).arg(6).arg(1).arg("2025-02-05").arg("20.00"));
        c.execute(QString::fromLatin1(pag).arg(6).arg(2).arg("2025-03-12").arg("57.00"));
        c.execute(QString::fromLatin1(pag).arg(7).arg(1).arg("2025-03-01").arg("10.00"));

        // Cash and bank: opening entries on 1 January, movements later.
        const char* conta = "INSERT INTO DESCON (CONTA, EMPRESA, BALCO) VALUES ('%1', %2, '%3')";
        // The BALCO code decides the balance line an account falls on: 311100 prints as CAIXA,
        // 311200 as BANCO CONTA MOVIMENTO and 312000 as BANCO CONTA VINCULADA. The other three
        // lines have no account here, which is how the tests see a blank month column.
        c.execute(QString::fromLatin1(conta).arg("1").arg(1).arg("311100"));
        c.execute(QString::fromLatin1(conta).arg("2").arg(1).arg("311200"));
        c.execute(QString::fromLatin1(conta).arg("3").arg(2).arg("312000"));
        const char* caixa =
            "INSERT INTO ORDCAI (SEQCAI, CONTA, DTLAN, CREDI, DEBIT) VALUES (%1, '%2', '%3', %4, %5)";
        // A balance is the credits minus the debits up to a date. By 31 March account 1 holds
        // 1,000.00 + 250.75 - 100.00 = 1,150.75, account 2 holds 5,000.00 - 1,200.00 = 3,800.00
        // and account 3 keeps 300.00, together 5,250.75. These entries are not tied to the
        // collections and payments above, so the two sides of the statement end in different grand
        // totals.
        const struct {
            const char *conta, *data, *credi, *debit;
        } caixas[] = {{"1", "2025-01-01", "1000.00", "0"},     {"2", "2025-01-01", "5000.00", "0"},
                      {"3", "2025-01-01", "300.00", "0"},      {"2", "2025-02-10", "0", "1200.00"},
                      {"1", "2025-03-15", "250.75", "100.00"}, {"2", "2025-04-10", "999.00", "0"}};
        n = 0;
        for (const auto& k : caixas)
            c.execute(QString::fromLatin1(caixa).arg(++n).arg(k.conta).arg(k.data).arg(k.credi).arg(k.debit));
    }

    // Runs the registered form as the dispatcher does; the printed lines of both sections: the
    // texts of each row of a page, left to right, joined by " | ".
    QStringList roda() {
        // The capture has to exist before the form runs, since it is what receives the report. A
        // run that fails or prints nothing gives an empty list, and paginas and papel then keep
        // the values of the run before.
        CapturaRelatorios captura(*dm_);
        if (!rodaRegistrado("TFrmMen_Anexo_I", captura) || captura.paginas().empty()) return {};
        const report::PageModel& m = captura.paginas().back();
        paginas = m.pageCount();
        papel = m.paper;
        QStringList linhas;
        for (const QStringList& l : LinhasImpressas(m)) linhas << l.join(QStringLiteral(" | "));
        return linhas;
    }

    // The lines from the first that starts with `inicio`, `n` of them.
    static QStringList trecho(const QStringList& linhas, const QString& inicio, int n) {
        // The match is on the start of the line and the first hit wins, so a title that occurs in
        // both sections must be searched in a list already cut at the right section. Near the end
        // fewer than `n` lines come back, and none when nothing matches, so a comparison with the
        // expected list fails instead of reading past the end.
        for (int i = 0; i < linhas.size(); ++i)
            if (linhas[i].startsWith(inicio)) return linhas.mid(i, n);
        return {};
    }

    // Written by roda from the last report captured, for the tests that check the layout.
    int paginas = 0;
    report::Paper papel = report::Paper::A4;
};

// "Imprimir" on the item of the monthly list prints the statement.
TEST_F(BalancoTest, ImprimirNoItemDaListaMensal) {
    movimento();
    const auto& itens = ItensAnexos(AbaAnexos::BAL);
    int indice = -1;
    // The row to select is found by the form's class, because the screen's list follows the order
    // of ItensAnexos and a fixed number would break when an annex is added. The index stays -1 if
    // the class is absent, and the assertion stops the test before the screen opens.
    for (int i = 0; i < int(itens.size()); ++i)
        if (itens[size_t(i)].classe == QLatin1String("TFrmMen_Anexo_I")) indice = i;
    ASSERT_GE(indice, 0);
    EXPECT_EQ(itens[size_t(indice)].legenda, QStringLiteral("ANEXO I - Balancete Financeiro"));

    TFrmAnexos tela(*dm_);
    tela.show();
    tela.PageGeral->setCurrentIndex(int(AbaAnexos::BAL));
    tela.lista(AbaAnexos::BAL)->setCurrentRow(indice);
    // The index counts from zero, so 2 is March. The two grand totals expected below are those of
    // the dispatcher run in ConsolidadoDoMesComTodasAsLinhas, which ties the button to the same
    // statement.
    tela.EdtMes->setCurrentIndex(2);
    CapturaRelatorios captura(*dm_);
    tela.BtnImprimir->click();
    ASSERT_EQ(captura.paginas().size(), 1u) << textosMostrados().join('\n').toStdString();
    const QStringList t = captura.textos();
    EXPECT_TRUE(t.contains(QStringLiteral("MÊS/ANO: MARÇO DE 2025")));
    EXPECT_TRUE(t.contains(QStringLiteral("7.913,25")));
    EXPECT_TRUE(t.contains(QStringLiteral("6.128,25")));
}

// The whole statement of March for the consolidated scope: every line, group total and sum.
TEST_F(BalancoTest, ConsolidadoDoMesComTodasAsLinhas) {
    movimento();
    const QStringList l = roda();
    // Both sections come out as one report, which is why a single print holds two pages.
    ASSERT_EQ(impressos, 1);
    EXPECT_EQ(papel, report::Paper::Letter);
    EXPECT_EQ(paginas, 2);  // one section after the other, each on its own page

    const QStringList cabecalho = trecho(l, QStringLiteral("TCE MS - ANEXO I - BALANCETE FINANCEIRO"), 4);
    EXPECT_EQ(cabecalho, (QStringList{"TCE MS - ANEXO I - BALANCETE FINANCEIRO", "R E C E I T A",
                                      "MUNICIPIO DE TESTE", "MÊS/ANO: MARÇO DE 2025"}))
        << l.join('\n').toStdString();
    EXPECT_TRUE(l.contains("Código | Especificação | Acumulado Anterior | Movimento do Mes | Total"));

    // Revenue: budget by category, commitments to pay, deposits, opening balances.
    const QStringList receita = trecho(l, QStringLiteral("ORÇAMENTÁRIA"), 29);
    // The sums build up from the rows: budget 1,340.25 plus extra-budget 273.00 gives 1,613.25,
    // and the opening balances of 6,300.00 bring it to 7,913.25. In the balance block the month
    // column holds each kind of account, and the last line also carries the block's total, hence
    // its two amounts. Blank cells leave no text, so a kind without an account is reduced to its
    // name.
    EXPECT_EQ(receita, (QStringList{
                           "ORÇAMENTÁRIA",
                           "RECEITAS CORRENTES",
                           "1100.00.00.00 | RECEITA TRIBUTARIA | 100,00 | 50,25 | 150,25",
                           "1700.00.00.00 | TRANSFERENCIAS CORRENTES | 0,00 | 200,00 | 200,00",
                           "1900.00.00.00 | OUTRAS RECEITAS CORRENTES | 0,00 | 0,00 | 0,00",
                           "Total RECEITAS CORRENTES | 100,00 | 250,25 | 350,25",
                           "RECEITAS DE CAPITAL",
                           "2400.00.00.00 | TRANSFERENCIAS DE CAPITAL | 1.000,00 | 0,00 | 1.000,00",
                           "Total RECEITAS DE CAPITAL | 1.000,00 | 0,00 | 1.000,00",
                           "DEDUÇÕES",
                           "9000.00.00.00 | DEDUCOES DA RECEITA | 0,00 | -10,00 | -10,00",
                           "Total DEDUÇÕES | 0,00 | -10,00 | -10,00",
                           "Total ORÇAMENTÁRIA | 1.100,00 | 240,25 | 1.340,25",
                           "EXTRA-ORÇAMENTÁRIA",
                           "DESPESA ORCAM. DO EXERCICIO A PAGAR | 100,00 | 130,50 | 230,50",
                           "DEPÓSITOS",
                           "201 | INSS RETIDO | 30,00 | 12,50 | 42,50",
                           "Total DEPÓSITOS | 30,00 | 12,50 | 42,50",
                           "Total EXTRA-ORÇAMENTÁRIA | 130,00 | 143,00 | 273,00",
                           "Total -> | 1.230,00 | 383,25 | 1.613,25",
                           "SALDOS DO EXERCÍCIO ANTERIOR",
                           "CAIXA | 1.000,00",
                           "BANCO CONTA MOVIMENTO | 5.000,00",
                           "BANCO CONTA ESPECIAL",
                           "APLICAÇÕES FINANCEIRAS",
                           "OUTRAS DISPONIBILIDADES",
                           "BANCO CONTA VINCULADA | 300,00 | 6.300,00",
                           "Total SALDOS DO EXERCÍCIO ANTERIOR | 0,00 | 6.300,00 | 6.300,00",
                           "Total Geral | 7.913,25",
                       }))
        << l.join('\n').toStdString();

    // Expense: functions (every function of the budget, none of the others), extra-budget
    // payments by unit, closing balances, then the signatures.
    const QStringList despesa = trecho(l, QStringLiteral("D E S P E S A"), 1);
    // The title must be found before the list is cut at it: with a position of -1 the cut would
    // keep the revenue side, whose own ORÇAMENTÁRIA line comes first.
    ASSERT_EQ(despesa.size(), 1);
    const int inicioDespesa = l.indexOf(QStringLiteral("D E S P E S A"));
    const QStringList lado = trecho(l.mid(inicioDespesa), QStringLiteral("ORÇAMENTÁRIA"), 20);
    // Function 04 has 500.00 + 100.00 before March and 150.00 in it; the commitment of 1 April is
    // left out, and the 40.50 of 31 March counts. Extra-budget items show payments, not
    // commitments: item 30 paid 20.00 and then 57.00. Item 31 has a unit code without a name, so
    // its line goes from the number straight to the amounts. The total is 790.50 + 87.00 +
    // 5,250.75 = 6,128.25.
    EXPECT_EQ(lado, (QStringList{
                        "ORÇAMENTÁRIA",
                        "04 | ADMINISTRACAO | 600,00 | 150,00 | 750,00",
                        "10 | SAUDE | 0,00 | 40,50 | 40,50",
                        "12 | EDUCACAO | 0,00 | 0,00 | 0,00",
                        "Total ORÇAMENTÁRIA | 600,00 | 190,50 | 790,50",
                        "EXTRA-ORÇAMENTÁRIA",
                        "30 | GABINETE | 20,00 | 57,00 | 77,00",
                        "31 | 0,00 | 10,00 | 10,00",
                        "Total EXTRA-ORÇAMENTÁRIA | 20,00 | 67,00 | 87,00",
                        "Total -> | 620,00 | 257,50 | 877,50",
                        "SALDOS PARA O MÊS SEGUINTE",
                        "CAIXA | 1.150,75",
                        "BANCO CONTA MOVIMENTO | 3.800,00",
                        "BANCO CONTA ESPECIAL",
                        "APLICAÇÕES FINANCEIRAS",
                        "OUTRAS DISPONIBILIDADES",
                        "BANCO CONTA VINCULADA | 300,00 | 5.250,75",
                        "Total SALDOS PARA O MÊS SEGUINTE | 0,00 | 5.250,75 | 5.250,75",
                        "Total Geral | 6.128,25",
                        "31 de Março de 2025",
                    }))
        << l.join('\n').toStdString();
    // Function 99 is named in the table but no expense item uses it.
    EXPECT_FALSE(l.join('\n').contains(QStringLiteral("RESERVA")));
    // The signatures print only after the expense side.
    EXPECT_EQ(l.count(QStringLiteral("31 de Março de 2025")), 1);
    // The tables live for the run only.
    EXPECT_FALSE(dm_->CdsImp.active());
    EXPECT_FALSE(dm_->CdsImpDes.active());
}

// One entity: its items, accounts and commitments only; every budget function still prints.
// A group prints the consolidated statement.
TEST_F(BalancoTest, EntidadeEGrupo) {
    movimento();
    // Narrowing to an entity takes both the context and CodEMP; the later steps of this test set
    // both back before they change the scope again.
    ctx.Escopo = 1;
    ctx.Empresa = QStringLiteral("1");
    p.CodEMP = QStringLiteral("1");
    QStringList l = roda();
    const QString t = l.join('\n');
    EXPECT_TRUE(l.contains("1100.00.00.00 | RECEITA TRIBUTARIA | 100,00 | 50,25 | 150,25"))
        << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("TRANSFERENCIAS CORRENTES")));  // entity 2
    // Commitments of entity 1: 600 before, 750 up to the end; paid 500 and 560.
    EXPECT_TRUE(l.contains("DESPESA ORCAM. DO EXERCICIO A PAGAR | 100,00 | 90,00 | 190,00"));
    // Function 10 belongs only to an item of entity 2, so its line stays with zeros and the 40.50
    // is gone.
    EXPECT_TRUE(l.contains("10 | SAUDE | 0,00 | 0,00 | 0,00"));
    EXPECT_TRUE(l.contains("BANCO CONTA VINCULADA | 6.000,00"));  // opening: 1000 + 5000, no bound account
    // Closing balance without the bound account of entity 2: 1,150.75 + 3,800.00. The amount
    // stands on this line only because the last line of the block carries the total; the month
    // column itself is blank.
    EXPECT_TRUE(l.contains("BANCO CONTA VINCULADA | 4.950,75"));

    // The vínculo 001/001 keeps its revenue and commitments; functions and extra items without
    // anything committed under it are left out.
    p.CodEMP = QStringLiteral("0");
    ctx.Escopo = 0;
    // Commitments 1, 2, 3 and 5 are under 001/001, and commitment 4 is under 002. That leaves
    // 600.00 and 750.00 committed against 500.00 and 560.00 paid, the same 100.00, 90.00 and
    // 190.00 as for entity 1, though reached by another filter.
    ctx.VinGrupo = QStringLiteral("001");
    ctx.VinCodigo = QStringLiteral("001");
    l = roda();
    EXPECT_TRUE(l.contains("04 | ADMINISTRACAO | 600,00 | 150,00 | 750,00"));
    EXPECT_FALSE(l.join('\n').contains(QStringLiteral("SAUDE")));
    EXPECT_FALSE(l.join('\n').contains(QStringLiteral("EDUCACAO")));
    EXPECT_FALSE(l.join('\n').contains(QStringLiteral("GABINETE")));
    EXPECT_TRUE(l.contains("DESPESA ORCAM. DO EXERCICIO A PAGAR | 100,00 | 90,00 | 190,00"));

    // Group: CodEMP stays "0", the statement is the consolidated one.
    ctx.VinGrupo.clear();
    // The vínculo has to be cleared first, or the group's statement would still be filtered by it
    // and could not reach the consolidated totals.
    ctx.VinCodigo.clear();
    ctx.Escopo = 2;
    ctx.Grupo = QStringLiteral("1");
    p.CodEMPRESAS = QStringLiteral("(1) ");
    l = roda();
    EXPECT_TRUE(l.contains("Total Geral | 7.913,25")) << l.join('\n').toStdString();
    EXPECT_TRUE(l.contains("Total Geral | 6.128,25"));
}

// January: commitments of 1 January count in the previous column; the opening balances are the
// entries of 1 January whatever the month. December ends on the 31st.
TEST_F(BalancoTest, JaneiroEDezembro) {
    movimento();
    mes(1, "01 - JANEIRO");
    QStringList l = roda();
    EXPECT_TRUE(l.contains("TCE MS - ANEXO I - BALANCETE FINANCEIRO"));
    EXPECT_TRUE(l.contains("MÊS/ANO: JANEIRO DE 2025"));
    // In January the previous column takes commitments up to and including the 1st, so the 500.00
    // of 1 January is in both the previous and the total column. The month is their difference and
    // prints 0,00.
    EXPECT_TRUE(l.contains("04 | ADMINISTRACAO | 500,00 | 0,00 | 500,00")) << l.join('\n').toStdString();
    EXPECT_TRUE(l.contains("BANCO CONTA VINCULADA | 300,00 | 6.300,00"));
    EXPECT_TRUE(l.contains("CAIXA | 1.000,00"));

    mes(12, "12 - DEZEMBRO");
    l = roda();
    // By December the April rows have entered the previous column: 500.00 + 100.00 + 150.00 +
    // 999.00 = 1,749.00, with nothing in the month itself.
    EXPECT_TRUE(l.contains("04 | ADMINISTRACAO | 1.749,00 | 0,00 | 1.749,00")) << l.join('\n').toStdString();
    EXPECT_TRUE(l.contains("1100.00.00.00 | RECEITA TRIBUTARIA | 1.149,25 | 0,00 | 1.149,25"));
    EXPECT_TRUE(l.contains("BANCO CONTA MOVIMENTO | 4.799,00"));  // 10 April counted by 31 December
}

// However many lines come before it, the block of the balances brought forward prints on one page
// with its total: its title, its six lines and "Total SALDOS DO EXERCÍCIO ANTERIOR" together.
TEST_F(BalancoTest, BlocoDeSaldosNaPaginaDoSeuTotal) {
    movimento();
    const QString bloco = QStringLiteral("SALDOS DO EXERCÍCIO ANTERIOR");
    const QString total = QStringLiteral("Total ") + bloco;
    int receitaEmDuasPaginas = 0;
    // Adding one line at a time moves the block down the page step by step, so some of the fifty
    // runs place it right at the page's end. The rows stay in the database from one run to the
    // next, so the count only grows. The item number also serves as NLANC and stays clear of the
    // numbers 1 to 8 used by movimento.
    for (int ficha = 301; ficha <= 350; ++ficha) {
        // One more deposit line above the block.
        owner().execute(
            QStringLiteral("INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, CODRE) VALUES (%1, 1, 'S', '2110.01')")
                .arg(ficha));
        owner().execute(
            QStringLiteral("INSERT INTO RECEIT (NLANC, FICHA, DTLAN, VAREC) VALUES (%1, %1, '2025-03-10', 1)")
                .arg(ficha));
        CapturaRelatorios captura(*dm_);
        ASSERT_TRUE(rodaRegistrado("TFrmMen_Anexo_I", captura));
        ASSERT_EQ(captura.paginas().size(), 1u);
        const report::PageModel& m = captura.paginas().back();
        std::map<QString, std::set<int>> paginas;
        for (int pg = 0; pg < m.pageCount(); ++pg)
            for (const report::PageItem* i : m.textItems(pg))
                if (i->text == bloco || i->text == total) paginas[i->text].insert(pg);
        // The title must occur on exactly one page; if it were missing, both sets would be empty
        // and the comparison after it would pass without proving anything.
        ASSERT_EQ(paginas[bloco].size(), 1u) << ficha;
        EXPECT_EQ(paginas[bloco], paginas[total]) << ficha - 300 << " deposit lines";
        if (m.pageCount() > 2) ++receitaEmDuasPaginas;
    }
    // Two pages are the normal size, one for each section. A third shows that the added lines did
    // push the revenue side over a page's end, without which the loop would never have tested the
    // break.
    EXPECT_GT(receitaEmDuasPaginas, 0);
}

// A database without movement: both sections print with the commitments line, the six balance
// lines of each block and zero totals.
TEST_F(BalancoTest, MesVazio) {
    const QStringList l = roda();
    ASSERT_EQ(impressos, 1);
    const QString t = l.join('\n');
    EXPECT_TRUE(l.contains("R E C E I T A"));
    EXPECT_TRUE(l.contains("D E S P E S A"));
    EXPECT_TRUE(l.contains("DESPESA ORCAM. DO EXERCICIO A PAGAR | 0,00 | 0,00 | 0,00")) << t.toStdString();
    // The count takes whole lines only, so it also proves that CAIXA prints with no amount in
    // either block. The last line of each block still shows 0,00, because the block's total prints
    // even when there is no account.
    EXPECT_EQ(l.count(QStringLiteral("CAIXA")), 2);
    EXPECT_EQ(l.count(QStringLiteral("BANCO CONTA VINCULADA | 0,00")), 2);
    EXPECT_EQ(l.count(QStringLiteral("Total Geral | 0,00")), 2);
    EXPECT_FALSE(t.contains(QStringLiteral("RECEITAS CORRENTES")));
}

// The expense lines read their sums in grouped queries beside the list (payments month by month):
// the same lines as one query per line (sums of the line's commitments or payments, null when
// there are none), and the same budget payments on the revenue side, with and without entity and
// vínculo, in January ("<=") and in other months, for a function and an extra-budget item without
// anything, a commitment of nothing, payments before the year and after the month.
TEST_F(BalancoTest, DespesaSomadaDeUmaVezComoPorLinha) {
    movimento();
    db::Connection& c = owner();
    c.execute(
        "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, CODLO, FUNCAO) VALUES (32, 2, 'S', '0100201', NULL)");
    // This commitment of zero is dated after March, so a March run restricted to 001/001 must
    // still leave function 12 out. In December it gives a sum of zero where there was a null
    // before.
    c.execute(
        "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, TPEM, DATAE, VADEM, VINGRUPO, VINCODIGO) "
        "VALUES (20, 25, 20, 'OR', '2025-04-02', 0, '001', '001')");
    // With these payments the amount to pay for the whole municipality changes: before March
    // 600.00 - 518.00 = 82.00, and up to its end 790.50 - 578.00 = 212.50. The payments of 2024
    // count in every previous column, January's included.
    c.execute("INSERT INTO DESSUB (PKEMP, NUMSUB, DTPAG, VAPAG) VALUES (6, 3, '2025-04-02', 5.00)");
    c.execute("INSERT INTO DESSUB (PKEMP, NUMSUB, DTPAG, VAPAG) VALUES (6, 4, '2024-12-20', 3.00)");
    c.execute("INSERT INTO DESSUB (PKEMP, NUMSUB, DTPAG, VAPAG) VALUES (3, 1, '2024-12-21', 7.00)");
    c.execute("INSERT INTO DESSUB (PKEMP, NUMSUB, DTPAG, VAPAG) VALUES (3, 2, '2025-02-28', 11.00)");

    // The reference: one query per line, as the statement read them before.
    const auto porLinha = [](const QString& fD, const QString& fV, const QString& fI, const QString& sinal,
                             const QString& d1, const QString& d2) {
        const QString emp = QStringLiteral(
            "(SELECT SUM(DESPES.VADEM) FROM DESPES INNER JOIN DESDIS ON DESDIS.FICHA = DESPES.FICHA "
            "WHERE DESDIS.FUNCAO = T.FUNCAO AND DESPES.DATAE ");
        const QString pag = QStringLiteral(
            "(SELECT SUM(VIEWVAPAG.VAPAG) FROM VIEWVAPAG WHERE VIEWVAPAG.FICHA = F.FICHA AND "
            "VIEWVAPAG.DTPAG ");
        // The first query gives the functions by their commitments, the second the extra-budget
        // items by their payments. Each has the previous sum in the third column and the sum up to
        // the month's end in the fourth. Only the first takes the comparison sign as a parameter,
        // since January's "<=" applies to commitments by function alone.
        return QStringList{
            "SELECT T.FUNCAO, T.NOME, " + emp + sinal + " '" + d1 + "'" + fD + ") AS ANTERIOR, " + emp +
                "<= '" + d2 + "'" + fD +
                ") AS ATUAL FROM TABFUNCAO T WHERE T.FUNCAO IN (SELECT DISTINCT FUNCAO FROM DESDIS) ",
            "SELECT F.FICHA, T.NOME, " + pag + "< '" + d1 + "'" + fV + ") AS ANTERIOR, " + pag + "<= '" + d2 +
                "'" + fV +
                ") AS ATUAL FROM DESDIS F LEFT JOIN TABUNIDADE T ON T.CODLO = F.CODLO WHERE F.EXTRA = 'S'" +
                fI + " ORDER BY F.FICHA"};
    };
    // A null shows as "-", so the comparison tells a missing amount from a zero.
    const auto texto = [](const QVariant& v) {
        return v.isValid() ? v.value<db::Decimal>().toString() : "-";
    };
    const auto linhas = [&](ds::ClientDataset& t) {
        // The lines are read in the dataset's own order, so the comparison checks their order as
        // well as their amounts. The month column is not compared, as it follows from the other
        // two.
        QStringList r;
        for (t.first(); !t.eof(); t.next())
            r << t.fieldByName("CODIGO").asString() + " " + t.fieldByName("NOME").asString() + " " +
                     texto(t.fieldByName("ANTERIOR").value()) + " " + texto(t.fieldByName("TOTAL").value());
        return r;
    };

    // "<=" goes with the January cases and "<" with the others. With "<", a commitment of 1
    // January would move from January's previous column into its month.
    const struct {
        const char *empresa, *vinculo;
        QDate d1, d2;
        const char* sinal;
    } casos[] = {
        {"0", "", {2025, 3, 1}, {2025, 3, 31}, "<"},   {"1", "", {2025, 3, 1}, {2025, 3, 31}, "<"},
        {"2", "", {2025, 3, 1}, {2025, 3, 31}, "<"},   {"0", "001", {2025, 3, 1}, {2025, 3, 31}, "<"},
        {"0", "", {2025, 1, 1}, {2025, 1, 31}, "<="},  {"1", "001", {2025, 1, 1}, {2025, 1, 31}, "<="},
        {"0", "", {2025, 12, 1}, {2025, 12, 31}, "<"}, {"2", "", {2025, 2, 1}, {2025, 2, 28}, "<"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.empresa) + " " + caso.vinculo + " " + caso.d1.toString().toStdString());
        const QString vinculo = QString::fromLatin1(caso.vinculo);
        const auto filtro = [&](const QString& alias) { return RETORNA_FILTRO(alias, vinculo, vinculo); };
        const QString emp = QString::fromLatin1(caso.empresa);
        ds::ClientDataset receita, despesa;
        AbreLinhasBalanco(receita);
        AbreLinhasBalanco(despesa);
        BalanceteFinanceiro b(*dm_, receita, despesa, filtro, emp);
        // Functions go in before extra-budget items, the order in which the expected lines are
        // built below. Only the last call writes to the revenue dataset, so the line of
        // commitments to pay can be read there as the first record.
        b.Incluir_Despesa(caso.d1, caso.d2, QString::fromLatin1(caso.sinal));
        b.Incluir_Despesa_Extra(caso.d1, caso.d2);
        b.Incluir_Receita_Extra(caso.d1, caso.d2);

        ds::ClientDataset esperado;
        AbreLinhasBalanco(esperado);
        // The entity filter is written twice because the queries reach the item under different
        // names: DESDIS in the commitment sums and F in the list of extra-budget items. With a
        // vínculo, an item also needs some nonzero commitment under it, whatever the date.
        const QString fE = emp == "0" ? QString() : " AND DESDIS.EMPRESA = '" + emp + "'";
        QString fI = vinculo.isEmpty()
                         ? QString()
                         : " AND F.FICHA IN (SELECT DISTINCT FICHA FROM DESPES WHERE VADEM <>0 " +
                               filtro("DESPES") + ")";
        if (emp != "0") fI += " AND F.EMPRESA = '" + emp + "'";
        const QStringList sqls =
            porLinha(filtro("DESPES") + fE, filtro("VIEWVAPAG"), fI, QString::fromLatin1(caso.sinal),
                     caso.d1.toString("MM/dd/yyyy"), caso.d2.toString("MM/dd/yyyy"));
        for (int i = 0; i < 2; ++i)
            for (const auto& r : owner().queryAll(sqls[i])) {
                // Null here means that no row matched, which is not the same as a sum of zero; a
                // line with a zero sum is kept.
                const bool nulas = !r.value(2).isValid() && !r.value(3).isValid();
                // Functions print without a vínculo also when nothing was committed; items only with
                // payments.
                if (nulas && (i == 1 || !vinculo.isEmpty())) continue;
                const auto decimal = [](const QVariant& v) {
                    return v.isValid() ? v.value<db::Decimal>() : db::Decimal();
                };
                // The expected lines pass through the same line builder, so both sides round alike
                // and nulls become zeros in the same way. The group texts can stay blank because
                // the comparison does not read them.
                BalanceteFinanceiro::Incluir_Linha("->", "", "", r.value(0).toString(), r.value(1).toString(),
                                                   decimal(r.value(2)), decimal(r.value(3)), esperado);
            }
        EXPECT_EQ(linhas(despesa), linhas(esperado));
        EXPECT_GT(despesa.recordCount(), 0);

        // Budget commitments minus payments before the month and up to its end, each in one query.
        const auto aPagar = [&](const QString& ate) {
            // Commitments and payments are summed apart and the second query already returns its
            // sum negated, so adding both gives what is left to pay. A sum over no rows is null
            // and adds nothing. The result is rounded to four decimals like the amounts in the
            // dataset.
            db::Decimal r;
            for (const QString& sql :
                 {"SELECT SUM(DESPES.VADEM) FROM DESPES INNER JOIN DESDIS ON DESDIS.FICHA = DESPES.FICHA "
                  "WHERE "
                  "DESDIS.EXTRA = 'N' AND DESPES.DATAE " +
                      ate + filtro("DESPES") + fE,
                  "SELECT -SUM(VIEWVAPAG.VAPAG) FROM VIEWVAPAG INNER JOIN DESDIS ON DESDIS.FICHA = "
                  "VIEWVAPAG.FICHA WHERE DESDIS.EXTRA = 'N' AND VIEWVAPAG.DTPAG " +
                      ate + filtro("VIEWVAPAG") + fE})
                if (const QVariant v = owner().queryAll(sql).front().value(0); v.isValid())
                    r += v.value<db::Decimal>();
            return r.rounded(4);
        };
        // The previous amount to pay uses "<" in January too, unlike the function lines. For the
        // whole municipality nothing was committed before 1 January 2025, and the 7.00 paid in
        // 2024 makes the January figure -7.00.
        const QString antes = "< '" + caso.d1.toString("MM/dd/yyyy") + "'";
        const QString ate = "<= '" + caso.d2.toString("MM/dd/yyyy") + "'";
        receita.first();
        ASSERT_EQ(receita.fieldByName("NOME").asString(), "DESPESA ORCAM. DO EXERCICIO A PAGAR");
        EXPECT_EQ(receita.fieldByName("ANTERIOR").asDecimal(), aPagar(antes));
        EXPECT_EQ(receita.fieldByName("TOTAL").asDecimal(), aPagar(ate));
    }
}

// The line builder: month = total - previous, amounts to four decimals; the balance block has
// six lines, the last with the block's total.
TEST_F(BalancoTest, LinhasDasTabelas) {
    movimento();
    ds::ClientDataset receita, despesa;
    AbreLinhasBalanco(receita);
    AbreLinhasBalanco(despesa);
    // The previous amount 10.123456 is stored as 10.1235, and the month becomes 25.5 - 10.1235 =
    // 15.3765, so the three stored columns still add up.
    BalanceteFinanceiro::Incluir_Linha("->", "G2", "G3", "C", "N", db::Decimal::fromText(u"10.123456"),
                                       db::Decimal::fromText(u"25.5"), receita);
    receita.first();
    EXPECT_EQ(receita.fieldByName("ANTERIOR").asDecimal(), db::Decimal::fromText(u"10.1235"));
    EXPECT_EQ(receita.fieldByName("MES").asDecimal(), db::Decimal::fromText(u"15.3765"));
    EXPECT_EQ(receita.fieldByName("TOTAL").asDecimal(), db::Decimal::fromText(u"25.5"));
    EXPECT_EQ(receita.fieldByName("GRUPO").asString(), "->");

    // The empty filter and entity "0" take in every account, so the block gives the balances of
    // the whole municipality at 31 March.
    BalanceteFinanceiro b(
        *dm_, receita, despesa, [](const QString&) { return QString(); }, "0");
    b.Incluir_Saldo(despesa, QDate(2025, 3, 31), "SALDOS", "<=");
    ASSERT_EQ(despesa.recordCount(), 6);
    despesa.first();
    EXPECT_EQ(despesa.fieldByName("MES").asDecimal(), db::Decimal::fromText(u"1150.75"));
    // Only the month column is filled on the lines before the last, which keeps the block's total
    // from being counted six times over.
    EXPECT_TRUE(despesa.fieldByName("ANTERIOR").isNull());
    EXPECT_TRUE(despesa.fieldByName("TOTAL").isNull());
    despesa.setRecNo(3);
    // The third kind has no account, and its amount stays null instead of zero, which is what
    // leaves the column blank in print.
    EXPECT_TRUE(despesa.fieldByName("MES").isNull());
    despesa.last();
    EXPECT_EQ(despesa.fieldByName("TOTAL").asDecimal(), db::Decimal::fromText(u"5250.75"));
    EXPECT_EQ(despesa.fieldByName("GRUPO").asString(), "SALDOS");
    EXPECT_TRUE(despesa.fieldByName("GRUPO2").asString().isEmpty());
}

}  // namespace
