#pragma once

#include "platform/report/pdf_exporter.h"
#include "platform/report/xlsx_exporter.h"

#include <QString>

#include <functional>

namespace report {

// Where a report goes when it is printed.
enum class ReportDevice {
    Screen,   // the modal preview
    Printer,  // the print dialog, then the chosen printer
    Pdf,      // straight to the report's output file
    Xlsx,
};

// File device offered first when the preview exports ("Arquivo").
enum class FileDevice { Pdf, Xlsx };

// How the preview shows a report and how it and the report write files. The defaults are a
// single page at 100 %, PDF/A with the report's author, texts only in spreadsheets.
struct PreviewOptions {
    int zoomPercent = 100;
    // All pages one under another in one scrolling view; false: one page at a time.
    bool continuous = false;
    FileDevice fileDevice = FileDevice::Pdf;
    PdfOptions pdf;
    XlsxOptions xlsx;
    // Opens an exported spreadsheet with the desktop's handler for it.
    bool openXlsxAfterExport = false;
    // How a file is opened after export; empty = the desktop's handler.
    std::function<void(const QString& path)> openFile;
};

}  // namespace report
