#include "export/frm_gera_ordax.h"
#include "app/windows/aguarde_vista.h"
#include "data/data_module.h"
#include "export/analisa_inconsistencias.h"
#include "export/parametros_kavro.h"
#include "export/registros_cruzados.h"
#include "intrusos.h"
#include "platform/widgets/scripted_dialogs.h"
#include "qt_printers.h"
#include "run_fixture.h"
#include "test_database.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

class FormTest : public ExportFixture {
  protected:
    void SetUp() override {
        ExportFixture::SetUp();
        preparaAmbiente(preparaBaseGeracao);
        QFile orgaos(dados_ + "TIPO_ORGAO.XML");
        orgaos.open(QIODevice::WriteOnly);
        orgaos.write("<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"/>");
    }
    void TearDown() override {
        delete form_;
        ExportFixture::TearDown();
    }

    // Opens the window as the main window does.
    TFrmGeraOrdax& abre() {
        form_ = new TFrmGeraOrdax(*dm_);
        form_->execucao().pastaPrograma = [this] { return programa_; };
        form_->execucao().pastaDados = [this] { return dados_; };
        form_->execucao().pastaTabelas = [this] { return dados_; };
        form_->escolhePasta = [this](const QString&) { return saida_; };
        for (Escritor& e : form_->execucao().escritoresMensais) {
            e.gera = nullptr;
            if (e.codigo == "IDE")
                e.gera = [](ContextoGeracao& c) {
                    c.kit.NomeArquivo = "IDE";
                    if (!c.kit.Criar_Arquivo()) return;
                    c.kit.Grava_Linha("10" + c.kit.Ret("N", c.kit.CodigoMunicipio, 4) +
                                      c.kit.Ret("N", "1", 6));
                    c.kit.Fechar_Arquivo(0);
                };
        }
        form_->show();
        return *form_;
    }

    // Opens the window for a monthly run left unpacked, on the test's clock, with `gera` in place
    // of the identification file's writer.
    TFrmGeraOrdax& abreComIde(qint64& agora, std::function<void(ContextoGeracao&)> gera) {
        TFrmGeraOrdax& f = abre();
        f.sb->click();
        f.CheckZipar->setChecked(false);
        f.relogio = [&agora] { return agora; };
        for (Escritor& e : f.execucao().escritoresMensais)
            if (e.codigo == "IDE") e.gera = gera;
        return f;
    }

    QPointer<TFrmGeraOrdax> form_;
    ui::ScriptedDialogs dialogs_;
    ui::ScopedDialogs scoped_{dialogs_};
};

QStringList itens(QComboBox* c) {
    QStringList l;
    for (int i = 0; i < c->count(); ++i) l << c->itemText(i);
    return l;
}

}  // namespace

TEST_F(FormTest, FirstOpeningShowsTheDefaults) {
    TFrmGeraOrdax& f = abre();
    EXPECT_EQ(f.ComboTipo->currentIndex(), 1);
    EXPECT_EQ(itens(f.ComboTipoENT), (QStringList{"0001 - PREFEITURA MUNICIPAL", "0002 - CÂMARA MUNICIPAL"}));
    EXPECT_EQ(f.ComboTipoENT->currentIndex(), 0);
    EXPECT_EQ(itens(f.ComboMes), (QStringList{"01 - JANEIRO", "02 - FEVEREIRO", "03 - MARÇO"}));
    EXPECT_EQ(f.ComboMes->currentText(), "01 - JANEIRO");
    EXPECT_TRUE(f.LabDiario->text().startsWith("Diario finalizado em \""));
    EXPECT_EQ(f.EdtOrgao->text(), "02");
    EXPECT_EQ(f.EdtUnidade->text(), "01");
    EXPECT_TRUE(f.CheckZipar->isChecked());
    EXPECT_EQ(f.ComboDescrExtra->currentText(), "PELA DESCRIÇÃO");
    EXPECT_FALSE(f.CheckDotacao2012->isChecked());
    EXPECT_FALSE(f.CheckFazReg93->isChecked());
    EXPECT_EQ(f.CheckTXT->count(), 41);
    EXPECT_FALSE(f.PageControl->isTabVisible(2));  // "Log de Erros"
    EXPECT_FALSE(f.PageControl->isTabVisible(4));  // "SQL do Arquivo"

    // The câmara's journal is not closed: no month can be exported.
    f.ComboTipoENT->setCurrentIndex(1);
    f.ComboTipoENTChange();
    EXPECT_EQ(itens(f.ComboMes), QStringList{"< SEM FINALIZAÇÃO DO DIARIO >"});
    EXPECT_EQ(f.LabDiario->text(), "");

    // The annual set: its own list, no entity or month.
    f.ComboTipo->setCurrentIndex(0);
    f.ComboTipoChange();
    EXPECT_EQ(f.CheckTXT->count(), 11);
    EXPECT_FALSE(f.ComboMes->isEnabled());
    EXPECT_EQ(f.ComboMes->currentIndex(), -1);
    EXPECT_EQ(f.EdtOrgao->text(), "");
}

