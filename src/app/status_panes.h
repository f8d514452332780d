#pragma once

#include <QLabel>
#include <QTimer>

namespace app {

// A status-bar pane whose text scrolls from right to left, one pixel per tick.
class MarqueePane : public QWidget {
    Q_OBJECT
  public:
    MarqueePane(const QString& text, int delayMs, QWidget* parent = nullptr);
    QString text() const { return text_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString text_;
    int offset_ = 0;
    QTimer timer_;
};

// A status-bar pane with the current time or date, refreshed by its own timer. The format is
// a QLocale format, or empty for the long date of the Brazilian locale.
class ClockPane : public QLabel {
    Q_OBJECT
  public:
    ClockPane(const QString& format, int refreshMs, QWidget* parent = nullptr);
    void refresh();

  private:
    QString format_;
    QTimer timer_;
};

}  // namespace app
