/*
 * Runs the EXT and AEX extra-budget exports for March 2025 against a seeded database and compares
 * the written files, the log and the bank-balance register with literal expected values. The seeds
 * are layered: preparaCadastros lays down accounts and sheets, preparaExtras adds receipts and
 * payments, preparaAnulacoes adds annulments, and preparaClassificacoes branches off from the
 * first. A test passes a seed to prepara, runs executaMensal, and then reads the results through
 * the fixture's helpers, so the run must come before any check. Amounts, entry numbers and line
 * numbers in the expectations derive from the seeds, and a changed seed row usually moves several
 * of them.
 */
#include "export/writers/extra_orcamentaria.h"
#include "dados_escritores.h"
#include "writer_fixture.h"

#include <QStringList>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace dados_escritores;

// Accounts of entity 1: 101 (bank 001, agency 1234, account 5678-9, source 188000), 102 (bank 104,
// agency 0456, account 0000777-X, source 288000) and the cash 103 (its detail on the invalid source
// 399000). Sheet types: 1 = 01/001/001, 2 = 04/003/002, 3 = 02/001/000 (no detail description).
// Sheets: 501 (218801, type 1), 502 (323701 transfers, type 2), 503 (321101 carried-over
// commitments, type 3), 504 (218802, type 3), and 501 of entity 2.
void preparaCadastros(db::Connection& c) {
    // The shared base rows go in first, and the statements below add to them. No statement in this
    // function creates a row in TABEMPRESA, the table that receitas later updates to open and
    // close the period.
    preparaBaseGeracao(c);
    // Rows go in from the referenced to the referring: accounts before their details, types before
    // sheets. A source is written as group, code and link in a row, so '1', '88', '000' becomes
    // 188000, and CLASSPI 1, 2 or 3 becomes the account type 01, 02 or 03. Account 103 gets no
    // bank, agency or number, which the files show as nines. Type 3 gets no DESCR_DESDOBRA, and
    // the blank-description case of ExtDescricaoTest depends on that.
    for (const char* sql : {
             "INSERT INTO DESCON (CONTA, EMPRESA, BANCO, AGENCIA, AGENCIA_XML, CONTA_XML, DV_CONTA_XML, "
             "CLASSPI, "
             "FONGRUPO, FONCODIGO, VINGRUPO) VALUES ('101', 1, '001', '1234', '1234', '5678', '9', '1', '1', "
             "'88', "
             "'000')",
             "INSERT INTO DESCON (CONTA, EMPRESA, BANCO, AGENCIA, AGENCIA_XML, CONTA_XML, DV_CONTA_XML, "
             "CLASSPI, "
             "FONGRUPO, FONCODIGO, VINGRUPO) VALUES ('102', 1, '104', '456', '0456', '0000777', 'X', '2', "
             "'2', "
             "'88', '000')",
             "INSERT INTO DESCON (CONTA, EMPRESA, CLASSPI, FONGRUPO, FONCODIGO, VINGRUPO) VALUES ('103', 1, "
             "'3', "
             "'3', '99', '000')",
             "INSERT INTO DESCON_DETALHE (CONTAD, CONTA, FONGRUPO, FONCODIGO, VINGRUPO) VALUES (1, '101', "
             "'1', "
             "'88', '000')",
             "INSERT INTO DESCON_DETALHE (CONTAD, CONTA, FONGRUPO, FONCODIGO, VINGRUPO) VALUES (2, '102', "
             "'2', "
             "'88', '000')",
             "INSERT INTO DESCON_DETALHE (CONTAD, CONTA, FONGRUPO, FONCODIGO, VINGRUPO) VALUES (3, '103', "
             "'3', "
             "'99', '000')",
             "INSERT INTO TIPO_EXTRA (CODIGO, CODTIPO, CODSUBTIPO, CODDESDSUBTIPO, DESCR_DESDOBRA) VALUES "
             "(1, 1, 1, "
             "1, 'INSS RETIDO DOS SERVIDORES')",
             "INSERT INTO TIPO_EXTRA (CODIGO, CODTIPO, CODSUBTIPO, CODDESDSUBTIPO, DESCR_DESDOBRA) VALUES "
             "(2, 4, 3, "
             "2, 'REPASSE A CAMARA')",
             "INSERT INTO TIPO_EXTRA (CODIGO, CODTIPO, CODSUBTIPO, CODDESDSUBTIPO) VALUES (3, 2, 1, 0)",
             "INSERT INTO EXTRA (EXTRA, EMPRESA, BALCO, DESCRICAO, COD_TIPOEXTRA) VALUES (501, 1, '218801', "
             "'CONSIGNAÇÕES INSS', 1)",
             "INSERT INTO EXTRA (EXTRA, EMPRESA, BALCO, DESCRICAO, COD_TIPOEXTRA) VALUES (502, 1, '323701', "
             "'TRANSFERÊNCIA À CÂMARA', 2)",
             "INSERT INTO EXTRA (EXTRA, EMPRESA, BALCO, DESCRICAO, COD_TIPOEXTRA) VALUES (503, 1, '321101', "
             "'RESTOS A PAGAR', 3)",
             "INSERT INTO EXTRA (EXTRA, EMPRESA, BALCO, DESCRICAO, COD_TIPOEXTRA) VALUES (504, 1, '218802', "
             "'CAUÇÕES', 3)",
             "INSERT INTO EXTRA (EXTRA, EMPRESA, BALCO, DESCRICAO, COD_TIPOEXTRA) VALUES (501, 2, '218801', "
             "'INSS CÂMARA', 1)",
         })
        c.execute(sql);
}

// Revenue entries open the entity's closed period while they are posted.
void receitas(db::Connection& c, const std::vector<const char*>& valores) {
    // A NULL TRAVA leaves the period open, so the March and February entries below can be
    // inserted.
    c.execute("UPDATE TABEMPRESA SET TRAVA = NULL WHERE EMPRESA = 1");
    // Each string is a complete VALUES list in the column order of the statement: entry, item,
    // posting date, receipt date, amount, account, account detail, history, reversed entry,
    // transfer. It is spliced in as SQL, so text must carry its own quotes and an empty column
    // must be spelled NULL. The text is decoded from UTF-8 because the histories have accents.
    for (const char* v : valores)
        c.execute(
            QStringLiteral("INSERT INTO RECEIT (NLANC, FICHA, DTLAN, DTREC, VAREC, CONTA, CONTAD, HISTO, "
                           "NLANC_ANULA, TRANSFENTIDADE) VALUES (%1)")
                .arg(QString::fromUtf8(v)));
    // The lock goes back to the end of March whatever it was before the call. A later change to
    // RECEIT therefore has to open the period again, as preparaAnulacoes does.
    c.execute("UPDATE TABEMPRESA SET TRAVA = '2025-03-31' WHERE EMPRESA = 1");
}

