/*
 * Presents a ClientDataset as a Qt table and writes edited cells back through the dataset's own
 * edit and post. Columns reach fields through fieldOfColumn_, which is rebuilt when the columns or
 * the dataset change, and model rows count from 0 while record numbers count from 1. In the other
 * direction the dataset notifies the model as its observer, and those calls become model signals.
 * Once the dataset is destroyed ds_ is null and the table is empty.
 */
#include "dataset_table_model.h"

namespace ds {

DatasetTableModel::DatasetTableModel(ClientDataset& dataset, QObject* parent)
    : QAbstractTableModel(parent), ds_(&dataset) {
    ds_->addObserver(this);
    mapColumns();
}

void DatasetTableModel::setColumns(std::vector<Column> columns) {
    beginResetModel();
    columns_ = std::move(columns);
    mapColumns();
    endResetModel();
}

// Without configured columns each field gets one, except nested datasets, which have no cell text.
// With them there is one entry per column even when the field is not found, so that positions keep
// matching columns_.
void DatasetTableModel::mapColumns() {
    fieldOfColumn_.clear();
    if (!ds_) return;
    if (columns_.empty()) {
        for (int i = 0; i < ds_->fieldCount(); ++i)
            if (ds_->fieldDefs()[i].type != FieldType::DataSet) fieldOfColumn_.push_back(i);
        return;
    }
    for (const Column& c : columns_) fieldOfColumn_.push_back(ds_->fieldIndex(c.field));
}

// Default columns are mapped again when the field count no longer matches, which picks up fields
// defined since the last reset. A result of -1 means no field, and callers must test for it.
int DatasetTableModel::fieldIndexOfColumn(int column) const {
    if (columns_.empty() && ds_ && int(fieldOfColumn_.size()) != ds_->fieldCount())
        const_cast<DatasetTableModel*>(this)->mapColumns();
    return column >= 0 && column < int(fieldOfColumn_.size()) ? fieldOfColumn_[column] : -1;
}

void DatasetTableModel::setEditableFields(const QStringList& fields) {
    editableFields_ = fields;
    // Views ask for the flags again on dataChanged; an empty table has no valid corner indexes to
    // send.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

bool DatasetTableModel::isEditableColumn(int column) const {
    const int f = fieldIndexOfColumn(column);
    if (f < 0 || !ds_) return false;
    const FieldDef& d = ds_->fieldDefs()[f];
    return d.kind == FieldKind::Data && !d.readOnly && editableFields_.contains(d.name, Qt::CaseInsensitive);
}

int DatasetTableModel::currentRow() const {
    return active() ? ds_->recNo() - 1 : -1;
}

void DatasetTableModel::setCurrentRow(int row) {
    if (!active() || row < 0 || row >= rowCount()) return;
    // Stops the loop in which a view answers currentRowChanged by setting the same row again.
    if (row == currentRow()) return;
    ds_->setRecNo(row + 1);
}

int DatasetTableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !active()) return 0;
    return ds_->recordCount();
}

int DatasetTableModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || !ds_) return 0;
    if (columns_.empty()) {
        int n = 0;
        for (const auto& d : ds_->fieldDefs())
            if (d.type != FieldType::DataSet) ++n;
        return n;
    }
    return int(columns_.size());
}

QVariant DatasetTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !active()) return {};
    const int f = fieldIndexOfColumn(index.column());
    if (f < 0) return {};
    const int recNo = index.row() + 1;
    switch (role) {
        case Qt::DisplayRole: {
            // Works on a copy, so a column's own format applies here without changing the
            // dataset's field definition.
            FieldDef def = ds_->fieldDefs()[f];
            if (!columns_.empty() && !columns_[index.column()].displayFormat.isEmpty())
                def.displayFormat = columns_[index.column()].displayFormat;
            return convert::displayText(def, ds_->valueAt(recNo, f));
        }
        // The editor gets the value's text without the display format.
        case Qt::EditRole:
            return convert::toText(ds_->fieldDefs()[f].type, ds_->valueAt(recNo, f));
        case Qt::BackgroundRole:
            // The callback receives the record number, so the first row is 1; an invalid colour
            // leaves the view's default background.
            if (rowColor) {
                const QColor c = rowColor(recNo);
                if (c.isValid()) return c;
            }
            return {};
        case Qt::TextAlignmentRole:
            if (isNumericType(ds_->fieldDefs()[f].type)) return int(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        default:
            return {};
    }
}

