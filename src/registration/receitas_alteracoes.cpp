/*
 * Fills in court codes row by row on two grid screens and holds the edits in a dataset's change
 * log until the user confirms. Each screen inherits first from a struct that builds its datasets
 * and then from the shared grid form, so the list already exists when the form receives it.
 * Loading opens the lookup rows before the list, and the revenue screen may then propose codes
 * from the court table. A picker window writes a chosen code into whichever revenue row is
 * current. The budget-change screen replaces the normal save with one that holds a database
 * trigger inactive while the changes are applied.
 */
#include "registration/receitas_alteracoes.h"

#include "app/screen_registry.h"
#include "common/sql_filters.h"
#include "data/data_module.h"
#include "data/suite_settings.h"
#include "export/tabelas_tce.h"
#include "platform/db/win1252_case.h"
#include "platform/widgets/dialogs.h"
#include "registration/aparencia_grade.h"
#include "registration/gravacao.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using ds::FieldDef;
using ds::FieldType;

// Compared exactly, accent and case included, with the trimmed TIPO of a court row.
const QString kTipoSintetica = QStringLiteral("Sintética");

ui::Dialogs& caixas() {
    return ui::Dialogs::current();
}

// Turns a null field into an empty text, so callers can trim and compare without a null test of
// their own.
QString texto(ds::ClientDataset& d, const QString& campo) {
    ds::Field& f = d.fieldByName(campo);
    return f.isNull() ? QString() : f.asString();
}

FieldDef lookup(const QString& nome, int tamanho, ds::ClientDataset& origem, const QString& chave,
                const QString& chaveOrigem, const QString& resultado) {
    return FieldDef::makeLookup(nome, tamanho, origem, chave, chaveOrigem, resultado);
}

// Works on its own copy of the definition, so the one passed in stays editable and the result has
// to be used.
FieldDef somenteLeitura(FieldDef d) {
    d.readOnly = true;
    return d;
}

void reabre(ds::ClientDataset& d) {
    d.close();
    d.open();
}

// Places `widget` above the grid of a grid-configuration form.
void acimaDaGrade(TFrmConfiguracaoGrade* form, QWidget* widget) {
    // The cast is unchecked: the form's top-level layout has to be a QVBoxLayout that holds
    // DBGrid1 directly. If the grid sat in a nested layout, indexOf would give -1 and insertWidget
    // would append at the bottom.
    auto* layout = static_cast<QVBoxLayout*>(form->layout());
    layout->insertWidget(layout->indexOf(form->DBGrid1), widget);
}

}  // namespace

// ---------------------------------------------------------------- court revenue table

