/*
 * Scrambles text by reversing it and XORing each character with a key character plus its position.
 * XOR undoes itself, so decoding runs the same stream first and reverses afterwards. The setters
 * of the three kept forms store the value they are given and derive the other two from it under
 * the current key. The salted form stands apart: it chains each output value into the next and is
 * not kept.
 */
#include "controls/ev_criptografa.h"

#include <QRandomGenerator>

#include <algorithm>

namespace controls {

namespace {

const QString kHex = QStringLiteral("0123456789ABCDEF");

QString Hex2(int value) {
    return QString::asprintf("%02x", value);
}

// Value of two hexadecimal digits, -1 when they are not.
int HexPair(QStringView text) {
    // Upper-casing lets the lower-case digits written by Hex2 be read back: "2f" gives 2 * 16 + 15
    // = 47. The caller must pass two characters.
    const int hi = kHex.indexOf(text[0].toUpper());
    const int lo = kHex.indexOf(text[1].toUpper());
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

QString Reversed(const QString& text) {
    QString r = text;
    std::reverse(r.begin(), r.end());
    return r;
}

}  // namespace

const QString TEvCriptografa::kDefaultKey = QStringLiteral("#$%&");

TEvCriptografa::TEvCriptografa(QObject* parent) : QObject(parent), key_(kDefaultKey) {}

void TEvCriptografa::setKey(const QString& value) {
    if (value == key_) return;
    key_ = value;
    text_.clear();
    criptoBin_.clear();
    criptoHex_.clear();
}

void TEvCriptografa::setText(const QString& value) {
    if (value == text_) return;
    text_ = value;
    criptoBin_ = TextToCriptoBin(text_);
    criptoHex_ = TextToCriptoHex(text_);
}

void TEvCriptografa::setCriptoBin(const QString& value) {
    if (value == criptoBin_) return;
    criptoBin_ = value;
    text_ = CriptoBinToText(criptoBin_);
    criptoHex_ = TextToCriptoHex(text_);
}

void TEvCriptografa::setCriptoHex(const QString& value) {
    if (value == criptoHex_) return;
    criptoHex_ = value;
    text_ = CriptoHexToText(criptoHex_);
    criptoBin_ = TextToCriptoBin(text_);
}

QString TEvCriptografa::xorStream(const QString& text) const {
    if (key_.isEmpty()) return text;
    const int length = static_cast<int>(key_.size());
    QString out = text;
    for (int p = 1; p <= out.size(); ++p) {
        const int k = key_[p % length].unicode();  // key position (p mod L) + 1, counted from 1
        const int m = (k + p) % 256;
        // With the key "#$%&" the first character uses '$' (36) plus position 1, so it is XORed
        // with 37; the fourth wraps round to '#' (35) and uses 39.
        out[p - 1] = QChar(static_cast<char16_t>(out[p - 1].unicode() ^ m));
    }
    return out;
}

QString TEvCriptografa::TextToCriptoBin(const QString& text) const {
    return xorStream(Reversed(text));
}

QString TEvCriptografa::CriptoBinToText(const QString& text) const {
    return Reversed(xorStream(text));
}

QString TEvCriptografa::TextToCriptoHex(const QString& text) const {
    QString out;
    for (const QChar c : TextToCriptoBin(text)) {
        const int low = c.unicode() % 256;
        out += kHex[low / 16];
        out += kHex[low % 16];
    }
    return out;
}

QString TEvCriptografa::CriptoHexToText(const QString& text) const {
    QString bin;
    for (int i = 0; i + 1 < text.size(); i += 2) {
        const int value = HexPair(QStringView(text).mid(i, 2));
        if (value < 0) return {};
        bin += QChar(static_cast<char16_t>(value));
    }
    return CriptoBinToText(bin);
}

QString TEvCriptografa::TextToCripto128(const QString& text) const {
    if (text.trimmed().isEmpty() || key_.trimmed().isEmpty()) return {};
    int r = static_cast<int>(QRandomGenerator::global()->bounded(256));
    QString out = Hex2(r);
    int k = 0;
    for (const QChar c : text) {
        // With salt 10, key character '#' (35) and text 'A' (65): (10 + 65) % 255 = 75, and 75 ^
        // 35 = 104, written as "68". That 104 then takes the place of the salt for the next
        // character.
        r = ((r + c.unicode()) % 255) ^ key_[k].unicode();
        out += Hex2(r);
        k = (k + 1) % key_.size();
    }
    return out;
}

QString TEvCriptografa::Cripto128ToText(const QString& text) const {
    if (text.trimmed().isEmpty() || key_.trimmed().isEmpty() || text.size() < 2) return {};
    int a = HexPair(QStringView(text).mid(0, 2));
    if (a < 0) return {};
    QString out;
    int k = 0;
    // Pairs from the third character while the start stays below the length.
    for (int i = 2; i + 1 < text.size(); i += 2) {
        const int b = HexPair(QStringView(text).mid(i, 2));
        if (b < 0) return {};
        const int c = b ^ key_[k].unicode();
        k = (k + 1) % key_.size();
        // Undoes the sum modulo 255. With a = 10 and c = 75 the character is 65; with a = 200 and
        // c = 45 the sum had wrapped, so 45 - 200 + 255 = 100.
        out += QChar(static_cast<char16_t>(a < c ? c - a : c - a + 255));
        a = b;
    }
    return out;
}

}  // namespace controls
