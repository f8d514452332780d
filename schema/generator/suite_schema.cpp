#include "suite_schema.h"

#include "platform/db/connection.h"
#include "platform/db/script_runner.h"

#include <QDir>

namespace schema {

QString scriptFolder() {
    const QString overridden = qEnvironmentVariable("ORDAX_SCHEMA_DIR");
    return overridden.isEmpty() ? QStringLiteral(ORDAX_SCHEMA_DIR) : overridden;
}

QStringList scriptFiles() {
    QDir dir(scriptFolder());
    QStringList files;
    for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

void createSuiteDatabase(db::Connection& connection, const QString& path) {
    db::ConnectionParams p = connection.params();
    p.database = path;
    // The suite's fixed login owns every object, so the program (which connects with it) may
    // read and write them all.
    p.user = QString::fromLatin1(kDonoDoBanco);
    connection.setParams(p);
    db::CreateOptions options;
    options.forcedWrites = false;
    connection.createDatabase(options);
    for (const QString& file : scriptFiles()) db::runScriptFile(connection, file);
}

}  // namespace schema
