#include "export/writers/transferencias.h"
#include "dados_escritores.h"
#include "data/data_module.h"
#include "export/dotacao_restos.h"
#include "export/escritores.h"
#include "export/registros_cruzados.h"
#include "writer_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace dados_escritores;

// Bank and cash accounts of the prefeitura (entity 1; CONTATCE 'S': the court's columns count):
//  1001 and 1005: two ledger accounts of one bank account 001/0123/12345-7;
//  1002: linked account 104/4567/99887-0;  1008: account 237/0001/55555-5;
//  1003 and 1004: two cash accounts;  2001: the câmara's account.
// Details (sources): 11 1001/100000, 12 1001/101000, 13 1002/102000, 14 1003/100000,
// 15 1004/100000, 16 1005/100000, 19 1002 without source, 20 1008/100000, 21 2001/100000.
void preparaTransferencias(db::Connection& c) {
    preparaBaseGeracao(c);
    const char* const contas[] = {
        "('1001', 1, '001', '0123', '1', '0123', '12345', '7')",
        "('1002', 1, '104', '4567', '2', '4567', '99887', '0')",
        "('1003', 1, NULL, NULL, '3', NULL, NULL, NULL)",
        "('1004', 1, NULL, NULL, '3', NULL, NULL, NULL)",
        "('1005', 1, '001', '0123', '1', '0123', '12345', '7')",
        "('1008', 1, '237', '1', '1', '0001', '000000055555', '5')",
        "('2001', 2, '001', '1', '1', '0001', '2001', '1')",
    };
    for (const char* v : contas)
        c.execute(QStringLiteral("INSERT INTO DESCON (CONTA, EMPRESA, BANCO, AGENCIA, CLASSPI, AGENCIA_XML, "
                                 "CONTA_XML, DV_CONTA_XML) VALUES ") +
                  QString::fromLatin1(v));
    const char* const detalhes[] = {
        "(11, '1001', '1', '00', '000')", "(12, '1001', '1', '01', '000')", "(13, '1002', '1', '02', '000')",
        "(14, '1003', '1', '00', '000')", "(15, '1004', '1', '00', '000')", "(16, '1005', '1', '00', '000')",
        "(19, '1002', NULL, NULL, NULL)", "(20, '1008', '1', '00', '000')", "(21, '2001', '1', '00', '000')",
    };
    for (const char* v : detalhes)
        c.execute(QStringLiteral("INSERT INTO DESCON_DETALHE (CONTAD, CONTA, FONGRUPO, FONCODIGO, VINGRUPO) "
                                 "VALUES ") +
                  QString::fromLatin1(v));
    const char* const transferencias[] = {
        "(1, '2025-03-03', 11, 13, 100)",    // 1001 -> 1002, source 100000 -> 102000
        "(2, '2025-03-04', 11, 13, 50.55)",  // the same again: summed
        "(3, '2025-03-05', 11, 14, 20)",     // 1001 -> cash, one source
        "(4, '2025-03-06', 14, 15, 30)",     // cash -> cash: one court account, never in TRB
        "(5, '2025-03-07', 11, 12, 5)",      // within 1001, source 100000 -> 101000: TFR only
        "(6, '2024-03-08', 13, 11, 7.50)",   // March of another year: included
        "(7, '2025-04-01', 11, 13, 999)",    // April: left out
        "(8, '2025-03-09', 21, 11, 888)",    // from the câmara's account: left out
        "(9, '2025-03-10', 11, 19, 3)",      // to a detail without source
        "(10, '2025-03-11', 11, 20, 4)",     // 1001 -> 1008, one source: second destination
        "(11, '2025-03-12', 11, 16, 6)",     // 1001 -> 1005, one bank account: neither file
    };
    for (const char* v : transferencias)
        c.execute(
            QStringLiteral("INSERT INTO TRANSFERENCIA (NTRANSF, DTLAN, CONTADORIGEM, CONTADDESTINO, VALOR) "
                           "VALUES ") +
            QString::fromLatin1(v));
}

// Organ 02, unit 01, then the account: bank, agency, number, digit, type.
const QString kOU = QStringLiteral("0201");
const QString k1001 = QStringLiteral("0010123000000012345701");
const QString k1002 = QStringLiteral("1044567000000099887002");
const QString k1008 = QStringLiteral("2370001000000055555501");
const QString kCaixa = QStringLiteral("9999999999999999999903");

// One field of a record line by its position in the layout (from 1).
struct Campo {
    const char* nome;
    int inicio, tamanho;
    const char* esperado;
};

void confereCampos(const QString& linha, int largura, std::initializer_list<Campo> campos) {
    ASSERT_EQ(linha.size(), largura) << linha.toStdString();
    int proximo = 1;
    for (const Campo& f : campos) {
        EXPECT_EQ(f.inicio, proximo) << f.nome;  // the table covers the line without gaps
        EXPECT_EQ(linha.mid(f.inicio - 1, f.tamanho).toStdString(), f.esperado) << f.nome;
        proximo = f.inicio + f.tamanho;
    }
    EXPECT_EQ(proximo, largura + 1);
}

