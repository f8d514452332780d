/*
 * Shared ground of the annex reports: it turns a list of columns into a landscape report, applies
 * the entity filter, loads the data and hands the result to the data module for printing. A run
 * enters through imprime, which stores the parameters and calls the virtual SpeedButton1Click; the
 * report must be created there before its header is filled, because later steps find elements by
 * the names given at creation. The trial balance departs from the plain pattern by reading the
 * journal into memory and computing the figures itself before it prints. A capture object can take
 * over the data module's display hook and keep the generated pages instead.
 */
#include "reports/subanexos.h"

#include "common/arquivo_trabalho.h"
#include "common/message_dialog.h"
#include "common/routines.h"
#include "data/data_module.h"
#include "platform/dataset/work_pulse.h"
#include "platform/report/text_measurer.h"
#include "platform/widgets/dialogs.h"
#include "reports/elementos_relatorio.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <set>

using report::BandKind;
using report::ElementDef;
using report::ElementKind;
using report::HAlign;

// The part after the semicolon is for negative numbers and carries its own minus sign.
const QString FormatoValor = QStringLiteral("#,0.00;-#,0.00");
const QString FormatoEmpenho = QStringLiteral("#000000");
// Blank margin on both sides of a column's text: a column 25.5 wide leaves 23.9 for it.
const double FolgaColuna = 0.8;
// Elements refer to their data by this exact name, and CriaRelatorio registers the header dataset
// under it.
const QString PipelineCabecalho = QStringLiteral("Dados_Cabecalho");
const QString PipelineAssinatura = QStringLiteral("DBPAssinatura");

// LigaCoresAlternadas compares against this colour to decide the next one, so the two row colours
// must stay different.
QColor CorLinhaBranca() {
    return QColor(0xFF, 0xFF, 0xFF);
}
QColor CorLinhaVerde() {
    return QColor(0xC0, 0xDC, 0xC0);
}

// Skips the first four characters, which hold the month number, then trims: "01 - Janeiro" with
// "2024" gives "MÊS/ANO: JANEIRO DE 2024". An entry of four characters or fewer leaves the month
// blank.
QString TextoPeriodo(const QString& EdtMes, const QString& Exercicio) {
    return QStringLiteral("MÊS/ANO: ") + EdtMes.mid(4, 20).trimmed().toUpper() + QStringLiteral(" DE ") +
           Exercicio;
}

ColunaAnexo Coluna(const QString& titulo, const QString& campo, double largura, const QString& formato,
                   HAlign alinhamento, bool quebraLinha, const QString& grupo) {
    ColunaAnexo c;
    c.titulo = titulo;
    c.campo = campo;
    c.largura = largura;
    c.formato = formato;
    c.alinhamento = alinhamento;
    c.quebraLinha = quebraLinha;
    c.grupo = grupo;
    return c;
}

ColunaAnexo ColunaValor(const QString& titulo, const QString& campo, double largura, bool total,
                        const QString& grupo) {
    ColunaAnexo c = Coluna(titulo, campo, largura, FormatoValor, HAlign::Right, false, grupo);
    c.total = total;
    return c;
}

// The name built here is the one AdicionaSomaGrupo rebuilds for its reset, so the two must keep
// the same form. The returned reference points into def.groups and may not survive the next group
// added.
report::GroupDef& AdicionaGrupo(report::ReportDef& def, const QString& campo) {
    report::GroupDef g;
    g.name = QStringLiteral("Grupo") + campo;
    g.field = campo;
    def.groups.push_back(g);
    return def.groups.back();
}

// For the group EMPRESA and the field VALOR this adds the variable SomaEMPRESAVALOR, reset on
// GrupoEMPRESA. A group of that name has to exist in the definition. The returned name is what an
// element's variable must be set to for the sum to print.
QString AdicionaSomaGrupo(report::ReportDef& def, const QString& campoGrupo, const QString& somado,
                          bool antecipado) {
    report::VariableDef v;
    v.name = QStringLiteral("Soma") + campoGrupo + somado;
    v.kind = report::VariableKind::Sum;
    v.field = somado;
    v.resetGroup = QStringLiteral("Grupo") + campoGrupo;
    v.lookAhead = antecipado;
    def.variables.push_back(v);
    return v.name;
}

// Repeats the arithmetic DefinicaoAnexo uses for a column's text, so extra elements line up with
// it. With columns of 30 and 25.5, the second gives 30.8 and 23.9. The first column with a
// matching campo wins, and an unknown one gives a width of zero.
std::pair<double, double> PosicaoColuna(const LayoutAnexo& layout, const QString& campo) {
    double x = 0;
    for (const ColunaAnexo& c : layout.colunas) {
        if (c.campo == campo) return {x + FolgaColuna, c.largura - 2 * FolgaColuna};
        x += c.largura;
    }
    return {0, 0};
}

QString AvisoTabelaDigitada() {
    return QStringLiteral(
        "Relatório sem Informação!\r\rObs.: Para cadastrar registros clique no botão "
        "\"Digitação\", mais acima.");
}

QString AvisoDiarias() {
    return QStringLiteral(
        "Relatório sem Informação!\r\rObs.: Para ter informações neste anexo é necessário ter Despesas com "
        "categoria \"3.3.90.14\", ter feito liquidação do empenho e ter informado os dados de diaria no "
        "MODULO CONTAS >> Grupo Despesa \r>> Opção Liquidação >> Botão \"Diárias\".");
}

QString AvisoCurto() {
    return QStringLiteral("Relatório sem Informação!");
}

// ---- layout

using elementos::campo;
using elementos::elemento;
using elementos::procura;
using elementos::regiaoAssinatura;
using elementos::rotulo;

