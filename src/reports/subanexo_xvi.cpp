/*
 * Prints the contracts that run past the fiscal year, with their commitments, payment orders,
 * invoices and retentions. SpeedButton1Click builds the layout, binds the print handlers, opens
 * the query and prints. The joins repeat a commitment or order on several rows, so the detail
 * handler compares keys with the previous row to show and add those values once. The last keys and
 * the three totals are members shared by the handlers: cleared before printing, updated row by row
 * and read by the summary. Retentions come from a separate query for each commitment.
 */
#include "reports/subanexo_xvi.h"

#include "common/routines.h"
#include "common/sql_filters.h"
#include "data/data_module.h"
#include "platform/report/display_format.h"
#include "platform/report/report.h"
#include "reports/registro_subanexo.h"

using report::HAlign;
using namespace subanexo;

namespace {

const char* const kLabIss = "ppLabIss";
const char* const kLabIrf = "ppLabIRF";

}  // namespace

TFrmPrest_Anexo_XVI::TFrmPrest_Anexo_XVI(TDM& dm) : TFrmRelatorioAnexo(dm), DspRelatorio(dm.Conexao) {
    CdsRelatorio.setProvider(&DspRelatorio);
}

// The amendment join yields a row for each amendment, but no amendment column is selected, so
// DISTINCT folds those copies together. Sorting by PKEMP first, and by ORDPG (column 12) before
// the invoice columns, keeps the rows of a commitment, and of an order within it, next to each
// other, as the detail handler needs.
QString TFrmPrest_Anexo_XVI::Consulta(const QString& condicao) {
    return QStringLiteral(
               "SELECT DISTINCT a.pkemp AS PKEMP, j.empresa AS EMPRESA, a.nempg AS CODEMP, a.datae AS "
               "DATEMP, "
               "CAST(a.vadem AS NUMERIC(18,2)) AS VALEMP, e.ordpgseq AS CODORD, e.datae AS DATORD, "
               "CAST(e.valor AS NUMERIC(18,2)) AS VALORD, f.nota AS CODNOT, f.dtlan AS DATNOT, "
               "CAST(f.valor AS NUMERIC(18,2)) AS VALNOT, e.ordpg AS ORDPG "
               "FROM despes a "
               "INNER JOIN contratos i ON i.codigo = a.contrato "
               "INNER JOIN desdis j ON j.ficha = a.ficha "
               "INNER JOIN contratosaditamento k ON k.contrato = a.contrato "
               "INNER JOIN nota f ON f.pkemp = a.pkemp "
               "INNER JOIN subord d ON d.pkemp = f.pkemp AND d.numsub = f.numsub "
               "INNER JOIN ordpag e ON e.ordpg = d.ordpg "
               "WHERE (EXTRACT(YEAR FROM i.vigenf) > (select cadcli.mexer from cadcli) "
               "OR EXTRACT(YEAR FROM k.dataencerramento) > (select cadcli.mexer from cadcli))") +
           condicao + QStringLiteral(" ORDER BY 1, 2, 3, 4, 5, 6, 7, 8, 12, 9, 10, 11");
}

// Sums the discounts of one commitment whose revenue code begins with `codigo`, and returns the
// amount as formatted text. The SQL compares exactly seven characters, so `codigo` must be that
// long, as "1113.05" is.
QString TFrmPrest_Anexo_XVI::Retencao(const QString& pkemp, const QString& codigo) {
    ds::ClientDataset& aux = dm().CdsAux2;
    aux.close();
    aux.setCommandText(QStringLiteral("SELECT SUM(b.valor) AS VALOR FROM descsub b "
                                      "INNER JOIN recdis a ON a.ficha = b.ficha "
                                      "WHERE b.pkemp = ") +
                       QString::number(pkemp.toLongLong()) +
                       QStringLiteral(" AND a.extra = 'N' AND SUBSTRING(a.codre FROM 1 FOR 7) = ") +
                       TextoSql(codigo));
    aux.open();
    // CdsAux2 belongs to the data module and is shared, so it is closed on each way out, including
    // an exception while the field is read.
    const auto fecha = qScopeGuard([&aux] { aux.close(); });
    if (aux.isEmpty()) return QStringLiteral("0,00");
    // SUM without GROUP BY returns a row even when nothing matches, with a null value, which is
    // printed as zero.
    ds::Field& v = aux.fieldByName(QStringLiteral("VALOR"));
    return RetiraEspacos(
        FormataMascara(QStringLiteral("###.###.##0,00"), v.isNull() ? db::Decimal() : v.asCurrency()));
}

// Puts the shared state back to its start. Otherwise another print from the same object would add
// to the old totals, and a first row with the last key seen would hide its commitment.
void TFrmPrest_Anexo_XVI::RelatorioBeforePrint(report::EventArgs& a) {
    ultimoEmpenho_.clear();
    ultimaOrdem_.clear();
    totalEmpenhos_ = totalOrdens_ = totalNotas_ = db::Decimal();
    if (report::ElementDef* q = a.context.element(QStringLiteral("ppQuadro")))
        q->backColor = CorLinhaBranca();
}

