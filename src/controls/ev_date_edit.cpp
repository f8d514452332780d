/*
 * Implements line edits for dates with a drop-down calendar: one keeps its own date, the other
 * shows and writes a dataset field. While entered, an edit can carry an input mask; on exit the
 * text is normalized, checked, completed and stored, and the mask goes away. A rejected text
 * brings the focus back with the edit still counted as entered. Changes of text or mask made by
 * the code itself run under a quiet flag, so they are not taken for typing. Each kind of edit
 * shares one calendar form, created on first use, which hands the chosen date back to the edit
 * that opened it.
 */
#include "controls/ev_date_edit.h"

#include "common/edit_mode.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>

namespace controls {

namespace {

// The calendar picture of the button: two 13 x 13 glyphs, normal and disabled.
QPixmap CalendarGlyph() {
    // The width of 26 over a height of 13 makes NumGlyphs count two pictures, so setGlyph cuts
    // this one the same way as a caller's own.
    QPixmap pixmap(26, 13);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const struct {
        int x;
        QColor pen, top;
    } glyphs[] = {{0, QColor(0x40, 0x40, 0x40), QColor(0x80, 0, 0)},
                  {13, QColor(0xA0, 0xA0, 0xA0), QColor(0xC0, 0xC0, 0xC0)}};
    for (const auto& g : glyphs) {
        p.setPen(g.pen);
        p.setBrush(Qt::white);
        p.drawRect(g.x, 1, 12, 11);
        p.fillRect(g.x + 1, 2, 11, 3, g.top);
        for (int y = 6; y <= 10; y += 2)
            for (int x = 2; x <= 10; x += 2) p.drawPoint(g.x + x, y);
    }
    return pixmap;
}

QIcon CrossGlyph() {
    QPixmap pixmap(9, 9);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::black, 1.5));
    p.drawLine(1, 1, 7, 7);
    p.drawLine(7, 1, 1, 7);
    return QIcon(pixmap);
}

// These pointers turn null when the forms are deleted at application end, so an edit destroyed
// later finds no calendar instead of a dangling one.
QPointer<TFrmDateEdCal> gCalendar;
QPointer<TFrmDBDateEdCal> gDBCalendar;

}  // namespace

// ---- TEvBtnDateEdit ----------------------------------------------------------------------------

TEvBtnDateEdit::TEvBtnDateEdit(QWidget* parent) : QWidget(parent), tool_(new QToolButton(this)) {
    // The button takes no focus by Tab or click, so pressing it does not count as leaving the edit
    // and does not start the exit checks.
    tool_->setFocusPolicy(Qt::NoFocus);
    tool_->setCursor(Qt::ArrowCursor);
}

void TEvBtnDateEdit::resizeEvent(QResizeEvent*) {
    tool_->setGeometry(1, 0, height(), height());
}

// ---- TEvCustomDateEdit -------------------------------------------------------------------------

TEvCustomDateEdit::TEvCustomDateEdit(QWidget* parent, bool dataAware)
    : QLineEdit(parent), button_(dataAware ? new TEvBtnDBDateEdit(this) : new TEvBtnDateEdit(this)) {
    // The button has no area until a resize event or setShowButton runs layoutButton.
    button_->setGeometry(0, 0, 0, 0);
    button_->hide();
    connect(button_->tool(), &QToolButton::clicked, this, &TEvCustomDateEdit::buttonClicked);
    // A null pixmap selects the built-in calendar picture.
    setGlyph(QPixmap());
}

// Counts square pictures laid side by side: 26 x 13 gives 2. A width that is no multiple of the
// height, or a count above 4 such as 65 x 13, is taken as one picture of the full width.
int TEvCustomDateEdit::NumGlyphs(const QPixmap& glyph) {
    if (glyph.isNull() || glyph.height() <= 0 || glyph.width() % glyph.height() != 0) return 1;
    const int n = glyph.width() / glyph.height();
    return n >= 1 && n <= 4 ? n : 1;
}

void TEvCustomDateEdit::setGlyph(const QPixmap& value) {
    glyph_ = value.isNull() ? CalendarGlyph() : value;
    const int n = NumGlyphs(glyph_);
    const int w = glyph_.width() / n;
    QIcon icone;
    // The pictures are read in the order normal, disabled, active. A fourth one counts towards the
    // width of each picture but is not put in the icon.
    icone.addPixmap(glyph_.copy(0, 0, w, glyph_.height()), QIcon::Normal);
    if (n >= 2) icone.addPixmap(glyph_.copy(w, 0, w, glyph_.height()), QIcon::Disabled);
    if (n >= 3) icone.addPixmap(glyph_.copy(2 * w, 0, w, glyph_.height()), QIcon::Active);
    button_->tool()->setIcon(icone);
    button_->tool()->setIconSize(QSize(w, glyph_.height()));
}