namespace receitas_tce {

void AbreTabela(ds::ClientDataset& Tabela, const QString& PastaTabelas) {
    tabelas_tce::CarregaTabela(
        Tabela, PastaTabelas, tabelas_tce::kReceitas,
        {QStringLiteral("CODIGO"), QStringLiteral("ESPECIFICACAO"), QStringLiteral("TIPO")});
    // CodigoTce searches with findKey on a single value, which relies on CODIGO being the index
    // field.
    Tabela.setIndexFieldNames(QStringLiteral("CODIGO"));
}

QString CodigoTce(ds::ClientDataset& Tabela, const QString& Codre) {
    // The clamp matters for codes shorter than three characters: QString::left returns the whole
    // text for a negative length, so such a code would be looked up entire. With it,
    // "1112.01.00.00" gives "1112.01.00", and a code of three characters or fewer gives an empty
    // text and no search.
    const QString parte = Codre.left(std::max<qsizetype>(Codre.size() - 3, 0));
    if (parte.isEmpty()) return QString();
    return Tabela.findKey({parte}) ? parte : QString();
}

QString SemPontos(const QString& Codigo) {
    // remove() changes the string it is called on, hence the copy. "1112.01.00" becomes
    // "11120100".
    return QString(Codigo).remove(QLatin1Char('.'));
}

// Walks the whole list with its controls disabled, so the grid does not follow each step, and
// leaves the cursor on the first row. Both datasets must be open. A code already present on a row
// is replaced, or blanked when the court table has no match, so callers decide beforehand whether
// proposals are wanted.
int PropoeCodigos(ds::ClientDataset& Itens, ds::ClientDataset& Tabela) {
    int achados = 0;
    Itens.disableControls();
    try {
        for (Itens.first(); !Itens.eof(); Itens.next()) {
            const QString codigo = SemPontos(CodigoTce(Tabela, texto(Itens, QStringLiteral("CODRE"))));
            // Counted before the comparison below, so rows that already hold the right code are
            // part of the result although they are not edited.
            if (!codigo.isEmpty()) ++achados;
            // An item left without a code keeps its (blank) value: no change to apply.
            if (texto(Itens, QStringLiteral("COD_MS")).trimmed() == codigo) continue;
            Itens.edit();
            Itens.fieldByName(QStringLiteral("COD_MS")).setValue(codigo);
            Itens.post();
        }
    } catch (...) {
        // Only the row being edited is undone; rows posted earlier in the loop keep their
        // proposals. The controls are enabled again before rethrowing, otherwise the grid would
        // stay frozen.
        if (Itens.state() == ds::DatasetState::Edit) Itens.cancel();
        Itens.enableControls();
        throw;
    }
    Itens.first();
    Itens.enableControls();
    return achados;
}

// The type is tested before the code, so a summary row gives Sintetica even when its code is one
// of the two excluded ones. Codes are compared with their dots, so SemPontos must not be applied
// first. An empty Codigo limits the test to the type.
Escolha ValidaEscolha(const QString& Tipo, const QString& Codigo) {
    if (Tipo.trimmed() == kTipoSintetica) return Escolha::Sintetica;
    const QString c = Codigo.trimmed();
    if (c == QLatin1String("90000.00.00") || c == QLatin1String("91722.01.00")) return Escolha::Excluida;
    return Escolha::Permitida;
}

QString MensagemExcluida(const QString& Codigo) {
    return QStringLiteral("A Conta de Receita ") + Codigo +
           QStringLiteral(" é uma conta sintética e não pode ser utilizada.");
}

// Searches for the text anywhere in either column. The code is compared as typed, while the
// description is upper-cased on both sides: "icms" is sought as %icms% in codigo and as %ICMS% in
// ESPECIFICACAO.
QString FiltroPesquisa(const QString& Texto) {
    if (Texto.isEmpty()) return QString();
    return QStringLiteral(" (codigo Like ") + TextoBuscaSql(u'%' + Texto + u'%') +
           QStringLiteral(") or (UPPER(ESPECIFICACAO) LIKE ") +
           TextoBuscaSql(u'%' + db::upperWin1252(Texto) + u'%') + QStringLiteral(") ");
}

}  // namespace receitas_tce

// ---------------------------------------------------------------- budget-change types

namespace tipos_alteracao {

// Built on the first call and shared by reference afterwards. The complete text is what goes into
// TIPO_MS and what the editor looks up again, so rewording an item leaves rows saved with the old
// wording without a match. A new item has to fit the 60 characters declared for that field.
const QStringList& Tipos() {
    static const QStringList tipos = {
        QStringLiteral("01 - Suplementação – Superávit Financeiro"),
        QStringLiteral("02 - Suplementação – Excesso de Arrecadação"),
        QStringLiteral("03 - Suplementação – Anulação de Dotações"),
        QStringLiteral("04 - Suplementação – Operação de Crédito"),
        QStringLiteral("05 - Créditos Especiais – Superávit Financeiro"),
        QStringLiteral("06 - Créditos Especiais – Excesso de Arrecadação"),
        QStringLiteral("07 - Créditos Especiais – Anulação de Dotações"),
        QStringLiteral("08 - Créditos Especiais – Operação de Crédito"),
        QStringLiteral("09 - Anulação de Dotação Orçamentária"),
        QStringLiteral("10 - Limitação Empenho"),
        QStringLiteral("11 - Crédito Extraordinário"),
        QStringLiteral("12 - Reversão de Limitação de Empenho"),
        QStringLiteral("13 - Correção de Orçamento"),
        QStringLiteral("14 - Anulação de Dotação Orçamentária para Realocação"),
        QStringLiteral("15 - Transposição de Recursos – Anulação de Dotações"),
        QStringLiteral("16 - Suplementação - Nova Fonte de Recurso"),
    };
    return tipos;
}

}  // namespace tipos_alteracao

void AlternaGatilho(TDM& dm, const QString& Gatilho, bool Ativo) {
    // CdsAux belongs to the data module, so whatever a caller had open in it is lost here.
    dm.CdsAux.close();
    // A trigger name is an identifier and cannot be a bound parameter, so it is joined into the
    // statement; pass fixed names such as kGatilho. The state belongs to the trigger in the
    // database rather than to this screen, so a switch off must be paired with a switch on.
    dm.CdsAux.setCommandText(QStringLiteral("ALTER TRIGGER ") + Gatilho +
                             (Ativo ? QStringLiteral(" ACTIVE; ") : QStringLiteral(" INACTIVE; ")));
    dm.CdsAux.execute();
}

