/*
 * The single-character functions pass Qt's simple case mapping through kept(), and the text
 * functions apply them unit by unit through the changeCase() template.
 */
#include "win1252_case.h"

#include "win1252.h"

#include <QChar>

namespace db {
namespace {

char16_t kept(char16_t c, char32_t changed) {
    // Tested before the cast, which would cut a code point above U+FFFF down to an unrelated one.
    if (changed == c || changed > 0xFFFF) return c;
    const char16_t u = char16_t(changed);
    // 'ƒ' (U+0192) has the capital U+0191, which isWin1252() refuses, so 'ƒ' comes back.
    return isWin1252(QStringView(&u, 1)) ? u : c;
}

template <char16_t (*Case)(char16_t)>
QString changeCase(QStringView text) {
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A surrogate pair stands for a character that Windows-1252 lacks: kept as it is.
        out[i] = c.isSurrogate() ? c : QChar(Case(c.unicode()));
    }
    return out;
}

}  // namespace

char16_t upperWin1252(char16_t c) {
    return kept(c, QChar::toUpper(char32_t(c)));
}

char16_t lowerWin1252(char16_t c) {
    return kept(c, QChar::toLower(char32_t(c)));
}

QString upperWin1252(QStringView text) {
    return changeCase<upperWin1252>(text);
}

QString lowerWin1252(QStringView text) {
    return changeCase<lowerWin1252>(text);
}

}  // namespace db
