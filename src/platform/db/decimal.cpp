/*
 * Does exact decimal arithmetic on scaled 64-bit integers. Arithmetic widens to 128 bits, brings
 * operands to a common scale where needed, and comes back through narrow(), which throws when the
 * result does not fit. Scales stay between 0 and 18, which keeps the intermediate values within
 * 128 bits. parse() first decides what '.' and ',' mean from the form and the separators present,
 * then reads the digits in one pass.
 */
#include "decimal.h"

#include <limits>

namespace db {
namespace {

using i128 = __int128;

i128 pow10(int n) {
    i128 r = 1;
    for (int i = 0; i < n; ++i) r *= 10;
    return r;
}

std::int64_t narrow(i128 v) {
    if (v > std::numeric_limits<std::int64_t>::max() || v < std::numeric_limits<std::int64_t>::min())
        throw DecimalOverflow("valor decimal fora da faixa de 64 bits");
    return static_cast<std::int64_t>(v);
}

void checkScale(int scale) {
    if (scale < 0 || scale > Decimal::kMaxScale)
        throw std::invalid_argument("escala decimal inválida: " + std::to_string(scale));
}

// Divides rounding half away from zero.
i128 divRound(i128 num, i128 den) {
    // Integer division truncates towards zero, so a remainder of at least half the divisor moves
    // the quotient one unit outwards: -25/10 gives q = -2, r = -5, then -3. The direction comes
    // from the operands because q may be 0, as in -7/10, and then has no sign.
    i128 q = num / den;
    i128 r = num % den;
    if (r != 0) {
        i128 ar = r < 0 ? -r : r;
        i128 ad = den < 0 ? -den : den;
        if (2 * ar >= ad) q += ((num < 0) != (den < 0)) ? -1 : 1;
    }
    return q;
}

// "1.234.567": 1 to 3 leading digits, not starting with 0, then groups of exactly 3.
bool wellGrouped(QStringView s) {
    const auto groups = s.split(u'.');
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const QStringView d = groups[g];
        if (g == 0 ? (d.isEmpty() || d.size() > 3 || d[0] == u'0') : d.size() != 3) return false;
        for (QChar c : d)
            if (c < u'0' || c > u'9') return false;
    }
    return true;
}

}  // namespace

Decimal::Decimal(std::int64_t units, int scale) : units_(units), scale_(scale) {
    checkScale(scale);
}

