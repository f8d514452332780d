/*
 * Backs the screens that renumber extra commitments, fill in document numbers of liquidations and
 * annulled invoices, keep the court's counters and align liquidation dates. The functions in
 * documentos build the SQL or run it, and the forms pass them the entity, month or number chosen
 * on screen. The two editable grid dialogs share one path: a query is opened with typing limits,
 * cells are edited in place, the change log is applied, and the list is reloaded only when no row
 * was refused. The data module's CdsAux and CdsAux2 are scratch datasets used by several functions
 * here, so nothing may rely on their contents across calls.
 */
#include "registration/documentos.h"

#include "app/screen_registry.h"
#include "common/conversion_error.h"
#include "common/ordena_coluna.h"
#include "common/routines.h"
#include "common/sql_filters.h"
#include "data/data_module.h"
#include "data/error_handler.h"
#include "platform/dataset/dataset_table_model.h"
#include "platform/widgets/dialogs.h"
#include "registration/aparencia_grade.h"
#include "registration/comum_telas.h"
#include "registration/entidade.h"
#include "registration/gravacao.h"

#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace documentos {

namespace {

// Surrounding blanks are accepted, while empty text or a stray letter fails: " 12 " passes, "" and
// "12a" do not. The range is that of a 64-bit integer. PropoeNumeroPara relies on this check
// before it puts the texts into its SQL.
bool Inteiro(const QString& texto) {
    bool ok = false;
    texto.trimmed().toLongLong(&ok);
    return ok;
}

// A date as the date fields print it (dd/mm/yyyy); empty for no date.
QString TextoData(const QVariant& v) {
    // The fixed width matters: DatasDiferem and DataGravacao cut day, month and year out of this
    // text by position, so another format here would break both.
    const QDate d = v.toDate();
    return v.isNull() || !d.isValid() ? QString() : d.toString(QStringLiteral("dd/MM/yyyy"));
}

// Day, month and year of a printed date differ (characters 1-2, 4-5 and 7-10).
bool DatasDiferem(const QString& a, const QString& b) {
    // Empty text yields empty pieces, so no date against a real date counts as different and two
    // missing dates count as equal.
    return a.mid(0, 2) != b.mid(0, 2) || a.mid(3, 2) != b.mid(3, 2) || a.mid(6, 4) != b.mid(6, 4);
}

// day "." month "." year of a printed date ("..": no date).
QString DataGravacao(const QString& t) {
    // "05/03/2024" becomes "05.03.2024". Empty text leaves only the two dots, which
    // VerificaDatasLiquidacao tests for before it writes a payment date.
    return t.mid(0, 2) + QLatin1Char('.') + t.mid(3, 2) + QLatin1Char('.') + t.mid(6, 4);
}

}  // namespace

// Finds the highest PKEMP below numeroDe that belongs to the entity, is not of type EX and is not
// already a NUMEROPARA of that entity. With numeroDe 500, 499 already used and 498 free, the
// answer is 498. Returns nullopt when either text is not a whole number or no such commitment
// exists.
std::optional<int> PropoeNumeroPara(TDM& dm, const QString& empresa, const QString& numeroDe) {
    if (!Inteiro(empresa) || !Inteiro(numeroDe)) return std::nullopt;
    const QString ent = empresa.trimmed();
    // Closing CdsAux2 drops whatever it held, so this must not be called from a loop that is
    // reading it.
    ds::ClientDataset& aux = dm.CdsAux2;
    aux.close();
    aux.setCommandText(QStringLiteral("select first 1 pkemp        from despes    inner join desdis on "
                                      "desdis.ficha = despes.ficha   where pkemp < '") +
                       numeroDe.trimmed() + QStringLiteral("' ") + QStringLiteral("   AND tpem <> 'EX' ") +
                       QStringLiteral("   AND empresa = '") + ent + QStringLiteral("' ") +
                       QStringLiteral("   AND pkemp not in ( select NumeroPara from ordax_ms_extra where "
                                      "empresa = '") +
                       ent + QStringLiteral("' ) ") + QStringLiteral(" order by pkemp desc "));
    aux.open();
    std::optional<int> r;
    // An empty result leaves r without a value, which the caller takes as "propose nothing" rather
    // than as number zero.
    if (!aux.isEmpty()) r = aux.fieldByName(QStringLiteral("PKEMP")).value().toInt();
    aux.close();
    return r;
}

// The two leading digits are data, not decoration: btnBuscarClick cuts them off as the month of
// the query, so "03-Março" gives "03". An entry without its two-digit prefix would break the
// search.
const QStringList& ItensMes() {
    static const QStringList itens = {
        QStringLiteral("01-Janeiro"), QStringLiteral("02-Fevereiro"), QStringLiteral("03-Março"),
        QStringLiteral("04-Abril"),   QStringLiteral("05-Maio"),      QStringLiteral("06-Junho"),
        QStringLiteral("07-Julho"),   QStringLiteral("08-Agosto"),    QStringLiteral("09-Setembro"),
        QStringLiteral("10-Outubro"), QStringLiteral("11-Novembro"),  QStringLiteral("12-Dezembro")};
    return itens;
}

// Reads the first column of the query, whatever its name. The trim matters because notasAnuladas
// compares the chosen entry with NfAnulada as exact text, and a trailing blank would make that
// comparison fail.
QStringList TiposDocumento(TDM& dm) {
    ds::ClientDataset& aux = dm.CdsAux2;
    aux.close();
    aux.setCommandText(SqlTiposDocumento);
    aux.open();
    QStringList r;
    for (aux.first(); !aux.eof(); aux.next()) r << aux.field(0).asString().trimmed();
    aux.close();
    return r;
}

