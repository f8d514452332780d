/*
 * Draws two self-refreshing status-bar panes, each driven by its own timer: one moves an offset
 * and repaints, the other formats the current time or date into its label.
 */
#include "status_panes.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>

namespace app {

MarqueePane::MarqueePane(const QString& text, int delayMs, QWidget* parent) : QWidget(parent), text_(text) {
    connect(&timer_, &QTimer::timeout, this, [this] {
        const int largura = fontMetrics().horizontalAdvance(text_);
        // The text starts just past the right edge. With a pane of 200 pixels and a text of 100,
        // offset 300 puts it wholly off the left side, and the next tick restarts at 0.
        if (++offset_ > width() + largura) offset_ = 0;
        update();
    });
    timer_.start(delayMs);
}

void MarqueePane::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setClipRect(rect());
    p.drawText(QRect(width() - offset_, 0, fontMetrics().horizontalAdvance(text_) + 4, height()),
               Qt::AlignVCenter | Qt::AlignLeft, text_);
}

ClockPane::ClockPane(const QString& format, int refreshMs, QWidget* parent)
    : QLabel(parent), format_(format) {
    setAlignment(Qt::AlignCenter);
    connect(&timer_, &QTimer::timeout, this, &ClockPane::refresh);
    timer_.start(refreshMs);
    // Fills the label at once instead of waiting for the first tick.
    refresh();
}

void ClockPane::refresh() {
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    const QDateTime agora = QDateTime::currentDateTime();
    const QString t = format_.isEmpty() ? br.toString(agora.date(), QLocale::LongFormat)
                                        : br.toString(agora.time(), format_);
    if (t != text()) setText(t);
}

}  // namespace app
