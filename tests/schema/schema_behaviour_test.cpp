// Behaviour of the suite's database: procedures computed from the movements, keys the database
// numbers, the updatable VIEWLIQ and the triggers that screens switch off and on.

#include "test_database.h"

#include "platform/db/db_error.h"
#include "platform/db/decimal.h"
#include "platform/db/statement.h"

#include <QDate>
#include <QVariantMap>

namespace {

// A null comes out as the word "null", so a sum the database left empty cannot pass for 0.00. A
// column name missing from a row map gives the same result, because QVariantMap::value then
// returns an invalid variant, which counts as null. Expected amounts are compared as text, so the
// number of decimals counts too.
QString money(const QVariant& v) {
    return v.isNull() ? QStringLiteral("null") : v.value<db::Decimal>().toString();
}

// One municipality in miniature: an entity, a health item with one commitment (annulled in part,
// liquidated and partly paid), a FUNDEB item, revenue items with collections, an extra-budget item
// and a bank account.
class SchemaFixtureTest : public testsupport::SchemaTest {
  protected:
    // Fixed keys such as PKEMP 1 to 5 and exact row counts in the tests mean that no rows may be
    // left over from the test before. Tests that add data pick keys above these, and two of them
    // use PKEMP 6 and 7 for different things.
    void SetUp() override {
        // The base class set-up comes first, ahead of the first use of conn() below.
        SchemaTest::SetUp();
        // Changing an amount here shifts the sums expected in several tests. Commitment 1 on item
        // 10 is 500 less 100, with 300 liquidated and 200 paid; commitment 3 is 50, liquidated and
        // paid in February; commitment 5 on item 30 has 700 of its 800 liquidated and nothing
        // paid. Extra-budget key 7 ties spending item 20 (15 paid) to revenue item 6 (40, then 5
        // collected).
        const char* rows[] = {
            "INSERT INTO CADCLI (MEXER, EST, EMPRESA, CLNT1) VALUES ('2014', 'MS', 1, 'MUNICIPIO')",
            "INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (1, 'PREFEITURA')",
            "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, FUNCAO, SUBFUNCAO, CATEC, CATEGORIA, GRUPO, "
            "MODALIDADE,"
            " ELEMENTO, DESDOBRO, FONCODIGO, DOTAC) VALUES (10, 1, 'N', '10', '301', '3.3.90.30.00', '3', "
            "'3',"
            " '90', '30', '00', '02', 1000)",
            "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, FUNCAO, SUBFUNCAO, ELEMENTO, FONCODIGO, DOTAC)"
            " VALUES (30, 1, 'N', '12', '361', '11', '19', 5000)",
            "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, FICHA_EXTRA) VALUES (20, 1, 'S', 7)",
            "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, TPEM, DATAE, VADEM) VALUES (1, 10, 1, 'OR', "
            "'10.01.2014', 500)",
            "INSERT INTO DESPES (PKEMP, PKEMPA, FICHA, NEMPG, TPEM, DATAE, VADEM)"
            " VALUES (2, 1, 10, 1, 'OR', '12.01.2014', -100)",
            "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, TPEM, DATAE, VADEM) VALUES (3, 10, 2, 'OR', "
            "'01.02.2014', 50)",
            "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, TPEM, DATAE, VADEM) VALUES (4, 20, 3, 'EX', "
            "'10.01.2014', 15)",
            "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, TPEM, DATAE, VADEM) VALUES (5, 30, 4, 'OR', "
            "'10.01.2014', 800)",
            "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (1, 1, '15.01.2014', 300)",
            "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (3, 1, '05.02.2014', 50)",
            "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (4, 1, '10.01.2014', 15)",
            "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (5, 1, '20.01.2014', 700)",
            "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ, DTPAG, VAPAG) VALUES (1, 1, 1, '20.01.2014', 200)",
            "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ, DTPAG, VAPAG) VALUES (3, 1, 1, '10.02.2014', 50)",
            "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ, DTPAG, VAPAG) VALUES (4, 1, 1, '15.01.2014', 15)",
            "INSERT INTO RECTAB (CODRE, NOMRE, TIPO) VALUES ('1000.00.00.00', 'RECEITAS CORRENTES', 'S')",
            "INSERT INTO RECTAB (CODRE, NOMRE, TIPO) VALUES ('1112.04.00.00', 'IMPOSTO DE RENDA', 'A')",
            "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, CODRE, TOTOR) VALUES (5, 1, 'N', '1112.04.00.00', "
            "1000)",
            "INSERT INTO RECORC (FICHA, EMPRESA, CODRE, TOTOR) VALUES (5, 1, '1112.04.00.00', 900)",
            "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, CODRE, TOTOR) VALUES (8, 1, 'N', '1724.01.00.00', 0)",
            "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, FICHA_EXTRA) VALUES (6, 1, 'S', 7)",
            "INSERT INTO RECEIT (NLANC, FICHA, DTLAN, VAREC) VALUES (1, 5, '05.01.2014', 100)",
            "INSERT INTO RECEIT (NLANC, FICHA, DTLAN, VAREC) VALUES (2, 5, '05.02.2014', 50)",
            "INSERT INTO RECEIT (NLANC, FICHA, DTLAN, VAREC) VALUES (3, 8, '06.01.2014', 1000)",
            "INSERT INTO RECEIT (NLANC, FICHA, DTLAN, VAREC) VALUES (4, 6, '07.01.2014', 40)",
            "INSERT INTO RECEIT (NLANC, FICHA, DTLAN, VAREC) VALUES (5, 6, '07.02.2014', 5)",
            "INSERT INTO EXTRA (EXTRA, EMPRESA, BALCO, DESCRICAO, SALDO_INICIAL) VALUES (7, 1, '323101', "
            "'INSS', 10)",
            "INSERT INTO EXTRA (EXTRA, EMPRESA, BALCO, DESCRICAO) VALUES (9, 1, '321101', 'RESTOS')",
            "INSERT INTO DESCON (CONTA, EMPRESA, BANCO) VALUES ('123', 1, '001')",
            "INSERT INTO ORDCAI (SEQCAI, CONTA, DTLAN, CREDI, DEBIT) VALUES (0, '123', '01.01.2014', 1000, "
            "0)",
            "INSERT INTO ORDCAI (SEQCAI, CONTA, DTLAN, CREDI, DEBIT) VALUES (0, '123', '02.01.2014', 0, 250)",
            "INSERT INTO ORDCAI (SEQCAI, CONTA, DTLAN, CREDI, DEBIT) VALUES (0, '123', '02.02.2014', 0, 50)",
        };
        // The statements run in list order, so a row that refers to another, such as commitment 2
        // with PKEMPA 1, comes after it.
        for (const char* sql : rows) conn().execute(QString::fromUtf8(sql));
    }

