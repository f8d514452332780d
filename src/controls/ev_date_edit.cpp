#include "controls/ev_date_edit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTableWidget>
#include <QToolButton>

namespace controls {

namespace {

// 13 x 13 calendar picture of the button.
QIcon CalendarGlyph() {
    QPixmap pixmap(13, 13);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.setBrush(Qt::white);
    p.drawRect(0, 1, 12, 11);
    p.fillRect(1, 2, 11, 3, QColor(0x80, 0, 0));
    for (int y = 6; y <= 10; y += 2)
        for (int x = 2; x <= 10; x += 2) p.drawPoint(x, y);
    return QIcon(pixmap);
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

QPointer<TFrmDateEdCal> gCalendar;

}  // namespace

// ---- TEvBtnDateEdit ----------------------------------------------------------------------------

TEvBtnDateEdit::TEvBtnDateEdit(QWidget* parent) : QWidget(parent), tool_(new QToolButton(this)) {
    tool_->setIcon(CalendarGlyph());
    tool_->setFocusPolicy(Qt::NoFocus);
    tool_->setCursor(Qt::ArrowCursor);
}

void TEvBtnDateEdit::resizeEvent(QResizeEvent*) {
    tool_->setGeometry(1, 0, height(), height());
}

// ---- TEvDateEdit -------------------------------------------------------------------------------

TEvDateEdit::TEvDateEdit(QWidget* parent) : QLineEdit(parent), button_(new TEvBtnDateEdit(this)) {
    button_->setGeometry(0, 0, 0, 0);
    button_->hide();
    connect(button_->tool(), &QToolButton::clicked, this, &TEvDateEdit::buttonClicked);
    connect(this, &QLineEdit::textChanged, this, &TEvDateEdit::onTextChanged);
}

TEvDateEdit::~TEvDateEdit() {
    if (gCalendar && gCalendar->owner() == this) gCalendar->close();
}

void TEvDateEdit::setTextQuietly(const QString& text) {
    quiet_ = true;
    setText(text);
    quiet_ = false;
}

void TEvDateEdit::setMaskQuietly(const QString& mask) {
    quiet_ = true;
    setInputMask(mask);
    quiet_ = false;
}

void TEvDateEdit::onTextChanged() {
    if (quiet_) return;
    date_ = DateTextRules::dateOf(rules_.normalize(text()));
    if (!settingMask_) emit changed();
}

void TEvDateEdit::setUpMask() {
    const QDate kept = DateTextRules::dateOf(rules_.normalize(text()));
    setTextQuietly(QString());
    setMaskQuietly(rules_.inputMask(baseChar_));
    setTextQuietly(kept.isValid() ? rules_.textOf(kept) : QString());
    date_ = kept;
}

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

void TEvDateEdit::setOverCentury(int value) {
    rules_.overCentury = std::clamp(value, 0, 99);
}

bool TEvDateEdit::EnabledBtn() const {
    return button_->tool()->isEnabled();
}

void TEvDateEdit::setEnabledBtn(bool value) {
    button_->tool()->setEnabled(value);
}

QString TEvDateEdit::HintBtn() const {
    return button_->tool()->toolTip();
}

void TEvDateEdit::setHintBtn(const QString& value) {
    button_->tool()->setToolTip(value);
}

QToolButton* TEvDateEdit::button() const {
    return button_->tool();
}

void TEvDateEdit::setShowButton(bool value) {
    showButton_ = value;
    layoutButton();
}

void TEvDateEdit::layoutButton() {
    if (showButton_) {
        const int h = height();
        button_->setGeometry(width() - h - 1, 0, h + 1, h);
        button_->show();
        setTextMargins(0, 0, h + 2, 0);
    } else {
        button_->setGeometry(0, 0, 0, 0);
        button_->hide();
        setTextMargins(0, 0, 0, 0);
    }
}

void TEvDateEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    layoutButton();
}

void TEvDateEdit::buttonClicked() {
    if (OnBtnClick)
        OnBtnClick(this);
    else
        ShowCalendar();
}

void TEvDateEdit::ShowCalendar() {
    TFrmDateEdCal::instance()->Open(this);
}

void TEvDateEdit::focusInEvent(QFocusEvent* event) {
    settingMask_ = true;
    if (!focused_) setUpMask();
    QLineEdit::focusInEvent(event);
    selectAll();
    focused_ = true;
    settingMask_ = false;
}

void TEvDateEdit::dateError() {
    if (OnDateError)
        OnDateError(this);
    else
        QApplication::beep();
    selectAll();
    setFocus();
}

void TEvDateEdit::focusOutEvent(QFocusEvent* event) {
    // Another window taking the activation (the calendar among them) is no exit.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    const QString normalized = rules_.normalize(text());
    const bool empty = DateTextRules::isEmptyText(normalized);
    const bool valid = DateTextRules::isValidText(normalized);
    if (!empty && !valid && !assumeDefault_) {
        dateError();
        return;
    }
    if (!empty) setTextQuietly(rules_.complete(normalized));
    focused_ = false;
    // The stored date follows the completed text (a two-digit year with the century pivot).
    const QDate before = date_;
    date_ = DateTextRules::dateOf(rules_.normalize(empty ? QString() : text()));
    setMaskQuietly(QString());
    setTextQuietly(date_.isValid() ? rules_.textOf(date_) : QString());
    if (date_ != before) emit changed();
    QLineEdit::focusOutEvent(event);
}

void TEvDateEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        // Left to the form: default and cancel buttons.
        event->ignore();
        return;
    }
    const QString text = event->text();
    if ((text == QLatin1String("C") || text == QLatin1String("c")) && EnabledBtn()) {
        buttonClicked();
        return;
    }
    if (text == QLatin1String(".") || text == QString(rules_.separator)) {
        // The separator jumps to the next part of the mask.
        const QString shown = displayText();
        // Right after a separator (the mask moved past it by itself) the key is not needed.
        if (!inputMask().isEmpty() && cursorPosition() > 0 &&
            shown.at(cursorPosition() - 1) == rules_.separator)
            return;
        const int next = shown.indexOf(rules_.separator, cursorPosition());
        if (!inputMask().isEmpty() && next >= 0) {
            setCursorPosition(next + 1);
            return;
        }
        QKeyEvent replaced(event->type(), Qt::Key_Slash, event->modifiers(), QString(rules_.separator));
        QLineEdit::keyPressEvent(&replaced);
        return;
    }
    // The mask takes digits only; anything else printable leaves the text (and its selection) alone.
    if (!inputMask().isEmpty() && text.size() == 1 && text[0].isPrint() && !text[0].isDigit()) {
        QApplication::beep();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// ---- TFrmDateEdCal -----------------------------------------------------------------------------

TFrmDateEdCal* TFrmDateEdCal::instance() {
    if (!gCalendar) {
        gCalendar = new TFrmDateEdCal();
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, gCalendar.data(), &QObject::deleteLater);
    }
    return gCalendar;
}