class TransferenciasTest : public RunEscritoresFixture {
  protected:
    void SetUp() override {
        RunEscritoresFixture::SetUp();
        escritoresTeste_["TRB"] = Gera_TRB;
        escritoresTeste_["TFR"] = Gera_TFR;
        escritoresTeste_["RSP"] = Gera_RSP;
    }

    ExecucaoGeracao::Resultado mensal(int mes, const QStringList& codigos,
                                      const std::function<void(OpcoesGeracao&)>& ajusta = {}) {
        return executaMensal(mes, QStringLiteral("0001 - PREFEITURA MUNICIPAL"), codigos,
                             QStringLiteral("02"), ajusta);
    }

    QStringList linhas(const QString& nome) {
        return linhasDoTexto(QString::fromLatin1(arquivo(QStringLiteral("BALANCETE/") + nome)));
    }

    // The rows of FONTES_RECURSOS.XML with an amount in TRB or TFR, as
    // "account|source|side: TRB x TFR y".
    std::vector<std::string> registroSaldos() {
        ds::ClientDataset fr;
        fr.loadFromFile(saida_ + RegistrosCruzados::kFontesRecursosXml);
        std::vector<std::string> r;
        for (fr.first(); !fr.eof(); fr.next()) {
            auto t = [&](const char* n) { return textoColuna(fr, n); };
            auto d = [&](const char* n) { return valorColuna(fr, n); };
            r.push_back(QStringLiteral("%1/%2 %3|%4|%5|%6|%7|%8|%9: TRB %10 TFR %11")
                            .arg(t("ORGAO"), t("UNIDADE"), t("BANCO"), t("AGENCIA"), t("CONTA"),
                                 t("DIGVERIF"), t("TIPOCONTA"), t("FONTERECURSO"), t("TIPO"))
                            .arg(d("TRB"), d("TFR"))
                            .toStdString());
        }
        return r;
    }
};

// Both files of one run: sums per origin and per destination in order of first appearance, the
// destination's source in TRB, the transfers within one bank account left out of TRB, the faults
// of a missing source logged with line 1, and both sides of every transfer in the register.
TEST_F(TransferenciasTest, TransfersOfTheMonthAndTheirRegister) {
    prepara(preparaTransferencias);
    ASSERT_EQ(mensal(3, {QStringLiteral("TRB"), QStringLiteral("TFR")}),
              ExecucaoGeracao::Resultado::Concluido);

    const QString s100 = QStringLiteral("100000"), s101 = QStringLiteral("101000"),
                  s102 = QStringLiteral("102000"), s000 = QStringLiteral("000000");
    const QStringList trb = {
        "10" + kOU + k1001 + s102 + "0000000150,55" + brancos(24) + seq(1),
        "11" + kOU + k1001 + s102 + "01" + k1002 + "0000000150,55" + seq(2),
        "10" + kOU + k1001 + s100 + "0000000024,00" + brancos(24) + seq(3),
        "11" + kOU + k1001 + s100 + "01" + kCaixa + "0000000020,00" + seq(4),
        "11" + kOU + k1001 + s100 + "01" + k1008 + "0000000004,00" + seq(5),
        "10" + kOU + k1002 + s100 + "0000000007,50" + brancos(24) + seq(6),
        "11" + kOU + k1002 + s100 + "01" + k1001 + "0000000007,50" + seq(7),
        "10" + kOU + k1001 + s000 + "0000000003,00" + brancos(24) + seq(8),
        "11" + kOU + k1001 + s000 + "01" + k1002 + "0000000003,00" + seq(9),
        "99" + brancos(69) + seq(10),
    };
    EXPECT_EQ(arquivo(QStringLiteral("BALANCETE/TRB0325.TXT")), arquivoEsperado(trb));
    const QStringList tfr = {
        "10" + kOU + k1001 + s100 + "0000000155,55" + brancos(6) + seq(1),
        "11" + kOU + k1001 + s100 + s102 + "0000000150,55" + seq(2),
        "11" + kOU + k1001 + s100 + s101 + "0000000005,00" + seq(3),
        "10" + kOU + k1002 + s102 + "0000000007,50" + brancos(6) + seq(4),
        "11" + kOU + k1002 + s102 + s100 + "0000000007,50" + seq(5),
        "99" + brancos(51) + seq(6),
    };
    EXPECT_EQ(arquivo(QStringLiteral("BALANCETE/TFR0325.TXT")), arquivoEsperado(tfr));

    const std::string vazia = "O código da Fonte de Recurso não pode ser vazio. Conta: \"%1\"";
    auto semFonte = [&](const char* conta) {
        return "ERRO | TRB0325.TXT | Códigos da Fonte de Recurso | 1 | " +
               QString::fromStdString(vazia).arg(QString::fromLatin1(conta)).toStdString();
    };
    EXPECT_EQ(log(), (std::vector<std::string>{semFonte("123457"), semFonte("998870")}));

    const std::vector<std::string> saldos = {
        "02/01 001|0123|000000012345|7|1|102000|SAI: TRB 150.55 TFR 0",
        "02/01 104|4567|000000099887|0|2|102000|ENT: TRB 150.55 TFR 0",
        "02/01 001|0123|000000012345|7|1|100000|SAI: TRB 24.00 TFR 155.55",
        "02/01 999|9999|999999999999|9|3|100000|ENT: TRB 20.00 TFR 0",
        "02/01 104|4567|000000099887|0|2|100000|SAI: TRB 7.50 TFR 0",
        "02/01 001|0123|000000012345|7|1|100000|ENT: TRB 7.50 TFR 0",
        "02/01 001|0123|000000012345|7|1||SAI: TRB 3.00 TFR 0",
        "02/01 104|4567|000000099887|0|2||ENT: TRB 3.00 TFR 0",
        "02/01 237|0001|000000055555|5|1|100000|ENT: TRB 4.00 TFR 0",
        "02/01 001|0123|000000012345|7|1|102000|ENT: TRB 0 TFR 150.55",
        "02/01 001|0123|000000012345|7|1|101000|ENT: TRB 0 TFR 5.00",
        "02/01 104|4567|000000099887|0|2|102000|SAI: TRB 0 TFR 7.50",
        "02/01 104|4567|000000099887|0|2|100000|ENT: TRB 0 TFR 7.50",
    };
    std::vector<std::string> registrado = registroSaldos(), esperado = saldos;
    std::sort(registrado.begin(), registrado.end());
    std::sort(esperado.begin(), esperado.end());
    EXPECT_EQ(registrado, esperado);

    // The work copies hold TFR's tables, the last file with transfers.
    ds::ClientDataset copia1, copia2;
    copia1.loadFromFile(programa_ + "temporario1.XML");
    copia2.loadFromFile(programa_ + "temporario2.XML");
    EXPECT_EQ(copia1.recordCount(), 2);
    EXPECT_EQ(copia2.recordCount(), 3);
    EXPECT_NE(copia1.findField(QStringLiteral("vlDecrescido")), nullptr);
    EXPECT_NE(copia2.findField(QStringLiteral("CodFonteRecursoDestino")), nullptr);
}