// An annulled invoice is recognised by a liquidation of document NOTA FISCAL whose amount is below
// zero. PKEMP and NUMSUB together pair the invoice with its liquidation; PKEMP alone would mix the
// liquidations of one commitment. The caller gives only the month, as two digits, and the year
// comes from MEXER in CADCLI. PKEMP must stay in the select list, because the calculated NEMPG is
// looked up from it.
QString SqlNotasAnuladas(int entidade, const QString& mes) {
    return QStringLiteral(
               "SELECT NOTA.PKEMP,NOTA.NUMSUB, NOTA.NOTA,NOTA.SERIE,NOTA.DTLAN,NOTA.NUMERODOC_TCE,"
               "NOTA.SERIEDOC_TCE FROM NOTA "
               "INNER JOIN VIEWLIQ ON VIEWLIQ.PKEMP = NOTA.PKEMP AND VIEWLIQ.NUMSUB = NOTA.NUMSUB "
               "INNER JOIN DESPES ON DESPES.PKEMP = VIEWLIQ.PKEMP "
               "INNER JOIN DESDIS ON DESDIS.FICHA = DESPES.FICHA "
               "WHERE DESDIS.EMPRESA = '") +
           QString::number(entidade) + QStringLiteral("' AND EXTRACT(MONTH FROM viewliq.datae) = '") + mes +
           QStringLiteral(
               "' AND EXTRACT(YEAR FROM viewliq.datae) = (SELECT MEXER FROM CADCLI) "
               "AND CAST(VIEWLIQ.VADEM AS NUMERIC(14,2)) < 0 AND VIEWLIQ.DOC = 'NOTA FISCAL'");
}

// The counterpart of SqlNotasAnuladas: amounts above zero, and only the four document kinds named
// in the list, on rows whose EXTRA is N. NEMPG takes part in the sort but is not selected, since
// the dataset adds it as a calculated field from PKEMP. The month is again two digits and the year
// again that of CADCLI.
QString SqlDocumentos(int entidade, const QString& mes) {
    return QStringLiteral(
               "SELECT A.PKEMP,         A.NUMSUB,        A.DATAE,         A.DOC,           "
               "A.NUMERODOC,        A.SERIEDOC    FROM VIEWLIQ A"
               " INNER JOIN DESPES B ON B.PKEMP = A.PKEMP"
               " INNER JOIN DESDIS C ON C.FICHA = B.FICHA"
               " WHERE C.EMPRESA = '") +
           QString::number(entidade) +
           QStringLiteral(
               "' AND C.EXTRA = 'N' AND A.DOC IN ('CONTRATO','DIÁRIA','RECIBO','OUTROS' )"
               " AND EXTRACT(MONTH FROM A.DATAE) = '") +
           mes +
           QStringLiteral(
               "' AND EXTRACT(YEAR FROM A.DATAE) = (SELECT MEXER FROM CADCLI)"
               " AND CAST(A.VADEM AS NUMERIC(14,2)) > 0 ORDER BY A.DATAE,B.NEMPG");
}

// All columns are selected and TFrmControleTce names none for its grid model, so the columns of
// the table decide what that dataset holds.
QString SqlControleTce(int entidade) {
    return QStringLiteral("SELECT *   FROM TCE_CONTROLE      WHERE EMPRESA = '") + QString::number(entidade) +
           QStringLiteral("' ") + QStringLiteral(" ORDER BY EMPRESA,ANO,TIPO_CONTROLE ");
}

