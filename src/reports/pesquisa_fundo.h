#pragma once

// Fund picker of the parameterised reports ("Pesquisa de Fundos Especiais").

#include "reports/pesquisa_comum.h"

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/sql_provider.h"

#include <QDialog>
#include <QString>

class QEvent;
class QPushButton;
class QShowEvent;
class QTableView;
class QWidget;
class TDM;

namespace ds {
class DatasetTableModel;
}  // namespace ds

// Fund picker ("Pesquisa de Fundos Especiais"). Returns `fundo` of cdsLocFundo.
class TFrmPesquisaFundo : public QDialog {
    Q_OBJECT
  public:
    explicit TFrmPesquisaFundo(TDM& dm, QWidget* owner = nullptr);
    ~TFrmPesquisaFundo() override;  // FormDestroy: closes the list

    ds::SqlProvider dspLocFundo;
    ds::ClientDataset cdsLocFundo{QStringLiteral("cdsLocFundo")};
    ds::DatasetTableModel* dsLocFundo = nullptr;

    QTableView* gridpesquisa = nullptr;
    QPushButton* btnincluir = nullptr;
    QPushButton* btnconfirma = nullptr;
    QPushButton* btncancel = nullptr;

    void FormShow();
    void btnincluirClick();  // the funds register (TFrmFundos), modal, then the list re-read
    void gridpesquisaKeyPress(QChar tecla);
    void gridpesquisaDblClick();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    TDM& dm_;
};