// Every field of the four record types, by position.
TEST_F(TransferenciasTest, RecordLayoutsByPosition) {
    prepara(preparaTransferencias);
    ASSERT_EQ(mensal(3, {QStringLiteral("TRB"), QStringLiteral("TFR")}),
              ExecucaoGeracao::Resultado::Concluido);
    const QStringList trb = linhas(QStringLiteral("TRB0325.TXT"));
    const QStringList tfr = linhas(QStringLiteral("TFR0325.TXT"));
    ASSERT_EQ(trb.size(), 10);
    ASSERT_EQ(tfr.size(), 6);
    confereCampos(trb[5], 77,
                  {{"tipo", 1, 2, "10"},
                   {"orgao", 3, 2, "02"},
                   {"unidade", 5, 2, "01"},
                   {"banco", 7, 3, "104"},
                   {"agencia", 10, 4, "4567"},
                   {"conta", 14, 12, "000000099887"},
                   {"digito", 26, 1, "0"},
                   {"tipoConta", 27, 2, "02"},
                   {"fonte", 29, 6, "100000"},
                   {"valor", 35, 13, "0000000007,50"},
                   {"brancos", 48, 24, "                        "},
                   {"linha", 72, 6, "000006"}});
    confereCampos(trb[6], 77,
                  {{"tipo", 1, 2, "11"},
                   {"orgao", 3, 2, "02"},
                   {"unidade", 5, 2, "01"},
                   {"bancoOri", 7, 3, "104"},
                   {"agenciaOri", 10, 4, "4567"},
                   {"contaOri", 14, 12, "000000099887"},
                   {"digitoOri", 26, 1, "0"},
                   {"tipoOri", 27, 2, "02"},
                   {"fonte", 29, 6, "100000"},
                   {"unidadeDes", 35, 2, "01"},
                   {"bancoDes", 37, 3, "001"},
                   {"agenciaDes", 40, 4, "0123"},
                   {"contaDes", 44, 12, "000000012345"},
                   {"digitoDes", 56, 1, "7"},
                   {"tipoDes", 57, 2, "01"},
                   {"valor", 59, 13, "0000000007,50"},
                   {"linha", 72, 6, "000007"}});
    confereCampos(tfr[3], 59,
                  {{"tipo", 1, 2, "10"},
                   {"orgao", 3, 2, "02"},
                   {"unidade", 5, 2, "01"},
                   {"banco", 7, 3, "104"},
                   {"agencia", 10, 4, "4567"},
                   {"conta", 14, 12, "000000099887"},
                   {"digito", 26, 1, "0"},
                   {"tipoConta", 27, 2, "02"},
                   {"fonteOri", 29, 6, "102000"},
                   {"valor", 35, 13, "0000000007,50"},
                   {"brancos", 48, 6, "      "},
                   {"linha", 54, 6, "000004"}});
    confereCampos(tfr[4], 59,
                  {{"tipo", 1, 2, "11"},
                   {"orgao", 3, 2, "02"},
                   {"unidade", 5, 2, "01"},
                   {"banco", 7, 3, "104"},
                   {"agencia", 10, 4, "4567"},
                   {"conta", 14, 12, "000000099887"},
                   {"digito", 26, 1, "0"},
                   {"tipoConta", 27, 2, "02"},
                   {"fonteOri", 29, 6, "102000"},
                   {"fonteDes", 35, 6, "100000"},
                   {"valor", 41, 13, "0000000007,50"},
                   {"linha", 54, 6, "000005"}});
}

