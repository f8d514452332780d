/*
 * Gives ordinary Qt controls and menus a common look by painting over them. A style component
 * filters the events of the whole application, puts a hook on the supported controls of the forms
 * it finds and a proxy style on their menus. A hook filters its control's events, keeps the mouse
 * and key state and draws once the control has painted itself. Named colours come from one table
 * shared by all components, and two static registries keep a control or menu from being taken
 * twice. Hooks are children of the component and go with it.
 */
#include "controls/ev_xp_style.h"

#include "controls/tcolor.h"
#include "platform/dataset/client_dataset.h"
#include "platform/dataset/dataset_table_model.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QSizeGrip>
#include <QStatusBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QWindow>

#include <array>
#include <cstring>

namespace controls {

namespace {

// A colour's lookup name and its starting value. Its position in kDefaults is also its position in
// Palette().
struct NamedColour {
    const char* name;
    std::uint32_t bgr;
};

// The count of 30 is repeated in Palette(), and both arrays are read with the same index, so they
// have to grow together. The names are looked up as written by the drawing code.
constexpr std::array<NamedColour, 30> kDefaults = {{
    {"clEditBorder", 0x00C39D75},
    {"clBtnFaceShadow", 0x00DBE3E3},
    {"clBtnFaceLight", 0x00EEF4F4},
    {"clBtnBorder", 0x00743C00},
    {"clBtnGrayText", 0x0092A1A1},
    {"clBtnFaceSilver", 0x00DFCCCD},
    {"clCheckBorder", 0x0080511C},
    {"clCheckMark", 0x0021A121},
    {"clCheckMarkGrayed", 0x0072C173},
    {"clGroupBoxBorder", 0x0099A8AC},
    {"clGroupBoxTitle", 0x00A64D28},
    {"clProgressBorder", 0x00686868},
    {"clProgressBackground", 0x00FFFFFF},
    {"clProgressBar", 0x000BAB16},
    {"clArrowBtnBorder", 0x00E7B9A5},
    {"clArrowBtnBorderShadow", 0x00D99285},
    {"clArrowBtnBorderDisable", 0x00DBE5E5},
    {"clArrowBtnFace", 0x00FBD3C1},
    {"clArrowBtnFaceLight", 0x00FEEAD2},
    {"clArrowBtnFaceShadow", 0x00F2AC93},
    {"clArrowBtnFaceDisable", 0x00E6EDED},
    {"clArrow", 0x0085644D},
    {"clArrowDisable", 0x00C2C9C9},
    {"clPageControlBorder", 0x009C9B91},
    {"clPageControlFace", 0x00F6F7F8},
    {"clPageControlTabBorder", 0x00B4A791},
    {"clStatusBarBorder", 0x00859395},
    {"clGridHeaderFace", 0x00D9E5E7},
    {"clGridHeaderBorder", 0x00A7B1B3},
    {"clGridHeaderSelected", 0x000097E5},
}};

// The palette shared by every styling component.
std::array<QColor, 30>& Palette() {
    // Filled from the defaults on first use. ChangeColor() writes into this same array, so a new
    // colour reaches the hooks of all components the next time they paint.
    static std::array<QColor, 30> colours = [] {
        std::array<QColor, 30> c;
        for (std::size_t i = 0; i < kDefaults.size(); ++i) c[i] = FromTColor(kDefaults[i].bgr);
        return c;
    }();
    return colours;
}

// Exact, case-sensitive search that gives -1 for an unknown name. Callers that take names from
// outside test for it.
int IndexOf(const QString& id) {
    for (std::size_t i = 0; i < kDefaults.size(); ++i)
        if (id == QLatin1String(kDefaults[i].name)) return static_cast<int>(i);
    return -1;
}

// Meant for names written in this code: the index is used without a test, so the id has to be one
// of those in kDefaults.
QColor Pal(const char* id) {
    return Palette()[IndexOf(QLatin1String(id))];
}

// Four-colour sets of the double inner frames: outer top-left, inner top-left, outer
// bottom-right, inner bottom-right.
using FrameSet = std::array<std::uint32_t, 4>;
// These sets and the constants after them are fixed. ChangeColor() and ResetColors() reach the
// named colours in Palette() and nothing else.
constexpr FrameSet kFocusedSet = {0x00F6D4BC, 0x00F6D4BC, 0x00EE8269, 0x00EBBB9D};
constexpr FrameSet kHotSet = {0x0095DDFE, 0x0089D8FD, 0x000097E5, 0x003BB7F9};
constexpr FrameSet kInactiveTabSet = {0x00FFFFFF, 0x00EAF5F5, 0x00C4D0D5, 0x00D6DFE2};
constexpr FrameSet kSpeedSet = {0x00FFFFFF, 0x00EAF5F5, 0x00D6E1E4, 0x00E8F0F0};
constexpr FrameSet kCheckSet = {0x00D6DFE2, 0x00EAF0F0, 0x00EAF5F5, 0x00EAF5F5};
constexpr FrameSet kArrowNormalSet = {0x00FCD8C9, 0x00FCD8C9, 0x00FBCDB2, 0x00FBD1B6};
constexpr FrameSet kArrowHotSet = {0x00FEF0DD, 0x00FDEDDC, 0x00FCE2C2, 0x00FEE8C4};
constexpr FrameSet kArrowPressedSet = {0x00F0A47C, 0x00F4A683, 0x00EEB2A2, 0x00EEA797};
constexpr FrameSet kArrowDisabledSet = {0x00ECF1F1, 0x00EAF0F0, 0x00E3EBEB, 0x00E4ECEC};

// Hot strip on top of the active or hot tab.
constexpr std::uint32_t kTabStrip = 0x003BB7F9;
constexpr std::uint32_t kTabStripTopLeft = 0x000097E5;
constexpr std::uint32_t kTabStripBottomRight = 0x0089D8FD;
// Line of the grid's indicator column.
constexpr std::uint32_t kIndicatorLine = 0x00C9A164;
// Radio indicator rim.
constexpr std::uint32_t kRadioRim = 0x00815421;
constexpr std::uint32_t kCheckMarkColour = 0x0021A121;

// Owner-drawn menus.
constexpr std::uint32_t kMenuSelFrame = 0x00800000;
constexpr std::uint32_t kMenuBarHot = 0x0097D4FF;
constexpr std::uint32_t kMenuStripe = 0x00E4AD87;
constexpr std::uint32_t kMenuItemSel = 0x00C2EEFF;
constexpr std::uint32_t kMenuCheckSel = 0x003E80FE;
constexpr std::uint32_t kMenuCheck = 0x006FC0FF;
constexpr std::uint32_t kMenuSeparator = 0x00CB8C6A;
// Column at the left of a menu item for its check box and image. A 16 pixel image leaves 4 pixels
// free on either side.
constexpr int kMenuStripeWidth = 24;

const QColor kWindow(Qt::white);  // clWindow

// Hook of each control, keyed by address and shared by all components. The entry has to go when
// the control or the hook goes, or a new widget at the same address would pass for hooked.
QHash<const QWidget*, THookWindowProc*>& Hooks() {
    static QHash<const QWidget*, THookWindowProc*> hooks;
    return hooks;
}

// A widget without a "tag" property reads as 0, which is why a skip tag of 0 stands for no
// exemption.
int TagOf(const QObject* w) {
    return w->property("tag").toInt();
}

// Whether an object or one holding it carries a non-zero skip tag.
bool Exempt(const QObject* o, int skipTag) {
    // Walks up the parents, so a tag on a container covers what it holds. With skipTag 0 the loop
    // does not start and nothing is exempt.
    for (; o && skipTag != 0; o = o->parent())
        if (TagOf(o) == skipTag) return true;
    return false;
}

// Windows that are forms (not menus, pop-up lists or tool tips).
bool IsForm(const QWidget* w) {
    if (!w->isWindow()) return false;
    const Qt::WindowType t = w->windowType();
    return t != Qt::Popup && t != Qt::ToolTip && t != Qt::SplashScreen;
}

// Kinds that may get a hook. QAbstractButton takes in push, tool, check and radio buttons, and
// QAbstractItemView takes in grids and their headers. A kind admitted here also needs a branch in
// THookWindowProc::draw(), otherwise its hook follows events without drawing anything.
bool Hookable(const QWidget* w) {
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractButton*>(w) ||
        qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QGroupBox*>(w) ||
        qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QTabWidget*>(w) ||
        qobject_cast<const QTabBar*>(w) || qobject_cast<const QComboBox*>(w) ||
        qobject_cast<const QStatusBar*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
        qobject_cast<const QTextEdit*>(w))
        return true;
    // The size grip of a status bar carries the bar's grip dots.
    if (qobject_cast<const QSizeGrip*>(w) && qobject_cast<const QStatusBar*>(w->parentWidget())) return true;
    // The gauge is matched by its exact class name, with or without the namespace, so a subclass
    // with its own Q_OBJECT does not count.
    return std::strcmp(w->metaObject()->className(), "controls::TEvGauge") == 0 ||
           std::strcmp(w->metaObject()->className(), "TEvGauge") == 0;
}

// Frames and corners take rectangles whose right and bottom are the last pixels drawn.
void Frame3D(QPainter& p, QRect r, const QColor& topLeft, const QColor& bottomRight) {
    p.setPen(topLeft);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    // Drawn second, so the bottom-left and top-right pixels, which both pairs of lines share, end
    // up in the bottom-right colour.
    p.setPen(bottomRight);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

// Two rings, one pixel apart. Called with a control's rectangle shrunk by 1, it covers the second
// and third pixel from the edge and leaves the outermost for the outline.
void DoubleFrame(QPainter& p, const QRect& r, const FrameSet& set) {
    Frame3D(p, r, FromTColor(set[0]), FromTColor(set[2]));
    Frame3D(p, r.adjusted(1, 1, -1, -1), FromTColor(set[1]), FromTColor(set[3]));
}

// The three pixels of each corner counted inward get the blend of frame and background.
void BlendCorners(QPainter& p, const QRect& r, const QColor& frame, const QColor& background) {
    const QColor c = Blend(frame, background, 50);
    p.setPen(c);
    const int l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
    // The corner pixel itself, (0, 0), is left out and keeps the background. The other corners
    // mirror these offsets by subtracting them from the right and bottom edges.
    for (const QPoint& d : {QPoint(0, 1), QPoint(1, 1), QPoint(1, 0)}) {
        p.drawPoint(l + d.x(), t + d.y());
        p.drawPoint(rr - d.x(), t + d.y());
        p.drawPoint(l + d.x(), b - d.y());
        p.drawPoint(rr - d.x(), b - d.y());
    }
}

// The radius is halved before use, so 4 gives corners with a radius of 2 pixels. Callers pass a
// rectangle one pixel short on the right and bottom, because the pen covers one more there.
// Painter state is saved since callers go on drawing with their own pen.
void RoundedOutline(QPainter& p, const QRect& r, const QColor& colour, int radius) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    p.setPen(colour);
    p.drawRoundedRect(r, radius / 2.0, radius / 2.0);
    p.restore();
}

// A rectangle filled with `face` and outlined with `outline` (both inclusive of r's edges).
void OutlinedRect(QPainter& p, const QRect& r, const QColor& face, const QColor& outline) {
    p.fillRect(r, face);
    p.setPen(outline);
    p.setBrush(Qt::NoBrush);
    // For a 10 x 10 rectangle at 0 the lines fall on rows and columns 0 and 9. Without the -1 they
    // would fall on 10, outside the filled area.
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

// Colour behind a control, used for the pixels outside its rounded corners. A widget without a
// parent answers with its own background.
QColor ParentColour(const QWidget* w) {
    const QWidget* parent = w->parentWidget() ? w->parentWidget() : w;
    return parent->palette().color(parent->backgroundRole());
}

QColor OwnColour(const QWidget* w) {
    return w->palette().color(w->backgroundRole());
}

// A chevron of three 1-pixel strokes centred in r; `size` is half its width.
void DrawArrow(QPainter& p, const QRect& r, Qt::ArrowType dir, const QColor& colour, int size) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(colour);
    const QPoint c = r.center();
    const int half = size / 2;
    // The term -1 + k runs over -1, 0 and 1 and keeps the three strokes centred. For a down arrow
    // of size 3, half is 1: the ends lie on rows c.y - 2 to c.y and the tip on rows c.y to c.y +
    // 2.
    for (int k = 0; k < 3; ++k) {
        QPoint a, m, b;
        switch (dir) {
            case Qt::UpArrow:
                a = {c.x() - size, c.y() + half - 1 + k};
                m = {c.x(), c.y() - half - 1 + k};
                b = {c.x() + size, c.y() + half - 1 + k};
                break;
            case Qt::LeftArrow:
                a = {c.x() + half - 1 + k, c.y() - size};
                m = {c.x() - half - 1 + k, c.y()};
                b = {c.x() + half - 1 + k, c.y() + size};
                break;
            case Qt::RightArrow:
                a = {c.x() - half - 1 + k, c.y() - size};
                m = {c.x() + half - 1 + k, c.y()};
                b = {c.x() - half - 1 + k, c.y() + size};
                break;
            // Takes the down arrow and any direction not named above.
            default:
                a = {c.x() - size, c.y() - half - 1 + k};
                m = {c.x(), c.y() + half - 1 + k};
                b = {c.x() + size, c.y() - half - 1 + k};
                break;
        }
        const QPoint pts[3] = {a, m, b};
        p.drawPolyline(pts, 3);
    }
    p.restore();
}

// Arrow button: face and outline by state, corners blended with clWindow, the matching
// four-colour set inside and the arrow.
void DrawArrowButton(QPainter& p, const QRect& r, ArrowState state, Qt::ArrowType dir) {
    // Outline and double frame need at least this much room, so a smaller button is not drawn at
    // all.
    if (r.width() < 4 || r.height() < 4) return;
    const FaceColours c = ArrowButtonColours(state);
    OutlinedRect(p, r, c.face, c.outline);
    const FrameSet& set = state == ArrowState::Disabled  ? kArrowDisabledSet
                          : state == ArrowState::Pressed ? kArrowPressedSet
                          : state == ArrowState::Hot     ? kArrowHotSet
                                                         : kArrowNormalSet;
    DoubleFrame(p, r.adjusted(1, 1, -1, -1), set);
    BlendCorners(p, r, c.outline, kWindow);
    // A quarter of the shorter side, held between 1 and 3. A part 8 pixels high gets 2, and from
    // 12 pixels on it stays at 3.
    const int size = std::max(1, std::min(3, std::min(r.width(), r.height()) / 4));
    DrawArrow(p, r, dir, state == ArrowState::Disabled ? Pal("clArrowDisable") : Pal("clArrow"), size);
}

// Draws the same tick three times, each one row lower, which makes its strokes three pixels thick.
// Counted from (l, t) it covers columns 2 to 9 and rows 1 to 8, inside the 13 x 13 box of a check
// box.
void DrawCheckMark(QPainter& p, int l, int t, const QColor& colour) {
    p.setPen(colour);
    for (int i = 1; i <= 3; ++i) {
        const QPoint pts[3] = {QPoint(l + 2, t + i + 3), QPoint(l + 4, t + i + 5), QPoint(l + 9, t + i)};
        p.drawPolyline(pts, 3);
    }
}

// One title of a grid or list header, drawn off-screen and copied.
struct HeaderCellInfo {
    QString caption;
    Qt::Alignment alignment = Qt::AlignLeft;
    QIcon icon;
    QFont font;
    QColor text;
    bool pressed = false;
    bool hot = false;
    // No title stands to the left, so the light separating line at the left edge is left out.
    bool first = false;
    SortMark mark = SortMark::None;
};

// Works in layers: face and gradient, icon, sort triangle, caption, the lines at the bottom and
// the separators. Icon and triangle each shrink the text rectangle first, so the caption is elided
// to the room that remains.
void DrawHeaderCell(QPainter& p, const QRect& r, const HeaderCellInfo& c) {
    // A pixmap without an area cannot be painted on.
    if (r.width() <= 0 || r.height() <= 0) return;
    const QColor border = Pal("clGridHeaderBorder");
    QColor face = Pal("clGridHeaderFace");
    if (c.pressed) face = Blend(face, border, 50);
    QPixmap pm(r.size());
    QPainter q(&pm);
    const int w = r.width(), h = r.height();
    q.fillRect(0, 0, w, h, face);
    // The gradient stops three rows above the bottom, where the coloured lines are drawn later.
    FillGradient(q, QRect(0, 0, w, h - 3), Blend(face, kWindow, 40), face, true);
    QRect text(3, 0, w - 6, h - 3);
    if (!c.icon.isNull()) {
        // The icon is square and leaves two rows free above and below until it reaches 16: a title
        // 18 pixels high gets one of 14.
        const int s = std::min(16, h - 4);
        q.drawPixmap(text.left(), (h - s) / 2, c.icon.pixmap(s, s));
        text.setLeft(text.left() + s + 2);
    }
    if (c.mark != SortMark::None) {
        // A small triangle at the right end: pointing up for ascending, down for descending.
        const int cx = text.right() - 4, cy = h / 2;
        QPolygon tri;
        if (c.mark == SortMark::Ascending)
            tri << QPoint(cx - 3, cy + 2) << QPoint(cx + 3, cy + 2) << QPoint(cx, cy - 2);
        else
            tri << QPoint(cx - 3, cy - 2) << QPoint(cx + 3, cy - 2) << QPoint(cx, cy + 2);
        q.setPen(border);
        q.setBrush(Blend(border, Qt::black, 30));
        q.drawPolygon(tri);
        q.setBrush(Qt::NoBrush);
        // The triangle lies between 7 and 1 pixels left of the old right edge. Giving up 10 keeps
        // the caption clear of it.
        text.setRight(text.right() - 10);
    }
    if (!c.caption.isEmpty() && text.width() > 0) {
        q.setFont(c.font);
        q.setPen(c.text);
        // Only the horizontal part of the alignment is used, with left as the fallback when there
        // is none. Vertically the caption is centred in any case.
        const Qt::Alignment horizontal = c.alignment & Qt::AlignHorizontal_Mask;
        q.drawText(text, int(horizontal ? horizontal : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine,
                   q.fontMetrics().elidedText(c.caption, Qt::ElideRight, text.width()));
    }
    const QColor mark = c.hot ? Pal("clGridHeaderSelected") : border;
    // Rows h - 3, h - 2 and h - 1 take 33, 66 and 99 percent of the mark colour, so the band grows
    // stronger towards the bottom edge.
    for (int i = 1; i <= 3; ++i) {
        q.setPen(Blend(face, mark, 33 * i));
        q.drawLine(0, h - 4 + i, w - 1, h - 4 + i);
    }
    if (!c.first) {
        // A nearly white line next to the dark right-hand line of the title before it makes the
        // border look engraved.
        q.setPen(Blend(border, kWindow, 90));
        q.drawLine(0, 0, 0, h - 1);
    }
    q.setPen(border);
    q.drawLine(w - 1, 0, w - 1, h - 1);
    // The painter has to finish before the pixmap it works on is copied.
    q.end();
    p.drawPixmap(r.topLeft(), pm);
}

// The radio indicator, 14 x 14: a rim, its outside smoothed into the control colour, a face, a
// hot ring and the dot of the checked state.
void DrawRadioIndicator(QPainter& p, const QPoint& at, const QColor& back, bool enabled, bool hot, bool down,
                        bool checked) {
    const QColor rim = enabled ? FromTColor(kRadioRim) : Pal("clBtnGrayText");
    const QColor smooth = Blend(back, FromTColor(kRadioRim), 50);
    const QColor face = !enabled ? kWindow : down ? Pal("clBtnFaceShadow") : Pal("clBtnFaceLight");
    const QColor ring = FromTColor(kHotSet[3]);
    const QColor dot = enabled ? FromTColor(kCheckMarkColour) : Pal("clBtnGrayText");
    for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < 14; ++x) {
            // Distance of the pixel's centre from the indicator's centre, in quarter pixels squared.
            const int dx = 2 * x + 1 - 14, dy = 2 * y + 1 - 14;
            // Coordinates are doubled so that the centre, which lies between pixels 6 and 7, stays
            // a whole number. On row y = 7, x = 0 gives 170 and is smoothed, x = 1 gives 122 and
            // is rim, x = 2 gives 82 and is ring when hot, and x = 7 gives 2 and is dot when
            // checked.
            const int d2 = dx * dx + dy * dy;  // (2d)^2
            QColor c;
            if (d2 < 11 * 11) {
                c = (checked && d2 < 5 * 5) ? dot : (hot && d2 >= 9 * 9) ? ring : face;
            } else if (d2 < 13 * 13) {
                c = rim;
            } else if (d2 < 14 * 14) {
                c = smooth;
            } else {
                // Pixels outside the circle are not touched, so the caller has to clear what was
                // there before.
                continue;
            }
            p.setPen(c);
            p.drawPoint(at.x() + x, at.y() + y);
        }
    }
}

