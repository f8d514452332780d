// The bank-balance register of a real run (OPS, then CTB, every file ticked): the payment orders
// and the bank file name each account and source alike, so balanced accounts give no "ERRO" row
// and only a real difference does.

#include "dados_escritores.h"
#include "export/registros_cruzados.h"
#include "writer_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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

// The prefeitura's bank account 301 (detail 31, source 100000).
void preparaConta301(db::Connection& c) {
    preparaBaseGeracao(c);
    c.execute(
        "INSERT INTO DESCON (CONTA, EMPRESA, BANCO, AGENCIA_XML, CONTA_XML, DV_CONTA_XML, CLASSPI, FONGRUPO, "
        "FONCODIGO, VINGRUPO) VALUES ('301', 1, '001', '1234', '12345', '7', '1', '1', '00', '000')");
    c.execute(
        "INSERT INTO DESCON_DETALHE (CONTAD, CONTA, FONGRUPO, FONCODIGO, VINGRUPO) VALUES "
        "(31, '301', '1', '00', '000')");
}

// A revenue entry on account 301 (detail 31) and its ledger entry; `anula` the entry it reverses
// (0: none). Withheld revenue ("Receita Desc.") is a discount in the ledger.
void receitaNaConta301(db::Connection& c, int nlanc, int ficha, const char* data, const char* valor,
                       const char* historico, int anula = 0) {
    const QString h = QString::fromUtf8(historico);
    c.execute("UPDATE TABEMPRESA SET TRAVA = NULL WHERE EMPRESA = 1");
    c.execute(QStringLiteral("INSERT INTO RECEIT (NLANC, FICHA, DTLAN, DTREC, VAREC, CONTA, CONTAD, HISTO, "
                             "NLANC_ANULA) VALUES (%1, %2, '%3', '%3', %4, '301', 31, '%5', %6)")
                  .arg(nlanc)
                  .arg(ficha)
                  .arg(QString::fromLatin1(data), QString::fromLatin1(valor), h,
                       anula ? QString::number(anula) : QStringLiteral("NULL")));
    c.execute("UPDATE TABEMPRESA SET TRAVA = '2025-03-31' WHERE EMPRESA = 1");
    c.execute(QStringLiteral("INSERT INTO ORDCAI (SEQCAI, CONTA, CONTAD, DTLAN, CREDI, DEBIT, NOME, CHEQN) "
                             "VALUES (%1, '301', 31, '%2', %3, 0, '%4', %5)")
                  .arg(nlanc)
                  .arg(QString::fromLatin1(data), QString::fromLatin1(valor), h,
                       h.contains(QStringLiteral("Receita Desc.")) ? QStringLiteral("'DESCON'")
                                                                   : QStringLiteral("NULL")));
}

// March 2025, extra-budget revenue annulments on account 301: the reversal (25,00) of a guarantee
// deposit, which left the bank, and the reversal (40,00) of revenue withheld from a payment.
void preparaAnulacoesExtras(db::Connection& c) {
    preparaConta301(c);
    c.execute("INSERT INTO TIPO_EXTRA (CODIGO, CODTIPO, CODSUBTIPO, CODDESDSUBTIPO) VALUES (1, 1, 1, 1)");
    c.execute(
        QString::fromUtf8("INSERT INTO EXTRA (EXTRA, EMPRESA, BALCO, DESCRICAO, COD_TIPOEXTRA) VALUES "
                          "(501, 1, '218801', 'CONSIGNAÇÕES', 1)"));
    c.execute("INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, FICHA_EXTRA) VALUES (601, 1, 'S', 501)");
    receitaNaConta301(c, 1, 601, "2025-02-10", "25", "CAUÇÃO");
    receitaNaConta301(c, 2, 601, "2025-03-10", "-25", "ESTORNO DE CAUÇÃO", 1);
    receitaNaConta301(c, 3, 601, "2025-03-05", "40", "Receita Desc. OP 12 - INSS RETIDO");
    receitaNaConta301(c, 4, 601, "2025-03-12", "-40", "Estorno Receita Desc. OP 12", 3);
}

