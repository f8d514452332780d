/*
 * Builds the window where a report is chosen and printed, and starts the chosen one. The user sets
 * a scope, a period and a row in one of three lists, and CheckAnexosClick brings the check boxes
 * and notes in line with that row. BtnImprimirClick then fills the member parametros step by step
 * (scope, period, signatures) and executa passes it, with a copy of the widgets' texts from
 * contexto, to a report object created by class name. A list's row number doubles as the index
 * into ItensAnexos for the same tab, so the rows must stay in that order. Entity, group and
 * signature dialogs are reached through the callables Pesquisa and AbreAssinaturas, set in the
 * constructor.
 */
#include "reports/anexos.h"

#include "app/screen_registry.h"
#include "app/windows/aguarde_vista.h"
#include "common/frm_pesquisar.h"
#include "common/routines.h"
#include "common/sql_filters.h"
#include "data/data_module.h"
#include "platform/dataset/client_dataset.h"
#include "platform/dataset/work_pulse.h"
#include "platform/db/connection.h"
#include "platform/widgets/dialogs.h"
#include "registration/entidade.h"
#include "registration/vinculo.h"
#include "reports/leitura_relatorio.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QFocusEvent>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString DQ = QStringLiteral("\"");
const QString Atencao = QStringLiteral("Atenção");

// Needed for literals with accents: "ê" takes two bytes in UTF-8, and reading it as Latin-1 would
// show two wrong characters.
QString u8(const char* texto) {
    return QString::fromUtf8(texto);
}

// The pattern also accepts an empty text, so the edit can be cleared. The edit is the validator's
// parent and frees it.
void SoDigitos(QLineEdit* edit) {
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The dispatcher.

TFrmAnexos* FrmAnexos = nullptr;

namespace {

// Adds one row per entry of ItensAnexos(aba), in the same order. CheckAnexosClick, executa and
// BtnDigitaClick turn a row back into its entry by position alone, so sorting or skipping rows
// here would start the wrong report.
QListWidget* novaLista(QWidget* pai, const QString& nome, AbaAnexos aba) {
    auto* l = new QListWidget(pai);
    l->setObjectName(nome);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const ItemAnexo& i : ItensAnexos(aba)) {
        auto* it = new QListWidgetItem(i.legenda, l);
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Qt draws a check box only once the item has a check state, so the flag above is not
        // enough by itself.
        it->setCheckState(Qt::Unchecked);
    }
    return l;
}

// The list comes back through the reference parameter, which is how the constructor's list members
// get set while their tabs are built. The page has no parent here; addTab takes ownership of it.
QWidget* abaComLista(const QString& banner, QListWidget*& lista, const QString& nome, AbaAnexos aba) {
    auto* pagina = new QWidget;
    auto* v = new QVBoxLayout(pagina);
    auto* rotulo = new QLabel(banner, pagina);
    QFont f = rotulo->font();
    f.setBold(true);
    rotulo->setFont(f);
    v->addWidget(rotulo);
    lista = novaLista(pagina, nome, aba);
    v->addWidget(lista, 1);
    return pagina;
}

// Runs the search dialog modally and returns the chosen row's `campo` as text, or nullopt when the
// dialog ends with anything but 1. The value is read while the picker, and so its dataset, still
// exists.
std::optional<QString> pesquisaPadrao(TDM& dm, QWidget* owner, const QString& titulo, const QString& sql,
                                      const QString& campo) {
    TFrmPesquisar picker(dm.Conexao, owner);
    picker.LabTitulo->setText(titulo);
    picker.VarPesqSQL = sql;
    if (picker.exec() != 1) return std::nullopt;
    return picker.CdsPesquisa.fieldByName(campo).asString();
}

}  // namespace

