// The suite's database built from schema/sql holds every object the module uses, with the columns
// its SQL names.

#include "expected_objects.h"
#include "test_database.h"

#include "platform/db/db_error.h"
#include "platform/db/statement.h"

#include <QSet>
#include <QStringList>

#include <chrono>
#include <cstdio>

namespace {

using schematest::ExpectedObject;
using schematest::ObjectKind;

// Gathers the first column of every row into a set, so the tests can check many names against a
// single catalogue query. Firebird pads its catalogue names with blanks, so without the trim a
// lookup of the bare name would miss. A query with no rows gives an empty set, not an error.
QSet<QString> names(db::Connection& c, const QString& sql) {
    QSet<QString> out;
    for (const QVariantList& row : c.queryAll(sql)) out.insert(row.at(0).toString().trimmed());
    return out;
}

class SchemaObjectsTest : public testsupport::SchemaTest {};

// Uses plain TEST and opens its own database, so that the time measured covers the call that
// builds or copies the template.
TEST(SchemaBuild, CreatesTheSuiteDatabaseFromTheScripts) {
    // The first copy builds the template; report how long a full schema takes.
    const auto start = std::chrono::steady_clock::now();
    auto db = testsupport::TempDatabase::withSchema();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    RecordProperty("schema_build_ms", int(ms.count()));
    std::printf("[ schema ] template database built (or copied) in %lld ms\n", (long long)ms.count());
    // RDB$RELATIONS lists views along with tables, so both count here; the flag 0 leaves out the
    // system's own relations. The bound is strict: 100 fails, 101 passes.
    EXPECT_GT(db->connection().scalar("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0").toInt(),
              100);
}

TEST_F(SchemaObjectsTest, EveryObjectOfTheModuleExistsWithItsKind) {
    // A view carries its compiled query in RDB$VIEW_BLR and a table has null there. Splitting on
    // it makes an object built as the wrong kind count as missing.
    const QSet<QString> tables = names(
        conn(),
        "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NULL");
    const QSet<QString> views = names(
        conn(),
        "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NOT NULL");
    const QSet<QString> procedures = names(conn(), "SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES");
    QStringList missing;
    for (const ExpectedObject& o : schematest::expectedObjects()) {
        const QString name = QString::fromStdString(o.name);
        bool ok = false;
        switch (o.kind) {
            case ObjectKind::Table:
                ok = tables.contains(name);
                break;
            case ObjectKind::View:
                ok = views.contains(name);
                break;
            case ObjectKind::Procedure:
                ok = procedures.contains(name);
                break;
            case ObjectKind::Trigger:
                // For a trigger, the first entry of columns is the table it belongs to, not a
                // column, so a trigger entry needs at least one. A trigger attached to another
                // table is reported as missing too. The TRIM is done in SQL because this value
                // does not pass through names().
                ok =
                    conn()
                        .scalar("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ?",
                                {name})
                        .toString() == QString::fromStdString(o.columns.at(0));
                break;
        }
        if (!ok) missing << name;
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u' ').toStdString();
    // Pins the length of the list itself: the loop above would pass on a list that had lost
    // entries. Adding or removing an expected object means changing this number.
    EXPECT_EQ(schematest::expectedObjects().size(), 144u);
}

TEST_F(SchemaObjectsTest, SubstrFunctionAndKeyGeneratorsExist) {
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME = 'SUBSTR'").toInt(),
              1);
    const QSet<QString> generators = names(conn(), "SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS");
    for (const char* g : {"G_LOG_PRESTACAO_CONTAS", "G_KAVRO_ALT_ORGAO", "G_TIPO_EXTRA", "G_RESPONSAVEIS",
                          "G_ZEMRO_DIARIA", "G_RB_RELATORIOS", "G_NIVRA_ANX_VII", "G_NIVRA_ANX_VIII",
                          "G_NIVRA_ANX_XXIV", "G_NIVRA_ANX_XXV", "G_NIVRA_ANX_XXIX", "G_NIVRA_ANX_XXX",
                          "G_NIVRA_ANX_XXXII", "G_NIVRA_ANX_XXXIII", "G_NIVRA_ANX_XXXIV"})
        EXPECT_TRUE(generators.contains(QString::fromLatin1(g))) << g;
}

