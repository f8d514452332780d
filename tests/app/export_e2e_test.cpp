// The export from the main window on the demo municipality, as a user runs it: "  Gerar TXT",
// choose the set, confirm. Screenshots of the export window before and after each run are saved
// when ORDAX_SCREENSHOT_DIR names a folder.
#include "app/frm_principal.h"
#include "app/screen_registry.h"
#include "demo_generator.h"
#include "dm_fixture.h"
#include "export/escritores.h"
#include "export/etapas_geracao.h"
#include "export/frm_gera_ordax.h"
#include "export/tabelas_tce.h"
#include "platform/system/pe_version.h"
#include "platform/zip/zip_folder.h"
#include "qt_printers.h"
#include "suite_schema.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

namespace {

class ExportE2E : public DmFixture {
  protected:
    void SetUp() override {
        DmFixture::SetUp();
        // The demo municipality in place of the fixture's empty database.
        ASSERT_TRUE(QFile::remove(banco()));
        db::Connection c;
        schema::createSuiteDatabase(c, banco());
        demo::Options o;
        o.year = 2025;
        demo::DemoGenerator(c, o).run();
        c.disconnect();
        tabelas_tce::GravaTabelasTce(base() + "QUORIN/");
        tabelas_tce::GravaTipoOrgao(base() + "ARQ2025/");
        QFile exe(prog() + "vorma8.exe");
        ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
        exe.write(sys::buildVersionedImage({8, 0, 0, 157}));
        exe.close();
        saida_ = base() + "SAIDA/";
        QDir().mkpath(saida_);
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

    void foto(const QString& nome) {
        const QString pasta = qEnvironmentVariable("ORDAX_SCREENSHOT_DIR");
        if (!pasta.isEmpty()) janela_->grab().save(QDir(pasta).filePath(nome));
    }

    std::unique_ptr<TFrmPrincipalMS8_Ordax> janela_;
    QString saida_;
};

QStringList linhas(QTreeWidget* lista) {
    QStringList l;
    for (int i = 0; i < lista->topLevelItemCount(); ++i) l << lista->topLevelItem(i)->text(0);
    return l;
}

// The files a run writes with every file ticked: one per built writer, in the run's order, but
// BLC, whose item is vetoed and can never be ticked; IDE and ORGAO carry no period in their names.
QStringList arquivosEsperados(const std::vector<Escritor>& escritores, const QString& periodo) {
    QStringList a;
    for (const Escritor& e : escritores)
        if (e.gera && e.codigo != "BLC")
            a << e.codigo + (e.codigo == "IDE" || e.codigo == "ORGAO" ? QString() : periodo) + ".TXT";
    return a;
}

QStringList ordenados(QStringList l) {
    l.sort();
    return l;
}

}  // namespace

TEST_F(ExportE2E, MonthlyAndAnnualSetsFromTheMainWindow) {
    const int registrosAntes = owner().scalar("SELECT COUNT(*) FROM LOG_PRESTACAO_CONTAS").toInt();
    TFrmGeraOrdax* aberta = abreExportacao();
    ASSERT_NE(aberta, nullptr);
    TFrmGeraOrdax& f = *aberta;
    EXPECT_EQ(f.ComboMes->count(), 11);  // the journal is closed through November
    f.sb->click();
    f.ComboMes->setCurrentIndex(2);  // March: February was sent
    foto(QStringLiteral("exportacao_antes.png"));
    f.BtnConfirma->click();
    foto(QStringLiteral("exportacao_mensal.png"));
    const QStringList mensais = arquivosEsperados(EscritoresMensais(), "0325");
    EXPECT_EQ(linhas(f.lstArqs).join(' ').toStdString(), mensais.join(' ').toStdString())
        << textosMostrados().join(" | ").toStdString();
    QStringList nomes;
    for (const auto& e : zipper::readArchive(saida_ + "BALANCETE/BALANCETE_03.ZIP")) nomes << e.name;
    EXPECT_EQ(nomes.join(' ').toStdString(), ordenados(mensais).join(' ').toStdString());

    // The demo's bank balances agree with the other files: no divergence grid, no divergence message.
    EXPECT_EQ(f.DBGrid2->model(), nullptr);
    EXPECT_FALSE(textosMostrados().join(" | ").contains("Saldo dos Arquivos Gerados com divergencias!"));

    f.ComboTipo->setCurrentIndex(0);
    f.ComboTipoChange();
    f.BtnConfirma->click();
    // The annual run rebuilt the registers and has no balance file: the grid holds nothing of the
    // monthly run's registers, which are gone.
    EXPECT_EQ(f.DBGrid2->model(), nullptr);
    foto(QStringLiteral("exportacao_anual.png"));
    EXPECT_EQ(linhas(f.lstArqs).join(' ').toStdString(),
              arquivosEsperados(EscritoresAnuais(), "2025").join(' ').toStdString())
        << textosMostrados().join(" | ").toStdString();
    EXPECT_TRUE(QFile::exists(saida_ + "PPA_LDO_LOA/PPA_LDO_LOA.ZIP"));
    EXPECT_EQ(owner().scalar("SELECT COUNT(*) FROM LOG_PRESTACAO_CONTAS").toInt(), registrosAntes + 2);
}
