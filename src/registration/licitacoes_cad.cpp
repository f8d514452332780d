/*
 * Qt screens for municipal bidding data: edit forms for decrees and bid publications, small picker
 * dialogs, a bid search, and a dialog that links a bid to commitments (empenhos) of the
 * INEXIGIBILIDADE kind. The edit forms bind widgets to a client dataset and leave the generic
 * editing to TFrmRegistro. Pickers are reached through replaceable selector functions that return
 * an empty optional when the user cancels. The licitacao_empenho functions build the SQL text and
 * translate modality and situation codes, and both the search and the linking dialog depend on
 * them. Lookups go through datasets of the global data module DM, so it must exist before a
 * selector or screen factory runs.
 */
#include "registration/licitacoes_cad.h"

#include "app/screen_registry.h"
#include "common/caixa_alta.h"
#include "common/edit_mode.h"
#include "common/ordena_coluna.h"
#include "common/routines.h"
#include "common/sql_filters.h"
#include "data/data_module.h"
#include "data/version_routines.h"
#include "platform/dataset/dataset_table_model.h"
#include "platform/widgets/dialogs.h"
#include "registration/aparencia_grade.h"
#include "registration/comum_telas.h"
#include "registration/entidade.h"
#include "registration/gravacao.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Accepts text made of digits alone once outer blanks are dropped: " 12 " passes, "12a" fails
// because SoNumeros would return "12", and blank text fails. Since outer blanks are tolerated
// here, callers trim the text again before placing it in SQL.
bool soDigitos(const QString& texto) {
    const QString t = texto.trimmed();
    return !t.isEmpty() && SoNumeros(t) == t;
}

// Text of the bid search rows by situation: open ones black, closed navy, the others red.

}  // namespace

// ---------------------------------------------------------------- reverse-auction decrees

TFrmCadDecretoPregao::TFrmCadDecretoPregao(TDM& dm, QWidget* owner)
    : TFrmRegistro(dm, dm.CdsCadDecretoPregao, owner) {
    setObjectName(QStringLiteral("FrmCadDecretoPregao"));
    setWindowTitle(QStringLiteral("VOD - ID"));
    auto* titulo =
        new QLabel(QStringLiteral("Decreto Municipal Regulamentador do Pregão / Registro de Preços"), this);
    // The cast is unchecked: it relies on TFrmRegistro having built its top-level layout as a
    // QVBoxLayout. Index 0 puts the title above everything the base class has already added.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, titulo);
    // Only the selected cell is painted.
    PintaGrade(DBGrid1, DsDados, CoresGrade{QColor(), QColor(), CorBgr(0x9CDEF7)});
    DsDados->setColumns({{QStringLiteral("EMPRESA"), {}, {}},
                         {QStringLiteral("NUMERO"), {}, {}},
                         {QStringLiteral("TIPO"), {}, {}},
                         {QStringLiteral("DATAEMISSAO"), {}, {}},
                         {QStringLiteral("DATAPUBLICACAO"), {}, {}}});

    DbEmpresa = EditNomeado(PanelEdicao, "DbEmpresa");
    LocEmpresa = BotaoPicker(PanelEdicao, "LocEmpresa");
    LbEmpresa = new QLabel(PanelEdicao);
    LbEmpresa->setObjectName(QStringLiteral("LbEmpresa"));
    auto* linha = new QHBoxLayout;
    linha->addWidget(DbEmpresa);
    linha->addWidget(LocEmpresa);
    linha->addWidget(LbEmpresa, 1);
    LayoutEdicao->addRow(QStringLiteral("Entidade"), linha);
    DbNumero = EditNomeado(PanelEdicao, "DbNumero");
    LayoutEdicao->addRow(QStringLiteral("Número do Decreto Municipal"), DbNumero);
    DbTipo = ComboNomeado(PanelEdicao, "DbTipo", true);
    LayoutEdicao->addRow(QStringLiteral("Tipo de Decreto Regulamentador"), DbTipo);
    DbDataEmissao = EditDataNomeado(PanelEdicao, "DbDataEmissao");
    LayoutEdicao->addRow(QStringLiteral("Data do Decreto Municipal"), DbDataEmissao);
    DbDataPublicacao = EditDataNomeado(PanelEdicao, "DbDataPublicacao");
    LayoutEdicao->addRow(QStringLiteral("Data da Publicação do Decreto Municipal"), DbDataPublicacao);

    Campos.liga(DbEmpresa, QStringLiteral("EMPRESA"));
    Campos.liga(DbNumero, QStringLiteral("NUMERO"));
    // Each pair is the caption shown and the value kept in TIPO, so captions may be reworded
    // freely while the codes "1" and "2" must stay as they are for existing rows.
    new ComboValores(Dados(), DbTipo, QStringLiteral("TIPO"),
                     {{QStringLiteral("1 - Registro de Preço"), QStringLiteral("1")},
                      {QStringLiteral("2 - Pregão"), QStringLiteral("2")}});
    Campos.liga(DbDataEmissao, QStringLiteral("DATAEMISSAO"));
    Campos.liga(DbDataPublicacao, QStringLiteral("DATAPUBLICACAO"));
    // The list type is spelled out because line edits and combos are different pointer types, and
    // a plain braced list of mixed types does not compile in a range-based for.
    for (QWidget* w :
         std::initializer_list<QWidget*>{DbEmpresa, DbNumero, DbTipo, DbDataEmissao, DbDataPublicacao})
        LigaNavegacaoTeclado(w);
    Entidade = new LigacaoEntidade(dm, DbEmpresa, LocEmpresa, LbEmpresa, true);

    adicionaObrigatorio(DbEmpresa, QStringLiteral("Empresa"));
    adicionaObrigatorio(DbNumero, QStringLiteral("Número"));
    adicionaObrigatorio(DbTipo, QStringLiteral("Tipo"));
    adicionaObrigatorioData(DbDataEmissao, QStringLiteral("Data de Emissão"));
    adicionaObrigatorioData(DbDataPublicacao, QStringLiteral("Data de Publicação"));
    PrimeiroControle = DbEmpresa;
    LimiteErrosGravacao = -1;
    LimiteErrosExclusao = 1;
}

void TFrmCadDecretoPregao::aposGravar() {
    abreDados();
}

// ---------------------------------------------------------------- pickers of the publications

TFrmLocLista::TFrmLocLista(db::Connection& Conexao, const QString& nome, const QString& titulo,
                           const QString& sql, bool ordenaTitulo, QWidget* owner)
    : QDialog(owner), Dsp(Conexao, sql), Cds(nome) {
    setWindowTitle(QStringLiteral("VOD - ID"));
    // The constructor only wires the provider and the grid. No query runs here; the rows are
    // fetched by showEvent.
    Cds.setProvider(&Dsp);
    auto* rotulo = new QLabel(titulo, this);
    modelo_ = new ds::DatasetTableModel(Cds, this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    ConfiguraGradeLista(DBGrid1, modelo_);
    // CorBgr reads the constant with blue in the high byte, so 0x9CDEF7 is red F7, green DE, blue
    // 9C, a pale yellow.
    PintaGrade(DBGrid1, modelo_, CoresGrade{QColor(), QColor(), CorBgr(0x9CDEF7)});
    if (ordenaTitulo) LigaOrdenacaoPorTitulo(DBGrid1);
    BtnConfirmar = BotaoNomeado(this, "BtnConfirmar", QStringLiteral("Confirmar"));
    BtnCancelar = BotaoNomeado(this, "BtnCancelar", QStringLiteral("Cancelar"));
    auto* botoes = LinhaBotoes({BtnConfirmar, BtnCancelar});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rotulo);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(botoes);
    connect(BtnConfirmar, &QPushButton::clicked, this, &TFrmLocLista::confirma);
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) confirma();
    });
}

