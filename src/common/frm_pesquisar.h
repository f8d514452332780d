#pragma once

#include "platform/dataset/client_dataset.h"
#include "platform/dataset/sql_provider.h"

#include <QDialog>
#include <QModelIndex>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace db {
class Connection;
}
namespace ds {
class DatasetTableModel;
}

// Generic picker over any query, filtered as the user types. The caller creates it with itself
// as owner, passing DM->Conexao, sets the text of LabTitulo, VarPesqSQL and optionally
// VarCampoFiltro, shows it modally and, when the result is Accepted (modal result 1), reads the
// columns it needs from the current row of CdsPesquisa, then frees it.
//
// The grid shows every column of the query. The filtered column is VarCampoFiltro: when it is
// blank the column of the grid's current cell becomes it, and so does the column of any cell the
// user clicks or moves to in the grid; LabCampo names it. The filter kind (TipoFiltro, shared by
// every picker of the run) is "I" for an integer column and "S" for any other; it is also taken
// from VarCampoFiltro's column when the list opens, so a column given by the caller is filtered
// by its own kind whatever an earlier picker chose.
// Typing in EdtFiltro filters the list: kind "S" keeps the rows whose column contains the text in
// any letter case (LIKE '%text%'), any other kind the rows whose column equals it; a blank text
// shows every row, and a filter that cannot be applied (a column the query lacks, a text that is
// not a number for an integer column) leaves the list unfiltered.
// "Confirmar" and a double click close the picker with OK, "Cancelar" and Esc with Cancel; with
// no row in the list confirming does not close it.
class TFrmPesquisar : public QDialog {
    Q_OBJECT
  public:
    explicit TFrmPesquisar(db::Connection& Conexao, QWidget* Owner = nullptr);
    ~TFrmPesquisar() override;

    QString VarPesqSQL;
    QString VarCampoFiltro;
    // "S" (text, LIKE), "I" (integer, equality) or empty until a column is chosen.
    static QString TipoFiltro;

    ds::SqlProvider DspPesquisa;
    ds::ClientDataset CdsPesquisa{QStringLiteral("CdsPesquisa")};
    ds::DatasetTableModel* DsPesquisa = nullptr;

    QLabel* LabTitulo = nullptr;
    QLabel* LabDica = nullptr;
    QLineEdit* EdtFiltro = nullptr;
    QTableView* DBGrid1 = nullptr;
    QLabel* LabCampo = nullptr;
    QPushButton* BtnConfirmar = nullptr;
    QPushButton* BtnCancelar = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FormShow();
    void EdtFiltroChange();
    void BtnConfirmarClick();
    void DBGrid1DblClick();
    // The cell drawn as the grid's current one: may choose the filtered column.
    void celulaAtual(const QModelIndex& indice, bool focada);
    void escolheCampo(const QString& campo);
    void mostraCampo();
    void selecionaCelulaAtual();
    int coluna_ = 0;
    bool movendo_ = false;  // the grid's current cell is being set by the picker itself
};
