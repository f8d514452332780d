/*
 * Seeds a small database, runs the monthly export for March 2025 and checks what comes out: the
 * bytes of the REC and ARE files, the log, the bank-balance register and the keys of the revenue
 * entries. A test first hands a seeding function to `prepara`, then calls `executaMensal`, and
 * only then reads results, because the files and the registers reached through `run_` are products
 * of that run. The seeding functions, the golden files and the expected amounts depend on each
 * other, so a changed entry has to be followed through files, log and register. Field positions
 * and line numbers are 1-based, as in a record layout.
 */
#include "export/writers/receita.h"
#include "writer_fixture.h"

#include <QStringList>

#include <algorithm>

#include <string>
#include <vector>

namespace {

// Entity 1 (organ 02, unit 01), March 2025:
//  accounts 101 (bank 001, agency 1234, account 5678-9, sources of the details 101000, 102000 and
//  the invalid 399000), 102 (bank 104, agency 0456, account 0000777-X, details 201100 and one
//  without source) and the cash 103 (detail 100000);
//  revenue items: IPTU 11120200 (budget 1000, February 150, March 200 + 50,50 on account 101, 100
//  on 102, 30 "Receita Desc." and two annulments -25 and -30 and one in February), ITBI 11130311
//  (budget 300, no revenue), ISSQN 11145111 (February only), RPPS 13280011 (+80 and -10 in March),
//  FPM 17210102 (budget 5000, 1234,56 in cash), synthetic 11100000 (10 on the invalid source),
//  unknown 19999999 (5 on the detail without source, an annulment of -7 in cash), deductions
//  917210102 (budget -1000, -246,91) and 917220101 (-200 without deduction item, -100 with it);
//  entity 2 and an extra-budget item with March revenue that must not appear.
void preparaReceitas(db::Connection& c) {
    preparaBaseGeracao(c);
    // The CONTAD numbers 1 to 6 are what the revenue entries below refer to. Detail 4 leaves its
    // three source columns out, so they are NULL and produce the blank source in the register.
    // Detail 6 carries group 3 and code 99, the two values named in the expected log errors.
    for (const char* sql : {
             "INSERT INTO RECTAB (CODRE, NOMRE, TIPO) VALUES ('1112.02.00.00', 'IPTU', 'A')",
             "INSERT INTO RECTAB (CODRE, NOMRE, TIPO) VALUES ('1721.01.02.00', 'FPM', 'A')",
             "INSERT INTO RECTAB (CODRE, NOMRE, TIPO) VALUES ('9512.00.00.00', 'DEDUCAO FPM', 'A')",
             "INSERT INTO RECTAB (CODRE, NOMRE, TIPO) VALUES ('9511.00.00.00', 'DEDUCAO ICMS', 'A')",

             "INSERT INTO DESCON (CONTA, EMPRESA, BANCO, AGENCIA, AGENCIA_XML, CONTA_XML, DV_CONTA_XML, "
             "CLASSPI, FONGRUPO, FONCODIGO, VINGRUPO) VALUES ('101', 1, '001', '1234', '1234', '5678', '9', "
             "'1', "
             "'1', '01', '000')",
             "INSERT INTO DESCON (CONTA, EMPRESA, BANCO, AGENCIA, AGENCIA_XML, CONTA_XML, DV_CONTA_XML, "
             "CLASSPI, FONGRUPO, FONCODIGO, VINGRUPO) VALUES ('102', 1, '104', '456', '0456', '0000777', "
             "'X', "
             "'1', '2', '01', '100')",
             "INSERT INTO DESCON (CONTA, EMPRESA, CLASSPI) VALUES ('103', 1, '3')",
             "INSERT INTO DESCON_DETALHE (CONTAD, CONTA, FONGRUPO, FONCODIGO, VINGRUPO) VALUES "
             "(1, '101', '1', '01', '000')",
             "INSERT INTO DESCON_DETALHE (CONTAD, CONTA, FONGRUPO, FONCODIGO, VINGRUPO) VALUES "
             "(2, '101', '1', '02', '000')",
             "INSERT INTO DESCON_DETALHE (CONTAD, CONTA, FONGRUPO, FONCODIGO, VINGRUPO) VALUES "
             "(3, '102', '2', '01', '100')",
             "INSERT INTO DESCON_DETALHE (CONTAD, CONTA) VALUES (4, '102')",
             "INSERT INTO DESCON_DETALHE (CONTAD, CONTA, FONGRUPO, FONCODIGO, VINGRUPO) VALUES "
             "(5, '103', '1', '00', '000')",
             "INSERT INTO DESCON_DETALHE (CONTAD, CONTA, FONGRUPO, FONCODIGO, VINGRUPO) VALUES "
             "(6, '101', '3', '99', '000')",
         })
        c.execute(sql);

    // `totor` is pasted into the SQL as a bare number, while the other text members are put
    // between quotes by the statement.
    struct Item {
        int ficha, empresa;
        const char *extra, *codre, *codMs, *totor;
    };
    // Several items share one CODRE and differ only in COD_MS, which is the code that appears in
    // the files, filled with zeros to nine digits: 11120200 is written as 011120200. A nine-digit
    // deduction such as 917210102 fills the field by itself.
    for (const Item& i : std::vector<Item>{{1, 1, "N", "1112.02.00.00", "11120200", "1000"},
                                           {2, 1, "N", "1721.01.02.00", "17210102", "5000"},
                                           {3, 1, "N", "9512.00.00.00", "917210102", "-1000"},
                                           {4, 1, "N", "1112.02.00.00", "13280011", "0"},
                                           {5, 1, "N", "1112.02.00.00", "11100000", "0"},
                                           {6, 1, "N", "1112.02.00.00", "19999999", "0"},
                                           {7, 1, "N", "1112.02.00.00", "11130311", "300"},
                                           {8, 1, "N", "1112.02.00.00", "11145111", "0"},
                                           {9, 2, "N", "1112.02.00.00", "11120200", "700"},
                                           {10, 1, "S", "1112.02.00.00", "11120200", "0"},
                                           {11, 1, "N", "9511.00.00.00", "917220101", "0"}})
        c.execute(QStringLiteral("INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, CODRE, COD_MS, TOTOR) "
                                 "VALUES (%1, %2, '%3', '%4', '%5', %6)")
                      .arg(i.ficha)
                      .arg(i.empresa)
                      .arg(i.extra, i.codre, i.codMs, i.totor));

    // Entries may not be posted into the closed period: opened for the inserts, closed again after.
    c.execute("UPDATE TABEMPRESA SET TRAVA = NULL WHERE EMPRESA = 1");
    // The members from `conta` on are SQL fragments and bring their own quotes, so "NULL" becomes
    // a real NULL and "'101'" a string. `data` has no quotes because the statement adds them, and
    // it fills both DTLAN and DTREC.
    struct Lancamento {
        int nlanc, ficha;
        const char *data, *valor, *conta, *contad, *histo, *fichaDeduz;
    };
    // Register sums to keep in step with these rows: source 101000 receives 200 + 80 = 280.00,
    // leaving out the 30 of entry 5 because of its "Receita Desc." text, and gives out the 10 of
    // entry 19. The cash gives out 246.91 + 200 + 100 = 546.91 in deductions. The annulments 25,
    // 30 and 7 go to the ARE column instead. Positive entries on the bank accounts have a NULL
    // CONTA, so their account is reached through CONTAD.
    for (const Lancamento& l : std::vector<Lancamento>{
             {1, 1, "2025-02-10", "150.00", "NULL", "1", "NULL", "NULL"},
             {2, 1, "2025-03-05", "200.00", "NULL", "1", "'IPTU MARCO'", "NULL"},
             {3, 1, "2025-03-06", "50.50", "NULL", "2", "NULL", "NULL"},
             {4, 1, "2025-03-07", "100.00", "NULL", "3", "NULL", "NULL"},
             {5, 1, "2025-03-08", "30.00", "NULL", "1", "'Receita Desc. IPTU'", "NULL"},
             {6, 1, "2025-03-20", "-25.00", "'101'", "1", "NULL", "NULL"},
             {16, 1, "2025-03-21", "-30.00", "'102'", "3", "NULL", "NULL"},
             {18, 1, "2025-02-21", "-5.00", "'101'", "1", "NULL", "NULL"},
             {7, 2, "2025-03-10", "1234.56", "'103'", "5", "NULL", "NULL"},
             {8, 3, "2025-03-10", "-246.91", "'103'", "5", "NULL", "2"},
             {9, 4, "2025-03-11", "80.00", "NULL", "1", "NULL", "NULL"},
             {19, 4, "2025-03-12", "-10.00", "'101'", "1", "NULL", "NULL"},
             {10, 5, "2025-03-13", "10.00", "NULL", "6", "NULL", "NULL"},
             {11, 6, "2025-03-14", "5.00", "NULL", "4", "NULL", "NULL"},
             {17, 6, "2025-03-15", "-7.00", "'103'", "5", "NULL", "NULL"},
             {12, 8, "2025-02-14", "70.00", "NULL", "1", "NULL", "NULL"},
             {13, 9, "2025-03-14", "99.99", "'101'", "1", "NULL", "NULL"},
             {20, 9, "2025-03-14", "-9.99", "'101'", "1", "NULL", "NULL"},
             {15, 10, "2025-03-14", "11.11", "'101'", "1", "NULL", "NULL"},
             {14, 11, "2025-03-16", "-200.00", "'103'", "5", "NULL", "NULL"},
             {21, 11, "2025-03-17", "-100.00", "'103'", "5", "NULL", "2"},
         })
        c.execute(
            QStringLiteral("INSERT INTO RECEIT (NLANC, FICHA, DTLAN, DTREC, VAREC, CONTA, CONTAD, HISTO, "
                           "FICHADEDUZ) VALUES (%1, %2, '%3', '%3', %4, %5, %6, %7, %8)")
                .arg(l.nlanc)
                .arg(l.ficha)
                .arg(l.data, l.valor, l.conta, l.contad, l.histo, l.fichaDeduz));

    c.execute("UPDATE TABEMPRESA SET TRAVA = '2025-03-31' WHERE EMPRESA = 1");

    // The accounting entries of four revenue entries of March.
    for (int r : {2, 3, 7, 8})
        c.execute(QStringLiteral("INSERT INTO CONDIA_TCE (SEQUENCIA, UG, DATAE, RECEIT) VALUES (%1, 1, "
                                 "'2025-03-10', %2)")
                      .arg(r * 10)
                      .arg(r));
}

// Budget only: nothing collected up to the end of March.
void preparaSoOrcamento(db::Connection& c) {
    preparaBaseGeracao(c);
    c.execute("INSERT INTO RECTAB (CODRE, NOMRE, TIPO) VALUES ('1112.02.00.00', 'IPTU', 'A')");
    // An item with a budget of 1000 but no March revenue must not produce a record: the test that
    // uses this data expects nothing but the trailer.
    c.execute(
        "INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, CODRE, COD_MS, TOTOR) VALUES "
        "(1, 1, 'N', '1112.02.00.00', '11120200', 1000)");
    c.execute("UPDATE TABEMPRESA SET TRAVA = NULL WHERE EMPRESA = 1");
    // The only entry is dated 2 April, one month too late for both the March value and the total
    // accumulated up to March.
    c.execute(
        "INSERT INTO RECEIT (NLANC, FICHA, DTLAN, DTREC, VAREC) VALUES (1, 1, '2025-04-02', '2025-04-02', "
        "80)");
    c.execute("UPDATE TABEMPRESA SET TRAVA = '2025-03-31' WHERE EMPRESA = 1");
}

// The deduction 913280011 twice: stored as the court code of an item and made of the negative
// entries of the revenue 13280011, each -10,00 in March on account 101.
void preparaDeducaoDupla(db::Connection& c) {
    preparaBaseGeracao(c);
    c.execute("INSERT INTO RECTAB (CODRE, NOMRE, TIPO) VALUES ('1328.00.11.00', 'RPPS', 'A')");
    c.execute(
        "INSERT INTO DESCON (CONTA, EMPRESA, BANCO, AGENCIA, AGENCIA_XML, CONTA_XML, DV_CONTA_XML, CLASSPI) "
        "VALUES ('101', 1, '001', '1234', '1234', '5678', '9', '1')");
    // Account 101 is inserted above without source columns, so the source 101000 expected in the
    // register can only come from this detail.
    c.execute(
        "INSERT INTO DESCON_DETALHE (CONTAD, CONTA, FONGRUPO, FONCODIGO, VINGRUPO) VALUES (1, '101', '1', "
        "'01', '000')");
    c.execute("UPDATE TABEMPRESA SET TRAVA = NULL WHERE EMPRESA = 1");
    // Item 1 gets the revenue code and item 2 the deduction code. Both have to end up under
    // 913280011, the first because its entry is negative, the second because it is stored that
    // way.
    const char* const codigos[] = {"13280011", "913280011"};
    for (int ficha = 1; ficha <= 2; ++ficha) {
        c.execute(QStringLiteral("INSERT INTO RECDIS (FICHA, EMPRESA, EXTRA, CODRE, COD_MS, TOTOR) VALUES "
                                 "(%1, 1, 'N', '1328.00.11.00', '%2', 0)")
                      .arg(ficha)
                      .arg(QString::fromLatin1(codigos[ficha - 1])));
        // `%1` stands twice, so the entry number equals the item number. The amount is the same
        // -10 for both entries on purpose: code that dropped equal rows when joining the two
        // sources would report 10 instead of 20.
        c.execute(QStringLiteral("INSERT INTO RECEIT (NLANC, FICHA, DTLAN, DTREC, VAREC, CONTAD) VALUES "
                                 "(%1, %1, '2025-03-12', '2025-03-12', -10, 1)")
                      .arg(ficha));
    }
    c.execute("UPDATE TABEMPRESA SET TRAVA = '2025-03-31' WHERE EMPRESA = 1");
}

QString golden(const QString& arquivo) {
    // ORDAX_GOLDEN_DIR has to be defined by the build as a string literal, since QStringLiteral
    // accepts nothing else.
    return QStringLiteral(ORDAX_GOLDEN_DIR) + QStringLiteral("/receita/") + arquivo;
}

// Builds one log line in the form "status | file | field | line | description" for comparison with
// `log()`. The status comes last in the parameters but first in the text, so that ordinary errors
// can leave it out.
std::string erro(const char* arquivo, const char* campo, int linha, const char* descricao,
                 const char* status = "ERRO") {
    // The literals are read as UTF-8 and `toStdString` gives UTF-8 back, so accented field names
    // and messages keep their bytes. The description is substituted last, so a percent sign in it
    // is never taken for a placeholder.
    return QStringLiteral("%1 | %2 | %3 | %4 | %5")
        .arg(QString::fromUtf8(status), QString::fromUtf8(arquivo), QString::fromUtf8(campo))
        .arg(linha)
        .arg(QString::fromUtf8(descricao))
        .toStdString();
}

class ReceitaTest : public RunEscritoresFixture {
  protected:
    void SetUp() override {
        RunEscritoresFixture::SetUp();
        // The keys are the same codes that the tests pass to `executaMensal` to choose which files
        // are generated.
        escritoresTeste_["REC"] = Gera_REC;
        escritoresTeste_["ARE"] = Gera_ARE;
    }

