/*
 * Checks the monthly financial statement at three levels: rounding, line building and print layout
 * without a database, then the computed revenue and expense lines on seeded tables, then the
 * screen that validates the choices and prints. Database and screen tests share the rows inserted
 * by FinanceiroTest::SetUp, so expected amounts are sums over those rows and changing one row can
 * shift several tests. Database tests fill an EscolhaFinanceiro, hand it to monta and compare
 * CdsImp (revenue) and CdsImpDes (expense) as text. Screen tests drive the widgets of
 * TFrmFinanceiro over dm_ and read back the dialogs and the captured report.
 */
#include "reports/demonstrativo_financeiro.h"

#include "data/data_module.h"
#include "reports/anexos.h"
#include "reports/subanexos.h"

#include "relatorios_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QValidator>

#include <gtest/gtest.h>

namespace {

using db::Decimal;

// Amounts enter as decimal text and not as double literals, because a value such as 12.345 has no
// exact binary form and the half-way rounding checks need it exact.
Decimal V(const char* texto) {
    return Decimal::fromText(QString::fromLatin1(texto), Decimal::TextForm::Plain);
}

// A line as the tests compare it: group captions, code, name and the three amounts as text
// ("" for an empty amount).
QString desc(const LinhaBalancete& l) {
    // Rounds to cents, although Incluir_Linha keeps four decimals, so differences below a cent do
    // not show in these comparisons. A null amount gives an empty field and stays distinct from a
    // real zero, which gives "0.00".
    auto t = [](const std::optional<Decimal>& d) { return d ? d->rounded(2).toString() : QString(); };
    return QStringList{l.GRUPO, l.GRUPO2, l.GRUPO3, l.CODIGO, l.NOME, t(l.ANTERIOR), t(l.MES), t(l.TOTAL)}
        .join(QLatin1Char('|'));
}

// Keeps the order of the lines, so comparing two such lists also checks the sorting and grouping
// of the statement.
QStringList descs(const LinhasBalancete& ls) {
    QStringList r;
    for (const LinhaBalancete& l : ls) r << desc(l);
    return r;
}

// ---- routines without a database

TEST(DemonstrativoFinanceiroRotinas, ArredondaECondicaoReserva) {
    EXPECT_EQ(DemonstrativoFinanceiro::Arredonda(V("12.345"), 2), V("12.35"));
    // Halves round away from zero: -12.345 becomes -12.35, where rounding halves upward would give
    // -12.34.
    EXPECT_EQ(DemonstrativoFinanceiro::Arredonda(V("-12.345"), 2), V("-12.35"));
    EXPECT_EQ(DemonstrativoFinanceiro::Arredonda(V("0.004"), 2), V("0.00"));
    // With reserves included the condition is a single blank, which can be appended to a query
    // without changing it. Only the false case brings in the 'RD' commitment type.
    EXPECT_EQ(CondicaoReserva(true), QStringLiteral(" "));
    EXPECT_TRUE(CondicaoReserva(false).contains(QStringLiteral("'RD'")));
}

TEST(DemonstrativoFinanceiroRotinas, IncluirLinhaCalculaOMesEArredondaEmMoeda) {
    LinhasBalancete ls;
    // The two amounts passed are the accumulated value before the month and the accumulated total;
    // the month is derived as total minus previous. Here 250.5 - 100.1235 = 150.3765, all kept to
    // four decimals.
    DemonstrativoFinanceiro::Incluir_Linha("->", "ORÇAMENTÁRIA", "X", "11", "NOME", V("100.123456"),
                                           V("250.5"), ls);
    // Has to be an ASSERT: the lines below index ls[0], which would be out of range if nothing had
    // been added.
    ASSERT_EQ(ls.size(), 1u);
    EXPECT_EQ(*ls[0].ANTERIOR, V("100.1235"));
    EXPECT_EQ(*ls[0].TOTAL, V("250.5"));
    EXPECT_EQ(*ls[0].MES, V("150.3765"));
}

TEST(DemonstrativoFinanceiroRotinas, LinhasImpressasAgrupamComSomasAntecipadas) {
    LinhasBalancete ls;
    auto linha = [&](const char* g, const char* g2, const char* g3, const char* nome, const char* mes,
                     const char* total) {
        // Positional initialisation, so the values follow the field order of LinhaBalancete: three
        // group captions, code, name, previous, month, total. The previous amount stays null
        // because the printed lines checked here carry only month and total.
        LinhaBalancete l{QString::fromUtf8(g),
                         QString::fromUtf8(g2),
                         QString::fromUtf8(g3),
                         {},
                         QString::fromUtf8(nome),
                         std::nullopt,
                         V(mes),
                         V(total)};
        ls.push_back(l);
    };
    linha("->", "ORÇAMENTÁRIA", "RECEITAS CORRENTES", "A", "10", "100");
    linha("->", "ORÇAMENTÁRIA", "RECEITAS CORRENTES", "B", "5", "50");
    linha("->", "EXTRA-ORÇAMENTÁRIA", "", "C", "1", "2");
    linha("SALDO ANTERIOR", "", "", "CAIXA", "7", "8");
    // A line with null amounts must print blanks and add nothing to the sums of its group, which
    // stay at 7 and 8.
    ls.push_back({QStringLiteral("SALDO ANTERIOR"), {}, {}, {}, QStringLiteral("VAZIA"), {}, {}, {}});

    QStringList r;
    for (const LinhaImpressa& l : LinhasImpressasFinanceiro(ls, true))
        r << QStringLiteral("%1:%2:%3:%4")
                 .arg(int(l.tipo))
                 .arg(l.NOME, l.MES ? l.MES->toString() : QString(),
                      l.TOTAL ? l.TOTAL->toString() : QString());
    // The leading number is the line type: 1 a group heading, 2 a detail, 3 a group total, 4 the
    // final summary. Headings come before their details yet already carry the group's sums, so
    // RECEITAS CORRENTES shows 10 + 5 = 15 and 100 + 50 = 150. The "->" group gets neither heading
    // nor total of its own, and an empty third caption adds no heading. The summary adds the
    // details once: 15 + 1 + 7 = 23 and 150 + 2 + 8 = 160.
    EXPECT_EQ(r, (QStringList{
                     "1:ORÇAMENTÁRIA:15:150",
                     "1:RECEITAS CORRENTES:15:150",
                     "2:A:10:100",
                     "2:B:5:50",
                     "1:EXTRA-ORÇAMENTÁRIA:1:2",
                     "2:C:1:2",
                     "1:=> SALDO ANTERIOR:7:8",
                     "2:CAIXA:7:8",
                     "2:VAZIA::",
                     "3:Total SALDO ANTERIOR:7:8",
                     "4:TOTAL DA RECEITA:23:160",
                 }));
    // The expense side has no "=>" mark and its own summary caption.
    const auto d = LinhasImpressasFinanceiro(ls, false);
    // Index 6 is the SALDO ANTERIOR heading: two headings, details A and B, the extra-budget
    // heading and detail C come before it.
    EXPECT_EQ(d[6].NOME, QStringLiteral("SALDO ANTERIOR"));
    EXPECT_EQ(d.back().NOME, QStringLiteral("TOTAL DA DESPESA"));
    // An empty side prints only its summary, with zero sums.
    const auto vazio = LinhasImpressasFinanceiro({}, false);
    // Guards the vazio[0] access below, and shows that no group heading is made up for an empty
    // list.
    ASSERT_EQ(vazio.size(), 1u);
    EXPECT_TRUE(vazio[0].TOTAL->isZero());
}

// ---- the statement on a database

class FinanceiroTest : public RelatorioFixture {
  protected:
    // The base SetUp goes first because the inserts below run on the connection returned by
    // owner(). Entity 1 mostly uses vínculo 001 and entity 2 uses 002, which lets one set of rows
    // serve the entity, group and vínculo filters.
    void SetUp() override {
        RelatorioFixture::SetUp();
        db::Connection& c = owner();
        auto x = [&](const char* sql) { c.execute(QString::fromUtf8(sql)); };
        x("INSERT INTO TABEMPRESA (EMPRESA, NOME, MNOME) VALUES (1, 'PREFEITURA', 'N')");
        // MNOME 'T' against the 'N' of entity 1 is what EntidadeComNomeNoCabecalhoEscondeTit
        // relies on to see the header label hidden for one entity and shown for the other.
        x("INSERT INTO TABEMPRESA (EMPRESA, NOME, MNOME) VALUES (2, 'CAMARA', 'T')");
        x("INSERT INTO TABEMPGRUPO (GRUPO, DESCRICAO) VALUES (5, 'GRUPO A')");
        // Group 6 gets no TABEMPREL row on purpose: it is the group without members, for which the
        // entity condition is dropped.
        x("INSERT INTO TABEMPGRUPO (GRUPO, DESCRICAO) VALUES (6, 'GRUPO VAZIO')");
        x("INSERT INTO TABEMPREL (GRUPO, EMPRESA) VALUES (5, 1)");
        x("INSERT INTO TABEMPREL (GRUPO, EMPRESA) VALUES (5, 2)");
        // Only 001 gets a name here, although the items of entity 2 carry 002. The filter on
        // 002/001 compares the codes stored in the items and commitments, so it still finds them.
        x("INSERT INTO VINGRUPO (VINGRUPO, VINGRUPONOME) VALUES ('001', 'PROPRIOS')");
        x("INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO, VINCODIGONOME) VALUES ('001', '001', 'LIVRES')");

        // Revenue: titles and items (101 to 106 budget, 201 and 202 extra-budget).
        for (const char* t :
             {"('1100.00.00.00', 'RECEITA TRIBUTARIA')", "('1700.00.00.00', 'TRANSF CORRENTES')",
              "('2400.00.00.00', 'TRANSF DE CAPITAL')", "('7100.00.00.00', 'INTRA')",
              "('9000.00.00.00', 'DEDUCOES DA RECEITA')", "('8100.00.00.00', 'OUTRA')",
              "('5000.00.00.01', 'DEPOSITO CAUCAO')", "('5000.00.00.02', 'CONSIGNACAO INSS')"})
            c.execute(QStringLiteral("INSERT INTO RECTAB (CODRE, NOMRE) VALUES ") + QString::fromLatin1(t));
        const char* rec =
            "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, CODRE, VINGRUPO, VINCODIGO, BALCO) VALUES ";
        // Item 104 has a code starting with 91, for which no title row exists; the missing-title
        // warning depends on that. The BALCO of the extra-budget items leads to their group
        // caption: 321101 falls under account 321100, DEPOSITOS DE DIVERSAS ORIGENS.
        for (const char* r : {"(101, 1, 'N', '1112.02.00.00', '001', '001', NULL)",
                              "(102, 2, 'N', '1721.01.00.00', '002', '001', NULL)",
                              "(103, 1, 'N', '2421.01.00.00', '001', '001', NULL)",
                              "(104, 1, 'N', '9111.00.00.00', '001', '001', NULL)",
                              "(105, 1, 'N', '7111.00.00.00', '001', '001', NULL)",
                              "(106, 1, 'N', '8111.00.00.00', '001', '001', NULL)",
                              "(201, 1, 'S', '5000.00.00.01', '001', '001', '321101')",
                              "(202, 2, 'S', '5000.00.00.02', '002', '001', '322201')"})
            c.execute(QString::fromLatin1(rec) + QString::fromLatin1(r));
        int n = 0;
        // Dates are spread around March, the month most tests use: entries before it feed the
        // previous column, entries in it the month column, and the April entry of item 202 must
        // stay out. Item 101 therefore gives 1000.00, 250.50 and 1250.50.
        for (const auto& [ficha, data, valor] :
             std::initializer_list<std::tuple<int, const char*, const char*>>{{101, "2025-01-15", "1000.00"},
                                                                              {101, "2025-03-10", "250.50"},
                                                                              {102, "2025-02-10", "300.00"},
                                                                              {102, "2025-03-20", "45.25"},
                                                                              {103, "2025-03-05", "500.00"},
                                                                              {104, "2025-02-01", "-100.00"},
                                                                              {104, "2025-03-01", "-10.00"},
                                                                              {105, "2025-03-02", "70.00"},
                                                                              {106, "2025-03-02", "80.00"},
                                                                              {201, "2025-02-01", "20.00"},
                                                                              {201, "2025-03-03", "5.00"},
                                                                              {202, "2025-04-01", "9.00"}})
            c.execute("INSERT INTO RECEIT (NLANC, FICHA, DTLAN, VAREC) VALUES (?, ?, ?, ?)",
                      {++n, ficha, QDate::fromString(QString::fromLatin1(data), Qt::ISODate),
                       QVariant::fromValue(V(valor))});

        // Chart of accounts: cash and bank classes, deposit titles.
        for (const char* p :
             {"('311000', 'DISPONIVEL')", "('311100', 'Caixa')", "('311200', 'Bancos Conta Movimento')",
              "('311300', 'Aplicações')", "('312100', 'Bancos Conta Vinculada')",
              "('321100', 'DEPOSITOS DE DIVERSAS ORIGENS')", "('322200', 'CONSIGNACOES')"})
            c.execute(QStringLiteral("INSERT INTO CONPLA (BALCO, TITCO) VALUES ") + QString::fromUtf8(p));

        // Expense: functions, units and items (301 to 303 budget, 401 and 402 extra-budget).
        x("INSERT INTO TABFUNCAO (FUNCAO, NOME) VALUES ('04', 'ADMINISTRACAO')");
        x("INSERT INTO TABFUNCAO (FUNCAO, NOME) VALUES ('10', 'SAUDE')");
        x("INSERT INTO TABFUNCAO (FUNCAO, NOME) VALUES ('12', 'EDUCACAO')");
        // Function 20 has no expense item and so appears in no expected list, unlike function 12,
        // which has an item but no commitments and is listed with zeros.
        x("INSERT INTO TABFUNCAO (FUNCAO, NOME) VALUES ('20', 'AGRICULTURA')");
        x("INSERT INTO TABUNIDADE (PODER, ORGAO, UNIDADE, CODLO, NOME) VALUES ('01', '002', '01', '0100201', "
          "'GABINETE')");
        x("INSERT INTO TABUNIDADE (PODER, ORGAO, UNIDADE, CODLO, NOME) VALUES ('01', '002', '02', '0100202', "
          "'TESOURARIA')");
        const char* des =
            "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, FUNCAO, CODLO, VINGRUPO, VINCODIGO, BALCO) "
            "VALUES ";
        // Item 303 has no commitments at all. Extra-budget items have no function; their line
        // takes its name from the unit in CODLO, GABINETE for 401 and TESOURARIA for 402.
        for (const char* d : {"(301, 1, 'N', '04', '0100201', '001', '001', NULL)",
                              "(302, 2, 'N', '10', '0100201', '002', '001', NULL)",
                              "(303, 1, 'N', '12', '0100201', '001', '001', NULL)",
                              "(401, 1, 'S', NULL, '0100201', '001', '001', '321101')",
                              "(402, 2, 'S', NULL, '0100202', '002', '001', '322201')"})
            c.execute(QString::fromLatin1(des) + QString::fromLatin1(d));
        // Commitments: PKEMP, PKEMPA, FICHA, TPEM, DATAE, VADEM.
        for (const auto& [pk, pka, ficha, tipo, data, valor] :
             std::initializer_list<std::tuple<int, int, int, const char*, const char*, const char*>>{
                 {1, 0, 301, "OR", "2025-01-10", "1000.00"},
                 {2, 0, 301, "OR", "2025-03-01", "200.00"},  // first day of the month
                 {3, 0, 301, "OR", "2025-03-15", "300.00"},
                 {4, 1, 301, "OR", "2025-03-20", "-50.00"},  // annuls a January commitment
                 {5, 0, 302, "OR", "2025-02-05", "400.00"},
                 {6, 0, 301, "RD", "2025-03-10", "80.00"},   // reserve
                 {7, 6, 301, "OR", "2025-03-25", "-30.00"},  // annuls the reserve
                 {8, 0, 401, "OR", "2025-02-01", "500.00"},
                 {9, 0, 402, "OR", "2025-03-01", "100.00"},
                 {10, 0, 302, "OR", "2025-04-02", "999.00"}}) {
            // The commitment carries its own vínculo, set here to match that of its item: 302 and
            // 402 belong to 002, the others to 001.
            const QVariant vin = ficha == 302 || ficha == 402 ? QVariant("002") : QVariant("001");
            // A zero in the second column is stored as a null PKEMPA, meaning an ordinary
            // commitment. Otherwise PKEMPA names the commitment being annulled, and its date
            // decides whether the annulment counts as one of an earlier month.
            c.execute(
                "INSERT INTO DESPES (PKEMP, PKEMPA, FICHA, TPEM, DATAE, VADEM, VINGRUPO, VINCODIGO) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, '001')",
                {pk, pka == 0 ? QVariant() : QVariant(pka), ficha, QString::fromLatin1(tipo),
                 QDate::fromString(QString::fromLatin1(data), Qt::ISODate), QVariant::fromValue(V(valor)),
                 vin});
        }
        // Payments of sub-commitments.
        for (const auto& [pk, num, data, valor] :
             std::initializer_list<std::tuple<int, int, const char*, const char*>>{
                 {1, 1, "2025-02-10", "600.00"},
                 {1, 2, "2025-03-12", "100.00"},
                 {3, 1, "2025-03-16", "120.00"},
                 {5, 1, "2025-03-05", "400.00"},
                 {8, 1, "2025-02-10", "200.00"},
                 {8, 2, "2025-03-10", "50.00"},
                 {9, 1, "2025-03-02", "100.00"}})
            c.execute("INSERT INTO DESSUB (PKEMP, NUMSUB, DTPAG, VAPAG) VALUES (?, ?, ?, ?)",
                      {pk, num, QDate::fromString(QString::fromLatin1(data), Qt::ISODate),
                       QVariant::fromValue(V(valor))});

        // Cash and bank accounts and their entries.
        x("INSERT INTO DESCON (CONTA, EMPRESA, BALCO, SALDOINICIAL, VINGRUPO, VINCODIGO) VALUES "
          "('C1', 1, '311101', 500, '001', '001')");
        x("INSERT INTO DESCON (CONTA, EMPRESA, BALCO, SALDOINICIAL, VINGRUPO, VINCODIGO) VALUES "
          "('B1', 1, '311201', 1000, '001', '001')");
        // This account has an initial balance but no entry in ORDCAI. It shows that the two
        // sources are kept apart: in March its opening line reads 250.00 for previous and total
        // but 0.00 for the month, and it has no closing line.
        x("INSERT INTO DESCON (CONTA, EMPRESA, BALCO, SALDOINICIAL, VINGRUPO, VINCODIGO) VALUES "
          "('A1', 1, '311301', 250, '001', '001')");
        // With a zero initial balance and a first entry in April, this account must give no line
        // in March; it shows up in December with 300.00.
        x("INSERT INTO DESCON (CONTA, EMPRESA, BALCO, SALDOINICIAL, VINGRUPO, VINCODIGO) VALUES "
          "('B2', 2, '312101', 0, '002', '001')");
        // The counter starts over because it now numbers SEQCAI, the key of another table.
        n = 0;
        // The entries of 1 January repeat the initial balances of C1 and B1, because balances at a
        // date are summed from ORDCAI alone. For C1 that gives 500 + 100 - 30 = 570 before March
        // and 570 + 50 - 20 = 600 at its end.
        for (const auto& [conta, data, credi, debit] :
             std::initializer_list<std::tuple<const char*, const char*, const char*, const char*>>{
                 {"C1", "2025-01-01", "500.00", "0"},
                 {"C1", "2025-02-10", "100.00", "30.00"},
                 {"C1", "2025-03-05", "50.00", "20.00"},
                 {"B1", "2025-01-01", "1000.00", "0"},
                 {"B1", "2025-03-31", "0", "200.00"},
                 {"B2", "2025-04-02", "300.00", "0"}})
            c.execute(
                "INSERT INTO ORDCAI (SEQCAI, CONTA, DTLAN, CREDI, DEBIT) VALUES (?, ?, ?, ?, ?)",
                {++n, QString::fromLatin1(conta), QDate::fromString(QString::fromLatin1(data), Qt::ISODate),
                 QVariant::fromValue(V(credi)), QVariant::fromValue(V(debit))});
    }

