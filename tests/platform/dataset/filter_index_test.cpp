/*
 * Checks how a ClientDataset filters, orders, searches, sums and computes its rows, with rows
 * appended directly and results read back through the cursor. The Filled tests share a four-row
 * dataset rebuilt for each test, and their expected lists and totals follow from those rows. Tests
 * set the filter text or index, switch it on, and then read the view that results. The later tests
 * build their own datasets, some with hundreds of rows, and follow a known row or key through
 * inserts, edits, deletions and reloads.
 */
#include "dataset_fixtures.h"

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/filter_expression.h"

#include <functional>

#include <gtest/gtest.h>

using namespace ds;
using dstest::dec;

namespace {

class Filled : public ::testing::Test {
  protected:
    // The rows differ where the tests need it: SAI and sai differ by case, O'BRIEN holds a quote,
    // NIVEL 2 occurs twice, and one VALOR and one DATAE are null. Changing a value here shifts
    // expected lists and totals further down.
    void SetUp() override {
        d = dstest::amounts();
        dstest::add(*d, {"001", "ENT", 1, QVariant::fromValue(dec("10.50")), QDate(2014, 1, 10)});
        dstest::add(*d, {"002", "SAI", 2, QVariant::fromValue(dec("20.25")), QDate(2014, 2, 1)});
        dstest::add(*d, {"O'BRIEN", "sai", 3, QVariant(), QDate(2014, 3, 15)});
        dstest::add(*d, {"3211001", "ENT", 2, QVariant::fromValue(dec("0.25")), QVariant()});
    }
    // Walks the current view, so both filter and index show in the result. The cursor ends past
    // the last row, and a test that needs a certain row must position itself again.
    QStringList contas() {
        QStringList out;
        for (d->first(); !d->eof(); d->next()) out << d->fieldByName("CONTA").asString();
        return out;
    }
    // The case option and text go in before filtering is switched on, because that step parses the
    // expression and raises on a bad one. Filtering is off again on return, so one call does not
    // narrow the next.
    QStringList filtered(const QString& expr, bool ci = false) {
        d->setFilterCaseInsensitive(ci);
        d->setFilter(expr);
        d->setFiltered(true);
        QStringList r = contas();
        d->setFiltered(false);
        return r;
    }
    std::unique_ptr<ClientDataset> d;
};

}  // namespace

TEST_F(Filled, FilterExpressionsOfTheScreensAndWriters) {
    // Some cases turn on small rules. VALOR > 10.5 leaves out 001, whose amount is exactly 10.50.
    // A trailing * in a literal matches as a prefix, so '00*' takes 001 and 002. Dates read day
    // first and both bounds count: 01/02/2014 is 1 February, which keeps 002 and drops 001 of 10
    // January.
    struct Case {
        const char* expr;
        QStringList expected;
        bool ci = false;
    } cases[] = {
        {" TIPO = 'ENT'", {"001", "3211001"}},
        {"TIPO = 'SAI'", {"002"}},
        {"TIPO = 'SAI'", {"002", "O'BRIEN"}, true},
        {"UPPER(TIPO) = 'SAI' AND NIVEL >= 2", {"002", "O'BRIEN"}},
        {"CONTA = 'O''BRIEN'", {"O'BRIEN"}},
        {"NIVEL = '2'", {"002", "3211001"}},  // integer field against a quoted literal
        {"Nivel = 2 AND CONTA = '002'", {"002"}},
        {"(conta like '3211%')", {"3211001"}},
        {"CONTA LIKE '00_'", {"002", "001"}},
        {"NOT (TIPO = 'ENT') OR NIVEL IN (1, 3)", {"001", "002", "O'BRIEN"}},
        {"NIVEL IN ('2')", {"002", "3211001"}},
        {"VALOR = null", {"O'BRIEN"}},
        {"VALOR <> NULL AND VALOR > 10.5", {"002"}},
        {"VALOR IS NULL OR DATAE IS NULL", {"O'BRIEN", "3211001"}},
        {"datae>='01/02/2014' and datae<='15/03/2014'", {"002", "O'BRIEN"}},
        {"CONTA = '00*'", {"001", "002"}},
        {"", {"001", "002", "O'BRIEN", "3211001"}},
    };
    for (const auto& c : cases) {
        QStringList got = filtered(QString::fromUtf8(c.expr), c.ci);
        QStringList want = c.expected;
        // Both lists are sorted because these cases test which rows pass, not their order.
        got.sort();
        want.sort();
        EXPECT_EQ(got, want) << c.expr;
    }
}

