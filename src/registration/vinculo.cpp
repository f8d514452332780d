/*
 * Maintains and picks vínculos, records keyed by a three-character group and a three-character
 * code. Rows read by SQL become a two-level tree of plain texts that carry the key at fixed
 * positions; selecting a node cuts the key out of the text and moves a dataset to that row. The
 * registry forms edit dataset records through bound controls, then post, apply the change log in a
 * transaction, reopen the dataset and return to the saved key. The group form and the vínculo form
 * share datasets and a connection of the data module, so a choice made in one is read by the other
 * from the dataset's current row. Pickers must have their row read before they are destroyed,
 * because their destructors close the dataset.
 */
#include "registration/vinculo.h"

#include "common/edit_mode.h"
#include "common/routines.h"
#include "common/sql_filters.h"
#include "data/data_module.h"
#include "platform/dataset/dataset_table_model.h"
#include "platform/widgets/dialogs.h"
#include "registration/aparencia_grade.h"
#include "registration/comum_telas.h"
#include "registration/gravacao.h"
#include "registration/listagem_cliente.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kAtencao = QStringLiteral("Atenção");
const QString kConfirma = QStringLiteral("Confirma");
const QString kNadaSelecionado = QStringLiteral("Clique duas vezes sobre o grupo e escolha o vínculo!");

// Looked up at the moment of use instead of being kept in a variable, so the boxes follow whatever
// instance current() gives at that time.
ui::Dialogs& caixas() {
    return ui::Dialogs::current();
}

// An appended record counts as being edited too, so one test covers both states in which field
// values may be written or the record must be posted or cancelled.
bool editando(const ds::ClientDataset& d) {
    return d.state() == ds::DatasetState::Edit || d.state() == ds::DatasetState::Insert;
}

// A missing field and a null one both read as an empty string, so callers cannot tell the two
// apart and can test for emptiness alone.
QString textoCampo(ds::ClientDataset& d, const char* campo) {
    ds::Field* f = d.findField(QString::fromLatin1(campo));
    return f && !f->isNull() ? f->asString() : QString();
}

// A transaction that is already open is joined rather than nested. The commit or rollback in
// aplica then ends that transaction too, including whatever was done in it earlier.
void iniciaTransacao(db::Connection& c) {
    if (!c.inTransaction()) c.startTransaction();
}

void desfazTransacao(db::Connection& c) {
    if (c.inTransaction()) c.rollback();
}

// Applies the dataset's change log with no tolerated error inside the connection's transaction:
// commit on success; on failure roll back and keep the change in the log.
bool aplica(db::Connection& c, ds::ClientDataset& d) {
    iniciaTransacao(c);
    int erros = 0;
    try {
        // With an empty log the error count stays 0 and the empty transaction is committed, so
        // confirming without changes counts as success.
        if (d.changeCount() > 0) erros = AplicaComMotivo(d, 0);
    } catch (...) {
        // The rollback comes before the rethrow, so the exception does not leave the connection
        // inside a transaction that a later call would silently join.
        desfazTransacao(c);
        throw;
    }
    if (erros != 0) {
        desfazTransacao(c);
        return false;
    }
    c.commit();
    return true;
}

// aplica, telling a refusal with its reason.
bool grava(db::Connection& c, ds::ClientDataset& d, QWidget* pai) {
    if (aplica(c, d)) return true;
    caixas().error(QStringLiteral("Erro"), msg_registro::ComMotivo(msg_registro::ErroGravar), pai);
    return false;
}

// Deletes the current row and applies it; a failed deletion is undone in the dataset (the row is
// shown again, nothing stays pending) and reported.
bool excluiAtual(db::Connection& c, ds::ClientDataset& d, QWidget* pai) {
    // deleteRecord changes the client dataset and its log; the database row goes when aplica sends
    // the log. That is why a refused deletion can still be taken back below.
    d.deleteRecord();
    if (aplica(c, d)) return true;
    // This drops the dataset's whole change log, not just this deletion, so another change still
    // pending in the same dataset is discarded along with it.
    d.cancelUpdates();
    caixas().error(QStringLiteral("Erro"), msg_registro::ComMotivo(msg_registro::ErroExcluir), pai);
    return false;
}

// True when the query through DM.QrAtualiza gives a row.
bool temLinha(TDM& dm, const QString& sql) {
    // The data module's query is shared, with TFrmCadVinculo::Carrega among others, so rows left
    // open in it are lost here. The answer is stored before the closing call because emptiness has
    // to be read while the query is open.
    dm.QrAtualiza.close();
    dm.QrAtualiza.setCommandText(sql);
    dm.QrAtualiza.open();
    const bool r = !dm.QrAtualiza.isEmpty();
    dm.QrAtualiza.close();
    return r;
}

// A panel holding one button, which a screen may hide.
QWidget* painel(QWidget* pai, QPushButton* b, const char* nome) {
    // The button becomes a child of the panel, so hiding the panel takes the button off the screen
    // without changing the button's own hidden flag. Code that asks whether it is shown must
    // therefore look at the panel.
    auto* p = new QWidget(pai);
    p->setObjectName(QString::fromLatin1(nome));
    auto* l = new QHBoxLayout(p);
    l->setContentsMargins(0, 0, 0, 0);
    b->setParent(p);
    l->addWidget(b);
    return p;
}

void pintaBranco(QWidget* w) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, Qt::white);
    w->setPalette(p);
}

// Tree painting: group nodes on $736233 in a white bold font, selected or focused nodes $9CDEF7
// with a black font.
class PinturaArvore : public QStyledItemDelegate {
  public:
    PinturaArvore(const QString& fonte, QObject* pai) : QStyledItemDelegate(pai), fonte_(fonte) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem o(option);
        // initStyleOption fills in the item's text, font and state. From there the node is drawn
        // entirely by hand, without calling the base paint, so the style's own selection highlight
        // does not cover the colours chosen by Aparencia.
        initStyleOption(&o, index);
        // Level alone decides the kind of node: an index without a valid parent is a group, and
        // one below it is a vínculo.
        const bool grupo = !index.parent().isValid();
        const bool selecionado = o.state & (QStyle::State_Selected | QStyle::State_HasFocus);
        const vinculo::AparenciaNo a = vinculo::Aparencia(grupo, selecionado);
        p->save();
        // An invalid background colour means the node has none of its own, and the palette's base
        // colour is used. The fill is needed in either case, since nothing else paints the row
        // behind the text.
        p->fillRect(o.rect, a.fundo.isValid() ? a.fundo : o.palette.base().color());
        QFont f = o.font;
        if (grupo) {
            f.setFamily(fonte_);
            f.setBold(a.negrito);
        }
        p->setFont(f);
        p->setPen(a.texto);
        p->drawText(o.rect.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, o.text);
        p->restore();
    }

  private:
    QString fonte_;
};

QTreeWidget* criaArvore(QWidget* pai, const QString& fonte) {
    auto* t = new QTreeWidget(pai);
    t->setObjectName(QStringLiteral("TreeView1"));
    t->setHeaderHidden(true);
    t->setColumnCount(1);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    // Double-clicks are left free for the pickers, which take them as a confirmation; the tree
    // would otherwise also collapse or expand the group under the mouse.
    t->setExpandsOnDoubleClick(false);
    // A view does not take ownership of its delegate, so the tree is given as the parent and
    // deletes it.
    t->setItemDelegate(new PinturaArvore(fonte, t));
    // A click on a group node selects its first vínculo.
    QObject::connect(t, &QTreeWidget::itemClicked, t, [t](QTreeWidgetItem* item) {
        // The mouse press has already made the group current, so currentItemChanged fires first
        // for the group and then for this child. The PEGA handlers tolerate the first one because
        // a group node yields an empty key, and the second one moves the dataset.
        if (item && item->childCount() > 0) t->setCurrentItem(item->child(0));
    });
    return t;
}

// Group and code of the vínculo node `item` (group from the node above: its group node or a
// sibling, both starting with the group); empty for a group node or no node.
std::pair<QString, QString> chaveDoNo(QTreeWidgetItem* item) {
    if (!item || !item->parent()) return {};
    // A node "003 012   Name" under "003   Group" gives the pair 003 and 012. The texts are the
    // sole source of the key, so a change to the node format must be made in the functions that
    // build and cut it together.
    return {vinculo::GrupoDoNo(item->parent()->text(0)), vinculo::CodigoDoNo(item->text(0))};
}

