/*
 * Searches suppliers in DESFOR by several optional criteria and lets the user confirm one, with
 * the activities of the current supplier in a second grid. The criteria on screen are collected
 * into a FiltroFornecedor, turned into one SELECT by a free function and opened in QueryFor. The
 * activity links are loaded whole and narrowed on the client side by a filter that reads
 * QueryFor's current row, so the filter must be applied again whenever that row changes. CPF and
 * CNPJ numbers are checked and punctuated on leaving their field, and checked again for each
 * painted cell.
 */
#include "reports/pesquisa_fornecedor.h"

#include "common/caixa_alta.h"
#include "common/routines.h"
#include "common/sql_filters.h"
#include "controls/ev_check_document.h"
#include "data/data_module.h"
#include "platform/dataset/dataset_table_model.h"
#include "platform/widgets/dialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QModelIndex>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

using namespace pesquisa;

// Points to the picker constructed last. A destructor clears it only if it still holds that same
// dialog, so destroying an older picker leaves a newer one registered.
TFrmpesqFor* FrmpesqFor = nullptr;

// Each filled criterion adds one condition and all are joined by AND; blank ones add nothing. The
// result has no ORDER BY, so sorting is left to the title click.
QString SqlPesquisaFornecedor(const FiltroFornecedor& f) {
    QStringList condicoes;
    QString juncoes;
    // Without a leading ";" the name is matched from its start: SILVA finds names beginning with
    // it, ;SILVA finds it anywhere.
    if (!f.nome.trimmed().isEmpty()) condicoes << Monta_Filtro_Like(QStringLiteral("D.NOME"), f.nome);
    if (!f.documento.trimmed().isEmpty()) {
        const QString digitos = SoNumeros(f.documento);
        // INSMF is compared with the text as typed or punctuated, AUDESP_NUMERO with the digits as
        // a prefix. For 123.456.789-01 that means the whole punctuated text or a number starting
        // with 12345678901.
        condicoes << QStringLiteral("(D.insmf=") + TextoSql(f.documento.trimmed()) +
                         QStringLiteral(" OR D.AUDESP_NUMERO LIKE ") + TextoSql(digitos + QLatin1Char('%')) +
                         QLatin1Char(')');
    }
    if (!f.codigo.trimmed().isEmpty()) {
        bool ok = false;
        // The code is written back from the parsed number, so no typed text enters the SQL. Input
        // that isn't a number becomes D.CODIF=-1.
        const qlonglong n = f.codigo.trimmed().toLongLong(&ok);
        condicoes << QStringLiteral("D.CODIF=") + (ok ? QString::number(n) : QStringLiteral("-1"));
    }
    if (!f.fantasia.trimmed().isEmpty())
        condicoes << Monta_Filtro_Like(QStringLiteral("D.NOM_FANT"), f.fantasia);
    switch (f.tipo) {
        case 1:
            condicoes << QStringLiteral(
                " (EXISTS (SELECT FIRST 1 CONTRATOS.CODIF FROM CONTRATOS WHERE CONTRATOS.CODIF = D.CODIF))");
            break;
        case 2:
            // A supplier counts if it appears in either of the two CADCONV columns, CODIF or
            // CODIF_CONC.
            condicoes << QStringLiteral(
                "(EXISTS (SELECT FIRST 1 CADCONV.CODIF FROM CADCONV WHERE CADCONV.CODIF = D.CODIF) OR EXISTS "
                "(SELECT FIRST 1 CADCONV.CODIF_CONC FROM CADCONV WHERE CADCONV.CODIF_CONC = D.CODIF))");
            break;
        case 3:
            condicoes << QStringLiteral(
                "(EXISTS (SELECT FIRST 1 CODIF FROM DESFORCRC FC WHERE FC.CODIF = D.CODIF))");
            break;
        default:
            break;
    }
    if (!f.descricaoAtividade.trimmed().isEmpty()) {
        condicoes << Monta_Filtro_Like(QStringLiteral("DA.DESCRICAO"), f.descricaoAtividade);
        // The alias DA exists only with this join, so the join and the condition on DA.DESCRICAO
        // must be added together. The condition also removes suppliers without activities,
        // although the join is a LEFT JOIN.
        juncoes = QStringLiteral(
            "LEFT JOIN DESFOR_ATIVIDADES DAS ON DAS.CODIF = D.CODIF LEFT JOIN DESFOR_ATIV DA ON DA.CODATIV = "
            "DAS.CODATIV");
    }
    static const char* const tipos[] = {
        nullptr,
        "(D.TIPO_EMPRESA = 'MEI' OR D.TIPO_EMPRESA = 'ME' OR D.TIPO_EMPRESA = 'EPP')",
        "(D.TIPO_EMPRESA = 'MEI')",
        "(D.TIPO_EMPRESA = 'ME')",
        "(D.TIPO_EMPRESA = 'EPP')",
        "(D.TIPO_EMPRESA = 'AUTONOMO')",
        "(D.TIPO_EMPRESA <> 'MEI' and D.TIPO_EMPRESA <> 'ME' and D.TIPO_EMPRESA <> 'EPP' and D.TIPO_EMPRESA "
        "<> "
        "'AUTONOMO')",
    };
    // The bounds keep out 0, whose entry is null, and the -1 of a combo without a selection. A new
    // entry in the table needs a higher limit here.
    if (f.tipoEmpresa > 0 && f.tipoEmpresa < 7) condicoes << QString::fromLatin1(tipos[f.tipoEmpresa]);

    QString onde;
    if (!condicoes.isEmpty()) onde = QStringLiteral(" WHERE ") + condicoes.join(QStringLiteral(" AND "));
    QString bloqueio;
    // COALESCE makes a null BLOQ_OPCAO count as not blocked; a plain <> 'B' would be unknown for
    // null and drop those suppliers. Values other than 0 and 1 add no condition and list both
    // kinds.
    if (f.bloqueio == 0) bloqueio = QStringLiteral(" (COALESCE(D.BLOQ_OPCAO, 'S') <> 'B') ");
    if (f.bloqueio == 1) bloqueio = QStringLiteral(" (D.BLOQ_OPCAO = 'B') ");
    // The block condition starts the WHERE when it stands alone and continues it otherwise. With
    // code 15 and bloqueio 0 the clause reads WHERE D.CODIF=15 AND (COALESCE(...) <> 'B').
    if (!bloqueio.isEmpty())
        onde += (condicoes.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + bloqueio;

    // A supplier with two matching activities comes out of the join twice; since all selected
    // columns belong to D, the rows are equal and DISTINCT keeps one. OBSER is cut to its first
    // 1024 characters.
    return QStringLiteral(
               "SELECT DISTINCT D.CODIF, D.NOME, D.INSMF, D.ENDER, D.COMPL, D.CEPCI, D.UF, D.CEP, "
               "D.NOM_FANT, "
               "D.EMAIL, D.TELEF, CAST(SUBSTRING(D.OBSER FROM 1 FOR 1024) AS VARCHAR(1024)) AS \"OBSER\" "
               "FROM "
               "DESFOR D ") +
           juncoes + onde;
}

// The length is tested first, so the check routine is called with exactly 11 digits.
bool CpfConfere(const QString& digitos) {
    return digitos.size() == 11 && controls::TEvCheckCPF::IsValid(digitos);
}

bool CnpjConfere(const QString& digitos) {
    return digitos.size() == 14 && controls::TEvCheckCNPJ::IsValid(digitos);
}

// The number of digits decides the kind: 1 to 13 are treated as a CPF and cut to 11, 14 or more as
// a CNPJ and cut to 14. So 12345678901 becomes 123.456.789-01 and 12345678000195 becomes
// 12.345.678/0001-95. The check runs on the cut digits, and the text is punctuated even when the
// check fails.
DocumentoFormatado FormataDocumento(const QString& texto) {
    DocumentoFormatado r;
    const QString d = SoNumeros(texto);
    if (d.isEmpty()) return r;
    if (d.size() < 14) {
        const QString cpf = d.left(11);
        r.valido = CpfConfere(cpf);
        r.texto = cpf.mid(0, 3) + QLatin1Char('.') + cpf.mid(3, 3) + QLatin1Char('.') + cpf.mid(6, 3) +
                  QLatin1Char('-') + cpf.mid(9, 2);
    } else {
        const QString cnpj = d.left(14);
        r.cnpj = true;
        r.valido = CnpjConfere(cnpj);
        r.texto = cnpj.mid(0, 2) + QLatin1Char('.') + cnpj.mid(2, 3) + QLatin1Char('.') + cnpj.mid(5, 3) +
                  QLatin1Char('/') + cnpj.mid(8, 4) + QLatin1Char('-') + cnpj.mid(12, 2);
    }
    return r;
}

// Surplus digits count as an error here instead of being cut: 12 digits, or more than 14, are
// invalid even if the leading 11 or 14 pass. Values of up to 10 digits, blank ones included, are
// not marked.
bool DocumentoInvalidoNaGrade(const QString& insmf) {
    const QString d = SoNumeros(insmf);
    if (d.size() > 13) return !CnpjConfere(d.left(14)) || d.size() > 14;
    if (d.size() == 11 || d.size() == 12) return !CpfConfere(d.left(11)) || d.size() == 12;
    return false;
}

namespace {

// Red and underlined INSMF values that fail their check.
class DelegateDocumento : public QStyledItemDelegate {
  public:
    DelegateDocumento(ds::DatasetTableModel* modelo, QObject* pai)
        : QStyledItemDelegate(pai), modelo_(modelo) {}

  protected:
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override {
        // The base call fills the option from the cell's data, so it must come first or it could
        // overwrite the colour and underline set below.
        QStyledItemDelegate::initStyleOption(opcao, indice);
        const int campo = modelo_->fieldIndexOfColumn(indice.column());
        if (campo < 0) return;
        // The column is recognised by its field name, not its position, so the grid's columns can
        // be reordered without touching this code.
        if (modelo_->dataset().field(campo).fieldName().compare(QLatin1String("INSMF"),
                                                                Qt::CaseInsensitive) != 0)
            return;
        if (DocumentoInvalidoNaGrade(indice.data().toString())) {
            opcao->font.setUnderline(true);
            opcao->palette.setColor(QPalette::Text, Qt::red);
            // The highlighted colour is set too, so that the value stays red on the selected row.
            opcao->palette.setColor(QPalette::HighlightedText, Qt::red);
        }
    }

  private:
    // Not owned. soltaDados hides the dialog and deletes the model before the grid and this
    // delegate are destroyed.
    ds::DatasetTableModel* modelo_;
};

// The buttons are created in the order of itens, and that order is the index used by radioMarcado
// and marcaRadio. Sharing the box as parent makes them exclude one another without affecting the
// other group.
QGroupBox* grupoRadios(const QString& titulo, const QStringList& itens, const QString& nome, QWidget* pai) {
    auto* g = new QGroupBox(titulo, pai);
    g->setObjectName(nome);
    auto* l = new QVBoxLayout(g);
    for (const QString& item : itens) l->addWidget(new QRadioButton(item, g));
    return g;
}

// Gives -1 when no button is marked, which is how CheckTipo starts, as the constructor marks only
// rgBloq.
int radioMarcado(const QGroupBox* g) {
    const auto radios = g->findChildren<QRadioButton*>();
    for (int i = 0; i < radios.size(); ++i)
        if (radios[i]->isChecked()) return i;
    return -1;
}

void marcaRadio(QGroupBox* g, int indice) {
    const auto radios = g->findChildren<QRadioButton*>();
    // An exclusive group refuses to uncheck its marked button, so exclusivity is lifted while the
    // states are set. This lets an index such as -1 clear the whole group. setChecked doesn't emit
    // clicked, so no search starts from here.
    for (QRadioButton* r : radios) r->setAutoExclusive(false);
    for (int i = 0; i < radios.size(); ++i) radios[i]->setChecked(i == indice);
    for (QRadioButton* r : radios) r->setAutoExclusive(true);
}

}  // namespace

// Sets up both datasets and the widgets but opens nothing; the first query runs when the user
// searches.
TFrmpesqFor::TFrmpesqFor(TDM& dm, QWidget* owner)
    : QDialog(owner), DspFor(dm.Conexao), DspDesfor_Atividades(dm.Conexao), dm_(dm) {
    setObjectName(QStringLiteral("FrmpesqFor"));
    setWindowTitle(QStringLiteral("Pesquisa Fornecedor"));
    setModal(true);
    FrmpesqFor = this;
    QueryFor.setProvider(&DspFor);
    QueryFor.setCommandText(QStringLiteral("SELECT D.*  FROM DESFOR D"));
    CdsDesfor_Atividades.setProvider(&DspDesfor_Atividades);
    // The activity's description is joined, so the detail grid shows it.
    CdsDesfor_Atividades.setCommandText(
        QStringLiteral("SELECT DAS.CODIF, DAS.CODATIV, DA.DESCRICAO AS DESCRATIV FROM desfor_atividades DAS "
                       "LEFT JOIN DESFOR_ATIV DA ON DA.CODATIV = DAS.CODATIV"));
    // Decides which activity records are visible: those with the CODIF of the current supplier.
    // With the supplier list closed or empty it rejects each record, so the activity grid stays
    // blank.
    CdsDesfor_Atividades.onFilterRecord = [this](ds::ClientDataset& d) {
        if (!QueryFor.active() || QueryFor.isEmpty()) return false;
        return d.fieldByName(QStringLiteral("CODIF")).asInteger() ==
               QueryFor.fieldByName(QStringLiteral("CODIF")).asInteger();
    };

    auto* titulo = painelTitulo(QStringLiteral("   PESQUISA FORNECEDOR"), this);
    ednome = new QLineEdit(this);
    ednome->setObjectName(QStringLiteral("ednome"));
    ednome->setToolTip(
        QStringLiteral("Digitando <PONTO E VIRGULA> e a palavra a ser pesquisada a pesquisa será em qualquer "
                       "parte do nome. "));
    EDTCNPJ = new QLineEdit(this);
    EDTCNPJ->setObjectName(QStringLiteral("EDTCNPJ"));
    EDCODIGO = new QLineEdit(this);
    EDCODIGO->setObjectName(QStringLiteral("EDCODIGO"));
    EDFANT = new QLineEdit(this);
    EDFANT->setObjectName(QStringLiteral("EDFANT"));
    edDescAtiv = new QLineEdit(this);
    edDescAtiv->setObjectName(QStringLiteral("edDescAtiv"));
    for (QLineEdit* e : {ednome, EDTCNPJ, EDCODIGO, EDFANT, edDescAtiv}) LigaCaixaAlta(e);
    CheckTipo = grupoRadios(QStringLiteral(" Tipos: "),
                            {QStringLiteral("Todos"), QStringLiteral("Apenas com Contrato"),
                             QStringLiteral("Apenas com Convênio"), QStringLiteral("Apenas com CRC")},
                            QStringLiteral("CheckTipo"), this);
    rgBloq =
        grupoRadios(QStringLiteral(" Filtro Bloqueio: "),
                    {QStringLiteral("Não Bloqueados"), QStringLiteral("Bloqueados"), QStringLiteral("Ambos")},
                    QStringLiteral("rgBloq"), this);
    // Blocked suppliers are left out until the user chooses otherwise.
    marcaRadio(rgBloq, 0);
    cbTipoEmpresa = new QComboBox(this);
    cbTipoEmpresa->setObjectName(QStringLiteral("cbTipoEmpresa"));
    // The item positions are the indexes of the company type conditions in SqlPesquisaFornecedor.
    cbTipoEmpresa->addItems({QStringLiteral("Todos"), QStringLiteral("MEI e ME e EPP"), QStringLiteral("MEI"),
                             QStringLiteral("ME"), QStringLiteral("EPP"), QStringLiteral("AUTONOMO"),
                             QStringLiteral("OUTRAS")});
    cbTipoEmpresa->setCurrentIndex(0);
    btnprocura = botao(QStringLiteral("&Pesquisar"), QStringLiteral("btnprocura"), this);

    DsFor = new ds::DatasetTableModel(QueryFor, this);
    DsFor->setColumns({{QStringLiteral("CODIF"), QStringLiteral("Código"), {}},
                       {QStringLiteral("NOME"), QStringLiteral("Nome Fornecedor"), {}},
                       {QStringLiteral("NOM_FANT"), QStringLiteral("Nome Fantasia"), {}},
                       {QStringLiteral("INSMF"), QStringLiteral("CNPJ/CPF"), {}},
                       {QStringLiteral("CEPCI"), QStringLiteral("Cidade"), {}},
                       {QStringLiteral("ENDER"), QStringLiteral("Endereço"), {}},
                       {QStringLiteral("TELEF"), QStringLiteral("Telefone"), {}},
                       {QStringLiteral("OBSER"), QStringLiteral("OBSER"), {}}});
    gridpesquisa = gradeLista(this, DsFor, QStringLiteral("gridpesquisa"));
    // A view doesn't take ownership of its delegate, so the grid is passed as parent to have it
    // freed.
    gridpesquisa->setItemDelegate(new DelegateDocumento(DsFor, gridpesquisa));
    DsDesfor_Atividades = new ds::DatasetTableModel(CdsDesfor_Atividades, this);
    DsDesfor_Atividades->setColumns({{QStringLiteral("CODATIV"), QStringLiteral("Código"), {}},
                                     {QStringLiteral("DESCRATIV"), QStringLiteral("Descrição"), {}}});
    gridAtividades = gradeLista(this, DsDesfor_Atividades, QStringLiteral("gridAtividades"));
    btnconfirma = botao(QStringLiteral("&Confirmar"), QStringLiteral("btnconfirma"), this);
    btncancel = botao(QStringLiteral("Cancela&r"), QStringLiteral("btncancel"), this);

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("NOME - Digite o nome e pressione <ENTER>"), ednome);
    campos->addRow(QStringLiteral("CNPJ/CPF e pressione <ENTER>"), EDTCNPJ);
    campos->addRow(QStringLiteral("CÓDIGO"), EDCODIGO);
    campos->addRow(QStringLiteral("NOME FANTASIA"), EDFANT);
    campos->addRow(QStringLiteral("DESCRIÇÃO DA ATIVIDADE "), edDescAtiv);
    campos->addRow(QStringLiteral("TIPO EMPRESA"), cbTipoEmpresa);
    auto* filtros = new QHBoxLayout;
    filtros->addLayout(campos, 1);
    filtros->addWidget(CheckTipo);
    filtros->addWidget(rgBloq);
    auto* ajuda = new QLabel(
        QStringLiteral("Digitando <PONTO E VIRGULA> e a palavra a ser pesquisada a pesquisa será em qualquer "
                       "parte do nome. \nEx.: ;POSTO ;SILVA lista os nomes que contêm POSTO e SILVA"),
        this);
    auto* atividades = new QGroupBox(QStringLiteral("Atividades do Fornecedor"), this);
    (new QVBoxLayout(atividades))->addWidget(gridAtividades);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addLayout(filtros);
    layout->addWidget(ajuda);
    layout->addLayout(linhaBotoes({btnprocura}));
    layout->addWidget(gridpesquisa, 3);
    layout->addWidget(atividades, 1);
    layout->addLayout(linhaBotoes({btnconfirma, btncancel}));
    resize(900, 620);

    connect(btnprocura, &QPushButton::clicked, this, &TFrmpesqFor::btnprocuraClick);
    // Choosing a type searches at once, while the block filter and the company type wait for the
    // next search. The signal is clicked, so setTipoSelecionado doesn't trigger a query.
    for (QRadioButton* r : CheckTipo->findChildren<QRadioButton*>())
        connect(r, &QRadioButton::clicked, this, &TFrmpesqFor::CheckTipoClick);
    connect(btnconfirma, &QPushButton::clicked, this, &QDialog::accept);
    connect(btncancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(gridpesquisa, &QTableView::doubleClicked, this, [this] { gridpesquisaDblClick(); });
    connect(gridAtividades, &QTableView::doubleClicked, this, [this] { gridpesquisaDblClick(); });
    connect(gridpesquisa->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TFrmpesqFor::gridpesquisaTitleClick);
    // The activity list follows the current supplier.
    connect(DsFor, &ds::DatasetTableModel::currentRowChanged, this, [this] {
        // The flag is set again although it is already on, because the filter's outcome depends on
        // the supplier row and not just on the activity record. Row changes while the activity
        // list is closed are ignored.
        if (CdsDesfor_Atividades.active()) CdsDesfor_Atividades.setFiltered(true);
    });
    // eventFilter treats a watched widget that is neither a grid nor the combo as a search field,
    // where Enter starts the search. A widget of another kind added here needs its own branch
    // there.
    for (QWidget* w : std::initializer_list<QWidget*>{ednome, EDTCNPJ, EDCODIGO, EDFANT, edDescAtiv,
                                                      cbTipoEmpresa, gridpesquisa, gridAtividades})
        w->installEventFilter(this);
}

// The models and their row-change connection go first, so closing the datasets below can't call
// back into the grids.
TFrmpesqFor::~TFrmpesqFor() {
    soltaDados(this);
    QueryFor.close();
    CdsDesfor_Atividades.close();
    if (FrmpesqFor == this) FrmpesqFor = nullptr;
}

int TFrmpesqFor::tipoSelecionado() const {
    return radioMarcado(CheckTipo);
}
void TFrmpesqFor::setTipoSelecionado(int indice) {
    marcaRadio(CheckTipo, indice);
}
int TFrmpesqFor::bloqueioSelecionado() const {
    return radioMarcado(rgBloq);
}
void TFrmpesqFor::setBloqueioSelecionado(int indice) {
    marcaRadio(rgBloq, indice);
}

FiltroFornecedor TFrmpesqFor::filtro() const {
    FiltroFornecedor f;
    f.nome = ednome->text();
    f.documento = EDTCNPJ->text();
    f.codigo = EDCODIGO->text();
    f.fantasia = EDFANT->text();
    f.tipo = tipoSelecionado();
    f.descricaoAtividade = edDescAtiv->text();
    // No marked button becomes 2, the Ambos position, which adds no block condition. The -1 of
    // tipo needs no such mapping, as the switch ignores it.
    f.bloqueio = bloqueioSelecionado() < 0 ? 2 : bloqueioSelecionado();
    f.tipoEmpresa = cbTipoEmpresa->currentIndex();
    return f;
}

void TFrmpesqFor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormActivate();
}

