#include "platform/db/connection.h"
#include "firebird_server.h"
#include "platform/db/script_runner.h"
#include "platform/db/sql_params.h"
#include "platform/db/statement.h"
#include "platform/db/win1252.h"
#include "test_database.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using db::DbError;
using db::Decimal;
using testsupport::TempDatabase;

namespace {

db::ConnectionParams paramsFor(const QString& database) {
    db::ConnectionParams p;
    p.database = database;
    return p;
}

// Every case runs on the embedded engine and again through the test server ("Servidor/...").
class DbTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        QString servidor;
        if (GetParam()) {
            const auto s = testsupport::servidorCompartilhado();
            if (!s) ORDAX_SEM_SERVIDOR(testsupport::kSemServidor);
            servidor = *s;
        }
        db_ = TempDatabase::empty(servidor);
        db::runScript(conn(), QStringLiteral(R"(
            CREATE TABLE PAI (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20) NOT NULL UNIQUE);
            CREATE TABLE FILHO (ID INTEGER NOT NULL PRIMARY KEY,
                                PAI INTEGER CONSTRAINT FK_FILHO_PAI REFERENCES PAI(ID));
            CREATE TABLE VALORES (
                ID INTEGER, TEXTO VARCHAR(60), FIXO CHAR(5), VALOR NUMERIC(18,2), TAXA NUMERIC(9,4),
                PEQ SMALLINT, GRANDE BIGINT, REAL_ DOUBLE PRECISION, DATA DATE, HORA TIME,
                MOMENTO TIMESTAMP, ATIVO BOOLEAN, MEMO BLOB SUB_TYPE TEXT, BIN BLOB SUB_TYPE BINARY);
        )"),
                      QStringLiteral("fixture"));
    }
    db::Connection& conn() { return db_->connection(); }
    std::unique_ptr<TempDatabase> db_;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Embutido, DbTest, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(Servidor, DbTest, ::testing::Values(true));

TEST_P(DbTest, ExactNumbersRoundTrip) {
    for (const char* text : {"9223372036854775.07", "-0.01", "0.00", "-9223372036854775.08"}) {
        conn().execute("DELETE FROM VALORES");
        conn().execute("INSERT INTO VALORES (VALOR) VALUES (?)",
                       {QVariant::fromValue(Decimal::fromText(QString::fromLatin1(text)))});
        const QVariant v = conn().scalar("SELECT VALOR FROM VALORES");
        ASSERT_EQ(v.userType(), qMetaTypeId<Decimal>()) << text;
        EXPECT_EQ(v.value<Decimal>().toString(), text);
        // A text parameter reaches the same column through Firebird's own conversion.
        EXPECT_EQ(conn()
                      .scalar("SELECT COUNT(*) FROM VALORES WHERE VALOR = ?", {QString::fromLatin1(text)})
                      .toInt(),
                  1);
    }
    // Arithmetic in SQL keeps its scale: the sum of two NUMERIC(18,2) is exact.
    conn().execute("DELETE FROM VALORES");
    conn().execute("INSERT INTO VALORES (VALOR) VALUES (0.1)");
    conn().execute("INSERT INTO VALORES (VALOR) VALUES (0.2)");
    EXPECT_EQ(conn().scalar("SELECT SUM(VALOR) FROM VALORES").value<Decimal>().toString(), "0.30");
}

