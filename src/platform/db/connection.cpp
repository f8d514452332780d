/*
 * Opens and closes a Firebird attachment through the client library's object interface, and runs
 * transactions and SQL on it. Connecting builds a parameter block, attaches through the dispatcher
 * and turns failures into messages for the user. The attachment handle, the caller's transaction
 * and the set of registered statements are shared state: statements are told before a transaction
 * or the attachment ends, and only then are the handles given up. The query helpers prepare, bind,
 * execute and read a Statement, and preparing opens a closed connection by itself.
 */
#include "connection.h"

#include "fb_api.h"
#include "statement.h"
#include "win1252.h"

#include <dlfcn.h>

#include <utility>

using namespace Firebird;

namespace db {

namespace fb {
// The pointer is fetched on the first call and kept for the life of the process; C++ makes that
// first initialization thread-safe.
IMaster* master() {
    static IMaster* m = fb_get_master_interface();
    return m;
}
IUtil* util() {
    static IUtil* u = master()->getUtilInterface();
    return u;
}
}  // namespace fb

QString clientLibraryFile() {
    // The client's entry point as the process resolves it, and the object that defines it.
    void* entrada = dlsym(RTLD_DEFAULT, "fb_get_master_interface");
    Dl_info info{};
    if (!entrada || !dladdr(entrada, &info) || !info.dli_fname || !*info.dli_fname) return {};
    return QString::fromLocal8Bit(info.dli_fname);
}

namespace {

// The version tag has to come first. The record version option belongs to read committed: a reader
// gets the last committed version of a row that another transaction is changing.
const unsigned char kTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                              isc_tpb_wait};

// The bytes must be UTF-8 because buildDpb() tags the block with isc_dpb_utf8_filename; change the
// two together.
QByteArray fileName(const QString& database) {
    return database.toUtf8();
}

// Builds the attach or create parameter block.
IXpbBuilder* buildDpb(ThrowStatusWrapper* st, const ConnectionParams& p, const CreateOptions* create) {
    // The builder passes to the caller, who must dispose it, and not before the attach call has
    // used the buffer that the builder owns.
    IXpbBuilder* dpb = fb::util()->getXpbBuilder(st, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertTag(st, isc_dpb_utf8_filename);
    // An empty user, password or role is left out of the block altogether, not sent as an empty
    // string.
    if (!p.user.isEmpty()) dpb->insertString(st, isc_dpb_user_name, p.user.toUtf8().constData());
    if (!p.password.isEmpty()) dpb->insertString(st, isc_dpb_password, p.password.toUtf8().constData());
    if (!p.role.isEmpty()) dpb->insertString(st, isc_dpb_sql_role_name, p.role.toUtf8().constData());
    dpb->insertString(st, isc_dpb_lc_ctype, p.charset.toLatin1().constData());
    dpb->insertInt(st, isc_dpb_sql_dialect, p.dialect);
    if (create) {
        dpb->insertInt(st, isc_dpb_page_size, create->pageSize);
        // A new database takes as its default character set the same one this connection uses.
        dpb->insertString(st, isc_dpb_set_db_charset, p.charset.toLatin1().constData());
        dpb->insertInt(st, isc_dpb_force_write, create->forcedWrites ? 1 : 0);
    }
    return dpb;
}

}  // namespace

Connection::Connection() = default;
Connection::Connection(ConnectionParams params) : params_(std::move(params)) {}

Connection::~Connection() {
    try {
        disconnect();
    } catch (...) {
        // A destructor must not throw; the attachment is gone either way.
    }
}

// Attaches to (create == nullptr) or creates the database of `p` through the dispatcher.
IAttachment* Connection::open(const CreateOptions* create) {
    try {
        return fb::call([&](ThrowStatusWrapper* st) {
            IXpbBuilder* dpb = buildDpb(st, params_, create);
            IProvider* provider = fb::master()->getDispatcher();
            IAttachment* a = nullptr;
            try {
                const QByteArray name = fileName(params_.database);
                a = create ? provider->createDatabase(st, name.constData(), dpb->getBufferLength(st),
                                                      dpb->getBuffer(st))
                           : provider->attachDatabase(st, name.constData(), dpb->getBufferLength(st),
                                                      dpb->getBuffer(st));
            } catch (...) {
                // The builder and the provider are let go on failure too, before the error travels
                // on to be worded below.
                dpb->dispose();
                provider->release();
                throw;
            }
            dpb->dispose();
            provider->release();
            return a;
        });
    } catch (const DbError& e) {
        // The text has no final punctuation here, since each branch below continues it in its own
        // way: with a colon and a reason, or with a full stop.
        const QString what = (create ? QStringLiteral("Não foi possível criar a base de dados \"%1\"")
                                     : QStringLiteral("Não foi possível conectar à base de dados \"%1\""))
                                 .arg(params_.database);
        // The file is held by the embedded engine of another program on this computer; the
        // engine's lines follow for support.
        if (e.hasCode(isc::already_opened))
            throw e.withContext(
                what + QStringLiteral(": ela está em uso por outro programa deste computador. Para trabalhar "
                                      "com a mesma base de dados em mais de um programa ou estação de "
                                      "trabalho, o sistema deve ser configurado no modo servidor por quem "
                                      "faz a sua instalação."));
        // A file the engine could not open: the system's reason in the user's words in place of
        // the engine's lines, which say no more than that.
        const QString reason = e.hasCode(isc::io_error) ? e.systemReason() : QString();
        // The new error keeps the codes, the SQL state and the status vector of the old one, so
        // callers can still test for the cause although the text was replaced.
        if (!reason.isEmpty())
            throw DbError(what + QStringLiteral(": ") + reason + u'.', e.iscCode(), e.sqlCode(), e.sqlState(),
                          e.statusVector());
        throw e.withContext(what + u'.');
    }
}

namespace {
// One observer serves all connections. As a function-local static it exists by the time it is
// first used, whatever the order of static initialization.
std::function<void()>& attachObserver() {
    static std::function<void()> observer;
    return observer;
}
}  // namespace

void Connection::setAttachObserver(std::function<void()> observer) {
    attachObserver() = std::move(observer);
}

void Connection::connect() {
    if (connected()) return;
    // This runs before the check for an empty database name because it may be what fills the
    // parameters in.
    if (beforeConnect) beforeConnect(*this);
    if (params_.database.trimmed().isEmpty())
        throw DbError(QStringLiteral("Nenhuma base de dados foi informada."));
    try {
        attachment_ = open(nullptr);
    } catch (...) {
        if (attachObserver()) attachObserver()();
        throw;
    }
    if (attachObserver()) attachObserver()();
    // Counted only after a successful attach, so a changed number tells that the attachment is a
    // different one from before.
    ++generation_;
}

// Uses the parameters as they stand: beforeConnect does not run on this path.
void Connection::createDatabase(const CreateOptions& options) {
    if (connected()) throw DbError(QStringLiteral("A conexão já está aberta."));
    attachment_ = open(&options);
    ++generation_;
}

// A false result changes nothing here: connected() stays true after a lost server until
// disconnect() or reconnect() is called.
bool Connection::ping() {
    if (!attachment_) return false;
    try {
        fb::call([&](ThrowStatusWrapper* st) { attachment_->ping(st); });
        return true;
    } catch (const DbError&) {
        return false;
    }
}

void Connection::cancelOperation() {
    if (!attachment_) return;
    try {
        fb::call([&](ThrowStatusWrapper* st) { attachment_->cancelOperation(st, fb_cancel_raise); });
    } catch (const DbError&) {
        // Nothing to cancel: the operation ended meanwhile.
    }
}

void Connection::breakOff() {
    if (!attachment_) return;
    try {
        fb::call([&](ThrowStatusWrapper* st) { attachment_->cancelOperation(st, fb_cancel_abort); });
    } catch (const DbError&) {
        // Already broken.
    }
}

void Connection::disconnect() {
    prepared_.clear();
    catalog_.clear();
    if (!connected()) return;
    // The loop walks a copy of the set, so a statement may unregister itself while it is being
    // told without invalidating the iteration.
    for (Statement* s : std::set<Statement*>(statements_)) s->connectionClosing();
    if (transaction_) {
        try {
            fb::call([&](ThrowStatusWrapper* st) { transaction_->rollback(st); });
        } catch (const DbError&) {
            // A rollback that succeeds consumes the handle; after one that fails the reference is
            // still held and has to be released.
            transaction_->release();
        }
        transaction_ = nullptr;
    }
    try {
        fb::call([&](ThrowStatusWrapper* st) { attachment_->detach(st); });
    } catch (const DbError&) {
        // A lost connection cannot detach cleanly; the handle is dropped all the same.
        attachment_->release();
    }
    attachment_ = nullptr;
}

// Work not yet committed is rolled back by the disconnect, and beforeConnect runs again on the way
// in.
void Connection::reconnect() {
    disconnect();
    connect();
}

void Connection::requireConnected() const {
    if (!connected()) throw DbError(QStringLiteral("A conexão com a base de dados não está aberta."));
}

// The transaction is handed to the caller and not stored in transaction_, so inTransaction() does
// not see it and commit() and rollback() do not end it.
ITransaction* Connection::startOwnTransaction() {
    requireConnected();
    return fb::call(
        [&](ThrowStatusWrapper* st) { return attachment_->startTransaction(st, sizeof kTpb, kTpb); });
}

// Matches the exact text. The statement leaves the list along with its ownership, so a nested use
// of the same text cannot get the one already in use; it comes back through keepPrepared().
std::unique_ptr<Statement> Connection::takePrepared(const QString& sql) {
    for (auto it = prepared_.begin(); it != prepared_.end(); ++it)
        if ((*it)->sql() == sql) {
            std::unique_ptr<Statement> st = std::move(*it);
            prepared_.erase(it);
            return st;
        }
    return nullptr;
}

void Connection::keepPrepared(std::unique_ptr<Statement> statement) {
    if (!transaction_ || !statement || statement->paramCount() == 0 || statement->isOpen()) return;
    // At most eight are kept: with eight in the list, a ninth drops the front one, which was put
    // back longest ago. Taking and keeping again moves a statement to the end.
    if (prepared_.size() >= 8) prepared_.erase(prepared_.begin());
    prepared_.push_back(std::move(statement));
}

void Connection::startTransaction() {
    if (!connected()) connect();
    if (transaction_) throw DbError(QStringLiteral("Já existe uma transação ativa nesta conexão."));
    transaction_ = startOwnTransaction();
}

// Whether it succeeds or raises a DbError, the connection ends up with no active transaction. The
// kept statements are dropped and the others told first, while the handle is still valid.
void Connection::endTransaction(bool doCommit) {
    if (!transaction_) throw DbError(QStringLiteral("Nenhuma transação ativa nesta conexão."));
    prepared_.clear();
    for (Statement* s : std::set<Statement*>(statements_)) s->transactionEnding(transaction_);
    ITransaction* t = transaction_;
    try {
        fb::call([&](ThrowStatusWrapper* st) {
            if (doCommit)
                t->commit(st);
            else
                t->rollback(st);
        });
    } catch (const DbError&) {
        if (doCommit) {
            // A failed commit leaves the transaction open: undo it so the connection stays usable.
            try {
                fb::call([&](ThrowStatusWrapper* st) { t->rollback(st); });
            } catch (const DbError&) {
                // The error of this second attempt is swallowed, so what the caller receives below
                // is the original commit error.
                t->release();
            }
        } else {
            t->release();
        }
        transaction_ = nullptr;
        throw;
    }
    transaction_ = nullptr;
}

void Connection::commit() {
    endTransaction(true);
}
void Connection::rollback() {
    endTransaction(false);
}

std::unique_ptr<Statement> Connection::prepare(const QString& sql, bool rawSql) {
    if (!connected()) connect();
    return std::make_unique<Statement>(*this, sql, rawSql);
}

qint64 Connection::execute(const QString& sql, const QVariantList& params) {
    auto s = prepare(sql);
    s->bindAll(params);
    s->execute();
    // The count is read before close() ends the statement. If binding or executing throws, the
    // statement is destroyed as the stack unwinds.
    const qint64 n = s->rowsAffected();
    s->close();
    return n;
}

qint64 Connection::execute(const QString& sql, const QVariantMap& params) {
    auto s = prepare(sql);
    s->bindAll(params);
    s->execute();
    const qint64 n = s->rowsAffected();
    s->close();
    return n;
}

QVariant Connection::scalar(const QString& sql, const QVariantList& params) {
    auto s = prepare(sql);
    s->bindAll(params);
    s->execute();
    QVariant v;
    // Only the first row is fetched, however many the query would give; without a row or a column,
    // v stays null.
    if (s->next() && s->columnCount() > 0) v = s->value(0);
    s->close();
    return v;
}

std::vector<QVariantList> Connection::queryAll(const QString& sql, const QVariantList& params) {
    std::vector<QVariantList> rows;
    // The lambda refers to local variables and to the arguments, so a read runner must not return
    // before the read is over. An exception that reaches this call leaves no partial result.
    runRead(sql, [&] { rows = queryAllHere(sql, params); });
    return rows;
}

std::vector<QVariantList> Connection::queryAllHere(const QString& sql, const QVariantList& params) {
    std::vector<QVariantList> rows;
    // With the connection closed, prepare() attaches here, so under a read runner beforeConnect
    // and the attach observer run on whatever thread the runner uses.
    auto s = prepare(sql);
    s->bindAll(params);
    s->execute();
    while (s->next()) {
        QVariantList row;
        row.reserve(s->columnCount());
        // Values keep the column order of the query: three rows of two columns give three lists of
        // two values. No rows give an empty vector.
        for (int i = 0; i < s->columnCount(); ++i) row << s->value(i);
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace db
