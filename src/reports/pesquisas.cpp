/*
 * Holds the search dialogs of the reports, the builders of their SQL and the form that maintains
 * CADFUNDO. In the pickers a show event, a key or a button supplies a statement, reabreLista runs
 * it, a DatasetTableModel shows the rows, and accept() leaves the chosen record as the current row
 * for the caller to read. The funds form switches between a consulting and an editing mode and
 * saves through a transaction on the shared connection. FrmpesqFor and FrmFundos are global
 * references that the dialogs clear when destroyed. Each dialog's destructor releases grid models
 * and field bindings first, because these read datasets that are members of the dialog.
 */
#include "reports/pesquisas.h"

#include "common/edit_mode.h"
#include "common/routines.h"
#include "common/sql_filters.h"
#include "controls/ev_check_document.h"
#include "data/data_module.h"
#include "data/error_handler.h"
#include "data/version_routines.h"
#include "platform/dataset/dataset_table_model.h"
#include "platform/report/dataset_pipeline.h"
#include "platform/report/report.h"
#include "platform/widgets/dialogs.h"
#include "registration/aparencia_grade.h"
#include "registration/vinculo_campos.h"
#include "reports/elementos_relatorio.h"
#include "reports/subanexos.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <exception>

// Set by the dialog's constructor and cleared by its destructor. It does not own the dialog, and a
// second one created meanwhile takes the reference over.
TFrmpesqFor* FrmpesqFor = nullptr;
// Stored by TFrmPesquisaFundo::btnincluirClick, not by the constructor of TFrmFundos. The
// register's destructor clears it if it still points to that register.
TFrmFundos* FrmFundos = nullptr;

// The function sits in a static local that is created on the first call and returned by reference,
// so a replacement stored through the reference serves later calls too. The default runs the
// dialog's own exec().
ModalPesquisa& ExibeModal() {
    static ModalPesquisa modal = [](QDialog& dialogo) { return dialogo.exec(); };
    return modal;
}

namespace {

// The condition EMPRESA>=0 gives the statement a WHERE from the start, so further conditions can
// simply be appended with AND. It also makes a search for number -1 match nothing.
const QString kSemFichasBase = QStringLiteral("select A.EMPRESA, A.NOME from TABEMPRESA A WHERE EMPRESA>=0 ");
const QString kOrdemEmpresa = QStringLiteral(" order by A.NOME ");

// Doubles single quotes so that the text can stand inside an SQL string literal: D'OESTE becomes
// D''OESTE. The surrounding quotes are added by the callers.
QString aspas(const QString& texto) {
    QString t = texto;
    return t.replace(QLatin1Char('\''), QStringLiteral("''"));
}

// Qt reports the main Enter key as Key_Return and the one on the numeric keypad as Key_Enter; both
// must act alike.
bool ehEnter(const QKeyEvent* e) {
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// Closes, sets the command and opens; a database error goes to the application's handler.
bool reabreLista(ds::ClientDataset& lista, const QString& sql) {
    // The list is closed before its command changes. If opening fails, the error is reported here
    // and false is returned, so a caller that goes on to use the rows has to test the result or
    // active().
    try {
        lista.close();
        lista.setCommandText(sql);
        lista.open();
        return true;
    } catch (const std::exception& e) {
        AppException(e);
        return false;
    }
}

QLabel* painelTitulo(const QString& texto, QWidget* pai) {
    auto* rotulo = new QLabel(texto, pai);
    QFont f = rotulo->font();
    f.setBold(true);
    // The size is scaled from the label's inherited font, so the heading follows the application's
    // font: 10 points become 13.
    f.setPointSizeF(f.pointSizeF() * 1.3);
    rotulo->setFont(f);
    return rotulo;
}

// The grid gets its parent and model here and its object name from the caller. With `cores` false
// the row colouring is left out, as the expense picker does.
QTableView* gradeLista(QWidget* pai, ds::DatasetTableModel* modelo, const QString& nome, bool cores = true) {
    auto* grade = new QTableView(pai);
    grade->setObjectName(nome);
    ConfiguraGradeLista(grade, modelo);
    grade->verticalHeader()->hide();
    if (cores) PintaGrade(grade, modelo, CoresGrade::Registro());
    grade->horizontalHeader()->setStretchLastSection(true);
    return grade;
}

// Title click: sorted by the column's field after the pending messages, then the first row.
void ordenaPorTitulo(ds::DatasetTableModel* modelo, int coluna) {
    // Pending events run before the dataset is looked at, so its state is tested after they have
    // taken effect and not before.
    QCoreApplication::processEvents();
    ds::ClientDataset& lista = modelo->dataset();
    const int campo = modelo->fieldIndexOfColumn(coluna);
    // A closed list has nothing to sort, and a negative index means that the clicked column shows
    // no field of the dataset.
    if (!lista.active() || campo < 0) return;
    lista.setIndexFieldNames(lista.field(campo).fieldName());
    // Goes to the first row of the new order, so the current record after a title click is not the
    // one that was selected before it.
    lista.first();
}

QPushButton* botao(const QString& texto, const QString& nome, QWidget* pai) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter in an edit
    // would then click one of them. These dialogs give Enter their own meaning in event filters,
    // so that is turned off.
    b->setAutoDefault(false);
    return b;
}

// The stretch comes first and pushes the buttons to the right. The returned layout has no parent
// yet; the caller must add it to another layout, which then owns it.
QHBoxLayout* linhaBotoes(std::initializer_list<QWidget*> botoes) {
    auto* l = new QHBoxLayout;
    l->addStretch();
    for (QWidget* b : botoes) l->addWidget(b);
    return l;
}

// Red and underlined INSMF values that fail their check.
class DelegateDocumento : public QStyledItemDelegate {
  public:
    // Keeps only a pointer to the model. The delegate belongs to the grid passed as `pai`, and the
    // model must exist for as long as cells are painted.
    DelegateDocumento(ds::DatasetTableModel* modelo, QObject* pai)
        : QStyledItemDelegate(pai), modelo_(modelo) {}

  protected:
    // Runs for each cell drawn. The base class fills the options first; only then are font and
    // colours changed, or the base call would overwrite them.
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override {
        QStyledItemDelegate::initStyleOption(opcao, indice);
        const int campo = modelo_->fieldIndexOfColumn(indice.column());
        if (campo < 0) return;
        // The field is found by name and not by column position, so the marking still works when
        // the grid's columns are arranged differently.
        if (modelo_->dataset().field(campo).fieldName().compare(QLatin1String("INSMF"),
                                                                Qt::CaseInsensitive) != 0)
            return;
        if (DocumentoInvalidoNaGrade(indice.data().toString())) {
            opcao->font.setUnderline(true);
            opcao->palette.setColor(QPalette::Text, Qt::red);
            // A selected row is drawn with HighlightedText, so both colours are set; with Text
            // alone the mark would vanish on the current row.
            opcao->palette.setColor(QPalette::HighlightedText, Qt::red);
        }
    }

