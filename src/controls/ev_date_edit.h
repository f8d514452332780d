#pragma once

#include "controls/calendar_model.h"
#include "controls/date_text.h"

#include "platform/dataset/client_dataset.h"

#include <QDate>
#include <QDialog>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QVariant>

#include <functional>

class QLabel;
class QTableWidget;
class QToolButton;

namespace controls {

class TEvBtnDateEdit;

// What the two date edits share: the DD/MM/YYYY mask and its keys, the exit check (an invalid
// date is completed from today's date when AssumeDefault, refused otherwise), and the calendar
// button at the right end (also opened with the key C).
class TEvCustomDateEdit : public QLineEdit {
    Q_OBJECT
  public:
    using Handler = std::function<void(QObject* sender)>;

    ~TEvCustomDateEdit() override;

    bool AssumeDefault() const { return assumeDefault_; }
    void setAssumeDefault(bool value) { assumeDefault_ = value; }
    bool AutoHideCalendar() const { return autoHideCalendar_; }
    void setAutoHideCalendar(bool value) { autoHideCalendar_ = value; }
    QChar BaseChar() const { return baseChar_; }
    bool Century() const { return rules_.century; }
    int OverCentury() const { return rules_.overCentury; }
    // 0..99; 0 turns the pivot off.
    void setOverCentury(int value);

    bool EnabledBtn() const { return enabledBtn_; }
    void setEnabledBtn(bool value);
    QString HintBtn() const;
    void setHintBtn(const QString& value);
    bool ShowButton() const { return showButton_; }
    void setShowButton(bool value);
    QToolButton* button() const;
    // Picture of the calendar button: up to four glyphs side by side (normal, disabled, pressed,
    // down) when its width is a multiple of its height; a null picture brings the built-in one.
    QPixmap Glyph() const { return glyph_; }
    void setGlyph(const QPixmap& value);
    // Glyphs held by the picture: width / height when a whole number of at most 4, else 1.
    static int NumGlyphs(const QPixmap& glyph);

    // Opens the calendar pop-up at the edit.
    virtual void ShowCalendar() = 0;

    // Called instead of the calendar when the button (or C) is pressed.
    Handler OnBtnClick;
    // Called instead of the beep when a date is refused.
    Handler OnDateError;

    // Rules in use (separator, century, pivot, today); tests may fix today.
    const DateTextRules& rules() const { return rules_; }
    void setToday(const QDate& today) { rules_.today = today; }

  protected:
    TEvCustomDateEdit(QWidget* parent, bool dataAware);

    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    // A click that brings the focus leaves all the text selected.
    void mousePressEvent(QMouseEvent* event) override;

    // The key C while the button is enabled runs the button; true when the key was taken.
    bool calendarKey(QKeyEvent* event);
    // "." and the separator move to the next part of the mask, other non-digits are refused,
    // the rest goes to the line edit.
    void maskKeyPress(QKeyEvent* event);
    // Focus leaving towards another window (the calendar among them) is no exit.
    static bool isWindowSwitch(const QFocusEvent* event);
    // First steps of the exit check: the text is replaced by its completion unless it is empty;
    // an invalid date without AssumeDefault runs the date error and answers false.
    bool completeOnExit();
    void dateError();
    // The button is usable only while this holds (besides EnabledBtn).
    virtual bool buttonAllowed() const { return true; }
    void updateButton();
    void buttonClicked();
    void setTextQuietly(const QString& text);
    void setMaskQuietly(const QString& mask);

    DateTextRules rules_;
    bool assumeDefault_ = true;
    bool autoHideCalendar_ = true;
    QChar baseChar_ = QLatin1Char('_');
    bool focused_ = false;
    bool quiet_ = false;  // text and mask set by the edit itself, not typed

  private:
    void layoutButton();

