#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace app {

// Window that lists the findings of the inconsistency analysis and prints them.
//
// Printing goes through a handler given by the application (the report engine): it receives the
// window and the memo's text at the moment of printing, and builds the report described by the
// constants below (header kTituloRelatorio, one stretching memo with that text).
class TFrmAnalise : public QDialog {
    Q_OBJECT
  public:
    using PrintHandler = std::function<void(TFrmAnalise& janela, const QString& texto)>;

    static constexpr const char16_t* kTituloRelatorio = u"RESULTADO DA ANÁLISE DE INCONSISTÊNCIAS";
    static constexpr double kMargemMm = 6.35;  // A4, all four margins
    static constexpr int kZoomVisualizacao = 80;

    explicit TFrmAnalise(QWidget* parent = nullptr);

    // Handler used by every window that has none of its own.
    static void setDefaultPrintHandler(PrintHandler handler);
    void setPrintHandler(PrintHandler handler);

    // Findings, one a line.
    void AdicionaLinha(const QString& linha);
    void setLinhas(const QStringList& linhas);
    QString Texto() const;

    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* BtnFechar = nullptr;
    QPushButton* RzBitBtn1 = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void BtnFecharClick();
    void RzBitBtn1Click();

    PrintHandler printHandler_;
};

}  // namespace app
