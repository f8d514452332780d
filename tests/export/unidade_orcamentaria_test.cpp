/*
 * Runs the writers of the budget unit file against a small prepared database and compares what
 * comes out, position by position and log line by log line. Each test fills the tables through
 * prepara, registers a writer under the key "UOC", runs a monthly or annual generation, then reads
 * the written file back together with the kit's log. The monthly file has lines of 390 positions
 * with units and their responsible persons, the annual one lines of 64 with units alone. Record
 * numbers in the expected log are line numbers of the file, so a change in line order changes both
 * expectations.
 */
#include "export/writers/unidade_orcamentaria.h"
#include "dados_escritores.h"
#include "platform/db/win1252.h"
#include "writer_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace dados_escritores;

// The prefeitura (entity 1, organ 02 and unit 01 on the window) with a plan action, a former organ
// and unit (05/03) and its responsible persons:
//  10 manager, complete;
//  11 expense officer whose term ended in 2024, without e-mail, telephone without area code;
//  12 accountant, complete, with a CRC longer than its field;
//  13 outsourced accountant starting on the same day as 12, without CRC and without the firm's CNPJ;
//  14 internal control with an invalid CPF and no end of term;
//  15 legal officer registered as OAB12345, without neighbourhood;
//  16 an authority (not a role of the file), and the câmara's accountant (another entity).
void preparaUnidades(db::Connection& c) {
    // Must come first: the UPDATE below changes a row of entity 1 that this call has to have put
    // in place, and on an empty table it would match nothing without failing.
    preparaBaseGeracao(c);
    // The two leading blanks and the length are both on purpose, as they show in which order the
    // name is cut and trimmed. The one-digit COD_TCE has to come out as "07".
    c.execute(
        "UPDATE TABEMPRESA SET NOME = '  PREFEITURA MUNICIPAL DE SÃO JOÃO DO PIQUIRI - GABINETE', "
        "COD_TCE = '7' WHERE EMPRESA = 1");
    // Law 1 carries both actions below. Its DTLEI lies years before 2025 and its DTINIALT after 1
    // January 2025, and the unit is still expected in the March file.
    c.execute(
        "INSERT INTO PPA_CADASTRO (CODLEI, MODULO, TIPO_LANC, DTLEI, DTINIALT) VALUES "
        "(1, 'PPA', 'NV', '2021-12-15', '2025-02-01')");
    // No action of this fixture points to law 2, so it must not add a line or a log entry.
    c.execute(
        "INSERT INTO PPA_CADASTRO (CODLEI, MODULO, TIPO_LANC, DTLEI, DTINIALT) VALUES "
        "(2, 'PPA', 'IN', '2025-06-01', '2024-12-01')");
    // Two actions of the same entity under the same law: the unit must still be listed once, not
    // once per action.
    c.execute("INSERT INTO PPA_ACOES (ID, CODLEI, EMPRESA, TIPO_LANC) VALUES (1, 1, 1, 'NV')");
    c.execute("INSERT INTO PPA_ACOES (ID, CODLEI, EMPRESA, TIPO_LANC) VALUES (2, 1, 1, 'NV')");
    // Gives entity 1 a second pair of codes, 05/03, which makes the monthly file repeat the unit
    // and all its persons under those codes.
    c.execute("INSERT INTO KAVRO_ALT_ORGAO (ID, EMPRESA, ORGAO_ORI, UNID_ORI) VALUES (1, 1, 5, 3)");
    // The control person: every checked field is filled and valid, so no log line may name 1/10.
    c.execute(
        "INSERT INTO RESPONSAVEIS (CODIGO, EMPRESA, TIPO_RELAT, PROVIMENTO, NOME, CARGO, CPF, ENDERECO, "
        "NUMERO, "
        "BAIRRO, CEP, MUNICIPIO, ESTADO, DDDFONE, FONE, EMAIL, DATA_INICIO, DATA_FIM) VALUES "
        "(10, 1, 'GESTOR', 'CARGO EFETIVO', 'ANTÔNIO CARLOS DA SILVA', 'PREFEITO MUNICIPAL', "
        "'529.982.247-25', "
        "'RUA DAS ACÁCIAS', '100', 'CENTRO', '79990000', 'SÃO JOÃO DO PIQUIRI', 'MS', '67', '33334444', "
        "'prefeito@piquiri.example', '2025-01-01', '2028-12-31')");
    // The term ended before the month of the run, yet the person is still listed and no fault is
    // expected for it. FONE has seven digits and DDDFONE is left NULL, which shows how a short
    // number is filled up.
    c.execute(
        "INSERT INTO RESPONSAVEIS (CODIGO, EMPRESA, TIPO_RELAT, NOME, CARGO, CPF, ENDERECO, NUMERO, BAIRRO, "
        "CEP, MUNICIPIO, ESTADO, FONE, DATA_INICIO, DATA_FIM) VALUES "
        "(11, 1, 'ORDENADOR', 'JOSÉ ORDENADOR', 'SECRETÁRIO DE FINANÇAS', '987.654.321-00', 'AV. BRASIL', "
        "'1234', 'VILA NOVA', '79990100', 'SÃO JOÃO DO PIQUIRI', 'MS', '3333-444', '2021-01-01', "
        "'2024-12-31')");
    // The CRC has 13 characters against 11 positions, so the last two, "-9", are lost in the file
    // and the cut must be told in the log.
    c.execute(
        "INSERT INTO RESPONSAVEIS (CODIGO, EMPRESA, TIPO_RELAT, PROVIMENTO, NOME, CPF, CRC, UF_CRC, "
        "ENDERECO, "
        "NUMERO, BAIRRO, CEP, MUNICIPIO, ESTADO, DDDFONE, FONE, EMAIL, DATA_INICIO, DATA_FIM) VALUES "
        "(12, 1, 'CONTADOR', 'CARGO EFETIVO', 'PAULO HENRIQUE MENDES', '153.509.460-56', 'MS-012345/O-9', "
        "'MS', 'RUA SETE', '7', 'CENTRO', '79990000', 'SÃO JOÃO DO PIQUIRI', 'MS', '67', '33335555', "
        "'contador@piquiri.example', '2025-01-01', '2028-12-31')");
    // CRC and CNPJ_EMPRESA_TERC are left out of the column list and so stay NULL. The start date
    // equals that of person 12, which makes this a second accountant for the same period.
    c.execute(
        "INSERT INTO RESPONSAVEIS (CODIGO, EMPRESA, TIPO_RELAT, PROVIMENTO, NOME, CPF, UF_CRC, "
        "RAZAO_EMPRESA_TERC, ENDERECO, NUMERO, BAIRRO, CEP, MUNICIPIO, ESTADO, DDDFONE, FONE, EMAIL, "
        "DATA_INICIO, DATA_FIM) VALUES "
        "(13, 1, 'CONTADOR', 'TERC. PESSOA JURIDIC', 'CARLA ASSESSORA', '111.444.777-35', 'MS', "
        "'CONTAB ASSESSORIA LTDA', 'RUA OITO', '8', 'CENTRO', '79990000', 'CAMPO GRANDE', 'MS', '67', "
        "'30001000', 'contab@assessoria.example', '2025-01-01', '2025-12-31')");
    // The CPF has eleven digits but wrong check digits: 123456789 calls for 09, not 00. DATA_FIM
    // is left NULL to raise the fault on the term as well.
    c.execute(
        "INSERT INTO RESPONSAVEIS (CODIGO, EMPRESA, TIPO_RELAT, PROVIMENTO, NOME, CPF, ENDERECO, NUMERO, "
        "BAIRRO, CEP, MUNICIPIO, ESTADO, DDDFONE, FONE, EMAIL, DATA_INICIO) VALUES "
        "(14, 1, 'CONTROLE INTERNO', 'CARGO COMISSÃO', 'MARIA CONTROLADORA', '123.456.789-00', 'RUA NOVE', "
        "'9', 'JARDIM', '79990200', 'SÃO JOÃO DO PIQUIRI', 'MS', '67', '33336666', "
        "'controle@piquiri.example', '2025-01-01')");
    // One registration number raises three log lines: it has characters other than digits, it is
    // longer than 8 positions, and what remains after the cut still has letters. The firm's CNPJ
    // is valid and must raise none.
    c.execute(
        "INSERT INTO RESPONSAVEIS (CODIGO, EMPRESA, TIPO_RELAT, PROVIMENTO, NOME, CPF, CRC, UF_CRC, "
        "CNPJ_EMPRESA_TERC, ENDERECO, NUMERO, CEP, MUNICIPIO, ESTADO, DDDFONE, FONE, EMAIL, DATA_INICIO, "
        "DATA_FIM) VALUES "
        "(15, 1, 'SETOR JURIDICO', 'TERC. PESSOA FISICA', 'ANA ADVOGADA', '246.813.579-28', 'OAB12345/MS', "
        "'MS', '11.222.333/0001-81', 'RUA DEZ', '10', '79990300', 'SÃO JOÃO DO PIQUIRI', 'MS', '67', "
        "'33337777', 'juridico@piquiri.example', '2025-01-01', '2028-12-31')");
    // Neither this person nor the next may appear in the file. This one has a role without a
    // record type, and leaves most fields NULL, so that listing it would also show up in the log.
    c.execute(
        "INSERT INTO RESPONSAVEIS (CODIGO, EMPRESA, TIPO_RELAT, NOME, CPF) VALUES "
        "(16, 1, 'AUTORIDADE', 'OUTRA PESSOA', '135.792.468-28')");
    // Belongs to entity 2. If the entity were not part of the selection, each unit would get a
    // third accountant and the file more than 15 lines.
    c.execute(
        "INSERT INTO RESPONSAVEIS (CODIGO, EMPRESA, TIPO_RELAT, NOME, CPF) VALUES "
        "(17, 2, 'CONTADOR', 'CONTADOR DA CÂMARA', '321.654.987-91')");
}

