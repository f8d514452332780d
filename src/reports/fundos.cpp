/*
 * Keeps the register of special funds and prints it. Incluir and Alterar put CdsFundos in insert
 * or edit state, the three line edits write into the record through a VinculoCampos, and Ok posts
 * the record and applies the cached change to CADFUNDO inside a transaction. Cancela, or Esc while
 * editing, drops what was not applied; Excluir applies its deletion at once. Printing reads the
 * table again through cdsImprimir, a dataset of its own, so it does not depend on the list being
 * open. Errors raised while printing go to AppException; those raised while posting or applying
 * become a reason in a message box.
 */
#include "reports/fundos.h"

#include "common/edit_mode.h"
#include "data/data_module.h"
#include "data/error_handler.h"
#include "platform/dataset/dataset_table_model.h"
#include "platform/db/db_error.h"
#include "platform/report/dataset_pipeline.h"
#include "platform/report/report.h"
#include "platform/widgets/dialogs.h"
#include "registration/aparencia_grade.h"
#include "registration/gravacao.h"
#include "registration/vinculo_campos.h"
#include "reports/elementos_relatorio.h"
#include "reports/leitura_relatorio.h"
#include "reports/subanexos.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace pesquisa;

// The constructor leaves this pointer alone. Here only the destructor changes it, and only when it
// points at the form being destroyed.
TFrmFundos* FrmFundos = nullptr;

namespace {

// One string holds the whole sheet: blank lines part the paragraphs and single line breaks the
// list items. The memo that shows it wraps and grows, so text can be added without touching the
// layout.
const QString kTextoFundos = QStringLiteral(
    "Fundo especial é o produto de receitas especificadas que, por lei, se vinculam à realização de "
    "determinados objetivos ou serviços, facultada a adoção de normas peculiares de aplicação. Por isso os "
    "seus recursos são controlados à parte, o que constitui exceção ao princípio da unidade de tesouraria: "
    "a vinculação legal exige que o dinheiro do fundo não se misture ao caixa geral.\n\n"
    "Lei Federal nº 4.320/64, Título VII, art. 71: \"Constitui fundo especial o produto de receitas "
    "especificadas que, por lei, se vinculam à realização de determinados objetivos ou serviços, facultada "
    "a adoção de normas peculiares de aplicação.\"\n\n"
    "Lei de Responsabilidade Fiscal (Lei Complementar nº 101/2000), art. 50, I: \"a disponibilidade de caixa "
    "constará de registro próprio, de modo que os recursos vinculados a órgão, fundo ou despesa obrigatória "
    "fiquem identificados e escriturados de forma individualizada.\"\n\n"
    "Fundos criados pela Constituição Federal:\n"
    "- FUNDEB - Fundo de Manutenção e Desenvolvimento da Educação Básica e de Valorização dos Profissionais "
    "da Educação (art. 212-A da Constituição Federal);\n"
    "- Fundo de Saúde (art. 77, § 3º, do Ato das Disposições Constitucionais Transitórias);\n"
    "- Fundo de Assistência Social (art. 204 da Constituição Federal e Lei nº 8.742/93, art. 30);\n"
    "- Fundo de Previdência Social (art. 249 da Constituição Federal);\n"
    "- Fundo de Combate e Erradicação da Pobreza (arts. 79 a 83 do Ato das Disposições Constitucionais "
    "Transitórias).");

// Leaves x at its default. The callers pass the full content width, so the alignment alone places
// the text across the page. The y counts from the top of the band: the title, at 6 with a height
// of 6, ends at 12, inside the header's 14 and below the page number, which takes 0 to 4.
report::ElementDef elementoTexto(report::ElementKind tipo, const QString& nome, const QString& texto,
                                 double y, double largura, double altura, double tamanho, bool negrito) {
    report::ElementDef e;
    e.kind = tipo;
    e.name = nome;
    e.text = texto;
    e.y = y;
    e.width = largura;
    e.height = altura;
    e.font.size = tamanho;
    e.font.bold = negrito;
    return e;
}

// Needs no pipeline, since the text is fixed: the caller wraps the definition in a Report and
// prints it.
report::ReportDef DefinicaoAjudaFundos() {
    using report::BandKind;
    using report::ElementKind;
    report::ReportDef def;
    def.name = QStringLiteral("PPHELPFUNDO");
    def.title = QStringLiteral("ESCLARECIMENTOS SOBRE FUNDOS ESPECIAIS");
    def.page.paper = report::Paper::Letter;
    // Read after the paper is set, because the content width follows from the page; every element
    // below uses it.
    const double largura = def.page.contentWidth();
    def.addBand(BandKind::PageHeader, 14);
    def.addBand(BandKind::Detail, 10);
    // Taken only after both bands are added, since adding a band may move the ones already in the
    // list and leave this reference dangling.
    report::BandDef& cab = *def.findBand(BandKind::PageHeader);
    report::ElementDef pagina = elementoTexto(ElementKind::SystemVar, QStringLiteral("ppSystemVariable1"),
                                              QStringLiteral("Pag {page:00}"), 0, largura, 4, 8, false);
    pagina.systemVar = report::SystemVarKind::PageNumber;
    pagina.align = report::HAlign::Right;
    cab.elements.push_back(pagina);
    report::ElementDef titulo =
        elementoTexto(ElementKind::Label, QStringLiteral("ppLabel1"),
                      QStringLiteral("ESCLARECIMENTOS SOBRE FUNDOS ESPECIAIS"), 6, largura, 6, 12, true);
    titulo.align = report::HAlign::Center;
    cab.elements.push_back(titulo);
    report::ElementDef texto = elementoTexto(ElementKind::Memo, QStringLiteral("ppRichText1"), kTextoFundos,
                                             0, largura, 10, 10, false);
    // The memo starts as high as its band, 10, and grows from there to hold the whole text.
    texto.stretch = true;
    texto.wordWrap = true;
    def.findBand(BandKind::Detail)->elements.push_back(texto);
    return def;
}

// Stops any standard exception here, so the caller carries on after a failed print: BitBtn1Click
// still opens the new record and BitBtn4Click still closes its datasets.
void imprimeRelatorio(TDM& dm, report::Report& relatorio) {
    try {
        dm.RBPrint(relatorio);
    } catch (const std::exception& e) {
        AppException(e);
    }
}

// The reason of a save or deletion that raised instead of being refused row by row.
QString motivoDe(const std::exception& e) {
    // A database error keeps its code along with its message. Any other exception goes in with
    // code 0 and its text read as UTF-8.
    if (auto* d = dynamic_cast<const db::DbError*>(&e)) return MotivoRecusa(d->iscCode(), d->message());
    return MotivoRecusa(0, QString::fromUtf8(e.what()));
}

}  // namespace