// Lists a group and then its children, from top to bottom. textosArvore uses this same order,
// which lets SbLocClick take a position found in the texts and use it as an index into the nodes.
std::vector<QTreeWidgetItem*> nosEmOrdem(QTreeWidget* t) {
    std::vector<QTreeWidgetItem*> r;
    for (int i = 0; i < t->topLevelItemCount(); ++i) {
        QTreeWidgetItem* g = t->topLevelItem(i);
        r.push_back(g);
        for (int j = 0; j < g->childCount(); ++j) r.push_back(g->child(j));
    }
    return r;
}

// Opens a picker's dataset with the index "INDICE" on group and code.
void abreComIndice(ds::ClientDataset& d) {
    d.close();
    // Pickers come through here on each reload, so the old definition is removed before another
    // index with the same name is added.
    d.clearIndexDefs();
    d.open();
    ds::IndexDef ix;
    ix.name = QStringLiteral("INDICE");
    ix.fields = QStringLiteral("VINGRUPO;VINCODIGO");
    d.addIndex(ix);
    // The index puts the rows in group and code order whatever the command's ORDER BY says.
    // MontaArvore depends on this: a text search sorts by group name, where two groups sharing a
    // name could alternate and would then produce repeated group nodes.
    d.setIndexName(ix.name);
    d.first();
}

void localiza(ds::ClientDataset& d, const std::pair<QString, QString>& chave) {
    // A group node has no code, so it leaves the dataset on the row where it stood.
    if (chave.first.isEmpty() || chave.second.isEmpty()) return;
    if (!d.active()) d.open();
    d.locate(QStringLiteral("VINGRUPO;VINCODIGO"), QVariantList{chave.first, chave.second});
}

bool teclaEnter(QEvent* e) {
    if (e->type() != QEvent::KeyPress) return false;
    const int k = static_cast<QKeyEvent*>(e)->key();
    // Qt reports the main Enter key and the keypad one with different codes, so both are tested.
    return k == Qt::Key_Return || k == Qt::Key_Enter;
}

// Key filter of the group and code edits; true when the key is swallowed.
bool recusaTecla(QEvent* e) {
    if (e->type() != QEvent::KeyPress) return false;
    const QString t = static_cast<QKeyEvent*>(e)->text();
    // Keys without a single printable character, such as arrows, Tab and Backspace, pass
    // untouched. A typed "7" passes as well, while "A" is swallowed before the edit sees it.
    return t.size() == 1 && t.at(0).isPrint() && !vinculo::CaractereAceito(t.at(0));
}

