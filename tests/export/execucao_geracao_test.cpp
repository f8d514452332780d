#include "export/execucao_geracao.h"
#include "compartilhamento_simulado.h"
#include "data/data_module.h"
#include "data/error_handler.h"
#include "export/ajusta_dados.h"
#include "export/parametros_kavro.h"
#include "export/posse_pasta.h"
#include "firebird_server.h"
#include "intrusos.h"
#include "pasta_imutavel.h"
#include "platform/db/db_error.h"
#include "platform/system/fechamento.h"
#include "platform/widgets/scripted_dialogs.h"
#include "platform/zip/zip_folder.h"
#include "qt_printers.h"
#include "recording_view.h"
#include "run_fixture.h"
#include "test_database.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <thread>

#include <csignal>
#include <optional>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The export window as the run sees it: every action recorded.
class FakeJanela : public RecordingViewT<JanelaGeracao> {
  public:
    QStringList acoes;
    bool confirmar = true;

    void focaTipo() override { acoes << "focaTipo"; }
    void focaMes() override { acoes << "focaMes"; }
    void focaEntidade() override { acoes << "focaEntidade"; }
    void focaOrgao() override { acoes << "focaOrgao"; }
    void focaUnidade() override { acoes << "focaUnidade"; }
    void abreDialogoPasta() override { acoes << "abreDialogoPasta"; }
    void habilitaConfirmar(bool s) override { confirmar = s; }
    void habilitaMes(bool) override {}
    void habilitaZipar(bool) override {}
    void limpaOrgaoUnidade() override { acoes << "limpaOrgaoUnidade"; }
    void mostraAba(Aba a, bool) override { acoes << QStringLiteral("aba %1").arg(int(a)); }
    void ativaPrimeiraPagina() override {}
    void limpaSql() override {}
    void limpaListaArquivos() override { rows.clear(); }
    void iniciaProgresso(int partes) override { acoes << QStringLiteral("progresso %1").arg(partes); }
    void limpaRotulosProgresso() override {}
    void mostraLog() override { acoes << "mostraLog"; }
    std::function<void()> aoProcessarEventos;
    void processaEventos() override {
        if (aoProcessarEventos) aoProcessarEventos();
    }
};

// Files of this process open under `pasta`.
QStringList arquivosAbertosEm(const QString& pasta) {
    QStringList r;
    const QString alvo = QFileInfo(pasta).canonicalFilePath();
    for (const QFileInfo& fd : QDir("/proc/self/fd").entryInfoList(QDir::Files | QDir::System)) {
        const QString destino = fd.symLinkTarget();
        if (!alvo.isEmpty() && destino.startsWith(alvo)) r << destino;
    }
    return r;
}

// A limit on the size of the files this process writes, as a full disk stops a write; the signal
// that the kernel sends on reaching it is ignored so the write fails instead.
class LimiteTamanhoArquivo {
  public:
    explicit LimiteTamanhoArquivo(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &antes_);
        sinal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit l = antes_;
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~LimiteTamanhoArquivo() {
        setrlimit(RLIMIT_FSIZE, &antes_);
        std::signal(SIGXFSZ, sinal_);
    }

  private:
    rlimit antes_{};
    void (*sinal_)(int) = nullptr;
};

// While it lives, this thread is held to the permissions of files and folders, root or not: the
// capabilities that pass over them are dropped from its effective set (and given back after).
class SemPassarPermissoes {
  public:
    SemPassarPermissoes() {
        if (::syscall(SYS_capget, &cabecalho_, antes_) != 0) return;
        __user_cap_data_struct agora[2] = {antes_[0], antes_[1]};
        agora[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        ok_ = ::syscall(SYS_capset, &cabecalho_, agora) == 0;
    }
    ~SemPassarPermissoes() {
        if (ok_) ::syscall(SYS_capset, &cabecalho_, antes_);
    }
    bool ok() const { return ok_; }

  private:
    __user_cap_header_struct cabecalho_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct antes_[2]{};
    bool ok_ = false;
};

// One record per row of a query, as the real writers do; `antesDeFechar` is called right before
// the file is closed.
void escritorSimples(ContextoGeracao& c, const QString& codigo, bool anual,
                     const std::function<void()>& antesDeFechar = {}) {
    GeraOrdax& k = c.kit;
    k.NomeArquivo = codigo + (anual ? k.AnoExercicio : k.MesAno);
    if (!k.Criar_Arquivo()) return;
    k.RegistroAtual = "10 – Entidades";
    k.Abre_Registro("SELECT NOME FROM TABEMPRESA ORDER BY EMPRESA", c.dm.CdsAux);
    while (!c.dm.CdsAux.eof()) {
        k.Grava_Linha("10" + k.Ret("S", c.dm.CdsAux.fieldByName("NOME").asString(), 20) +
                      k.Ret("N", QString::number(k.SequenciaLinha), 6));
        k.Proximo_Registro();
    }
    if (antesDeFechar) antesDeFechar();
    k.Fechar_Arquivo(20);
}

class RunTest : public ExportFixture {
  protected:
    void SetUp() override {
        ExportFixture::SetUp();
        preparaAmbiente(preparaBaseGeracao);

        janela_.itens = {"IDE   - IDENTIFICAÇÃO DO MUNICÍPIO", "ORGAO - ARQUIVO DO ÓRGÃO",
                         "REC   - ARQUIVO DAS RECEITAS", "UOC   - ARQUIVO DAS UNIDADES ORÇAMENTÁRIAS"};
        janela_.marcados = {true, true, true, false};
        kit_ = std::make_unique<GeraOrdax>(janela_, dm_->CdsAux);
        run_ = std::make_unique<ExecucaoGeracao>(*kit_, *dm_, janela_);
        run_->pastaPrograma = [this] { return programa_; };
        run_->pastaDados = [this] { return dados_; };
        run_->pastaTabelas = [this] { return dados_; };
        for (auto* tabela : {&run_->escritoresAnuais, &run_->escritoresMensais}) {
            const bool anual = tabela == &run_->escritoresAnuais;
            // Only test writers: the run's order and its handling of each file are what is tested.
            for (Escritor& e : *tabela) {
                e.gera = nullptr;
                if (e.codigo == "REC" || e.codigo == "UOC")
                    e.gera = [anual, codigo = e.codigo](ContextoGeracao& c) {
                        escritorSimples(c, codigo, anual);
                    };
                else if (e.codigo == "IDE")
                    e.gera = [](ContextoGeracao& c) {
                        c.kit.NomeArquivo = "IDE";
                        if (!c.kit.Criar_Arquivo()) return;
                        c.kit.Grava_Linha("10" + c.kit.Ret("N", c.kit.CodigoMunicipio, 4) +
                                          c.kit.Ret("N", QString::number(c.kit.SequenciaLinha), 6));
                        c.kit.Fechar_Arquivo(0);
                    };
            }
        }

        opcoes_.tipo = 1;
        opcoes_.textoTipo = "SUBANEXO II - BALANCETES";
        opcoes_.textoMes = "03 - MARÇO";
        opcoes_.indiceMes = 2;
        opcoes_.textoEntidade = "0001 - PREFEITURA MUNICIPAL";
        opcoes_.indiceEntidade = 0;
        opcoes_.pasta = saida_;
        opcoes_.orgao = "02";
        opcoes_.unidade = "01";
        opcoes_.zipar = true;
        opcoes_.itensMarcados = 3;
    }

    db::Connection& db() {
        if (!dm_->Conexao.connected()) dm_->Conexao.connect();
        return dm_->Conexao;
    }

    // Another run with the folders and writers of run_ and steps of its own.
    std::unique_ptr<ExecucaoGeracao> outraExecucao(GeraOrdax& kit, TDM& dm, JanelaGeracao& janela,
                                                   EtapasGeracao etapas) {
        auto run = std::make_unique<ExecucaoGeracao>(kit, dm, janela, std::move(etapas));
        run->pastaPrograma = run_->pastaPrograma;
        run->pastaDados = run_->pastaDados;
        run->pastaTabelas = run_->pastaTabelas;
        run->escritoresAnuais = run_->escritoresAnuais;
        run->escritoresMensais = run_->escritoresMensais;
        return run;
    }

    // A second copy of the program on the same database: a data module and a window of its own,
    // the same files listed and ticked.
    void segundaCopia(TDM& dm2, FakeJanela& janela2) {
        dm2.Conexao.beforeConnect = nullptr;
        dm2.Conexao.params().database = dm_->Conexao.params().database;
        janela2.itens = janela_.itens;
        janela2.marcados = janela_.marcados;
    }

    // The annual set chosen: no month, no entity.
    void opcoesAnuais() {
        opcoes_.tipo = 0;
        opcoes_.textoTipo = "SUBANEXO I - PPA - LDO - LOA";
        opcoes_.textoMes.clear();
        opcoes_.indiceMes = -1;
        opcoes_.textoEntidade.clear();
    }

    QString pasta() const { return saida_ + "BALANCETE/"; }
    // The archive of an earlier complete run of the month; returns its bytes.
    QByteArray arquivoBom() {
        QDir().mkpath(pasta());
        QTemporaryDir d;
        QFile f(d.filePath("IDE.TXT"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ARQUIVO DA REMESSA ANTERIOR\r\n");
        f.close();
        zipper::zipFolder(d.path(), pasta() + "BALANCETE_03.ZIP");
        return lido(pasta() + "BALANCETE_03.ZIP");
    }
    // REC finds the law document `nome` beside its file.
    void recAnexa(const QString& nome) {
        for (Escritor& e : run_->escritoresMensais)
            if (e.codigo == "REC")
                e.gera = [nome](ContextoGeracao& c) {
                    escritorSimples(c, "REC", false);
                    c.kit.AnexaDocumento(c.kit.PastaArquivos + nome);
                };
    }
    // Files of others placed in the month's folder.
    void coloca(const std::map<QString, QByteArray>& arquivos) {
        QDir().mkpath(pasta());
        for (const auto& [nome, bytes] : arquivos) {
            QFile f(pasta() + nome);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
    }
    // The entry names of the month's archive; an entry named in `conteudos` holds its bytes.
    QStringList entradasConferidas(const std::map<QString, QByteArray>& conteudos) {
        QStringList nomes;
        for (const auto& e : zipper::readArchive(pasta() + "BALANCETE_03.ZIP")) {
            nomes << e.name;
            if (conteudos.count(e.name)) {
                EXPECT_EQ(e.data, conteudos.at(e.name)) << e.name.toStdString();
            }
        }
        return nomes;
    }
    static QByteArray lido(const QString& arquivo) {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(ausente)");
    }
    QStringList textosMostrados() const {
        QStringList r;
        for (const ui::MessageRequest& m : dialogs_.shown()) r << m.text;
        return r;
    }

    // A run with something planted at `arquivo` of the shared data folder: it fails within a run's
    // time (a step still waiting on a pipe there is let go, and the test fails) and its last message
    // names the file; returns that message.
    QString falhaNomeando(const QString& arquivo) {
        dialogs_.clear();
        ExecucaoGeracao::Resultado resultado;
        bool esperou = false;
        {
            intrusos::Vigia vigia(arquivo, std::chrono::seconds(20));
            resultado = run_->BtnConfirmaClick(opcoes_);
            esperou = vigia.disparou();
        }
        EXPECT_FALSE(esperou) << "the run waited on " << arquivo.toStdString();
        EXPECT_EQ(resultado, ExecucaoGeracao::Resultado::Falhou);
        if (dialogs_.shown().empty()) {
            ADD_FAILURE() << "no message was shown";
            return {};
        }
        const QString texto = dialogs_.last().text;
        EXPECT_TRUE(texto.contains(arquivo)) << texto.toStdString();
        return texto;
    }

    // While `sim`, the packing finds a folder at every name it tries for its temporary file (as
    // a colleague would put one there) and fails.
    static void recusaCompactacao(bool sim) {
        if (!sim) return compartilhada::defineGanchoCriacao(nullptr);
        compartilhada::defineGanchoCriacao([](int pasta, const QByteArray& nome) {
            if (nome.startsWith(QByteArray(zipper::kPrefixoTemporario) + "BALANCETE_")) ::mkdirat(pasta, nome.constData(), 0755);
        });
    }
    void TearDown() override {
        recusaCompactacao(false);
        ExportFixture::TearDown();
    }

    FakeJanela janela_;
    std::unique_ptr<GeraOrdax> kit_;
    std::unique_ptr<ExecucaoGeracao> run_;
    OpcoesGeracao opcoes_;
    ui::ScriptedDialogs dialogs_;
    ui::ScopedDialogs scoped_{dialogs_};
};

}  // namespace

TEST_F(RunTest, EachCheckStopsWithItsMessage) {
    struct Case {
        const char* nome;
        std::function<void(OpcoesGeracao&, db::Connection&)> prepara;
        QString texto;
        QString acao;
    };
    const std::vector<Case> cases = {
        {"sem diário",
         [](OpcoesGeracao& o, db::Connection&) { o.textoMes = "< SEM FINALIZAÇÃO DO DIARIO >"; },
         "Sem a finalização do diário! Geração não permitida!", ""},
        {"sem tipo", [](OpcoesGeracao& o, db::Connection&) { o.textoTipo = " "; },
         "Informe o Tipo de Geração!", "focaTipo"},
        {"sem pasta", [](OpcoesGeracao& o, db::Connection&) { o.pasta = "  "; },
         "Informe o caminho onde os arquivos seräo gerados!", "abreDialogoPasta"},
        {"pasta inexistente", [](OpcoesGeracao& o, db::Connection&) { o.pasta = "/nao/existe/"; },
         "Local onde o Arquivo será gerado Inexistente!", "abreDialogoPasta"},
        {"órgão sem código",
         [](OpcoesGeracao&, db::Connection& c) {
             c.execute("UPDATE TABEMPRESA SET CODAUDESP = NULL WHERE EMPRESA = 2");
         },
         "Existe entidade sem código configurado em Configurações. \rPor favor, configure o código de órgão "
         "para cada "
         "entidade antes de gerar o arquivo.\r\rProcesso Cancelado!",
         ""},
        {"receita sem código do TCE",
         [](OpcoesGeracao&, db::Connection& c) {
             c.execute("INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, COD_MS) VALUES (1, 1, 'N', '')");
         },
         "Existe Conta de Receita sem referência para as Contas de Receita do TCE \rnas Fichas de "
         "Receitas.\r",
         ""},
        {"envio anterior ausente", [](OpcoesGeracao& o, db::Connection&) { o.textoMes = "04 - ABRIL"; },
         "Não existe registro de controle do envio do mês anterior.\rAcesse no ORDAX > Cadastros > Controle "
         "de "
         "Envios e registre o mês anterior enviado.\r\rProcesso Cancelado!",
         ""},
        {"sem órgão", [](OpcoesGeracao& o, db::Connection&) { o.orgao = ""; },
         "Código do Orgão Necessário para realizar a Geração do Balancete.\r\rProcesso Cancelado!",
         "focaOrgao"},
        {"sem unidade", [](OpcoesGeracao& o, db::Connection&) { o.unidade = ""; },
         "Código de Unidade Necessária para realizar a Geração do Balancete.\r\rProcesso Cancelado!",
         "focaUnidade"},
    };
    for (const Case& c : cases) {
        OpcoesGeracao o = opcoes_;
        c.prepara(o, db());
        dialogs_.clear();
        janela_.acoes.clear();
        EXPECT_EQ(run_->BtnConfirmaClick(o), ExecucaoGeracao::Resultado::Parado) << c.nome;
        ASSERT_EQ(dialogs_.count(), 1u) << c.nome;
        EXPECT_TRUE(dialogs_.last().text.startsWith(c.texto))
            << c.nome << ": " << dialogs_.last().text.toStdString();
        if (!c.acao.isEmpty()) {
            EXPECT_TRUE(janela_.acoes.contains(c.acao)) << c.nome;
        }
        EXPECT_TRUE(janela_.rows.empty()) << c.nome;
        db().execute("UPDATE TABEMPRESA SET CODAUDESP = 1 WHERE EMPRESA = 2");
        db().execute("DELETE FROM RECDIS");
    }
    EXPECT_FALSE(QDir(saida_ + "BALANCETE").exists());
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM LOG_PRESTACAO_CONTAS").toInt(), 0);
}

TEST_F(RunTest, ConfigurationFaultsStopTogetherAndShowTheLog) {
    EtapasGeracao etapas;
    etapas.ChecagensConfiguracao = [](ContextoGeracao& c) {
        c.kit.Log("FonteDeRecurso", "Fonte", "Fonte 100 não existe", "Configurações", 0);
        c.kit.Log("CTB", "Conta", "Conta sem tipo", "Contas", 0);
    };
    ExecucaoGeracao run(*kit_, *dm_, janela_, etapas);
    run.pastaPrograma = run_->pastaPrograma;
    run.pastaDados = run_->pastaDados;
    run.pastaTabelas = run_->pastaTabelas;
    EXPECT_EQ(run.BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Parado);
    EXPECT_EQ(dialogs_.last().caption, "ERRO");
    EXPECT_EQ(dialogs_.last().text, "Existem Configurações Inválidas!");
    EXPECT_TRUE(janela_.acoes.contains("mostraLog"));
    ds::ClientDataset log;
    log.loadFromFile(programa_ + "LOG_ERROS.XML");
    EXPECT_EQ(log.recordCount(), 2);
}

TEST_F(RunTest, MonthlyRunWritesZipsDeletesAndRecords) {
    ASSERT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido);
    EXPECT_EQ(dialogs_.last().caption, "OK");
    EXPECT_EQ(dialogs_.last().text, "Arquivos Gerados com Sucesso!");

    ASSERT_EQ(janela_.rows.size(), 2u);  // UOC not ticked, ORGAO not built yet
    EXPECT_EQ(janela_.rows[0].arquivo, "IDE.TXT");
    EXPECT_EQ(janela_.rows[1].arquivo, "REC0325.TXT");
    EXPECT_EQ(janela_.rows[1].tipo, "BALANCETE_03");
    EXPECT_TRUE(janela_.acoes.contains("progresso 4"));

    const QString pasta = saida_ + "BALANCETE/";
    EXPECT_EQ(QDir(pasta).entryList(QDir::Files), QStringList{"BALANCETE_03.ZIP"});
    const auto entries = zipper::readArchive(pasta + "BALANCETE_03.ZIP");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "IDE.TXT");
    EXPECT_EQ(entries[0].data, "109047000001\r\n");
    EXPECT_EQ(entries[1].name, "REC0325.TXT");
    EXPECT_EQ(entries[1].data,
              QByteArray("10PREFEITURA MUNICIPAL000001\r\n10C\xC2MARA MUNICIPAL    000002\r\n99") +
                  QByteArray(20, ' ') + "000003\r\n");
    EXPECT_FALSE(QFile::exists(programa_ + "LOG_ERROS.XML"));  // a clean run leaves no log

