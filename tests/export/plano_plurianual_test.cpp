/*
 * Runs the annual LPP, PRO and AMP writers over one seeded multi-year plan and compares files, log
 * rows and the register of actions. preparaPlano inserts laws, programmes and actions; each test
 * then runs the writers it needs through anual and reads their output back by position. LPP holds
 * the laws, PRO sums the resources by programme and AMP lists the actions. AMP also fills a
 * register, in memory and on disk, which a DSP writer later in the same run can query, so their
 * order matters. Seeded oddities account for the expected log rows.
 */
#include "export/writers/plano_plurianual.h"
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

// The plan of the 2025 exercise (entities 1 and 2 of the base, organs 02 and 01, plus entity 3,
// organ 05 and unit 03):
//  law 1 the plan (number "12.345"), laws 2 and 3 amending laws in force on 1 January 2025 (3 has
//  the higher number and no publication date), law 4 an amending law in force from March;
//  programme 0001 with an objective of 400 characters holding a line break, 0012 with a name of more
//  than 50 characters, 0040 not registered;
//  actions: 0001/2001 of the prefeitura (function 04) and of the câmara (function 01); 0012/1005
//  (function 12) without indicator and with a negative second-year resource; 0012/2010 (function 10)
//  whose unit of measure has no court code; 0040/2099 of entity 3 without description, with
//  function 77 and sub-function 998; an action of law 4, not yet in force.
void preparaPlano(db::Connection& c) {
    // Supplies entities 1 and 2, to which most of the actions below belong; entity 3 is added
    // here.
    preparaBaseGeracao(c);
    // Organ 5 and unit 3 are what the action of this entity must show in the AMP file and in the
    // register.
    c.execute(
        "INSERT INTO TABEMPRESA (EMPRESA, NOME, CODAUDESP, COD_UNID, TIPO_TCE) VALUES (3, 'FUNDO MUNICIPAL', "
        "5, 3, "
        "3)");
    // The point in the law number must not reach the file: 12.345 is written as 012345.
    c.execute(
        "INSERT INTO PPA_CADASTRO (CODLEI, MODULO, TIPO_LANC, LEI, DTLEI, DTPUBL, VEICPUBL, ANOINI, ANOFIM) "
        "VALUES (1, 'PPA', 'NV', '12.345', '2021-12-15', '2021-12-20', 'DIÁRIO OFICIAL DO MUNICÍPIO', 2022, "
        "2025)");
    c.execute(
        "INSERT INTO PPA_CADASTRO (CODLEI, MODULO, TIPO_LANC, LEI, DTLEI, DTPUBL, VIGINI, VEICPUBL) VALUES "
        "(2, 'ALT', 'AL', '150', '2024-11-10', '2024-11-12', '2025-01-01', 'JORNAL DA CIDADE')");
    // Left without a publication date, so that the amending law chosen for the file also shows how
    // an absent date is written.
    c.execute(
        "INSERT INTO PPA_CADASTRO (CODLEI, MODULO, TIPO_LANC, LEI, DTLEI, VIGINI, VEICPUBL) VALUES "
        "(3, 'ALT', 'AL', '201', '2024-12-10', '2025-01-01', 'DIÁRIO OFICIAL DO MUNICÍPIO')");
    // Comes into force on 1 March, after the 1 January that counts for the 2025 file, so neither
    // this law nor its action may appear.
    c.execute(
        "INSERT INTO PPA_CADASTRO (CODLEI, MODULO, TIPO_LANC, LEI, DTLEI, DTPUBL, VIGINI, DTINIALT) VALUES "
        "(4, 'ALT', 'AL', '300', '2025-02-20', '2025-02-21', '2025-03-01', '2025-03-01')");
    // The 400 characters are 2 blanks, the 8 of the word, 2 for the line break and 388 letters.
    // The cut at 230 is taken on this raw text, which leaves 218 letters, and the break and blanks
    // are removed afterwards.
    c.execute(
        "INSERT INTO TABPROGRAMA (PROGRAMA, NOME, OBJETIVO) VALUES ('0001', 'GESTÃO ADMINISTRATIVA', "
        "'  OBJETIVO' || ASCII_CHAR(13) || ASCII_CHAR(10) || RPAD('', 388, 'B'))");
    c.execute(
        "INSERT INTO TABPROGRAMA (PROGRAMA, NOME, OBJETIVO) VALUES ('0012', "
        "'EDUCAÇÃO BÁSICA DE QUALIDADE PARA TODAS AS CRIANÇAS DO MUNICÍPIO', 'AMPLIAR O ACESSO À EDUCAÇÃO')");
    // Only UN and M2 are registered here, so the unit XX of action 2010 has no row and its code
    // must come out as 00 with an error.
    c.execute("INSERT INTO CADUNIMEDIDA (SIGLA, DESCRICAO, NIVRA_COD) VALUES ('UN', 'UNIDADE', '01')");
    c.execute("INSERT INTO CADUNIMEDIDA (SIGLA, DESCRICAO, NIVRA_COD) VALUES ('M2', 'METRO QUADRADO', '05')");
    c.execute(
        "INSERT INTO TABPROJATIV (PROJATIV, NOME, INDICADOR, UNIDADE) VALUES "
        "('2001', 'MANUTENÇÃO DA SECRETARIA DE ADMINISTRAÇÃO', 'SECRETARIA MANTIDA', 'UN')");
    // The second line starts with a blank, so dropping the break alone still leaves ESCOLA and
    // INFANTIL separated. The indicator is left out to trigger the check on the reduced
    // description.
    c.execute(
        "INSERT INTO TABPROJATIV (PROJATIV, NOME, UNIDADE) VALUES "
        "('1005', '  CONSTRUÇÃO DE ESCOLA' || ASCII_CHAR(13) || ASCII_CHAR(10) || ' INFANTIL', 'M2')");
    // The indicator is longer than the 30 characters that are kept, which makes the cut visible in
    // the file.
    c.execute(
        "INSERT INTO TABPROJATIV (PROJATIV, NOME, INDICADOR, UNIDADE) VALUES "
        "('2010', 'ATENÇÃO BÁSICA À SAÚDE', 'ATENDIMENTOS REALIZADOS NA REDE BÁSICA DE SAÚDE', 'XX')");
    c.execute(
        "INSERT INTO TABPROJATIV (PROJATIV, INDICADOR, UNIDADE) VALUES ('2099', 'AÇÕES DIVERSAS', 'UN')");
    // Each text lists the values in the order of the columns in the INSERT below: the four targets
    // come before the four yearly resources. Row 5 belongs to law 4 and uses 99999, so it would
    // show at once in the sums of programme 0001 if it were picked up.
    const char* acoes[] = {
        "1, 1, 1, 'NV', '0001', '2001', '04', '122', 1, 1, 1, 1, 150000, 155000.5, 160000, 165000.25",
        "2, 1, 2, 'NV', '0001', '2001', '01', '031', 1, 1, 1, 1, 80000, 82000, 84000, 86000",
        "3, 1, 1, 'NV', '0012', '1005', '12', '365', 1, 0, 0, 0, 500000, -2500.75, 0, 0",
        "4, 1, 1, 'NV', '0012', '2010', '10', '301', 1200, 1300, 1400, 1500.5, 90000, 95000, 100000, 105000",
        "5, 4, 1, 'IN', '0001', '2001', '04', '122', 9, 9, 9, 9, 99999, 99999, 99999, 99999",
        "6, 1, 3, 'NV', '0040', '2099', '77', '998', 1, 1, 1, 1, 1000, 1000, 1000, 1000",
    };
    // The rows are plain ASCII lists that already hold their quotes and are put whole into the
    // single placeholder.
    for (const char* a : acoes)
        c.execute(QStringLiteral("INSERT INTO PPA_ACOES (ID, CODLEI, EMPRESA, TIPO_LANC, PROGRAMA, PROJATIV, "
                                 "FUNCAO, SUBFUNCAO, META1, META2, META3, META4, ANO1, ANO2, ANO3, ANO4) "
                                 "VALUES (%1)")
                      .arg(QString::fromLatin1(a)));
}

