#include "export/execucao_geracao.h"
#include "data/data_module.h"
#include "export/parametros_kavro.h"
#include "platform/widgets/scripted_dialogs.h"
#include "platform/zip/zip_folder.h"
#include "qt_printers.h"
#include "recording_view.h"
#include "run_fixture.h"
#include "test_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
};

// One record per row of a query, as the real writers do.
void escritorSimples(ContextoGeracao& c, const QString& codigo, bool anual) {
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
    opcoes_.tipo = 0;
    opcoes_.textoTipo = "SUBANEXO I - PPA - LDO - LOA";
    opcoes_.textoMes.clear();
    opcoes_.indiceMes = -1;
    opcoes_.textoEntidade.clear();
    opcoes_.zipar = false;
    ASSERT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido);
    const QString pasta = saida_ + "PPA_LDO_LOA/";
    EXPECT_EQ(QDir(pasta).entryList(QDir::Files), (QStringList{"IDE.TXT", "REC2025.TXT"}));
    EXPECT_EQ(kit_->EmpresaGeracao, "1");  // the entity of court type 1
    auto rows = db().queryAll("SELECT MES_REF, EMPRESA FROM LOG_PRESTACAO_CONTAS");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0][0].isNull());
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
    opcoes_.tipo = 0;
    opcoes_.textoTipo = "SUBANEXO I - PPA - LDO - LOA";
    opcoes_.textoMes.clear();
    opcoes_.indiceMes = -1;
    opcoes_.textoEntidade.clear();
    ASSERT_EQ(run_->BtnConfirmaClick(opcoes_), ExecucaoGeracao::Resultado::Concluido);

    EXPECT_TRUE(QFile::exists(saida_ + "BALANCETE/REC0325.TXT"));
    EXPECT_TRUE(QFile::exists(saida_ + "PPA_LDO_LOA/REC2025.TXT"));
    const QDir pai = QFileInfo(semBarra).dir();
    const QString nome = QFileInfo(semBarra).fileName();
    EXPECT_EQ(pai.entryList({nome + "*"}, QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{nome});
}

TEST_F(RunTest, ClosingDuringTheRunStopsBeforeTheNextFile) {
    for (Escritor& e : run_->escritoresMensais)
        if (e.codigo == "IDE") {
            auto ide = e.gera;
            e.gera = [ide](ContextoGeracao& c) {
                ide(c);
                c.kit.GeracaoCancelada = true;  // "Fechar" pressed while IDE was written
            };
        }
    run_->BtnConfirmaClick(opcoes_);
    ASSERT_EQ(janela_.rows.size(), 1u);
    EXPECT_EQ(janela_.rows[0].arquivo, "IDE.TXT");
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
