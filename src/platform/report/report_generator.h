#pragma once

#include "platform/report/page_model.h"
#include "platform/report/report_def.h"
#include "platform/report/report_handlers.h"
#include "platform/report/text_measurer.h"

#include <QDateTime>

namespace report {

struct GenerateOptions {
    bool previewCreated = false;  // fire the report's preview-created event first
    QDateTime printTime;          // print date and time; invalid = now
};

// Walks the pipelines of a ReportDef and lays its bands out into pages (millimetres).
// Groups, keep-together, new page per group, look-ahead totals (a first pass over the data),
// stretching memos split across pages, child and section sub-reports, page n of m.
// Every event fires once per generation; each generation starts from the definition.
class ReportGenerator {
  public:
    ReportGenerator(const ReportDef& def, const PipelineSet& pipelines, const HandlerRegistry& handlers,
                    const TextMeasurer& measurer);
    // Throws ReportError for unbound handler names or unknown pipelines.
    PageModel generate(const GenerateOptions& options = {});

  private:
    const ReportDef& def_;
    const PipelineSet& pipelines_;
    const HandlerRegistry& handlers_;
    const TextMeasurer& measurer_;
};

}  // namespace report
