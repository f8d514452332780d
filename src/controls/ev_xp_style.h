#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class QPainter;

namespace ds {
class ClientDataset;
}

namespace controls {

// Flat light look of the forms: frames of edits and lists, gradient push buttons with rounded
// outlines, own check and radio indicators, rounded group boxes, gauge frames, arrow buttons of
// combo and spin boxes, flat tabs, status bars, gradient header titles, tool buttons and
// owner-drawn menus. Each standard control gets a hook that lets the control paint itself and
// then paints over it (a tool button is painted by its hook alone). One styling component styles
// the controls and menus of all forms; a control or menu is hooked once, by the first component
// that reaches it. A control whose "tag" property equals a non-zero SkipTag is left alone with
// all its children, and so is a menu bar or menu with its sub-menus.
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
    // Makes the menu bars and menus of a window owner-drawn (with their sub-menus).
    void InitMenus(QWidget* owner);
    // Styles every open window: controls, then menus.
    void StyleAllForms();

    // Whether a control is hooked (by any styling component).
    static bool isHooked(const QWidget* control);
    // Whether a menu bar or menu is drawn by a styling component.
    static bool isMenuOwnerDrawn(const QWidget* menu);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void activeFormChanged();
    void pendingMenus();
    bool hook(QWidget* control);
    void ownerDraw(QWidget* menu);

    bool active_ = true;
    int skipTag_ = 0;
    bool initingMenus_ = false;
    QList<QPointer<QWidget>> formList_;      // windows whose controls wait to be hooked
    QList<QPointer<QWidget>> formMenuList_;  // windows whose menus wait
};

// The styling component a form carries: "EvXPStyle1" with SkipTag 99, made once per form.
TEvXPStyle* ColocaEvXPStyle(QWidget* form);

// Colour maths of the styling.
// Each channel a + p * (b - a) / 100 (integer division).
QColor Blend(const QColor& a, const QColor& b, int percent);
// Colour of band i (0..255) of a gradient.
QColor GradientBand(const QColor& from, const QColor& to, int band);
// Vertical (top to bottom) or horizontal (left to right) gradient in 256 bands.
void FillGradient(QPainter& p, const QRect& rect, const QColor& from, const QColor& to, bool vertical);

// State of an arrow button (combo drop-down, spin box halves); disabled wins, then pressed, then hot.
enum class ArrowState { Normal, Hot, Pressed, Disabled };
ArrowState ArrowStateOf(bool enabled, bool pressed, bool hot);
struct FaceColours {
    QColor face;
    QColor outline;
};
FaceColours ArrowButtonColours(ArrowState state);

// Face of a tool button over its background. `face` invalid: the face is not drawn; `inner`
// names the double inner frame (none, the tool-button set or the hot set); `corner` invalid: the
// corners are not blended.
struct ToolButtonLook {
    enum class Inner { None, Speed, Hot };
    QColor face;
    QColor outline;
    Inner inner = Inner::None;
    QColor corner;
};
ToolButtonLook ToolButtonLookOf(bool flat, bool enabled, bool hot, bool pressed, bool down,
                                const QColor& background);

// Size of an owner-drawn menu item: bar items keep theirs, drop-down items grow by 74 x 5.
QSize MeasureMenuItem(const QSize& size, bool barItem);
// A disabled menu image: each pixel the mean of its channels plus 20, at most 246, as a grey
// (alpha kept).
QColor GrayedPixel(const QColor& c);
QImage GrayedImage(const QImage& image);

// Sort mark of a grid title whose field is `field`: ascending when the dataset is ordered by the
// index field names equal to it, otherwise by the index definition named by the index name whose
// fields equal it (descending when that definition is); names compared ignoring case.
enum class SortMark { None, Ascending, Descending };
SortMark SortMarkOf(const ds::ClientDataset& data, const QString& field);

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
    // Last mouse position over the control (in the control's coordinates).
    QPoint mousePos() const { return mousePos_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void draw(QPainter& p);
    void drawArrowButtons(QPainter& p);
    void drawToolButton(QPainter& p);
    void drawRadio(QPainter& p);
    void drawTabWidget(QPainter& p);
    void drawTabBar(QPainter& p);
    void drawStatusBar(QPainter& p);
    void drawSizeGrip(QPainter& p);
    void drawHeader(QPainter& p);

    QPointer<QWidget> control_;
    QPointer<QWidget> paintTarget_;  // the widget painted on: the control, or a header's viewport
    QPoint mousePos_{-1, -1};
    bool lButtonDown_ = false;
    bool mouseOver_ = false;
    bool pressed_ = false;
    bool painting_ = false;
};

}  // namespace controls
