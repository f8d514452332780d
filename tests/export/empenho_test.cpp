/*
 * Runs the EMP and ANL writers on a small March 2025 data set and checks the commitments and
 * annulments they write. Most tests fill a database with preparaEmpenhos, run the month through
 * EmpenhoTest and read the files back from BALANCETE/. Where a stored reference file exists, the
 * bytes are compared with it first, and position checks then show which field is at issue.
 * Positions in Posicao tables count from 1, while the mid calls count from 0, so position 34 is
 * mid(33, ...). Many expected amounts and record numbers follow from the seed rows together, so
 * changing one row can move results in several tests.
 */
#include "export/writers/empenho.h"
#include "dados_escritores.h"
#include "export/escritores.h"
#include "export/registros_cruzados.h"
#include "platform/db/win1252.h"
#include "writer_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace dados_escritores;

// The prefeitura (entity 1, organ 02 and unit 01 on the window), March 2025.
// Budget items: 10 (programme 0001, function 04, sub-function 122, action 2001, element 339039,
// sub-element 01, source 100000, unit 01 with its expense authoriser); 11 (function 77 and
// sub-function 998 that the court does not know, no sub-element, source detail 999, unit 02 without
// authoriser);
// 20 of the câmara.
// Commitments of March:
//  12 (PK 1) under waiver of contract 1 (legal basis 03, blank justification), work 5, reinforced
//     by 200,00 in March (PK 2) and 300,00 in April (PK 3), description with a line break;
//  13 (PK 4) without contract, "MAT / SERV - CONCORRENCIA" without work, procedure on the commitment;
//  14 (PK 5) on item 11, contract 3 (unenforceability without bidding procedure), supplier without
//     document, work code 12345;
//  15 (PK 6) contract 2 (modality 13 with a justification), work 7 of the câmara.
// Not in EMP: 16 of February (PK 7), 17 of the câmara (PK 8).
// Commitment 20 (PK 20) of January, reinforced by 100,00 in February (PK 21) and 50,00 in April
// (PK 22).
// Annulments (negative movements) of March: PK 9 of 12 (25/03, work 5); PK 23 and PK 24 of 20 on
// 10/03 (work 5 on both), PK 25 of 20 on 12/03, PK 26 of 20 on 10/03 entered after PK 25; PK 27 of
// 14 (28/03); PK 28 of the câmara's 17.
void preparaEmpenhos(db::Connection& c) {
    // The base alone gives an empty month, as EmptyMonthWritesOnlyTheTrailers shows, so each
    // commitment and annulment in the files comes from the rows added below.
    preparaBaseGeracao(c);
    // The writers join these columns into single fields: category 3, group 3, modality 90 and
    // element 39 become "339039", and source group 1, code 00 and detail 000 become "100000".
    // prefixoItem10 and the record 11 checks repeat these values and must change with this row.
    c.execute(
        "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, PODER, ORGAO, UNIDADE, FUNCAO, SUBFUNCAO, PROGRAMA, "
        "PROJATIV, CATEGORIA, GRUPO, MODALIDADE, ELEMENTO, DESDOBRO, FONGRUPO, FONCODIGO, VINGRUPO) VALUES "
        "(10, 1, 'N', '01', '02', '01', '04', '122', '0001', '2001', '3', '3', '90', '39', '01', '1', '00', "
        "'000')");
    // Source 1, 00 and 999 joins to the 100999 quoted in the EMP log. A commitment on this item
    // brings out the function, sub-function, source and authoriser errors together, which keeps
    // those on item 10 free of them.
    c.execute(
        "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, PODER, ORGAO, UNIDADE, FUNCAO, SUBFUNCAO, PROGRAMA, "
        "PROJATIV, CATEGORIA, GRUPO, MODALIDADE, ELEMENTO, DESDOBRO, FONGRUPO, FONCODIGO, VINGRUPO) VALUES "
        "(11, 1, 'N', '01', '02', '02', '77', '998', '0001', '1002', '4', '4', '90', '51', NULL, '1', '00', "
        "'999')");
    c.execute(
        "INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA, PODER, ORGAO, UNIDADE, FUNCAO, SUBFUNCAO, PROGRAMA, "
        "PROJATIV, CATEGORIA, GRUPO, MODALIDADE, ELEMENTO, DESDOBRO, FONGRUPO, FONCODIGO, VINGRUPO) VALUES "
        "(20, 2, 'N', '02', '01', '01', '01', '031', '0002', '2002', '3', '3', '90', '39', '01', '1', '00', "
        "'000')");
    // The row matches item 10 on power, organ and unit, while item 11 differs in its unit and so
    // finds no authoriser. The CPF is stored with punctuation and is expected in the file as
    // eleven bare digits.
    c.execute(
        "INSERT INTO TABAUTORIZADOR (PODER, ORGAO, UNIDADE, NOME, CPF) VALUES "
        "('01', '02', '01', 'JOSÉ AUTORIZADOR DE DESPESAS', '529.982.247-25')");
    // CODTIP and the creditor type in the files are different codes: CODTIP 1 with a CNPJ is
    // written as type 2, and CODTIP 2 with a CPF as type 1.
    c.execute(
        "INSERT INTO DESFOR (CODIF, NOME, INSMF, CODTIP) VALUES "
        "(1, 'CONSTRUTORA ÁGUA BOA LTDA', '12.345.678/0001-95', '1')");
    c.execute(
        "INSERT INTO DESFOR (CODIF, NOME, INSMF, CODTIP) VALUES (2, 'MARIA PEREIRA', '153.509.460-56', '2')");
    // With neither type nor document, this supplier is expected as type 1 followed by fourteen
    // zeros.
    c.execute("INSERT INTO DESFOR (CODIF, NOME) VALUES (3, 'FORNECEDOR SEM DOCUMENTO')");
    // Each value needs reshaping: NPROLI 123.456 loses its point and is padded to 20 digits,
    // PROCLIC 000045/25 splits into 00000045 and year 2025, and instrument 7 becomes 007.
    c.execute(
        "INSERT INTO CONTRATOS (CODIGO, EMPRESA, MODALIDADE_LIC, FUNDAMENTACAOLEGAL, JUSTIFICATIVA, "
        "RAZAOESCOLHA, NPROLI, PROCLIC, NUM_INSTRCONTRATO, TIPOCO) VALUES "
        "(1, 1, '10', '03', '', 'MENOR PREÇO', '123.456', '000045/25', '7', '01')");
    c.execute(
        "INSERT INTO CONTRATOS (CODIGO, EMPRESA, MODALIDADE_LIC, FUNDAMENTACAOLEGAL, JUSTIFICATIVA, "
        "RAZAOESCOLHA, PROCLIC, TIPOCO) VALUES "
        "(2, 1, '13', '01', 'JUSTIFICATIVA QUE NAO VAI', 'RAZAO QUE NAO VAI', '000099/25', '02')");
    // PROCLIC, instrument number and TIPOCO are left out on purpose: the procedure and its year
    // come out as zeros, with an error in the log, the instrument as 001 and the subject as 99.
    c.execute(
        "INSERT INTO CONTRATOS (CODIGO, EMPRESA, MODALIDADE_LIC, FUNDAMENTACAOLEGAL, JUSTIFICATIVA, "
        "RAZAOESCOLHA) VALUES (3, 1, '11', '02', 'FORNECEDOR EXCLUSIVO', 'UNICO NO MERCADO')");
    c.execute("INSERT INTO CADOBRA (SEQUENCIAL, ANO, EMPRESA, DESCRICAO) VALUES (5, 2024, 1, 'ESCOLA')");
    // This work belongs to entity 2, yet commitment 15 of entity 1 refers to it, which provokes
    // the "não existe no Cadastro de Obras" error.
    c.execute("INSERT INTO CADOBRA (SEQUENCIAL, ANO, EMPRESA, DESCRICAO) VALUES (7, 2023, 2, 'PLENÁRIO')");

    // PKEMPA is NULL on an original commitment and holds the original's PKEMP on a movement of it.
    // A movement with REFORCO 'S' adds to the commitment's amount; one with 'N' and a negative
    // VADEM is an annulment and goes to ANL.
    const char* despes =
        "INSERT INTO DESPES (PKEMP, PKEMPA, NEMPG, FICHA, CODIF, DATAE, VADEM, REFORCO, LICIT, PROCLIC, "
        "PROC, CONTRATO, CODOBRA, PRODU) VALUES ";
    auto d = [&](const char* valores) {
        // The column list is plain ASCII, but the values hold accented text in UTF-8. Reading them
        // as Latin-1 would turn each accented letter into two wrong characters and shift the
        // fixed-width comparisons.
        c.execute(QString::fromLatin1(despes) + QString::fromUtf8(valores));
    };
    // ASCII_CHAR(13) and ASCII_CHAR(10) put a real line break into the stored text. EMP must drop
    // it without leaving a space, hence "MATERIALDE" in the expected description; a break left in
    // would split the fixed-width record in two.
    d("(1, NULL, 12, 10, 1, '2025-03-05', 1000.00, 'N', 'DISPENSA', NULL, NULL, 1, 5, "
      "'AQUISIÇÃO DE MATERIAL' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'DE CONSTRUÇÃO')");
    d("(2, 1, 12, 10, 1, '2025-03-20', 200.00, 'S', NULL, NULL, NULL, NULL, NULL, 'REFORÇO')");
    d("(3, 1, 12, 10, 1, '2025-04-02', 300.00, 'S', NULL, NULL, NULL, NULL, NULL, 'REFORÇO DE ABRIL')");
    // REFORCO is NULL here instead of 'N', and the commitment must still count as an original.
    // Without a contract, PROCLIC and PROC of this row supply procedure 00000077 of 2024 and
    // process 5555.
    d("(4, NULL, 13, 10, 2, '2025-03-06', 250.55, NULL, 'MAT / SERV - CONCORRENCIA', '000077/24', '5.555', "
      "NULL, NULL, 'SERVIÇOS DE LIMPEZA')");
    d("(5, NULL, 14, 11, 3, '2025-03-07', 99.90, 'N', 'DISPENSA', NULL, NULL, 3, 12345, 'PEÇAS')");
    d("(6, NULL, 15, 10, 2, '2025-03-08', 10.00, 'N', NULL, NULL, NULL, 2, 7, 'CONSULTORIA')");
    d("(7, NULL, 16, 10, 2, '2025-02-10', 70.00, 'N', NULL, NULL, NULL, NULL, NULL, 'DE FEVEREIRO')");
    d("(8, NULL, 17, 20, 2, '2025-03-10', 80.00, 'N', NULL, NULL, NULL, NULL, NULL, 'DA CÂMARA')");
    d("(9, 1, 12, 10, 1, '2025-03-25', -300.00, 'N', NULL, NULL, NULL, NULL, 5, 'ANULAÇÃO DO 12')");
    // A January commitment stays out of March's EMP, but its annulments of March belong in ANL
    // with its own date and its amount so far, 1000,00 + 100,00 = 1100,00.
    d("(20, NULL, 20, 10, 1, '2025-01-15', 1000.00, 'N', NULL, NULL, NULL, NULL, 5, 'OBRA DA ESCOLA')");
    d("(21, 20, 20, 10, 1, '2025-02-15', 100.00, 'S', NULL, NULL, NULL, NULL, 5, 'REFORÇO FEV')");
    d("(22, 20, 20, 10, 1, '2025-04-15', 50.00, 'S', NULL, NULL, NULL, NULL, 5, 'REFORÇO ABR')");
    d("(23, 20, 20, 10, 1, '2025-03-10', -300.00, 'N', NULL, NULL, NULL, NULL, 5, 'ANULAÇÃO A')");
    d("(24, 20, 20, 10, 1, '2025-03-10', -50.00, 'N', NULL, NULL, NULL, NULL, 5, 'ANULAÇÃO B')");
    // PK 25 is dated after PK 26 but entered before it, so ordering by key alone would misplace
    // them. Neither has a work of its own, and neither gets a record 12 although commitment 20
    // names work 5: the annulment's own CODOBRA decides.
    d("(25, 20, 20, 10, 1, '2025-03-12', -25.00, 'N', NULL, NULL, NULL, NULL, NULL, 'ANULAÇÃO C')");
    d("(26, 20, 20, 10, 1, '2025-03-10', -10.00, 'N', NULL, NULL, NULL, NULL, NULL, 'ANULAÇÃO D')");
    d("(27, 5, 14, 11, 3, '2025-03-28', -9.90, 'N', NULL, NULL, NULL, NULL, NULL, 'ANULAÇÃO DO 14')");
    d("(28, 8, 17, 20, 2, '2025-03-28', -8.00, 'N', NULL, NULL, NULL, NULL, NULL, 'ANULAÇÃO DA CÂMARA')");

    // Accounting entries of March keyed by the commitments.
    const char* condia = "INSERT INTO CONDIA_TCE (SEQUENCIA, UG, DATAE, EVENTO, PKEMP) VALUES ";
    // Entries 101 and 102 share commitment PK 1 and differ in their event, which isolates the
    // "2.R" condition. Entry 104 points at annulment PK 23, not at commitment 20 itself, and so
    // must receive a key from ANL.
    for (const char* v : {"(101, 1, '2025-03-05', '2.R.1.01', 1)", "(102, 1, '2025-03-05', '1.X.1', 1)",
                          "(103, 1, '2025-03-06', '2.R.1.01', 4)", "(104, 1, '2025-03-10', '2.R.2.01', 23)"})
        c.execute(QString::fromLatin1(condia) + QString::fromLatin1(v));
}

