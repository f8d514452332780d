/*
 * Moves a single highlight around the application as the keyboard focus moves. Qt's focusChanged
 * signal and several setters end in the same private method, which first gives the last control
 * its look back, then decides whether the focused one qualifies, saves its palette and font and
 * puts the highlight over them. The saved look is global and shared by all instances, so restoring
 * has to run before anything new is saved.
 */
#include "controls/ev_focus_color.h"

#include "controls/tcolor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTreeView>

namespace controls {

namespace {

// One highlighted control for the whole application, with its own look before highlighting.
struct Highlight {
    QPointer<QWidget> control;
    QPalette palette;
    // True when the palette was set on the control itself. An inherited one is undone with an
    // empty palette instead, so the parent's colours apply again.
    bool ownPalette = false;
    QFont font;
    bool ownFont = false;
};
Highlight gHighlight;

int TagOf(const QWidget* w) {
    return w->property("tag").toInt();
}

void Restore() {
    QWidget* w = gHighlight.control;
    // Emptied before the test below, so a control deleted while highlighted leaves no record
    // behind.
    gHighlight.control = nullptr;
    if (!w) return;
    w->setPalette(gHighlight.ownPalette ? gHighlight.palette : QPalette());
    w->setAttribute(Qt::WA_SetPalette, gHighlight.ownPalette);
    w->setFont(gHighlight.ownFont ? gHighlight.font : QFont());
    w->setAttribute(Qt::WA_SetFont, gHighlight.ownFont);
    w->update();
}

}  // namespace

TEvFocusColor::TEvFocusColor(QObject* owner)
    : QObject(owner),
      color_(FromTColor(0x00E1FFFF)),  // clInfoBk
      controls_{TEvFocusControl::fcEdit, TEvFocusControl::fcMemo, TEvFocusControl::fcComboBox,
                TEvFocusControl::fcListBox, TEvFocusControl::fcRichEdit} {
    auto* ownerWidget = qobject_cast<QWidget*>(owner);
    font_ = ownerWidget ? ownerWidget->font() : QApplication::font();
    gHighlight.control = nullptr;
    connect(qApp, &QApplication::focusChanged, this, &TEvFocusColor::focusChanged);
}

TEvFocusColor::~TEvFocusColor() {
    // The handler goes with the component; the highlighted control keeps its look but is forgotten.
    gHighlight.control = nullptr;
}

QWidget* TEvFocusColor::highlighted() {
    return gHighlight.control;
}

void TEvFocusColor::setChangeColor(bool value) {
    if (value == changeColor_) return;
    changeColor_ = value;
    focusChanged();
}

void TEvFocusColor::setChangeFont(bool value) {
    if (value == changeFont_) return;
    changeFont_ = value;
    focusChanged();
}

void TEvFocusColor::setColor(const QColor& value) {
    if (value == color_) return;
    color_ = value;
    focusChanged();
}

void TEvFocusColor::setFont(const QFont& value) {
    font_ = value;
    focusChanged();
}

void TEvFocusColor::setSpecialControls(const QStringList& value) {
    specialControls_ = value;
    focusChanged();
}

// Kinds go by Qt class, so a subclass counts as its base. A list in icon mode asks for fcListView,
// which the constructor's set lacks. Other classes are looked up by their full class name,
// ignoring case.
bool TEvFocusColor::qualifies(const QWidget* c) const {
    using K = TEvFocusControl;
    if (!c) return false;
    if (qobject_cast<const QTextEdit*>(c)) return controls_.contains(K::fcRichEdit);
    if (qobject_cast<const QPlainTextEdit*>(c)) return controls_.contains(K::fcMemo);
    if (qobject_cast<const QLineEdit*>(c)) return controls_.contains(K::fcEdit);
    if (qobject_cast<const QComboBox*>(c)) return controls_.contains(K::fcComboBox);
    if (auto* list = qobject_cast<const QListView*>(c))
        return controls_.contains(list->viewMode() == QListView::IconMode ? K::fcListView : K::fcListBox);
    if (qobject_cast<const QTreeView*>(c)) return controls_.contains(K::fcTreeView);
    const QString name = QString::fromLatin1(c->metaObject()->className());
    return specialControls_.contains(name, Qt::CaseInsensitive);
}

void TEvFocusColor::focusChanged() {
    // Must come first: when a setter runs while the same control keeps the focus, its highlighted
    // look would otherwise be saved as its own.
    Restore();
    QWidget* now = QApplication::focusWidget();
    // A line edit inside a combo box or spin box stands for its owner.
    if (now && qobject_cast<QLineEdit*>(now) && now->parentWidget() &&
        now->parentWidget()->focusProxy() == now)
        now = now->parentWidget();
    if (!qualifies(now) || (!changeColor_ && !changeFont_)) return;
    // SkipTag 0 switches the test off, since a control without a tag also reads as 0. With 99, a
    // control tagged 99 is refused without asking the handler.
    bool change = !(skipTag_ != 0 && TagOf(now) == skipTag_);
    if (change && OnChangeControl) OnChangeControl(this, now, change);
    if (!change) return;

    gHighlight.control = now;
    // Read before setPalette and setFont, which change these attributes themselves.
    gHighlight.ownPalette = now->testAttribute(Qt::WA_SetPalette);
    gHighlight.palette = now->palette();
    gHighlight.ownFont = now->testAttribute(Qt::WA_SetFont);
    gHighlight.font = now->font();
    if (changeColor_) {
        QPalette pal = now->palette();
        pal.setColor(QPalette::Base, color_);
        now->setPalette(pal);
    }
    if (changeFont_) now->setFont(font_);
    now->update();
}

}  // namespace controls