// March 2025, budget revenue (IPTU) on account 301: 100,00 collected and 30,00 of it reversed, and
// 24,00 withheld from a payment and reversed.
void preparaAnulacoesReceitas(db::Connection& c) {
    preparaConta301(c);
    c.execute("INSERT INTO RECTAB (CODRE, NOMRE, TIPO) VALUES ('1112.02.00.00', 'IPTU', 'A')");
    c.execute(
        "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, CODRE, COD_MS, TOTOR) VALUES "
        "(1, 1, 'N', '1112.02.00.00', '11120200', 1000)");
    receitaNaConta301(c, 1, 1, "2025-03-05", "100", "ARRECADAÇÃO IPTU");
    receitaNaConta301(c, 2, 1, "2025-03-06", "-30", "ESTORNO DE ARRECADAÇÃO IPTU", 1);
    receitaNaConta301(c, 3, 1, "2025-03-07", "24", "Receita Desc. OP 9 - IPTU");
    receitaNaConta301(c, 4, 1, "2025-03-08", "-24", "Estorno Receita Desc. OP 9", 3);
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
    void executa(const std::vector<const char*>& sql,
                 const std::function<void(db::Connection&)>& base = preparaPagamentosContas,
                 const QStringList& codigos = {QStringLiteral("OPS"), QStringLiteral("CTB")}) {
        prepara([&](db::Connection& c) {
            base(c);
            for (const char* s : sql) c.execute(QString::fromUtf8(s));
        });
        ASSERT_EQ(executaMensal(3, QStringLiteral("0001 - PREFEITURA MUNICIPAL"), codigos,
                                QStringLiteral("02"), [](OpcoesGeracao& o) { o.marcarTodos = true; }),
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

// An extra-budget revenue annulment registers what left the bank; the reversal of withheld
// revenue, which the bank file leaves out as a discount, is written to AEX but not registered.
TEST_F(RegistroSaldosTest, AnulacaoDeReceitaRetidaNaoEntraNoRegistro) {
    executa({}, preparaAnulacoesExtras, {QStringLiteral("AEX"), QStringLiteral("CTB")});
    EXPECT_EQ(registro(true), std::vector<std::string>());
    EXPECT_FALSE(avisouDivergencia());
    ds::ClientDataset fr;
    fr.loadFromFile(saida_ + RegistrosCruzados::kFontesRecursosXml);
    std::vector<std::string> aex;
    for (fr.first(); !fr.eof(); fr.next())
        aex.push_back(
            (textoColuna(fr, "TIPO") + u' ' + valorColuna(fr, "CTB") + u' ' + valorColuna(fr, "AEX"))
                .toStdString());
    std::sort(aex.begin(), aex.end());
    EXPECT_EQ(aex, (std::vector<std::string>{"ENT 0.00 0", "SAI 25.00 25.00"}));
    // Both annulments are in the file.
    const QStringList l = linhas(arquivo(QStringLiteral("BALANCETE/AEX0325.TXT")));
    EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const QString& x) { return x.startsWith(u"11"); }), 2);
}

// A revenue annulment registers what left the bank; the reversal of withheld revenue, which the
// bank file leaves out as a discount, is written to ARE but not registered.
TEST_F(RegistroSaldosTest, AnulacaoDeReceitaOrcamentariaRetidaNaoEntraNoRegistro) {
    executa({}, preparaAnulacoesReceitas,
            {QStringLiteral("REC"), QStringLiteral("ARE"), QStringLiteral("CTB")});
    EXPECT_EQ(registro(true), std::vector<std::string>());
    EXPECT_FALSE(avisouDivergencia());
    ds::ClientDataset fr;
    fr.loadFromFile(saida_ + RegistrosCruzados::kFontesRecursosXml);
    std::vector<std::string> linhasRegistro;
    for (fr.first(); !fr.eof(); fr.next())
        linhasRegistro.push_back((textoColuna(fr, "TIPO") + u' ' + valorColuna(fr, "CTB") + u' ' +
                                  valorColuna(fr, "REC") + u' ' + valorColuna(fr, "ARE"))
                                     .toStdString());
    std::sort(linhasRegistro.begin(), linhasRegistro.end());
    EXPECT_EQ(linhasRegistro, (std::vector<std::string>{"ENT 100.00 100.00 0", "SAI 30.00 0 30.00"}));
    const QStringList l = linhas(arquivo(QStringLiteral("BALANCETE/ARE0325.TXT")));
    ASSERT_FALSE(l.isEmpty());
    EXPECT_EQ(l[0].mid(15, 13), QStringLiteral("0000000054,00"));  // both reversals in record 10
}

}  // namespace