// Gives the 33 leading positions shared by the records 10, 11 and 12 of both files for a
// commitment on item 10. Action 2001 is split here into nature 2 and project 001. Fields of a
// record's own start at position 34.
std::vector<Posicao> prefixoItem10(const char* tipo, const char* empenho) {
    return {{"tipo", 1, 2, tipo},         {"programa", 3, 4, "0001"}, {"órgão", 7, 2, "02"},
            {"unidade", 9, 2, "01"},      {"função", 11, 2, "04"},    {"subfunção", 13, 3, "122"},
            {"natureza", 16, 1, "2"},     {"projeto", 17, 3, "001"},  {"elemento", 20, 6, "339039"},
            {"subelemento", 26, 2, "01"}, {"empenho", 28, 6, empenho}};
}

// Builds an expected log row. The parameter names mislead: arquivo takes the field caption and
// tipoArquivo the file name, so erro("Código Função", 6, ..., "EMP0325.TXT") gives "ERRO |
// EMP0325.TXT | Código Função | 6 | ...". The number is that of the record within the file.
std::string erro(const char* arquivo, int registro, const QString& descricao, const char* tipoArquivo) {
    return QStringLiteral("ERRO | %1 | %2 | %3 | %4")
        .arg(QString::fromUtf8(tipoArquivo), QString::fromUtf8(arquivo))
        .arg(registro)
        .arg(descricao)
        .toStdString();
}
// Takes descriptions that are plain literals and decodes them as UTF-8; descriptions joined with a
// QString go to the overload above.
std::string erro(const char* arquivo, int registro, const char* descricao, const char* tipoArquivo) {
    return erro(arquivo, registro, QString::fromUtf8(descricao), tipoArquivo);
}

