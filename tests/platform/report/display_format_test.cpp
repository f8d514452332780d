/*
 * Checks how numbers, dates and texts print under a display pattern in Brazilian Portuguese, with
 * a point between thousands and a comma before decimals. A table of decimal texts drives
 * formatNumber; formatValue then gets variants of several types and must pick the number, date or
 * text rule from the type.
 */
#include "platform/report/display_format.h"

#include <QDate>

#include <gtest/gtest.h>

using db::Decimal;
using report::formatNumber;
using report::formatValue;

TEST(DisplayFormat, NumericPatternsInBrazilianPortuguese) {
    struct Case {
        const char* value;
        const char* pattern;
        const char* expected;
    };
    // Semicolons separate the sections for positive, negative and zero values, so -3 under 0;(0)
    // gives (3) with no minus. Zeros set a minimum width: 1234567 under six of them stays whole.
    // The escaped backslash is one character and prints as itself, ahead of 0012.
    const Case cases[] = {
        {"1234567.891", "#,0.00;-#,0.00", "1.234.567,89"},
        {"-1234.5", "#,0.00;-#,0.00", "-1.234,50"},
        {"0", "#,0.00;-#,0.00", "0,00"},
        {"-0.001", "#,0.00;-#,0.00", "0,00"},  // rounds to zero: no minus sign
        {"0.005", "#,0.00", "0,01"},           // half away from zero
        {"999.999", ",0.00", "1.000,00"},
        {"42", "#000000", "000042"},
        {"1234567", "#000000", "1234567"},
        {"12", "\\0000", "\\0012"},
        {"7", "00000", "00007"},
        {"1234.5", "R$,0.00", "R$1.234,50"},
        {"1.5", "0.##", "1,5"},
        {"2", "0.##", "2"},
        {"-3", "0;(0)", "(3)"},
        {"0", "0.00;-0.00;'zero'", "zero"},
        {"1234.56", "", "1234,56"},
        {"12345678", "00000-000", "12345-678"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            formatNumber(Decimal::fromText(QString::fromLatin1(c.value)), QString::fromLatin1(c.pattern)),
            QString::fromLatin1(c.expected))
            << c.value << " with " << c.pattern;
}

TEST(DisplayFormat, ValuesOfOtherTypes) {
    EXPECT_EQ(formatValue(QVariant(), "#,0.00"), QString());
    EXPECT_EQ(formatValue(QVariant(1500), "#,0.00"), QStringLiteral("1.500,00"));
    EXPECT_EQ(formatValue(QVariant(2.5), "#,0.00"), QStringLiteral("2,50"));
    EXPECT_EQ(formatValue(QVariant::fromValue(Decimal(-12345, 2)), "#,0.00;-#,0.00"),
              QStringLiteral("-123,45"));
    EXPECT_EQ(formatValue(QDate(2019, 3, 7), {}), QStringLiteral("07/03/2019"));
    EXPECT_EQ(formatValue(QDate(2019, 3, 7), "dd/mm/yyyy"), QStringLiteral("07/03/2019"));
    // In this pattern mm is the month and nn the minutes.
    EXPECT_EQ(formatValue(QDateTime(QDate(2019, 3, 7), QTime(14, 5, 9)), "dd/mm/yy hh:nn"),
              QStringLiteral("07/03/19 14:05"));
    EXPECT_EQ(formatValue(QStringLiteral("Órgão"), "#,0.00"), QStringLiteral("Órgão"));
}