TEST_P(DbTest, EveryTypeRoundTripsWithNulls) {
    const QString accented = QStringLiteral("AÇÃO Município São João €");
    const QDateTime moment(QDate(2024, 2, 29), QTime(23, 59, 58, 123));
    QByteArray bin;
    for (int i = 0; i < 70000; ++i) bin.append(char(i % 251));
    conn().execute(
        "INSERT INTO VALORES (ID, TEXTO, FIXO, VALOR, TAXA, PEQ, GRANDE, REAL_, DATA, HORA, MOMENTO, ATIVO, "
        "MEMO, BIN) "
        "VALUES (:ID, :TEXTO, :FIXO, :VALOR, :TAXA, :PEQ, :GRANDE, :REAL, :DATA, :HORA, :MOMENTO, :ATIVO, "
        ":MEMO, :BIN)",
        QVariantMap{{"ID", 1},
                    {"TEXTO", accented},
                    {"FIXO", "AB"},
                    {"VALOR", QVariant::fromValue(Decimal::fromText(u"1.234,56"))},
                    {"TAXA", QVariant::fromValue(Decimal::fromText(u"-3.1416"))},
                    {"PEQ", -7},
                    {"GRANDE", qlonglong(1) << 60},
                    {"REAL", 0.5},
                    {"DATA", QDate(1858, 11, 17)},
                    {"HORA", QTime(8, 30, 1, 500)},
                    {"MOMENTO", moment},
                    {"ATIVO", true},
                    {"MEMO", accented.repeated(1000)},
                    {"BIN", bin}});
    conn().execute("INSERT INTO VALORES (ID) VALUES (2)");

    auto s = conn().prepare("SELECT * FROM VALORES ORDER BY ID");
    s->execute();
    ASSERT_TRUE(s->next());
    EXPECT_EQ(s->value("TEXTO").toString(), accented);
    EXPECT_EQ(s->value("FIXO").toString(), "AB   ");  // CHAR keeps its padding
    EXPECT_EQ(s->value("VALOR").value<Decimal>().toString(), "1234.56");
    EXPECT_EQ(s->value("TAXA").value<Decimal>().toString(), "-3.1416");
    EXPECT_EQ(s->value("PEQ").toInt(), -7);
    EXPECT_EQ(s->value("GRANDE").toLongLong(), qlonglong(1) << 60);
    EXPECT_EQ(s->value("REAL_").toDouble(), 0.5);
    EXPECT_EQ(s->value("DATA").toDate(), QDate(1858, 11, 17));
    EXPECT_EQ(s->value("HORA").toTime(), QTime(8, 30, 1, 500));
    EXPECT_EQ(s->value("MOMENTO").toDateTime(), moment);
    EXPECT_EQ(s->value("ATIVO").toBool(), true);
    EXPECT_EQ(s->value("MEMO").toString(), accented.repeated(1000));
    EXPECT_EQ(s->value("BIN").toByteArray(), bin);

    const auto& cols = s->columns();
    EXPECT_EQ(cols[s->columnIndex("VALOR")].kind, db::FieldKind::Decimal);
    EXPECT_EQ(cols[s->columnIndex("VALOR")].scale, 2);
    EXPECT_EQ(cols[s->columnIndex("FIXO")].kind, db::FieldKind::FixedText);
    EXPECT_EQ(cols[s->columnIndex("TEXTO")].length, 60u);
    EXPECT_EQ(cols[s->columnIndex("TEXTO")].relation, "VALORES");
    EXPECT_EQ(cols[s->columnIndex("MEMO")].kind, db::FieldKind::TextBlob);

    ASSERT_TRUE(s->next());
    for (int i = 1; i < s->columnCount(); ++i) EXPECT_TRUE(s->value(i).isNull()) << i;
    EXPECT_FALSE(s->next());
}