// The month's extra-budget movements of entity 1 (March 2025), one revenue item per entry:
//  601 -> 501: 100,00 on account 101; 602 -> 501: 40,00 in cash, no history; 603 -> 501: 25,00
//  "Receita Desc."; 604 -> 504: 10,50 on account 102 with a history of two lines; 605 -> 503
//  (carried-over commitments), 606 -> entity 2, a February entry and a negative one: none in EXT.
//  Payments: commitment 801 (item 701 -> 501) 300,00 + 20,00 discount on 101 and 150,00 without a
//  discount on 102, its retention and a February payment left out; commitment 802 (702 -> 504)
//  80,00 on 101; commitment 803 on the carried-over sheet left out.
void preparaExtras(db::Connection& c) {
    // The items below point to sheets 501, 503 and 504 and the payments to accounts 101 and 102,
    // so those must exist first.
    preparaCadastros(c);
    // A movement reaches its sheet in steps: a receipt through its item in RECDIS, a payment
    // through its commitment in DESPES and that commitment's item in DESDIS. Commitment 801 shows
    // how the amounts add up: 300,00 + 20,00 discount + 150,00 = 470,00 in its record 10. Payment
    // 3, marked 'DESCONTO', repeats the same 20,00 as a retention; counting it too would give
    // 490,00.
    for (const char* sql : {
             "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, FICHA_EXTRA) VALUES (601, 1, 'S', 501)",
             "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, FICHA_EXTRA) VALUES (602, 1, 'S', 501)",
             "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, FICHA_EXTRA) VALUES (603, 1, 'S', 501)",
             "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, FICHA_EXTRA) VALUES (604, 1, 'S', 504)",
             "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, FICHA_EXTRA) VALUES (605, 1, 'S', 503)",
             "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, FICHA_EXTRA) VALUES (606, 2, 'S', 501)",
             "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, FICHA_EXTRA) VALUES (701, 1, 'S', 501)",
             "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, FICHA_EXTRA) VALUES (702, 1, 'S', 504)",
             "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, FICHA_EXTRA) VALUES (703, 1, 'S', 503)",
             "INSERT INTO DESPES (PKEMP, FICHA, DATAE, VADEM, PRODU) VALUES (801, 701, '2025-03-01', 470, "
             "'RECOLHIMENTO INSS')",
             "INSERT INTO DESPES (PKEMP, FICHA, DATAE, VADEM, PRODU) VALUES (802, 702, '2025-03-02', 80, "
             "'DEVOLUÇÃO DE CAUÇÃO')",
             "INSERT INTO DESPES (PKEMP, FICHA, DATAE, VADEM, PRODU) VALUES (803, 703, '2025-03-02', 10, "
             "'RP')",
             "INSERT INTO RATEIO_PAGAMENTO (ID, EMPRESA, PKEMP, CONTA, CONTAD, CHEQN, DTLAN, VALOR, DESCO) "
             "VALUES "
             "(1, 1, 801, '101', 1, '123', '2025-03-10', 300.00, 20.00)",
             "INSERT INTO RATEIO_PAGAMENTO (ID, EMPRESA, PKEMP, CONTA, CONTAD, CHEQN, DTLAN, VALOR, DESCO) "
             "VALUES "
             "(2, 1, 801, '102', 2, NULL, '2025-03-11', 150.00, NULL)",
             "INSERT INTO RATEIO_PAGAMENTO (ID, EMPRESA, PKEMP, CONTA, CONTAD, CHEQN, DTLAN, VALOR, DESCO) "
             "VALUES "
             "(3, 1, 801, '101', 1, 'DESCONTO', '2025-03-10', 20.00, 0)",
             "INSERT INTO RATEIO_PAGAMENTO (ID, EMPRESA, PKEMP, CONTA, CONTAD, CHEQN, DTLAN, VALOR, DESCO) "
             "VALUES "
             "(4, 1, 802, '101', 1, '124', '2025-03-15', 80.00, 0)",
             "INSERT INTO RATEIO_PAGAMENTO (ID, EMPRESA, PKEMP, CONTA, CONTAD, CHEQN, DTLAN, VALOR, DESCO) "
             "VALUES "
             "(5, 1, 801, '101', 1, '125', '2025-02-15', 99.00, 0)",
             "INSERT INTO RATEIO_PAGAMENTO (ID, EMPRESA, PKEMP, CONTA, CONTAD, CHEQN, DTLAN, VALOR, DESCO) "
             "VALUES "
             "(6, 1, 803, '101', 1, '126', '2025-03-15', 10.00, 0)",
         })
        c.execute(sql);
    // Ordinary receipts leave the account NULL and name it by the detail number alone, so 1, 2 and
    // 3 lead to accounts 101, 102 and 103. Entry 14 builds its line break with ASCII_CHAR so that
    // the history really holds CR LF. Entry 18 is negative and names entry 11 as the one it
    // reverses: EXT leaves it out and AEX reports it.
    receitas(c, {
                    "11, 601, '2025-03-05', '2025-03-05', 100.00, NULL, 1, 'RETENÇÃO INSS FOLHA', NULL, NULL",
                    "12, 602, '2025-03-06', '2025-03-06', 40.00, NULL, 3, NULL, NULL, NULL",
                    "13, 603, '2025-03-07', '2025-03-07', 25.00, NULL, 1, 'Receita Desc. INSS', NULL, NULL",
                    "14, 604, '2025-03-08', '2025-03-08', 10.50, NULL, 2, 'CAUÇÃO DA OBRA DA ESCOLA' || "
                    "ASCII_CHAR(13) "
                    "|| ASCII_CHAR(10) || 'CONTRATO 12/2025 DA SECRETARIA DE OBRAS', NULL, NULL",
                    "15, 605, '2025-03-08', '2025-03-08', 7.00, NULL, 1, 'RP', NULL, NULL",
                    "16, 606, '2025-03-08', '2025-03-08', 8.00, NULL, 1, 'CAMARA', NULL, NULL",
                    "17, 601, '2025-02-08', '2025-02-08', 9.00, NULL, 1, 'FEVEREIRO', NULL, NULL",
                    "18, 601, '2025-03-20', '2025-03-20', -30.00, '101', 1, 'ESTORNO', 11, NULL",
                });
}

