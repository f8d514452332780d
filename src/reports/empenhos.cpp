/*
 * Builds a modal filter dialog for a listing of expenses and hands the clerk's choices to the
 * listing object. The widgets are only input: at print time selecao() copies their state into one
 * SelecaoEmpenhos, which listagem_.Executa receives. Between opening and printing, an event filter
 * turns lost focus into queued field exits, which check codes against the database and open a
 * picker when a code is unknown. The six grouping combos form a chain in which a filled level
 * reveals the next and a blank one clears those after it. The registration at the end builds a
 * fresh form for each run, so no choice survives from one run to the next.
 */
#include "reports/empenhos.h"

#include "common/data_consulta.h"
#include "controls/ev_check_box.h"
#include "controls/ev_date_edit.h"
#include "data/data_module.h"
#include "data/version_routines.h"
#include "platform/widgets/dialogs.h"
#include "reports/anexos.h"
#include "reports/leiautes.h"
#include "reports/leitura_relatorio.h"
#include "reports/pesquisas.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// The form

TFrmEmpPorCod* FrmEmpPorCod = nullptr;

// Returns a reference to one function held for the whole program, so assigning to the result
// changes how each later form is run. The default is exec(), which blocks until the dialog closes.
ExibicaoEmpPorCod& ExibeEmpPorCod() {
    static ExibicaoEmpPorCod exibe = [](TFrmEmpPorCod& f) { return f.exec(); };
    return exibe;
}

// Works like ExibeEmpPorCod: a replaceable function kept in a static, here asking for one entry of
// a list. Its contract is an index into itens, or -1 when the clerk cancels.
TFrmEmpPorCod::EscolhaItem& TFrmEmpPorCod::EscolheItem() {
    static EscolhaItem escolhe = [](const QString& titulo, const QStringList& itens) {
        bool ok = false;
        const QString item = QInputDialog::getItem(nullptr, titulo, titulo, itens, 0, false, &ok);
        // The input dialog returns text, not a position, so the index is looked up again. The list
        // is not editable, so the text is one of itens; with two equal entries the first would
        // win.
        return ok ? int(itens.indexOf(item)) : -1;
    };
    return escolhe;
}

namespace {

// The character after the semicolon is the mask's blank, a space, and each 0 takes a digit or
// stays empty, so a partly filled code is accepted. The segment positions passed to
// pesquisaClassificacao count along these layouts, dots included: a mask and its segments must
// change together.
const QString kMascaraFuncional = QStringLiteral("00.000.0000.0000.0000; ");
const QString kMascaraCategoria = QStringLiteral("0.0.00.00.00.00; ");

// A maximo of 0 keeps Qt's default length limit. With digitos the validator refuses signs, spaces
// and letters but accepts an empty field, which is why the exits test for empty text themselves.
QLineEdit* edit(QWidget* dono, const QString& nome, int maximo = 0, bool digitos = false) {
    auto* e = new QLineEdit(dono);
    e->setObjectName(nome);
    if (maximo > 0) e->setMaxLength(maximo);
    if (digitos)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
}

QToolButton* botao(QWidget* dono, const QString& nome) {
    auto* b = new QToolButton(dono);
    b->setObjectName(nome);
    b->setText(QStringLiteral("..."));
    return b;
}

// Follows the order of the list, not the order of ticking; with nothing ticked the result is an
// empty list.
QStringList marcados(const QListWidget* lista) {
    QStringList r;
    for (int i = 0; i < lista->count(); ++i)
        if (lista->item(i)->checkState() == Qt::Checked) r << lista->item(i)->text();
    return r;
}

// Passing lista to the item's constructor both appends the item and gives the list ownership of
// it.
void adicionaMarcavel(QListWidget* lista, const QString& texto) {
    auto* item = new QListWidgetItem(texto, lista);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // An explicit state is what makes the view draw a check box: an item without one shows plain
    // text and could not be ticked.
    item->setCheckState(Qt::Unchecked);
}

// The text of a mask edit as the original gives it: a blank for each position not typed.
QString textoMascara(const QLineEdit* e) {
    // With a mask, text() drops the blanks and later digits slide left: subfunction 122 typed
    // alone would come back as ".122..." instead of standing at position 4. Code that works by
    // position needs displayText().
    return e->displayText();
}

// Writes `valor` into positions [inicio, inicio+tamanho) (from 1) of a masked text.
QString escreveSegmento(QString texto, int inicio, int tamanho, const QString& valor) {
    while (texto.size() < inicio - 1 + tamanho) texto += QLatin1Char(' ');
    // Cutting and padding to exactly tamanho keeps the length of the text, so the dots and the
    // other segments stay in place. Writing "5" at position 1 with size 2 stores "5 "; writing
    // "122" at position 4 with size 3 replaces indexes 3 to 5.
    QString v = valor.left(tamanho);
    v = v.leftJustified(tamanho, QLatin1Char(' '));
    texto.replace(inicio - 1, tamanho, v);
    return texto;
}

}  // namespace

