/*
 * Supplies the SQL date fragments, column descriptions and layout edits that several sub-annexes
 * share. The SQL helpers only build text around the column expression they are given. The layout
 * functions change a report's definition in place, finding bands by kind and elements by name, so
 * they have to run after the report is created with its columns and before it prints. Handlers
 * they bind stay with the report and run while it prints.
 */
#include "reports/subanexo_ajustado.h"

#include "platform/report/report.h"
#include "reports/elementos_relatorio.h"

#include <QDate>

#include <algorithm>

using report::HAlign;
using namespace subanexo;

// Starts with AND, so it has to follow an existing WHERE condition. Both arguments go into the SQL
// as they stand: "a.datae" and "3" give " AND EXTRACT(MONTH FROM a.datae) = 3 AND EXTRACT(YEAR
// FROM a.datae) = (select ...)".
QString CondicaoMesAno(const QString& data, const QString& mes) {
    return QStringLiteral(
               " AND EXTRACT(MONTH FROM %1) = %2 AND EXTRACT(YEAR FROM %1) = "
               "(select cadcli.mexer from cadcli)")
        .arg(data, mes);
}

QString DataComoTexto(const QString& data) {
    const auto parte = [&](const char* campo) {
        // The cast comes first because LPAD works on text; padding to two characters turns 5 March
        // 2024 into 05/03/2024. The year is joined without padding.
        return QStringLiteral("LPAD(CAST(EXTRACT(%1 FROM %2) AS VARCHAR(4)), 2, '0')")
            .arg(QString::fromLatin1(campo), data);
    };
    return parte("DAY") + QStringLiteral(" || '/' || ") + parte("MONTH") +
           QStringLiteral(" || '/' || CAST(EXTRACT(YEAR FROM %1) AS VARCHAR(4))").arg(data);
}

