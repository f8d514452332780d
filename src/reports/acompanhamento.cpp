/*
 * Builds and prints the budget follow-up report from a filter typed in a modal form. The form
 * checks entity and group codes as the user leaves them, packs its edits into a filter and hands
 * it to the run, which keeps it in a member for SpeedButton1Click to read. Eight total datasets,
 * each grouped by FICHA and limited to the reference date, feed lookup fields of cdsFichas; the
 * balances are then calculated from those. So the totals have to be open at the new date before
 * the items are opened, and the layout has to be installed before its labels are filled.
 */
#include "reports/acompanhamento.h"

#include "common/data_consulta.h"
#include "common/frm_loc_empresa.h"
#include "common/routines.h"
#include "common/sql_filters.h"
#include "data/data_module.h"
#include "data/error_handler.h"
#include "data/version_routines.h"
#include "platform/report/report.h"
#include "platform/widgets/dialogs.h"
#include "registration/aparencia_grade.h"
#include "reports/anexos.h"
#include "reports/elementos_relatorio.h"
#include "reports/leitura_relatorio.h"
#include "reports/pesquisas.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

using report::BandKind;
using report::ElementDef;
using report::ElementKind;
using report::HAlign;

namespace {

// The same name goes into the layout given to CriaRelatorio and into the definition's main
// pipeline, so the two must stay equal.
const QString kPipelineFichas = QStringLiteral("ppFichas");
// The two sections are for positive and negative values, so a negative total prints with its minus
// sign.
const QString kFormatoTotal = QStringLiteral("#,0.00;-#,0.00");
const QString kFormatoDetalhe = QStringLiteral("#,##0.00");
const QString kTitulo = QString::fromUtf8("ACOMPANHAMENTO ORÇAMENTÁRIO");
const QString kPipelineLogo = QStringLiteral("ppLogo");
const QString kPipelineCliente = QStringLiteral("DbpCliente");

// Amount columns, in print order: field, caption, caption above it.
struct ColunaValorAcomp {
    // Besides naming the dataset field, this builds the names of the detail element, the total
    // element and the sum variable: DOTAC gives ppCampoDOTAC, ppDBCalcDOTAC and TotalUnidadeDOTAC.
    // It must therefore be unique in the table.
    const char* campo;
    const char* titulo;
    // An empty text means no upper caption is created for the column; the lower caption is printed
    // either way.
    const char* grupo;
};
// Headings, detail and unit totals walk this same table and advance by the same width, which keeps
// the three rows aligned. A new entry needs a field of that name in defineCampos, and room on the
// page.
const ColunaValorAcomp kValores[] = {
    {"DOTAC", "INICIAL", "DOTAÇÃO"},  {"ALTERMAIS", "ALTER (+)", ""}, {"ALTERMENOS", "ALTER (-)", ""},
    {"SALDODOT", "DOTAÇÃO", "SALDO"}, {"TOTRESERVA", "RESERVA", ""},  {"EMPENHO", "EMPENHO", ""},
    {"SALDO", "DA DOTAÇÃO", "SALDO"}, {"LIQUIDADO", "LIQUIDADO", ""}, {"PAGO", "PAGO", ""},
};
// The widths add up to 12 + 50 + 9 × 22.7 = 266.3. A tenth amount would start at 266.3, so adding
// one means narrowing these first.
constexpr double kLarguraFicha = 12;
constexpr double kLarguraNome = 50;
constexpr double kLarguraValor = 22.7;  // nine amounts fill the Letter landscape width

ElementDef texto(const QString& nome, const QString& legenda, double x, double y, double largura,
                 bool negrito = true, double tamanho = 8) {
    return elementos::rotulo(nome, legenda, x, y, largura, 4, HAlign::Left, tamanho, negrito);
}

// The pipeline name is left empty here, unlike in campoDe, because these fields belong to the
// report's main pipeline.
ElementDef campoFichas(const QString& nome, const QString& campo, double x, double y, double largura) {
    ElementDef e = elementos::campo(nome, {}, campo, x, y, largura);
    e.font.bold = true;
    return e;
}

// The height follows the font, half a unit per point: size 12 gives a height of 6 and size 8 gives
// 4. The entity name at y = 0 thus ends at 6, just above the address at 6.5.
ElementDef campoDe(const QString& nome, const QString& pipeline, const QString& campo, double x, double y,
                   double largura, double tamanho, bool negrito = false) {
    ElementDef e = elementos::campo(nome, pipeline, campo, x, y, largura, tamanho * 0.5);
    e.font.size = tamanho;
    e.font.bold = negrito;
    return e;
}

// Letter landscape. Page header: logo, entity, "Exercício:", title and group label. Group by unit
// (date, unit, column headings; footer with the unit totals) and by project/activity. Page
// footer: the signature date and the three signature regions, so they print on every page.
report::ReportDef DefinicaoAcompanhamento() {
    report::ReportDef def;
    def.name = QStringLiteral("relatorio");
    def.title = kTitulo;
    def.page.paper = report::Paper::Letter;
    def.page.orientation = report::Orientation::Landscape;
    def.pipeline = kPipelineFichas;
    const double largura = def.page.contentWidth();

    report::GroupDef unidade;
    unidade.name = QStringLiteral("ppGroup1");
    // A unit's total is right only if its rows arrive together, which the query ensures by
    // ordering on CODLO first.
    unidade.field = QStringLiteral("CODLO");
    report::GroupDef acao;
    acao.name = QStringLiteral("ppGroup2");
    acao.field = QStringLiteral("PROJATIV");
    def.groups = {unidade, acao};
    // Bands first: adding a band may move the others.
    def.addBand(BandKind::PageHeader, 27);
    def.addBand(BandKind::GroupHeader, 20, unidade.name);
    def.addBand(BandKind::GroupHeader, 5, acao.name);
    def.addBand(BandKind::Detail, 4.5);
    def.addBand(BandKind::GroupFooter, 7, unidade.name);
    def.addBand(BandKind::PageFooter, 30);

    report::BandDef& cab = *def.findBand(BandKind::PageHeader);
    cab.name = QStringLiteral("ppHeaderBand1");
    cab.elements.push_back(elementos::logo(QStringLiteral("ppDBImage1"), kPipelineLogo, 0, 0, 20, 16));
    cab.elements.push_back(campoDe(QStringLiteral("Nome_Entidade"), PipelineCabecalho,
                                   QStringLiteral("NOME_ENTIDADE"), 24, 0, largura - 80, 12, true));
    cab.elements.push_back(campoDe(QStringLiteral("Endereco_entidade"), PipelineCabecalho,
                                   QStringLiteral("ENDERECO_ENTIDADE"), 24, 6.5, largura - 80, 8));
    cab.elements.push_back(campoDe(QStringLiteral("Cnpj_Entidade"), PipelineCabecalho,
                                   QStringLiteral("CNPJ_ENTIDADE"), 24, 11, largura - 80, 8));
    cab.elements.push_back(texto(QStringLiteral("ppLabelExercicio"), QString::fromUtf8("Exercício:"),
                                 largura - 40, 0, 18, false));
    cab.elements.push_back(campoDe(QStringLiteral("ppDBTextExercicio"), kPipelineCliente,
                                   QStringLiteral("MEXER"), largura - 22, 0, 22, 8, true));
    ElementDef titulo =
        elementos::rotulo(QStringLiteral("ppTitulo1"), kTitulo, 0, 17, largura, 5, HAlign::Center, 10, true);
    cab.elements.push_back(titulo);
    ElementDef grupo =
        elementos::rotulo(QStringLiteral("ppLabel20"), {}, 0, 22, largura, 5, HAlign::Center, 10, true);
    // Starts hidden and without text; SpeedButton1Click shows it with the group's name when a
    // group condition really restricts the run.
    grupo.visible = false;
    cab.elements.push_back(grupo);

    report::BandDef& cabUnidade = *def.findBand(BandKind::GroupHeader, unidade.name);
    cabUnidade.name = QStringLiteral("ppGroupHeaderBand1");
    cabUnidade.elements.push_back(
        texto(QStringLiteral("ppLabel1"), QString::fromUtf8("Data de Referência:"), 0, 1, 36));
    // The text stays empty in the definition and is filled with the reference date at each run,
    // found by this element name.
    cabUnidade.elements.push_back(texto(QStringLiteral("ppLbData"), {}, 40, 1, 30));
    cabUnidade.elements.push_back(
        texto(QStringLiteral("ppLabel2"), QString::fromUtf8("Unidade Orçamentária:"), 0, 5.5, 40));
    cabUnidade.elements.push_back(
        campoFichas(QStringLiteral("ppDBText1"), QStringLiteral("CODLO"), 40, 5.5, 20));
    cabUnidade.elements.push_back(
        campoFichas(QStringLiteral("ppDBText2"), QStringLiteral("UNIDADE"), 60, 5.5, largura - 60));
    // Column headings in a shaded box: a caption above the amount's own where it has one.
    const double topo = 10.5;
    // The box covers 10.5 to 19.5 of a band 20 high. The upper captions take 11 to 15 and the
    // lower ones 15 to 19, so a change of topo or of the caption height must keep all three inside
    // the band.
    ElementDef caixa =
        elementos::elemento(ElementKind::Rect, QStringLiteral("ppShape1"), 0, topo, largura, 9);
    caixa.backColor = QColor(0xE0, 0xE0, 0xE0);
    cabUnidade.elements.push_back(caixa);
    auto cabecalho = [&](const QString& nome, const QString& legenda, double x, double y, double w,
                         HAlign a) {
        cabUnidade.elements.push_back(elementos::rotulo(nome, legenda, x, y, w, 4, a, 7, true));
    };
    // The project/activity heads each run of items: its caption over theirs.
    cabecalho(QStringLiteral("ppLabel3"), QStringLiteral("PROJETO / ATIVIDADE"), 1, topo + 0.5,
              kLarguraFicha + kLarguraNome - 1, HAlign::Left);
    cabecalho(QStringLiteral("ppLabFicha"), QStringLiteral("FICHA"), 0, topo + 4.5, kLarguraFicha,
              HAlign::Center);
    cabecalho(QStringLiteral("ppLabElemento"), QStringLiteral("ELEMENTO DE DESPESA"), kLarguraFicha + 1,
              topo + 4.5, kLarguraNome - 1, HAlign::Left);
    // The amounts start at 12 + 50 = 62, after the item number and name. The fourth column,
    // SALDODOT, starts at 62 + 3 × 22.7 = 130.1.
    double x = kLarguraFicha + kLarguraNome;
    int i = 0;
    for (const ColunaValorAcomp& v : kValores) {
        const QString sobre = QString::fromUtf8(v.grupo);
        if (!sobre.isEmpty())
            cabecalho(QStringLiteral("ppLabGrupo%1").arg(i), sobre, x, topo + 0.5, kLarguraValor,
                      HAlign::Right);
        cabecalho(QStringLiteral("ppLabValor%1").arg(i), QString::fromUtf8(v.titulo), x, topo + 4.5,
                  kLarguraValor, HAlign::Right);
        x += kLarguraValor;
        // Counts columns without an upper caption too, so the number in ppLabGrupo and ppLabValor
        // is the column's position: the second upper caption is ppLabGrupo3, not ppLabGrupo1.
        ++i;
    }

    report::BandDef& cabAcao = *def.findBand(BandKind::GroupHeader, acao.name);
    cabAcao.name = QStringLiteral("ppGroupHeaderBand2");
    cabAcao.elements.push_back(
        campoFichas(QStringLiteral("ppDBText3"), QStringLiteral("NOMEACAO"), 1, 0.5, largura - 1));

    report::BandDef& det = *def.findBand(BandKind::Detail);
    det.name = QStringLiteral("ppDetailBand1");
    ElementDef ficha = elementos::campo(QStringLiteral("ppCampoFICHA"), {}, QStringLiteral("FICHA"), 0, 0.25,
                                        kLarguraFicha, 4, HAlign::Center);
    ficha.font.size = 7;
    det.elements.push_back(ficha);
    ElementDef nome = elementos::campo(QStringLiteral("ppCampoNOME"), {}, QStringLiteral("NOME"),
                                       kLarguraFicha + 1, 0.25, kLarguraNome - 1, 4);
    // A memo that stretches lets a long name run onto further lines instead of being held to the 4
    // units of height.
    nome.kind = ElementKind::FieldMemo;
    nome.stretch = true;
    nome.font.size = 7;
    det.elements.push_back(nome);
    x = kLarguraFicha + kLarguraNome;
    for (const ColunaValorAcomp& v : kValores) {
        const QString campo = QString::fromLatin1(v.campo);
        ElementDef e = elementos::campo(QStringLiteral("ppCampo") + campo, {}, campo, x, 0.25, kLarguraValor,
                                        4, HAlign::Right);
        e.displayFormat = kFormatoDetalhe;
        e.font.size = 7;
        det.elements.push_back(e);
        x += kLarguraValor;
    }

    report::BandDef& rodUnidade = *def.findBand(BandKind::GroupFooter, unidade.name);
    rodUnidade.name = QStringLiteral("ppGroupFooterBand1");
    rodUnidade.elements.push_back(texto(QStringLiteral("ppLabel4"), QStringLiteral("TOTAL DA UNIDADE"), 0, 1,
                                        kLarguraFicha + kLarguraNome - 2));
    x = kLarguraFicha + kLarguraNome;
    for (const ColunaValorAcomp& v : kValores) {
        const QString campo = QString::fromLatin1(v.campo);
        // One running sum per column, started again at each unit. The element below finds it by
        // name, so both take soma.name. The calculated balances are summed from their row values
        // like the others, not worked out again from the totals.
        report::VariableDef soma;
        soma.name = QStringLiteral("TotalUnidade") + campo;
        soma.kind = report::VariableKind::Sum;
        soma.field = campo;
        soma.resetGroup = unidade.name;
        def.variables.push_back(soma);
        ElementDef e = texto(QStringLiteral("ppDBCalc") + campo, {}, x, 1, kLarguraValor, true, 7);
        e.kind = ElementKind::Variable;
        e.variable = soma.name;
        e.displayFormat = kFormatoTotal;
        e.align = HAlign::Right;
        rodUnidade.elements.push_back(e);
        x += kLarguraValor;
    }

    report::BandDef& rod = *def.findBand(BandKind::PageFooter);
    rod.name = QStringLiteral("ppFooterBand1");
    rod.elements.push_back(
        elementos::rotulo(QStringLiteral("ppDataAssinatura"), {}, 0, 1, largura, 4, HAlign::Center, 8));
    // The three signature regions share the content width equally, starting at 0, one third and
    // two thirds, so they follow a change of paper or margins.
    const double terco = largura / 3;
    rod.elements.push_back(
        elementos::regiaoAssinatura(QStringLiteral("ESQ"), QStringLiteral("ESQUERDA"), 0, 7, terco));
    rod.elements.push_back(
        elementos::regiaoAssinatura(QStringLiteral("CEN"), QStringLiteral("CENTRO"), terco, 7, terco));
    rod.elements.push_back(
        elementos::regiaoAssinatura(QStringLiteral("DIR"), QStringLiteral("DIREITA"), 2 * terco, 7, terco));
    return def;
}

// Opens a total dataset again with the run's date.
void reabreTotal(ds::ClientDataset& total, const QDate& data) {
    // The dataset is closed before the parameter changes because the rows already loaded belong to
    // the previous date; opening it afterwards runs the query with the new one.
    total.close();
    total.setParam(QStringLiteral("DATA"), data);
    total.open();
}

}  // namespace

