/*
 * Checks how database, dataset and conversion failures are turned into message boxes and refusal
 * texts. ErrorHandlerTest builds a small Firebird database, points the process-wide ServicosErro()
 * at it with counting callbacks, and captures the boxes instead of showing them. A test provokes a
 * real error or builds one by hand, hands it to AppException, TrataErro, MostraErroInterbase or
 * MotivoRecusa, and compares the captured boxes or the returned text. The captured list is shared
 * by successive calls, so the boxes of one call have to be checked and cleared before the next
 * call is judged.
 */
#include "data/error_handler.h"
#include "platform/dataset/dataset_error.h"

#include "common/conversion_error.h"
#include "common/routines.h"
#include "platform/dataset/client_dataset.h"
#include "platform/dataset/sql_provider.h"
#include "platform/db/db_error.h"
#include "platform/db/script_runner.h"
#include "platform/widgets/scripted_dialogs.h"
#include "test_database.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

using namespace ui;

// A lone carriage return is the line break of the expected box texts. A "\n" in them comes from
// the server's message or from the extracted constraint name, so the two are not interchangeable
// in these comparisons.
const QString CR = "\r";
const QString DQ = "\"";
// First line of advice in the structure-error boxes: missing field, missing table and changed type
// alike.
const QString S1 = "Atualize a estrutura dos arquivos!!!";
// Second line of advice for a missing field or table. The changed-type box uses S1 but sends the
// user to another menu, so it spells out its own line.
const QString S2 = "Como: \"Módulo Principal\"- Menu \"Utilitarios\"-\"Atualização da Base de Dados\" !!!";

// The parts of a captured message that the tests compare. Boxes are written as {caption, text,
// type}; caption and text have the same type, so swapping the two fields would still compile and
// silently exchange them in the expectations.
struct Box {
    QString caption;
    QString text;
    DlgType type;
};

// GoogleTest builds a new fixture object for each test, so each one starts with a fresh database
// and counters at zero. That is why a test may drop a table or add parameters without disturbing
// the next.
class ErrorHandlerTest : public ::testing::Test {
  protected:
    // Creates the database first, then replaces the global services, whose callbacks use db_ and
    // the counters of this object.
    void SetUp() override {
        db_ = testsupport::TempDatabase::empty();
        // The script holds what the tests need to fail on purpose: named keys whose names the
        // messages quote, a child row that blocks deleting PAI 1, and a trigger that raises an
        // exception on a negative VALOR. CONFIG_VENK and CADCLI start empty, so the rules reading
        // them first meet the case of no parameter and no client row. SET TERM changes the
        // terminator to ^ because the trigger's body contains semicolons of its own.
        db::runScript(
            conn(),
            "CREATE TABLE PAI (ID INTEGER NOT NULL, NOME VARCHAR(20),\n"
            "  CONSTRAINT PK_PAI PRIMARY KEY (ID));\n"
            "CREATE TABLE FILHO (ID INTEGER NOT NULL PRIMARY KEY, PAI INTEGER,\n"
            "  CONSTRAINT FK_FILHO_PAI FOREIGN KEY (PAI) REFERENCES PAI (ID));\n"
            "CREATE TABLE MOVIMENTO (ID INTEGER NOT NULL PRIMARY KEY, VALOR NUMERIC(14,2));\n"
            "CREATE EXCEPTION VALOR_MENOR_ANULADO 'Valor menor que o anulado';\n"
            "SET TERM ^ ;\n"
            "CREATE TRIGGER MOVIMENTO_BU FOR MOVIMENTO BEFORE UPDATE AS BEGIN\n"
            "  IF (NEW.VALOR < 0) THEN EXCEPTION VALOR_MENOR_ANULADO; END^\n"
            "SET TERM ; ^\n"
            "CREATE TABLE CONFIG_VENK (MODULO VARCHAR(20), PARAMETRO VARCHAR(30), VALOR VARCHAR(50));\n"
            "CREATE TABLE CADCLI (BLOQBANCO CHAR(1), BLOQNOME VARCHAR(40), BLOQMSG VARCHAR(100));\n"
            "INSERT INTO PAI VALUES (1, 'UM');\n"
            "INSERT INTO FILHO VALUES (1, 1);\n"
            "INSERT INTO MOVIMENTO VALUES (1, 10);\n",
            "fixture");
        // The copy has to be taken before the assignments below, otherwise TearDown would put back
        // this test's own callbacks.
        saved_ = ServicosErro();
        // Borrowed address: db_ keeps ownership of the connection, so the pointer is good only
        // while this fixture lives.
        ServicosErro().connection = &conn();
        // Counting replaces ending the program, so a test can assert that a rule asked for
        // termination and still carry on.
        ServicosErro().terminateApplication = [this] { ++terminated_; };
        // Opens a second attachment to the same database file and hands its ownership to the
        // caller. Being a separate attachment, it sees only committed rows. The counter shows
        // whether a rule went to the database at all.
        ServicosErro().privateConnection = [this] {
            auto c = std::make_unique<db::Connection>();
            c->params().database = db_->path();
            c->connect();
            ++privateConnections_;
            return c;
        };
    }
    // The callbacks capture this fixture, which is about to be destroyed; leaving them in the
    // global services would let a later test call into a dead object.
    void TearDown() override { ServicosErro() = saved_; }

    db::Connection& conn() { return db_->connection(); }

    // Runs a statement that is expected to be refused and returns a copy of the error, so that the
    // test can pass the same error to several handlers after the catch block has ended.
    db::DbError failing(const QString& sql) {
        try {
            conn().execute(sql);
        } catch (const db::DbError& e) {
            return e;
        }
        // An ASSERT macro cannot be used in a function that returns a value. The failure is
        // recorded here and a placeholder error is returned, so the caller still runs to its end.
        ADD_FAILURE() << "no error from " << sql.toStdString();
        return db::DbError("none");
    }

    // Reduces the captured requests to the compared parts, in the order in which they were
    // recorded. It leaves the list as it is; clearing is up to the caller.
    std::vector<Box> boxes() const {
        std::vector<Box> out;
        for (const MessageRequest& r : dialogs_.shown()) out.push_back({r.caption, r.text, r.type});
        return out;
    }

