/*
 * Runs the main window against a test database and the files in prog(), and checks start-up, the
 * button bar, child and modal screens, closing, the table adjustment, the error log and the shared
 * styling. A test first puts its rows, files and screen factories in place and then calls
 * inicia(), because the start-up checks read them during the first showing. Message boxes are
 * collected in dialogs, where a test reads the texts and queues answers before the click that
 * asks. Screen factories go into a registry that outlives the window, so the fixture notes their
 * names and takes them out again.
 */
#include "app/frm_principal.h"
#include "app/group_bar.h"
#include "app/screen_registry.h"
#include "controls/ev_focus_color.h"
#include "controls/ev_xp_style.h"
#include "data/version_routines.h"
#include "dm_fixture.h"
#include "intrusos.h"
#include "platform/report/page_model.h"
#include "platform/report/report.h"
#include "platform/system/pe_version.h"
#include "png_bytes.h"
#include "posicoes_pdf.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The texts are compared whole, so accents, quotes and each \r count. The number at the end is the
// NROSCRIPT found in the database, not the one the program needs.
const QString kQuorin7349 =
    "Atualize e Execute o arquivo \"QUORIN\" (Definição das Tabelas(QUORIN)) do atual "
    "exercício (2025)\r\rVersão Atual: \"7349\"";
// A missing file gives this message and then vormaVelho("0") as well, since the version check
// still runs and reads zero.
const QString kVormaFalta =
    "Arquivo \"VORMA8\" (VENK - Auxiliares(QUORIN)) não foi encontrado.\r\rAtualize seu sistema.";
QString vormaVelho(const QString& versao) {
    return "Atualize e Execute o arquivo \"VORMA8\" (VENK - Auxiliares(QUORIN)) do atual exercício "
           "(2025)\r\rVersão "
           "Atual: \"" +
           versao + "\"";
}

// Keeps one main window per test, or one per case in the table-driven tests, which reset it
// between cases. The window is held here and not in the test body, so TearDown can destroy it
// before the rest of the set-up goes.
class MainWindowTest : public DmFixture {
  protected:
    void SetUp() override {
        DmFixture::SetUp();
        vorma8({8, 0, 0, 157});
    }
    // The window goes first, while the registered factories and the base fixture's set-up still
    // exist. The factories capture the fixture, so leaving one registered would keep a dangling
    // pointer for the next test.
    void TearDown() override {
        janela_.reset();
        for (const QString& c : registradas_) app::RegistroTelas::instancia().remove(c);
        DmFixture::TearDown();
    }

    void vorma8(const sys::FileVersion& v) {
        // Truncate drops the image of an earlier case. The file is closed when f leaves scope, so
        // the bytes are on disk before the window looks for them.
        QFile f(prog() + "vorma8.exe");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(sys::buildVersionedImage(v));
    }

    // Shows the window as the program does and lets its first showing run.
    TFrmPrincipalMS8_Ordax& inicia() {
        // The new window is built before the assignment destroys an old one, so a test that starts
        // the window twice must reset janela_ first or two would exist for a moment.
        janela_ = std::make_unique<TFrmPrincipalMS8_Ordax>();
        janela_->show();
        QElapsedTimer t;
        t.start();
        // The first showing connects and checks the database: slow on a loaded machine.
        while (!janela_->formShowExecutado() && t.elapsed() < 120000) QCoreApplication::processEvents();
        // The loop also ends on the two-minute limit, and this tells the two endings apart. The
        // failure is not fatal, so the caller still gets a window and goes on.
        EXPECT_TRUE(janela_->formShowExecutado());
        // One more pass handles what the first showing left in the queue.
        QCoreApplication::processEvents();
        return *janela_;
    }

    // Register before inicia(), or call atualizaBotoes() afterwards, so that the button of this
    // class is seen as having a screen. The name is kept for TearDown.
    void registra(const QString& classe, app::FabricaTela f) {
        app::RegistroTelas::instancia().registra(classe, std::move(f));
        registradas_ << classe;
    }
    // A plain widget screen that counts its creations.
    void registraSimples(const QString& classe) {
        // The parent offered is ignored, so the widget is created without one and its life depends
        // on how the main window places and closes it. The class name becomes the object name, by
        // which tests recognise the open screen.
        registra(classe, [this, classe](QWidget*) {
            auto* w = new QWidget;
            w->setObjectName(classe);
            criadas_ << w;
            return w;
        });
    }

    std::unique_ptr<TFrmPrincipalMS8_Ordax> janela_;
    // Class names to take out of the shared registry in TearDown.
    QStringList registradas_;
    // In order of creation. An entry turns null when its widget is deleted, which is how a test
    // sees that a closed screen was really freed.
    QList<QPointer<QWidget>> criadas_;
};

}  // namespace

