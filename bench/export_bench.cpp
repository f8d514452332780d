// The whole export run on the demo municipality at several scales: the monthly set of one entity
// and month and the annual set, through the run the export window starts (checks, analysis and
// every writer), with a window stub that records what it is told. Prints per file its records,
// bytes and time, the total, the longest stretch without processing events and the time isql-fb
// needs for the writers' main queries alone (the raw read): every query a writer runs once in the
// set, leaving out those it repeats per record (the same text with other values).
//
// Usage: bench_export [--scales 20,80] [--entity 1] [--months 11] [--base /tmp/bench-demo]
//                     [--keep FOLDER] [--entities 1,2] [--files LQD,OPS] [--no-raw]
// The demo databases are made once per scale under --base and copied before every run, so every
// run starts from the same data. --keep leaves the files of every run under FOLDER (to compare
// runs byte for byte); --entities runs the monthly set of each entity listed.
#include "data/data_module.h"
#include "demo_bases.h"
#include "export/ajusta_dados.h"
#include "export/analisa_inconsistencias.h"
#include "export/checagens_configuracao.h"
#include "export/escritores.h"
#include "export/execucao_geracao.h"
#include "export/janela_geracao.h"
#include "export/tabelas_tce.h"
#include "platform/db/connection.h"
#include "platform/widgets/scripted_dialogs.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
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
    bool itemMarcado(int) const override { return true; }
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
    void arquivoAtual(const QString& a) override { onde = a; }
    void registroAtual(const QString& r) override { onde = r; }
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
            o.orgao = t.front().value(1).toString().trimmed().rightJustified(2, u'0');
            o.unidade = t.front().value(2).toString().trimmed().rightJustified(2, u'0');
        } else {
            o.textoTipo = QStringLiteral("SUBANEXO I - PPA - LDO - LOA");
            o.unidade = QStringLiteral("01");
        }
        for (const Escritor& e : tipo == 1 ? run.escritoresMensais : run.escritoresAnuais)
            if (e.gera && (arquivos.isEmpty() || arquivos.contains(e.codigo)))
                janela.itens << e.codigo.leftJustified(6) + QStringLiteral("- ") + e.codigo;
        o.itensMarcados = int(janela.itens.size());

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

    const QList<int> escalas = bench::listaInteiros(parser.value(QStringLiteral("scales")));
    QList<int> entidades = bench::listaInteiros(parser.value(QStringLiteral("entities")));
    if (entidades.isEmpty()) entidades << parser.value(QStringLiteral("entity")).toInt();
    const QList<int> meses = bench::listaInteiros(parser.value(QStringLiteral("months")));
    if (escalas.isEmpty() || meses.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.helpText()));
        return 2;
    }

    if (!bench::preparaBancos(b.base, escalas)) return 1;

    struct PorEscala {
        int escala;
        Resultado mensal, anual;
    };
    std::vector<PorEscala> resultados;
    try {
        for (int escala : escalas) {
            PorEscala p{escala, {}, {}};
            for (int e : entidades)
                for (int m : meses) {
                    const Resultado r = b.executa(escala, 1, e, m, QStringLiteral("e%1m%2").arg(e).arg(m));
                    if (e == entidades.first() && m == meses.last()) p.mensal = r;
                }
            p.anual = b.executa(escala, 0, 0, 0, QStringLiteral("anual"));
            resultados.push_back(p);
        }
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "Erro: %s\n", e.what());
        return 1;
    }
    const PorEscala& maior = resultados.back();
    const PorEscala& menor = resultados.front();
    std::printf(
        "\nescala %d, entidade %d, mês %d: conjunto mensal %.2f s, anual %.2f s, leitura bruta %.2f s\n",
        maior.escala, entidades.first(), meses.last(), maior.mensal.ms / 1000.0, maior.anual.ms / 1000.0,
        maior.mensal.rawMs / 1000.0);
    std::printf("ratio: %.2f\n", maior.mensal.rawMs > 0 ? double(maior.mensal.ms) / maior.mensal.rawMs : 0.0);
    std::printf("growth: %.2f\n", menor.mensal.ms > 0 ? double(maior.mensal.ms) / menor.mensal.ms : 0.0);
    std::printf("longest stretch without events: %.3f s\n",
                std::max(maior.mensal.maiorParada, maior.anual.maiorParada) / 1000.0);
    return 0;
}
