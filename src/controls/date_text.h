#pragma once

#include <QChar>
#include <QDate>
#include <QString>

namespace controls {

// Text rules of the masked date edits: typed text is normalised to DD/MM/YYYY, checked, and
// completed from today's date. A null QDate is the empty date.
struct DateTextRules {
    QChar separator = QLatin1Char('/');
    bool century = true;  // four-digit years in the display format (else two)
    int overCentury = 0;  // pivot for years typed with one or two digits (0 = off)
    QDate today = QDate::currentDate();

    // "!99/99/9999;1;_" style mask for QLineEdit: "99/99/9999;_" (or "99/99/99;_").
    QString inputMask(QChar baseChar) const;
    // Text of the empty date: 00/00/0000 (00/00/00 without century).
    QString zeroText() const;

    // Only digits and separators kept; day and month two digits, year widened to four digits with
    // the leading digits of the current year (of the century before, for a year typed with fewer
    // than three digits above overCentury).
    QString normalize(const QString& text) const;
    // No digit from 1 to 9.
    static bool isEmptyText(const QString& text);
    // Valid day, month and year in a normalised text.
    static bool isValidText(const QString& normalized);
    // The date of a normalised text; null when empty or invalid.
    static QDate dateOf(const QString& normalized);
    // The date in the display format; the zero text for the empty date.
    QString textOf(const QDate& date) const;
    // A normalised text completed from today: missing year, month or day taken from today, a
    // month above 12 becomes 12, the day limited to the month's length. Display format.
    QString complete(const QString& normalized) const;

    static int monthLength(int year, int month);
};

}  // namespace controls