// Leaving an edit for another control of the application (not a window switch or a popup).
bool saida(QEvent* e) {
    if (e->type() != QEvent::FocusOut) return false;
    const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
    // Without these exclusions, switching to another window would run the exit handlers, which pad
    // the text and, for the group edit of TFrmCadVinculo, can open a modal group form.
    return r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
namespace vinculo {

// GrupoDoNo cuts the first three characters back out, so the node gives a correct key when the
// group is three characters long.
QString TextoNoGrupo(const QString& grupo, const QString& nome) {
    return grupo + QStringLiteral("   ") + nome;
}

// Group 001, code 000 and a name X give "001 000   X": the group is at positions 0 to 2, one space
// follows, and the code is at 4 to 6. CodigoDoNo and BuscaNo rely on exactly these positions, so
// the single space must not be widened.
QString TextoNoVinculo(const QString& grupo, const QString& codigo, const QString& nome) {
    return grupo + QLatin1Char(' ') + codigo + QStringLiteral("   ") + nome;
}

QString GrupoDoNo(const QString& texto) {
    return texto.mid(0, 3);
}

QString CodigoDoNo(const QString& texto) {
    return texto.mid(4, 3);
}

// Builds groups by control break: a new group starts when VINGRUPO differs from the previous row,
// so the rows must arrive sorted by group. Rows 001/000, 001/010 and 002/000 give two groups, with
// two and one vínculos. An inactive dataset gives an empty tree.
std::vector<NoGrupo> MontaArvore(ds::ClientDataset& linhas) {
    std::vector<NoGrupo> r;
    if (!linhas.active()) return r;
    QString anterior;
    bool primeiro = true;
    for (linhas.first(); !linhas.eof(); linhas.next()) {
        const QString grupo = textoCampo(linhas, "VINGRUPO");
        // The first row is tested separately because the previous group starts out empty. A first
        // row whose group is empty would otherwise create no node, and r.back() below would be
        // called on an empty vector.
        if (primeiro || grupo != anterior)
            r.push_back({TextoNoGrupo(grupo, textoCampo(linhas, "VINGRUPONOME")), {}});
        primeiro = false;
        anterior = grupo;
        r.back().vinculos << TextoNoVinculo(grupo, textoCampo(linhas, "VINCODIGO"),
                                            textoCampo(linhas, "VINCODIGONOME"));
    }
    // The dataset is left on its first row. In a picker, that is the row the caller receives if
    // the dialog is confirmed before a vínculo node has moved the dataset.
    linhas.first();
    return r;
}

void PreencheArvore(QTreeWidget* arvore, const std::vector<NoGrupo>& nos) {
    // Clearing and filling the tree would change the current item and fire currentItemChanged,
    // making the forms' PEGA warn that nothing is selected. The blocker covers the reset of the
    // current item below as well.
    const QSignalBlocker bloqueio(arvore);
    arvore->setUpdatesEnabled(false);
    arvore->clear();
    for (const NoGrupo& g : nos) {
        auto* raiz = new QTreeWidgetItem(arvore, QStringList{g.texto});
        for (const QString& v : g.vinculos) new QTreeWidgetItem(raiz, QStringList{v});
    }
    arvore->expandAll();
    arvore->setCurrentItem(nullptr);
    arvore->setUpdatesEnabled(true);
}

QString ListaGrupos(const QString& criterio) {
    // An empty result means no restriction on the group. A blank criterion gives it, and so does
    // one holding a capital X; the comparison is case-sensitive, so a small x does not count.
    if (criterio.trimmed().isEmpty() || criterio.contains(QLatin1Char('X'))) return {};
    // A criterion without any group accepts none.
    return ListaTextoSql(ItensListaSql(criterio));
}

QString CondicaoGrupos(const QString& criterio) {
    const QString lista = ListaGrupos(criterio);
    if (lista.isEmpty()) return {};
    // The fragment begins with AND, so it can only follow a WHERE that already has a condition.
    return QStringLiteral(" AND VINCODIGO.VinGrupo IN ( ") + lista + QStringLiteral(" ) ");
}

QString ComandoPesqVinculo(const QString& busca, bool somenteEmUso, const QString& criterio) {
    const QString grupos = CondicaoGrupos(criterio);
    // The search text takes precedence: when there is one, the in-use option is ignored and just
    // the group criterion is added to the name filter.
    if (!EstaVazio(busca))
        return QStringLiteral(
                   "SELECT VINCODIGO.*,VINGRUPO.VINGRUPONOME FROM VINCODIGO LEFT JOIN VINGRUPO ON "
                   "VINGRUPO.VINGRUPO=VINCODIGO.VINGRUPO WHERE ") +
               Monta_Filtro_Like(QStringLiteral("VINCODIGO.VINCODIGONOME"), busca) + grupos +
               QStringLiteral(" ORDER BY VINGRUPO.VINGRUPONOME,VINCODIGO.VINCODIGONOME");
    // EXISTS is used instead of joins so that a vínculo found in several rows of RECDIS, DESDIS or
    // DESCON still appears once. The three tests stand inside parentheses because the group
    // condition is appended with AND, which would otherwise bind to the last OR term alone. The
    // INNER JOIN leaves out vínculos whose group has no record.
    if (somenteEmUso)
        return QStringLiteral(
                   "SELECT VINCODIGO.* , VINGRUPO.VINGRUPONOME FROM VINCODIGO INNER JOIN VINGRUPO ON "
                   "VINGRUPO.VINGRUPO = VINCODIGO.VINGRUPO WHERE"
                   " ( EXISTS (SELECT 1 FROM RECDIS WHERE RECDIS.VINGRUPO = VINCODIGO.VINGRUPO AND "
                   "RECDIS.VINCODIGO = VINCODIGO.VINCODIGO)"
                   " OR EXISTS (SELECT 1 FROM DESDIS WHERE DESDIS.VINGRUPO = VINCODIGO.VINGRUPO AND "
                   "DESDIS.VINCODIGO = VINCODIGO.VINCODIGO)"
                   " OR EXISTS (SELECT 1 FROM DESCON WHERE DESCON.VINGRUPO = VINCODIGO.VINGRUPO AND "
                   "DESCON.VINCODIGO = VINCODIGO.VINCODIGO) ) ") +
               grupos + QStringLiteral("ORDER BY VINCODIGO.VINGRUPO, VINCODIGO.VINCODIGO");
    QString sql = QStringLiteral(
        "SELECT VINCODIGO.*,VINGRUPO.VINGRUPONOME FROM VINCODIGO LEFT JOIN VINGRUPO ON "
        "VINGRUPO.VINGRUPO=VINCODIGO.VINGRUPO ");
    // There is no WHERE yet in this form of the command, so the text from CondicaoGrupos, with its
    // leading AND, would not fit. The bare list is fetched and given its own WHERE.
    const QString lista = ListaGrupos(criterio);
    if (!lista.isEmpty())
        sql += QStringLiteral(" WHERE VINCODIGO.VinGrupo IN ( ") + lista + QStringLiteral(" ) ");
    return sql + QStringLiteral("ORDER BY VINCODIGO.VINGRUPO,VINCODIGO.VINCODIGO");
}

// Digits and the comma are accepted, plus Backspace and carriage return. recusaTecla tests for a
// printable character first, so these two control characters do not depend on this list there.
bool CaractereAceito(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(',') ||
           c == QLatin1Char('\b') || c == QLatin1Char('\r');
}

QString CompletaCodigo(const QString& texto) {
    // Empty text stays empty, so the required-field checks made on confirmation can still
    // recognise an edit that was not filled in.
    return texto.isEmpty() ? texto : ZerosEsquerda(texto, 3);
}

// Gives the first position whose key part equals the text exactly, or -1. With both parts, "001
// 000" matches the first seven characters of "001 000   X"; with the code alone, "000" matches
// positions 4 to 6. The text is not padded or trimmed, so "0" finds nothing. Group nodes are
// compared too, but have spaces where a vínculo has its code: "001   ABC" yields two spaces and an
// A.
int BuscaNo(const QStringList& nos, const QString& texto, TipoBusca tipo) {
    if (tipo == TipoBusca::Nenhum || EstaVazio(texto)) return -1;
    for (int i = 0; i < nos.size(); ++i) {
        const QString parte = tipo == TipoBusca::GrupoECodigo ? nos[i].mid(0, 7) : nos[i].mid(4, 3);
        if (parte == texto) return i;
    }
    return -1;
}

bool SemeiaRegistro(TDM& dm) {
    ds::ClientDataset& g = dm.cdsVinGru;
    if (!g.active()) g.open();
    // An existing group, whichever it is, stops the seeding. The result is true just when the
    // records were created, so repeated calls do not add them again.
    if (!g.isEmpty()) return false;
    g.append();
    g.fieldByName(QStringLiteral("VINGRUPO")).setAsString(GrupoSistema);
    g.fieldByName(QStringLiteral("VINGRUPONOME")).setAsString(QStringLiteral("ORDINÁRIO"));
    g.post();
    // The group is sent to the database before the vínculo that refers to it is created.
    g.applyUpdates(0);

    ds::ClientDataset& c = dm.cdsVinCod;
    c.close();
    c.open();
    c.append();
    c.fieldByName(QStringLiteral("VINGRUPO")).setAsString(GrupoSistema);
    c.fieldByName(QStringLiteral("VINCODIGO")).setAsString(CodigoSistema);
    c.fieldByName(QStringLiteral("VINCODIGONOME")).setAsString(QStringLiteral("Recurso Próprio Município"));
    c.fieldByName(QStringLiteral("CLASSE")).setAsString(QStringLiteral("E"));
    c.fieldByName(QStringLiteral("TIPO")).setAsString(QStringLiteral("R"));
    c.post();
    c.applyUpdates(0);
    return true;
}

AparenciaNo Aparencia(bool grupo, bool selecionado) {
    // Selection is tested before the level, so a selected group takes the selection colours. It
    // remains bold because the third value repeats the level, while a selected vínculo stays in
    // normal weight.
    if (selecionado) return {CorBgr(0x9CDEF7), QColor(Qt::black), grupo};
    if (grupo) return {CorBgr(0x736233), QColor(Qt::white), true};
    // The default-constructed colour is invalid on purpose: PinturaArvore::paint reads it as
    // having no background of its own.
    return {QColor(), QColor(Qt::black), false};
}

report::ReportDef DefinicaoListagem() {
    using listagem::campo;
    using listagem::fonte;
    using listagem::linha;
    using listagem::texto;
    report::ReportDef def =
        listagem::Definicao(QStringLiteral("RelatorioVinculo"), QStringLiteral("CÓDIGOS DE APLICAÇÃO"));
    const double largura = def.page.contentWidth();

    report::GroupDef grupo;
    grupo.name = QStringLiteral("ppGroup1");
    grupo.field = QStringLiteral("VINGRUPO");
    def.groups.push_back(grupo);
    // The band is tied to the group by its name. A new header comes with a change of VINGRUPO, so
    // the listing's rows need to arrive with the vínculos of a group together.
    report::BandDef& cabGrupo = def.addBand(report::BandKind::GroupHeader, 14, grupo.name);
    cabGrupo.name = QStringLiteral("ppGroupHeaderBand1");
    cabGrupo.elements.push_back(
        texto(QStringLiteral("ppLabel5"), QStringLiteral("Grupo: "), 0, 2, 16, fonte(10, true)));
    cabGrupo.elements.push_back(
        campo(QStringLiteral("ppDBText4"), {}, QStringLiteral("VINGRUPO"), 16, 2, 12, fonte(10, true)));
    cabGrupo.elements.push_back(campo(QStringLiteral("ppDBText5"), {}, QStringLiteral("VINGRUPONOME"), 30, 2,
                                      largura - 30, fonte(10, true)));
    // The column titles share their left positions with the detail fields: 10 for the code and 30
    // for the name. Moving a column means changing both bands. The name field is largura - 30
    // wide, so it ends exactly at the right edge of the page content.
    cabGrupo.elements.push_back(
        texto(QStringLiteral("ppLabel6"), QStringLiteral("Código"), 10, 8.5, 20, fonte(9, true)));
    cabGrupo.elements.push_back(texto(QStringLiteral("ppLabel7"), QStringLiteral("Descrição do Vínculo"), 30,
                                      8.5, 80, fonte(9, true)));
    cabGrupo.elements.push_back(linha(QStringLiteral("ppLine2"), 13.5, largura));

    report::BandDef& detalhe = def.addBand(report::BandKind::Detail, 5);
    detalhe.name = QStringLiteral("ppDetailBand1");
    detalhe.elements.push_back(
        campo(QStringLiteral("ppDBText6"), {}, QStringLiteral("VINCODIGO"), 10, 0.5, 20, fonte(9)));
    detalhe.elements.push_back(campo(QStringLiteral("ppDBText7"), {}, QStringLiteral("VINCODIGONOME"), 30,
                                     0.5, largura - 30, fonte(9)));
    return def;
}

}  // namespace vinculo

// ---------------------------------------------------------------------------------------------
GrupoRadioCampo::GrupoRadioCampo(ds::ClientDataset& dados, QGroupBox* grupo, const QString& campo,
                                 const std::vector<std::pair<QString, QString>>& itens)
    : QObject(grupo), ds_(&dados), grupo_(grupo), campo_(campo) {
    grupo->setProperty(kDataFieldProperty, campo);
    auto* l = new QVBoxLayout(grupo);
    for (const auto& [legenda, valor] : itens) {
        auto* r = new QRadioButton(legenda, grupo);
        // The database value travels with the button as a property, so the caption can change
        // without affecting what is stored or how the marked button is found.
        r->setProperty("valor", valor);
        l->addWidget(r);
        connect(r, &QRadioButton::toggled, this, [this, r](bool marcado) {
            // Switching buttons fires toggled twice, once for the button being cleared, and that
            // half is ignored. mostrando_ stops atualiza from writing back the value it is
            // showing, and outside an edit the record is left alone.
            if (!marcado || mostrando_ || !ds_ || !ds_->active() || !editando(*ds_)) return;
            ds_->fieldByName(campo_).setAsString(r->property("valor").toString());
        });
    }
    // The dataset is observed once the buttons exist, and the direct call that follows shows the
    // current record without waiting for a change in it.
    ds_->addObserver(this);
    atualiza();
}

void GrupoRadioCampo::atualiza() {
    QString valor;
    // An empty dataset in browse state has no record to show, so no button is marked. During an
    // insert into an empty table there is a record being built, and its value is shown.
    if (ds_ && ds_->active() && !(ds_->isEmpty() && ds_->state() == ds::DatasetState::Browse))
        if (ds::Field* f = ds_->findField(campo_)) valor = f->isNull() ? QString() : f->asString();
    mostrando_ = true;
    for (QRadioButton* r : grupo_->findChildren<QRadioButton*>()) {
        // An exclusive group refuses to uncheck its last checked button, so exclusivity is lifted
        // while the state is set. Otherwise moving to a record with a null or unknown value would
        // leave the previous record's choice on screen.
        r->setAutoExclusive(false);
        r->setChecked(!valor.isEmpty() && r->property("valor").toString() == valor);
        r->setAutoExclusive(true);
    }
    mostrando_ = false;
}

QString GrupoRadioCampo::valorMarcado() const {
    for (QRadioButton* r : grupo_->findChildren<QRadioButton*>())
        if (r->isChecked()) return r->property("valor").toString();
    return {};
}

// ---------------------------------------------------------------------------------------------
TFormBase::TFormBase(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Contas"));
    // The modal call is held in a replaceable function, so a dialog opened through it can be
    // answered without being run.
    ExecutaModal = [](QDialog& d) { return d.exec(); };
    PnTitulo = new QLabel(this);
    PnTitulo->setObjectName(QStringLiteral("PnTitulo"));
    QFont f = PnTitulo->font();
    f.setBold(true);
    PnTitulo->setFont(f);
    Corpo = new QWidget(this);

    BtnImprimir = BotaoNomeado(this, "BtnImprimir", QStringLiteral("Im&primir"));
    BtnLocalizar = BotaoNomeado(this, "BtnLocalizar", QStringLiteral("&Localizar"));
    BtnExcluir = BotaoNomeado(this, "BtnExcluir", QStringLiteral("&Excluir"));
    BtnIncluir = BotaoNomeado(this, "BtnIncluir", QStringLiteral("&Inserir"));
    BtnAlterar = BotaoNomeado(this, "BtnAlterar", QStringLiteral("&Alterar"));
    auto* PnInc = new QWidget(this);
    PnInc->setObjectName(QStringLiteral("PnInc"));
    auto* lateral = new QVBoxLayout(PnInc);
    PnImprimir = painel(PnInc, BtnImprimir, "PnImprimir");
    PnLocalizar = painel(PnInc, BtnLocalizar, "PnLocalizar");
    PnExcluir = painel(PnInc, BtnExcluir, "PnExcluir");
    PnIncluir = painel(PnInc, BtnIncluir, "PnIncluir");
    PnAlterar = painel(PnInc, BtnAlterar, "PnAlterar");
    for (QWidget* p : {PnImprimir, PnLocalizar, PnExcluir, PnIncluir, PnAlterar}) lateral->addWidget(p);
    lateral->addStretch();

    BtnSair = BotaoNomeado(this, "BtnSair", QStringLiteral("Sair (Esc)"));
    BtnOk = BotaoNomeado(this, "BtnOk", QStringLiteral("&Confirmar"));
    BtnCancel = BotaoNomeado(this, "BtnCancel", QStringLiteral("Cancela&r"));
    auto* PnConf = new QWidget(this);
    PnConf->setObjectName(QStringLiteral("PnConf"));
    auto* barra = new QHBoxLayout(PnConf);
    PnSair = painel(PnConf, BtnSair, "PnSair");
    // Hidden by default; a derived form that offers this exit shows the panel in its constructor.
    // reject consults this panel before using the button.
    PnSair->hide();
    barra->addStretch();
    barra->addWidget(PnSair);
    barra->addWidget(BtnOk);
    barra->addWidget(BtnCancel);
    BtnOk->setParent(PnConf);
    BtnCancel->setParent(PnConf);

    auto* meio = new QHBoxLayout;
    meio->addWidget(Corpo, 1);
    meio->addWidget(PnInc);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PnTitulo);
    layout->addLayout(meio, 1);
    layout->addWidget(PnConf);

    connect(BtnSair, &QPushButton::clicked, this, &TFormBase::BtnSairClick);
}