// ---------------------------------------------------------------- TFrmConfigReceita

DadosConfigReceita::DadosConfigReceita(TDM& dm)
    : DspConfigRec(dm.Conexao,
                   QStringLiteral("select a.ficha, a.codre, a.cod_ms from RECDIS a where a.extra = 'N' ")),
      DspRecTab(dm.Conexao, QStringLiteral("select nomre, codre from rectab")) {
    CdsRecTab.addField(FieldDef::make(QStringLiteral("NOMRE"), FieldType::String, 60));
    CdsRecTab.addField(FieldDef::make(QStringLiteral("CODRE"), FieldType::String, 13));
    CdsRecTab.setProvider(&DspRecTab);

    CdsConfigRec.addField(FieldDef::make(QStringLiteral("COD_MS"), FieldType::String, 10));
    CdsConfigRec.addField(FieldDef::make(QStringLiteral("CODRE"), FieldType::String, 13, true));
    CdsConfigRec.addField(FieldDef::make(QStringLiteral("FICHA"), FieldType::Integer, 0, true));
    // The description is not part of the query: it is looked up in CdsRecTab by equal CODRE, which
    // is why carrega opens that dataset before the list.
    CdsConfigRec.addField(lookup(QStringLiteral("nomre"), 100, CdsRecTab, QStringLiteral("CODRE"),
                                 QStringLiteral("CODRE"), QStringLiteral("NOMRE")));
    CdsConfigRec.setProvider(&DspConfigRec);
}

namespace {

// Without the entity and month combos, the list covers all the revenue items that the provider's
// query selects.
TFrmConfiguracaoGrade::Opcoes opcoesReceita() {
    TFrmConfiguracaoGrade::Opcoes o;
    o.comboEntidade = false;
    o.comboMes = false;
    o.preseleciona = false;
    o.legendaGravar = QStringLiteral("&Confirmar");
    return o;
}

}  // namespace

// DadosConfigReceita is constructed first and destroyed last, so CdsConfigRec is valid for the
// whole life of the grid form that holds it. Swapping the two base classes would hand the form a
// dataset not yet constructed.
TFrmConfigReceita::TFrmConfigReceita(TDM& dm, QWidget* owner, const QString& PastaTabelas)
    : DadosConfigReceita(dm),
      TFrmConfiguracaoGrade(dm, CdsConfigRec, opcoesReceita(), owner),
      pastaTabelas_(PastaTabelas) {
    setWindowTitle(receitas_tce::kCaptionConfig);
    // The provider's own query is the base text, so the selected columns are kept in one place, in
    // DadosConfigReceita.
    SqlBase = DspConfigRec.sql();
    OrderBy = QStringLiteral("ORDER BY a.ficha");
    LimiteErrosGravacao = 1;

    DsDados->setColumns(
        {{QStringLiteral("COD_MS"), QStringLiteral("Código Receita TCE"), {}},
         {QStringLiteral("CODRE"), QStringLiteral("Código Receita Sistema"), {}},
         {QStringLiteral("nomre"), QStringLiteral("Descrição da Conta de Receita no Sistema"), {}},
         {QStringLiteral("FICHA"), QStringLiteral("Ficha de Receita Orçamento"), {}}});
    DBGrid1->setObjectName(QStringLiteral("DbgFichas"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With in-place editing off, COD_MS changes only through the proposals, the picker and
    // ApagaCodigo, so it is stored without dots.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);

    LabelTeclas = new QLabel(QStringLiteral("F3 - Pesquisa uma Conta de Receita do TCE. / DELETE - Apaga o "
                                            "Código da Receita do TCE selecionada."),
                             this);
    acimaDaGrade(this, LabelTeclas);

    // Title click: the clicked column becomes the order (no toggling).
    disconnect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, nullptr);
    // The disconnect above drops every connection from this signal to the form, so it has to come
    // before this one; in the other order the new handler would be removed too.
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int coluna) { DbgFichasTitleClick(coluna); });
}

TFrmConfigReceita::~TFrmConfigReceita() = default;

QString TFrmConfigReceita::pastaTabelas() const {
    return pastaTabelas_.isEmpty() ? Retorna_Caminho(QStringLiteral("TD")) : pastaTabelas_;
}

// The order matters: the lookup rows must be there before the list shows its descriptions, and the
// proposals need the list already loaded.
void TFrmConfigReceita::carrega() {
    reabre(CdsRecTab);
    TFrmConfiguracaoGrade::carrega();
    propoeQuandoSemCodigos();
}

