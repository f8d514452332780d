/*
 * Runs an editor over two datasets: lista_ holds the searched rows, and dados_ holds the single
 * record chosen from them. A record reaches the data page by closing dados_, setting its key
 * through carregaChave and reopening it, after which Campos refreshes the bound controls. Insert
 * and change switch to edit mode and put dados_ in an editing state; Ok or Cancel brings the form
 * back to navigation mode. A successful save or deletion also reloads the whole list. A derived
 * screen must have set its SQL, search columns and key handling before the first show, because the
 * first query runs then.
 */
#include "registration/frm_cadastro.h"

#include "common/caixa_alta.h"
#include "common/edit_mode.h"
#include "common/ordena_coluna.h"
#include "common/routines.h"
#include "common/sql_filters.h"
#include "controls/ev_xp_style.h"
#include "data/data_module.h"
#include "data/error_handler.h"
#include "platform/dataset/dataset_table_model.h"
#include "platform/dataset/filter_expression.h"
#include "platform/db/db_error.h"
#include "platform/widgets/dialogs.h"
#include "registration/aparencia_grade.h"
#include "registration/comum_telas.h"
#include "registration/entidade.h"
#include "registration/gravacao.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Shows one modal error box with the screen's common title; callers return afterwards, leaving
// mode and datasets as they were.
void erro(QWidget* pai, const QString& texto) {
    ui::Dialogs::current().message(msg_registro::Atencao, texto, ui::DlgType::Error, ui::mbOK, ui::mrNone,
                                   pai);
}

}  // namespace

