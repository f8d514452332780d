/*
 * Keeps the client's municipality code in CADCLI and that municipality's organs in an XML file,
 * with a screen to pick the one and edit the other. The functions of `orgaos_municipio` do the
 * file and table work without any widget; `TFrmMunicipio` calls them and turns their errors into
 * boxes. Showing the screen or picking a municipality loads the list, which may itself rewrite the
 * file from the court's table. An edit goes from the controls to the dataset row, is posted, and
 * then the whole list is written. `arquivoLido_` ties load and save together: it holds the file's
 * bytes after the last load or save, and a save goes ahead only while the disk still matches them.
 */
#include "registration/municipio.h"

#include "app/screen_registry.h"
#include "common/caixa_alta.h"
#include "common/edit_mode.h"
#include "common/message_dialog.h"
#include "common/routines.h"
#include "common/sql_filters.h"
#include "data/data_module.h"
#include "data/error_handler.h"
#include "data/suite_settings.h"
#include "data/version_routines.h"
#include "export/codigos_tce.h"
#include "export/tabelas_tce.h"
#include "platform/dataset/dataset_table_model.h"
#include "platform/db/win1252.h"
#include "platform/system/pasta_compartilhada.h"
#include "platform/widgets/dialogs.h"
#include "registration/aparencia_grade.h"
#include "registration/comum_telas.h"
#include "registration/gravacao.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

#include <cerrno>