    // Rows of a selectable procedure as column name -> value maps.
    std::vector<QVariantMap> rowsOf(const QString& sql, const QVariantMap& params = {}) {
        auto st = conn().prepare(sql);
        // SQL with its values written into the text has nothing to bind; only the spending
        // statements test passes named parameters.
        if (!params.isEmpty()) st->bindAll(params);
        st->execute();
        std::vector<QVariantMap> out;
        while (st->next()) {
            QVariantMap row;
            // The key is the column's alias exactly as the statement reports it, and the lookup in
            // the tests is case-sensitive. If two columns shared an alias, the later one would
            // replace the earlier in the map.
            for (int i = 0; i < st->columnCount(); ++i) row.insert(st->column(i).alias, st->value(i));
            out.push_back(row);
        }
        return out;
    }
};

// Item 20 is missing from the result because it is marked EXTRA = 'S', which leaves items 10 and
// 30. Item 30 has 700 liquidated but no payment, and its PAGOMES must be 0.00 rather than null.
TEST_F(SchemaFixtureTest, DespesaNivelSumsLiquidationsAndPaymentsOfThePeriod) {
    const auto rows = rowsOf("SELECT * FROM DESPESA_NIVEL('01.01.2014', '31.01.2014') ORDER BY FICHA");
    ASSERT_EQ(rows.size(), 2u);  // budget items only, every one of them
    EXPECT_EQ(rows[0].value("FICHA").toInt(), 10);
    EXPECT_EQ(money(rows[0].value("LIQMES")), "300.00");
    EXPECT_EQ(money(rows[0].value("PAGOMES")), "200.00");
    EXPECT_EQ(money(rows[1].value("LIQMES")), "700.00");
    EXPECT_EQ(money(rows[1].value("PAGOMES")), "0.00");
    // With slashes Firebird reads the month first, with dots the day first, so this is 1 to 28
    // February. Both spellings must work as procedure arguments. February holds just commitment 3,
    // 50 liquidated on the 5th and 50 paid on the 10th, and the January amounts must not leak in.
    const auto feb = rowsOf("SELECT * FROM DESPESA_NIVEL('02/01/2014', '02/28/2014') WHERE FICHA = 10");
    ASSERT_EQ(feb.size(), 1u);
    EXPECT_EQ(money(feb[0].value("LIQMES")), "50.00");
    EXPECT_EQ(money(feb[0].value("PAGOMES")), "50.00");
}

// CALCULA_SITUACAO gives the state of a commitment at a date, and CALCULA_APAGAR what is still
// owed at that date. Both must fold an annulment into the commitment its PKEMPA names, here row 2
// into row 1.
TEST_F(SchemaFixtureTest, CalculaSituacaoAndApagarFollowTheCommitmentAtTheDate) {
    const auto sit = rowsOf("SELECT * FROM CALCULA_SITUACAO('31.01.2014') WHERE PKEMP = 1");
    ASSERT_EQ(sit.size(), 1u);
    EXPECT_EQ(money(sit[0].value("VADEM")), "400.00");  // 500 committed, 100 annulled
    EXPECT_EQ(money(sit[0].value("VALIQ")), "300.00");
    EXPECT_EQ(money(sit[0].value("VAPAG")), "200.00");
    EXPECT_EQ(sit[0].value("CATEGORIA").toString(), "3");
    EXPECT_EQ(sit[0].value("MODALIDADE").toString(), "90");
    EXPECT_EQ(sit[0].value("TPEM").toString(), "OR");
    // The annulment is no commitment of its own; the February commitment is not yet there.
    EXPECT_TRUE(rowsOf("SELECT * FROM CALCULA_SITUACAO('31.01.2014') WHERE PKEMP IN (2, 3)").empty());

    // What is owed splits in two: PROCESSADO is liquidated but unpaid, 300 - 200 = 100, and
    // NPROCESSADO is committed but not liquidated, 400 - 300 = 100. Together they give APAGAR,
    // 200. Commitment 5 has no payment and so owes its full 800, while commitment 3 is dated
    // February and is not yet listed.
    const auto pay = rowsOf("SELECT * FROM CALCULA_APAGAR('01/31/2014') ORDER BY PKEMP");
    ASSERT_EQ(pay.size(), 2u);  // commitment 4 is fully paid
    EXPECT_EQ(pay[0].value("PKEMP").toInt(), 1);
    EXPECT_EQ(pay[0].value("CATEC").toString(), "3.3.90.30.00");
    EXPECT_EQ(money(pay[0].value("PROCESSADO")), "100.00");
    EXPECT_EQ(money(pay[0].value("NPROCESSADO")), "100.00");
    EXPECT_EQ(money(pay[0].value("APAGAR")), "200.00");
    EXPECT_EQ(pay[1].value("PKEMP").toInt(), 5);
    EXPECT_EQ(money(pay[1].value("APAGAR")), "800.00");
}

// A commitment annulled after its payments points back to the annulment that moved its money: it
// is still the commitment, and the annulment a movement of it.
TEST_F(SchemaFixtureTest, CalculaSituacaoKeepsTheCommitmentThatPointsToItsAnnulment) {
    // After the update the two rows point at each other, 8 to 9 and 9 to 8. A procedure that took
    // any row with a PKEMPA for a movement would lose commitment 8 altogether, and following the
    // links without a stop would never end.
    for (const char* sql :
         {"INSERT INTO DESPES (PKEMP, FICHA, NEMPG, TPEM, DATAE, VADEM) VALUES (8, 10, 5, 'OR', "
          "'10.01.2014', 100)",
          "INSERT INTO DESPES (PKEMP, PKEMPA, FICHA, NEMPG, TPEM, DATAE, VADEM) VALUES (9, 8, 10, 5, 'DA', "
          "'20.01.2014', -40)",
          "UPDATE DESPES SET PKEMPA = 9 WHERE PKEMP = 8"})
        conn().execute(QString::fromLatin1(sql));
    // Both keys are asked for, so the single row proves that 9 is not listed by itself, and its
    // -40 must still reach row 8: 100 - 40 = 60.
    const auto sit = rowsOf("SELECT * FROM CALCULA_SITUACAO('31.01.2014') WHERE PKEMP IN (8, 9)");
    ASSERT_EQ(sit.size(), 1u);
    EXPECT_EQ(sit[0].value("PKEMP").toInt(), 8);
    EXPECT_EQ(money(sit[0].value("VADEM")), "60.00");
}

// Each movement counts from its own date on: the annulment, a later reinforcement, the
// liquidation and the payment of commitment 1; a commitment whose item is gone is not listed.
TEST_F(SchemaFixtureTest, CalculaSituacaoTakesEachMovementFromItsOwnDate) {
    // A positive row with PKEMPA 1 adds to commitment 1, just as the negative row 2 takes from it.
    // It is dated 3 February, so it must not show in the January cases below.
    conn().execute(
        QStringLiteral("INSERT INTO DESPES (PKEMP, PKEMPA, FICHA, NEMPG, TPEM, DATAE, VADEM)"
                       " VALUES (6, 1, 10, 1, 'OR', '03.02.2014', 60)"));
    // No DESDIS row has FICHA 99, so this commitment has no budget item. Its date is early enough
    // for all the cases, which means that its absence from the results is due to the missing item
    // and not to the date.
    conn().execute(
        QStringLiteral("INSERT INTO DESPES (PKEMP, FICHA, NEMPG, TPEM, DATAE, VADEM)"
                       " VALUES (7, 99, 9, 'OR', '10.01.2014', 70)"));
    struct Case {
        const char* date;
        const char* committed;
        const char* liquidated;
        const char* paid;
        const char* payable;
    };
    // The dates are those of the movements themselves, so the cases also fix that a movement
    // counts on its own day. Payable is committed less paid: the liquidation of 15 January leaves
    // it at 400, the payment of the 20th brings it to 400 - 200 = 200, and the reinforcement
    // raises it to 460 - 200 = 260.
    const Case cases[] = {
        {"10.01.2014", "500.00", "0.00", "0.00", "500.00"},      // the commitment alone
        {"12.01.2014", "400.00", "0.00", "0.00", "400.00"},      // less the annulment
        {"15.01.2014", "400.00", "300.00", "0.00", "400.00"},    // liquidated in part
        {"20.01.2014", "400.00", "300.00", "200.00", "200.00"},  // paid in part
        {"03.02.2014", "460.00", "300.00", "200.00", "260.00"},  // reinforced
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        const QString date = QString::fromLatin1(c.date);
        const auto sit = rowsOf("SELECT * FROM CALCULA_SITUACAO('" + date + "') WHERE PKEMP = 1");
        ASSERT_EQ(sit.size(), 1u);
        EXPECT_EQ(money(sit[0].value("VADEM")), c.committed);
        EXPECT_EQ(money(sit[0].value("VALIQ")), c.liquidated);
        EXPECT_EQ(money(sit[0].value("VAPAG")), c.paid);
        const auto pay = rowsOf("SELECT * FROM CALCULA_APAGAR('" + date + "') WHERE PKEMP = 1");
        ASSERT_EQ(pay.size(), 1u);
        EXPECT_EQ(money(pay[0].value("APAGAR")), c.payable);
        EXPECT_EQ(pay[0].value("CATEC").toString(), "3.3.90.30.00");
        // Rows 2 and 6 are movements of commitment 1 and may not appear as commitments. For row 6
        // the case that proves this is the last one, since before 3 February its date alone would
        // keep it out.
        EXPECT_TRUE(
            rowsOf("SELECT * FROM CALCULA_SITUACAO('" + date + "') WHERE PKEMP IN (2, 6, 7)").empty());
    }
    // At the end of the year all movements are in force. Commitment 4 is left out because 15 of 15
    // is paid, commitment 7 because its item does not exist.
    EXPECT_TRUE(rowsOf("SELECT * FROM CALCULA_APAGAR('31.12.2014') WHERE PKEMP IN (4, 7)").empty());
}

// The period is February, so the January collection of 100 goes to ANTERIOR, the 50 of February to
// MES, and ATUAL is their sum. The current forecast of 1000 comes from RECDIS and the initial 900
// from RECORC. The shortfalls are 1000 - 150 = 850 and 900 - 150 = 750, and DIF_MAIS stays at zero
// because collections do not exceed the forecast.
TEST_F(SchemaFixtureTest, ReceitaNivelGivesLevelsForecastsAndCollections) {
    const auto rows = rowsOf("SELECT * FROM RECEITA_NIVEL('01.02.2014', '28.02.2014') WHERE FICHA = 5");
    ASSERT_EQ(rows.size(), 1u);
    const QVariantMap& r = rows[0];
    EXPECT_EQ(r.value("N1").toString(), "1000.00.00.00");
    EXPECT_EQ(r.value("NOME1").toString(), "RECEITAS CORRENTES");
    // The fixture puts no 1112.00.00.00 into RECTAB, so the level codes must be derived from the
    // item's own code and not depend on a name being registered for them.
    EXPECT_EQ(r.value("N4").toString(), "1112.00.00.00");
    EXPECT_EQ(r.value("N7").toString(), "1112.04.00.00");
    EXPECT_EQ(r.value("NOME7").toString(), "IMPOSTO DE RENDA");
    EXPECT_EQ(money(r.value("ORCADA_INICIAL")), "900.00");
    EXPECT_EQ(money(r.value("ORCADA_ATUAL")), "1000.00");
    EXPECT_EQ(money(r.value("ANTERIOR")), "100.00");
    EXPECT_EQ(money(r.value("MES")), "50.00");
    EXPECT_EQ(money(r.value("ATUAL")), "150.00");
    EXPECT_EQ(money(r.value("DIF_MAIS")), "0.00");
    EXPECT_EQ(money(r.value("DIF_MENOS")), "850.00");
    EXPECT_EQ(money(r.value("DIF_MENOS_INICIAL")), "750.00");
    // Deposit items (EXTRA = 'S') are no revenue items.
    EXPECT_TRUE(rowsOf("SELECT * FROM RECEITA_NIVEL('01.01.2014', '31.12.2014') WHERE FICHA = 6").empty());
}

// The levels of a code are its distinct prefixes: a level whose digits are zeros is left out and
// the levels below move up, so that no code stands at two levels of one row but the full code,
// which fills the levels left at the end.
TEST_F(SchemaFixtureTest, ReceitaNivelGivesNoCodeAtTwoLevels) {
    // The first four digits of a code are a level each, and the three pairs after them one level
    // each, which makes seven. A case lists all seven, as the check below indexes niveis from 0 to
    // 6.
    struct Caso {
        int ficha;
        const char* codre;
        std::vector<const char*> niveis;  // N1 to N7
    };
    // In 1321.00.11.00 the fifth level is zeros, so 1321.00.11.00 moves up from N6 to N5 and then
    // fills N6 and N7. In 1130.04.02.00 it is the fourth digit that is zero: 1130 stands at N3
    // only, 1130.04 moves up to N4, and the full code fills N5 to N7.
    const std::vector<Caso> casos = {
        {41,
         "1321.00.11.00",
         {"1000.00.00.00", "1300.00.00.00", "1320.00.00.00", "1321.00.00.00", "1321.00.11.00",
          "1321.00.11.00", "1321.00.11.00"}},
        {42,
         "1113.05.01.00",
         {"1000.00.00.00", "1100.00.00.00", "1110.00.00.00", "1113.00.00.00", "1113.05.00.00",
          "1113.05.01.00", "1113.05.01.00"}},
        {43,
         "1724.51.00.00",
         {"1000.00.00.00", "1700.00.00.00", "1720.00.00.00", "1724.00.00.00", "1724.51.00.00",
          "1724.51.00.00", "1724.51.00.00"}},
        {44,
         "1130.04.02.00",
         {"1000.00.00.00", "1100.00.00.00", "1130.00.00.00", "1130.04.00.00", "1130.04.02.00",
          "1130.04.02.00", "1130.04.02.00"}},
    };
    // The item numbers 41 to 44 are not used by the fixture, so the query by FICHA further down
    // finds one row for each code.
    for (const Caso& c : casos)
        conn().execute(
            QStringLiteral("INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, CODRE, TOTOR) VALUES (%1, 1, "
                           "'N', '%2', 0)")
                .arg(c.ficha)
                .arg(QLatin1String(c.codre)));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codre);
        const auto rows =
            rowsOf(QStringLiteral("SELECT * FROM RECEITA_NIVEL('01.01.2014', '31.01.2014') WHERE FICHA = %1")
                       .arg(c.ficha));
        ASSERT_EQ(rows.size(), 1u);
        // The texts go through toStdString so that the comparison with a const char* is made on
        // contents and a failure prints readable codes.
        for (int n = 1; n <= 7; ++n)
            EXPECT_EQ(rows[0].value(QStringLiteral("N%1").arg(n)).toString().toStdString(),
                      c.niveis[static_cast<std::size_t>(n - 1)])
                << "N" << n;
    }
}

