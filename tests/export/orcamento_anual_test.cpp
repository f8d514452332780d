/*
 * Checks four annual budget files, LDO, LOC, REC and DSP, both in their text and in the log rows
 * they leave. A test first fills the database through one of the prepara functions, then anual
 * runs the writers registered in escritoresTeste_ under the given keys, and the file is read back
 * and compared by position and record type. The expected log is built by linhaLog and the helpers
 * on top of it, and compared whole and in order. Tests that must change data in the middle of a
 * run replace an entry of escritoresTeste_ before calling anual. Loops that rebuild the database
 * for a case call TearDown and SetUp themselves.
 */
#include "export/writers/orcamento_anual.h"
#include "dados_escritores.h"
#include "export/escritores.h"
#include "export/gera_ordax.h"
#include "export/registros_cruzados.h"
#include "platform/db/win1252.h"
#include "writer_fixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace dados_escritores;

// The guidelines law of 2025 ("1.234"), its fiscal goals (plus a goal the file does not
// carry) and bimonthly goals of 100 each (and a row of 2024), an amending law that is no
// guidelines law, and the budget parameters (law "2.345", percentage 12,5, published in a medium
// with blanks in front and without a publication date).
void preparaLeis(db::Connection& c) {
    // Calling the base preparation here lets a test pass this function alone to prepara.
    preparaBaseGeracao(c);
    // The six bimonthly goals of 2025 add up to 600, the same as 'Receita Total', so the unchanged
    // data raises no difference between them. A new value in either place has to keep that
    // balance, or tests that expect a log without the sum error will fail.
    for (const char* sql : {
             "INSERT INTO PPA_CADASTRO (CODLEI, MODULO, TIPO_LANC, LEI, DTLEI, DTPUBL, VEICPUBL) VALUES "
             "(10, 'LDO', 'NV', '1.234', '2024-07-10', '2024-07-12', 'DIÁRIO OFICIAL DO MUNICÍPIO')",
             "INSERT INTO PPA_CADASTRO (CODLEI, MODULO, TIPO_LANC, LEI, DTLEI, DTPUBL, VEICPUBL) VALUES "
             "(11, 'LDO', 'AL', '999', '2024-08-10', '2024-08-12', 'JORNAL')",
             "INSERT INTO LDO_META (ESP, VCRRA) VALUES ('Receita Total', 600)",
             "INSERT INTO LDO_META (ESP, VCRRA) VALUES ('Despesa Total', 580.25)",
             "INSERT INTO LDO_META (ESP, VCRRA) VALUES ('Resultado Primário ( I - II )', 19.75)",
             "INSERT INTO LDO_META (ESP, VCRRA) VALUES ('Resultado Nominal', -12.5)",
             "INSERT INTO LDO_META (ESP, VCRRA) VALUES ('Dívida Consolidada Líquida', 1000)",
             "INSERT INTO LDO_META (ESP, VCRRA) VALUES ('Resultado Primário', 77)",
             "INSERT INTO LDO_METASBIM (ANO, BIM01, BIM02, BIM03, BIM04, BIM05, BIM06) VALUES "
             "(2025, 100, 100, 100, 100, 100, 100)",
             "INSERT INTO LDO_METASBIM (ANO, BIM01, BIM02, BIM03, BIM04, BIM05, BIM06) VALUES "
             "(2024, 1, 2, 3, 4, 5, 6)",
             "INSERT INTO PARAMORC (LEI, DTLEI, DTPUBLICACAO, LOCAL_PUBLICACAO, PERCE) VALUES "
             "('2.345', '2024-12-20', NULL, '   DIÁRIO OFICIAL', 12.5)",
         })
        c.execute(QString::fromUtf8(sql));
}

// The budgeted revenue: entity 1 (organ 02, unit 01) with IPTU on sources 100 and 101, FPM on 100
// and the invalid 301 (zero), the deduction 917210102 budgeted at -1.000,00, the synthetic
// 11100000 on the source 1XX, the unknown 19999999 and ITBI budgeted at zero; entity 2 (organ 01,
// unit 01) with IPTU.
void preparaReceitas(db::Connection& c) {
    // This is a starting point of its own, like the other preparations: the base comes from here
    // and the laws are not included.
    preparaBaseGeracao(c);
    for (const char* codre : {"1112.02.00.00", "1721.01.02.00", "9512.00.00.00", "1110.00.00.00",
                              "1999.99.99.00", "1113.03.11.00"})
        c.execute(QStringLiteral("INSERT INTO RECTAB (CODRE, NOMRE, TIPO) VALUES ('%1', 'R', 'A')")
                      .arg(QLatin1String(codre)));
    // ficha, entity, CODRE, COD_MS, group, code, budget
    const char* fichas[] = {
        "1, 1, '1112.02.00.00', '11120200', '1', '00', 600",
        "11, 1, '1112.02.00.00', '11120200', '1', '01', 400.50",
        "2, 1, '1721.01.02.00', '17210102', '1', '00', 5000",
        "12, 1, '1721.01.02.00', '17210102', '3', '01', 0",
        "3, 1, '9512.00.00.00', '917210102', '1', '00', -1000",
        "4, 1, '1110.00.00.00', '11100000', '1', 'XX', 10",
        "5, 1, '1999.99.99.00', '19999999', '1', '00', 5",
        "6, 1, '1113.03.11.00', '11130311', '1', '00', 0",
        "7, 2, '1112.02.00.00', '11120200', '1', '00', 300",
    };
    // The values keep their SQL quotes when split, so they go into the statements as they are. The
    // separator is a comma plus a blank, so no value may contain that pair, or the indexes after
    // it would shift.
    for (const char* f : fichas) {
        const QStringList v = QString::fromLatin1(f).split(QStringLiteral(", "));
        // Only the rubric code v[3] goes here and only the source and budget v[4] to v[6] go to
        // RECORC; ficha, entity and CODRE are repeated in both rows and tie them together.
        c.execute(QStringLiteral("INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, COD_MS) VALUES (%1, %2, %3, %4)")
                      .arg(v[0], v[1], v[2], v[3]));
        // Group and code together give the source of the file: '1' and '01' become 101, '3' and
        // '01' become 301.
        c.execute(QStringLiteral("INSERT INTO RECORC (FICHA, EMPRESA, CODRE, FONGRUPO, FONCODIGO, TOTOR) "
                                 "VALUES (%1, %2, %3, %4, %5, %6)")
                      .arg(v[0], v[1], v[2], v[4], v[5], v[6]));
    }
}