// Menu bars and menus drawn by the styling: sizes and items.
class MenuStyle : public QProxyStyle {
  public:
    // QProxyStyle takes ownership of the style it wraps. A new one with the name of the
    // application's style is therefore created instead of handing over the application's own.
    MenuStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        const QSize base = QProxyStyle::sizeFromContents(type, option, size, widget);
        // Menu items grow to fit what drawItem() puts into them. Items of a menu bar have another
        // contents type and keep the size of the base style.
        if (type == CT_MenuItem) return MeasureMenuItem(base, false);
        return base;
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* p,
                     const QWidget* widget) const override {
        // Gives null when the option is not a menu item option. The item cases then draw nothing.
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        switch (element) {
            case CE_MenuBarEmptyArea:
                // The rest of the bar, to the window's edge, is white.
                p->fillRect(option->rect, kWindow);
                return;
            case CE_MenuBarItem:
                if (item) drawItem(*item, p, true);
                return;
            case CE_MenuItem:
                if (item) drawItem(*item, p, false);
                return;
            case CE_MenuEmptyArea:
                p->fillRect(option->rect, kWindow);
                return;
            default:
                QProxyStyle::drawControl(element, option, p, widget);
        }
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* p,
                       const QWidget* widget) const override {
        // Both panels are painted here without the base style, so the background agrees with the
        // white that drawItem() fills in behind each item.
        if (element == PE_PanelMenuBar) {
            p->fillRect(option->rect, kWindow);
            return;
        }
        if (element == PE_PanelMenu) {
            p->fillRect(option->rect, kWindow);
            p->setPen(FromTColor(kMenuSeparator));
            p->drawRect(option->rect.adjusted(0, 0, -1, -1));
            return;
        }
        QProxyStyle::drawPrimitive(element, option, p, widget);
    }

  private:
    // Paints one item from the back to the front: white ground, stripe, selection, check box,
    // image, caption, shortcut and sub-menu arrow. The order matters, because the selection covers
    // the stripe and the check box has to lie on top of the selection.
    static void drawItem(const QStyleOptionMenuItem& o, QPainter* p, bool bar) {
        const QRect r = o.rect;
        const bool enabled = o.state & State_Enabled;
        // A disabled item does not show the selection, even when the state says it is selected.
        const bool selected = (o.state & State_Selected) && enabled;
        const bool hasImage = !o.icon.isNull();
        p->save();
        p->fillRect(r, kWindow);
        // A bar item reserves the stripe's width when it has an image, but only items of a menu
        // get the gradient in it.
        const int stripe = bar && !hasImage ? 0 : kMenuStripeWidth;
        const QRect stripeRect(r.left(), r.top(), stripe, r.height());
        if (stripe > 0 && !bar) FillGradient(*p, stripeRect, kWindow, FromTColor(kMenuStripe), false);
        if (o.menuItemType == QStyleOptionMenuItem::Separator) {
            p->setPen(FromTColor(kMenuSeparator));
            const int y = r.top() + r.height() / 2;
            // Starts 6 pixels after the stripe, at the same place as the captions of the other
            // items.
            p->drawLine(r.left() + stripe + 6, y, r.right(), y);
            // This early return needs its own restore() to match the save() above.
            p->restore();
            return;
        }
        if (selected) {
            OutlinedRect(*p, r, FromTColor(kMenuItemSel), FromTColor(kMenuSelFrame));
            const QRect inner = r.adjusted(1, 1, -1, -1);
            if (bar) {
                // A bar item that is sunken, as it is while its menu is open, fades to the stripe
                // colour. One that is merely selected fades to the hot colour.
                const QColor to = FromTColor((o.state & State_Sunken) ? kMenuStripe : kMenuBarHot);
                FillGradient(*p, inner, Blend(kWindow, to, 25), to, true);
            }
        }
        const bool checked = !bar && o.checkType != QStyleOptionMenuItem::NotCheckable && o.checked;
        if (checked) {
            // Three pixels inside the stripe on all sides, so 18 pixels wide. The tick counts as
            // 12 x 12 when it is centred, which puts it 3 pixels from the left of the box.
            const QRect box = stripeRect.adjusted(3, 3, -3, -3);
            OutlinedRect(*p, box, FromTColor(selected ? kMenuCheckSel : kMenuCheck),
                         FromTColor(kMenuSelFrame));
            DrawCheckMark(*p, box.left() + (box.width() - 12) / 2, box.top() + (box.height() - 12) / 2,
                          Qt::black);
        }
        if (hasImage) {
            // At most 16 pixels, less in a low item so that one row stays free above and below.
            // The image is drawn after the check box and so covers its tick.
            const int s = std::min(16, r.height() - 2);
            QImage img = o.icon.pixmap(s, s).toImage();
            if (!enabled) img = GrayedImage(img);
            p->drawImage(QPoint(stripeRect.left() + (stripe - s) / 2, r.top() + (r.height() - s) / 2), img);
        }
        QString caption = o.text;
        QString shortcut;
        // Caption and shortcut arrive in one string with a tab between them, such as
        // "Open\tCtrl+O". Without a tab the shortcut stays empty.
        const int tab = caption.indexOf(QLatin1Char('\t'));
        if (tab >= 0) {
            shortcut = caption.mid(tab + 1);
            caption.truncate(tab);
        }
        QFont f = o.font;
        if (o.menuItemType == QStyleOptionMenuItem::DefaultItem) f.setBold(true);
        p->setFont(f);
        p->setPen(enabled ? o.palette.color(QPalette::Active, QPalette::WindowText)
                          : o.palette.color(QPalette::Disabled, QPalette::WindowText));
        // Bar items keep the platform's size, which leaves no room for the margins.
        const QRect text = bar ? r.adjusted(stripe, 0, 0, 0) : r.adjusted(stripe + 6, 0, -6, 0);
        const int flags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
        p->drawText(text, flags | (bar ? Qt::AlignHCenter : Qt::AlignLeft), caption);
        // The shortcut ends 16 pixels before the item's right edge, 6 from the margin and 10 from
        // here. That keeps it left of the place where a sub-menu arrow is drawn.
        if (!bar && !shortcut.isEmpty())
            p->drawText(text.adjusted(0, 0, -10, 0), flags | Qt::AlignRight, shortcut);
        if (o.menuItemType == QStyleOptionMenuItem::SubMenu)
            DrawArrow(*p, QRect(r.right() - 12, r.top(), 8, r.height()), Qt::RightArrow, p->pen().color(), 3);
        p->restore();
    }
};

