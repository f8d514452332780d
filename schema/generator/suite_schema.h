#pragma once

#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

namespace schema {

// Folder of the suite's DDL scripts (schema/sql of the source tree).
QString scriptFolder();
// The scripts in the order they run (file names sorted).
QStringList scriptFiles();

// The login that creates (and so owns) the suite's database.
inline constexpr const char* kDonoDoBanco = "QTXVENK8";

// Creates a new database file at `path` (no forced writes: a scratch or demo database),
// runs every script on it and leaves `connection` attached to it.
void createSuiteDatabase(db::Connection& connection, const QString& path);

}  // namespace schema
