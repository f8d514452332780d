#include "platform/report/report.h"

#include "platform/report/page_painter.h"
#include "platform/report/pdf_exporter.h"
#include "platform/report/report_preview.h"
#include "platform/report/xlsx_exporter.h"

namespace report {

Report::Report(ReportDef def) : def_(std::move(def)) {}
Report::~Report() = default;

PageModel Report::generate(const GenerateOptions& options) {
    if (!measurer_) measurer_ = std::make_unique<FontTextMeasurer>();
    return ReportGenerator(def_, pipelines_, handlers_, *measurer_).generate(options);
}

int Report::preview(QWidget* parent) {
    GenerateOptions options;
    options.previewCreated = true;
    ReportPreview preview(generate(options), parent);
    return preview.run();
}

void Report::print(QPrinter& printer) {
    printModel(generate(), printer);
}

void Report::exportPdf(const QString& path) {
    writePdf(generate(), path);
}

void Report::exportXlsx(const QString& path) {
    writeXlsx(generate(), path);
}

}  // namespace report