// Turns a group code into a condition on its member companies. The result is empty for a code that
// is not a whole number, which is joined to the SQL without quotes, and for a group without
// companies. The prefix qualifies the column for a query that joins several tables.
QString FiltroGrupo(TDM& dm, const QString& prefixo, const QString& grupo) {
    const QString codigo = grupo.trimmed();
    bool numero = false;
    codigo.toLongLong(&numero);
    if (!numero) return {};
    QString texto;
    for (const QVariantList& linha :
         dm.Conexao.queryAll(QStringLiteral("select EMPRESA from TABEMPREL WHERE GRUPO = ") + codigo))
        texto += QStringLiteral(" OR ") + prefixo + QStringLiteral("EMPRESA=") + linha.value(0).toString();
    if (texto.isEmpty()) return {};
    // The first three characters are the leading " OR". With the prefix "DESDIS." and companies 3
    // and 7, the list " OR DESDIS.EMPRESA=3 OR DESDIS.EMPRESA=7" becomes "(DESDIS.EMPRESA=3 OR
    // DESDIS.EMPRESA=7)". Without the parentheses, the caller's "and" would bind to the first
    // company alone and the others would escape the unit filter.
    return QLatin1Char('(') + texto.mid(3).trimmed() + QLatin1Char(')');
}

