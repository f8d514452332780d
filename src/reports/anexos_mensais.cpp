/*
 * Builds the monthly annex reports and the three spending statements, from one month's date range
 * to the printed page. The dispatcher's choices enter through roda, which stores month, vínculo,
 * entity and fiscal year in members that the period and SQL builders read later. Each
 * SpeedButton1Click then describes its columns, has PreparaRelatorio create the report, adds
 * groups, sums and print handlers to the definition, and hands its Sql() to AbreEImprime. That
 * last step opens the shared dataset CdsRelatorio, lets CdsRelatorioAfterOpen set an index, prints
 * and closes. Changes to the definition therefore have to come after PreparaRelatorio and before
 * AbreEImprime.
 */
#include "reports/anexos_mensais.h"

#include "common/sql_filters.h"
#include "data/data_module.h"
#include "reports/elementos_relatorio.h"
#include "reports/registro_subanexo.h"

#include <QScopeGuard>

#include <memory>

using report::BandKind;
using report::ElementDef;
using report::ElementKind;
using report::HAlign;

// ---- period and filters

PeriodoMensal PeriodoDoMes(int mes, const QString& exercicio) {
    // A fiscal year that is not a number becomes 0, and QDate has no year 0, so both dates come
    // out invalid instead of raising an error.
    const int ano = exercicio.toInt();
    PeriodoMensal p;
    p.inicio = QDate(ano, mes, 1);
    // The last day is the day before the first of the next month, which takes care of leap years:
    // month 2 of 2024 gives 1 March minus one day, 29 February. December is set directly because
    // month 13 would make an invalid QDate.
    p.fim = mes > 11 ? QDate(ano, 12, 31) : QDate(ano, mes + 1, 1).addDays(-1);
    return p;
}

// Month first, as the SQL date literals here need it: 5 March 2024 becomes 03/05/2024. In Qt
// formats the capital MM is the month, while mm would be minutes. An invalid date gives an empty
// string.
QString DataSqlMensal(const QDate& data) {
    return data.toString(QStringLiteral("MM/dd/yyyy"));
}

// An empty code or "0" means no restriction and adds nothing. Otherwise the fragment starts with "
// AND ", so it can only be appended to SQL that already has a condition. The comparison is exact;
// roda trims the code beforehand so that a padded "0" still counts as no restriction.
QString CondicaoEmpresaMensal(const QString& alias, const QString& CodEMP) {
    if (CodEMP.isEmpty() || CodEMP == QLatin1String("0")) return {};
    return QStringLiteral(" AND ") + alias + QStringLiteral(".EMPRESA = ") + TextoSql(CodEMP);
}

// Months count from 1 and the table from 0, so 3 reads nomes[2], MARÇO. Numbers outside 1 to 12
// return an empty string instead of reading past the table. The names are decoded as UTF-8 because
// of the Ç.
QString NomeMesMaiusculo(int mes) {
    static const char* const nomes[] = {"JANEIRO",  "FEVEREIRO", "MARÇO",    "ABRIL",
                                        "MAIO",     "JUNHO",     "JULHO",    "AGOSTO",
                                        "SETEMBRO", "OUTUBRO",   "NOVEMBRO", "DEZEMBRO"};
    if (mes < 1 || mes > 12) return {};
    return QString::fromUtf8(nomes[mes - 1]);
}

// 2006 still gets the FUNDEF title and 2007 is the first year with FUNDEB. A year that does not
// convert counts as 0 and so falls on the FUNDEF side.
QString TituloFundef(const QString& exercicio) {
    return exercicio.toInt() > 2006
               ? QStringLiteral("TCE MS - DEMONSTRATIVO DA APLICAÇÃO DO FUNDEB - Lei 11.494/07")
               : QStringLiteral("TCE MS - DEMONSTRATIVO DA APLICAÇÃO DO FUNDEF - Lei 9424/96");
}

// The three leading blanks are part of the match: "   5 - X" is marked, "5 - X" is not. Trimming
// or re-indenting NOME before this test would make the percent signs disappear.
bool MarcaPercentualFundef(const QString& nome) {
    return nome.left(4) == QLatin1String("   5");
}

// ---- layout helpers of the monthly forms

