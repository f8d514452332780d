/*
 * Runs the OPS writer over a seeded database for March 2025 and compares what it leaves behind:
 * the fixed-width text file, the log rows, the result window and the registers shared with other
 * writers. preparaPagamentos loads a small set of payment orders on top of the common base, and
 * single tests alter that data with SQL or options. The database must be prepared before
 * executaMensal, and the run must finish before file, log or registers are read. Line numbers and
 * totals in the expectations derive from the same seed, so one changed row can shift several
 * tests.
 */
#include "export/writers/ordem_pagamento.h"
#include "dados_escritores.h"
#include "export/registros_cruzados.h"
#include "platform/db/win1252.h"
#include "writer_fixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace {

using namespace dados_escritores;

// March 2025 of the prefeitura (entity 1), treasurer registered, bank account 101 (Banco do
// Brasil, agency 1234, account 12345-7, source 101000) and cash account 102 (source 101000):
//  OP 501  budget commitment 12: cheque 4567 of 900,00 plus a discount of 100,00 withheld as two
//          retentions (extra-budget type 1/2, and one without court type: "99");
//  OP 502  budget commitment 15 (inscribed in January, liquidation number of 8 characters):
//          the same cheque 4567 for 250,50 and 49,50 in cash; creditor with a CPF;
//  OP 503  carried-over commitment 7 of 2013 (previous classification), 400,00 in cash, two
//          registered liquidations of 300,00 (newest) and 200,00;
//  OP 506  carried-over commitment 8 of 2024 (unit 03 of its own), no registered liquidation,
//          80,00 by a "cheque" numbered TED;
//  OP 504  extra-budget commitment 900 (item 1004, replaced by 77), 150,00 by transfer;
//  OP 505  budget commitment 20 whose only entry is a discount of 30,00; creditor with a bad CPF.
// Noise that must stay out: a February payment of entity 1 and a March payment of entity 2.
void preparaPagamentos(db::Connection& c) {
    // The base has to come first: the treasurer is set by an UPDATE on entity 1, and an UPDATE
    // that matches no row changes nothing and raises no error.
    preparaBaseGeracao(c);
    // Registers that the payments refer to by key. The funding source of an account is the three
    // columns joined: FONGRUPO 1, FONCODIGO 01 and VINGRUPO 000 give the 101000 expected in record
    // 13 and in the balance register. Creditor 10 has two blanks before the name, which must not
    // reach the file, and the CPF of creditor 12 has wrong check digits on purpose.
    const char* const cadastros[] = {
        "UPDATE TABEMPRESA SET NOME_TESOU = 'MARCOS TESOUREIRO', CPF_TESOU = '153.509.460-56' WHERE EMPRESA "
        "= 1",
        "INSERT INTO DESFOR (CODIF, NOME, INSMF, CODTIP) VALUES (10, '  CONSTRUTORA ALFA LTDA', "
        "'11.222.333/0001-81', '1')",
        "INSERT INTO DESFOR (CODIF, NOME, INSMF, CODTIP) VALUES (11, 'JOSÉ DA SILVA', '529.982.247-25', '2')",
        "INSERT INTO DESFOR (CODIF, NOME, INSMF, CODTIP) VALUES (12, 'MARIA SEM CPF', '123.456.789-00', '2')",
        "INSERT INTO DESCON (CONTA, EMPRESA, BANCO, AGENCIA_XML, CONTA_XML, DV_CONTA_XML, CLASSPI, FONGRUPO, "
        "FONCODIGO, VINGRUPO) VALUES ('101', 1, '001', '1234', '12345', '7', '1', '1', '01', '000')",
        "INSERT INTO DESCON (CONTA, EMPRESA, CLASSPI, FONGRUPO, FONCODIGO, VINGRUPO) "
        "VALUES ('102', 1, '3', '1', '01', '000')",
        "INSERT INTO DESCON (CONTA, EMPRESA, BANCO, AGENCIA_XML, CONTA_XML, DV_CONTA_XML, CLASSPI, FONGRUPO, "
        "FONCODIGO, VINGRUPO) VALUES ('201', 2, '104', '0001', '999', '1', '1', '1', '01', '000')",
    };
    // The literals hold accented letters in UTF-8, so they are decoded explicitly before they go
    // to the database.
    for (const char* s : cadastros) c.execute(QString::fromUtf8(s));
    // The commitments inserted below point at FICHA 1, 2, 3 and 9, none of which this function
    // inserts itself.
    fichasDespesaOp(c);
    // PKEMP ties a commitment to its instalments, liquidations and payment entries, and ORDPG ties
    // an order to its entries. The commitment number alone is ambiguous: number 12 belongs to
    // PKEMP 1001, 1007 and 2001. NUMSUB in VIEWLIQ carries the NUMLIQ of the instalment, not its
    // NUMSUB, as with 1234 for PKEMP 1002. Cheque 4567 is also reused in February and by entity 2,
    // so a document total that ignored month or entity would come out too high.
    const char* const sql[] = {
        "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF) VALUES (1001, 1, 12, '2025-03-05', "
        "1000, 10)",
        "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF) VALUES (1002, 1, 15, '2025-01-10', "
        "300, 11)",
        "INSERT INTO DESPES (PKEMP, PKEMPR, FICHA, NEMPG, DATAE, VADEM, CODIF, CFPRO_ANT, CATEC_ANT) VALUES "
        "(1003, 555, 2, 7, '2013-05-10', 500, 11, '04.122.0001.2001', '3.3.90.39.05')",
        "INSERT INTO DESPES (PKEMP, PKEMPR, FICHA, NEMPG, DATAE, VADEM, CODIF, CFPRO_ANT, CATEC_ANT, "
        "CODUNI_MS) "
        "VALUES (1006, 666, 2, 8, '2024-07-01', 80, 10, '10.301.0005.1010', '3.3.90.30.01', 3)",
        "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF) VALUES (1004, 3, 900, '2025-03-12', "
        "150, 10)",
        "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF) VALUES (1005, 1, 20, '2025-03-01', "
        "30, 12)",
        "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF) VALUES (1007, 1, 12, '2025-02-01', "
        "70, 10)",
        "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF) VALUES (2001, 9, 12, '2025-03-02', "
        "60, 10)",
        // Instalments (liquidations) paid in the month and their liquidation entries.
        "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ, DATAE, DTPAG, VADEM, VAPAG) VALUES (1001, 1, 1, "
        "'2025-03-15', "
        "'2025-03-20', 1000, 1000)",
        "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ, DATAE, DTPAG, VADEM, VAPAG) VALUES (1002, 1, 1234, "
        "'2025-01-20', '2025-03-20', 300, 300)",
        "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ, DATAE, DTPAG, VADEM, VAPAG) VALUES (1003, 1, 2, "
        "'2024-08-01', "
        "'2025-03-21', 500, 400)",
        "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ, DATAE, DTPAG, VADEM, VAPAG) VALUES (1006, 1, 4, "
        "'2025-02-10', "
        "'2025-03-21', 80, 80)",
        "INSERT INTO DESSUB (PKEMP, NUMSUB, DATAE, DTPAG, VADEM, VAPAG) VALUES (1004, 1, '2025-03-12', "
        "'2025-03-22', 150, 150)",
        "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ, DATAE, DTPAG, VADEM, VAPAG) VALUES (1005, 1, NULL, "
        "'2025-03-01', '2025-03-25', 30, 30)",
        "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ, DATAE, DTPAG, VADEM, VAPAG) VALUES (1007, 1, 1, "
        "'2025-02-01', "
        "'2025-02-10', 70, 70)",
        "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ, DATAE, DTPAG, VADEM, VAPAG) VALUES (2001, 1, 1, "
        "'2025-03-02', "
        "'2025-03-05', 60, 60)",
        "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (1001, 1, '2025-03-15', 1000)",
        "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (1002, 1234, '2025-01-20', 300)",
        "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (1003, 2, '2024-08-01', 500)",
        "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (1006, 4, '2025-02-10', 80)",
        "INSERT INTO KAVRO_LIQRESTOS (EMPRESA, NUMEMP, NUMOP, NUMLIQ, DATALIQ, VALORLIQ) VALUES "
        "(1, 7, 503, 31, '2024-11-10', 200)",
        "INSERT INTO KAVRO_LIQRESTOS (EMPRESA, NUMEMP, NUMOP, NUMLIQ, DATALIQ, VALORLIQ) VALUES "
        "(1, 7, 503, 32, '2024-12-10', 300)",
        "INSERT INTO ORDAX_MS_EXTRA (EMPRESA, CATEGORIA, NUMERODE, NUMEROPARA) VALUES (1, 1, 1004, 77)",
        // Payment orders and their entries.
        "INSERT INTO ORDPAG (ORDPG, EMPRESA, DTPAG, VALOR, COMP, PRODU) VALUES (501, 1, '2025-03-20', 1000, "
        "'S', "
        "'PAGAMENTO DA' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'MEDIÇÃO 1')",
        "INSERT INTO ORDPAG (ORDPG, EMPRESA, DTPAG, VALOR, COMP, PRODU) VALUES (502, 1, '2025-03-20', 300, "
        "'S', "
        "'SERVIÇOS DE JANEIRO')",
        "INSERT INTO ORDPAG (ORDPG, EMPRESA, DTPAG, VALOR, COMP, PRODU) VALUES (503, 1, '2025-03-21', 400, "
        "'S', "
        "'RESTOS A PAGAR')",
        "INSERT INTO ORDPAG (ORDPG, EMPRESA, DTPAG, VALOR, COMP, PRODU) VALUES (506, 1, '2025-03-21', 80, "
        "'S', "
        "'RESTOS 2024')",
        "INSERT INTO ORDPAG (ORDPG, EMPRESA, DTPAG, VALOR, COMP, PRODU) VALUES (504, 1, '2025-03-22', 150, "
        "'S', "
        "'DEVOLUÇÃO DE CAUÇÃO')",
        "INSERT INTO ORDPAG (ORDPG, EMPRESA, DTPAG, VALOR, COMP, PRODU) VALUES (505, 1, '2025-03-25', 30, "
        "'S', "
        "'SÓ DESCONTO')",
        "INSERT INTO ORDPAG (ORDPG, EMPRESA, DTPAG, VALOR, COMP, PRODU) VALUES (499, 1, '2025-02-10', 70, "
        "'S', "
        "'FEVEREIRO')",
        "INSERT INTO ORDPAG (ORDPG, EMPRESA, DTPAG, VALOR, COMP, PRODU) VALUES (601, 2, '2025-03-05', 60, "
        "'S', "
        "'CÂMARA')",
        "INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA, PKEMP, NEMPG, NUMSUB, CONTA, CHEQN, TIPODOCFINAN, "
        "DTLAN, VALOR) VALUES (1, 501, 1, 1001, 12, 1, '101', '4567', '2', '2025-03-20', 900)",
        "INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA, PKEMP, NEMPG, NUMSUB, CONTA, CHEQN, TIPODOCFINAN, "
        "DTLAN, VALOR) VALUES (2, 501, 1, 1001, 12, 1, '101', 'DESCONTO', '2', '2025-03-20', 100)",
        "INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA, PKEMP, NEMPG, NUMSUB, CONTA, CHEQN, TIPODOCFINAN, "
        "DTLAN, VALOR) VALUES (3, 502, 1, 1002, 15, 1, '101', '4567', '2', '2025-03-20', 250.50)",
        "INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA, PKEMP, NEMPG, NUMSUB, CONTA, CHEQN, TIPODOCFINAN, "
        "DTLAN, VALOR) VALUES (4, 502, 1, 1002, 15, 1, '102', NULL, '1', '2025-03-20', 49.50)",
        "INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA, PKEMP, NEMPG, NUMSUB, CONTA, CHEQN, TIPODOCFINAN, "
        "DTLAN, VALOR) VALUES (5, 503, 1, 1003, 7, 1, '102', '0', '1', '2025-03-21', 400)",
        "INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA, PKEMP, NEMPG, NUMSUB, CONTA, CHEQN, TIPODOCFINAN, "
        "DTLAN, VALOR) VALUES (8, 506, 1, 1006, 8, 1, '101', 'TED', '2', '2025-03-21', 80)",
        "INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA, PKEMP, NEMPG, NUMSUB, CONTA, CHEQN, TIPODOCFINAN, "
        "DTLAN, VALOR) VALUES (6, 504, 1, 1004, 900, 1, '101', '', '6', '2025-03-22', 150)",
        "INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA, PKEMP, NEMPG, NUMSUB, CONTA, CHEQN, TIPODOCFINAN, "
        "DTLAN, VALOR) VALUES (7, 505, 1, 1005, 20, 1, '101', 'DESCONTO', '2', '2025-03-25', 30)",
        "INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA, PKEMP, NEMPG, NUMSUB, CONTA, CHEQN, TIPODOCFINAN, "
        "DTLAN, VALOR) VALUES (9, 499, 1, 1007, 12, 1, '101', '4567', '2', '2025-02-10', 70)",
        "INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA, PKEMP, NEMPG, NUMSUB, CONTA, CHEQN, TIPODOCFINAN, "
        "DTLAN, VALOR) VALUES (10, 601, 2, 2001, 12, 1, '201', '4567', '2', '2025-03-05', 60)",
        // The retentions of OP 501.
        "INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB, VALOR) VALUES (501, 1001, 1, 1000)",
        "INSERT INTO TIPO_EXTRA (CODIGO, CODTIPO, CODSUBTIPO) VALUES (5, 1, 2)",
        "INSERT INTO EXTRA (EXTRA, EMPRESA, BALCO, COD_TIPOEXTRA) VALUES (60, 1, '218801', 5)",
        "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, FICHA_EXTRA, COD_MS) VALUES (50, 1, 'S', 60, '11120000')",
        "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, COD_MS) VALUES (51, 1, 'S', '21880100')",
        "INSERT INTO DESCSUB (PKEMP, NUMSUB, FICHA, VALOR, COMP) VALUES (1001, 1, 50, 60, 'S')",
        "INSERT INTO DESCSUB (PKEMP, NUMSUB, FICHA, VALOR, COMP) VALUES (1001, 1, 51, 40, 'S')",
    };
    // Runs the rows in the order of the array, which goes from commitments to instalments, then
    // orders, entries and retentions. Keep that order when adding rows, so that a row follows the
    // ones it refers to.
    for (const char* s : sql) c.execute(QString::fromUtf8(s));
}