    // The lines of an exported file (Windows-1252), without their CR LF.
    QStringList linhas(const QString& arquivo) {
        // Latin-1 turns each byte into exactly one character, so a position in the string is also
        // the byte position in the file, even after accented letters. Decoding as UTF-8 would
        // break that. `this->` is needed because the parameter hides the fixture's method of the
        // same name.
        QStringList l = QString::fromLatin1(this->arquivo(QStringLiteral("BALANCETE/") + arquivo))
                            .split(QStringLiteral("\r\n"));
        // The CR LF that ends the last record leaves an empty piece after the split. Only that one
        // is removed, so an empty line elsewhere still shows up as a wrong line. An empty file
        // gives an empty list.
        if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
        return l;
    }

    // The rows of the bank-balance register that the column moved: "bank agency account digit
    // type | source | side | amount".
    std::vector<std::string> saldos(const char* coluna) {
        std::vector<std::string> r;
        ds::ClientDataset& fr = run_->registros()->CdsFR;
        // A register that was never opened counts as one without movements, so the caller sees an
        // empty list.
        if (!fr.active()) return r;
        // With a filter on, the loop would miss rows. The filter stays off afterwards and the
        // cursor is left at the end.
        fr.setFiltered(false);
        for (fr.first(); !fr.eof(); fr.next()) {
            const db::Decimal v = fr.fieldByName(QString::fromLatin1(coluna)).asDecimal();
            // Rows moved only through another column hold zero here and are left out. This keeps
            // the row of source 399000, which REC moved, out of the ARE result.
            if (v.isZero()) continue;
            auto f = [&](const char* n) {
                return fr.fieldByName(QString::fromLatin1(n)).asString().trimmed();
            };
            // Fields are trimmed, so a blank source leaves two spaces between its bars, as in "X 1
            // |  | ENT". Amounts are rounded to two places to give them one fixed text form, such
            // as 280.00.
            r.push_back((f("BANCO") + u' ' + f("AGENCIA") + u' ' + f("CONTA") + u' ' + f("DIGVERIF") + u' ' +
                         f("TIPOCONTA") + QStringLiteral(" | ") + f("FONTERECURSO") + QStringLiteral(" | ") +
                         f("TIPO") + QStringLiteral(" | ") + v.rounded(2).toString())
                            .toStdString());
        }
        // Sorting makes the result independent of the order in which rows entered the register.
        // The expected lists must therefore be written in sorted order.
        std::sort(r.begin(), r.end());
        return r;
    }
};

struct Campo {
    int linha;  // 1-based line of the file
    const char* nome;
    int inicio, tamanho;  // 1-based position
    // Only the pointer is kept. A temporary such as `std::string(100, ' ').c_str()` is valid only
    // when written inside the call to `confereCampos`, because it lives until that full expression
    // ends. Anything built earlier needs a named string.
    const char* esperado;
};

void confereCampos(const QStringList& linhas, int largura, const std::vector<Campo>& campos) {
    for (const Campo& c : campos) {
        // A failure here leaves this function only, so the remaining fields are not checked but
        // the calling test goes on. It must come before the indexing below, which would otherwise
        // run past the end of a file that is too short.
        ASSERT_LT(c.linha - 1, linhas.size()) << c.nome;
        const QString& l = linhas[c.linha - 1];
        // Checking the whole width as well catches a record with the right fields but missing or
        // surplus characters after them.
        EXPECT_EQ(l.size(), largura) << "linha " << c.linha;
        EXPECT_EQ(l.mid(c.inicio - 1, c.tamanho).toStdString(), std::string(c.esperado))
            << "linha " << c.linha << " campo " << c.nome;
    }
}

TEST_F(ReceitaTest, MonthWritesBothFilesTheirLogAndTheBankBalanceRegister) {
    prepara(preparaReceitas);
    ASSERT_EQ(executaMensal(3, "0001 - PREFEITURA MUNICIPAL", {"REC", "ARE"}),
              ExecucaoGeracao::Resultado::Concluido);

    // The byte comparison covers everything, including the line ends. The field tables further
    // down add the name and line of the field that differs.
    EXPECT_EQ(arquivo("BALANCETE/REC0325.TXT"), leArquivoExportado(golden("REC0325.TXT")));
    EXPECT_EQ(arquivo("BALANCETE/ARE0325.TXT"), leArquivoExportado(golden("ARE0325.TXT")));

    // The golden files, field by field: one record of each type of each file.
    const std::string brancos104(104, ' '), brancos98(98, ' '), brancos233(233, ' '), brancos227(227, ' ');
    // The name written is this long text, not the 'IPTU' stored in RECTAB. It fills positions 16
    // to 115, so the budget starts at 116.
    const std::string nomeIptu = QStringLiteral("IMPOSTO SOBRE A PROPRIEDADE PREDIAL E TERRITORIAL URBANA")
                                     .leftJustified(100)
                                     .toStdString();
    confereCampos(linhas("REC0325.TXT"), 160,
                  {{4, "tipo", 1, 2, "10"},
                   {4, "órgão", 3, 2, "02"},
                   {4, "unidade", 5, 2, "01"},
                   {4, "rubrica", 7, 9, "011120200"},
                   {4, "nome", 16, 100, nomeIptu.c_str()},
                   {4, "previsto", 116, 13, "0000001000,00"},
                   {4, "mês", 129, 13, "0000000380,50"},
                   {4, "acumulado", 142, 13, "0000000530,50"},
                   {4, "linha", 155, 6, "000004"},
                   {5, "tipo", 1, 2, "11"},
                   {5, "órgão+unidade+rubrica", 3, 13, "0201011120200"},
                   {5, "banco", 16, 3, "001"},
                   {5, "agência", 19, 4, "1234"},
                   {5, "conta", 23, 12, "000000005678"},
                   {5, "dígito", 35, 1, "9"},
                   {5, "tipo de conta", 36, 2, "01"},
                   {5, "valor (sem a receita de desconto)", 38, 13, "0000000250,50"},
                   {5, "brancos", 51, 104, brancos104.c_str()},
                   {5, "linha", 155, 6, "000005"},
                   {7, "tipo", 1, 2, "12"},
                   {7, "órgão+unidade+rubrica", 3, 13, "0201011120200"},
                   {7, "conta", 16, 22, "0011234000000005678901"},
                   {7, "fonte", 38, 6, "102000"},
                   {7, "valor", 44, 13, "0000000050,50"},
                   {7, "brancos", 57, 98, brancos98.c_str()},
                   {7, "linha", 155, 6, "000007"},
                   // The unknown rubric, with a blank name; its account detail without a source.
                   {17, "rubrica desconhecida", 7, 9, "019999999"},
                   {17, "nome em branco", 16, 100, std::string(100, ' ').c_str()},
                   {19, "fonte vazia", 38, 6, "000000"},
                   // A deduction, positive; the negative 1328 entries as the deduction 913280011,
                   // written last (no budget row).
                   {20, "dedução", 7, 9, "917210102"},
                   {20, "previsto da dedução", 116, 13, "0000001000,00"},
                   {20, "mês da dedução", 129, 13, "0000000246,91"},
                   {26, "dedução 1328", 7, 9, "913280011"},
                   {26, "mês da dedução 1328", 129, 13, "0000000010,00"},
                   // Budget 0, nothing in March, revenue in February.
                   {10, "rubrica só de fevereiro", 7, 9, "011145111"},
                   {10, "mês zerado", 129, 13, "0000000000,00"},
                   {10, "acumulado de fevereiro", 142, 13, "0000000070,00"},
                   {29, "trailer", 1, 160, ("99" + std::string(152, ' ') + "000029").c_str()}});
    // The same name is padded to 255 here, filling positions 29 to 283, with the line number from
    // 284 on.
    const std::string nomeIptu255 = QStringLiteral("IMPOSTO SOBRE A PROPRIEDADE PREDIAL E TERRITORIAL URBANA")
                                        .leftJustified(255)
                                        .toStdString();
    confereCampos(linhas("ARE0325.TXT"), 289,
                  {{1, "tipo", 1, 2, "10"},
                   {1, "órgão", 3, 2, "02"},
                   {1, "unidade", 5, 2, "01"},
                   {1, "rubrica", 7, 9, "011120200"},
                   {1, "valor anulado", 16, 13, "0000000055,00"},
                   {1, "nome", 29, 255, nomeIptu255.c_str()},
                   {1, "linha", 284, 6, "000001"},
                   {2, "tipo", 1, 2, "11"},
                   {2, "órgão+unidade+rubrica", 3, 13, "0201011120200"},
                   {2, "banco", 16, 3, "001"},
                   {2, "agência", 19, 4, "1234"},
                   {2, "conta", 23, 12, "000000005678"},
                   {2, "dígito", 35, 1, "9"},
                   {2, "tipo de conta", 36, 2, "01"},
                   {2, "valor", 38, 13, "0000000025,00"},
                   {2, "brancos", 51, 233, brancos233.c_str()},
                   {2, "linha", 284, 6, "000002"},
                   {3, "tipo", 1, 2, "12"},
                   {3, "órgão+unidade+rubrica", 3, 13, "0201011120200"},
                   {3, "conta", 16, 22, "0011234000000005678901"},
                   {3, "fonte da conta", 38, 6, "101000"},
                   {3, "valor", 44, 13, "0000000025,00"},
                   {3, "brancos", 57, 227, brancos227.c_str()},
                   {3, "linha", 284, 6, "000003"},
                   {4, "segunda conta", 16, 22, "1040456000000000777X01"},
                   {4, "valor da segunda conta", 38, 13, "0000000030,00"},
                   {5, "fonte da segunda conta", 38, 6, "201100"},
                   {6, "rubrica desconhecida", 7, 9, "019999999"},
                   {6, "nome em branco", 29, 255, std::string(255, ' ').c_str()},
                   {7, "caixa", 16, 22, "9999999999999999999903"},
                   {8, "fonte vazia", 38, 6, "000000"},
                   {9, "trailer", 1, 289, ("99" + std::string(281, ' ') + "000009").c_str()}});

    // The order of the messages is compared too, with those of REC before those of ARE. The ARE
    // messages point at real lines, 6 and 8 in the table above, while the REC ones all say 1.
    // Double spaces inside the texts are part of what is compared. The warning names entry 14
    // because its FICHADEDUZ is NULL; entry 21, on the same item, has one and is not reported.
    EXPECT_EQ(log(),
              (std::vector<std::string>{
                  erro("REC0325.TXT", "Codigo de Dedução", 1,
                       "O Nº Lançto de Receita: \"14\" esta sem informar a Ficha de Dedução.", "ADVERTENCIA"),
                  erro("REC0325.TXT", "Rubrica não Encontrada", 1,
                       "O Código da Receita \"19999999\" não foi encontrada na tabela de Receitas do TCE"),
                  erro("REC0325.TXT", "Rubrica não pode aceitar Valor", 1,
                       "O Código da Receita \"11100000\" não  pode aceitar valores por ser uma conta "
                       "\"Sintética\""),
                  erro("REC0325.TXT", "Código do Grupo da Fonte Recursos", 1,
                       "O código do Grupo das Fontes de Recursos \"3\" não existe na tabela oficial do TCE"),
                  erro("REC0325.TXT", "Código da Especificação da Fonte Recursos", 1,
                       "O código da Especificação da Fonte de Recursos  \"99\" não existe na tabela "
                       "oficial do TCE"),
                  erro("REC0325.TXT", "Código do Grupo da Fonte Recursos", 1,
                       "Os códigos das Fontes de Recursos da Conta \"0000777X\" precisam ser todos "
                       "informados."),
                  erro("ARE0325.TXT", "Especificação", 6,
                       "A especificação da receita é de preenchimento obrigatório"),
                  erro("ARE0325.TXT", "Códigos da Fonte de Recurso", 8,
                       "O código da Fonte de Recurso não pode ser vazio. Conta: \"999999999999\""),
              }));

    // REC enters what the accounts received (deductions as exits), ARE what they gave back.
    EXPECT_EQ(saldos("REC"), (std::vector<std::string>{
                                 "001 1234 000000005678 9 1 | 101000 | ENT | 280.00",
                                 "001 1234 000000005678 9 1 | 101000 | SAI | 10.00",
                                 "001 1234 000000005678 9 1 | 102000 | ENT | 50.50",
                                 "001 1234 000000005678 9 1 | 399000 | ENT | 10.00",
                                 "104 0456 000000000777 X 1 |  | ENT | 5.00",
                                 "104 0456 000000000777 X 1 | 201100 | ENT | 100.00",
                                 "999 9999 999999999999 9 3 | 100000 | ENT | 1234.56",
                                 "999 9999 999999999999 9 3 | 100000 | SAI | 546.91",
                             }));
    // ARE registers under the source of the account detail moved, as REC and the bank file do (the
    // cash account has no source of its own, its detail has 100000).
    EXPECT_EQ(saldos("ARE"), (std::vector<std::string>{
                                 "001 1234 000000005678 9 1 | 101000 | SAI | 25.00",
                                 "104 0456 000000000777 X 1 | 201100 | SAI | 30.00",
                                 "999 9999 999999999999 9 3 | 100000 | SAI | 7.00",
                             }));
}

// With the chart-of-accounts option each of the month's revenue entries is keyed to "01" and the
// record type, organ, unit and rubric of its record 10; without it no key is stored.
class ReceitaChavesTest : public ReceitaTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ReceitaChavesTest, ChartOfAccountsOptionKeysTheRevenueEntriesToTheirRecord10) {
    const bool planoConta = GetParam();
    prepara(preparaReceitas);
    ASSERT_EQ(executaMensal(3, "0001 - PREFEITURA MUNICIPAL", {"REC"}, QStringLiteral("02"),
                            [&](OpcoesGeracao& o) { o.gerarPlanoConta = planoConta; }),
              ExecucaoGeracao::Resultado::Concluido);
    // A key such as 01100201011120200 is made of 01, 10, 02, 01 and 011120200. The number after it
    // is the SEQUENCIA of the accounting entry, ten times the revenue entry. Entries 2 and 3
    // belong to the same item, so they share a key and differ only in 20 and 30.
    std::vector<std::string> chaves;
    ds::ClientDataset& k = run_->registros()->CdsChaveLnc;
    for (k.first(); !k.eof(); k.next())
        chaves.push_back((k.fieldByName("ChaveArquivo").asString().trimmed() + u' ' +
                          k.fieldByName("Sequencia").asString())
                             .toStdString());
    // The order in the dataset is not under test, so the expected list has to stay sorted as text.
    std::sort(chaves.begin(), chaves.end());
    const std::vector<std::string> esperadas = {"01100201011120200 20", "01100201011120200 30",
                                                "01100201017210102 70", "01100201917210102 80"};
    EXPECT_EQ(chaves, planoConta ? esperadas : std::vector<std::string>{});
    // The file does not depend on the option.
    EXPECT_EQ(arquivo("BALANCETE/REC0325.TXT"), leArquivoExportado(golden("REC0325.TXT")));
}

