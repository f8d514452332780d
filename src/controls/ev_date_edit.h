#pragma once

#include "controls/calendar_model.h"
#include "controls/date_text.h"

#include <QDate>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>

#include <functional>

class QLabel;
class QTableWidget;
class QToolButton;

namespace controls {

class TEvBtnDateEdit;

// Date edit under a DD/MM/YYYY mask. The text is checked when the edit is left: an invalid date
// is completed from today's date (AssumeDefault) or refused (the focus stays). A button at the
// right end, or the key C, opens a month calendar.
class TEvDateEdit : public QLineEdit {
    Q_OBJECT
  public:
    using Handler = std::function<void(QObject* sender)>;

    explicit TEvDateEdit(QWidget* parent = nullptr);
    ~TEvDateEdit() override;

    bool AssumeDefault() const { return assumeDefault_; }
    void setAssumeDefault(bool value) { assumeDefault_ = value; }
    bool AutoHideCalendar() const { return autoHideCalendar_; }
    void setAutoHideCalendar(bool value) { autoHideCalendar_ = value; }
    QChar BaseChar() const { return baseChar_; }
    // A null character is ignored.
    void setBaseChar(QChar value);
    bool Century() const { return rules_.century; }
    void setCentury(bool value);
    int OverCentury() const { return rules_.overCentury; }
    // 0..99; 0 turns the pivot off.
    void setOverCentury(int value);

    // The date; null is the empty date.
    QDate DateValue() const { return date_; }
    void setDateValue(const QDate& value);
    // Text of the date (00/00/0000 when empty); writing takes the date of the normalised text.
    QString DateText() const { return rules_.textOf(date_); }
    void setDateText(const QString& text);
    bool DateEmpty() const { return !date_.isValid(); }

    bool EnabledBtn() const;
    void setEnabledBtn(bool value);
    QString HintBtn() const;
    void setHintBtn(const QString& value);
    bool ShowButton() const { return showButton_; }
    void setShowButton(bool value);
    QToolButton* button() const;

    // Opens the calendar pop-up at the edit.
    void ShowCalendar();

    // Called instead of the calendar when the button (or C) is pressed.
    Handler OnBtnClick;
    // Called instead of the beep when a date is refused.
    Handler OnDateError;

    // Rules in use (separator, century, pivot, today); tests may fix today.
    const DateTextRules& rules() const { return rules_; }
    void setToday(const QDate& today) { rules_.today = today; }

  signals:
    // The date changed by typing or by a setter (not while the mask is being set up).
    void changed();

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void onTextChanged();
    void buttonClicked();
    void setUpMask();
    void showDate();
    void layoutButton();
    void dateError();
    void setTextQuietly(const QString& text);
    void setMaskQuietly(const QString& mask);

    DateTextRules rules_;
    QDate date_;
    bool assumeDefault_ = true;
    bool autoHideCalendar_ = true;
    QChar baseChar_ = QLatin1Char('_');
    bool focused_ = false;
    bool settingMask_ = false;
    bool quiet_ = false;
    bool showButton_ = false;
    TEvBtnDateEdit* button_;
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

// Month calendar of the date edits. One instance is created on first use and kept.
class TFrmDateEdCal : public QDialog {
    Q_OBJECT
  public:
    static TFrmDateEdCal* instance();
    static TFrmDateEdCal* existing();

    // Shows the month of the owner's date (today for an empty date) next to the owner.
    void Open(TEvDateEdit* owner);

    const CalendarModel& model() const { return model_; }
    QDate ActiveDate() const { return model_.activeDate(); }
    TEvDateEdit* owner() const { return owner_; }
    QTableWidget* grid() const { return StrGrid; }
    QLabel* monthCaption() const { return caption_; }
    QToolButton* prevButton() const { return prev_; }
    QToolButton* nextButton() const { return next_; }
    QToolButton* closeButton() const { return BtnClose; }

    // The up-down arrows (direction +1 or -1) with the keyboard modifiers held.
    void UpDownMonthClick(int direction, Qt::KeyboardModifiers modifiers);
    // Puts the active date into the owner edit and closes.
    void Choose();

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    TFrmDateEdCal();
    void fill();
    void cellClicked(int row, int column);
    void setHeaderActive(bool active);

    CalendarModel model_;
    bool changingCel_ = false;
    QPoint lastPoint_;
    QPointer<TEvDateEdit> owner_;
    QWidget* PanMonth;
    QLabel* caption_;
    QToolButton* prev_;
    QToolButton* next_;
    QToolButton* BtnClose;
    QTableWidget* StrGrid;
};

}  // namespace controls
