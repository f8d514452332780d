/*
 * Checks four monthly export writers for bids (JGL, HML, ARP and DSI) by filling a test database,
 * running them for March 2025 and reading back the fixed-width files. Two preparers build the
 * larger data sets on top of shared bids, and the fixture class puts the real writers into the
 * table that its monthly run uses. A test first chooses its data, then runs the month, then
 * compares the bytes, lines and log. The main tests match a stored golden file first and then take
 * single columns apart, so a failure points to a field. Changing the seeded data therefore means
 * changing both the golden files and the literals here.
 */
#include "export/writers/licitacao_julgamento.h"
#include "data/data_module.h"
#include "export/escritores.h"
#include "licitacao_dados.h"
#include "writer_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace licitacao_dados;

// Sets the final unit and total prices of a supplier's item.
void precos(db::Connection& c, int numlic, int codif, int item, const char* vaunf, const char* vatof) {
    // Works on proposal rows that already exist: an UPDATE that matches no row is no SQL error, so
    // a call made before the proposal is inserted would leave it without prices and say nothing.
    // Qt's arg() fills the lowest remaining marker whatever its place in the text, so the three
    // integers take %1 to %3 and the last call fills %4 and %5. Prices come as text, which puts a
    // value such as 32.125 into the SQL exactly as written, with no conversion through a double.
    c.execute(
        QStringLiteral("UPDATE CADPRO_FINAL SET VAUNF = %4, VATOF = %5 WHERE NUMLIC = %1 AND CODIF = %2 "
                       "AND ITEMP = %3")
            .arg(numlic)
            .arg(codif)
            .arg(item)
            .arg(QLatin1String(vaunf), QLatin1String(vatof)));
}

// The table argument also carries the column list, and each value is a whole tuple with its own
// parentheses and quotes, in the order of those columns. One INSERT runs per tuple. Values are
// read as UTF-8 because they hold accented text, while table and column names are plain ASCII.
void insere(db::Connection& c, const char* tabela, std::initializer_list<const char*> valores) {
    // The two-argument arg() replaces both markers in one pass, so a percent sign followed by a
    // digit inside the values would not be taken for a marker.
    for (const char* v : valores)
        c.execute(
            QStringLiteral("INSERT INTO %1 VALUES %2").arg(QLatin1String(tabela), QString::fromUtf8(v)));
}

// The shared bids with the prices of their proposals, and the price registration of bid 11:
// opened 15/02, two surveys (A0042 and B0043, each priced for the winner, supplier 3), the
// current registration document valid until 31/03/2026 beside an older one.
// Bid 10: item group 5 priced by suppliers 2 (32.125), 1 (31.50, winner, total 315) and 3 (33),
// not by 4 (0); group 6 by 2 (80.50, winner, total 241.50) and 1 (81). Bid 11: supplier 2 (1600)
// and the winner 3 (1450.99). Bid 13 has no winner but a priced proposal of 4 (3).
void preparaJulgamento(db::Connection& c) {
    // Has to come first, since the price updates below need the proposals of the shared bids to be
    // there. The files show process numbers and not these bid numbers: bid 10 appears as 000012,
    // bid 11 as 000013 and bid 13 as 000015.
    preparaLicitacoes(c);
    precos(c, 10, 1, 1, "31.5", "315");
    // 32.125 lies exactly halfway between two cents and is exact in binary too. Half up gives
    // 32,13, while rounding to the even digit would give 32,12, so this price tells the two apart.
    precos(c, 10, 2, 1, "32.125", "321.25");
    precos(c, 10, 3, 1, "33", "330");
    // A zero price stands for no offer: the JGL test expects no line for this supplier in group 5,
    // although the proposal row exists.
    precos(c, 10, 4, 1, "0", "0");
    precos(c, 10, 1, 2, "81", "243");
    precos(c, 10, 2, 2, "80.5", "241.5");
    precos(c, 11, 2, 1, "1600", "1600");
    precos(c, 11, 3, 1, "1450.99", "1450.99");
    precos(c, 13, 4, 1, "3", "3");
    // None of these three bids appears in the expected JGL or HML lines, even with prices set on
    // their proposals.
    for (int numlic : {12, 14, 15}) precos(c, numlic, 1, 1, "5", "5");

    // The date turns up in the ARP file both as the opening and as the date of the registration
    // document (15022025), and the text sets the table discount flag to 1.
    executa(
        c,
        "UPDATE CADLIC SET DTORD = '2025-02-15', DISCR7 = 'Com Desconto sobre a tabela' WHERE NUMLIC = 11");
    // Two documents for one bid: the one marked 'S' supplies the expected validity 31032026, and
    // the one marked 'N' must neither replace it nor add a second record.
    insere(c, "REGPRECODOC (NUMLIC, DTPRAZO, ULTIMA)",
           {"(11, '2025-12-31', 'N')", "(11, '2026-03-31', 'S')"});
    insere(c, "CADORC (NUMORC, NUMLIC, DTORC)",
           {"('A0042', 11, '2025-02-01')", "('B0043', 11, '2025-02-05')"});
    // Quantities 2 and 3 differ from the quantity 1 of the bid's item, so the ARP records show
    // that they take the survey's own quantity.
    insere(c, "ICADORC (NUMORC, ITEM, QTD)", {"('A0042', 1, 2)", "('B0043', 1, 3)"});
    // GANHOU holds the code of the winning supplier, repeated on each quotation row. In A0042 both
    // rows say 3, but only the row whose CODIF is also 3 counts, so the file shows 1450,50 and not
    // 1600. The price 1500.255 of B0043 has three decimals and comes out as 1500,26.
    insere(c, "VCADORC (NUMORC, ITEM, CODIF, GANHOU, VLRGANHOU)",
           {"('A0042', 1, 2, 3, 1600)", "('A0042', 1, 3, 3, 1450.5)", "('B0043', 1, 3, 3, 1500.255)"});
    insere(c, "PROLICS (NUMLIC, SESSAO, CODIF)", {"(11, 1, 2)", "(11, 1, 3)"});
    insere(c, "CADLIC_SESSAO (NUMLIC, SESSAO)", {"(11, 1)"});
}

