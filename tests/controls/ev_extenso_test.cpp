/*
 * Checks the spelling of money amounts in Portuguese words. A table covers the default currency
 * through GetExtenso, and the static GetExtensoFmt is called with its unit words passed in. The
 * last test uses the stateful side, where a change to either the value or the currency words must
 * refresh Text().
 */
#include "controls/ev_extenso.h"

#include <gtest/gtest.h>

namespace {

using controls::TEvExtenso;
using db::Decimal;

TEST(Extenso, DefaultCurrencyWords) {
    // In these rows the last non-zero group of three digits is joined with "e" when it is below
    // 100 or a multiple of 100, otherwise with a comma: 1100 gives "um mil e cem", 1234 gives "um
    // mil, duzentos e trinta e quatro". "de" comes before the unit when nothing follows the
    // millions, as in 1000000 but not 2500000. Zero, negative amounts and amounts from 10^12 up
    // give an empty text.
    const struct {
        const char* value;
        const char* text;
    } cases[] = {
        {"0", ""},
        {"0.01", "um centavo"},
        {"0.5", "cinquenta centavos"},
        {"1", "um real"},
        {"1.5", "um real e cinquenta centavos"},
        {"2", "dois reais"},
        {"11", "onze reais"},
        {"21", "vinte e um reais"},
        {"100", "cem reais"},
        {"101", "cento e um reais"},
        {"111", "cento e onze reais"},
        {"1000", "um mil reais"},
        {"1100", "um mil e cem reais"},
        {"1234.56", "um mil, duzentos e trinta e quatro reais e cinquenta e seis centavos"},
        {"1000000", "um milhão de reais"},
        {"1000000.50", "um milhão de reais e cinquenta centavos"},
        {"1000001", "um milhão e um reais"},
        {"1001000", "um milhão e um mil reais"},
        {"1002003", "um milhão, dois mil e três reais"},
        {"2500000", "dois milhões e quinhentos mil reais"},
        {"1200000000", "um bilhão e duzentos milhões de reais"},
        {"1150000000", "um bilhão, cento e cinquenta milhões de reais"},
        {"999999999999.99",
         "novecentos e noventa e nove bilhões, novecentos e noventa e nove milhões, novecentos e noventa e "
         "nove mil, novecentos e noventa e nove reais e noventa e nove centavos"},
        {"1000000000000", ""},
        // Cents are rounded half away from zero; the rounding may not reach 10^12.
        {"0.005", "um centavo"},
        {"999999999999.995", ""},
        {"-5", ""},
    };
    TEvExtenso extenso;
    // The value is streamed into the message so that a failure names its row.
    for (const auto& c : cases)
        EXPECT_EQ(extenso.GetExtenso(Decimal::fromText(QString::fromLatin1(c.value))),
                  QString::fromUtf8(c.text))
            << c.value;
}

TEST(Extenso, UnitWordFollowsTheAmountPassedIn) {
    // 1.999 is written with the cents rounded up, but the word is chosen for 1.999.
    EXPECT_EQ(TEvExtenso::GetExtensoFmt(Decimal::fromText(u"1.999"), "real", "reais", "centavo", "centavos"),
              QStringLiteral("dois real"));
    // 0.999 is rounded to 1.00 and written "um", but the amount passed in is below 1, so no unit
    // word follows.
    EXPECT_EQ(TEvExtenso::GetExtensoFmt(Decimal::fromText(u"0.999"), "real", "reais", "centavo", "centavos"),
              QStringLiteral("um"));
}

TEST(Extenso, ValueAndCurrencyKeepTextInStep) {
    TEvExtenso extenso;
    // The order is singular and plural of the unit, then singular and plural of the cents.
    EXPECT_EQ(extenso.Currency(), QStringList({"real", "reais", "centavo", "centavos"}));
    EXPECT_TRUE(extenso.Text().isEmpty());
    extenso.setValue(Decimal::fromText(u"2.01"));
    EXPECT_EQ(extenso.Text(), QStringLiteral("dois reais e um centavo"));

    // Two lines change only the unit words.
    extenso.setCurrency({"dólar", "dólares"});
    EXPECT_EQ(extenso.Currency(), QStringList({"dólar", "dólares", "centavo", "centavos"}));
    EXPECT_EQ(extenso.Text(), QStringLiteral("dois dólares e um centavo"));

    // Lines after the fourth are ignored.
    extenso.setCurrency({"euro", "euros", "cêntimo", "cêntimos", "extra"});
    EXPECT_EQ(extenso.Currency().size(), 4);
    EXPECT_EQ(extenso.Text(), QStringLiteral("dois euros e um cêntimo"));
}

}  // namespace
