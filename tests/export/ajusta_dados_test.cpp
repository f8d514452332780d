/*
 * Runs the data adjustment that precedes a generation against a temporary database and checks the
 * rows it leaves behind. The fixture fills the tables, then hands the file to a data module of its
 * own, and the checks read through that module's connection. The month, entity and year in kit_
 * steer each run, so tests change those fields and run again. Covered are document numbering, the
 * court fields of bank accounts, and the moving of discounts with its locks and its rollback.
 */
#include "export/ajusta_dados.h"
#include "data/data_module.h"
#include "export/gera_ordax.h"
#include "recording_view.h"
#include "run_fixture.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The prefeitura (1, journal locked on 31/03/2025) with one expense item, one commitment and its
// liquidations; the engine set for March 2025.
class AjusteTest : public testsupport::SchemaTest {
  protected:
    void SetUp() override {
        SchemaTest::SetUp();
        preparaBaseGeracao(conn());
        conn().execute("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA) VALUES (10, 1, 'N')");
        conn().execute(
            "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM) VALUES (100, 10, 1, '2025-02-01', 500)");
        // The rows are in place, so the schema connection is released before the data module opens
        // the same file.
        conn().disconnect();
        dm_ = std::make_unique<TDM>();
        // The hook is removed so that connecting uses the path set on the next line and not one
        // worked out from the settings.
        dm_->Conexao.beforeConnect = nullptr;
        dm_->Conexao.params().database = db_->path();
        kit_ = std::make_unique<GeraOrdax>(view_, dm_->CdsAux);
        kit_->EmpresaGeracao = "1";
        kit_->AnoExercicio = "2025";
        kit_->MesReferencia = "03";
    }
    void TearDown() override { dm_.reset(); }

    // Connects on first use and again if a run has closed the connection, so helpers can be called
    // at any point of a test.
    db::Connection& db() {
        if (!dm_->Conexao.connected()) dm_->Conexao.connect();
        return dm_->Conexao;
    }
    // Adds one liquidation of commitment 100. The amount goes into the SQL unquoted, so "-5" makes
    // an annulment, and a null doc becomes SQL NULL. The document text is decoded as UTF-8 because
    // of kinds such as DIÁRIA.
    void liquidacao(int numsub, const char* data, const char* valor, const char* doc) {
        db().execute(
            QStringLiteral(
                "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM, DOC) VALUES (100, %1, '%2', %3, %4)")
                .arg(numsub)
                .arg(QLatin1String(data), QLatin1String(valor),
                     doc ? QStringLiteral("'%1'").arg(QString::fromUtf8(doc)) : QStringLiteral("NULL")));
    }
    // Returned as a variant, so that a row never numbered (NULL) can be told from one holding a
    // number.
    QVariant numero(int numsub) {
        return db().scalar(
            QStringLiteral("SELECT NUMERODOC FROM VIEWLIQ WHERE PKEMP = 100 AND NUMSUB = %1").arg(numsub));
    }
    // One text per counter: kind, last number given, and the month its numbering began, as in
    // "RECIBO 2500000002 3". Sorting by kind keeps the comparison stable.
    QStringList contadores() {
        QStringList l;
        for (const QVariantList& r : db().queryAll(
                 "SELECT TIPO_CONTROLE, CONTROLE, MES_INICIO FROM TCE_CONTROLE ORDER BY TIPO_CONTROLE"))
            l << r[0].toString() + ' ' + r[1].toString() + ' ' + r[2].toString();
        return l;
    }
    // Builds a new AjustaDados each time, so what passes from one run to the next is in the
    // database, kit_ and dm_.
    bool ajusta(bool detalhamento = false) {
        return AjustaDados(*kit_, *dm_).Ajusta_Dados_Geracao(detalhamento);
    }

    std::unique_ptr<TDM> dm_;
    RecordingView view_;
    // Declared after view_, which it is built on, so that it is destroyed first.
    std::unique_ptr<GeraOrdax> kit_;
};

