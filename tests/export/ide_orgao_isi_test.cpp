/*
 * Runs the writers of the IDE, ORGAO and ISI files against a small invented municipality and
 * checks the bytes, the log and the rows shown in the window. IdentificacaoTest fills the
 * database, pins the date and version and drives whole runs through executa, whose output is
 * compared with golden files and, separately, with layout positions. EscritorTest builds on it and
 * calls the writers directly, setting on kit_ by hand the values they read. The process-wide
 * Ambiente_Identificacao and the objects built on kit_ must be undone in order before the base
 * fixture is torn down.
 */
#include "export/writers/ide_orgao_isi.h"
#include "court_fixture.h"
#include "dados_escritores.h"
#include "data/data_module.h"
#include "export/execucao_geracao.h"
#include "export/tabelas_tce.h"
#include "export/writers/fornecedor_sistema.h"
#include "platform/widgets/scripted_dialogs.h"
#include "recording_view.h"
#include "run_fixture.h"
#include "test_database.h"
#include "writer_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

using courttest::LogRow;

using Janela = JanelaTeste;

// A municipality (court code 9047, year 2025) with five entities and their managers:
//  1 prefeitura, organ 02: everything in order;
//  2 câmara, organ 01: no authority CPF; its manager has a bad CPF, no neighbourhood, no end of
//    term and a telephone without area code;
//  3 health fund, organ 05: organ type 2 where the court's table says 10, no CNPJ, a bad authority
//    CPF and no manager (only an accountant);
//  4 institute extinct in 2024: left out of the annual organ file;
//  5 consortium extinct during 2025, sharing organ 02 with the prefeitura, without organ type.
void preparaMunicipio(db::Connection& c) {
    c.execute(
        "INSERT INTO CADCLI (CLNT1, EST, COD_MUNIC, MEXER, EMPRESA, CONTATCE) "
        "VALUES ('MUNICÍPIO DE SÃO JOÃO DO PIQUIRI', 'MS', 9047, '2025', 1, 'S')");
    c.execute(
        "INSERT INTO TABEMPRESA (EMPRESA, NOME, CGC, CODAUDESP, COD_UNID, TIPO_TCE, CPF_AUTORID) VALUES "
        "(1, 'PREFEITURA MUNICIPAL DE SÃO JOÃO DO PIQUIRI', '12.345.678/0001-95', 2, 1, 1, "
        "'529.982.247-25')");
    // No CPF_AUTORID here, so the annual record gets eleven zeros even though the câmara has a
    // manager with a CPF in RESPONSAVEIS: the annual file takes the CPF from this table, the
    // monthly one from the GESTOR row.
    c.execute(
        "INSERT INTO TABEMPRESA (EMPRESA, NOME, CGC, CODAUDESP, COD_UNID, TIPO_TCE) VALUES "
        "(2, 'CÂMARA MUNICIPAL DE SÃO JOÃO DO PIQUIRI', '23.456.789/0001-03', 1, 1, 2)");
    // CGC is left out on purpose for the monthly "não pode ser vazio" error. The annual record has
    // no CNPJ field, so the same gap logs nothing there.
    c.execute(
        "INSERT INTO TABEMPRESA (EMPRESA, NOME, CODAUDESP, COD_UNID, TIPO_TCE, CPF_AUTORID) VALUES "
        "(3, 'FUNDO MUNICIPAL DE SAÚDE', 5, 1, 2, '111.222.333-44')");
    c.execute(
        "INSERT INTO TABEMPRESA (EMPRESA, NOME, CODAUDESP, COD_UNID, TIPO_TCE, CPF_AUTORID, DATA_EXT) VALUES "
        "(4, 'INSTITUTO EXTINTO', 9, 1, 9, '529.982.247-25', '2024-06-30')");
    c.execute(
        "INSERT INTO TABEMPRESA (EMPRESA, NOME, CODAUDESP, COD_UNID, CPF_AUTORID, DATA_EXT) VALUES "
        "(5, 'CONSÓRCIO INTERMUNICIPAL', 2, 1, '153.509.460-56', '2025-05-31')");
    // An accountant with a lower CODIGO and another CPF than the manager below. A writer that took
    // the first row of the entity instead of the GESTOR row would put 15350946056 in the monthly
    // file where 52998224725 is expected.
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
    // ANOINI and ANOFIM of this PPA row are the years 2022 and 2025 expected at positions 11 and
    // 15 of the annual IDE record.
    c.execute(
        "INSERT INTO PPA_CADASTRO (CODLEI, MODULO, TIPO_LANC, ANOINI, ANOFIM) VALUES (1, 'PPA', 'NV', 2022, "
        "2025)");
    c.execute(
        "INSERT INTO PPA_CADASTRO (CODLEI, MODULO, TIPO_LANC, ANOINI, ANOFIM) VALUES (2, 'LDO', 'NV', 2025, "
        "2025)");
    // February 2025 is recorded as sent for entities 1 to 3, the ones the monthly tests run for
    // March. Entities 4 and 5 get no row.
    for (int e = 1; e <= 3; ++e)
        c.execute(QStringLiteral(
                      "INSERT INTO TCE_ENVIO (UF, EMPRESA, ANO, MES, DTENVIO) VALUES ('MS', %1, 2025, 2, "
                      "'2025-03-10')")
                      .arg(e));
}

