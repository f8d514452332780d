/*
 * Builds LIKE searches over the thirteen budget-classification tables and shows their rows in a
 * modal picker. Tag picks the table and how a typed code is cut into its key columns. A key
 * released in either edit goes through the event filter to its KeyUp handler, which clears the
 * other edit, builds the statement, stores it as the command of cdsLocaliza and reopens the list.
 * Ok, a double click or Enter in the grid accepts the dialog with cdsLocaliza still open, so the
 * caller can read the chosen row. Tag must be set before the first search.
 */
#include "reports/localiza_despesa.h"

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

#include <vector>

using namespace pesquisa;

namespace {

// One key column and the slice of the typed code compared with it; tamanho is ignored when inicio
// is 0.
struct ParteCodigo {
    const char* coluna;
    int inicio;  // 1-based; 0: the whole code
    int tamanho;
};
struct DefinicaoTag {
    const char* tabela;
    const char* ordem;
    std::vector<ParteCodigo> partes;
};

// Row n of the table belongs to Tag n, so reordering or inserting rows changes what the callers'
// Tags mean. The table is static, which keeps the returned pointer valid after the call; a Tag
// outside 1 to 13, such as the default 0, gives nullptr.
const DefinicaoTag* definicaoTag(int tag) {
    static const std::vector<DefinicaoTag> tabela = {
        {"TABPODER", " order by poder", {{"poder", 0, 0}}},
        {"TABORGAO", " order by poder, orgao", {{"poder", 1, 2}, {"orgao", 3, 2}}},
        {"TABUNIDADE",
         " order by poder, orgao, unidade",
         {{"poder", 1, 2}, {"orgao", 3, 2}, {"unidade", 5, 2}}},
        {"TABFUNCAO", " order by funcao", {{"funcao", 0, 0}}},
        {"TABSUBFUNCAO", " order by subfuncao", {{"subfuncao", 0, 0}}},
        {"TABPROGRAMA", " order by programa", {{"programa", 0, 0}}},
        {"TABPROJATIV", " order by projativ", {{"projativ", 0, 0}}},
        {"TABACAO", " order by projativ, acao", {{"projativ", 1, 4}, {"acao", 6, 4}}},
        {"TABCATEGORIA", " order by categoria", {{"categoria", 0, 0}}},
        {"TABGRUPO", " order by grupo", {{"grupo", 0, 0}}},
        {"TABMODALIDADE", " order by modalidade", {{"modalidade", 0, 0}}},
        {"TABELEMENTO", " order by elemento", {{"elemento", 0, 0}}},
        {"TABCATEC",
         " order by categoria, grupo, modalidade, elemento, desdobro",
         {{"categoria", 1, 1},
          {"grupo", 3, 1},
          {"modalidade", 5, 2},
          {"elemento", 8, 2},
          {"desdobro", 11, 2}}},
    };
    if (tag < 1 || tag > int(tabela.size())) return nullptr;
    return &tabela[size_t(tag - 1)];
}

}  // namespace

std::optional<QString> SqlCodigoDespesa(int tag, const QString& codigo) {
    const DefinicaoTag* d = definicaoTag(tag);
    if (!d) return std::nullopt;
    const QString texto = codigo.trimmed();
    QString sql =
        QStringLiteral("select * from ") + QString::fromLatin1(d->tabela) + QStringLiteral(" where ");
    bool primeira = true;
    for (const ParteCodigo& p : d->partes) {
        // Positions count the separators: for Tag 13, "3.1.90.11.01" is cut into 3, 1, 90, 11 and
        // 01. A text too short for a slice gives an empty part, and the condition becomes like
        // '%', which holds for any non-null value.
        const QString parte = aspas(p.inicio == 0 ? texto : texto.mid(p.inicio - 1, p.tamanho));
        if (!primeira) sql += QStringLiteral(" and ");
        sql += QString::fromLatin1(p.coluna) + QStringLiteral(" like '") + parte + QStringLiteral("%'");
        primeira = false;
    }
    return sql + QString::fromLatin1(d->ordem);
}