TFrmLocLista::~TFrmLocLista() {
    // The grid and its model go before the dataset they show (a member destroyed before QDialog).
    delete DBGrid1;
    delete modelo_;
    Cds.close();
}

// Every show made by the program reruns the query, so the list is current each time the picker
// opens. Spontaneous events come from the window system, for example when a minimised window is
// restored, and are skipped so that the list and the chosen row are not reset under the user.
void TFrmLocLista::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    Cds.close();
    Cds.open();
}

// With no row to return the dialog stays open and the button does nothing. This gives the
// selectors their guarantee: after Accepted there is a current record whose fields can be read.
void TFrmLocLista::confirma() {
    if (!Cds.active() || Cds.isEmpty()) return;
    accept();
}

// Title sorting is switched off for this picker (the false argument). NUMLIC must remain in the
// SELECT because EscolheLicitacaoPublicacao reads it from the current row.
TFrmLocCadLic::TFrmLocCadLic(db::Connection& Conexao, QWidget* owner)
    : TFrmLocLista(Conexao, QStringLiteral("CdsLocCadLic"), QStringLiteral("Pesquisa Licitações"),
                   QStringLiteral("SELECT EMPRESA,NUMLIC,DATAE,DTPUB,DTENC FROM CADLIC"), false, owner) {
    setObjectName(QStringLiteral("FrmLocCadLic"));
}

// Unlike the bid picker, this one sorts by clicking a column title. CODIF and NOME must remain in
// the SELECT because EscolheFornecedor returns both.
TFrmLocCodif::TFrmLocCodif(db::Connection& Conexao, QWidget* owner)
    : TFrmLocLista(Conexao, QStringLiteral("CdsLocCodif"), QStringLiteral("Pesquisa Fornecedores"),
                   QStringLiteral("SELECT CODIF,NOME,INSMF FROM DESFOR"), true, owner) {
    setObjectName(QStringLiteral("FrmLocCodif"));
}

// Returns a modifiable reference to one function object, so assigning to the result replaces the
// picker for later callers. DM is dereferenced when the selector runs, not when it is created, and
// the field is read while the local picker and its dataset are still alive.
SeletorLicitacao& EscolheLicitacaoPublicacao() {
    static SeletorLicitacao seletor = [](QWidget* owner) -> std::optional<int> {
        TFrmLocCadLic picker(DM->Conexao, owner);
        if (picker.exec() != QDialog::Accepted) return std::nullopt;
        return picker.Cds.fieldByName(QStringLiteral("NUMLIC")).asInteger();
    };
    return seletor;
}

// Same scheme as EscolheLicitacaoPublicacao, but it hands back the code together with the name, so
// the caller can fill its label without a second lookup.
SeletorFornecedor& EscolheFornecedor() {
    static SeletorFornecedor seletor = [](QWidget* owner) -> std::optional<FornecedorEscolhido> {
        TFrmLocCodif picker(DM->Conexao, owner);
        if (picker.exec() != QDialog::Accepted) return std::nullopt;
        return FornecedorEscolhido{picker.Cds.fieldByName(QStringLiteral("CODIF")).asInteger(),
                                   picker.Cds.fieldByName(QStringLiteral("NOME")).asString()};
    };
    return seletor;
}

// ---------------------------------------------------------------- bid publications

const ComboValores::Itens& TiposPublicacao() {
    // The first two captions are stored as the short codes "1" and "2", while the other five are
    // stored as their own text. Rewording one of those five values would stop rows already saved
    // with the old wording from matching an entry.
    static const ComboValores::Itens itens = {
        {QStringLiteral("Diário Oficial da União"), QStringLiteral("1")},
        {QStringLiteral("Diário Oficial do Estado"), QStringLiteral("2")},
        {QStringLiteral("Diário Oficial do Município"), QStringLiteral("Diário Oficial do Município")},
        {QStringLiteral("Jornal de Grande Circulação"), QStringLiteral("Jornal de Grande Circulação")},
        {QStringLiteral("Jornal Regional"), QStringLiteral("Jornal Regional")},
        {QStringLiteral("Quadro de Aviso"), QStringLiteral("Quadro de Aviso")},
        {QStringLiteral("Outros"), QStringLiteral("Outros")},
    };
    return itens;
}

// Holds the provider and dataset apart from the form so that they can be a base class of
// TFrmCadPublicLic and exist before the form base needs them.
DadosPublicLic::DadosPublicLic(TDM& dm) : DspPublicLic(dm.Conexao) {
    CdsPublicLic.setProvider(&DspPublicLic);
    CdsPublicLic.setCommandText(QStringLiteral("SELECT * FROM PublicLic ORDER BY NUMLIC,CODPUBL"));
    // Defaults for a new publication: EDITAL "N", today's date at midnight, and the present time
    // cut to hours and minutes, so 14:05:09 is stored as "14:05".
    CdsPublicLic.onNewRecord = [](ds::ClientDataset& d) {
        d.fieldByName(QStringLiteral("EDITAL")).setAsString(QStringLiteral("N"));
        d.fieldByName(QStringLiteral("DTPUB")).setAsDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
        d.fieldByName(QStringLiteral("HORPUB"))
            .setAsString(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).left(5));
    };
}

