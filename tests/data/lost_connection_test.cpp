// A Firebird server of our own on loopback, stopped and started again under a live connection.
#include "data/error_handler.h"

#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/widgets/scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString kServer = "/usr/sbin/firebird";
const QString kFirebirdLib = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
const QString kSecurityTemplate = "/var/lib/firebird/3.0/system/security3.fdb";

// Binds (port 0: any free port) or connects a TCP socket on loopback; returns the port, 0 on failure.
quint16 loopback(quint16 port, bool connectTo) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    quint16 result = 0;
    if (connectTo) {
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) result = port;
    } else if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        socklen_t len = sizeof a;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) result = ntohs(a.sin_port);
    }
    ::close(fd);
    return result;
}

class FirebirdServer {
  public:
    bool prepare(QString* why) {
        if (!QFile::exists(kServer) || !QFile::exists(kSecurityTemplate)) {
            *why = "package firebird3.0-server is not installed";
            return false;
        }
        const QString root = dir_.path();
        for (const char* entry : {"plugins", "firebird.msg", "plugins.conf", "UDF"})
            QFile::link(kFirebirdLib + "/" + entry, root + "/" + entry);
        // The character sets are found only through a real folder (a linked one is not searched).
        QDir(root).mkdir("intl");
        for (const char* entry : {"libfbintl.so", "fbintl.conf"})
            QFile::copy(kFirebirdLib + "/intl/" + entry, root + "/intl/" + entry);
        QDir(root).mkdir("lock");
        QFile::copy(kSecurityTemplate, root + "/security3.fdb");
        QFile::setPermissions(root + "/security3.fdb", QFile::ReadOwner | QFile::WriteOwner);
        port_ = loopback(0, false);
        if (!port_) {
            *why = "no free port on loopback";
            return false;
        }
        QFile conf(root + "/firebird.conf");
        if (!conf.open(QIODevice::WriteOnly)) return false;
        conf.write(
            QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = %2\n")
                .arg(port_)
                .arg(root + "/security3.fdb")
                .toUtf8());
        conf.close();
        // The SYSDBA password of this server, set through the embedded engine of isql.
        QProcess isql;
        isql.setProcessEnvironment(environment());
        isql.start("isql-fb", {"-q", "-user", "SYSDBA", root + "/security3.fdb"});
        isql.write("alter user SYSDBA password 'masterkey' using plugin Srp;\ncommit;\n");
        isql.closeWriteChannel();
        if (!isql.waitForFinished(30000) || isql.exitCode() != 0) {
            *why = "isql-fb failed: " + QString::fromLocal8Bit(isql.readAllStandardError());
            return false;
        }
        return true;
    }

    bool start() {
        process_.setProcessEnvironment(environment());
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(kServer, {});
        if (!process_.waitForStarted(10000)) return false;
        for (int i = 0; i < 100; ++i) {  // until it accepts connections
            if (loopback(port_, true)) return true;
            QThread::msleep(50);
        }
        return false;
    }

    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(10000);
    }

    ~FirebirdServer() { stop(); }

    QString databasePath() const { return dir_.filePath("REMOTO.FDB"); }
    QString remoteName() const { return QStringLiteral("127.0.0.1/%1:%2").arg(port_).arg(databasePath()); }

  private:
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("FIREBIRD", dir_.path());
        env.insert("FIREBIRD_LOCK", dir_.filePath("lock"));
        return env;
    }

    QTemporaryDir dir_;
    quint16 port_ = 0;
    QProcess process_;
};

TEST(LostConnection, ShowsTheFailureAndReconnectsWhenTheServerIsBack) {
    FirebirdServer server;
    QString why;
    if (!server.prepare(&why)) GTEST_SKIP() << why.toStdString();
    {
        db::Connection local;  // the database file, made through the embedded engine
        local.params().database = server.databasePath();
        local.createDatabase();
        local.execute("CREATE TABLE T (I INTEGER)");
        local.execute("INSERT INTO T VALUES (1)");
    }
    ASSERT_TRUE(server.start());

    db::Connection conexao;
    conexao.params().database = server.remoteName();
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
