/*
 * Holds CPF and CNPJ numbers against their expected verdicts. Every row is put both to the free
 * function and to the control's static IsValid, so the two cannot drift apart unnoticed. The last
 * test covers the controls as objects, where a stored verdict is recomputed when a property is
 * written.
 */
#include "controls/check_digits.h"
#include "controls/ev_check_document.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

struct Case {
    const char16_t* text;
    bool valid;
    const char* why;
};

// GoogleTest finds this by argument-dependent lookup, so it must share the namespace of Case;
// without it a failing parameter is printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << QString::fromUtf16(c.text).toStdString();
}

// Empty fixtures that give the two document kinds separate suites, each with its own table.
class CpfCases : public ::testing::TestWithParam<Case> {};
class CnpjCases : public ::testing::TestWithParam<Case> {};

TEST_P(CpfCases, IsValid) {
    const Case& c = GetParam();
    EXPECT_EQ(controls::IsValidCpf(QString::fromUtf16(c.text)), c.valid) << c.why;
    EXPECT_EQ(controls::TEvCheckCPF::IsValid(QString::fromUtf16(c.text)), c.valid) << c.why;
}

TEST_P(CnpjCases, IsValid) {
    const Case& c = GetParam();
    EXPECT_EQ(controls::IsValidCnpj(QString::fromUtf16(c.text)), c.valid) << c.why;
    EXPECT_EQ(controls::TEvCheckCNPJ::IsValid(QString::fromUtf16(c.text)), c.valid) << c.why;
}

// For 123456789 the weights 10 down to 2 sum to 210, remainder 1 by 11, giving digit 0; with that
// digit and weights 11 down to 2 the sum is 255, remainder 2, giving 9. Equal digits such as
// 111.111.111-11 satisfy the same sums and need a rule of their own. Text without digits counts as
// empty and valid, provided it holds just allowed literals.
INSTANTIATE_TEST_SUITE_P(
    Table, CpfCases,
    ::testing::Values(
        Case{u"123.456.789-09", true, "formatted"}, Case{u"12345678909", true, "bare digits"},
        Case{u"123456789-09", true, "partly formatted"}, Case{u"529.982.247-25", true, "another"},
        Case{u"000.000.001-91", true, "leading zeros"}, Case{u"123.456.789-09 ", true, "trailing space"},
        Case{u"_123.456.789/09_", true, "underscores and slash are allowed literals"},
        Case{u"123.456.789-00", false, "both check digits wrong"},
        Case{u"123.456.789-19", false, "first check digit wrong"},
        Case{u"123.456.789-08", false, "second check digit wrong"},
        Case{u"111.111.111-11", false, "all digits equal"}, Case{u"00000000000", false, "all zeros"},
        Case{u"123,456,789-09", false, "comma is not allowed"}, Case{u"123.456.789-09a", false, "letter"},
        Case{u"123\u00B7456.789-09", false, "char beyond ASCII"}, Case{u"1234567890", false, "10 digits"},
        Case{u"112223330001810", false, "15 digits"},
        Case{u"11.222.333/0001-81", false, "a CNPJ (14 digits)"}, Case{u"", true, "empty"},
        Case{u"   ", true, "three spaces"}, Case{u"___.___.___-__", true, "blank mask"},
        Case{u"./-_", true, "literals only"}, Case{u"abc", false, "letters without digits"}));

// For 112223330001 the weighted sums are 102 and then 120, with remainders 3 and 10 by 11, giving
// 8 and 1. Fourteen zeros also satisfy the sums, yet must fail.
INSTANTIATE_TEST_SUITE_P(
    Table, CnpjCases,
    ::testing::Values(
        Case{u"11.222.333/0001-81", true, "formatted"}, Case{u"11222333000181", true, "bare digits"},
        Case{u"45.997.418/0001-53", true, "another"}, Case{u"00.000.000/0001-91", true, "leading zeros"},
        Case{u"11 222 333 0001 81", true, "blanks"}, Case{u"11.222.333/0001-80", false, "check digits 80"},
        Case{u"11.222.333/0001-71", false, "first check digit wrong"},
        Case{u"11.222.333/0001-82", false, "second check digit wrong"},
        Case{u"00000000000000", false, "all zeros"}, Case{u"99.999.999/9999-99", false, "all nines"},
        Case{u"11.222.333/0001", false, "12 digits"}, Case{u"123.456.789-09", false, "a CPF (11 digits)"},
        Case{u"11,222,333/0001-81", false, "comma is not allowed"},
        Case{u"11.222.333/0001-8l", false, "letter"}, Case{u"", true, "empty"}, Case{u"   ", true, "spaces"},
        Case{u"__.___.___/____-__", true, "blank mask"}));

TEST(EvCheckDocument, WritingTheNumberRecomputesValid) {
    controls::TEvCheckCPF cpf;
    EXPECT_FALSE(cpf.Valid());  // nothing computed before the first write
    cpf.setValid(false);        // the given value is ignored: the empty number is valid
    EXPECT_TRUE(cpf.Valid());

    cpf.setCPF(QStringLiteral("123.456.789-00"));
    EXPECT_FALSE(cpf.Valid());
    // Writing Valid starts a recomputation from the stored number and cannot force a verdict.
    cpf.setValid(true);
    EXPECT_FALSE(cpf.Valid());
    cpf.setCPF(QStringLiteral("123.456.789-09"));
    EXPECT_TRUE(cpf.Valid());
    EXPECT_EQ(cpf.CPF(), QStringLiteral("123.456.789-09"));

    controls::TEvCheckCNPJ cnpj;
    cnpj.setCNPJ(QStringLiteral("11.222.333/0001-81"));
    EXPECT_TRUE(cnpj.Valid());
    cnpj.setCNPJ(QStringLiteral("11.222.333/0001-80"));
    EXPECT_FALSE(cnpj.Valid());
}

}  // namespace