TEST_F(FormTest, TickAllAndTheVetoedFile) {
    TFrmGeraOrdax& f = abre();
    QListWidgetItem* blc = f.CheckTXT->findItems("BLC", Qt::MatchStartsWith).value(0);
    ASSERT_NE(blc, nullptr);
    EXPECT_EQ(blc->checkState(), Qt::Unchecked);
    EXPECT_FALSE(blc->flags() & Qt::ItemIsEnabled);
    f.CheckBoxTXT->click();  // untick all
    EXPECT_FALSE(f.CheckZipar->isChecked());
    for (int i = 0; i < f.CheckTXT->count(); ++i) EXPECT_EQ(f.CheckTXT->item(i)->checkState(), Qt::Unchecked);
    f.CheckBoxTXT->click();
    EXPECT_TRUE(f.CheckZipar->isChecked());
    EXPECT_EQ(blc->checkState(), Qt::Unchecked);
}

TEST_F(FormTest, WithoutTheOrganFileTheWindowCloses) {
    QFile::remove(dados_ + "TIPO_ORGAO.XML");
    abre();
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().text,
              "Cadastro de TIPO DE ORGAO ainda não definido.\r\rEntre em Configurações > \"Municipio/Tipo de "
              "Orgão\" para criar a nova tabela de inserção de Códigos e volte a abrir esta janela.");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form_.isNull());
}

TEST_F(FormTest, ConfirmRunsAndRemembersTheChoices) {
    TFrmGeraOrdax& f = abre();
    f.sb->click();
    EXPECT_EQ(f.edtLocal->text(), saida_);
    f.BtnConfirma->click();
    ASSERT_EQ(f.lstArqs->topLevelItemCount(), 1);
    EXPECT_EQ(f.lstArqs->topLevelItem(0)->text(0), "IDE.TXT");
    EXPECT_EQ(f.lstArqs->topLevelItem(0)->text(2), "1");
    EXPECT_EQ(dialogs_.last().text, "Arquivos Gerados com Sucesso!");
    EXPECT_TRUE(QFile::exists(saida_ + "BALANCETE/BALANCETE_01.ZIP"));
    EXPECT_TRUE(f.BtnConfirma->isEnabled());

    // A new window opens with the saved choices.
    delete form_;
    TFrmGeraOrdax& g = abre();
    EXPECT_EQ(g.edtLocal->text(), saida_);
}

