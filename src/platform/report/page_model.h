#pragma once

#include "platform/report/report_def.h"

#include <QHash>
#include <QImage>
#include <QRectF>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <vector>

namespace report {

// One drawn thing on a page. Geometry in millimetres from the page's top-left corner.
struct PageItem {
    enum class Kind : std::uint8_t { Text, Line, Rect, Image };
    Kind kind = Kind::Text;
    HAlign align = HAlign::Left;
    bool filled = false;          // Rect: brush present
    bool needsPageCount = false;  // text still holds "{pages}" until the model is complete
    bool caption = false;         // Text of a label or memo: fixed in the layout or set by a handler
    bool cut = false;             // Text shortened at its element's edge (or its last lines left out)
    bool wider = false;           // Text of a number wider than its element: printed whole, never cut
    int font = -1;                // index into PageModel::fonts()
    int image = -1;               // index into PageModel::images()
    QRectF rect;                  // Line: from topLeft() to bottomRight()
    QRgb color = 0xff000000;      // text or pen colour
    QRgb fill = 0xffffffff;       // Rect brush
    double penWidth = 0;          // mm
    double lineHeight = 0;        // Text: height of one line
    QString text;                 // Text: lines joined by '\n'
    QString name;                 // name of the element that produced the item
    QVariant number;              // Text of a numeric value: the value (db::Decimal), for spreadsheets
    QString numberFormat;         // display format of that value

    QStringList lines() const { return text.split(u'\n'); }
};

struct Page {
    std::vector<PageItem> items;
    int rows = 0;          // detail bands printed on the page
    bool summary = false;  // a report's summary (totals, signatures) printed on the page
};

// The generated report: pages of items, ready for the painters and exporters.
class PageModel {
  public:
    double pageWidth = 210;  // mm
    double pageHeight = 297;
    Orientation orientation = Orientation::Portrait;
    Paper paper = Paper::A4;
    QString title;
    QString author;

    std::vector<Page>& pages() { return pages_; }
    const std::vector<Page>& pages() const { return pages_; }
    int pageCount() const { return static_cast<int>(pages_.size()); }

    int fontIndex(const FontDef& font);
    const std::vector<FontDef>& fonts() const { return fonts_; }
    // Decodes and caches image bytes; -1 when the bytes are not an image.
    int imageIndex(const QByteArray& bytes);
    const std::vector<QImage>& images() const { return images_; }

    // Replaces "{pages}" (and "{pages:00}", two digits) by the page count in the items that wait
    // for it.
    void resolvePageCount();

    // Helpers for callers and tests: text items of a page, top to bottom, left to right.
    std::vector<const PageItem*> textItems(int page) const;
    const PageItem* findText(int page, const QString& elementName, int occurrence = 0) const;
    QStringList texts(int page) const;

  private:
    std::vector<Page> pages_;
    std::vector<FontDef> fonts_;
    std::vector<QImage> images_;
    QHash<QByteArray, int> imageCache_;
};

}  // namespace report