TFormBase::~TFormBase() = default;

void TFormBase::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The base handler runs first, and loading is tied to the showing that primeira recognises
    // instead of to construction.
    if (exibicao_.primeira(event)) carrega();
}

void TFormBase::BtnSairClick() {
    // The base class is named explicitly. A virtual call would reach TFormBase::reject, which
    // clicks BtnSair again, and the two would call each other without end.
    QDialog::reject();
}

void TFormBase::reject() {
    // Esc and the window's close button both arrive here. While Cancelar is enabled they act as
    // that button, so an edit is cancelled instead of the form being closed over it. Otherwise
    // they leave through Sair if its panel is shown, and with neither available the form stays
    // open.
    if (BtnCancel->isEnabled())
        BtnCancel->click();
    else if (BtnSair->isEnabled() && !PnSair->isHidden())
        BtnSair->click();
}

// ---------------------------------------------------------------------------------------------
TfrmcadVingrupo::TfrmcadVingrupo(TDM& dm, QWidget* owner) : TFormBase(owner), Campos(dm.cdsVinGru), dm_(&dm) {
    setWindowTitle(QStringLiteral("Cadastro de Grupos de Vínculos"));
    PnImprimir->hide();
    PnLocalizar->hide();
    PnSair->show();

    dbVinGrupo = new QLineEdit(Corpo);
    dbVinGrupo->setObjectName(QStringLiteral("dbVinGrupo"));
    dbVinGrupo->setMaxLength(3);
    DBNOME = new QLineEdit(Corpo);
    DBNOME->setObjectName(QStringLiteral("DBNOME"));
    DBNOME->setMaxLength(50);
    Campos.liga(dbVinGrupo, QStringLiteral("VINGRUPO"));
    Campos.liga(DBNOME, QStringLiteral("VINGRUPONOME"));
    LigaNavegacaoTeclado(dbVinGrupo);
    LigaNavegacaoTeclado(DBNOME);
    dbVinGrupo->installEventFilter(this);

    // The grid shows the same dataset that the edits are bound to, so moving in the grid changes
    // the record in the edits. It is also the row that a caller reads after the form is accepted.
    DsVinGru = new ds::DatasetTableModel(dm.cdsVinGru, this);
    DsVinGru->setColumns({{QStringLiteral("VINGRUPO"), QStringLiteral("Grupo"), {}},
                          {QStringLiteral("VINGRUPONOME"), QStringLiteral("Nome"), {}}});
    gridpesquisa = new QTableView(Corpo);
    gridpesquisa->setObjectName(QStringLiteral("gridpesquisa"));
    ConfiguraGradeLista(gridpesquisa, DsVinGru);
    PintaGrade(gridpesquisa, DsVinGru, CoresGrade::Registro());
    gridpesquisa->verticalHeader()->hide();
    gridpesquisa->horizontalHeader()->setStretchLastSection(true);

    auto* edicao = new QFormLayout;
    edicao->addRow(QStringLiteral("Grupo"), dbVinGrupo);
    edicao->addRow(QStringLiteral("Nome"), DBNOME);
    auto* l = new QVBoxLayout(Corpo);
    l->addLayout(edicao);
    l->addWidget(gridpesquisa, 1);

    connect(BtnIncluir, &QPushButton::clicked, this, &TfrmcadVingrupo::BtnIncluirClick);
    connect(BtnAlterar, &QPushButton::clicked, this, &TfrmcadVingrupo::BtnAlterarClick);
    connect(BtnExcluir, &QPushButton::clicked, this, &TfrmcadVingrupo::BtnExcluirClick);
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, &TfrmcadVingrupo::BtnCancelClick);
    connect(gridpesquisa, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) gridpesquisaDblClick();
    });
}

