#pragma once

#include "client_dataset.h"

#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace ds {

// Fetches the rows of an SQL command into a ClientDataset and applies its change log back
// with generated INSERT, UPDATE and DELETE statements on the table the columns came from.
class SqlProvider {
  public:
    enum class UpdateMode {
        WhereAll,      // the row is found by every value read (NULLs as IS NULL), blobs excepted
        WhereKeyOnly,  // the row is found by its key fields
    };

    explicit SqlProvider(db::Connection& connection, const QString& sql = {});

    db::Connection& connection() { return conn_; }
    // Command used when the dataset has no command text of its own.
    void setSql(const QString& sql) { sql_ = sql; }
    const QString& sql() const { return sql_; }
    void setUpdateMode(UpdateMode m) { mode_ = m; }
    UpdateMode updateMode() const { return mode_; }
    // WhereAll compares blob columns too, by content: a change of a blob alone made by another
    // since the read is then refused. Off by default: blobs are not compared.
    void setCompareBlobs(bool on) { compareBlobs_ = on; }
    // Dataset fields that identify a row; empty: the table's primary key.
    void setKeyFields(const QStringList& fields) { keyFields_ = fields; }
    // Table that receives the updates; empty: the relation of the fetched columns.
    void setTableName(const QString& table) { table_ = table; }

    // Opens the dataset with the rows of its command text (or of sql()) and its parameters.
    // Fields defined on the dataset beforehand are kept and must be found among the columns.
    void fetch(ClientDataset& ds);
    // Runs the dataset's command text as a statement; the rows it changed.
    qint64 execute(ClientDataset& ds);
    // Applies the dataset's change log; see ClientDataset::applyUpdates. Runs in the caller's
    // transaction when one is active (neither committing nor rolling back), otherwise in its
    // own, committed when the error limit was not passed and rolled back when it was. Changes
    // leave the log only when their work is committed: in the caller's transaction only when
    // every change applied, so a rollback by the caller loses nothing.
    int applyUpdates(ClientDataset& ds, int maxErrors);
    // Digits that the NUMERIC or DECIMAL column `origin` ("RELATION.FIELD") declares, read again
    // from the system tables now; 0 when it declares none or they cannot be read.
    int declaredPrecisionAgain(const QString& origin);

  private:
    QString commandFor(const ClientDataset& ds) const;
    QStringList primaryKey(const QString& table);

    db::Connection& conn_;
    QString sql_;
    UpdateMode mode_ = UpdateMode::WhereAll;
    bool compareBlobs_ = false;
    QStringList keyFields_;
    QString table_;
};

}  // namespace ds
