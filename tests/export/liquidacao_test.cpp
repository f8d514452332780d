/*
 * Runs the writers of the monthly liquidation file (LQD) and annulment file (ALQ) on a small
 * seeded database and checks what they leave behind. A LiquidacaoTest case seeds through prepara,
 * then runs the month with executaMensal, and only then reads the exported files, the log or the
 * window rows. Expected records are tables of Campo entries, joined by mais and compared by
 * confere, while linhaDe finds the line to compare. The LiquidacaoTest cases share one seeded
 * month, so a changed row there can move expected lines, log entries and golden files together.
 * ConcatenacaoTest stands apart: it compares generated SQL conditions with the plain concatenation
 * they replace.
 */
#include "export/writers/liquidacao.h"
#include "common/sql_filters.h"
#include "dados_escritores.h"
#include "export/writers/comum.h"
#include "platform/db/statement.h"
#include "platform/db/win1252.h"
#include "writer_fixture.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using namespace dados_escritores;

// The month of March 2025 of the prefeitura (entity 1, organ 02, unit 01):
//  - commitment 42 (key 1234, item 10: 0001 / 04.122 / 2001 / 3.3.90.30.01, source 100000) with
//    two liquidations: 500,00 on 05/03 (document "NOTA FISCAL" without invoice rows) and
//    1.234,56 on 15/03 with two invoices, one of them electronic; its liquidation 4 is annulled
//    by 300,00 on 25/03 with an invoice that carries the court's number and series;
//  - commitment 7 (key 900), an unpaid commitment of 2024 (item 20, account 3211) with its
//    earlier classification, unit 5 and source 102001: liquidated by 300,00 on 20/03 by receipt
//    555 and annulled by 100,00 on 28/03 by receipt 556 series R;
//  - commitment 43 (key 1300, item 30: function 98 and sub-function 998, which the court does
//    not know, no authoriser, a creditor with a bad CPF and without state and postal code):
//    liquidation 12345 of 900,00 on 10/03 by "BOLETO" without description, annulled in full by
//    12346 on 29/03;
//  - commitment 60 (key 1600) of type DA pointing to commitment 1500, liquidated in January:
//    annulled by 150,00 on 18/03 by a receipt without numbers;
//  - what the files leave out: an April liquidation, an annulment in the liquidation file, a
//    liquidation of the câmara (entity 2).
void preparaLiquidacoes(db::Connection& c) {
    preparaBaseGeracao(c);
    // The keys are chosen with care, because the files show a liquidation as PKEMP followed by
    // NUMSUB in six digits: 1234 and 5 give 012345, 900 and 2 give 009002. For commitment 43 the
    // keys 1300 and 12345 make 130012345, nine digits, of which the last six, 012345, are written.
    // That equals the number of commitment 42's liquidation 5, so a liquidation number alone does
    // not identify a record in these tests.
    for (const char* sql : {
             "INSERT INTO DESFOR (CODIF, NOME, INSMF, CODTIP, INEST, NIM, CEP, UF) VALUES "
             "(1, 'COMERCIAL ALFA LTDA', '12.345.678/0001-95', '1', '28.123.456-7', '4567', '79.990-000', "
             "'MS')",
             "INSERT INTO DESFOR (CODIF, NOME, INSMF, CODTIP, CEP, UF) VALUES "
             "(2, 'JOÃO PEREIRA DA SILVA', '529.982.247-25', '2', '79990-123', 'MS')",
             "INSERT INTO DESFOR (CODIF, NOME, INSMF, CODTIP) VALUES "
             "(3, 'FORNECEDOR SEM CADASTRO', '123.456.789-00', '2')",
             "INSERT INTO TABAUTORIZADOR (PODER, ORGAO, UNIDADE, NOME, CPF) VALUES "
             "('01', '02', '01', 'JOSÉ DA SILVA', '153.509.460-56')",
             "INSERT INTO TABAUTORIZADOR (PODER, ORGAO, UNIDADE, NOME, CPF) VALUES "
             "('01', '02', '05', 'MARIA DE SOUZA', '529.982.247-25')",
             "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, PODER, ORGAO, UNIDADE, FUNCAO, SUBFUNCAO, PROGRAMA, "
             "PROJATIV, CATEGORIA, GRUPO, MODALIDADE, ELEMENTO, DESDOBRO, FONGRUPO, FONCODIGO, VINGRUPO) "
             "VALUES "
             "(10, 1, 'N', '01', '02', '01', '04', '122', '0001', '2001', '3', '3', '90', '30', '01', '1', "
             "'00', "
             "'000')",
             "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, BALCO, FONGRUPO, FONCODIGO, VINGRUPO) VALUES "
             "(20, 1, 'S', '321100', '1', '00', '000')",
             "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, PODER, ORGAO, UNIDADE, FUNCAO, SUBFUNCAO, PROGRAMA, "
             "PROJATIV, CATEGORIA, GRUPO, MODALIDADE, ELEMENTO, DESDOBRO, FONGRUPO, FONCODIGO, VINGRUPO) "
             "VALUES "
             "(30, 1, 'N', '01', '03', '01', '98', '998', '0002', '1005', '4', '4', '90', '52', '00', '2', "
             "'01', "
             "'000')",
             "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, PODER, ORGAO, UNIDADE, FUNCAO, SUBFUNCAO, PROGRAMA, "
             "PROJATIV, CATEGORIA, GRUPO, MODALIDADE, ELEMENTO, DESDOBRO, FONGRUPO, FONCODIGO, VINGRUPO) "
             "VALUES "
             "(40, 2, 'N', '01', '01', '01', '01', '031', '0001', '2001', '3', '3', '90', '30', '00', '1', "
             "'00', "
             "'000')",
             "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, TPEM, DATAE, VADEM, CODIF) VALUES "
             "(1234, 10, 42, 'OR', '2025-02-10', 5000, 1)",
             "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF) VALUES (800, 20, 7, "
             "'2024-05-20', 800, 2)",
             "INSERT INTO DESPES (PKEMP, PKEMPA, FICHA, NEMPG, DATAE, VADEM, CODIF, CFPRO_ANT, CATEC_ANT, "
             "CODLO_ANT, CODUNI_MS, FRG, FRC, VINGRUPO) VALUES (900, 800, 20, 7, '2024-05-20', 800, 2, "
             "'10.301.0005.2010.0000', '3.3.90.39.00', '010205', 5, '1', '02', '001')",
             "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, TPEM, DATAE, VADEM, CODIF) VALUES "
             "(1300, 30, 43, 'OR', '2025-03-01', 900, 3)",
             "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, TPEM, DATAE, VADEM, CODIF) VALUES "
             "(1400, 40, 50, 'OR', '2025-03-01', 100, 1)",
             "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, TPEM, DATAE, VADEM, CODIF) VALUES "
             "(1500, 10, 60, 'OR', '2025-01-10', 1000, 1)",
             "INSERT INTO DESPES (PKEMP, PKEMPA, FICHA, NEMPG, TPEM, DATAE, VADEM, CODIF) VALUES "
             "(1600, 1500, 10, 60, 'DA', '2025-03-18', 150, 1)",
             "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM, DOC, PRODU) VALUES "
             "(1234, 4, '2025-03-05', 500, 'NOTA FISCAL', 'PRIMEIRA PARCELA')",
             "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM, DOC, PRODU) VALUES (1234, 5, '2025-03-15', "
             "1234.56, 'NOTA FISCAL', 'AQUISIÇÃO DE MATERIAL ' || ASCII_CHAR(13) || ASCII_CHAR(10) || "
             "'DE EXPEDIENTE')",
             "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, NUMSUBA, DATAE, VADEM, DOC) VALUES "
             "(1234, 6, 4, '2025-03-25', -300, 'NOTA FISCAL')",
             "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM, DOC, PRODU) VALUES "
             "(1234, 8, '2025-04-02', 10, 'RECIBO', 'ABRIL')",
             "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM, DOC, NUMERODOC, PRODU) VALUES "
             "(900, 2, '2025-03-20', 300, 'RECIBO', 555, 'SERVIÇOS PRESTADOS EM 2024')",
             "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, NUMSUBA, DATAE, VADEM, DOC, NUMERODOC, SERIEDOC) VALUES "
             "(900, 3, 2, '2025-03-28', -100, 'RECIBO', 556, 'R')",
             "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM, DOC, NUMERODOC) VALUES "
             "(1300, 12345, '2025-03-10', 900, 'BOLETO', 77)",
             "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, NUMSUBA, DATAE, VADEM, DOC) VALUES "
             "(1300, 12346, 12345, '2025-03-29', -900, 'BOLETO')",
             "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM, DOC, PRODU) VALUES "
             "(1400, 1, '2025-03-12', 100, 'RECIBO', 'CÂMARA')",
             "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM, DOC, PRODU) VALUES "
             "(1500, 1, '2025-01-15', 200, 'RECIBO', 'JANEIRO')",
             "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM, DOC) VALUES (1600, 1, '2025-03-18', -150, "
             "'RECIBO')",
             "INSERT INTO NOTA (PKEMP, NUMSUB, NOTA, SERIE, VALOR, NFE_CHAVE_ACESSO) VALUES (1234, 5, "
             "'000123', "
             "'A', 1000, '35250312345678000195550010000001231000001234')",
             "INSERT INTO NOTA (PKEMP, NUMSUB, NOTA, SERIE, VALOR) VALUES (1234, 5, 'NF-98765', '1', 234.56)",
             "INSERT INTO NOTA (PKEMP, NUMSUB, NOTA, SERIE, VALOR, NUMERODOC_TCE, SERIEDOC_TCE) VALUES "
             "(1234, 6, '777', 'B', -300, 8888, 'TCE1')",
         })
        c.execute(sql);
}

