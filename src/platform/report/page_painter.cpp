/*
 * Draws the items of a PageModel through QPainter and sends a range of pages to a printer. Item
 * geometry is in millimetres and becomes device pixels through one scale, pxPerMm, so the same
 * code serves different resolutions and zooms. printModel() sets up the printer, derives that
 * scale from its resolution and calls PagePainter::paint() for each page.
 */
#include "platform/report/page_painter.h"

#include "platform/dataset/work_pulse.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QPrinter>

namespace report {

namespace {

// The margins are zero because item positions are already measured from the paper's corner.
QPageLayout layoutOf(const PageModel& model) {
    const QPageSize size(model.paper == Paper::A4 ? QPageSize::A4 : QPageSize::Letter);
    return QPageLayout(
        size, model.orientation == Orientation::Portrait ? QPageLayout::Portrait : QPageLayout::Landscape,
        QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

}  // namespace

void PagePainter::paint(QPainter& painter, const PageModel& model, int pageIndex, double pxPerMm,
                        QPointF origin) {
    if (pageIndex < 0 || pageIndex >= model.pageCount()) return;
    const Page& page = model.pages()[static_cast<std::size_t>(pageIndex)];
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    // Qt turns point sizes into pixels by the device's own dpi, so the size must be corrected when
    // pxPerMm differs from it. At 96 dpi the natural scale is about 3.78 px per mm: 7.56 gives a
    // factor of 2 and doubles the text along with the geometry.
    const double fontScale = pxPerMm / (dpi / 25.4);
    auto map = [&](const QRectF& r) {
        return QRectF(origin.x() + r.x() * pxPerMm, origin.y() + r.y() * pxPerMm, r.width() * pxPerMm,
                      r.height() * pxPerMm);
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const PageItem& item : page.items) {
        switch (item.kind) {
            case PageItem::Kind::Line: {
                QPen pen(QColor::fromRgba(item.color));
                // Lines are at least 0.1 mm thick, so one with pen width 0 still shows.
                pen.setWidthF(std::max(0.1, item.penWidth) * pxPerMm);
                painter.setPen(pen);
                const QRectF r = map(item.rect);
                painter.drawLine(r.topLeft(), r.bottomRight());
                break;
            }
            case PageItem::Kind::Rect: {
                if (item.penWidth > 0) {
                    QPen pen(QColor::fromRgba(item.color));
                    pen.setWidthF(item.penWidth * pxPerMm);
                    pen.setJoinStyle(Qt::MiterJoin);
                    painter.setPen(pen);
                } else {
                    // Without a pen width only the fill is drawn, as for the backgrounds behind
                    // texts.
                    painter.setPen(Qt::NoPen);
                }
                painter.setBrush(item.filled ? QBrush(QColor::fromRgba(item.fill)) : QBrush(Qt::NoBrush));
                painter.drawRect(map(item.rect));
                painter.setBrush(Qt::NoBrush);
                break;
            }
            case PageItem::Kind::Image: {
                if (item.image < 0 || item.image >= static_cast<int>(model.images().size())) break;
                const QImage& img = model.images()[static_cast<std::size_t>(item.image)];
                const QRectF box = map(item.rect);
                QSizeF size = img.size();
                // Fits the image into its box without distortion, from the top left: 200 x 100
                // pixels in a square box fill its width and half its height.
                size.scale(box.size(), Qt::KeepAspectRatio);
                painter.drawImage(QRectF(box.topLeft(), size), img);
                break;
            }
            case PageItem::Kind::Text: {
                if (item.text.isEmpty()) break;
                // The font index is not checked, so a text item must carry one obtained from this
                // model's fontIndex().
                const FontDef& fd = model.fonts()[static_cast<std::size_t>(item.font)];
                QFont font(fd.family);
                font.setPointSizeF(fd.size * fontScale);
                font.setBold(fd.bold);
                font.setItalic(fd.italic);
                font.setUnderline(fd.underline);
                // A letter spacing other than the default turns ligatures off, so texts read
                // back from PDFs ("Gráfica") keep their plain letters.
                font.setLetterSpacing(QFont::AbsoluteSpacing, 0.02);
                painter.setFont(font);
                painter.setPen(QColor::fromRgba(item.color));
                const Qt::Alignment h = item.align == HAlign::Right    ? Qt::AlignRight
                                        : item.align == HAlign::Center ? Qt::AlignHCenter
                                                                       : Qt::AlignLeft;
                const QRectF box = map(item.rect);
                const double lh = item.lineHeight * pxPerMm;
                const QStringList lines = item.lines();
                for (int i = 0; i < lines.size(); ++i) {
                    // Lines are spaced by the height stored in the item, so they stay where the
                    // layout put them whatever the device's font metrics are.
                    const QRectF r(box.left(), box.top() + i * lh, box.width(), lh);
                    painter.drawText(r, int(h | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine),
                                     lines[i]);
                }
                break;
            }
        }
    }
    painter.restore();
}

void printModel(const PageModel& model, QPrinter& printer, int fromPage, int toPage) {
    printer.setFullPage(true);
    printer.setPageLayout(layoutOf(model));
    printer.setDocName(model.title);
    // The page numbers count from 1, and 0 or less leaves that end open. Pages 2 to 3 of 5 become
    // indexes 1 to 2.
    const int first = fromPage > 0 ? fromPage - 1 : 0;
    const int last = toPage > 0 ? std::min(toPage, model.pageCount()) - 1 : model.pageCount() - 1;
    QPainter painter;
    if (!painter.begin(&printer)) return;
    const double pxPerMm = printer.resolution() / 25.4;
    for (int p = first; p <= last; ++p) {
        // The printer starts on a fresh page, so a new one is asked for only between pages.
        if (p > first) printer.newPage();
        PagePainter::paint(painter, model, p, pxPerMm);
        ds::WorkPulse::beat();
    }
    painter.end();
}

}  // namespace report