TEST_P(DbTest, ConstraintViolationsCarryTheirCodesAndTexts) {
    conn().execute("INSERT INTO PAI VALUES (1, 'UM')");
    try {
        conn().execute("INSERT INTO FILHO VALUES (1, 99)");
        FAIL() << "foreign key accepted";
    } catch (const DbError& e) {
        EXPECT_EQ(e.iscCode(), db::isc::foreign_key);
        EXPECT_EQ(e.sqlCode(), -530);
        EXPECT_EQ(e.sqlState(), "23000");
        EXPECT_TRUE(e.message().contains("violation of FOREIGN KEY constraint \"FK_FILHO_PAI\"")) << e.what();
        EXPECT_TRUE(e.message().contains('\n'));
    }
    try {
        conn().execute("INSERT INTO PAI VALUES (2, 'UM')");
        FAIL() << "duplicate accepted";
    } catch (const DbError& e) {
        EXPECT_EQ(e.iscCode(), db::isc::unique_key_violation);
        EXPECT_TRUE(e.message().contains("violation of PRIMARY or UNIQUE KEY constraint")) << e.what();
    }
    // Exceptions raised by PSQL reach the caller with their own text.
    db::runScript(conn(),
                  "CREATE EXCEPTION E_TESTE 'Saldo insuficiente na dotação';\n"
                  "SET TERM ^ ;\n"
                  "CREATE TRIGGER T_PAI FOR PAI BEFORE DELETE AS BEGIN EXCEPTION E_TESTE; END^\n"
                  "SET TERM ; ^\n",
                  "trigger");
    try {
        conn().execute("DELETE FROM PAI");
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.hasCode(db::isc::except));
        EXPECT_TRUE(e.message().contains("Saldo insuficiente na dotação")) << e.what();
        EXPECT_TRUE(e.message().contains("At trigger 'T_PAI'")) << e.what();
    }
}

TEST_P(DbTest, TransactionsCommitRollbackAndAutocommit) {
    conn().startTransaction();
    conn().execute("INSERT INTO PAI VALUES (1, 'UM')");
    conn().rollback();
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM PAI").toInt(), 0);

    conn().startTransaction();
    EXPECT_TRUE(conn().inTransaction());
    conn().execute("INSERT INTO PAI VALUES (1, 'UM')");
    conn().commit();
    EXPECT_FALSE(conn().inTransaction());

    // Without a caller's transaction each statement commits by itself: a second attachment sees it.
    conn().execute("INSERT INTO PAI VALUES (2, 'DOIS')");
    conn().disconnect();
    conn().connect();
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM PAI").toInt(), 2);

    // A failed statement inside a caller's transaction leaves that transaction usable.
    conn().startTransaction();
    EXPECT_THROW(conn().execute("INSERT INTO PAI VALUES (3, 'UM')"), DbError);
    conn().execute("INSERT INTO PAI VALUES (3, 'TRES')");
    conn().commit();
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM PAI").toInt(), 3);
}

TEST_P(DbTest, PreparedOnceExecutedManyTimes) {
    auto ins = conn().prepare("INSERT INTO VALORES (ID, TEXTO) VALUES (:ID, :TEXTO)");
    EXPECT_EQ(ins->paramNames(), QStringList({"ID", "TEXTO"}));
    conn().startTransaction();
    for (int i = 1; i <= 50; ++i) {
        ins->bind("ID", i);
        ins->bind("texto", QString(i, QChar('x')));  // growing texts reshape the message
        ins->execute();
    }
    conn().commit();
    EXPECT_EQ(conn().scalar("SELECT SUM(CHAR_LENGTH(TEXTO)) FROM VALORES").toInt(), 50 * 51 / 2);

    // The same name twice binds both places; literals and comments keep their colons.
    auto q = conn().prepare(
        "SELECT COUNT(*) FROM VALORES WHERE ID >= :N AND ID <= :N + 1 AND TEXTO <> ':X' -- :Y\n/* :Z */");
    EXPECT_EQ(q->paramCount(), 2);
    q->bind("N", 10);
    q->execute();
    ASSERT_TRUE(q->next());
    EXPECT_EQ(q->value(0).toInt(), 2);
}