// Builds an expected log line in the text form that logCompleto returns: status, file, field,
// record number, description and resolver, parted by " | ". The texts are taken as UTF-8, and the
// file name defaults to the March 2025 one, so tests of another file must pass their own.
std::string erro(const char* arquivo, int registro, const char* descricao, const char* resolver,
                 const char* tipoArquivo = "UOC0325.TXT") {
    // Each arg call fills the lowest markers still open: the first takes %1 and %2, the number %3,
    // the last %4 and %5. Moving a call would put its text in another column.
    return QStringLiteral("ERRO | %1 | %2 | %3 | %4 | %5")
        .arg(QString::fromUtf8(tipoArquivo), QString::fromUtf8(arquivo))
        .arg(registro)
        .arg(QString::fromUtf8(descricao), QString::fromUtf8(resolver))
        .toStdString();
}

// A value written as another, the file going on.
std::string advertencia(const char* arquivo, int registro, const char* descricao, const char* resolver) {
    // substr(4) drops the four letters of "ERRO" and keeps the rest from the first " | " on, so
    // both kinds of line share one layout.
    return "ADVERTENCIA" + erro(arquivo, registro, descricao, resolver).substr(4);
}

// Adds to the run fixture the two steps the monthly tests share: running the generation for March
// and reading its file back. linhasMensal reads what the latest mensal call wrote, so it has to
// come after it.
class UocTest : public RunEscritoresFixture {
  protected:
    // Registers the monthly writer and runs month 3 for entity 1, with ajusta able to change the
    // options of that run. The assertion inside ends only this helper when it fails; the calling
    // test goes on to its own checks.
    void mensal(const std::function<void(OpcoesGeracao&)>& ajusta = {}) {
        escritoresTeste_["UOC"] = Gera_UOC;
        // The month fixes several expectations elsewhere: the "03" in the name UOC0325.TXT and the
        // dates 01032025 and 31032025 in the persons' records.
        ASSERT_EQ(executaMensal(3, QStringLiteral("0001 - PREFEITURA MUNICIPAL"), {QStringLiteral("UOC")},
                                QStringLiteral("02"), ajusta),
                  ExecucaoGeracao::Resultado::Concluido);
    }
    // The path is tied to the month that mensal passes; changing one without the other would read
    // a file the run did not write.
    QStringList linhasMensal() { return linhas(arquivo(QStringLiteral("BALANCETE/UOC0325.TXT"))); }
};