// Walks the entity's liquidations and copies into VIEWLIQ the first DATAE and DTPAG of the
// matching DESSUB entries wherever they differ, reporting each change through log. The list stays
// open in CdsAux during the whole walk while lookups and updates go through CdsAux2, so log must
// not touch either dataset. Updates are executed one by one as the walk advances, not gathered for
// a later save.
void VerificaDatasLiquidacao(TDM& dm, const QString& empresa, const QString& empenho,
                             const std::function<void(const QString&)>& log) {
    ds::ClientDataset& liq = dm.CdsAux;
    ds::ClientDataset& aux = dm.CdsAux2;
    QString sql =
        QStringLiteral(
            "select viewliq.pkemp, despes.nempg, numsub, viewliq.datae, viewliq.dtpag from viewliq "
            "inner join despes  on despes.pkemp = viewliq.pkemp  inner join desdis  on desdis.ficha "
            "= despes.ficha where empresa = ") +
        NumeroSql(empresa) + QStringLiteral("  and ((desdis.rproc = 'N') or (desdis.extra = 'N')) ");
    // A blank commitment number widens the run to all the liquidations of the entity that the
    // conditions above let through.
    if (!EstaVazio(empenho)) sql += QStringLiteral("  and nempg = ") + NumeroSql(empenho);
    liq.close();
    liq.setCommandText(sql);
    liq.open();

    // The earliest date of `coluna` in the liquidation's DESSUB entries, printed; nullopt without entries.
    auto primeira = [&aux](const QString& coluna, const QString& pkemp,
                           const QString& numsub) -> std::optional<QString> {
        // This dataset was last used for another lookup or for an update, so it is closed before
        // its command changes.
        aux.close();
        aux.setCommandText(QStringLiteral("select first 1 ") + coluna +
                           QStringLiteral(" from DesSub where PkEmp  = ") + pkemp +
                           QStringLiteral("  and NumLiq = ") + numsub +
                           QStringLiteral(" order by PKEMP, NUMLIQ, ") + coluna + QStringLiteral(" "));
        aux.open();
        std::optional<QString> r;
        // Keeps two cases apart: nullopt means the liquidation has no DESSUB entry, while empty
        // text means the first entry has a null date. The callers below must handle both.
        if (!aux.isEmpty()) r = TextoData(aux.field(0).value());
        aux.close();
        return r;
    };
    auto atualiza = [&aux](const QString& coluna, const QString& data, const QString& pkemp,
                           const QString& numsub) {
        // The column name is spliced in as an identifier, so it has to be a literal from this
        // function, as datae and dtpag are. The date must already be in the dotted form of
        // DataGravacao.
        aux.close();
        aux.setCommandText(QStringLiteral("update viewliq    set ") + coluna + QStringLiteral(" = '") + data +
                           QStringLiteral("'where PkEmp  = ") + pkemp + QStringLiteral("  and NumSub = ") +
                           numsub);
        aux.execute();
    };

    for (liq.first(); !liq.eof(); liq.next()) {
        // PKEMP and NUMSUB are taken as text because they go straight into the statements as keys;
        // NEMPG is only for the log lines.
        const QString pkemp = liq.fieldByName(QStringLiteral("PKEMP")).asString();
        const QString numsub = liq.fieldByName(QStringLiteral("NUMSUB")).asString();
        const QString nempg = liq.fieldByName(QStringLiteral("NEMPG")).asString();
        const QString datae = TextoData(liq.fieldByName(QStringLiteral("DATAE")).value());
        const QString dtpag = TextoData(liq.fieldByName(QStringLiteral("DTPAG")).value());

        // An entry without a liquidation date has no date to copy (VIEWLIQ.DATAE cannot be blank).
        const auto novaLiq = primeira(QStringLiteral("DATAE"), pkemp, numsub);
        // If DESSUB has 05/03/2024 and VIEWLIQ has 07/03/2024, the row is set to 05.03.2024 and
        // logged. Equal dates cause neither an update nor a log line.
        if (novaLiq && !novaLiq->isEmpty() && DatasDiferem(*novaLiq, datae)) {
            const QString data = DataGravacao(*novaLiq);
            atualiza(QStringLiteral("datae"), data, pkemp, numsub);
            log(QStringLiteral("Empenho: ") + nempg + QStringLiteral(" - Dat.Liq: ") + data);
        }
        const auto novaPag = primeira(QStringLiteral("DTPAG"), pkemp, numsub);
        // A null payment date arrives as empty text and turns into "..", so it is skipped: a DTPAG
        // already in VIEWLIQ is not erased when the first entry has none. In the other direction,
        // a blank DTPAG in VIEWLIQ differs from a real date and gets filled.
        if (novaPag && DataGravacao(*novaPag) != QStringLiteral("..") && DatasDiferem(*novaPag, dtpag)) {
            const QString data = DataGravacao(*novaPag);
            atualiza(QStringLiteral("dtpag"), data, pkemp, numsub);
            log(QStringLiteral("Empenho: ") + nempg + QStringLiteral(" - Dat.Pag: ") + data);
        }
    }
    liq.close();
}

}  // namespace documentos

