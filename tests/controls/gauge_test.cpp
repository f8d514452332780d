/*
 * Tests the gauge on three levels: the pure geometry functions, the GaugeModel that holds the
 * settings, and the TEvGauge widget that draws them. The model's setters return whether something
 * changed, and a rejected value leaves the old one in place. Box count, box width and total width
 * depend on each other, and AutoSize decides which of them gives way. The widget tests read
 * colours from renderFace(), so they check the drawn result without showing a window.
 */
#include "controls/ev_gauge.h"
#include "controls/gauge_model.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using controls::GaugeBorder;
using controls::GaugeModel;
using controls::TEvGaugeBevel;
using controls::TEvGaugeStyle;
namespace gauge = controls::gauge;

TEST(GaugeGeometry, InsetBoxWidthAndBoxesDrawn) {
    // The inset adds 1 for a bevel, 1 for a single border, and the margin: 1 + 0 + 1 = 2 here, and
    // 1 + 1 + 9 = 11 in the third case.
    EXPECT_EQ(gauge::Inset(TEvGaugeBevel::Lowered, GaugeBorder::None, 1), 2);
    EXPECT_EQ(gauge::Inset(TEvGaugeBevel::None, GaugeBorder::None, 0), 0);
    EXPECT_EQ(gauge::Inset(TEvGaugeBevel::Raised, GaugeBorder::Single, 9), 11);

    // 200 - 2*2 - 19 spaces = 177 over 20 boxes: 8 rest 17, rounded up to 9.
    EXPECT_EQ(gauge::BoxWidth(200, 2, 1, 20), 9);
    EXPECT_EQ(gauge::BoxWidth(203, 2, 1, 20), 9);     // 180 divides evenly
    // (10000 - 1) / 2 would be about 5000 before the limit applies.
    EXPECT_EQ(gauge::BoxWidth(10000, 0, 1, 2), 255);  // kept within one byte
    // 10 - 4 - 19 is negative, and the result stops at 0.
    EXPECT_EQ(gauge::BoxWidth(10, 2, 1, 20), 0);      // no room left

    // Halves round to even.
    EXPECT_EQ(gauge::BoxesDrawn(gauge::Fraction(1, 0, 4), 10), 2);  // 2.5
    EXPECT_EQ(gauge::BoxesDrawn(gauge::Fraction(3, 0, 4), 10), 8);  // 7.5
    EXPECT_EQ(gauge::BoxesDrawn(gauge::Fraction(20, 0, 100), 20), 4);
    // The arguments are value, minimum and maximum: (150 - 100) / (200 - 100) = 0.5, so half of
    // the 20 boxes are drawn.
    EXPECT_EQ(gauge::BoxesDrawn(gauge::Fraction(150, 100, 200), 20), 10);
    EXPECT_EQ(gauge::FilledWidth(195, gauge::Fraction(1, 0, 2)), 98);  // 97.5
    EXPECT_EQ(gauge::PercentText(gauge::Fraction(50, 0, 100)), QStringLiteral("50%"));
    EXPECT_EQ(gauge::PercentText(gauge::Fraction(1, 0, 3)), QStringLiteral("33%"));
}

