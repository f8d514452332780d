#include "controls/ev_xp_style.h"

#include "controls/tcolor.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QWindow>

#include <array>
#include <cstring>

namespace controls {

namespace {

struct NamedColour {
    const char* name;
    std::uint32_t bgr;
};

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
    static std::array<QColor, 30> colours = [] {
        std::array<QColor, 30> c;
        for (std::size_t i = 0; i < kDefaults.size(); ++i) c[i] = FromTColor(kDefaults[i].bgr);
        return c;
    }();
    return colours;
}

int IndexOf(const QString& id) {
    for (std::size_t i = 0; i < kDefaults.size(); ++i)
        if (id == QLatin1String(kDefaults[i].name)) return static_cast<int>(i);
    return -1;
}

QColor Pal(const char* id) {
    return Palette()[IndexOf(QLatin1String(id))];
}

// Four-colour sets of the double inner frames: outer top-left, inner top-left, outer
// bottom-right, inner bottom-right.
using FrameSet = std::array<std::uint32_t, 4>;
constexpr FrameSet kFocusedSet = {0x00F6D4BC, 0x00F6D4BC, 0x00EE8269, 0x00EBBB9D};
constexpr FrameSet kHotSet = {0x0095DDFE, 0x0089D8FD, 0x000097E5, 0x003BB7F9};
constexpr FrameSet kCheckSet = {0x00D6DFE2, 0x00EAF0F0, 0x00EAF5F5, 0x00EAF5F5};

QHash<const QWidget*, THookWindowProc*>& Hooks() {
    static QHash<const QWidget*, THookWindowProc*> hooks;
    return hooks;
}

int TagOf(const QWidget* w) {
    return w->property("tag").toInt();
}

bool Hookable(const QWidget* w) {
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractButton*>(w) ||
        qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QGroupBox*>(w) ||
        qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QTabWidget*>(w) ||
        qobject_cast<const QComboBox*>(w) || qobject_cast<const QStatusBar*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w))
        return true;
    return std::strcmp(w->metaObject()->className(), "controls::TEvGauge") == 0 ||
           std::strcmp(w->metaObject()->className(), "TEvGauge") == 0;
}

void Frame3D(QPainter& p, QRect r, const QColor& topLeft, const QColor& bottomRight) {
    p.setPen(topLeft);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(bottomRight);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

void DoubleFrame(QPainter& p, const QRect& r, const FrameSet& set) {
    Frame3D(p, r, FromTColor(set[0]), FromTColor(set[2]));
    Frame3D(p, r.adjusted(1, 1, -1, -1), FromTColor(set[1]), FromTColor(set[3]));
}

// The three pixels of each corner counted inward get the blend of frame and background.
void BlendCorners(QPainter& p, const QRect& r, const QColor& frame, const QColor& background) {
    const QColor c = Blend(frame, background, 50);
    p.setPen(c);
    const int l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
    for (const QPoint& d : {QPoint(0, 1), QPoint(1, 1), QPoint(1, 0)}) {
        p.drawPoint(l + d.x(), t + d.y());
        p.drawPoint(rr - d.x(), t + d.y());
        p.drawPoint(l + d.x(), b - d.y());
        p.drawPoint(rr - d.x(), b - d.y());
    }
}

void RoundedOutline(QPainter& p, const QRect& r, const QColor& colour, int radius) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    p.setPen(colour);
    p.drawRoundedRect(r, radius / 2.0, radius / 2.0);
    p.restore();
}

QColor ParentColour(const QWidget* w) {
    const QWidget* parent = w->parentWidget() ? w->parentWidget() : w;
    return parent->palette().color(parent->backgroundRole());
}

}  // namespace

QColor Blend(const QColor& a, const QColor& b, int percent) {
    auto mix = [percent](int x, int y) { return x + percent * (y - x) / 100; };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

QColor GradientBand(const QColor& from, const QColor& to, int band) {
    auto mix = [band](int x, int y) { return x + band * (y - x) / 255; };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()));
}

void FillGradient(QPainter& p, const QRect& rect, const QColor& from, const QColor& to, bool vertical) {
    const int extent = vertical ? rect.height() : rect.width();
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

// ---- TEvXPStyle --------------------------------------------------------------------------------

TEvXPStyle::TEvXPStyle(QObject* parent) : QObject(parent) {
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &TEvXPStyle::activeFormChanged);
    // Once the owner has finished building itself (and set SkipTag), every open form is styled.
    QMetaObject::invokeMethod(this, &TEvXPStyle::StyleAllForms, Qt::QueuedConnection);
}

TEvXPStyle::~TEvXPStyle() {
    // The hooks are children of this component: each gives its control back as it goes.
    qApp->removeEventFilter(this);
}

bool TEvXPStyle::ChangeColor(const QString& id, const QColor& color) {
    const int i = IndexOf(id);
    if (i < 0) return false;
    Palette()[i] = color;
    return true;
}