namespace {

// An editable grid: cells edited in place, the dataset's cursor and the grid's row following
// each other, colours of the registration forms.
void ConfiguraGradeEditavel(QTableView* grade, ds::DatasetTableModel* modelo) {
    // The model has to be set first, because Qt gives the view a new selection model at this call
    // and the connection made further down must attach to that new one.
    grade->setModel(modelo);
    AvisaRecusaGrade(grade, modelo);
    grade->setSelectionBehavior(QAbstractItemView::SelectItems);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    grade->verticalHeader()->hide();
    PintaGrade(grade, modelo, CoresGrade::Registro());
    // This connection belongs to the current selection model and is lost when the model is
    // swapped, which is why mostra runs the whole function again. The row comparison skips the
    // move when the dataset already stands on that row, as when the change began in the dataset.
    QObject::connect(grade->selectionModel(), &QItemSelectionModel::currentRowChanged, grade,
                     [modelo](const QModelIndex& atual) {
                         if (atual.isValid() && modelo->currentRow() != atual.row())
                             modelo->setCurrentRow(atual.row());
                     });
}

// Posts a pending edit and applies the change log with no limit on errors, in the provider's
// own transaction (the rows written commit, the refused ones stay pending); `linha` names a
// refused row as the grid shows it.
GravacaoParcial AplicaSemLimite(ds::ClientDataset& dados,
                                const std::function<QString(ds::ClientDataset&)>& linha) {
    // A dataset that was not opened has nothing to apply; the empty result carries no refused
    // rows.
    if (!dados.active()) return {};
    // A cell still being edited is not yet in the change log, so without this post the clerk's
    // last entry would be left out of the save.
    if (dados.state() == ds::DatasetState::Edit || dados.state() == ds::DatasetState::Insert) dados.post();
    return AplicaParcial(dados, linha);
}

// The text of `campo` on the current row, without blanks around it; empty for none.
QString Texto(ds::ClientDataset& dados, const char* campo) {
    // A column the dataset does not have is treated like a null one, so a row can be named in an
    // error message even when its query lacks that column.
    const ds::Field* f = dados.findField(QString::fromLatin1(campo));
    return f && !f->isNull() ? f->asString().trimmed() : QString();
}

// ", <rotulo> <valor>" for a value; nothing for none.
QString Parte(const char* rotulo, const QString& valor) {
    // The labels hold accented letters in UTF-8, hence fromUtf8. The leading comma belongs to the
    // part, so a missing value drops out with its separator: "série" and "A" give ", série A", and
    // an empty series gives nothing.
    return valor.isEmpty() ? QString() : QStringLiteral(", ") + QString::fromUtf8(rotulo) + u' ' + valor;
}

// An annulled invoice as the grid shows it: "Nota 123, série A, empenho 7".
QString NotaDaLinha(ds::ClientDataset& dados) {
    return QStringLiteral("Nota ") + Texto(dados, "NOTA") + Parte("série", Texto(dados, "SERIE")) +
           Parte("empenho", Texto(dados, "NEMPG"));
}

// A liquidation's document: "Empenho 7, liquidação 1, RECIBO".
QString LiquidacaoDaLinha(ds::ClientDataset& dados) {
    // The kind of document is joined without a label in front, so it cannot go through Parte and
    // needs its own test for empty text.
    const QString doc = Texto(dados, "DOC");
    return QStringLiteral("Empenho ") + Texto(dados, "NEMPG") + Parte("liquidação", Texto(dados, "NUMSUB")) +
           (doc.isEmpty() ? QString() : QStringLiteral(", ") + doc);
}

// A counter: "RECIBO de 2025".
QString ContadorDaLinha(ds::ClientDataset& dados) {
    return Texto(dados, "TIPO_CONTROLE") + QStringLiteral(" de ") + Texto(dados, "ANO");
}

// What a clerk types into the numbers of these grids, as the court's files and the export take
// them: a document number or a counter has at most ten digits and is never negative; numbering
// starts in a month of the year. The fields come from each query, so this follows every open.
void LimitaDigitacao(ds::ClientDataset& dados) {
    const auto limita = [&dados](const QString& campo, qint64 minimo, qint64 maximo) {
        // The same limits are applied to the liquidation, invoice and counter datasets, each with
        // only some of these columns, so a missing column is passed over.
        const int f = dados.fieldIndex(campo);
        if (f < 0) return;
        ds::FieldDef& def = dados.fieldDefs()[f];
        def.minValue = db::Decimal::fromInt(minimo);
        def.maxValue = db::Decimal::fromInt(maximo);
    };
    // Ten nines exceed a 32-bit integer, so the limits travel as 64-bit values.
    constexpr qint64 kDezDigitos = 9'999'999'999LL;
    limita(QStringLiteral("NUMERODOC"), 0, kDezDigitos);
    limita(QStringLiteral("NUMERODOC_TCE"), 0, kDezDigitos);
    limita(QStringLiteral("CONTROLE"), 0, kDezDigitos);
    limita(QStringLiteral("MES_INICIO"), 1, 12);
}

// The grids of the two editable dialogs are opened through here; a direct open would leave the new
// fields without their limits.
void Abre(ds::ClientDataset& dados) {
    dados.open();
    LimitaDigitacao(dados);
}

// Closing discards whatever is still pending in the dataset, so the save handlers come here only
// after a save without refused rows.
void Recarrega(ds::ClientDataset& dados) {
    dados.close();
    Abre(dados);
}

}  // namespace

// ---- TFrmCadExtra -------------------------------------------------------------------------------

DadosCadExtra::DadosCadExtra(TDM& dm) : DspCadExtra(dm.Conexao) {
    // This only wires the provider and the query; the dataset is not opened here.
    CdsCadExtra.setProvider(&DspCadExtra);
    CdsCadExtra.setCommandText(documentos::SqlCadExtra);
}

// The order of the bases matters: TFrmRegistro receives CdsCadExtra, which lives in DadosCadExtra,
// so the data base has to be constructed before the form base.
TFrmCadExtra::TFrmCadExtra(TDM& dm, QWidget* owner)
    : DadosCadExtra(dm), TFrmRegistro(dm, CdsCadExtra, owner) {
    setWindowTitle(QStringLiteral("VOD - ID"));
    auto* titulo = new QLabel(QStringLiteral("Configuração de Número Extra Inválido"), this);
    titulo->setObjectName(QStringLiteral("LbTitulo"));
    // The cast takes for granted that the base form lays itself out with a QVBoxLayout; if that
    // layout changes, this line has to change too. Position 0 puts the title above all that the
    // base has placed.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, titulo);

    DbEmpresa = new QLineEdit(PanelEdicao);
    DbEmpresa->setObjectName(QStringLiteral("DbEmpresa"));
    LocEmpresa = new QToolButton(PanelEdicao);
    LocEmpresa->setObjectName(QStringLiteral("LocEmpresa"));
    LocEmpresa->setText(QStringLiteral("..."));
    LbEmpresa = new QLabel(PanelEdicao);
    LbEmpresa->setObjectName(QStringLiteral("LbEmpresa"));
    auto* linhaEntidade = new QHBoxLayout;
    linhaEntidade->addWidget(DbEmpresa);
    linhaEntidade->addWidget(LocEmpresa);
    linhaEntidade->addWidget(LbEmpresa, 1);
    LayoutEdicao->addRow(QStringLiteral("Entidade"), linhaEntidade);

    DbNumeroDe = new QLineEdit(PanelEdicao);
    DbNumeroDe->setObjectName(QStringLiteral("DbNumeroDe"));
    LayoutEdicao->addRow(QStringLiteral("Número Extra De.."), DbNumeroDe);
    DbNumeroPara = new QLineEdit(PanelEdicao);
    DbNumeroPara->setObjectName(QStringLiteral("DbNumeroPara"));
    auto* linhaPara = new QHBoxLayout;
    linhaPara->addWidget(DbNumeroPara);
    linhaPara->addWidget(
        new QLabel(QStringLiteral("( Informe '0' para obter automaticamente )"), PanelEdicao), 1);
    LayoutEdicao->addRow(QStringLiteral("Número Extra Para.."), linhaPara);

    Campos.liga(DbEmpresa, QStringLiteral("EMPRESA"));
    Campos.liga(DbNumeroDe, QStringLiteral("NUMERODE"));
    Campos.liga(DbNumeroPara, QStringLiteral("NUMEROPARA"));
    for (QWidget* w : {static_cast<QWidget*>(DbEmpresa), static_cast<QWidget*>(DbNumeroDe),
                       static_cast<QWidget*>(DbNumeroPara)})
        LigaNavegacaoTeclado(w);
    Entidade = new LigacaoEntidade(dm, DbEmpresa, LocEmpresa, LbEmpresa, true);
    // The automatic number is proposed when this field loses focus, which the form learns of
    // through its own eventFilter.
    DbNumeroPara->installEventFilter(this);

    adicionaObrigatorio(DbEmpresa, QStringLiteral("Empresa"));
    adicionaObrigatorio(DbNumeroDe, QStringLiteral("Número Extra de.."));
    adicionaObrigatorio(DbNumeroPara, QStringLiteral("Número Extra para.."));
    PrimeiroControle = DbEmpresa;
    LimiteErrosGravacao = -1;
    LimiteErrosExclusao = 1;
}