// The run's analysis reads the window's choices: an account whose court code is no court account
// (carried by PCT and LNC) and a January entry on an account without a code (carried by LNC) stop
// the run only with "Gerar Arquivos do Plano de Contas" ticked and the files that carry them ticked
// in the list; otherwise the month is generated.
TEST_F(FormTest, TheChartFindingsStopTheRunOnlyWithTheChartFilesChosen) {
    if (!dm_->Conexao.connected()) dm_->Conexao.connect();
    dm_->Conexao.execute(
        "INSERT INTO CONPLA_TCE (BALCO, TITCO, CODIGO_TCE, ENVIADO_TCE) "
        "VALUES ('111110100', 'CAIXA', '1111', '01')");
    dm_->Conexao.execute("INSERT INTO CONPLA_TCE (BALCO, TITCO) VALUES ('111110200', 'BANCOS')");
    dm_->Conexao.execute(
        "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, DATAE, BALCO, EVENTO) "
        "VALUES (1, 1, '2025-01-15', '111110200', '3.R.001')");

    // The analysis among the window's steps, its window a record of what it would show.
    EtapasGeracao& etapas = TFrmGeraOrdax::EtapasPadrao();
    const EtapasGeracao etapasAntes = etapas;
    const MostraJanelaAnaliseFn janelaAntes = MostraJanelaAnalise();
    const auto restaura = qScopeGuard([&] {
        etapas = etapasAntes;
        MostraJanelaAnalise() = janelaAntes;
    });
    etapas.Analisa_Inconsistencias = [](ContextoGeracao& c) { return Analisa_Inconsistencias(c); };
    QStringList mostradas;
    MostraJanelaAnalise() = [&mostradas](const QStringList& l) { mostradas << l; };

    const QString codigo = "########## => PLANO DE CONTAS - Verificação do Código TCE...";
    const QString semCodigo = "########## => PLANO DE CONTAS - Verificação das Contas sem Código TCE...";
    const struct {
        const char* nome;
        bool planoContas;
        QStringList desmarcados;
        QStringList blocos;  // the headings shown; none: the run goes on
    } casos[] = {
        {"box and files ticked", true, {}, {codigo, semCodigo}},
        {"box unticked", false, {}, {}},
        {"LNC unticked", true, {"LNC"}, {codigo}},
        {"PCT and LNC unticked", true, {"PCT", "LNC"}, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        delete form_;
        mostradas.clear();
        dialogs_.clear();
        TFrmGeraOrdax& f = abre();
        f.sb->click();
        ASSERT_EQ(f.ComboMes->currentText(), "01 - JANEIRO");
        if (f.CheckGerarPlanoConta->isChecked() != c.planoContas) f.CheckGerarPlanoConta->click();
        for (const QString& arquivo : c.desmarcados) {
            QListWidgetItem* item = f.CheckTXT->findItems(arquivo, Qt::MatchStartsWith).value(0);
            ASSERT_NE(item, nullptr);
            item->setCheckState(Qt::Unchecked);
        }
        f.BtnConfirma->click();

        QStringList blocos;
        for (const QString& l : mostradas)
            if (l.startsWith("##########")) blocos << l;
        EXPECT_EQ(blocos, c.blocos);
        if (c.blocos.isEmpty()) {
            ASSERT_GT(dialogs_.count(), 0u);
            EXPECT_EQ(dialogs_.last().text, "Arquivos Gerados com Sucesso!");
            EXPECT_EQ(f.lstArqs->topLevelItemCount(), 1);
        } else {
            EXPECT_EQ(f.lstArqs->topLevelItemCount(), 0);
        }
        EXPECT_TRUE(f.BtnConfirma->isEnabled());
    }
}

TEST_F(FormTest, AFilterListThatIsNotNumbersIsRefused) {
    TFrmGeraOrdax& f = abre();
    f.sb->click();
    f.Edit1->setText("1,2); DROP TABLE X; --");
    f.BtnConfirma->click();
    EXPECT_EQ(f.lstArqs->topLevelItemCount(), 0);
    EXPECT_EQ(dialogs_.last().text, "A lista de filtro só pode conter números separados por vírgula.");
}

TEST_F(FormTest, ClosingDuringTheRunWaitsForIt) {
    TFrmGeraOrdax& f = abre();
    f.sb->click();
    for (Escritor& e : f.execucao().escritoresMensais)
        if (e.codigo == "ORGAO")
            e.gera = [this](ContextoGeracao&) { form_->BtnFechar->click(); };
        else if (e.codigo == "REC")
            e.gera = [](ContextoGeracao& c) {
                c.kit.NomeArquivo = "REC" + c.kit.MesAno;
                c.kit.Criar_Arquivo();  // refused: the run was cancelled
            };
    f.BtnConfirma->click();
    EXPECT_FALSE(QFile::exists(saida_ + "BALANCETE/REC0125.TXT"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form_.isNull());
}

// A file of many records: the window takes its events all along (never more than its pace
// without them), but shows the progress, the labels and the SQL tab a few times a second instead of
// per record; when the run ends they hold what the run told last, and the SQL tab every query in
// order. The window's clock is the test's: every record takes a millisecond of it.
TEST_F(FormTest, ALongFileIsShownAtAHumanRateWhileTheWindowKeepsAnswering) {
    qint64 agora = 0;
    constexpr int kRegistros = 4000;
    TFrmGeraOrdax& f = abreComIde(agora, [&agora](ContextoGeracao& c) {
        GeraOrdax& k = c.kit;
        k.NomeArquivo = "IDE";
        if (!k.Criar_Arquivo()) return;
        k.view().totalProgressoParcial(kRegistros);
        for (int i = 1; i <= kRegistros; ++i) {
            k.RegistroAtual = QString::number(i);
            k.view().registroAtual("Registro " + k.RegistroAtual);
            k.view().adicionaSql(
                {"-- " + k.RegistroAtual, "SELECT " + k.RegistroAtual + " FROM RDB$DATABASE"});
            k.Grava_Linha("10" + k.Ret("N", QString::number(i), 6));
            ++agora;  // a record's own work
            k.view().avancaProgressoParcial();
            k.view().processaEventos();
        }
        k.Fechar_Arquivo(0);
    });
    int mudancasBarra = 0;
    QObject::connect(f.ProgParcial, &QProgressBar::valueChanged, [&] { ++mudancasBarra; });
    // Each turn of the event loop delivers the event posted at the last one: the clock of each turn.
    std::vector<qint64> voltas;
    QObject marcador;
    std::function<void()> marca = [&] {
        voltas.push_back(agora);
        QMetaObject::invokeMethod(&marcador, marca, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(&marcador, marca, Qt::QueuedConnection);
    f.BtnConfirma->click();
    marca = [] {};

    EXPECT_EQ(dialogs_.last().text, "Arquivos Gerados com Sucesso!");
    ASSERT_EQ(agora, kRegistros);
    ASSERT_FALSE(voltas.empty());
    qint64 maiorParada = voltas.front();
    for (std::size_t i = 1; i < voltas.size(); ++i) maiorParada = std::max(maiorParada, voltas[i] - voltas[i - 1]);
    maiorParada = std::max(maiorParada, agora - voltas.back());
    EXPECT_LE(maiorParada, 50) << voltas.size() << " turns";
    // A few changes a second (and the resets of each file), not one per record.
    EXPECT_LE(mudancasBarra, 10 + agora / 250);
    EXPECT_EQ(f.ProgParcial->value(), kRegistros);
    EXPECT_EQ(f.ProgParcial->maximum(), kRegistros);
    const QStringList sql = f.Memo1->toPlainText().split(u'\n');
    QStringList esperadas;
    for (int i = 1; i <= kRegistros; ++i)
        esperadas << "-- " + QString::number(i) << "SELECT " + QString::number(i) + " FROM RDB$DATABASE";
    EXPECT_EQ(sql.mid(sql.size() - esperadas.size()), esperadas);
}

namespace {

// Counts the events of one type a widget receives.
class ContaEventos : public QObject {
  public:
    ContaEventos(QObject* alvo, QEvent::Type tipo) : tipo_(tipo) { alvo->installEventFilter(this); }
    int n = 0;

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == tipo_) ++n;
        return false;
    }

  private:
    QEvent::Type tipo_;
};

bool aguardeVisivel() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<app::TfrmAguardeVista*>(w) && w->isVisible()) return true;
    return false;
}

}  // namespace