// Campos is built from the parameter rather than from dados_, because it is declared before that
// member and so is initialised first. Both datasets are only pointed to, never deleted here, so
// they must outlive the form.
TFrmCadastro::TFrmCadastro(TDM& dm, ds::ClientDataset& dados, ds::ClientDataset& lista, QWidget* owner)
    : QDialog(owner), Campos(dados), dm_(&dm), dados_(&dados), lista_(&lista) {
    controls::ColocaEvXPStyle(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl1"));
    // Both pages are created without a parent; addTab below hands them to the page control, which
    // then deletes them.
    TabCadastro = new QWidget;
    TabCadastro->setObjectName(QStringLiteral("TabCadastro"));
    LayoutCadastro = new QFormLayout(TabCadastro);
    TabVisualizar = new QWidget;
    TabVisualizar->setObjectName(QStringLiteral("TabVisualizar"));
    PageControl->addTab(TabCadastro, QStringLiteral(" Cadastro "));
    PageControl->addTab(TabVisualizar, QStringLiteral(" Visualizar "));

    // List page.
    EdtPesquisa = new QLineEdit(TabVisualizar);
    EdtPesquisa->setObjectName(QStringLiteral("EdtPesquisa"));
    ComboCampo = new QComboBox(TabVisualizar);
    ComboCampo->setObjectName(QStringLiteral("ComboCampo"));
    BtnPesquisar = BotaoNomeado(TabVisualizar, "BtnPesquisar", QStringLiteral("Pesquisar"), 0);
    DsLista = new ds::DatasetTableModel(lista, this);
    GradeLista = new QTableView(TabVisualizar);
    GradeLista->setObjectName(QStringLiteral("GradeLista"));
    ConfiguraGradeLista(GradeLista, DsLista);
    PintaGrade(GradeLista, DsLista, CoresGrade::Cadastro());
    GradeLista->verticalHeader()->hide();
    GradeLista->horizontalHeader()->setSectionsClickable(true);
    PanelRegistros = new QLabel(TabVisualizar);
    PanelRegistros->setObjectName(QStringLiteral("PanelRegistros"));
    auto* busca = new QHBoxLayout;
    busca->addWidget(EdtPesquisa, 1);
    busca->addWidget(ComboCampo);
    busca->addWidget(BtnPesquisar);
    auto* pagLista = new QVBoxLayout(TabVisualizar);
    pagLista->addLayout(busca);
    pagLista->addWidget(GradeLista, 1);
    pagLista->addWidget(PanelRegistros);

    BTNInserir = BotaoNomeado(this, "BTNInserir", QStringLiteral("&Inserir"), 0);
    BTNAlterar = BotaoNomeado(this, "BTNAlterar", QStringLiteral("&Alterar"), 0);
    BTNExcluir = BotaoNomeado(this, "BTNExcluir", QStringLiteral("&Excluir"), 0);
    BTNOk = BotaoNomeado(this, "BTNOk", QStringLiteral("&Ok"), 55);
    BTNCANCEL = BotaoNomeado(this, "BTNCANCEL", QStringLiteral("&Cancelar"), 55);
    BtnVoltar = BotaoNomeado(this, "BtnVoltar", QStringLiteral("&Voltar"), 0);
    BtnPrimeiro = BotaoNomeado(this, "BtnPrimeiro", QStringLiteral("|<"), 0);
    BtnAnterior = BotaoNomeado(this, "BtnAnterior", QStringLiteral("<"), 0);
    BtnProximo = BotaoNomeado(this, "BtnProximo", QStringLiteral(">"), 0);
    BtnUltimo = BotaoNomeado(this, "BtnUltimo", QStringLiteral(">|"), 0);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {BtnPrimeiro, BtnAnterior, BtnProximo, BtnUltimo}) botoes->addWidget(b);
    botoes->addStretch();
    for (QPushButton* b : {BTNInserir, BTNAlterar, BTNExcluir, BTNOk, BTNCANCEL, BtnVoltar})
        botoes->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(botoes);

    connect(BTNInserir, &QPushButton::clicked, this, &TFrmCadastro::BTNInserirClick);
    connect(BTNAlterar, &QPushButton::clicked, this, &TFrmCadastro::BTNAlterarClick);
    connect(BTNExcluir, &QPushButton::clicked, this, &TFrmCadastro::BTNExcluirClick);
    connect(BTNOk, &QPushButton::clicked, this, &TFrmCadastro::BTNOkClick);
    connect(BTNCANCEL, &QPushButton::clicked, this, &TFrmCadastro::BTNCANCELClick);
    connect(BtnVoltar, &QPushButton::clicked, this, &TFrmCadastro::BtnVoltarClick);
    connect(BtnPrimeiro, &QPushButton::clicked, this, [this] { Navega(-2); });
    connect(BtnAnterior, &QPushButton::clicked, this, [this] { Navega(-1); });
    connect(BtnProximo, &QPushButton::clicked, this, [this] { Navega(1); });
    connect(BtnUltimo, &QPushButton::clicked, this, [this] { Navega(2); });
    connect(BtnPesquisar, &QPushButton::clicked, this, &TFrmCadastro::Pesquisa);
    LigaCaixaAlta(EdtPesquisa);
    // LigaCaixaAlta is connected first, so its slot runs before this one. Typing "a" can thus
    // change the edit to "A" and raise a nested signal, which searches for "A"; when the outer
    // signal arrives still carrying "a", it no longer matches the edit and is dropped. One
    // keystroke gives one query.
    connect(EdtPesquisa, &QLineEdit::textChanged, this, [this](const QString& texto) {
        if (texto == EdtPesquisa->text()) Pesquisa();  // not again with the text as typed
    });
    connect(GradeLista, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) GradeListaDblClick();
    });
    connect(GradeLista->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) {
        if (!lista_->active() || lista_->isEmpty()) return;
        // The clicked column is a grid position, so it is translated to a dataset field first; a
        // negative result means no field stands behind it.
        const int campo = DsLista->fieldIndexOfColumn(coluna);
        if (campo < 0) return;
        const ds::Field& f = lista_->field(campo);
        // Only stored, comparable columns sort: calculated and lookup fields, blobs and memos
        // leave the order unchanged.
        if (f.fieldKind() != ds::FieldKind::Data || f.dataType() == ds::FieldType::Blob ||
            f.dataType() == ds::FieldType::Memo)
            return;
        OrdenaColuna(GradeLista, coluna);
    });
}

