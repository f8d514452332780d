#pragma once

// Generic picker of the parameterised reports ("Pesquisa...").

#include "reports/pesquisa_comum.h"

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/sql_provider.h"

#include <QDialog>
#include <QString>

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

// Statement of Tfrmpesquisa; an empty `mostraCampos` reads " * ".
QString SqlPesquisaGenerica(const QString& mostraCampos, const QString& tabela, const QString& campo,
                            const QString& texto);

// Generic picker ("Pesquisa..."). The caller sets TABELA, CAMPO and MostraCampos (or sets and
// opens query1 itself, leaving TABELA empty), Tag 8 to search at once, and on OK reads any column
// of query1.
class Tfrmpesquisa : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmpesquisa(TDM& dm, QWidget* owner = nullptr);
    ~Tfrmpesquisa() override;

    QString TABELA;
    QString CAMPO;
    QString MostraCampos;
    int Tag = 0;

    ds::SqlProvider dspquery1;
    ds::ClientDataset query1{QStringLiteral("query1")};
    ds::DatasetTableModel* dsquery1 = nullptr;

    QLineEdit* Editnome = nullptr;
    QPushButton* btnprocura = nullptr;
    QTableView* gridpesquisa = nullptr;
    QPushButton* btnconfirma = nullptr;
    QPushButton* btncancel = nullptr;

    void FormShow();
    void btnprocuraClick();
    void gridpesquisaKeyPress(QChar tecla);
    void gridpesquisaTitleClick(int coluna);
    void gridpesquisaDblClick();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