// DadosPublicLic has to come before TFrmRegistro in the class's base list. Bases are built in that
// declared order, whatever this initialiser says, and CdsPublicLic must be constructed before its
// reference is handed to TFrmRegistro; on destruction it then also outlives that base.
TFrmCadPublicLic::TFrmCadPublicLic(TDM& dm, QWidget* owner)
    : DadosPublicLic(dm), TFrmRegistro(dm, CdsPublicLic, owner) {
    setObjectName(QStringLiteral("FrmCadPublicLic"));
    setWindowTitle(QStringLiteral("VOD - ID"));
    auto* titulo = new QLabel(QStringLiteral("Publicações da Licitação"), this);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, titulo);
    PintaGrade(DBGrid1, DsDados, CoresGrade{QColor(), QColor(), CorBgr(0x9CDEF7)});

    DbNumLic = EditNomeado(PanelEdicao, "DbNumLic");
    LocCadLic = BotaoPicker(PanelEdicao, "LocCadLic");
    auto* linhaLic = new QHBoxLayout;
    linhaLic->addWidget(DbNumLic);
    linhaLic->addWidget(LocCadLic);
    linhaLic->addStretch(1);
    LayoutEdicao->addRow(QStringLiteral("Licitação"), linhaLic);
    DbCodif = EditNomeado(PanelEdicao, "DbCodif");
    LocCodif = BotaoPicker(PanelEdicao, "LocCodif");
    LbCodif = new QLabel(PanelEdicao);
    LbCodif->setObjectName(QStringLiteral("LbCodif"));
    auto* linhaFor = new QHBoxLayout;
    linhaFor->addWidget(DbCodif);
    linhaFor->addWidget(LocCodif);
    linhaFor->addWidget(LbCodif, 1);
    LayoutEdicao->addRow(QStringLiteral("Fornecedor da Publicação"), linhaFor);
    DbNumero = EditNomeado(PanelEdicao, "DbNumero");
    LayoutEdicao->addRow(QStringLiteral("Número da Publicação"), DbNumero);
    DbTipoPubl = ComboNomeado(PanelEdicao, "DbTipoPubl", true);
    LayoutEdicao->addRow(QStringLiteral("Tipo da Publicação"), DbTipoPubl);
    DbEdital = ComboNomeado(PanelEdicao, "DbEdital", true);
    LayoutEdicao->addRow(QStringLiteral("Edital"), DbEdital);
    DbDataEmissao = EditDataNomeado(PanelEdicao, "DbDataEmissao");
    LayoutEdicao->addRow(QStringLiteral("Data da Publicação"), DbDataEmissao);
    DbNomPubl = EditNomeado(PanelEdicao, "DbNomPubl");
    LayoutEdicao->addRow(QStringLiteral("Detalhamento da Publicação"), DbNomPubl);

    Campos.liga(DbNumLic, QStringLiteral("NUMLIC"));
    Campos.liga(DbCodif, QStringLiteral("CODIF"));
    Campos.liga(DbNumero, QStringLiteral("NROPUBL"));
    new ComboValores(Dados(), DbTipoPubl, QStringLiteral("TIPOPUBL"), TiposPublicacao());
    new ComboValores(
        Dados(), DbEdital, QStringLiteral("EDITAL"),
        {{QStringLiteral("S"), QStringLiteral("1")}, {QStringLiteral("N"), QStringLiteral("2")}});
    Campos.liga(DbDataEmissao, QStringLiteral("DTPUB"));
    Campos.liga(DbNomPubl, QStringLiteral("NOMPUBL"));
    LigaNavegacaoTeclado(DbCodif);
    // The two filters bring the focus and key events of these fields to eventFilter, which numbers
    // the publication when the bid field is left and looks up the supplier when the code field is
    // left.
    DbNumLic->installEventFilter(this);
    DbCodif->installEventFilter(this);
    connect(LocCadLic, &QToolButton::clicked, this, &TFrmCadPublicLic::LocCadLicClick);
    connect(LocCodif, &QToolButton::clicked, this, &TFrmCadPublicLic::LocCodifClick);

    adicionaObrigatorioMensagem(DbNumLic, QStringLiteral("Número da Licitação Obrigatório!"));
    adicionaObrigatorioMensagem(DbNumero, QStringLiteral("Número da Publicação Obrigatório!"));
    adicionaObrigatorioMensagem(DbTipoPubl, QStringLiteral("Tipo Obrigatório!"));
    adicionaObrigatorioMensagem(DbDataEmissao, QStringLiteral("Data de Publicação Obrigatório!"), true);
    PrimeiroControle = DbNumLic;
    LimiteErrosGravacao = -1;
    LimiteErrosExclusao = 1;
}

// Leaving a field triggers its exit routine, but the event still goes on to the base class and the
// widget, which need it for their own focus handling. Only a rejected key is swallowed, by
// returning true.
bool TFrmCadPublicLic::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (watched == DbNumLic) DbNumLicExit();
        if (watched == DbCodif) DbCodifExit();
    } else if (event->type() == QEvent::KeyPress && watched == DbCodif) {
        // Digits and erasing only.
        const QString t = static_cast<QKeyEvent*>(event)->text();
        // Keys such as Backspace and Tab carry no printable character and pass. Pasted text does
        // not arrive as single key presses, which is why DbCodifExit checks for digits again.
        if (t.size() == 1 && t[0].isPrint() && !t[0].isDigit()) return true;
    }
    return TFrmRegistro::eventFilter(watched, event);
}

// Gives the new publication the next CODPUBL within its bid. It borrows the shared query dataset
// CdsAux2, closing it before the command text is changed and again after the result is read, so
// that other users of it find it closed.
void TFrmCadPublicLic::numeraPublicacao() {
    // The bid number is read as a number: anything else would reach the SQL text.
    if (!soDigitos(DbNumLic->text())) return;
    ds::ClientDataset& aux = dm().CdsAux2;
    aux.close();
    aux.setCommandText(
        QStringLiteral("select COALESCE(MAX(CODPUBL),0) AS CodPubl from PUBLICLIC where numlic = '") +
        DbNumLic->text().trimmed() + QStringLiteral("'"));
    aux.open();
    // COALESCE turns the missing maximum of a bid without publications into 0, so its first one
    // gets 1; if the highest is 3, the next is 4.
    const qint64 proximo = aux.fieldByName(QStringLiteral("CODPUBL")).asLargeInt() + 1;
    aux.close();
    CdsPublicLic.fieldByName(QStringLiteral("CODPUBL")).setAsInteger(proximo);
}

// Numbering applies to rows being inserted. Passing through the bid field of an existing row must
// leave its CODPUBL alone, since that number already identifies the publication within the bid.
void TFrmCadPublicLic::DbNumLicExit() {
    if (CdsPublicLic.state() != ds::DatasetState::Insert || EstaVazio(DbNumLic->text())) return;
    numeraPublicacao();
}

// Focus moves on to the supplier field whether or not a bid was picked. If the bid field held the
// focus, that move raises FocusOut and eventFilter does the numbering; otherwise no such event
// comes, hence the direct call.
void TFrmCadPublicLic::LocCadLicClick() {
    if (const auto numlic = EscolheLicitacaoPublicacao()(this)) {
        DbNumLic->setText(QString::number(*numlic));
        // A pick made while another field had the focus never leaves the bid field: number here.
        if (QApplication::focusWidget() != DbNumLic) DbNumLicExit();
    }
    if (DbCodif->isEnabled()) DbCodif->setFocus();
}

// An empty code is accepted without a lookup. A numeric code found in DESFOR fills the name label
// and ends there; an unknown or non-numeric one falls through to the picker, so the user can
// choose a registered supplier.
void TFrmCadPublicLic::DbCodifExit() {
    if (EstaVazio(DbCodif->text())) return;
    if (soDigitos(DbCodif->text())) {
        ds::ClientDataset& aux = dm().CdsAux2;
        aux.close();
        aux.setCommandText(QStringLiteral("select nome from DESFOR where codif = '") +
                           DbCodif->text().trimmed() + QStringLiteral("' "));
        aux.open();
        const bool achou = !aux.isEmpty();
        if (achou) LbCodif->setText(aux.fieldByName(QStringLiteral("NOME")).asString());
        aux.close();
        // Returning after aux.close() matters: the picker below must not open while the shared
        // dataset is still in use.
        if (achou) return;
    }
    LocCodifClick();
}

// Runs from the button and from DbCodifExit. Focus returns to the code field even after a cancel,
// so leaving it again repeats the lookup, and a code that is still unknown reopens the picker.
void TFrmCadPublicLic::LocCodifClick() {
    if (const auto f = EscolheFornecedor()(this)) {
        DbCodif->setText(QString::number(f->codif));
        LbCodif->setText(f->nome);
    }
    if (DbCodif->isEnabled()) DbCodif->setFocus();
}

