// Tool of the demo workspace: writes the stand-in auxiliary-tables program, a small Windows
// image whose only content is a version resource; grants the suite's login its rights on the
// demo databases; writes the report signatures of the demo's entities.
// Usage: ordax_workspace_tool --make-vorma8 PATH [--version 8.0.0.157]
//        ordax_workspace_tool --grant-login DATABASE...
//        ordax_workspace_tool --signatures FILE DATABASE
#include "data/data_module.h"
#include "platform/db/connection.h"
#include "platform/system/pe_version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>

// Runs one job per call, tested in the order --signatures, --grant-login, version image, so a
// second job option on the same command line is ignored. The exit code is 0 when the job is done,
// 1 when the work failed (the reason goes to stderr) and 2 when the arguments do not fit, with the
// help text on stderr.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Prepara arquivos da área de demonstração."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("make-vorma8"), QStringLiteral("Cria o vorma8.exe substituto."),
                      QStringLiteral("arquivo")});
    parser.addOption({QStringLiteral("version"), QStringLiteral("Versão do arquivo (a.b.c.d)."),
                      QStringLiteral("versao"), QStringLiteral("8.0.0.157")});
    parser.addOption({QStringLiteral("grant-login"),
                      QStringLiteral("Concede ao usuário da suíte acesso às bases dadas.")});
    parser.addOption(
        {QStringLiteral("signatures"),
         QStringLiteral("Grava as assinaturas dos relatórios a partir dos responsáveis da base dada."),
         QStringLiteral("arquivo")});
    parser.addPositionalArgument(QStringLiteral("bases"),
                                 QStringLiteral("Bases para --grant-login ou --signatures."));
    // Ends the program itself for --help and for an unknown option, so the code below sees only
    // options declared above.
    parser.process(app);
    if (parser.isSet(QStringLiteral("signatures"))) {
        try {
            const QStringList bases = parser.positionalArguments();
            // One file is written from one database: none or two give code 2 before a connection
            // is opened.
            if (bases.size() != 1) {
                std::fprintf(stderr, "%s\n", qPrintable(parser.helpText()));
                return 2;
            }
            db::ConnectionParams p;
            p.database = bases.front();
            db::Connection dono(p);
            dono.connect();
            GravaAssinaturasResponsaveis(dono, parser.value(QStringLiteral("signatures")));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Erro: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    if (parser.isSet(QStringLiteral("grant-login"))) {
        try {
            // Each database has its own connection object, destroyed before the next is made. The
            // first exception ends the loop with code 1; the databases earlier in the list have
            // been handled by then.
            for (const QString& base : parser.positionalArguments()) {
                db::ConnectionParams p;
                p.database = base;
                db::Connection dono(p);
                dono.connect();
                ConcedeAcessoLoginSuite(dono);
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Erro: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    const QString destino = parser.value(QStringLiteral("make-vorma8"));
    const QStringList partes = parser.value(QStringLiteral("version")).split(u'.');
    sys::FileVersion versao{};
    bool ok = partes.size() == 4;
    for (int i = 0; ok && i < 4; ++i) {
        const uint n = partes[i].toUInt(&ok);
        ok = ok && n <= 0xFFFF;
        versao[i] = quint16(n);
    }
    if (destino.isEmpty() || !ok) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.helpText()));
        return 2;
    }
    QFile f(destino);
    // Opening for writing empties an existing file. The write is tried only when the open
    // succeeded.
    if (!f.open(QIODevice::WriteOnly) || f.write(sys::buildVersionedImage(versao)) < 0) {
        std::fprintf(stderr, "Não foi possível gravar %s\n", qPrintable(destino));
        return 1;
    }
    return 0;
}
