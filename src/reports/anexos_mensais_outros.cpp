/*
 * Prints three monthly annexes: authorised against realised spending by budget item, the payments
 * of the month with an optional second run for extra-budget ones, and the cash-count statement.
 * Each form sets up its report first, then opens its query on the period and filters of
 * TFrmMensal, then prints while the data is still open. Annex IV works on datasets of the data
 * module, so it changes their fields and handler only for the run and puts them back through a
 * scope guard. The other two use datasets of their own form. The cash-count statement takes its
 * layout from a file when one is found and otherwise builds it from the common annex layout.
 */
#include "reports/anexos_mensais_outros.h"

#include "data/data_module.h"
#include "data/suite_settings.h"
#include "platform/report/display_format.h"
#include "platform/report/report_template.h"
#include "platform/system/pasta_compartilhada.h"
#include "platform/widgets/dialogs.h"
#include "reports/elementos_relatorio.h"
#include "reports/registro_subanexo.h"

#include <QScopeGuard>

#include <memory>

using report::BandDef;
using report::BandKind;
using report::ElementDef;
using report::ElementKind;
using report::HAlign;

namespace {

// ---- bands of the grouped reports

using elementos::elementoBanda;

// A group of a report: header and footer bands, the sums of `somados` reset by it and placed
// under their columns in the footer after the caption `rotulo`.
struct GrupoRelatorio {
    // Both pointers refer to bands inside the report definition, which owns them; the struct only
    // hands them to the caller to fill in.
    BandDef* cabecalho = nullptr;
    BandDef* rodape = nullptr;
};

// The group, its two bands and its sums are tied together by the name AdicionaGrupo returns for
// `campo`. Groups nest in the order of the calls, so a caller adds the outermost first and its
// query must sort by the same fields. The callers here fill in the returned header before they add
// the next group.
GrupoRelatorio adicionaGrupo(report::ReportDef& def, const LayoutAnexo& layout, const QString& campo,
                             const QString& rotulo, const QStringList& somados, bool rodapeVisivel = true) {
    const QString grupo = AdicionaGrupo(def, campo).name;
    def.addBand(BandKind::GroupHeader, 5, grupo).name = QStringLiteral("ppGroupHeader") + campo;
    def.addBand(BandKind::GroupFooter, 6, grupo).name = QStringLiteral("ppGroupFooter") + campo;
    GrupoRelatorio r;
    r.cabecalho = def.findBand(BandKind::GroupHeader, grupo);
    r.rodape = def.findBand(BandKind::GroupFooter, grupo);
    r.rodape->visible = rodapeVisivel;
    // Tracks the leftmost summed column, with -1 meaning none seen yet. The caption then fills the
    // space to its left, less a gap of 2: with the first sum at x 100 the caption is 98 wide.
    // Without sums, or with one starting at 2 or less, it falls back to 60.
    double primeira = -1;
    for (const QString& s : somados) {
        const QString soma = AdicionaSomaGrupo(def, campo, s);
        const auto [x, w] = PosicaoColuna(layout, s);
        if (primeira < 0 || x < primeira) primeira = x;
        r.rodape->elements.push_back(elementos::somaBanda(soma, x, w));
    }
    ElementDef t = elementoBanda(ElementKind::Label, QStringLiteral("ppRotulo") + campo, 0,
                                 primeira > 2 ? primeira - 2 : 60, HAlign::Right);
    t.text = rotulo;
    r.rodape->elements.push_back(t);
    return r;
}

// The "ppCab" prefix keeps a header field apart from the column of the same field: CFPRO and
// CODLO, for instance, can appear both in a group header and among the columns.
ElementDef campoCabecalho(const QString& campo, double x, double w) {
    return elementos::campoBanda(QStringLiteral("ppCab") + campo, campo, x, w);
}

const QString FormatoDataMensal = QStringLiteral("dd/mm/yyyy");

}  // namespace

// ---- annex IV

QString TituloFuncional(const QString& cfpro, const QString& acao, const QString& projativ) {
    // Compares the four characters at zero-based positions 17 to 20. "0000" there means the line
    // is titled by `projativ`; other digits give `acao`, and so does a code too short to hold all
    // four.
    return cfpro.mid(17, 4) == QLatin1String("0000") ? projativ : acao;
}