// Builds the definition from the layout alone, without touching data. One pass over the columns
// with a running x places caption, field and total, so the three share the same edge and width.
// The element names matter beyond this function: PreparaCabecalho and LigaCoresAlternadas look
// them up.
report::ReportDef DefinicaoAnexo(const LayoutAnexo& layout) {
    report::ReportDef def;
    def.name = layout.nome;
    def.page.orientation = report::Orientation::Landscape;
    def.pipeline = layout.pipeline;
    const double largura = def.page.contentWidth();

    // Header: titles, entity, period and group, then the column captions.
    const bool temGrupos = std::any_of(layout.colunas.begin(), layout.colunas.end(),
                                       [](const ColunaAnexo& c) { return !c.grupo.isEmpty(); });
    // Captions wrap in their column: the box holds as many lines as the longest needs.
    const report::FontTextMeasurer medidor;
    // Size and weight must match the font given to the column captions further down, or the lines
    // counted here would differ from the lines printed.
    report::FontDef fonteTitulo;
    fonteTitulo.size = 7;
    fonteTitulo.bold = true;
    int linhas = 1;
    for (const ColunaAnexo& c : layout.colunas)
        linhas = std::max(
            linhas,
            static_cast<int>(medidor.wrap(c.titulo, fonteTitulo, c.largura - 2 * FolgaColuna).size()));
    // Each line beyond the first adds 3. If the longest caption wraps to three lines in a layout
    // with groups, the box is 9 + 6 = 15 high and the header band 27 + 15 + 1 = 43.
    const double maisLinhas = 3.0 * (linhas - 1);
    const double topoCaixa = 27;
    const double alturaCaixa = (temGrupos ? 9 : 5) + maisLinhas;
    // Bands first: adding a band may move the others.
    def.addBand(BandKind::PageHeader, topoCaixa + alturaCaixa + 1);
    def.addBand(BandKind::Detail, 4.5);
    def.addBand(BandKind::Summary, 46);
    def.addBand(BandKind::PageFooter, 5);
    report::BandDef& cab = *def.findBand(BandKind::PageHeader);
    cab.name = QStringLiteral("ppHeaderBand1");
    ElementDef regiao =
        elemento(ElementKind::Region, QStringLiteral("ppRegion1"), 0, 0, largura, topoCaixa - 1);
    regiao.children.push_back(rotulo(QStringLiteral("ppTitulo1"), QStringLiteral("Titulo"), 0, 0, largura, 5,
                                     HAlign::Center, 10, true));
    // Both share one strip under the main title and stay hidden until given a text.
    // PreparaCabecalho does that for ppTitulo3 when there is a second title.
    for (const char* nome : {"ppTitulo3", "ppTitulo4"}) {
        ElementDef t = rotulo(QString::fromLatin1(nome), {}, 0, 5, largura, 4.5, HAlign::Center, 10, true);
        t.visible = false;
        regiao.children.push_back(t);
    }
    ElementDef nome = campo(QStringLiteral("ppNomeEntidade"), PipelineCabecalho,
                            QStringLiteral("NOME_ENTIDADE"), 0, 10, largura, 5, HAlign::Center);
    nome.font.size = 10;
    nome.font.bold = true;
    regiao.children.push_back(nome);
    regiao.children.push_back(
        rotulo(QStringLiteral("Periodo"), {}, 0, 17, largura / 2, 4, HAlign::Left, 8, true));
    regiao.children.push_back(
        rotulo(QStringLiteral("TipoRelatorio"), {}, largura / 2, 17, largura / 2, 4, HAlign::Right, 8, true));
    cab.elements.push_back(regiao);

    ElementDef caixa =
        elemento(ElementKind::Rect, QStringLiteral("ppCaixaTitulos"), 0, topoCaixa, largura, alturaCaixa);
    caixa.backColor = QColor(0xE0, 0xE0, 0xE0);
    cab.elements.push_back(caixa);

    // Detail: the background shape, then the fields.
    report::BandDef& det = *def.findBand(BandKind::Detail);
    det.name = layout.bandaDetalhe;
    // Added before the fields so that it lies behind them, and made to fill the band so that a row
    // grown by wrapped text is coloured to its full height. Without this element the colour
    // handlers find nothing to change.
    if (layout.coresAlternadas) {
        ElementDef quadro = elemento(ElementKind::Rect, QStringLiteral("ppQuadro"), 0, 0, largura, 4.5);
        quadro.fillBand = true;
        quadro.penWidth = 0;
        quadro.backColor = CorLinhaBranca();
        det.elements.push_back(quadro);
    }

    report::BandDef& res = *def.findBand(BandKind::Summary);
    res.name = QStringLiteral("ppSummaryBand1");

    double x = 0;
    // Negative means no totalled column has been met yet; zero would not do, since it is the
    // position of the first column.
    double primeiroTotal = -1;
    for (std::size_t i = 0; i < layout.colunas.size(); ++i) {
        const ColunaAnexo& c = layout.colunas[i];
        // Group caption over the run of columns that share it.
        if (!c.grupo.isEmpty() && (i == 0 || layout.colunas[i - 1].grupo != c.grupo)) {
            // Adds up the widths of neighbouring columns with the same group. Two columns of 25.5
            // make 51, and the caption gets 49.4 after its margins. The same group name appearing
            // again after a different one starts a new caption.
            double w = 0;
            for (std::size_t j = i; j < layout.colunas.size() && layout.colunas[j].grupo == c.grupo; ++j)
                w += layout.colunas[j].largura;
            cab.elements.push_back(rotulo(QStringLiteral("ppGrupo%1").arg(i), c.grupo, x + FolgaColuna,
                                          topoCaixa + 0.5, w - 2 * FolgaColuna, 4, HAlign::Center, 7, true));
        }
        // Texts keep clear of the column's edges, so neighbouring cells never touch.
        const double xTexto = x + FolgaColuna;
        const double wTexto = c.largura - 2 * FolgaColuna;
        // In a layout with groups, a column outside them starts at the top and is 8 high, while a
        // grouped one starts at 4.5 and is 4 high. Both therefore end at 8.5 plus the extra lines,
        // within the box of 9 plus the same extra.
        const double yTitulo = temGrupos && !c.grupo.isEmpty() ? topoCaixa + 4.5 : topoCaixa + 0.5;
        ElementDef t = rotulo(QStringLiteral("ppTituloColuna%1").arg(i), c.titulo, xTexto, yTitulo, wTexto,
                              (temGrupos && c.grupo.isEmpty() ? 8 : 4) + maisLinhas, c.alinhamento, 7, true);
        t.wordWrap = true;
        cab.elements.push_back(t);

        ElementDef f =
            campo(QStringLiteral("ppCampo") + c.campo, {}, c.campo, xTexto, 0.25, wTexto, 4, c.alinhamento);
        f.displayFormat = c.formato;
        f.font.size = 7;
        // A wrapping column becomes a memo that may grow, and its row grows with it; other columns
        // keep to one line of fixed height.
        if (c.quebraLinha) {
            f.kind = ElementKind::FieldMemo;
            f.stretch = true;
        }
        det.elements.push_back(f);

        // With no reset group set, the sum runs over the whole report. Variable and element names
        // derive from campo, so two totalled columns must not share one.
        if (c.total) {
            if (primeiroTotal < 0) primeiroTotal = x;
            report::VariableDef v;
            v.name = QStringLiteral("Total") + c.campo;
            v.kind = report::VariableKind::Sum;
            v.field = c.campo;
            def.variables.push_back(v);
            ElementDef s =
                elemento(ElementKind::Variable, QStringLiteral("ppTotal") + c.campo, xTexto, 1, wTexto, 4);
            s.variable = v.name;
            s.displayFormat = c.formato;
            s.align = HAlign::Right;
            s.font.size = 7;
            s.font.bold = true;
            res.elements.push_back(s);
        }
        x += c.largura;
    }
    // The label fills the space left of the first total, less 2: totals starting at 80 give it 78.
    // It keeps a width of 20 when that space is smaller, and is left out when no column is
    // totalled.
    if (primeiroTotal >= 0)
        res.elements.push_back(rotulo(QStringLiteral("ppRotuloTotal"), layout.rotuloTotal, 0, 1,
                                      std::max(primeiroTotal - 2, 20.0), 4, HAlign::Right, 8, true));

    // Signatures.
    res.elements.push_back(
        rotulo(QStringLiteral("ppDataAssinatura"), {}, 0, 9, largura, 4, HAlign::Center, 8, false));
    // The three signature blocks take a third of the width each, and PreparaCabecalho shows or
    // hides them one by one.
    const double terco = largura / 3;
    res.elements.push_back(regiaoAssinatura(QStringLiteral("ESQ"), QStringLiteral("ESQUERDA"), 0, 20, terco));
    res.elements.push_back(
        regiaoAssinatura(QStringLiteral("CEN"), QStringLiteral("CENTRO"), terco, 20, terco));
    res.elements.push_back(
        regiaoAssinatura(QStringLiteral("DIR"), QStringLiteral("DIREITA"), 2 * terco, 20, terco));

    // Footer: print date and time, page n of m.
    report::BandDef& rod = *def.findBand(BandKind::PageFooter);
    rod.name = QStringLiteral("ppFooterBand1");
    ElementDef data = elemento(ElementKind::SystemVar, QStringLiteral("ppDataRodape"), 0, 0.5, 60, 4);
    data.systemVar = report::SystemVarKind::PrintDateTime;
    data.font.size = 7;
    rod.elements.push_back(data);
    ElementDef pagina =
        elemento(ElementKind::SystemVar, QStringLiteral("ppSystemVariable2"), largura - 60, 0.5, 60, 4);
    pagina.systemVar = report::SystemVarKind::PageNofM;
    pagina.align = HAlign::Right;
    pagina.font.size = 7;
    rod.elements.push_back(pagina);
    return def;
}

