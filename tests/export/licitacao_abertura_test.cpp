#include "export/writers/licitacao_abertura.h"
#include "data/data_module.h"
#include "export/escritores.h"
#include "platform/db/win1252.h"
#include "writer_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void executa(db::Connection& c, const char* sql) {
    c.execute(QString::fromUtf8(sql));
}

// A bid with its process, and a supplier's proposal of one item in session 1 with its final result.
void licitacao(db::Connection& c, const QString& valoresCadLic, int numlic, int empresa,
               const QString& proclic) {
    c.execute(
        QStringLiteral("INSERT INTO CADLIC (NUMLIC, EMPRESA, PROCLIC, NUMPRO, LICIT, COMP, REGISTROPRECO, "
                       "ESPECIETCE, DATAE, DTREAL, DTHOM, PRAZOEX, PRAZOEXTP, DISCR, DISCR9) VALUES (") +
        valoresCadLic + u')');
    c.execute(
        QStringLiteral("INSERT INTO CADLICITACAO (NLICITACAO, NUMLIC, EMPRESA, PROCLIC) VALUES (%1, %1, %2, "
                       "'%3')")
            .arg(numlic)
            .arg(empresa)
            .arg(proclic));
}
void proposta(db::Connection& c, int numlic, int codif, int item, const char* lote, char subem) {
    c.execute(
        QStringLiteral("INSERT INTO CADPRO_PROPOSTA (NUMLIC, SESSAO, CODIF, ITEMP, ITEM, LOTELIC) VALUES "
                       "(%1, 1, %2, %3, %3, %4)")
            .arg(numlic)
            .arg(codif)
            .arg(item)
            .arg(lote ? QStringLiteral("'%1'").arg(QLatin1String(lote)) : QStringLiteral("NULL")));
    c.execute(QStringLiteral("INSERT INTO CADPRO_FINAL (NUMLIC, CODIF, ITEMP, SUBEM, ULT_SESSAO) VALUES "
                             "(%1, %2, %3, '%4', 1)")
                  .arg(numlic)
                  .arg(codif)
                  .arg(item)
                  .arg(QLatin1Char(subem)));
}

