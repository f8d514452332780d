/*
 * Sends datasets through their XML and binary packets and back, and checks how loads and saves
 * fail on damaged bytes or unsuitable files. The usual path is to build a source dataset, save it
 * to bytes or to a file, load that into a second ClientDataset and compare. fillEveryType supplies
 * the widest source rows, and expectSame walks source and copy in step, going down into nested
 * datasets. The damaged binary packets are cut or patched from a good one made in the same run, so
 * a change of the binary header layout also means changing the patched offsets.
 */
#include "dataset_fixtures.h"

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/data_packet.h"
#include "platform/dataset/work_pulse.h"

#include "intrusos.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ds;
using dstest::dec;

namespace {

// Needs the fields of everyType, not yet created, because createDataSet is called here. Two posted
// rows result: one with every field set to an awkward value, and one holding a single zero among
// nulls.
void fillEveryType(ClientDataset& d) {
    d.createDataSet();
    d.append();
    d.fieldByName("TEXTO").setAsString("Ação \"x\" <&>");
    d.fieldByName("FIXO").setAsString("AB");
    // An XML parser turns raw tabs and line breaks inside an attribute into spaces, so there they
    // survive only as character references.
    d.fieldByName("MEMO").setAsString("linha 1\r\nlinha 2\tçãõ €");
    // The lowest 16-bit value; the next line uses the highest 32-bit one, so a narrower or
    // unsigned encoding would show.
    d.fieldByName("PEQ").setAsInteger(-32768);
    d.fieldByName("INTEIRO").setAsInteger(2147483647);
    // This is 2^53 + 1, which a double cannot hold: passing through one would give back
    // 9007199254740992.
    d.fieldByName("GRANDE").setAsInteger(9007199254740993LL);
    // 0.1 has no exact binary form, so a text encoding must write enough digits to read the same
    // double again.
    d.fieldByName("REAL").setAsFloat(0.1);
    d.fieldByName("VALOR").setAsDecimal(dec("-1234567.8901"));
    // The trailing zero is part of the case, since expectSame compares the scale as well as the
    // amount.
    d.fieldByName("EXATO").setAsDecimal(dec("0.10"));
    // False rather than true, because false is the value that could be confused with null.
    d.fieldByName("FLAG").setAsBoolean(false);
    d.fieldByName("DATA").setAsDate(QDate(1899, 12, 30));
    d.fieldByName("HORA").setAsTime(QTime(23, 59, 59, 999));
    d.fieldByName("MOMENTO").setAsDateTime(QDateTime(QDate(2014, 2, 28), QTime(13, 14, 15, 16)));
    // The explicit length is needed: without it the array would end at the leading zero byte and
    // be empty.
    d.fieldByName("BINARIO").setValue(QByteArray("\x00\x01\xff\n", 4));
    // The nested rows are added while the outer row is still being inserted, before its post. The
    // second one has a null QTD, so nulls are also compared one level down.
    ClientDataset* items = d.fieldByName("ITENS").nestedDataset();
    items->appendRecord({"I1", 1});
    items->appendRecord({"I2", QVariant()});
    d.post();
    d.append();  // a row of nulls
    d.fieldByName("INTEIRO").setAsInteger(0);
    d.post();
}

// Moves the cursors of both datasets and leaves them at the end. The counts are compared first
// because the loop watches only the end of a. Fields are paired by name, not by position. A failed
// ASSERT returns from this call alone, so after a nested mismatch the outer comparison still goes
// on.
void expectSame(ClientDataset& a, ClientDataset& b) {
    ASSERT_EQ(a.recordCount(), b.recordCount());
    a.first();
    b.first();
    while (!a.eof()) {
        for (int i = 0; i < a.fieldCount(); ++i) {
            const FieldDef& da = a.fieldDefs()[i];
            Field* fb = b.findField(da.name);
            ASSERT_NE(fb, nullptr) << da.name.toStdString();
            EXPECT_EQ(fb->dataType(), da.type) << da.name.toStdString();
            EXPECT_EQ(fb->size(), da.size) << da.name.toStdString();
            // A nested field is compared row by row through recursion, and the continue keeps it
            // out of the plain value comparison below.
            if (da.type == FieldType::DataSet) {
                ClientDataset* na = a.field(i).nestedDataset();
                ClientDataset* nb = fb->nestedDataset();
                expectSame(*na, *nb);
                continue;
            }
            const QVariant va = a.field(i).value(), vb = fb->value();
            EXPECT_EQ(va.isValid(), vb.isValid()) << da.name.toStdString();
            // Decimals are taken out of the variant and compared as such. The scale is checked
            // separately because equality can pass over it: 10.00 equals dec("10") in the test of
            // hand-written packets.
            if (da.type == FieldType::Currency || da.type == FieldType::Bcd) {
                if (va.isValid()) {
                    EXPECT_EQ(va.value<db::Decimal>(), vb.value<db::Decimal>());
                    EXPECT_EQ(va.value<db::Decimal>().scale(), vb.value<db::Decimal>().scale());
                }
            } else {
                EXPECT_EQ(va, vb) << da.name.toStdString() << " " << va.toString().toStdString() << " / "
                                  << vb.toString().toStdString();
            }
        }
        a.next();
        b.next();
    }
}

}  // namespace

