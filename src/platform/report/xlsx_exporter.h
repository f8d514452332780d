#pragma once

#include "platform/report/page_model.h"

#include <QString>

namespace report {

struct XlsxOptions {
    QString title;   // empty = the model's title
    QString author;  // empty = the model's author
    QString sheetName = QStringLiteral("Relatorio");
};

// Writes the texts of the model to a spreadsheet: one row per printed line, one column per
// left edge; amounts as numeric cells with the display format, other texts as text cells;
// lines, shapes and images are left out. Throws ReportError when the file cannot be written.
void writeXlsx(const PageModel& model, const QString& path, const XlsxOptions& options = {});

// Spreadsheet number format for a report display format ("#,0.00;-#,0.00" -> "#,##0.00;-#,##0.00").
QString spreadsheetNumberFormat(const QString& displayFormat);

}  // namespace report
