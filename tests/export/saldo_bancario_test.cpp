/*
 * Runs the Gera_CTB writer against a small database seeded with SQL and checks the fixed-width
 * bank and cash balance file it produces. The seed rows are chosen so that each filter or grouping
 * rule changes an expected amount, so a change to a row shifts totals in several tests. Most tests
 * fill the database, run a month through ExecucaoGeracao with CTB as its single writer, then read
 * back the text file; some also read the XML register of sources. The last test builds the
 * writer's context by hand and calls Gera_CTB directly. Expected lines are put together from
 * padded fields, so widths matter as much as values.
 */
#include "export/writers/saldo_bancario.h"
#include "dados_escritores.h"
#include "data/data_module.h"
#include "export/registros_cruzados.h"
#include "export/validadores_tce.h"
#include "writer_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace dados_escritores;

using namespace Qt::StringLiterals;

// Bank and cash accounts of the prefeitura (entity 1), the court's columns in use (CONTATCE 'S'):
//  1001 and 1006: two ledger accounts of one bank account 001/0123/12345-7 (1001 written with bank
//        "1" and agency "123"), sources 100000 and 101000 on 1001, 100000 on 1006;
//  1002: linked account 104/4567/99887-0, source 102000;
//  1003 and 1004: two cash ledger accounts, source 100000;
//  1005: closed on 15 February, source 100000;
//  1007: account 237/0001/55555-5 moved only by a transfer to 1002 (source 200000);
//  1008: an account of classification 6, source 100000;
//  2001: the câmara's account.
void preparaContas(db::Connection& c) {
    // Comes first because it creates entities 1 and 2, which the account rows below name, and sets
    // CONTATCE to 'S', which makes the AGENCIA_XML, CONTA_XML and DV_CONTA_XML columns the ones
    // that identify an account.
    preparaBaseGeracao(c);
    // preparaBaseGeracao records February alone. With January added, the February run in
    // JaneiroEFevereiro also has a send record for the month before it.
    c.execute(
        "INSERT INTO TCE_ENVIO (UF, EMPRESA, ANO, MES, DTENVIO) VALUES ('MS', 1, 2025, 1, '2025-02-10')");
    // Bank '1' and agency '123' here against '001' and '0123' on 1006 make the grouping depend on
    // padded codes. Grouped by the raw text, the two ledger accounts would give two records 10
    // instead of the single one under kContaA.
    c.execute(
        "INSERT INTO DESCON (CONTA, EMPRESA, BANCO, AGENCIA, CLASSPI, AGENCIA_XML, CONTA_XML, DV_CONTA_XML, "
        "DATA_ENCERRA) VALUES "
        "('1001', 1, '1', '0123', '1', '123', '12345', '7', NULL)");
    // The cash accounts 1003 and 1004 have null bank columns, so nothing in their own data could
    // tell them apart in the file; both end up under the placeholder kCaixa. Short agencies such
    // as '7' on 1008 must come out padded, as "0007".
    const char* const contas[] = {
        "('1002', 1, '104', '4567', '2', '4567', '99887', '0', NULL)",
        "('1003', 1, NULL, NULL, '3', NULL, NULL, NULL, NULL)",
        "('1004', 1, NULL, NULL, '3', NULL, NULL, NULL, NULL)",
        "('1005', 1, '001', '9', '1', '9', '777', '1', '2025-02-15')",
        "('1006', 1, '001', '0123', '1', '0123', '12345', '7', NULL)",
        "('1007', 1, '237', '1', '1', '1', '55555', '5', NULL)",
        "('1008', 1, '341', '7', '6', '7', '1', '1', NULL)",
        "('2001', 2, '001', '1', '1', '1', '2001', '1', NULL)",
    };
    // Each tuple is pasted into the statement as text, so its values must follow the order of this
    // column list.
    for (const char* v : contas)
        c.execute(QStringLiteral("INSERT INTO DESCON (CONTA, EMPRESA, BANCO, AGENCIA, CLASSPI, AGENCIA_XML, "
                                 "CONTA_XML, DV_CONTA_XML, DATA_ENCERRA) VALUES ") +
                  QString::fromLatin1(v));
    // The source in the file is FONGRUPO, FONCODIGO and VINGRUPO joined: '1', '01', '000' on
    // detail 12 gives 101000. Detail 18 gives 200000, which no expected line contains, because its
    // one transfer is reported under the source of the destination, detail 13.
    const char* const detalhes[] = {
        "(11, '1001', '1', '00', '000')", "(12, '1001', '1', '01', '000')", "(13, '1002', '1', '02', '000')",
        "(14, '1003', '1', '00', '000')", "(15, '1004', '1', '00', '000')", "(16, '1005', '1', '00', '000')",
        "(17, '1006', '1', '00', '000')", "(18, '1007', '2', '00', '000')", "(19, '1008', '1', '00', '000')",
        "(21, '2001', '1', '00', '000')",
    };
    // CONTAD is the key that the ledger entries and both ends of a transfer use, so a balance by
    // source is reached through this table and not through the account alone.
    for (const char* v : detalhes)
        c.execute(QStringLiteral("INSERT INTO DESCON_DETALHE (CONTAD, CONTA, FONGRUPO, FONCODIGO, VINGRUPO) "
                                 "VALUES ") +
                  QString::fromLatin1(v));
    // CREDI is money in and DEBIT money out; a negative amount counts on the opposite side, so
    // entry 13 (debit -5) becomes an inflow of 5,00 on source 101000. Entry 16 has a null NOME and
    // must still count, although a plain NOT LIKE on that column would drop it. Entries 19 (closed
    // account), 20 (entity 2) and 21 (April) must leave no trace in March; their amounts 999, 5000
    // and 1 would stand out in a total.
    const char* const lancamentos[] = {
        // 1 January: balances of the previous exercise.
        "(1, '1001', 11, '2025-01-01', 1000, 0, 'SALDO ANTERIOR', NULL)",
        "(2, '1001', 12, '2025-01-01', 500, 0, 'SALDO ANTERIOR', NULL)",
        "(3, '1002', 13, '2025-01-01', 2000, 0, 'SALDO ANTERIOR', NULL)",
        "(4, '1003', 14, '2025-01-01', 100, 0, 'SALDO ANTERIOR', NULL)",
        "(5, '1004', 15, '2025-01-01', 50.50, 0, 'SALDO ANTERIOR', NULL)",
        "(6, '1005', 16, '2025-01-01', 300, 0, 'SALDO ANTERIOR', NULL)",
        // January and February.
        "(7, '1001', 11, '2025-01-15', 0, 200, 'PAGAMENTO', NULL)",
        "(8, '1002', 13, '2025-02-10', 250.25, 0, 'RECEITA', NULL)",
        "(9, '1003', 14, '2025-02-20', 0, 160, 'PAGAMENTO', NULL)",
        // March.
        "(10, '1001', 11, '2025-03-05', 300, 0, 'RECEITA', NULL)",
        "(11, '1001', 11, '2025-03-06', 0, 120.40, 'PAGAMENTO', '123')",
        "(12, '1001', 11, '2025-03-07', -20, 0, 'ESTORNO DE RECEITA', NULL)",
        "(13, '1001', 12, '2025-03-08', 0, -5, 'ESTORNO DE PAGAMENTO', NULL)",
        "(14, '1001', 11, '2025-03-09', 77, 0, 'Receita Desc. IRRF', NULL)",
        "(15, '1001', 11, '2025-03-10', 0, 33, 'RETENÇÃO', 'DESCON')",
        "(16, '1001', 11, '2025-03-11', 10, 0, NULL, NULL)",
        "(17, '1003', 14, '2025-03-12', 40, 0, 'RECEITA', NULL)",
        "(18, '1004', 15, '2025-03-13', 0, 10, 'PAGAMENTO', NULL)",
        "(19, '1005', 16, '2025-03-14', 999, 0, 'RECEITA', NULL)",
        "(20, '2001', 21, '2025-03-05', 5000, 0, 'RECEITA', NULL)",
        "(21, '1001', 11, '2025-04-01', 1, 0, 'RECEITA', NULL)",
        "(22, '1008', 19, '2025-03-15', 60, 0, 'RECEITA', NULL)",
        // The two legs of transfer 1 (1006 to 1001, one bank account and one source).
        "(23, '1006', 17, '2025-03-20', 0, 45, 'TRANSFERENCIA', NULL)",
        "(24, '1001', 11, '2025-03-20', 45, 0, 'TRANSFERENCIA', NULL)",
    };
    // The descriptions hold accented letters such as those in 'RETENÇÃO', so these literals are
    // read as UTF-8; fromLatin1, enough for the ASCII rows above, would turn each accented letter
    // into two characters.
    for (const char* v : lancamentos)
        c.execute(
            QStringLiteral("INSERT INTO ORDCAI (SEQCAI, CONTA, CONTAD, DTLAN, CREDI, DEBIT, NOME, CHEQN) "
                           "VALUES ") +
            QString::fromUtf8(v));
    // Joins ledger entries 23 and 24. Details 17 and 11 share one bank account and source 100000,
    // so the 45 leaves both sides: inflows 355 - 45 = 310 and outflows 185,40 - 45 = 140,40.
    c.execute(
        "INSERT INTO TRANSFERENCIA (NTRANSF, DTLAN, CONTADORIGEM, CONTADDESTINO, VALOR) VALUES "
        "(1, '2025-03-20', 17, 11, 45)");
    // This transfer has no entries in ORDCAI, so the file can learn of it from this table alone.
    // It shows as 80 in and 80 out on 1007, whose balance stays zero, and the expected lines of
    // the destination 1002 do not move.
    c.execute(
        "INSERT INTO TRANSFERENCIA (NTRANSF, DTLAN, CONTADORIGEM, CONTADDESTINO, VALOR) VALUES "
        "(2, '2025-03-21', 18, 13, 80)");
}