namespace {

// Bold unless the caller says otherwise. The vertical position is left as elementoBanda sets it,
// so callers that need another one change y on the returned element.
ElementDef texto(const QString& nome, const QString& t, double x, double w, HAlign a = HAlign::Left,
                 bool negrito = true) {
    ElementDef e = elementos::elementoBanda(ElementKind::Label, nome, x, w, a);
    e.text = t;
    e.font.bold = negrito;
    return e;
}

using elementos::somaBanda;

// A group on `campo` with its header and footer bands (empty, to be filled); returns the names
// of the sums of `somados` reset by the group (look-ahead ones for header totals).
QStringList adicionaGrupo(report::ReportDef& def, const QString& campo, bool cabecalho, bool rodape,
                          const QStringList& somados, bool antecipado) {
    // The bands are tied to the group by this name. Callers later fetch them as "Grupo" plus the
    // field and dereference the result unchecked, so the naming and the cabecalho and rodape flags
    // must agree with those lookups.
    const QString grupo = AdicionaGrupo(def, campo).name;
    if (cabecalho)
        def.addBand(BandKind::GroupHeader, 5, grupo).name = QStringLiteral("ppGroupHeader") + campo;
    if (rodape) def.addBand(BandKind::GroupFooter, 5, grupo).name = QStringLiteral("ppGroupFooter") + campo;
    QStringList nomes;
    // One name is added per summed field, in the same order, because colocaSomas pairs fields and
    // sums by index.
    for (const QString& s : somados) nomes << AdicionaSomaGrupo(def, campo, s, antecipado);
    return nomes;
}

// Sums of a group placed under their columns.
void colocaSomas(report::BandDef& banda, const LayoutAnexo& layout, const QStringList& campos,
                 const QStringList& variaveis) {
    // variaveis needs at least as many entries as campos, and each field must be a column of the
    // layout, since its position and width are taken from there.
    for (int i = 0; i < campos.size(); ++i) {
        const auto [x, w] = PosicaoColuna(layout, campos[i]);
        banda.elements.push_back(somaBanda(variaveis[i], x, w));
    }
}

// Display format of the date columns, day first, unlike the month-first text that DataSqlMensal
// produces for the SQL.
const QString FormatoData = QStringLiteral("dd/mm/yyyy");

}  // namespace

// ---- common part

TFrmMensal::TFrmMensal(TDM& dm) : TFrmRelatorioAnexo(dm), DspRelatorio(dm.Conexao) {
    // The provider stays attached for the life of the form; each run changes only the command text
    // and the parameters of the dataset.
    CdsRelatorio.setProvider(&DspRelatorio);
}

void TFrmMensal::roda(const ParametrosAnexos& parametros, const ContextoAnexos& contexto) {
    // The dispatcher's tag is the month number here: periodo() passes it straight to PeriodoDoMes.
    Tag = contexto.Tag;
    vinGrupo_ = contexto.VinGrupo;
    vinCodigo_ = contexto.VinCodigo;
    // Trimmed because the later tests for an empty code and for "0" compare the whole string.
    codEmp_ = parametros.CodEMP.trimmed();
    exercicio_ = dm().ExercicioAtual;
    // The monthly forms read only the entity code: a group prints as the consolidated scope.
    ParametrosAnexos p = parametros;
    // Works on the copy, so the dispatcher's own parameters keep their list of entities.
    p.CodEMPRESAS.clear();
    imprime(p, ControlesDoDespachante(contexto));
}

PeriodoMensal TFrmMensal::periodo() const {
    return PeriodoDoMes(Tag, exercicio_);
}

// The quotes are included, so the result goes into the SQL as a complete literal: for March 2024
// it is '03/01/2024', and fimSql gives '03/31/2024'.
QString TFrmMensal::inicioSql() const {
    return QLatin1Char('\'') + DataSqlMensal(periodo().inicio) + QLatin1Char('\'');
}

QString TFrmMensal::fimSql() const {
    return QLatin1Char('\'') + DataSqlMensal(periodo().fim) + QLatin1Char('\'');
}

// The leading :: is required. Without it the lookup would stop at this one-argument member and the
// three-argument call would not compile.
QString TFrmMensal::RETORNA_FILTRO(const QString& alias) const {
    return ::RETORNA_FILTRO(alias, vinGrupo_, vinCodigo_);
}

// Two aliases, because the vínculo and the entity may be columns of different tables: annex V
// takes the vínculo from the commitment (E) and the entity from the budget line (F). The result
// continues an existing WHERE.
QString TFrmMensal::Filtros(const QString& aliasVinculo, const QString& aliasEmpresa) const {
    return RETORNA_FILTRO(aliasVinculo) + CondicaoEmpresaMensal(aliasEmpresa, codEmp_);
}

// Returns the report so that the caller can still add bands, sums and handlers to its definition
// before printing.
report::Report& TFrmMensal::PreparaRelatorio(const LayoutAnexo& layout, const QString& titulo) {
    report::Report& r = CriaRelatorio(layout, CdsRelatorio);
    PreparaCabecalho(titulo);
    return r;
}

// The dataset is closed before its command changes, so a result left open by an earlier run is not
// reused.
void TFrmMensal::AbreEImprime(const QString& sql) {
    CdsRelatorio.close();
    CdsRelatorio.setCommandText(sql);
    CdsRelatorio.open();
    // Closes the dataset on every way out, including an exception thrown while indexing or
    // printing.
    const auto fecha = qScopeGuard([this] { CdsRelatorio.close(); });
    // Called explicitly between opening and printing. Forms whose SQL has no ORDER BY choose their
    // index here, and the groups and suppressed repeats depend on that order.
    CdsRelatorioAfterOpen();
    Imprime();
}