QColor TEvXPStyle::PaletteColor(const QString& id) {
    const int i = IndexOf(id);
    return i < 0 ? QColor() : Palette()[i];
}

void TEvXPStyle::ResetColors() {
    for (std::size_t i = 0; i < kDefaults.size(); ++i) Palette()[i] = FromTColor(kDefaults[i].bgr);
}

bool TEvXPStyle::isHooked(const QWidget* control) {
    return Hooks().contains(control);
}

void TEvXPStyle::setActive(bool value) {
    if (value == active_) return;
    active_ = value;
    if (active_) StyleAllForms();
}

void TEvXPStyle::StyleAllForms() {
    if (!active_) return;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isWindow() && !(skipTag_ != 0 && TagOf(w) == skipTag_)) InitControls(w);
}

void TEvXPStyle::InitControls(QWidget* winCtl) {
    if (!winCtl) return;
    for (QObject* child : winCtl->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow()) continue;
        if (skipTag_ != 0 && TagOf(w) == skipTag_) continue;
        if (hook(w)) w->update();
        InitControls(w);
    }
}

bool TEvXPStyle::hook(QWidget* control) {
    if (isHooked(control) || !Hookable(control)) return false;
    new THookWindowProc(control, this);
    return true;
}

bool TEvXPStyle::eventFilter(QObject* watched, QEvent* event) {
    // Forms shown after the component wait for the next change of active form.
    if (active_ && event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w->isWindow() && !formList_.contains(w)) formList_.append(w);
    }
    return false;
}

void TEvXPStyle::activeFormChanged() {
    while (!formList_.isEmpty()) {
        QPointer<QWidget> form = formList_.takeFirst();
        if (form && !(skipTag_ != 0 && TagOf(form) == skipTag_)) InitControls(form);
    }
}

// ---- THookWindowProc ---------------------------------------------------------------------------

THookWindowProc::THookWindowProc(QWidget* control, TEvXPStyle* owner) : QObject(owner), control_(control) {
    Hooks().insert(control, this);
    control->installEventFilter(this);
    control->setAttribute(Qt::WA_Hover);
    connect(control, &QObject::destroyed, this, [this, control] {
        Hooks().remove(control);
        deleteLater();
    });
}

THookWindowProc::~THookWindowProc() {
    if (control_) {
        Hooks().remove(control_.data());
        control_->removeEventFilter(this);
        control_->update();
    }
}

bool THookWindowProc::eventFilter(QObject* watched, QEvent* event) {
    if (watched != control_) return false;
    QWidget* w = control_;
    switch (event->type()) {
        case QEvent::Enter:
            if (w->isEnabled()) mouseOver_ = true;
            w->update();
            break;
        case QEvent::Leave:
            mouseOver_ = false;
            w->update();
            break;
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) lButtonDown_ = true;
            w->update();
            break;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) lButtonDown_ = false;
            w->update();
            break;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && !pressed_) {
                pressed_ = true;
                w->update();
            }
            break;
        case QEvent::KeyRelease:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
                pressed_ = false;
                w->update();
            }
            break;
        case QEvent::EnabledChange:
            if (!w->isEnabled()) mouseOver_ = false;
            w->update();
            break;
        case QEvent::FocusOut:
            pressed_ = false;
            w->update();
            break;
        case QEvent::Paint: {
            if (painting_) return false;
            // The control paints itself first; the hook paints over it.
            painting_ = true;
            static_cast<QObject*>(w)->event(event);
            painting_ = false;
            try {
                QPainter p(w);
                draw(p);
            } catch (...) {
                // The control keeps its own painting.
            }
            return true;
        }
        default:
            break;
    }
    return false;
}