// ---- frame

TFrmRelatorioAnexo::TFrmRelatorioAnexo(TDM& dm) : dm_(dm), relatorio_(std::make_unique<report::Report>()) {}

TFrmRelatorioAnexo::~TFrmRelatorioAnexo() = default;

// The parameters are stored before the call because the overrides take no arguments and read them
// from the object.
void TFrmRelatorioAnexo::imprime(const ParametrosAnexos& parametros, const ControlesAnexos& controles) {
    parametros_ = parametros;
    controles_ = controles;
    SpeedButton1Click();
}

// Starts a run with a fresh definition, so elements, handlers and colours from the previous run do
// not carry over. The returned reference is good until the next call, which destroys that report.
report::Report& TFrmRelatorioAnexo::CriaRelatorio(const LayoutAnexo& layout, ds::ClientDataset& dados) {
    relatorio_ = std::make_unique<report::Report>(DefinicaoAnexo(layout));
    // The old pipelines go after the old report has been replaced, so no live report is left
    // pointing at freed ones.
    pipelines_.clear();
    auto liga = [&](const QString& nome, ds::ClientDataset& d) {
        pipelines_.push_back(std::make_unique<report::DatasetPipeline>(d));
        relatorio_->setPipeline(nome, pipelines_.back().get());
    };
    liga(layout.pipeline, dados);
    liga(PipelineCabecalho, dm_.Cabecalho);
    liga(PipelineAssinatura, dm_.CdsAssinatura);
    return *relatorio_;
}

// Works on the report made by CriaRelatorio, so it has to come after it; texts written earlier
// would be lost with the replaced definition.
void TFrmRelatorioAnexo::PreparaCabecalho(const QString& titulo, const QString& titulo2) {
    dm_.Retorna_Entidade(parametros_.CodEMP.toInt());
    report::ReportDef& def = relatorio_->definition();
    // An element missing from the definition is skipped without error, so a report may drop or
    // rename header elements and still use this method.
    auto define = [&](const QString& nome, auto&& muda) {
        if (ElementDef* e = procura(def, nome)) muda(*e);
    };
    define(QStringLiteral("ppRegionESQ"), [&](ElementDef& e) { e.visible = parametros_.RegiaoESQ; });
    define(QStringLiteral("ppRegionCEN"), [&](ElementDef& e) { e.visible = parametros_.RegiaoCEN; });
    define(QStringLiteral("ppRegionDIR"), [&](ElementDef& e) { e.visible = parametros_.RegiaoDIR; });
    define(QStringLiteral("ppDataAssinatura"), [&](ElementDef& e) { e.text = parametros_.vsDataAssinatura; });
    define(QStringLiteral("ppDataRodape"), [&](ElementDef& e) { e.visible = controles_.CheckData; });
    define(QStringLiteral("Periodo"),
           [&](ElementDef& e) { e.text = TextoPeriodo(controles_.EdtMes, dm_.ExercicioAtual); });
    // Long titles keep to one line within the page.
    define(QStringLiteral("ppTitulo1"), [&](ElementDef& e) {
        e.text = titulo;
        elementos::cabeNaLargura(e);
    });
    if (!titulo2.isEmpty())
        define(QStringLiteral("ppTitulo3"), [&](ElementDef& e) {
            e.text = titulo2;
            e.visible = true;
            elementos::cabeNaLargura(e);
        });
    // The group's name appears only when the run covers a list of entities; otherwise the text is
    // cleared.
    define(QStringLiteral("TipoRelatorio"), [&](ElementDef& e) {
        e.text = parametros_.CodEMPRESAS.isEmpty() ? QString() : controles_.NomeGrupo;
    });
    def.title = titulo;
}

