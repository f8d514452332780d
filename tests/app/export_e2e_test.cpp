// The export from the main window on the demo municipality, as a user runs it: "  Gerar TXT",
// choose the set, confirm; on the embedded engine and on the test server.
#include "export_e2e_fixture.h"

#include "app/windows/aguarde_vista.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QDialog>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPointer>
#include <QTabWidget>
#include <QScopeGuard>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <csignal>

namespace {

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
    foto(QStringLiteral("exportacao_antes.png"));
    rodaMensal(f);
    foto(QStringLiteral("exportacao_mensal.png"));
    const QStringList mensais = arquivosEsperados(EscritoresMensais(), "0325");
    EXPECT_EQ(linhas(f.lstArqs).join(' ').toStdString(), mensais.join(' ').toStdString())
        << textosMostrados().join(" | ").toStdString();
    QStringList nomes;
    for (const auto& e : zipper::readArchive(saida_ + "BALANCETE/BALANCETE_03.ZIP")) nomes << e.name;
    // This run's files, in the order the run wrote them.
    EXPECT_EQ(nomes.join(' ').toStdString(), mensais.join(' ').toStdString());

    // The demo's bank balances agree with the other files: no divergence grid, no divergence message.
    EXPECT_EQ(f.DBGrid2->model(), nullptr);
    EXPECT_FALSE(textosMostrados().join(" | ").contains("Saldo dos Arquivos Gerados com divergencias!"));
    // Pictures of the two review pages.
    if (f.PageControl->isTabVisible(int(JanelaGeracao::Aba::Log))) {
        f.PageControl->setCurrentIndex(int(JanelaGeracao::Aba::Log));
        f.DBGrid1->setFocus();
        f.DBGrid1->setCurrentIndex(f.DBGrid1->model()->index(0, 4));
        foto(QStringLiteral("exportacao_log_erros.png"));
    }
    f.PageControl->setCurrentIndex(int(JanelaGeracao::Aba::Saldos));
    foto(QStringLiteral("exportacao_erros_saldos.png"));
    f.PageControl->setCurrentIndex(0);
    foto(QStringLiteral("exportacao_mensal_arquivos.png"));  // the file list as the run left it

    rodaAnual(f);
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

// Every file under `pasta` by its relative path; an archive by the names and bytes of its entries
// (its own bytes carry the time it was written).
std::map<QString, QByteArray> conteudo(const QString& pasta) {
    std::map<QString, QByteArray> r;
    QDirIterator it(pasta, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString caminho = it.next();
        const QString relativo = QDir(pasta).relativeFilePath(caminho);
        if (caminho.endsWith(".ZIP", Qt::CaseInsensitive)) {
            for (const auto& e : zipper::readArchive(caminho)) r[relativo + "!" + e.name] = e.data;
        } else {
            QFile f(caminho);
            if (f.open(QIODevice::ReadOnly)) r[relativo] = f.readAll();
        }
    }
    return r;
}

}  // namespace

// A municipality's set-up: VENK.INI in server mode, the database on the test server. The monthly
// sets of every entity and the annual set equal, byte for byte, those of the same runs on the
// embedded engine.
TEST_F(ExportE2E, ServidorWritesTheSameFilesAsTheEmbeddedEngine) {
    const auto servidor = testsupport::servidorCompartilhado();
    if (!servidor) ORDAX_SEM_SERVIDOR(testsupport::kSemServidor);
    const QString original = base() + "ORIGINAL.FDB";
    ASSERT_TRUE(QFile::copy(banco(), original));

    // The monthly set of every entity, each into a folder of its own, then the annual set.
    auto rodaConjuntos = [&](const QString& pasta) {
        saida_ = pasta;
        TFrmGeraOrdax* f = abreExportacao();
        if (!f) return;
        for (int i = 0; i < f->ComboTipoENT->count(); ++i) {
            f->ComboTipoENT->setCurrentIndex(i);
            f->ComboTipoENTChange();
            saida_ = pasta + QString::number(i) + "/";
            QDir().mkpath(saida_);
            rodaMensal(*f);
        }
        rodaAnual(*f);
        janela_.reset();
        dm_->Conexao.disconnect();
    };
    rodaConjuntos(base() + "SAIDA_EMBUTIDO/");
    const auto embutido = conteudo(base() + "SAIDA_EMBUTIDO/");
    ASSERT_GT(embutido.size(), 150u);

    // The same database as before the first run, now the server's.
    ASSERT_TRUE(QFile::remove(banco()));
    ASSERT_TRUE(QFile::copy(original, banco()));
    writeIni("Ano=2025\r\nServidor=" + *servidor + "\r\nSO_Servidor=LINUX\r\nCaminho_Base_Dados=" + base() +
             "\r\nDiretorio_Servidor=" + base() + "\r\n");
    dialogs.clear();
    rodaConjuntos(base() + "SAIDA_SERVIDOR/");
    EXPECT_TRUE(dm_->Conexao.params().database.startsWith(*servidor + ":"));
    const auto remoto = conteudo(base() + "SAIDA_SERVIDOR/");

    QStringList soUm, diferentes;
    for (const auto& [nome, bytes] : embutido) {
        const auto it = remoto.find(nome);
        if (it == remoto.end())
            soUm << nome;
        else if (it->second != bytes)
            diferentes << nome;
    }
    for (const auto& [nome, bytes] : remoto)
        if (!embutido.count(nome)) soUm << nome;
    EXPECT_TRUE(soUm.isEmpty()) << soUm.join(' ').toStdString() << "\n"
                                << textosMostrados().join(" | ").toStdString();
    EXPECT_TRUE(diferentes.isEmpty()) << diferentes.join(' ').toStdString();
    EXPECT_EQ(remoto.size(), embutido.size());
}