void THookWindowProc::draw(QPainter& p) {
    QWidget* w = control_;
    const QRect all = w->rect();
    const bool hot = mouseOver_;
    const bool down = (lButtonDown_ && hot) || pressed_;

    auto* check = qobject_cast<QCheckBox*>(w);
    auto* push = qobject_cast<QPushButton*>(w);
    auto* edit = qobject_cast<QLineEdit*>(w);
    auto* area = qobject_cast<QAbstractScrollArea*>(w);
    const bool editLike =
        (edit && edit->hasFrame()) || (area && area->frameShape() != QFrame::NoFrame) ||
        qobject_cast<QComboBox*>(w) ||
        (qobject_cast<QAbstractSpinBox*>(w) && static_cast<QAbstractSpinBox*>(w)->hasFrame());

    if (editLike) {
        p.setPen(Pal("clEditBorder"));
        p.setBrush(Qt::NoBrush);
        p.drawRect(all.adjusted(0, 0, -1, -1));
        p.setPen(w->palette().color(QPalette::Base));
        p.drawRect(all.adjusted(1, 1, -2, -2));
    } else if (push) {
        const QColor parent = ParentColour(w);
        p.fillRect(all, parent);
        const QRect face = all.adjusted(1, 1, -1, -1);
        const int h = face.height();
        if (down) {
            p.fillRect(face, Pal("clBtnFaceSilver"));
            FillGradient(p, QRect(face.left(), face.top() + h / 4, face.width(), h - h / 4),
                         Pal("clBtnFaceSilver"), Qt::white, true);
        } else {
            p.fillRect(face, Qt::white);
            const int from = hot ? h / 2 : h / 4;
            FillGradient(p, QRect(face.left(), face.top() + from, face.width(), h - from),
                         Pal("clBtnFaceLight"), Pal("clBtnFaceSilver"), true);
        }
        const QRect outline = all.adjusted(0, 0, -1, -1);
        RoundedOutline(p, outline, w->isEnabled() ? Pal("clBtnBorder") : Pal("clBtnGrayText"), 4);
        if (!lButtonDown_ && !pressed_) {
            if (hot)
                DoubleFrame(p, outline.adjusted(1, 1, -1, -1), kHotSet);
            else if (w->hasFocus() || push->isDefault())
                DoubleFrame(p, outline.adjusted(1, 1, -1, -1), kFocusedSet);
        }
        BlendCorners(p, outline, Pal("clBtnBorder"), parent);
        QRect text = all.adjusted(4, 2, -4, -2);
        if (!push->icon().isNull()) {
            const QSize s = push->iconSize();
            p.drawPixmap(text.left(), text.top() + (text.height() - s.height()) / 2,
                         push->icon().pixmap(s, w->isEnabled() ? QIcon::Normal : QIcon::Disabled));
            text.setLeft(text.left() + s.width() + 2);
        }
        p.setPen(w->isEnabled() ? w->palette().color(QPalette::ButtonText) : Pal("clBtnGrayText"));
        p.drawText(
            text, Qt::AlignCenter | Qt::TextShowMnemonic,
            p.fontMetrics().elidedText(push->text(), Qt::ElideRight, text.width(), Qt::TextShowMnemonic));
    } else if (check) {
        const QRect box(0, (all.height() - 13) / 2, 13, 13);
        p.fillRect(box.adjusted(-1, -1, 1, 1), w->palette().color(w->backgroundRole()));
        const QColor fill = !w->isEnabled() ? w->palette().color(QPalette::Base)
                            : down          ? Pal("clBtnFaceShadow")
                                            : Pal("clBtnFaceLight");
        p.fillRect(box, fill);
        p.setPen(w->isEnabled() ? Pal("clCheckBorder") : w->palette().color(QPalette::Dark));
        p.drawRect(box.adjusted(0, 0, -1, -1));
        if (hot)
            DoubleFrame(p, box.adjusted(1, 1, -2, -2), kHotSet);
        else if (!down)
            DoubleFrame(p, box.adjusted(1, 1, -2, -2), kCheckSet);
        if (check->checkState() == Qt::PartiallyChecked) {
            p.fillRect(QRect(box.left() + 3, box.top() + 3, 7, 7),
                       hot ? Pal("clCheckMark") : Pal("clCheckMarkGrayed"));
        } else if (check->isChecked()) {
            p.setPen(w->isEnabled() ? FromTColor(0x0021A121) : w->palette().color(QPalette::Dark));
            const int l = box.left(), t = box.top();
            for (int i = 1; i <= 3; ++i) {
                const QPoint pts[3] = {QPoint(l + 2, t + i + 3), QPoint(l + 4, t + i + 5),
                                       QPoint(l + 9, t + i)};
                p.drawPolyline(pts, 3);
            }
        }
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        const int half = p.fontMetrics().height() / 2;
        const QColor back = w->palette().color(w->backgroundRole());
        p.setPen(back);
        p.drawRect(all.adjusted(0, half, -1, -1));
        p.drawRect(all.adjusted(1, half + 1, -2, -2));
        RoundedOutline(p, all.adjusted(0, half, -1, -1), Pal("clGroupBoxBorder"), 6);
        if (!group->title().isEmpty()) {
            const QString title = group->title();
            const int width = p.fontMetrics().horizontalAdvance(title) + 4;
            const QRect caption(8, 0, width, p.fontMetrics().height());
            p.fillRect(caption, back);
            p.setPen(w->testAttribute(Qt::WA_SetFont) ? w->palette().color(QPalette::WindowText)
                                                      : Pal("clGroupBoxTitle"));
            p.drawText(caption, Qt::AlignCenter | Qt::TextShowMnemonic, title);
        }
    } else if (std::strstr(w->metaObject()->className(), "TEvGauge")) {
        const QColor parent = ParentColour(w);
        p.setPen(parent);
        p.drawRect(all.adjusted(0, 0, -1, -1));
        RoundedOutline(p, all.adjusted(0, 0, -1, -1), Pal("clProgressBorder"), 4);
        DoubleFrame(p, all.adjusted(1, 1, -2, -2), kCheckSet);
        BlendCorners(p, all.adjusted(0, 0, -1, -1), Pal("clProgressBorder"), parent);
    }
}

}  // namespace controls
