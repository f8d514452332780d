/*
 * Runs the March 2025 generation against a seeded database and checks the bid files it writes,
 * record by record. The tests seed with prepara, run the writers through mensal, then read the
 * result with bytesDe and linhas. ABL, RPL, HBL and PRL are also compared whole with a golden
 * file, while the field checks show which column moved when the bytes differ. Field tables count
 * positions from 1 and QString::mid counts from 0, so position 23 is mid(22). The writers run from
 * the escritoresTeste_ map, which a test may change before the run.
 */
#include "export/writers/licitacao_abertura.h"
#include "data/data_module.h"
#include "export/escritores.h"
#include "licitacao_dados.h"
#include "platform/db/win1252.h"
#include "writer_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace licitacao_dados;
using licitacao_dados::licitacao;  // the helper, not the writers' namespace

// Binds the golden folder of these writers, so a test passes the bare file name.
QByteArray leGolden(const QString& nome) {
    return dados_escritores::leGolden("licitacao_abertura", nome);
}

// Default list for mensal. Each code must also be a key that SetUp fills in escritoresTeste_, and
// it is the prefix of the file name that bytesDe opens.
const QStringList kArquivos = {"ABL", "DMR", "HBL", "PRL", "RPL"};

class LicitacaoTest : public LicitacaoFixture {
  protected:
    // The base SetUp runs first and the writers are registered afterwards. A test body runs later
    // still, so it can replace an entry, as ItemNumberByGroupingParameter does with ABL.
    void SetUp() override {
        LicitacaoFixture::SetUp();
        escritoresTeste_["ABL"] = Gera_ABL;
        escritoresTeste_["RPL"] = Gera_RPL;
        escritoresTeste_["HBL"] = Gera_HBL;
        escritoresTeste_["PRL"] = Gera_PRL;
        escritoresTeste_["DMR"] = Gera_DMR;
    }
    // Both defaults together give the full run of five files with the bid option on. Tests of one
    // file pass its code alone, which also keeps the log free of messages from the other writers.
    void mensal(bool gerarLicitacao = true, const QStringList& codigos = kArquivos) {
        executaMarco(codigos, gerarLicitacao);
    }
};