namespace {

// Descriptors of this process open on files under `pasta`.
QStringList abertosEm(const QString& pasta) {
    QStringList r;
    const QString alvo = QFileInfo(pasta).canonicalFilePath();
    for (const QFileInfo& fd : QDir("/proc/self/fd").entryInfoList(QDir::Files | QDir::System)) {
        const QString destino = fd.symLinkTarget();
        if (destino.startsWith(alvo)) r << destino;
    }
    return r;
}

}  // namespace

// The server goes away while the monthly set is being written: the run ends as a failure, with
// the lost-connection message, its file closed and no archive; with the server back the same
// run completes.
TEST_F(ExportE2E, ServidorLostDuringTheExportStopsTheRunAsAFailure) {
    testsupport::FirebirdServer servidor;
    TFrmGeraOrdax* aberta = nullptr;
    abreNoServidor(servidor, aberta);
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_NE(aberta, nullptr);
    TFrmGeraOrdax& f = *aberta;

    // Stopped once the n-th file is under way (the window lets events run between records).
    for (int arquivos : {3, 25}) {
        SCOPED_TRACE(arquivos);
        QFile::remove(saida_ + "BALANCETE/BALANCETE_03.ZIP");
        dialogs.clear();
        QTimer vigia;
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            if (f.lstArqs->topLevelItemCount() >= arquivos && servidor.running()) servidor.stop();
        });
        vigia.start(0);
        rodaMensal(f);
        vigia.stop();
        ASSERT_FALSE(servidor.running());

        const QStringList textos = textosMostrados();
        EXPECT_TRUE(textos.filter("Sucesso").isEmpty()) << textos.join(" | ").toStdString();
        EXPECT_EQ(textos.filter("FALHA DE CONEXÃO. TENTE NOVAMENTE!!").size(), 1)
            << textos.join(" | ").toStdString();
        EXPECT_FALSE(QFile::exists(saida_ + "BALANCETE/BALANCETE_03.ZIP"));
        EXPECT_TRUE(abertosEm(saida_).isEmpty()) << abertosEm(saida_).join(' ').toStdString();
        EXPECT_TRUE(f.BtnConfirma->isEnabled());

        // Server back: the same run goes through.
        ASSERT_TRUE(servidor.start());
        dialogs.clear();
        rodaMensal(f);
        EXPECT_TRUE(QFile::exists(saida_ + "BALANCETE/BALANCETE_03.ZIP"))
            << textosMostrados().join(" | ").toStdString();
        EXPECT_TRUE(textosMostrados().filter("FALHA").isEmpty())
            << textosMostrados().join(" | ").toStdString();
    }
    janela_.reset();
    dm_->Conexao.disconnect();
}

