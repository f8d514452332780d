/*
 * Runs a report from its definition to a page model and hands that model to a preview, a printer
 * or a file. Every route goes through generate(), so each output lays the report out afresh and
 * the observer sees the model first. printToDevice() picks the route from the device set on the
 * report.
 */
#include "platform/report/report.h"

#include "platform/report/page_painter.h"
#include "platform/report/pdf_exporter.h"
#include "platform/report/report_preview.h"
#include "platform/report/xlsx_exporter.h"

#include <QPrintDialog>
#include <QPrinter>

namespace report {

Report::Report(ReportDef def) : def_(std::move(def)) {}
Report::~Report() = default;

PageModel Report::generate(const GenerateOptions& options) {
    // Created on first use and kept for later runs; a measurer given through setMeasurer()
    // beforehand takes precedence.
    if (!measurer_) measurer_ = std::make_unique<FontTextMeasurer>();
    PageModel model = ReportGenerator(def_, pipelines_, handlers_, *measurer_).generate(options);
    if (observer_) observer_(model);
    return model;
}

int Report::preview(QWidget* parent) {
    GenerateOptions options;
    options.previewCreated = true;
    ReportPreview preview(generate(options), previewOptions_, parent);
    return preview.run();
}

void Report::print(QPrinter& printer) {
    printModel(generate(), printer);
}

void Report::exportPdf(const QString& path) {
    writePdf(generate(), path, previewOptions_.pdf);
}

void Report::exportXlsx(const QString& path) {
    writeXlsx(generate(), path, previewOptions_.xlsx);
}

int Report::printToDevice(QWidget* parent) {
    switch (device_) {
        case ReportDevice::Screen:
            return preview(parent);
        case ReportDevice::Printer: {
            QPrinter printer(QPrinter::HighResolution);
            QPrintDialog dialog(&printer, parent);
            const int result = dialog.exec();
            if (result == QDialog::Accepted) print(printer);
            return result;
        }
        case ReportDevice::Pdf:
        case ReportDevice::Xlsx:
            // Checked before generating, so a missing name costs no report run.
            if (outputFileName_.isEmpty()) throw ReportError("O relatório não tem arquivo de saída");
            if (device_ == ReportDevice::Pdf)
                exportPdf(outputFileName_);
            else
                exportXlsx(outputFileName_);
            // Same value as QDialog::Accepted, so callers can treat a written file like an
            // accepted dialog.
            return 1;
    }
    return 0;
}

}  // namespace report