// Builds the form with both datasets closed. FormShow opens the list and BitBtn4Click opens
// cdsImprimir by itself, so a form that was never shown can still print. The form keeps a
// reference to dm and both providers use its connection, so dm must outlive the form.
TFrmFundos::TFrmFundos(TDM& dm, QWidget* owner)
    : QDialog(owner), DspFundos(dm.Conexao), DSP_PROVIDER(dm.Conexao), dm_(dm) {
    setObjectName(QStringLiteral("frmFundos"));
    setWindowTitle(QStringLiteral("Cadastro de Fundos para controle Contabil"));
    setModal(true);
    CdsFundos.setProvider(&DspFundos);
    CdsFundos.setCommandText(QStringLiteral("SELECT * FROM CADFUNDO"));
    cdsImprimir.setProvider(&DSP_PROVIDER);
    cdsImprimir.setCommandText(QStringLiteral("select * from CADFUNDO"));
    // A refused row stays pending; the save or deletion tells the reason in its one box.
    CdsFundos.onReconcileError = [](ds::ClientDataset&, const ds::ReconcileInfo&) {
        return ds::ReconcileAction::Skip;
    };

    BitBtn1 = botao(QStringLiteral("&Incluir"), QStringLiteral("BitBtn1"), this);
    BitBtn1->setToolTip(QStringLiteral("Inclui novo Fundo"));
    btnalterar = botao(QStringLiteral("&Alterar"), QStringLiteral("btnalterar"), this);
    btnalterar->setToolTip(QStringLiteral("Altera"));
    BitBtn3 = botao(QStringLiteral("&Excluir"), QStringLiteral("BitBtn3"), this);
    BitBtn3->setToolTip(QStringLiteral("Exclui"));
    BitBtn4 = botao(QStringLiteral("Imprimir"), QStringLiteral("BitBtn4"), this);
    BitBtn4->setToolTip(QStringLiteral("Imprimir"));

    auto* abas = new QTabWidget(this);
    abas->setObjectName(QStringLiteral("PG"));
    PG = abas;
    auto* pagina = new QWidget(abas);
    DBCODIGO = new QLineEdit(pagina);
    DBCODIGO->setObjectName(QStringLiteral("DBCODIGO"));
    // A fund code has at most two characters; the edit itself stops a longer one.
    DBCODIGO->setMaxLength(2);
    DBNOME = new QLineEdit(pagina);
    DBNOME->setObjectName(QStringLiteral("DBNOME"));
    DBNOMEREDUZIDO = new QLineEdit(pagina);
    DBNOMEREDUZIDO->setObjectName(QStringLiteral("DBNOMEREDUZIDO"));
    auto* campos = new QFormLayout(pagina);
    campos->addRow(QStringLiteral("CODIGO"), DBCODIGO);
    campos->addRow(QStringLiteral("NOME DO FUNDO ESPECIAL"), DBNOME);
    campos->addRow(QStringLiteral("NOME REDUZIDO"), DBNOMEREDUZIDO);
    abas->addTab(pagina, QStringLiteral("Dados do Fundo"));
    auto* vinculo = new VinculoCampos(CdsFundos, this);
    // carregaEdits and gravaEdits find this object by its name. If the name changed here alone,
    // the edits would no longer be loaded and gravaEdits would report success without writing
    // anything.
    vinculo->setObjectName(QStringLiteral("CamposFundos"));
    vinculo->liga(DBCODIGO, QStringLiteral("FUNDO"));
    vinculo->liga(DBNOME, QStringLiteral("NOMEFUNDO"));
    vinculo->liga(DBNOMEREDUZIDO, QStringLiteral("NOMEABREVIADO"));
    for (QLineEdit* e : {DBCODIGO, DBNOME, DBNOMEREDUZIDO}) LigaNavegacaoTeclado(e);

    btnOK = botao(QStringLiteral("&Ok"), QStringLiteral("btnOK"), this);
    btncancel = botao(QStringLiteral("&Cancela"), QStringLiteral("btncancel"), this);
    dsFundos = new ds::DatasetTableModel(CdsFundos, this);
    DBGrid1 = gradeLista(this, dsFundos, QStringLiteral("DBGrid1"));

    auto* topo = new QHBoxLayout;
    for (QPushButton* b : {BitBtn1, btnalterar, BitBtn3, BitBtn4}) topo->addWidget(b);
    topo->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(topo);
    layout->addWidget(PG);
    layout->addLayout(linhaBotoes({btnOK, btncancel}));
    layout->addWidget(DBGrid1, 1);
    resize(620, 460);

    connect(BitBtn1, &QPushButton::clicked, this, &TFrmFundos::BitBtn1Click);
    connect(btnalterar, &QPushButton::clicked, this, &TFrmFundos::btnalterarClick);
    connect(BitBtn3, &QPushButton::clicked, this, &TFrmFundos::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TFrmFundos::BitBtn4Click);
    connect(btnOK, &QPushButton::clicked, this, &TFrmFundos::btnOKClick);
    connect(btncancel, &QPushButton::clicked, this, &TFrmFundos::btncancelClick);
    // Without the test, a double click in the middle of an edit would start Alterar again and
    // reload the edits over what was typed.
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] {
        if (!emEdicao_) btnalterarClick();
    });
}