// The server stops while the payment-order file (OPS) is being written, in the middle of its query
// or while its rows are walked, and starts again: the user is told once, in Portuguese, that the
// connection to the server was lost; the next run in the same window writes the whole set the
// first time.
TEST_F(ExportE2E, ServidorStoppedDuringOpsIsToldAsALostConnectionAndTheNextRunWorks) {
    testsupport::FirebirdServer servidor;
    TFrmGeraOrdax* aberta = nullptr;
    abreNoServidor(servidor, aberta);
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_NE(aberta, nullptr);
    TFrmGeraOrdax& f = *aberta;
    const QString arquivo = saida_ + "BALANCETE/BALANCETE_03.ZIP";

    // While OPS reads (its queries run before its first line), and once it writes its lines (or,
    // when they are written between two looks, as the next file begins).
    GeraOrdax& kit = f.kit();
    auto consulta = [&] { return kit.NomeArquivo.startsWith("OPS") && kit.LinhasArquivo == 0; };
    auto linhas = [&] {
        return (kit.NomeArquivo.startsWith("OPS") && kit.LinhasArquivo > 0) ||
               kit.NomeArquivo.startsWith("AOP");
    };
    // Killed, as when the machine fails, or stopped as its service is, which shuts the connections
    // down first.
    auto mata = [&] { servidor.stop(); };
    auto encerra = [&] { servidor.shutDown(); };
    const struct {
        const char* caso;
        std::function<bool()> momento;
        std::function<void()> para;
    } casos[] = {
        {"morto durante as consultas", consulta, mata},
        {"morto durante as linhas", linhas, mata},
        {"parado durante as consultas", consulta, encerra},
        {"parado durante as linhas", linhas, encerra},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QFile::remove(arquivo);
        dialogs.clear();
        bool parou = false;
        QTimer vigia;
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            if (!parou && c.momento()) {
                c.para();
                parou = true;
            }
        });
        vigia.start(0);
        rodaMensal(f);
        vigia.stop();
        ASSERT_TRUE(parou);

        const QStringList textos = textosMostrados();
        ASSERT_EQ(textos.size(), 1) << textos.join(" | ").toStdString();
        EXPECT_TRUE(textos[0].startsWith("FALHA DE CONEXÃO. TENTE NOVAMENTE!!")) << textos[0].toStdString();
        EXPECT_FALSE(QFile::exists(arquivo));
        EXPECT_TRUE(f.BtnConfirma->isEnabled());

        // Server back: the next run goes through the first time.
        ASSERT_TRUE(servidor.start());
        dialogs.clear();
        rodaMensal(f);
        EXPECT_TRUE(QFile::exists(arquivo)) << textosMostrados().join(" | ").toStdString();
        for (const QString& t : textosMostrados())
            EXPECT_FALSE(t.contains("FALHA") || t.contains("Erro:") || t.contains("ESTRUTURA"))
                << t.toStdString();
    }
    janela_.reset();
    dm_->Conexao.disconnect();
}

