#pragma once

#include <QObject>

#include <thread>

class QSocketNotifier;

namespace app {

// The requests of the desktop to end the program (SIGTERM, SIGINT, SIGHUP), delivered on the
// user-interface thread: the handlers only write the signal's number to a pipe whose reading end
// a socket notifier watches. SIGINT and SIGHUP stay ignored when the program was started with them
// ignored (a background job, nohup). One instance per program.
//
// A thread of its own hears the same requests: when the program has not ended by itself
// kPrazoMs after one (its user-interface thread waits on something that does not come back, a
// server that stopped answering), it ends the process there with status 0. Nothing is cleaned
// up then, as when the process is killed: the run's files stay as they are, an archive being
// written is a temporary file that the next run removes.
class SinaisEncerramento : public QObject {
    Q_OBJECT
  public:
    explicit SinaisEncerramento(QObject* parent = nullptr);
    ~SinaisEncerramento() override;

    // Puts the handlers in place (again). The database client installs its own handlers on its
    // first attach, which would shut the connections down under the program: call this after it.
    void instala();

    static constexpr int kPrazoMs = 3000;

  signals:
    void pedido(int sinal);

  private:
    void le();
    static void vigia();

    QSocketNotifier* notificador_ = nullptr;
    bool ignorados_[3] = {false, false, false};  // SIGTERM, SIGINT, SIGHUP at start
    std::thread vigia_;
};

}  // namespace app