// The month's extra-budget annulments (entries 18 to 23, payments 10 to 14): a revenue annulment
// reversing entry 11 (posted on the 19th, received on the 20th); two revenue annulments of
// transfers (sheet 502), entry 20 with the transfer 1 naming entry 77, entry 21 without a
// transfer; the expense annulment of transfer 2 (commitment 804, naming payment 4 of commitment
// 802); the ordinary annulment of commitment 805 of March paid back in April; one of a February
// commitment, left out.
void preparaAnulacoes(db::Connection& c) {
    // The annulments build on the receipts and payments of preparaExtras: entry 18 reverses its
    // entry 11, and transfer 2 names its payment 4. Being negative, they add no line to EXT, which
    // keeps its 19 lines with this seed.
    preparaExtras(c);
    // Commitments 805 and 806 form a pair that separates commitment date from payment date. 805 is
    // dated in March and paid back on 5 April, and AEX for March reports it; 806 is dated in
    // February and paid back on 6 March, and AEX leaves it out. So the commitment's date decides
    // the month for ordinary annulments, while the record shows the date of the payment back.
    for (const char* sql : {
             "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, FICHA_EXTRA) VALUES (607, 1, 'S', 502)",
             "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, FICHA_EXTRA) VALUES (608, 1, 'S', 502)",
             "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, FICHA_EXTRA) VALUES (704, 1, 'S', 502)",
             "INSERT INTO TRANSFENTIDADE (TRANSFENTIDADE, IDEXTRAANULADO_MS, IDEXTRAANULADO_MS2) VALUES (1, "
             "NULL, "
             "77)",
             "INSERT INTO TRANSFENTIDADE (TRANSFENTIDADE, IDEXTRAANULADO_MS, IDEXTRAANULADO_MS2) VALUES (2, "
             "4, "
             "NULL)",
             "INSERT INTO DESPES (PKEMP, FICHA, DATAE, VADEM, PRODU, TRANSFENTIDADE) VALUES (804, 704, "
             "'2025-03-03', 50, 'ANULAÇÃO DO REPASSE', 2)",
             "INSERT INTO DESPES (PKEMP, FICHA, DATAE, VADEM, PRODU) VALUES (805, 702, '2025-03-04', 15, "
             "'CAUÇÃO DEVOLVIDA')",
             "INSERT INTO DESPES (PKEMP, FICHA, DATAE, VADEM, PRODU) VALUES (806, 702, '2025-02-04', 9, "
             "'FEVEREIRO')",
             "INSERT INTO RATEIO_PAGAMENTO (ID, EMPRESA, PKEMP, CONTA, CONTAD, DTLAN, VALOR, DESCO) VALUES "
             "(10, 1, "
             "804, '102', 2, '2025-03-12', -50.00, 0)",
             "INSERT INTO RATEIO_PAGAMENTO (ID, EMPRESA, PKEMP, CONTA, CONTAD, DTLAN, VALOR, DESCO) VALUES "
             "(11, 1, "
             "805, '101', 1, '2025-04-05', -15.00, 0)",
             "INSERT INTO RATEIO_PAGAMENTO (ID, EMPRESA, PKEMP, CONTA, CONTAD, DTLAN, VALOR, DESCO) VALUES "
             "(12, 1, "
             "806, '101', 1, '2025-03-06', -9.00, 0)",
         })
        c.execute(sql);
    // Both entries leave the reversed entry NULL, which AEX accepts here because their items lead
    // to the transfer sheet 502. The last column separates them: entry 20 has transfer 1, whose
    // IDEXTRAANULADO_MS2 supplies the number 77, and entry 21 has no transfer and is written with
    // number 000000.
    receitas(c,
             {
                 "20, 607, '2025-03-21', '2025-03-21', -200.00, '102', 2, 'ESTORNO REPASSE', NULL, 1",
                 "21, 608, '2025-03-22', '2025-03-22', -5.00, '103', 3, 'ESTORNO SEM TRANSFERENCIA', NULL, "
                 "NULL",
             });
    // receitas closed the period when it returned, so it has to be opened again before entry 18
    // can be changed.
    c.execute("UPDATE TABEMPRESA SET TRAVA = NULL WHERE EMPRESA = 1");
    // The receipt date stays on the 20th, so the two dates of entry 18 now differ. The expected
    // record carries 19032025, which proves that the posting date is used; with equal dates the
    // test could not tell them apart.
    c.execute("UPDATE RECEIT SET DTLAN = '2025-03-19' WHERE NLANC = 18");
    // Closes the period again, so this seed leaves the same lock as a plain call of receitas.
    c.execute("UPDATE TABEMPRESA SET TRAVA = '2025-03-31' WHERE EMPRESA = 1");
}

// Builds the text that log() is expected to return for one error: file, field, line and
// description. An expectation fails on any difference in spacing, so the separators have to match
// those of log() exactly.
std::string erro(const char* arquivo, const char* campo, int linha, const QString& descricao) {
    // The description is filled in last, so a percent sign followed by a digit in it would not be
    // taken for another placeholder.
    return QStringLiteral("ERRO | %1 | %2 | %3 | %4")
        .arg(QString::fromUtf8(arquivo), QString::fromUtf8(campo))
        .arg(linha)
        .arg(descricao)
        .toStdString();
}

// One field to be checked in an exported file. Positions follow the layout and start at 1, and
// confereCampos turns them into string indexes. They count characters, which equal bytes here
// because the lines are decoded from a one-byte encoding.
struct Campo {
    int linha;  // 1-based line of the file
    const char* nome;
    int inicio, tamanho;  // 1-based position
    // Holds the padding too, at the full length of the field: a shorter text than tamanho never
    // matches.
    QString esperado;
};

// Fixture for both exports: it registers their writers and offers readers for the lines, the
// fields and the balance register. The readers look at what the last run left behind, so they
// belong after executaMensal.
class ExtraOrcamentariaTest : public RunEscritoresFixture {
  protected:
    void SetUp() override {
        // The base fixture is set up first, and the two writers are then added to its table.
        RunEscritoresFixture::SetUp();
        // The keys are the names that the tests pass to executaMensal, and they also begin the
        // names of the files, as in EXT0325.TXT for March 2025.
        escritoresTeste_["EXT"] = Gera_EXT;
        escritoresTeste_["AEX"] = Gera_AEX;
    }

    // The lines of an exported file (Windows-1252), without their CR LF.
    QStringList linhas(const QString& arquivo) {
        // The parameter hides the fixture method of the same name, hence this->. Latin-1 and
        // Windows-1252 agree on the accented letters used in these tests, so decoding with the
        // former gives the right text and keeps one character per byte.
        return linhasDoTexto(QString::fromLatin1(this->arquivo(QStringLiteral("BALANCETE/") + arquivo)));
    }

    // Checks the width of each line first and then the listed fields. A wrong width or value lets
    // the remaining checks go on, so one run shows every field that moved.
    void confereCampos(const QString& arquivo, int largura, const std::vector<Campo>& campos) {
        const QStringList l = linhas(arquivo);
        for (const QString& linha : l) EXPECT_EQ(linha.size(), largura) << linha.toStdString();
        for (const Campo& c : campos) {
            // Guards the index on the next line when the file is shorter than expected. The ASSERT
            // leaves this helper and not the test that called it, so the caller's later checks
            // still run.
            ASSERT_LT(c.linha - 1, l.size()) << c.nome;
            // Turns the 1-based position into an index: a value at position 72 with 13 characters
            // is read by mid(71, 13). Both sides become std::string so that a failure prints
            // readable text.
            EXPECT_EQ(l[c.linha - 1].mid(c.inicio - 1, c.tamanho).toStdString(), c.esperado.toStdString())
                << "linha " << c.linha << " campo " << c.nome;
        }
    }

    // The rows of the bank-balance register that the column moved: "bank agency account digit
    // type | source | side | amount".
    std::vector<std::string> saldos(const char* coluna) {
        // Goes through the whole register and keeps the rows whose amount in the given column is
        // not zero. The column has the name of the export, so "EXT" and "AEX" can be examined
        // separately after one run. The walk changes the register: it ends unfiltered and
        // positioned after the last row.
        std::vector<std::string> r;
        ds::ClientDataset& fr = run_->registros()->CdsFR;
        // A register that was never opened counts as no movement and gives an empty list.
        if (!fr.active()) return r;
        // A filter left on by the run would hide rows from the walk, so it is switched off before
        // the first row is read.
        fr.setFiltered(false);
        for (fr.first(); !fr.eof(); fr.next()) {
            const db::Decimal v = fr.fieldByName(QString::fromLatin1(coluna)).asDecimal();
            // A row belongs to an account, source and side and may have been moved by another
            // export. A zero in this column says nothing about the one under test.
            if (v.isZero()) continue;
            auto f = [&](const char* n) { return textoColuna(fr, n); };
            // The amount is rounded to two places, and the expected texts use a point, as in
            // 380.00, whereas the exported files use a comma.
            r.push_back((f("BANCO") + u' ' + f("AGENCIA") + u' ' + f("CONTA") + u' ' + f("DIGVERIF") + u' ' +
                         f("TIPOCONTA") + QStringLiteral(" | ") + f("FONTERECURSO") + QStringLiteral(" | ") +
                         f("TIPO") + QStringLiteral(" | ") + v.rounded(2).toString())
                            .toStdString());
        }
        // Sorting the finished texts makes the comparison independent of the order in which the
        // run created the rows. The expected lists must therefore be in text order: by bank first,
        // and ENT before SAI for the same account and source.
        std::sort(r.begin(), r.end());
        return r;
    }
};