class MenuHook;
// Hook of each menu or menu bar, keyed by address like Hooks(). It is what ownerDraw() relies on
// to leave a menu alone the second time.
QHash<const QWidget*, MenuHook*>& MenuHooks() {
    static QHash<const QWidget*, MenuHook*> hooks;
    return hooks;
}

// Owner drawing of one menu bar or menu: the menu gets the styling's menu style and its own
// style back when the hook goes.
class MenuHook : public QObject {
  public:
    MenuHook(QWidget* menu, QObject* owner)
        : QObject(owner), menu_(menu), hadStyle_(menu->testAttribute(Qt::WA_SetStyle)) {
        // style() also answers for a widget that has no style of its own, with the one it
        // inherits. The old style is therefore remembered only if it was really set on this menu.
        if (hadStyle_) oldStyle_ = menu->style();
        MenuHooks().insert(menu, this);
        // setStyle() does not take ownership, so the hook keeps the pointer and deletes the style
        // itself.
        style_ = new MenuStyle;
        menu->setStyle(style_);
        // When destroyed is emitted, QPointer members are already empty. The captured address
        // serves as the key for removing the entry and is not dereferenced.
        connect(menu, &QObject::destroyed, this, [this, menu] {
            MenuHooks().remove(menu);
            deleteLater();
        });
        // The bar is laid out again for the new item sizes.
        menu->updateGeometry();
        menu->update();
    }
    ~MenuHook() override {
        if (menu_) {
            MenuHooks().remove(menu_.data());
            // The menu has to let go of the style before it is deleted below. A null pointer makes
            // it inherit again, which also happens when the old style has been deleted in the
            // meantime.
            menu_->setStyle(hadStyle_ ? oldStyle_.data() : nullptr);
        }
        delete style_;
    }

  private:
    QPointer<QWidget> menu_;
    bool hadStyle_;
    QPointer<QStyle> oldStyle_;
    MenuStyle* style_ = nullptr;
};

// The menus reached from a bar or menu through its actions.
void CollectMenus(QWidget* root, QList<QWidget*>& out) {
    // The output list doubles as the record of menus already visited. That ends the recursion when
    // menus refer to each other and keeps duplicates out.
    if (!root || out.contains(root)) return;
    out.append(root);
    for (QAction* a : root->actions())
        if (QMenu* sub = QMenu::menuInAction(a)) CollectMenus(sub, out);
}

}  // namespace

