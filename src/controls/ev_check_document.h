#pragma once

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringView>

#include <functional>

namespace controls {

// Common part of the CPF and CNPJ validator components. The check itself is a plain function
// (check_digits.h); this class adds the stored number with its Valid flag and the optional
// associated edit that keeps the focus while its text is invalid.
//
// Associating an edit takes over its exit: on focus-out the text is checked (not when the edit or
// its window is going: that is no exit); when valid the exit goes on as usual (the edit's own
// focus-out handling and editingFinished run); when invalid OnError runs (or the system beep
// sounds), the whole text is selected, the focus goes back to the edit and the edit's own exit
// handling does not run.
class EvCheckDocument : public QObject {
    Q_OBJECT
  public:
    using Validator = bool (*)(QStringView);
    using ErrorHandler = std::function<void(QObject* sender)>;

    bool Valid() const { return valid_; }
    // The value is ignored: Valid always follows the stored number.
    void setValid(bool ignored);

    QLineEdit* Associate() const { return associate_; }
    void setAssociate(QLineEdit* edit);

    // Called on an invalid exit of the associate instead of the beep.
    ErrorHandler OnError;

  protected:
    EvCheckDocument(Validator validator, QObject* parent);
    ~EvCheckDocument() override;

    const QString& storedText() const { return text_; }
    void setStoredText(const QString& text);

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void release();

    Validator validator_;
    QString text_;
    bool valid_ = false;
    QPointer<QLineEdit> associate_;
};

class TEvCheckCPF : public EvCheckDocument {
    Q_OBJECT
  public:
    explicit TEvCheckCPF(QObject* parent = nullptr);

    static bool IsValid(QStringView text);

    const QString& CPF() const { return storedText(); }
    void setCPF(const QString& cpf) { setStoredText(cpf); }
};

class TEvCheckCNPJ : public EvCheckDocument {
    Q_OBJECT
  public:
    explicit TEvCheckCNPJ(QObject* parent = nullptr);

    static bool IsValid(QStringView text);

    const QString& CNPJ() const { return storedText(); }
    void setCNPJ(const QString& cnpj) { setStoredText(cnpj); }
};

}  // namespace controls