TFrmAnexos::TFrmAnexos(TDM& dm, QWidget* parent) : QWidget(parent), dm_(dm) {
    setObjectName(QStringLiteral("TFrmAnexos"));
    setWindowTitle(QStringLiteral("Anexos"));
    FrmAnexos = this;

    // The lookup buttons and the exit handlers all go through this member, so assigning another
    // callable changes every entity and group search of the window at once.
    Pesquisa = [this](QWidget* owner, const QString& titulo, const QString& sql, const QString& campo) {
        return pesquisaPadrao(dm_, owner, titulo, sql, campo);
    };
    // The entity code must be in the dialog before exec, which does not return until the dialog is
    // closed.
    AbreAssinaturas = [this](const QString& codigo) {
        TFDefineAssina dialogo(dm_, this);
        dialogo.VarCodEMP = codigo;
        dialogo.exec();
    };

    auto* principal = new QVBoxLayout(this);

    // Scope.
    RgEntidade = new QGroupBox(QStringLiteral("  Entidade  "), this);
    RgEntidade->setObjectName(QStringLiteral("RgEntidade"));
    RgEntidadeBotoes = new QButtonGroup(RgEntidade);
    auto* escopo = new QVBoxLayout(RgEntidade);
    auto* radios = new QHBoxLayout;
    const char* escopos[] = {"Consolidado", "Entidade", "Grupo"};
    // The button ids 0, 1 and 2 are the scope numbers used everywhere else: RgEntidadeClick,
    // BtnImprimirClick and the Escopo of contexto. Changing the order of the names changes their
    // meaning there.
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(QString::fromLatin1(escopos[i]), RgEntidade);
        RgEntidadeBotoes->addButton(r, i);
        radios->addWidget(r);
    }
    RgEntidadeBotoes->button(0)->setChecked(true);
    escopo->addLayout(radios);

    PAINELEMPRESA = new QWidget(RgEntidade);
    PAINELEMPRESA->setObjectName(QStringLiteral("PAINELEMPRESA"));
    auto* pe = new QHBoxLayout(PAINELEMPRESA);
    pe->setContentsMargins(0, 0, 0, 0);
    pe->addWidget(new QLabel(QStringLiteral("Entidade"), PAINELEMPRESA));
    EdtEmpresa = new QLineEdit(PAINELEMPRESA);
    EdtEmpresa->setObjectName(QStringLiteral("EdtEmpresa"));
    SoDigitos(EdtEmpresa);  // EdtEmpresaKeyPress
    spEntidade = new QToolButton(PAINELEMPRESA);
    spEntidade->setObjectName(QStringLiteral("spEntidade"));
    spEntidade->setText(QStringLiteral("..."));
    spEntidade->setToolTip(QStringLiteral("Consulta tabela de Entidades"));
    NomeEmpresa = new QLabel(QStringLiteral("???"), PAINELEMPRESA);
    NomeEmpresa->setObjectName(QStringLiteral("NomeEmpresa"));
    pe->addWidget(EdtEmpresa);
    pe->addWidget(spEntidade);
    pe->addWidget(NomeEmpresa, 1);
    escopo->addWidget(PAINELEMPRESA);
    // Both panels start hidden to match button 0, checked above; no click handler has run at this
    // point.
    PAINELEMPRESA->hide();

    PAINELGRUPO = new QWidget(RgEntidade);
    PAINELGRUPO->setObjectName(QStringLiteral("PAINELGRUPO"));
    auto* pg = new QHBoxLayout(PAINELGRUPO);
    pg->setContentsMargins(0, 0, 0, 0);
    pg->addWidget(new QLabel(QStringLiteral("Grupo de Entidade"), PAINELGRUPO));
    EdtGrupo = new QLineEdit(PAINELGRUPO);
    EdtGrupo->setObjectName(QStringLiteral("EdtGrupo"));
    // Groups are numbers, and the group text goes into SQL: only digits are taken.
    SoDigitos(EdtGrupo);
    spGrupo = new QToolButton(PAINELGRUPO);
    spGrupo->setObjectName(QStringLiteral("spGrupo"));
    spGrupo->setText(QStringLiteral("..."));
    spGrupo->setToolTip(QStringLiteral("Consulta tabela de Grupo de Entidades"));
    NomeGrupo = new QLabel(PAINELGRUPO);
    NomeGrupo->setObjectName(QStringLiteral("NomeGrupo"));
    pg->addWidget(EdtGrupo);
    pg->addWidget(spGrupo);
    pg->addWidget(NomeGrupo, 1);
    escopo->addWidget(PAINELGRUPO);
    PAINELGRUPO->hide();
    principal->addWidget(RgEntidade);

    // Month, signatures and vínculo.
    auto* meio = new QHBoxLayout;
    GroupMES = new QGroupBox(u8("  Mês de Referência  "), this);
    GroupMES->setObjectName(QStringLiteral("GroupMES"));
    auto* gm = new QVBoxLayout(GroupMES);
    EdtMes = new QComboBox(GroupMES);
    EdtMes->setObjectName(QStringLiteral("EdtMes"));
    PreencheComboMes(EdtMes, false);
    EdtMes->setCurrentIndex(0);
    CheckData = new QCheckBox(u8("Exibir data de Impressão nos Relatórios "), GroupMES);
    CheckData->setObjectName(QStringLiteral("CheckData"));
    CheckUltimaData = new QCheckBox(u8("Exibir data de Assinatura do Mês de Referência"), GroupMES);
    CheckUltimaData->setObjectName(QStringLiteral("CheckUltimaData"));
    CheckUltimaData->setChecked(true);
    gm->addWidget(EdtMes);
    gm->addWidget(CheckData);
    gm->addWidget(CheckUltimaData);
    meio->addWidget(GroupMES);

    auto* botoesMeio = new QVBoxLayout;
    btnAssinaturas = new QPushButton(QStringLiteral("Assinaturas"), this);
    btnAssinaturas->setObjectName(QStringLiteral("btnAssinaturas"));
    BtnDigita = new QPushButton(u8("Digitação"), this);
    BtnDigita->setObjectName(QStringLiteral("BtnDigita"));
    BtnDigita->hide();
    botoesMeio->addWidget(btnAssinaturas);
    botoesMeio->addWidget(BtnDigita);
    botoesMeio->addStretch();
    meio->addLayout(botoesMeio);

    GrupoVinculo = new QGroupBox(QStringLiteral("  Vinculo Receita/Despesa  "), this);
    GrupoVinculo->setObjectName(QStringLiteral("GrupoVinculo"));
    auto* gv = new QGridLayout(GrupoVinculo);
    auto mascara = [this](const QString& nome) {
        auto* e = new QLineEdit(GrupoVinculo);
        e->setObjectName(nome);
        // In a Qt mask "0" allows a digit without requiring it, and text() drops the blanks. A
        // single "1" is therefore a valid entry, and the exit handlers search it as the prefix
        // "1%".
        e->setInputMask(QStringLiteral("000"));
        e->setMaxLength(3);
        return e;
    };
    EdVingrupo = mascara(QStringLiteral("EdVingrupo"));
    EdVinCodigo = mascara(QStringLiteral("EdVinCodigo"));
    LGRUPO = new QLabel(GrupoVinculo);
    LGRUPO->setObjectName(QStringLiteral("LGRUPO"));
    LCODIGO = new QLabel(GrupoVinculo);
    LCODIGO->setObjectName(QStringLiteral("LCODIGO"));
    BtnConsultaPre = new QToolButton(GrupoVinculo);
    BtnConsultaPre->setObjectName(QStringLiteral("BtnConsultaPre"));
    BtnConsultaPre->setText(QStringLiteral("..."));
    gv->addWidget(new QLabel(QStringLiteral("Grupo"), GrupoVinculo), 0, 0);
    gv->addWidget(EdVingrupo, 0, 1);
    gv->addWidget(LGRUPO, 0, 2);
    gv->addWidget(BtnConsultaPre, 0, 3);
    gv->addWidget(new QLabel(QStringLiteral("Codigo"), GrupoVinculo), 1, 0);
    gv->addWidget(EdVinCodigo, 1, 1);
    gv->addWidget(LCODIGO, 1, 2);
    meio->addWidget(GrupoVinculo, 1);
    principal->addLayout(meio);

    // The three lists.
    PageGeral = new QTabWidget(this);
    PageGeral->setObjectName(QStringLiteral("PageGeral"));
    // The tabs must be added in the order of the AbaAnexos values, because abaAtiva casts the tab
    // index straight to that type. The first addTab makes its tab current, but currentChanged is
    // not connected yet, so PageGeralTabClick does not run on a half-built window.
    PageGeral->addTab(abaComLista(u8("Prestação de Contas Mensal - Instrução Normativa 035/2011"),
                                  CheckAnexosINS, QStringLiteral("CheckAnexosINS"), AbaAnexos::INS),
                      QStringLiteral("Anexos (I.N. 35/2011)"));
    PageGeral->addTab(abaComLista(QStringLiteral("Balancetes Mensais"), CheckAnexosBAL,
                                  QStringLiteral("CheckAnexosBAL"), AbaAnexos::BAL),
                      QStringLiteral("Balancetes Mensais"));
    PageGeral->addTab(abaComLista(QStringLiteral("LRF - Simples"), CheckAnexosLRF,
                                  QStringLiteral("CheckAnexosLRF"), AbaAnexos::LRF),
                      QStringLiteral("LRF - Simples"));
    principal->addWidget(PageGeral, 1);

    // Bottom panel.
    auto* rodape = new QHBoxLayout;
    LabMensagem = new QLabel(this);
    LabMensagem->setObjectName(QStringLiteral("LabMensagem"));
    LabMensagem->setWordWrap(true);
    BtnImprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    BtnImprimir->setObjectName(QStringLiteral("BtnImprimir"));
    RzBitBtn2 = new QPushButton(QStringLiteral("Fechar"), this);
    RzBitBtn2->setObjectName(QStringLiteral("RzBitBtn2"));
    rodape->addWidget(LabMensagem, 1);
    rodape->addWidget(BtnImprimir);
    rodape->addWidget(RzBitBtn2);
    principal->addLayout(rodape);

    // Events.
    connect(RgEntidadeBotoes, &QButtonGroup::idClicked, this, [this](int) { RgEntidadeClick(); });
    connect(spEntidade, &QToolButton::clicked, this, &TFrmAnexos::spEntidadeClick);
    connect(spGrupo, &QToolButton::clicked, this, &TFrmAnexos::spGrupoClick);
    connect(BtnConsultaPre, &QToolButton::clicked, this, &TFrmAnexos::BtnConsultaPreClick);
    connect(PageGeral, &QTabWidget::currentChanged, this, [this](int) { PageGeralTabClick(); });
    const std::pair<QListWidget*, AbaAnexos> listas[] = {
        {CheckAnexosINS, AbaAnexos::INS}, {CheckAnexosBAL, AbaAnexos::BAL}, {CheckAnexosLRF, AbaAnexos::LRF}};
    for (const auto& [l, aba] : listas) {
        // A plain copy for the lambdas: before C++20 a structured binding cannot be captured.
        const AbaAnexos a = aba;
        connect(l, &QListWidget::itemSelectionChanged, this, [this, a] { CheckAnexosClick(a); });
        // Clicking the box of the row already selected clears it for a moment, and
        // CheckAnexosClick sets it again. The box thus follows the selection and cannot be
        // switched off by itself.
        connect(l, &QListWidget::itemChanged, this, [this, a](QListWidgetItem* it) {
            // A click on an item's check box selects the item.
            QListWidget* lw = lista(a);
            if (lw->currentItem() != it) lw->setCurrentItem(it);
            CheckAnexosClick(a);
        });
    }
    connect(btnAssinaturas, &QPushButton::clicked, this, &TFrmAnexos::btnAssinaturasClick);
    connect(BtnDigita, &QPushButton::clicked, this, &TFrmAnexos::BtnDigitaClick);
    connect(BtnImprimir, &QPushButton::clicked, this, &TFrmAnexos::BtnImprimirClick);
    connect(RzBitBtn2, &QPushButton::clicked, this, &TFrmAnexos::RzBitBtn2Click);
    for (QLineEdit* e : {EdtEmpresa, EdtGrupo, EdVingrupo, EdVinCodigo}) e->installEventFilter(this);
}

