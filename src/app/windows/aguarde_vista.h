#pragma once

#include <QDialog>

class QLabel;

namespace controls {
class TEvGauge;
}

namespace app {

// Borderless "Aguarde..." window shown, without being modal, while a long task runs. The caller
// sets PROGRESS's maximum when it reports progress (a maximum of 1 hides the gauge), shows the
// window, repaints Img, and deletes the window when the task ends.
class TfrmAguardeVista : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmAguardeVista(QWidget* parent = nullptr);

    QLabel* Img = nullptr;
    QLabel* lblCaption = nullptr;
    controls::TEvGauge* PROGRESS = nullptr;

    // What the task waits on, in place of "Aguarde..." (empty: that again); the window widens to
    // the text and stays centred.
    void Legenda(const QString& texto);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void FormShow();
};

}  // namespace app