    auto rows = db().queryAll(
        "SELECT MODULO, EMPRESA, EXERCICIO, MES_REF, ESTADO, OBS, LOGIN, ID FROM LOG_PRESTACAO_CONTAS");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toString(), "ORDAX");
    EXPECT_EQ(rows[0][1].toInt(), 1);
    EXPECT_EQ(rows[0][2].toInt(), 2025);
    EXPECT_EQ(rows[0][3].toInt(), 3);
    EXPECT_EQ(rows[0][4].toString(), "MS");
    EXPECT_EQ(rows[0][5].toString(),
              "TIPOBAL: 0001 - PREFEITURA MUNICIPAL; Arquivos Gerados: SUBANEXO II - BALANCETES;");
    EXPECT_GT(rows[0][7].toInt(), 0);

    const ParametrosKavro p = ParametrosKavro::Le(dados_ + "KAVROPARAM.INI");
    EXPECT_EQ(p.CAMINHO, saida_);
    EXPECT_EQ(p.COMBOMES, 2);
    EXPECT_EQ(p.EDTORGAO, "02");
    EXPECT_TRUE(janela_.confirmar);
}

TEST_F(RunTest, AnnualRunWithoutMonthAndWithoutZip) {
    opcoesAnuais();
    opcoes_.zipar = false;
    ASSERT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido);
    const QString pasta = saida_ + "PPA_LDO_LOA/";
    EXPECT_EQ(QDir(pasta).entryList(QDir::Files), (QStringList{"IDE.TXT", "REC2025.TXT"}));
    EXPECT_EQ(kit_->EmpresaGeracao, "1");  // the entity of court type 1
    auto rows = db().queryAll("SELECT MES_REF, EMPRESA FROM LOG_PRESTACAO_CONTAS");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0][0].isNull());
}

// A folder whose name has characters that Windows-1252 lacks: the run succeeds, its record is kept,
// and the saved choices give back the very folder.
TEST_F(RunTest, AFolderNamedWithCharactersOutsideTheCodePageIsNoReasonToFail) {
    const QString pasta = saida_ + QStringLiteral("Łódź ﬁnal 😀/");
    ASSERT_TRUE(QDir().mkpath(pasta));
    opcoes_.pasta = pasta;
    ASSERT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido)
        << dialogs_.last().text.toStdString();
    EXPECT_EQ(dialogs_.last().text, "Arquivos Gerados com Sucesso!");
    EXPECT_EQ(QDir(pasta + "BALANCETE/").entryList(QDir::Files), QStringList{"BALANCETE_03.ZIP"});
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM LOG_PRESTACAO_CONTAS").toInt(), 1);
    EXPECT_EQ(ParametrosKavro::Le(dados_ + "KAVROPARAM.INI").CAMINHO, pasta);
}

// A folder without its trailing separator (restored from KAVROPARAM.INI or typed by hand): each
// set's sub-folder is made inside it, never beside it.
TEST_F(RunTest, FolderWithoutSeparatorGetsItsSubFoldersInside) {
    QString semBarra = saida_;
    semBarra.chop(1);
    ASSERT_FALSE(semBarra.endsWith(u'/'));
    opcoes_.pasta = semBarra;
    opcoes_.zipar = false;
    ASSERT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido);
    opcoesAnuais();
    ASSERT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido);

    EXPECT_TRUE(QFile::exists(saida_ + "BALANCETE/REC0325.TXT"));
    EXPECT_TRUE(QFile::exists(saida_ + "PPA_LDO_LOA/REC2025.TXT"));
    const QDir pai = QFileInfo(semBarra).dir();
    const QString nome = QFileInfo(semBarra).fileName();
    EXPECT_EQ(pai.entryList({nome + "*"}, QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{nome});
}

TEST_F(RunTest, ClosingDuringTheRunStopsBeforeTheNextFile) {
    const QByteArray bom = arquivoBom();
    for (Escritor& e : run_->escritoresMensais)
        if (e.codigo == "IDE") {
            auto ide = e.gera;
            e.gera = [ide](ContextoGeracao& c) {
                ide(c);
                c.kit.GeracaoCancelada = true;  // "Fechar" pressed while IDE was written
            };
        }
    EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Cancelado);
    ASSERT_EQ(janela_.rows.size(), 1u);
    EXPECT_EQ(janela_.rows[0].arquivo, "IDE.TXT");
    // The file in hand was finished and stays; the partial set is not packed over the archive of
    // the earlier run, and the closing window shows no outcome and records no generation.
    EXPECT_EQ(lido(pasta() + "IDE.TXT"), "109047000001\r\n");
    EXPECT_EQ(lido(pasta() + "BALANCETE_03.ZIP"), bom);
    EXPECT_EQ(QDir(pasta()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"BALANCETE_03.ZIP", "IDE.TXT"}));
    EXPECT_TRUE(dialogs_.shown().empty()) << dialogs_.last().text.toStdString();
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM LOG_PRESTACAO_CONTAS").toInt(), 0);
    EXPECT_TRUE(janela_.confirmar);
    EXPECT_FALSE(kit_->arquivoAberto());
}

// "Fechar" pressed while a writer walks a long query (the window's events run between records)
// ends the walk at the next record: the file in hand is closed as interrupted and no other
// writer starts.
TEST_F(RunTest, ClosingDuringALongWriterEndsItsWalkAtTheNextRecord) {
    int lidos = 0;
    bool outroEscritor = false;
    for (Escritor& e : run_->escritoresMensais) {
        if (e.codigo == "IDE")
            e.gera = [&lidos](ContextoGeracao& c) {
                GeraOrdax& k = c.kit;
                k.NomeArquivo = QStringLiteral("IDE");
                if (!k.Criar_Arquivo()) return;
                ds::ClientDataset& q = k.cdsAux();
                k.Abre_Registro(QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS"), q);
                ASSERT_GT(q.recordCount(), 10);
                while (!q.eof()) {
                    k.Grava_Linha(QStringLiteral("10"));
                    if (++lidos == 3) k.GeracaoCancelada = true;  // as the window's "Fechar" does
                    k.Proximo_Registro();
                }
                k.Fechar_Arquivo(0);
            };
        else if (e.gera)
            e.gera = [&outroEscritor](ContextoGeracao&) { outroEscritor = true; };
    }
    EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Cancelado);
    EXPECT_EQ(lidos, 3);
    EXPECT_FALSE(outroEscritor);
    ASSERT_EQ(janela_.rows.size(), 1u);
    EXPECT_EQ(janela_.rows[0].status, QStringLiteral("GERAÇÃO INTERROMPIDA!"));
    EXPECT_FALSE(kit_->arquivoAberto());
}

TEST_F(RunTest, ClosingWhileTheChecksRunWritesNoFile) {
    EtapasGeracao etapas;
    etapas.ChecagensConfiguracao = [](ContextoGeracao& c) { c.kit.GeracaoCancelada = true; };
    ExecucaoGeracao run(*kit_, *dm_, janela_, etapas);
    run.pastaPrograma = run_->pastaPrograma;
    run.pastaDados = run_->pastaDados;
    run.pastaTabelas = run_->pastaTabelas;
    run.escritoresMensais = run_->escritoresMensais;
    EXPECT_EQ(run.BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Cancelado);
    EXPECT_TRUE(janela_.rows.empty());
    EXPECT_FALSE(QDir(pasta()).exists());
    EXPECT_TRUE(dialogs_.shown().empty());
    EXPECT_TRUE(janela_.confirmar);
}

// Files that cannot be written, made so for real (the tests run as root, so permissions would not
// stop a write): the folder replaced by a plain file after the first file, a folder in the place of
// the next file, and a file-size limit that the next file runs into, as a full disk does. Each
// ends the run with a message naming the file, every file closed and the earlier archive kept.
TEST_F(RunTest, AFileThatCannotBeWrittenEndsTheRunWithItsName) {
    const struct {
        const char* caso;
        const char* arquivo;
        const char* motivo;
        std::function<void()> apos;  // after IDE
        bool limite;                 // REC runs into a file-size limit
    } casos[] = {
        {"pasta no lugar do arquivo", "REC0325.TXT", "existe uma pasta com o nome do arquivo",
         [this] { ASSERT_TRUE(QDir().mkpath(pasta() + "REC0325.TXT/X")); }, false},
        {"disco cheio", "REC0325.TXT", "o arquivo passou do tamanho que o disco aceita", [] {}, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QDir(saida_).removeRecursively();
        QDir().mkpath(saida_);
        // Each case's own earlier archive: its bytes hold the time it was packed.
        const QByteArray bom = arquivoBom();
        dialogs_.clear();
        janela_.rows.clear();
        for (Escritor& e : run_->escritoresMensais) {
            if (e.codigo == "IDE") {
                e.gera = [apos = c.apos](ContextoGeracao& k) {
                    k.kit.NomeArquivo = "IDE";
                    if (!k.kit.Criar_Arquivo()) return;
                    k.kit.Grava_Linha("10" + k.kit.Ret("N", k.kit.CodigoMunicipio, 4) +
                                      k.kit.Ret("N", QString::number(k.kit.SequenciaLinha), 6));
                    k.kit.Fechar_Arquivo(0);
                    apos();
                };
            } else if (e.codigo == "REC") {
                // The limit lies beyond the end of the database file, so the engine's own writes
                // stay inside it; REC writes past it.
                const qint64 tamanho = QFileInfo(db_->path()).size() + (1 << 20);
                e.gera = [limite = c.limite, tamanho](ContextoGeracao& k) {
                    k.kit.NomeArquivo = "REC" + k.kit.MesAno;
                    if (!k.kit.Criar_Arquivo()) return;
                    std::optional<LimiteTamanhoArquivo> l;
                    if (limite) l.emplace(rlim_t(tamanho));
                    for (qint64 i = 0; i < tamanho / 10 + 10000; ++i)
                        k.kit.Grava_Linha("10" + k.kit.Ret("N", QString::number(k.kit.SequenciaLinha), 6));
                    k.kit.Fechar_Arquivo(6);
                };
            }
        }
        EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Falhou);
        ASSERT_FALSE(dialogs_.shown().empty());
        EXPECT_EQ(dialogs_.last().caption, "ERRO");
        const QString esperado = "Não foi possível gravar o arquivo \"" + saida_ + "BALANCETE/" + c.arquivo +
                                 "\": " + QString::fromUtf8(c.motivo) + ".\r\rGeração interrompida!";
        EXPECT_EQ(dialogs_.last().text.toStdString(), esperado.toStdString());
        for (const QString& t : textosMostrados()) EXPECT_FALSE(t.contains("Sucesso")) << t.toStdString();
        EXPECT_FALSE(kit_->arquivoAberto());
        EXPECT_EQ(arquivosAbertosEm(saida_), QStringList{});
        ASSERT_EQ(janela_.rows.size(), 2u);
        EXPECT_EQ(janela_.rows[1].arquivo, c.arquivo);
        EXPECT_EQ(janela_.rows[1].status, "GERAÇÃO INTERROMPIDA!");
        EXPECT_EQ(janela_.rows[1].imagem, ExportView::DadosIncorretos);
        EXPECT_TRUE(janela_.confirmar);
        EXPECT_EQ(lido(pasta() + "BALANCETE_03.ZIP"), bom);
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM LOG_PRESTACAO_CONTAS").toInt(), 0);
    }
}

// An output folder that may not be written (made so for real: the immutable flag stops root too):
// the first file the run writes there is the bank-balance register, and its failure is told as the
// text files' are, in Portuguese, naming the file and its folder.
TEST_F(RunTest, AnOutputFolderThatMayNotBeWrittenIsToldInPortuguese) {
    opcoes_.marcarTodos = true;
    QDir().mkpath(pasta());
    ASSERT_TRUE(Imutavel(saida_, true)) << "sem suporte ao atributo imutável";
    const auto libera = qScopeGuard([this] { Imutavel(saida_, false); });
    EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Falhou);
    ASSERT_EQ(dialogs_.count(), 1u) << textosMostrados().join(" | ").toStdString();
    EXPECT_EQ(dialogs_.last().caption, "ERRO");
    EXPECT_EQ(dialogs_.last().text.toStdString(),
              ("Não foi possível gravar o arquivo \"" + saida_ +
               "FONTES_RECURSOS.XML\": sem permissão de gravação na pasta.\r\rGeração interrompida!")
                  .toStdString());
    EXPECT_TRUE(janela_.confirmar);
    EXPECT_EQ(arquivosAbertosEm(saida_), QStringList{});
}

// The server goes away while a writer reads, and the read fails with a statement's own error rather
// than the network's: the run raises it as the lost connection it is, so the handler tells it as
// on a registration save and connects again; with the server back, the next run goes through.
TEST_F(RunTest, ServidorGoneDuringAReadIsToldAsALostConnection) {
    testsupport::FirebirdServer servidor;
    QString motivo;
    if (!servidor.prepare(&motivo)) ORDAX_SEM_SERVIDOR(motivo.toStdString());
    ASSERT_TRUE(servidor.start());
    dm_->Conexao.disconnect();
    dm_->Conexao.params().database = servidor.address() + ":" + db_->path();
    dm_->Conexao.params().user = "SYSDBA";
    dm_->Conexao.params().password = "masterkey";
    dm_->Conexao.params().role.clear();
    const ErrorServices servicos = ServicosErro();
    const auto restaura = qScopeGuard([&] { ServicosErro() = servicos; });
    ServicosErro().connection = &dm_->Conexao;

    // What a read says when its cursor went with the server.
    const auto falha = [&] {
        servidor.stop();
        throw db::DbError("Dynamic SQL Error\nSQL error code = -504\nCursor is not open", 335544569, -504);
    };
    const struct {
        const char* caso;
        bool nasChecagens;  // else in a writer, inside the writers' transaction
    } casos[] = {{"nas checagens", true}, {"num escritor", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        bool parou = false;
        EtapasGeracao etapas;
        if (c.nasChecagens)
            etapas.ChecagensConfiguracao = [&](ContextoGeracao&) {
                if (parou) return;
                parou = true;
                falha();
            };
        ExecucaoGeracao run(*kit_, *dm_, janela_, etapas);
        run.pastaPrograma = run_->pastaPrograma;
        run.pastaDados = run_->pastaDados;
        run.pastaTabelas = run_->pastaTabelas;
        run.escritoresMensais = run_->escritoresMensais;
        for (Escritor& e : run.escritoresMensais)
            if (e.codigo == "REC" && !c.nasChecagens)
                e.gera = [&](ContextoGeracao& k) {
                    if (parou) return escritorSimples(k, "REC", false);
                    k.kit.NomeArquivo = "REC" + k.kit.MesAno;
                    ASSERT_TRUE(k.kit.Criar_Arquivo());
                    parou = true;
                    falha();
                };
        dialogs_.clear();
        try {
            run.BtnConfirmaClick(opcoes_);
            ADD_FAILURE() << "a execução terminou sem erro";
        } catch (const std::exception& e) {
            AppException(e);  // as the export window hands it over
        }
        ASSERT_TRUE(parou);
        ASSERT_EQ(dialogs_.count(), 1u) << textosMostrados().join(" | ").toStdString();
        EXPECT_TRUE(dialogs_.last().text.startsWith("FALHA DE CONEXÃO. TENTE NOVAMENTE!!"))
            << dialogs_.last().text.toStdString();
        EXPECT_TRUE(janela_.confirmar);
        EXPECT_FALSE(kit_->arquivoAberto());

        ASSERT_TRUE(servidor.start());
        dialogs_.clear();
        EXPECT_EQ(run.BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido);
        EXPECT_EQ(textosMostrados(), QStringList{"Arquivos Gerados com Sucesso!"});
    }
    dm_->Conexao.disconnect();
}

TEST_F(RunTest, AnArchiveThatCannotBeWrittenKeepsTheFilesAndTheOldArchive) {
    const QByteArray bom = arquivoBom();
    // The archive is written under a temporary name first: a folder put at each name it tries
    // makes it fail.
    recusaCompactacao(true);
    EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido);
    for (const QString& t : textosMostrados()) EXPECT_FALSE(t.contains("Sucesso")) << t.toStdString();
    ASSERT_FALSE(dialogs_.shown().empty());
    EXPECT_TRUE(dialogs_.last().text.startsWith(
        "Não foi possível zipar os arquivos!!\rOs mesmos deverão ser zipados manualmente\r\r"))
        << dialogs_.last().text.toStdString();
    EXPECT_TRUE(dialogs_.last().text.contains(pasta() + "BALANCETE_03.ZIP"))
        << dialogs_.last().text.toStdString();
    EXPECT_EQ(lido(pasta() + "BALANCETE_03.ZIP"), bom);
    EXPECT_TRUE(QFile::exists(pasta() + "IDE.TXT"));
    EXPECT_TRUE(QFile::exists(pasta() + "REC0325.TXT"));
}

namespace {

// The start time of process `pid` as the system tells it (field 22 of its stat file); 0 when none.
qint64 inicioDe(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray linha = f.readAll();
    return linha.mid(linha.lastIndexOf(')') + 2).split(' ').value(19).toLongLong();
}

// A hold file as a run of `estacao` (process `processo`) left it, renewed `renovadaHa` ago; one of
// this workstation carries this boot's identity and its process's start time.
QByteArray posseDe(const QString& estacao, qint64 processo, qint64 renovadaHaMs) {
    const QDateTime agora = QDateTime::currentDateTimeUtc();
    PossePasta::Dono d{estacao, "contador2", processo, agora.addSecs(-3600), agora.addMSecs(-renovadaHaMs),
                       "posse-de-outra-geracao"};
    if (estacao == PossePasta::estacaoAtual()) {
        const PossePasta::Identidade eu = PossePasta::identidadeAtual();
        d.boot = eu.boot;
        d.maquina = eu.maquina;
        d.espaco = eu.espaco;
        d.inicio = std::max<qint64>(inicioDe(processo), 1);
    }
    return PossePasta::texto(d);
}

// A process of this machine that has ended: its id names no process.
qint64 processoEncerrado() {
    QProcess p;
    p.start("true", {});
    if (!p.waitForStarted()) return 0;
    const qint64 pid = p.processId();
    p.waitForFinished();
    return pid;
}

// Writes `bytes` over `arquivo`, as another program would.
void grava(const QString& arquivo, const QByteArray& bytes) {
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << arquivo.toStdString();
    f.write(bytes);
}

}  // namespace

