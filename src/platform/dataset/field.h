#pragma once

#include "platform/db/decimal.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

#include <optional>
#include <vector>

namespace ds {

class ClientDataset;

enum class FieldType {
    String,     // variable text of at most `size` characters (see convert::LongText)
    FixedChar,  // fixed text of `size` characters, padded with blanks
    Memo,       // text of any length
    SmallInt,   // int, -32768..32767
    Integer,    // int
    LargeInt,   // qlonglong
    Float,      // double (never for amounts)
    Currency,   // db::Decimal, at most 4 decimals
    Bcd,        // db::Decimal with `size` decimals and `precision` digits
    Boolean,    // bool
    Date,       // QDate
    Time,       // QTime
    DateTime,   // QDateTime
    Blob,       // QByteArray
    DataSet,    // nested rows with the field definitions of `children`
};

enum class FieldKind {
    Data,          // stored, saved and applied
    Calculated,    // set by the calc-fields callback, neither saved nor applied
    InternalCalc,  // set by the calc-fields callback, stored with the row (may be indexed)
    Lookup,        // value of `lookupResultField` in `lookupDataset` for this row's key
};

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;       // characters for texts, decimals for Bcd
    int precision = 0;  // digits for Bcd (0: 18)
    bool required = false;
    bool readOnly = false;
    FieldKind kind = FieldKind::Data;

    QString displayLabel;                           // grid title; the name when empty
    QString displayFormat;                          // "#,##0.00", "dd/mm/yyyy", ...
    Qt::Alignment alignment = {};                   // of the text in controls; none: by type
    std::optional<db::Decimal> minValue, maxValue;  // range of numeric fields

    // Lookup fields: the row's `keyFields` values are looked up in `lookupKeyFields` of
    // `lookupDataset`, giving `lookupResultField`. Field lists are separated by ';'.
    ClientDataset* lookupDataset = nullptr;
    QString keyFields, lookupKeyFields, lookupResultField;

    // Nested dataset fields: the definitions of the nested rows.
    std::vector<FieldDef> children;

    // Filled by the provider: where the column came from and whether it is part of the key.
    QString origin;  // "RELATION.FIELD"
    bool inKey = false;
    bool requiredByPacket = false;  // NOT NULL column: its check reads "Field value required"
    // Made by the provider from the query's columns (no persistent field): the next fetch
    // replaces it with the columns of that query, as the scratch chains need.
    bool automatic = false;

    // A text lookup field: `resultField` of the row of `source` whose `sourceKeys` equal `keys`.
    static FieldDef makeLookup(const QString& name, int size, ClientDataset& source, const QString& keys,
                               const QString& sourceKeys, const QString& resultField) {
        FieldDef d = make(name, FieldType::String, size);
        d.kind = FieldKind::Lookup;
        d.lookupDataset = &source;
        d.keyFields = keys;
        d.lookupKeyFields = sourceKeys;
        d.lookupResultField = resultField;
        return d;
    }
    static FieldDef make(const QString& name, FieldType type, int size = 0, bool required = false) {
        FieldDef d;
        d.name = name;
        d.type = type;
        d.size = size;
        d.required = required;
        return d;
    }
};

bool isTextType(FieldType t);
bool isNumericType(FieldType t);
bool isDecimalType(FieldType t);  // Currency and Bcd
QString fieldTypeName(FieldType t);

// Accessor to one field of the dataset's current record (or of the record being edited).
class Field {
  public:
    Field(ClientDataset& dataset, int index) : dataset_(&dataset), index_(index) {}

    const FieldDef& def() const;
    const QString& fieldName() const { return def().name; }
    FieldType dataType() const { return def().type; }
    FieldKind fieldKind() const { return def().kind; }
    int size() const { return def().size; }
    int index() const { return index_; }
    bool required() const { return def().required || def().requiredByPacket; }
    bool readOnly() const { return def().readOnly; }
    QString displayLabel() const;
    // The definition's alignment, or by type: numbers to the right, everything else to the left.
    Qt::Alignment alignment() const;
    ClientDataset& dataset() const { return *dataset_; }

    bool isNull() const { return !value().isValid(); }
    QVariant value() const;
    // Texts in the forms the routines parse: numbers with a decimal comma and no grouping,
    // trailing zeros dropped ("1234,5"); dates dd/mm/yyyy; times hh:mm:ss; "True"/"False".
    // Empty for null.
    QString asString() const;
    int asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;
    db::Decimal asDecimal() const;
    db::Decimal asCurrency() const { return asDecimal(); }
    bool asBoolean() const;
    QDate asDate() const;
    QTime asTime() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;
    // Text for grids: the display format when set, else asString (currency as "R$ 1.234,50").
    QString displayText() const;

    void setValue(const QVariant& v);
    void setAsString(const QString& v);
    // What a user typed into an edit of the field (see convert::fromTypedText).
    void setTypedText(const QString& text);
    void setAsInteger(qint64 v) { setValue(QVariant::fromValue<qlonglong>(v)); }
    void setAsFloat(double v) { setValue(v); }
    void setAsDecimal(const db::Decimal& v) { setValue(QVariant::fromValue(v)); }
    void setAsCurrency(const db::Decimal& v) { setAsDecimal(v); }
    void setAsBoolean(bool v) { setValue(v); }
    void setAsDate(const QDate& v) { setValue(v); }
    void setAsTime(const QTime& v) { setValue(v); }
    void setAsDateTime(const QDateTime& v) { setValue(v); }
    void clear() { setValue(QVariant()); }

    // The nested rows of this field in the current record (nested dataset fields only).
    ClientDataset* nestedDataset() const;

  private:
    ClientDataset* dataset_;
    int index_;
};

// Conversions shared by fields, filters and packets.
namespace convert {
// A text longer than its field: cut to the field's size (values read, calculated, or kept in a
// field with no table column behind it), or refused with DatasetError TextTooLong (what is written
// to a column: a data field with an `origin`, and what a user types). Blanks beyond the size are
// dropped either way.
enum class LongText { Cut, Refuse };
// The value as the field stores it; throws DatasetError (with `datasetName`) when it does not
// convert or is out of range.
QVariant toFieldValue(const FieldDef& def, const QVariant& v, const QString& datasetName,
                      LongText longText = LongText::Cut);
// What a user typed for the field, as toFieldValue would store it: amounts and numbers read with
// Decimal::TextForm::Typed ("1.500" is 1500); integers only of digits; an amount with more
// decimals than the field keeps is refused (TooManyDecimals), never rounded. Every refusal is a
// DatasetError with its field problem set (the typed text and what to type instead).
QVariant fromTypedText(const FieldDef& def, const QString& text, const QString& datasetName);
QString toText(FieldType type, const QVariant& v);
QString displayText(const FieldDef& def, const QVariant& v);
// Parses dd/mm/yyyy (also dd/mm/yy, yyyy-mm-dd, dd.mm.yyyy).
std::optional<QDate> parseDate(const QString& s);
std::optional<QTime> parseTime(const QString& s);
std::optional<QDateTime> parseDateTime(const QString& s);
// Number with a display mask such as "#,##0.00" (pt-BR output: '.' grouping, ',' decimals).
QString formatNumber(const QString& mask, const db::Decimal& v);
std::optional<db::Decimal> toDecimal(const QVariant& v);
// Which blanks a text loses at its end: spaces, as the database compares texts and pads fixed
// ones; or any white space, for a text shown to the user.
enum class TrailingBlanks { Spaces, WhiteSpace };
QString withoutTrailingBlanks(const QString& s, TrailingBlanks which = TrailingBlanks::Spaces);
}  // namespace convert

}  // namespace ds