TEST_F(MainWindowTest, StartUpPassesOnACurrentDatabase) {
    TFrmPrincipalMS8_Ordax& w = inicia();
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(" | ").toStdString();
    EXPECT_FALSE(w.fechamentoPedido());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.AnoATU, "2025");
    EXPECT_EQ(w.LabANO1->text(), "- 2025 ");
    EXPECT_EQ(w.LabANO2->text(), "- 2025 ");
    EXPECT_EQ(w.Exerc->text(), "2025");
    EXPECT_EQ(w.SCliente->text(), "MUNICIPIO DE TESTE");
    EXPECT_EQ(w.Vrs->text(), "Vrs." + VersaoPrograma());
    // The caption when KAVRO_ORDAX.exe is not in prog(); CaptionFromTheProgramFile creates that
    // file and gets the long one.
    EXPECT_EQ(w.windowTitle(), "ORDAX - 2014");
    for (int g = 0; g < w.grupos()->groupCount(); ++g) EXPECT_FALSE(w.grupos()->isOpen(g));
}

// Runs the start-up once per row with a given schema number and auxiliary program. A message of
// either check means that closing is requested and the window is not left visible; no message
// means the program stays open.
TEST_F(MainWindowTest, OutdatedSchemaOrAuxiliaryProgramClosesTheWindow) {
    const struct {
        const char* caso;
        int nroscript;
        // No value means that vorma8.exe is absent.
        std::optional<sys::FileVersion> vorma;
        // Messages in the order shown: the schema first, then the missing file, then its version.
        QStringList esperadas;
    } casos[] = {
        {"schema 7349", 7349, sys::FileVersion{8, 0, 0, 157}, {kQuorin7349}},
        {"schema 7350", 7350, sys::FileVersion{8, 0, 0, 157}, {}},
        {"vorma8 missing", 7350, std::nullopt, {kVormaFalta, vormaVelho("0")}},
        {"vorma8 8.0.0.156", 7350, sys::FileVersion{8, 0, 0, 156}, {vormaVelho("800156")}},
        {"vorma8 8.0.1.0", 7350, sys::FileVersion{8, 0, 1, 0}, {vormaVelho("8010")}},
        {"vorma8 8.0.0.200", 7350, sys::FileVersion{8, 0, 0, 200}, {}},
        // The joined digits are compared, not the version: 9.0.0.0 reads 9000.
        {"vorma8 9.0.0.0", 7350, sys::FileVersion{9, 0, 0, 0}, {vormaVelho("9000")}},
        {"both", 7349, std::nullopt, {kQuorin7349, kVormaFalta, vormaVelho("0")}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        owner().execute("UPDATE VERSAO SET NROSCRIPT = ?", {c.nroscript});
        // Removes the file left by SetUp or by the case before, or a row without a version would
        // find it.
        QFile::remove(prog() + "vorma8.exe");
        if (c.vorma) vorma8(*c.vorma);
        dialogs.clear();
        TFrmPrincipalMS8_Ordax& w = inicia();
        EXPECT_EQ(textosMostrados(), c.esperadas);
        EXPECT_EQ(w.fechamentoPedido(), !c.esperadas.isEmpty());
        EXPECT_EQ(w.isVisible(), c.esperadas.isEmpty());
        for (const ui::MessageRequest& m : dialogs.shown()) EXPECT_EQ(m.caption, "Atenção");
        // From here w refers to a destroyed window. The connection belongs to DM and outlives it,
        // so it is cut as well, and the next case connects and checks from the start.
        janela_.reset();
        DM->Conexao.disconnect();
    }
}

// The file exists, so the "não foi encontrado" text must not appear; only the version message
// does, with "0" because no version can be read from the first 200 bytes.
TEST_F(MainWindowTest, TruncatedAuxiliaryProgramReadsAsVersionZero) {
    QFile f(prog() + "vorma8.exe");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(sys::buildVersionedImage({8, 0, 0, 157}).left(200));
    // Closed by hand because f lives until the end of the test and buffered bytes might not be on
    // disk when inicia() reads the file.
    f.close();
    inicia();
    EXPECT_EQ(textosMostrados(), QStringList{vormaVelho("0")});
}

TEST_F(MainWindowTest, MissingDatabaseIsToldAndTheProgramGoesOn) {
    QFile::remove(banco());
    TFrmPrincipalMS8_Ordax& w = inicia();
    // Fatal, because the next checks index the first two messages.
    ASSERT_GE(dialogs.count(), 2u);
    EXPECT_EQ(dialogs.shown()[0].text, "Não foi possível efetuar a conexão com a base de dados");
    // The client row's read fails again and reaches the global handler, which says in Portuguese
    // which database is missing, without the engine's English I/O lines.
    EXPECT_EQ(dialogs.shown()[1].text.toStdString(),
              ("O seguinte erro ocorreu...\rErro:Não foi possível conectar à base de dados \"" + banco() +
               "\": o arquivo não existe.")
                  .toStdString());
    // Unlike a wrong version, a failed connection does not request closing.
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.fechamentoPedido());
}

