/*
 * Turns a dataset into a packet, as XML or as little-endian binary, and turns a packet back into a
 * dataset. Writing walks the field definitions and rows of the open dataset directly and recurses
 * into nested datasets. Reading goes in two steps: detect() picks the encoding, a reader builds a
 * free-standing Table and checks it on the way, and assign() then moves that Table into a dataset,
 * so a packet that is refused raises DatasetError before assign() has touched anything. Calculated
 * and other non-stored fields are not part of a packet; assign() takes them over from the
 * receiving dataset. Writer and reader of an encoding mirror one another step by step and have to
 * be changed together.
 */
#include "data_packet.h"

#include "client_dataset.h"
#include "dataset_error.h"
#include "work_pulse.h"

#include <QHash>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstring>

namespace ds::packet {

namespace {

// Bounds the recursion of the readers, so that a packet nested without end is refused before it
// exhausts the stack. The outermost table is depth 0, and nested tables are read down to depth 16.
constexpr int kMaxDepth = 16;
constexpr quint32 kMaxFields = 4096;
// Counted in UTF-8 bytes, not characters, because it is compared with the length prefix before the
// name is decoded.
constexpr quint32 kMaxNameBytes = 1024;
// Follows the last row of a binary packet. A row that was read with the wrong length shifts what
// comes after it, so finding these four bytes exactly in place confirms that the rows were read as
// they were written. The array has no terminating null; use its sizeof.
constexpr char kEndMark[4] = {'E', 'N', 'D', '.'};

// Dates the database and both encodings can hold.
bool dateInRange(const QDate& d) {
    // A binary date is a Julian day number, for which QDate accepts years far outside this range,
    // while the XML form yyyyMMdd has four digits for the year.
    return d.isValid() && d.year() >= 1 && d.year() <= 9999;
}

// Being noreturn, it can stand as the last statement of a function that returns a value, as in
// read().
[[noreturn]] void bad(const QString& source, const QString& why) {
    throw DatasetError(DatasetError::Kind::InvalidPacket, QStringLiteral("Pacote de dados inválido em \"") +
                                                              source + QStringLiteral("\": ") + why);
}

// The writers skip what fails this test, so positions in a packet count stored fields and may
// differ from the dataset's field indexes.
bool isStored(const FieldDef& d) {
    return d.kind == FieldKind::Data;
}

// Field names: printable characters only (what both encodings carry unchanged).
bool validName(const QString& n) {
    // A name of blanks alone is refused like an empty one.
    if (n.isEmpty() || n.trimmed().isEmpty()) return false;
    for (const QChar c : n)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.isSurrogate() ||
            c == QChar::ReplacementCharacter || c.unicode() >= 0xfffe)
            return false;
    return true;
}

// Row attributes and nested elements are named after their fields; a character that cannot
// stand in an XML name is written as _xHHHH_ (the FIELD element keeps the real name).
QString xmlName(const QString& name) {
    // The escape is the character's UTF-16 code in four upper-case hex digits: "A B" becomes
    // "A_x0020_B". A digit, hyphen or full stop may not begin an XML name, so "1A" becomes
    // "_x0031_A" while "A1" stays as it is.
    QString out;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        const bool ok = (c.isLetter() && c.unicode() < 0x3000) || c == QLatin1Char('_') ||
                        (i > 0 && (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.')));
        // An underscore before an x is escaped too, or two fields could end up with one attribute
        // name: without this, "A B" and a field really called "A_x0020_B" would both give
        // "A_x0020_B". The second is written as "A_x005F_x0020_B" instead.
        if (ok && !(c == QLatin1Char('_') && name.mid(i, 2) == QLatin1String("_x")))
            out += c;
        else
            out += QStringLiteral("_x%1_")
                       .arg(c.unicode(), 4, 16, QLatin1Char('0'))
                       .toUpper()
                       .replace(QLatin1String("_X"), QLatin1String("_x"));
    }
    return out.isEmpty() ? QStringLiteral("_") : out;
}

// ---------------------------------------------------------------------------------------------
// XML

struct XmlType {
    const char* fieldtype;
    // Null when the field type needs no SUBTYPE attribute.
    const char* subtype;
};

// Each pair returned here has to lead typeFromXml() back to the same type. Types that share a
// fieldtype are told apart by the subtype: "bin.hex" is a Memo with "Text" and a Blob with
// "Binary".
XmlType xmlTypeOf(FieldType t) {
    switch (t) {
        case FieldType::String:
            return {"string", nullptr};
        case FieldType::FixedChar:
            return {"string", "FixedChar"};
        case FieldType::Memo:
            return {"bin.hex", "Text"};
        case FieldType::SmallInt:
            return {"i2", nullptr};
        case FieldType::Integer:
            return {"i4", nullptr};
        case FieldType::LargeInt:
            return {"i8", nullptr};
        case FieldType::Float:
            return {"r8", nullptr};
        case FieldType::Currency:
            return {"r8", "Money"};
        case FieldType::Bcd:
            return {"fixedFMT", nullptr};
        case FieldType::Boolean:
            return {"boolean", nullptr};
        case FieldType::Date:
            return {"date", nullptr};
        case FieldType::Time:
            return {"time", nullptr};
        case FieldType::DateTime:
            return {"dateTime", nullptr};
        case FieldType::Blob:
            return {"bin.hex", "Binary"};
        case FieldType::DataSet:
            return {"nested", nullptr};
    }
    return {"string", nullptr};
}

// Accepts more spellings than xmlTypeOf() writes and ignores case. Narrow and unsigned integers go
// to the nearest type the dataset has, "r4" is read as a double, and a "bin.hex" field without a
// text subtype is a Blob. An unknown type gives nullopt, which the caller reports with the field's
// name.
std::optional<FieldType> typeFromXml(const QString& ft, const QString& sub) {
    const QString f = ft.toLower();
    if (f == QLatin1String("string") || f == QLatin1String("string.uni"))
        return sub.compare(QLatin1String("FixedChar"), Qt::CaseInsensitive) == 0 ? FieldType::FixedChar
                                                                                 : FieldType::String;
    if (f == QLatin1String("i1") || f == QLatin1String("i2") || f == QLatin1String("ui1") ||
        f == QLatin1String("ui2"))
        return FieldType::SmallInt;
    if (f == QLatin1String("i4") || f == QLatin1String("ui4")) return FieldType::Integer;
    if (f == QLatin1String("i8")) return FieldType::LargeInt;
    if (f == QLatin1String("r8") || f == QLatin1String("r4"))
        return sub.compare(QLatin1String("Money"), Qt::CaseInsensitive) == 0 ? FieldType::Currency
                                                                             : FieldType::Float;
    if (f == QLatin1String("fixed") || f == QLatin1String("fixedfmt")) return FieldType::Bcd;
    if (f == QLatin1String("boolean")) return FieldType::Boolean;
    if (f == QLatin1String("date")) return FieldType::Date;
    if (f == QLatin1String("time")) return FieldType::Time;
    if (f == QLatin1String("datetime") || f == QLatin1String("sqldatetime")) return FieldType::DateTime;
    if (f == QLatin1String("bin.hex"))
        return sub.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0 ||
                       sub.compare(QLatin1String("WideText"), Qt::CaseInsensitive) == 0
                   ? FieldType::Memo
                   : FieldType::Blob;
    if (f == QLatin1String("nested")) return FieldType::DataSet;
    return std::nullopt;
}

void writeFieldsXml(QXmlStreamWriter& w, const std::vector<FieldDef>& defs) {
    w.writeStartElement(QStringLiteral("FIELDS"));
    for (const FieldDef& d : defs) {
        if (!isStored(d)) continue;
        w.writeStartElement(QStringLiteral("FIELD"));
        w.writeAttribute(QStringLiteral("attrname"), d.name);
        const XmlType t = xmlTypeOf(d.type);
        w.writeAttribute(QStringLiteral("fieldtype"), QLatin1String(t.fieldtype));
        if (d.type == FieldType::Bcd) {
            w.writeAttribute(QStringLiteral("DECIMALS"), QString::number(d.size));
            // A precision of 0 is written as 18, the same number readFields() assumes when WIDTH
            // is missing. A loaded Bcd field therefore comes back with precision 18 where the
            // definition had 0.
            w.writeAttribute(QStringLiteral("WIDTH"), QString::number(d.precision > 0 ? d.precision : 18));
        } else if ((d.type == FieldType::String || d.type == FieldType::FixedChar) && d.size > 0) {
            w.writeAttribute(QStringLiteral("WIDTH"), QString::number(d.size));
        }
        if (t.subtype) w.writeAttribute(QStringLiteral("SUBTYPE"), QLatin1String(t.subtype));
        if (d.required) w.writeAttribute(QStringLiteral("required"), QStringLiteral("true"));
        if (d.readOnly) w.writeAttribute(QStringLiteral("readonly"), QStringLiteral("true"));
        // The child FIELDS element comes after the attributes because the stream writer takes
        // attributes only while the start tag is still open.
        if (d.type == FieldType::DataSet) writeFieldsXml(w, d.children);
        w.writeEndElement();
    }
    w.writeEndElement();
}

// The text made here is what parseValue() reads back, so a change of format belongs in both. The
// caller has already left out nulls and nested fields.
QString xmlValue(FieldType t, const QVariant& v) {
    switch (t) {
        case FieldType::String:
        case FieldType::FixedChar:
            return v.toString();
        case FieldType::Memo:
            // Base64 over UTF-8 lets a memo keep control characters that XML cannot hold.
            return QString::fromLatin1(v.toString().toUtf8().toBase64());
        case FieldType::Blob:
            return QString::fromLatin1(v.toByteArray().toBase64());
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::LargeInt:
            return QString::number(v.toLongLong());
        case FieldType::Float:
            // Seventeen significant digits are enough for any finite double to be read back as the
            // same value.
            return QString::number(v.toDouble(), 'g', 17);
        case FieldType::Currency:
        case FieldType::Bcd:
            return v.value<db::Decimal>().toString();
        case FieldType::Boolean:
            return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        case FieldType::Date:
            return v.toDate().toString(QStringLiteral("yyyyMMdd"));
        case FieldType::Time:
            // The milliseconds follow the seconds with no separator: 14:05:09.250 is written as
            // "14:05:09250".
            return v.toTime().toString(QStringLiteral("hh:mm:sszzz"));
        case FieldType::DateTime:
            return v.toDateTime().toString(QStringLiteral("yyyyMMdd'T'hh:mm:sszzz"));
        case FieldType::DataSet:
            return {};
    }
    return {};
}

// Calls itself for nested datasets. The fields are gone through twice, since the plain values are
// attributes of the row element and must be written before the first nested element. The rows of a
// nested field ITEMS stand in an ITEMS element and are tagged ROWITEMS, the tag that readRows()
// expects there.
void writeRowsXml(QXmlStreamWriter& w, ClientDataset& ds, const QString& rowTag) {
    const auto& defs = ds.fieldDefs();
    for (auto& row : ds.rows()) {
        WorkPulse::beat();
        w.writeStartElement(rowTag);
        for (size_t i = 0; i < defs.size(); ++i) {
            const FieldDef& d = defs[i];
            if (!isStored(d) || d.type == FieldType::DataSet) continue;
            const QVariant& v = row->values[i];
            // Null is told by the missing attribute. An empty text is a valid value and is written
            // as an empty attribute, so the two stay distinct in the file.
            if (!v.isValid()) continue;
            w.writeAttribute(xmlName(d.name), xmlValue(d.type, v));
        }
        for (size_t i = 0; i < defs.size(); ++i) {
            if (defs[i].type != FieldType::DataSet || !isStored(defs[i])) continue;
            // The nested list can be shorter than the field list, even empty, when the row has no
            // nested datasets.
            ClientDataset* child = i < row->nested.size() ? row->nested[i].get() : nullptr;
            // A nested dataset without rows leaves no trace in the XML, and reading gives the row
            // no nested table for it.
            if (!child || child->rows().empty()) continue;
            w.writeStartElement(xmlName(defs[i].name));
            writeRowsXml(w, *child, QStringLiteral("ROW") + xmlName(defs[i].name));
            w.writeEndElement();
        }
        w.writeEndElement();
    }
}

struct XmlReader {
    QXmlStreamReader r;
    QString source;

    // Adds the parser's current line, so a fault found after an element was read names the place
    // the parser has reached.
    [[noreturn]] void fail(const QString& why) {
        bad(source, why + QStringLiteral(" (linha ") + QString::number(r.lineNumber()) + QLatin1Char(')'));
    }

    // Steps to the next child element: true at its start tag, false at the end tag of the element
    // the caller is in, or at the end of the document. After true, the caller must consume the
    // child up to its end tag, by skipCurrentElement() or by its own loop over nextElement().
    // Otherwise the child's end tag would be taken for the end of the parent and the rest of the
    // siblings would be lost to that loop.
    bool nextElement() {
        while (!r.atEnd()) {
            auto t = r.readNext();
            if (t == QXmlStreamReader::StartElement) return true;
            if (t == QXmlStreamReader::EndElement) return false;
        }
        // The parser also reports atEnd() after an error, so a broken or cut-off document ends the
        // loop just as a finished one does and is told apart here.
        if (r.hasError()) fail(r.errorString());
        return false;
    }

    // Expects the reader on the start tag of a FIELDS element and returns with its end tag
    // consumed. Nested fields recurse with depth + 1.
    std::vector<FieldDef> readFields(int depth) {
        if (depth > kMaxDepth) fail(QStringLiteral("aninhamento excessivo"));
        std::vector<FieldDef> defs;
        QHash<QString, int> seen;
        while (nextElement()) {
            if (r.name() != QLatin1String("FIELD"))
                fail(QStringLiteral("elemento inesperado ") + r.name().toString());
            const auto a = r.attributes();
            FieldDef d;
            d.name = a.value(QLatin1String("attrname")).toString();
            if (!validName(d.name)) fail(QStringLiteral("nome de campo inválido"));
            // Compared in upper case: "Total" and "TOTAL" count as the same field.
            if (seen.contains(d.name.toUpper())) fail(QStringLiteral("campo repetido ") + d.name);
            seen.insert(d.name.toUpper(), 1);
            auto t = typeFromXml(a.value(QLatin1String("fieldtype")).toString(),
                                 a.value(QLatin1String("SUBTYPE")).toString());
            if (!t) fail(QStringLiteral("tipo desconhecido do campo ") + d.name);
            d.type = *t;
            bool ok = true;
            if (d.type == FieldType::Bcd) {
                // DECIMALS has no default: when it is missing, the empty text fails to convert and
                // the field is refused. WIDTH may be missing, and ok then keeps the result of this
                // conversion.
                d.size = a.value(QLatin1String("DECIMALS")).toInt(&ok);
                if (!ok || d.size < 0 || d.size > db::Decimal::kMaxScale)
                    fail(QStringLiteral("DECIMALS inválido em ") + d.name);
                d.precision =
                    a.hasAttribute(QLatin1String("WIDTH")) ? a.value(QLatin1String("WIDTH")).toInt(&ok) : 18;
                if (!ok || d.precision < 0 || d.precision > 64)
                    fail(QStringLiteral("WIDTH inválido em ") + d.name);
            } else if (a.hasAttribute(QLatin1String("WIDTH"))) {
                d.size = a.value(QLatin1String("WIDTH")).toInt(&ok);
                if (!ok || d.size < 0 || d.size > 1 << 24)
                    fail(QStringLiteral("WIDTH inválido em ") + d.name);
            }
            // A missing attribute has an empty value, which does not equal "true", so the flag
            // stays off.
            d.required =
                a.value(QLatin1String("required")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            d.readOnly =
                a.value(QLatin1String("readonly")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            if (d.type == FieldType::DataSet) {
                bool hasFields = false;
                // Runs to the end tag of this FIELD. The first FIELDS child gives the nested
                // structure; other children, a second FIELDS among them, are skipped whole.
                while (nextElement()) {
                    if (r.name() == QLatin1String("FIELDS") && !hasFields) {
                        d.children = readFields(depth + 1);
                        hasFields = true;
                    } else {
                        r.skipCurrentElement();
                    }
                }
                if (!hasFields) fail(QStringLiteral("campo aninhado sem FIELDS: ") + d.name);
            } else {
                // Moves to the end tag of this FIELD, which the next nextElement() of the outer
                // loop relies on.
                r.skipCurrentElement();
            }
            defs.push_back(std::move(d));
        }
        return defs;
    }

    // Converts an attribute's text to the variant type the binary reader gives for the same field
    // type. A case that cannot convert its text breaks out of the switch to the failure at the
    // end, so a break here means a refused value and not a null.
    QVariant parseValue(const FieldDef& d, QStringView s) {
        bool ok = true;
        switch (d.type) {
            case FieldType::String:
            case FieldType::FixedChar:
                return s.toString();
            case FieldType::Memo: {
                auto res =
                    QByteArray::fromBase64Encoding(s.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
                // A memo that does not decode as base64 is taken as plain text. A character
                // outside Latin-1 becomes a question mark in the conversion, which is no base64
                // digit, so such a text ends up here with its original characters. A Blob has no
                // such second reading and is refused.
                if (!res) return s.toString();
                return QString::fromUtf8(*res);
            }
            case FieldType::Blob: {
                auto res =
                    QByteArray::fromBase64Encoding(s.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
                if (!res) fail(QStringLiteral("valor binário inválido em ") + d.name);
                return *res;
            }
            case FieldType::SmallInt:
            case FieldType::Integer: {
                int n = s.toInt(&ok);
                if (!ok || (d.type == FieldType::SmallInt && (n < -32768 || n > 65535))) break;
                return n;
            }
            case FieldType::LargeInt: {
                qlonglong n = s.toLongLong(&ok);
                if (!ok) break;
                return n;
            }
            case FieldType::Float: {
                double x = s.toDouble(&ok);
                if (!ok) break;
                return x;
            }
            case FieldType::Currency:
            case FieldType::Bcd: {
                auto dec = db::Decimal::parse(s, db::Decimal::TextForm::Plain);
                if (!dec) break;
                return QVariant::fromValue(*dec);
            }
            case FieldType::Boolean:
                if (s.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) return true;
                if (s.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) return false;
                break;
            case FieldType::Date: {
                QDate dt = QDate::fromString(s.toString(), QStringLiteral("yyyyMMdd"));
                if (!dt.isValid()) break;
                return dt;
            }
            case FieldType::Time: {
                QTime t = QTime::fromString(s.toString(), QStringLiteral("hh:mm:sszzz"));
                // Times without milliseconds are accepted as well: "14:05:09250" fits the first
                // form, "14:05:09" this one.
                if (!t.isValid()) t = QTime::fromString(s.toString(), QStringLiteral("hh:mm:ss"));
                if (!t.isValid()) break;
                return t;
            }
            case FieldType::DateTime: {
                // Three forms are tried in turn: with milliseconds, with whole seconds, and a date
                // alone. "20240131" therefore becomes 31 January 2024 at midnight.
                QDateTime t = QDateTime::fromString(s.toString(), QStringLiteral("yyyyMMdd'T'hh:mm:sszzz"));
                if (!t.isValid())
                    t = QDateTime::fromString(s.toString(), QStringLiteral("yyyyMMdd'T'hh:mm:ss"));
                if (!t.isValid()) {
                    QDate dt = QDate::fromString(s.toString(), QStringLiteral("yyyyMMdd"));
                    if (dt.isValid()) return QDateTime(dt, QTime(0, 0));
                    break;
                }
                return t;
            }
            case FieldType::DataSet:
                break;
        }
        // The message quotes at most 40 characters of the value, which may be a very long text.
        fail(QStringLiteral("valor inválido '") + s.left(40).toString() + QStringLiteral("' no campo ") +
             d.name);
    }

    // Reads the row elements up to the end tag of the element that holds them. The field
    // definitions in t must already be set, since values are parsed by their types; that is why
    // METADATA has to come before ROWDATA.
    void readRows(Table& t, const QString& rowTag, int depth) {
        QHash<QString, int> index;
        // Keyed by the escaped names, so attributes are found by comparing them as written,
        // without decoding _xHHHH_ back.
        for (size_t i = 0; i < t.defs.size(); ++i) index.insert(xmlName(t.defs[i].name), int(i));
        while (nextElement()) {
            WorkPulse::beat();
            if (r.name() != rowTag) fail(QStringLiteral("elemento inesperado ") + r.name().toString());
            Table::Row row;
            // The values start as invalid variants, which is null; a field whose attribute is
            // missing stays so.
            row.values.resize(t.defs.size());
            for (const auto& a : r.attributes()) {
                const QString n = a.name().toString();
                auto it = index.constFind(n);
                if (it == index.constEnd()) continue;  // RowState and other packet attributes
                const FieldDef& d = t.defs[*it];
                if (d.type == FieldType::DataSet) continue;
                row.values[*it] = parseValue(d, a.value());
            }
            while (nextElement()) {
                auto it = index.constFind(r.name().toString());
                if (it == index.constEnd() || t.defs[*it].type != FieldType::DataSet) {
                    r.skipCurrentElement();
                    continue;
                }
                if (depth >= kMaxDepth) fail(QStringLiteral("aninhamento excessivo"));
                // The list is sized at the first nested table of the row. A row without nested
                // tables keeps it empty, which spares the memory in flat packets.
                if (row.nested.empty()) row.nested.resize(t.defs.size());
                auto child = std::make_unique<Table>();
                child->defs = t.defs[*it].children;
                readRows(*child, QStringLiteral("ROW") + xmlName(t.defs[*it].name), depth + 1);
                // If an element for the same nested field occurs twice in one row, the later one
                // replaces the earlier.
                row.nested[*it] = std::move(child);
            }
            t.rows.push_back(std::move(row));
        }
    }
};

// ---------------------------------------------------------------------------------------------
// binary

class BinWriter {
  public:
    QByteArray out;
    void raw(const void* p, size_t n) { out.append(static_cast<const char*>(p), qsizetype(n)); }
    // Writes an integer lowest byte first, whatever the byte order of the machine: 258 as a qint32
    // gives 02 01 00 00. It takes integer types only, so a double is passed as its bits.
    template <typename T>
    void num(T v) {
        unsigned char b[sizeof(T)];
        using U = std::make_unsigned_t<T>;
        U u = static_cast<U>(v);
        for (size_t i = 0; i < sizeof(T); ++i) b[i] = static_cast<unsigned char>(u >> (8 * i));
        raw(b, sizeof(T));
    }
    // A 32-bit length, then the bytes. Texts go the same way in UTF-8, so the length counts bytes:
    // "é" is written as 02 00 00 00 C3 A9.
    void bytes(const QByteArray& b) {
        num<quint32>(quint32(b.size()));
        out.append(b);
    }
    void str(const QString& s) { bytes(s.toUtf8()); }
};

// A cursor over the packet's bytes. It keeps a pointer into the caller's array, which must outlive
// it and stay unchanged. Reads check the bytes left before they move, and running short raises an
// error instead of returning less.
class BinReader {
  public:
    BinReader(const QByteArray& b, const QString& src)
        : p_(b.constData()), left_(size_t(b.size())), src_(src) {}
    void need(size_t n) {
        if (n > left_) bad(src_, QStringLiteral("arquivo truncado"));
    }
    template <typename T>
    T num() {
        need(sizeof(T));
        using U = std::make_unsigned_t<T>;
        U u = 0;
        // The cast to unsigned char comes before the shift because a plain char may be signed: a
        // byte FF would otherwise widen to all ones and overwrite the higher bytes.
        for (size_t i = 0; i < sizeof(T); ++i) u |= U(static_cast<unsigned char>(p_[i])) << (8 * i);
        p_ += sizeof(T);
        left_ -= sizeof(T);
        return static_cast<T>(u);
    }
    QByteArray bytes(size_t limit = SIZE_MAX) {
        const quint32 n = num<quint32>();
        // Both checks come before the copy, so a damaged length of some gigabytes is refused
        // without its memory being taken.
        if (n > limit) bad(src_, QStringLiteral("tamanho inválido"));
        need(n);
        QByteArray b(p_, qsizetype(n));
        p_ += n;
        left_ -= n;
        return b;
    }
    QString str(size_t limit = SIZE_MAX) { return QString::fromUtf8(bytes(limit)); }
    // Does not advance; the pointer leads into the packet itself, and the caller moves on with
    // skip().
    const char* peek(size_t n) {
        need(n);
        return p_;
    }
    void skip(size_t n) {
        need(n);
        p_ += n;
        left_ -= n;
    }
    size_t left() const { return left_; }
    const QString& source() const { return src_; }

  private:
    const char* p_;
    size_t left_;
    QString src_;
};

// The count comes first and covers just the fields written after it. A nested field is followed at
// once by the definitions of its children, in the same layout.
void writeDefsBin(BinWriter& w, const std::vector<FieldDef>& defs) {
    quint32 n = 0;
    for (const auto& d : defs)
        if (isStored(d)) ++n;
    w.num<quint32>(n);
    for (const auto& d : defs) {
        if (!isStored(d)) continue;
        w.str(d.name);
        // The enumerator's number is the file format: reordering FieldType, or inserting a type
        // before the end, would change the meaning of packets already saved.
        w.num<quint8>(quint8(d.type));
        w.num<qint32>(d.size);
        w.num<qint32>(d.precision);
        w.num<quint8>(quint8((d.required ? 1 : 0) | (d.readOnly ? 2 : 0) | (d.requiredByPacket ? 4 : 0)));
        if (d.type == FieldType::DataSet) writeDefsBin(w, d.children);
    }
}

// A large packet's buffer is sized once from its first rows: growing it by doubling copies tens of
// megabytes into fresh pages at once, holding the thread a long moment, where a buffer taken early
// fills its pages a row at a time, the pulse beating between them.
constexpr std::size_t kRowsToEstimate = 256;

// Writes the row count, then for each row a null mask and the values that are not null, in the
// order of the definitions. There are no field marks or lengths per row, so readRowsBin() finds
// its way by the definitions alone.
void writeRowsBin(BinWriter& w, ClientDataset& ds, bool outermost = false) {
    const auto& defs = ds.fieldDefs();
    std::vector<int> stored;
    for (size_t i = 0; i < defs.size(); ++i)
        if (isStored(defs[i])) stored.push_back(int(i));
    // One bit per stored field, rounded up to whole bytes: 10 fields take (10 + 7) / 8 = 2 bytes.
    const size_t maskBytes = (stored.size() + 7) / 8;
    w.num<quint32>(quint32(ds.rows().size()));
    QByteArray mask(qsizetype(maskBytes), '\0');
    const qsizetype start = w.out.size();
    const std::size_t total = ds.rows().size();
    std::size_t written = 0;
    for (auto& row : ds.rows()) {
        WorkPulse::beat();
        // Done once, when 256 rows are written, and only if more than 1024 rows are to come in
        // all. Nested rows go into the same buffer and so count in the average of the outer ones;
        // a nested call must not size the buffer for itself.
        if (outermost && written++ == kRowsToEstimate && total > 4 * kRowsToEstimate) {
            const qsizetype perRow = (w.out.size() - start) / qsizetype(kRowsToEstimate);
            // Reserves a quarter more than the estimate. With 25600 bytes for the first 256 of
            // 10000 rows, a row averages 100 bytes and room is made for 100 * 9744 * 5 / 4 + 64 =
            // 1218064 more. Too low an estimate costs another growth, not correctness.
            w.out.reserve(w.out.size() + perRow * qsizetype(total - kRowsToEstimate) * 5 / 4 + 64);
        }
        // One mask buffer serves all rows, so the bits of the previous row must go.
        mask.fill('\0');
        // Field k has bit k % 8 of byte k / 8: the field at 10 is bit 2 of byte 1. Here k counts
        // stored fields, while stored[k] is the index in the dataset. A nested field never sets
        // its bit, since its row count is written in any case.
        for (size_t k = 0; k < stored.size(); ++k)
            if (defs[stored[k]].type != FieldType::DataSet && !row->values[stored[k]].isValid())
                mask[qsizetype(k / 8)] = char(mask[qsizetype(k / 8)] | (1 << (k % 8)));
        w.out.append(mask);
        for (size_t k = 0; k < stored.size(); ++k) {
            const int i = stored[k];
            const FieldDef& d = defs[i];
            if (d.type == FieldType::DataSet) {
                ClientDataset* child = size_t(i) < row->nested.size() ? row->nested[i].get() : nullptr;
                if (!child) {
                    // The reader expects a count for a nested field in every row, so a missing
                    // dataset is written as one with no rows.
                    w.num<quint32>(0);
                } else {
                    writeRowsBin(w, *child);
                }
                continue;
            }
            const QVariant& v = row->values[i];
            if (!v.isValid()) continue;
            switch (d.type) {
                case FieldType::String:
                case FieldType::FixedChar:
                case FieldType::Memo:
                    w.str(v.toString());
                    break;
                case FieldType::Blob:
                    w.bytes(v.toByteArray());
                    break;
                case FieldType::SmallInt:
                    w.num<qint16>(qint16(v.toInt()));
                    break;
                case FieldType::Integer:
                    w.num<qint32>(v.toInt());
                    break;
                case FieldType::LargeInt:
                    w.num<qint64>(v.toLongLong());
                    break;
                case FieldType::Float: {
                    const double x = v.toDouble();
                    quint64 bits;
                    // Copies the bit pattern, so the value returns exactly, with nothing lost to a
                    // text form.
                    std::memcpy(&bits, &x, sizeof bits);
                    w.num<quint64>(bits);
                    break;
                }
                case FieldType::Currency:
                case FieldType::Bcd: {
                    const db::Decimal dec = v.value<db::Decimal>();
                    // The scale goes with each value because the reader builds the decimal from
                    // this pair and does not consult the field's definition.
                    w.num<qint64>(dec.units());
                    w.num<quint8>(quint8(dec.scale()));
                    break;
                }
                case FieldType::Boolean:
                    w.num<quint8>(v.toBool() ? 1 : 0);
                    break;
                case FieldType::Date:
                    w.num<qint64>(v.toDate().toJulianDay());
                    break;
                case FieldType::Time:
                    w.num<qint32>(v.toTime().msecsSinceStartOfDay());
                    break;
                case FieldType::DateTime: {
                    const QDateTime dt = v.toDateTime();
                    w.num<qint64>(dt.date().toJulianDay());
                    w.num<qint32>(dt.time().msecsSinceStartOfDay());
                    break;
                }
                case FieldType::DataSet:
                    break;
            }
        }
    }
}

// Takes the parts in the exact order writeDefsBin() puts them.
std::vector<FieldDef> readDefsBin(BinReader& r, int depth) {
    if (depth > kMaxDepth) bad(r.source(), QStringLiteral("aninhamento excessivo"));
    const quint32 n = r.num<quint32>();
    // Refused before the loop, so a damaged count does not set off a long run of reads.
    if (n > kMaxFields) bad(r.source(), QStringLiteral("número de campos inválido"));
    std::vector<FieldDef> defs;
    QHash<QString, int> seen;
    for (quint32 i = 0; i < n; ++i) {
        FieldDef d;
        d.name = r.str(kMaxNameBytes);
        if (!validName(d.name)) bad(r.source(), QStringLiteral("nome de campo inválido"));
        if (seen.contains(d.name.toUpper())) bad(r.source(), QStringLiteral("campo repetido ") + d.name);
        seen.insert(d.name.toUpper(), 1);
        const quint8 t = r.num<quint8>();
        // Takes DataSet as the highest type number; a type numbered above it would be refused here
        // until this bound is moved.
        if (t > quint8(FieldType::DataSet))
            bad(r.source(), QStringLiteral("tipo desconhecido do campo ") + d.name);
        d.type = FieldType(t);
        d.size = r.num<qint32>();
        d.precision = r.num<qint32>();
        // The limits are those of readFields(), so a definition read from binary stays within what
        // the XML reader accepts.
        if (d.size < 0 || d.size > (1 << 24) || d.precision < 0 || d.precision > 64 ||
            (d.type == FieldType::Bcd && d.size > db::Decimal::kMaxScale))
            bad(r.source(), QStringLiteral("tamanho inválido do campo ") + d.name);
        const quint8 flags = r.num<quint8>();
        d.required = flags & 1;
        d.readOnly = flags & 2;
        d.requiredByPacket = flags & 4;
        if (d.type == FieldType::DataSet) d.children = readDefsBin(r, depth + 1);
        defs.push_back(std::move(d));
    }
    return defs;
}

// The definitions in t must be set before the call. They came from a packet that holds stored
// fields only, so here the field index is also the position in the null mask.
void readRowsBin(BinReader& r, Table& t, int depth) {
    const size_t nf = t.defs.size();
    const size_t maskBytes = (nf + 7) / 8;
    const quint32 count = r.num<quint32>();
    // Every row takes at least its null mask (or the count of a nested field).
    const size_t minRow = std::max<size_t>(1, maskBytes);
    // Checked before the rows are reserved, so a damaged count cannot ask for memory the packet
    // could never fill: with 100 bytes left and a mask of 2 bytes, at most 50 rows are accepted.
    if (nf > 0 && size_t(count) > r.left() / minRow)
        bad(r.source(), QStringLiteral("número de linhas inválido"));
    // Rows without fields would take no bytes, so the bytes left could not bound their number.
    if (nf == 0 && count > 0) bad(r.source(), QStringLiteral("linhas sem campos"));
    t.rows.reserve(count);
    for (quint32 n = 0; n < count; ++n) {
        WorkPulse::beat();
        const char* mask = r.peek(maskBytes);
        QByteArray m(mask, qsizetype(maskBytes));
        r.skip(maskBytes);
        Table::Row row;
        row.values.resize(nf);
        for (size_t k = 0; k < nf; ++k) {
            const FieldDef& d = t.defs[k];
            if (d.type == FieldType::DataSet) {
                if (depth >= kMaxDepth) bad(r.source(), QStringLiteral("aninhamento excessivo"));
                auto child = std::make_unique<Table>();
                child->defs = d.children;
                readRowsBin(r, *child, depth + 1);
                // The count has been consumed either way; a table without rows is dropped, and the
                // row then looks as it does after an XML packet.
                if (!child->rows.empty()) {
                    if (row.nested.empty()) row.nested.resize(nf);
                    row.nested[k] = std::move(child);
                }
                continue;
            }
            // A null has no bytes in the packet, so nothing may be read for it.
            if (m[qsizetype(k / 8)] & (1 << (k % 8))) continue;
            switch (d.type) {
                case FieldType::String:
                case FieldType::FixedChar:
                case FieldType::Memo:
                    row.values[k] = r.str();
                    break;
                case FieldType::Blob:
                    row.values[k] = r.bytes();
                    break;
                case FieldType::SmallInt:
                    // Widened to int, the type parseValue() gives, so the dataset receives the
                    // same variant type from both encodings.
                    row.values[k] = int(r.num<qint16>());
                    break;
                case FieldType::Integer:
                    row.values[k] = r.num<qint32>();
                    break;
                case FieldType::LargeInt:
                    row.values[k] = qlonglong(r.num<qint64>());
                    break;
                case FieldType::Float: {
                    const quint64 bits = r.num<quint64>();
                    double x;
                    std::memcpy(&x, &bits, sizeof x);
                    row.values[k] = x;
                    break;
                }
                case FieldType::Currency:
                case FieldType::Bcd: {
                    // Units and scale are read in separate statements because the order in which
                    // function arguments are evaluated is not fixed, and the order of the bytes
                    // is.
                    const qint64 units = r.num<qint64>();
                    const quint8 scale = r.num<quint8>();
                    if (scale > db::Decimal::kMaxScale)
                        bad(r.source(), QStringLiteral("decimal inválido em ") + d.name);
                    row.values[k] = QVariant::fromValue(db::Decimal(units, scale));
                    break;
                }
                case FieldType::Boolean: {
                    const quint8 b = r.num<quint8>();
                    // A byte other than 0 or 1 points to a damaged or shifted packet and is
                    // refused rather than read as true.
                    if (b > 1) bad(r.source(), QStringLiteral("lógico inválido em ") + d.name);
                    row.values[k] = b == 1;
                    break;
                }
                case FieldType::Date: {
                    const QDate dt = QDate::fromJulianDay(r.num<qint64>());
                    if (!dateInRange(dt)) bad(r.source(), QStringLiteral("data inválida em ") + d.name);
                    row.values[k] = dt;
                    break;
                }
                case FieldType::Time: {
                    const qint32 ms = r.num<qint32>();
                    // A day has 86400000 milliseconds, so the last time accepted is 23:59:59.999.
                    if (ms < 0 || ms >= 86400000)
                        bad(r.source(), QStringLiteral("hora inválida em ") + d.name);
                    row.values[k] = QTime::fromMSecsSinceStartOfDay(ms);
                    break;
                }
                case FieldType::DateTime: {
                    const QDate dt = QDate::fromJulianDay(r.num<qint64>());
                    const qint32 ms = r.num<qint32>();
                    if (!dateInRange(dt) || ms < 0 || ms >= 86400000)
                        bad(r.source(), QStringLiteral("data e hora inválidas em ") + d.name);
                    row.values[k] = QDateTime(dt, QTime::fromMSecsSinceStartOfDay(ms));
                    break;
                }
                case FieldType::DataSet:
                    break;
            }
        }
        t.rows.push_back(std::move(row));
    }
}

}  // namespace

// METADATA is written before ROWDATA, the order readXml() insists on. PARAMS is left empty, and
// the reader skips it.
QByteArray writeXml(ClientDataset& ds) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("DATAPACKET"));
    w.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    w.writeStartElement(QStringLiteral("METADATA"));
    writeFieldsXml(w, ds.fieldDefs());
    w.writeEmptyElement(QStringLiteral("PARAMS"));
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("ROWDATA"));
    writeRowsXml(w, ds, QStringLiteral("ROW"));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Layout: magic, version, a 16-bit zero the reader passes over, field definitions, rows, end mark.
// A change to this layout needs a new version number, since readBinary() accepts just the one it
// knows.
QByteArray writeBinary(ClientDataset& ds) {
    BinWriter w;
    w.raw(kBinaryMagic, sizeof kBinaryMagic);
    w.num<quint16>(kBinaryVersion);
    w.num<quint16>(0);
    writeDefsBin(w, ds.fieldDefs());
    writeRowsBin(w, ds, true);
    w.raw(kEndMark, sizeof kEndMark);
    return w.out;
}

// Looks only at the start of the bytes and does not say that the packet is sound. For XML, a UTF-8
// byte order mark and blanks may come before the first angle bracket. Empty input gives Unknown.
Encoding detect(const QByteArray& bytes) {
    if (bytes.size() >= qsizetype(sizeof kBinaryMagic) &&
        std::memcmp(bytes.constData(), kBinaryMagic, sizeof kBinaryMagic) == 0)
        return Encoding::Binary;
    qsizetype i = 0;
    if (bytes.startsWith("\xEF\xBB\xBF")) i = 3;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    if (i < bytes.size() && bytes[i] == '<') return Encoding::Xml;
    return Encoding::Unknown;
}

Table read(const QByteArray& bytes, const QString& source) {
    switch (detect(bytes)) {
        case Encoding::Binary:
            return readBinary(bytes, source);
        case Encoding::Xml:
            return readXml(bytes, source);
        case Encoding::Unknown:
            break;
    }
    // Reached for Unknown alone, as the other cases return; bad() does not come back, so no return
    // value is needed.
    bad(source, bytes.isEmpty() ? QStringLiteral("arquivo vazio") : QStringLiteral("formato desconhecido"));
}

Table readXml(const QByteArray& bytes, const QString& source) {
    XmlReader x;
    x.source = source;
    x.r.addData(bytes);
    Table t;
    if (!x.nextElement() || x.r.name() != QLatin1String("DATAPACKET"))
        x.fail(QStringLiteral("DATAPACKET ausente"));
    bool meta = false, data = false;
    while (x.nextElement()) {
        // The two flags enforce one METADATA followed by one ROWDATA. A repeated element, or
        // ROWDATA coming first, falls through to the last branch and is refused.
        if (x.r.name() == QLatin1String("METADATA") && !meta) {
            meta = true;
            while (x.nextElement()) {
                if (x.r.name() == QLatin1String("FIELDS"))
                    t.defs = x.readFields(0);
                else
                    x.r.skipCurrentElement();
            }
        } else if (x.r.name() == QLatin1String("ROWDATA") && meta && !data) {
            data = true;
            x.readRows(t, QStringLiteral("ROW"), 0);
        } else {
            x.fail(QStringLiteral("elemento inesperado ") + x.r.name().toString());
        }
    }
    if (x.r.hasError()) x.fail(x.r.errorString());
    if (!meta) x.fail(QStringLiteral("METADATA ausente"));
    if (!data) x.fail(QStringLiteral("ROWDATA ausente"));
    if (t.defs.empty()) x.fail(QStringLiteral("nenhum campo definido"));
    // Nothing may follow the packet but blanks.
    while (!x.r.atEnd()) {
        auto tt = x.r.readNext();
        if (tt == QXmlStreamReader::StartElement) x.fail(QStringLiteral("conteúdo após o pacote"));
    }
    // Stray text after the closing tag shows up as a parser error and not as a start tag, so the
    // error is looked at once more after the loop.
    if (x.r.hasError()) x.fail(x.r.errorString());
    return t;
}

Table readBinary(const QByteArray& bytes, const QString& source) {
    BinReader r(bytes, source);
    // Passes over the magic without comparing it: read() has done that through detect(), and a
    // direct caller has to make sure of it first.
    r.skip(sizeof kBinaryMagic);
    const quint16 version = r.num<quint16>();
    if (version != kBinaryVersion)
        bad(source, QStringLiteral("versão não suportada ") + QString::number(version));
    r.num<quint16>();
    Table t;
    t.defs = readDefsBin(r, 0);
    if (t.defs.empty()) bad(source, QStringLiteral("nenhum campo definido"));
    readRowsBin(r, t, 0);
    const char* end = r.peek(sizeof kEndMark);
    // Compared byte by byte with memcmp, as neither side ends in a null.
    if (std::memcmp(end, kEndMark, sizeof kEndMark) != 0)
        bad(source, QStringLiteral("fim do pacote ausente"));
    r.skip(sizeof kEndMark);
    if (r.left() != 0) bad(source, QStringLiteral("dados após o fim do pacote"));
    return t;
}

// Replaces the structure and the rows of the dataset by those of the table, which is used up by
// the call. Nested tables are assigned the same way to the datasets of their rows.
void assign(ClientDataset& ds, Table&& table) {
    std::vector<FieldDef> defs = std::move(table.defs);
    // Properties set on the dataset's own definitions survive a load.
    for (FieldDef& d : defs) {
        // A packet field the dataset does not have keeps its definition as read.
        const int i = ds.fieldIndex(d.name);
        if (i < 0) continue;
        const FieldDef& own = ds.fieldDefs()[i];
        if (own.kind != FieldKind::Data) continue;
        d.displayLabel = own.displayLabel;
        d.displayFormat = own.displayFormat;
        d.minValue = own.minValue;
        d.maxValue = own.maxValue;
        // Either side can make a field required; loading a packet that lacks the flag does not
        // lift the dataset's own rule.
        d.required = d.required || own.required;
    }
    // Remembered before the dataset's own fields are added, so that the clash test below compares
    // with packet fields only.
    const size_t stored = defs.size();
    for (const FieldDef& own : ds.fieldDefs())
        if (own.kind != FieldKind::Data) {
            bool clash = false;
            for (size_t k = 0; k < stored; ++k)
                if (defs[k].name.compare(own.name, Qt::CaseInsensitive) == 0) clash = true;
            // Added after the packet's fields, which keeps their positions: the indexes into
            // row.values and row.nested made by the readers stay right for the dataset. On a name
            // clash the packet's field wins and the dataset's own one is left out.
            if (!clash) defs.push_back(own);
        }
    // beginBulkLoad() requires a closed dataset with its definitions set, so closing, setting the
    // definitions and starting the load must stay in this order.
    if (ds.active()) ds.close();
    ds.fieldDefs() = defs;
    ds.beginBulkLoad();
    for (auto& row : table.rows) {
        WorkPulse::beat();  // and between the rows loaded into the dataset
        auto& r = ds.addLoadedRowRef(std::move(row.values));
        for (size_t i = 0; i < row.nested.size(); ++i) {
            // An empty entry means the row has no rows for that field, so no nested dataset is
            // asked for.
            if (!row.nested[i]) continue;
            // The nested dataset belongs to the row just added, so the outer row has to be in the
            // dataset before its children can be filled.
            ClientDataset& child = ds.nestedOf(r, int(i));
            assign(child, std::move(*row.nested[i]));
        }
    }
    ds.endBulkLoad();
}

}  // namespace ds::packet