// Fixture for the monthly OPS run. It adds the writer under test to the ones the base fixture
// knows and gives the tests the produced file as a list of lines, so that they can index records
// by position.
class OrdemPagamentoTest : public RunEscritoresFixture {
  protected:
    void SetUp() override {
        // The base is set up first, and the writer is entered afterwards, so that the base setup
        // cannot undo the entry.
        RunEscritoresFixture::SetUp();
        escritoresTeste_["OPS"] = Gera_OPS;
    }
    // The lines of the OPS file, decoded, without their CR LF.
    QStringList linhas() {
        // The name is built from the file code, the month and the two-digit year: OPS, 03 and 25.
        // A test that runs another month would need another path.
        return dados_escritores::linhas(arquivo(QStringLiteral("BALANCETE/OPS0325.TXT")));
    }
};

// One field of a record: 1-based start and width, as the file's layout gives them.
struct Campo {
    int linha;  // 1-based line of the file
    const char* campo;
    int inicio;
    int largura;
    // An empty text stands for blanks over the whole width, which saves writing out long blank
    // fields such as the 179 positions after the OP's description.
    const char* esperado;
};

// The full run without filters. The seed gives six orders and 29 lines: 5 for OP 503, 4 for 506, 6
// for 501, 6 for 502, 4 for 505, 3 for 504 and the trailer. The extra-budget OP 504 has no record
// 11, which is why it takes only three lines.
TEST_F(OrdemPagamentoTest, WritesEveryRecordOfTheMonthAndLogsItsFaults) {
    prepara(preparaPagamentos);
    // An assertion that stops the test, because without a concluded run the comparisons below
    // would only report follow-on failures.
    ASSERT_EQ(executaMensal(3, "0001 - PREFEITURA MUNICIPAL", {"OPS"}),
              ExecucaoGeracao::Resultado::Concluido);

    // Compares the raw bytes, so encoding and line ends count too. The field checks further down
    // cover the same content but tell which field is wrong when the golden file differs.
    EXPECT_EQ(arquivo("BALANCETE/OPS0325.TXT"),
              leArquivoExportado(caminhoGolden("ordem_pagamento", "OPS0325.TXT")));
    const QStringList l = linhas();
    // Stops here on a wrong count, since the checks below index lines up to 29 directly.
    ASSERT_EQ(l.size(), 29);
    // The width is counted in decoded characters: the line number starts at position 423 and takes
    // 6, which gives 428.
    for (const QString& linha : l) EXPECT_EQ(linha.size(), 428) << linha.left(2).toStdString();
    // Nesting: each OP's record 10, its liquidations, its movement pairs, its retentions; OPs by
    // commitment number, then OP number.
    QString tipos;
    // Collects the two-character record type of each line into one string, so that a wrong nesting
    // shows up as a single readable difference.
    for (const QString& linha : l) tipos += linha.left(2) + u' ';
    // The commitment numbers 7, 8, 12, 15, 20 and 900 decide the order, so OP 503 comes first and
    // OP 504 last although its own number is lower than 505. OP 502 has two pairs of 12 and 13,
    // one for the cheque and one for the cash.
    EXPECT_EQ(tipos.trimmed(),
              "10 11 11 12 13 10 11 12 13 10 11 12 13 14 14 10 11 12 13 12 13 10 11 12 13 10 12 13 99");

    // Expected fields by line. For commitment 7 the old text 04.122.0001.2001 is split into
    // function 04, sub-function 122, programme 0001, nature 2 and number 001, and 3.3.90.39.05
    // into element 339039 and sub-element 05. The line break in the description of OP 501 is
    // dropped with no blank in its place, so DA and MEDIÇÃO join. Cheque 4567 shows 900,00 +
    // 250,50 = 1150,50 as its document amount, and cash 400,00 + 49,50 = 449,50, while vlAssociado
    // keeps the share of the one order.
    const Campo campos[] = {
        // Record 10 of the carried-over commitment 7: its previous classification.
        {1, "CODPROGRAMA", 3, 4, "0001"},
        {1, "CODORGAO", 7, 2, "02"},
        {1, "CODUNIDADE", 9, 2, "01"},
        {1, "CODFUNCAO", 11, 2, "04"},
        {1, "CODSUBFUNCAO", 13, 3, "122"},
        {1, "NATUREZAACAO", 16, 1, "2"},
        {1, "NROPROJATIV", 17, 3, "001"},
        {1, "ELEMENTODESPESA", 20, 6, "339039"},
        {1, "SUBELEMENTO", 26, 2, "05"},
        {1, "TIPOOP", 61, 1, "3"},
        {1, "DTINSCRICAO", 62, 8, "10052013"},
        {6, "CODUNIDADE", 9, 2, "03"},
        // Record 10 of the budget OP 501, every field.
        {10, "tipo", 1, 2, "10"},
        {10, "CODPROGRAMA", 3, 4, "0001"},
        {10, "CODORGAO", 7, 2, "02"},
        {10, "CODUNIDADE", 9, 2, "01"},
        {10, "CODFUNCAO", 11, 2, "04"},
        {10, "CODSUBFUNCAO", 13, 3, "122"},
        {10, "NATUREZAACAO", 16, 1, "2"},
        {10, "NROPROJATIV", 17, 3, "001"},
        {10, "ELEMENTODESPESA", 20, 6, "339039"},
        {10, "SUBELEMENTO", 26, 2, "05"},
        {10, "DOTORIGP2001", 28, 21, "000000000000000000000"},
        {10, "NROEMPENHO", 49, 6, "000012"},
        {10, "NROOP", 55, 6, "000501"},
        {10, "TIPOOP", 61, 1, "2"},
        {10, "DTINSCRICAO", 62, 8, "05032025"},
        {10, "DTEMISSAO", 70, 8, "20032025"},
        {10, "VALOROP", 78, 13, "0000001000,00"},
        {10, "NOMECREDOR", 91, 50, "CONSTRUTORA ALFA LTDA                             "},
        {10, "TIPOCREDOR", 141, 1, "2"},
        {10, "CPFCNPJ", 142, 14, "11222333000181"},
        {10, "ESPECIFICACAOOP", 156, 21, "PAGAMENTO DAMEDIÇÃO 1"},
        {10, "ESPECIFICACAOOP (fim)", 177, 179, ""},
        {10, "cpfRespOP", 356, 11, "15350946056"},
        {10, "nomeRespOP", 367, 50, "MARCOS TESOUREIRO                                 "},
        {10, "NREXTRAORCAMENTARIA", 417, 6, "000000"},
        {10, "linha", 423, 6, "000010"},
        // Record 10 of the extra-budget OP 504.
        {26, "classificação", 3, 25, "0000020100000000000000000"},
        {26, "NROEMPENHO", 49, 6, "000000"},
        {26, "NROOP", 55, 6, "000504"},
        {26, "TIPOOP", 61, 1, "9"},
        {26, "DTINSCRICAO", 62, 8, "00000000"},
        {26, "VALOROP", 78, 13, "0000000150,00"},
        {26, "NREXTRAORCAMENTARIA", 417, 6, "000077"},
        // Record 11: the second registered liquidation of OP 503 takes what is left of 400,00.
        {3, "tipo", 1, 2, "11"},
        {3, "NROEMPENHO", 49, 6, "000007"},
        {3, "NROOP", 55, 6, "000503"},
        {3, "NUMLIQ", 61, 6, "000031"},
        {3, "DATALIQUIDA", 67, 8, "10112024"},
        {3, "VLLIQUIDACAO", 75, 13, "0000000200,00"},
        {3, "vlOPVinculadoLiquidacao", 88, 13, "0000000100,00"},
        {3, "linha", 423, 6, "000003"},
        {2, "NUMLIQ", 61, 6, "000032"},
        {2, "vlOPVinculadoLiquidacao", 88, 13, "0000000300,00"},
        // Liquidation 1002 || 1234 of OP 502: its last six characters.
        {17, "NUMLIQ", 61, 6, "021234"},
        // Record 12: OP 501 paid by cheque 4567, which also pays OP 502.
        {12, "tipo", 1, 2, "12"},
        {12, "NROOP", 55, 6, "000501"},
        {12, "CODUNIDADEFINANCEIRA", 61, 2, "01"},
        {12, "BANCO", 63, 3, "001"},
        {12, "AGENCIA", 66, 4, "1234"},
        {12, "CONTACORRENTE", 70, 12, "000000012345"},
        {12, "dígito", 82, 1, "7"},
        {12, "TIPOCONTA", 83, 2, "01"},
        {12, "NRDOCUMENTO", 85, 15, "000000000004567"},
        {12, "TIPODOCUMENTO", 100, 2, "01"},
        {12, "VLDOCUMENTO", 102, 13, "0000001150,50"},
        {12, "DATAEMISSAO", 115, 8, "20032025"},
        {12, "vlAssociado", 123, 13, "0000000900,00"},
        {12, "linha", 423, 6, "000012"},
        // Cash: the month's cash payments of the entity as the document amount.
        {20, "conta", 63, 22, "9999999999999999999903"},
        {20, "NRDOCUMENTO", 85, 15, "999999999999999"},
        {20, "TIPODOCUMENTO", 100, 2, "05"},
        {20, "VLDOCUMENTO", 102, 13, "0000000449,50"},
        {20, "vlAssociado", 123, 13, "0000000049,50"},
        // No cheque number: "B;" and the entry; the OP's amount as the document amount.
        {8, "NRDOCUMENTO", 85, 15, "000000000000008"},
        {27, "TIPODOCUMENTO", 100, 2, "02"},
        {27, "VLDOCUMENTO", 102, 13, "0000000150,00"},
        // OP 505 has nothing but a discount: its account with zero amounts.
        {24, "NRDOCUMENTO", 85, 15, "000000000000007"},
        {24, "VLDOCUMENTO", 102, 13, "0000000000,00"},
        {24, "vlAssociado", 123, 13, "0000000000,00"},
        // Record 13 of the cheque movement.
        {13, "tipo", 1, 2, "13"},
        {13, "fields 2-19", 3, 82,
         "00010201041222001339039050000000000000000000000000120005010100112340000000123457"
         "01"},
        {13, "NRDOCUMENTO", 85, 15, "000000000004567"},
        {13, "FONTERECURSO", 100, 6, "101000"},
        {13, "vlAssociado", 106, 13, "0000000900,00"},
        {13, "linha", 423, 6, "000013"},
        // Records 14 of OP 501: a typed retention without description, then "99".
        {14, "tiporetencao", 61, 2, "04"},
        {14, "descricaoretencao", 69, 50, ""},
        {14, "VLRETENCAO", 119, 13, "0000000060,00"},
        {15, "tipo", 1, 2, "14"},
        {15, "NROOP", 55, 6, "000501"},
        {15, "tiporetencao", 61, 2, "99"},
        {15, "NREXTRAORCAMENTARIA", 63, 6, "000000"},
        {15, "descricaoretencao", 69, 50, "DESCONTO EXTRA                                    "},
        {15, "VLRETENCAO", 119, 13, "0000000040,00"},
        {15, "linha", 423, 6, "000015"},
        {29, "trailer", 1, 2, "99"},
        {29, "linha", 423, 6, "000029"},
    };
    // Walks the table above; line and start are 1-based there and are lowered by one for the Qt
    // indexes.
    for (const Campo& c : campos) {
        QString esperado = QString::fromUtf8(c.esperado);
        // Expands the empty text to blanks of the field's width, since mid returns the blanks and
        // would never equal an empty string.
        if (esperado.isEmpty()) esperado = QString(c.largura, u' ');
        EXPECT_EQ(l.at(c.linha - 1).mid(c.inicio - 1, c.largura), esperado) << c.linha << " " << c.campo;
    }
    // Fillers are blank.
    for (auto [linha, inicio, largura] :
         {std::tuple{3, 101, 322}, {12, 136, 287}, {13, 119, 304}, {15, 132, 291}, {29, 3, 420}})
        EXPECT_EQ(l.at(linha - 1).mid(inicio - 1, largura), QString(largura, u' ')) << linha;

    // The rows follow the order of the file, and each carries the line it refers to: 1 is the
    // record 10 of OP 503, 17 the liquidation of OP 502 and 22 the record 10 of OP 505. The
    // liquidation key 1002 followed by 1234 has eight characters, hence the warning about the
    // limit of six.
    EXPECT_EQ(
        log(),
        (std::vector<std::string>{
            "ADVERTENCIA | OPS0325.TXT | Dotação de 2013 | 1 | Alguns Empenhos de 2013 podem ocorrer "
            "inconsistências devido a sua validade para este periodo e será necessário parametriza-lo "
            "conforme foi declarado em 2012. Marque a opção nesta tela \"Preservar dotação antiga\" e altere "
            "o parametro. Empenho: \"7\"",
            "ADVERTENCIA | OPS0325.TXT | Numero da Liquidação | 17 | O Numero da Liquidação da Ordem Pagto: "
            "\"502\" Excedeu o limite de 6 digitos.",
            "ERRO | OPS0325.TXT | CPF do Credor | 22 | O CNPJ/CPF do credor precisa ser válido. Nº da Ordem "
            "Pagto: \"505\".",
        }));
    // Guards the access to the first row just below.
    ASSERT_EQ(janela_.rows.size(), 1u);
    // The log holds three rows, but the two warnings are not counted: only the ERRO about the CPF
    // of OP 505 makes up the 1.
    EXPECT_EQ(janela_.rows[0].status, "1 REGISTROS COM ERROS!");

    // The bank-balance register: what left each account by budget payments; the extra-budget OP
    // adds nothing.
    ds::ClientDataset& fr = run_->registros()->CdsFR;
    std::vector<std::string> saidas;
    // Flattens each row to bank/account/source/type/amount, so that one comparison covers keys and
    // totals together.
    for (fr.first(); !fr.eof(); fr.next())
        saidas.push_back((fr.fieldByName("BANCO").asString() + u'/' + fr.fieldByName("CONTA").asString() +
                          u'/' + fr.fieldByName("FONTERECURSO").asString() + u'/' +
                          fr.fieldByName("TIPO").asString() + u'/' +
                          fr.fieldByName("OPS").asDecimal().toPtBr(false))
                             .toStdString());
    // Sorted so that the test does not depend on the order in which the writer adds accounts.
    std::sort(saidas.begin(), saidas.end());
    // The bank account loses 900,00 of OP 501, 250,50 of OP 502 and 80,00 of OP 506, together
    // 1230,50. The discounts of 100,00 and 30,00 move no money and are left out. The cash row adds
    // 49,50 and 400,00 under an account number made of nines.
    EXPECT_EQ(saidas, (std::vector<std::string>{"001/000000012345/101000/SAI/1230,50",
                                                "999/999999999999/101000/SAI/449,50"}));
}