    QPixmap glyph_;
    bool clickFocus_ = false;  // the focus came with the mouse press being delivered
    bool showButton_ = false;
    bool enabledBtn_ = true;
    TEvBtnDateEdit* button_;
};

// Date edit under a DD/MM/YYYY mask holding its own date. The text is checked when the edit is
// left: an invalid date is completed from today's date (AssumeDefault) or refused (the focus
// stays). A button at the right end, or the key C, opens a month calendar.
class TEvDateEdit : public TEvCustomDateEdit {
    Q_OBJECT
  public:
    explicit TEvDateEdit(QWidget* parent = nullptr);

    // A null character is ignored.
    void setBaseChar(QChar value);
    void setCentury(bool value);
    // Alignment of the text (left by default); all the text is selected when focused.
    Qt::Alignment Alignment() const { return alignment(); }
    void setAlignment(Qt::Alignment value);

    // The date; null is the empty date.
    QDate DateValue() const { return date_; }
    void setDateValue(const QDate& value);
    // Text of the date (00/00/0000 when empty); writing takes the date of the normalised text.
    QString DateText() const { return rules_.textOf(date_); }
    void setDateText(const QString& text);
    bool DateEmpty() const { return !date_.isValid(); }

    void ShowCalendar() override;

  signals:
    // The date changed by typing or by a setter (not while the mask is being set up).
    void changed();

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void onTextChanged();
    void setUpMask();
    void showDate();

    QDate date_;
    bool settingMask_ = false;
};

// Data-aware date edit: shows the date field DataField of the dataset DataSource at its cursor
// and follows it. Typing (or a calendar pick) puts the dataset in edit state, unless the edit,
// the field or the dataset cannot be modified; the typed date is written to the field when the
// edit is left (NULL for an empty date), or by UpdateRecord, which a form calls before posting.
// A dataset destroyed first leaves the edit unbound and read-only, its text as it was.
class TEvDBDateEdit : public TEvCustomDateEdit, private ds::DatasetObserver {
    Q_OBJECT
  public:
    explicit TEvDBDateEdit(QWidget* parent = nullptr);

    ds::ClientDataset* DataSource() const { return dataset_; }
    void setDataSource(ds::ClientDataset* dataset);
    QString DataField() const { return dataField_; }
    void setDataField(const QString& name);
    // The binding's read-only flag (the line edit itself is read-only whenever the dataset is
    // not being edited).
    bool ReadOnly() const { return readOnly_; }
    void setReadOnly(bool value);
    // Typing while the dataset is browsing puts it in edit state (the data source's AutoEdit).
    bool AutoEdit() const { return autoEdit_; }
    void setAutoEdit(bool value) { autoEdit_ = value; }

    // Always stored; the field is shown again. A null BaseChar is ignored.
    void setBaseChar(QChar value);
    void setCentury(bool value);

    // The bound field of the open dataset; null when there is none.
    ds::Field* Field() const;
    // The date of the normalised text; null when empty or invalid.
    QDate DateValue() const;
    bool DateEmpty() const { return !DateValue().isValid(); }
    // The text differs from the field (typed or picked, not yet written).
    bool Modified() const { return modified_; }

    // The dataset may be changed through this edit now.
    bool CanModify() const;
    // Puts the dataset in edit state when it may (AutoEdit, a row to edit); true when editing.
    bool EditCanModify();
    // Shows the field again, dropping what was typed.
    void Reset();
    // Writes the typed date to the field when modified: NULL for an empty date, the completed
    // date otherwise. An invalid date without AssumeDefault runs the date error, leaves the
    // field alone and answers false. Field errors are raised.
    bool UpdateRecord();

    // Opens the calendar when the dataset is being edited, or AutoEdit allows it on a row that can
    // be modified.
    void ShowCalendar() override;
    // A date picked in the calendar: the edit takes it as typed text, focused and selected.
    void CalendarPick(const QDate& date);

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool buttonAllowed() const override { return Field() != nullptr; }