// A file that can't be opened gives a marker with its path instead of empty bytes, so a missing
// file never passes for an empty one. The tests that expect an empty IDE.TXT depend on this.
QByteArray leArquivo(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo " + caminho.toUtf8() + ">");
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

// The values follow the member order of LogRow, which differs from the order texto prints: the
// line number comes last. The member left as {} plays no part in the comparison, because texto
// doesn't print it.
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
        // Writes the organ type table into dados_, the folder executa hands to the run as
        // pastaTabelas. The organ type check reads its right values from there, such as the 10
        // expected for the health fund.
        tabelas_tce::GravaTipoOrgao(dados_);

        // Ambiente_Identificacao() gives access to shared state that outlives the test, so it is
        // copied before being changed and put back in TearDown. Without that, the fixed date and
        // version would leak into later tests.
        ambienteSalvo_ = Ambiente_Identificacao();
        // The fixed day appears as 10042025 in the IDE records; with the real clock the golden
        // files would differ from one day to the next.
        Ambiente_Identificacao().hoje = [] { return QDate(2025, 4, 10); };
        // The ISI record carries this version without its dots, 82116495, padded with two blanks
        // to ten positions.
        Ambiente_Identificacao().versao = [] { return QStringLiteral("8.21.16.495"); };
        kit_ = std::make_unique<GeraOrdax>(janela_, dm_->CdsAux);
    }
    void TearDown() override {
        Ambiente_Identificacao() = ambienteSalvo_;
        // kit_ was built on a dataset of dm_, so it is released before the base class takes its
        // own state down.
        kit_.reset();
        ExportFixture::TearDown();
    }

    // A whole run of the set with the three identification files ticked; the writers are the
    // run's own table restricted to those files.
    void executa(int tipo, const QString& entidade, const QString& orgao) {
        // The ticks in marcados go with itens by index, and itensMarcados below has to agree with
        // them. Two of the labels differ between the annual (tipo 0) and the monthly (tipo 1) set.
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
        // Both tables are cut down whichever set runs, since only the data for these three files
        // is prepared. The tables shared by the program are checked whole in
        // TheRunTablesCallTheseWriters.
        for (auto* tabela : {&run.escritoresAnuais, &run.escritoresMensais})
            std::erase_if(*tabela, [](const Escritor& e) {
                return e.codigo != "IDE" && e.codigo != "ORGAO" && e.codigo != "ISI";
            });
        OpcoesGeracao o;
        o.tipo = tipo;
        o.textoTipo = tipo == 0 ? "SUBANEXO I - PPA - LDO - LOA" : "SUBANEXO II - BALANCETES";
        if (tipo == 1) {
            o.textoMes = "03 - MARÇO";
            // The index counts from zero, so March is 2 while its text starts with 03. The two
            // must name the same month.
            o.indiceMes = 2;
        }
        o.textoEntidade = entidade;
        o.pasta = saida_;
        o.orgao = orgao;
        o.unidade = "01";
        // No zip is asked for, because comparaArquivos reads the plain files from the output
        // folder.
        o.zipar = false;
        o.itensMarcados = 3;
        // A failed ASSERT returns from executa only; the calling test goes on to its own
        // comparisons, which then report further failures of the same cause.
        ASSERT_EQ(run.BtnConfirmaClick(o), ExecucaoGeracao::Resultado::Concluido);
    }

    // Checks first that the window lists exactly these files in this order, then each file's bytes
    // against the golden file of the case. The path is joined without adding separators, so pasta
    // must end with a slash.
    void comparaArquivos(const QString& pasta, const QString& caso, const QStringList& arquivos) {
        QStringList lista;
        for (const auto& r : janela_.rows) lista << r.arquivo;
        EXPECT_EQ(lista, arquivos) << caso.toStdString();
        // Kept in a named variable because constData() is used on each pass of the loop and points
        // into this buffer.
        const QByteArray pastaGolden = ("ide_orgao_isi/" + caso).toUtf8();
        for (const QString& a : arquivos)
            dados_escritores::confereGolden(pastaGolden.constData(), leArquivo(saida_ + pasta + a), a);
    }

    Janela janela_;
    std::unique_ptr<GeraOrdax> kit_;
    AmbienteIdentificacao ambienteSalvo_;
    ui::ScriptedDialogs dialogs_;
    // Declared after dialogs_, which it is built from, so that it is also destroyed before it.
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
             "\"2\" - o Certo: \"10\")."),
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