// Goes from a at 0 percent to b at 100, channel by channel in whole numbers. A channel of 200
// blended half way to 100 gives 200 + 50 * -100 / 100 = 150. Alpha is dropped, so the result is
// opaque.
QColor Blend(const QColor& a, const QColor& b, int percent) {
    auto mix = [percent](int x, int y) { return x + percent * (y - x) / 100; };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

// Band 0 is exactly the first colour and band 255 exactly the second. Between 0 and 100, band 128
// gives 12800 / 255 = 50.
QColor GradientBand(const QColor& from, const QColor& to, int band) {
    auto mix = [band](int x, int y) { return x + band * (y - x) / 255; };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()));
}

// Splits the extent into 256 bands, each starting where the one before ended, so there are neither
// gaps nor overlaps. With 20 rows most bands are empty: the first to cover a row is band 12, from
// 240 / 256 = 0 to 260 / 256 = 1, and band 255 covers row 19.
void FillGradient(QPainter& p, const QRect& rect, const QColor& from, const QColor& to, bool vertical) {
    const int extent = vertical ? rect.height() : rect.width();
    // Callers subtract margins without checking, so a very low or narrow area can arrive here with
    // nothing to fill.
    if (extent <= 0) return;
    for (int i = 0; i < 256; ++i) {
        const int a = i * extent / 256;
        const int b = (i + 1) * extent / 256;
        if (b <= a) continue;
        const QRect band = vertical ? QRect(rect.left(), rect.top() + a, rect.width(), b - a)
                                    : QRect(rect.left() + a, rect.top(), b - a, rect.height());
        p.fillRect(band, GradientBand(from, to, i));
    }
}

// The order gives the priority: disabled hides pressed, and pressed hides hot.
ArrowState ArrowStateOf(bool enabled, bool pressed, bool hot) {
    if (!enabled) return ArrowState::Disabled;
    if (pressed) return ArrowState::Pressed;
    return hot ? ArrowState::Hot : ArrowState::Normal;
}

FaceColours ArrowButtonColours(ArrowState state) {
    switch (state) {
        case ArrowState::Disabled:
            return {Pal("clArrowBtnFaceDisable"), Pal("clArrowBtnBorderDisable")};
        case ArrowState::Pressed:
            return {Pal("clArrowBtnFaceShadow"), Pal("clArrowBtnBorderShadow")};
        case ArrowState::Hot:
            return {Pal("clArrowBtnFaceLight"), Pal("clArrowBtnBorder")};
        case ArrowState::Normal:
            // Normal leaves the switch for the last return, which also answers a value outside the
            // enumeration.
            break;
    }
    return {Pal("clArrowBtnFace"), Pal("clArrowBtnBorder")};
}

// Decides how a tool button looks without painting anything; drawToolButton() carries it out. For
// a flat button that is enabled and idle the face equals the background, so face, inner frame and
// corner all stay unset and only the glyph or text shows. Under the mouse the same button gets the
// light face, the border outline, the Speed frame and blended corners.
ToolButtonLook ToolButtonLookOf(bool flat, bool enabled, bool hot, bool pressed, bool down,
                                const QColor& background) {
    ToolButtonLook look;
    QColor face;
    if (flat && !enabled)
        face = background;
    else if (pressed)
        face = Blend(Pal("clBtnFaceShadow"), Pal("clBtnFaceLight"), 50);
    else if (down)
        face = Pal("clBtnFaceShadow");
    else if (hot || !flat)
        face = Pal("clBtnFaceLight");
    else
        face = background;
    // An unset face tells drawToolButton() to leave out both the filling and the outline.
    if (face.rgb() != background.rgb()) look.face = face;

    // From here on the outline depends on whether the button is raised or under the mouse. The
    // checked state matters only for a flat, enabled button that is not hot.
    if (!flat || hot)
        look.outline = Pal("clBtnBorder");
    else if (!enabled)
        look.outline = background;
    else if (down)
        look.outline = Pal("clBtnGrayText");
    else
        look.outline = background;

    // A raised button has the Speed frame when idle and the Hot one under the mouse. A flat button
    // has none when idle and the Speed frame under the mouse. Pressed, checked and disabled
    // buttons get no inner frame.
    if (enabled && !pressed && !down) {
        if (hot && !flat)
            look.inner = ToolButtonLook::Inner::Hot;
        else if (hot == flat)
            look.inner = ToolButtonLook::Inner::Speed;
    }
    if (!flat || (hot && enabled))
        look.corner = Pal("clBtnBorder");
    else if (down && flat && enabled)
        look.corner = Pal("clBtnGrayText");
    return look;
}

// An item of 100 x 20 becomes 174 x 25. Of the 74 pixels added, drawItem() uses 46: 24 for the
// stripe, 6 on either side of the text and 10 after the shortcut.
QSize MeasureMenuItem(const QSize& size, bool barItem) {
    return barItem ? size : QSize(size.width() + 74, size.height() + 5);
}

// Takes the mean of the three channels, lightened by 20 and capped at 246. (90, 120, 150) becomes
// 140, black becomes 20 and white stops at 246. Alpha is kept, so the shape of an icon survives.
QColor GrayedPixel(const QColor& c) {
    const int grey = std::min(246, (c.red() + c.green() + c.blue()) / 3 + 20);
    return QColor(grey, grey, grey, c.alpha());
}

QImage GrayedImage(const QImage& image) {
    // Works on a converted copy. The caller's image stays as it was, and pixels can take any
    // colour, which an image with a colour table would not allow.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) out.setPixelColor(x, y, GrayedPixel(out.pixelColor(x, y)));
    return out;
}

// Looks first at the plain field order of the dataset, which counts as ascending, and then at the
// index selected by name. Names are compared as a whole and without regard to case, so an order
// over several fields marks none of their columns.
SortMark SortMarkOf(const ds::ClientDataset& data, const QString& field) {
    if (field.isEmpty()) return SortMark::None;
    if (QString::compare(data.indexFieldNames(), field, Qt::CaseInsensitive) == 0) return SortMark::Ascending;
    if (data.indexName().isEmpty()) return SortMark::None;
    for (const ds::IndexDef& d : data.indexDefs()) {
        if (QString::compare(d.name, data.indexName(), Qt::CaseInsensitive) != 0) continue;
        // The selected index has been found at this point, so a different field settles the answer
        // and the remaining definitions need not be searched.
        if (QString::compare(d.fields, field, Qt::CaseInsensitive) != 0) return SortMark::None;
        return d.descending ? SortMark::Descending : SortMark::Ascending;
    }
    return SortMark::None;
}

// ---- TEvXPStyle --------------------------------------------------------------------------------

TEvXPStyle::TEvXPStyle(QObject* parent) : QObject(parent) {
    // A filter on the application object sees the events of all its objects, which is how menus
    // and forms created later are noticed. eventFilter() has to be quick for the same reason.
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &TEvXPStyle::activeFormChanged);
    // Once the owner has finished building itself (and set SkipTag), every open form is styled.
    QMetaObject::invokeMethod(this, &TEvXPStyle::StyleAllForms, Qt::QueuedConnection);
}

TEvXPStyle::~TEvXPStyle() {
    // The hooks are children of this component: each gives its control or menu back as it goes.
    qApp->removeEventFilter(this);
}

// Changes the shared table and answers false for an unknown name. No repaint is requested here; a
// control shows the new colour when it is next painted.
bool TEvXPStyle::ChangeColor(const QString& id, const QColor& color) {
    const int i = IndexOf(id);
    if (i < 0) return false;
    Palette()[i] = color;
    return true;
}

QColor TEvXPStyle::PaletteColor(const QString& id) {
    const int i = IndexOf(id);
    // An unknown name gives an invalid colour, which a caller can test with isValid().
    return i < 0 ? QColor() : Palette()[i];
}

void TEvXPStyle::ResetColors() {
    for (std::size_t i = 0; i < kDefaults.size(); ++i) Palette()[i] = FromTColor(kDefaults[i].bgr);
}

bool TEvXPStyle::isHooked(const QWidget* control) {
    return Hooks().contains(control);
}

bool TEvXPStyle::isMenuOwnerDrawn(const QWidget* menu) {
    return MenuHooks().contains(menu);
}

// Switching on styles the open forms at once. Switching off stops newly shown forms and menus from
// being noted but leaves the existing hooks in place.
void TEvXPStyle::setActive(bool value) {
    if (value == active_) return;
    active_ = value;
    if (active_) StyleAllForms();
}

void TEvXPStyle::StyleAllForms() {
    if (!active_) return;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // A tagged form is passed over with all it holds. The form itself does not get a hook; the
        // work starts with its children.
        if (!IsForm(w) || (skipTag_ != 0 && TagOf(w) == skipTag_)) continue;
        InitControls(w);
        InitMenus(w);
    }
}

// Goes down the widget tree and hooks what it can. It may run repeatedly over the same form:
// controls already hooked are refused by hook(), while new ones further down are still found.
void TEvXPStyle::InitControls(QWidget* winCtl) {
    if (!winCtl) return;
    for (QObject* child : winCtl->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // Child windows such as dialogs are forms in their own right and are handled as top-level
        // widgets.
        if (!w || w->isWindow()) continue;
        // Leaves before the recursive call, so the tag covers the whole branch below this widget.
        if (skipTag_ != 0 && TagOf(w) == skipTag_) continue;
        // A repaint is requested only for a control that has just been hooked.
        if (hook(w)) w->update();
        InitControls(w);
    }
}

void TEvXPStyle::InitMenus(QWidget* owner) {
    if (!owner) return;
    // Menus of the window: its menu bars and its own menus (pop-up and context menus), each with
    // the menus reached through its items. An exempt bar or menu (or one inside an exempt widget)
    // takes its sub-menus along.
    QList<QWidget*> roots;
    for (QMenuBar* bar : owner->findChildren<QMenuBar*>()) roots.append(bar);
    for (QMenu* menu : owner->findChildren<QMenu*>()) roots.append(menu);
    // This list is completed before any menu is styled. A sub-menu reached from both an exempt
    // menu and an ordinary one is then left alone, whichever comes first in roots.
    QList<QWidget*> exempt;
    for (QWidget* root : roots)
        if (Exempt(root, skipTag_)) CollectMenus(root, exempt);
    for (QWidget* root : roots) {
        if (exempt.contains(root)) continue;
        QList<QWidget*> menus;
        CollectMenus(root, menus);
        for (QWidget* m : menus)
            if (!exempt.contains(m)) ownerDraw(m);
    }
}