TEST_F(Filled, FilteredCountAndTheFilterStaysUntilSwitchedOff) {
    d->setFilter(" COD_EMPRESA_X = '1'");  // not parsed until filtering is switched on
    EXPECT_THROW(d->setFiltered(true), DatasetError);
    // The dataset stays usable after the refused filter: a new text can be set and switched on.
    d->setFilter("TIPO = 'ENT'");
    d->setFiltered(true);
    EXPECT_EQ(d->recordCount(), 2);
    // A row edited out of the filter leaves the view.
    d->first();
    // The first row of the view is 001. Changing its TIPO from ENT to SAI leaves 3211001 as the
    // one match, while the unfiltered count stays 4.
    d->edit();
    d->fieldByName("TIPO").setAsString("SAI");
    d->post();
    EXPECT_EQ(d->recordCount(), 1);
    d->setFiltered(false);
    EXPECT_EQ(d->recordCount(), 4);
}

TEST(FilterExpression, BadExpressionsRaiseWithTheExpression) {
    // The name matters here, since error messages must start with it. No rows are added, so the
    // errors do not depend on reading one.
    auto d = dstest::amounts(QStringLiteral("CdsLog"));
    for (const char* bad : {"TIPO = ", "TIPO = 'ENT", "(TIPO = 'A'", "TIPO == 'A'", "TIPO = 'A' AND",
                            "NIVEL = 'x'", "FOO(TIPO) = 1", "TIPO IN ('A'", "VALOR > null", "TIPO ='A' )"}) {
        d->setFilter(QString::fromLatin1(bad));
        try {
            d->setFiltered(true);
            // Reaching this line means the bad text was accepted. ADD_FAILURE records that and
            // lets the loop go on to the other expressions.
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const DatasetError& e) {
            EXPECT_EQ(e.kind(), DatasetError::Kind::InvalidFilter) << bad;
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(bad))) << e.message().toStdString();
            EXPECT_TRUE(e.message().startsWith("CdsLog: ")) << bad;
        }
        // A text set while filtering is on takes effect at once, so filtering is switched off to
        // make sure the next text is judged by setFiltered.
        d->setFiltered(false);
    }
    // This text is well formed but names an unknown field, so the message names the field and does
    // not quote the expression.
    d->setFilter("NADA = 1");
    try {
        d->setFiltered(true);
        ADD_FAILURE();
    } catch (const DatasetError& e) {
        EXPECT_EQ(e.message(), "CdsLog: Field 'NADA' not found");
    }
}

TEST_F(Filled, ExpressionsNestedTooDeeplyRaiseInsteadOfUsingUpTheStack) {
    const auto vezes = [](const char* parte, int n) { return QString::fromLatin1(parte).repeated(n); };
    // Bracket, NOT, minus and UPPER cases repeat 100000 times; the AND and + chains use a tenth of
    // that, 10000 links, which must still be refused.
    const int fundo = 100000;
    const QString casos[] = {
        "8<" + vezes("(", fundo),
        vezes("(", fundo) + "NIVEL = 2" + vezes(")", fundo),
        vezes("NOT ", fundo) + "NIVEL = 2",
        "NIVEL = " + vezes("-", fundo) + "2",
        vezes("UPPER(", fundo) + "TIPO" + vezes(")", fundo) + " = 'SAI'",
        "NIVEL = 2" + vezes(" AND NIVEL = 2", fundo / 10),  // a long chain is a deep tree
        "NIVEL" + vezes(" + 1", fundo / 10) + " = 2",
    };
    d->setName("CdsLog");
    for (const QString& expr : casos) {
        SCOPED_TRACE(expr.left(20).toStdString());
        d->setFilter(expr);
        try {
            d->setFiltered(true);
            ADD_FAILURE() << "accepted";
        } catch (const DatasetError& e) {
            EXPECT_EQ(e.kind(), DatasetError::Kind::InvalidFilter);
            // Just the first 20 characters are compared, so the test does not require the message
            // to carry the whole text, which runs to hundreds of thousands of characters.
            EXPECT_TRUE(e.message().startsWith("CdsLog: Invalid filter expression: " + expr.left(20)));
            EXPECT_TRUE(e.message().endsWith(" (nested too deeply)"));
        }
        d->setFiltered(false);
    }
    // Nesting well beyond any screen's filter is still read.
    EXPECT_EQ(filtered(vezes("(", 200) + "NIVEL = 2" + vezes(")", 200) + vezes(" AND NIVEL = 2", 200)),
              QStringList({"002", "3211001"}));
}