// Each case is a March run for one entity: one without faults, one with a warning and three errors
// but a complete record, and one without a manager, which gets no record at all. Sharing kit_ also
// shows that a run's log holds nothing from the run before.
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
         // Its CNPJ is written as it stands, with the check digits the court's receiver refuses.
         {LogRow{"ADVERTENCIA", "ORGAO.TXT", "CNPJ da Entidade",
                 QString::fromUtf8("O número do CNPJ da entidade CÂMARA MUNICIPAL DE SÃO JOÃO DO PIQUIRI "
                                   "\"23.456.789/0001-03\" esta inválido (dígitos verificadores)"),
                 {},
                 1},
          erro("ORGAO.TXT", "Bairro Residêncial", 1,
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
               "\"2\" - o Certo: \"10\")."),
          erro("ORGAO.TXT", "CNPJ da Entidade", 1,
               "O número do CNPJ da entidade FUNDO MUNICIPAL DE SAÚDE não pode ser vazio"),
          erro("ORGAO.TXT", "Responsaveis", 1,
               "Nenhum Responsavel Gestor foi cadastrado. Empresa/Orgão: 3/05")}},
    };
    // The fund has to stay the last case, as the checks after the loop look at the window rows
    // left by the final run.
    for (const Caso& c : casos) {
        executa(1, QString::fromUtf8(c.entidade), c.orgao);
        comparaArquivos("BALANCETE/", c.nome, {"IDE.TXT", "ORGAO.TXT", "ISI0325.TXT"});
        EXPECT_EQ(logDe(*kit_), texto(c.log)) << c.nome;
        // Only ERRO rows count towards the status text. The câmara logs four rows, one of them an
        // ADVERTENCIA, and so shows "3 REGISTROS COM ERROS!".
        const auto erros = std::count_if(c.log.begin(), c.log.end(), [](const LogRow& l) { return l.status == "ERRO"; });
        EXPECT_EQ(janela_.rows.at(1).status, erros == 0 ? QString() : QString::number(erros) + " REGISTROS COM ERROS!")
            << c.nome;
    }
    // The fund's organ file holds nothing but its trailer.
    EXPECT_EQ(janela_.rows.at(1).linhas, 1);
    EXPECT_EQ(janela_.rows.at(1).imagem, ExportView::NenhumaInformacao);
}