bool TEvCustomDateEdit::event(QEvent* event) {
    // Noted here because the focus-in handlers set focused_ later. The flag is true just for a
    // click that enters the edit, not for one that brings back the focus after a window switch.
    if (event->type() == QEvent::FocusIn)
        clickFocus_ = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason && !focused_;
    return QLineEdit::event(event);
}

void TEvCustomDateEdit::mousePressEvent(QMouseEvent* event) {
    const bool selecionaTudo = clickFocus_ && event->button() == Qt::LeftButton;
    clickFocus_ = false;
    // The base class places the cursor and drops the selection made on focus-in, so the whole text
    // has to be selected after it.
    QLineEdit::mousePressEvent(event);
    if (selecionaTudo) selectAll();
}

TEvCustomDateEdit::~TEvCustomDateEdit() {
    // An open calendar would otherwise stay on screen with no edit to hand its date to. One that
    // was opened by another edit is left open.
    if (TFrmCustomDateEdCal* cal = TFrmDateEdCal::existing(); cal && cal->ownerEdit() == this) cal->close();
    if (TFrmCustomDateEdCal* cal = TFrmDBDateEdCal::existing(); cal && cal->ownerEdit() == this) cal->close();
}

void TEvCustomDateEdit::setTextQuietly(const QString& text) {
    // textChanged is emitted inside setText, so its handler still finds the flag set. Do not nest
    // these helpers: the inner one clears the flag for the outer one too.
    quiet_ = true;
    setText(text);
    quiet_ = false;
}

void TEvCustomDateEdit::setMaskQuietly(const QString& mask) {
    quiet_ = true;
    setInputMask(mask);
    quiet_ = false;
}

void TEvCustomDateEdit::setOverCentury(int value) {
    rules_.overCentury = std::clamp(value, 0, 99);
}

void TEvCustomDateEdit::setEnabledBtn(bool value) {
    // The caller's wish is kept apart from buttonAllowed(), so it survives while the button is
    // disabled for the other reason.
    enabledBtn_ = value;
    updateButton();
}

void TEvCustomDateEdit::updateButton() {
    button_->tool()->setEnabled(enabledBtn_ && buttonAllowed());
}

QString TEvCustomDateEdit::HintBtn() const {
    return button_->tool()->toolTip();
}

void TEvCustomDateEdit::setHintBtn(const QString& value) {
    button_->tool()->setToolTip(value);
}

QToolButton* TEvCustomDateEdit::button() const {
    return button_->tool();
}

void TEvCustomDateEdit::setShowButton(bool value) {
    showButton_ = value;
    layoutButton();
}

void TEvCustomDateEdit::layoutButton() {
    if (showButton_) {
        const int h = height();
        // For an edit of 120 x 21 the holder starts at 98 and is 22 wide; the text margin of 23
        // keeps the text from running under it.
        button_->setGeometry(width() - h - 1, 0, h + 1, h);
        button_->show();
        setTextMargins(0, 0, h + 2, 0);
    } else {
        button_->setGeometry(0, 0, 0, 0);
        button_->hide();
        setTextMargins(0, 0, 0, 0);
    }
}

void TEvCustomDateEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    layoutButton();
}

void TEvCustomDateEdit::buttonClicked() {
    if (OnBtnClick)
        OnBtnClick(this);
    else
        ShowCalendar();
}

void TEvCustomDateEdit::dateError() {
    if (OnDateError)
        OnDateError(this);
    else
        QApplication::beep();
    selectAll();
    setFocus();
}

// Focus lost to another window or a popup is not an exit. Checking there would interrupt a
// half-typed date, also when the edit's own calendar opens.
bool TEvCustomDateEdit::isWindowSwitch(const QFocusEvent* event) {
    return event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
}

// False means the exit must be abandoned: dateError has already asked for the focus back. Empty
// text passes, and invalid text passes only with assumeDefault_, which leaves it to
// rules_.complete to fill in. The result is written quietly, so merely visiting a data-aware edit
// does not mark it as modified.
bool TEvCustomDateEdit::completeOnExit() {
    const QString normalized = rules_.normalize(text());
    const bool empty = DateTextRules::isEmptyText(normalized);
    const bool valid = DateTextRules::isValidText(normalized);
    if (!empty && !valid && !assumeDefault_) {
        dateError();
        return false;
    }
    if (!empty) setTextQuietly(rules_.complete(normalized));
    return true;
}

// With the button disabled the key is not consumed and goes on to maskKeyPress, where a mask
// refuses it like other letters.
bool TEvCustomDateEdit::calendarKey(QKeyEvent* event) {
    const QString text = event->text();
    if ((text == QLatin1String("C") || text == QLatin1String("c")) && button()->isEnabled()) {
        buttonClicked();
        return true;
    }
    return false;
}

