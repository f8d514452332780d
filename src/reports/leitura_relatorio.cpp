/*
 * Replaces the connection's read runner with one that reads on a worker thread while events are
 * processed, and puts the former runner back on destruction.
 */
#include "leitura_relatorio.h"

#include "app/windows/aguarde_vista.h"
#include "data/data_module.h"

#include <QApplication>
#include <QLabel>

LeituraRelatorio::LeituraRelatorio(TDM& dm, bool espera)
    : dm_(dm), anterior_(dm.Conexao.readRunner()), pulso_(&LeituraRelatorio::eventos, 50) {
    if (espera && !anterior_) {
        aguarde_ = std::make_unique<app::TfrmAguardeVista>();
        aguarde_->show();
        aguarde_->Img->repaint();
        eventos();
    }
    // A query that holds the engine a while reads on another thread, the events going on.
    dm_.Conexao.setReadRunner([this](const QString&, const std::function<void()>& leitura) {
        leitor_.run(leitura, &LeituraRelatorio::eventos);
    });
}

LeituraRelatorio::~LeituraRelatorio() {
    // Runs in the destructor body, before leitor_ is destroyed, because the installed runner
    // captures this object.
    dm_.Conexao.setReadRunner(anterior_);
}

void LeituraRelatorio::eventos() {
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
