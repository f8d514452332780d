/*
 * Shows one dataset in an editable grid, optionally narrowed by an entity combo and a month combo,
 * and writes the pending changes together on confirmation. The constructor builds the combos only
 * when the options ask for them, so a null combo pointer means that filter does not exist. The
 * first show fills the combos and runs the query; each later combo change rebuilds the command and
 * reopens the dataset. Rows refused by a save stay pending for another try, and closing the dialog
 * discards what was not written.
 */
#include "registration/frm_configuracao_grade.h"

#include "common/ordena_coluna.h"
#include "data/data_module.h"
#include "data/error_handler.h"
#include "platform/dataset/dataset_table_model.h"
#include "platform/widgets/dialogs.h"
#include "registration/aparencia_grade.h"
#include "registration/comum_telas.h"
#include "registration/entidade.h"
#include "registration/gravacao.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

TFrmConfiguracaoGrade::TFrmConfiguracaoGrade(TDM& dm, ds::ClientDataset& dados, const Opcoes& opcoes,
                                             QWidget* owner)
    : QDialog(owner), dm_(&dm), dados_(&dados), opcoes_(opcoes) {
    auto* topo = new QHBoxLayout;
    if (opcoes.comboEntidade) {
        ComboEntidade = new QComboBox(this);
        ComboEntidade->setObjectName(QStringLiteral("ComboEntidade"));
        // The combos start disabled and are enabled at the end of FormShow, once they are filled
        // and the first query has run.
        ComboEntidade->setEnabled(false);
        ComboEntidade->setMinimumWidth(320);
        topo->addWidget(new QLabel(QStringLiteral("Entidade:"), this));
        topo->addWidget(ComboEntidade);
        connect(ComboEntidade, &QComboBox::currentIndexChanged, this, [this] { ComboChange(); });
    }
    if (opcoes.comboMes) {
        ComboMes = new QComboBox(this);
        ComboMes->setObjectName(QStringLiteral("ComboMes"));
        ComboMes->setEnabled(false);
        topo->addWidget(new QLabel(QStringLiteral("Mês:"), this));
        topo->addWidget(ComboMes);
        connect(ComboMes, &QComboBox::currentIndexChanged, this, [this] { ComboChange(); });
    }
    topo->addStretch();

    DsDados = new ds::DatasetTableModel(dados, this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(DsDados);
    AvisaRecusaGrade(DBGrid1, DsDados);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    PintaGrade(DBGrid1, DsDados, CoresGrade::Registro());
    // Connected after setModel, because that call gives the view a new selection model and a
    // connection to the earlier one would be lost. The handler makes the dataset follow the grid's
    // current row, and the comparison skips the move when both already agree.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual) {
                if (atual.isValid() && DsDados->currentRow() != atual.row())
                    DsDados->setCurrentRow(atual.row());
            });
    // The grid receives its keys itself, so the dialog sees them first only through this filter.
    DBGrid1->installEventFilter(this);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) {
        const int campo = DsDados->fieldIndexOfColumn(coluna);
        // Lookup fields of other datasets do not sort.
        if (campo < 0 || dados_->field(campo).fieldKind() == ds::FieldKind::Lookup) return;
        OrdenaColuna(DBGrid1, coluna);
    });

    BtnConfirma = BotaoNomeado(this, "BtnConfirma", opcoes.legendaGravar);
    BtnFechar = BotaoNomeado(this, "BtnFechar", QStringLiteral("&Fechar"));
    auto* botoes = LinhaBotoes({BtnConfirma, BtnFechar});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(topo);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(botoes);

    connect(BtnConfirma, &QPushButton::clicked, this, &TFrmConfiguracaoGrade::BtnConfirmaClick);
    connect(BtnFechar, &QPushButton::clicked, this, &TFrmConfiguracaoGrade::BtnFecharClick);

    // Refused rows stay pending; the save's one box tells the reason of the first.
    dados.onReconcileError = [](ds::ClientDataset&, const ds::ReconcileInfo&) {
        return ds::ReconcileAction::Skip;
    };
}

// The dataset outlives the dialog, so the callback installed by the constructor is taken off
// again.
TFrmConfiguracaoGrade::~TFrmConfiguracaoGrade() {
    dados_->onReconcileError = nullptr;
}

void TFrmConfiguracaoGrade::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (exibicao_.primeira(event)) carrega();
}

// ComboChange is called explicitly so that the query runs even when there are no combos or filling
// them changed no selection. The notice about preselected choices appears only if at least one
// combo exists to hold them.
void TFrmConfiguracaoGrade::FormShow() {
    if (ComboEntidade) PreencheComboEntidade(*dm_, ComboEntidade, opcoes_.preseleciona);
    if (ComboMes) PreencheComboMes(ComboMes, opcoes_.preseleciona);
    if (opcoes_.preseleciona && (ComboEntidade || ComboMes)) AvisaEscolhasExportacao(this);
    ComboChange();
    if (ComboEntidade) ComboEntidade->setEnabled(true);
    if (ComboMes) ComboMes->setEnabled(true);
}

// Joins SqlBase, the entity condition, the month condition and the order, in that sequence. Only
// the order gets a space here, so each condition must bring its own leading space and connective.
// An empty month adds no condition, which leaves the rows of all months in.
QString TFrmConfiguracaoGrade::comandoAtual() const {
    QString sql = SqlBase;
    if (ComboEntidade) sql += CondicaoEntidade(ComboEntidade, AliasTabela);
    if (ComboMes) {
        const QString mes = MesDoCombo(ComboMes);
        if (!mes.isEmpty()) sql += condicaoMes(mes);
    }
    return sql + QStringLiteral(" ") + OrderBy;
}

// The dataset is closed while its command changes, and the cursor starts on the first row of the
// new result.
void TFrmConfiguracaoGrade::ComboChange() {
    dados_->close();
    dados_->setCommandText(comandoAtual());
    dados_->open();
    dados_->first();
}

// Any result other than zero means that some rows were not written: the user gets a single box and
// the dialog stays open with those rows pending. The success message and aposGravar run only when
// nothing was refused.
void TFrmConfiguracaoGrade::BtnConfirmaClick() {
    if (GravaAlteracoes(dm_->Conexao, *dados_, LimiteErrosGravacao) != 0) {
        ui::Dialogs::current().error(msg_registro::Erro, msg_registro::ComMotivo(msg_registro::ErroGravar),
                                     this);
        return;
    }
    ui::Dialogs::current().information(QString(), MensagemSucesso, this);
    aposGravar();
}

void TFrmConfiguracaoGrade::BtnFecharClick() {
    close();
}

// The order matters: cancel ends the row still being edited, cancelUpdates drops the rows posted
// but not saved, and only then does the dataset close. An inactive dataset skips all three.
void TFrmConfiguracaoGrade::done(int resultado) {
    if (dados_->active()) {
        if (dados_->state() != ds::DatasetState::Browse) dados_->cancel();
        dados_->cancelUpdates();
        dados_->close();
    }
    QDialog::done(resultado);
}

// When teclaGrade reports a key as handled, returning true keeps it from the grid; other keys and
// events follow their normal path.
bool TFrmConfiguracaoGrade::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress && teclaGrade(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}
