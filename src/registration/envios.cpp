/*
 * Keeps the register of months sent for one entity at a time and prints the sends of the client's
 * state. Showing the screen reads state and year from the client row; a choice in the entity combo
 * sets the list's parameters and runs the search. Insert, change and delete work on
 * DM.CdsTceEnvio, a separate dataset loaded with one row by UF, EMPRESA, ANO and MES, while the
 * list is just read. sincronizaTela sets tabs, grid and combo from emEdicao() and entidade_, so
 * the mode has to change before it is called.
 */
#include "registration/envios.h"

#include "app/screen_registry.h"
#include "common/routines.h"
#include "data/data_module.h"
#include "data/version_routines.h"
#include "platform/dataset/dataset_table_model.h"
#include "platform/widgets/dialogs.h"
#include "registration/aparencia_grade.h"
#include "registration/comum_telas.h"
#include "registration/entidade.h"
#include "registration/gravacao.h"
#include "registration/listagem_cliente.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace envios {

// Closes the shared DM.CdsAux2 before and after its own query, so a row that LocalizaEntidade left
// open there is gone after this call. A client row with a blank EST still gives a value, with an
// empty uf; nullopt means there is no row at all.
std::optional<DadosCliente> LeCliente(TDM& dm) {
    ds::ClientDataset& aux = dm.CdsAux2;
    aux.close();
    aux.setCommandText(QStringLiteral("select est,mexer from cadcli "));
    aux.open();
    std::optional<DadosCliente> r;
    if (!aux.isEmpty())
        r = DadosCliente{aux.fieldByName(QStringLiteral("est")).asString().trimmed().toUpper(),
                         aux.fieldByName(QStringLiteral("mexer")).asString().trimmed()};
    aux.close();
    return r;
}

// Blanks around the number are accepted: " 07 " gives 7 and passes, while "", "13" and "1.5" fail.
bool MesValido(const QString& texto) {
    bool ok = false;
    const int mes = texto.trimmed().toInt(&ok);
    return ok && mes >= 1 && mes <= 12;
}

// The rows must come sorted by EMPRESA, as SqlRelatorio sorts them: the group breaks when that
// field changes, so unsorted rows would repeat an entity's header.
report::ReportDef DefinicaoRelatorio() {
    using listagem::campo;
    using listagem::fonte;
    using listagem::linha;
    using listagem::texto;
    report::ReportDef def =
        listagem::Definicao(QStringLiteral("RelatorioTce"), QStringLiteral("CONTROLE DE ENVIO AO TCE"));
    // The name and the rule under the titles are sized from the page's content width, so they
    // follow a change of page or margins.
    const double largura = def.page.contentWidth();

    report::GroupDef grupo;
    grupo.name = QStringLiteral("ppGroup1");
    grupo.field = QStringLiteral("EMPRESA");
    def.groups.push_back(grupo);
    report::BandDef& cabGrupo = def.addBand(report::BandKind::GroupHeader, 14, grupo.name);
    cabGrupo.name = QStringLiteral("ppGroupHeaderBand1");
    cabGrupo.elements.push_back(
        texto(QStringLiteral("ppLabel5"), QStringLiteral("Entidade: "), 0, 2, 20, fonte(10, true)));
    cabGrupo.elements.push_back(
        campo(QStringLiteral("ppDBText4"), {}, QStringLiteral("EMPRESA"), 20, 2, 14, fonte(10, true)));
    // back() is the EMPRESA field just added, so this line has to stay directly after its
    // push_back. Entity 12 prints as 0012.
    cabGrupo.elements.back().displayFormat = QStringLiteral("0000");
    cabGrupo.elements.push_back(
        campo(QStringLiteral("ppDBText5"), {}, QStringLiteral("NOME"), 35, 2, largura - 35, fonte(10, true)));
    // The two column titles start at 10 and 45, the same positions as the period and the date in
    // the detail band; move them together.
    cabGrupo.elements.push_back(
        texto(QStringLiteral("ppLabel6"), QStringLiteral("Período"), 10, 8.5, 30, fonte(9, true)));
    cabGrupo.elements.push_back(
        texto(QStringLiteral("ppLabel7"), QStringLiteral("Data de Envio"), 45, 8.5, 35, fonte(9, true)));
    cabGrupo.elements.push_back(linha(QStringLiteral("ppLine2"), 13.5, largura));

    report::BandDef& detalhe = def.addBand(report::BandKind::Detail, 5);
    detalhe.name = QStringLiteral("ppDetailBand1");
    // The element has no text of its own: the handler bound to "ppPeriodoPrint" in RelatorioEnvios
    // fills it for each row. The name must be the same in both places or the period stays blank.
    report::ElementDef periodo = texto(QStringLiteral("ppPeriodo"), {}, 10, 0.5, 30, fonte(9));
    periodo.onPrint = QStringLiteral("ppPeriodoPrint");
    detalhe.elements.push_back(periodo);
    detalhe.elements.push_back(
        campo(QStringLiteral("ppDBText6"), {}, QStringLiteral("DTENVIO"), 45, 0.5, 35, fonte(9)));
    detalhe.elements.back().displayFormat = QStringLiteral("dd/mm/yyyy");
    return def;
}

