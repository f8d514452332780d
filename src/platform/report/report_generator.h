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

// Checks that every field an element prints or a total adds is one its pipeline has, in the
// report and its sub-reports; a pipeline that cannot tell its fields yet is not checked. Throws
// ReportError naming the element (or total) and the field. Generation checks each report so
// before its first band, once its before-print event has run.
void checkFields(const ReportDef& def, const PipelineSet& pipelines);

// Walks the pipelines of a ReportDef and lays its bands out into pages (millimetres).
// Groups, keep-together, new page per group, look-ahead totals (a first pass over the data),
// stretching memos split across pages, child and section sub-reports, page n of m.
// Every event fires once per generation; each generation starts from the definition.
class ReportGenerator {
  public:
    ReportGenerator(const ReportDef& def, const PipelineSet& pipelines, const HandlerRegistry& handlers,
                    const TextMeasurer& measurer);
    // Throws ReportError for unbound handler names, unknown pipelines and groups, and fields
    // their pipelines lack.
    PageModel generate(const GenerateOptions& options = {});

  private:
    const ReportDef& def_;
    const PipelineSet& pipelines_;
    const HandlerRegistry& handlers_;
    const TextMeasurer& measurer_;
};

}  // namespace report