// Covers the full monthly file in three ways: the whole against a stored copy, each record type by
// its positions, and the complete log in its order.
TEST_F(UocTest, MonthlyFileListsEachUnitWithItsResponsiblePersons) {
    prepara(preparaUnidades);
    mensal();
    const QByteArray bytes = arquivo(QStringLiteral("BALANCETE/UOC0325.TXT"));
    // Compares the raw bytes before any splitting into lines, so differences in encoding or line
    // ends count too. The position checks further down then tell which field is off.
    EXPECT_EQ(bytes, leGolden("unidade_orcamentaria", QStringLiteral("UOC0325.TXT")));

    const QStringList l = linhas(bytes);
    // Two units with 7 lines each, one for the unit and six for its persons, plus the closing
    // line: 2 × 7 + 1 = 15. This must be an ASSERT, since the checks below index up to l[14].
    ASSERT_EQ(l.size(), 15);
    QStringList tipos;
    // The first six characters are record type, organ and unit, two each. On the closing line the
    // four after "99" are blank.
    for (const QString& x : l) tipos << x.left(6);
    // The current organ and unit, then the former ones, each with the same persons.
    EXPECT_EQ(tipos,
              (QStringList{"100201", "110201", "110201", "120201", "120201", "130201", "140201", "100503",
                           "110503", "110503", "120503", "120503", "130503", "140503", "99    "}));
    // Starts at index 6, past type, organ and unit, and takes 378 characters, stopping before the
    // six of the line number: 6 + 378 + 6 = 390. What is left has to be the same under the current
    // and the former codes.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(l[i + 7].mid(6, 378), l[i].mid(6, 378)) << i;

    // The cut comes before the trimming. The first 50 characters of the stored name are its two
    // blanks and the 48 up to "GA"; without the blanks 48 remain, filled up at the right. Trimming
    // first would leave room for "GABI".
    const QString nome = texto("PREFEITURA MUNICIPAL DE SÃO JOÃO DO PIQUIRI - GA", 50);
    // Each entry gives a label, a start position counted from 1, a length and the expected text.
    // The lengths add up to the line: 2 + 2 + 2 + 50 + 2 + 326 + 6 = 390.
    conferePosicoes(l[0], 390,
                    {{"tipo", 1, 2, "10"},
                     {"órgão", 3, 2, "02"},
                     {"unidade", 5, 2, "01"},
                     {"nome cortado e sem brancos à esquerda", 7, 50, nome},
                     {"consolidação", 57, 2, "07"},
                     {"reservado", 59, 326, brancos(326)},
                     {"linha", 385, 6, "000001"}});
    conferePosicoes(l[2], 390,
                    {{"tipo", 1, 2, "11"},
                     {"órgão", 3, 2, "02"},
                     {"unidade", 5, 2, "01"},
                     {"CPF", 7, 11, "98765432100"},
                     {"início do mês, não do mandato", 18, 8, "01032025"},
                     {"ordenador", 26, 1, "3"},
                     {"fim do mês", 27, 8, "31032025"},
                     {"nome", 35, 50, texto("JOSÉ ORDENADOR", 50)},
                     {"cargo", 85, 50, texto("SECRETÁRIO DE FINANÇAS", 50)},
                     {"endereço", 135, 50, texto("AV. BRASIL,1234", 50)},
                     {"bairro", 185, 20, texto("VILA NOVA", 20)},
                     {"município", 205, 20, texto("SÃO JOÃO DO PIQUIRI", 20)},
                     {"UF", 225, 2, "MS"},
                     {"CEP", 227, 8, "79990100"},
                     {"telefone sem DDD", 235, 10, "0003333444"},
                     {"e-mail vazio", 245, 80, brancos(80)},
                     {"06", 325, 2, "06"},
                     {"reservado", 327, 58, brancos(58)},
                     {"linha", 385, 6, "000003"}});
    // Index 25 is position 26, the role digit: 2 here against 3 for the expense officer, the one
    // mark that parts the two roles sharing type 11.
    EXPECT_EQ(l[1].mid(25, 1), "2");  // the manager
    // Person 12, who comes after person 13 in the file. A permanent post gives situation "01". The
    // firm's fields do not apply to it, and empty means different things there: zeros for the
    // numeric CNPJ, blanks for the name. The line has no reserved stretch, "06" ending right
    // before the line number.
    conferePosicoes(l[4], 390,
                    {{"tipo", 1, 2, "12"},
                     {"órgão", 3, 2, "02"},
                     {"unidade", 5, 2, "01"},
                     {"CPF", 7, 11, "15350946056"},
                     {"início", 18, 8, "01032025"},
                     {"fim", 26, 8, "31032025"},
                     {"nome", 34, 50, texto("PAULO HENRIQUE MENDES", 50)},
                     {"CRC cortado", 84, 11, "MS-012345/O"},
                     {"UF do CRC", 95, 2, "MS"},
                     {"situação", 97, 2, "01"},
                     {"CNPJ vazio", 99, 14, "00000000000000"},
                     {"razão vazia", 113, 80, brancos(80)},
                     {"endereço", 193, 50, texto("RUA SETE,7", 50)},
                     {"bairro", 243, 20, texto("CENTRO", 20)},
                     {"município", 263, 20, texto("SÃO JOÃO DO PIQUIRI", 20)},
                     {"UF", 283, 2, "MS"},
                     {"CEP", 285, 8, "79990000"},
                     {"telefone", 293, 10, "6733335555"},
                     {"e-mail", 303, 80, texto("contador@piquiri.example", 80)},
                     {"06", 383, 2, "06"},
                     {"linha", 385, 6, "000005"}});
    // Person 13, outsourced through a firm, hence situation "04". The CNPJ it lacks is written as
    // the same 14 zeros that person 12 has by right, so only the log shows the difference. An
    // accountant's empty CRC gives blanks, not zeros.
    conferePosicoes(l[3], 390,
                    {{"tipo", 1, 2, "12"},
                     {"órgão", 3, 2, "02"},
                     {"unidade", 5, 2, "01"},
                     {"CPF", 7, 11, "11144477735"},
                     {"início", 18, 8, "01032025"},
                     {"fim", 26, 8, "31032025"},
                     {"nome", 34, 50, texto("CARLA ASSESSORA", 50)},
                     {"CRC vazio", 84, 11, brancos(11)},
                     {"UF do CRC", 95, 2, "MS"},
                     {"terceirizado PJ", 97, 2, "04"},
                     {"CNPJ que falta", 99, 14, "00000000000000"},
                     {"razão", 113, 80, texto("CONTAB ASSESSORIA LTDA", 80)},
                     {"endereço", 193, 50, texto("RUA OITO,8", 50)},
                     {"bairro", 243, 20, texto("CENTRO", 20)},
                     {"município", 263, 20, texto("CAMPO GRANDE", 20)},
                     {"UF", 283, 2, "MS"},
                     {"CEP", 285, 8, "79990000"},
                     {"telefone", 293, 10, "6730001000"},
                     {"e-mail", 303, 80, texto("contab@assessoria.example", 80)},
                     {"06", 383, 2, "06"},
                     {"linha", 385, 6, "000004"}});
    // Type 13 has no registration, situation or firm, so the address follows the name at once, at
    // 84. The invalid CPF loses only its punctuation, and an absent end of term does not keep the
    // end of the month from being written.
    conferePosicoes(l[5], 390,
                    {{"tipo", 1, 2, "13"},
                     {"órgão", 3, 2, "02"},
                     {"unidade", 5, 2, "01"},
                     {"CPF inválido como está", 7, 11, "12345678900"},
                     {"início", 18, 8, "01032025"},
                     {"fim do mês sem fim de mandato", 26, 8, "31032025"},
                     {"nome", 34, 50, texto("MARIA CONTROLADORA", 50)},
                     {"endereço", 84, 50, texto("RUA NOVE,9", 50)},
                     {"bairro", 134, 20, texto("JARDIM", 20)},
                     {"município", 154, 20, texto("SÃO JOÃO DO PIQUIRI", 20)},
                     {"UF", 174, 2, "MS"},
                     {"CEP", 176, 8, "79990200"},
                     {"telefone", 184, 10, "6733336666"},
                     {"e-mail", 194, 80, texto("controle@piquiri.example", 80)},
                     {"06", 274, 2, "06"},
                     {"reservado", 276, 109, brancos(109)},
                     {"linha", 385, 6, "000006"}});
    // Laid out like type 12 up to the name, but the registration has 8 positions instead of 11, so
    // what follows sits three places earlier: the CNPJ at 96 instead of 99, the address at 190
    // instead of 193. It has no "06"; positions 380 to 384 are blank instead.
    conferePosicoes(l[6], 390,
                    {{"tipo", 1, 2, "14"},
                     {"órgão", 3, 2, "02"},
                     {"unidade", 5, 2, "01"},
                     {"CPF", 7, 11, "24681357928"},
                     {"início", 18, 8, "01032025"},
                     {"fim", 26, 8, "31032025"},
                     {"nome", 34, 50, texto("ANA ADVOGADA", 50)},
                     {"registro: 8 primeiros do CRC", 84, 8, "OAB12345"},
                     {"UF do registro", 92, 2, "MS"},
                     {"terceirizado PF", 94, 2, "03"},
                     {"CNPJ", 96, 14, "11222333000181"},
                     {"razão vazia", 110, 80, brancos(80)},
                     {"endereço", 190, 50, texto("RUA DEZ,10", 50)},
                     {"bairro vazio", 240, 20, brancos(20)},
                     {"município", 260, 20, texto("SÃO JOÃO DO PIQUIRI", 20)},
                     {"UF", 280, 2, "MS"},
                     {"CEP", 282, 8, "79990300"},
                     {"telefone", 290, 10, "6733337777"},
                     {"e-mail", 300, 80, texto("juridico@piquiri.example", 80)},
                     {"reservado", 380, 5, brancos(5)},
                     {"linha", 385, 6, "000007"}});
    // 58 characters reach to the end of the consolidation number: 6 of codes, 50 of name, 2 of
    // number. The former codes go with the entity's present name.
    EXPECT_EQ(l[7].left(58), QStringLiteral("100503") + nome + QStringLiteral("07"));
    // The closing line counts itself, which makes its number the total of lines: 15.
    EXPECT_EQ(l[14], QStringLiteral("99") + brancos(382) + QStringLiteral("000015"));

    // Each fault once: the persons' faults under the former unit are duplicates.
    const char* responsaveis = "ORDAX > Cadastro > Responsáveis > Procure por ";
    // Joins the shared start of the resolver text with its end. The c_str() of the result is valid
    // until the end of the full expression, which is enough because erro copies the text into its
    // own string.
    auto r = [&](const char* fim) { return std::string(responsaveis) + fim; };
    // Comparing whole vectors also fixes the order and rules out further lines. The numbers lead
    // to the persons: 3 is person 11, 4 is 13, 5 is 12, 6 is 14 and 7 is 15.
    EXPECT_EQ(
        logCompleto(*kit_),
        (std::vector<std::string>{
            erro("E-Mail", 3,
                 "E-Mail do ORDENADOR esta sem preenchimento. Código da Empresa/Responsável: 1/11",
                 r("ORDENADOR > E-Mail.").c_str()),
            erro("Numero do CRC", 4,
                 "Numero do CRC do CONTADOR esta sem preenchimento. Código da Empresa/Responsável: 1/13",
                 r("CONTADOR > Numero do CRC.").c_str()),
            erro("CNPJ da Empresa Terceirizada", 4,
                 "CNPJ da empresa terceirizada do contador com preenchimento obrigatório. Código da "
                 "Empresa/Responsável: 1/13",
                 r("Contador > Campo CNPJ da Empresa Terceirizada.").c_str()),
            // On the second accountant of the same start, whichever the query gives second.
            erro("Registro Duplicado", 5, "Existe mais de 1 CONTADOR cadastrado. Empresa: 1",
                 r("CONTADOR.").c_str()),
            // The CRC cut to its 11 positions is told.
            advertencia("Numero do CRC", 5,
                        "O CRC/OAB \"MS-012345/O-9\" do CONTADOR passa das 11 posições do arquivo e foi gravado "
                        "como \"MS-012345/O\". Código da Empresa/Responsável: 1/12",
                        r("CONTADOR > Numero do CRC.").c_str()),
            erro("CPF", 6, "CPF do CONTROLE INTERNO esta inválido. Código da Empresa/Responsável: 1/14",
                 r("CONTROLE INTERNO > CPF.").c_str()),
            erro("Data Inicio/Fim de Mandato", 6,
                 "A Data Inicio ou Fim de Mandato do Controle Interno esta sem preenchimento. Código da "
                 "Empresa/Responsável: 1/14",
                 r("Controle Interno > Campo Data Inicio ou Fim de Mandato.").c_str()),
            erro("Bairro", 7,
                 "Bairro do SETOR JURIDICO esta sem preenchimento. Código da Empresa/Responsável: 1/15",
                 r("SETOR JURIDICO > Bairro.").c_str()),
            erro("Numero do CRC", 7,
                 "Numero do CRC do SETOR JURIDICO com caracteres inválidos (Necessário somente Numeros). "
                 "Código da Empresa/Responsável: 1/15",
                 r("SETOR JURIDICO > Numero do CRC.").c_str()),
            advertencia("Numero do CRC", 7,
                        "O CRC/OAB \"OAB12345/MS\" do SETOR JURIDICO passa das 8 posições do arquivo e foi "
                        "gravado como \"OAB12345\". Código da Empresa/Responsável: 1/15",
                        r("SETOR JURIDICO > Numero do CRC.").c_str()),
            // The same registration number goes out with its letters.
            erro(
                "10 – Arquivo das Unidades Orçamentárias", 7,
                "O campo numérico das posições 84 a 91 (tipo N, 8 posições) recebeu o valor \"OAB12345\", "
                "que tem caracteres que não são dígitos, e foi gravado como \"OAB12345\"; o Tribunal lê esse "
                "campo como número.",
                "Verifique o valor no cadastro de origem do registro."),
        }));
    // All 11 lines expected above, the 9 errors and the 2 warnings, come up a second time under
    // the former unit and are counted here instead of being logged again.
    EXPECT_EQ(kit_->ErrosDuplicados, 11);
    ASSERT_EQ(janela_.rows.size(), 1u);
    EXPECT_EQ(janela_.rows[0].status, "9 REGISTROS COM ERROS!");
    EXPECT_EQ(janela_.rows[0].linhas, 15);
}