// Twenty characters: 3 for the bank, 4 for the agency, 12 for the account and 1 for the digit.
// Account 5678 is padded on the left to 000000005678. The account type is not included, and the
// tests append it as "01", "02" or "03".
const QString kConta101 = QStringLiteral("00112340000000056789");  // bank, agency, account, digit
// The registered number 0000777 is padded to twelve digits as 000000000777, and the check digit
// may be a letter.
const QString kConta102 = QStringLiteral("1040456000000000777X");
// The cash account has no bank data, and nines fill all twenty positions.
const QString kCaixa = QStringLiteral("99999999999999999999");

// Compares the complete file, then single fields against the layout, then the log and the
// balances. The full comparison fixes the order and the line numbers, while the field list tells
// which field is wrong when a record shifts.
TEST_F(ExtraOrcamentariaTest, ExtWritesReceiptsThenPaymentsWithTheirAccountsSourcesAndBalances) {
    prepara(preparaExtras);
    // An ASSERT, because without a finished run there would be no file, log or register worth
    // comparing.
    ASSERT_EQ(executaMensal(3, "0001 - PREFEITURA MUNICIPAL", {"EXT"}),
              ExecucaoGeracao::Resultado::Concluido);

    // The description field has 50 positions, and leftJustified fills the rest with blanks.
    const QString inss = QStringLiteral("CONSIGNAÇÕES INSS").leftJustified(50);
    const QString caucoes = QStringLiteral("CAUÇÕES").leftJustified(50);
    // Builds a record 10 of 90 characters: 21 up to the number, 50 of description, 13 of amount
    // and 6 of line number. The start "100201001001001000011" reads as record 10, organ 02, unit
    // 01, category 0 for a receipt, type 01, subtype 001, detail 001 and number 000011. Payments
    // have category 1 and carry the commitment's number in place of the entry's.
    auto r10 = [](const char* inicio, const QString& descricao, const char* valor, int linha) {
        return QString::fromLatin1(inicio) + descricao + QString::fromLatin1(valor) +
               QStringLiteral("%1").arg(linha, 6, 10, QChar(u'0'));
    };
    // Builds a record 11: 2 + 19 + 2 + 22 + 13 + 26 + 6 = 90 characters. The start has 19
    // characters because it repeats the parent record 10 without its type, and the account brings
    // its two-digit type with it.
    auto r11 = [](const char* inicio, const QString& conta, const char* valor, int linha) {
        return QStringLiteral("11") + QString::fromLatin1(inicio) + QStringLiteral("01") + conta +
               QString::fromLatin1(valor) + brancos(26) + QStringLiteral("%1").arg(linha, 6, 10, QChar(u'0'));
    };
    // Builds a record 12: the same as the record 11 with 6 characters of source before the amount,
    // which leaves 20 blanks instead of 26 to keep the width at 90.
    auto r12 = [](const char* inicio, const QString& conta, const char* fonte, const char* valor, int linha) {
        return QStringLiteral("12") + QString::fromLatin1(inicio) + QStringLiteral("01") + conta +
               QString::fromLatin1(fonte) + QString::fromLatin1(valor) + brancos(20) +
               QStringLiteral("%1").arg(linha, 6, 10, QChar(u'0'));
    };
    EXPECT_EQ(linhas("EXT0325.TXT").join(u'\n').toStdString(),
              (QStringList{
                  // Receipts, sheet by sheet; the "Receita Desc." entry without a movement.
                  r10("100201001001001000011", inss, "0000000100,00", 1),
                  r11("0201001001001000011", kConta101 + "01", "0000000100,00", 2),
                  r12("0201001001001000011", kConta101 + "01", "188000", "0000000100,00", 3),
                  r10("100201001001001000012", inss, "0000000040,00", 4),
                  r11("0201001001001000012", kCaixa + "03", "0000000040,00", 5),
                  r12("0201001001001000012", kCaixa + "03", "399000", "0000000040,00", 6),
                  r10("100201001001001000013", inss, "0000000025,00", 7),
                  r10("100201002001000000014", caucoes, "0000000010,50", 8),
                  r11("0201002001000000014", kConta102 + "02", "0000000010,50", 9),
                  r12("0201002001000000014", kConta102 + "02", "288000", "0000000010,50", 10),
                  // Payments with their discounts in the record 10, without them in 11 and 12.
                  r10("100201101001001000801", inss, "0000000470,00", 11),
                  r11("0201101001001000801", kConta101 + "01", "0000000300,00", 12),
                  r12("0201101001001000801", kConta101 + "01", "188000", "0000000300,00", 13),
                  r11("0201101001001000801", kConta102 + "02", "0000000150,00", 14),
                  r12("0201101001001000801", kConta102 + "02", "288000", "0000000150,00", 15),
                  r10("100201102001000000802", caucoes, "0000000080,00", 16),
                  r11("0201102001000000802", kConta101 + "01", "0000000080,00", 17),
                  r12("0201102001000000802", kConta101 + "01", "188000", "0000000080,00", 18),
                  "99" + brancos(82) + "000019",
              }
                   .join(u'\n')
                   .toStdString()));

    // One record of each type against the layout, field by field.
    confereCampos(QStringLiteral("EXT0325.TXT"), 90,
                  {{11, "tipo de registro", 1, 2, "10"},
                   {11, "órgão", 3, 2, "02"},
                   {11, "unidade", 5, 2, "01"},
                   {11, "categoria", 7, 1, "1"},
                   {11, "tipo do lançamento", 8, 2, "01"},
                   {11, "subtipo", 10, 3, "001"},
                   {11, "desdobramento", 13, 3, "001"},
                   {11, "número", 16, 6, "000801"},
                   {11, "descrição", 22, 50, inss},
                   {11, "valor com desconto", 72, 13, "0000000470,00"},
                   {11, "linha", 85, 6, "000011"},
                   {14, "tipo de registro", 1, 2, "11"},
                   {14, "campos 2 a 8 do 10", 3, 19, "0201101001001000801"},
                   {14, "unidade financeira", 22, 2, "01"},
                   {14, "banco", 24, 3, "104"},
                   {14, "agência", 27, 4, "0456"},
                   {14, "conta", 31, 12, "000000000777"},
                   {14, "dígito", 43, 1, "X"},
                   {14, "tipo de conta", 44, 2, "02"},
                   {14, "valor", 46, 13, "0000000150,00"},
                   {14, "brancos", 59, 26, brancos(26)},
                   {14, "linha", 85, 6, "000014"},
                   {15, "tipo de registro", 1, 2, "12"},
                   {15, "campos 2 a 14 do 11", 3, 43, "0201101001001000801011040456000000000777X02"},
                   {15, "fonte", 46, 6, "288000"},
                   {15, "valor", 52, 13, "0000000150,00"},
                   {15, "brancos", 65, 20, brancos(20)},
                   {15, "linha", 85, 6, "000015"},
                   {19, "trailer", 1, 90, "99" + brancos(82) + "000019"}});

    // The two blanks before the quoted code belong to the message and must stay.
    const QString fonteInvalida = QStringLiteral(
        "O código da Especificação da Fonte de Recursos  \"99\" não existe na tabela oficial do TCE");
    EXPECT_EQ(
        log(),
        (std::vector<std::string>{
            erro("EXT0325.TXT", "Código do Grupo da Fonte Recursos", 6,
                 QStringLiteral("O código do Grupo das Fontes de Recursos \"3\" não existe na tabela oficial "
                                "do TCE")),
            erro("EXT0325.TXT", "Código da Especificação da Fonte Recursos", 6, fonteInvalida),
        }));
    // The balances follow the records 11 and 12, not the records 10. Account 101 takes in 100.00
    // without the 25.00 of entry 13, which has no movement, and pays out 300.00 + 80.00 = 380.00
    // without the discount of 20.00.
    EXPECT_EQ(saldos("EXT"), (std::vector<std::string>{
                                 "001 1234 000000005678 9 1 | 188000 | ENT | 100.00",
                                 "001 1234 000000005678 9 1 | 188000 | SAI | 380.00",
                                 "104 0456 000000000777 X 2 | 288000 | ENT | 10.50",
                                 "104 0456 000000000777 X 2 | 288000 | SAI | 150.00",
                                 "999 9999 999999999999 9 3 | 399000 | ENT | 40.00",
                             }));
}