    // Compares number, order, caption, text and type of the boxes, then empties the list. An empty
    // expectation would mean that nothing was shown.
    void expectBoxes(const std::vector<Box>& expected) {
        const auto got = boxes();
        // The sizes must agree before the loop, which indexes both vectors with the same i. ASSERT
        // leaves this helper only, not the calling test, and in that case the list is not cleared.
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].caption, expected[i].caption) << "box " << i;
            EXPECT_EQ(got[i].text, expected[i].text) << "box " << i;
            EXPECT_EQ(got[i].type, expected[i].type) << "box " << i;
        }
        // Without this the boxes of one handler would be counted again in the check of the next.
        dialogs_.clear();
    }

    std::unique_ptr<testsupport::TempDatabase> db_;
    ScriptedDialogs dialogs_;
    // Declared after dialogs_ because it is built from it. Members are destroyed in reverse order,
    // so the scope ends while the dialogs it refers to still exist.
    ScopedDialogs scope_{dialogs_};
    ErrorServices saved_;
    int terminated_ = 0;
    int privateConnections_ = 0;
};

// Raises the letters a to z only, by subtracting 32 from the code: 'a' (97) becomes 'A' (65).
// Accented letters stay as they are, so "ação" gives "AçãO", where QString::toUpper would give
// "AÇÃO". The length does not change, so a position found in the result is valid in the original
// too.
QString upper(const QString& s) {
    QString r = s;
    for (QChar& c : r)
        if (c >= 'a' && c <= 'z') c = QChar(c.unicode() - 32);
    return r;
}

// Opening of the TrataErro boxes that come from a specific rule on keys, fields, checks or the
// blocked database. The generic "Ocorreram Problemas..." box and the update-conflict box do not
// carry it. It is built from CR, which must therefore be defined above it.
const QString kAtencaoTrata = "Atenção!!! " + CR + CR;