// The restriction is pasted right after a complete WHERE condition, so it must be blank or begin
// with AND. The inner joins leave out an item whose category, unit or action row does not exist.
// The selected column names must match the data fields declared in defineCampos.
QString SqlFichasAcompanhamento(const QString& restricao) {
    return QStringLiteral(
               " SELECT DESDIS.FICHA, DESDIS.PROJATIV ||' '||TABACAO.NOME "
               "NOMEACAO,DESDIS.PROJATIV,TABCATEC.NOME, "
               "DESDIS.DOTAC, DESDIS.CODLO, TABUNIDADE.NOME AS UNIDADE FROM DESDIS INNER JOIN TABCATEC ON "
               "TABCATEC.CATEC=DESDIS.CATEC INNER JOIN TABUNIDADE ON DESDIS.PODER=TABUNIDADE.PODER AND "
               "DESDIS.ORGAO=TABUNIDADE.ORGAO AND DESDIS.UNIDADE=TABUNIDADE.UNIDADE INNER JOIN TABACAO ON "
               "TABACAO.PROJATIV=DESDIS.PROJATIV AND TABACAO.ACAO=DESDIS.ACAO WHERE DESDIS.FICHA IS NOT "
               "NULL ") +
           restricao + QStringLiteral(" ORDER BY DESDIS.CODLO,DESDIS.CFPRO,DESDIS.FICHA,DESDIS.CATEC ");
}

