#include "win1252.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace db {
namespace {

// Code points of bytes 0x80..0x9F; 0 marks the five bytes that Windows-1252 leaves undefined
// (they map to the C1 control of the same value, as Windows' own conversion does).
constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char16_t decodeByte(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F) {
        const char16_t c = kHigh[b - 0x80];
        return c ? c : char16_t(b);
    }
    return char16_t(b);
}

// Returns the byte for a code point, or -1 when it has none.
int encodeChar(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c || (kHigh[i] == 0 && c == 0x80 + i)) return 0x80 + i;
    return -1;
}

}  // namespace

QString fromWin1252(const char* data, qsizetype size) {
    QString out(size, Qt::Uninitialized);
    QChar* dst = out.data();
    for (qsizetype i = 0; i < size; ++i) dst[i] = QChar(decodeByte(static_cast<unsigned char>(data[i])));
    return out;
}

bool appendWin1252(QStringView text, QByteArray& out) {
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char* dst = out.data() + start;
    const char16_t* src = text.utf16();
    qsizetype n = 0;
    bool ok = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Runs of ASCII, the bulk of an export line, four characters at a time.
        while (i + 4 <= text.size()) {
            std::uint64_t quatro;
            std::memcpy(&quatro, src + i, sizeof quatro);
            if (quatro & 0xFF80FF80FF80FF80ull) break;
            dst[n] = char(src[i]);
            dst[n + 1] = char(src[i + 1]);
            dst[n + 2] = char(src[i + 2]);
            dst[n + 3] = char(src[i + 3]);
            n += 4;
            i += 4;
        }
        if (i >= text.size()) break;
        const char16_t c = text[i].unicode();
        int b = c < 0x80 ? int(c) : encodeChar(c);
        if (b < 0) {
            ok = false;
            b = '?';
            // A surrogate pair is one character: one '?' for both halves.
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
        }
        dst[n++] = char(b);
    }
    out.truncate(start + n);
    return ok;
}

QByteArray toWin1252(QStringView text, bool* lossless) {
    QByteArray out;
    const bool ok = appendWin1252(text, out);
    if (lossless) *lossless = ok;
    return out;
}

bool isWin1252(QStringView text) {
    for (QChar c : text)
        if (encodeChar(c.unicode()) < 0) return false;
    return true;
}

}  // namespace db
