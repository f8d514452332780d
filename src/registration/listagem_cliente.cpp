/*
 * Builds the common page frame of a printed listing and the report object that prints it. Small
 * helpers turn a position, a font and a caption or dataset field into report elements, and
 * Definicao places them in a page header and a page footer. The Listagem constructor then takes a
 * finished definition, connects three datasets to it under fixed pipeline names and sets the
 * preview. Definition and constructor meet through strings alone, so the pipeline names and the
 * print handler's name must agree on both sides.
 */
#include "registration/listagem_cliente.h"

#include "data/data_module.h"

namespace listagem {

namespace {
// These names are written into the definition's elements and registered again in the constructor.
// Sharing the constants keeps the two in step.
const QString kDbpRelatorio = QStringLiteral("dbpRelatorio");
const QString kDbpCliente = QStringLiteral("DbpCliente");
const QString kPpLogo = QStringLiteral("ppLogo");
}  // namespace

report::FontDef fonte(double tamanho, bool negrito) {
    report::FontDef f;
    f.family = QStringLiteral("Arial");
    f.size = tamanho;
    f.bold = negrito;
    return f;
}

// The height follows from the font size, at half its value: a size 14 font gives a height of 7.
// Callers space their rows by this, so a larger font needs the y of the elements below it checked.
report::ElementDef texto(const QString& nome, const QString& legenda, double x, double y, double largura,
                         const report::FontDef& f, report::HAlign alinha) {
    report::ElementDef e;
    e.kind = report::ElementKind::Label;
    e.name = nome;
    e.text = legenda;
    e.x = x;
    e.y = y;
    e.width = largura;
    e.height = f.size * 0.5;
    e.font = f;
    e.align = alinha;
    return e;
}

// Starts as a label with an empty caption to reuse its geometry and font, then changes the kind so
// that the content comes from the pipeline's field.
report::ElementDef campo(const QString& nome, const QString& pipeline, const QString& campoDados, double x,
                         double y, double largura, const report::FontDef& f) {
    report::ElementDef e = texto(nome, {}, x, y, largura, f);
    e.kind = report::ElementKind::Field;
    e.pipeline = pipeline;
    e.field = campoDados;
    return e;
}

report::ElementDef linha(const QString& nome, double y, double largura) {
    report::ElementDef e;
    e.kind = report::ElementKind::Line;
    e.name = nome;
    e.y = y;
    e.width = largura;
    e.penWidth = 0.3;
    return e;
}

// Adds a page header and a page footer but no band for the rows, so the listing's own columns have
// to be added to the returned definition before it is handed to Listagem.
report::ReportDef Definicao(const QString& nome, const QString& titulo) {
    using report::BandKind;
    report::ReportDef def;
    def.name = nome;
    def.title = titulo;
    def.page.paper = report::Paper::A4;
    def.page.orientation = report::Orientation::Portrait;
    def.page.marginLeft = def.page.marginTop = def.page.marginRight = def.page.marginBottom = 6.35;
    def.pipeline = kDbpRelatorio;
    // Taken after paper, orientation and margins are set, because the right-hand positions and
    // full-width elements below are computed from it.
    const double largura = def.page.contentWidth();

    report::BandDef& cabecalho = def.addBand(BandKind::PageHeader, 34);
    cabecalho.name = QStringLiteral("ppHeaderBand1");
    report::ElementDef logo;
    logo.kind = report::ElementKind::FieldImage;
    logo.name = QStringLiteral("ppDBImage1");
    logo.pipeline = kPpLogo;
    logo.field = QStringLiteral("LOGO");
    logo.x = 0;
    logo.y = 1;
    logo.width = 22;
    logo.height = 20;
    logo.onPrint = QStringLiteral("ppDBImage1Print");
    cabecalho.elements.push_back(logo);
    // The text starts at 25 to clear the logo, which ends at 22. The name runs from 1 to 8, just
    // above the address at 9.
    cabecalho.elements.push_back(campo(QStringLiteral("ppDBText1"), kDbpCliente, QStringLiteral("CLNT1"), 25,
                                       1, largura - 25, fonte(14, true)));
    cabecalho.elements.push_back(campo(QStringLiteral("ppDBText2"), kDbpCliente, QStringLiteral("ENDERE"), 25,
                                       9, largura - 25, fonte(9)));
    cabecalho.elements.push_back(
        texto(QStringLiteral("ppLabel1"), QStringLiteral("CNPJ:"), 25, 14, 12, fonte(9)));
    cabecalho.elements.push_back(
        campo(QStringLiteral("ppDBText3"), kDbpCliente, QStringLiteral("CGC"), 37, 14, 60, fonte(9)));
    cabecalho.elements.push_back(
        texto(QStringLiteral("ppLabel2"), titulo, 0, 22, largura, fonte(12, true), report::HAlign::Center));
    cabecalho.elements.push_back(
        texto(QStringLiteral("ppLabel3"), QStringLiteral("DATA/HORA DA IMPRESSÃO:"), 0, 29, 45, fonte(8)));
    // Made as an empty label for its position and font, then turned into a system variable.
    report::ElementDef dataHora = texto(QStringLiteral("ppSystemVariable1"), {}, 45, 29, 50, fonte(8));
    dataHora.kind = report::ElementKind::SystemVar;
    dataHora.systemVar = report::SystemVarKind::PrintDateTime;
    cabecalho.elements.push_back(dataHora);
    cabecalho.elements.push_back(
        texto(QStringLiteral("ppLabel4"), QStringLiteral("Página:"), largura - 40, 29, 14, fonte(8)));
    // Begins where the "Página:" label ends (largura - 40 + 14 = largura - 26) and is 26 wide, so
    // it finishes at the right edge.
    report::ElementDef pagina = texto(QStringLiteral("ppSystemVariable2"),
                                      QStringLiteral("{page} de {pages}"), largura - 26, 29, 26, fonte(8));
    pagina.kind = report::ElementKind::SystemVar;
    pagina.systemVar = report::SystemVarKind::PageNofM;
    cabecalho.elements.push_back(pagina);
    cabecalho.elements.push_back(linha(QStringLiteral("ppLine1"), 33.5, largura));

    report::BandDef& rodape = def.addBand(BandKind::PageFooter, 6);
    rodape.name = QStringLiteral("ppFooterBand1");
    rodape.elements.push_back(linha(QStringLiteral("ppLine3"), 0.5, largura));
    rodape.elements.push_back(texto(QStringLiteral("ppLabel8"),
                                    TDM::Fornecedor + QStringLiteral(" - Sistemas de Gestão Pública"), 0, 1.5,
                                    largura, fonte(6)));
    return def;
}

// The definition is moved into the report, so later changes to the caller's copy have no effect.
// The report is given the addresses of this object's own pipelines, which ties it to this
// instance.
Listagem::Listagem(report::ReportDef def, ds::ClientDataset& relatorio, ds::ClientDataset& cliente,
                   ds::ClientDataset& logo)
    : dbpRelatorio_(relatorio), dbpCliente_(cliente), ppLogo_(logo), report_(std::move(def)) {
    report_.setPipeline(kDbpRelatorio, &dbpRelatorio_);
    report_.setPipeline(kDbpCliente, &dbpCliente_);
    report_.setPipeline(kPpLogo, &ppLogo_);
    // The logo is shown when MOSTRA, once trimmed, is exactly "S": "S " shows it, while "s", "N"
    // or a blank hides it. Visibility is assigned in both cases, so an earlier result does not
    // linger.
    report_.handlers().bind(QStringLiteral("ppDBImage1Print"), [](report::EventArgs& a) {
        if (a.element)
            a.element->visible =
                a.context.value(kPpLogo, QStringLiteral("MOSTRA")).toString().trimmed() == QLatin1String("S");
    });
    report::PreviewOptions& opcoes = report_.previewOptions();
    opcoes.zoomPercent = 80;
    opcoes.fileDevice = report::FileDevice::Pdf;
    opcoes.pdf.author = TDM::Fornecedor;
    report_.setDevice(report::ReportDevice::Screen);
}

}  // namespace listagem
