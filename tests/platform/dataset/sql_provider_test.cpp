#include "dataset_fixtures.h"

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/sql_provider.h"
#include "platform/dataset/work_pulse.h"
#include "platform/db/script_runner.h"
#include "platform/db/statement.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <future>
#include <set>
#include <thread>

using namespace ds;
using dstest::dec;

namespace {

class ProviderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        db_ = testsupport::TempDatabase::empty();
        conn().execute(
            "CREATE TABLE RESPONSAVEIS (CODIGO INTEGER NOT NULL PRIMARY KEY, EMPRESA INTEGER, "
            "NOME VARCHAR(40) NOT NULL, CARGO CHAR(10), VALOR NUMERIC(15,2), DTINICIO DATE, OBS BLOB "
            "SUB_TYPE TEXT)");
        conn().execute(
            "INSERT INTO RESPONSAVEIS VALUES (1, 10, 'ANA', 'PREFEITO', 100.50, '2014-01-01', 'obs')");
        conn().execute("INSERT INTO RESPONSAVEIS VALUES (2, 10, 'BRUNO', NULL, NULL, NULL, NULL)");
        conn().execute(
            "INSERT INTO RESPONSAVEIS VALUES (3, 20, 'CARLA', 'CONTADOR', 0.10, '2014-02-01', NULL)");
    }
    db::Connection& conn() { return db_->connection(); }
    QStringList names() {
        QStringList out;
        for (const auto& r : conn().queryAll("SELECT NOME FROM RESPONSAVEIS ORDER BY CODIGO"))
            out << r[0].toString();
        return out;
    }
    void openAll(ClientDataset& d, SqlProvider& p) {
        d.setProvider(&p);
        d.setCommandText("SELECT * FROM RESPONSAVEIS ORDER BY CODIGO");
        d.open();
    }
    std::unique_ptr<testsupport::TempDatabase> db_;
};

// Sets field `campo` of the current row to `valor`, or deletes the row when `valor` is null, and
// applies the change with no error limit: the errors, the message of the last refusal in `motivo`.
int aplica(ClientDataset& d, const char* campo, const QVariant& valor, QString& motivo) {
    d.onReconcileError = [&motivo](ClientDataset&, const ReconcileInfo& info) {
        motivo = info.message;
        return ReconcileAction::Skip;
    };
    if (valor.isValid()) {
        d.edit();
        d.fieldByName(QString::fromLatin1(campo)).setValue(valor);
        d.post();
    } else {
        d.deleteRecord();
    }
    return d.applyUpdates(-1);
}

}  // namespace

TEST_F(ProviderTest, FetchBuildsFieldsFromTheColumnsWithParameters) {
    SqlProvider p(conn());
    ClientDataset d(QStringLiteral("CdsResponsavel"));
    d.setProvider(&p);
    d.setCommandText(
        "SELECT CODIGO, NOME, CARGO, VALOR, DTINICIO, OBS FROM RESPONSAVEIS WHERE EMPRESA = :EMPRESA ORDER "
        "BY CODIGO");
    d.setParam("EMPRESA", 10);
    d.open();
    ASSERT_EQ(d.recordCount(), 2);
    EXPECT_EQ(d.fieldByName("NOME").dataType(), FieldType::String);
    EXPECT_EQ(d.fieldByName("NOME").size(), 40);
    EXPECT_EQ(d.fieldByName("CARGO").dataType(), FieldType::FixedChar);
    EXPECT_EQ(d.fieldByName("CARGO").asString(), "PREFEITO  ");
    EXPECT_EQ(d.fieldByName("VALOR").dataType(), FieldType::Bcd);
    EXPECT_EQ(d.fieldByName("VALOR").asDecimal(), dec("100.50"));
    EXPECT_EQ(d.fieldByName("DTINICIO").asDate(), QDate(2014, 1, 1));
    EXPECT_EQ(d.fieldByName("OBS").asString(), "obs");
    EXPECT_TRUE(d.fieldByName("NOME").required());
    d.next();
    EXPECT_TRUE(d.fieldByName("VALOR").isNull());

    // Fields defined beforehand keep their types; a missing column is reported by name.
    ClientDataset typed(QStringLiteral("CdsTyped"));
    typed.addField(FieldDef::make("CODIGO", FieldType::Integer));
    typed.addField(FieldDef::make("VALOR", FieldType::Currency));
    typed.setProvider(&p);
    typed.setCommandText("SELECT CODIGO, VALOR FROM RESPONSAVEIS ORDER BY CODIGO");
    typed.open();
    EXPECT_EQ(typed.fieldByName("VALOR").dataType(), FieldType::Currency);
    EXPECT_EQ(typed.sum("VALOR").value<db::Decimal>(), dec("100.60"));
    typed.close();
    typed.setCommandText("SELECT CODIGO FROM RESPONSAVEIS");
    try {
        typed.open();
        ADD_FAILURE();
    } catch (const DatasetError& e) {
        EXPECT_EQ(e.message(), "CdsTyped: Field 'VALOR' not found");
    }
    typed.setCommandText("SELECT CODIGO, NOME AS VALOR FROM RESPONSAVEIS");
    try {
        typed.open();
        ADD_FAILURE();
    } catch (const DatasetError& e) {
        EXPECT_EQ(e.message(), "CdsTyped: Field 'VALOR' is not of the expected type");
    }
}

