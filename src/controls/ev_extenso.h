#pragma once

#include "platform/db/decimal.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace controls {

// Writes an amount of money in Portuguese words ("cento e um reais e cinquenta centavos").
// Amounts are exact decimals; the words cover the cents rounded to two places.
class TEvExtenso : public QObject {
    Q_OBJECT
  public:
    explicit TEvExtenso(QObject* parent = nullptr);

    // Four lines: unit singular, unit plural, fraction singular, fraction plural.
    const QStringList& Currency() const { return currency_; }
    // Copies at most four lines; missing lines keep their words. Text is computed again.
    void setCurrency(const QStringList& lines);

    // The words of the last value set.
    const QString& Text() const { return text_; }

    const db::Decimal& Value() const { return value_; }
    // A different value is stored and Text computed for it.
    void setValue(const db::Decimal& value);

    // Words with the Currency lines.
    QString GetExtenso(const db::Decimal& value) const;
    // Words with the given unit and fraction words. Empty for 0, for negative amounts and from
    // 10^12 upward (also when the rounding to cents reaches 10^12).
    static QString GetExtensoFmt(const db::Decimal& value, const QString& unit, const QString& units,
                                 const QString& frac, const QString& fracs);

  private:
    QStringList currency_;
    QString text_;
    db::Decimal value_;
};

}  // namespace controls
