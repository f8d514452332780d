#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class QPainter;

namespace controls {

// Flat light look of the forms: frames of edits and lists, gradient push buttons with rounded
// outlines, own check boxes, rounded group boxes and gauge frames. Each standard control gets a
// hook that lets the control paint itself and then paints over it. One styling component styles
// the controls of all forms; a control is hooked once, by the first component that reaches it.
// A control whose "tag" property equals a non-zero SkipTag is left alone with all its children.
class TEvXPStyle : public QObject {
    Q_OBJECT
  public:
    // Open forms are styled once control returns to the event loop; forms shown later when they
    // become active.
    explicit TEvXPStyle(QObject* parent = nullptr);
    ~TEvXPStyle() override;

    bool Active() const { return active_; }
    // Turning it on styles all open windows; turning it off removes nothing.
    void setActive(bool value);
    int SkipTag() const { return skipTag_; }
    void setSkipTag(int value) { skipTag_ = value; }

    // Sets a colour of the shared palette by its exact name ("clEditBorder", ...); an unknown name
    // changes nothing. Answers whether the name is known.
    static bool ChangeColor(const QString& id, const QColor& color);
    static QColor PaletteColor(const QString& id);
    // Back to the built-in colours.
    static void ResetColors();

    // Hooks the controls inside a widget, recursively.
    void InitControls(QWidget* winCtl);
    // Styles every open window.
    void StyleAllForms();

    // Whether a control is hooked (by any styling component).
    static bool isHooked(const QWidget* control);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void activeFormChanged();
    bool hook(QWidget* control);

    bool active_ = true;
    int skipTag_ = 0;
    QList<QPointer<QWidget>> formList_;
};

// Colour maths of the styling.
// Each channel a + p * (b - a) / 100 (integer division).
QColor Blend(const QColor& a, const QColor& b, int percent);
// Colour of band i (0..255) of a gradient.
QColor GradientBand(const QColor& from, const QColor& to, int band);
// Vertical (top to bottom) or horizontal (left to right) gradient in 256 bands.
void FillGradient(QPainter& p, const QRect& rect, const QColor& from, const QColor& to, bool vertical);

// The hook of one control: remembers the mouse and keyboard state and paints after the control.
class THookWindowProc : public QObject {
    Q_OBJECT
  public:
    THookWindowProc(QWidget* control, TEvXPStyle* owner);
    ~THookWindowProc() override;

    QWidget* control() const { return control_; }
    bool mouseOver() const { return mouseOver_; }
    bool lButtonDown() const { return lButtonDown_; }
    bool pressed() const { return pressed_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void draw(QPainter& p);

    QPointer<QWidget> control_;
    bool lButtonDown_ = false;
    bool mouseOver_ = false;
    bool pressed_ = false;
    bool painting_ = false;
};

}  // namespace controls
