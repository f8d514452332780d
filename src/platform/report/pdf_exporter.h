#pragma once

#include "platform/report/page_model.h"

#include <QString>

namespace report {

struct PdfOptions {
    QString title;   // empty = the model's title
    QString author;  // empty = the model's author
    QString creator = QStringLiteral("ORDAX");
    bool pdfA = true;  // PDF/A-1b
    int resolution = 1200;
};

// Writes the model as a PDF file (through a temporary file, renamed when complete).
// Throws ReportError when the file cannot be written.
void writePdf(const PageModel& model, const QString& path, const PdfOptions& options = {});

}  // namespace report
