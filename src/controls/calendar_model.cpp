/*
 * Computes the month page around one active date, which is the only state. The grid is derived
 * from that date on each call, so no cached cells need refreshing when it changes. Month and day
 * names come from a fixed Brazilian Portuguese locale, whatever the system's language.
 */
#include "controls/calendar_model.h"

#include "controls/date_text.h"

#include <QLocale>

#include <algorithm>

namespace controls {

namespace {
QLocale Brasil() {
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}
}  // namespace

QDate CalendarModel::firstCell() const {
    const QDate first(active_.year(), active_.month(), 1);
    // Day of week with Sunday = 1.
    const int dow = first.dayOfWeek() % 7 + 1;
    // 1 April 2026 is a Wednesday, so dow is 4 and the page starts 3 days earlier, on Sunday 29
    // March.
    return first.addDays(-(dow - 1));
}

QString CalendarModel::caption() const {
    QString month = Brasil().monthName(active_.month(), QLocale::LongFormat);
    if (!month.isEmpty() && month[0] >= QLatin1Char('a') && month[0] <= QLatin1Char('z'))
        month[0] = month[0].toUpper();
    return month + QLatin1Char('/') + QString::number(active_.year());
}

// Qt numbers the days from Monday = 1 to Sunday = 7, so only column 0 needs mapping.
QString CalendarModel::dayName(int column) {
    // The short names as the suite writes them ("dom", "seg", ...): without the abbreviation dot,
    // so that they fit the narrow cells.
    QString nome = Brasil().dayName(column == 0 ? 7 : column, QLocale::ShortFormat);
    if (nome.endsWith(QLatin1Char('.'))) nome.chop(1);
    return nome;
}

void CalendarModel::step(int direction, bool shift, bool ctrl) {
    int year = active_.year();
    int month = active_.month();
    if (shift) {
        year += direction;
    } else if (ctrl) {
        year += 10 * direction;
    } else {
        month += direction;
        if (month > 12) {
            month = 1;
            ++year;
        } else if (month < 1) {
            month = 12;
            --year;
        }
    }
    // One month on from 31 March gives 30 April; stepping back then gives 30 March, as the earlier
    // day is not remembered.
    const int day = std::min(active_.day(), DateTextRules::monthLength(year, month));
    active_ = QDate(year, month, day);
}

}  // namespace controls