TEST_F(ProviderTest, InsertChangeAndDeleteByKeyAndByAllValues) {
    for (auto mode : {SqlProvider::UpdateMode::WhereKeyOnly, SqlProvider::UpdateMode::WhereAll}) {
        SetUp();
        SqlProvider p(conn());
        p.setUpdateMode(mode);
        ClientDataset d(QStringLiteral("CdsResponsavel"));
        openAll(d, p);
        d.first();
        d.edit();
        d.fieldByName("NOME").setAsString("ANA MARIA");
        d.post();
        d.next();  // BRUNO, with NULLs that the all-values WHERE must match with IS NULL
        d.edit();
        d.fieldByName("VALOR").setAsString("5,25");
        d.post();
        d.last();
        d.deleteRecord();
        d.append();
        d.fieldByName("CODIGO").setAsInteger(4);
        d.fieldByName("NOME").setAsString("DIEGO");
        d.fieldByName("DTINICIO").setAsString("31/12/2014");
        d.post();
        EXPECT_EQ(d.changeCount(), 4);
        EXPECT_EQ(d.applyUpdates(0), 0);
        EXPECT_EQ(d.changeCount(), 0);
        EXPECT_EQ(names(), QStringList({"ANA MARIA", "BRUNO", "DIEGO"}));
        EXPECT_EQ(conn().scalar("SELECT VALOR FROM RESPONSAVEIS WHERE CODIGO = 2").value<db::Decimal>(),
                  dec("5.25"));
        EXPECT_EQ(conn().scalar("SELECT DTINICIO FROM RESPONSAVEIS WHERE CODIGO = 4").toDate(),
                  QDate(2014, 12, 31));
    }
}

TEST_F(ProviderTest, ARowChangedUnderneathFailsAndTheOthersApply) {
    SqlProvider p(conn());  // all values
    ClientDataset d(QStringLiteral("CdsResponsavel"));
    openAll(d, p);
    conn().execute("UPDATE RESPONSAVEIS SET NOME = 'OUTRO' WHERE CODIGO = 2");
    for (d.first(); !d.eof(); d.next()) {
        d.edit();
        d.fieldByName("EMPRESA").setAsInteger(99);
        d.post();
    }
    std::vector<ReconcileInfo> seen;
    d.onReconcileError = [&](ClientDataset& ds, const ReconcileInfo& info) {
        seen.push_back(info);
        EXPECT_EQ(ds.fieldByName("CODIGO").asInteger(), 2);  // positioned on the failed row
        return ReconcileAction::Skip;
    };
    EXPECT_EQ(d.applyUpdates(-1), 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, UpdateKind::Modify);
    EXPECT_EQ(seen[0].message, "Record not found or changed by another user");
    EXPECT_EQ(d.changeCount(), 1);  // only the failed row stays in the log
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM RESPONSAVEIS WHERE EMPRESA = 99").toInt(), 2);
    EXPECT_EQ(conn().scalar("SELECT EMPRESA FROM RESPONSAVEIS WHERE CODIGO = 2").toInt(), 10);

    // The same change by key only goes through.
    p.setUpdateMode(SqlProvider::UpdateMode::WhereKeyOnly);
    EXPECT_EQ(d.applyUpdates(0), 0);
    EXPECT_EQ(conn().scalar("SELECT EMPRESA FROM RESPONSAVEIS WHERE CODIGO = 2").toInt(), 99);
}

