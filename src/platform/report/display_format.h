#pragma once

#include "platform/db/decimal.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace report {

// Display formats of report fields, with Brazilian Portuguese separators (',' decimal, '.'
// thousands). Numeric patterns: up to three sections "positive;negative;zero"; '0' digit,
// '#' optional digit, '.' decimal point, ',' thousands grouping, text in quotes and any other
// character printed as it stands ("#,0.00;-#,0.00", "#000000", "\0000", "R$,0.00").
// Date/time patterns: d dd mm yyyy yy hh nn ss (as "dd/mm/yyyy hh:nn").
QString formatNumber(const db::Decimal& value, const QString& pattern);
QString formatValue(const QVariant& value, const QString& pattern);

// Numeric value of a variant (Decimal, integer or floating point); nullopt otherwise.
std::optional<db::Decimal> toDecimal(const QVariant& value);
bool isNumeric(const QVariant& value);

}  // namespace report