namespace orgaos_municipio {

namespace {

using ds::ClientDataset;
using ds::FieldDef;
using ds::FieldType;

// One organ type in its two spellings: `item` is what the combo shows and what a confirmed edit
// saves from, `descricao` is what rows copied from the court table receive. `item` must keep two
// digits plus " - " in front, because CodigoDoItem and TextoDoItem cut it by position.
struct TipoOrgao {
    int codigo;
    const char16_t* item;
    const char16_t* descricao;  // the court table's spelling
};

// The order is part of the contract: IndiceTipoOrgao computes positions instead of searching, so
// codes 1 to 14 must stay in sequence and 99 must stay at index 14. A type added here needs that
// function changed too.
const TipoOrgao kTipos[] = {
    {1, u"01 - PODER EXECUTIVO", u"PODER EXECUTIVO"},
    {2, u"02 - PODER LEGISLATIVO", u"PODER LEGISLATIVO"},
    {3, u"03 - FUNDEF/FUNDEB", u"FUNDEF / FUNDEB"},
    {4, u"04 - ADM. DIRETA - FUNDO ESPECIAL", u"ADM.DIRETA - FUNDO ESPECIAL"},
    {5, u"05 - ADM. INDIRETA - AUTARQUIA", u"ADM.INDIRETA - AUTARQUIA"},
    {6, u"06 - ADM. INDIRETA - FUNDAÇÃO", u"ADM.INDIRETA - FUNDAÇÃO"},
    {7, u"07 - EMPRESA PÚBLICA", u"EMPRESA PÚBLICA"},
    {8, u"08 - SOCIEDADE DE ECONOMIA MISTA", u"SOCIEDADE DE ECONOMIA MISTA"},
    {9, u"09 - RPPS (REGIME PRÓPRIO DE PREVIDÊNCIA SOCIAL)", u"RPPS(REGIME PRÓPRIO DE PREVIDÊNCIA SOCIAL)"},
    {10, u"10 - FMS - FUNDO MUNICIPAL DE SAÚDE", u"FMS - FUNDO MUNICIPAL DE SAÚDE"},
    {11, u"11 - FMAS - FUNDO MUNICIPAL DE ASSISTÊNCIA SOCIAL",
     u"FMAS - FUNDO MUNICIPAL DE ASSISTÊNCIA SOCIAL"},
    {12, u"12 - FMCA - FUNDO MUNICIPAL DA CRIANÇA E ADOLESCENTE",
     u"FMCA - FUNDO MUNICIPAL DA CRIANÇA E ADOLESCENTE"},
    {13, u"13 - FMH - FUNDO MUNICIPAL DE HABITAÇÃO", u"FMH - FUNDO MUNICIPAL DE HABITAÇÃO"},
    {14, u"14 - FME - FUNDO MUNICIPAL DE EDUCAÇÃO", u"FME - FUNDO MUNICIPAL DE EDUCAÇÃO"},
    {99, u"99 - SECRETARIA MUNICIPAL", u"SECRETARIA MUNICIPAL"},
};

// Columns asked of the court table by both LeMunicipios and CarregaOrgaos. Despite its name,
// `Tipo` is the text copied into the organ's description (`Orgao`); the kind of organ is
// `CodTipoOrgao`.
const QStringList kCamposTabela = {QStringLiteral("codMunicipio"), QStringLiteral("Municipio"),
                                   QStringLiteral("CodOrgao"), QStringLiteral("Tipo"),
                                   QStringLiteral("CodTipoOrgao")};

// Prefers the path the lookup finds, so that reading and saving work on the same existing file;
// the plain name in `pasta` is used only when nothing is found, which is the path a first save
// creates.
QString caminhoTipoOrgao(const QString& pasta) {
    const QString achado = tabelas_tce::LocalizaArquivo(pasta, tabelas_tce::kTipoOrgao);
    return achado.isEmpty() ? QDir(pasta).filePath(tabelas_tce::kTipoOrgao) : achado;
}

// Gives the text untrimmed; callers trim the codes before comparing or storing them.
QString texto(ClientDataset& d, const char* campo) {
    return d.fieldByName(QString::fromLatin1(campo)).asString();
}

}  // namespace

// Built from kTipos on the first call and kept for the run, so the reference returned stays valid
// for callers.
const QStringList& ItensTipoOrgao() {
    static const QStringList itens = [] {
        QStringList r;
        for (const TipoOrgao& t : kTipos) r << QString::fromUtf16(t.item);
        return r;
    }();
    return itens;
}

// The code is read as a number, so "1", "01" and " 01 " all give index 0, while "15" and a blank
// give -1, which leaves the combo with nothing selected.
int IndiceTipoOrgao(const QString& Codigo) {
    bool ok = false;
    const int n = Codigo.trimmed().toInt(&ok);
    if (!ok) return -1;
    if (n >= 1 && n <= 14) return n - 1;
    if (n == 99) return 14;
    return -1;
}

// Compares text, not numbers: code 3 is formatted as "03", so "03" is found and "3" is not.
// Callers pad the code first.
QString DescricaoTipoOrgao(const QString& Codigo) {
    for (const TipoOrgao& t : kTipos)
        if (Codigo == QStringLiteral("%1").arg(t.codigo, 2, 10, QLatin1Char('0')))
            return QString::fromUtf16(t.descricao);
    return {};
}

// "99 - SECRETARIA MUNICIPAL" gives 99. Text that does not start with two digits, an empty item
// included, gives 0, so callers check first that an item is selected.
int CodigoDoItem(const QString& Item) {
    return Item.left(2).toInt();
}

// Five characters are skipped, the two digits and " - ": "07 - EMPRESA PÚBLICA" gives "EMPRESA
// PÚBLICA".
QString TextoDoItem(const QString& Item) {
    return RetiraEspacosDireita(Item.mid(5));
}

// Only the first separator counts, so a name may contain one: "12 - A - B" gives code "12" and
// name "A - B". Without a separator the whole text becomes the code and the name is empty; an
// empty item gives two empty texts.
Municipio DivideMunicipio(const QString& Item) {
    const QString separador = QStringLiteral(" - ");
    const qsizetype p = Item.indexOf(separador);
    if (p < 0) return {Item.trimmed(), QString()};
    return {Item.left(p).trimmed(), Item.mid(p + separador.size()).trimmed()};
}

// Each row is compared only with the one before it, so a municipality appears once as long as its
// rows are together in the table. No sorting is done here.
ListaMunicipios LeMunicipios(const QString& PastaTabelas, const QString& CodMunicConfigurado) {
    ClientDataset tabela(QStringLiteral("CdsMunicipioOrgaos"));
    tabelas_tce::CarregaTabela(tabela, PastaTabelas, kMunicipioOrgaos, kCamposTabela);
    ListaMunicipios r;
    QString anterior;
    bool primeiro = true;
    for (tabela.first(); !tabela.eof(); tabela.next()) {
        const QString codigo = texto(tabela, "codMunicipio").trimmed();
        // `primeiro` is needed because `anterior` starts empty: without it, a first row with a
        // blank code would look like a repeat and be dropped.
        if (!primeiro && codigo == anterior) continue;
        primeiro = false;
        anterior = codigo;
        // Runs before the item is added, so the current size is the index the item is about to
        // take. A blank configured code is never compared and leaves -1.
        if (!EstaVazio(CodMunicConfigurado) && codigos_tce::MesmoCodigo(codigo, CodMunicConfigurado))
            r.configurado = int(r.itens.size());
        r.itens << codigo + QStringLiteral(" - ") + texto(tabela, "Municipio").trimmed();
    }
    return r;
}

// The columns of TIPO_ORGAO.XML that the screen reads.
const QStringList kCamposOrgaos = {QStringLiteral("CodMunicipio"), QStringLiteral("CodOrgao"),
                                   QStringLiteral("CodTipoOrgao")};

// Strict texts are turned on before any row exists, so a text that does not fit its field (100
// characters for the municipality, 250 for the descriptions) raises an error that the callers
// handle. `Orgao` and `TipoOrgao` are descriptions; their codes are in the separate integer
// fields.
void DefineCampos(ClientDataset& Lista) {
    Lista.setStrictTexts(true);
    Lista.clearFields();
    Lista.addField(FieldDef::make(QStringLiteral("CodMunicipio"), FieldType::Integer));
    Lista.addField(FieldDef::make(QStringLiteral("Municipio"), FieldType::String, 100));
    Lista.addField(FieldDef::make(QStringLiteral("CodOrgao"), FieldType::Integer));
    Lista.addField(FieldDef::make(QStringLiteral("Orgao"), FieldType::String, 250));
    Lista.addField(FieldDef::make(QStringLiteral("CodTipoOrgao"), FieldType::Integer));
    Lista.addField(FieldDef::make(QStringLiteral("TipoOrgao"), FieldType::String, 250));
}

QByteArray ConteudoTipoOrgao(const QString& PastaDados, int* Erro) {
    // As the list is read: only a regular file, never through a link nor waiting on a pipe.
    QByteArray dados;
    int erro = compartilhada::le(caminhoTipoOrgao(PastaDados), tabelas_tce::kTamanhoMaximo, dados);
    // A file not created yet is a normal state, not a failure: it counts as empty content. A file
    // that appears or disappears between two calls therefore still shows up as a difference in
    // bytes.
    if (erro == ENOENT) erro = 0;
    if (Erro) *Erro = erro;
    return erro == 0 ? dados : QByteArray();
}

// Errors are not caught here; gravaArquivo depends on receiving the DatasetError to tell the user
// and reload the list.
void GravaTipoOrgao(ClientDataset& Lista, const QString& PastaDados) {
    Lista.setStrictTexts(true);
    Lista.mergeChangeLog();
    Lista.saveToFile(caminhoTipoOrgao(PastaDados), ds::PacketFormat::Xml);
}

// Works in three steps: load or create the file, decide whether its rows belong to CodMunic, and
// if they do not, rebuild the list from the court table. The file is overwritten only after the
// new list is complete in memory, so a failure while reading or copying leaves the old content on
// the disk.
void CarregaOrgaos(ClientDataset& Lista, const QString& PastaDados, const QString& PastaTabelas,
                   const QString& CodMunic) {
    const QString arquivo = tabelas_tce::LocalizaArquivo(PastaDados, tabelas_tce::kTipoOrgao);
    Lista.setStrictTexts(true);
    // The dataset may still be open and filtered from an earlier call for another municipality.
    // The filter has to go before loading, or the search below for rows of other municipalities
    // would not see them.
    Lista.close();
    Lista.setFiltered(false);
    Lista.setFilter(QString());
    if (!arquivo.isEmpty()) {
        // A file that cannot be read, or lacks the columns read here, is reported and kept.
        tabelas_tce::CarregaTabela(Lista, PastaDados, tabelas_tce::kTipoOrgao, kCamposOrgaos);
    } else {
        // `arquivo` stays empty on this path even though a file now exists; the error handling
        // further down uses that to know there are no earlier rows to reload.
        QDir().mkpath(PastaDados);
        DefineCampos(Lista);
        Lista.createDataSet();
        GravaTipoOrgao(Lista, PastaDados);
        Lista.emptyDataSet();
    }

    // Rows are filtered on the municipality afterwards, whether or not the file was replaced.
    const auto filtra = [&] {
        Lista.setFilter(QStringLiteral(" CodMunicipio = ") + TextoSql(CodMunic.trimmed()));
        Lista.setFiltered(true);
        Lista.first();
    };

    // A file of another municipality (even in part) is replaced by the court's organs.
    bool outro = false;
    // One foreign row is enough to replace everything: with three rows of the configured
    // municipality and one of another, all four go, including organs typed on the screen. An empty
    // list leaves `outro` false and is caught by the isEmpty test that follows.
    for (Lista.first(); !Lista.eof(); Lista.next())
        if (!codigos_tce::MesmoCodigo(texto(Lista, "CodMunicipio"), CodMunic)) {
            outro = true;
            break;
        }
    if (!outro && !Lista.isEmpty()) {
        filtra();
        return;
    }

    // Read the court table first: when it cannot be read the file stays as it is.
    ClientDataset tabela(QStringLiteral("CdsMunicipioOrgaos"));
    // Any failure, of whatever type, still leaves Lista filtered and usable before it is passed
    // on, since the form goes on showing the list after its warning.
    try {
        tabelas_tce::CarregaTabela(tabela, PastaTabelas, kMunicipioOrgaos, kCamposTabela);
    } catch (...) {
        filtra();
        throw;
    }
    // Empties only the list in memory. The disk keeps the old rows until GravaTipoOrgao runs after
    // the loop.
    Lista.emptyDataSet();
    try {
        for (tabela.first(); !tabela.eof(); tabela.next()) {
            // When the court table has no row for CodMunic nothing is added, and the file is saved
            // empty; the next load finds it empty and tries the table again.
            if (!codigos_tce::MesmoCodigo(texto(tabela, "codMunicipio"), CodMunic)) continue;
            Lista.append();
            Lista.fieldByName(QStringLiteral("CodMunicipio"))
                .setAsString(texto(tabela, "codMunicipio").trimmed());
            Lista.fieldByName(QStringLiteral("Municipio")).setAsString(texto(tabela, "Municipio"));
            Lista.fieldByName(QStringLiteral("CodOrgao")).setAsString(texto(tabela, "CodOrgao").trimmed());
            Lista.fieldByName(QStringLiteral("Orgao")).setAsString(texto(tabela, "Tipo"));
            // The code is stored as the table gives it but completed to two digits for the lookup,
            // since DescricaoTipoOrgao matches "01" and not "1". An unknown type keeps its code
            // and gets an empty description.
            const QString tipo = texto(tabela, "CodTipoOrgao").trimmed();
            Lista.fieldByName(QStringLiteral("CodTipoOrgao")).setAsString(tipo);
            Lista.fieldByName(QStringLiteral("TipoOrgao"))
                .setAsString(DescricaoTipoOrgao(CompletaZeros(tipo, 2)));
            Lista.post();
        }
    } catch (const ds::DatasetError& e) {
        // A court text that the file cannot hold (too long, or a character outside Windows-1252):
        // the file stays as it was, and the list shows what it holds.
        Lista.cancel();
        Lista.emptyDataSet();
        // Brings back the rows emptied above. If the file was created in this same call there is
        // nothing to bring back, and the empty list already matches it.
        if (!arquivo.isEmpty())
            tabelas_tce::CarregaTabela(Lista, PastaDados, tabelas_tce::kTipoOrgao, kCamposOrgaos);
        filtra();
        // The dataset error is turned into the type raised when the court table cannot be read, so
        // the form handles both with a single catch.
        throw tabelas_tce::ErroTabelaTce(
            kMunicipioOrgaos,
            QStringLiteral("Tabela do TCE \"%1\" da pasta \"%2\" não foi copiada para \"%3\". %4")
                .arg(kMunicipioOrgaos, QDir::toNativeSeparators(PastaTabelas), tabelas_tce::kTipoOrgao,
                     e.message()));
    }
    GravaTipoOrgao(Lista, PastaDados);
    filtra();
}

// Reads the file afresh instead of searching the list on screen, so a code saved by another
// workstation since the screen loaded is found. No filter is applied: the code is looked for in
// the rows of every municipality.
bool OrgaoCadastrado(const QString& PastaDados, const QString& CodOrgao) {
    const QString arquivo = tabelas_tce::LocalizaArquivo(PastaDados, tabelas_tce::kTipoOrgao);
    if (arquivo.isEmpty()) return false;
    ClientDataset d(QStringLiteral("CdsVerificaOrgao"));
    tabelas_tce::CarregaTabela(d, PastaDados, tabelas_tce::kTipoOrgao, kCamposOrgaos);
    for (d.first(); !d.eof(); d.next())
        if (codigos_tce::MesmoCodigo(texto(d, "CodOrgao"), CodOrgao)) return true;
    return false;
}

}  // namespace orgaos_municipio

