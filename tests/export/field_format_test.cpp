/*
 * Checks how a value becomes the fixed-width text of an export field, given a type code, the raw
 * text and a width. Two tables of cases run through FormataCampo and compare the text plus one
 * flag each: excedeu in the first, naoNumerico in the second. The last test feeds decimal amounts
 * straight to FormataValor and expects ConversionError for text that is no amount or date. The
 * cases share no state, so their order does not matter.
 */
#include "export/field_format.h"
#include "common/conversion_error.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

TEST(FieldFormat, EveryTypeAndEdge) {
    struct Case {
        const char* tipo;
        QString valor;
        // Width in characters, not bytes: "AÇÃO" at 6 gets two spaces. "D" does not follow it:
        // "5/3/2014" at 8 still gives the ten characters of "05/03/2014", and a blank date gives
        // an empty text.
        int tamanho;
        QString esperado;
        // Set when a number does not fit. Text cut to its width, as "ABCDEFG" to "ABCDE", leaves
        // it false.
        bool excedeu;
    };
    const Case cases[] = {
        {"S", "ABC", 5, "ABC  ", false},
        {"S", "ABCDEFG", 5, "ABCDE", false},
        {"S", "", 3, "   ", false},
        {"S", "  AB", 5, "  AB ", false},
        {"S", "LINHA1\r\nLINHA2", 12, "LINHA1LINHA2", false},
        {"S", "A\rB\nC", 5, "ABC  ", false},  // lone CR and LF go too
        {"S", QStringLiteral("AÇÃO"), 6, QStringLiteral("AÇÃO  "), false},
        {"N", "1.234,5", 8, "00012345", false},
        {"N", "1234567", 4, "1234567", true},
        {"N", "", 6, "000000", false},
        {"N", "42  ", 4, "0042", false},  // CHAR padding from the database
        {"N", " 7", 3, "007", false},
        {"V", "", 13, "0000000000,00", false},
        {"V", "1234,5", 13, "0000001234,50", false},
        {"V", "-1234,5", 13, "-000001234,50", false},
        {"V", "-0,5", 6, "-00,50", false},
        {"V", "0,005", 6, "000,01", false},
        {"V", "-0,005", 6, "-00,01", false},
        {"V", "1.234.567,891", 13, "0001234567,89", false},
        {"V", "123456,78", 6, "123456,78", true},
        {"V", "-123,45", 6, "-23,45", true},  // the sign takes a digit's place
        {"V", "1234.5", 10, "0001234,50", false},
        {"D", "", 10, "", false},
        {"D", "  ", 10, "", false},
        {"D", "05/03/2014", 10, "05/03/2014", false},
        {"D", "5/3/2014", 8, "05/03/2014", false},
        {"DSBarra", "", 8, "        ", false},
        {"DSBarra", "05/03/2014", 8, "05032014", false},
        {"CPFSemPontos", "123.456.789-09", 11, "12345678909", false},
        {"CPFSemPontos", "12.345.678/0001-95", 14, "12345678000195", false},
        {"CPFSemPontos", "1.234", 6, "001234", false},
        {"CPFSemPontos", "123456789012", 11, "123456789012", true},
        {"X", "AB\r\nCDEF", 3, "ABC", false},
        {"s", "ab", 4, "ab", false},  // type names are case-sensitive
    };
    for (const Case& c : cases) {
        const CampoFormatado r = FormataCampo(QString::fromLatin1(c.tipo), c.valor, c.tamanho);
        // EXPECT lets the remaining cases run after a mismatch; the type and value in the message
        // tell which row failed, since all rows share this line.
        EXPECT_EQ(r.texto, c.esperado) << c.tipo << " " << c.valor.toStdString();
        EXPECT_EQ(r.excedeu, c.excedeu) << c.tipo << " " << c.valor.toStdString();
    }
    EXPECT_EQ(FormataCampo("V", "", 13).texto, QString(9, u'0') + "0,00");  // (width - 4) zeros and "0,00"
}

// "N" and "CPFSemPontos" values that keep a character other than a digit after the kit's own
// cleaning are told; the text is what the kit always wrote.
TEST(FieldFormat, NonDigitsLeftInNumericFieldsAreTold) {
    struct Case {
        const char* tipo;
        QString valor;
        int tamanho;
        QString esperado;
        // The flag only reports: zeros still fill the left of whatever is kept, so "-5" at 3
        // becomes "0-5" with the sign inside.
        bool naoNumerico;
    };
    const Case cases[] = {
        {"N", "1.234,5", 8, "00012345", false},
        {"N", "", 6, "000000", false},
        {"N", " 42 ", 4, "0042", false},
        {"N", "-211007", 8, "0-211007", true},  // a minus sign
        {"N", "-5", 3, "0-5", true},
        {"N", "LEI 1", 6, "0LEI 1", true},
        {"N", "15/2025", 20, "000000000000015/2025", true},  // "/" stays in "N"
        {"N", "12 34", 6, "012 34", true},                   // a blank inside
        {"N", "12\r\n34", 6, "001234", false},               // line breaks go
        {"CPFSemPontos", "123.456.789-09", 11, "12345678909", false},
        {"CPFSemPontos", "12.345.678/0001-95", 14, "12345678000195", false},
        {"CPFSemPontos", "", 11, "00000000000", false},
        {"CPFSemPontos", "ISENTO", 11, "00000ISENTO", true},
        {"CPFSemPontos", "123 456", 8, "0123 456", true},
        {"S", "ABC", 3, "ABC", false},  // other types are not numeric fields
        {"X", "A-1", 3, "A-1", false},
    };
    for (const Case& c : cases) {
        const CampoFormatado r = FormataCampo(QString::fromLatin1(c.tipo), c.valor, c.tamanho);
        EXPECT_EQ(r.texto, c.esperado) << c.tipo << " " << c.valor.toStdString();
        EXPECT_EQ(r.naoNumerico, c.naoNumerico) << c.tipo << " " << c.valor.toStdString();
    }
}

TEST(FieldFormat, AmountsFromTheDatabaseAndBadValues) {
    EXPECT_EQ(FormataValor(db::Decimal(-123450, 2), 13).texto, "-000001234,50");
    // 5 with scale 3 is 0,005, and the half cent rounds up to 0,01.
    EXPECT_EQ(FormataValor(db::Decimal(5, 3), 6).texto, "000,01");
    // Eighteen significant digits, more than a double can hold exactly, so the cents survive only
    // in exact arithmetic.
    EXPECT_EQ(FormataValor(db::Decimal(922337203685477507, 2), 20).texto, "09223372036854775,07");
    EXPECT_THROW(FormataCampo("V", "12a", 10), ConversionError);
    // Well formed, but February has no day 31. Blank dates do not throw, as the first table shows.
    EXPECT_THROW(FormataCampo("D", "31/02/2014", 10), ConversionError);
    EXPECT_THROW(FormataCampo("DSBarra", "ontem", 8), ConversionError);
}