// The child widgets, among them the grid model and the VinculoCampos tied to CdsFundos, are
// deleted by the base class after the members are gone. That is why the data is released first,
// before the datasets close. The shared pointer is cleared only if it is this form, so destroying
// a second instance leaves it valid.
TFrmFundos::~TFrmFundos() {
    soltaDados(this);
    CdsFundos.close();
    cdsImprimir.close();
    if (FrmFundos == this) FrmFundos = nullptr;
}

void TFrmFundos::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimised window is
    // restored. Running FormShow then would reload the list and leave edit mode while the user is
    // still typing.
    if (!event->spontaneous()) FormShow();
}

// The flag has to change together with the controls: reject() and the grid's double click go by
// emEdicao_, not by the state of the dataset.
void TFrmFundos::modoConsulta() {
    Desabilita_Edicao(this);
    emEdicao_ = false;
}

void TFrmFundos::modoEdicao() {
    Habilita_Edicao(this);
    emEdicao_ = true;
}

// Called after append() or edit(), so that the edits show the record now being changed and not the
// one shown before.
void TFrmFundos::carregaEdits() {
    if (auto* v = findChild<VinculoCampos*>(QStringLiteral("CamposFundos"))) v->atualiza();
}

// Returns false when a field refuses its text, and the caller must then not post. With no
// VinculoCampos there is nothing to write, which counts as success.
bool TFrmFundos::gravaEdits() {
    auto* v = findChild<VinculoCampos*>(QStringLiteral("CamposFundos"));
    return !v || v->gravaPendentes();
}