// ---- annex V

QString TFrmMen_Anexo_V::Sql() const {
    // A commitment without a creditor is still a commitment issued: the creditor is optional.
    return QStringLiteral(
               "SELECT E.NEMPG, E.TPEM, E.DATAE, F.CFPRO, F.CATEC, D.NOME, E.VADEM FROM DESPES E "
               "INNER JOIN DESDIS F ON F.FICHA = E.FICHA LEFT JOIN DESFOR D ON D.CODIF = E.CODIF "
               "WHERE F.EXTRA = 'N' AND E.DATAE >= ") +
           inicioSql() + QStringLiteral(" AND E.DATAE <= ") + fimSql() +
           Filtros(QStringLiteral("E"), QStringLiteral("F")) + QStringLiteral(" ORDER BY E.DATAE, E.NEMPG ");
}

void TFrmMen_Anexo_V::SpeedButton1Click() {
    LayoutAnexo l;
    l.rotuloTotal = QStringLiteral("Total de Empenhos Emitidos");
    l.colunas = {Coluna(QStringLiteral("Empenho"), QStringLiteral("NEMPG"), 18, FormatoEmpenho),
                 Coluna(QStringLiteral("Tipo"), QStringLiteral("TPEM"), 10),
                 Coluna(QStringLiteral("Data"), QStringLiteral("DATAE"), 20, FormatoData),
                 Coluna(QStringLiteral("Funcional Programática"), QStringLiteral("CFPRO"), 42),
                 Coluna(QStringLiteral("Categoria"), QStringLiteral("CATEC"), 25),
                 Coluna(QStringLiteral("Credor"), QStringLiteral("NOME"), 119),
                 ColunaValor(QStringLiteral("Valor"), QStringLiteral("VADEM"), 30)};
    report::Report& r =
        PreparaRelatorio(l, QStringLiteral("TCE MS - ANEXO V - RELAÇÃO DOS EMPENHOS EMITIDOS"));
    // Column elements are looked up as "ppCampo" plus the field name, so they exist only after
    // PreparaRelatorio. Equal numbers on the same day are adjacent because the SQL sorts by date
    // and then by number.
    if (ElementDef* e = elementos::procura(r.definition(), QStringLiteral("ppCampoNEMPG")))
        e->suppressRepeated = true;
    LigaCoresAlternadas(true);
    AbreEImprime(Sql());
}

// ---- annex VII

QString TFrmMen_Anexo_VII::Sql() const {
    // ORDER BY 1, 2, 3 refers to positions in the select list: month, date, commitment number. The
    // month must lead so that the rows of one GrupoMES stay together; inserting a column before
    // these three would change the sort. CALCULA_APAGAR receives only the last day of the period,
    // not the first.
    return QStringLiteral(
               "SELECT EXTRACT(MONTH FROM E.DATAE) AS MES, E.DATAE, V.NEMPG, E.TPEM, F.CODLO, F.CFPRO, "
               "V.CATEC, E.PROC, D.NOME, V.PROCESSADO, V.NPROCESSADO, V.APAGAR FROM CALCULA_APAGAR(") +
           fimSql() +
           QStringLiteral(
               ") V INNER JOIN DESDIS F ON F.FICHA = V.FICHA INNER JOIN DESPES E ON E.PKEMP = V.PKEMP "
               "LEFT JOIN DESFOR D ON D.CODIF = E.CODIF WHERE F.EXTRA = 'N'") +
           Filtros(QStringLiteral("V"), QStringLiteral("F")) + QStringLiteral(" ORDER BY 1, 2, 3 ");
}

