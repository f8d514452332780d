#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace controls {

enum class TEvFocusControl { fcEdit, fcMemo, fcComboBox, fcListBox, fcRichEdit, fcTreeView, fcListView };

class TEvFocusControls {
  public:
    TEvFocusControls(std::initializer_list<TEvFocusControl> kinds = {}) {
        for (TEvFocusControl k : kinds) *this << k;
    }
    bool contains(TEvFocusControl k) const { return bits_ & bit(k); }
    TEvFocusControls& operator<<(TEvFocusControl k) {
        bits_ |= bit(k);
        return *this;
    }
    TEvFocusControls& remove(TEvFocusControl k) {
        bits_ &= ~bit(k);
        return *this;
    }
    bool operator==(const TEvFocusControls& o) const { return bits_ == o.bits_; }

  private:
    static unsigned bit(TEvFocusControl k) { return 1u << static_cast<unsigned>(k); }
    unsigned bits_ = 0;
};

// Highlights, application-wide, the control that has the keyboard focus: a listed kind of control
// gets the highlight colour (its base colour) and font while it has the focus and its own look back
// when the focus moves on. One control is highlighted at a time.
class TEvFocusColor : public QObject {
    Q_OBJECT
  public:
    // Asked before a control is highlighted; setting change to false refuses.
    using ChangingHandler = std::function<void(QObject* sender, QWidget* newControl, bool& change)>;

    // The font starts as the owner's font (the application font without a widget owner).
    explicit TEvFocusColor(QObject* owner = nullptr);
    ~TEvFocusColor() override;

    bool ChangeColor() const { return changeColor_; }
    void setChangeColor(bool value);
    bool ChangeFont() const { return changeFont_; }
    void setChangeFont(bool value);
    QColor Color() const { return color_; }
    void setColor(const QColor& value);
    TEvFocusControls Controls() const { return controls_; }
    void setControls(const TEvFocusControls& value) { controls_ = value; }
    QFont Font() const { return font_; }
    void setFont(const QFont& value);
    int SkipTag() const { return skipTag_; }
    void setSkipTag(int value) { skipTag_ = value; }
    QStringList SpecialControls() const { return specialControls_; }
    void setSpecialControls(const QStringList& value);

    ChangingHandler OnChangeControl;

    // The control highlighted now (nullptr when none).
    static QWidget* highlighted();

    // Whether a control is of a highlighted kind.
    bool qualifies(const QWidget* control) const;

  private:
    void focusChanged();

    bool changeColor_ = true;
    bool changeFont_ = true;
    QColor color_;
    TEvFocusControls controls_;
    QFont font_;
    int skipTag_ = 0;
    QStringList specialControls_;
};

}  // namespace controls