// Rows equal in every column of a table without a key, those the dataset did not read included:
// deleting or changing one of them touches exactly one. Rows that differ in a column not read, or
// that hold a blob, touching more rows are still refused, and nothing changes.
TEST_F(ProviderTest, OneOfIdenticalRowsIsDeletedOrChangedAloneAndDistinctRowsAreRefused) {
    struct Caso {
        const char* nome;
        const char* tabela;    // columns of the table, no key
        const char* linhas;    // the rows, each "(values)"; the first two match the change
        const char* consulta;  // what the dataset reads
        bool altera;           // change the first row instead of deleting it
        int restam;            // rows of the table afterwards that the WHERE finds
        int erros;
    };
    const Caso casos[] = {
        {"identical, deleted", "A INTEGER, B VARCHAR(10), C DATE",
         "(1, 'X', '2025-01-02');(1, 'X', '2025-01-02')", "SELECT * FROM DUP", false, 1, 0},
        {"identical with nulls, changed", "A INTEGER, B VARCHAR(10), C DATE",
         "(1, NULL, NULL);(1, NULL, NULL)", "SELECT * FROM DUP", true, 1, 0},
        {"a column not read", "A INTEGER, B VARCHAR(10), C DATE",
         "(1, 'X', '2025-01-02');(1, 'Y', '2025-01-02')", "SELECT A, C FROM DUP", false, 2, 1},
        {"a column not read, equal in both, changed", "A INTEGER, B VARCHAR(10), C DATE",
         "(1, 'X', '2025-01-02');(1, 'X', '2025-01-02')", "SELECT A, C FROM DUP", true, 1, 0},
        {"columns not read, equal in both, deleted", "A INTEGER, B NUMERIC(15,2), C TIMESTAMP",
         "(1, 10.25, '2025-01-02 10:00:00.1234');(1, 10.25, '2025-01-02 10:00:00.1234')", "SELECT A FROM DUP",
         false, 1, 0},
        {"a column not read differs in its tenths of a millisecond", "A INTEGER, C TIMESTAMP",
         "(1, '2025-01-02 10:00:00.1230');(1, '2025-01-02 10:00:00.1234')", "SELECT A FROM DUP", true, 2, 1},
        {"a blob differs", "A INTEGER, B VARCHAR(10), C BLOB SUB_TYPE TEXT",
         "(1, 'X', 'um');(1, 'X', 'dois')", "SELECT * FROM DUP", false, 2, 1},
        {"a blob, even when equal", "A INTEGER, B VARCHAR(10), C BLOB SUB_TYPE TEXT",
         "(1, 'X', 'um');(1, 'X', 'um')", "SELECT * FROM DUP", true, 2, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conn().execute(QStringLiteral("CREATE TABLE DUP (%1)").arg(QString::fromUtf8(c.tabela)));
        for (const QString& l : QString::fromUtf8(c.linhas).split(';'))
            conn().execute(QStringLiteral("INSERT INTO DUP VALUES ") + l);
        conn().execute("INSERT INTO DUP (A) VALUES (2)");  // a row the WHERE never finds
        {
            SqlProvider p(conn());
            ClientDataset d(QStringLiteral("CdsDup"));
            d.setProvider(&p);
            d.setCommandText(QString::fromUtf8(c.consulta) + QStringLiteral(" WHERE A = 1"));
            d.open();
            ASSERT_EQ(d.recordCount(), 2);
            QString motivo;
            EXPECT_EQ(aplica(d, "A", c.altera ? QVariant(3) : QVariant(), motivo), c.erros);
            EXPECT_EQ(motivo, c.erros ? QStringLiteral("Too many records changed: 2") : QString());
            EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM DUP WHERE A = 1").toInt(), c.restam);
            EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM DUP WHERE A = 3").toInt(),
                      c.altera && !c.erros ? 1 : 0);
            EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM DUP WHERE A = 2").toInt(), 1);
        }
        conn().execute("DROP TABLE DUP");
    }
}