void TFrmMen_Anexo_VII::SpeedButton1Click() {
    LayoutAnexo l;
    l.rotuloTotal = QStringLiteral("Total Geral");
    l.colunas = {Coluna(QStringLiteral("Empenho"), QStringLiteral("NEMPG"), 16, FormatoEmpenho),
                 Coluna(QStringLiteral("Tipo"), QStringLiteral("TPEM"), 9),
                 Coluna(QStringLiteral("Local"), QStringLiteral("CODLO"), 16),
                 Coluna(QStringLiteral("Funcional Programática"), QStringLiteral("CFPRO"), 38),
                 Coluna(QStringLiteral("Categoria"), QStringLiteral("CATEC"), 22),
                 Coluna(QStringLiteral("Data"), QStringLiteral("DATAE"), 18, FormatoData),
                 Coluna(QStringLiteral("Processo"), QStringLiteral("PROC"), 18),
                 Coluna(QStringLiteral("Credor"), QStringLiteral("NOME"), 73),
                 ColunaValor(QStringLiteral("Não Processado"), QStringLiteral("NPROCESSADO"), 25),
                 ColunaValor(QStringLiteral("Processado"), QStringLiteral("PROCESSADO"), 24),
                 ColunaValor(QStringLiteral("A Pagar"), QStringLiteral("APAGAR"), 25)};
    // This title is provisional: it is replaced further down by the one that ends in the fiscal
    // year.
    report::Report& r = PreparaRelatorio(
        l, QStringLiteral("TCE MS - ANEXO VII - RELAÇÃO DOS EMPENHOS A SEREM PAGOS NO ANO DE:"));
    report::ReportDef& def = r.definition();
    if (ElementDef* e = elementos::procura(def, QStringLiteral("ppCampoNEMPG"))) e->suppressRepeated = true;

    const QStringList somados = {QStringLiteral("NPROCESSADO"), QStringLiteral("PROCESSADO"),
                                 QStringLiteral("APAGAR")};
    // The sums are not look-ahead ones, since they print in the footer, after the rows of the
    // month have been counted.
    const QStringList somas = adicionaGrupo(def, QStringLiteral("MES"), true, true, somados, false);
    report::BandDef& cab = *def.findBand(BandKind::GroupHeader, QStringLiteral("GrupoMES"));
    // Left empty here; the month is known only while printing, when the handler fills it from the
    // current row.
    cab.elements.push_back(texto(QStringLiteral("ppNomeMes"), {}, 0, 80));
    // The band stores only the name of its event, and bind attaches the code to that same name.
    // Reusing the field for the binding keeps the two from drifting apart.
    cab.beforePrint = QStringLiteral("ppGroupHeaderMESBeforePrint");
    report::BandDef& rod = *def.findBand(BandKind::GroupFooter, QStringLiteral("GrupoMES"));
    // The label runs from the left edge to 2 units before the first summed column and is
    // right-aligned, so it ends next to the figures. somados[0] must therefore be the leftmost of
    // the summed columns.
    rod.elements.push_back(
        texto(QStringLiteral("ppTotalMes"), {}, 0, PosicaoColuna(l, somados[0]).first - 2, HAlign::Right));
    rod.beforePrint = QStringLiteral("ppGroupFooterMESBeforePrint");
    colocaSomas(rod, l, somados, somas);
    // Reads MES from the row being printed, so the header and footer of a group name the same
    // month. The handlers hold their own copy of this function.
    auto mesDaLinha = [](report::EventArgs& a) {
        return NomeMesMaiusculo(a.context.value(QStringLiteral("MES")).toInt());
    };
    r.handlers().bind(cab.beforePrint, [mesDaLinha](report::EventArgs& a) {
        if (ElementDef* e = a.context.element(QStringLiteral("ppNomeMes"))) e->text = mesDaLinha(a);
    });
    // For month 3 the footer reads "TOTAL A SEREM PAGOS EM MARÇO:".
    r.handlers().bind(rod.beforePrint, [mesDaLinha](report::EventArgs& a) {
        if (ElementDef* e = a.context.element(QStringLiteral("ppTotalMes")))
            e->text = QStringLiteral("TOTAL A SEREM PAGOS EM ") + mesDaLinha(a) + QLatin1Char(':');
    });
    // The title with the fiscal year, on the preview and on every other device alike.
    const QString titulo =
        QStringLiteral("RELAÇÃO DOS EMPENHOS A SEREM PAGOS NO ANO DE ") + dm().ExercicioAtual;
    if (ElementDef* e = elementos::procura(def, QStringLiteral("ppTitulo1"))) e->text = titulo;
    def.title = titulo;
    def.previewCreated = QStringLiteral("RelatorioPreviewFormCreate");
    // The title is captured by value, so the handler does not depend on a local variable of this
    // method.
    r.handlers().bind(def.previewCreated, [titulo](report::EventArgs& a) {
        if (ElementDef* e = a.context.element(QStringLiteral("ppTitulo1"))) e->text = titulo;
    });
    AbreEImprime(Sql());
}

// ---- annex VIII