// The budgeted expenditure: entity 1 with action 0001/2001 (function 04, sub-function 122) on
// element 319011 from sources 100 and 101 and on element 339039, action 0012/1005 on source 3XX,
// action 0040/2099 with function 77 and sub-function 998; entity 2 with action 0001/2001 of
// function 01. The plan began in 2022, so 2025 is its fourth year.
void preparaDespesas(db::Connection& c) {
    // The base is needed for the entities 1 and 2 that the rows below refer to by number.
    preparaBaseGeracao(c);
    // The fourth year matters because the integrity check compares the budget with the resource of
    // the "4º ano" of the plan.
    c.execute(
        "INSERT INTO PPA_CADASTRO (CODLEI, MODULO, TIPO_LANC, LEI, ANOINI, ANOFIM) VALUES "
        "(1, 'PPA', 'NV', '100', 2022, 2025)");
    // The values follow the column list of the INSERT below. Category, group, modality and element
    // are joined in the file, so '3', '1', '90', '11' become 319011, and PROJATIV is split into
    // nature and number, so '2001' becomes 2 and 001.
    const char* linhas[] = {
        "1, 1, '04', '122', '0001', '2001', '3', '1', '90', '11', '1', '00', 150000",
        "2, 1, '04', '122', '0001', '2001', '3', '1', '90', '11', '1', '01', 50000.50",
        "3, 1, '04', '122', '0001', '2001', '3', '3', '90', '39', '1', '00', 10000",
        "4, 1, '12', '365', '0012', '1005', '4', '4', '90', '51', '3', 'XX', 75000",
        "5, 2, '01', '031', '0001', '2001', '3', '1', '90', '11', '1', '00', 80000",
        "6, 1, '77', '998', '0040', '2099', '3', '3', '90', '39', '1', '00', 1000",
    };
    for (const char* l : linhas)
        c.execute(QStringLiteral("INSERT INTO DESORC (FICHA, EMPRESA, FUNCAO, SUBFUNCAO, PROGRAMA, PROJATIV, "
                                 "CATEGORIA, GRUPO, MODALIDADE, ELEMENTO, FONGRUPO, FONCODIGO, DOTAC) "
                                 "VALUES (%1)")
                      .arg(QString::fromLatin1(l)));
}

// Fixes the set name for this suite, so tests give only the bytes and the file name; the qualified
// call reaches the shared version that takes three arguments.
void confereGolden(const QByteArray& bytes, const QString& nome) {
    dados_escritores::confereGolden("orcamento_anual", bytes, nome);
}

// The log keeps its texts without trailing blanks.
std::string linhaLog(const char* status, const char* arquivo, const QString& campo, int registro,
                     const QString& descricao, const QString& resolver) {
    // Cuts blanks at the end only. Double blanks inside a text, as in the specification message,
    // stay and are compared.
    auto semBrancosFinais = [](QString t) {
        while (t.endsWith(u' ')) t.chop(1);
        return t;
    };
    // The description and the solution are put in last, so a percent sign followed by a digit
    // inside them is not taken for a placeholder. With an empty solution the row still ends in the
    // last separator and its blank, because only the texts were trimmed.
    return QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6")
        .arg(QString::fromUtf8(status), QString::fromUtf8(arquivo), campo)
        .arg(registro)
        .arg(semBrancosFinais(descricao), semBrancosFinais(resolver))
        .toStdString();
}
// Shorthand for rows with status ERRO. The narrow strings are read as UTF-8 because they carry
// accents, and a row without a solution simply omits the last argument.
std::string erro(const char* arquivo, const char* campo, int registro, const QString& descricao,
                 const char* resolver = "") {
    return linhaLog("ERRO", arquivo, QString::fromUtf8(campo), registro, descricao,
                    QString::fromUtf8(resolver));
}

// The expected log rows of the LDO file.
std::string documentoFaltando(const char* lei) {
    // The three letters serve both as the start of the document name and as the name of the law:
    // "PPA" gives PPA04725.DOC and "Lei do PPA.". The extension is expected in capitals here,
    // whatever the case of the names on disk.
    const QString l = QString::fromLatin1(lei);
    // A missing document is only a warning, hence ADVERTENCIA instead of the status that erro
    // writes, and it is logged on record 1.
    return linhaLog("ADVERTENCIA", "LDO2025.TXT",
                    QStringLiteral("Arquivo \"") + l + QStringLiteral("04725.DOC\" da ") + l, 1,
                    QStringLiteral("Deve-se apresentar juntamente com estes arquivos os textos das leis que "
                                   "traduzam a Lei do ") +
                        l + u'.',
                    QStringLiteral("O Vinculo deste arquivo deve ser feito manualmente pelo usuário."));
}
// Record 4 is where type 21 falls when records 10, 11 and 20 come before it. Without record 20 it
// moves up to 3, which is why that case builds its own row instead of using this one.
const std::string kSomaBimestres = erro(
    "LDO2025.TXT", "Soma das Metas Bimestrais da LDO", 4,
    QStringLiteral("A Soma das Metas Bimestrais estão diferentes do Resultado da Receita que foi digitada "
                   "na LDO Metas"),
    "Módulo PPA/LDO > Lei da LDO > Aba Metas Fiscais e Bimestrais");

// Kept as a plain literal because erroEspecificacao passes it on to erro, which does the
// conversion from UTF-8.
const char* const kResolverFonteRec =
    "Analise as Receitas Orçamentárias e seus Cód. de Fontes de Recursos. Precisam ser válidos conforme "
    "\"SUBANEXO V - FONTES/DESTINAÇÃO DE RECURSOS\" do Layout.";