// ---------------------------------------------------------------------------------------------
// The run

RelatorioAcompOrc::RelatorioAcompOrc(TDM& dm)
    : TFrmRelatorioAnexo(dm), ppLogo_(dm.CdsLogo), DbpCliente_(dm.CdsCliente) {
    // Gives a dataset its own provider. The dataset receives a plain pointer while provedores_
    // keeps the ownership; since the vector holds unique_ptr, its growth does not move providers
    // already handed out.
    auto liga = [&](ds::ClientDataset& d, const QString& sql) {
        provedores_.push_back(std::make_unique<ds::SqlProvider>(dm.Conexao, sql));
        d.setProvider(provedores_.back().get());
    };
    const QString situacao = QStringLiteral(" FROM CALCULA_SITUACAO(:DATA) S ");
    // The item query depends on the filter, so it starts empty and SpeedButton1Click sets its text
    // at each run. The eight totals below keep their SQL and change only in the :DATA parameter.
    liga(cdsFichas, {});
    liga(cdsAlterMais,
         QStringLiteral("SELECT FICHA, SUM(VALOR) AS TOTAL FROM DESALD WHERE VALOR > 0 AND DTLAN "
                        "<= :DATA GROUP BY FICHA"));
    // This total is zero or less by its own condition, which is why CalculaCampos adds it and does
    // not subtract it.
    liga(cdsAlterMenos,
         QStringLiteral("SELECT FICHA, SUM(VALOR) AS TOTAL FROM DESALD WHERE VALOR < 0 AND DTLAN "
                        "<= :DATA GROUP BY FICHA"));
    liga(cdsReserva,
         QStringLiteral("SELECT FICHA, SUM(VALOR) AS TOTAL FROM RESERVA WHERE DATA <= :DATA GROUP BY FICHA"));
    // Sums the commitments that came from a reservation. CalculaCampos takes them off the reserved
    // amount, as otherwise the same money would count both as reserved and as committed.
    liga(cdsResEmpenhada,
         QStringLiteral("SELECT S.FICHA, SUM(S.VADEM) AS TOTAL") + situacao +
             QStringLiteral("INNER JOIN DESPES E ON E.PKEMP = S.PKEMP WHERE E.RESERVA IS NOT "
                            "NULL GROUP BY S.FICHA"));
    // Type RD is kept apart because it counts as reserved, not as committed; the commitment,
    // settled and paid totals exclude it with <>. In SQL a null TPEM satisfies neither comparison,
    // so such a row enters none of these four totals.
    liga(cdsEmpenhoRD, QStringLiteral("SELECT S.FICHA, SUM(S.VADEM) AS TOTAL") + situacao +
                           QStringLiteral("WHERE S.TPEM = 'RD' GROUP BY S.FICHA"));
    liga(cdsEmpenho, QStringLiteral("SELECT S.FICHA, SUM(S.VADEM) AS TOTAL") + situacao +
                         QStringLiteral("WHERE S.TPEM <> 'RD' GROUP BY S.FICHA"));
    liga(CdsViewliq, QStringLiteral("SELECT S.FICHA, SUM(S.VALIQ) AS LIQUIDADO") + situacao +
                         QStringLiteral("WHERE S.TPEM <> 'RD' GROUP BY S.FICHA"));
    liga(CdsVapag, QStringLiteral("SELECT S.FICHA, SUM(S.VAPAG) AS VAPAG") + situacao +
                       QStringLiteral("WHERE S.TPEM <> 'RD' GROUP BY S.FICHA"));
    defineCampos();
}

RelatorioAcompOrc::~RelatorioAcompOrc() {
    // The lookup fields point at the total datasets, which are members of the same object, so the
    // items are closed while those still exist.
    cdsFichas.close();
}

