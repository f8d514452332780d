#include "demo_database.h"

#include "test_database.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <stdexcept>

namespace testsupport {
namespace {

// The file kept for these options: named after the schema template (itself named after the
// scripts), the options and the running program, so that a rebuilt generator makes it again.
QString demoGuardado(const demo::Options& o) {
    const QFileInfo programa(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(schemaTemplate().toUtf8());
    hash.addData(QStringLiteral("%1/%2/%3/%4").arg(o.year).arg(o.scale).arg(o.chained).arg(o.dryRun).toUtf8());
    hash.addData(programa.absoluteFilePath().toUtf8());
    hash.addData(QByteArray::number(programa.size()));
    hash.addData(QByteArray::number(programa.lastModified().toMSecsSinceEpoch()));
    return QDir::temp().filePath(
        QStringLiteral("ordax-demo-%1.fdb").arg(QString::fromLatin1(hash.result().toHex().left(16))));
}

}  // namespace

void copiaDemo(const QString& destino, const demo::Options& opcoes) {
    const QString guardado = demoGuardado(opcoes);
    if (!QFile::exists(guardado)) {
        // Built under a name of its own and renamed into place: a process that finds the name
        // finds the whole file.
        QTemporaryDir dir;
        const QString feito = dir.filePath(QStringLiteral("DEMO.FDB"));
        if (!QFile::copy(schemaTemplate(), feito))
            throw std::runtime_error("cannot copy the schema template to " + feito.toStdString());
        QFile::setPermissions(feito, QFile::ReadOwner | QFile::WriteOwner);
        db::Connection c;
        c.params().database = feito;
        c.connect();
        demo::DemoGenerator(c, opcoes).run();
        c.disconnect();
        if (!QFile::rename(feito, guardado) && !QFile::exists(guardado))
            throw std::runtime_error("cannot place the demo database at " + guardado.toStdString());
    }
    if (!QFile::copy(guardado, destino))
        throw std::runtime_error("cannot copy the demo database to " + destino.toStdString());
    QFile::setPermissions(destino, QFile::ReadOwner | QFile::WriteOwner);
}

}  // namespace testsupport
