#pragma once

#include "client_dataset.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>

#include <functional>
#include <vector>

namespace ds {

// Grid model over a ClientDataset: one column per listed field, rows in the dataset's
// filtered and ordered view. Only the fields the screen names as editable take edits, through
// edit/set/post; every other cell is shown only. The model's current row follows the dataset
// cursor and moving it moves the cursor. A model that outlives its dataset has no
// rows and no columns from then on; it says so to nobody (see datasetDestroyed).
class DatasetTableModel : public QAbstractTableModel, public DatasetObserver {
    Q_OBJECT
  public:
    struct Column {
        QString field;
        QString title;          // empty: the field's display label
        QString displayFormat;  // empty: the field's own
    };

    explicit DatasetTableModel(ClientDataset& dataset, QObject* parent = nullptr);

    // Only while the dataset lives.
    ClientDataset& dataset() const { return *ds_; }
    // No columns set: every field but nested ones, in field order.
    void setColumns(std::vector<Column> columns);
    const std::vector<Column>& columns() const { return columns_; }
    int fieldIndexOfColumn(int column) const;

    // The fields (by name, in any case) a clerk may edit; none by default. A field that is read
    // only, calculated or a lookup stays shown only even when named. Kept by name, so it holds
    // across the opens that replace the dataset's fields.
    void setEditableFields(const QStringList& fields);
    const QStringList& editableFields() const { return editableFields_; }
    bool isEditableColumn(int column) const;

    // Background of a row by its record number (1-based); an invalid colour keeps the default.
    std::function<QColor(int recNo)> rowColor;

    int currentRow() const;  // -1 with no current row
    void setCurrentRow(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // DatasetObserver
    void datasetReset() override;
    void rowChanged(int recNo) override;
    void cursorMoved(int recNo) override;
    void datasetDestroyed(ClientDataset&) override;

  signals:
    void currentRowChanged(int row);
    // An edit was refused: for a typed value the field cannot take, the sentence that names the
    // column, quotes the text and says what to type; else the dataset's error text.
    void editFailed(const QString& message);

  private:
    bool active() const { return ds_ && ds_->active(); }
    // The title of the field's column; the field's label when the grid does not show it.
    QString labelOfField(const QString& field) const;
    ClientDataset* ds_;  // null once the dataset is destroyed
    std::vector<Column> columns_;
    std::vector<int> fieldOfColumn_;
    QStringList editableFields_;
    bool resetting_ = false;
    void mapColumns();
};

}  // namespace ds