// Waivers and unenforceabilities of March beside the shared bids (a convite and a pregão, which
// are not such processes):
//  20 DISPENSA 45: item 1 (no lot) won by supplier 1 (PROLIC note "MENOR PREÇO", total 42.22),
//     item 2 (lot LOTE0003) won by 2 ("ÚNICO FORNECEDOR DO ITEM", 40); committee 1; published;
//     survey D0020 funding both items from budget item 9001.
//  21 INEXIGIBILIDADE 46, a public call: item 1 won by 3; no publication, committee or survey.
//  22 OBRA DISPENSA 47: item 1 won by 4, published.
//  23 DISPENSA homologated in April.
void preparaDispensas(db::Connection& c) {
    // The shared bids stay in the database beside the new ones, so the DSI test also shows that
    // bids of other kinds are left out. Proposals must be inserted before their prices, because
    // the price helper updates existing rows.
    preparaLicitacoes(c);
    // The bid number and process text are repeated after the value list and agree with it in each
    // call. Of the three dates, the first is the opening, which the file shows as 02032025, and
    // the last is the homologation. The file identifies this process by its modality number, as
    // 0045, and not by 000020.
    licitacao(c,
              "20, 1, '000020/25', 45, 'DISPENSA', '3', 'N', NULL, '2025-03-02', NULL, '2025-03-18', 1, 'D', "
              "'AQUISIÇÃO EMERGENCIAL DE MATERIAL', NULL",
              20, 1, "000020/25");
    licitacao(
        c,
        "21, 1, '000021/25', 46, 'INEXIGIBILIDADE', '3', 'N', '1', '2025-03-03', NULL, '2025-03-19', 1, "
        "'D', 'CREDENCIAMENTO DE LABORATÓRIOS', NULL",
        21, 1, "000021/25");
    licitacao(c,
              "22, 1, '000022/25', 47, 'OBRA DISPENSA', '3', 'N', '2', '2025-03-04', NULL, '2025-03-21', 1, "
              "'D', 'REPARO DA PONTE', NULL",
              22, 1, "000022/25");
    // Opened in March but homologated on 2 April. It has an item, a winner, a price and a supplier
    // note like the others, so its absence from the March file comes from the homologation date
    // and not from incomplete data.
    licitacao(c,
              "23, 1, '000023/25', 48, 'DISPENSA', '3', 'N', NULL, '2025-03-05', NULL, '2025-04-02', 1, 'D', "
              "'DE ABRIL', NULL",
              23, 1, "000023/25");
    executa(c, "UPDATE CADLIC SET DETALHE = 'SITUAÇÃO EMERGENCIAL', CHAMADAPUB = 'N' WHERE NUMLIC = 20");
    // The public call flag changes the supplier record: this process ends with a type 15 record
    // for an accredited supplier, while the waivers end with type 14.
    executa(c, "UPDATE CADLIC SET CHAMADAPUB = 'S' WHERE NUMLIC = 21");
    // The quantity and unit price multiply to the totals set below: 4 x 10.555 = 42.22, 2 x 20 =
    // 40 and 12 x 300 = 3600. Multiplying the rounded price 10.56 by 4 would give 42.24, so the
    // expected 42,22 shows that the total is not rebuilt from the rounded unit price.
    insere(
        c, "CADPROLIC (NUMLIC, ITEM, ITEMP, ITEM_AG, ITEMORC, CADPRO, QUAN1, VAMED1)",
        {"(20, 1, 1, 1, 1, 100, 4, 10.555)", "(20, 2, 2, 2, 2, 101, 2, 20)", "(21, 1, 1, 1, 1, 102, 12, 300)",
         "(22, 1, 1, 1, 1, 100, 1, 5000)", "(23, 1, 1, 1, 1, 100, 1, 1)"});
    proposta(c, 20, 1, 1, nullptr, '1');
    // Supplier 2 loses item 1 and wins item 2. The losing proposal must not produce a supplier
    // record, so process 45 has two type 14 records per copy and not three.
    proposta(c, 20, 2, 1, nullptr, '0');
    proposta(c, 20, 2, 2, "LOTE0003", '1');
    proposta(c, 21, 3, 1, nullptr, '1');
    proposta(c, 22, 4, 1, nullptr, '1');
    proposta(c, 23, 1, 1, nullptr, '1');
    precos(c, 20, 1, 1, "10.555", "42.22");
    precos(c, 20, 2, 2, "20", "40");
    precos(c, 21, 3, 1, "300", "3600");
    precos(c, 22, 4, 1, "5000", "5000");
    // The notes become the reason text of record 10. Because the two winners of bid 20 have
    // different notes, the whole process is written twice, once under each note.
    insere(c, "PROLIC (NUMLIC, CODIF, OBS)",
           {"(20, 1, 'MENOR PREÇO')", "(20, 2, 'ÚNICO FORNECEDOR DO ITEM')", "(21, 3, NULL)",
            "(22, 4, 'URGÊNCIA')", "(23, 1, 'X')"});
    insere(c, "PUBLICLIC (NUMLIC, CODPUBL, DTPUB, TIPOPUBL)",
           {"(20, 1, '2025-03-19 08:00:00', 'DIÁRIO OFICIAL DO MUNICÍPIO')",
            "(22, 1, '2025-03-22 00:00:00', 'JORNAL LOCAL')"});
    // Bid 20 alone gets a committee here, and so it alone has type 11 records in the file, one for
    // each of three members.
    insere(c, "LICITCOMISS (NUMLIC, CODCOMISS)", {"(20, 1)"});
    insere(c, "CADORC (NUMORC, NUMLIC, DTORC)", {"('D0020', 20, '2025-02-25')"});
    insere(c, "ICADORC (NUMORC, ITEM, QTD)", {"('D0020', 1, 4)", "('D0020', 2, 2)"});
    // Both items draw on the same budget item, yet each keeps its own type 13 record with its own
    // value; the amounts are not added up to 82.22.
    insere(c, "ICADORC_FIC (NUMORC, ITEM, FICHA, VALOR)",
           {"('D0020', 1, 9001, 42.22)", "('D0020', 2, 9001, 40)"});
    // The codes are cut and joined in the file: program 0002 becomes 002, project 2001 splits into
    // nature 2 and number 001, the category to element codes 3, 3, 90 and 30 join as 339030, and
    // the source 1 with 00 becomes 100 padded with blanks to six characters.
    insere(c,
           "DESDIS (FICHA, EMPRESA, FUNCAO, SUBFUNCAO, PROGRAMA, PROJATIV, CATEGORIA, GRUPO, MODALIDADE, "
           "ELEMENTO, DESDOBRO, FONGRUPO, FONCODIGO)",
           {"(9001, 1, '04', '122', '0002', '2001', '3', '3', '90', '30', '01', '1', '00')"});
}

