#include "ordax_application.h"

#include "data/error_handler.h"
#include "data/suite_settings.h"
#include "platform/widgets/cabe_na_tela.h"
#include "platform/widgets/dialogs.h"

OrdaxApplication::OrdaxApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The title shown to the user; the plain name names files and folders (temporary ones too).
    setApplicationName(QStringLiteral("ordax"));
    setApplicationDisplayName(QStringLiteral("TCE/MS - ORDAX"));
    InstaladorTratamentoExcecao = [this] { instalaTratamento(); };
    // Every window and MDI child fits the screen, scrolling what cannot.
    ui::AjusteJanelas::instala();
}

bool OrdaxApplication::notify(QObject* receiver, QEvent* event) {
    if (tratamentoInstalado_)
        return EntregaComTratamento([&] { return QApplication::notify(receiver, event); });
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ui::Dialogs::current().error(applicationDisplayName(), QString::fromUtf8(e.what()));
    } catch (...) {
        ui::Dialogs::current().error(applicationDisplayName(), QStringLiteral("Erro desconhecido."));
    }
    return true;
}