// Decides from the database, not from the loaded list: a single non-blank COD_MS anywhere in
// RECDIS, including rows whose extra is not 'N', stops the proposals. Codes cleared by hand are
// therefore not filled in again while at least one other is stored. If the court table cannot be
// read, the user is warned and the list stays usable without proposals.
void TFrmConfigReceita::propoeQuandoSemCodigos() {
    ds::ClientDataset& aux = dm().CdsAux4;
    aux.close();
    aux.setCommandText(QStringLiteral("SELECT CODRE FROM RECDIS WHERE COD_MS <> '' AND COD_MS IS NOT NULL "));
    aux.open();
    const bool algumCodigo = !aux.isEmpty();
    aux.close();
    if (algumCodigo) return;

    ds::ClientDataset tabela(QStringLiteral("CdsPesqRec"));
    try {
        receitas_tce::AbreTabela(tabela, pastaTabelas());
    } catch (const tabelas_tce::ErroTabelaTce& e) {
        caixas().warning(msg_registro::Atencao, e.message(), this);
        return;
    }
    // The returned count is not needed here; the proposals are pending edits and reach the
    // database only when the user confirms.
    receitas_tce::PropoeCodigos(CdsConfigRec, tabela);
}

TFrmPesqReceitasTCE* TFrmConfigReceita::AbrePesquisa() {
    // The picker keeps a pointer to CdsConfigRec, and being a child of this form keeps it from
    // outliving that dataset. Several pickers can be open together, and all of them write into the
    // row that is current when the code is transferred.
    auto* pesquisa = new TFrmPesqReceitasTCE(CdsConfigRec, pastaTabelas(), this);
    // The window deletes itself on closing, so a caller must not keep the returned pointer beyond
    // that.
    pesquisa->setAttribute(Qt::WA_DeleteOnClose);
    pesquisa->show();
    return pesquisa;
}

void TFrmConfigReceita::ApagaCodigo() {
    if (!CdsConfigRec.active() || CdsConfigRec.isEmpty()) return;
    // A row that is already blank is left alone, so no pointless change enters the log.
    if (texto(CdsConfigRec, QStringLiteral("COD_MS")).trimmed().isEmpty()) return;
    CdsConfigRec.edit();
    CdsConfigRec.fieldByName(QStringLiteral("COD_MS")).setValue(QString());
    CdsConfigRec.post();
}

// Sorts by the dataset's index on the clicked field and returns to the first row. A click on the
// description column does nothing, because a lookup field is excluded from indexing here, and
// neither does one made while the list is closed.
void TFrmConfigReceita::DbgFichasTitleClick(int Coluna) {
    const int campo = DsDados->fieldIndexOfColumn(Coluna);
    if (campo < 0 || !CdsConfigRec.active() || CdsConfigRec.field(campo).fieldKind() == ds::FieldKind::Lookup)
        return;
    QCoreApplication::processEvents();
    CdsConfigRec.setIndexFieldNames(CdsConfigRec.field(campo).fieldName());
    CdsConfigRec.first();
}

// Returns true for the two keys it has dealt with and false for the rest, which are left to the
// caller.
bool TFrmConfigReceita::teclaGrade(QKeyEvent* tecla) {
    if (tecla->key() == Qt::Key_F3) {
        AbrePesquisa();
        return true;
    }
    if (tecla->key() == Qt::Key_Delete) {
        ApagaCodigo();
        return true;
    }
    return false;
}

// Closing a picker only schedules its deletion, so the list of children stays intact during the
// loop. The search uses dynamic_cast because the picker class has no Q_OBJECT macro, which
// qobject_cast requires.
void TFrmConfigReceita::done(int resultado) {
    // Pickers write into the list: they go with it.
    for (QObject* filho : children())
        if (auto* pesquisa = dynamic_cast<TFrmPesqReceitasTCE*>(filho)) pesquisa->close();
    TFrmConfiguracaoGrade::done(resultado);
    // The connection is shared through the data module, so a transaction still open when the
    // screen ends would carry over to later work; it is rolled back and its uncommitted changes
    // are dropped.
    if (dm().Conexao.inTransaction()) dm().Conexao.rollback();
}

// ---------------------------------------------------------------- TFrmPesqReceitasTCE

namespace {

// Picker rows: summary rows $808000 with $9CDEF7 text, selected or not; usable rows alternate
// $E6EFEF / $EFF7F7 with their code cell $8080FF, and the selected one is $9CDEF7 in black.
class PinturaPesquisa : public QStyledItemDelegate {
  public:
    PinturaPesquisa(ds::DatasetTableModel* modelo, QObject* pai)
        : QStyledItemDelegate(pai), modelo_(modelo) {}