// The global pointer names the window created last. It is cleared only if it still points here, so
// destroying an older window does not lose a newer one.
TFrmAnexos::~TFrmAnexos() {
    if (FrmAnexos == this) FrmAnexos = nullptr;
}

int TFrmAnexos::RgEntidadeIndice() const {
    return RgEntidadeBotoes->checkedId();
}

// Selects a scope from code with the same effect as a click. `indice` must be 0, 1 or 2; for other
// ids the group has no button and button() returns null.
void TFrmAnexos::defineRgEntidade(int indice) {
    RgEntidadeBotoes->button(indice)->setChecked(true);
    RgEntidadeClick();
}

AbaAnexos TFrmAnexos::abaAtiva() const {
    return AbaAnexos(PageGeral->currentIndex());
}

QListWidget* TFrmAnexos::lista(AbaAnexos aba) const {
    switch (aba) {
        case AbaAnexos::INS:
            return CheckAnexosINS;
        case AbaAnexos::BAL:
            return CheckAnexosBAL;
        case AbaAnexos::LRF:
            break;
    }
    return CheckAnexosLRF;
}

// FormShow runs on the first show only. Hiding the window and showing it again keeps the user's
// tab, selection and texts.
void TFrmAnexos::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!mostrado_) {
        mostrado_ = true;
        FormShow();
    }
}