// ---------------------------------------------------------------------------------------------

namespace om = orgaos_municipio;

// Shared by all instances of the screen. FormShow sets it again on each showing, and it changes
// otherwise only after a new municipality has been saved.
int TFrmMunicipio::IndiceMunicipio = 0;

namespace {

// The two captions of the same button. They only inform the user: BtnFecharClick decides what to
// do from the state of BtnConfirma, not from the caption.
const QString kFechar = QStringLiteral("Fecha&r");
const QString kCancelar = QStringLiteral("Cancela&r");

// The parent widget owns the edit and deletes it.
QLineEdit* edit(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    LigaNavegacaoTeclado(e);
    return e;
}

}  // namespace

// CdsTipoOrgao comes from DadosMunicipio, which is listed before TFrmRegistro among the bases and
// so is already constructed when it is passed to the record form. Swapping the bases would hand
// over a dataset that does not exist yet.
TFrmMunicipio::TFrmMunicipio(TDM& dm, QWidget* owner, const QString& PastaDados, const QString& PastaTabelas)
    : TFrmRegistro(dm, CdsTipoOrgao, owner), pastaDados_(PastaDados), pastaTabelas_(PastaTabelas) {
    setWindowTitle(QStringLiteral("Configuração do Código do Municipio e dos Tipos de Orgãos"));
    om::DefineCampos(CdsTipoOrgao);

    // The screen's own handlers replace the base's (the organs live in a file, not a table).
    for (QPushButton* b : {BtnIncluir, BtnAlterar, BtnExcluir, BtnConfirma, BtnFechar})
        disconnect(b, nullptr, this, nullptr);
    connect(BtnIncluir, &QPushButton::clicked, this, [this] { BtnIncluirClick(); });
    connect(BtnAlterar, &QPushButton::clicked, this, [this] { BtnAlterarClick(); });
    connect(BtnExcluir, &QPushButton::clicked, this, [this] { BtnExcluirClick(); });
    connect(BtnConfirma, &QPushButton::clicked, this, [this] { BtnConfirmaClick(); });
    connect(BtnFechar, &QPushButton::clicked, this, [this] { BtnFecharClick(); });
    BtnFechar->setText(kFechar);
    connect(DBGrid1, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) DBGrid1CellClick();
    });

    DsDados->setColumns({{QStringLiteral("CodMunicipio"), QStringLiteral("Cód. Munic."), {}},
                         {QStringLiteral("Municipio"), QStringLiteral("Municipio"), {}},
                         {QStringLiteral("CodOrgao"), QStringLiteral("Cód. Orgão"), {}},
                         {QStringLiteral("Orgao"), QStringLiteral("Descrição do Orgão"), {}},
                         {QStringLiteral("CodTipoOrgao"), QStringLiteral("Tipo Orgão"), {}},
                         {QStringLiteral("TipoOrgao"), QStringLiteral("Descrição do Tipo do Orgão"), {}}});

    ComboMUN = ComboNomeado(this, "ComboMUN", true);
    auto* linhaMun = new QHBoxLayout;
    linhaMun->addWidget(new QLabel(QStringLiteral("Município"), this));
    linhaMun->addWidget(ComboMUN, 1);
    // Index 0 puts the municipality above everything the base form laid out. The cast requires the
    // base's layout to be a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertLayout(0, linhaMun);
    // `activated` is emitted for a choice made by the user, not for setCurrentIndex, and also when
    // the same item is picked again, which saves and reloads once more.
    connect(ComboMUN, &QComboBox::activated, this, [this](int i) { ComboMUNChange(i); });

    DbCodMunicipio = edit(PanelEdicao, "DbCodMunicipio");
    DbMunicipio = edit(PanelEdicao, "DbMunicipio");
    DbCodOrgao = edit(PanelEdicao, "DbCodOrgao");
    // Nine digits at most, so the largest code, 999999999, still fits a 32-bit integer field. An
    // empty text passes the validator and is refused at Confirmar.
    DbCodOrgao->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), DbCodOrgao));
    // No width that would cut a paste: a text longer than its field is refused at Confirmar.
    DbOrgao = edit(PanelEdicao, "DbOrgao");
    LigaCaixaAlta(DbOrgao);
    ComboTipoOrgao = ComboNomeado(PanelEdicao, "ComboTipoOrgao", true);
    ComboTipoOrgao->addItems(om::ItensTipoOrgao());
    // Adding items to an empty combo selects the first one. Clearing it keeps "01 - PODER
    // EXECUTIVO" from being saved without having been chosen.
    ComboTipoOrgao->setCurrentIndex(-1);
    LigaNavegacaoTeclado(ComboTipoOrgao);

    LayoutEdicao->addRow(QStringLiteral("Código do Municipio"), DbCodMunicipio);
    LayoutEdicao->addRow(QStringLiteral("Municipio"), DbMunicipio);
    LayoutEdicao->addRow(QStringLiteral("Código do Orgão"), DbCodOrgao);
    LayoutEdicao->addRow(QStringLiteral("Descrição do Orgão"), DbOrgao);
    LayoutEdicao->addRow(QStringLiteral("Tipo de Orgão"), ComboTipoOrgao);

    // ComboTipoOrgao is not bound, because one choice fills two fields: mostraTipoDaLinha sets it
    // from the row and BtnConfirmaClick writes it back.
    Campos.liga(DbCodMunicipio, QStringLiteral("CodMunicipio"));
    Campos.liga(DbMunicipio, QStringLiteral("Municipio"));
    Campos.liga(DbCodOrgao, QStringLiteral("CodOrgao"));
    Campos.liga(DbOrgao, QStringLiteral("Orgao"));
    PrimeiroControle = DbCodOrgao;
    resize(900, 560);
}