// What the run tells the window reaches the screen at the window's pace: a file's new row waits
// for it (the list is not repainted per row), a new progress text repaints its label alone (the
// page is not laid out again, so the tab widget is not repainted whole), and a window the run
// opens finds the progress as it stands.
TEST_F(FormTest, TheRunReachesTheScreenAtTheWindowsPace) {
    qint64 agora = 0;
    bool listaAntes = true, listaDepois = false;
    int pedidosDeLeiaute = -1;
    QString rotuloSobACaixa;
    TFrmGeraOrdax& f = abreComIde(agora, [&](ContextoGeracao& c) {
        GeraOrdax& k = c.kit;
        k.NomeArquivo = "IDE";
        if (!k.Criar_Arquivo()) return;
        listaAntes = form_->lstArqs->updatesEnabled();
        // What the opening and the click left to lay out (the disabled choices) settles.
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        ContaEventos pedidos(form_->PageControl, QEvent::LayoutRequest);
        for (int i = 1; i <= 10; ++i) {
            k.view().registroAtual("Registro " + QString(i * 8, u'9'));
            agora += 100;
            k.view().processaEventos();
        }
        QCoreApplication::processEvents();
        pedidosDeLeiaute = pedidos.n;
        listaDepois = form_->lstArqs->updatesEnabled();
        k.view().registroAtual("Antes da janela");
        QWidget janela;
        janela.show();
        rotuloSobACaixa = form_->LabRegAtu->text();
        k.Grava_Linha("10" + k.Ret("N", "1", 6));
        k.Fechar_Arquivo(0);
    });
    f.BtnConfirma->click();

    EXPECT_EQ(dialogs_.last().text, "Arquivos Gerados com Sucesso!");
    EXPECT_FALSE(listaAntes);
    EXPECT_TRUE(listaDepois);
    EXPECT_EQ(pedidosDeLeiaute, 0);
    EXPECT_EQ(rotuloSobACaixa, "Antes da janela");
    // The run over: the list is live again and fits its columns to their contents.
    EXPECT_TRUE(f.lstArqs->updatesEnabled());
    EXPECT_EQ(f.lstArqs->header()->sectionResizeMode(0), QHeaderView::ResizeToContents);
    ASSERT_EQ(f.lstArqs->topLevelItemCount(), 1);
    EXPECT_EQ(f.lstArqs->topLevelItem(0)->text(0), "IDE.TXT");
}