// A second run that finds the folder held by another run (of this machine or another one) is
// refused before it writes or removes anything, naming who holds it; a hold whose run is gone (its
// process ended on this very boot of this machine) is taken over, and so is one that a later run
// finds unchanged five minutes after the first saw it (whatever any clock says).
TEST_F(RunTest, AFolderHeldByAnotherRunIsLeftAsItIs) {
    const QString aqui = PossePasta::estacaoAtual();
    const struct {
        const char* caso;
        QByteArray posse;
        bool recusada;
    } casos[] = {
        {"outra estação, renovada agora", posseDe("ESTACAO-B", 4242, 0), true},
        {"outra estação, renovada há 4 minutos", posseDe("ESTACAO-B", 4242, 4 * 60 * 1000), true},
        {"esta estação, processo vivo", posseDe(aqui, qint64(::getppid()), 0), true},
        {"outra estação, sem renovar há 6 minutos", posseDe("ESTACAO-B", 4242, 6 * 60 * 1000), true},
        {"esta estação, processo vivo sem renovar há 1 hora", posseDe(aqui, qint64(::getppid()), 60 * 60 * 1000),
         true},
        {"esta estação, processo encerrado", posseDe(aqui, processoEncerrado(), 0), false},
        {"esta estação, este processo sem tê-la", posseDe(aqui, qint64(::getpid()), 0), false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QDir(pasta()).removeRecursively();
        const QByteArray bom = arquivoBom();
        const std::map<QString, QByteArray> daOutra = {
            {".ordax-posse", c.posse},
            {"IDE.TXT", "10IDE DA OUTRA GERACAO\r\n"},
            {"REC0325.TXT", "10REC DA OUTRA GERACAO PELA METADE"},
            {".ordax-zip-BALANCETE_03.ZIP", "PK\x03\x04 sendo compactado pela outra geração"},
        };
        coloca(daOutra);
        dialogs_.clear();
        janela_.rows.clear();
        const auto resultado = run_->BtnConfirmaClick(opcoes_);
        EXPECT_TRUE(janela_.confirmar);
        if (c.recusada) {
            EXPECT_EQ(resultado, ExecucaoGeracao::Resultado::Parado);
            ASSERT_EQ(dialogs_.count(), 1u) << textosMostrados().join(" | ").toStdString();
            EXPECT_EQ(dialogs_.last().caption, "Atenção");
            const QString t = dialogs_.last().text;
            const PossePasta::Dono dono = *PossePasta::le(pasta());
            EXPECT_TRUE(t.startsWith("A pasta \"" + pasta() + "\" está sendo usada por outra geração de arquivos:"))
                << t.toStdString();
            EXPECT_TRUE(t.contains("Estação: " + dono.estacao + "\rUsuário: contador2\rDesde: " +
                                   dono.desde.toLocalTime().toString("dd/MM/yyyy HH:mm:ss") + "\r"))
                << t.toStdString();
            EXPECT_TRUE(t.contains("Aguarde o término daquela geração")) << t.toStdString();
            EXPECT_TRUE(janela_.rows.empty());
            for (const auto& [nome, bytes] : daOutra) EXPECT_EQ(lido(pasta() + nome), bytes) << nome.toStdString();
            EXPECT_EQ(lido(pasta() + "BALANCETE_03.ZIP"), bom);
            QStringList naPasta = QDir(pasta()).entryList(QDir::Files | QDir::Hidden);
            EXPECT_EQ(naPasta.size(), int(daOutra.size()) + 1) << naPasta.join(", ").toStdString();
            // Unchanged five minutes later: its run is gone.
            PossePasta::avancaRelogio(PossePasta::kAbandonoMs + 1000);
            dialogs_.clear();
            EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido);
        } else {
            EXPECT_EQ(resultado, ExecucaoGeracao::Resultado::Concluido);
        }
        EXPECT_EQ(textosMostrados(), QStringList{"Arquivos Gerados com Sucesso!"});
        EXPECT_EQ(QDir(pasta()).entryList(QDir::Files | QDir::Hidden), QStringList{"BALANCETE_03.ZIP"});
    }
}

// Two runs of one program folder (two copies of the program on the same workstation) on the same
// output folder: the second, started while the first writes, is refused before it changes anything:
// the first run's LOG_ERROS.XML and CHAVE_LNC.XML in the program folder and KAVROPARAM.INI in the
// data folder stay byte for byte, and no fix-up statement of the second reaches the database.
TEST_F(RunTest, ARunRefusedByTheHoldChangesNothingOfTheRunThatHoldsIt) {
    const QStringList doPrograma = {programa_ + "LOG_ERROS.XML", programa_ + "CHAVE_LNC.XML"};
    const QString parametros = dados_ + QString::fromLatin1(kArquivoParametros);
    std::map<QString, QByteArray> daPrimeira, depois;
    bool segundaAjustou = false;
    std::optional<ExecucaoGeracao::Resultado> segunda;
    QStringList textosDaSegunda;

    // The second copy: a data module of its own on the same database, the same folders.
    TDM dm2;
    FakeJanela janela2;
    segundaCopia(dm2, janela2);
    GeraOrdax kit2(janela2, dm2.CdsAux);
    EtapasGeracao etapas2;
    etapas2.Ajusta_Dados_Geracao = [&segundaAjustou](ContextoGeracao& c) {
        segundaAjustou = true;
        Ajusta_Dados_Geracao(c);
    };
    const auto run2 = outraExecucao(kit2, dm2, janela2, etapas2);
    OpcoesGeracao opcoes2 = opcoes_;
    opcoes2.orgao = "09";  // the settings the second copy would write
    opcoes2.zipar = false;

    EtapasGeracao etapas;
    etapas.Ajusta_Dados_Geracao = [](ContextoGeracao& c) { Ajusta_Dados_Geracao(c); };
    const auto run = outraExecucao(*kit_, *dm_, janela_, etapas);
    for (Escritor& e : run->escritoresMensais)
        if (e.codigo == "REC")
            e.gera = [&](ContextoGeracao& c) {
                escritorSimples(c, "REC", false);
                // The first run's work files as it left them so far.
                c.kit.Log("REC", "REC0325", "Registro de teste", "Nada", 1);
                GravaArquivoTrabalho(c.kit.CdsLog, doPrograma[0]);
                c.registros.Salva_Chave_Lnc();
                for (const QString& a : doPrograma + QStringList{parametros}) daPrimeira[a] = lido(a);
                dialogs_.clear();
                segunda = run2->BtnConfirmaClick(opcoes2);
                textosDaSegunda = textosMostrados();
                for (const QString& a : doPrograma + QStringList{parametros}) depois[a] = lido(a);
            };
    run->BtnConfirmaClick(opcoes_);

    ASSERT_TRUE(segunda.has_value());
    EXPECT_EQ(*segunda, ExecucaoGeracao::Resultado::Parado);
    ASSERT_EQ(textosDaSegunda.size(), 1) << textosDaSegunda.join(" | ").toStdString();
    EXPECT_TRUE(textosDaSegunda[0].startsWith("A pasta \"" + pasta() + "\" está sendo usada por outra geração"))
        << textosDaSegunda[0].toStdString();
    EXPECT_FALSE(segundaAjustou);
    ASSERT_EQ(daPrimeira.size(), 3u);
    for (const auto& [arquivo, bytes] : daPrimeira) {
        EXPECT_NE(bytes, QByteArray("(ausente)")) << arquivo.toStdString();
        EXPECT_EQ(depois[arquivo], bytes) << arquivo.toStdString();
    }
    EXPECT_TRUE(janela2.rows.empty());
    dm2.Conexao.disconnect();
}

// The annual run rewrites AMP_DSP.XML in the data folder that every workstation shares: it holds
// that folder too while it runs, and a second annual run (into another output folder) that finds it
// held is refused before it writes anything, the first run's AMP_DSP.XML left as it is.
TEST_F(RunTest, TheAnnualRunHoldsTheDataFolderWhereItRewritesAmpDsp) {
    opcoesAnuais();
    std::optional<PossePasta::Dono> naGravacao;
    for (Escritor& e : run_->escritoresAnuais)
        if (e.codigo == "AMP")
            e.gera = [&naGravacao](ContextoGeracao& c) {
                c.registros.Cria_AMP_DSP();
                c.registros.Salva_AMP_DSP();
                naGravacao = PossePasta::le(c.registros.PastaDados);
            };
    ASSERT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido)
        << textosMostrados().join(" | ").toStdString();
    ASSERT_TRUE(naGravacao.has_value());
    EXPECT_EQ(naGravacao->processo, qint64(::getpid()));
    EXPECT_FALSE(PossePasta::le(dados_).has_value());
    const QByteArray amp = lido(dados_ + "AMP_DSP.XML");
    ASSERT_NE(amp, QByteArray("(ausente)"));

    // Held by a live run of another workstation.
    QFile posse(dados_ + ".ordax-posse");
    ASSERT_TRUE(posse.open(QIODevice::WriteOnly));
    posse.write(posseDe("ESTACAO-B", 4242, 0));
    posse.close();
    const QByteArray parametrosAntes = lido(dados_ + QString::fromLatin1(kArquivoParametros));
    opcoes_.pasta = dir_.path() + "/outra/";
    QDir().mkpath(opcoes_.pasta);
    dialogs_.clear();
    EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Parado);
    ASSERT_EQ(dialogs_.count(), 1u) << textosMostrados().join(" | ").toStdString();
    EXPECT_TRUE(dialogs_.last().text.startsWith("A pasta \"" + dados_ + "\" está sendo usada por outra geração"))
        << dialogs_.last().text.toStdString();
    EXPECT_EQ(lido(dados_ + "AMP_DSP.XML"), amp);
    EXPECT_EQ(lido(dados_ + QString::fromLatin1(kArquivoParametros)), parametrosAntes);
    EXPECT_FALSE(QDir(opcoes_.pasta + "PPA_LDO_LOA").exists());
}

// While the run writes, the folder's hold names this workstation, its user and this process.
TEST_F(RunTest, TheRunHoldsItsFolderWhileItWrites) {
    std::optional<PossePasta::Dono> vista;
    for (Escritor& e : run_->escritoresMensais)
        if (e.codigo == "REC")
            e.gera = [&vista](ContextoGeracao& c) {
                vista = PossePasta::le(c.kit.PastaArquivos);
                escritorSimples(c, "REC", false);
            };
    ASSERT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido);
    ASSERT_TRUE(vista.has_value());
    EXPECT_EQ(vista->estacao, PossePasta::estacaoAtual());
    EXPECT_EQ(vista->processo, qint64(::getpid()));
    EXPECT_FALSE(vista->usuario.isEmpty());
    EXPECT_LE(vista->desde.secsTo(QDateTime::currentDateTimeUtc()), 60);
    EXPECT_FALSE(PossePasta::le(pasta()).has_value());
}

namespace {

// Boxes that note, with each one, whether the folder was still held when it was shown.
class CaixasVendoPosse : public ui::ScriptedDialogs {
  public:
    explicit CaixasVendoPosse(QString pasta) : pasta_(std::move(pasta)) {}
    int show(const ui::MessageRequest& r) override {
        comPosse.push_back(PossePasta::le(pasta_).has_value());
        return ScriptedDialogs::show(r);
    }
    std::vector<bool> comPosse;

  private:
    QString pasta_;
};

}  // namespace

// The run lets its folder go before it shows how it ended: no one is told to wait for a run that
// has ended while its last message waits for "OK".
TEST_F(RunTest, TheFolderIsLetGoBeforeTheOutcomeIsShown) {
    const struct {
        const char* caso;
        std::function<void(OpcoesGeracao&)> prepara;
        const char* mensagem;
    } casos[] = {
        {"sucesso", [](OpcoesGeracao&) {}, "Arquivos Gerados com Sucesso!"},
        {"sem compactar", [](OpcoesGeracao& o) { o.zipar = false; }, "Arquivos Gerados com Sucesso!"},
        {"compactação recusada", [&](OpcoesGeracao&) { recusaCompactacao(true); },
         "Não foi possível zipar os arquivos!!"},
        {"arquivo que não pôde ser gravado",
         [&](OpcoesGeracao&) {
             recusaCompactacao(false);
             for (Escritor& e : run_->escritoresMensais)
                 if (e.codigo == "REC")
                     e.gera = [](ContextoGeracao& c) {
                         throw ErroGravacaoArquivo(c.kit.PastaArquivos + "REC0325.TXT", "disco cheio");
                     };
         },
         "Não foi possível gravar o arquivo"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        OpcoesGeracao o = opcoes_;
        c.prepara(o);
        CaixasVendoPosse caixas(pasta());
        ui::ScopedDialogs escopo(caixas);
        run_->BtnConfirmaClick(o);
        ASSERT_EQ(caixas.count(), 1u);
        EXPECT_TRUE(caixas.last().text.startsWith(QString::fromUtf8(c.mensagem))) << caixas.last().text.toStdString();
        EXPECT_EQ(caixas.comPosse, std::vector<bool>{false});
    }
}

// Names that earlier versions or a colleague leave beside the hold (a folder named as the old lock
// of the hold, a link to a pipe as the old packing lock) neither delay nor refuse a run: nothing
// beside the hold is waited on or opened, and they stay as they were.
TEST_F(RunTest, NamesLeftBesideTheHoldNeitherDelayNorRefuseTheRun) {
    QDir().mkpath(pasta() + ".ordax-posse.trava/dentro");
    ASSERT_EQ(::mkfifo(QFile::encodeName(saida_ + "fila").constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(saida_ + "fila", pasta() + ".ordax-zip.lock"));
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido);
    EXPECT_LT(relogio.elapsed(), 20000);
    EXPECT_EQ(textosMostrados(), QStringList{"Arquivos Gerados com Sucesso!"});
    EXPECT_TRUE(QFileInfo(pasta() + ".ordax-posse.trava/dentro").isDir());
    EXPECT_TRUE(QFileInfo(pasta() + ".ordax-zip.lock").isSymLink());
    EXPECT_EQ(QDir(pasta()).entryList(QDir::Files), QStringList{"BALANCETE_03.ZIP"});
}

// A file of the run changed after the run closed it (another program wrote it over, with other
// bytes of the same size or another size, or removed it): nothing is packed, and since the files may
// no longer be what the run wrote, the run says why and to generate them again, never to zip them by
// hand nor "Sucesso". The archive of the earlier run stays and the text files stay on disk. (A hold
// taken over is the run's failure: ARunThatLostItsHoldNeverSaysSucesso.)
TEST_F(RunTest, FilesChangedBehindTheRunAreToBeGeneratedAgain) {
    const QString mudouIde = "O arquivo " + pasta() + "IDE.TXT não é mais o que esta geração gravou";
    const struct {
        const char* caso;
        std::function<void(const QString& pasta)> altera;
        QString motivo;  // the start of what the end box says between the heading and the advice
        std::optional<QByteArray> ide;  // IDE.TXT as left on disk
    } casos[] = {
        {"outro tamanho", [](const QString& p) { grava(p + "IDE.TXT", "10IDE DE OUTRA GERACAO\r\n"); }, mudouIde,
         "10IDE DE OUTRA GERACAO\r\n"},
        {"mesmo tamanho", [](const QString& p) { grava(p + "IDE.TXT", "109047000009\r\n"); }, mudouIde,
         "109047000009\r\n"},
        {"removido", [](const QString& p) { QFile::remove(p + "IDE.TXT"); },
         "Não foi possível ler " + pasta() + "IDE.TXT para compactar: arquivo inexistente", std::nullopt},
        {"segundo nome",
         [](const QString& p) {
             QFile::remove(p + "../ide-segundo-nome.txt");
             ASSERT_EQ(::link(QFile::encodeName(p + "IDE.TXT").constData(),
                              QFile::encodeName(p + "../ide-segundo-nome.txt").constData()),
                       0);
         },
         pasta() + "IDE.TXT tem mais de um nome", "109047000001\r\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QDir(pasta()).removeRecursively();
        const QByteArray bom = arquivoBom();
        for (Escritor& e : run_->escritoresMensais)
            if (e.codigo == "REC")
                e.gera = [&c](ContextoGeracao& k) {
                    escritorSimples(k, "REC", false);
                    c.altera(k.kit.PastaArquivos);
                };
        dialogs_.clear();
        EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido);
        for (const QString& t : textosMostrados()) EXPECT_FALSE(t.contains("Sucesso")) << t.toStdString();
        ASSERT_FALSE(dialogs_.shown().empty());
        const QString t = dialogs_.last().text;
        EXPECT_TRUE(t.startsWith("Não foi possível zipar os arquivos!!\r\r" + c.motivo)) << t.toStdString();
        EXPECT_TRUE(t.endsWith("\r\rGere os arquivos novamente.")) << t.toStdString();
        EXPECT_EQ(t.count("Gere os arquivos novamente"), 1) << t.toStdString();
        EXPECT_FALSE(t.contains("manualmente")) << t.toStdString();
        EXPECT_TRUE(run_->regerar());
        EXPECT_EQ(lido(pasta() + "BALANCETE_03.ZIP"), bom);
        if (c.ide) {
            EXPECT_EQ(lido(pasta() + "IDE.TXT"), *c.ide);
        }
        EXPECT_TRUE(QFile::exists(pasta() + "REC0325.TXT"));
    }
    // Packing that fails for another reason leaves files as the run wrote them: zip them by hand.
    QDir(pasta()).removeRecursively();
    recusaCompactacao(true);
    for (Escritor& e : run_->escritoresMensais)
        if (e.codigo == "REC") e.gera = [](ContextoGeracao& k) { escritorSimples(k, "REC", false); };
    dialogs_.clear();
    EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido);
    EXPECT_FALSE(run_->regerar());
    ASSERT_FALSE(dialogs_.shown().empty());
    EXPECT_TRUE(dialogs_.last().text.startsWith(
        "Não foi possível zipar os arquivos!!\rOs mesmos deverão ser zipados manualmente\r\r"))
        << dialogs_.last().text.toStdString();
    EXPECT_FALSE(dialogs_.last().text.contains("Gere os arquivos novamente")) << dialogs_.last().text.toStdString();
}

// Two runs confirmed into one folder of a share without the exclusive rename, "Zipar" unticked: the
// second looks while the first's hold has two names (put in place by a link, its temporary name not
// yet removed by the server). It is refused before it writes anything, naming the folder; the first
// writes its set and ends as it ends alone.
TEST_F(RunTest, ASecondRunOnAShareWithoutExclusiveRenameIsRefusedWhileTheHoldHasTwoNames) {
    opcoes_.zipar = false;
    TDM dm2;
    FakeJanela janela2;
    segundaCopia(dm2, janela2);
    GeraOrdax kit2(janela2, dm2.CdsAux);
    const auto run2 = outraExecucao(kit2, dm2, janela2, {});
    std::optional<ExecucaoGeracao::Resultado> segunda;
    QStringList textosDaSegunda;
    bool olhou = false;
    CompartilhamentoSimulado share({true, 0, [&](int, const QByteArray& nome) {
                                        if (olhou || !nome.startsWith(".ordax-novo-.ordax-posse")) return;
                                        olhou = true;
                                        dialogs_.clear();
                                        segunda = run2->BtnConfirmaClick(opcoes_);
                                        textosDaSegunda = textosMostrados();
                                        dialogs_.clear();
                                    }});
    EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido);
    ASSERT_TRUE(olhou);
    ASSERT_TRUE(segunda.has_value());
    EXPECT_EQ(*segunda, ExecucaoGeracao::Resultado::Parado);
    ASSERT_EQ(textosDaSegunda.size(), 1) << textosDaSegunda.join(" | ").toStdString();
    EXPECT_TRUE(
        textosDaSegunda[0].startsWith("A pasta \"" + pasta() + "\" está sendo usada por outra geração"))
        << textosDaSegunda[0].toStdString();
    EXPECT_TRUE(janela2.rows.empty());
    EXPECT_EQ(textosMostrados(), QStringList{"Arquivos Gerados com Sucesso!"});
    EXPECT_EQ(QDir(pasta()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{"IDE.TXT", "REC0325.TXT"}));
    dm2.Conexao.disconnect();
}

