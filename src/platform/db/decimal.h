#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace db {

// Exact decimal number: a signed 64-bit count of units of 10^-scale. Money and every
// NUMERIC/DECIMAL value of the database travel in this type; arithmetic never rounds
// silently and throws DecimalOverflow when a result does not fit.
class Decimal {
  public:
    static constexpr int kMaxScale = 18;

    enum class TextForm {
        Auto,   // decides from the separators present (see parse)
        Plain,  // "1234.56": '.' decimal separator, no grouping
        PtBr,   // "1.234,56": ',' decimal separator, '.' grouping
        Typed,  // what a clerk types (see parse)
    };

    constexpr Decimal() = default;
    // Value = units / 10^scale.
    Decimal(std::int64_t units, int scale);
    static Decimal fromInt(std::int64_t value) { return Decimal(value, 0); }

    // Reads "-1234.56", "1.234,56", "+0,5", " 12 " (blanks around are ignored).
    // Auto: when both '.' and ',' appear the last one is the decimal separator; a lone ','
    // is decimal; lone '.' is decimal unless it appears more than once (then grouping).
    // Typed: ',' is the decimal separator and '.' groups thousands ("1.500" is 1500); a single
    // '.' not followed by exactly three digits, with no ',', is a decimal point ("1234.56",
    // "0.5"). Groups are well formed: 1 to 3 leading digits (no leading zero), then groups of
    // exactly 3 ("1.50.000", "1.5000,00", "1234.567" and "0.500" have no clear reading).
    // Returns nullopt on anything else (letters, empty text, more than 18 digits of scale,
    // a value beyond 64 bits).
    static std::optional<Decimal> parse(QStringView text, TextForm form = TextForm::Auto);
    // As parse, but throws std::invalid_argument naming the text.
    static Decimal fromText(QStringView text, TextForm form = TextForm::Auto);

    std::int64_t units() const { return units_; }
    int scale() const { return scale_; }
    bool isZero() const { return units_ == 0; }
    bool isNegative() const { return units_ < 0; }

    // Same value with another scale; digits dropped are rounded half away from zero.
    Decimal rescaled(int scale) const;
    // Rounded to `decimals` places, half away from zero (scale becomes `decimals`).
    Decimal rounded(int decimals) const { return rescaled(decimals); }
    // Cut to `decimals` places towards zero.
    Decimal truncated(int decimals) const;
    Decimal abs() const;
    // Smallest scale that keeps the value (trailing zeros dropped).
    Decimal normalized() const;

    // "-1234.56" with as many decimals as the scale.
    QString toString() const;
    // "-1.234,56" (grouping optional), with as many decimals as the scale.
    QString toPtBr(bool groupThousands = true) const;
    // Only for display and float columns; never for amounts.
    double toDouble() const;
    // Integer part, truncated towards zero.
    std::int64_t toInt64() const;

    Decimal operator-() const;
    Decimal operator+(const Decimal& o) const;
    Decimal operator-(const Decimal& o) const;
    Decimal operator*(const Decimal& o) const;
    Decimal& operator+=(const Decimal& o) { return *this = *this + o; }
    Decimal& operator-=(const Decimal& o) { return *this = *this - o; }
    // Quotient rounded half away from zero to `scale` decimals; throws on division by zero.
    Decimal divided(const Decimal& o, int scale) const;

    std::strong_ordering operator<=>(const Decimal& o) const;
    bool operator==(const Decimal& o) const { return (*this <=> o) == std::strong_ordering::equal; }

  private:
    std::int64_t units_ = 0;
    int scale_ = 0;
};

class DecimalOverflow : public std::overflow_error {
  public:
    using std::overflow_error::overflow_error;
};

}  // namespace db

Q_DECLARE_METATYPE(db::Decimal)