// Creates the widgets first, then connects the signals, then publishes the global pointer and runs
// FormCreate, which needs the lists to exist already. It queries the database, so dm must be
// usable at this point and must outlive the form.
TFrmEmpPorCod::TFrmEmpPorCod(TDM& dm, QWidget* owner) : QDialog(owner), dm_(dm), listagem_(dm) {
    setObjectName(QStringLiteral("FrmEmpPorCod"));
    setWindowTitle(QStringLiteral("Lista de Despesa por Local/Func/Cat"));
    auto* raiz = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("   LISTAGEM POR LOCAL/FUNC./CAT."), this);
    QFont f = titulo->font();
    f.setBold(true);
    titulo->setFont(f);
    raiz->addWidget(titulo);
    auto* grade = new QGridLayout;
    raiz->addLayout(grade);

    // Entity scope.
    auto* caixaEnt = new QGroupBox(this);
    auto* le = new QHBoxLayout(caixaEnt);
    REntidade = new QButtonGroup(this);
    const QStringList itensEnt = {QStringLiteral("Consolidado"), QStringLiteral("Entidade   "),
                                  QStringLiteral("Grupo      ")};
    // The button id is the loop index and travels on as the scope: 0 consolidated, 1 entity, 2
    // group. REntidadeClick and selecao() rely on these numbers, so a new option belongs at the
    // end.
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(itensEnt[i], caixaEnt);
        le->addWidget(r);
        REntidade->addButton(r, i);
    }
    REntidade->button(0)->setChecked(true);
    grade->addWidget(caixaEnt, 0, 0, 1, 2);

    PAINELEMPRESA = new QGroupBox(QStringLiteral("Entidade"), this);
    auto* lpe = new QHBoxLayout(PAINELEMPRESA);
    editempresa = edit(PAINELEMPRESA, QStringLiteral("editempresa"), 0, true);
    SpeedButton1 = botao(PAINELEMPRESA, QStringLiteral("SpeedButton1"));
    LABELEMPRESA = new QLabel(QStringLiteral("???"), PAINELEMPRESA);
    lpe->addWidget(editempresa);
    lpe->addWidget(SpeedButton1);
    lpe->addWidget(LABELEMPRESA, 1);
    grade->addWidget(PAINELEMPRESA, 1, 0, 1, 2);
    PAINELGRUPO = new QGroupBox(QStringLiteral("Grupo de Entidade"), this);
    auto* lpg = new QHBoxLayout(PAINELGRUPO);
    edgrupo = edit(PAINELGRUPO, QStringLiteral("edgrupo"), 0, true);
    spGrupo = botao(PAINELGRUPO, QStringLiteral("spGrupo"));
    LBLGRUPO = new QLabel(PAINELGRUPO);
    lpg->addWidget(edgrupo);
    lpg->addWidget(spGrupo);
    lpg->addWidget(LBLGRUPO, 1);
    grade->addWidget(PAINELGRUPO, 2, 0, 1, 2);
    // Matches the first option being checked. The panels are hidden by hand because idClicked
    // reports clicks only, so setChecked above does not reach REntidadeClick.
    PAINELEMPRESA->hide();
    PAINELGRUPO->hide();

    // Kind and period.
    auto* caixaTipo = new QGroupBox(QStringLiteral("Tipo Despesa"), this);
    auto* lt = new QHBoxLayout(caixaTipo);
    Tipo = new QButtonGroup(this);
    const QStringList itensTipo = {QStringLiteral("Empenhado"), QStringLiteral("Liquidado"),
                                   QStringLiteral("Pago")};
    // These ids are cast straight to TipoListagem in selecao(), so the order of the captions must
    // stay in step with that enumeration.
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(itensTipo[i], caixaTipo);
        lt->addWidget(r);
        Tipo->addButton(r, i);
    }
    Tipo->button(0)->setChecked(true);
    grade->addWidget(caixaTipo, 3, 0);
    auto* caixaPeriodo = new QGroupBox(QString::fromUtf8("Período"), this);
    auto* lp = new QHBoxLayout(caixaPeriodo);
    DATAINICIAL = new controls::TEvDateEdit(caixaPeriodo);
    DATAINICIAL->setObjectName(QStringLiteral("DATAINICIAL"));
    DATAFINAL = new controls::TEvDateEdit(caixaPeriodo);
    DATAFINAL->setObjectName(QStringLiteral("DATAFINAL"));
    lp->addWidget(new QLabel(QStringLiteral("De:"), caixaPeriodo));
    lp->addWidget(DATAINICIAL);
    lp->addWidget(new QLabel(QString::fromUtf8("Até:"), caixaPeriodo));
    lp->addWidget(DATAFINAL);
    grade->addWidget(caixaPeriodo, 3, 1);

    // Kinds of item, item type, commitment type and kind.
    auto* caixaItens = new QGroupBox(this);
    auto* li = new QHBoxLayout(caixaItens);
    ORC = new QCheckBox(QString::fromUtf8("ORÇAMENTÁRIA"), caixaItens);
    EXTRA = new QCheckBox(QString::fromUtf8("EXTRA ORÇAMENT."), caixaItens);
    RESTOS = new QCheckBox(QString::fromUtf8("RESTOS À PAGAR"), caixaItens);
    ORC->setChecked(true);
    li->addWidget(ORC);
    li->addWidget(EXTRA);
    li->addWidget(RESTOS);
    grade->addWidget(caixaItens, 4, 0, 1, 2);
    auto lista = [&](const QString& titulo, const QString& nome, int col) {
        auto* caixa = new QGroupBox(titulo, this);
        auto* l = new QVBoxLayout(caixa);
        auto* w = new QListWidget(caixa);
        w->setObjectName(nome);
        w->setMaximumHeight(80);
        l->addWidget(w);
        grade->addWidget(caixa, 5, col);
        return w;
    };
    ENS = lista(QStringLiteral("Tipo Ficha"), QStringLiteral("ENS"), 0);
    // These four entries are fixed; TPEM and listaemp stay empty here and are filled from the
    // database by FormCreate.
    for (const char* t : {"FM", "FO", "EI", "EF"}) adicionaMarcavel(ENS, QString::fromLatin1(t));
    TPEM = lista(QStringLiteral("Tipo Emp."), QStringLiteral("TPEM"), 1);
    listaemp = lista(QStringLiteral("Emp LC101"), QStringLiteral("listaemp"), 2);

    // Classification.
    auto* caixaClass = new QGroupBox(QStringLiteral("Local/Funcional/Categoria"), this);
    auto* lc = new QGridLayout(caixaClass);
    Editlocal = edit(caixaClass, QStringLiteral("Editlocal"));
    Editlocal->setInputMask(QStringLiteral("0000000; "));
    SpeedButton2 = botao(caixaClass, QStringLiteral("SpeedButton2"));
    editfuncional = edit(caixaClass, QStringLiteral("editfuncional"));
    editfuncional->setInputMask(kMascaraFuncional);
    SpeedButton3 = botao(caixaClass, QStringLiteral("SpeedButton3"));
    editcategoria = edit(caixaClass, QStringLiteral("editcategoria"));
    // A provisional mask of five groups; FormShow replaces it with the six-group one before the
    // clerk can type.
    editcategoria->setInputMask(QStringLiteral("0.0.00.00.00; "));
    SpeedButton4 = botao(caixaClass, QStringLiteral("SpeedButton4"));
    lc->addWidget(new QLabel(QStringLiteral("Local"), caixaClass), 0, 0);
    lc->addWidget(Editlocal, 0, 1);
    lc->addWidget(SpeedButton2, 0, 2);
    lc->addWidget(new QLabel(QStringLiteral("Funcional"), caixaClass), 1, 0);
    lc->addWidget(editfuncional, 1, 1);
    lc->addWidget(SpeedButton3, 1, 2);
    lc->addWidget(new QLabel(QStringLiteral("Categoria"), caixaClass), 2, 0);
    lc->addWidget(editcategoria, 2, 1);
    lc->addWidget(SpeedButton4, 2, 2);
    grade->addWidget(caixaClass, 6, 0, 1, 2);

    // Funding source, application code, fund.
    auto* caixaFonte = new QGroupBox(QStringLiteral("Fontes de Recurso"), this);
    auto* lf = new QHBoxLayout(caixaFonte);
    Edit1 = edit(caixaFonte, QStringLiteral("Edit1"), 1, true);
    btnInduso = botao(caixaFonte, QStringLiteral("btnInduso"));
    Edit2 = edit(caixaFonte, QStringLiteral("Edit2"), 2, true);
    btnfongrupo = botao(caixaFonte, QStringLiteral("btnfongrupo"));
    Edit3 = edit(caixaFonte, QStringLiteral("Edit3"), 2, true);
    btnfoncodigo = botao(caixaFonte, QStringLiteral("btnfoncodigo"));
    la3 = new QLabel(caixaFonte);
    for (auto [rot, e, b] : {std::tuple{"Idu:", Edit1, btnInduso}, std::tuple{"Gru:", Edit2, btnfongrupo},
                             std::tuple{"Cód:", Edit3, btnfoncodigo}}) {
        lf->addWidget(new QLabel(QString::fromUtf8(rot), caixaFonte));
        lf->addWidget(e);
        lf->addWidget(b);
    }
    lf->addWidget(la3, 1);
    grade->addWidget(caixaFonte, 7, 0, 1, 2);
    auto* caixaCA = new QGroupBox(QString::fromUtf8("Código de Aplicação"), this);
    auto* lca = new QHBoxLayout(caixaCA);
    edVingrupo = edit(caixaCA, QStringLiteral("edVingrupo"), 3, true);
    edVinCodigo = edit(caixaCA, QStringLiteral("edVinCodigo"), 3, true);
    btnconsultaPre = botao(caixaCA, QStringLiteral("btnconsultaPre"));
    lca->addWidget(new QLabel(QStringLiteral("Grupo"), caixaCA));
    lca->addWidget(edVingrupo);
    lca->addWidget(new QLabel(QString::fromUtf8("Código"), caixaCA));
    lca->addWidget(edVinCodigo);
    lca->addWidget(btnconsultaPre);
    grade->addWidget(caixaCA, 8, 0);
    auto* caixaFundo = new QGroupBox(QStringLiteral("Fundo"), this);
    auto* lfu = new QHBoxLayout(caixaFundo);
    editfundo = edit(caixaFundo, QStringLiteral("editfundo"), 0, true);
    btnpesquisafundo = botao(caixaFundo, QStringLiteral("btnpesquisafundo"));
    lfu->addWidget(editfundo);
    lfu->addWidget(btnpesquisafundo);
    grade->addWidget(caixaFundo, 8, 1);

    // Accounts, supplier, payroll numbers, CPF.
    auto* caixaContas = new QGroupBox(this);
    auto* lco = new QGridLayout(caixaContas);
    edContaDebito = edit(caixaContas, QStringLiteral("edContaDebito"), 30);
    btnConsultaCtaDebito = botao(caixaContas, QStringLiteral("btnConsultaCtaDebito"));
    edContaCredito = edit(caixaContas, QStringLiteral("edContaCredito"), 30);
    btnConsultaCtaCredito = botao(caixaContas, QStringLiteral("btnConsultaCtaCredito"));
    lco->addWidget(new QLabel(QStringLiteral("Conta Débito (PCASP)"), caixaContas), 0, 0);
    lco->addWidget(edContaDebito, 0, 1);
    lco->addWidget(btnConsultaCtaDebito, 0, 2);
    lco->addWidget(new QLabel(QStringLiteral("Conta Crédito (PCASP)"), caixaContas), 1, 0);
    lco->addWidget(edContaCredito, 1, 1);
    lco->addWidget(btnConsultaCtaCredito, 1, 2);
    grade->addWidget(caixaContas, 9, 0, 1, 2);
    auto* caixaFor = new QGroupBox(QStringLiteral("Fornecedor"), this);
    auto* lfo = new QHBoxLayout(caixaFor);
    Defor = edit(caixaFor, QStringLiteral("Defor"));
    btnconsfor = botao(caixaFor, QStringLiteral("btnconsfor"));
    AteFor = edit(caixaFor, QStringLiteral("AteFor"));
    SpeedButton5 = botao(caixaFor, QStringLiteral("SpeedButton5"));
    lfo->addWidget(new QLabel(QStringLiteral("De:"), caixaFor));
    lfo->addWidget(Defor);
    lfo->addWidget(btnconsfor);
    lfo->addWidget(new QLabel(QString::fromUtf8("Até "), caixaFor));
    lfo->addWidget(AteFor);
    lfo->addWidget(SpeedButton5);
    grade->addWidget(caixaFor, 10, 0);
    auto* caixaFolha = new QGroupBox(QString::fromUtf8("N º do ID Folha"), this);
    auto* lfl = new QHBoxLayout(caixaFolha);
    edIDFolhaDe = edit(caixaFolha, QStringLiteral("edIDFolhaDe"), 9, true);
    edIDFolhaAte = edit(caixaFolha, QStringLiteral("edIDFolhaAte"), 9, true);
    lfl->addWidget(new QLabel(QStringLiteral("De:"), caixaFolha));
    lfl->addWidget(edIDFolhaDe);
    lfl->addWidget(new QLabel(QString::fromUtf8("Até:"), caixaFolha));
    lfl->addWidget(edIDFolhaAte);
    grade->addWidget(caixaFolha, 10, 1);
    auto* linhaCpf = new QHBoxLayout;
    edCpf = edit(this, QStringLiteral("edCpf"), 14);
    CkIncorpa = new QCheckBox(QStringLiteral("Mostrar apenas os Incorporáveis\n no Patrimônio"), this);
    linhaCpf->addWidget(new QLabel(QStringLiteral("CPF:"), this));
    linhaCpf->addWidget(edCpf);
    linhaCpf->addWidget(CkIncorpa);
    grade->addLayout(linhaCpf, 11, 0, 1, 2);

    // Grouping and report options.
    auto* caixaAgrupa = new QGroupBox(QStringLiteral("Agrupar por"), this);
    auto* la = new QGridLayout(caixaAgrupa);
    for (int i = 0; i < 6; ++i) {
        auto* c = new QComboBox(caixaAgrupa);
        c->setObjectName(QStringLiteral("CboAgrupa%1").arg(i + 1));
        // The combos are created without items. The filter fills each one at the moment it is
        // clicked or receives a key, because what a level offers depends on the other levels.
        c->installEventFilter(this);
        CboAgrupa[i] = c;
        la->addWidget(new QLabel(QStringLiteral("%1- ").arg(i + 1), caixaAgrupa), i, 0);
        la->addWidget(c, i, 1);
        // Only the first level is visible at the start; the others appear one at a time through
        // CboAgrupaChange.
        if (i > 0) c->hide();
        // The handler takes a level counted from 1, which is also the array index of the following
        // combo. The sixth combo has no follower and so is not connected.
        if (i < 5) connect(c, &QComboBox::currentTextChanged, this, [this, i] { CboAgrupaChange(i + 1); });
    }
    btngrupo = new QPushButton(QStringLiteral("Limpar Agrupamento"), caixaAgrupa);
    la->addWidget(btngrupo, 6, 1);
    ckProdu = new QCheckBox(QString::fromUtf8("Exibir Discriminação"), caixaAgrupa);
    checkempenhos = new controls::TEvCheckBox(QStringLiteral("Mostrar Empenhos"), caixaAgrupa);
    checkempenhos->setObjectName(QStringLiteral("checkempenhos"));
    checkempenhos->setChecked(true);
    la->addWidget(ckProdu, 7, 1);
    la->addWidget(checkempenhos, 8, 1);
    grade->addWidget(caixaAgrupa, 0, 2, 5, 1);
    auto* caixaTit = new QGroupBox(QString::fromUtf8("Título opcional para o Relatório"), this);
    auto* ltit = new QHBoxLayout(caixaTit);
    EDTIT = edit(caixaTit, QStringLiteral("EDTIT"));
    ltit->addWidget(EDTIT);
    grade->addWidget(caixaTit, 6, 2);

    auto* botoes = new QHBoxLayout;
    BtnImprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    // A click runs the listing without leaving the field being typed, as Alt+I does: a date half
    // typed is refused rather than completed by its edit's exit.
    BtnImprimir->setFocusPolicy(Qt::TabFocus);
    BtnLayout = new QPushButton(QStringLiteral("&Layout "), this);
    btncancel = new QPushButton(QStringLiteral("Cancela&r"), this);
    botoes->addStretch();
    botoes->addWidget(BtnImprimir);
    botoes->addWidget(BtnLayout);
    botoes->addWidget(btncancel);
    raiz->addLayout(botoes);

    // Key handling and field exits.
    for (QWidget* w : std::initializer_list<QWidget*>{
             DATAINICIAL, DATAFINAL, Editlocal, editfuncional, editcategoria, Defor, AteFor, edIDFolhaDe,
             edIDFolhaAte, edVingrupo, edVinCodigo, editempresa, edgrupo, editfundo, Edit1, Edit2, Edit3})
        w->installEventFilter(this);

    // Code that changes the scope with setChecked must call REntidadeClick itself, since this
    // signal comes only from the user's clicks.
    connect(REntidade, &QButtonGroup::idClicked, this, [this] { REntidadeClick(); });
    connect(BtnImprimir, &QPushButton::clicked, this, [this] { BtnImprimirClick(); });
    connect(BtnLayout, &QPushButton::clicked, this, [this] { BtnLayoutClick(); });
    connect(btncancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btngrupo, &QPushButton::clicked, this, [this] { btngrupoClick(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(spGrupo, &QToolButton::clicked, this, [this] { spGrupoClick(); });
    connect(btnconsfor, &QToolButton::clicked, this, [this] { btnconsforClick(); });
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
    connect(btnpesquisafundo, &QToolButton::clicked, this, [this] { btnpesquisafundoClick(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
    connect(btnInduso, &QToolButton::clicked, this, [this] { btnIndusoClick(); });
    connect(btnfongrupo, &QToolButton::clicked, this, [this] { btnfongrupoClick(); });
    connect(btnfoncodigo, &QToolButton::clicked, this, [this] { btnfoncodigoClick(); });

    // Set before FormCreate, so the global is already valid while the form loads its lists.
    FrmEmpPorCod = this;
    FormCreate();
}

TFrmEmpPorCod::~TFrmEmpPorCod() {
    // If another form was built after this one, the global belongs to that form and must not be
    // cleared here.
    if (FrmEmpPorCod == this) FrmEmpPorCod = nullptr;
}

// Fills the two lists that depend on stored data, so the clerk is offered only types that occur in
// DESPES. Each list is cleared first, which lets the method run again without doubling entries.
void TFrmEmpPorCod::FormCreate() {
    static const QStringList tiposLc101 = {"PE", "DJ", "CE", "ID", "DV", "MO", "AA", "IC", "IF", "IN"};
    listaemp->clear();
    for (const QVariantList& r : dm_.Conexao.queryAll(QStringLiteral("SELECT DISTINCT TIPO FROM DESPES"))) {
        const QString t = r.value(0).toString();
        // Values outside the fixed set are dropped, a null among them, since it reads as empty
        // text. The comparison is exact and the order on screen is that of the query, not of
        // tiposLc101.
        if (tiposLc101.contains(t)) adicionaMarcavel(listaemp, t);
    }
    TPEM->clear();
    // Unlike the list above, this one takes each distinct value unfiltered; a null TPEM would
    // appear as an entry with no text.
    for (const QVariantList& r : dm_.Conexao.queryAll(QStringLiteral("SELECT DISTINCT TPEM FROM DESPES")))
        adicionaMarcavel(TPEM, r.value(0).toString());
}

void TFrmEmpPorCod::FormShow() {
    setWindowTitle(QStringLiteral("Contas (") + VersaoPrograma() + QStringLiteral(")"));
    // Adds a sixth group, so textoCategoria() grows from 12 characters to 15. The positions of the
    // earlier groups do not move, and the segments used by SpeedButton4Click fit both masks.
    editcategoria->setInputMask(kMascaraCategoria);
}

// Qt sends a show event each time the window reappears, for example after being minimised. The
// flag limits FormShow to the first one, and setting it beforehand keeps a nested show from
// running it twice.
void TFrmEmpPorCod::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!mostrado_) {
        mostrado_ = true;
        FormShow();
    }
}

// Only visibility changes: a number typed in a panel stays there after the panel is hidden, and
// selecao() still copies it. Readers of the selection must look at entidade to know which number
// applies.
void TFrmEmpPorCod::REntidadeClick() {
    const int id = REntidade->checkedId();
    PAINELEMPRESA->setVisible(id == 1);
    PAINELGRUPO->setVisible(id == 2);
}

QString TFrmEmpPorCod::textoFuncional() const {
    return textoMascara(editfuncional);
}
QString TFrmEmpPorCod::textoCategoria() const {
    return textoMascara(editcategoria);
}

// Takes a snapshot of the screen without checking it; the period is checked by BtnImprimirClick
// before this is called. A new filter needs its widget, a member in SelecaoEmpenhos and a line
// here.
SelecaoEmpenhos TFrmEmpPorCod::selecao() const {
    SelecaoEmpenhos s;
    // checkedId() is -1 when no button is checked; the lower bound turns that into option 0, the
    // first of the group. The same is done for the type below.
    s.entidade = std::max(0, REntidade->checkedId());
    s.empresa = editempresa->text();
    s.grupo = edgrupo->text();
    s.nomeGrupo = LBLGRUPO->text();
    s.tipo = TipoListagem(std::max(0, Tipo->checkedId()));
    s.dataInicial = DATAINICIAL->DateValue();
    s.dataFinal = DATAFINAL->DateValue();
    // The text on screen travels next to the parsed date, because a QDate cannot hold what an
    // incomplete entry looked like.
    s.textoDataInicial = DATAINICIAL->displayText();
    s.textoDataFinal = DATAFINAL->displayText();
    s.orc = ORC->isChecked();
    s.extra = EXTRA->isChecked();
    s.restos = RESTOS->isChecked();
    s.ens = marcados(ENS);
    s.tpem = marcados(TPEM);
    s.listaemp = marcados(listaemp);
    s.local = Editlocal->text();
    // Functional and category codes go out with their blanks and dots, so a segment is found by
    // position even when those before it are empty. Editlocal above is a single group and uses
    // plain text().
    s.funcional = textoFuncional();
    s.categoria = textoCategoria();
    s.fonteInduso = Edit1->text();
    s.fonteGrupo = Edit2->text();
    s.fonteCodigo = Edit3->text();
    s.vinGrupo = edVingrupo->text();
    s.vinCodigo = edVinCodigo->text();
    s.fundo = editfundo->text();
    s.contaDebito = edContaDebito->text();
    s.contaCredito = edContaCredito->text();
    s.fornecedorDe = Defor->text();
    s.fornecedorAte = AteFor->text();
    s.folhaDe = edIDFolhaDe->text();
    s.folhaAte = edIDFolhaAte->text();
    s.cpf = edCpf->text();
    s.incorpa = CkIncorpa->isChecked();
    // A hidden level was either never filled or cleared before being hidden, so it contributes an
    // empty text and unused levels need no separate flag.
    for (int i = 0; i < 6; ++i) s.agrupamento[i] = CboAgrupa[i]->currentText();
    s.titulo = EDTIT->text();
    s.discriminacao = ckProdu->isChecked();
    s.mostraEmpenhos = checkempenhos->Checked();
    return s;
}

void TFrmEmpPorCod::BtnImprimirClick() {
    // A date still being typed (its edit not left, so not completed) is taken only whole and real,
    // and the period only in order: otherwise one box, and no statement runs.
    if (PeriodoConsultaDaTela(DATAINICIAL, QString::fromUtf8("Período (De)"), DATAFINAL,
                              QString::fromUtf8("Período (Até)"))
            .recusado())
        return;
    // Must be a named local: it then lives until Executa has returned, whereas an unnamed
    // temporary would be destroyed at the end of this statement.
    const LeituraRelatorio leitura(dm_);
    listagem_.Executa(selecao());
}

void TFrmEmpPorCod::BtnLayoutClick() {
    // objectName() is the name set in the constructor, so renaming the form changes what the
    // layout manager receives.
    dmRelatorios().AbreGerenciador(objectName(), QString(), listagem_.RELATORIO(), listagem_.RELATORIO());
}

// ---- field exits

bool TFrmEmpPorCod::existe(const QString& sql, const QVariantList& params) {
    // True as soon as the query yields a row. The whole result is fetched, so callers should
    // filter tightly; typed values go in as bound parameters and never into the SQL text.
    return !dm_.Conexao.queryAll(sql, params).empty();
}

// Shows the name of the typed entity or, when the number is unknown, opens the picker. Cancelling
// the picker leaves the number in the field with an empty label.
void TFrmEmpPorCod::editempresaExit() {
    if (editempresa->text().isEmpty()) {
        LABELEMPRESA->clear();
        return;
    }
    const QVariant nome = dm_.Conexao.scalar(QStringLiteral("select nome from TABEMPRESA where empresa = ?"),
                                             {editempresa->text().toLongLong()});
    if (nome.isValid()) {
        LABELEMPRESA->setText(nome.toString());
    } else {
        LABELEMPRESA->clear();
        SpeedButton1Click();
    }
}

void TFrmEmpPorCod::edgrupoExit() {
    if (edgrupo->text().isEmpty()) {
        LBLGRUPO->clear();
        return;
    }
    // Reads rows rather than a single value, so a group that exists with a null description counts
    // as found and just shows an empty label.
    const auto linhas = dm_.Conexao.queryAll(
        QStringLiteral("select descricao from TABEMPGRUPO where GRUPO = ?"), {edgrupo->text().toLongLong()});
    if (!linhas.empty()) {
        LBLGRUPO->setText(linhas.front().value(0).toString());
    } else {
        LBLGRUPO->clear();
        spGrupoClick();
    }
}

// Repairs a reversed range by raising the upper end: 120 to 80 becomes 120 to 120, and the lower
// end is never touched. If either side is empty or not a whole number, nothing changes, so
// half-filled ranges pass through.
void TFrmEmpPorCod::ordenaFaixa(QLineEdit* de, QLineEdit* ate) {
    bool ok1 = false, ok2 = false;
    const qlonglong a = de->text().trimmed().toLongLong(&ok1);
    const qlonglong b = ate->text().trimmed().toLongLong(&ok2);
    if (ok1 && ok2 && b < a) ate->setText(de->text());
}

void TFrmEmpPorCod::DeforExit() {
    if (!Defor->text().isEmpty()) {
        bool ok = false;
        const qlonglong codigo = Defor->text().trimmed().toLongLong(&ok);
        // Text that is not a number goes directly to the picker; the short-circuit keeps it from
        // being queried as 0.
        if (!ok || !existe(QStringLiteral("SELECT CODIF FROM DESFOR A WHERE A.CODIF = ?"), {codigo})) {
            btnconsforClick();
            // Focus returns to the field whether the picker was accepted or cancelled, so leaving
            // the field again repeats the check.
            Defor->setFocus();
        }
    }
    // Runs after the picker so that the code chosen there is the one copied: picking 120 with an
    // empty upper end gives the range 120 to 120.
    if (AteFor->text().isEmpty()) AteFor->setText(Defor->text());
    ordenaFaixa(Defor, AteFor);
}

// Same check as DeforExit for the upper end, but an empty field stays empty: leaving this one does
// not copy from Defor.
void TFrmEmpPorCod::AteForExit() {
    if (!AteFor->text().isEmpty()) {
        bool ok = false;
        const qlonglong codigo = AteFor->text().trimmed().toLongLong(&ok);
        if (!ok || !existe(QStringLiteral("SELECT CODIF FROM DESFOR A WHERE A.CODIF = ?"), {codigo})) {
            SpeedButton5Click();
            AteFor->setFocus();
        }
    }
    ordenaFaixa(Defor, AteFor);
}

// The payroll numbers are not looked up in the database; the exit only copies a missing upper end
// and puts the range in order.
void TFrmEmpPorCod::edIDFolhaDeExit() {
    if (edIDFolhaAte->text().isEmpty()) edIDFolhaAte->setText(edIDFolhaDe->text());
    ordenaFaixa(edIDFolhaDe, edIDFolhaAte);
}

void TFrmEmpPorCod::edIDFolhaAteExit() {
    ordenaFaixa(edIDFolhaDe, edIDFolhaAte);
}

void TFrmEmpPorCod::editfundoExit() {
    if (editfundo->text().isEmpty()) return;
    if (!existe(QStringLiteral("select nomeAbreviado from cadfundo where fundo = ?"),
                {editfundo->text().toLongLong()}))
        btnpesquisafundoClick();
}

// The code is bound as a number here, while Edit2Exit and Edit3Exit bind the trimmed text and so
// send leading zeros as typed.
void TFrmEmpPorCod::Edit1Exit() {
    const QString t = Edit1->text().trimmed();
    if (!t.isEmpty() &&
        !existe(QStringLiteral("select * from foninduso where foninduso = ?"), {t.toLongLong()}))
        btnIndusoClick();
}

void TFrmEmpPorCod::Edit2Exit() {
    const QString t = Edit2->text().trimmed();
    if (!t.isEmpty() && !existe(QStringLiteral("select * from fongrupo where fongrupo = ?"), {t}))
        btnfongrupoClick();
}

// One query serves both purposes: a row proves the code exists and supplies the description shown
// in la3.
void TFrmEmpPorCod::Edit3Exit() {
    const QString t = Edit3->text().trimmed();
    if (t.isEmpty()) return;
    const auto linhas =
        dm_.Conexao.queryAll(QStringLiteral("select foncodigodesc from foncodigo where foncodigo = ?"), {t});
    if (!linhas.empty())
        la3->setText(linhas.front().value(0).toString());
    else
        btnfoncodigoClick();
}

// A prefix test: "11" is accepted if a group such as "110" exists. The field takes only digits, so
// % and _ cannot be typed into the pattern. A miss only informs the clerk; the text stays and no
// picker opens.
void TFrmEmpPorCod::edVingrupoExit() {
    const QString g = edVingrupo->text();
    if (g.isEmpty()) return;
    if (!existe(QStringLiteral("select * FROM VINGRUPO WHERE VINGRUPO LIKE ?"), {g + QLatin1Char('%')}))
        ui::Dialogs::current().information(QStringLiteral("Atenção"),
                                           QStringLiteral("Não existem vinculos iniciando com ") + g);
}

// Both parts are prefixes. An empty group turns the first pattern into a bare "%", so the code is
// then looked for in whatever group has one.
void TFrmEmpPorCod::edVinCodigoExit() {
    const QString g = edVingrupo->text(), c = edVinCodigo->text();
    if (c.isEmpty()) return;
    if (!existe(QStringLiteral("select * FROM VINCODIGO WHERE VINGRUPO LIKE ? and VINCODIGO like ?"),
                {g + QLatin1Char('%'), c + QLatin1Char('%')}))
        ui::Dialogs::current().information(QStringLiteral("Atenção"),
                                           QStringLiteral("Não existem vinculos iniciando com grupo \"") + g +
                                               QStringLiteral("\" and subgrupo iniciando com \"") + c +
                                               QStringLiteral("\""));
}

// Moves the final date forward without a message when it is empty or earlier: leaving the start at
// 10 March with an end of 5 March sets the end to 10 March. An invalid start changes nothing.
void TFrmEmpPorCod::DATAINICIALExit() {
    const QDate ini = DATAINICIAL->DateValue();
    if (!ini.isValid()) return;
    if (DATAFINAL->DateEmpty() || ini > DATAFINAL->DateValue()) DATAFINAL->setDateValue(ini);
}

// The counterpart of DATAINICIALExit, but it tells the clerk before correcting, because here the
// date just typed is the one being replaced. Neither exit alters the start date, and an incomplete
// pair is left for BtnImprimirClick to judge.
void TFrmEmpPorCod::DATAFINALExit() {
    const QDate ini = DATAINICIAL->DateValue(), fim = DATAFINAL->DateValue();
    if (!ini.isValid() || !fim.isValid() || fim >= ini) return;
    ui::Dialogs::current().information(
        QStringLiteral("Atenção"),
        QString::fromUtf8("Data Final deverá ser maior ou igual a Data Inicial! Verifique!"));
    DATAFINAL->setDateValue(ini);
    DATAFINAL->setFocus();
}

// Serves three tasks for the widgets it is installed on: Enter and the arrows as field navigation,
// loss of focus as a field exit, and loading of the grouping combos just before they react.
bool TFrmEmpPorCod::eventFilter(QObject* watched, QEvent* event) {
    // Combos are left out because they need the arrows and Enter to move through their own items.
    if (event->type() == QEvent::KeyPress && !qobject_cast<QComboBox*>(watched)) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Down) {
            focusNextChild();
            // Consuming the key matters: an Enter passed on to the dialog could press its default
            // button and start the report in the middle of typing.
            return true;
        }
        if (k->key() == Qt::Key_Up) {
            focusPreviousChild();
            return true;
        }
    }
    // For the other fields a window losing activation also counts as leaving, so their checks run
    // then too. The QPointer covers a widget destroyed before the queued call arrives, and using
    // this as context drops the call if the form itself is gone.
    if (event->type() == QEvent::FocusOut && !janelaAtivada(watched, static_cast<QFocusEvent*>(event))) {
        // The exit runs once the focus has moved on (a picker it opens then owns the focus).
        QMetaObject::invokeMethod(
            this, [this, w = QPointer<QObject>(watched)] { campoDeixado(w); }, Qt::QueuedConnection);
    }
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress) {
        for (int i = 0; i < 6; ++i)
            if (watched == CboAgrupa[i]) CarregaComboBox(QString::number(i + 1));
    }
    // The event goes on to the widget, so a combo opens its popup with the items loaded a moment
    // earlier.
    return QDialog::eventFilter(watched, event);
}