TEST_F(LicitacaoTest, AblWritesEachBidOfTheMonthWithItsPricedItems) {
    prepara(preparaLicitacoes);
    mensal(true, {QStringLiteral("ABL")});
    const QByteArray bytes = bytesDe(QStringLiteral("ABL"));
    EXPECT_EQ(bytes, leGolden(QStringLiteral("ABL0325.TXT")));

    const QStringList l = linhas(bytes);
    // Bid 10 gives five records: one 10, then an 11 and a 12 for each of its two items. Bid 11 has
    // no price survey and gives a lone 10, and the trailer is the seventh line.
    ASSERT_EQ(l.size(), 7);
    QStringList tipos;
    // Reduces a record to its type, its 12-digit process and its line number. The line number runs
    // over the whole file, trailer included, and does not restart with a new bid; the trailer
    // leaves the process columns blank.
    for (const QString& x : l) tipos << x.left(2) + u':' + x.mid(10, 12) + u':' + x.right(6);
    EXPECT_EQ(tipos,
              (QStringList{"10:000000000012:000001", "11:000000000012:000002", "12:000000000012:000003",
                           "11:000000000012:000004", "12:000000000012:000005", "10:000000000013:000006",
                           "99:            :000007"}));

    // Bid 10: convite of four suppliers, first publication, term in months, no nature of the object.
    conferePosicoes(
        l[0], 1034,
        mais(chave("10", "000012"), {{"modalidade", 23, 1, "1"},
                                     {"número da modalidade", 24, 10, "0000000007"},
                                     {"natureza do procedimento", 34, 1, "2"},
                                     {"abertura", 35, 8, "01032025"},
                                     {"edital", 43, 8, "01032025"},
                                     {"publicação", 51, 8, "05032025"},
                                     {"recebimento", 59, 8, "15032025"},
                                     {"tipo de licitação", 67, 1, "0"},
                                     {"natureza do objeto", 68, 1, "2"},
                                     {"objeto", 69, 500, texto("AQUISIÇÃO DE MATERIAL DE CONSTRUÇÃO", 500)},
                                     {"regime", 569, 1, "0"},
                                     {"convidados", 570, 3, "004"},
                                     {"cláusula", 573, 250, brancos(250)},
                                     {"unidade do prazo", 823, 1, "2"},
                                     {"prazo", 824, 4, "0006"},
                                     {"pagamento", 828, 100, texto("EM ATÉ 30 DIAS", 100)},
                                     {"critério", 928, 100, brancos(100)},
                                     {"desconto", 1028, 1, "2"},
                                     {"linha", 1029, 6, "000001"}}));
    // Item 1 (group 5, lot 0002): the survey's quantity, the average price rounded half up.
    const std::vector<Posicao> item1 = {{"lote", 23, 4, "0002"}, {"item", 27, 4, "0005"}};
    // The seed makes the sources distinguishable: the bid's own QUAN1 is 10 but the survey's QTD
    // is 10.5, and 10,50 is expected. The average price 32.125 must give 32,13; rounding half to
    // even would give 32,12. Lot 0002 comes from the text LOTE0002.
    conferePosicoes(
        l[1], 1034,
        mais(mais(chave("11", "000012"), item1), {{"cotação", 31, 8, "20022025"},
                                                  {"descrição", 39, 250, texto("CIMENTO CP-II 50KG", 250)},
                                                  {"valor", 289, 13, "0000000032,13"},
                                                  {"quantidade", 302, 13, "0000000010,50"},
                                                  {"unidade", 315, 2, "05"},
                                                  {"zero", 317, 13, "0000000000,00"},
                                                  {"brancos", 330, 699, brancos(699)},
                                                  {"linha", 1029, 6, "000002"}}));
    // Record 12 repeats the item without the survey date, so its description starts 8 positions
    // earlier than in record 11 (31 instead of 39) and the value moves from 289 to 281. The longer
    // filler, 294 + 735 = 1029, brings the line number back to the same column.
    conferePosicoes(
        l[2], 1034,
        mais(mais(chave("12", "000012"), item1), {{"descrição", 31, 250, texto("CIMENTO CP-II 50KG", 250)},
                                                  {"valor", 281, 13, "0000000032,13"},
                                                  {"brancos", 294, 735, brancos(735)},
                                                  {"linha", 1029, 6, "000003"}}));
    // Item 2 (group 6) has no lot: 1.
    EXPECT_EQ(l[3].mid(22, 8) + l[3].mid(288, 28),
              "00010006"
              "0000000080,50"
              "0000000003,00"
              "12");
    // Bid 11: pregão presencial of a price registration without publication or receipt date.
    EXPECT_EQ(l[5].mid(22, 46),
              "5"
              "0000000123"
              "1"
              "10022025"
              "10022025" +
                  brancos(16) + "01");
    // Positions 570 to 572 hold the invited suppliers, zero for a pregão even though two suppliers
    // made proposals. From 823 come the unit of the term, 1 for days, and the term 0090, followed
    // by a payment text left blank because DISCR9 is null.
    EXPECT_EQ(l[5].mid(569, 3) + l[5].mid(822, 105),
              "000"
              "10090" +
                  brancos(100));
    // The width given to trailer is the blank stretch between the type 99 and the line number: 2 +
    // 1026 + 6 = 1034, the same length as the other records.
    EXPECT_EQ(l[6], trailer(1026, 7));

    // A bid without a publication is logged as an error and still written, with the date blank.
    // The 6 in the message is the line number of bid 11's record in the file.
    EXPECT_EQ(log(),
              (std::vector<std::string>{
                  "ERRO | ABL | dtPublicacaoEditalDO | 6 | Licitação: 000013 - Data de publicação do edital "
                  "no Diário Oficial em branco"}));
    // log() does not show the advice on how to solve the problem, so the rows are read again from
    // the database for their resolver column.
    const std::vector<courttest::LogRow> rows = courttest::logRows(*kit_);
    ASSERT_EQ(rows.size(), 1u);
    // The log's fixed-length text keeps no trailing blank.
    EXPECT_EQ(rows[0].resolver,
              QStringLiteral("Incluir dado da Licitacao: 000013 em Configurações > Publicações Lic."));
}

