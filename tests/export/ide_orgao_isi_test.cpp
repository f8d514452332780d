#include "export/writers/ide_orgao_isi.h"
#include "court_fixture.h"
#include "data/data_module.h"
#include "export/execucao_geracao.h"
#include "export/tabelas_tce.h"
#include "platform/widgets/scripted_dialogs.h"
#include "recording_view.h"
#include "run_fixture.h"
#include "test_database.h"
#include "writer_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using courttest::LogRow;

using Janela = JanelaTeste;

// A municipality (court code 9047, year 2025) with five entities and their managers:
//  1 prefeitura, organ 02: everything in order;
//  2 câmara, organ 01: no authority CPF; its manager has a bad CPF, no neighbourhood, no end of
//    term and a telephone without area code;
//  3 health fund, organ 05: organ type 2 where the court's table says 3, no CNPJ, a bad authority
//    CPF and no manager (only an accountant);
//  4 institute extinct in 2024: left out of the annual organ file;
//  5 consortium extinct during 2025, sharing organ 02 with the prefeitura, without organ type.
void preparaMunicipio(db::Connection& c) {
    c.execute(
        "INSERT INTO CADCLI (CLNT1, EST, COD_MUNIC, MEXER, EMPRESA, CONTATCE) "
        "VALUES ('MUNICÍPIO DE SÃO JOÃO DO PIQUIRI', 'MS', 9047, '2025', 1, 'S')");
    c.execute(
        "INSERT INTO TABEMPRESA (EMPRESA, NOME, CGC, CODAUDESP, COD_UNID, TIPO_TCE, CPF_AUTORID) VALUES "
        "(1, 'PREFEITURA MUNICIPAL DE SÃO JOÃO DO PIQUIRI', '12.345.678/0001-95', 2, 1, 2, "
        "'529.982.247-25')");
    c.execute(
        "INSERT INTO TABEMPRESA (EMPRESA, NOME, CGC, CODAUDESP, COD_UNID, TIPO_TCE) VALUES "
        "(2, 'CÂMARA MUNICIPAL DE SÃO JOÃO DO PIQUIRI', '23.456.789/0001-03', 1, 1, 1)");
    c.execute(
        "INSERT INTO TABEMPRESA (EMPRESA, NOME, CODAUDESP, COD_UNID, TIPO_TCE, CPF_AUTORID) VALUES "
        "(3, 'FUNDO MUNICIPAL DE SAÚDE', 5, 1, 2, '111.222.333-44')");
    c.execute(
        "INSERT INTO TABEMPRESA (EMPRESA, NOME, CODAUDESP, COD_UNID, TIPO_TCE, CPF_AUTORID, DATA_EXT) VALUES "
        "(4, 'INSTITUTO EXTINTO', 9, 1, 4, '529.982.247-25', '2024-06-30')");
    c.execute(
        "INSERT INTO TABEMPRESA (EMPRESA, NOME, CODAUDESP, COD_UNID, CPF_AUTORID, DATA_EXT) VALUES "
        "(5, 'CONSÓRCIO INTERMUNICIPAL', 2, 1, '153.509.460-56', '2025-05-31')");
    c.execute(
        "INSERT INTO RESPONSAVEIS (CODIGO, EMPRESA, NOME, CARGO, CPF, TIPO_RELAT) VALUES "
        "(1, 1, 'PAULO HENRIQUE MENDES', 'CONTADOR', '153.509.460-56', 'CONTADOR')");
    c.execute(
        "INSERT INTO RESPONSAVEIS (CODIGO, EMPRESA, NOME, CARGO, CPF, ENDERECO, NUMERO, BAIRRO, CEP, "
        "MUNICIPIO, "
        "ESTADO, DDDFONE, FONE, EMAIL, DATA_INICIO, DATA_FIM, TIPO_RELAT) VALUES "
        "(2, 1, 'ANTÔNIO CARLOS DA SILVA', 'PREFEITO MUNICIPAL', '529.982.247-25', 'RUA DAS ACÁCIAS', '100', "
        "'CENTRO', '79990000', 'SÃO JOÃO DO PIQUIRI', 'MS', '67', '33334444', 'prefeito@piquiri.example', "
        "'2021-01-01', '2028-12-31', 'GESTOR')");
    c.execute(
        "INSERT INTO RESPONSAVEIS (CODIGO, EMPRESA, NOME, CARGO, CPF, ENDERECO, NUMERO, CEP, MUNICIPIO, "
        "ESTADO, "
        "FONE, EMAIL, DATA_INICIO, TIPO_RELAT) VALUES "
        "(3, 2, 'MARIA APARECIDA SOUZA', 'PRESIDENTE DA CÂMARA', '123.456.789-00', 'AVENIDA BRASIL', '1234', "
        "'79990000', 'SÃO JOÃO DO PIQUIRI', 'MS', '33334444', 'camara@piquiri.example', '2025-01-01', "
        "'GESTOR')");
    c.execute(
        "INSERT INTO RESPONSAVEIS (CODIGO, EMPRESA, NOME, CARGO, CPF, TIPO_RELAT) VALUES "
        "(4, 3, 'RENATA ALVES', 'CONTADORA', '529.982.247-25', 'CONTADOR')");
    c.execute(
        "INSERT INTO PPA_CADASTRO (CODLEI, MODULO, TIPO_LANC, ANOINI, ANOFIM) VALUES (1, 'PPA', 'NV', 2022, "
        "2025)");
    c.execute(
        "INSERT INTO PPA_CADASTRO (CODLEI, MODULO, TIPO_LANC, ANOINI, ANOFIM) VALUES (2, 'LDO', 'NV', 2025, "
        "2025)");
    for (int e = 1; e <= 3; ++e)
        c.execute(QStringLiteral(
                      "INSERT INTO TCE_ENVIO (UF, EMPRESA, ANO, MES, DTENVIO) VALUES ('MS', %1, 2025, 2, "
                      "'2025-03-10')")
                      .arg(e));
}

