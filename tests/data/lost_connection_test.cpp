// A Firebird server of our own on loopback, stopped and started again under a live connection.
#include "data/error_handler.h"

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/widgets/scripted_dialogs.h"

#include "firebird_server.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>

namespace {

using testsupport::FirebirdServer;

// A database with one row in T, made through the embedded engine in the server's folder, and
// `conexao` connected to it through the started server; false when the server is missing.
bool conectaNoServidor(FirebirdServer& server, db::Connection& conexao, QString* why) {
    if (!server.prepare(why)) return false;
    {
        db::Connection local;
        local.params().database = server.folder() + "/REMOTO.FDB";
        local.createDatabase();
        local.execute("CREATE TABLE T (I INTEGER)");
        local.execute("INSERT INTO T VALUES (1)");
    }
    if (!server.start()) {
        *why = "o servidor não iniciou";
        return false;
    }
    conexao.params().database = server.address() + ":" + server.folder() + "/REMOTO.FDB";
    conexao.params().password = "masterkey";
    conexao.connect();
    return true;
}

TEST(ServidorConexaoPerdida, ShowsTheFailureAndReconnectsWhenTheServerIsBack) {
    FirebirdServer server;
    db::Connection conexao;
    QString why;
    if (!conectaNoServidor(server, conexao, &why)) ORDAX_SEM_SERVIDOR(why.toStdString());
    ASSERT_EQ(conexao.scalar("SELECT COUNT(*) FROM T").toInt(), 1);

    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs scope(dialogs);
    const ErrorServices saved = ServicosErro();
    ServicosErro().connection = &conexao;

    server.stop();
    std::optional<db::DbError> lost;
    try {
        conexao.scalar("SELECT COUNT(*) FROM T");
    } catch (const db::DbError& e) {
        lost = e;
    }
    ASSERT_TRUE(lost.has_value());
    // Firebird 3 tells of it by its network codes rather than by "Unable to complete ...".
    EXPECT_TRUE(lost->hasCode(335544726) || lost->hasCode(335544727) || lost->hasCode(335544721))
        << lost->iscCode() << " " << lost->what();

    // While the server is down: the message, a failed reconnect that raises nothing.
    AppException(*lost);
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().caption, "Atenção");
    EXPECT_EQ(dialogs.last().text, "FALHA DE CONEXÃO. TENTE NOVAMENTE!!" + lost->message());
    EXPECT_FALSE(conexao.connected());

    // Server back: the next lost-connection error reconnects and work goes on.
    ASSERT_TRUE(server.start());
    AppException(*lost);
    EXPECT_EQ(dialogs.count(), 2u);
    EXPECT_TRUE(conexao.connected());
    EXPECT_EQ(conexao.scalar("SELECT COUNT(*) FROM T").toInt(), 1);

    // The same through TrataErro's neighbour: a dataset-family error with that text reconnects too.
    server.stop();
    ASSERT_TRUE(server.start());
    AppException(DatabaseError("Unable to complete network request to host \"127.0.0.1\"."));
    EXPECT_EQ(dialogs.count(), 3u);
    EXPECT_EQ(conexao.scalar("SELECT COUNT(*) FROM T").toInt(), 1);

    conexao.disconnect();
    ServicosErro() = saved;
}

// A server that stops answering (frozen, its connections kept) under a read on another thread:
// breaking the connection off ends the read at once as a lost connection, and the connection
// closes without the server; it connects again once the server answers.
TEST(ServidorCongelado, BreakingTheConnectionOffEndsTheReadThatWaitsOnIt) {
    FirebirdServer server;
    db::Connection conexao;
    QString why;
    if (!conectaNoServidor(server, conexao, &why)) ORDAX_SEM_SERVIDOR(why.toStdString());
    EXPECT_EQ(conexao.params().server(), server.address());
    conexao.startTransaction();
    ASSERT_EQ(conexao.scalar("SELECT COUNT(*) FROM T").toInt(), 1);

    server.freeze();
    auto leitura = std::async(std::launch::async, [&]() -> std::optional<db::DbError> {
        try {
            conexao.queryAll("SELECT COUNT(*) FROM T");
        } catch (const db::DbError& e) {
            return e;
        }
        return std::nullopt;
    });
    // It waits on the server, with no time limit of its own.
    EXPECT_EQ(leitura.wait_for(std::chrono::seconds(1)), std::future_status::timeout);
    conexao.breakOff();
    ASSERT_EQ(leitura.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    const std::optional<db::DbError> erro = leitura.get();
    ASSERT_TRUE(erro.has_value());
    EXPECT_TRUE(ConexaoPerdida(*erro)) << erro->iscCode() << " " << erro->what();
    conexao.disconnect();
    EXPECT_FALSE(conexao.connected());

    server.thaw();
    EXPECT_EQ(conexao.scalar("SELECT COUNT(*) FROM T").toInt(), 1);
    conexao.disconnect();
}

}  // namespace