// Modality by the bid's kind, and invited suppliers counted for the convite kinds only.
TEST_F(LicitacaoTest, AblModalityAndInvitedSuppliers) {
    // The expected text joins two distant fields of record 10: the modality digit at position 23
    // and the three digits of invited suppliers at 570. So 1002 reads as modality 1 with 002
    // suppliers.
    struct Caso {
        const char* licit;
        const char* modalidadeConvidados;
    };
    const std::vector<Caso> casos = {
        {"MAT / SERV - CONVITE", "1002"},
        {"OBRA CONVITE", "1002"},
        {"MAT / SERV - TOMADA", "2000"},
        {"OBRA TOMADA", "2000"},
        {"MAT / SERV - CONCORRENCIA", "3000"},
        {"OBRA CONCORRENCIA", "3000"},
        {"LEILÃO", "7000"},
        {"DISPENSA (ART. 24)", "0000"},
        {"INEXIGIBILIDADE", "0000"},
        {"PREGÃO PRESENCIAL", "5000"},
        {"PREGÃO ELETRÔNICO", "6000"},
        {"CONCURSO", "0000"},
    };
    // Seeds one bid per case, numbered 20 to 31, on top of the base data alone. The two-digit
    // number keeps the process at six digits, as in 000020/25.
    prepara([&](db::Connection& c) {
        preparaBaseGeracao(c);
        int n = 20;
        for (const Caso& k : casos) {
            const QString proc = QStringLiteral("0000%1/25").arg(n);
            // The fifteen values follow the column order of CADLIC in the helper. Situation '3'
            // and a homologation date in March put the bid in the month; the remaining nulls are
            // fields this test does not look at.
            licitacao(
                c,
                QStringLiteral("%1, 1, '%2', 1, '%3', '3', 'N', NULL, NULL, NULL, '2025-03-05', 1, 'D', "
                               "NULL, NULL")
                    .arg(n)
                    .arg(proc, QString::fromUtf8(k.licit)),
                n, 1, proc);
            c.execute(QStringLiteral("INSERT INTO CADPROLIC (NUMLIC, ITEM, ITEMP) VALUES (%1, 1, 1)").arg(n));
            // Supplier 1 wins and supplier 2 loses. The winner is needed for the bid to be
            // selected at all, and the second proposal makes the count 2, so a convite shows 002
            // where the other kinds show 000.
            proposta(c, n, 1, 1, nullptr, '1');
            proposta(c, n, 2, 1, nullptr, '0');
            ++n;
        }
    });
    mensal(true, {QStringLiteral("ABL")});
    const QStringList l = linhas(bytesDe(QStringLiteral("ABL")));
    // One record per case plus the trailer: these bids have no price survey, so no item records
    // come between them. That is what lets case i be compared with line i below.
    ASSERT_EQ(l.size(), int(casos.size()) + 1);
    for (size_t i = 0; i < casos.size(); ++i)
        EXPECT_EQ(l[int(i)].mid(22, 1) + l[int(i)].mid(569, 3), casos[i].modalidadeConvidados)
            << casos[i].licit;
}

