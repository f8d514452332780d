/*
 * Builds the errors of the dataset layer and turns one about a single field into a sentence for
 * the user. The code that raises or passes on the error adds the details through setFieldProblem,
 * and problemMessage reads them when it is shown.
 */
#include "dataset_error.h"

#include "platform/db/win1252.h"

namespace ds {

DatasetError::DatasetError(Kind kind, const QString& message, const QString& datasetName)
    : std::runtime_error(message.toStdString()), kind_(kind), message_(message), datasetName_(datasetName) {}

// Always a FileWrite; the other constructor fills the common part first.
DatasetError::DatasetError(const QString& message, const QString& datasetName, int systemError,
                           const QString& fileError)
    : DatasetError(Kind::FileWrite, message, datasetName) {
    systemError_ = systemError;
    fileError_ = fileError;
}

void DatasetError::setFieldProblem(const QString& field, const QString& text, const QString& hint,
                                   int limit) {
    problemField_ = field;
    problemText_ = text;
    problemHint_ = hint;
    problemLimit_ = limit;
}

QString DatasetError::problemMessage(const QString& label) const {
    const QString campo = label.isEmpty() ? problemField_ : label;
    // A long text is quoted by its beginning.
    constexpr qsizetype kCitado = 60;
    // A text of 61 characters is quoted as its first 57 plus three dots; one of 60 stays whole.
    const QString citado =
        problemText_.size() > kCitado ? problemText_.left(kCitado - 3) + QStringLiteral("...") : problemText_;
    if (kind_ == Kind::FieldRequired || kind_ == Kind::FieldValueRequired)
        return QStringLiteral("O campo \"%1\" deve ser preenchido.").arg(campo);
    // The length told is that of the whole text after composedForWin1252, not of the shortened
    // quotation.
    if (kind_ == Kind::TextTooLong)
        return QStringLiteral(
                   "O campo \"%1\" aceita no máximo %2 caracteres; \"%3\" tem %4. "
                   "Encurte o texto e grave de novo.")
            .arg(campo, QString::number(problemLimit_), citado,
                 QString::number(db::composedForWin1252(problemText_).size()));
    return QStringLiteral("O campo \"%1\" não aceita \"%2\": %3.").arg(campo, citado, problemHint_);
}

}  // namespace ds