QString TFrmMen_Anexo_VIII::Sql() const {
    // One branch of the UNION: its ID, the extra condition that selects its rows, and the SQL
    // expressions for the three amount columns and for IE.
    struct Parte {
        const char* id;
        const char* condicao;
        const char* sup;
        const char* esp;
        const char* canc;
        const char* ie;
    };
    // The conditions exclude each other, so an alteration appears at most once. VALOR -500 with IE
    // 1 goes to branch 1 and prints 500 as a cancellation, the sign being turned. VALOR 500 goes
    // to branch 2 as a supplement when DOTAC is 1000, and to branch 3 as a special credit when
    // DOTAC is 0. A VALOR of zero matches no branch.
    static const Parte partes[] = {
        {"1", "D.VALOR < 0 AND D.IE < 5", "0", "0", "-D.VALOR", "0"},
        {"2", "D.VALOR > 0 AND F.DOTAC <> 0", "D.VALOR", "0", "0", "D.IE"},
        {"3", "D.VALOR > 0 AND F.DOTAC = 0", "0", "D.VALOR", "0", "D.IE"},
    };
    // Gives the constant 0 and the real amounts the same numeric type, so that the branches of the
    // UNION agree column by column.
    const auto valor = [](const char* v) {
        return QStringLiteral("CAST(") + QString::fromLatin1(v) + QStringLiteral(" AS NUMERIC(15,2))");
    };
    QStringList sqls;
    for (const Parte& p : partes)
        sqls << QStringLiteral("SELECT ") + QString::fromLatin1(p.id) +
                    QStringLiteral(
                        " AS ID, D.DECRETO, D.FICHA, D.DTLAN, F.CODLO, O.NOME AS NORGAO, "
                        "U.NOME AS UNIDADE, F.CFPRO, F.CATEC, T.NOME, ") +
                    valor(p.sup) + QStringLiteral(" AS SUPLEMENTACAO, ") + valor(p.esp) +
                    QStringLiteral(" AS ESPECIAL, ") + valor(p.canc) +
                    QStringLiteral(" AS CANCELAMENTO, CAST(") + QString::fromLatin1(p.ie) +
                    QStringLiteral(
                        " AS INTEGER) AS IE FROM DESALD D INNER JOIN DESDIS F ON F.FICHA = D.FICHA "
                        "LEFT JOIN TABCATEC T ON T.CATEC = F.CATEC "
                        "LEFT JOIN TABORGAO O ON O.PODER = F.PODER AND O.ORGAO = F.ORGAO "
                        "LEFT JOIN TABUNIDADE U ON U.PODER = F.PODER AND U.ORGAO = F.ORGAO AND U.UNIDADE = "
                        "F.UNIDADE "
                        "WHERE D.DTLAN >= ") +
                    inicioSql() + QStringLiteral(" AND D.DTLAN <= ") + fimSql() + QStringLiteral(" AND ") +
                    QString::fromLatin1(p.condicao) + Filtros(QStringLiteral("F"), QStringLiteral("F"));
    // UNION ALL keeps rows that happen to be identical; a plain UNION would merge them and lower
    // the totals. No ORDER BY is added, as the index set in CdsRelatorioAfterOpen does the
    // sorting.
    return sqls.join(QStringLiteral(" UNION ALL "));
}

void TFrmMen_Anexo_VIII::SpeedButton1Click() {
    LayoutAnexo l;
    l.rotuloTotal = QStringLiteral("Total Geral");
    l.colunas = {Coluna(QStringLiteral("Decreto"), QStringLiteral("DECRETO"), 14),
                 Coluna(QStringLiteral("Data"), QStringLiteral("DTLAN"), 17, FormatoData),
                 Coluna(QStringLiteral("Local"), QStringLiteral("CODLO"), 14),
                 Coluna(QStringLiteral("Órgão"), QStringLiteral("NORGAO"), 30),
                 Coluna(QStringLiteral("Unidade"), QStringLiteral("UNIDADE"), 30),
                 Coluna(QStringLiteral("Funcional Programática"), QStringLiteral("CFPRO"), 26),
                 Coluna(QStringLiteral("Categoria"), QStringLiteral("CATEC"), 19),
                 Coluna(QStringLiteral("Descrição"), QStringLiteral("NOME"), 34),
                 ColunaValor(QStringLiteral("Suplementação"), QStringLiteral("SUPLEMENTACAO"), 24),
                 ColunaValor(QStringLiteral("Especial"), QStringLiteral("ESPECIAL"), 22),
                 Coluna(QStringLiteral("ExtraOrdinários"), QStringLiteral("EXTRAORDINARIO"), 24),
                 ColunaValor(QStringLiteral("Cancelamento"), QStringLiteral("CANCELAMENTO"), 22),
                 Coluna(QStringLiteral("CO"), QStringLiteral("IE"), 6, {}, HAlign::Center)};
    report::Report& r =
        PreparaRelatorio(l, QStringLiteral("TCE MS - ANEXO VIII - RELAÇÃO DAS ALTERAÇÕES ORÇAMENTÁRIAS"));
    report::ReportDef& def = r.definition();
    if (ElementDef* e = elementos::procura(def, QStringLiteral("ppCampoDECRETO"))) e->suppressRepeated = true;
    // The extraordinary credits column has no data.
    if (ElementDef* e = elementos::procura(def, QStringLiteral("ppCampoEXTRAORDINARIO"))) e->visible = false;
    // IE 0 of the cancellations prints as 0: the code of the resource the legend explains.
    report::BandDef& res = *def.findBand(BandKind::Summary);
    // The legend goes into the summary band, so it prints once at the end, across the full content
    // width and not bold.
    ElementDef legenda =
        texto(QStringLiteral("ppLegenda"),
              QStringLiteral("Código Recursos: 1-Anulação  2-Excesso  3-Superavit Financeiro  "
                             "4-Operações de Crédito  5-Superavit de Previsão"),
              0, def.page.contentWidth(), HAlign::Left, false);
    legenda.y = 5;
    res.elements.push_back(legenda);
    AbreEImprime(Sql());
}

