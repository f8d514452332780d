#pragma once

// Firebird servers on loopback for the server-mode tests.
//
// The shared server is the one the test command starts (scripts/firebird-server.sh); its address
// ("127.0.0.1/PORT") comes in ORDAX_TEST_SERVER. A private server is started by a test that must
// stop and start it (lost-connection cases): its own configuration, lock folder and security
// database in a temporary folder, on a free port.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace testsupport {

// Login of the suite (owner of the schema's objects) as every test server knows it.
inline constexpr const char* kLoginServidor = "QTXVENK8";
inline constexpr const char* kSenhaServidor = "wudo";

// Address of the shared test server, when the test command started one.
std::optional<QString> servidorCompartilhado();

inline constexpr const char* kSemServidor =
    "ORDAX_TEST_SERVER não definida: sem servidor Firebird de teste (scripts/test.sh inicia um)";

// True where the test command runs (ORDAX_TEST_SERVER or CI set): a server test that cannot reach
// or prepare its server there fails instead of skipping.
bool servidorPrometido();

// Ends the current test for want of a server: a failure where one is promised, else a skip.
#define ORDAX_SEM_SERVIDOR(motivo)                                        \
    do {                                                                  \
        if (::testsupport::servidorPrometido()) GTEST_FAIL() << (motivo); \
        GTEST_SKIP() << (motivo);                                         \
    } while (false)

// Declares `var` with the shared server's address, or ends the test without it.
#define ORDAX_REQUER_SERVIDOR(var)                                   \
    const auto var##_opt = ::testsupport::servidorCompartilhado();   \
    if (!var##_opt) ORDAX_SEM_SERVIDOR(::testsupport::kSemServidor); \
    const QString var = *var##_opt

class FirebirdServer {
  public:
    FirebirdServer();
    ~FirebirdServer();
    FirebirdServer(const FirebirdServer&) = delete;
    FirebirdServer& operator=(const FirebirdServer&) = delete;

    // Writes the configuration and the security database (SYSDBA/masterkey and the suite's login,
    // in a copy of ORDAX_FIREBIRD_SECURITY_TEMPLATE, by default the machine's). False with the
    // reason when the server package is missing or a step fails.
    bool prepare(QString* why);
    // Starts the server (again) and waits until it accepts connections.
    bool start();
    // Kills the server process and waits for its end.
    void stop();
    // Asks the server to end, as stopping its service does (SIGTERM: it shuts its connections
    // down), and waits for its end.
    void shutDown();
    bool running() const { return process_.state() != QProcess::NotRunning; }
    // Stops the server process where it stands (SIGSTOP): it keeps its connections and answers
    // nothing, as a server that hangs; thaw lets it go on (SIGCONT).
    void freeze();
    void thaw();
    // The server's process (0 when it does not run), for a signal sent from another thread.
    qint64 processId() const { return process_.processId(); }

    QString folder() const { return dir_.path(); }
    // "127.0.0.1/PORT", to be put before ":path".
    QString address() const;

  private:
    QProcessEnvironment environment() const;
    bool writeConf(QString* why) const;
    bool listens() const;

    QTemporaryDir dir_;
    quint16 port_ = 0;
    QProcess process_;
};

}  // namespace testsupport
