/*
 * Spells out a decimal amount of money in Portuguese words. The amount is rounded to cents and cut
 * into three-digit groups, which are worded one by one and then joined with commas, "e" or "de".
 * The object caches the wording of its current value, and its setters rebuild it; the formatting
 * itself uses only its arguments.
 */
#include "controls/ev_extenso.h"

#include <array>

namespace controls {

namespace {

// The word tables are indexed by digit; entry 0 is empty so that a zero digit adds no word.
const std::array<const char*, 10> kUnidades = {"",      "um",   "dois", "três", "quatro",
                                               "cinco", "seis", "sete", "oito", "nove"};
const std::array<const char*, 10> kDezenas = {"",          "dez",      "vinte",   "trinta",  "quarenta",
                                              "cinquenta", "sessenta", "setenta", "oitenta", "noventa"};
const std::array<const char*, 10> kCentenas = {
    "",           "cento",      "duzentos",   "trezentos",  "quatrocentos",
    "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};
const std::array<const char*, 10> kOnzeADezenove = {
    "", "onze", "doze", "treze", "quatorze", "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};

// Words of a group of three digits (0..999) followed by the singular or plural word.
QString Grupo(int n, const QString& singular, const QString& plural) {
    if (n == 0) return {};
    // With n above 999 this index would run past the tables, so callers must keep groups within
    // three digits.
    const int c = n / 100;
    const int d = (n / 10) % 10;
    const int u = n % 10;
    QString centena = n == 100 ? QStringLiteral("cem") : QString::fromUtf8(kCentenas[c]);
    QString dezena;
    QString unidade;
    // 11 to 19 are single words: 15 gives "quinze" and leaves the unit empty, so no "e" is added.
    // 10 takes the other branch.
    if (d == 1 && u != 0) {
        dezena = QString::fromUtf8(kOnzeADezenove[u]);
    } else {
        dezena = QString::fromUtf8(kDezenas[d]);
        unidade = QString::fromUtf8(kUnidades[u]);
    }
    QString r;
    for (const QString& parte : {centena, dezena, unidade}) {
        if (parte.isEmpty()) continue;
        if (!r.isEmpty()) r += QStringLiteral(" e ");
        r += parte;
    }
    return r + (n == 1 ? singular : plural);
}

// True when a group has hundreds plus a remainder, as 234 but not 200 or 34; such a group is
// joined with a comma instead of "e".
bool Quebrado(int n) {
    return n >= 100 && n % 100 != 0;
}

}  // namespace

TEvExtenso::TEvExtenso(QObject* parent)
    : QObject(parent),
      currency_{QStringLiteral("real"), QStringLiteral("reais"), QStringLiteral("centavo"),
                QStringLiteral("centavos")} {}

void TEvExtenso::setCurrency(const QStringList& lines) {
    // A short list keeps the remaining words as they were; lines past the fourth are ignored.
    for (int i = 0; i < lines.size() && i < 4; ++i) currency_[i] = lines[i];
    // Rebuilt here because setValue returns early for an unchanged value.
    text_ = GetExtenso(value_);
}

void TEvExtenso::setValue(const db::Decimal& value) {
    if (value == value_) return;
    value_ = value;
    text_ = GetExtenso(value_);
}

QString TEvExtenso::GetExtenso(const db::Decimal& value) const {
    return GetExtensoFmt(value, currency_[0], currency_[1], currency_[2], currency_[3]);
}

QString TEvExtenso::GetExtensoFmt(const db::Decimal& value, const QString& unit, const QString& units,
                                  const QString& frac, const QString& fracs) {
    static const db::Decimal kLimite = db::Decimal::fromInt(1'000'000'000'000);
    if (value.isZero() || value.isNegative() || value >= kLimite) return {};
    const db::Decimal centavos = value.rounded(2);
    // Checked again because rounding can lift an amount just under the limit up to it, which would
    // make the billions group 1000.
    if (centavos >= kLimite) return {};

    // For 1234567.89 the total is 123456789, giving nM = 1, nT = 234, nU = 567 and nC = 89.
    const std::int64_t total = centavos.units();  // whole amount in cents
    const std::int64_t inteiro = total / 100;
    const int nB = static_cast<int>(inteiro / 1'000'000'000);
    const int nM = static_cast<int>((inteiro / 1'000'000) % 1000);
    const int nT = static_cast<int>((inteiro / 1000) % 1000);
    const int nU = static_cast<int>(inteiro % 1000);
    const int nC = static_cast<int>(total % 100);

    const QString B = Grupo(nB, QStringLiteral(" bilhão"), QStringLiteral(" bilhões"));
    const QString M = Grupo(nM, QStringLiteral(" milhão"), QStringLiteral(" milhões"));
    const QString T = Grupo(nT, QStringLiteral(" mil"), QStringLiteral(" mil"));
    const QString U = Grupo(nU, QString(), QString());
    const QString C = Grupo(nC, QLatin1Char(' ') + frac, QLatin1Char(' ') + fracs);

    QString r = B;
    if (!r.isEmpty() && !M.isEmpty()) {
        if (Quebrado(nM) || !(T + U).isEmpty())
            r += QStringLiteral(", ");
        else
            r += QStringLiteral(" e ");
    }
    r += M;
    if (!r.isEmpty()) {
        // Round millions take "de" before the unit word: 2000000 gives "dois milhões de reais".
        if (T.isEmpty() && U.isEmpty())
            r += QStringLiteral(" de");
        else if (nT * nU != 0)
            r += QStringLiteral(", ");
        else if (!T.isEmpty())
            r += Quebrado(nT) ? QStringLiteral(", ") : QStringLiteral(" e ");
    }
    r += T;
    // 1234 gives "um mil, duzentos e trinta e quatro", but 1200 gives "um mil e duzentos".
    if (!r.isEmpty() && !U.isEmpty()) r += Quebrado(nU) ? QStringLiteral(", ") : QStringLiteral(" e ");
    r += U;
    // The unit word follows the amount passed in, not its rounded cents.
    if (value >= db::Decimal::fromInt(2))
        r += QLatin1Char(' ') + units;
    else if (value >= db::Decimal::fromInt(1))
        r += QLatin1Char(' ') + unit;
    // Below one unit the text is still empty here, so 0.50 gives just "cinquenta centavos".
    if (!r.isEmpty() && !C.isEmpty()) r += QStringLiteral(" e ");
    r += C;
    return r;
}

}  // namespace controls