// Used for the zero closing balance of a record 11: zeros(14) + ",00" fills its 17 positions.
QString zeros(int n) {
    return QString(n, u'0');
}

// An amount as the layout writes it: zeros in front to the width, "-" first when negative.
QString v(const char* valor, int tamanho = 13) {
    // The sign is taken off before padding and then written over the first zero, so the width
    // stays the same: "-9,50" becomes "9,50", then "0000000009,50", then "-000000009,50". Padding
    // with the sign still on would leave it in the middle, as "00000000-9,50". A negative amount
    // must therefore be shorter than the field, or the sign would replace a digit.
    QString t = QString::fromLatin1(valor);
    const bool negativo = t.startsWith(u'-');
    if (negativo) t.remove(0, 1);
    t = t.rightJustified(tamanho, u'0');
    if (negativo) t[0] = u'-';
    return t;
}

// Joins the fields with no separator, so each one must arrive at its full width. A record 10 adds
// up as 2 + 4 + 22 + 4 x 13 + 10 + 6 = 96.
QString linha(std::initializer_list<QString> campos) {
    QString l;
    for (const QString& c : campos) l += c;
    return l;
}

// The 22 characters split as 3 + 4 + 12 + 1 + 2: 001, 0123, 000000012345, 7, 01.
const QString kContaA = QStringLiteral("0010123000000012345701");  // bank, agency, account, digit, type
const QString kContaB = QStringLiteral("1044567000000099887002");
const QString kContaC = QStringLiteral("2370001000000055555501");
const QString kContaE = QStringLiteral("3410007000000000001106");
// Cash has no bank, agency or number of its own, so those fields are filled with nines and only
// the type, 03, carries information.
const QString kCaixa = QStringLiteral("9999999999999999999903");