TFrmCadastro::~TFrmCadastro() = default;

// The caption is what the user sees; the column name travels as the item's data and is what
// comandoLista puts in the SQL.
void TFrmCadastro::adicionaCampoPesquisa(const QString& legenda, const QString& coluna) {
    ComboCampo->addItem(legenda, coluna);
}

void TFrmCadastro::adicionaObrigatorio(QWidget* controle, const QString& rotulo) {
    adicionaObrigatorioMensagem(controle, msg_registro::CampoObrigatorio(rotulo), false);
}

// Fields are checked in the order they were added, so add them in the order in which the user
// should be told. With data true, the control counts as filled only if it holds a digit.
void TFrmCadastro::adicionaObrigatorioMensagem(QWidget* controle, const QString& mensagem, bool data) {
    obrigatorios_.push_back({controle, mensagem, data});
}

// Loading waits for the first show because carrega is virtual and needs the SQL that the derived
// constructor sets, which is not there yet while the base constructor runs.
void TFrmCadastro::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (exibicao_.primeira(event)) carrega();
}

void TFrmCadastro::habilitaPaineis(bool sim) {
    for (QWidget* p : PaineisEdicao) p->setEnabled(sim);
}

// Entering edit mode enables the panels before the controls inside them, and leaving it goes the
// opposite way. The search text and field are read beforehand and put back afterwards, since the
// mode helpers work on the whole form.
void TFrmCadastro::alternaModo(bool edicao) {
    // The list page is usable in both modes: its search survives the switch.
    const QString busca = EdtPesquisa->text();
    const int campo = ComboCampo->currentIndex();
    if (edicao) {
        habilitaPaineis(true);
        Habilita_Edicao(this);
    } else {
        Desabilita_Edicao(this);
        habilitaPaineis(false);
    }
    // Blocked signals keep the restored text from starting another query, which would move the
    // list off its current row.
    const QSignalBlocker b1(EdtPesquisa), b2(ComboCampo);
    EdtPesquisa->setText(busca);
    ComboCampo->setCurrentIndex(campo);
    for (QWidget* w : std::initializer_list<QWidget*>{EdtPesquisa, ComboCampo, BtnPesquisar, GradeLista})
        w->setEnabled(true);
}

void TFrmCadastro::modoNavegacao() {
    alternaModo(false);
    emEdicao_ = false;
    Campos.atualiza();
}

// The code edit is disabled after alternaModo, not before, because the general enabling would
// switch it on again. emEdicao_ is set before the bound controls refresh.
void TFrmCadastro::modoEdicao() {
    alternaModo(true);
    if (EdtCodigo) EdtCodigo->setEnabled(false);
    emEdicao_ = true;
    Campos.atualiza();
}

// preparaExibicao comes before the search so that a screen can still adjust what the query uses.
// Nothing is loaded into dados_ here: the first record comes with a double click or a navigation
// button.
void TFrmCadastro::FormShow() {
    PageControl->setCurrentWidget(TabCadastro);
    preparaExibicao();
    Pesquisa();
    modoNavegacao();
}

// Builds the list query. With the text ANA and the column NOME, the condition is made from NOME
// and %ANA% and placed between SqlLista and OrderByLista. An empty text or a combo without a
// column drops the WHERE, giving the whole list. SqlLista must not have a WHERE itself, or the
// search would add a second one.
QString TFrmCadastro::comandoLista() const {
    const QString texto = EdtPesquisa->text();
    const QString campo = ComboCampo->currentData().toString();
    QString sql = SqlLista;
    if (!EstaVazio(texto) && !EstaVazio(campo)) {
        // Quotes typed in the search search for themselves.
        sql += QStringLiteral(" WHERE ") + CondicaoBuscaSql(campo, u'%' + texto + u'%');
    }
    return sql + QStringLiteral(" ") + OrderByLista;
}

