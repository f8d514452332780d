#pragma once

#include "platform/report/page_model.h"

#include <QString>

namespace report {

struct XlsxOptions {
    QString title;        // empty = the model's title
    QString author;       // empty = the model's author
    QString application;  // application named in the document properties; empty = the writer's own
    QString sheetName = QStringLiteral("Relatorio");
    // Components written: texts (labels, fields, memos, variables) and images. Lines and shapes
    // never go to the sheet.
    bool texts = true;
    bool images = false;
};

// Writes the model to a spreadsheet: one row per printed line, one column per left edge;
// amounts as numeric cells with the display format, other texts as text cells; images, when
// asked for, anchored at the cell of their top-left corner at their printed size.
// Throws ReportError when the file cannot be written.
void writeXlsx(const PageModel& model, const QString& path, const XlsxOptions& options = {});

// Spreadsheet number format for a report display format ("#,0.00;-#,0.00" -> "#,##0.00;-#,##0.00").
QString spreadsheetNumberFormat(const QString& displayFormat);

}  // namespace report
