#pragma once

// Budget-classification picker of the parameterised reports ("Localizar...").

#include "reports/pesquisa_comum.h"

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/sql_provider.h"

#include <QDialog>
#include <QString>

#include <optional>

class QEvent;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QTableView;
class QWidget;
class TDM;

namespace ds {
class DatasetTableModel;
}  // namespace ds

// The code search of TFrmLocalizadespesa for `codigo` (blanks already "_"); nullopt for a Tag
// without a statement (the command is left as it was).
std::optional<QString> SqlCodigoDespesa(int tag, const QString& codigo);
// The name search: "select * from " + table + " where " + FiltroPalavras("NOME", trimmed text) +
// order; nullopt for a Tag without a table.
std::optional<QString> SqlNomeDespesa(int tag, const QString& nome);

// Budget-classification picker ("Localizar..."). The caller sets Tag (1..13), the input mask of
// editcodigo (default "9999.99.99.99;_") and the command of cdsLocaliza, then shows it; on OK
// it reads its key column (CODLO for units...) from cdsLocaliza.
class TFrmLocalizadespesa : public QDialog {
    Q_OBJECT
  public:
    explicit TFrmLocalizadespesa(TDM& dm, QWidget* owner = nullptr);
    ~TFrmLocalizadespesa() override;

    int Tag = 0;

    ds::SqlProvider dspLocaliza;
    ds::ClientDataset cdsLocaliza{QStringLiteral("cdsLocaliza")};
    ds::DatasetTableModel* dsLocaliza = nullptr;

    QLineEdit* editcodigo = nullptr;
    QLineEdit* editnome = nullptr;
    QTableView* Gridpesquisa = nullptr;
    QPushButton* BtnPrimeiro = nullptr;
    QPushButton* BtnAnterior = nullptr;
    QPushButton* BtnProximo = nullptr;
    QPushButton* BtnUltimo = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancela = nullptr;

    void FormActivate();
    void EditcodigoKeyUp();  // a key released in the code edit (not Enter)
    void EditnomeKeyUp();    // a key released in the name edit (not Enter)
    void GridpesquisaKeyPress(QChar tecla);
    void GridpesquisaTitleClick(int coluna);
    void GridpesquisaDblClick();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void reabre(const QString& sql);
    bool ativado_ = false;
};
