#pragma once

#include <QObject>

class QSocketNotifier;

namespace app {

// The requests of the desktop to end the program (SIGTERM, SIGINT, SIGHUP), delivered on the
// user-interface thread: the handlers only write the signal's number to a pipe whose reading end
// a socket notifier watches. SIGINT and SIGHUP stay ignored when the program was started with them
// ignored (a background job, nohup). One instance per program.
class SinaisEncerramento : public QObject {
    Q_OBJECT
  public:
    explicit SinaisEncerramento(QObject* parent = nullptr);
    ~SinaisEncerramento() override;

    // Puts the handlers in place (again). The database client installs its own handlers on its
    // first attach, which would shut the connections down under the program: call this after it.
    void instala();

  signals:
    void pedido(int sinal);

  private:
    void le();

    QSocketNotifier* notificador_ = nullptr;
    bool ignorados_[3] = {false, false, false};  // SIGTERM, SIGINT, SIGHUP at start
};

}  // namespace app