// With the chart of accounts, each TRB record 11 keys the month's "3.R.058" entries of its origin
// and of its destination account to "15" + its first 58 characters.
TEST_F(TransferenciasTest, AccountingEntryKeysOfTheDestinationRecords) {
    prepara([](db::Connection& c) {
        preparaTransferencias(c);
        const char* const lancamentos[] = {
            "(501, 1, '2025-03-03', '3.R.058', '998870')",         // the linked account 1002
            "(502, 1, '2025-03-05', '3.R.058', '999999999999')",   // cash
            "(503, 1, '2025-03-05', '3.R.001', '999999999999')",   // another event
            "(504, 1, '2025-03-11', '3.R.058', '0000000555555')",  // 1008: twelve digits and its check digit
        };
        for (const char* v : lancamentos)
            c.execute(QStringLiteral("INSERT INTO CONDIA_TCE (SEQUENCIA, UG, DATAE, EVENTO, CONTA) VALUES ") +
                      QString::fromLatin1(v));
    });
    std::vector<std::string> chaves;
    escritoresTeste_["TRB"] = [&](ContextoGeracao& c) {
        Gera_TRB(c);
        ds::ClientDataset& r = c.registros.CdsChaveLnc;
        if (r.active())
            for (r.first(); !r.eof(); r.next())
                chaves.push_back((r.fieldByName(QStringLiteral("Sequencia")).asString() + u' ' +
                                  r.fieldByName(QStringLiteral("ChaveArquivo")).asString().trimmed())
                                     .toStdString());
    };
    ASSERT_EQ(mensal(3, {QStringLiteral("TRB")}, [](OpcoesGeracao& o) { o.gerarPlanoConta = true; }),
              ExecucaoGeracao::Resultado::Concluido);
    const QStringList trb = linhas(QStringLiteral("TRB0325.TXT"));
    ASSERT_EQ(trb.size(), 10);
    auto chave = [&](const char* sequencia, int linha) {
        return std::string(sequencia) + " 15" + trb[linha].left(58).toStdString();
    };
    // Line 2 (to 1002), 4 (to cash), 5 (to 1008), 7 (from 1002), 9 (to 1002 again).
    const std::vector<std::string> esperadas = {
        chave("501", 1), chave("502", 3), chave("504", 4), chave("501", 6), chave("501", 8),
    };
    EXPECT_EQ(chaves, esperadas);
}

// A month without transfers or unpaid commitments: each file holds only its trailer, no work
// copy is written and nothing is logged.
TEST_F(TransferenciasTest, EmptyMonthWritesOnlyTheTrailers) {
    prepara(preparaBaseGeracao);
    ASSERT_EQ(mensal(3, {QStringLiteral("TRB"), QStringLiteral("TFR"), QStringLiteral("RSP")}),
              ExecucaoGeracao::Resultado::Concluido);
    EXPECT_EQ(arquivo(QStringLiteral("BALANCETE/TRB0325.TXT")),
              arquivoEsperado({"99" + brancos(69) + seq(1)}));
    EXPECT_EQ(arquivo(QStringLiteral("BALANCETE/TFR0325.TXT")),
              arquivoEsperado({"99" + brancos(51) + seq(1)}));
    EXPECT_EQ(arquivo(QStringLiteral("BALANCETE/RSP0325.TXT")),
              arquivoEsperado({"99" + brancos(149) + seq(1)}));
    EXPECT_FALSE(QFile::exists(programa_ + "temporario1.XML"));
    EXPECT_FALSE(QFile::exists(programa_ + "temporario2.XML"));
    EXPECT_TRUE(log().empty());
}

// ---- RSP

