#include "export/writers/anulacao_op.h"
#include "dados_escritores.h"
#include "export/registros_cruzados.h"
#include "platform/db/win1252.h"
#include "writer_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace {

using namespace dados_escritores;

// March 2025 of the prefeitura (entity 1). Bank account 101 (Banco do Brasil, agency 1234,
// account 12345-7, detail 1 with source 101000) and cash account 102 (detail 2, source 101000).
//  OP 501 (5 March) paid 1000,00 of budget commitment 12 by cheque 4567, withholding 20,00 for
//         budget revenue and 40,00 for an extra-budget item of type 1/2; OP 601 (20 March)
//         annuls 300,00 of it, liquidation 1 of 15 February.
//  OP 503 (21 March) paid 400,00 of the carried-over commitment 7 by cheque 12345; OP 603
//         (28 March) annuls 100,00 of it.
//  OP 504 (22 March) paid 150,00 of the extra-budget commitment 900 in cash; OP 604 (29 March)
//         annuls it whole.
//  Commitment 15, paid 250,00 by OP 502 (12 March, credit transfer), is annulled on 25 March
//         by two entries of kind 'DA' of 200,00 and 50,00.
// Noise that must stay out: an annulment of entity 2 and one of February.
void preparaAnulacoes(db::Connection& c) {
    preparaBaseGeracao(c);
    const char* const cadastros[] = {
        "INSERT INTO DESFOR (CODIF, NOME, INSMF, CODTIP) VALUES (10, 'CONSTRUTORA ALFA LTDA', "
        "'11.222.333/0001-81', '1')",
        "INSERT INTO DESFOR (CODIF, NOME, INSMF, CODTIP) VALUES (11, 'JOSÉ DA SILVA', '529.982.247-25', '2')",
        "INSERT INTO DESCON (CONTA, EMPRESA, BANCO, AGENCIA_XML, CONTA_XML, DV_CONTA_XML, CLASSPI) "
        "VALUES ('101', 1, '001', '1234', '12345', '7', '1')",
        "INSERT INTO DESCON (CONTA, EMPRESA, CLASSPI) VALUES ('102', 1, '3')",
        "INSERT INTO DESCON (CONTA, EMPRESA, BANCO, AGENCIA_XML, CONTA_XML, DV_CONTA_XML, CLASSPI) "
        "VALUES ('201', 2, '104', '0001', '999', '1', '1')",
        "INSERT INTO DESCON_DETALHE (CONTAD, CONTA, FONGRUPO, FONCODIGO, VINGRUPO) VALUES (1, '101', '1', "
        "'01', "
        "'000')",
        "INSERT INTO DESCON_DETALHE (CONTAD, CONTA, FONGRUPO, FONCODIGO, VINGRUPO) VALUES (2, '102', '1', "
        "'01', "
        "'000')",
        "INSERT INTO DESCON_DETALHE (CONTAD, CONTA, FONGRUPO, FONCODIGO, VINGRUPO) VALUES (3, '201', '1', "
        "'01', "
        "'000')",
    };
    for (const char* s : cadastros) c.execute(QString::fromUtf8(s));
    fichasDespesaOp(c);
    const char* const sql[] = {
        // Commitments.
        "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF) VALUES (1001, 1, 12, '2025-01-05', "
        "1000, "
        "10)",
        "INSERT INTO DESPES (PKEMP, PKEMPA, FICHA, NEMPG, DATAE, VADEM, CODIF) VALUES (1002, 2002, 1, 15, "
        "'2025-01-10', 250, 11)",
        "INSERT INTO DESPES (PKEMP, PKEMPR, FICHA, NEMPG, DATAE, VADEM, CODIF, CFPRO_ANT, CATEC_ANT) VALUES "
        "(1003, 555, 2, 7, '2013-05-10', 500, 11, '04.122.0001.2001', '3.3.90.39.05')",
        "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF) VALUES (1004, 3, 900, '2025-03-12', "
        "150, "
        "10)",
        "INSERT INTO DESPES (PKEMP, PKEMPA, FICHA, NEMPG, TPEM, DATAE, VADEM, CODIF) VALUES (2002, 1002, 1, "
        "15, "
        "'DA', '2025-03-25', -200, 11)",
        "INSERT INTO DESPES (PKEMP, PKEMPA, FICHA, NEMPG, TPEM, DATAE, VADEM, CODIF) VALUES (2003, 1002, 1, "
        "15, "
        "'DA', '2025-03-25', -50, 11)",
        "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF) VALUES (3001, 9, 12, '2025-03-02', "
        "60, "
        "10)",
        // Instalments: the paid ones and their annulments.
        "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ, DATAE, DTPAG, VADEM, VAPAG) VALUES (1001, 1, 1, "
        "'2025-02-15', '2025-03-05', 1000, 1000)",
        "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMSUBA, NUMLIQ, DATAE, DTPAG, VADEM, VAPAG) VALUES (1001, 2, 1, "
        "1, "
        "'2025-03-20', '2025-03-20', 0, -300)",
        "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ, DATAE, DTPAG, VADEM, VAPAG) VALUES (1002, 1, 3, "
        "'2025-03-01', '2025-03-12', 250, 250)",
        "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ, DATAE, DTPAG, VADEM, VAPAG) VALUES (1003, 1, 2, "
        "'2024-08-01', '2025-03-21', 500, 400)",
        "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMSUBA, NUMLIQ, DATAE, DTPAG, VADEM, VAPAG) VALUES (1003, 2, 1, "
        "2, "
        "'2025-03-28', '2025-03-28', 0, -100)",
        "INSERT INTO DESSUB (PKEMP, NUMSUB, DATAE, DTPAG, VADEM, VAPAG) VALUES (1004, 1, '2025-03-12', "
        "'2025-03-22', 150, 150)",
        "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMSUBA, DATAE, DTPAG, VADEM, VAPAG) VALUES (1004, 2, 1, "
        "'2025-03-29', '2025-03-29', 0, -150)",
        "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ, DATAE, DTPAG, VADEM, VAPAG) VALUES (3001, 1, 1, "
        "'2025-03-02', '2025-03-05', 60, 60)",
        "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMSUBA, NUMLIQ, DATAE, DTPAG, VADEM, VAPAG) VALUES (3001, 2, 1, "
        "1, "
        "'2025-03-06', '2025-03-06', 0, -60)",
        "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (1001, 1, '2025-02-15', 1000)",
        "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (1002, 3, '2025-03-01', 250)",
        "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (1003, 2, '2024-08-01', 500)",
        // Payment orders: the payments and the annulling OPs.
        "INSERT INTO ORDPAG (ORDPG, EMPRESA, DATAE, DTPAG, VALOR, DESCO, COMP, PRODU) VALUES (501, 1, "
        "'2025-03-05', '2025-03-05', 940, 60, 'S', 'PAGAMENTO DA' || ASCII_CHAR(13) || ASCII_CHAR(10) || "
        "'MEDIÇÃO 1')",
        "INSERT INTO ORDPAG (ORDPG, EMPRESA, DATAE, DTPAG, VALOR, COMP, PRODU) VALUES (502, 1, '2025-03-12', "
        "'2025-03-12', 250, 'S', 'SERVIÇOS')",
        "INSERT INTO ORDPAG (ORDPG, EMPRESA, DATAE, DTPAG, VALOR, COMP, PRODU) VALUES (503, 1, '2025-03-21', "
        "'2025-03-21', 400, 'S', 'RESTOS A PAGAR')",
        "INSERT INTO ORDPAG (ORDPG, EMPRESA, DATAE, DTPAG, VALOR, COMP, PRODU) VALUES (504, 1, '2025-03-22', "
        "'2025-03-22', 150, 'S', 'DEVOLUÇÃO DE CAUÇÃO')",
        "INSERT INTO ORDPAG (ORDPG, EMPRESA, DATAE, DTPAG, VALOR, DESCO, COMP, PRODU) VALUES (601, 1, "
        "'2025-03-20', '2025-03-20', -300, 0, 'S', 'ESTORNO')",
        "INSERT INTO ORDPAG (ORDPG, EMPRESA, DATAE, DTPAG, VALOR, DESCO, COMP, PRODU) VALUES (603, 1, "
        "'2025-03-28', '2025-03-28', -100, 0, 'S', 'ESTORNO')",
        "INSERT INTO ORDPAG (ORDPG, EMPRESA, DATAE, DTPAG, VALOR, DESCO, COMP, PRODU) VALUES (604, 1, "
        "'2025-03-29', '2025-03-29', -150, 0, 'S', 'ESTORNO')",
        "INSERT INTO ORDPAG (ORDPG, EMPRESA, DATAE, DTPAG, VALOR, DESCO, COMP, PRODU) VALUES (701, 2, "
        "'2025-03-05', '2025-03-05', 60, 0, 'S', 'CÂMARA')",
        "INSERT INTO ORDPAG (ORDPG, EMPRESA, DATAE, DTPAG, VALOR, DESCO, COMP, PRODU) VALUES (702, 2, "
        "'2025-03-06', '2025-03-06', -60, 0, 'S', 'CÂMARA ESTORNO')",
        "INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB, VALOR) VALUES (501, 1001, 1, 1000)",
        "INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB, VALOR) VALUES (601, 1001, 2, -300)",
        "INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB, VALOR) VALUES (502, 1002, 1, 250)",
        "INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB, VALOR) VALUES (503, 1003, 1, 400)",
        "INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB, VALOR) VALUES (603, 1003, 2, -100)",
        "INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB, VALOR) VALUES (504, 1004, 1, 150)",
        "INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB, VALOR) VALUES (604, 1004, 2, -150)",
        "INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB, VALOR) VALUES (701, 3001, 1, 60)",
        "INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB, VALOR) VALUES (702, 3001, 2, -60)",
        "INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA, PKEMP, NEMPG, NUMSUB, CONTA, CONTAD, CHEQN, "
        "TIPODOCFINAN, DTLAN, VALOR) VALUES (1, 501, 1, 1001, 12, 1, '101', 1, '4567', '2', '2025-03-05', "
        "940)",
        "INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA, PKEMP, NEMPG, NUMSUB, CONTA, CONTAD, CHEQN, "
        "TIPODOCFINAN, DTLAN, VALOR) VALUES (2, 501, 1, 1001, 12, 1, '101', 1, 'DESCONTO', '2', "
        "'2025-03-05', "
        "60)",
        "INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA, PKEMP, NEMPG, NUMSUB, CONTA, CONTAD, CHEQN, "
        "TIPODOCFINAN, DTLAN, VALOR) VALUES (11, 601, 1, 1001, 12, 2, '101', 1, '4567', '2', '2025-03-20', "
        "-300)",
        "INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA, PKEMP, NEMPG, NUMSUB, CONTA, CONTAD, CHEQN, "
        "TIPODOCFINAN, DTLAN, VALOR) VALUES (3, 502, 1, 1002, 15, 1, '101', 1, '', '6', '2025-03-12', 250)",
        "INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA, PKEMP, NEMPG, NUMSUB, CONTA, CONTAD, CHEQN, "
        "TIPODOCFINAN, DTLAN, VALOR) VALUES (20, 502, 1, 2002, 15, 1, '101', 1, 'ANULADO', '6', "
        "'2025-03-25', "
        "-200)",
        "INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA, PKEMP, NEMPG, NUMSUB, CONTA, CONTAD, CHEQN, "
        "TIPODOCFINAN, DTLAN, VALOR) VALUES (5, 503, 1, 1003, 7, 1, '101', 1, '12345', '2', '2025-03-21', "
        "400)",
        "INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA, PKEMP, NEMPG, NUMSUB, CONTA, CONTAD, CHEQN, "
        "TIPODOCFINAN, DTLAN, VALOR) VALUES (15, 603, 1, 1003, 7, 2, '101', 1, '12345', '2', '2025-03-28', "
        "-100)",
        "INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA, PKEMP, NEMPG, NUMSUB, CONTA, CONTAD, CHEQN, "
        "TIPODOCFINAN, DTLAN, VALOR) VALUES (6, 504, 1, 1004, 900, 1, '102', 2, NULL, '1', '2025-03-22', "
        "150)",
        "INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA, PKEMP, NEMPG, NUMSUB, CONTA, CONTAD, CHEQN, "
        "TIPODOCFINAN, DTLAN, VALOR) VALUES (16, 604, 1, 1004, 900, 2, '102', 2, NULL, '1', '2025-03-29', "
        "-150)",
        "INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA, PKEMP, NEMPG, NUMSUB, CONTA, CONTAD, CHEQN, "
        "TIPODOCFINAN, DTLAN, VALOR) VALUES (30, 701, 2, 3001, 12, 1, '201', 3, '1', '2', '2025-03-05', 60)",
        "INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA, PKEMP, NEMPG, NUMSUB, CONTA, CONTAD, CHEQN, "
        "TIPODOCFINAN, DTLAN, VALOR) VALUES (31, 702, 2, 3001, 12, 2, '201', 3, '1', '2', '2025-03-06', -60)",
        // The retentions of OP 501: one credited to budget revenue, one to an extra-budget item.
        "INSERT INTO TIPO_EXTRA (CODIGO, CODTIPO, CODSUBTIPO) VALUES (5, 1, 2)",
        "INSERT INTO EXTRA (EXTRA, EMPRESA, BALCO, COD_TIPOEXTRA) VALUES (60, 1, '218801', 5)",
        "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, COD_MS) VALUES (50, 1, 'N', '11130501')",
        "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, FICHA_EXTRA, COD_MS) VALUES (51, 1, 'S', 60, '21880100')",
        "INSERT INTO DESCSUB (PKEMP, NUMSUB, FICHA, VALOR, COMP) VALUES (1001, 1, 50, 20, 'S')",
        "INSERT INTO DESCSUB (PKEMP, NUMSUB, FICHA, VALOR, COMP) VALUES (1001, 1, 51, 40, 'S')",
    };
    for (const char* s : sql) c.execute(QString::fromUtf8(s));
}