// Holds the run as well as the helpers that read its results, so a test can generate, then look at
// the text file, the register and the log of the same run.
class SaldoBancarioTest : public RunEscritoresFixture {
  protected:
    // A monthly run of the prefeitura (organ 02, unit 01) with CTB alone, written by Gera_CTB.
    // `antes` runs in the writer's context right before it, in the place of the files that register
    // bank movements earlier in the run.
    ExecucaoGeracao::Resultado geraCtb(int mes, const std::function<void(ContextoGeracao&)>& antes = {}) {
        OpcoesGeracao o = opcoesMensais(mes, saida_, 1);
        // The list of items and the list of ticks go by position: one item, one tick.
        // OrgaoVazioEArquivoNaoMarcado shows that Gera_CTB writes no file when its tick is off.
        janela_.itens = QStringList{QStringLiteral("CTB   - ARQUIVO DAS CONTAS BANCÁRIAS E CAIXA")};
        janela_.marcados.assign(1, true);
        // A new run replaces the one before, so a test may call geraCtb for several months in
        // turn, as JaneiroEFevereiro does.
        run_ = std::make_unique<ExecucaoGeracao>(*kit_, *dm_, janela_);
        // The folders come from callbacks, pointed here at the test's own directories; the tables
        // folder shares the data folder.
        run_->pastaPrograma = [this] { return programa_; };
        run_->pastaDados = [this] { return dados_; };
        run_->pastaTabelas = [this] { return dados_; };
        // Both writer lists are replaced, so the amounts in the register come from CTB and from
        // `antes` and from no other writer.
        run_->escritoresAnuais.clear();
        // `antes` is captured by value because the lambda stays in run_ after this call returns,
        // when the parameter no longer exists. The check before the call is needed because the
        // default argument is an empty std::function, and calling one throws.
        run_->escritoresMensais = {Escritor{QStringLiteral("CTB"), [antes](ContextoGeracao& c) {
                                                if (antes) antes(c);
                                                Gera_CTB(c);
                                            }}};
        return run_->BtnConfirmaClick(o);
    }

    // A run leaves the file under BALANCETE in the output folder. The last test, which calls the
    // writer without a run, reads it from the output folder itself.
    QByteArray ctb(const char* nome) {
        return arquivo(QStringLiteral("BALANCETE/") + QString::fromLatin1(nome));
    }

    // Latin-1 gives one character for each byte, so a character position in these lines is also
    // the byte position in the file.
    QStringList linhas(const char* nome) { return linhasDoTexto(QString::fromLatin1(ctb(nome))); }

    // The rows of FONTES_RECURSOS.XML as "bank|agency|account|digit|type|source|side: CTB/others/ERRO".
    std::vector<std::string> registroSaldos() {
        // Reads the register back from the XML saved in the output folder, so what is checked is
        // the saved result and not a dataset still in memory.
        ds::ClientDataset fr;
        fr.loadFromFile(saida_ + RegistrosCruzados::kFontesRecursosXml);
        std::vector<std::string> r;
        // Rows keep the order in which the file holds them; ConfereComORegistroDosOutrosArquivos
        // relies on that when it picks rows by index.
        for (fr.first(); !fr.eof(); fr.next()) {
            auto t = [&](const char* n) { return textoColuna(fr, n); };
            auto d = [&](const char* n) { return valorColuna(fr, n); };
            // The first arg call fills the nine lowest markers and the second fills %10 to %13.
            // ERRO comes last, so a row that balances ends in a space, which the expected strings
            // must keep. In the expected values "0.00" is a zero that was registered, and "0" a
            // column to which nothing was added.
            r.push_back(QStringLiteral("%1/%2|%3|%4|%5|%6|%7|%8|%9: CTB %10 REC %11 OPS %12 %13")
                            .arg(t("ORGAO"), t("UNIDADE"), t("BANCO"), t("AGENCIA"), t("CONTA"),
                                 t("DIGVERIF"), t("TIPOCONTA"), t("FONTERECURSO"), t("TIPO"))
                            .arg(d("CTB"), d("REC"), d("OPS"), t("ERRO"))
                            .toStdString());
        }
        return r;
    }
};