// The number (from 1) of the first line with this record type, commitment (positions 49-54) and,
// when given, liquidation (positions 63-68); 0 when there is none.
int linhaDe(const QStringList& linhas, const QString& tipo, const QString& empenho,
            const QString& liquidacao = {}) {
    // mid counts from 0 and the layout from 1, so mid(48, 6) reads positions 49-54. An empty
    // liquidacao matches whatever stands in 63-68 and gives the commitment's first record of that
    // type, which is enough only where it has a single one. The trailer has blanks in these
    // positions and cannot match a commitment number.
    for (int i = 0; i < linhas.size(); ++i)
        if (linhas[i].startsWith(tipo) && linhas[i].mid(48, 6) == empenho &&
            (liquidacao.isEmpty() || linhas[i].mid(62, 6) == liquidacao))
            return i + 1;
    // Zero is no usable line: a caller that takes l[n - 1] would index -1. The ASSERT_GT after a
    // search ends the test before that happens.
    return 0;
}

// One field of a fixed-width record. The expected text carries its own padding, zeros on the left
// or blanks on the right, so its length must equal largura.
struct Campo {
    const char* nome;
    int inicio;   // first position, from 1
    int largura;  // characters
    QString esperado;
};

// Walks the table from left to right while posicao holds the next position not yet covered. The
// checks are EXPECT, so one run reports each wrong field by name instead of stopping at the first.
// The table itself is under test too: a field left out shows up as a gap even when the remaining
// texts match.
void confere(const QString& linha, const std::vector<Campo>& campos, const char* registro) {
    int posicao = 1;
    for (const Campo& c : campos) {
        EXPECT_EQ(c.inicio, posicao) << registro << ": " << c.nome << " does not follow the field before";
        EXPECT_EQ(c.largura, c.esperado.size()) << registro << ": " << c.nome;
        // mid past the end of the line returns a shorter or empty string, so a line that is too
        // short fails here as a mismatch and does not crash.
        EXPECT_EQ(linha.mid(c.inicio - 1, c.largura), c.esperado) << registro << ": " << c.nome;
        // The next position comes from the field's declared start, not from the running count, so
        // one misplaced field does not make the fields after it fail as well. With type at 1 and
        // width 2, the next field must start at 3.
        posicao = c.inicio + c.largura;
    }
    // posicao is now one past the last field, so posicao - 1 is the width covered. For an LQD
    // record the line number starts at 352 with width 6, which gives 357, the full line.
    EXPECT_EQ(posicao - 1, linha.size()) << registro << ": the fields do not fill the line";
}

QString zeros(int n) {
    return QString(n, u'0');
}
// Positions 3-76 of the records of commitment 42's liquidation 5.
std::vector<Campo> prefixo42(const QString& liquidacao, const QString& data) {
    // The table starts at 3, after the two characters of the record type, and ends at 69 + 8 - 1 =
    // 76, so a caller's next field must start at 77. The classification comes from item 10:
    // PROJATIV 2001 is split into nature 2 and project 001, and 3, 3, 90, 30 join into element
    // 339030, with DESDOBRO 01 apart as sub-element. Liquidation number and date are parameters
    // because the annulment test uses the same prefix for liquidation 4.
    return {{"programme", 3, 4, "0001"},
            {"organ", 7, 2, "02"},
            {"unit", 9, 2, "01"},
            {"function", 11, 2, "04"},
            {"sub-function", 13, 3, "122"},
            {"nature", 16, 1, "2"},
            {"project/activity", 17, 3, "001"},
            {"element", 20, 6, "339030"},
            {"sub-element", 26, 2, "01"},
            {"reserved", 28, 21, zeros(21)},
            {"commitment", 49, 6, "000042"},
            {"commitment date", 55, 8, "10022025"},
            {"liquidation", 63, 6, liquidacao},
            {"liquidation date", 69, 8, data}};
}

