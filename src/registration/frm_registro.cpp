/*
 * Drives a list-and-edit form over one client dataset through two modes. BtnIncluirClick and
 * BtnAlterarClick switch to edit mode and put the dataset in insert or edit state;
 * BtnConfirmaClick runs the checks, moves the bound controls into the record and saves through
 * GravaAlteracoes, returning to browse mode after a save without errors. BtnFecharClick closes the
 * form or undoes the edit, depending on emEdicao_. That flag and the dataset's own state are
 * separate: after a refused save the row is already posted while the form is still in edit mode.
 */
#include "registration/frm_registro.h"

#include "common/edit_mode.h"
#include "common/ordena_coluna.h"
#include "common/routines.h"
#include "controls/ev_xp_style.h"
#include "data/data_module.h"
#include "platform/dataset/dataset_table_model.h"
#include "platform/widgets/dialogs.h"
#include "registration/aparencia_grade.h"
#include "registration/comum_telas.h"
#include "registration/entidade.h"
#include "registration/gravacao.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

TFrmRegistro::TFrmRegistro(TDM& dm, ds::ClientDataset& dados, QWidget* owner)
    : QDialog(owner), Campos(dados), dm_(&dm), dados_(&dados) {
    controls::ColocaEvXPStyle(this);
    DsDados = new ds::DatasetTableModel(dados, this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    ConfiguraGradeLista(DBGrid1, DsDados);
    PintaGrade(DBGrid1, DsDados, CoresGrade::Registro());
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setSectionsClickable(true);

    PanelEdicao = new QWidget(this);
    PanelEdicao->setObjectName(QStringLiteral("PanelEdicao"));
    LayoutEdicao = new QFormLayout(PanelEdicao);

    BtnIncluir = BotaoNomeado(this, "BtnIncluir", QStringLiteral("&Incluir"), 0);
    BtnAlterar = BotaoNomeado(this, "BtnAlterar", QStringLiteral("&Alterar"), 0);
    BtnExcluir = BotaoNomeado(this, "BtnExcluir", QStringLiteral("&Excluir"), 0);
    BtnConfirma = BotaoNomeado(this, "BtnConfirma", QStringLiteral("C&onfirmar"), 2);
    // The form is built in browse terms, with nothing to confirm until modoEdicao runs.
    BtnConfirma->setEnabled(false);
    BtnFechar = BotaoNomeado(this, "BtnFechar", QStringLiteral("Fechar"), 2);

    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {BtnIncluir, BtnAlterar, BtnExcluir, BtnConfirma}) botoes->addWidget(b);
    botoes->addStretch();
    botoes->addWidget(BtnFechar);
    // Derived screens reach this layout through layout() and insert widgets by position: index 0
    // for a title, count() - 1 for a panel just above the button row. The button row must
    // therefore stay the last item, and the layout must stay a QVBoxLayout.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(PanelEdicao);
    layout->addLayout(botoes);

    connect(BtnIncluir, &QPushButton::clicked, this, &TFrmRegistro::BtnIncluirClick);
    connect(BtnAlterar, &QPushButton::clicked, this, &TFrmRegistro::BtnAlterarClick);
    connect(BtnExcluir, &QPushButton::clicked, this, &TFrmRegistro::BtnExcluirClick);
    connect(BtnConfirma, &QPushButton::clicked, this, &TFrmRegistro::BtnConfirmaClick);
    connect(BtnFechar, &QPushButton::clicked, this, &TFrmRegistro::BtnFecharClick);
    // DBGrid1DblClick clicks Alterar.
    connect(DBGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) BtnAlterar->click();
    });
    // DBGrid1TitleClick: data fields other than blobs and memos sort a list that is not empty.
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) {
        if (!dados_->active() || dados_->isEmpty()) return;
        const int campo = DsDados->fieldIndexOfColumn(coluna);
        // A negative index means that the clicked column has no dataset field behind it, so there
        // is nothing to sort by.
        if (campo < 0) return;
        const ds::Field& f = dados_->field(campo);
        if (f.fieldKind() != ds::FieldKind::Data || f.dataType() == ds::FieldType::Blob ||
            f.dataType() == ds::FieldType::Memo)
            return;
        OrdenaColuna(DBGrid1, coluna);
    });
}

TFrmRegistro::~TFrmRegistro() = default;

void TFrmRegistro::adicionaObrigatorio(QWidget* controle, const QString& rotulo) {
    adicionaObrigatorioMensagem(controle, msg_registro::CampoObrigatorio(rotulo), false);
}

void TFrmRegistro::adicionaObrigatorioData(QLineEdit* controle, const QString& rotulo) {
    adicionaObrigatorioMensagem(controle, msg_registro::CampoObrigatorio(rotulo), true);
}