  private:
    void onTextChanged();
    void enter();
    // The field's date in the edit: masked while focused and modifiable, else the plain text.
    void dataChange();
    void editingChange();
    bool editing() const;
    bool canStartEditing() const;
    static bool startsEditing(const QKeyEvent* event, QChar separator);

    void datasetReset() override;
    void rowChanged(int recNo) override;
    void cursorMoved(int recNo) override;
    void stateChanged(ds::DatasetState state) override;
    void datasetDestroyed(ds::ClientDataset&) override;

    ds::ClientDataset* dataset_ = nullptr;
    QString dataField_;
    bool readOnly_ = false;
    bool autoEdit_ = true;
    bool modified_ = false;
    QVariant shownValue_;  // the field's value the text was taken from
};

// Calendar button of the date edit.
class TEvBtnDateEdit : public QWidget {
    Q_OBJECT
  public:
    explicit TEvBtnDateEdit(QWidget* parent);
    QToolButton* tool() const { return tool_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QToolButton* tool_;
};

// Calendar button of the data-aware date edit.
class TEvBtnDBDateEdit : public TEvBtnDateEdit {
    Q_OBJECT
  public:
    explicit TEvBtnDBDateEdit(QWidget* parent) : TEvBtnDateEdit(parent) {}
};

// Month calendar pop-up of the date edits: the page of the active date, stepped by the arrows,
// dragged by its month bar; double click or Enter chooses, Esc closes.
class TFrmCustomDateEdCal : public QDialog {
    Q_OBJECT
  public:
    const CalendarModel& model() const { return model_; }
    QDate ActiveDate() const { return model_.activeDate(); }
    QTableWidget* grid() const { return StrGrid; }
    QLabel* monthCaption() const { return caption_; }
    QToolButton* prevButton() const { return prev_; }
    QToolButton* nextButton() const { return next_; }
    QToolButton* closeButton() const { return BtnClose; }
    TEvCustomDateEdit* ownerEdit() const { return owner_; }

    // The up-down arrows (direction +1 or -1) with the keyboard modifiers held.
    void UpDownMonthClick(int direction, Qt::KeyboardModifiers modifiers);
    // Gives the active date to the owner edit and closes.
    virtual void Choose() = 0;

  protected:
    explicit TFrmCustomDateEdCal(const QString& name);
    // Shows the month of `active` next to the owner.
    void openAt(TEvCustomDateEdit* owner, const QDate& active, Qt::WindowModality modality);

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void fill();
    void cellClicked(int row, int column);
    void setHeaderActive(bool active);

    CalendarModel model_;
    bool changingCel_ = false;
    QPoint lastPoint_;
    QPointer<TEvCustomDateEdit> owner_;
    QWidget* PanMonth;
    QLabel* caption_;
    QToolButton* prev_;
    QToolButton* next_;
    QToolButton* BtnClose;
    QTableWidget* StrGrid;
};

// Calendar of the plain date edit, shown modally. One instance is created on first use and kept.
class TFrmDateEdCal : public TFrmCustomDateEdCal {
    Q_OBJECT
  public:
    static TFrmDateEdCal* instance();
    static TFrmDateEdCal* existing();

    // Shows the month of the owner's date (today for an empty date) next to the owner.
    void Open(TEvDateEdit* owner);
    TEvDateEdit* owner() const;
    // Puts the active date into the owner edit and closes.
    void Choose() override;

  private:
    TFrmDateEdCal();
};

// Calendar of the data-aware date edit, shown modeless. One instance is created on first use and
// kept.
class TFrmDBDateEdCal : public TFrmCustomDateEdCal {
    Q_OBJECT
  public:
    static TFrmDBDateEdCal* instance();
    static TFrmDBDateEdCal* existing();

    // Shows the month of the owner's date (today for an empty date) next to the owner.
    void Open(TEvDBDateEdit* owner);
    TEvDBDateEdit* owner() const;
    // Hands the active date to the owner edit as typed text and closes.
    void Choose() override;

  private:
    TFrmDBDateEdCal();
};

}  // namespace controls