RelatorioEnvios::RelatorioEnvios(ds::ClientDataset& relatorio, ds::ClientDataset& cliente,
                                 ds::ClientDataset& logo)
    : listagem::Listagem(DefinicaoRelatorio(), relatorio, cliente, logo) {
    // The constructor's parameter is also called relatorio and hides the method, hence the
    // "this->".
    this->relatorio().handlers().bind(QStringLiteral("ppPeriodoPrint"), [](report::EventArgs& a) {
        // Joins month and year of the current row: MES "03" and ANO "2024" print as "03 /2024".
        if (a.text)
            *a.text = a.context.value(QStringLiteral("MES")).toString() + QStringLiteral(" /") +
                      a.context.value(QStringLiteral("ANO")).toString();
    });
}

}  // namespace envios

namespace {

void mensagem(QWidget* pai, const QString& texto) {
    ui::Dialogs::current().information(QString(), texto, pai);
}

}  // namespace

// The report's command is fixed here. The list's command is left to the form, which composes it
// from SqlLista and OrderByLista.
TceEnvioDatasets::TceEnvioDatasets(TDM& dm) : dspLista(dm.Conexao), dspRelatorio(dm.Conexao) {
    cdsLista.setProvider(&dspLista);
    cdsRelatorio.setProvider(&dspRelatorio);
    cdsRelatorio.setCommandText(envios::SqlRelatorio);
}