TEST_P(DbTest, BadInputGivesAClearError) {
    struct Case {
        const char* what;
        std::function<void()> run;
        const char* fragment;
    };
    const std::vector<Case> cases = {
        {"unterminated quote", [&] { conn().prepare("SELECT * FROM PAI WHERE NOME = 'abc"); },
         "aspas simples não fechadas"},
        {"too few values", [&] { conn().execute("INSERT INTO PAI VALUES (?, ?)", {1}); },
         "O comando tem 2 parâmetro(s), mas foram informados 1"},
        {"unbound named",
         [&] {
             conn().execute("INSERT INTO PAI VALUES (:A, :B)", QVariantMap{{"A", 1}});
         },
         "Parâmetro \"B\" sem valor"},
        {"unknown name",
         [&] {
             conn().execute("SELECT * FROM PAI WHERE ID = :A", QVariantMap{{"X", 1}});
         },
         "Parâmetro \"X\" não existe"},
        {"mixed styles", [&] { conn().prepare("SELECT * FROM PAI WHERE ID = :A OR ID = ?"); }, "misturados"},
        {"value too long", [&] { conn().execute("INSERT INTO PAI VALUES (9, ?)", {QString(21, 'x')}); },
         "string right truncation"},
        {"unknown table", [&] { conn().prepare("SELECT * FROM NAO_EXISTE"); }, "Table unknown"},
    };
    for (const Case& c : cases) {
        try {
            c.run();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.fragment))) << c.what << ": " << e.what();
        }
    }
    // Nothing half-done: the connection is still fine afterwards.
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM PAI").toInt(), 0);
}