// Resolved on each call, so a folder given to the constructor wins and an empty one follows the
// path code in force at that moment.
QString TFrmMunicipio::pastaDados() const {
    return pastaDados_.isEmpty() ? Retorna_Caminho(QStringLiteral("D")) : pastaDados_;
}

QString TFrmMunicipio::pastaTabelas() const {
    return pastaTabelas_.isEmpty() ? Retorna_Caminho(QStringLiteral("TD")) : pastaTabelas_;
}

// Opens the client's dataset if needed but does not refresh one already open; FormShow closes and
// reopens it first to get the current value. Empty when there is no client row or the code is
// blank.
QString TFrmMunicipio::codMunicConfigurado() {
    ds::ClientDataset& cli = dm().CdsCliConfMunic;
    if (!cli.active()) cli.open();
    if (cli.isEmpty()) return {};
    return cli.fieldByName(QStringLiteral("COD_MUNIC")).asString().trimmed();
}

// The base form's loading hook; the whole load is in FormShow.
void TFrmMunicipio::carrega() {
    FormShow();
}

// The flag makes ComboMUNChange ignore a selection made by code, which would otherwise save it to
// CADCLI. An index beyond the items clears the selection: index 5 in a combo of 3, or index 0 in
// one left empty because the table could not be read.
void TFrmMunicipio::selecionaMunicipio(int Indice) {
    mudandoMunicipio_ = true;
    ComboMUN->setCurrentIndex(Indice < ComboMUN->count() ? Indice : -1);
    mudandoMunicipio_ = false;
}