// Unpaid commitments (sheet 10, account 3211, of the prefeitura):
//  P1 n. 15 of 2011, classified, unit 03 of the court, previous unit 05: paid 200,00 in January
//     and 150,10 in March 2025;
//  P2 n. 7 of 2014, unit of the form, second category 3.3.90.36.00; registered in KAVRO_LIQRESTOS
//     with its allocation (450,00 / 120,25), paid only in February;
//  P8 n. 30 of 2015, second category filled but not used; paid in March 2024 only;
//  P3 n. 20 of 2024, without previous classification, liquidated in March.
// Left out: one of the exercise, one of another sheet, one of the câmara, one without value.
void dadosRestos(db::Connection& c) {
    c.execute("INSERT INTO DESDIS (FICHA, EMPRESA, BALCO) VALUES (10, 1, '321101')");
    c.execute("INSERT INTO DESDIS (FICHA, EMPRESA, BALCO) VALUES (11, 1, '331101')");
    c.execute("INSERT INTO DESDIS (FICHA, EMPRESA, BALCO) VALUES (12, 2, '321101')");
    c.execute("INSERT INTO DESFOR (CODIF, NOME) VALUES (1, 'FORNECEDOR ÁGUA LTDA')");
    c.execute("INSERT INTO DESFOR (CODIF, NOME) VALUES (2, 'JOSÉ DA SILVA')");
    const char* const empenhos[] = {
        "(1, 10, 15, '2011-05-10', 1000, 1, '3.3.90.30.00', NULL, '04.122.0001.2001', '020500', 3)",
        "(2, 10, 7, '2014-02-01', 500.50, 2, '3.3.90.39.00', '3.3.90.36.00', '10.301.0002.1005', '020600', "
        "NULL)",
        "(8, 10, 30, '2015-07-15', 99.99, 2, '3.1.90.11.00', '3.3.90.36.00', '04.122.0001.2001', '020500', "
        "3)",
        "(3, 10, 20, '2024-03-01', 300, 1, NULL, NULL, NULL, NULL, NULL)",
        "(4, 10, 21, '2025-01-10', 10, 1, '3.3.90.30.00', NULL, '04.122.0001.2001', '020500', 3)",
        "(5, 11, 22, '2020-01-10', 10, 1, '3.3.90.30.00', NULL, '04.122.0001.2001', '020500', 3)",
        "(6, 12, 23, '2020-01-10', 10, 1, '3.3.90.30.00', NULL, '04.122.0001.2001', '020500', 3)",
        "(7, 10, 24, '2020-01-10', 0, 1, '3.3.90.30.00', NULL, '04.122.0001.2001', '020500', 3)",
    };
    for (const char* v : empenhos)
        c.execute(QStringLiteral("INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF, CATEC_ANT, "
                                 "CATEC_ANT2, CFPRO_ANT, CODLO_ANT, CODUNI_MS) VALUES ") +
                  QString::fromUtf8(v));
    const char* const pagamentos[] = {
        "(1, 1, 1, 15, '2025-01-20', 200)",   "(2, 1, 1, 15, '2025-03-05', 100)",
        "(3, 1, 1, 15, '2025-03-06', 50.10)", "(4, 1, 2, 7, '2025-02-10', 60)",
        "(5, 1, 8, 30, '2024-03-10', 10)",
    };
    for (const char* v : pagamentos)
        c.execute(
            QStringLiteral("INSERT INTO RATEIO_PAGAMENTO (ID, EMPRESA, PKEMP, NEMPG, DTLAN, VALOR) VALUES ") +
            QString::fromLatin1(v));
    c.execute("INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (3, 1, '2025-03-10', 300)");
    c.execute(
        "INSERT INTO KAVRO_LIQRESTOS (EMPRESA, NUMEMP, NUMOP, NUMLIQ, DOTACAO_ORIGINAL, VALOR_ORIGINAL, "
        "VALOR_BAIXA) VALUES (1, 7, 1, 1, '00020110301100533903900', 450, 120.25)");
    c.execute(
        "INSERT INTO KAVRO_LIQRESTOS (EMPRESA, NUMEMP, NUMOP, NUMLIQ, DOTACAO_ORIGINAL, VALOR_ORIGINAL, "
        "VALOR_BAIXA) VALUES (1, 15, 1, 1, 'OUTRA', 1, 1)");
}

void preparaRestos(db::Connection& c) {
    preparaBaseGeracao(c);
    dadosRestos(c);
}

QString nome(const char* n) {
    return QString::fromUtf8(n).leftJustified(50);
}

const QString kZeros21 = QString(21, u'0');
const QString kP1 = QStringLiteral("02") + kZeros21 + "00010304122200133903000" + "000015" + "10052011" +
                    nome("FORNECEDOR ÁGUA LTDA");
const QString kP3 = QStringLiteral("02") + kZeros21 + QString(23, u'0') + "000020" + "01032024" +
                    nome("FORNECEDOR ÁGUA LTDA");