QByteArray leArquivo(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo " + caminho.toUtf8() + ">");
}

QString golden(const QString& caso, const QString& arquivo) {
    return QStringLiteral(ORDAX_GOLDEN_DIR) + QStringLiteral("/ide_orgao_isi/") + caso + u'/' + arquivo;
}

// Log rows as comparable text: status, file, field, line and description.
std::vector<std::string> texto(const std::vector<LogRow>& rows) {
    std::vector<std::string> t;
    for (const LogRow& r : rows)
        t.push_back(QStringLiteral("%1 | %2 | %3 | %4 | %5")
                        .arg(r.status, r.tipoArquivo, r.arquivo)
                        .arg(r.registro)
                        .arg(r.descricao)
                        .toStdString());
    return t;
}

std::vector<std::string> logDe(GeraOrdax& g) {
    return texto(courttest::logRows(g));
}

LogRow erro(const char* tipoArquivo, const char* arquivo, int registro, const char* descricao) {
    return {
        "ERRO",  QString::fromUtf8(tipoArquivo), QString::fromUtf8(arquivo), QString::fromUtf8(descricao), {},
        registro};
}

class IdentificacaoTest : public ExportFixture {
  protected:
    void SetUp() override {
        ExportFixture::SetUp();
        preparaAmbiente(preparaMunicipio);
        tabelas_tce::GravaTipoOrgao(dados_);

        ambienteSalvo_ = Ambiente_Identificacao();
        Ambiente_Identificacao().hoje = [] { return QDate(2025, 4, 10); };
        Ambiente_Identificacao().versao = [] { return QStringLiteral("8.21.16.495"); };
        kit_ = std::make_unique<GeraOrdax>(janela_, dm_->CdsAux);
    }
    void TearDown() override {
        Ambiente_Identificacao() = ambienteSalvo_;
        kit_.reset();
        ExportFixture::TearDown();
    }

