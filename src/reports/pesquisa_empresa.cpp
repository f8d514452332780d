/*
 * Lets the user pick one entity from a list read from TABEMPRESA. The SQL text is built by a free
 * function, and every load goes through carrega, which reopens the list and then moves to the
 * client's own entity. Showing the dialog or clicking the check box loads the plain list, while
 * the search button or Enter in a field adds the typed conditions. The dialog only accepts or
 * rejects; the chosen entity is the row on which cdsLocEmpresa stands at that moment.
 */
#include "reports/pesquisa_empresa.h"

#include "common/sql_filters.h"
#include "data/data_module.h"
#include "data/error_handler.h"
#include "data/version_routines.h"
#include "platform/dataset/dataset_table_model.h"

#include <QCheckBox>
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

namespace {

// The WHERE is already present, so further conditions can be appended with AND, whether or not
// there are others.
const QString kSemFichasBase = QStringLiteral("select A.EMPRESA, A.NOME from TABEMPRESA A WHERE EMPRESA>=0 ");
const QString kOrdemEmpresa = QStringLiteral(" order by A.NOME ");

}  // namespace

QString SqlPesquisaEmpresa(bool semFichas, bool pesquisa, const QString& empresa, const QString& nome) {
    if (!pesquisa)
        return kSemFichasBase + (semFichas ? QString() : QString::fromLatin1(kCondicaoFichas)) +
               kOrdemEmpresa;
    QStringList condicoes;
    if (!empresa.trimmed().isEmpty()) {
        // Only a number reaches the statement.
        bool ok = false;
        // Surrounding blanks are dropped and the number is written back from its parsed value: "
        // 007 " gives empresa=7. Text such as "12a", or a number too large for qlonglong, gives
        // empresa=-1, which matches nothing beside EMPRESA>=0.
        const qlonglong n = empresa.trimmed().toLongLong(&ok);
        condicoes << QStringLiteral("empresa=") + (ok ? QString::number(n) : QStringLiteral("-1"));
    }
    // The leading ";" leaves the first, prefix part empty, so the typed name is looked for
    // anywhere in NOME.
    if (!nome.trimmed().isEmpty())
        condicoes << Monta_Filtro_Like(QStringLiteral("NOME"), QStringLiteral(";") + nome);
    // mid(5) cuts the five characters of the leading " AND ", because the loop below puts one
    // before each condition.
    if (!semFichas) condicoes << QString::fromLatin1(kCondicaoFichas).mid(5);
    QString sql = kSemFichasBase;
    for (const QString& c : condicoes) sql += QStringLiteral(" AND ") + c;
    return sql + kOrdemEmpresa;
}

// The provider takes its connection from the parameter dm, not from dm_, which is declared last
// and so is not yet bound when the provider is constructed.
TFrmPesquisaEmpresa::TFrmPesquisaEmpresa(TDM& dm, QWidget* owner)
    : QDialog(owner), dspLocEmpresa(dm.Conexao), dm_(dm) {
    setObjectName(QStringLiteral("FrmPesquisaEmpresa"));
    setWindowTitle(QStringLiteral("Pesquisa de Empresas"));
    setModal(true);
    cdsLocEmpresa.setProvider(&dspLocEmpresa);

    LabTitulo = painelTitulo(QStringLiteral("   PESQUISA DE ENTIDADES"), this);
    PanelPesquisa = new QWidget(this);
    PanelPesquisa->setObjectName(QStringLiteral("PanelPesquisa"));
    edempresa = new QLineEdit(PanelPesquisa);
    edempresa->setObjectName(QStringLiteral("edempresa"));
    ednome = new QLineEdit(PanelPesquisa);
    ednome->setObjectName(QStringLiteral("ednome"));
    BtnProcura = botao(QStringLiteral("&Pesquisar"), QStringLiteral("BtnProcura"), PanelPesquisa);
    auto* lp = new QHBoxLayout(PanelPesquisa);
    lp->addWidget(new QLabel(QStringLiteral("Entidade"), PanelPesquisa));
    lp->addWidget(edempresa);
    lp->addWidget(new QLabel(QStringLiteral("Nome"), PanelPesquisa));
    lp->addWidget(ednome, 1);
    lp->addWidget(BtnProcura);

    chsemficha = new QCheckBox(QStringLiteral("Mostrar Entidades sem Fichas"), this);
    chsemficha->setObjectName(QStringLiteral("chsemficha"));

    dsLocEmpresa = new ds::DatasetTableModel(cdsLocEmpresa, this);
    dsLocEmpresa->setColumns({{QStringLiteral("EMPRESA"), QStringLiteral("Entidade"), {}},
                              {QStringLiteral("NOME"), QStringLiteral("Nome"), {}}});
    gridpesquisa = gradeLista(this, dsLocEmpresa, QStringLiteral("gridpesquisa"));

    btnconfirma = botao(QStringLiteral("&Confirmar"), QStringLiteral("btnconfirma"), this);
    btncancel = botao(QStringLiteral("Cancela&r"), QStringLiteral("btncancel"), this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabTitulo);
    layout->addWidget(PanelPesquisa);
    layout->addWidget(chsemficha);
    layout->addWidget(gridpesquisa, 1);
    layout->addLayout(linhaBotoes({btnconfirma, btncancel}));
    resize(560, 420);

    connect(BtnProcura, &QPushButton::clicked, this, &TFrmPesquisaEmpresa::BtnProcuraClick);
    connect(chsemficha, &QCheckBox::clicked, this, &TFrmPesquisaEmpresa::chsemfichaClick);
    connect(btnconfirma, &QPushButton::clicked, this, &QDialog::accept);
    connect(btncancel, &QPushButton::clicked, this, &TFrmPesquisaEmpresa::btncancelClick);
    connect(gridpesquisa, &QTableView::doubleClicked, this, [this] { gridpesquisaDblClick(); });
    connect(gridpesquisa->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TFrmPesquisaEmpresa::gridpesquisaTitleClick);
    edempresa->installEventFilter(this);
    ednome->installEventFilter(this);
    gridpesquisa->installEventFilter(this);
}