// Focus events are only observed and still reach the field. Enter is consumed in every watched
// widget: it confirms in the grids, moves on from the combo and searches from the text fields.
bool TFrmpesqFor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched == EDTCNPJ) EDTCNPJEnter();
    if (event->type() == QEvent::FocusOut && watched == EDTCNPJ) EDTCNPJExit();
    if (event->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(event);
        if (watched == gridpesquisa || watched == gridAtividades) {
            if (ehEnter(tecla)) {
                gridpesquisaDblClick();
                return true;
            }
        } else if (watched == cbTipoEmpresa) {
            if (ehEnter(tecla)) {
                focusNextChild();
                return true;
            }
        } else if (ehEnter(tecla)) {
            if (watched == EDTCNPJ) EDTCNPJExit();
            btnprocura->setFocus();
            btnprocuraClick();
            return true;
        } else if (watched == EDTCNPJ) {
            // Digits, Backspace and the copy, paste and cut keys only.
            const QString t = tecla->text();
            const bool controle = tecla->matches(QKeySequence::Copy) || tecla->matches(QKeySequence::Paste) ||
                                  tecla->matches(QKeySequence::Cut);
            const bool navegacao = t.isEmpty();  // arrows, Home, Delete...
            // Other characters are swallowed before the field sees them. Pasted text isn't
            // filtered here; its punctuation is removed when the field is formatted on leaving.
            if (!controle && !navegacao && tecla->key() != Qt::Key_Backspace &&
                !(t.size() == 1 && t[0].isDigit()))
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Only places the cursor; the supplier list stays empty until a search.
void TFrmpesqFor::FormActivate() {
    ednome->setFocus();
}

// The activities are reopened with their unchanged command, then the suppliers with the new one.
// The filter is applied once more at the end, because the first time QueryFor still held the
// previous result or was closed. Each reopening reports its own error and doesn't stop the next.
// The focus ends on the grid, so Enter confirms the row.
void TFrmpesqFor::btnprocuraClick() {
    reabreLista(CdsDesfor_Atividades, CdsDesfor_Atividades.commandText());
    CdsDesfor_Atividades.setFiltered(true);
    reabreLista(QueryFor, SqlPesquisaFornecedor(filtro()));
    CdsDesfor_Atividades.setFiltered(true);
    gridpesquisa->setFocus();
}

void TFrmpesqFor::CheckTipoClick() {
    btnprocuraClick();
}

// Strips the punctuation for editing, since the field takes only typed digits: 123.456.789-01
// becomes 12345678901. EDTCNPJExit puts it back.
void TFrmpesqFor::EDTCNPJEnter() {
    EDTCNPJ->setText(SoNumeros(EDTCNPJ->text()));
}

// An invalid number brings a message but doesn't hold the user in the field or clear it; the
// punctuated text is written either way and can still be searched. A blank field gives no message.
void TFrmpesqFor::EDTCNPJExit() {
    if (EDTCNPJ->text().trimmed().isEmpty()) return;
    const DocumentoFormatado d = FormataDocumento(EDTCNPJ->text());
    if (!d.valido)
        ui::Dialogs::current().message(
            QStringLiteral("Atenção"),
            d.cnpj ? QStringLiteral("CNPJ Inválido !!!") : QStringLiteral("CPF Inválido !!!"),
            ui::DlgType::Error, ui::mbOK);
    EDTCNPJ->setText(d.texto);
}

// Also serves the activity grid, where a double click or Enter confirms the current supplier, not
// the activity.
void TFrmpesqFor::gridpesquisaDblClick() {
    accept();
}

void TFrmpesqFor::gridpesquisaTitleClick(int coluna) {
    ordenaPorTitulo(DsFor, coluna);
    gridpesquisa->horizontalHeader()->setSortIndicatorShown(true);
    // The arrow is always ascending, as the sort is set by field name alone and a second click on
    // the same title doesn't reverse it.
    gridpesquisa->horizontalHeader()->setSortIndicator(coluna, Qt::AscendingOrder);
}