void TEvCustomDateEdit::maskKeyPress(QKeyEvent* event) {
    const QString text = event->text();
    if (text == QLatin1String(".") || text == QString(rules_.separator)) {
        // The separator jumps to the next part of the mask.
        const QString shown = displayText();
        // Right after a separator (the mask moved past it by itself) the key is not needed.
        if (!inputMask().isEmpty() && cursorPosition() > 0 &&
            shown.at(cursorPosition() - 1) == rules_.separator)
            return;
        // With the first separator at index 2 and the cursor at 1, the key moves the cursor to 3.
        // Pressed again there, it is swallowed by the test above, so the month is not skipped.
        const int next = shown.indexOf(rules_.separator, cursorPosition());
        if (!inputMask().isEmpty() && next >= 0) {
            setCursorPosition(next + 1);
            return;
        }
        // Without a mask, or past the last separator, a typed point is entered as the separator
        // itself.
        QKeyEvent replaced(event->type(), Qt::Key_Slash, event->modifiers(), QString(rules_.separator));
        QLineEdit::keyPressEvent(&replaced);
        return;
    }
    // The mask takes digits only; anything else printable leaves the text (and its selection) alone.
    if (!inputMask().isEmpty() && text.size() == 1 && text[0].isPrint() && !text[0].isDigit()) {
        QApplication::beep();
        return;
    }
    // Backspace and other control characters are not printable, and arrow keys carry no text, so
    // they pass the mask test and reach the line edit.
    QLineEdit::keyPressEvent(event);
}

// ---- TEvDateEdit -------------------------------------------------------------------------------

TEvDateEdit::TEvDateEdit(QWidget* parent) : TEvCustomDateEdit(parent, false) {
    connect(this, &QLineEdit::textChanged, this, &TEvDateEdit::onTextChanged);
}

void TEvDateEdit::onTextChanged() {
    // quiet_ skips the whole handler, while settingMask_ holds back just the signal and lets the
    // date follow the text.
    if (quiet_) return;
    date_ = DateTextRules::dateOf(rules_.normalize(text()));
    if (!settingMask_) emit changed();
}

void TEvDateEdit::setUpMask() {
    // The date is read before the text is emptied, and the text is emptied before the mask
    // changes, so old characters are not fitted into the new mask. Text that yields no date is
    // dropped.
    const QDate kept = DateTextRules::dateOf(rules_.normalize(text()));
    setTextQuietly(QString());
    setMaskQuietly(rules_.inputMask(baseChar_));
    setTextQuietly(kept.isValid() ? rules_.textOf(kept) : QString());
    date_ = kept;
}

// The mask is kept only while the edit counts as entered. Elsewhere it is removed before the text
// is set, so that an empty date shows as blank rather than as bare separators.
void TEvDateEdit::showDate() {
    if (!date_.isValid()) {
        if (focused_) {
            setTextQuietly(QString());
        } else {
            setMaskQuietly(QString());
            setTextQuietly(QString());
        }
    } else {
        if (!focused_) setMaskQuietly(QString());
        setTextQuietly(rules_.textOf(date_));
    }
    if (hasFocus()) selectAll();
}

void TEvDateEdit::setDateValue(const QDate& value) {
    date_ = value.isValid() ? value : QDate();
    showDate();
    // showDate writes quietly, so this is the one signal for the call. It is sent even when the
    // date is the same as before.
    emit changed();
}

void TEvDateEdit::setDateText(const QString& text) {
    date_ = DateTextRules::dateOf(rules_.normalize(text));
    showDate();
    emit changed();
}

void TEvDateEdit::setCentury(bool value) {
    if (value == rules_.century) return;
    rules_.century = value;
    // The mask comes from the rules, so an entered edit needs a new one at once. Otherwise the
    // next focus-in builds it.
    if (focused_) {
        settingMask_ = true;
        setUpMask();
        settingMask_ = false;
    }
    showDate();
}

void TEvDateEdit::setBaseChar(QChar value) {
    if (value.isNull() || value == baseChar_) return;
    baseChar_ = value;
    if (focused_) {
        settingMask_ = true;
        setUpMask();
        settingMask_ = false;
    }
    showDate();
}

void TEvDateEdit::setAlignment(Qt::Alignment value) {
    if (value == alignment()) return;
    QLineEdit::setAlignment(value);
    if (hasFocus()) selectAll();
}

void TEvDateEdit::ShowCalendar() {
    TFrmDateEdCal::instance()->Open(this);
}