TfrmcadVingrupo::~TfrmcadVingrupo() = default;

bool TfrmcadVingrupo::eventFilter(QObject* o, QEvent* e) {
    if (o == dbVinGrupo) {
        if (recusaTecla(e)) return true;
        // Leaving the edit pads the code, but the event is still passed on so that the edit
        // completes its own focus handling; a refused key, by contrast, stops here.
        if (saida(e)) dbVinGrupoExit();
    }
    return TFormBase::eventFilter(o, e);
}

void TfrmcadVingrupo::modo(bool edicao) {
    if (edicao)
        Habilita_Edicao(this);
    else
        Desabilita_Edicao(this);
    // The bound controls are reloaded from the dataset after the switch, so they show the new or
    // restored record and not what was typed before.
    Campos.atualiza();
}

void TfrmcadVingrupo::FormShow() {
    PnTitulo->setText(QStringLiteral("   GRUPO DE VINCULOS"));
    if (!dm_->cdsVinGru.active()) dm_->cdsVinGru.open();
    modo(false);
}

void TfrmcadVingrupo::BtnIncluirClick() {
    ds::ClientDataset& d = dm_->cdsVinGru;
    if (!d.active()) d.open();
    d.append();
    modo(true);
    dbVinGrupo->setFocus();
}

void TfrmcadVingrupo::BtnAlterarClick() {
    ds::ClientDataset& d = dm_->cdsVinGru;
    if (!d.active()) d.open();
    // With no row to edit, Alterar starts an insert instead.
    if (d.isEmpty())
        d.append();
    else
        d.edit();
    modo(true);
    dbVinGrupo->setFocus();
}

bool TfrmcadVingrupo::BtnOkClick() {
    ds::ClientDataset& d = dm_->cdsVinGru;
    if (editando(d)) {
        // A keyboard shortcut can trigger the button without the edit losing focus, so the padding
        // done on exit is repeated here before the code is checked and stored.
        dbVinGrupoExit();
        if (EstaVazio(dbVinGrupo->text())) {
            caixas().warning(kAtencao, QStringLiteral("Digite o Códito do Grupo!"), this);
            dbVinGrupo->setFocus();
            return false;
        }
        if (!Campos.gravaPendentes()) return false;
        d.post();
    }
    // After a failed apply the record has already been posted, so the dataset is back in browse
    // state while the form keeps its editing mode. Confirming again skips the block above and
    // retries the change kept in the log.
    if (!grava(dm_->Conexao, d, this)) return false;
    // The key is noted before the dataset is closed, because reopening reads the rows anew and
    // loses the position. Locating it again keeps the saved or chosen group current, which the
    // form that opened this one relies on.
    const QString atual = d.active() && !d.isEmpty() ? textoCampo(d, "VINGRUPO") : QString();
    d.close();
    d.open();
    if (!atual.isEmpty()) d.locate(QStringLiteral("VINGRUPO"), atual);
    modo(false);
    return true;
}

void TfrmcadVingrupo::BtnCancelClick() {
    ds::ClientDataset& d = dm_->cdsVinGru;
    // cancel discards a record still being edited; a record already posted by a failed save sits
    // in the log and needs cancelUpdates. Either may be present, so both are tested.
    if (editando(d)) d.cancel();
    if (d.active() && d.changeCount() > 0) d.cancelUpdates();
    desfazTransacao(dm_->Conexao);
    modo(false);
}

void TfrmcadVingrupo::BtnExcluirClick() {
    ds::ClientDataset& d = dm_->cdsVinGru;
    if (!d.active() || d.isEmpty()) return;
    if (caixas().message(kConfirma, QStringLiteral("Excluir Grupo de Vinculo?"), ui::DlgType::Confirmation,
                         ui::mbYesNo, ui::mrNo, this) != ui::mrYes)
        return;
    const QString grupo = textoCampo(d, "VINGRUPO");
    // Groups that still have vínculos are refused before the deletion starts. The check asks the
    // database and not cdsVinCod, whose rows may be closed or out of date.
    if (temLinha(*dm_, QStringLiteral("select * from VINCODIGO where VINGRUPO=") + TextoSql(grupo))) {
        caixas().warning(kAtencao,
                         QStringLiteral("Não pode ser eliminado! Essa Grupo de Vínculo esta sendo usado !"),
                         this);
        return;
    }
    excluiAtual(dm_->Conexao, d, this);
}

void TfrmcadVingrupo::gridpesquisaDblClick() {
    // In browse state with nothing pending, BtnOkClick just refreshes and returns true, so a
    // double-click chooses the row. During an edit it saves first, and a refused save keeps the
    // form open. Without Escolha the form stays open in both cases.
    if (BtnOkClick() && Escolha) accept();
}

void TfrmcadVingrupo::dbVinGrupoExit() {
    const QString t = dbVinGrupo->text();
    // A typed "7" becomes "007" when padded to three characters. A full-length code is left as it
    // is.
    if (!t.isEmpty() && t.size() < 3) dbVinGrupo->setText(vinculo::CompletaCodigo(t));
}

// ---------------------------------------------------------------------------------------------
TFrmCadVinculo::TFrmCadVinculo(TDM& dm, QWidget* owner) : TFormBase(owner), Campos(dm.cdsVinCod), dm_(&dm) {
    setWindowTitle(QStringLiteral("Cadastro de Vínculo..."));
    // This form is created as a local variable by its callers, so Qt must not delete it on
    // closing.
    setAttribute(Qt::WA_DeleteOnClose, false);
    PnLocalizar->hide();
    PnSair->show();

    // Search panel and tree.
    PnLoc = new QGroupBox(QStringLiteral("Localizar"), Corpo);
    PnLoc->setObjectName(QStringLiteral("PnLoc"));
    EdLoc = new QLineEdit(PnLoc);
    EdLoc->setObjectName(QStringLiteral("EdLoc"));
    EdLoc->setPlaceholderText(QStringLiteral("Digite o filtro"));
    CbLoc = new QComboBox(PnLoc);
    CbLoc->setObjectName(QStringLiteral("CbLoc"));
    // The order of these entries matters: SbLocClick casts the combo's index straight to
    // vinculo::TipoBusca.
    CbLoc->addItems({QStringLiteral("Grupo e Código"), QStringLiteral("Código")});
    CbLoc->setToolTip(QStringLiteral("Tipo do filtro"));
    SbLoc = new QToolButton(PnLoc);
    SbLoc->setObjectName(QStringLiteral("SbLoc"));
    SbLoc->setText(QStringLiteral("Localizar"));
    auto* busca = new QHBoxLayout(PnLoc);
    busca->addWidget(EdLoc, 1);
    busca->addWidget(CbLoc);
    busca->addWidget(SbLoc);
    TreeView1 = criaArvore(Corpo, QStringLiteral("Tahoma"));

    // Edit panel.
    DBEdit1 = new QLineEdit(Corpo);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setMaxLength(3);
    BTNVINGRUPO = new QToolButton(Corpo);
    BTNVINGRUPO->setObjectName(QStringLiteral("BTNVINGRUPO"));
    BTNVINGRUPO->setText(QStringLiteral("..."));
    DBText1 = new QLabel(Corpo);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    DBEdit2 = new QLineEdit(Corpo);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit2->setMaxLength(3);
    DBEdit3 = new QLineEdit(Corpo);
    DBEdit3->setObjectName(QStringLiteral("DBEdit3"));
    DBEdit3->setMaxLength(40);
    TIPOE = new QGroupBox(QStringLiteral("Tipo Vinculação"), Corpo);
    TIPOE->setObjectName(QStringLiteral("TIPOE"));
    DBRadioGroup1 = new QGroupBox(QStringLiteral("ADMINISTRAÇÃO"), Corpo);
    DBRadioGroup1->setObjectName(QStringLiteral("DBRadioGroup1"));
    DBMemo1 = new QPlainTextEdit(Corpo);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));

    Campos.liga(DBEdit1, QStringLiteral("VINGRUPO"));
    Campos.liga(DBEdit2, QStringLiteral("VINCODIGO"));
    Campos.liga(DBEdit3, QStringLiteral("VINCODIGONOME"));
    Campos.liga(DBMemo1, QStringLiteral("DETALHAMENTO"));
    tipo_ = std::make_unique<GrupoRadioCampo>(
        dm.cdsVinCod, TIPOE, QStringLiteral("TIPO"),
        std::vector<std::pair<QString, QString>>{{QStringLiteral("Rec. Próprios"), QStringLiteral("R")},
                                                 {QStringLiteral("Fundos"), QStringLiteral("U")},
                                                 {QStringLiteral("Outros Vinculos"), QStringLiteral("O")}});
    classe_ = std::make_unique<GrupoRadioCampo>(
        dm.cdsVinCod, DBRadioGroup1, QStringLiteral("CLASSE"),
        std::vector<std::pair<QString, QString>>{{QStringLiteral("Direta"), QStringLiteral("D")},
                                                 {QStringLiteral("Indireta"), QStringLiteral("A")}});
    for (QLineEdit* e : {DBEdit1, DBEdit2, DBEdit3}) LigaNavegacaoTeclado(e);
    DBEdit1->installEventFilter(this);
    DBEdit2->installEventFilter(this);

    auto* grupo = new QHBoxLayout;
    grupo->addWidget(DBEdit1);
    grupo->addWidget(BTNVINGRUPO);
    grupo->addWidget(DBText1, 1);
    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Grupo"), grupo);
    campos->addRow(QStringLiteral("Codigo"), DBEdit2);
    campos->addRow(QStringLiteral("Descrição do Vinculo"), DBEdit3);
    auto* radios = new QHBoxLayout;
    radios->addWidget(TIPOE);
    radios->addWidget(DBRadioGroup1);
    auto* direita = new QVBoxLayout;
    direita->addLayout(campos);
    direita->addLayout(radios);
    direita->addWidget(new QLabel(QStringLiteral("Descrição Detalhada do Vínculo"), Corpo));
    direita->addWidget(DBMemo1, 1);
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(PnLoc);
    esquerda->addWidget(TreeView1, 1);
    auto* l = new QHBoxLayout(Corpo);
    l->addLayout(esquerda, 1);
    l->addLayout(direita, 1);

    connect(BtnIncluir, &QPushButton::clicked, this, &TFrmCadVinculo::BtnIncluirClick);
    connect(BtnAlterar, &QPushButton::clicked, this, &TFrmCadVinculo::BtnAlterarClick);
    connect(BtnExcluir, &QPushButton::clicked, this, &TFrmCadVinculo::BtnExcluirClick);
    connect(BtnOk, &QPushButton::clicked, this, &TFrmCadVinculo::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrmCadVinculo::BtnCancelClick);
    connect(BTNVINGRUPO, &QToolButton::clicked, this, &TFrmCadVinculo::BTNVINGRUPOClick);
    connect(SbLoc, &QToolButton::clicked, this, &TFrmCadVinculo::SbLocClick);
    connect(BtnImprimir, &QPushButton::clicked, this, &TFrmCadVinculo::BtnImprimirClick);
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { PEGA(); });
    // The group name follows the text of the edit, so it is refreshed while typing as well as when
    // a record is loaded into the controls.
    connect(DBEdit1, &QLineEdit::textChanged, this, &TFrmCadVinculo::mostraNomeGrupo);
}