// Also enables the button, whatever the change of mode did to it, so it is called after
// modoNavegacao or modoEdicao.
void TFrmMunicipio::fecharComo(const QString& Legenda) {
    BtnFechar->setEnabled(true);
    BtnFechar->setText(Legenda);
}

// Focus moves only after the box has been shown; a null Foco leaves it where it is.
void TFrmMunicipio::aviso(const QString& Texto, QWidget* Foco) {
    ui::Dialogs::current().warning(TituloDoTipo(ui::DlgType::Warning), Texto, this);
    if (Foco) Foco->setFocus();
}

// Reads the configured code again, fills the combo, puts the form in navigation mode and only then
// shows messages and loads the organs. Without a configured municipality it stops before loading,
// so the organ file is neither read nor created.
void TFrmMunicipio::FormShow() {
    ComboMUN->clear();
    ds::ClientDataset& cli = dm().CdsCliConfMunic;
    cli.close();
    cli.open();
    const QString configurado = codMunicConfigurado();

    QString falhaTabela;
    try {
        const om::ListaMunicipios lista = om::LeMunicipios(pastaTabelas(), configurado);
        mudandoMunicipio_ = true;
        ComboMUN->addItems(lista.itens);
        mudandoMunicipio_ = false;
        // A municipality the court table does not list selects no item: another municipality's
        // code must not be given to the organs added on this screen.
        IndiceMunicipio = lista.configurado;
    } catch (const tabelas_tce::ErroTabelaTce& e) {
        // The message is kept until the form is set up, and the box comes after that. The screen
        // goes on without the table, since the organs already in the file can still be listed.
        falhaTabela = e.message();
        IndiceMunicipio = -1;
    }

    modoNavegacao();
    selecionaMunicipio(IndiceMunicipio);
    fecharComo(kFechar);
    if (!falhaTabela.isEmpty())
        ui::Dialogs::current().warning(TituloDoTipo(ui::DlgType::Warning), falhaTabela, this);

    if (EstaVazio(configurado)) {
        ui::Dialogs::current().warning(
            TituloDoTipo(ui::DlgType::Warning),
            QStringLiteral("Escolha um Municipio para listar as Opções ja cadastradas!"), this);
        modoEdicao();
        fecharComo(kFechar);
        // Has to come after modoEdicao. BtnFecharClick takes a disabled BtnConfirma to mean that
        // no edit is open, so here Fechar leaves the screen instead of cancelling.
        BtnConfirma->setEnabled(false);
        // Nothing to edit until a municipality is chosen.
        for (QWidget* w : std::initializer_list<QWidget*>{DbCodMunicipio, DbMunicipio, DbCodOrgao, DbOrgao,
                                                          ComboTipoOrgao})
            w->setEnabled(false);
        ComboMUN->setEnabled(true);
        ComboMUN->setFocus();
        return;
    }
    CarregaOrgaos();
}

