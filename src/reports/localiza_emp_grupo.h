#pragma once

// Entity-group picker of the parameterised reports ("Entidades Contábeis Grupo").

#include "reports/pesquisa_comum.h"

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/sql_provider.h"

#include <QDialog>
#include <QString>

class QPushButton;
class QShowEvent;
class QTableView;
class QWidget;
class TDM;

namespace ds {
class DatasetTableModel;
}  // namespace ds

// Entity-group picker ("Entidades Contábeis Grupo"). Returns `grupo`, `descricao` of CdsLocGrupo.
class TFLocalizaEmpGrupo : public QDialog {
    Q_OBJECT
  public:
    explicit TFLocalizaEmpGrupo(TDM& dm, QWidget* owner = nullptr);
    ~TFLocalizaEmpGrupo() override;  // FormDestroy: closes the list

    ds::SqlProvider DspLocGrupo;
    ds::ClientDataset CdsLocGrupo{QStringLiteral("CdsLocGrupo")};
    ds::DatasetTableModel* DsLocGrupo = nullptr;

    QTableView* Gridpesquisa = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancela = nullptr;

    void FormShow();
    void GridpesquisaDblClick();

  protected:
    void showEvent(QShowEvent* event) override;
};
