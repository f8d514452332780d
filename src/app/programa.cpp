#include "programa.h"

#include "app/frm_principal.h"
#include "app/ordax_application.h"
#include "app/sinais_encerramento.h"
#include "app/windows/analise_report.h"
#include "data/data_module.h"
#include "export/etapas_geracao.h"
#include "platform/db/connection.h"
#include "platform/system/pasta_compartilhada.h"

#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace app {

int ExecutaPrograma(int argc, char** argv, const std::function<void(TFrmPrincipalMS8_Ordax&)>& aoMostrar) {
    QElapsedTimer relogio;
    relogio.start();
    OrdaxApplication app(argc, argv);
    SinaisEncerramento sinais;
    // A screen's look-up of a file that a share answers with a momentary error is tried again with
    // the windows painted meanwhile (no click taken: the screen waiting is not entered again).
    const compartilhada::EsperaReintento espera([] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    });

    // Benchmarks: leave once the first showing has run, printing the time it took.
    const bool sairAposMostrar = app.arguments().contains(QStringLiteral("--sair-apos-mostrar")) ||
                                 qEnvironmentVariableIsSet("ORDAX_SAIR_APOS_MOSTRAR");

    InstalaEtapasGeracao();
    InstalaImpressaoAnalise();

    TFrmPrincipalMS8_Ordax principal;
    TDM dm;
    DM = &dm;
    LigaServicosErro(dm);
    db::Connection::setAttachObserver([&sinais] { sinais.instala(); });
    QObject::connect(&sinais, &SinaisEncerramento::pedido, &principal,
                     [&principal](int) { principal.Encerra(); });

    QObject::connect(&principal, &TFrmPrincipalMS8_Ordax::formShowTerminado, &app, [&] {
        if (aoMostrar) aoMostrar(principal);
        if (!sairAposMostrar) return;
        std::printf("inicio: %lld ms\n", static_cast<long long>(relogio.elapsed()));
        std::fflush(stdout);
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    // The whole work area also where no window manager maximises (Xvfb).
    if (QScreen* tela = QGuiApplication::primaryScreen()) principal.setGeometry(tela->availableGeometry());
    principal.showMaximized();
    const int r = app.exec();
    db::Connection::setAttachObserver(nullptr);
    dm.ConexaoAnt.disconnect();
    dm.Conexao.disconnect();
    DM = nullptr;
    return r;
}

}  // namespace app