// Saves the choice to CADCLI before anything else changes: if that fails, IndiceMunicipio and the
// organ list stay with the previous municipality.
void TFrmMunicipio::ComboMUNChange(int Indice) {
    if (mudandoMunicipio_ || Indice < 0) return;
    const om::Municipio m = om::DivideMunicipio(ComboMUN->itemText(Indice));
    ds::ClientDataset& cli = dm().CdsCliConfMunic;
    cli.close();
    cli.open();
    // A database with no client row yet gets one; otherwise the existing row is changed. Only the
    // code is stored, the name stays in the combo.
    if (cli.isEmpty())
        cli.append();
    else
        cli.edit();
    cli.fieldByName(QStringLiteral("COD_MUNIC")).setAsString(m.codigo);
    cli.post();
    if (GravaAlteracoes(dm().Conexao, cli, 1) != 0) {
        ui::Dialogs::current().error(
            msg_registro::Erro,
            msg_registro::ComMotivo(QStringLiteral("Erro ao Gravar o Registro do Municipio!")), this);
        return;
    }
    modoNavegacao();
    IndiceMunicipio = Indice;
    selecionaMunicipio(Indice);
    fecharComo(kFechar);
    // Runs after the code is saved because it reads the configured municipality back from the
    // dataset. If the file holds organs of the previous municipality, this is where they are
    // replaced by those of the new one.
    CarregaOrgaos();
}

// A court-table error is only a warning, because the list was left filtered on what the file
// holds.
void TFrmMunicipio::CarregaOrgaos() {
    try {
        om::CarregaOrgaos(CdsTipoOrgao, pastaDados(), pastaTabelas(), codMunicConfigurado());
    } catch (const tabelas_tce::ErroTabelaTce& e) {
        ui::Dialogs::current().warning(TituloDoTipo(ui::DlgType::Warning), e.message(), this);
    }
    // Taken after the load, which may have created or rewritten the file; bytes taken earlier
    // would make the next save look like a conflict.
    arquivoLido_ = om::ConteudoTipoOrgao(pastaDados());
    Campos.atualiza();
}

void TFrmMunicipio::GravaTipoOrgao() {
    om::GravaTipoOrgao(CdsTipoOrgao, pastaDados());
}