bool TFrmCadPublicLic::validaRegistro() {
    // A new row still without its sequence (bid typed but never left) is numbered before posting.
    if (CdsPublicLic.state() == ds::DatasetState::Insert &&
        CdsPublicLic.fieldByName(QStringLiteral("CODPUBL")).isNull()) {
        // Values still held in the edit widgets are written to the record first; if that fails,
        // the false result stops the save before a number is worked out.
        if (!Campos.gravaPendentes()) return false;
        numeraPublicacao();
    }
    return true;
}

void TFrmCadPublicLic::aposGravar() {
    abreDados();
}

// ---------------------------------------------------------------- bid data on commitments

namespace licitacao_empenho {

namespace {

// One modality: the name shown to the user and the code kept in MODLIC. Names are UTF-16 because
// some carry accents, as in LEILÃO; the codes are plain ASCII and can be read as Latin-1.
struct Modalidade {
    const char16_t* nome;
    const char* codigo;
};
// This single table feeds the SQL CASE, both lookups and the search combo, whose item order it
// sets. A name must fit the VARCHAR(25) cast in caseModalidade; "MAT / SERV - CONCORRENCIA"
// already uses all 25 characters.
const Modalidade kModalidades[] = {
    {u"DISPENSA", "DI01"},
    {u"MAT / SERV - CONVITE", "CCO2"},
    {u"MAT / SERV - TOMADA", "TOM3"},
    {u"MAT / SERV - CONCORRENCIA", "CON4"},
    {u"OBRA DISPENSA", "DI02"},
    {u"OBRA CONVITE", "CCO5"},
    {u"OBRA TOMADA", "TOM6"},
    {u"OBRA CONCORRENCIA", "CON7"},
    {u"INEXIGIBILIDADE", "IN01"},
    {u"LEILÃO", "LEIL"},
    {u"CONCURSO", "CS01"},
    {u"PREGÃO PRESENCIAL", "PP01"},
    {u"PREGÃO ELETRÔNICO", "PE01"},
};

// The position is the COMP code: 0 is INICIADA, 3 is ENCERRADA, 7 is REVOGADA. Entries cannot be
// reordered, and a new one also needs the loop limits of 8 in caseSituacao and NomeSituacao
// raised. The cast there is VARCHAR(12), exactly the length of CLASSIFICADA.
const char* const kSituacoes[] = {"INICIADA", "ABERTA",  "CLASSIFICADA", "ENCERRADA",
                                  "ANULADA",  "DESERTA", "FRACASSADA",   "REVOGADA"};

// Builds the name translation into the query so that the grid receives MODALIDADE as an ordinary
// column. It refers to alias A, so the surrounding SELECT must give that alias to the table
// holding MODLIC. Codes outside the table come out as an empty string.
QString caseModalidade() {
    QString s = QStringLiteral("CAST(CASE A.MODLIC");
    for (const Modalidade& m : kModalidades)
        s += QStringLiteral(" WHEN '") + QLatin1String(m.codigo) + QStringLiteral("' THEN '") +
             QString::fromUtf16(m.nome) + QLatin1Char('\'');
    return s + QStringLiteral(" ELSE '' END AS VARCHAR(25))");
}

// Same technique over B.COMP. A null COMP matches no WHEN and takes the ELSE, so a bid with no
// matching CADLIC row in the LEFT JOIN is shown as ENCERRADA.
QString caseSituacao() {
    QString s = QStringLiteral("CAST(CASE B.COMP");
    for (int i = 0; i < 8; ++i)
        s += QStringLiteral(" WHEN '%1' THEN '%2'").arg(i).arg(QLatin1String(kSituacoes[i]));
    return s + QStringLiteral(" ELSE 'ENCERRADA' END AS VARCHAR(12))");
}

}  // namespace

// The match is exact, including case and blanks; an unknown code gives an empty string, as the
// ELSE branch of caseModalidade does.
QString NomeModalidade(const QString& codigo) {
    for (const Modalidade& m : kModalidades)
        if (codigo == QLatin1String(m.codigo)) return QString::fromUtf16(m.nome);
    return {};
}

// Reverse of NomeModalidade, used to turn the combo's caption back into the code that the search
// compares with MODLIC.
QString CodigoModalidade(const QString& nome) {
    for (const Modalidade& m : kModalidades)
        if (nome == QString::fromUtf16(m.nome)) return QLatin1String(m.codigo);
    return {};
}

QStringList NomesModalidades() {
    QStringList r;
    for (const Modalidade& m : kModalidades) r << QString::fromUtf16(m.nome);
    return r;
}

// In-memory counterpart of caseSituacao. The ENCERRADA fallback has to agree in both places,
// otherwise the same bid would show different situations.
QString NomeSituacao(const QString& comp) {
    for (int i = 0; i < 8; ++i)
        if (comp == QString::number(i)) return QLatin1String(kSituacoes[i]);
    return QStringLiteral("ENCERRADA");
}

// CorBgr takes blue in the high byte: 0x800000 is half-intensity blue, hence navy, and 0x0000FF is
// full red. Any text not named here, an empty one included, also comes out red.
QColor CorSituacao(const QString& situacao) {
    if (situacao == QLatin1String("INICIADA") || situacao == QLatin1String("ABERTA") ||
        situacao == QLatin1String("CLASSIFICADA"))
        return Qt::black;
    if (situacao == QLatin1String("ENCERRADA")) return CorBgr(0x800000);
    return CorBgr(0x0000FF);
}

// Lists original commitments with a positive value whose legal basis or modality starts with
// INEXIGIBILIDADE. A null REFORCO counts as "N", and a null VADEM counts as zero and is left out.
// No entity, or an empty month, means that filter is not applied.
QString SqlEmpenhos(std::optional<int> empresa, const QString& mes) {
    QString sql = QStringLiteral(
        "SELECT NEMPG,DATAE,TPEM,PROCLIC,VADEM,LICIT,NUMLIC,NUMLICMOD,FUNDLEGAL "
        "FROM DESPES A INNER JOIN desdis B ON (B.ficha = A.ficha) "
        "WHERE B.extra = 'N' AND (A.reforco = 'N' or A.REFORCO IS NULL) "
        "AND (CAST(coalesce(A.vadem,0) AS numeric(14,2)) > 0 ) "
        "AND ((A.FUNDLEGAL LIKE 'INEXIGIBILIDADE%') OR (A.LICIT LIKE 'INEXIGIBILIDADE%')) ");
    if (empresa)
        sql += QStringLiteral(" AND B.EMPRESA = '") + QString::number(*empresa) + QStringLiteral("'");
    if (!mes.isEmpty()) sql += QStringLiteral(" AND EXTRACT(MONTH FROM A.DATAE) = ") + TextoSql(mes);
    // The numbers are positions in the SELECT list: NEMPG, DATAE, TPEM, PROCLIC. Reordering the
    // columns would change the sorting. NUMLIC, NUMLICMOD, LICIT and FUNDLEGAL must also stay
    // selected, because AplicaLicitacao writes to them.
    return sql + QStringLiteral(" ORDER BY  1,2,3,4 ");
}

// The query relies on the fixed layout of PROCLIC, six digits, a slash and two year digits:
// "000123/24" gives NUMERO "000123" and ANO "24". Filters are appended only for fields that were
// filled in. Rows come from CADLICITACAO, and the LEFT JOIN keeps bids that have no CADLIC record.
QString SqlPesquisa(const FiltroLicitacao& f) {
    QString sql =
        QStringLiteral(
            "SELECT SUBSTRING(A.PROCLIC FROM 8 FOR 2) AS ANO, SUBSTRING(A.PROCLIC FROM 1 FOR 6) AS NUMERO, "
            "A.NLICITACAO, A.EMPRESA, A.PROCLIC, A.MODLIC, A.LICITACAO, ") +
        caseModalidade() +
        QStringLiteral(
            " AS MODALIDADE, A.NUMLIC, B.PROCESSO, B.EMPRESA AS EMPRESALIC, B.PROCLIC AS NUMLIC_INTEG, "
            "CAST(SUBSTRING(A.OBS FROM 1 FOR 50) AS VARCHAR(50)) AS OBS, ") +
        caseSituacao() +
        QStringLiteral(
            " AS SITUACAO FROM CADLICITACAO A LEFT JOIN CADLIC B ON B.NUMLIC = A.NUMLIC "
            "WHERE (A.NLICITACAO IS NOT NULL) ");
    // A lone "/" counts as empty because that is what the masked edit returns when nothing has
    // been typed.
    if (!EstaVazio(f.procLic) && f.procLic.trimmed() != QStringLiteral("/"))
        sql += QStringLiteral(" AND A.PROCLIC = ") + TextoBuscaSql(f.procLic);
    // Takes the third and fourth characters, so the year is expected with four digits: "2024" is
    // compared as "24".
    if (!EstaVazio(f.ano))
        sql += QStringLiteral(" AND SUBSTRING(A.PROCLIC FROM 8 FOR 2) = ") + TextoBuscaSql(f.ano.mid(2, 2));
    if (!EstaVazio(f.modalidade))
        sql += QStringLiteral(" AND A.MODLIC = ") + TextoBuscaSql(CodigoModalidade(f.modalidade));
    if (!EstaVazio(f.numModalidade))
        sql += QStringLiteral(" AND A.LICITACAO = ") + TextoBuscaSql(f.numModalidade);
    if (!EstaVazio(f.empresa)) sql += QStringLiteral(" AND A.EMPRESA = ") + TextoBuscaSql(f.empresa);
    // Testing a column of B drops the bids without a CADLIC record, since their B columns are null
    // after the LEFT JOIN.
    if (!EstaVazio(f.procAdm)) sql += QStringLiteral(" AND B.PROCESSO = ") + TextoBuscaSql(f.procAdm);
    // The percent signs on both sides search for the text anywhere in OBS. The condition uses the
    // whole column, so a match may lie beyond the 50 characters that the grid displays.
    if (!EstaVazio(f.objeto))
        sql += QStringLiteral(" AND ") + CondicaoBuscaSql(QStringLiteral("A.OBS"), u'%' + f.objeto + u'%');
    // ABERTA covers codes 0 and 1, so rows displayed as INICIADA appear under it too. ENCERRADA
    // treats a null COMP as 3, which matches caseSituacao and keeps bids with no CADLIC record in
    // the result. An empty or unrecognised situation adds no condition.
    const QString s = f.situacao;
    if (s == QLatin1String("ABERTA"))
        sql += QStringLiteral("AND ((B.COMP = '0') OR (B.COMP = '1')) ");
    else if (s == QLatin1String("CLASSIFICADA"))
        sql += QStringLiteral("AND (B.COMP = '2') ");
    else if (s == QLatin1String("ENCERRADA"))
        sql += QStringLiteral("AND (COALESCE(B.COMP, '3') = '3') ");
    else if (s == QLatin1String("ANULADA"))
        sql += QStringLiteral("AND (B.COMP = '4') ");
    else if (s == QLatin1String("DESERTA"))
        sql += QStringLiteral("AND (B.COMP = '5') ");
    else if (s == QLatin1String("FRACASSADA"))
        sql += QStringLiteral("AND (B.COMP = '6') ");
    else if (s == QLatin1String("REVOGADA"))
        sql += QStringLiteral("AND (B.COMP = '7') ");
    // Sorts by ANO and then NUMERO, the first two selected columns. Both are text, so the order
    // within a year depends on the leading zeros of the number.
    return sql + QStringLiteral(" ORDER BY 1, 2");
}

// Brings typed text to the stored form that SqlPesquisa compares for equality. With exercicio
// "2024", "000123/" has no year after the slash, takes "24" from the exercise and becomes
// "000123/24". A complete value maps to itself, so repeated calls do no harm. Blank text or a lone
// "/" is returned untouched and still means no filter.
QString NormalizaProcLic(const QString& texto, const QString& exercicio) {
    if (EstaVazio(texto) || texto.trimmed() == QStringLiteral("/")) return texto;
    const QString numero = CompletaZeros(SoNumeros(texto.left(6)), 6);
    const QString anoDigitado = SoNumeros(texto.mid(7, 2));
    const QString ano = anoDigitado.isEmpty() ? exercicio.mid(2, 2) : CompletaZeros(anoDigitado, 2);
    return numero + QLatin1Char('/') + ano;
}

// Joins the modality number, brought to four digits, with the year of the process: licitacao "12"
// and procLic "000123/24" give "0012/24".
QString NumLicMod(const LicitacaoEscolhida& l) {
    return CompletaZeros(SoNumeros(l.licitacao), 4) + QLatin1Char('/') + l.procLic.mid(7, 2);
}

// The dataset must already be in an editable state. The three link fields are cleared first, so an
// empty choice leaves the commitment unlinked, with LICIT and FUNDLEGAL as they were. NUMLIC
// receives the NLICITACAO key of the chosen bid.
void AplicaLicitacao(ds::ClientDataset& e, const std::optional<LicitacaoEscolhida>& l) {
    e.fieldByName(QStringLiteral("NUMLIC")).clear();
    e.fieldByName(QStringLiteral("PROCLIC")).clear();
    e.fieldByName(QStringLiteral("NUMLICMOD")).clear();
    if (!l) return;
    e.fieldByName(QStringLiteral("NUMLIC")).setAsInteger(l->nlicitacao);
    e.fieldByName(QStringLiteral("PROCLIC")).setAsString(l->procLic);
    e.fieldByName(QStringLiteral("NUMLICMOD")).setAsString(NumLicMod(*l));
    e.fieldByName(QStringLiteral("LICIT")).setAsString(l->modalidade);
    // This fixed text starts with INEXIGIBILIDADE, which is what SqlEmpenhos looks for, so the
    // commitment stays in the list even if the chosen bid put another modality in LICIT.
    e.fieldByName(QStringLiteral("FUNDLEGAL")).setAsString(QStringLiteral("INEXIGIBILIDADE (ART. 25)"));
}

}  // namespace licitacao_empenho