TEST(GaugeModel, DefaultsAndIgnoredSettings) {
    GaugeModel m;
    EXPECT_TRUE(m.AutoSize());
    EXPECT_EQ(m.BevelStyle(), TEvGaugeBevel::Lowered);
    EXPECT_EQ(m.BorderStyle(), GaugeBorder::None);
    EXPECT_EQ(m.BoxNumber(), 20);
    EXPECT_EQ(m.BoxSpace(), 1);
    EXPECT_EQ(m.GaugeStyle(), TEvGaugeStyle::Boxes);
    EXPECT_EQ(m.Margin(), 1);
    EXPECT_EQ(m.MinValue(), 0);
    EXPECT_EQ(m.MaxValue(), 100);
    EXPECT_EQ(m.Progress(), 20);
    EXPECT_FALSE(m.ShowPercent());

    // The second argument is the control's width, which matters only when AutoSize is off.
    EXPECT_FALSE(m.setBoxNumber(1, 200));
    EXPECT_FALSE(m.setBoxNumber(101, 200));
    EXPECT_FALSE(m.setMargin(10));
    EXPECT_FALSE(m.setMargin(-1));
    EXPECT_FALSE(m.setBoxSpace(0));
    EXPECT_FALSE(m.setBoxSpace(11));
    EXPECT_FALSE(m.setMaxValue(0));    // not above MinValue
    EXPECT_FALSE(m.setMinValue(100));  // not below MaxValue
    EXPECT_FALSE(m.setProgress(20));   // same value
    EXPECT_EQ(m.BoxNumber(), 20);
    EXPECT_EQ(m.Margin(), 1);
    EXPECT_EQ(m.BoxSpace(), 1);
    EXPECT_EQ(m.MinValue(), 0);
    EXPECT_EQ(m.MaxValue(), 100);

    // The accepted ends of the ranges: 100 boxes, margins 9 and 0, spacing 10. One step beyond
    // each was refused above.
    EXPECT_TRUE(m.setBoxNumber(100, 200));
    EXPECT_TRUE(m.setMargin(9));
    EXPECT_TRUE(m.setMargin(0));
    EXPECT_TRUE(m.setBoxSpace(10));
    EXPECT_EQ(m.BoxNumber(), 100);
    EXPECT_EQ(m.Margin(), 0);
    EXPECT_EQ(m.BoxSpace(), 10);
}

TEST(GaugeModel, ProgressIsClampedToTheRange) {
    GaugeModel m;
    // With a range of 0 to 1 the face is either empty or full.
    ASSERT_TRUE(m.setMaxValue(1));
    ASSERT_TRUE(m.setProgress(0));
    EXPECT_EQ(m.boxesDrawn(), 0);  // empty face
    EXPECT_TRUE(m.setProgress(5));
    EXPECT_EQ(m.Progress(), 1);
    EXPECT_EQ(m.boxesDrawn(), 20);   // full
    EXPECT_FALSE(m.setProgress(7));  // clamps to the stored 1 again
    EXPECT_TRUE(m.setProgress(-3));
    EXPECT_EQ(m.Progress(), 0);

    // Add goes through the same clamping: 0 + 1 reaches the maximum, and adding 10 more leaves it
    // there.
    m.Add(1);
    EXPECT_EQ(m.Progress(), 1);
    m.Add(10);
    EXPECT_EQ(m.Progress(), 1);
}

TEST(GaugeModel, InitializeAppliesEachRuleInOrder) {
    GaugeModel m;
    // The minimum is applied first, against the old maximum, and is refused. The maximum is then
    // raised to 300 and the progress reset to 0. Setting the maximum first would have let the 200
    // in.
    m.Initialize(200, 300);  // 200 is not below the old maximum 100
    EXPECT_EQ(m.MinValue(), 0);
    EXPECT_EQ(m.MaxValue(), 300);
    EXPECT_EQ(m.Progress(), 0);

    m.Initialize(10, 50);
    EXPECT_EQ(m.MinValue(), 10);
    EXPECT_EQ(m.MaxValue(), 50);
    EXPECT_EQ(m.Progress(), 10);  // 0 clamped to the new minimum
}

TEST(GaugeModel, ProgressLeftOutsideANarrowedRangeDrawsAFullFaceAtMost) {
    GaugeModel m;
    ASSERT_TRUE(m.setProgress(80));
    ASSERT_TRUE(m.setMaxValue(40));  // Progress keeps 80
    EXPECT_EQ(m.Progress(), 80);
    // 80 / 40 would be 2; the fraction is limited to 1, so no more than the 20 existing boxes are
    // drawn.
    EXPECT_FLOAT_EQ(m.fraction(), 1.0f);
    EXPECT_EQ(m.boxesDrawn(), 20);
}