// The event is passed on to the base after the proposal is made, so the field still gets its
// normal focus handling.
bool TFrmCadExtra::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DbNumeroPara && event->type() == QEvent::FocusOut) DbNumeroParaExit();
    return TFrmRegistro::eventFilter(watched, event);
}

// Blank or "0" asks for a number; any other text is the clerk's own choice and stays. The search
// needs the entity and the "De" number, so with either one missing, or with no free commitment,
// the field keeps what it had, including the "0".
void TFrmCadExtra::DbNumeroParaExit() {
    const QString para = DbNumeroPara->text().trimmed();
    if (!para.isEmpty() && para != QStringLiteral("0")) return;
    if (const auto numero = documentos::PropoeNumeroPara(dm(), DbEmpresa->text(), DbNumeroDe->text()))
        DbNumeroPara->setText(QString::number(*numero));
}

// Refuses nothing: it stamps CATEGORIA with 1 so that the stored record belongs to this screen's
// category. A record that already has 1 is left alone and is not put into edit for nothing.
bool TFrmCadExtra::validaRegistro() {
    ds::Field& categoria = Dados().fieldByName(QStringLiteral("CATEGORIA"));
    if (categoria.isNull() || categoria.value().toInt() != 1) {
        // The field can only be set while the record is being edited or inserted, so a record
        // merely being browsed is put into edit first.
        if (Dados().state() == ds::DatasetState::Browse) Dados().edit();
        categoria.setValue(1);
    }
    return true;
}

void TFrmCadExtra::aposGravar() {
    abreDados();
}

// ---- TFrmControleDocumento ----------------------------------------------------------------------

DadosControleDocumento::DadosControleDocumento(TDM& dm) : DspLiq(dm.Conexao), DspNot(dm.Conexao) {
    // The lists come from joins over several tables; naming one table per provider says which of
    // them the edited rows belong to.
    DspLiq.setTableName(QStringLiteral("VIEWLIQ"));
    DspNot.setTableName(QStringLiteral("NOTA"));
    CdsLiq.setProvider(&DspLiq);
    CdsNot.setProvider(&DspNot);
    // The commitment number of each row, one query per row through DM.CdsAux.
    auto nempg = [&dm](ds::ClientDataset& d) {
        // Runs for each calculated row and closes CdsAux, so a loop that reads CdsAux must not
        // move through these two datasets.
        ds::ClientDataset& aux = dm.CdsAux;
        aux.close();
        aux.setCommandText(QStringLiteral("SELECT NEMPG FROM DESPES WHERE PKEMP = ") +
                           d.fieldByName(QStringLiteral("PKEMP")).asString());
        aux.open();
        // The value is copied before the dataset closes. A PKEMP without a row in DESPES gives a
        // null commitment number.
        const QVariant v = aux.isEmpty() ? QVariant() : aux.field(0).value();
        aux.close();
        d.fieldByName(QStringLiteral("NEMPG")).setValue(v);
    };
    // NEMPG is in neither query's select list, so it is added to both datasets as a calculated
    // field, filled from PKEMP by the function above.
    ds::FieldDef texto;
    texto.name = QStringLiteral("NEMPG");
    texto.type = ds::FieldType::String;
    texto.size = 5;
    texto.kind = ds::FieldKind::InternalCalc;
    CdsLiq.addField(texto);
    // Takes over the name and the calculated kind from the text definition; only the type differs,
    // and the size goes to 0 because a length applies to text alone.
    ds::FieldDef inteiro = texto;
    inteiro.type = ds::FieldType::Integer;
    inteiro.size = 0;
    CdsNot.addField(inteiro);
    CdsLiq.onCalcFields = nempg;
    CdsNot.onCalcFields = nempg;
}

