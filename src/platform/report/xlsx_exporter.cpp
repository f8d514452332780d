/*
 * Turns a laid-out page model into one worksheet by snapping millimetre positions to a grid.
 * Column anchors are gathered from the texts of all pages first, so a left edge lands in the same
 * column on every page. Each page's items are then sorted and written downwards on a row counter
 * that runs on across pages. The application name is changed last, by reopening the finished file
 * as a zip archive.
 */
#include "platform/report/xlsx_exporter.h"

#include "platform/db/decimal.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QRegularExpression>

#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <memory>

namespace report {

namespace {
constexpr double kRowTolerance = 1.0;     // mm: texts whose tops differ less share a row
constexpr double kColumnTolerance = 1.5;  // mm: left edges closer than this share a column
constexpr double kMmPerInch = 25.4;
constexpr double kSheetDpi = 96;     // pixels per inch of the sheet's drawing layer
constexpr int kDotsPerMeter = 3780;  // 96 dpi, so the sheet takes the image's pixels as they are

// The writer always names itself in docProps/app.xml; put the given application there instead.
void setApplication(const QString& path, const QString& application) {
    // This throws, so once the archive is open each caller must discard it first.
    auto fail = [&](const QString& why) {
        throw ReportError(
            QStringLiteral("Não foi possível gravar a planilha \"%1\": %2").arg(path, why).toStdString());
    };
    const QByteArray file = QFile::encodeName(path);
    int error = 0;
    zip_t* archive = zip_open(file.constData(), 0, &error);
    if (!archive) fail(QStringLiteral("arquivo inválido"));
    auto discard = [&] { zip_discard(archive); };
    const char* entry = "docProps/app.xml";
    zip_stat_t st;
    zip_stat_init(&st);
    // The size found by zip_stat sets the buffer and the length the read must return, so a short
    // read counts as a failure.
    zip_file_t* in = zip_stat(archive, entry, 0, &st) == 0 ? zip_fopen(archive, entry, 0) : nullptr;
    if (!in) {
        discard();
        fail(QStringLiteral("propriedades ausentes"));
    }
    QByteArray xml(static_cast<qsizetype>(st.size), Qt::Uninitialized);
    const zip_int64_t read = zip_fread(in, xml.data(), st.size);
    zip_fclose(in);
    if (read != static_cast<zip_int64_t>(st.size)) {
        discard();
        fail(QStringLiteral("propriedades ilegíveis"));
    }
    // The name goes into XML, so its markup characters are escaped: "A & B" is stored as "A &amp;
    // B".
    const QByteArray tag = "<Application>" + application.toHtmlEscaped().toUtf8() + "</Application>";
    QString text = QString::fromUtf8(xml);
    static const QRegularExpression existing(QStringLiteral("<Application>[^<]*</Application>"));
    if (text.contains(existing))
        text.replace(existing, QString::fromUtf8(tag));
    else
        text.replace(QStringLiteral("</Properties>"),
                     QString::fromUtf8(tag) + QStringLiteral("</Properties>"));
    // zip_close reads the buffer, so it must live until then.
    const QByteArray patched = text.toUtf8();
    // The last argument, 0, leaves the buffer's memory with the QByteArray; libzip does not free
    // it.
    zip_source_t* src =
        zip_source_buffer(archive, patched.constData(), static_cast<zip_uint64_t>(patched.size()), 0);
    // A successful add hands the source over to the archive; after a failed one it still belongs
    // to this function and has to be freed here.
    if (!src || zip_file_add(archive, entry, src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        if (src) zip_source_free(src);
        discard();
        fail(QStringLiteral("propriedades não gravadas"));
    }
    if (zip_close(archive) != 0) {
        // The message belongs to the archive, so it is copied before the discard frees it.
        const QString why = QString::fromUtf8(zip_strerror(archive));
        discard();
        fail(why);
    }
}
}  // namespace

QString spreadsheetNumberFormat(const QString& displayFormat) {
    if (displayFormat.isEmpty()) return {};
    QString f = displayFormat;
    // A pattern already written with "#,##0" does not contain "#,0" and passes this step
    // unchanged.
    f.replace(QStringLiteral("#,0"), QStringLiteral("#,##0"));
    if (f.startsWith(u',')) f.prepend(QStringLiteral("#"));
    f.replace(QStringLiteral(";,0"), QStringLiteral(";#,##0"));
    f.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    return f;
}

void writeXlsx(const PageModel& model, const QString& path, const XlsxOptions& options) {
    struct Cell {
        int page;
        const PageItem* item;
    };
    // Column anchors over the whole document.
    std::vector<double> lefts;
    for (const auto& page : model.pages())
        for (const auto& item : page.items)
            if (item.kind == PageItem::Kind::Text && !item.text.isEmpty()) lefts.push_back(item.rect.left());
    std::sort(lefts.begin(), lefts.end());
    std::vector<double> columns;
    // The distance is taken from the anchor, not from the previous edge, so close edges cannot
    // chain into one wide column. Edges 10.0, 11.2 and 11.9 give anchors 10.0 and 11.9: 11.2 is
    // 1.2 mm from the first, 11.9 is 1.9 mm.
    for (double x : lefts)
        if (columns.empty() || x - columns.back() > kColumnTolerance) columns.push_back(x);
    // Finds the first anchor not more than the tolerance to the left of x: 11.2 searches from 9.7
    // and gets the anchor at 10.0. Images set no anchors, so one may take the next column to its
    // right, or the column after the last.
    auto columnOf = [&](double x) {
        auto it = std::lower_bound(columns.begin(), columns.end(), x - kColumnTolerance);
        return static_cast<lxw_col_t>(it - columns.begin());
    };

    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* wb = workbook_new(file.constData());
    if (!wb)
        throw ReportError(QStringLiteral("Não foi possível criar a planilha \"%1\"").arg(path).toStdString());
    // The properties hold bare pointers, so both byte arrays are named to stay alive through the
    // call that reads them.
    const QByteArray title = (options.title.isEmpty() ? model.title : options.title).toUtf8();
    const QByteArray author = (options.author.isEmpty() ? model.author : options.author).toUtf8();
    lxw_doc_properties props{};
    props.title = const_cast<char*>(title.constData());
    props.author = const_cast<char*>(author.constData());
    workbook_set_properties(wb, &props);
    lxw_worksheet* ws = workbook_add_worksheet(wb, options.sheetName.toUtf8().constData());

    std::map<std::pair<QString, bool>, lxw_format*> formats;
    // One format is made per pair of number format and weight and then reused; nullptr stands for
    // the default cell format.
    auto formatOf = [&](const QString& numFmt, bool bold) -> lxw_format* {
        if (numFmt.isEmpty() && !bold) return nullptr;
        auto& f = formats[{numFmt, bold}];
        if (!f) {
            f = workbook_add_format(wb);
            if (!numFmt.isEmpty()) format_set_num_format(f, numFmt.toUtf8().constData());
            if (bold) format_set_bold(f);
        }
        return f;
    };

    // Encoded images stay alive until the workbook is closed.
    std::deque<QByteArray> pngs;
    auto insertImage = [&](const PageItem& item, lxw_row_t row, lxw_col_t col) {
        // An item whose index points at no image, or at a null one, is left out without an error.
        if (item.image < 0 || item.image >= static_cast<int>(model.images().size())) return;
        QImage image = model.images()[static_cast<std::size_t>(item.image)];
        if (image.isNull()) return;
        // The model's image is not touched: this is a copy, which detaches when changed. With the
        // resolution forced to 96 dpi, the scales below depend on the pixel count alone.
        image.setDotsPerMeterX(kDotsPerMeter);
        image.setDotsPerMeterY(kDotsPerMeter);
        QByteArray& png = pngs.emplace_back();
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) return;
        lxw_image_options opt{};
        // An item 50.8 mm wide is 2 inches, or 192 sheet pixels; an image 384 pixels wide is
        // therefore scaled by 0.5.
        opt.x_scale = item.rect.width() / kMmPerInch * kSheetDpi / image.width();
        opt.y_scale = item.rect.height() / kMmPerInch * kSheetDpi / image.height();
        worksheet_insert_image_buffer_opt(ws, row, col,
                                          reinterpret_cast<const unsigned char*>(png.constData()),
                                          static_cast<size_t>(png.size()), &opt);
    };