// Sets the golden folder of these writers, so that the tests pass only the bytes and the file
// name.
void confereGolden(const QByteArray& bytes, const QString& nome) {
    dados_escritores::confereGolden("plano_plurianual", bytes, nome);
}

// Builds an expected log row in the form that logCompleto returns, with the advice as a sixth
// column. The first argument is the name of the text file and the second the title of the check,
// such as "Data Lei PPA".
std::string erro(const char* tipoArquivo, const char* arquivo, int registro, const char* descricao,
                 const char* resolver) {
    // QString::arg fills the lowest placeholder still open, so the calls must follow the order of
    // the columns. The last two texts are passed together, which keeps a percent sign in the
    // description from being taken for a placeholder.
    return QStringLiteral("ERRO | %1 | %2 | %3 | %4 | %5")
        .arg(QString::fromUtf8(tipoArquivo), QString::fromUtf8(arquivo))
        .arg(registro)
        .arg(QString::fromUtf8(descricao), QString::fromUtf8(resolver))
        .toStdString();
}

// Beginning of the advice text; each use adds the name of the field, such as "Data da Lei".
const char* const kResolverLei = "Módulo PPA/LDO > Lei do PPA > Campo ";

// The expected row for a publication date that is empty or in the future. Callers pass 2 because
// the date stands in record 11, the second line.
std::string erroPublicacao(int registro) {
    return erro("LPP2025.TXT", "Data Lei Publicação PPA", registro,
                "A data de publicação da Lei do PPA não pode ser maior que a data atual ou vazia",
                "Módulo PPA/LDO > Lei do PPA > Campo Data de Publicação");
}