// The folder's hold taken from the run (another workstation's hold put in its place, the file
// deleted, something else put there) while it writes or while it packs: whether a renewal finds it or
// the run's own look (before its next file, or right before its archive would replace the earlier
// one), with "Zipar" ticked or not, the run never says "Sucesso". It says what it found and to
// generate the files again, writes no further file, is not recorded, removes nothing of the folder
// and never puts its archive in place: the earlier archive and what stands at the hold's name stay.
TEST_F(RunTest, ARunThatLostItsHoldNeverSaysSucesso) {
    const auto restaura = qScopeGuard([] { PossePasta::definePeriodoRenovacao(0); });
    const QString tomada = "A pasta \"" + pasta() +
                           "\" deixou de estar reservada a esta geração: outra geração de arquivos a reservou."
                           "\r\rEstação: ESTACAO-B\rUsuário: contador2\rDesde: ";
    const QString apagada = "A reserva da pasta \"" + pasta() + "\" para esta geração (o arquivo oculto \"" +
                            pasta() + ".ordax-posse\") foi apagada ou trocada por outro programa ou outra estação: "
                            "os arquivos gravados podem ter sido alterados.\r\rGere os arquivos novamente.";
    enum Quando { AoEscrever, AoCompactar };
    enum Como { OutraEstacao, Apagada, Trocada };
    const struct {
        const char* caso;
        Quando quando;
        Como como;
        bool zipar;
        bool renovacaoCurta;
    } casos[] = {
        {"sem compactar, tomada por outra estação, vista pela geração", AoEscrever, OutraEstacao, false, false},
        {"sem compactar, tomada por outra estação, vista por uma renovação", AoEscrever, OutraEstacao, false, true},
        {"compactando, tomada por outra estação, vista por uma renovação", AoEscrever, OutraEstacao, true, true},
        {"compactando, tomada por outra estação, vista pela geração", AoEscrever, OutraEstacao, true, false},
        {"sem compactar, apagada", AoEscrever, Apagada, false, false},
        {"sem compactar, apagada, vista por uma renovação", AoEscrever, Apagada, false, true},
        {"sem compactar, trocada por outro arquivo", AoEscrever, Trocada, false, false},
        {"compactando, tomada por outra estação enquanto compacta", AoCompactar, OutraEstacao, true, false},
        {"compactando, apagada enquanto compacta", AoCompactar, Apagada, true, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QDir(pasta()).removeRecursively();
        const QByteArray bom = arquivoBom();
        PossePasta::definePeriodoRenovacao(c.renovacaoCurta ? 5 : 0);
        const auto tira = [&c](const QString& p) {
            const QString posse = p + ".ordax-posse";
            if (c.como == Apagada) {
                QFile::remove(posse);
                return;
            }
            grava(posse + ".novo", c.como == OutraEstacao ? posseDe("ESTACAO-B", 4242, 0) : QByteArray("nada a ver"));
            ::rename(QFile::encodeName(posse + ".novo").constData(), QFile::encodeName(posse).constData());
        };
        bool depois = false;
        for (Escritor& e : run_->escritoresMensais) {
            if (e.codigo == "REC")
                e.gera = [&](ContextoGeracao& k) {
                    escritorSimples(k, "REC", false);
                    if (c.quando != AoEscrever) return;
                    tira(k.kit.PastaArquivos);
                    if (c.renovacaoCurta) std::this_thread::sleep_for(std::chrono::milliseconds(300));
                };
            if (e.codigo == "ARE") e.gera = [&depois](ContextoGeracao&) { depois = true; };
        }
        // As the archive's temporary file is made: the hold goes while the archive is written.
        compartilhada::defineGanchoCriacao([&](int, const QByteArray& nome) {
            if (c.quando == AoCompactar && nome.startsWith(zipper::kPrefixoTemporario)) tira(pasta());
        });
        const QByteArray naPosse = c.como == Trocada ? QByteArray("nada a ver") : QByteArray("(ausente)");
        const qint64 registros = db().scalar("SELECT COUNT(*) FROM LOG_PRESTACAO_CONTAS").toLongLong();
        opcoes_.zipar = c.zipar;
        dialogs_.clear();
        EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Falhou);
        compartilhada::defineGanchoCriacao(nullptr);
        for (const QString& t : textosMostrados()) EXPECT_FALSE(t.contains("Sucesso")) << t.toStdString();
        ASSERT_EQ(dialogs_.count(), 1u) << textosMostrados().join(" | ").toStdString();
        const QString t = dialogs_.last().text;
        EXPECT_EQ(dialogs_.last().caption, "ERRO");
        if (c.como == OutraEstacao) {
            EXPECT_TRUE(t.startsWith(tomada)) << t.toStdString();
            EXPECT_TRUE(t.endsWith("\r\rOs arquivos gravados podem ter sido alterados por aquela geração.\r\r"
                                   "Gere os arquivos novamente.\r\rGeração interrompida!"))
                << t.toStdString();
            EXPECT_TRUE(lido(pasta() + ".ordax-posse").contains("posse-de-outra-geracao"));
        } else {
            EXPECT_EQ(t, apagada + "\r\rGeração interrompida!");
            EXPECT_EQ(lido(pasta() + ".ordax-posse"), naPosse);
        }
        EXPECT_EQ(depois, c.quando == AoCompactar);
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM LOG_PRESTACAO_CONTAS").toLongLong(), registros);
        EXPECT_EQ(lido(pasta() + "BALANCETE_03.ZIP"), bom);
        EXPECT_TRUE(QFile::exists(pasta() + "IDE.TXT"));
        EXPECT_TRUE(QFile::exists(pasta() + "REC0325.TXT"));
        EXPECT_TRUE(QDir(pasta()).entryList({".ordax-zip-*", ".ordax-novo-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
        EXPECT_TRUE(janela_.confirmar);
    }
}

// The hold file deleted right after a renewal while a run writes (a colleague, a cleaning or sync
// tool), and a second run (another copy of the program) taking the folder at once, writing its set
// and letting it go before the first's next renewal: the second says "Sucesso" and is recorded; the
// first's renewal puts nothing back, and the first stops before its next file with a failure and is
// not recorded. The folder holds the second run's set.
TEST_F(RunTest, AHoldDeletedWhileAnotherRunWritesItsSetEndsTheFirstAsAFailure) {
    constexpr int kPeriodoMs = 3000;
    PossePasta::definePeriodoRenovacao(kPeriodoMs);
    const auto restaura = qScopeGuard([] { PossePasta::definePeriodoRenovacao(0); });
    opcoes_.zipar = false;
    TDM dm2;
    FakeJanela janela2;
    segundaCopia(dm2, janela2);
    GeraOrdax kit2(janela2, dm2.CdsAux);
    const auto run2 = outraExecucao(kit2, dm2, janela2, {});
    OpcoesGeracao opcoes2 = opcoes_;
    std::optional<ExecucaoGeracao::Resultado> segunda;
    QStringList textosDaSegunda;
    QByteArray recDaSegunda;
    bool depois = false;
    const auto renovada = [this] {
        for (const QByteArray& linha : lido(pasta() + ".ordax-posse").split('\n'))
            if (linha.startsWith("renovada=")) return linha;
        return QByteArray();
    };
    const auto run = outraExecucao(*kit_, *dm_, janela_, {});
    for (Escritor& e : run->escritoresMensais) {
        if (e.codigo == "REC")
            e.gera = [&](ContextoGeracao& c) {
                escritorSimples(c, "REC", false);
                // Right after a renewal.
                const QByteArray antes = renovada();
                QElapsedTimer espera;
                espera.start();
                while (renovada() == antes && !espera.hasExpired(2 * kPeriodoMs))
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                espera.restart();
                ASSERT_TRUE(QFile::remove(pasta() + ".ordax-posse"));
                dialogs_.clear();
                segunda = run2->BtnConfirmaClick(opcoes2);
                textosDaSegunda = textosMostrados();
                recDaSegunda = lido(pasta() + "REC0325.TXT");
                dialogs_.clear();
                // The first run's next renewal comes and goes before it writes on.
                std::this_thread::sleep_for(std::chrono::milliseconds(
                    std::max<qint64>(0, kPeriodoMs + 500 - espera.elapsed())));
            };
        if (e.codigo == "ARE") e.gera = [&depois](ContextoGeracao&) { depois = true; };
    }
    const qint64 registros = db().scalar("SELECT COUNT(*) FROM LOG_PRESTACAO_CONTAS").toLongLong();
    EXPECT_EQ(run->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Falhou);
    ASSERT_TRUE(segunda.has_value());
    EXPECT_EQ(*segunda, ExecucaoGeracao::Resultado::Concluido);
    EXPECT_EQ(textosDaSegunda, QStringList{"Arquivos Gerados com Sucesso!"});
    for (const QString& t : textosMostrados()) EXPECT_FALSE(t.contains("Sucesso")) << t.toStdString();
    ASSERT_EQ(dialogs_.count(), 1u) << textosMostrados().join(" | ").toStdString();
    const QString t = dialogs_.last().text;
    // Found by a renewal while the second run held the folder, or once it had let it go.
    EXPECT_TRUE(t.startsWith("A pasta \"" + pasta() + "\" deixou de estar reservada a esta geração") ||
                t.startsWith("A reserva da pasta \"" + pasta() + "\" para esta geração"))
        << t.toStdString();
    EXPECT_TRUE(t.endsWith("Gere os arquivos novamente.\r\rGeração interrompida!")) << t.toStdString();
    EXPECT_FALSE(depois);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM LOG_PRESTACAO_CONTAS").toLongLong(), registros + 1);
    EXPECT_FALSE(QFile::exists(pasta() + ".ordax-posse"));
    EXPECT_EQ(lido(pasta() + "REC0325.TXT"), recDaSegunda);
    dm2.Conexao.disconnect();
}

// With "Zipar" unticked the set is what stands at the files' names: a file of the run removed,
// replaced by another of the same size, or written to after the run closed it makes the run's end a
// failure naming it, never "Sucesso", and the run is not recorded; nothing is removed.
TEST_F(RunTest, AnUnpackedSetIsTheRunsOnlyWhileEachFileStandsAsClosed) {
    opcoes_.zipar = false;
    const struct {
        const char* caso;
        std::function<void(const QString& arquivo)> altera;
    } casos[] = {
        {"apagado", [](const QString& a) { QFile::remove(a); }},
        {"trocado por outro do mesmo tamanho",
         [](const QString& a) {
             QByteArray bytes = lido(a);
             bytes[2] = bytes[2] == 'X' ? 'Y' : 'X';
             grava(a + ".novo", bytes);
             ::rename(QFile::encodeName(a + ".novo").constData(), QFile::encodeName(a).constData());
         }},
        {"acrescido", [](const QString& a) {
             QFile f(a);
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write("99\r\n");
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QDir(pasta()).removeRecursively();
        for (Escritor& e : run_->escritoresMensais)
            if (e.codigo == "ARE")
                e.gera = [&c](ContextoGeracao& k) { c.altera(k.kit.PastaArquivos + "REC0325.TXT"); };
        const qint64 registros = db().scalar("SELECT COUNT(*) FROM LOG_PRESTACAO_CONTAS").toLongLong();
        dialogs_.clear();
        EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Falhou);
        ASSERT_EQ(dialogs_.count(), 1u) << textosMostrados().join(" | ").toStdString();
        EXPECT_EQ(dialogs_.last().text, "O arquivo abaixo não é mais o que esta geração gravou: outro programa ou outra "
                                        "estação o apagou, trocou ou gravou nele depois.\r- " +
                                            pasta() + "REC0325.TXT\r\rGere os arquivos novamente.\r\r"
                                                      "Geração interrompida!");
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM LOG_PRESTACAO_CONTAS").toLongLong(), registros);
        EXPECT_TRUE(QFile::exists(pasta() + "IDE.TXT"));
        EXPECT_FALSE(QFile::exists(pasta() + ".ordax-posse"));
    }
    // Untouched, the same run ends in success.
    for (Escritor& e : run_->escritoresMensais)
        if (e.codigo == "ARE") e.gera = nullptr;
    dialogs_.clear();
    EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido);
    EXPECT_EQ(textosMostrados(), QStringList{"Arquivos Gerados com Sucesso!"});
}

// The hold read at the run's end when the share does not answer for a moment: tried again, spaced
// as the renewals' retries are, with the window answering; a later try that reads it ends the run
// as usual. A hold that cannot be read at any try is no confirmed set: the run says so, with why,
// and is not recorded.
TEST_F(RunTest, AHoldThatCannotBeReadAtTheEndIsTriedAgain) {
    const auto restaura = qScopeGuard([] { PossePasta::simulaFalhasLeitura(0); });
    opcoes_.zipar = false;
    const struct {
        const char* caso;
        int falhas;
        bool sucesso;
    } casos[] = {{"lida na segunda tentativa", 1, true}, {"ilegível em todas", 1000000, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QDir(pasta()).removeRecursively();
        // After the last writer: the next read of the hold is the run's end.
        run_->escritoresMensais.back().gera = [&c](ContextoGeracao&) {
            PossePasta::simulaFalhasLeitura(c.falhas, EIO);
        };
        int eventos = 0;
        janela_.aoProcessarEventos = [&eventos] { ++eventos; };
        const qint64 registros = db().scalar("SELECT COUNT(*) FROM LOG_PRESTACAO_CONTAS").toLongLong();
        dialogs_.clear();
        QElapsedTimer relogio;
        relogio.start();
        const auto resultado = run_->BtnConfirmaClick(opcoes_);
        const qint64 ms = relogio.elapsed();
        janela_.aoProcessarEventos = nullptr;
        PossePasta::simulaFalhasLeitura(0);
        EXPECT_GE(ms, c.sucesso ? 4500 : 9000);
        EXPECT_GT(eventos, 50);
        if (c.sucesso) {
            EXPECT_EQ(resultado, ExecucaoGeracao::Resultado::Concluido);
            EXPECT_EQ(textosMostrados(), QStringList{"Arquivos Gerados com Sucesso!"});
            EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM LOG_PRESTACAO_CONTAS").toLongLong(), registros + 1);
        } else {
            EXPECT_EQ(resultado, ExecucaoGeracao::Resultado::Falhou);
            ASSERT_EQ(dialogs_.count(), 1u) << textosMostrados().join(" | ").toStdString();
            EXPECT_EQ(dialogs_.last().text,
                      "Não foi possível confirmar que a pasta \"" + pasta() +
                          "\" continua reservada a esta geração: o arquivo de reserva \"" + pasta() +
                          ".ordax-posse\" não pôde ser lido: erro de leitura no disco ou na rede. Os arquivos "
                          "gravados podem ter sido alterados.\r\rGere os arquivos novamente.\r\rGeração interrompida!");
            EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM LOG_PRESTACAO_CONTAS").toLongLong(), registros);
        }
        EXPECT_TRUE(QFile::exists(pasta() + "REC0325.TXT"));
    }
}

// A folder that refuses the hold when the run starts, or the archive when the run packs (made so
// for real: the immutable flag stops root too), is told as the folder's fault, naming it.
TEST_F(RunTest, AFolderThatRefusesTheHoldOrTheArchiveIsToldAsTheFolders) {
    QDir().mkpath(pasta());
    {
        ASSERT_TRUE(Imutavel(pasta(), true)) << "sem suporte ao atributo imutável";
        const auto libera = qScopeGuard([this] { Imutavel(pasta(), false); });
        EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Falhou);
        ASSERT_EQ(dialogs_.count(), 1u) << textosMostrados().join(" | ").toStdString();
        EXPECT_EQ(dialogs_.last().caption, "ERRO");
        EXPECT_EQ(dialogs_.last().text.toStdString(),
                  ("Não foi possível gravar o arquivo \"" + pasta() +
                   ".ordax-posse\": sem permissão de gravação na pasta.\r\rGeração interrompida!")
                      .toStdString());
        EXPECT_TRUE(janela_.rows.empty());
    }
    // After the last file, before the packing.
    bool imutavel = false;
    const auto libera = qScopeGuard([&] {
        if (imutavel) Imutavel(pasta(), false);
    });
    for (Escritor& e : run_->escritoresMensais)
        if (e.codigo == "REC")
            e.gera = [&](ContextoGeracao& k) {
                escritorSimples(k, "REC", false);
                imutavel = Imutavel(pasta(), true);
            };
    dialogs_.clear();
    EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido);
    ASSERT_TRUE(imutavel);
    for (const QString& t : textosMostrados()) EXPECT_FALSE(t.contains("Sucesso")) << t.toStdString();
    ASSERT_FALSE(dialogs_.shown().empty());
    EXPECT_EQ(dialogs_.last().text.toStdString(),
              ("Não foi possível zipar os arquivos!!\rOs mesmos deverão ser zipados manualmente\r\rNão foi "
               "possível gravar na pasta " +
               saida_ + "BALANCETE: sem permissão de gravação na pasta.")
                  .toStdString());
    EXPECT_TRUE(QFile::exists(pasta() + "REC0325.TXT"));
    // The hold that could not be removed from the read-only folder is taken over by the next run.
    Imutavel(pasta(), false);
    imutavel = false;
    for (Escritor& e : run_->escritoresMensais)
        if (e.codigo == "REC") e.gera = [](ContextoGeracao& k) { escritorSimples(k, "REC", false); };
    dialogs_.clear();
    EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido);
    EXPECT_EQ(textosMostrados(), QStringList{"Arquivos Gerados com Sucesso!"});
}

// The archive holds the files this run wrote for its set and every document the user placed in the
// folder, whether a writer of the run asked for it or not. Other periods' court files (one cut short
// by a run that was killed, one of this month that this run did not write, names in any case),
// hidden and work files and other archives stay out, and on disk. What a packing killed midway left
// behind is gone.
TEST_F(RunTest, TheArchiveHoldsThisRunsFilesAndTheUsersDocuments) {
    const std::map<QString, QByteArray> alheios = {
        {"OPS1125.TXT", "10ORDEM DE NOVEMBRO SEM O REGISTRO 99\r\n"},
        {"REC1125.TXT", "99                    000001\r\n"},
        {"uoc0325.txt", "10UOC DE UMA GERAÇÃO ANTERIOR\r\n"},
        {"AMP2025.TXT", "10AÇÕES DO PPA\r\n"},
        {"BALANCETE_02.ZIP", "PK\x03\x04 remessa de fevereiro"},
        {".oculto", "do sistema"},
        {"~$P012325.doc", "trava do editor"},
        {"oficio.doc.tmp", "cópia de trabalho do editor"},
        {"anotacoes.txt", "lembrar de enviar"},
        {"SUP012325.doc", "lei de outro mês"},
        {"LEI 12-2025.pdf", "%PDF lei"},
    };
    coloca(alheios);
    for (const char* sobra : {".ordax-zip-BALANCETE_11.ZIP.Xa91Qz", ".ordax-zip-BALANCETE_11.ZIP"}) {
        QFile f(pasta() + sobra);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PK\x03\x04 arquivo compactado pela metade");
    }
    const QStringList esperados = {"IDE.TXT", "REC0325.TXT", "LEI 12-2025.pdf", "SUP012325.doc", "anotacoes.txt"};

    ASSERT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido);
    EXPECT_EQ(dialogs_.last().text, "Arquivos Gerados com Sucesso!");
    EXPECT_EQ(entradasConferidas(alheios), esperados);
    for (const auto& [nome, bytes] : alheios) EXPECT_EQ(lido(pasta() + nome), bytes) << nome.toStdString();
    QStringList naPasta = QDir(pasta()).entryList(QDir::Files | QDir::Hidden);
    QStringList ficam = {"BALANCETE_03.ZIP"};
    for (const auto& [nome, bytes] : alheios) ficam << nome;
    naPasta.sort();
    ficam.sort();
    EXPECT_EQ(naPasta, ficam);

    // A law document that a writer of the run found beside its file comes right after the files.
    recAnexa("SUP012325.doc");
    ASSERT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido);
    EXPECT_EQ(entradasConferidas({}),
              (QStringList{"IDE.TXT", "REC0325.TXT", "SUP012325.doc", "LEI 12-2025.pdf", "anotacoes.txt"}));
    EXPECT_EQ(lido(pasta() + "SUP012325.doc"), "lei de outro mês");  // the user's document stays
}