// Runs a chain of cases on one database, each building on the changes of those before it, so they
// cannot be reordered or run alone.
TEST_F(UocTest, MonthlyEdgeCases) {
    prepara([](db::Connection& c) {
        // The base brings no responsible persons, which is why the cases below that list a unit
        // expect the fault of having none.
        preparaBaseGeracao(c);
        // A plan law of 2 January: its inclusions do not count for the year.
        c.execute(
            "INSERT INTO PPA_CADASTRO (CODLEI, MODULO, TIPO_LANC, DTLEI) VALUES (1, 'PPA', 'IN', "
            "'2025-01-02')");
        // With type IN the date of the law decides. 2 January is one day too late for 2025, so
        // entity 1 starts without a unit in the plan.
        c.execute("INSERT INTO PPA_ACOES (ID, CODLEI, EMPRESA, TIPO_LANC) VALUES (1, 1, 1, 'IN')");
        // An action of the other entity under the same law: it must not bring entity 1, nor entity
        // 2, into the file of entity 1.
        c.execute("INSERT INTO PPA_ACOES (ID, CODLEI, EMPRESA, TIPO_LANC) VALUES (2, 1, 2, 'NV')");
    });
    const std::string nenhumResponsavel =
        erro("Responsaveis", 2, "Nenhum Responsavel foi cadastrado. Empresa: 1",
             "ORDAX > Cadastro > Responsáveis");
    // One step of the chain: what to change, how to run, and the full file outline and log
    // expected after it.
    struct Caso {
        const char* nome;
        std::function<void(db::Connection&)> ajuste;  // applied before the run, on top of the earlier cases
        // When true, the unit goes into the file even though no plan action counts for it.
        bool gerarUoc;
        QStringList inicios;  // record type, organ and unit of each line
        // The complete log of this run alone, in order; lines of earlier runs must not be in it.
        std::vector<std::string> log;
    };
    // The first two cases differ only in gerarUoc. The third moves the law to 1 January, which is
    // in time, and the fourth needs that change to stay in force, as it runs with gerarUoc false.
    // A file without units still has its closing line, and the fault then carries number 1.
    const std::vector<Caso> casos = {
        {"sem unidade no plano",
         {},
         false,
         {"99    "},
         {erro("Unidades Orçamentárias", 1,
               "Nenhuma Unidade orçamentária foi Encontrada com cadastro de PPA/LDO.",
               "PPA/LDO > Programas PPA e LDO")}},
        {"gerar sem constar no planejamento", {}, true, {"100201", "99    "}, {nenhumResponsavel}},
        {"lei de 1º de janeiro",
         [](db::Connection& b) { b.execute("UPDATE PPA_CADASTRO SET DTLEI = '2025-01-01'"); },
         false,
         {"100201", "99    "},
         {nenhumResponsavel}},
        {"troca de órgão sem códigos e só o controle interno",
         [](db::Connection& b) {
             // ORGAO_ORI and UNID_ORI stay NULL, and the former unit goes out with codes 00/00. It
             // comes before 02/01, while the 05/03 of the first test comes after it.
             b.execute("INSERT INTO KAVRO_ALT_ORGAO (ID, EMPRESA) VALUES (1, 1)");
             // A complete internal control person, so the only faults about persons are the three
             // absent roles. They carry number 3, the line after this person under the first unit,
             // and are not logged again for the second.
             b.execute(
                 "INSERT INTO RESPONSAVEIS (CODIGO, EMPRESA, TIPO_RELAT, PROVIMENTO, NOME, CPF, ENDERECO, "
                 "NUMERO, "
                 "BAIRRO, CEP, MUNICIPIO, ESTADO, DDDFONE, FONE, EMAIL, DATA_INICIO, DATA_FIM) VALUES "
                 "(1, 1, 'CONTROLE INTERNO', 'CARGO EFETIVO', 'MARIA', '529.982.247-25', 'RUA', '1', "
                 "'CENTRO', "
                 "'79990000', 'PIQUIRI', 'MS', '67', '33336666', 'maria@piquiri.example', '2025-01-01', "
                 "'2028-12-31')");
         },
         false,
         {"100000", "130000", "100201", "130201", "99    "},
         {erro("Código do Órgão", 1, "O código do órgão da unidade PREFEITURA MUNICIPAL não pode ser vazio",
               "ORDAX > Configurações > Entidade > Campo Órgão"),
          erro("Código da Unidade", 1, "O código da unidade PREFEITURA MUNICIPAL não pode ser vazio", ""),
          erro("Código da Unidade", 1, "O código da unidade não pode ser igual a zero.",
               "Corrigir em Configurações > Unidade Orçamentária. Orgão:"),
          erro("Ordenador/Gestor", 3, "Responsavel Ordenador/Gestor não foi cadastrado. Empresa: 1",
               "ORDAX > Cadastro > Responsáveis"),
          erro("Contador", 3, "Responsavel Contador não foi cadastrado.Empresa: 1",
               "ORDAX > Cadastro > Responsáveis"),
          erro("Setor Juridico", 3, "Responsavel Setor Juridico não foi cadastrado.Empresa: 1",
               "ORDAX > Cadastro > Responsáveis")}},
    };
    for (const Caso& caso : casos) {
        if (caso.ajuste) {
            // The adjustment runs its SQL outside a generation, so it needs an open connection
            // whatever state the previous run left it in.
            if (!dm_->Conexao.connected()) dm_->Conexao.connect();
            caso.ajuste(dm_->Conexao);
        }
        // The option is set on every run, true or false, so a case does not depend on the default
        // or on the case before.
        mensal([&](OpcoesGeracao& o) { o.gerarUoc = caso.gerarUoc; });
        const QStringList l = linhasMensal();
        QStringList inicios;
        for (const QString& x : l) {
            // Checked on every line, as the first six characters alone would not show a record
            // that is too short or too long.
            EXPECT_EQ(x.size(), 390) << caso.nome;
            inicios << x.left(6);
        }
        EXPECT_EQ(inicios, caso.inicios) << caso.nome;
        // The number comes from the lines read, so it holds for each case: "000001" for a file
        // without units, "000005" for the last case.
        EXPECT_EQ(l.last(),
                  QStringLiteral("99") + brancos(382) + QString::number(l.size()).rightJustified(6, u'0'))
            << caso.nome;
        // Equality with the case's own list also shows that the log starts anew with each run.
        EXPECT_EQ(logCompleto(*kit_), caso.log) << caso.nome;
    }
    // The unit without codes still carries its name and consolidation number.
    EXPECT_EQ(linhasMensal()[0].left(58),
              QStringLiteral("100000") + texto("PREFEITURA MUNICIPAL", 50) + QStringLiteral("00"));
}

