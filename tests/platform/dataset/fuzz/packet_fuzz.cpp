// Fuzz target: the packet loader (both encodings). A packet that loads must save and load again.
#include "fuzz_seeds.h"

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/data_packet.h"

#include <cstdio>
#include <cstdlib>

// Loads the bytes into a fresh dataset, then writes it in both encodings whatever the input's own
// was, and reads each copy back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    ds::ClientDataset d(QStringLiteral("CdsFuzz"));
    try {
        d.loadFromBytes(bytes, QStringLiteral("fuzz"));
    } catch (const ds::DatasetError&) {
        return 0;
    }
    const int rows = d.recordCount();
    for (ds::PacketFormat f : {ds::PacketFormat::Binary, ds::PacketFormat::Xml}) {
        const QByteArray again = d.saveToBytes(f);
        ds::ClientDataset e;
        try {
            e.loadFromBytes(again, QStringLiteral("again"));
        } catch (const ds::DatasetError& err) {
            std::fprintf(stderr, "re-read failed: %s\n", err.what());
            std::abort();  // what we wrote we must read
        }
        // Just the number of rows is compared; a value changed on the way would not be noticed
        // here.
        if (e.recordCount() != rows) std::abort();
    }
    return 0;
}

// Builds one dataset and returns it in both encodings, so mutation starts from valid packets of
// each.
std::vector<QByteArray> fuzzSeeds() {
    ds::ClientDataset d(QStringLiteral("CdsSeed"));
    d.addField(ds::FieldDef::make("COD", ds::FieldType::FixedChar, 6));
    d.addField(ds::FieldDef::make("NOME", ds::FieldType::String, 20));
    d.addField(ds::FieldDef::make("VALOR", ds::FieldType::Currency));
    d.addField(ds::FieldDef::make("DATA", ds::FieldType::Date));
    d.addField(ds::FieldDef::make("FLAG", ds::FieldType::Boolean));
    d.addField(ds::FieldDef::make("MOMENTO", ds::FieldType::DateTime));
    d.addField(ds::FieldDef::make("MEMO", ds::FieldType::Memo));
    ds::FieldDef n = ds::FieldDef::make("ITENS", ds::FieldType::DataSet);
    n.children = {ds::FieldDef::make("Q", ds::FieldType::Integer)};
    d.addField(n);
    d.createDataSet();
    // Covers accented text and a line break inside the memo, which both encodings must carry.
    d.appendRecord({"12", "Ação", QVariant::fromValue(db::Decimal(1050, 2)), QDate(2014, 1, 31), true,
                    QDateTime(QDate(2014, 2, 1), QTime(1, 2, 3)), "a\r\nb"});
    // appendRecord leaves the cursor on the new row, so the nested row belongs to it. This must
    // come before the next append.
    d.fieldByName("ITENS").nestedDataset()->appendRecord({7});
    d.appendRecord({});
    return {d.saveToBytes(ds::PacketFormat::Binary), d.saveToBytes(ds::PacketFormat::Xml)};
}
