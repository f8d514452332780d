#pragma once

#include <QDate>
#include <QString>

namespace controls {

// Month page of the date edits' calendar pop-up: 6 weeks of 7 days starting on the Sunday on or
// before the first day of the active month.
class CalendarModel {
  public:
    static constexpr int kCells = 42;

    QDate activeDate() const { return active_; }
    void setActiveDate(const QDate& date) { active_ = date; }

    // Date shown in cell i (0..41): column i mod 7, week i div 7.
    QDate firstCell() const;
    QDate cellDate(int index) const { return firstCell().addDays(index); }
    int cellOf(const QDate& date) const { return static_cast<int>(firstCell().daysTo(date)); }
    bool inActiveMonth(const QDate& date) const {
        return date.month() == active_.month() && date.year() == active_.year();
    }
    // "Março/2026": long month name with an upper-case first letter, "/" and the year.
    QString caption() const;
    // Sunday first (column 0 to 6).
    static QString dayName(int column);

    // The up-down arrows: step +1 (right) or -1 (left); shift moves years, ctrl ten years,
    // otherwise months (wrapping over the year). The day is limited to the new month's length.
    void step(int direction, bool shift, bool ctrl);

  private:
    QDate active_ = QDate::currentDate();
};

}  // namespace controls