// Shares table and order with the code search, but tests the single column NOME whatever the Tag.
std::optional<QString> SqlNomeDespesa(int tag, const QString& nome) {
    const DefinicaoTag* d = definicaoTag(tag);
    if (!d) return std::nullopt;
    return QStringLiteral("select * from ") + QString::fromLatin1(d->tabela) + QStringLiteral(" where ") +
           FiltroPalavras(QStringLiteral("NOME"), nome.trimmed()) + QString::fromLatin1(d->ordem);
}

TFrmLocalizadespesa::TFrmLocalizadespesa(TDM& dm, QWidget* owner) : QDialog(owner), dspLocaliza(dm.Conexao) {
    setObjectName(QStringLiteral("FrmLocalizadespesa"));
    setWindowTitle(QStringLiteral("Localizar..."));
    setModal(true);
    cdsLocaliza.setProvider(&dspLocaliza);

    editcodigo = new QLineEdit(this);
    editcodigo->setObjectName(QStringLiteral("editcodigo"));
    editcodigo->setInputMask(QStringLiteral("9999.99.99.99;_"));
    editnome = new QLineEdit(this);
    editnome->setObjectName(QStringLiteral("editnome"));
    dsLocaliza = new ds::DatasetTableModel(cdsLocaliza, this);
    Gridpesquisa = gradeLista(this, dsLocaliza, QStringLiteral("Gridpesquisa"), false);
    BtnPrimeiro = botao(QStringLiteral("|<"), QStringLiteral("BtnPrimeiro"), this);
    BtnAnterior = botao(QStringLiteral("<"), QStringLiteral("BtnAnterior"), this);
    BtnProximo = botao(QStringLiteral(">"), QStringLiteral("BtnProximo"), this);
    BtnUltimo = botao(QStringLiteral(">|"), QStringLiteral("BtnUltimo"), this);
    BtnOk = botao(QStringLiteral("&Ok"), QStringLiteral("BtnOk"), this);
    BtnCancela = botao(QStringLiteral("&Cancela"), QStringLiteral("BtnCancela"), this);

    auto* pesquisa = new QHBoxLayout;
    pesquisa->addWidget(new QLabel(QStringLiteral("Código"), this));
    pesquisa->addWidget(editcodigo);
    pesquisa->addWidget(new QLabel(QStringLiteral("Nome"), this));
    pesquisa->addWidget(editnome, 1);
    auto* navegacao = new QHBoxLayout;
    for (QPushButton* b : {BtnPrimeiro, BtnAnterior, BtnProximo, BtnUltimo}) navegacao->addWidget(b);
    navegacao->addStretch();
    navegacao->addWidget(BtnOk);
    navegacao->addWidget(BtnCancela);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pesquisa);
    layout->addWidget(Gridpesquisa, 1);
    layout->addLayout(navegacao);
    resize(640, 420);

    // Makes a slot from a ClientDataset step; the active test matters because the list stays
    // closed until a command has been set and opened.
    auto navega = [this](void (ds::ClientDataset::*passo)()) {
        return [this, passo] {
            if (cdsLocaliza.active()) (cdsLocaliza.*passo)();
        };
    };
    connect(BtnPrimeiro, &QPushButton::clicked, this, navega(&ds::ClientDataset::first));
    connect(BtnAnterior, &QPushButton::clicked, this, navega(&ds::ClientDataset::prior));
    connect(BtnProximo, &QPushButton::clicked, this, navega(&ds::ClientDataset::next));
    connect(BtnUltimo, &QPushButton::clicked, this, navega(&ds::ClientDataset::last));
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancela, &QPushButton::clicked, this, &QDialog::reject);
    connect(Gridpesquisa, &QTableView::doubleClicked, this, [this] { GridpesquisaDblClick(); });
    connect(Gridpesquisa->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TFrmLocalizadespesa::GridpesquisaTitleClick);
    editcodigo->installEventFilter(this);
    editnome->installEventFilter(this);
    Gridpesquisa->installEventFilter(this);
}

