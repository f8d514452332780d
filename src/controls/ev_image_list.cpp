/*
 * Keeps pixmaps in the order they were added, answers an index outside the list with an empty
 * pixmap, and signals each addition and clearing.
 */
#include "controls/ev_image_list.h"

namespace controls {

EvImageList::EvImageList(int width, int height, QObject* parent)
    : QObject(parent), width_(width), height_(height) {}

QPixmap EvImageList::image(int index) const {
    if (index < 0 || index >= Count()) return {};
    return images_.at(index);
}

void EvImageList::add(const QPixmap& image) {
    images_.append(image);
    emit changed();
}

void EvImageList::clear() {
    images_.clear();
    emit changed();
}

}  // namespace controls
