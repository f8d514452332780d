/*
 * Serves a client dataset's rows and fields to a report. Each method asks the virtual dataset()
 * anew and keeps no result, so a nested pipeline follows its master's row without overriding
 * anything else.
 */
#include "platform/report/dataset_pipeline.h"

#include "platform/dataset/client_dataset.h"

namespace report {

void DatasetPipeline::first() {
    ds::ClientDataset* d = dataset();
    if (d && d->active()) d->first();
}

void DatasetPipeline::next() {
    ds::ClientDataset* d = dataset();
    if (d && d->active()) d->next();
}

bool DatasetPipeline::eof() const {
    ds::ClientDataset* d = dataset();
    return !d || !d->active() || d->isEmpty() || d->eof();
}

int DatasetPipeline::recordCount() const {
    ds::ClientDataset* d = dataset();
    return d && d->active() ? d->recordCount() : 0;
}

// Does not ask whether the dataset is open, so names may come from a closed one; fieldsKnown()
// tells the two cases apart.
QStringList DatasetPipeline::fieldNames() const {
    QStringList names;
    if (ds::ClientDataset* d = dataset())
        for (const ds::FieldDef& f : d->fieldDefs()) names << f.name;
    return names;
}

bool DatasetPipeline::fieldsKnown() const {
    ds::ClientDataset* d = dataset();
    return d && d->active();
}

QVariant DatasetPipeline::value(const QString& fieldName) const {
    ds::ClientDataset* d = dataset();
    if (!d || !d->active()) return {};
    const int index = d->fieldIndex(fieldName);
    // The sign test must come first, as the index then subscripts fieldDefs().
    if (index < 0 || d->fieldDefs()[static_cast<std::size_t>(index)].type == ds::FieldType::DataSet)
        return {};
    return d->currentValue(index);
}

// A null result reads as an empty pipeline in the inherited methods.
ds::ClientDataset* NestedDatasetPipeline::dataset() const {
    if (!master_->active()) return nullptr;
    ds::Field* f = master_->findField(fieldName_);
    return f ? f->nestedDataset() : nullptr;
}

}  // namespace report