// `Bool()` runs the test twice, with the option off and on.
INSTANTIATE_TEST_SUITE_P(ComESemPlanoDeContas, ReceitaChavesTest, ::testing::Bool());

// A rubric that both selects give, with the same sum: both sums count, and its account is read
// once.
TEST_F(ReceitaTest, DeductionFromBothSelectsCountsEachEntryOnce) {
    prepara(preparaDeducaoDupla);
    ASSERT_EQ(executaMensal(3, "0001 - PREFEITURA MUNICIPAL", {"REC"}),
              ExecucaoGeracao::Resultado::Concluido);
    // The padding counts characters, not UTF-8 bytes, which matches the one character per byte
    // that `linhas` returns for the accented letters.
    const QString nome =
        QStringLiteral("DEDUÇÃO DA REMUNERAÇÃO DOS INVESTIMENTOS DO RPPS").leftJustified(100);
    // Month and accumulated value are both 10 + 10 = 20.00, and the account and source records
    // carry the same 20.00; reading the account once per select would double it. Joining the lines
    // into one text also checks their number.
    EXPECT_EQ(linhas("REC0325.TXT").join(u'\n').toStdString(),
              (QStringList{
                  "100201913280011" + nome + "0000000000,000000000020,000000000020,00000001",
                  "11020191328001100112340000000056789010000000020,00" + QString(104, u' ') + "000002",
                  "12020191328001100112340000000056789011010000000000020,00" + QString(98, u' ') + "000003",
                  "99" + QString(152, u' ') + "000004",
              }
                   .join(u'\n')
                   .toStdString()));
    // A deduction leaves the account, so the register has a single exit of 20.00 and no entry.
    EXPECT_EQ(saldos("REC"), std::vector<std::string>{"001 1234 000000005678 9 1 | 101000 | SAI | 20.00"});
}