    // A whole run of the set with the three identification files ticked; the writers are the
    // run's own table restricted to those files.
    void executa(int tipo, const QString& entidade, const QString& orgao) {
        janela_.itens = tipo == 0
                            ? QStringList{"IDE   - ARQUIVO DE IDENTIFICAÇÃO", "ORGAO - ARQUIVO DOS ÓRGÃOS",
                                          "ISI   - ARQUIVO DE INFORMAÇÕES DO SISTEMA DE INFORMÁTICA"}
                            : QStringList{"IDE   - IDENTIFICAÇÃO DO MUNICÍPIO", "ORGAO - ARQUIVO DO ÓRGÃO",
                                          "ISI   - ARQUIVO DE INFORMAÇÕES DO SISTEMA DE INFORMÁTICA"};
        janela_.marcados = {true, true, true};
        ExecucaoGeracao run(*kit_, *dm_, janela_);
        run.pastaPrograma = [this] { return programa_; };
        run.pastaDados = [this] { return dados_; };
        run.pastaTabelas = [this] { return dados_; };
        for (auto* tabela : {&run.escritoresAnuais, &run.escritoresMensais})
            std::erase_if(*tabela, [](const Escritor& e) {
                return e.codigo != "IDE" && e.codigo != "ORGAO" && e.codigo != "ISI";
            });
        OpcoesGeracao o;
        o.tipo = tipo;
        o.textoTipo = tipo == 0 ? "SUBANEXO I - PPA - LDO - LOA" : "SUBANEXO II - BALANCETES";
        if (tipo == 1) {
            o.textoMes = "03 - MARÇO";
            o.indiceMes = 2;
        }
        o.textoEntidade = entidade;
        o.pasta = saida_;
        o.orgao = orgao;
        o.unidade = "01";
        o.zipar = false;
        o.itensMarcados = 3;
        ASSERT_EQ(run.BtnConfirmaClick(o), ExecucaoGeracao::Resultado::Concluido);
    }

    void comparaArquivos(const QString& pasta, const QString& caso, const QStringList& arquivos) {
        QStringList lista;
        for (const auto& r : janela_.rows) lista << r.arquivo;
        EXPECT_EQ(lista, arquivos) << caso.toStdString();
        for (const QString& a : arquivos)
            EXPECT_EQ(leArquivo(saida_ + pasta + a), leArquivo(golden(caso, a)))
                << caso.toStdString() << " " << a.toStdString();
    }

    Janela janela_;
    std::unique_ptr<GeraOrdax> kit_;
    AmbienteIdentificacao ambienteSalvo_;
    ui::ScriptedDialogs dialogs_;
    ui::ScopedDialogs scoped_{dialogs_};
};

TEST_F(IdentificacaoTest, AnnualSetWritesTheGoldenFilesAndLogsTheOrganFaults) {
    executa(0, "", "");
    comparaArquivos("PPA_LDO_LOA/", "anual", {"IDE.TXT", "ORGAO.TXT", "ISI2025.TXT"});
    const std::vector<LogRow> esperado = {
        erro("ORGAO.TXT", "Código do Órgão", 1, "Existe código de órgão Duplicado entre as Entidades."),
        erro("ORGAO.TXT", "CPF do Gestor", 1,
             "O número do CPF do gestor da entidade CÂMARA MUNICIPAL DE SÃO JOÃO DO PIQUIRI não pode ser "
             "vazio"),
        erro("ORGAO.TXT", "Tipo da Unidade Orçamentária", 3,
             "O Tipo da Unidade Orçamentária da entidade \"5\" não pode ser vazio"),
        erro("ORGAO.TXT", "Tipo da Unidade Orçamentária", 4,
             "O Tipo da Unidade Orçamentária da Entidade \"3\" esta diferente dos relacionados pelo TCE "
             "(Informado: "
             "\"2\" - o Certo: \"3\")."),
        erro("ORGAO.TXT", "CPF do Gestor", 4,
             "O número do CPF do gestor da entidade FUNDO MUNICIPAL DE SAÚDE esta inválido"),
    };
    EXPECT_EQ(logDe(*kit_), texto(esperado));
    ASSERT_EQ(janela_.rows.size(), 3u);
    EXPECT_EQ(janela_.rows[0].linhas, 1);  // IDE: one line, no trailer
    EXPECT_EQ(janela_.rows[0].imagem, ExportView::ComSucesso);
    EXPECT_EQ(janela_.rows[1].status, "5 REGISTROS COM ERROS!");
    EXPECT_EQ(janela_.rows[1].linhas, 5);
    EXPECT_EQ(janela_.rows[2].linhas, 2);
}