TFrmControleDocumento::TFrmControleDocumento(TDM& dm, QWidget* owner)
    : DadosControleDocumento(dm), QDialog(owner), dm_(dm) {
    setWindowTitle(QStringLiteral("Controle de Documentos da Liquidação"));
    auto* titulo = new QLabel(QStringLiteral("Controle de Documentos"), this);
    ComboTipoEnt = ComboNomeado(this, "ComboTipoEnt");
    ComboTipoEnt->setMinimumWidth(320);
    ComboTipoDoc = ComboNomeado(this, "ComboTipoDoc");
    ComboMes = ComboNomeado(this, "ComboMes");
    ComboMes->addItems(documentos::ItensMes());
    // Adding items to an empty combo selects the first one, so the selection is cleared. The clerk
    // must pick a month, and btnBuscarClick refuses to search without one.
    ComboMes->setCurrentIndex(-1);
    btnBuscar = BotaoNomeado(this, "btnBuscar", QStringLiteral("Buscar"));

    DsLiq = new ds::DatasetTableModel(CdsLiq, this);
    DsLiq->setColumns({{QStringLiteral("NEMPG"), QStringLiteral("Empenho"), {}},
                       {QStringLiteral("PKEMP"), {}, {}},
                       {QStringLiteral("NUMSUB"), {}, {}},
                       {QStringLiteral("DATAE"), QStringLiteral("Data"), {}},
                       {QStringLiteral("DOC"), QStringLiteral("Documento"), {}},
                       {QStringLiteral("NUMERODOC"), QStringLiteral("Número Doc."), {}},
                       {QStringLiteral("SERIEDOC"), QStringLiteral("Série Doc."), {}}});
    // Only the document's number and series are the clerk's: the rest identifies the liquidation
    // or comes from the accounts (its date agrees with DESSUB).
    DsLiq->setEditableFields({QStringLiteral("NUMERODOC"), QStringLiteral("SERIEDOC")});
    DsNot = new ds::DatasetTableModel(CdsNot, this);
    DsNot->setColumns({{QStringLiteral("NEMPG"), QStringLiteral("Empenho"), {}},
                       {QStringLiteral("PKEMP"), {}, {}},
                       {QStringLiteral("NUMSUB"), {}, {}},
                       {QStringLiteral("NOTA"), QStringLiteral("Nota"), {}},
                       {QStringLiteral("SERIE"), QStringLiteral("Série"), {}},
                       {QStringLiteral("DTLAN"), QStringLiteral("Data"), {}},
                       {QStringLiteral("NUMERODOC_TCE"), QStringLiteral("Número Doc. TCE"), {}},
                       {QStringLiteral("SERIEDOC_TCE"), QStringLiteral("Série Doc. TCE"), {}}});
    DsNot->setEditableFields({QStringLiteral("NUMERODOC_TCE"), QStringLiteral("SERIEDOC_TCE")});
    Grade = new QTableView(this);
    Grade->setObjectName(QStringLiteral("Grade"));
    mostra(DsLiq);
    Grade->horizontalHeader()->setSectionsClickable(true);
    // The header stays with the grid when the model is swapped, so this one connection serves both
    // lists.
    connect(Grade->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int coluna) { OrdenaColuna(Grade, coluna); });

    BtnConfirma = BotaoNomeado(this, "BtnConfirma", QStringLiteral("Salvar"));
    SpeedButton1 = BotaoNomeado(this, "SpeedButton1", QStringLiteral("Controle"));
    BtnFechar = BotaoNomeado(this, "BtnFechar", QStringLiteral("Fechar"));

    auto* filtros = new QFormLayout;
    filtros->addRow(QStringLiteral("Entidade"), ComboTipoEnt);
    filtros->addRow(QStringLiteral("Tipo de Documento"), ComboTipoDoc);
    auto* linhaMes = new QHBoxLayout;
    linhaMes->addWidget(ComboMes);
    linhaMes->addWidget(btnBuscar);
    linhaMes->addStretch();
    filtros->addRow(QStringLiteral("Período"), linhaMes);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(SpeedButton1);
    botoes->addStretch();
    botoes->addWidget(BtnConfirma);
    botoes->addWidget(BtnFechar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addLayout(filtros);
    layout->addWidget(Grade, 1);
    layout->addLayout(botoes);
    resize(820, 560);

    // The opening step is a replaceable function, and SpeedButton1Click calls whatever is set. The
    // counter dialog lives on the stack: exec holds here until it closes, and it is then
    // destroyed.
    AbreControleTce = [this] {
        TFrmControleTce tela(dm_, this);
        tela.exec();
    };
    connect(btnBuscar, &QPushButton::clicked, this, &TFrmControleDocumento::btnBuscarClick);
    connect(BtnConfirma, &QPushButton::clicked, this, &TFrmControleDocumento::BtnConfirmaClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &TFrmControleDocumento::SpeedButton1Click);
    connect(BtnFechar, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmControleDocumento::~TFrmControleDocumento() = default;

// Switches the single grid between the liquidation and the invoice model. The early return avoids
// repeating the setup and its connections when the right model is already shown.
void TFrmControleDocumento::mostra(ds::DatasetTableModel* modelo) {
    if (Grade->model() == modelo) return;
    // Qt does not delete the previous selection model when a view gets a new model, so it is
    // fetched before the swap and deleted after it. On the first call there may be none, and
    // deleting null does nothing.
    QItemSelectionModel* anterior = Grade->selectionModel();
    ConfiguraGradeEditavel(Grade, modelo);
    delete anterior;
}

void TFrmControleDocumento::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The combos are filled on the first showing only, so showing the dialog again does not reset
    // the filters the clerk has chosen.
    if (exibicao_.primeira(event)) FormShow();
}

void TFrmControleDocumento::FormShow() {
    PreencheComboEntidade(dm_, ComboTipoEnt, false);
    ComboTipoDoc->clear();
    ComboTipoDoc->addItems(documentos::TiposDocumento(dm_));
    // No kind is preselected; searching with none chosen lists the liquidation documents, as
    // notasAnuladas is then false.
    ComboTipoDoc->setCurrentIndex(-1);
}

// Decides which dataset, query, model and messages are used. Only the exact annulled-invoice entry
// gives true; the other kinds share one liquidation list, which is not narrowed to the kind
// chosen.
bool TFrmControleDocumento::notasAnuladas() const {
    return ComboTipoDoc->currentText() == documentos::NfAnulada;
}

void TFrmControleDocumento::btnBuscarClick() {
    // Checked before anything is closed, so a search without a month leaves the present list and
    // its edits untouched.
    if (ComboMes->currentIndex() < 0) {
        ui::Dialogs::current().warning(msg_registro::Atencao, documentos::msg::EscolherPeriodo, this);
        ComboMes->setFocus();
        return;
    }
    // The entity number is expected in the first four characters of the combo entry, with the name
    // after it.
    const int entidade = StrToInt(ComboTipoEnt->currentText().left(4));
    const QString mes = ComboMes->currentText().left(2);
    // Both datasets are closed, not just the one about to be filled, so the list of the other kind
    // does not stay open behind the grid. Edits not yet saved in either are dropped.
    CdsLiq.close();
    CdsNot.close();
    ds::ClientDataset& dados = notasAnuladas() ? CdsNot : CdsLiq;
    dados.setCommandText(notasAnuladas() ? documentos::SqlNotasAnuladas(entidade, mes)
                                         : documentos::SqlDocumentos(entidade, mes));
    Abre(dados);
    mostra(notasAnuladas() ? DsNot : DsLiq);
    if (dados.isEmpty())
        ui::Dialogs::current().information(msg_registro::Atencao, documentos::msg::NadaListar, this);
}

void TFrmControleDocumento::BtnConfirmaClick() {
    const bool nf = notasAnuladas();
    ds::ClientDataset& dados = nf ? CdsNot : CdsLiq;
    // The rows written stay written; the box tells them apart from those refused.
    const GravacaoParcial g = AplicaSemLimite(dados, nf ? NotaDaLinha : LiquidacaoDaLinha);
    // With refusals there is no reload: the refused rows are still pending in the dataset, and
    // reloading would lose them before the clerk can correct and save again.
    if (!g.recusadas.empty()) {
        ui::Dialogs::current().error(
            msg_registro::Erro,
            msg_registro::ComRecusas(nf ? documentos::msg::ErroGravarNf : msg_registro::ErroGravar, g), this);
        return;
    }
    if (dados.active()) Recarrega(dados);
    ui::Dialogs::current().information(msg_registro::Atencao,
                                       nf ? documentos::msg::NfGravada : documentos::msg::Gravado, this);
}

void TFrmControleDocumento::SpeedButton1Click() {
    if (AbreControleTce) AbreControleTce();
}

// ---- TFrmControleTce ----------------------------------------------------------------------------

DadosControleTce::DadosControleTce(TDM& dm) : DspTce(dm.Conexao) {
    // No query is set here, because it depends on the entity; ComboTipoEntChange supplies it.
    CdsTce.setProvider(&DspTce);
}

TFrmControleTce::TFrmControleTce(TDM& dm, QWidget* owner) : DadosControleTce(dm), QDialog(owner), dm_(dm) {
    setWindowTitle(QStringLiteral("Controle TCE"));
    auto* titulo = new QLabel(QStringLiteral("Controle TCE"), this);
    ComboTipoEnt = ComboNomeado(this, "ComboTipoEnt");
    ComboTipoEnt->setMinimumWidth(320);
    DsTce = new ds::DatasetTableModel(CdsTce, this);
    // UF, EMPRESA, ANO and TIPO_CONTROLE identify the counter; its last number and first month are
    // the clerk's.
    DsTce->setEditableFields({QStringLiteral("CONTROLE"), QStringLiteral("MES_INICIO")});
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    ConfiguraGradeEditavel(DBGrid1, DsTce);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int coluna) { OrdenaColuna(DBGrid1, coluna); });
    BtnConfirma = BotaoNomeado(this, "BtnConfirma", QStringLiteral("Salvar"));
    BtnFechar = BotaoNomeado(this, "BtnFechar", QStringLiteral("Fechar"));

    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Entidade"), this));
    topo->addWidget(ComboTipoEnt);
    topo->addStretch();
    auto* botoes = LinhaBotoes({BtnConfirma, BtnFechar});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addLayout(topo);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(botoes);
    resize(640, 420);

    // Refused rows stay pending; the save's one box tells each with its reason.
    CdsTce.onReconcileError = [](ds::ClientDataset&, const ds::ReconcileInfo&) {
        return ds::ReconcileAction::Skip;
    };
    // Connected before FormShow fills the combo, so filling it can already trigger the first load
    // of counters.
    connect(ComboTipoEnt, &QComboBox::currentIndexChanged, this, [this] { ComboTipoEntChange(); });
    connect(BtnConfirma, &QPushButton::clicked, this, &TFrmControleTce::BtnConfirmaClick);
    connect(BtnFechar, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmControleTce::~TFrmControleTce() {
    // CdsTce sits in the DadosControleTce base and outlives this destructor body, so its handler
    // is taken off while the form is still whole.
    CdsTce.onReconcileError = nullptr;
}

void TFrmControleTce::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (exibicao_.primeira(event)) FormShow();
}

