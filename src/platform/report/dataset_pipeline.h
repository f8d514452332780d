#pragma once

#include "platform/report/pipeline.h"

#include <QString>
#include <QVariant>

namespace ds {
class ClientDataset;
}

namespace report {

// Report data source over a client dataset: the pipeline a report form puts beside each of its
// datasets (`DbpCliente` over `CdsCliente`, ...).
//
// Rows: the dataset's rows as its cursor sees them, so its current index (index name or index
// field names) gives the order and its filter (expression, case option and filter-record
// callback) chooses the rows. The pipeline sets none of these and restores none of them.
//
// Cursor: the pipeline moves the dataset's own cursor. When the report walks it as its main
// pipeline, first() and next() are the dataset's first() and next(): handlers that read the
// dataset's fields directly (`Cds.fieldByName(...)`) see the row being printed, and grids bound
// to the dataset follow. A dataset in edit or insert mode is posted by first(), as the dataset
// does itself. After the walk the cursor stays on the last row (eof set), as after a loop over
// the dataset; a caller that wants its row back keeps recNo() and sets it again.
// A pipeline the report reads beside its main one (header, logo, signatures) is read at the row
// where the dataset stands and is not moved.
//
// Values: value() gives the current row's value as the dataset's field gives it, calculated
// and lookup fields included: texts as QString, integers as int or qlonglong, Currency and Bcd
// as db::Decimal (never double), dates as QDate/QTime/QDateTime, blobs (pictures) as
// QByteArray, null as an invalid QVariant. Field names are case-insensitive. Unlike
// MemoryPipeline, a dataset standing at its end (after last() or a walk) still reads its last
// row, as its fields do; only a closed or empty dataset, an unknown field or a nested-dataset
// field give an invalid value.
//
// A closed dataset (or none) is an empty pipeline: eof, no records, no values. The pipeline
// never opens, closes or fetches; the dataset is not owned and must outlive the report runs
// that use the pipeline.
class DatasetPipeline : public Pipeline {
  public:
    DatasetPipeline() = default;
    explicit DatasetPipeline(ds::ClientDataset& dataset) : dataset_(&dataset) {}

    void setDataset(ds::ClientDataset* dataset) { dataset_ = dataset; }
    // The dataset the pipeline reads now (null when none).
    virtual ds::ClientDataset* dataset() const { return dataset_; }

    void first() override;
    void next() override;
    bool eof() const override;
    int recordCount() const override;
    QVariant value(const QString& fieldName) const override;
    QStringList fieldNames() const override;
    // Only an open dataset: a closed one may lack the columns its next opening brings.
    bool fieldsKnown() const override;

  private:
    ds::ClientDataset* dataset_ = nullptr;
};

// The nested rows (a dataset field) of the master dataset's current row, for a child
// sub-report printed once per master row: each first() takes the nested dataset of the row
// where the master stands. A closed master, or one without a current row, gives no rows.
class NestedDatasetPipeline : public DatasetPipeline {
  public:
    NestedDatasetPipeline(ds::ClientDataset& master, QString fieldName)
        : master_(&master), fieldName_(std::move(fieldName)) {}

    ds::ClientDataset* dataset() const override;

  private:
    ds::ClientDataset* master_;
    QString fieldName_;
};

}  // namespace report