// There are three outcomes for the caller: no value means stop, an empty string means no entity
// filter, and anything else is a fragment to append to a WHERE clause. With the prefix " AND
// A.EMPRESA" and an entry of 12, the result is " AND A.EMPRESA = 12". The prefix must bring its
// own AND and the alias used in the query.
std::optional<QString> TFrmRelatorioAnexo::CondicaoEntidade(const QString& prefixo) {
    switch (controles_.RgEntidade) {
        case 1: {
            // Only the digits of the code reach the SQL.
            const QString codigo = SoNumeros(controles_.EdtEmpresa);
            if (codigo.isEmpty()) {
                ui::Dialogs::current().message(QStringLiteral("Atenção"),
                                               QStringLiteral("Empresa deve ser informada!"),
                                               ui::DlgType::Custom, ui::mbOK);
                return std::nullopt;
            }
            return prefixo + QStringLiteral(" = ") + codigo;
        }
        case 2: {
            // The list has to arrive with its brackets, since it is placed directly after IN.
            const QString lista = Retorna_Empresas_Grupo(controles_.EdtGrupo);
            if (!lista.isEmpty()) return prefixo + QStringLiteral(" IN ") + lista;
            ui::Dialogs::current().information(QStringLiteral("Atenção"),
                                               QStringLiteral("Nenhuma Empresa foi Encontrada Nesse Grupo!"));
            return QString();
        }
        default:
            return QString();
    }
}

// The colour lives in the ppQuadro element and is flipped once a row. With white first and the
// swap before the row, the start colour is green, the first row turns it white and the second
// green again. With the swap after the row, it starts white and turns green once the first row is
// out.
void TFrmRelatorioAnexo::LigaCoresAlternadas(bool brancoPrimeiro, bool trocaDepois) {
    report::ReportDef& def = relatorio_->definition();
    report::BandDef* det = def.findBand(BandKind::Detail);
    if (!det) return;
    // Swapping before the row: the start colour is the other one; after the row: the first one.
    const QColor inicio = trocaDepois ? (brancoPrimeiro ? CorLinhaBranca() : CorLinhaVerde())
                                      : (brancoPrimeiro ? CorLinhaVerde() : CorLinhaBranca());
    def.beforePrint = QStringLiteral("RelatorioBeforePrint");
    // Sets the start colour whenever the report begins to print, so a repeated run does not carry
    // on from the colour of the last row. The colour is captured by value because the local is
    // gone by then.
    relatorio_->handlers().bind(def.beforePrint, [inicio](report::EventArgs& a) {
        if (ElementDef* q = a.context.element(QStringLiteral("ppQuadro"))) q->backColor = inicio;
    });
    // The event name derives from the band's name. Assigning it replaces an event already set for
    // the same moment on the detail band, so a report with its own handler there must allow for
    // that.
    const QString evento =
        det->name + (trocaDepois ? QStringLiteral("AfterPrint") : QStringLiteral("BeforePrint"));
    (trocaDepois ? det->afterPrint : det->beforePrint) = evento;
    relatorio_->handlers().bind(evento, [](report::EventArgs& a) {
        if (ElementDef* q = a.context.element(QStringLiteral("ppQuadro")))
            q->backColor = q->backColor == CorLinhaBranca() ? CorLinhaVerde() : CorLinhaBranca();
    });
}

// Returns true when there is nothing to print, after telling the user; callers then leave without
// printing.
bool TFrmRelatorioAnexo::SemRegistros(ds::ClientDataset& dados, SemDados comportamento, const QString& aviso,
                                      const QStringList& somados) {
    bool vazio = false;
    switch (comportamento) {
        case SemDados::Nenhum:
            return false;
        case SemDados::ContaRegistros:
            vazio = dados.isEmpty();
            break;
        // A query made of sums returns one row even when nothing matched, with nulls in it, so an
        // empty test alone would miss that case. The result counts as empty when the named columns
        // are all null in the current row. An empty somados also passes this test, so at least one
        // column must be named.
        case SemDados::SomasEmBranco:
            vazio = dados.isEmpty() || std::all_of(somados.begin(), somados.end(), [&](const QString& c) {
                        return dados.fieldByName(c).isNull();
                    });
            break;
    }
    if (vazio) ui::Dialogs::current().information(QStringLiteral("Sem Registros"), aviso);
    return vazio;
}

void TFrmRelatorioAnexo::Imprime() {
    dm_.RBPrint(*relatorio_);
}

// ---- tabular member

TFrmSubAnexo::TFrmSubAnexo(TDM& dm, MembroAnexo membro, Ajuste ajuste)
    : TFrmRelatorioAnexo(dm),
      membro_(std::move(membro)),
      ajuste_(std::move(ajuste)),
      DspRelatorio(dm.Conexao) {
    CdsRelatorio.setProvider(&DspRelatorio);
}

// The adjustment runs on the fresh definition before the header is filled, so it may add or change
// elements that PreparaCabecalho then completes. The entity is checked before the SQL is built,
// because the condition is part of its text.
void TFrmSubAnexo::SpeedButton1Click() {
    report::Report& r = CriaRelatorio(membro_.layout, CdsRelatorio);
    if (ajuste_) ajuste_(r);
    PreparaCabecalho(membro_.titulo, membro_.titulo2);
    const std::optional<QString> condicao = CondicaoEntidade(membro_.prefixoEntidade);
    if (!condicao) return;
    // Without a value the rows do not alternate. With one, the value tells whether the first row
    // is white, so a stored false still turns the alternation on.
    if (membro_.brancoPrimeiro) LigaCoresAlternadas(*membro_.brancoPrimeiro);

    CdsRelatorio.close();
    CdsRelatorio.setCommandText(membro_.sql(parametros(), *condicao));
    CdsRelatorio.open();
    // Declared once the dataset is open, so it closes on the early return, after printing and on
    // an exception.
    const auto fecha = qScopeGuard([this] { CdsRelatorio.close(); });
    if (SemRegistros(CdsRelatorio, membro_.vazio, membro_.aviso, membro_.somados)) return;
    Imprime();
}