  private:
    ds::DatasetTableModel* modelo_;
};

// Before the datasets of a dialog go: hides it and releases what observes them (grid models,
// data-aware bindings), so nothing reads a dataset that no longer exists.
void soltaDados(QDialog* dialogo) {
    // C++ destroys the dialog's members before its base class deletes the child objects. Models
    // and bindings are children while the datasets are members, so without this step they would
    // outlive what they read. Hiding comes first so that the grids are not painted while their
    // models go. Each destructor here calls this before closing its datasets.
    dialogo->hide();
    qDeleteAll(dialogo->findChildren<VinculoCampos*>());
    qDeleteAll(dialogo->findChildren<ds::DatasetTableModel*>());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Statement builders

QString SqlPesquisaEmpresa(bool semFichas, bool pesquisa, const QString& empresa, const QString& nome) {
    // The plain list ignores `empresa` and `nome`. Without semFichas it is narrowed by
    // kCondicaoFichas, which is appended whole and therefore has to bring its own AND.
    if (!pesquisa)
        return kSemFichasBase + (semFichas ? QString() : QString::fromLatin1(kCondicaoFichas)) +
               kOrdemEmpresa;
    QStringList condicoes;
    if (!empresa.trimmed().isEmpty()) {
        // Only a number reaches the statement.
        bool ok = false;
        // Text that is not a number becomes -1 and finds nothing: "12a" gives empresa=-1, which
        // cannot hold together with EMPRESA>=0. The search thus comes back empty instead of
        // listing everything.
        const qlonglong n = empresa.trimmed().toLongLong(&ok);
        condicoes << QStringLiteral("empresa=") + (ok ? QString::number(n) : QStringLiteral("-1"));
    }
    // The semicolon put in front asks for a match anywhere in the name, as the help texts of the
    // dialogs describe, so the user need not type it here.
    if (!nome.trimmed().isEmpty())
        condicoes << Monta_Filtro_Like(QStringLiteral("NOME"), QStringLiteral(";") + nome);
    // Cuts the first five characters of the constant, its leading connective, because the loop
    // below puts its own AND before each condition. Changing how kCondicaoFichas begins would
    // break this line.
    if (!semFichas) condicoes << QString::fromLatin1(kCondicaoFichas).mid(5);
    QString sql = kSemFichasBase;
    for (const QString& c : condicoes) sql += QStringLiteral(" AND ") + c;
    return sql + kOrdemEmpresa;
}

// Splits the text at semicolons: the first part must start the column's value, each later part may
// stand anywhere in it, and all must match. "AB;CD" gives like 'AB%' AND like '%CD%'. With
// ";POSTO;SILVA" the first part is empty and becomes '%', so only the two words restrict the
// result. Empty text yields the single term '%'.
QString FiltroPalavras(const QString& coluna, const QString& texto) {
    QStringList partes = texto.split(QLatin1Char(';'));
    QStringList termos;
    for (int i = 0; i < partes.size(); ++i) {
        // Parts that have a semicolon after them are trimmed, so the blank in ";POSTO ;SILVA" does
        // not count. The last part keeps its blanks, which lets a trailing space take part in the
        // match.
        QString parte = i + 1 < partes.size() ? partes[i].trimmed() : partes[i];
        parte = aspas(parte.toUpper());
        const QString padrao =
            i == 0 ? parte + QLatin1Char('%') : QLatin1Char('%') + parte + QLatin1Char('%');
        termos << QStringLiteral(" (Upper(") + coluna + QStringLiteral(") like '") + padrao +
                      QStringLiteral("')");
    }
    return termos.join(QStringLiteral(" AND "));
}

namespace {

// One key column of a table and the piece of the typed code that belongs to it. Position and
// length count the separators of the formatted code as well.
struct ParteCodigo {
    const char* coluna;
    int inicio;  // 1-based; 0: the whole code
    int tamanho;
};
// How one kind of expense code is searched: the table, the sort order and the key columns that the
// code is cut into.
struct DefinicaoTag {
    const char* tabela;
    const char* ordem;
    std::vector<ParteCodigo> partes;
};

// The tag is the 1-based position in this list: 1 is TABPODER, 2 TABORGAO and 13 TABCATEC. A new
// entry therefore belongs at the end, since one in the middle would shift the tags that callers
// use. The list is static, so the returned pointer stays valid; a tag outside the range gives
// null.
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

// Compares each key column with its piece of the code as a prefix. Tag 13 with "3.3.90.30.01"
// takes position 1 for categoria (3), 3 for grupo (3), 5 and 6 for modalidade (90), 8 and 9 for
// elemento (30), and 11 and 12 for desdobro (01). An unknown tag gives no statement, and the
// caller then keeps the one it has.
std::optional<QString> SqlCodigoDespesa(int tag, const QString& codigo) {
    const DefinicaoTag* d = definicaoTag(tag);
    if (!d) return std::nullopt;
    const QString texto = codigo.trimmed();
    QString sql =
        QStringLiteral("select * from ") + QString::fromLatin1(d->tabela) + QStringLiteral(" where ");
    bool primeira = true;
    for (const ParteCodigo& p : d->partes) {
        // Positions are 1-based while mid() counts from 0. A code too short for a piece leaves it
        // empty, so its condition becomes like '%' and does not narrow the search to a certain
        // value. Underscores in the code pass through and match any one character.
        const QString parte = aspas(p.inicio == 0 ? texto : texto.mid(p.inicio - 1, p.tamanho));
        if (!primeira) sql += QStringLiteral(" and ");
        sql += QString::fromLatin1(p.coluna) + QStringLiteral(" like '") + parte + QStringLiteral("%'");
        primeira = false;
    }
    return sql + QString::fromLatin1(d->ordem);
}

// Searches the NOME column of the table that the tag selects, with the semicolon rule of
// FiltroPalavras and the same sort order as the search by code.
std::optional<QString> SqlNomeDespesa(int tag, const QString& nome) {
    const DefinicaoTag* d = definicaoTag(tag);
    if (!d) return std::nullopt;
    return QStringLiteral("select * from ") + QString::fromLatin1(d->tabela) + QStringLiteral(" where ") +
           FiltroPalavras(QStringLiteral("NOME"), nome.trimmed().toUpper()) + QString::fromLatin1(d->ordem);
}

// Collects one condition for each filled field and joins them with AND, so each field narrows the
// result further. Blank fields add nothing. DISTINCT is needed because the join with the
// activities repeats a supplier once for each matching activity. The notes column is cut to its
// first 1024 characters.
QString SqlPesquisaFornecedor(const FiltroFornecedor& f) {
    QStringList condicoes;
    QString juncoes;
    if (!f.nome.trimmed().isEmpty()) condicoes << Monta_Filtro_Like(QStringLiteral("D.NOME"), f.nome);
    if (!f.documento.trimmed().isEmpty()) {
        // Two ways to match: the INSMF column must equal the text as typed, separators included,
        // while AUDESP_NUMERO has to begin with the digits alone. The parentheses keep the OR
        // apart from the other AND conditions.
        const QString digitos = SoNumeros(f.documento);
        condicoes << QStringLiteral("(D.insmf=") + TextoSql(f.documento.trimmed()) +
                         QStringLiteral(" OR D.AUDESP_NUMERO LIKE ") + TextoSql(digitos + QLatin1Char('%')) +
                         QLatin1Char(')');
    }
    if (!f.codigo.trimmed().isEmpty()) {
        bool ok = false;
        // A code that is not a number becomes -1, so that mistyped text does not drop the
        // condition and list all suppliers.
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
            // A supplier counts when it appears in either of the two supplier columns of CADCONV.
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
        // The alias DA exists only through the joins set here, so condition and joins must be
        // added together. As the condition tests the joined table, suppliers without a matching
        // activity drop out in spite of the LEFT JOIN.
        condicoes << Monta_Filtro_Like(QStringLiteral("UPPER(DA.DESCRICAO)"), f.descricaoAtividade);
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
    if (f.tipoEmpresa > 0 && f.tipoEmpresa < 7) condicoes << QString::fromLatin1(tipos[f.tipoEmpresa]);

    QString onde;
    if (!condicoes.isEmpty()) onde = QStringLiteral(" WHERE ") + condicoes.join(QStringLiteral(" AND "));
    QString bloqueio;
    // A null BLOQ_OPCAO is read as 'S' and counts as not blocked; without COALESCE the comparison
    // would be unknown and such suppliers would be missing. Value 2 matches neither test and adds
    // no condition.
    if (f.bloqueio == 0) bloqueio = QStringLiteral(" (COALESCE(D.BLOQ_OPCAO, 'S') <> 'B') ");
    if (f.bloqueio == 1) bloqueio = QStringLiteral(" (D.BLOQ_OPCAO = 'B') ");
    // The blocking test is added after the others were joined, so it must open the WHERE itself
    // when there are none. With the default filter it is the only condition.
    if (!bloqueio.isEmpty())
        onde += (condicoes.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + bloqueio;

    return QStringLiteral(
               "SELECT DISTINCT D.CODIF, D.NOME, D.INSMF, D.ENDER, D.COMPL, D.CEPCI, D.UF, D.CEP, "
               "D.NOM_FANT, "
               "D.EMAIL, D.TELEF, CAST(SUBSTRING(D.OBSER FROM 1 FOR 1024) AS VARCHAR(1024)) AS \"OBSER\" "
               "FROM "
               "DESFOR D ") +
           juncoes + onde;
}

// The length is tested first, so the checker receives exactly eleven characters. Callers strip
// separators beforehand: a formatted CPF is longer and would be refused here.
bool CpfConfere(const QString& digitos) {
    return digitos.size() == 11 && controls::TEvCheckCPF::IsValid(digitos);
}

bool CnpjConfere(const QString& digitos) {
    return digitos.size() == 14 && controls::TEvCheckCNPJ::IsValid(digitos);
}

// Decides by the number of digits, not by the separators typed. "12345678909" has 11 digits and
// becomes "123.456.789-09"; "11222333000181" has 14 and becomes "11.222.333/0001-81". Extra digits
// are cut off before the check: 13 digits are judged as a CPF by their first 11. The text is
// formatted even when the check fails, so `valido` has to be looked at separately.
DocumentoFormatado FormataDocumento(const QString& texto) {
    DocumentoFormatado r;
    const QString d = SoNumeros(texto);
    // Text without a digit returns the initial values: empty, valid and not a CNPJ. An empty field
    // is therefore no error.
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

// Too many digits are an error in themselves: 15 or more are marked even if the first 14 form a
// valid CNPJ, and 12 even if the first 11 form a valid CPF. Values with 13 digits or with fewer
// than 11 are not marked.
bool DocumentoInvalidoNaGrade(const QString& insmf) {
    const QString d = SoNumeros(insmf);
    if (d.size() > 13) return !CnpjConfere(d.left(14)) || d.size() > 14;
    if (d.size() == 11 || d.size() == 12) return !CpfConfere(d.left(11)) || d.size() == 12;
    return false;
}

// The typed text is trimmed and upper-cased before the filter is built. The other three arguments
// enter the statement unchanged, so the caller must pass valid table and column names. Without
// text the WHERE part is left out and the whole table comes back, sorted by the search column.
QString SqlPesquisaGenerica(const QString& mostraCampos, const QString& tabela, const QString& campo,
                            const QString& texto) {
    const QString campos = mostraCampos.isEmpty() ? QStringLiteral(" * ") : mostraCampos;
    const QString t = texto.trimmed().toUpper();
    QString sql = QStringLiteral("select ") + campos + QStringLiteral(" from ") + tabela;
    if (!t.isEmpty()) sql += QStringLiteral(" where ") + Monta_Filtro_Like(campo, t);
    return sql + QStringLiteral(" order by ") + campo;
}

// ---------------------------------------------------------------------------------------------
// TFrmPesquisaEmpresa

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

    // Only the two columns named here are shown. Title clicks rely on this model to translate a
    // grid column into its dataset field.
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
    // clicked is used and not toggled, so only the user starts a reload; a caller may set the box
    // in code before showing the dialog without running a query.
    connect(chsemficha, &QCheckBox::clicked, this, &TFrmPesquisaEmpresa::chsemfichaClick);
    connect(btnconfirma, &QPushButton::clicked, this, &QDialog::accept);
    connect(btncancel, &QPushButton::clicked, this, &TFrmPesquisaEmpresa::btncancelClick);
    connect(gridpesquisa, &QTableView::doubleClicked, this, [this] { gridpesquisaDblClick(); });
    connect(gridpesquisa->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TFrmPesquisaEmpresa::gridpesquisaTitleClick);
    // The dialog watches these three children itself: Enter in an edit searches, while Enter and
    // letters in the grid confirm or jump to a name.
    edempresa->installEventFilter(this);
    ednome->installEventFilter(this);
    gridpesquisa->installEventFilter(this);
}

TFrmPesquisaEmpresa::~TFrmPesquisaEmpresa() {
    soltaDados(this);
    cdsLocEmpresa.close();
}

void TFrmPesquisaEmpresa::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The list is loaded only when the program shows the dialog. Restoring a minimised window
    // sends a spontaneous event and leaves the list and the selected row as they are.
    if (!event->spontaneous()) FormShow();
}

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
            // Arrow and paging keys carry no text and go on to the grid, which moves the
            // selection. Printable characters are taken here instead, so the grid's own keyboard
            // search does not run as well.
            if (!tecla->text().isEmpty() && tecla->text()[0].isPrint()) {
                gridpesquisaKeyPress(tecla->text()[0]);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Loads the list and then moves to the entity named in CdsCliente, so the usual choice is already
// selected. CdsCliente is opened when needed and left open. An error while positioning is
// reported, but the loaded list stays and can still be used.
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
    // The search panel appears only for longer lists: 12 entities hide it, 13 show it. It is
    // decided here alone, so a search that leaves a few rows does not take the panel away.
    PanelPesquisa->setVisible(cdsLocEmpresa.active() && cdsLocEmpresa.recordCount() > 12);
}

void TFrmPesquisaEmpresa::BtnProcuraClick() {
    // Both edits and the check box take part in this search. The focus then moves to the grid,
    // where Enter accepts the row.
    carrega(SqlPesquisaEmpresa(chsemficha->isChecked(), true, edempresa->text(), ednome->text()));
    gridpesquisa->setFocus();
}

void TFrmPesquisaEmpresa::chsemfichaClick() {
    // Called without the search arguments, so what is typed in the two edits does not limit the
    // reloaded list.
    carrega(SqlPesquisaEmpresa(chsemficha->isChecked()));
}

// Each key starts a new search with that one character; keys typed in a row are not combined. The
// list is put in NOME order first, so the entries after the one found continue by name, even if
// another column was sorted before.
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

// ---------------------------------------------------------------------------------------------
// TFLocalizaEmpGrupo

TFLocalizaEmpGrupo::TFLocalizaEmpGrupo(TDM& dm, QWidget* owner) : QDialog(owner), DspLocGrupo(dm.Conexao) {
    setObjectName(QStringLiteral("FLocalizaEmpGrupo"));
    setWindowTitle(QStringLiteral("Entidades Contábeis Grupo"));
    setModal(true);
    CdsLocGrupo.setProvider(&DspLocGrupo);
    // The statement never changes, so it is set once here and FormShow only has to run it again.
    CdsLocGrupo.setCommandText(QStringLiteral("SELECT GRUPO, DESCRICAO FROM TABEMPGRUPO ORDER BY GRUPO"));
    DsLocGrupo = new ds::DatasetTableModel(CdsLocGrupo, this);
    Gridpesquisa = gradeLista(this, DsLocGrupo, QStringLiteral("Gridpesquisa"));
    BtnOk = botao(QStringLiteral("&Ok"), QStringLiteral("BtnOk"), this);
    // This dialog has no key filter, so Enter works through the default button. It must be set
    // explicitly because botao() turns auto-default off.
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
    soltaDados(this);
    CdsLocGrupo.close();
}

void TFLocalizaEmpGrupo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TFLocalizaEmpGrupo::FormShow() {
    // Reads the groups again at each showing, so a dialog kept by its caller does not offer an old
    // list.
    reabreLista(CdsLocGrupo, CdsLocGrupo.commandText());
}

void TFLocalizaEmpGrupo::GridpesquisaDblClick() {
    accept();
}

// ---------------------------------------------------------------------------------------------
// TFrmLocalizadespesa

TFrmLocalizadespesa::TFrmLocalizadespesa(TDM& dm, QWidget* owner) : QDialog(owner), dspLocaliza(dm.Conexao) {
    setObjectName(QStringLiteral("FrmLocalizadespesa"));
    setWindowTitle(QStringLiteral("Localizar..."));
    setModal(true);
    cdsLocaliza.setProvider(&dspLocaliza);

    editcodigo = new QLineEdit(this);
    editcodigo->setObjectName(QStringLiteral("editcodigo"));
    // The mask asks for digits and shows an underscore for each empty position. EditcodigoKeyUp
    // relies on that character, since the underscore is also the SQL wildcard for one character.
    editcodigo->setInputMask(QStringLiteral("9999.99.99.99;_"));
    editnome = new QLineEdit(this);
    editnome->setObjectName(QStringLiteral("editnome"));
    dsLocaliza = new ds::DatasetTableModel(cdsLocaliza, this);
    // No columns are named and no colours applied, because the table behind the list changes with
    // Tag.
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

    // Builds the handler of a navigation button from a pointer to the dataset method it should
    // call. The list is tested at click time, since it is closed until a command has been run.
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

TFrmLocalizadespesa::~TFrmLocalizadespesa() {
    soltaDados(this);
    cdsLocaliza.close();
}

void TFrmLocalizadespesa::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The initial list is opened at the first showing only. Later shows keep the rows and the
    // position of the last search.
    if (!event->spontaneous() && !ativado_) {
        ativado_ = true;
        FormActivate();
    }
}

bool TFrmLocalizadespesa::eventFilter(QObject* watched, QEvent* event) {
    // Searching waits for the key release, because the edit's text does not yet contain the
    // character when the press arrives here. Enter is taken on press and release alike, so that
    // its release does not start a search.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* tecla = static_cast<QKeyEvent*>(event);
        if (watched == editcodigo || watched == editnome) {
            if (ehEnter(tecla)) {
                if (event->type() == QEvent::KeyPress) Gridpesquisa->setFocus();
                return true;
            }
            // A key held down produces repeated releases; they are skipped so that the query runs
            // once, when the key is really let go.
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

// Common end of both searches and the first showing. A failed statement is reported by reabreLista
// and leaves the list closed, which the navigation buttons allow for.
void TFrmLocalizadespesa::reabre(const QString& sql) {
    reabreLista(cdsLocaliza, sql);
}

void TFrmLocalizadespesa::FormActivate() {
    // Without a command from the caller the dialog opens with an empty grid and waits for the
    // first search.
    if (cdsLocaliza.commandText().trimmed().isEmpty()) return;
    reabre(cdsLocaliza.commandText());
}

void TFrmLocalizadespesa::EditcodigoKeyUp() {
    // The rows of the former search are dropped at once, before the new statement is built.
    cdsLocaliza.close();
    QString texto = editcodigo->text();
    // A masked edit leaves its unfilled positions out of text(): pad to the mask's length.
    if (editcodigo->hasAcceptableInput() == false && !editcodigo->inputMask().isEmpty())
        texto = editcodigo->displayText();
    // Unfilled positions become SQL wildcards. With Tag 2 and "01" typed, the masked text is
    // "01__.__.__.__": poder is compared with '01%' and orgao with '__%', so all bodies with a
    // two-character code under 01 are listed.
    texto.replace(QLatin1Char(' '), QLatin1Char('_'));
    // Code and name exclude each other, so searching by one empties the other. Signals are blocked
    // meanwhile, so nothing listening to the edit takes the clearing for user input.
    editnome->blockSignals(true);
    editnome->clear();
    editnome->blockSignals(false);
    // If Tag names no known table, the command stays as it was and the next line simply runs it
    // again. A caller's own statement thus survives.
    if (const auto sql = SqlCodigoDespesa(Tag, texto)) cdsLocaliza.setCommandText(*sql);
    reabre(cdsLocaliza.commandText());
}

void TFrmLocalizadespesa::EditnomeKeyUp() {
    cdsLocaliza.close();
    editcodigo->blockSignals(true);
    editcodigo->clear();
    editcodigo->blockSignals(false);
    // Works like the search by code: no statement for this Tag means that the existing command is
    // repeated.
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

// ---------------------------------------------------------------------------------------------
// TFrmpesqFor

namespace {

// The order of `itens` fixes the number of each choice, because radioMarcado and marcaRadio count
// the buttons in the order they were created.
QGroupBox* grupoRadios(const QString& titulo, const QStringList& itens, const QString& nome, QWidget* pai) {
    auto* g = new QGroupBox(titulo, pai);
    g->setObjectName(nome);
    auto* l = new QVBoxLayout(g);
    for (const QString& item : itens) l->addWidget(new QRadioButton(item, g));
    return g;
}

// Returns the position of the checked button, counted from 0, or -1 when none is checked, as in
// the tipo group before the user chooses.
int radioMarcado(const QGroupBox* g) {
    const auto radios = g->findChildren<QRadioButton*>();
    for (int i = 0; i < radios.size(); ++i)
        if (radios[i]->isChecked()) return i;
    return -1;
}

// An auto-exclusive radio button cannot be unchecked by itself, so exclusivity is lifted for the
// change and then restored. This is what lets -1, or another index outside the group, clear all
// buttons. Setting them in code does not emit clicked, so no search starts.
void marcaRadio(QGroupBox* g, int indice) {
    const auto radios = g->findChildren<QRadioButton*>();
    for (QRadioButton* r : radios) r->setAutoExclusive(false);
    for (int i = 0; i < radios.size(); ++i) radios[i]->setChecked(i == indice);
    for (QRadioButton* r : radios) r->setAutoExclusive(true);
}

// Edits of the supplier search upper-case what is typed.
void maiusculas(QLineEdit* edit) {
    // textEdited is emitted for user input but not for setText(), so the correction does not call
    // this handler again. setText() would leave the cursor at the end; its position is put back so
    // that typing in the middle of a word goes on there.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& t) {
        const QString m = t.toUpper();
        if (m != t) {
            const int pos = edit->cursorPosition();
            edit->setText(m);
            edit->setCursorPosition(pos);
        }
    });
}

}  // namespace

TFrmpesqFor::TFrmpesqFor(TDM& dm, QWidget* owner)
    : QDialog(owner), DspFor(dm.Conexao), DspDesfor_Atividades(dm.Conexao), dm_(dm) {
    setObjectName(QStringLiteral("FrmpesqFor"));
    setWindowTitle(QStringLiteral("Pesquisa Fornecedor"));
    setModal(true);
    FrmpesqFor = this;
    QueryFor.setProvider(&DspFor);
    // Not opened on showing: the first rows come from btnprocuraClick, which replaces this command
    // with the filtered one.
    QueryFor.setCommandText(QStringLiteral("SELECT D.*  FROM DESFOR D"));
    CdsDesfor_Atividades.setProvider(&DspDesfor_Atividades);
    // The activity's description is joined, so the detail grid shows it.
    CdsDesfor_Atividades.setCommandText(
        QStringLiteral("SELECT DAS.CODIF, DAS.CODATIV, DA.DESCRICAO AS DESCRATIV FROM desfor_atividades DAS "
                       "LEFT JOIN DESFOR_ATIV DA ON DA.CODATIV = DAS.CODATIV"));
    // Links the activity grid to the supplier grid: a row passes only if its CODIF equals that of
    // the current supplier. With no supplier at all it rejects each row, so no foreign activities
    // are shown.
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
    // Includes EDTCNPJ, although its key filter lets only digits be typed: pasted text can still
    // bring letters.
    for (QLineEdit* e : {ednome, EDTCNPJ, EDCODIGO, EDFANT, edDescAtiv}) maiusculas(e);
    CheckTipo = grupoRadios(QStringLiteral(" Tipos: "),
                            {QStringLiteral("Todos"), QStringLiteral("Apenas com Contrato"),
                             QStringLiteral("Apenas com Convênio"), QStringLiteral("Apenas com CRC")},
                            QStringLiteral("CheckTipo"), this);
    rgBloq =
        grupoRadios(QStringLiteral(" Filtro Bloqueio: "),
                    {QStringLiteral("Não Bloqueados"), QStringLiteral("Bloqueados"), QStringLiteral("Ambos")},
                    QStringLiteral("rgBloq"), this);
    // Unblocked suppliers are preselected, while CheckTipo starts without a choice, which sets no
    // condition.
    marcaRadio(rgBloq, 0);
    cbTipoEmpresa = new QComboBox(this);
    cbTipoEmpresa->setObjectName(QStringLiteral("cbTipoEmpresa"));
    // The index goes straight into FiltroFornecedor::tipoEmpresa, so items may be moved or added
    // only together with the list of conditions in SqlPesquisaFornecedor.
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
    // A view does not take ownership of its delegate, so the grid is also given as parent and
    // deletes it.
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
        // The filter is already on; setting it again when the supplier changes has the activity
        // rows tested against the new CODIF.
        if (CdsDesfor_Atividades.active()) CdsDesfor_Atividades.setFiltered(true);
    });
    // These widgets share one event filter, which gives Enter a different meaning in edits, combo
    // box and grids and restricts the keys of EDTCNPJ.
    for (QWidget* w : std::initializer_list<QWidget*>{ednome, EDTCNPJ, EDCODIGO, EDFANT, edDescAtiv,
                                                      cbTipoEmpresa, gridpesquisa, gridAtividades})
        w->installEventFilter(this);
}

TFrmpesqFor::~TFrmpesqFor() {
    soltaDados(this);
    QueryFor.close();
    CdsDesfor_Atividades.close();
    // Cleared only if it still points here. A dialog created later may have taken the reference
    // over, and that one must stay reachable.
    if (FrmpesqFor == this) FrmpesqFor = nullptr;
}

int TFrmpesqFor::tipoSelecionado() const {
    return radioMarcado(CheckTipo);
}
// Accepts -1 to clear the choice. Unlike a click on a button, this starts no search, so a caller
// can prepare the filter before showing the dialog.
void TFrmpesqFor::setTipoSelecionado(int indice) {
    marcaRadio(CheckTipo, indice);
}
int TFrmpesqFor::bloqueioSelecionado() const {
    return radioMarcado(rgBloq);
}
void TFrmpesqFor::setBloqueioSelecionado(int indice) {
    marcaRadio(rgBloq, indice);
}

// Takes a snapshot of the controls as they stand. EDTCNPJ is normally formatted by then, because
// leaving the field or pressing Enter in it formats the text before the search reads it.
FiltroFornecedor TFrmpesqFor::filtro() const {
    FiltroFornecedor f;
    f.nome = ednome->text();
    f.documento = EDTCNPJ->text();
    f.codigo = EDCODIGO->text();
    f.fantasia = EDFANT->text();
    f.tipo = tipoSelecionado();
    f.descricaoAtividade = edDescAtiv->text();
    // With no radio button checked the search takes both kinds, so -1 is turned into 2 (Ambos).
    f.bloqueio = bloqueioSelecionado() < 0 ? 2 : bloqueioSelecionado();
    f.tipoEmpresa = cbTipoEmpresa->currentIndex();
    return f;
}

void TFrmpesqFor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormActivate();
}

bool TFrmpesqFor::eventFilter(QObject* watched, QEvent* event) {
    // The focus events are only observed: they go on to the edit below, which needs them for its
    // cursor. The field holds bare digits while it is edited and the formatted document otherwise.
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
                // In the combo box Enter moves on to the next control and does not search.
                focusNextChild();
                return true;
            }
        } else if (ehEnter(tecla)) {
            // Enter does not take the focus away by itself, so the document is checked and
            // formatted explicitly before the search reads it.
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
            // Returning true swallows the key, so letters and punctuation never reach the field.
            // Separators need not be typed, as they are added when the field is left.
            if (!controle && !navegacao && tecla->key() != Qt::Key_Backspace &&
                !(t.size() == 1 && t[0].isDigit()))
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmpesqFor::FormActivate() {
    ednome->setFocus();
}

void TFrmpesqFor::btnprocuraClick() {
    // Reads the activities of all suppliers once for each search; the filter then picks those of
    // the current supplier without another query. They are loaded before the suppliers, so the
    // list is already open when the first supplier becomes current.
    reabreLista(CdsDesfor_Atividades, CdsDesfor_Atividades.commandText());
    CdsDesfor_Atividades.setFiltered(true);
    reabreLista(QueryFor, SqlPesquisaFornecedor(filtro()));
    // Applied again after the suppliers have been loaded, since the earlier filtering still
    // compared with the former result.
    CdsDesfor_Atividades.setFiltered(true);
    gridpesquisa->setFocus();
}

void TFrmpesqFor::CheckTipoClick() {
    // A click on a type searches at once, with the other fields as they are. The blocking choice
    // and the company type wait for the next search.
    btnprocuraClick();
}

void TFrmpesqFor::EDTCNPJEnter() {
    // Removes the separators so that the user edits plain digits; EDTCNPJExit puts them back.
    EDTCNPJ->setText(SoNumeros(EDTCNPJ->text()));
}

// Formats the field when it is left. A failed check is only reported: the text stays, the focus is
// not held back and a search with it remains possible. Text that contains no digit comes back
// empty and clears the field.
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

void TFrmpesqFor::gridpesquisaDblClick() {
    accept();
}

void TFrmpesqFor::gridpesquisaTitleClick(int coluna) {
    ordenaPorTitulo(DsFor, coluna);
    gridpesquisa->horizontalHeader()->setSortIndicatorShown(true);
    // The arrow always points upwards, matching the ascending sort; a second click on the same
    // title does not reverse the order.
    gridpesquisa->horizontalHeader()->setSortIndicator(coluna, Qt::AscendingOrder);
}

// ---------------------------------------------------------------------------------------------
// Tfrmpesquisa

Tfrmpesquisa::Tfrmpesquisa(TDM& dm, QWidget* owner) : QDialog(owner), dspquery1(dm.Conexao) {
    setObjectName(QStringLiteral("frmpesquisa"));
    setWindowTitle(QStringLiteral("Pesquisa..."));
    setModal(true);
    query1.setProvider(&dspquery1);
    auto* titulo = painelTitulo(QStringLiteral("   PESQUISA..."), this);
    Editnome = new QLineEdit(this);
    Editnome->setObjectName(QStringLiteral("Editnome"));
    btnprocura = botao(QStringLiteral("&Pesquisar"), QStringLiteral("btnprocura"), this);
    // No columns are named, since table and fields are known only when the caller has set them.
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
    // The model must go while query1 still exists, also when the caller opened query1 itself.
    soltaDados(this);
    query1.close();
}

void Tfrmpesquisa::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

bool Tfrmpesquisa::eventFilter(QObject* watched, QEvent* event) {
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
    // Fills in the default so that the member holds the list really used, even if no search
    // follows.
    if (MostraCampos.isEmpty()) MostraCampos = QStringLiteral(" * ");
    if (Tag == 8) btnprocuraClick();
}

void Tfrmpesquisa::btnprocuraClick() {
    // Opened with the caller's own list there is no table to search: the list stays as it is.
    if (TABELA.trimmed().isEmpty() || CAMPO.trimmed().isEmpty()) return;
    // A failed statement, such as one with a wrong column name from the caller, is reported by
    // reabreLista and leaves the grid empty.
    reabreLista(query1, SqlPesquisaGenerica(MostraCampos, TABELA, CAMPO, Editnome->text()));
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

// ---------------------------------------------------------------------------------------------
// TFrmPesquisaFundo

TFrmPesquisaFundo::TFrmPesquisaFundo(TDM& dm, QWidget* owner)
    : QDialog(owner), dspLocFundo(dm.Conexao), dm_(dm) {
    setObjectName(QStringLiteral("FrmPesquisaFundo"));
    setWindowTitle(QStringLiteral("Pesquisa de Fundos Especiais"));
    setModal(true);
    cdsLocFundo.setProvider(&dspLocFundo);
    cdsLocFundo.setCommandText(QStringLiteral("SELECT * FROM CADFUNDO"));
    auto* titulo = painelTitulo(QStringLiteral("   PEQUISA DE FUNDOS ESPECIAIS"), this);
    dsLocFundo = new ds::DatasetTableModel(cdsLocFundo, this);
    // The two columns keep their field names as titles, as no captions are given.
    dsLocFundo->setColumns({{QStringLiteral("FUNDO"), {}, {}}, {QStringLiteral("NOMEABREVIADO"), {}, {}}});
    gridpesquisa = gradeLista(this, dsLocFundo, QStringLiteral("gridpesquisa"));
    btnincluir = botao(QStringLiteral("&Incluir"), QStringLiteral("btnincluir"), this);
    btnconfirma = botao(QStringLiteral("&Confirmar"), QStringLiteral("btnconfirma"), this);
    btncancel = botao(QStringLiteral("Cancela&r"), QStringLiteral("btncancel"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addWidget(gridpesquisa, 1);
    layout->addLayout(linhaBotoes({btnincluir, btnconfirma, btncancel}));
    resize(460, 380);
    connect(btnincluir, &QPushButton::clicked, this, &TFrmPesquisaFundo::btnincluirClick);
    connect(btnconfirma, &QPushButton::clicked, this, &QDialog::accept);
    connect(btncancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(gridpesquisa, &QTableView::doubleClicked, this, [this] { gridpesquisaDblClick(); });
    gridpesquisa->installEventFilter(this);
}

TFrmPesquisaFundo::~TFrmPesquisaFundo() {
    soltaDados(this);
    cdsLocFundo.close();
}

void TFrmPesquisaFundo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

bool TFrmPesquisaFundo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == gridpesquisa && event->type() == QEvent::KeyPress &&
        ehEnter(static_cast<QKeyEvent*>(event))) {
        gridpesquisaKeyPress(QChar(13));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmPesquisaFundo::FormShow() {
    reabreLista(cdsLocFundo, cdsLocFundo.commandText());
}

void TFrmPesquisaFundo::btnincluirClick() {
    // The register the application already holds, or a new one into the global reference.
    TFrmFundos* fundos = qApp ? qApp->findChild<TFrmFundos*>(QStringLiteral("frmFundos")) : nullptr;
    if (!fundos) fundos = FrmFundos;
    std::unique_ptr<TFrmFundos> proprio;
    if (!fundos) {
        proprio = std::make_unique<TFrmFundos>(dm_);
        fundos = proprio.get();
    }
    // Published before the modal call, so that code running while the register is open can reach
    // it through the global.
    FrmFundos = fundos;
    ExibeModal()(*fundos);
    // Only a register created here is released after closing. The reference is cleared first, so
    // it never points to a deleted dialog.
    if (proprio) FrmFundos = nullptr;  // closing the register frees it
    proprio.reset();
    reabreLista(cdsLocFundo, cdsLocFundo.commandText());
}

void TFrmPesquisaFundo::gridpesquisaKeyPress(QChar tecla) {
    if (tecla == QChar(13)) accept();
}

void TFrmPesquisaFundo::gridpesquisaDblClick() {
    accept();
}

// ---------------------------------------------------------------------------------------------
// TFrmFundos

namespace {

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

// Fills the settings shared by the text elements of the help sheet. The horizontal position is not
// set and keeps its default; alignment and special kinds are added by the caller.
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

// Builds the help sheet in code: a header with page number and title, and one detail band with the
// text. In the header the page number takes 0 to 4 and the title 6 to 12, which fits the band
// height of 14.
report::ReportDef DefinicaoAjudaFundos() {
    using report::BandKind;
    using report::ElementKind;
    report::ReportDef def;
    def.name = QStringLiteral("PPHELPFUNDO");
    def.title = QStringLiteral("ESCLARECIMENTOS SOBRE FUNDOS ESPECIAIS");
    def.page.paper = report::Paper::Letter;
    const double largura = def.page.contentWidth();
    def.addBand(BandKind::PageHeader, 14);
    def.addBand(BandKind::Detail, 10);
    // The reference is taken after both bands have been added, so it is not held while the list of
    // bands grows.
    report::BandDef& cab = *def.findBand(BandKind::PageHeader);
    report::ElementDef pagina = elementoTexto(ElementKind::SystemVar, QStringLiteral("ppSystemVariable1"),
                                              QStringLiteral("Pag {page}"), 0, largura, 4, 8, false);
    // push_back() stores a copy, so kind of variable and alignment have to be set before the
    // element is added.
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
    // The element is only 10 high, far less than the text needs; stretching and word wrap let it
    // grow to the full length.
    texto.stretch = true;
    texto.wordWrap = true;
    def.findBand(BandKind::Detail)->elements.push_back(texto);
    return def;
}

// Printing errors are reported and go no further, so the callers carry on after a failed print.
void imprimeRelatorio(TDM& dm, report::Report& relatorio) {
    try {
        dm.RBPrint(relatorio);
    } catch (const std::exception& e) {
        AppException(e);
    }
}

}  // namespace

// Uses two datasets on the same table: CdsFundos is edited on screen, cdsImprimir feeds the
// report. Printing therefore neither moves the current row nor includes changes that are not saved
// yet.
TFrmFundos::TFrmFundos(TDM& dm, QWidget* owner)
    : QDialog(owner), DspFundos(dm.Conexao), DSP_PROVIDER(dm.Conexao), dm_(dm) {
    setObjectName(QStringLiteral("frmFundos"));
    setWindowTitle(QStringLiteral("Cadastro de Fundos para controle Contabil"));
    setModal(true);
    CdsFundos.setProvider(&DspFundos);
    CdsFundos.setCommandText(QStringLiteral("SELECT * FROM CADFUNDO"));
    cdsImprimir.setProvider(&DSP_PROVIDER);
    cdsImprimir.setCommandText(QStringLiteral("select * from CADFUNDO"));
    // Called for a record that the database refuses. It shows the reason and skips the record; the
    // count returned by applyUpdates then tells the caller that saving failed.
    CdsFundos.onReconcileError = [](ds::ClientDataset&, const ds::ReconcileInfo& info) {
        ui::Dialogs::current().message(QStringLiteral("Atenção"),
                                       QStringLiteral("Atenção: O seguinte erro ocorreu: \n\n") +
                                           info.message + QStringLiteral("\n\nOperação Cancelada !!!"),
                                       ui::DlgType::Warning, ui::mbOK);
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
    // carregaEdits and gravaEdits find the binding by this name. If it is changed only here, they
    // find nothing and do nothing.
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
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] {
        // A double click starts editing only from the consulting mode, so it cannot begin a second
        // edit over an unfinished one.
        if (!emEdicao_) btnalterarClick();
    });
}

TFrmFundos::~TFrmFundos() {
    soltaDados(this);
    CdsFundos.close();
    cdsImprimir.close();
    if (FrmFundos == this) FrmFundos = nullptr;
}

void TFrmFundos::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

// Control state and emEdicao_ are changed together in this pair of methods, because reject() and
// the double click judge the mode by the flag alone.
void TFrmFundos::modoConsulta() {
    Desabilita_Edicao(this);
    emEdicao_ = false;
}

void TFrmFundos::modoEdicao() {
    Habilita_Edicao(this);
    emEdicao_ = true;
}

// Copies the current record into the edits. It has to follow append() or edit(), so that the
// fields show the record that is being worked on.
void TFrmFundos::carregaEdits() {
    if (auto* v = findChild<VinculoCampos*>(QStringLiteral("CamposFundos"))) v->atualiza();
}

// The opposite direction: passes what is still only in the edits to the record, which must happen
// before post().
void TFrmFundos::gravaEdits() {
    if (auto* v = findChild<VinculoCampos*>(QStringLiteral("CamposFundos"))) v->gravaPendentes();
}

void TFrmFundos::FormShow() {
    // A register shown again starts in consulting mode, whatever state it was left in.
    modoConsulta();
    reabreLista(CdsFundos, CdsFundos.commandText());
}

void TFrmFundos::BitBtn1Click() {
    // The explanatory sheet first.
    report::Report ajuda(DefinicaoAjudaFundos());
    imprimeRelatorio(dm_, ajuda);
    // If the list cannot be opened, the method ends before the editing mode is turned on, so the
    // form is not left waiting for input without a record.
    if (!CdsFundos.active() && !reabreLista(CdsFundos, CdsFundos.commandText())) return;
    modoEdicao();
    static_cast<QTabWidget*>(PG)->setCurrentIndex(0);
    CdsFundos.append();
    carregaEdits();
    DBCODIGO->setFocus();
}

void TFrmFundos::btnalterarClick() {
    // With no record to change the form stays in consulting mode.
    if (!CdsFundos.active() || CdsFundos.isEmpty()) return;
    modoEdicao();
    CdsFundos.edit();
    carregaEdits();
}

void TFrmFundos::btnOKClick() {
    struct Exigido {
        QLineEdit* edit;
        const char* mensagem;
    };
    // Checked in the order code, reduced name, name, and the first empty field ends the method
    // with the focus on it. The tests read the edits, so nothing has been written to the record at
    // that point.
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
        // Edits go to the record, the record to the local change log, and the log to the database;
        // each step needs the one before.
        gravaEdits();
        if (CdsFundos.state() == ds::DatasetState::Edit || CdsFundos.state() == ds::DatasetState::Insert)
            CdsFundos.post();
        // The connection is shared, so a transaction may already be open; it is then used and not
        // started twice. Success means that applyUpdates returns 0, with no error tolerated.
        if (!conexao.inTransaction()) conexao.startTransaction();
        ok = CdsFundos.applyUpdates(0) == 0;
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        // A record still being edited must be cancelled before the change log is emptied,
        // otherwise the refused values would be sent again with the next save.
        if (CdsFundos.state() == ds::DatasetState::Edit || CdsFundos.state() == ds::DatasetState::Insert)
            CdsFundos.cancel();
        CdsFundos.cancelUpdates();
        ui::Dialogs::current().message(QStringLiteral("Erro"), QStringLiteral("Erro ao Gravar os Dados!"),
                                       ui::DlgType::Error, ui::mbOK);
        if (conexao.inTransaction()) conexao.rollback();
        return;
    }
    // Only after the commit does the form return to consulting mode.
    if (conexao.inTransaction()) conexao.commit();
    modoConsulta();
}

// Undoes in the reverse order of saving: first the open record, then changes that were posted but
// not applied, and last the transaction. Each step tests whether there is something to undo, so
// the method can also be called when nothing was changed.
void TFrmFundos::btncancelClick() {
    if (CdsFundos.state() == ds::DatasetState::Edit || CdsFundos.state() == ds::DatasetState::Insert)
        CdsFundos.cancel();
    if (CdsFundos.active() && CdsFundos.changeCount() > 0) CdsFundos.cancelUpdates();
    if (dm_.Conexao.inTransaction()) dm_.Conexao.rollback();
    modoConsulta();
}

void TFrmFundos::BitBtn3Click() {
    if (!CdsFundos.active() || CdsFundos.isEmpty()) return;
    if (ui::Dialogs::current().message(QStringLiteral("Aviso"),
                                       QStringLiteral("Deseja excluir esse Empresa ?"),
                                       ui::DlgType::Confirmation, ui::mbYesNo) != ui::mrYes)
        return;
    db::Connection& conexao = dm_.Conexao;
    bool ok = false;
    try {
        // The row is removed from the local list first and from the database by applyUpdates, so a
        // refusal leaves the two different.
        CdsFundos.deleteRecord();
        if (!conexao.inTransaction()) conexao.startTransaction();
        ok = CdsFundos.applyUpdates(0) == 0;
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        if (conexao.inTransaction()) conexao.rollback();
        // Reading the table again brings the row back into the grid when the database did not
        // delete it.
        reabreLista(CdsFundos, CdsFundos.commandText());
        return;
    }
    // No test is needed here: the block above either found an open transaction or started one.
    conexao.commit();
}

void TFrmFundos::BitBtn4Click() {
    QString cliente, exercicio;
    try {
        // Reopened so that name and year are current. Both are copied into local strings, because
        // the dataset is closed again before the report is built.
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
    // This name ties the columns to their data: the same string is passed to setPipeline further
    // down.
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
    // Kept in a std::function because the lambda calls itself for nested elements, which a plain
    // `auto` lambda cannot do by its own name. The walk adapts the general layout by element name;
    // a name that is not found is simply left unchanged.
    std::function<void(std::vector<report::ElementDef>&)> ajusta =
        [&](std::vector<report::ElementDef>& lista) {
            for (report::ElementDef& e : lista) {
                if (e.name == QLatin1String("ppTitulo1")) e.text = QStringLiteral("FUNDOS ESPECIAIS");
                if (e.name == QLatin1String("ppTitulo3")) {
                    e.text = QStringLiteral("ORÇAMENTO PROGRAMA - EXERCÍCIO DE ") + exercicio;
                    e.visible = true;
                }
                if (e.name == QLatin1String("ppNomeEntidade")) {
                    // The entity name becomes a fixed label: with pipeline and field cleared, the
                    // element prints the text read above instead of a data field.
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
    // The standard footer is emptied because this report has its page number in the header.
    def.findBand(report::BandKind::PageFooter)->elements.clear();
    report::BandDef& cab = *def.findBand(report::BandKind::PageHeader);
    // Read after the paper was set, since the usable width depends on it.
    const double largura = def.page.contentWidth();
    // Starts 30 before the right edge and is 30 wide, so it ends exactly at the edge: with a width
    // of 190 it would run from 160 to 190.
    report::ElementDef pagina = elementos::elemento(report::ElementKind::SystemVar,
                                                    QStringLiteral("ppPagina"), largura - 30, 0, 30, 4);
    pagina.systemVar = report::SystemVarKind::PageNumber;
    pagina.text = QStringLiteral("Pag {page:00}");
    pagina.align = report::HAlign::Right;
    pagina.font.size = 7;
    cab.elements.push_back(pagina);
    // The logo, shown when LOGO.MOSTRA is "S".
    const report::ElementDef logo =
        elementos::logo(QStringLiteral("ppDBImage1"), QStringLiteral("ppLogo"), 0, 0, 20, 16);
    cab.elements.push_back(logo);
    try {
        dm_.CdsLogo.close();
        dm_.CdsLogo.open();
    } catch (const std::exception& e) {
        AppException(e);
        return;
    }
    // Created only when the definition is complete, logo and page number included.
    report::Report relatorio(def);
    // The report receives only the addresses of the two pipelines, so they must live until
    // printing has ended. For the same reason the datasets are closed only after imprimeRelatorio
    // returns.
    report::DatasetPipeline dados(cdsImprimir);
    report::DatasetPipeline ppLogo(dm_.CdsLogo);
    relatorio.setPipeline(layout.pipeline, &dados);
    relatorio.setPipeline(logo.pipeline, &ppLogo);
    elementos::ligaLogo(relatorio.handlers(), logo);
    imprimeRelatorio(dm_, relatorio);
    dm_.CdsLogo.close();
    cdsImprimir.close();
}

// Escape and the window's close button both arrive here. While a record is being edited they
// cancel the edit and leave the form open; a second attempt, now in consulting mode, closes it. An
// unfinished record is thus never left behind by closing.
void TFrmFundos::reject() {
    if (emEdicao_) {
        btncancelClick();
        return;
    }
    QDialog::reject();
}
