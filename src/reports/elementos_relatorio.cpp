/*
 * Builds report elements as plain ElementDef values and adjusts finished layouts in place. The
 * builders layer on one another: elemento sets kind, name and box, rotulo and campo add text or
 * data binding, and the band variants fix the vertical position and font. The results are copied
 * into bands or regions, after which procura finds them by name and retrato or cabeNaLargura
 * reshapes them. Nothing is kept between calls; the one link by name is the print handler, which
 * logo names and ligaLogo binds.
 */
#include "reports/elementos_relatorio.h"

#include "platform/report/text_measurer.h"
#include "reports/subanexos.h"

using report::ElementDef;
using report::ElementKind;
using report::HAlign;

namespace elementos {

ElementDef elemento(ElementKind kind, const QString& nome, double x, double y, double w, double h) {
    ElementDef e;
    e.kind = kind;
    e.name = nome;
    e.x = x;
    e.y = y;
    e.width = w;
    e.height = h;
    return e;
}

ElementDef rotulo(const QString& nome, const QString& texto, double x, double y, double w, double h, HAlign a,
                  double tamanho, bool negrito) {
    ElementDef e = elemento(ElementKind::Label, nome, x, y, w, h);
    e.text = texto;
    e.align = a;
    e.font.size = tamanho;
    e.font.bold = negrito;
    return e;
}

ElementDef logo(const QString& nome, const QString& pipeline, double x, double y, double w, double h) {
    ElementDef e = elemento(ElementKind::FieldImage, nome, x, y, w, h);
    e.pipeline = pipeline;
    e.field = QStringLiteral("LOGO");
    e.onPrint = nome + QStringLiteral("Print");
    return e;
}

// The handler captures a copy of the pipeline name, not the element, because it runs at print
// time, when `logo` may no longer exist.
void ligaLogo(report::HandlerRegistry& handlers, const ElementDef& logo) {
    const QString pipeline = logo.pipeline;
    handlers.bind(logo.onPrint, [pipeline](report::EventArgs& a) {
        if (a.element)
            a.element->visible = a.context.value(pipeline, QStringLiteral("MOSTRA")).toString().trimmed() ==
                                 QLatin1String("S");
    });
}

// The size is tested before each step, so it never drops below `minimo`: from 8 with a minimum of
// 6 it can go 7.5, 7, 6.5, 6 and stop. Text still too wide at that size stays too wide.
void cabeNaLargura(ElementDef& e, double minimo) {
    const report::FontTextMeasurer medidor;
    while (e.font.size - 0.5 >= minimo && medidor.textWidth(e.text, e.font) > e.width) e.font.size -= 0.5;
}

ElementDef campo(const QString& nome, const QString& pipeline, const QString& field, double x, double y,
                 double w, double h, HAlign a) {
    ElementDef e = elemento(ElementKind::Field, nome, x, y, w, h);
    e.pipeline = pipeline;
    e.field = field;
    e.align = a;
    return e;
}

ElementDef elementoBanda(ElementKind kind, const QString& nome, double x, double w, HAlign a) {
    ElementDef e = rotulo(nome, {}, x, 0.5, w, 4, a, 7, true);
    e.kind = kind;
    return e;
}

ElementDef campoBanda(const QString& nome, const QString& field, double x, double w, HAlign a) {
    ElementDef e = elementoBanda(ElementKind::Field, nome, x, w, a);
    e.field = field;
    return e;
}

ElementDef somaBanda(const QString& variavel, double x, double w) {
    ElementDef e = elementoBanda(ElementKind::Variable, QStringLiteral("pp") + variavel, x, w, HAlign::Right);
    e.variable = variavel;
    e.displayFormat = FormatoValor;
    return e;
}

ElementDef regiaoAssinatura(const QString& sufixo, const QString& lado, double x, double y, double w) {
    // Children use the same origin as the region, hence x and y are added to each. The line lies
    // at y + 8 and the fields start at y + 9, y + 13 and y + 17, ending at y + 21, inside the 22
    // mm.
    ElementDef r = elemento(ElementKind::Region, QStringLiteral("ppRegion") + sufixo, x, y, w, 22);
    r.visible = false;
    r.children.push_back(
        elemento(ElementKind::Line, QStringLiteral("ppLinha") + sufixo, x + 8, y + 8, w - 16, 0));
    int i = 0;
    for (const char* prefixo : {"NOME_", "CARGO_", "CPF_"}) {
        const QString f = QString::fromLatin1(prefixo) + lado;
        r.children.push_back(
            campo(QStringLiteral("pp") + f, PipelineAssinatura, f, x, y + 9 + 4 * i, w, 4, HAlign::Center));
        ++i;
    }
    return r;
}

ElementDef* procura(std::vector<ElementDef>& elementos, const QString& nome, Qt::CaseSensitivity cs) {
    for (ElementDef& e : elementos) {
        // The pointer goes into the vector itself, so adding or removing elements there can
        // invalidate it.
        if (e.name.compare(nome, cs) == 0) return &e;
        if (ElementDef* f = procura(e.children, nome, cs)) return f;
    }
    return nullptr;
}

ElementDef* procura(report::ReportDef& def, const QString& nome, Qt::CaseSensitivity cs) {
    for (report::BandDef& b : def.bands)
        if (ElementDef* e = procura(b.elements, nome, cs)) return e;
    return nullptr;
}

void escalaHorizontal(std::vector<ElementDef>& elementos, double fator) {
    for (ElementDef& e : elementos) {
        e.x *= fator;
        e.width *= fator;
        escalaHorizontal(e.children, fator);
    }
}

double retrato(report::ReportDef& def, report::Paper papel) {
    // The old width must be read before the page changes. Going from 277 to 190 mm gives about
    // 0.686, moving x = 100 to 68.6.
    const double antes = def.page.contentWidth();
    def.page.paper = papel;
    def.page.orientation = report::Orientation::Portrait;
    const double fator = def.page.contentWidth() / antes;
    for (report::BandDef& b : def.bands) {
        escalaHorizontal(b.elements, fator);
        // escalaHorizontal follows children but not subReport, so those bands are scaled here by
        // the same factor.
        for (ElementDef& e : b.elements)
            for (report::ReportDef& sub : e.subReport)
                for (report::BandDef& sb : sub.bands) escalaHorizontal(sb.elements, fator);
    }
    return fator;
}

}  // namespace elementos