void TEvDateEdit::focusInEvent(QFocusEvent* event) {
    settingMask_ = true;
    // focused_ is still true after a window switch or a rejected exit, so the mask is not rebuilt
    // and a half-typed text survives the return of the focus.
    if (!focused_) setUpMask();
    QLineEdit::focusInEvent(event);
    selectAll();
    focused_ = true;
    settingMask_ = false;
}

void TEvDateEdit::focusOutEvent(QFocusEvent* event) {
    if (isWindowSwitch(event)) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    // Returning here leaves focused_ true and the mask in place, which lets the user go on
    // correcting the same text.
    if (!completeOnExit()) return;
    focused_ = false;
    // The stored date follows the completed text (a two-digit year with the century pivot).
    const QDate before = date_;
    // completeOnExit wrote its result quietly, so onTextChanged did not see it and the date has to
    // be read again. Bare separators left by the mask count as no date.
    date_ = DateTextRules::dateOf(rules_.normalize(DateTextRules::isEmptyText(text()) ? QString() : text()));
    setMaskQuietly(QString());
    setTextQuietly(date_.isValid() ? rules_.textOf(date_) : QString());
    if (date_ != before) emit changed();
    // Runs last, so editingFinished is emitted when the final text and date are already in place.
    QLineEdit::focusOutEvent(event);
}

void TEvDateEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        // Left to the form: default and cancel buttons.
        event->ignore();
        return;
    }
    // Must come before maskKeyPress, which would beep at the letter C while the mask is set.
    if (calendarKey(event)) return;
    maskKeyPress(event);
}

// ---- TEvDBDateEdit -----------------------------------------------------------------------------

TEvDBDateEdit::TEvDBDateEdit(QWidget* parent) : TEvCustomDateEdit(parent, true) {
    // The line edit's own read-only mode follows the dataset state through editingChange. The
    // class's setReadOnly is a different thing: it stores the caller's setting in readOnly_.
    QLineEdit::setReadOnly(true);
    connect(this, &QLineEdit::textChanged, this, &TEvDBDateEdit::onTextChanged);
    updateButton();
}

void TEvDBDateEdit::setDataSource(ds::ClientDataset* dataset) {
    if (dataset == dataset_) return;
    // The old dataset has to forget this observer first, or it would go on notifying an edit that
    // no longer shows it.
    if (dataset_) dataset_->removeObserver(this);
    dataset_ = dataset;
    if (dataset_) dataset_->addObserver(this);
    editingChange();
    dataChange();
}

void TEvDBDateEdit::setDataField(const QString& name) {
    dataField_ = name;
    // Marks the edit as data-aware for the browse and edit modes of the forms.
    setProperty(kDataFieldProperty, name);
    editingChange();
    dataChange();
}

void TEvDBDateEdit::setReadOnly(bool value) {
    readOnly_ = value;
    editingChange();
    dataChange();
}

void TEvDBDateEdit::setBaseChar(QChar value) {
    if (value.isNull()) return;
    baseChar_ = value;
    dataChange();
}

void TEvDBDateEdit::setCentury(bool value) {
    rules_.century = value;
    dataChange();
}

// Null without an active dataset and a field name. The callers take that as an empty edit that
// cannot be changed.
ds::Field* TEvDBDateEdit::Field() const {
    if (!dataset_ || !dataset_->active() || dataField_.isEmpty()) return nullptr;
    return dataset_->findField(dataField_);
}

QDate TEvDBDateEdit::DateValue() const {
    return DateTextRules::dateOf(rules_.normalize(text()));
}

// Looks at the field and the caller's setting only; editing() and canStartEditing() add the state
// of the dataset.
bool TEvDBDateEdit::CanModify() const {
    const ds::Field* f = Field();
    if (readOnly_ || !f || f->readOnly() || f->dataType() == ds::FieldType::DataSet) return false;
    return f->fieldKind() == ds::FieldKind::Data || f->fieldKind() == ds::FieldKind::InternalCalc;
}

bool TEvDBDateEdit::editing() const {
    return dataset_ && CanModify() &&
           (dataset_->state() == ds::DatasetState::Edit || dataset_->state() == ds::DatasetState::Insert);
}

bool TEvDBDateEdit::canStartEditing() const {
    // Browsing: only with AutoEdit, and only a row that exists (typing never starts a new row).
    return CanModify() && (editing() || (autoEdit_ && !dataset_->isEmpty()));
}

bool TEvDBDateEdit::EditCanModify() {
    if (!canStartEditing()) return false;
    // The state is asked again afterwards because the call alone does not prove that the dataset
    // is now being edited.
    if (!editing()) dataset_->edit();
    return editing();
}

void TEvDBDateEdit::editingChange() {
    QLineEdit::setReadOnly(!editing());
}