    // Paints the complete cell itself and does not call the base delegate, so the view's usual
    // selection and focus drawing does not appear.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        ds::ClientDataset& d = modelo_->dataset();
        // Model rows start at 0 and dataset records at 1. The painted row is often not the current
        // one, so its type is read by record number.
        const int recNo = index.row() + 1;
        const int tipo = d.fieldIndex(QStringLiteral("TIPO"));
        // The code is passed empty, so only the type decides the colour: the two excluded codes
        // look like usable rows and are refused in Transfere. A missing TIPO field counts as not
        // being a summary row.
        const bool sintetica =
            tipo >= 0 && receitas_tce::ValidaEscolha(d.valueAt(recNo, tipo).toString(), {}) ==
                             receitas_tce::Escolha::Sintetica;
        const bool selecionada = o.state & (QStyle::State_Selected | QStyle::State_HasFocus);
        const bool colunaCodigo =
            modelo_->fieldIndexOfColumn(index.column()) == d.fieldIndex(QStringLiteral("CODIGO"));
        QColor fundo;
        QColor letra = Qt::black;
        // The order of the tests sets the priority: a summary row keeps its colours even when
        // selected, and selection wins over the code column's colour. Otherwise records 1, 3, 5
        // take the first shade and 2, 4, 6 the second.
        if (sintetica) {
            fundo = CorBgr(0x808000);
            letra = CorBgr(0x9CDEF7);
        } else if (selecionada) {
            fundo = CorBgr(0x9CDEF7);
        } else if (colunaCodigo) {
            fundo = CorBgr(0x8080FF);
        } else {
            fundo = recNo % 2 == 1 ? CorBgr(0xE6EFEF) : CorBgr(0xEFF7F7);
        }
        // The painter is shared by all the cells, so the pen is restored to keep one cell's text
        // colour from leaking into the next.
        p->save();
        p->fillRect(o.rect, fundo);
        p->setPen(letra);
        p->drawText(o.rect.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, o.text);
        p->restore();
    }

  private:
    ds::DatasetTableModel* modelo_;
};

}  // namespace

// Builds the window without reading the court table; that waits until the window is shown. Itens
// is kept as a pointer and must outlive the picker.
TFrmPesqReceitasTCE::TFrmPesqReceitasTCE(ds::ClientDataset& Itens, const QString& PastaTabelas,
                                         QWidget* owner)
    : QDialog(owner, Qt::Window), itens_(&Itens), pasta_(PastaTabelas) {
    setWindowTitle(receitas_tce::kCaptionPesquisa);
    auto* titulo = new QLabel(QStringLiteral("Selecione uma Rúbricas de Receita do TCE."), this);
    auto* rotulo = new QLabel(QStringLiteral("Localizar pelo código ou descrição da Rúbrica"), this);
    EdPesquisa = new QLineEdit(this);
    EdPesquisa->setObjectName(QStringLiteral("EdPesquisa"));

    DsPesqRec = new ds::DatasetTableModel(CdsPesqRec, this);
    DsPesqRec->setColumns({{QStringLiteral("CODIGO"), QStringLiteral("Código"), {}},
                           {QStringLiteral("ESPECIFICACAO"), QStringLiteral("Especificação"), {}},
                           {QStringLiteral("TIPO"), QStringLiteral("Tipo"), {}}});
    DBREC = new QTableView(this);
    DBREC->setObjectName(QStringLiteral("DBREC"));
    DBREC->verticalHeader()->hide();
    ConfiguraGradeLista(DBREC, DsPesqRec);
    DBREC->setItemDelegate(new PinturaPesquisa(DsPesqRec, DBREC));
    // Enter is intercepted on the grid alone, so that pressing it in the search box does not
    // transfer a row.
    DBREC->installEventFilter(this);

    auto* rodape = new QLabel(
        QStringLiteral("Selecione a grade e tecle: ESC - Sair / ENTER ou DUPLO CLICK - Transferir."), this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addWidget(rotulo);
    layout->addWidget(EdPesquisa);
    layout->addWidget(DBREC, 1);
    layout->addWidget(rodape);
    resize(640, 420);

    connect(EdPesquisa, &QLineEdit::textChanged, this, [this](const QString& t) { EdPesquisaChange(t); });
    connect(DBREC, &QTableView::doubleClicked, this, [this] { Transfere(); });
}

void TFrmPesqReceitasTCE::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Skipping them avoids reloading the table then.
    if (!event->spontaneous()) FormShow();
}