// The wait window over a query the run cannot split shows once the query has lasted, not for
// every quick one.
TEST_F(FormTest, TheWaitWindowShowsOnlyForAQueryThatLasts) {
    qint64 agora = 0;
    std::vector<bool> visto;
    TFrmGeraOrdax& f = abreComIde(agora, [&](ContextoGeracao& c) {
        GeraOrdax& k = c.kit;
        for (const int duracao : {100, 300}) {
            k.view().aguardaConsulta(true);
            for (int passado = 0; passado < duracao; passado += 50) {
                agora += 50;
                k.view().processaEventos();
            }
            visto.push_back(aguardeVisivel());
            k.view().aguardaConsulta(false);
        }
    });
    f.BtnConfirma->click();
    EXPECT_EQ(visto, (std::vector<bool>{false, true}));
}

namespace {

QStringList titulos(QTableView* grade) {
    QStringList l;
    for (int c = 0; c < grade->model()->columnCount(); ++c)
        l << grade->model()->headerData(c, Qt::Horizontal).toString();
    return l;
}

// Colour in the middle of the status image of a row of the log grid.
QColor corImagem(QTableView* grade, int linha) {
    const QRect celula = grade->visualRect(grade->model()->index(linha, 0));
    const QImage foto = grade->viewport()->grab().toImage();
    return foto.pixelColor(celula.left() + 15 + 8, celula.center().y());
}

}  // namespace

// The "Log de Erros" page after a run with an error and an advertence: the titles and widths of
// its columns, the status images, and the memo that follows the current cell.
TEST_F(FormTest, TheErrorLogPageShowsTheLogAsTheUserReadsIt) {
    TFrmGeraOrdax& f = abre();
    GeraOrdax& k = f.kit();
    k.CriaLog();
    k.Log("EMP0125.TXT", "CPF do Credor", "CPF 123 inválido", "Compras > Credores", 3);
    k.LogAdvertencia = true;
    k.Log("CON0125.TXT", "Contrato", "Contrato sem vigência", "Compras > Contratos", 7);
    f.mostraAba(JanelaGeracao::Aba::Log, true);
    f.mostraLog();
    QCoreApplication::processEvents();

    EXPECT_EQ(titulos(f.DBGrid1), (QStringList{"STATUS", "Arquivo", "Campo", "Nrº Linha", "Descrição do Erro",
                                               "Como Resolver", "Data de Geração", "Hora"}));
    for (std::size_t c = 0; c < TFrmGeraOrdax::ColunasLog().size(); ++c)
        EXPECT_EQ(f.DBGrid1->columnWidth(int(c)), TFrmGeraOrdax::ColunasLog()[c].largura) << c;
    ASSERT_EQ(f.DBGrid1->model()->rowCount(), 2);
    EXPECT_EQ(corImagem(f.DBGrid1, 0), QColor(0xC6, 0x28, 0x28));  // the image of files with errors
    EXPECT_EQ(corImagem(f.DBGrid1, 1), QColor(0xF9, 0xA8, 0x25));  // of files with advertences

    // The keys move the memo along as a click does.
    f.DBGrid1->setFocus();
    f.DBGrid1->setCurrentIndex(f.DBGrid1->model()->index(0, 4));
    EXPECT_EQ(f.MemoLog->toPlainText(), "CPF 123 inválido");
    QTest::keyClick(f.DBGrid1, Qt::Key_Down);
    EXPECT_EQ(f.MemoLog->toPlainText(), "Contrato sem vigência");
    QTest::keyClick(f.DBGrid1, Qt::Key_Right);
    EXPECT_EQ(f.MemoLog->toPlainText(), "Compras > Contratos");
}

