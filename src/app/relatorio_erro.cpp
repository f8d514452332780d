/*
 * Describes the layout of the printed error log in code and ties it to its data. The small helpers
 * make element definitions by value, definicao places them in bands, and the constructor binds the
 * pipeline names used in the layout to the log, client and logo datasets. Those names are the link
 * between the two halves, so a name changed in one must change in the other. What is printed from
 * a log row sits in the page header or the group headers; the detail band is empty.
 */
#include "relatorio_erro.h"

#include "data/data_module.h"

namespace app {

using namespace report;

namespace {

// The base for campo and sistema, which call it with no text and then change the kind, so a
// default set here reaches fields, memos and system variables as well.
ElementDef texto(const QString& t, double x, double y, double w, double h, bool negrito = false,
                 double tamanho = 8) {
    ElementDef e;
    e.kind = ElementKind::Label;
    e.text = t;
    e.x = x;
    e.y = y;
    e.width = w;
    e.height = h;
    e.font.bold = negrito;
    e.font.size = tamanho;
    return e;
}

// Log columns are requested with no pipeline name, while client columns name DbpCliente. The
// element's name is the field name, so two elements on the same field share a name.
ElementDef campo(const QString& pipeline, const QString& f, double x, double y, double w, double h,
                 bool negrito = false, double tamanho = 8) {
    ElementDef e = texto(QString(), x, y, w, h, negrito, tamanho);
    e.kind = ElementKind::Field;
    e.pipeline = pipeline;
    e.field = f;
    e.name = f;
    return e;
}

// For log texts of unknown length: stretch is set, so h is the starting height and not a limit.
ElementDef memo(const QString& f, double x, double y, double w, double h) {
    ElementDef e = campo(QString(), f, x, y, w, h);
    e.kind = ElementKind::FieldMemo;
    e.stretch = true;
    return e;
}

// x is left at its default; callers pass the content width to draw the rule across the page.
ElementDef linha(double y, double largura) {
    ElementDef e;
    e.kind = ElementKind::Line;
    e.y = y;
    e.width = largura;
    e.height = 0.3;
    return e;
}

ElementDef sistema(SystemVarKind k, double x, double y, double w, double h) {
    ElementDef e = texto(QString(), x, y, w, h);
    e.kind = ElementKind::SystemVar;
    e.systemVar = k;
    return e;
}

}  // namespace

// Needs no dataset or open connection, so the layout can be examined without data.
ReportDef RelatorioErro::definicao() {
    ReportDef def;
    def.name = QStringLiteral("RelatorioERRO");
    def.title = QStringLiteral("ARQUIVO DE LOG DA GERAÇÃO DOS ARQUIVOS");
    def.pipeline = QStringLiteral("DBPipeline1");
    // Elements at the right are placed back from this width, so they follow the page's margins.
    const double w = def.page.contentWidth();
    const QString cli = QStringLiteral("DbpCliente");

    // The band reference is filled completely before the next addBand call, and the later bands do
    // the same, so no reference has to survive another addition.
    BandDef& cab = def.addBand(BandKind::PageHeader, 40);
    ElementDef logo;
    logo.kind = ElementKind::FieldImage;
    logo.pipeline = QStringLiteral("Logo");
    logo.field = QStringLiteral("LOGO");
    logo.name = QStringLiteral("Logo");
    logo.width = 24;
    logo.height = 20;
    // Elements are copied into the band, so properties such as align, color or displayFormat must
    // be set before the push_back.
    cab.elements.push_back(logo);
    cab.elements.push_back(campo(cli, QStringLiteral("CLNT1"), 28, 1, 130, 5, true, 11));
    cab.elements.push_back(campo(cli, QStringLiteral("ENDERE"), 28, 7, 130, 4));
    cab.elements.push_back(texto(QStringLiteral("CNPJ:"), 28, 12, 10, 4));
    cab.elements.push_back(campo(cli, QStringLiteral("CGC"), 38, 12, 60, 4));
    cab.elements.push_back(texto(QStringLiteral("Página:"), w - 30, 1, 14, 4));
    ElementDef pagina = sistema(SystemVarKind::PageNofM, w - 18, 1, 18, 4);
    // Replaces the blank text left by sistema with the pattern for the page number and the page
    // count.
    pagina.text = QStringLiteral("{page} de {pages}");
    cab.elements.push_back(pagina);
    ElementDef titulo =
        texto(QStringLiteral("ARQUIVO DE LOG DA GERAÇÃO DOS ARQUIVOS"), 0, 23, w, 6, true, 12);
    titulo.align = HAlign::Center;
    cab.elements.push_back(titulo);
    // Date and time here are the DATA and HORA columns of the log, the moment of the generation;
    // the footer shows the moment of printing.
    cab.elements.push_back(texto(QStringLiteral("DATA/HORA DA GERAÇÃO:"), 0, 32, 43, 4, true));
    ElementDef data = campo(QString(), QStringLiteral("DATA"), 44, 32, 19, 4);
    data.displayFormat = QStringLiteral("dd/mm/yyyy");
    cab.elements.push_back(data);
    cab.elements.push_back(campo(QString(), QStringLiteral("HORA"), 64, 32, 20, 4));
    cab.elements.push_back(linha(38, w));

    // Group 1: the file, on a shaded bar.
    GroupDef g1{QStringLiteral("GrupoArquivo"), QStringLiteral("ARQUIVO"), {}, true, false};
    GroupDef g2{QStringLiteral("GrupoRegistro"), QStringLiteral("REGISTRO"), {}, true, false};
    GroupDef g3{QStringLiteral("GrupoDescricao"), QStringLiteral("DESCRICAO"), {}, true, false};
    // Listed from the outermost to the innermost. Rows (A, 1, x), (A, 1, y) and (A, 2, z) give one
    // file heading, two record headings and three problem blocks.
    def.groups = {g1, g2, g3};

    // The group's name is what attaches a header band to its group, so it is taken from g1 instead
    // of being typed again.
    BandDef& b1 = def.addBand(BandKind::GroupHeader, 7, g1.name);
    ElementDef barra;
    barra.kind = ElementKind::Rect;
    // The bar takes its size from the band, which is why no position or size is given; it is added
    // before the texts that lie on it.
    barra.fillBand = true;
    barra.backColor = QColor(220, 220, 220);
    barra.penWidth = 0;
    b1.elements.push_back(barra);
    b1.elements.push_back(texto(QStringLiteral("Arquivo: "), 1, 1.5, 17, 4.5, true, 9));
    b1.elements.push_back(campo(QString(), QStringLiteral("ARQUIVO"), 19, 1.5, 150, 4.5, true, 9));

    BandDef& b2 = def.addBand(BandKind::GroupHeader, 7, g2.name);
    b2.elements.push_back(linha(0.5, w));
    b2.elements.push_back(texto(QStringLiteral("Registro:"), 1, 2, 16, 4, true));
    b2.elements.push_back(campo(QString(), QStringLiteral("REGISTRO"), 17, 2, 20, 4, true));
    b2.elements.push_back(campo(QString(), QStringLiteral("STATUS"), 40, 2, 30, 4, true));

    // RESOLVER is not a grouping column, so rows that share a DESCRICAO within a record show a
    // single solution text.
    BandDef& b3 = def.addBand(BandKind::GroupHeader, 12, g3.name);
    ElementDef problema = texto(QStringLiteral("Problema:"), 1, 0.5, 17, 4, true);
    problema.color = Qt::red;
    b3.elements.push_back(problema);
    ElementDef descricao = memo(QStringLiteral("DESCRICAO"), 19, 0.5, w - 20, 4);
    descricao.color = Qt::red;
    b3.elements.push_back(descricao);
    b3.elements.push_back(texto(QStringLiteral("Solução:"), 1, 5.5, 17, 4, true));
    b3.elements.push_back(memo(QStringLiteral("RESOLVER"), 19, 5.5, w - 20, 4));
    b3.elements.push_back(linha(11, w));

    // Height 0 and no elements: the rows drive the groups but print nothing of their own.
    def.addBand(BandKind::Detail, 0);

    BandDef& rodape = def.addBand(BandKind::PageFooter, 8);
    rodape.elements.push_back(linha(0.5, w));
    rodape.elements.push_back(
        texto(TDM::Fornecedor + QStringLiteral(" - www.quentaro.com.br"), 0, 2, 100, 4));
    // Label and value pairs run up to the right edge. With w = 190 the date label starts at 128
    // and its value at 137, the time label at 160 and its value at 169, ending at 190.
    rodape.elements.push_back(texto(QStringLiteral("Data:"), w - 62, 2, 9, 4));
    rodape.elements.push_back(sistema(SystemVarKind::PrintDate, w - 53, 2, 20, 4));
    rodape.elements.push_back(texto(QStringLiteral("Hora:"), w - 30, 2, 9, 4));
    rodape.elements.push_back(sistema(SystemVarKind::PrintTime, w - 21, 2, 21, 4));
    return def;
}

// report_ is given the addresses of the three pipeline members. It is declared after them in the
// class, so it is built last and destroyed first; keep that order.
RelatorioErro::RelatorioErro(ds::ClientDataset& CdsLOG1, TDM& dm)
    : ppDBPipeline1(CdsLOG1), DbpCliente(dm.CdsCliente), ppLogo(dm.CdsLogo), report_(definicao()) {
    report_.setPipeline(QStringLiteral("DBPipeline1"), &ppDBPipeline1);
    report_.setPipeline(QStringLiteral("DbpCliente"), &DbpCliente);
    report_.setPipeline(QStringLiteral("Logo"), &ppLogo);
    report_.previewOptions().zoomPercent = 80;
}

}  // namespace app
