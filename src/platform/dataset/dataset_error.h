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
        FileWrite,  // a file could not be created or written: systemError() and fileError() say why
        Other,
    };

    DatasetError(Kind kind, const QString& message, const QString& datasetName = {});
    DatasetError(const QString& message, const QString& datasetName, int systemError,
                 const QString& fileError);

    Kind kind() const { return kind_; }
    const QString& message() const { return message_; }
    const QString& datasetName() const { return datasetName_; }
    // Of a FileWrite: errno as the failed call left it (0 when it set none) and the file's error text.
    int systemError() const { return systemError_; }
    const QString& fileError() const { return fileError_; }

  private:
    Kind kind_;
    QString message_;
    QString datasetName_;
    int systemError_ = 0;
    QString fileError_;
};

}  // namespace ds