// Fixture for the annual files of the plan. It enters the three writers and gives the path of the
// action register, which the tests read, plant or compare directly.
class PlanoPlurianualTest : public AnualFixture {
  protected:
    // The base setup runs first and the writers are entered after it. DSP is not entered here; the
    // one test that needs it supplies its own function.
    void SetUp() override {
        AnualFixture::SetUp();
        escritoresTeste_["LPP"] = Gera_LPP;
        escritoresTeste_["PRO"] = Gera_PRO;
        escritoresTeste_["AMP"] = Gera_AMP;
    }
    // The register lies in the data folder, apart from the exported text files.
    QString ampDsp() const { return dados_ + RegistrosCruzados::kAmpDspXml; }
};

// Checks both pairs of records: 10 and 11 for the law of the plan, 20 and 21 for the amending law
// in force on 1 January.
TEST_F(PlanoPlurianualTest, LawFileHoldsThePlanLawAndItsLatestAmendment) {
    prepara(preparaPlano);
    anual({QStringLiteral("LPP")});
    const QByteArray bytes = arquivo(QStringLiteral("PPA_LDO_LOA/LPP2025.TXT"));
    // The golden file covers the whole content; the checks by position below show which field
    // differs.
    confereGolden(bytes, QStringLiteral("LPP2025.TXT"));
    const QStringList l = linhas(bytes);
    // Stops before the lines are indexed if a record is absent or extra.
    ASSERT_EQ(l.size(), 5);
    confereEstrutura(l, 318);
    // Dates are written as day, month and year without separators, so 2021-12-15 becomes 15122021.
    conferePosicoes(l[0], 318,
                    {{"tipo", 1, 2, "10"},
                     {"lei sem ponto", 3, 6, "012345"},
                     {"data da lei", 9, 8, "15122021"},
                     {"reservado", 17, 296, brancos(296)},
                     {"linha", 313, 6, "000001"}});
    conferePosicoes(l[1], 318,
                    {{"tipo", 1, 2, "11"},
                     {"meio", 3, 2, "04"},
                     {"veículo", 5, 300, texto("DIÁRIO OFICIAL DO MUNICÍPIO", 300)},
                     {"publicação", 305, 8, "20122021"},
                     {"linha", 313, 6, "000002"}});
    // Of the two amending laws in force on 1 January, the higher number; the one of March is not.
    conferePosicoes(l[2], 318,
                    {{"tipo", 1, 2, "20"},
                     {"lei", 3, 6, "000201"},
                     {"data da lei", 9, 8, "10122024"},
                     {"reservado", 17, 296, brancos(296)},
                     {"linha", 313, 6, "000003"}});
    // Law 3 has no publication date and gets eight zeros.
    conferePosicoes(l[3], 318,
                    {{"tipo", 1, 2, "21"},
                     {"meio", 3, 2, "04"},
                     {"veículo", 5, 300, texto("DIÁRIO OFICIAL DO MUNICÍPIO", 300)},
                     {"sem publicação", 305, 8, "00000000"},
                     {"linha", 313, 6, "000004"}});
    // The trailer's blanks differ by file so that the line keeps its width: 2 + 310 + 6 = 318
    // here, 403 blanks for PRO and 376 for AMP.
    EXPECT_EQ(l[4], trailer(310, 5));
    // The amending law's records are not checked.
    EXPECT_EQ(logCompleto(*kit_), std::vector<std::string>{});
}