// Declares the fields once, from the constructor: columns of the query first, then lookups into
// the totals, then the calculated balances. The declared names are what the layout, the lookups
// and CalculaCampos ask for.
void RelatorioAcompOrc::defineCampos() {
    using ds::FieldDef;
    using ds::FieldType;
    cdsFichas.addField(FieldDef::make(QStringLiteral("FICHA"), FieldType::Integer));
    cdsFichas.addField(FieldDef::make(QStringLiteral("NOME"), FieldType::String, 60));
    cdsFichas.addField(FieldDef::make(QStringLiteral("DOTAC"), FieldType::Currency));
    cdsFichas.addField(FieldDef::make(QStringLiteral("CODLO"), FieldType::String, 8));
    cdsFichas.addField(FieldDef::make(QStringLiteral("UNIDADE"), FieldType::String, 60));
    cdsFichas.addField(FieldDef::make(QStringLiteral("NOMEACAO"), FieldType::String, 60));
    cdsFichas.addField(FieldDef::make(QStringLiteral("PROJATIV"), FieldType::String, 4));
    // Adds an amount looked up by FICHA in one of the totals. Each total is grouped by FICHA, so
    // at most one row matches. The field keeps the address of the source dataset, which must stay
    // in place as long as cdsFichas is used.
    auto busca = [&](const char* nome, ds::ClientDataset& origem, const char* resultado) {
        FieldDef d = FieldDef::make(QString::fromLatin1(nome), FieldType::Currency);
        d.kind = ds::FieldKind::Lookup;
        d.lookupDataset = &origem;
        d.keyFields = QStringLiteral("FICHA");
        d.lookupKeyFields = QStringLiteral("FICHA");
        d.lookupResultField = QString::fromLatin1(resultado);
        cdsFichas.addField(d);
    };
    busca("ALTERMAIS", cdsAlterMais, "TOTAL");
    busca("ALTERMENOS", cdsAlterMenos, "TOTAL");
    busca("RESERVA", cdsReserva, "TOTAL");
    busca("RESERVAEMP", cdsResEmpenhada, "TOTAL");
    busca("EMPENHO", cdsEmpenho, "TOTAL");
    busca("EMPENHORD", cdsEmpenhoRD, "TOTAL");
    // The last argument must repeat the alias of the source query: these two use LIQUIDADO and
    // VAPAG where the other totals use TOTAL.
    busca("LIQUIDADO", CdsViewliq, "LIQUIDADO");
    busca("PAGO", CdsVapag, "VAPAG");
    for (const char* nome : {"SALDODOT", "TOTRESERVA", "SALDO"}) {
        FieldDef d = FieldDef::make(QString::fromLatin1(nome), FieldType::Currency);
        d.kind = ds::FieldKind::InternalCalc;
        cdsFichas.addField(d);
    }
    cdsFichas.onCalcFields = &RelatorioAcompOrc::CalculaCampos;
}

// With DOTAC 1000, ALTERMAIS 200 and ALTERMENOS -100, SALDODOT is 1100. With RESERVA 300,
// RESERVAEMP 100 and EMPENHORD 50, TOTRESERVA is 250. An EMPENHO of 400 then leaves SALDO at 1100
// - 250 - 400 = 450. Settled and paid amounts do not enter, as they are later stages of money
// already committed.
void RelatorioAcompOrc::CalculaCampos(ds::ClientDataset& f) {
    auto valor = [&](const char* nome) { return f.fieldByName(QString::fromLatin1(nome)).asCurrency(); };
    const db::Decimal saldoDot = valor("DOTAC") + valor("ALTERMAIS") + valor("ALTERMENOS");
    const db::Decimal totReserva = valor("RESERVA") - valor("RESERVAEMP") + valor("EMPENHORD");
    f.fieldByName(QStringLiteral("SALDODOT")).setAsCurrency(saldoDot);
    f.fieldByName(QStringLiteral("TOTRESERVA")).setAsCurrency(totReserva);
    f.fieldByName(QStringLiteral("SALDO")).setAsCurrency(saldoDot - totReserva - valor("EMPENHO"));
}

// False means that the reference date was missing or refused, and nothing else: a missing company
// or an empty result still returns true. The filter and the flag are set before imprime, so a
// refusal in an earlier run does not carry over.
bool RelatorioAcompOrc::executa(const ParametrosAnexos& parametros, const FiltroAcompanhamento& filtro) {
    filtro_ = filtro;
    faltouData_ = false;
    ControlesAnexos controles;
    controles.RgEntidade = filtro.escopo;
    controles.EdtEmpresa = filtro.empresa;
    controles.EdtGrupo = filtro.grupo;
    controles.NomeGrupo = filtro.nomeGrupo;
    ParametrosAnexos p = parametros;
    // The header's entity: the rightmost three digits of the entity edit, whatever the scope.
    p.CodEMP = QString::number(CompletaZeros(filtro.empresa, 3).toInt());
    imprime(p, controles);
    return !faltouData_;
}