// Differs from the revenue text only in naming the expenditures, so a test that passes the wrong
// one fails on the last column of the row.
const char* const kResolverFonteDsp =
    "Analise as Despesas Orçamentárias e seus Cód. de Fontes de Recursos. Precisam ser válidos conforme "
    "\"SUBANEXO V - FONTES/DESTINAÇÃO DE RECURSOS\" do Layout.";

// An empty group is a valid argument: the message then shows two quotation marks with nothing
// between them, as expected for a budget line without a source.
std::string erroGrupo(const char* arquivo, int registro, const char* grupo) {
    return erro(arquivo, "Código do Grupo da Fonte Recursos", registro,
                QStringLiteral("O código do Grupo das Fontes de Recursos \"") + QLatin1String(grupo) +
                    QStringLiteral("\" não existe na tabela oficial do TCE"));
}
// The two blanks before the opening quotation mark belong to the expected message. The solution is
// a parameter because the revenue and expenditure files point the user to different places.
std::string erroEspecificacao(const char* arquivo, int registro, const char* esp, const char* resolver) {
    return erro(arquivo, "Código da Especificação da Fonte Recursos", registro,
                QStringLiteral("O código da Especificação da Fonte de Recursos  \"") + QLatin1String(esp) +
                    QStringLiteral("\" não existe na tabela oficial do TCE"),
                resolver);
}

// Adds to the annual fixture the writers under test, a way to place law documents before the run,
// and a DSP writer that first registers plan actions.
class OrcamentoAnualTest : public AnualFixture {
  protected:
    // The base set-up runs first and the entries are added after it. Since loops call this again
    // between cases, it also puts back the real writers when a case has replaced one.
    void SetUp() override {
        AnualFixture::SetUp();
        escritoresTeste_["LDO"] = Gera_LDO;
        escritoresTeste_["LOC"] = Gera_LOC;
        escritoresTeste_["REC"] = Gera_REC_PPA;
        escritoresTeste_["DSP"] = Gera_DSP;
    }
    // The folder name is appended directly, so saida_ has to end with its own separator.
    QString pastaAnual() const { return saida_ + QStringLiteral("PPA_LDO_LOA/"); }
    // A law document placed by the user in the annual folder.
    void colocaDocumento(const QString& nome) {
        // The folder may not exist yet, since documents are placed before the run, and opening a
        // QFile for writing does not create folders.
        QDir().mkpath(pastaAnual());
        QFile f(pastaAnual() + nome);
        // A failed assertion leaves only this helper; the calling test goes on with its next
        // statement.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The short content lets a test tell a document placed here from one created during the
        // run, which holds "Teste".
        f.write("lei");
    }
    // DSP after an AMP of the same run that registered these actions (program, organ, unit,
    // function, sub-function, nature, number and the fourth-year resource).
    void dspComAcoes(const std::vector<std::pair<QStringList, db::Decimal>>& acoes) {
        // The lambda runs later, inside anual, when the caller's list may be gone, so the actions
        // are captured by copy. The order matters: the register is created, filled, saved and
        // closed before Gera_DSP reads the result.
        escritoresTeste_["DSP"] = [acoes](ContextoGeracao& c) {
            c.registros.Cria_AMP_DSP();
            // The seven texts go in the order described above, then three empty arguments, and the
            // resource comes last, in the place of the fourth year.
            for (const auto& [k, recurso] : acoes)
                c.registros.Adiciona_Acao_AMP(k[0], k[1], k[2], k[3], k[4], k[5], k[6], {}, {}, {}, recurso);
            c.registros.Salva_AMP_DSP();
            c.registros.CdsAMP_DSP.close();
            // Marks the actions as loaded, so that the DSP writer compares against them. The test
            // that leaves out this step and the register expects no integrity rows at all.
            c.kit.AmpDspCarregado = true;
            Gera_DSP(c);
        };
    }
};

// Covers the full file of a valid law, with one record of each type: 10, 11, 20, 21 and the
// trailer 99.
TEST_F(OrcamentoAnualTest, GuidelinesFileHoldsTheLawItsGoalsAndTheBimonthlyGoals) {
    prepara(preparaLeis);
    // Both names differ from the one in the warning by the case of some letters, and still count
    // as present. Only the PPA document is left out, to give one expected warning.
    colocaDocumento(QStringLiteral("LDO04725.doc"));
    colocaDocumento(QStringLiteral("loa04725.DOC"));
    anual({QStringLiteral("LDO")});
    const QByteArray bytes = arquivo(QStringLiteral("PPA_LDO_LOA/LDO2025.TXT"));
    confereGolden(bytes, QStringLiteral("LDO2025.TXT"));
    const QStringList l = linhas(bytes);
    // Stops the test here if a record is lacking, because the lines are read by index below.
    ASSERT_EQ(l.size(), 5);
    confereEstrutura(l, 318);
    // The number "1.234" loses its dot and is filled with zeros on the left to six positions. The
    // line number takes the last six of the 318 positions, 313 to 318.
    conferePosicoes(l[0], 318,
                    {{"tipo", 1, 2, "10"},
                     {"lei: seis primeiros, sem ponto", 3, 6, "001234"},
                     {"data da lei", 9, 8, "10072024"},
                     {"reservado", 17, 296, brancos(296)},
                     {"linha", 313, 6, "000001"}});
    // The medium takes 300 positions from 5 on, so it ends at 304 and the publication date follows
    // at 305.
    conferePosicoes(l[1], 318,
                    {{"tipo", 1, 2, "11"},
                     {"meio", 3, 2, "04"},
                     {"veículo", 5, 300, texto("DIÁRIO OFICIAL DO MUNICÍPIO", 300)},
                     {"publicação", 305, 8, "12072024"},
                     {"linha", 313, 6, "000002"}});
    // Amounts take 14 positions: eleven for the whole part, a comma and two decimals. A negative
    // sign uses the first of them, so -12.5 becomes -0000000012,50. The primary result must be
    // 19,75, from the goal with "( I - II )"; the value 77 of the similarly named goal must not
    // appear.
    conferePosicoes(l[2], 318,
                    {{"tipo", 1, 2, "20"},
                     {"receita total", 3, 14, "00000000600,00"},
                     {"despesa total", 17, 14, "00000000580,25"},
                     {"resultado primário", 31, 14, "00000000019,75"},
                     {"resultado nominal", 45, 14, "-0000000012,50"},
                     {"dívida consolidada", 59, 14, "00000001000,00"},
                     {"reservado", 73, 240, brancos(240)},
                     {"linha", 313, 6, "000003"}});
    std::vector<Posicao> bimestres = {{"tipo", 1, 2, "21"}};
    // Bimester b starts at 3 + 14 * b, so the last one starts at 73 and ends at 86, and the
    // reserved part begins at 87. Values other than 100 would show that the row of 2024 had been
    // read.
    for (int b = 0; b < 6; ++b) bimestres.push_back({"bimestre", 3 + 14 * b, 14, "00000000100,00"});
    bimestres.push_back({"reservado", 87, 226, brancos(226)});
    bimestres.push_back({"linha", 313, 6, "000004"});
    conferePosicoes(l[3], 318, bimestres);
    // The sum of the bimesters equals the total revenue; of the documents only PPA's is missing
    // (the LOA one was saved with its name in other case).
    EXPECT_EQ(logCompleto(*kit_), std::vector<std::string>{documentoFaltando("PPA")});
}

