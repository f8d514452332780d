/*
 * Stores several layouts per report in the table RB_RELATORIOS and lets the user choose, edit and
 * exchange them. Before a report runs, the data module part replaces its layout with the row
 * marked as default and, if the client's settings ask for it, stamps date and version in the page
 * footers. The manager class does the editing on a client dataset: its methods first place the
 * cursor by name, change the current row and then send the changes in one transaction. The dialog
 * at the end only forwards clicks to the manager and redraws its list and preview. Both work on
 * the caller's report object, so loading or previewing a layout changes that object.
 */
#include "reports/leiautes.h"

#include "app/windows/fundo.h"
#include "data/data_module.h"
#include "data/error_handler.h"
#include "data/suite_settings.h"
#include "data/version_routines.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/report/report.h"
#include "platform/report/report_designer.h"
#include "platform/report/report_preview.h"
#include "platform/report/report_template.h"
#include "platform/widgets/dialogs.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Selects the layouts of one report of one form. FORMULARIO and COMPONENTE are written in upper
// case by preencheNovo, so whoever binds FORM and REPORT must upper-case them too or no row
// matches.
const QString kSqlItem = QStringLiteral(
    "SELECT * FROM RB_RELATORIOS\r\nWHERE \r\nPASTA = 0 \r\nAND FORMULARIO =:FORM\r\nAND COMPONENTE "
    "=:REPORT");
// Ends without an ORDER BY so that the caller can append one.
const QString kSqlPadrao = kSqlItem + QStringLiteral("\r\nAND PADRAO = 'S'");

const QString kTituloNome = QStringLiteral("Gerador de Relatórios");
const QString kSegundaLinha = QStringLiteral("Se Desejar Altera-lo Clique em \"Opções\" >> \"Copiar\"");

// These element names are how CarregaLayoutPadrao recognises its own stamps in a footer; an
// element of a user's layout with one of these names would be removed as well.
const QString kCarimboData = QStringLiteral("CarimboDataHora");
const QString kCarimboVersao = QStringLiteral("CarimboVersao");

// Holds the replacement for the modal display of the manager dialog. While it is empty,
// AbreGerenciador shows the form modally itself.
TdmRelatorios::ExibeGerenciador& exibidor() {
    static TdmRelatorios::ExibeGerenciador e;
    return e;
}

ui::Dialogs& dlg() {
    return ui::Dialogs::current();
}

// Puts def into the report, keeping the report's component name.
void poeLeiaute(report::Report& relatorio, report::ReportDef def) {
    // The component name is the key the layouts are stored under (COMPONENTE). Taking the name
    // inside the template would make later searches look for another report, so the old name is
    // copied out before the definition is replaced.
    const QString nome = relatorio.definition().name;
    def.name = nome;
    relatorio.setDefinition(std::move(def));
}

// A label starts at 6 and is 3.5 high, so it ends at 9.5; this is why the footer is raised to at
// least 10 before the stamps go in.
report::ElementDef rotulo(const QString& nome, const QString& texto, double x, double largura) {
    report::ElementDef e;
    e.kind = report::ElementKind::Label;
    e.name = nome;
    e.text = texto;
    e.font.family = QStringLiteral("Roman 20cpi");
    e.font.size = 7;
    e.y = 6;
    e.x = x;
    e.height = 3.5;
    e.width = largura;
    return e;
}

// Auto-size stand-in: a generous width per character of the 20 cpi font at size 7.
double larguraDe(const QString& texto) {
    // The date stamp "dd/MM/yyyy hh:mm" has 16 characters and gets 16 * 1.5 + 2 = 26.
    return texto.size() * 1.5 + 2;
}

