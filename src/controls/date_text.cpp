/*
 * Turns typed text into a date with fixed character positions, tests it, completes it and prints
 * dates back. Text has to pass through normalize first, because the later steps read day, month
 * and year by position and not by looking for the separator. The two-digit day and month that
 * normalize writes are what keeps those positions right.
 */
#include "controls/date_text.h"

#include <QStringList>

#include <algorithm>

namespace controls {

namespace {

struct Parts {
    int day = 0;
    int month = 0;
    int year = 0;
};

// Day = characters 1-2, month 4-5, year 7-10; blanks dropped, an empty part is 0.
Parts Read(const QString& text) {
    // A part that is missing or not a number reads as 0, which the callers treat as not filled in.
    auto part = [&text](int from, int count) {
        const QString s = text.mid(from, count).remove(QLatin1Char(' '));
        bool ok = false;
        const int value = s.toInt(&ok);
        return ok ? value : 0;
    };
    return {part(0, 2), part(3, 2), part(6, 4)};
}

QString LastTwo(const QString& s) {
    // "" gives "00", "5" gives "05" and "123" gives "23".
    const QString padded = QStringLiteral("00") + s;
    return padded.right(2);
}

}  // namespace

// The table holds two digits for each month from January on, so month must be 1 to 12; callers
// limit it first. February reads characters 2 and 3, "28", before the leap-year rule.
int DateTextRules::monthLength(int year, int month) {
    static const char kLengths[] = "312831303130313130313031";
    int length = (kLengths[(month - 1) * 2] - '0') * 10 + (kLengths[(month - 1) * 2 + 1] - '0');
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    if (month == 2 && leap) length = 29;
    return length;
}

QString DateTextRules::inputMask(QChar baseChar) const {
    QString mask = QStringLiteral("99") + separator + QStringLiteral("99") + separator + QStringLiteral("99");
    if (century) mask += QStringLiteral("99");
    // In a Qt input mask the character after ";" is the one shown for blanks.
    return mask + QLatin1Char(';') + baseChar;
}

QString DateTextRules::zeroText() const {
    QString text = QStringLiteral("00") + separator + QStringLiteral("00") + separator + QStringLiteral("00");
    if (century) text += QStringLiteral("00");
    return text;
}

QString DateTextRules::normalize(const QString& text) const {
    QString kept;
    for (const QChar c : text)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == separator) kept += c;
    // With two more separators the split gives at least three parts, even for "5" or an empty
    // text.
    kept += separator;
    kept += separator;
    const QStringList parts = kept.split(separator);
    const QString day = LastTwo(parts.value(0));
    const QString month = LastTwo(parts.value(1));
    QString year = parts.value(2);
    if (year.isEmpty()) {
        year = QStringLiteral("0000");
    } else if (year.size() < 4) {
        // With today in 2026, "26" takes "20" and gives 2026, and "5" takes "202" and gives 2025.
        // With overCentury 50, "75" starts from 1926 and gives 1975.
        int base = today.year();
        if (overCentury != 0 && year.toInt() > overCentury && year.size() < 3) base -= 100;
        year = QString::number(base).left(4 - year.size()) + year;
    }
    return day + separator + month + separator + year;
}

bool DateTextRules::isEmptyText(const QString& text) {
    return std::none_of(text.begin(), text.end(),
                        [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); });
}

bool DateTextRules::isValidText(const QString& normalized) {
    const Parts p = Read(normalized);
    // The month range is tested before monthLength is called, since that reads its table by month.
    return p.day >= 1 && p.month >= 1 && p.month <= 12 && p.year != 0 &&
           p.day <= monthLength(p.year, p.month);
}

QDate DateTextRules::dateOf(const QString& normalized) {
    if (isEmptyText(normalized) || !isValidText(normalized)) return {};
    const Parts p = Read(normalized);
    return QDate(p.year, p.month, p.day);
}

QString DateTextRules::textOf(const QDate& date) const {
    if (!date.isValid()) return zeroText();
    const QString sep(separator);
    return date.toString(QStringLiteral("dd") + sep + QStringLiteral("MM") + sep +
                         (century ? QStringLiteral("yyyy") : QStringLiteral("yy")));
}

// Year and month are settled before the day, whose limit depends on both: on 31 May 2026,
// "00/02/0000" becomes 28 February 2026. Without century the result has a two-digit year and must
// be normalised again before it is read by position.
QString DateTextRules::complete(const QString& normalized) const {
    Parts p = Read(normalized);
    if (p.year == 0) p.year = today.year();
    if (p.month == 0) p.month = today.month();
    if (p.month > 12) p.month = 12;
    if (p.day == 0) p.day = today.day();
    p.day = std::min(p.day, monthLength(p.year, p.month));
    return textOf(QDate(p.year, p.month, p.day));
}

}  // namespace controls