// Starts in view mode with a freshly read list. The command text is the one set in the
// constructor, so the same query runs each time.
void TFrmFundos::FormShow() {
    modoConsulta();
    reabreLista(CdsFundos, CdsFundos.commandText());
}

void TFrmFundos::BitBtn1Click() {
    // The explanatory sheet first.
    report::Report ajuda(DefinicaoAjudaFundos());
    imprimeRelatorio(dm_, ajuda);
    // The list may be closed if its last opening failed. A new record needs it open, so a failed
    // reopening ends here, before edit mode is entered.
    if (!CdsFundos.active() && !reabreLista(CdsFundos, CdsFundos.commandText())) return;
    modoEdicao();
    static_cast<QTabWidget*>(PG)->setCurrentIndex(0);
    CdsFundos.append();
    carregaEdits();
    DBCODIGO->setFocus();
}

// With the list closed or empty there is no record to change, and the form stays in view mode.
void TFrmFundos::btnalterarClick() {
    if (!CdsFundos.active() || CdsFundos.isEmpty()) return;
    modoEdicao();
    CdsFundos.edit();
    carregaEdits();
}

// Saves in a fixed order: check the required edits, write them to the record, post it to the
// cache, apply the cache in a transaction, commit. View mode returns only after the commit.
void TFrmFundos::btnOKClick() {
    struct Exigido {
        QLineEdit* edit;
        const char* mensagem;
    };
    // Checked in this order, stopping at the first empty one. With code "01" and a short name of
    // only spaces, the second message appears and the focus goes to DBNOMEREDUZIDO; the full name
    // is not looked at yet.
    for (const Exigido& x : {Exigido{DBCODIGO, "Digite o código do Fundo!"},
                             Exigido{DBNOMEREDUZIDO, "Digite o nome Reduzido do Fundo!"},
                             Exigido{DBNOME, "Digite o nome do Fundo!"}}) {
        if (x.edit->text().trimmed().isEmpty()) {
            ui::Dialogs::current().message(QStringLiteral("Aviso"), QString::fromUtf8(x.mensagem),
                                           ui::DlgType::Information, ui::mbOK);
            static_cast<QTabWidget*>(PG)->setCurrentIndex(0);
            x.edit->setFocus();
            return;
        }
    }
    db::Connection& conexao = dm_.Conexao;
    bool ok = false;
    try {
        // A typed text the fund's fields refuse is told and kept for correction.
        if (!gravaEdits()) return;
        // Posting is valid only from the edit or insert state, and only a posted record is among
        // the changes applied below.
        if (CdsFundos.state() == ds::DatasetState::Edit || CdsFundos.state() == ds::DatasetState::Insert)
            CdsFundos.post();
        // A transaction already open on the shared connection is joined, not started twice.
        if (!conexao.inTransaction()) conexao.startTransaction();
        // Zero is the only result taken as success. Any other value goes the same way as an
        // exception, through the failure branch below.
        ok = AplicaComMotivo(CdsFundos, 0) == 0;
    } catch (const std::exception& e) {
        MotivoGravacao = motivoDe(e);
        ok = false;
    }
    if (!ok) {
        // The record still being edited is cancelled first, then the posted changes waiting in the
        // cache. Otherwise the refused row would be sent again with the next save.
        if (CdsFundos.state() == ds::DatasetState::Edit || CdsFundos.state() == ds::DatasetState::Insert)
            CdsFundos.cancel();
        CdsFundos.cancelUpdates();
        ui::Dialogs::current().message(QStringLiteral("Erro"),
                                       msg_registro::ComMotivo(QStringLiteral("Erro ao Gravar os Dados!")),
                                       ui::DlgType::Error, ui::mbOK);
        if (conexao.inTransaction()) conexao.rollback();
        return;
    }
    if (conexao.inTransaction()) conexao.commit();
    modoConsulta();
}

