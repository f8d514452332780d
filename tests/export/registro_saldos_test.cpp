// The bank-balance register of a real run (OPS, then CTB, every file ticked): the payment orders
// and the bank file name each account and source alike, so balanced accounts give no "ERRO" row
// and only a real difference does.

#include "dados_escritores.h"
#include "export/registros_cruzados.h"
#include "writer_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace dados_escritores;

// March 2025 of the prefeitura, one payment order (OP 501, commitment 12) paid from:
//  401  an account of classification 4 (court number 000000004444), 100,00;
//  402  an account of classification 5 (court number 000000005555), 50,00;
//  301  bank account 001/1234/12345-7 kept in two sources: its own source is 100000, the payment
//       of 70,00 leaves through its detail 32, of source 102000.
// Each payment has its entry in the treasury ledger on the same account detail.
void preparaPagamentosContas(db::Connection& c) {
    preparaBaseGeracao(c);
    fichasDespesaOp(c);
    const char* const sql[] = {
        "INSERT INTO DESFOR (CODIF, NOME, INSMF, CODTIP) VALUES (10, 'CONSTRUTORA ALFA LTDA', "
        "'11.222.333/0001-81', '1')",
        "INSERT INTO DESCON (CONTA, EMPRESA, CLASSPI, BALCO_TCE, FONGRUPO, FONCODIGO, VINGRUPO) "
        "VALUES ('401', 1, '4', '000000004444', '1', '01', '000')",
        "INSERT INTO DESCON (CONTA, EMPRESA, CLASSPI, BALCO_TCE, FONGRUPO, FONCODIGO, VINGRUPO) "
        "VALUES ('402', 1, '5', '000000005555', '1', '01', '000')",
        "INSERT INTO DESCON (CONTA, EMPRESA, BANCO, AGENCIA_XML, CONTA_XML, DV_CONTA_XML, CLASSPI, FONGRUPO, "
        "FONCODIGO, VINGRUPO) VALUES ('301', 1, '001', '1234', '12345', '7', '1', '1', '00', '000')",
        "INSERT INTO DESCON_DETALHE (CONTAD, CONTA, FONGRUPO, FONCODIGO, VINGRUPO) VALUES "
        "(41, '401', '1', '01', '000')",
        "INSERT INTO DESCON_DETALHE (CONTAD, CONTA, FONGRUPO, FONCODIGO, VINGRUPO) VALUES "
        "(42, '402', '1', '01', '000')",
        "INSERT INTO DESCON_DETALHE (CONTAD, CONTA, FONGRUPO, FONCODIGO, VINGRUPO) VALUES "
        "(31, '301', '1', '00', '000')",
        "INSERT INTO DESCON_DETALHE (CONTAD, CONTA, FONGRUPO, FONCODIGO, VINGRUPO) VALUES "
        "(32, '301', '1', '02', '000')",
        "INSERT INTO DESPES (PKEMP, FICHA, NEMPG, DATAE, VADEM, CODIF) VALUES (1001, 1, 12, '2025-03-05', "
        "220, 10)",
        "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ, DATAE, DTPAG, VADEM, VAPAG) VALUES (1001, 1, 1, "
        "'2025-03-15', '2025-03-20', 220, 220)",
        "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, DATAE, VADEM) VALUES (1001, 1, '2025-03-15', 220)",
        "INSERT INTO ORDPAG (ORDPG, EMPRESA, DTPAG, VALOR, COMP, PRODU) VALUES (501, 1, '2025-03-20', 220, "
        "'S', 'MEDIÇÃO 1')",
        "INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA, PKEMP, NEMPG, NUMSUB, CONTA, CONTAD, CHEQN, "
        "TIPODOCFINAN, DTLAN, VALOR) VALUES (1, 501, 1, 1001, 12, 1, '401', 41, 'TED', '2', '2025-03-20', "
        "100)",
        "INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA, PKEMP, NEMPG, NUMSUB, CONTA, CONTAD, CHEQN, "
        "TIPODOCFINAN, DTLAN, VALOR) VALUES (2, 501, 1, 1001, 12, 1, '402', 42, 'TED', '2', '2025-03-20', "
        "50)",
        "INSERT INTO RATEIO_PAGAMENTO (ID, ORDPG, EMPRESA, PKEMP, NEMPG, NUMSUB, CONTA, CONTAD, CHEQN, "
        "TIPODOCFINAN, DTLAN, VALOR) VALUES (3, 501, 1, 1001, 12, 1, '301', 32, 'TED', '2', '2025-03-20', "
        "70)",
        "INSERT INTO ORDCAI (SEQCAI, CONTA, CONTAD, DTLAN, CREDI, DEBIT, NOME, CHEQN) VALUES "
        "(1, '401', 41, '2025-03-20', 0, 100, 'PAGAMENTO', 'TED')",
        "INSERT INTO ORDCAI (SEQCAI, CONTA, CONTAD, DTLAN, CREDI, DEBIT, NOME, CHEQN) VALUES "
        "(2, '402', 42, '2025-03-20', 0, 50, 'PAGAMENTO', 'TED')",
        "INSERT INTO ORDCAI (SEQCAI, CONTA, CONTAD, DTLAN, CREDI, DEBIT, NOME, CHEQN) VALUES "
        "(3, '301', 32, '2025-03-20', 0, 70, 'PAGAMENTO', 'TED')",
    };
    for (const char* s : sql) c.execute(QString::fromUtf8(s));
}