// Repeating the call for a menu does nothing. The new hook enters itself in MenuHooks() and
// belongs to this component, so no pointer is kept here.
void TEvXPStyle::ownerDraw(QWidget* menu) {
    if (isMenuOwnerDrawn(menu)) return;
    new MenuHook(menu, this);
}

// Answers true only when a hook was created. The hook registers itself in Hooks() and is owned by
// this component.
bool TEvXPStyle::hook(QWidget* control) {
    if (isHooked(control) || !Hookable(control)) return false;
    new THookWindowProc(control, this);
    return true;
}

// Watches the events of the whole application and returns false on every path, so no event is held
// back from its receiver.
bool TEvXPStyle::eventFilter(QObject* watched, QEvent* event) {
    // Sorts out objects that are not widgets first, and makes the cast on the next line valid.
    if (!watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    // A menu made when it is needed (a context menu built on the spot) is owner-drawn before it
    // is first laid out, unless it or a widget holding it is exempt.
    if (event->type() == QEvent::Polish && active_ && qobject_cast<QMenu*>(w) && !isMenuOwnerDrawn(w)) {
        if (!Exempt(w, skipTag_)) ownerDraw(w);
        return false;
    }
    // What follows concerns forms. Events to child controls and pop-up windows end here.
    if (!IsForm(w)) return false;
    // Menus of forms that came up are made owner-drawn on the next event to a window.
    if (!formMenuList_.isEmpty() && !initingMenus_) pendingMenus();
    // Forms shown after the component wait for the next change of active form.
    if (active_ && event->type() == QEvent::Show) {
        // A form can be hidden and shown again before it has been dealt with, so it is entered
        // once. Controls and menus have separate lists because they are worked off at different
        // moments.
        if (!formList_.contains(w)) formList_.append(w);
        if (!formMenuList_.contains(w)) formMenuList_.append(w);
    }
    return false;
}

void TEvXPStyle::pendingMenus() {
    // Giving a menu its style sends further events through eventFilter(). The flag keeps those
    // from starting this loop again inside itself.
    initingMenus_ = true;
    while (!formMenuList_.isEmpty()) {
        // Taken off the list before the work starts, so a form shown again in the meantime can be
        // entered anew.
        QPointer<QWidget> form = formMenuList_.takeFirst();
        if (form && !(skipTag_ != 0 && TagOf(form) == skipTag_)) InitMenus(form);
    }
    initingMenus_ = false;
}

// Runs when the focus moves to another window and hooks the controls of the forms shown since. The
// skip tag is read now and not at the time of showing, so a tag set in between still counts. An
// exempt form is dropped from the list.
void TEvXPStyle::activeFormChanged() {
    while (!formList_.isEmpty()) {
        QPointer<QWidget> form = formList_.takeFirst();
        if (form && !(skipTag_ != 0 && TagOf(form) == skipTag_)) InitControls(form);
    }
}

// Gives a form its style component, creating it on the first call. Later calls find it by name
// among the form's direct children, so a form does not get two.
TEvXPStyle* ColocaEvXPStyle(QWidget* form) {
    const QString nome = QStringLiteral("EvXPStyle1");
    if (auto* existente = form->findChild<TEvXPStyle*>(nome, Qt::FindDirectChildrenOnly)) return existente;
    auto* estilo = new TEvXPStyle(form);
    estilo->setObjectName(nome);
    // Setting the tag after construction is early enough, because the constructor only queues the
    // first styling.
    estilo->setSkipTag(99);
    return estilo;
}

// ---- THookWindowProc ---------------------------------------------------------------------------

THookWindowProc::THookWindowProc(QWidget* control, TEvXPStyle* owner)
    : QObject(owner), control_(control), paintTarget_(control) {
    Hooks().insert(control, this);
    control->installEventFilter(this);
    // Makes Qt send hover events while no button is pressed. Without them the part under the mouse
    // could not be followed.
    control->setAttribute(Qt::WA_Hover);
    // A header paints its titles on its viewport.
    if (auto* header = qobject_cast<QHeaderView*>(control)) {
        paintTarget_ = header->viewport();
        paintTarget_->installEventFilter(this);
        paintTarget_->setAttribute(Qt::WA_Hover);
    }
    if (auto* tabs = qobject_cast<QTabWidget*>(control)) {
        // The Window colour is passed down to the pages, so they match the body that
        // drawTabWidget() paints around them.
        QPalette pal = tabs->palette();
        pal.setColor(QPalette::Window, Pal("clPageControlFace"));
        tabs->setPalette(pal);
    }
    // The control is half destroyed when this runs and its address serves only as the key.
    // deleteLater() removes the hook once the signal has been handled.
    connect(control, &QObject::destroyed, this, [this, control] {
        Hooks().remove(control);
        deleteLater();
    });
}

// Gives a living control back: its registry entry and event filter go and it is asked to paint
// itself again. A header's viewport has a filter of its own and needs the same.
THookWindowProc::~THookWindowProc() {
    if (control_) {
        Hooks().remove(control_.data());
        control_->removeEventFilter(this);
        control_->update();
    }
    if (paintTarget_ && paintTarget_ != control_) {
        paintTarget_->removeEventFilter(this);
        paintTarget_->update();
    }
}

// Turns the control's events into the state that draw() reads: mouse over, left button down, space
// held and mouse position. Only paint events are consumed; the rest are noted and passed on, so
// the control behaves as before.
bool THookWindowProc::eventFilter(QObject* watched, QEvent* event) {
    if (!control_ || (watched != control_ && watched != paintTarget_)) return false;
    QWidget* w = control_;
    // Controls that follow the mouse inside them: combo and spin buttons, tabs, header titles.
    const bool tracksMouse = qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                             qobject_cast<QTabBar*>(w) || qobject_cast<QHeaderView*>(w);
    auto trackPos = [&](const QPointF& pos) {
        const QPoint p = pos.toPoint();
        // Positions on a header's viewport are converted, so mousePos_ is in the control's
        // coordinates whichever widget sent the event.
        mousePos_ = watched == w ? p : static_cast<QWidget*>(watched)->mapTo(w, p);
    };
    auto redraw = [this] {
        control_->update();
        if (paintTarget_ && paintTarget_ != control_) paintTarget_->update();
    };
    switch (event->type()) {
        case QEvent::Enter:
            // A disabled control is not marked as hot. EnabledChange clears the flag again when
            // the control changes later.
            if (w->isEnabled()) mouseOver_ = true;
            if (auto* enter = dynamic_cast<QEnterEvent*>(event)) trackPos(enter->position());
            redraw();
            break;
        case QEvent::Leave:
            mouseOver_ = false;
            redraw();
            break;
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
        case QEvent::MouseMove: {
            const QPointF pos = event->type() == QEvent::MouseMove
                                    ? static_cast<QMouseEvent*>(event)->position()
                                    : static_cast<QHoverEvent*>(event)->position();
            trackPos(pos);
            // Controls that look the same wherever the mouse stands on them are not repainted for
            // each movement.
            if (tracksMouse && w->isEnabled()) redraw();
            break;
        }
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                lButtonDown_ = true;
                trackPos(static_cast<QMouseEvent*>(event)->position());
            }
            redraw();
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) lButtonDown_ = false;
            redraw();
            break;
        case QEvent::KeyPress:
            // The test on pressed_ ignores the repeated key events sent while the space bar is
            // held down.
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && !pressed_) {
                pressed_ = true;
                redraw();
            }
            break;
        case QEvent::KeyRelease:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
                pressed_ = false;
                redraw();
            }
            break;
        case QEvent::EnabledChange:
            mouseOver_ = false;  // until the mouse enters again
            redraw();
            break;
        case QEvent::FocusOut:
            // After the focus has gone, the release of the space bar goes to another control, and
            // without this the button would stay pressed.
            pressed_ = false;
            redraw();
            break;
        case QEvent::Paint: {
            // While painting_ is set, the paint event was sent by the hook itself and has to pass
            // through to the control. For a header, paint events of the outer widget are left
            // alone as well, since the titles are on the viewport.
            if (painting_ || watched != paintTarget_) return false;
            QWidget* target = paintTarget_;
            // The control paints itself first; the hook paints over it. A tool button is painted
            // by the hook alone.
            painting_ = true;
            // A header paints its titles through the filter that QAbstractScrollArea keeps on the
            // viewport, so the event has to be sent rather than handed to the viewport directly.
            // For the others event() is called through QObject, because QWidget declares it
            // protected.
            if (target != w)
                QCoreApplication::sendEvent(target, event);  // the header's own painting
            else if (!qobject_cast<QToolButton*>(w))
                static_cast<QObject*>(w)->event(event);
            painting_ = false;
            // An exception must not travel through Qt's event handling, so it ends here.
            try {
                QPainter p(target);
                draw(p);
            } catch (...) {
                // The control keeps its own painting.
            }
            // The control has had its paint event already. Passing it on would make it paint a
            // second time, over the drawing of the hook.
            return true;
        }
        default:
            break;
    }
    return false;
}