TEST_F(AjusteTest, FirstMonthNumbersDocumentsAndRunningItAgainChangesNothing) {
    liquidacao(1, "2025-03-05", "50", "RECIBO");
    liquidacao(2, "2025-03-06", "20", "NOTA FISCAL");
    liquidacao(3, "2025-03-07", "30", "FOLHA DE PAGAMEN");
    liquidacao(4, "2025-03-08", "10", "CHEQUE");  // not a numbered kind
    liquidacao(5, "2025-03-09", "-5", "RECIBO");  // annulment
    liquidacao(6, "2025-03-10", "15", "DIÁRIA");
    liquidacao(7, "2025-04-02", "25", "RECIBO");       // next month
    liquidacao(8, "2025-02-10", "40", "RECIBO");       // earlier month, with its fiscal note
    liquidacao(9, "2025-01-15", "12", "NOTA FISCAL");  // earlier fiscal note: never numbered
    liquidacao(10, "2025-02-11", "8", "BILHETE PASSAGEM");
    db().execute("INSERT INTO NOTA (PKEMP, NUMSUB, NOTA) VALUES (100, 8, 'NF-000123')");

    // The second pass must find the numbered rows and leave both them and the counters unchanged.
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        EXPECT_TRUE(ajusta());
        EXPECT_EQ(contadores(),
                  QStringList({"CUPOM 2500000000 3", "FOLHA 2500000001 3", "RECIBO 2500000002 3"}));
        // A number is the two-digit year and eight digits of sequence. RECIBO numbers row 1 and
        // then row 6, a DIÁRIA; FOLHA counts separately, so row 3 can carry the same number as row
        // 1.
        EXPECT_EQ(numero(1).toLongLong(), 2500000001LL);
        EXPECT_EQ(numero(6).toLongLong(), 2500000002LL);
        EXPECT_EQ(numero(3).toLongLong(), 2500000001LL);
        EXPECT_TRUE(numero(2).isNull());
        EXPECT_TRUE(numero(4).isNull());
        EXPECT_TRUE(numero(5).isNull());
        EXPECT_TRUE(numero(7).isNull());
        // Earlier months: commitment key, instalment and fiscal-note number.
        EXPECT_EQ(numero(8).toLongLong(), 1008123LL);
        // Row 8 is 100, 8 and 123, the last from NF-000123 without its letters and leading zeros.
        // Row 10 has no fiscal note and ends in 0: 100, 10, 0.
        EXPECT_EQ(numero(10).toLongLong(), 100100LL);
        EXPECT_TRUE(numero(9).isNull());
    }

    // April continues from the stored counters and leaves the earlier months alone.
    kit_->MesReferencia = "04";
    liquidacao(11, "2025-01-20", "9", "RECIBO");
    EXPECT_TRUE(ajusta());
    EXPECT_EQ(numero(7).toLongLong(), 2500000003LL);
    // The March run filled January and February rows because numbering began then; an April run
    // does not fill a January row added later.
    EXPECT_TRUE(numero(11).isNull());
    EXPECT_EQ(contadores(), QStringList({"CUPOM 2500000000 3", "FOLHA 2500000001 3", "RECIBO 2500000003 3"}));
}

TEST_F(AjusteTest, CounterThatNeverNumberedStartsTheYearsNumbering) {
    // March had nothing to number: its rows stayed at '0'.
    EXPECT_TRUE(ajusta());
    EXPECT_EQ(contadores(), QStringList({"CUPOM 0 3", "FOLHA 0 3", "RECIBO 0 3"}));
    kit_->MesReferencia = "04";
    liquidacao(1, "2025-04-05", "50", "RECIBO");
    EXPECT_TRUE(ajusta());
    // The counter stood at 0, yet the first number is not 1: the year part is put in front when
    // numbering really starts.
    EXPECT_EQ(numero(1).toLongLong(), 2500000001LL);
}

// A missing month skips the numbering but still fills the bank account fields; a missing entity
// skips both. Neither is an error, and the run returns true.
TEST_F(AjusteTest, RunWithoutMonthOrEntityTouchesNothing) {
    liquidacao(1, "2025-03-05", "50", "RECIBO");
    db().execute("INSERT INTO DESCON (CONTA, EMPRESA, CLASSPI, AGENCIA) VALUES ('12345-6', 1, '1', '12-3')");
    kit_->MesReferencia.clear();  // an annual run
    EXPECT_TRUE(ajusta());
    EXPECT_TRUE(contadores().isEmpty());
    EXPECT_TRUE(numero(1).isNull());
    EXPECT_EQ(db().scalar("SELECT CONTA_XML FROM DESCON").toString(), "000000012345");

    // Emptied again, so the second run would have something to fill if it wrongly went on.
    db().execute("UPDATE DESCON SET CONTA_XML = NULL");
    kit_->EmpresaGeracao.clear();  // no entity of court type 1
    kit_->MesReferencia = "03";
    EXPECT_TRUE(ajusta(true));
    EXPECT_TRUE(contadores().isEmpty());
    EXPECT_TRUE(db().scalar("SELECT CONTA_XML FROM DESCON").isNull());
}