TEST_F(ReceitaTest, MonthWithoutRevenueGivesTrailerOnlyFiles) {
    prepara(preparaSoOrcamento);
    ASSERT_EQ(executaMensal(3, "0001 - PREFEITURA MUNICIPAL", {"REC", "ARE"}),
              ExecucaoGeracao::Resultado::Concluido);
    // Even without data the trailer keeps the full record width: 2 + 152 + 6 = 160 for REC and 2 +
    // 281 + 6 = 289 for ARE. Its line number is 1 because it is the only line.
    EXPECT_EQ(arquivo("BALANCETE/REC0325.TXT"), "99" + QByteArray(152, ' ') + "000001\r\n");
    EXPECT_EQ(arquivo("BALANCETE/ARE0325.TXT"), "99" + QByteArray(281, ' ') + "000001\r\n");
    // A month without revenue is a normal result: the run completes and nothing is logged.
    EXPECT_EQ(log(), std::vector<std::string>{});
    // This has to stop the test on failure, because the two lines below index the rows directly.
    ASSERT_EQ(janela_.rows.size(), 2u);
    EXPECT_EQ(janela_.rows[0].imagem, ExportView::NenhumaInformacao);
    EXPECT_EQ(janela_.rows[1].imagem, ExportView::NenhumaInformacao);
}

}  // namespace