// Chooses the drawing by the class of the control. The special kinds come first because some are
// also covered by the wider tests further down: a header, for example, is a scroll area too.
void THookWindowProc::draw(QPainter& p) {
    QWidget* w = control_;
    const QRect all = w->rect();
    const bool hot = mouseOver_;
    // A mouse press counts only while the mouse is over the control, so dragging off shows it
    // released. The space bar counts wherever the mouse is.
    const bool down = (lButtonDown_ && hot) || pressed_;

    if (qobject_cast<QHeaderView*>(w)) return drawHeader(p);
    if (qobject_cast<QTabWidget*>(w)) return drawTabWidget(p);
    if (qobject_cast<QTabBar*>(w)) return drawTabBar(p);
    if (qobject_cast<QStatusBar*>(w)) return drawStatusBar(p);
    if (qobject_cast<QSizeGrip*>(w)) return drawSizeGrip(p);
    if (qobject_cast<QToolButton*>(w)) return drawToolButton(p);
    if (qobject_cast<QRadioButton*>(w)) return drawRadio(p);
    // Compared by name because this is an internal class of Qt without a public header.
    if (std::strcmp(w->metaObject()->className(), "QTableCornerButton") == 0) {
        // The corner of a grid's titles and indicator column.
        p.fillRect(all, Blend(Pal("clGridHeaderFace"), kWindow, 50));
        p.setPen(Pal("clGridHeaderBorder"));
        p.drawLine(all.topRight(), all.bottomRight());
        p.drawLine(all.bottomLeft(), all.bottomRight());
        return;
    }

    auto* check = qobject_cast<QCheckBox*>(w);
    auto* push = qobject_cast<QPushButton*>(w);
    auto* edit = qobject_cast<QLineEdit*>(w);
    auto* area = qobject_cast<QAbstractScrollArea*>(w);
    // Fields that get the outline of an edit. Line edits, scroll areas and spin boxes qualify only
    // when they have a frame, and a combo box always does.
    const bool editLike =
        (edit && edit->hasFrame()) || (area && area->frameShape() != QFrame::NoFrame) ||
        qobject_cast<QComboBox*>(w) ||
        (qobject_cast<QAbstractSpinBox*>(w) && static_cast<QAbstractSpinBox*>(w)->hasFrame());

    if (editLike) {
        p.setPen(Pal("clEditBorder"));
        p.setBrush(Qt::NoBrush);
        p.drawRect(all.adjusted(0, 0, -1, -1));
        // The second ring takes the field's own base colour and covers what the control has
        // painted there.
        p.setPen(w->palette().color(QPalette::Base));
        p.drawRect(all.adjusted(1, 1, -2, -2));
        if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)) drawArrowButtons(p);
    } else if (qobject_cast<QAbstractSpinBox*>(w)) {
        // A spin box without a frame keeps its border as it is and gets just the arrow buttons.
        drawArrowButtons(p);
    } else if (push) {
        const QColor parent = ParentColour(w);
        // Covers everything the button has painted itself, which is why icon and caption are drawn
        // again below.
        p.fillRect(all, parent);
        const QRect face = all.adjusted(1, 1, -1, -1);
        const int h = face.height();
        if (down) {
            p.fillRect(face, Pal("clBtnFaceSilver"));
            // Pressed, the top quarter stays silver and the rest fades to white. With a face 24
            // pixels high that is 6 rows and then 18.
            FillGradient(p, QRect(face.left(), face.top() + h / 4, face.width(), h - h / 4),
                         Pal("clBtnFaceSilver"), Qt::white, true);
        } else {
            p.fillRect(face, Qt::white);
            // The white part on top is a quarter of the height, or half under the mouse.
            const int from = hot ? h / 2 : h / 4;
            FillGradient(p, QRect(face.left(), face.top() + from, face.width(), h - from),
                         Pal("clBtnFaceLight"), Pal("clBtnFaceSilver"), true);
        }
        const QRect outline = all.adjusted(0, 0, -1, -1);
        RoundedOutline(p, outline, w->isEnabled() ? Pal("clBtnBorder") : Pal("clBtnGrayText"), 4);
        // The default button shows the focused frame while no other push button is focused.
        const bool defaultShown =
            push->isDefault() && !qobject_cast<QPushButton*>(QApplication::focusWidget());
        // Tests the raw flags and not down, so a button whose press was dragged off shows neither
        // of the two frames.
        if (!lButtonDown_ && !pressed_) {
            if (hot)
                DoubleFrame(p, all.adjusted(1, 1, -1, -1), kHotSet);
            else if (w->hasFocus() || defaultShown)
                DoubleFrame(p, all.adjusted(1, 1, -1, -1), kFocusedSet);
        }
        BlendCorners(p, all, Pal("clBtnBorder"), parent);
        QRect text = all.adjusted(4, 2, -4, -2);
        if (!push->icon().isNull()) {
            const QSize s = push->iconSize();
            p.drawPixmap(text.left(), text.top() + (text.height() - s.height()) / 2,
                         push->icon().pixmap(s, w->isEnabled() ? QIcon::Normal : QIcon::Disabled));
            // The icon keeps the left edge and the caption is centred in the remaining width.
            text.setLeft(text.left() + s.width() + 2);
        }
        p.setPen(w->isEnabled() ? w->palette().color(QPalette::ButtonText) : Pal("clBtnGrayText"));
        p.drawText(
            text, Qt::AlignCenter | Qt::TextShowMnemonic,
            p.fontMetrics().elidedText(push->text(), Qt::ElideRight, text.width(), Qt::TextShowMnemonic));
    } else if (check) {
        // The box is 13 pixels wide and moves to the right end in a right-to-left layout, where
        // the caption lies to its left.
        const int left = w->layoutDirection() == Qt::RightToLeft ? all.width() - 13 : 0;
        const QRect box(left, (all.height() - 13) / 2, 13, 13);
        // Clears one pixel more on each side than the box needs, in the control's own background
        // colour.
        p.fillRect(box.adjusted(-1, -1, 1, 1), w->palette().color(w->backgroundRole()));
        const QColor fill = !w->isEnabled() ? w->palette().color(QPalette::Base)
                            : down          ? Pal("clBtnFaceShadow")
                                            : Pal("clBtnFaceLight");
        p.fillRect(box, fill);
        p.setPen(w->isEnabled() ? Pal("clCheckBorder") : w->palette().color(QPalette::Dark));
        p.drawRect(box.adjusted(0, 0, -1, -1));
        if (hot)
            DoubleFrame(p, box.adjusted(1, 1, -1, -1), kHotSet);
        else if (!down)
            DoubleFrame(p, box.adjusted(1, 1, -1, -1), kCheckSet);
        // Has to be tested before isChecked(), which is also true for a partly checked box. The 7
        // x 7 square leaves 3 pixels on each side of the 13.
        if (check->checkState() == Qt::PartiallyChecked) {
            p.fillRect(QRect(box.left() + 3, box.top() + 3, 7, 7),
                       hot ? Pal("clCheckMark") : Pal("clCheckMarkGrayed"));
        } else if (check->isChecked()) {
            DrawCheckMark(p, box.left(), box.top(),
                          w->isEnabled() ? FromTColor(kCheckMarkColour) : w->palette().color(QPalette::Dark));
        }
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        // The outline starts half a text line down, so its upper edge runs through the middle of
        // the title.
        const int half = p.fontMetrics().height() / 2;
        const QColor back = w->palette().color(w->backgroundRole());
        p.setPen(back);
        // Two nested rectangles in the background colour wipe out the frame that the group box has
        // painted.
        p.drawRect(all.adjusted(0, half, -1, -1));
        p.drawRect(all.adjusted(1, half + 1, -2, -2));
        RoundedOutline(p, all.adjusted(0, half, -1, -1), Pal("clGroupBoxBorder"), 6);
        if (!group->title().isEmpty()) {
            const QString title = group->title();
            const int width = p.fontMetrics().horizontalAdvance(title) + 4;
            const QRect caption(8, 0, width, p.fontMetrics().height());
            // Interrupts the outline behind the title. The 4 extra pixels in the width leave 2
            // free on either side.
            p.fillRect(caption, back);
            // A group box with a font of its own also keeps its own text colour.
            p.setPen(w->testAttribute(Qt::WA_SetFont) ? w->palette().color(QPalette::WindowText)
                                                      : Pal("clGroupBoxTitle"));
            p.drawText(caption, Qt::AlignCenter | Qt::TextShowMnemonic, title);
        }
    } else if (std::strstr(w->metaObject()->className(), "TEvGauge")) {
        const QColor parent = ParentColour(w);
        // The outermost pixels take the parent's colour first, so the corners outside the rounded
        // outline do not show the gauge.
        p.setPen(parent);
        p.drawRect(all.adjusted(0, 0, -1, -1));
        RoundedOutline(p, all.adjusted(0, 0, -1, -1), Pal("clProgressBorder"), 4);
        DoubleFrame(p, all.adjusted(1, 1, -1, -1), kCheckSet);
        BlendCorners(p, all, Pal("clProgressBorder"), parent);
    }
}

// Drop-down button of a combo box; the two halves of a spin box's up-down.
void THookWindowProc::drawArrowButtons(QPainter& p) {
    QWidget* w = control_;
    // Leaves out the two pixels that draw() uses for the outline and the ring inside it.
    const QRect inner = w->rect().adjusted(2, 2, -2, -2);
    const int thumb = std::max(16, w->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w));
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = combo->isEditable();
        opt.frame = combo->hasFrame();
        const QRect native =
            w->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, w);
        // At least as wide as a scroll bar, and wide enough to cover the arrow painted by the
        // platform. In a control 100 pixels wide inner ends at 97; a platform arrow starting at 80
        // gives 98 - 80 = 18, so the button covers 80 to 97.
        const int width = std::max(thumb, inner.right() + 1 - native.left());
        const QRect button(inner.right() + 1 - width, inner.top(), width, inner.height());
        // A drop-down list reacts anywhere over the control; an editable combo over its button.
        const bool overButton = !combo->isEditable() || button.contains(mousePos_);
        const ArrowState state = ArrowStateOf(w->isEnabled(), lButtonDown_, mouseOver_ && overButton);
        DrawArrowButton(p, button, state, Qt::DownArrow);
        return;
    }
    auto* spin = qobject_cast<QAbstractSpinBox*>(w);
    // A spin box set to show no buttons keeps its whole width for the text.
    if (!spin || spin->buttonSymbols() == QAbstractSpinBox::NoButtons) return;
    QStyleOptionSpinBox opt;
    opt.initFrom(spin);
    opt.frame = spin->hasFrame();
    opt.buttonSymbols = spin->buttonSymbols();
    opt.subControls = QStyle::SC_All;
    // The union of both platform buttons, so that the new pair covers the two of them.
    const QRect native = w->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxUp, w) |
                         w->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxDown, w);
    const int width = std::max(thumb, inner.right() + 1 - native.left());
    const QRect around(inner.right() + 1 - width, inner.top(), width, inner.height());
    p.setPen(kWindow);
    p.setBrush(Qt::NoBrush);
    p.drawRect(around.adjusted(0, 0, -1, -1));
    const QRect buttons = around.adjusted(1, 1, -1, -1);
    const int half = buttons.height() / 2;
    const QRect upper(buttons.left(), buttons.top(), buttons.width(), half);
    // The lower half takes the odd row: 17 rows are split into 8 and 9.
    const QRect lower(buttons.left(), buttons.top() + half, buttons.width(), buttons.height() - half);
    for (const auto& [r, dir] : {std::pair{upper, Qt::UpArrow}, std::pair{lower, Qt::DownArrow}}) {
        // Each half reacts to the mouse by itself, so only the one being pointed at looks hot or
        // pressed.
        const bool inHalf = r.contains(mousePos_);
        DrawArrowButton(
            p, r, ArrowStateOf(w->isEnabled(), lButtonDown_ && mouseOver_ && inHalf, mouseOver_ && inHalf),
            dir);
    }
}

