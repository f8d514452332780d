/*
 * Lets the user assign to each entity one of the organs that the organ file lists for the client's
 * municipality. The first showing opens the shared entity dataset, and Pesquisar_Orgao then
 * rebuilds orgaos_ and the CbEnt list for the current row. BtnAlterarClick starts an edit, the
 * CbEnt handlers write organ, type and unit into the dataset, and BtnConfirmaClick checks and
 * saves. The emEdicao_ flag separates the two modes: grid moves reload the organ only while it is
 * false, and the combo handlers write only while it is true.
 */
#include "registration/configuracao_entidade.h"

#include "app/screen_registry.h"
#include "common/edit_mode.h"
#include "common/routines.h"
#include "common/sql_filters.h"
#include "data/data_module.h"
#include "data/suite_settings.h"
#include "export/codigos_tce.h"
#include "export/dominio_codigos.h"
#include "export/tabelas_tce.h"
#include "platform/dataset/client_dataset.h"
#include "platform/dataset/dataset_table_model.h"
#include "platform/widgets/dialogs.h"
#include "registration/aparencia_grade.h"
#include "registration/comum_telas.h"
#include "registration/gravacao.h"
#include "registration/recusa_campo.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace orgaos_entidade {

namespace {

// CarregaOrgaos reads these same names back with fieldByName, so a name changed here has to change
// there too.
const QStringList kCampos = {QStringLiteral("CodMunicipio"), QStringLiteral("CodOrgao"),
                             QStringLiteral("Orgao"), QStringLiteral("CodTipoOrgao"),
                             QStringLiteral("TipoOrgao")};

QString texto(ds::ClientDataset& d, const char* campo) {
    return d.fieldByName(QString::fromLatin1(campo)).asString().trimmed();
}

}  // namespace

// CodigoDoItem takes the code back out of this text, so the code must stay first and be followed
// by the hyphen or a blank.
QString Orgao::item() const {
    return codigo + QStringLiteral(" - ") + descricao;
}

QString Orgao::textoTipo() const {
    return codigoTipo + QStringLiteral(" - ") + tipo;
}

std::vector<Orgao> CarregaOrgaos(ds::ClientDataset& Lista, const QString& PastaDados,
                                 const QString& CodMunic) {
    // Lista is a shared dataset, and a filter left on it by an earlier use would hide organs from
    // the loop below.
    Lista.close();
    Lista.setFiltered(false);
    Lista.setFilter(QString());
    // Loading comes before the check for a blank municipality, so a bad file raises its error even
    // when no municipality is configured.
    tabelas_tce::CarregaTabela(Lista, PastaDados, tabelas_tce::kTipoOrgao, kCampos);
    std::vector<Orgao> r;
    if (EstaVazio(CodMunic)) return r;
    for (Lista.first(); !Lista.eof(); Lista.next()) {
        if (!codigos_tce::MesmoCodigo(texto(Lista, "CodMunicipio"), CodMunic)) continue;
        r.push_back({texto(Lista, "CodOrgao"), Lista.fieldByName(QStringLiteral("Orgao")).asString(),
                     texto(Lista, "CodTipoOrgao"),
                     Lista.fieldByName(QStringLiteral("TipoOrgao")).asString()});
    }
    // The loop ends at eof; this puts the cursor back on a row for whoever uses Lista next.
    Lista.first();
    return r;
}

int IndiceDoOrgao(const std::vector<Orgao>& Orgaos, const QString& CodAudesp) {
    if (EstaVazio(CodAudesp)) return -1;
    // Codes are matched by MesmoCodigo rather than as text, so with organs 5 and 7 in the list, a
    // stored "007" gives index 1. The first match wins.
    for (size_t i = 0; i < Orgaos.size(); ++i)
        if (codigos_tce::MesmoCodigo(Orgaos[i].codigo, CodAudesp)) return int(i);
    return -1;
}

QString CodigoDoItem(const QString& Item) {
    // "12 - CAMARA" splits into "12" and "CAMARA" and gives "12". The hyphen and its blanks count
    // as one separator, and SkipEmptyParts drops the empty piece that a leading blank would put
    // first.
    static const QRegularExpression separadores(QStringLiteral("[-\\s]+"));
    const QStringList partes = Item.split(separadores, Qt::SkipEmptyParts);
    return partes.isEmpty() ? QString() : partes.first();
}