// Runs the numbered steps in order on the filter kept by executa. Each early return comes after
// its own message, and the ones about the date also set faltouData_.
void RelatorioAcompOrc::SpeedButton1Click() {
    TDM& d = dm();
    // 1-2. Header and signatures.
    LayoutAnexo dados;
    dados.pipeline = kPipelineFichas;
    report::Report& r = CriaRelatorio(dados, cdsFichas);
    r.setDefinition(DefinicaoAcompanhamento());
    if (!d.CdsCliente.active()) d.CdsCliente.open();
    // The logo is closed and opened again at each run, so it shows what is stored now, while the
    // client dataset is opened only when it is not active yet.
    d.CdsLogo.close();
    d.CdsLogo.open();
    r.setPipeline(kPipelineLogo, &ppLogo_);
    r.setPipeline(kPipelineCliente, &DbpCliente_);
    // The lookup works on the report's own definition, so it has to follow setDefinition; the same
    // holds for the labels filled further down through def.
    if (ElementDef* logo = elementos::procura(r.definition(), QStringLiteral("ppDBImage1")))
        elementos::ligaLogo(r.handlers(), *logo);
    PreparaCabecalho(kTitulo);
    report::ReportDef& def = r.definition();

    // 3. Entity condition. Only the digits of a code reach the SQL.
    QString condicao;
    // Scope 1 is one entity, 2 is a group, and anything else adds no entity condition.
    if (filtro_.escopo == 1) {
        const QString codigo = SoNumeros(filtro_.empresa);
        if (codigo.isEmpty()) {
            ui::Dialogs::current().message(QStringLiteral("Atenção"),
                                           QStringLiteral("Empresa deve ser informada!"), ui::DlgType::Custom,
                                           ui::mbOK);
            return;
        }
        // The number is written from its converted value, so leading zeros go: "007" becomes
        // DESDIS.EMPRESA=7.
        condicao = QStringLiteral(" DESDIS.EMPRESA=") + QString::number(codigo.toLongLong());
    } else if (filtro_.escopo == 2 && !filtro_.grupo.trimmed().isEmpty()) {
        // The first call is only a test for member companies. When there are none the user is told
        // and the run goes on with an empty condition, that is, over all entities; a blank group
        // does the same without the message.
        if (FiltroGrupo(d, {}, filtro_.grupo).isEmpty())
            ui::Dialogs::current().information(
                QStringLiteral("Atenção"),
                QStringLiteral("Nenhuma Empresa foi Encontrada Nesse Grupo(\"Consolidado\") !"));
        else
            condicao = FiltroGrupo(d, QStringLiteral("DESDIS."), filtro_.grupo);
    }

    // 4. Reference date: a whole date that exists, or the run ends here.
    const DataConsulta referencia = LeDataConsulta(filtro_.dataRef, QString::fromUtf8("Data de Referência"));
    if (referencia.vazia()) {
        ui::Dialogs::current().information(QStringLiteral("Atenção"),
                                           QString::fromUtf8("Informe a data de Referência!!!"));
        // Makes executa return false, which sends the focus back to the date edit.
        faltouData_ = true;
        return;
    }
    if (referencia.recusada()) {
        ui::Dialogs::current().warning(QStringLiteral("Atenção"), referencia.recusa);
        faltouData_ = true;
        return;
    }

    // 5. Unit: exactly the code typed (quotes doubled).
    QString restricao = QStringLiteral(" ");
    // The unit is compared as text, so its leading zeros count: 0101001 gives "AND DESDIS.CODLO =
    // '0101001' ". A blank unit leaves a single space, and with it no restriction.
    if (!filtro_.local.trimmed().isEmpty())
        restricao =
            QStringLiteral("AND DESDIS.CODLO = ") + TextoSql(filtro_.local.trimmed()) + QStringLiteral(" ");

    // 6. Totals at the run's date, given to the database as a date.
    for (ds::ClientDataset* total : {&cdsAlterMais, &cdsAlterMenos, &cdsReserva, &cdsResEmpenhada,
                                     &cdsEmpenhoRD, &cdsEmpenho, &CdsViewliq, &CdsVapag})
        reabreTotal(*total, referencia.data);

    // 7. Entity condition and the group label.
    if (!condicao.isEmpty()) restricao += QStringLiteral(" and ") + condicao;
    // Set in both directions on every run. A group without companies counts as no group here, so
    // its name never heads a report that covers all entities.
    if (ElementDef* rotulo = elementos::procura(def, QStringLiteral("ppLabel20"))) {
        const bool grupo = filtro_.escopo == 2 && !condicao.isEmpty();
        rotulo->visible = grupo;
        rotulo->text = grupo ? filtro_.nomeGrupo : QString();
    }
    if (ElementDef* lbData = elementos::procura(def, QStringLiteral("ppLbData")))
        lbData->text = referencia.data.toString(QStringLiteral("dd/MM/yyyy"));

    // 8. The items.
    cdsFichas.close();
    cdsFichas.setCommandText(SqlFichasAcompanhamento(restricao));
    // Opened after the eight totals, because the lookups and the balances take their values from
    // them.
    cdsFichas.open();

    // 9. Print.
    if (cdsFichas.isEmpty()) {
        ui::Dialogs::current().information(QStringLiteral("Atenção"), QStringLiteral("Nada a imprimir!"));
        return;
    }
    Imprime();
}

// ---------------------------------------------------------------------------------------------
// The form