// The dataset members are destroyed before the QDialog base deletes its child widgets, so the grid
// model has to be released here, ahead of the dataset it reads.
TFrmPesquisaEmpresa::~TFrmPesquisaEmpresa() {
    soltaDados(this);
    cdsLocEmpresa.close();
}

void TFrmPesquisaEmpresa::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; skipping them keeps the list and its current row.
    if (!event->spontaneous()) FormShow();
}

// Enter is consumed here, so it searches from a field and confirms from the grid without reaching
// QDialog. Keys without printable text, such as the arrows, go on to the grid.
bool TFrmPesquisaEmpresa::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(event);
        if ((watched == edempresa || watched == ednome) && ehEnter(tecla)) {
            BtnProcuraClick();
            return true;
        }
        if (watched == gridpesquisa) {
            if (ehEnter(tecla)) {
                accept();
                return true;
            }
            if (!tecla->text().isEmpty() && tecla->text()[0].isPrint()) {
                gridpesquisaKeyPress(tecla->text()[0]);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// If the list can't be opened, the positioning is skipped. An error while reading the client is
// reported separately and leaves the loaded list in place.
void TFrmPesquisaEmpresa::carrega(const QString& sql) {
    if (!reabreLista(cdsLocEmpresa, sql)) return;
    // Positioned on the client's main entity.
    try {
        if (!dm_.CdsCliente.active()) dm_.CdsCliente.open();
        const QString empresa = dm_.CdsCliente.fieldByName(QStringLiteral("EMPRESA")).asString().trimmed();
        if (!empresa.isEmpty()) cdsLocEmpresa.locate(QStringLiteral("EMPRESA"), empresa.toInt());
    } catch (const std::exception& e) {
        AppException(e);
    }
}

void TFrmPesquisaEmpresa::FormShow() {
    setWindowTitle(QStringLiteral("Contas (") + VersaoPrograma() + QLatin1Char(')'));
    carrega(SqlPesquisaEmpresa(chsemficha->isChecked()));
    // The search fields appear from 13 rows on; 12 or fewer hide them. This is decided only here,
    // so a later search with few results doesn't take the fields away.
    PanelPesquisa->setVisible(cdsLocEmpresa.active() && cdsLocEmpresa.recordCount() > 12);
}

void TFrmPesquisaEmpresa::BtnProcuraClick() {
    carrega(SqlPesquisaEmpresa(chsemficha->isChecked(), true, edempresa->text(), ednome->text()));
    // With the focus on the grid, a second Enter confirms the current row.
    gridpesquisa->setFocus();
}

// The texts in the search fields play no part here: the full list is loaded again, with or without
// the budget condition.
void TFrmPesquisaEmpresa::chsemfichaClick() {
    carrega(SqlPesquisaEmpresa(chsemficha->isChecked()));
}

void TFrmPesquisaEmpresa::gridpesquisaKeyPress(QChar tecla) {
    if (!cdsLocEmpresa.active()) return;
    cdsLocEmpresa.setIndexFieldNames(QStringLiteral("NOME"));
    cdsLocEmpresa.locate(QStringLiteral("NOME"), QString(tecla), {true, true});
}

void TFrmPesquisaEmpresa::gridpesquisaTitleClick(int coluna) {
    ordenaPorTitulo(dsLocEmpresa, coluna);
}

void TFrmPesquisaEmpresa::gridpesquisaDblClick() {
    accept();
}

void TFrmPesquisaEmpresa::btncancelClick() {
    reject();
}