// Handles one joined row. Take a commitment of 100 with one order of 100 and invoices of 40 and
// 60: the first row shows everything and adds 100, 100 and 40; the second hides the commitment and
// order and adds only 60, so each total ends at 100.
void TFrmPrest_Anexo_XVI::ppDetailBand1BeforePrint(report::EventArgs& a) {
    report::ReportContext& c = a.context;
    const auto mostra = [&c](const QStringList& nomes, bool visivel) {
        for (const QString& n : nomes)
            if (report::ElementDef* e = c.element(n)) e->visible = visivel;
    };
    // A missing, null or unconvertible value counts as zero, so it leaves the totals unchanged.
    const auto decimal = [&c](const char* campo) {
        const QVariant v = c.value(QString::fromLatin1(campo));
        return v.isValid() && !v.isNull() ? report::toDecimal(v).value_or(db::Decimal()) : db::Decimal();
    };
    // Rows are told apart by the keys: numbers repeat across entities.
    const QString empenho = c.value(QStringLiteral("PKEMP")).toString();
    // Comparing with the previous row alone is enough because the query sorts by PKEMP first.
    const bool novoEmpenho = empenho != ultimoEmpenho_;
    // The two retention labels follow the commitment's visibility, since their amounts belong to
    // the whole commitment and would otherwise repeat beside each invoice.
    mostra({QStringLiteral("ppCampoCODEMP"), QStringLiteral("ppCampoDATEMP"), QStringLiteral("ppCampoVALEMP"),
            QString::fromLatin1(kLabIss), QString::fromLatin1(kLabIrf)},
           novoEmpenho);
    if (report::ElementDef* q = c.element(QStringLiteral("ppQuadro")))
        q->backColor = novoEmpenho ? CorLinhaVerde() : CorLinhaBranca();
    if (novoEmpenho) {
        ultimoEmpenho_ = empenho;
        totalEmpenhos_ += decimal("VALEMP");
    }
    const QString ordem = c.value(QStringLiteral("ORDPG")).toString();
    const bool novaOrdem = ordem != ultimaOrdem_;
    mostra(
        {QStringLiteral("ppCampoCODORD"), QStringLiteral("ppCampoDATORD"), QStringLiteral("ppCampoVALORD")},
        novaOrdem);
    if (novaOrdem) {
        ultimaOrdem_ = ordem;
        totalOrdens_ += decimal("VALORD");
    }
    totalNotas_ += decimal("VALNOT");
}