void TEvDBDateEdit::dataChange() {
    const ds::Field* f = Field();
    QString shown;
    shownValue_ = QVariant();
    if (f) {
        // Remembered so that rowChanged can tell a change of this field from a change elsewhere in
        // the row.
        shownValue_ = f->value();
        if (!f->isNull()) {
            try {
                const QDate d = f->asDate();
                shown = d.isValid() ? rules_.textOf(d) : QString();
            } catch (const std::exception&) {
                shown = f->asString();  // a text field that holds no date
            }
        }
    }
    const QString mask = f && focused_ && CanModify() ? rules_.inputMask(baseChar_) : QString();
    // The flag is set directly rather than through the quiet helpers, since each of those would
    // clear it before the remaining steps have run.
    quiet_ = true;
    // The alignment follows the field's (left without one).
    const Qt::Alignment alinhamento = f ? f->alignment() : Qt::Alignment(Qt::AlignLeft);
    if ((alignment() & Qt::AlignHorizontal_Mask) != (alinhamento & Qt::AlignHorizontal_Mask)) {
        setText(QString());
        QLineEdit::setAlignment(alinhamento | Qt::AlignVCenter);
    }
    if (inputMask() != mask) {
        // The old mask goes first, then the text, then the new mask comes in, so the old text is
        // not forced into positions it was not written for.
        setInputMask(QString());
        setText(QString());
        setInputMask(mask);
    }
    // The same text is left alone, so the cursor and the selection stay where they are.
    const QString now = text();
    // Under a mask an empty edit still returns its separators, such as "//". Both kinds of empty
    // count as equal, otherwise the text would be set again and the cursor would move.
    if (now != shown && !(shown.isEmpty() && DateTextRules::isEmptyText(now))) setText(shown);
    quiet_ = false;
    modified_ = false;
    updateButton();
    if (focused_ && hasFocus() && !editing()) selectAll();
}

void TEvDBDateEdit::onTextChanged() {
    if (!quiet_) modified_ = true;
}

void TEvDBDateEdit::Reset() {
    modified_ = false;
    dataChange();
    selectAll();
}

// False is returned only when the text was rejected. With nothing typed or no field there is
// nothing to write, which counts as success.
bool TEvDBDateEdit::UpdateRecord() {
    ds::Field* f = Field();
    if (!modified_ || !f) return true;
    // The text is read before EditCanModify, because a state change of the dataset runs
    // dataChange, which puts the field's value back into the edit.
    const QString normalized = rules_.normalize(text());
    const bool empty = DateTextRules::isEmptyText(normalized);
    if (!empty && !DateTextRules::isValidText(normalized) && !assumeDefault_) {
        dateError();
        return false;
    }
    if (!EditCanModify()) {
        // Text that cannot be written (set from outside while the dataset was not editable).
        Reset();
        return true;
    }
    if (empty) {
        if (!f->isNull()) f->clear();
    } else {
        const QString completed = rules_.complete(normalized);
        // A text field receives the completed text as it is shown; other fields receive a date.
        if (ds::isTextType(f->dataType()))
            f->setAsString(completed);
        else
            f->setValue(DateTextRules::dateOf(rules_.normalize(completed)));
    }
    modified_ = false;
    // Shows what the field now holds, which need not be the text that was typed.
    dataChange();
    return true;
}

void TEvDBDateEdit::ShowCalendar() {
    // Not while the pick could not be taken.
    if (!canStartEditing()) return;
    TFrmDBDateEdCal::instance()->Open(this);
}

void TEvDBDateEdit::enter() {
    focused_ = true;
    Reset();
}

void TEvDBDateEdit::CalendarPick(const QDate& date) {
    if (!date.isValid() || !EditCanModify()) return;
    activateWindow();
    setFocus();
    // enter() resets the edit to the field's value, so it must come before the picked date is set.
    // If the focus arrives later, focusInEvent finds focused_ true and does not reset the edit
    // again.
    if (!focused_) enter();
    setText(rules_.textOf(date));  // typed text: written when the edit is left
    selectAll();
}

void TEvDBDateEdit::focusInEvent(QFocusEvent* event) {
    if (!focused_) enter();
    QLineEdit::focusInEvent(event);
    selectAll();
}

void TEvDBDateEdit::focusOutEvent(QFocusEvent* event) {
    if (isWindowSwitch(event)) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    if (!completeOnExit()) return;
    try {
        UpdateRecord();
    } catch (...) {
        // The field refused the date: the user corrects it in the edit.
        selectAll();
        // focused_ is still true, so the returning focus does not run enter() and replace the text
        // with the field's value.
        setFocus();
        throw;
    }
    // Cleared before dataChange, which then removes the mask and shows the stored value in its
    // plain form.
    focused_ = false;
    dataChange();
    QLineEdit::focusOutEvent(event);
}

