/*
 * Feeds the text, amount, month, file and database helpers tables of inputs paired with the
 * results they must give. One loop runs over a table and streams the row's own input into the
 * failure message, since the rows share one source line. Refusals are part of the contract: some
 * helpers throw ConversionError, others answer with empty text. The file and database tests build
 * a temporary directory and database of their own.
 */
#include "common/routines.h"
#include "common/conversion_error.h"

#include "test_database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using db::Decimal;

namespace {

// A std::function lets one table hold plain functions next to lambdas that fix an extra argument,
// such as the 3 of Direita.
struct TextCase {
    const char* routine;
    std::function<QString(const QString&)> fn;
    QString in;
    QString out;
};

TEST(Routines, TextFiltersAndFills) {
    // Mixes accents, signs, a blank and digits because the filters treat them differently.
    // SoLetrasNumeros drops accents and signs but keeps the blank. SoLetras drops digits and puts
    // a blank for whatever else is not a plain letter: between o and b stand two digits and five
    // other characters, so five blanks remain.
    const QString accented = QStringLiteral("Ação-çé 12/b");
    // Rows that share a routine mark its edges. RetiraEspacosDireita leaves one blank of a text
    // made of blanks. RetiraNiveisZerados removes zeros from the end in pairs, so 319011000 loses
    // one pair and stays 3190110, while a code of zeros alone becomes empty.
    const TextCase cases[] = {
        {"RetiraEspacos", RetiraEspacos, " a b  c ", "abc"},
        {"RetiraEspacosEsquerda", RetiraEspacosEsquerda, "  a b ", "a b "},
        {"RetiraEspacosDireita", RetiraEspacosDireita, " a b  ", " a b"},
        {"RetiraEspacosDireita", RetiraEspacosDireita, "   ", " "},
        {"RetiraEspacosDireita", RetiraEspacosDireita, "", ""},
        {"RetiraQuebraLinha", RetiraQuebraLinha, "a\r\nb\nc\rd", "abcd"},
        {"SoNumeros", SoNumeros, "123.456.789-01", "12345678901"},
        {"SoNumeros", SoNumeros, accented, "12"},
        {"ExtraiDigitos", ExtraiDigitos, "R$ 1.234,50", "123450"},
        {"SoLetrasNumeros", SoLetrasNumeros, accented, "Ao 12b"},
        {"SoLetras", SoLetras, accented, "A  o     b"},
        {"SoLetras", SoLetras, "x1-y", "x y"},
        {"Maiusculas", Maiusculas, accented, QStringLiteral("AçãO-çé 12/B")},
        {"Direita(3)", [](const QString& t) { return Direita(t, 3); }, "abcdef", "def"},
        {"Direita(3)", [](const QString& t) { return Direita(t, 3); }, "ab", "ab"},
        {"ComSeparador", ComSeparador, "C:/ordax", "C:/ordax/"},
        {"ComSeparador", ComSeparador, "C:/ordax/", "C:/ordax/"},
        {"ComSeparador", ComSeparador, "C:\\ordax\\", "C:\\ordax\\"},
        {"ComSeparador", ComSeparador, "", ""},
        {"Direita(0)", [](const QString& t) { return Direita(t, 0); }, "ab", ""},
        {"ZerosEsquerda(5)", [](const QString& t) { return ZerosEsquerda(t, 5); }, "1a", "0001a"},
        {"ZerosEsquerda(2)", [](const QString& t) { return ZerosEsquerda(t, 2); }, "12345", "12345"},
        {"CompletaDireita(5)", [](const QString& t) { return CompletaDireita(t, '*', 5); }, "ab", "ab***"},
        {"CompletaDireita(1)", [](const QString& t) { return CompletaDireita(t, '*', 1); }, "abc", "abc"},
        {"FormataCpfCnpj", FormataCpfCnpj, "123.456.789-01", "123.456.789-01"},
        {"FormataCpfCnpj", FormataCpfCnpj, "12345678000195", "12.345.678/0001-95"},
        {"FormataCpfCnpj", FormataCpfCnpj, "123456789012", "12.345.67890-12"},
        {"FormataCpfCnpj", FormataCpfCnpj, "1234567890123", "1234567890123"},
        {"FormataCpfCnpj", FormataCpfCnpj, "", ""},
        {"RetiraNiveisZerados", RetiraNiveisZerados, "3.1.9.0.11.00.00", "319011"},
        {"RetiraNiveisZerados", RetiraNiveisZerados, "319011000", "3190110"},
        {"RetiraNiveisZerados", RetiraNiveisZerados, "3.3.9.0.30.01.00", "33903001"},
        {"RetiraNiveisZerados", RetiraNiveisZerados, "0.0.0.0.0.00.00", ""},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(c.fn(c.in), c.out) << c.routine << "(\"" << c.in.toStdString() << "\")";

    EXPECT_EQ(InteiroComZeros(42, 5), "00042");
    EXPECT_EQ(InteiroComZeros(123456, 4), "3456");  // the rightmost digits
    EXPECT_EQ(InteiroComZeros(7, 0), "");
    EXPECT_EQ(RepeteCaractere(3, '-'), "---");
    EXPECT_EQ(RepeteCaractere(-1, '-'), "");
    EXPECT_EQ(SeEntao(false, "s", "n"), "n");
}

TEST(Routines, BlankAndCharacterTests) {
    // Blank and non-numeric are separate questions: empty text is blank yet holds nothing
    // non-numeric, whereas a space counts as non-numeric. In the two long rows the x stands at
    // position 256, past the limit, and at position 255, the last one examined.
    struct Case {
        QString text;
        bool blank;
        bool nonNumeric;
    } cases[] = {
        {"", true, false},
        {"   ", true, true},
        {" a", false, true},
        {"0123", false, false},
        {"12 3", false, true},
        {QString(255, ' ') + "x", true, true},  // only 255 characters are looked at
        {QString(254, ' ') + "x", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EstaVazio(c.text), c.blank) << '"' << c.text.toStdString() << '"';
        EXPECT_EQ(TemNaoNumerico(c.text), c.nonNumeric) << '"' << c.text.toStdString() << '"';
    }
    EXPECT_TRUE(EhNumero("7"));
    EXPECT_FALSE(EhNumero("a"));
    EXPECT_FALSE(EhNumero(""));
    EXPECT_TRUE(EhLetra(" "));
    EXPECT_TRUE(EhLetra("W"));
    EXPECT_FALSE(EhLetra(QStringLiteral("é")));
    EXPECT_TRUE(EhLetraOuNumero("5"));
    EXPECT_FALSE(EhLetraOuNumero("-"));
}

TEST(Routines, AmountsAreExact) {
    // Ties go away from zero and are judged on the decimal digits. In binary floating point 1.005
    // lies slightly below the tie, which is why the values reach Decimal as text. A negative value
    // that rounds to zero loses its sign.
    struct Case {
        const char* value;
        int places;
        const char* rounded;
    } cases[] = {
        {"1.005", 2, "1.01"},  {"-1.005", 2, "-1.01"}, {"2.675", 2, "2.68"},  {"0.125", 2, "0.13"},
        {"-0.004", 2, "0.00"}, {"10", 2, "10.00"},     {"1234.5", 0, "1235"}, {"-2.5", 0, "-3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArredondaValor(Decimal::fromText(QString::fromLatin1(c.value)), c.places).toString(),
                  c.rounded)
            << c.value;

    // A null variant and an empty string both count as zero, but text that is no number throws, so
    // bad data is not taken for a missing amount.
    EXPECT_TRUE(NuloParaZero(QVariant()).isZero());
    EXPECT_TRUE(NuloParaZero(QString()).isZero());
    EXPECT_EQ(NuloParaZero(QVariant::fromValue(Decimal(12345, 2))).toString(), "123.45");
    EXPECT_EQ(NuloParaZero(7).toString(), "7");
    EXPECT_EQ(NuloParaZero(QStringLiteral("1.234,56")).toString(), "1234.56");
    // The double must give its short decimal form, not the long expansion of its binary value.
    EXPECT_EQ(NuloParaZero(0.1).toString(), "0.1");
    EXPECT_THROW(NuloParaZero(QStringLiteral("abc")), ConversionError);
}

TEST(Routines, FormataMascara) {
    // The digits after the mask's comma set the decimal places, and the result is filled with
    // blanks on the left to the mask's length. For 1234.5 under ###.##0,00 the text 1.234,50 has
    // eight characters and the mask ten, hence two leading blanks.
    struct Case {
        const char* mask;
        const char* value;
        QString out;
    } cases[] = {
        {"###.##0,00", "1234.5", "  1.234,50"},
        {"###.##0,00", "-1234.5", " -1.234,50"},
        {"###.##0,00", "-234.5", "   -234,50"},  // "-." becomes " -"
        {"###.##0,00", "0", "      0,00"},
        {"###.##0,00", "0.005", "      0,01"},         // rounded half away from zero
        {"###.##0,00", "1234567.891", "1234.567,89"},  // longer than the mask: never cut
        {"###.###.##0,00", "1234567.8", "  1.234.567,80"},
        {"##0,00", "5", "  5,00"},
        {"##0,0000", "1.23456", "  1,2346"},
        {"###.##0", "1234", "  1.234"},  // no decimals: no comma
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormataMascara(c.mask, Decimal::fromText(QString::fromLatin1(c.value))), c.out)
            << c.mask << " " << c.value;
}

TEST(Routines, MonthsAndLeapYears) {
    EXPECT_EQ(NomeMes("1"), "Janeiro");
    EXPECT_EQ(NomeMes("03"), "Marco");
    EXPECT_EQ(NomeMes("12"), "Dezembro");
    EXPECT_THROW(NomeMes("13"), ConversionError);
    EXPECT_THROW(NomeMes("x"), ConversionError);

    struct LeapCase {
        int year;
        bool gregorian;
    } leaps[] = {{2000, true}, {1900, false}, {2024, true}, {2023, false}, {2100, false}};
    for (const LeapCase& c : leaps) EXPECT_EQ(AnoBissexto(c.year), c.gregorian) << c.year;
    EXPECT_TRUE(Bissexto("1900"));  // no century rule
    EXPECT_TRUE(Bissexto("00"));
    EXPECT_TRUE(Bissexto("96"));
    EXPECT_FALSE(Bissexto("2023"));
    EXPECT_THROW(Bissexto("ano"), ConversionError);

    struct DayCase {
        const char* month;
        const char* year;
        const char* last;
    } days[] = {{"2", "2000", "29"}, {"02", "1900", "28"}, {"2", "2024", "29"},  {"2", "2023", "28"},
                {"1", "2023", "31"}, {"4", "2023", "30"},  {"12", "2023", "31"}, {"13", "2023", ""}};
    for (const DayCase& c : days) EXPECT_EQ(UltimoDia(c.month, c.year), c.last) << c.month << "/" << c.year;
    EXPECT_THROW(UltimoDia("x", "2023"), ConversionError);

    EXPECT_EQ(UltimoDiaMes(2, 2024), 29);
    EXPECT_EQ(UltimoDiaMes(2, 1900), 28);
    EXPECT_EQ(UltimoDiaMes(11, 2023), 30);
    EXPECT_EQ(UltimoDiaMes(12, 2023), 31);
    EXPECT_EQ(UltimoDiaMes(14, 2023), 31);

    // Accepts a full date or just month and year, with two or four year digits. February 1900 has
    // 29 days here but 28 in UltimoDia and UltimoDiaMes, so the helpers are not interchangeable
    // for century years.
    struct MonthDaysCase {
        const char* date;
        int days;
    } monthDays[] = {{"15/02/2024", 29}, {"15/02/2023", 28}, {"02/1900", 29}, {"02/24", 29},
                     {"10/02/23", 28},   {"30/04/2023", 30}, {"01/2023", 31}, {"11/23", 30}};
    for (const MonthDaysCase& c : monthDays) EXPECT_EQ(DiasDoMes(c.date), c.days) << c.date;
    EXPECT_THROW(DiasDoMes("aa/bb/cccc"), ConversionError);
}

TEST(Routines, SubtraiMeses) {
    // The result keeps the layout of the input: MM/YYYY, YYMM, YYYYMM or MM/YY. Borrowing crosses
    // years, so 03/14 less 15 months is 12/12, and a two-digit year wraps from 00 to 99.
    struct Case {
        const char* period;
        int months;
        const char* out;
    } cases[] = {
        {"01/2014", 1, "12/2013"}, {"1401", 2, "1311"},        {"0001", 1, "9912"},
        {"201403", 2, "201401"},   {"201403", 3, "201312"},    {"03/14", 15, "12/12"},
        {"06/2014", 0, "06/2014"}, {"11/2014", -3, "14/2014"},  // a negative count is not normalised
    };
    for (const Case& c : cases)
        EXPECT_EQ(SubtraiMeses(c.period, c.months), c.out) << c.period << " - " << c.months;
    EXPECT_THROW(SubtraiMeses("ab/cdef", 1), ConversionError);
}

TEST(Routines, ApagaArquivosDeletesOnlyMatchingFiles) {
    QTemporaryDir dir;
    for (const char* name : {"A.TXT", "B.TXT", "C.XML", ".OCULTO.TXT"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A directory whose name matches the pattern must stay, since the routine deletes files alone.
    QDir(dir.path()).mkdir("D.TXT");
    ApagaArquivos(dir.filePath("*.TXT"));
    // Hidden has to be requested, or the surviving dot file would be missing from the list on
    // Unix-like systems. The expected order is by name, QDir's default.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({".OCULTO.TXT", "C.XML", "D.TXT"}));
}

// A month kept as text is "01" to "12": the rule of every field a court file or an annex selects
// on as text.
TEST(Routines, MonthKeptAsText) {
    // An empty mes means no month was obtained. MesDoTexto forgives typing, trimming blanks and
    // adding the zero; MesGuardadoValido forgives neither, because a stored 7 would not match 07
    // in a text comparison. Blank text yields no month yet is valid as stored.
    struct Caso {
        const char* texto;
        const char* mes;    // MesDoTexto
        bool guardadoValido;  // MesGuardadoValido of the text as stored
    } casos[] = {
        {"5", "05", false},  {"05", "05", true},  {" 7 ", "07", false}, {"1", "01", false},
        {"12", "12", true},  {"13", "", false},   {"00", "", false},    {"0", "", false},
        {"99", "", false},   {"X", "", false},    {"1a", "", false},    {"-1", "", false},
        {"005", "", false},  {"", "", true},      {"  ", "", true},     {"+5", "", false},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(MesDoTexto(QString::fromLatin1(c.texto)), QString::fromLatin1(c.mes)) << c.texto;
        EXPECT_EQ(MesGuardadoValido(QString::fromLatin1(c.texto)), c.guardadoValido) << c.texto;
    }
}

// A court account code: nine digits, dots between them as typed.
TEST(Routines, CourtAccountCode) {
    // An empty conta means refusal. Outer blanks are trimmed and points removed, and nine digits
    // must remain: 1.1.1.1.1.01.00 gives five single digits and two pairs. A point needs a digit
    // on both sides.
    struct Caso {
        const char* texto;
        const char* conta;
    } casos[] = {
        {"111110100", "111110100"},       {"1.1.1.1.1.01.00", "111110100"}, {" 111110100 ", "111110100"},
        {"1111101", ""},                  {"1.1.1.1.1.01", ""},             {"1111101000", ""},
        {"11111010A", ""},                {"1..1.1.1.1.01.00", ""},         {".111110100", ""},
        {"111110100.", ""},               {"1 11110100", ""},               {"", ""},
        {"1,1,1,1,1,01,00", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ContaTceDoTexto(QString::fromLatin1(c.texto)), QString::fromLatin1(c.conta)) << c.texto;
}

TEST(Routines, ExisteOrgaoDuplicado) {
    auto db = testsupport::TempDatabase::empty();
    auto& c = db->connection();
    c.execute("CREATE TABLE TABEMPRESA (EMPRESA INTEGER NOT NULL PRIMARY KEY, CODAUDESP VARCHAR(10))");
    c.execute("INSERT INTO TABEMPRESA VALUES (1, '01')");
    c.execute("INSERT INTO TABEMPRESA VALUES (2, '02')");
    // One missing value is a group of one, so it is no duplicate yet.
    c.execute("INSERT INTO TABEMPRESA VALUES (3, NULL)");
    EXPECT_FALSE(Existe_Orgao_Duplicado(c));
    c.execute("INSERT INTO TABEMPRESA VALUES (4, NULL)");  // entities without a value share the null group
    EXPECT_TRUE(Existe_Orgao_Duplicado(c));
    // Takes the null group back to one row, so that the next positive answer can come only from
    // the repeated 02.
    c.execute("DELETE FROM TABEMPRESA WHERE EMPRESA = 4");
    c.execute("INSERT INTO TABEMPRESA VALUES (5, '02')");
    EXPECT_TRUE(Existe_Orgao_Duplicado(c));
}

}  // namespace
