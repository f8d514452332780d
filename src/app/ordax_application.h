#pragma once

#include <QApplication>

// The program's application object: every exception that escapes an event handler is delivered
// to the global exception handler (AppException) once it is installed, and shown as a plain
// error message before that; an event never ends the program.
class OrdaxApplication : public QApplication {
    Q_OBJECT
  public:
    OrdaxApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Makes AppException the application's exception handler (InstalaTratamentoExcecao).
    void instalaTratamento() { tratamentoInstalado_ = true; }
    bool tratamentoInstalado() const { return tratamentoInstalado_; }

  private:
    bool tratamentoInstalado_ = false;
};