// A table that cannot be loaded gives a warning and leaves the window open; the exception is
// caught here so that it does not travel through Qt's event handling.
void TFrmPesqReceitasTCE::FormShow() {
    try {
        receitas_tce::AbreTabela(CdsPesqRec, pasta_);
    } catch (const tabelas_tce::ErroTabelaTce& e) {
        caixas().warning(msg_registro::Atencao, e.message(), this);
    }
}

// Runs on each change of the search text and reloads the table before filtering it. When the
// reload fails, the filter settings are left as they were.
void TFrmPesqReceitasTCE::EdPesquisaChange(const QString& Texto) {
    try {
        receitas_tce::AbreTabela(CdsPesqRec, pasta_);
    } catch (const tabelas_tce::ErroTabelaTce& e) {
        caixas().warning(msg_registro::Atencao, e.message(), this);
        return;
    }
    if (Texto.isEmpty()) {
        // An empty text switches filtering off, which brings back all the rows.
        CdsPesqRec.setFiltered(false);
        return;
    }
    CdsPesqRec.setFilter(receitas_tce::FiltroPesquisa(Texto));
    CdsPesqRec.setFiltered(true);
}

// Every refusal returns false with the picker still open, so another row can be tried. The target
// is the row current in the opener's list at this moment, which may differ from the one current
// when the picker was opened.
bool TFrmPesqReceitasTCE::Transfere() {
    if (!CdsPesqRec.active() || CdsPesqRec.isEmpty()) return false;
    // The dots are kept for the check, since ValidaEscolha compares dotted codes, and are removed
    // only when the code is written.
    const QString codigo = texto(CdsPesqRec, QStringLiteral("CODIGO")).trimmed();
    switch (receitas_tce::ValidaEscolha(texto(CdsPesqRec, QStringLiteral("TIPO")), codigo)) {
        case receitas_tce::Escolha::Sintetica:
            caixas().information(QString(), receitas_tce::kSomenteAnaliticas, this);
            return false;
        case receitas_tce::Escolha::Excluida:
            caixas().information(QStringLiteral("ATENÇÃO"), receitas_tce::MensagemExcluida(codigo), this);
            return false;
        case receitas_tce::Escolha::Permitida:
            break;
    }
    // The screen's list may have been closed or emptied meanwhile: nothing to write into.
    if (!itens_->active() || itens_->isEmpty()) return false;
    itens_->edit();
    itens_->fieldByName(QStringLiteral("COD_MS")).setValue(receitas_tce::SemPontos(codigo));
    itens_->post();
    // For a picker made by AbrePesquisa this schedules the deletion instead of performing it at
    // once, so returning from here is still valid.
    close();
    return true;
}

void TFrmPesqReceitasTCE::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    // Enter in the search box ends up here. QDialog would press a default button, but this window
    // has no buttons, so nothing happens.
    QDialog::keyPressEvent(event);
}

// Handles both the main Enter key and the keypad one. Returning true keeps the key from the grid
// even when the transfer was refused.
bool TFrmPesqReceitasTCE::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBREC && event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(event)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            Transfere();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- TFrmDotacao