void THookWindowProc::drawToolButton(QPainter& p) {
    auto* b = static_cast<QToolButton*>(control_.data());
    const QRect all = b->rect();
    const QColor back = ParentColour(b);
    const bool enabled = b->isEnabled();
    const bool hot = mouseOver_;
    // isDown() adds presses that did not come from the mouse events seen here. It is left out for
    // a checked button, which has a look of its own.
    const bool pressedNow = (lButtonDown_ && hot) || pressed_ || (b->isDown() && !b->isChecked());
    const bool isDown = b->isChecked();
    const ToolButtonLook look = ToolButtonLookOf(b->autoRaise(), enabled, hot, pressedNow, isDown, back);
    // A tool button has not painted itself, so the whole area has to be filled here before
    // anything else is drawn.
    p.fillRect(all, back);
    const QRect outline = all.adjusted(0, 0, -1, -1);
    if (look.face.isValid()) {
        p.fillRect(all.adjusted(1, 1, -1, -1), look.face);
        RoundedOutline(p, outline, look.outline, 4);
    }
    if (look.inner == ToolButtonLook::Inner::Speed)
        DoubleFrame(p, all.adjusted(1, 1, -1, -1), kSpeedSet);
    else if (look.inner == ToolButtonLook::Inner::Hot)
        DoubleFrame(p, all.adjusted(1, 1, -1, -1), kHotSet);
    if (look.corner.isValid()) BlendCorners(p, all, look.corner, back);

    QRect content = all.adjusted(3, 3, -3, -3);
    const bool splitMenu = b->popupMode() == QToolButton::MenuButtonPopup;
    if (splitMenu || (b->menu() && b->popupMode() == QToolButton::InstantPopup)) {
        // The last 10 pixels of the content hold the menu arrow, and the content is cut back to
        // make room. A dividing line is added only for a split button whose face is visible.
        const QRect part(content.right() - 9, content.top(), 10, content.height());
        if (splitMenu && look.face.isValid()) {
            p.setPen(look.outline);
            p.drawLine(part.left() - 1, all.top() + 2, part.left() - 1, all.bottom() - 2);
        }
        DrawArrow(p, part, Qt::DownArrow,
                  enabled ? b->palette().color(QPalette::ButtonText) : Pal("clBtnGrayText"), 2);
        content.setRight(part.left() - 2);
    }
    if (b->arrowType() != Qt::NoArrow) {
        // An arrow button (scroll buttons of tab bars and the like) shows its arrow as the glyph.
        DrawArrow(p, content.translated(pressedNow ? QPoint(1, 1) : QPoint()), b->arrowType(),
                  enabled ? b->palette().color(QPalette::ButtonText) : Pal("clBtnGrayText"), 3);
        return;
    }
    const QIcon::Mode mode = !enabled ? QIcon::Disabled : hot ? QIcon::Active : QIcon::Normal;
    const QPixmap glyph = b->icon().isNull()
                              ? QPixmap()
                              : b->icon().pixmap(b->iconSize(), mode, isDown ? QIcon::On : QIcon::Off);
    // A button that follows the style is treated as showing its icon only. If it has no icon, the
    // text is shown in its place.
    const Qt::ToolButtonStyle style =
        b->toolButtonStyle() == Qt::ToolButtonFollowStyle ? Qt::ToolButtonIconOnly : b->toolButtonStyle();
    const bool showGlyph = !glyph.isNull() && style != Qt::ToolButtonTextOnly;
    const bool showText = !b->text().isEmpty() && (style != Qt::ToolButtonIconOnly || glyph.isNull());
    // Size in the painter's units. A pixmap of 32 pixels for a screen with a ratio of 2 counts as
    // 16, which keeps it centred.
    const QSize gs = glyph.deviceIndependentSize().toSize();
    QRect textRect = content;
    if (showGlyph) {
        QPoint at;
        if (!showText) {
            at = QPoint(content.left() + (content.width() - gs.width()) / 2,
                        content.top() + (content.height() - gs.height()) / 2);
        } else if (style == Qt::ToolButtonTextUnderIcon) {
            at = QPoint(content.left() + (content.width() - gs.width()) / 2, content.top());
            // The text gets what is left below the glyph, after a gap of 2 pixels. In the branch
            // below it starts 4 pixels to the right of the glyph.
            textRect.setTop(content.top() + gs.height() + 2);
        } else {
            at = QPoint(content.left(), content.top() + (content.height() - gs.height()) / 2);
            textRect.setLeft(content.left() + gs.width() + 4);
        }
        // A pressed button moves its glyph by one pixel while the text stays where it is.
        if (pressedNow) at += QPoint(1, 1);
        p.drawPixmap(at, glyph);
    }
    if (showText) {
        p.setFont(b->font());
        p.setPen(enabled ? b->palette().color(QPalette::ButtonText) : Pal("clBtnGrayText"));
        p.drawText(textRect, Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine,
                   p.fontMetrics().elidedText(b->text(), Qt::ElideRight, textRect.width()));
    }
}

// Replaces just the indicator; the caption painted by the control remains.
void THookWindowProc::drawRadio(QPainter& p) {
    auto* r = static_cast<QRadioButton*>(control_.data());
    const QRect all = r->rect();
    const bool down = (lButtonDown_ && mouseOver_) || pressed_;
    const int left = r->layoutDirection() == Qt::RightToLeft ? all.width() - 14 : 0;
    const QPoint at(left, (all.height() - 14) / 2);
    const QColor back = OwnColour(r);
    // The platform's own indicator is cleared first.
    const int native = std::max(14, r->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, r));
    // The cleared strip is 18 rows high, two more than the 14 of the indicator at the top and at
    // the bottom, and as wide as the larger of the two indicators plus one pixel.
    p.fillRect(QRect(left == 0 ? 0 : all.width() - native - 1, at.y() - 2, native + 1, 18), back);
    DrawRadioIndicator(p, at, back, r->isEnabled(), mouseOver_, down, r->isChecked());
}

// Paints the body around the pages. It overlaps the tab bar by one pixel, and since the bar is a
// child widget painted later, the active tab can cover the outline there. Without a visible bar
// the body takes the whole widget.
void THookWindowProc::drawTabWidget(QPainter& p) {
    auto* tabs = static_cast<QTabWidget*>(control_.data());
    QRect body = tabs->rect();
    const QRect bar = tabs->tabBar()->isVisible() ? tabs->tabBar()->geometry() : QRect();
    if (!bar.isNull()) {
        switch (tabs->tabPosition()) {
            case QTabWidget::North:
                body.setTop(bar.bottom());
                break;
            case QTabWidget::South:
                body.setBottom(bar.top());
                break;
            case QTabWidget::West:
                body.setLeft(bar.right());
                break;
            case QTabWidget::East:
                body.setRight(bar.left());
                break;
        }
    }
    OutlinedRect(p, body, Pal("clPageControlFace"), Pal("clPageControlBorder"));
}

