// The program with a scripted user, for the tests that end it from outside: once the main window
// is up it opens "  Gerar TXT" and confirms the monthly set of March into the folder named by
// ORDAX_ROTEIRO_SAIDA. The REC file is written line by line, a query of the run read for each,
// until the run is cancelled (at most a minute), so the run is surely writing and reading when the
// test sends its signal. With ORDAX_ROTEIRO_NA_JANELA set, each line's query is asked by the
// window's thread itself (outside the run's reads), which then waits on the server as long as it
// takes.
#include "app/frm_principal.h"
#include "app/programa.h"
#include "data/data_module.h"
#include "export/frm_gera_ordax.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

int main(int argc, char* argv[]) {
    return app::ExecutaPrograma(argc, argv, [](TFrmPrincipalMS8_Ordax& w) {
        w.botao(QStringLiteral("btnGerar"))->click();
        QMdiSubWindow* filho = w.FilhoAtivo();
        auto* f = filho ? qobject_cast<TFrmGeraOrdax*>(filho->widget()) : nullptr;
        if (!f) return;
        f->edtLocal->setText(qEnvironmentVariable("ORDAX_ROTEIRO_SAIDA"));
        f->ComboMes->setCurrentIndex(2);
        for (Escritor& e : f->execucao().escritoresMensais)
            if (e.codigo == QLatin1String("REC"))
                e.gera = [naJanela = qEnvironmentVariableIsSet("ORDAX_ROTEIRO_NA_JANELA")](ContextoGeracao& c) {
                    GeraOrdax& k = c.kit;
                    k.NomeArquivo = QStringLiteral("REC") + k.MesAno;
                    if (!k.Criar_Arquivo()) return;
                    const QString sql = QStringLiteral("SELECT COUNT(*) FROM TABEMPRESA WHERE EMPRESA = :E");
                    QElapsedTimer t;
                    t.start();
                    while (!k.GeracaoCancelada && !t.hasExpired(60000)) {
                        if (naJanela)
                            DM->Conexao.execute(sql, QVariantMap{{QStringLiteral("E"), 1}});
                        else
                            k.Abre_Registro(sql, {{QStringLiteral("E"), 1}}, k.cdsAux());
                        k.Grava_Linha(QStringLiteral("10") +
                                      k.Ret(QStringLiteral("S"), QStringLiteral("REC"), 6) +
                                      k.Ret(QStringLiteral("N"), QString::number(k.SequenciaLinha), 6));
                        k.view().processaEventos();
                    }
                    k.Fechar_Arquivo(6);
                };
        QTimer::singleShot(0, f->BtnConfirma, &QPushButton::click);
    });
}