// One field of a record as the layout gives it: file, 1-based line, 1-based start, width and the
// value the fixture's data make of it (texts padded with blanks to the width).
struct CampoLeiaute {
    const char* arquivo;
    int linha;
    const char* campo;
    int inicio;
    int largura;
    QString esperado;
};

// Pads to the width and, through the last argument, cuts a longer text down to it, so that the
// expected value has exactly the width of its field.
QString texto(const char* t, int largura) {
    return QString::fromUtf8(t).leftJustified(largura, u' ', true);
}

// The trailer of a file closed with `brancos` blanks, on its line `linha`.
std::vector<CampoLeiaute> camposTrailer(const char* arquivo, int linha, int brancos) {
    // The width of the line follows from the blanks: 2 + brancos + 6. With 15 blanks the line
    // number starts at position 18 and the line is 23 long, the length of the annual ORGAO record.
    return {{arquivo, linha, "trailer", 1, 2, "99"},
            {arquivo, linha, "brancos do trailer", 3, brancos, QString(brancos, u' ')},
            {arquivo, linha, "linha do trailer", 3 + brancos, 6,
             QStringLiteral("%1").arg(linha, 6, 10, QChar(u'0'))}};
}

// Fields 2 to 16 of record 10 of both ISI files: the supplier's constants and the version.
std::vector<CampoLeiaute> camposIsi(const char* arquivo) {
    namespace f = fornecedor_sistema;
    // The fields adjoin, each starting where the one before ends, and the version ends at 528;
    // from 529 on the annual and monthly layouts part ways. CEP, telephone and CPF are not padded
    // here, so those constants must already have 8, 10 and 11 characters.
    return {
        {arquivo, 1, "tipo de registro", 1, 2, "10"},
        {arquivo, 1, "CNPJ do fornecedor", 3, 14, texto(f::kCnpj, 14)},
        {arquivo, 1, "código fixo", 17, 1, "2"},
        {arquivo, 1, "nome do fornecedor", 18, 100, texto(f::kNome, 100)},
        {arquivo, 1, "endereço", 118, 50, texto(f::kEndereco, 50)},
        {arquivo, 1, "bairro", 168, 20, texto(f::kBairro, 20)},
        {arquivo, 1, "cidade", 188, 20, texto(f::kCidade, 20)},
        {arquivo, 1, "UF", 208, 2, texto(f::kUf, 2)},
        {arquivo, 1, "CEP", 210, 8, f::kCep},
        {arquivo, 1, "telefone", 218, 10, f::kTelefone},
        {arquivo, 1, "e-mail", 228, 80, texto(f::kEmail, 80)},
        {arquivo, 1, "CPF do responsável", 308, 11, f::kCpfResponsavel},
        {arquivo, 1, "nome do responsável", 319, 50, texto(f::kNomeResponsavel, 50)},
        {arquivo, 1, "e-mail do responsável", 369, 100, texto(f::kEmailResponsavel, 100)},
        {arquivo, 1, "nome do sistema", 469, 50, texto(f::kSistema, 50)},
        {arquivo, 1, "versão (8.21.16.495)", 519, 10, texto("82116495", 10)},
    };
}