// A symbolic link where a writer finds the law document it asks for is not followed: the run
// names it, packs nothing and never says "Sucesso"; what the link points to goes nowhere.
TEST_F(RunTest, ALinkInPlaceOfALawDocumentIsToldAndNotPacked) {
    const QByteArray bom = arquivoBom();
    QTemporaryDir fora;
    QFile segredo(fora.filePath("senhas.txt"));
    ASSERT_TRUE(segredo.open(QIODevice::WriteOnly));
    segredo.write("o que o link aponta");
    segredo.close();
    ASSERT_TRUE(QFile::link(segredo.fileName(), pasta() + "SUP012325.doc"));
    recAnexa("SUP012325.doc");
    EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido);
    for (const QString& t : textosMostrados()) EXPECT_FALSE(t.contains("Sucesso")) << t.toStdString();
    ASSERT_FALSE(dialogs_.shown().empty());
    EXPECT_EQ(dialogs_.last().text.toStdString(),
              ("Não foi possível zipar os arquivos!!\rOs mesmos deverão ser zipados manualmente\r\r" + pasta() +
               "SUP012325.doc é um link simbólico (atalho), não um arquivo, e não foi compactado: ponha na "
               "pasta o próprio arquivo no lugar do link")
                  .toStdString());
    EXPECT_EQ(lido(pasta() + "BALANCETE_03.ZIP"), bom);
    EXPECT_TRUE(QFile::exists(pasta() + "REC0325.TXT"));
}

// The set's folder (monthly or annual) is a link to a folder of someone else, or a file: the run
// names it before it writes anything; the other folder is left as it was.
TEST_F(RunTest, ALinkInPlaceOfTheSetsFolderIsRefusedBeforeAnythingIsWritten) {
    for (const bool anual : {false, true}) {
        for (const bool link : {true, false}) {
            SCOPED_TRACE(anual ? "anual" : "mensal");
            SCOPED_TRACE(link ? "link" : "arquivo");
            if (anual) {
                opcoes_.tipo = 0;
                opcoes_.textoTipo = "SUBANEXO I - PPA - LDO - LOA";
                opcoes_.textoMes.clear();
                opcoes_.indiceMes = -1;
                opcoes_.textoEntidade.clear();
            }
            const QString pastaSet = saida_ + (anual ? "PPA_LDO_LOA" : "BALANCETE");
            QTemporaryDir fora;
            for (const char* nome : {"IDE.TXT", "oficio.doc"}) {
                QFile f(fora.filePath(nome));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("do outro usuário");
            }
            if (link) {
                ASSERT_TRUE(QFile::link(fora.path(), pastaSet));
            } else {
                QFile f(pastaSet);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            }
            dialogs_.clear();
            EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Falhou);
            ASSERT_FALSE(dialogs_.shown().empty());
            EXPECT_EQ(dialogs_.last().caption, "ERRO");
            EXPECT_EQ(
                dialogs_.last().text.toStdString(),
                ((link ? "A pasta \"" + pastaSet +
                             "\" é um link simbólico (atalho), não uma pasta: nada é gravado através de um "
                             "link. Apague o link ou escolha outra pasta e gere os arquivos novamente."
                       : "\"" + pastaSet +
                             "\" não é uma pasta, e é nela que os arquivos seriam gerados. Apague-o ou "
                             "escolha outra pasta e gere os arquivos novamente.") +
                 "\r\rGeração interrompida!")
                    .toStdString());
            EXPECT_EQ(QDir(fora.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      (QStringList{"IDE.TXT", "oficio.doc"}));
            EXPECT_EQ(lido(fora.filePath("IDE.TXT")), "do outro usuário");
            EXPECT_TRUE(janela_.rows.empty());
            EXPECT_TRUE(janela_.confirmar);
            QFile::remove(pastaSet);
        }
    }
}

// A link planted as the old packing lock, at an old temporary name of the packing or at the very
// name the packing creates its temporary file under (caught by the creation hook): nothing is
// written, read or removed through it, what it points to keeps its bytes, and the run packs its
// files.
TEST_F(RunTest, ALinkPlantedAmongThePackingsFilesIsNeverWrittenThrough) {
    QTemporaryDir fora;
    const QString vitima = fora.filePath("vitima.txt");
    for (const char* nome : {".ordax-zip.lock", ".ordax-zip-BALANCETE_03.ZIP", ""}) {
        SCOPED_TRACE(*nome ? nome : "no nome do arquivo temporário");
        QFile v(vitima);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write("do outro usuário");
        v.close();
        QDir(pasta()).removeRecursively();
        QDir().mkpath(pasta());
        QString plantado = *nome ? pasta() + nome : QString();
        if (*nome) {
            ASSERT_TRUE(QFile::link(vitima, plantado));
        }
        compartilhada::defineGanchoCriacao([&](int fd, const QByteArray& n) {
            if (plantado.isEmpty() && n.startsWith(zipper::kPrefixoTemporario) &&
                ::symlinkat(QFile::encodeName(vitima).constData(), fd, n.constData()) == 0)
                plantado = pasta() + QFile::decodeName(n);
        });
        const auto desfaz = qScopeGuard([] { compartilhada::defineGanchoCriacao(nullptr); });
        dialogs_.clear();
        EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido);
        EXPECT_EQ(textosMostrados(), QStringList{"Arquivos Gerados com Sucesso!"});
        EXPECT_EQ(lido(vitima), "do outro usuário");
        ASSERT_FALSE(plantado.isEmpty());
        EXPECT_TRUE(QFileInfo(plantado).isSymLink());
        EXPECT_EQ(entradasConferidas({}), (QStringList{"IDE.TXT", "REC0325.TXT"}));
    }
}

// FONTES_RECURSOS.XML of the chosen folder as a link to someone else's file, there before the run
// or planted while it writes: the register is never saved through it, and the run ends naming it.
TEST_F(RunTest, ALinkInPlaceOfTheBalanceRegisterIsNeverWrittenThrough) {
    opcoes_.marcarTodos = true;
    QTemporaryDir fora;
    const QString vitima = fora.filePath("vitima.xml");
    const QString registro = saida_ + "FONTES_RECURSOS.XML";
    for (const bool durante : {false, true}) {
        SCOPED_TRACE(durante ? "durante" : "antes");
        QFile v(vitima);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write("do outro usuário");
        v.close();
        QFile::remove(registro);
        if (!durante) {
            ASSERT_TRUE(QFile::link(vitima, registro));
        }
        for (Escritor& e : run_->escritoresMensais)
            if (e.codigo == "REC")
                e.gera = [&](ContextoGeracao& c) {
                    escritorSimples(c, "REC", false);
                    if (durante) {
                        ASSERT_TRUE(QFile::remove(registro) && QFile::link(vitima, registro));
                    }
                    for (int i = 0; i < 2; ++i)
                        c.registros.Soma_Fonte_Recurso("", "", "001", "1234", "12345", "7", "1", "100000",
                                                       "SAI", "OPS", db::Decimal(10000, 2));
                };
        dialogs_.clear();
        EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Falhou);
        ASSERT_FALSE(dialogs_.shown().empty());
        EXPECT_EQ(dialogs_.last().text.toStdString(),
                  ("Não foi possível gravar o arquivo \"" + registro +
                   "\": no lugar do arquivo há um link simbólico (atalho), e nada é gravado, lido ou apagado "
                   "através de um link: apague o link e gere os arquivos novamente.\r\rGeração interrompida!")
                      .toStdString());
        EXPECT_EQ(lido(vitima), "do outro usuário");
        EXPECT_TRUE(QFileInfo(registro).isSymLink());
        EXPECT_TRUE(janela_.confirmar);
    }
}

// A FONTES_RECURSOS.XML left in the chosen folder that is not a register (a link to a device, a
// pipe, a file far too large, text of another kind) is told as an invalid file, naming it, and the
// run ends as a failed one.
TEST_F(RunTest, AnInvalidBalanceRegisterEndsTheRunNamingIt) {
    opcoes_.marcarTodos = false;  // the register of an earlier run is read as it stands
    const QString registro = saida_ + "FONTES_RECURSOS.XML";
    const struct {
        std::function<bool()> planta;
        const char* motivo;
    } casos[] = {
        {[&] { return QFile::link("/dev/zero", registro); },
         "no lugar do arquivo há um link simbólico (atalho), e nada é gravado, lido ou apagado através de um "
         "link: apague o link e gere os arquivos novamente."},
        {[&] { return ::mkfifo(QFile::encodeName(registro).constData(), 0600) == 0; },
         "no lugar do arquivo há algo que não é um arquivo comum (um dispositivo, um pipe ou um socket)."},
        {[&] {
             QFile f(registro);
             return f.open(QIODevice::WriteOnly) && f.resize(17 * 1024 * 1024);
         },
         "tem mais de 16 MB, mais do que um registro de saldos por fonte de recurso pode ter."},
        {[&] {
             QFile f(registro);
             return f.open(QIODevice::WriteOnly) && f.write("isto não é um registro") > 0;
         },
         "não é um registro de saldos por fonte de recurso (Pacote de dados inválido em \""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.motivo);
        ASSERT_TRUE(c.planta());
        dialogs_.clear();
        EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Falhou);
        ASSERT_FALSE(dialogs_.shown().empty());
        EXPECT_EQ(dialogs_.last().caption, "ERRO");
        const QString texto = dialogs_.last().text;
        EXPECT_TRUE(texto.startsWith("O arquivo \"" + registro + "\" é inválido: " + c.motivo))
            << texto.toStdString();
        EXPECT_TRUE(texto.endsWith("\r\rGeração interrompida!")) << texto.toStdString();
        for (const QString& t : textosMostrados()) EXPECT_FALSE(t.contains("Sucesso")) << t.toStdString();
        EXPECT_TRUE(janela_.confirmar);
        QFile::remove(registro);
    }
}

// Sub-folders of the month's folder go into the archive under their path, by the rules of the
// folder's own files; a link in one of them is named and refused, never followed.
TEST_F(RunTest, SubFoldersArePackedAndTheirLinksRefused) {
    coloca({{"anotacoes.txt", "lembrar"}});
    QDir().mkpath(pasta() + "LEIS/SUB");
    QDir().mkpath(pasta() + ".oculta");
    const std::map<QString, QByteArray> sub = {
        {"LEIS/LEI 12-2025.doc", "lei 12"},   {"LEIS/OPS1125.TXT", "10ORDEM DE NOVEMBRO\r\n"},
        {"LEIS/~$I 12-2025.doc", "trava"},    {"LEIS/.oculto", "oculto"},
        {"LEIS/SUB/anexo.pdf", "%PDF anexo"}, {".oculta/x.doc", "oculto"},
    };
    coloca(sub);
    ASSERT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido);
    EXPECT_EQ(dialogs_.last().text, "Arquivos Gerados com Sucesso!");
    EXPECT_EQ(entradasConferidas(sub), (QStringList{"IDE.TXT", "REC0325.TXT", "anotacoes.txt",
                                                    "LEIS/LEI 12-2025.doc", "LEIS/SUB/anexo.pdf"}));
    for (const auto& [nome, bytes] : sub) EXPECT_EQ(lido(pasta() + nome), bytes) << nome.toStdString();

    // A link to a folder outside is not descended: it is named and nothing is packed.
    const QByteArray antes = lido(pasta() + "BALANCETE_03.ZIP");
    QTemporaryDir fora;
    QFile segredo(fora.filePath("senhas.txt"));
    ASSERT_TRUE(segredo.open(QIODevice::WriteOnly));
    segredo.write("o que o link aponta");
    segredo.close();
    ASSERT_TRUE(QFile::link(fora.path(), pasta() + "LEIS/SUB/atalho"));
    dialogs_.clear();
    EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido);
    for (const QString& t : textosMostrados()) EXPECT_FALSE(t.contains("Sucesso")) << t.toStdString();
    EXPECT_EQ(
        dialogs_.last().text.toStdString(),
        ("Não foi possível zipar os arquivos!!\rOs mesmos deverão ser zipados manualmente\r\r" + pasta() +
         "LEIS/SUB/atalho é um link simbólico (atalho), não um arquivo, e não foi compactado: ponha na "
         "pasta o próprio arquivo no lugar do link")
            .toStdString());
    EXPECT_EQ(lido(pasta() + "BALANCETE_03.ZIP"), antes);
    EXPECT_EQ(lido(fora.filePath("senhas.txt")), "o que o link aponta");
}

// A packing lock of a workstation that went down, younger than the packing's own staleness rule:
// the run that holds the folder owns its packing and takes the lock over instead of waiting on it.
TEST_F(RunTest, TheFoldersHolderTakesOverAPackingLockLeftThere) {
    coloca({{".ordax-zip.lock", "4242\nordax\nestacao-que-caiu\n"}});
    ASSERT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido);
    EXPECT_EQ(textosMostrados(), QStringList{"Arquivos Gerados com Sucesso!"});
    EXPECT_EQ(QDir(pasta()).entryList(QDir::Files | QDir::Hidden), QStringList{"BALANCETE_03.ZIP"});
}

// The end of a run that found faults: errors, or advertences only.
TEST_F(RunTest, EndOfRunTellsErrorsOrAdvertences) {
    const struct {
        const char* caso;
        bool advertencia;
        const char* titulo;
        const char* texto;
    } casos[] = {
        {"erro", false, "ERRO", "Existem Arquivos Gerados com Erro!"},
        {"advertência", true, "Advertências",
         "Concluido com Sucesso, porem, existem Arquivos Gerados com Advertências!"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        dialogs_.clear();
        janela_.acoes.clear();
        QFile::remove(programa_ + "LOG_ERROS.XML");
        for (Escritor& e : run_->escritoresMensais)
            if (e.codigo == "REC")
                e.gera = [adv = c.advertencia](ContextoGeracao& k) {
                    escritorSimples(k, "REC", false);
                    k.kit.LogAdvertencia = adv;
                    k.kit.Log(k.kit.ArquivoTXT, "10", "Receita sem fonte", "Configure a fonte", 2);
                };
        ASSERT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido);
        ASSERT_EQ(dialogs_.count(), 1u) << textosMostrados().join(" | ").toStdString();
        EXPECT_EQ(dialogs_.last().caption, c.titulo);
        EXPECT_EQ(dialogs_.last().text, c.texto);
        EXPECT_TRUE(janela_.acoes.contains("mostraLog"));
        ds::ClientDataset log;
        log.loadFromFile(programa_ + "LOG_ERROS.XML");
        ASSERT_EQ(log.recordCount(), 1);
        EXPECT_EQ(log.fieldByName("STATUS").asString().trimmed(), c.advertencia ? "ADVERTENCIA" : "ERRO");
        // The files were packed all the same.
        EXPECT_TRUE(QFile::exists(pasta() + "BALANCETE_03.ZIP"));
    }
}

TEST_F(RunTest, AWriterFailureLeavesTheWindowUsable) {
    for (Escritor& e : run_->escritoresMensais)
        if (e.codigo == "REC")
            e.gera = [](ContextoGeracao& c) {
                c.kit.NomeArquivo = "REC" + c.kit.MesAno;
                c.kit.Criar_Arquivo();
                c.kit.Grava_Linha("10");
                c.kit.Ret("V", "abc", 13);  // raises a conversion error
            };
    EXPECT_THROW(run_->BtnConfirmaClick(opcoes_), std::exception);
    EXPECT_TRUE(janela_.confirmar);
    EXPECT_FALSE(kit_->arquivoAberto());
    // Nothing was zipped, so the text files stay.
    EXPECT_TRUE(QFile::exists(saida_ + "BALANCETE/IDE.TXT"));
}

TEST_F(RunTest, PaymentsWithoutApportionmentAskTheUser) {
    db().execute("INSERT INTO ORDPAG (ORDPG, EMPRESA, COMP, DTPAG) VALUES (77, 1, 'S', '2025-03-15')");
    dialogs_.answer(ui::mrNo);  // "&Já efetuei!"
    EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Parado);
    ASSERT_GE(dialogs_.count(), 2u);
    const auto& pergunta = dialogs_.shown()[dialogs_.count() - 2];
    EXPECT_EQ(pergunta.caption, "DIARIO TCE");
    EXPECT_EQ(pergunta.buttonCaptions(), (QStringList{"&Vou efetuar!", "&Já efetuei!"}));
    EXPECT_TRUE(
        pergunta.text.startsWith("Foram encontrados alguns pagamentos sem especificação do empenho!\r"));
    EXPECT_EQ(
        dialogs_.last().text,
        "Se o Rateio já foi efetuado. Então verifique um possível problema com a ORDEM DE PAGAMENTO N.77!");
    EXPECT_TRUE(janela_.rows.empty());
    EXPECT_TRUE(janela_.confirmar);
}