// Runs the same seed under different lists of commitments and settings for old classifications.
// Each case names the orders expected in the file, how commitment 7 is classified, whether it is
// warned about and the extra-budget number of OP 504.
TEST_F(OrdemPagamentoTest, OptionsAndFilters) {
    // One run and its expectations. A null elemento7 or extra504 means that the order in question
    // is filtered out, so nothing may be found for it.
    struct Caso {
        const char* nome;
        // Changes the options just before the run; left empty when the case needs no change.
        std::function<void(OpcoesGeracao&)> ajusta;
        const char* sql;        // applied to the database before the run
        QStringList ops;        // OPs of the records 10, in order
        const char* elemento7;  // element and sub-element of commitment 7 (when it is written)
        bool advertencia2013;   // the old commitment is reported
        const char* extra504;   // extra-budget number of OP 504 (when it is written)
    };
    // The list in edit1 holds commitment numbers, not order numbers: 12,15 selects OPs 501 and
    // 502, and still not the February payment of another commitment 12. The two cases with
    // CATEC_ANT2 filled show that its presence alone silences the 2013 warning, while the option
    // decides which text is used: 31901101 with it, 33903905 without.
    const std::vector<Caso> casos = {
        {"sem filtro", {}, nullptr, {"503", "506", "501", "502", "505", "504"}, "33903905", true, "000077"},
        {"lista 12,15",
         [](OpcoesGeracao& o) { o.edit1 = "12,15"; },
         nullptr,
         {"501", "502"},
         nullptr,
         false,
         nullptr},
        {"lista com brancos",
         [](OpcoesGeracao& o) { o.edit1 = " 7 , 900"; },
         nullptr,
         {"503", "504"},
         "33903905",
         true,
         "000077"},
        // Only numbers reach the query: the rest of the text is dropped, not run.
        {"texto na lista",
         [](OpcoesGeracao& o) { o.edit1 = "0) OR (1=1"; },
         nullptr,
         {},
         nullptr,
         false,
         nullptr},
        {"dotação antiga preservada",
         [](OpcoesGeracao& o) { o.dotacao2012 = true; },
         "UPDATE DESPES SET CATEC_ANT2 = '3.1.90.11.01' WHERE PKEMP = 1003",
         {"503", "506", "501", "502", "505", "504"},
         "31901101",
         false,
         "000077"},
        {"dotação antiga sem a opção",
         {},
         "UPDATE DESPES SET CATEC_ANT2 = '3.1.90.11.01' WHERE PKEMP = 1003",
         {"503", "506", "501", "502", "505", "504"},
         "33903905",
         false,
         "000077"},
        // Without a registered replacement the extra-budget number is the commitment's key.
        {"sem número substituto",
         [](OpcoesGeracao& o) { o.edit1 = "900"; },
         "DELETE FROM ORDAX_MS_EXTRA",
         {"504"},
         nullptr,
         false,
         "001004"},
    };
    for (const Caso& caso : casos) {
        // Adds the name of the case to the failure messages, as the assertions are shared by all
        // of them.
        SCOPED_TRACE(caso.nome);
        // gtest has already called SetUp once before the body, so the loop closes that fixture and
        // opens a new one. Each case thus starts from an unaltered database, and the last SetUp is
        // matched by the TearDown that gtest calls at the end.
        TearDown();
        SetUp();
        // The statement of the case runs after the seed, because it updates or deletes rows that
        // the seed inserts.
        prepara([&](db::Connection& c) {
            preparaPagamentos(c);
            if (caso.sql) c.execute(QString::fromUtf8(caso.sql));
        });
        ASSERT_EQ(executaMensal(3, "0001 - PREFEITURA MUNICIPAL", {"OPS"}, "02", caso.ajusta),
                  ExecucaoGeracao::Resultado::Concluido);
        QStringList ops;
        QString elemento7, extra504;
        for (const QString& linha : linhas())
            if (linha.startsWith(QLatin1String("10"))) {
                // Takes positions 55 to 60 and strips the leading zeros, so 000503 is compared as
                // 503.
                ops << linha.mid(54, 6).remove(QRegularExpression("^0+"));
                // Positions 49 to 54 hold the commitment number; for 000007 the element and
                // sub-element are read together from positions 20 to 27.
                if (linha.mid(48, 6) == QLatin1String("000007")) elemento7 = linha.mid(19, 8);
                // Positions 417 to 422, with their zeros kept: 000077 is the registered
                // replacement and 001004 the commitment's own key.
                if (linha.mid(54, 6) == QLatin1String("000504")) extra504 = linha.mid(416, 6);
            }
        // Compares content and order at once, as the list was filled in file order.
        EXPECT_EQ(ops, caso.ops);
        // A null expectation becomes an empty text, which equals the variable when no matching
        // record was found.
        EXPECT_EQ(elemento7, QString::fromUtf8(caso.elemento7 ? caso.elemento7 : ""));
        EXPECT_EQ(extra504, QString::fromUtf8(caso.extra504 ? caso.extra504 : ""));
        bool advertencia = false;
        // Looks at the whole log, since the other warnings and errors of the run may come before
        // or after the one sought.
        for (const std::string& r : log()) advertencia |= r.find("Dotação de 2013") != std::string::npos;
        EXPECT_EQ(advertencia, caso.advertencia2013);
        if (caso.ops.isEmpty()) {
            // A selection without orders still gives a file: the trailer alone, numbered 1, with 2
            // + 420 + 6 = 428 characters.
            EXPECT_EQ(linhas(), QStringList{"99" + QString(420, u' ') + "000001"});
        }
    }
}

