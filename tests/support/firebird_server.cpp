#include "firebird_server.h"

#include <QDir>
#include <QFile>

#include <csignal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {
namespace {

const QString kServer = QStringLiteral("/usr/sbin/firebird");
const QString kFirebirdLib = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");

QString securityTemplate() {
    const QString v = qEnvironmentVariable("ORDAX_FIREBIRD_SECURITY_TEMPLATE");
    return v.isEmpty() ? QStringLiteral("/var/lib/firebird/3.0/system/security3.fdb") : v;
}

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

}  // namespace

std::optional<QString> servidorCompartilhado() {
    const QString v = qEnvironmentVariable("ORDAX_TEST_SERVER").trimmed();
    if (v.isEmpty()) return std::nullopt;
    return v;
}

bool servidorPrometido() {
    return !qEnvironmentVariable("ORDAX_TEST_SERVER").trimmed().isEmpty() ||
           !qEnvironmentVariable("CI").trimmed().isEmpty();
}

FirebirdServer::FirebirdServer() = default;

FirebirdServer::~FirebirdServer() {
    stop();
}

QString FirebirdServer::address() const {
    return QStringLiteral("127.0.0.1/%1").arg(port_);
}

QProcessEnvironment FirebirdServer::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), dir_.path());
    env.insert(QStringLiteral("FIREBIRD_LOCK"), dir_.filePath(QStringLiteral("lock")));
    env.insert(QStringLiteral("FIREBIRD_TMP"), dir_.filePath(QStringLiteral("tmp")));
    return env;
}

bool FirebirdServer::listens() const {
    return loopback(port_, true) != 0;
}

// firebird.conf of the folder: its own security database, loopback only, and the port once chosen.
bool FirebirdServer::writeConf(QString* why) const {
    QFile conf(dir_.filePath(QStringLiteral("firebird.conf")));
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (why) *why = QStringLiteral("não foi possível gravar ") + conf.fileName();
        return false;
    }
    QString text = QStringLiteral("SecurityDatabase = %1\nRemoteBindAddress = 127.0.0.1\n")
                       .arg(dir_.filePath(QStringLiteral("security3.fdb")));
    if (port_) text += QStringLiteral("RemoteServicePort = %1\n").arg(port_);
    return conf.write(text.toUtf8()) > 0;
}

bool FirebirdServer::prepare(QString* why) {
    const QString modelo = securityTemplate();
    if (!QFile::exists(kServer)) {
        *why = QStringLiteral("pacote firebird3.0-server não instalado");
        return false;
    }
    const QString root = dir_.path();
    for (const char* entry : {"plugins", "firebird.msg", "plugins.conf", "UDF"})
        QFile::link(kFirebirdLib + u'/' + QLatin1String(entry), root + u'/' + QLatin1String(entry));
    // The character sets are found only through a real folder (a linked one is not searched).
    QDir(root).mkdir(QStringLiteral("intl"));
    for (const char* entry : {"libfbintl.so", "fbintl.conf"})
        QFile::copy(kFirebirdLib + QStringLiteral("/intl/") + QLatin1String(entry),
                    root + QStringLiteral("/intl/") + QLatin1String(entry));
    QDir(root).mkdir(QStringLiteral("lock"));
    QDir(root).mkdir(QStringLiteral("tmp"));
    const QString security = root + QStringLiteral("/security3.fdb");
    if (!QFile::copy(modelo, security)) {
        *why = QStringLiteral("não foi possível copiar o banco de segurança ") + modelo;
        return false;
    }
    QFile::setPermissions(security, QFile::ReadOwner | QFile::WriteOwner);
    // The configuration names the copy before isql's embedded engine runs: without it the users
    // of the machine's own security database would be changed.
    if (!writeConf(why)) return false;
    // SYSDBA's password and the suite's login, set in the copy through the embedded engine of isql.
    QProcess isql;
    isql.setProcessEnvironment(environment());
    isql.start(QStringLiteral("isql-fb"),
               {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), security});
    isql.write(QStringLiteral("create or alter user SYSDBA password 'masterkey' using plugin Srp;\n"
                              "create or alter user %1 password '%2' using plugin Srp;\ncommit;\n")
                   .arg(QLatin1String(kLoginServidor), QLatin1String(kSenhaServidor))
                   .toUtf8());
    isql.closeWriteChannel();
    const bool ended = isql.waitForFinished(30000);
    const QString errors = QString::fromLocal8Bit(isql.readAllStandardError()).trimmed();
    if (!ended || isql.exitCode() != 0 || !errors.isEmpty()) {
        *why = QStringLiteral("isql-fb falhou: ") + errors;
        return false;
    }
    return true;
}

bool FirebirdServer::start() {
    // A port found free may be taken before the server binds it: then another one is tried. A
    // restart keeps its port (connections name it) and only tries again.
    const bool restart = port_ != 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (!restart) {
            port_ = loopback(0, false);
            if (!port_) return false;
        }
        if (!writeConf(nullptr)) return false;
        process_.setProcessEnvironment(environment());
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(kServer, {});
        if (!process_.waitForStarted(10000)) return false;
        // Until it accepts connections, or ends (port taken).
        for (int i = 0; i < 200; ++i) {
            if (listens()) return true;
            if (process_.waitForFinished(50)) break;
        }
        stop();
    }
    return false;
}

void FirebirdServer::stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(10000);
}

void FirebirdServer::freeze() {
    if (process_.state() != QProcess::NotRunning) ::kill(pid_t(process_.processId()), SIGSTOP);
}

void FirebirdServer::thaw() {
    if (process_.state() != QProcess::NotRunning) ::kill(pid_t(process_.processId()), SIGCONT);
}

void FirebirdServer::shutDown() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(20000)) stop();
}

}  // namespace testsupport
