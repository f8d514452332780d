// Fuzz target: the filter parser and evaluator on a small dataset.
#include "fuzz_seeds.h"

#include "platform/dataset/client_dataset.h"

#include <cstdlib>

namespace {

// Built on the first input and shared by those that follow, so a run must leave filtering off and
// the rows unchanged.
ds::ClientDataset& fixture() {
    static ds::ClientDataset* d = [] {
        auto* x = new ds::ClientDataset(QStringLiteral("CdsFuzz"));
        x->addField(ds::FieldDef::make("CONTA", ds::FieldType::String, 12));
        x->addField(ds::FieldDef::make("TIPO", ds::FieldType::FixedChar, 3));
        x->addField(ds::FieldDef::make("NIVEL", ds::FieldType::Integer));
        x->addField(ds::FieldDef::make("VALOR", ds::FieldType::Currency));
        x->addField(ds::FieldDef::make("REAL", ds::FieldType::Float));
        x->addField(ds::FieldDef::make("DATAE", ds::FieldType::Date));
        x->addField(ds::FieldDef::make("FLAG", ds::FieldType::Boolean));
        x->createDataSet();
        x->appendRecord(
            {"001", "ENT", 1, QVariant::fromValue(db::Decimal(1050, 2)), 0.5, QDate(2014, 1, 10), true});
        x->appendRecord({"O'B", "SAI", 2, QVariant(), -1.0, QVariant(), false});
        // A row with no values at all, so that expressions also meet nulls in each field.
        x->appendRecord({});
        return x;
    }();
    return *d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ds::ClientDataset& d = fixture();
    const QString expr = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    d.setFiltered(false);
    // The input's length picks the case option, so no byte of the expression is spent on it: the
    // 12 bytes of TIPO = 'ENT' run with case counting.
    d.setFilterCaseInsensitive(size % 2 == 1);
    d.setFilter(expr);
    try {
        d.setFiltered(true);
    } catch (const ds::DatasetError&) {
        d.setFiltered(false);
        return 0;
    }
    // The fixture holds three rows, so a larger count means the view is corrupt.
    if (d.recordCount() > 3) std::abort();
    for (d.first(); !d.eof(); d.next()) (void)d.fieldByName("CONTA").asString();
    d.setFiltered(false);
    return 0;
}

// The standalone driver picks seeds by a remainder of the list's size, so the list must not be
// empty.
std::vector<QByteArray> fuzzSeeds() {
    return {"TIPO = 'ENT'",
            "(conta like '00%') AND NOT (NIVEL IN (1, '2', 3))",
            "UPPER(CONTA) = 'O''B' OR VALOR = null",
            "VALOR <> NULL AND VALOR > 10.5 AND DATAE >= '01/01/2014'",
            "FLAG = TRUE AND REAL * 2 + 1 < 3 AND TRIM(TIPO) = 'SAI*'",
            "[CONTA] IS NOT NULL AND -NIVEL / 2 <= 0"};
}