namespace {

// Swaps two names at once, as a colleague renaming folders would.
bool troca(const QString& a, const QString& b) {
    return ::renameat2(AT_FDCWD, QFile::encodeName(QDir::cleanPath(a)).constData(), AT_FDCWD,
                       QFile::encodeName(QDir::cleanPath(b)).constData(), RENAME_EXCHANGE) == 0;
}

// A colleague's folder beside the output folder, holding files under the court files' names.
std::map<QString, QByteArray> pastaDoColega(const QString& pasta) {
    const std::map<QString, QByteArray> arquivos = {{"IDE.TXT", "do colega"},
                                                   {"REC0325.TXT", "do colega"},
                                                   {"ARE0325.TXT", "do colega"},
                                                   {"AOC0325.TXT", "do colega"}};
    QDir().mkpath(pasta);
    for (const auto& [nome, bytes] : arquivos) grava(pasta + "/" + nome, bytes);
    return arquivos;
}

QStringList conteudoDe(const QString& pasta) {
    return QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

// The month's folder renamed away and another put in its place (or a link to another) while the
// run goes on: right after the archive is in place, or back and forth between the files' reads.
// Every step goes on in the folder the run holds: the colleague's folder keeps its files byte for
// byte and gets nothing of the run.
TEST_F(RunTest, AFolderSwappedDuringTheRunChangesNothingElsewhere) {
    const QString colega = saida_ + "colega";
    const QString aparte = saida_ + "aparte";
    const struct {
        const char* caso;
        std::function<void()> prepara;
    } casos[] = {
        {"trocada por um link depois da compactação",
         [&] {
             ExecucaoGeracao::AposZipar = [&] {
                 ASSERT_TRUE(QFile::link(colega, aparte));
                 ASSERT_TRUE(troca(pasta(), aparte));
             };
         }},
        {"trocada com outra pasta a cada leitura",
         [&] {
             GeraOrdax::AoPedirLeitura = [&](const GeraOrdax&) { ASSERT_TRUE(troca(pasta(), colega)); };
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        for (const QString& p : {QDir::cleanPath(pasta()), aparte, colega}) {
            QFile::remove(p);
            QDir(p).removeRecursively();
        }
        const std::map<QString, QByteArray> doColega = pastaDoColega(colega);
        c.prepara();
        auto desfaz = qScopeGuard([] {
            ExecucaoGeracao::AposZipar = nullptr;
            GeraOrdax::AoPedirLeitura = nullptr;
        });
        dialogs_.clear();
        EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido);
        ASSERT_FALSE(textosMostrados().isEmpty());
        EXPECT_EQ(textosMostrados().first(), "Arquivos Gerados com Sucesso!");
        ExecucaoGeracao::AposZipar = nullptr;
        GeraOrdax::AoPedirLeitura = nullptr;
        desfaz.dismiss();
        // Wherever the colleague's folder is now, it holds its own files and nothing else.
        const QString doOutro = QFileInfo(colega).isDir() && !QFileInfo(colega).isSymLink() &&
                                        QFile::exists(colega + "/AOC0325.TXT")
                                    ? colega
                                    : QDir::cleanPath(pasta());
        EXPECT_EQ(conteudoDe(doOutro), (QStringList{"AOC0325.TXT", "ARE0325.TXT", "IDE.TXT", "REC0325.TXT"}));
        for (const auto& [nome, bytes] : doColega) EXPECT_EQ(lido(doOutro + "/" + nome), bytes) << nome.toStdString();
    }
}

// A sub-folder of the month's folder swapped for a link to a folder of the user's the moment the
// packing begins: nothing of what the link points to goes into the archive, which is not written,
// and no success is told.
TEST_F(RunTest, ASubFolderSwappedForALinkWhileThePackingWalksIsRefused) {
    const QByteArray bom = arquivoBom();
    QDir().mkpath(pasta() + "LEIS");
    coloca({{"LEIS/LEI 12-2025.doc", "lei 12"}});
    QTemporaryDir privada;
    grava(privada.filePath("LEI 12-2025.doc"), "segredo do usuário");
    ASSERT_TRUE(QFile::link(privada.path(), saida_ + "leis-link"));
    bool trocada = false;
    compartilhada::defineGanchoCriacao([&](int, const QByteArray& nome) {
        if (!trocada && nome.startsWith(zipper::kPrefixoTemporario)) {
            trocada = true;
            ASSERT_TRUE(troca(pasta() + "LEIS", saida_ + "leis-link"));
        }
    });
    const auto desfaz = qScopeGuard([] { compartilhada::defineGanchoCriacao(nullptr); });
    EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido);
    EXPECT_TRUE(trocada);
    for (const QString& t : textosMostrados()) EXPECT_FALSE(t.contains("Sucesso")) << t.toStdString();
    EXPECT_TRUE(dialogs_.last().text.contains(pasta() + "LEIS")) << dialogs_.last().text.toStdString();
    EXPECT_EQ(lido(pasta() + "BALANCETE_03.ZIP"), bom);
    EXPECT_EQ(lido(privada.filePath("LEI 12-2025.doc")), "segredo do usuário");
    EXPECT_EQ(conteudoDe(privada.path()), QStringList{"LEI 12-2025.doc"});
}

// A file that appears under a court file's name between its removal and its creation (another
// program or workstation made it) ends the run telling what stands there, never an unknown error.
TEST_F(RunTest, AFileCreatedMeanwhileUnderACourtFilesNameIsTold) {
    const struct {
        const char* caso;
        std::function<void(int, const QByteArray&)> planta;
        const char* motivo;
    } casos[] = {
        {"arquivo", [](int fd, const QByteArray& n) { ::close(::openat(fd, n.constData(), O_WRONLY | O_CREAT, 0644)); },
         "outro programa ou outra estação criou um arquivo com esse nome enquanto este era gravado"},
        {"pasta", [](int fd, const QByteArray& n) { ::mkdirat(fd, n.constData(), 0755); },
         "existe uma pasta com o nome do arquivo"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QDir(pasta()).removeRecursively();
        compartilhada::defineGanchoCriacao([&](int fd, const QByteArray& nome) {
            if (nome == "REC0325.TXT") c.planta(fd, nome);
        });
        const auto desfaz = qScopeGuard([] { compartilhada::defineGanchoCriacao(nullptr); });
        dialogs_.clear();
        EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Falhou);
        EXPECT_EQ(dialogs_.last().text.toStdString(),
                  ("Não foi possível gravar o arquivo \"" + pasta() + "REC0325.TXT\": " + c.motivo +
                   ".\r\rGeração interrompida!")
                      .toStdString());
    }
}

// Names a court's unzip could take for a path or could not read (a backslash, a control character,
// bytes that are not UTF-8) stay out of the archive and are named in the closing message; a document
// unusually large is packed, and the message lists the documents packed with their sizes.
TEST_F(RunTest, WhatThePackingLeavesOutOrFindsUnusualIsTold) {
    coloca({{"LEIS\\..\\..\\fora.doc", "barra invertida"}, {"lei\x01.doc", "controle"}, {"ok.doc", "normal"}});
    {
        const int fd = ::open(QFile::encodeName(pasta()) + "lat\xe9.doc", O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "latin-1", 7), 7);
        ::close(fd);
    }
    const QString grande = pasta() + "LEIS/gravacao.mp4";
    QDir().mkpath(pasta() + "LEIS");
    {
        QFile f(grande);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(60LL * 1024 * 1024));  // sparse: no disk used
    }
    ASSERT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido);
    const QStringList textos = textosMostrados();
    ASSERT_EQ(textos.size(), 2) << textos.join(" | ").toStdString();
    EXPECT_EQ(textos[0], "Arquivos Gerados com Sucesso!");
    const QString aviso = textos[1];
    EXPECT_TRUE(aviso.startsWith("Ficaram fora do arquivo compactado:\r- ")) << aviso.toStdString();
    EXPECT_TRUE(aviso.contains("\"" + pasta() + "LEIS\\..\\..\\fora.doc\" (o nome tem uma barra invertida (\\))"))
        << aviso.toStdString();
    EXPECT_TRUE(aviso.contains("\"" + pasta() + "lei.doc\" (o nome tem um caractere de controle)")) << aviso.toStdString();
    EXPECT_TRUE(aviso.contains("\"" + pasta() + "lat?.doc\" (o nome tem caracteres que não são de texto)"))
        << aviso.toStdString();
    EXPECT_TRUE(aviso.contains("Foram compactados junto com os arquivos da prestação de contas os documentos:\r- " +
                               pasta() + "ok.doc (0,0 MB)\r- " + grande + " (60,0 MB)\r"))
        << aviso.toStdString();
    EXPECT_EQ(entradasConferidas({{"ok.doc", "normal"}}),
              (QStringList{"IDE.TXT", "REC0325.TXT", "ok.doc", "LEIS/gravacao.mp4"}));
    ::unlink(QFile::encodeName(pasta()) + "lat\xe9.doc");
}

// A document that is a second name of a private file of the user's (found by a writer, or among
// the folder's documents) is left out and named in the closing message: its bytes go nowhere.
TEST_F(RunTest, ASecondNameOfAPrivateFileIsLeftOutAndTold) {
    QTemporaryDir fora;
    const QString segredo = fora.filePath("senhas.txt");
    grava(segredo, "segredo do usuário");
    ASSERT_EQ(::chmod(QFile::encodeName(segredo).constData(), 0600), 0);
    coloca({{"ok.doc", "normal"}});
    QDir().mkpath(pasta() + "LEIS");
    for (const QString& nome : {QStringLiteral("SUP012325.doc"), QStringLiteral("LEIS/lei.doc")})
        ASSERT_EQ(
            ::link(QFile::encodeName(segredo).constData(), QFile::encodeName(pasta() + nome).constData()), 0);
    recAnexa("SUP012325.doc");

    ASSERT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido);
    const QStringList textos = textosMostrados();
    ASSERT_EQ(textos.size(), 2) << textos.join(" | ").toStdString();
    EXPECT_EQ(textos[0], "Arquivos Gerados com Sucesso!");
    const QString motivo = compartilhada::motivoLeitura(EMLINK, 0);
    for (const QString& nome : {QStringLiteral("SUP012325.doc"), QStringLiteral("LEIS/lei.doc")})
        EXPECT_TRUE(textos[1].contains("\"" + pasta() + nome + "\" (" + motivo + ")"))
            << textos[1].toStdString();
    EXPECT_TRUE(textos[1].startsWith("Ficaram fora do arquivo compactado:\r- ")) << textos[1].toStdString();
    EXPECT_EQ(entradasConferidas({{"ok.doc", "normal"}}), (QStringList{"IDE.TXT", "REC0325.TXT", "ok.doc"}));
    EXPECT_EQ(lido(segredo), "segredo do usuário");
}

// What the packing leaves out is told with what to do about it: a name the court's unzip cannot take
// and a sub-folder that cannot be read (told as unreadable, not as refusing a write) are renamed or
// moved; a second name of another file stays one when renamed, so a copy of the document is put in
// its place. Then the files are generated again.
TEST_F(RunTest, WhatIsLeftOutIsToldWithWhatToDoAboutIt) {
    QTemporaryDir fora;
    grava(fora.filePath("lei.doc"), "lei de outra pasta");
    coloca({{"lei\\2025.doc", "barra invertida"}, {"ok.doc", "normal"}});
    ASSERT_EQ(::link(QFile::encodeName(fora.filePath("lei.doc")).constData(),
                     QFile::encodeName(pasta() + "SUP012325.doc").constData()),
              0);
    QDir().mkpath(pasta() + "PRIVADA");
    coloca({{"PRIVADA/particular.doc", "particular"}});
    ASSERT_EQ(::chmod(QFile::encodeName(pasta() + "PRIVADA").constData(), 0), 0);
    const auto libera = qScopeGuard([this] { ::chmod(QFile::encodeName(pasta() + "PRIVADA").constData(), 0755); });
    ExecucaoGeracao::Resultado resultado{};
    {
        const SemPassarPermissoes semPassar;
        if (!semPassar.ok()) GTEST_SKIP() << "sem como recusar a leitura de uma pasta a este processo";
        resultado = run_->BtnConfirmaClick(opcoes_);
    }
    ASSERT_EQ(resultado, ExecucaoGeracao::Resultado::Concluido);
    const QStringList textos = textosMostrados();
    ASSERT_EQ(textos.size(), 2) << textos.join(" | ").toStdString();
    EXPECT_EQ(textos[0], "Arquivos Gerados com Sucesso!");
    EXPECT_EQ(textos[1].toStdString(),
              ("Ficaram fora do arquivo compactado:\r- \"" + pasta() +
               "lei\\2025.doc\" (o nome tem uma barra invertida (\\))\r- a pasta \"" + pasta() +
               "PRIVADA\", que não pôde ser lida (sem permissão de leitura da pasta)\rRenomeie ou mova o que "
               "deve ser enviado e gere os arquivos novamente.\r\rFicaram fora do arquivo compactado:\r- \"" +
               pasta() + "SUP012325.doc\" (" + compartilhada::motivoLeitura(EMLINK, 0) +
               ")\rPara enviar algum deles, ponha uma cópia do documento no lugar dele e gere os arquivos "
               "novamente.")
                  .toStdString());
    EXPECT_EQ(entradasConferidas({{"ok.doc", "normal"}}), (QStringList{"IDE.TXT", "REC0325.TXT", "ok.doc"}));
}

// Packing a document far larger than the court's files goes on the read thread: the window keeps
// answering and shows the packing, and "Fechar" stops it; the archive of the earlier run stays and
// no temporary file is left.
TEST_F(RunTest, FecharStopsALongPackingAndLeavesTheEarlierArchive) {
    const QByteArray bom = arquivoBom();
    {
        QFile f(pasta() + "gravacao.mp4");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(40LL * 1024 * 1024 * 1024));  // sparse: no disk used
    }
    int eventos = 0;
    janela_.aoProcessarEventos = [&] {
        if (!janela_.registro.startsWith("Compactando")) return;
        if (++eventos == 5) kit_->GeracaoCancelada = true;
    };
    const auto desfaz = qScopeGuard([this] { janela_.aoProcessarEventos = nullptr; });
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Cancelado);
    EXPECT_LT(relogio.elapsed(), 60000);
    EXPECT_GE(eventos, 5);
    EXPECT_TRUE(dialogs_.shown().empty()) << textosMostrados().join(" | ").toStdString();
    EXPECT_EQ(lido(pasta() + "BALANCETE_03.ZIP"), bom);
    EXPECT_TRUE(QDir(pasta()).entryList({".ordax-zip-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
    EXPECT_TRUE(QFile::exists(pasta() + "REC0325.TXT"));
}

// A thousand documents and more in a sub-folder, with the common limit of open files: the packing
// opens each only while it reads it.
TEST_F(RunTest, MoreDocumentsThanOpenFilesArePacked) {
    std::map<QString, QByteArray> docs;
    for (int i = 0; i < 1100; ++i) docs[QString("ANEXOS/anexo%1.pdf").arg(i, 4, 10, QChar('0'))] = "%PDF";
    QDir().mkpath(pasta() + "ANEXOS");
    coloca(docs);
    rlimit antes{};
    getrlimit(RLIMIT_NOFILE, &antes);
    rlimit l = antes;
    l.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &l), 0);
    const auto restaura = qScopeGuard([&] { setrlimit(RLIMIT_NOFILE, &antes); });
    ASSERT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido);
    EXPECT_EQ(textosMostrados(), QStringList{"Arquivos Gerados com Sucesso!"});
    EXPECT_EQ(entradasConferidas({}).size(), 2 + 1100);
}

// The record of the run cannot be written (the database refuses it at the last step): no success is
// told and no archive is left, but the run's messages are in the error log all the same.
TEST_F(RunTest, ARunWhoseRecordFailsKeepsItsErrorLog) {
    db().execute("CREATE EXCEPTION SEM_REGISTRO 'registro recusado'");
    db().execute("CREATE TRIGGER SEM_REGISTRO_BI FOR LOG_PRESTACAO_CONTAS BEFORE INSERT AS BEGIN "
                 "EXCEPTION SEM_REGISTRO; END");
    db().disconnect();
    for (Escritor& e : run_->escritoresMensais)
        if (e.codigo == "REC")
            e.gera = [](ContextoGeracao& c) {
                escritorSimples(c, "REC", false);
                c.kit.LogAdvertencia = true;
                c.kit.Log(c.kit.ArquivoTXT, "Receita", "Uma advertência do mês", "Conferir", 1);
            };
    EXPECT_THROW(run_->BtnConfirmaClick(opcoes_), db::DbError);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM LOG_PRESTACAO_CONTAS").toInt(), 0);
    for (const QString& t : textosMostrados()) EXPECT_FALSE(t.contains("Sucesso")) << t.toStdString();
    EXPECT_FALSE(QFile::exists(pasta() + "BALANCETE_03.ZIP"));
    ds::ClientDataset log("log");
    ASSERT_NO_THROW(log.loadFromFile(programa_ + "LOG_ERROS.XML"));
    ASSERT_EQ(log.recordCount(), 1);
    EXPECT_EQ(log.fieldByName("DESCRICAO").asString().trimmed(), "Uma advertência do mês");
}

// AMP_DSP.XML of the shared data folder as a link (dangling, or planted again after the run removed
// the file) or swapped for a pipe after its save: nothing is created, written or read through it, the
// run neither waits nor says "Sucesso", and it names the file.
TEST_F(RunTest, AmpDspIsNeverWrittenOrReadThroughALinkOrAPipe) {
    opcoesAnuais();
    QTemporaryDir fora;
    const QString amp = dados_ + "AMP_DSP.XML";
    const QString vitima = fora.filePath("vitima.xml");
    const struct {
        const char* caso;
        std::function<void()> antes;     // before the run
        std::function<void()> aposCriar;  // after Cria_AMP_DSP removed it
        std::function<void()> aposSalvar;
        const char* motivo;
    } casos[] = {
        {"link sem destino", [&] { ASSERT_TRUE(QFile::link(fora.filePath("nada.xml"), amp)); }, nullptr, nullptr,
         "no lugar do arquivo há um link simbólico"},
        {"link plantado depois da remoção", nullptr, [&] { ASSERT_TRUE(QFile::link(vitima, amp)); }, nullptr,
         "no lugar do arquivo há um link simbólico"},
        {"pipe depois de gravado", nullptr, nullptr,
         [&] {
             ASSERT_TRUE(QFile::remove(amp));
             ASSERT_EQ(::mkfifo(QFile::encodeName(amp).constData(), 0600), 0);
         },
         "no lugar do arquivo há algo que não é um arquivo comum"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QFile::remove(amp);
        grava(vitima, "do outro usuário");
        if (c.antes) c.antes();
        for (Escritor& e : run_->escritoresAnuais)
            if (e.codigo == "AMP")
                e.gera = [&c](ContextoGeracao& k) {
                    k.registros.Cria_AMP_DSP();
                    if (c.aposCriar) c.aposCriar();
                    k.registros.Salva_AMP_DSP();
                    k.kit.AmpDspCarregado = true;
                    if (c.aposSalvar) c.aposSalvar();
                    k.registros.Carrega_AMP_DSP();
                };
        const QString texto = falhaNomeando(amp);
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.motivo))) << texto.toStdString();
        for (const QString& t : textosMostrados()) EXPECT_FALSE(t.contains("Sucesso")) << t.toStdString();
        EXPECT_EQ(lido(vitima), "do outro usuário");
        EXPECT_FALSE(QFile::exists(fora.filePath("nada.xml")));
        EXPECT_FALSE(PossePasta::le(dados_).has_value());
        QFile::remove(amp);
    }
}

