#pragma once

#include "db_error.h"
#include "relation_info.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace Firebird {
class IAttachment;
class ITransaction;
}  // namespace Firebird

namespace db {

class Statement;

struct ConnectionParams {
    // A plain file path opens through the embedded engine; "host:path" (or "host/port:path")
    // goes to a server.
    QString database;
    QString user = QStringLiteral("SYSDBA");
    QString password;
    QString role;
    QString charset = QStringLiteral("WIN1252");
    int dialect = 3;

    // The server of a server-mode database ("host" or "host/port"); empty for a file opened
    // through the embedded engine (a drive letter is not a host).
    QString server() const {
        const qsizetype dois = database.indexOf(u':');
        return dois > 1 ? database.left(dois) : QString();
    }
};

struct CreateOptions {
    int pageSize = 8192;
    // Off for scratch databases (tests, demo generation): much faster DDL and loads.
    bool forcedWrites = true;
};

// The file of the Firebird client library the program is linked with, as it is loaded in the
// process; empty when no client is there. Nothing is loaded to find it.
QString clientLibraryFile();

// One attachment to a Firebird database. Transactions are read committed, record version,
// waiting on locks. A statement executed while no transaction was started by the caller runs
// in a transaction of its own that commits when the statement ends.
class Connection {
  public:
    Connection();
    explicit Connection(ConnectionParams params);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const ConnectionParams& params() const { return params_; }
    void setParams(ConnectionParams params) { params_ = std::move(params); }
    ConnectionParams& params() { return params_; }

    // Runs before every connect; it may change the parameters (the settings-file step).
    // An exception it throws aborts the connect.
    std::function<void(Connection&)> beforeConnect;

    void connect();
    // Runs after every attach attempt of any connection, successful or not. The client library
    // installs its own handlers of SIGINT and SIGTERM on the first attempt (they shut every
    // attachment down); a program that handles these signals itself installs its handlers again here.
    static void setAttachObserver(std::function<void()> observer);
    void disconnect();
    void reconnect();
    bool connected() const { return attachment_ != nullptr; }

    // Creates the database file (or server database) named by params().database and stays
    // connected to it. Raises when it already exists.
    void createDatabase(const CreateOptions& options = {});

    bool inTransaction() const { return transaction_ != nullptr; }
    void startTransaction();
    void commit();
    void rollback();

    // Prepares a statement. Named parameters (:NAME) are rewritten to positional ones unless
    // `rawSql` is set (stored-procedure bodies and scripts use ':' themselves).
    std::unique_ptr<Statement> prepare(const QString& sql, bool rawSql = false);

    // Runs one statement with positional or named parameters (a QVariantList for '?',
    // a QVariantMap for :NAME) and returns the number of rows it changed.
    qint64 execute(const QString& sql, const QVariantList& params = {});
    qint64 execute(const QString& sql, const QVariantMap& params);
    // First column of the first row, or a null QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // Every row of a query; for small results (lookups, tests).
    std::vector<QVariantList> queryAll(const QString& sql, const QVariantList& params = {});
    // The same on the caller's thread, never through the read runner (for a read that runs there).
    std::vector<QVariantList> queryAllHere(const QString& sql, const QVariantList& params = {});
    // What the database declares of a table or view (its columns' types, precision and scale, its
    // unique keys), read from its system tables once per attachment, on the caller's thread.
    std::shared_ptr<const RelationInfo> relationInfo(const QString& relation) {
        return catalog_.of(*this, relation);
    }
    // The same read again now, for declarations another program may have changed since.
    std::shared_ptr<const RelationInfo> relationInfoAgain(const QString& relation) {
        return catalog_.again(*this, relation);
    }
    // After a change of the database's definition: the relations are read again when asked for.
    void forgetRelations() { catalog_.clear(); }

    // Runs a read (the preparation, execution and fetch of `sql`, touching nothing but this
    // connection and the caller's buffers) and returns when it is over. A window sets one that
    // reads on another thread while it keeps answering; empty: the read runs on the caller's
    // thread. Datasets and queryAll read through it.
    using ReadRunner = std::function<void(const QString& sql, const std::function<void()>& read)>;
    void setReadRunner(ReadRunner runner) { readRunner_ = std::move(runner); }
    const ReadRunner& readRunner() const { return readRunner_; }
    // Whether the attachment still answers (one round trip to the server); false when it is not
    // connected or the server went away.
    bool ping();
    // Asks the engine to stop the operation that another thread runs on this connection: it then
    // fails with the engine's "operation was cancelled". Nothing happens when none runs.
    void cancelOperation();
    // Breaks the connection off from another thread, without asking the server: a call that waits
    // on it there (a server that stopped answering) fails at once as on a lost connection, and so
    // does every later call until the connection is made again.
    void breakOff();
    // Runs `read` through the read runner, or at once without one.
    void runRead(const QString& sql, const std::function<void()>& read) {
        if (readRunner_)
            readRunner_(sql, read);
        else
            read();
    }

    // Internal: used by Statement.
    Firebird::IAttachment* attachment() const { return attachment_; }
    Firebird::ITransaction* transaction() const { return transaction_; }
    quint64 generation() const { return generation_; }
    Firebird::ITransaction* startOwnTransaction();
    void registerStatement(Statement* s) { statements_.insert(s); }
    // Statements with parameters kept while the caller's transaction lasts, for the next use of
    // the same text: a query repeated per record is prepared once. take gives nothing when none
    // is kept; keep lets go of the statement when no transaction was started by the caller.
    std::unique_ptr<Statement> takePrepared(const QString& sql);
    void keepPrepared(std::unique_ptr<Statement> statement);
    void unregisterStatement(Statement* s) { statements_.erase(s); }

  private:
    Firebird::IAttachment* open(const CreateOptions* create);
    void requireConnected() const;
    void endTransaction(bool commit);
    void releaseAttachment();

    ConnectionParams params_;
    Firebird::IAttachment* attachment_ = nullptr;
    Firebird::ITransaction* transaction_ = nullptr;
    quint64 generation_ = 0;
    std::set<Statement*> statements_;
    std::vector<std::unique_ptr<Statement>> prepared_;  // the most recent last
    ReadRunner readRunner_;
    RelationCatalog catalog_;
};

}  // namespace db