// Letters are left out because the mask refuses them, so a stray one does not put the dataset in
// edit state. Arrow keys likewise just move the cursor.
bool TEvDBDateEdit::startsEditing(const QKeyEvent* event, QChar separator) {
    const int key = event->key();
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) return true;
    if (key == Qt::Key_Insert && (event->modifiers() & Qt::ShiftModifier)) return true;
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)) return true;
    const QString text = event->text();
    return text.size() == 1 && (text[0].isDigit() || text[0] == QLatin1Char('.') || text[0] == separator);
}

void TEvDBDateEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        event->ignore();  // the form's default button
        return;
    }
    if (key == Qt::Key_Escape) {
        // Drops what was typed; the form's cancel button sees the key too.
        Reset();
        event->ignore();
        return;
    }
    if (calendarKey(event)) return;
    // A key that changes the text needs the dataset in edit state; refused when it cannot be.
    if (startsEditing(event, rules_.separator) && !EditCanModify()) return;
    maskKeyPress(event);
}

void TEvDBDateEdit::datasetReset() {
    editingChange();
    dataChange();
}

void TEvDBDateEdit::rowChanged(int) {
    // Another field of the row changed: what is being typed here stays.
    if (modified_) {
        const ds::Field* f = Field();
        // An equal value means that this field was not the one that changed. When it differs, the
        // new value replaces what was being typed.
        if (f && f->value() == shownValue_) return;
    }
    dataChange();
}

void TEvDBDateEdit::cursorMoved(int) {
    // The typed text belonged to the previous row, so unlike in rowChanged it is not kept.
    dataChange();
}

void TEvDBDateEdit::stateChanged(ds::DatasetState) {
    editingChange();
    dataChange();
}

void TEvDBDateEdit::datasetDestroyed(ds::ClientDataset&) {
    // Its window may be going too: the text stays, so no signal of the edit runs.
    dataset_ = nullptr;
    // Without a dataset editing() is false, so the edit turns read-only.
    editingChange();
}

TFrmCustomDateEdCal::TFrmCustomDateEdCal(const QString& name)
    : QDialog(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(name);
    // In height the month bar (16), the day names (15), six rows of 15 and the margins take 123 of
    // the 131 pixels. The width can still grow below.
    setFixedSize(179, 131);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    setFont(f);
    auto* back = new QVBoxLayout(this);
    back->setContentsMargins(1, 1, 1, 1);
    back->setSpacing(0);

    PanMonth = new QWidget(this);
    PanMonth->setFixedHeight(16);
    PanMonth->setAutoFillBackground(true);
    auto* bar = new QHBoxLayout(PanMonth);
    bar->setContentsMargins(3, 0, 0, 0);
    bar->setSpacing(0);
    caption_ = new QLabel(QStringLiteral("Janeiro/2000"), PanMonth);
    prev_ = new QToolButton(PanMonth);
    prev_->setArrowType(Qt::LeftArrow);
    next_ = new QToolButton(PanMonth);
    next_->setArrowType(Qt::RightArrow);
    BtnClose = new QToolButton(PanMonth);
    BtnClose->setIcon(CrossGlyph());
    for (QToolButton* b : {prev_, next_, BtnClose}) {
        b->setFixedSize(15, 13);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(true);
    }
    bar->addWidget(caption_, 1);
    bar->addWidget(prev_);
    bar->addWidget(next_);
    bar->addWidget(BtnClose);
    back->addWidget(PanMonth);

    // Six rows are needed because a month of 31 days that begins late in the week touches six
    // weeks.
    StrGrid = new QTableWidget(6, 7, this);
    StrGrid->setFrameShape(QFrame::NoFrame);
    StrGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StrGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StrGrid->verticalHeader()->hide();
    StrGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    StrGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StrGrid->setShowGrid(false);
    StrGrid->horizontalHeader()->setMinimumSectionSize(10);
    StrGrid->horizontalHeader()->setDefaultSectionSize(25);
    StrGrid->horizontalHeader()->setFixedHeight(15);
    StrGrid->verticalHeader()->setMinimumSectionSize(10);
    StrGrid->verticalHeader()->setDefaultSectionSize(15);
    QStringList days;
    for (int c = 0; c < 7; ++c) days << CalendarModel::dayName(c);
    StrGrid->setHorizontalHeaderLabels(days);
    // The fixed row of day names is the calendar's own (a string grid has no titles to style):
    // caption-coloured names centred on the button face, without margins that would cut them.
    QHeaderView* dias = StrGrid->horizontalHeader();
    dias->setProperty(kTagProperty, 99);
    dias->setHighlightSections(false);
    dias->setStyleSheet(
        QStringLiteral("QHeaderView::section { padding: 0px; border: none; "
                       "background: palette(button); color: palette(highlight); }"));
    back->addWidget(StrGrid, 1);
    // The cells are as wide as the form was drawn for, or as the widest day name needs in the font
    // that draws it, with a gap between names: a wider font widens the columns and the form with
    // them rather than running the names together.
    int coluna = StrGrid->horizontalHeader()->defaultSectionSize();
    const QFontMetrics metrica(dias->font());
    for (const QString& d : days) coluna = std::max(coluna, metrica.horizontalAdvance(d) + 8);
    dias->setDefaultSectionSize(coluna);
    // Columns of 25 need 7 * 25 + 2 = 177, so the form stays 179 wide. If the widest name needs
    // 38, it grows to 268.
    setFixedWidth(std::max(width(), 7 * coluna + 2));

    connect(prev_, &QToolButton::clicked, this,
            [this] { UpDownMonthClick(-1, QApplication::keyboardModifiers()); });
    connect(next_, &QToolButton::clicked, this,
            [this] { UpDownMonthClick(1, QApplication::keyboardModifiers()); });
    connect(BtnClose, &QToolButton::clicked, this, &QDialog::close);
    connect(StrGrid, &QTableWidget::cellClicked, this, &TFrmCustomDateEdCal::cellClicked);
    // Arrow keys move the current cell without a click, so this signal is needed for the active
    // date to follow the keyboard.
    connect(StrGrid, &QTableWidget::currentCellChanged, this,
            [this](int row, int column) { cellClicked(row, column); });
    connect(StrGrid, &QTableWidget::cellDoubleClicked, this, [this] { Choose(); });
    StrGrid->installEventFilter(this);
    // The bar and its label are both watched: the label covers much of the bar and gets the mouse
    // events there, so dragging has to work from either.
    PanMonth->installEventFilter(this);
    caption_->installEventFilter(this);
    setHeaderActive(false);
}