// The balance is credits less debits of ORDCAI up to the date: 1000 - 250 = 750 at the end of
// January. The debit of 50 on 2 February must not count yet.
TEST_F(SchemaFixtureTest, ConciliaGivesTheLedgerBalanceOfEachAccount) {
    const auto rows = rowsOf("SELECT * FROM CONCILIA('31.01.2014') WHERE GRUPO = 5");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value("CONTA").toString(), "123");
    EXPECT_EQ(money(rows[0].value("SALDOBANCO")), "750.00");
    EXPECT_EQ(rows[0].value("NOME").toString(), QString::fromUtf8("SALDO BANCÁRIO CONCILIADO"));
    // A month later the same account includes that debit, 750 - 50 = 700, so the balance runs on
    // from the first entry and does not restart with the month.
    EXPECT_EQ(money(rowsOf("SELECT * FROM CONCILIA('28.02.2014') WHERE GRUPO = 5")[0].value("SALDOBANCO")),
              "700.00");
}

// The opening balance is the item's SALDO_INICIAL plus what was collected and less what was paid
// before the period. Collections reach item 7 through revenue item 6 and payments through spending
// item 20. In February only the collection of 5 is left as a movement.
TEST_F(SchemaFixtureTest, RazaoExtraCarriesTheBalanceOfEarlierMonths) {
    const auto rows = rowsOf("SELECT * FROM RAZAO_EXTRA(null, '323%', '01.02.2014', '28.02.2014')");
    ASSERT_EQ(rows.size(), 1u);  // the 3211 item does not match the pattern
    const QVariantMap& r = rows[0];
    EXPECT_EQ(r.value("EMPRESA").toInt(), 1);
    EXPECT_EQ(r.value("EXTRA").toInt(), 7);
    EXPECT_EQ(r.value("TITCO").toString(), "INSS");
    EXPECT_EQ(money(r.value("SALDO_INICIAL")), "35.00");  // 10 opening + 40 collected - 15 paid in January
    EXPECT_EQ(money(r.value("CREDI")), "5.00");
    EXPECT_EQ(money(r.value("DEBIT")), "0.00");
    // Seen from January, the same collection of 40 and payment of 15 are movements of the period,
    // and the opening balance is the bare 10. January closes at 10 + 40 - 15 = 35, which is what
    // February opened with.
    const auto jan = rowsOf("SELECT * FROM RAZAO_EXTRA(null, '323%', '01.01.2014', '31.01.2014')");
    ASSERT_EQ(jan.size(), 1u);
    EXPECT_EQ(money(jan[0].value("SALDO_INICIAL")), "10.00");
    EXPECT_EQ(money(jan[0].value("CREDI")), "40.00");
    EXPECT_EQ(money(jan[0].value("DEBIT")), "15.00");
}

