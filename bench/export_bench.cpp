// The whole export run on the demo municipality at several scales: the monthly set of one entity
// and month and the annual set, through the run the export window starts (checks, analysis and
// every writer), with a window stub that records what it is told, each run in a program of its own
// just started (as the window's run is). Prints per file its records,
// bytes and time, the total, the longest stretch without processing events and the time isql-fb
// needs for the writers' main queries alone (the raw read): every query a writer runs once in the
// set, leaving out those it repeats per record (the same text with other values).
//
// Then the same runs from the real export window, as the user waits for them: the program itself
// (bench_export_janela) on a virtual X display (xvfb-run -a), with the accessibility bridge off and
// on, timed from "Confirmar" to the closing message; its longest stretch without events and its
// peak resident memory. The last lines give the largest scale's figures of the real window beside
// the stub's. The annual set, a tenth of a second, is run five times by each and compared by its
// medians.
//
// Usage: bench_export [--scales 20,80] [--entity 1] [--months 11] [--base /tmp/bench-demo]
//                     [--keep FOLDER] [--entities 1,2] [--files LQD,OPS] [--no-raw] [--no-window]
// The demo databases are made once per scale under --base and copied before every run, so every
// run starts from the same data. --keep leaves the files of every run under FOLDER (to compare
// runs byte for byte; the real window's beside the stub's, and the stub's program folder with its
// error log); --entities runs the monthly set of each entity listed; --no-window leaves the real
// window out. The stub runs what the window runs (the program's fix-ups of the entities, the
// window's file lists, its organ and unit codes).
// BENCH_PARADAS=1 prints every stretch without events over 0.1 s with the monotonic clock at its
// start and end, to find it in a perf record -k CLOCK_MONOTONIC profile.
#include "app/startup_checks.h"
#include "common/routines.h"
#include "data/data_module.h"
#include "data/version_routines.h"
#include "demo_bases.h"
#include "export/ajusta_dados.h"
#include "export/analisa_inconsistencias.h"
#include "export/checagens_configuracao.h"
#include "export/escritores.h"
#include "export/execucao_geracao.h"
#include "export/frm_gera_ordax.h"
#include "export/janela_geracao.h"
#include "export/tabelas_tce.h"
#include "platform/dataset/client_dataset.h"
#include "platform/db/connection.h"
#include "platform/system/pe_version.h"
#include "platform/widgets/scripted_dialogs.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

// The export window as the run sees it: records the file rows and the SQL of each record type.
class JanelaBench : public JanelaSemTela<> {
  public:
    struct Linha {
        QString arquivo;
        int linhas = 0;
        qint64 ms = 0;
        QString status;
    };
    QStringList itens;
    std::vector<Linha> linhas;
    QStringList todas;  // every query, in order
    QStringList mensagens;
    QString onde;  // what the run said it was doing last

    QStringList itensArquivos() const override { return itens; }
    // Ticked as the window's tick-all box ticks them (never a vetoed file), or those of --files.
    QStringList arquivos;
    bool itemMarcado(int i) const override {
        const QString& item = itens.at(i);
        return !TFrmGeraOrdax::ItemVetado(item) &&
               (arquivos.isEmpty() || arquivos.contains(item.left(5).trimmed()));
    }
    QElapsedTimer desdeInicio;     // started with the run
    qint64 antesDosArquivos = -1;  // checks and analysis, until the first file
    int adicionaLinhaArquivo(const QString& a, const QString&) override {
        if (antesDosArquivos < 0) antesDosArquivos = desdeInicio.elapsed();
        linhas.push_back({a, 0, 0, {}});
        relogio_.start();
        return int(linhas.size()) - 1;
    }
    void completaLinhaArquivo(int l, int n, const QDate&, const QString&, const QString& s) override {
        linhas.at(l).linhas = n;
        linhas.at(l).ms = relogio_.elapsed();
        linhas.at(l).status = s;
    }
    void imagemLinhaArquivo(int, Imagem) override {}
    void arquivoAtual(const QString& a) override {
        arquivo_ = a;
        onde = a;
    }
    void registroAtual(const QString& r) override { onde = arquivo_ + u' ' + r; }
    void avancaProgressoTotal() override {}
    void avancaProgressoParcial() override {}
    void totalProgressoParcial(int) override {}
    // A block is a caption ("-- ### FILE - (record) ###") and the query. The raw read takes the
    // writers' main queries: those run once in the set, the ones whose text with its values
    // taken out comes once; a query repeated per record (its values differing) is left out.
    void adicionaSql(const QStringList& l) override {
        if (l.size() < 2) return;
        todas << l.at(l.size() - 3) + u'\n' + l.last();
        ++formas_[forma(l.last())];
    }
    // The main queries, in the order they ran.
    QStringList principais() const {
        QStringList r;
        for (const QString& t : todas) {
            const QString sql = t.section(u'\n', 1, -1);
            if (formas_.value(forma(sql)) == 1) r << sql;
        }
        return r;
    }
    void contadorErros(const QString&) override {}
    void contadorDuplicados(const QString&) override {}
    void mensagem(const QString& t) override { mensagens << t; }
    void processaEventos() override { QApplication::processEvents(); }

