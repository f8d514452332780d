#pragma once

#include "controls/ev_image_list.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

namespace controls {

enum class CheckAlignment { LeftJustify, RightJustify };

// Box and caption areas of the check box, and where its own 13 x 13 box goes.
struct CheckBoxLayout {
    QRect boxArea;
    QRect captionArea;
    QRect ownBox;  // the 13 x 13 square, frame included
};
CheckBoxLayout LayoutCheckBox(QSize client, int glyphWidth, CheckAlignment alignment);

// Check box whose box is drawn by itself (a green box with a white check mark) or taken from an
// image list. The caption may carry an "&" accelerator.
class TEvCheckBox : public QWidget {
    Q_OBJECT
  public:
    enum class State { Checked = 1, Unchecked = 2, Pressed = 3 };

    explicit TEvCheckBox(QWidget* parent = nullptr);
    TEvCheckBox(const QString& caption, QWidget* parent = nullptr);

    QString Caption() const { return caption_; }
    void setCaption(const QString& caption);
    CheckAlignment Alignment() const { return alignment_; }
    void setAlignment(CheckAlignment value);
    bool Checked() const { return checked_; }
    void setChecked(bool value);
    EvImageList* Glyphs() const { return glyphs_; }
    // With a list the indices become 0 (checked), 1 (unchecked), 2 (pressed); without one -1.
    void setGlyphs(EvImageList* list);
    int IndexChecked() const { return indexChecked_; }
    int IndexUnchecked() const { return indexUnchecked_; }
    int IndexTranslate() const { return indexTranslate_; }
    // An index without a list, or not below the list's count, is stored as -1.
    void setIndexChecked(int value);
    void setIndexUnchecked(int value);
    void setIndexTranslate(int value);
    bool ShowTranslate() const { return showTranslate_; }
    void setShowTranslate(bool value);

    // The mouse button or space bar is down.
    bool isTranslating() const { return translating_; }
    // State drawn now.
    State state() const;

    // Toggles Checked, raises clicked, takes the focus.
    void Click();

  signals:
    void clicked();

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    int checkedIndex(int value) const;
    int glyphWidth() const;
    void adjustHeight();
    void takeFocus();

    QString caption_;
    int shortcutId_ = 0;
    CheckAlignment alignment_ = CheckAlignment::RightJustify;
    bool checked_ = false;
    QPointer<EvImageList> glyphs_;
    int indexChecked_ = -1;
    int indexUnchecked_ = -1;
    int indexTranslate_ = -1;
    bool showTranslate_ = true;
    bool translating_ = false;
};

}  // namespace controls