// The ledger posts as the court journal: a withholding reversed is a debit, a payment sent back and
// paid again counts once among the debits; an item nothing is collected into (a transfer made)
// owes what it commits until it pays it, and owes again what it sent back.
TEST_F(SchemaFixtureTest, RazaoExtraPostsAsTheJournal) {
    // Item 7 gets a withholding reversed and made again, and a payment sent back. Item 8 is given
    // spending item 21 but no revenue item, which makes it the kind that nothing is collected
    // into. Commitment 7 stays unpaid so that something is still owed at the end of the month.
    for (const char* sql : {
             "INSERT INTO RECEIT (NLANC, FICHA, DTLAN, VAREC) VALUES (70, 6, '03.03.2014', -40)",
             "INSERT INTO RECEIT (NLANC, FICHA, DTLAN, VAREC) VALUES (71, 6, '11.03.2014', 40)",
             "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ, DTPAG, VAPAG) VALUES (4, 2, 1, '04.03.2014', -15)",
             "INSERT INTO EXTRA (EXTRA, EMPRESA, BALCO, DESCRICAO) VALUES (8, 1, '323701', 'CONCEDIDA')",
             "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, FICHA_EXTRA) VALUES (21, 1, 'S', 8)",
             "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, TPEM, DATAE, VADEM) VALUES (6, 21, 5, 'EX', "
             "'05.03.2014', 300)",
             "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ, DTPAG, VAPAG) VALUES (6, 1, 1, '05.03.2014', 300)",
             "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ, DTPAG, VAPAG) VALUES (6, 2, 1, '06.03.2014', -300)",
             "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ, DTPAG, VAPAG) VALUES (6, 3, 1, '10.03.2014', 300)",
             "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, TPEM, DATAE, VADEM) VALUES (7, 21, 6, 'EX', "
             "'28.03.2014', 120)"})
        conn().execute(QString::fromUtf8(sql));
    const auto rows =
        rowsOf("SELECT * FROM RAZAO_EXTRA(null, '323%', '01.03.2014', '31.03.2014') ORDER BY EXTRA");
    ASSERT_EQ(rows.size(), 2u);
    // INSS: 40 at the start of March; 40 reversed and withheld again; the payment of 15 sent back.
    EXPECT_EQ(money(rows[0].value("SALDO_INICIAL")), "40.00");
    // The reversal of -40 does not lower the credits, which hold the 40 withheld again. It goes to
    // the debits, where the returned payment takes 15 off: 40 - 15 = 25. The opening 40 is
    // February's 35 plus the 5 collected in that month.
    EXPECT_EQ(money(rows[0].value("CREDI")), "40.00");
    EXPECT_EQ(money(rows[0].value("DEBIT")), "25.00");
    // The transfer: 420 committed, 300 paid, sent back and paid again; 120 still to transfer.
    EXPECT_EQ(rows[1].value("EXTRA").toInt(), 8);
    EXPECT_EQ(money(rows[1].value("SALDO_INICIAL")), "0.00");
    // Here the returned payment is a credit and not a smaller debit: 300 + 120 committed plus 300
    // sent back gives 720. The debits are the two payments, 300 + 300 = 600, and the difference of
    // 120 is the unpaid commitment 7.
    EXPECT_EQ(money(rows[1].value("CREDI")), "720.00");
    EXPECT_EQ(money(rows[1].value("DEBIT")), "600.00");
}

