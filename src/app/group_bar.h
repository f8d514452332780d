#pragma once

#include <QWidget>

#include <vector>

class QPushButton;
class QToolButton;
class QScrollArea;
class QVBoxLayout;

namespace app {

// A vertical bar of groups of buttons. Exclusive: opening a group closes the others. Each group
// opens to its own height (header included); its buttons are stacked from the top.
class GroupBar : public QWidget {
    Q_OBJECT
  public:
    explicit GroupBar(QWidget* parent = nullptr);

    // Adds a group and returns its index.
    int addGroup(const QString& caption, int openHeight);
    // Adds a 42-pixel button to a group.
    QPushButton* addButton(int group, const QString& objectName, const QString& caption,
                           const QString& hint = {});

    int groupCount() const { return int(groups_.size()); }
    QString groupCaption(int group) const;
    bool isOpen(int group) const;
    void setOpen(int group, bool open);
    void closeAll();
    QList<QPushButton*> buttons(int group) const;
    // The width that shows every caption whole, with room for a group's scroll bar.
    int larguraNecessaria() const;

  signals:
    void groupToggled(int group, bool open);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    struct Group {
        QToolButton* header = nullptr;
        QScrollArea* area = nullptr;
        QWidget* items = nullptr;
        QVBoxLayout* itemsLayout = nullptr;
        int openHeight = 0;
    };
    std::vector<Group> groups_;
    QVBoxLayout* layout_ = nullptr;
};

}  // namespace app