// Replaceable in the same way as the publication selectors. Escolhida copies the fields into a
// plain structure, so the result stays valid once the dialog and its query are destroyed.
SeletorLicitacaoEmpenho& EscolheLicitacaoEmpenho() {
    static SeletorLicitacaoEmpenho seletor =
        [](QWidget* owner) -> std::optional<licitacao_empenho::LicitacaoEscolhida> {
        TFrmPesqLicita pesquisa(*DM, owner);
        if (pesquisa.exec() != QDialog::Accepted) return std::nullopt;
        return pesquisa.Escolhida();
    };
    return seletor;
}

// ---------------------------------------------------------------- TFrmPesqLicita

TFrmPesqLicita::TFrmPesqLicita(TDM& dm, QWidget* owner) : QDialog(owner), dspQuery1(dm.Conexao), dm_(dm) {
    setObjectName(QStringLiteral("FrmPesqLicita"));
    setWindowTitle(QStringLiteral(" Pesquisa de Licitações (Integrada / Avulsa)"));
    Query1.setProvider(&dspQuery1);
    auto* titulo = new QLabel(QStringLiteral(" Pesquisa de Licitações (Integrada / Avulsa)"), this);
    auto* filtros = new QFormLayout;
    edtlicitacao = EditNomeado(this, "edtlicitacao");
    // The mask pins the slash at the seventh position, which the substring positions in
    // NormalizaProcLic and SqlPesquisa count on.
    edtlicitacao->setInputMask(QStringLiteral("999999/99"));
    filtros->addRow(QStringLiteral("Proc. Licitatório"), edtlicitacao);
    edAno = EditNomeado(this, "edAno");
    filtros->addRow(QStringLiteral("Ano"), edAno);
    cboModalidade = ComboNomeado(this, "cboModalidade", true);
    // The blank entry at the end lets the user remove the filter after choosing one. Index -1
    // starts with no selection, whose text is also empty.
    cboModalidade->addItems(licitacao_empenho::NomesModalidades() << QString());
    cboModalidade->setCurrentIndex(-1);
    filtros->addRow(QStringLiteral("Modalidade"), cboModalidade);
    edModalidade = EditNomeado(this, "edModalidade");
    filtros->addRow(QStringLiteral("Nº Modalidade"), edModalidade);
    edDesc = EditNomeado(this, "edDesc");
    filtros->addRow(QStringLiteral("Objeto"), edDesc);
    cboSituacao = ComboNomeado(this, "cboSituacao", true);
    // INICIADA is not offered, because choosing ABERTA already brings those bids.
    cboSituacao->addItems({QStringLiteral("ABERTA"), QStringLiteral("CLASSIFICADA"),
                           QStringLiteral("ENCERRADA"), QStringLiteral("ANULADA"), QStringLiteral("DESERTA"),
                           QStringLiteral("FRACASSADA"), QStringLiteral("REVOGADA"), QString()});
    cboSituacao->setCurrentIndex(-1);
    filtros->addRow(QStringLiteral("Situação"), cboSituacao);
    editempresa = EditNomeado(this, "editempresa");
    filtros->addRow(QStringLiteral("UG"), editempresa);
    edProcAdm = EditNomeado(this, "edProcAdm");
    filtros->addRow(QStringLiteral("Proc. Adm. Integrado"), edProcAdm);
    BtnPesquisar = BotaoNomeado(this, "BtnPesquisar", QStringLiteral("&Pesquisar"));
    filtros->addRow(QString(), BtnPesquisar);

    modelo_ = new ds::DatasetTableModel(Query1, this);
    modelo_->setColumns({{QStringLiteral("PROCLIC"), QStringLiteral("Proc. Licitatório"), {}},
                         {QStringLiteral("EMPRESA"), QStringLiteral("UG"), {}},
                         {QStringLiteral("MODALIDADE"), QStringLiteral("Modalidade"), {}},
                         {QStringLiteral("LICITACAO"), QStringLiteral("Nº"), {}},
                         {QStringLiteral("OBS"), QStringLiteral("Objeto"), {}},
                         {QStringLiteral("PROCESSO"), QStringLiteral("Proc. Adm. Integrado"), {}},
                         {QStringLiteral("NUMLIC_INTEG"), QStringLiteral("Proc. Lic. Integrado"), {}},
                         {QStringLiteral("SITUACAO"), QStringLiteral("Situação"), {}}});
    DBGrid1 = new controls::TVENKDBGridConsulta(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(modelo_);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->installEventFilter(this);
    // The situation colours the text of the whole row.
    DBGrid1->OnDrawColumnCell = [this](QStyleOptionViewItem& opcao, const QModelIndex& indice) {
        // Model rows count from 0 and dataset records from 1, so row 0 reads record 1. The value
        // comes from the row being painted, which is usually not the current record.
        const QColor cor = licitacao_empenho::CorSituacao(
            Query1.valueAt(indice.row() + 1, Query1.fieldIndex(QStringLiteral("SITUACAO"))).toString());
        // Both palette groups and the highlighted text are set, so the colour survives when the
        // row is selected or the grid loses focus.
        for (auto grupo : {QPalette::Active, QPalette::Inactive}) {
            opcao.palette.setColor(grupo, QPalette::Text, cor);
            opcao.palette.setColor(grupo, QPalette::HighlightedText, cor);
        }
    };

    BtnConfirmar = BotaoNomeado(this, "BtnConfirmar", QStringLiteral("&Confirmar"));
    BtnCancelar = BotaoNomeado(this, "BtnCancelar", QStringLiteral("Cancela&r"));
    StatusBar = new QLabel(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    auto* botoes = new QHBoxLayout;
    // Ties each button member to its name, caption, hint and the dataset movement it triggers. The
    // hints go through fromUtf8 because of their accents; names and captions are ASCII.
    const struct {
        QToolButton** botao;
        const char* nome;
        const char* texto;
        const char* dica;
        void (ds::ClientDataset::*move)();
    } navegacao[] = {{&BtnPrimeiro, "BtnPrimeiro", "|<", "Primeiro Registro", &ds::ClientDataset::first},
                     {&BtnAnterior, "BtnAnterior", "<", "Registro Anterior", &ds::ClientDataset::prior},
                     {&BtnProximo, "BtnProximo", ">", "Próximo Registro", &ds::ClientDataset::next},
                     {&BtnUltimo, "BtnUltimo", ">|", "Último Registro", &ds::ClientDataset::last}};
    for (const auto& n : navegacao) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(n.nome));
        b->setText(QLatin1String(n.texto));
        b->setToolTip(QString::fromUtf8(n.dica));
        // Without focus of its own, a navigation button leaves the keyboard in the grid, where
        // Enter confirms the choice.
        b->setFocusPolicy(Qt::NoFocus);
        // The member pointer is copied into the lambda because the table is local to the
        // constructor and is gone by the time a button is clicked.
        connect(b, &QToolButton::clicked, this, [this, move = n.move] {
            if (Query1.active()) (Query1.*move)();
        });
        botoes->addWidget(b);
        *n.botao = b;
    }
    botoes->addWidget(StatusBar, 1);
    botoes->addWidget(BtnConfirmar);
    botoes->addWidget(BtnCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addLayout(filtros);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(botoes);

    for (QWidget* w : std::initializer_list<QWidget*>{edtlicitacao, edAno, cboModalidade, edModalidade,
                                                      edDesc, cboSituacao, editempresa, edProcAdm})
        LigaNavegacaoTeclado(w);
    edtlicitacao->installEventFilter(this);
    connect(BtnPesquisar, &QPushButton::clicked, this, &TFrmPesqLicita::Pesquisar);
    connect(BtnConfirmar, &QPushButton::clicked, this, &TFrmPesqLicita::confirma);
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) confirma();
    });
    // Must come after setModel, which gives the view a new selection model; a connection made
    // earlier would listen to the old one.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { mostraPosicao(); });
}