class EmpenhoTest : public RunEscritoresFixture {
  protected:
    // Both writers are registered on each call, and codigos chooses which of them run. ASSERT_EQ
    // needs a void function and leaves this helper alone, so after a failed run the calling test
    // still goes on to read the files. Each call also replaces any writer a test had put under EMP
    // or ANL.
    void mensal(const QStringList& codigos, const std::function<void(OpcoesGeracao&)>& ajusta = {}) {
        escritoresTeste_["EMP"] = Gera_EMP;
        escritoresTeste_["ANL"] = Gera_ANL;
        ASSERT_EQ(executaMensal(3, QStringLiteral("0001 - PREFEITURA MUNICIPAL"), codigos,
                                QStringLiteral("02"), ajusta),
                  ExecucaoGeracao::Resultado::Concluido);
    }
    QStringList linhasDe(const char* nome) { return linhas(arquivo(QStringLiteral("BALANCETE/") + nome)); }
};

TEST_F(EmpenhoTest, EmpWritesEachCommitmentWithItsSourceAndWork) {
    prepara(preparaEmpenhos);
    mensal({QStringLiteral("EMP")});
    const QByteArray bytes = arquivo(QStringLiteral("BALANCETE/EMP0325.TXT"));
    EXPECT_EQ(bytes, leGolden("empenho", QStringLiteral("EMP0325.TXT")));

    const QStringList l = linhas(bytes);
    // Commitments 12, 14 and 15 give three records each, 13 gives two because it has no work, and
    // the trailer makes 3 + 2 + 3 + 3 + 1 = 12.
    ASSERT_EQ(l.size(), 12);
    QStringList chaves;
    for (const QString& x : l) chaves << x.left(2) + u':' + x.mid(27, 6) + u':' + x.right(6);
    EXPECT_EQ(chaves,
              (QStringList{"10:000012:000001", "11:000012:000002", "12:000012:000003", "10:000013:000004",
                           "11:000013:000005", "10:000014:000006", "11:000014:000007", "12:000014:000008",
                           "10:000015:000009", "11:000015:000010", "12:000015:000011", "99:      :000012"}));

    // Commitment 12: waiver of contract 1, 1.000,00 + 200,00 of March.
    conferePosicoes(
        l[0], 979,
        mais(prefixoItem10("10", "000012"),
             {{"modalidade", 34, 2, "10"},
              {"fundamento", 36, 2, "03"},
              {"justificativa vazia", 38, 250, brancos(250)},
              {"razão", 288, 245, texto("MENOR PREÇO", 245)},
              {"procedimento", 533, 8, "00000045"},
              {"ano", 541, 4, "2025"},
              {"processo administrativo sem ponto", 545, 20, "00000000000000123456"},
              {"instrumento", 565, 3, "007"},
              {"assunto", 568, 2, "01"},
              {"constante", 570, 2, "01"},
              {"data", 572, 8, "05032025"},
              {"valor com o reforço do mês", 580, 13, "0000001200,00"},
              {"credor", 593, 50, texto("CONSTRUTORA ÁGUA BOA LTDA", 50)},
              {"tipo do credor", 643, 1, "2"},
              {"CNPJ", 644, 14, "12345678000195"},
              {"descrição sem quebra", 658, 255, texto("AQUISIÇÃO DE MATERIALDE CONSTRUÇÃO", 255)},
              {"CPF do autorizador", 913, 11, "52998224725"},
              {"autorizador", 924, 50, texto("JOSÉ AUTORIZADOR DE DESPESAS", 50)},
              {"linha", 974, 6, "000001"}}));
    // The single source carries the commitment's whole amount, 1000,00 + 200,00, the same as
    // record 10 but at position 40 instead of 580.
    conferePosicoes(l[1], 979,
                    mais(prefixoItem10("11", "000012"), {{"fonte", 34, 6, "100000"},
                                                         {"valor", 40, 13, "0000001200,00"},
                                                         {"brancos", 53, 921, brancos(921)},
                                                         {"linha", 974, 6, "000002"}}));
    // The year comes from ANO of CADOBRA, 2024, and not from the commitment's date, and work 5 is
    // padded to 0005.
    conferePosicoes(l[2], 979,
                    mais(prefixoItem10("12", "000012"), {{"unidade da obra", 34, 2, "01"},
                                                         {"obra", 36, 4, "0005"},
                                                         {"ano da obra", 40, 4, "2024"},
                                                         {"valor", 44, 13, "0000001200,00"},
                                                         {"brancos", 57, 917, brancos(917)},
                                                         {"linha", 974, 6, "000003"}}));

    // Fields 12 to 21 and 23 to 26 of the other commitments.
    struct Caso {
        // Index into l counted from 0: 3, 5 and 8 are the records 10 of commitments 13, 14 and 15.
        int linha;
        const char* modalidadeFundamento;  // positions 34-37
        QString dispensa;                  // positions 38-532
        // The 39 characters are procedure (8), year (4), administrative process (20), instrument
        // (3), subject (2) and constant (2). The cases below write one literal per field in this
        // order.
        QString procAteConstante;          // positions 533-571
        // The amount takes 13 characters, the creditor type 1 and the document 14. A CPF has 11
        // digits, so three zeros come before it.
        QString valorCredor;               // positions 580-592 and 643-657
    };
    const Caso casos[] = {
        // No contract: concurrence without work 07, procedure of the commitment, process 5.555.
        {3, "0700", brancos(495),
         "00000077"
         "2024"
         "00000000000000005555"
         "001"
         "99"
         "01",
         "0000000250,55"
         "1"
         "00015350946056"},
        // Unenforceability 11 without procedure: zeros; justification and reason written.
        {5, "1102", texto("FORNECEDOR EXCLUSIVO", 250) + texto("UNICO NO MERCADO", 245),
         "00000000"
         "0000"
         "00000000000000000000"
         "001"
         "99"
         "01",
         "0000000099,90"
         "1"
         "00000000000000"},
        // Modality 13: no legal basis, justification or reason even though the contract has them.
        {8, "1300", brancos(495),
         "00000099"
         "2025"
         "00000000000000000000"
         "001"
         "02"
         "01",
         "0000000010,00"
         "1"
         "00015350946056"},
    };
    for (const Caso& k : casos) {
        const QString& x = l[k.linha];
        EXPECT_EQ(x.mid(33, 4), k.modalidadeFundamento) << k.linha;
        EXPECT_EQ(x.mid(37, 495), k.dispensa) << k.linha;
        EXPECT_EQ(x.mid(532, 39), k.procAteConstante) << k.linha;
        EXPECT_EQ(x.mid(579, 13) + x.mid(642, 15), k.valorCredor) << k.linha;
    }
    // Work 12345 is rejected and the câmara's work 7 is not found: unit and work stay zeros.
    EXPECT_EQ(l[7].mid(33, 10), "0000000000");
    // The ten characters are unit, work and year. Work 7 keeps the year 2023 of its row, while the
    // rejected 12345 has zeros there too.
    EXPECT_EQ(l[10].mid(33, 10), "0000002023");

    const char* f = "EMP0325.TXT";
    const QString q = QStringLiteral("\"");
    // The whole log is compared in order, so an extra or moved row fails as well. Record 1 is
    // commitment 12, record 6 the record 10 of commitment 14, and records 8 and 11 are the work
    // records of 14 and 15. A record with an error is still written.
    EXPECT_EQ(
        log(),
        (std::vector<std::string>{
            erro("Justificativa para Contratação", 1, "A Justificativa para Contratação é Obrigatório", f),
            erro("Código Função", 6, "O código 77 de Função não existe na tabela oficial do TCE", f),
            erro("Código Sub Função", 6, "O código 998 de Sub Função não existe na tabela oficial do TCE", f),
            erro("Numero e Ano da Licitação", 6,
                 "Número do Procedimento Licitatório do Empenho: " + q + "14" + q +
                     "  não foi informado para esta modalidade. (Modalidade: " + q +
                     "11 - Inexigibilidade de Licitação" + q + ")",
                 f),
            erro("Nome do Responsável pelo Empenho", 6,
                 "O Nome do Responsável pelo Empenho 14 é Obrigatório. Unidade: PREFEITURA MUNICIPAL", f),
            erro("CPF do Responsável pelo Empenho", 6,
                 "O CPF do Responsável pelo Empenho 14 é Obrigatório. Unidade: PREFEITURA MUNICIPAL", f),
            // The field caption is cut to the log's 50 characters.
            erro("Código de Detalhamento das Fontes/Destinação de Re", 6,
                 "O código de Detalhamento da Fonte de Recursos  " + q + "100999 - (999)" + q +
                     " não existe na tabela oficial do TCE",
                 f),
            erro("Código da Obra", 8,
                 "O Código da Obra não pode conter mais que 4 Digitos. Empenho: " + q + "14" + q +
                     " - Obra: 12345",
                 f),
            erro("Código da Obra", 11,
                 "O Código da Obra não existe no Cadastro de Obras. Empenho: " + q + "15" + q + " - Obra: 7",
                 f),
        }));
}