// A text is stored exactly or refused, never with "?" in place of what the code page lacks; the
// refusal quotes the text and names each such character, an invisible one by its code.
TEST_P(DbTest, TextsWithCharactersOutsideTheCodePageAreRefusedAndNamed) {
    const struct {
        const char16_t* texto;
        const char* nomeados;
    } recusados[] = {
        {u"JOSÉ ŁUKASZ Ω ŠTĚPÁN", R"("Ł", "Ω", "Ě")"},  // other Latin letters, Greek
        {u"oﬁcina ﬂorestal ﬁnal", R"("ﬁ", "ﬂ")"},       // a PDF's ligatures, each named once
        {u"saldo −10 → zero", R"("−", "→")"},           // minus sign, arrow
        {u"OK 😀 ", R"("😀")"},                           // a surrogate pair is one character
        {u"ANA\u200BMARIA\u00A0", "U+200B"},            // zero-width space; NBSP is in the page
        {u"x\u0301 \u2003", "U+0301, U+2003"},          // an accent with no composed letter, em space
        {u"lone \xD83D half", "U+D83D"},                // half a pair, named by its code
    };
    // The message of the refusal; empty (and a failure) when the statement ran.
    auto recusa = [&](const QString& sql, const QVariantList& valores) {
        try {
            conn().execute(sql, valores);
            ADD_FAILURE() << sql.toStdString() << ": stored";
        } catch (const DbError& e) {
            return e.message();
        }
        return QString();
    };
    for (const auto& c : recusados) {
        // Taken unit by unit, so that half of a surrogate pair stays as it is.
        const QString texto(reinterpret_cast<const QChar*>(c.texto),
                            std::char_traits<char16_t>::length(c.texto));
        SCOPED_TRACE(texto.toStdString());
        const QString nomeados = QString::fromUtf8(c.nomeados);
        const bool um = !nomeados.contains(u',');
        const QString esperado =
            QStringLiteral("O texto \"%1\" tem %2 que o banco de dados não guarda: %3. %4 e grave de novo.")
                .arg(texto, um ? QStringLiteral("um caractere") : QStringLiteral("caracteres"), nomeados,
                     um ? QStringLiteral("Troque-o") : QStringLiteral("Troque-os"));
        // A short text and a memo, each bound on its own and in a transaction of the caller's, which
        // goes on without the refused row.
        for (const char* sql : {"INSERT INTO VALORES (ID, TEXTO) VALUES (1, ?)",
                                "INSERT INTO VALORES (ID, MEMO) VALUES (1, ?)"}) {
            EXPECT_EQ(recusa(QString::fromLatin1(sql), {texto}), esperado) << sql;
            conn().startTransaction();
            conn().execute("INSERT INTO VALORES (ID, TEXTO) VALUES (0, 'antes')");
            EXPECT_EQ(recusa(QString::fromLatin1(sql), {texto}), esperado) << sql;
            conn().commit();
            EXPECT_EQ(conn().scalar("SELECT LIST(ID) FROM VALORES").toString(), "0") << sql;
            conn().execute("DELETE FROM VALORES");
        }
    }

    // Typed into the command itself: the literal that holds it is named, and nothing runs.
    EXPECT_EQ(recusa(QStringLiteral("INSERT INTO VALORES (ID, TEXTO) VALUES (2, 'D''ÁVILA Ł')"), {}),
              QStringLiteral("O texto \"D'ÁVILA Ł\" tem um caractere que o banco de dados não guarda: \"Ł\". "
                             "Troque-o e tente de novo."));
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM VALORES").toInt(), 0);

    // A long text is quoted by the stretch around its first such character.
    const QString longo = QString(150, u'A') + QStringLiteral("Ł") + QString(150, u'B');
    EXPECT_TRUE(recusa("INSERT INTO VALORES (ID, MEMO) VALUES (3, ?)", {longo})
                    .startsWith(QStringLiteral("O texto \"…") + QString(40, u'A') + QStringLiteral("Ł") +
                                QString(39, u'B') + QStringLiteral("…\" ")));

    // However many such characters, the box names ten of them and tells how many there are.
    QString muitos;
    for (char16_t c = 0x3B1; c < 0x3B1 + 14; ++c) muitos += QChar(c) + QStringLiteral(" ");
    const QString recusaMuitos = recusa("INSERT INTO VALORES (ID, TEXTO) VALUES (4, ?)", {muitos});
    EXPECT_TRUE(recusaMuitos.endsWith(
        QStringLiteral("\"α\", \"β\", \"γ\", \"δ\", \"ε\", \"ζ\", \"η\", \"θ\", \"ι\", \"κ\", "
                       "… (14 ao todo). Troque-os e grave de novo.")))
        << recusaMuitos.toStdString();

    // An accent pasted apart from its letter is stored as the letter it shows, as a parameter and
    // typed into the command.
    conn().execute("INSERT INTO VALORES (ID, TEXTO, MEMO) VALUES (5, ?, ?)",
                   {QStringLiteral("JOSE\u0301"), QStringLiteral("CONCEIC\u0327A\u0303O")});
    conn().execute(QStringLiteral("INSERT INTO VALORES (ID, TEXTO) VALUES (6, 'JOSE\u0301')"));
    EXPECT_EQ(conn().scalar("SELECT TEXTO FROM VALORES WHERE ID = 5").toString(), QStringLiteral("JOSÉ"));
    EXPECT_EQ(conn().scalar("SELECT MEMO FROM VALORES WHERE ID = 5").toString(), QStringLiteral("CONCEIÇÃO"));
    EXPECT_EQ(conn().scalar("SELECT TEXTO FROM VALORES WHERE ID = 6").toString(), QStringLiteral("JOSÉ"));
    conn().execute("DELETE FROM VALORES");

    // Every character the code page has goes in and comes back as it was, as a parameter, as a
    // memo and typed into the command.
    QByteArray pagina;
    for (int b = 1; b < 256; ++b) pagina.append(char(b));
    const QString todos = db::fromWin1252(pagina);
    conn().execute("INSERT INTO VALORES (ID, MEMO) VALUES (4, ?)", {todos});
    QString literal = todos.left(60);
    literal.replace(u'\'', QStringLiteral("''"));
    conn().execute(QStringLiteral("UPDATE VALORES SET TEXTO = '%1' WHERE ID = 4").arg(literal));
    EXPECT_EQ(conn().scalar("SELECT MEMO FROM VALORES WHERE ID = 4").toString(), todos);
    EXPECT_EQ(conn().scalar("SELECT TEXTO FROM VALORES WHERE ID = 4").toString(), todos.left(60));
    for (int inicio = 0; inicio < todos.size(); inicio += 60) {
        conn().execute("UPDATE VALORES SET TEXTO = ? WHERE ID = 4", {todos.mid(inicio, 60)});
        EXPECT_EQ(conn().scalar("SELECT TEXTO FROM VALORES WHERE ID = 4").toString(), todos.mid(inicio, 60));
    }
}