// Serves the four edits registered at the end of the constructor. Enter and Down go to the next
// widget and Up to the previous one; returning true keeps the key from the edit. The move itself
// produces a FocusOut, so the keyboard triggers the same lookups as the mouse or Tab.
bool TFrmAnexos::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && event->type() == QEvent::KeyPress) {
        // EdVingrupoKeyDown
        const int tecla = static_cast<QKeyEvent*>(event)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter || tecla == Qt::Key_Down) {
            focusNextPrevChild(true);
            return true;
        }
        if (tecla == Qt::Key_Up) {
            focusNextPrevChild(false);
            return true;
        }
    }
    if (edit && event->type() == QEvent::FocusOut) {
        // Leaving the edit; a window or a pop-up taking the focus is not leaving it.
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(event)->reason();
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) {
            if (edit == EdtEmpresa)
                EdtEmpresaExit();
            else if (edit == EdtGrupo)
                EdtGrupoExit();
            else if (edit == EdVingrupo)
                EdVingrupoExit();
            else if (edit == EdVinCodigo)
                EdVinCodigoExit();
        }
    }
    // A FocusOut continues to the edit after its exit handler has run, so the edit still does its
    // own focus handling.
    return QWidget::eventFilter(watched, event);
}

void TFrmAnexos::FormShow() {
    {
        const QSignalBlocker bloqueio(PageGeral);
        PageGeral->setCurrentIndex(0);
    }
    // With the tab signal blocked above, this call sets the opening state: the vínculo group and
    // BtnDigita hidden and no message shown, unless a row is already selected.
    CheckAnexosClick(AbaAnexos::INS);
    // Items printed elsewhere: greyed, no check box of their own, still selectable.
    for (AbaAnexos aba : {AbaAnexos::INS, AbaAnexos::BAL}) {
        const std::vector<ItemAnexo>& itens = ItensAnexos(aba);
        QListWidget* l = lista(aba);
        // setFlags and setForeground both emit itemChanged, whose handler makes the changed item
        // current. Without the blocker, greying the items would move the selection from one to the
        // next.
        const QSignalBlocker bloqueio(l);
        for (int i = 0; i < int(itens.size()); ++i) {
            if (!AvisoDoItem(itens[size_t(i)])) continue;
            QListWidgetItem* it = l->item(i);
            it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            it->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
        }
    }
}