// Builds the four condition fragments the queries of this annex append. fD restricts commitments
// by vínculo and entity, fX restricts budget items but only when there is a vínculo, fE is the
// entity alone, and fI selects the items to list. Each is either empty or starts with " AND", so
// it must follow an existing WHERE condition.
TFrmMen_Anexo_IV::FiltrosIV TFrmMen_Anexo_IV::FiltrosDoAnexo() const {
    FiltrosIV f;
    const QString entidade = CondicaoEmpresaMensal(QStringLiteral("DESDIS"), CodEMP());
    f.fD = RETORNA_FILTRO(QStringLiteral("DESPES")) + entidade;
    f.fX = RETORNA_FILTRO(QStringLiteral("DESDIS"));
    // The entity is added only when there is a vínculo filter, because an empty fX is how
    // SqlItensVinculo recognises that no vínculo was chosen. Adding it always would make a plain
    // entity selection look like a vínculo.
    if (!f.fX.isEmpty()) f.fX += entidade;
    f.fE = entidade;
    // With neither a vínculo nor an entity fI stays empty and all the items with EXTRA = 'N' are
    // listed.
    if (!f.fD.isEmpty()) {
        // An item is listed when it has a non-zero commitment that passes fD, or when it passes fX
        // itself. The first branch brings in items outside the vínculo that still have commitments
        // against it. With an entity but no vínculo fX is empty, so the second branch is just
        // FICHA>0 and the entity condition at the end does the selecting.
        f.fI = QStringLiteral(" AND (F.FICHA IN (SELECT DISTINCT FICHA FROM DESPES WHERE VADEM<>0 ") + f.fD +
               QStringLiteral(") OR (FICHA>0 ") + f.fX + QStringLiteral("))") +
               CondicaoEmpresaMensal(QStringLiteral("F"), CodEMP());
        // fD and fX were written for queries that name the table DESDIS, while SqlAnalitico uses
        // the alias F. After the replacement the entity condition inside the subquery refers to
        // the outer row.
        f.fI.replace(QStringLiteral("DESDIS."), QStringLiteral("F."));
    }
    return f;
}

// Sums what was committed strictly before the period, with no lower date limit. SqlRealizada sums
// up to and including the last day, so the two differ by the commitments of the period: 100 before
// 1 March and 130 up to 31 March leave 30 for March. The join to DESDIS is needed because the
// entity condition in fD is on that table.
QString TFrmMen_Anexo_IV::SqlRealizadaAnt() const {
    return QStringLiteral(
               "SELECT DESPES.FICHA, SUM(DESPES.VADEM) AS REALIZADAANT FROM DESPES "
               "INNER JOIN DESDIS ON DESDIS.FICHA = DESPES.FICHA WHERE DESPES.DATAE < ") +
           inicioSql() + FiltrosDoAnexo().fD + QStringLiteral(" GROUP BY DESPES.FICHA");
}

QString TFrmMen_Anexo_IV::SqlRealizada() const {
    return QStringLiteral(
               "SELECT DESPES.FICHA, SUM(DESPES.VADEM) AS REALIZADA FROM DESPES "
               "INNER JOIN DESDIS ON DESDIS.FICHA = DESPES.FICHA WHERE DESPES.DATAE <= ") +
           fimSql() + FiltrosDoAnexo().fD + QStringLiteral(" GROUP BY DESPES.FICHA");
}

// Changes to items that have an initial allocation; SqlCredEsp takes the same table for items
// whose DOTAC is 0, so no change is counted in both. Only the entity filter applies here, not the
// vínculo, which is why the calculation handler clears the budget columns of items outside it.
QString TFrmMen_Anexo_IV::SqlAltdo() const {
    return QStringLiteral(
               "SELECT DESALD.FICHA, SUM(DESALD.VALOR) AS ALTDO FROM DESALD "
               "INNER JOIN DESDIS ON DESDIS.FICHA = DESALD.FICHA WHERE DESALD.DTLAN <= ") +
           fimSql() + QStringLiteral(" AND DESDIS.DOTAC <> 0") + FiltrosDoAnexo().fE +
           QStringLiteral(" GROUP BY DESALD.FICHA");
}

QString TFrmMen_Anexo_IV::SqlCredEsp() const {
    return QStringLiteral(
               "SELECT DESALD.FICHA, SUM(DESALD.VALOR) AS CREDESP FROM DESALD "
               "INNER JOIN DESDIS ON DESDIS.FICHA = DESALD.FICHA WHERE DESALD.DTLAN <= ") +
           fimSql() + QStringLiteral(" AND DESDIS.DOTAC = 0") + FiltrosDoAnexo().fE +
           QStringLiteral(" GROUP BY DESALD.FICHA");
}

// In the result CODLO is the unit code and UNIDADE the unit name, the reverse of what the table's
// column name suggests. The ORDER BY uses the F. prefix so that it sorts by the code, and it
// follows the nesting of the report groups; another order would split a group and its totals.
QString TFrmMen_Anexo_IV::SqlAnalitico() const {
    // Names are optional: an item whose power, unit, action or category has no name row still
    // carries its amounts.
    return QStringLiteral(
               "SELECT F.PODER, P.NOME AS NPODER, F.ORGAO, O.NOME AS NORGAO, F.UNIDADE AS CODLO, "
               "U.NOME AS UNIDADE, F.CFPRO, PA.NOME AS PROJATIV, F.CATEC, T.NOME AS CATEGORIA, F.FICHA, "
               "A.NOME AS ACAO, F.DOTAC FROM DESDIS F "
               "LEFT JOIN TABPODER P ON P.PODER = F.PODER "
               "LEFT JOIN TABORGAO O ON O.PODER = F.PODER AND O.ORGAO = F.ORGAO "
               "LEFT JOIN TABUNIDADE U ON U.PODER = F.PODER AND U.ORGAO = F.ORGAO AND U.UNIDADE = F.UNIDADE "
               "LEFT JOIN TABPROJATIV PA ON PA.PROJATIV = F.PROJATIV "
               "LEFT JOIN TABCATEC T ON T.CATEGORIA = F.CATEGORIA AND T.GRUPO = F.GRUPO AND "
               "T.MODALIDADE = F.MODALIDADE AND T.ELEMENTO = F.ELEMENTO AND T.DESDOBRO = F.DESDOBRO "
               "LEFT JOIN TABACAO A ON A.PROJATIV = F.PROJATIV AND A.ACAO = F.ACAO "
               "WHERE F.EXTRA = 'N'") +
           FiltrosDoAnexo().fI + QStringLiteral(" ORDER BY F.PODER, F.ORGAO, F.UNIDADE, F.CFPRO, F.CATEC");
}

