#pragma once

#include <QList>
#include <QObject>
#include <QPixmap>

namespace controls {

// A list of equally sized images that controls pick by index; tells its users when it changes.
class EvImageList : public QObject {
    Q_OBJECT
  public:
    EvImageList(int width, int height, QObject* parent = nullptr);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const { return static_cast<int>(images_.size()); }
    QPixmap image(int index) const;

    void add(const QPixmap& image);
    void clear();

  signals:
    void changed();

  private:
    int width_;
    int height_;
    QList<QPixmap> images_;
};

}  // namespace controls