// March: every record type, closed and other entities' accounts left out, cash accounts joined,
// excluded entries, transfers inside one account (taken out) and between accounts (counted).
TEST_F(SaldoBancarioTest, MarcoEscreveContasFontesESaldosDoBalanceteFinanceiro) {
    prepara(preparaContas);
    // An ASSERT, because without a completed run there is no file worth comparing.
    ASSERT_EQ(geraCtb(3), ExecucaoGeracao::Resultado::Concluido);

    const QString o = QStringLiteral("0201");
    const QString brancos10(10, u' ');
    // Accounts go in ascending order of their identification (001, 104, 237, 341, 999), not of the
    // ledger code, and a record 10 is followed by its records 11 by source. The 90, the 91s and
    // the trailer close the file. The number at the end of a line runs on through all record
    // types, so adding one line renumbers those after it.
    const QStringList esperado = {
        // Account A: 1001 and 1006. Source 100000: 800,00 before March; in 300 + 10 + 45 (the entry
        // without a description counts, the "Receita Desc." and "DESCON" ones do not), out 120,40 +
        // 20 (a negative credit) + 45, the transfer of 45 inside the account taken out of both.
        linha({"10", o, kContaA, v("1300,00"), v("315,00"), v("140,40"), v("1474,60"), brancos10, seq(1)}),
        linha({"11", o, kContaA, "100000", v("800,00"), v("310,00"), v("140,40"), v("969,60", 17), seq(2)}),
        linha({"11", o, kContaA, "101000", v("500,00"), v("5,00"), v("0,00"), v("505,00", 17), seq(3)}),
        linha({"10", o, kContaB, v("2250,25"), v("0,00"), v("0,00"), v("2250,25"), brancos10, seq(4)}),
        linha({"11", o, kContaB, "102000", v("2250,25"), v("0,00"), v("0,00"), v("2250,25", 17), seq(5)}),
        // Only the transfer to 1002: in and out under the destination's source.
        linha({"10", o, kContaC, v("0,00"), v("80,00"), v("80,00"), v("0,00"), brancos10, seq(6)}),
        linha({"11", o, kContaC, "102000", v("0,00"), v("80,00"), v("80,00"), zeros(14) + ",00", seq(7)}),
        linha({"10", o, kContaE, v("0,00"), v("60,00"), v("0,00"), v("60,00"), brancos10, seq(8)}),
        linha({"11", o, kContaE, "100000", v("0,00"), v("60,00"), v("0,00"), v("60,00", 17), seq(9)}),
        // Both cash accounts: 100 + 50,50 - 160 before March, in 40, out 10.
        linha({"10", o, kCaixa, v("-9,50"), v("40,00"), v("10,00"), v("20,50"), brancos10, seq(10)}),
        linha({"11", o, kCaixa, "100000", v("-9,50"), v("40,00"), v("10,00"), v("20,50", 17), seq(11)}),
        // 1 January: cash 150,50, movement 1500 (the closed account 1005 left out), linked 2000;
        // carried: cash 20,50, movement 1474,60 + 0, linked 2250,25; classification 6 in none.
        linha({"90", o, v("150,50"), v("1500,00"), v("2000,00"), v("20,50"), v("1474,60"), v("2250,25"),
               QString(6, u' '), seq(12)}),
        linha({"91", o, "100000", v("150,50"), v("1000,00"), v("0,00"), v("20,50"), v("969,60"), v("0,00"),
               seq(13)}),
        linha({"91", o, "101000", v("0,00"), v("500,00"), v("0,00"), v("0,00"), v("505,00"), v("0,00"),
               seq(14)}),
        linha({"91", o, "102000", v("0,00"), v("0,00"), v("2000,00"), v("0,00"), v("0,00"), v("2250,25"),
               seq(15)}),
        trailer(88, 16),
    };
    // Checks the expectation itself: a field built with the wrong width is reported here, before
    // it can look like an error of the writer.
    for (const QString& l : esperado) ASSERT_EQ(l.size(), 96) << l.toStdString();
    // Compares the whole content as bytes, line ends included.
    EXPECT_EQ(ctb("CTB0325.TXT"), arquivoEsperado(esperado));
    // ORDAX_GOLDEN_DIR is a macro that must expand to a string literal, since it is joined to the
    // path by adjacency. The stored file is a second reference beside the lines above, so an
    // intended change of layout or seed data has to be made in both.
    QFile golden(QStringLiteral(ORDAX_GOLDEN_DIR "/saldo_bancario/CTB0325.TXT"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(ctb("CTB0325.TXT"), golden.readAll());
    EXPECT_TRUE(log().empty());

    // Each record 11 registers its inflow and outflow under "CTB"; the type by its last digit.
    EXPECT_EQ(registroSaldos(), (std::vector<std::string>{
                                    "02/01|001|0123|000000012345|7|1|100000|ENT: CTB 310.00 REC 0 OPS 0 ERRO",
                                    "02/01|001|0123|000000012345|7|1|100000|SAI: CTB 140.40 REC 0 OPS 0 ERRO",
                                    "02/01|001|0123|000000012345|7|1|101000|ENT: CTB 5.00 REC 0 OPS 0 ERRO",
                                    "02/01|001|0123|000000012345|7|1|101000|SAI: CTB 0.00 REC 0 OPS 0 ",
                                    "02/01|104|4567|000000099887|0|2|102000|ENT: CTB 0.00 REC 0 OPS 0 ",
                                    "02/01|104|4567|000000099887|0|2|102000|SAI: CTB 0.00 REC 0 OPS 0 ",
                                    "02/01|237|0001|000000055555|5|1|102000|ENT: CTB 80.00 REC 0 OPS 0 ERRO",
                                    "02/01|237|0001|000000055555|5|1|102000|SAI: CTB 80.00 REC 0 OPS 0 ERRO",
                                    "02/01|341|0007|000000000001|1|6|100000|ENT: CTB 60.00 REC 0 OPS 0 ERRO",
                                    "02/01|341|0007|000000000001|1|6|100000|SAI: CTB 0.00 REC 0 OPS 0 ",
                                    "02/01|999|9999|999999999999|9|3|100000|ENT: CTB 40.00 REC 0 OPS 0 ERRO",
                                    "02/01|999|9999|999999999999|9|3|100000|SAI: CTB 10.00 REC 0 OPS 0 ERRO",
                                }));
}

// The layout by position, on the file written: one record of each type and the trailer.
TEST_F(SaldoBancarioTest, CamposNasPosicoesDoLeiaute) {
    prepara(preparaContas);
    ASSERT_EQ(geraCtb(3), ExecucaoGeracao::Resultado::Concluido);
    const QStringList l = linhas("CTB0325.TXT");
    ASSERT_EQ(l.size(), 16);
    for (const QString& x : l) EXPECT_EQ(x.size(), 96) << x.toStdString();

    // `linha` and `inicio` count from 1, as a layout table does; `campo` only labels a failure.
    struct Campo {
        int linha;
        const char* campo;
        int inicio, tamanho;
        const char* esperado;
    };
    const Campo campos[] = {
        {1, "record type", 1, 2, "10"},
        {1, "organ", 3, 2, "02"},
        {1, "unit", 5, 2, "01"},
        {1, "bank", 7, 3, "001"},
        {1, "agency", 10, 4, "0123"},
        {1, "account", 14, 12, "000000012345"},
        {1, "digit", 26, 1, "7"},
        {1, "type", 27, 2, "01"},
        {1, "opening", 29, 13, "0000001300,00"},
        {1, "inflows", 42, 13, "0000000315,00"},
        {1, "outflows", 55, 13, "0000000140,40"},
        {1, "closing", 68, 13, "0000001474,60"},
        {1, "filler", 81, 10, "          "},
        {1, "line", 91, 6, "000001"},
        {11, "record type", 1, 2, "11"},
        {11, "organ", 3, 2, "02"},
        {11, "unit", 5, 2, "01"},
        {11, "bank", 7, 3, "999"},
        {11, "agency", 10, 4, "9999"},
        {11, "account", 14, 12, "999999999999"},
        {11, "digit", 26, 1, "9"},
        {11, "type", 27, 2, "03"},
        {11, "source", 29, 6, "100000"},
        {11, "opening", 35, 13, "-000000009,50"},
        {11, "inflows", 48, 13, "0000000040,00"},
        {11, "outflows", 61, 13, "0000000010,00"},
        {11, "closing", 74, 17, "00000000000020,50"},
        {11, "line", 91, 6, "000011"},
        {7, "closing zero", 74, 17, "00000000000000,00"},
        {12, "record type", 1, 2, "90"},
        {12, "organ", 3, 2, "02"},
        {12, "unit", 5, 2, "01"},
        {12, "cash prev", 7, 13, "0000000150,50"},
        {12, "movement prev", 20, 13, "0000001500,00"},
        {12, "linked prev", 33, 13, "0000002000,00"},
        {12, "cash next", 46, 13, "0000000020,50"},
        {12, "movement next", 59, 13, "0000001474,60"},
        {12, "linked next", 72, 13, "0000002250,25"},
        {12, "filler", 85, 6, "      "},
        {12, "line", 91, 6, "000012"},
        {15, "record type", 1, 2, "91"},
        {15, "organ", 3, 2, "02"},
        {15, "unit", 5, 2, "01"},
        {15, "source", 7, 6, "102000"},
        {15, "cash prev", 13, 13, "0000000000,00"},
        {15, "movement prev", 26, 13, "0000000000,00"},
        {15, "linked prev", 39, 13, "0000002000,00"},
        {15, "cash next", 52, 13, "0000000000,00"},
        {15, "movement next", 65, 13, "0000000000,00"},
        {15, "linked next", 78, 13, "0000002250,25"},
        {15, "line", 91, 6, "000015"},
        {16, "trailer", 1, 2, "99"},
        {16, "blanks", 3, 88,
         "                                                                                        "},
        {16, "line", 91, 6, "000016"},
    };
    // Both numbers are brought down to base 0: an opening at position 29 with 13 characters is
    // read as mid(28, 13).
    for (const Campo& c : campos)
        EXPECT_EQ(l[c.linha - 1].mid(c.inicio - 1, c.tamanho).toStdString(), c.esperado)
            << "line " << c.linha << ", " << c.campo;
}

// January takes the movements from the 2nd, the entries of 1 January being the opening balance;
// February's opening covers January, its balances of the previous exercise are still 1 January's.
// An account closed in February still counts in both.
TEST_F(SaldoBancarioTest, JaneiroEFevereiro) {
    prepara(preparaContas);
    const QString o = QStringLiteral("0201");
    const QString brancos10(10, u' ');
    const QString conta1005 = QStringLiteral("0010009000000000777101");
    struct Caso {
        int mes;
        const char* arquivo;
        QStringList linhas;
    };
    // Both files have 14 lines against March's 16: account 1005 adds two, while 1007 and 1008,
    // with nothing before March, are missing with their four. The record 90 includes the 300 of
    // 1005, so its opening movement is 1000 + 500 + 300 = 1800 here and 1500 in March. In February
    // the cash payment of 160 takes 150,50 down to -9,50.
    const Caso casos[] = {
        {1,
         "CTB0125.TXT",
         {
             linha({"10", o, conta1005, v("300,00"), v("0,00"), v("0,00"), v("300,00"), brancos10, seq(1)}),
             linha(
                 {"11", o, conta1005, "100000", v("300,00"), v("0,00"), v("0,00"), v("300,00", 17), seq(2)}),
             linha({"10", o, kContaA, v("1500,00"), v("0,00"), v("200,00"), v("1300,00"), brancos10, seq(3)}),
             linha(
                 {"11", o, kContaA, "100000", v("1000,00"), v("0,00"), v("200,00"), v("800,00", 17), seq(4)}),
             linha({"11", o, kContaA, "101000", v("500,00"), v("0,00"), v("0,00"), v("500,00", 17), seq(5)}),
             linha({"10", o, kContaB, v("2000,00"), v("0,00"), v("0,00"), v("2000,00"), brancos10, seq(6)}),
             linha(
                 {"11", o, kContaB, "102000", v("2000,00"), v("0,00"), v("0,00"), v("2000,00", 17), seq(7)}),
             linha({"10", o, kCaixa, v("150,50"), v("0,00"), v("0,00"), v("150,50"), brancos10, seq(8)}),
             linha({"11", o, kCaixa, "100000", v("150,50"), v("0,00"), v("0,00"), v("150,50", 17), seq(9)}),
             linha({"90", o, v("150,50"), v("1800,00"), v("2000,00"), v("150,50"), v("1600,00"), v("2000,00"),
                    QString(6, u' '), seq(10)}),
             linha({"91", o, "100000", v("150,50"), v("1300,00"), v("0,00"), v("150,50"), v("1100,00"),
                    v("0,00"), seq(11)}),
             linha({"91", o, "101000", v("0,00"), v("500,00"), v("0,00"), v("0,00"), v("500,00"), v("0,00"),
                    seq(12)}),
             linha({"91", o, "102000", v("0,00"), v("0,00"), v("2000,00"), v("0,00"), v("0,00"), v("2000,00"),
                    seq(13)}),
             trailer(88, 14),
         }},
        {2,
         "CTB0225.TXT",
         {
             linha({"10", o, conta1005, v("300,00"), v("0,00"), v("0,00"), v("300,00"), brancos10, seq(1)}),
             linha(
                 {"11", o, conta1005, "100000", v("300,00"), v("0,00"), v("0,00"), v("300,00", 17), seq(2)}),
             linha({"10", o, kContaA, v("1300,00"), v("0,00"), v("0,00"), v("1300,00"), brancos10, seq(3)}),
             linha({"11", o, kContaA, "100000", v("800,00"), v("0,00"), v("0,00"), v("800,00", 17), seq(4)}),
             linha({"11", o, kContaA, "101000", v("500,00"), v("0,00"), v("0,00"), v("500,00", 17), seq(5)}),
             linha({"10", o, kContaB, v("2000,00"), v("250,25"), v("0,00"), v("2250,25"), brancos10, seq(6)}),
             linha({"11", o, kContaB, "102000", v("2000,00"), v("250,25"), v("0,00"), v("2250,25", 17),
                    seq(7)}),
             linha({"10", o, kCaixa, v("150,50"), v("0,00"), v("160,00"), v("-9,50"), brancos10, seq(8)}),
             linha({"11", o, kCaixa, "100000", v("150,50"), v("0,00"), v("160,00"), v("-9,50", 17), seq(9)}),
             linha({"90", o, v("150,50"), v("1800,00"), v("2000,00"), v("-9,50"), v("1600,00"), v("2250,25"),
                    QString(6, u' '), seq(10)}),
             linha({"91", o, "100000", v("150,50"), v("1300,00"), v("0,00"), v("-9,50"), v("1100,00"),
                    v("0,00"), seq(11)}),
             linha({"91", o, "101000", v("0,00"), v("500,00"), v("0,00"), v("0,00"), v("500,00"), v("0,00"),
                    seq(12)}),
             linha({"91", o, "102000", v("0,00"), v("0,00"), v("2000,00"), v("0,00"), v("0,00"), v("2250,25"),
                    seq(13)}),
             trailer(88, 14),
         }},
    };
    for (const Caso& c : casos) {
        // Adds the file name to a failure, since both months pass through the same checks.
        SCOPED_TRACE(c.arquivo);
        ASSERT_EQ(geraCtb(c.mes), ExecucaoGeracao::Resultado::Concluido);
        EXPECT_EQ(ctb(c.arquivo), arquivoEsperado(c.linhas));
    }
}

// With CONTATCE other than 'S' the accounts are identified by their own agency and code, whose
// last character is the check digit; kinds 3, 4 and 5 take the fixed placeholders, and linked
// accounts (2, 4, 5) add up in the linked-account balances.
TEST_F(SaldoBancarioTest, IdentificacaoPelasColunasDaPropriaConta) {
    // Builds its own accounts instead of using preparaContas, whose rows are identified by the XML
    // columns.
    prepara([](db::Connection& c) {
        preparaBaseGeracao(c);
        // Must follow preparaBaseGeracao, which inserts the row with 'S'; run earlier, the UPDATE
        // would find no row to change.
        c.execute("UPDATE CADCLI SET CONTATCE = 'N'");
        // CONTA, BANCO, AGENCIA, CLASSPI; the opening balance is the row's number.
        const char* const contas[] = {
            "'12345-6', '1', '123-4', '1'", "'777-X', '104', '12', '2'", "'CX1', NULL, NULL, '3'",
            "'5', '104', '1', '4'",         "'6', '104', '1', '5'",
        };
        // One number serves as detail key, entry key and opening balance, so the amount in a
        // record tells which account it came from: 4,00 is the fourth row.
        int n = 1;
        for (const char* conta : contas) {
            const QString valores = QString::fromLatin1(conta);
            // The XML columns get the same decoy values, '9999', '1' and '1', on each row. If the
            // writer used them in this mode, they would show up in place of the account's own
            // codes.
            c.execute(
                QStringLiteral("INSERT INTO DESCON (CONTA, BANCO, AGENCIA, CLASSPI, EMPRESA, AGENCIA_XML, "
                               "CONTA_XML, DV_CONTA_XML) VALUES (%1, 1, '9999', '1', '1')")
                    .arg(valores));
            // section takes the text before the first comma with its quotes, such as '12345-6' in
            // quotes, so it can go into the statement as a ready SQL literal.
            c.execute(
                QStringLiteral("INSERT INTO DESCON_DETALHE (CONTAD, CONTA, FONGRUPO, FONCODIGO, VINGRUPO) "
                               "VALUES (%1, %2, '1', '00', '000')")
                    .arg(n)
                    .arg(valores.section(u',', 0, 0)));
            // The first arg replaces each occurrence of %1, giving entry key, detail key and
            // credit in one step.
            c.execute(QStringLiteral("INSERT INTO ORDCAI (SEQCAI, CONTA, CONTAD, DTLAN, CREDI, DEBIT) "
                                     "VALUES (%1, %2, %1, '2025-01-01', %1, 0)")
                          .arg(n)
                          .arg(valores.section(u',', 0, 0)));
            ++n;
        }
    });
    ASSERT_EQ(geraCtb(3), ExecucaoGeracao::Resultado::Concluido);
    const QStringList l = linhas("CTB0325.TXT");
    // Keeps the 22 characters of identification, after the record type, organ and unit, and the 13
    // of the opening balance that follow.
    QStringList registros10;
    for (const QString& x : l)
        if (x.startsWith(QStringLiteral("10"))) registros10 << x.mid(6, 22) + u' ' + x.mid(28, 13);
    // '12345-6' splits into account 12345 and digit 6, agency '123-4' loses its hyphen and becomes
    // 1234, and the digit of '777-X' stays a letter. Kind 5 takes sevens, kind 4 eights and kind 3
    // nines, which is why the fifth account comes before the fourth: the order is by
    // identification.
    EXPECT_EQ(registros10, (QStringList{
                               "0011234000000012345601 0000000001,00",
                               "1040012000000000777X02 0000000002,00",
                               "7777777777777777777705 0000000005,00",
                               "8888888888888888888804 0000000004,00",
                               "9999999999999999999903 0000000003,00",
                           }));
    ASSERT_GE(l.size(), 2);
    // Record 90: cash 3; movement 1; linked 2 + 4 + 5.
    const QString r90 = l[l.size() - 3];
    // All five details have source 100000, so a single record 91 stands between the 90 and the
    // trailer, which puts the 90 third from the end. The 84 characters stop before the blanks and
    // the line number. Nothing moves after 1 January, so the closing amounts repeat the opening
    // ones.
    EXPECT_EQ(
        r90.left(84).toStdString(),
        ("900201" + v("3,00") + v("1,00") + v("11,00") + v("3,00") + v("1,00") + v("11,00")).toStdString());
}

// The CTB amounts meet what the other files registered: a row balances when they agree, and is
// marked "ERRO" when they do not; the other files' codes in another form are the same key.
TEST_F(SaldoBancarioTest, ConfereComORegistroDosOutrosArquivos) {
    prepara(preparaContas);
    // The amounts are registered before Gera_CTB runs, as the other files of a real run would do,
    // so the writer meets rows that already exist.
    ASSERT_EQ(geraCtb(3,
                      [](ContextoGeracao& c) {
                          // Passes the codes short, bank "1" and agency "123", and the type long,
                          // "01", while the register shows 001, 0123 and 1. The amounts meet those
                          // of CTB only if both forms lead to one key.
                          auto soma = [&](const char* tipo, const char* coluna, const char* quantia) {
                              c.registros.Soma_Fonte_Recurso(
                                  QString(), QString(), u"1"_s, u"123"_s, u"12345"_s, u"7"_s, u"01"_s,
                                  u"100000"_s, QString::fromLatin1(tipo), QString::fromLatin1(coluna),
                                  db::Decimal::fromText(QString::fromLatin1(quantia)));
                          };
                          // Two calls on one key must add up: 300 + 10 = 310, the inflow CTB
                          // registers for this source, so the row balances. The outflow of 100
                          // below stays short of 140,40 and must be marked.
                          soma("ENT", "REC", "300.00");
                          soma("ENT", "REC", "10.00");
                          soma("SAI", "OPS", "100.00");
                          // Here the codes are already in full form and the type is the short "3",
                          // the opposite of the calls above.
                          c.registros.Soma_Fonte_Recurso(QString(), QString(), u"999"_s, u"9999"_s,
                                                         u"999999999999"_s, u"9"_s, u"3"_s, u"100000"_s,
                                                         u"ENT"_s, u"REC"_s, db::Decimal::fromText(u"40"));
                      }),
              ExecucaoGeracao::Resultado::Concluido);
    const std::vector<std::string> r = registroSaldos();
    // The same 12 rows as in the March test: the amounts registered beforehand joined rows of CTB
    // and added none.
    ASSERT_EQ(r.size(), 12u);
    EXPECT_EQ(r[0], "02/01|001|0123|000000012345|7|1|100000|ENT: CTB 310.00 REC 310.00 OPS 0 ");
    EXPECT_EQ(r[1], "02/01|001|0123|000000012345|7|1|100000|SAI: CTB 140.40 REC 0 OPS 100.00 ERRO");
    // Cash is third here but eleventh in the March test, because its row was created before the
    // writer ran and rows keep the order of creation.
    EXPECT_EQ(r[2], "02/01|999|9999|999999999999|9|3|100000|ENT: CTB 40.00 REC 40.00 OPS 0 ");
    // Looks through all the messages shown, so the test does not depend on how many others a run
    // displays or in what order.
    bool avisou = false;
    for (const ui::MessageRequest& m : dialogs_.shown())
        avisou = avisou || m.text == QStringLiteral("Saldo dos Arquivos Gerados com divergencias!");
    EXPECT_TRUE(avisou);
}

// No ledger entry up to the month and no transfer: the trailer alone, no record 90.
TEST_F(SaldoBancarioTest, MesSemMovimentoTemSoOTrailer) {
    // The base rows alone: there are no accounts, details or entries at all.
    prepara(preparaBaseGeracao);
    ASSERT_EQ(geraCtb(3), ExecucaoGeracao::Resultado::Concluido);
    // The trailer counts itself, so its line number is 1.
    EXPECT_EQ(ctb("CTB0325.TXT"), arquivoEsperado({trailer(88, 1)}));
}

// Called outside a run's checks: a blank organ is logged with line 0 and the file still written;
// an unticked CTB writes nothing.
TEST_F(SaldoBancarioTest, OrgaoVazioEArquivoNaoMarcado) {
    prepara(preparaContas);
    GeraOrdax& k = *kit_;
    // The log is created by hand, since no run does it here; log() and logRows read it further
    // down.
    k.CriaLog();
    // These fields are set directly with the values for March 2025. They have to agree with each
    // other: month, year, "0325" for the file name and the two dates that bound the period.
    k.PastaArquivos = saida_;
    k.MesReferencia = QStringLiteral("03");
    k.AnoExercicio = QStringLiteral("2025");
    k.MesAno = QStringLiteral("0325");
    k.EmpresaGeracao = QStringLiteral("1");
    k.DataInicialSQL = QStringLiteral("01.03.2025");
    k.DataFinalSQL = QStringLiteral("31.03.2025");
    k.ContaTceAtual = QStringLiteral("S");
    // The unit is filled and the organ is left as constructed, which is the condition under test.
    OpcoesGeracao o;
    o.textoMes = QStringLiteral("03 - MARÇO");
    o.unidade = QStringLiteral("01");
    ValidadoresTce validadores(
        k,
        ValidadoresTce::Datasets{dm_->CdsPesqFontesRecursos, dm_->CdsPesqRec, dm_->CdsPesqFuncao,
                                 dm_->CdsPesqSubFuncao, dm_->CdsEnt, dm_->CdsAux4},
        dados_, dados_);
    RegistrosCruzados registros(k, dm_->CdsGerarLnc, dm_->CdsAux5, dm_->CdsAux6);
    ContextoGeracao c{k, *dm_, o, validadores, registros};
    janela_.itens = QStringList{QStringLiteral("CTB   - ARQUIVO DAS CONTAS BANCÁRIAS E CAIXA")};

    // The unticked call comes first: after the ticked one the file would already exist and its
    // absence could not be checked.
    janela_.marcados = {false};
    Gera_CTB(c);
    EXPECT_FALSE(QFile::exists(saida_ + "CTB0325.TXT"));
    // An unticked file also skips the organ check, so nothing is logged.
    EXPECT_TRUE(log().empty());

    janela_.marcados = {true};
    Gera_CTB(c);
    const QStringList l = QString::fromLatin1(leArquivoExportado(saida_ + "CTB0325.TXT")).split("\r\n");
    // The 16 lines of March, each ended by CRLF; the split leaves an empty piece after the last
    // one.
    ASSERT_EQ(l.size(), 17);
    // Record type 10, organ written as 00 and unit 01: the blank organ still takes its two
    // positions, so the fields after it do not shift.
    EXPECT_EQ(l[0].left(6), QStringLiteral("100001"));
    EXPECT_EQ(l[11].left(6), QStringLiteral("900001"));
    // One entry for the whole file, although the organ is part of many of its lines.
    EXPECT_EQ(log(), (std::vector<std::string>{
                         "ERRO | CTB0325.TXT | Código do Órgão | 0 | O código do órgão não pode ser vazio"}));
    // The log row also carries the menu path where the user can fill in the organ.
    EXPECT_EQ(courttest::logRows(k)[0].resolver,
              QStringLiteral("ORDAX > Configurações > Entidade > Campo Órgão"));
}

}  // namespace