class AnulacaoOpTest : public RunEscritoresFixture {
  protected:
    void SetUp() override {
        RunEscritoresFixture::SetUp();
        escritoresTeste_["AOP"] = Gera_AOP;
    }
    // The lines of the AOP file, decoded, without their CR LF.
    QStringList linhas() {
        return dados_escritores::linhas(arquivo(QStringLiteral("BALANCETE/AOP0325.TXT")));
    }
};

// One field of a record: 1-based line, 1-based start and width, as the layout gives them.
struct Campo {
    int linha;
    const char* campo;
    int inicio;
    int largura;
    const char* esperado;  // empty: blanks
};

void confereCampos(const QStringList& l, const std::vector<Campo>& campos) {
    for (const Campo& c : campos) {
        QString esperado = QString::fromUtf8(c.esperado);
        if (esperado.isEmpty()) esperado = QString(c.largura, u' ');
        ASSERT_LT(c.linha - 1, l.size()) << c.campo;
        EXPECT_EQ(l.at(c.linha - 1).mid(c.inicio - 1, c.largura), esperado) << c.linha << " " << c.campo;
    }
}

TEST_F(AnulacaoOpTest, GathersTheMonthsAnnulmentsAndWritesThemInKeyOrder) {
    prepara(preparaAnulacoes);
    ASSERT_EQ(executaMensal(3, "0001 - PREFEITURA MUNICIPAL", {"AOP"}),
              ExecucaoGeracao::Resultado::Concluido);

    EXPECT_EQ(arquivo("BALANCETE/AOP0325.TXT"),
              leArquivoExportado(caminhoGolden("anulacao_op", "AOP0325.TXT")));
    const QStringList l = linhas();
    ASSERT_EQ(l.size(), 16);
    for (const QString& linha : l) EXPECT_EQ(linha.size(), 391) << linha.left(2).toStdString();
    // Records 10 by their keys as text: the extra-budget classification (programme 0000) first,
    // then commitments "12", "15", "7". The extra-budget OP and the carried-over one have no
    // liquidation of their own: their movements hang from their own record 10, with no record 11.
    QString tipos;
    for (const QString& linha : l) tipos += linha.left(2) + u' ';
    EXPECT_EQ(tipos.trimmed(), "10 12 13 10 11 12 13 14 10 11 12 13 10 12 13 99");

    confereCampos(l, {
                         // Record 10 of the budget OP 501 annulled by OP 601: every field.
                         {4, "tipo", 1, 2, "10"},
                         {4, "CODPROGRAMA", 3, 4, "0001"},
                         {4, "CODORGAO", 7, 2, "02"},
                         {4, "CODUNIDADE", 9, 2, "01"},
                         {4, "CODFUNCAO", 11, 2, "04"},
                         {4, "CODSUBFUNCAO", 13, 3, "122"},
                         {4, "NATUREZAACAO", 16, 1, "2"},
                         {4, "NROPROJATIV", 17, 3, "001"},
                         {4, "ELEMENTODESPESA", 20, 6, "339039"},
                         {4, "SUBELEMENTO", 26, 2, "05"},
                         {4, "DOTORIGP2001", 28, 21, "000000000000000000000"},
                         {4, "NROEMPENHO", 49, 6, "000012"},
                         {4, "NROOP", 55, 6, "000501"},
                         {4, "DTANULACAO", 61, 8, "20032025"},
                         {4, "NRANULACAOOP", 69, 3, "002"},
                         {4, "TIPOOP", 72, 1, "2"},
                         {4, "DTINSCRICAO", 73, 8, "05012025"},
                         {4, "DTEMISSAO", 81, 8, "05032025"},
                         {4, "VLOP", 89, 13, "0000001000,00"},  // the discount entry included
                         {4, "VLANULADOOP", 102, 13, "0000000300,00"},
                         {4, "NOMECREDOR", 115, 50, "CONSTRUTORA ALFA LTDA                             "},
                         {4, "TIPOCREDOR", 165, 1, "2"},
                         // The CNPJ with its punctuation is 18 characters: it is kept whole.
                         {4, "CPFCNPJ", 166, 14, "11222333000181"},
                         {4, "ESPECIFICACAOOP", 180, 21, "PAGAMENTO DAMEDIÇÃO 1"},
                         {4, "ESPECIFICACAOOP (fim)", 201, 179, ""},
                         {4, "NREXTRA", 380, 6, "000000"},
                         {4, "linha", 386, 6, "000004"},
                         // Its annulled liquidation, 1001 || 1.
                         {5, "tipo", 1, 2, "11"},
                         {5, "chave", 3, 69, l.at(3).mid(2, 69).toUtf8().constData()},
                         {5, "NRLIQUIDACAO", 72, 6, "010011"},
                         {5, "DTLIQUIDACAO", 78, 8, "15022025"},
                         {5, "VLANULACAO", 86, 13, "0000000300,00"},
                         {5, "linha", 386, 6, "000005"},
                         // Its movement: the annulled payment entry 1 as document, the whole cheque's entries
                         // of OP 501 as its amount, the annulled 300,00 plus the 20,00 withheld for budget
                         // revenue.
                         {6, "tipo", 1, 2, "12"},
                         {6, "NROOP", 55, 6, "000501"},
                         {6, "CODUNIDADEFINANCEIRA", 72, 2, "01"},
                         {6, "BANCO", 74, 3, "001"},
                         {6, "AGENCIA", 77, 4, "1234"},
                         {6, "CONTACORRENTE", 81, 13, "0000000123457"},
                         {6, "TIPOCONTA", 94, 2, "01"},
                         {6, "NRDOCUMENTO", 96, 15, "000000000000001"},
                         {6, "TIPODOCUMENTO", 111, 2, "01"},
                         {6, "VLDOCUMENTO", 113, 13, "0000000940,00"},
                         {6, "DTEMISSAO", 126, 8, "20032025"},
                         {6, "VLANULACAO", 134, 13, "0000000320,00"},
                         {6, "linha", 386, 6, "000006"},
                         {7, "tipo", 1, 2, "13"},
                         {7, "campos 2-21", 3, 108, l.at(5).mid(2, 108).toUtf8().constData()},
                         {7, "FONTERECURSO", 111, 6, "101000"},
                         {7, "VLANULACAO", 117, 13, "0000000320,00"},
                         {7, "linha", 386, 6, "000007"},
                         // The retention credited to an extra-budget item (type 1/2).
                         {8, "tipo", 1, 2, "14"},
                         {8, "NROOP", 55, 6, "000501"},
                         {8, "TIPORETENCAO", 72, 2, "04"},
                         {8, "VLANULACAORETENCAO", 74, 13, "0000000040,00"},
                         {8, "NREXTRA", 87, 6, "000000"},
                         {8, "linha", 386, 6, "000008"},
                         // The extra-budget OP 504 annulled whole by OP 604, paid in cash.
                         {1, "classificação", 3, 25, "0000020100000000000000000"},
                         {1, "NROEMPENHO", 49, 6, "000000"},
                         {1, "NROOP", 55, 6, "000504"},
                         {1, "DTANULACAO", 61, 8, "29032025"},
                         {1, "TIPOOP", 72, 1, "9"},
                         {1, "DTINSCRICAO", 73, 8, "00000000"},
                         {1, "VLANULADOOP", 102, 13, "0000000150,00"},
                         {1, "NREXTRA", 380, 6, "001004"},
                         {2, "conta", 72, 24, "019999999099999999999903"},
                         {2, "NRDOCUMENTO", 96, 15, "999999999999999"},
                         {2, "TIPODOCUMENTO", 111, 2, "05"},
                         {2, "VLANULACAO", 134, 13, "0000000150,00"},
                         // Commitment 15 annulled twice on the same day: one record 10 with the sum.
                         {9, "NROEMPENHO", 49, 6, "000015"},
                         {9, "NROOP", 55, 6, "000502"},
                         {9, "DTANULACAO", 61, 8, "25032025"},
                         {9, "NRANULACAOOP", 69, 3, "001"},
                         {9, "DTINSCRICAO", 73, 8, "10012025"},
                         {9, "DTEMISSAO", 81, 8, "12032025"},
                         {9, "VLOP", 89, 13, "0000000250,00"},
                         {9, "VLANULADOOP", 102, 13, "0000000250,00"},
                         {9, "TIPOCREDOR", 165, 1, "1"},
                         {9, "CPFCNPJ", 166, 14, "00052998224725"},
                         {9, "ESPECIFICACAOOP", 180, 1, "."},
                         {10, "NRLIQUIDACAO", 72, 6, "010023"},
                         {10, "DTLIQUIDACAO", 78, 8, "01032025"},
                         {10, "VLANULACAO", 86, 13, "0000000250,00"},
                         {11, "NRDOCUMENTO", 96, 15, "000000000000003"},
                         {11, "TIPODOCUMENTO", 111, 2, "02"},
                         {11, "VLDOCUMENTO", 113, 13, "0000000250,00"},
                         {11, "DTEMISSAO", 126, 8, "25032025"},
                         // The carried-over commitment 7: its previous classification, cheque 12345.
                         {13, "classificação", 3, 25, "0001020104122200133903905"},
                         {13, "NROEMPENHO", 49, 6, "000007"},
                         {13, "TIPOOP", 72, 1, "3"},
                         {13, "DTINSCRICAO", 73, 8, "10052013"},
                         {13, "VLOP", 89, 13, "0000000400,00"},
                         {13, "VLANULADOOP", 102, 13, "0000000100,00"},
                         {14, "NRDOCUMENTO", 96, 15, "000000000012345"},
                         {14, "VLDOCUMENTO", 113, 13, "0000000400,00"},
                         {16, "trailer", 1, 2, "99"},
                         {16, "linha", 386, 6, "000016"},
                     });
    // Fillers are blank.
    for (auto [linha, inicio, largura] :
         {std::tuple{5, 99, 287}, {6, 147, 239}, {7, 130, 256}, {8, 93, 293}, {16, 3, 383}})
        EXPECT_EQ(l.at(linha - 1).mid(inicio - 1, largura), QString(largura, u' ')) << linha;

    EXPECT_TRUE(log().empty());
    // The bank-balance register: every movement enters the account, except the extra-budget OP's;
    // the withheld budget revenue put back (20,00) goes through discount entries, not the bank.
    ds::ClientDataset& fr = run_->registros()->CdsFR;
    std::vector<std::string> entradas;
    for (fr.first(); !fr.eof(); fr.next())
        entradas.push_back((fr.fieldByName("BANCO").asString() + u'/' + fr.fieldByName("CONTA").asString() +
                            u'/' + fr.fieldByName("FONTERECURSO").asString() + u'/' +
                            fr.fieldByName("TIPO").asString() + u'/' +
                            fr.fieldByName("AOP").asDecimal().toPtBr(false))
                               .toStdString());
    EXPECT_EQ(entradas, (std::vector<std::string>{"001/000000012345/101000/ENT/950,00"}));
}