bool TFrmEmpPorCod::janelaAtivada(const QObject* watched, const QFocusEvent* event) const {
    // A date of the period is not left while a box or the wait window holds the activation: its
    // exit (the order of the period) runs when the clerk leaves it, not over the box.
    const bool data = watched == DATAINICIAL || watched == DATAFINAL;
    return data &&
           (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason);
}

void TFrmEmpPorCod::campoDeixado(QObject* watched) {
    // Null here means the QPointer captured by the event filter lost its widget before the queued
    // call ran.
    if (!watched) return;
    {
        // A field needs both a branch here and a place in the constructor's installEventFilter
        // list, or its exit does not run. Editlocal, editfuncional and editcategoria are in that
        // list for key navigation only and match no branch.
        if (watched == editempresa)
            editempresaExit();
        else if (watched == edgrupo)
            edgrupoExit();
        else if (watched == Defor)
            DeforExit();
        else if (watched == AteFor)
            AteForExit();
        else if (watched == editfundo)
            editfundoExit();
        else if (watched == Edit1)
            Edit1Exit();
        else if (watched == Edit2)
            Edit2Exit();
        else if (watched == Edit3)
            Edit3Exit();
        else if (watched == edVingrupo)
            edVingrupoExit();
        else if (watched == edVinCodigo)
            edVinCodigoExit();
        else if (watched == edIDFolhaDe)
            edIDFolhaDeExit();
        else if (watched == edIDFolhaAte)
            edIDFolhaAteExit();
        else if (watched == DATAINICIAL)
            DATAINICIALExit();
        else if (watched == DATAFINAL)
            DATAFINALExit();
    }
}