// ---- trial balances

QString CodigoCasamento(const QString& balco, bool sintetico) {
    if (!sintetico) return balco;
    // Drops the trailing zeros of a nine-digit code, leaving the part that identifies its group:
    // "112100000" gives "1121". A code shorter than nine characters comes back whole, since the
    // first test already sees p past its end. Nine zeros give an empty code, and characters beyond
    // the ninth are cut off.
    for (int p = 9; p >= 1; --p)
        if (p > balco.size() || balco.at(p - 1) != u'0') return balco.left(p);
    return {};
}

QString PadraoCasamento(const QString& codigo) {
    // The length alone decides how a code is matched. One digit is padded back to nine and matched
    // exactly, so "1" becomes "100000000". Two to eight characters become a prefix, so "1121"
    // becomes "1121%". Nine or more, or none, are matched as they stand.
    if (codigo.size() == 1) return codigo + QStringLiteral("00000000");
    if (codigo.size() >= 2 && codigo.size() <= 8) return codigo + QStringLiteral("%");
    return codigo;
}

// The account's nature decides which side holds the balance; any value but "D" counts as creditor.
// With 500 and 200 before the month and 100 and 50 in it, a debtor account gets DEVANT 300, DEVMOV
// 400, CREMOV 50 and DEVSAL 350. A creditor account with the same figures gets CREANT -300, DEVMOV
// 100, CREMOV -250 and CRESAL -350: a contrary balance stays on its own side with a minus sign.
SaldosConta CalculaSaldos(const QString& D_C, const db::Decimal& prevDeb, const db::Decimal& prevCre,
                          const db::Decimal& movDeb, const db::Decimal& movCre) {
    SaldosConta s;
    const bool devedora = D_C == QLatin1String("D");
    if (devedora)
        s.DEVANT = prevDeb - prevCre;
    else
        s.CREANT = prevCre - prevDeb;
    s.DEVMOV = s.DEVANT + movDeb;
    s.CREMOV = s.CREANT + movCre;
    if (devedora)
        s.DEVSAL = movDeb - movCre + s.DEVANT;
    else
        s.CRESAL = movCre - movDeb + s.CREANT;
    s.DEBITOMES = movDeb;
    s.CREDITOMES = movCre;
    return s;
}

namespace {

// The query creates a zero column for each of these names, and MontaBalancete fills them by index.
// Its array of values must therefore list the figures in this same order.
const char* const kCamposSaldo[] = {"DEVANT", "CREANT", "DEBITOMES", "CREDITOMES",
                                    "DEVMOV", "CREMOV", "DEVSAL",    "CRESAL"};

// One journal entry of the window, as the per-account sums need it.
struct Lancamento {
    QString balco;
    QDate data;
    int ie = 0;
    int empresa = 0;
    db::Decimal debit, credi;
};

struct Somas {
    db::Decimal deb, cre;
};

// A null amount counts as zero in the sums.
db::Decimal decimal(ds::Field& f) {
    return f.isNull() ? db::Decimal() : f.asCurrency();
}

}  // namespace

TFrmBalanceteTce::TFrmBalanceteTce(TDM& dm, Sistema sistema)
    : TFrmRelatorioAnexo(dm), sistema_(sistema), DspAnalitico(dm.Conexao), DspAtu(dm.Conexao) {
    CdsAnalitico.setProvider(&DspAnalitico);
    CdsAtu.setProvider(&DspAtu);
}

namespace {
// One folder shared by all instances, created on first use and empty until DefinirPastaTrabalho
// sets it.
QString& pastaTrabalho() {
    static QString pasta;
    return pasta;
}
}  // namespace

QString TFrmBalanceteTce::ArquivoTrabalho() {
    return CaminhoTrabalho(pastaTrabalho(), QStringLiteral("kavro_anexos.xml"));
}

void TFrmBalanceteTce::DefinirPastaTrabalho(const QString& pasta) {
    pastaTrabalho() = pasta;
}