// Rows that the database takes for equal but that differ in what the dataset read: the row shown
// is changed alone, or the change is refused when it cannot be told apart; never another row.
TEST_F(ProviderTest, ARowTheDatabaseTakesForAnotherIsNeverChangedInItsPlace) {
    struct Caso {
        const char* nome;
        const char* tabela;    // DUP's columns
        const char* linhas;    // inserted in this order
        const char* consulta;  // the rows of A = 1, the one to change first
        const char* objeto;    // "" for the table itself, else a view's definition over DUP
        bool altera;           // change A of the first row to 3 instead of deleting it
        const char* restam;    // the rows left with A = 1 (B, or the hidden column), by B's bytes
        bool recusado;
    };
    const Caso casos[] = {
        {"blanks at the end", "A INTEGER, B VARCHAR(10)", "(1, 'X ');(1, 'X')",
         "SELECT A, B, CHAR_LENGTH(B) AS L FROM DUP WHERE A = 1 ORDER BY 3", "", false, "X ", false},
        {"blanks at the end, changed", "A INTEGER, B VARCHAR(10)", "(1, 'X ');(1, 'X')",
         "SELECT A, B, CHAR_LENGTH(B) AS L FROM DUP WHERE A = 1 ORDER BY 3", "", true, "X ", false},
        {"another case under a case-blind collation", "A INTEGER, B VARCHAR(10) COLLATE WIN_PTBR",
         "(1, 'JOÃO');(1, 'joao')",
         "SELECT A, B FROM DUP WHERE A = 1 ORDER BY CAST(B AS VARCHAR(10) CHARACTER SET OCTETS) DESC", "", false,
         "JOÃO", false},
        {"instants within the same millisecond", "A INTEGER, B TIMESTAMP",
         "(1, '2025-01-02 10:00:00.1230');(1, '2025-01-02 10:00:00.1234')",
         "SELECT A, B FROM DUP WHERE A = 1 ORDER BY CAST(B AS VARCHAR(40)) DESC", "", false,
         "2025-01-02 10:00:00.1230;2025-01-02 10:00:00.1234", true},
        {"a view hiding the column that tells them apart", "A INTEGER, B VARCHAR(10), H VARCHAR(10)",
         "(1, 'X', 'h1');(1, 'X', 'h2')", "SELECT A, B FROM VDUP WHERE A = 1", "SELECT A, B FROM DUP", false,
         "h1;h2", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conn().execute(QStringLiteral("CREATE TABLE DUP (%1)").arg(QString::fromUtf8(c.tabela)));
        const bool visao = *c.objeto != 0;
        if (visao) conn().execute(QStringLiteral("CREATE VIEW VDUP (A, B) AS ") + QString::fromUtf8(c.objeto));
        for (const QString& l : QString::fromUtf8(c.linhas).split(';'))
            conn().execute(QStringLiteral("INSERT INTO DUP VALUES ") + l);
        {
            SqlProvider p(conn());
            ClientDataset d(QStringLiteral("CdsDup"));
            d.setProvider(&p);
            d.setCommandText(QString::fromUtf8(c.consulta));
            d.open();
            ASSERT_EQ(d.recordCount(), 2);
            QString motivo;
            d.first();
            EXPECT_EQ(aplica(d, "A", c.altera ? QVariant(3) : QVariant(), motivo), c.recusado ? 1 : 0);
            EXPECT_EQ(motivo, c.recusado ? QStringLiteral("Too many records changed: 2") : QString());
            const QString coluna = visao                                      ? QStringLiteral("H")
                                   : QString::fromUtf8(c.tabela).contains("TIMESTAMP") ? QStringLiteral("CAST(B AS VARCHAR(40))")
                                                                             : QStringLiteral("B");
            QStringList restam;
            for (const auto& r : conn().queryAll(QStringLiteral("SELECT ") + coluna +
                                                 QStringLiteral(" FROM DUP WHERE A = 1 ORDER BY 1")))
                restam << r[0].toString();
            EXPECT_EQ(restam.join(';'), QString::fromUtf8(c.restam));
            EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM DUP WHERE A = 3").toInt(), c.altera ? 1 : 0);
        }
        if (visao) conn().execute("DROP VIEW VDUP");
        conn().execute("DROP TABLE DUP");
    }
}

// Of two identical rows one is changed, and a trigger runs for that row alone: the statement is
// not run first on both and undone.
TEST_F(ProviderTest, OneOfIdenticalRowsIsChangedOnceAndItsTriggerRunsOnce) {
    conn().execute("CREATE SEQUENCE G_DUP");
    conn().execute("CREATE TABLE DUP (A INTEGER, B VARCHAR(10), N INTEGER)");
    db::runScript(conn(),
                  "SET TERM ^ ;\nCREATE TRIGGER DUP_BU FOR DUP BEFORE UPDATE AS BEGIN NEW.N = GEN_ID(G_DUP, 1); END^\n"
                  "SET TERM ; ^\n",
                  QStringLiteral("gatilho"));
    conn().execute("INSERT INTO DUP VALUES (1, 'X', NULL)");
    conn().execute("INSERT INTO DUP VALUES (1, 'X', NULL)");
    SqlProvider p(conn());
    ClientDataset d(QStringLiteral("CdsDup"));
    d.setProvider(&p);
    d.setCommandText("SELECT * FROM DUP");
    d.open();
    d.edit();
    d.fieldByName("B").setAsString("Y");
    d.post();
    EXPECT_EQ(d.applyUpdates(-1), 0);
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM DUP WHERE B = 'Y' AND N = 1").toInt(), 1);
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM DUP WHERE B = 'X' AND N IS NULL").toInt(), 1);
    EXPECT_EQ(conn().scalar("SELECT GEN_ID(G_DUP, 0) FROM RDB$DATABASE").toInt(), 1);
}

// An amount fits the column the database declares: the digits of NUMERIC(15,2) are 15, though
// the engine itself would store 17 there; a view's columns keep their table's.
TEST_F(ProviderTest, AmountsTakeThePrecisionTheColumnDeclares) {
    conn().execute(
        "CREATE TABLE VALORES (ID INTEGER NOT NULL PRIMARY KEY, V15 NUMERIC(15,2), V9 NUMERIC(9,2), "
        "V4 NUMERIC(4,1), D18 DECIMAL(18,4))");
    conn().execute("CREATE VIEW VVALORES (ID, V15) AS SELECT ID, V15 FROM VALORES");
    conn().execute("INSERT INTO VALORES (ID) VALUES (1)");
    struct Caso {
        const char* consulta;
        const char* campo;
        int digitos;
        const char* maior;    // typed and stored
        const char* passa;    // refused
        const char* faixa;    // the refusal's hint
    };
    const Caso casos[] = {
        {"SELECT * FROM VALORES", "V15", 15, "9.999.999.999.999,99", "10.000.000.000.000,00",
         "use um valor de -9.999.999.999.999,99 a 9.999.999.999.999,99"},
        {"SELECT * FROM VALORES", "V9", 9, "-9.999.999,99", "-10.000.000,00",
         "use um valor de -9.999.999,99 a 9.999.999,99"},
        {"SELECT * FROM VALORES", "V4", 4, "999,9", "1.000,0", "use um valor de -999,9 a 999,9"},
        {"SELECT * FROM VALORES", "D18", 18, "99.999.999.999.999,9999", "999.999.999.999.999,9999",
         "use um valor de -99.999.999.999.999,9999 a 99.999.999.999.999,9999"},
        {"SELECT * FROM VVALORES", "V15", 15, "9.999.999.999.999,99", "999.999.999.999.999,99",
         "use um valor de -9.999.999.999.999,99 a 9.999.999.999.999,99"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.consulta) + " " + c.campo);
        SqlProvider p(conn());
        ClientDataset d(QStringLiteral("CdsValores"));
        d.setProvider(&p);
        d.setCommandText(QString::fromUtf8(c.consulta));
        d.open();
        Field& f = d.fieldByName(QString::fromLatin1(c.campo));
        EXPECT_EQ(f.def().precision, c.digitos);
        d.edit();
        try {
            f.setTypedText(QString::fromUtf8(c.passa));
            ADD_FAILURE() << "taken: " << f.asString().toStdString();
        } catch (const DatasetError& e) {
            EXPECT_EQ(e.problemMessage(QStringLiteral("Valor")),
                      QStringLiteral("O campo \"Valor\" não aceita \"%1\": %2.")
                          .arg(QString::fromUtf8(c.passa), QString::fromUtf8(c.faixa)));
        }
        f.setTypedText(QString::fromUtf8(c.maior));
        d.post();
        ASSERT_EQ(d.applyUpdates(0), 0);
        const db::Decimal lido =
            conn().scalar(QStringLiteral("SELECT %1 FROM VALORES WHERE ID = 1").arg(QString::fromLatin1(c.campo)))
                .value<db::Decimal>();
        EXPECT_EQ(lido.toPtBr(), QString::fromUtf8(c.maior));
    }
}

