// Every button of the main window on the demo workspace, with every screen linked in.
#include "app/frm_principal.h"
#include "app/group_bar.h"
#include "app/screen_registry.h"
#include "demo_fixture.h"
#include "platform/report/report.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

namespace {

// The demo workspace as scripts/demo-workspace.sh leaves it: beside the demo fixture's year, the
// previous year's database and the report signatures of the entities' responsible persons.
class TelasDemoTest : public DemoFixture {
  protected:
    void SetUp() override {
        DemoFixture::SetUp();
        QDir().mkpath(base() + "ARQ2024");
        db::Connection anterior;
        schema::createSuiteDatabase(anterior, base() + "ARQ2024/VENK2024.FDB");
        demo::Options o;
        o.year = 2024;
        o.chained = false;
        demo::DemoGenerator(anterior, o).run();
        ConcedeAcessoLoginSuite(anterior);
        anterior.disconnect();
        GravaAssinaturasResponsaveis(owner(), base() + "ARQ2025/ASSINATURA_RELATORIO.XML");
        owner().disconnect();
    }
    void TearDown() override {
        janela_.reset();
        DmFixture::TearDown();
    }

    std::unique_ptr<TFrmPrincipalMS8_Ordax> janela_;
};

// A message that tells of a file, table or setting the workspace lacks.
bool faltaAlgo(const ui::MessageRequest& m) {
    for (const QString& t : {m.text, m.caption})
        if (t.contains(QStringLiteral("encontrad"), Qt::CaseInsensitive) ||
            t.contains(QStringLiteral("sem Assinatura definida"), Qt::CaseInsensitive) ||
            t.contains(QStringLiteral("Definir Assinaturas"), Qt::CaseInsensitive))
            return true;
    return false;
}

}  // namespace

// Each button is pressed in turn; a modal screen is closed once it runs, an MDI screen after it
// opened. No message may name a missing file, table or signature.
TEST_F(TelasDemoTest, EveryButtonOpensWithoutAMissingFileMessage) {
    janela_ = std::make_unique<TFrmPrincipalMS8_Ordax>();
    TFrmPrincipalMS8_Ordax& w = *janela_;
    QStringList enderecos;
    w.AbreUrl = [&](const QUrl& u) { enderecos << u.toString(); };
    w.ImprimeRelatorio = [](report::Report&) {};
    w.resize(1280, 800);
    w.show();
    QElapsedTimer t;
    t.start();
    while (!w.formShowExecutado() && t.elapsed() < 120000) QCoreApplication::processEvents();
    ASSERT_TRUE(w.formShowExecutado());
    QCoreApplication::processEvents();

    // Closes the modal screen on top; one that will not close is ended.
    int tentativas = 0;
    QTimer fecha;
    fecha.setInterval(50);
    QObject::connect(&fecha, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        auto* d = qobject_cast<QDialog*>(modal);
        if (++tentativas > 20 && d)
            d->done(QDialog::Rejected);
        else
            modal->close();
    });

    std::string faltas;
    for (const TFrmPrincipalMS8_Ordax::Botao& b : TFrmPrincipalMS8_Ordax::Botoes()) {
        const QString nome = QString::fromLatin1(b.nome);
        QPushButton* botao = w.botao(nome);
        ASSERT_NE(botao, nullptr) << b.nome;
        EXPECT_TRUE(botao->isEnabled()) << b.nome << ": " << botao->toolTip().toStdString();
        dialogs.clear();
        tentativas = 0;
        fecha.start();
        botao->click();
        QCoreApplication::processEvents();
        fecha.stop();
        // The screen opened, unless it refused with a message of its own (comparing accounts
        // serves the 2014 year only).
        using A = TFrmPrincipalMS8_Ordax::Abertura;
        if (b.abertura == A::FilhoMdi || b.abertura == A::FilhoMdiAnexos) {
            EXPECT_EQ(w.mdiArea()->subWindowList().size(), 1) << b.nome;
        } else if (b.abertura != A::Especial) {
            EXPECT_TRUE(tentativas > 0 || dialogs.count() > 0) << b.nome;
        }
        for (QMdiSubWindow* s : w.mdiArea()->subWindowList()) {
            EXPECT_TRUE(s->close()) << b.nome;
            QCoreApplication::processEvents();
        }
        for (const ui::MessageRequest& m : dialogs.shown())
            if (faltaAlgo(m))
                faltas += std::string(b.nome) + ": " + m.caption.toStdString() + " | " +
                          m.text.toStdString() + '\n';
    }
    EXPECT_EQ(faltas, "");
    EXPECT_EQ(enderecos, QStringList{TFrmPrincipalMS8_Ordax::EnderecoAnalisador});
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
}