// The three procedures set the January liquidations against January collections, and their closing
// ratio is read from the last row. An added row at the end of a statement would therefore break
// these checks.
TEST_F(SchemaFixtureTest, SpendingStatementsCompareSpendingWithRevenue) {
    // The dates are bound as QDate values by parameter name, so no text format for dates is
    // involved, unlike in the other tests.
    const QVariantMap period{{"INICIO", QDate(2014, 1, 1)}, {"FIM", QDate(2014, 1, 31)}};
    const auto saude = rowsOf("SELECT * FROM SAUDE_MS(:INICIO,:FIM)", period);
    ASSERT_FALSE(saude.empty());
    const QVariantMap& last = saude.back();
    EXPECT_EQ(last.value("GRUPO").toInt(), 3);
    EXPECT_EQ(money(last.value("PERCE")), "300.00");  // 300 spent on health against 100 of tax revenue
    EXPECT_EQ(money(last.value("OBATUAL")), "15.00");
    // It starts as false so that a missing line for subfunction 301 fails the test as well as a
    // wrong amount. The loop does not stop at a match, so if several lines matched, the last would
    // decide.
    bool healthLine = false;
    for (const QVariantMap& r : saude)
        if (r.value("GRUPO").toInt() == 2 && r.value("CODIGO").toString() == "301")
            healthLine = money(r.value("ATUAL")) == "300.00";
    EXPECT_TRUE(healthLine);

    const auto ensino = rowsOf("SELECT * FROM ENSINO_MS(:INICIO,:FIM)", period);
    ASSERT_FALSE(ensino.empty());
    // The 700 liquidated on item 30 is measured against the same 100 of tax revenue, hence 700
    // percent. The miniature data makes such ratios large but easy to check.
    EXPECT_EQ(money(ensino.back().value("PERCE")), "700.00");

    const auto fundeb = rowsOf("SELECT * FROM FUNDEF_MS(:INICIO,:FIM)", period);
    ASSERT_FALSE(fundeb.empty());
    const QVariantMap& share = fundeb.back();
    // The leading spaces are part of the text the procedure returns, so the comparison covers the
    // indentation of the line too.
    EXPECT_TRUE(share.value("NOME").toString().startsWith(QLatin1String("   5")));
    EXPECT_EQ(money(share.value("ATUAL")), "70.00");  // 700 of teachers' pay on 1000 of FUNDEB
}

