/*
 * Pins down db::Decimal, a number kept as 64-bit integer units plus a scale, so 123456 at scale 2
 * means 1234.56. Parsing is checked by units and scale first, because later tests build operands
 * with fromText and compare results through toString. Bad text gives an empty optional from parse
 * but an exception from fromText, while overflow and division by zero throw.
 */
#include "platform/db/decimal.h"

#include <gtest/gtest.h>

using db::Decimal;

// In the Auto form the separator that comes last marks the decimals, so "1.234,56" and "1,234.56"
// both give 123456 at scale 2, while a repeated separator, as in "1.234.567", can only group.
// 922337203685477507 units need more digits than a double holds, so a detour through floating
// point would show here.
TEST(Decimal, ParsesPlainAndPtBrForms) {
    struct Case {
        const char* text;
        Decimal::TextForm form;
        std::int64_t units;
        int scale;
    };
    const Case cases[] = {
        {"1234.56", Decimal::TextForm::Auto, 123456, 2},
        {"1.234,56", Decimal::TextForm::Auto, 123456, 2},
        {"1,234.56", Decimal::TextForm::Auto, 123456, 2},
        {"-0,01", Decimal::TextForm::Auto, -1, 2},
        {" +12 ", Decimal::TextForm::Auto, 12, 0},
        {"1.234.567", Decimal::TextForm::Auto, 1234567, 0},
        {"9223372036854775.07", Decimal::TextForm::Plain, 922337203685477507, 2},
        {"1.234", Decimal::TextForm::PtBr, 1234, 0},
        {"1.234", Decimal::TextForm::Plain, 1234, 3},
        {",5", Decimal::TextForm::Auto, 5, 1},
    };
    for (const Case& c : cases) {
        auto d = Decimal::parse(QString::fromLatin1(c.text), c.form);
        // An ASSERT is needed, since the next lines dereference the optional.
        ASSERT_TRUE(d.has_value()) << c.text;
        EXPECT_EQ(d->units(), c.units) << c.text;
        EXPECT_EQ(d->scale(), c.scale) << c.text;
    }
}

TEST(Decimal, RejectsWhatIsNotANumber) {
    // The row of nines lies beyond the 64-bit maximum of about 9.22e18 and has to be refused, not
    // wrapped or clipped.
    for (const char* text : {"", " ", "-", "abc", "1,2,3", "12a", "1.2.3,4,5", "99999999999999999999",
                             "1.0000000000000000001"}) {
        EXPECT_FALSE(Decimal::parse(QString::fromLatin1(text)).has_value()) << text;
    }
    EXPECT_THROW(Decimal::fromText(u"x1"), std::invalid_argument);
}