// The advertence of a registered liquidation that the file leaves out, at line `linha` of RSP0125.
std::string advertenciaRestos(int linha, const std::string& descricao, const char* arquivo = "RSP0125.TXT") {
    return "ADVERTENCIA | " + std::string(arquivo) + " | Dotação Original | " + std::to_string(linha) +
           " | " + descricao +
           " O arquivo leva os valores do empenho, não o Valor Original e o Valor da Baixa registrados.";
}
std::string outra() {
    return "Empenho: 000015, OP: 1, Liquidação: 1, com a Dotação Original \"OUTRA\", que não é a do empenho "
           "(0001.03.04.122.2001.33903000). Digite-a como a tela a recebe: " +
           dotacao_restos::kFormato.toStdString() + ".";
}
// A "Valor da Baixa" registered for commitment 7 apart from its payments of January.
const std::string kBaixa7 =
    "ADVERTENCIA | RSP0125.TXT | Valor da Baixa | 3 | Empenho: 000007 de 01/02/2014: o Valor da Baixa "
    "registrado "
    "(120,25) foi escrito no lugar dos pagamentos do mês (0,00).";

// P2's record from the organ to the creditor, with the allocation as the file writes it.
QString p2Dotacao(const QString& dotacao) {
    return QStringLiteral("02") + kZeros21 + dotacao + "000007" + "01022014" + nome("JOSÉ DA SILVA");
}
QString p2(const char* categoria) {
    return p2Dotacao("0002011030110053390" + QString::fromLatin1(categoria));
}
const QString kP8 = QStringLiteral("02") + kZeros21 + "00010304122200131901100" + "000030" + "15072015" +
                    nome("JOSÉ DA SILVA");

// January lists every unpaid commitment with a record 12 for those of 2012 or before; the old
// economic category is taken only for commitments up to 2014 with the box ticked, and a registered
// liquidation replaces the values only while its allocation is the one written.
TEST_F(TransferenciasTest, UnpaidCommitmentsOfJanuary) {
    prepara(preparaRestos);
    struct Caso {
        bool dotacao2012;
        QString p2;
        std::vector<std::string> log;
    };
    const Caso casos[] = {
        {false,
         p2("3900") + "0000000450,00" + "0000000450,00" + "0000000120,25",
         {advertenciaRestos(1, outra()), kBaixa7}},
        {true,
         p2("3600") + "0000000500,50" + "0000000500,50" + "0000000000,00",
         {advertenciaRestos(
              1,
              "Empenho: 000007, OP: 1, Liquidação: 1, com a Dotação Original "
              "\"00020110301100533903900\", que não é a do empenho (0002.01.10.301.1005.33903600)."),
          advertenciaRestos(1, outra())}},
    };
    for (const Caso& caso : casos) {
        ASSERT_EQ(
            mensal(1, {QStringLiteral("RSP")}, [&](OpcoesGeracao& o) { o.dotacao2012 = caso.dotacao2012; }),
            ExecucaoGeracao::Resultado::Concluido);
        const QStringList esperado = {
            "10" + kP1 + "0000001000,00" + "0000001000,00" + "0000000200,00" + seq(1),
            "12" + kP1 + "02" + "02" + "05" + "0000001000,00" + brancos(20) + seq(2),
            "10" + caso.p2 + seq(3),
            "10" + kP8 + "0000000099,99" + "0000000099,99" + "0000000000,00" + seq(4),
            "10" + kP3 + "0000000300,00" + "0000000300,00" + "0000000000,00" + seq(5),
            "99" + brancos(149) + seq(6),
        };
        EXPECT_EQ(linhas(QStringLiteral("RSP0125.TXT")), esperado) << caso.dotacao2012;
        EXPECT_EQ(log(), caso.log);
    }
}