TEST_F(EmpenhoTest, AnlWritesEachAnnulmentWithItsSourcesAndWorks) {
    prepara(preparaEmpenhos);
    mensal({QStringLiteral("ANL")});
    const QByteArray bytes = arquivo(QStringLiteral("BALANCETE/ANL0325.TXT"));
    EXPECT_EQ(bytes, leGolden("empenho", QStringLiteral("ANL0325.TXT")));

    const QStringList l = linhas(bytes);
    // PK 9, 23 and 24 have a work and give three records each, PK 25, 26 and 27 give two, and the
    // trailer one: 9 + 6 + 1 = 16. The câmara's PK 28 must add nothing.
    ASSERT_EQ(l.size(), 16);
    // Type, commitment, annulment date and number, line. Annulments of one commitment come by
    // date, so that the three of 10/03 are 001 to 003 and the one of 12/03 is 001 again.
    QStringList chaves;
    // The 17 characters join commitment (6), annulment date (8) and number (3). Commitment 14
    // follows 20, so the file is not in order of commitment number: the annulments on item 10 come
    // before the one on item 11.
    for (const QString& x : l) chaves << x.left(2) + u':' + x.mid(27, 17) + u':' + x.right(6);
    EXPECT_EQ(chaves,
              (QStringList{
                  "10:00001225032025001:000001", "11:00001225032025001:000002", "12:00001225032025001:000003",
                  "10:00002010032025001:000004", "11:00002010032025001:000005", "12:00002010032025001:000006",
                  "10:00002010032025002:000007", "11:00002010032025002:000008", "12:00002010032025002:000009",
                  "10:00002010032025003:000010", "11:00002010032025003:000011", "10:00002012032025001:000012",
                  "11:00002012032025001:000013", "10:00001428032025001:000014", "11:00001428032025001:000015",
                  "99:" + brancos(17) + ":000016"}));

    // Follows the common prefix in each annulment record, at positions 34 to 44, so the fields of
    // each record type begin at 45.
    const std::vector<Posicao> identidade = {{"data da anulação", 34, 8, "10032025"},
                                             {"número", 42, 3, "001"}};
    // Commitment 20: 1.000,00 of January with 100,00 of February (April's 50,00 not yet), 300,00 annulled.
    conferePosicoes(l[3], 349,
                    mais(mais(prefixoItem10("10", "000020"), identidade),
                         {{"data do empenho", 45, 8, "15012025"},
                          {"valor com reforços até o mês", 53, 13, "0000001100,00"},
                          {"valor anulado positivo", 66, 13, "0000000300,00"},
                          {"credor", 79, 50, texto("CONSTRUTORA ÁGUA BOA LTDA", 50)},
                          {"tipo do credor", 129, 1, "2"},
                          {"CNPJ", 130, 14, "12345678000195"},
                          {"descrição da anulação", 144, 200, texto("ANULAÇÃO A", 200)},
                          {"linha", 344, 6, "000004"}}));
    // The commitment amount here is the original 1000,00, whereas record 10 shows 1100,00 with
    // February's reinforcement. The two expectations differ by record type and should not be made
    // equal.
    conferePosicoes(l[4], 349,
                    mais(mais(prefixoItem10("11", "000020"), identidade),
                         {{"fonte", 45, 6, "100000"},
                          {"valor do empenho sem reforço", 51, 13, "0000001000,00"},
                          {"valor anulado", 64, 13, "0000000300,00"},
                          {"brancos", 77, 267, brancos(267)},
                          {"linha", 344, 6, "000005"}}));
    conferePosicoes(
        l[5], 349,
        mais(mais(prefixoItem10("12", "000020"), identidade), {{"unidade", 45, 2, "01"},
                                                               {"obra", 47, 4, "0005"},
                                                               {"ano da obra", 51, 4, "2024"},
                                                               {"valor anulado", 55, 13, "0000000300,00"},
                                                               {"brancos", 68, 276, brancos(276)},
                                                               {"linha", 344, 6, "000006"}}));
    // Commitment 12: its March reinforcement counts; supplier without document on 14.
    EXPECT_EQ(l[0].mid(52, 26), "0000001200,000000000300,00");
    // Index 13 is the record 10 of commitment 14's annulment: 99,90 committed and 9,90 annulled,
    // then type 1 and fourteen zeros for the missing document.
    EXPECT_EQ(l[13].mid(52, 26) + l[13].mid(128, 15),
              "0000000099,900000000009,90"
              "100000000000000");

    const char* f = "ANL0325.TXT";
    // Item 11 gives two errors here against more in EMP: the unknown source detail and the missing
    // authoriser are not reported by ANL.
    EXPECT_EQ(log(),
              (std::vector<std::string>{
                  erro("Código Função", 14, "O código 77 de Função não existe na tabela oficial do TCE", f),
                  erro("Código Sub Função", 14,
                       "O código 998 de Sub Função não existe na tabela oficial do TCE", f),
              }));
}