// The base TceEnvioDatasets is listed first because TFrmCadastro takes a reference to its list.
// The member needs the qualified name, since this class has a method cdsLista() that hides it.
TFrmCadTceEnvio::TFrmCadTceEnvio(TDM& dm, QWidget* owner)
    : TceEnvioDatasets(dm), TFrmCadastro(dm, dm.CdsTceEnvio, TceEnvioDatasets::cdsLista, owner) {
    setObjectName(QStringLiteral("FrmCadTceEnvio"));
    setWindowTitle(QStringLiteral("Controle de Envios ao TCE"));
    // A change or delete finds the row as it was read: a date another workstation saved since
    // makes the save refused with the reason, never overwritten.
    dm.provider(dm.CdsTceEnvio).setUpdateMode(ds::SqlProvider::UpdateMode::WhereAll);

    SqlLista = envios::SqlLista;
    OrderByLista = envios::OrderByLista;

    // The list page comes first; the data page follows it and shows only while editing.
    PageControl->removeTab(PageControl->indexOf(TabCadastro));
    // Removing the page and adding it again puts it last. Its index may change, so the code looks
    // it up with indexOf instead of keeping a number.
    PageControl->addTab(TabCadastro, QStringLiteral(" Cadastro "));

    // No search: the entity combo chooses the rows.
    EdtPesquisa->hide();
    ComboCampo->hide();
    BtnPesquisar->hide();
    for (QPushButton* b : {BtnPrimeiro, BtnAnterior, BtnProximo, BtnUltimo}) b->hide();
    auto* rotuloEntidade = new QLabel(QStringLiteral("Indique a Entidade"), TabVisualizar);
    ComboTipoENT = new QComboBox(TabVisualizar);
    ComboTipoENT->setObjectName(QStringLiteral("ComboTipoENT"));
    ComboTipoENT->setMinimumWidth(360);
    auto* linhaEntidade = new QHBoxLayout;
    linhaEntidade->addWidget(rotuloEntidade);
    linhaEntidade->addWidget(ComboTipoENT, 1);
    // Index 0 puts the entity row above the grid. The cast is unchecked and relies on the list
    // page having a QVBoxLayout.
    static_cast<QVBoxLayout*>(TabVisualizar->layout())->insertLayout(0, linhaEntidade);
    GradeLista->setObjectName(QStringLiteral("Grade"));
    PanelRegistros->setObjectName(QStringLiteral("pnMsg"));
    PanelRegistros->setText(QStringLiteral(".: 0 Registros encontrados."));
    std::vector<ds::DatasetTableModel::Column> colunas;
    // Field name and column title are the same text here.
    for (const char* c : {"UF", "EMPRESA", "ANO", "MES", "DTENVIO"})
        colunas.push_back({QString::fromLatin1(c), QString::fromLatin1(c), QString()});
    DsLista->setColumns(colunas);

    // Data page: the panel "Controle de Envios ao TCE".
    auto* titulo = new QLabel(QStringLiteral("Controle de Envios ao TCE"), TabCadastro);
    QFont f = titulo->font();
    f.setBold(true);
    titulo->setFont(f);
    LayoutCadastro->addRow(titulo);
    DbEmpresa = new QLineEdit(TabCadastro);
    DbEmpresa->setObjectName(QStringLiteral("DbEmpresa"));
    DbEmpresa->setMaximumWidth(80);
    LABELEMPRESA = new QLabel(TabCadastro);
    LABELEMPRESA->setObjectName(QStringLiteral("LABELEMPRESA"));
    auto* linhaEmpresa = new QHBoxLayout;
    linhaEmpresa->addWidget(DbEmpresa);
    linhaEmpresa->addWidget(LABELEMPRESA, 1);
    LayoutCadastro->addRow(QStringLiteral("Empresa:"), linhaEmpresa);
    DbAno = new QLineEdit(TabCadastro);
    DbAno->setObjectName(QStringLiteral("DbAno"));
    DbAno->setMaximumWidth(80);
    LayoutCadastro->addRow(QStringLiteral("Ano:"), DbAno);
    DbMes = new QLineEdit(TabCadastro);
    DbMes->setObjectName(QStringLiteral("DbMes"));
    DbMes->setMaximumWidth(50);
    LayoutCadastro->addRow(QStringLiteral("Mês:"), DbMes);
    DbDtEnvio = EditDataNomeado(TabCadastro, "DbDtEnvio");
    DbDtEnvio->setMaximumWidth(110);
    auto* linhaData = new QHBoxLayout;
    linhaData->addWidget(DbDtEnvio);
    linhaData->addStretch(1);
    LayoutCadastro->addRow(QStringLiteral("Data de Envio:"), linhaData);
    // The names are columns of TCE_ENVIO. UF and VERSAO have no edit on the screen, so
    // novoRegistro and validaRegistro set them in code.
    Campos.liga(DbEmpresa, QStringLiteral("EMPRESA"));
    Campos.liga(DbAno, QStringLiteral("ANO"));
    Campos.liga(DbMes, QStringLiteral("MES"));
    Campos.liga(DbDtEnvio, QStringLiteral("DTENVIO"));
    for (QWidget* w :
         {static_cast<QWidget*>(DbAno), static_cast<QWidget*>(DbMes), static_cast<QWidget*>(DbDtEnvio)})
        LigaNavegacaoTeclado(w);
    // Lets eventFilter see the month losing the focus, which is where the check on leaving the
    // field starts.
    DbMes->installEventFilter(this);
    EdtCodigo = DbEmpresa;  // always disabled
    // An insert starts at the month, as entity and year are filled in by novoRegistro. A change
    // starts at the date, the one field entraEdicao leaves open.
    PrimeiroControleInclusao = DbMes;
    PrimeiroControleAlteracao = DbDtEnvio;
    LabelEmpresa = LABELEMPRESA;
    MensagemExclusao = envios::msg::Excluido;

    BTNInserir->setObjectName(QStringLiteral("BtnInserir"));
    BTNAlterar->setObjectName(QStringLiteral("BtnAlterar"));
    BTNExcluir->setObjectName(QStringLiteral("BtnExcluir"));
    BtnVoltar->setObjectName(QStringLiteral("BtnSair"));
    BtnImprimir = BotaoNomeado(this, "BtnImprimir", QStringLiteral("Imprim&ir"));
    // The button row is expected as the second item of the form's layout. If that item is another
    // kind of layout, BtnImprimir still exists but gets no place before Ok.
    if (auto* botoes = qobject_cast<QHBoxLayout*>(layout()->itemAt(1)->layout()))
        botoes->insertWidget(botoes->indexOf(BTNOk), BtnImprimir);

    // The screen's own handlers replace those of the Cadastro form.
    for (QPushButton* b : {BTNInserir, BTNAlterar, BTNExcluir, BTNOk, BTNCANCEL})
        disconnect(b, &QPushButton::clicked, this, nullptr);
    // As with the buttons above, a connection left in place would run the inherited handler as
    // well as the one connected below.
    disconnect(GradeLista, &QTableView::doubleClicked, this, nullptr);
    // BtnInserirClick belongs to this screen and BTNInserirClick to the Cadastro form. The two
    // names differ only in case, and the first calls the second after its own checks; Ok and
    // Cancel are paired the same way.
    connect(BTNInserir, &QPushButton::clicked, this, [this] { BtnInserirClick(); });
    connect(BTNAlterar, &QPushButton::clicked, this, [this] { BtnAlterarClick(); });
    connect(BTNExcluir, &QPushButton::clicked, this, [this] { BtnExcluirClick(); });
    connect(BTNOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(BTNCANCEL, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
    connect(BtnImprimir, &QPushButton::clicked, this, [this] { BtnImprimirClick(); });
    connect(GradeLista, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) GradeDblClick();
    });
    // Index -1 means that no entity is selected, and no search runs for it.
    connect(ComboTipoENT, &QComboBox::currentIndexChanged, this, [this](int indice) {
        if (indice >= 0) ComboTipoENTChange();
    });
    resize(640, 460);
}