std::optional<Decimal> Decimal::parse(QStringView text, TextForm form) {
    text = text.trimmed();
    if (text.isEmpty()) return std::nullopt;
    bool negative = false;
    qsizetype i = 0;
    if (text[0] == u'-' || text[0] == u'+') {
        negative = text[0] == u'-';
        ++i;
    }
    if (i >= text.size()) return std::nullopt;

    QChar decimalSep;
    QChar groupSep;
    const qsizetype lastDot = text.lastIndexOf(u'.');
    const qsizetype lastComma = text.lastIndexOf(u',');
    switch (form) {
        case TextForm::Plain:
            decimalSep = u'.';
            break;
        case TextForm::PtBr:
            decimalSep = u',';
            groupSep = u'.';
            break;
        case TextForm::Auto:
            // "1.234,56" has its comma last, so ',' is decimal and '.' groups; "1,234.56" is the
            // reverse. In "1.234.567" the repeated dots group, while a lone "1.500" is 1.5 here,
            // unlike in Typed.
            if (lastDot >= 0 && lastComma >= 0) {
                decimalSep = lastDot > lastComma ? u'.' : u',';
                groupSep = lastDot > lastComma ? u',' : u'.';
            } else if (lastComma >= 0) {
                decimalSep = u',';
            } else if (lastDot >= 0 && text.indexOf(u'.') != lastDot) {
                groupSep = u'.';
            } else {
                decimalSep = u'.';
            }
            break;
        case TextForm::Typed: {
            const QStringView body = text.mid(i);
            if (lastComma >= 0) {
                decimalSep = u',';
                const QStringView whole = body.left(body.indexOf(u','));
                if (whole.contains(u'.')) {
                    if (!wellGrouped(whole)) return std::nullopt;
                    groupSep = u'.';
                }
            } else if (lastDot >= 0) {
                // "1.500" has three digits after its dot and becomes 1500. "1234.567" has three as
                // well, but its first group is too long, so it is refused instead of guessed.
                if (text.indexOf(u'.') != lastDot || text.size() - lastDot - 1 == 3) {
                    if (!wellGrouped(body)) return std::nullopt;
                    groupSep = u'.';
                } else {
                    decimalSep = u'.';
                }
            }
            break;
        }
    }

    i128 units = 0;
    int scale = 0;
    int digits = 0;
    bool inFraction = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        // isDigit() also accepts digits of other scripts, whose code minus '0' would not be their
        // value.
        if (c.isDigit() && c.unicode() < 128) {
            units = units * 10 + (c.unicode() - u'0');
            ++digits;
            if (inFraction) ++scale;
            // Checked at each digit, so units cannot outgrow 128 bits however long the text is. A
            // 19th decimal is refused even when it is a zero.
            if (units > std::numeric_limits<std::int64_t>::max() || scale > kMaxScale) return std::nullopt;
        } else if (!decimalSep.isNull() && c == decimalSep && !inFraction) {
            inFraction = true;
        } else if (!groupSep.isNull() && c == groupSep && !inFraction && digits > 0) {
            continue;
        } else {
            return std::nullopt;
        }
    }
    // Catches input such as "-" followed by a lone separator, which passes the loop without a
    // digit.
    if (digits == 0) return std::nullopt;
    return Decimal(static_cast<std::int64_t>(negative ? -units : units), scale);
}

Decimal Decimal::fromText(QStringView text, TextForm form) {
    auto d = parse(text, form);
    if (!d) throw std::invalid_argument("'" + text.toString().toStdString() + "' não é um número válido");
    return *d;
}

Decimal Decimal::rescaled(int scale) const {
    checkScale(scale);
    if (scale == scale_) return *this;
    // A larger scale multiplies and may throw DecimalOverflow; a smaller one rounds: 123.45 at
    // scale 1 is 12345/10, giving 1235, or 123.5.
    if (scale > scale_) return Decimal(narrow(i128(units_) * pow10(scale - scale_)), scale);
    return Decimal(narrow(divRound(units_, pow10(scale_ - scale))), scale);
}

Decimal Decimal::truncated(int decimals) const {
    checkScale(decimals);
    if (decimals >= scale_) return rescaled(decimals);
    return Decimal(narrow(i128(units_) / pow10(scale_ - decimals)), decimals);
}

Decimal Decimal::abs() const {
    return units_ < 0 ? -*this : *this;
}

Decimal Decimal::normalized() const {
    Decimal d = *this;
    // Zero passes the test at every turn, so 0.00 ends at scale 0.
    while (d.scale_ > 0 && d.units_ % 10 == 0) {
        d.units_ /= 10;
        --d.scale_;
    }
    return d;
}

QString Decimal::toString() const {
    const i128 v = units_;
    const bool neg = v < 0;
    // Work on the magnitude in unsigned 128 bits: INT64_MIN has no positive twin in 64 bits.
    unsigned __int128 mag = neg ? static_cast<unsigned __int128>(-v) : static_cast<unsigned __int128>(v);
    // Built from the right: digits, the point after `scale_` of them, zeros up to "0.", the sign.
    char buf[64];
    char* p = buf + sizeof buf;
    int n = 0;
    // For 5 at scale 2 the loop writes '5', '0', '.', '0' from the right: "0.05". Going on while n
    // <= scale_ guarantees a digit before the point.
    do {
        if (scale_ > 0 && n == scale_) *--p = '.';
        *--p = char('0' + int(mag % 10));
        mag /= 10;
        ++n;
    } while (mag != 0 || n <= scale_);
    if (neg) *--p = '-';
    return QString::fromLatin1(p, buf + sizeof buf - p);
}