// The dataset is closed before its command changes and then reopened, so the rows and the count
// both come from the new query.
void TFrmCadastro::Pesquisa() {
    lista_->close();
    lista_->setCommandText(comandoLista());
    lista_->open();
    PanelRegistros->setText(QStringLiteral(".: ") + QString::number(lista_->recordCount()) +
                            QStringLiteral(" Registros encontrados."));
}

void TFrmCadastro::RecarregaLista() {
    {
        // Clearing the edit would otherwise trigger a search through textChanged, and the call
        // below would run the same query again.
        const QSignalBlocker semBusca(EdtPesquisa);
        EdtPesquisa->clear();
    }
    Pesquisa();
}

// Reloads the data page from the list's current row. With no row, carregaChave gets null and sets
// the key that stands for no record. The signal goes out last, so its listeners find the dataset
// open and the controls already filled.
void TFrmCadastro::carregaLinha() {
    dados_->close();
    carregaChave(lista_->active() && !lista_->isEmpty() ? lista_ : nullptr);
    dados_->open();
    Campos.atualiza();
    emit registroCarregado();
}

void TFrmCadastro::GradeListaDblClick() {
    if (!lista_->active() || lista_->isEmpty()) return;
    carregaLinha();
    PageControl->setCurrentWidget(TabCadastro);
}

// Moves the list's cursor, then loads the row it landed on, so list and data page stay on the same
// record. Any value other than -2, -1 and 1 goes to the last row.
void TFrmCadastro::Navega(int direcao) {
    if (!lista_->active() || lista_->isEmpty()) return;
    switch (direcao) {
        case -2:
            lista_->first();
            break;
        case -1:
            lista_->prior();
            break;
        case 1:
            lista_->next();
            break;
        default:
            lista_->last();
            break;
    }
    carregaLinha();
}

// Opening with the null key brings dados_ up without an existing record, so the appended row
// stands alone. novoRegistro needs that row to write its proposals into, and the second
// Campos.atualiza is what shows them.
void TFrmCadastro::BTNInserirClick() {
    PageControl->setCurrentWidget(TabCadastro);
    modoEdicao();
    dados_->close();
    carregaChave(nullptr);
    dados_->open();
    dados_->append();
    novoRegistro();
    Campos.atualiza();
    if (PrimeiroControleInclusao) PrimeiroControleInclusao->setFocus();
}

void TFrmCadastro::BTNAlterarClick() {
    // From the list page the selected row is loaded first, so the change applies to the row the
    // user sees selected and not to the one loaded earlier. Without a loaded record the method
    // stops before switching modes.
    if (PageControl->currentWidget() == TabVisualizar) GradeListaDblClick();
    if (!dados_->active() || dados_->isEmpty()) return;
    emit registroCarregado();
    modoEdicao();
    dados_->edit();
    Campos.atualiza();
    if (PrimeiroControleAlteracao) PrimeiroControleAlteracao->setFocus();
}

void TFrmCadastro::BTNExcluirClick() {
    const bool daLista = PageControl->currentWidget() == TabVisualizar;
    if (daLista) GradeListaDblClick();
    if (!dados_->active() || dados_->isEmpty()) return;
    // The row deleted is the one the list showed: one another workstation changed since the list
    // was read is not deleted on the clerk's old view of it.
    if (daLista && !listaMostraORegistro()) {
        erro(this, msg_registro::ErroExcluirCadastro +
                       MotivoAlteradoPorOutro());
        return;
    }
    ResultadoCadastro r;
    try {
        r = ExcluiCadastro(dm_->Conexao, *dados_);
    } catch (const db::DbError& e) {
        AppException(e);  // lost connection: message and reconnect
        return;
    }
    if (!r.ok) {
        erro(this, r.mensagem);
        return;
    }
    if (LabelEmpresa) LabelEmpresa->clear();
    if (!MensagemExclusao.isEmpty()) ui::Dialogs::current().information(QString(), MensagemExclusao, this);
    modoNavegacao();
    RecarregaLista();
}