// Covers the annual file, which lists all entities with a counting action and not just the one on
// the window, and takes no persons.
TEST_F(UocTest, AnnualFileListsTheUnitsWithPlanActions) {
    prepara([](db::Connection& c) {
        preparaBaseGeracao(c);
        // Gives the entity a type that differs from the court's table, where it should be 1. The
        // file must keep the 2 and the log must tell it.
        c.execute("UPDATE TABEMPRESA SET TIPO_TCE = 2 WHERE EMPRESA = 1");
        // Organ 5 with unit 0: the line is still written, as "100500", and the zero unit is logged
        // as a fault.
        c.execute(
            "INSERT INTO TABEMPRESA (EMPRESA, NOME, CODAUDESP, COD_UNID, TIPO_TCE) VALUES "
            "(3, 'FUNDO MUNICIPAL DE SAÚDE', 5, 0, 10)");
        // NOME stays NULL, giving 50 blanks and a fault. The organ is 2, the same as that of
        // entity 1, which raises the fault of the duplicate organ.
        c.execute("INSERT INTO TABEMPRESA (EMPRESA, CODAUDESP, COD_UNID, TIPO_TCE) VALUES (4, 2, 2, 1)");
        // This entity must stay out of the file: neither of its two actions counts.
        c.execute(
            "INSERT INTO TABEMPRESA (EMPRESA, NOME, CODAUDESP, COD_UNID, TIPO_TCE) VALUES "
            "(5, 'INSTITUTO DE PREVIDÊNCIA', 9, 1, 9)");
        // Inclusions count when their law is in force on 1 January of the year.
        c.execute(
            "INSERT INTO PPA_CADASTRO (CODLEI, MODULO, TIPO_LANC, DTINIALT) VALUES (1, 'PPA', 'NV', "
            "'2025-01-01')");
        // In force one day after the limit, so type IN under this law does not count, though other
        // types may.
        c.execute(
            "INSERT INTO PPA_CADASTRO (CODLEI, MODULO, TIPO_LANC, DTINIALT) VALUES (2, 'PPA', 'IN', "
            "'2025-01-02')");
        // Each text holds ID, law, entity and type. Entity 1 has two actions and gets one line.
        // Entity 2 counts through NV although law 2 starts late, so the date matters for IN only.
        // Entities 3 and 4 count through IN under law 1. Entity 5 fails twice: IN under law 2, and
        // a type that is not counted.
        const char* acoes[] = {"1, 1, 1, 'NV'", "2, 1, 1, 'NV'", "3, 2, 2, 'NV'", "4, 1, 3, 'IN'",
                               "5, 1, 4, 'IN'", "6, 2, 5, 'IN'", "7, 1, 5, 'XX'"};
        for (const char* a : acoes)
            c.execute(QStringLiteral("INSERT INTO PPA_ACOES (ID, CODLEI, EMPRESA, TIPO_LANC) VALUES (%1)")
                          .arg(QString::fromLatin1(a)));
    });
    // The annual writer takes the same key "UOC" that mensal gives to the monthly one, so this
    // test registers it itself instead of calling mensal.
    escritoresTeste_["UOC"] = Gera_UOC_PPA;
    ASSERT_EQ(executaAnual({QStringLiteral("UOC")}), ExecucaoGeracao::Resultado::Concluido);

    // A line has 64 positions: 6 of type and codes, 50 of name, 2 of entity type and 6 of line
    // number. The closing line keeps that length with 2 + 56 + 6. Lines follow organ and unit, so
    // entity 2, with 01/01, comes first.
    const QStringList esperado = {
        "100101" + texto("CÂMARA MUNICIPAL", 50) + "02000001",
        // The organ type as the entity has it, even where the court's table differs.
        "100201" + texto("PREFEITURA MUNICIPAL", 50) + "02000002",
        "100202" + brancos(50) + "01000003",
        "100500" + texto("FUNDO MUNICIPAL DE SAÚDE", 50) + "10000004",
        "99" + brancos(56) + "000005",
    };
    EXPECT_EQ(linhas(arquivo(QStringLiteral("PPA_LDO_LOA/UOC2025.TXT"))), esperado);
    // Replaces the monthly file name that erro would otherwise put into the expected lines.
    const char* arq = "UOC2025.TXT";
    EXPECT_EQ(
        logCompleto(*kit_),
        (std::vector<std::string>{
            erro("Código do Órgão", 1, "Existe código de órgão Duplicado entre as Entidades.",
                 "ORDAX > Configurações > Entidade > Campo Órgão", arq),
            erro("Tipo da Unidade Orçamentária", 2,
                 "O Tipo da Unidade Orçamentária da Entidade \"1\" esta diferente dos relacionados pelo TCE "
                 "(Informado: \"2\" - o Certo: \"1\").",
                 "ORDAX > Configurações > Entidade > Campo Código do Orgão", arq),
            erro("Nome da Unidade", 3, "O nome da unidade 2 não pode ser vazio", "", arq),
            erro("Código da Unidade", 4, "O código da unidade não pode ser igual a zero.",
                 "Corrigir em Configurações > Unidade Orçamentária. Orgão: 5, Unidade: FUNDO MUNICIPAL DE "
                 "SAÚDE",
                 arq),
        }));
}