// Items come numbered by group unless the purchasing parameter says otherwise.
TEST_F(LicitacaoTest, ItemNumberByGroupingParameter) {
    prepara(preparaLicitacoes);
    struct Caso {
        const char* agrupacao;  // SQL value; nullptr: no row 1
        bool agrupados;
    };
    // A row whose AGRUPACAO is null means grouped, but a missing row means not grouped, so the two
    // must not be merged into one default. The value ' 1 ' shows that blanks around the code are
    // ignored.
    const Caso casos[] = {{"NULL", true}, {"' 1 '", true}, {"'1'", true}, {"'2'", false}, {nullptr, false}};
    std::vector<bool> respostas;
    // Itens_Agrupados needs the context that exists only during a run, so the test puts its own
    // writer in place of ABL. It asks the question for each case, then calls the real writer on
    // the same context to see the effect in the file.
    escritoresTeste_["ABL"] = [&](ContextoGeracao& c) {
        for (const Caso& k : casos) {
            // Clears the parameter before each case, starting with the row that preparaLicitacoes
            // inserted. The last case inserts nothing, so the table is empty when the row with '2'
            // is added after the loop.
            c.dm.Conexao.execute(QStringLiteral("DELETE FROM PARAMCOPRAS"));
            if (k.agrupacao)
                c.dm.Conexao.execute(QStringLiteral("INSERT INTO PARAMCOPRAS (ID, AGRUPACAO) VALUES (1, %1)")
                                         .arg(QLatin1String(k.agrupacao)));
            respostas.push_back(Itens_Agrupados(c));
        }
        // With '2' the file numbers items by CADPRO_FINAL.ITEMP.
        c.dm.Conexao.execute(QStringLiteral("INSERT INTO PARAMCOPRAS (ID, AGRUPACAO) VALUES (1, '2')"));
        Gera_ABL(c);
    };
    mensal(true, {QStringLiteral("ABL")});
    // Stops here if the replaced writer did not run through all the cases; the loop below would
    // otherwise index past the end of respostas.
    ASSERT_EQ(respostas.size(), std::size(casos));
    for (size_t i = 0; i < std::size(casos); ++i)
        EXPECT_EQ(respostas[i], casos[i].agrupados)
            << (casos[i].agrupacao ? casos[i].agrupacao : "sem linha");
    const QStringList l = linhas(bytesDe(QStringLiteral("ABL")));
    ASSERT_EQ(l.size(), 7);
    // Lot, then item: the first item is now 0001, its ITEMP, where the grouped numbering gives
    // 0005. The second is 0002 instead of 0006, and the lots stay as they were.
    EXPECT_EQ(l[1].mid(22, 8), "00020001");
    EXPECT_EQ(l[3].mid(22, 8), "00010002");
}

TEST_F(LicitacaoTest, RplWritesEachCommitteeMemberOfTheSelectedBids) {
    prepara(preparaLicitacoes);
    mensal(true, {QStringLiteral("RPL")});
    const QByteArray bytes = bytesDe(QStringLiteral("RPL"));
    EXPECT_EQ(bytes, leGolden(QStringLiteral("RPL0325.TXT")));

    const QStringList l = linhas(bytes);
    // Committee 1 has three members and serves both bids, so it is written twice; committee 2 adds
    // four members to bid 11. That makes 3 + 3 + 4 = 10 members and the trailer.
    ASSERT_EQ(l.size(), 11);
    // Process, committee type, role, CPF, act number and date, name, line.
    QStringList membros;
    // Picks the last three digits of the CPF and the act number joined to its date, so 502012025
    // is act 5 of 02/01/2025. Within a committee the expected order follows the CPF (111, 153,
    // 529), not the order of insertion.
    for (const QString& x : l.mid(0, 10))
        membros << x.mid(16, 6) + u':' + x.mid(22, 2) + u':' + x.mid(35, 3) + u':' + x.mid(39, 9) + u':' +
                       x.mid(64, 20).trimmed();
    EXPECT_EQ(
        membros,
        (QStringList{"000012:13:735:502012025:CARLOS PRESIDENTE", "000012:12:056:502012025:JOÃO APOIO",
                     "000012:14:725:502012025:ANA SECRETÁRIA", "000013:13:735:502012025:CARLOS PRESIDENTE",
                     "000013:12:056:502012025:JOÃO APOIO", "000013:14:725:502012025:ANA SECRETÁRIA",
                     "000013:26:111:803022025:PAULO PREGOEIRO", "000013:25:222:803022025:RITA SERVIDORA",
                     "000013:21:333:803022025:LUIZ LEILOEIRO", "000013:22:444:803022025:MARIA MEMBRO"}));

    // The court's layout gives the record 393 characters and the trailer 397.
    conferePosicoes(l[0], 393,
                    mais(mais(chave("20", "000012"), {{"tipo de comissão", 23, 1, "1"},
                                                      {"atribuição", 24, 1, "3"},
                                                      {"cpf", 25, 14, "00011144477735"},
                                                      {"tipo do ato", 39, 1, "1"},
                                                      {"número do ato", 40, 1, "5"},
                                                      {"data do ato", 41, 8, "02012025"},
                                                      {"início", 49, 8, brancos(8)},
                                                      {"fim", 57, 8, brancos(8)},
                                                      {"nome", 65, 80, texto("CARLOS PRESIDENTE", 80)},
                                                      {"cargo", 145, 50, brancos(50)},
                                                      {"natureza do cargo", 195, 1, "0"}}),
                         mais(endereco(196), {{"escolaridade", 386, 2, "  "}, {"linha", 388, 6, "000001"}})));
    EXPECT_EQ(l[10], trailer(389, 11));
    EXPECT_TRUE(log().empty());
}

