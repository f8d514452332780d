/*
 * Turns variant values into Brazilian text by Delphi-style patterns. formatValue() sends whatever
 * toDecimal() accepts to formatNumber(), formats dates and times through QLocale with patterns
 * rewritten by delphiDateToQt(), and gives other types as their plain text. formatNumber() splits
 * its pattern at ';' into positive, negative and zero sections, picks one by the rounded value,
 * and has parseSection() and formatSection() lay the digits into it. Nothing is kept between
 * calls, so a pattern is parsed anew each time.
 */
#include "platform/report/display_format.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <vector>

namespace report {

namespace {

struct Token {
    enum Kind { Literal, Zero, Hash, Point } kind;
    QString text;
};

struct Section {
    QString prefix, suffix;
    std::vector<Token> intTokens;  // placeholders and inner literals of the integer part
    int decimals = 0;              // placeholders after the point
    int minDecimals = 0;           // up to the last '0' after the point
    bool grouping = false;
    bool hasPlaceholder = false;
};

// Cuts a pattern at each ';' outside quotes. The quote marks stay in the parts because
// parseSection() needs them to tell literals from placeholders. Even an empty pattern gives one
// part, so parts[0] can be read without a check.
QStringList splitSections(const QString& pattern) {
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            cur += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            cur += c;
        } else if (c == u';') {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

// Works in two passes: tokens first, then their place relative to the first and last placeholder
// and the point. "#,##0.00" gives four integer placeholders, grouping, decimals 2 and minDecimals
// 2; "0.0#" gives decimals 2 but minDecimals 1.
Section parseSection(const QString& s) {
    std::vector<Token> tokens;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'\'' || c == u'"') {
            const int end = s.indexOf(c, i + 1);
            // An unclosed quote takes the rest of the section as its literal.
            const int stop = end < 0 ? s.size() : end;
            tokens.push_back({Token::Literal, s.mid(i + 1, stop - i - 1)});
            i = stop;
        } else if (c == u'0') {
            tokens.push_back({Token::Zero, {}});
        } else if (c == u'#') {
            tokens.push_back({Token::Hash, {}});
        } else if (c == u'.') {
            bool pointSeen = false;
            for (const auto& t : tokens) pointSeen = pointSeen || t.kind == Token::Point;
            tokens.push_back(pointSeen ? Token{Token::Literal, QStringLiteral(".")}
                                       : Token{Token::Point, {}});
        } else if (c == u',') {
            tokens.push_back({Token::Literal, QStringLiteral("\x01")});  // grouping marker
        } else {
            tokens.push_back({Token::Literal, QString(c)});
        }
    }
    Section sec;
    int first = -1, last = -1, point = -1;
    for (int i = 0; i < static_cast<int>(tokens.size()); ++i) {
        const auto k = tokens[i].kind;
        if (k == Token::Zero || k == Token::Hash) {
            if (first < 0) first = i;
            last = i;
        }
        if (k == Token::Point) point = i;
    }
    sec.hasPlaceholder = first >= 0;
    const int intEnd = point >= 0 ? point : (last + 1);
    for (int i = 0; i < static_cast<int>(tokens.size()); ++i) {
        const Token& t = tokens[i];
        const bool marker = t.kind == Token::Literal && t.text == QStringLiteral("\x01");
        // The marker only sets a flag and is dropped here, so a comma among the placeholders does
        // not count as an inner literal in formatSection().
        if (marker) {
            if (point < 0 || i < point) sec.grouping = true;
            continue;
        }
        // A section of literals alone prints just those: with "0.00;;''" a zero comes out as empty
        // text.
        if (!sec.hasPlaceholder) {
            if (t.kind == Token::Literal) sec.prefix += t.text;
            continue;
        }
        if (i < first && t.kind != Token::Point) {
            sec.prefix += t.text;
        } else if (i > last && t.kind != Token::Point) {
            sec.suffix += t.text;
        } else if (i < intEnd) {
            sec.intTokens.push_back(t);
        } else if (i > point && point >= 0) {
            if (t.kind == Token::Zero || t.kind == Token::Hash) {
                ++sec.decimals;
                if (t.kind == Token::Zero) sec.minDecimals = sec.decimals;
            }
        }
    }
    return sec;
}

// A point follows a digit when the number of digits after it is a multiple of three: "1234567"
// becomes "1.234.567".
QString groupDigits(const QString& digits) {
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        out += digits[i];
        const int left = n - 1 - i;
        if (left > 0 && left % 3 == 0) out += u'.';
    }
    return out;
}