// Runs the guidelines file over small changes to the valid law, one case per missing or
// inconsistent value. A failed check still writes the record, with zeros in place of the value, so
// both the file and the log are compared.
TEST_F(OrcamentoAnualTest, GuidelinesFileChecks) {
    // Taken from the clock instead of a fixed date, so the publication stays in the future
    // whenever the test runs.
    const QDate amanha = QDate::currentDate().addDays(1);
    const std::string semNumero =
        erro("LDO2025.TXT", "Número Lei LDO", 1, QStringLiteral("O número da Lei da LDO não pode ser vazio"),
             "Módulo PPA/LDO > Lei do PPA > Campo Lei");
    const std::string semData =
        erro("LDO2025.TXT", "Data Lei LDO", 1, QStringLiteral("A data da Lei do LDO não pode ser vazio"),
             "Módulo PPA/LDO > Lei do PPA > Campo Data da Lei");
    const std::string publicacao = erro(
        "LDO2025.TXT", "Data Lei Publicação LDO", 2,
        QStringLiteral("A data de publicação da Lei do LDO não pode ser maior que a data atual ou vazia"),
        "Módulo PPA/LDO > Lei do PPA > Campo Data de Publicação");
    // With no row for the year, record 21 is not written; the error carries the number 4, which
    // that record would have had.
    const std::string semBimestres = erro("LDO2025.TXT", "Metas Bimestrais da LDO", 4,
                                          QStringLiteral("As Metas Bimestrais não foram digitadas na LDO"),
                                          "Módulo PPA/LDO > Lei da LDO > Aba Metas Bimestrais");
    const std::vector<std::string> documentos = {documentoFaltando("LDO"), documentoFaltando("LOA"),
                                                 documentoFaltando("PPA")};
    // No document is placed in these cases, so a case with a guidelines law starts with the three
    // warnings, in the order LDO, LOA, PPA, and its own errors follow.
    auto com = [&](std::vector<std::string> v) {
        v.insert(v.begin(), documentos.begin(), documentos.end());
        return v;
    };
    // One case: the statements applied on top of preparaLeis and what the run must then give.
    // Empty texts switch off their comparison, while the record types and the log are compared in
    // every case.
    struct Caso {
        const char* nome;
        QStringList ajuste;
        QStringList tipos;   // record types of the file
        QString linha1;      // positions 3-16 of the first line (empty: not checked)
        QString publicacao;  // positions 305-312 of record 11 (empty: not checked)
        QString metas;       // positions 3-72 of record 20 (empty: not checked)
        std::vector<std::string> log;
    };
    // Five amounts of 14 positions, 70 in all. The deleted debt goal becomes zero in its own place
    // instead of shifting the others, and the revenue of 600,50 no longer matches the 600 of the
    // bimesters.
    const QString metasSemDivida =
        QStringLiteral("00000000600,5000000000580,2500000000019,75-0000000012,50") +
        QStringLiteral("00000000000,00");
    // The first case turns the only guidelines law into an amending one. Its file is just the
    // trailer and its log is empty, without even the warnings about documents, so com is not used
    // there. A publication date of tomorrow is logged like an empty one and written as zeros.
    const std::vector<Caso> casos = {
        {"sem lei de diretrizes: só o trailer, nada conferido",
         {"UPDATE PPA_CADASTRO SET TIPO_LANC = 'AL'", "DELETE FROM LDO_METASBIM"},
         {"99"},
         brancos(14),
         {},
         {},
         {}},
        {"lei sem número, data e publicação",
         {"UPDATE PPA_CADASTRO SET LEI = NULL, DTLEI = NULL, DTPUBL = NULL WHERE CODLEI = 10"},
         {"10", "11", "20", "21", "99"},
         QStringLiteral("00000000000000"),
         QStringLiteral("00000000"),
         {},
         com({semNumero, semData, publicacao})},
        {"publicada amanhã",
         {QStringLiteral("UPDATE PPA_CADASTRO SET DTPUBL = '%1' WHERE CODLEI = 10")
              .arg(amanha.toString(QStringLiteral("yyyy-MM-dd")))},
         {"10", "11", "20", "21", "99"},
         QStringLiteral("00123410072024"),
         QStringLiteral("00000000"),
         {},
         com({publicacao})},
        {"sem a dívida e com receita de 600,5: bimestres diferentes",
         {"DELETE FROM LDO_META WHERE ESP = 'Dívida Consolidada Líquida'",
          "UPDATE LDO_META SET VCRRA = 600.5 WHERE ESP = 'Receita Total'"},
         {"10", "11", "20", "21", "99"},
         {},
         QStringLiteral("12072024"),
         metasSemDivida,
         com({kSomaBimestres})},
        {"sem metas bimestrais do ano",
         {"DELETE FROM LDO_METASBIM WHERE ANO = 2025"},
         {"10", "11", "20", "99"},
         {},
         {},
         {},
         com({semBimestres})},
        {"sem metas fiscais: nenhum registro 20, bimestres sem receita total",
         {"DELETE FROM LDO_META"},
         {"10", "11", "21", "99"},
         {},
         {},
         {},
         com({erro(
             "LDO2025.TXT", "Soma das Metas Bimestrais da LDO", 3,
             QStringLiteral("A Soma das Metas Bimestrais estão diferentes do Resultado da Receita que foi "
                            "digitada na LDO Metas"),
             "Módulo PPA/LDO > Lei da LDO > Aba Metas Fiscais e Bimestrais")})},
    };
    // The database is built anew for each case, so a change does not reach the next one and the
    // cases can be reordered.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        prepara(preparaLeis);
        // The changes are applied after prepara has filled the tables and before the run reads
        // them.
        for (const QString& sql : caso.ajuste) altera(sql);
        anual({QStringLiteral("LDO")});
        const QStringList l = linhasDe("LDO2025.TXT");
        confereEstrutura(l, 318);
        // The first two characters of a line are its record type, so this list shows at once which
        // records were left out or written twice.
        QStringList tipos;
        for (const QString& x : l) tipos << x.left(2);
        EXPECT_EQ(tipos, caso.tipos);
        if (!caso.linha1.isEmpty()) {
            EXPECT_EQ(l[0].mid(2, 14), caso.linha1);
        }
        // The comparison of types above does not stop the test, so the size is checked before the
        // second and third lines are read.
        if (!caso.publicacao.isEmpty() && l.size() > 1) {
            EXPECT_EQ(l[1].mid(304, 8), caso.publicacao);
        }
        if (!caso.metas.isEmpty() && l.size() > 2) {
            EXPECT_EQ(l[2].mid(2, 70), caso.metas);
        }
        EXPECT_EQ(logCompleto(*kit_), caso.log);
        // Ending and starting the fixture by hand gives the next case a new one. The last SetUp is
        // matched by the TearDown that GoogleTest calls after the test, so the pairs stay
        // balanced.
        TearDown();
        SetUp();
    }
}