void TFrmCustomDateEdCal::setHeaderActive(bool active) {
    QPalette pal = PanMonth->palette();
    pal.setColor(QPalette::Window, active ? QColor(0x2B, 0x44, 0x53)
                                          : palette().color(QPalette::Inactive, QPalette::Highlight));
    pal.setColor(QPalette::WindowText,
                 active ? QColor(Qt::white) : palette().color(QPalette::Inactive, QPalette::HighlightedText));
    PanMonth->setPalette(pal);
    caption_->setPalette(pal);
}

void TFrmCustomDateEdCal::openAt(TEvCustomDateEdit* owner, const QDate& active, Qt::WindowModality modality) {
    owner_ = owner;
    const QPoint p = owner->mapToGlobal(QPoint(0, 0));
    const QRect desk = owner->screen() ? owner->screen()->geometry() : QRect(0, 0, 1024, 768);
    // The form normally starts 2 pixels left of the edit. On a desktop 1920 wide, an edit at 1800
    // that is 100 wide would push a 179 wide form past the edge, so it is aligned to the edit's
    // right side instead, at 1719.
    const int left = desk.width() < p.x() + width() ? p.x() + owner->width() - width() - 2 : p.x() - 2;
    // Without room below, the form goes above the edit: with a height of 1080 and an edit at 1000,
    // a form 131 high is placed at 867.
    const int top = desk.height() < p.y() + height() ? p.y() - height() - 2 : p.y() + owner->height() - 3;
    move(left, top);
    model_.setActiveDate(active);
    fill();
    if (windowModality() != modality) setWindowModality(modality);
    show();
    raise();
    activateWindow();
    // With the focus in the grid, the arrow keys and Return work as soon as the form opens.
    StrGrid->setFocus();
}

void TFrmCustomDateEdCal::fill() {
    for (int i = 0; i < CalendarModel::kCells; ++i) {
        const QDate d = model_.cellDate(i);
        auto* item = new QTableWidgetItem(QString::number(d.day()));
        // The full date travels with the cell, since the day number alone does not tell which
        // month a leading or trailing cell belongs to.
        item->setData(Qt::UserRole, d);
        item->setTextAlignment(Qt::AlignCenter);
        if (!model_.inActiveMonth(d))
            item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
        // The table owns the item and deletes the one it replaces, so refilling does not pile up
        // items.
        StrGrid->setItem(i / 7, i % 7, item);
    }
    caption_->setText(model_.caption());
    // Setting the current cell emits currentCellChanged, which leads to cellClicked. The flag
    // keeps that from being taken for a choice by the user. Cell 17, for example, is row 2, column
    // 3.
    changingCel_ = true;
    const int cell = model_.cellOf(model_.activeDate());
    StrGrid->setCurrentCell(cell / 7, cell % 7);
    changingCel_ = false;
}