TFrmCadVinculo::~TFrmCadVinculo() {
    // The radio bindings observe cdsVinCod, so they are released before it is closed. The shared
    // datasets are left closed, which is why the handlers of these forms open them when they find
    // them inactive.
    tipo_.reset();
    classe_.reset();
    dm_->cdsVinGru.close();
    dm_->cdsVinCod.close();
}

bool TFrmCadVinculo::eventFilter(QObject* o, QEvent* e) {
    if (o == DBEdit1 || o == DBEdit2) {
        if (recusaTecla(e)) return true;
        if (saida(e)) {
            if (o == DBEdit1)
                DBEdit1Exit();
            else
                DBEdit2Exit();
        }
    }
    return TFormBase::eventFilter(o, e);
}

void TFrmCadVinculo::buscaHabilitada() {
    // Called last in modoNavegacao, so the search controls end up enabled whatever state the
    // general switch to navigation gave them.
    for (QWidget* w : std::initializer_list<QWidget*>{PnLoc, EdLoc, CbLoc, SbLoc}) w->setEnabled(true);
    pintaBranco(EdLoc);
    pintaBranco(CbLoc);
    CbLoc->setCurrentIndex(0);
}

void TFrmCadVinculo::modoNavegacao() {
    Desabilita_Edicao(this);
    TreeView1->setEnabled(true);
    emEdicao_ = false;
    Campos.atualiza();
    buscaHabilitada();
}

void TFrmCadVinculo::modoEdicao() {
    Habilita_Edicao(this);
    // The edited record is the dataset's current row, so choosing another node has to wait until
    // the edit ends.
    TreeView1->setEnabled(false);
    // The tree cannot be searched while a vínculo is edited.
    PnLoc->setEnabled(false);
    emEdicao_ = true;
}

void TFrmCadVinculo::mostraNomeGrupo() {
    ds::ClientDataset& g = dm_->cdsVinGru;
    const QString grupo = DBEdit1->text();
    QString nome;
    if (g.active() && !grupo.isEmpty()) {
        // The lookup reads a value without moving the group dataset from its row. An unknown group
        // gives null and clears the label, so the name of the previous group does not stay beside
        // a new code.
        const QVariant v = g.lookup(QStringLiteral("VINGRUPO"), grupo, QStringLiteral("VINGRUPONOME"));
        if (!v.isNull()) nome = v.toString();
    }
    DBText1->setText(nome);
}

void TFrmCadVinculo::FormShow() {
    PnTitulo->setText(QStringLiteral("   CADASTRO DE VINCULOS"));
    if (!dm_->cdsVinGru.active()) dm_->cdsVinGru.open();
    if (!dm_->CdsEmpresa.active()) dm_->CdsEmpresa.open();
    // Seeding comes before the tree is loaded, so that on an empty base the first display already
    // contains the created vínculo.
    vinculo::SemeiaRegistro(*dm_);
    Carrega();
    modoNavegacao();
}

QStringList TFrmCadVinculo::textosArvore() const {
    QStringList r;
    for (QTreeWidgetItem* i : nosEmOrdem(TreeView1)) r << i->text(0);
    return r;
}

void TFrmCadVinculo::Carrega() {
    ds::ClientDataset& q = dm_->QrAtualiza;
    q.close();
    q.setCommandText(vinculo::SqlVinculos);
    q.open();
    // The tree copies the texts it needs, so the shared query can be closed straight away.
    // Rebuilding leaves no node selected, even after a save that has placed cdsVinCod on the saved
    // record.
    vinculo::PreencheArvore(TreeView1, vinculo::MontaArvore(q));
    q.close();
}

void TFrmCadVinculo::PEGA() {
    QTreeWidgetItem* item = TreeView1->currentItem();
    if (!item) {
        caixas().warning(kAtencao, kNadaSelecionado, this);
        TreeView1->setFocus();
        return;
    }
    const auto chave = chaveDoNo(item);
    if (chave.first.isEmpty()) return;
    ds::ClientDataset& d = dm_->cdsVinCod;
    if (!d.active()) d.open();
    // Moving to another row would take the dataset off the record being edited, so a change of
    // node is ignored until the edit ends.
    if (editando(d)) return;
    // findKey searches through the active index, so the index fields must be set first and in the
    // same order as the key values.
    d.setIndexFieldNames(QStringLiteral("VINGRUPO;VINCODIGO"));
    d.findKey({chave.first, chave.second});
}

void TFrmCadVinculo::BtnIncluirClick() {
    modoEdicao();
    ds::ClientDataset& d = dm_->cdsVinCod;
    if (!d.active()) d.open();
    d.append();
    Campos.atualiza();
    DBEdit1->setFocus();
}

void TFrmCadVinculo::BtnAlterarClick() {
    ds::ClientDataset& d = dm_->cdsVinCod;
    if (!d.active()) d.open();
    modoEdicao();
    if (d.isEmpty())
        d.append();
    else
        d.edit();
    Campos.atualiza();
    DBEdit1->setFocus();
    if (textoCampo(d, "VINGRUPO") == vinculo::GrupoSistema &&
        textoCampo(d, "VINCODIGO") == vinculo::CodigoSistema) {
        caixas().warning(
            kAtencao,
            QStringLiteral("Atenção esse vinculo não pode ser modificado devido ser um vínculo de "
                           "controle interno do sistema!") +
                QLatin1Char('\n') + QStringLiteral("No caso esta liberado apenas o campo \"Vínculo TCE\"!!!"),
            this);
        // These controls are disabled after modoEdicao, which prepares the whole form for editing
        // and would otherwise undo the lock. The record stays in edit state with the memo still
        // available, so focus goes there instead of to the disabled group edit.
        for (QWidget* w :
             std::initializer_list<QWidget*>{DBEdit1, BTNVINGRUPO, DBEdit2, DBEdit3, TIPOE, DBRadioGroup1})
            w->setEnabled(false);
        DBMemo1->setFocus();
    }
}

