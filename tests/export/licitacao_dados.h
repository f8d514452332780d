/*
 * Builds the March 2025 data set that the bid-file tests run on and gives them the means to run
 * the generation and check its records. preparaLicitacoes fills the tables through executa,
 * licitacao and proposta, adding near misses that each fail one selection rule. The expected
 * values in the tests, and in chave and endereco, are derived from these rows, so a changed row
 * must be followed there and in the golden files. LicitacaoFixture runs the month and returns the
 * bytes of a file.
 */
#pragma once

// The bids of the prefeitura that the bid-file tests share, and the helpers that read and check
// the files written from them.

#include "dados_escritores.h"
#include "platform/db/connection.h"
#include "platform/db/win1252.h"
#include "run_fixture.h"
#include "writer_fixture.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace licitacao_dados {

// For statements with accented text: the literal is read as UTF-8, while QLatin1String would turn
// each byte of an accented letter into a character of its own. The Latin-1 form is used below only
// for plain ASCII values.
inline void executa(db::Connection& c, const char* sql) {
    c.execute(QString::fromUtf8(sql));
}

// A bid with its process, and a supplier's proposal of one item in session 1 with its final result.
inline void licitacao(db::Connection& c, const QString& valoresCadLic, int numlic, int empresa,
                      const QString& proclic) {
    // valoresCadLic is raw SQL: fifteen values in exactly this column order, with strings already
    // quoted. Its first three must agree with numlic, empresa and proclic, which go into the
    // second table; nothing here checks that they do.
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
// Writes a proposal and its result as a pair, both for session 1, with ITEM equal to ITEMP. A null
// lote becomes SQL NULL and any other value is quoted. subem is '1' for the winner of the item and
// '0' for a loser.
inline void proposta(db::Connection& c, int numlic, int codif, int item, const char* lote, char subem) {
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
inline void preparaLicitacoes(db::Connection& c) {
    // Must come first: the UPDATE that follows changes the row of entity 1 and would touch nothing
    // if the base data had not created it.
    preparaBaseGeracao(c);
    // These values come back in endereco(), where the postal code and the telephone are reduced to
    // digits: 79.900-000 becomes 79900000 and (67) 3431-1234 becomes 6734311234.
    executa(c,
            "UPDATE TABEMPRESA SET ENDERECO = 'RUA DAS FLORES, 100', BAIRRO = 'CENTRO', UF_CRC_CONT = 'MS', "
            "CEP = '79.900-000', FONE = '(67) 3431-1234', CONTATO = 'licitacao@prefeitura.ms.gov.br' "
            "WHERE EMPRESA = 1");
    executa(c, "INSERT INTO PARAMCOPRAS (ID, AGRUPACAO) VALUES (1, NULL)");
    // The suppliers cover the three person types: '01' is a company written with its CNPJ, '02' a
    // person written with a CPF, and '03' is written with the supplier's code in place of the
    // document.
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
    // Each certificate type feeds its own fields in HBL: 05 the registration, 04 the CVM, 01 INSS,
    // 02 FGTS and 03 CNDT. Type 01 appears twice, and number 1000 is the one expected although
    // 2000 is inserted first.
    for (const char* v :
         {"(1, '05', '5012345678', '2010-05-10', NULL)", "(1, '04', '777', '2011-01-03', NULL)",
          "(1, '01', '2000', '2025-01-10', '2025-07-10')", "(1, '01', '1000', '2025-02-01', '2025-08-01')",
          "(1, '02', '3000', '2025-01-15', '2025-02-14')", "(1, '03', '4000', '2025-03-01', '2025-09-01')"})
        c.execute(QStringLiteral(
                      "INSERT INTO DESFORCRC (CODIF, TIPOCERT_TCE, DOCNUMCRC, DATAEMICRC, DATAFIM) VALUES ") +
                  QLatin1String(v));

    // Maps the product's unit to the court's code, so SC is written as 05 and M3 as 12. MES is
    // left unmapped on purpose for product 102.
    executa(c, "INSERT INTO CADUNIMEDIDA (SIGLA, NIVRA_COD) VALUES ('SC', '05')");
    executa(c, "INSERT INTO CADUNIMEDIDA (SIGLA, NIVRA_COD) VALUES ('M3', '12')");
    executa(c, "INSERT INTO CADEST (CADPRO, DISC1, UNID1) VALUES (100, 'CIMENTO CP-II 50KG', 'SC')");
    executa(c, "INSERT INTO CADEST (CADPRO, DISC1, UNID1) VALUES (101, 'AREIA MÉDIA LAVADA', 'M3')");
    executa(c, "INSERT INTO CADEST (CADPRO, DISC1, UNID1) VALUES (102, 'SERVIÇO DE LIMPEZA', 'MES')");

    // In ABL, DATAE gives the opening and notice dates and DTREAL the receipt date. The term 6
    // with 'M' is written as unit 2 and 0006.
    licitacao(c,
              "10, 1, '000012/25', 7, 'MAT / SERV - CONVITE', '3', 'N', NULL, '2025-03-01', '2025-03-15', "
              "'2025-03-20', 6, 'M', 'AQUISIÇÃO DE MATERIAL DE CONSTRUÇÃO', 'EM ATÉ 30 DIAS'",
              10, 1, "000012/25");
    licitacao(
        c,
        "11, 1, '000013/25', 123, 'PREGÃO PRESENCIAL', '3', 'S', '1', '2025-02-10', NULL, '2025-03-31', "
        "90, 'D', 'SERVIÇOS DE LIMPEZA', NULL",
        11, 1, "000013/25");
    // Same month but the previous year, so a selection that compared the month alone would let
    // this bid in.
    licitacao(
        c,
        "12, 1, '000014/24', 1, 'MAT / SERV - TOMADA', '3', 'N', NULL, '2024-03-01', NULL, '2024-03-20', "
        "1, 'D', 'DE 2024', NULL",
        12, 1, "000014/24");
    // Homologated in March with situation '3', so the lack of a winning proposal is all that keeps
    // it out.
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

    // ITEM_AG differs from ITEMP for bid 10 (5 and 6 against 1 and 2), so the file shows which
    // numbering was used. ITEMORC is the link to the item of the price survey.
    for (const char* v :
         {"(10, 1, 1, 5, 1, 100, 10, 32.125)", "(10, 2, 2, 6, 2, 101, 3, 80.5)",
          "(11, 1, 1, 1, 1, 102, 1, 1500)", "(12, 1, 1, 1, 1, 100, 1, 1)", "(13, 1, 1, 1, 1, 100, 1, 1)",
          "(14, 1, 1, 1, 1, 100, 1, 1)", "(15, 1, 1, 1, 1, 100, 1, 1)"})
        c.execute(
            QStringLiteral("INSERT INTO CADPROLIC (NUMLIC, ITEM, ITEMP, ITEM_AG, ITEMORC, CADPRO, QUAN1, "
                           "VAMED1) VALUES ") +
            QLatin1String(v));
    // Bid 10 has six proposal rows but four different suppliers, and ABL must report 004 invited:
    // suppliers 1 and 2, who quoted both items, count once.
    proposta(c, 10, 1, 1, "LOTE0002", '1');
    proposta(c, 10, 2, 1, "LOTE0002", '0');
    proposta(c, 10, 3, 1, "LOTE0002", '0');
    proposta(c, 10, 4, 1, "LOTE0002", '0');
    proposta(c, 10, 1, 2, nullptr, '0');
    proposta(c, 10, 2, 2, nullptr, '1');
    proposta(c, 11, 2, 1, nullptr, '0');
    proposta(c, 11, 3, 1, nullptr, '1');
    proposta(c, 12, 1, 1, nullptr, '1');
    // The sole proposal of bid 13 is a losing one. Changing its '0' to '1' would bring the bid
    // into the month, with committee 3 and its opinion.
    proposta(c, 13, 4, 1, nullptr, '0');
    proposta(c, 14, 1, 1, nullptr, '1');
    proposta(c, 15, 1, 1, nullptr, '1');

    // The later publication is inserted first, so taking whichever row comes first would give
    // 07/03 instead of the expected 05/03. The time of day is dropped in the file.
    executa(c, "INSERT INTO PUBLICLIC (NUMLIC, CODPUBL, DTPUB) VALUES (10, 2, '2025-03-07 09:00:00')");
    executa(c, "INSERT INTO PUBLICLIC (NUMLIC, CODPUBL, DTPUB) VALUES (10, 1, '2025-03-05 10:30:00')");
    executa(c, "INSERT INTO CADORC (NUMORC, NUMLIC, DTORC) VALUES ('ORC10', 10, '2025-02-20')");
    // The quantity differs from the 10 of CADPROLIC, so that ABL shows it came from the survey.
    executa(c, "INSERT INTO ICADORC (NUMORC, ITEM, QTD) VALUES ('ORC10', 1, 10.5)");
    executa(c, "INSERT INTO ICADORC (NUMORC, ITEM, QTD) VALUES ('ORC10', 2, 3)");
    // GANHOU holds the code of the winning supplier and is repeated on the row of each supplier
    // that quoted the item: 1 on both rows of item 1, 2 on both rows of item 2. Two rows per item
    // must still give a single pair of item records.
    for (const char* v :
         {"('ORC10', 1, 1, 1)", "('ORC10', 1, 2, 1)", "('ORC10', 2, 1, 2)", "('ORC10', 2, 2, 2)"})
        c.execute(QStringLiteral("INSERT INTO VCADORC (NUMORC, ITEM, CODIF, GANHOU) VALUES ") +
                  QLatin1String(v));

    // TIPO becomes the first digit of the committee fields in RPL, 1 for 'E' and 2 for 'P'.
    // PORTARIA and DATA are written as the number and date of the act.
    executa(c, "INSERT INTO COMISSAO (CODCOMISS, TIPO, PORTARIA, DATA) VALUES (1, 'E', '5', '2025-01-02')");
    executa(c, "INSERT INTO COMISSAO (CODCOMISS, TIPO, PORTARIA, DATA) VALUES (2, 'P', '8', '2025-02-03')");
    executa(c, "INSERT INTO COMISSAO (CODCOMISS, TIPO, PORTARIA, DATA) VALUES (3, 'E', '9', '2025-01-05')");
    // The role text decides the code in RPL: Leiloeiro 1, Apoio and Membro 2, Presidente 3,
    // Secretario 4, Servidor Designado 5 and Pregoeiro 6. Committee 1 is inserted out of CPF order
    // so that the order of the file can be seen.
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

    // The bidder list is kept apart from the proposals: supplier 4 is missing for bid 10 and
    // supplier 3 for bid 11, although both have proposals there.
    for (const char* v : {"(10, 1)", "(10, 2)", "(10, 3)", "(11, 2)", "(13, 4)"})
        c.execute(QStringLiteral("INSERT INTO PROLIC (NUMLIC, CODIF) VALUES ") + QLatin1String(v));

    // The last column tells a person ('C') from a firm ('J'), and the firm's opinion is the one
    // PRL leaves out.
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

// Reading the files back and checking records field by field, as the other writer tests do.
using dados_escritores::brancos;
using dados_escritores::conferePosicoes;
using dados_escritores::linhas;
using dados_escritores::mais;
using dados_escritores::Posicao;
using dados_escritores::texto;
using dados_escritores::trailer;

// The first 22 positions shared by the records that name a bid. processo must have six digits,
// since the fixed zeros in front complete the field of 12: 000012 becomes 000000000012.
inline std::vector<Posicao> chave(const char* tipo, const char* processo) {
    return {{"tipo", 1, 2, tipo},
            {"órgão", 3, 2, "02"},
            {"unidade", 5, 2, "01"},
            {"exercício", 7, 4, "2025"},
            {"processo", 11, 12, QStringLiteral("000000") + QLatin1String(processo)}};
}

// The prefeitura's address as the member and opinion records carry it, from position `inicio`.
inline std::vector<Posicao> endereco(int inicio) {
    // The block is 190 characters long, so the next field starts at inicio + 190: 386 in RPL,
    // where it starts at 196, and 333 in PRL, where it starts at 143.
    return {{"logradouro", inicio, 50, texto("RUA DAS FLORES, 100", 50)},
            {"setor", inicio + 50, 20, texto("CENTRO", 20)},
            {"cidade (nome da entidade)", inicio + 70, 20, texto("PREFEITURA MUNICIPAL", 20)},
            {"uf", inicio + 90, 2, "MS"},
            {"cep", inicio + 92, 8, "79900000"},
            {"fone", inicio + 100, 10, "6734311234"},
            {"email", inicio + 110, 80, texto("licitacao@prefeitura.ms.gov.br", 80)}};
}

// The monthly run of March of the prefeitura writing the bid files `codigos`, and the files it
// writes.
class LicitacaoFixture : public RunEscritoresFixture {
  protected:
    // ASSERT_EQ needs a function that returns void, and a failure returns from this one only. The
    // calling test goes on to its own checks, so a failed run can show further failures after the
    // first.
    void executaMarco(const QStringList& codigos, bool gerarLicitacao) {
        ASSERT_EQ(
            executaMensal(3, QStringLiteral("0001 - PREFEITURA MUNICIPAL"), codigos, QStringLiteral("02"),
                          [gerarLicitacao](OpcoesGeracao& o) { o.gerarLicitacao = gerarLicitacao; }),
            ExecucaoGeracao::Resultado::Concluido);
    }
    // The 0325 in the name is March 2025, the period executaMarco runs, so ABL is read from
    // BALANCETE/ABL0325.TXT. Files of another month need a different suffix.
    QByteArray bytesDe(const QString& codigo) {
        return arquivo(QStringLiteral("BALANCETE/") + codigo + QStringLiteral("0325.TXT"));
    }
};

}  // namespace licitacao_dados
