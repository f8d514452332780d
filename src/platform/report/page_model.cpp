/*
 * Stores the fonts and images that page items refer to by index, and answers queries on the
 * finished text. Fonts and images are only appended, so an index handed out stays valid. The page
 * count is filled in last, once the pages are all there.
 */
#include "platform/report/page_model.h"

#include <QCryptographicHash>

#include <algorithm>

namespace report {

int PageModel::fontIndex(const FontDef& font) {
    for (std::size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i] == font) return static_cast<int>(i);
    fonts_.push_back(font);
    return static_cast<int>(fonts_.size()) - 1;
}

int PageModel::imageIndex(const QByteArray& bytes) {
    if (bytes.isEmpty()) return -1;
    // The digest serves as the key, so equal bytes share one decoded image.
    const QByteArray key = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
    if (auto it = imageCache_.constFind(key); it != imageCache_.cend()) return *it;
    QImage img;
    int index = -1;
    if (img.loadFromData(bytes)) {
        images_.push_back(img);
        index = static_cast<int>(images_.size()) - 1;
    }
    // Failures are stored as -1 too, so bad bytes are decoded only once.
    imageCache_.insert(key, index);
    return index;
}

void PageModel::resolvePageCount() {
    const QString count = QString::number(pageCount());
    for (auto& page : pages_)
        for (auto& item : page.items)
            if (item.needsPageCount) {
                item.text.replace(QStringLiteral("{pages}"), count);
                // With 7 pages this gives "07"; 120 stays "120".
                item.text.replace(QStringLiteral("{pages:00}"), count.rightJustified(2, u'0'));
                item.needsPageCount = false;
            }
}

// The pointers lead into the page's items and last only until those are changed. An unknown page
// gives an empty list.
std::vector<const PageItem*> PageModel::textItems(int page) const {
    std::vector<const PageItem*> out;
    if (page < 0 || page >= pageCount()) return out;
    for (const auto& item : pages_[static_cast<std::size_t>(page)].items)
        if (item.kind == PageItem::Kind::Text) out.push_back(&item);
    std::stable_sort(out.begin(), out.end(), [](const PageItem* a, const PageItem* b) {
        if (std::abs(a->rect.top() - b->rect.top()) > 0.01) return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    return out;
}

const PageItem* PageModel::findText(int page, const QString& elementName, int occurrence) const {
    // The count drops only on a name match, so occurrence 1 finds the second one.
    for (const PageItem* item : textItems(page))
        if (item->name == elementName && occurrence-- == 0) return item;
    return nullptr;
}

QStringList PageModel::texts(int page) const {
    QStringList out;
    for (const PageItem* item : textItems(page)) out << item->text;
    return out;
}

}  // namespace report
