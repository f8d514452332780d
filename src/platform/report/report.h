#pragma once

#include "platform/report/page_model.h"
#include "platform/report/preview_options.h"
#include "platform/report/report_def.h"
#include "platform/report/report_generator.h"
#include "platform/report/report_handlers.h"
#include "platform/report/text_measurer.h"

#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace report {

class Pipeline;

// A report ready to run: its definition, its pipelines and its handlers.
class Report {
  public:
    explicit Report(ReportDef def = {});
    ~Report();

    ReportDef& definition() { return def_; }
    const ReportDef& definition() const { return def_; }
    void setDefinition(ReportDef def) { def_ = std::move(def); }

    void setPipeline(const QString& name, Pipeline* pipeline) { pipelines_.insert(name, pipeline); }
    const PipelineSet& pipelines() const { return pipelines_; }
    HandlerRegistry& handlers() { return handlers_; }
    // Default: real font metrics (FontTextMeasurer).
    void setMeasurer(std::unique_ptr<TextMeasurer> measurer) { measurer_ = std::move(measurer); }

    // Preview display and file settings: used by preview(), exportPdf() and exportXlsx().
    PreviewOptions& previewOptions() { return previewOptions_; }
    const PreviewOptions& previewOptions() const { return previewOptions_; }
    // The report's own device, used by printToDevice(); file devices write outputFileName.
    ReportDevice device() const { return device_; }
    void setDevice(ReportDevice device) { device_ = device; }
    const QString& outputFileName() const { return outputFileName_; }
    void setOutputFileName(const QString& path) { outputFileName_ = path; }

    PageModel generate(const GenerateOptions& options = {});
    // Told of every page model the report generates, before it is shown, printed or written.
    void setGeneratedObserver(std::function<void(const PageModel&)> observer) {
        observer_ = std::move(observer);
    }
    // Generates (firing the preview-created event first) and shows the modal, maximised preview.
    int preview(QWidget* parent = nullptr);
    void print(QPrinter& printer);
    void exportPdf(const QString& path);
    void exportXlsx(const QString& path);
    // Prints on the report's device: the preview, the print dialog and printer, or the output
    // file (ReportError when it has no name). Returns the preview's or print dialog's result,
    // or 1 after writing a file.
    int printToDevice(QWidget* parent = nullptr);

  private:
    ReportDef def_;
    PreviewOptions previewOptions_;
    ReportDevice device_ = ReportDevice::Screen;
    QString outputFileName_;
    PipelineSet pipelines_;
    HandlerRegistry handlers_;
    std::unique_ptr<TextMeasurer> measurer_;
    std::function<void(const PageModel&)> observer_;
};

}  // namespace report