// With the marker file in the program folder, the documents not found are created instead of
// reported. The PPA document is placed beforehand to show that an existing one is kept.
TEST_F(OrcamentoAnualTest, DeveloperMarkerCreatesPlaceholderDocuments) {
    prepara(preparaLeis);
    colocaDocumento(QStringLiteral("PPA04725.doc"));
    // An empty file is enough; it is closed again before the run.
    QFile marcador(programa_ + QStringLiteral("velbraundebug.crc"));
    ASSERT_TRUE(marcador.open(QIODevice::WriteOnly));
    marcador.close();
    anual({QStringLiteral("LDO")});
    // The created files must hold exactly "Teste", and their names end in lower case, unlike the
    // name shown in the warning.
    for (const char* nome : {"LDO04725.doc", "LOA04725.doc"}) {
        QFile f(pastaAnual() + QLatin1String(nome));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
        EXPECT_EQ(f.readAll(), QByteArray("Teste")) << nome;
    }
    // The content "lei" comes from colocaDocumento, so reading it back proves that the document
    // was not written over.
    QFile ppa(pastaAnual() + QStringLiteral("PPA04725.doc"));
    ASSERT_TRUE(ppa.open(QIODevice::ReadOnly));
    EXPECT_EQ(ppa.readAll(), QByteArray("lei"));
    // The goals of preparaLeis agree with each other, so once the documents are there nothing is
    // left to log.
    EXPECT_EQ(logCompleto(*kit_), std::vector<std::string>{});
}

// Checks the budget law file with complete parameters, then with empty fields, then with no
// parameters at all.
TEST_F(OrcamentoAnualTest, BudgetLawFile) {
    const std::string semNumero =
        erro("LOC2025.TXT", "Número LOA", 1, QStringLiteral("O número da LOA não pode ser vazio"),
             "Módulo Orçamento > Parâmetros > Orçamentário");
    prepara(preparaLeis);
    anual({QStringLiteral("LOC")});
    const QStringList l = linhasDe("LOC2025.TXT");
    ASSERT_EQ(l.size(), 3);
    confereEstrutura(l, 318);
    // The percentage takes six positions with two decimals, so 12.5 becomes 012,50. The second and
    // third percentages have no value in the prepared row and come out as 000,00.
    conferePosicoes(l[0], 318,
                    {{"tipo", 1, 2, "10"},
                     {"lei", 3, 6, "002345"},
                     {"data da lei", 9, 8, "20122024"},
                     {"percentual", 17, 6, "012,50"},
                     {"segundo percentual", 23, 6, "000,00"},
                     {"terceiro percentual", 29, 6, "000,00"},
                     {"reservado", 35, 278, brancos(278)},
                     {"linha", 313, 6, "000001"}});
    // The blanks in front of the medium are dropped before it is filled up to 300 positions. The
    // absent publication date is written as zeros.
    conferePosicoes(l[1], 318,
                    {{"tipo", 1, 2, "11"},
                     {"meio", 3, 2, "04"},
                     {"veículo sem brancos à frente", 5, 300, texto("DIÁRIO OFICIAL", 300)},
                     {"publicação em branco", 305, 8, "00000000"},
                     {"linha", 313, 6, "000002"}});
    // The empty publication date is not an error in this file, whereas the guidelines file logs
    // one.
    EXPECT_EQ(logCompleto(*kit_), std::vector<std::string>{});

    // The 20 positions cover the law number (6), its date (8) and the first percentage (6):
    // fourteen zeros followed by 000,00.
    struct Caso {
        const char* nome;
        const char* ajuste;
        QStringList tipos;
        QString inicio10;  // positions 3-22 of record 10
    };
    const std::vector<Caso> casos = {
        {"sem número, data nem percentual",
         "UPDATE PARAMORC SET LEI = NULL, DTLEI = NULL, PERCE = NULL",
         {"10", "11", "99"},
         QStringLiteral("00000000000000000,00")},
        {"sem parâmetros: só o trailer", "DELETE FROM PARAMORC", {"99"}, {}},
    };
    // Here the database is not rebuilt, so the changes add up. That is harmless in this order,
    // because the second case deletes the row the first one emptied; a case added after it would
    // find no parameters.
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        altera(QString::fromUtf8(caso.ajuste));
        anual({QStringLiteral("LOC")});
        const QStringList r = linhasDe("LOC2025.TXT");
        confereEstrutura(r, 318);
        QStringList tipos;
        for (const QString& x : r) tipos << x.left(2);
        EXPECT_EQ(tipos, caso.tipos);
        if (!caso.inicio10.isEmpty()) {
            EXPECT_EQ(r[0].mid(2, 20), caso.inicio10);
        }
        // Both cases give the same single row: a missing parameter row counts as a missing law
        // number, although the file then has only the trailer. One row after the second run also
        // means that the rows of the first are not carried over.
        EXPECT_EQ(logCompleto(*kit_), std::vector<std::string>{semNumero});
    }
}