// The consolidation number fills positions 57-58 of record 10: one of one or two digits goes out with
// its zero in front; one the two positions cannot hold is written as it comes out, and told.
TEST_F(UocTest, ConsolidationNumberOutOfItsTwoPositionsIsTold) {
    // The base alone has no plan action, so the unit gets into the file only because each run
    // below sets gerarUoc.
    prepara(preparaBaseGeracao);
    // A stored number, how it must look in the file, and the warning it must raise, if any.
    struct Caso {
        // A piece of SQL put into the UPDATE as it stands, so a text value carries its own quotes
        // and NULL goes without.
        const char* codTce;  // NULL: none
        const char* escrito;
        const char* log;  // the run's line, empty: none
    };
    // "7" and "07" give the same two positions without a warning. From three digits on the first
    // ones are lost: "101" becomes "01", which reads as a number of its own, and so has to be
    // told.
    const Caso casos[] = {
        {"NULL", "00", ""},
        {"'7'", "07", ""},
        {"'07'", "07", ""},
        // The two positions keep the number's end: another number.
        {"'101'", "01",
         "O número de consolidação \"101\" da entidade 1 passa das 2 posições do arquivo e foi gravado como "
         "\"01\"."},
        {"'123'", "23",
         "O número de consolidação \"123\" da entidade 1 passa das 2 posições do arquivo e foi gravado como "
         "\"23\"."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codTce);
        if (!dm_->Conexao.connected()) dm_->Conexao.connect();
        // Each case overwrites the same column, so unlike the chain in MonthlyEdgeCases these
        // cases do not depend on their order.
        dm_->Conexao.execute(QStringLiteral("UPDATE TABEMPRESA SET COD_TCE = %1 WHERE EMPRESA = 1").arg(c.codTce));
        mensal([](OpcoesGeracao& o) { o.gerarUoc = true; });
        const QStringList l = linhasMensal();
        // Guards the l[0] below, where record 10 is expected on the first line.
        ASSERT_GE(l.size(), 1);
        // Index 56 is position 57, the first of the two that hold the number.
        EXPECT_EQ(l[0].mid(56, 2), c.escrito);
        std::vector<std::string> consolidacao;
        // The run also logs that no person is registered, so only the lines about this field are
        // kept.
        for (const courttest::LogRow& r : courttest::logRows(*kit_))
            if (r.arquivo == QStringLiteral("Número de Consolidação"))
                consolidacao.push_back((r.status + " | " + r.descricao + " | " + r.resolver).toStdString());
        // An empty text in the case means that no line about the field may exist, not a line with
        // an empty description. The record number is not compared.
        EXPECT_EQ(consolidacao, *c.log ? std::vector<std::string>{std::string("ADVERTENCIA | ") + c.log +
                                                                    " | ORDAX > Configurações > Entidades > Campo "
                                                                    "Num. Consolid."}
                                       : std::vector<std::string>{});
    }
}

