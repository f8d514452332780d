#include "test_database.h"

#include "suite_schema.h"

#include <QFile>

namespace testsupport {
namespace {

const QString& schemaTemplate() {
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        const QString p = dir.filePath(QStringLiteral("TEMPLATE.FDB"));
        db::Connection c;
        schema::createSuiteDatabase(c, p);
        c.disconnect();
        path = p;
    }
    return path;
}

}  // namespace

TempDatabase::TempDatabase() { path_ = dir_.filePath(QStringLiteral("TEST.FDB")); }

TempDatabase::~TempDatabase() { connection_.disconnect(); }

std::unique_ptr<TempDatabase> TempDatabase::empty() {
    std::unique_ptr<TempDatabase> t(new TempDatabase());
    t->connection_.params().database = t->path_;
    db::CreateOptions o;
    o.forcedWrites = false;
    t->connection_.createDatabase(o);
    return t;
}

std::unique_ptr<TempDatabase> TempDatabase::withSchema() {
    const QString& source = schemaTemplate();
    std::unique_ptr<TempDatabase> t(new TempDatabase());
    if (!QFile::copy(source, t->path_))
        throw std::runtime_error("cannot copy the schema template to " + t->path_.toStdString());
    QFile::setPermissions(t->path_, QFile::ReadOwner | QFile::WriteOwner);
    t->connection_.params().database = t->path_;
    t->connection_.connect();
    return t;
}

}  // namespace testsupport
