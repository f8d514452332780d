// A Firebird server of our own on loopback, stopped and started again under a live connection.
#include "data/error_handler.h"

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/widgets/scripted_dialogs.h"

#include "firebird_server.h"

#include <gtest/gtest.h>

namespace {

using testsupport::FirebirdServer;

TEST(ServidorConexaoPerdida, ShowsTheFailureAndReconnectsWhenTheServerIsBack) {
    FirebirdServer server;
    QString why;
    if (!server.prepare(&why)) ORDAX_SEM_SERVIDOR(why.toStdString());
    {
        db::Connection local;  // the database file, made through the embedded engine
        local.params().database = server.folder() + "/REMOTO.FDB";
        local.createDatabase();
        local.execute("CREATE TABLE T (I INTEGER)");
        local.execute("INSERT INTO T VALUES (1)");
    }
    ASSERT_TRUE(server.start());

    db::Connection conexao;
    conexao.params().database = server.address() + ":" + server.folder() + "/REMOTO.FDB";
    conexao.params().password = "masterkey";
    conexao.connect();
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

}  // namespace