TFrmCadTceEnvio::~TFrmCadTceEnvio() = default;

// Forgets the values of an earlier showing before it reads new ones. Without a client row the box
// appears and the screen still opens, with an empty state and year.
void TFrmCadTceEnvio::preparaExibicao() {
    uf_.clear();
    ano_.clear();
    entidade_.reset();
    if (const auto cliente = envios::LeCliente(dm())) {
        uf_ = cliente->uf;
        ano_ = cliente->ano;
    } else {
        mensagem(this, envios::msg::UfNaoRegistrada);
    }
    // No item is preselected, which agrees with entidade_ having just been reset: the user has to
    // choose an entity before a list is searched.
    PreencheComboEntidade(dm(), ComboTipoENT, false);
    abreLista();
}

// The inherited load comes first, because sincronizaTela reads the mode that the form is in
// afterwards.
void TFrmCadTceEnvio::carrega() {
    TFrmCadastro::carrega();
    sincronizaTela();
}

// Sets the parameters without opening the list; the caller runs the search. Without an entity
// EMPRESA is null, and in SQL a comparison with null matches no row.
void TFrmCadTceEnvio::abreLista() {
    ds::ClientDataset& lista = Lista();
    lista.setParam(QStringLiteral("UF"), uf_);
    lista.setParam(QStringLiteral("EMPRESA"), entidade_ ? QVariant(QString::number(*entidade_)) : QVariant());
}