// Follows revenue from several fichas into a record 10 per entity and rubric, each followed by a
// record 11 per source.
TEST_F(OrcamentoAnualTest, RevenueFileByEntityRubricAndSource) {
    prepara(preparaReceitas);
    anual({QStringLiteral("REC")});
    const QByteArray bytes = arquivo(QStringLiteral("PPA_LDO_LOA/REC2025.TXT"));
    confereGolden(bytes, QStringLiteral("REC2025.TXT"));
    const QStringList l = linhas(bytes);
    // Six rubrics give six records 10 and eight records 11, and the trailer makes 15.
    ASSERT_EQ(l.size(), 15);
    confereEstrutura(l, 133);
    QStringList tipos;
    for (const QString& x : l) tipos << x.left(2);
    // ITBI, budgeted at zero, is left out with its source.
    EXPECT_EQ(tipos, QStringList({"10", "11", "10", "11", "11", "10", "11", "11", "10", "11", "10", "11",
                                  "10", "11", "99"}));
    // The amount is the sum of the two IPTU fichas, 600 + 400,50. The name is not the one in
    // RECTAB, which is only "R" in the prepared data, and the eight-digit rubric gets a zero in
    // front to fill nine positions.
    conferePosicoes(
        l[2], 133,
        {{"tipo", 1, 2, "10"},
         {"órgão", 3, 2, "02"},
         {"unidade", 5, 2, "01"},
         {"rubrica", 7, 9, "011120200"},
         {"nome", 16, 100, texto("IMPOSTO SOBRE A PROPRIEDADE PREDIAL E TERRITORIAL URBANA", 100)},
         {"previsto", 116, 12, "000001000,50"},
         {"linha", 128, 6, "000003"}});
    // The second source of the same rubric carries only its own 400,50, while record 10 above
    // holds the sum.
    conferePosicoes(l[4], 133,
                    {{"tipo", 1, 2, "11"},
                     {"órgão", 3, 2, "02"},
                     {"unidade", 5, 2, "01"},
                     {"rubrica", 7, 9, "011120200"},
                     {"fonte", 16, 3, "101"},
                     {"valor", 19, 12, "000000400,50"},
                     {"reservado", 31, 97, brancos(97)},
                     {"linha", 128, 6, "000005"}});
    // The unknown rubric: blank name. The deduction and its source: unsigned.
    EXPECT_EQ(l[8].mid(6, 9), QStringLiteral("019999999"));
    // An unknown rubric is still written with its amount; only its name stays blank, and the log
    // tells the user.
    EXPECT_EQ(l[8].mid(15, 100), brancos(100));
    // The deduction code already has nine digits, so it gets no zero in front, and its budget of
    // -1000 appears as 000001000,00.
    EXPECT_EQ(l[10].mid(6, 9) + l[10].mid(115, 12), QStringLiteral("917210102000001000,00"));
    // Three positions of source, 100, followed by twelve of amount.
    EXPECT_EQ(l[11].mid(15, 15), QStringLiteral("100000001000,00"));
    // The câmara's IPTU under its own organ.
    EXPECT_EQ(l[12].left(15), QStringLiteral("100101011120200"));

    // The rows come in the order of the records. Source 1XX has a known group and fails only on
    // the specification, while 301 fails only on the group. Source 301 has a record 8 to point to
    // although its amount is zero, because its rubric has a total from the other source.
    EXPECT_EQ(
        logCompleto(*kit_),
        (std::vector<std::string>{
            erro(
                "REC2025.TXT", "Rubrica não pode aceitar Valor", 1,
                QStringLiteral("O Código da Receita \"11100000\" não  pode aceitar valores por ser uma conta "
                               "\"Sintética\""),
                "Configurações - Config. Receitas - Procure o Código de Receita e Altere para uma Conta "
                "Analitica."),
            erroEspecificacao("REC2025.TXT", 2, "XX", kResolverFonteRec),
            erroGrupo("REC2025.TXT", 8, "3"),
            erro("REC2025.TXT", "Rubrica não Encontrada", 9,
                 QStringLiteral(
                     "O Código da Receita \"19999999\" não foi encontrada na tabela de Receitas do TCE"),
                 "Configurações - Config. Receitas - Procure o Código de Receita e Altere para um válido."),
        }));
}