// Sorts by kind of alteration first (cancellations, supplements, specials) and by decree within
// each kind. This puts rows of the same decree together, which the suppressed repeats of the
// DECRETO column rely on.
void TFrmMen_Anexo_VIII::CdsRelatorioAfterOpen() {
    CdsRelatorio.setIndexFieldNames(QStringLiteral("ID;DECRETO"));
}

// ---- annex III and the local revenues table

namespace {

// The order matters: the column titles, the columns and the group sums of annex III are matched to
// this list by index. The list is static, so the returned reference stays valid.
const QStringList& CamposReceita() {
    static const QStringList campos = {QStringLiteral("ORCADA_ATUAL"), QStringLiteral("ANTERIOR"),
                                       QStringLiteral("MES"),          QStringLiteral("ATUAL"),
                                       QStringLiteral("DIF_MAIS"),     QStringLiteral("DIF_MENOS")};
    return campos;
}

// Stops at the first amount that is not zero. Values the context cannot supply are skipped, so a
// row with no valid amount at all also counts as zero.
bool linhaZerada(report::ReportContext& c) {
    for (const QString& f : CamposReceita()) {
        const QVariant v = c.value(f);
        if (v.isValid() && !v.value<db::Decimal>().isZero()) return false;
    }
    return true;
}

}  // namespace

QString TFrmMen_Anexo_III::Sql() const {
    // Elsewhere this filter is appended after a WHERE condition, so its text continues one. Here
    // it follows the ON of an inner join, where an added condition selects the same rows as a
    // WHERE would.
    const QString v = RETORNA_FILTRO(QStringLiteral("RECDIS"));
    QString e;
    // There is no fixed WHERE in this query: the entity condition continues the vínculo filter
    // with AND when there is one, and opens its own WHERE otherwise.
    if (CodEMP() != QLatin1String("0") && !CodEMP().isEmpty())
        e = (v.trimmed().isEmpty() ? QStringLiteral(" WHERE RECDIS.EMPRESA = '")
                                   : QStringLiteral(" AND RECDIS.EMPRESA = '")) +
            CodEMP() + QLatin1Char('\'');
    return QStringLiteral("SELECT A.* FROM RECEITA_NIVEL(") + inicioSql() + QLatin1Char(',') + fimSql() +
           QStringLiteral(") A INNER JOIN RECDIS ON RECDIS.FICHA=A.FICHA ") + v + e;
}

QString TFrmMen_Anexo_rendas_Locais::Sql() const {
    QStringList prefixos;
    // Prefixes of the full code N7: "111" takes in every code that starts with those digits, while
    // "1130.04" narrows 1130 to one branch, so its point must match the way codes are written.
    for (const char* p : {"111", "112", "1911", "1931", "1932", "1220", "1390", "1990", "1130.04"})
        prefixos << QStringLiteral("N7 LIKE '") + QString::fromLatin1(p) + QStringLiteral("%'");
    // The parentheses around the prefixes are needed. AND binds tighter than OR, so without them
    // the filters added at the end would restrict only the last prefix.
    return QStringLiteral("SELECT A.* FROM RECEITA_NIVEL(") + inicioSql() + QLatin1Char(',') + fimSql() +
           QStringLiteral(") A INNER JOIN RECDIS ON RECDIS.FICHA=A.FICHA WHERE (") +
           prefixos.join(QStringLiteral(" OR ")) + QLatin1Char(')') +
           Filtros(QStringLiteral("RECDIS"), QStringLiteral("RECDIS"));
}