// The data folder renamed away and a link to another folder put in its place once the annual run
// holds it: the hold and AMP_DSP.XML stay in the folder the run opened; the other folder gets nothing.
TEST_F(RunTest, TheDataFolderSwappedForALinkKeepsTheRunsFilesWhereItHeldThem) {
    opcoesAnuais();
    const QString outra = dir_.path() + "/outra-dados";
    const QString aparte = dir_.path() + "/dados-aparte";
    QDir().mkpath(outra);
    std::optional<PossePasta::Dono> naGravacao;
    for (Escritor& e : run_->escritoresAnuais)
        if (e.codigo == "AMP")
            e.gera = [&](ContextoGeracao& k) {
                ASSERT_TRUE(QFile::rename(QDir::cleanPath(dados_), aparte));
                ASSERT_TRUE(QFile::link(outra, QDir::cleanPath(dados_)));
                k.registros.Cria_AMP_DSP();
                k.registros.Salva_AMP_DSP();
                naGravacao = PossePasta::le(aparte);
            };
    EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido)
        << textosMostrados().join(" | ").toStdString();
    ASSERT_TRUE(naGravacao.has_value());
    EXPECT_EQ(naGravacao->processo, qint64(::getpid()));
    EXPECT_TRUE(QFile::exists(aparte + "/AMP_DSP.XML"));
    EXPECT_EQ(conteudoDe(outra), QStringList{});
    EXPECT_FALSE(PossePasta::le(aparte).has_value());
}

// The month's folder renamed and a file put at its name after the first file: the run writes on in
// the folder it holds, packs there, and says where the files are; the file at the name stays as it
// was put.
TEST_F(RunTest, AFolderRenamedDuringTheRunKeepsTheFilesAndSaysWhere) {
    for (Escritor& e : run_->escritoresMensais)
        if (e.codigo == "IDE")
            e.gera = [this](ContextoGeracao& k) {
                k.kit.NomeArquivo = "IDE";
                if (!k.kit.Criar_Arquivo()) return;
                k.kit.Grava_Linha("10" + k.kit.Ret("N", k.kit.CodigoMunicipio, 4) +
                                  k.kit.Ret("N", QString::number(k.kit.SequenciaLinha), 6));
                k.kit.Fechar_Arquivo(0);
                ASSERT_TRUE(QDir().rename(saida_ + "BALANCETE", saida_ + "ANTIGA"));
                grava(saida_ + "BALANCETE", "de outro programa");
            };
    EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido);
    EXPECT_EQ(textosMostrados(), (QStringList{"Arquivos Gerados com Sucesso!",
                                              "A pasta \"" + saida_ + "BALANCETE\" foi renomeada ou trocada por outra "
                                              "durante a geração: os arquivos gerados estão na pasta \"" +
                                                  saida_ + "ANTIGA\"."}));
    EXPECT_EQ(lido(saida_ + "BALANCETE"), "de outro programa");
    QStringList nomes;
    for (const auto& e : zipper::readArchive(saida_ + "ANTIGA/BALANCETE_03.ZIP")) nomes << e.name;
    EXPECT_EQ(nomes, (QStringList{"IDE.TXT", "REC0325.TXT"}));
    EXPECT_EQ(QDir(saida_ + "ANTIGA").entryList(QDir::Files | QDir::Hidden), QStringList{"BALANCETE_03.ZIP"});
}

// KAVROPARAM.INI of the shared data folder as a link to a file of the user's or as a pipe: the run
// neither writes through it nor waits on it; it ends naming the file before any file is written,
// and what is not a link is to be removed (the next run saves the choices again).
TEST_F(RunTest, TheSavedChoicesAreNeverWrittenThroughALinkNorWaitedOn) {
    QTemporaryDir fora;
    const QString parametros = dados_ + QString::fromLatin1(kArquivoParametros);
    const QString vitima = fora.filePath("notas.txt");
    const struct {
        const char* caso;
        std::function<void()> planta;
    } casos[] = {
        {"link", [&] { ASSERT_TRUE(QFile::link(vitima, parametros)); }},
        {"pipe", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(parametros).constData(), 0600), 0); }},
        {"link físico",
         [&] {
             ASSERT_EQ(::chmod(QFile::encodeName(vitima).constData(), 0600), 0);
             ASSERT_EQ(
                 ::link(QFile::encodeName(vitima).constData(), QFile::encodeName(parametros).constData()), 0);
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QFile::remove(parametros);
        grava(vitima, "notas do usuário\n");
        c.planta();
        const QString texto = falhaNomeando(parametros);
        EXPECT_TRUE(texto.endsWith("Geração interrompida!")) << texto.toStdString();
        EXPECT_TRUE(texto.startsWith("Não foi possível gravar o arquivo \"" + parametros + "\": "))
            << texto.toStdString();
        if (QString(c.caso) != "link") {
            EXPECT_TRUE(
                texto.contains("Apague \"" + parametros +
                               "\" e confirme novamente: as escolhas desta tela "
                               "(pasta, entidade, mês e opções) são gravadas de novo na próxima geração."))
                << texto.toStdString();
        }
        EXPECT_EQ(lido(vitima), "notas do usuário\n");
        EXPECT_TRUE(janela_.rows.empty());
        EXPECT_FALSE(QFile::exists(pasta() + PossePasta::kArquivo));
    }
    QFile::remove(parametros);
}

// A court file whose close reports a write error (as a share reports one it could not complete):
// the run ends naming the file and the system's reason, with "Zipar" ticked or not, tells no
// success, packs nothing and records no generation; "Fechar" pressed meanwhile does not hide it.
TEST_F(RunTest, ACourtFileWhoseCloseFailsEndsTheRunNamingIt) {
    const struct {
        const char* caso;
        bool zipar;
        bool fechar;  // "Fechar" pressed while REC is written
    } casos[] = {{"sem zipar", false, false}, {"zipando", true, false}, {"fechar pressionado", true, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QDir(saida_).removeRecursively();
        QDir().mkpath(saida_);
        const QByteArray bom = arquivoBom();
        opcoes_.zipar = c.zipar;
        for (Escritor& e : run_->escritoresMensais)
            if (e.codigo == "REC")
                e.gera = [&c](ContextoGeracao& k) {
                    k.kit.NomeArquivo = "REC" + k.kit.MesAno;
                    if (!k.kit.Criar_Arquivo()) return;
                    k.kit.Abre_Registro("SELECT NOME FROM TABEMPRESA ORDER BY EMPRESA", k.dm.CdsAux);
                    while (!k.dm.CdsAux.eof()) {
                        k.kit.Grava_Linha("10" + k.kit.Ret("S", k.dm.CdsAux.fieldByName("NOME").asString(), 20));
                        if (c.fechar) k.kit.GeracaoCancelada = true;
                        k.kit.Proximo_Registro();
                    }
                    k.kit.Fechar_Arquivo(20);
                };
        QStringList fechados;
        compartilhada::defineGanchoFechamento([&](const QString& nome) {
            fechados << nome;
            return nome == "REC0325.TXT" ? EIO : 0;
        });
        const auto desfaz = qScopeGuard([] { compartilhada::defineGanchoFechamento(nullptr); });
        dialogs_.clear();
        janela_.rows.clear();
        EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Falhou);
        EXPECT_TRUE(fechados.contains("REC0325.TXT")) << fechados.join(", ").toStdString();
        ASSERT_FALSE(dialogs_.shown().empty());
        EXPECT_EQ(dialogs_.last().caption, "ERRO");
        EXPECT_EQ(dialogs_.last().text.toStdString(),
                  ("Não foi possível gravar o arquivo \"" + pasta() +
                   "REC0325.TXT\": erro de leitura ou gravação no disco.\r\rGeração interrompida!")
                      .toStdString());
        for (const QString& t : textosMostrados()) {
            EXPECT_FALSE(t.contains("Sucesso")) << t.toStdString();
            EXPECT_FALSE(t.contains("outro programa")) << t.toStdString();
        }
        ASSERT_EQ(janela_.rows.size(), 2u);
        EXPECT_EQ(janela_.rows[1].status, "GERAÇÃO INTERROMPIDA!");
        EXPECT_EQ(janela_.rows[1].imagem, ExportView::DadosIncorretos);
        EXPECT_EQ(lido(pasta() + "BALANCETE_03.ZIP"), bom);
        EXPECT_EQ(QDir(pasta()).entryList({"*.ZIP", ".ordax-zip*"}, QDir::Files | QDir::Hidden),
                  QStringList{"BALANCETE_03.ZIP"});
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM LOG_PRESTACAO_CONTAS").toInt(), 0);
        EXPECT_FALSE(kit_->arquivoAberto());
        EXPECT_EQ(arquivosAbertosEm(saida_), QStringList{});
    }
}

// A court file swapped, while the run writes it, for a huge sparse file at its name: the run
// counts the lines it wrote rather than reading what stands there, ends at once naming the file,
// tells no success and packs nothing; the file put there stays as it was.
TEST_F(RunTest, ACourtFileSwappedForAHugeFileIsNamedNotRead) {
    const QByteArray bom = arquivoBom();
    const QString rec = pasta() + "REC0325.TXT";
    constexpr qint64 kTiB = qint64(1) << 40;
    for (Escritor& e : run_->escritoresMensais)
        if (e.codigo == "REC")
            e.gera = [&](ContextoGeracao& k) {
                k.kit.NomeArquivo = "REC" + k.kit.MesAno;
                if (!k.kit.Criar_Arquivo()) return;
                k.kit.Grava_Linha("10" + k.kit.Ret("N", "1", 6));
                ASSERT_TRUE(QFile::rename(rec, pasta() + "rec-aparte.txt"));
                QFile grande(rec);
                ASSERT_TRUE(grande.open(QIODevice::WriteOnly));
                ASSERT_EQ(::ftruncate(grande.handle(), kTiB), 0);
                grande.close();
                k.kit.Fechar_Arquivo(6);
            };
    EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Falhou);
    ASSERT_FALSE(dialogs_.shown().empty());
    const QString texto = dialogs_.last().text;
    EXPECT_TRUE(texto.startsWith("O arquivo \"" + rec + "\" foi trocado")) << texto.toStdString();
    EXPECT_TRUE(texto.endsWith("Geração interrompida!")) << texto.toStdString();
    for (const QString& t : textosMostrados()) EXPECT_FALSE(t.contains("Sucesso")) << t.toStdString();
    ASSERT_EQ(janela_.rows.size(), 2u);
    EXPECT_EQ(janela_.rows[1].status, "GERAÇÃO INTERROMPIDA!");
    EXPECT_EQ(janela_.rows[1].linhas, 2);  // the line written and the closing one
    EXPECT_EQ(QFileInfo(rec).size(), kTiB);
    EXPECT_EQ(lido(pasta() + "BALANCETE_03.ZIP"), bom);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM LOG_PRESTACAO_CONTAS").toInt(), 0);
    QFile::remove(rec);
}

// A document swapped for a huge sparse file as the packing starts is named, not read through: the
// run ends without success and the earlier archive stays; the packing's bar and label never pass
// 100 %. A packing that reads it through is stopped, so that the test ends all the same.
TEST_F(RunTest, ADocumentSwappedForAHugeFileIsNamedAndTheBarNeverPassesItsEnd) {
    const QByteArray bom = arquivoBom();
    coloca({{"anexo.doc", "anexo da remessa"}});
    const QString anexo = pasta() + "anexo.doc";
    constexpr qint64 kTiB = qint64(1) << 40;
    bool trocado = false;
    compartilhada::defineGanchoCriacao([&](int, const QByteArray& nome) {
        if (trocado || !nome.startsWith(QByteArray(zipper::kPrefixoTemporario) + "BALANCETE_03")) return;
        QFile enorme(pasta() + "enorme");
        ASSERT_TRUE(enorme.open(QIODevice::WriteOnly));
        ASSERT_EQ(::ftruncate(enorme.handle(), kTiB), 0);
        enorme.close();
        trocado = ::rename(QFile::encodeName(enorme.fileName()).constData(), QFile::encodeName(anexo).constData()) == 0;
    });
    const auto desfaz = qScopeGuard([] { compartilhada::defineGanchoCriacao(nullptr); });
    const QRegularExpression percentual(QStringLiteral("\\((\\d+)%\\)$"));
    qint64 maior = 0;
    const auto olha = [&] {
        const auto m = percentual.match(janela_.registro);
        if (m.hasMatch()) maior = std::max(maior, m.captured(1).toLongLong());
    };
    int eventos = 0;
    janela_.aoProcessarEventos = [&] {
        olha();
        if (janela_.registro.startsWith("Compactando") && (janela_.parcial > 100 || ++eventos > 500))
            kit_->GeracaoCancelada = true;
    };
    const auto calaJanela = qScopeGuard([this] { janela_.aoProcessarEventos = nullptr; });
    EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido);
    olha();
    EXPECT_TRUE(trocado);
    EXPECT_LE(janela_.parcial, 100);
    EXPECT_LE(maior, 100);
    for (const QString& t : textosMostrados()) EXPECT_FALSE(t.contains("Sucesso")) << t.toStdString();
    ASSERT_FALSE(dialogs_.shown().empty());
    EXPECT_EQ(dialogs_.last().text.toStdString(),
              ("Não foi possível zipar os arquivos!!\rOs mesmos deverão ser zipados manualmente\r\rO arquivo " +
               anexo + " mudou enquanto era compactado (16 bytes ao ser listado, " + QString::number(kTiB) +
               " bytes ao ser aberto para compactar): outro programa ou outra estação gravou nele. O arquivo "
               "compactado não foi gravado")
                  .toStdString());
    EXPECT_EQ(lido(pasta() + "BALANCETE_03.ZIP"), bom);
    EXPECT_TRUE(QDir(pasta()).entryList({".ordax-zip-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
    QFile::remove(anexo);
}

// The output folder renamed away and a new one made at its name while the run writes: the
// bank-balance register the run has not written yet when it ends goes into the folder it held,
// before it lets it go, and nothing is written at the path afterwards (when the registers go).
TEST_F(RunTest, TheBalanceRegisterLeftToWriteGoesToTheFolderHeld) {
    opcoes_.marcarTodos = true;
    const QString movida = dir_.path() + "/saida-movida/";
    for (Escritor& e : run_->escritoresMensais)
        if (e.codigo == "REC")
            e.gera = [&](ContextoGeracao& k) {
                ASSERT_TRUE(QFile::rename(QDir::cleanPath(saida_), QDir::cleanPath(movida)));
                ASSERT_TRUE(QDir().mkpath(saida_));
                for (const char* fonte : {"000011", "000022"})
                    k.registros.Soma_Fonte_Recurso("02", "01", "001", "1234", "5678", "9", "1", fonte, "ENT", "REC",
                                                   db::Decimal(100, 0));
                throw ErroArquivoPasta("falha do escritor");
            };
    EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Falhou);
    run_.reset();
    EXPECT_TRUE(lido(movida + "FONTES_RECURSOS.XML").contains("000022"));
    EXPECT_FALSE(QFile::exists(saida_ + "FONTES_RECURSOS.XML"));
    EXPECT_EQ(conteudoDe(saida_), QStringList{});
}

// The data folder renamed away and a new one made at its name right as the annual run takes its
// hold there: the saved choices are read and written in the folder held, never at the path.
TEST_F(RunTest, TheSavedChoicesGoToTheDataFolderHeld) {
    opcoesAnuais();
    const QString movida = dir_.path() + "/dados-movida/";
    grava(dados_ + QString::fromLatin1(kArquivoParametros), "[OUTRO]\r\nCHAVE=do usuário\r\n");
    struct stat dados {};
    ASSERT_EQ(::stat(QFile::encodeName(dados_).constData(), &dados), 0);
    bool trocada = false;
    compartilhada::defineGanchoCriacao([&](int fd, const QByteArray& nome) {
        struct stat st {};
        if (trocada || !nome.contains(PossePasta::kArquivo) || ::fstat(fd, &st) != 0 || st.st_ino != dados.st_ino)
            return;
        trocada = true;
        ASSERT_TRUE(QFile::rename(QDir::cleanPath(dados_), QDir::cleanPath(movida)));
        ASSERT_TRUE(QDir().mkpath(dados_));
    });
    const auto desfaz = qScopeGuard([] { compartilhada::defineGanchoCriacao(nullptr); });
    EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido)
        << textosMostrados().join(" | ").toStdString();
    ASSERT_TRUE(trocada);
    const QByteArray salvo = lido(movida + QString::fromLatin1(kArquivoParametros));
    EXPECT_TRUE(salvo.startsWith("[OUTRO]\r\nCHAVE=do usuário\r\n")) << salvo.toStdString();
    EXPECT_TRUE(salvo.contains("CAMINHO=" + QFile::encodeName(saida_))) << salvo.toStdString();
    EXPECT_FALSE(QFile::exists(dados_ + QString::fromLatin1(kArquivoParametros)));
}

TEST(ParametrosKavro, RoundTripAndDefaults) {
    QTemporaryDir dir;
    const QString file = dir.filePath("KAVROPARAM.INI");
    const ParametrosKavro padrao = ParametrosKavro::Le(file);
    EXPECT_EQ(padrao.COMBOTIPO, 1);
    EXPECT_EQ(padrao.COMBOTIPOENT, 0);
    EXPECT_TRUE(padrao.CHECKZIPAR);
    EXPECT_EQ(padrao.COMBODESCREXTRA, 2);
    EXPECT_FALSE(padrao.CHECKFAZREG93);

    ParametrosKavro p;
    p.CAMINHO = "/saída/ordax/";
    p.EDTORGAO = "02";
    p.EDTUNIDADE = "01";
    p.COMBOTIPO = 0;
    p.COMBOMES = 5;
    p.COMBOTIPOENT = 3;
    p.CHECKZIPAR = false;
    p.CHECKDOTACAO = true;
    p.COMBODESCREXTRA = 1;
    p.CHECKFAZREG93 = true;
    p.Grava(file);
    const ParametrosKavro q = ParametrosKavro::Le(file);
    EXPECT_EQ(q.CAMINHO, p.CAMINHO);
    EXPECT_EQ(q.EDTORGAO, "02");
    EXPECT_EQ(q.EDTUNIDADE, "01");
    EXPECT_EQ(q.COMBOTIPO, 0);
    EXPECT_EQ(q.COMBOMES, 5);
    EXPECT_EQ(q.COMBOTIPOENT, 3);
    EXPECT_FALSE(q.CHECKZIPAR);
    EXPECT_TRUE(q.CHECKDOTACAO);
    EXPECT_EQ(q.COMBODESCREXTRA, 1);
    EXPECT_TRUE(q.CHECKFAZREG93);

    QFile f(file);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write("[KAVRO]\r\nCOMBOTIPO=x\r\nCHECKZIPAR=talvez\r\n\x01\x02\xff garbage");
    f.close();
    const ParametrosKavro r = ParametrosKavro::Le(file);
    EXPECT_EQ(r.COMBOTIPO, 1);
    EXPECT_TRUE(r.CHECKZIPAR);
}

// Two holds of one folder in one process, as two export windows would take it: the second is refused
// with the first's holder until the first lets it go.
TEST(PossePastaTest, ASecondHoldIsRefusedUntilTheFirstIsLetGo) {
    QTemporaryDir dir;
    PossePasta primeira(dir.path()), segunda(dir.path());
    ASSERT_TRUE(primeira.toma());
    EXPECT_TRUE(primeira.valida());
    EXPECT_FALSE(segunda.toma());
    EXPECT_EQ(segunda.ocupante().processo, qint64(::getpid()));
    EXPECT_EQ(segunda.ocupante().estacao, PossePasta::estacaoAtual());
    primeira.libera();
    EXPECT_FALSE(QFile::exists(dir.filePath(".ordax-posse")));
    ASSERT_TRUE(segunda.toma());
    EXPECT_FALSE(primeira.valida());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{".ordax-posse"});
}