// For every table and view, a query naming each column the module uses prepares and runs.
TEST_F(SchemaObjectsTest, EveryTableAndViewAnswersASelectOfItsColumns) {
    QStringList failures;
    for (const ExpectedObject& o : schematest::expectedObjects()) {
        if (o.kind != ObjectKind::Table && o.kind != ObjectKind::View) continue;
        QStringList cols;
        for (const std::string& c : o.columns) cols << QString::fromStdString(c);
        // Columns A and B of table T give "SELECT A, B FROM T". One unknown column makes the whole
        // statement fail, and the database's message is what ends up in the failure list.
        const QString sql = QStringLiteral("SELECT %1 FROM %2")
                                .arg(cols.join(QStringLiteral(", ")), QString::fromStdString(o.name));
        // Caught inside the loop, so that one broken object does not hide the ones after it.
        try {
            auto st = conn().prepare(sql);
            st->execute();
            // Reads to the last row, because an error in a computed value may appear only when its
            // row is fetched, after prepare and execute have succeeded.
            while (st->next()) {
            }
            if (st->columnCount() != cols.size())
                failures << QString::fromStdString(o.name) + ": column count";
        } catch (const db::DbError& e) {
            failures << QString::fromStdString(o.name) + ": " + e.message();
        }
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
}

// Each procedure declares the output columns the reports read.
TEST_F(SchemaObjectsTest, ProceduresDeclareTheColumnsTheReportsRead) {
    QStringList failures;
    for (const ExpectedObject& o : schematest::expectedObjects()) {
        if (o.kind != ObjectKind::Procedure) continue;
        // Parameter type 1 selects outputs; inputs are type 0. A procedure that does not exist
        // gives an empty set, so each of its expected columns is listed as PROCEDURE.COLUMN.
        const QSet<QString> outputs =
            names(conn(), QStringLiteral("SELECT RDB$PARAMETER_NAME FROM RDB$PROCEDURE_PARAMETERS "
                                         "WHERE RDB$PROCEDURE_NAME = '%1' AND RDB$PARAMETER_TYPE = 1")
                              .arg(QString::fromStdString(o.name)));
        // Checked one way only: further outputs in the procedure are accepted.
        for (const std::string& c : o.columns)
            if (!outputs.contains(QString::fromStdString(c)))
                failures << QString::fromStdString(o.name + "." + c);
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u' ').toStdString();
}

// Joins the module writes without prefixes need these columns to live in one table only.
TEST_F(SchemaObjectsTest, ColumnsThatMustNotExistForUnprefixedJoins) {
    struct Absent {
        const char* table;
        std::vector<const char*> columns;
    };
    // If DESPES gained a NUMSUB column, for example, an unprefixed NUMSUB in a join with another
    // table that has one would become ambiguous, and Firebird would reject the query.
    const std::vector<Absent> cases = {
        {"DESDIS",
         {"NEMPG", "DATAE", "TPEM", "PKEMP", "NUMSUB", "PROCLIC", "VADEM", "LICIT", "NUMLIC", "NUMLICMOD",
          "FUNDLEGAL"}},
        {"DESPES", {"EMPRESA", "NUMSUB"}},
        {"VIEWLIQ", {"EMPRESA", "NEMPG"}},
        {"ORDPAG", {"ID"}},
        {"TABEMPRESA", {"VADEM", "VAORIGINAL"}},
        {"FONCODIGO", {"EXTRA"}},
        {"CADVINCULO_FR_BG_MS", {"EXTRA"}},
        {"RECDIS", {"N7", "NUMSUB"}},
    };
    for (const Absent& a : cases) {
        const QSet<QString> cols = names(
            conn(),
            QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = '%1'")
                .arg(QLatin1String(a.table)));
        // A missing or misspelled table would give an empty set, and every absence check below
        // would then pass without testing anything. The assertion ends the whole test, so later
        // cases do not run.
        ASSERT_FALSE(cols.isEmpty()) << a.table;
        for (const char* c : a.columns) EXPECT_FALSE(cols.contains(QLatin1String(c))) << a.table << "." << c;
    }
}

}  // namespace
