/*
 * Paints a progress gauge from the state held in a GaugeModel. A setter hands its value to the
 * model, and the answer decides whether the widget is fitted to a new size and painted again. Most
 * changes wait for the next paint event, while progress is painted at once. The frame goes
 * straight onto the widget and the face is rendered into an image that is placed inside the
 * insets.
 */
#include "controls/ev_gauge.h"

#include "controls/tcolor.h"

#include <QPainter>
#include <QResizeEvent>

namespace controls {

TEvGauge::TEvGauge(QWidget* parent)
    : QWidget(parent),
      boxColor_(FromTColor(0x800000)),
      color_(palette().color(QPalette::Button)),
      fontColor_(Qt::white) {
    // The model fits the size starting from the present one, so a size is set before the first
    // fitting.
    resize(200, 18);
    adjustSize();
}

// With stored false nothing has changed and nothing is painted. The size is fitted before the
// update, so the paint uses the new one.
void TEvGauge::changed(bool stored, bool resize) {
    if (!stored) return;
    if (resize) adjustSize();
    update();
}

void TEvGauge::adjustSize() {
    if (!model_.AutoSize()) return;
    // The comparison with the present size ends the recursion: resize() leads to resizeEvent(),
    // which calls this method again.
    if (const auto wanted = model_.autoSized(size(), true, image_.size()); wanted && *wanted != size())
        resize(*wanted);
}

void TEvGauge::setAutoSize(bool value) {
    // The value doubles as the resize flag, so the size is fitted when AutoSize is switched on and
    // left alone when it is switched off.
    changed(model_.setAutoSize(value), value);
}
void TEvGauge::setBevelStyle(TEvGaugeBevel value) {
    changed(model_.setBevelStyle(value), true);
}
void TEvGauge::setBorderStyle(GaugeBorder value) {
    changed(model_.setBorderStyle(value), true);
}
void TEvGauge::setBoxNumber(int value) {
    changed(model_.setBoxNumber(value, width()), true);
}
void TEvGauge::setBoxSpace(int value) {
    changed(model_.setBoxSpace(value), true);
}
void TEvGauge::setGaugeStyle(TEvGaugeStyle value) {
    changed(model_.setGaugeStyle(value), true);
}
void TEvGauge::setMargin(int value) {
    changed(model_.setMargin(value), true);
}
void TEvGauge::setMaxValue(int value) {
    changed(model_.setMaxValue(value), false);
}
void TEvGauge::setMinValue(int value) {
    changed(model_.setMinValue(value), false);
}
void TEvGauge::setShowPercent(bool value) {
    changed(model_.setShowPercent(value), false);
}

void TEvGauge::setImage(const QImage& value) {
    // A deep copy, so the gauge does not depend on a pixel buffer the caller may own.
    image_ = value.copy();
    changed(true, true);
}

void TEvGauge::setBoxColor(const QColor& value) {
    if (value == boxColor_) return;
    boxColor_ = value;
    update();
}

void TEvGauge::setColor(const QColor& value) {
    if (value == color_) return;
    color_ = value;
    update();
}

void TEvGauge::setFontColor(const QColor& value) {
    if (value == fontColor_) return;
    fontColor_ = value;
    update();
}

void TEvGauge::setProgress(int value) {
    // repaint() draws before it returns, so the gauge moves even while a long loop keeps events
    // from being handled.
    if (model_.setProgress(value)) repaint();
}

void TEvGauge::Add(int value) {
    model_.Add(value);
    repaint();
}

void TEvGauge::Initialize(int minValue, int maxValue) {
    model_.Initialize(minValue, maxValue);
    repaint();
}

QSize TEvGauge::sizeHint() const {
    if (model_.AutoSize())
        if (const auto wanted = model_.autoSized(size(), true, image_.size())) return *wanted;
    return QSize(200, 18);
}

void TEvGauge::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    adjustSize();
}

QImage TEvGauge::renderFace() const {
    // An inset of 2 in a 200 x 18 widget leaves a face of 196 x 14. With no room left the result
    // is a null image, which paintEvent() skips.
    const int in = model_.inset();
    const QSize faceSize(width() - 2 * in, height() - 2 * in);
    if (faceSize.isEmpty()) return {};
    QImage face(faceSize, QImage::Format_ARGB32_Premultiplied);
    face.fill(color_);

    QPainter p(&face);
    const float fraction = model_.fraction();
    switch (model_.GaugeStyle()) {
        case TEvGaugeStyle::Boxes: {
            const int boxWidth = model_.boxWidth(width());
            const int count = model_.boxesDrawn();
            for (int i = 0; i < count; ++i)
                p.fillRect(i * (boxWidth + model_.BoxSpace()), 0, boxWidth, face.height(), boxColor_);
            break;
        }
        case TEvGaugeStyle::Bar:
            p.fillRect(0, 0, gauge::FilledWidth(face.width(), fraction), face.height(), boxColor_);
            break;
        case TEvGaugeStyle::Image: {
            const int filled = gauge::FilledWidth(face.width(), fraction);
            if (!image_.isNull() && filled > 0) {
                // The fraction that cuts the face also cuts the picture, so more progress uncovers
                // more of it instead of squeezing the whole picture into the filled part.
                const QRect source(0, 0, gauge::FilledWidth(image_.width(), fraction), image_.height());
                p.drawImage(QRect(0, 0, filled, face.height()), image_, source);
            }
            break;
        }
    }
    if (model_.ShowPercent()) {
        p.setFont(font());
        p.setPen(fontColor_);
        p.drawText(face.rect(), Qt::AlignCenter, gauge::PercentText(fraction));
    }
    return face;
}

void TEvGauge::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(this);
    p.fillRect(rect(), color_);
    QRect r = rect();
    if (model_.BorderStyle() == GaugeBorder::Single) {
        p.setPen(palette().color(QPalette::WindowText));
        // A one-pixel pen covers one pixel beyond the rectangle's width and height, hence the -1
        // to stay inside the widget.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
    }
    if (model_.BevelStyle() != TEvGaugeBevel::None) {
        const QColor shadow = palette().color(QPalette::Dark);
        const QColor light = palette().color(QPalette::Light);
        const bool lowered = model_.BevelStyle() == TEvGaugeBevel::Lowered;
        p.setPen(lowered ? shadow : light);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(lowered ? light : shadow);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
    const QImage face = renderFace();
    if (!face.isNull()) p.drawImage(model_.inset(), model_.inset(), face);
}

}  // namespace controls