// Binds the golden file folder of these tests, so callers pass the bare file name. Names join the
// file code with month and year, as in JGL0325.TXT for March 2025.
QByteArray leGolden(const QString& nome) {
    return dados_escritores::leGolden("licitacao_julgamento", nome);
}

// The DSI process key after the record type: organ, unit, process number, year and kind.
std::vector<Posicao> chaveProcesso(const char* tipo, const char* processo, const char* tipoProcesso) {
    // The key takes columns 1 to 15, counted from 1, so the fields of each record type start at
    // column 16. In the DSI file the process part is the four-digit modality number, and the last
    // digit is 1 for a waiver, works included, and 2 for an unenforceability.
    return {{"tipo", 1, 2, tipo},         {"órgão", 3, 2, "02"},
            {"unidade", 5, 2, "01"},      {"processo", 7, 4, processo},
            {"exercício", 11, 4, "2025"}, {"tipo de processo", 15, 1, tipoProcesso}};
}

// A supplier without a certificate still fills its 31 columns: a 15-digit number of zeros and two
// blank 8-character dates. Three of these in a row cover the 93 columns of INSS, FGTS and CNDT.
const QString kSemCertidao = QString(15, u'0') + brancos(16);

// Holds the steps that these tests share. A test must load its data before calling mensal, because
// that call runs the writers, and can read the files and the log only afterwards.
class LicitacaoJulgamentoTest : public LicitacaoFixture {
  protected:
    // The base set-up runs before the entries are added. The table maps a file code to its writer,
    // and since it is filled anew for each test, a test may replace an entry afterwards, as the
    // date lookup test does for HML.
    void SetUp() override {
        LicitacaoFixture::SetUp();
        escritoresTeste_["JGL"] = Gera_JGL;
        escritoresTeste_["HML"] = Gera_HML;
        escritoresTeste_["ARP"] = Gera_ARP;
        escritoresTeste_["DSI"] = Gera_DSI;
    }
    // Runs March for the given file codes. The second argument is the switch that lets the bid
    // files be filled; it is on by default and one test turns it off.
    void mensal(const QStringList& codigos, bool gerarLicitacao = true) {
        executaMarco(codigos, gerarLicitacao);
    }
    void confereSoTrailers() {
        // Widths as the trailer helper takes them. For JGL, HML and DSI they are the record length
        // less 8, the room of the two-digit type and the six-digit line number: 329 gives 321 and
        // 1038 gives 1030. ARP breaks this pattern, with 680 against 670, so its width cannot be
        // worked out from its records.
        const std::pair<const char*, int> larguras[] = {
            {"ARP", 670}, {"DSI", 1030}, {"HML", 321}, {"JGL", 321}};
        // Compares the raw bytes, so the closing CRLF and the Latin-1 encoding count as well. The
        // trailer carries line number 1 because it is the sole line.
        for (const auto& [codigo, largura] : larguras)
            EXPECT_EQ(bytesDe(QLatin1String(codigo)),
                      (trailer(largura, 1) + QStringLiteral("\r\n")).toLatin1())
                << codigo;
        // A file without data is not an error, so nothing may be logged either.
        EXPECT_TRUE(log().empty());
    }
};