  private:
    QString arquivo_;
    QElapsedTimer relogio_;
    // A query's text with its values (quoted texts and numbers) taken out.
    static QString forma(QString sql) {
        static const QRegularExpression valores(QStringLiteral("'[^']*'|\\b\\d+\\b"));
        return sql.replace(valores, QStringLiteral("?"));
    }
    QHash<QString, int> formas_;  // how often each form ran
};

// The longest time between two turns of the event loop: a short timer notes each turn, and the
// stretches over 0.3 s with what the run was doing when each ended.
class Vigia {
  public:
    explicit Vigia(const QString& onde) : onde_(onde) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { marca(); });
    }
    QStringList longos;

    void inicia() {
        maior_ = 0;
        longos.clear();
        relogio_.start();
        timer_.start();
    }
    qint64 para() {
        marca();
        timer_.stop();
        return maior_;
    }

  private:
    void marca() {
        const qint64 ms = relogio_.restart();
        if (ms > 100 && qEnvironmentVariableIsSet("BENCH_PARADAS")) {
            timespec ts;
            clock_gettime(CLOCK_MONOTONIC, &ts);
            const double fim = ts.tv_sec + ts.tv_nsec / 1e9;
            std::fprintf(stderr, "PARADA %.6f %.6f\n", fim - ms / 1000.0, fim);
        }
        maior_ = std::max(maior_, ms);
        if (ms > 300) longos << QStringLiteral("%1 s em %2").arg(ms / 1000.0, 0, 'f', 3).arg(onde_);
    }
    const QString& onde_;
    QTimer timer_;
    QElapsedTimer relogio_;
    qint64 maior_ = 0;
};

struct Resultado {
    qint64 ms = 0;
    qint64 maiorParada = 0;
    qint64 rawMs = -1;
    bool concluido = false;
};

// The run from the real window (bench_export_janela), with the accessibility bridge on or off.
struct ResultadoJanela {
    bool medido = false;
    bool acessibilidade = false;  // as the program found it
    qint64 ms = -1;               // "Confirmar" to the closing message box
    qint64 maiorParada = 0;
    long picoKb = -1;
    QString mensagem;  // the closing message
};

constexpr int kRepeticoesAnual = 5;

// The run of median time among several, with the longest stretch without events and the peak
// memory of them all.
template <class R>
R mediana(std::vector<R> runs) {
    if (runs.empty()) return {};
    qint64 parada = 0;
    long pico = -1;
    for (const R& r : runs) {
        parada = std::max(parada, r.maiorParada);
        if constexpr (requires { r.picoKb; }) pico = std::max(pico, r.picoKb);
    }
    std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end(),
                     [](const R& a, const R& b) { return a.ms < b.ms; });
    R m = runs[runs.size() / 2];
    m.maiorParada = parada;
    if constexpr (requires { m.picoKb; }) m.picoKb = pico;
    return m;
}