// The child grid and model are deleted by the QWidget base destructor, after the dataset members
// are already gone, so soltaDados has to run here, while cdsLocaliza still exists.
TFrmLocalizadespesa::~TFrmLocalizadespesa() {
    soltaDados(this);
    cdsLocaliza.close();
}

void TFrmLocalizadespesa::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs FormActivate once per dialog object: spontaneous shows come from the window system, and
    // ativado_ keeps a later show from rerunning the command.
    if (!event->spontaneous() && !ativado_) {
        ativado_ = true;
        FormActivate();
    }
}

bool TFrmLocalizadespesa::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* tecla = static_cast<QKeyEvent*>(event);
        if (watched == editcodigo || watched == editnome) {
            // Enter is swallowed on press and on release, so it neither reaches the dialog's
            // default-button handling nor starts a search.
            if (ehEnter(tecla)) {
                if (event->type() == QEvent::KeyPress) Gridpesquisa->setFocus();
                return true;
            }
            // Holding a key down sends auto-repeat releases; skipping them leaves one query for
            // the final release.
            if (event->type() == QEvent::KeyRelease && !tecla->isAutoRepeat()) {
                if (watched == editcodigo)
                    EditcodigoKeyUp();
                else
                    EditnomeKeyUp();
            }
        } else if (watched == Gridpesquisa && event->type() == QEvent::KeyPress && ehEnter(tecla)) {
            GridpesquisaKeyPress(QChar(13));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmLocalizadespesa::reabre(const QString& sql) {
    reabreLista(cdsLocaliza, sql);
}

void TFrmLocalizadespesa::FormActivate() {
    if (cdsLocaliza.commandText().trimmed().isEmpty()) return;
    reabre(cdsLocaliza.commandText());
}

void TFrmLocalizadespesa::EditcodigoKeyUp() {
    cdsLocaliza.close();
    QString texto = editcodigo->text();
    // A masked edit leaves its unfilled positions out of text(): pad to the mask's length.
    if (editcodigo->hasAcceptableInput() == false && !editcodigo->inputMask().isEmpty())
        texto = editcodigo->displayText();
    // In a LIKE pattern "_" stands for exactly one character, so an unfilled position matches
    // anything there and later digits keep the places SqlCodigoDespesa cuts at. With Tag 2, "01__"
    // asks for poder like '01%' and orgao like '__%'.
    texto.replace(QLatin1Char(' '), QLatin1Char('_'));
    editnome->blockSignals(true);
    editnome->clear();
    editnome->blockSignals(false);
    // For a Tag without a table the command is not replaced, and the reopening below runs the
    // previous one again.
    if (const auto sql = SqlCodigoDespesa(Tag, texto)) cdsLocaliza.setCommandText(*sql);
    reabre(cdsLocaliza.commandText());
}

void TFrmLocalizadespesa::EditnomeKeyUp() {
    cdsLocaliza.close();
    editcodigo->blockSignals(true);
    editcodigo->clear();
    editcodigo->blockSignals(false);
    if (const auto sql = SqlNomeDespesa(Tag, editnome->text())) cdsLocaliza.setCommandText(*sql);
    reabre(cdsLocaliza.commandText());
}

void TFrmLocalizadespesa::GridpesquisaKeyPress(QChar tecla) {
    if (tecla == QChar(13)) accept();
}

void TFrmLocalizadespesa::GridpesquisaTitleClick(int coluna) {
    ordenaPorTitulo(dsLocaliza, coluna);
}

void TFrmLocalizadespesa::GridpesquisaDblClick() {
    accept();
}