// Undoes each stage a change may have reached: the record still being typed, the changes posted
// but not applied, and the open transaction. Each step has its own test, so the method also works
// when nothing was changed.
void TFrmFundos::btncancelClick() {
    if (CdsFundos.state() == ds::DatasetState::Edit || CdsFundos.state() == ds::DatasetState::Insert)
        CdsFundos.cancel();
    if (CdsFundos.active() && CdsFundos.changeCount() > 0) CdsFundos.cancelUpdates();
    if (dm_.Conexao.inTransaction()) dm_.Conexao.rollback();
    modoConsulta();
}

// Deletes the current row after a confirmation; any answer other than Yes leaves everything as it
// was.
void TFrmFundos::BitBtn3Click() {
    if (!CdsFundos.active() || CdsFundos.isEmpty()) return;
    if (ui::Dialogs::current().message(QStringLiteral("Aviso"),
                                       QStringLiteral("Deseja excluir esse Empresa ?"),
                                       ui::DlgType::Confirmation, ui::mbYesNo) != ui::mrYes)
        return;
    db::Connection& conexao = dm_.Conexao;
    bool ok = false;
    try {
        // Removes the row from the cache only. The table changes when the deletion is applied two
        // steps below.
        CdsFundos.deleteRecord();
        if (!conexao.inTransaction()) conexao.startTransaction();
        ok = AplicaComMotivo(CdsFundos, 0) == 0;
    } catch (const std::exception& e) {
        MotivoGravacao = motivoDe(e);
        ok = false;
    }
    if (!ok) {
        // Rolled back before the message, so the transaction does not stay open while the box
        // waits for the user.
        if (conexao.inTransaction()) conexao.rollback();
        ui::Dialogs::current().message(QStringLiteral("Atenção"),
                                       QStringLiteral("Atenção: O seguinte erro ocorreu: \n\n") +
                                           MotivoGravacao + QStringLiteral("\n\nOperação Cancelada !!!"),
                                       ui::DlgType::Warning, ui::mbOK);
        // The row is already gone from the cache although the table still has it; reading the list
        // again brings it back to the grid.
        reabreLista(CdsFundos, CdsFundos.commandText());
        return;
    }
    conexao.commit();
}

