// ordax_court_tables --out FOLDER [--data FOLDER]
// Writes our fictional court code tables (every table a screen or the export reads) into FOLDER
// (the table-definition folder, path code "TD") and, when --data is given, the organ file
// TIPO_ORGAO.XML into that data folder.
#include "export/tabelas_tce.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString pasta, pastaDados;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--out") && i + 1 < args.size())
            pasta = args[++i];
        else if (args[i] == QLatin1String("--data") && i + 1 < args.size())
            pastaDados = args[++i];
        else {
            std::fprintf(stderr, "usage: ordax_court_tables --out FOLDER [--data FOLDER]\n");
            return 2;
        }
    }
    if (pasta.isEmpty()) {
        std::fprintf(stderr, "usage: ordax_court_tables --out FOLDER [--data FOLDER]\n");
        return 2;
    }
    try {
        tabelas_tce::GravaTabelasTce(pasta);
        if (!pastaDados.isEmpty()) tabelas_tce::GravaTipoOrgao(pastaDados);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ordax_court_tables: %s\n", e.what());
        return 1;
    }
    return 0;
}