// The registered values replace the commitment's only where the stored allocation is the one the
// file computes, read as the screen takes it (the 23 digits with or without separators, zero-padded
// as the file writes a shorter allocation, or the functional classification and the category); a row
// in another form is left out with an advertence naming it, the field and the screen that mends it,
// and the file keeps the commitment's values. A "Valor da Baixa" taken apart from the month's
// payments is written and told with both figures; one left blank keeps the month's payments.
TEST_F(TransferenciasTest, RegisteredValuesTakenOnlyForTheAllocationTheFileComputes) {
    prepara([](db::Connection& c) {
        preparaRestos(c);
        c.execute("DELETE FROM KAVRO_LIQRESTOS WHERE NUMEMP = 15");
    });
    const QString registrados = "0000000450,00" + QStringLiteral("0000000450,00") + "0000000120,25";
    const QString doEmpenho = "0000000500,50" + QStringLiteral("0000000500,50") + "0000000000,00";
    const std::string resolverDotacao = "ORDAX > Cadastros > Liq.Restos > Campo Dotação Original";
    const std::string resolverBaixa = "ORDAX > Cadastros > Liq.Restos > Campo Valor da Baixa";
    struct Caso {
        const char* gravada;
        const char* valores;  // VALOR_ORIGINAL, VALOR_BAIXA as stored
        QString escritos;
        std::vector<std::string> log, resolver;
        const char* categoria = "3.3.90.39.00";           // P2's CATEC_ANT
        const char* dotacao = "00020110301100533903900";  // as the file writes it
        const char* pagoNoMes = nullptr;                  // a payment of P2 in January
    };
    const std::string outraForma = advertenciaRestos(
        1,
        "Empenho: 000007, OP: 1, Liquidação: 1, com a Dotação Original \"0002.01.10.301.1005."
        "33903600\", que não é a do empenho (0002.01.10.301.1005.33903900).");
    const Caso casos[] = {
        {"00020110301100533903900", "450, 120.25", registrados, {kBaixa7}, {resolverBaixa}},
        {"00020110301100533903900  ", "450, 120.25", registrados, {kBaixa7}, {resolverBaixa}},
        {"0002.01.10.301.1005.33903900", "450, 120.25", registrados, {kBaixa7}, {resolverBaixa}},
        {"10.301.0002.1005 3.3.90.39.00", "450, 120.25", registrados, {kBaixa7}, {resolverBaixa}},
        {"00020110301100533903900",
         "450, 0",
         "0000000450,00" + QStringLiteral("0000000450,00") + "0000000000,00",
         {},
         {}},
        {"00020110301100533903900", "NULL, NULL", doEmpenho, {}, {}},
        {"00020110301100533903900",
         "NULL, 120.25",
         "0000000500,50" + QStringLiteral("0000000500,50") + "0000000120,25",
         {kBaixa7},
         {resolverBaixa}},
        {"0002.01.10.301.1005.33903600", "450, 120.25", doEmpenho, {outraForma}, {resolverDotacao}},
        // A category of six digits: the allocation has 21, the file's 23 zero-padded.
        {"00000201103011005339039",
         "450, 120.25",
         registrados,
         {kBaixa7},
         {resolverBaixa},
         "3.3.90.39",
         "00000201103011005339039"},
        // A blank "Valor da Baixa" of a commitment paid in the month: the payments are written.
        {"00020110301100533903900",
         "450, NULL",
         "0000000450,00" + QStringLiteral("0000000450,00") + "0000000035,00",
         {},
         {},
         "3.3.90.39.00",
         "00020110301100533903900",
         "35"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.gravada) + " " + caso.valores);
        if (!dm_->Conexao.connected()) dm_->Conexao.connect();
        const QStringList valores = QString::fromLatin1(caso.valores).split(QStringLiteral(", "));
        dm_->Conexao.execute(
            QStringLiteral("UPDATE KAVRO_LIQRESTOS SET DOTACAO_ORIGINAL = ?, VALOR_ORIGINAL = %1, "
                           "VALOR_BAIXA = %2 WHERE NUMEMP = 7")
                .arg(valores[0], valores[1]),
            {QString::fromLatin1(caso.gravada)});
        dm_->Conexao.execute(QStringLiteral("UPDATE DESPES SET CATEC_ANT = ? WHERE PKEMP = 2"),
                             {QString::fromLatin1(caso.categoria)});
        dm_->Conexao.execute(QStringLiteral("DELETE FROM RATEIO_PAGAMENTO WHERE ID = 6"));
        if (caso.pagoNoMes)
            dm_->Conexao.execute(QStringLiteral("INSERT INTO RATEIO_PAGAMENTO (ID, EMPRESA, PKEMP, NEMPG, "
                                                "DTLAN, VALOR) VALUES (6, 1, 2, 7, '2025-01-15', %1)")
                                     .arg(QString::fromLatin1(caso.pagoNoMes)));
        ASSERT_EQ(mensal(1, {QStringLiteral("RSP")}), ExecucaoGeracao::Resultado::Concluido);
        EXPECT_EQ(linhas(QStringLiteral("RSP0125.TXT")).value(2),
                  "10" + p2Dotacao(QString::fromLatin1(caso.dotacao)) + caso.escritos + seq(3));
        EXPECT_EQ(log(), caso.log);
        std::vector<std::string> resolver;
        for (const courttest::LogRow& r : courttest::logRows(*kit_))
            resolver.push_back(r.resolver.toStdString());
        EXPECT_EQ(resolver, caso.resolver);
    }
}

// Other months list only the commitments paid or liquidated in the month of the exercise.
TEST_F(TransferenciasTest, UnpaidCommitmentsPaidOrLiquidatedInTheMonth) {
    prepara(preparaRestos);
    ASSERT_EQ(mensal(3, {QStringLiteral("RSP")}), ExecucaoGeracao::Resultado::Concluido);
    EXPECT_EQ(arquivo(QStringLiteral("BALANCETE/RSP0325.TXT")),
              arquivoEsperado({
                  "10" + kP1 + "0000001000,00" + "0000001000,00" + "0000000150,10" + seq(1),
                  "10" + kP3 + "0000000300,00" + "0000000300,00" + "0000000000,00" + seq(2),
                  "99" + brancos(149) + seq(3),
              }));
}