// Shows the panel of the chosen scope and empties the edits of the others. BtnImprimirClick,
// contexto and btnAssinaturasClick read these edits, so a code left from an earlier scope must not
// remain: after a change from 1 to 2, EdtEmpresa is empty.
void TFrmAnexos::RgEntidadeClick() {
    switch (RgEntidadeIndice()) {
        case 0:
            PAINELEMPRESA->hide();
            PAINELGRUPO->hide();
            EdtEmpresa->clear();
            NomeEmpresa->clear();
            EdtGrupo->clear();
            NomeGrupo->clear();
            break;
        case 1:
            PAINELEMPRESA->show();
            PAINELGRUPO->hide();
            EdtGrupo->clear();
            NomeGrupo->clear();
            break;
        case 2:
            PAINELEMPRESA->hide();
            EdtEmpresa->clear();
            NomeEmpresa->clear();
            PAINELGRUPO->show();
            break;
        default:
            break;
    }
}

// Looks up the typed code when the focus leaves the edit. An unknown code clears the name and
// opens the search; if that is cancelled, the typed code stays in the edit.
void TFrmAnexos::EdtEmpresaExit() {
    const QString texto = EdtEmpresa->text();
    if (EstaVazio(texto)) return;
    const auto linhas =
        dm_.Conexao.queryAll(QStringLiteral("SELECT NOME FROM TABEMPRESA WHERE EMPRESA = ?"), {texto});
    if (!linhas.empty()) {
        NomeEmpresa->setText(linhas.front().value(0).toString());
        return;
    }
    NomeEmpresa->clear();
    spEntidadeClick();
}

void TFrmAnexos::EdtGrupoExit() {
    const QString texto = EdtGrupo->text();
    if (EstaVazio(texto)) return;
    const auto linhas =
        dm_.Conexao.queryAll(QStringLiteral("SELECT DESCRICAO FROM TABEMPGRUPO WHERE GRUPO = ?"), {texto});
    if (!linhas.empty()) {
        NomeGrupo->setText(linhas.front().value(0).toString());
        return;
    }
    NomeGrupo->clear();
    spGrupoClick();
}

void TFrmAnexos::spEntidadeClick() {
    const std::optional<QString> v =
        Pesquisa(this, QStringLiteral("Pesquisar Entidade"),
                 QStringLiteral("SELECT   EMPRESA,   NOME FROM   TABEMPRESA ORDER BY EMPRESA "),
                 QStringLiteral("EMPRESA"));
    // Only the code is filled in. The focus goes back to the edit, and the name is read by
    // EdtEmpresaExit when the focus leaves it again. spGrupoClick works the same way with
    // EdtGrupoExit.
    if (v) EdtEmpresa->setText(*v);
    if (EdtEmpresa->isEnabled()) EdtEmpresa->setFocus();
}