TEST_F(LicitacaoJulgamentoTest, JglWritesEveryPricedProposalAndOneDateRecordPerBid) {
    prepara(preparaJulgamento);
    mensal({QStringLiteral("JGL")});
    const QByteArray bytes = bytesDe(QStringLiteral("JGL"));
    EXPECT_EQ(bytes, leGolden(QStringLiteral("JGL0325.TXT")));

    const QStringList l = linhas(bytes);
    // Stops the test here if the count differs, since the checks below index lines directly.
    // Twelve is five proposals and a date for bid 10, two and a date for bid 11, one and a date
    // for bid 13, and the trailer.
    ASSERT_EQ(l.size(), 12);
    // Type, process, supplier document, lot and item (or the date record's fields), line number.
    QStringList resumo;
    // The 23 characters from column 23 hold the document type (1), document (14), lot (4) and item
    // (4) in a proposal, but the date (8), two indicators and 13 blanks in a date record. One
    // slice thus serves both types. Line numbers run on across bids and include the trailer.
    for (const QString& x : l)
        resumo << x.left(2) + u':' + x.mid(16, 6) + u':' + x.mid(22, 23) + u':' + x.right(6);
    // Suppliers within an item follow neither their code nor their price: group 5 lists 2, 1 and 3
    // at 32.125, 31.50 and 33. Process 15 has no winner and still appears, and a bid without a
    // judgement date keeps its record 30 with eight blanks.
    EXPECT_EQ(resumo, (QStringList{
                          "10:000012:10001535094605600020005:000001",
                          "10:000012:21234567800019500020005:000002",
                          "10:000012:30000000000000300020005:000003",
                          "10:000012:10001535094605600010006:000004",
                          "10:000012:21234567800019500010006:000005",
                          "30:000012:1503202522" + brancos(13) + ":000006",
                          "10:000013:10001535094605600010001:000007",
                          "10:000013:30000000000000300010001:000008",
                          "30:000013:" + brancos(8) + "22" + brancos(13) + ":000009",
                          "10:000015:30000000000000400010001:000010",
                          "30:000015:" + brancos(8) + "22" + brancos(13) + ":000011",
                          "99:      :" + brancos(23) + ":000012",
                      }));

    // The losing proposal of supplier 2, its price rounded half up.
    conferePosicoes(l[0], 329,
                    mais(chave("10", "000012"), {{"tipo de documento", 23, 1, "1"},
                                                 {"documento", 24, 14, "00015350946056"},
                                                 {"lote", 38, 4, "0002"},
                                                 {"item", 42, 4, "0005"},
                                                 {"produto", 46, 250, texto("CIMENTO CP-II 50KG", 250)},
                                                 {"valor unitário", 296, 13, "0000000032,13"},
                                                 {"quantidade", 309, 13, "0000000010,00"},
                                                 {"unidade", 322, 2, "05"},
                                                 {"linha", 324, 6, "000001"}}));
    // The date is the judgement of 15/03, not the homologation of 20/03 that the HML file gives
    // for the same bid.
    conferePosicoes(l[5], 329,
                    mais(chave("30", "000012"), {{"julgamento", 23, 8, "15032025"},
                                                 {"indicador", 31, 1, "2"},
                                                 {"indicador", 32, 1, "2"},
                                                 {"brancos", 33, 291, brancos(291)},
                                                 {"linha", 324, 6, "000006"}}));
    // A product whose unit the court table lacks.
    EXPECT_EQ(l[7].mid(45, 278), texto("SERVIÇO DE LIMPEZA", 250) + "0000001450,99" + "0000000001,00" + "00");
    EXPECT_EQ(l[11], trailer(321, 12));
    EXPECT_TRUE(log().empty());
}

TEST_F(LicitacaoJulgamentoTest, HmlWritesEachWinnerFollowedByItsHomologationDate) {
    prepara(preparaJulgamento);
    mensal({QStringLiteral("HML")});
    const QByteArray bytes = bytesDe(QStringLiteral("HML"));
    EXPECT_EQ(bytes, leGolden(QStringLiteral("HML0325.TXT")));

    const QStringList l = linhas(bytes);
    // Three winning items make three pairs of records 10 and 30, and the trailer makes seven. Bid
    // 13 has a priced proposal but no winner, so it is in JGL and not here.
    ASSERT_EQ(l.size(), 7);
    // The layout looks like JGL but the tail differs: quantity at 296, unit at 309 and then the
    // total of the item, 315, where JGL has the unit price, unit value first and the measure last.
    // Columns cannot be copied from one check to the other.
    conferePosicoes(l[0], 329,
                    mais(chave("10", "000012"), {{"tipo de documento", 23, 1, "2"},
                                                 {"documento", 24, 14, "12345678000195"},
                                                 {"lote", 38, 4, "0002"},
                                                 {"item", 42, 4, "0005"},
                                                 {"item descrito", 46, 250, texto("CIMENTO CP-II 50KG", 250)},
                                                 {"quantidade", 296, 13, "0000000010,00"},
                                                 {"unidade", 309, 2, "05"},
                                                 {"homologado", 311, 13, "0000000315,00"},
                                                 {"linha", 324, 6, "000001"}}));
    // The date record repeats the winner's document, so it belongs to one supplier and item and
    // not to the whole bid. Bid 10 therefore has two of them with the same date. The adjudication
    // stays blank.
    conferePosicoes(l[1], 329,
                    mais(chave("30", "000012"), {{"tipo de documento", 23, 1, "2"},
                                                 {"documento", 24, 14, "12345678000195"},
                                                 {"homologação", 38, 8, "20032025"},
                                                 {"adjudicação", 46, 8, brancos(8)},
                                                 {"brancos", 54, 270, brancos(270)},
                                                 {"linha", 324, 6, "000002"}}));
    // Group 6 won by supplier 2; bid 11 won by 3.
    EXPECT_EQ(l[2].left(45),
              "1002012025000000000012100015350946056"
              "00010006");
    EXPECT_EQ(l[2].mid(295, 28),
              "0000000003,00"
              "12"
              "0000000241,50");
    EXPECT_EQ(l[3].left(45),
              "3002012025000000000012100015350946056"
              "20032025");
    EXPECT_EQ(l[4].left(45),
              "1002012025000000000013300000000000003"
              "00010001");
    EXPECT_EQ(l[4].mid(295, 28),
              "0000000001,00"
              "00"
              "0000001450,99");
    EXPECT_EQ(l[5].left(45),
              "3002012025000000000013300000000000003"
              "31032025");
    EXPECT_EQ(l[6], trailer(321, 7));
    EXPECT_TRUE(log().empty());
}