// Varies the law of the plan and checks its two records, the record types and the log together.
// The limit for a publication date is the current day, so the dates are computed and not fixed.
TEST_F(PlanoPlurianualTest, LawChecksAndMissingAmendment) {
    prepara(preparaPlano);
    // Read once, so that the updates and the expected text use the same day.
    const QDate hoje = QDate::currentDate();
    const QString amanha = hoje.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    const std::string semData =
        erro("LPP2025.TXT", "Data Lei PPA", 1, "A data da Lei do PPA não pode ser vazio",
             (std::string(kResolverLei) + "Data da Lei").c_str());
    const std::string semNumero =
        erro("LPP2025.TXT", "Número Lei PPA", 1, "O número da Lei do PPA não pode ser vazio",
             (std::string(kResolverLei) + "Lei").c_str());
    // One step: the statements to apply, then what the file and the log must hold after the next
    // run.
    struct Caso {
        const char* nome;
        QStringList ajuste;
        QString inicio10;    // characters 3-16 of record 10
        QString publicacao;  // positions 305-312 of record 11
        QStringList tipos;   // record types of the file
        std::vector<std::string> log;
    };
    const QStringList comAlteracao = {"10", "11", "20", "21", "99"};
    // The steps share one database and build on each other, so their order matters. The third
    // clears number and dates, and the fourth restores them before it moves the amending laws to 2
    // January, one day too late. Tomorrow's date is written as zeros with an error on record 2,
    // while today's is accepted.
    const std::vector<Caso> casos = {
        {"publicada amanhã",
         {QStringLiteral("UPDATE PPA_CADASTRO SET DTPUBL = '%1' WHERE CODLEI = 1").arg(amanha)},
         "01234515122021",
         "00000000",
         comAlteracao,
         {erroPublicacao(2)}},
        {"publicada hoje",
         {QStringLiteral("UPDATE PPA_CADASTRO SET DTPUBL = '%1' WHERE CODLEI = 1")
              .arg(hoje.toString(QStringLiteral("yyyy-MM-dd")))},
         "01234515122021",
         hoje.toString(QStringLiteral("ddMMyyyy")),
         comAlteracao,
         {}},
        {"sem número, data e publicação",
         {"UPDATE PPA_CADASTRO SET LEI = NULL, DTLEI = NULL, DTPUBL = NULL WHERE CODLEI = 1"},
         "00000000000000",
         "00000000",
         comAlteracao,
         {semNumero, semData, erroPublicacao(2)}},
        {"nenhuma alteração em vigor em 1º de janeiro",
         {"UPDATE PPA_CADASTRO SET LEI = '12.345', DTLEI = '2021-12-15', DTPUBL = '2021-12-20' "
          "WHERE CODLEI = 1",
          "UPDATE PPA_CADASTRO SET VIGINI = '2025-01-02' WHERE MODULO = 'ALT' AND VIGINI = '2025-01-01'"},
         "01234515122021",
         "20122021",
         {"10", "11", "99"},
         {}},
    };
    for (const Caso& caso : casos) {
        // Applied to the database left by the step before, as there is no new prepara inside the
        // loop.
        for (const QString& sql : caso.ajuste) altera(sql.toUtf8().constData());
        anual({QStringLiteral("LPP")});
        const QStringList l = linhasDe("LPP2025.TXT");
        QStringList tipos;
        for (const QString& x : l) {
            // Checks the width on each line, including the runs in which number and dates are
            // empty.
            EXPECT_EQ(x.size(), 318) << caso.nome;
            tipos << x.left(2);
        }
        EXPECT_EQ(tipos, caso.tipos) << caso.nome;
        // The shortest file expected has three lines, 10, 11 and 99, which is enough for the
        // accesses below.
        ASSERT_GE(l.size(), 3) << caso.nome;
        // Positions 3 to 16 are the six digits of the law number and the eight of its date, so
        // both turn to zeros when they are empty.
        EXPECT_EQ(l[0].mid(2, 14), caso.inicio10) << caso.nome;
        EXPECT_EQ(l[1].mid(304, 8), caso.publicacao) << caso.nome;
        EXPECT_EQ(l.last(), trailer(310, int(l.size()))) << caso.nome;
        // Compares the complete log, so a step also fails when rows of an earlier run are still
        // there.
        EXPECT_EQ(logCompleto(*kit_), caso.log) << caso.nome;
    }
}