// The description of the records 10 as the window chooses it; a blank one is logged with the
// path where it is filled in.
struct CasoDescricao {
    // The value given to descricaoExtra. In the cases below, 0 yields the description of the
    // type's detail, 1 the history of the receipt or the text of the commitment, and 2 the
    // description of the sheet.
    int indice;
    const char* receita11;  // record 10 of entry 11
    const char* receita14;  // record 10 of entry 14 (two lines of history, cut to 50)
    const char* pagamento;  // record 10 of commitment 801
    // The expected errors about descriptions; the test removes those about sources before
    // comparing.
    std::vector<std::string> log;
};

// Adds the test parameter to the fixture, so the cases share its writers and helpers.
class ExtDescricaoTest : public ExtraOrcamentariaTest, public ::testing::WithParamInterface<CasoDescricao> {};

// Three records are enough to show each column: a plain receipt, a receipt whose type has no
// description and whose history has two lines, and a payment. For index 1 the line break of entry
// 14 is dropped without leaving a blank, so 24 characters of the first line meet 26 of the second
// and fill the 50 exactly.
TEST_P(ExtDescricaoTest, DescriptionComesFromTheChosenColumn) {
    const CasoDescricao& caso = GetParam();
    prepara(preparaExtras);
    // The lambda sets the index under test in the options of this run. The first test sets none
    // and expects the sheet descriptions, as index 2 does here.
    ASSERT_EQ(executaMensal(3, "0001 - PREFEITURA MUNICIPAL", {"EXT"}, QStringLiteral("02"),
                            [&](OpcoesGeracao& o) { o.descricaoExtra = caso.indice; }),
              ExecucaoGeracao::Resultado::Concluido);
    const QStringList l = linhas(QStringLiteral("EXT0325.TXT"));
    // The choice of description must not add or remove a record, so the count is the same for
    // every index. It also guards the fixed indexes below.
    ASSERT_EQ(l.size(), 19);
    // Index 21 is position 22 of the layout, where the description begins. A blank expectation
    // becomes 50 blanks, so an empty description must still keep its field.
    EXPECT_EQ(l[0].mid(21, 50).toStdString(),
              QString::fromUtf8(caso.receita11).leftJustified(50).toStdString());
    EXPECT_EQ(l[7].mid(21, 50).toStdString(),
              QString::fromUtf8(caso.receita14).leftJustified(50).toStdString());
    EXPECT_EQ(l[10].mid(21, 50).toStdString(),
              QString::fromUtf8(caso.pagamento).leftJustified(50).toStdString());
    // The cash account's unknown source is logged whichever description is chosen. Those rows
    // contain "Fonte", which none of the expected description errors does, so dropping them leaves
    // the rows that depend on the index.
    std::vector<std::string> semFontes;
    for (const std::string& s : log())
        if (s.find("Fonte") == std::string::npos) semFontes.push_back(s);
    EXPECT_EQ(semFontes, caso.log);
}

// (On index 0 the payment 802 lacks the same description on line 16: the log keeps the first row
// of a repeated text only.)
INSTANTIATE_TEST_SUITE_P(
    ComboDescrExtra, ExtDescricaoTest,
    ::testing::Values(
        CasoDescricao{
            0,
            "INSS RETIDO DOS SERVIDORES",
            "",
            "INSS RETIDO DOS SERVIDORES",
            {erro("EXT0325.TXT", "Descrição do Desdobramento do Subtipo", 8,
                  QStringLiteral("A Descrição do Desdobramento de Subtipo do Lançamento precisa ser "
                                 "informado."))}},
        CasoDescricao{
            1,
            "RETENÇÃO INSS FOLHA",
            "CAUÇÃO DA OBRA DA ESCOLACONTRATO 12/2025 DA SECRET",
            "RECOLHIMENTO INSS",
            {erro("EXT0325.TXT", "Descrição da Ficha Extra", 4,
                  QStringLiteral("A Descrição da Ficha Extra do Lançamento precisa ser informado."))}},
        CasoDescricao{2, "CONSIGNAÇÕES INSS", "CAUÇÕES", "CONSIGNAÇÕES INSS", {}}));

// Log rows with their resolver: "field | line | description | resolver".
std::vector<std::string> logCompleto(GeraOrdax& k, const char* arquivo) {
    // Keeps the rows of one file in the order of the log, so the two exports of one run can be
    // compared separately. The file's name is in tipoArquivo, while the row's member called
    // arquivo supplies the field label, the first part of the text.
    std::vector<std::string> r;
    for (const courttest::LogRow& l : courttest::logRows(k))
        if (l.tipoArquivo == QString::fromLatin1(arquivo))
            r.push_back(QStringLiteral("%1 | %2 | %3 | %4")
                            .arg(l.arquivo)
                            .arg(l.registro)
                            .arg(l.descricao, l.resolver)
                            .toStdString());
    return r;
}

// Builds an expected row in the same form as logCompleto. The two patterns have to change
// together, or every comparison of complete log rows fails.
std::string linhaLog(const char* campo, int linha, const char* descricao, const char* resolver) {
    return QStringLiteral("%1 | %2 | %3 | %4")
        .arg(QString::fromUtf8(campo))
        .arg(linha)
        .arg(QString::fromUtf8(descricao), QString::fromUtf8(resolver))
        .toStdString();
}

// The classification check, one sheet per case: type, subtype and detail as TIPO_EXTRA holds them
// (NULL detail: not informed; no type row at all: nothing informed) and the fields 5 to 7 written.
struct CasoClassificacao {
    // The texts go into the SQL as they are, so "NULL" becomes a real NULL in the detail column. A
    // null pointer in tipo means that no type row is created, and the other two are then not read.
    const char *tipo, *subTipo, *desdobra;
    // Eight characters: 2 of type, 3 of subtype and 3 of detail. A refused code is replaced by
    // blanks of the same width, so the fields after it keep their places.
    const char* campos;  // positions 8 to 15 of the record 10
};