// Breaks the treasurer, the function codes and both creditors, then expects one row per finding
// and a complete set of records, so a failed check must not suppress output.
TEST_F(OrdemPagamentoTest, ChecksOfTheOrderAreLoggedOnceAndTheRecordsStillWritten) {
    prepara([](db::Connection& c) {
        preparaPagamentos(c);
        // Uses a null for the name and a single blank for the CPF, as both have to count as not
        // informed.
        c.execute("UPDATE TABEMPRESA SET NOME_TESOU = NULL, CPF_TESOU = ' ' WHERE EMPRESA = 1");
        // Commitments 12 and 15 share FICHA 1, so the two wrong codes occur in both orders and yet
        // must be logged only for the first.
        c.execute("UPDATE DESDIS SET FUNCAO = '77', SUBFUNCAO = '998' WHERE FICHA = 1");
        c.execute("UPDATE DESFOR SET INSMF = NULL WHERE CODIF = 10");
        // Only the last check digit differs from a valid CNPJ, which separates the "must be valid"
        // message from the "must be informed" one of creditor 10.
        c.execute("UPDATE DESFOR SET INSMF = '11.222.333/0001-82' WHERE CODIF = 11");
    });
    // The list limits the run to OPs 501 and 502, keeping out the other orders of creditor 10, 506
    // and 504, which would add rows of their own.
    ASSERT_EQ(executaMensal(3, "0001 - PREFEITURA MUNICIPAL", {"OPS"}, "02",
                            [](OpcoesGeracao& o) { o.edit1 = "12,15"; }),
              ExecucaoGeracao::Resultado::Concluido);
    EXPECT_EQ(
        log(),
        (std::vector<std::string>{
            "ERRO | OPS0325.TXT | CPF do Responsavel (Tesoureiro) | 1 | O CPF do Tesoureiro não foi "
            "informado.",
            "ERRO | OPS0325.TXT | Nome do Responsavel (Tesoureiro) | 1 | O Nome do Tesoureiro não foi "
            "informado.",
            "ERRO | OPS0325.TXT | Código Função | 1 | O código 77 de Função não existe na tabela oficial do "
            "TCE",
            "ERRO | OPS0325.TXT | Código Sub Função | 1 | O código 998 de Sub Função não existe na tabela "
            "oficial do TCE",
            "ERRO | OPS0325.TXT | CNPJ/CPF do Credor | 1 | O CNPJ/CPF do credor precisa ser informado. Nº da "
            "Ordem Pagto: \"501\".",
            "ERRO | OPS0325.TXT | CNPJ do Credor | 7 | O CNPJ do credor precisa ser válido. Nº da Ordem "
            "Pagto: \"502\".",
            "ADVERTENCIA | OPS0325.TXT | Numero da Liquidação | 8 | O Numero da Liquidação da Ordem Pagto: "
            "\"502\" Excedeu o limite de 6 digitos.",
        }));
    const QStringList l = linhas();
    // Six lines for each of the two orders and the trailer.
    ASSERT_EQ(l.size(), 13);
    // The unknown function and sub-function are written as they are registered.
    EXPECT_EQ(l[0].mid(10, 5), "77998");
    // What is absent is filled by kind: zeros for the creditor's document and the treasurer's CPF,
    // blanks for the treasurer's name.
    EXPECT_EQ(l[0].mid(141, 14), "00000000000000");
    EXPECT_EQ(l[0].mid(355, 11), "00000000000");
    EXPECT_EQ(l[0].mid(366, 50), QString(50, u' '));
    // An invalid CNPJ is logged but still written with its own digits, not replaced by zeros.
    EXPECT_EQ(l[6].mid(141, 14), "11222333000182");
}