// The homologation dates are looked up by the item number the file uses: the item group, or the
// item of the bid when items are not grouped. An item without group still finds its date.
TEST_F(LicitacaoJulgamentoTest, HmlFindsDatesByTheItemNumberInUse) {
    struct Caso {
        const char* nome;
        const char* ajuste;  // SQL run before the writer
        QStringList itens;   // type and item of each line but the trailer
    };
    // The order matters. The parameter is put back after each case, but the third case clears the
    // item group in the bid data and nothing restores it, so a case added after it would run on
    // changed data.
    const std::vector<Caso> casos = {
        {"agrupados",
         "UPDATE PARAMCOPRAS SET AGRUPACAO = NULL",
         {"10:0005", "30", "10:0006", "30", "10:0001", "30"}},
        {"por item",
         "UPDATE PARAMCOPRAS SET AGRUPACAO = '2'",
         {"10:0001", "30", "10:0002", "30", "10:0001", "30"}},
        {"item sem grupo",
         "UPDATE CADPROLIC SET ITEM_AG = NULL WHERE NUMLIC = 11",
         {"10:0005", "30", "10:0006", "30", "10:0000", "30"}},
    };
    prepara(preparaJulgamento);
    std::vector<QStringList> obtidos;
    // Replaces the writer registered in SetUp with one that runs the real writer once per case
    // within a single monthly run, reading the file after each pass. It captures the local vectors
    // by reference, which is valid because the run ends before the test does.
    escritoresTeste_["HML"] = [&](ContextoGeracao& c) {
        for (const Caso& k : casos) {
            c.dm.Conexao.execute(QString::fromUtf8(k.ajuste));
            // Each pass is expected to leave a file of seven lines, so a writer that appended to
            // the previous output would fail the size check below.
            Gera_HML(c);
            QStringList itens;
            // Records 10 add the four item digits from column 42 and records 30 add their type
            // alone, as they carry no item. Without grouping, bid 10 changes from 0005 and 0006 to
            // 0001 and 0002; with a null group the item is written as 0000.
            for (const QString& x : linhas(bytesDe(QStringLiteral("HML"))))
                if (!x.startsWith(QLatin1String("99")))
                    itens << (x.startsWith(QLatin1String("10")) ? x.left(2) + u':' + x.mid(41, 4)
                                                                : x.left(2));
            obtidos.push_back(itens);
            // Each record 30 carries the date of the bid of its record 10.
            const QStringList l = linhas(bytesDe(QStringLiteral("HML")));
            EXPECT_EQ(l.size(), 7) << k.nome;
            for (int i = 1; i + 1 < l.size(); i += 2)
                EXPECT_EQ(l[i].mid(37, 8), i < 4 ? "20032025" : "31032025") << k.nome << " linha " << i + 1;
            c.dm.Conexao.execute(QStringLiteral("UPDATE PARAMCOPRAS SET AGRUPACAO = NULL"));
        }
    };
    mensal({QStringLiteral("HML")});
    // Guards the indexing below, and fails if the replacement writer did not run or did not finish
    // all cases.
    ASSERT_EQ(obtidos.size(), casos.size());
    for (size_t i = 0; i < casos.size(); ++i) EXPECT_EQ(obtidos[i], casos[i].itens) << casos[i].nome;
}

