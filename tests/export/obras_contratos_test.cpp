/*
 * Runs the COB and CON writers for March 2025 over seeded tables and checks the bytes they leave
 * in BALANCETE and the rows they leave in the log. Each test seeds through prepara, then generates
 * through mensal, then reads the file or the log; the later steps depend on what the earlier ones
 * left in the fixture. A whole-file comparison with a stored reference catches any change, while
 * the field tables, with positions counted from 1, show which field moved. The expected texts
 * repeat values of the two seed functions, so a changed row there needs the tables, the messages
 * and the reference files changed with it.
 */
#include "export/writers/obras_contratos.h"
#include "dados_escritores.h"
#include "export/escritores.h"
#include "platform/db/win1252.h"
#include "writer_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace dados_escritores;

// Works of the prefeitura (entity 1):
//   1: complete; two inspectors, linked 7 first and 3 second (3 is the one written);
//      latitude "-20.4697", quantity 150,6 (written 151), unit "M2";
//   12345: code of five digits, no address, a blank district, no inspector, no unit, no numbers;
//   3: inspector 5 without CPF, unit "2", address over 100 characters, district over 20;
//   4: inspector 6 without name and with a wrong CPF, unit "MX".
// Work 9 belongs to the câmara.
void preparaObras(db::Connection& c) {
    // The base rows alone are enough for a run that writes just the trailers, as the last test
    // shows; the rows below add works to that state.
    preparaBaseGeracao(c);
    // The blanks around the texts and the latitude must disappear before the widths are applied: "
    // -20.4697 " trims to 8 characters. The longitude has 9, so its last digit is lost and
    // "-54.6201" is what gets converted.
    c.execute(
        "INSERT INTO CADOBRA (SEQUENCIAL, ANO, EMPRESA, DESCRICAO, LOCALIZACAO, BAIRRO, LAT_INICIAL, "
        "LONG_INICIAL, QUANT, UNIDADE) VALUES (1, 2024, 1, '  PAVIMENTAÇÃO DA RUA DAS ACÁCIAS ', "
        "'  RUA DAS ACÁCIAS, S/N', 'CENTRO', ' -20.4697 ', '-54.62015', 150.60, ' M2 ')");
    // A district of three blanks is reported as empty, the same as the address, which is left null
    // here.
    c.execute(
        "INSERT INTO CADOBRA (SEQUENCIAL, ANO, EMPRESA, DESCRICAO, BAIRRO) VALUES "
        "(12345, 2025, 1, 'PONTE', '   ')");
    // "AVENIDA " plus 100 X makes 108 characters, so the cut at 100 keeps the 8 of the prefix and
    // 92 X.
    c.execute(QStringLiteral("INSERT INTO CADOBRA (SEQUENCIAL, ANO, EMPRESA, DESCRICAO, LOCALIZACAO, BAIRRO, "
                             "QUANT, UNIDADE) VALUES (3, 2025, 1, 'ESCOLA', 'AVENIDA ") +
              QString(100, u'X') + QStringLiteral("', 'JARDIM DAS PALMEIRAS DO SUL', 12, '2')"));
    // "MX" has the right width but is not an accepted unit: it is logged and still reaches the
    // file.
    c.execute(
        "INSERT INTO CADOBRA (SEQUENCIAL, ANO, EMPRESA, DESCRICAO, LOCALIZACAO, BAIRRO, QUANT, UNIDADE) "
        "VALUES (4, 2025, 1, 'CRECHE', 'RUA B', 'VILA NOVA', 1, 'MX')");
    // This work has an address, a district, a unit and an inspector, so its entity is what keeps
    // it out of the file.
    c.execute(
        "INSERT INTO CADOBRA (SEQUENCIAL, ANO, EMPRESA, DESCRICAO, LOCALIZACAO, BAIRRO, QUANT, UNIDADE) "
        "VALUES (9, 2025, 2, 'PLENÁRIO', 'RUA C', 'CENTRO', 1, '01')");
    // Inspector 6 has a name of two blanks, which counts as no name. These rows go through
    // fromUtf8 because of the accents; the links below are plain ASCII, so fromLatin1 is enough.
    for (const char* f :
         {"(7, 'JOÃO DA SILVA FISCAL', '153.509.460-56')", "(3, 'ANA MARIA FISCAL', '529.982.247-25')",
          "(5, 'PEDRO SEM CPF', NULL)", "(6, '  ', '123.456.789-00')"})
        c.execute(QStringLiteral("INSERT INTO CADFISCAL (CODIGO, NOME, CPF) VALUES ") + QString::fromUtf8(f));
    // Work 1 is linked to 7 before 3, so taking the first link inserted would give JOÃO instead of
    // the expected ANA MARIA. Work 12345 gets no link at all.
    for (const char* l : {"(1, 7)", "(1, 3)", "(3, 5)", "(4, 6)", "(9, 7)"})
        c.execute(QStringLiteral("INSERT INTO CADOBRAFISCAL (NUMOBRA, NUMFISCAL) VALUES ") +
                  QString::fromLatin1(l));
}