// Same data as the full run, but with a marker file in the program folder that switches on one
// more check of the document numbers.
TEST_F(OrdemPagamentoTest, DeveloperMarkerReportsChequesWithoutDigits) {
    prepara(preparaPagamentos);
    // The file is created empty, so its presence is what counts and not its content. It has to
    // exist before the run starts.
    QFile marcador(programa_ + "teste.crc");
    ASSERT_TRUE(marcador.open(QIODevice::WriteOnly));
    marcador.close();
    ASSERT_EQ(executaMensal(3, "0001 - PREFEITURA MUNICIPAL", {"OPS"}),
              ExecucaoGeracao::Resultado::Concluido);
    const std::vector<std::string> l = log();
    // Keeps front() below from being called on an empty vector.
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(
        l.front(),
        "ADVERTENCIA | OPS0325.TXT | Numero de Documento do Pagamento | 1 | A Ordem de Pagamento \"506\" "
        "esta com o Numero do Documento inválido (\"TED\") para Tipo de Documento \"CHEQUE\". (Só pode "
        "conter numeros). O arquivo poderá ser validado, porem se der erros de ordem de pagamento, reveja "
        "estes pagamentos.");
    EXPECT_EQ(l.size(), 4u);  // the three rows of the run without the marker follow
}

// Checks the link from accounting entries to the orders: with the chart-of-accounts option on, the
// run stores a key for each entry, taken from the record 10 of the order it names.
TEST_F(OrdemPagamentoTest, AccountingEntriesOfEachOpAreKeyedToItsRecord10) {
    prepara([](db::Connection& c) {
        preparaPagamentos(c);
        // The three entries point at a budget order, an extra-budget order and the number 777,
        // which no order has.
        c.execute(
            "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, DATAE, ORDPGSEQ) VALUES (41, 1, '2025-03-20', 501)");
        c.execute(
            "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, DATAE, ORDPGSEQ) VALUES (42, 1, '2025-03-22', 504)");
        c.execute(
            "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, DATAE, ORDPGSEQ) VALUES (43, 1, '2025-03-20', 777)");
    });
    ASSERT_EQ(executaMensal(3, "0001 - PREFEITURA MUNICIPAL", {"OPS"}, "02",
                            [](OpcoesGeracao& o) { o.gerarPlanoConta = true; }),
              ExecucaoGeracao::Resultado::Concluido);
    const QStringList l = linhas();
    RegistrosCruzados& r = *run_->registros();
    EXPECT_EQ(r.Obter_Chave_Arquivo("41").trimmed(), "10" + l.at(9).left(60));
    EXPECT_EQ(r.Obter_Chave_Arquivo("42").trimmed(), "10" + l.at(25).left(60));
    // An entry whose order is not in the file gets the placeholder 00 rather than an empty key.
    EXPECT_EQ(r.Obter_Chave_Arquivo("43"), "00");
}

// Uses the base alone, without payment orders, to fix what a month with nothing to report looks
// like.
TEST_F(OrdemPagamentoTest, MonthWithoutPaymentsWritesOnlyTheTrailer) {
    prepara(preparaBaseGeracao);
    ASSERT_EQ(executaMensal(3, "0001 - PREFEITURA MUNICIPAL", {"OPS"}),
              ExecucaoGeracao::Resultado::Concluido);
    // Compared as bytes, so the closing CR LF of the trailer is checked here as well.
    EXPECT_EQ(arquivo("BALANCETE/OPS0325.TXT"), "99" + QByteArray(420, ' ') + "000001\r\n");
    EXPECT_TRUE(log().empty());
    ASSERT_EQ(janela_.rows.size(), 1u);
    // An empty month has a status picture of its own and is not shown as an error, in line with
    // the empty log.
    EXPECT_EQ(janela_.rows[0].imagem, ExportView::NenhumaInformacao);
}

}  // namespace