// Same teardown order as in TFrmLocLista: grid, model, then the dataset they read.
TFrmPesqLicita::~TFrmPesqLicita() {
    delete DBGrid1;
    delete modelo_;
    Query1.close();
}

// Opening the dialog runs the search at once. With the filters blank it lists every bid that has
// an NLICITACAO.
void TFrmPesqLicita::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) Pesquisar();
}

// Enter in the grid confirms the current bid and is consumed, so neither the grid nor the dialog's
// default button reacts to it as well. FocusOut is passed on, since the line edit needs it.
bool TFrmPesqLicita::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtlicitacao && event->type() == QEvent::FocusOut) edtlicitacaoExit();
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(event)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            confirma();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The process number is completed with the year of the exercise in MEXER. CdsCliente is reopened
// each time so that this value is freshly read. With nothing typed, the method returns before
// touching the database.
void TFrmPesqLicita::edtlicitacaoExit() {
    const QString texto = edtlicitacao->text();
    if (EstaVazio(texto) || texto.trimmed() == QStringLiteral("/")) return;
    dm_.CdsCliente.close();
    dm_.CdsCliente.open();
    const QString exercicio = dm_.CdsCliente.fieldByName(QStringLiteral("MEXER")).asString();
    edtlicitacao->setText(licitacao_empenho::NormalizaProcLic(texto, exercicio));
}