TEST(DataPacket, BothEncodingsKeepEveryTypeNullsAndNestedRows) {
    QTemporaryDir dir;
    for (PacketFormat f : {PacketFormat::Xml, PacketFormat::Binary}) {
        auto src = dstest::everyType();
        fillEveryType(*src);
        // The extension says nothing: a binary packet may be called .XML.
        const QString file = dir.filePath(f == PacketFormat::Xml ? "A.XML" : "ASSINATURA_RELATORIO.XML");
        src->saveToFile(file, f);
        ClientDataset back(QStringLiteral("CdsBack"));
        // No format is passed to the load, so it has to be recognised from the content of the
        // file.
        back.loadFromFile(file);
        EXPECT_TRUE(back.active());
        expectSame(*src, back);
        back.first();
        // FIXO is six characters wide, so the "AB" that was stored comes back with four spaces
        // after it.
        EXPECT_EQ(back.fieldByName("FIXO").asString(), "AB    ");
        // Loaded rows are the starting point of the new dataset, not pending inserts, although the
        // source rows were appended.
        EXPECT_EQ(back.changeCount(), 0);
    }
}

// Writing and reading a packet of many rows beats the work pulse between rows, so a window keeps
// answering while a large work file is saved or loaded.
TEST(DataPacket, LargePacketsBeatTheWorkPulseBetweenRows) {
    for (PacketFormat f : {PacketFormat::Xml, PacketFormat::Binary}) {
        ClientDataset d(QStringLiteral("CdsGrande"));
        d.addField(FieldDef::make("CONTA", FieldType::String, 10));
        d.createDataSet();
        for (int i = 0; i < 500; ++i) d.appendRecord({QString::number(i)});
        int batidas = 0;
        // The pulse stays in scope for both the save and the load, and the counter is set back to
        // zero between them so that each must reach 500 by itself. The check is a minimum, since
        // further beats do no harm.
        const WorkPulse pulso([&] { ++batidas; }, 0);
        const QByteArray bytes = d.saveToBytes(f);
        EXPECT_GE(batidas, 500) << int(f);
        batidas = 0;
        ClientDataset lido(QStringLiteral("CdsLido"));
        lido.loadFromBytes(bytes);
        EXPECT_GE(batidas, 500) << int(f);
        EXPECT_EQ(lido.recordCount(), 500);
    }
}

