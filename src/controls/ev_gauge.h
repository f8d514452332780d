#pragma once

#include "controls/gauge_model.h"

#include <QColor>
#include <QImage>
#include <QWidget>

namespace controls {

// Progress gauge drawn as a row of boxes, a solid bar or a cut-out of a picture, with an optional
// percentage. Settings and their rules live in GaugeModel; this widget re-sizes and paints.
class TEvGauge : public QWidget {
    Q_OBJECT
  public:
    explicit TEvGauge(QWidget* parent = nullptr);

    const GaugeModel& model() const { return model_; }

    bool AutoSize() const { return model_.AutoSize(); }
    TEvGaugeBevel BevelStyle() const { return model_.BevelStyle(); }
    GaugeBorder BorderStyle() const { return model_.BorderStyle(); }
    QColor BoxColor() const { return boxColor_; }
    int BoxNumber() const { return model_.BoxNumber(); }
    int BoxSpace() const { return model_.BoxSpace(); }
    TEvGaugeStyle GaugeStyle() const { return model_.GaugeStyle(); }
    const QImage& Image() const { return image_; }
    int Margin() const { return model_.Margin(); }
    int MaxValue() const { return model_.MaxValue(); }
    int MinValue() const { return model_.MinValue(); }
    int Progress() const { return model_.Progress(); }
    bool ShowPercent() const { return model_.ShowPercent(); }
    QColor Color() const { return color_; }
    QColor FontColor() const { return fontColor_; }

    void setAutoSize(bool value);
    void setBevelStyle(TEvGaugeBevel value);
    void setBorderStyle(GaugeBorder value);
    void setBoxColor(const QColor& value);
    void setBoxNumber(int value);
    void setBoxSpace(int value);
    void setGaugeStyle(TEvGaugeStyle value);
    void setImage(const QImage& value);
    void setMargin(int value);
    void setMaxValue(int value);
    void setMinValue(int value);
    // Clamped to the range; a new value is drawn at once.
    void setProgress(int value);
    void setShowPercent(bool value);
    void setColor(const QColor& value);
    void setFontColor(const QColor& value);

    // Progress + value (clamped), drawn at once.
    void Add(int value);
    // MinValue, MaxValue and Progress 0, each by its own rule, drawn at once.
    void Initialize(int minValue, int maxValue);

    // The face as drawn inside the frame (size: client size minus the insets on both sides).
    QImage renderFace() const;

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void adjustSize();
    void changed(bool stored, bool resize);

    GaugeModel model_;
    QColor boxColor_;
    QColor color_;
    QColor fontColor_;
    QImage image_;
};

}  // namespace controls