// Serves both annex III and the local revenues table; rendasLocais() decides the columns, the
// title, the group levels and whether headers carry totals.
void TFrmMen_Anexo_III::SpeedButton1Click() {
    const bool rendas = rendasLocais();
    LayoutAnexo l;
    l.rotuloTotal = QStringLiteral("TOTAL GERAL");
    l.coresAlternadas = false;
    // Without the Ficha column the name takes over its 16 units (88 + 16 = 104), so the column
    // widths add up to 283 in both variants.
    l.colunas = {Coluna(QStringLiteral("Código"), QStringLiteral("N7"), 26),
                 Coluna(QStringLiteral("Especificação"), QStringLiteral("NOME7"), rendas ? 104 : 88)};
    if (!rendas)
        l.colunas.push_back(
            Coluna(QStringLiteral("Ficha"), QStringLiteral("FICHA"), 16, QStringLiteral("#00000")));
    // Must stay in the order of CamposReceita(), because title and field are paired by index in
    // the loop below.
    const QStringList titulos = {QStringLiteral("Orçada"),    QStringLiteral("Anterior"),
                                 QStringLiteral("No Mês"),    QStringLiteral("Até o Mês"),
                                 QStringLiteral("Para Mais"), QStringLiteral("Para Menos")};
    for (int i = 0; i < CamposReceita().size(); ++i)
        l.colunas.push_back(ColunaValor(titulos[i], CamposReceita()[i], 25.5));
    report::Report& r = PreparaRelatorio(
        l, rendas ? QStringLiteral("TCE MS - QUADRO DE RENDAS LOCAIS")
                  : QStringLiteral("TCE MS - ANEXO III - COMPARATIVO DA RECEITA ORÇADA COM A ARRECADADA"));
    report::ReportDef& def = r.definition();

    // Groups by the levels of the code; headers show code, name and (annex III) the group's
    // totals, computed ahead.
    const QStringList niveis =
        rendas ? QStringList{QStringLiteral("3"), QStringLiteral("4")}
               : QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                             QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")};
    const auto [xNome, wNome] = PosicaoColuna(l, QStringLiteral("NOME7"));
    for (const QString& n : niveis) {
        const QString campo = QStringLiteral("N") + n;
        // Level 6 gets a group but no header band, so the loop goes on to the next level before
        // looking one up.
        const bool cabecalho = n != QLatin1String("6");
        // The totals are look-ahead ones because they print in the header, before the rows they
        // add up.
        const QStringList somas =
            adicionaGrupo(def, campo, cabecalho, false, rendas ? QStringList() : CamposReceita(), true);
        if (!cabecalho) continue;
        report::BandDef& cab = *def.findBand(BandKind::GroupHeader, QStringLiteral("Grupo") + campo);
        // The group's code and name use the positions of the N7 and NOME7 columns, so headers line
        // up with the detail rows.
        cab.elements.push_back(elementos::campoBanda(QStringLiteral("ppCodigo") + campo, campo, 0,
                                                     PosicaoColuna(l, QStringLiteral("N7")).second));
        cab.elements.push_back(elementos::campoBanda(QStringLiteral("ppNome") + campo,
                                                     QStringLiteral("NOME") + n, xNome, wNome));
        if (!rendas) colocaSomas(cab, l, CamposReceita(), somas);
    }
    if (rendas) {
        // The level-4 header only when the code differs from its level-3 code.
        report::BandDef& cab4 = *def.findBand(BandKind::GroupHeader, QStringLiteral("GrupoN4"));
        cab4.beforePrint = QStringLiteral("ppGroupHeaderN4BeforePrint");
        const QString banda = cab4.name;
        // When N3 and N4 hold the same code, the level-4 header would only repeat the line above
        // it. The visibility is set in both directions each time, so a hidden header comes back
        // for the next group that differs.
        r.handlers().bind(cab4.beforePrint, [banda](report::EventArgs& a) {
            if (report::BandDef* b = a.context.band(banda))
                b->visible = a.context.value(QStringLiteral("N4")).toString() !=
                             a.context.value(QStringLiteral("N3")).toString();
        });
    }
    // Rows whose six amounts are all zero are hidden; the totals still count them.
    report::BandDef& det = *def.findBand(BandKind::Detail);
    det.beforePrint = det.name + QStringLiteral("BeforePrint");
    const QString detalhe = det.name;
    r.handlers().bind(det.beforePrint, [detalhe](report::EventArgs& a) {
        if (report::BandDef* b = a.context.band(detalhe)) b->visible = !linhaZerada(a.context);
    });

    // CdsRelatorioAfterOpen adds an index named INDICE on each run; clearing the definitions first
    // keeps a second run from adding the same name again.
    CdsRelatorio.clearIndexDefs();
    AbreEImprime(Sql());
}

// The groups follow the full revenue code.
void TFrmMen_Anexo_III::CdsRelatorioAfterOpen() {
    // The SQL has no ORDER BY, so this index supplies the order. Without it the rows of one level
    // could be scattered and its group header would print more than once.
    ds::IndexDef indice;
    indice.name = QStringLiteral("INDICE");
    indice.fields = QStringLiteral("N7");
    CdsRelatorio.addIndex(indice);
    CdsRelatorio.setIndexName(QStringLiteral("INDICE"));
}

// ---- spending statements

