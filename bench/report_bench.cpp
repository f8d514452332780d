// Report generation and PDF output time and memory for a grouped listing.
// Usage: bench_report ROWS
#include "platform/report/pdf_exporter.h"
#include "platform/report/pipeline.h"
#include "platform/report/report.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <fstream>
#include <string>

using namespace report;

// Goes through the status file word by word until the label VmHWM:, then reads the number after
// it, the peak and not the current use. Gives 0 when the label is not found.
static long rssKb() {
    std::ifstream f("/proc/self/status");
    std::string k;
    long v = 0;
    while (f >> k)
        if (k == "VmHWM:") {
            f >> v;
            break;
        }
    return v;
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    MemoryPipeline data({"GRP", "NOME", "VALOR"});
    // Integer division puts 500 consecutive rows in each group: rows 0 to 499 get key 0, row 500
    // starts key 1, and 10000 rows make 20 groups.
    for (int i = 0; i < rows; ++i)
        data.appendRow({QString::number(i / 500), QStringLiteral("Credor %1 São José").arg(i),
                        QVariant::fromValue(db::Decimal(100000 + i, 2))});
    // The parts refer to each other by name: "d" must match setPipeline below, "g" the group
    // header band, and "s" the variable shown in it.
    ReportDef def;
    def.pipeline = "d";
    def.groups.push_back({"g", "GRP", {}, true, false});
    def.variables.push_back({"s", VariableKind::Sum, {}, "VALOR", "g", true, {}});
    auto lab = [](ElementKind k, const char* f, double x) {
        ElementDef e;
        e.kind = k;
        e.field = f;
        e.x = x;
        e.width = 60;
        e.height = 4;
        return e;
    };
    def.addBand(BandKind::PageHeader, 10).elements.push_back(lab(ElementKind::SystemVar, "", 100));
    // Reaches the element just added through the last band, so it must run before another band is
    // added.
    def.bands.back().elements.back().systemVar = SystemVarKind::PageNofM;
    auto gh = lab(ElementKind::Variable, "", 120);
    gh.variable = "s";
    gh.displayFormat = "#,0.00;-#,0.00";
    // The list takes copies, so gh has to be complete by now.
    def.addBand(BandKind::GroupHeader, 6, "g").elements = {lab(ElementKind::Field, "GRP", 0), gh};
    auto v = lab(ElementKind::Field, "VALOR", 120);
    v.displayFormat = "#,0.00;-#,0.00";
    def.addBand(BandKind::Detail, 4.5).elements = {lab(ElementKind::Field, "NOME", 0), v};
    Report r(def);
    r.setPipeline("d", &data);
    QElapsedTimer t;
    t.start();
    PageModel m = r.generate();
    const qint64 gen = t.elapsed();
    writePdf(m, "/tmp/bench.pdf");
    // Counted from the same start as gen, so the total includes generation; the PDF's share is the
    // difference.
    const qint64 all = t.elapsed();
    std::printf("rows=%d pages=%d generate=%lldms total=%lldms pages/s=%.0f maxrss=%ldkB\n", rows,
                m.pageCount(), gen, all, m.pageCount() * 1000.0 / all, rssKb());
}