// Every field of every record type against its layout position, per set and entity; the lines
// have the layout's length and the trailer its blanks.
TEST_F(IdentificacaoTest, FieldsAtTheirLayoutPositions) {
    struct Caso {
        const char* nome;
        int tipo;
        const char* entidade;
        const char* orgao;
        const char* pasta;
        // The length is the start of the line number plus its six digits less one, for instance
        // 408 + 6 - 1 = 413 for the monthly ORGAO. Records and trailer share it.
        std::map<QString, int> comprimentos;  // line length of each file
        std::vector<CampoLeiaute> campos;
    };
    std::vector<CampoLeiaute> anual = {
        {"IDE.TXT", 1, "tipo de registro", 1, 2, "40"},
        {"IDE.TXT", 1, "código do município", 3, 4, "9047"},
        {"IDE.TXT", 1, "ano da LOA", 7, 4, "2025"},
        {"IDE.TXT", 1, "primeiro ano do PPA", 11, 4, "2022"},
        {"IDE.TXT", 1, "último ano do PPA", 15, 4, "2025"},
        {"IDE.TXT", 1, "data da geração", 19, 8, "10042025"},
        {"IDE.TXT", 1, "linha", 27, 6, "000001"},
        // One record per entity not extinct before 2025, by organ code.
        {"ORGAO.TXT", 1, "tipo de registro", 1, 2, "10"},
        {"ORGAO.TXT", 1, "órgão (câmara)", 3, 2, "01"},
        {"ORGAO.TXT", 1, "CPF do gestor (vazio)", 5, 11, "00000000000"},
        {"ORGAO.TXT", 1, "tipo do órgão", 16, 2, "02"},
        {"ORGAO.TXT", 1, "linha", 18, 6, "000001"},
        {"ORGAO.TXT", 2, "órgão (prefeitura)", 3, 2, "02"},
        {"ORGAO.TXT", 2, "CPF do gestor", 5, 11, "52998224725"},
        {"ORGAO.TXT", 2, "tipo do órgão", 16, 2, "01"},
        {"ORGAO.TXT", 2, "linha", 18, 6, "000002"},
        {"ORGAO.TXT", 3, "órgão (consórcio)", 3, 2, "02"},
        {"ORGAO.TXT", 3, "CPF do gestor", 5, 11, "15350946056"},
        {"ORGAO.TXT", 3, "tipo do órgão (vazio)", 16, 2, "00"},
        {"ORGAO.TXT", 4, "órgão (fundo)", 3, 2, "05"},
        {"ORGAO.TXT", 4, "CPF do gestor (inválido, gravado)", 5, 11, "11122233344"},
        {"ORGAO.TXT", 4, "tipo do órgão (o informado)", 16, 2, "02"},
        {"ISI2025.TXT", 1, "linha", 529, 6, "000001"},
    };
    for (const auto& campos :
         {camposIsi("ISI2025.TXT"), camposTrailer("ORGAO.TXT", 5, 15), camposTrailer("ISI2025.TXT", 2, 526)})
        anual.insert(anual.end(), campos.begin(), campos.end());

    // Monthly ORGAO record 10 of an entity and its manager.
    struct Orgao {
        const char *orgao, *cpf, *inicio, *fim, *nome, *tipo, *cnpj, *gestor, *cargo, *endereco, *bairro,
            *cidade, *cep, *fone, *email;
    };
    auto mensal = [](const char* tipoOrgaoIde, const Orgao& o) {
        std::vector<CampoLeiaute> c = {
            {"IDE.TXT", 1, "tipo de registro", 1, 2, "10"},
            {"IDE.TXT", 1, "código do município", 3, 4, "9047"},
            {"IDE.TXT", 1, "tipo do órgão", 7, 2, tipoOrgaoIde},
            {"IDE.TXT", 1, "ano", 9, 4, "2025"},
            {"IDE.TXT", 1, "mês", 13, 2, "03"},
            {"IDE.TXT", 1, "data da geração", 15, 8, "10042025"},
            {"IDE.TXT", 1, "linha", 23, 6, "000001"},
            {"ORGAO.TXT", 1, "tipo de registro", 1, 2, "10"},
            {"ORGAO.TXT", 1, "órgão", 3, 2, o.orgao},
            {"ORGAO.TXT", 1, "CPF do gestor", 5, 11, o.cpf},
            {"ORGAO.TXT", 1, "início do período", 16, 8, o.inicio},
            {"ORGAO.TXT", 1, "fim do período", 24, 8, o.fim},
            {"ORGAO.TXT", 1, "nome do órgão", 32, 50, texto(o.nome, 50)},
            {"ORGAO.TXT", 1, "tipo do órgão", 82, 2, o.tipo},
            {"ORGAO.TXT", 1, "CNPJ", 84, 14, o.cnpj},
            {"ORGAO.TXT", 1, "nome do gestor", 98, 50, texto(o.gestor, 50)},
            {"ORGAO.TXT", 1, "cargo", 148, 50, texto(o.cargo, 50)},
            {"ORGAO.TXT", 1, "endereço", 198, 50, texto(o.endereco, 50)},
            {"ORGAO.TXT", 1, "bairro", 248, 20, texto(o.bairro, 20)},
            {"ORGAO.TXT", 1, "cidade", 268, 20, texto(o.cidade, 20)},
            {"ORGAO.TXT", 1, "UF", 288, 2, "MS"},
            {"ORGAO.TXT", 1, "CEP", 290, 8, o.cep},
            {"ORGAO.TXT", 1, "telefone", 298, 10, o.fone},
            {"ORGAO.TXT", 1, "e-mail", 308, 100, texto(o.email, 100)},
            {"ORGAO.TXT", 1, "linha", 408, 6, "000001"},
            {"ISI0325.TXT", 1, "código fixo", 529, 1, "0"},
            {"ISI0325.TXT", 1, "reservado", 530, 100, QString(100, u' ')},
            {"ISI0325.TXT", 1, "três códigos fixos", 630, 3, "111"},
            {"ISI0325.TXT", 1, "linha", 633, 6, "000001"},
        };
        for (const auto& campos : {camposIsi("ISI0325.TXT"), camposTrailer("ORGAO.TXT", 2, 405),
                                   camposTrailer("ISI0325.TXT", 2, 630)})
            c.insert(c.end(), campos.begin(), campos.end());
        return c;
    };
    // Line number starts 23, 408 and 633 plus five give these lengths; the trailers agree, with 2
    // + 405 + 6 = 413 for ORGAO and 2 + 630 + 6 = 638 for ISI.
    const std::map<QString, int> comprimentosMensais = {
        {"IDE.TXT", 28}, {"ORGAO.TXT", 413}, {"ISI0325.TXT", 638}};
    const std::vector<Caso> casos = {
        {"anual",
         0,
         "",
         "",
         "PPA_LDO_LOA/",
         {{"IDE.TXT", 32}, {"ORGAO.TXT", 23}, {"ISI2025.TXT", 534}},
         anual},
        {"mensal_prefeitura", 1, "0001 - PREFEITURA MUNICIPAL DE SÃO JOÃO DO PIQUIRI", "02", "BALANCETE/",
         comprimentosMensais,
         mensal("01", {"02", "52998224725", "01032025", "31032025",
                       "PREFEITURA MUNICIPAL DE SÃO JOÃO DO PIQUIRI", "01", "12345678000195",
                       "ANTÔNIO CARLOS DA SILVA", "PREFEITO MUNICIPAL", "RUA DAS ACÁCIAS,100", "CENTRO",
                       "SÃO JOÃO DO PIQUIRI", "79990000", "6733334444", "prefeito@piquiri.example"})},
        // No end of term: zeros; no neighbourhood: blanks; no area code: zeros in front.
        {"mensal_camara", 1, "0002 - CÂMARA MUNICIPAL DE SÃO JOÃO DO PIQUIRI", "01", "BALANCETE/",
         comprimentosMensais,
         mensal("02",
                {"01", "12345678900", "01032025", "00000000", "CÂMARA MUNICIPAL DE SÃO JOÃO DO PIQUIRI", "02",
                 "23456789000103", "MARIA APARECIDA SOUZA", "PRESIDENTE DA CÂMARA", "AVENIDA BRASIL,1234", "",
                 "SÃO JOÃO DO PIQUIRI", "79990000", "0033334444", "camara@piquiri.example"})},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        executa(caso.tipo, QString::fromUtf8(caso.entidade), caso.orgao);
        std::map<QString, QStringList> linhas;
        // The files of a case are read and measured before any field is looked up, so a wrong line
        // length is reported ahead of the shifted fields it causes.
        for (const auto& [arquivo, comprimento] : caso.comprimentos) {
            const QByteArray bytes = leArquivo(saida_ + caso.pasta + arquivo);
            EXPECT_TRUE(bytes.endsWith("\r\n")) << arquivo.toStdString();
            linhas[arquivo] = dados_escritores::linhas(bytes);
            ASSERT_FALSE(linhas[arquivo].isEmpty()) << arquivo.toStdString();
            for (const QString& l : linhas[arquivo])
                EXPECT_EQ(l.size(), comprimento) << arquivo.toStdString();
        }
        EXPECT_EQ(linhas["IDE.TXT"].size(), 1);  // no trailer
        for (const CampoLeiaute& c : caso.campos) {
            const QStringList& l = linhas[QString::fromUtf8(c.arquivo)];
            // Guards the index on the next line. A file name absent from comprimentos gives an
            // empty list through operator[] and fails here as well.
            ASSERT_LT(c.linha - 1, l.size()) << c.arquivo << " " << c.campo;
            // Layout positions count from 1 and mid() from 0, hence the subtraction for both the
            // line and the start.
            EXPECT_EQ(l[c.linha - 1].mid(c.inicio - 1, c.largura), c.esperado)
                << c.arquivo << " line " << c.linha << " " << c.campo;
        }
    }
}