const std::vector<CasoClassificacao> kCasos = {
    {"1", "2", "0", "01002   "},              // 0: type 1 with subtypes 001 to 004 needs a detail
    {"4", "1", "0", "04001   "},              // 1
    {"4", "3", "0", "04003   "},              // 2
    {"4", "3", "5", "04003   "},              // 3: only 001 or 002
    {"4", "3", "2", "04003002"},              // 4
    {"2", "1", "1", "02001   "},              // 5: any other needs 000
    {"2", "1", "0", "02001000"},              // 6
    {"7", "1", "0", "  001000"},              // 7: invalid type, then judged as "any other"
    {"7", "1", "1", "  001   "},              // 8
    {"3", "0", "0", "03   000"},              // 9: subtype zero
    {"3", "1", "NULL", "03001   "},           // 10: detail not informed
    {"1", "5", "1", "01005   "},              // 11: type 1 with another subtype needs 000
    {nullptr, nullptr, nullptr, "        "},  // 12: sheet without type
};

// Case i: type 10+i, sheet 900+i, revenue item 1000+i, entry 100+i of 1,00 on account 101. Then a
// payment of 2,00 on a sheet of type 7/0/0 (expense spelling) and two revenue annulments for AEX, on
// a sheet of type 7/0/no detail and one of type 4/3/5.
void preparaClassificacoes(db::Connection& c) {
    // Supplies account 101 and its detail 1, on which all the movements below are posted.
    preparaCadastros(c);
    std::vector<QString> entradas;
    for (int i = 0; i < int(kCasos.size()); ++i) {
        const CasoClassificacao& k = kCasos[i];
        // The last case has no type, so no type row is inserted and its sheet gets NULL in
        // COD_TIPOEXTRA.
        if (k.tipo)
            c.execute(
                QStringLiteral("INSERT INTO TIPO_EXTRA (CODIGO, CODTIPO, CODSUBTIPO, CODDESDSUBTIPO) VALUES "
                               "(%1, %2, %3, %4)")
                    .arg(10 + i)
                    .arg(QString::fromLatin1(k.tipo), QString::fromLatin1(k.subTipo),
                         QString::fromLatin1(k.desdobra)));
        // The marker %1 occurs twice and one arg call fills both, so sheet 900 is described as
        // 'FICHA 900'.
        c.execute(QStringLiteral("INSERT INTO EXTRA (EXTRA, EMPRESA, BALCO, DESCRICAO, COD_TIPOEXTRA) VALUES "
                                 "(%1, 1, '218899', 'FICHA %1', %2)")
                      .arg(900 + i)
                      .arg(k.tipo ? QString::number(10 + i) : QStringLiteral("NULL")));
        // Each case has its own item, 1000 + i. The log's resolver names this number and not the
        // sheet's, which tells the cases apart in the expected rows.
        c.execute(
            QStringLiteral("INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, FICHA_EXTRA) VALUES (%1, 1, 'S', %2)")
                .arg(1000 + i)
                .arg(900 + i));
        // The values are collected here and posted together at the end, which opens and closes the
        // period once.
        entradas.push_back(
            QStringLiteral("%1, %2, '2025-03-05', '2025-03-05', 1.00, NULL, 1, 'X', NULL, NULL")
                .arg(100 + i)
                .arg(1000 + i));
    }
    // Three further classifications with fixed codes above those of the cases: one payment for the
    // expense side of EXT, and two revenue items for the annulments in AEX.
    for (const char* sql : {
             "INSERT INTO TIPO_EXTRA (CODIGO, CODTIPO, CODSUBTIPO, CODDESDSUBTIPO) VALUES (30, 7, 0, 0)",
             "INSERT INTO TIPO_EXTRA (CODIGO, CODTIPO, CODSUBTIPO, CODDESDSUBTIPO) VALUES (31, 7, 0, NULL)",
             "INSERT INTO TIPO_EXTRA (CODIGO, CODTIPO, CODSUBTIPO, CODDESDSUBTIPO) VALUES (32, 4, 3, 5)",
             "INSERT INTO EXTRA (EXTRA, EMPRESA, BALCO, DESCRICAO, COD_TIPOEXTRA) VALUES (930, 1, '218899', "
             "'D', 30)",
             "INSERT INTO EXTRA (EXTRA, EMPRESA, BALCO, DESCRICAO, COD_TIPOEXTRA) VALUES (931, 1, '218899', "
             "'A1', 31)",
             "INSERT INTO EXTRA (EXTRA, EMPRESA, BALCO, DESCRICAO, COD_TIPOEXTRA) VALUES (932, 1, '218899', "
             "'A2', 32)",
             "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, FICHA_EXTRA) VALUES (1130, 1, 'S', 930)",
             "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, FICHA_EXTRA) VALUES (1131, 1, 'S', 931)",
             "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, FICHA_EXTRA) VALUES (1132, 1, 'S', 932)",
             "INSERT INTO DESPES (PKEMP, FICHA, DATAE, VADEM, PRODU) VALUES (1230, 1130, '2025-03-01', 2, "
             "'P')",
             "INSERT INTO RATEIO_PAGAMENTO (ID, EMPRESA, PKEMP, CONTA, CONTAD, DTLAN, VALOR, DESCO) VALUES "
             "(30, 1, "
             "1230, '101', 1, '2025-03-10', 2.00, 0)",
         })
        c.execute(sql);
    // Entries 200 and 201 each name a receipt they reverse, 100 and 101, and these are the numbers
    // written in AEX. Without them AEX would stop before its first record, as
    // AexStopsOnARevenueAnnulmentWithoutItsOrigin shows.
    entradas.push_back(
        QStringLiteral("200, 1131, '2025-03-06', '2025-03-06', -1.00, '101', 1, 'A', 100, NULL"));
    entradas.push_back(
        QStringLiteral("201, 1132, '2025-03-06', '2025-03-06', -1.00, '101', 1, 'B', 101, NULL"));
    // receitas takes plain pointers, so bytes has to own the encoded texts until that call
    // returns. The pointers are collected after bytes is complete; taking them from the temporary
    // result of toUtf8 would leave them dangling.
    std::vector<QByteArray> bytes;
    for (const QString& e : entradas) bytes.push_back(e.toUtf8());
    std::vector<const char*> valores;
    for (const QByteArray& b : bytes) valores.push_back(b.constData());
    receitas(c, valores);
}