bool OrgaoJaUtilizado(TDM& dm, const QString& CodOrgao, const QString& Empresa) {
    const QString codigo = CodOrgao.trimmed();
    // CODAUDESP is a number: anything else can be held by no entity (and must not reach the SQL).
    if (!codigos_tce::SoDigitos(codigo)) return false;
    // CdsAux is a shared work dataset: whatever a caller had open in it is lost here, and it is
    // left closed on return.
    ds::ClientDataset& aux = dm.CdsAux;
    aux.close();
    aux.setCommandText(QStringLiteral("SELECT * FROM   TABEMPRESA  WHERE   CODAUDESP = ") + TextoSql(codigo) +
                       QStringLiteral(" "));
    aux.open();
    bool outra = false;
    // The entity's own row does not count. If only entity 3 holds organ 12, asking for entity 3
    // gives false; a further row for entity 4 gives true and ends the search.
    for (aux.first(); !aux.eof(); aux.next())
        if (!codigos_tce::MesmoCodigo(aux.fieldByName(QStringLiteral("EMPRESA")).asString(), Empresa)) {
            outra = true;
            break;
        }
    aux.close();
    return outra;
}

}  // namespace orgaos_entidade

// ---------------------------------------------------------------------------------------------

namespace oe = orgaos_entidade;

QString TFrmEntidade::OrgaoEscolhido;

namespace {

const QString kFechar = QStringLiteral("Fechar");
const QString kCancelar = QStringLiteral("Cancelar");

QLineEdit* edit(QWidget* pai, const char* nome, int tamanho) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    // A size of 0 keeps Qt's default limit; it is passed for the read-only edits and for those
    // that get a digit validator instead.
    if (tamanho > 0) e->setMaxLength(tamanho);
    LigaNavegacaoTeclado(e);
    return e;
}

// The integer columns take digits only.
void somenteDigitos(QLineEdit* e, int digitos) {
    // With digitos 9 the pattern becomes \d{0,9}, so the largest entry is 999999999, which fits a
    // 32-bit integer. The lower bound of 0 lets the edit be emptied. The edit owns the validator.
    e->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,%1}").arg(digitos)), e));
}

}  // namespace