void TFrmCadVinculo::DBEdit1Exit() {
    const QString t = DBEdit1->text();
    if (t.isEmpty()) return;
    if (t.size() < 3) DBEdit1->setText(vinculo::CompletaCodigo(t));
    const QString grupo = DBEdit1->text();
    // The existence check runs on the padded code: "5" is looked up as "005". If there is no such
    // group the chooser opens through its button, and since click() does nothing on a disabled
    // button, it cannot open while the group is locked.
    if (!temLinha(*dm_, QStringLiteral("select VINGRUPO from VINGRUPO where VINGRUPO = ") + TextoSql(grupo)))
        BTNVINGRUPO->click();
}

void TFrmCadVinculo::DBEdit2Exit() {
    const QString t = DBEdit2->text();
    if (!t.isEmpty() && t.size() < 3) DBEdit2->setText(vinculo::CompletaCodigo(t));
}

void TFrmCadVinculo::BTNVINGRUPOClick() {
    TfrmcadVingrupo grupos(*dm_, this);
    grupos.Escolha = true;
    if (ExecutaModal(grupos) == QDialog::Accepted) {
        ds::ClientDataset& g = dm_->cdsVinGru;
        ds::ClientDataset& d = dm_->cdsVinCod;
        // The choice is read from the row where the group form left the shared dataset. It is
        // written only while a vínculo is being edited, since a field cannot be set in browse
        // state.
        if (g.active() && !g.isEmpty() && d.active() && editando(d)) {
            d.fieldByName(QStringLiteral("VINGRUPO")).setAsString(textoCampo(g, "VINGRUPO"));
            Campos.atualiza();
        }
    }
    // Runs even when the choice was cancelled: the group may have been renamed in that form, and
    // with the code unchanged the edit would send no textChanged to refresh the name.
    mostraNomeGrupo();
    DBEdit1->setFocus();
}

void TFrmCadVinculo::BtnOkClick() {
    ds::ClientDataset& d = dm_->cdsVinCod;
    DBEdit2Exit();
    if (EstaVazio(DBEdit1->text())) {
        caixas().warning(kAtencao, QStringLiteral("Grupo deve ser preenchido! Verifique!"), this);
        DBEdit1->setFocus();
        return;
    }
    if (EstaVazio(DBEdit2->text())) {
        caixas().warning(kAtencao, QStringLiteral("Código deve ser preenchido! Verifique!"), this);
        DBEdit2->setFocus();
        return;
    }
    if (d.active() && editando(d)) {
        if (!Campos.gravaPendentes()) return;
        // The type is checked in the record and not in the edits, after gravaPendentes has stored
        // what was still only in the controls. The radio group writes its value to the field as
        // soon as a button is marked.
        if (EstaVazio(textoCampo(d, "TIPO"))) {
            caixas().warning(kAtencao, QStringLiteral("O Tipo deve ser informado.!"), this);
            return;
        }
        d.post();
    }
    if (!d.active()) return;
    // Group and code are read after the post, so they are the values actually stored, and before
    // the close, which loses the current row.
    const QString grupo = textoCampo(d, "VINGRUPO");
    const QString codigo = textoCampo(d, "VINCODIGO");
    // A failed apply keeps the form in edit mode with the change in the log.
    if (!grava(dm_->Conexao, d, this)) return;
    d.close();
    d.open();
    d.locate(QStringLiteral("VINGRUPO;VINCODIGO"), QVariantList{grupo, codigo});
    modoNavegacao();
    Carrega();
}

void TFrmCadVinculo::BtnCancelClick() {
    ds::ClientDataset& d = dm_->cdsVinCod;
    if (editando(d)) d.cancel();
    // A change that a failed save left in the log goes too.
    if (d.active() && d.changeCount() > 0) d.cancelUpdates();
    desfazTransacao(dm_->Conexao);
    modoNavegacao();
}

void TFrmCadVinculo::BtnExcluirClick() {
    ds::ClientDataset& d = dm_->cdsVinCod;
    if (!d.active() || d.isEmpty()) return;
    if (caixas().message(kConfirma, QStringLiteral("Excluir Vinculo?"), ui::DlgType::Confirmation,
                         ui::mbOKCancel, ui::mrCancel, this) != ui::mrOk)
        return;
    const QString grupo = textoCampo(d, "VINGRUPO");
    const QString codigo = textoCampo(d, "VINCODIGO");
    // A vínculo referred to by rows of despes is refused before the deletion starts; both parts of
    // the key are compared, as the same code may occur in several groups.
    if (temLinha(*dm_, QStringLiteral("select * from despes where vingrupo= ") + TextoSql(grupo) +
                           QStringLiteral(" and vincodigo= ") + TextoSql(codigo))) {
        caixas().warning(kAtencao,
                         QStringLiteral("Não pode ser eliminado! Esse Vinculo possui empenhos cadastrados"),
                         this);
        return;
    }
    // On failure the dataset has its row back and the tree was not touched, so they still agree
    // and nothing needs reloading.
    if (!excluiAtual(dm_->Conexao, d, this)) return;
    d.close();
    d.open();
    Carrega();
}

void TFrmCadVinculo::BtnImprimirClick() {
    // The listing reads through its own provider and dataset, so printing does not move the record
    // shown on the form. Destruction runs in reverse order of declaration: the report goes before
    // the rows it uses, and the rows before their provider.
    ds::SqlProvider provedor(dm_->Conexao);
    ds::ClientDataset linhas(QStringLiteral("cdsListagem"));
    linhas.setProvider(&provedor);
    linhas.setCommandText(vinculo::SqlListagem);
    linhas.open();
    if (!dm_->CdsCliente.active()) dm_->CdsCliente.open();
    if (!dm_->CdsLogo.active()) dm_->CdsLogo.open();
    listagem::Listagem relatorio(vinculo::DefinicaoListagem(), linhas, dm_->CdsCliente, dm_->CdsLogo);
    dm_->RBPrint(relatorio.relatorio());
}

void TFrmCadVinculo::SbLocClick() {
    const auto tipo = static_cast<vinculo::TipoBusca>(CbLoc->currentIndex());
    if (EstaVazio(EdLoc->text()) || tipo == vinculo::TipoBusca::Nenhum) return;
    TreeView1->setFocus();
    const std::vector<QTreeWidgetItem*> nos = nosEmOrdem(TreeView1);
    // Node 0 is the first group and node 1 its first vínculo, since MontaArvore creates a group
    // together with a row. This vínculo stays selected when the search finds nothing. Both
    // selections here fire PEGA, so the dataset follows them.
    if (nos.size() > 1) TreeView1->setCurrentItem(nos[1]);
    const int i = vinculo::BuscaNo(textosArvore(), EdLoc->text(), tipo);
    if (i >= 0) TreeView1->setCurrentItem(nos[std::size_t(i)]);
}