TEST_F(Filled, IndexesOrderTheViewAndKeepTheCurrentRow) {
    d->setRecNo(2);  // 002
    d->setIndexFieldNames("NIVEL;CONTA");
    // 002 and 3211001 tie on NIVEL 2, and CONTA as text decides between them.
    EXPECT_EQ(contas(), QStringList({"001", "002", "3211001", "O'BRIEN"}));
    d->setRecNo(1);

    // The fourth value makes the whole index descending, with no need to list its fields in the
    // third.
    d->addIndex({"idxCONTADec", "CONTA", "", true});
    d->setIndexName("idxCONTADec");
    EXPECT_EQ(contas(), QStringList({"O'BRIEN", "3211001", "002", "001"}));
    EXPECT_EQ(d->currentIndex()->name, "idxCONTADec");
    // Choosing an index by name clears the field list set earlier; the two ways of ordering
    // replace each other.
    EXPECT_TRUE(d->indexFieldNames().isEmpty());

    d->addIndex({"idxMisto", "TIPO;NIVEL", "NIVEL", false, true});
    d->setIndexName("idxMisto");  // TIPO ascending ignoring case, NIVEL descending
    // Ignoring case, sai and SAI form one group after ENT. Within ENT the levels run 2, 1 and
    // within SAI 3, 2.
    EXPECT_EQ(contas(), QStringList({"3211001", "001", "O'BRIEN", "002"}));

    // Null amounts sort first; a posted row moves to its place.
    d->setIndexFieldNames("VALOR");
    EXPECT_EQ(contas().first(), "O'BRIEN");
    dstest::add(*d, {"NOVO", "ENT", 9, QVariant::fromValue(dec("15"))});
    // recNo counts from 1 in index order: null, 0.25, 10.50, then the new 15, then 20.25.
    EXPECT_EQ(d->recNo(), 4);
    EXPECT_THROW(d->setIndexName("idxNada"), DatasetError);
    EXPECT_THROW(d->setIndexFieldNames("NADA"), DatasetError);
}

TEST_F(Filled, FindKeyLocateAndLookup) {
    d->setIndexFieldNames("NIVEL;CONTA");
    // findKey takes its values in the order of the current index's fields, so the index must be
    // set first.
    EXPECT_TRUE(d->findKey({2, "3211001"}));
    EXPECT_EQ(d->fieldByName("CONTA").asString(), "3211001");
    // A key may give just the leading fields, and the text "2" is converted to the integer field's
    // type. Of the two rows at level 2, the first in index order is found.
    EXPECT_TRUE(d->findKey({"2"}));
    EXPECT_EQ(d->fieldByName("CONTA").asString(), "002");
    EXPECT_FALSE(d->findKey({7}));
    EXPECT_EQ(d->fieldByName("CONTA").asString(), "002");  // a failed search does not move

    // locate names its own fields, so it works on ones outside the current index.
    EXPECT_TRUE(d->locate("TIPO;NIVEL", QVariantList{"sai", 3}));
    EXPECT_EQ(d->fieldByName("CONTA").asString(), "O'BRIEN");
    EXPECT_FALSE(d->locate("TIPO", "Sai"));
    // The first option ignores case, the second accepts a partial key. Without the first, "Sai"
    // matches neither SAI nor sai; with the second, "321" finds 3211001.
    EXPECT_TRUE(d->locate("TIPO", "Sai", {true, false}));
    EXPECT_TRUE(d->locate("CONTA", "321", {false, true}));
    EXPECT_EQ(d->fieldByName("NIVEL").asInteger(), 2);
    EXPECT_TRUE(d->locate("VALOR", QVariant()));  // a null key finds the null value
    EXPECT_EQ(d->fieldByName("CONTA").asString(), "O'BRIEN");
    EXPECT_TRUE(d->locate("DATAE", "01/02/2014"));
    EXPECT_EQ(d->fieldByName("CONTA").asString(), "002");

    const int before = d->recNo();
    EXPECT_EQ(d->lookup("CONTA", "002", "VALOR").value<db::Decimal>(), dec("20.25"));
    // Several result fields come back as one list in the order asked for, while a single field
    // comes back as a plain value.
    EXPECT_EQ(d->lookup("CONTA;TIPO", QVariantList{"001", "ENT"}, "NIVEL;TIPO"),
              QVariant(QVariantList{1, "ENT"}));
    EXPECT_FALSE(d->lookup("CONTA", "999", "VALOR").isValid());
    // Hits and misses alike leave the cursor where it was, unlike locate.
    EXPECT_EQ(d->recNo(), before);
}