// Builds and connects the controls without opening any dataset; the data comes with the first
// showing, in FormShow. dados_ is a reference to the data module's own CdsEntidade, so an edit
// left open here would be seen by its other users.
TFrmEntidade::TFrmEntidade(TDM& dm, QWidget* parent, const QString& PastaDados)
    : QWidget(parent), dm_(dm), dados_(dm.CdsEntidade), campos_(dm.CdsEntidade), pastaDados_(PastaDados) {
    setObjectName(QStringLiteral("FrmEntidade"));
    setWindowTitle(QStringLiteral("Configurações da Entidade"));

    LblTitulo = new QLabel(QStringLiteral("Configurações da Entidade"), this);
    LblTitulo->setObjectName(QStringLiteral("LblTitulo"));
    QFont f = LblTitulo->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    LblTitulo->setFont(f);
    BtnAlterar = BotaoNomeado(this, "BtnAlterar", QStringLiteral("&Alterar"), 0);
    auto* topo = new QHBoxLayout;
    topo->addWidget(LblTitulo, 1);
    topo->addWidget(BtnAlterar);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* pagina = new QWidget(PageControl1);
    pagina->setObjectName(QStringLiteral("TabDadosEntidade"));
    PageControl1->addTab(pagina, QStringLiteral("Dados Entidade"));

    DbEmpresa = edit(pagina, "DbEmpresa", 0);
    DbNome = edit(pagina, "DbNome", 0);
    for (QLineEdit* e : {DbEmpresa, DbNome}) e->setReadOnly(true);
    DbCgc = edit(pagina, "DbCgc", 18);
    DbEndereco = edit(pagina, "DbEndereco", 60);
    DbBairro = edit(pagina, "DbBairro", 30);
    DbCep = edit(pagina, "DbCep", 10);
    DbFone = edit(pagina, "DbFone", 15);
    DbFax = edit(pagina, "DbFax", 15);
    DbTipoTce = edit(pagina, "DbTipoTce", 0);
    somenteDigitos(DbTipoTce, 9);
    DbCodUnid = edit(pagina, "DbCodUnid", 0);
    somenteDigitos(DbCodUnid, 9);
    DbCodTce = edit(pagina, "DbCodTce", 10);

    CbEnt = new QComboBox(pagina);
    CbEnt->setObjectName(QStringLiteral("CbEnt"));
    CbEnt->setEditable(false);
    // QComboBox has no signal for losing the focus, so eventFilter watches for it and runs
    // CbEntExit.
    CbEnt->installEventFilter(this);
    LigaNavegacaoTeclado(CbEnt);
    LblTipoOrgao = new QLabel(oe::kNenhumOrgao, pagina);
    LblTipoOrgao->setObjectName(QStringLiteral("LblTipoOrgao"));

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Cód."), DbEmpresa);
    campos->addRow(QStringLiteral("Nome da Entidade"), DbNome);
    campos->addRow(QStringLiteral("CNPJ"), DbCgc);
    campos->addRow(QStringLiteral("Endereço"), DbEndereco);
    campos->addRow(QStringLiteral("Bairro"), DbBairro);
    campos->addRow(QStringLiteral("CEP"), DbCep);
    campos->addRow(QStringLiteral("Telefone"), DbFone);
    campos->addRow(QStringLiteral("FAX"), DbFax);
    campos->addRow(QStringLiteral("Código do Órgão"), CbEnt);
    campos->addRow(QStringLiteral("Descrição do Tipo de Órgão/Unid. Orçamentária"), LblTipoOrgao);
    campos->addRow(QStringLiteral("Tipo Órgäo/Unid. Orçam."), DbTipoTce);
    campos->addRow(QStringLiteral("Unid. Orçam."), DbCodUnid);
    campos->addRow(QStringLiteral("Num. Consolid."), DbCodTce);

    DsEntidade = new ds::DatasetTableModel(dados_, this);
    DsEntidade->setColumns({{QStringLiteral("EMPRESA"), QStringLiteral("Entidade"), {}},
                            {QStringLiteral("NOME"), QStringLiteral("Nome da Entidade"), {}},
                            {QStringLiteral("CODAUDESP"), QStringLiteral("Cod. Orgão"), {}},
                            {QStringLiteral("COD_UNID"), QStringLiteral("Cód. Unid."), {}}});
    DBGrid1 = new QTableView(pagina);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    ConfiguraGradeLista(DBGrid1, DsEntidade);
    PintaGrade(DBGrid1, DsEntidade, CoresGrade::Registro());
    DBGrid1->verticalHeader()->hide();

    auto* layoutPagina = new QHBoxLayout(pagina);
    layoutPagina->addLayout(campos, 1);
    layoutPagina->addWidget(DBGrid1, 1);

    BtnConfirma = BotaoNomeado(this, "BtnConfirma", QStringLiteral("C&onfirmar"), 2);
    BtnConfirma->setEnabled(false);
    BtnFechar = BotaoNomeado(this, "BtnFechar", kFechar, 2);
    auto* botoes = LinhaBotoes({BtnConfirma, BtnFechar});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(topo);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(botoes);

    // CODAUDESP is missing from these bindings because it has no edit of its own: CbEntChange
    // writes it from the organ list. TIPO_TCE is written there too, but can also be typed in
    // DbTipoTce.
    campos_.liga(DbEmpresa, QStringLiteral("EMPRESA"));
    campos_.liga(DbNome, QStringLiteral("NOME"));
    campos_.liga(DbCgc, QStringLiteral("CGC"));
    campos_.liga(DbEndereco, QStringLiteral("ENDERECO"));
    campos_.liga(DbBairro, QStringLiteral("BAIRRO"));
    campos_.liga(DbCep, QStringLiteral("CEP"));
    campos_.liga(DbFone, QStringLiteral("FONE"));
    campos_.liga(DbFax, QStringLiteral("FAX"));
    campos_.liga(DbTipoTce, QStringLiteral("TIPO_TCE"));
    campos_.liga(DbCodUnid, QStringLiteral("COD_UNID"));
    campos_.liga(DbCodTce, QStringLiteral("COD_TCE"));

    connect(BtnAlterar, &QPushButton::clicked, this, &TFrmEntidade::BtnAlterarClick);
    connect(BtnConfirma, &QPushButton::clicked, this, &TFrmEntidade::BtnConfirmaClick);
    connect(BtnFechar, &QPushButton::clicked, this, &TFrmEntidade::BtnFecharClick);
    // activated is emitted for a user's choice only, so refilling the list or selecting an item
    // from code never writes to the entity.
    connect(CbEnt, &QComboBox::activated, this, &TFrmEntidade::CbEntChange);
    // DBGrid1DblClick: as Alterar.
    connect(DBGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid() && !emEdicao_) BtnAlterarClick();
    });
    // Clicks and cursor keys on the grid show the organ of the entity under the cursor.
    connect(DBGrid1, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (i.isValid() && !emEdicao_) Pesquisar_Orgao();
    });
    // A view has a selection model only after it has been given a model, so this connection must
    // follow the grid setup above. The isVisible() test avoids reloading the organ file for row
    // changes while the screen is hidden.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual, const QModelIndex&) {
                if (atual.isValid() && !emEdicao_ && isVisible()) Pesquisar_Orgao();
            });
    resize(1000, 600);
}