TFrmDateEdCal* TFrmDateEdCal::existing() {
    return gCalendar;
}

TFrmDateEdCal::TFrmDateEdCal()
    : QDialog(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("FrmDateEdCal"));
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
    back->addWidget(StrGrid, 1);

    connect(prev_, &QToolButton::clicked, this,
            [this] { UpDownMonthClick(-1, QApplication::keyboardModifiers()); });
    connect(next_, &QToolButton::clicked, this,
            [this] { UpDownMonthClick(1, QApplication::keyboardModifiers()); });
    connect(BtnClose, &QToolButton::clicked, this, &QDialog::close);
    connect(StrGrid, &QTableWidget::cellClicked, this, &TFrmDateEdCal::cellClicked);
    connect(StrGrid, &QTableWidget::currentCellChanged, this,
            [this](int row, int column) { cellClicked(row, column); });
    connect(StrGrid, &QTableWidget::cellDoubleClicked, this, [this] { Choose(); });
    StrGrid->installEventFilter(this);
    PanMonth->installEventFilter(this);
    caption_->installEventFilter(this);
    setHeaderActive(false);
}

void TFrmDateEdCal::setHeaderActive(bool active) {
    QPalette pal = PanMonth->palette();
    pal.setColor(QPalette::Window, active ? QColor(0x2B, 0x44, 0x53)
                                          : palette().color(QPalette::Inactive, QPalette::Highlight));
    pal.setColor(QPalette::WindowText,
                 active ? QColor(Qt::white) : palette().color(QPalette::Inactive, QPalette::HighlightedText));
    PanMonth->setPalette(pal);
    caption_->setPalette(pal);
}

void TFrmDateEdCal::Open(TEvDateEdit* owner) {
    owner_ = owner;
    const QPoint p = owner->mapToGlobal(QPoint(0, 0));
    const QRect desk = owner->screen() ? owner->screen()->geometry() : QRect(0, 0, 1024, 768);
    const int left = desk.width() < p.x() + 179 ? p.x() + owner->width() - width() - 2 : p.x() - 2;
    const int top = desk.height() < p.y() + 131 ? p.y() - height() - 2 : p.y() + owner->height() - 3;
    move(left, top);
    model_.setActiveDate(owner->DateValue().isValid() ? owner->DateValue() : owner->rules().today);
    fill();
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    StrGrid->setFocus();
}

void TFrmDateEdCal::fill() {
    for (int i = 0; i < CalendarModel::kCells; ++i) {
        const QDate d = model_.cellDate(i);
        auto* item = new QTableWidgetItem(QString::number(d.day()));
        item->setData(Qt::UserRole, d);
        item->setTextAlignment(Qt::AlignCenter);
        if (!model_.inActiveMonth(d))
            item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
        StrGrid->setItem(i / 7, i % 7, item);
    }
    caption_->setText(model_.caption());
    changingCel_ = true;
    const int cell = model_.cellOf(model_.activeDate());
    StrGrid->setCurrentCell(cell / 7, cell % 7);
    changingCel_ = false;
}

void TFrmDateEdCal::cellClicked(int row, int column) {
    if (changingCel_ || row < 0 || column < 0) return;
    const QTableWidgetItem* item = StrGrid->item(row, column);
    if (!item) return;
    const QDate d = item->data(Qt::UserRole).toDate();
    const bool other = !model_.inActiveMonth(d);
    model_.setActiveDate(d);
    if (other) fill();
}

void TFrmDateEdCal::UpDownMonthClick(int direction, Qt::KeyboardModifiers modifiers) {
    model_.step(direction, modifiers & Qt::ShiftModifier, modifiers & Qt::ControlModifier);
    fill();
}

void TFrmDateEdCal::Choose() {
    if (owner_) {
        owner_->setDateValue(model_.activeDate());
        owner_->activateWindow();
        owner_->setFocus();
        owner_->selectAll();
    }
    close();
}

void TFrmDateEdCal::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFrmDateEdCal::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        setHeaderActive(true);
    } else if (event->type() == QEvent::WindowDeactivate) {
        setHeaderActive(false);
        if (isVisible() && owner_ && owner_->AutoHideCalendar()) close();
    }
    return QDialog::event(event);
}

bool TFrmDateEdCal::eventFilter(QObject* watched, QEvent* event) {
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
            move(pos() + now - lastPoint_);
            lastPoint_ = now;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace controls
