#pragma once

#include <QSize>
#include <QString>

#include <optional>

namespace controls {

enum class TEvGaugeBevel { Lowered, None, Raised };
enum class GaugeBorder { None, Single };
enum class TEvGaugeStyle { Boxes, Bar, Image };

// Geometry of the gauge face, as plain functions of its settings.
namespace gauge {

// Distance from the control's edge to the face: bevel (1), single border (1) and margin.
int Inset(TEvGaugeBevel bevel, GaugeBorder border, int margin);
// Width of one box for a client width: the room left after the insets and the spaces, divided
// among the boxes and rounded up; kept within one byte (0..255).
int BoxWidth(int clientWidth, int inset, int boxSpace, int boxNumber);
// Share of the range that the progress covers, 0..1 (single precision).
float Fraction(int progress, int minValue, int maxValue);
// Integer nearest to value, halves to even.
int RoundHalfEven(float value);
// Number of boxes drawn for a fraction.
int BoxesDrawn(float fraction, int boxNumber);
// Width of the bar (or of the image cut-out) drawn over a face or image of the given width.
int FilledWidth(int fullWidth, float fraction);
// The percentage text, e.g. "50%".
QString PercentText(float fraction);

}  // namespace gauge

// Settings of TEvGauge and their rules, without any widget: out-of-range values are ignored,
// Progress is clamped to the range. Setters answer whether the value was stored (a new value
// within range); the widget then re-sizes and repaints as each property asks.
class GaugeModel {
  public:
    bool AutoSize() const { return autoSize_; }
    TEvGaugeBevel BevelStyle() const { return bevelStyle_; }
    GaugeBorder BorderStyle() const { return borderStyle_; }
    int BoxNumber() const { return boxNumber_; }
    int BoxSpace() const { return boxSpace_; }
    TEvGaugeStyle GaugeStyle() const { return style_; }
    int Margin() const { return margin_; }
    int MaxValue() const { return maxValue_; }
    int MinValue() const { return minValue_; }
    int Progress() const { return progress_; }
    bool ShowPercent() const { return showPercent_; }

    bool setAutoSize(bool value);
    bool setBevelStyle(TEvGaugeBevel value);
    bool setBorderStyle(GaugeBorder value);
    // 2..100. Without AutoSize the stored number is then fitted to the control width.
    bool setBoxNumber(int value, int controlWidth);
    bool setBoxSpace(int value);  // 1..10
    bool setGaugeStyle(TEvGaugeStyle value);
    bool setMargin(int value);    // 0..9
    bool setMaxValue(int value);  // above MinValue
    bool setMinValue(int value);  // below MaxValue
    bool setProgress(int value);  // clamped; true when the clamped value differs
    bool setShowPercent(bool value);
    // Progress + value, clamped.
    bool Add(int value) { return setProgress(progress_ + value); }
    // MinValue, then MaxValue, then Progress 0, each by its own rule.
    void Initialize(int minValue, int maxValue);

    int inset() const { return gauge::Inset(bevelStyle_, borderStyle_, margin_); }
    int boxWidth(int clientWidth) const;
    float fraction() const { return gauge::Fraction(progress_, minValue_, maxValue_); }
    int boxesDrawn() const { return gauge::BoxesDrawn(fraction(), boxNumber_); }
    // Size that AutoSize asks for, or nothing when it leaves the size alone. widthFree is false
    // when the control's width is set by its placement (stretched across its parent).
    std::optional<QSize> autoSized(QSize client, bool widthFree, QSize imageSize) const;

  private:
    bool autoSize_ = true;
    TEvGaugeBevel bevelStyle_ = TEvGaugeBevel::Lowered;
    GaugeBorder borderStyle_ = GaugeBorder::None;
    int boxNumber_ = 20;
    int boxSpace_ = 1;
    TEvGaugeStyle style_ = TEvGaugeStyle::Boxes;
    int margin_ = 1;
    int maxValue_ = 100;
    int minValue_ = 0;
    int progress_ = 20;
    bool showPercent_ = false;
};

}  // namespace controls
