/*
 * Searches a table chosen by the caller and shows the matches in a modal dialog, from which one
 * row is picked. The caller sets the table, the search column and the columns to show before the
 * dialog opens; the search button or Enter in the edit turns these and the typed text into a
 * statement and reopens query1. Enter or a double click in the grid accepts, and the caller then
 * reads the current row of query1. The dataset is a member of the dialog, so that row must be read
 * before the dialog is destroyed.
 */
#include "reports/pesquisa_generica.h"

#include "common/sql_filters.h"
#include "data/data_module.h"
#include "platform/dataset/dataset_table_model.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

using namespace pesquisa;

// Column list, table and search column go into the statement exactly as passed, so they must be
// valid SQL; the typed text passes through Monta_Filtro_Like. Blank text drops the whole WHERE
// part and lists the table, still sorted by the search column.
QString SqlPesquisaGenerica(const QString& mostraCampos, const QString& tabela, const QString& campo,
                            const QString& texto) {
    const QString campos = mostraCampos.isEmpty() ? QStringLiteral(" * ") : mostraCampos;
    const QString t = texto.trimmed();
    QString sql = QStringLiteral("select ") + campos + QStringLiteral(" from ") + tabela;
    if (!t.isEmpty()) sql += QStringLiteral(" where ") + Monta_Filtro_Like(campo, t);
    return sql + QStringLiteral(" order by ") + campo;
}

Tfrmpesquisa::Tfrmpesquisa(TDM& dm, QWidget* owner) : QDialog(owner), dspquery1(dm.Conexao) {
    setObjectName(QStringLiteral("frmpesquisa"));
    setWindowTitle(QStringLiteral("Pesquisa..."));
    setModal(true);
    query1.setProvider(&dspquery1);
    auto* titulo = painelTitulo(QStringLiteral("   PESQUISA..."), this);
    Editnome = new QLineEdit(this);
    Editnome->setObjectName(QStringLiteral("Editnome"));
    btnprocura = botao(QStringLiteral("&Pesquisar"), QStringLiteral("btnprocura"), this);
    dsquery1 = new ds::DatasetTableModel(query1, this);
    gridpesquisa = gradeLista(this, dsquery1, QStringLiteral("gridpesquisa"));
    btnconfirma = botao(QStringLiteral("&Confirmar"), QStringLiteral("btnconfirma"), this);
    btncancel = botao(QStringLiteral("Cancela&r"), QStringLiteral("btncancel"), this);
    auto* pesquisa = new QHBoxLayout;
    pesquisa->addWidget(new QLabel(
        QStringLiteral("Descrição (Pesquisa avançada digite ponto e virgula antes da palavra \";\")"), this));
    pesquisa->addWidget(Editnome, 1);
    pesquisa->addWidget(btnprocura);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addLayout(pesquisa);
    layout->addWidget(gridpesquisa, 1);
    layout->addLayout(linhaBotoes({btnconfirma, btncancel}));
    resize(640, 420);
    connect(btnprocura, &QPushButton::clicked, this, &Tfrmpesquisa::btnprocuraClick);
    connect(btnconfirma, &QPushButton::clicked, this, &QDialog::accept);
    connect(btncancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(gridpesquisa, &QTableView::doubleClicked, this, [this] { gridpesquisaDblClick(); });
    connect(gridpesquisa->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &Tfrmpesquisa::gridpesquisaTitleClick);
    Editnome->installEventFilter(this);
    gridpesquisa->installEventFilter(this);
}

Tfrmpesquisa::~Tfrmpesquisa() {
    // Releases the grid model while query1 still exists; as a child object it would otherwise be
    // deleted after the members.
    soltaDados(this);
    query1.close();
}

void Tfrmpesquisa::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

bool Tfrmpesquisa::eventFilter(QObject* watched, QEvent* event) {
    // Both widgets share this filter. Returning true stops Enter here, so the key is not handled a
    // second time by the edit, the grid or the dialog.
    if (event->type() == QEvent::KeyPress && ehEnter(static_cast<QKeyEvent*>(event))) {
        if (watched == Editnome) {
            btnprocuraClick();
            return true;
        }
        if (watched == gridpesquisa) {
            gridpesquisaKeyPress(QChar(13));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tfrmpesquisa::FormShow() {
    if (MostraCampos.isEmpty()) MostraCampos = QStringLiteral(" * ");
    // With Tag 8 the first search runs on showing, with whatever text Editnome already holds;
    // otherwise the grid waits for the user.
    if (Tag == 8) btnprocuraClick();
}

void Tfrmpesquisa::btnprocuraClick() {
    // Opened with the caller's own list there is no table to search: the list stays as it is.
    if (TABELA.trimmed().isEmpty() || CAMPO.trimmed().isEmpty()) return;
    reabreLista(query1, SqlPesquisaGenerica(MostraCampos, TABELA, CAMPO, Editnome->text()));
    // Moves the focus to the result, so a second Enter confirms the current row instead of
    // searching again.
    gridpesquisa->setFocus();
}

void Tfrmpesquisa::gridpesquisaKeyPress(QChar tecla) {
    if (tecla == QChar(13)) accept();
}

void Tfrmpesquisa::gridpesquisaTitleClick(int coluna) {
    ordenaPorTitulo(dsquery1, coluna);
}

void Tfrmpesquisa::gridpesquisaDblClick() {
    accept();
}