void TFrmBalanceteTce::SpeedButton1Click() {
    // The Yes and No buttons carry the two report kinds as captions. An answer other than Yes,
    // including the default, gives the synthetic report.
    const int escolha =
        MsgDlgPersonalizado(QStringLiteral("Escolha que tipo de Relatorio deseja Emitir Abaixo."),
                            ui::DlgType::Confirmation, ui::mbYesNo, QStringLiteral("Escolha um Tipo"),
                            {QStringLiteral("&Analitica"), QStringLiteral("&Sintética")}, 0, ui::mrNo);
    const bool analitico = escolha == ui::mrYes;
    // MontaBalancete compares this text literally to choose the query and the way codes are
    // matched, so the spelling must agree with it.
    tipoRelatorio_ = analitico ? QStringLiteral("ANALITICO") : QStringLiteral("SINTETICO");

    const bool financeiro = sistema_ == Sistema::Financeiro;
    LayoutAnexo layout;
    layout.nome = QStringLiteral("Relatorio1");
    layout.pipeline = QStringLiteral("DbpAnalitico");
    layout.rotuloTotal = QStringLiteral("Totais");
    const double largura = 25.5;
    ColunaAnexo conta;
    conta.titulo = QStringLiteral("Conta");
    conta.campo = QStringLiteral("NOME_CONTA");
    // The account's code and title print whole: a long title wraps and its row grows.
    conta.quebraLinha = true;
    // Measured with the same orientation DefinicaoAnexo uses, so that the account column can take
    // what the eight value columns leave (8 x 25.5 = 204) and the table fills the page width
    // exactly.
    report::PageSetup pagina;
    pagina.orientation = report::Orientation::Landscape;
    conta.largura = pagina.contentWidth() - 8 * largura;
    layout.colunas.push_back(conta);
    const QString anterior = QStringLiteral("Saldo do Mês Anterior (R$)");
    const QString debito = QStringLiteral("Movimento a Débito (R$)");
    const QString credito = QStringLiteral("Movimento a Crédito (R$)");
    const QString seguinte = QStringLiteral("Saldo para o Mês Seguinte (R$)");
    layout.colunas.push_back(
        ColunaValor(QStringLiteral("Devedor"), QStringLiteral("DEVANT"), largura, true, anterior));
    layout.colunas.push_back(
        ColunaValor(QStringLiteral("Credor"), QStringLiteral("CREANT"), largura, true, anterior));
    layout.colunas.push_back(
        ColunaValor(QStringLiteral("No Mês"), QStringLiteral("DEBITOMES"), largura, true, debito));
    layout.colunas.push_back(
        ColunaValor(QStringLiteral("Até o Mês"), QStringLiteral("DEVMOV"), largura, true, debito));
    layout.colunas.push_back(
        ColunaValor(QStringLiteral("No Mês"), QStringLiteral("CREDITOMES"), largura, true, credito));
    layout.colunas.push_back(
        ColunaValor(QStringLiteral("Até o Mês"), QStringLiteral("CREMOV"), largura, true, credito));
    layout.colunas.push_back(
        ColunaValor(QStringLiteral("Devedor"), QStringLiteral("DEVSAL"), largura, true, seguinte));
    layout.colunas.push_back(
        ColunaValor(QStringLiteral("Credor"), QStringLiteral("CRESAL"), largura, true, seguinte));
    report::Report& r = CriaRelatorio(layout, CdsAnalitico);

    // The kind and the system under the header.
    report::BandDef* cab = r.definition().findBand(BandKind::PageHeader);
    const double w = r.definition().page.contentWidth();
    cab->elements.push_back(
        rotulo(QStringLiteral("ppLabAnalSint"),
               analitico ? QStringLiteral("Contas Analíticas") : QStringLiteral("Contas Sintéticas"), w / 4,
               17, w / 2, 4, HAlign::Center, 8, true));
    cab->elements.push_back(rotulo(
        QStringLiteral("ppLabSistema"),
        financeiro ? QStringLiteral("do Sistema Financeiro") : QStringLiteral("do Sistema Orçamentário"),
        w / 4, 21.5, w / 2, 4, HAlign::Center, 8, true));

    PreparaCabecalho(QStringLiteral("TCE MS - SUBANEXO ") +
                     (financeiro ? QStringLiteral("II") : QStringLiteral("III")) + QStringLiteral(" - ") +
                     (financeiro ? QStringLiteral("BALANCETE DE VERIFICAÇÃO DO SISTEMA FINANCEIRO")
                                 : QStringLiteral("BALANCETE DE VERIFICAÇÃO DO SISTEMA ORÇAMENTÁRIO")));
    // The financial balance starts with a white row, the budgetary one with a green row.
    LigaCoresAlternadas(financeiro);
    // Catches work file errors alone; others pass to the caller. The guard in MontaBalancete has
    // already closed the datasets and removed the file when the message appears.
    try {
        MontaBalancete();
    } catch (const ErroArquivoTrabalho& e) {
        ui::Dialogs::current().warning(QStringLiteral("Atenção"), e.mensagem());
    }
}

// Has no lower date limit because the entries before the month make up the previous balance. A
// null UG is returned as entity 0, so the sums can compare it as a number.
QString TFrmBalanceteTce::janelaDiario(const QString& condicao) const {
    const QString sistema = sistema_ == Sistema::Financeiro
                                ? QStringLiteral("and CONPLA_TCE.IDENTIFICADOR_SUP_FINAN = 'F' ")
                                : QStringLiteral("and CONPLA_TCE.GRUPO = 'O' ");
    return QStringLiteral(
               "SELECT CONDIA_TCE.SEQUENCIA, CONDIA_TCE.BALCO, CONDIA_TCE.TITCO, CONDIA_TCE.DATAE, "
               "CONDIA_TCE.HISTO, CONDIA_TCE.DEBIT, CONDIA_TCE.CREDI, CONDIA_TCE.SALDO, CONDIA_TCE.IE, "
               "CONDIA_TCE.DISCRI, CONDIA_TCE.IMP, CONDIA_TCE.SEQ, CONDIA_TCE.TIPO, CONDIA_TCE.VINGRUPO, "
               "CONDIA_TCE.VINCODIGO, CONDIA_TCE.AUTOMA, COALESCE(CONDIA_TCE.UG, 0) AS EMPRESA "
               "FROM CONDIA_TCE INNER JOIN CONPLA_TCE ON CONPLA_TCE.BALCO = CONDIA_TCE.BALCO "
               "WHERE CONDIA_TCE.IE < 30 AND CONDIA_TCE.DATAE <= '") +
           parametros().DataFim + QStringLiteral("' ") + sistema + condicao +
           QStringLiteral(" ORDER BY CONDIA_TCE.BALCO");
}

