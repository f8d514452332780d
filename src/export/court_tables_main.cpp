// ordax_court_tables --out FOLDER [--data FOLDER]
// Writes our fictional court code tables into FOLDER (the table-definition folder, path code
// "TD") and the organ file TIPO_ORGAO.XML into the data folder given by --data (into FOLDER
// when --data is not given).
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
        tabelas_tce::GravaTipoOrgao(pastaDados.isEmpty() ? pasta : pastaDados);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ordax_court_tables: %s\n", e.what());
        return 1;
    }
    return 0;
}