// The writers called one by one, outside a run, for the cases that need odd data.
class EscritorTest : public IdentificacaoTest {
  protected:
    void SetUp() override {
        IdentificacaoTest::SetUp();
        // There is no run here to open the connection, and the writers and the tests' own SQL need
        // it.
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
        // The log has to exist before a writer reports a fault. Calling it again within a test
        // starts an empty log, which the second half of the first test below uses.
        kit_->CriaLog();
        kit_->PastaArquivos = saida_;
        kit_->CodigoMunicipio = "9047";
        kit_->AnoExercicio = "2025";
        kit_->MesReferencia = "03";
        // Month and two-digit year; it has to agree with MesReferencia and AnoExercicio above.
        kit_->MesAno = "0325";
        kit_->EmpresaGeracao = "1";
        opcoes_.orgao = "02";
    }
    void TearDown() override {
        // Both objects were built on *kit_ and datasets of dm_, so they go before the base
        // TearDown releases kit_.
        registros_.reset();
        validadores_.reset();
        IdentificacaoTest::TearDown();
    }
    // The context works on the live kit_, not on a snapshot: the first test below changes
    // EmpresaGeracao after taking it and expects the new entity number in the log.
    ContextoGeracao contexto() { return {*kit_, *dm_, opcoes_, *validadores_, *registros_}; }
    QByteArray arquivo(const QString& nome) { return leArquivo(saida_ + nome); }
    // The first line of a file without its CR LF.
    QString primeiraLinha(const QString& nome) {
        // Latin-1 turns each byte into one character, so positions in the string are byte
        // positions in the file, accented letters included.
        return QString::fromLatin1(arquivo(nome).split('\r').first());
    }