// The number is normalised here as well, because a search can start without the field losing
// focus, for instance through the button's keyboard shortcut. The dataset is closed before its
// command text is replaced.
void TFrmPesqLicita::Pesquisar() {
    edtlicitacaoExit();
    licitacao_empenho::FiltroLicitacao f;
    f.procLic = edtlicitacao->text();
    f.ano = edAno->text();
    f.modalidade = cboModalidade->currentText();
    f.numModalidade = edModalidade->text();
    f.objeto = edDesc->text();
    f.situacao = cboSituacao->currentText();
    f.empresa = editempresa->text();
    f.procAdm = edProcAdm->text();
    Query1.close();
    Query1.setCommandText(licitacao_empenho::SqlPesquisa(f));
    Query1.open();
    // The status text is refreshed explicitly so that it is also right when the new result is
    // empty and there is no row to move to.
    mostraPosicao();
    DBGrid1->setFocus();
}

// Shows position and total, or 0 of 0 while the query is closed. It is called after a search and
// whenever the grid's current row changes.
void TFrmPesqLicita::mostraPosicao() {
    StatusBar->setText(QStringLiteral(" Registro ") + QString::number(Query1.active() ? Query1.recNo() : 0) +
                       QStringLiteral(" de ") + QString::number(Query1.active() ? Query1.recordCount() : 0));
}

// Reads the current record, so it has to be called before the dialog is destroyed. The modality is
// the translated name, not the MODLIC code, because that is what goes into LICIT.
std::optional<licitacao_empenho::LicitacaoEscolhida> TFrmPesqLicita::Escolhida() {
    if (!Query1.active() || Query1.isEmpty()) return std::nullopt;
    licitacao_empenho::LicitacaoEscolhida l;
    l.nlicitacao = Query1.fieldByName(QStringLiteral("NLICITACAO")).asInteger();
    l.procLic = Query1.fieldByName(QStringLiteral("PROCLIC")).asString();
    l.licitacao = Query1.fieldByName(QStringLiteral("LICITACAO")).asString();
    l.modalidade = Query1.fieldByName(QStringLiteral("MODALIDADE")).asString();
    return l;
}

// Shared by the button, a double click and Enter in the grid. Without a row the dialog stays open,
// so acceptance implies that there is a bid to return.
void TFrmPesqLicita::confirma() {
    if (!Query1.active() || Query1.isEmpty()) return;
    accept();
}

// ---------------------------------------------------------------- TFrmCompletarLicitacao

TFrmCompletarLicitacao::TFrmCompletarLicitacao(TDM& dm, QWidget* owner)
    : QDialog(owner), Dsp(dm.Conexao), dm_(dm) {
    setObjectName(QStringLiteral("FrmCompletarLicitacao"));
    setWindowTitle(QStringLiteral("VOD - ID"));
    Cds.setProvider(&Dsp);
    // The list query joins DESPES with desdis, so the provider is told which of the two tables
    // receives the updates.
    Dsp.setTableName(QStringLiteral("DESPES"));
    Dsp.setUpdateMode(ds::SqlProvider::UpdateMode::WhereAll);

    auto* titulo = new QLabel(
        QStringLiteral("Configuração de Licitação Relacionada no Empenho - ( Inexigibilidade )"), this);
    ComboTipoENT = ComboNomeado(this, "ComboTipoENT", true);
    ComboMes = ComboNomeado(this, "ComboMes", true);
    auto* combos = new QFormLayout;
    combos->addRow(QStringLiteral("Tipo de Entidade"), ComboTipoENT);
    combos->addRow(QStringLiteral("Período"), ComboMes);

    modelo_ = new ds::DatasetTableModel(Cds, this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    ConfiguraGradeLista(DBGrid1, modelo_);
    PintaGrade(DBGrid1, modelo_, CoresGrade{QColor(), QColor(), CorBgr(0x9CDEF7)});
    LigaOrdenacaoPorTitulo(DBGrid1);

    PainelDados = new QWidget(this);
    PainelDados->setObjectName(QStringLiteral("PainelDados"));
    auto* painel = new QFormLayout(PainelDados);
    EdTipo = EditNomeado(PainelDados, "EdTipo");
    EdEmpenho = EditNomeado(PainelDados, "EdEmpenho");
    EdData = EditNomeado(PainelDados, "EdData");
    EdValor = EditNomeado(PainelDados, "EdValor");
    EdProcLic = EditNomeado(PainelDados, "EdProcLic");
    // The panel only displays the commitment. The bid changes through the search button beside the
    // process number, which fills several fields together and keeps them consistent.
    for (QLineEdit* e : {EdTipo, EdEmpenho, EdData, EdValor, EdProcLic}) e->setReadOnly(true);
    sbPesq_Licitacao = BotaoPicker(PainelDados, "sbPesq_Licitacao");
    sbPesq_Licitacao->setToolTip(QStringLiteral("Consulta tabela de licitações"));
    painel->addRow(QStringLiteral("Tipo"), EdTipo);
    painel->addRow(QStringLiteral("Número do Empenho"), EdEmpenho);
    painel->addRow(QStringLiteral("Data de Emissão"), EdData);
    painel->addRow(QStringLiteral("Valor do Empenho"), EdValor);
    auto* linhaProc = new QHBoxLayout;
    linhaProc->addWidget(EdProcLic);
    linhaProc->addWidget(sbPesq_Licitacao);
    painel->addRow(QStringLiteral("Nº Proc. Licit."), linhaProc);

    BtnAlterar = new QPushButton(QStringLiteral("Alterar"), this);
    BtnAlterar->setObjectName(QStringLiteral("BtnAlterar"));
    BtnConfirma = new QPushButton(QStringLiteral("Confirmar"), this);
    BtnConfirma->setObjectName(QStringLiteral("BtnConfirma"));
    BtnFechar = new QPushButton(QStringLiteral("Fechar"), this);
    BtnFechar->setObjectName(QStringLiteral("BtnFechar"));
    auto* botoes = new QHBoxLayout;
    // Push buttons in a QDialog are auto-default unless told otherwise; turning that off here and
    // for BtnFechar keeps a stray Enter from editing, saving or closing.
    for (QPushButton* b : {BtnAlterar, BtnConfirma}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    BtnFechar->setAutoDefault(false);
    botoes->addStretch();
    botoes->addWidget(BtnFechar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addLayout(combos);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(PainelDados);
    layout->addLayout(botoes);

    // The lambda discards the index carried by the signal. Both combos lead to the same routine,
    // which reads the two selections afresh.
    connect(ComboTipoENT, &QComboBox::currentIndexChanged, this, [this] { ComboChange(); });
    connect(ComboMes, &QComboBox::currentIndexChanged, this, [this] { ComboChange(); });
    connect(BtnAlterar, &QPushButton::clicked, this, &TFrmCompletarLicitacao::BtnAlterarClick);
    connect(BtnConfirma, &QPushButton::clicked, this, &TFrmCompletarLicitacao::BtnConfirmaClick);
    connect(BtnFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(sbPesq_Licitacao, &QToolButton::clicked, this, &TFrmCompletarLicitacao::sbPesq_LicitacaoClick);
    connect(DBGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) BtnAlterarClick();
    });
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { mostraLinha(); });
    // Starts locked: the panel and the confirm button become available through BtnAlterarClick.
    modoEdicao(false);
}

TFrmCompletarLicitacao::~TFrmCompletarLicitacao() {
    delete DBGrid1;
    delete modelo_;
}

void TFrmCompletarLicitacao::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (exibicao_.primeira(event)) FormShow();
}