// Checks two things for each case: the codes left in the file, and the message with the path where
// the code can be corrected. Refused codes do not suppress a record, so both files keep all their
// lines.
TEST_F(ExtraOrcamentariaTest, ClassificationCheckKeepsOnlyValidCodesAndLogsEachRuleOnce) {
    prepara(preparaClassificacoes);
    ASSERT_EQ(executaMensal(3, "0001 - PREFEITURA MUNICIPAL", {"EXT", "AEX"}),
              ExecucaoGeracao::Resultado::Concluido);
    const QStringList ext = linhas(QStringLiteral("EXT0325.TXT"));
    // Three records for each of the 13 cases, three for the payment and the trailer: 39 + 3 + 1 =
    // 43. The ASSERT also guards the indexes used below.
    ASSERT_EQ(ext.size(), int(kCasos.size()) * 3 + 3 + 1);
    for (int i = 0; i < int(kCasos.size()); ++i)
        EXPECT_EQ(ext[3 * i].mid(7, 8).toStdString(), kCasos[i].campos) << "caso " << i;
    EXPECT_EQ(ext[3 * int(kCasos.size())].left(21).toStdString(), "1002011     000001230");
    const QStringList aex = linhas(QStringLiteral("AEX0325.TXT"));
    // Two annulments with three records each, and the trailer.
    ASSERT_EQ(aex.size(), 7);
    // Type, subtype and detail are all refused, leaving eight blanks before the reversed entry
    // 100.
    EXPECT_EQ(aex[0].left(21).toStdString(), "1002010        000100");
    // Only the detail is refused: type 4 and subtype 3 stay, and detail 5 becomes three blanks
    // before the reversed entry 101.
    EXPECT_EQ(aex[3].left(21).toStdString(), "100201004003   000101");

    // The paths differ by a word, and the difference is checked: this one goes with codes that are
    // invalid, zero or not informed.
    const char* tipoFicha = "ORDAX > Configurações > Tipo Ficha Extra > Procure por FICHA: ";
    auto ficha = [&](const char* resolver, int numero) {
        return std::string(resolver) + "\"" + std::to_string(numero) +
               "\"";  // the log trims the blank after it
    };
    // Converts the composed path for linhaLog, which copies it before the temporary string ends.
    auto linha = [&](const char* campo, int l, const char* descricao, const std::string& resolver) {
        return linhaLog(campo, l, descricao, resolver.c_str());
    };
    // This path goes with the rules that tie the detail to type and subtype in EXT. The same kind
    // of rule in AEX names a third one, "Tipo de Ficha".
    const char* tipoDeFichaExtra = "ORDAX > Configurações > Tipo de Ficha Extra > Procure por FICHA: ";
    EXPECT_EQ(
        logCompleto(*kit_, "EXT0325.TXT"),
        (std::vector<std::string>{
            linha("Desdobramento do Subtipo", 1,
                  "O Desdobramento de Subtipo do Lançamento não pode ser Zero quando o Tipo for 1 e o "
                  "SubTipo for "
                  "001,002,003 ou 004",
                  ficha(tipoDeFichaExtra, 1000)),
            linha("Desdobramento do Subtipo", 4,
                  "O Desdobramento de Subtipo do Lançamento não pode ser Zero quando o Tipo for 4 e o "
                  "SubTipo for 001",
                  ficha(tipoDeFichaExtra, 1001)),
            linha("Desdobramento do Subtipo", 7,
                  "O Desdobramento de Subtipo do Lançamento não pode ser Zero quando o Tipo for 4 e o "
                  "SubTipo for 003",
                  ficha(tipoDeFichaExtra, 1002)),
            linha("Desdobramento do Subtipo", 10,
                  "O Desdobramento de Subtipo do Lançamento não pode ser diferente de 001 ou 002 quando o "
                  "Tipo for 4 e "
                  "o SubTipo for 003",
                  ficha(tipoDeFichaExtra, 1003)),
            linha("Desdobramento do Subtipo", 16,
                  "O Desdobramento de Subtipo do Lançamento precisa ser Zero.",
                  ficha(tipoDeFichaExtra, 1005)),
            linha("Tipo do Lançamento Extra", 22, "O Código do TIPO do Lançamento Extra é inválido.",
                  ficha(tipoFicha, 1007)),
            linha("SubTipo do Lançamento Extra", 28,
                  "O Código do SubTipo do Lançamento Extra não pode ser ZERO.", ficha(tipoFicha, 1009)),
            linha("Desdobramento de SubTipo", 31,
                  "O Desdobramento do SubTipo do Lançamento Extra não foi informado", ficha(tipoFicha, 1010)),
            linha("Tipo do Lançamento Extra", 37, "O TIPO do Lançamento Extra não foi informado",
                  ficha(tipoFicha, 1012)),
            linha("SubTipo do Lançamento Extra", 37, "O SubTipo do Lançamento Extra não foi informado",
                  ficha(tipoFicha, 1012)),
            // The expense side spells "Códido".
            linha("Tipo do Lançamento Extra", 40, "O Códido do TIPO do Lançamento Extra é inválido.",
                  ficha(tipoFicha, 1130)),
            linha("SubTipo do Lançamento Extra", 40,
                  "O Códido do SubTipo do Lançamento Extra não pode ser ZERO.", ficha(tipoFicha, 1130)),
        }));
    EXPECT_EQ(
        logCompleto(*kit_, "AEX0325.TXT"),
        (std::vector<std::string>{
            linha("Tipo do Lançamento Extra", 1, "O Códido do TIPO do Lançamento Extra é inválido.",
                  ficha(tipoFicha, 1131)),
            linha("SubTipo do Lançamento Extra", 1,
                  "O Códido do SubTipo do Lançamento Extra não pode ser ZERO.", ficha(tipoFicha, 1131)),
            linha("Desdobramento de SubTipo do Lançamento Extra", 1,
                  "O Desdobramento do SubTipo do Lançamento Extra não foi informado", ficha(tipoFicha, 1131)),
            linha(
                "Desdobramento do Subtipo do Lançamento", 4,
                "O Desdobramento de Subtipo do Lançamento não pode ser diferente de 001 ou 002 quando o Tipo "
                "for 4 e o SubTipo for 003",
                ficha("ORDAX > Configurações > Tipo de Ficha > Procure por FICHA: ", 1132)),
        }));
}

