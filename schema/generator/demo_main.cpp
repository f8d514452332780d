// Creates the demo municipality's databases: VENK<year>.FDB and the previous year's file.
// Usage: ordax_demo_db --out FOLDER [--year 2025] [--scale 1] [--force]
// --scale 80 is the benchmark town: about 500,000 money and budget movements in the year; 320, the
// largest, the state's capital.
#include "demo_generator.h"
#include "platform/db/connection.h"
#include "suite_schema.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <exception>

namespace {

int generate(const QString& path, const demo::Options& options) {
    QElapsedTimer timer;
    timer.start();
    db::Connection connection;
    schema::createSuiteDatabase(connection, path);
    demo::DemoGenerator generator(connection, options);
    generator.run();
    connection.disconnect();
    std::printf("%s\n", qPrintable(path));
    qint64 total = 0;
    for (const auto& [table, count] : generator.rowCounts()) {
        std::printf("  %-28s %10lld\n", qPrintable(table), count);
        total += count;
    }
    std::printf("  %-28s %10lld  (%.1f s)\n", "total", total, timer.elapsed() / 1000.0);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Cria as bases de demonstração do município fictício."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("out"), QStringLiteral("Pasta das bases."), QStringLiteral("pasta")});
    parser.addOption({QStringLiteral("year"), QStringLiteral("Exercício."), QStringLiteral("ano"),
                      QStringLiteral("2025")});
    parser.addOption({QStringLiteral("scale"),
                      QStringLiteral("Tamanho do município (1 = pequeno, 80 = referência de desempenho, "
                                     "%1 = a capital, o maior).")
                          .arg(demo::kMaxScale),
                      QStringLiteral("n"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("force"), QStringLiteral("Substitui bases existentes.")});
    parser.process(app);

    bool okYear = false, okScale = false;
    demo::Options options;
    options.year = parser.value(QStringLiteral("year")).toInt(&okYear);
    options.scale = parser.value(QStringLiteral("scale")).toInt(&okScale);
    const QString out = parser.value(QStringLiteral("out"));
    if (out.isEmpty() || !okYear || !okScale) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.helpText()));
        return 2;
    }
    // Said before any file is touched.
    if (const QString why = demo::optionsProblem(options); !why.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 2;
    }
    QDir().mkpath(out);
    try {
        for (int year : {options.year - 1, options.year}) {
            const QString path = QDir(out).absoluteFilePath(QStringLiteral("VENK%1.FDB").arg(year));
            if (QFile::exists(path)) {
                if (!parser.isSet(QStringLiteral("force"))) {
                    std::fprintf(stderr, "%s já existe (use --force para substituir).\n", qPrintable(path));
                    return 1;
                }
                QFile::remove(path);
            }
            demo::Options o = options;
            o.year = year;
            // The previous year is written from fixed opening balances; the main year opens with
            // what that same year leaves.
            o.chained = year == options.year;
            generate(path, o);
        }
    } catch (const std::exception& e) {
        // DbError, a file that cannot be made, or the generator's own numbering: told, never an abort.
        std::fprintf(stderr, "Erro: %s\n", e.what());
        return 1;
    }
    return 0;
}