// ---- pickers

void TFrmEmpPorCod::SpeedButton1Click() {
    // The picker is a local object, so its dataset must be read before the method returns. Any
    // result other than Accepted leaves number and name as they were; the other pickers follow the
    // same pattern.
    TFrmPesquisaEmpresa p(dm_, this);
    if (ExibeModal()(p) != QDialog::Accepted) return;
    editempresa->setText(p.cdsLocEmpresa.fieldByName(QStringLiteral("empresa")).asString());
    LABELEMPRESA->setText(p.cdsLocEmpresa.fieldByName(QStringLiteral("nome")).asString());
    // Focus goes back to the number just filled in, so leaving it later runs editempresaExit again
    // on the chosen value.
    if (editempresa->isEnabled()) editempresa->setFocus();
}

void TFrmEmpPorCod::spGrupoClick() {
    TFLocalizaEmpGrupo p(dm_, this);
    if (ExibeModal()(p) != QDialog::Accepted) return;
    edgrupo->setText(p.CdsLocGrupo.fieldByName(QStringLiteral("grupo")).asString());
    LBLGRUPO->setText(p.CdsLocGrupo.fieldByName(QStringLiteral("descricao")).asString());
    if (edgrupo->isEnabled()) edgrupo->setFocus();
}

void TFrmEmpPorCod::btnconsforClick() {
    TFrmpesqFor p(dm_, this);
    if (ExibeModal()(p) != QDialog::Accepted) return;
    // Accepting is not enough for suppliers: the query may be closed or have no current row, and
    // then the field keeps its text.
    if (p.QueryFor.active() && p.QueryFor.recNo() > 0) {
        Defor->setText(p.QueryFor.fieldByName(QStringLiteral("codif")).asString());
        Defor->setFocus();
    }
}