TEST_F(Filled, SumsOverTheFilteredRowsAndNullWhenNone) {
    // The null amount of O'BRIEN adds nothing: 10.50 + 20.25 + 0.25 = 31.00.
    EXPECT_EQ(d->sum("VALOR").value<db::Decimal>(), dec("31.00"));
    EXPECT_EQ(d->sum("NIVEL").toLongLong(), 8);
    d->setFilter("TIPO = 'ENT'");
    d->setFiltered(true);
    EXPECT_EQ(d->sum("VALOR").value<db::Decimal>(), dec("10.75"));
    d->addAggregate("Deb", "SUM(VALOR)");
    d->addAggregate("Qtd", "COUNT(*)");
    d->addAggregate("Maior", "MAX(NIVEL)");
    EXPECT_EQ(d->aggregateValue("Deb").value<db::Decimal>(), dec("10.75"));
    EXPECT_EQ(d->aggregateValue("Qtd").toLongLong(), 2);
    EXPECT_EQ(d->aggregateValue("Maior").toInt(), 2);
    // Filtering is still on, so the new text applies at once and the aggregates added before must
    // follow it. With no row left the results are null, not zero.
    d->setFilter("TIPO = 'XXX'");
    EXPECT_FALSE(d->sum("VALOR").isValid());
    EXPECT_FALSE(d->aggregateValue("Deb").isValid());
    EXPECT_THROW(d->sum("CONTA"), DatasetError);
}

TEST(ClientDataset, LookupAndInternalCalcFields) {
    // The lookup field below keeps a pointer to this dataset. Declaring it first means it is
    // destroyed after cod.
    ClientDataset grupos(QStringLiteral("cdsVinGru"));
    grupos.addField(FieldDef::make("VINGRUPO", FieldType::String, 3));
    grupos.addField(FieldDef::make("NOME", FieldType::String, 50));
    grupos.createDataSet();
    grupos.appendRecord({"001", "Saúde"});
    grupos.appendRecord({"002", "Educação"});

    ClientDataset cod(QStringLiteral("cdsVinCod"));
    cod.addField(FieldDef::make("VINGRUPO", FieldType::String, 3));
    FieldDef lk = FieldDef::make("VINGRUPONOME", FieldType::String, 50);
    lk.kind = FieldKind::Lookup;
    lk.lookupDataset = &grupos;
    lk.keyFields = "VINGRUPO";
    lk.lookupKeyFields = "VINGRUPO";
    lk.lookupResultField = "NOME";
    cod.addField(lk);
    FieldDef ic = FieldDef::make("ORDEM", FieldType::Integer);
    ic.kind = FieldKind::InternalCalc;
    cod.addField(ic);
    cod.onCalcFields = [](ClientDataset& c) {
        // Negating the code reverses the order when sorting by ORDEM: 009 gives -9 and comes
        // before 002 and 001.
        c.fieldByName("ORDEM").setAsInteger(-c.fieldByName("VINGRUPO").asInteger());
    };
    cod.createDataSet();
    cod.appendRecord({"001"});
    cod.appendRecord({"002"});
    cod.appendRecord({"009"});
    cod.first();
    EXPECT_EQ(cod.fieldByName("VINGRUPONOME").asString(), "Saúde");
    cod.setIndexFieldNames("ORDEM");
    // The cursor was on 001 before the index was set and stays there, although 001 is now last.
    EXPECT_EQ(cod.fieldByName("VINGRUPO").asString(), "001");
    cod.first();
    EXPECT_EQ(cod.fieldByName("VINGRUPO").asString(), "009");
    // No group has code 009, so the lookup field is null and raises no error.
    EXPECT_TRUE(cod.fieldByName("VINGRUPONOME").isNull());
    // A filter can test a lookup field although its value comes from the other dataset.
    cod.setFilter("VINGRUPONOME = 'Educação'");
    cod.setFiltered(true);
    EXPECT_EQ(cod.recordCount(), 1);
}

