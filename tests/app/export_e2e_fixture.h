#pragma once

// The demo municipality in the fixture's program folder, the export window opened from the main
// window as a user opens it. Screenshots of the export window are saved when
// ORDAX_SCREENSHOT_DIR names a folder.
#include "app/frm_principal.h"
#include "app/screen_registry.h"
#include "demo_fixture.h"
#include "export/escritores.h"
#include "export/etapas_geracao.h"
#include "export/frm_gera_ordax.h"
#include "firebird_server.h"
#include "platform/zip/zip_folder.h"
#include "qt_printers.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

class ExportE2E : public DemoFixture {
  protected:
    void SetUp() override {
        DemoFixture::SetUp();
        InstalaEtapasGeracao();
        app::RegistroTelas::instancia().registra(
            QStringLiteral("TFrmGeraOrdax"), [](QWidget* owner) { return new TFrmGeraOrdax(*DM, owner); });
    }
    void TearDown() override {
        janela_.reset();
        app::RegistroTelas::instancia().remove(QStringLiteral("TFrmGeraOrdax"));
        DmFixture::TearDown();
    }

    // The export window opened from the main window's button; null (with the failure reported) when
    // the main window did not finish its first showing or the button opened something else.
    TFrmGeraOrdax* abreExportacao() {
        janela_ = std::make_unique<TFrmPrincipalMS8_Ordax>();
        janela_->resize(1280, 800);
        janela_->show();
        // The first showing connects and checks the database; on a loaded machine it can take a
        // while, and nothing may be clicked before it is done.
        QElapsedTimer t;
        t.start();
        while (!janela_->formShowExecutado() && t.elapsed() < 120000) QCoreApplication::processEvents();
        EXPECT_TRUE(janela_->formShowExecutado());
        if (!janela_->formShowExecutado()) return nullptr;
        janela_->atualizaBotoes();
        janela_->botao(QStringLiteral("btnGerar"))->click();
        QCoreApplication::processEvents();
        QMdiSubWindow* filho = janela_->FilhoAtivo();
        EXPECT_NE(filho, nullptr);
        auto* f = filho ? qobject_cast<TFrmGeraOrdax*>(filho->widget()) : nullptr;
        EXPECT_NE(f, nullptr);
        if (f) f->escolhePasta = [this](const QString&) { return saida_; };
        return f;
    }

    // Opens the export window (`f`) of a workspace in server mode on `servidor`, a private server the
    // test may stop and start; `f` stays null when the server could not start (the test then failed
    // or was skipped).
    void abreNoServidor(testsupport::FirebirdServer& servidor, TFrmGeraOrdax*& f) {
        f = nullptr;
        QString motivo;
        if (!servidor.prepare(&motivo)) ORDAX_SEM_SERVIDOR(motivo.toStdString());
        ASSERT_TRUE(servidor.start());
        writeIni("Ano=2025\r\nServidor=" + servidor.address() +
                 "\r\nSO_Servidor=LINUX\r\nCaminho_Base_Dados=" + base() +
                 "\r\nDiretorio_Servidor=" + base() + "\r\n");
        f = abreExportacao();
    }

    // The monthly set of March (February was sent) and the annual set, as the user asks for them.
    static void rodaMensal(TFrmGeraOrdax& f) {
        f.ComboTipo->setCurrentIndex(1);  // the window starts on the set last run
        f.ComboTipoChange();
        f.sb->click();
        f.ComboMes->setCurrentIndex(2);
        f.BtnConfirma->click();
    }
    static void rodaAnual(TFrmGeraOrdax& f) {
        f.ComboTipo->setCurrentIndex(0);
        f.ComboTipoChange();
        f.BtnConfirma->click();
    }

    void foto(const QString& nome) {
        const QString pasta = qEnvironmentVariable("ORDAX_SCREENSHOT_DIR");
        if (!pasta.isEmpty()) janela_->grab().save(QDir(pasta).filePath(nome));
    }

    std::unique_ptr<TFrmPrincipalMS8_Ordax> janela_;
};