void TFrmControleTce::FormShow() {
    PreencheComboEntidade(dm_, ComboTipoEnt, false);
}

// The dataset is closed before the entity is checked, so when no entity can be read from the combo
// the grid goes empty instead of still showing the counters of the previous one. Changing the
// entity also drops edits that were not saved.
void TFrmControleTce::ComboTipoEntChange() {
    const auto entidade = EntidadeDoCombo(ComboTipoEnt);
    CdsTce.close();
    if (!entidade) return;
    CdsTce.setCommandText(documentos::SqlControleTce(*entidade));
    Abre(CdsTce);
}

void TFrmControleTce::BtnConfirmaClick() {
    const GravacaoParcial g = AplicaSemLimite(CdsTce, ContadorDaLinha);
    // Keeps the number of refused rows on the form, 0 meaning that all were written.
    ResultadoGravacao = int(g.recusadas.size());
    if (ResultadoGravacao != 0) {
        ui::Dialogs::current().error(msg_registro::Erro,
                                     msg_registro::ComRecusas(msg_registro::ErroGravar, g), this);
        return;
    }
    // Reached only when nothing was refused, so the reload loses no pending row.
    if (CdsTce.active()) Recarrega(CdsTce);
    ui::Dialogs::current().information(msg_registro::Atencao, documentos::msg::Gravado, this);
}

