// Prints the report gallery of the workspace that the settings file beside the program points at:
// every report of the annex dispatcher for one month and the consolidated entity, and every
// parameterised report, each to a PDF file. One line per report, then the folder as the last line.
// Usage: ordax_report_gallery OUT_DIR [MONTH]
#include "data/data_module.h"
#include "reports/galeria.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <exception>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("ordax"));
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "uso: ordax_report_gallery PASTA [MES]\n");
        return 2;
    }
    const QString pasta = QDir(args.at(1)).absolutePath();
    const int mes = args.size() > 2 ? args.at(2).toInt() : 3;
    if (mes < 1 || mes > 12) {
        std::fprintf(stderr, "mês inválido: %s\n", qPrintable(args.value(2)));
        return 2;
    }
    TDM dm;
    DM = &dm;
    try {
        dm.Conexao.connect();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sem conexão com a base de dados: %s\n", e.what());
        return 1;
    }
    for (const galeria::ItemGaleria& item : galeria::Imprime(dm, pasta, mes)) {
        QStringList nomes;
        for (const QString& a : item.arquivos) nomes << QFileInfo(a).fileName();
        // Why a report printed nothing: its messages.
        const QString linha = nomes.isEmpty()
                                  ? QStringLiteral("nada impresso [") +
                                        item.mensagens.join(QStringLiteral(" | ")) + QStringLiteral("]")
                                  : nomes.join(QStringLiteral(", "));
        std::printf("%s: %s\n", qPrintable(item.legenda), qPrintable(linha));
    }
    dm.Conexao.disconnect();
    DM = nullptr;
    std::printf("%s\n", qPrintable(pasta));
    return 0;
}