// Prints the whole table: takes a general annex definition, adapts its titles, header and footer,
// and runs it over cdsImprimir. The edits and the grid play no part, so an unsaved record does not
// appear.
void TFrmFundos::BitBtn4Click() {
    const LeituraRelatorio leitura(dm_);
    QString cliente, exercicio;
    try {
        // Closed and opened again to read current values. They are copied into strings, so the
        // dataset can close before the report is built.
        dm_.CdsCliente.close();
        dm_.CdsCliente.open();
        cliente = dm_.CdsCliente.fieldByName(QStringLiteral("CLNT1")).asString();
        exercicio = dm_.CdsCliente.fieldByName(QStringLiteral("MEXER")).asString();
        dm_.CdsCliente.close();
        cdsImprimir.close();
        cdsImprimir.open();
    } catch (const std::exception& e) {
        AppException(e);
        return;
    }
    LayoutAnexo layout;
    layout.nome = QStringLiteral("RELATORIO");
    layout.pipeline = QStringLiteral("cdsImprimir");
    layout.coresAlternadas = false;
    layout.rotuloTotal.clear();
    auto coluna = [](const QString& titulo, const QString& campo, double largura) {
        ColunaAnexo c;
        c.titulo = titulo;
        c.campo = campo;
        c.largura = largura;
        return c;
    };
    layout.colunas = {coluna(QStringLiteral("FUNDO"), QStringLiteral("FUNDO"), 20),
                      coluna(QStringLiteral("Nome Abreviado"), QStringLiteral("NOMEABREVIADO"), 60),
                      coluna(QStringLiteral("Nome"), QStringLiteral("NOMEFUNDO"), 120)};
    report::ReportDef def = DefinicaoAnexo(layout);
    def.title = QStringLiteral("FUNDOS ESPECIAIS");
    // A std::function and not a plain lambda, because it calls itself: elements can hold children,
    // and the titles may lie at any depth.
    std::function<void(std::vector<report::ElementDef>&)> ajusta =
        [&](std::vector<report::ElementDef>& lista) {
            for (report::ElementDef& e : lista) {
                if (e.name == QLatin1String("ppTitulo1")) e.text = QStringLiteral("FUNDOS ESPECIAIS");
                if (e.name == QLatin1String("ppTitulo3")) {
                    e.text = QStringLiteral("ORÇAMENTO PROGRAMA - EXERCÍCIO DE ") + exercicio;
                    e.visible = true;
                }
                if (e.name == QLatin1String("ppNomeEntidade")) {
                    // The element was bound to a field. Clearing pipeline and field while making
                    // it a label leaves the client's name as fixed text.
                    e.kind = report::ElementKind::Label;
                    e.pipeline.clear();
                    e.field.clear();
                    e.text = cliente;
                }
                ajusta(e.children);
            }
        };
    for (report::BandDef& b : def.bands) ajusta(b.elements);
    // Letter, the page number in the header ("Pag 01"), no print date.
    elementos::retrato(def, report::Paper::Letter);
    // Emptied because the page number is placed in the header instead.
    def.findBand(report::BandKind::PageFooter)->elements.clear();
    report::BandDef& cab = *def.findBand(report::BandKind::PageHeader);
    const double largura = def.page.contentWidth();
    // Starts 31 before the right edge and is 30 wide, which leaves 1 free. The width was read
    // after retrato() set the paper, so it fits the page really used.
    report::ElementDef pagina = elementos::elemento(report::ElementKind::SystemVar,
                                                    QStringLiteral("ppPagina"), largura - 31, 1, 30, 4);
    pagina.systemVar = report::SystemVarKind::PageNumber;
    pagina.text = QStringLiteral("Pag {page:00}");
    pagina.align = report::HAlign::Right;
    pagina.font.size = 7;
    cab.elements.push_back(pagina);
    // The logo, shown when LOGO.MOSTRA is "S".
    const report::ElementDef logo =
        elementos::logo(QStringLiteral("ppDBImage1"), QStringLiteral("ppLogo"), 1, 1, 20, 15);
    cab.elements.push_back(logo);
    try {
        dm_.CdsLogo.close();
        dm_.CdsLogo.open();
    } catch (const std::exception& e) {
        AppException(e);
        return;
    }
    report::Report relatorio(def);
    report::DatasetPipeline dados(cdsImprimir);
    report::DatasetPipeline ppLogo(dm_.CdsLogo);
    // The pipeline names must match those in the definition, so both are taken from layout and
    // logo and not typed again.
    relatorio.setPipeline(layout.pipeline, &dados);
    relatorio.setPipeline(logo.pipeline, &ppLogo);
    elementos::ligaLogo(relatorio.handlers(), logo);
    imprimeRelatorio(dm_, relatorio);
    dm_.CdsLogo.close();
    cdsImprimir.close();
}

// QDialog also sends the closing of its window here. While editing, the first Esc or close only
// cancels the edit and the form stays open; the next one closes it.
void TFrmFundos::reject() {
    if (emEdicao_) {
        btncancelClick();
        return;
    }
    QDialog::reject();
}