// Each programme gets one line, whatever the number of entities behind it. For 0001 the first year
// is 150000 of the prefeitura plus 80000 of the câmara, 230000,00, and the second 155000,50 +
// 82000 = 237000,50.
TEST_F(PlanoPlurianualTest, ProgrammeFileSumsTheResourcesOfEachProgramme) {
    prepara(preparaPlano);
    anual({QStringLiteral("PRO")});
    const QByteArray bytes = arquivo(QStringLiteral("PPA_LDO_LOA/PRO2025.TXT"));
    confereGolden(bytes, QStringLiteral("PRO2025.TXT"));
    const QStringList l = linhas(bytes);
    // Programmes 0001, 0012 and 0040, then the trailer.
    ASSERT_EQ(l.size(), 4);
    confereEstrutura(l, 411);
    // Programme 0001: the prefeitura's and the câmara's actions; the objective's first 230
    // characters without the line break and the blanks in front.
    conferePosicoes(l[0], 411,
                    {{"tipo", 1, 2, "10"},
                     {"programa", 3, 4, "0001"},
                     {"fixo", 7, 1, "1"},
                     {"nome", 8, 50, texto("GESTÃO ADMINISTRATIVA", 50)},
                     {"objetivo", 58, 300, QStringLiteral("OBJETIVO") + QString(218, u'B') + brancos(74)},
                     {"ano 1", 358, 12, "000230000,00"},
                     {"ano 2", 370, 12, "000237000,50"},
                     {"ano 3", 382, 12, "000244000,00"},
                     {"ano 4", 394, 12, "000251000,25"},
                     {"linha", 406, 6, "000001"}});
    // The negative resource is added with its sign: the second year of 0012 is 95000,00 - 2500,75
    // = 92499,25.
    conferePosicoes(
        l[1], 411,
        {{"tipo", 1, 2, "10"},
         {"programa", 3, 4, "0012"},
         {"fixo", 7, 1, "1"},
         {"nome cortado", 8, 50, texto("EDUCAÇÃO BÁSICA DE QUALIDADE PARA TODAS AS CRIANÇAS", 50)},
         {"objetivo", 58, 300, texto("AMPLIAR O ACESSO À EDUCAÇÃO", 300)},
         {"ano 1", 358, 12, "000590000,00"},
         {"ano 2 com o negativo", 370, 12, "000092499,25"},
         {"ano 3", 382, 12, "000100000,00"},
         {"ano 4", 394, 12, "000105000,00"},
         {"linha", 406, 6, "000002"}});
    // A programme without a register row: blank name and objective; no check in this file.
    EXPECT_EQ(l[2], QStringLiteral("1000401") + brancos(350) + QStringLiteral("000001000,00").repeated(4) +
                        QStringLiteral("000003"));
    EXPECT_EQ(l[3], trailer(403, 4));
    // The negative resource and the unregistered programme leave no row in the log here; it is the
    // action file that reports findings on the actions.
    EXPECT_EQ(logCompleto(*kit_), std::vector<std::string>{});
}

