/*
 * Round-trips text through the component's binary, hexadecimal and salted forms and checks how its
 * properties follow one another. The binary form is an XOR of the reversed text with values taken
 * from the key, and the hexadecimal form spells its characters as two digits. Encoding and
 * decoding therefore need the same key.
 */
#include "controls/ev_criptografa.h"

#include <gtest/gtest.h>

namespace {

using controls::TEvCriptografa;

// Covers the 256 Latin-1 codes, including zero, so a conversion that stops at a null character
// would be noticed.
QString Latin1Text() {
    QString s;
    for (int c = 0; c < 256; ++c) s += QChar(static_cast<char16_t>(c));
    return s + QStringLiteral("Prefeitura Municipal de Corumbá");
}

TEST(Criptografa, BinaryAndHexFormsAreUndoneForAnyKey) {
    TEvCriptografa cripto;
    for (const QString& key :
         {TEvCriptografa::kDefaultKey, QStringLiteral("k"), QStringLiteral("chave longa 123")}) {
        cripto.setKey(key);
        const QString text = Latin1Text();
        const QString bin = cripto.TextToCriptoBin(text);
        EXPECT_EQ(bin.size(), text.size());
        EXPECT_NE(bin, text);
        EXPECT_EQ(cripto.CriptoBinToText(bin), text) << key.toStdString();
        const QString hex = cripto.TextToCriptoHex(text);
        EXPECT_EQ(hex.size(), 2 * text.size());
        EXPECT_EQ(cripto.CriptoHexToText(hex), text);
        EXPECT_EQ(cripto.CriptoHexToText(hex.toLower() + QLatin1Char('F')), text);  // odd digit ignored
    }
}

TEST(Criptografa, KnownBinaryForm) {
    TEvCriptografa cripto;
    cripto.setKey(QStringLiteral("AB"));
    // Reversed "xy" = "yx"; p=1: key[2]='B'(66)+1=67; p=2: key[1]='A'(65)+2=67.
    const QString expected = QString(QChar(u'y' ^ 67)) + QChar(u'x' ^ 67);
    EXPECT_EQ(cripto.TextToCriptoBin(QStringLiteral("xy")), expected);
    // y is 79 hex and 67 is 43 hex, so their XOR is 3A; x is 78 hex and gives 3B.
    EXPECT_EQ(cripto.TextToCriptoHex(QStringLiteral("xy")), QStringLiteral("3A3B"));
    EXPECT_EQ(cripto.CriptoHexToText(QStringLiteral("3a3b")), QStringLiteral("xy"));
    // A single character that is no hexadecimal digit empties the whole result.
    EXPECT_EQ(cripto.CriptoHexToText(QStringLiteral("3G3B")), QString());
}

TEST(Criptografa, SaltedFormDiffersEachTimeAndIsUndone) {
    TEvCriptografa cripto;
    QString text;
    for (int c = 1; c <= 254; ++c) text += QChar(static_cast<char16_t>(c));
    QStringList seen;
    for (int i = 0; i < 20; ++i) {
        const QString salted = cripto.TextToCripto128(text);
        // The salted form carries one character more than the text before the hexadecimal step:
        // 254 characters give 2 * 255 = 510 digits.
        EXPECT_EQ(salted.size(), 2 * (text.size() + 1));
        EXPECT_EQ(cripto.Cripto128ToText(salted), text);
        seen << salted;
    }
    seen.removeDuplicates();
    // Two runs may give the same result, so the twenty need only hold two different ones.
    EXPECT_GT(seen.size(), 1);

    EXPECT_EQ(cripto.TextToCripto128(QStringLiteral("   ")), QString());
    EXPECT_EQ(cripto.Cripto128ToText(QString()), QString());
    cripto.setKey(QStringLiteral(" "));
    EXPECT_EQ(cripto.TextToCripto128(QStringLiteral("abc")), QString());
}

TEST(Criptografa, PropertiesStayInStep) {
    TEvCriptografa cripto;
    cripto.setText(QStringLiteral("SENHA"));
    EXPECT_EQ(cripto.CriptoBin(), cripto.TextToCriptoBin(QStringLiteral("SENHA")));
    EXPECT_EQ(cripto.CriptoHex(), cripto.TextToCriptoHex(QStringLiteral("SENHA")));

    const QString hex = cripto.CriptoHex();
    // No key is set on the new objects, so they share the default key with cripto and can decode
    // its output.
    TEvCriptografa other;
    other.setCriptoHex(hex);
    EXPECT_EQ(other.Text(), QStringLiteral("SENHA"));
    EXPECT_EQ(other.CriptoBin(), cripto.CriptoBin());
    TEvCriptografa third;
    third.setCriptoBin(cripto.CriptoBin());
    EXPECT_EQ(third.Text(), QStringLiteral("SENHA"));
    EXPECT_EQ(third.CriptoHex(), hex);

    // A new key makes the stored forms stale, and the three are cleared together.
    cripto.setKey(QStringLiteral("outra"));
    EXPECT_TRUE(cripto.Text().isEmpty());
    EXPECT_TRUE(cripto.CriptoBin().isEmpty());
    EXPECT_TRUE(cripto.CriptoHex().isEmpty());
}

}  // namespace
