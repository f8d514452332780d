/*
 * Checks CPF and CNPJ numbers by computing their two check digits again. Both tests first gather
 * the digits, settle the empty, wrong-length and repeated cases, and then compare two weighted
 * sums modulo 11 with the last two digits.
 */
#include "controls/check_digits.h"

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace controls {

namespace {

constexpr std::array<int, 12> kCnpjWeights1{6, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9};
constexpr std::array<int, 13> kCnpjWeights2{5, 6, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9};

bool isAllowed(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || u == u' ' || u == u'-' || u == u'.' || u == u'/' || u == u'_';
}

// The digits of the text in order, or nothing when the text holds a character outside the
// allowed set.
std::optional<std::vector<int>> collectDigits(QStringView text) {
    std::vector<int> digits;
    digits.reserve(static_cast<std::size_t>(text.size()));
    for (QChar c : text) {
        if (!isAllowed(c)) return std::nullopt;
        if (c.unicode() >= u'0' && c.unicode() <= u'9') digits.push_back(c.unicode() - u'0');
    }
    return digits;
}

// Needed because a CPF of one repeated digit passes the arithmetic: for 111.111.111-11 both sums
// are 45, and 45 mod 11 is 1.
bool allSame(const std::vector<int>& digits) {
    for (int d : digits)
        if (d != digits.front()) return false;
    return true;
}

// A remainder of 10 becomes 0, so the result is a single digit.
int checkDigit(int weightedSum) {
    return (weightedSum % 11) % 10;
}

}  // namespace

bool IsValidCpf(QStringView text) {
    const auto digits = collectDigits(text);
    if (!digits) return false;
    const std::vector<int>& d = *digits;
    if (d.empty()) return true;
    if (d.size() != 11 || allSame(d)) return false;

    // For 123.456.789-09 the first sum is 285, remainder 10, digit 0; the second is 240, remainder
    // 9.
    int s1 = 0;
    for (int i = 0; i < 9; ++i) s1 += d[i] * (i + 1);
    const int dv1 = checkDigit(s1);

    // The first digit would have weight 0 here, so the loop starts at the second.
    int s2 = 0;
    for (int i = 1; i < 9; ++i) s2 += d[i] * i;
    s2 += dv1 * 9;
    const int dv2 = checkDigit(s2);

    return d[9] == dv1 && d[10] == dv2;
}

bool IsValidCnpj(QStringView text) {
    const auto digits = collectDigits(text);
    if (!digits) return false;
    const std::vector<int>& d = *digits;
    if (d.empty()) return true;
    if (d.size() != 14 || allSame(d)) return false;

    int s1 = 0;
    for (std::size_t i = 0; i < kCnpjWeights1.size(); ++i) s1 += d[i] * kCnpjWeights1[i];
    const int dv1 = checkDigit(s1);

    // The thirteenth weight falls on the typed first check digit, not on dv1; if the two differ,
    // the final comparison fails anyway.
    int s2 = 0;
    for (std::size_t i = 0; i < kCnpjWeights2.size(); ++i) s2 += d[i] * kCnpjWeights2[i];
    const int dv2 = checkDigit(s2);

    return d[12] == dv1 && d[13] == dv2;
}

}  // namespace controls