DadosDotacao::DadosDotacao(TDM& dm)
    : DspDes(dm.Conexao),
      DspFichas(dm.Conexao,
                QStringLiteral("select ficha,programa,funcao,subfuncao,projativ,catec from desdis")) {
    // A size of 0 marks an integer field: FICHA becomes an Integer, while PROGRAMA with 4 becomes
    // a four-character String.
    for (const auto& [nome, tamanho] : std::initializer_list<std::pair<const char*, int>>{
             {"FICHA", 0}, {"PROGRAMA", 4}, {"FUNCAO", 2}, {"SUBFUNCAO", 3}, {"PROJATIV", 4}, {"CATEC", 12}})
        CdsFichas.addField(FieldDef::make(QString::fromLatin1(nome),
                                          tamanho ? FieldType::String : FieldType::Integer, tamanho));
    CdsFichas.setProvider(&DspFichas);

    FieldDef valor = FieldDef::make(QStringLiteral("VALOR"), FieldType::Bcd, 2);
    valor.precision = 15;
    valor.displayFormat = QStringLiteral("###,###,##0.00");
    FieldDef data = FieldDef::make(QStringLiteral("DTLAN"), FieldType::Date);
    data.displayFormat = QStringLiteral("dd/mm/yyyy");
    CdsDes.addField(somenteLeitura(FieldDef::make(QStringLiteral("NLANC"), FieldType::Integer)));
    CdsDes.addField(somenteLeitura(FieldDef::make(QStringLiteral("FICHA"), FieldType::Integer)));
    CdsDes.addField(somenteLeitura(FieldDef::make(QStringLiteral("DECRETO"), FieldType::Integer)));
    CdsDes.addField(somenteLeitura(FieldDef::make(QStringLiteral("IE"), FieldType::SmallInt)));
    CdsDes.addField(somenteLeitura(valor));
    CdsDes.addField(somenteLeitura(data));
    // The one field not marked read-only, so it is the only value of a budget change that the user
    // can alter.
    CdsDes.addField(FieldDef::make(QStringLiteral("TIPO_MS"), FieldType::String, 60));
    const QString ficha = QStringLiteral("FICHA");
    // This and the next four lookups use FICHA as the key on both sides, so one CdsFichas row
    // supplies all the item details of a budget change. The display names differ from their source
    // fields only in letter case.
    CdsDes.addField(somenteLeitura(
        lookup(QStringLiteral("Programa"), 4, CdsFichas, ficha, ficha, QStringLiteral("PROGRAMA"))));
    CdsDes.addField(somenteLeitura(
        lookup(QStringLiteral("Funcao"), 2, CdsFichas, ficha, ficha, QStringLiteral("FUNCAO"))));
    CdsDes.addField(somenteLeitura(
        lookup(QStringLiteral("Subfuncao"), 3, CdsFichas, ficha, ficha, QStringLiteral("SUBFUNCAO"))));
    CdsDes.addField(somenteLeitura(
        lookup(QStringLiteral("ProjAtiv"), 4, CdsFichas, ficha, ficha, QStringLiteral("PROJATIV"))));
    CdsDes.addField(somenteLeitura(
        lookup(QStringLiteral("Catec"), 12, CdsFichas, ficha, ficha, QStringLiteral("CATEC"))));
    CdsDes.setProvider(&DspDes);
}

namespace {

// Both combos are used here: the entity restricts the list through AliasTabela and the month
// through condicaoMes.
TFrmConfiguracaoGrade::Opcoes opcoesDotacao() {
    TFrmConfiguracaoGrade::Opcoes o;
    o.comboEntidade = true;
    o.comboMes = true;
    o.preseleciona = true;
    o.legendaGravar = QStringLiteral("&Gravar");
    return o;
}

// The type column is edited with the list of the sixteen types; the chosen item's whole text is
// stored.
class ListaTipos : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* combo = new QComboBox(pai);
        combo->setObjectName(QStringLiteral("ListaTipos"));
        combo->addItems(tipos_alteracao::Tipos());
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* combo = static_cast<QComboBox*>(editor);
        // findText gives -1 for a blank type or one that is not in the list, and the combo then
        // opens with nothing selected.
        combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString()));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* modelo, const QModelIndex& index) const override {
        auto* combo = static_cast<QComboBox*>(editor);
        // With nothing selected, the stored value is kept, so opening and leaving the editor on a
        // blank or unknown type changes nothing.
        if (combo->currentIndex() >= 0) modelo->setData(index, combo->currentText());
    }
};

}  // namespace