// The first list is taken by value, so a table such as pre can be extended several times and stays
// as it was. Order matters: b has to continue at the position where a ends, or confere reports a
// gap.
std::vector<Campo> mais(std::vector<Campo> a, const std::vector<Campo>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Binds the two writers under test to the codes that the cases pass to executaMensal.
class LiquidacaoTest : public RunEscritoresFixture {
  protected:
    void SetUp() override {
        // GoogleTest calls only the most derived SetUp, so without this call the base fixture's
        // own preparation would not run.
        RunEscritoresFixture::SetUp();
        escritoresTeste_["LQD"] = Gera_LQD;
        escritoresTeste_["ALQ"] = Gera_ALQ;
    }
    // The parameter hides the member function of the same name, hence this->arquivo. This method
    // in turn hides the free function linhas, so code inside the test cases has to write
    // dados_escritores::linhas to split content it has already read.
    QStringList linhas(const QString& arquivo) {
        return dados_escritores::linhas(this->arquivo("BALANCETE/" + arquivo));
    }
};

// Looks at the file from several sides: field by field for commitments 42 and 7, the sequence of
// records, the whole content against a golden file, and finally the log and the window's status,
// which commitment 43 fills with errors.
TEST_F(LiquidacaoTest, LiquidationFileAsLaidOut) {
    prepara(preparaLiquidacoes);
    // Faulty data does not stop a run: commitment 43 produces errors, yet the result must still be
    // Concluido. A run that ends in another way makes the checks below pointless, hence ASSERT.
    ASSERT_EQ(executaMensal(3, "0001 - PREFEITURA MUNICIPAL", {"LQD"}),
              ExecucaoGeracao::Resultado::Concluido);
    // The file name is the code followed by month and year in two digits each: LQD, 03, 25. The
    // raw bytes are kept because the golden comparison further down works on them and not on the
    // split lines.
    const QByteArray conteudo = arquivo("BALANCETE/LQD0325.TXT");
    const QStringList l = dados_escritores::linhas(conteudo);
    // The trailer obeys the same width as the records: 2 for the type, 349 blanks and 6 for the
    // line number make 357.
    for (const QString& linha : l) EXPECT_EQ(linha.size(), 357) << linha.toStdString();

    // Liquidation 5 of commitment 42: record 10, its source and its two invoices.
    const int l10 = linhaDe(l, "10", "000042", "012345");
    ASSERT_GT(l10, 0);
    const auto pre = prefixo42("012345", "15032025");
    // The last field of a record is its own line number in the file, padded to six digits, so the
    // expected value is derived from where the record was found and not written out.
    const QString seq10 = QStringLiteral("%1").arg(l10, 6, 10, QChar(u'0'));
    // l10 counts from 1, so l[l10 - 1] is record 10 itself. Amounts take ten digits, a comma and
    // two decimals: 1234.56 becomes 0000001234,56. The stored description has a carriage return
    // and a line feed after MATERIAL and its space. The expected text keeps the single space, so
    // both characters must vanish and not turn into blanks; left in, they would break the line in
    // two. The responsible person is the authoriser of organ 02, unit 01.
    confere(l[l10 - 1],
            mais(mais({{"type", 1, 2, "10"}}, pre),
                 {{"liquidation type", 77, 1, "1"},
                  {"amount", 78, 13, "0000001234,56"},
                  {"responsible", 91, 50, texto("JOSÉ DA SILVA", 50)},
                  {"CPF", 141, 11, "15350946056"},
                  {"description", 152, 200, texto("AQUISIÇÃO DE MATERIAL DE EXPEDIENTE", 200)},
                  {"line", 352, 6, seq10}}),
            "LQD 10");
    // Record 11 follows its record 10 directly, which makes l[l10] the right index. The source
    // joins the item's FONGRUPO 1, FONCODIGO 00 and VINGRUPO 000 into 100000. The filler closes
    // the line up to the line number: 96 + 256 = 352.
    confere(l[l10],
            mais(mais({{"type", 1, 2, "11"}}, pre),
                 {{"source", 77, 6, "100000"},
                  {"amount", 83, 13, "0000001234,56"},
                  {"filler", 96, 256, brancos(256)},
                  {"line", 352, 6, QStringLiteral("%1").arg(l10 + 1, 6, 10, QChar(u'0'))}}),
            "LQD 11");
    // Registrations are reduced to their digits and padded to 15: 28.123.456-7 becomes
    // 000000281234567. A creditor with a 14-digit CNPJ has type 2, one with a CPF type 1, as the
    // receipt of commitment 7 shows below.
    const std::vector<Campo> credor = {{"creditor document", 175, 14, "12345678000195"},
                                       {"creditor type", 189, 1, "2"},
                                       {"state registration", 190, 15, "000000281234567"},
                                       {"municipal registration", 205, 15, "000000000004567"},
                                       {"postal code", 220, 8, "79990000"},
                                       {"state", 228, 2, "MS"},
                                       {"creditor", 230, 50, texto("COMERCIAL ALFA LTDA", 50)},
                                       {"filler", 280, 72, brancos(72)}};
    // Both records share the type, the prefix and the document type, so they first differ in the
    // number at position 79. After the sort notas[0] is therefore invoice 0000000123 and notas[1]
    // is 0000098765, whichever was written first.
    QStringList notas = {l[l10 + 1], l[l10 + 2]};
    notas.sort();  // the invoices come in no fixed order
    // The series field holds the liquidation key 12345, not the A stored in NOTA.SERIE. Total and
    // associated amount are both the invoice's own 1000,00, not the liquidation's 1234,56. As the
    // invoice may sit on either of two lines, the expected line number is taken from the record
    // itself.
    confere(notas[0],
            mais(mais(mais({{"type", 1, 2, "12"}}, pre),
                      {{"document type", 77, 2, "01"},
                       {"number", 79, 10, "0000000123"},
                       {"series", 89, 8, "12345   "},
                       {"date", 97, 8, "15032025"},
                       {"access key", 105, 44, "35250312345678000195550010000001231000001234"},
                       {"total", 149, 13, "0000001000,00"},
                       {"associated", 162, 13, "0000001000,00"}}),
                 mais(credor, {{"line", 352, 6, notas[0].right(6)}})),
            "LQD 12 invoice");
    // NF-98765 keeps only its digits. The 28 characters are document type (2), number (10), series
    // (8) and date (8).
    EXPECT_EQ(notas[1].mid(76, 28), QStringLiteral("01") + "0000098765" + "12345   " + "15032025")
        << "invoice NF-98765: its digits";
    // This invoice has no access key, so 44 zeros stand in its place. Its 234,56 and the 1000,00
    // of the other invoice add up to the liquidation's 1234,56.
    EXPECT_EQ(notas[1].mid(104, 70), zeros(44) + "0000000234,560000000234,56");

    // The unpaid commitment 7 of 2024: its earlier classification, type 2, sub-element 00, the
    // source of the commitment and the receipt's own number.
    const int r10 = linhaDe(l, "10", "000007");
    ASSERT_GT(r10, 0);
    // The values come from the commitment row with key 900 and not from item 20. CFPRO_ANT
    // 10.301.0005.2010.0000 yields function 10, sub-function 301, programme 0005 and the pair 2
    // and 010. CATEC_ANT 3.3.90.39.00 yields element 339039. The organ is the middle pair of
    // CODLO_ANT 010205, and unit 05 agrees with CODUNI_MS 5. The liquidation number is 900
    // followed by 2.
    const std::vector<Campo> preRestos = {{"programme", 3, 4, "0005"},
                                          {"organ", 7, 2, "02"},
                                          {"unit", 9, 2, "05"},
                                          {"function", 11, 2, "10"},
                                          {"sub-function", 13, 3, "301"},
                                          {"nature", 16, 1, "2"},
                                          {"project/activity", 17, 3, "010"},
                                          {"element", 20, 6, "339039"},
                                          {"sub-element", 26, 2, "00"},
                                          {"reserved", 28, 21, zeros(21)},
                                          {"commitment", 49, 6, "000007"},
                                          {"commitment date", 55, 8, "20052024"},
                                          {"liquidation", 63, 6, "009002"},
                                          {"liquidation date", 69, 8, "20032025"}};
    // The authoriser follows the earlier classification too: organ 02 and unit 05 lead to MARIA DE
    // SOUZA, while commitment 42 in unit 01 gets JOSÉ DA SILVA.
    confere(l[r10 - 1],
            mais(mais({{"type", 1, 2, "10"}}, preRestos),
                 {{"liquidation type", 77, 1, "2"},
                  {"amount", 78, 13, "0000000300,00"},
                  {"responsible", 91, 50, texto("MARIA DE SOUZA", 50)},
                  {"CPF", 141, 11, "52998224725"},
                  {"description", 152, 200, texto("SERVIÇOS PRESTADOS EM 2024", 200)},
                  {"line", 352, 6, QStringLiteral("%1").arg(r10, 6, 10, QChar(u'0'))}}),
            "LQD 10 restos");
    // 102001 is FRG 1, FRC 02 and VINGRUPO 001 of the commitment. Item 20 would have given 100000,
    // so this line tells the two origins apart.
    EXPECT_EQ(l[r10].mid(76, 19), "1020010000000300,00") << "restos source";
    // A receipt has document type 04. Its row has a number, 555, but no series, and U is written
    // for the missing series. The CPF has 11 digits and gets three zeros in front to fill 14
    // positions. The creditor has neither registration, so both fields are zeros, not blanks.
    confere(l[r10 + 1],
            mais(mais(mais({{"type", 1, 2, "12"}}, preRestos),
                      {{"document type", 77, 2, "04"},
                       {"number", 79, 10, "0000000555"},
                       {"series", 89, 8, "U       "},
                       {"date", 97, 8, "20032025"},
                       {"access key", 105, 44, zeros(44)},
                       {"total", 149, 13, "0000000300,00"},
                       {"associated", 162, 13, "0000000300,00"},
                       {"creditor document", 175, 14, "00052998224725"},
                       {"creditor type", 189, 1, "1"},
                       {"state registration", 190, 15, zeros(15)},
                       {"municipal registration", 205, 15, zeros(15)},
                       {"postal code", 220, 8, "79990123"},
                       {"state", 228, 2, "MS"},
                       {"creditor", 230, 50, texto("JOÃO PEREIRA DA SILVA", 50)},
                       {"filler", 280, 72, brancos(72)}}),
                 {{"line", 352, 6, QStringLiteral("%1").arg(r10 + 2, 6, 10, QChar(u'0'))}}),
            "LQD 12 receipt");

    // What each liquidation wrote, in the file's order: April, the annulment and the câmara are
    // left out. Liquidation 4 is an invoice without invoice rows: number 0, its key as series.
    QStringList registros;
    for (const QString& linha : l)
        registros << linha.left(2) + u'/' + linha.mid(48, 6) + u'/' + linha.mid(62, 6);
    // Commitment 60 is absent as well: its March row is an annulment and the liquidation it refers
    // to is from January. Commitment 7 comes last although its key 900 is the lowest, so the
    // unpaid commitment follows those of the year. The two invoice records of 012345 look the same
    // in this short form, so their free order does not disturb the comparison.
    EXPECT_EQ(registros,
              (QStringList{"10/000042/012344", "11/000042/012344", "12/000042/012344", "10/000042/012345",
                           "11/000042/012345", "12/000042/012345", "12/000042/012345", "10/000043/012345",
                           "11/000043/012345", "12/000043/012345", "10/000007/009002", "11/000007/009002",
                           "12/000007/009002", "99/      /      "}));
    const int l4 = linhaDe(l, "12", "000042", "012344");
    ASSERT_GT(l4, 0);
    EXPECT_EQ(l[l4 - 1].mid(76, 20), QStringLiteral("01") + "0000000000" + "12344   ");
    // The trailer counts itself: its line number equals the number of lines in the file.
    EXPECT_EQ(l.last(), "99" + brancos(349) + QStringLiteral("%1").arg(l.size(), 6, 10, QChar(u'0')));
    // The golden file also covers the records that have no field table here, so an intended layout
    // change needs a new golden file besides the edited tables.
    EXPECT_EQ(conteudo, leArquivoExportado(caminhoGolden("liquidacao", "LQD0325.TXT")));

    // Commitment 43: the court does not know its function and sub-function, it has no authoriser
    // and no description, its number is too long, its document kind is unknown and its creditor's
    // CPF is wrong. Errors of record 10 carry its line, those of record 12 that line.
    const int e10 = linhaDe(l, "10", "000043");
    // The liquidation messages name the commitment without leading zeros and quote the date of the
    // liquidation. This fragment is shared so that the texts below differ only in their own
    // wording.
    const QString id = QString::fromUtf8("\"43\" com Data de liquidação: \"10/03/2025\"");
    // Builds a log entry as status, file, field, line and description. The first arg call fills %1
    // and %2 in one step, and each later call fills the lowest place left, so the line number
    // lands in %3 even though registro is written after campo.
    const auto linha = [](const char* status, const char* campo, int registro, const QString& descricao) {
        return QStringLiteral("%1 | LQD0325.TXT | %2 | %3 | %4")
            .arg(QString::fromUtf8(status), QString::fromUtf8(campo))
            .arg(registro)
            .arg(descricao)
            .toStdString();
    };
    EXPECT_EQ(
        log(),
        (std::vector<std::string>{
            linha("ERRO", "Código Função", e10, "O código 98 de Função não existe na tabela oficial do TCE"),
            linha("ERRO", "Código Sub Função", e10,
                  "O código 998 de Sub Função não existe na tabela oficial do TCE"),
            linha("ERRO", "Nome do Responsável pela Liquidação", e10,
                  QString::fromUtf8(
                      "O Nome do Responsável pela Liquidação é Obrigatório. Unidade: PREFEITURA MUNICIPAL")),
            linha("ERRO", "CPF do Responsável pela Liquidação", e10,
                  QString::fromUtf8(
                      "O CPF do Responsável pela Liquidação é Obrigatório. Unidade: PREFEITURA MUNICIPAL")),
            linha("ERRO", "Especificação da Liquidação", e10,
                  QString::fromUtf8("A Especificação do Empenho: ") + id +
                      QString::fromUtf8(" é Obrigatorio informar.")),
            linha("ADVERTENCIA", "Numero da Liquidação", e10,
                  QString::fromUtf8("O Numero da Liquidação do Empenho: ") + id +
                      " Excedeu o limite de 6 digitos."),
            linha("ERRO", "Tipo do Documento Fiscal", e10 + 2,
                  "O Tipo do Documento Fiscal do Empenho: " + id + QString::fromUtf8(" é Obrigatorio.")),
            linha("ERRO", "CPF do Credor", e10 + 2,
                  QString::fromUtf8("O CNPJ/CPF do credor precisa ser válido. Empenho: ") + id + "."),
        }));
    // The faulty liquidation is written all the same: type "00", its own document number.
    EXPECT_EQ(l[e10 + 1].mid(76, 20), QStringLiteral("00") + "0000000077" + "U       ");
    // The list above has eight entries, seven ERRO and one ADVERTENCIA. The status counts the
    // errors only.
    EXPECT_EQ(janela_.rows.at(0).status, "7 REGISTROS COM ERROS!");
}

// Covers the three kinds of commitment the annulment file deals with, marked OR, DA and RE below.
// They differ in where the number, the date and the amounts of the annulled liquidation come from.
TEST_F(LiquidacaoTest, AnnulmentFileAsLaidOut) {
    prepara(preparaLiquidacoes);
    ASSERT_EQ(executaMensal(3, "0001 - PREFEITURA MUNICIPAL", {"ALQ"}),
              ExecucaoGeracao::Resultado::Concluido);
    const QByteArray conteudo = arquivo("BALANCETE/ALQ0325.TXT");
    const QStringList l = dados_escritores::linhas(conteudo);
    // Annulment lines are shorter than liquidation lines: the line number starts at 237, and 237 +
    // 6 - 1 = 242.
    for (const QString& linha : l) EXPECT_EQ(linha.size(), 242) << linha.toStdString();
    const auto seq = [](int n) { return QStringLiteral("%1").arg(n, 6, 10, QChar(u'0')); };

    // "OR": 300,00 of liquidation 4 of commitment 42 (key 1234), annulled on 25/03 with an
    // invoice that carries the court's number and series.
    const int o10 = linhaDe(l, "10", "000042", "012344");
    ASSERT_GT(o10, 0);
    // The annulment row has NUMSUB 6 and NUMSUBA 4, and the file shows 012344: the annulment
    // carries the number of the liquidation it annuls, not its own 6. The two dates differ, 05/03
    // for the liquidation and 25/03 for the annulment. The added fields end at position 90, so
    // each record type continues at 91.
    const auto pre = mais(prefixo42("012344", "05032025"),
                          {{"annulment", 77, 6, "012344"}, {"annulment date", 83, 8, "25032025"}});
    // Annulments are stored as negative values, here -300, and written without a sign. The
    // liquidated amount is the full 500,00 of liquidation 4, not the 200,00 that remain.
    confere(l[o10 - 1],
            mais(mais({{"type", 1, 2, "10"}}, pre), {{"liquidation type", 91, 1, "1"},
                                                     {"liquidated", 92, 13, "0000000500,00"},
                                                     {"annulled", 105, 13, "0000000300,00"},
                                                     {"filler", 118, 119, brancos(119)},
                                                     {"line", 237, 6, seq(o10)}}),
            "ALQ 10");
    confere(l[o10],
            mais(mais({{"type", 1, 2, "11"}}, pre), {{"source", 91, 6, "100000"},
                                                     {"liquidated", 97, 13, "0000000500,00"},
                                                     {"annulled", 110, 13, "0000000300,00"},
                                                     {"filler", 123, 114, brancos(114)},
                                                     {"line", 237, 6, seq(o10 + 1)}}),
            "ALQ 11");
    // The invoice row has the number 777 and series B of its own, but NUMERODOC_TCE 8888 and
    // SERIEDOC_TCE TCE1 take precedence. The document date is that of the liquidation, 05/03, not
    // of the annulment. This record has no filler: the creditor's name ends at 236, right before
    // the line number.
    confere(l[o10 + 1],
            mais(mais({{"type", 1, 2, "12"}}, pre), {{"document type", 91, 2, "01"},
                                                     {"number", 93, 10, "0000008888"},
                                                     {"series", 103, 8, "TCE1    "},
                                                     {"date", 111, 8, "05032025"},
                                                     {"annulled", 119, 13, "0000000300,00"},
                                                     {"creditor document", 132, 14, "12345678000195"},
                                                     {"creditor type", 146, 1, "2"},
                                                     {"state registration", 147, 15, "000000281234567"},
                                                     {"municipal registration", 162, 15, "000000000004567"},
                                                     {"postal code", 177, 8, "79990000"},
                                                     {"state", 185, 2, "MS"},
                                                     {"creditor", 187, 50, texto("COMERCIAL ALFA LTDA", 50)},
                                                     {"line", 237, 6, seq(o10 + 2)}}),
            "ALQ 12");

    // "DA": commitment 60 (key 1600) points to key 1500: that commitment's number, date and
    // January liquidation; a receipt without numbers on either movement.
    const int d10 = linhaDe(l, "10", "000060");
    ASSERT_GT(d10, 0);
    // The six values are commitment, its date, liquidation, its date, annulment and its date, 42
    // characters in all. The commitment date 10/01 and the liquidation 015001 belong to key 1500,
    // reached through PKEMPA, while the annulment 016001 keeps key 1600. Taking the date from row
    // 1600 would give 18/03.
    EXPECT_EQ(l[d10 - 1].mid(48, 42),
              QStringLiteral("000060") + "10012025" + "015001" + "15012025" + "016001" + "18032025");
    // 200,00 is the January liquidation of key 1500 and 150,00 the March annulment stored under
    // key 1600, so the record joins rows of two keys.
    EXPECT_EQ(l[d10 - 1].mid(90, 27), QStringLiteral("1") + "0000000200,00" + "0000000150,00");
    EXPECT_EQ(l[d10].mid(90, 32), QStringLiteral("100000") + "0000000200,00" + "0000000150,00");
    // Neither movement has a document number, which leaves number 0 and series U. The date is that
    // of the January liquidation.
    EXPECT_EQ(l[d10 + 1].mid(90, 41),
              QStringLiteral("04") + "0000000000" + "U       " + "15012025" + "0000000150,00");

    // "RE": the unpaid commitment 7, type 2 and its earlier classification; the annulment's own
    // receipt 556/R stands for the document.
    const int r10 = linhaDe(l, "10", "000007");
    ASSERT_GT(r10, 0);
    // Positions 1-90 in one string: type, classification, 21 reserved zeros, commitment and date,
    // liquidation and date, annulment and date. The annulment row is NUMSUB 3 of key 900, but it
    // shows 009002 because it annuls liquidation 2.
    EXPECT_EQ(l[r10 - 1].left(90), QStringLiteral("10") + "0005" + "02" + "05" + "10" + "301" + "2" + "010" +
                                       "339039" + "00" + zeros(21) + "000007" + "20052024" + "009002" +
                                       "20032025" + "009002" + "28032025");
    // Record 10 pairs the 300,00 liquidated with the 100,00 annulled.
    EXPECT_EQ(l[r10 - 1].mid(90, 27), QStringLiteral("2") + "0000000300,00" + "0000000100,00");
    // Record 11 differs from the record 10 before it: both amounts are expected as 100,00. Its
    // source is 100000, the value of item 20, whereas the liquidation file shows 102001 for the
    // same commitment.
    EXPECT_EQ(l[r10].mid(90, 32), QStringLiteral("100000") + "0000000100,00" + "0000000100,00");
    // Number and series come from the annulment's receipt, but the date 20/03 is still that of the
    // liquidation.
    EXPECT_EQ(l[r10 + 1].mid(90, 55), QStringLiteral("04") + "0000000556" + "R       " + "20032025" +
                                          "0000000100,00" + "00052998224725");

    QStringList registros;
    for (const QString& linha : l)
        registros << linha.left(2) + u'/' + linha.mid(48, 6) + u'/' + linha.mid(76, 6);
    // Position 77 holds the annulment number, so this list reads mid(76, 6) where the liquidation
    // test reads mid(62, 6). The order is OR, then DA, then RE, with commitment 7 last again.
    EXPECT_EQ(registros,
              (QStringList{"10/000042/012344", "11/000042/012344", "12/000042/012344", "10/000043/012345",
                           "11/000043/012345", "12/000043/012345", "10/000060/016001", "11/000060/016001",
                           "12/000060/016001", "10/000007/009002", "11/000007/009002", "12/000007/009002",
                           "99/      /      "}));
    EXPECT_EQ(conteudo, leArquivoExportado(caminhoGolden("liquidacao", "ALQ0325.TXT")));

    // Commitment 43: unknown function and sub-function, both numbers too long, an unknown
    // document kind and a creditor without state and postal code.
    const int e10 = linhaDe(l, "10", "000043");
    // The message quotes the date of the annulled liquidation, 10/03, and not 29/03, the day of
    // the annulment.
    const QString id = QString::fromUtf8("\"43\" com Data de liquidação: \"10/03/2025\"");
    // Some creditor messages of this file name the creditor instead of the commitment, with the
    // document as it is stored, dots and dash included.
    const QString credor =
        QString::fromUtf8(" Credor/Fornecedor: \"123.456.789-00 - FORNECEDOR SEM CADASTRO\".");
    const auto linha = [](const char* status, const char* campo, int registro, const QString& descricao) {
        return QStringLiteral("%1 | ALQ0325.TXT | %2 | %3 | %4")
            .arg(QString::fromUtf8(status), QString::fromUtf8(campo))
            .arg(registro)
            .arg(descricao)
            .toStdString();
    };
    EXPECT_EQ(
        log(),
        (std::vector<std::string>{
            linha("ERRO", "Código Função", e10, "O código 98 de Função não existe na tabela oficial do TCE"),
            linha("ERRO", "Código Sub Função", e10,
                  "O código 998 de Sub Função não existe na tabela oficial do TCE"),
            linha("ADVERTENCIA", "Numero da Liquidação", e10,
                  QString::fromUtf8("O Numero da Liquidação do Empenho: ") + id +
                      " Excedeu o limite de 6 digitos."),
            linha("ADVERTENCIA", "Numero da Anulação da Liquidação", e10,
                  QString::fromUtf8("O Numero da Anulação da Liquidação do Empenho: ") + id +
                      " Excedeu o limite de 6 digitos."),
            linha("ERRO", "Tipo do Documento Fiscal", e10 + 2,
                  "O Tipo do Documento Fiscal do Empenho: " + id + QString::fromUtf8(" é Obrigatorio.")),
            linha("ERRO", "UF do Credor", e10 + 2, "A UF do Credor precisa ser Informado." + credor),
            linha("ERRO", "CEP do Credor", e10 + 2, "O CEP do Credor precisa ser Informado." + credor),
        }));
    // Written all the same: type "00", the annulled liquidation's own number, series "U".
    EXPECT_EQ(l[e10 + 1].mid(90, 20), QStringLiteral("00") + "0000000077" + "U       ");
}

// The creditor's document of a liquidation: required, then a CPF below 14 digits, else a CNPJ.
TEST_F(LiquidacaoTest, CreditorDocumentChecks) {
    prepara(preparaLiquidacoes);
    struct Caso {
        const char* documento;  // DESFOR.INSMF of commitment 43's creditor; null when empty
        const char* campo;      // the log row's field; empty when none
        const char* descricao;
        const char* gravado;  // positions 175-188 of its record 12
    };
    // Each faulty document has a counterpart that differs in its digits and passes: 12345678000100
    // fails and 12345678000195 is accepted, which shows that the check digits are verified and not
    // just the length. A document that fails is still written as its digits, padded to 14, and a
    // null one as 14 zeros.
    const std::vector<Caso> casos = {
        {nullptr, "CNPJ/CPF do Credor",
         "O CNPJ/CPF do credor precisa ser informado. Empenho: ", "00000000000000"},
        {"123.456.789-00", "CPF do Credor",
         "O CNPJ/CPF do credor precisa ser válido. Empenho: ", "00012345678900"},
        {"529.982.247-25", "", "", "00052998224725"},
        {"12.345.678/0001-00", "CNPJ do Credor",
         "O CNPJ do credor precisa ser válido. Empenho: ", "12345678000100"},
        {"12.345.678/0001-95", "", "", "12345678000195"},
    };
    // The full stop belongs to the fragment here, because these messages end with it.
    const QString id = QString::fromUtf8("\"43\" com Data de liquidação: \"10/03/2025\".");
    for (const Caso& c : casos) {
        db::Connection& b = dm_->Conexao;
        // The update needs an open connection, and the loop does not rely on the state in which
        // the run before it left this one.
        if (!b.connected()) b.connect();
        // CODIF 3 is the creditor of commitment 43 alone, so the other records are not touched.
        // Each case overwrites the value of the one before, and an empty QVariant is bound as SQL
        // NULL.
        b.execute(QStringLiteral("UPDATE DESFOR SET INSMF = ? WHERE CODIF = 3"),
                  QVariantList{c.documento ? QVariant(QString::fromUtf8(c.documento)) : QVariant()});
        ASSERT_EQ(executaMensal(3, "0001 - PREFEITURA MUNICIPAL", {"LQD"}),
                  ExecucaoGeracao::Resultado::Concluido);
        // In these rows r.arquivo holds the field name, so the filter keeps the creditor messages
        // and drops the other errors commitment 43 raises in each run. The cases with a valid
        // document expect no row at all, so a message surviving from an earlier run would fail
        // them.
        std::vector<std::string> credor;
        for (const courttest::LogRow& r : courttest::logRows(*kit_))
            if (r.arquivo.contains(QStringLiteral("Credor")))
                credor.push_back((r.arquivo + " | " + r.descricao + " | " + r.resolver).toStdString());
        std::vector<std::string> esperado;
        if (*c.campo)
            esperado.push_back((QString::fromUtf8(c.campo) + " | " + QString::fromUtf8(c.descricao) + id +
                                QString::fromUtf8(" | Contas > Despesa > Liquidação"))
                                   .toStdString());
        EXPECT_EQ(credor, esperado) << (c.documento ? c.documento : "null");
        const QStringList l = linhas("LQD0325.TXT");
        const int e12 = linhaDe(l, "12", "000043");
        ASSERT_GT(e12, 0);
        EXPECT_EQ(l[e12 - 1].mid(174, 14), c.gravado) << (c.documento ? c.documento : "null");
    }
}

// The hidden commitment filter keeps the listed commitments only; only its numbers reach the SQL.
// A month without rows gives the trailer alone.
TEST_F(LiquidacaoTest, CommitmentFilterAndEmptyMonth) {
    prepara(preparaLiquidacoes);
    struct Caso {
        const char* filtro;
        QStringList lqd, alq;  // commitments of the records 10, in the files' order
    };
    // A blank filter means no filter. Commitment 42 then appears twice in LQD, once for each March
    // liquidation, but once in ALQ, and commitment 60 only in ALQ. The last two cases find
    // nothing, as the month has no commitment with the numbers they contain.
    const std::vector<Caso> casos = {
        {"43, 7", {"000043", "000007"}, {"000043", "000007"}},
        {" ", {"000042", "000042", "000043", "000007"}, {"000042", "000043", "000060", "000007"}},
        {"999", {}, {}},
        {"1) OR (1=1", {}, {}},
    };
    for (const Caso& c : casos) {
        // Both files come from one run with the same options, so the filter has to reach both
        // writers.
        ASSERT_EQ(executaMensal(3, "0001 - PREFEITURA MUNICIPAL", {"LQD", "ALQ"}, QStringLiteral("02"),
                                [&](OpcoesGeracao& o) { o.edit1 = QString::fromUtf8(c.filtro); }),
                  ExecucaoGeracao::Resultado::Concluido)
            << c.filtro;
        for (const auto& [nome, esperado] : {std::pair{QStringLiteral("LQD0325.TXT"), c.lqd},
                                             std::pair{QStringLiteral("ALQ0325.TXT"), c.alq}}) {
            QStringList empenhos;
            // Only the records 10 are collected: one for each liquidation or annulment, however
            // many invoices it has.
            for (const QString& linha : linhas(nome))
                if (linha.startsWith(QStringLiteral("10"))) empenhos << linha.mid(48, 6);
            EXPECT_EQ(empenhos, esperado) << c.filtro << " " << nome.toStdString();
        }
        // The cases have either both lists filled or both empty, so testing one of them is enough.
        if (c.lqd.isEmpty()) {
            EXPECT_EQ(arquivo("BALANCETE/LQD0325.TXT"), "99" + QByteArray(349, ' ') + "000001\r\n");
            EXPECT_EQ(arquivo("BALANCETE/ALQ0325.TXT"), "99" + QByteArray(234, ' ') + "000001\r\n");
            // One window row is expected for each file asked for. The size is asserted first
            // because the two lines below index the rows.
            ASSERT_EQ(janela_.rows.size(), 2u);
            EXPECT_EQ(janela_.rows[0].imagem, ExportView::NenhumaInformacao);
            EXPECT_EQ(janela_.rows[1].imagem, ExportView::NenhumaInformacao);
        }
    }
}

// With the chart-of-accounts option, the month's entries of a liquidation are keyed to "06" and
// the first 76 characters of its record 10, those of an annulment to "07" and 90 characters.
TEST_F(LiquidacaoTest, AccountingEntriesAreKeyedToTheirRecords) {
    // Entry 2 repeats the key and date of entry 1 and differs in its event, so only the event can
    // explain why it gets no record. CHAVE is the key and NUMSUB joined by a dot: 900.3 names the
    // annulment row by its own NUMSUB 3, although the file shows it as 009002.
    prepara([](db::Connection& c) {
        preparaLiquidacoes(c);
        for (const char* sql : {
                 // the liquidation 5 of key 1234, an event outside the list, an annulment entry
                 "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, DATAE, EVENTO, CHAVE, PKEMP) VALUES "
                 "(1, 1, '2025-03-15', '3.R.004', '1234.5', 1234)",
                 "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, DATAE, EVENTO, CHAVE, PKEMP) VALUES "
                 "(2, 1, '2025-03-15', '2.R.001', '1234.5', 1234)",
                 "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, DATAE, EVENTO, CHAVE, PKEMP) VALUES "
                 "(3, 1, '2025-03-28', '3.R.009', '900.3', 900)",
             })
            c.execute(sql);
    });
    ASSERT_EQ(executaMensal(3, "0001 - PREFEITURA MUNICIPAL", {"LQD", "ALQ"}, QStringLiteral("02"),
                            [](OpcoesGeracao& o) { o.gerarPlanoConta = true; }),
              ExecucaoGeracao::Resultado::Concluido);
    // The cross-reference is read from the run itself, after both files have been written, and is
    // looked up by the entry's SEQUENCIA.
    RegistrosCruzados& r = *run_->registros();
    const QStringList lqd = linhas("LQD0325.TXT");
    const QStringList alq = linhas("ALQ0325.TXT");
    // The liquidation number is needed in the search, because the first record 10 of commitment 42
    // belongs to liquidation 012344. The 76 characters end with the liquidation date, so trimming
    // the stored key cannot cut off a part of it.
    EXPECT_EQ(r.Obter_Chave_Arquivo("1").trimmed(),
              "06" + lqd[linhaDe(lqd, "10", "000042", "012345") - 1].left(76));
    // An entry that matches no record has the key 00.
    EXPECT_EQ(r.Obter_Chave_Arquivo("2").trimmed(), "00");
    // The 90 characters reach to the end of the annulment date, the last field that the
    // annulment's three record types have in common.
    EXPECT_EQ(r.Obter_Chave_Arquivo("3").trimmed(), "07" + alq[linhaDe(alq, "10", "000007") - 1].left(90));
}

// An invoice without number, series or value: each is an error of its record 12, which is
// written with number 0 (no digit to read), the liquidation key as series and a zero amount.
TEST_F(LiquidacaoTest, InvoiceWithoutNumberSeriesOrValue) {
    // The change is made after the seeding and before the run, and touches one of the two invoices
    // of liquidation 5. The other stays complete and must raise nothing.
    prepara([](db::Connection& c) {
        preparaLiquidacoes(c);
        c.execute("UPDATE NOTA SET NOTA = '', SERIE = '', VALOR = 0 WHERE NOTA = 'NF-98765'");
    });
    // The filter on commitment 42 keeps the messages of commitment 43 out of the log, so the
    // expected list can be exact.
    ASSERT_EQ(executaMensal(3, "0001 - PREFEITURA MUNICIPAL", {"LQD"}, QStringLiteral("02"),
                            [](OpcoesGeracao& o) { o.edit1 = QStringLiteral("42"); }),
              ExecucaoGeracao::Resultado::Concluido);
    const QStringList l = linhas("LQD0325.TXT");
    int registro = 0;
    // linhaDe would return the first record 12 of the liquidation, which may be either invoice, so
    // the search goes by the zero number. The liquidation has to be compared too: liquidation 4
    // has no invoice rows and its record 12 also has number 0.
    for (int i = 0; i < l.size(); ++i)
        if (l[i].startsWith(QStringLiteral("12")) && l[i].mid(78, 10) == zeros(10) &&
            l[i].mid(62, 6) == "012345")
            registro = i + 1;
    ASSERT_GT(registro, 0);
    EXPECT_EQ(l[registro - 1].mid(76, 20), QStringLiteral("01") + zeros(10) + "12345   ");
    // Total and associated amount, 13 characters each, both zero.
    EXPECT_EQ(l[registro - 1].mid(148, 26), "0000000000,000000000000,00");
    const QString id = QString::fromUtf8("\"42\" com Data de liquidação: \"15/03/2025\"");
    const auto erro = [&](const char* campo, const QString& descricao) {
        return QStringLiteral("ERRO | LQD0325.TXT | %1 | %2 | %3")
            .arg(QString::fromUtf8(campo))
            .arg(registro)
            .arg(descricao)
            .toStdString();
    };
    // Number, series and value are each reported, in this order, for the same line. Liquidation 4
    // is part of this run too and is written with number 0, yet it adds no message: the errors
    // concern an invoice row with empty fields, not the lack of rows.
    EXPECT_EQ(
        log(),
        (std::vector<std::string>{
            erro("Numero do Documento Fiscal",
                 "O Numero do Documento Fiscal do Empenho: " + id + QString::fromUtf8(" é Obrigatorio.")),
            erro("Série do Documento Fiscal", QString::fromUtf8("A Série do Documento Fiscal do Empenho: ") +
                                                  id + QString::fromUtf8(" é Obrigatorio.")),
            erro("Valor do Documento Fiscal",
                 "O Valor do Documento Fiscal do Empenho: " + id + QString::fromUtf8(" é Obrigatorio.")),
        }));
}

// The per-liquidation condition compares PKEMP and NUMSUB (or NUMSUBA, a missing one read as 1)
// on their own and finds exactly the rows the concatenation finds, however the number is cut.
class ConcatenacaoTest : public testsupport::SchemaTest {};

// The rows are picked to collide or to come close. 12 with 3 and 1 with 23 both read 123, so that
// value must find two rows. -4 with 5 brings a sign, and 40 with 0 a zero that must not be
// dropped. With NUMSUBA the null of the first row counts as 1, so 12 reads 121, and 40 with 11
// reads 4011.
TEST_F(ConcatenacaoTest, EqualitiesFindWhatTheConcatenationFinds) {
    for (const char* sql :
         {"INSERT INTO VIEWLIQ (PKEMP, NUMSUB, NUMSUBA, DATAE) VALUES (12, 3, NULL, '2025-03-01')",
          "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, NUMSUBA, DATAE) VALUES (1, 23, 1, '2025-03-01')",
          "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, NUMSUBA, DATAE) VALUES (123, 1, 7, '2025-03-01')",
          "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, NUMSUBA, DATAE) VALUES (-4, 5, NULL, '2025-03-01')",
          "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, NUMSUBA, DATAE) VALUES (40, 0, 11, '2025-03-01')"})
        conn().execute(QString::fromLatin1(sql));
    // Sorting makes the results of two conditions comparable as text: for 123 both must give 1/23
    // 12/3. An empty string means that no row was found.
    auto linhas = [&](const QString& condicao) {
        QStringList l;
        for (const QVariantList& r :
             conn().queryAll(QStringLiteral("SELECT A.PKEMP, A.NUMSUB FROM VIEWLIQ A WHERE ") + condicao +
                             " ORDER BY 1, 2"))
            l << r.value(0).toString() + u'/' + r.value(1).toString();
        return l.join(u' ').toStdString();
    };
    // The form with parameters, a null pair standing for a cut that does not fit.
    auto linhasParametros = [&](const QString& valor) {
        // parametros is filled by the call that builds the condition, so it has to run before the
        // values are bound.
        QVariantMap parametros;
        const QString condicao =
            comum::igualConcatenadoParametros("A.PKEMP", "A.NUMSUB", valor, "L", parametros);
        auto st = conn().prepare(QStringLiteral("SELECT A.PKEMP, A.NUMSUB FROM VIEWLIQ A WHERE ") + condicao +
                                 " ORDER BY 1, 2");
        // The names are taken from the prepared statement, so each parameter in the text gets a
        // value. A name that is not in the map would be bound as null.
        for (const QString& nome : st->paramNames()) st->bind(nome, parametros.value(nome));
        st->execute();
        QStringList l;
        while (st->next()) l << st->value(0).toString() + u'/' + st->value(1).toString();
        return l.join(u' ').toStdString();
    };
    // The values cover ways to go wrong when a number is cut into two. 01231 could be cut into
    // 0123 and 1, which as numbers equal 123 and 1, although the concatenation 1231 is a different
    // text. The values with a blank, the empty one and x are no plain numbers.
    for (const char* valor :
         {"123", "1231", "121", "-45", "400", "40", "4011", "01231", "123 ", "12 3", "", "x"}) {
        // Adds the value to a failure message, since the comparisons below are the same for each
        // one.
        SCOPED_TRACE(valor);
        const QString v = QString::fromLatin1(valor);
        // The database itself gives the expected answer by evaluating the concatenation, so no
        // result is written by hand, not even for the value that ends in a blank.
        EXPECT_EQ(linhas(comum::igualConcatenado("A.PKEMP", "A.NUMSUB", v)),
                  linhas("A.PKEMP||A.NUMSUB = " + TextoSql(v)));
        EXPECT_EQ(linhasParametros(v), linhas("A.PKEMP||A.NUMSUB = " + TextoSql(v)));
        // The fourth argument is the text used for a missing NUMSUBA and must match the COALESCE
        // on the right. 121 finds the row with key 12 only through it.
        EXPECT_EQ(linhas(comum::igualConcatenado("A.PKEMP", "A.NUMSUBA", v, "1")),
                  linhas("A.PKEMP||COALESCE(A.NUMSUBA, '1') = " + TextoSql(v)));
    }
}

}  // namespace
