/*
 * Splits text into lines that fit a width in millimetres and supplies the measures that decide it.
 * The wrapping is shared and asks the virtual textWidth alone, so the breaks follow whichever
 * measurer runs it. One measurer computes from the font size, the other takes Qt metrics built for
 * a 1200 dpi image and turns dots back into millimetres.
 */
#include "platform/report/text_measurer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>

#include <map>
#include <tuple>

namespace report {

namespace {
constexpr double kMmPerPoint = 25.4 / 72.0;
constexpr int kMeasureDpi = 1200;
}  // namespace

bool isNumberText(QStringView text) {
    bool digit = false;
    for (const QChar c : text) {
        if (c.isDigit())
            digit = true;
        else if (!QStringView(u".,-+/()%$R: ").contains(c))
            return false;
    }
    // Separators alone ("--" or an empty text) are not a number; "R$ 1.234,56" is, while "12A"
    // fails at the letter.
    return digit;
}

QStringList TextMeasurer::wrap(const QString& text, const FontDef& font, double width) const {
    QStringList out;
    const QStringList paragraphs =
        QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    for (const QString& para : paragraphs) {
        // A width of zero or less turns wrapping off, and the paragraph goes out whole.
        if (width <= 0 || textWidth(para, font) <= width) {
            out << para;
            continue;
        }
        QString line;
        const QStringList words = para.split(u' ');
        for (int wi = 0; wi < words.size(); ++wi) {
            QString word = words[wi];
            const QString candidate = line.isEmpty() ? word : line + u' ' + word;
            if (textWidth(candidate, font) <= width) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty()) {
                out << line;
                line.clear();
            }
            // A word wider than the line is cut where it stops fitting; a number is not cut.
            while (!isNumberText(word) && textWidth(word, font) > width && word.size() > 1) {
                // Starting at 1 takes a character even when none fits, so the loop ends. At 10 pt
                // the fixed measurer gives 1.76 mm a character: "abcde" in 5 mm becomes "ab", "cd"
                // and a remaining "e".
                int n = 1;
                while (n < word.size() && textWidth(word.left(n + 1), font) <= width) ++n;
                out << word.left(n);
                word = word.mid(n);
            }
            // The remainder opens the next line, so following words may still join it.
            line = word;
        }
        out << line;
    }
    return out;
}

double FixedTextMeasurer::textWidth(const QString& text, const FontDef& font) const {
    return text.size() * font.size * 0.5 * kMmPerPoint;
}

double FixedTextMeasurer::lineHeight(const FontDef& font) const {
    return font.size * 1.2 * kMmPerPoint;
}

struct FontTextMeasurer::Cache {
    QImage device{1, 1, QImage::Format_RGB32};
    std::map<std::tuple<QString, double, bool, bool, bool>, std::unique_ptr<QFontMetricsF>> metrics;
};

FontTextMeasurer::FontTextMeasurer() : cache_(std::make_unique<Cache>()) {
    const int dpm = static_cast<int>(kMeasureDpi / 0.0254 + 0.5);
    cache_->device.setDotsPerMeterX(dpm);
    cache_->device.setDotsPerMeterY(dpm);
}

FontTextMeasurer::~FontTextMeasurer() = default;

const QFontMetricsF& FontTextMeasurer::metrics(const FontDef& f) const {
    auto key = std::make_tuple(f.family, f.size, f.bold, f.italic, f.underline);
    // The key must hold each property the QFont below is built from, or two different fonts would
    // share one set of metrics.
    auto& slot = cache_->metrics[key];
    if (!slot) {
        QFont font(f.family);
        font.setPointSizeF(f.size);
        font.setBold(f.bold);
        font.setItalic(f.italic);
        font.setUnderline(f.underline);
        slot = std::make_unique<QFontMetricsF>(font, &cache_->device);
    }
    return *slot;
}

double FontTextMeasurer::textWidth(const QString& text, const FontDef& font) const {
    return metrics(font).horizontalAdvance(text) * 25.4 / kMeasureDpi;
}

double FontTextMeasurer::lineHeight(const FontDef& font) const {
    return metrics(font).lineSpacing() * 25.4 / kMeasureDpi;
}

}  // namespace report
