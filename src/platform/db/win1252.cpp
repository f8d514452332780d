#include "win1252.h"

#include <algorithm>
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

// The code point at `i` and how many UTF-16 units it takes (a lone surrogate half is one unit).
char32_t codePointAt(QStringView text, qsizetype i, qsizetype* units) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(c, text[i + 1]);
    }
    *units = 1;
    return c.unicode();
}

bool hasWin1252Form(char32_t c) {
    return c <= 0xFFFF && encodeChar(char16_t(c)) >= 0;
}

// Characters a message box shows as nothing or as a blank: named by their code instead.
bool invisible(char32_t c) {
    switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
        case QChar::Separator_Space:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
        case QChar::Mark_NonSpacing:
        case QChar::Mark_Enclosing:
            return true;
        default:
            return false;
    }
}

// A long text is quoted by the stretch around its first character without a Windows-1252 form.
constexpr qsizetype kQuotedWhole = 100;
constexpr qsizetype kQuotedAround = 40;

QString quoted(QStringView text) {
    if (text.size() <= kQuotedWhole) return text.toString();
    qsizetype first = 0;
    for (qsizetype i = 0, n = 0; i < text.size(); i += n)
        if (!hasWin1252Form(codePointAt(text, i, &n))) {
            first = i;
            break;
        }
    qsizetype from = std::max<qsizetype>(0, first - kQuotedAround);
    qsizetype to = std::min<qsizetype>(text.size(), first + kQuotedAround);
    // Never half of a surrogate pair at either end.
    if (from > 0 && text[from].isLowSurrogate()) --from;
    if (to < text.size() && text[to].isLowSurrogate()) ++to;
    QString r;
    if (from > 0) r += QChar(0x2026);
    r += text.mid(from, to - from);
    if (to < text.size()) r += QChar(0x2026);
    return r;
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

QStringList charactersOutsideWin1252(QStringView text) {
    QStringList names;
    for (qsizetype i = 0, n = 0; i < text.size(); i += n) {
        const char32_t c = codePointAt(text, i, &n);
        if (hasWin1252Form(c)) continue;
        const QString name = invisible(c)
                                 ? QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper()
                                 : u'"' + text.mid(i, n).toString() + u'"';
        if (!names.contains(name)) names << name;
    }
    return names;
}

QString outsideWin1252Message(QStringView text, const QString& holder, const QString& depois) {
    // The box stays the size of a screen whatever the text: at most this many characters named.
    constexpr qsizetype kNamed = 10;
    QStringList names = charactersOutsideWin1252(text);
    const qsizetype total = names.size();
    const bool one = total == 1;
    if (total > kNamed) {
        names = names.mid(0, kNamed);
        names << QStringLiteral("… (%1 ao todo)").arg(total);
    }
    QString r = QStringLiteral("O texto \"%1\" tem %2 que %3 não guarda: %4.")
                    .arg(quoted(text), one ? QStringLiteral("um caractere") : QStringLiteral("caracteres"),
                         holder, names.join(QStringLiteral(", ")));
    if (!depois.isEmpty()) r += (one ? QStringLiteral(" Troque-o ") : QStringLiteral(" Troque-os ")) + depois;
    return r;
}

QString composedForWin1252(const QString& text) {
    if (isWin1252(text)) return text;
    return text.normalized(QString::NormalizationForm_C);
}

QString withWin1252Substitutes(QStringView text) {
    QString r;
    r.reserve(text.size());
    for (qsizetype i = 0, n = 0; i < text.size(); i += n) {
        const char32_t c = codePointAt(text, i, &n);
        if (hasWin1252Form(c))
            r += text[i];
        else
            r += u'?';
    }
    return r;
}

}  // namespace db