TEST_F(LicitacaoTest, HblWritesEachBidderWithItsCertificates) {
    prepara(preparaLicitacoes);
    mensal(true, {QStringLiteral("HBL")});
    const QByteArray bytes = bytesDe(QStringLiteral("HBL"));
    EXPECT_EQ(bytes, leGolden(QStringLiteral("HBL0325.TXT")));

    const QStringList l = linhas(bytes);
    // The bidders come from PROLIC, not from the proposals: supplier 4 made a proposal for bid 10
    // and supplier 3 won bid 11, yet neither appears there. Three bidders, one bidder and the
    // trailer make five lines.
    ASSERT_EQ(l.size(), 5);
    // Supplier 1: CNPJ, both registrations, the type-01 certificate numbered 1000 of the two.
    conferePosicoes(
        l[0], 909,
        mais(chave("10", "000012"), {{"tipo de documento", 23, 1, "2"},
                                     {"documento", 24, 14, "12345678000195"},
                                     {"razão social", 38, 100, texto("CONSTRUTORA ÁGUA BOA LTDA", 100)},
                                     {"objeto social", 138, 500, brancos(500)},
                                     {"órgão do registro", 638, 100, texto("0", 100)},
                                     {"data do registro", 738, 8, "10052010"},
                                     {"registro", 746, 15, "000005012345678"},
                                     {"data CVM", 761, 8, "03012011"},
                                     {"registro CVM", 769, 15, "000000000000777"},
                                     {"inscrição estadual", 784, 15, "000000281234567"},
                                     {"uf", 799, 2, "MS"},
                                     {"INSS", 801, 15, "000000000001000"},
                                     {"emissão INSS", 816, 8, "01022025"},
                                     {"validade INSS", 824, 8, "01082025"},
                                     {"FGTS", 832, 15, "000000000003000"},
                                     {"emissão FGTS", 847, 8, "15012025"},
                                     {"validade FGTS", 855, 8, "14022025"},
                                     {"CNDT", 863, 15, "000000000004000"},
                                     {"emissão CNDT", 878, 8, "01032025"},
                                     {"validade CNDT", 886, 8, "01092025"},
                                     {"habilitação", 894, 8, brancos(8)},
                                     {"ata", 902, 1, "2"},
                                     {"renúncia", 903, 1, "2"},
                                     {"linha", 904, 6, "000001"}}));
    // Supplier 2 (CPF, no certificates) in both bids; supplier 3 by its code.
    const QString semCertidoes = brancos(8) + QString(15, u'0') + brancos(8) + QString(30, u'0');
    EXPECT_EQ(l[1].mid(10, 27),
              "000000000012"
              "1"
              "00015350946056");
    // Without certificates, dates are blank and numbers are zeros. The 63 characters from position
    // 738 are 8 + 15 + 8 + 30 and the two of the state; the 30 zeros cover both the CVM number and
    // the state registration.
    EXPECT_EQ(l[1].mid(737, 63), semCertidoes + "SP");
    // INSS, FGTS and CNDT repeat one pattern of 31 characters, a 15-digit number and two
    // 8-character dates, so three of them fill the 93 positions from 801.
    EXPECT_EQ(l[1].mid(800, 93), (QString(15, u'0') + brancos(16)).repeated(3));
    EXPECT_EQ(l[2].mid(10, 27),
              "000000000012"
              "3"
              "00000000000003");
    EXPECT_EQ(l[3].mid(10, 27),
              "000000000013"
              "1"
              "00015350946056");
    // As in RPL, the trailer is longer than the other records: 2 + 903 + 6 = 911 characters
    // against 909.
    EXPECT_EQ(l[4], trailer(903, 5));
    EXPECT_TRUE(log().empty());
}