// After a post the cursor is on the row posted, wherever the index or the insert point put it:
// rows appended and inserted in and out of the index's order, edited across it, many enough that
// the view grows, and with a filter that leaves some out.
TEST(IndexedPost, TheCursorStaysOnThePostedRow) {
    ClientDataset d;
    d.addField(FieldDef::make("N", FieldType::Integer));
    d.addField(FieldDef::make("T", FieldType::FixedChar, 4));
    d.createDataSet();
    struct Caso {
        const char* indice;
        const char* filtro;
    } casos[] = {{"N", ""}, {"", ""}, {"N", "T = 'SIM'"}, {"", "T = 'SIM'"}};
    for (const Caso& c : casos) {
        d.emptyDataSet();
        d.setIndexFieldNames(c.indice);
        d.setFilter(c.filtro);
        d.setFiltered(*c.filtro != 0);
        for (int i = 0; i < 300; ++i) {
            // 7919 shares no factor with 1000, so the 300 values are scattered and distinct: 0,
            // 919, 838 and so on. A wrong cursor position therefore shows up as a wrong N.
            const int n = (i * 7919) % 1000;
            const QString t = i % 3 ? "SIM" : "NAO";
            if (i % 5 == 4 && !d.isEmpty()) {
                d.insert();
            } else {
                d.append();
            }
            d.fieldByName("N").setAsInteger(n);
            d.fieldByName("T").setAsString(t);
            d.post();
            // A NAO row leaves the filtered view on post, so there is no posted row to stand on
            // and the check is skipped.
            if (t == "SIM" || !d.filtered()) {
                EXPECT_EQ(d.fieldByName("N").asInteger(), n) << c.indice << c.filtro << " row " << i;
            }
            if (i % 7 == 6 && !d.isEmpty()) {
                d.first();
                d.edit();
                // T is untouched, so the edited row still passes the filter while its new N may
                // move it far from the top.
                d.fieldByName("N").setAsInteger(n + 1);
                d.post();
                EXPECT_EQ(d.fieldByName("N").asInteger(), n + 1) << c.indice << c.filtro << " edit " << i;
            }
        }
    }
}

// A lookup in a large dataset finds the row a walk of the view finds (locate, without options):
// the first in the view's order, texts without trailing blanks and capitals counting, numbers
// as numbers, null only for null; after every kind of change of the rows or of their order.
TEST(IndexedLookup, FindsTheRowTheWalkFinds) {
    ClientDataset d;
    d.addField(FieldDef::make("N", FieldType::Integer));
    d.addField(FieldDef::make("T", FieldType::FixedChar, 6));
    d.addField(FieldDef::make("S", FieldType::String, 10));
    d.addField(FieldDef::make("V", FieldType::Currency));
    d.addField(FieldDef::make("R", FieldType::Integer));
    d.createDataSet();
    // Runs on across calls, so R stays unique among the rows added here and tells which of several
    // matching rows was found.
    int proximo = 0;
    auto acrescenta = [&](int quantos) {
        for (int i = 0; i < quantos; ++i, ++proximo) {
            d.append();
            // Every value from 0 to 49 recurs, so most keys have several matches, and the search
            // for 50 must miss. One row in eleven keeps a null N.
            if (proximo % 11 != 5) d.fieldByName("N").setAsInteger((proximo * 37) % 50);
            d.fieldByName("T").setAsString(proximo % 3 ? QString("a%1").arg(proximo % 7) : QString("A%1").arg(proximo % 7));
            if (proximo % 13 != 0) d.fieldByName("S").setAsString(QString("s%1 ").arg(proximo % 9));
            d.fieldByName("V").setAsCurrency(dec(QString("%1.50").arg(proximo % 4).toLatin1().constData()));
            d.fieldByName("R").setAsInteger(proximo);
            d.post();
        }
    };
    struct Procura {
        const char* campos;
        QVariant valores;
    };
    const std::vector<Procura> procuras = {
        {"N", 7},          {"N", 49},         {"N", 50},         {"N", QVariant()},  {"N", "7"},
        {"N", 7.0},        {"N", "x"},        {"T", "a1"},       {"T", "A1"},        {"T", "a1   "},
        {"T", " a1"},      {"T", "b1"},       {"T", QVariant()}, {"S", "s3"},        {"S", "s3 "},
        {"S", QVariant()}, {"S", 3},          {"V", QVariant::fromValue(dec("2.50"))}, {"V", "1.5"},      {"N;T", QVariantList{7, "a0"}},
        {"T;S", QVariantList{"A0", "s0"}},    {"N;S", QVariantList{QVariant(), "s5"}},
        {"N;T", QVariantList{13, "zz"}},
    };
    auto confere = [&](const char* etapa) {
        for (const Procura& p : procuras) {
            // locate walks the view and serves as the reference. R is set in every row, so a null
            // result can mean just that nothing was found.
            const QVariant achado = d.lookup(p.campos, p.valores, "R");
            const QVariant esperado = d.locate(p.campos, p.valores) ? d.fieldByName("R").value() : QVariant();
            EXPECT_EQ(achado, esperado) << etapa << ": " << p.campos << " = " << p.valores.toString().toStdString();
        }
    };
    acrescenta(300);
    confere("loaded");
    d.first();
    d.edit();
    d.fieldByName("N").setAsInteger(49);
    // No generated T is b1, so that search has missed until now and must find this row.
    d.fieldByName("T").setAsString("b1");
    d.post();
    confere("a key edited");
    d.last();
    d.deleteRecord();
    d.first();
    d.deleteRecord();
    confere("rows deleted");
    d.setIndexFieldNames("R");
    // V has four values among the generated rows, so ties are broken by R and the first match for
    // a key can differ from the one in load order.
    d.setIndexFieldNames("V;R");
    confere("in another order");
    // Rows with N = 7 leave the view here, so a lookup must miss them even though the dataset
    // still holds them.
    d.setFilter("N > 20");
    d.setFiltered(true);
    confere("filtered");
    d.setFiltered(false);
    d.first();
    d.insert();
    d.fieldByName("N").setAsInteger(7);
    d.fieldByName("T").setAsString("zz");
    // V is left null, which sorts first, so under V;R this row comes ahead of the other rows with
    // N = 7 and becomes their first match.
    d.fieldByName("R").setAsInteger(-1);
    d.post();
    confere("a row inserted");
    d.emptyDataSet();
    confere("emptied");
    acrescenta(100);
    confere("filled again");
    d.setIndexFieldNames("");
    d.close();
    d.createDataSet();
    acrescenta(70);
    confere("made again");
}