    OpcoesGeracao opcoes_;
    std::unique_ptr<ValidadoresTce> validadores_;
    std::unique_ptr<RegistrosCruzados> registros_;
};

// Covers both sets. IDE.TXT is created but stays empty, while ORGAO.TXT still gets its trailer,
// numbered 000001 because no record precedes it.
TEST_F(EscritorTest, IdentificationWithoutItsRowIsAnEmptyFileAndTheFaultIsLogged) {
    auto c = contexto();
    db::Connection& b = dm_->Conexao;

    // Monthly: an entity that is not registered.
    kit_->EmpresaGeracao = "7";
    // A single blank, not an empty string: the log expects it to be treated as an empty code.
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
    // The LOA year is reported missing although kit_ still has AnoExercicio 2025, so the annual
    // identification does not fall back on that value.
    EXPECT_EQ(courttest::arquivos(*kit_), (QStringList{"Código do Municipio", "Ano Referência LOA"}));
    EXPECT_EQ(janela_.rows.back().linhas, 1);  // an empty file counts as one line in the list
}

// The period holds the first and last day of the reference month, not the term's own dates; a
// missing date gives eight zeros. The term starting in 2030 therefore still yields 01032025 and
// 31032025. The telephone is area code and number reduced to digits and filled with zeros on the
// left: 67 and 3-4444 make 6734444, written as 0006734444.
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
        // Puts the manager back to the starting values, since the cases share one database and the
        // change made by the previous one would otherwise remain.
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