// Law 2 changes the action of law 1 from 1 March 2014 on, adding 5 to the target and 500 to the
// value of the first year. Both PPA_ACOES rows carry the same programme and project, so they must
// come back as one row with the sums and not as two.
TEST_F(SchemaFixtureTest, PpaListaAcoesAddsChangesInForceAtTheDate) {
    const char* rows[] = {
        "INSERT INTO PPA_CADASTRO (CODLEI, MODULO, TIPO_LANC, LEI, DTLEI) VALUES (1, 'PPA', 'NV', "
        "'100/2013', "
        "'01.06.2013')",
        "INSERT INTO PPA_CADASTRO (CODLEI, MODULO, TIPO_LANC, LEI, DTLEI, DTINIALT) VALUES (2, 'ALT', 'AL', "
        "'200/2014', '01.03.2014', '01.03.2014')",
        "INSERT INTO TABPROGRAMA (PROGRAMA, NOME) VALUES ('0001', 'SAUDE PARA TODOS')",
        "INSERT INTO PPA_ACOES (ID, CODLEI, EMPRESA, TIPO_LANC, PROGRAMA, PROJATIV, FUNCAO, SUBFUNCAO, "
        "META1, ANO1)"
        " VALUES (0, 1, 1, 'NV', '0001', '2001', '10', '301', 10, 1000)",
        "INSERT INTO PPA_ACOES (ID, CODLEI, EMPRESA, TIPO_LANC, PROGRAMA, PROJATIV, FUNCAO, SUBFUNCAO, "
        "META1, ANO1)"
        " VALUES (0, 2, 1, 'IN', '0001', '2001', '10', '301', 5, 500)",
    };
    for (const char* sql : rows) conn().execute(QString::fromUtf8(sql));
    struct Case {
        const char* sql;
        const char* meta;
        const char* ano;
    };
    // Before the change starts, mode 'A' gives the plain 10 and 1000; after it, 10 + 5 = 15 and
    // 1000 + 500 = 1500. Mode 'P' leaves the change out even at the later date.
    for (const Case& c : {Case{"SELECT * FROM PPA_LISTA_ACOES('A', '01.01.2014')", "10.00", "1000.00"},
                          Case{"SELECT * FROM PPA_LISTA_ACOES('A', '01.04.2014')", "15.00", "1500.00"},
                          Case{"SELECT * FROM PPA_LISTA_ACOES('P', '01.04.2014')", "10.00", "1000.00"}}) {
        const auto r = rowsOf(QString::fromUtf8(c.sql));
        ASSERT_EQ(r.size(), 1u) << c.sql;
        EXPECT_EQ(r[0].value("NOMEPROGRAMA").toString(), "SAUDE PARA TODOS");
        EXPECT_EQ(money(r[0].value("META1_FINAL")), c.meta) << c.sql;
        EXPECT_EQ(money(r[0].value("ANO1_FINAL")), c.ano) << c.sql;
    }
}

TEST_F(SchemaFixtureTest, SubstrAndPegaNumero) {
    struct Case {
        const char* sql;
        QVariant expected;
    };
    // SUBSTR takes a start and an end position, counted from 1 and both included, not a start and
    // a length: 2 to 4 of '2001' is "001", and 3 to 3 is a single character. An end before the
    // start gives nothing, and an end past the text stops at its last character. PEGA_NUMERO joins
    // the digits it finds, wherever they stand.
    const Case cases[] = {
        {"SELECT (SELECT * FROM PEGA_NUMERO('AB12C3')) FROM RDB$DATABASE", "123"},
        {"SELECT (SELECT * FROM PEGA_NUMERO('sem digitos')) FROM RDB$DATABASE", ""},
        {"SELECT SUBSTR('2001', 2, 4) FROM RDB$DATABASE", "001"},
        {"SELECT CAST(SUBSTR('2001', 1, 1) AS VARCHAR(1)) FROM RDB$DATABASE", "2"},
        {"SELECT SUBSTR('ABCDEF', 3, 3) FROM RDB$DATABASE", "C"},
        {"SELECT SUBSTR('ABC', 3, 2) FROM RDB$DATABASE", ""},
        {"SELECT SUBSTR('ABC', 2, 10) FROM RDB$DATABASE", "BC"},
    };
    // toString turns a null into an empty text as well, so this loop does not tell the two apart.
    // The cheque query below does, because in SQL a null compared with = is not true and the row
    // would not be found.
    for (const Case& c : cases)
        EXPECT_EQ(conn().scalar(QString::fromUtf8(c.sql)).toString(), c.expected.toString()) << c.sql;
    // As the payment writer uses it: a cheque number without digits.
    conn().execute("INSERT INTO RATEIO_PAGAMENTO (ID, CHEQN, VALOR) VALUES (0, 'DEB.AUT', 10)");
    // This second cheque number has digits and is there to be filtered out, so that the query
    // cannot succeed by returning just any row.
    conn().execute("INSERT INTO RATEIO_PAGAMENTO (ID, CHEQN, VALOR) VALUES (0, '000123', 10)");
    EXPECT_EQ(
        conn()
            .scalar("SELECT A.CHEQN FROM RATEIO_PAGAMENTO A WHERE (SELECT * FROM PEGA_NUMERO(A.CHEQN)) = ''")
            .toString(),
        "DEB.AUT");
}