TFrmDotacao::TFrmDotacao(TDM& dm, QWidget* owner)
    : DadosDotacao(dm), TFrmConfiguracaoGrade(dm, CdsDes, opcoesDotacao(), owner) {
    setWindowTitle(QStringLiteral("Parametrizar Tipo de Alteração Orçamentária para Dotação"));
    // Limits the list to changes dated in the year held in CADCLI.MEXER. TABEMPRESA is joined
    // through the budget item to make the entity available for filtering. The text ends inside the
    // WHERE clause, so further conditions have to begin with AND.
    SqlBase = QStringLiteral(
        "SELECT   A.nlanc,   a.ficha,   a.decreto,   a.ie,   a.valor,   a.dtlan,   a.tipo_ms FROM   DESALD A "
        "  "
        "INNER JOIN DESDIS B ON B.FICHA = A.FICHA   INNER JOIN TABEMPRESA C ON C.EMPRESA = B.EMPRESA WHERE   "
        "EXTRACT(YEAR FROM A.DTLAN) = (SELECT CADCLI.MEXER FROM CADCLI) ");
    // Has to match the alias given to TABEMPRESA in the query above.
    AliasTabela = QStringLiteral("C");
    // The numbers are column positions: nlanc, ficha, decreto and ie. Reordering the SELECT list
    // would change the sort.
    OrderBy = QStringLiteral("ORDER BY  1,2,3,4 ");
    LimiteErrosGravacao = 0;

    auto* titulo =
        new QLabel(QStringLiteral("Parametrizar Tipo de Alteração Orçamentária para Dotação"), this);
    QFont f = titulo->font();
    f.setBold(true);
    titulo->setFont(f);
    auto* nota = new QLabel(QStringLiteral("Esta correlação é referente ao arquivo AOC"), this);
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->insertWidget(0, titulo);
    layout->insertWidget(1, nota);

    DsDados->setColumns({{QStringLiteral("NLANC"), QStringLiteral("Nº Lanc."), {}},
                         {QStringLiteral("FICHA"), QStringLiteral("Ficha"), {}},
                         {QStringLiteral("Programa"), QStringLiteral("Progr."), {}},
                         {QStringLiteral("Funcao"), QStringLiteral("Funç."), {}},
                         {QStringLiteral("Subfuncao"), QStringLiteral("Subf."), {}},
                         {QStringLiteral("ProjAtiv"), QStringLiteral("Ação"), {}},
                         {QStringLiteral("Catec"), QStringLiteral("Categoria"), {}},
                         {QStringLiteral("DECRETO"), QStringLiteral("Decreto"), {}},
                         {QStringLiteral("IE"), QStringLiteral("Oper."), {}},
                         {QStringLiteral("VALOR"), QStringLiteral("Valor"), {}},
                         {QStringLiteral("DTLAN"), QStringLiteral("Data Lanç."), {}},
                         {QStringLiteral("TIPO_MS"), QStringLiteral("Tipo de Alteração"), {}}});
    DsDados->setEditableFields({QStringLiteral("TIPO_MS")});
    DBGrid1->setObjectName(QStringLiteral("Dbxml"));
    // The type editor is attached to the last column, index 11 of the twelve, so TIPO_MS must stay
    // at the end of the column list.
    DBGrid1->setItemDelegateForColumn(int(DsDados->columns().size()) - 1, new ListaTipos(DBGrid1));

    disconnect(BtnConfirma, &QPushButton::clicked, this, nullptr);
    // The base form's handler has to be disconnected first, or a click could also save by a route
    // that leaves the trigger active.
    connect(BtnConfirma, &QPushButton::clicked, this, [this] { BtnConfirmaClick(); });
}

// Supplies the leading space and AND because the text is added to an existing WHERE clause. For
// "3" it gives " AND EXTRACT(MONTH FROM A.DTLAN) = '3'".
QString TFrmDotacao::condicaoMes(const QString& mes) const {
    return QStringLiteral(" AND EXTRACT(MONTH FROM A.DTLAN) = '") + mes + QStringLiteral("'");
}

void TFrmDotacao::carrega() {
    // The item details of the lookup columns, read before the list opens.
    reabre(CdsFichas);
    TFrmConfiguracaoGrade::carrega();
}

void TFrmDotacao::BtnConfirmaClick() {
    // A failure here leaves the trigger as it was and applies nothing.
    AlternaGatilho(dm(), tipos_alteracao::kGatilho, false);
    int erros = 0;
    try {
        // Failure can arrive in two ways: an exception, handled below, or a nonzero error count,
        // reported after the trigger is active again.
        erros = GravaAlteracoes(dm().Conexao, CdsDes, LimiteErrosGravacao);
    } catch (...) {
        AlternaGatilho(dm(), tipos_alteracao::kGatilho, true);
        throw;
    }
    // Comes before any message, so the trigger does not stay inactive while a dialog waits for the
    // user.
    AlternaGatilho(dm(), tipos_alteracao::kGatilho, true);
    if (erros != 0) {
        caixas().error(msg_registro::Erro, msg_registro::ComMotivo(msg_registro::ErroGravar), this);
        return;
    }
    BtnFechar->setEnabled(true);
    BtnFechar->setText(QStringLiteral("&Fechar"));
    caixas().information(QString(), MensagemSucesso, this);
    aposGravar();
}

// Reads the item details again and then reloads through ComboChange, so the grid shows what was
// stored for the chosen entity and month.
void TFrmDotacao::aposGravar() {
    reabre(CdsFichas);
    ComboChange();
}

// DM is dereferenced inside the lambda, when a screen is created, so it need not exist yet at
// registration.
ORDAX_REGISTRA_TELA(TFrmConfigReceita, [](QWidget* owner) { return new TFrmConfigReceita(*DM, owner); })
ORDAX_REGISTRA_TELA(TFrmDotacao, [](QWidget* owner) { return new TFrmDotacao(*DM, owner); })