// ---------------------------------------------------------------------------------------------
TFrmPesqVinculo::TFrmPesqVinculo(TDM& dm, QWidget* owner)
    : QDialog(owner), dm_(&dm), DspcdsLocVinculo(dm.Conexao) {
    setWindowTitle(QStringLiteral("Pesquisa de Vínculos"));
    ExecutaModal = [](QDialog& d) { return d.exec(); };
    // The picker has its own dataset, so searching and moving in it leave the registry's cdsVinCod
    // where it was.
    cdsLocVinculo.setProvider(&DspcdsLocVinculo);

    auto* titulo = new QLabel(QStringLiteral("   PESQUISA CÓDIGO DE APLICAÇÃO (VÍNCULO)"), this);
    TreeView1 = criaArvore(this, QStringLiteral("Arial"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    BTNPROCURA = BotaoNomeado(this, "BTNPROCURA", QStringLiteral("&Pesquisar"));
    CHECK = new QCheckBox(QStringLiteral("Mostrar somente Vinculos com ficha ou conta"), this);
    CHECK->setObjectName(QStringLiteral("CHECK"));
    BtnIncluir = BotaoNomeado(this, "BtnIncluir", QStringLiteral("&Incluir"));
    BtnOk = BotaoNomeado(this, "BtnOk", QStringLiteral("&Confirmar"));
    btncancel = BotaoNomeado(this, "btncancel", QStringLiteral("Cancela&r"));

    auto* busca = new QHBoxLayout;
    busca->addWidget(Edit1, 1);
    busca->addWidget(BTNPROCURA);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(BtnIncluir);
    botoes->addStretch();
    botoes->addWidget(BtnOk);
    botoes->addWidget(btncancel);
    auto* l = new QVBoxLayout(this);
    l->addWidget(titulo);
    l->addLayout(busca);
    l->addWidget(CHECK);
    l->addWidget(TreeView1, 1);
    l->addLayout(botoes);

    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { PEGA(); });
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { BtnOk->click(); });
    TreeView1->installEventFilter(this);
    Edit1->installEventFilter(this);
    connect(BTNPROCURA, &QPushButton::clicked, this, &TFrmPesqVinculo::btnprocuraClick);
    connect(CHECK, &QCheckBox::clicked, this, &TFrmPesqVinculo::btnprocuraClick);
    connect(BtnIncluir, &QPushButton::clicked, this, &TFrmPesqVinculo::btnincluirClick);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btncancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmPesqVinculo::~TFrmPesqVinculo() {
    cdsLocVinculo.close();
}

void TFrmPesqVinculo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Reloading then would discard the node already selected.
    if (!event->spontaneous()) FormActivate();
}

bool TFrmPesqVinculo::eventFilter(QObject* o, QEvent* e) {
    // Enter confirms from the tree but runs the search from the edit. The key is swallowed in both
    // cases, since the dialog would otherwise also pass it to its default button and could close
    // during a search.
    if (teclaEnter(e)) {
        if (o == TreeView1) {
            BtnOk->click();
            return true;
        }
        if (o == Edit1) {
            BTNPROCURA->click();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TFrmPesqVinculo::FormActivate() {
    CARREGA();
    TreeView1->setFocus();
    // Tested after the load, since it is the resulting tree that shows whether the criterion,
    // together with the search text and the in-use option, left a vínculo to choose.
    if (!vsCriterio.isEmpty() && TreeView1->topLevelItemCount() == 0)
        caixas().warning(kAtencao,
                         QStringLiteral("Nenhum Vínculo Compatível com o Critério envolvido! ") +
                             QLatin1Char('\n') +
                             QStringLiteral("Incluir Vínculos abaixo conforme regra do TCE: ") +
                             QLatin1Char('\n') + vsCriterio,
                         this);
}

void TFrmPesqVinculo::CARREGA() {
    setUpdatesEnabled(false);
    cdsLocVinculo.close();
    cdsLocVinculo.setCommandText(vinculo::ComandoPesqVinculo(Edit1->text(), CHECK->isChecked(), vsCriterio));
    try {
        abreComIndice(cdsLocVinculo);
    } catch (...) {
        // Repainting is turned back on before the exception leaves; otherwise a failed query would
        // leave the dialog frozen on screen.
        setUpdatesEnabled(true);
        throw;
    }
    vinculo::PreencheArvore(TreeView1, vinculo::MontaArvore(cdsLocVinculo));
    setUpdatesEnabled(true);
}

void TFrmPesqVinculo::PEGA() {
    QTreeWidgetItem* item = TreeView1->currentItem();
    if (!item) {
        caixas().warning(kAtencao, kNadaSelecionado, this);
        TreeView1->setFocus();
        return;
    }
    localiza(cdsLocVinculo, chaveDoNo(item));
}

void TFrmPesqVinculo::btnprocuraClick() {
    CARREGA();
    TreeView1->setFocus();
}

void TFrmPesqVinculo::btnincluirClick() {
    {
        // The inner block destroys the registry form before the list is rebuilt, so its destructor
        // has already closed the shared registry datasets when the picker reads the database
        // again.
        TFrmCadVinculo registro(*dm_, this);
        ExecutaModal(registro);
    }
    // The picker activates again when the registry closes: the list is rebuilt.
    FormActivate();
}

// ---------------------------------------------------------------------------------------------
TFrmPesquisaVinculo::TFrmPesquisaVinculo(TDM& dm, QWidget* owner) : QDialog(owner), dm_(&dm) {
    setWindowTitle(QStringLiteral("Pesquisa de Vínculos"));
    TreeView1 = criaArvore(this, QStringLiteral("Arial"));
    btnOk = BotaoNomeado(this, "btnOk", QStringLiteral("Ok"));
    btnOk->setDefault(true);
    BitBtn1 = BotaoNomeado(this, "BitBtn1", QStringLiteral("Cancela"));
    auto* botoes = LinhaBotoes({btnOk, BitBtn1});
    auto* l = new QVBoxLayout(this);
    l->addWidget(TreeView1, 1);
    l->addLayout(botoes);

    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { PEGA(); });
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { btnOk->click(); });
    TreeView1->installEventFilter(this);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmPesquisaVinculo::~TFrmPesquisaVinculo() {
    // This picker works on a dataset of the data module, which outlives the form, so it is closed
    // here explicitly. Callers must copy the chosen row before the form goes out of scope.
    dm_->CdsLocVinculo.close();
}

void TFrmPesquisaVinculo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormActivate();
}

bool TFrmPesquisaVinculo::eventFilter(QObject* o, QEvent* e) {
    if (o == TreeView1 && teclaEnter(e)) {
        btnOk->click();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void TFrmPesquisaVinculo::FormActivate() {
    CARREGA();
    TreeView1->setFocus();
}

void TFrmPesquisaVinculo::CARREGA() {
    ds::ClientDataset& d = dm_->CdsLocVinculo;
    d.close();
    d.setCommandText(vinculo::SqlVinculos);
    abreComIndice(d);
    vinculo::PreencheArvore(TreeView1, vinculo::MontaArvore(d));
}

void TFrmPesquisaVinculo::PEGA() {
    QTreeWidgetItem* item = TreeView1->currentItem();
    if (!item) {
        caixas().warning(kAtencao, kNadaSelecionado, this);
        TreeView1->setFocus();
        return;
    }
    localiza(dm_->CdsLocVinculo, chaveDoNo(item));
}

// ---------------------------------------------------------------------------------------------
namespace {

std::optional<VinculoEscolhido> escolhido(ds::ClientDataset& d) {
    // The row is copied into a value of its own, so the result remains usable after the dataset is
    // closed. An empty list gives no choice even when the dialog was confirmed.
    if (!d.active() || d.isEmpty()) return std::nullopt;
    return VinculoEscolhido{textoCampo(d, "VINGRUPO"), textoCampo(d, "VINCODIGO"),
                            textoCampo(d, "VINGRUPONOME"), textoCampo(d, "VINCODIGONOME")};
}

}  // namespace

void AbreCadastroVinculo(TDM& dm, QWidget* owner) {
    TFrmCadVinculo f(dm, owner);
    f.exec();
}

SeletorVinculoFonte& EscolheVinculoFonte() {
    // The function is kept in a static and returned by reference, so a caller can replace it and
    // later calls use the replacement. DM is read when the picker is opened, not when this default
    // is set up.
    static SeletorVinculoFonte seletor = [](const QString& criterio, QWidget* owner) {
        TFrmPesqVinculo f(*DM, owner);
        // The criterion has to be set before exec, because showing the dialog builds the query
        // from it.
        f.vsCriterio = criterio;
        if (f.exec() != QDialog::Accepted) return std::optional<VinculoEscolhido>();
        return escolhido(f.cdsLocVinculo);
    };
    return seletor;
}

SeletorVinculo& EscolheVinculo() {
    static SeletorVinculo seletor = [](QWidget* owner) {
        TFrmPesquisaVinculo f(*DM, owner);
        if (f.exec() != QDialog::Accepted) return std::optional<VinculoEscolhido>();
        // The result is built before f is destroyed at the end of the lambda, which matters
        // because the destructor closes this dataset.
        return escolhido(DM->CdsLocVinculo);
    };
    return seletor;
}