// Checks the faults of a single person: each case starts from one valid record of a role, spoils
// some of its columns, and looks at the log lines of that person and at one stretch of the record.
TEST_F(UocTest, PersonChecksByRole) {
    prepara([](db::Connection& c) {
        preparaBaseGeracao(c);
        c.execute(
            "INSERT INTO PPA_CADASTRO (CODLEI, MODULO, TIPO_LANC, DTLEI) VALUES (1, 'PPA', 'NV', "
            "'2021-12-15')");
        c.execute("INSERT INTO PPA_ACOES (ID, CODLEI, EMPRESA, TIPO_LANC) VALUES (1, 1, 1, 'NV')");
    });
    // Unlike the cases of MonthlyEdgeCases these are independent, as the person is written anew
    // for each.
    struct Caso {
        const char* papel;
        // Goes into the UPDATE as it stands, so it may set several columns, parted by commas.
        const char* ajuste;                 // SET clause on the one complete person of the role
        std::vector<std::string> esperado;  // field | description | resolver of the person's line
        // Counted from 1, as in the layout of the file; the check below takes one off for the
        // index.
        int inicio;                         // a field of the person's record: its position
        QString campo;                      // and its expected text
    };
    // Leaves out status and record number, so an expected line does not say whether it is an error
    // or a warning.
    auto linha = [](const char* arquivo, const char* descricao, const char* resolver) {
        return std::string(arquivo) + " | " + descricao + " | " + resolver;
    };
    const char* procure = "ORDAX > Cadastro > Responsáveis > Procure por ";
    auto res = [&](const char* fim) { return (std::string(procure) + fim); };
    // For a legal officer, the numeric registration turns NULL into "00000000" and "1234.567" into
    // "01234567": the dot goes and a zero fills the left. An accountant's is text and keeps its
    // signs, "CRC-MS 12345" losing just its twelfth character. An unknown PROVIMENTO, such as
    // 'CARGO COMISSAO' without its tilde, is reported like an empty one. The long text at 84 spans
    // 11 of CRC, 2 of UF, 2 of situation and 14 of CNPJ.
    const std::vector<Caso> casos = {
        {"SETOR JURIDICO",
         "CRC = NULL, UF_CRC = NULL, PROVIMENTO = NULL",
         {linha("Numero do CRC",
                "Numero do CRC do SETOR JURIDICO esta sem preenchimento. Código da Empresa/Responsável: 1/1",
                res("SETOR JURIDICO > Numero do CRC.").c_str()),
          linha("UF do CRC",
                "UF do CRC do SETOR JURIDICO esta sem preenchimento. Código da Empresa/Responsável: 1/1",
                res("SETOR JURIDICO > UF do CRC.").c_str()),
          linha("Situação do Cargo",
                "Situação do Cargo do SETOR JURIDICO esta sem preenchimento. Código da Empresa/Responsável: "
                "1/1",
                res("SETOR JURIDICO > Situação do Cargo.").c_str())},
         84,
         "00000000"},
        {"SETOR JURIDICO",
         "PROVIMENTO = 'TERC. PESSOA JURIDIC', CRC = '1234.567'",
         {linha("Numero do CRC",
                "Numero do CRC do SETOR JURIDICO com caracteres inválidos (Necessário somente Numeros). "
                "Código da "
                "Empresa/Responsável: 1/1",
                res("SETOR JURIDICO > Numero do CRC.").c_str()),
          linha("CNPJ da Empresa Terceirizada",
                "CNPJ da empresa terceirizada do Setor Juridico com preenchimento obrigatório. Código da "
                "Empresa/Responsável: 1/1",
                res("Setor Juridico > Campo CNPJ da Empresa Terceirizada.").c_str())},
         84,
         "01234567"},
        {"CONTADOR",
         "CPF = NULL, ENDERECO = NULL, NUMERO = NULL, MUNICIPIO = NULL, ESTADO = NULL, DATA_INICIO = NULL, "
         "UF_CRC = NULL, PROVIMENTO = 'CARGO COMISSAO'",
         {linha("CPF", "CPF do CONTADOR esta sem preenchimento. Código da Empresa/Responsável: 1/1",
                res("CONTADOR > CPF.").c_str()),
          linha("Endereço", "Endereço do CONTADOR esta sem preenchimento. Código da Empresa/Responsável: 1/1",
                res("CONTADOR > Endereço.").c_str()),
          linha("Nº do Endereço",
                "Nº do Endereço do CONTADOR esta sem preenchimento. Código da Empresa/Responsável: 1/1",
                res("CONTADOR > Numero do Endereço.").c_str()),
          linha("Municipio",
                "Municipio do CONTADOR esta sem preenchimento. Código da Empresa/Responsável: 1/1",
                res("CONTADOR > Municipio.").c_str()),
          linha("Estado", "Estado do CONTADOR esta sem preenchimento. Código da Empresa/Responsável: 1/1",
                res("CONTADOR > Estado do Municipio.").c_str()),
          linha("Data Inicio/Fim de Mandato",
                "A Data Inicio ou Fim de Mandato do Contador esta sem preenchimento. Código da "
                "Empresa/Responsável: 1/1",
                res("Contador > Campo Data Inicio ou Fim de Mandato.").c_str()),
          linha("Numero do CRC",
                "O CRC/OAB \"CRC-MS 12345\" do CONTADOR passa das 11 posições do arquivo e foi gravado como "
                "\"CRC-MS 1234\". Código da Empresa/Responsável: 1/1",
                res("CONTADOR > Numero do CRC.").c_str()),
          linha("UF do CRC",
                "UF do CRC do CONTADOR esta sem preenchimento. Código da Empresa/Responsável: 1/1",
                res("CONTADOR > UF do CRC.").c_str()),
          linha("Situação do Cargo",
                "Situação do Cargo do CONTADOR esta sem preenchimento. Código da Empresa/Responsável: 1/1",
                res("CONTADOR > Situação do Cargo.").c_str())},
         // A blank address is still written with its comma.
         193,
         QStringLiteral(",").leftJustified(50)},
        // A legal officer's number longer than its 8 positions, and an outsourced accountant's firm
        // whose CNPJ fails its check digits: written as they come out, and told.
        {"SETOR JURIDICO",
         "CRC = '123456789'",
         {linha("Numero do CRC",
                "O CRC/OAB \"123456789\" do SETOR JURIDICO passa das 8 posições do arquivo e foi gravado como "
                "\"12345678\". Código da Empresa/Responsável: 1/1",
                res("SETOR JURIDICO > Numero do CRC.").c_str())},
         84,
         "12345678"},
        {"CONTADOR",
         "CRC = '012345/O-8', PROVIMENTO = 'TERC. PESSOA JURIDIC', CNPJ_EMPRESA_TERC = '12.345.678/0001-00'",
         {linha("CNPJ da Empresa Terceirizada",
                "CNPJ da empresa terceirizada do contador \"12.345.678/0001-00\" inválido (dígitos "
                "verificadores). Código da Empresa/Responsável: 1/1",
                res("Contador > Campo CNPJ da Empresa Terceirizada.").c_str())},
         84,
         "012345/O-8 MS0412345678000100"},
        {"GESTOR",
         "DATA_FIM = NULL, CPF = '529.982.247-2X'",
         {linha("CPF", "CPF do GESTOR esta inválido. Código da Empresa/Responsável: 1/1",
                res("GESTOR > CPF.").c_str()),
          linha("Data Inicio/Fim de Mandato",
                "A Data Inicio ou Fim de Mandato do GESTOR ou ORDENADOR de Despesa esta sem preenchimento. "
                "Código "
                "da Empresa/Responsável: 1/1",
                res("Gestor ou Ordenador > Campo Data Inicio ou Fim de Mandato.").c_str()),
          linha("10 – Arquivo das Unidades Orçamentárias",
                "O campo numérico das posições 7 a 17 (tipo CPFSemPontos, 11 posições) recebeu o valor "
                "\"529.982.247-2X\", que tem caracteres que não são dígitos, e foi gravado como "
                "\"5299822472X\"; o Tribunal lê esse campo como número.",
                "Verifique o valor no cadastro de origem do registro.")},
         // The invalid CPF is written as it stands.
         7,
         "5299822472X"},
    };
    for (const Caso& caso : casos) {
        if (!dm_->Conexao.connected()) dm_->Conexao.connect();
        db::Connection& b = dm_->Conexao;
        b.execute("DELETE FROM RESPONSAVEIS");
        // The record is valid for the role but for its CRC of 12 characters, one more than an
        // accountant's field holds. An accountant case that leaves the CRC alone therefore has to
        // expect the warning about the cut.
        b.execute(QStringLiteral(
                      "INSERT INTO RESPONSAVEIS (CODIGO, EMPRESA, TIPO_RELAT, PROVIMENTO, NOME, CPF, CRC, "
                      "UF_CRC, ENDERECO, NUMERO, BAIRRO, CEP, MUNICIPIO, ESTADO, DDDFONE, FONE, EMAIL, "
                      "DATA_INICIO, DATA_FIM) VALUES (1, 1, '%1', 'CARGO EFETIVO', 'ANTÔNIO', "
                      "'529.982.247-25', 'CRC-MS 12345', 'MS', 'RUA', '1', 'CENTRO', '79990000', "
                      "'PIQUIRI', 'MS', '67', '33334444', 'a@piquiri.example', '2025-01-01', "
                      "'2028-12-31')")
                      .arg(QString::fromLatin1(caso.papel)));
        b.execute(QStringLiteral("UPDATE RESPONSAVEIS SET ") + QString::fromUtf8(caso.ajuste));
        mensal();
        std::vector<std::string> doRegistro;
        // Number 2 is the person's line. The faults about roles nobody holds are thereby left out,
        // as the expected lists do not name them.
        for (const courttest::LogRow& r : courttest::logRows(*kit_))
            if (r.registro == 2)
                doRegistro.push_back((r.arquivo + " | " + r.descricao + " | " + r.resolver).toStdString());
        EXPECT_EQ(doRegistro, caso.esperado) << caso.papel << " " << caso.ajuste;
        const QStringList l = linhasMensal();
        // The unit, the person and the closing line. It has to be an ASSERT because l[1] is read
        // next.
        ASSERT_EQ(l.size(), 3) << caso.ajuste;
        EXPECT_EQ(l[1].size(), 390) << caso.ajuste;
        // Compares just as many characters as the expected text has, so a case can check one field
        // or several adjoining ones.
        EXPECT_EQ(l[1].mid(caso.inicio - 1, caso.campo.size()), caso.campo) << caso.ajuste;
    }
}

}  // namespace