void TFrmCadTceEnvio::sincronizaTela() {
    // Browse mode: the list page alone, the combo showing the chosen entity. Edit mode: the data
    // page beside it, the list held still.
    const bool edicao = emEdicao();
    PageControl->setTabVisible(PageControl->indexOf(TabCadastro), edicao);
    if (!edicao) PageControl->setCurrentWidget(TabVisualizar);
    GradeLista->setEnabled(!edicao);
    ComboTipoENT->setEnabled(!edicao);
    // Without the blocker, setCurrentIndex would fire currentIndexChanged and start a new search
    // through ComboTipoENTChange at each synchronisation.
    const QSignalBlocker bloqueio(ComboTipoENT);
    int indice = -1;
    // Finds the item by the number in its first four characters: "0012 - NOME" gives 12. An entity
    // that is not in the combo leaves index -1, so nothing is shown as selected.
    if (entidade_)
        for (int i = 0; i < ComboTipoENT->count(); ++i)
            if (ComboTipoENT->itemText(i).left(4).toInt() == *entidade_) indice = i;
    ComboTipoENT->setCurrentIndex(indice);
}

// entidade_ is set before abreLista, which reads it for the parameter, and Pesquisa runs last so
// that it uses the new parameters.
void TFrmCadTceEnvio::ComboTipoENTChange() {
    entidade_ = EntidadeDoCombo(ComboTipoENT);
    abreLista();
    Pesquisa();
    PageControl->setCurrentWidget(TabVisualizar);
}

// The four columns together identify one send. Without a list row each parameter becomes "0";
// month 0 is one that MesValido refuses.
void TFrmCadTceEnvio::carregaChave(ds::ClientDataset* linha) {
    ds::ClientDataset& d = Dados();
    for (const char* chave : {"UF", "EMPRESA", "ANO", "MES"}) {
        const QString nome = QString::fromLatin1(chave);
        d.setParam(nome, linha ? linha->fieldByName(nome).asString() : QStringLiteral("0"));
    }
}

// Needs a chosen entity, since it dereferences entidade_ without a test; BtnInserirClick refuses
// the insert before that. The client's year is a default that is left out when blank.
// Campos.atualiza copies the new values to the edits, and mostraNomeEmpresa then reads the code
// from there.
void TFrmCadTceEnvio::novoRegistro() {
    ds::ClientDataset& d = Dados();
    d.fieldByName(QStringLiteral("EMPRESA")).setValue(*entidade_);
    if (!ano_.isEmpty()) d.fieldByName(QStringLiteral("ANO")).setAsString(ano_);
    d.fieldByName(QStringLiteral("VERSAO")).setAsString(VersaoPrograma());
    Campos.atualiza();
    mostraNomeEmpresa();
}

// The lookup uses DM.CdsAux2. A code without an entity empties the label instead of leaving an
// earlier name beside it.
void TFrmCadTceEnvio::mostraNomeEmpresa() {
    const QString codigo = DbEmpresa->text();
    if (EstaVazio(codigo)) return;
    LABELEMPRESA->setText(LocalizaEntidade(dm(), codigo).value_or(QString()));
}

// Expects the row to be loaded in Dados(). Year and month are locked because they are part of the
// key, and the locked month also makes validaRegistro and eventFilter skip the month check.
// sincronizaTela has to run before setCurrentWidget, as the data page is hidden until then.
void TFrmCadTceEnvio::entraEdicao() {
    modoEdicao();
    Dados().edit();
    Campos.atualiza();
    DbAno->setEnabled(false);
    DbMes->setEnabled(false);
    sincronizaTela();
    PageControl->setCurrentWidget(TabCadastro);
    DbDtEnvio->setFocus();
}