// A row found by its db key is changed only while it is still the row read: a change another
// workstation commits after the search (here while the search beats its pulse) is refused, never
// overwritten, as by the all-values WHERE.
TEST_F(ProviderTest, ARowAnotherChangedAfterTheSearchIsRefusedByItsDbKey) {
    struct Caso {
        const char* nome;
        bool altera;         // change B to 'MEU' instead of deleting the row
        const char* outro;   // what the other workstation commits meanwhile
        const char* restam;  // the rows of the table afterwards, "A B" by A
    };
    const Caso casos[] = {
        {"changed", true, "UPDATE DUP SET B = 'OUTRO' WHERE A = 1", "1 OUTRO;2 Z"},
        {"deleted", false, "UPDATE DUP SET B = 'OUTRO' WHERE A = 1", "1 OUTRO;2 Z"},
        {"changed, the other changing another row", true, "UPDATE DUP SET B = 'W' WHERE A = 2", "1 MEU;2 W"},
    };
    db::Connection outra(conn().params());
    outra.connect();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conn().execute("CREATE TABLE DUP (A INTEGER, B VARCHAR(10))");  // no key: found by its db key
        conn().execute("INSERT INTO DUP VALUES (1, 'X')");
        conn().execute("INSERT INTO DUP VALUES (2, 'Z')");
        {
            SqlProvider p(conn());
            ClientDataset d(QStringLiteral("CdsDup"));
            d.setProvider(&p);
            d.setCommandText("SELECT A, B FROM DUP WHERE A = 1");
            d.open();
            QString motivo;
            bool feito = false;
            {
                const WorkPulse pulso(
                    [&] {
                        if (feito) return;
                        feito = true;
                        outra.startTransaction();
                        outra.execute(QString::fromUtf8(c.outro));
                        outra.commit();
                    },
                    0);
                const bool recusa = QString::fromUtf8(c.outro).endsWith("A = 1");
                EXPECT_EQ(aplica(d, "B", c.altera ? QVariant("MEU") : QVariant(), motivo), recusa ? 1 : 0);
                EXPECT_EQ(motivo,
                          recusa ? QStringLiteral("Record not found or changed by another user") : QString());
            }
            EXPECT_TRUE(feito);
            QStringList restam;
            for (const auto& r : conn().queryAll("SELECT A, B FROM DUP ORDER BY A"))
                restam << r[0].toString() + ' ' + r[1].toString();
            EXPECT_EQ(restam.join(';'), QString::fromUtf8(c.restam));
        }
        conn().execute("DROP TABLE DUP");
    }
}

