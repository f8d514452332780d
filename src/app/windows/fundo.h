#pragma once

#include <QDialog>
#include <QTimer>

namespace app {

// Dimmed full-screen backdrop over the screen's work area that shows the form X modally on top
// of itself. Five levels exist, so that a form shown over a backdrop can show one of its own;
// each level is one class and at most one instance of it lives at a time.
class FrmFundoBase : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kNiveis = 5;

    ~FrmFundoBase() override;

    int nivel() const { return nivel_; }

    // The form to show over the backdrop; the caller keeps owning it.
    QDialog* X = nullptr;
    // X's "tag" property after it closed.
    int Tag = 0;

  protected:
    FrmFundoBase(int nivel, QWidget* parent);

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void Timer1Timer();

    int nivel_;
    QTimer Timer1;
};

class TFrmFundo : public FrmFundoBase {
    Q_OBJECT
  public:
    explicit TFrmFundo(QWidget* parent = nullptr) : FrmFundoBase(1, parent) {}
};
class TFrmFundo2 : public FrmFundoBase {
    Q_OBJECT
  public:
    explicit TFrmFundo2(QWidget* parent = nullptr) : FrmFundoBase(2, parent) {}
};
class TFrmFundo3 : public FrmFundoBase {
    Q_OBJECT
  public:
    explicit TFrmFundo3(QWidget* parent = nullptr) : FrmFundoBase(3, parent) {}
};
class TFrmFundo4 : public FrmFundoBase {
    Q_OBJECT
  public:
    explicit TFrmFundo4(QWidget* parent = nullptr) : FrmFundoBase(4, parent) {}
};
class TFrmFundo5 : public FrmFundoBase {
    Q_OBJECT
  public:
    explicit TFrmFundo5(QWidget* parent = nullptr) : FrmFundoBase(5, parent) {}
};

// The live backdrop of a level (1..5), or nullptr when the level is free.
FrmFundoBase* FundoDoNivel(int nivel);

// Shows form modally over the first free backdrop level and returns the modal result (the form's
// result when it is not 0); 0 without showing anything when all five levels are busy. The backdrop
// is gone when the call returns; the form stays the caller's.
int MostraModalComFundo(QDialog& form);

}  // namespace app