// Each case spoils VENK.INI in its own way and expects two messages: the failed connection, then
// one that gives the cause, with the year's text quoted as it was read.
TEST_F(MainWindowTest, BadSettingsFileGivesMessagesAndNoCrash) {
    const struct {
        const char* caso;
        std::function<void()> prepara;
        // A fragment of the second message; the rest of its wording is left free.
        const char* trecho;
    } casos[] = {
        {"missing", [&] { QFile::remove(prog() + "VENK.INI"); }, "Arquivo de configuração não encontrado"},
        {"empty", [&] { writeIni(""); }, "O ano ''"},
        {"non-numeric", [&] { writeIni("Ano=20x5\r\n"); }, "O ano '20x5'"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Must run before inicia(), which reads the settings. The first case deletes the file and
        // the later ones write it anew.
        c.prepara();
        dialogs.clear();
        TFrmPrincipalMS8_Ordax& w = inicia();
        ASSERT_EQ(dialogs.count(), 2u) << textosMostrados().join(" | ").toStdString();
        EXPECT_EQ(dialogs.shown()[0].text, "Não foi possível efetuar a conexão com a base de dados");
        EXPECT_TRUE(dialogs.shown()[1].text.contains(QString::fromUtf8(c.trecho)))
            << dialogs.shown()[1].text.toStdString();
        EXPECT_TRUE(w.isVisible());
        janela_.reset();
    }
}

// Only TFrmConfigReceita is registered here, so a single start shows both states: its button is
// enabled, while buttons such as btnGerar, whose screens have no factory, are disabled.
TEST_F(MainWindowTest, ButtonBarHasEveryButtonInOrder) {
    registraSimples("TFrmConfigReceita");
    TFrmPrincipalMS8_Ordax& w = inicia();
    const QStringList grupos{"ORDAX", "Configurações", "Cadastros", "Relatórios"};
    ASSERT_EQ(w.grupos()->groupCount(), 4);
    QStringList legendas;
    for (int g = 0; g < 4; ++g) {
        EXPECT_EQ(w.grupos()->groupCaption(g), grupos[g]);
        for (QPushButton* b : w.grupos()->buttons(g)) legendas << b->text();
    }
    // The captions of the four groups in one list, so a button moved to another place or group
    // boundary order shows up here. The leading blanks of "  Gerar TXT" and " Fonte Recurso" are
    // part of the captions.
    const QStringList esperadas{"  Gerar TXT",
                                "Log de Erros",
                                "Analisador Web",
                                "Entidades",
                                "Responsáveis",
                                "Município / Órgão",
                                "Ficha Extra",
                                "Config. Receitas",
                                "Categ. Econ de Restos a Pagar",
                                "Alterar Orgão/Unid.",
                                "Dotações",
                                " Fonte Recurso",
                                "Devolução Duod./Transf.",
                                "Licitação no Emp.",
                                "Decreto Pregão",
                                "Publicações Lic.",
                                "Vínculo com o Balanço Geral",
                                "Liq.Restos",
                                "Verificar Contas",
                                "Comparar Contas",
                                "PCASP",
                                "Verificar Liquidações",
                                "Implantação de Bancos por Fonte de Recurso",
                                "Extras Inválidos",
                                "Controle de Documentos",
                                "Controle de Envios",
                                "Impressão dos Anexos"};
    EXPECT_EQ(legendas, esperadas);
    // Screens that do not exist yet: disabled, with a tooltip; registered ones and the
    // buttons without a screen are enabled.
    EXPECT_FALSE(w.botao("btnGerar")->isEnabled());
    EXPECT_EQ(w.botao("btnGerar")->toolTip(), TFrmPrincipalMS8_Ordax::TelaIndisponivel);
    EXPECT_TRUE(w.botao("BtnConfigRec")->isEnabled());
    EXPECT_TRUE(w.botao("btnErros")->isEnabled());
    EXPECT_TRUE(w.botao("BtnAnalisador")->isEnabled());
    EXPECT_EQ(w.botao("btnFonteRecurso")->toolTip(), TFrmPrincipalMS8_Ordax::TelaIndisponivel);

    // Exclusive groups.
    w.grupos()->setOpen(1, true);
    // Opening group 2 has to close group 1, which was opened just before.
    w.grupos()->setOpen(2, true);
    EXPECT_FALSE(w.grupos()->isOpen(1));
    EXPECT_TRUE(w.grupos()->isOpen(2));
}

TEST_F(MainWindowTest, MdiChildrenFollowTheOpeningRules) {
    for (const char* c : {"TFrmGeraOrdax", "TFrmEntidade", "TFrmAnexos"}) registraSimples(c);
    TFrmPrincipalMS8_Ordax& w = inicia();
    // Sets the enabled state of the buttons from the registry again; a disabled button would
    // ignore click() and the test would open nothing.
    w.atualizaBotoes();
    ASSERT_TRUE(w.botao("btnGerar")->isEnabled());

    w.botao("btnGerar")->click();
    ASSERT_EQ(w.mdiArea()->subWindowList().size(), 1);
    // The widget the factory has just made for this click; the pointer turns null once the screen
    // is freed.
    QPointer<QWidget> exportacao = criadas_.last();
    EXPECT_TRUE(w.mdiArea()->subWindowList().first()->isMaximized());

    // Opening "Entidades" closes and frees the export screen first.
    w.botao("btnEntidades")->click();
    // Lets the events queued by the closing run before the pointer and the window list are read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(exportacao.isNull());
    ASSERT_EQ(w.mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(w.mdiArea()->subWindowList().first()->widget()->objectName(), "TFrmEntidade");

    // The annexes open beside a child: a visible child is only closed (and frees itself).
    w.botao("btnImpAnexos")->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(w.mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(w.mdiArea()->subWindowList().first()->widget()->objectName(), "TFrmAnexos");
}

TEST_F(MainWindowTest, ModalScreensAreCreatedShownAndFreed) {
    QPointer<QDialog> dono, global;
    // A marker that is neither null nor the window and is never dereferenced. The comparison with
    // &w after the click can hold only if the factory ran and received the main window.
    QWidget* donoRecebido = reinterpret_cast<QWidget*>(1);
    registra("TFrmMunicipio", [&](QWidget* owner) {
        donoRecebido = owner;
        auto* d = new QDialog(owner);
        // The click does not return while the modal screen is open. The zero timer fires inside
        // the dialog's own event loop and accepts it; without it the test would hang.
        QTimer::singleShot(0, d, &QDialog::accept);
        dono = d;
        return d;
    });
    registra("TFrmCadResponsavel", [&](QWidget* owner) {
        // This screen gets no owner, so no parent would delete it: the null pointer after the
        // click shows that the main window frees it itself.
        EXPECT_EQ(owner, nullptr);
        auto* d = new QDialog(owner);
        QTimer::singleShot(0, d, &QDialog::accept);
        global = d;
        return d;
    });
    TFrmPrincipalMS8_Ordax& w = inicia();
    w.atualizaBotoes();
    w.botao("BtnMunicOrgao")->click();
    EXPECT_EQ(donoRecebido, &w);
    EXPECT_TRUE(dono.isNull());
    w.botao("btnResponsaveis")->click();
    EXPECT_TRUE(global.isNull());
    // Modal screens do not enter the MDI area.
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
}

// The same button has two meanings: with a child open it closes that child without a question, and
// without one it asks whether to end the program.
TEST_F(MainWindowTest, SairClosesTheChildOrAsks) {
    registraSimples("TFrmConfigReceita");
    TFrmPrincipalMS8_Ordax& w = inicia();
    w.atualizaBotoes();
    w.botao("BtnConfigRec")->click();
    ASSERT_EQ(w.mdiArea()->subWindowList().size(), 1);

    // With a child: only the child goes.
    w.SpeedButton5->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_TRUE(w.isVisible());

    // Without one: the question, No keeps the program running.
    dialogs.answer(ui::mrNo);
    w.SpeedButton5->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().caption, "Atenção");
    EXPECT_EQ(dialogs.last().text, "Deseja Finalizar o Módulo ORDAX?");
    // "No" is the default, so confirming the box by habit does not end the program.
    EXPECT_EQ(dialogs.last().defaultResult, ui::mrNo);
    EXPECT_TRUE(w.isVisible());

    dialogs.answer(ui::mrYes);
    w.SpeedButton5->click();
    EXPECT_FALSE(w.isVisible());
}

// The first run copies the types from KAVRO_TIPOEXTRA to TIPO_EXTRA, links the EXTRA rows to them
// and fills missing unit codes. The second run finds TIPO_EXTRA filled and must leave the types
// alone.
TEST_F(MainWindowTest, AjustaTabelasSeedsExtraTypesOnlyWhenEmpty) {
    db::Connection& c = owner();
    // No COD_UNID here, so the adjustment takes CODAUDESP, 10. The second company already has 5
    // and must keep it, although its CODAUDESP is 20.
    c.execute(
        "INSERT INTO TABEMPRESA (EMPRESA, NOME, CODAUDESP, COD_UNID) VALUES (1, 'PREFEITURA', 10, NULL)");
    c.execute("INSERT INTO TABEMPRESA (EMPRESA, NOME, CODAUDESP, COD_UNID) VALUES (2, 'CAMARA', 20, 5)");
    c.execute("INSERT INTO KAVRO_TIPOEXTRA (CODTIPO, CODSUBTIPO, DESCSUBTIPO) VALUES (1, 1, 'CONSIGNACOES')");
    c.execute("INSERT INTO KAVRO_TIPOEXTRA (CODTIPO, CODSUBTIPO, DESCSUBTIPO) VALUES (2, 3, 'DEPOSITOS')");
    // This row carries the old pair 2/3, which exists in KAVRO_TIPOEXTRA; the next one has no type
    // and must end without a link.
    c.execute(
        "INSERT INTO EXTRA (EXTRA, EMPRESA, DESCRICAO, TIPO_TCE, SUBTIPO_TCE) VALUES (1, 1, 'INSS', 2, 3)");
    c.execute(
        "INSERT INTO EXTRA (EXTRA, EMPRESA, DESCRICAO, TIPO_TCE, SUBTIPO_TCE) VALUES (2, 1, 'OUTRA', NULL, "
        "NULL)");
    TFrmPrincipalMS8_Ordax& w = inicia();

    w.AjustaTabelas();
    EXPECT_TRUE(dialogs.shown().empty()) << textosMostrados().join(" | ").toStdString();
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM TIPO_EXTRA").toInt(), 2);
    // CODIGO is looked up by its pair instead of being written as a fixed number, so the test does
    // not depend on how the keys are handed out.
    const QVariant tipo = c.scalar("SELECT CODIGO FROM TIPO_EXTRA WHERE CODTIPO = 2 AND CODSUBTIPO = 3");
    ASSERT_TRUE(tipo.isValid());
    EXPECT_EQ(c.scalar("SELECT DESCR_SUBTIPO FROM TIPO_EXTRA WHERE CODTIPO = 2").toString(), "DEPOSITOS");
    // The pair 2/3 of EXTRA 1 has become the key of the matching TIPO_EXTRA row.
    EXPECT_EQ(c.scalar("SELECT COD_TIPOEXTRA FROM EXTRA WHERE EXTRA = 1"), tipo);
    EXPECT_FALSE(c.scalar("SELECT COD_TIPOEXTRA FROM EXTRA WHERE EXTRA = 2").isValid());
    // Once the link is set, the old pair is cleared in the rows that had it.
    EXPECT_EQ(
        c.scalar("SELECT COUNT(*) FROM EXTRA WHERE TIPO_TCE IS NOT NULL OR SUBTIPO_TCE IS NOT NULL").toInt(),
        0);
    EXPECT_EQ(c.scalar("SELECT COD_UNID FROM TABEMPRESA WHERE EMPRESA = 1").toInt(), 10);
    EXPECT_EQ(c.scalar("SELECT COD_UNID FROM TABEMPRESA WHERE EMPRESA = 2").toInt(), 5);

    // With rows in TIPO_EXTRA only the unit codes are fixed.
    c.execute("UPDATE EXTRA SET TIPO_TCE = 1, SUBTIPO_TCE = 1, COD_TIPOEXTRA = NULL WHERE EXTRA = 2");
    c.execute("UPDATE TABEMPRESA SET COD_UNID = NULL WHERE EMPRESA = 2");
    w.AjustaTabelas();
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM TIPO_EXTRA").toInt(), 2);
    EXPECT_EQ(c.scalar("SELECT TIPO_TCE FROM EXTRA WHERE EXTRA = 2").toInt(), 1);
    EXPECT_FALSE(c.scalar("SELECT COD_TIPOEXTRA FROM EXTRA WHERE EXTRA = 2").isValid());
    // The unit code was emptied again, so this time company 2 does get its CODAUDESP.
    EXPECT_EQ(c.scalar("SELECT COD_UNID FROM TABEMPRESA WHERE EMPRESA = 2").toInt(), 20);
}

TEST_F(MainWindowTest, AjustaTabelasKeepsTheOldTypesWhenSeedingFails) {
    db::Connection& c = owner();
    c.execute(
        "INSERT INTO EXTRA (EXTRA, EMPRESA, DESCRICAO, TIPO_TCE, SUBTIPO_TCE) VALUES (1, 1, 'INSS', 2, 3)");
    // Without the source table the seeding cannot succeed.
    c.execute("DROP TABLE KAVRO_TIPOEXTRA");
    TFrmPrincipalMS8_Ordax& w = inicia();
    w.AjustaTabelas();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Erro no processo de gravação do registro.\rTente Novamente!");
    // The old pair is the only record of the row's type, so a failed run must not have cleared it.
    EXPECT_EQ(c.scalar("SELECT TIPO_TCE FROM EXTRA WHERE EXTRA = 1").toInt(), 2);
}

TEST_F(MainWindowTest, ErrorLogAndWebAnalyser) {
    TFrmPrincipalMS8_Ordax& w = inicia();
    int impressos = 0;
    int paginas = 0;
    // Takes the place of the printing, so the test can count calls and pages without a printer or
    // preview.
    w.ImprimeRelatorio = [&](report::Report& r) {
        ++impressos;
        paginas = r.generate().pageCount();
    };
    // No LOG_ERROS.XML has been written yet; a missing log and an empty one give the same message.
    w.botao("btnErros")->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Não há registros para Imprimir!!!");

    // An empty log, then one with rows.
    ds::ClientDataset log;
    // The fields are copied from the window's own data set, so the saved file has the structure
    // the button expects.
    for (int i = 0; i < w.CdsLOG1.fieldCount(); ++i) log.addField(w.CdsLOG1.fieldDefs()[i]);
    log.createDataSet();
    log.saveToFile(prog() + "LOG_ERROS.XML", ds::PacketFormat::Xml);
    dialogs.clear();
    w.botao("btnErros")->click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Não há registros para Imprimir!!!");
    EXPECT_EQ(impressos, 0);

    // The values follow the order of those fields: kind, group, file, record number, problem,
    // solution, date and time.
    log.appendRecord({"ERRO", "BALANCETE", "EMP0125.TXT", 3, "CPF inválido", "Corrija o credor",
                      QDate(2025, 2, 1), QTime(10, 0)});
    log.appendRecord({"ADVERTENCIA", "BALANCETE", "EMP0125.TXT", 4, "Sem contrato", "Informe o contrato",
                      QDate(2025, 2, 1), QTime(10, 0)});
    log.saveToFile(prog() + "LOG_ERROS.XML", ds::PacketFormat::Xml);
    dialogs.clear();
    w.botao("btnErros")->click();
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(impressos, 1);
    EXPECT_GE(paginas, 1);

    QUrl aberta;
    w.AbreUrl = [&](const QUrl& u) { aberta = u; };
    w.botao("BtnAnalisador")->click();
    // Only the path is compared; the host is left open.
    EXPECT_EQ(aberta.path(), "/saepc/principal.jsp");
}

// The error log beside the program with something else in its place: the button names the file and
// why, prints nothing and leaves it as it was; a pipe is not waited on.
TEST_F(MainWindowTest, AnErrorLogThatIsNotAFileIsToldWithWhy) {
    TFrmPrincipalMS8_Ordax& w = inicia();
    int impressos = 0;
    w.ImprimeRelatorio = [&](report::Report&) { ++impressos; };
    const QString arquivo = prog() + "LOG_ERROS.XML";
    for (const intrusos::Caso& c : intrusos::kCasos) {
        SCOPED_TRACE(c.nome);
        const intrusos::Plantio plantio(c, arquivo);
        // Fatal, because a case that could not be set up would make the checks below judge an
        // ordinary path.
        ASSERT_TRUE(plantio.ok());
        dialogs.clear();
        // The click runs under a time limit, so a read that blocks is reported as a failure.
        EXPECT_TRUE(intrusos::terminaNoPrazo([&] { w.botao("btnErros")->click(); }, arquivo));
        ASSERT_EQ(dialogs.count(), 1u);
        EXPECT_TRUE(intrusos::diz(dialogs.last().text, {arquivo, plantio.motivo()}));
        EXPECT_EQ(impressos, 0);
        // The button may read what stands at the path but must not replace, change or delete it.
        EXPECT_TRUE(plantio.intacto());
    }
}

// The printed log read back from its PDF: header, one block per file and record, and a problem
// shared by consecutive rows of one record printed once.
TEST_F(MainWindowTest, ErrorLogReportPrintsTheLog) {
    TFrmPrincipalMS8_Ordax& w = inicia();
    const QString pdf = prog() + "log.pdf";
    w.ImprimeRelatorio = [&](report::Report& r) { r.exportPdf(pdf); };

    ds::ClientDataset log;
    for (int i = 0; i < w.CdsLOG1.fieldCount(); ++i) log.addField(w.CdsLOG1.fieldDefs()[i]);
    log.createDataSet();
    const QString cpf = "CPF do credor inválido";
    const QString corrija = "Corrija o CPF no cadastro do credor";
    const QDate dia(2025, 2, 1);
    const QTime hora(10, 30);
    // Five rows for three records. Record 3 has the same problem twice and then another, record 4
    // repeats the first problem, and the last row starts a second file.
    log.appendRecord({"ERRO", "EMPENHOS", "EMP0125.TXT", 3, cpf, corrija, dia, hora});
    log.appendRecord({"ERRO", "EMPENHOS", "EMP0125.TXT", 3, cpf, corrija, dia, hora});
    log.appendRecord({"ERRO", "EMPENHOS", "EMP0125.TXT", 3, "Data de emissão ausente",
                      "Informe a data de emissão", dia, hora});
    log.appendRecord({"ADVERTENCIA", "EMPENHOS", "EMP0125.TXT", 4, cpf, corrija, dia, hora});
    log.appendRecord({"ERRO", "CONTRATOS", "CONT0125.TXT", 1, "Contrato sem vigência",
                      "Informe a vigência do contrato", dia, hora});
    log.saveToFile(prog() + "LOG_ERROS.XML", ds::PacketFormat::Xml);

    // The suite's logo, which the report's header prints.
    owner().execute("INSERT INTO LOGO (LOGO, MOSTRA) VALUES (?, 'S')", {PngDeCor(40, 20, Qt::darkGreen)});

    int zoom = 0;
    int imagens = 0;
    report::PageModel impresso;
    w.ImprimeRelatorio = [&](report::Report& r) {
        zoom = r.previewOptions().zoomPercent;
        const report::PageModel m = r.generate();
        // Looks at the first page, where the header prints the logo; one image is expected there.
        for (const report::PageItem& item : m.pages().front().items)
            if (item.kind == report::PageItem::Kind::Image) ++imagens;
        // Set before exportPdf so that it receives the pages of that very export, which are then
        // compared with the positions in the PDF.
        r.setGeneratedObserver([&](const report::PageModel& p) { impresso = p; });
        r.exportPdf(pdf);
    };
    w.botao("btnErros")->click();
    EXPECT_TRUE(dialogs.shown().empty());
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(zoom, 80);
    EXPECT_EQ(imagens, 1);
    // Nothing prints over anything.
    const QStringList problemas = posicoes::Problemas(pdf, &impresso);
    EXPECT_TRUE(problemas.isEmpty()) << problemas.join(u'\n').toStdString();

    QProcess p;
    // Needs the pdftotext program on the path. -layout keeps a label and its value on one line,
    // which the patterns rely on, and "-" sends the text to the standard output.
    p.start("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    SCOPED_TRACE(text.toStdString());

    // The text is a regular expression, so the dots of the file names are escaped below; cpf and
    // corrija hold no special characters and can be joined in as they are.
    auto count = [&](const QString& pattern) { return int(text.count(QRegularExpression(pattern))); };
    EXPECT_EQ(count("ARQUIVO DE LOG DA GERAÇÃO DOS ARQUIVOS"), 1);
    EXPECT_EQ(count("Página:\\s+1 de 1"), 1);
    EXPECT_EQ(count("MUNICIPIO DE TESTE"), 1);
    EXPECT_EQ(count("DATA/HORA DA GERAÇÃO:\\s*01/02/2025\\s+10:30"), 1);
    EXPECT_EQ(count("Arquivo:"), 2);
    EXPECT_EQ(count("Arquivo:\\s+EMP0125\\.TXT"), 1);
    EXPECT_EQ(count("Arquivo:\\s+CONT0125\\.TXT"), 1);
    // Records 3 and 4 of the first file and record 1 of the second.
    EXPECT_EQ(count("Registro:"), 3);
    EXPECT_EQ(count("Registro:\\s+3\\s+ERRO"), 1);
    EXPECT_EQ(count("Registro:\\s+4\\s+ADVERTENCIA"), 1);
    EXPECT_EQ(count("Registro:\\s+1\\s+ERRO"), 1);
    // Record 3 holds the CPF problem twice in a row: printed once there, and again for record 4.
    EXPECT_EQ(count("Problema:"), 4);
    EXPECT_EQ(count("Problema:\\s+" + cpf), 2);
    EXPECT_EQ(count("Solução:\\s+" + corrija), 2);
    EXPECT_EQ(count("Problema:\\s+Data de emissão ausente"), 1);
    EXPECT_EQ(count("Solução:\\s+Informe a data de emissão"), 1);
    EXPECT_EQ(count("Problema:\\s+Contrato sem vigência"), 1);
    EXPECT_EQ(count("Solução:\\s+Informe a vigência do contrato"), 1);
    EXPECT_EQ(count(cpf), 2);
    // Blocks in the order of the log.
    EXPECT_LT(text.indexOf("EMP0125.TXT"), text.indexOf("Data de emissão ausente"));
    EXPECT_LT(text.indexOf("Data de emissão ausente"), text.indexOf(QRegularExpression("Registro:\\s+4")));
    EXPECT_LT(text.indexOf("ADVERTENCIA"), text.indexOf("CONT0125.TXT"));
}

// The main window's focus colour serves every form; its styling hooks every form's controls but
// the ones under tag 99 (the group bar and "Sair" here, a tagged panel on the dialog).
TEST_F(MainWindowTest, FocusColourAndStylingServeEveryForm) {
    TFrmPrincipalMS8_Ordax& w = inicia();
    ASSERT_NE(w.EvFocusColor1, nullptr);
    ASSERT_NE(w.EvXPStyle1, nullptr);
    EXPECT_EQ(w.EvXPStyle1->objectName(), "EvXPStyle1");
    EXPECT_EQ(w.EvXPStyle1->SkipTag(), 99);
    const QColor moneyGreen(0xC0, 0xDC, 0xC0);
    EXPECT_EQ(w.EvFocusColor1->Color(), moneyGreen);
    EXPECT_EQ(w.EvFocusColor1->Font().family(), "Tahoma");
    EXPECT_EQ(w.EvFocusColor1->Font().pixelSize(), 11);

    QDialog dialogo(&w);
    auto* edit = new QLineEdit(&dialogo);
    auto* outro = new QLineEdit(&dialogo);
    auto* botao = new QPushButton(QStringLiteral("Ok"), &dialogo);
    auto* painel = new QWidget(&dialogo);
    // The same number as SkipTag(), set on the panel and not on the button: the button inside must
    // be left out because of its parent.
    painel->setProperty("tag", 99);
    auto* botaoProprio = new QPushButton(QStringLiteral("Próprio"), painel);
    auto* l = new QVBoxLayout(&dialogo);
    for (QWidget* c : std::initializer_list<QWidget*>{edit, outro, botao, painel}) l->addWidget(c);
    (new QVBoxLayout(painel))->addWidget(botaoProprio);
    // The edit's own colour, read before the dialog is shown and focus can change it; it is
    // compared again once the focus has left.
    const QColor proprio = edit->palette().color(QPalette::Base);
    dialogo.show();
    dialogo.activateWindow();
    // Focus takes effect only in an active window, so the colour checks below would mean nothing
    // without this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialogo));
    QCoreApplication::processEvents();

    EXPECT_TRUE(controls::TEvXPStyle::isHooked(edit));
    EXPECT_TRUE(controls::TEvXPStyle::isHooked(botao));
    EXPECT_FALSE(controls::TEvXPStyle::isHooked(botaoProprio));
    EXPECT_FALSE(controls::TEvXPStyle::isHooked(w.SpeedButton5));
    for (QPushButton* b : w.grupos()->findChildren<QPushButton*>())
        EXPECT_FALSE(controls::TEvXPStyle::isHooked(b));

    edit->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->palette().color(QPalette::Base), moneyGreen);
    // What the user sees: the middle of the empty edit is painted in the focus colour.
    const QImage foto = edit->grab().toImage();
    EXPECT_EQ(foto.pixelColor(foto.width() / 2, foto.height() / 2), moneyGreen);

    // Moving the focus must do two things: give the first edit its own colour back and colour the
    // second.
    outro->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->palette().color(QPalette::Base), proprio);
    EXPECT_EQ(outro->palette().color(QPalette::Base), moneyGreen);
}

// A picture of the main window with a group open; written only when ORDAX_SCREENSHOT_DIR names a
// folder.
TEST_F(MainWindowTest, Screenshots) {
    const QString pasta = qEnvironmentVariable("ORDAX_SCREENSHOT_DIR");
    if (pasta.isEmpty()) GTEST_SKIP() << "ORDAX_SCREENSHOT_DIR not set";
    QDir().mkpath(pasta);
    TFrmPrincipalMS8_Ordax& w = inicia();
    w.resize(1280, 800);
    w.grupos()->setOpen(2, true);
    // Gives the opened group time to be laid out and painted before the picture is taken.
    QTest::qWait(300);
    ASSERT_TRUE(w.grab().save(pasta + QStringLiteral("/principal.png")));
}

// An empty file is enough: the caption uses its modification time, and the version comes from
// VersaoPrograma().
TEST_F(MainWindowTest, CaptionFromTheProgramFile) {
    QFile f(prog() + "KAVRO_ORDAX.exe");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Created directly and not shown, so the caption has to be set by the constructor; the file
    // must exist before this line.
    TFrmPrincipalMS8_Ordax w;
    const QString esperado = "VENK 8.0 - MÓDULO TCE/MS (ORDAX) - Atualizado dia " +
                             QFileInfo(f).lastModified().toString("dd/MM/yyyy HH:mm:ss") +
                             " - Versão : " + VersaoPrograma();
    EXPECT_EQ(w.windowTitle(), esperado);
}

// Ending at the desktop's request while a modal box is up and a screen is open: the box is closed
// as if without a button, the question it asked gets no "Yes", and the window closes.
TEST_F(MainWindowTest, EndingClosesOpenDialogsAndTheWindow) {
    registraSimples("TFrmConfigReceita");
    TFrmPrincipalMS8_Ordax& w = inicia();
    w.atualizaBotoes();
    w.botao("BtnConfigRec")->click();
    ASSERT_EQ(w.mdiArea()->subWindowList().size(), 1);

    QDialog caixa(&w);
    caixa.setModal(true);
    // exec() below blocks, so the ending is queued first and runs inside the box's event loop, as
    // a request from the desktop would.
    QTimer::singleShot(0, &w, [&] { w.Encerra(); });
    const int r = caixa.exec();
    // exec() returns at all only because Encerra() closed the box, and it reports Rejected as when
    // no button was pressed.
    EXPECT_EQ(r, QDialog::Rejected);
    EXPECT_TRUE(w.encerrando());
    EXPECT_FALSE(w.isVisible());
    // Boxes asked for from now on are taken as closed: a question is not answered "Yes".
    EXPECT_FALSE(ui::Dialogs::current().question("Atenção", "Deseja Finalizar o Módulo ORDAX?"));
    // The question above was refused without being passed on to the fixture's dialogs, and closing
    // the window did not ask one either.
    EXPECT_TRUE(dialogs.shown().empty());
}