// Expects a value without sign, since a minus would be taken for one of the integer digits.
// Rounding uses this section's own decimals, so the sections of a pattern may differ in them.
QString formatSection(const Section& sec, const db::Decimal& absValue) {
    if (!sec.hasPlaceholder) return sec.prefix;
    const db::Decimal r = absValue.rounded(sec.decimals);
    const QString plain = r.toString();  // "1234.5600" (no sign: absValue)
    const int dot = plain.indexOf(u'.');
    QString intDigits = dot < 0 ? plain : plain.left(dot);
    QString decDigits = dot < 0 ? QString() : plain.mid(dot + 1);
    // A lone zero counts as no digits, and only '0' placeholders bring it back: 0.5 is ",50" under
    // "#.00" and "0,50" under "0.00".
    if (intDigits == QStringLiteral("0")) intDigits.clear();
    while (decDigits.size() > sec.minDecimals && decDigits.endsWith(u'0')) decDigits.chop(1);

    bool innerLiterals = false;
    for (const auto& t : sec.intTokens) innerLiterals = innerLiterals || t.kind == Token::Literal;
    QString intText;
    if (!innerLiterals) {
        int zeros = 0;
        for (const auto& t : sec.intTokens) zeros += t.kind == Token::Zero ? 1 : 0;
        while (intDigits.size() < zeros) intDigits.prepend(u'0');
        // Grouping comes after the padding, so added zeros are grouped too: 7 under "0,000" gives
        // "0.007".
        intText = sec.grouping ? groupDigits(intDigits) : intDigits;
    } else {
        // Digits fill the placeholders from the right; literals stay where they stand.
        int d = intDigits.size();
        for (int i = static_cast<int>(sec.intTokens.size()) - 1; i >= 0; --i) {
            const Token& t = sec.intTokens[static_cast<std::size_t>(i)];
            if (t.kind == Token::Literal) {
                intText.prepend(t.text);
            } else if (d > 0) {
                intText.prepend(intDigits[--d]);
            } else if (t.kind == Token::Zero) {
                intText.prepend(u'0');
            }
        }
        // Digits left over when the placeholders run out go in front, so none is lost: 12345 under
        // "00-00" gives "123-45".
        intText.prepend(intDigits.left(d));
    }
    QString out = sec.prefix + intText;
    if (!decDigits.isEmpty()) out += u',' + decDigits;
    return out + sec.suffix;
}

// For example, "dd/mm/yyyy hh:mm" becomes "dd'/'MM'/'yyyy' 'hh':'mm".
QString delphiDateToQt(const QString& f) {
    // Delphi: m/mm after h means minutes; n/nn always minutes; Qt: M months, m minutes.
    QString out;
    bool afterHour = false;
    for (int i = 0; i < f.size();) {
        const QChar c = f[i].toLower();
        int run = 1;
        while (i + run < f.size() && f[i + run].toLower() == c) ++run;
        const QString r(run, c);
        if (c == u'"' || c == u'\'') {
            const int end = f.indexOf(f[i], i + 1);
            const int stop = end < 0 ? f.size() : end;
            out += u'\'' + f.mid(i + 1, stop - i - 1) + u'\'';
            i = stop + 1;
            continue;
        }
        // The first run of m after an hour is minutes and clears the flag; a separator such as ':'
        // leaves it set, which is what lets "hh:mm" work.
        if (c == u'm') {
            out += afterHour ? QString(run, u'm') : QString(run, u'M');
            afterHour = false;
        } else if (c == u'n') {
            out += QString(run, u'm');
        } else if (c == u'h') {
            out += r;
            afterHour = true;
        } else if (c == u'd' || c == u'y' || c == u's' || c == u'z') {
            out += r;
        } else {
            // Quoted so that QLocale prints the characters as they are instead of reading a letter
            // among them as a format code.
            out += u'\'' + f.mid(i, run) + u'\'';
        }
        i += run;
    }
    return out;
}

}  // namespace

// Strings and booleans are not converted, even when they look like numbers, so formatValue()
// prints them without applying the pattern.
std::optional<db::Decimal> toDecimal(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return std::nullopt;
    if (v.metaType() == QMetaType::fromType<db::Decimal>()) return v.value<db::Decimal>();
    switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            return db::Decimal::fromInt(v.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float: {
            // Fixed notation with eight decimals avoids an exponent and rounds off binary noise
            // beyond the eighth place.
            const auto d =
                db::Decimal::parse(QString::number(v.toDouble(), 'f', 8), db::Decimal::TextForm::Plain);
            if (!d) return std::nullopt;
            return d->normalized();
        }
        default:
            return std::nullopt;
    }
}

bool isNumeric(const QVariant& v) {
    return toDecimal(v).has_value();
}

QString formatNumber(const db::Decimal& value, const QString& pattern) {
    if (pattern.isEmpty()) return value.toPtBr(false);
    const QStringList parts = splitSections(pattern);
    const Section pos = parseSection(parts[0]);
    // Zero and sign are judged after rounding to the first section's decimals: under
    // "0.00;(0.00);-" the value 0.004 counts as zero and prints "-".
    const db::Decimal rounded = value.rounded(pos.decimals);
    if (rounded.isZero() && parts.size() >= 3 && !parts[2].isEmpty())
        return formatSection(parseSection(parts[2]), db::Decimal());
    if (rounded.isNegative()) {
        // The negative section gets the absolute value, so its own literals must show the sign: -5
        // under "0.00;(0.00)" gives "(5,00)". When it is absent or empty, a minus goes before the
        // first section, ahead of any prefix.
        if (parts.size() >= 2 && !parts[1].isEmpty())
            return formatSection(parseSection(parts[1]), value.abs());
        return u'-' + formatSection(pos, value.abs());
    }
    return formatSection(pos, value.abs());
}

QString formatValue(const QVariant& v, const QString& pattern) {
    if (!v.isValid() || v.isNull()) return {};
    if (auto d = toDecimal(v)) return formatNumber(*d, pattern);
    // A fixed locale, so month and day names are in Portuguese whatever the machine's settings.
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    switch (v.metaType().id()) {
        case QMetaType::QDate:
            return br.toString(v.toDate(),
                               pattern.isEmpty() ? QStringLiteral("dd/MM/yyyy") : delphiDateToQt(pattern));
        case QMetaType::QTime:
            return br.toString(v.toTime(),
                               pattern.isEmpty() ? QStringLiteral("HH:mm:ss") : delphiDateToQt(pattern));
        case QMetaType::QDateTime:
            return br.toString(v.toDateTime(), pattern.isEmpty() ? QStringLiteral("dd/MM/yyyy HH:mm:ss")
                                                                 : delphiDateToQt(pattern));
        default:
            return v.toString();
    }
}

}  // namespace report