    lxw_row_t row = 0;
    std::vector<double> widths(columns.size(), 8.0);
    for (int p = 0; p < model.pageCount(); ++p) {
        std::vector<const PageItem*> items;
        for (const auto& item : model.pages()[static_cast<std::size_t>(p)].items) {
            if (item.kind == PageItem::Kind::Text ? options.texts && !item.text.isEmpty()
                                                  : item.kind == PageItem::Kind::Image && options.images)
                items.push_back(&item);
        }
        // Items at the same height come left to right, and the stable sort keeps the model's order
        // for those at the same spot, which sets the order in which texts sharing a cell are
        // joined.
        std::stable_sort(items.begin(), items.end(), [](const PageItem* a, const PageItem* b) {
            if (std::abs(a->rect.top() - b->rect.top()) > 0.01) return a->rect.top() < b->rect.top();
            return a->rect.left() < b->rect.left();
        });
        double rowTop = -1e9;
        bool first = true;
        std::map<lxw_col_t, QString> rowTexts;
        for (const PageItem* item : items) {
            // Height is compared with the first item of the row: tops 20.0, 20.8 and 21.3 put the
            // first two together and open a new row for the third, 1.3 mm below the start. The
            // first item of a page never advances, as the row counter already stands on a free
            // row.
            if (!first && item->rect.top() - rowTop > kRowTolerance) {
                ++row;
                rowTexts.clear();
            }
            if (first || item->rect.top() - rowTop > kRowTolerance) rowTop = item->rect.top();
            first = false;
            const lxw_col_t col = columnOf(item->rect.left());
            if (item->kind == PageItem::Kind::Image) {
                insertImage(*item, row, col);
                continue;
            }
            const bool bold = item->font >= 0 && model.fonts()[static_cast<std::size_t>(item->font)].bold;
            // Only the first text of a cell can be stored as a number. When another falls in the
            // same cell, the cell is rewritten as a string joining both, which is why the
            // displayed text of a number is remembered too.
            if (item->number.isValid() && !rowTexts.count(col)) {
                const db::Decimal d = item->number.value<db::Decimal>();
                worksheet_write_number(ws, row, col, d.toDouble(),
                                       formatOf(spreadsheetNumberFormat(item->numberFormat), bold));
                rowTexts[col] = item->text;
            } else {
                QString text = item->text;
                text.replace(u'\n', u' ');
                if (rowTexts.count(col)) text = rowTexts[col] + u' ' + text;
                rowTexts[col] = text;
                worksheet_write_string(ws, row, col, text.toUtf8().constData(), formatOf({}, bold));
            }
            // Width grows with the longest text of the column, from a floor of 8 up to 60: 20
            // characters ask for 23.
            if (col < widths.size())
                widths[col] = std::max(widths[col], std::min(60.0, rowTexts[col].size() * 1.1 + 1));
        }
        // A page with nothing to write leaves no blank row behind.
        if (!items.empty()) ++row;
    }
    for (std::size_t c = 0; c < widths.size(); ++c)
        worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), widths[c], nullptr);
    // The file is written here and the workbook is freed with its sheet and formats, so none of
    // them may be used afterwards.
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR)
        throw ReportError(QStringLiteral("Não foi possível gravar a planilha \"%1\": %2")
                              .arg(path, QString::fromUtf8(lxw_strerror(err)))
                              .toStdString());
    // Has to follow the close, as the archive to patch does not exist before it.
    if (!options.application.isEmpty()) setApplication(path, options.application);
}

}  // namespace report
