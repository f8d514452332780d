/*
 * Draws and drives a check box without a native control. Space, the left mouse button and the
 * caption's mnemonic all end in Click, which toggles the state and emits clicked, while setChecked
 * changes the state without a signal. A press sets translating_ and the release clears it; state()
 * combines it with checked_ and showTranslate_ to choose what paintEvent shows. The picture comes
 * from an optional image list, and a box drawn with lines takes its place when there is no list or
 * no usable index.
 */
#include "controls/ev_check_box.h"

#include "controls/ev_image_list.h"
#include "controls/gauge_model.h"
#include "controls/tcolor.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>

namespace controls {

namespace {

constexpr int kOwnBoxSize = 13;
constexpr int kCaptionGap = 3;

// Before rounding the value is 0.5 for a 13-pixel area and 2.5 for one of 17, so the way
// gauge::RoundHalfEven treats halves decides the box's pixel.
int centredOffset(int areaSize) {
    return gauge::RoundHalfEven(static_cast<float>(areaSize - kOwnBoxSize) / 2.0f + 0.5f);
}

}  // namespace

// RightJustify puts the caption to the right of the box. For a 120-pixel client and a 13-pixel
// glyph the caption then starts at 16 and is 104 wide; otherwise it starts at 3, is 101 wide, and
// the box starts at 107.
CheckBoxLayout LayoutCheckBox(QSize client, int glyphWidth, CheckAlignment alignment) {
    CheckBoxLayout layout;
    if (alignment == CheckAlignment::RightJustify) {
        layout.boxArea = QRect(0, 0, glyphWidth, client.height());
        layout.captionArea =
            QRect(glyphWidth + kCaptionGap, 0, client.width() - glyphWidth - kCaptionGap, client.height());
    } else {
        layout.captionArea =
            QRect(kCaptionGap, 0, client.width() - glyphWidth - 2 * kCaptionGap, client.height());
        layout.boxArea = QRect(client.width() - glyphWidth, 0, glyphWidth, client.height());
    }
    layout.ownBox =
        QRect(layout.boxArea.left() + centredOffset(layout.boxArea.width()),
              layout.boxArea.top() + centredOffset(layout.boxArea.height()), kOwnBoxSize, kOwnBoxSize);
    return layout;
}

TEvCheckBox::TEvCheckBox(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not clear the background with this attribute, so paintEvent must fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(120, 17);
}

TEvCheckBox::TEvCheckBox(const QString& caption, QWidget* parent) : TEvCheckBox(parent) {
    setCaption(caption);
}

void TEvCheckBox::setCaption(const QString& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    // The old mnemonic is released first, or its key would go on being grabbed for this box. An id
    // of 0 means that none is held.
    if (shortcutId_ != 0) releaseShortcut(shortcutId_);
    shortcutId_ = 0;
    const QKeySequence mnemonic = QKeySequence::mnemonic(caption_);
    if (!mnemonic.isEmpty()) shortcutId_ = grabShortcut(mnemonic);
    update();
}

void TEvCheckBox::setAlignment(CheckAlignment value) {
    if (value == alignment_) return;
    alignment_ = value;
    update();
}

void TEvCheckBox::setChecked(bool value) {
    if (value == checked_) return;
    checked_ = value;
    update();
}

void TEvCheckBox::setGlyphs(EvImageList* list) {
    // Cuts the old list off, so its changes no longer resize this box, and setting the same list
    // twice does not connect it twice.
    if (glyphs_) disconnect(glyphs_, nullptr, this, nullptr);
    glyphs_ = list;
    if (glyphs_) {
        connect(glyphs_, &EvImageList::changed, this, [this] {
            adjustHeight();
            update();
        });
        // A destroyed list leaves the own box drawn.
        connect(glyphs_, &QObject::destroyed, this, qOverload<>(&QWidget::update));
        // Setting a list resets the three indexes, so a caller with its own indexes must set them
        // after the list.
        indexChecked_ = 0;
        indexUnchecked_ = 1;
        indexTranslate_ = 2;
    } else {
        indexChecked_ = indexUnchecked_ = indexTranslate_ = -1;
    }
    adjustHeight();
    update();
}

// Without a list, or past its end, the index becomes -1, which paintEvent takes as "draw the own
// box".
int TEvCheckBox::checkedIndex(int value) const {
    if (!glyphs_ || value >= glyphs_->Count()) return -1;
    return value;
}

void TEvCheckBox::setIndexChecked(int value) {
    indexChecked_ = checkedIndex(value);
    update();
}

void TEvCheckBox::setIndexUnchecked(int value) {
    indexUnchecked_ = checkedIndex(value);
    update();
}

void TEvCheckBox::setIndexTranslate(int value) {
    indexTranslate_ = checkedIndex(value);
    update();
}

void TEvCheckBox::setShowTranslate(bool value) {
    if (value == showTranslate_) return;
    showTranslate_ = value;
    update();
}

TEvCheckBox::State TEvCheckBox::state() const {
    // The pressed look wins over checked and unchecked, but only while showTranslate_ is on.
    if (translating_ && showTranslate_) return State::Pressed;
    return checked_ ? State::Checked : State::Unchecked;
}

void TEvCheckBox::takeFocus() {
    // setFocus does not look at the focus policy itself, so it is tested here.
    if (isVisible() && isEnabled() && focusPolicy() != Qt::NoFocus) setFocus(Qt::OtherFocusReason);
}

// The state changes before the signal, so slots read the new value. The repaint comes last and
// also shows what a slot may have changed.
void TEvCheckBox::Click() {
    checked_ = !checked_;
    emit clicked();
    takeFocus();
    update();
}

int TEvCheckBox::glyphWidth() const {
    return glyphs_ ? glyphs_->Width() : kOwnBoxSize;
}

void TEvCheckBox::adjustHeight() {
    int wanted = fontMetrics().height();
    if (glyphs_) wanted = std::max(wanted, glyphs_->Height());
    // The height only grows; a smaller font or image list leaves it as it is.
    if (wanted > height()) resize(width(), wanted);
}

bool TEvCheckBox::event(QEvent* event) {
    if (event->type() == QEvent::Shortcut) {
        auto* shortcut = static_cast<QShortcutEvent*>(event);
        // The id tells this box's mnemonic from other shortcuts; those go on to QWidget.
        if (shortcut->shortcutId() == shortcutId_ && isEnabled() && focusPolicy() != Qt::NoFocus) {
            Click();
            return true;
        }
    }
    return QWidget::event(event);
}

void TEvCheckBox::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) adjustHeight();
    if (event->type() == QEvent::FontChange || event->type() == QEvent::EnabledChange ||
        event->type() == QEvent::PaletteChange)
        update();
}

void TEvCheckBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space) {
        // An ignored key goes on to the parent, so a dialog can still act on Enter or Escape.
        event->ignore();
        return;
    }
    // A held Space repeats its press; only the first one changes the look.
    if (!event->isAutoRepeat() && !translating_) {
        translating_ = true;
        update();
    }
    event->accept();
}

void TEvCheckBox::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space) {
        event->ignore();
        return;
    }
    // Auto-repeat can also send releases, and without this test a held Space would toggle the box
    // again and again. The flag is cleared before Click so that slots no longer see the pressed
    // state.
    if (!event->isAutoRepeat()) {
        translating_ = false;
        Click();
    }
    event->accept();
}

void TEvCheckBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    takeFocus();
    // Set even when the pressed look is off, because the release uses it to know that the press
    // began here.
    translating_ = true;
    update();
}

void TEvCheckBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    // Releasing outside the box cancels the click and only drops the pressed look.
    if (translating_ && rect().contains(event->position().toPoint())) Click();
    translating_ = false;
    update();
}

void TEvCheckBox::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void TEvCheckBox::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void TEvCheckBox::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Window));

    const CheckBoxLayout layout = LayoutCheckBox(size(), glyphWidth(), alignment_);
    const State current = state();
    const int index = current == State::Pressed   ? indexTranslate_
                      : current == State::Checked ? indexChecked_
                                                  : indexUnchecked_;
    // The count is tested again because the list may have changed since the index was set.
    if (glyphs_ && index >= 0 && index < glyphs_->Count()) {
        const QPixmap image = glyphs_->image(index);
        // The pixmap's size is in device pixels: 32 pixels at a ratio of 2 take 16 on the widget.
        // Moving by the difference of the centres then centres it in the box area.
        const QRect target(QPoint(0, 0), image.size() / image.devicePixelRatio());
        p.drawPixmap(target.translated(layout.boxArea.center() - target.center()), image);
    } else {
        const QRect box = layout.ownBox;
        // Dark lines at the top and left with light ones at the bottom and right make the box look
        // sunken.
        p.setPen(pal.color(QPalette::Dark));
        p.drawLine(box.topLeft(), box.topRight());
        p.drawLine(box.topLeft(), box.bottomLeft());
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(box.bottomLeft(), box.bottomRight());
        p.drawLine(box.topRight(), box.bottomRight());

        const QRect inside = box.adjusted(1, 1, -1, -1);
        const QColor face = pal.color(QPalette::Button);
        const QColor fill = current == State::Checked ? FromTColor(0x008000) : face;
        // Unchecked, the mark has the colour of the fill, so the tick below is drawn but not seen.
        const QColor mark = current == State::Checked   ? FromTColor(0xFFFFFF)
                            : current == State::Pressed ? FromTColor(0x808080)
                                                        : face;
        p.fillRect(inside, fill);
        p.setPen(mark);
        const int l = inside.left();
        const int t = inside.top();
        // Three lines, each one row lower, make a thick tick. The first runs from (l+2, t+4) by
        // (l+4, t+6) to (l+9, t+1); the last reaches row t+8, still within the 11 inner pixels.
        for (int i = 1; i <= 3; ++i) {
            const QPoint points[] = {{l + 2, t + i + 3}, {l + 4, t + i + 5}, {l + 9, t + i}};
            p.drawPolyline(points, 3);
        }
    }

    const QRect captionArea = layout.captionArea;
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    p.setFont(font());
    // A disabled caption is drawn twice for an engraved look: the light copy goes first, one pixel
    // down and right, so that the second lies over it.
    if (!isEnabled()) {
        p.setPen(pal.color(QPalette::Light));
        p.drawText(captionArea.translated(1, 1), flags, caption_);
        p.setPen(pal.color(QPalette::Disabled, QPalette::WindowText));
    } else {
        p.setPen(pal.color(QPalette::WindowText));
    }
    p.drawText(captionArea, flags, caption_);

    if (hasFocus()) {
        const QFontMetrics fm = fontMetrics();
        QString shown = caption_;
        // The mnemonic mark is not drawn, so it must not count in the width: "&Ativo" is measured
        // as "Ativo".
        shown.remove(u'&');
        const int textHeight = fm.height();
        QRect focusRect(captionArea.left(), (height() - textHeight) / 2, fm.horizontalAdvance(shown),
                        textHeight + 1);
        // The frame reaches 2 pixels left of the caption, within the 3 that kCaptionGap keeps
        // free.
        focusRect.adjust(-2, -1, 2, 1);
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = focusRect;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}

}  // namespace controls
