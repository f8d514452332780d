/*
 * Builds a vertical accordion out of plain Qt widgets: a group is a checkable header followed by a
 * scroll area that holds its buttons. addGroup returns the index by which the other methods find
 * the group, so a group must be added before its buttons. Header clicks and outside callers both
 * go through setOpen, which keeps header, arrow and area in step and reports changes through
 * groupToggled. An index outside groups_ makes addButton, groupCaption, isOpen and buttons throw
 * std::out_of_range.
 */
#include "group_bar.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {
constexpr int kBorda = 8;
constexpr int kAlturaCabecalho = 26;
constexpr int kAlturaBotao = 42;
}  // namespace

GroupBar::GroupBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("RzGroupBar1"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(kBorda, kBorda, kBorda, kBorda);
    layout_->setSpacing(kBorda);
    // This stretch stays the last item of the layout and takes the spare height, which keeps the
    // groups packed at the top. addGroup counts on it when it inserts at count() - 1.
    layout_->addStretch(1);
}

void GroupBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0, 128, 128));
    g.setColorAt(1, Qt::black);
    p.fillRect(rect(), g);
}

// openHeight includes the header, so the area gets what remains: 200 gives at most 174 pixels,
// while 50 would leave 24 and is raised to 44.
int GroupBar::addGroup(const QString& caption, int openHeight) {
    Group g;
    g.openHeight = openHeight;
    g.header = new QToolButton(this);
    g.header->setText(caption);
    g.header->setCheckable(true);
    g.header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    g.header->setArrowType(Qt::RightArrow);
    g.header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    g.header->setFixedHeight(kAlturaCabecalho);
    g.header->setCursor(Qt::PointingHandCursor);
    g.header->setFocusPolicy(Qt::NoFocus);
    g.header->setStyleSheet(QStringLiteral(
        "QToolButton { color: white; font-weight: bold; text-align: left; border: 1px solid #2f6f6f;"
        " border-radius: 3px; padding-left: 4px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3a8f8f, stop:1 #0d3b3b); }"
        "QToolButton:checked { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #56b0b0, stop:1 "
        "#1d5c5c); }"));
    // Created without a parent; setWidget below hands it to the scroll area, which then owns it.
    g.items = new QWidget;
    g.items->setObjectName(QStringLiteral("grupoItens"));
    g.items->setStyleSheet(QStringLiteral(
        "#grupoItens { background: #f4f8f8; }"
        "QPushButton { text-align: left; padding-left: 10px; border: none; border-bottom: 1px solid #d6e2e2;"
        " background: transparent; color: #103030; }"
        "QPushButton:hover { background: #d8eeee; }"
        "QPushButton:pressed { background: #b5dcdc; }"
        "QPushButton:disabled { color: #8a9a9a; }"));
    g.itemsLayout = new QVBoxLayout(g.items);
    // The top and bottom margins of 1 are the 2 pixels added to kAlturaBotao in the area's maximum
    // height; change them together.
    g.itemsLayout->setContentsMargins(1, 1, 1, 1);
    g.itemsLayout->setSpacing(0);
    g.itemsLayout->addStretch(1);
    g.area = new QScrollArea(this);
    g.area->setWidget(g.items);
    g.area->setWidgetResizable(true);
    g.area->setFrameShape(QFrame::NoFrame);
    g.area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Never lower than one whole button.
    g.area->setMaximumHeight(std::max(openHeight - kAlturaCabecalho, kAlturaBotao + 2));
    g.area->setVisible(false);

    // Taken before the push_back, so it is the position the group is about to get. Groups are not
    // removed, so the index captured by the click handler stays valid.
    const int index = int(groups_.size());
    layout_->insertWidget(layout_->count() - 1, g.header);
    layout_->insertWidget(layout_->count() - 1, g.area);
    // clicked comes from the user and not from setChecked, so setOpen can change the header
    // without calling itself again.
    connect(g.header, &QToolButton::clicked, this, [this, index](bool checked) { setOpen(index, checked); });
    groups_.push_back(g);
    return index;
}

QPushButton* GroupBar::addButton(int group, const QString& objectName, const QString& caption,
                                 const QString& hint) {
    Group& g = groups_.at(group);
    auto* b = new QPushButton(caption, g.items);
    b->setObjectName(objectName);
    b->setFixedHeight(kAlturaBotao);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    if (!hint.isEmpty()) b->setToolTip(hint);
    // Inserted before the group's own stretch, so buttons stack from the top in the order they are
    // added.
    g.itemsLayout->insertWidget(g.itemsLayout->count() - 1, b);
    return b;
}

// Closed groups are measured too, so the result does not depend on which group is open. With a
// button hint of 200, margins of 1 + 1 and a scroll bar of 16, the button needs 218 and the bar
// 234.
int GroupBar::larguraNecessaria() const {
    int largura = 0;
    for (int i = 0; i < groupCount(); ++i) {
        const Group& g = groups_[size_t(i)];
        largura = std::max(largura, g.header->sizeHint().width());
        for (QPushButton* b : buttons(i)) {
            // Applies the style sheet first, so that its padding counts in the size hint even
            // before the button has been shown.
            b->ensurePolished();
            const QMargins m = g.itemsLayout->contentsMargins();
            largura = std::max(largura, b->sizeHint().width() + m.left() + m.right() +
                                            g.area->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        }
    }
    return largura + 2 * kBorda;
}

QString GroupBar::groupCaption(int group) const {
    return groups_.at(group).header->text();
}

bool GroupBar::isOpen(int group) const {
    return groups_.at(group).header->isChecked();
}

// Opening a group closes the others; closing one leaves the rest as they are. Signals follow index
// order: with group 0 open, opening group 1 emits (0, false) and then (1, true).
void GroupBar::setOpen(int group, bool open) {
    for (int i = 0; i < groupCount(); ++i) {
        const bool aberto = i == group ? open : (open ? false : isOpen(i));
        Group& g = groups_[i];
        // Both tests are needed. A click has already toggled the header when this runs, so the
        // header alone would look up to date and the area would never follow. isVisibleTo also
        // gives the right answer while the bar itself is hidden.
        if (g.header->isChecked() == aberto && g.area->isVisibleTo(this) == aberto) continue;
        g.header->setChecked(aberto);
        g.header->setArrowType(aberto ? Qt::DownArrow : Qt::RightArrow);
        g.area->setVisible(aberto);
        emit groupToggled(i, aberto);
    }
}

void GroupBar::closeAll() {
    for (int i = 0; i < groupCount(); ++i) setOpen(i, false);
}

QList<QPushButton*> GroupBar::buttons(int group) const {
    return groups_.at(group).items->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace app