TEST_F(IdentificacaoTest, MonthlySetWritesTheGoldenFilesPerEntity) {
    struct Caso {
        const char* nome;
        const char* entidade;
        const char* orgao;
        std::vector<LogRow> log;
    };
    const std::vector<Caso> casos = {
        {"mensal_prefeitura", "0001 - PREFEITURA MUNICIPAL DE SÃO JOÃO DO PIQUIRI", "02", {}},
        {"mensal_camara",
         "0002 - CÂMARA MUNICIPAL DE SÃO JOÃO DO PIQUIRI",
         "01",
         {erro("ORGAO.TXT", "Bairro Residêncial", 1,
               "O Bairro Residêncial do GESTOR esta sem preenchimento. Empresa/Orgão: 2/01"),
          erro("ORGAO.TXT", "Data Fim de Mandato", 1,
               "A Data Fim de Mandato do GESTOR esta sem preenchimento. Empresa/Orgão: 2/01"),
          erro("ORGAO.TXT", "CPF do Gestor", 1, "O CPF do GESTOR esta inválido. Empresa/Orgão: 2/01")}},
        {"mensal_fundo",
         "0003 - FUNDO MUNICIPAL DE SAÚDE",
         "05",
         {erro("ORGAO.TXT", "Tipo da Unidade Orçamentária", 1,
               "O Tipo da Unidade Orçamentária da Entidade \"3\" esta diferente dos relacionados pelo TCE "
               "(Informado: "
               "\"2\" - o Certo: \"3\")."),
          erro("ORGAO.TXT", "CNPJ da Entidade", 1,
               "O número do CNPJ da entidade FUNDO MUNICIPAL DE SAÚDE não pode ser vazio"),
          erro("ORGAO.TXT", "Responsaveis", 1,
               "Nenhum Responsavel Gestor foi cadastrado. Empresa/Orgão: 3/05")}},
    };
    for (const Caso& c : casos) {
        executa(1, QString::fromUtf8(c.entidade), c.orgao);
        comparaArquivos("BALANCETE/", c.nome, {"IDE.TXT", "ORGAO.TXT", "ISI0325.TXT"});
        EXPECT_EQ(logDe(*kit_), texto(c.log)) << c.nome;
        EXPECT_EQ(janela_.rows.at(1).status,
                  c.log.empty() ? QString() : QString::number(c.log.size()) + " REGISTROS COM ERROS!")
            << c.nome;
    }
    // The fund's organ file holds nothing but its trailer.
    EXPECT_EQ(janela_.rows.at(1).linhas, 1);
    EXPECT_EQ(janela_.rows.at(1).imagem, ExportView::NenhumaInformacao);
}

// The writers called one by one, outside a run, for the cases that need odd data.
class EscritorTest : public IdentificacaoTest {
  protected:
    void SetUp() override {
        IdentificacaoTest::SetUp();
        dm_->Conexao.connect();
        janela_.itens = {"IDE   - IDENTIFICAÇÃO DO MUNICÍPIO", "ORGAO - ARQUIVO DO ÓRGÃO",
                         "ISI   - ARQUIVO DE INFORMAÇÕES DO SISTEMA DE INFORMÁTICA"};
        janela_.marcados = {true, true, true};
        validadores_ = std::make_unique<ValidadoresTce>(
            *kit_,
            ValidadoresTce::Datasets{dm_->CdsPesqFontesRecursos, dm_->CdsPesqRec, dm_->CdsPesqFuncao,
                                     dm_->CdsPesqSubFuncao, dm_->CdsEnt, dm_->CdsAux4},
            dados_, dados_);
        registros_ = std::make_unique<RegistrosCruzados>(*kit_, dm_->CdsGerarLnc, dm_->CdsAux5, dm_->CdsAux6);
        kit_->CriaLog();
        kit_->PastaArquivos = saida_;
        kit_->CodigoMunicipio = "9047";
        kit_->AnoExercicio = "2025";
        kit_->MesReferencia = "03";
        kit_->MesAno = "0325";
        kit_->EmpresaGeracao = "1";
        opcoes_.orgao = "02";
    }
    void TearDown() override {
        registros_.reset();
        validadores_.reset();
        IdentificacaoTest::TearDown();
    }
    ContextoGeracao contexto() { return {*kit_, *dm_, opcoes_, *validadores_, *registros_}; }
    QByteArray arquivo(const QString& nome) { return leArquivo(saida_ + nome); }
    // The first line of a file without its CR LF.
    QString primeiraLinha(const QString& nome) {
        return QString::fromLatin1(arquivo(nome).split('\r').first());
    }

    OpcoesGeracao opcoes_;
    std::unique_ptr<ValidadoresTce> validadores_;
    std::unique_ptr<RegistrosCruzados> registros_;
};