void TFrmAnexos::spGrupoClick() {
    const std::optional<QString> v =
        Pesquisa(this, QStringLiteral("Pesquisar Grupo de Entidade"),
                 QStringLiteral("SELECT   GRUPO,   DESCRICAO FROM   TABEMPGRUPO ORDER BY GRUPO "),
                 QStringLiteral("GRUPO"));
    if (v) EdtGrupo->setText(*v);
    if (EdtGrupo->isEnabled()) EdtGrupo->setFocus();
}

void TFrmAnexos::EdVingrupoExit() {
    const QString grupo = EdVingrupo->text();
    // A code is searched within its group, so emptying the group empties the code and both names
    // as well.
    if (EstaVazio(grupo)) {
        EdVinCodigo->clear();
        LGRUPO->clear();
        LCODIGO->clear();
        return;
    }
    // The typed text is a prefix: "1" is accepted if some group starts with 1, and the label shows
    // the name in the first row returned. The edit keeps what was typed and is not completed to
    // the full code.
    const auto linhas = dm_.Conexao.queryAll(
        QStringLiteral("select VINGRUPONOME FROM VINGRUPO WHERE VINGRUPO LIKE %1").arg(ParametroPadraoSql()),
        {grupo + u'%'});
    if (!linhas.empty()) {
        LGRUPO->setText(linhas.front().value(0).toString());
        return;
    }
    ui::Dialogs::current().message(Atencao, u8("Não existem vinculos iniciando com ") + grupo,
                                   ui::DlgType::Warning, ui::mbOK, ui::mrNone, this);
    BtnConsultaPreClick();
}

void TFrmAnexos::EdVinCodigoExit() {
    const QString grupo = EdVingrupo->text();
    const QString codigo = EdVinCodigo->text();
    if (EstaVazio(codigo)) return;
    // One arg() call fills both %1 marks, since QString replaces every occurrence of the
    // lowest-numbered marker. With an empty group its pattern is just "%", so the code is then
    // searched across all groups.
    const auto linhas = dm_.Conexao.queryAll(
        QStringLiteral("select VINCODIGONOME FROM VINCODIGO WHERE VINGRUPO LIKE %1 and VINCODIGO like %1")
            .arg(ParametroPadraoSql()),
        {grupo + u'%', codigo + u'%'});
    if (!linhas.empty()) {
        LCODIGO->setText(linhas.front().value(0).toString());
        return;
    }
    ui::Dialogs::current().message(Atencao,
                                   u8("Não existem vinculos iniciando com grupo ") + DQ + grupo + DQ +
                                       u8(" and subgrupo iniciando com ") + DQ + codigo + DQ,
                                   ui::DlgType::Warning, ui::mbOK, ui::mrNone, this);
    BtnConsultaPreClick();
}

void TFrmAnexos::BtnConsultaPreClick() {
    // EscolheVinculo() yields a callable, which is then invoked with this window as owner. Without
    // a choice the four fields keep their contents, but the focus still goes to the group edit,
    // even when the search began from the code.
    const std::optional<VinculoEscolhido> v = EscolheVinculo()(this);
    if (v) {
        EdVingrupo->setText(v->grupo);
        EdVinCodigo->setText(v->codigo);
        LGRUPO->setText(v->grupoNome);
        LCODIGO->setText(v->codigoNome);
    }
    EdVingrupo->setFocus();
}

void TFrmAnexos::PageGeralTabClick() {
    GroupMES->show();
    RgEntidade->show();
    BtnDigita->hide();
    GrupoVinculo->setVisible(abaAtiva() == AbaAnexos::BAL);
    LabMensagem->clear();
    const QSignalBlocker bloqueio(EdtMes);
    if (abaAtiva() == AbaAnexos::LRF) {
        EdtMes->clear();
        // The period combo changes meaning with the tab: six two-month periods for LRF, the
        // PreencheComboMes entries otherwise. Each tab change returns to the first entry, so a
        // period chosen on one tab is not carried to another.
        for (int b = 1; b <= 6; ++b) EdtMes->addItem(QString::number(b) + u8("º Bimestre"));
    } else {
        PreencheComboMes(EdtMes, false);
    }
    EdtMes->setCurrentIndex(0);
}