// Lists the items that belong to the chosen vínculo, or returns an empty string when none was
// chosen. The table has no alias here because fX names it DESDIS.
QString TFrmMen_Anexo_IV::SqlItensVinculo() const {
    const QString fX = FiltrosDoAnexo().fX;
    if (fX.isEmpty()) return {};
    return QStringLiteral("SELECT FICHA FROM DESDIS WHERE EXTRA = 'N'") + fX;
}

// The lookups of DM.CdsAnalitico (changes, commitments before and up to the period end) and
// its special credits, calculated so that items outside the vínculo can show zero.
void TFrmMen_Anexo_IV::PreparaCampos() {
    // The dataset is closed before fields are added. A field that already exists is left as it is,
    // so only the missing ones are created.
    ds::ClientDataset& a = dm().CdsAnalitico;
    a.close();
    auto busca = [&](const QString& nome, ds::ClientDataset& origem, const QString& resultado) {
        if (a.fieldIndex(nome) >= 0) return;
        ds::FieldDef f = ds::FieldDef::make(nome, ds::FieldType::Currency);
        f.kind = ds::FieldKind::Lookup;
        f.lookupDataset = &origem;
        f.keyFields = QStringLiteral("FICHA");
        f.lookupKeyFields = QStringLiteral("FICHA");
        f.lookupResultField = resultado;
        a.addField(f);
    };
    busca(QStringLiteral("ALTDO"), dm().CdsAltdo, QStringLiteral("ALTDO"));
    busca(QStringLiteral("REALIZADAANT"), dm().CdsRealizadaAnt, QStringLiteral("REALIZADAANT"));
    busca(QStringLiteral("REALIZADA"), dm().CdsRealizada, QStringLiteral("REALIZADA"));
    if (a.fieldIndex(QStringLiteral("CRED_ESP")) < 0) {
        ds::FieldDef f = ds::FieldDef::make(QStringLiteral("CRED_ESP"), ds::FieldType::Currency);
        f.kind = ds::FieldKind::Calculated;
        a.addField(f);
    }
}