// ---- TFrmVerifLiq -------------------------------------------------------------------------------

TFrmVerifLiq::TFrmVerifLiq(TDM& dm, QWidget* owner) : QDialog(owner), dm_(dm) {
    setWindowTitle(QStringLiteral("VOD - ID"));
    auto* titulo = new QLabel(QStringLiteral("Verificação de Datas de Liquidação"), this);
    EdEmpresa = new QLineEdit(this);
    EdEmpresa->setObjectName(QStringLiteral("EdEmpresa"));
    LbEmpresa = new QLabel(this);
    LbEmpresa->setObjectName(QStringLiteral("LbEmpresa"));
    EdEmpenho = new QLineEdit(this);
    EdEmpenho->setObjectName(QStringLiteral("EdEmpenho"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // The memo is output only. Its text is not cleared between runs, so the lines of a later run
    // follow those of the earlier one.
    Memo1->setReadOnly(true);
    BtnProcessar = BotaoNomeado(this, "BtnProcessar", QStringLiteral("Processar"));
    BtnFechar = BotaoNomeado(this, "BtnFechar", QStringLiteral("Fechar"));

    auto* campos = new QFormLayout;
    auto* linhaEmpresa = new QHBoxLayout;
    linhaEmpresa->addWidget(EdEmpresa);
    linhaEmpresa->addWidget(LbEmpresa, 1);
    campos->addRow(QStringLiteral("Empresa"), linhaEmpresa);
    campos->addRow(QStringLiteral("Empenho:"), EdEmpenho);
    auto* botoes = LinhaBotoes({BtnProcessar, BtnFechar});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addLayout(campos);
    layout->addWidget(new QLabel(QStringLiteral("Log de Processamento"), this));
    layout->addWidget(Memo1, 1);
    layout->addLayout(botoes);
    resize(560, 420);

    EdEmpresa->installEventFilter(this);
    connect(BtnProcessar, &QPushButton::clicked, this, &TFrmVerifLiq::BtnProcessarClick);
    connect(BtnFechar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmVerifLiq::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (exibicao_.primeira(event)) FormShow();
}

bool TFrmVerifLiq::eventFilter(QObject* watched, QEvent* event) {
    if (watched == EdEmpresa && event->type() == QEvent::FocusOut) EdEmpresaExit();
    return QDialog::eventFilter(watched, event);
}

// Setting the text raises no focus event, so the name label starts empty and is filled once the
// clerk leaves the entity field.
void TFrmVerifLiq::FormShow() {
    EdEmpresa->setText(QStringLiteral("35"));
    LbEmpresa->clear();
}

void TFrmVerifLiq::EdEmpresaExit() {
    // Only a number can name an entity; anything else shows no name.
    bool ok = false;
    EdEmpresa->text().trimmed().toInt(&ok);
    // The lookup is made only for a number; a number that matches no entity also leaves the label
    // empty, which tells the clerk the entry was not found.
    const auto nome = ok ? LocalizaEntidade(dm_, EdEmpresa->text()) : std::nullopt;
    LbEmpresa->setText(nome.value_or(QString()));
}

void TFrmVerifLiq::BtnProcessarClick() {
    // Asked first because the run writes the dates straight to the database, with no separate save
    // step in which to change one's mind.
    if (!ui::Dialogs::current().question(msg_registro::Atencao, documentos::msg::ConfirmaProcessamento, true,
                                         this))
        return;
    // A failure is reported through AppException and the return skips the closing message, so the
    // clerk is not told that the process finished. Lines logged before the failure stay in the
    // memo and show how far the run got.
    try {
        documentos::VerificaDatasLiquidacao(dm_, EdEmpresa->text(), EdEmpenho->text(),
                                            [this](const QString& linha) { Memo1->appendPlainText(linha); });
    } catch (const std::exception& e) {
        AppException(e);
        return;
    }
    ui::Dialogs::current().information(msg_registro::Atencao, documentos::msg::ProcessoTerminado, this);
}

// DM is dereferenced when a screen is created, not when it is registered, so the data module only
// has to exist by the time a screen is opened. TFrmControleTce is not registered here because it
// is opened from the document control screen.
ORDAX_REGISTRA_TELA(TFrmCadExtra, [](QWidget* owner) { return new TFrmCadExtra(*DM, owner); })
ORDAX_REGISTRA_TELA(TFrmControleDocumento,
                    [](QWidget* owner) { return new TFrmControleDocumento(*DM, owner); })
ORDAX_REGISTRA_TELA(TFrmVerifLiq, [](QWidget* owner) { return new TFrmVerifLiq(*DM, owner); })
