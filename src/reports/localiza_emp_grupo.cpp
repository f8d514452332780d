/*
 * Modal picker of entity groups over one fixed query: the list is reopened each time the dialog is
 * shown, and after accepting, the caller reads the chosen row from CdsLocGrupo, which stays open
 * until the destructor.
 */
#include "reports/localiza_emp_grupo.h"

#include "data/data_module.h"
#include "platform/dataset/dataset_table_model.h"

#include <QDialog>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

using namespace pesquisa;

TFLocalizaEmpGrupo::TFLocalizaEmpGrupo(TDM& dm, QWidget* owner) : QDialog(owner), DspLocGrupo(dm.Conexao) {
    setObjectName(QStringLiteral("FLocalizaEmpGrupo"));
    setWindowTitle(QStringLiteral("Entidades Contábeis Grupo"));
    setModal(true);
    CdsLocGrupo.setProvider(&DspLocGrupo);
    CdsLocGrupo.setCommandText(QStringLiteral("SELECT GRUPO, DESCRICAO FROM TABEMPGRUPO ORDER BY GRUPO"));
    DsLocGrupo = new ds::DatasetTableModel(CdsLocGrupo, this);
    Gridpesquisa = gradeLista(this, DsLocGrupo, QStringLiteral("Gridpesquisa"));
    BtnOk = botao(QStringLiteral("&Ok"), QStringLiteral("BtnOk"), this);
    // Gives Enter a meaning without an event filter: QDialog clicks the default button for an
    // Enter that no child has consumed.
    BtnOk->setDefault(true);
    BtnCancela = botao(QStringLiteral("&Cancela"), QStringLiteral("BtnCancela"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Gridpesquisa, 1);
    layout->addLayout(linhaBotoes({BtnOk, BtnCancela}));
    resize(460, 360);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancela, &QPushButton::clicked, this, &QDialog::reject);
    connect(Gridpesquisa, &QTableView::doubleClicked, this, [this] { GridpesquisaDblClick(); });
}

TFLocalizaEmpGrupo::~TFLocalizaEmpGrupo() {
    // Runs before the members go, since the grid and model are deleted later, by the QWidget base
    // destructor.
    soltaDados(this);
    CdsLocGrupo.close();
}

void TFLocalizaEmpGrupo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // No once-only flag here: each show made by the program reads the groups again, while
    // restoring a minimised window does not.
    if (!event->spontaneous()) FormShow();
}

void TFLocalizaEmpGrupo::FormShow() {
    reabreLista(CdsLocGrupo, CdsLocGrupo.commandText());
}

void TFLocalizaEmpGrupo::GridpesquisaDblClick() {
    accept();
}