void TFrmCustomDateEdCal::cellClicked(int row, int column) {
    if (changingCel_ || row < 0 || column < 0) return;
    const QTableWidgetItem* item = StrGrid->item(row, column);
    if (!item) return;
    const QDate d = item->data(Qt::UserRole).toDate();
    // Must be worked out before the active date changes, because afterwards the clicked date's
    // month is the active one and the grid would not be refilled.
    const bool other = !model_.inActiveMonth(d);
    model_.setActiveDate(d);
    if (other) fill();
}

void TFrmCustomDateEdCal::UpDownMonthClick(int direction, Qt::KeyboardModifiers modifiers) {
    model_.step(direction, modifiers & Qt::ShiftModifier, modifiers & Qt::ControlModifier);
    fill();
}

void TFrmCustomDateEdCal::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFrmCustomDateEdCal::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        setHeaderActive(true);
    } else if (event->type() == QEvent::WindowDeactivate) {
        setHeaderActive(false);
        // Closing can itself deactivate the window; the test for visibility keeps close() from
        // being called again then.
        if (isVisible() && owner_ && owner_->AutoHideCalendar()) close();
    }
    return QDialog::event(event);
}

bool TFrmCustomDateEdCal::eventFilter(QObject* watched, QEvent* event) {
    // The grid holds the focus after openAt, so Return and Escape are taken here before the table
    // handles them in its own way.
    if (watched == StrGrid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Choose();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    // Dragging by the month bar.
    if (event->type() == QEvent::MouseButtonPress) {
        lastPoint_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    } else if (event->type() == QEvent::MouseMove && watched != StrGrid) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() & Qt::LeftButton) {
            const QPoint now = mouse->globalPosition().toPoint();
            // Global positions are used because the form moves under the mouse, which would shift
            // local ones. A move from (500, 300) to (510, 305) shifts the form by (10, 5), and the
            // new point becomes the base for the next step.
            move(pos() + now - lastPoint_);
            lastPoint_ = now;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- TFrmDateEdCal -----------------------------------------------------------------------------

TFrmDateEdCal* TFrmDateEdCal::instance() {
    if (!gCalendar) {
        gCalendar = new TFrmDateEdCal();
        // The form has no parent that would delete it, so its deletion is tied to the end of the
        // application.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, gCalendar.data(), &QObject::deleteLater);
    }
    return gCalendar;
}

// Does not create the form, so the destructor of an edit can look for an open calendar without
// building one. The result may be null.
TFrmDateEdCal* TFrmDateEdCal::existing() {
    return gCalendar;
}

TFrmDateEdCal::TFrmDateEdCal() : TFrmCustomDateEdCal(QStringLiteral("FrmDateEdCal")) {}

TEvDateEdit* TFrmDateEdCal::owner() const {
    return qobject_cast<TEvDateEdit*>(ownerEdit());
}

void TFrmDateEdCal::Open(TEvDateEdit* owner) {
    // Opens on the edit's date, or on today's date from the rules when the edit holds none.
    openAt(owner, owner->DateValue().isValid() ? owner->DateValue() : owner->rules().today,
           Qt::ApplicationModal);
}

void TFrmDateEdCal::Choose() {
    // The owner can be null, in which case the form just closes. Otherwise the date is stored in
    // the edit at once and changed is emitted.
    if (TEvDateEdit* edit = owner()) {
        edit->setDateValue(ActiveDate());
        edit->activateWindow();
        edit->setFocus();
        edit->selectAll();
    }
    close();
}

// ---- TFrmDBDateEdCal ---------------------------------------------------------------------------

TFrmDBDateEdCal* TFrmDBDateEdCal::instance() {
    if (!gDBCalendar) {
        gDBCalendar = new TFrmDBDateEdCal();
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, gDBCalendar.data(), &QObject::deleteLater);
    }
    return gDBCalendar;
}

TFrmDBDateEdCal* TFrmDBDateEdCal::existing() {
    return gDBCalendar;
}

TFrmDBDateEdCal::TFrmDBDateEdCal() : TFrmCustomDateEdCal(QStringLiteral("FrmDBDateEdCal")) {}

TEvDBDateEdit* TFrmDBDateEdCal::owner() const {
    return qobject_cast<TEvDBDateEdit*>(ownerEdit());
}

void TFrmDBDateEdCal::Open(TEvDBDateEdit* owner) {
    // Non-modal, so the dataset can change while the calendar is open. That is why CalendarPick
    // asks EditCanModify again before it takes the date.
    openAt(owner, owner->DateValue().isValid() ? owner->DateValue() : owner->rules().today, Qt::NonModal);
}

void TFrmDBDateEdCal::Choose() {
    // Nothing is written to the field here: CalendarPick enters the date as if typed, and
    // UpdateRecord writes it when the edit is left.
    if (TEvDBDateEdit* edit = owner()) edit->CalendarPick(ActiveDate());
    close();
}

}  // namespace controls