void TFrmRegistro::adicionaObrigatorioMensagem(QWidget* controle, const QString& mensagem, bool data) {
    obrigatorios_.push_back({controle, mensagem, data});
}

void TFrmRegistro::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (exibicao_.primeira(event)) carrega();
}

void TFrmRegistro::abreDados() {
    dados_->close();
    dados_->open();
}

// Fechar is enabled after Desabilita_Edicao has gone over the form, so the way out stays usable
// whatever that call does to the button. The bound controls are refreshed last, from the row the
// dataset stands on by then.
void TFrmRegistro::modoNavegacao() {
    Desabilita_Edicao(this);
    BtnFechar->setEnabled(true);
    BtnFechar->setText(QStringLiteral("Fechar"));
    emEdicao_ = false;
    Campos.atualiza();
}

void TFrmRegistro::modoEdicao() {
    Habilita_Edicao(this);
    BtnFechar->setEnabled(true);
    BtnFechar->setText(QStringLiteral("Cancelar"));
    emEdicao_ = true;
}

void TFrmRegistro::FormShow() {
    modoNavegacao();
    abreDados();
}

// The mode changes before the append, and Campos.atualiza comes after it so that the controls show
// the new row and not the one selected before.
void TFrmRegistro::BtnIncluirClick() {
    modoEdicao();
    dados_->append();
    Campos.atualiza();
    if (PrimeiroControle) PrimeiroControle->setFocus();
}

void TFrmRegistro::BtnAlterarClick() {
    if (!dados_->active() || dados_->isEmpty()) {
        ui::Dialogs::current().warning(msg_registro::Atencao, msg_registro::SemRegistroAlterar, this);
        return;
    }
    modoEdicao();
    dados_->edit();
    Campos.atualiza();
    if (PrimeiroControle) PrimeiroControle->setFocus();
}

void TFrmRegistro::BtnExcluirClick() {
    if (!dados_->active() || dados_->isEmpty()) {
        ui::Dialogs::current().warning(msg_registro::Atencao, msg_registro::SemRegistroExcluir, this);
        return;
    }
    if (!ui::Dialogs::current().question(msg_registro::Atencao, msg_registro::ConfirmaExcluir, true, this))
        return;
    // On failure ExcluiRegistro has already rolled back and restored the row in the dataset, so
    // only the message is left to do here.
    if (ExcluiRegistro(dm_->Conexao, *dados_, LimiteErrosExclusao) != 0)
        ui::Dialogs::current().error(msg_registro::Erro, msg_registro::ComMotivo(msg_registro::ErroExcluir),
                                     this);
}

// Checks in the order of registration and stops at the first blank control, so one message is
// shown at a time and the focus goes to its cause. A date whose text is just its separators, such
// as "  /  /    ", has no digit and counts as blank.
bool TFrmRegistro::camposObrigatorios() {
    for (const Obrigatorio& o : obrigatorios_) {
        const QString texto = TextoDe(o.controle);
        const bool falta = o.data ? SoNumeros(texto).trimmed().isEmpty() : EstaVazio(texto);
        if (falta) {
            ui::Dialogs::current().warning(msg_registro::Atencao, o.mensagem, this);
            o.controle->setFocus();
            return false;
        }
    }
    return true;
}

// The checks run from cheap to specific, and the controls are written to the dataset before
// GravaAlteracoes posts it. Each early return leaves the form in edit mode with what was typed,
// ready for another try.
void TFrmRegistro::BtnConfirmaClick() {
    if (!camposObrigatorios() || !ConfereEntidades(this) || !validaRegistro()) return;
    if (!Campos.gravaPendentes()) return;
    if (GravaAlteracoes(dm_->Conexao, *dados_, LimiteErrosGravacao) != 0) {
        ui::Dialogs::current().error(msg_registro::Erro, msg_registro::ComMotivo(msg_registro::ErroGravar),
                                     this);
        return;
    }
    aposGravar();
    modoNavegacao();
}

void TFrmRegistro::BtnFecharClick() {
    if (!emEdicao_) {
        QDialog::reject();
        return;
    }
    // Cancel: the pending insert or edit and whatever an earlier failed save left in the log.
    if (dados_->state() == ds::DatasetState::Edit || dados_->state() == ds::DatasetState::Insert)
        dados_->cancel();
    // A refused save has already posted the row, so the dataset is back in browse state and
    // cancel() above does not apply to it; the change then sits in the log and is dropped here.
    if (dados_->active() && dados_->changeCount() > 0) dados_->cancelUpdates();
    if (dm_->Conexao.inTransaction()) dm_->Conexao.rollback();
    modoNavegacao();
}

// BtnFecharClick closes with QDialog::reject and not with reject(), which would come back here
// without end.
void TFrmRegistro::reject() {
    BtnFecharClick();
}