void TFrmEmpPorCod::SpeedButton5Click() {
    TFrmpesqFor p(dm_, this);
    if (ExibeModal()(p) != QDialog::Accepted) return;
    if (p.QueryFor.active() && p.QueryFor.recNo() > 0) {
        AteFor->setText(p.QueryFor.fieldByName(QStringLiteral("codif")).asString());
        AteFor->setFocus();
    }
}

void TFrmEmpPorCod::btnpesquisafundoClick() {
    TFrmPesquisaFundo p(dm_, this);
    if (ExibeModal()(p) != QDialog::Accepted) return;
    editfundo->setText(p.cdsLocFundo.fieldByName(QStringLiteral("fundo")).asString());
    if (editfundo->isEnabled()) editfundo->setFocus();
}

// TABELA, CAMPO and Tag configure the generic picker and have to be set before it is shown. The
// chosen row is then read from its query1.
void TFrmEmpPorCod::SpeedButton2Click() {
    Tfrmpesquisa p(dm_, this);
    p.TABELA = QStringLiteral("TABUNIDADE");
    p.CAMPO = QStringLiteral("NOME");
    p.Tag = 8;
    if (ExibeModal()(p) != QDialog::Accepted) return;
    Editlocal->setText(p.query1.fieldByName(QStringLiteral("codlo")).asString());
}