// Sends the same genuine server error through both handlers. AppException receives the error
// object, while TrataErro receives just its text, and the two word the same failure differently.
TEST_F(ErrorHandlerTest, RealFirebirdErrorsThroughBothHandlers) {
    struct Case {
        const char* what;
        const char* sql;
        // The expected boxes are functions of the message because some of them quote the server's
        // text, which is known only after the statement has failed.
        std::function<std::vector<Box>(const QString& m)> app;
        std::function<std::vector<Box>(const QString& m)> trata;
    };
    const Case cases[] = {
        {"foreign key", "DELETE FROM PAI",
         [](const QString&) {
             // The child row in FILHO makes the delete fail. AppException words it as a refused
             // deletion and does not name the constraint.
             return std::vector<Box>{{"Atenção",
                                      "Este registro não pode ser excluído porque" + CR +
                                          "Existem outros que dependem dele e que não foram excluídos",
                                      DlgType::Information}};
         },
         [](const QString&) {
             // TrataErro does quote the constraint. The name is cut out up to and including its
             // closing quote, which is why the expected text ends in a lone quotation mark after
             // FK_FILHO_PAI.
             return std::vector<Box>{{"Erro",
                                      kAtencaoTrata +
                                          "Existem Registros que dependem do Registro que você está tentando "
                                          "alterar ou excluir..." +
                                          CR + "A Operação será cancelada." + CR + CR +
                                          " Erro de chave estrangeira:\nFK_FILHO_PAI\"",
                                      DlgType::Error}};
         }},
        {"primary key", "INSERT INTO PAI VALUES (1, 'DE NOVO')",
         [](const QString&) {
             return std::vector<Box>{{"Atenção",
                                      "Chave Primária já existente. Regitro não pode ser duplicado",
                                      DlgType::Information}};
         },
         [](const QString& m) {
             // This box repeats the server's message in capitals, so the expectation passes m
             // through upper instead of quoting it directly.
             return std::vector<Box>{{"Erro",
                                      kAtencaoTrata + "Violação de Chave Primária! Registro já Existe..." +
                                          CR + CR + "A Operação será cancelada." + CR + upper(m),
                                      DlgType::Error}};
         }},
        {"unknown column", "UPDATE PAI SET XPTO = 1",
         [](const QString&) {
             // The column name in the box is taken out of the server's message. The closing advice
             // differs from that of the missing table below, so the two texts cannot share one
             // constant.
             return std::vector<Box>{
                 {"ERRO DE ESTRUTURA",
                  "O Campo \"XPTO\" não foi encontrado na tabela !! " + CR + S1 + CR + S2 + CR + CR +
                      "Caso a atualização não resolver o problema, atualize a \"Definição das "
                      "tabelas\"-\"QUORIN\" "
                      "através do módulo \"atualizador automático via internet\" ou pelo site.",
                  DlgType::Information}};
         },
         [](const QString& m) {
             return std::vector<Box>{{"Erro",
                                      kAtencaoTrata + "Campo não encontrado na Tabela do Banco de Dados..." +
                                          CR + "Efetuar Atualização do QUORIN..." + CR + CR +
                                          "Pode ser Necessário Atualizar o Banco do Exercicio Anterior" + CR +
                                          CR + "Erro Campo Não Encontrado:" + upper(m),
                                      DlgType::Error}};
         }},
        {"unknown table", "SELECT * FROM TABELA_INEXISTENTE",
         [](const QString&) {
             return std::vector<Box>{
                 {"ERRO DE ESTRUTURA",
                  "A Tabela \"TABELA_INEXISTENTE\" não foi encontrada no banco de dados !! " + CR + S1 + CR +
                      S2 + CR + CR +
                      "Caso a atualização não resolver o problema, atualize a \"Definição das "
                      "tabelas\"-\"QUORIN\" "
                      "pelo atualizador automático ou pela internet no site. ",
                  DlgType::Information}};
         },
         [](const QString& m) {
             // TrataErro answers a missing table with its generic box and the message unchanged,
             // while AppException has a text of its own for it.
             return std::vector<Box>{{"Erro", "Ocorreram Problemas..." + CR + m, DlgType::Error}};
         }},
        {"exception raised by a trigger", "UPDATE MOVIMENTO SET VALOR = -1",
         [](const QString& m) {
             return std::vector<Box>{
                 {"Atenção", "Exceção encontrata no banco de dados. " + m, DlgType::Information}};
         },
         [](const QString& m) {
             // The name is searched in the capitalised copy but the text is cut from the original,
             // which works because upper keeps the positions. The box shows everything from the
             // exception's name to the end of the message, with its case preserved.
             const qsizetype p = upper(m).indexOf("VALOR_MENOR_ANULADO");
             return std::vector<Box>{
                 {"Erro",
                  kAtencaoTrata +
                      "Erro de checagem! Com essa alteração o valor poderá ficar negativo "
                      "devido já existir uma anulação! " +
                      CR + "A Operação será cancelada." + CR + CR + " Checagem:\n" + m.mid(p),
                  DlgType::Error}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each statement is refused and changes no row, so the cases do not depend on one another:
        // PAI 1 is still there for the duplicate key after the failed delete.
        const db::DbError e = failing(c.sql);
        AppException(e);
        expectBoxes(c.app(e.message()));
        EXPECT_TRUE(TrataErro(e.message()));
        expectBoxes(c.trata(e.message()));
    }
    // These failures belong to a statement and not to the connection, so no rule may ask to end
    // the program, open a second connection or drop the current one.
    EXPECT_EQ(terminated_, 0);
    EXPECT_EQ(privateConnections_, 0);
    EXPECT_TRUE(conn().connected());
}

TEST_F(ErrorHandlerTest, UpdateConflictShowsTheConflictAndTheProgramGoesOn) {
    // The update stays uncommitted and holds row 1 of PAI locked, which is what makes the second
    // connection wait.
    conn().startTransaction();
    conn().execute("UPDATE PAI SET NOME = 'A' WHERE ID = 1");
    // Written by the other thread and read here only after join, so it needs no lock.
    std::optional<db::DbError> error;
    // The second user has a connection of its own, and its transaction starts while the first is
    // still open. The blocking update must run in another thread, since this one has to go on and
    // commit.
    std::thread other([&] {
        db::Connection second;
        second.params().database = db_->path();
        second.connect();
        second.startTransaction();
        try {
            second.execute("UPDATE PAI SET NOME = 'B' WHERE ID = 1");  // waits for the first
        } catch (const db::DbError& e) {
            error = e;
        }
        // Runs whether the update failed or not, so the second transaction leaves nothing behind
        // in PAI.
        second.rollback();
    });
    // The first commits once the second's update waits on its lock (a fresh snapshot each time).
    db::Connection monitor;
    monitor.params().database = db_->path();
    monitor.connect();
    // State 1 marks a statement that is executing. The first connection's update has the same
    // opening text but has already finished, so a count above zero means that the second one is
    // under way. The monitor's own attachment is left out of the count.
    const QString esperando =
        "SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 AND MON$ATTACHMENT_ID <> "
        "CURRENT_CONNECTION AND MON$SQL_TEXT STARTING WITH 'UPDATE PAI'";
    // Limits the wait to 30000 ms so that the test cannot hang here. If the time runs out the
    // commit goes ahead anyway, and the assertion after join tells whether a conflict was
    // obtained.
    QElapsedTimer espera;
    espera.start();
    while (monitor.scalar(esperando).toInt() == 0 && espera.elapsed() < 30000) QThread::yieldCurrentThread();
    monitor.disconnect();
    // It has to be a commit: the waiting update then finds a newer version of the row and fails
    // with a conflict. After a rollback it would simply get the lock and succeed.
    conn().commit();
    other.join();
    ASSERT_TRUE(error.has_value());
    // Firebird reports an update conflict under the word "deadlock", in small letters, hence the
    // search in the capitalised text.
    EXPECT_TRUE(upper(error->message()).contains("DEADLOCK")) << error->what();

    AppException(*error);
    expectBoxes({{"Atenção",
                  "A atualização atual conflita com outro processo na rede" + CR +
                      "O Registro pode estar sendo atualizado por outro Usuário",
                  DlgType::Information}});

    // TrataErro tells the same conflict and lets the user retry: the program does not end.
    EXPECT_TRUE(TrataErro(error->message()));
    // Same caption and text as from AppException, but as a warning and not as information.
    expectBoxes({{"Atenção",
                  "A atualização atual conflita com outro processo na rede" + CR +
                      "O Registro pode estar sendo atualizado por outro Usuário",
                  DlgType::Warning}});
    EXPECT_EQ(terminated_, 0);
}

TEST_F(ErrorHandlerTest, TrataErroRulesAreNotExclusive) {
    // Both a foreign and a primary key named: two boxes, and the generic one is not shown.
    const QString m = "violation of FOREIGN KEY constraint \"FK_A\" on table \"PK_B\"";
    EXPECT_TRUE(TrataErro(m));
    const auto got = boxes();
    // Stops the test before got[1] is read if there are fewer than two boxes.
    ASSERT_EQ(got.size(), 2u);
    // The constraint's name ends at its own quote, so the table named later in the message does
    // not get into the first box.
    EXPECT_TRUE(got[0].text.endsWith(" Erro de chave estrangeira:\nFK_A\""));
    // What sets off this second box is the PK_ in the table's name; the foreign-key error of the
    // earlier test, without such a name, gives one box.
    EXPECT_TRUE(got[1].text.contains("Violação de Chave Primária!"));
    dialogs_.clear();

    // "deadlock" in any case, and the rules after it still run.
    EXPECT_TRUE(TrataErro("DeadLock on PK_X"));
    // One box for the deadlock and one for the key PK_X.
    ASSERT_EQ(dialogs_.count(), 2u);
    // Here the termination is requested. The real update conflict also contains the word but
    // leaves the counter at zero, so the word alone does not mean that the user may retry.
    EXPECT_EQ(terminated_, 1);
    dialogs_.clear();

    EXPECT_TRUE(TrataErro("Field 'NOME' must have a value"));
    // No field name appears in this box, although the message carries one; AppException does name
    // the field for the same message.
    expectBoxes(
        {{"Erro",
          kAtencaoTrata + "Campo de Preenchimento Obrigatório!!!" + CR + CR + "Favor Informar um Valor",
          DlgType::Error}});

    EXPECT_TRUE(TrataErro("algo inesperado"));
    // A text that no rule recognises is shown as it came after the generic opening, and TrataErro
    // still returns true.
    expectBoxes({{"Erro", "Ocorreram Problemas..." + CR + "algo inesperado", DlgType::Error}});

    // The dataset provider's own refusals are told in the user's words.
    EXPECT_TRUE(TrataErro("Record not found or changed by another user"));
    expectBoxes({{"Erro",
                  "Ocorreram Problemas..." + CR +
                      "O registro foi alterado ou excluído por outro usuário depois de lido. Leia-o de novo "
                      "(feche e abra a tela) e refaça a alteração.",
                  DlgType::Error}});
}

// Follows one message through three states of CONFIG_VENK: empty, with both parameters set, and
// dropped.
TEST_F(ErrorHandlerTest, DiscountDetailRuleReadsTheSuiteParameters) {
    // Built by hand in the form of a server message: the unique index and the chain of triggers
    // are both named, since the schema of this fixture has neither.
    const QString m =
        "attempt to store duplicate value (visible to active transactions) in unique index "
        "\"UNQ1_DESCON_DETALHE\"\n"
        "At trigger 'TAI_RECEIT_DESCON_DETALHE'\nAt trigger 'TAI_DESCSUB'\nAt trigger 'TAI_SUBORD'";
    // The explanation ends with the whole message in its original case, unlike the box below,
    // which capitalises it.
    const QString detail =
        "Violação de Chave Única de Detalhamento ao inserir descontos de pagamento!" + CR + CR +
        "Conforme parametrizado, o sistema está controlando o saldo financeiro do desconto pelo Detalhamento "
        "da "
        "Ficha de Receita. " +
        CR + CR +
        "Verifique se existe Detalhamento da Conta Corrente igual o Detalhamento da Ficha de Receita. " + CR +
        CR +
        "OBS: Esta verificação ocorre independente do Detalhamento da Conta Corrente possuir data de "
        "encerramento. " +
        CR + CR + "Descrição do problema: " + CR + m;
    // The general answer to a duplicate value. It must come out in all three states, because the
    // discount rule adds its warning without replacing this box.
    const Box unique{"Erro",
                     kAtencaoTrata + "Violação de Chave Primária! Registro já Existe..." + CR + CR +
                         "A Operação será cancelada." + CR + upper(m),
                     DlgType::Error};

    // Not parameterised: the unique-index rule speaks alone.
    EXPECT_TRUE(TrataErro(m));
    expectBoxes({unique});
    // One private connection was opened even though nothing was found: the rule has to read the
    // parameters before it can decide to stay silent.
    EXPECT_EQ(privateConnections_, 1);

    // The blanks around S are intended: the value must still count as yes, so the rule cannot
    // compare the raw column text.
    conn().execute("INSERT INTO CONFIG_VENK VALUES ('CONTAS', 'RECEITA_DETALHE', ' S ')");
    conn().execute("INSERT INTO CONFIG_VENK VALUES ('CONTAS', 'CTA_PAG_DESCO', 'S')");
    EXPECT_TRUE(TrataErro(m));
    // The order matters: the warning with the explanation comes first, then the general error.
    expectBoxes({{"Atenção", detail, DlgType::Warning}, unique});

    // The rule's own database failure is swallowed.
    conn().execute("DROP TABLE CONFIG_VENK");
    // With the table gone the rule's query fails, but that second error neither reaches the user
    // nor prevents the box for the original one.
    EXPECT_TRUE(TrataErro(m));
    expectBoxes({unique});
}

// Goes from no client row, to a row describing the block, to no table at all.
TEST_F(ErrorHandlerTest, BlockedDatabaseRuleReadsTheClientRow) {
    // The text contains accented letters, and it is repeated unchanged in both boxes that follow.
    const QString m = QStringLiteral("Operação não permitida, banco de dados bloqueado!");
    EXPECT_TRUE(TrataErro(m));  // no CADCLI row: the message itself
    expectBoxes({{"Erro", m, DlgType::Error}});

    // The values fill BLOQBANCO, BLOQNOME and BLOQMSG in that order: the blocked mark, who
    // blocked, and the message left for the others. The last two appear in the next box.
    conn().execute("INSERT INTO CADCLI VALUES ('S', 'MARIA', 'Fechamento do mês')");
    EXPECT_TRUE(TrataErro(m));
    expectBoxes(
        {{"Erro",
          kAtencaoTrata + "Operação não permitida, banco de dados bloqueado para manutenção!" + CR + CR +
              "A Operação será cancelada." + CR + CR + "Usuário responsável pelo bloqueio: MARIA" + CR +
              "Mensagem do usuário: Fechamento do mês" + CR + CR + "Erro:" + m,
          DlgType::Error}});

    // Its own failure clears the flag: the generic message follows.
    conn().execute("DROP TABLE CADCLI");
    EXPECT_TRUE(TrataErro("Falha catastrófica"));
    expectBoxes({{"Erro", "Ocorreram Problemas..." + CR + "Falha catastrófica", DlgType::Error}});
}

// Pins the cutting of a constraint's name, which TrataErro's foreign-key box shows in the same
// form.
TEST(ExtraiRestricao, ConstraintNameUpToItsQuote) {
    const QString m = "violation of FOREIGN KEY constraint \"FK_X\" on table \"T\"";
    // The position counts from 1 while indexOf counts from 0, hence the + 1: FK_ is at index 37
    // here and 38 is passed. The result starts with a line feed and keeps the closing quote.
    EXPECT_EQ(Extrai_Restricao(int(m.indexOf("FK_")) + 1, m), "\nFK_X\"");
    // Position 3 of "abcdef" is the c. With no quote to stop at, the text runs to the end of the
    // string.
    EXPECT_EQ(Extrai_Restricao(3, "abcdef"), "\ncdef");
}

// Adds nothing to the fixture; the separate name groups the AppException tests under a suite of
// their own, so they can be filtered together.
class AppExceptionRules : public ErrorHandlerTest {};

// Feeds AppException messages written by hand, so the text alone decides which rule answers.
// Similar messages are listed on purpose to keep the rules apart.
TEST_F(AppExceptionRules, DatasetErrorsInTheirOrder) {
    struct Case {
        QString message;
        QString caption;
        QString text;
        // Defaults to information, so just the exceptional row, the plain key violation shown as a
        // warning, has to state its type.
        DlgType type = DlgType::Information;
    };
    // Common start of the last sentence in the missing-field and changed-type boxes; each row adds
    // its own ending.
    const QString tail =
        CR + CR + "Caso a atualização não resolver o problema, atualize a \"Definição das tabelas\"";
    // Close variants must not fall into one rule: "Key violation" alone gives a warning, while the
    // form with the problematic key value gives another text and repeats the message. In the range
    // rows the numbers come out of the message: 150 with 0 to 100 becomes <150%>, <0> and <100%>.
    // PercPerda is shown under a readable label, while PercCusto keeps its field name.
    const Case cases[] = {
        {"CdsAux: Field 'NOME' not found", "ERRO DE ESTRUTURA",
         "O Campo \"NOME\" não foi encontrado na tabela CdsAux!! " + CR + S1 + CR + S2 + tail +
             "-\"QUORIN\" pelo \"ATUALIZADOR AUTOMÁTICO\" ou pela internet no site."},
        {"CdsAux: Type mismatch for field 'VALOR', expecting: Integer actual: String. Field 'VALOR' is not "
         "of the "
         "expected type",
         "ERRO DE ESTRUTURA",
         "O Tipo do Campo \"VALOR\" foi modificado !!  " + CR + S1 + CR +
             "Entre no \"Módulo Principal\"- Menu \"Utilitarios\"-\"Correção da Base de Dados\" - \"Correção "
             "da "
             "Estrutura\"!!!" +
             tail + " pela internet no site."},
        {"Key violation", "Atenção", "Não foi possível inserir este Registro. Violação de Chave!!",
         DlgType::Warning},
        {"Master has detail records. Cannot delete or modify.", "Atenção",
         "Não é possivel deletar este registro." + CR + "Está sendo utilizado em outro(s) cadastro(s)." + CR +
             CR + "Verifique e tente novamente..."},
        {"'31/02/2024' is not a valid date", "Atenção", "Data inválida, favor redigitá-la."},
        {"Field 'NOME' must have a value", "Atenção", "O Campo 'NOME' deve ser preenchido!!"},
        {"Record locked by another user.", "Atenção",
         "Acesso ao registro foi negado." + CR + CR + "O mesmo esta em uso por outro usuário." + CR + CR +
             "Verifique, ou tente mais tarde."},
        {"Record/Key deleted", "Atenção", "Este registro foi excluído por outro usuário!!"},
        {"Field value required. Field: NOME", "Atenção", "O Campo NOME deve ser preenchido!!"},
        {"Cannot perform this operation on a closed dataset", "Atenção",
         "Um Arquivo utilizado por esta janela não está Aberto!!"},
        {"There is no default printer currently selected", "Atenção",
         "ATENÇÃO! Não existe impressora instala ou definida como padrão."},
        {"Table does not exist. File: TIPO_ORGAO.XML", "Atenção", "O Arquivo não existe. -> TIPO_ORGAO.XML"},
        {"CdsAux: Dataset not in edit or insert mode", "Atenção",
         "O Arquivo não está em modo edição ou inserção!!"},
        {"Cannot focus a disabled or invisible window", "Atenção",
         "Não é possível focar uma janela invisível ou inexistente!!"},
        {"Cannot perform this operation on an empty dataset", "Atenção",
         "Operação inválida em uma tabela vazia!!"},
        {"Circular datalinks are not allowed", "Atenção", "Ocorreu um Circular Datalink!!"},
        {"'1,2,3' is not a valid floating point value for field 'VALOR'", "Atenção",
         "Número inválido favor redigitá-lo!"},
        {"Key violation.\nProblematic key value is (\"ID\" = 1)", "Atenção",
         "Violação de chave primária! Código já existe! Verifique! " + CR +
             "Key violation.\nProblematic key value is (\"ID\" = 1)"},
        {"Invalid input value.  Use escape key to abandon changes", "Atenção",
         "Conteúdo do campo informado Inválido!! Após [Ok], Pressione [Esc] para retornar o conteúdo "
         "anterior"},
        {"150 is not a valid value for field 'PercPerda'. The allowed range is 0 to 100", "Atenção",
         "O Valor Informado de: <150%> é Inválido!!  O Valor do Campo  <Percentual da Perda>  deve estar "
         "entre  "
         "<0>  e  <100%>"},
        {"-5 is not a valid value for field 'PercCusto'. The allowed range is 1 to 99", "Atenção",
         "O Valor Informado de: <-5%> é Inválido!!  O Valor do Campo  <PercCusto>  deve estar entre  <1>  e  "
         "<99%>"},
        {"Something odd happened", "Atenção", "Something odd happened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // DatabaseError carries the text without any dataset behind it; even the CdsAux in the
        // structure boxes is read from the message.
        AppException(DatabaseError(c.message));
        expectBoxes({{c.caption, c.text, c.type}});
    }
    AppException(DatabaseError(""));  // an empty message shows nothing
    EXPECT_EQ(dialogs_.count(), 0u);
}

// Each situation of the dataset layer that a database rule (or the conversion rule) names, raised
// for real and handed to the global handler.
TEST_F(AppExceptionRules, DatasetLayerErrorsReachTheirRules) {
    // Opening shared by the boxes for texts that cannot be converted to an integer or a time; the
    // dataset's own message follows it.
    const QString conversion =
        "Data ou Número Inválido." + CR +
        " Verifique se os dados digitados estão dentro da faixa permitida! O seguinte Erro "
        "Ocorreu:";
    // CdsAux: ID (unique), NOME (required), VALOR, PercPerda (0 to 100), DATA, QTDE, HORA; one row.
    auto cdsAux = [](ds::ClientDataset& d) {
        using ds::FieldDef;
        using ds::FieldType;
        // The name has to be set because the missing-field box and the error of the open dataset
        // quote it.
        d.setName("CdsAux");
        d.addField(FieldDef::make("ID", FieldType::Integer));
        // The final true makes the field required, which the case with an empty NOME relies on.
        d.addField(FieldDef::make("NOME", FieldType::String, 20, true));
        d.addField(FieldDef::make("VALOR", FieldType::Float));
        // The limits live on the field definition, so setting 150 is refused by the field itself,
        // without any database.
        FieldDef perc = FieldDef::make("PercPerda", FieldType::Bcd, 2);
        perc.minValue = db::Decimal::fromInt(0);
        perc.maxValue = db::Decimal::fromInt(100);
        d.addField(perc);
        d.addField(FieldDef::make("DATA", FieldType::Date));
        d.addField(FieldDef::make("QTDE", FieldType::Integer));
        d.addField(FieldDef::make("HORA", FieldType::Time));
        // The index is unique on ID, so the dataset refuses a second ID 1 in memory, before a
        // server is involved.
        ds::IndexDef unique;
        unique.name = "IX_ID";
        unique.fields = "ID";
        unique.unique = true;
        d.addIndex(unique);
        // Fields and index must be added before this call: once the dataset is open, addField is
        // refused, as one of the cases below shows.
        d.createDataSet();
        // Fills ID and NOME, the first two fields, and leaves the rest empty. This row is what the
        // edit cases change and what the duplicate collides with.
        d.appendRecord({1, "UM"});
    };
    struct Case {
        const char* situation;
        // Does whatever raises the error. The connection is passed to all of them but used just by
        // the cases that read PAI through a provider.
        std::function<void(ds::ClientDataset&, db::Connection&)> cause;
        QString caption;
        QString text;
        DlgType type = DlgType::Information;
    };
    const QString tail =
        CR + CR + "Caso a atualização não resolver o problema, atualize a \"Definição das tabelas\"";
    const Case cases[] = {
        {"field looked up by an unknown name",
         [&](ds::ClientDataset& d, db::Connection&) {
             cdsAux(d);
             d.fieldByName("NAOEXISTE");
         },
         "ERRO DE ESTRUTURA",
         "O Campo \"NAOEXISTE\" não foi encontrado na tabela CdsAux!! " + CR + S1 + CR + S2 + tail +
             "-\"QUORIN\" pelo \"ATUALIZADOR AUTOMÁTICO\" ou pela internet no site."},
        {"persistent field whose column changed type",
         [](ds::ClientDataset& d, db::Connection& c) {
             d.setName("CdsPai");
             // NOME is a VARCHAR(20) in PAI but is declared here as an integer, so opening the
             // dataset finds a type that does not match.
             d.addField(ds::FieldDef::make("NOME", ds::FieldType::Integer));
             ds::SqlProvider p(c, "SELECT ID, NOME FROM PAI");
             d.setProvider(&p);
             d.open();
         },
         "ERRO DE ESTRUTURA",
         "O Tipo do Campo \"NOME\" foi modificado !!  " + CR + S1 + CR +
             "Entre no \"Módulo Principal\"- Menu \"Utilitarios\"-\"Correção da Base de Dados\" - \"Correção "
             "da Estrutura\"!!!" +
             tail + " pela internet no site."},
        {"duplicate key in a unique index",
         [&](ds::ClientDataset& d, db::Connection&) {
             cdsAux(d);
             // ID 1 is already taken by the row that cdsAux added.
             d.appendRecord({1, "OUTRO"});
         },
         "Atenção", "Não foi possível inserir este Registro. Violação de Chave!!", DlgType::Warning},
        {"date that does not exist",
         [&](ds::ClientDataset& d, db::Connection&) {
             cdsAux(d);
             d.edit();
             // February has no day 31. The edit before it is needed, otherwise the refusal would
             // be about the edit mode instead of the date.
             d.fieldByName("DATA").setAsString("31/02/2024");
         },
         "Atenção", "Data inválida, favor redigitá-la."},
        {"required field left empty",
         [&](ds::ClientDataset& d, db::Connection&) {
             cdsAux(d);
             d.append();
             // A new ID keeps the unique index out of the way, so the empty NOME is the reason why
             // post fails.
             d.fieldByName("ID").setAsInteger(2);
             d.post();
         },
         "Atenção", "O Campo 'NOME' deve ser preenchido!!"},
        {"NOT NULL column left empty",
         [](ds::ClientDataset& d, db::Connection& c) {
             ds::SqlProvider p(c, "SELECT ID, NOME FROM PAI");
             d.setProvider(&p);
             d.open();
             d.append();
             // ID stays empty on purpose. Its obligation comes from the NOT NULL column of PAI and
             // not from a field definition, and the message has another form: the box shows ID
             // without the quotes that surround 'NOME' in the previous case.
             d.fieldByName("NOME").setAsString("DOIS");
             d.post();
         },
         "Atenção", "O Campo ID deve ser preenchido!!"},
        {"closed dataset",
         [&](ds::ClientDataset& d, db::Connection&) {
             cdsAux(d);
             d.close();
             // Moving to the first row requires an open dataset, so this call raises the error,
             // not the close before it.
             d.first();
         },
         "Atenção", "Um Arquivo utilizado por esta janela não está Aberto!!"},
        {"field set outside edit mode",
         [&](ds::ClientDataset& d, db::Connection&) {
             cdsAux(d);
             // The edit call is left out on purpose; assigning a value while merely browsing must
             // be refused.
             d.fieldByName("NOME").setAsString("X");
         },
         "Atenção", "O Arquivo não está em modo edição ou inserção!!"},
        {"delete on an empty dataset",
         [&](ds::ClientDataset& d, db::Connection&) {
             cdsAux(d);
             // Removes the row but leaves the dataset open, so the delete fails for lack of a
             // record and not because the dataset is closed.
             d.emptyDataSet();
             d.deleteRecord();
         },
         "Atenção", "Operação inválida em uma tabela vazia!!"},
        {"text typed into a floating point field",
         [&](ds::ClientDataset& d, db::Connection&) {
             cdsAux(d);
             d.edit();
             // A bad text in a floating point field has a short box of its own; the same "abc" in
             // the integer field QTDE further down gets the long conversion text with the original
             // message.
             d.fieldByName("VALOR").setAsString("abc");
         },
         "Atenção", "Número inválido favor redigitá-lo!"},
        {"value outside the field's range",
         [&](ds::ClientDataset& d, db::Connection&) {
             cdsAux(d);
             d.edit();
             d.fieldByName("PercPerda").setAsString("150");
         },
         "Atenção",
         "O Valor Informado de: <150%> é Inválido!!  O Valor do Campo  <Percentual da Perda>  deve estar "
         "entre  <0>  e  <100%>"},
        {"other dataset failure (structure change while open)",
         [&](ds::ClientDataset& d, db::Connection&) {
             cdsAux(d);
             // cdsAux has already opened the dataset, so its structure can no longer change. No
             // rule covers this, and the message is shown unchanged with its CdsAux prefix.
             d.addField(ds::FieldDef::make("EXTRA", ds::FieldType::String, 5));
         },
         "Atenção", "CdsAux: Cannot perform this operation on an open dataset"},
        {"text typed into an integer field",
         [&](ds::ClientDataset& d, db::Connection&) {
             cdsAux(d);
             d.edit();
             d.fieldByName("QTDE").setAsString("abc");
         },
         "Atenção", conversion + "'abc' is not a valid integer value for field 'QTDE'"},
        {"time that does not exist",
         [&](ds::ClientDataset& d, db::Connection&) {
             cdsAux(d);
             d.edit();
             // Neither the hour 25 nor the minute 99 exists. Unlike the invalid date, which has
             // its own sentence, this gets the conversion text.
             d.fieldByName("HORA").setAsString("25:99");
         },
         "Atenção", conversion + "'25:99' is not a valid time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        // A new dataset for every case, because the causes leave it closed, emptied or in the
        // middle of an edit.
        ds::ClientDataset d;
        bool raised = false;
        try {
            c.cause(d, conn());
        } catch (const ds::DatasetError& e) {
            raised = true;
            // Called inside the catch with the reference itself, so the handler sees the error
            // with its real type and details and not a reduced copy.
            AppException(e);
        }
        // Tells a cause that raised nothing apart from an error that showed the wrong box.
        ASSERT_TRUE(raised) << "the dataset layer raised nothing";
        expectBoxes({{c.caption, c.text, c.type}});
    }
}

// Covers what is not a dataset error: conversions in plain routines, other standard exceptions,
// database errors without a code, and thrown values that are no exception object.
TEST_F(AppExceptionRules, ConversionAndOtherErrors) {
    const QString conversion =
        "Data ou Número Inválido." + CR +
        " Verifique se os dados digitados estão dentro da faixa permitida! O seguinte Erro "
        "Ocorreu:";
    // Texts that are no number, raised by our own routines and by Decimal.
    try {
        // The argument must be the text of an integer; "x" is none, and the error's message goes
        // into the box after the conversion opening.
        NomeMes("x");
    } catch (const std::exception& e) {
        // Caught by reference to the base class, which keeps the real type; the handler needs it
        // to tell a conversion error from any other std::exception.
        AppException(e);
    }
    expectBoxes({{"Atenção", conversion + "'x' não é um número inteiro válido", DlgType::Information}});
    try {
        db::Decimal::fromText(QStringLiteral("12,3,4"));
    } catch (const std::exception& e) {
        AppException(e);
    }
    ASSERT_EQ(dialogs_.count(), 1u);
    // Just the opening and the quoted value are compared; the rest of Decimal's wording is not
    // fixed by this test.
    EXPECT_TRUE(dialogs_.last().text.startsWith(conversion + "'12,3,4'"));
    dialogs_.clear();

    AppException(std::runtime_error("falhou"));
    // The fallback box: a standard exception that belongs to no known family shows its what() text
    // after "Erro:".
    expectBoxes({{"Atenção", "O seguinte erro ocorreu..." + CR + "Erro:falhou", DlgType::Information}});

    // Errors of our database layer with no code of the table still show their text.
    AppException(db::DbError("A conexão com a base de dados não está aberta."));
    expectBoxes({{"Atenção",
                  "O seguinte erro ocorreu..." + CR + "Erro:A conexão com a base de dados não está aberta.",
                  DlgType::Information}});

    // Not a std::exception at all, delivered through the event hook.
    EXPECT_TRUE(EntregaComTratamento([]() -> bool { throw 42; }));
    // An int has no message, so nothing follows "Erro:". The call returns true, which marks the
    // event as handled although its handler threw.
    expectBoxes({{"Atenção", "O seguinte erro ocorreu..." + CR + "Erro:", DlgType::Information}});
    // Without an exception the handler's own result passes through, here false, and no box
    // appears.
    EXPECT_FALSE(EntregaComTratamento([] { return false; }));
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_F(AppExceptionRules, RegisteredTypesJoinTheirFamily) {
    // Derives from runtime_error, so without a registration it would get the fallback box and not
    // the dataset rules.
    struct DatasetLayerError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    // Lets a type choose its family without the handler knowing it. Returning nullopt for other
    // types leaves their classification to the handler's remaining checks.
    RegistraFamiliaExcecao([](const std::exception& e) -> std::optional<ExceptionFamily> {
        if (dynamic_cast<const DatasetLayerError*>(&e)) return ExceptionFamily::Database;
        if (dynamic_cast<const std::bad_cast*>(&e)) return ExceptionFamily::AccessViolation;
        return std::nullopt;
    });
    // The text matches a dataset rule, but that rule is consulted only because the registration
    // placed the type in the Database family.
    AppException(DatasetLayerError("Record/Key deleted"));
    expectBoxes({{"Atenção", "Este registro foi excluído por outro usuário!!", DlgType::Information}});

    // Access violations speak only under a debugger.
    ServicosErro().debuggerAttached = [] { return false; };
    AppException(std::bad_cast());
    EXPECT_EQ(dialogs_.count(), 0u);
    ServicosErro().debuggerAttached = [] { return true; };
    AppException(std::bad_cast());
    ASSERT_EQ(dialogs_.count(), 1u);
    // The comparison stops after the first line, since the text of std::bad_cast depends on the
    // standard library.
    EXPECT_TRUE(dialogs_.last().text.startsWith("Erro de violação de compartilhamento de Memória." + CR));
}

// Needs no database: the errors are built with a text and a code, so plain local dialogs replace
// the fixture.
TEST(MostraErroInterbase, CodeTable) {
    ScriptedDialogs dialogs;
    ScopedDialogs scope(dialogs);
    // True means that the code was found and a box was shown; the box includes the error's own
    // text.
    EXPECT_TRUE(MostraErroInterbase(db::DbError("lock time-out", 335544517)));
    EXPECT_EQ(dialogs.last().text, "Exceção encontrata no banco de dados. lock time-out");
    EXPECT_EQ(dialogs.last().caption, "Atenção");
    // The message is a bare "x", so the advice in the box must have been chosen by the code.
    EXPECT_TRUE(MostraErroInterbase(db::DbError("x", 335544375)));
    EXPECT_TRUE(dialogs.last().text.endsWith(
        "digite CTRL+ALT+DEL Verifique se o serviço INTERBASE SERVER está ativo"));
    EXPECT_FALSE(MostraErroInterbase(db::DbError("x", 335544569)));  // not in the table: nothing shown
    // Two boxes from the two calls that returned true; the refused code added none.
    EXPECT_EQ(dialogs.count(), 2u);
    // The family follows the code and not the text: with the same "x", the code refused above is
    // Other while 335544665 is Interbase.
    EXPECT_EQ(FamiliaDaExcecao(db::DbError("x", 335544569)), ExceptionFamily::Other);
    EXPECT_EQ(FamiliaDaExcecao(db::DbError("x", 335544665)), ExceptionFamily::Interbase);
    EXPECT_EQ(FamiliaDaExcecao(db::DbError("Unable to complete network request to host", 335544721)),
              ExceptionFamily::Other);
}

// Every way Firebird tells that the connection went, the server's own shutdown included, is a lost
// connection; a statement's error is not.
TEST(ConexaoPerdida, NetworkCodesAndTheServersShutdown) {
    // The first row has code 0, so its text alone must be enough to recognise the loss. The last
    // two carry real server codes and must still be false, which keeps an ordinary statement error
    // from being taken for a dead connection.
    const struct {
        const char* texto;
        long long codigo;
        bool perdida;
    } casos[] = {
        {"Unable to complete network request to host \"127.0.0.1\".", 0, true},
        {"Error reading data from the connection.", 335544726, true},
        {"Error writing data to the connection.", 335544727, true},
        {"Connection lost to database", 335544741, true},
        {"connection shutdown", 335544856, true},
        {"Dynamic SQL Error\nSQL error code = -504\nCursor is not open", 335544569, false},
        {"lock time-out on wait transaction", 335544517, false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ConexaoPerdida(db::DbError(c.texto, c.codigo)), c.perdida) << c.texto;
}

}  // namespace

// The reason of a refused save, from the real errors of the database: what to change, the
// columns by their labels, the database's own lines after a blank line and never the command.
TEST_F(ErrorHandlerTest, MotivoRecusaWordsEachRefusalForTheUser) {
    // Created here because only this test needs a CHECK constraint; it has a name because the
    // expected text quotes it together with the table.
    conn().execute(
        "CREATE TABLE REGRA (ID INTEGER NOT NULL, QTD INTEGER, CONSTRAINT CK_REGRA_QTD CHECK (QTD > 0))");
    // Turns a column name into the label the user knows, and gives an empty string for a column it
    // has no label for.
    const auto rotulo = [](const QString& coluna) {
        return coluna == "ID"    ? QStringLiteral("Código")
               : coluna == "PAI" ? QStringLiteral("Pai")
                                 : QString();
    };
    struct Caso {
        const char* sql;
        const char* motivo;  // the start of the text
        bool detalhe;        // the database's lines follow after a blank line
    };
    // The values in the sentences come from the refused statement: the duplicate shows Código = 1,
    // and the missing parent shows Pai = 9. 'VINTE E UM CARACTERES' has 21 characters against the
    // VARCHAR(20) of NOME, hence the 20 and 21. For the trigger, the reason is the text of the
    // database exception itself.
    const Caso casos[] = {
        {"INSERT INTO PAI VALUES (1, 'DE NOVO')",
         "Já existe um registro com estes dados (Código = 1). Altere-o e grave de novo.", true},
        {"INSERT INTO FILHO VALUES (2, 9)",
         "O valor informado (Pai = 9) não está cadastrado. Escolha um valor cadastrado e grave de novo.",
         true},
        {"DELETE FROM PAI WHERE ID = 1",
         "Este registro não pode ser excluído porque\rExistem outros que dependem dele e que não foram "
         "excluídos",
         true},
        {"INSERT INTO PAI (NOME) VALUES ('SEM CODIGO')", "O campo Código deve ser preenchido.", true},
        {"INSERT INTO PAI VALUES (5, 'VINTE E UM CARACTERES')",
         "Um texto é mais longo do que o campo guarda (até 20 caracteres; foram digitados 21). Encurte-o e "
         "grave de novo.",
         true},
        {"UPDATE MOVIMENTO SET VALOR = -1", "Valor menor que o anulado", true},
        {"INSERT INTO REGRA VALUES (1, 0)",
         "Os dados não atendem à regra CK_REGRA_QTD da tabela REGRA. Corrija-os e grave de novo.", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        const db::DbError e = failing(QString::fromUtf8(c.sql));
        // The code and the text are passed separately, so a refusal without a server code can use
        // the same function with 0, as the checks after the loop do.
        const QString motivo = MotivoRecusa(e.iscCode(), e.message(), rotulo);
        // Requiring the blank line straight after the reason also proves that the sentence ends
        // there; what the database adds behind it may vary.
        EXPECT_TRUE(motivo.startsWith(QString::fromUtf8(c.motivo) + (c.detalhe ? "\n\n" : "")))
            << motivo.toStdString();
        // The user must see neither the statement nor a heading for it, although the database's
        // own lines are included.
        EXPECT_FALSE(motivo.contains(QString::fromUtf8(c.sql))) << motivo.toStdString();
        EXPECT_FALSE(motivo.contains("comando SQL")) << motivo.toStdString();
    }

    // The refusals of the provider, of the dataset and of the database layer: the reason alone, with
    // no English after it and nothing said of the save's other rows (some may have been saved).
    EXPECT_EQ(MotivoRecusa(0, "Record not found or changed by another user"),
              "O registro foi alterado ou excluído por outro usuário depois de lido. Leia-o de novo (feche e "
              "abra a tela) e refaça a alteração.");
    // The 2 is read from the message and placed in the sentence.
    EXPECT_EQ(MotivoRecusa(0, "Too many records changed: 2"),
              "Há 2 registros diferentes com os dados deste, e só um deveria ser alterado. Verifique os "
              "registros repetidos e torne-os diferentes antes.");
    // Without a label function the field keeps its column name.
    EXPECT_EQ(MotivoRecusa(0, "Field 'CONTA' must have a value"), "O campo CONTA deve ser preenchido.");
    // The same sentence, now with the label, and reached from the other wording of a required
    // field.
    EXPECT_EQ(MotivoRecusa(0, "Field value required. Field: SALDOINICIAL", [](const QString& c) {
                  return c == "SALDOINICIAL" ? QStringLiteral("Saldo Inicial") : QString();
              }),
              "O campo Saldo Inicial deve ser preenchido.");
    // A value a field refuses, raised as the dataset's error: its sentence, the field by its label.
    ds::DatasetError recusado(ds::DatasetError::Kind::FieldValueRequired, "Field value required. Field: CONTA");
    // Attaches the field's name to the error; the two other details stay empty because a missing
    // value has none to tell.
    recusado.setFieldProblem("CONTA", {}, {});
    // This overload takes the dataset error itself and puts the label in quotes, whereas the
    // text-only calls above show the field without them.
    EXPECT_EQ(MotivoRecusa(recusado, [](const QString& c) { return c == "CONTA" ? QStringLiteral("Conta") : QString(); }),
              "O campo \"Conta\" deve ser preenchido.");
    const QString layer =
        "O texto \"A★\" tem caracteres que o banco de dados não guarda: \"★\". Troque-os e grave de novo.";
    // A message already written for the user comes back unchanged, with nothing put before or
    // after it.
    EXPECT_EQ(MotivoRecusa(0, layer), layer);
}