// Pairs the columns of both datasets by origin, ignoring case, and compares their values. If the
// list shows ANA and the freshly read record holds ANNA, the result is false. A column found in
// only one dataset is skipped, so two datasets with no common column count as equal.
bool TFrmCadastro::listaMostraORegistro() const {
    for (const ds::FieldDef& d : lista_->fieldDefs()) {
        if (d.kind != ds::FieldKind::Data || d.origin.isEmpty()) continue;
        const ds::FieldDef* igual = nullptr;
        for (const ds::FieldDef& e : dados_->fieldDefs())
            if (e.kind == ds::FieldKind::Data && e.origin.compare(d.origin, Qt::CaseInsensitive) == 0) igual = &e;
        if (!igual) continue;
        const QVariant v = lista_->fieldByName(d.name).value();
        const QVariant w = dados_->fieldByName(igual->name).value();
        // A value present on one side and missing on the other is a difference in itself, decided
        // before compareValues is asked.
        if (v.isValid() != w.isValid() || ds::compareValues(v, w, false) != 0) return false;
    }
    return true;
}

// Stops at the first missing field, with one message and the focus on that control.
bool TFrmCadastro::camposObrigatorios() {
    for (const Obrigatorio& o : obrigatorios_) {
        const QString texto = TextoDe(o.controle);
        // An unfilled date edit may still hold its separators: "  /  /    " is not blank text, but
        // it has no digits, so it counts as missing.
        const bool falta = o.data ? SoNumeros(texto).isEmpty() : EstaVazio(texto);
        if (falta) {
            ui::Dialogs::current().warning(msg_registro::Atencao, o.mensagem, this);
            o.controle->setFocus();
            return false;
        }
    }
    return true;
}

// Checks run from the cheapest to the database, and each one that fails ends the save with the
// form still in edit mode. Pending control values must reach dados_ before GravaCadastro, which
// writes what the dataset holds. Only a successful save leaves edit mode and reloads the list.
void TFrmCadastro::BTNOkClick() {
    ResultadoCadastro r;
    try {
        // The entity check reads the database: a lost connection there is told as the save's.
        if (!camposObrigatorios() || !ConfereEntidades(this) || !validaRegistro()) return;
        if (!Campos.gravaPendentes()) return;
        r = GravaCadastro(dm_->Conexao, *dados_);
    } catch (const db::DbError& e) {
        // Lost connection: the global handler's message and reconnect; the edit stays.
        AppException(e);
        return;
    } catch (const std::exception& e) {
        r = {false, msg_registro::ErroSalvarCadastro + QString::fromUtf8(e.what())};
    }
    if (!r.ok) {
        erro(this, r.mensagem);
        return;
    }
    modoNavegacao();
    RecarregaLista();
}

// The row being edited is abandoned first, and then the changes already posted but not yet applied
// are dropped. The rollback is conditional because usually no transaction is open at this point.
void TFrmCadastro::BTNCANCELClick() {
    if (dados_->active()) {
        if (dados_->state() != ds::DatasetState::Browse) dados_->cancel();
        dados_->cancelUpdates();
    }
    if (dm_->Conexao.inTransaction()) dm_->Conexao.rollback();
    modoNavegacao();
    if (LabelEmpresa) LabelEmpresa->clear();
}

void TFrmCadastro::BtnVoltarClick() {
    close();
}

// Closing the dialog ends here too, since QDialog turns a close into a reject. An unfinished edit
// is cancelled before the dataset closes.
void TFrmCadastro::done(int resultado) {
    if (dados_->active()) {
        if (dados_->state() != ds::DatasetState::Browse) dados_->cancel();
        dados_->close();
    }
    lista_->close();
    QDialog::done(resultado);
}