// The program's own records keep a "?" for each character the code page lacks.
TEST(Win1252, SubstitutesForTheProgramsOwnRecords) {
    EXPECT_EQ(db::withWin1252Substitutes(u"C:/Łódź/😀 São"), QStringLiteral("C:/?ód?/? São"));
    EXPECT_TRUE(db::charactersOutsideWin1252(u"AÇÃO € – “ok”").isEmpty());
}

TEST(DbConnection, MissingFileAndUnreachableServerRaise) {
    // A file that is not there is told in Portuguese, the engine's English I/O lines left out.
    const QString caminho = QDir::temp().filePath("ordax_nao_existe/VENK1999.FDB");
    db::Connection missing(paramsFor(caminho));
    try {
        missing.connect();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.message().toStdString(),
                  ("Não foi possível conectar à base de dados \"" + caminho + "\": o arquivo não existe.")
                      .toStdString());
        EXPECT_TRUE(e.hasCode(db::isc::io_error)) << e.what();
    }
    // Nothing listens on port 1 of the loopback address.
    db::Connection unreachable(paramsFor(QStringLiteral("127.0.0.1/1:/tmp/VENK1999.FDB")));
    try {
        unreachable.connect();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.iscCode(), db::isc::network_error) << e.what();
    }
}

// A second program on this computer opening the database through its own embedded engine (isql
// holds it here) is told so in a clerk's words, with who can set up sharing and the engine's text
// after.
TEST(DbConnection, ADatabaseOpenInAnotherProgramIsToldInPortuguese) {
    auto tmp = TempDatabase::empty();
    tmp->connection().disconnect();
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-user"), QStringLiteral("SYSDBA"), tmp->path()});
    ASSERT_TRUE(isql.waitForStarted(30000));
    // Until isql holds the file open.
    const QString alvo = QFileInfo(tmp->path()).canonicalFilePath();
    const QString fds = QStringLiteral("/proc/%1/fd").arg(isql.processId());
    auto aberto = [&] {
        for (const QFileInfo& fd : QDir(fds).entryInfoList(QDir::Files | QDir::System))
            if (fd.symLinkTarget() == alvo) return true;
        return false;
    };
    for (int i = 0; i < 3000 && !aberto(); ++i) isql.waitForFinished(20);
    ASSERT_TRUE(aberto()) << isql.readAllStandardError().toStdString();

    db::Connection segunda(paramsFor(tmp->path()));
    try {
        segunda.connect();
        ADD_FAILURE() << "connected";
    } catch (const DbError& e) {
        const QStringList linhas = e.message().split(u'\n');
        EXPECT_EQ(linhas.value(0).toStdString(),
                  ("Não foi possível conectar à base de dados \"" + tmp->path() +
                   "\": ela está em uso por outro programa deste computador. Para trabalhar com a mesma base "
                   "de dados em mais de um programa ou estação de trabalho, o sistema deve ser configurado no "
                   "modo servidor por quem faz a sua instalação.")
                      .toStdString());
        EXPECT_TRUE(e.message().contains("Database already opened with engine instance, incompatible with current"))
            << e.what();
        EXPECT_TRUE(e.hasCode(db::isc::already_opened));
    }
    isql.closeWriteChannel();
    ASSERT_TRUE(isql.waitForFinished(30000));
    // Once the other program has let it go, it opens.
    segunda.connect();
    EXPECT_EQ(segunda.scalar("SELECT 1 FROM RDB$DATABASE").toInt(), 1);
}