// Called with the change already posted or deleted in memory. Each false return has already shown
// its own box, so callers just stop without a success message.
bool TFrmMunicipio::gravaArquivo() {
    // The list is written whole: over a file another workstation saved since this screen read it,
    // it would undo that save.
    int erro = 0;
    const QByteArray agora = om::ConteudoTipoOrgao(pastaDados(), &erro);
    if (erro != 0) {
        // What the file holds now cannot be told: nothing is written over it.
        ui::Dialogs::current().error(msg_registro::Erro,
                                     msg_registro::ErroGravar + QStringLiteral("\n\n") + tabelas_tce::kTipoOrgao +
                                         QStringLiteral(": ") +
                                         compartilhada::motivoLeitura(erro, tabelas_tce::kTamanhoMaximo),
                                     this);
        return false;
    }
    if (agora != arquivoLido_) {
        ui::Dialogs::current().error(
            msg_registro::Erro, msg_registro::ErroGravar + QStringLiteral("\n\n") + MotivoAlteradoPorOutro(), this);
        // Drops this screen's change and shows the other workstation's list. It also renews
        // `arquivoLido_`, so the user can repeat the change and save it.
        CarregaOrgaos();
        fecharComo(kFechar);
        return false;
    }
    try {
        GravaTipoOrgao();
        // Without this, the next save would compare the disk with the bytes from before this one
        // and report the screen's own save as someone else's.
        arquivoLido_ = om::ConteudoTipoOrgao(pastaDados());
        return true;
    } catch (const ds::DatasetError& e) {
        // Nothing written (a text of the list that the file cannot hold, or the file's own
        // failure): the screen shows the list as the file keeps it.
        aviso(e.message(), nullptr);
        CarregaOrgaos();
        fecharComo(kFechar);
        return false;
    }
}

// Needed because the combo is not bound to the row. A type code outside the known ones shows as no
// selection.
void TFrmMunicipio::mostraTipoDaLinha() {
    if (!CdsTipoOrgao.active() || CdsTipoOrgao.isEmpty()) {
        ComboTipoOrgao->setCurrentIndex(-1);
        return;
    }
    ComboTipoOrgao->setCurrentIndex(
        om::IndiceTipoOrgao(CdsTipoOrgao.fieldByName(QStringLiteral("CodTipoOrgao")).asString()));
}

void TFrmMunicipio::DBGrid1CellClick() {
    mostraTipoDaLinha();
}

// Code and name of the municipality come from the selected combo item. With none selected both
// stay empty, and BtnConfirmaClick then refuses the record.
void TFrmMunicipio::BtnIncluirClick() {
    const om::Municipio m = om::DivideMunicipio(ComboMUN->currentText());
    modoEdicao();
    ComboMUN->setEnabled(false);
    if (!CdsTipoOrgao.active()) CdsTipoOrgao.open();
    CdsTipoOrgao.append();
    CdsTipoOrgao.fieldByName(QStringLiteral("CodMunicipio")).setAsString(m.codigo);
    CdsTipoOrgao.fieldByName(QStringLiteral("Municipio")).setAsString(m.nome);
    // Copies the new row into the edits, so it must follow the two assignments above for the
    // municipality to appear there.
    Campos.atualiza();
    // An organ's municipality is not editable: it always comes from the combo, which is locked as
    // well until the edit ends.
    DbCodMunicipio->setEnabled(false);
    DbMunicipio->setEnabled(false);
    DbCodOrgao->setFocus();
    fecharComo(kCancelar);
    ComboTipoOrgao->setCurrentIndex(-1);
}

void TFrmMunicipio::BtnAlterarClick() {
    if (!CdsTipoOrgao.active() || CdsTipoOrgao.isEmpty()) {
        ui::Dialogs::current().information(TituloDoTipo(ui::DlgType::Information),
                                           QStringLiteral("Não existem registros para alterar!!!"), this);
        return;
    }
    // The row is put in edit state before the controls are refreshed, and the type combo is set
    // from the row so that confirming without touching it keeps the same type.
    modoEdicao();
    CdsTipoOrgao.edit();
    Campos.atualiza();
    mostraTipoDaLinha();
    ComboMUN->setEnabled(false);
    DbCodMunicipio->setEnabled(false);
    DbMunicipio->setEnabled(false);
    DbCodOrgao->setFocus();
    fecharComo(kCancelar);
}