// A commitment whose reinforcements of the month take its total below zero is written with the
// total's absolute value; a reinforcement of another month does not count.
TEST_F(EmpenhoTest, EmpAmountIsTheAbsoluteTotalOfTheMonth) {
    // Clearing DESPES after the full preparation keeps the items and suppliers but leaves one
    // commitment: 100,00 - 150,25 = -50,25, written as 50,25. Were February's 500,00 counted, the
    // amount would be 449,75. PK 31 is negative yet has REFORCO 'S', so it lowers the total
    // instead of being an annulment.
    prepara([](db::Connection& c) {
        preparaEmpenhos(c);
        c.execute("DELETE FROM DESPES");
        for (const char* v : {"(30, NULL, 30, 10, 2, '2025-03-02', 100.00, 'N')",
                              "(31, 30, 30, 10, 2, '2025-03-03', -150.25, 'S')",
                              "(32, 30, 30, 10, 2, '2025-02-03', 500.00, 'S')"})
            c.execute(QStringLiteral(
                          "INSERT INTO DESPES (PKEMP, PKEMPA, NEMPG, FICHA, CODIF, DATAE, VADEM, REFORCO) "
                          "VALUES ") +
                      QString::fromLatin1(v));
    });
    mensal({QStringLiteral("EMP")});
    const QStringList l = linhasDe("EMP0325.TXT");
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[0].mid(579, 13), "0000000050,25");
    EXPECT_EQ(l[1].mid(39, 13), "0000000050,25");
}

