/*
 * Turns text into an integer or throws an error quoting the text as it came.
 */
#include "conversion_error.h"

ConversionError::ConversionError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

ConversionError ConversionError::notAnInteger(const QString& text) {
    return ConversionError(QStringLiteral("'%1' não é um número inteiro válido").arg(text));
}

int StrToInt(const QString& text) {
    int i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' ')) ++i;
    const QString rest = text.mid(i);
    bool ok = false;
    const int value = rest.toInt(&ok, 10);
    // toInt itself tolerates blanks at the end, so they are refused here: "  12" gives 12, "12 "
    // throws.
    if (!ok || rest.isEmpty() || rest.contains(QLatin1Char(' '))) throw ConversionError::notAnInteger(text);
    return value;
}