TEST_F(AnulacaoOpTest, EdgeCasesOfTheGathering) {
    struct Caso {
        const char* nome;
        std::vector<const char*> sql;  // applied to the database before the run
        std::vector<Campo> campos;
        std::vector<std::string> log;
        int linhas;
    };
    const std::vector<Caso> casos = {
        // A liquidation number of 9 characters: its last 6, with one advertence.
        {"liquidação longa",
         {"UPDATE DESSUB SET NUMLIQ = 12345 WHERE PKEMP = 1001 AND NUMSUB = 2",
          "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (1001, 12345, '2025-02-16', 1000)"},
         {{5, "NRLIQUIDACAO", 72, 6, "112345"}, {5, "DTLIQUIDACAO", 78, 8, "16022025"}},
         {"ADVERTENCIA | AOP0325.TXT | Numero da Liquidação | 1 | O Numero da Liquidação da Ordem Pagto: "
          "\"501\" Excedeu o limite de 6 digitos."},
         16},
        // In the second pass the number is kept without a warning, within its six characters.
        {"liquidação longa do empenho anulado",
         {"UPDATE DESSUB SET NUMLIQ = 34567 WHERE PKEMP = 1002 AND NUMSUB = 1",
          "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (1002, 34567, '2025-03-02', 250)"},
         {{10, "NRLIQUIDACAO", 72, 6, "234567"}, {10, "DTLIQUIDACAO", 78, 8, "02032025"}},
         {},
         16},
        // A carried-over payment with a registered liquidation: its number, date and full value.
        {"liquidação registrada de restos",
         {"UPDATE RATEIO_PAGAMENTO SET VALOR = 100 WHERE ID = 15",
          "INSERT INTO KAVRO_LIQRESTOS (EMPRESA, NUMEMP, NUMOP, NUMLIQ, DATALIQ, VALORLIQ) VALUES "
          "(1, 7, 503, 32, '2024-12-10', 300)"},
         {{14, "tipo", 1, 2, "11"},
          {14, "NRLIQUIDACAO", 72, 6, "000032"},
          {14, "DTLIQUIDACAO", 78, 8, "10122024"},
          {14, "VLANULACAO", 86, 13, "0000000300,00"},
          {15, "tipo", 1, 2, "12"}},
         {},
         17},
        // An annulment of kind 'DA' that names no commitment gathers nothing.
        {"anulação sem empenho",
         {"UPDATE DESPES SET PKEMPA = NULL WHERE PKEMP IN (2002, 2003)"},
         {{9, "NROEMPENHO", 49, 6, "000007"}},
         {},
         12},
        // An annulment of a commitment takes its unpaid part first: commitment 15 of 1000,00 with
        // 250,00 paid still has 750,00 unpaid, so annulling 250,00 reverses no payment.
        {"anulação que o saldo não pago absorve",
         {"UPDATE DESPES SET VADEM = 1000 WHERE PKEMP = 1002"},
         {{9, "NROEMPENHO", 49, 6, "000007"}},
         {},
         12},
        // Of 400,00, 150,00 were unpaid: the first annulment (200,00) reverses 50,00 of OP 502, the
        // second (50,00) finds nothing unpaid and reverses all of it. Records 10, 11 and 12 declare
        // the 100,00 reversed, not the 250,00 annulled.
        {"anulação além do saldo não pago",
         {"UPDATE DESPES SET VADEM = 400 WHERE PKEMP = 1002"},
         {{9, "NROOP", 55, 6, "000502"},
          {9, "VLANULADOOP", 102, 13, "0000000100,00"},
          {10, "VLANULACAO", 86, 13, "0000000100,00"},
          {11, "VLANULACAO", 134, 13, "0000000100,00"},
          {12, "VLANULACAO", 117, 13, "0000000100,00"}},
         {},
         16},
        // A payment made after the annulment's date was not there to be reversed.
        {"pagamento posterior à anulação",
         {"UPDATE RATEIO_PAGAMENTO SET DTLAN = '2025-03-26' WHERE ID = 3"},
         {{9, "NROEMPENHO", 49, 6, "000007"}},
         {},
         12},
        // Retentions of an OP whose revenue item is neither budget nor extra-budget are skipped.
        {"retenção de receita sem tipo",
         {"UPDATE RECDIS SET EXTRA = 'X' WHERE FICHA = 51"},
         {{8, "tipo", 1, 2, "10"}},
         {},
         15},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TearDown();
        SetUp();
        prepara([&](db::Connection& c) {
            preparaAnulacoes(c);
            for (const char* s : caso.sql) c.execute(QString::fromUtf8(s));
        });
        ASSERT_EQ(executaMensal(3, "0001 - PREFEITURA MUNICIPAL", {"AOP"}),
                  ExecucaoGeracao::Resultado::Concluido);
        const QStringList l = linhas();
        EXPECT_EQ(l.size(), caso.linhas);
        confereCampos(l, caso.campos);
        EXPECT_EQ(log(), caso.log);
    }
}