// What a clerk types: '.' groups thousands, ',' marks the decimals; a plain "1234.56" keeps its
// decimal point; anything without one clear reading is refused.
TEST(Decimal, TypedFormReadsAsAClerkWrites) {
    struct Case {
        const char* text;
        const char* value;  // toString(); nullptr: refused
    };
    // "1.500" has a full group of three after the point and reads as 1500; "12.3" and "1234.5678"
    // cannot be groups, so their point is decimal. "1234.567" is refused because 1234 is too long
    // for a leading group, yet 567 looks like one.
    const Case cases[] = {
        {"1.500", "1500"},
        {"1.500,00", "1500.00"},
        {"1.234.567,89", "1234567.89"},
        {"12.345.678", "12345678"},
        {"-1.500", "-1500"},
        {" 1.234,5 ", "1234.5"},
        {"1234,56", "1234.56"},
        {"1234.56", "1234.56"},
        {"0.5", "0.5"},
        {"12.3", "12.3"},
        {"1234.5678", "1234.5678"},
        {",5", "0.5"},
        {"1234", "1234"},
        {"1.234,567", "1234.567"},
        {"1.50.000", nullptr},
        {"1.5000,00", nullptr},
        {"1234.567", nullptr},
        {"0.500", nullptr},
        {".500", nullptr},
        {"1.234.5", nullptr},
        {"1.2345.678", nullptr},
        {"12a", nullptr},
        {"1,234.56", nullptr},
        {"1,2,3", nullptr},
        {"1 500", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const auto d = Decimal::parse(QString::fromLatin1(c.text), Decimal::TextForm::Typed);
        if (!c.value) {
            // The streamed message is evaluated only on failure, which is when d holds a value, so
            // the dereference does not meet an empty optional.
            EXPECT_FALSE(d.has_value()) << c.text << " read as " << d->toString().toStdString();
            continue;
        }
        ASSERT_TRUE(d.has_value()) << c.text;
        EXPECT_EQ(d->toString(), QString::fromLatin1(c.value)) << c.text;
    }
    // The automatic form keeps its reading (the court files' writers use it).
    EXPECT_EQ(Decimal::parse(u"1.500")->toString(), "1.500");
    EXPECT_EQ(Decimal::parse(u"1234.567")->toString(), "1234.567");
}

TEST(Decimal, WritesBothTextForms) {
    EXPECT_EQ(Decimal(922337203685477507, 2).toString(), "9223372036854775.07");
    EXPECT_EQ(Decimal(-1, 2).toString(), "-0.01");
    EXPECT_EQ(Decimal(-123456789, 2).toPtBr(), "-1.234.567,89");
    EXPECT_EQ(Decimal(100, 0).toPtBr(), "100");
    EXPECT_EQ(Decimal(123456, 2).toPtBr(false), "1234,56");
    // The minimum has no positive counterpart in 64 bits, so writing a sign and then the negated
    // units would overflow.
    EXPECT_EQ(Decimal(std::numeric_limits<std::int64_t>::min(), 0).toString(), "-9223372036854775808");
}

TEST(Decimal, RoundsHalfAwayFromZero) {
    struct Case {
        std::int64_t units;
        int scale, decimals;
        const char* expected;
    };
    // -149999 at scale 5 is -1.49999 and must give -1: rounding digit by digit would pass through
    // -1.5 and end at -2. Asking for more decimals than the scale pads with zeros.
    const Case cases[] = {
        {12345, 3, 2, "12.35"}, {-12345, 3, 2, "-12.35"}, {12344, 3, 2, "12.34"}, {5, 1, 0, "1"},
        {-5, 1, 0, "-1"},       {4, 1, 0, "0"},           {125, 2, 4, "1.2500"},  {-149999, 5, 0, "-1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decimal(c.units, c.scale).rounded(c.decimals).toString(), c.expected) << c.units;
    EXPECT_EQ(Decimal(-12399, 3).truncated(2).toString(), "-12.39");
}

TEST(Decimal, ArithmeticIsExact) {
    const Decimal a = Decimal::fromText(u"0.1");
    const Decimal b = Decimal::fromText(u"0.2");
    EXPECT_EQ(a + b, Decimal::fromText(u"0.3"));
    EXPECT_EQ((Decimal::fromText(u"1234.56") - Decimal::fromText(u"0.005")).toString(), "1234.555");
    // 125 * 4 units at scale 1 + 2 is 0.500, so the expected "0.5" also requires the trailing
    // zeros to go.
    EXPECT_EQ((Decimal::fromText(u"12.5") * Decimal::fromText(u"0.04")).toString(), "0.5");
    EXPECT_EQ(Decimal::fromText(u"10").divided(Decimal::fromText(u"3"), 2).toString(), "3.33");
    EXPECT_EQ(Decimal::fromText(u"-2").divided(Decimal::fromText(u"3"), 2).toString(), "-0.67");
    // Equality goes by value: 150 at scale 2 equals 15 at scale 1.
    EXPECT_TRUE(Decimal::fromText(u"1.50") == Decimal::fromText(u"1.5"));
    EXPECT_TRUE(Decimal::fromText(u"-0.01") < Decimal());
    EXPECT_THROW(Decimal::fromText(u"1").divided(Decimal(), 2), std::domain_error);
}

TEST(Decimal, OverflowRaisesInsteadOfWrapping) {
    const Decimal big(std::numeric_limits<std::int64_t>::max(), 2);
    EXPECT_THROW(big + Decimal(1, 2), db::DecimalOverflow);
    // One more decimal means ten times the units, which no longer fit.
    EXPECT_THROW(big.rescaled(3), db::DecimalOverflow);
    EXPECT_THROW(big * Decimal(2, 0), db::DecimalOverflow);
    EXPECT_THROW(-Decimal(std::numeric_limits<std::int64_t>::min(), 0), db::DecimalOverflow);
}