TEST(DataPacket, XmlHasTheDatapacketShape) {
    ClientDataset log(QStringLiteral("CdsLog"));
    log.addField(FieldDef::make("STATUS", FieldType::FixedChar, 11));
    log.addField(FieldDef::make("REGISTRO", FieldType::Integer));
    log.addField(FieldDef::make("DATA", FieldType::Date));
    log.addField(FieldDef::make("CTB", FieldType::Currency));
    log.createDataSet();
    // The expected row shows the text form of each type: ERRO is padded with seven spaces to the
    // width of 11, the date becomes 20140131, and the amount keeps a dot and no added zeros.
    log.appendRecord({"ERRO", 3, QDate(2014, 1, 31), QVariant::fromValue(dec("1.5"))});
    const QString xml = QString::fromUtf8(log.saveToBytes(PacketFormat::Xml));
    EXPECT_TRUE(xml.contains("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"));
    // FixedChar and Currency are written under the general types string and r8, with SUBTYPE
    // carrying the exact one.
    EXPECT_TRUE(
        xml.contains("<FIELD attrname=\"STATUS\" fieldtype=\"string\" WIDTH=\"11\" SUBTYPE=\"FixedChar\"/>"));
    EXPECT_TRUE(xml.contains("<FIELD attrname=\"CTB\" fieldtype=\"r8\" SUBTYPE=\"Money\"/>"));
    EXPECT_TRUE(xml.contains("<ROW STATUS=\"ERRO       \" REGISTRO=\"3\" DATA=\"20140131\" CTB=\"1.5\"/>"));
    EXPECT_TRUE(xml.contains("</ROWDATA></DATAPACKET>"));
}

TEST(DataPacket, ReadsHandWrittenPacketsOfTheUsualTypeNames) {
    // Holds parts that the checks below never ask for but that must not stop the load: PARAMS, an
    // empty CHANGE_LOG and a RowState. Nested rows use an element named ROW plus the field name.
    // No encoding is declared, so XML takes the bytes as UTF-8.
    const QByteArray xml =
        "<?xml version=\"1.0\" standalone=\"yes\"?>\n"
        "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"CodMunicipio\" fieldtype=\"i4\"/>"
        "<FIELD attrname=\"Municipio\" fieldtype=\"string\" WIDTH=\"60\"/>"
        "<FIELD attrname=\"Valor\" fieldtype=\"fixed\" DECIMALS=\"2\" WIDTH=\"15\"/>"
        "<FIELD attrname=\"FONTEDADOS\" fieldtype=\"nested\"><FIELDS>"
        "<FIELD attrname=\"FONGRUPO\" fieldtype=\"string\" WIDTH=\"2\"/></FIELDS><PARAMS/></FIELD>"
        "</FIELDS><PARAMS CHANGE_LOG=\"\"/></METADATA><ROWDATA>"
        "<ROW RowState=\"4\" CodMunicipio=\"9\" Municipio=\"Três Lagoas\" Valor=\"10.00\">"
        "<FONTEDADOS><ROWFONTEDADOS FONGRUPO=\"01\"/><ROWFONTEDADOS FONGRUPO=\"02\"/></FONTEDADOS></ROW>"
        "</ROWDATA></DATAPACKET>";
    ClientDataset d(QStringLiteral("CdsEnt"));
    d.loadFromBytes(xml, "TIPO_ORGAO.XML");
    EXPECT_EQ(d.fieldByName("Municipio").asString(), "Três Lagoas");
    EXPECT_EQ(d.fieldByName("Valor").asDecimal(), dec("10"));
    // A "fixed" field becomes Bcd, not Currency, even with two decimals.
    EXPECT_EQ(d.fieldByName("Valor").dataType(), FieldType::Bcd);
    EXPECT_EQ(d.fieldByName("FONTEDADOS").nestedDataset()->recordCount(), 2);
}