// Makes the check boxes mirror the selection: the selected current row is checked, all others are
// cleared. With nothing selected it stops after clearing the boxes, the message and BtnDigita.
void TFrmAnexos::CheckAnexosClick(AbaAnexos aba) {
    GroupMES->show();
    RgEntidade->show();
    BtnDigita->hide();
    LabMensagem->clear();
    GrupoVinculo->setVisible(aba == AbaAnexos::BAL);

    QListWidget* l = lista(aba);
    QListWidgetItem* atual = l->currentItem();
    // The current item can be deselected and still be current, so both conditions are tested;
    // BtnImprimirClick does the same before it starts a report.
    const bool selecionado = atual && atual->isSelected();
    {
        // setCheckState emits itemChanged, which is connected to this method; without the blocker
        // each change would call it again and move the current row.
        const QSignalBlocker bloqueio(l);
        for (int i = 0; i < l->count(); ++i)
            l->item(i)->setCheckState(selecionado && l->item(i) == atual ? Qt::Checked : Qt::Unchecked);
    }
    if (!selecionado) return;
    const ItemAnexo& item = ItensAnexos(aba)[size_t(l->row(atual))];
    if (const std::optional<AvisoAnexo> aviso = AvisoDoItem(item)) LabMensagem->setText(aviso->rotulo);
    if (!item.digitacao.isEmpty()) BtnDigita->show();
}

void TFrmAnexos::btnAssinaturasClick() {
    // RgEntidadeClick empties this edit outside the entity scope, so the dialog then receives an
    // empty code.
    AbreAssinaturas(EdtEmpresa->text());
}

void TFrmAnexos::BtnDigitaClick() {
    QListWidgetItem* atual = CheckAnexosINS->currentItem();
    if (!atual) return;
    const ItemAnexo& item = ItensAnexos(AbaAnexos::INS)[size_t(CheckAnexosINS->row(atual))];
    if (item.digitacao.isEmpty()) return;
    app::RegistroTelas& registro = app::RegistroTelas::instancia();
    // The screen is created without a parent, so until it is placed in a frame this method alone
    // must free it.
    QWidget* tela = registro.existe(item.digitacao) ? registro.cria(item.digitacao, nullptr) : nullptr;
    if (!tela) {
        ui::Dialogs::current().information(
            Atencao, u8("A digitação deste anexo ainda não está disponível nesta versão."), this);
        return;
    }
    // A screen that is a dialog is freed by `guarda` on return. Any other widget is put into a
    // frame dialog on the stack, which becomes its parent; ownership must be released before the
    // frame is destroyed, or the screen would be deleted twice.
    std::unique_ptr<QWidget> guarda(tela);
    if (auto* dialogo = qobject_cast<QDialog*>(tela)) {
        dialogo->exec();
    } else {
        QDialog moldura(this);
        moldura.setWindowTitle(tela->windowTitle());
        auto* l = new QVBoxLayout(&moldura);
        l->setContentsMargins(0, 0, 0, 0);
        tela->setParent(&moldura);
        l->addWidget(tela);
        guarda.release();  // the frame frees it
        moldura.exec();
    }
}

QString TFrmAnexos::RETORNA_FILTRO(const QString& X) const {
    // The leading :: selects the free function, which the member of the same name would otherwise
    // hide.
    return ::RETORNA_FILTRO(X, EdVingrupo->text(), EdVinCodigo->text());
}

// Texts and flags are copied, so later edits in the window do not reach a running report. dm and
// dono are plain pointers, and both objects must outlive the use of the context.
ContextoAnexos TFrmAnexos::contexto(int tag) const {
    ContextoAnexos c;
    c.dm = &dm_;
    // The method is const but the context holds a non-const owner pointer, hence the cast.
    c.dono = const_cast<TFrmAnexos*>(this);
    c.Tag = tag;
    c.TextoMes = EdtMes->currentText();
    c.MostraDataImpressao = CheckData->isChecked();
    c.Escopo = RgEntidadeIndice();
    c.Empresa = EdtEmpresa->text();
    c.Grupo = EdtGrupo->text();
    c.NomeGrupo = NomeGrupo->text();
    c.VinGrupo = EdVingrupo->text();
    c.VinCodigo = EdVinCodigo->text();
    c.NomeVinGrupo = LGRUPO->text();
    c.NomeVinCodigo = LCODIGO->text();
    return c;
}