void TFrmMen_Anexo_IV::SpeedButton1Click() {
    TDM& d = dm();
    const QStringList valores = {QStringLiteral("ORCAMENTARIO"), QStringLiteral("CRED_ESP"),
                                 QStringLiteral("TOTAL"),        QStringLiteral("MES"),
                                 QStringLiteral("REALIZADA"),    QStringLiteral("DIFERENCA")};
    const QStringList titulos = {QStringLiteral("Orçamentário"), QStringLiteral("Créditos Especiais"),
                                 QStringLiteral("Total"),        QStringLiteral("No Mês"),
                                 QStringLiteral("Realizada"),    QStringLiteral("Diferença")};
    LayoutAnexo l;
    l.pipeline = QStringLiteral("DbpAnalitico");
    l.rotuloTotal = QStringLiteral("Total Orçamentário");
    l.coresAlternadas = false;
    const double largura = 25;
    // The code column holds a functional code in the group headers.
    const double larguraCodigo = 28;
    // The description column takes what the others leave of the landscape width: 28 for the code
    // and 6 x 25 = 150 for the amounts, that is, the content width less 178. A wider amount column
    // therefore narrows the description.
    l.colunas = {Coluna(QStringLiteral("Categoria"), QStringLiteral("CATEC"), larguraCodigo),
                 Coluna(QStringLiteral("Especificação"), QStringLiteral("CATEGORIA"),
                        report::PageSetup{report::Paper::A4, report::Orientation::Landscape}.contentWidth() -
                            larguraCodigo - 6 * largura)};
    for (int i = 0; i < valores.size(); ++i)
        l.colunas.push_back(ColunaValor(titulos[i], valores[i], largura));

    report::Report& r = CriaRelatorio(l, d.CdsAnalitico);
    PreparaCabecalho(QStringLiteral("TCE MS - ANEXO IV - COMPARATIVO DA DESPESA AUTORIZADA COM A REALIZADA"));
    report::ReportDef& def = r.definition();
    const auto [xNome, wNome] = PosicaoColuna(l, QStringLiteral("CATEGORIA"));

    // Groups go from the outermost to the innermost, in the order of SqlAnalitico's ORDER BY. The
    // footer of the ORGAO group is created like the others but hidden, so its totals do not print.
    GrupoRelatorio g = adicionaGrupo(def, l, QStringLiteral("PODER"), QStringLiteral("Total Orgão"), valores);
    g.cabecalho->elements.push_back(campoCabecalho(QStringLiteral("PODER"), 0, larguraCodigo));
    g.cabecalho->elements.push_back(campoCabecalho(QStringLiteral("NPODER"), xNome, wNome));
    g = adicionaGrupo(def, l, QStringLiteral("ORGAO"), QStringLiteral("Total Unidade"), valores, false);
    g.cabecalho->elements.push_back(campoCabecalho(QStringLiteral("ORGAO"), 0, larguraCodigo));
    g.cabecalho->elements.push_back(campoCabecalho(QStringLiteral("NORGAO"), xNome, wNome));
    g = adicionaGrupo(def, l, QStringLiteral("CODLO"), QStringLiteral("Total Local"), valores);
    g.cabecalho->elements.push_back(campoCabecalho(QStringLiteral("CODLO"), 0, larguraCodigo));
    g.cabecalho->elements.push_back(campoCabecalho(QStringLiteral("UNIDADE"), xNome, wNome));
    g = adicionaGrupo(def, l, QStringLiteral("CFPRO"), QStringLiteral("Total Funcional (Projeto/Atividade)"),
                      valores);
    g.cabecalho->elements.push_back(campoCabecalho(QStringLiteral("CFPRO"), 0, xNome - 2 * FolgaColuna));
    // The label is created without text. Which of two fields it shows depends on the group's code,
    // so the handler bound below fills it each time the header is about to print.
    ElementDef titulo = elementoBanda(ElementKind::Label, QStringLiteral("ppTituloFuncional"), xNome, wNome);
    g.cabecalho->elements.push_back(titulo);
    g.cabecalho->beforePrint = QStringLiteral("ppGroupHeaderCFPROBeforePrint");
    r.handlers().bind(g.cabecalho->beforePrint, [](report::EventArgs& a) {
        if (ElementDef* e = a.context.element(QStringLiteral("ppTituloFuncional")))
            e->text = TituloFuncional(a.context.value(QStringLiteral("CFPRO")).toString(),
                                      a.context.value(QStringLiteral("ACAO")).toString(),
                                      a.context.value(QStringLiteral("PROJATIV")).toString());
    });

    // The lookups stay open while the report reads them.
    ds::ClientDataset* consultas[] = {&d.CdsRealizadaAnt, &d.CdsRealizada, &d.CdsAltdo, &d.CdsCredEsp};
    // The data module's dataset gets back its own fields and handler.
    d.CdsAnalitico.close();
    // Copied before PreparaCampos adds its lookups, so that the guard can restore the field list
    // as it was.
    const std::vector<ds::FieldDef> campos = d.CdsAnalitico.fieldDefs();
    // Set before the first query opens, so it also runs when one of them or the printing throws.
    // Putting the handler back matters as much as the fields: the one installed below captures
    // this form and must not stay on a dataset of the data module.
    const auto fecha = qScopeGuard([&d, consultas, campos] {
        d.CdsAnalitico.close();
        d.CdsAnalitico.clearFields();
        for (const ds::FieldDef& f : campos) d.CdsAnalitico.addField(f);
        d.CdsAnalitico.onCalcFields = &TDM::CalculaAnalitico;
        for (ds::ClientDataset* c : consultas) c->close();
        d.CdsAux.close();
    });
    const QString sqls[] = {SqlRealizadaAnt(), SqlRealizada(), SqlAltdo(), SqlCredEsp()};
    for (int i = 0; i < 4; ++i) {
        consultas[i]->close();
        consultas[i]->setCommandText(sqls[i]);
        consultas[i]->open();
    }

    // With a vínculo, items outside it show only what was committed against it.
    itensVinculo_.reset();
    const QString vinculo = SqlItensVinculo();
    if (!vinculo.isEmpty()) {
        QSet<int> itens;
        d.CdsAux.close();
        d.CdsAux.setCommandText(vinculo);
        d.CdsAux.open();
        for (d.CdsAux.first(); !d.CdsAux.eof(); d.CdsAux.next())
            itens.insert(d.CdsAux.fieldByName(QStringLiteral("FICHA")).asInteger());
        d.CdsAux.close();
        itensVinculo_ = itens;
    }

    PreparaCampos();
    // CRED_ESP is filled before TDM::CalculaAnalitico runs, so the common calculation finds it in
    // place. The correction for items outside the vínculo comes last, because it has to overwrite
    // the calculated amounts.
    d.CdsAnalitico.onCalcFields = [this](ds::ClientDataset& a) {
        const QVariant credito =
            dm().CdsCredEsp.lookup(QStringLiteral("FICHA"), a.fieldByName(QStringLiteral("FICHA")).value(),
                                   QStringLiteral("CREDESP"));
        // Like the other lookups, an item without special credits prints blank.
        if (const auto valor = report::toDecimal(credito))
            a.fieldByName(QStringLiteral("CRED_ESP")).setAsCurrency(*valor);
        TDM::CalculaAnalitico(a);
        if (itensVinculo_ && !itensVinculo_->contains(a.fieldByName(QStringLiteral("FICHA")).asInteger())) {
            const db::Decimal zero;
            for (const char* c : {"ORCAMENTARIO", "CRED_ESP", "TOTAL"})
                a.fieldByName(QString::fromLatin1(c)).setAsCurrency(zero);
            // With the authorised amounts cleared, the difference is what was committed with its
            // sign reversed: a REALIZADA of 150 gives -150.
            a.fieldByName(QStringLiteral("DIFERENCA"))
                .setAsCurrency(zero - a.fieldByName(QStringLiteral("REALIZADA")).asCurrency());
        }
    };
    d.CdsAnalitico.setCommandText(SqlAnalitico());
    // Opened last: the lookups and the calculation handler read the four sums, which are already
    // open by now.
    d.CdsAnalitico.open();
    Imprime();
}

