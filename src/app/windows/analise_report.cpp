/*
 * Describes the printout of the analysis window, binds it to a live window and shows it in a
 * preview. The definition holds only layout and the name of a print event; CriaRelatorioAnalise()
 * attaches the code that supplies the text under that name. InstalaImpressaoAnalise() must run
 * before the windows are shown for their print button to be enabled through the default handler.
 */
#include "app/windows/analise_report.h"

#include "app/windows/analise.h"
#include "platform/report/report.h"
#include "platform/report/report_preview.h"

namespace app {

namespace {

// Turns the percentage into a factor: 80 becomes 0.8.
constexpr double kZoom = TFrmAnalise::kZoomVisualizacao / 100.0;

report::FontDef tahoma(double size, bool bold) {
    report::FontDef f;
    f.family = QStringLiteral("Tahoma");
    f.size = size;
    f.bold = bold;
    return f;
}

}  // namespace

report::ReportDef DefinicaoRelatorioAnalise() {
    report::ReportDef def;
    def.name = QStringLiteral("ppReport1");
    def.title = QStringLiteral("Análise de Inconsistências");
    def.page.paper = report::Paper::A4;
    def.page.orientation = report::Orientation::Portrait;
    def.page.marginLeft = def.page.marginTop = def.page.marginRight = def.page.marginBottom =
        TFrmAnalise::kMargemMm;
    // Read only after paper, orientation and margins are set, since the title and the memo both
    // take this width.
    const double largura = def.page.contentWidth();

    report::BandDef& cabecalho = def.addBand(report::BandKind::PageHeader, 12);
    cabecalho.name = QStringLiteral("ppHeaderBand1");
    report::ElementDef titulo;
    titulo.kind = report::ElementKind::Label;
    titulo.name = QStringLiteral("ppLabel1");
    titulo.text = QString::fromUtf16(TFrmAnalise::kTituloRelatorio);
    titulo.font = tahoma(14, true);
    titulo.align = report::HAlign::Center;
    titulo.x = 0;
    titulo.y = 2;
    titulo.width = largura;
    titulo.height = 7;
    // The element is copied into the band, so it must be complete by now. The header band is also
    // finished before the next addBand(), and its reference is not used after that call.
    cabecalho.elements.push_back(titulo);

    report::BandDef& detalhe = def.addBand(report::BandKind::Detail, 6);
    detalhe.name = QStringLiteral("ppDetailBand1");
    report::ElementDef memo;
    memo.kind = report::ElementKind::Memo;
    memo.name = QStringLiteral("ppMemo1");
    memo.font = tahoma(10, false);
    // The height of 5 below is therefore only a starting size, which the text may exceed.
    memo.stretch = true;
    memo.x = 0;
    memo.y = 0;
    memo.width = largura;
    memo.height = 5;
    // Must match the name bound in CriaRelatorioAnalise(); otherwise the memo would not get the
    // window's text.
    memo.onPrint = QStringLiteral("ppMemo1Print");
    detalhe.elements.push_back(memo);
    return def;
}

std::unique_ptr<report::Report> CriaRelatorioAnalise(TFrmAnalise& janela) {
    auto relatorio = std::make_unique<report::Report>(DefinicaoRelatorioAnalise());
    relatorio->handlers().bind(QStringLiteral("ppMemo1Print"), [&janela](report::EventArgs& args) {
        // The assignment replaces the whole memo text. The pointer is tested first because it may
        // be null.
        if (args.text) *args.text = janela.Texto();
    });
    return relatorio;
}

void ImprimeAnalise(TFrmAnalise& janela) {
    auto relatorio = CriaRelatorioAnalise(janela);
    report::GenerateOptions opcoes;
    opcoes.previewCreated = true;
    // The pages are generated in full from the definition before the preview starts running.
    report::ReportPreview visualizacao(relatorio->generate(opcoes), &janela);
    visualizacao.setZoom(kZoom);
    visualizacao.run();
}

void InstalaImpressaoAnalise() {
    // The text argument is left unused because the report's own print event reads it from the
    // window.
    TFrmAnalise::setDefaultPrintHandler([](TFrmAnalise& janela, const QString&) { ImprimeAnalise(janela); });
}

}  // namespace app