void TFrmPrest_Anexo_XVI::SpeedButton1Click() {
    ultimoEmpenho_.clear();
    ultimaOrdem_.clear();
    LayoutAnexo layout;
    const QString ne = QStringLiteral("NOTA DE EMPENHO"), op = QStringLiteral("ORDEM DE PAGAMENTO"),
                  nf = QStringLiteral("NOTA FISCAL"), ret = QStringLiteral("RETENÇÕES");
    // ISS and IR are not columns of the query. They are listed here only to get captions and
    // positions, and their detail elements are turned into labels below.
    layout.colunas = {
        empenho(QStringLiteral("N°"), QStringLiteral("CODEMP"), 24, ne),
        Coluna(QStringLiteral("DATA"), QStringLiteral("DATEMP"), 22, {}, HAlign::Center, false, ne),
        ColunaValor(QStringLiteral("VALOR"), QStringLiteral("VALEMP"), 30, false, ne),
        Coluna(QStringLiteral("N°"), QStringLiteral("CODORD"), 20, {}, HAlign::Center, false, op),
        Coluna(QStringLiteral("DATA"), QStringLiteral("DATORD"), 22, {}, HAlign::Center, false, op),
        ColunaValor(QStringLiteral("VALOR"), QStringLiteral("VALORD"), 30, false, op),
        Coluna(QStringLiteral("N°"), QStringLiteral("CODNOT"), 24, {}, HAlign::Center, false, nf),
        Coluna(QStringLiteral("DATA"), QStringLiteral("DATNOT"), 22, {}, HAlign::Center, false, nf),
        ColunaValor(QStringLiteral("VALOR"), QStringLiteral("VALNOT"), 30, false, nf),
        ColunaValor(QStringLiteral("ISS"), QStringLiteral("ISS"), 30, false, ret),
        ColunaValor(QStringLiteral("IR"), QStringLiteral("IR"), 30.3, false, ret)};
    report::Report& r = CriaRelatorio(layout, CdsRelatorio);
    AmpliaTitulosColunas(r);
    report::ReportDef& def = r.definition();
    report::BandDef* det = def.findBand(report::BandKind::Detail);
    // The retention columns are labels filled by the ISS label's print handler.
    for (report::ElementDef& e : det->elements) {
        if (e.field == QLatin1String("ISS") || e.field == QLatin1String("IR")) {
            e.kind = report::ElementKind::Label;
            // The name has to be chosen before the field is cleared, because it depends on which
            // field the element held. Clearing the field and format leaves a plain label whose
            // text comes from the handler.
            e.name = QString::fromLatin1(e.field == QLatin1String("ISS") ? kLabIss : kLabIrf);
            e.field.clear();
            e.displayFormat.clear();
        }
    }
    for (report::ElementDef& e : det->elements)
        if (e.name == QLatin1String(kLabIss)) e.onPrint = QStringLiteral("ppLabIssPrint");
    r.handlers().bind(QStringLiteral("ppLabIssPrint"), [this](report::EventArgs& a) {
        const QString pkemp = a.context.value(QStringLiteral("PKEMP")).toString();
        if (EstaVazio(pkemp)) return;
        // One handler serves both labels. a.text stands for the ISS label alone, so the IR amount
        // is written straight to its element.
        if (a.text) *a.text = Retencao(pkemp, QStringLiteral("1113.05"));
        if (report::ElementDef* irf = a.context.element(QString::fromLatin1(kLabIrf)))
            irf->text = Retencao(pkemp, QStringLiteral("1112.04"));
    });
    // Band and handler are linked only by this name, so the bind has to use the same string.
    det->beforePrint = QStringLiteral("ppDetailBand1BeforePrint");
    r.handlers().bind(det->beforePrint, [this](report::EventArgs& a) { ppDetailBand1BeforePrint(a); });
    def.beforePrint = QStringLiteral("RelatorioBeforePrint");
    r.handlers().bind(def.beforePrint, [this](report::EventArgs& a) { RelatorioBeforePrint(a); });

    // One group per entity, kept together.
    report::GroupDef g;
    g.name = QStringLiteral("GrupoEntidade");
    g.field = QStringLiteral("EMPRESA");
    g.keepTogether = true;
    def.groups.push_back(g);

    // Summary: the three totals of the handler under their columns.
    report::BandDef* res = def.findBand(report::BandKind::Summary);
    res->elements.push_back(elemento(report::ElementKind::Label, QStringLiteral("ppRotuloTotal"), 0, 1, 44, 4,
                                     QStringLiteral("TOTAL:"), true));
    // Pointers to members let the handlers read the totals when the summary prints. Copying the
    // values here would freeze them before any row has been added.
    const std::pair<const char*, db::Decimal TFrmPrest_Anexo_XVI::*> totais[] = {
        {"VALEMP", &TFrmPrest_Anexo_XVI::totalEmpenhos_},
        {"VALORD", &TFrmPrest_Anexo_XVI::totalOrdens_},
        {"VALNOT", &TFrmPrest_Anexo_XVI::totalNotas_}};
    for (const auto& [campo, total] : totais) {
        double x = 0, w = 30;
        // Each total takes the position and width of its column's detail element; x = 0 and width
        // 30 apply only if the field is not found.
        for (const report::ElementDef& e : det->elements)
            if (e.field == QLatin1String(campo)) {
                x = e.x;
                w = e.width;
            }
        report::ElementDef t =
            elemento(report::ElementKind::Label, QStringLiteral("ppTotal") + QString::fromLatin1(campo), x, 1,
                     w, 4, {}, true, 7);
        t.align = HAlign::Right;
        // The handler name comes from the element's own, such as ppTotalVALEMPPrint, so each of
        // the three totals keeps a separate handler.
        t.onPrint = t.name + QStringLiteral("Print");
        r.handlers().bind(t.onPrint, [this, total](report::EventArgs& a) {
            if (a.text) *a.text = report::formatNumber(this->*total, FormatoValor);
        });
        res->elements.push_back(t);
    }

    PreparaCabecalho(
        titulo(QStringLiteral("XVI"),
               QStringLiteral("DEMONSTRATIVO/PLANILHA DOS CONTRATOS COM VIGÊNCIA ULTRAPASSANDO O "
                              "EXERCÍCIO FINANCEIRO")));
    const std::optional<QString> condicao = CondicaoEntidade(QStringLiteral(" AND E.EMPRESA"));
    // No condition means no report: the method ends before the query is opened. An empty condition
    // is different and goes on without an entity filter.
    if (!condicao) return;
    CdsRelatorio.close();
    CdsRelatorio.setCommandText(Consulta(*condicao));
    CdsRelatorio.open();
    // The dataset must stay open while Imprime reads its rows; the guard closes it afterwards,
    // even if printing throws.
    const auto fecha = qScopeGuard([this] { CdsRelatorio.close(); });
    Imprime();
}

// Runs during static initialisation and uses the class name as the registry key, so renaming the
// class also changes the name the dispatcher must ask for.
ORDAX_REGISTRA_SUBANEXO(TFrmPrest_Anexo_XVI)
