#pragma once

#include "field.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace ds {

class ClientDataset;

// Files of client datasets: the XML datapacket encoding and a binary encoding of our own.
// Readers check everything before anything reaches the dataset, so a bad packet raises
// DatasetError (InvalidPacket, naming the source) and leaves the dataset as it was.
namespace packet {

// Magic bytes and version of the binary encoding.
inline constexpr char kBinaryMagic[8] = {'O', 'R', 'D', 'X', 'C', 'D', 'S', '\x1a'};
inline constexpr quint16 kBinaryVersion = 1;

struct Table {
    struct Row {
        std::vector<QVariant> values;
        std::vector<std::unique_ptr<Table>> nested;  // by field index; null for other fields
    };
    std::vector<FieldDef> defs;
    std::vector<Row> rows;
};

QByteArray writeXml(ClientDataset& ds);
QByteArray writeBinary(ClientDataset& ds);

enum class Encoding { Xml, Binary, Unknown };
Encoding detect(const QByteArray& bytes);

// Reads either encoding (detected from the content).
Table read(const QByteArray& bytes, const QString& source);
Table readXml(const QByteArray& bytes, const QString& source);
Table readBinary(const QByteArray& bytes, const QString& source);

// Replaces the dataset's data fields and rows with the table and opens it; calculated and
// lookup fields defined on the dataset are kept.
void assign(ClientDataset& ds, Table&& table);

}  // namespace packet
}  // namespace ds
