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
        FileWrite,        // a file could not be created or written: systemError() and fileError() say why
        TooManyDecimals,  // an amount typed with more decimals than its field keeps
        TextTooLong,      // a text longer than its column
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

    // Of an error about a value meant for one field (a typed text that does not convert, is out
    // of range, has too many decimals or is too long; a required field left empty): the field's
    // name, the text as typed and what to type instead ("digite um valor como 1.500,00"); `limit`
    // is a text's maximum length.
    bool hasFieldProblem() const { return !problemField_.isEmpty(); }
    const QString& problemField() const { return problemField_; }
    const QString& problemText() const { return problemText_; }
    const QString& problemHint() const { return problemHint_; }
    void setFieldProblem(const QString& field, const QString& text, const QString& hint, int limit = 0);
    void setProblemText(const QString& text) { problemText_ = text; }
    // The box's sentence, naming the field as the user sees it: `O campo "Saldo Inicial" não aceita
    // "12a": digite um valor como 1.500,00.`, `O campo "Conta" deve ser preenchido.`
    QString problemMessage(const QString& label) const;

  private:
    Kind kind_;
    QString message_;
    QString datasetName_;
    int systemError_ = 0;
    QString fileError_;
    QString problemField_, problemText_, problemHint_;
    int problemLimit_ = 0;
};

}  // namespace ds