TEST(DbConnection, BeforeConnectSetsTheDatabase) {
    auto tmp = TempDatabase::empty();
    tmp->connection().disconnect();
    db::Connection c;
    int calls = 0;
    c.beforeConnect = [&](db::Connection& self) {
        ++calls;
        self.params().database = tmp->path();
    };
    c.connect();
    EXPECT_TRUE(c.connected());
    c.reconnect();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(c.scalar("SELECT 1 FROM RDB$DATABASE").toInt(), 1);
}

TEST(DbScript, SplitsOnTerminatorsAndKeepsLiterals) {
    const auto st = db::splitScript(
        "SET SQL DIALECT 3;\n-- a ; comment\nCREATE TABLE A (X VARCHAR(5) DEFAULT ';');\n"
        "SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN EXIT; END^\nSET TERM ; ^\n/* ; */ COMMIT;");
    ASSERT_EQ(st.size(), 3u);
    EXPECT_EQ(st[0].sql, "CREATE TABLE A (X VARCHAR(5) DEFAULT ';')");
    EXPECT_EQ(st[0].line, 3);
    EXPECT_EQ(st[1].sql, "CREATE PROCEDURE P AS BEGIN EXIT; END");
    EXPECT_EQ(st[2].sql, "COMMIT");
    EXPECT_THROW(db::splitScript("SELECT 'x FROM A;"), DbError);
}

TEST(Win1252, MapsTheWholeCodePage) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(char(b));
    const QString text = db::fromWin1252(all);
    EXPECT_EQ(text[0x80], QChar(0x20AC));
    EXPECT_EQ(text[0xC7], QChar(u'Ç'));
    bool lossless = false;
    EXPECT_EQ(db::toWin1252(text, &lossless), all);
    EXPECT_TRUE(lossless);
    EXPECT_EQ(db::toWin1252(QStringLiteral("a\u4e2db"), &lossless), "a?b");
    EXPECT_FALSE(lossless);
}

// Lines are mostly ASCII, taken in blocks: a character outside ASCII at every place of a block,
// at the ends and in runs, comes out as its own byte (or one '?'), the rest untouched.
TEST(Win1252, CharactersOutsideAsciiAnywhereInALine) {
    const struct {
        const char16_t* texto;
        const char* bytes;
        bool semPerda;
    } casos[] = {
        {u"", "", true},
        {u"ABC", "ABC", true},
        {u"ABCD", "ABCD", true},
        {u"ABCDEFGHI", "ABCDEFGHI", true},
        {u"\u00c9BCDEFGH", "\xc9" "BCDEFGH", true},
        {u"A\u00c9CDEFGH", "A\xc9" "CDEFGH", true},
        {u"AB\u00c9DEFGH", "AB\xc9" "DEFGH", true},
        {u"ABC\u00c9EFGH", "ABC\xc9" "EFGH", true},
        {u"ABCD\u00c9FGH", "ABCD\xc9" "FGH", true},
        {u"ABCDEFG\u20ac", "ABCDEFG\x80", true},
        {u"\u00c7\u00c3O \u00c9 \u2013 AB", "\xc7\xc3O \xc9 \x96 AB", true},
        {u"ABCD\u4e2dEFGH", "ABCD?EFGH", false},
        {u"ABC\U0001F600DEF", "ABC?DEF", false},  // a surrogate pair: one character
        {u"ABCDEFG\U0001F600", "ABCDEFG?", false},
    };
    for (const auto& c : casos) {
        const QString texto = QString::fromUtf16(c.texto);
        SCOPED_TRACE(texto.toStdString());
        bool semPerda = !c.semPerda;
        EXPECT_EQ(db::toWin1252(texto, &semPerda), QByteArray(c.bytes));
        EXPECT_EQ(semPerda, c.semPerda);
        QByteArray acrescido("99");  // appended after what the buffer holds
        db::appendWin1252(texto, acrescido);
        EXPECT_EQ(acrescido, "99" + QByteArray(c.bytes));
    }
}