// ---- annex VI

TFrmMen_Anexo_VI::TFrmMen_Anexo_VI(TDM& dm) : TFrmMensal(dm), DspRelatorioExtra(dm.Conexao) {
    // The extra-budget payments have their own dataset and provider, so their report does not
    // depend on CdsRelatorio.
    CdsRelatorioExtra.setProvider(&DspRelatorioExtra);
}

namespace {

// The payments of the period from VIEWVAPAG; `nomes` joins the table of the first NOME column.
QString SqlPagamentos(const QString& nomes, const QString& extra, const QString& inicio, const QString& fim,
                      const QString& filtros, const QString& ordem) {
    // A payment without a creditor row is still a payment of the month.
    return QStringLiteral(
               "SELECT F.PODER, P.NOME, V.NEMPG, V.TPEM, F.CFPRO, F.CATEC, F.CODLO, V.DTPAG, E.PROC, D.NOME, "
               "V.VAPAG FROM VIEWVAPAG V INNER JOIN DESDIS F ON F.FICHA = V.FICHA "
               "LEFT JOIN DESFOR D ON D.CODIF = V.CODIF INNER JOIN DESPES E ON E.PKEMP = V.PKEMP ") +
           nomes + QStringLiteral(" WHERE F.EXTRA = '") + extra + QStringLiteral("' AND V.DTPAG >= ") +
           inicio + QStringLiteral(" AND V.DTPAG <= ") + fim + filtros + ordem;
}

// Both variants are equally wide: the extra one splits the 114.3 of the creditor column into 60
// and 54.3 for the additional name. SqlPagamentos selects two columns called NOME, so the
// creditor, which comes second, is reached as NOME_1 and the joined name table as NOME. Reordering
// that SELECT would swap them.
LayoutAnexo LayoutPagamentos(bool extra) {
    LayoutAnexo l;
    l.rotuloTotal = QStringLiteral("Total Geral");
    l.coresAlternadas = false;
    if (extra) l.pipeline = QStringLiteral("DbpRelatorioExtra");
    l.colunas = {Coluna(QStringLiteral("Empenho"), QStringLiteral("NEMPG"), 17, FormatoEmpenho),
                 Coluna(QStringLiteral("Tipo"), QStringLiteral("TPEM"), 9),
                 Coluna(QStringLiteral("Local"), QStringLiteral("CODLO"), 16),
                 Coluna(QStringLiteral("Funcional Programática"), QStringLiteral("CFPRO"), 38),
                 Coluna(QStringLiteral("Categoria"), QStringLiteral("CATEC"), 22),
                 Coluna(QStringLiteral("Pagamento"), QStringLiteral("DTPAG"), 18, FormatoDataMensal),
                 Coluna(QStringLiteral("Processo"), QStringLiteral("PROC"), 22)};
    if (extra) {
        l.colunas.push_back(Coluna(QStringLiteral("Credor"), QStringLiteral("NOME_1"), 60));
        l.colunas.push_back(Coluna(QStringLiteral("DISCR"), QStringLiteral("NOME"), 54.3));
    } else {
        l.colunas.push_back(Coluna(QStringLiteral("Credor"), QStringLiteral("NOME_1"), 114.3));
    }
    l.colunas.push_back(ColunaValor(QStringLiteral("Valor Pago"), QStringLiteral("VAPAG"), 28));
    return l;
}

}  // namespace

// Ordinary payments, with PODER first in the sort because the report groups by it. Within a group
// they run by payment date and then by commitment number.
QString TFrmMen_Anexo_VI::Sql() const {
    return SqlPagamentos(QStringLiteral("LEFT JOIN TABPODER P ON P.PODER = F.PODER"), QStringLiteral("N"),
                         inicioSql(), fimSql(), Filtros(QStringLiteral("V"), QStringLiteral("F")),
                         QStringLiteral(" ORDER BY F.PODER, V.DTPAG, V.NEMPG "));
}