class RegistroSaldosTest : public RunEscritoresFixture {
  protected:
    // Rows of the register as "bank|agency|account|digit|type|source|side: CTB x OPS y ERRO".
    std::vector<std::string> registro(bool soErros) {
        ds::ClientDataset fr;
        fr.loadFromFile(saida_ + RegistrosCruzados::kFontesRecursosXml);
        std::vector<std::string> r;
        for (fr.first(); !fr.eof(); fr.next()) {
            auto t = [&](const char* n) { return textoColuna(fr, n); };
            if (soErros && t("ERRO").isEmpty()) continue;
            r.push_back(QStringLiteral("%1|%2|%3|%4|%5|%6|%7: CTB %8 OPS %9 %10")
                            .arg(t("BANCO"), t("AGENCIA"), t("CONTA"), t("DIGVERIF"), t("TIPOCONTA"),
                                 t("FONTERECURSO"), t("TIPO"), valorColuna(fr, "CTB"))
                            .arg(valorColuna(fr, "OPS"), t("ERRO"))
                            .toStdString());
        }
        std::sort(r.begin(), r.end());
        return r;
    }

    // OPS and CTB of March with every file ticked, after the statements `sql`.
    void executa(const std::vector<const char*>& sql) {
        prepara([&](db::Connection& c) {
            preparaPagamentosContas(c);
            for (const char* s : sql) c.execute(QString::fromUtf8(s));
        });
        ASSERT_EQ(executaMensal(3, QStringLiteral("0001 - PREFEITURA MUNICIPAL"),
                                {QStringLiteral("OPS"), QStringLiteral("CTB")}, QStringLiteral("02"),
                                [](OpcoesGeracao& o) { o.marcarTodos = true; }),
                  ExecucaoGeracao::Resultado::Concluido)
            << janela_.mensagens.join(u'\n').toStdString();
    }

    bool avisouDivergencia() {
        for (const ui::MessageRequest& m : dialogs_.shown())
            if (m.text == QStringLiteral("Saldo dos Arquivos Gerados com divergencias!")) return true;
        return false;
    }
};

// Every payment of the month has its order: no row disagrees and the run ends without the
// divergence message.
TEST_F(RegistroSaldosTest, ContasDasClasses4e5EDeVariasFontesConferem) {
    executa({});
    EXPECT_EQ(registro(true), std::vector<std::string>());
    EXPECT_FALSE(avisouDivergencia());
    const std::vector<std::string> r = registro(false);
    for (const char* s : {"001|1234|000000012345|7|1|102000|SAI: CTB 70.00 OPS 70.00 ",
                          "777|7777|777777777777|7|5|101000|SAI: CTB 50.00 OPS 50.00 ",
                          "888|8888|888888888888|8|4|101000|SAI: CTB 100.00 OPS 100.00 "})
        EXPECT_NE(std::find(r.begin(), r.end(), std::string(s)), r.end()) << s;
}

// Ledger payments on account 301 (source 100000) and on the class-4 account that no payment
// order stands for are still caught.
TEST_F(RegistroSaldosTest, DivergenciaRealAindaApareceNoRegistro) {
    executa(
        {"INSERT INTO ORDCAI (SEQCAI, CONTA, CONTAD, DTLAN, CREDI, DEBIT, NOME, CHEQN) VALUES "
         "(4, '301', 31, '2025-03-21', 0, 30, 'PAGAMENTO', NULL)",
         "INSERT INTO ORDCAI (SEQCAI, CONTA, CONTAD, DTLAN, CREDI, DEBIT, NOME, CHEQN) VALUES "
         "(5, '401', 41, '2025-03-21', 0, 10, 'PAGAMENTO', NULL)"});
    EXPECT_EQ(registro(true),
              (std::vector<std::string>{"001|1234|000000012345|7|1|100000|SAI: CTB 30.00 OPS 0 ERRO",
                                        "888|8888|888888888888|8|4|101000|SAI: CTB 110.00 OPS 100.00 ERRO"}));
    EXPECT_TRUE(avisouDivergencia());
}

}  // namespace
