#pragma once

#include <QString>

#include <stdexcept>

namespace ds {

// Every failure raised by the dataset layer. The message texts of field, mode and conversion
// errors are the ones the error translator matches on, word for word; `datasetName` is the name
// of the dataset that raised it (empty for unnamed datasets).
class DatasetError : public std::runtime_error {
  public:
    enum class Kind {
        FieldNotFound,
        FieldTypeMismatch,
        FieldRequired,       // "Field 'X' must have a value"
        FieldValueRequired,  // "Field value required" (constraint from the data packet)
        ClosedDataset,
        NotEditing,
        EmptyDataset,
        InvalidFloat,
        InvalidInteger,
        InvalidDate,
        OutOfRange,
        ReadOnlyField,
        KeyViolation,
        InvalidFilter,
        InvalidPacket,
        NoProvider,
        ApplyFailed,
        Other,
    };

    DatasetError(Kind kind, const QString& message, const QString& datasetName = {});

    Kind kind() const { return kind_; }
    const QString& message() const { return message_; }
    const QString& datasetName() const { return datasetName_; }

  private:
    Kind kind_;
    QString message_;
    QString datasetName_;
};

}  // namespace ds