// Name of the running program without its path and extension, in lower case.
QString nomePrograma() {
    QString nome = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // Only a three-letter extension is cut, found by a dot in the fourth place from the end:
    // "venk.exe" gives "venk". A name without an extension is kept whole.
    if (nome.size() > 4 && nome.at(nome.size() - 4) == u'.') nome.chop(4);
    return nome.toLower();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Helpers

QString RetiraSimbolos(const QString& Texto) {
    // Decoded from UTF-8 because the acute accent in the list is not ASCII. Spaces are not in the
    // list and stay: "Despesa 1/2" becomes "Despesa 12".
    static const QString simbolos = QString::fromUtf8(",.:/*-´\"()[]{}|");
    QString r;
    r.reserve(Texto.size());
    for (QChar c : Texto)
        if (!simbolos.contains(c)) r += c;
    return r;
}

// Days since 30/12/1899 with the time as a fraction of a day, the form in which MODIFICADO is
// stored. Noon on 01/01/1900 is 2.5. The local clock reading is used as it is, with no time zone.
double ParaDataHoraNumerica(const QDateTime& dataHora) {
    const QDate base(1899, 12, 30);
    const qint64 dias = base.daysTo(dataHora.date());
    return double(dias) + dataHora.time().msecsSinceStartOfDay() / 86400000.0;
}

// Reverses ParaDataHoraNumerica. Rounding to whole milliseconds absorbs the error of the binary
// fraction, and adding them to midnight lets a fraction that rounds up to a full day roll over to
// the next date.
QDateTime DeDataHoraNumerica(double valor) {
    const QDate base(1899, 12, 30);
    // floor, not truncation, keeps the fraction positive before the base date: -0.25 is day -1
    // plus 0.75, that is 18:00 on 29/12/1899.
    const qint64 dias = qint64(std::floor(valor));
    const qint64 ms = qRound64((valor - double(dias)) * 86400000.0);
    return QDateTime(base.addDays(dias), QTime(0, 0)).addMSecs(ms);
}

// ---------------------------------------------------------------------------------------------
// TdmRelatorios

QString TdmRelatorios::VersaoExe() {
    return VersaoPrograma();
}

// Applies the stored default layout to `relatorio` and then, if wanted, the stamps. The order
// matters: setting a layout replaces the bands, so stamps added earlier would be lost.
void TdmRelatorios::CarregaLayoutPadrao(const std::vector<report::Report*>& relatoriosDoFormulario,
                                        const QString& Formulario, report::Report& relatorio) {
    db::Connection& conexao = DM->Conexao;
    // The script number is read once per object. The flag is set last, so a query that throws is
    // tried again on the next call; a table without rows gives an empty text and is not read
    // again.
    if (!versaoLida_) {
        db::Statement st(conexao, QStringLiteral("SELECT NROSCRIPT FROM VERSAO"));
        st.execute();
        nroScript_ = st.next() ? st.value(0).toString() : QString();
        versaoLida_ = true;
    }

    {
        // The first default row in name order.
        db::Statement st(conexao, kSqlPadrao + QStringLiteral("\r\nORDER BY NOME"));
        // Upper case matches the way preencheNovo stores both keys.
        st.bind(QStringLiteral("FORM"), Formulario.toUpper());
        st.bind(QStringLiteral("REPORT"), relatorio.definition().name.toUpper());
        st.execute();
        // Without a default row the report keeps the layout it already has. This is what Original
        // relies on when it clears the marks.
        if (st.next())
            poeLeiaute(relatorio, report::loadTemplate(st.value(QStringLiteral("LAYOUT")).toByteArray()));
    }

    if (!DM->CdsCliente.active()) DM->CdsCliente.open();
    ds::Field* campo = DM->CdsCliente.findField(QStringLiteral("DATAHORAREL"));
    // A missing field counts as "no", so stamping happens only when the field exists and holds
    // exactly "S".
    if (!campo || campo->asString() != QLatin1String("S")) return;

    const QDateTime agora = QDateTime::currentDateTime();
    const QString data =
        agora.toString(QStringLiteral("dd/MM/yyyy")) + u' ' + agora.toString(QStringLiteral("hh:mm"));
    const QString versao =
        nomePrograma() + QStringLiteral(" ") + VersaoExe() + QStringLiteral(" - ") + nroScript_;

    // The report being printed may or may not be in the form's list. It is added only when absent;
    // the work is done on a copy, leaving the caller's list alone.
    std::vector<report::Report*> todos = relatoriosDoFormulario;
    if (std::find(todos.begin(), todos.end(), &relatorio) == todos.end()) todos.push_back(&relatorio);
    for (report::Report* r : todos) {
        for (report::BandDef& banda : r->definition().bands) {
            if (banda.kind != report::BandKind::PageFooter) continue;
            // Raises low footers so that the stamps, which end at 9.5, fit; taller ones keep their
            // height.
            if (banda.height < 10) banda.height = 10;
            // The stamps of an earlier call, or ones saved along with a layout, are taken out
            // first. Otherwise each call would print new ones over the old.
            std::erase_if(banda.elements, [](const report::ElementDef& e) {
                return e.name == kCarimboData || e.name == kCarimboVersao;
            });
            banda.elements.push_back(rotulo(kCarimboData, data, 20, larguraDe(data)));
            // The version starts 2 after the end of the date: with 26 for the date, at 20 + 26 + 2
            // = 48.
            banda.elements.push_back(
                rotulo(kCarimboVersao, versao, 20 + larguraDe(data) + 2, larguraDe(versao)));
        }
    }
}

// Opens the manager for `Relatorio`. `Rel_Original` is the layout that a new entry starts from.
// Both must outlive the call, since the form keeps only their addresses.
void TdmRelatorios::AbreGerenciador(const QString& Formulario, const QString& Arquivo,
                                    report::Report& Relatorio, report::Report& Rel_Original) {
    // With a file name, the present layout is written to RTM/TMP and read back into Rel_Original,
    // which makes the current state the original. Without one, Rel_Original is used as the caller
    // filled it.
    if (!Arquivo.isEmpty()) {
        const QString pasta = Retorna_Caminho(QStringLiteral("RTM")) + QStringLiteral("TMP/");
        // A folder that cannot be created stops here with ErroDiretorio, before any template is
        // written.
        if (!QDir().exists(pasta) && !QDir().mkpath(pasta)) throw ErroDiretorio(pasta);
        const QString f = pasta + QStringLiteral("RELTMP_") + Arquivo;
        report::saveTemplateFile(Relatorio.definition(), f);
        poeLeiaute(Rel_Original, report::loadTemplateFile(f));
    }

    TFRelatorio form;
    // The form loads its list when it is first shown, so these fields have to be set before it is
    // displayed.
    form.Formulario = Formulario.toUpper();
    form.Arquivo = Arquivo;
    form.Relatorio = &Relatorio;
    form.Rel_Original = &Rel_Original;
    if (exibidor())
        exibidor()(form);
    else
        app::MostraModalComFundo(form);
}

// Hands back the previous function so that a caller can put it back later; an empty one restores
// the modal display.
TdmRelatorios::ExibeGerenciador TdmRelatorios::setExibeGerenciador(ExibeGerenciador exibe) {
    ExibeGerenciador anterior = std::move(exibidor());
    exibidor() = std::move(exibe);
    return anterior;
}

// One shared instance, created on first use, so the script number read by CarregaLayoutPadrao
// serves all who go through this function.
TdmRelatorios& dmRelatorios() {
    static TdmRelatorios modulo;
    return modulo;
}

// ---------------------------------------------------------------------------------------------
// Qt interaction

std::optional<QString> InteracaoLeiautesQt::pedeTexto(const QString& caption, const QString& prompt,
                                                      const QString& inicial) {
    // `ok` separates Cancel from an accepted empty text. The callers treat them differently:
    // pedeNome gives up on the first and asks again on the second.
    bool ok = false;
    const QString r = QInputDialog::getText(parent_, caption, prompt, QLineEdit::Normal, inicial, &ok);
    if (!ok) return std::nullopt;
    return r;
}

namespace {
// "Name|*.A;*.B|Name2|*.*" -> "Name (*.A *.B);;Name2 (*.*)"
QString filtroQt(const QString& filtro) {
    const QStringList partes = filtro.split(u'|');
    QStringList filtros;
    // Parts are taken in pairs of name and masks; a last name without masks is dropped instead of
    // being read past the end.
    for (int i = 0; i + 1 < partes.size(); i += 2)
        filtros << partes.at(i) + QStringLiteral(" (") + QString(partes.at(i + 1)).replace(u';', u' ') + u')';
    return filtros.join(QStringLiteral(";;"));
}
}  // namespace

QString InteracaoLeiautesQt::arquivoParaSalvar(const QString& filtro, const QString& proposto) {
    return QFileDialog::getSaveFileName(parent_, QString(), proposto, filtroQt(filtro));
}

QString InteracaoLeiautesQt::arquivoParaAbrir(const QString& filtro) {
    return QFileDialog::getOpenFileName(parent_, QString(), QString(), filtroQt(filtro));
}

// The designer changes the report in place and exec blocks until it is closed. Its result is not
// used: Alterar asks afterwards whether the outcome is to be stored.
void InteracaoLeiautesQt::editaLeiaute(report::Report& relatorio) {
    report::ReportDesigner designer(relatorio, parent_);
    designer.exec();
}

// ---------------------------------------------------------------------------------------------
// GerenciadorLeiautes

GerenciadorLeiautes::GerenciadorLeiautes(db::Connection& conexao, InteracaoLeiautes& interacao)
    : conexao_(conexao), interacao_(interacao), dspItem(conexao, kSqlItem) {
    // Folder and code identify a row. The name does not, although the methods below find their row
    // by it.
    dspItem.setKeyFields({QStringLiteral("PASTA"), QStringLiteral("CODIGO")});
    dspItem.setTableName(QStringLiteral("RB_RELATORIOS"));
    // The designer's save changes LAYOUT alone: compared too, another workstation's layout saved
    // since the read is never overwritten.
    dspItem.setCompareBlobs(true);
    cdsItem.setProvider(&dspItem);
    cdsItem.setCommandText(kSqlItem);
    // Runs for each appended row, whichever method appends it. preencheNovo does not touch CODIGO,
    // TIPO or MODIFICADO, so their starting values come from here.
    cdsItem.onNewRecord = [](ds::ClientDataset& d) {
        d.fieldByName(QStringLiteral("CODIGO")).setAsInteger(0);
        d.fieldByName(QStringLiteral("PASTA")).setAsInteger(0);
        d.fieldByName(QStringLiteral("TIPO")).setAsInteger(1);
        d.fieldByName(QStringLiteral("MODIFICADO"))
            .setAsFloat(ParaDataHoraNumerica(QDateTime::currentDateTime()));
    };
    // A row the database refuses is reported to the user and skipped. Aplica learns of it through
    // the count that applyUpdates returns and then undoes the whole batch.
    cdsItem.onReconcileError = [](ds::ClientDataset&, const ds::ReconcileInfo& info) {
        TrataErro(info.message);
        return ds::ReconcileAction::Skip;
    };
}

// Reads the list again from the database. Formulario and Relatorio must be set beforehand, because
// both form the key and Relatorio is dereferenced. Closing the dataset first makes the new
// parameters take effect.
std::vector<ItemLeiaute> GerenciadorLeiautes::PreencheRelatorios() {
    itens_.clear();
    cdsItem.close();
    cdsItem.setParam(QStringLiteral("FORM"), Formulario.toUpper());
    cdsItem.setParam(QStringLiteral("REPORT"), Relatorio->definition().name.toUpper());
    cdsItem.open();
    // Sorts by name unless an order was already chosen, so an index set from outside survives a
    // re-read.
    if (cdsItem.indexFieldNames().isEmpty()) cdsItem.setIndexFieldNames(QStringLiteral("NOME"));
    for (cdsItem.first(); !cdsItem.eof(); cdsItem.next()) {
        ds::Field& modificado = cdsItem.fieldByName(QStringLiteral("MODIFICADO"));
        // A null MODIFICADO is shown as an empty text; converting it would print a date near the
        // base date of 1899.
        itens_.push_back(
            {cdsItem.fieldByName(QStringLiteral("NOME")).asString(),
             modificado.isNull()
                 ? QString()
                 : DeDataHoraNumerica(modificado.asFloat()).toString(QStringLiteral("dd/MM/yyyy hh:mm")),
             cdsItem.fieldByName(QStringLiteral("PADRAO")).asString()});
    }
    cdsItem.first();
    return itens_;
}

// Places the cursor of cdsItem on the row with this name, and the callers then read or edit the
// current row. The comparison is exact, case included, and with equal names the first in the
// current order wins. When it returns false after a search, the cursor is past the last row.
bool GerenciadorLeiautes::Localiza(const QString& nome) {
    if (nome.isEmpty() || !cdsItem.active()) return false;
    for (cdsItem.first(); !cdsItem.eof(); cdsItem.next())
        if (cdsItem.fieldByName(QStringLiteral("NOME")).asString() == nome) return true;
    return false;
}

// Puts the stored layout into the caller's report, not into a copy, and leaves the cursor on its
// row. For an unknown name the report is not touched.
bool GerenciadorLeiautes::CarregarLayout(const QString& nome) {
    if (!Localiza(nome)) return false;
    poeLeiaute(*Relatorio, report::loadTemplate(cdsItem.fieldByName(QStringLiteral("LAYOUT")).asBytes()));
    return true;
}

// A row with a value in CHAVE_QUENTARO may be neither changed, renamed nor deleted, but it can be
// copied. An unknown name gives false, so callers still need Localiza; this call moves the cursor
// too.
bool GerenciadorLeiautes::Protegido(const QString& nome) {
    return Localiza(nome) && !cdsItem.fieldByName(QStringLiteral("CHAVE_QUENTARO")).isNull();
}

QByteArray GerenciadorLeiautes::leiauteDe(const report::Report& relatorio) const {
    return report::saveTemplate(relatorio.definition());
}

// Asks until the name is not blank or the user cancels, in which case a message says that nothing
// was saved.
std::optional<QString> GerenciadorLeiautes::pedeNome() {
    for (;;) {
        std::optional<QString> nome =
            interacao_.pedeTexto(kTituloNome, QStringLiteral("Nome do Relatório"), {});
        if (!nome) {
            dlg().message(QStringLiteral("Atenção"),
                          QStringLiteral("Você clicou em \"Cancelar\". O Relatório não foi Salvo"),
                          ui::DlgType::Information, ui::mbOK);
            return std::nullopt;
        }
        // Trimming is only for the test. The name is returned as typed, surrounding spaces
        // included.
        if (!nome->trimmed().isEmpty()) return nome;
        dlg().message(QStringLiteral("Validação"), QStringLiteral("Nome de Relatório Inválido"),
                      ui::DlgType::Warning, ui::mbOK);
    }
}

// Expects cdsItem to be on a row in insert state. The layout itself is left to the caller. PADRAO
// starts as "N", so a new entry does not affect printing until Padrao marks it.
void GerenciadorLeiautes::preencheNovo(const QString& nome) {
    cdsItem.fieldByName(QStringLiteral("NOME")).setAsString(nome);
    cdsItem.fieldByName(QStringLiteral("PASTA")).setAsInteger(0);
    cdsItem.fieldByName(QStringLiteral("FORMULARIO")).setAsString(Formulario.toUpper());
    cdsItem.fieldByName(QStringLiteral("COMPONENTE")).setAsString(Relatorio->definition().name.toUpper());
    cdsItem.fieldByName(QStringLiteral("PADRAO")).setAsString(QStringLiteral("N"));
}

// Sends the pending changes as one unit: all rows are stored or none. Returns true when stored.
// After refused rows the changes are dropped, the list is read again and aoReler lets the screen
// follow, so callers must not rely on the cursor or on earlier items afterwards.
bool GerenciadorLeiautes::Aplica() {
    // A row still being edited is not yet among the pending changes and would be left out.
    if (cdsItem.state() == ds::DatasetState::Edit || cdsItem.state() == ds::DatasetState::Insert)
        cdsItem.post();
    // Inside a transaction that is already running, neither commit nor rollback is done here; both
    // are left to whoever started it.
    const bool propria = !conexao_.inTransaction();
    if (propria) conexao_.startTransaction();
    int erros = 0;
    try {
        erros = cdsItem.applyUpdates(-1);
    } catch (...) {
        // After an exception the connection is asked again, since the transaction may have ended
        // with the failure. The pending changes are dropped before rethrowing so that the next
        // Aplica does not send them again.
        if (propria && conexao_.inTransaction()) conexao_.rollback();
        cdsItem.cancelUpdates();
        throw;
    }
    if (erros == 0) {
        if (propria) conexao_.commit();
        return true;
    }
    if (propria && conexao_.inTransaction()) conexao_.rollback();
    // Cancelled before the re-read, so the list shows what the database holds and not the refused
    // values.
    cdsItem.cancelUpdates();
    PreencheRelatorios();
    if (aoReler) aoReler();
    return false;
}

// Makes a new entry from the original layout. It returns true even when no name is given, because
// the report already carries the original layout by then and the dialog has to refresh.
bool GerenciadorLeiautes::NovoRelatorio() {
    cdsItem.append();
    report::ReportDef inicial;
    try {
        // Saving and loading again yields a definition of its own and shows that the template can
        // be read. If it cannot, the appended row is discarded before the error goes on.
        inicial = report::loadTemplate(leiauteDe(*Rel_Original));
    } catch (const report::ReportError&) {
        cdsItem.cancel();
        throw report::ReportError("Falha ao Restaurar Layout Laser");
    }
    poeLeiaute(*Relatorio, std::move(inicial));
    // Taken from Relatorio after poeLeiaute, so the stored template carries the name of this
    // report.
    cdsItem.fieldByName(QStringLiteral("LAYOUT")).setValue(leiauteDe(*Relatorio));
    const std::optional<QString> nome = pedeNome();
    if (!nome) {
        cdsItem.cancel();
        return true;
    }
    preencheNovo(*nome);
    cdsItem.post();
    Aplica();
    return true;
}

// Loads the layout into the report, opens the designer on it and stores it after a confirmation.
// Answering no writes nothing to the table, but the report object keeps the edited definition.
void GerenciadorLeiautes::Alterar(const QString& nome) {
    if (!Localiza(nome)) return;
    if (Protegido(nome)) {
        dlg().message(QString(),
                      QStringLiteral("Esse Relatório não Pode Sofrer Alteração\r\n") + kSegundaLinha +
                          QStringLiteral(" e Salve com outro nome!"),
                      ui::DlgType::Information, ui::mbOK);
        return;
    }
    CarregarLayout(nome);
    interacao_.editaLeiaute(*Relatorio);
    if (dlg().message(QStringLiteral("Salvar alterações"),
                      QStringLiteral("Deseja Salvar as Alterações feitas no Relatório Selecionado?"),
                      ui::DlgType::Confirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // The designer and the question ran in between, and other handlers may have moved the cursor.
    // edit() works on the current row, so the row is looked up again.
    Localiza(nome);
    cdsItem.edit();
    cdsItem.fieldByName(QStringLiteral("LAYOUT")).setValue(leiauteDe(*Relatorio));
    cdsItem.post();
    Aplica();
}

// True means that the deletion is stored; the dialog removes its line only then. Protection is
// checked before the question, so the user is not asked to confirm something that will be refused.
bool GerenciadorLeiautes::Excluir(const QString& nome) {
    if (nome.isEmpty()) return false;
    if (Protegido(nome)) {
        dlg().message(QString(), QStringLiteral("Esse Relatório não Pode ser Excluído\r\n") + kSegundaLinha,
                      ui::DlgType::Information, ui::mbOK);
        return false;
    }
    if (dlg().message(QStringLiteral("Excluir Relatório"),
                      QStringLiteral("Confirma Exclusão do Relatório Selecionado?"),
                      ui::DlgType::Confirmation, ui::mbYesNo) != ui::mrYes)
        return false;
    if (!Localiza(nome)) {
        dlg().message(QStringLiteral("Falha Excluir"), QStringLiteral("Falha ao Tentar Excluir Relatório"),
                      ui::DlgType::Warning, ui::mbOK);
        return false;
    }
    cdsItem.deleteRecord();
    return Aplica();
}

// Returns the new name only once it is stored, so the caller can put it straight into the list.
// Cancelling, a blank name, protection and a refused update all give nothing.
std::optional<QString> GerenciadorLeiautes::Renomear(const QString& nome) {
    if (!Localiza(nome)) return std::nullopt;
    if (Protegido(nome)) {
        dlg().message(QString(),
                      QStringLiteral("Esse Relatório não Pode Sofre Alteração\r\n") + kSegundaLinha,
                      ui::DlgType::Information, ui::mbOK);
        return std::nullopt;
    }
    const std::optional<QString> novo =
        interacao_.pedeTexto(kTituloNome, QStringLiteral("Novo nome do Relatório"), nome);
    if (!novo) return std::nullopt;
    if (novo->trimmed().isEmpty()) {
        dlg().message(QStringLiteral("Validação"), QStringLiteral("Nome de Relatório Inválido"),
                      ui::DlgType::Warning, ui::mbOK);
        return std::nullopt;
    }
    // Places the cursor again after the input dialog, for the same reason as in Alterar.
    Localiza(nome);
    cdsItem.edit();
    cdsItem.fieldByName(QStringLiteral("NOME")).setAsString(*novo);
    cdsItem.post();
    if (!Aplica()) return std::nullopt;
    return novo;
}

// There is no check of Protegido here: copying is the way the messages offer for getting an
// editable version of a protected layout. The new row receives no CHAVE_QUENTARO from this code.
bool GerenciadorLeiautes::Copiar(const QString& nome) {
    if (!Localiza(nome)) return false;
    const std::optional<QString> novo = pedeNome();
    if (!novo) return false;
    Localiza(nome);
    // Read before append(), which moves to the new, empty row; afterwards the field would belong
    // to the copy.
    const QByteArray bytes = cdsItem.fieldByName(QStringLiteral("LAYOUT")).asBytes();
    cdsItem.append();
    preencheNovo(*novo);
    cdsItem.fieldByName(QStringLiteral("LAYOUT")).setValue(bytes);
    cdsItem.post();
    Aplica();
    return true;
}

void GerenciadorLeiautes::SalvarEmArquivo(const QString& nome) {
    if (nome.isEmpty()) {
        dlg().message(QStringLiteral("Validação"), QStringLiteral("Selecione um Relatório"),
                      ui::DlgType::Warning, ui::mbOK);
        return;
    }
    // The proposed file name loses the characters in RetiraSimbolos, among them the slash and the
    // colon: "Despesa: 1/2" is offered as "Despesa 12.RTM".
    const QString arquivo = interacao_.arquivoParaSalvar(QStringLiteral("Quentaro Relatorio|*.RTM"),
                                                         RetiraSimbolos(nome) + QStringLiteral(".RTM"));
    if (arquivo.isEmpty()) return;
    // The file is written from the report's definition, so the layout is loaded into it first.
    // After an export the report therefore holds the exported layout.
    if (!CarregarLayout(nome)) return;
    report::saveTemplateFile(Relatorio->definition(), arquivo);
}

// The file and the name are both asked for before anything is read, so cancelling either leaves
// report and table as they were.
bool GerenciadorLeiautes::CarregarDeArquivo() {
    const QString arquivo = interacao_.arquivoParaAbrir(
        QStringLiteral("Quentaro Relatórios (RTM,EMP)|*.RTM;*.EMP|Todos (*.*)|*.*"));
    if (arquivo.isEmpty()) return false;
    const std::optional<QString> nome = pedeNome();
    if (!nome) return false;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw report::ReportError(("Cannot open " + arquivo + ": " + f.errorString()).toStdString());
    const QByteArray bytes = f.readAll();
    // A file the engine cannot read, or one naming a field the report's data lacks, is refused
    // before anything is stored.
    report::ReportDef leiaute = report::loadTemplate(bytes);
    report::checkFields(leiaute, Relatorio->pipelines());
    poeLeiaute(*Relatorio, std::move(leiaute));
    cdsItem.append();
    preencheNovo(*nome);
    // The bytes of the file are stored unchanged, so the template may carry another report's name
    // inside. That does no harm to the lookup, as poeLeiaute puts the right name back at each
    // load.
    cdsItem.fieldByName(QStringLiteral("LAYOUT")).setValue(bytes);
    cdsItem.post();
    Aplica();
    return true;
}

// Clears the mark on every row of this report and then sets it on one, so at most one default
// remains, all sent together by Aplica. With an empty or unknown name no row is marked, and
// printing keeps the report's own layout.
bool GerenciadorLeiautes::Padrao(const QString& nome) {
    if (!cdsItem.active() || cdsItem.isEmpty()) return false;
    for (cdsItem.first(); !cdsItem.eof(); cdsItem.next()) {
        cdsItem.edit();
        cdsItem.fieldByName(QStringLiteral("PADRAO")).setAsString(QStringLiteral("N"));
        cdsItem.post();
    }
    if (Localiza(nome)) {
        cdsItem.edit();
        cdsItem.fieldByName(QStringLiteral("PADRAO")).setAsString(QStringLiteral("S"));
        cdsItem.post();
    }
    Aplica();
    return true;
}

// Deletes nothing: it only takes the default mark from every row, so that CarregaLayoutPadrao
// finds none and the report keeps its own layout from the next load on.
bool GerenciadorLeiautes::Original() {
    if (!cdsItem.active() || cdsItem.isEmpty()) return false;
    if (dlg().message(QStringLiteral("Atenção"),
                      QStringLiteral("Tem certeza que deseja voltar o Layout Original ?"),
                      ui::DlgType::Confirmation, ui::mbYesNo) != ui::mrYes)
        return false;
    for (cdsItem.first(); !cdsItem.eof(); cdsItem.next()) {
        cdsItem.edit();
        cdsItem.fieldByName(QStringLiteral("PADRAO")).setAsString(QStringLiteral("N"));
        cdsItem.post();
    }
    Aplica();
    return true;
}

// The other actions apply their changes themselves. This one sends whatever is still pending and
// reports the outcome; with nothing pending it normally just confirms.
void GerenciadorLeiautes::Ok() {
    if (Aplica())
        dlg().information(QString(), QStringLiteral("Informações salvas com sucesso!"));
    else
        dlg().information(QString(), QStringLiteral("Ocorreu algum erro! O layout não foi salvo!"));
}

// ---------------------------------------------------------------------------------------------
// TFRelatorio

namespace {
const QString kVisualizacaoCancelada = QStringLiteral("Visualização Cancelada");
}

// Builds the widgets and connections only. The report pointers are not set yet at this point, so
// the list is loaded in showEvent.
TFRelatorio::TFRelatorio(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FRelatorio"));
    setWindowTitle(QStringLiteral("VENK 8.0"));
    // The manager keeps a reference to the interaction object, which therefore has to exist first.
    interacaoQt_ = std::make_unique<InteracaoLeiautesQt>(this);
    interacao_ = interacaoQt_.get();
    gerenciador_ = std::make_unique<GerenciadorLeiautes>(DM->Conexao, *interacao_);
    gerenciador_->aoReler = [this] { relido(); };

    auto* principal = new QHBoxLayout(this);
    auto* esquerda = new QVBoxLayout;
    auto* titulo = new QLabel(QStringLiteral("   GERENCIADOR DE RELATÓRIOS"), this);
    QFont f = titulo->font();
    f.setBold(true);
    titulo->setFont(f);
    esquerda->addWidget(titulo);
    esquerda->addWidget(new QLabel(QStringLiteral("Selecione o Relatório Abaixo"), this));

    lvRelatorios = new QTreeWidget(this);
    lvRelatorios->setObjectName(QStringLiteral("lvRelatorios"));
    lvRelatorios->setHeaderLabels(
        {QStringLiteral("Nome do Relatório"), QStringLiteral("Data/Hora"), QStringLiteral("Padrão")});
    lvRelatorios->setRootIsDecorated(false);
    lvRelatorios->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvRelatorios->setSelectionMode(QAbstractItemView::SingleSelection);
    lvRelatorios->setEditTriggers(QAbstractItemView::NoEditTriggers);
    esquerda->addWidget(lvRelatorios, 1);

    auto botao = [this](const char* nome, const QString& texto) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        return b;
    };
    BtnNovo = botao("BtnNovo", QStringLiteral("Incluir"));
    BtnAlterar = botao("BtnAlterar", QStringLiteral("Alterar"));
    BtnExcluir = botao("BtnExcluir", QStringLiteral("Excluir"));
    btnFerramentas = botao("btnFerramentas", QStringLiteral("Opções"));
    BtnPadrao = botao("BtnPadrao", QStringLiteral("Padrão"));
    btnOriginal = botao("btnOriginal", QStringLiteral("Original"));
    BtnOK = botao("BtnOK", QStringLiteral("Ok"));
    btnSair = botao("btnSair", QStringLiteral("Sair"));
    btnZM = botao("btnZM", QStringLiteral("+"));
    btnZN = botao("btnZN", QStringLiteral("-"));
    btnCancelar = botao("btnCancelar", QStringLiteral("Cancelar"));

    auto* linha1 = new QHBoxLayout;
    for (QPushButton* b : {BtnNovo, BtnAlterar, BtnExcluir, btnFerramentas}) linha1->addWidget(b);
    auto* linha2 = new QHBoxLayout;
    for (QPushButton* b : {BtnPadrao, btnOriginal, BtnOK, btnSair}) linha2->addWidget(b);
    esquerda->addLayout(linha1);
    esquerda->addLayout(linha2);
    principal->addLayout(esquerda, 1);

    popFerramentas = new QMenu(this);
    Renomear1 = popFerramentas->addAction(QStringLiteral("Renomear"));
    Copiar1 = popFerramentas->addAction(QStringLiteral("Copiar"));
    SalvaremArquivo1 = popFerramentas->addAction(QStringLiteral("Salvar em Arquivo"));
    CarregardeArquivo1 = popFerramentas->addAction(QStringLiteral("Carregar de Arquivo"));

    auto* direita = new QVBoxLayout;
    auto* barra = new QHBoxLayout;
    barra->addWidget(btnZM);
    barra->addWidget(btnZN);
    barra->addWidget(btnCancelar);
    barra->addStretch(1);
    direita->addLayout(barra);
    ppVisualizar = new QScrollArea(this);
    ppVisualizar->setObjectName(QStringLiteral("ppVisualizar"));
    ppVisualizar->setWidgetResizable(true);
    direita->addWidget(ppVisualizar, 1);
    ppStatus = new QLabel(this);
    ppStatus->setObjectName(QStringLiteral("ppStatus"));
    direita->addWidget(ppStatus);
    principal->addLayout(direita, 2);

    connect(lvRelatorios, &QTreeWidget::itemSelectionChanged, this, [this] { visualiza(); });
    // Goes through click(), so a double click does the same as the button and nothing while the
    // button is disabled.
    connect(lvRelatorios, &QTreeWidget::itemDoubleClicked, this, [this] { BtnAlterar->click(); });
    connect(BtnNovo, &QPushButton::clicked, this, [this] {
        Desabilita();
        if (gerenciador_->NovoRelatorio()) PreencheRelatorios();
    });
    connect(BtnAlterar, &QPushButton::clicked, this, [this] { gerenciador_->Alterar(itemSelecionado()); });
    connect(BtnExcluir, &QPushButton::clicked, this, [this] {
        const QString nome = itemSelecionado();
        if (!gerenciador_->Excluir(nome)) return;
        // The line goes only after the database has accepted the deletion. Tree widgets may then
        // make a neighbour current, so selection and current item are cleared; otherwise the next
        // click could act on a layout the user did not choose.
        delete lvRelatorios->currentItem();
        lvRelatorios->clearSelection();
        lvRelatorios->setCurrentItem(nullptr);
        visualiza();
    });
    connect(btnFerramentas, &QPushButton::clicked, this, [this] {
        popFerramentas->popup(btnFerramentas->mapToGlobal(btnFerramentas->rect().bottomLeft()));
    });
    connect(Renomear1, &QAction::triggered, this, [this] {
        QTreeWidgetItem* item = lvRelatorios->currentItem();
        if (!item || !item->isSelected()) return;
        // The text is changed in place, without rebuilding the list, so the entry stays selected
        // at its old position until the next refresh.
        if (std::optional<QString> novo = gerenciador_->Renomear(item->text(0))) item->setText(0, *novo);
    });
    connect(Copiar1, &QAction::triggered, this, [this] {
        if (gerenciador_->Copiar(itemSelecionado())) PreencheRelatorios();
    });
    connect(SalvaremArquivo1, &QAction::triggered, this,
            [this] { gerenciador_->SalvarEmArquivo(itemSelecionado()); });
    connect(CarregardeArquivo1, &QAction::triggered, this, [this] {
        if (gerenciador_->CarregarDeArquivo()) PreencheRelatorios();
    });
    connect(BtnPadrao, &QPushButton::clicked, this, [this] {
        if (gerenciador_->Padrao(itemSelecionado())) PreencheRelatorios();
        Abilita();
    });
    connect(btnOriginal, &QPushButton::clicked, this, [this] {
        Desabilita();
        if (gerenciador_->Original()) {
            PreencheRelatorios();
            dlg().information(QString(),
                              QStringLiteral("Layout Padrão Restaurado Com Sucesso! será Necessário "
                                             "Fechar a Tela Anterior..."),
                              this);
        }
        Abilita();
    });
    connect(BtnOK, &QPushButton::clicked, this, [this] {
        gerenciador_->Ok();
        Abilita();
    });
    connect(btnSair, &QPushButton::clicked, this, [this] { reject(); });
    connect(btnZM, &QPushButton::clicked, this, [this] {
        zoom_ += 5;
        visualiza();
    });
    connect(btnZN, &QPushButton::clicked, this, [this] {
        // Stops at 5 percent: 10 goes to 5, and 5 stays. A zoom of zero would leave nothing to
        // show.
        if (zoom_ > 5) zoom_ -= 5;
        visualiza();
    });
    connect(btnCancelar, &QPushButton::clicked, this, [this] {
        delete visualizador_;
        // The pointer has to be cleared, as visualiza deletes it again and paginasVisualizadas
        // reads it.
        visualizador_ = nullptr;
        ppStatus->setText(kVisualizacaoCancelada);
    });
    // finished is emitted however the dialog is accepted or rejected, so the dataset is closed in
    // one place.
    connect(this, &QDialog::finished, this, [this] { gerenciador_->cdsItem.close(); });
    resize(1000, 640);
}

TFRelatorio::~TFRelatorio() = default;

// Changes who answers the prompts; null goes back to the Qt dialogs. Since the manager holds a
// reference, a new one is built and takes over the key and the reports. Its dataset starts closed,
// so after a change on a visible form PreencheRelatorios must run before the other actions find a
// row.
void TFRelatorio::setInteracao(InteracaoLeiautes* interacao) {
    interacao_ = interacao ? interacao : interacaoQt_.get();
    GerenciadorLeiautes* anterior = gerenciador_.get();
    auto novo = std::make_unique<GerenciadorLeiautes>(DM->Conexao, *interacao_);
    novo->Formulario = anterior->Formulario;
    novo->Relatorio = anterior->Relatorio;
    novo->Rel_Original = anterior->Rel_Original;
    novo->aoReler = [this] { relido(); };
    gerenciador_ = std::move(novo);
}

void TFRelatorio::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Show events also come when a hidden window is shown again; only the first one loads the
    // list.
    if (!mostrado_) FormShow();
}

void TFRelatorio::FormShow() {
    mostrado_ = true;
    PreencheRelatorios();
}

// Copies the form's public fields to the manager on each refresh, since callers set them on the
// form after it was constructed.
void TFRelatorio::PreencheRelatorios() {
    gerenciador_->Formulario = Formulario;
    gerenciador_->Relatorio = Relatorio;
    gerenciador_->Rel_Original = Rel_Original;
    gerenciador_->PreencheRelatorios();
    mostraItens();
}

void TFRelatorio::mostraItens() {
    // Clearing the tree would emit itemSelectionChanged and start visualiza in the middle of the
    // rebuild. The preview is thus not updated here; relido does it explicitly.
    const QSignalBlocker bloqueio(lvRelatorios);
    lvRelatorios->clear();
    for (const ItemLeiaute& i : gerenciador_->itens())
        lvRelatorios->addTopLevelItem(new QTreeWidgetItem(QStringList{i.nome, i.dataHora, i.padrao}));
    lvRelatorios->setCurrentItem(nullptr);
}

// Called by the manager after a refused update. The rebuilt list has no selection, so visualiza
// empties the preview of a layout that was not stored.
void TFRelatorio::relido() {
    mostraItens();
    visualiza();
}

// In Qt an item can be current without being selected. Only a selected one counts; the empty text
// otherwise returned is treated by the manager as no choice.
QString TFRelatorio::itemSelecionado() const {
    QTreeWidgetItem* item = lvRelatorios->currentItem();
    return item && item->isSelected() ? item->text(0) : QString();
}

// Selecting goes through the normal signal and so also starts the preview. The first line with the
// name is taken; an unknown name leaves the selection unchanged.
void TFRelatorio::selecionaItem(const QString& nome) {
    for (int i = 0; i < lvRelatorios->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvRelatorios->topLevelItem(i);
        if (item->text(0) == nome) {
            lvRelatorios->setCurrentItem(item);
            item->setSelected(true);
            return;
        }
    }
}

// Zero when no preview is shown, whether nothing is selected, it was cancelled or the layout
// failed.
int TFRelatorio::paginasVisualizadas() const {
    auto* v = qobject_cast<report::ReportPreview*>(visualizador_);
    return v ? v->model().pageCount() : 0;
}

// Rebuilds the preview from scratch for the selected layout, also on each zoom step. The old one
// is deleted first, so a failure leaves the area empty and not showing the previous layout.
void TFRelatorio::visualiza() {
    delete visualizador_;
    visualizador_ = nullptr;
    const QString nome = itemSelecionado();
    if (nome.isEmpty()) {
        ppStatus->clear();
        return;
    }
    // A layout that cannot be read or generated goes to the application's exception handler; the
    // preview stays empty.
    try {
        // Replaces the definition of the caller's report; merely selecting a line is enough to
        // change it.
        gerenciador_->CarregarLayout(nome);
        report::PreviewOptions opcoes = Relatorio->previewOptions();
        opcoes.zoomPercent = zoom_;
        auto* v = new report::ReportPreview(Relatorio->generate(), opcoes, ppVisualizar);
        // Makes the preview a plain child widget, so that it sits inside the scroll area instead
        // of opening as a window.
        v->setWindowFlags(Qt::Widget);
        v->setZoom(zoom_ / 100.0);
        visualizador_ = v;
        ppVisualizar->setWidget(v);
        ppStatus->setText(QStringLiteral("Página 1 de ") + QString::number(v->model().pageCount()));
    } catch (const std::exception& e) {
        ppStatus->clear();
        AppException(e);
    }
}

// Together with Desabilita it concerns only the button that cancels the preview; the other buttons
// keep their state.
void TFRelatorio::Abilita() {
    btnCancelar->setEnabled(true);
}

void TFRelatorio::Desabilita() {
    btnCancelar->setEnabled(false);
}