// Lets the clerk choose which part of a code to look up, then writes only that part into the
// masked field. The chosen index selects the table, the column and the segment together, so itens
// and segmentos must be parallel: index 1 of the functional list gives TABSUBFUNCAO, column
// SUBFUNCAO and segment {4, 3}.
void TFrmEmpPorCod::pesquisaClassificacao(QLineEdit* edit, const QStringList& itens,
                                          const std::vector<std::pair<int, int>>& segmentos) {
    const int indice = EscolheItem()(QString::fromUtf8("Definição da Pesquisa"), itens);
    if (indice < 0) return;
    // Both callers pass four segments, so an index above 3 would read past the end of segmentos.
    if (indice > 3) {
        ui::Dialogs::current().warning(
            QStringLiteral("Atenção"),
            QString::fromUtf8("CAMPO PARA PESQUISA NÃO FOI DEFINIDO CORRETAMENTE!"));
        return;
    }
    Tfrmpesquisa p(dm_, this);
    p.TABELA = QStringLiteral("TAB") + itens[indice];
    p.CAMPO = QStringLiteral("NOME");
    p.Tag = 8;
    if (ExibeModal()(p) != QDialog::Accepted) return;
    const QString valor = p.query1.fieldByName(itens[indice]).asString();
    const auto [inicio, tamanho] = segmentos[indice];
    const QString texto = escreveSegmento(textoMascara(edit), inicio, tamanho, valor);
    edit->setText(texto);
}

