#include "platform/report/xlsx_exporter.h"

#include "platform/db/decimal.h"

#include <QFile>
#include <QMap>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace report {

namespace {
constexpr double kRowTolerance = 1.0;     // mm: texts whose tops differ less share a row
constexpr double kColumnTolerance = 1.5;  // mm: left edges closer than this share a column
}  // namespace

QString spreadsheetNumberFormat(const QString& displayFormat) {
    if (displayFormat.isEmpty()) return {};
    QString f = displayFormat;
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
    for (double x : lefts)
        if (columns.empty() || x - columns.back() > kColumnTolerance) columns.push_back(x);
    auto columnOf = [&](double x) {
        auto it = std::lower_bound(columns.begin(), columns.end(), x - kColumnTolerance);
        return static_cast<lxw_col_t>(it - columns.begin());
    };

    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* wb = workbook_new(file.constData());
    if (!wb)
        throw ReportError(QStringLiteral("Não foi possível criar a planilha \"%1\"").arg(path).toStdString());
    const QByteArray title = (options.title.isEmpty() ? model.title : options.title).toUtf8();
    const QByteArray author = (options.author.isEmpty() ? model.author : options.author).toUtf8();
    lxw_doc_properties props{};
    props.title = const_cast<char*>(title.constData());
    props.author = const_cast<char*>(author.constData());
    workbook_set_properties(wb, &props);
    lxw_worksheet* ws = workbook_add_worksheet(wb, options.sheetName.toUtf8().constData());

    std::map<std::pair<QString, bool>, lxw_format*> formats;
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

    lxw_row_t row = 0;
    std::vector<double> widths(columns.size(), 8.0);
    for (int p = 0; p < model.pageCount(); ++p) {
        std::vector<const PageItem*> items = model.textItems(p);
        items.erase(
            std::remove_if(items.begin(), items.end(), [](const PageItem* i) { return i->text.isEmpty(); }),
            items.end());
        double rowTop = -1e9;
        bool first = true;
        std::map<lxw_col_t, QString> rowTexts;
        for (const PageItem* item : items) {
            if (!first && item->rect.top() - rowTop > kRowTolerance) {
                ++row;
                rowTexts.clear();
            }
            if (first || item->rect.top() - rowTop > kRowTolerance) rowTop = item->rect.top();
            first = false;
            const lxw_col_t col = columnOf(item->rect.left());
            const bool bold = item->font >= 0 && model.fonts()[static_cast<std::size_t>(item->font)].bold;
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
            if (col < widths.size())
                widths[col] = std::max(widths[col], std::min(60.0, rowTexts[col].size() * 1.1 + 1));
        }
        if (!items.empty()) ++row;
    }
    for (std::size_t c = 0; c < widths.size(); ++c)
        worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), widths[c], nullptr);
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR)
        throw ReportError(QStringLiteral("Não foi possível gravar a planilha \"%1\": %2")
                              .arg(path, QString::fromUtf8(lxw_strerror(err)))
                              .toStdString());
}

}  // namespace report
