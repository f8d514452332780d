#pragma once

// Entity picker of the parameterised reports ("Pesquisa de Empresas").

#include "reports/pesquisa_comum.h"

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/sql_provider.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QTableView;
class QWidget;
class TDM;

namespace ds {
class DatasetTableModel;
}  // namespace ds

// Budget condition of the entity picker (entities with expense or revenue items).
inline constexpr char kCondicaoFichas[] =
    " AND (A.EMPRESA IN (SELECT EMPRESA FROM DESDIS) OR A.EMPRESA IN (SELECT EMPRESA FROM RECDIS)) ";

// List command of TFrmPesquisaEmpresa. `semFichas`: "Mostrar Entidades sem Fichas" ticked.
// `pesquisa` false: the command loaded on show (and by the check box); true: the search, with
// the conditions of the non-blank `empresa` and `nome` texts.
QString SqlPesquisaEmpresa(bool semFichas, bool pesquisa = false, const QString& empresa = {},
                           const QString& nome = {});

// Entity picker ("Pesquisa de Empresas"). Returns `empresa`, `nome` of cdsLocEmpresa.
class TFrmPesquisaEmpresa : public QDialog {
    Q_OBJECT
  public:
    explicit TFrmPesquisaEmpresa(TDM& dm, QWidget* owner = nullptr);
    ~TFrmPesquisaEmpresa() override;  // FormDestroy: closes the list

    ds::SqlProvider dspLocEmpresa;
    ds::ClientDataset cdsLocEmpresa{QStringLiteral("cdsLocEmpresa")};
    ds::DatasetTableModel* dsLocEmpresa = nullptr;

    QLabel* LabTitulo = nullptr;
    QWidget* PanelPesquisa = nullptr;
    QLineEdit* edempresa = nullptr;
    QLineEdit* ednome = nullptr;
    QPushButton* BtnProcura = nullptr;
    QCheckBox* chsemficha = nullptr;
    QTableView* gridpesquisa = nullptr;
    QPushButton* btnconfirma = nullptr;
    QPushButton* btncancel = nullptr;

    void FormShow();
    void BtnProcuraClick();
    void chsemfichaClick();
    void gridpesquisaKeyPress(QChar tecla);
    void gridpesquisaTitleClick(int coluna);
    void gridpesquisaDblClick();
    void btncancelClick();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void carrega(const QString& sql);
    TDM& dm_;
};