// OP 601 puts its 300,00 back on two accounts (200,00 on the bank account, 100,00 in cash): the
// register enters each account's own part, as the bank file does, whatever amount the records show.
TEST_F(AnulacaoOpTest, AnnulmentOverTwoAccountsRegistersEachAccountsPart) {
    prepara([](db::Connection& c) {
        preparaAnulacoes(c);
        c.execute("UPDATE RATEIO_PAGAMENTO SET VALOR = -200 WHERE ID = 11");
        c.execute(
            "INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA, PKEMP, NEMPG, NUMSUB, CONTA, CONTAD, CHEQN, "
            "TIPODOCFINAN, DTLAN, VALOR) VALUES (12, 601, 1, 1001, 12, 2, '102', 2, '4567', '1', "
            "'2025-03-20', -100)");
    });
    ASSERT_EQ(executaMensal(3, "0001 - PREFEITURA MUNICIPAL", {"AOP"}, "02",
                            [](OpcoesGeracao& o) { o.marcarTodos = true; }),
              ExecucaoGeracao::Resultado::Concluido);
    ds::ClientDataset& fr = run_->registros()->CdsFR;
    std::vector<std::string> entradas;
    for (fr.first(); !fr.eof(); fr.next())
        entradas.push_back((fr.fieldByName("BANCO").asString() + u'/' + fr.fieldByName("TIPO").asString() +
                            u'/' + fr.fieldByName("AOP").asDecimal().toPtBr(false))
                               .toStdString());
    std::sort(entradas.begin(), entradas.end());
    EXPECT_EQ(entradas, (std::vector<std::string>{"001/ENT/850,00", "999/ENT/100,00"}));
}