// The server stops answering (frozen, its connections kept) in each phase of the run that waits
// on it: the moment the configuration fix-ups begin, before a file's first line (OPS's queries),
// between a file's lines (LQD's query per record) and while the set is packed (the run's record
// then waits on it). The window keeps taking its events, the wait window names the server the run
// waits on, and "Fechar" ends the run without the server's answer: nothing told as a success, no
// archive, no file left open. Once the server answers again the next run in the same program
// writes the set.
TEST_F(ExportE2E, ServidorFrozenIsNamedByTheWaitWindowAndFecharEndsTheRun) {
    testsupport::FirebirdServer servidor;
    const QString arquivo = saida_ + "BALANCETE/BALANCETE_03.ZIP";
    enum class Fase { Ajustes, Leitura, Compactacao };
    const struct {
        const char* caso;
        Fase fase;
        const char* arquivo;
        bool comLinhas;
    } casos[] = {
        {"no início dos ajustes", Fase::Ajustes, "", false},
        {"durante as consultas de OPS", Fase::Leitura, "OPS", false},
        {"entre as linhas de LQD", Fase::Leitura, "LQD", true},
        {"na compactação", Fase::Compactacao, "", false},
    };
    EtapasGeracao& etapas = TFrmGeraOrdax::EtapasPadrao();
    const EtapasGeracao padrao = etapas;
    const auto restaura = qScopeGuard([&] { etapas = padrao; });
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        std::atomic<bool> congelado = false;
        etapas = padrao;
        if (c.fase == Fase::Ajustes)
            etapas.Ajusta_Dados_Geracao = [&](ContextoGeracao& contexto) {
                servidor.freeze();
                congelado = true;
                padrao.Ajusta_Dados_Geracao(contexto);
            };
        TFrmGeraOrdax* aberta = nullptr;
        if (!servidor.running()) {
            abreNoServidor(servidor, aberta);
            if (HasFatalFailure() || IsSkipped()) return;
        } else {
            aberta = abreExportacao();
        }
        ASSERT_NE(aberta, nullptr);
        TFrmGeraOrdax& f = *aberta;
        dialogs.clear();
        QDir(saida_ + "BALANCETE").removeRecursively();

        // The server is frozen as the packing creates its archive's temporary file, after the
        // set's last file (on the packing's own thread).
        std::atomic<bool> fim = false;
        const auto semGanchoCriacao = qScopeGuard([] { compartilhada::defineGanchoCriacao(nullptr); });
        if (c.fase == Fase::Compactacao)
            compartilhada::defineGanchoCriacao([&, pid = servidor.processId()](int, const QByteArray& nome) {
                if (!congelado && nome.startsWith(zipper::kPrefixoTemporario)) {
                    ::kill(pid_t(pid), SIGSTOP);
                    congelado = true;
                }
            });
        bool fechou = false, arquivoAoFechar = false;
        QString legenda;
        QElapsedTimer relogio;
        qint64 ultimoEvento = -1, maiorIntervalo = 0;
        QTimer vigia;
        // A read of the file's, asked for before its first line or between its lines, meets the
        // server stopped (the window's events come too seldom to catch a quick file there).
        const auto semGancho = qScopeGuard([] { GeraOrdax::AoPedirLeitura = nullptr; });
        if (c.fase == Fase::Leitura)
            GeraOrdax::AoPedirLeitura = [&](const GeraOrdax& k) {
                if (!congelado && k.NomeArquivo.startsWith(c.arquivo) && (k.LinhasArquivo > 0) == c.comLinhas) {
                    servidor.freeze();
                    congelado = true;
                }
            };
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            if (!congelado || fechou) return;
            // The window's events while the run waits on the server that does not answer.
            if (!relogio.isValid()) relogio.start();
            const qint64 agora = relogio.elapsed();
            if (ultimoEvento >= 0) maiorIntervalo = std::max(maiorIntervalo, agora - ultimoEvento);
            ultimoEvento = agora;
            // The fix-ups show a wait window of their own: the one that names the server is sought.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* a = qobject_cast<app::TfrmAguardeVista*>(w);
                    a && a->isVisible() && a->lblCaption->text().startsWith("Aguardando resposta"))
                    legenda = a->lblCaption->text();
            if (!legenda.isEmpty()) {
                fechou = true;
                arquivoAoFechar = QFile::exists(arquivo);
                f.BtnFechar->click();
            }
        });
        // A fault fails the test instead of holding it: the server thaws a minute after the run
        // began, from a thread of its own (a window's thread held in the client takes no timer).
        std::mutex m;
        std::condition_variable acabou;
        bool aTempo = true;
        std::thread degelo([&, pid = servidor.processId()] {
            std::unique_lock l(m);
            if (!acabou.wait_for(l, std::chrono::seconds(60), [&] { return fim.load(); })) {
                aTempo = false;
                ::kill(pid_t(pid), SIGCONT);
            }
        });
        vigia.start(0);
        rodaMensal(f);
        vigia.stop();
        GeraOrdax::AoPedirLeitura = nullptr;
        {
            const std::lock_guard l(m);
            fim = true;
        }
        acabou.notify_all();
        degelo.join();
        compartilhada::defineGanchoCriacao(nullptr);
        servidor.thaw();
        ASSERT_TRUE(congelado);
        EXPECT_TRUE(aTempo) << "the run waited for the server";
        EXPECT_TRUE(fechou);
        EXPECT_LT(maiorIntervalo, 500) << "the window took no events for " << maiorIntervalo << " ms";
        EXPECT_EQ(legenda, "Aguardando resposta do servidor " + servidor.address() + "...");
        const QStringList textos = textosMostrados();
        EXPECT_TRUE(textos.filter("Sucesso").isEmpty()) << textos.join(" | ").toStdString();
        EXPECT_TRUE(textos.filter("FALHA").isEmpty()) << textos.join(" | ").toStdString();
        // Frozen at the packing, the run waits on the server to record itself once the archive is
        // written; "Fechar" then leaves no archive.
        EXPECT_EQ(arquivoAoFechar, c.fase == Fase::Compactacao);
        EXPECT_FALSE(QFile::exists(arquivo));
        EXPECT_TRUE(abertosEm(saida_).isEmpty()) << abertosEm(saida_).join(' ').toStdString();

        // The server answers again: the next run in the same program writes the set.
        etapas = padrao;
        TFrmGeraOrdax* outra = abreExportacao();
        ASSERT_NE(outra, nullptr);
        dialogs.clear();
        rodaMensal(*outra);
        EXPECT_TRUE(QFile::exists(arquivo)) << textosMostrados().join(" | ").toStdString();
        for (const QString& t : textosMostrados())
            EXPECT_FALSE(t.contains("FALHA") || t.contains("Erro:") || t.contains("ESTRUTURA")) << t.toStdString();
        janela_.reset();
    }
    dm_->Conexao.disconnect();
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

