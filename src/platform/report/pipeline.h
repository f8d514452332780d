#pragma once

#include "platform/db/decimal.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace report {

// Data source of a report: a cursor over rows. Amounts travel as db::Decimal inside QVariant.
// Adapters over client datasets implement this (current index and filter of the dataset apply).
class Pipeline {
  public:
    virtual ~Pipeline() = default;
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    virtual int recordCount() const = 0;
    // Value of a field at the current row; an invalid QVariant for unknown fields or at eof.
    virtual QVariant value(const QString& fieldName) const = 0;
    // Names of the fields the pipeline offers (the designer's field list); empty when unknown.
    virtual QStringList fieldNames() const { return {}; }
    // Whether fieldNames() holds every field a row has, so a layout is checked against it.
    virtual bool fieldsKnown() const { return !fieldNames().isEmpty(); }
};

// Rows held in memory; used for one-row pipelines, tests and report work sets.
class MemoryPipeline : public Pipeline {
  public:
    MemoryPipeline() = default;
    explicit MemoryPipeline(QStringList fields) : fields_(std::move(fields)) {}

    void setFields(QStringList fields);
    const QStringList& fields() const { return fields_; }
    // Values in the order of fields(); missing trailing values are null.
    void appendRow(const QVariantList& values);
    void clear();
    // Current row stays where it is (a one-row pipeline is read where it stands).
    void setCurrentRow(int row) { row_ = row; }
    int currentRow() const { return row_; }

    void first() override { row_ = 0; }
    void next() override {
        if (row_ < static_cast<int>(rows_.size())) ++row_;
    }
    bool eof() const override { return row_ >= static_cast<int>(rows_.size()); }
    int recordCount() const override { return static_cast<int>(rows_.size()); }
    QVariant value(const QString& fieldName) const override;
    QStringList fieldNames() const override { return fields_; }

  private:
    QStringList fields_;
    QHash<QString, int> index_;
    std::vector<QVariantList> rows_;
    int row_ = 0;
};

}  // namespace report