// "Erros dos Saldos" lists the register's columns in the order and with the titles the user knows.
TEST_F(FormTest, TheBalanceErrorsPageOrdersItsColumns) {
    TFrmGeraOrdax& f = abre();
    QStringList t;
    for (const TFrmGeraOrdax::ColunaGrade& c : TFrmGeraOrdax::ColunasSaldos()) t << c.titulo;
    EXPECT_EQ(t, (QStringList{"BANCO", "AGENCIA", "CONTA", "DF", "TC", "TIPO", "FR", "CTB", "EXT", "AEX",
                              "REC", "ARE", "OPS", "AOP", "TRB", "TFR", "ERRO", "ORGAO", "UNIDADE"}));
    // Every column names a field of the register.
    RegistrosCruzados r(f.kit(), dm_->CdsGerarLnc, dm_->CdsAux5, dm_->CdsAux6);
    r.MarcarTodos = true;
    r.PastaSaida = saida_;
    r.Cria_Fontes_Recursos();
    for (const TFrmGeraOrdax::ColunaGrade& c : TFrmGeraOrdax::ColunasSaldos())
        EXPECT_NE(r.CdsFR.findField(c.campo), nullptr) << c.campo.toStdString();
}

// Opened in the annual set, the window keeps the saved entity chosen (and writes it back).
TEST_F(FormTest, TheAnnualSetKeepsTheSavedEntity) {
    ParametrosKavro p = ParametrosKavro::Le(dados_ + kArquivoParametros);
    p.COMBOTIPO = 0;
    p.COMBOTIPOENT = 1;
    p.Grava(dados_ + kArquivoParametros);
    TFrmGeraOrdax& f = abre();
    EXPECT_EQ(f.ComboTipo->currentIndex(), 0);
    EXPECT_FALSE(f.ComboTipoENT->isEnabled());
    EXPECT_EQ(f.ComboTipoENT->currentText(), "0002 - CÂMARA MUNICIPAL");
    EXPECT_EQ(f.opcoes().indiceEntidade, 1);
}

// KAVROPARAM.INI with something a colleague put in its place (the data folder is shared): the
// window opens on the defaults and tells once which file and why and that the saved choices were
// not used; nothing waits on a pipe. Saving the choices raises naming the file, and what stands
// there (and what a link points to) stays as it was.
TEST_F(FormTest, SavedChoicesThatAreNotASettingsFileAreToldOnce) {
    const QString arquivo = dados_ + kArquivoParametros;
    for (const intrusos::Caso& c : intrusos::kCasos) {
        SCOPED_TRACE(c.nome);
        const intrusos::Plantio plantio(c, arquivo);
        ASSERT_TRUE(plantio.ok());
        dialogs_.clear();
        EXPECT_TRUE(intrusos::terminaNoPrazo([&] { abre(); }, arquivo));
        ASSERT_EQ(dialogs_.count(), 1u);
        EXPECT_EQ(dialogs_.last().caption, "Atenção");
        EXPECT_EQ(dialogs_.last().type, ui::DlgType::Warning);
        EXPECT_TRUE(intrusos::diz(dialogs_.last().text, {arquivo, plantio.motivo(), "não foram usadas"}));
        EXPECT_EQ(form_->ComboTipo->currentIndex(), 1);
        EXPECT_EQ(form_->edtLocal->text(), "");
        EXPECT_TRUE(form_->CheckZipar->isChecked());
        delete form_;

        ParametrosKavro p;
        p.CAMINHO = saida_;
        EXPECT_TRUE(intrusos::terminaNoPrazo(
            [&] { EXPECT_TRUE(intrusos::recusa([&] { p.Grava(arquivo); }, arquivo, plantio.motivo())); },
            arquivo));
        EXPECT_TRUE(plantio.intacto());
    }
}