// Each pair is a start counted from 1 and a length within kMascaraFuncional; the gaps between
// pairs are the dots. The mask's last group has no entry here and is typed by hand.
void TFrmEmpPorCod::SpeedButton3Click() {
    pesquisaClassificacao(editfuncional,
                          {QStringLiteral("FUNCAO"), QStringLiteral("SUBFUNCAO"), QStringLiteral("PROGRAMA"),
                           QStringLiteral("PROJATIV")},
                          {{1, 2}, {4, 3}, {8, 4}, {13, 4}});
}

void TFrmEmpPorCod::SpeedButton4Click() {
    pesquisaClassificacao(editcategoria,
                          {QStringLiteral("CATEGORIA"), QStringLiteral("GRUPO"), QStringLiteral("MODALIDADE"),
                           QStringLiteral("ELEMENTO")},
                          {{1, 1}, {3, 1}, {5, 2}, {8, 2}});
}

// Reuses the generic picker with a ready-made query instead of TABELA and CAMPO. campo must be a
// column of sql, and descricao may be true only if the result also has FONCODIGODESC, as in
// btnfoncodigoClick.
void TFrmEmpPorCod::pesquisaFonte(const QString& sql, QLineEdit* destino, const QString& campo,
                                  bool descricao) {
    Tfrmpesquisa p(dm_, this);
    // The dataset is closed before its command is replaced and opened again before showing, so the
    // picker displays rows of the new query.
    p.query1.close();
    p.query1.setCommandText(sql);
    p.query1.open();
    if (ExibeModal()(p) != QDialog::Accepted) return;
    destino->setText(p.query1.fieldByName(campo).asString());
    if (descricao) la3->setText(p.query1.fieldByName(QStringLiteral("FONCODIGODESC")).asString());
}