// With "Zipar" unticked, a look-up of a court file that the share does not answer for a moment, as
// the file is closed or at the run's end, is tried again with the window answering, and the run ends
// in success. One that lasts is told as a file that could not be checked, with why, never as one that
// another program or workstation changed; the run is not recorded and leaves no hold. "Fechar" pressed
// while a look-up (of a court file as it is created or closed, or of the hold before the next writer)
// waits to be tried again ends the run there, cancelled.
TEST_F(RunTest, ALookUpOfACourtFileThatFailsIsTriedAgainOrToldAsIs) {
    opcoes_.zipar = false;
    enum Quando { AoCriar, AoFechar, NoFim, NaReserva };
    const QString aoFechar = "Não foi possível conferir o arquivo \"" + pasta() +
                             "REC0325.TXT\" logo depois de gravado (erro de leitura no disco ou na rede): não se sabe "
                             "se o que está com esse nome é o que esta geração gravou. Gere os arquivos novamente."
                             "\r\rGeração interrompida!";
    const QString noFim = "Não foi possível conferir se o arquivo abaixo ainda é o que esta geração gravou:\r- " +
                          pasta() + "REC0325.TXT (erro de leitura no disco ou na rede)\r\rGere os arquivos novamente."
                                    "\r\rGeração interrompida!";
    const struct {
        const char* caso;
        Quando quando;
        int falhas;
        bool fechar;
        ExecucaoGeracao::Resultado resultado;
        QStringList textos;
    } casos[] = {
        {"uma falha ao fechar", AoFechar, 1, false, ExecucaoGeracao::Resultado::Concluido, {"Arquivos Gerados com Sucesso!"}},
        {"duas falhas no fim", NoFim, 2, false, ExecucaoGeracao::Resultado::Concluido, {"Arquivos Gerados com Sucesso!"}},
        {"falha duradoura ao fechar", AoFechar, -1, false, ExecucaoGeracao::Resultado::Falhou, {aoFechar}},
        {"falha duradoura no fim", NoFim, -1, false, ExecucaoGeracao::Resultado::Falhou, {noFim}},
        {"Fechar enquanto espera, ao criar", AoCriar, -1, true, ExecucaoGeracao::Resultado::Cancelado, {}},
        {"Fechar enquanto espera, ao fechar", AoFechar, -1, true, ExecucaoGeracao::Resultado::Cancelado, {}},
        {"Fechar enquanto espera, no fim", NoFim, -1, true, ExecucaoGeracao::Resultado::Cancelado, {}},
        {"Fechar enquanto espera, na reserva", NaReserva, -1, true, ExecucaoGeracao::Resultado::Cancelado, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QDir(pasta()).removeRecursively();
        // With "Fechar", a wait that only "Fechar" ends in the test's time.
        ConsultasQueFalham share(c.quando == NaReserva ? ".ordax-posse" : "REC0325.TXT", ConsultasQueFalham::Exato, EIO,
                                 c.fechar ? 600000 : 20);
        const auto arma = [&] { share.restantes = c.falhas; };
        for (Escritor& e : run_->escritoresMensais)
            if (e.codigo == "REC")
                e.gera = [&](ContextoGeracao& k) {
                    if (c.quando == AoCriar) arma();
                    escritorSimples(k, "REC", false, [&] {
                        if (c.quando == AoFechar) arma();
                    });
                    if (c.quando == NaReserva) arma();
                };
        run_->escritoresMensais.back().gera = [&](ContextoGeracao&) {
            if (c.quando == NoFim) arma();
        };
        // The window answers while a look-up waits to be tried again; "Fechar" is pressed then.
        int consultasNoFechar = 0;
        std::atomic<bool> esperando{false}, respondeuEsperando{false};
        share.aoConsultar = [&] { esperando = share.restantes != 0; };
        janela_.aoProcessarEventos = [&] {
            if (!esperando) return;
            respondeuEsperando = true;
            if (c.fechar && !kit_->GeracaoCancelada) {
                kit_->GeracaoCancelada = true;
                consultasNoFechar = share.consultas;
                // The share answers again as the run lets its hold go.
                share.restantes = 0;
            }
        };
        const qint64 registros = db().scalar("SELECT COUNT(*) FROM LOG_PRESTACAO_CONTAS").toLongLong();
        dialogs_.clear();
        EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), c.resultado);
        janela_.aoProcessarEventos = nullptr;
        EXPECT_EQ(textosMostrados(), c.textos);
        EXPECT_TRUE(respondeuEsperando);
        if (c.fechar && c.quando != NaReserva) {
            EXPECT_EQ(share.consultas, consultasNoFechar) << "tried again after Fechar";
        }
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM LOG_PRESTACAO_CONTAS").toLongLong(),
                  registros + (c.resultado == ExecucaoGeracao::Resultado::Concluido ? 1 : 0));
        if (c.quando == AoCriar) {
            EXPECT_FALSE(QFile::exists(pasta() + "REC0325.TXT"));
        } else {
            EXPECT_EQ(lido(pasta() + "REC0325.TXT").left(2), "10");
        }
        EXPECT_FALSE(QFile::exists(pasta() + ".ordax-posse"));
        EXPECT_TRUE(janela_.confirmar);
    }
}

// A folder whose file system has neither the exclusive rename nor hard links cannot be held safely:
// the run says so, and to choose another disk or share, before it writes anything; never that the
// folder may not be written.
TEST_F(RunTest, AFolderWhereTheHoldCannotBePublishedSafelyIsRefusedSayingSo) {
    compartilhada::Compartilhamento c;
    c.semRenomeacaoExclusiva = true;
    c.semLinks = true;
    CompartilhamentoSimulado share(std::move(c));
    QDir().mkpath(pasta());
    dialogs_.clear();
    EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Falhou);
    EXPECT_EQ(textosMostrados(),
              QStringList{"A pasta \"" + pasta() + "\" não pode ser reservada para esta geração: o sistema de arquivos "
                          "dela não permite que este programa a reserve com segurança (não tem renomeação exclusiva "
                          "nem links físicos). Nenhum arquivo desta pasta foi gravado ou apagado. Escolha uma pasta em "
                          "outro disco ou compartilhamento e gere os arquivos novamente.\r\rGeração interrompida!"});
    EXPECT_EQ(QDir(pasta()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
    EXPECT_FALSE(QFile::exists(dados_ + QString::fromLatin1(kArquivoParametros)));
    EXPECT_TRUE(janela_.confirmar);
}

// After the archive is put in place the run's text files go, each only while it is still the file the
// run closed: one replaced meanwhile by another program is left as it is and named in the log, and the
// run ends in success with that warning (the archive holds what the run wrote).
TEST_F(RunTest, AfterPackingOnlyWhatTheRunClosedIsRemoved) {
    ExecucaoGeracao::AposZipar = [this] {
        grava(pasta() + "REC0325.TXT.novo", "de outro programa");
        ::rename(QFile::encodeName(pasta() + "REC0325.TXT.novo").constData(),
                 QFile::encodeName(pasta() + "REC0325.TXT").constData());
    };
    const auto desfaz = qScopeGuard([] { ExecucaoGeracao::AposZipar = nullptr; });
    dialogs_.clear();
    EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido);
    EXPECT_EQ(textosMostrados(),
              QStringList{"Concluido com Sucesso, porem, existem Arquivos Gerados com Advertências!"});
    EXPECT_EQ(lido(pasta() + "REC0325.TXT"), "de outro programa");
    EXPECT_FALSE(QFile::exists(pasta() + "IDE.TXT"));
    EXPECT_TRUE(entradasConferidas({}).contains("REC0325.TXT"));
    QStringList descricoes;
    for (kit_->CdsLog.first(); !kit_->CdsLog.eof(); kit_->CdsLog.next())
        descricoes << kit_->CdsLog.fieldByName("DESCRICAO").asString().trimmed();
    EXPECT_EQ(descricoes, QStringList{"O arquivo \"" + pasta() + "REC0325.TXT\" não foi apagado depois de compactado: o "
                                      "que está com esse nome não é mais o arquivo que esta geração gravou e compactou: "
                                      "outro programa ou outra estação o trocou depois."});
}

// A renewal of the hold that cannot write it (a share that forces a file's mode) is written to the
// run's log as a warning the first time, with why, and the run goes on while renewals work again.
// Renewals failing for the lease's span end the run before its next file, saying for how long and
// why; it is not recorded, and its hold is removed.
TEST_F(RunTest, ARenewalThatFailsIsLoggedAndOneThatKeepsFailingEndsTheRun) {
    PossePasta::definePeriodoRenovacao(20);
    const auto restaura = qScopeGuard([] { PossePasta::definePeriodoRenovacao(0); });
    opcoes_.zipar = false;
    const QString posse = pasta() + ".ordax-posse";
    const QString falhou = "o arquivo de reserva \"" + posse + "\" não pôde ser gravado: sem permissão de gravação do arquivo";
    const struct {
        const char* caso;
        bool dura;
    } casos[] = {{"uma renovação falha", false}, {"as renovações falham pelo prazo", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QDir(pasta()).removeRecursively();
        ConsultasQueFalham share(".ordax-posse");
        bool depois = false;
        for (Escritor& e : run_->escritoresMensais) {
            if (e.codigo == "REC")
                e.gera = [&](ContextoGeracao& k) {
                    escritorSimples(k, "REC", false);
                    ASSERT_EQ(::chmod(QFile::encodeName(posse).constData(), 0444), 0);
                    // A renewal looks the hold up and opens it, then writes; one that ended well lists the
                    // folder. Four of these steps after the change: a renewal that wrote after it has ended.
                    const int antes = share.consultas;
                    for (int i = 0; i < 6000 && share.consultas < antes + 4; ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    ASSERT_GE(share.consultas, antes + 4);
                    if (c.dura)
                        PossePasta::avancaRelogio(PossePasta::prazoRenovacaoMs());
                    else
                        ASSERT_EQ(::chmod(QFile::encodeName(posse).constData(), 0644), 0);
                };
            if (e.codigo == "ARE") e.gera = [&depois](ContextoGeracao&) { depois = true; };
        }
        const qint64 registros = db().scalar("SELECT COUNT(*) FROM LOG_PRESTACAO_CONTAS").toLongLong();
        dialogs_.clear();
        ExecucaoGeracao::Resultado resultado;
        {
            const SemPassarPermissoes semPassar;
            if (::geteuid() == 0 && !semPassar.ok()) GTEST_SKIP() << "sem como recusar a gravação a este processo";
            resultado = run_->BtnConfirmaClick(opcoes_);
        }
        QStringList descricoes;
        for (kit_->CdsLog.first(); !kit_->CdsLog.eof(); kit_->CdsLog.next())
            if (kit_->CdsLog.fieldByName("ARQUIVO").asString().trimmed() == ".ordax-posse")
                descricoes << kit_->CdsLog.fieldByName("DESCRICAO").asString().trimmed();
        ASSERT_EQ(descricoes.size(), 1) << descricoes.join(" | ").toStdString();
        EXPECT_TRUE(descricoes[0].startsWith("A reserva da pasta \"" + pasta() + "\" para esta geração não pôde ser "
                                             "renovada às "))
            << descricoes[0].toStdString();
        EXPECT_TRUE(descricoes[0].endsWith(": " + falhou + ". A geração continua enquanto a reserva for renovada; se "
                                           "as renovações falharem por 4 minutos seguidos, ela é interrompida."))
            << descricoes[0].toStdString();
        if (c.dura) {
            EXPECT_EQ(resultado, ExecucaoGeracao::Resultado::Falhou);
            EXPECT_EQ(textosMostrados(),
                      QStringList{"A reserva da pasta \"" + pasta() + "\" para esta geração (o arquivo oculto \"" + posse +
                                  "\") não pôde ser renovada por 4 minutos: " + falhou +
                                  ". Logo outra estação poderia considerá-la abandonada e reservar a pasta; por isso "
                                  "esta geração parou antes disso.\r\rGere os arquivos novamente.\r\rGeração interrompida!"});
            EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM LOG_PRESTACAO_CONTAS").toLongLong(), registros);
            EXPECT_FALSE(depois);
        } else {
            EXPECT_EQ(resultado, ExecucaoGeracao::Resultado::Concluido);
            EXPECT_EQ(textosMostrados(),
                      QStringList{"Concluido com Sucesso, porem, existem Arquivos Gerados com Advertências!"});
            EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM LOG_PRESTACAO_CONTAS").toLongLong(), registros + 1);
            EXPECT_TRUE(depois);
        }
        EXPECT_FALSE(QFile::exists(posse));
    }
}

// The chosen output folder that the share does not answer for is asked again, and told as such when
// it keeps not answering, never as a folder that does not exist; nothing is written.
TEST_F(RunTest, AChosenFolderThatDoesNotAnswerIsToldAsSuch) {
    ConsultasQueFalham share(QFile::encodeName(QDir::cleanPath(saida_)));
    share.restantes = -1;
    dialogs_.clear();
    janela_.acoes.clear();
    EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Parado);
    EXPECT_EQ(share.consultas, compartilhada::kTentativas);
    EXPECT_EQ(textosMostrados(), QStringList{"Não foi possível ver a pasta \"" + saida_ + "\", onde os arquivos serão "
                                             "gerados: erro de leitura no disco ou na rede.\r\rConfira a conexão com a "
                                             "pasta e confirme novamente."});
    EXPECT_FALSE(janela_.acoes.contains("abreDialogoPasta"));
    EXPECT_FALSE(QDir(pasta()).exists());
    // Answering again at the next try: the run goes on.
    share.restantes = 1;
    dialogs_.clear();
    EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido);
    EXPECT_EQ(textosMostrados(), QStringList{"Arquivos Gerados com Sucesso!"});
}

// The chosen output folder that cannot be opened for a lasting reason is told with why, at once and
// never as a missing folder; only one that is not there opens the folder chooser. Nothing is written.
TEST_F(RunTest, AChosenFolderThatCannotBeOpenedIsToldWhy) {
    const QString inexistente = "Local onde o Arquivo será gerado Inexistente!";
    const struct {
        const char* caso;
        int erro;
        QString texto;
        bool escolhe;
    } casos[] = {
        {"sem permissão", EACCES,
         "Não foi possível ver a pasta \"" + saida_ +
             "\", onde os arquivos serão gerados: sem permissão de leitura da pasta.\r\rConfira o acesso à "
             "pasta, ou escolha outra, e confirme novamente.",
         false},
        {"não existe", ENOENT, inexistente, true},
        {"não é uma pasta", ENOTDIR, inexistente, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ConsultasQueFalham share(QFile::encodeName(QDir::cleanPath(saida_)), ConsultasQueFalham::Exato,
                                 c.erro);
        share.restantes = -1;
        dialogs_.clear();
        janela_.acoes.clear();
        EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Parado);
        EXPECT_EQ(share.consultas, 1);
        EXPECT_EQ(textosMostrados(), QStringList{c.texto});
        EXPECT_EQ(janela_.acoes.contains("abreDialogoPasta"), c.escolhe);
        EXPECT_FALSE(QDir(pasta()).exists());
        EXPECT_FALSE(QFile::exists(dados_ + QString::fromLatin1(kArquivoParametros)));
    }
}

// A folder of the run that cannot be made or opened is named with why, never as a hold that could not
// be written (none was tried); a hold that cannot be looked at as the run starts is told as such, never
// as a file to remove by hand (there may be none). Nothing is written and no folder is left held.
TEST_F(RunTest, AFolderOrHoldThatCannotBeOpenedIsNamedWithWhy) {
    const QString dados = QDir::cleanPath(dados_);
    const QString confira =
        "\r\rConfira a conexão com a pasta e o acesso a ela e gere os arquivos novamente."
        "\r\rGeração interrompida!";
    const struct {
        const char* caso;
        bool anual;
        QByteArray alvo;  // whose look-ups and opens fail
        int erro;
        bool imutavel;  // the chosen folder refuses a new folder
        ExecucaoGeracao::Resultado resultado;
        QString texto;
    } casos[] = {
        {"pasta do conjunto sem permissão", false, "BALANCETE", EACCES, false,
         ExecucaoGeracao::Resultado::Falhou,
         "Não foi possível abrir a pasta \"" + saida_ +
             "BALANCETE\": sem permissão de leitura da pasta. Nenhum arquivo desta pasta foi gravado ou "
             "apagado." +
             confira},
        {"pasta de dados que não responde", true, QFile::encodeName(dados), EIO, false,
         ExecucaoGeracao::Resultado::Falhou,
         "Não foi possível abrir a pasta de dados \"" + dados +
             "\": erro de leitura no disco ou na rede. Nenhum arquivo desta pasta foi gravado ou apagado." +
             confira},
        {"reserva que não pôde ser consultada", false, ".ordax-posse", EIO, false,
         ExecucaoGeracao::Resultado::Parado,
         "A pasta \"" + pasta() +
             "\" não pôde ser reservada para esta geração de arquivos: o arquivo de reserva \"" + pasta() +
             ".ordax-posse\" não pôde ser lido: erro de leitura no disco ou na rede.\r\rNão se sabe se "
             "outra geração está em andamento nesta pasta. Nenhum arquivo desta pasta foi gravado ou "
             "apagado.\rConfira a conexão com a pasta e o acesso a ela e confirme novamente, ou escolha "
             "outra pasta."},
        {"pasta do conjunto que não pôde ser criada", false, QByteArray(), 0, true,
         ExecucaoGeracao::Resultado::Falhou,
         "Não foi possível criar a pasta \"" + saida_ +
             "BALANCETE\", onde os arquivos seriam gerados: sem permissão de gravação na pasta.\r\rConfira "
             "a conexão com a pasta \"" +
             QDir::cleanPath(saida_) +
             "\" e o acesso a ela e gere os arquivos novamente.\r\rGeração interrompida!"},
    };
    const OpcoesGeracao mensais = opcoes_;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        opcoes_ = mensais;
        if (c.anual) opcoesAnuais();
        const QString conjunto = saida_ + (c.anual ? "PPA_LDO_LOA/" : "BALANCETE/");
        QDir(pasta()).removeRecursively();
        ConsultasQueFalham share(c.alvo, ConsultasQueFalham::Exato, c.erro);
        share.restantes = -1;
        if (c.imutavel) {
            ASSERT_TRUE(Imutavel(saida_, true)) << "sem suporte ao atributo imutável";
        }
        const auto libera = qScopeGuard([&] {
            if (c.imutavel) Imutavel(saida_, false);
        });
        dialogs_.clear();
        EXPECT_EQ(run_->BtnConfirmaClick(opcoes_), c.resultado);
        EXPECT_EQ(textosMostrados(), QStringList{c.texto});
        EXPECT_FALSE(QFile::exists(conjunto + ".ordax-posse"));
        EXPECT_FALSE(QFile::exists(dados_ + ".ordax-posse"));
        EXPECT_FALSE(QFile::exists(dados_ + QString::fromLatin1(kArquivoParametros)));
        EXPECT_TRUE(janela_.rows.empty());
        EXPECT_TRUE(janela_.confirmar);
    }
}