TEST(DataPacket, BadPacketsRaiseNamingTheFileAndLeaveTheDatasetAlone) {
    auto src = dstest::everyType();
    fillEveryType(*src);
    const QByteArray bin = src->saveToBytes(PacketFormat::Binary);
    const QByteArray xml = src->saveToBytes(PacketFormat::Xml);

    // The same dataset receives every bad packet without being rebuilt, so a load that cleared or
    // replaced its row before failing would be caught.
    auto keep = dstest::amounts();
    dstest::add(*keep, {"KEEP"});

    std::vector<std::pair<const char*, QByteArray>> bad = {
        {"empty", QByteArray()},
        {"garbage", QByteArray("PK\x03\x04 not a packet")},
        {"truncated binary", bin.left(bin.size() - 10)},
        {"binary header only", bin.left(12)},
        {"binary with a tail", bin + "x"},
        {"truncated xml", xml.left(xml.size() / 2)},
        {"xml without rowdata",
         "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"A\" "
         "fieldtype=\"i4\"/></FIELDS></METADATA></DATAPACKET>"},
        {"xml bad value",
         "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" "
         "fieldtype=\"i4\"/></FIELDS></METADATA><ROWDATA><ROW A=\"x1\"/></ROWDATA></DATAPACKET>"},
        {"xml bad type",
         "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" "
         "fieldtype=\"i99\"/></FIELDS></METADATA><ROWDATA/></DATAPACKET>"},
        {"xml other root", "<html><body/></html>"},
    };
    // The version sits at offset 8 of a 12-byte header; 9 is a value that the reader has to
    // refuse.
    QByteArray version = bin;
    version[8] = 9;
    bad.push_back({"binary version", version});
    // Offsets 12 to 15 hold the count. Read with the low byte first, FF FF FF 7F is 2147483647,
    // the largest signed 32-bit number.
    QByteArray hugeCount = bin;
    // The field count right after the header: an absurd value must not allocate or crash.
    hugeCount[12] = char(0xff), hugeCount[13] = char(0xff), hugeCount[14] = char(0xff),
    hugeCount[15] = char(0x7f);
    bad.push_back({"binary field count", hugeCount});

    // Only DatasetError is caught, so another kind of exception fails the test. The checks on keep
    // run whether the load raised or not.
    for (const auto& [what, bytes] : bad) {
        try {
            keep->loadFromBytes(bytes, "/dados/ASSINATURA_RELATORIO.XML");
            ADD_FAILURE() << "accepted: " << what;
        } catch (const DatasetError& e) {
            EXPECT_EQ(e.kind(), DatasetError::Kind::InvalidPacket) << what;
            EXPECT_TRUE(e.message().contains("/dados/ASSINATURA_RELATORIO.XML")) << what;
        }
        ASSERT_TRUE(keep->active()) << what;
        EXPECT_EQ(keep->fieldByName("CONTA").asString(), "KEEP") << what;
    }
}

TEST(DataPacket, EveryCutOfABinaryPacketFailsCleanly) {
    auto src = dstest::everyType();
    fillEveryType(*src);
    const QByteArray bin = src->saveToBytes(PacketFormat::Binary);
    // Covers every length from zero to one byte short of the whole, so each boundary between two
    // parts of the packet is cut once.
    for (qsizetype n = 0; n < bin.size(); ++n) {
        ClientDataset d;
        EXPECT_THROW(d.loadFromBytes(bin.left(n), "x"), DatasetError) << n;
    }
    // Flipped bytes either load or raise; never anything else.
    QRandomGenerator rng(7);
    // A replaced byte may equal the old one or fall inside a value, so a successful load is valid
    // here. The fixed seed makes the same 2000 changes on each run.
    for (int i = 0; i < 2000; ++i) {
        QByteArray m = bin;
        m[qsizetype(rng.bounded(int(m.size())))] = char(rng.bounded(256));
        ClientDataset d;
        try {
            d.loadFromBytes(m, "x");
        } catch (const DatasetError&) {
        }
    }
}

TEST(DataPacket, ADatasetBoundToAFileLoadsItOnOpen) {
    QTemporaryDir dir;
    const QString file = dir.filePath("FONTES_RECURSOS.XML");
    auto d = dstest::amounts();
    dstest::add(*d, {"1", "ENT"});
    d->saveToFile(file, PacketFormat::Xml);
    // No fields are defined here: open has to take them from the packet along with the rows.
    ClientDataset again(QStringLiteral("CdsFR"));
    again.setFileName(file);
    again.open();
    EXPECT_EQ(again.recordCount(), 1);
    // Closing keeps the file name but not a usable copy of the rows, so the next open goes back to
    // the file and raises once it is gone.
    again.close();
    QFile::remove(file);
    EXPECT_THROW(again.open(), DatasetError);
}