// Extra-budget payments (EXTRA = 'S'). Here NOME comes from the unit table, joined on all three
// parts of its key, and the sort starts with CODLO to match the group in ImprimeExtra.
QString TFrmMen_Anexo_VI::SqlExtra() const {
    return SqlPagamentos(QStringLiteral("LEFT JOIN TABUNIDADE P ON P.PODER = F.PODER AND P.ORGAO = F.ORGAO "
                                        "AND P.UNIDADE = F.UNIDADE"),
                         QStringLiteral("S"), inicioSql(), fimSql(),
                         Filtros(QStringLiteral("V"), QStringLiteral("F")),
                         QStringLiteral(" ORDER BY F.CODLO, V.DTPAG, V.NEMPG "));
}

void TFrmMen_Anexo_VI::SpeedButton1Click() {
    const LayoutAnexo l = LayoutPagamentos(false);
    report::Report& r =
        PreparaRelatorio(l, QStringLiteral("TCE MS - ANEXO VI - RELAÇÃO DOS EMPENHOS PAGOS POR SECRETARIA"));
    report::ReportDef& def = r.definition();
    // Consecutive payments of the same commitment show its number only on the first line. Because
    // the rows are sorted by date first, payments of one commitment on different days may be
    // separated by others and then show the number again.
    if (ElementDef* e = elementos::procura(def, QStringLiteral("ppCampoNEMPG"))) e->suppressRepeated = true;
    const GrupoRelatorio g =
        adicionaGrupo(def, l, QStringLiteral("PODER"), QStringLiteral("Total "), {QStringLiteral("VAPAG")});
    g.cabecalho->elements.push_back(campoCabecalho(QStringLiteral("PODER"), 0, 17));
    g.cabecalho->elements.push_back(campoCabecalho(QStringLiteral("NOME"), 17, 120));
    AbreEImprime(Sql());

    // Asked only after the first report has been through AbreEImprime, so the answer does not
    // affect the ordinary payments.
    if (ui::Dialogs::current().question(QStringLiteral("Atenção"),
                                        QStringLiteral("Imprimir também os pagamentos extra?"), true))
        ImprimeExtra();
}

// Goes through the steps of PreparaRelatorio and AbreEImprime by hand, because those work on
// CdsRelatorio and this report reads CdsRelatorioExtra.
void TFrmMen_Anexo_VI::ImprimeExtra() {
    const LayoutAnexo l = LayoutPagamentos(true);
    report::Report& r = CriaRelatorio(l, CdsRelatorioExtra);
    PreparaCabecalho(
        QStringLiteral("TCE MS - ANEXO VI - RELAÇÃO DOS EMPENHOS EXTRA ORÇAMENTÁRIOS PAGOS NO MÊS"));
    report::ReportDef& def = r.definition();
    if (ElementDef* e = elementos::procura(def, QStringLiteral("ppCampoNEMPG"))) e->suppressRepeated = true;
    const GrupoRelatorio g =
        adicionaGrupo(def, l, QStringLiteral("CODLO"), QStringLiteral("Total "), {QStringLiteral("VAPAG")});
    g.cabecalho->elements.push_back(campoCabecalho(QStringLiteral("PODER"), 0, 17));
    g.cabecalho->elements.push_back(campoCabecalho(QStringLiteral("NOME"), 17, 120));

    CdsRelatorioExtra.close();
    CdsRelatorioExtra.setCommandText(SqlExtra());
    CdsRelatorioExtra.open();
    // Closes the dataset after printing, and also if Imprime throws.
    const auto fecha = qScopeGuard([this] { CdsRelatorioExtra.close(); });
    Imprime();
}

// ---- cash-count statement

QString TextoMemoTermo() {
    return QStringLiteral(
        "Nesta data, em cumprimento à exigências legais do Egrégio Tribunal de Contas do Estado de Mato "
        "Grosso do Sul, o abaixo assinado, que o presente subscreve designado <nome>, do período contábil "
        "de <mes> de <ano>, tendo encontrado em moeda corrente do País, a quantia equivalente ao valor de :");
}

// Copies the text while replacing <ano>, <mes> and <nome>; the names are case-sensitive. Plain
// text gathers in `buffer` and moves to `linha` with the value of the next known marker. "de <mes>
// de <ano>." with Março and 2024 gives "de Março", then "de Março de 2024", and the final "." is
// added on return. Inserted values are not scanned again, so a "<" inside one stays as it is.
QString PreencheMarcadoresTermo(const QString& texto, const QString& ano, const QString& mes,
                                const QString& nome) {
    QString linha;
    QString buffer;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (texto.at(i) != u'<') {
            buffer += texto.at(i);
            continue;
        }
        const qsizetype fim = texto.indexOf(u'>', i + 1);
        // Without a closing ">" the rest of the text is taken as the marker name and the loop ends
        // there.
        const QString marcador = texto.mid(i + 1, fim < 0 ? -1 : fim - i - 1);
        i = fim < 0 ? texto.size() : fim;
        QString valor;
        if (marcador == QLatin1String("ano"))
            valor = ano;
        else if (marcador == QLatin1String("mes"))
            valor = mes;
        else if (marcador == QLatin1String("nome"))
            valor = nome;
        else
            continue;
        linha += buffer + valor;
        buffer.clear();
    }
    return linha + buffer;
}