// Checks the controls first, then writes them to the row, posts it and saves the file. A failed
// check returns with the edit still open and nothing lost.
void TFrmMunicipio::BtnConfirmaClick() {
    const QString aspas = QStringLiteral("\"");
    const auto obrigatorio = [&](const QString& rotulo) {
        return QStringLiteral("Campo ") + aspas + rotulo + aspas + QStringLiteral(" Obrigatório!!!");
    };
    // The focus goes to the organ code because the two municipality edits are disabled during an
    // edit and cannot receive it.
    if (EstaVazio(DbCodMunicipio->text()))
        return aviso(obrigatorio(QStringLiteral("Código do Municipio")), DbCodOrgao);
    if (EstaVazio(DbMunicipio->text())) return aviso(obrigatorio(QStringLiteral("Municipio")), DbCodOrgao);
    if (EstaVazio(DbCodOrgao->text()))
        return aviso(obrigatorio(QStringLiteral("Código do Orgão")), DbCodOrgao);
    if (EstaVazio(DbOrgao->text())) return aviso(obrigatorio(QStringLiteral("Descrição do Orgão")), DbOrgao);
    if (ComboTipoOrgao->currentIndex() < 0)
        return aviso(obrigatorio(QStringLiteral("Tipo de Orgão")), ComboTipoOrgao);

    // Taken before posting, which ends the Insert or Edit state. In any other state the row is
    // left alone and the list goes straight to the file.
    const ds::DatasetState estado = CdsTipoOrgao.state();
    // Checked only for a new organ: when a row is being changed, its own code is already on the
    // disk and would match itself.
    if (estado == ds::DatasetState::Insert && om::OrgaoCadastrado(pastaDados(), DbCodOrgao->text()))
        return aviso(QStringLiteral("O Código do Orgão informado ja existe no Cadastro!!!"), DbCodOrgao);

    if (estado == ds::DatasetState::Insert || estado == ds::DatasetState::Edit) {
        try {
            if (!Campos.gravaPendentes()) return;
        } catch (const ds::DatasetError& e) {
            // A text the file cannot hold, in the database layer's words; the edit keeps it.
            QWidget* foco = DbOrgao;
            // The error does not tell which control caused it, so the first text with a character
            // outside Windows-1252 gets the focus. If neither has one, as with a text that is too
            // long, it stays on the organ's description.
            for (QLineEdit* w : {DbMunicipio, DbOrgao})
                if (!db::isWin1252(db::composedForWin1252(w->text()))) {
                    foco = w;
                    break;
                }
            return aviso(e.message(), foco);
        }
        const QString item = ComboTipoOrgao->currentText();
        // "03 - FUNDEF/FUNDEB" is saved as code 3 and text "FUNDEF/FUNDEB". A row copied from the
        // court table has "FUNDEF / FUNDEB" for the same type, so compare types by code, not by
        // text.
        CdsTipoOrgao.fieldByName(QStringLiteral("CodTipoOrgao")).setValue(om::CodigoDoItem(item));
        CdsTipoOrgao.fieldByName(QStringLiteral("TipoOrgao")).setAsString(om::TextoDoItem(item));
        CdsTipoOrgao.post();
        modoNavegacao();
        selecionaMunicipio(IndiceMunicipio);
        ComboTipoOrgao->setCurrentIndex(-1);
    }
    if (!gravaArquivo()) return;
    ui::Dialogs::current().information(TituloDoTipo(ui::DlgType::Information),
                                       QStringLiteral("Registro Gravado com Sucesso!!!"), this);
    fecharComo(kFechar);
}

// The row leaves the list in memory first and the file is rewritten afterwards. If the file turns
// out to have been changed by another workstation, the reload in gravaArquivo shows its rows
// again, the deleted one included if it is still there.
void TFrmMunicipio::BtnExcluirClick() {
    if (!CdsTipoOrgao.active() || CdsTipoOrgao.isEmpty()) {
        ui::Dialogs::current().warning(msg_registro::Atencao, msg_registro::SemRegistroExcluir, this);
        return;
    }
    if (!ui::Dialogs::current().question(msg_registro::Atencao, msg_registro::ConfirmaExcluir, true, this))
        return;
    CdsTipoOrgao.deleteRecord();
    ComboTipoOrgao->setCurrentIndex(-1);
    if (!gravaArquivo()) return;
    ui::Dialogs::current().information(TituloDoTipo(ui::DlgType::Information),
                                       QStringLiteral("Registro Excluído com Sucesso!!!"), this);
    fecharComo(kFechar);
}

void TFrmMunicipio::BtnFecharClick() {
    // An enabled BtnConfirma is the sign that an edit is open. The base QDialog::reject is called
    // by name because this class's own reject comes back to this method and would never end.
    if (!BtnConfirma->isEnabled()) {
        QDialog::reject();
        return;
    }
    modoNavegacao();
    selecionaMunicipio(IndiceMunicipio);
    // cancel discards the pending row, and the refresh after it puts the stored values back in the
    // edits.
    if (CdsTipoOrgao.state() == ds::DatasetState::Insert || CdsTipoOrgao.state() == ds::DatasetState::Edit)
        CdsTipoOrgao.cancel();
    Campos.atualiza();
    fecharComo(kFechar);
}

// During an edit the first Esc only cancels it; a second one closes the screen.
void TFrmMunicipio::reject() {
    BtnFecharClick();
}

// Both folders are left at their empty defaults, so they follow the path codes. DM is dereferenced
// when the screen is created, not when it is registered, so the data module has to exist only by
// then.
ORDAX_REGISTRA_TELA(TFrmMunicipio, [](QWidget* owner) { return new TFrmMunicipio(*DM, owner); })
