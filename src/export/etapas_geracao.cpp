/*
 * Fills the shared default steps with lambdas that forward to the export functions, putting a wait
 * window around the fix-ups and supplying the window that lists the analysis results.
 */
#include "export/etapas_geracao.h"

#include "app/windows/aguarde_vista.h"
#include "app/windows/analise.h"
#include "export/ajusta_dados.h"
#include "export/analisa_inconsistencias.h"
#include "export/checagens_configuracao.h"
#include "export/escritores.h"
#include "export/frm_gera_ordax.h"

#include <QApplication>

#include <memory>

void InstalaEtapasGeracao() {
    EtapasGeracao& etapas = TFrmGeraOrdax::EtapasPadrao();
    etapas.Ajusta_Dados_Geracao = [](ContextoGeracao& contexto) {
        // The moves of the discount entries may take a while: the wait window stays up meanwhile.
        std::unique_ptr<app::TfrmAguardeVista> aguarde;
        if (contexto.opcoes.detalhamento) {
            aguarde = std::make_unique<app::TfrmAguardeVista>(QApplication::activeWindow());
            aguarde->show();
            // Lets the wait window paint before the blocking call; aguarde destroys it on leaving
            // the lambda, even by an exception.
            QApplication::processEvents();
        }
        Ajusta_Dados_Geracao(contexto);
    };
    etapas.ChecagensConfiguracao = [](ContextoGeracao& contexto) { ChecagensConfiguracaoGeracao(contexto); };
    // A true result stops the monthly run before its writers are called.
    etapas.Analisa_Inconsistencias = [](ContextoGeracao& contexto) {
        return Analisa_Inconsistencias(contexto);
    };
    // A display function that is already set is kept.
    if (!MostraJanelaAnalise())
        MostraJanelaAnalise() = [](const QStringList& linhas) {
            app::TFrmAnalise janela(QApplication::activeWindow());
            janela.setLinhas(linhas);
            janela.exec();
        };
}