// The prefeitura's bids (entity 1, organ 02 and unit 01 on the window, March 2025), items numbered
// by their group (AGRUPACAO null).
//  10 '000012/25' convite homologated 20/03: items 1 (group 5, lot LOTE0002, won by supplier 1)
//     and 2 (group 6, no lot, won by 2); proposals of suppliers 1 to 4; two publications; the
//     price survey ORC10 with the winners' rows; committee 1; bidders 1, 2 and 3; two opinions
//     by CPF and one by a firm.
//  11 '000013/25' pregão presencial homologated 31/03, price registration, no publication, no
//     survey: item 1 (product 102, whose unit MES the court table lacks) won by 3; committees 1
//     and 2; bidder 2; two opinions.
// Not of the month: 12 (homologated in March 2024), 13 (no winning proposal; committee 3,
// bidder 4, an opinion), 14 (the câmara's), 15 (situation 2).
void preparaLicitacoes(db::Connection& c) {
    preparaBaseGeracao(c);
    executa(c,
            "UPDATE TABEMPRESA SET ENDERECO = 'RUA DAS FLORES, 100', BAIRRO = 'CENTRO', UF_CRC_CONT = 'MS', "
            "CEP = '79.900-000', FONE = '(67) 3431-1234', CONTATO = 'licitacao@prefeitura.ms.gov.br' "
            "WHERE EMPRESA = 1");
    executa(c, "INSERT INTO PARAMCOPRAS (ID, AGRUPACAO) VALUES (1, NULL)");
    executa(c,
            "INSERT INTO DESFOR (CODIF, NOME, INSMF, CODTIP, INEST, UF) VALUES "
            "(1, 'CONSTRUTORA ÁGUA BOA LTDA', '12.345.678/0001-95', '01', '281234567', 'MS')");
    executa(c,
            "INSERT INTO DESFOR (CODIF, NOME, INSMF, CODTIP, UF) VALUES "
            "(2, 'MARIA PEREIRA', '153.509.460-56', '02', 'SP')");
    executa(c,
            "INSERT INTO DESFOR (CODIF, NOME, INSMF, CODTIP) VALUES "
            "(3, 'COOPERATIVA ESTRANGEIRA', '99.999.999/9999-99', '03')");
    executa(c, "INSERT INTO DESFOR (CODIF, NOME) VALUES (4, 'FORNECEDOR QUATRO')");
    for (const char* v :
         {"(1, '05', '5012345678', '2010-05-10', NULL)", "(1, '04', '777', '2011-01-03', NULL)",
          "(1, '01', '2000', '2025-01-10', '2025-07-10')", "(1, '01', '1000', '2025-02-01', '2025-08-01')",
          "(1, '02', '3000', '2025-01-15', '2025-02-14')", "(1, '03', '4000', '2025-03-01', '2025-09-01')"})
        c.execute(QStringLiteral(
                      "INSERT INTO DESFORCRC (CODIF, TIPOCERT_TCE, DOCNUMCRC, DATAEMICRC, DATAFIM) VALUES ") +
                  QLatin1String(v));

    executa(c, "INSERT INTO CADUNIMEDIDA (SIGLA, NIVRA_COD) VALUES ('SC', '05')");
    executa(c, "INSERT INTO CADUNIMEDIDA (SIGLA, NIVRA_COD) VALUES ('M3', '12')");
    executa(c, "INSERT INTO CADEST (CADPRO, DISC1, UNID1) VALUES (100, 'CIMENTO CP-II 50KG', 'SC')");
    executa(c, "INSERT INTO CADEST (CADPRO, DISC1, UNID1) VALUES (101, 'AREIA MÉDIA LAVADA', 'M3')");
    executa(c, "INSERT INTO CADEST (CADPRO, DISC1, UNID1) VALUES (102, 'SERVIÇO DE LIMPEZA', 'MES')");

    licitacao(c,
              "10, 1, '000012/25', 7, 'MAT / SERV - CONVITE', '3', 'N', NULL, '2025-03-01', '2025-03-15', "
              "'2025-03-20', 6, 'M', 'AQUISIÇÃO DE MATERIAL DE CONSTRUÇÃO', 'EM ATÉ 30 DIAS'",
              10, 1, "000012/25");
    licitacao(
        c,
        "11, 1, '000013/25', 123, 'PREGÃO PRESENCIAL', '3', 'S', '1', '2025-02-10', NULL, '2025-03-31', "
        "90, 'D', 'SERVIÇOS DE LIMPEZA', NULL",
        11, 1, "000013/25");
    licitacao(
        c,
        "12, 1, '000014/24', 1, 'MAT / SERV - TOMADA', '3', 'N', NULL, '2024-03-01', NULL, '2024-03-20', "
        "1, 'D', 'DE 2024', NULL",
        12, 1, "000014/24");
    licitacao(
        c,
        "13, 1, '000015/25', 2, 'OBRA TOMADA', '3', 'N', NULL, '2025-03-01', NULL, '2025-03-10', 1, 'D', "
        "'SEM VENCEDOR', NULL",
        13, 1, "000015/25");
    licitacao(
        c,
        "14, 2, '000016/25', 3, 'MAT / SERV - CONVITE', '3', 'N', NULL, '2025-03-01', NULL, '2025-03-12', "
        "1, 'D', 'DA CÂMARA', NULL",
        14, 2, "000016/25");
    licitacao(c,
              "15, 1, '000017/25', 4, 'MAT / SERV - CONVITE', '2', 'N', NULL, '2025-03-01', NULL, "
              "'2025-03-12', 1, 'D', 'NÃO HOMOLOGADA', NULL",
              15, 1, "000017/25");

    for (const char* v :
         {"(10, 1, 1, 5, 1, 100, 10, 32.125)", "(10, 2, 2, 6, 2, 101, 3, 80.5)",
          "(11, 1, 1, 1, 1, 102, 1, 1500)", "(12, 1, 1, 1, 1, 100, 1, 1)", "(13, 1, 1, 1, 1, 100, 1, 1)",
          "(14, 1, 1, 1, 1, 100, 1, 1)", "(15, 1, 1, 1, 1, 100, 1, 1)"})
        c.execute(
            QStringLiteral("INSERT INTO CADPROLIC (NUMLIC, ITEM, ITEMP, ITEM_AG, ITEMORC, CADPRO, QUAN1, "
                           "VAMED1) VALUES ") +
            QLatin1String(v));
    proposta(c, 10, 1, 1, "LOTE0002", '1');
    proposta(c, 10, 2, 1, "LOTE0002", '0');
    proposta(c, 10, 3, 1, "LOTE0002", '0');
    proposta(c, 10, 4, 1, "LOTE0002", '0');
    proposta(c, 10, 1, 2, nullptr, '0');
    proposta(c, 10, 2, 2, nullptr, '1');
    proposta(c, 11, 2, 1, nullptr, '0');
    proposta(c, 11, 3, 1, nullptr, '1');
    proposta(c, 12, 1, 1, nullptr, '1');
    proposta(c, 13, 4, 1, nullptr, '0');
    proposta(c, 14, 1, 1, nullptr, '1');
    proposta(c, 15, 1, 1, nullptr, '1');

    executa(c, "INSERT INTO PUBLICLIC (NUMLIC, CODPUBL, DTPUB) VALUES (10, 2, '2025-03-07 09:00:00')");
    executa(c, "INSERT INTO PUBLICLIC (NUMLIC, CODPUBL, DTPUB) VALUES (10, 1, '2025-03-05 10:30:00')");
    executa(c, "INSERT INTO CADORC (NUMORC, NUMLIC, DTORC) VALUES ('ORC10', 10, '2025-02-20')");
    executa(c, "INSERT INTO ICADORC (NUMORC, ITEM, QTD) VALUES ('ORC10', 1, 10.5)");
    executa(c, "INSERT INTO ICADORC (NUMORC, ITEM, QTD) VALUES ('ORC10', 2, 3)");
    for (const char* v :
         {"('ORC10', 1, 1, 1)", "('ORC10', 1, 2, 1)", "('ORC10', 2, 1, 2)", "('ORC10', 2, 2, 2)"})
        c.execute(QStringLiteral("INSERT INTO VCADORC (NUMORC, ITEM, CODIF, GANHOU) VALUES ") +
                  QLatin1String(v));

    executa(c, "INSERT INTO COMISSAO (CODCOMISS, TIPO, PORTARIA, DATA) VALUES (1, 'E', '5', '2025-01-02')");
    executa(c, "INSERT INTO COMISSAO (CODCOMISS, TIPO, PORTARIA, DATA) VALUES (2, 'P', '8', '2025-02-03')");
    executa(c, "INSERT INTO COMISSAO (CODCOMISS, TIPO, PORTARIA, DATA) VALUES (3, 'E', '9', '2025-01-05')");
    for (const char* v : {"(1, '111.444.777-35', 'CARLOS PRESIDENTE', 'Presidente')",
                          "(1, '529.982.247-25', 'ANA SECRETÁRIA', 'Secretario')",
                          "(1, '153.509.460-56', 'JOÃO APOIO', 'Apoio')",
                          "(2, '111.111.111-11', 'PAULO PREGOEIRO', 'Pregoeiro')",
                          "(2, '222.222.222-22', 'RITA SERVIDORA', 'Servidor Designado')",
                          "(2, '333.333.333-33', 'LUIZ LEILOEIRO', 'Leiloeiro')",
                          "(2, '444.444.444-44', 'MARIA MEMBRO', 'Membro')",
                          "(3, '555.555.555-55', 'NÃO VAI', 'Presidente')"})
        c.execute(QStringLiteral("INSERT INTO MEMBROS (CODCOMISS, CPF, NOME, CARGO) VALUES ") +
                  QString::fromUtf8(v));
    for (const char* v : {"(10, 1)", "(11, 1)", "(11, 2)", "(13, 3)"})
        c.execute(QStringLiteral("INSERT INTO LICITCOMISS (NUMLIC, CODCOMISS) VALUES ") + QLatin1String(v));

    for (const char* v : {"(10, 1)", "(10, 2)", "(10, 3)", "(11, 2)", "(13, 4)"})
        c.execute(QStringLiteral("INSERT INTO PROLIC (NUMLIC, CODIF) VALUES ") + QLatin1String(v));

    for (const char* v : {"(10, 'T', '2025-03-10', 'ANA JURÍDICA', '529.982.247-25', 'C')",
                          "(10, 'J', '2025-03-12', 'BRUNO JURISTA', '390.533.447-05', 'C')",
                          "(10, 'T', '2025-03-11', 'ESCRITÓRIO JURÍDICO', '12345678000195', 'J')",
                          "(11, 'X', '2025-03-25', 'PEDRO PARECERISTA', '153.509.460-56', 'C')",
                          "(11, 'E', '2025-03-26', 'LUCAS ENGENHEIRO', '111.444.777-35', 'C')",
                          "(13, 'E', '2025-03-12', 'NÃO VAI', '111.444.777-35', 'C')"})
        c.execute(QStringLiteral("INSERT INTO PARECERLIC (NUMLIC, PARECER, PARECERDT, PARECERRESP, "
                                 "PARECERRESPDOC, PARECERRESPTPDOC) VALUES ") +
                  QString::fromUtf8(v));

    // Decrees: of March (the last on the 31st), of April, of March 2024 and of the câmara.
    for (const char* v :
         {"(1, 15, '2', '2025-03-31', '2025-04-02')", "(1, 3, '1', '2025-03-01', '2025-03-02')",
          "(1, 16, '1', '2025-04-01', '2025-04-01')", "(1, 9, '1', '2024-03-05', '2024-03-06')",
          "(2, 17, '1', '2025-03-10', '2025-03-11')"})
        c.execute(QStringLiteral("INSERT INTO CADDECRETOPREGAO (EMPRESA, NUMERO, TIPO, DATAEMISSAO, "
                                 "DATAPUBLICACAO) VALUES ") +
                  QLatin1String(v));
}

