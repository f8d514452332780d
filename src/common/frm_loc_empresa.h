#pragma once

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/sql_provider.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;

namespace db {
class Connection;
}
namespace ds {
class DatasetTableModel;
}

// Entity picker. The caller creates it with itself as owner, passing DM->Conexao, shows it
// modally and, when the result is Accepted (OK), reads `EMPRESA` and `NOME` of the current row
// of CdsLocEmpresa (or Empresa() and Nome()), then frees it.
//
// The list is "select empresa, nome from tabempresa", loaded each time the window is shown.
// "Confirmar" and a double click on a row close it with OK, "Cancelar" and Esc with Cancel.
// With no row in the list there is nothing to choose: confirming does not close the window.
class TFrmLocEmpresa : public QDialog {
    Q_OBJECT
  public:
    explicit TFrmLocEmpresa(db::Connection& Conexao, QWidget* Owner = nullptr);
    ~TFrmLocEmpresa() override;  // FormDestroy: releases the grid's model, closes CdsLocEmpresa

    // The chosen row (after an OK result); 0 and empty when there is none.
    int Empresa();
    QString Nome();

    ds::SqlProvider DspLocEmpresa;
    ds::ClientDataset CdsLocEmpresa{QStringLiteral("CdsLocEmpresa")};
    ds::DatasetTableModel* DsLocEmpresa = nullptr;

    QLabel* LabCabecalho = nullptr;
    QTableView* DBGrid1 = nullptr;
    QPushButton* BtnConfirmar = nullptr;
    QPushButton* BtnCancelar = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void FormShow();
    void BtnConfirmarClick();
    void DBGrid1DblClick();
    void selecionaLinhaAtual();
};