// Classes 1 and 2 are filled, class 3 and a blank class are not, nor are accounts of entity 2. An
// account that already has CONTA_XML is left whole, even with its branch field empty.
TEST_F(AjusteTest, FillsCourtFieldsOfBankAccountsOnly) {
    db().execute("INSERT INTO DESCON (CONTA, EMPRESA, CLASSPI, AGENCIA) VALUES ('12345-6', 1, '1', '12-3')");
    db().execute("INSERT INTO DESCON (CONTA, EMPRESA, CLASSPI, AGENCIA) VALUES ('7 8', 1, '2', '99')");
    db().execute("INSERT INTO DESCON (CONTA, EMPRESA, CLASSPI, AGENCIA) VALUES ('1006', 1, '3', '1')");
    db().execute("INSERT INTO DESCON (CONTA, EMPRESA, CLASSPI, AGENCIA) VALUES ('1007', 1, '', '1')");
    db().execute(
        "INSERT INTO DESCON (CONTA, EMPRESA, CLASSPI, AGENCIA, CONTA_XML) VALUES ('555-1', 1, '1', '1', "
        "'X')");
    db().execute("INSERT INTO DESCON (CONTA, EMPRESA, CLASSPI, AGENCIA) VALUES ('2001-0', 2, '1', '1')");
    EXPECT_TRUE(ajusta());
    const auto rows =
        db().queryAll("SELECT CONTA, AGENCIA_XML, CONTA_XML, DV_CONTA_XML FROM DESCON ORDER BY CONTA");
    QStringList l;
    for (const QVariantList& r : rows)
        l << r[0].toString() + '|' + r[1].toString() + '|' + r[2].toString() + '|' + r[3].toString();
    // From 12345-6 the last digit, 6, becomes the check digit and 12345 is padded to twelve
    // places. Branch 12-3 becomes 0123, and account "7 8" splits into 7 and 8.
    EXPECT_EQ(l, QStringList({"1006|||", "1007|||", "12345-6|0123|000000012345|6", "2001-0|||", "555-1||X|",
                              "7 8|0099|000000000007|8"}));

    // The municipality that does not use the court's fields gets none.
    db().execute(
        "UPDATE DESCON SET AGENCIA_XML = NULL, CONTA_XML = NULL, DV_CONTA_XML = NULL WHERE CONTA = "
        "'12345-6'");
    db().execute("UPDATE CADCLI SET CONTATCE = 'N'");
    EXPECT_TRUE(ajusta());
    EXPECT_TRUE(db().scalar("SELECT CONTA_XML FROM DESCON WHERE CONTA = '12345-6'").isNull());
}

