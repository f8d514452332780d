#pragma once

// Special-funds register ("Cadastro de Fundos para controle Contabil"), table CADFUNDO, with the
// explanatory sheet it prints.

#include "reports/pesquisa_comum.h"

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/sql_provider.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QShowEvent;
class QTableView;
class QWidget;
class TDM;

namespace ds {
class DatasetTableModel;
}  // namespace ds

// Special-funds register ("Cadastro de Fundos para controle Contabil"), table CADFUNDO.
class TFrmFundos : public QDialog {
    Q_OBJECT
  public:
    explicit TFrmFundos(TDM& dm, QWidget* owner = nullptr);
    ~TFrmFundos() override;

    ds::SqlProvider DspFundos;
    ds::ClientDataset CdsFundos{QStringLiteral("CdsFundos")};
    ds::DatasetTableModel* dsFundos = nullptr;
    ds::SqlProvider DSP_PROVIDER;
    ds::ClientDataset cdsImprimir{QStringLiteral("cdsImprimir")};

    QPushButton* BitBtn1 = nullptr;     // &Incluir
    QPushButton* btnalterar = nullptr;  // &Alterar
    QPushButton* BitBtn3 = nullptr;     // &Excluir
    QPushButton* BitBtn4 = nullptr;     // Imprimir
    QWidget* PG = nullptr;              // page control, one tab "Dados do Fundo"
    QLineEdit* DBCODIGO = nullptr;
    QLineEdit* DBNOME = nullptr;
    QLineEdit* DBNOMEREDUZIDO = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btncancel = nullptr;
    QTableView* DBGrid1 = nullptr;

    bool emEdicao() const { return emEdicao_; }

    void FormShow();
    void BitBtn1Click();
    void btnalterarClick();
    void btnOKClick();
    void btncancelClick();
    void BitBtn3Click();
    void BitBtn4Click();

    void reject() override;  // Esc: as Cancela while editing, else closes

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void modoConsulta();
    void modoEdicao();
    void carregaEdits();
    bool gravaEdits();
    TDM& dm_;
    bool emEdicao_ = false;
};
// The instance the fund picker reuses while it lives (named "frmFundos").
extern TFrmFundos* FrmFundos;
