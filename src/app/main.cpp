// Main block: the application, the main window, then the data module, and the message loop.
#include "app/frm_principal.h"
#include "app/ordax_application.h"
#include "app/windows/analise_report.h"
#include "data/data_module.h"
#include "export/etapas_geracao.h"

#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[]) {
    QElapsedTimer relogio;
    relogio.start();
    OrdaxApplication app(argc, argv);

    // Benchmarks: leave once the first showing has run, printing the time it took.
    const bool sairAposMostrar = app.arguments().contains(QStringLiteral("--sair-apos-mostrar")) ||
                                 qEnvironmentVariableIsSet("ORDAX_SAIR_APOS_MOSTRAR");

    InstalaEtapasGeracao();
    app::InstalaImpressaoAnalise();

    TFrmPrincipalMS8_Ordax principal;
    TDM dm;
    DM = &dm;
    LigaServicosErro(dm);

    if (sairAposMostrar)
        QObject::connect(&principal, &TFrmPrincipalMS8_Ordax::formShowTerminado, &app, [&] {
            std::printf("inicio: %lld ms\n", static_cast<long long>(relogio.elapsed()));
            std::fflush(stdout);
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
        });
    // The whole work area also where no window manager maximises (Xvfb).
    if (QScreen* tela = QGuiApplication::primaryScreen()) principal.setGeometry(tela->availableGeometry());
    principal.showMaximized();
    const int r = app.exec();
    DM = nullptr;
    return r;
}