// Covers a screen deleted without a close event. After a normal close emEdicao_ is already false
// and the call does nothing.
TFrmEntidade::~TFrmEntidade() {
    descartaEdicao();
}

QString TFrmEntidade::pastaDados() const {
    return pastaDados_.isEmpty() ? Retorna_Caminho(QStringLiteral("D")) : pastaDados_;
}

void TFrmEntidade::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // FormShow closes and reopens the dataset, so it is tied to the first showing and not to each
    // show event.
    if (exibicao_.primeira(event)) FormShow();
}

void TFrmEntidade::closeEvent(QCloseEvent* event) {
    // A closed screen leaves the shared entity dataset browsing, without its unsaved edits.
    descartaEdicao();
    QWidget::closeEvent(event);
}

bool TFrmEntidade::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed: it still goes on to the combo, which needs it for its own focus
    // handling.
    if (watched == CbEnt && event->type() == QEvent::FocusOut) CbEntExit();
    return QWidget::eventFilter(watched, event);
}

void TFrmEntidade::modoNavegacao() {
    // The general switch runs first so that the lines after it have the last word on CbEnt and
    // BtnFechar. The dataset is not touched: an edit must be saved or discarded before this call.
    Desabilita_Edicao(this);
    CbEnt->setEnabled(false);
    BtnFechar->setEnabled(true);
    BtnFechar->setText(kFechar);
    emEdicao_ = false;
    campos_.atualiza();
}

void TFrmEntidade::modoEdicao() {
    // As in modoNavegacao, the individual settings must follow the general switch, or it could
    // enable the code and name again. Only the controls and the flag change here; BtnAlterarClick
    // puts the dataset into edit state itself.
    Habilita_Edicao(this);
    CbEnt->setEnabled(true);
    // Code and name are shown, never edited here.
    DbEmpresa->setEnabled(false);
    DbNome->setEnabled(false);
    BtnFechar->setEnabled(true);
    BtnFechar->setText(kCancelar);
    emEdicao_ = true;
}

void TFrmEntidade::fechaTela() {
    // Inside an MDI area the frame is what has to close; a screen shown on its own closes
    // directly.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void TFrmEntidade::descartaEdicao() {
    // Lets the close event, the destructor and Fechar all call this: once one of them has
    // discarded the edit, later calls return here.
    if (!emEdicao_) return;
    emEdicao_ = false;
    // Three layers are undone in order: the record still being edited, changes posted but not yet
    // saved, and a transaction left open. After a failed save the dataset may already be browsing,
    // and then the later steps are the ones that matter.
    if (dados_.state() == ds::DatasetState::Edit || dados_.state() == ds::DatasetState::Insert)
        dados_.cancel();
    if (dados_.active() && dados_.changeCount() > 0) dados_.cancelUpdates();
    if (dm_.Conexao.connected() && dm_.Conexao.inTransaction()) dm_.Conexao.rollback();
}

bool TFrmEntidade::editaEntidade() {
    // CbEntChange and CbEntExit pass through this check before writing, so neither can alter an
    // entity in browse mode.
    if (!emEdicao_ || !dados_.active() || dados_.isEmpty()) return false;
    // After a failed save the screen still edits an entity whose change was posted.
    if (dados_.state() == ds::DatasetState::Browse) dados_.edit();
    return true;
}