TEST_F(ExtraOrcamentariaTest, AexWritesItsFourSectionsWithPositiveAmounts) {
    prepara(preparaAnulacoes);
    ASSERT_EQ(executaMensal(3, "0001 - PREFEITURA MUNICIPAL", {"AEX"}),
              ExecucaoGeracao::Resultado::Concluido);

    auto n = [](int linha) { return QStringLiteral("%1").arg(linha, 6, 10, QChar(u'0')); };
    // Builds a record 10 of 78 characters: 2 + 27 + 13 + 30 + 6. The start has the 19 characters
    // of classification and number used in EXT, followed by the date in eight digits, day first.
    auto r10 = [&](const char* inicio, const char* valor, int linha) {
        return QStringLiteral("10") + QString::fromLatin1(inicio) + QString::fromLatin1(valor) + brancos(30) +
               n(linha);
    };
    // Builds a record 11: 2 + 27 + 2 + 22 + 13 + 6 + 6 = 78 characters.
    auto r11 = [&](const char* inicio, const QString& conta, const char* valor, int linha) {
        return QStringLiteral("11") + QString::fromLatin1(inicio) + QStringLiteral("01") + conta +
               QString::fromLatin1(valor) + brancos(6) + n(linha);
    };
    // Builds a record 12, where the 6 characters of source take the place of the blanks in the
    // record 11, so the amount is followed directly by the line number.
    auto r12 = [&](const char* inicio, const QString& conta, const char* fonte, const char* valor,
                   int linha) {
        return QStringLiteral("12") + QString::fromLatin1(inicio) + QStringLiteral("01") + conta +
               QString::fromLatin1(fonte) + QString::fromLatin1(valor) + n(linha);
    };
    // The six digits before the date name what was annulled, and their origin changes with the
    // section: the reversed entry 11, the entry 77 held by the transfer, zeros when there is no
    // transfer, the commitment 802 found through payment 4, and finally the annulled commitment
    // 805 itself.
    EXPECT_EQ(linhas("AEX0325.TXT").join(u'\n').toStdString(),
              (QStringList{
                  // 1: the reversal of entry 11, dated when it was posted.
                  r10("020100100100100001119032025", "0000000030,00", 1),
                  r11("020100100100100001119032025", kConta101 + "01", "0000000030,00", 2),
                  r12("020100100100100001119032025", kConta101 + "01", "188000", "0000000030,00", 3),
                  // 2: transfers between entities; the entry that transfer 1 names, none for entry 21.
                  r10("020100400300200007721032025", "0000000200,00", 4),
                  r11("020100400300200007721032025", kConta102 + "02", "0000000200,00", 5),
                  r12("020100400300200007721032025", kConta102 + "02", "288000", "0000000200,00", 6),
                  r10("020100400300200000022032025", "0000000005,00", 7),
                  r11("020100400300200000022032025", kCaixa + "03", "0000000005,00", 8),
                  r12("020100400300200000022032025", kCaixa + "03", "399000", "0000000005,00", 9),
                  // 3: the expense transfer stands for the payment's commitment 802.
                  r10("020110400300200080212032025", "0000000050,00", 10),
                  r11("020110400300200080212032025", kConta102 + "02", "0000000050,00", 11),
                  r12("020110400300200080212032025", kConta102 + "02", "288000", "0000000050,00", 12),
                  // 4: a March commitment paid back in April.
                  r10("020110200100000080505042025", "0000000015,00", 13),
                  r11("020110200100000080505042025", kConta101 + "01", "0000000015,00", 14),
                  r12("020110200100000080505042025", kConta101 + "01", "188000", "0000000015,00", 15),
                  "99" + brancos(70) + "000016",
              }
                   .join(u'\n')
                   .toStdString()));

    // The records 10 to 12 belong to the expense transfer, with number 802 and date 12032025. They
    // were picked from one annulment so that the repeated fields can be compared from record to
    // record.
    confereCampos(QStringLiteral("AEX0325.TXT"), 78,
                  {{10, "tipo de registro", 1, 2, "10"},
                   {10, "órgão", 3, 2, "02"},
                   {10, "unidade", 5, 2, "01"},
                   {10, "categoria", 7, 1, "1"},
                   {10, "tipo do lançamento", 8, 2, "04"},
                   {10, "subtipo", 10, 3, "003"},
                   {10, "desdobramento", 13, 3, "002"},
                   {10, "número anulado", 16, 6, "000802"},
                   {10, "data da anulação", 22, 8, "12032025"},
                   {10, "valor anulado", 30, 13, "0000000050,00"},
                   {10, "brancos", 43, 30, brancos(30)},
                   {10, "linha", 73, 6, "000010"},
                   {11, "tipo de registro", 1, 2, "11"},
                   {11, "campos 2 a 9 do 10", 3, 27, "020110400300200080212032025"},
                   {11, "unidade financeira", 30, 2, "01"},
                   {11, "banco", 32, 3, "104"},
                   {11, "agência", 35, 4, "0456"},
                   {11, "conta", 39, 12, "000000000777"},
                   {11, "dígito", 51, 1, "X"},
                   {11, "tipo de conta", 52, 2, "02"},
                   {11, "valor", 54, 13, "0000000050,00"},
                   {11, "brancos", 67, 6, brancos(6)},
                   {11, "linha", 73, 6, "000011"},
                   {12, "tipo de registro", 1, 2, "12"},
                   {12, "campos 2 a 15 do 11", 3, 51, "020110400300200080212032025011040456000000000777X02"},
                   {12, "fonte", 54, 6, "288000"},
                   {12, "valor", 60, 13, "0000000050,00"},
                   {12, "linha", 73, 6, "000012"}});

    EXPECT_EQ(log(),
              (std::vector<std::string>{
                  erro("AEX0325.TXT", "Código do Grupo da Fonte Recursos", 9,
                       QStringLiteral("O código do Grupo das Fontes de Recursos \"3\" não existe na tabela "
                                      "oficial do TCE")),
                  erro("AEX0325.TXT", "Código da Especificação da Fonte Recursos", 9,
                       QStringLiteral("O código da Especificação da Fonte de Recursos  \"99\" não existe na "
                                      "tabela oficial do TCE")),
              }));
    // Revenue annulments give money back (out), expense annulments bring it in.
    EXPECT_EQ(saldos("AEX"), (std::vector<std::string>{
                                 "001 1234 000000005678 9 1 | 188000 | ENT | 15.00",
                                 "001 1234 000000005678 9 1 | 188000 | SAI | 30.00",
                                 "104 0456 000000000777 X 2 | 288000 | ENT | 50.00",
                                 "104 0456 000000000777 X 2 | 288000 | SAI | 200.00",
                                 "999 9999 999999999999 9 3 | 399000 | SAI | 5.00",
                             }));
}

// A negative receipt entered without the reversal option stops AEX before any record; EXT is
// written as usual.
TEST_F(ExtraOrcamentariaTest, AexStopsOnARevenueAnnulmentWithoutItsOrigin) {
    // Entry 30 names neither a reversed entry nor a transfer, and its item 601 leads to sheet 501.
    // Entry 21 has the same two columns empty but is on the transfer sheet 502 and is accepted, so
    // it is the sheet that makes the difference.
    prepara([](db::Connection& c) {
        preparaAnulacoes(c);
        receitas(c, {"30, 601, '2025-03-25', '2025-03-25', -12.00, '101', 1, 'DEVOLUCAO', NULL, NULL"});
    });
    // The run still ends as concluded: the stop concerns the contents of AEX and not the whole
    // generation.
    ASSERT_EQ(executaMensal(3, "0001 - PREFEITURA MUNICIPAL", {"EXT", "AEX"}),
              ExecucaoGeracao::Resultado::Concluido);
    EXPECT_EQ(arquivo("BALANCETE/AEX0325.TXT"), "99" + QByteArray(70, ' ') + "000001\r\n");
    EXPECT_EQ(linhas(QStringLiteral("EXT0325.TXT")).size(), 19);
    EXPECT_EQ(
        logCompleto(*kit_, "AEX0325.TXT"),
        std::vector<std::string>{linhaLog(
            "AEX", 0, "Não identificado origem do estorno de receita extra",
            "O Estorno de Receita Extra, Lançamento nro: 30 deve ser realizado através da opção Estorno")});
    // With no record written, AEX moves no balance, although EXT has moved its own column of the
    // same register.
    EXPECT_EQ(saldos("AEX"), std::vector<std::string>{});
}

// The seed has accounts, types and sheets but no receipt or payment, so both exports run and find
// nothing to write.
TEST_F(ExtraOrcamentariaTest, EmptyMonthGivesTrailerOnlyFiles) {
    prepara(preparaCadastros);
    ASSERT_EQ(executaMensal(3, "0001 - PREFEITURA MUNICIPAL", {"EXT", "AEX"}),
              ExecucaoGeracao::Resultado::Concluido);
    // The trailer keeps the width of its file: 2 + 82 + 6 = 90 characters here and 2 + 70 + 6 = 78
    // in AEX, each with CR LF after it.
    EXPECT_EQ(arquivo("BALANCETE/EXT0325.TXT"), "99" + QByteArray(82, ' ') + "000001\r\n");
    EXPECT_EQ(arquivo("BALANCETE/AEX0325.TXT"), "99" + QByteArray(70, ' ') + "000001\r\n");
    // A month without movement is not an error and leaves the log empty; the window tells the user
    // through the image of each row instead.
    EXPECT_EQ(log(), std::vector<std::string>{});
    // One row for each of the two exports; the ASSERT guards the indexes that follow.
    ASSERT_EQ(janela_.rows.size(), 2u);
    EXPECT_EQ(janela_.rows[0].imagem, ExportView::NenhumaInformacao);
    EXPECT_EQ(janela_.rows[1].imagem, ExportView::NenhumaInformacao);
}

}  // namespace