// Gives the amount in figures followed by the same amount in words in parentheses. The value has
// to be set on `extenso` before its text is read, so the object passed in is left holding this
// balance.
QString SaldoPorExtenso(const db::Decimal& saldo, controls::TEvExtenso& extenso) {
    extenso.setValue(saldo);
    return report::formatNumber(saldo, QStringLiteral("R$,0.00")) + QStringLiteral(" (") + extenso.Text() +
           QLatin1Char(')');
}

TFrmMen_Termo::TFrmMen_Termo(TDM& dm) : TFrmMensal(dm) {
    // EXTENSO does not come from the query: the handler fills it from SALDO, and the bold memo of
    // the statement prints it. The field is added here, before the dataset is first opened.
    ds::FieldDef extenso = ds::FieldDef::make(QStringLiteral("EXTENSO"), ds::FieldType::String, 250);
    extenso.kind = ds::FieldKind::InternalCalc;
    CdsRelatorio.addField(extenso);
    CdsRelatorio.onCalcFields = [this](ds::ClientDataset& d) { CdsRelatorioCalcFields(d); };
}

void TFrmMen_Termo::CdsRelatorioCalcFields(ds::ClientDataset& d) {
    // SQL sums over no rows give null, so a period without matching entries arrives as one row
    // with a null SALDO. It is treated as zero and the statement still prints an amount.
    const ds::Field& saldo = d.fieldByName(QStringLiteral("SALDO"));
    d.fieldByName(QStringLiteral("EXTENSO"))
        .setAsString(SaldoPorExtenso(saldo.isNull() ? db::Decimal() : saldo.asCurrency(), EvExtenso));
}

// Credits less debits of all entries up to the last day of the period, so it is an accumulated
// balance and not the movement of the month. Having no GROUP BY, the query returns exactly one
// row, and the detail band with the statement text prints once.
QString TFrmMen_Termo::Sql() const {
    return QStringLiteral(
               "SELECT SUM(ORDCAI.CREDI) - SUM(ORDCAI.DEBIT) AS SALDO FROM ORDCAI "
               "INNER JOIN DESCON ON DESCON.CONTA = ORDCAI.CONTA "
               "WHERE DESCON.BALCO LIKE '3111%' AND ORDCAI.DTLAN <= ") +
           fimSql() + Filtros(QStringLiteral("DESCON"), QStringLiteral("DESCON"));
}

// The file name is appended directly, so the path from Retorna_Caminho has to end with a
// separator.
QString TFrmMen_Termo::ArquivoLeiaute() {
    return Retorna_Caminho(QStringLiteral("D")) + QStringLiteral("TERMO.LAY");
}

namespace {

// Scales positions and widths through all levels of children; heights, vertical positions and font
// sizes stay as they are.
void escalaHorizontal(ElementDef& e, double fator) {
    e.x *= fator;
    e.width *= fator;
    for (ElementDef& c : e.children) escalaHorizontal(c, fator);
}

// A text block that starts 6 high and may stretch when its text needs more lines.
ElementDef memo(ElementKind kind, const QString& nome, double y, double largura) {
    ElementDef e;
    e.kind = kind;
    e.name = nome;
    e.y = y;
    e.width = largura;
    e.height = 6;
    e.stretch = true;
    e.font.size = 11;
    return e;
}

}  // namespace