// Checks the lines of the AMP file, its log and the register it feeds, both as another writer sees
// it during the run and as it is stored on disk afterwards.
TEST_F(PlanoPlurianualTest, ActionFileChecksEachActionAndFillsTheRegister) {
    prepara(preparaPlano);
    // The budget writer of the same run sees the actions of the plan.
    std::vector<bool> vistoPeloDsp;
    // Takes the place of the DSP writer and records what the register answers at that moment. It
    // captures the local vector by reference, which works because the run ends inside this test.
    escritoresTeste_["DSP"] = [&](ContextoGeracao& c) {
        // The action 1005 is asked for in its parts, nature 1 and number 005. Number 006 is not in
        // the plan and proves that the lookup does not simply say yes.
        vistoPeloDsp = {c.kit.AmpDspCarregado,
                        c.registros.Existe_Acao_AMP("0012", "02", "01", "12", "365", "1", "005"),
                        c.registros.Existe_Acao_AMP("0012", "02", "01", "12", "365", "1", "006")};
    };
    // Both files are ticked because the register is filled by AMP and read in DSP.
    anual({QStringLiteral("AMP"), QStringLiteral("DSP")});
    EXPECT_EQ(vistoPeloDsp, (std::vector<bool>{true, true, false}));

    const QByteArray bytes = arquivo(QStringLiteral("PPA_LDO_LOA/AMP2025.TXT"));
    confereGolden(bytes, QStringLiteral("AMP2025.TXT"));
    const QStringList l = linhas(bytes);
    // Five actions of law 1 and the trailer; the action of law 4 is left out.
    ASSERT_EQ(l.size(), 6);
    confereEstrutura(l, 384);
    // The lines are ordered by classification and not by entry: organ 01 comes before 02 within
    // programme 0001, although its action was inserted second.
    conferePosicoes(l[0], 384,
                    {{"tipo", 1, 2, "10"},
                     {"programa", 3, 4, "0001"},
                     {"órgão da câmara", 7, 2, "01"},
                     {"unidade", 9, 2, "01"},
                     {"função", 11, 2, "01"},
                     {"subfunção", 13, 3, "031"},
                     {"natureza", 16, 1, "2"},
                     {"número", 17, 3, "001"},
                     {"esfera", 20, 1, "1"},
                     {"descrição", 21, 200, texto("MANUTENÇÃO DA SECRETARIA DE ADMINISTRAÇÃO", 200)},
                     {"reduzida", 221, 60, texto("SECRETARIA MANTIDA", 60)},
                     {"unidade de medida", 281, 2, "01"},
                     {"meta 1", 283, 12, "000000001,00"},
                     {"meta 2", 295, 12, "000000001,00"},
                     {"meta 3", 307, 12, "000000001,00"},
                     {"meta 4", 319, 12, "000000001,00"},
                     {"recurso 1", 331, 12, "000080000,00"},
                     {"recurso 2", 343, 12, "000082000,00"},
                     {"recurso 3", 355, 12, "000084000,00"},
                     {"recurso 4", 367, 12, "000086000,00"},
                     {"linha", 379, 6, "000001"}});
    // Within programme 0012, function 10 stands before function 12 although action 2010 has the
    // higher number of the two. Function 10 gives sphere 2, while functions 01, 04 and 12 give 1.
    conferePosicoes(l[2], 384,
                    {{"tipo", 1, 2, "10"},
                     {"programa", 3, 4, "0012"},
                     {"órgão", 7, 2, "02"},
                     {"unidade", 9, 2, "01"},
                     {"função", 11, 2, "10"},
                     {"subfunção", 13, 3, "301"},
                     {"natureza", 16, 1, "2"},
                     {"número", 17, 3, "010"},
                     {"esfera da saúde", 20, 1, "2"},
                     {"descrição", 21, 200, texto("ATENÇÃO BÁSICA À SAÚDE", 200)},
                     {"reduzida: 30 caracteres", 221, 60, texto("ATENDIMENTOS REALIZADOS NA RED", 60)},
                     {"sem código do TCE", 281, 2, "00"},
                     {"meta 1", 283, 12, "000001200,00"},
                     {"meta 2", 295, 12, "000001300,00"},
                     {"meta 3", 307, 12, "000001400,00"},
                     {"meta 4", 319, 12, "000001500,50"},
                     {"recurso 1", 331, 12, "000090000,00"},
                     {"recurso 2", 343, 12, "000095000,00"},
                     {"recurso 3", 355, 12, "000100000,00"},
                     {"recurso 4", 367, 12, "000105000,00"},
                     {"linha", 379, 6, "000003"}});
    // Function 12: sphere 1; the description on one line; the negative resource with its sign.
    EXPECT_EQ(l[3].mid(2, 18), QStringLiteral("001202011236510051"));
    EXPECT_EQ(l[3].mid(20, 200), texto("CONSTRUÇÃO DE ESCOLA INFANTIL", 200));
    // The empty reduced description stays blank, and the code 05 of the unit M2 follows directly
    // in position 281.
    EXPECT_EQ(l[3].mid(220, 62), brancos(60) + QStringLiteral("05"));
    // Four fields of 12 characters without separators. The sign takes the first position of its
    // field, so -2500,75 is written as -00002500,75.
    EXPECT_EQ(l[3].mid(330, 48), QStringLiteral("000500000,00-00002500,75000000000,00000000000,00"));
    // Function 77: sphere 2.
    EXPECT_EQ(l[4].mid(0, 20), QStringLiteral("10004005037799820992"));
    EXPECT_EQ(l[1].mid(0, 20), QStringLiteral("10000102010412220011"));
    EXPECT_EQ(l[5], trailer(376, 6));

    const char* arq = "AMP2025.TXT";
    const char* resolverProjAtiv = "Módulo PPA/LDO > Tabelas Auxiliares > Proj.Ativ. > Campo ";
    const char* portaria = "Altere para um código válido conforme PORTARIA Nº 42, DE 14 DE ABRIL DE 1999.";
    EXPECT_EQ(
        logCompleto(*kit_),
        (std::vector<std::string>{
            erro(arq, "Unidade Medida", 3,
                 "Referência inválida à Tabela de Unidade de Medida do TCE. Programa: 0012 Ação: 2.010",
                 "Definir em Módulo Contas > Cadastros Auxiliares > 12-Produtos > Unidade de Medida de "
                 "Produtos"),
            erro(arq, "Descrição Ação Reduzida", 4,
                 "A descrição da ação reduzida não pode ser vazio.  Programa: 0012 Ação: 1.005",
                 (std::string(resolverProjAtiv) + "Indicador").c_str()),
            erro(arq, "Valor Recursos do 2º Ano", 1,
                 "O Valor do Recursos esta NEGATIVO (Valor: -2.500,75). Programa: 0012",
                 "Módulo PPA/LDO > Programas PPA > Ações"),
            erro(arq, "Descrição Ação Detalhada", 5,
                 "A descrição da Ação Detalhada não pode ser vazio.  Programa: 0040 Ação: 2.099",
                 (std::string(resolverProjAtiv) + "Descrição").c_str()),
            erro(arq, "Código Função", 5,
                 "O código 77 de Função não existe na tabela oficial do TCE. Programa: 0040", portaria),
            erro(arq, "Código Sub Função", 5,
                 "O código 998 de Sub Função não existe na tabela oficial do TCE. Programa: 0040", portaria),
        }));

    // The register on disk: one row per record, codes as queried, resources exact.
    ds::ClientDataset reg{QStringLiteral("reg")};
    // Loaded into a dataset of its own, so that the check covers what was written to disk and not
    // the copy in memory.
    reg.loadFromFile(ampDsp());
    QStringList linhasReg;
    for (reg.first(); !reg.eof(); reg.next()) {
        QStringList v;
        for (const char* f : {"CODPROGRAMA", "CODORGAO", "CODUNIDADE", "CODFUNCAO", "CODSUBFUNCAO",
                              "NATUREZAACAO", "NROPROJATIV"})
            v << reg.fieldByName(QString::fromLatin1(f)).asString();
        // Rounded to two places and printed without thousands separators, which makes the amounts
        // comparable as text.
        for (int n = 1; n <= 4; ++n)
            v << reg.fieldByName(QStringLiteral("RECURSO%1").arg(n)).asDecimal().rounded(2).toPtBr(false);
        linhasReg << v.join(u'|');
    }
    // Organ and unit appear as 1 and 5 here but as 01 and 05 in the text file, because the
    // register keeps them without padding. The order is that of the file.
    EXPECT_EQ(linhasReg, (QStringList{
                             "0001|1|1|01|031|2|001|80000,00|82000,00|84000,00|86000,00",
                             "0001|2|1|04|122|2|001|150000,00|155000,50|160000,00|165000,25",
                             "0012|2|1|10|301|2|010|90000,00|95000,00|100000,00|105000,00",
                             "0012|2|1|12|365|1|005|500000,00|-2500,75|0,00|0,00",
                             "0040|5|3|77|998|2|099|1000,00|1000,00|1000,00|1000,00",
                         }));
}

