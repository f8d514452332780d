// Two workstations on the test server at once, one exporting, the other saving a registration.
#include "export_e2e_fixture.h"
#include "registration/responsaveis.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>

// Two workstations on the test server: while one writes the monthly set, the other saves a
// responsible person; the export completes and the save is kept.
TEST_F(ExportE2E, ServidorExportsWhileAnotherWorkstationSaves) {
    const auto servidor = testsupport::servidorCompartilhado();
    if (!servidor) ORDAX_SEM_SERVIDOR(testsupport::kSemServidor);
    writeIni("Ano=2025\r\nServidor=" + *servidor + "\r\nSO_Servidor=LINUX\r\nCaminho_Base_Dados=" + base() +
             "\r\nDiretorio_Servidor=" + base() + "\r\n");
    TFrmGeraOrdax* aberta = abreExportacao();
    ASSERT_NE(aberta, nullptr);
    TFrmGeraOrdax& f = *aberta;

    TDM estacaoB;
    estacaoB.Conexao.connect();
    TFrmCadResponsavel cadastro(estacaoB);
    cadastro.show();
    cadastro.PageControl->setCurrentWidget(cadastro.TabVisualizar);
    ASSERT_FALSE(cadastro.CdsLista().isEmpty());
    cadastro.CdsLista().first();
    const int codigo = cadastro.CdsLista().fieldByName("CODIGO").asInteger();
    cadastro.BTNAlterar->click();
    cadastro.DbCargo->setText("SALVO DURANTE A EXPORTACAO");

    // Saved once the second file is under way.
    bool salvo = false;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (!salvo && f.lstArqs->topLevelItemCount() >= 2) {
            salvo = true;
            cadastro.BTNOk->click();
        }
    });
    vigia.start(0);
    rodaMensal(f);
    vigia.stop();
    ASSERT_TRUE(salvo);
    EXPECT_FALSE(cadastro.emEdicao()) << textosMostrados().join(" | ").toStdString();
    EXPECT_EQ(estacaoB.Conexao.scalar("SELECT CARGO FROM RESPONSAVEIS WHERE CODIGO = ?", {codigo}).toString(),
              "SALVO DURANTE A EXPORTACAO");
    EXPECT_TRUE(QFile::exists(saida_ + "BALANCETE/BALANCETE_03.ZIP"))
        << textosMostrados().join(" | ").toStdString();
    // The demo's March ends as on the embedded engine: its planted advertences, no divergence.
    EXPECT_EQ(textosMostrados(),
              QStringList{QString::fromUtf8("Concluido com Sucesso, porem, existem Arquivos Gerados com Advertências!")});
    cadastro.close();
    janela_.reset();
    dm_->Conexao.disconnect();
}