TFrmAcompOrc::TFrmAcompOrc(TDM& dm, const ParametrosAnexos& parametros, QWidget* owner)
    : QDialog(owner), Parametros(parametros), Relatorio(dm), dm_(dm) {
    setObjectName(QStringLiteral("FrmAcompOrc"));
    setWindowTitle(QString::fromUtf8("Acompanhamento Orçamentário"));
    setModal(true);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    REntidade = new QGroupBox(QStringLiteral("  Escolha o Tipo de Filtro para Entidade   "), this);
    REntidade->setObjectName(QStringLiteral("REntidade"));
    RbConsolidado = new QRadioButton(QStringLiteral("Consolidado"), REntidade);
    RbEntidade = new QRadioButton(QStringLiteral("Entidade"), REntidade);
    RbGrupo = new QRadioButton(QStringLiteral("Grupo"), REntidade);
    RbConsolidado->setChecked(true);
    auto* radios = new QHBoxLayout(REntidade);
    // The buttons exclude one another because they share the group box as parent. The clicked
    // signal comes from the user, so the initial choice of RbConsolidado changes no panel; it
    // agrees with the entity and group panels starting hidden.
    for (QRadioButton* r : {RbConsolidado, RbEntidade, RbGrupo}) {
        radios->addWidget(r);
        connect(r, &QRadioButton::clicked, this, &TFrmAcompOrc::REntidadeClick);
    }

    // Builds a code panel and returns its box; the edit, button and description label go back
    // through the reference parameters into the form's members. The code edits are named by the
    // caller afterwards.
    auto painel = [this](const QString& nome, const QString& rotulo, QLineEdit*& edit, QToolButton*& botao,
                         const QString& nomeBotao, QLabel*& descricao, const QString& nomeDescricao) {
        auto* p = new QGroupBox(rotulo, this);
        p->setObjectName(nome);
        edit = new QLineEdit(p);
        edit->setMaximumWidth(80);
        botao = new QToolButton(p);
        botao->setObjectName(nomeBotao);
        botao->setText(QStringLiteral("..."));
        descricao = new QLabel(p);
        descricao->setObjectName(nomeDescricao);
        auto* l = new QHBoxLayout(p);
        l->addWidget(edit);
        l->addWidget(botao);
        l->addWidget(descricao, 1);
        p->hide();
        return p;
    };
    PAINELEMPRESA =
        painel(QStringLiteral("PAINELEMPRESA"), QStringLiteral("Entidade"), editempresa, SpeedButton4,
               QStringLiteral("SpeedButton4"), LABELEMPRESA, QStringLiteral("LABELEMPRESA"));
    editempresa->setObjectName(QStringLiteral("editempresa"));
    PAINELGRUPO = painel(QStringLiteral("PAINELGRUPO"), QStringLiteral("Grupo de Entidade"), edgrupo, spGrupo,
                         QStringLiteral("spGrupo"), LBLGRUPO, QStringLiteral("LBLGRUPO"));
    edgrupo->setObjectName(QStringLiteral("edgrupo"));

    auto* painelData = new QGroupBox(QString::fromUtf8("Data de Referência"), this);
    dataref = new QLineEdit(painelData);
    dataref->setObjectName(QStringLiteral("dataref"));
    dataref->setInputMask(QStringLiteral("99/99/9999;_"));
    (new QHBoxLayout(painelData))->addWidget(dataref);
    auto* painelLocal = new QGroupBox(QStringLiteral("Unidade"), this);
    Editlocal = new QLineEdit(painelLocal);
    Editlocal->setObjectName(QStringLiteral("Editlocal"));
    Editlocal->setInputMask(QStringLiteral("9999999;_"));
    btnpesqsubuni = new QToolButton(painelLocal);
    btnpesqsubuni->setObjectName(QStringLiteral("btnpesqsubuni"));
    btnpesqsubuni->setText(QStringLiteral("..."));
    auto* ll = new QHBoxLayout(painelLocal);
    ll->addWidget(Editlocal);
    ll->addWidget(btnpesqsubuni);

    BtnImprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    BtnImprimir->setObjectName(QStringLiteral("BtnImprimir"));
    btncancel = new QPushButton(QStringLiteral("&Cancela"), this);
    btncancel->setObjectName(QStringLiteral("btncancel"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BtnImprimir);
    botoes->addWidget(btncancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(REntidade);
    layout->addWidget(PAINELEMPRESA);
    layout->addWidget(PAINELGRUPO);
    auto* linha = new QHBoxLayout;
    linha->addWidget(painelData);
    linha->addWidget(painelLocal);
    layout->addLayout(linha);
    layout->addLayout(botoes);

    for (QLineEdit* e : {Editlocal, editempresa, edgrupo}) LigaNavegacaoTeclado(e);
    // Only these two edits are watched for a leave, since only their codes have a description to
    // look up.
    editempresa->installEventFilter(this);
    edgrupo->installEventFilter(this);
    connect(SpeedButton4, &QToolButton::clicked, this, &TFrmAcompOrc::SpeedButton4Click);
    connect(spGrupo, &QToolButton::clicked, this, &TFrmAcompOrc::spGrupoClick);
    connect(btnpesqsubuni, &QToolButton::clicked, this, &TFrmAcompOrc::btnpesqsubuniClick);
    connect(BtnImprimir, &QPushButton::clicked, this, &TFrmAcompOrc::BtnImprimirClick);
    connect(btncancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmAcompOrc::~TFrmAcompOrc() = default;

// The check runs before the edit handles its own loss of focus. The event is still passed on, so
// the edit completes its normal handling.
bool TFrmAcompOrc::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        auto* foco = static_cast<QFocusEvent*>(event);
        // A picker opened by the exit takes the focus itself: only a real leave counts.
        if (foco->reason() != Qt::PopupFocusReason && foco->reason() != Qt::ActiveWindowFocusReason) {
            if (watched == editempresa) editempresaExit();
            if (watched == edgrupo) edgrupoExit();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// These numbers are the ones SpeedButton1Click tests in the filter.
int TFrmAcompOrc::escopo() const {
    return RbEntidade->isChecked() ? 1 : RbGrupo->isChecked() ? 2 : 0;
}

// Reads every edit whatever the scope, including those in hidden panels: the entity code also sets
// the header's entity, and the group is ignored by the run unless the scope is 2.
FiltroAcompanhamento TFrmAcompOrc::filtro() const {
    FiltroAcompanhamento f;
    f.escopo = escopo();
    f.empresa = editempresa->text();
    f.grupo = edgrupo->text();
    f.nomeGrupo = LBLGRUPO->text();
    f.dataRef = TextoDataDaTela(dataref);  // a blank left inside the date stays to be refused
    // QLineEdit::text() leaves out the mask's blanks, so a partly typed unit arrives as just its
    // digits and an untouched one as an empty text.
    f.local = Editlocal->text();
    return f;
}

void TFrmAcompOrc::REntidadeClick() {
    PAINELEMPRESA->setVisible(escopo() == 1);
    PAINELGRUPO->setVisible(escopo() == 2);
}

// An empty code clears the name, a known one shows it, and any other opens the picker. A text that
// is not a whole number skips the query and so ends at the picker too. A database error is
// reported and returns without the picker, leaving the old name in the label.
void TFrmAcompOrc::editempresaExit() {
    const QString codigo = editempresa->text().trimmed();
    if (codigo.isEmpty()) {
        LABELEMPRESA->clear();
        return;
    }
    bool numero = false;
    codigo.toLongLong(&numero);
    QVariant nome;
    try {
        if (numero)
            nome =
                dm_.Conexao.scalar(QStringLiteral("select nome from TABEMPRESA where empresa = ") + codigo);
    } catch (const std::exception& e) {
        AppException(e);
        return;
    }
    if (nome.isValid()) {
        LABELEMPRESA->setText(nome.toString());
        return;
    }
    LABELEMPRESA->clear();
    SpeedButton4Click();
}

// Follows the same path as editempresaExit. The description matters beyond the screen: filtro()
// reads this label, and it becomes the group heading of the report.
void TFrmAcompOrc::edgrupoExit() {
    const QString codigo = edgrupo->text().trimmed();
    if (codigo.isEmpty()) {
        LBLGRUPO->clear();
        return;
    }
    bool numero = false;
    codigo.toLongLong(&numero);
    QVariant descricao;
    try {
        if (numero)
            descricao = dm_.Conexao.scalar(
                QStringLiteral("select descricao from TABEMPGRUPO where GRUPO = ") + codigo);
    } catch (const std::exception& e) {
        AppException(e);
        return;
    }
    if (descricao.isValid()) {
        LBLGRUPO->setText(descricao.toString());
        return;
    }
    LBLGRUPO->clear();
    spGrupoClick();
}

// Both edit and label are filled from the picker's current row, so no second query is needed.
// After a cancel they keep what they had. Focus returns to the edit in both cases, which means
// that leaving it again repeats the check of the code.
void TFrmAcompOrc::SpeedButton4Click() {
    TFrmLocEmpresa picker(dm_.Conexao, this);
    if (ExibeModal()(picker) == QDialog::Accepted && picker.CdsLocEmpresa.active() &&
        !picker.CdsLocEmpresa.isEmpty()) {
        editempresa->setText(picker.CdsLocEmpresa.fieldByName(QStringLiteral("empresa")).asString());
        LABELEMPRESA->setText(picker.CdsLocEmpresa.fieldByName(QStringLiteral("nome")).asString());
    }
    if (editempresa->isEnabled()) editempresa->setFocus(Qt::OtherFocusReason);
}

void TFrmAcompOrc::spGrupoClick() {
    TFLocalizaEmpGrupo picker(dm_, this);
    if (ExibeModal()(picker) == QDialog::Accepted && picker.CdsLocGrupo.active() &&
        !picker.CdsLocGrupo.isEmpty()) {
        edgrupo->setText(picker.CdsLocGrupo.fieldByName(QStringLiteral("grupo")).asString());
        LBLGRUPO->setText(picker.CdsLocGrupo.fieldByName(QStringLiteral("descricao")).asString());
    }
    if (edgrupo->isEnabled()) edgrupo->setFocus(Qt::OtherFocusReason);
}

void TFrmAcompOrc::btnpesqsubuniClick() {
    TFrmLocalizadespesa picker(dm_, this);
    picker.Tag = 3;
    // Stays 0 when the query fails. The error is reported and the picker still opens, with the
    // shorter mask.
    int tamanhoOrgao = 0;
    try {
        tamanhoOrgao = dm_.Conexao.scalar(QStringLiteral("SELECT TAMORGAO FROM PARAMORC ")).toInt();
    } catch (const std::exception& e) {
        AppException(e);
    }
    // A size below 3 gives a six-digit code and 3 or more gives seven; for example, 2 gives
    // "999999" and 3 gives "9999999".
    picker.editcodigo->setInputMask(tamanhoOrgao < 3 ? QStringLiteral("999999;_")
                                                     : QStringLiteral("9999999;_"));
    picker.cdsLocaliza.setCommandText(
        QStringLiteral("SELECT * FROM TABUNIDADE ORDER BY PODER,ORGAO,UNIDADE"));
    if (ExibeModal()(picker) == QDialog::Accepted && picker.cdsLocaliza.active() &&
        !picker.cdsLocaliza.isEmpty())
        Editlocal->setText(picker.cdsLocaliza.fieldByName(QStringLiteral("CODLO")).asString());
}

void TFrmAcompOrc::BtnImprimirClick() {
    try {
        bool executou = false;
        {
            // Lives only in this inner block, so it is released before the focus moves and, when
            // an exception leaves the run, before the error is shown.
            const LeituraRelatorio leitura(dm_);
            executou = Relatorio.executa(Parametros, filtro());
        }
        // The focus goes to the date only when the date stopped the run; after the other messages
        // it stays where it was.
        if (!executou) dataref->setFocus();
    } catch (const std::exception& e) {
        AppException(e);
    }
}

// ---------------------------------------------------------------------------------------------
// Dispatcher item "OUTROS - Acompanhamento Orçamentário": the form, modal, owned by the dispatcher.

namespace {

class RelatorioAnexoAcompOrc : public RelatorioAnexo {
  public:
    // Uses the data module of the context and falls back on the global DM when there is none. The
    // form lives on the stack: the modal call returns only after it is closed, and it is destroyed
    // here, before its owner.
    void imprime(const ParametrosAnexos& parametros, const ContextoAnexos& contexto) override {
        TDM& dm = contexto.dm ? *contexto.dm : *DM;
        TFrmAcompOrc form(dm, parametros, contexto.dono);
        ExibeModal()(form);
    }
};

}  // namespace

// The lambda creates a new report object at each call, so no state passes from one opening of the
// form to the next.
ORDAX_REGISTRA_RELATORIO_ANEXO(TFrmAcompOrc, [] { return std::make_unique<RelatorioAnexoAcompOrc>(); })