void TFrmEmpPorCod::btnIndusoClick() {
    pesquisaFonte(QStringLiteral("select * from foninduso"), Edit1, QStringLiteral("foninduso"), false);
}
void TFrmEmpPorCod::btnfongrupoClick() {
    pesquisaFonte(QStringLiteral("select * from fongrupo"), Edit2, QStringLiteral("fongrupo"), false);
}
void TFrmEmpPorCod::btnfoncodigoClick() {
    pesquisaFonte(QStringLiteral("select * from foncodigo"), Edit3, QStringLiteral("Foncodigo"), true);
}

// ---- grouping lists

void TFrmEmpPorCod::CarregaComboBox(const QString& Combo) {
    const int n = Combo.toInt();
    if (n < 1 || n > 6) return;
    std::array<QString, 6> textos;
    for (int i = 0; i < 6; ++i) textos[i] = CboAgrupa[i]->currentText();
    QComboBox* c = CboAgrupa[n - 1];
    // Read before clear(), which would erase it; it is needed to select the same entry again after
    // the reload.
    const QString atual = c->currentText();
    // Without the blocker, clear() would report a blank text and CboAgrupaChange would wipe and
    // hide the levels below each time the clerk merely opened a list.
    const QSignalBlocker bloqueio(c);
    c->clear();
    c->addItems(ItensAgrupamento(n, textos));
    // findText() gives -1 when the former choice is no longer offered; the bound then selects the
    // first item instead of leaving none selected.
    c->setCurrentIndex(std::max(0, int(c->findText(atual))));
}

// With a text at this level the next combo is shown and later choices are kept. With a blank one
// the chain is cut: blanking level 2 clears combos 2 to 6 and hides 3 to 6, while combo 2 stays
// visible for a new choice.
void TFrmEmpPorCod::CboAgrupaChange(int nivel) {
    if (nivel < 1 || nivel > 5) return;
    if (!CboAgrupa[nivel - 1]->currentText().trimmed().isEmpty()) {
        CboAgrupa[nivel]->setVisible(true);
        return;
    }
    LimpaCombo(nivel);
    for (int i = nivel; i < 6; ++i) CboAgrupa[i]->hide();
}

// Empties this level and those after it, counting from 1; values below 1 start at the first.
// Signals are blocked so that clearing does not call CboAgrupaChange for each level, which means
// callers must hide the combos themselves.
void TFrmEmpPorCod::LimpaCombo(int Combo) {
    for (int i = std::max(1, Combo); i <= 6; ++i) {
        const QSignalBlocker bloqueio(CboAgrupa[i - 1]);
        CboAgrupa[i - 1]->clear();
    }
}

void TFrmEmpPorCod::btngrupoClick() {
    LimpaCombo(1);
    // Starts at index 1 so the first combo remains visible; it is empty now and is filled again at
    // its next click or key.
    for (int i = 1; i < 6; ++i) CboAgrupa[i]->hide();
}

// ---------------------------------------------------------------------------------------------
// The dispatcher's item "Lista de Despesa por Local/Funcional/Categoria/Fornecedor": the form,
// created, shown modally and released.

namespace {

// Adapts the form to the report dispatcher. The report parameters are ignored because the clerk
// enters the filters in the form, but contexto.dm is dereferenced and must not be null.
class RelatorioEmpPorCod : public RelatorioAnexo {
  public:
    void imprime(const ParametrosAnexos&, const ContextoAnexos& contexto) override {
        TFrmEmpPorCod form(*contexto.dm, contexto.dono);
        // Blocks until the dialog closes with the default function, so the local form outlives its
        // own use and is destroyed on return.
        ExibeEmpPorCod()(form);
    }
};

}  // namespace

// The lambda is a factory: each call makes a new RelatorioEmpPorCod, which holds no state of its
// own.
ORDAX_REGISTRA_RELATORIO_ANEXO(TFrmEmpPorCod, [] { return std::make_unique<RelatorioEmpPorCod>(); })