// A float field over an exact column, or an exact field over a DOUBLE PRECISION one, on a table
// without a key: the row read is found by its amounts, compared exactly, and saved.
TEST_F(ProviderTest, AnAmountReadIntoAnotherKindOfNumberFindsItsRow) {
    conn().execute("CREATE TABLE DUPV (A INTEGER, V NUMERIC(15,2), D DOUBLE PRECISION, Q DECIMAL(18,4))");
    conn().execute("INSERT INTO DUPV VALUES (1, 100.10, 0.1, 1234.5678)");
    conn().execute("INSERT INTO DUPV VALUES (1, 100.11, 0.1, 1234.5678)");  // never found
    struct Caso {
        const char* nome;
        const char* coluna;
        FieldType tipo;
        bool apaga;
    };
    const Caso casos[] = {
        {"a float over NUMERIC(15,2)", "V", FieldType::Float, false},
        {"a float over DECIMAL(18,4)", "Q", FieldType::Float, false},
        {"an exact field over DOUBLE PRECISION", "D", FieldType::Bcd, false},
        {"a float over NUMERIC(15,2), deleted", "V", FieldType::Float, true},
    };
    int a = 1;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SqlProvider p(conn());
        ClientDataset d(QStringLiteral("CdsDupv"));
        d.addField(FieldDef::make("A", FieldType::Integer));
        d.addField(FieldDef::make(QString::fromLatin1(c.coluna), c.tipo, c.tipo == FieldType::Bcd ? 2 : 0));
        d.setProvider(&p);
        d.setCommandText(QStringLiteral("SELECT A, %1 FROM DUPV WHERE A = %2 AND V = 100.10")
                             .arg(QString::fromLatin1(c.coluna))
                             .arg(a));
        d.open();
        ASSERT_EQ(d.recordCount(), 1);
        QString motivo;
        EXPECT_EQ(aplica(d, "A", c.apaga ? QVariant() : QVariant(a + 1), motivo), 0);
        EXPECT_EQ(motivo, QString());
        EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM DUPV WHERE V = 100.10").toInt(), c.apaga ? 0 : 1);
        EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM DUPV WHERE V = 100.11 AND A = 1").toInt(), 1);
        if (!c.apaga) ++a;
    }
}

// A column widened by another program after the fetch (ALTER TABLE on another attachment) takes
// the amount that fits it now, typed or set, without the program starting again; one past the
// widened column is still refused with its range.
TEST_F(ProviderTest, AnAmountRefusedForItsDigitsIsCheckedAgainstTheColumnDeclaredNow) {
    conn().execute("CREATE TABLE VALORES (ID INTEGER NOT NULL PRIMARY KEY, V NUMERIC(9,2))");
    conn().execute("INSERT INTO VALORES VALUES (1, 0)");
    conn().execute("INSERT INTO VALORES VALUES (2, 0)");
    conn().execute("INSERT INTO VALORES VALUES (3, 0)");
    struct Caso {
        const char* nome;
        int id;
        bool digitado;       // typed in a control, else set by the program
        bool reaberto;       // the dataset fetched again after the change
        const char* valor;   // as typed
        const char* recusa;  // the box's range, "" when stored
    };
    const Caso casos[] = {
        {"typed, read before the change", 1, true, false, "10.000.000,00", ""},
        {"set, read again after the change", 2, false, true, "9.999.999.999.999,99", ""},
        {"typed past the widened column", 3, true, false, "10.000.000.000.000,00",
         "use um valor de -9.999.999.999.999,99 a 9.999.999.999.999,99"},
    };
    SqlProvider p(conn());
    std::vector<std::unique_ptr<ClientDataset>> lidos;
    for (const Caso& c : casos) {
        lidos.push_back(std::make_unique<ClientDataset>(QStringLiteral("CdsValores")));
        lidos.back()->setProvider(&p);
        lidos.back()->setCommandText(QStringLiteral("SELECT * FROM VALORES WHERE ID = %1").arg(c.id));
        lidos.back()->open();
        EXPECT_EQ(lidos.back()->fieldByName("V").def().precision, 9);
    }
    {
        db::Connection outra(conn().params());
        outra.connect();
        outra.execute("ALTER TABLE VALORES ALTER V TYPE NUMERIC(15,2)");
    }
    for (size_t i = 0; i < std::size(casos); ++i) {
        const Caso& c = casos[i];
        SCOPED_TRACE(c.nome);
        ClientDataset& d = *lidos[i];
        if (c.reaberto) {
            d.close();
            d.open();
        }
        d.edit();
        Field& f = d.fieldByName("V");
        const QString valor = QString::fromUtf8(c.valor);
        try {
            if (c.digitado)
                f.setTypedText(valor);
            else
                f.setAsDecimal(db::Decimal::parse(valor, db::Decimal::TextForm::Typed).value());
            EXPECT_STREQ(c.recusa, "");
        } catch (const DatasetError& e) {
            EXPECT_EQ(e.problemMessage(QStringLiteral("Valor")),
                      QStringLiteral("O campo \"Valor\" não aceita \"%1\": %2.")
                          .arg(valor, QString::fromUtf8(c.recusa)));
        }
        d.post();
        ASSERT_EQ(d.applyUpdates(0), 0);
        EXPECT_EQ(conn()
                      .scalar(QStringLiteral("SELECT V FROM VALORES WHERE ID = %1").arg(c.id))
                      .value<db::Decimal>()
                      .toPtBr(),
                  *c.recusa ? QStringLiteral("0,00") : valor);
    }
}

