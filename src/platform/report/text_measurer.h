#pragma once

#include "platform/report/report_def.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class QFontMetricsF;

namespace report {

// Measures text in millimetres so the generator can wrap memos and size bands without a device.
class TextMeasurer {
  public:
    virtual ~TextMeasurer() = default;
    virtual double textWidth(const QString& text, const FontDef& font) const = 0;
    virtual double lineHeight(const FontDef& font) const = 0;
    // Word wrap to `width`; explicit line breaks kept; words longer than a line are cut, except a
    // number (isNumberText), which keeps a line of its own, whole, even wider than `width`.
    QStringList wrap(const QString& text, const FontDef& font, double width) const;
};

// Amounts, codes, dates and document numbers: digits with their separators and signs. Split in
// two, such a text would read as two numbers.
bool isNumberText(QStringView text);

// Every character has the same advance (half the font size); no font files needed.
// Deterministic: for tests of the page model.
class FixedTextMeasurer : public TextMeasurer {
  public:
    double textWidth(const QString& text, const FontDef& font) const override;
    double lineHeight(const FontDef& font) const override;
};

// Real font metrics (DejaVu and the system's fonts), measured at 1200 dpi. Needs a QGuiApplication.
class FontTextMeasurer : public TextMeasurer {
  public:
    FontTextMeasurer();
    ~FontTextMeasurer() override;
    double textWidth(const QString& text, const FontDef& font) const override;
    double lineHeight(const FontDef& font) const override;

  private:
    const QFontMetricsF& metrics(const FontDef& font) const;
    struct Cache;
    std::unique_ptr<Cache> cache_;
};

}  // namespace report