// Loads the grid's row into Dados() by its key and starts editing. False means that the list is
// closed or empty, or that the row no longer exists in the database. After true the screen is in
// edit mode, so a caller that does not want to edit must cancel.
bool TFrmCadTceEnvio::abreLinhaSelecionada() {
    ds::ClientDataset& lista = Lista();
    if (!lista.active() || lista.isEmpty()) return false;
    GradeListaDblClick();
    mostraNomeEmpresa();
    if (Dados().isEmpty()) return false;
    entraEdicao();
    return true;
}

void TFrmCadTceEnvio::GradeDblClick() {
    if (emEdicao()) return;
    abreLinhaSelecionada();
}

void TFrmCadTceEnvio::BtnInserirClick() {
    if (!entidade_) {
        mensagem(this, envios::msg::EscolherInclusao);
        return;
    }
    BTNInserirClick();
    sincronizaTela();
    PageControl->setCurrentWidget(TabCadastro);
    // The focus is set last, after the data page has become visible and current.
    DbMes->setFocus();
}

void TFrmCadTceEnvio::BtnAlterarClick() {
    if (!entidade_) {
        mensagem(this, envios::msg::EscolherAlteracao);
        return;
    }
    // On the list page the row selected in the grid is the one edited, as by a double click.
    if (PageControl->currentWidget() == TabVisualizar) {
        abreLinhaSelecionada();
        return;
    }
    // Reached when the data page is the current one: the row already in Dados() is edited, without
    // a new read from the list.
    ds::ClientDataset& d = Dados();
    if (!d.active() || d.isEmpty()) return;
    PageControl->setTabVisible(PageControl->indexOf(TabCadastro), true);
    PageControl->setCurrentWidget(TabCadastro);
    mostraNomeEmpresa();
    entraEdicao();
}

void TFrmCadTceEnvio::BtnExcluirClick() {
    if (!entidade_) {
        mensagem(this, envios::msg::EscolherExclusao);
        return;
    }
    // Only a row of the list is ever deleted: with an empty list nothing is, even when the edited
    // dataset still holds the row of an earlier insert (possibly of another entity).
    if (!abreLinhaSelecionada()) return;
    ds::ClientDataset& d = Dados();
    // Nor a row another workstation changed since the list was read: the clerk chose it as listed.
    if (!listaMostraORegistro()) {
        // abreLinhaSelecionada has already started an edit. The edit is cancelled first, then the
        // mode goes back to browsing, and then the screen follows.
        if (d.state() != ds::DatasetState::Browse) d.cancel();
        modoNavegacao();
        sincronizaTela();
        ui::Dialogs::current().message(msg_registro::Atencao,
                                       msg_registro::ErroExcluirCadastro + MotivoAlteradoPorOutro(),
                                       ui::DlgType::Error, ui::mbOK, ui::mrNone, this);
        return;
    }
    const int resposta =
        ui::Dialogs::current().message(envios::msg::TituloExclusao, envios::msg::ConfirmaExclusao,
                                       ui::DlgType::Information, ui::mbYesNo, ui::mrNone, this);
    if (resposta != ui::mrYes) {
        if (d.state() != ds::DatasetState::Browse) d.cancel();
        modoNavegacao();
        sincronizaTela();
        return;
    }
    // Drops the pending edit, so the row handed to ExcluiCadastro is the one that was read.
    if (d.state() != ds::DatasetState::Browse) d.cancel();
    const ResultadoCadastro r = ExcluiCadastro(dm().Conexao, d);
    if (!r.ok) {
        ui::Dialogs::current().message(msg_registro::Atencao, r.mensagem, ui::DlgType::Error, ui::mbOK,
                                       ui::mrNone, this);
        return;
    }
    LABELEMPRESA->clear();
    mensagem(this, envios::msg::Excluido);
    modoNavegacao();
    sincronizaTela();
    // Reads the list again so that the deleted row disappears from the grid.
    Pesquisa();
}

