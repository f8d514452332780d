#pragma once

#include <QString>
#include <QStringView>

namespace db {

// Case of a text as the suite's edits and searches change it: each character becomes its simple
// (one-character) upper or lower case when that has a Windows-1252 form, and is kept as it is
// otherwise. So the text keeps its length and a character is never split or turned into one the
// database does not hold: "ß", "µ", "ƒ" and "ﬁ" stay as they are, "ÿ" becomes "Ÿ" and "š" "Š".
char16_t upperWin1252(char16_t c);
char16_t lowerWin1252(char16_t c);
QString upperWin1252(QStringView text);
QString lowerWin1252(QStringView text);

}  // namespace db