// Checks what is written and logged when the entity lacks its organ or unit code: the records are
// kept with zeros in those positions.
TEST_F(OrcamentoAnualTest, RevenueOrganAndUnitChecks) {
    // The solution normally ends with the organ number. Without an organ nothing follows the
    // colon, and linhaLog trims the blank left there.
    const std::string unidadeZero = erro("REC2025.TXT", "Código da Unidade", 1,
                                         QStringLiteral("O código da unidade não pode ser igual a zero. "),
                                         "Corrigir em Configurações > Unidade Orçamentária. Orgão: ");
    struct Caso {
        const char* nome;
        const char* ajuste;
        QString inicio;  // positions 1-6 of both records
        std::vector<std::string> log;
    };
    // A unit of zero gives one error, but an empty unit gives two, since it is logged as empty and
    // then again as zero. In the second case the organ 02 appears as 2 at the end of the solution.
    const std::vector<Caso> casos = {
        {"sem órgão, unidade zero",
         "UPDATE TABEMPRESA SET CODAUDESP = NULL, COD_UNID = 0 WHERE EMPRESA = 1",
         QStringLiteral("0000"),
         {erro("REC2025.TXT", "Código do Órgão", 1, QStringLiteral("O código do órgão não pode ser vazio"),
               "ORDAX > Configurações > Entidade > Campo Órgão "),
          unidadeZero}},
        {"sem unidade",
         "UPDATE TABEMPRESA SET COD_UNID = NULL WHERE EMPRESA = 1",
         QStringLiteral("0200"),
         {erro("REC2025.TXT", "Código da Unidade", 1,
               QStringLiteral("O código da unidade  não pode ser vazio")),
          erro("REC2025.TXT", "Código da Unidade", 1,
               QStringLiteral("O código da unidade não pode ser igual a zero. "),
               "Corrigir em Configurações > Unidade Orçamentária. Orgão: 2")}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // One revenue from one source is enough, but its budget must not be zero, because a rubric
        // budgeted at zero is left out of the file.
        prepara([&](db::Connection& c) {
            preparaBaseGeracao(c);
            c.execute("INSERT INTO RECTAB (CODRE, NOMRE, TIPO) VALUES ('1112.02.00.00', 'IPTU', 'A')");
            c.execute(
                "INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, COD_MS) VALUES (1, 1, '1112.02.00.00', "
                "'11120200')");
            c.execute(
                "INSERT INTO RECORC (FICHA, EMPRESA, CODRE, FONGRUPO, FONCODIGO, TOTOR) "
                "VALUES (1, 1, '1112.02.00.00', '1', '00', 10)");
        });
        // The run refuses an entity without organ code: the change comes after its checks.
        const char* ajuste = caso.ajuste;
        // The pointer is captured by value and refers to a string literal, so it is still valid
        // when the writer runs inside anual.
        escritoresTeste_["REC"] = [ajuste](ContextoGeracao& c) {
            c.dm.Conexao.execute(QString::fromUtf8(ajuste));
            Gera_REC_PPA(c);
        };
        anual({QStringLiteral("REC")});
        const QStringList l = linhasDe("REC2025.TXT");
        // One record 10, one record 11 and the trailer.
        ASSERT_EQ(l.size(), 3);
        confereEstrutura(l, 133);
        EXPECT_EQ(l[0].left(6), QStringLiteral("10") + caso.inicio);
        EXPECT_EQ(l[1].left(6), QStringLiteral("11") + caso.inicio);
        EXPECT_EQ(logCompleto(*kit_), caso.log);
        // Besides renewing the database, SetUp puts the plain Gera_REC_PPA back in place of the
        // writer replaced above.
        TearDown();
        SetUp();
    }
}

// Covers the expenditure records and their comparison with the plan, with one action that agrees,
// one that is absent and one with another amount.
TEST_F(OrcamentoAnualTest, ExpenditureFileCheckedAgainstThePlanActions) {
    // The resource of 210000.50 registered below for action 2001 of entity 1 is the total of its
    // three budget lines, 150000 + 50000.50 + 10000. The comparison is made per action and not per
    // element, so this one raises no error.
    prepara(preparaDespesas);
    // Action 0012/1005 is not in the plan; 0040/2099 is, with a resource other than its budget.
    dspComAcoes({{{"0001", "02", "01", "04", "122", "2", "001"}, db::Decimal::fromText(u"210000.50")},
                 {{"0001", "01", "01", "01", "031", "2", "001"}, db::Decimal::fromText(u"80000")},
                 {{"0040", "02", "01", "77", "998", "2", "099"}, db::Decimal::fromText(u"999")}});
    anual({QStringLiteral("DSP")});
    const QByteArray bytes = arquivo(QStringLiteral("PPA_LDO_LOA/DSP2025.TXT"));
    confereGolden(bytes, QStringLiteral("DSP2025.TXT"));
    const QStringList l = linhas(bytes);
    // Five records 10, one for each action and element, six records 11 and the trailer. Only
    // element 319011 of entity 1 has two sources.
    ASSERT_EQ(l.size(), 12);
    confereEstrutura(l, 46);
    QStringList tipos;
    for (const QString& x : l) tipos << x.left(2);
    EXPECT_EQ(tipos, QStringList({"10", "11", "11", "10", "11", "10", "11", "10", "11", "10", "11", "99"}));
    // The amount joins both sources of the element, 150000 + 50000,50. The other element of the
    // same action has a record of its own.
    conferePosicoes(l[0], 46,
                    {{"tipo", 1, 2, "10"},
                     {"programa", 3, 4, "0001"},
                     {"órgão", 7, 2, "02"},
                     {"unidade", 9, 2, "01"},
                     {"função", 11, 2, "04"},
                     {"subfunção", 13, 3, "122"},
                     {"natureza", 16, 1, "2"},
                     {"ação", 17, 3, "001"},
                     {"elemento", 20, 6, "319011"},
                     {"recurso", 26, 12, "000200000,50"},
                     {"reservado", 38, 3, brancos(3)},
                     {"linha", 41, 6, "000001"}});
    // Record 11 repeats the key of its record 10 up to the element, then gives source 101 and its
    // part of the amount.
    conferePosicoes(l[2], 46,
                    {{"tipo", 1, 2, "11"},
                     {"programa", 3, 4, "0001"},
                     {"órgão", 7, 2, "02"},
                     {"unidade", 9, 2, "01"},
                     {"função", 11, 2, "04"},
                     {"subfunção", 13, 3, "122"},
                     {"natureza", 16, 1, "2"},
                     {"ação", 17, 3, "001"},
                     {"elemento", 20, 6, "319011"},
                     {"fonte", 26, 3, "101"},
                     {"recurso", 29, 12, "000050000,50"},
                     {"linha", 41, 6, "000003"}});
    // Entity 2 has the same program and action numbers as entity 1, but its organ 01 and function
    // 01 keep it in a separate record.
    EXPECT_EQ(l[9].mid(2, 23), QStringLiteral("00010101010312001319011"));

    // The absent action is logged on its record 6, and its source 3XX gives three rows on record
    // 7: unknown group, unknown specification and letters in a numeric field. On record 8 the plan
    // has 999 against 1000 in the budget, and that row comes before those for function 77 and
    // sub-function 998. Rows that agree with the plan leave nothing in the log.
    EXPECT_EQ(
        logCompleto(*kit_),
        (std::vector<std::string>{
            erro("DSP2025.TXT", "Integridade entre os arquivos AMP e DSP", 6,
                 QStringLiteral("Empresa: 1 , PROGRAMA: 0012 , ORG/UNID: 2 , FUNÇÃO: 12 , SUBFUNÇÃO: 365 , "
                                "NAT.AÇÃO: 1 , PROJ.ATIV.: 005 , ELEM.DESP.: 449051 , VALOR RECURSO: 75000. "
                                "Esta chave não existe dentro do arquivo de Ações e Metas do PPA."),
                 "Efetuar conferência no sistema entre Orçamento e PPA."),
            erroGrupo("DSP2025.TXT", 7, "3"),
            erroEspecificacao("DSP2025.TXT", 7, "XX", kResolverFonteDsp),
            // The log keeps the first 50 characters of the record's caption.
            erro("DSP2025.TXT", "11 – Destinação / Fonte de Recursos das Despesas d", 7,
                 QStringLiteral(
                     "O campo numérico das posições 26 a 28 (tipo N, 3 posições) recebeu o valor "
                     "\"3XX\", que tem caracteres que não são dígitos, e foi gravado como \"3XX\"; o "
                     "Tribunal lê esse campo como número."),
                 "Verifique o valor no cadastro de origem do registro."),
            erro("DSP2025.TXT", "Integridade entre os arquivos AMP e DSP", 8,
                 QStringLiteral("O somatório dos Recursos do DSP é diferente dos Recursos do 4º ano no AMP. "
                                "ENT: 1, PROGR: 0040, ORG/UNID: 2, FUNÇÃO: 77, SUBFUNÇÃO: 998, NAT.AÇÃO: 2, "
                                "PROJ.ATIV: 099. Valor AMP: 999,00 - Valor DSP: 1.000,00"),
                 "Efetuar conferência no sistema entre Orçamento e PPA."),
            erro("DSP2025.TXT", "Código Função", 8,
                 QStringLiteral("O código 77 de Função não existe na tabela oficial do TCE")),
            erro("DSP2025.TXT", "Código Sub Função", 8,
                 QStringLiteral("O código 998 de Sub Função não existe na tabela oficial do TCE")),
        }));
}

// Checks that incomplete keys still bring each record 10 together with its sources.
TEST_F(OrcamentoAnualTest, ExpenditureWithoutPlanOrOrganCodeOrSource) {
    // AMP not generated in this run: no integrity rows. A budget line without element and source:
    // its record 11 is still found, the source logged twice. The câmara without organ code (set
    // after the run's checks, which refuse it): two rows, organ 00, and its source still found.
    prepara([](db::Connection& c) {
        preparaDespesas(c);
        // Removes the lines with the invalid source and the invalid function, so that their errors
        // do not mix with those under test.
        c.execute("DELETE FROM DESORC WHERE FICHA IN (4, 6)");
        c.execute("UPDATE DESORC SET ELEMENTO = NULL, FONGRUPO = NULL WHERE FICHA = 3");
    });
    // The organ code is cleared inside the writer because the run would otherwise stop at its own
    // checks; Gera_DSP then reads the changed entity.
    escritoresTeste_["DSP"] = [](ContextoGeracao& c) {
        c.dm.Conexao.execute(QStringLiteral("UPDATE TABEMPRESA SET CODAUDESP = NULL WHERE EMPRESA = 2"));
        Gera_DSP(c);
    };
    anual({QStringLiteral("DSP")});
    const QStringList l = linhasDe("DSP2025.TXT");
    ASSERT_EQ(l.size(), 8);
    confereEstrutura(l, 46);
    // The line without element comes first. Its element is written as 000000 as a whole, although
    // category, group and modality still have values.
    EXPECT_EQ(l[0].left(37), QStringLiteral("1000010201041222001000000000010000,00"));
    // The source becomes 000 and the amount of 10000,00 is kept. The code '00' left in FONCODIGO
    // is not used without its group, so the log below shows the specification as empty too.
    EXPECT_EQ(l[1], QStringLiteral("1100010201041222001000000000000010000,00000002"));
    // Organ 00 and unit 01: only the organ code was cleared.
    EXPECT_EQ(l[5].left(10), QStringLiteral("1000010001"));
    // Source 100 and the 80000,00 show that the lookup of the sources works with the empty organ
    // as well.
    EXPECT_EQ(l[6], QStringLiteral("1100010001010312001319011100000080000,00000007"));
    // The blank at the end is trimmed by linhaLog. Both organ rows share this solution and differ
    // only in that one names the entity.
    const char* resolver = "ORDAX > Configurações > Entidade > Campo Órgão ";
    EXPECT_EQ(logCompleto(*kit_),
              (std::vector<std::string>{
                  erroGrupo("DSP2025.TXT", 2, ""),
                  erroEspecificacao("DSP2025.TXT", 2, "", kResolverFonteDsp),
                  erro("DSP2025.TXT", "Código do Órgão", 6,
                       QStringLiteral("O código do órgão da entidade CÂMARA MUNICIPAL não pode ser vazio"),
                       resolver),
                  erro("DSP2025.TXT", "Código do Órgão", 6,
                       QStringLiteral("O código do órgão não pode ser vazio"), resolver),
              }));
}

TEST_F(OrcamentoAnualTest, EmptyBudgetWritesTrailerOnlyFiles) {
    prepara(preparaBaseGeracao);
    anual({QStringLiteral("REC"), QStringLiteral("DSP")});
    // The whole content is compared, including the line end. The trailer is two positions of type,
    // 125 blanks and six of line number, which gives the 133 of this file; the 38 blanks below
    // give the 46 of DSP.
    EXPECT_EQ(arquivo(QStringLiteral("PPA_LDO_LOA/REC2025.TXT")),
              (trailer(125, 1) + QStringLiteral("\r\n")).toLatin1());
    EXPECT_EQ(arquivo(QStringLiteral("PPA_LDO_LOA/DSP2025.TXT")),
              (trailer(38, 1) + QStringLiteral("\r\n")).toLatin1());
    // An empty budget is not reported: neither writer leaves a row in the log.
    EXPECT_EQ(logCompleto(*kit_), std::vector<std::string>{});
}

}  // namespace