// The memo under the log grid shows the clicked cell of the run on screen: a later run, whose log
// is its own, leaves nothing of the earlier run's cell in it.
TEST_F(ExportE2E, TheLogMemoFollowsTheRunOnScreen) {
    TFrmGeraOrdax* aberta = abreExportacao();
    ASSERT_NE(aberta, nullptr);
    TFrmGeraOrdax& f = *aberta;
    f.sb->click();  // the output folder
    rodaAnual(f);   // the pension institute's faults fill the log
    ASSERT_GT(f.DBGrid1->model()->rowCount(), 0) << textosMostrados().join(" | ").toStdString();
    const QModelIndex celula = f.DBGrid1->model()->index(0, 4);
    f.DBGrid1->setCurrentIndex(celula);
    const QString anual = f.MemoLog->toPlainText();
    EXPECT_FALSE(anual.isEmpty());
    EXPECT_TRUE(celula.data().toString().startsWith(anual));

    rodaMensal(f);
    const QModelIndex atual = f.DBGrid1->currentIndex();
    EXPECT_EQ(f.MemoLog->toPlainText().toStdString(),
              (atual.isValid() ? atual.data().toString().trimmed() : QString()).toStdString());
    EXPECT_NE(f.MemoLog->toPlainText().toStdString(), anual.toStdString());
    foto(QStringLiteral("exportacao_memo_apos_mensal.png"));
}

// A document far larger than the court's files placed in the month's folder (sparse: no disk used):
// the real window packs it with its events going on, shows how far the packing got, and its
// "Fechar" stops the packing: no archive, no temporary file, no success, every file closed.
TEST_F(ExportE2E, ALongPackingShowsHowFarItGotAndFecharStopsIt) {
    TFrmGeraOrdax* aberta = abreExportacao();
    ASSERT_NE(aberta, nullptr);
    TFrmGeraOrdax& f = *aberta;
    const QString pasta = saida_ + "BALANCETE/";
    QDir().mkpath(pasta);
    {
        QFile doc(pasta + "gravacao da audiencia.mp4");
        ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
        ASSERT_TRUE(doc.resize(40LL * 1024 * 1024 * 1024));
    }
    dialogs.clear();
    QPointer<QPushButton> fechar = f.BtnFechar;
    bool fechou = false;
    QString legenda, barra;
    QElapsedTimer relogio;
    qint64 ultimoEvento = -1, maiorIntervalo = 0;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (fechou || !fechar || !f.LabRegAtu->text().startsWith("Compactando gravacao da audiencia.mp4")) return;
        if (!relogio.isValid()) relogio.start();
        const qint64 agora = relogio.elapsed();
        if (ultimoEvento >= 0) maiorIntervalo = std::max(maiorIntervalo, agora - ultimoEvento);
        ultimoEvento = agora;
        // Closed once the packing has shown a second of its progress.
        if (agora < 1000 || f.ProgParcial->value() == 0) return;
        legenda = f.LabArqATU->text() + " | " + f.LabRegAtu->text();
        barra = f.ProgParcial->text();
        foto("exportacao_compactando.png");
        fechou = true;
        fechar->click();
    });
    vigia.start(0);
    rodaMensal(f);
    vigia.stop();
    ASSERT_TRUE(fechou) << textosMostrados().join(" | ").toStdString();
    EXPECT_LT(maiorIntervalo, 500) << "the window took no events for " << maiorIntervalo << " ms";
    EXPECT_TRUE(legenda.startsWith("Compactando \"BALANCETE_03.ZIP\"  | Compactando gravacao da audiencia.mp4 ("))
        << legenda.toStdString();
    EXPECT_FALSE(barra.isEmpty());
    EXPECT_TRUE(textosMostrados().filter("Sucesso").isEmpty()) << textosMostrados().join(" | ").toStdString();
    EXPECT_FALSE(QFile::exists(pasta + "BALANCETE_03.ZIP"));
    EXPECT_TRUE(QDir(pasta).entryList({".ordax-zip-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
    EXPECT_TRUE(abertosEm(saida_).isEmpty()) << abertosEm(saida_).join(' ').toStdString();
    QFile::remove(pasta + "gravacao da audiencia.mp4");
}