// Keys "the database numbers": a row posted with 0 or null gets the next number, an explicit key is
// kept and the numbering goes on after it.
TEST_F(SchemaFixtureTest, KeysPostedAsZeroAreNumberedByTheDatabase) {
    struct Case {
        const char* table;
        const char* key;
        const char* columns;  // further required columns
        const char* values;
    };
    const Case cases[] = {
        {"LOG_PRESTACAO_CONTAS", "ID", "MODULO", "'ORDAX'"},
        {"KAVRO_ALT_ORGAO", "ID", "EMPRESA", "1"},
        {"RESPONSAVEIS", "CODIGO", "EMPRESA", "1"},
        {"TIPO_EXTRA", "CODIGO", "CODTIPO, CODSUBTIPO", "1, 1"},
        {"ZEMRO_DIARIA", "CODIGO", "PKEMP", "1"},
        {"RB_RELATORIOS", "CODIGO", "PASTA, NOME, TIPO, MODIFICADO", "0, 'X', 1, 41000.5"},
        {"NIVRA_ANX_VII", "CODIGO", "ENTIDADE", "1"},
        {"NIVRA_ANX_VIII", "CODIGO", "ENTIDADE", "1"},
        {"NIVRA_ANX_XXIV", "CODIGO", "ENTIDADE, LEI, TIPOBENEFICIO, SEGMENTO, FINALIDADE, VIGENCIA, VALOR",
         "1, '1/2014', 'ISENCAO', 'COMERCIO', 'FOMENTO', '31.12.2014', 10"},
        {"NIVRA_ANX_XXV", "CODIGO", "ENTIDADE, LEI, EMPRESA, VIGENCIA",
         "1, '1/2014', 'EMPRESA X', '31.12.2014'"},
        {"NIVRA_ANX_XXIX", "CODIGO", "ENTIDADE, PROCESSO, RESPONSAVEL, MOTIVO", "1, '1', 'FULANO', 'DANO'"},
        {"NIVRA_ANX_XXX", "CODIGO", "ENTIDADE, PROCESSO, PERIODO, RESPONSAVEL, CPF",
         "1, '1', '2014', 'FULANO', '111.444.777-35'"},
        {"NIVRA_ANX_XXXII", "CODIGO", "ENTIDADE", "1"},
        {"NIVRA_ANX_XXXIII", "CODIGO", "ENTIDADE", "1"},
        {"NIVRA_ANX_XXXIV", "CODIGO", "ENTIDADE", "1"},
        {"DESPES", "PKEMP", "FICHA, DATAE", "10, '01.03.2014'"},
        {"RECEIT", "NLANC", "FICHA, DTLAN", "5, '01.03.2014'"},
        {"CONDIA_TCE", "SEQUENCIA", "UG, DATAE", "1, '01.03.2014'"},
    };
    for (const Case& c : cases) {
        // Inserts one row with the given key text and returns the key the row really got, by way
        // of RETURNING. The key is put into the SQL as text because it may be a number or the word
        // NULL. The five-argument form of arg replaces all markers in one pass, so inserted text
        // is not searched for markers again.
        auto insert = [&](const QString& key) {
            return conn()
                .scalar(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4, %5) RETURNING %2")
                            .arg(QLatin1String(c.table), QLatin1String(c.key), QLatin1String(c.columns), key,
                                 QLatin1String(c.values)))
                .toLongLong();
        };
        // DESPES and RECEIT already hold fixture rows with explicit keys, so for them the
        // numbering must also have moved past those keys, or this insert would run into one of
        // them.
        const qint64 first = insert(QStringLiteral("0"));
        EXPECT_GT(first, 0) << c.table;
        const qint64 second = insert(QStringLiteral("NULL"));
        EXPECT_GT(second, first) << c.table;
        // The gap of 10 shows whether an explicit key moves the numbering. If second is 7, the
        // chosen key is 17 and the next 0 must become 18; a counter that ignored explicit keys
        // would go on with 8.
        const qint64 chosen = second + 10;
        EXPECT_EQ(insert(QString::number(chosen)), chosen) << c.table;
        EXPECT_EQ(insert(QStringLiteral("0")), chosen + 1) << c.table;
    }
}

// The view has to accept the statements in the form the screens send them: keys quoted as text,
// keywords and names in mixed case, and no space between a date literal and the where that
// follows.
TEST_F(SchemaFixtureTest, ViewliqTakesTheUpdatesOfTheScreens) {
    conn().execute(
        "UPDATE VIEWLIQ SET NUMERODOC = 1400000001, SERIEDOC = 'U' WHERE PKEMP = '1' AND NUMSUB = '1'");
    conn().execute("update viewliq    set datae = '16.01.2014'where PkEmp  = 1  and NumSub = 1");
    conn().execute("update viewliq    set dtpag = '20.01.2014'where PkEmp  = 1  and NumSub = 1");
    // Reading back through the view checks that the changes arrived: DATAE was 15 January in the
    // fixture and must now be the 16th.
    const auto row = conn().queryAll(
        "SELECT NUMERODOC, SERIEDOC, DATAE, DTPAG FROM VIEWLIQ WHERE PKEMP = 1 AND NUMSUB = 1");
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0][0].toLongLong(), 1400000001LL);
    EXPECT_EQ(row[0][1].toString(), "U");
    EXPECT_EQ(row[0][2].toDate(), QDate(2014, 1, 16));
    EXPECT_EQ(row[0][3].toDate(), QDate(2014, 1, 20));
}