QString Decimal::toPtBr(bool groupThousands) const {
    QString plain = toString();
    const bool neg = plain.startsWith(u'-');
    // The sign comes off before grouping: with it, "-123" would count as four characters and get a
    // point right after the '-'.
    if (neg) plain.remove(0, 1);
    const qsizetype dot = plain.indexOf(u'.');
    QString intPart = dot >= 0 ? plain.left(dot) : plain;
    const QString frac = dot >= 0 ? plain.mid(dot + 1) : QString();
    if (groupThousands)
        for (qsizetype p = intPart.size() - 3; p > 0; p -= 3) intPart.insert(p, u'.');
    QString out = neg ? QStringLiteral("-") : QString();
    out += intPart;
    if (!frac.isEmpty()) out += u',' + frac;
    return out;
}

double Decimal::toDouble() const {
    return toString().toDouble();
}

std::int64_t Decimal::toInt64() const {
    return narrow(i128(units_) / pow10(scale_));
}

Decimal Decimal::operator-() const {
    // Widened before negating, as the smallest 64-bit value has no positive counterpart; narrow()
    // then throws for it.
    return Decimal(narrow(-i128(units_)), scale_);
}

Decimal Decimal::operator+(const Decimal& o) const {
    const int s = std::max(scale_, o.scale_);
    // 1.5 + 0.25 becomes 15*10 + 25 = 175 at scale 2. Each term is below 10^37 in magnitude, so
    // the sum cannot overflow 128 bits.
    return Decimal(narrow(i128(units_) * pow10(s - scale_) + i128(o.units_) * pow10(s - o.scale_)), s);
}

Decimal Decimal::operator-(const Decimal& o) const {
    return *this + (-o);
}

Decimal Decimal::operator*(const Decimal& o) const {
    i128 p = i128(units_) * i128(o.units_);
    int s = scale_ + o.scale_;
    // Drop trailing zeros first, then round excess scale: a product keeps at most 18 decimals.
    while (s > 0 && p % 10 == 0) {
        p /= 10;
        --s;
    }
    if (s > kMaxScale) {
        p = divRound(p, pow10(s - kMaxScale));
        s = kMaxScale;
    }
    return Decimal(narrow(p), s);
}

Decimal Decimal::divided(const Decimal& o, int scale) const {
    checkScale(scale);
    if (o.units_ == 0) throw std::domain_error("divisão por zero");
    // this/o = (u1/10^s1) / (u2/10^s2); result units at `scale` = u1 * 10^(scale + s2 - s1) / u2.
    const int shift = scale + o.scale_ - scale_;
    i128 num = units_;
    i128 den = o.units_;
    if (shift >= 0) {
        // A 64-bit numerator times 10^19 is at most about 9.2*10^37 and fits 128 bits; times 10^20
        // it might not, so the check comes before the multiplication. For 10/3 at scale 2 the
        // shift is 2, and 1000/3 rounds to 333, or 3.33.
        if (shift > 19) throw DecimalOverflow("escala de divisão excessiva");
        num *= pow10(shift);
    } else {
        den *= pow10(-shift);
    }
    return Decimal(narrow(divRound(num, den)), scale);
}

// Compares values, not representations: 1.5 and 1.50 are equal, though their scale() and
// toString() differ.
std::strong_ordering Decimal::operator<=>(const Decimal& o) const {
    const int s = std::max(scale_, o.scale_);
    const i128 a = i128(units_) * pow10(s - scale_);
    const i128 b = i128(o.units_) * pow10(s - o.scale_);
    return a < b   ? std::strong_ordering::less
           : a > b ? std::strong_ordering::greater
                   : std::strong_ordering::equal;
}

}  // namespace db