void TFrmAnexos::BtnImprimirClick() {
    ParametrosAnexos& p = parametros;
    // `parametros` is a member and keeps the values of the previous run, so both scope fields are
    // reset first. Consolidated leaves "0" and an empty list, an entity sets CodEMP, and a group
    // keeps "0" and fills CodEMPRESAS.
    p.CodEMP = QStringLiteral("0");
    p.CodEMPRESAS.clear();
    ui::Dialogs& dialogos = ui::Dialogs::current();
    const int escopo = RgEntidadeIndice();
    if (escopo == 1) {
        if (EdtEmpresa->text().isEmpty()) {
            dialogos.message(Atencao, QStringLiteral("Empresa deve ser informada!"), ui::DlgType::Warning,
                             ui::mbOK, ui::mrNone, this);
            return;
        }
        p.CodEMP = CodigoEntidade(EdtEmpresa->text());
    } else if (escopo == 2) {
        if (EdtGrupo->text().isEmpty()) {
            dialogos.message(Atencao, QStringLiteral("Grupo deve ser informado!"), ui::DlgType::Warning,
                             ui::mbOK, ui::mrNone, this);
            return;
        }
        // This local hides the method lista() inside this block only; the call further down still
        // reaches the method.
        const QString lista = Retorna_Empresas_Grupo(EdtGrupo->text());
        if (lista.isEmpty()) {
            dialogos.information(Atencao, QStringLiteral("Nenhuma Empresa foi Encontrada Nesse Grupo!"),
                                 this);
            return;
        }
        p.CodEMPRESAS = lista;
    }

    EscolhaAnexos e;
    e.escopo = escopo;
    e.empresa = EdtEmpresa->text();
    e.grupo = EdtGrupo->text();
    e.aba = abaAtiva();
    e.textoMes = EdtMes->currentText();
    e.ultimaData = CheckUltimaData->isChecked();
    e.exercicio = dm_.ExercicioAtual;
    e.hoje = QDate::currentDate();
    CalculaPeriodo(e, p);

    // When this check fails, the signature dialog opens through the button's own click and the run
    // ends there. Printing has to be started again after the dialog closes.
    if (!dm_.VerificaAssinatura(p.CodEMP)) {
        btnAssinaturas->click();
        return;
    }
    ds::ClientDataset& assinatura = dm_.CdsAssinatura;
    // Without an open dataset holding a row, the three region flags become false and no field is
    // read.
    const bool temLinha = assinatura.active() && !assinatura.isEmpty();
    auto faz = [&](const char* campo) {
        return temLinha && assinatura.fieldByName(QString::fromLatin1(campo)).asBoolean();
    };
    p.RegiaoESQ = faz("FAZ_ESQUERDA");
    p.RegiaoCEN = faz("FAZ_CENTRO");
    p.RegiaoDIR = faz("FAZ_DIREITA");
    p.vsDataAssinatura = DataAssinatura(e);

    // The wait window is painted and the program keeps answering while the report reads and builds.
    const LeituraRelatorio leitura(dm_);

    // `leitura` lives until this method returns, so everything executa does, including its message
    // boxes, happens while it exists.
    const AbaAnexos aba = abaAtiva();
    QListWidget* l = lista(aba);
    QListWidgetItem* atual = l->currentItem();
    if (atual && atual->isSelected()) executa(aba, l->row(atual));
}

// Tries three outcomes in order: an item with a notice only shows its text, a class missing from
// the registry gives the "not available" message, and otherwise the report runs. The notice comes
// first, so no report object is created for such items.
void TFrmAnexos::executa(AbaAnexos aba, int indice) {
    const ItemAnexo& item = ItensAnexos(aba)[size_t(indice)];
    if (const std::optional<AvisoAnexo> aviso = AvisoDoItem(item)) {
        ui::Dialogs::current().information(Atencao, aviso->caixa, this);
        return;
    }
    std::unique_ptr<RelatorioAnexo> relatorio = RegistroRelatoriosAnexos::instancia().cria(item.classe);
    if (!relatorio) {
        naoDisponivel(item.legenda);
        return;
    }
    int tag = 0;
    // The tag is the one-based position in the period combo: "3º Bimestre" has index 2 and gives
    // 3. Items with another action get 0, whatever the combo shows.
    if (item.acao == AcaoAnexo::Mensal || item.acao == AcaoAnexo::Lrf) tag = EdtMes->currentIndex() + 1;
    relatorio->imprime(parametros, contexto(tag));
}

void TFrmAnexos::naoDisponivel(const QString& legenda) {
    ui::Dialogs::current().information(
        Atencao, u8("O relatório ") + DQ + legenda + DQ + u8(" ainda não está disponível nesta versão."),
        this);
}

void TFrmAnexos::RzBitBtn2Click() {
    // Inside an MDI area the parent is the sub-window frame, and that frame is what gets closed.
    // Standing alone, the window closes itself.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

// DM is dereferenced when the screen is created, not when it is registered, so the data module
// must exist by the time the window is opened.
ORDAX_REGISTRA_TELA(TFrmAnexos, [](QWidget* owner) { return new TFrmAnexos(*DM, owner); })