    // Sets only month and year. Tests rely on the remaining defaults: all entities consolidated,
    // no vínculo filter and reserves included.
    EscolhaFinanceiro escolha(int mes = 3) {
        EscolhaFinanceiro e;
        e.mes = mes;
        e.exercicio = QStringLiteral("2025");
        return e;
    }

    // Monta must run before CdsImp and CdsImpDes are read, since it fills them. The statement is
    // returned by value, so a test can keep several side by side and compare them.
    DemonstrativoFinanceiro monta(const EscolhaFinanceiro& e) {
        DemonstrativoFinanceiro d(owner(), e);
        d.Monta();
        return d;
    }
};

TEST_F(FinanceiroTest, ConsolidadoDeMarco) {
    const DemonstrativoFinanceiro d = monta(escolha());
    // Item 104 (9111...) is listed under code 90, item 106 (8111...) gives no line, and item 202
    // is left out because its only entry is in April. The 550 committed in March is 200 + 300 + 80
    // - 30; the annulment of -50 has its own line because it cancels a January commitment, while
    // the -30 cancels one of the same month. Only the 120 paid in March on a March commitment is
    // taken off, as payments on earlier commitments belong to the expense side.
    EXPECT_EQ(descs(d.CdsImp),
              (QStringList{
                  "->|ORÇAMENTÁRIA|RECEITAS CORRENTES|11|RECEITA TRIBUTARIA|1000.00|250.50|1250.50",
                  "->|ORÇAMENTÁRIA|RECEITAS CORRENTES|17|TRANSF CORRENTES|300.00|45.25|345.25",
                  "->|ORÇAMENTÁRIA|RECEITAS DE CAPITAL|24|TRANSF DE CAPITAL|0.00|500.00|500.00",
                  "->|ORÇAMENTÁRIA|RECEITAS INTRA-ORÇAMENTÁRIAS|71|INTRA|0.00|70.00|70.00",
                  "->|ORÇAMENTÁRIA|DEDUÇÕES|90|DEDUCOES DA RECEITA|-100.00|-10.00|-110.00",
                  // Month values 1000, 400 and 550 - 120.
                  "->|EXTRA-ORÇAMENTÁRIA|||DESPESA ORCAM. DO EXERCICIO A PAGAR|1400.00|430.00|1830.00",
                  "->|EXTRA-ORÇAMENTÁRIA|||ANULAÇÃO EMP DE MESES ANTERIORES|0.00|-50.00|-50.00",
                  "->|EXTRA-ORÇAMENTÁRIA|DEPOSITOS DE DIVERSAS ORIGENS|201|DEPOSITO CAUCAO|20.00|5.00|25.00",
                  "SALDO ANTERIOR||||CAIXA|500.00|570.00|500.00",
                  "SALDO ANTERIOR||||BANCOS CONTA MOVIMENTO|1000.00|1000.00|1000.00",
                  "SALDO ANTERIOR||||APLICAÇÕES|250.00|0.00|250.00",
              }));
    // Functions count commitments by date: ADMINISTRACAO has 200 + 300 - 50 + 80 - 30 = 500 in
    // March. EMPENHOS PAGOS counts payments on commitments of earlier months, 100 + 400 = 500; the
    // 120 paid on a March commitment was already taken off on the revenue side, so counting it
    // here would upset the balance. Extra-budget lines use the amounts paid, not those committed:
    // item 401 shows 200 and 50 although 500 was committed. In the closing lines the total repeats
    // the month's balance and is not a sum.
    EXPECT_EQ(descs(d.CdsImpDes),
              (QStringList{
                  // Commitments of 1 March count in the month, as the revenue of that day does.
                  "->|ORÇAMENTÁRIA||04|ADMINISTRACAO|1000.00|500.00|1500.00",
                  "->|ORÇAMENTÁRIA||10|SAUDE|400.00|0.00|400.00",
                  "->|ORÇAMENTÁRIA||12|EDUCACAO|0.00|0.00|0.00",
                  "->|EXTRA-ORÇAMENTÁRIA||| EMPENHOS PAGOS|600.00|500.00|1100.00",
                  "->|EXTRA-ORÇAMENTÁRIA|DEPOSITOS DE DIVERSAS ORIGENS|401|GABINETE|200.00|50.00|250.00",
                  "->|EXTRA-ORÇAMENTÁRIA|CONSIGNACOES|402|TESOURARIA|0.00|100.00|100.00",
                  "SALDOS PARA O MÊS SEGUINTE||||CAIXA|570.00|600.00|600.00",
                  "SALDOS PARA O MÊS SEGUINTE||||BANCOS CONTA MOVIMENTO|1000.00|800.00|800.00",
              }));
}

TEST_F(FinanceiroTest, ReservaForaDoBalancete) {
    EscolhaFinanceiro e = escolha();
    // Leaves out the reserve of 80 and also its annulment of -30, although that one has type OR.
    // To pay becomes 200 + 300 - 120 = 380, and the function 200 + 300 - 50 = 450.
    e.reserva = false;
    const DemonstrativoFinanceiro d = monta(e);
    const QStringList r = descs(d.CdsImp);
    EXPECT_TRUE(
        r.contains("->|EXTRA-ORÇAMENTÁRIA|||DESPESA ORCAM. DO EXERCICIO A PAGAR|1400.00|380.00|1780.00"))
        << r.join('\n').toStdString();
    const QStringList dd = descs(d.CdsImpDes);
    EXPECT_EQ(dd.at(0), "->|ORÇAMENTÁRIA||04|ADMINISTRACAO|1000.00|450.00|1450.00");
    // Ordinary commitments (no annulled commitment, no type) stay in.
    EXPECT_EQ(dd.at(1), "->|ORÇAMENTÁRIA||10|SAUDE|400.00|0.00|400.00");
}

TEST_F(FinanceiroTest, PagamentoGravadoNoProprioEmpenho) {
    // Paid on the commitment itself in its month: it does not stay to pay. With SUBEM set the
    // payment belongs to sub-commitments and the commitment still counts as unpaid.
    const char* sql =
        "INSERT INTO DESPES (PKEMP, FICHA, TPEM, DATAE, VADEM, VAPAG, DTPAG, SUBEM, VINGRUPO, VINCODIGO) "
        "VALUES (?, 301, 'OR', '2025-03-18', 60, 60, '2025-03-19', ?, '001', '001')";
    // Commitment 11 adds 60 and its own payment takes 60 off, so the line stays at 430.00.
    owner().execute(sql, {11, 0});
    const QString linha = "->|EXTRA-ORÇAMENTÁRIA|||DESPESA ORCAM. DO EXERCICIO A PAGAR|1400.00|%1|%2";
    EXPECT_EQ(descs(monta(escolha()).CdsImp).at(5), linha.arg("430.00", "1830.00"));
    // Commitment 12 differs only in SUBEM, so its 60 is added and not taken off: 430 + 60 = 490,
    // and 1400 + 490 = 1890. Commitment 11 is still in the table and still cancels itself out.
    owner().execute(sql, {12, 1});
    EXPECT_EQ(descs(monta(escolha()).CdsImp).at(5), linha.arg("490.00", "1890.00"));
}

TEST_F(FinanceiroTest, EntidadeGrupoEVinculo) {
    // Entity 1: only its items and accounts.
    EscolhaFinanceiro e = escolha();
    e.escopo = 1;
    e.empresa = QStringLiteral("1");
    DemonstrativoFinanceiro d1 = monta(e);
    EXPECT_EQ(d1.FiltroEntidade(QStringLiteral("DESDIS")), QStringLiteral(" AND DESDIS.EMPRESA=1"));
    QStringList r = descs(d1.CdsImp);
    EXPECT_FALSE(r.join('\n').contains("TRANSF CORRENTES"));
    // The 400.00 of February belongs to entity 2 and drops out of the previous column, 1400 - 400
    // = 1000. The March commitments are all entity 1's, so 430.00 does not change.
    EXPECT_TRUE(
        r.contains("->|EXTRA-ORÇAMENTÁRIA|||DESPESA ORCAM. DO EXERCICIO A PAGAR|1000.00|430.00|1430.00"))
        << r.join('\n').toStdString();
    QStringList dd = descs(d1.CdsImpDes);
    EXPECT_EQ(dd.at(1), "->|ORÇAMENTÁRIA||10|SAUDE|0.00|0.00|0.00");  // no vínculo: every function
    EXPECT_FALSE(dd.join('\n').contains("TESOURARIA"));

    // Group 5 holds both entities: the consolidated amounts.
    e.escopo = 2;
    e.empresa.clear();
    e.grupo = QStringLiteral("5");
    DemonstrativoFinanceiro g = monta(e);
    // The parentheses matter: the text is appended with AND, which binds tighter than OR, so
    // without them the second entity would escape the other conditions of the query.
    EXPECT_EQ(g.FiltroEntidade(QStringLiteral("F")), QStringLiteral(" AND (F.EMPRESA=1 OR F.EMPRESA=2)"));
    EXPECT_EQ(descs(g.CdsImp), descs(monta(escolha()).CdsImp));
    // A group without members: no entity condition.
    e.grupo = QStringLiteral("6");
    DemonstrativoFinanceiro v = monta(e);
    EXPECT_FALSE(v.GrupoTemEmpresas());
    EXPECT_EQ(v.FiltroEntidade(QStringLiteral("F")), QString());

    // Vínculo 002/001: entity 2's items; functions without commitments are left out.
    EscolhaFinanceiro w = escolha();
    w.vinGrupo = QStringLiteral("002");
    w.vinCodigo = QStringLiteral("001");
    DemonstrativoFinanceiro dv = monta(w);
    EXPECT_EQ(dv.FiltroVinculo(QStringLiteral("V")),
              QStringLiteral(" AND V.VINGRUPO='002' AND V.VINCODIGO='001'"));
    // No function 04 or 12 here, as their commitments are all on 001. The closing balances are
    // missing too, because the only account of 002/001 has nothing until April.
    EXPECT_EQ(descs(dv.CdsImpDes), (QStringList{
                                       "->|ORÇAMENTÁRIA||10|SAUDE|400.00|0.00|400.00",
                                       "->|EXTRA-ORÇAMENTÁRIA||| EMPENHOS PAGOS|0.00|400.00|400.00",
                                       "->|EXTRA-ORÇAMENTÁRIA|CONSIGNACOES|402|TESOURARIA|0.00|100.00|100.00",
                                   }));
    EXPECT_EQ(descs(dv.CdsImp).first(),
              "->|ORÇAMENTÁRIA|RECEITAS CORRENTES|17|TRANSF CORRENTES|300.00|45.25|345.25");
}

TEST_F(FinanceiroTest, JaneiroEDezembro) {
    const DemonstrativoFinanceiro jan = monta(escolha(1));
    EXPECT_EQ(jan.fim(), QDate(2025, 1, 31));
    // January's opening block takes the entries of 1 January.
    EXPECT_TRUE(descs(jan.CdsImp).contains("SALDO ANTERIOR||||CAIXA|500.00|500.00|500.00"))
        << descs(jan.CdsImp).join('\n').toStdString();
    const DemonstrativoFinanceiro dez = monta(escolha(12));
    EXPECT_EQ(dez.inicio(), QDate(2025, 12, 1));
    EXPECT_EQ(dez.fim(), QDate(2025, 12, 31));
    // The April credit of 300.00 on B2 was there before December began and nothing moved during
    // the month, so previous, month and total agree.
    EXPECT_TRUE(descs(dez.CdsImpDes)
                    .contains("SALDOS PARA O MÊS SEGUINTE||||BANCOS CONTA VINCULADA|300.00|300.00|300.00"))
        << descs(dez.CdsImpDes).join('\n').toStdString();
}

TEST_F(FinanceiroTest, TitulosDeReceitaAusentes) {
    // The deductions item 9111... has no title 91 yet.
    EXPECT_EQ(TitulosReceitaAusentes(owner()), QStringList{"9100.00.00.00"});
    owner().execute("INSERT INTO RECTAB (CODRE, NOMRE) VALUES ('9100.00.00.00', 'DEDUCOES')");
    EXPECT_TRUE(TitulosReceitaAusentes(owner()).isEmpty());
    owner().execute(
        "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, CODRE) VALUES (107, 1, 'N', '1300.00.00.00')");
    owner().execute(
        "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, CODRE) VALUES (108, 1, 'N', '1900.00.00.00')");
    const QStringList t = TitulosReceitaAusentes(owner());
    // Codes come back in ascending order, and the notice lists them in that order separated by
    // carriage returns.
    EXPECT_EQ(t, (QStringList{"1300.00.00.00", "1900.00.00.00"}));
    EXPECT_TRUE(AvisoTitulosReceita(t).endsWith("Títulos de receita: \r1300.00.00.00\r1900.00.00.00"));
}

// ---- the screen

report::ElementDef elemento(const report::ReportDef& def, const QString& nome) {
    // A std::function is used because the lambda calls itself for nested elements, which an auto
    // variable could not do inside its own initialiser. The search is depth first and returns a
    // pointer into def, or null.
    std::function<const report::ElementDef*(const std::vector<report::ElementDef>&)> procura =
        [&](const std::vector<report::ElementDef>& es) -> const report::ElementDef* {
        for (const report::ElementDef& e : es) {
            if (e.name == nome) return &e;
            if (const report::ElementDef* f = procura(e.children)) return f;
        }
        return nullptr;
    };
    for (const report::BandDef& b : def.bands)
        if (const report::ElementDef* e = procura(b.elements)) return *e;
    // ADD_FAILURE marks the test as failed but lets it go on, so a default element is returned to
    // keep the caller running. On success the caller gets a copy that does not depend on def.
    ADD_FAILURE() << "no element " << nome.toStdString();
    return {};
}

class TelaFinanceiroTest : public FinanceiroTest {
  protected:
    // The rows are inserted first, so they are already in place when conecta() runs and the screen
    // is built on dm_.
    void SetUp() override {
        FinanceiroTest::SetUp();
        conecta();
    }
};

TEST_F(TelaFinanceiroTest, ValidacoesAntesDeImprimir) {
    // Supplies the title that item 104 needs; without it the missing-title warning would add a
    // dialog and spoil the count of exactly one below.
    owner().execute("INSERT INTO RECTAB (CODRE, NOMRE) VALUES ('9100.00.00.00', 'DEDUCOES')");
    const struct {
        int escopo;
        const char* empresa;
        const char* grupo;
        bool mes;
        const char* aviso;
    } casos[] = {
        {0, "", "", false, "Especifique o mês de referencia!"},
        {1, "", "", true, "Selecione uma Entidade!"},
        {2, "", "", true, "Selecione um Grupo de Entidades!"},
    };
    for (const auto& c : casos) {
        TFrmFinanceiro f(*dm_);
        f.defineREntidade(c.escopo);
        f.Editempresa->setText(QString::fromLatin1(c.empresa));
        f.Edgrupo->setText(QString::fromLatin1(c.grupo));
        // The month list counts from zero, so 2 is March and -1 means nothing chosen.
        f.CbMesRef->setCurrentIndex(c.mes ? 2 : -1);
        // Dialogs collect over the whole test, so they are cleared for each case. The capture is
        // created anew as well, and its empty page list proves that the failed check stopped the
        // printing.
        dialogs.clear();
        CapturaRelatorios captura(*dm_);
        f.BitBtn1->click();
        ASSERT_EQ(dialogs.count(), 1u) << c.aviso;
        EXPECT_EQ(dialogs.last().text, QString::fromUtf8(c.aviso));
        EXPECT_EQ(dialogs.last().caption, QStringLiteral("Atenção"));
        EXPECT_TRUE(captura.paginas().empty()) << c.aviso;
    }
}

TEST_F(TelaFinanceiroTest, ImprimeOsDoisLadosLadoALado) {
    TFrmFinanceiro f(*dm_);
    f.vsDataAssinatura = QStringLiteral("Campo Grande, 31 de março de 2025");
    f.CbMesRef->setCurrentIndex(2);
    CapturaRelatorios captura(*dm_);
    f.BitBtn1->click();
    // The missing title of the deductions is only a warning.
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_TRUE(dialogs.last().text.contains("9100.00.00.00"));
    ASSERT_FALSE(captura.paginas().empty());
    const QStringList t = captura.textos();
    for (const char* esperado :
         {"BALANCETE FINANCEIRO DE MARÇO DE 2025", "CONSOLIDADO", "R E C E I T A", "D E S P E S A", "PERIODO",
          "=> SALDO ANTERIOR", "RECEITAS CORRENTES", "RECEITA TRIBUTARIA", "1.250,50", "TOTAL DA RECEITA",
          "TOTAL DA DESPESA", "Total SALDOS PARA O MÊS SEGUINTE", "Campo Grande, 31 de março de 2025", "2025",
          "Pag. 01 de 01"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado;
    // Line tables are closed after the run; the screen stays for another one.
    EXPECT_FALSE(f.CdsImp.active());
    EXPECT_FALSE(f.CdsImpDes.active());
    // Totals: revenue 2055.75 budget + 1805 extra-budget + 1750 opening balances; expense 1900
    // functions + 1450 extra-budget + 1400 closing balances.
    const int receita = int(t.indexOf("TOTAL DA RECEITA"));
    // The two texts after each caption are its month and total amounts. indexOf gives -1 for a
    // missing caption, hence the two ASSERTs before the positions are used.
    const int despesa = int(t.indexOf("TOTAL DA DESPESA"));
    ASSERT_GE(receita, 0);
    ASSERT_GE(despesa, 0);
    // Month column of the revenue side: 855.75 budget + 385.00 extra-budget + 1570.00 opening
    // balances = 2810.75. On the expense side, 500 + 650 + 1400 = 2550.00.
    EXPECT_EQ(t.mid(receita + 1, 2), (QStringList{"2.810,75", "5.610,75"}));
    EXPECT_EQ(t.mid(despesa + 1, 2), (QStringList{"2.550,00", "4.750,00"}));
}

// The logo prints when LOGO.MOSTRA is "S"; each run reads the logo row afresh.
TEST_F(TelaFinanceiroTest, LogoSegueMostra) {
    TFrmFinanceiro f(*dm_);
    f.CbMesRef->setCurrentIndex(2);
    CapturaRelatorios captura(*dm_);
    // The order on, off, on catches a state left over from the run before in both directions. One
    // form and one capture serve all the runs, so the last page is the one to look at.
    for (bool mostra : {true, false, true}) {
        logo(mostra);
        f.BitBtn1Click();
        ASSERT_FALSE(captura.paginas().empty());
        EXPECT_EQ(imprime(captura.paginas().back(), "ppLogoImagem"), mostra);
    }
}

TEST_F(TelaFinanceiroTest, GrupoSemEmpresasImprimeConsolidado) {
    TFrmFinanceiro f(*dm_);
    f.CbMesRef->setCurrentIndex(2);
    f.defineREntidade(2);
    f.Edgrupo->setText("6");
    // Filled by hand because EdgrupoExit, which looks the name up, is not called here. The report
    // header must show this text even though the amounts fall back to all entities.
    f.LBLGRUPO->setText("GRUPO VAZIO");
    CapturaRelatorios captura(*dm_);
    f.BitBtn1Click();
    // Looks for the notice among the texts shown and does not count dialogs, since the
    // missing-title warning comes up in this run too.
    EXPECT_TRUE(textosMostrados().contains(
        QString::fromUtf8("Nenhuma Empresa foi Encontrada Nesse Grupo(\"Consolidado\") !")));
    const QStringList t = captura.textos();
    EXPECT_TRUE(t.contains("GRUPO VAZIO"));
    EXPECT_TRUE(t.contains("1.250,50"));
    EXPECT_TRUE(t.contains("345,25"));  // entity 2's revenue too
}

TEST_F(TelaFinanceiroTest, EntidadeComNomeNoCabecalhoEscondeTit) {
    TFrmFinanceiro f(*dm_);
    f.CbMesRef->setCurrentIndex(2);
    f.defineREntidade(1);
    f.Editempresa->setText("2");
    // Leaving the field is what looks up the entity and fills LABELEMPRESA; setText alone does not
    // do that.
    f.EditempresaExit();
    EXPECT_EQ(f.LABELEMPRESA->text(), "CAMARA");
    CapturaRelatorios captura(*dm_);
    f.BitBtn1Click();
    ASSERT_EQ(captura.definicoes().size(), 1u);
    const QStringList t = captura.textos();
    EXPECT_FALSE(t.contains("1.250,50"));  // entity 1's revenue is out
    EXPECT_TRUE(t.contains("345,25"));
    // CAMARA carries its own name in the header (MNOME "T"): the label Tit is hidden.
    EXPECT_FALSE(elemento(captura.definicoes()[0], "Tit").visible);

    f.Editempresa->setText("1");
    f.EditempresaExit();
    f.BitBtn1Click();
    // The second run adds its definition to the same capture, so index 1 is the report of entity
    // 1. Running both on one form also shows that Tit is made visible again after having been
    // hidden.
    ASSERT_EQ(captura.definicoes().size(), 2u);
    const report::ElementDef tit = elemento(captura.definicoes()[1], "Tit");
    EXPECT_TRUE(tit.visible);
    EXPECT_EQ(tit.text, "PREFEITURA");
}

TEST_F(FinanceiroTest, CodigosDigitadosNaoAlteramOSql) {
    EscolhaFinanceiro e = escolha();
    e.escopo = 1;
    e.empresa = QStringLiteral("1 OR 1=1");
    e.vinGrupo = QStringLiteral("0'1");
    DemonstrativoFinanceiro d(owner(), e);
    // Everything but the digits is dropped from the entity code, so "1 OR 1=1" turns into 111.
    EXPECT_EQ(d.FiltroEntidade("F"), QStringLiteral(" AND F.EMPRESA=111"));
    // The vínculo code is text, so it is quoted and its inner quote doubled. The empty vinCodigo
    // adds no condition of its own.
    EXPECT_EQ(d.FiltroVinculo("F"), QStringLiteral(" AND F.VINGRUPO='0''1'"));
    // No entity 111 exists, so this also covers a run in which the filters match no rows.
    EXPECT_NO_THROW(d.Monta());
}

TEST_F(TelaFinanceiroTest, PaineisPesquisasEVinculo) {
    TFrmFinanceiro f(*dm_);
    int empresas = 0, grupos = 0, vinculos = 0;
    // The three pickers are replaceable functions, so no search window opens. They receive the
    // fields by reference and return true when something was chosen; the group picker returns
    // false to play a cancelled search.
    f.EscolheEmpresa = [&](QString& e, QString& n) {
        ++empresas;
        e = "1";
        n = "PREFEITURA";
        return true;
    };
    f.EscolheGrupo = [&](QString&, QString&) {
        ++grupos;
        return false;
    };
    f.EscolheVinculo = [&](QString& g, QString& c, QString& ng, QString& nc) {
        ++vinculos;
        g = "001";
        c = "001";
        ng = "PROPRIOS";
        nc = "LIVRES";
        return true;
    };
    f.defineREntidade(1);
    // isHidden is used because the form is never shown: isVisible would be false for every panel
    // whatever defineREntidade did.
    EXPECT_FALSE(f.PAINELEMPRESA->isHidden());
    EXPECT_TRUE(f.PAINELGRUPO->isHidden());
    f.defineREntidade(2);
    EXPECT_TRUE(f.PAINELEMPRESA->isHidden());
    EXPECT_FALSE(f.PAINELGRUPO->isHidden());
    f.defineREntidade(0);
    EXPECT_TRUE(f.PAINELEMPRESA->isHidden() && f.PAINELGRUPO->isHidden());

    // An unknown entity code empties the label and opens the picker.
    f.Editempresa->setText("99");
    f.EditempresaExit();
    EXPECT_EQ(empresas, 1);
    EXPECT_EQ(f.Editempresa->text(), "1");
    EXPECT_EQ(f.LABELEMPRESA->text(), "PREFEITURA");
    f.Edgrupo->setText("5");
    f.EdgrupoExit();
    EXPECT_EQ(f.LBLGRUPO->text(), "GRUPO A");
    f.Edgrupo->setText("77");
    f.EdgrupoExit();
    EXPECT_EQ(grupos, 1);
    // The cancelled search leaves the label empty, so the name GRUPO A from the previous lookup
    // does not stay beside an unknown code.
    EXPECT_EQ(f.LBLGRUPO->text(), "");

    // The vínculo box: ticking shows it and empties its edits.
    f.Chvinculo->click();
    EXPECT_FALSE(f.Pvinc->isHidden());
    f.Editvincpre->setText("001");
    f.EditvincpreExit();
    // A known prefix gives no message, and neither did the unknown entity and group codes above,
    // which went straight to their pickers.
    EXPECT_EQ(dialogs.count(), 0u);
    f.Editvincpre->setText("9");
    f.EditvincpreExit();
    EXPECT_EQ(dialogs.last().text, QString::fromUtf8("Não existem vinculos iniciando com 9"));
    // The picker opened after the message filled in group and code 001, which is why the next
    // message names group "001" and not the "9" that was typed.
    EXPECT_EQ(vinculos, 1);
    EXPECT_EQ(f.LCODIGO->text(), "LIVRES");
    f.Editvinccod->setText("8");
    f.EditvinccodExit();
    EXPECT_EQ(dialogs.last().text,
              QString::fromUtf8(
                  "Não existem vinculos iniciando com grupo \"001\" and subgrupo iniciando com \"8\""));
    EXPECT_EQ(vinculos, 2);
    f.Chvinculo->click();
    EXPECT_TRUE(f.Pvinc->isHidden());
    EXPECT_EQ(f.Editvincpre->text(), "");
    // Codes reach the SQL as typed: the edits take digits only.
    QString entrada = "1'";
    int pos = 0;
    EXPECT_NE(f.Editempresa->validator()->validate(entrada, pos), QValidator::Acceptable);
}

TEST_F(TelaFinanceiroTest, DespachanteMostraATelaModalComOMesEscolhido) {
    std::unique_ptr<RelatorioAnexo> relatorio = RegistroRelatoriosAnexos::instancia().cria("TFrmFinanceiro");
    ASSERT_TRUE(relatorio);
    ParametrosAnexos p;
    // Month "03" has to arrive as index 2 of the screen's list, which the timer reads before
    // printing.
    p.MesATU = "03";
    p.vsDataAssinatura = "Assinado em 31/03/2025";
    p.RegiaoESQ = true;
    ContextoAnexos c;
    c.dm = dm_.get();
    c.TextoMes = QString::fromUtf8("03 - MARÇO");
    owner().execute("INSERT INTO RECTAB (CODRE, NOMRE) VALUES ('9100.00.00.00', 'DEDUCOES')");

    CapturaRelatorios captura(*dm_);
    // Starts at -2 because -1 is a real value of currentIndex, so an untouched variable can be
    // told from a list with nothing selected.
    int mesVisto = -2, tentativas = 0;
    bool modal = false;
    QTimer timer;
    timer.setInterval(10);
    // imprime blocks while the modal screen is open, so the test cannot press buttons after
    // calling it. The timer fires inside the dialog's own event loop, reads the state, prints with
    // BitBtn1 and then uses BitBtn2 to leave the screen.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++tentativas;
        if (auto* f = qobject_cast<TFrmFinanceiro*>(QApplication::activeModalWidget())) {
            modal = f->isModal();
            mesVisto = f->CbMesRef->currentIndex();
            f->BitBtn1->click();
            f->BitBtn2->click();
        } else if (tentativas > 300) {
            // Never leave a window open: close whatever dialog is still up.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
        }
    });
    timer.start();
    relatorio->imprime(p, c);
    timer.stop();
    EXPECT_TRUE(modal);
    EXPECT_EQ(mesVisto, 2);
    // Exactly one report: the handler may be called again, but it must not print a second time.
    ASSERT_EQ(captura.definicoes().size(), 1u);
    const QStringList t = captura.textos();
    EXPECT_TRUE(t.contains("Assinado em 31/03/2025"));
    EXPECT_TRUE(t.contains("BALANCETE FINANCEIRO DE MARÇO DE 2025"));
}

}  // namespace