void TFrmEntidade::FormShow() {
    modoNavegacao();
    dados_.close();
    dados_.open();
    // modoNavegacao refreshed the edits before the dataset was reopened, so they are refreshed
    // again from the new rows.
    campos_.atualiza();
    PageControl1->setCurrentIndex(0);
    BtnFechar->setEnabled(true);

    // A missing file gets its own message and returns before Pesquisar_Orgao, which would report
    // the same absence a second time.
    if (tabelas_tce::LocalizaArquivo(pastaDados(), tabelas_tce::kTipoOrgao).isEmpty()) {
        const QString dq = QStringLiteral("\"");
        ui::Dialogs::current().warning(
            msg_registro::Atencao,
            QStringLiteral("Cadastro de TIPO DE ORGAO ainda não definido.") + QStringLiteral("\r\r") +
                QStringLiteral("Entre em Configurações > ") + dq + QStringLiteral("Municipio/Tipo de Orgão") +
                dq +
                QStringLiteral(
                    " para criar a nova tabela de inserção de Códigos e volte a abrir esta janela."),
            this);
        // Closed once the showing is over, as a click on Fechar.
        QTimer::singleShot(0, this, [this] { BtnFecharClick(); });
        return;
    }
    // Reached with a file that exists but could not be loaded; falhaArquivo_ holds the reason.
    if (!Pesquisar_Orgao()) ui::Dialogs::current().warning(msg_registro::Atencao, falhaArquivo_, this);
}

bool TFrmEntidade::Pesquisar_Orgao() {
    CbEnt->blockSignals(true);
    CbEnt->clear();
    CbEnt->blockSignals(false);
    // Emptied before loading, so a failed load leaves no organs from the previous call behind.
    orgaos_.clear();

    // Reopened on each call so that the list follows the municipality configured now. Without a
    // configuration row the code is blank and the list comes out empty, yet the method returns
    // true, since only a file failure counts as false.
    ds::ClientDataset& cli = dm_.CdsCliConfMunic;
    cli.close();
    cli.open();
    const QString codMunic =
        cli.isEmpty() ? QString() : cli.fieldByName(QStringLiteral("COD_MUNIC")).asString().trimmed();
    falhaArquivo_.clear();
    // Only errors of the organ file are caught; others reach the caller. The message is not shown
    // here because this also runs on every grid move: FormShow alone reports it.
    try {
        orgaos_ = oe::CarregaOrgaos(dm_.CdsEnt, pastaDados(), codMunic);
    } catch (const tabelas_tce::ErroTabelaTce& e) {
        falhaArquivo_ = e.message();
    }

    CbEnt->blockSignals(true);
    // Items are added in the order of orgaos_, so a position in the combo is also the position in
    // the vector, which the selection and the label below rely on.
    for (const oe::Orgao& o : orgaos_) CbEnt->addItem(o.item());
    const QString codAudesp = dados_.active() && !dados_.isEmpty()
                                  ? dados_.fieldByName(QStringLiteral("CODAUDESP")).asString()
                                  : QString();
    // An organ code the list does not hold selects nothing: the entity must be given an organ
    // of the municipality, not be shown as holding the first one.
    const int indice = oe::IndiceDoOrgao(orgaos_, codAudesp);
    CbEnt->setCurrentIndex(indice);
    CbEnt->blockSignals(false);
    LblTipoOrgao->setText(indice >= 0 ? orgaos_[size_t(indice)].textoTipo() : oe::kNenhumOrgao);
    return falhaArquivo_.isEmpty();
}

void TFrmEntidade::BtnAlterarClick() {
    if (!dados_.active() || dados_.isEmpty()) {
        ui::Dialogs::current().warning(msg_registro::Atencao, msg_registro::SemRegistroAlterar, this);
        return;
    }
    modoEdicao();
    dados_.edit();
    campos_.atualiza();
    PageControl1->setCurrentIndex(0);
    DbCgc->setFocus();
    // Needed before a choice can be made: after a save the combo holds only the saved organ, and
    // this brings back the full list with the entity's organ selected.
    Pesquisar_Orgao();
}

void TFrmEntidade::CbEntChange(int Indice) {
    // The range is tested first, so an index outside the list returns before editaEntidade can put
    // the dataset into edit state.
    if (Indice < 0 || Indice >= CbEnt->count() || !editaEntidade()) return;
    const QString item = CbEnt->itemText(Indice);
    const QString codigo = oe::CodigoDoItem(item);
    for (const oe::Orgao& o : orgaos_) {
        if (!codigos_tce::MesmoCodigo(o.codigo, codigo)) continue;
        // Code and type are written together so that they belong to the same organ. The values
        // come from the file's record, not from the item text: choosing "12 - CAMARA" finds organ
        // 12 and stores its code and its codigoTipo.
        dados_.fieldByName(QStringLiteral("CODAUDESP")).setAsString(o.codigo);
        dados_.fieldByName(QStringLiteral("TIPO_TCE")).setAsString(o.codigoTipo);
        LblTipoOrgao->setText(o.textoTipo());
        break;
    }
    OrgaoEscolhido = item;
}