// Contracts of the prefeitura for March 2025 (suppliers 1 a company, 2 a person):
//   1234: signed 05/03 (waiver 10, basis 03, justification and reason given), work 1 as sub-subject
//         99; in March two increases (+5.000,00 on 10/03, +1.000,00 on 20/03) and an extension to
//         30/01/2026 (30 days beyond the term); an increase of April;
//   2: signed in 2024 (year "24"), modality 13 with basis and texts that are not written; in March a
//      rescission of -2.000,00 and a commitment on work 2 without sub-subject;
//   3: signed 20/03, unenforceability 11 without basis, texts and procedure, no supplier, revenue
//      contract ("R") rescinded by -500,00;
//   12345: signed 25/03 without modality, an increase of +777,00 in March (its first four
//          characters are those of 1234);
//   7: signed 26/03 with modality "1" and no basis.
// Not in the file: contract 5 of the câmara, contract 6 signed in February without amendments in March.
void preparaContratos(db::Connection& c) {
    preparaBaseGeracao(c);
    // The person type is turned round on output: CODTIP '1', a company, is written as "2", and
    // CODTIP '2', a person, as "1".
    c.execute(
        "INSERT INTO DESFOR (CODIF, NOME, INSMF, CODTIP) VALUES "
        "(1, 'CONSTRUTORA ÁGUA BOA LTDA', '12.345.678/0001-95', '1')");
    // A CPF has 11 digits and the field 14, so it is expected with three zeros on the left:
    // 00015350946056.
    c.execute(
        "INSERT INTO DESFOR (CODIF, NOME, INSMF, CODTIP) VALUES (2, 'MARIA PEREIRA', '153.509.460-56', '2')");
    // The works' years differ from those of the contracts that use them, so a record 11 that took
    // the contract's year for the work would fail.
    c.execute("INSERT INTO CADOBRA (SEQUENCIAL, ANO, EMPRESA, DESCRICAO) VALUES (1, 2024, 1, 'ESCOLA')");
    c.execute("INSERT INTO CADOBRA (SEQUENCIAL, ANO, EMPRESA, DESCRICAO) VALUES (2, 2023, 1, 'PONTE')");
    // Ficha 10 belongs to entity 1 and ficha 20 to entity 2; the commitment of contract 5 is the
    // one that uses ficha 20.
    c.execute("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA) VALUES (10, 1, 'N')");
    c.execute("INSERT INTO DESDIS (FICHA, EMPRESA, EXTRA) VALUES (20, 2, 'N')");
    // The punctuation matters here: NPROLI '123.456/2025' becomes its digits padded to 20, and
    // PROCLIC '000045/25' splits into number 00000045 and year 2025.
    c.execute(
        "INSERT INTO CONTRATOS (CODIGO, EMPRESA, CODIF, ANO, OBJETO, TIPOCO, TIPOCOOBRA, DTASSI, DTPUBL, "
        "VIGENI, VIGENF, VALCON, MODALIDADE_LIC, FUNDAMENTACAOLEGAL, JUSTIFICATIVA, RAZAOESCOLHA, NPROLI, "
        "PROCLIC, NUMOBRA, NUM_INSTRCONTRATO) VALUES "
        "(1234, 1, 1, '2025', 'CONSTRUÇÃO DA ESCOLA MUNICIPAL', '01', '99', '2025-03-05', '2025-03-06', "
        "'2025-03-05', '2025-12-31', 100000.00, '10', '03', 'EMERGÊNCIA NA REDE', 'MENOR PREÇO', "
        "'123.456/2025', '000045/25', 1, '7')");
    // EMPENHADOANT is 3000 while the contract is worth 3500 and its March commitment is 100, so
    // the 3000 expected in record 23 can be told apart from the other amounts.
    c.execute(
        "INSERT INTO CONTRATOS (CODIGO, EMPRESA, CODIF, ANO, OBJETO, TIPOCO, TIPOCOOBRA, DTASSI, VIGENF, "
        "VALCON, MODALIDADE_LIC, FUNDAMENTACAOLEGAL, JUSTIFICATIVA, RAZAOESCOLHA, PROCLIC, NUMOBRA, "
        "EMPENHADOANT) VALUES "
        "(2, 1, 2, '24', 'CONSULTORIA', '02', NULL, '2024-11-10', '2025-11-10', 3500.00, '13', '01', "
        "'NAO VAI', 'NAO VAI', '000099/24', 2, 3000.00)");
    // SALDOARRECADADO (700) and EMPENHADO (50) differ on purpose of the check: type "R" must put
    // 700 where an expense contract puts its committed amount.
    c.execute(
        "INSERT INTO CONTRATOS (CODIGO, EMPRESA, ANO, OBJETO, TIPOCO, TIPO_CONTRATO, DTASSI, VALCON, "
        "MODALIDADE_LIC, SALDOARRECADADO, EMPENHADO) VALUES "
        "(3, 1, '2025', 'CESSÃO DE ESPAÇO', '03', 'R', '2025-03-20', 900.00, '11', 700.00, 50.00)");
    // The value of 10 is small so that a total mixed up with contract 1234 is plain to see: 10 +
    // 777 must give 787.
    c.execute(
        "INSERT INTO CONTRATOS (CODIGO, EMPRESA, CODIF, ANO, OBJETO, DTASSI, VALCON) VALUES "
        "(12345, 1, 1, '2025', 'REFORMA', '2025-03-25', 10.00)");
    // PROCLIC is filled in, so the missing basis is the one thing the log is expected to report
    // for this contract.
    c.execute(
        "INSERT INTO CONTRATOS (CODIGO, EMPRESA, CODIF, ANO, OBJETO, DTASSI, MODALIDADE_LIC, PROCLIC) VALUES "
        "(7, 1, 2, '2025', 'LIMPEZA', '2025-03-26', '1', '000001/25')");
    // Signed inside March, so the entity alone excludes it.
    c.execute(
        "INSERT INTO CONTRATOS (CODIGO, EMPRESA, CODIF, ANO, OBJETO, DTASSI) VALUES "
        "(5, 2, 1, '2025', 'DA CÂMARA', '2025-03-10')");
    // Its signature is in February and its amendment, seeded below, in April; neither date falls
    // in the month generated.
    c.execute(
        "INSERT INTO CONTRATOS (CODIGO, EMPRESA, CODIF, ANO, OBJETO, DTASSI) VALUES "
        "(6, 1, 1, '2025', 'DE FEVEREIRO', '2025-02-10')");
    const QString aditamento = QStringLiteral(
        "INSERT INTO CONTRATOSADITAMENTO (CONTRATO, TERMO, TIPOHIST, DTLAN, DATAENCERRAMENTO, VALOR) "
        "VALUES ");
    // T002 comes before T001 so that the output cannot follow the order of insertion. TERMO mixes
    // a letter with digits, and the digits alone are written: 'A12' becomes 0012. The rows of
    // April must neither appear nor count in the updated values.
    for (const char* a : {"(1234, 'T002', 'ACRÉSCIMO', '2025-03-20', NULL, 1000.00)",
                          "(1234, 'T001', 'ACRÉSCIMO', '2025-03-10', NULL, 5000.00)",
                          "(1234, 'P003', 'Prorrogação de prazo', '2025-03-25', '2026-01-30', NULL)",
                          "(1234, 'T004', 'ACRÉSCIMO', '2025-04-02', NULL, 300.00)",
                          "(2, 'R0001', 'RESCISÃO', '2025-03-15', NULL, -2000.00)",
                          "(3, 'R1', 'RESCISÃO', '2025-03-28', NULL, -500.00)",
                          "(12345, 'A12', 'ACRÉSCIMO', '2025-03-27', NULL, 777.00)",
                          "(6, 'T9', 'ACRÉSCIMO', '2025-04-10', NULL, 1.00)"})
        c.execute(aditamento + QString::fromUtf8(a));
    const QString despes =
        QStringLiteral("INSERT INTO DESPES (PKEMP, NEMPG, FICHA, DATAE, VADEM, CONTRATO) VALUES ");
    // Contracts 3 and 7 get no commitment and are still expected in the file, so a commitment is
    // not a condition for a contract to be written.
    for (const char* d : {"(1, 1, 10, '2025-03-05', 1000.00, 1234)", "(2, 2, 10, '2025-03-07', 500.00, 1234)",
                          "(3, 3, 10, '2025-03-08', 100.00, 2)", "(4, 4, 10, '2025-02-08', 100.00, 12345)",
                          "(5, 5, 20, '2025-03-08', 100.00, 5)"})
        c.execute(despes + QString::fromLatin1(d));
}