// The inner query X finds the accounts that have journal entries, and the outer one adds their
// names and the columns to be filled. The analytic form keeps the accounts as posted; the
// synthetic one replaces them by their N5 code. As D_C is grouped too, an N5 code whose accounts
// have both natures gives two rows.
QString ConsultaContasBalancete(bool financeiro, bool analitico, const QString& MesATU,
                                const QString& condicao) {
    // The journal's accounts are gathered first on their short codes (an account's codes that
    // differ in trailing blanks stay apart, as their names do), and the names are joined to the
    // few rows left: grouping every entry with its long name costs more than reading it. The
    // journal's BALCO is never null here by the join; a condition of its own would lead the engine
    // to read the whole journal instead of each account's entries by the account index.
    QString contas = QStringLiteral("SELECT SUBSTRING(CONDIA_TCE.BALCO FROM 1 FOR 1) AS ORDEM, ");
    contas += analitico ? QStringLiteral("CONDIA_TCE.BALCO AS BALCO ")
                        : QStringLiteral("CONPLA_TCE.N5 AS BALCO, CONPLA_TCE.D_C AS D_C ");
    contas +=
        QStringLiteral("FROM CONDIA_TCE INNER JOIN CONPLA_TCE ON CONPLA_TCE.BALCO = CONDIA_TCE.BALCO WHERE ");
    // The year of the client record and the month: up to the month on II; on III the month itself,
    // compared with the year in one expression (as two equalities the engine takes them for a
    // narrow filter and reads the whole journal instead of each account's entries).
    if (financeiro)
        contas += QStringLiteral(
                      "EXTRACT(YEAR FROM CONDIA_TCE.DATAE) = (select cadcli.mexer from cadcli) "
                      "AND EXTRACT(MONTH FROM CONDIA_TCE.DATAE) <= ") +
                  MesATU + QStringLiteral(" ");
    else
        contas += QStringLiteral(
                      "EXTRACT(YEAR FROM CONDIA_TCE.DATAE) * 100 + EXTRACT(MONTH FROM CONDIA_TCE.DATAE) = "
                      "(select cadcli.mexer from cadcli) * 100 + ") +
                  MesATU + QStringLiteral(" ");
    if (analitico && financeiro) contas += QStringLiteral(" AND CONPLA_TCE.TIPO = 'A' ");
    if (!analitico || financeiro) contas += condicao + QStringLiteral(" ");
    contas += financeiro ? QStringLiteral("and CONPLA_TCE.IDENTIFICADOR_SUP_FINAN = 'F' ")
                         : QStringLiteral("and CONPLA_TCE.GRUPO = 'O' ");
    contas += analitico ? QStringLiteral("GROUP BY 1, CONDIA_TCE.BALCO, CHAR_LENGTH(CONDIA_TCE.BALCO)")
                        : QStringLiteral("GROUP BY 1, 2, 3");

    QString valores;
    // The cast gives the placeholders a type with two decimals, so the computed values can be
    // written into them.
    for (const char* c : kCamposSaldo)
        valores += QStringLiteral(", CAST(0 AS NUMERIC(18,2)) AS ") + QString::fromLatin1(c);
    QString sql = QStringLiteral("SELECT X.ORDEM AS ORDEM, X.BALCO AS BALCO, ");
    if (analitico)
        sql += QStringLiteral(
            "X.BALCO || ' - ' || CONPLA_TCE.TITCO AS NOME_CONTA, CONPLA_TCE.D_C AS D_C, CONPLA_TCE.TIPO AS "
            "TIPO");
    else
        sql += QStringLiteral("C.BALCO || ' - ' || C.TITCO AS NOME_CONTA, X.D_C AS D_C, C.TIPO AS TIPO");
    sql += valores + QStringLiteral(", CAST(' ' AS VARCHAR(2)) AS GRUPO FROM (") + contas +
           QStringLiteral(") X ");
    sql += analitico ? QStringLiteral("INNER JOIN CONPLA_TCE ON CONPLA_TCE.BALCO = X.BALCO ")
                     : QStringLiteral("INNER JOIN CONPLA_TCE C ON C.BALCO = X.BALCO ");
    // Grouping by the five leading columns without an aggregate removes duplicates, as DISTINCT
    // would. Rows then come by first digit, account and nature.
    sql += QStringLiteral("GROUP BY 1, 2, 3, 4, 5 ORDER BY 1, 2, 4");
    return sql;
}