// Relies on DefinicaoAnexo supplying the page header, detail, summary and page footer bands: they
// are looked up and used without a test.
report::ReportDef TFrmMen_Termo::DefinicaoTermo() {
    // The header, the signature date and the three signature regions of the annex layout, on
    // A4 portrait.
    LayoutAnexo base;
    base.nome = QStringLiteral("Relatorio");
    base.coresAlternadas = false;
    report::ReportDef def = DefinicaoAnexo(base);
    // The landscape width must be read before the orientation changes, as it is the base of the
    // scale factor. With widths of, say, 280 and 200, an element at x 140 moves to 100.
    const double paisagem = def.page.contentWidth();
    def.page.orientation = report::Orientation::Portrait;
    const double largura = def.page.contentWidth();
    // Only the inherited elements are scaled. Those added further down are already sized for
    // portrait, so adding them before this loop would shrink them a second time.
    for (BandDef& b : def.bands)
        for (ElementDef& e : b.elements) escalaHorizontal(e, largura / paisagem);

    BandDef& cab = *def.findBand(BandKind::PageHeader);
    std::erase_if(cab.elements,
                  [](const ElementDef& e) { return e.name == QLatin1String("ppCaixaTitulos"); });
    cab.height = 27;
    // Never visible: the label only carries the text that replaces <nome>, and the print handler
    // of the memo looks it up by its name.
    ElementDef conta = elementoBanda(ElementKind::Label, QStringLiteral("CONTA"), 0, 30);
    conta.text = QStringLiteral("Caixa");
    conta.visible = false;
    cab.elements.push_back(conta);

    BandDef& det = *def.findBand(BandKind::Detail);
    det.height = 16;
    ElementDef texto = memo(ElementKind::Memo, QStringLiteral("PpMemo1"), 2, largura);
    texto.text = TextoMemoTermo();
    // The handler of this name is bound in SpeedButton1Click. A layout file has to keep the same
    // name for its markers to be filled.
    texto.onPrint = QStringLiteral("PpMemo1Print");
    det.elements.push_back(texto);
    ElementDef valor = memo(ElementKind::FieldMemo, QStringLiteral("ppDBMemoExtenso"), 9, largura);
    valor.field = QStringLiteral("EXTENSO");
    valor.font.bold = true;
    det.elements.push_back(valor);

    BandDef& res = *def.findBand(BandKind::Summary);
    res.height = 70;
    // Moves the signature regions down to make room for the two texts added after the loop, the
    // lower of which ends at 16 + 5 = 21. The children are shifted along with their region.
    const double deslocamento = 24;
    for (ElementDef& e : res.elements) {
        e.y += deslocamento;
        for (ElementDef& c : e.children) c.y += deslocamento;
    }
    ElementDef conferida = memo(ElementKind::Memo, QStringLiteral("ppMemoConferencia"), 2, largura);
    conferida.text = QStringLiteral(
        "A importância acima foi contada por mim, na presença dos Senhores(as) abaixo discriminados, que "
        "também assinam o presente, conferindo com o livro caixa existente na tesouraria.");
    res.elements.push_back(conferida);
    ElementDef verdade = elementoBanda(ElementKind::Label, QStringLiteral("ppPorSerVerdade"), 0, largura);
    verdade.y = 16;
    verdade.height = 5;
    verdade.font.size = 11;
    verdade.font.bold = false;
    verdade.text = QStringLiteral("Por ser verdade, firmamos o presente.");
    res.elements.push_back(verdade);

    // No print date in the footer: the page number only.
    BandDef& rod = *def.findBand(BandKind::PageFooter);
    std::erase_if(rod.elements, [](const ElementDef& e) { return e.name == QLatin1String("ppDataRodape"); });
    return def;
}

void TFrmMen_Termo::SpeedButton1Click() {
    LayoutAnexo l;
    report::Report& r = CriaRelatorio(l, CdsRelatorio);
    const QString arquivo = ArquivoLeiaute();
    // Any result other than Nada selects the file; the built-in definition is used only when
    // nothing was found. SaveAsTemplate is set in both branches, so a value from an earlier run
    // does not carry over.
    if (compartilhada::achado(arquivo) != compartilhada::Achado::Nada) {
        TemplateFileName = arquivo;
        SaveAsTemplate = true;
        r.setDefinition(report::loadTemplateFile(arquivo));
    } else {
        SaveAsTemplate = false;
        r.setDefinition(DefinicaoTermo());
    }
    // Must come after setDefinition, which replaces the definition the header texts are written
    // into.
    PreparaCabecalho(QStringLiteral("TCE MS - TERMO DE CONFERÊNCIA DE CAIXA"));
    // The statement never prints the date in the footer.
    report::ReportDef& def = r.definition();
    // Matters for a definition loaded from the file, which may still contain this element.
    // DefinicaoTermo has already removed it, and the search then finds nothing.
    if (ElementDef* e = elementos::procura(def, QStringLiteral("ppDataRodape"))) e->visible = false;

    const QString ano = dm().ExercicioAtual;
    // Skips the first four characters of the month text and trims the rest, so a text like "03 -
    // Março" yields "Março".
    const QString mes = controles().EdtMes.mid(4, 20).trimmed();
    // The year and month are captured by value, because the handler runs later, while the report
    // prints. If the layout has no CONTA label, the name falls back to "Caixa".
    r.handlers().bind(QStringLiteral("PpMemo1Print"), [ano, mes](report::EventArgs& a) {
        if (!a.text) return;
        const ElementDef* conta = a.context.element(QStringLiteral("CONTA"));
        *a.text = PreencheMarcadoresTermo(*a.text, ano, mes, conta ? conta->text : QStringLiteral("Caixa"));
    });
    AbreEImprime(Sql());
}

// ---- registration with the dispatcher

ORDAX_REGISTRA_FORMULARIO_ANEXO(TFrmMen_Anexo_IV)
ORDAX_REGISTRA_FORMULARIO_ANEXO(TFrmMen_Anexo_VI)
ORDAX_REGISTRA_FORMULARIO_ANEXO(TFrmMen_Termo)