// Field names that are not XML names, and dates the encodings cannot all carry.
TEST(DataPacket, OddFieldNamesRoundTripAndDatesStayWithinYear9999) {
    ClientDataset d(QStringLiteral("CdsOdd"));
    d.addField(FieldDef::make("Nome Cliente", FieldType::String, 20));
    d.addField(FieldDef::make("A'B<1>", FieldType::Integer));
    // In the _xHHHH_ style of escaping names this one reads as the letter A, so such an encoder
    // must escape it too, or the field would come back renamed.
    d.addField(FieldDef::make("_x0041_", FieldType::Integer));
    d.addField(FieldDef::make("DATA", FieldType::Date));
    d.createDataSet();
    d.appendRecord({"José", 1, 2, QDate(9999, 12, 31)});
    ClientDataset back;
    back.loadFromBytes(d.saveToBytes(PacketFormat::Xml), "odd.xml");
    EXPECT_EQ(back.fieldByName("Nome Cliente").asString(), "José");
    EXPECT_EQ(back.fieldByName("A'B<1>").asInteger(), 1);
    EXPECT_EQ(back.fieldByName("_x0041_").asInteger(), 2);
    EXPECT_EQ(back.fieldByName("DATA").asDate(), QDate(9999, 12, 31));

    d.edit();
    // The date is refused when it is set, before any packet is written. The record is still being
    // edited afterwards, hence the cancel.
    EXPECT_THROW(d.fieldByName("DATA").setAsDate(QDate(10000, 1, 1)), DatasetError);
    d.cancel();
}

// A packet file of a shared folder (the signatures of the data folder here) with something else
// in its place: the load raises naming the file and why, without waiting on a pipe or taking the
// memory of a huge file; the save never writes through a link or into a pipe or a folder, and what
// a link points to keeps its bytes. A regular file, however large, is the program's own: the save
// replaces it. Packets from 1 MB on are written on another thread: the same rules hold there.
TEST(DataPacket, OnlyARegularFileIsLoadedOrWrittenOver) {
    auto pequeno = dstest::amounts();
    dstest::add(*pequeno, {"1", "ENT", 1, QVariant::fromValue(dec("10.00")), QDate(2025, 1, 2)});
    auto grande = dstest::amounts();
    for (int i = 0; i < 20000; ++i)
        dstest::add(*grande,
                    {QString::number(i), "ENT", i, QVariant::fromValue(dec("1.00")), QDate(2025, 1, 2)});
    // Guards the purpose of the large dataset: below 1048576 bytes, about 53 for each of the 20000
    // rows, the test would pass without reaching the threaded write.
    ASSERT_GE(grande->saveToBytes(PacketFormat::Xml).size(), 1 << 20);
    for (const intrusos::Caso& c : intrusos::kCasos) {
        for (ClientDataset* dados : {pequeno.get(), grande.get()}) {
            SCOPED_TRACE(std::string(c.nome) + (dados == grande.get() ? " (grande)" : ""));
            // Planted anew for each dataset, because a successful save replaces what was there.
            const intrusos::Plantio plantio(c, "ASSINATURA_RELATORIO.XML");
            ASSERT_TRUE(plantio.ok());
            const QString& arquivo = plantio.caminho();
            EXPECT_TRUE(intrusos::terminaNoPrazo(
                [&] {
                    ClientDataset lido(QStringLiteral("CdsAssinatura"));
                    // The load has to come before the save: in the Esparso case the save puts a
                    // valid packet in place, and a load would then succeed.
                    EXPECT_TRUE(
                        intrusos::recusa([&] { lido.loadFromFile(arquivo); }, arquivo, plantio.motivo()));
                    EXPECT_FALSE(lido.active());
                    try {
                        dados->saveToFile(arquivo, PacketFormat::Xml);
                        // Reached only when the save did not raise, which is right for Esparso
                        // alone. An Esparso save that did raise is caught further down, where the
                        // file must load with all its rows.
                        EXPECT_EQ(c.tipo, intrusos::Tipo::Esparso) << "gravado";
                    } catch (const DatasetError& e) {
                        // What the callers tell the user from: the system's result and the file.
                        EXPECT_EQ(e.kind(), DatasetError::Kind::FileWrite);
                        EXPECT_NE(e.systemError(), 0);
                        EXPECT_TRUE(intrusos::diz(e.message(), {arquivo, plantio.motivo()}));
                    }
                },
                arquivo));
            if (c.tipo == intrusos::Tipo::Esparso) {
                ClientDataset lido;
                lido.loadFromFile(arquivo);
                EXPECT_EQ(lido.recordCount(), dados->recordCount());
            } else {
                EXPECT_TRUE(plantio.intacto());
            }
            EXPECT_EQ(plantio.vizinhos(), QStringList());
        }
    }
}