TEST_F(LicitacaoJulgamentoTest, ArpWritesEachSurveyOfAPriceRegistrationWithItsWinningItems) {
    prepara(preparaJulgamento);
    mensal({QStringLiteral("ARP")});
    const QByteArray bytes = bytesDe(QStringLiteral("ARP"));
    EXPECT_EQ(bytes, leGolden(QStringLiteral("ARP0325.TXT")));

    // Bid 10 is no price registration; bid 11 has two surveys, each followed by its own price.
    const QStringList l = linhas(bytes);
    ASSERT_EQ(l.size(), 5);
    // The adhesion process 0042 comes from the survey number A0042, while the bid's own process is
    // the longer field at column 123. The postal code is plain digits here, unlike in the DSI
    // file, where the same address keeps its punctuation. The positions are given in two groups
    // that are joined before the check.
    conferePosicoes(l[0], 680,
                    mais({{"tipo", 1, 2, "10"},
                          {"órgão", 3, 2, "02"},
                          {"unidade", 5, 2, "01"},
                          {"processo de adesão", 7, 4, "0042"},
                          {"abertura", 11, 8, "15022025"},
                          {"órgão gerenciador", 19, 100, texto("PREFEITURA MUNICIPAL", 100)},
                          {"exercício", 119, 4, "2025"},
                          {"processo", 123, 14, "00000000000013"},
                          {"modalidade", 137, 1, "2"},
                          {"número da modalidade", 138, 10, "0000000123"},
                          {"ata", 148, 8, "15022025"},
                          {"validade", 156, 8, "31032026"},
                          {"natureza", 164, 1, "1"},
                          {"publicação", 165, 8, brancos(8)},
                          {"objeto", 173, 250, texto("SERVIÇOS DE LIMPEZA", 250)},
                          {"cpf", 423, 11, "00000000000"},
                          {"responsável", 434, 50, brancos(50)}},
                         {{"logradouro", 484, 50, texto("RUA DAS FLORES, 100", 50)},
                          {"setor", 534, 20, texto("CENTRO", 20)},
                          {"cidade", 554, 20, texto("PREFEITURA MUNICIPAL", 20)},
                          {"uf", 574, 2, "MS"},
                          {"cep", 576, 8, "79900000"},
                          {"fone", 584, 10, "6734311234"},
                          {"email", 594, 80, texto("licitacao@prefeitura.ms.gov.br", 80)},
                          {"desconto", 674, 1, "1"},
                          {"linha", 675, 6, "000001"}}));
    // The item repeats the survey number and opening date of its record 10, which ties the two
    // together. The quotation date is the survey's own, 01/02, and an item without a lot gets lot
    // 0001.
    conferePosicoes(l[1], 680,
                    {{"tipo", 1, 2, "11"},
                     {"órgão", 3, 2, "02"},
                     {"unidade", 5, 2, "01"},
                     {"processo de adesão", 7, 4, "0042"},
                     {"abertura", 11, 8, "15022025"},
                     {"lote", 19, 4, "0001"},
                     {"item", 23, 4, "0001"},
                     {"cotação", 27, 8, "01022025"},
                     {"item descrito", 35, 250, texto("SERVIÇO DE LIMPEZA", 250)},
                     {"preço", 285, 13, "0000001450,50"},
                     {"quantidade", 298, 13, "0000000002,00"},
                     {"unidade", 311, 2, "00"},
                     {"brancos", 313, 362, brancos(362)},
                     {"linha", 675, 6, "000002"}});
    EXPECT_EQ(l[2].left(18) + l[2].right(6), "100201004315022025000003");
    // The second survey has its own date, price and quantity (05/02, 1500,26 and 3), so values
    // carried over from the first would show here.
    EXPECT_EQ(l[3].left(34) + l[3].mid(284, 26),
              "1102010043150220250001000105022025"
              "0000001500,26"
              "0000000003,00");
    // The trailer keeps the court's width, two characters short of the records.
    EXPECT_EQ(l[4], trailer(670, 5));
    EXPECT_TRUE(log().empty());
}

// Modality by the bid's kind and the table discount by its text; bids that are not price
// registrations or lack a current registration document are left out.
TEST_F(LicitacaoJulgamentoTest, ArpModalityDiscountAndSelection) {
    struct Caso {
        int numlic;
        const char* licit;
        const char* registro;
        const char* discr7;
        const char* ultima;
        const char* esperado;  // adhesion process, modality, discount; nullptr: no record
    };
    // The discount depends on more than the word itself: "sem desconto" and a null text give 2,
    // "Maior Desconto" gives 1. A modality name is found behind a prefix too, as in case 31. The
    // last two cases differ in one thing each: 33 is not marked as price registration, and 34 has
    // a document that is not the current one.
    const std::vector<Caso> casos = {
        {30, "PREGÃO ELETRÔNICO", "S", "'sem desconto'", "S", "0030:2:2"},
        {31, "MAT / SERV - CONCORRENCIA", "S", "'Maior Desconto'", "S", "0031:1:1"},
        {32, "LEILÃO", "S", "NULL", "S", "0032:1:2"},
        {33, "PREGÃO PRESENCIAL", "N", "NULL", "S", nullptr},
        {34, "PREGÃO PRESENCIAL", "S", "NULL", "N", nullptr},
    };
    prepara([&](db::Connection& c) {
        preparaBaseGeracao(c);
        for (const Caso& k : casos) {
            // Bid 30 gives 000030/25. The bids have two digits, which this pattern needs to keep
            // the process at six.
            const QString proc = QStringLiteral("0000%1/25").arg(k.numlic);
            licitacao(
                c,
                QStringLiteral("%1, 1, '%2', 1, '%3', '3', '%4', NULL, NULL, NULL, '2025-03-05', 1, 'D', "
                               "NULL, NULL")
                    .arg(k.numlic)
                    .arg(proc, QString::fromUtf8(k.licit), QLatin1String(k.registro)),
                k.numlic, 1, proc);
            // The discount text brings its own SQL quotes so that a case can pass a bare NULL; the
            // other texts are quoted by the statement.
            c.execute(QStringLiteral("UPDATE CADLIC SET DISCR7 = %1 WHERE NUMLIC = %2")
                          .arg(QLatin1String(k.discr7))
                          .arg(k.numlic));
            // The marker occurs twice and arg() fills both, so bid 30 gets survey X0030, whose
            // last four characters become the adhesion process 0030.
            c.execute(
                QStringLiteral("INSERT INTO CADORC (NUMORC, NUMLIC) VALUES ('X00%1', %1)").arg(k.numlic));
            c.execute(QStringLiteral("INSERT INTO REGPRECODOC (NUMLIC, ULTIMA) VALUES (%1, '%2')")
                          .arg(k.numlic)
                          .arg(QLatin1String(k.ultima)));
        }
    });
    mensal({QStringLiteral("ARP")});
    QStringList esperado, obtido;
    for (const Caso& k : casos)
        if (k.esperado) esperado << QLatin1String(k.esperado);
    const QStringList l = linhas(bytesDe(QStringLiteral("ARP")));
    // Drops the trailer and reads the remaining lines as records 10. These bids get no items or
    // survey prices here, so no record 11 is expected. The comparison is ordered, so the file must
    // list the bids in the order of the cases.
    for (const QString& x : l.mid(0, l.size() - 1))
        obtido << x.mid(6, 4) + u':' + x.mid(136, 1) + u':' + x.mid(673, 1);
    EXPECT_EQ(obtido, esperado);
}

