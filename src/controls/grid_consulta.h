#pragma once

#include "controls/ev_image_list.h"

#include <QColor>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

namespace ds {
class ClientDataset;
class DatasetTableModel;
}  // namespace ds

class QHeaderView;

namespace controls {

// The six 16 x 16 pictures of the consultation grid: 0 ascending arrow, 1 descending arrow,
// 2 ticked check box, 3 empty check box, 4 ticked radio button, 5 empty radio button. One module
// at a time: the grid that needs it creates it, and a grid's destructor frees it.
class TdmBPL {
  public:
    TdmBPL();
    EvImageList ImageListBPL{16, 16};

    static TdmBPL* atual();      // the module, or null
    static TdmBPL& garante();    // the module, created when missing
    static void libera();        // frees the module (whichever grid created it)

  private:
    static TdmBPL*& modulo();
};

// Selection through the selection field of a consultation grid, on the dataset's current record.
// Check boxes toggle "S"/"N" and post; radio buttons drop every pending change of the dataset
// (the earlier choice), then set "S" and post. Returns false when nothing could be changed (the
// dataset is closed or empty, or has no such field).
bool AlternaSelecao(ds::ClientDataset& dados, const QString& campo, bool radio);

// Sort state of a column's field in a client dataset: whether the dataset is ordered by it and in
// which order. With index definitions and an index name, the current index's fields decide ("Dec"
// in its name is descending); otherwise the index field names (ascending).
struct EstadoOrdenacao {
    bool ordenada = false;
    bool descendente = false;
};
EstadoOrdenacao OrdenacaoDoCampo(const ds::ClientDataset& dados, const QString& campo);

// Whether a title click may sort by the field: a stored data field that is neither memo nor blob.
bool CampoOrdenavel(const ds::ClientDataset& dados, const QString& campo);

// Read-only data grid of the search screens: alternating row colours by record number, the
// current row and the selected cell highlighted, gradient titles, sorting by a click on a column
// title (ascending, then toggling, an arrow in the sorted title) and an optional selection
// column showing check boxes or radio buttons for a field holding "S" or anything else.
class TVENKDBGridConsulta : public QTableView {
    Q_OBJECT
  public:
    explicit TVENKDBGridConsulta(QWidget* parent = nullptr);
    ~TVENKDBGridConsulta() override;

    // The grid shows a dataset model (ds::DatasetTableModel); other models are shown plainly.
    void setModel(QAbstractItemModel* model) override;
    ds::DatasetTableModel* modelo() const;

    QString CampoCK;  // selection field ("S" = selected); empty: no selection column
    bool RadioButton() const { return radio_; }
    void setRadioButton(bool v) { radio_ = v; check_ = !v; }
    bool CheckBox() const { return check_; }
    void setCheckBox(bool v) { check_ = v; radio_ = !v; }
    bool AutoCheck = false;       // any click (and keyboard row moves) selects
    bool CampoCKEditar = false;   // clicks may change the selection field
    QColor CorImpar;              // odd records
    QColor CorPar;                // even records
    QColor CorFoco;               // selected or focused cell
    QColor CorLinha;              // current row
    QColor FixedColor;            // titles not sorted
    QColor GradientStartColor;
    QColor GradientEndColor;
    bool CliqueNoTitulo = false;  // from a title click until the next cell click

    // Called after the grid's own colours are set for a cell (a form may recolour its text).
    std::function<void(QStyleOptionViewItem& opcao, const QModelIndex& indice)> OnDrawColumnCell;

    // Background of a cell as the grid paints it: CorFoco for the selected or focused cell,
    // CorLinha on the current row, else CorImpar / CorPar by record number.
    QColor CorDeFundo(const QModelIndex& indice) const;
    // A title click on a column: sorts a dataset model by the column's field when it may.
    void TitleClick(int coluna);
    // A click on a cell: selection handling (CampoCK, CampoCKEditar, AutoCheck).
    void CellClick(const QModelIndex& indice);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    class Delegado;
    class Titulos;
    bool radio_ = false;
    bool check_ = false;
    int colunaDoCampo(const QString& campo) const;
    friend class Delegado;
    friend class Titulos;
};

}  // namespace controls
