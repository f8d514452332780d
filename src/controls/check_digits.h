#pragma once

#include <QStringView>

namespace controls {

// Check-digit tests of Brazilian taxpayer numbers, as the export writers call them on texts read
// from the database. The text may carry the literals and blanks of a masked edit (space, '-', '.',
// '/', '_'); any other non-digit character makes it invalid. A text without any digit is valid.
// Otherwise its digits must be exactly 11 (CPF) or 14 (CNPJ), not all the same, and both modulo-11
// check digits must match.
bool IsValidCpf(QStringView text);
bool IsValidCnpj(QStringView text);

}  // namespace controls
