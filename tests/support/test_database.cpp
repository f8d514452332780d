/*
 * Gives each test its own database file with an open connection. The schema is built into a
 * template file that copyOfSchema copies; withSchema and withSchemaOnServer then set the
 * connection parameters and connect, while empty creates a file without tables. The returned
 * object owns the folder, the file and the connection, so it must outlive every use of them.
 */
#include "test_database.h"

#include "firebird_server.h"
#include "suite_schema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace testsupport {

// The schema template is shared by every test process: it is named after a hash of the scripts,
// built under a unique name and renamed into place, so concurrent builders never see half a file.
const QString& schemaTemplate() {
    static QString path;
    // The remembered path is checked again on each call, so a template deleted meanwhile is
    // rebuilt.
    if (!path.isEmpty() && QFile::exists(path)) return path;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArray("owner:") + schema::kDonoDoBanco);
    for (const QString& file : schema::scriptFiles()) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) hash.addData(f.readAll());
        // Names count as well as contents, so renaming or reordering scripts also leads to a new
        // template.
        hash.addData(file.toUtf8());
    }
    const QString target = QDir::temp().filePath(
        QStringLiteral("ordax-schema-%1.fdb").arg(QString::fromLatin1(hash.result().toHex().left(16))));
    if (!QFile::exists(target)) {
        QTemporaryDir dir;
        const QString built = dir.filePath(QStringLiteral("TEMPLATE.FDB"));
        db::Connection c;
        schema::createSuiteDatabase(c, built);
        // The database is closed before its file is moved.
        c.disconnect();
        // QFile::rename doesn't overwrite, so it fails when another process placed the template
        // first; that file has the same hash in its name and is used instead.
        if (!QFile::rename(built, target) && !QFile::exists(target))
            throw std::runtime_error("cannot place the schema template at " + target.toStdString());
    }
    path = target;
    return path;
}

TempDatabase::TempDatabase() {
    path_ = dir_.filePath(QStringLiteral("TEST.FDB"));
}

TempDatabase::~TempDatabase() {
    // This runs before the members are destroyed, so the connection is closed by the time dir_
    // deletes the folder.
    connection_.disconnect();
}

std::unique_ptr<TempDatabase> TempDatabase::empty(const QString& servidor) {
    std::unique_ptr<TempDatabase> t(new TempDatabase());
    t->connection_.params().database = t->path_;
    db::CreateOptions o;
    o.forcedWrites = false;
    t->connection_.createDatabase(o);
    if (!servidor.isEmpty()) {
        // The embedded engine lets go of the file before the server opens it.
        t->connection_.disconnect();
        t->connection_.params().database = servidor + u':' + t->path_;
        t->connection_.params().password = QStringLiteral("masterkey");
        t->connection_.connect();
    }
    return t;
}

std::unique_ptr<TempDatabase> TempDatabase::copyOfSchema() {
    const QString& source = schemaTemplate();
    std::unique_ptr<TempDatabase> t(new TempDatabase());
    if (!QFile::copy(source, t->path_))
        throw std::runtime_error("cannot copy the schema template to " + t->path_.toStdString());
    // QFile::copy carries over the template's permissions; the owner needs write access to the
    // copy.
    QFile::setPermissions(t->path_, QFile::ReadOwner | QFile::WriteOwner);
    return t;
}

std::unique_ptr<TempDatabase> TempDatabase::withSchema() {
    auto t = copyOfSchema();
    t->connection_.params().database = t->path_;
    t->connection_.connect();
    return t;
}

std::unique_ptr<TempDatabase> TempDatabase::withSchemaOnServer(const QString& servidor) {
    auto t = copyOfSchema();
    db::ConnectionParams& p = t->connection_.params();
    p.database = servidor + u':' + t->path_;
    p.user = QString::fromLatin1(kLoginServidor);
    p.password = QString::fromLatin1(kSenhaServidor);
    t->connection_.connect();
    return t;
}

}  // namespace testsupport