// Runs before the save; false stops it. The enabled state of DbMes tells an insert from a change
// here.
bool TFrmCadTceEnvio::validaRegistro() {
    if (EstaVazio(DbEmpresa->text())) {
        mensagem(this, envios::msg::EmpresaObrigatoria);
        return false;
    }
    // A new row's month is checked as leaving the field checks it: one box, nothing saved.
    if (DbMes->isEnabled() && !envios::MesValido(DbMes->text())) {
        DbMesExit();
        DbMes->setFocus();
        return false;
    }
    // A row that is only being viewed is put into edit so that UF can be written. The state comes
    // from the client row read at showing, whatever the row held before.
    ds::ClientDataset& d = Dados();
    if (d.state() == ds::DatasetState::Browse && d.active() && !d.isEmpty()) d.edit();
    if (d.state() != ds::DatasetState::Browse) d.fieldByName(QStringLiteral("UF")).setAsString(uf_);
    return true;
}

// A refused save leaves the form in edit mode; then the data page stays as it is, so that the user
// can correct it.
void TFrmCadTceEnvio::BtnOkClick() {
    BTNOkClick();
    if (!emEdicao()) sincronizaTela();
}

void TFrmCadTceEnvio::BtnCancelClick() {
    BTNCANCELClick();
    sincronizaTela();
}

void TFrmCadTceEnvio::EscolheData(const QDate& data) {
    if (!emEdicao() || !DbDtEnvio->isEnabled()) return;
    DbDtEnvio->CalendarPick(data);
}

// validandoMes_ is up while the box is open: the box takes the focus from the field, and without
// the flag eventFilter could call this method again. The edit and the dataset field are both
// cleared, so the bad month does not remain in one of them.
void TFrmCadTceEnvio::DbMesExit() {
    if (envios::MesValido(DbMes->text())) return;
    validandoMes_ = true;
    mensagem(this, envios::msg::MesInvalido);
    DbMes->clear();
    ds::ClientDataset& d = Dados();
    if (d.active() && d.state() != ds::DatasetState::Browse) d.fieldByName(QStringLiteral("MES")).clear();
    validandoMes_ = false;
}

bool TFrmCadTceEnvio::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DbMes && event->type() == QEvent::FocusOut && !validandoMes_ && DbMes->isEnabled() &&
        emEdicao()) {
        // Only a move to another control of the screen leaves the field; a box or another
        // window taking the focus does not. Nor does a click on "&Ok", whose save checks the
        // month itself: the box comes once and the save stops there.
        const auto razao = static_cast<QFocusEvent*>(event)->reason();
        // Qt has already moved the focus when FocusOut arrives, so focusWidget() is the control
        // being entered, not DbMes.
        if (razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason &&
            QApplication::focusWidget() != BTNOk)
            DbMesExit();
    }
    return TFrmCadastro::eventFilter(watched, event);
}

// The rows are read again for each print and do not depend on the entity in the combo. The client
// and logo datasets are opened if needed and stay open. The report is a local object, so
// MostraRelatorio must be finished with it when it returns.
void TFrmCadTceEnvio::BtnImprimirClick() {
    TDM& m = dm();
    ds::ClientDataset& rel = cdsRelatorio();
    rel.close();
    rel.open();
    if (!m.CdsCliente.active()) m.CdsCliente.open();
    if (!m.CdsLogo.active()) m.CdsLogo.open();
    envios::RelatorioEnvios relatorio(rel, m.CdsCliente, m.CdsLogo);
    if (m.MostraRelatorio) m.MostraRelatorio(relatorio.relatorio());
    rel.close();
}

// DM is dereferenced when the screen is created, not when it is registered, so the data module can
// be built after this registration runs.
ORDAX_REGISTRA_TELA(TFrmCadTceEnvio, [](QWidget* owner) { return new TFrmCadTceEnvio(*DM, owner); })