QString TFrmDemonstrativoAplicacao::Sql() const {
    // Fundef leaves the switch and uses the return at the end, so the function has a result on
    // every path. The period goes in as the parameters INICIO and FIM, not as literals.
    switch (tipo_) {
        case Tipo::Saude:
            return QStringLiteral("SELECT * FROM SAUDE_MS(:INICIO,:FIM)");
        case Tipo::Ensino:
            return QStringLiteral("SELECT * FROM ENSINO_MS(:INICIO,:FIM)");
        case Tipo::Fundef:
            break;
    }
    return QStringLiteral("SELECT * FROM FUNDEF_MS(:INICIO,:FIM)");
}

void TFrmDemonstrativoAplicacao::SpeedButton1Click() {
    const bool fundef = tipo_ == Tipo::Fundef;
    LayoutAnexo l;
    l.coresAlternadas = false;
    l.colunas = {Coluna(QStringLiteral("Código"), QStringLiteral("CODIGO"), 30),
                 Coluna(fundef ? QStringLiteral("Liquidada") : QStringLiteral("Especificação"),
                        QStringLiteral("NOME"), 200),
                 Coluna(fundef ? QStringLiteral("VALOR R$") : QStringLiteral("Valor"),
                        QStringLiteral("ATUAL"), 40, FormatoValor, HAlign::Right)};
    QString titulo;
    switch (tipo_) {
        case Tipo::Saude:
            titulo = QStringLiteral("TCE MS - APLICAÇÃO NA SAÚDE - E.C. 29");
            break;
        case Tipo::Ensino:
            titulo = QStringLiteral("TCE MS - APLICAÇÃO NO ENSINO - Art. 212 C.F.");
            break;
        case Tipo::Fundef:
            titulo = TituloFundef(dm().ExercicioAtual);
            break;
    }
    report::Report& r = PreparaRelatorio(l, titulo);
    report::ReportDef& def = r.definition();
    // Groups on GRUPO with a header only; no sums are requested, so the amounts print as the
    // procedure returns them.
    adicionaGrupo(def, QStringLiteral("GRUPO"), true, false, {}, false);
    report::BandDef& cab = *def.findBand(BandKind::GroupHeader, QStringLiteral("GrupoGRUPO"));
    // The header is split into two halves: the group name on the left and DADOS right-aligned up
    // to the right edge.
    const double largura = def.page.contentWidth();
    cab.elements.push_back(
        elementos::campoBanda(QStringLiteral("ppNGRUPO"), QStringLiteral("NGRUPO"), 0, largura / 2));
    cab.elements.push_back(elementos::campoBanda(QStringLiteral("ppDADOS"), QStringLiteral("DADOS"),
                                                 largura / 2, largura / 2, HAlign::Right));
    if (fundef) {
        report::BandDef& det = *def.findBand(BandKind::Detail);
        const auto [x, w] = PosicaoColuna(l, QStringLiteral("ATUAL"));
        // The percent sign is a separate element just after the value column, one column gap
        // further right, so the amounts stay aligned whether or not it shows.
        ElementDef pc = texto(QStringLiteral("ppPercentual"), QStringLiteral("%"), x + w + FolgaColuna, 6,
                              HAlign::Left, false);
        pc.y = 0.25;
        det.elements.push_back(pc);
        det.beforePrint = det.name + QStringLiteral("BeforePrint");
        // Decided again for each row, since the sign belongs only to rows whose name
        // MarcaPercentualFundef recognises.
        r.handlers().bind(det.beforePrint, [](report::EventArgs& a) {
            if (ElementDef* e = a.context.element(QStringLiteral("ppPercentual")))
                e->visible = MarcaPercentualFundef(a.context.value(QStringLiteral("NOME")).toString());
        });
    }
    // Closed before the parameters change, so the new dates take effect at the next opening. They
    // are bound as QDate values and do not depend on the month-first text format used by the other
    // annexes.
    CdsRelatorio.close();
    CdsRelatorio.setParam(QStringLiteral("INICIO"), periodo().inicio);
    CdsRelatorio.setParam(QStringLiteral("FIM"), periodo().fim);
    AbreEImprime(Sql());
}

// ---- registration with the dispatcher

ORDAX_REGISTRA_FORMULARIO_ANEXO(TFrmMen_Anexo_III)
ORDAX_REGISTRA_FORMULARIO_ANEXO(TFrmMen_Anexo_V)
ORDAX_REGISTRA_FORMULARIO_ANEXO(TFrmMen_Anexo_VII)
ORDAX_REGISTRA_FORMULARIO_ANEXO(TFrmMen_Anexo_VIII)
ORDAX_REGISTRA_FORMULARIO_ANEXO(TFrmMen_Anexo_rendas_Locais)
ORDAX_REGISTRA_FORMULARIO_ANEXO(TFrmMen_Saude_I)
ORDAX_REGISTRA_FORMULARIO_ANEXO(TFrm_Ensino_212)
ORDAX_REGISTRA_FORMULARIO_ANEXO(TFrm_Ensino_FUNDEF)
