#pragma once

#include "decimal.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <memory>
#include <vector>

namespace Firebird {
class IStatement;
class IResultSet;
class ITransaction;
class IMessageMetadata;
}  // namespace Firebird

namespace db {

class Connection;

// How a column's value is delivered by Statement::value.
enum class FieldKind {
    Text,        // VARCHAR: QString
    FixedText,   // CHAR: QString with its padding kept
    Int16,       // SMALLINT: int
    Int32,       // INTEGER: int
    Int64,       // BIGINT: qlonglong
    Float,       // FLOAT: double
    Double,      // DOUBLE PRECISION: double
    Decimal,     // NUMERIC/DECIMAL: db::Decimal
    Date,        // QDate
    Time,        // QTime
    Timestamp,   // QDateTime (local, no time zone)
    Boolean,     // bool
    TextBlob,    // QString
    BinaryBlob,  // QByteArray
    Binary,      // CHAR/VARCHAR of character set OCTETS: QByteArray
};

struct ColumnInfo {
    QString alias;     // name in the select list (AS alias, or the field name)
    QString relation;  // table or view it comes from; empty for expressions
    QString field;     // column of that table
    FieldKind kind = FieldKind::Text;
    unsigned sqlType = 0;  // Firebird SQL_* code, without the null bit
    int subType = 0;
    int scale = 0;        // decimal places (positive) for Decimal
    unsigned length = 0;  // bytes in the message (characters for WIN1252 text)
    unsigned charSet = 0;
    bool nullable = true;
};

// A prepared SQL statement on a connection. Prepare once, bind, execute many times.
// For a SELECT, execute() opens a cursor that next() walks; rows are fetched one at a time,
// so memory does not grow with the size of the result.
class Statement {
  public:
    Statement(Connection& connection, const QString& sql, bool rawSql = false);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    const QString& sql() const { return sql_; }
    // The statement text as sent to Firebird (named parameters replaced by '?').
    const QString& preparedSql() const { return preparedSql_; }
    bool isSelect() const;

    int paramCount() const { return int(params_.size()); }
    // Named parameters in the order of their first appearance (upper-cased).
    QStringList paramNames() const;
    void bind(int index, const QVariant& value);
    // Binds every occurrence of :name (case-insensitive); raises for an unknown name.
    void bind(const QString& name, const QVariant& value);
    void bindAll(const QVariantList& values);  // raises when the count differs
    void bindAll(const QVariantMap& values);   // raises for missing or unknown names
    void clearBindings();

    // Runs the statement with the current bindings; every parameter must be bound.
    void execute();
    // Fetches the next row of an open cursor; false (and the cursor closed) at the end.
    bool next();
    void close();
    bool isOpen() const { return resultSet_ != nullptr; }
    qint64 rowsAffected() const { return rowsAffected_; }

    int columnCount() const { return int(columns_.size()); }
    const ColumnInfo& column(int index) const { return columns_.at(index); }
    const std::vector<ColumnInfo>& columns() const { return columns_; }
    int columnIndex(const QString& alias) const;  // -1 when missing (case-insensitive)

    bool isNull(int column) const;
    // Value of the current row; a null QVariant for SQL NULL.
    QVariant value(int column) const;
    QVariant value(const QString& alias) const;

    // Internal: the connection's transaction ended; an open cursor of it is closed.
    void transactionEnding(Firebird::ITransaction* transaction);
    // Internal: the connection is going away; every handle is released.
    void connectionClosing();

  private:
    struct Param {
        QVariant value;
        bool bound = false;
    };
    struct InputSlot {
        unsigned type, length, charSet;
        int subType, scale;
        bool operator==(const InputSlot&) const = default;
    };

    void prepare();
    void ensurePrepared();
    void releaseHandles();
    void buildInputMessage(Firebird::ITransaction* tra);
    void finishOwnTransaction(bool commit);
    Firebird::ITransaction* activeTransaction();
    QByteArray readBlob(int column) const;

    Connection& connection_;
    QString sql_;
    QString preparedSql_;
    bool rawSql_;
    quint64 generation_ = 0;
    std::vector<Param> params_;
    QHash<QString, std::vector<int>> named_;
    QStringList nameOrder_;

    Firebird::IStatement* statement_ = nullptr;
    Firebird::IMessageMetadata* inMeta_ = nullptr;   // as prepared
    Firebird::IMessageMetadata* inBuilt_ = nullptr;  // shaped for the bound values
    std::vector<InputSlot> inShape_;
    QByteArray inBuffer_;
    Firebird::IMessageMetadata* outMeta_ = nullptr;
    QByteArray outBuffer_;
    std::vector<unsigned> outOffsets_, outNullOffsets_;
    std::vector<ColumnInfo> columns_;
    unsigned statementType_ = 0;

    Firebird::IResultSet* resultSet_ = nullptr;
    Firebird::ITransaction* cursorTransaction_ = nullptr;
    Firebird::ITransaction* ownTransaction_ = nullptr;  // when the caller had none
    bool hasRow_ = false;
    bool singletonPending_ = false;  // EXECUTE PROCEDURE / RETURNING row not yet read
    bool singletonDelivered_ = false;
    qint64 rowsAffected_ = 0;
};

}  // namespace db