// One field of a record: its name, first position (from 1), width and expected text.
struct Campo {
    // Used in failure messages, never compared with the file.
    const char* nome;
    int inicio, largura;
    // A plain literal converts to QString from UTF-8, so accented letters count as one position
    // each when the size is checked against the width.
    QString valor;
};

// The fields must follow one another from position 1 to the end of the line.
void confereLayout(const QString& linha, const std::vector<Campo>& campos) {
    // Position where the next field has to start if the table has no gap and no overlap.
    int posicao = 1;
    for (const Campo& c : campos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(c.inicio, posicao);
        // The expected text has to include its own padding. Without this check a short value would
        // be blamed on the writer instead of on the table.
        EXPECT_EQ(c.valor.size(), c.largura);
        EXPECT_EQ(linha.mid(c.inicio - 1, c.largura), c.valor);
        // Advances from the declared start, so a wrong position is reported near the field
        // concerned and not for the whole rest of the table.
        posicao = c.inicio + c.largura;
    }
    // After the last field posicao is one past the end: for COB 319 + 6 = 325, hence a line of
    // 324. This also catches extra characters after the last field.
    EXPECT_EQ(posicao - 1, linha.size());
}

// Lets a test append the fields of one record type to the shared key from inicioCon. The left side
// is taken by value, so the caller's vector stays as it was.
std::vector<Campo> operator+(std::vector<Campo> a, const std::vector<Campo>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Record type and the contract key of every CON record (positions 1-31).
std::vector<Campo> inicioCon(const char* tipo, const char* numero, const char* ano) {
    // The number must come already padded to 20 digits and the year to 4, or confereLayout fails
    // on the width. The fields appended to this list start at position 32.
    return {{"tipo", 1, 2, tipo},        {"órgão", 3, 2, "02"}, {"unidade", 5, 2, "01"},
            {"contrato", 7, 20, numero}, {"ano", 27, 4, ano},   {"indicador", 31, 1, "1"}};
}

// Builds one expected entry in the text form that log() returns. The description is inserted last,
// so a percent sign followed by a digit inside it is not taken for another place marker.
std::string erro(const char* tipoArquivo, const char* campo, int linha, const char* descricao) {
    return QStringLiteral("ERRO | %1 | %2 | %3 | %4")
        .arg(QString::fromUtf8(tipoArquivo), QString::fromUtf8(campo))
        .arg(linha)
        .arg(QString::fromUtf8(descricao))
        .toStdString();
}

// Checks single fields of several lines of a file.
struct CampoDaLinha {
    // One less than the record number that the file and the log show.
    int linha;  // from 0
    Campo campo;
};
void confereCampos(const QStringList& linhas, const std::vector<CampoDaLinha>& casos) {
    for (const CampoDaLinha& c : casos) {
        // Guards the index below. A failed ASSERT leaves this helper alone, so the calling test
        // goes on with its next statement.
        ASSERT_LT(c.linha, linhas.size());
        EXPECT_EQ(linhas[c.linha].mid(c.campo.inicio - 1, c.campo.largura), c.campo.valor)
            << "linha " << c.linha + 1 << ": " << c.campo.nome;
    }
}

// Adds to the shared fixture the registration of the two writers and the run for March. Derived
// tests call prepara before mensal, and mensal before bytesDe or log().
class ObrasContratosTest : public RunEscritoresFixture {
  protected:
    void mensal(const QStringList& codigos) {
        // Both writers are registered on each run; the list of codes passed in decides which files
        // are generated.
        escritoresTeste_["COB"] = Gera_COB;
        escritoresTeste_["CON"] = Gera_CON;
        // Month 3 is what gives the "0325" in the file names. ASSERT_EQ can be used here because
        // the function returns void; if it fails it ends mensal and not the test itself.
        ASSERT_EQ(executaMensal(3, QStringLiteral("0001 - PREFEITURA MUNICIPAL"), codigos),
                  ExecucaoGeracao::Resultado::Concluido);
    }
    QByteArray bytesDe(const char* nome) { return arquivo(QStringLiteral("BALANCETE/") + nome); }
};

// Covers the complete work field by field and the incomplete ones through the fields that differ.
// A work with bad data is still written, and its problems go to the log.
TEST_F(ObrasContratosTest, CobWritesEveryWorkOfTheEntityWithItsFirstInspector) {
    prepara(preparaObras);
    mensal({QStringLiteral("COB")});
    const QByteArray bytes = bytesDe("COB0325.TXT");
    EXPECT_EQ(bytes, leGolden("obras_contratos", QStringLiteral("COB0325.TXT")));

    const QStringList l = linhas(bytes);
    // Stops the test when the count differs, since the lines are indexed directly below. The works
    // come in order of code, not of insertion: 12345 was inserted second and is fourth.
    ASSERT_EQ(l.size(), 5);  // works 1, 3, 4 and 12345, then the trailer; not the câmara's work 9
    // Dropping the point turns "-20.4697" into "-204697", 7 characters, and one zero on the left
    // fills the 8. The zero therefore comes before the minus sign.
    confereLayout(l[0], {{"tipo", 1, 2, "10"},
                         {"órgão", 3, 2, "02"},
                         {"unidade", 5, 2, "01"},
                         {"obra", 7, 4, "0001"},
                         {"ano", 11, 4, "2024"},
                         {"descrição aparada", 15, 100, texto("PAVIMENTAÇÃO DA RUA DAS ACÁCIAS", 100)},
                         {"latitude sem ponto", 115, 8, "0-204697"},
                         {"longitude nos 8 primeiros", 123, 8, "0-546201"},
                         {"unidade de medida", 131, 2, "M2"},
                         {"quantidade arredondada", 133, 5, "00151"},
                         {"endereço aparado", 138, 100, texto("RUA DAS ACÁCIAS, S/N", 100)},
                         {"bairro", 238, 20, texto("CENTRO", 20)},
                         {"fiscal de menor código", 258, 50, texto("ANA MARIA FISCAL", 50)},
                         {"CPF do mesmo fiscal", 308, 11, "52998224725"},
                         {"linha", 319, 6, "000001"}});
    confereCampos(l, {{1, {"unidade sem zeros", 131, 2, "2 "}},
                      {1, {"endereço cortado em 100", 138, 100, "AVENIDA " + QString(92, u'X')}},
                      {1, {"bairro cortado em 20", 238, 20, "JARDIM DAS PALMEIRAS"}},
                      {1, {"fiscal sem CPF", 258, 61, texto("PEDRO SEM CPF", 50) + "00000000000"}},
                      {2, {"unidade inválida gravada", 131, 2, "MX"}},
                      {2, {"fiscal sem nome", 258, 61, brancos(50) + "12345678900"}},
                      {3,
                       {"código longo não cortado", 7, 4 + 1 + 4,
                        "12345"
                        "2025"}},
                      {3, {"sem posição, unidade, quantidade", 116, 23, "0000000000000000  00000"}},
                      {3, {"sem endereço, bairro, fiscal", 139, 181, brancos(170) + "00000000000"}},
                      {4, {"trailer", 1, 2, "99"}}});
    // The fourth line is left out because the long code makes it 325 characters.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(l[i].size(), 324);
    // The trailer's number counts the trailer itself: four works give 000005.
    EXPECT_EQ(l[4], "99" + brancos(316) + "000005");

    const char* arq = "COB0325.TXT";
    // Entries follow the lines of the file, and the checks on a work's data come before the
    // complaint about a field that overflows. The longitude is quoted as "-54.6201", already cut
    // to 8 characters, and not as it is stored.
    EXPECT_EQ(
        log(),
        (std::vector<std::string>{
            // The signed coordinates of work 1 go out as the kit writes them, with their "-".
            erro(arq, "10 – Cadastro de Obras em Andamento", 1,
                 "O campo numérico das posições 115 a 122 (tipo N, 8 posições) recebeu o valor \"-20.4697\", "
                 "que tem caracteres que não são dígitos, e foi gravado como \"0-204697\"; o Tribunal lê "
                 "esse campo como número."),
            erro(arq, "10 – Cadastro de Obras em Andamento", 1,
                 "O campo numérico das posições 123 a 130 (tipo N, 8 posições) recebeu o valor \"-54.6201\", "
                 "que tem caracteres que não são dígitos, e foi gravado como \"0-546201\"; o Tribunal lê "
                 "esse campo como número."),
            erro(arq, "CPF do Fiscal de Obra", 2, "O CPF do Fiscal de Obra não pode ser vazio. Obra: 3"),
            erro(arq, "Nome do Fiscal de Obra", 3, "O Nome do Fiscal de Obra não pode ser vazio. Obra: 4"),
            erro(arq, "CPF do Fiscal de Obra", 3, "O CPF do Fiscal de Obra é inválido. Obra: 4"),
            erro(arq, "Unidade de Medida", 3, "A Unidade de Medida da Obra é Inválida. Obra: 4"),
            erro(arq, "Código da Obra", 4,
                 "O Código da Obra não pode conter mais que 4 Digitos. Obra: 12345"),
            erro(arq, "Endereço da Obra", 4, "O Endereço da Obra não pode ser vazio. Obra: 12345"),
            erro(arq, "Bairro da Obra", 4, "O Bairro da Obra não pode ser vazio. Obra: 12345"),
            erro(arq, "Fiscal de Obra", 4, "O Fiscal de Obra precisa ser cadastrado para a Obra: 12345"),
            erro(arq, "Unidade de Medida", 4, "A Unidade de Medida da Obra não pode ser vazio. Obra: 12345"),
            erro(arq, "10 – Cadastro de Obras em Andamento", 4,
                 "O valor \"12345\" não cabe no campo de 4 posições (tipo N) e foi gravado como "
                 "\"12345\", o que quebra o leiaute do registro."),
        }));
    // Where the user goes to fix an inspector: the work's button, or the inspector register.
    std::vector<std::string> resolver;
    // The indexes follow the list above: 0 is the latitude of work 1, 2 the empty CPF of work 3, 3
    // the missing inspector name of work 4, and 6 the code with five digits. A new message before
    // these shifts them.
    for (const courttest::LogRow& r : courttest::logRows(*kit_)) resolver.push_back(r.resolver.toStdString());
    EXPECT_EQ(resolver[0], "Verifique o valor no cadastro de origem do registro.");
    EXPECT_EQ(resolver[2], "Contas > Cadastros Auxiliares > 15 - Cadastro de Fiscais de Obra");
    EXPECT_EQ(resolver[3],
              "Contas > Cadastros Auxiliares > 15 - Cadastro de Obras > Edite a Obra > Botão \"Fiscais\"");
    EXPECT_EQ(resolver[6], "Contas > Cadastros Auxiliares > 15 - Cadastro de Obras");
}

// Follows each contract through its group of records: 10 for the contract, 11 for its work, 21 for
// an extension, 22 for an increase and 23 for a rescission.
TEST_F(ObrasContratosTest, ConWritesEachContractWithItsWorksAndAmendmentsOfTheMonth) {
    prepara(preparaContratos);
    mensal({QStringLiteral("CON")});
    const QByteArray bytes = bytesDe("CON0325.TXT");
    EXPECT_EQ(bytes, leGolden("obras_contratos", QStringLiteral("CON0325.TXT")));

    const QStringList l = linhas(bytes);
    QStringList tipos;
    for (const QString& x : l) {
        // Unlike the work code in COB, a contract code over four characters is cut, so no line
        // outgrows the 939 positions.
        EXPECT_EQ(x.size(), 939) << x.left(2).toStdString();
        // Reduces each line to type, last four digits of the contract number and line number. The
        // number ends at position 26, so mid(22, 4) takes positions 23 to 26; in the trailer these
        // are blanks.
        tipos << x.left(2) + u':' + x.mid(22, 4) + u':' + x.right(6);
    }
    // Contracts go by numeric code: 2, 3, 7, 1234, 12345. Within a contract the type comes first
    // and then the date, so the extension of 25/03 precedes the increases of 10/03 and 20/03.
    // Contracts 3, 7 and 12345 have no work and get no record 11.
    EXPECT_EQ(tipos, (QStringList{"10:0002:000001", "11:0002:000002", "23:0002:000003", "10:0003:000004",
                                  "23:0003:000005", "10:0007:000006", "10:1234:000007", "11:1234:000008",
                                  "21:1234:000009", "22:1234:000010", "22:1234:000011", "10:1234:000012",
                                  "22:1234:000013", "99:    :000014"}));

    const char* chave1234 = "00000000000000001234";
    confereLayout(l[6],
                  inicioCon("10", chave1234, "2025") +
                      std::vector<Campo>{{"CNPJ", 32, 14, "12345678000195"},
                                         {"assinatura", 46, 8, "05032025"},
                                         {"publicação", 54, 8, "06032025"},
                                         {"início", 62, 8, "05032025"},
                                         {"fim", 70, 8, "31122025"},
                                         {"aditado no mês da assinatura", 78, 1, "1"},
                                         {"objeto", 79, 255, texto("CONSTRUÇÃO DA ESCOLA MUNICIPAL", 255)},
                                         {"valor", 334, 13, "0000100000,00"},
                                         {"credor", 347, 50, texto("CONSTRUTORA ÁGUA BOA LTDA", 50)},
                                         {"pessoa jurídica", 397, 1, "2"},
                                         {"modalidade", 398, 2, "10"},
                                         {"fundamento", 400, 2, "03"},
                                         {"justificativa", 402, 250, texto("EMERGÊNCIA NA REDE", 250)},
                                         {"razão", 652, 245, texto("MENOR PREÇO", 245)},
                                         {"procedimento", 897, 8, "00000045"},
                                         {"ano do procedimento", 905, 4, "2025"},
                                         {"processo administrativo", 909, 20, "00000000001234562025"},
                                         {"instrumento", 929, 3, "007"},
                                         {"assunto", 932, 2, "01"},
                                         {"linha", 934, 6, "000007"}});
    // Sub-subject 99 repeats the contract's object here, in a field of 200 positions instead of
    // the 255 of record 10.
    confereLayout(
        l[7], inicioCon("11", chave1234, "2025") +
                  std::vector<Campo>{{"subassunto", 32, 2, "99"},
                                     {"obra", 34, 4, "0001"},
                                     {"ano da obra", 38, 4, "2024"},
                                     {"objeto do 99", 42, 200, texto("CONSTRUÇÃO DA ESCOLA MUNICIPAL", 200)},
                                     {"brancos", 242, 692, brancos(692)},
                                     {"linha", 934, 6, "000008"}});
    // The term ended on 31/12/2025 and the new end is 30/01/2026, which gives 30 days.
    confereLayout(l[8], inicioCon("21", chave1234, "2025") +
                            std::vector<Campo>{{"termo", 32, 4, "0003"},
                                               {"data", 36, 8, "25032025"},
                                               {"dias além da vigência", 44, 4, "0030"},
                                               {"brancos", 48, 886, brancos(886)},
                                               {"linha", 934, 6, "000009"}});
    // The updated value is a running total: 100000 + 5000 = 105000 here, and 106000 after the
    // second increase. The April increase of 300 never enters it.
    confereLayout(l[9], inicioCon("22", chave1234, "2025") +
                            std::vector<Campo>{{"termo", 32, 4, "0001"},
                                               {"data", 36, 8, "10032025"},
                                               {"acréscimo", 44, 13, "0000005000,00"},
                                               {"decréscimo", 57, 13, "0000000000,00"},
                                               {"valor atualizado", 70, 13, "0000105000,00"},
                                               {"brancos", 83, 851, brancos(851)},
                                               {"linha", 934, 6, "000010"}});
    // The amendment is stored as -2000 and written without its sign. The year '24' is padded to
    // 0024 and not completed to 2024; the log reports it.
    confereLayout(l[2], inicioCon("23", "00000000000000000002", "0024") +
                            std::vector<Campo>{{"termo", 32, 4, "0001"},
                                               {"rescisão", 36, 8, "15032025"},
                                               {"rescisão outra vez", 44, 8, "15032025"},
                                               {"cancelado positivo", 52, 13, "0000002000,00"},
                                               {"empenhado", 65, 13, "0000003000,00"},
                                               {"brancos", 78, 856, brancos(856)},
                                               {"linha", 934, 6, "000003"}});

    confereCampos(l, {// Contract 2: signed in 2024, amended now; modality 13 writes neither basis nor texts.
                      {0, {"assinado antes e aditado no mês", 78, 1, "2"}},
                      {0, {"CPF do credor", 32, 14, "00015350946056"}},
                      {0, {"sem publicação nem início", 54, 16, brancos(16)}},
                      {0, {"pessoa física", 397, 1, "1"}},
                      {0, {"modalidade 13 sem fundamento nem textos", 398, 499, "1300" + brancos(495)}},
                      {0, {"sem instrumento", 929, 3, "000"}},
                      {1, {"obra sem subassunto", 32, 10, "0000022023"}},
                      {1, {"descrição só no 99", 42, 200, brancos(200)}},
                      // Contract 3: no supplier, no procedure; a revenue contract counts what it collected.
                      {3, {"sem fornecedor", 32, 14, "00000000000000"}},
                      {3, {"credor vazio", 347, 51, brancos(50) + "1"}},
                      {3, {"sem procedimento", 897, 12, "000000000000"}},
                      {4, {"arrecadado", 65, 13, "0000000700,00"}},
                      // Contract 12345: the first four characters of its code; its own increase only.
                      {11, {"código de 4 caracteres", 7, 20, chave1234}},
                      {11, {"sem modalidade", 398, 4, "0000"}},
                      {12, {"dígitos do termo", 32, 4, "0012"}},
                      {12, {"parte do seu valor", 44, 39, "0000000777,000000000000,000000000787,00"}},
                      {10, {"segundo acréscimo continua", 70, 13, "0000106000,00"}}});
    EXPECT_EQ(l[13], "99" + brancos(931) + "000014");
}

TEST_F(ObrasContratosTest, ConLogsTheMissingBiddingDataOfEachContract) {
    prepara(preparaContratos);
    mensal({QStringLiteral("CON")});
    const char* arq = "CON0325.TXT";
    // Contract 1234 has no entry, being complete. A contract without a modality gets that single
    // message and is not asked for the basis or the texts.
    EXPECT_EQ(
        log(),
        (std::vector<std::string>{
            erro(arq, "Ano do Contrato", 1, "O Ano do Contrato está Incorreto. Contrato: \"2\""),
            erro(arq, "Sub Assunto do Contrato", 2,
                 "O código do Sub Assunto do contrato não pode ficar em branco. Contrato: \"2\""),
            erro(arq, "Fundamento Legal", 4, "O Fundamento Legal é Obrigatório. Contrato: \"3\""),
            erro(arq, "Justificativa para Contratação", 4,
                 "A Justificativa para Contratação é Obrigatório. Contrato: \"3\""),
            erro(arq, "Razão da Escolha do Fornecedor", 4,
                 "A Razão da Escolha do Fornecedor é Obrigatório. Contrato: \"3\""),
            erro(arq, "Numero/Ano da Licitação do Contrato", 4,
                 "Numero/Ano da Licitação do Contrato é Obrigatório quando a modalidade da licitação for "
                 "10,11 ou 99. Contrato: \"3\""),
            // Modality "1" is part of "10,11": the basis is required, the texts are not.
            erro(arq, "Fundamento Legal", 6, "O Fundamento Legal é Obrigatório. Contrato: \"7\""),
            erro(arq, "Modalidade da Licitação", 12, "A Modalidade da Licitação é Obrigatório"),
        }));
    const std::vector<courttest::LogRow> rows = courttest::logRows(*kit_);
    // Has to stop the test on a wrong count, because the rows are indexed right after it.
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0].resolver, "Contas > Cadastro Auxiliares > Contratos > Campo Ano.");
    EXPECT_EQ(rows[1].resolver, "Módulo Contas > Contratos > campo Tipo Contrato Obra");
    EXPECT_EQ(rows[2].resolver, "Contas > Cadastros Auxiliares > Contratos > Campo Fundam. Legal");
    // The log keeps the blank that follows the quoted contract number.
    kit_->CdsLog.first();
    EXPECT_TRUE(kit_->CdsLog.fieldByName("DESCRICAO")
                    .asString()
                    .startsWith(QStringLiteral("O Ano do Contrato está Incorreto. Contrato: \"2\" ")));
}