namespace subanexo {

QString titulo(const QString& numero, const QString& texto) {
    return QStringLiteral("TCE MS - SUBANEXO ") + numero + QStringLiteral(" - ") + texto;
}

ColunaAnexo texto(const QString& titulo, const QString& campo, double largura) {
    return Coluna(titulo, campo, largura, {}, HAlign::Left, true);
}

ColunaAnexo data(const QString& titulo, const QString& campo, double largura) {
    return Coluna(titulo, campo, largura, {}, HAlign::Center);
}

ColunaAnexo empenho(const QString& titulo, const QString& campo, double largura, const QString& grupo) {
    return Coluna(titulo, campo, largura, FormatoEmpenho, HAlign::Center, false, grupo);
}

MembroAnexo membro(const QString& numero, const QString& textoTitulo, const QString& prefixo,
                   std::optional<bool> brancoPrimeiro) {
    MembroAnexo m;
    m.titulo = titulo(numero, textoTitulo);
    m.prefixoEntidade = prefixo;
    m.brancoPrimeiro = brancoPrimeiro;
    return m;
}

void tabelaDigitada(MembroAnexo& m) {
    m.vazio = SemDados::ContaRegistros;
    m.aviso = AvisoTabelaDigitada();
}

report::ElementDef elemento(report::ElementKind kind, const QString& nome, double x, double y, double w,
                            double h, const QString& texto, bool negrito, double tamanho) {
    // Starts from a label and then changes the kind, so elements of other kinds get the same font
    // settings and left alignment. Callers set the field, variable, format or another alignment
    // afterwards.
    report::ElementDef e = elementos::rotulo(nome, texto, x, y, w, h, report::HAlign::Left, tamanho, negrito);
    e.kind = kind;
    return e;
}

void escondeCaixaTitulos(report::ReportDef& def) {
    // The box is hidden, not removed, so a later search by name still finds it. A report without a
    // page header is left as it is.
    if (report::BandDef* cab = def.findBand(report::BandKind::PageHeader))
        for (report::ElementDef& e : cab->elements)
            if (e.name == QLatin1String("ppCaixaTitulos")) e.visible = false;
}

QString textoCampo(report::ReportContext& c, const char* campo) {
    const QVariant v = c.value(QString::fromLatin1(campo));
    // Only a value whose type is exactly QDate gets this format; others use QVariant's own text,
    // and a null value gives an empty string.
    if (v.metaType().id() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return v.toString();
}

// One argument fills all three %1 places. No padding is applied, so 5 March 2024 becomes 5/3/2024,
// unlike DataComoTexto.
QString dataSemZeros(const QString& d) {
    return QStringLiteral(
               "EXTRACT(DAY FROM %1) || '/' || EXTRACT(MONTH FROM %1) || '/' || EXTRACT(YEAR FROM %1)")
        .arg(d);
}

}  // namespace subanexo

void AmpliaTitulosColunas(report::Report& relatorio) {
    const double extra = 4;
    report::BandDef* cab = relatorio.definition().findBand(report::BandKind::PageHeader);
    if (!cab) return;
    // The band grows by the same 4 units as the captions, otherwise the taller captions would run
    // past its lower edge. Each call adds another 4, so call it once for a report.
    cab->height += extra;
    for (report::ElementDef& e : cab->elements)
        if (e.name == QLatin1String("ppCaixaTitulos") || e.name.startsWith(QLatin1String("ppTituloColuna")))
            e.height += extra;
}

void MontaFicha(report::Report& relatorio, const std::vector<LinhaFicha>& linhas,
                const QString& campoPagina) {
    report::ReportDef& def = relatorio.definition();
    escondeCaixaTitulos(def);
    report::BandDef* det = def.findBand(report::BandKind::Detail);
    det->elements.clear();
    const double largura = def.page.contentWidth();
    const double larguraRotulo = 95;
    // y is the top of the next line and i numbers the element names. Both advance for caption-only
    // lines too, which keeps the names unique and the lines apart.
    double y = 2;
    int i = 0;
    for (const LinhaFicha& l : linhas) {
        det->elements.push_back(elemento(report::ElementKind::Label, QStringLiteral("ppRotulo%1").arg(i), 0,
                                         y, larguraRotulo, 4, l.rotulo, true, 8));
        double altura = 4;
        if (!l.nota.isEmpty()) {
            det->elements.push_back(elemento(report::ElementKind::Label, QStringLiteral("ppNota%1").arg(i), 0,
                                             y + 4, larguraRotulo, 3.2, l.nota, false, 6.5));
            altura = 7.2;
        }
        // An element left without a name marks a line that has no value; the name test below then
        // keeps it out of the band.
        report::ElementDef valor;
        if (l.campo.isEmpty() && !l.calculo) {
            // A caption without a value.
        } else if (l.calculo) {
            // Made of the row's fields: it wraps and stretches as a field does.
            valor = elemento(report::ElementKind::Memo, QStringLiteral("ppLab%1").arg(i), larguraRotulo + 2, y,
                             largura - larguraRotulo - 2, 4, {}, false, 8);
            valor.stretch = true;
            valor.onPrint = QStringLiteral("ppLab%1Print").arg(i);
            // The handler runs at print time, when `linhas` may be gone, so it holds its own copy
            // of the function instead of a reference into the vector.
            const auto calculo = l.calculo;
            relatorio.handlers().bind(valor.onPrint, [calculo](report::EventArgs& a) {
                if (a.text) *a.text = calculo(a.context);
            });
        } else {
            valor = elemento(report::ElementKind::FieldMemo, QStringLiteral("ppCampo") + l.campo,
                             larguraRotulo + 2, y, largura - larguraRotulo - 2, 4, {}, false, 8);
            valor.field = l.campo;
            valor.displayFormat = l.formato;
            valor.stretch = true;
        }
        if (!valor.name.isEmpty()) det->elements.push_back(valor);
        // A plain line takes 4 + 0.8 and one with a note 7.2 + 0.8. From y = 2, a plain line
        // followed by a noted one gives 6.8 and then 14.8, so the band ends up 16.8 high.
        y += altura + 0.8;
        ++i;
    }
    det->height = y + 2;
    if (!campoPagina.isEmpty()) {
        report::GroupDef g;
        g.name = QStringLiteral("GrupoPagina");
        g.field = campoPagina;
        g.newPage = true;
        def.groups.push_back(g);
    }
}

void AgrupaPorEntidade(report::Report& relatorio, const QString& campo, const QString& rotulo,
                       const QString& campoSoma) {
    report::ReportDef& def = relatorio.definition();
    report::GroupDef g;
    g.name = QStringLiteral("GrupoEntidade");
    g.field = campo;
    g.newPage = true;
    def.groups.push_back(g);
    // Without a field to sum, the group only starts new pages: no footer is added and `rotulo` is
    // not used.
    if (campoSoma.isEmpty()) return;
    report::VariableDef v;
    v.name = QStringLiteral("TotalGrupo") + campoSoma;
    v.kind = report::VariableKind::Sum;
    v.field = campoSoma;
    // Ties the sum to this group by name, so it starts again for each entity instead of running
    // through the whole report.
    v.resetGroup = g.name;
    def.variables.push_back(v);
    // The footer's sum stands under the summed column's field.
    double x = 0, w = 30;
    // The position is read from the detail band, so the columns must already be there. If no
    // element shows the field, the sum stays at x = 0 with width 30; if several do, the last one
    // decides.
    if (report::BandDef* det = def.findBand(report::BandKind::Detail))
        for (const report::ElementDef& e : det->elements)
            if (e.field == campoSoma) {
                x = e.x;
                w = e.width;
            }
    report::BandDef& rodape = def.addBand(report::BandKind::GroupFooter, 6, g.name);
    rodape.name = QStringLiteral("ppGroupFooterBand1");
    // The caption fills the space up to 2 units before the sum and is never narrower than 20: with
    // the column at x = 150 it is 148 wide, with x = 10 it is 20.
    rodape.elements.push_back(elemento(report::ElementKind::Label, QStringLiteral("ppRotuloTotalGrupo"), 0, 1,
                                       std::max(x - 2, 20.0), 4, rotulo, true));
    rodape.elements.back().align = HAlign::Right;
    report::ElementDef soma = elemento(report::ElementKind::Variable,
                                       QStringLiteral("ppTotalGrupo") + campoSoma, x, 1, w, 4, {}, true, 7);
    soma.variable = v.name;
    soma.displayFormat = FormatoValor;
    soma.align = HAlign::Right;
    rodape.elements.push_back(soma);
}
