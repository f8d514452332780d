#include "dataset_error.h"

namespace ds {

DatasetError::DatasetError(Kind kind, const QString& message, const QString& datasetName)
    : std::runtime_error(message.toStdString()), kind_(kind), message_(message), datasetName_(datasetName) {}

DatasetError::DatasetError(const QString& message, const QString& datasetName, int systemError,
                           const QString& fileError)
    : DatasetError(Kind::FileWrite, message, datasetName) {
    systemError_ = systemError;
    fileError_ = fileError;
}

}  // namespace ds