void TFrmCompletarLicitacao::FormShow() {
    // The list stays empty until either combo is changed.
    PreencheComboEntidade(dm_, ComboTipoENT, false);
    // Filling the month combo and selecting its first item would otherwise fire
    // currentIndexChanged and load the list through ComboChange.
    ComboMes->blockSignals(true);
    PreencheComboMes(ComboMes, false);
    ComboMes->setCurrentIndex(0);
    ComboMes->blockSignals(false);
    ComboTipoENT->setEnabled(true);
    ComboMes->setEnabled(true);
    modoEdicao(false);
}

// A commitment still being edited is abandoned before the list is reloaded for the new entity and
// month. The form then goes back to its locked state, and the panel is refreshed from the first
// row or blanked if there is none.
void TFrmCompletarLicitacao::ComboChange() {
    if (Cds.state() == ds::DatasetState::Edit) Cds.cancel();
    Cds.close();
    Cds.setCommandText(licitacao_empenho::SqlEmpenhos(EntidadeDoCombo(ComboTipoENT), MesDoCombo(ComboMes)));
    Cds.open();
    Cds.first();
    modoEdicao(false);
    mostraLinha();
}

// Changes widgets only; the dataset state is up to the callers. The bid search button sits inside
// PainelDados, so it too can be used only while editing.
void TFrmCompletarLicitacao::modoEdicao(bool edicao) {
    PainelDados->setEnabled(edicao);
    BtnConfirma->setEnabled(edicao);
}

// Copies the current row into the read-only fields, or blanks them when there is no row. Changing
// field values or reopening the list does not necessarily raise currentChanged, so the routines
// that do so call this themselves.
void TFrmCompletarLicitacao::mostraLinha() {
    const bool linha = Cds.active() && !Cds.isEmpty();
    auto texto = [&](const char* campo) {
        return linha ? Cds.fieldByName(QLatin1String(campo)).displayText() : QString();
    };
    EdTipo->setText(texto("TPEM"));
    EdEmpenho->setText(texto("NEMPG"));
    EdData->setText(texto("DATAE"));
    EdValor->setText(texto("VADEM"));
    EdProcLic->setText(texto("PROCLIC"));
}

// Reached by the button and by double-clicking a row; with an empty list it warns and leaves the
// panel locked.
void TFrmCompletarLicitacao::BtnAlterarClick() {
    if (!Cds.active() || Cds.isEmpty()) {
        ui::Dialogs::current().warning(msg_registro::Atencao, msg_registro::SemRegistroAlterar, this);
        return;
    }
    modoEdicao(true);
    Cds.edit();
}

// The old link is cleared before the search opens, and the result is applied afterwards.
// Cancelling gives an empty optional, so the commitment ends up without a bid. Nothing reaches the
// database until BtnConfirmaClick; closing the dialog discards the change.
void TFrmCompletarLicitacao::sbPesq_LicitacaoClick() {
    if (!Cds.active() || Cds.isEmpty()) return;
    if (Cds.state() == ds::DatasetState::Browse) Cds.edit();
    licitacao_empenho::AplicaLicitacao(Cds, std::nullopt);
    licitacao_empenho::AplicaLicitacao(Cds, EscolheLicitacaoEmpenho()(this));
    mostraLinha();
}

// A non-zero result means that the save failed: the error is shown and the form stays in edit mode
// with the data still there for another attempt. After success the list is read again from the
// database.
void TFrmCompletarLicitacao::BtnConfirmaClick() {
    if (GravaAlteracoes(dm_.Conexao, Cds, -1) != 0) {
        ui::Dialogs::current().error(msg_registro::Erro, msg_registro::ComMotivo(msg_registro::ErroGravar),
                                     this);
        return;
    }
    // The position is taken before closing, since a closed dataset no longer has a current record.
    const int linha = Cds.recNo();
    Cds.close();
    Cds.open();
    // The reloaded list can be shorter: if record 7 was current and 6 remain, the position is not
    // restored. What is kept is the position, so it may now hold a different commitment.
    if (linha > 0 && linha <= Cds.recordCount()) Cds.setRecNo(linha);
    modoEdicao(false);
    mostraLinha();
}

// QDialog's accept and reject both end here, so the close button, Esc and the window frame share
// this cleanup.
void TFrmCompletarLicitacao::done(int resultado) {
    // A row being edited is dropped.
    if (Cds.active()) {
        if (Cds.state() == ds::DatasetState::Edit) Cds.cancel();
        // Cancel ends the edit in progress, while cancelUpdates drops changes already posted to
        // the dataset but not yet saved to the database. The edit has to end first.
        if (Cds.changeCount() > 0) Cds.cancelUpdates();
        Cds.close();
    }
    QDialog::done(resultado);
}

// Registers a factory for each screen so that it can be created through the registry. The lambdas
// dereference DM when a screen is opened, not at registration, so the data module may be created
// later. The new form is handed to the caller, with owner as its Qt parent.
ORDAX_REGISTRA_TELA(TFrmCadDecretoPregao, [](QWidget* owner) { return new TFrmCadDecretoPregao(*DM, owner); })
ORDAX_REGISTRA_TELA(TFrmCadPublicLic, [](QWidget* owner) { return new TFrmCadPublicLic(*DM, owner); })
ORDAX_REGISTRA_TELA(TFrmCompletarLicitacao,
                    [](QWidget* owner) { return new TFrmCompletarLicitacao(*DM, owner); })
