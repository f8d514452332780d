/*
 * Holds report rows in memory and looks up values by field name, ignoring case, through an index
 * built on the first lookup.
 */
#include "platform/report/pipeline.h"

namespace report {

void MemoryPipeline::setFields(QStringList fields) {
    fields_ = std::move(fields);
    // Emptied so that the next value() rebuilds it from the new names.
    index_.clear();
}

void MemoryPipeline::appendRow(const QVariantList& values) {
    rows_.push_back(values);
}

void MemoryPipeline::clear() {
    rows_.clear();
    row_ = 0;
}

QVariant MemoryPipeline::value(const QString& fieldName) const {
    if (eof()) return {};
    if (index_.isEmpty()) {
        auto& index = const_cast<QHash<QString, int>&>(index_);
        for (int i = 0; i < fields_.size(); ++i) index.insert(fields_[i].toUpper(), i);
    }
    const int col = index_.value(fieldName.toUpper(), -1);
    const QVariantList& row = rows_[static_cast<std::size_t>(row_)];
    // A row shorter than the field list yields an invalid QVariant.
    if (col < 0 || col >= row.size()) return {};
    return row[col];
}

}  // namespace report
