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

// Declares `var` with the shared server's address, or skips the current test without it.
#define ORDAX_REQUER_SERVIDOR(var)                                 \
    const auto var##_opt = ::testsupport::servidorCompartilhado(); \
    if (!var##_opt) GTEST_SKIP() << ::testsupport::kSemServidor;   \
    const QString var = *var##_opt

class FirebirdServer {
  public:
    FirebirdServer();
    ~FirebirdServer();
    FirebirdServer(const FirebirdServer&) = delete;
    FirebirdServer& operator=(const FirebirdServer&) = delete;

    // Writes the configuration and the security database (SYSDBA/masterkey and the suite's
    // login). False with the reason when the server package is missing or a step fails.
    bool prepare(QString* why);
    // Starts the server (again) and waits until it accepts connections.
    bool start();
    // Kills the server process and waits for its end.
    void stop();
    bool running() const { return process_.state() != QProcess::NotRunning; }

    QString folder() const { return dir_.path(); }
    // "127.0.0.1/PORT", to be put before ":path".
    QString address() const;

  private:
    QProcessEnvironment environment() const;
    bool listens() const;

    QTemporaryDir dir_;
    quint16 port_ = 0;
    QProcess process_;
};

}  // namespace testsupport