TEST_F(EmpenhoTest, EmptyMonthWritesOnlyTheTrailers) {
    prepara(preparaBaseGeracao);
    mensal({QStringLiteral("EMP"), QStringLiteral("ANL")});
    // The trailer fills the full record width: 2 + 971 + 6 = 979 characters here and 2 + 341 + 6 =
    // 349 in ANL, followed by the line break. Its record number is 1 because it is the first line.
    EXPECT_EQ(arquivo(QStringLiteral("BALANCETE/EMP0325.TXT")),
              ("99" + brancos(971) + "000001\r\n").toLatin1());
    EXPECT_EQ(arquivo(QStringLiteral("BALANCETE/ANL0325.TXT")),
              ("99" + brancos(341) + "000001\r\n").toLatin1());
    EXPECT_TRUE(log().empty());
}

// The hidden commitment list restricts EMP to the numbers it holds; anything else in it never
// reaches the query. With the chart of accounts, each commitment's "2.R" entries are keyed to
// "04" and each annulment's to "05" + the first 33 characters of the record 10.
TEST_F(EmpenhoTest, CommitmentListAndAccountingEntryKeys) {
    prepara(preparaEmpenhos);
    struct Caso {
        const char* lista;
        QStringList empenhos;
    };
    // Spaces and semicolons are accepted, and 99 matches no commitment. In the third case the
    // piece after the comma is not a plain number and is dropped whole, so 15 does not appear. A
    // list with no usable number selects nothing; it does not fall back to all commitments.
    const Caso casos[] = {
        {"12,15", {"000012", "000015"}},
        {" 13 ; 99", {"000013"}},
        {"12,15) OR (1=1", {"000012"}},
        {"X", {}},
    };
    for (const Caso& caso : casos) {
        mensal({QStringLiteral("EMP")}, [&](OpcoesGeracao& o) { o.edit1 = QString::fromLatin1(caso.lista); });
        QStringList empenhos;
        // Counting the records 10 alone gives each commitment once, however many source and work
        // records follow it.
        for (const QString& x : linhasDe("EMP0325.TXT"))
            if (x.startsWith(QStringLiteral("10"))) empenhos << x.mid(27, 6);
        EXPECT_EQ(empenhos, caso.empenhos) << caso.lista;
    }

    std::map<QString, QString> chaves;
    auto guardaChaves = [&](ContextoGeracao& c) {
        for (const char* s : {"101", "102", "103", "104"})
            chaves[QString::fromLatin1(s)] =
                c.registros.Obter_Chave_Arquivo(QString::fromLatin1(s)).trimmed();
    };
    escritoresTeste_["EMP"] = Gera_EMP;
    // The keys are read inside the run, through the context's registers, right after Gera_ANL, so
    // EMP must come before ANL for its keys to be there. The writers are registered here by hand
    // because mensal would put the plain Gera_ANL back in place of this wrapper.
    escritoresTeste_["ANL"] = [&](ContextoGeracao& c) {
        Gera_ANL(c);
        guardaChaves(c);
    };
    ASSERT_EQ(executaMensal(3, QStringLiteral("0001 - PREFEITURA MUNICIPAL"),
                            {QStringLiteral("EMP"), QStringLiteral("ANL")}, QStringLiteral("02"),
                            [](OpcoesGeracao& o) { o.gerarPlanoConta = true; }),
              ExecucaoGeracao::Resultado::Concluido);
    const QStringList emp = linhasDe("EMP0325.TXT");
    const QStringList anl = linhasDe("ANL0325.TXT");
    ASSERT_GE(emp.size(), 4);
    ASSERT_GE(anl.size(), 4);
    // The first 33 characters end with the commitment number, so the key is "04", then "10", the
    // classification of item 10 and "000012". In ANL the cut falls before the annulment date and
    // number, which therefore stay out of the key.
    EXPECT_EQ(chaves["101"], "04" + emp[0].left(33));
    EXPECT_EQ(chaves["102"], "00");  // not an event "2.R"
    EXPECT_EQ(chaves["103"], "04" + emp[3].left(33));
    EXPECT_EQ(chaves["104"], "05" + anl[3].left(33));
}

}  // namespace