void TFrmEntidade::CbEntExit() {
    if (!editaEntidade()) return;
    ds::Field& unidade = dados_.fieldByName(QStringLiteral("COD_UNID"));
    // The organ code is only a default for a blank unit: with organ 12 an empty COD_UNID becomes
    // 12, while a unit already set to 5 stays 5.
    if (!EstaVazio(unidade.asString())) return;
    const QString orgao = dados_.fieldByName(QStringLiteral("CODAUDESP")).asString();
    if (!EstaVazio(orgao)) unidade.setAsString(orgao);
}

bool TFrmEntidade::OrgaoJaUtilizado() {
    if (CbEnt->currentIndex() < 0) return false;
    // Tests the organ shown in the list, not the stored field, and leaves out the entity whose
    // code DbEmpresa shows.
    return oe::OrgaoJaUtilizado(dm_, oe::CodigoDoItem(CbEnt->currentText()), DbEmpresa->text());
}

void TFrmEntidade::BtnConfirmaClick() {
    // Each refusal in this method returns with the screen still in edit mode, so the user can
    // correct the entry and confirm again. The organ checks come first, before any pending text is
    // written to the dataset.
    if (CbEnt->currentIndex() < 0) {
        ui::Dialogs::current().error(
            msg_registro::Erro,
            QStringLiteral(
                "O campo Orgão da Entidade é de preenchimento obrigatório para validação dos arquivos ORDAX"),
            this);
        CbEnt->setFocus();
        return;
    }
    if (OrgaoJaUtilizado()) {
        ui::Dialogs::current().error(
            msg_registro::Erro,
            QStringLiteral("Este Código de Orgão ja esta sendo utilizado por outra Entidade. Escolha Outro!"),
            this);
        PageControl1->setCurrentIndex(0);
        CbEnt->setFocus();
        return;
    }
    // The shown organ is the one saved, whether or not it was chosen in this edit.
    OrgaoEscolhido = CbEnt->currentText();
    // The order matters: gravaPendentes moves the typed text into the dataset, and
    // codigosNoDominio reads its values from there.
    if (!campos_.gravaPendentes() || !codigosNoDominio()) return;
    // On any error count other than 0 the screen stays in edit mode, where Confirmar can try again
    // and Fechar discards the change.
    if (GravaAlteracoes(dm_.Conexao, dados_, 1) != 0) {
        ui::Dialogs::current().error(msg_registro::Erro, msg_registro::ComMotivo(msg_registro::ErroGravar),
                                     this);
        return;
    }
    modoNavegacao();
    // Leaves just the saved organ in the list, while orgaos_ keeps them all. Until Pesquisar_Orgao
    // runs again, combo positions do not match the vector.
    CbEnt->blockSignals(true);
    CbEnt->clear();
    CbEnt->addItem(OrgaoEscolhido);
    CbEnt->setCurrentIndex(0);
    CbEnt->blockSignals(false);
}

bool TFrmEntidade::codigosNoDominio() {
    // Each rule returns an empty text for an accepted value, or the hint to show for a refused
    // one. A further checked column needs only another entry here.
    const struct {
        QLineEdit* edit;
        const char* coluna;
        QString (*regra)(const QString&);
    } campos[] = {{DbCgc, "CGC", dominio_codigos::Cnpj}, {DbCodTce, "COD_TCE", dominio_codigos::Consolidacao}};
    for (const auto& c : campos) {
        const QString valor = dados_.fieldByName(QString::fromLatin1(c.coluna)).asString();
        const QString dica = c.regra(valor);
        if (dica.isEmpty()) continue;
        // The page is brought forward first, because a control on a hidden tab cannot take the
        // focus. The first refused field ends the check, so one box is shown at a time.
        PageControl1->setCurrentIndex(0);
        return RecusaCampo(c.edit, valor, dica);
    }
    return true;
}

void TFrmEntidade::BtnFecharClick() {
    // An enabled Alterar button means browse mode, where Fechar closes the screen. The timer set
    // in FormShow relies on this when the organ file is missing.
    if (BtnAlterar->isEnabled()) {
        fechaTela();
        return;
    }
    // Cancel: the entity as it was saved, and its organ shown again.
    descartaEdicao();
    modoNavegacao();
    Pesquisar_Orgao();
}

// DM is dereferenced when the screen is created, not at registration, so the data module has to
// exist by the time the screen is opened. The widget passed in is ignored and the screen starts
// without a parent.
ORDAX_REGISTRA_TELA(TFrmEntidade, [](QWidget*) { return new TFrmEntidade(*DM); })