TEST_F(SchemaFixtureTest, SwitchedTriggersCanBeTurnedOffAndOn) {
    // Altering a trigger that does not exist is an error in Firebird, so this also proves that the
    // schema has triggers with exactly these names. The name goes into the text because an object
    // name cannot be a bound parameter.
    for (const char* t : {"TU_DESALD_SALDOFICHA", "TB_RECEIT_BLOQUEIO_ENTIDADE", "TU_TRANSFENTIDADE"}) {
        EXPECT_NO_THROW(conn().execute(QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(QLatin1String(t))))
            << t;
        EXPECT_NO_THROW(conn().execute(QStringLiteral("ALTER TRIGGER %1 ACTIVE").arg(QLatin1String(t)))) << t;
    }
}

// With the lock at 31 January, an entry dated the 15th is refused and one dated 1 February is
// accepted.
TEST_F(SchemaFixtureTest, LockDateBlocksRevenueEntriesUntilTheTriggerIsOff) {
    conn().execute("UPDATE TABEMPRESA SET TRAVA = '31.01.2014' WHERE EMPRESA = 1");
    EXPECT_THROW(
        conn().execute("INSERT INTO RECEIT (NLANC, FICHA, DTLAN, VAREC) VALUES (0, 5, '15.01.2014', 1)"),
        db::DbError);
    // Collection 1 is dated 5 January, so changing its amount is refused even though its date
    // stays the same. The identical update passes once the trigger is inactive, which shows that
    // the trigger alone was blocking it.
    EXPECT_THROW(conn().execute("UPDATE RECEIT SET VAREC = 101 WHERE NLANC = 1"), db::DbError);
    EXPECT_NO_THROW(
        conn().execute("INSERT INTO RECEIT (NLANC, FICHA, DTLAN, VAREC) VALUES (0, 5, '01.02.2014', 1)"));
    conn().execute("ALTER TRIGGER TB_RECEIT_BLOQUEIO_ENTIDADE INACTIVE");
    EXPECT_NO_THROW(conn().execute("UPDATE RECEIT SET VAREC = 101 WHERE NLANC = 1"));
    // Switching the trigger on again leaves the schema as the test found it; the same is done at
    // the end of the other tests that turn a trigger off.
    conn().execute("ALTER TRIGGER TB_RECEIT_BLOQUEIO_ENTIDADE ACTIVE");
}

TEST_F(SchemaFixtureTest, BudgetChangeMayNotLeaveTheItemBelowItsCommitments) {
    // Item 10: 1000 appropriated, 450 committed (500 - 100 + 50).
    conn().execute("INSERT INTO DESALD (NLANC, FICHA, DTLAN, VALOR) VALUES (0, 10, '01.03.2014', -100)");
    // The row was posted with NLANC 0, so its key has to be looked up. The highest key is the
    // right one because the fixture puts no rows into DESALD.
    const int nlanc = conn().scalar("SELECT MAX(NLANC) FROM DESALD").toInt();
    // The new value replaces the -100 and is not added to it. 1000 - 600 = 400 would fall below
    // the 450 committed, so it is refused; 1000 - 550 = 450 just covers the commitments and is
    // allowed, so the limit itself is still valid.
    EXPECT_THROW(conn().execute("UPDATE DESALD SET VALOR = -600 WHERE NLANC = ?", {nlanc}), db::DbError);
    EXPECT_NO_THROW(conn().execute("UPDATE DESALD SET VALOR = -550 WHERE NLANC = ?", {nlanc}));
    conn().execute("ALTER TRIGGER TU_DESALD_SALDOFICHA INACTIVE");
    EXPECT_NO_THROW(conn().execute("UPDATE DESALD SET VALOR = -600 WHERE NLANC = ?", {nlanc}));
    conn().execute("ALTER TRIGGER TU_DESALD_SALDOFICHA ACTIVE");
}

// Collection 60 is linked to transfer 50 by its TRANSFENTIDADE column. With the trigger active, a
// new date on the transfer must be copied to the linked collection.
TEST_F(SchemaFixtureTest, TransferDateCarriesItsCollectionsAlong) {
    conn().execute("INSERT INTO TRANSFENTIDADE (TRANSFENTIDADE, DTLAN, VALOR) VALUES (50, '10.01.2014', 30)");
    conn().execute(
        "INSERT INTO RECEIT (NLANC, FICHA, DTLAN, VAREC, TRANSFENTIDADE) VALUES (60, 5, '10.01.2014', 30, "
        "50)");
    conn().execute("UPDATE TRANSFENTIDADE SET DTLAN = '12.01.2014' WHERE TRANSFENTIDADE = 50");
    EXPECT_EQ(conn().scalar("SELECT DTLAN FROM RECEIT WHERE NLANC = 60").toDate(), QDate(2014, 1, 12));
    conn().execute("ALTER TRIGGER TU_TRANSFENTIDADE INACTIVE");
    conn().execute(
        "UPDATE TRANSFENTIDADE SET DTLAN = '13.01.2014', IDEXTRAANULADO_MS2 = 60 WHERE TRANSFENTIDADE = 50");
    // The transfer now stands at the 13th, but with the trigger off the collection must keep the
    // 12th from the update before.
    EXPECT_EQ(conn().scalar("SELECT DTLAN FROM RECEIT WHERE NLANC = 60").toDate(), QDate(2014, 1, 12));
    conn().execute("ALTER TRIGGER TU_TRANSFENTIDADE ACTIVE");
}

// The fixture has three payments, for commitments 1, 3 and 4, and the rows follow in that order.
// Commitment 5 is liquidated but unpaid, so it has no row. The last row is the extra-budget
// commitment, which the view must not filter out.
TEST_F(SchemaFixtureTest, ViewvapagListsEachPaymentWithItsCommitment) {
    const auto rows = conn().queryAll(
        "SELECT PKEMP, NUMSUB, DTPAG, VAPAG, FICHA, NEMPG, TPEM FROM VIEWVAPAG ORDER BY PKEMP, NUMSUB");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0].toInt(), 1);
    EXPECT_EQ(money(rows[0][3]), "200.00");
    EXPECT_EQ(rows[0][4].toInt(), 10);
    EXPECT_EQ(rows[2][6].toString(), "EX");
}

}  // namespace