// Modality "10" needs the texts unless its basis is part of "01,02" (so "0" is enough); "11"
// always; any other modality never.
TEST_F(ObrasContratosTest, ConAsksForJustificationAndReasonByModalityAndBasis) {
    // One row per contract to seed; exige tells whether the message about a missing justification
    // is expected.
    struct Caso {
        const char* modalidade;
        const char* fundamento;
        bool exige;
    };
    const Caso casos[] = {{"10", "01", false}, {"10", "02", false}, {"10", "03", true}, {"10", "0", false},
                          {"11", "01", true},  {"13", "", false},   {"0", "", false}};
    // Codes run from 1 in table order. These contracts have no work and no amendment, so each
    // fills one line and the line number equals the code. NULLIF turns an empty basis into null,
    // and PROCLIC is filled in so that the procedure is not what is missing.
    prepara([&](db::Connection& c) {
        preparaBaseGeracao(c);
        int codigo = 1;
        for (const Caso& k : casos)
            c.execute(
                QStringLiteral("INSERT INTO CONTRATOS (CODIGO, EMPRESA, ANO, DTASSI, MODALIDADE_LIC, "
                               "FUNDAMENTACAOLEGAL, PROCLIC) VALUES (%1, 1, '2025', '2025-03-01', '%2', "
                               "NULLIF('%3', ''), '000001/25')")
                    .arg(codigo++)
                    .arg(QString::fromLatin1(k.modalidade), QString::fromLatin1(k.fundamento)));
    });
    mensal({QStringLiteral("CON")});
    std::vector<int> exigidos;
    // The field's name is looked up in the arquivo member of the row, and registro holds the line
    // number.
    for (const courttest::LogRow& r : courttest::logRows(*kit_))
        if (r.arquivo == QStringLiteral("Justificativa para Contratação")) exigidos.push_back(r.registro);
    // With the table above this gives 3 and 5: modality "10" with basis "03", and modality "11".
    std::vector<int> esperado;
    for (int i = 0; i < int(std::size(casos)); ++i)
        if (casos[i].exige) esperado.push_back(i + 1);
    EXPECT_EQ(exigidos, esperado);
}

// Generates both files in one run, so it also shows that each file numbers its lines on its own.
TEST_F(ObrasContratosTest, AMonthWithoutWorksOrContractsWritesOnlyTheTrailers) {
    prepara(preparaBaseGeracao);
    mensal({QStringLiteral("COB"), QStringLiteral("CON")});
    EXPECT_EQ(bytesDe("COB0325.TXT"), ("99" + brancos(316) + "000001\r\n").toLatin1());
    EXPECT_EQ(bytesDe("CON0325.TXT"), ("99" + brancos(931) + "000001\r\n").toLatin1());
    // Having nothing to write is not reported as an error.
    EXPECT_TRUE(log().empty());
}

}  // namespace