void THookWindowProc::drawTabBar(QPainter& p) {
    auto* bar = static_cast<QTabBar*>(control_.data());
    auto* tabs = qobject_cast<QTabWidget*>(bar->parentWidget());
    const QColor back = tabs ? ParentColour(tabs) : ParentColour(bar);
    // Wipes out the tabs painted by the bar itself, all of which are drawn again below.
    p.fillRect(bar->rect(), back);
    const int current = bar->currentIndex();
    // Gives -1 when the mouse is elsewhere or between the tabs, and no index equals that.
    const int hotTab = mouseOver_ ? bar->tabAt(mousePos_) : -1;
    const bool focused = bar->hasFocus() || (tabs && tabs->hasFocus());
    const QTabBar::Shape shape = bar->shape();
    const bool west = shape == QTabBar::RoundedWest || shape == QTabBar::TriangularWest;
    const bool east = shape == QTabBar::RoundedEast || shape == QTabBar::TriangularEast;
    const bool south = shape == QTabBar::RoundedSouth || shape == QTabBar::TriangularSouth;

    auto drawTab = [&](int i) {
        const bool active = i == current;
        QRect r = bar->tabRect(i);
        if (r.isEmpty()) return;
        if (active)  // the active tab is 2 pixels wider
            r = (west || east) ? r.adjusted(0, -1, 0, 1) : r.adjusted(-1, 0, 1, 0);
        else if (west)
            r.setLeft(r.left() + 2);
        else if (east)
            r.setRight(r.right() - 2);
        else if (south)
            r.setBottom(r.bottom() - 2);
        else
            r.setTop(r.top() + 2);
        // Each tab is painted in its own coordinates, starting at (0, 0), and then copied. An
        // enlarged active tab therefore covers its neighbours cleanly.
        QPixmap pm(r.size());
        QPainter q(&pm);
        const QRect t(QPoint(0, 0), r.size());
        const QRect outline = t.adjusted(0, 0, -1, -1);
        q.fillRect(t, back);
        q.fillRect(t.adjusted(1, 1, -1, -1), active ? Pal("clPageControlFace") : Pal("clBtnFaceLight"));
        RoundedOutline(q, outline, Pal("clPageControlTabBorder"), 4);
        if (!active) DoubleFrame(q, t.adjusted(1, 1, -1, -1), kInactiveTabSet);
        if (active || i == hotTab) {
            // Three pixels on the outer side, away from the page: left for west, right for east,
            // below for south and above otherwise.
            QRect strip = west    ? QRect(0, 0, 3, t.height())
                          : east  ? QRect(t.width() - 3, 0, 3, t.height())
                          : south ? QRect(0, t.height() - 3, t.width(), 3)
                                  : QRect(0, 0, t.width(), 3);
            q.fillRect(strip, FromTColor(kTabStrip));
            Frame3D(q, strip, FromTColor(kTabStripTopLeft), FromTColor(kTabStripBottomRight));
        }
        // Comes after the strip so that its ends are rounded off too.
        BlendCorners(q, t, Pal("clPageControlTabBorder"), back);
        QRect content = t.adjusted(4, 4, -4, -4);
        const QIcon icon = bar->tabIcon(i);
        if (!icon.isNull()) {
            const QSize s = bar->iconSize();
            q.drawPixmap(content.left(), content.top() + (content.height() - s.height()) / 2,
                         icon.pixmap(s, bar->isTabEnabled(i) ? QIcon::Normal : QIcon::Disabled));
            content.setLeft(content.left() + s.width() + 3);
        }
        q.setFont(bar->font());
        q.setPen(bar->isTabEnabled(i) ? bar->tabTextColor(i).isValid()
                                            ? bar->tabTextColor(i)
                                            : bar->palette().color(QPalette::WindowText)
                                      : Pal("clBtnGrayText"));
        const QString text = q.fontMetrics().elidedText(bar->tabText(i), Qt::ElideRight, content.width(),
                                                        Qt::TextShowMnemonic);
        if (west || east) {
            q.save();
            // The origin moves to the middle of the tab, and width and height change places after
            // the rotation. A content area of 20 x 80 becomes a text rectangle of 80 x 20. West
            // tabs read upwards and east tabs downwards.
            q.translate(t.center());
            q.rotate(west ? -90 : 90);
            const QRect rotated(-content.height() / 2, -content.width() / 2, content.height(),
                                content.width());
            q.drawText(rotated, Qt::AlignCenter | Qt::TextShowMnemonic, bar->tabText(i));
            q.restore();
        } else {
            q.drawText(content, Qt::AlignCenter | Qt::TextShowMnemonic, text);
        }
        if (active && focused) {
            QStyleOptionFocusRect fr;
            fr.initFrom(bar);
            fr.rect = t.adjusted(4, 4, -4, -4);
            bar->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &fr, &q, bar);
        }
        q.end();
        p.drawPixmap(r.topLeft(), pm);
    };
    // The current tab is left out here and drawn afterwards.
    for (int i = 0; i < bar->count(); ++i)
        if (i != current) drawTab(i);
    if (current >= 0) drawTab(current);  // last, over its neighbours
}

void THookWindowProc::drawStatusBar(QPainter& p) {
    auto* bar = static_cast<QStatusBar*>(control_.data());
    const QColor face = OwnColour(bar);
    const QColor border = Pal("clStatusBarBorder");
    const int w = bar->width(), h = bar->height();
    // Three nested frames around (-3, 0) - (w + 3, h + 1): the top lines and the lower two
    // bottom lines show.
    QRect frame(-3, 0, w + 6, h + 1);
    // The lines fade towards the inside. For a bar 22 pixels high the bottom lines fall on rows
    // 22, 21 and 20, the first of them outside the bar, and the side lines lie outside altogether.
    for (int pct : {0, 38, 76}) {
        const QColor c = Blend(border, face, pct);
        Frame3D(p, frame, c, c);
        frame.adjust(1, 1, -1, -1);
    }
    // Panels: the status bar's visible widgets, left to right; none while a message shows.
    if (bar->currentMessage().isEmpty()) {
        QList<QWidget*> panels;
        for (QObject* o : bar->children()) {
            auto* c = qobject_cast<QWidget*>(o);
            if (c && c->isVisible() && !qobject_cast<QSizeGrip*>(c) && !c->isWindow()) panels.append(c);
        }
        // Children come in the order they were added, which need not be their order on the screen.
        std::sort(panels.begin(), panels.end(),
                  [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
        // Draws one separator fewer than there are panels. Four columns after a panel are cleared;
        // the second gets the shadow line and the third the white one.
        for (int i = 0; i + 1 < panels.size(); ++i) {
            const int x = panels[i]->geometry().right() + 1;
            p.fillRect(QRect(x, 3, 4, h - 5), face);
            p.setPen(Blend(border, face, 50));
            p.drawLine(x + 1, 4, x + 1, h - 3);
            p.setPen(kWindow);
            p.drawLine(x + 2, 4, x + 2, h - 3);
        }
    }
}

// The grip of a status bar on a sizeable window: a triangle of 2 x 2 dots in the bar's last 16
// pixels, each white with a shadow one pixel up-left.
void THookWindowProc::drawSizeGrip(QPainter& p) {
    auto* grip = control_.data();
    auto* bar = qobject_cast<QStatusBar*>(grip->parentWidget());
    if (!bar) return;
    QWidget* window = bar->window();
    // A window that cannot change its size shows no grip of this kind.
    if (window->minimumSize() == window->maximumSize()) return;
    const QColor face = OwnColour(bar);
    const QPoint origin = grip->mapFrom(bar, QPoint(0, 0));
    // From here on the bar's coordinates are used although the painter belongs to the grip, so the
    // dots line up with the bar's right and bottom edges.
    p.translate(origin);
    const int w = bar->width(), h = bar->height();
    p.fillRect(QRect(w - 16, 3, 16, h - 3), face);
    const QColor shadow = Blend(Pal("clStatusBarBorder"), face, 50);
    // Row k holds k dots. The lowest row, k = 3, lies at y = h - 3 with dots at x = w - 3, w - 7
    // and w - 11; the rows above lie at h - 7 and h - 11 with two dots and one.
    for (int k = 3; k >= 1; --k) {
        for (int j = 1; j <= k; ++j) {
            const int x = w - 4 * j + 1, y = h + 4 * k - 15;
            p.fillRect(QRect(x - 1, y - 1, 2, 2), shadow);
            p.fillRect(QRect(x, y, 2, 2), kWindow);
        }
    }
}

void THookWindowProc::drawHeader(QPainter& p) {
    auto* header = static_cast<QHeaderView*>(control_.data());
    QAbstractItemModel* model = header->model();
    // Without a model there are no titles to ask for, and the header keeps its own painting.
    if (!model) return;
    const bool horizontal = header->orientation() == Qt::Horizontal;
    const QWidget* target = paintTarget_;
    const QRect all = target->rect();
    if (!horizontal) {
        // The indicator column of a grid.
        p.fillRect(all, Blend(Pal("clGridHeaderFace"), kWindow, 50));
        p.setPen(FromTColor(kIndicatorLine));
        p.drawLine(all.topRight(), all.bottomRight());
        for (int v = 0; v < header->count(); ++v) {
            const int logical = header->logicalIndex(v);
            if (header->isSectionHidden(logical)) continue;
            // Last pixel row of the section, so the line separates it from the next one.
            const int y = header->sectionViewportPosition(logical) + header->sectionSize(logical) - 1;
            p.setPen(Blend(Pal("clGridHeaderFace"), kWindow, 20));
            p.drawLine(all.left(), y, all.right() - 1, y);
        }
        return;
    }
    // For a dataset model the sort mark comes from the dataset's index. For other models it comes
    // from the header's own sort indicator.
    auto* data = qobject_cast<const ds::DatasetTableModel*>(model);
    const int hotSection = mouseOver_ ? header->logicalIndexAt(mousePos_) : -1;
    bool first = true;
    int end = all.left();
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (header->isSectionHidden(logical)) continue;
        const QRect cell(header->sectionViewportPosition(logical), all.top(), header->sectionSize(logical),
                         all.height());
        // Counted for columns scrolled out of sight as well, so the empty title at the end starts
        // after the last column.
        end = std::max(end, cell.right() + 1);
        if (cell.right() < all.left() || cell.left() > all.right()) {
            // A column hidden to the left by scrolling still means the next one is not the first.
            first = false;
            continue;
        }
        HeaderCellInfo c;
        c.caption = model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
        const QVariant align = model->headerData(logical, Qt::Horizontal, Qt::TextAlignmentRole);
        // Alignment, font and text colour each fall back to the header's own when the model has no
        // answer for that role.
        c.alignment = align.isValid() ? Qt::Alignment(align.toInt()) : header->defaultAlignment();
        const QVariant font = model->headerData(logical, Qt::Horizontal, Qt::FontRole);
        c.font = font.isValid() ? font.value<QFont>() : header->font();
        const QVariant fore = model->headerData(logical, Qt::Horizontal, Qt::ForegroundRole);
        c.text =
            fore.isValid() ? fore.value<QBrush>().color() : header->palette().color(QPalette::ButtonText);
        c.icon = model->headerData(logical, Qt::Horizontal, Qt::DecorationRole).value<QIcon>();
        c.hot = logical == hotSection;
        c.pressed = c.hot && lButtonDown_;
        c.first = first;
        if (data) {
            const int field = data->fieldIndexOfColumn(logical);
            const auto& defs = data->dataset().fieldDefs();
            // The column may belong to no field, so the index is checked at both ends before the
            // definition is read.
            if (field >= 0 && field < int(defs.size()))
                c.mark = SortMarkOf(data->dataset(), defs[static_cast<std::size_t>(field)].name);
        } else if (header->isSortIndicatorShown() && header->sortIndicatorSection() == logical) {
            c.mark = header->sortIndicatorOrder() == Qt::AscendingOrder ? SortMark::Ascending
                                                                        : SortMark::Descending;
        }
        DrawHeaderCell(p, cell, c);
        first = false;
    }
    // The rest of the bar is an empty title.
    if (end <= all.right()) {
        HeaderCellInfo c;
        // Still true only when the header has no visible column at all, so the empty title then
        // has no line at its left.
        c.first = first;
        DrawHeaderCell(p, QRect(end, all.top(), all.right() + 1 - end, all.height()), c);
    }
}

}  // namespace controls