// The developer tool rebuilds MS_RECEITAS_2014.xml from its text file in the temporary folder.
TEST_F(FormTest, TheRevenueReloadBuildsTheTableFromTheTextFile) {
    TFrmGeraOrdax& f = abre();
    EXPECT_FALSE(f.RzBitBtn1->isVisible());
    QTemporaryDir temp;
    f.PastaTemporaria = temp.path() + "/";
    f.RzBitBtn1Click();
    EXPECT_EQ(dialogs_.last().text,
              "Arquivo MS_RECEITAS_2014.txt não foi encontrado em " + f.PastaTemporaria + ". Verifique!");

    QFile texto(f.PastaTemporaria + "MS_RECEITAS_2014.txt");
    ASSERT_TRUE(texto.open(QIODevice::WriteOnly));
    texto.write("1|1.0.0.0.00.00|0|S|RECEITAS CORRENTES\r\n\r\n2|1.1.0.0.00.00|1.0.0.0.00.00|A|IMPOSTOS\r\n");
    texto.close();
    f.RzBitBtn1Click();
    EXPECT_EQ(dialogs_.last().text,
              "Processo Terminado!\r\rRegistros lidos: 2\rImportados: 2\rDeixados de fora: 0");
    ds::ClientDataset lido;
    lido.loadFromFile(f.PastaTemporaria + "MS_RECEITAS_2014.xml");
    ASSERT_EQ(lido.recordCount(), 2);
    lido.last();
    EXPECT_EQ(lido.fieldByName("Codigo").asString(), "11000000");
    EXPECT_EQ(lido.fieldByName("Superior").asString(), "10000000");
    EXPECT_EQ(lido.fieldByName("Tipo").asString(), "A");
    EXPECT_EQ(lido.fieldByName("Especificacao").asString(), "IMPOSTOS");

    // A file without a line, a line without its five items, with a "|" inside its description or
    // with an item longer than its field is refused naming it, and the table built before stays as
    // it was.
    const QString erro = QStringLiteral("Erro ao fazer a Importação. \nErro: ");
    const struct {
        const char* bytes;
        QString caixa;
    } recusados[] = {
        {"", erro + "O arquivo \"" + texto.fileName() +
                 "\" não tem nenhuma linha: nada foi importado e MS_RECEITAS_2014.xml ficou como estava."},
        {"\r\n  \r\n",
         erro + "O arquivo \"" + texto.fileName() +
             "\" não tem nenhuma linha: nada foi importado e MS_RECEITAS_2014.xml ficou como estava."},
        {"1|1.0.0.0.00.00|0|S|RECEITAS\r\n1|2|3\r\n",
         erro + QStringLiteral("Linha 2: a linha tem 3 itens separados por \"|\" e precisa de 5.")},
        {"1|1.0.0.0.00.00|0|S|RECEITAS\r\n2|1.1.0.0.00.00|1.0.0.0.00.00|A|TAXAS | MULTAS\r\n",
         erro + QStringLiteral(
                    "Linha 2: a linha tem 6 itens separados por \"|\" e precisa de 5: a especificação "
                    "\"TAXAS | MULTAS\" não pode ter \"|\".")},
        {"1|1.0.0.0.00.00|0|SINTETICA ANALITICA|RECEITAS\r\n",
         erro + QStringLiteral(
                    "Linha 1: o item \"SINTETICA ANALITICA\" tem 19 caracteres e o campo Tipo guarda 10.")},
    };
    for (const auto& r : recusados) {
        SCOPED_TRACE(r.bytes);
        ASSERT_TRUE(texto.open(QIODevice::WriteOnly | QIODevice::Truncate));
        texto.write(r.bytes);
        texto.close();
        f.RzBitBtn1Click();
        EXPECT_EQ(dialogs_.last().text, r.caixa);
        ds::ClientDataset mantido;
        mantido.loadFromFile(f.PastaTemporaria + "MS_RECEITAS_2014.xml");
        EXPECT_EQ(mantido.recordCount(), 2);
        mantido.last();
        EXPECT_EQ(mantido.fieldByName("Especificacao").asString(), "IMPOSTOS");
    }

    // The developer marker file shows the button.
    delete form_;
    QFile marcador(programa_ + "velbraundebug.crc");
    ASSERT_TRUE(marcador.open(QIODevice::WriteOnly));
    marcador.close();
    EXPECT_TRUE(abre().RzBitBtn1->isVisible());
}