// A configured title wins, then the field's display label, then its name. Row headers show the
// record number.
QVariant DatasetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    const int f = fieldIndexOfColumn(section);
    if (!columns_.empty() && section < int(columns_.size()) && !columns_[section].title.isEmpty())
        return columns_[section].title;
    if (f < 0) return {};
    const FieldDef& d = ds_->fieldDefs()[f];
    return d.displayLabel.isEmpty() ? d.name : d.displayLabel;
}

bool DatasetTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !active()) return false;
    // A column the screen shows only is never changed, whoever asks.
    if (!isEditableColumn(index.column())) return false;
    const int f = fieldIndexOfColumn(index.column());
    try {
        // The record must be current before edit, because field(f) writes to the current one. The
        // cursor therefore moves to the edited row and this call does not move it back.
        ds_->setRecNo(index.row() + 1);
        ds_->edit();
        // A cell's text is read as typed in an edit ("1.500" is 1500).
        if (value.typeId() == QMetaType::QString)
            ds_->field(f).setTypedText(value.toString());
        else
            ds_->field(f).setValue(value);
        ds_->post();
        return true;
    } catch (const DatasetError& e) {
        // Drops the pending edit, so the refused value does not stay in the record.
        ds_->cancel();
        // A value a field refuses is told naming the field's column as the grid shows it.
        emit editFailed(e.hasFieldProblem() ? e.problemMessage(labelOfField(e.problemField())) : e.message());
        return false;
    }
}

// The failing field may not be the edited one, as when post finds another required field empty.
// Shown columns are searched first for their header, then the dataset's fields, and an unknown
// name is returned as it came.
QString DatasetTableModel::labelOfField(const QString& field) const {
    for (int c = 0; c < columnCount(); ++c) {
        const int f = fieldIndexOfColumn(c);
        if (f >= 0 && ds_->fieldDefs()[f].name.compare(field, Qt::CaseInsensitive) == 0)
            return headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    const int f = ds_ ? ds_->fieldIndex(field) : -1;
    if (f < 0) return field;
    const FieldDef& d = ds_->fieldDefs()[f];
    return d.displayLabel.isEmpty() ? d.name : d.displayLabel;
}

Qt::ItemFlags DatasetTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    if (index.isValid() && isEditableColumn(index.column())) fl |= Qt::ItemIsEditable;
    return fl;
}

void DatasetTableModel::datasetReset() {
    if (resetting_) return;
    // A listener reacting to the reset may make the dataset notify again; that inner call is
    // ignored, since begin and end of a reset must not nest.
    resetting_ = true;
    beginResetModel();
    mapColumns();
    endResetModel();
    resetting_ = false;
}

// Record 3 is row 2; numbers below 1 have no row to repaint.
void DatasetTableModel::rowChanged(int recNo) {
    if (recNo < 1) return;
    emit dataChanged(index(recNo - 1, 0), index(recNo - 1, columnCount() - 1));
}

void DatasetTableModel::cursorMoved(int recNo) {
    emit currentRowChanged(recNo - 1);
}

void DatasetTableModel::datasetDestroyed(ClientDataset&) {
    // Without signals: a dataset goes with the window that owns it, whose code they would run while
    // it is being destroyed. The reset still lets go of the persistent indexes (the selections).
    const QSignalBlocker blocker(this);
    beginResetModel();
    // From here columnCount gives 0 and fieldIndexOfColumn gives -1, even if columns_ is still
    // filled.
    ds_ = nullptr;
    fieldOfColumn_.clear();
    endResetModel();
}

}  // namespace ds