TEST_F(EscritorTest, IdentificationWithoutItsRowIsAnEmptyFileAndTheFaultIsLogged) {
    auto c = contexto();
    db::Connection& b = dm_->Conexao;

    // Monthly: an entity that is not registered.
    kit_->EmpresaGeracao = "7";
    kit_->CodigoMunicipio = " ";
    Gera_IDE(c);
    EXPECT_EQ(arquivo("IDE.TXT"), QByteArray());
    Gera_ORGAO(c);
    EXPECT_EQ(arquivo("ORGAO.TXT"), "99" + QByteArray(405, ' ') + "000001\r\n");
    EXPECT_EQ(logDe(*kit_),
              texto(std::vector<LogRow>{
                  erro("IDE.TXT", "Código do Municipio", 1, "O código do municipio não pode ser vazio"),
                  erro("ORGAO.TXT", "Orgão da Entidade", 1, "Não existe cadastro de Orgão da entidade 7")}));

    // Annual: no client row.
    kit_->CriaLog();
    b.execute("DELETE FROM CADCLI");
    Gera_IDE_PPA(c);
    EXPECT_EQ(arquivo("IDE.TXT"), QByteArray());
    EXPECT_EQ(courttest::arquivos(*kit_), (QStringList{"Código do Municipio", "Ano Referência LOA"}));
    EXPECT_EQ(janela_.rows.back().linhas, 1);  // an empty file counts as one line in the list
}

TEST_F(EscritorTest, ManagerPeriodAndTelephone) {
    struct Caso {
        const char* nome;
        const char* ajuste;  // SQL applied to the prefeitura's manager
        const char* mes;
        const char* ano;
        QString periodo;   // positions 16-31
        QString telefone;  // positions 298-307
    };
    const std::vector<Caso> casos = {
        {"termo fora do mês", "UPDATE RESPONSAVEIS SET DATA_INICIO = '2030-01-01' WHERE CODIGO = 2", "03",
         "2025", "0103202531032025", "6733334444"},
        {"sem datas", "UPDATE RESPONSAVEIS SET DATA_INICIO = NULL, DATA_FIM = NULL WHERE CODIGO = 2", "03",
         "2025", "0000000000000000", "6733334444"},
        {"fevereiro bissexto", "UPDATE RESPONSAVEIS SET FONE = '3-4444' WHERE CODIGO = 2", "02", "2024",
         "0102202429022024", "0006734444"},
        {"sem DDD", "UPDATE RESPONSAVEIS SET DDDFONE = NULL WHERE CODIGO = 2", "12", "2025",
         "0112202531122025", "0033334444"},
    };
    for (const Caso& caso : casos) {
        db::Connection& b = dm_->Conexao;
        b.execute(
            "UPDATE RESPONSAVEIS SET DATA_INICIO = '2021-01-01', DATA_FIM = '2028-12-31', DDDFONE = '67', "
            "FONE = '33334444' WHERE CODIGO = 2");
        b.execute(caso.ajuste);
        kit_->MesReferencia = caso.mes;
        kit_->AnoExercicio = caso.ano;
        auto c = contexto();
        Gera_ORGAO(c);
        const QString linha = primeiraLinha("ORGAO.TXT");
        ASSERT_EQ(linha.size(), 413) << caso.nome;
        EXPECT_EQ(linha.mid(15, 16), caso.periodo) << caso.nome;
        EXPECT_EQ(linha.mid(297, 10), caso.telefone) << caso.nome;
    }
}

TEST_F(EscritorTest, UntickedFilesAreNotCreated) {
    janela_.marcados = {false, false, false};
    auto c = contexto();
    for (auto* escritor : {&Gera_IDE, &Gera_ORGAO, &Gera_ISI}) escritor(c);
    EXPECT_TRUE(QDir(saida_).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(janela_.rows.empty());
}

TEST_F(EscritorTest, TheRunTablesCallTheseWriters) {
    for (const auto* tabela : {&EscritoresAnuais(), &EscritoresMensais()}) {
        ASSERT_GE(tabela->size(), 3u);
        EXPECT_EQ((*tabela)[0].codigo, "IDE");
        EXPECT_EQ((*tabela)[1].codigo, "ORGAO");
        EXPECT_EQ((*tabela)[2].codigo, "ISI");
        for (int i = 0; i < 3; ++i) EXPECT_TRUE((*tabela)[i].gera) << i;
    }
}

}  // namespace