TEST_F(LicitacaoTest, PrlWritesTheOpinionsOfPersonsOnTheSelectedBids) {
    prepara(preparaLicitacoes);
    mensal(true, {QStringLiteral("PRL")});
    const QByteArray bytes = bytesDe(QStringLiteral("PRL"));
    EXPECT_EQ(bytes, leGolden(QStringLiteral("PRL0325.TXT")));

    const QStringList l = linhas(bytes);
    // Two opinions for each of the two selected bids, and the trailer. The opinion on bid 13 is
    // dated in March too, but that bid has no winner and is not selected.
    ASSERT_EQ(l.size(), 5);
    conferePosicoes(l[0], 338,
                    mais(mais(chave("10", "000012"), {{"data", 23, 8, "10032025"},
                                                      {"tipo", 31, 1, "1"},
                                                      {"cpf", 32, 11, "52998224725"},
                                                      {"responsável", 43, 100, texto("ANA JURÍDICA", 100)}}),
                         mais(endereco(143), {{"linha", 333, 6, "000001"}})));
    // Opinion types J, X (any other) and E; the firm's opinion is left out.
    QStringList pareceres;
    // The 20 characters are the date, one digit for the type and an 11-digit CPF. The types map as
    // T to 1, E to 2, J to 3 and anything else, here X, to 4.
    for (const QString& x : l.mid(0, 4)) pareceres << x.mid(16, 6) + u':' + x.mid(22, 20);
    EXPECT_EQ(pareceres, (QStringList{"000012:10032025152998224725", "000012:12032025339053344705",
                                      "000013:25032025415350946056", "000013:26032025211144477735"}));
    EXPECT_EQ(l[4], trailer(330, 5));
}

TEST_F(LicitacaoTest, DmrWritesTheDecreesIssuedInTheMonth) {
    prepara(preparaLicitacoes);
    mensal(true, {QStringLiteral("DMR")});
    const QStringList l = linhas(bytesDe(QStringLiteral("DMR")));
    // Selection goes by the issue date: decree 15 was issued on 31 March and published on 2 April,
    // and it still belongs to March. Decree 3 comes first although it was inserted after it.
    ASSERT_EQ(l.size(), 3);
    conferePosicoes(l[0], 35,
                    {{"tipo", 1, 2, "10"},
                     {"órgão", 3, 2, "02"},
                     {"tipo do decreto", 5, 1, "1"},
                     {"número", 6, 8, "00000003"},
                     {"emissão", 14, 8, "01032025"},
                     {"publicação", 22, 8, "02032025"},
                     {"linha", 30, 6, "000001"}});
    // Issued on the last day of the month; April's, 2024's and the câmara's are left out.
    EXPECT_EQ(l[1], QStringLiteral("10"
                                   "02"
                                   "2"
                                   "00000015"
                                   "31032025"
                                   "02042025"
                                   "000002"));
    EXPECT_EQ(l[2], trailer(27, 3));
}

// Without "Gerar Arquivos da Licitação" each file holds its trailer alone, whatever the data; with
// it and a month without bids or decrees, the same.
TEST_F(LicitacaoTest, GateOffWritesOnlyTheTrailers) {
    prepara(preparaLicitacoes);
    // Uses the default list, so all five writers run with the bid option off.
    mensal(false);
    const std::pair<const char*, int> larguras[] = {
        {"ABL", 1026}, {"RPL", 389}, {"HBL", 903}, {"PRL", 330}, {"DMR", 27}};
    for (const auto& [codigo, largura] : larguras)
        EXPECT_EQ(bytesDe(QLatin1String(codigo)), (trailer(largura, 1) + QStringLiteral("\r\n")).toLatin1())
            << codigo;
    // The seed holds bid 11, which makes ABL log an error when the option is on. An empty log
    // therefore shows that the bids were not even examined.
    EXPECT_TRUE(log().empty());
}

TEST_F(LicitacaoTest, MonthWithoutBidsWritesOnlyTheTrailers) {
    prepara(preparaBaseGeracao);
    mensal(true);
    const std::pair<const char*, int> larguras[] = {
        {"ABL", 1026}, {"RPL", 389}, {"HBL", 903}, {"PRL", 330}, {"DMR", 27}};
    for (const auto& [codigo, largura] : larguras)
        EXPECT_EQ(bytesDe(QLatin1String(codigo)), (trailer(largura, 1) + QStringLiteral("\r\n")).toLatin1())
            << codigo;
    EXPECT_TRUE(log().empty());
}

}  // namespace