// Commitment 15 paid by OP 502 from two accounts: 150,00 from the bank account on 12 March and
// 100,00 in cash, with a source of its own, on 14 March; annulled in part (80,00) on 25 March.
// The reversal goes to the latest payment first, the cash, although the database returns the bank
// account's row first; the register enters the cash's source.
TEST_F(AnulacaoOpTest, AnnulledCommitmentReversesTheLatestPaymentFirst) {
    prepara([](db::Connection& c) {
        preparaAnulacoes(c);
        c.execute("UPDATE DESCON_DETALHE SET FONCODIGO = '02' WHERE CONTAD = 2");
        c.execute("UPDATE RATEIO_PAGAMENTO SET VALOR = 150 WHERE ID = 3");
        c.execute(
            "INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA, PKEMP, NEMPG, NUMSUB, CONTA, CONTAD, CHEQN, "
            "TIPODOCFINAN, DTLAN, VALOR) VALUES (4, 502, 1, 1002, 15, 1, '102', 2, '', '1', '2025-03-14', "
            "100)");
        c.execute("UPDATE RATEIO_PAGAMENTO SET VALOR = -80 WHERE ID = 20");
        c.execute("UPDATE DESPES SET VADEM = -80 WHERE PKEMP = 2002");
        c.execute("DELETE FROM DESPES WHERE PKEMP = 2003");
    });
    ASSERT_EQ(executaMensal(3, "0001 - PREFEITURA MUNICIPAL", {"AOP"}, "02",
                            [](OpcoesGeracao& o) { o.marcarTodos = true; }),
              ExecucaoGeracao::Resultado::Concluido);
    QStringList doEmpenho;
    for (const QString& linha : linhas())
        if (linha.mid(48, 6) == u"000015" && (linha.startsWith(u"12") || linha.startsWith(u"13")))
            doEmpenho << linha;
    // Fields 2 to 15, then the cash account (bank 999, agency 9999, type 03), document type 05.
    const QString prefixo =
        QStringLiteral("000102010412220013390390500000000000000000000000001500050225032025001");
    const QString caixa = QStringLiteral("019999999099999999999903999999999999999");
    EXPECT_EQ(doEmpenho,
              (QStringList{QStringLiteral("12") + prefixo + caixa +
                               QStringLiteral("050000000250,00250320250000000080,00") + QString(239, u' ') +
                               QStringLiteral("000011"),
                           QStringLiteral("13") + prefixo + caixa + QStringLiteral("1020000000000080,00") +
                               QString(256, u' ') + QStringLiteral("000012")}));
    ds::ClientDataset& fr = run_->registros()->CdsFR;
    std::vector<std::string> entradas;
    for (fr.first(); !fr.eof(); fr.next())
        if (!fr.fieldByName("AOP").asDecimal().isZero())
            entradas.push_back((fr.fieldByName("BANCO").asString() + u'/' +
                                fr.fieldByName("FONTERECURSO").asString() + u'/' +
                                fr.fieldByName("AOP").asDecimal().toPtBr(false))
                                   .toStdString());
    std::sort(entradas.begin(), entradas.end());
    EXPECT_EQ(entradas, (std::vector<std::string>{"001/101000/700,00", "999/102000/80,00"}));
}

TEST_F(AnulacaoOpTest, MonthWithoutAnnulmentsWritesOnlyTheTrailer) {
    prepara(preparaBaseGeracao);
    ASSERT_EQ(executaMensal(3, "0001 - PREFEITURA MUNICIPAL", {"AOP"}),
              ExecucaoGeracao::Resultado::Concluido);
    EXPECT_EQ(arquivo("BALANCETE/AOP0325.TXT"), "99" + QByteArray(383, ' ') + "000001\r\n");
    EXPECT_TRUE(log().empty());
    ASSERT_EQ(janela_.rows.size(), 1u);
    EXPECT_EQ(janela_.rows[0].imagem, ExportView::NenhumaInformacao);
}

}  // namespace