TEST_F(ProviderTest, ErrorLimitsZeroOneAndNoLimit) {
    // Two rows that fail (duplicate keys) among rows that apply.
    auto prepare = [&](ClientDataset& d, SqlProvider& p) {
        openAll(d, p);
        d.appendRecord({5, 10, "E1"});
        d.appendRecord({1, 10, "DUP1"});
        d.appendRecord({6, 10, "E2"});
        d.appendRecord({2, 10, "DUP2"});
        d.appendRecord({7, 10, "E3"});
    };
    auto count = [&] { return conn().scalar("SELECT COUNT(*) FROM RESPONSAVEIS").toInt(); };
    struct Case {
        int maxErrors;
        int errors;
        int rowsInTable;
        int changesLeft;
    } cases[] = {
        {0, 1, 3, 5},   // first failure stops; everything rolled back and kept in the log
        {1, 2, 3, 5},   // the second failure passes the limit: rolled back
        {-1, 2, 6, 2},  // no limit: the good rows are committed, the failed ones stay
        {2, 2, 6, 2},
    };
    for (const auto& c : cases) {
        SetUp();
        SqlProvider p(conn());
        ClientDataset d(QStringLiteral("CdsAux"));
        prepare(d, p);
        int reconciled = 0;
        d.onReconcileError = [&](ClientDataset&, const ReconcileInfo& info) {
            ++reconciled;
            EXPECT_EQ(info.iscCode, 335544665) << info.message.toStdString();  // unique key violation
            return ReconcileAction::Skip;
        };
        EXPECT_EQ(d.applyUpdates(c.maxErrors), c.errors) << c.maxErrors;
        EXPECT_EQ(reconciled, c.errors) << c.maxErrors;
        EXPECT_EQ(count(), c.rowsInTable) << c.maxErrors;
        EXPECT_EQ(d.changeCount(), c.changesLeft) << c.maxErrors;
        EXPECT_FALSE(conn().inTransaction());
    }
}

TEST_F(ProviderTest, InsideTheCallersTransactionNothingIsCommittedByTheLayer) {
    SqlProvider p(conn());
    ClientDataset d(QStringLiteral("CdsTceEnvio"));
    openAll(d, p);
    d.appendRecord({8, 10, "NOVO"});
    d.appendRecord({1, 10, "DUP"});
    conn().startTransaction();
    EXPECT_EQ(d.applyUpdates(-1), 1);
    EXPECT_TRUE(conn().inTransaction());
    EXPECT_EQ(d.changeCount(), 2);  // the caller may still roll back: nothing leaves the log
    conn().rollback();
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM RESPONSAVEIS").toInt(), 3);

    // The screen's pattern: cancel a failed deletion, correct the other failures.
    d.onReconcileError = [](ClientDataset& ds, const ReconcileInfo& info) {
        if (info.kind == UpdateKind::Delete) return ReconcileAction::Cancel;
        ds.edit();
        ds.fieldByName("CODIGO").setAsInteger(9);
        ds.post();
        return ReconcileAction::Correct;
    };
    conn().startTransaction();
    EXPECT_EQ(d.applyUpdates(-1), 1);
    conn().rollback();
    conn().startTransaction();
    EXPECT_EQ(d.applyUpdates(-1), 0);
    conn().commit();
    EXPECT_EQ(d.changeCount(), 0);
    EXPECT_EQ(names(), QStringList({"ANA", "BRUNO", "CARLA", "NOVO", "DUP"}));
}

TEST_F(ProviderTest, ReconcileCancelUndoesAFailedDeletion) {
    conn().execute("CREATE TABLE FILHO (ID INTEGER, PAI INTEGER REFERENCES RESPONSAVEIS(CODIGO))");
    conn().execute("INSERT INTO FILHO VALUES (1, 1)");
    SqlProvider p(conn());
    p.setUpdateMode(SqlProvider::UpdateMode::WhereKeyOnly);
    ClientDataset d(QStringLiteral("CdsResponsavel"));
    openAll(d, p);
    d.first();
    d.deleteRecord();
    d.onReconcileError = [](ClientDataset&, const ReconcileInfo& info) {
        EXPECT_EQ(info.iscCode, 335544466);
        EXPECT_TRUE(info.message.contains("FOREIGN KEY")) << info.message.toStdString();
        return ReconcileAction::Cancel;
    };
    EXPECT_EQ(d.applyUpdates(1), 1);
    EXPECT_EQ(d.changeCount(), 0);
    EXPECT_EQ(d.recordCount(), 3);
    d.first();
    EXPECT_EQ(d.fieldByName("NOME").asString(), "ANA");
}

TEST_F(ProviderTest, ExecuteRunsTheCommandText) {
    SqlProvider p(conn());
    ClientDataset aux(QStringLiteral("CdsAux"));
    aux.setProvider(&p);
    aux.setCommandText("UPDATE RESPONSAVEIS SET EMPRESA = :E WHERE EMPRESA = 10");
    aux.setParam("E", 11);
    EXPECT_EQ(aux.execute(), 2);
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM RESPONSAVEIS WHERE EMPRESA = 11").toInt(), 2);
}