TEST_F(LicitacaoJulgamentoTest, DsiWritesEachProcessWithItsResponsiblesItemsFundingAndSuppliers) {
    prepara(preparaDispensas);
    mensal({QStringLiteral("DSI")});
    const QByteArray bytes = bytesDe(QStringLiteral("DSI"));
    EXPECT_EQ(bytes, leGolden(QStringLiteral("DSI0325.TXT")));

    const QStringList l = linhas(bytes);
    // Ten lines for each of the two copies of process 45, three each for 46 and 47, and the
    // trailer.
    ASSERT_EQ(l.size(), 27);
    // Type, process and kind, the line. Process 45 has two winners with different notes: two
    // records 10, each with the whole process after it.
    QStringList resumo;
    for (const QString& x : l) resumo << x.left(2) + u':' + x.mid(6, 4) + x.mid(14, 1);
    const QStringList processo45 = {"10:00451", "11:00451", "11:00451", "11:00451", "12:00451",
                                    "12:00451", "13:00451", "13:00451", "14:00451", "14:00451"};
    // Process 46 has neither committee nor survey, hence no types 11 and 13, and closes with 15.
    // Process 47 lacks them too but closes with 14. Works waivers share kind 1 with plain waivers.
    const QStringList outros = {"10:00462", "12:00462", "15:00462", "10:00471",
                                "12:00471", "14:00471", "99:     "};
    EXPECT_EQ(resumo, processo45 + processo45 + outros);

    conferePosicoes(l[0], 1038,
                    mais(chaveProcesso("10", "0045", "1"),
                         {{"abertura", 16, 8, "02032025"},
                          {"natureza do objeto", 24, 1, "2"},
                          {"objeto", 25, 250, texto("AQUISIÇÃO EMERGENCIAL DE MATERIAL", 250)},
                          {"justificativa", 275, 250, texto("SITUAÇÃO EMERGENCIAL", 250)},
                          {"razão", 525, 250, texto("MENOR PREÇO", 250)},
                          {"publicação", 775, 8, "19032025"},
                          {"veículo", 783, 250, texto("DIÁRIO OFICIAL DO MUNICÍPIO", 250)},
                          {"linha", 1033, 6, "000001"}}));
    EXPECT_EQ(l[10].mid(524, 250), texto("ÚNICO FORNECEDOR DO ITEM", 250));
    // Members by CPF; the CEP keeps its punctuation.
    conferePosicoes(l[1], 1038,
                    mais(chaveProcesso("11", "0045", "1"),
                         {{"tipo de responsável", 16, 1, "1"},
                          {"cpf", 17, 11, "11144477735"},
                          {"nome", 28, 100, texto("CARLOS PRESIDENTE", 100)},
                          {"logradouro", 128, 50, texto("RUA DAS FLORES, 100", 50)},
                          {"setor", 178, 20, texto("CENTRO", 20)},
                          {"cidade", 198, 20, texto("PREFEITURA MUNICIPAL", 20)},
                          {"uf", 218, 2, "MS"},
                          {"cep", 220, 8, "79.900-0"},
                          {"fone", 228, 10, "6734311234"},
                          {"email", 238, 80, texto("licitacao@prefeitura.ms.gov.br", 80)},
                          {"brancos", 318, 715, brancos(715)},
                          {"linha", 1033, 6, "000002"}}));
    EXPECT_EQ(l[2].mid(16, 11) + l[3].mid(16, 11), "1535094605652998224725");
    // Item 2 in lot 3 comes before item 1, which has no lot and is written in lot 0001. The
    // funding and supplier records below follow the same order, so line positions must not be read
    // as item numbers.
    conferePosicoes(
        l[4], 1038,
        mais(chaveProcesso("12", "0045", "1"), {{"lote", 16, 4, "0003"},
                                                {"item", 20, 4, "0002"},
                                                {"item descrito", 24, 250, texto("AREIA MÉDIA LAVADA", 250)},
                                                {"preço", 274, 13, "0000000020,00"},
                                                {"brancos", 287, 746, brancos(746)},
                                                {"linha", 1033, 6, "000005"}}));
    // The unit price 10.555 is rounded to 10,56 here, while the total in the supplier record stays
    // 42,22.
    EXPECT_EQ(l[5].mid(15, 8) + l[5].mid(273, 13),
              "00010001"
              "0000000010,56");
    conferePosicoes(l[6], 1038,
                    mais(chaveProcesso("13", "0045", "1"), {{"função", 16, 2, "04"},
                                                            {"subfunção", 18, 3, "122"},
                                                            {"programa", 21, 3, "002"},
                                                            {"natureza da ação", 24, 1, "2"},
                                                            {"projeto/atividade", 25, 3, "001"},
                                                            {"elemento", 28, 6, "339030"},
                                                            {"subelemento", 34, 2, "01"},
                                                            {"fonte", 36, 6, "100   "},
                                                            {"valor", 42, 13, "0000000040,00"},
                                                            {"brancos", 55, 978, brancos(978)},
                                                            {"linha", 1033, 6, "000007"}}));
    EXPECT_EQ(l[7].mid(41, 13), "0000000042,22");
    // Supplier 2 (no certificate) for lot 3, then supplier 1 with the first of each kind.
    EXPECT_EQ(l[8].mid(15, 23) + l[8].mid(155, 119),
              "1"
              "00015350946056"
              "0003"
              "0002" +
                  kSemCertidao.repeated(3) +
                  "0000000002,00"
                  "0000000040,00");
    // The certificates are written with the dates they have, even when these are past: the FGTS
    // one ended on 14/02, before the process opened on 02/03.
    conferePosicoes(l[9], 1038,
                    mais(chaveProcesso("14", "0045", "1"),
                         {{"tipo de documento", 16, 1, "2"},
                          {"documento", 17, 14, "12345678000195"},
                          {"lote", 31, 4, "0001"},
                          {"item", 35, 4, "0001"},
                          {"razão social", 39, 100, texto("CONSTRUTORA ÁGUA BOA LTDA", 100)},
                          {"inscrição estadual", 139, 15, texto("281234567", 15)},
                          {"uf", 154, 2, "MS"},
                          {"INSS", 156, 15, "000000000001000"},
                          {"emissão INSS", 171, 8, "01022025"},
                          {"validade INSS", 179, 8, "01082025"},
                          {"FGTS", 187, 15, "000000000003000"},
                          {"emissão FGTS", 202, 8, "15012025"},
                          {"validade FGTS", 210, 8, "14022025"},
                          {"CNDT", 218, 15, "000000000004000"},
                          {"emissão CNDT", 233, 8, "01032025"},
                          {"validade CNDT", 241, 8, "01092025"},
                          {"quantidade", 249, 13, "0000000004,00"},
                          {"valor", 262, 13, "0000000042,22"},
                          {"brancos", 275, 758, brancos(758)},
                          {"linha", 1033, 6, "000010"}}));
    // The unenforceable public call: no publication, an accredited supplier.
    EXPECT_EQ(l[20].mid(774, 258), brancos(258));
    // Record 15 has an accreditation date at column 31, so lot, item and all that follows sit
    // eight columns further right than in record 14, and it ends without quantity and value. A
    // foreign supplier has document type 3 and blank state registration and state.
    conferePosicoes(l[22], 1038,
                    mais(chaveProcesso("15", "0046", "2"),
                         {{"tipo de documento", 16, 1, "3"},
                          {"documento", 17, 14, "00000000000003"},
                          {"credenciamento", 31, 8, brancos(8)},
                          {"lote", 39, 4, "0001"},
                          {"item", 43, 4, "0001"},
                          {"razão social", 47, 100, texto("COOPERATIVA ESTRANGEIRA", 100)},
                          {"inscrição estadual", 147, 15, brancos(15)},
                          {"uf", 162, 2, brancos(2)},
                          {"certidões", 164, 93, kSemCertidao.repeated(3)},
                          {"brancos", 257, 776, brancos(776)},
                          {"linha", 1033, 6, "000023"}}));
    EXPECT_EQ(l[26], trailer(1030, 27));

    // Logged against record 10, the line that carries the empty date.
    EXPECT_EQ(log(),
              (std::vector<std::string>{
                  "ERRO | DSI | dtPublicacaoTermoRatificacao | 21 | Modalidade: 46 - Data de Publicação do "
                  "Termo de Ratificação da Dispensa/Inexigibilidade no D.O em branco"}));
    // The log text above leaves out the advice on how to solve the error, so the stored row is
    // read for it. The size must be checked before the first row is used.
    const std::vector<courttest::LogRow> rows = courttest::logRows(*kit_);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(
        rows[0].resolver,
        QStringLiteral("Completar Modalidade: 46 em Contas > Licitações > Fases da Licitação > Publicações"));
}

// Without "Gerar Arquivos da Licitação" each file holds its trailer alone, whatever the data; with
// it and a month without bids, the same.
const QStringList kArquivos = {"ARP", "DSI", "HML", "JGL"};

TEST_F(LicitacaoJulgamentoTest, GateOffWritesOnlyTheTrailers) {
    // The same data give 26 DSI records when the switch is on, so the lone trailer of that file is
    // due to the switch and not to an empty database.
    prepara(preparaDispensas);
    mensal(kArquivos, false);
    confereSoTrailers();
}

TEST_F(LicitacaoJulgamentoTest, MonthWithoutBidsWritesOnlyTheTrailers) {
    // Loads the base data without bids and leaves the switch on, so here the writers run their
    // selection and find nothing.
    prepara(preparaBaseGeracao);
    mensal(kArquivos);
    confereSoTrailers();
}

}  // namespace