// The lookup index goes with the rows: closed, emptied or loaded with another structure, the
// dataset holds no key of the rows that are gone, and a lookup on the new rows finds them.
TEST(IndexedLookup, GoesWithTheRows) {
    auto feito = [](const char* chave) {
        auto d = std::make_unique<ClientDataset>();
        d->addField(FieldDef::make(chave, FieldType::Integer));
        d->addField(FieldDef::make("R", FieldType::Integer));
        d->createDataSet();
        return d;
    };
    // R is the base plus the key, so looking up 7 gives 7, 1007, 2007 or 3007 and shows which load
    // answered.
    auto enche = [](ClientDataset& d, int base) {
        for (int i = 0; i < 100; ++i) d.appendRecord({i, base + i});
    };
    std::unique_ptr<ClientDataset> d = feito("N");
    enche(*d, 0);
    const QByteArray outra = [&] {
        const auto o = feito("K");
        enche(*o, 3000);
        return o->saveToBytes(PacketFormat::Binary);
    }();
    // solta drops or replaces the rows, and refaz fills the dataset again where that is still
    // needed. Loading the packet does both, so its refaz is empty.
    struct Etapa {
        const char* nome;
        std::function<void()> solta, refaz;
        const char* chave;
        int esperado;
    };
    const std::vector<Etapa> etapas = {
        {"closed", [&] { d->close(); },
         [&] {
             d->createDataSet();
             enche(*d, 1000);
         },
         "N", 1007},
        {"emptied", [&] { d->emptyDataSet(); }, [&] { enche(*d, 2000); }, "N", 2007},
        {"another structure", [&] { d->loadFromBytes(outra); }, [] {}, "K", 3007},
    };
    // The first lookup builds the index. Without it the checks for zero keys below would pass
    // without proving anything.
    ASSERT_EQ(d->lookup("N", 7, "R"), QVariant(7));
    ASSERT_EQ(d->lookupIndexKeys(), 100);
    for (const Etapa& e : etapas) {
        e.solta();
        // Checked before any new lookup, which would build the index again. After the load the
        // dataset already has 100 rows but still no keys.
        EXPECT_EQ(d->lookupIndexKeys(), 0) << e.nome;
        e.refaz();
        EXPECT_EQ(d->lookup(e.chave, 7, "R"), QVariant(e.esperado)) << e.nome;
        EXPECT_EQ(d->lookupIndexKeys(), 100) << e.nome;
    }
}
