// The export from the main window on the demo municipality, as a user runs it: "  Gerar TXT",
// choose the set, confirm. Screenshots of the export window before and after each run are saved
// when ORDAX_SCREENSHOT_DIR names a folder.
#include "app/frm_principal.h"
#include "app/screen_registry.h"
#include "demo_fixture.h"
#include "export/escritores.h"
#include "export/etapas_geracao.h"
#include "export/frm_gera_ordax.h"
#include "platform/zip/zip_folder.h"
#include "qt_printers.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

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

    void foto(const QString& nome) {
        const QString pasta = qEnvironmentVariable("ORDAX_SCREENSHOT_DIR");
        if (!pasta.isEmpty()) janela_->grab().save(QDir(pasta).filePath(nome));
    }

    std::unique_ptr<TFrmPrincipalMS8_Ordax> janela_;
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

    // The monthly run found the demo's bank-balance divergences and shows their grid.
    EXPECT_NE(f.DBGrid2->model(), nullptr);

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

namespace {

// Lets events run, deferred deletions too, until `feito` holds (bounded, so a fault fails the
// test rather than hanging it).
bool espera(const std::function<bool()>& feito) {
    QElapsedTimer t;
    t.start();
    while (!feito() && t.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return feito();
}

QByteArray lido(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(ausente)");
}

// Faults of a text file left by a run: a line of another length, or no trailer (IDE has none).
QString defeitos(const QString& arquivo) {
    const QList<QByteArray> l = lido(arquivo).split('\n');
    if (l.size() < 2 || !l.last().isEmpty()) return "sem fim de linha";
    for (int i = 0; i + 1 < l.size(); ++i)
        if (l[i].size() != l[0].size()) return QString("linha %1 de outro tamanho").arg(i + 1);
    if (!arquivo.endsWith("IDE.TXT") && !l[l.size() - 2].startsWith("99")) return "sem registro 99";
    return {};
}

class Registro {
  public:
    explicit Registro(const QString& classe) : classe_(classe) {
        app::RegistroTelas::instancia().registra(classe, [classe](QWidget*) -> QWidget* {
            if (classe == "TFrmMunicipio") {
                auto* d = new QDialog;
                QTimer::singleShot(0, d, &QDialog::accept);
                return d;
            }
            auto* w = new QWidget;
            w->setObjectName(classe);
            return w;
        });
    }
    ~Registro() { app::RegistroTelas::instancia().remove(classe_); }

  private:
    QString classe_;
};

}  // namespace

// While a monthly run writes its files the main window stays clickable. "Sair", an MDI screen's
// button and closing the main window stop the run as the export window's "Fechar" does: the file in
// hand is finished, no further file is made, nothing is packed over the archive of the earlier
// run, and the export window goes only once its run has returned; an MDI screen asked for opens
// then. A modal screen is refused while the run goes on to a complete new archive.
TEST_F(ExportE2E, ButtonsPressedWhileTheMonthlyRunWrites) {
    const Registro entidades("TFrmEntidade"), municipio("TFrmMunicipio");
    const QString pasta = saida_ + "BALANCETE/";
    const QString kTarefa =
        "A geração dos arquivos está em andamento.\rAguarde o seu término ou feche a janela da geração para "
        "cancelá-la.";
    const struct {
        const char* caso;
        std::function<void(TFrmPrincipalMS8_Ordax&)> clica;
        bool cancela;
    } casos[] = {
        {"Sair", [](TFrmPrincipalMS8_Ordax& w) { w.SpeedButton5->click(); }, true},
        {"Entidades", [](TFrmPrincipalMS8_Ordax& w) { w.botao("btnEntidades")->click(); }, true},
        {"fechar a janela principal", [](TFrmPrincipalMS8_Ordax& w) { w.close(); }, true},
        {"Município / Órgão", [](TFrmPrincipalMS8_Ordax& w) { w.botao("BtnMunicOrgao")->click(); }, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QDir(saida_).removeRecursively();
        QDir().mkpath(pasta);
        QFile antigo(pasta + "BALANCETE_03.ZIP");
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        antigo.write("arquivo compactado da remessa anterior");
        antigo.close();
        const QByteArray bom = lido(pasta + "BALANCETE_03.ZIP");
        dialogs.clear();

        QPointer<TFrmGeraOrdax> f = abreExportacao();
        ASSERT_FALSE(f.isNull());
        TFrmPrincipalMS8_Ordax& w = *janela_;
        w.atualizaBotoes();
        f->sb->click();
        f->ComboMes->setCurrentIndex(2);
        // The button is pressed once the third file is being written.
        bool clicado = false;
        QObject::connect(f->lstArqs->model(), &QAbstractItemModel::rowsInserted, f, [&] {
            if (clicado || f->lstArqs->topLevelItemCount() < 3) return;
            clicado = true;
            QTimer::singleShot(0, &w, [&] { c.clica(w); });
        });
        f->BtnConfirma->click();
        EXPECT_TRUE(clicado);

        if (c.cancela) {
            EXPECT_TRUE(f.isNull() || !f->isVisible());
            ASSERT_TRUE(espera([&] { return f.isNull(); }));
            EXPECT_EQ(lido(pasta + "BALANCETE_03.ZIP"), bom);
            // The files of the run's first steps, from the third on which the button was pressed
            // until the one in hand when the window took the click; each one whole.
            const QStringList ordem = arquivosEsperados(EscritoresMensais(), "0325");
            const QStringList feitos = QDir(pasta).entryList({"*.TXT"}, QDir::Files);
            ASSERT_GE(feitos.size(), 3);
            EXPECT_LT(feitos.size(), ordem.size());
            EXPECT_EQ(feitos, ordenados(ordem.mid(0, feitos.size())));
            for (const QString& a : feitos) EXPECT_EQ(defeitos(pasta + a), QString()) << a.toStdString();
            for (const QString& t : textosMostrados()) EXPECT_FALSE(t.contains("Sucesso")) << t.toStdString();
        } else {
            EXPECT_TRUE(textosMostrados().contains(kTarefa)) << textosMostrados().join(" | ").toStdString();
            EXPECT_FALSE(f.isNull());
            EXPECT_GT(zipper::readArchive(pasta + "BALANCETE_03.ZIP").size(), 30u);
        }
        if (QString(c.caso) == "Entidades") {
            ASSERT_TRUE(espera([&] { return w.mdiArea()->subWindowList().size() == 1; }));
            EXPECT_EQ(w.mdiArea()->subWindowList().first()->widget()->objectName(), "TFrmEntidade");
        } else if (QString(c.caso) == "fechar a janela principal") {
            EXPECT_TRUE(espera([&] { return !w.isVisible(); }));
        } else if (c.cancela) {
            EXPECT_TRUE(w.isVisible());
            EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
        }
        janela_.reset();
    }
}
