#include "demo_bases.h"

#include "demo_generator.h"
#include "platform/db/connection.h"
#include "suite_schema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <stdexcept>

namespace bench {

namespace {

// What the demo databases were made by: a hash of the generator's and the schema's libraries and
// of the schema's scripts, which are read when a database is made.
QByteArray versaoGerador() {
    QCryptographicHash h(QCryptographicHash::Sha1);
    QStringList arquivos = {QString::fromUtf8(ORDAX_DEMO_LIB), QString::fromUtf8(ORDAX_SCHEMA_LIB)};
    arquivos += schema::scriptFiles();
    for (const QString& a : arquivos) {
        QFile f(a);
        if (f.open(QIODevice::ReadOnly)) h.addData(&f);
    }
    return h.result().toHex();
}

}  // namespace

QString bancoDemo(const QString& base, int escala) {
    // Read once: a build made while the benchmark runs does not make it start the bases again.
    // The folder is the version's own, so benchmarks of two builds never remove each other's bases.
    static const QByteArray versao = versaoGerador();
    const QString pasta =
        QDir(base).filePath(QStringLiteral("s%1-%2").arg(escala).arg(QString::fromLatin1(versao.left(10))));
    const QString banco = QDir(pasta).filePath(QStringLiteral("VENK2025.FDB"));
    const QString pronto = QDir(pasta).filePath(QStringLiteral("pronto"));
    {
        QFile marca(pronto);
        if (marca.open(QIODevice::ReadOnly) && marca.readAll() == versao) return banco;
    }
    demo::Options opcoes;
    opcoes.scale = escala;
    if (const QString motivo = demo::optionsProblem(opcoes); !motivo.isEmpty())
        throw std::runtime_error(motivo.toStdString());
    QDir(pasta).removeRecursively();
    QDir().mkpath(pasta);
    std::printf("criando a base de demonstração da escala %d...\n", escala);
    std::fflush(stdout);
    QElapsedTimer t;
    t.start();
    try {
        for (int ano : {2024, 2025}) {
            db::Connection c;
            schema::createSuiteDatabase(c, QDir(pasta).filePath(QStringLiteral("VENK%1.FDB").arg(ano)));
            demo::Options o = opcoes;
            o.year = ano;
            o.chained = ano == 2025;
            demo::DemoGenerator(c, o).run();
            c.disconnect();
        }
    } catch (const std::exception& e) {
        QDir(pasta).removeRecursively();
        throw std::runtime_error(QStringLiteral("a base de demonstração da escala %1 não pôde ser criada: %2")
                                     .arg(escala)
                                     .arg(QString::fromUtf8(e.what()))
                                     .toStdString());
    }
    QFile f(pronto);
    if (f.open(QIODevice::WriteOnly)) f.write(versao);
    std::printf("  pronta em %.1f s\n", t.elapsed() / 1000.0);
    return banco;
}

bool preparaBancos(const QString& base, const QList<int>& escalas) {
    for (int escala : escalas) {
        try {
            bancoDemo(base, escala);
        } catch (const std::exception& e) {
            std::fflush(stdout);
            std::fprintf(stderr, "Erro: %s\n", e.what());
            return false;
        }
    }
    return true;
}

}  // namespace bench