// Gives two entities the same organ code and expects a single row about it, even though several
// actions use that code.
TEST_F(PlanoPlurianualTest, DuplicateOrganCodeIsLoggedOnce) {
    prepara([](db::Connection& c) {
        preparaPlano(c);
        // Entity 1 already has organ 2, so the actions of entity 3 now fall under the same code.
        c.execute("UPDATE TABEMPRESA SET CODAUDESP = 2 WHERE EMPRESA = 3");
    });
    anual({QStringLiteral("AMP")});
    const std::vector<std::string> log = logCompleto(*kit_);
    // The six rows of the normal plan and the one about the duplicate, which has to be the first.
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log[0], erro("AMP2025.TXT", "Código do Órgão", 1,
                           "Existe código de órgão Duplicado entre as Entidades.",
                           "ORDAX > Configurações > Entidade > Campo Órgão"));
    // The actions are written all the same.
    EXPECT_EQ(linhasDe("AMP2025.TXT").size(), 6);
}

// Plants a recognisable file in place of the register and checks that it survives a run in which
// the plan is empty and another in which AMP is not ticked.
TEST_F(PlanoPlurianualTest, EmptyPlanAndUntickedActionFileLeaveTheRegisterAlone) {
    prepara(preparaBaseGeracao);
    {
        // The inner block closes the file before the run, so the text is on disk and no handle
        // stays open.
        QFile antigo(ampDsp());
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        antigo.write("antigo");
    }
    // Returns false both when the file was deleted, as opening it then fails, and when its content
    // was replaced.
    auto registroIntacto = [&] {
        QFile f(ampDsp());
        return f.open(QIODevice::ReadOnly) && f.readAll() == "antigo";
    };

    // No plan at all: three trailer-only files, the register neither deleted nor rewritten.
    anual({QStringLiteral("LPP"), QStringLiteral("PRO"), QStringLiteral("AMP")});
    EXPECT_EQ(linhasDe("LPP2025.TXT"), QStringList{trailer(310, 1)});
    EXPECT_EQ(linhasDe("PRO2025.TXT"), QStringList{trailer(403, 1)});
    EXPECT_EQ(linhasDe("AMP2025.TXT"), QStringList{trailer(376, 1)});
    EXPECT_TRUE(registroIntacto());
    // The flag in the kit has to agree with the disk: nothing was written, so the register does
    // not count as loaded.
    EXPECT_FALSE(kit_->AmpDspCarregado);
    EXPECT_EQ(logCompleto(*kit_), std::vector<std::string>{});

    // A plan, but the action file not ticked.
    altera("INSERT INTO PPA_CADASTRO (CODLEI, MODULO, TIPO_LANC) VALUES (1, 'PPA', 'NV')");
    altera("INSERT INTO TABPROJATIV (PROJATIV, NOME) VALUES ('2001', 'MANUTENÇÃO')");
    altera(
        "INSERT INTO PPA_ACOES (ID, CODLEI, EMPRESA, TIPO_LANC, PROGRAMA, PROJATIV, FUNCAO, SUBFUNCAO, ANO1) "
        "VALUES (1, 1, 1, 'NV', '0001', '2001', '04', '122', 10)");
    anual({QStringLiteral("PRO")});
    // One programme and the trailer, which shows that the plan was found and that the register
    // stayed untouched for want of AMP alone.
    EXPECT_EQ(linhasDe("PRO2025.TXT").size(), 2);
    EXPECT_TRUE(registroIntacto());
    EXPECT_FALSE(kit_->AmpDspCarregado);
}

}  // namespace
