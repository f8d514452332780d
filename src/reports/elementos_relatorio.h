#pragma once

// Building blocks of the report layouts: elements placed in mm, the signature regions and the
// lookups of an element by name.

#include "platform/report/report_def.h"
#include "platform/report/report_handlers.h"

#include <QString>

#include <vector>

namespace elementos {

// An element of `kind` at x, y with width w and height h; everything else at its default.
report::ElementDef elemento(report::ElementKind kind, const QString& nome, double x, double y, double w,
                            double h);

// A label; `tamanho` is the font size in points.
report::ElementDef rotulo(const QString& nome, const QString& texto, double x, double y, double w,
                          double h = 4, report::HAlign a = report::HAlign::Left, double tamanho = 8,
                          bool negrito = false);

// A field of `pipeline` (empty: the report's own pipeline).
report::ElementDef campo(const QString& nome, const QString& pipeline, const QString& field, double x,
                         double y, double w, double h = 4, report::HAlign a = report::HAlign::Left);

// An element of a group band: 0.5 mm from the band's top, 4 mm high, bold 7 pt.
report::ElementDef elementoBanda(report::ElementKind kind, const QString& nome, double x, double w,
                                 report::HAlign a = report::HAlign::Left);

// A field of the report's pipeline in a group band, as elementoBanda.
report::ElementDef campoBanda(const QString& nome, const QString& field, double x, double w,
                              report::HAlign a = report::HAlign::Left);
// The sum `variavel` in a group band, as elementoBanda: pp<variavel>, right-aligned, money format.
report::ElementDef somaBanda(const QString& variavel, double x, double w);

// The hidden signature region ppRegion<sufixo> (22 mm): the line ppLinha<sufixo> and the fields
// NOME_<lado>, CARGO_<lado> and CPF_<lado> of DBPAssinatura, centred.
report::ElementDef regiaoAssinatura(const QString& sufixo, const QString& lado, double x, double y, double w);

// The logo `nome` (field LOGO of `pipeline`, the logo row) whose print handler nome + "Print",
// bound by ligaLogo, shows it only when the row's MOSTRA is "S".
report::ElementDef logo(const QString& nome, const QString& pipeline, double x, double y, double w, double h);
void ligaLogo(report::HandlerRegistry& handlers, const report::ElementDef& logo);

// Lowers the font of a one-line text element, half a point at a time down to `minimo` points,
// until its text fits its width (real font metrics).
void cabeNaLargura(report::ElementDef& e, double minimo = 6);

// The first element named `nome`, depth first through the regions' children; null when none.
report::ElementDef* procura(std::vector<report::ElementDef>& elementos, const QString& nome,
                            Qt::CaseSensitivity cs = Qt::CaseSensitive);
report::ElementDef* procura(report::ReportDef& def, const QString& nome,
                            Qt::CaseSensitivity cs = Qt::CaseSensitive);

// Multiplies the left edges and widths by `fator`, children included.
void escalaHorizontal(std::vector<report::ElementDef>& elementos, double fator);

// Turns a landscape layout to portrait on `papel`, every band (and the bands of the detail's
// sub-reports) narrowed to the new width. Returns the factor applied.
double retrato(report::ReportDef& def, report::Paper papel);

}  // namespace elementos
