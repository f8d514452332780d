#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

namespace db {

class Connection;

// What the database declares of one table or view in its system tables.
struct RelationInfo {
    struct Column {
        QString name;
        int type = 0;       // RDB$FIELD_TYPE: 7 SMALLINT, 8 INTEGER, 16 BIGINT, 261 BLOB, ...
        int precision = 0;  // declared digits of a NUMERIC or DECIMAL; 0 when none was declared
        int scale = 0;      // decimal places (positive)
        bool blob() const { return type == 261; }
        bool temporal() const { return type == 13 || type == 35; }  // TIME, TIMESTAMP
    };
    bool exists = false;
    bool view = false;
    std::vector<Column> columns;  // in their order in the relation
    // The columns of each primary key, unique constraint and active unique index (none on an
    // expression): rows are told apart by each of them.
    std::vector<QStringList> uniqueKeys;

    const Column* column(const QString& name) const;
};

// The declarations of the relations a connection has looked up, read once per attachment.
// Looked up on the caller's thread, outside the connection's read runner: a read running on
// another thread may ask for it.
class RelationCatalog {
  public:
    std::shared_ptr<const RelationInfo> of(Connection& connection, const QString& relation);
    // Reads the relation's declarations again, in place of those kept: another program may have
    // changed them since (a column widened by ALTER TABLE on another attachment).
    std::shared_ptr<const RelationInfo> again(Connection& connection, const QString& relation);
    void clear();

  private:
    std::shared_ptr<const RelationInfo> read(Connection& connection, const QString& key);

    std::mutex mutex_;
    QHash<QString, std::shared_ptr<const RelationInfo>> relations_;
};

}  // namespace db