// Adds a cash account CX, locked on its own earlier date, and a bank account BK without a lock.
// Both have CONTA_XML set already, so the filling of court fields passes them by.
class DescontosTest : public AjusteTest {
  protected:
    void SetUp() override {
        AjusteTest::SetUp();
        db().execute(
            "INSERT INTO DESCON (CONTA, EMPRESA, CLASSPI, CONTA_XML, TRAVA_CONC_USUARIO) "
            "VALUES ('CX', 1, '3', 'X', '2025-02-28')");
        db().execute("INSERT INTO DESCON (CONTA, EMPRESA, CLASSPI, CONTA_XML) VALUES ('BK', 1, '1', 'X')");
        // Order 1: paid from BK, its discount on the cash account. Order 2: discount on BK.
        db().execute(
            "INSERT INTO CHEQORD (ORDPG, CHEQORD, CHEQN, CONTA, CONTAD) VALUES (1, 1, '123', 'BK', 7)");
        db().execute(
            "INSERT INTO CHEQORD (ORDPG, CHEQORD, CHEQN, CONTA, CONTAD) VALUES (1, 2, 'DESCON', 'CX', 1)");
        db().execute(
            "INSERT INTO CHEQORD (ORDPG, CHEQORD, CHEQN, CONTA, CONTAD) VALUES (2, 1, '124', 'BK', 7)");
        db().execute(
            "INSERT INTO CHEQORD (ORDPG, CHEQORD, CHEQN, CONTA, CONTAD) VALUES (2, 2, 'DESCON', 'BK', 7)");
        db().execute(
            "INSERT INTO ORDCRE (ORDPG, NOME, CONTA, CONTAD) VALUES (1, 'Receita Desc. INSS', 'CX', 1)");
        db().execute("INSERT INTO ORDCRE (ORDPG, NOME, CONTA, CONTAD) VALUES (1, 'Outro credito', 'CX', 1)");
        // Ties order 1 to instalment 1 of commitment 100, the key the DESCSUB row carries; that
        // row has no order number of its own.
        db().execute("INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB) VALUES (1, 100, 1)");
        db().execute(
            "INSERT INTO DESCSUB (PKEMP, NUMSUB, FICHA, CONTA, CONTAD) VALUES (100, 1, 500, 'CX', 1)");
    }
    // Flattens the account pairs of three tables into one line, so that a single comparison also
    // shows rows that should not have moved. COALESCE matters because joining text with NULL would
    // make the whole row NULL.
    QString contas() {
        QStringList l;
        for (const char* sql :
             {"SELECT ORDPG || '/' || CHEQORD || ':' || CONTA || ':' || COALESCE(CONTAD, '') FROM "
              "CHEQORD ORDER BY ORDPG, CHEQORD",
              "SELECT NOME || ':' || CONTA || ':' || CONTAD FROM ORDCRE ORDER BY NOME",
              "SELECT 'DESCSUB:' || CONTA || ':' || CONTAD FROM DESCSUB"})
            for (const QVariantList& r : db().queryAll(sql)) l << r[0].toString();
        return l.join(' ');
    }
    // The entity's lock comes first, then each account's. A NULL date prints as nothing, so an
    // entity without a lock gives a line that starts with a blank.
    QString travas() {
        QStringList l{
            db().scalar("SELECT TRAVA FROM TABEMPRESA WHERE EMPRESA = 1").toDate().toString(Qt::ISODate)};
        for (const QVariantList& r :
             db().queryAll("SELECT CONTA, TRAVA_CONC_USUARIO FROM DESCON WHERE EMPRESA = 1 ORDER BY CONTA"))
            l << r[0].toString() + '=' + r[1].toDate().toString(Qt::ISODate);
        return l.join(' ');
    }
    const QString antes_ =
        "1/1:BK:7 1/2:CX:1 2/1:BK:7 2/2:BK:7 Outro credito:CX:1 Receita Desc. INSS:CX:1 DESCSUB:CX:1";
};

TEST_F(DescontosTest, MovesDiscountsOfTheCashAccountAndRestoresTheLock) {
    EXPECT_TRUE(ajusta(false));
    EXPECT_EQ(contas(), antes_);  // only with "Adaptar movimentação bancária..."

    EXPECT_TRUE(ajusta(true));
    // The discount of order 1 takes the account pair of its cheque, BK:7, in all three tables.
    // "Outro credito" is no discount and stays on CX, and order 2 was on BK already.
    EXPECT_EQ(contas(),
              "1/1:BK:7 1/2:BK:7 2/1:BK:7 2/2:BK:7 Outro credito:CX:1 Receita Desc. INSS:BK:7 DESCSUB:BK:7");
    // Both accounts end on the entity's date: CX loses its earlier 28/02 and BK gains a lock it
    // did not have.
    EXPECT_EQ(travas(), "2025-03-31 BK=2025-03-31 CX=2025-03-31");
}

TEST_F(DescontosTest, EntityWithoutLockKeepsNone) {
    db().execute("UPDATE TABEMPRESA SET TRAVA = NULL WHERE EMPRESA = 1");
    EXPECT_TRUE(ajusta(true));
    // CX had a lock of its own before the run; with none on the entity, it ends without one too.
    EXPECT_EQ(travas(), " BK= CX=");
}

TEST_F(DescontosTest, FailureRollsBackEverythingAndKeepsTheLock) {
    // The counters cannot be created: the last part fails after the moves.
    db().execute("CREATE EXCEPTION E_TESTE 'sem contadores'");
    db().execute(
        "CREATE TRIGGER TCE_CONTROLE_FALHA FOR TCE_CONTROLE ACTIVE BEFORE INSERT POSITION 0 AS "
        "BEGIN EXCEPTION E_TESTE; END");
    // Gives the filling of court fields something to do, so the last check can show that this work
    // is undone as well.
    db().execute("UPDATE DESCON SET CONTA_XML = NULL WHERE CONTA = 'BK'");
    EXPECT_ANY_THROW(ajusta(true));
    // The error reaches the caller, but no transaction may stay open behind it, or the checks
    // below would read uncommitted rows.
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(contas(), antes_);
    // The dates are those from before the run, CX on its own 28/02 and BK with none, so changes to
    // the locks are undone together with the moves.
    EXPECT_EQ(travas(), "2025-03-31 BK= CX=2025-02-28");
    EXPECT_TRUE(db().scalar("SELECT CONTA_XML FROM DESCON WHERE CONTA = 'BK'").isNull());
}

}  // namespace