// Every field of RSP's two record types, by position.
TEST_F(TransferenciasTest, UnpaidCommitmentLayoutsByPosition) {
    prepara(preparaRestos);
    ASSERT_EQ(mensal(1, {QStringLiteral("RSP")}), ExecucaoGeracao::Resultado::Concluido);
    const QStringList l = linhas(QStringLiteral("RSP0125.TXT"));
    ASSERT_EQ(l.size(), 6);
    const std::string credor = nome("FORNECEDOR ÁGUA LTDA").toStdString();
    confereCampos(l[0], 157,
                  {{"tipo", 1, 2, "10"},
                   {"orgao", 3, 2, "02"},
                   {"zeros", 5, 21, "000000000000000000000"},
                   {"dotacao", 26, 23, "00010304122200133903000"},
                   {"empenho", 49, 6, "000015"},
                   {"data", 55, 8, "10052011"},
                   {"credor", 63, 50, credor.c_str()},
                   {"empenhado", 113, 13, "0000001000,00"},
                   {"empenhado2", 126, 13, "0000001000,00"},
                   {"pago", 139, 13, "0000000200,00"},
                   {"linha", 152, 6, "000001"}});
    confereCampos(l[1], 157,
                  {{"tipo", 1, 2, "12"},
                   {"orgao", 3, 2, "02"},
                   {"zeros", 5, 21, "000000000000000000000"},
                   {"dotacao", 26, 23, "00010304122200133903000"},
                   {"empenho", 49, 6, "000015"},
                   {"data", 55, 8, "10052011"},
                   {"credor", 63, 50, credor.c_str()},
                   {"encampacao", 113, 2, "02"},
                   {"orgao2", 115, 2, "02"},
                   {"unidadeAnt", 117, 2, "05"},
                   {"empenhado", 119, 13, "0000001000,00"},
                   {"brancos", 132, 20, "                    "},
                   {"linha", 152, 6, "000002"}});
}

// A blank organ is logged once per file (the log keeps one row per message) with the line of the
// first faulty record, and the records are written all the same, with organ 00.
TEST_F(TransferenciasTest, BlankOrganIsLoggedAndTheRecordsWritten) {
    prepara([](db::Connection& c) {
        preparaTransferencias(c);
        dadosRestos(c);
    });
    for (const char* codigo : {"TRB", "RSP"}) {
        const auto escritor = escritoresTeste_[QString::fromLatin1(codigo)];
        escritoresTeste_[QString::fromLatin1(codigo)] = [escritor](ContextoGeracao& c) {
            OpcoesGeracao semOrgao = c.opcoes;
            semOrgao.orgao.clear();
            ContextoGeracao outro{c.kit, c.dm, semOrgao, c.validadores, c.registros};
            escritor(outro);
        };
    }
    ASSERT_EQ(mensal(3, {QStringLiteral("TRB"), QStringLiteral("RSP")}),
              ExecucaoGeracao::Resultado::Concluido);
    const std::string orgao = " | Código do Órgão | 1 | O código do órgão não pode ser vazio";
    const std::string fonte =
        "ERRO | TRB0325.TXT | Códigos da Fonte de Recurso | 1 | O código da Fonte de Recurso "
        "não pode ser vazio. Conta: ";
    // RSP runs before TRB.
    EXPECT_EQ(log(), (std::vector<std::string>{advertenciaRestos(1, outra(), "RSP0325.TXT"),
                                               "ERRO | RSP0325.TXT" + orgao, "ERRO | TRB0325.TXT" + orgao,
                                               fonte + "\"123457\"", fonte + "\"998870\""}));
    const QStringList trb = linhas(QStringLiteral("TRB0325.TXT"));
    const QStringList rsp = linhas(QStringLiteral("RSP0325.TXT"));
    ASSERT_EQ(trb.size(), 10);
    ASSERT_EQ(rsp.size(), 3);
    EXPECT_EQ(trb[0].left(6), "100001");
    EXPECT_EQ(trb[1].left(6), "110001");
    EXPECT_EQ(rsp[1].left(4), "1000");
}

// Without the court's account columns (CONTATCE 'N') the accounts are the ledger's own: agency
// and account number of DESCON, the account's last character as its check digit.
TEST_F(TransferenciasTest, AccountsWithoutTheCourtColumns) {
    prepara([](db::Connection& c) {
        preparaTransferencias(c);
        c.execute("UPDATE CADCLI SET CONTATCE = 'N'");
    });
    ASSERT_EQ(mensal(3, {QStringLiteral("TRB")}), ExecucaoGeracao::Resultado::Concluido);
    const QStringList trb = linhas(QStringLiteral("TRB0325.TXT"));
    ASSERT_GE(trb.size(), 2);
    EXPECT_EQ(trb[0].left(34), "10" + kOU + "0010123000000000100101" + "102000");
    EXPECT_EQ(trb[1].left(58),
              "11" + kOU + "0010123000000000100101" + "102000" + "01" + "1044567000000000100202");
}

}  // namespace