TEST(GaugeModel, BoxNumberFitsTheWidthWithoutAutoSize) {
    GaugeModel m;
    ASSERT_TRUE(m.setAutoSize(false));
    // Width 203, inset 2: 30 boxes would be 6 wide; 199 / (6 + 1) = 28.4, rounded up to 29.
    EXPECT_TRUE(m.setBoxNumber(30, 203));
    EXPECT_EQ(m.BoxNumber(), 29);

    GaugeModel a;  // with AutoSize the number stays and the width follows
    EXPECT_TRUE(a.setBoxNumber(30, 203));
    EXPECT_EQ(a.BoxNumber(), 30);
    // The width is 30 boxes of 6, the inset of 2 on both sides and 29 spaces, 213 in all; the
    // height is kept.
    EXPECT_EQ(a.autoSized(QSize(203, 18), true, {}), QSize(6 * 30 + 4 + 29, 18));
    EXPECT_EQ(a.autoSized(QSize(203, 18), false, {}), std::nullopt);
    ASSERT_TRUE(a.setGaugeStyle(TEvGaugeStyle::Image));
    // In Image style the size follows the image plus the inset on each side: 50 + 4 by 10 + 4.
    // Without an image there is no size to propose.
    EXPECT_EQ(a.autoSized(QSize(203, 18), true, QSize(50, 10)), QSize(54, 14));
    EXPECT_EQ(a.autoSized(QSize(203, 18), true, {}), std::nullopt);
}

// Runs of the box colour along the middle row of the face.
int countRuns(const QImage& face, QColor colour) {
    int runs = 0;
    bool inside = false;
    const int y = face.height() / 2;
    for (int x = 0; x < face.width(); ++x) {
        const bool hit = face.pixelColor(x, y) == colour;
        // A run is counted at its first pixel only. Boxes must be at least one pixel apart, or two
        // of them would count as one.
        if (hit && !inside) ++runs;
        inside = hit;
    }
    return runs;
}

TEST(TEvGauge, CreatesWithItsSizeAndDrawsTheBoxesOfTheProgress) {
    controls::TEvGauge g;
    EXPECT_EQ(g.width(), 203);  // re-sized to whole boxes: 9 * 20 + 2 * 2 + 19
    EXPECT_EQ(g.height(), 18);
    EXPECT_EQ(g.BoxColor(), QColor(0, 0, 0x80));

    QImage face = g.renderFace();
    // The face is the control less the inset of 2 on each side: 203 - 4 by 18 - 4.
    EXPECT_EQ(face.size(), QSize(199, 14));
    // Progress 20 of 100 fills 4 of the 20 boxes.
    EXPECT_EQ(countRuns(face, g.BoxColor()), 4);

    g.setProgress(100);
    EXPECT_EQ(countRuns(g.renderFace(), g.BoxColor()), 20);
    g.setMaxValue(1);
    g.setProgress(0);
    EXPECT_EQ(countRuns(g.renderFace(), g.BoxColor()), 0);
}

TEST(TEvGauge, BarAndCentredPercent) {
    controls::TEvGauge g;
    g.setGaugeStyle(TEvGaugeStyle::Bar);
    // Must come before the resize, or the control could take a width of its own choosing instead
    // of 204.
    g.setAutoSize(false);
    g.resize(204, 40);
    g.setProgress(50);
    g.setShowPercent(true);
    const QImage face = g.renderFace();
    ASSERT_EQ(face.width(), 200);

    // The bar covers the left half; the text sits around the middle.
    EXPECT_EQ(face.pixelColor(99, 1), g.BoxColor());
    EXPECT_NE(face.pixelColor(101, 1), g.BoxColor());
    int left = face.width();
    // Starting values that each text pixel narrows or widens; right stays at -1 if none is found,
    // which the assertion below relies on.
    int right = -1;
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x)
            if (const QColor c = face.pixelColor(x, y); c != g.BoxColor() && c != g.Color()) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, 0) << "no percentage drawn";
    // Compares the free space left and right of the text; 3 pixels of difference allow for
    // rounding and glyph shapes.
    EXPECT_LE(std::abs(left - (face.width() - 1 - right)), 3);
}

}  // namespace