// A tab or line break that reached a text (pasted into a field before the edits turned it into a
// blank) is written as a blank: no control byte inside a record, and the record keeps its width.
TEST_F(EscritorTest, AControlCharacterInATextIsWrittenAsABlank) {
    // The text is bound as a parameter so that the tab and the 0x01 byte reach the column
    // unchanged.
    dm_->Conexao.execute("UPDATE RESPONSAVEIS SET CARGO = ? WHERE CODIGO = 2",
                         {QStringLiteral("PREFEITO\tMUNICIPAL\x01")});
    auto c = contexto();
    Gera_ORGAO(c);
    const QByteArray bytes = arquivo("ORGAO.TXT");
    const QList<QByteArray> linhas = bytes.split('\n');
    ASSERT_GE(linhas.size(), 2);
    const QByteArray primeira = linhas.first();
    // Splitting at the line feed leaves the carriage return on the line. The size also shows one
    // byte per character, as the record contains accented letters and would be longer in UTF-8.
    ASSERT_EQ(primeira.size(), 414);  // 413 and the CR
    // The title takes 18 of the 50 bytes. The 0x01 after it becomes a blank too and can't be told
    // from the 31 blanks of padding that follow.
    EXPECT_EQ(primeira.mid(147, 50), QByteArray("PREFEITO MUNICIPAL") + QByteArray(32, ' '));
    // The last two bytes, the closing CR LF, are left out of the scan. Each other control byte
    // must belong to a CR LF pair, seen either from its CR or from its LF.
    for (qsizetype i = 0; i + 2 < bytes.size(); ++i) {
        // Where char is signed, accented letters are negative and would count as control
        // characters without the cast.
        if (static_cast<unsigned char>(bytes[i]) < 0x20) {
            EXPECT_TRUE(bytes.mid(i, 2) == "\r\n" || (bytes[i] == '\n' && bytes[i - 1] == '\r')) << i;
        }
    }
}

// With no run in between to choose the files, this shows that the writers themselves look at the
// ticks: they create no file and add no row to the window.
TEST_F(EscritorTest, UntickedFilesAreNotCreated) {
    janela_.marcados = {false, false, false};
    auto c = contexto();
    for (auto* escritor : {&Gera_IDE, &Gera_ORGAO, &Gera_ISI}) escritor(c);
    EXPECT_TRUE(QDir(saida_).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(janela_.rows.empty());
}

// executa works on tables reduced to these three writers, so their place in the full tables is
// checked here: IDE, ORGAO and ISI come first, in that order, each with a function to call.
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