const char* const kMeses[] = {"JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",   "MAIO",     "JUNHO",
                              "JULHO",   "AGOSTO",    "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};

class Bancada {
  public:
    QString base;
    QString guarda;  // --keep
    bool raw = true;
    QStringList arquivos;  // --files: only these codes are ticked

    // One run (tipo 1 monthly of `empresa` in `mes`, tipo 0 annual) on a fresh copy of the base.
    Resultado executa(int escala, int tipo, int empresa, int mes, const QString& rotulo) {
        QTemporaryDir dir(QDir(base).filePath(QStringLiteral("run-XXXXXX")));
        const QString banco = dir.filePath(QStringLiteral("VENK2025.FDB"));
        QFile::copy(bench::bancoDemo(base, escala), banco);
        QFile::setPermissions(banco, QFile::ReadOwner | QFile::WriteOwner);
        const QString programa = dir.filePath(QStringLiteral("prog/"));
        const QString dados = dir.filePath(QStringLiteral("dados/"));
        QString saida = dir.filePath(QStringLiteral("saida/"));
        if (!guarda.isEmpty())
            saida = QDir(guarda).filePath(QStringLiteral("s%1/%2/").arg(escala).arg(rotulo));
        QDir(saida).removeRecursively();
        for (const QString& p : {programa, dados, saida}) QDir().mkpath(p);
        tabelas_tce::GravaTabelasTce(dados);
        tabelas_tce::GravaTipoOrgao(dados);

        TDM dm;
        dm.Conexao.beforeConnect = nullptr;
        dm.Conexao.params().database = banco;
        dm.Conexao.connect();
        JanelaBench janela;
        GeraOrdax kit(janela, dm.CdsAux);
        ui::ScriptedDialogs dialogos;
        ui::ScopedDialogs escopo(dialogos);
        // The fix-ups the program makes when its export window is opened.
        DM = &dm;
        app::AjustaTabelas(dm);
        DM = nullptr;
        // The window's steps, with the court tables of this run's data folder.
        EtapasGeracao etapas;
        etapas.Ajusta_Dados_Geracao = [](ContextoGeracao& c) { Ajusta_Dados_Geracao(c); };
        etapas.ChecagensConfiguracao = [&](ContextoGeracao& c) {
            ChecagensConfiguracao(c.kit, c.dm, c.opcoes.tipo == 0, dados).Executa();
        };
        etapas.Analisa_Inconsistencias = [](ContextoGeracao& c) { return Analisa_Inconsistencias(c); };
        ExecucaoGeracao run(kit, dm, janela, etapas);
        run.pastaPrograma = [&] { return programa; };
        run.pastaDados = [&] { return dados; };
        run.pastaTabelas = [&] { return dados; };

        OpcoesGeracao o;
        o.tipo = tipo;
        o.pasta = saida;
        o.zipar = false;
        o.marcarTodos = true;
        o.gerarLicitacao = true;
        o.gerarPlanoConta = true;
        if (tipo == 1) {
            const auto t = dm.Conexao.queryAll(
                QStringLiteral("SELECT NOME, CODAUDESP, COD_UNID FROM TABEMPRESA WHERE EMPRESA = %1")
                    .arg(empresa));
            if (t.empty()) return {};
            o.textoTipo = QStringLiteral("SUBANEXO II - BALANCETES");
            o.textoMes = QStringLiteral("%1 - %2")
                             .arg(mes, 2, 10, QChar(u'0'))
                             .arg(QString::fromUtf8(kMeses[mes - 1]));
            o.indiceMes = mes - 1;
            o.textoEntidade = QStringLiteral("%1 - %2")
                                  .arg(empresa, 4, 10, QChar(u'0'))
                                  .arg(t.front().value(0).toString().trimmed());
            // As the window fills its organ and unit edits from the entity.
            o.orgao = CompletaZeros(RetiraEspacos(t.front().value(1).toString()), 2);
            o.unidade = CompletaZeros(RetiraEspacos(t.front().value(2).toString()), 2);
        } else {
            o.textoTipo = QStringLiteral("SUBANEXO I - PPA - LDO - LOA");  // organ and unit cleared
        }
        janela.itens = tipo == 1 ? TFrmGeraOrdax::ListaMensal() : TFrmGeraOrdax::ListaAnual();
        janela.arquivos = arquivos;
        o.itensMarcados = 0;
        for (int i = 0; i < janela.itens.size(); ++i) o.itensMarcados += janela.itemMarcado(i) ? 1 : 0;

        Vigia vigia(janela.onde);
        Resultado r;
        QElapsedTimer t;
        t.start();
        janela.desdeInicio.start();
        vigia.inicia();
        try {
            r.concluido = run.BtnConfirmaClick(o) == ExecucaoGeracao::Resultado::Concluido;
        } catch (const std::exception& e) {
            std::printf("  falha: %s\n", e.what());
        }
        r.ms = t.elapsed();
        r.maiorParada = vigia.para();
        dm.Conexao.disconnect();
        // The program folder's work files (the error log among them) beside the files kept.
        if (!guarda.isEmpty()) {
            QDir destino(QDir(guarda).filePath(QStringLiteral("s%1/%2-programa").arg(escala).arg(rotulo)));
            destino.removeRecursively();
            QDir().mkpath(destino.path());
            for (const QFileInfo& f : QDir(programa).entryInfoList(QDir::Files))
                QFile::copy(f.filePath(), destino.filePath(f.fileName()));
        }

        std::printf("\nescala %d, %s%s\n", escala, qPrintable(rotulo), r.concluido ? "" : " (PARADO)");
        if (!r.concluido)
            for (const auto& m : dialogos.shown())
                std::printf("  mensagem: %s\n", qPrintable(m.text.simplified()));
        std::printf("  verificações e análise: %.2f s\n", janela.antesDosArquivos / 1000.0);
        std::printf("  %-18s %9s %12s %9s\n", "arquivo", "registros", "bytes", "tempo s");
        for (const auto& l : janela.linhas) {
            const qint64 bytes = QFileInfo(QDir(kit.PastaArquivos).filePath(l.arquivo)).size();
            std::printf("  %-18s %9d %12lld %9.2f %s\n", qPrintable(l.arquivo), l.linhas, bytes,
                        l.ms / 1000.0, qPrintable(l.status));
        }
        if (raw) r.rawMs = leituraBruta(banco, janela.principais(), dir.path());
        if (!qEnvironmentVariableIsEmpty("BENCH_EXPORT_SQL")) {
            QFile f(qEnvironmentVariable("BENCH_EXPORT_SQL") + u'.' + rotulo);
            if (f.open(QIODevice::WriteOnly))
                f.write(janela.todas.join(QStringLiteral(";\n")).toUtf8() + ";\n");
        }
        for (const QString& l : vigia.longos) std::printf("  sem eventos %s\n", qPrintable(l));
        std::printf("  total %.2f s; leitura bruta (isql-fb) %.2f s; maior trecho sem eventos %.3f s\n",
                    r.ms / 1000.0, r.rawMs / 1000.0, r.maiorParada / 1000.0);
        std::fflush(stdout);
        return r;
    }

    // executa in a program of its own just started (this one with --stub-run), as the window's run
    // is: a run in this process finds the database engine and the allocator warmed by the runs
    // before it (five annual sets in one process went from 0.12 s to 0.08 s at scale 80), which no
    // first click in the program does. Its report is printed here.
    Resultado executaFora(int escala, int tipo, int empresa, int mes, const QString& rotulo) {
        QStringList args = {QStringLiteral("--stub-run"),
                            QStringLiteral("%1,%2,%3,%4,%5").arg(escala).arg(tipo).arg(empresa).arg(mes).arg(rotulo),
                            QStringLiteral("--base"), base};
        if (!guarda.isEmpty()) args << QStringLiteral("--keep") << guarda;
        if (!raw) args << QStringLiteral("--no-raw");
        if (!arquivos.isEmpty()) args << QStringLiteral("--files") << arquivos.join(u',');
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(), args);
        p.waitForFinished(-1);
        std::optional<Resultado> r;
        for (const QString& linha : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
            if (!linha.startsWith(QLatin1String("stub: "))) {
                if (!linha.isEmpty()) std::printf("%s\n", qPrintable(linha));
                continue;
            }
            const QStringList v = linha.mid(6).split(u' ');
            if (v.size() == 4) r = Resultado{v[0].toLongLong(), v[1].toLongLong(), v[2].toLongLong(), v[3] == u'1'};
        }
        std::fflush(stdout);
        if (!r)
            throw std::runtime_error(
                QStringLiteral("a execução do stub (%1, escala %2) não terminou").arg(rotulo).arg(escala).toStdString());
        return *r;
    }

    // The same run from the program's own export window on a virtual X display (xvfb-run -a),
    // in a workspace of its own: the program folder with VENK.INI, the auxiliary-tables program and
    // a copy of bench_export_janela, the databases of both years, the court tables. `acessivel`:
    // under a session bus of its own with the accessibility bridge always on, as a desktop with
    // assistive technology has it; otherwise without a session bus.
    ResultadoJanela janela(int escala, int tipo, int empresa, int mes, const QString& rotulo,
                           bool acessivel) {
        ResultadoJanela r;
        const QString exe =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("bench_export_janela"));
        if (!QFile::exists(exe)) {
            std::printf("  janela real: %s não existe\n", qPrintable(exe));
            return r;
        }
        QTemporaryDir dir(QDir(base).filePath(QStringLiteral("janela-XXXXXX")));
        const QString prog = dir.filePath(QStringLiteral("prog/"));
        const QString raiz = dir.filePath(QStringLiteral("VENK_8/"));
        const QString origem = bench::bancoDemo(base, escala);
        for (const QString& p : {prog, raiz + QStringLiteral("ARQ2025"), raiz + QStringLiteral("ARQ2024"),
                                 raiz + QStringLiteral("QUORIN")})
            QDir().mkpath(p);
        const QStringList bancos = {raiz + QStringLiteral("ARQ2025/VENK2025.FDB"),
                                    raiz + QStringLiteral("ARQ2024/VENK2024.FDB")};
        QFile::copy(origem, bancos[0]);
        QFile::copy(QFileInfo(origem).absolutePath() + QStringLiteral("/VENK2024.FDB"), bancos[1]);
        for (const QString& b : bancos) {
            QFile::setPermissions(b, QFile::ReadOwner | QFile::WriteOwner);
            db::ConnectionParams p;
            p.database = b;
            db::Connection dono(p);
            dono.connect();
            ConcedeAcessoLoginSuite(dono);
            dono.disconnect();
        }
        tabelas_tce::GravaTabelasTce(raiz + QStringLiteral("QUORIN/"));
        tabelas_tce::GravaTipoOrgao(raiz + QStringLiteral("ARQ2025/"));
        {
            QFile ini(prog + QStringLiteral("VENK.INI"));
            if (ini.open(QIODevice::WriteOnly))
                ini.write(QStringLiteral("[VENK]\r\nAno=2025\r\nCaminho_Base_Dados=%1\r\nDLL=fbclient.dll\r\n"
                                         "TERMINAL_SERVICES=N\r\n")
                              .arg(raiz)
                              .toUtf8());
            QFile vorma(prog + QStringLiteral("vorma8.exe"));
            if (vorma.open(QIODevice::WriteOnly)) vorma.write(sys::buildVersionedImage({8, 0, 0, 157}));
        }
        const QString programa = prog + QStringLiteral("bench_export_janela");
        QFile::copy(exe, programa);
        QString saida = raiz + QStringLiteral("SAIDA/");
        if (!guarda.isEmpty())
            saida = QDir(guarda).filePath(
                QStringLiteral("s%1/%2-janela%3/").arg(escala).arg(rotulo).arg(acessivel));
        QDir(saida).removeRecursively();
        QDir().mkpath(saida);

        QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
        amb.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        amb.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        amb.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"),
                   acessivel ? QStringLiteral("1") : QStringLiteral("0"));
        QStringList args = {QStringLiteral("-a"), QStringLiteral("-s"),
                            QStringLiteral("-screen 0 1280x1024x24")};
        // The accessibility bus is started (activated by a call) before the program, as a desktop
        // session has it running; the program then finds it registered and turns its bridge on.
        if (acessivel)
            args << QStringLiteral("dbus-run-session") << QStringLiteral("--") << QStringLiteral("sh")
                 << QStringLiteral("-c")
                 << QStringLiteral(
                        "dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus "
                        "org.a11y.Bus.GetAddress >/dev/null && exec \"$0\" \"$@\"");
        // BENCH_EXPORT_PERF=FILE: the program runs under perf record (one profile per run, FILE.N).
        if (const QString perf = qEnvironmentVariable("BENCH_EXPORT_PERF"); !perf.isEmpty()) {
            static int n = 0;
            args << QStringLiteral("perf") << QStringLiteral("record") << QStringLiteral("-F")
                 << QStringLiteral("499") << QStringLiteral("-g") << QStringLiteral("-o")
                 << QStringLiteral("%1.%2").arg(perf).arg(++n);
        }
        args << programa << QStringLiteral("--tipo") << QString::number(tipo) << QStringLiteral("--entity")
             << QString::number(empresa) << QStringLiteral("--month") << QString::number(mes)
             << QStringLiteral("--saida") << saida;
        QProcess p;
        p.setProcessEnvironment(amb);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral("xvfb-run"), args);
        if (!p.waitForFinished(-1)) {
            std::printf("  janela real: xvfb-run não pôde ser executado (%s)\n", qPrintable(p.errorString()));
            return r;
        }
        QHash<QString, QString> v;
        QStringList caixas, longas;
        for (const QString& linha : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
            if (!linha.startsWith(QLatin1String("janela: "))) continue;
            const QString resto = linha.mid(8);
            const QString chave = resto.section(u' ', 0, 0), texto = resto.section(u' ', 1);
            if (chave == QLatin1String("caixa"))
                caixas << texto;
            else if (chave == QLatin1String("sem_eventos"))
                longas << texto;
            else
                v.insert(chave, texto);
        }
        r.acessibilidade = v.value(QStringLiteral("acessibilidade_fim")) == QLatin1String("1");
        r.ms = v.value(QStringLiteral("fim_ms"), QStringLiteral("-1")).toLongLong();
        r.maiorParada = v.value(QStringLiteral("maior_parada_ms")).toLongLong();
        r.picoKb = v.value(QStringLiteral("pico_kb"), QStringLiteral("-1")).toLong();
        r.mensagem = caixas.isEmpty() ? QString() : caixas.last();
        r.medido = p.exitCode() == 0 && r.ms >= 0;
        std::printf(
            "  janela real, acessibilidade %s%s: %.2f s até \"%s\"; maior trecho sem eventos %.3f s; "
            "memória residente máxima %.0f MB\n",
            r.acessibilidade ? "ligada" : "desligada",
            r.acessibilidade == acessivel ? "" : " (PEDIDA AO CONTRÁRIO)", r.ms / 1000.0,
            qPrintable(r.mensagem), r.maiorParada / 1000.0, r.picoKb / 1024.0);
        for (const QString& c : caixas.mid(0, caixas.size() - 1))
            std::printf("    mensagem: %s\n", qPrintable(c));
        for (const QString& l : longas) std::printf("    sem eventos %s\n", qPrintable(l));
        if (!r.medido)
            std::printf("    (PARADO: saída %d, %s)\n", p.exitCode(),
                        qPrintable(v.value(QStringLiteral("falha"))));
        std::fflush(stdout);
        return r;
    }

  private:
    // The time isql-fb takes to run the writers' main queries, reading every row.
    static qint64 leituraBruta(const QString& banco, const QStringList& sqls, const QString& pasta) {
        const QString script = QDir(pasta).filePath(QStringLiteral("leitura.sql"));
        QFile f(script);
        if (!f.open(QIODevice::WriteOnly)) return -1;
        f.write("SET HEADING OFF;\nOUTPUT /dev/null;\n");
        for (QString s : sqls) {
            s = s.trimmed();
            while (s.endsWith(u';')) s.chop(1);
            if (s.isEmpty()) continue;
            f.write(s.toUtf8() + ";\n");
        }
        f.write("OUTPUT;\n");
        f.close();
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer t;
        t.start();
        p.start(QStringLiteral("isql-fb"),
                {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"), QStringLiteral("-u"),
                 QStringLiteral("SYSDBA"), QStringLiteral("-i"), script, banco});
        if (!p.waitForFinished(-1) || p.exitCode() != 0) return -1;
        return t.elapsed();
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    ds::mergeBlocksAsFreed();  // the stub's runs measure the program: its allocator as its main sets it
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("scales"), QStringLiteral("Escalas."), QStringLiteral("lista"),
                      QStringLiteral("20,80")});
    parser.addOption(
        {QStringLiteral("entity"), QStringLiteral("Entidade."), QStringLiteral("n"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("entities"), QStringLiteral("Entidades."), QStringLiteral("lista")});
    parser.addOption(
        {QStringLiteral("months"), QStringLiteral("Meses."), QStringLiteral("lista"), QStringLiteral("11")});
    parser.addOption({QStringLiteral("base"), QStringLiteral("Pasta das bases."), QStringLiteral("pasta"),
                      QStringLiteral("/tmp/bench-demo")});
    parser.addOption(
        {QStringLiteral("keep"), QStringLiteral("Guarda os arquivos."), QStringLiteral("pasta")});
    parser.addOption(
        {QStringLiteral("files"), QStringLiteral("Só estes arquivos."), QStringLiteral("lista")});
    parser.addOption({QStringLiteral("no-raw"), QStringLiteral("Sem a leitura bruta.")});
    parser.addOption({QStringLiteral("no-window"), QStringLiteral("Sem a janela real (só o stub).")});
    parser.addOption({QStringLiteral("stub-run"), QStringLiteral("Uma execução do stub (uso interno)."),
                      QStringLiteral("escala,tipo,entidade,mês,rótulo")});
    parser.process(app);

    Bancada b;
    b.base = parser.value(QStringLiteral("base"));
    b.guarda = parser.value(QStringLiteral("keep"));
    b.raw = !parser.isSet(QStringLiteral("no-raw"));
    b.arquivos = parser.value(QStringLiteral("files")).split(u',', Qt::SkipEmptyParts);
    QDir().mkpath(b.base);
    // The analysis window of the real run; findings are printed by the run's own messages.
    MostraJanelaAnalise() = [](const QStringList& linhas) {
        for (const QString& l : linhas) std::printf("  análise: %s\n", qPrintable(l));
    };

    // One stub run for the process that started this one (executaFora).
    if (parser.isSet(QStringLiteral("stub-run"))) {
        const QStringList v = parser.value(QStringLiteral("stub-run")).split(u',');
        if (v.size() != 5) return 2;
        try {
            const Resultado r = b.executa(v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt(), v[4]);
            std::printf("stub: %lld %lld %lld %d\n", static_cast<long long>(r.ms),
                        static_cast<long long>(r.maiorParada), static_cast<long long>(r.rawMs), r.concluido ? 1 : 0);
            return 0;
        } catch (const std::exception& e) {
            std::fflush(stdout);
            std::fprintf(stderr, "Erro: %s\n", e.what());
            return 1;
        }
    }

    const QList<int> escalas = bench::listaInteiros(parser.value(QStringLiteral("scales")));
    QList<int> entidades = bench::listaInteiros(parser.value(QStringLiteral("entities")));
    if (entidades.isEmpty()) entidades << parser.value(QStringLiteral("entity")).toInt();
    const QList<int> meses = bench::listaInteiros(parser.value(QStringLiteral("months")));
    if (escalas.isEmpty() || meses.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.helpText()));
        return 2;
    }

    if (!bench::preparaBancos(b.base, escalas)) return 1;

    // The real window's runs: with the bridge off and on, unless --no-window.
    const bool comJanela = !parser.isSet(QStringLiteral("no-window"));
    struct PorEscala {
        int escala;
        Resultado mensal, anual;
        ResultadoJanela janelaMensal[2], janelaAnual[2];  // [bridge on]
    };
    std::vector<PorEscala> resultados;
    try {
        for (int escala : escalas) {
            PorEscala p{escala, {}, {}, {}, {}};
            for (int e : entidades)
                for (int m : meses) {
                    const QString rotulo = QStringLiteral("e%1m%2").arg(e).arg(m);
                    const Resultado r = b.executaFora(escala, 1, e, m, rotulo);
                    if (e != entidades.first() || m != meses.last()) continue;
                    p.mensal = r;
                    if (comJanela)
                        for (bool acessivel : {false, true})
                            p.janelaMensal[acessivel] = b.janela(escala, 1, e, m, rotulo, acessivel);
                }
            // The annual set lasts a tenth of a second: the stub and the window take turns
            // kRepeticoesAnual times and their medians are compared.
            std::vector<Resultado> anuais;
            std::vector<ResultadoJanela> janelasAnuais[2];
            for (int i = 0; i < kRepeticoesAnual; ++i) {
                anuais.push_back(b.executaFora(escala, 0, 0, 0, QStringLiteral("anual")));
                if (comJanela)
                    for (bool acessivel : {false, true})
                        janelasAnuais[acessivel].push_back(
                            b.janela(escala, 0, 0, 0, QStringLiteral("anual"), acessivel));
            }
            p.anual = mediana(anuais);
            if (comJanela)
                for (bool acessivel : {false, true}) p.janelaAnual[acessivel] = mediana(janelasAnuais[acessivel]);
            resultados.push_back(p);
        }
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "Erro: %s\n", e.what());
        return 1;
    }

    // The figures: the real window's (the slower of the bridge off and on), the stub's beside them.
    auto janelaMaisLenta = [](const ResultadoJanela(&j)[2]) { return j[0].ms >= j[1].ms ? j[0] : j[1]; };
    auto razao = [](qint64 a, qint64 b) { return a >= 0 && b > 0 ? double(a) / b : 0.0; };
    std::printf(
        "\njanela real / stub, por escala (conjunto mensal, anual em medianas de %d execuções; "
        "acessibilidade desligada, ligada):\n",
        kRepeticoesAnual);
    for (const PorEscala& p : resultados)
        std::printf("  escala %d: mensal %.2f, %.2f; anual %.2f, %.2f\n", p.escala,
                    razao(p.janelaMensal[0].ms, p.mensal.ms), razao(p.janelaMensal[1].ms, p.mensal.ms),
                    razao(p.janelaAnual[0].ms, p.anual.ms), razao(p.janelaAnual[1].ms, p.anual.ms));
    const PorEscala& maior = resultados.back();
    const PorEscala& menor = resultados.front();
    const ResultadoJanela jm = janelaMaisLenta(maior.janelaMensal), ja = janelaMaisLenta(maior.janelaAnual);
    const ResultadoJanela jmMenor = janelaMaisLenta(menor.janelaMensal);
    long pico = -1;
    for (const ResultadoJanela& j :
         {maior.janelaMensal[0], maior.janelaMensal[1], maior.janelaAnual[0], maior.janelaAnual[1]})
        pico = std::max(pico, j.picoKb);
    std::printf(
        "\nescala %d, entidade %d, mês %d: stub: conjunto mensal %.2f s, anual %.2f s, leitura bruta %.2f "
        "s\n",
        maior.escala, entidades.first(), meses.last(), maior.mensal.ms / 1000.0, maior.anual.ms / 1000.0,
        maior.mensal.rawMs / 1000.0);
    std::printf(
        "stub ratio to raw read: %.2f; stub growth: %.2f; stub longest stretch without events: %.3f s\n",
        razao(maior.mensal.ms, maior.mensal.rawMs), razao(maior.mensal.ms, menor.mensal.ms),
        std::max(maior.mensal.maiorParada, maior.anual.maiorParada) / 1000.0);
    if (!comJanela) return 0;
    std::printf("real window, scale %d (the slower of the accessibility bridge off and on):\n", maior.escala);
    std::printf("monthly set: %.2f s (stub %.2f s, window/stub %.2f)\n", jm.ms / 1000.0,
                maior.mensal.ms / 1000.0, razao(jm.ms, maior.mensal.ms));
    std::printf("growth: %.2f\n", razao(jm.ms, jmMenor.ms));
    std::printf("longest stretch without events: %.3f s\n",
                std::max(jm.maiorParada, ja.maiorParada) / 1000.0);
    std::printf("annual set (medians of %d runs): %.2f s (stub %.2f s, window/stub %.2f)\n", kRepeticoesAnual,
                ja.ms / 1000.0, maior.anual.ms / 1000.0, razao(ja.ms, maior.anual.ms));
    std::printf("peak resident memory: %.0f MB\n", pico / 1024.0);
    return 0;
}