// The lines of an export file without their CR LF.
QStringList linhas(const QByteArray& arquivo) {
    QStringList l = db::fromWin1252(arquivo).split(QStringLiteral("\r\n"));
    if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
    return l;
}

QByteArray leGolden(const QString& nome) {
    QFile f(QStringLiteral(ORDAX_GOLDEN_DIR) + QStringLiteral("/licitacao_abertura/") + nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem golden " + nome.toUtf8() + ">");
}

// One field of a record by its position (1-based, as the layout counts).
struct Posicao {
    const char* campo;
    int inicio, tamanho;
    QString esperado;
};

// Checks the fields of a line that the table covers from its first to its last position.
void conferePosicoes(const QString& linha, int largura, const std::vector<Posicao>& campos) {
    ASSERT_EQ(linha.size(), largura) << linha.left(2).toStdString();
    int proximo = 1;
    for (const Posicao& p : campos) {
        EXPECT_EQ(p.inicio, proximo) << p.campo;  // no gaps
        EXPECT_EQ(p.esperado.size(), p.tamanho) << p.campo;
        EXPECT_EQ(linha.mid(p.inicio - 1, p.tamanho), p.esperado)
            << linha.left(2).toStdString() << " " << p.campo;
        proximo = p.inicio + p.tamanho;
    }
    EXPECT_EQ(proximo, largura + 1);
}

QString brancos(int n) {
    return QString(n, u' ');
}
QString texto(const char* t, int largura) {
    return QString::fromUtf8(t).leftJustified(largura, u' ', true);
}
QString trailer(int tambranco99, int linha) {
    return QStringLiteral("99") + brancos(tambranco99) + QStringLiteral("%1").arg(linha, 6, 10, QChar(u'0'));
}

std::vector<Posicao> chave(const char* tipo, const char* processo) {
    return {{"tipo", 1, 2, tipo},
            {"órgão", 3, 2, "02"},
            {"unidade", 5, 2, "01"},
            {"exercício", 7, 4, "2025"},
            {"processo", 11, 12, QStringLiteral("000000") + QLatin1String(processo)}};
}

std::vector<Posicao> mais(std::vector<Posicao> a, const std::vector<Posicao>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The prefeitura's address as the member and opinion records carry it, from position `inicio`.
std::vector<Posicao> endereco(int inicio) {
    return {{"logradouro", inicio, 50, texto("RUA DAS FLORES, 100", 50)},
            {"setor", inicio + 50, 20, texto("CENTRO", 20)},
            {"cidade (nome da entidade)", inicio + 70, 20, texto("PREFEITURA MUNICIPAL", 20)},
            {"uf", inicio + 90, 2, "MS"},
            {"cep", inicio + 92, 8, "79900000"},
            {"fone", inicio + 100, 10, "6734311234"},
            {"email", inicio + 110, 80, texto("licitacao@prefeitura.ms.gov.br", 80)}};
}

const QStringList kArquivos = {"ABL", "DMR", "HBL", "PRL", "RPL"};

class LicitacaoTest : public RunEscritoresFixture {
  protected:
    void SetUp() override {
        RunEscritoresFixture::SetUp();
        escritoresTeste_["ABL"] = Gera_ABL;
        escritoresTeste_["RPL"] = Gera_RPL;
        escritoresTeste_["HBL"] = Gera_HBL;
        escritoresTeste_["PRL"] = Gera_PRL;
        escritoresTeste_["DMR"] = Gera_DMR;
    }
    void mensal(bool gerarLicitacao = true, const QStringList& codigos = kArquivos) {
        ASSERT_EQ(
            executaMensal(3, QStringLiteral("0001 - PREFEITURA MUNICIPAL"), codigos, QStringLiteral("02"),
                          [gerarLicitacao](OpcoesGeracao& o) { o.gerarLicitacao = gerarLicitacao; }),
            ExecucaoGeracao::Resultado::Concluido);
    }
    QByteArray bytesDe(const QString& codigo) {
        return arquivo(QStringLiteral("BALANCETE/") + codigo + QStringLiteral("0325.TXT"));
    }
};

TEST_F(LicitacaoTest, AblWritesEachBidOfTheMonthWithItsPricedItems) {
    prepara(preparaLicitacoes);
    mensal(true, {QStringLiteral("ABL")});
    const QByteArray bytes = bytesDe(QStringLiteral("ABL"));
    EXPECT_EQ(bytes, leGolden(QStringLiteral("ABL0325.TXT")));

    const QStringList l = linhas(bytes);
    ASSERT_EQ(l.size(), 7);
    QStringList tipos;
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
    EXPECT_EQ(l[5].mid(569, 3) + l[5].mid(822, 105),
              "000"
              "10090" +
                  brancos(100));
    EXPECT_EQ(l[6], trailer(1026, 7));

    EXPECT_EQ(log(),
              (std::vector<std::string>{
                  "ERRO | ABL | dtPublicacaoEditalDO | 6 | Licitação: 000013 - Data de publicação do edital "
                  "no Diário Oficial em branco"}));
    const std::vector<courttest::LogRow> rows = courttest::logRows(*kit_);
    ASSERT_EQ(rows.size(), 1u);
    // The log's fixed-length text keeps no trailing blank.
    EXPECT_EQ(rows[0].resolver,
              QStringLiteral("Incluir dado da Licitacao: 000013 em Configurações > Publicações Lic."));
}

// Modality by the bid's kind, and invited suppliers counted for the convite kinds only.
TEST_F(LicitacaoTest, AblModalityAndInvitedSuppliers) {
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
    prepara([&](db::Connection& c) {
        preparaBaseGeracao(c);
        int n = 20;
        for (const Caso& k : casos) {
            const QString proc = QStringLiteral("0000%1/25").arg(n);
            licitacao(
                c,
                QStringLiteral("%1, 1, '%2', 1, '%3', '3', 'N', NULL, NULL, NULL, '2025-03-05', 1, 'D', "
                               "NULL, NULL")
                    .arg(n)
                    .arg(proc, QString::fromUtf8(k.licit)),
                n, 1, proc);
            c.execute(QStringLiteral("INSERT INTO CADPROLIC (NUMLIC, ITEM, ITEMP) VALUES (%1, 1, 1)").arg(n));
            proposta(c, n, 1, 1, nullptr, '1');
            proposta(c, n, 2, 1, nullptr, '0');
            ++n;
        }
    });
    mensal(true, {QStringLiteral("ABL")});
    const QStringList l = linhas(bytesDe(QStringLiteral("ABL")));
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
    const Caso casos[] = {{"NULL", true}, {"' 1 '", true}, {"'1'", true}, {"'2'", false}, {nullptr, false}};
    std::vector<bool> respostas;
    escritoresTeste_["ABL"] = [&](ContextoGeracao& c) {
        for (const Caso& k : casos) {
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
    ASSERT_EQ(respostas.size(), std::size(casos));
    for (size_t i = 0; i < std::size(casos); ++i)
        EXPECT_EQ(respostas[i], casos[i].agrupados)
            << (casos[i].agrupacao ? casos[i].agrupacao : "sem linha");
    const QStringList l = linhas(bytesDe(QStringLiteral("ABL")));
    ASSERT_EQ(l.size(), 7);
    EXPECT_EQ(l[1].mid(22, 8), "00020001");
    EXPECT_EQ(l[3].mid(22, 8), "00010002");
}

TEST_F(LicitacaoTest, RplWritesEachCommitteeMemberOfTheSelectedBids) {
    prepara(preparaLicitacoes);
    mensal(true, {QStringLiteral("RPL")});
    const QByteArray bytes = bytesDe(QStringLiteral("RPL"));
    EXPECT_EQ(bytes, leGolden(QStringLiteral("RPL0325.TXT")));

    const QStringList l = linhas(bytes);
    ASSERT_EQ(l.size(), 11);
    // Process, committee type, role, CPF, act number and date, name, line.
    QStringList membros;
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
    EXPECT_EQ(l[1].mid(737, 63), semCertidoes + "SP");
    EXPECT_EQ(l[1].mid(800, 93), (QString(15, u'0') + brancos(16)).repeated(3));
    EXPECT_EQ(l[2].mid(10, 27),
              "000000000012"
              "3"
              "00000000000003");
    EXPECT_EQ(l[3].mid(10, 27),
              "000000000013"
              "1"
              "00015350946056");
    EXPECT_EQ(l[4], trailer(903, 5));
    EXPECT_TRUE(log().empty());
}

TEST_F(LicitacaoTest, PrlWritesTheOpinionsOfPersonsOnTheSelectedBids) {
    prepara(preparaLicitacoes);
    mensal(true, {QStringLiteral("PRL")});
    const QByteArray bytes = bytesDe(QStringLiteral("PRL"));
    EXPECT_EQ(bytes, leGolden(QStringLiteral("PRL0325.TXT")));

    const QStringList l = linhas(bytes);
    ASSERT_EQ(l.size(), 5);
    conferePosicoes(l[0], 338,
                    mais(mais(chave("10", "000012"), {{"data", 23, 8, "10032025"},
                                                      {"tipo", 31, 1, "1"},
                                                      {"cpf", 32, 11, "52998224725"},
                                                      {"responsável", 43, 100, texto("ANA JURÍDICA", 100)}}),
                         mais(endereco(143), {{"linha", 333, 6, "000001"}})));
    // Opinion types J, X (any other) and E; the firm's opinion is left out.
    QStringList pareceres;
    for (const QString& x : l.mid(0, 4)) pareceres << x.mid(16, 6) + u':' + x.mid(22, 20);
    EXPECT_EQ(pareceres, (QStringList{"000012:10032025152998224725", "000012:12032025339053344705",
                                      "000013:25032025415350946056", "000013:26032025211144477735"}));
    EXPECT_EQ(l[4], trailer(330, 5));
}

TEST_F(LicitacaoTest, DmrWritesTheDecreesIssuedInTheMonth) {
    prepara(preparaLicitacoes);
    mensal(true, {QStringLiteral("DMR")});
    const QStringList l = linhas(bytesDe(QStringLiteral("DMR")));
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
    mensal(false);
    const std::pair<const char*, int> larguras[] = {
        {"ABL", 1026}, {"RPL", 389}, {"HBL", 903}, {"PRL", 330}, {"DMR", 27}};
    for (const auto& [codigo, largura] : larguras)
        EXPECT_EQ(bytesDe(QLatin1String(codigo)), (trailer(largura, 1) + QStringLiteral("\r\n")).toLatin1())
            << codigo;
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
