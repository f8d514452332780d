/*
 * Computes the sizes and the fill of a gauge face and keeps the settings behind them within their
 * limits. The free functions are plain arithmetic, and the model feeds them its own fields. A
 * setter stores a value only when it is new and in range, and its answer tells the caller whether
 * anything changed. The range setters keep minValue_ below maxValue_, which the clamp in
 * setProgress relies on.
 */
#include "controls/gauge_model.h"

#include <algorithm>
#include <cmath>

namespace controls {

namespace gauge {

int Inset(TEvGaugeBevel bevel, GaugeBorder border, int margin) {
    return (bevel == TEvGaugeBevel::None ? 0 : 1) + (border == GaugeBorder::Single ? 1 : 0) + margin;
}

int BoxWidth(int clientWidth, int inset, int boxSpace, int boxNumber) {
    if (boxNumber <= 0) return 0;
    const int room = clientWidth - 2 * inset - boxSpace * (boxNumber - 1);
    if (room <= 0) return 0;
    // Rounding up can make the boxes need more than the client width: width 200, inset 2, space 1
    // and 20 boxes leave 177, so each box gets 9 and the whole takes 203.
    const int width = room / boxNumber + (room % boxNumber > 0 ? 1 : 0);
    return std::min(width, 255);
}

float Fraction(int progress, int minValue, int maxValue) {
    if (maxValue <= minValue) return 0.0f;
    // Subtracting as double keeps bounds far apart from overflowing int.
    const float f = static_cast<float>(static_cast<double>(progress) - minValue) /
                    static_cast<float>(static_cast<double>(maxValue) - minValue);
    // The range setters leave progress_ alone, so it can lie outside a range that was changed
    // after it.
    return std::clamp(f, 0.0f, 1.0f);
}

int RoundHalfEven(float value) {
    // std::nearbyint follows the default rounding mode, which is to nearest, halves to even.
    return static_cast<int>(std::nearbyint(value));
}

int BoxesDrawn(float fraction, int boxNumber) {
    return RoundHalfEven(fraction * boxNumber);
}

int FilledWidth(int fullWidth, float fraction) {
    return RoundHalfEven(static_cast<float>(fullWidth) * fraction);
}

QString PercentText(float fraction) {
    return QString::number(RoundHalfEven(fraction * 100.0f)) + u'%';
}

}  // namespace gauge

bool GaugeModel::setAutoSize(bool value) {
    if (value == autoSize_) return false;
    autoSize_ = value;
    return true;
}

bool GaugeModel::setBevelStyle(TEvGaugeBevel value) {
    if (value == bevelStyle_) return false;
    bevelStyle_ = value;
    return true;
}

bool GaugeModel::setBorderStyle(GaugeBorder value) {
    if (value == borderStyle_) return false;
    borderStyle_ = value;
    return true;
}

bool GaugeModel::setBoxNumber(int value, int controlWidth) {
    if (value == boxNumber_ || value < 2 || value > 100) return false;
    // Stored before the fit because boxWidth() divides by boxNumber_.
    boxNumber_ = value;
    if (!autoSize_) {
        // Fit the number to the width with the new number's box width.
        const int step = boxWidth(controlWidth) + boxSpace_;
        // With 30 boxes asked for, width 200, inset 2 and space 1, a box is 6 wide and the step 7;
        // the room of 196 then holds 28, which is the number stored.
        const int room = controlWidth - 2 * inset();
        if (room > 0) {
            const int fitted = room / step + (room % step > 0 ? 1 : 0);
            boxNumber_ = std::clamp(fitted, 2, 100);
        }
    }
    return true;
}

bool GaugeModel::setBoxSpace(int value) {
    if (value == boxSpace_ || value < 1 || value > 10) return false;
    boxSpace_ = value;
    return true;
}

bool GaugeModel::setGaugeStyle(TEvGaugeStyle value) {
    if (value == style_) return false;
    style_ = value;
    return true;
}

bool GaugeModel::setMargin(int value) {
    if (value == margin_ || value < 0 || value > 9) return false;
    margin_ = value;
    return true;
}

bool GaugeModel::setMaxValue(int value) {
    if (value == maxValue_ || value <= minValue_) return false;
    maxValue_ = value;
    return true;
}

bool GaugeModel::setMinValue(int value) {
    if (value == minValue_ || value >= maxValue_) return false;
    minValue_ = value;
    return true;
}

bool GaugeModel::setProgress(int value) {
    const int clamped = std::clamp(value, minValue_, maxValue_);
    if (clamped == progress_) return false;
    progress_ = clamped;
    return true;
}

bool GaugeModel::setShowPercent(bool value) {
    if (value == showPercent_) return false;
    showPercent_ = value;
    return true;
}

// The new minimum is checked against the maximum still in force, so the order matters. Progress 0
// is clamped too: Initialize(10, 50) on the default range ends with progress 10.
void GaugeModel::Initialize(int minValue, int maxValue) {
    setMinValue(minValue);
    setMaxValue(maxValue);
    setProgress(0);
}

int GaugeModel::boxWidth(int clientWidth) const {
    return gauge::BoxWidth(clientWidth, inset(), boxSpace_, boxNumber_);
}

std::optional<QSize> GaugeModel::autoSized(QSize client, bool widthFree, QSize imageSize) const {
    const int in = inset();
    if (style_ == TEvGaugeStyle::Boxes && widthFree) {
        // The result is stable: a client 200 wide becomes 203 with the default settings, and 203
        // gives 203 again. autoSize_ is not consulted here.
        const int width = boxWidth(client.width()) * boxNumber_ + 2 * in + boxSpace_ * (boxNumber_ - 1);
        return QSize(width, client.height());
    }
    if (style_ == TEvGaugeStyle::Image && !imageSize.isEmpty())
        return QSize(imageSize.width() + 2 * in, imageSize.height() + 2 * in);
    return std::nullopt;
}

}  // namespace controls