// Loads the journal up to the end of the period into memory, sorts it by account, then lists the
// accounts and totals the matching entries for each. The journal is thus read for amounts once,
// rather than by a query for every account. Accounts without figures are dropped before printing.
void TFrmBalanceteTce::MontaBalancete() {
    const std::optional<QString> condicao = CondicaoEntidade(QStringLiteral(" and CONDIA_TCE.UG"));
    if (!condicao) return;

    // The journal window, kept in the work file while the report is open.
    const QString arquivo = ArquivoTrabalho();
    if (QFile::exists(arquivo)) QFile::remove(arquivo);
    // Set up before the file is written, so a failure while writing is cleaned up too. The path is
    // copied into the guard, so the file removed is the one this run used, even if the folder
    // setting changes meanwhile.
    const auto limpa = qScopeGuard([this, arquivo] {
        CdsAnalitico.close();
        CdsAtu.close();
        if (QFile::exists(arquivo)) QFile::remove(arquivo);
    });
    CdsAtu.close();
    CdsAtu.setCommandText(janelaDiario(*condicao));
    CdsAtu.open();
    GravaArquivoTrabalho(CdsAtu, arquivo, ds::PacketFormat::Binary);
    ds::WorkPulse::beat();

    // Entries sorted by account, so the rows of an exact code or a prefix are one run.
    std::vector<Lancamento> diario;
    diario.reserve(static_cast<std::size_t>(CdsAtu.recordCount()));
    // The fields are looked up by name once, outside the loop; the references then read whichever
    // record is current.
    ds::Field& balco = CdsAtu.fieldByName(QStringLiteral("BALCO"));
    ds::Field& datae = CdsAtu.fieldByName(QStringLiteral("DATAE"));
    ds::Field& ie = CdsAtu.fieldByName(QStringLiteral("IE"));
    ds::Field& empresa = CdsAtu.fieldByName(QStringLiteral("EMPRESA"));
    ds::Field& debit = CdsAtu.fieldByName(QStringLiteral("DEBIT"));
    ds::Field& credi = CdsAtu.fieldByName(QStringLiteral("CREDI"));
    for (CdsAtu.first(); !CdsAtu.eof(); CdsAtu.next()) {
        Lancamento l;
        // The search keys are put in upper case as well. The sort and the binary search compare
        // plain strings, so a different case would put an entry outside the run of its account.
        l.balco = ds::convert::withoutTrailingBlanks(balco.asString().toUpper());
        l.data = datae.asDate();
        l.ie = ie.asInteger();
        l.empresa = empresa.asInteger();
        l.debit = decimal(debit);
        l.credi = decimal(credi);
        diario.push_back(std::move(l));
        ds::WorkPulse::beat();
    }
    CdsAtu.close();
    // A long sort: the pulse beats every few thousand comparisons.
    std::size_t comparacoes = 0;
    // The counter is captured by reference because the algorithm may copy the comparator, and
    // copies with counters of their own would upset the pulse.
    std::stable_sort(diario.begin(), diario.end(), [&comparacoes](const Lancamento& a, const Lancamento& b) {
        if (++comparacoes % 4096 == 0) ds::WorkPulse::beat();
        return a.balco < b.balco;
    });
    ds::WorkPulse::beat();

    // Entity filter of the sums: the run's entity, or the group's entities.
    std::set<int> empresas;
    // A CodEMP of "0" stands for no single entity, and the list is used instead: "(1,2,5)" loses
    // its brackets and becomes the set 1, 2, 5. If the list is empty too, the set stays empty and
    // the sums take in all entities.
    if (parametros().CodEMP != QLatin1String("0")) {
        empresas.insert(parametros().CodEMP.toInt());
    } else if (!parametros().CodEMPRESAS.isEmpty()) {
        const QString lista = parametros().CodEMPRESAS.trimmed().remove(u'(').remove(u')');
        for (const QString& e : lista.split(u',', Qt::SkipEmptyParts)) empresas.insert(e.trimmed().toInt());
    }

    // Period bounds: the previous balance runs to the day before the month (1 January itself in
    // January, so the opening entries count), the movement over the month.
    const QDate inicio = QDate::fromString(parametros().DataIni, QStringLiteral("dd.MM.yyyy"));
    const QDate fim = QDate::fromString(parametros().DataFim, QStringLiteral("dd.MM.yyyy"));
    // For March 2024 the month starts on 01.03.2024 and the previous balance ends on 29.02.2024.
    const QDate fimAnterior = parametros().MesATU == QLatin1String("01") ? inicio : inicio.addDays(-1);

    // Totals the entries matching a pattern from PadraoCasamento into the previous balance and the
    // month's movement, resetting both first. A final percent sign means a prefix; without it the
    // code must be equal.
    auto soma = [&](const QString& padrao, Somas& ant, Somas& mov) {
        ant = {};
        mov = {};
        const bool prefixo = padrao.endsWith(u'%');
        const QString chave = prefixo ? padrao.chopped(1).toUpper() : padrao.toUpper();
        // Jumps to the first code not below the key. For the prefix "1121" that may be
        // "112110000"; the loop then runs through the codes beginning with 1121 and stops at
        // "112200000". Ending at the first mismatch is correct only because the journal is sorted.
        auto it = std::lower_bound(diario.begin(), diario.end(), chave,
                                   [](const Lancamento& l, const QString& k) { return l.balco < k; });
        for (int n = 0; it != diario.end(); ++it) {
            if (prefixo ? !it->balco.startsWith(chave) : it->balco != chave) break;
            if ((++n & 1023) == 0) ds::WorkPulse::beat();  // a group's run may be most of the journal
            if (!empresas.empty() && !empresas.count(it->empresa)) continue;
            if (it->data <= fimAnterior) {
                ant.deb += it->debit;
                ant.cre += it->credi;
            }
            // Entries with IE 0, 1 or 2 are kept out of the month's movement, but still count in
            // the previous balance if their date falls within it.
            if (it->data >= inicio && it->data <= fim && it->ie != 0 && it->ie != 1 && it->ie != 2) {
                mov.deb += it->debit;
                mov.cre += it->credi;
            }
        }
    };

    CdsAnalitico.close();
    CdsAnalitico.setCommandText(ConsultaContasBalancete(sistema_ == Sistema::Financeiro,
                                                        tipoRelatorio_ == QLatin1String("ANALITICO"),
                                                        parametros().MesATU, *condicao));
    CdsAnalitico.open();
    const bool sintetico = tipoRelatorio_ == QLatin1String("SINTETICO");
    CdsAnalitico.first();
    while (!CdsAnalitico.eof()) {
        const QString codigo =
            CodigoCasamento(CdsAnalitico.fieldByName(QStringLiteral("BALCO")).asString(), sintetico);
        Somas ant, mov;
        soma(PadraoCasamento(codigo), ant, mov);
        const SaldosConta s = CalculaSaldos(CdsAnalitico.fieldByName(QStringLiteral("D_C")).asString(),
                                            ant.deb, ant.cre, mov.deb, mov.cre);
        CdsAnalitico.edit();
        // The shortened code replaces the one from the query. The printed account text is a
        // separate column, NOME_CONTA, and keeps the full code.
        CdsAnalitico.fieldByName(QStringLiteral("BALCO")).setValue(codigo);
        const db::Decimal valores[] = {s.DEVANT, s.CREANT, s.DEBITOMES, s.CREDITOMES,
                                       s.DEVMOV, s.CREMOV, s.DEVSAL,    s.CRESAL};
        for (int i = 0; i < 8; ++i)
            CdsAnalitico.fieldByName(QString::fromLatin1(kCamposSaldo[i]))
                .setValue(QVariant::fromValue(valores[i]));
        CdsAnalitico.post();
        // The month's own debit and credit need no test here: DEVMOV is DEVANT plus the debit and
        // CREMOV is CREANT plus the credit, so when these four are zero, both movements are zero
        // too.
        const bool zerada = s.DEVANT.isZero() && s.CREANT.isZero() && s.DEVMOV.isZero() &&
                            s.CREMOV.isZero() && s.DEVSAL.isZero() && s.CRESAL.isZero();
        // One-digit codes stay in the report even without figures. After a deletion next is not
        // called, since the loop relies on the cursor already standing on the following row;
        // calling it would skip an account.
        if (zerada && codigo.size() >= 2)
            CdsAnalitico.deleteRecord();
        else
            CdsAnalitico.next();
        ds::WorkPulse::beat();
    }
    // The journal is let go before printing, a block at a time with the pulse beating: a capital's
    // million entries freed at once hold the window a while.
    for (std::size_t n = 0; !diario.empty(); ++n) {
        diario.pop_back();
        if ((n & 4095) == 4095) ds::WorkPulse::beat();
    }
    // Removing the elements does not give back the vector's storage; swapping with an empty vector
    // does.
    std::vector<Lancamento>().swap(diario);
    // The loop left the cursor at the end, so it goes back to the first row for printing.
    CdsAnalitico.first();
    Imprime();
}

// ---- capture

CapturaRelatorios::CapturaRelatorios(TDM& dm, QDateTime horaImpressao)
    : dm_(dm), anterior_(dm.MostraRelatorio) {
    // The hook captures this, so the object must stay in place while it is installed. The print
    // time is fixed by the caller, which keeps the pages independent of the clock. Pages and
    // definitions are added together, so the same index in both lists belongs to the same report.
    dm_.MostraRelatorio = [this, horaImpressao](report::Report& r) {
        report::GenerateOptions o;
        o.printTime = horaImpressao;
        paginas_.push_back(r.generate(o));
        definicoes_.push_back(r.definition());
    };
}

// Puts back the hook found at construction. Captures nested on one data module must therefore end
// in the reverse order of their creation, or an ended one would be left installed.
CapturaRelatorios::~CapturaRelatorios() {
    dm_.MostraRelatorio = anterior_;
}

// Gives the texts of the last captured report only, page after page in one list, and an empty list
// when nothing has been captured.
QStringList CapturaRelatorios::textos() const {
    QStringList r;
    if (paginas_.empty()) return r;
    const report::PageModel& m = paginas_.back();
    for (int p = 0; p < m.pageCount(); ++p) r << m.texts(p);
    return r;
}