TEST_F(ProviderTest, AScratchChainTakesTheColumnsOfEachNewCommand) {
    SqlProvider p(conn());
    ClientDataset aux(QStringLiteral("CdsAux"));
    aux.setProvider(&p);
    aux.setCommandText("SELECT NOME FROM RESPONSAVEIS ORDER BY CODIGO");
    aux.open();
    EXPECT_EQ(aux.fieldByName("NOME").asString(), "ANA");
    aux.close();
    aux.setCommandText("SELECT COUNT(*) AS TOTAL, MAX(EMPRESA) AS MAIOR FROM RESPONSAVEIS");
    aux.open();
    EXPECT_EQ(aux.fieldCount(), 2);
    EXPECT_EQ(aux.fieldByName("TOTAL").asInteger(), 3);
    EXPECT_EQ(aux.findField("NOME"), nullptr);

    // Fields the caller defined stay, and the command must supply them.
    ClientDataset own(QStringLiteral("CdsOwn"));
    own.setProvider(&p);
    own.addField(FieldDef::make("NOME", FieldType::String, 40));
    own.setCommandText("SELECT CODIGO FROM RESPONSAVEIS");
    EXPECT_THROW(own.open(), DatasetError);
}

// A query with parameters fetched again in the caller's transaction reuses its prepared statement
// and reads the new values' rows; once the transaction ends, nothing prepared is kept.
TEST_F(ProviderTest, AQueryRepeatedInTheCallersTransactionIsPreparedOnce) {
    const QString sql =
        QStringLiteral("SELECT NOME FROM RESPONSAVEIS WHERE EMPRESA = :EMPRESA ORDER BY CODIGO");
    SqlProvider p(conn());
    ClientDataset d;
    d.setProvider(&p);
    d.setCommandText(sql);
    conn().startTransaction();
    const struct {
        int empresa;
        QStringList nomes;
    } casos[] = {{10, {"ANA", "BRUNO"}}, {20, {"CARLA"}}, {30, {}}, {10, {"ANA", "BRUNO"}}};
    for (const auto& caso : casos) {
        d.close();
        d.setParam("EMPRESA", caso.empresa);
        d.open();
        QStringList nomes;
        for (d.first(); !d.eof(); d.next()) nomes << d.fieldByName("NOME").asString();
        EXPECT_EQ(nomes, caso.nomes) << caso.empresa;
    }
    std::unique_ptr<db::Statement> guardada = conn().takePrepared(sql);
    ASSERT_NE(guardada, nullptr);
    conn().keepPrepared(std::move(guardada));
    conn().commit();
    EXPECT_EQ(conn().takePrepared(sql), nullptr);
    // Outside a transaction of the caller's nothing is kept.
    d.close();
    d.open();
    EXPECT_EQ(d.recordCount(), 2);
    EXPECT_EQ(conn().takePrepared(sql), nullptr);
}

// A live pulse runs before the query of a fetch and after each of its rows (the innermost one,
// not inside its own action); without one a fetch runs nothing.
TEST_F(ProviderTest, FetchBeatsTheLivePulseBetweenRows) {
    SqlProvider p(conn());
    ClientDataset d;
    const auto reabre = [&] {
        d.close();
        openAll(d, p);
    };
    reabre();  // no pulse

    int externo = 0, interno = 0, dentro = 0;
    {
        const WorkPulse fora([&] { ++externo; }, 0);
        {
            const WorkPulse pulso(
                [&] {
                    ++interno;
                    WorkPulse::beat();  // not again inside its own action
                    ++dentro;
                },
                0);
            reabre();
        }
        // Before the query, after each of the 3 rows read and each loaded into the dataset.
        EXPECT_EQ(interno, 7);
        EXPECT_EQ(dentro, 7);
        EXPECT_EQ(externo, 0);
        reabre();
        EXPECT_EQ(externo, 7);
    }
    reabre();
    EXPECT_EQ(externo, 7);
    EXPECT_EQ(d.recordCount(), 3);

    // With an interval, only once it has passed.
    int lento = 0;
    const WorkPulse pulso([&] { ++lento; }, 60000);
    reabre();
    EXPECT_EQ(lento, 0);
}

// A read that the connection runs on another thread beats nothing there: the pulse's action (the
// window's events) runs only on the thread that made it, here while the rows are loaded.
TEST_F(ProviderTest, APulseBeatsOnlyOnItsOwnThread) {
    SqlProvider p(conn());
    ClientDataset d;
    std::set<std::thread::id> hilos;
    {
        const WorkPulse pulso([&] { hilos.insert(std::this_thread::get_id()); }, 0);
        conn().setReadRunner([](const QString&, const std::function<void()>& leitura) {
            std::async(std::launch::async, leitura).get();
        });
        openAll(d, p);
        conn().setReadRunner(nullptr);
    }
    EXPECT_EQ(hilos, std::set<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(d.recordCount(), 3);
}
