// The program as a second workstation's user runs it, for the tests of two runs on one output
// folder: once the main window is up it opens "  Gerar TXT", chooses the monthly set of March into
// the folder named by ORDAX_ROTEIRO_SAIDA, creates the file ORDAX_ESTACAO_PRONTA and waits for the
// file ORDAX_ESTACAO_GATILHO before it presses "Confirmar". Every message box is written to the
// standard output as "CAIXA caption: text" (line breaks as " | ") and taken as closed without a
// button; "ESCREVENDO" is written when the run starts its first file, "FIM" when the run is over,
// and the program then ends. ORDAX_ESTACAO_ZIPAR=0 unticks "Zipar"; ORDAX_ESTACAO_ESPERA_MS delays
// "Confirmar" after the trigger; ORDAX_ESTACAO_NFS=1 makes its folders answer as a network share
// without the exclusive rename that takes 1.5 s to remove a name.
#include "app/frm_principal.h"
#include "app/programa.h"
#include "export/frm_gera_ordax.h"
#include "platform/system/pasta_compartilhada.h"
#include "platform/widgets/dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace {

void escreve(const QString& linha) {
    std::fputs(qPrintable(linha + u'\n'), stdout);
    std::fflush(stdout);
}

class CaixasNaSaida : public ui::Dialogs {
  public:
    int show(const ui::MessageRequest& r) override {
        QString texto = r.text;
        texto.replace(u'\r', QStringLiteral(" | ")).replace(u'\n', QStringLiteral(" | "));
        escreve(QStringLiteral("CAIXA ") + r.caption + QStringLiteral(": ") + texto);
        return ui::mrNone;
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    CaixasNaSaida caixas;
    ui::ScopedDialogs escopo(caixas);
    if (qEnvironmentVariable("ORDAX_ESTACAO_NFS") == QLatin1String("1"))
        compartilhada::simulaCompartilhamento({true, 1500});
    return app::ExecutaPrograma(argc, argv, [](TFrmPrincipalMS8_Ordax& w) {
        w.botao(QStringLiteral("btnGerar"))->click();
        QMdiSubWindow* filho = w.FilhoAtivo();
        auto* f = filho ? qobject_cast<TFrmGeraOrdax*>(filho->widget()) : nullptr;
        if (!f) {
            escreve(QStringLiteral("SEM JANELA"));
            QCoreApplication::exit(1);
            return;
        }
        f->ComboTipo->setCurrentIndex(1);
        f->ComboTipoChange();
        f->edtLocal->setText(qEnvironmentVariable("ORDAX_ROTEIRO_SAIDA"));
        f->ComboMes->setCurrentIndex(2);
        if (qEnvironmentVariable("ORDAX_ESTACAO_ZIPAR") == QLatin1String("0")) f->CheckZipar->setChecked(false);
        for (Escritor& e : f->execucao().escritoresMensais)
            if (e.codigo == QLatin1String("IDE") && e.gera)
                e.gera = [gera = e.gera](ContextoGeracao& c) {
                    escreve(QStringLiteral("ESCREVENDO"));
                    gera(c);
                };
        QFile pronta(qEnvironmentVariable("ORDAX_ESTACAO_PRONTA"));
        pronta.open(QIODevice::WriteOnly);
        pronta.close();
        auto* espera = new QTimer(f);
        QObject::connect(espera, &QTimer::timeout, f, [f, espera] {
            if (!QFile::exists(qEnvironmentVariable("ORDAX_ESTACAO_GATILHO"))) return;
            espera->stop();
            QTimer::singleShot(qEnvironmentVariableIntValue("ORDAX_ESTACAO_ESPERA_MS"), f, [f] {
                f->BtnConfirma->click();
                escreve(QStringLiteral("FIM"));
                QCoreApplication::quit();
            });
        });
        espera->start(20);
    });
}
