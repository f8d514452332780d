/*
 * Wires the program's shared connections and in-memory datasets together and holds the routines
 * that feed reports from them. The TDM constructor gives its datasets SQL providers, mostly on
 * Conexao, but the database path is chosen only when a connection opens: the before-connect hooks
 * read the settings file and build the path from its year. The entity and group lookups all run
 * through CdsAux and leave it open on their last query, so rows a caller had there are lost. The
 * group functions reach the module through the global DM, while the signature routines share one
 * field layout, so a file written by one can be read by the other.
 */
#include "data_module.h"

#include "common/conversion_error.h"
#include "error_handler.h"
#include "platform/db/statement.h"
#include "platform/report/dataset_pipeline.h"
#include "platform/report/report.h"
#include "platform/system/ini_file.h"
#include "platform/system/pasta_compartilhada.h"
#include "platform/widgets/dialogs.h"
#include "suite_settings.h"
#include "version_routines.h"

#include <algorithm>

#include <QCoreApplication>
#include <QMetaObject>
#include <QScopeGuard>

// The destructor of TDM clears this pointer, and empresasDoGrupo dereferences it directly, so it
// must point to a live module before either group function is called.
TDM* DM = nullptr;

const QString TDM::Fornecedor = QStringLiteral("Quentaro Sistemas");

namespace {

const QString CR = QStringLiteral("\r");
const QString DQ = QStringLiteral("\"");
const QString kSecao = QStringLiteral("VENK");

using ds::FieldDef;
using ds::FieldType;

// Adds the fields in list order to whatever the dataset already has; nothing is cleared first.
void defineCampos(ds::ClientDataset& d, std::initializer_list<FieldDef> campos) {
    for (const FieldDef& f : campos) d.addField(f);
}

// The field is made as an ordinary Currency field and only then marked as calculated, so its value
// comes from the dataset's onCalcFields handler and not from a column of the query.
FieldDef calculado(const QString& nome) {
    FieldDef f = FieldDef::make(nome, FieldType::Currency);
    f.kind = ds::FieldKind::Calculated;
    return f;
}

// New rows of the shared datasets get the key 0; the real key comes when the row is saved.
void chaveZero(ds::ClientDataset& d, const char* campo) {
    // The lambda keeps the pointer, not a copy of the text, so campo must live as long as the
    // dataset can append rows. String literals, as passed in the constructor, meet this. Inside
    // the body, ds is the parameter and hides the namespace.
    d.onNewRecord = [campo](ds::ClientDataset& ds) {
        ds.fieldByName(QString::fromLatin1(campo)).setValue(0);
    };
}

// Post and reconcile errors of the registration datasets: TrataErro explains them; a failed
// deletion is cancelled, other failed changes stay in the log to be corrected.
// A post error is explained at once; a row the database refuses is settled without a message (a
// refused delete comes back, a refused insert or change stays as corrected), so the save that
// applied it tells the failure once.
void tratamentoErros(ds::ClientDataset& d) {
    d.onPostError = [](ds::ClientDataset&, const ds::DatasetError& e) { TrataErro(e.message()); };
    d.onReconcileError = [](ds::ClientDataset&, const ds::ReconcileInfo& info) {
        return info.kind == ds::UpdateKind::Delete ? ds::ReconcileAction::Cancel
                                                   : ds::ReconcileAction::Correct;
    };
}

}  // namespace

// The list is built on the first call and then shared. Its order is also the order in which the
// names appear in the text of BibliotecaProcurada.
const QStringList& NomesClienteFirebird() {
    static const QStringList nomes{QStringLiteral("fbclient.dll"), QStringLiteral("gds32.dll"),
                                   QStringLiteral("libfbclient.so"), QStringLiteral("libfbclient.so.2")};
    return nomes;
}

// A blank value is accepted, meaning no particular name was asked for. For "C:\fb\GDS32.DLL" the
// last separator is at index 5, so the name compared is "GDS32.DLL", which matches whatever its
// case. Without a separator both searches give -1 and the whole text is compared; a value ending
// in a separator leaves an empty name and is refused.
bool NomeClienteFirebird(const QString& dll) {
    const QString valor = dll.trimmed();
    if (valor.isEmpty()) return true;
    // A path written on Windows or here counts by its file name alone; its folder is never used.
    const QString nome = valor.mid(std::max(valor.lastIndexOf(u'/'), valor.lastIndexOf(u'\\')) + 1);
    return NomesClienteFirebird().contains(nome, Qt::CaseInsensitive);
}

// The configured name only has to be one of the known ones. Whether a library is there is decided
// by db::clientLibraryFile(), not by looking for the file named in dll.
bool ClienteFirebirdPresente(const QString& dll) {
    return NomeClienteFirebird(dll) && !db::clientLibraryFile().isEmpty();
}

// Explains to the user what was looked for. A name that NomeClienteFirebird refuses is quoted
// beside the accepted names; otherwise the text speaks of the linked library, listing all the
// names when the key is blank and quoting the configured one when it is not.
QString BibliotecaProcurada(const QString& dll) {
    const QString nome = dll.trimmed();
    if (!NomeClienteFirebird(nome))
        return QStringLiteral("Procurado: \"") + nome +
               QStringLiteral(
                   "\" (chave DLL de VENK.INI), que não é um nome da biblioteca cliente do "
                   "Firebird: ") +
               NomesClienteFirebird().join(QStringLiteral(", ")) + QLatin1Char('.');
    return QStringLiteral("Procurado: a biblioteca cliente do Firebird ligada ao programa (") +
           (nome.isEmpty() ? NomesClienteFirebird().join(QStringLiteral(", "))
                           : QLatin1Char('"') + nome + QLatin1Char('"')) +
           QStringLiteral(").");
}

// Only wiring happens here: no dataset is opened and no connection is made by this code, so the
// settings file is first needed when something connects.
TDM::TDM() {
    Conexao.params().user = QString::fromLatin1(kUsuarioBanco);
    Conexao.params().password = QString::fromLatin1(kSenhaBanco);
    Conexao.params().role = QString::fromLatin1(kPapelBanco);
    Conexao.params().dialect = 3;
    Conexao.beforeConnect = [this](db::Connection& c) { ConexaoBeforeConnect(c); };
    // The copy must come after the four assignments above, or the previous year's connection would
    // lack the user, password, role and dialect. No database is set yet; each connection's own
    // hook fills it in.
    ConexaoAnt.params() = Conexao.params();
    ConexaoAnt.beforeConnect = [this](db::Connection& c) { ConexaoAntBeforeConnect(c); };

    // These three functions can be replaced from outside. TerminaAplicacao and MostraRelatorio are
    // tested before use and may be empty, but VerificaBiblioteca is called without a test and must
    // hold a function.
    VerificaBiblioteca = &ClienteFirebirdPresente;
    TerminaAplicacao = [] {
        // The queued call lets the current connection attempt return to the event loop before the
        // program quits. Without an application object nothing is done.
        if (auto* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
    };
    MostraRelatorio = [](report::Report& r) { r.printToDevice(); };

    // General work datasets: they are linked without a statement here, and the text is set just
    // before opening, as abreAux does for CdsAux.
    for (ds::ClientDataset* d :
         {&CdsAux,   &CdsAux2,    &CdsAux3,      &CdsAux4,         &CdsAux5,      &CdsAux6,
          &CdsAux7,  &CdsGeral,   &CdsTemp,      &QrAtualiza,      &QryAux,       &QryAux1,
          &QryAux2,  &QryAux3,    &CdsGerarLnc,  &CdsGerarLnc2,    &CdsRelatorio, &CdsAnalitico,
          &CdsAltdo, &CdsCredEsp, &CdsRealizada, &CdsRealizadaAnt, &cdsDesfor})
        liga(*d);

    // Shared datasets.
    liga(CdsCliente, QStringLiteral("SELECT * FROM CADCLI"));
    liga(CdsEntidade, QStringLiteral("SELECT * FROM TABEMPRESA ORDER BY EMPRESA ASC"));
    liga(CdsEmpresa, QStringLiteral("select * from tabempresa order by nome ascending"));
    liga(CdsCliConfMunic, QStringLiteral("select Cod_Munic,ContaTce from cadcli"));
    liga(CdsLogo, QStringLiteral("SELECT * FROM LOGO"));
    // Has no provider: Retorna_Entidade creates it in memory and fills its row.
    defineCampos(Cabecalho, {FieldDef::make(QStringLiteral("CNPJ_ENTIDADE"), FieldType::String, 255),
                             FieldDef::make(QStringLiteral("NOME_ENTIDADE"), FieldType::String, 255),
                             FieldDef::make(QStringLiteral("ENDERECO_ENTIDADE"), FieldType::String, 255)});
    DefineCamposAssinatura(CdsAssinatura);

    // Export generator.
    liga(CDSLOGORDAX, QStringLiteral("SELECT * FROM LOG_PRESTACAO_CONTAS WHERE ID = -1"));
    chaveZero(CDSLOGORDAX, "ID");
    CdsNomesArquivos.addField(FieldDef::make(QStringLiteral("Endereco"), FieldType::String, 100));

    // Registration screens.
    liga(CdsResponsavel,
         QStringLiteral("SELECT * FROM RESPONSAVEIS WHERE EMPRESA = :EMPRESA AND CODIGO = :CODIGO"));
    chaveZero(CdsResponsavel, "CODIGO");
    tratamentoErros(CdsResponsavel);
    liga(CdsTceEnvio,
         QStringLiteral("SELECT * FROM TCE_ENVIO WHERE UF = :UF AND EMPRESA = :EMPRESA AND ANO = :ANO "
                        "AND MES = :MES"));
    defineCampos(CdsTceEnvio, {FieldDef::make(QStringLiteral("UF"), FieldType::String, 2),
                               FieldDef::make(QStringLiteral("EMPRESA"), FieldType::Integer),
                               FieldDef::make(QStringLiteral("ANO"), FieldType::Integer),
                               FieldDef::make(QStringLiteral("MES"), FieldType::Integer),
                               FieldDef::make(QStringLiteral("DTENVIO"), FieldType::Date),
                               FieldDef::make(QStringLiteral("VERSAO"), FieldType::String, 20)});
    tratamentoErros(CdsTceEnvio);
    liga(CdsAltOrg, QStringLiteral("SELECT * FROM KAVRO_ALT_ORGAO"));
    chaveZero(CdsAltOrg, "ID");
    liga(CdsCadDecretoPregao, QStringLiteral("SELECT * FROM CadDecretoPregao"));
    // Source of the VINGRUPONOME lookup below, as CdsEmpresa is of EMPRESAN. A code row with
    // EMPRESA 3 shows the NOME of the CdsEmpresa row whose EMPRESA is 3.
    liga(cdsVinGru, QStringLiteral("select * from VINGRUPO"));
    liga(cdsVinCod, QStringLiteral("select * from VINCODIGO ORDER BY VINGRUPO,VINCODIGO"));
    // The entity's and the group's names beside each code.
    defineCampos(
        cdsVinCod,
        {FieldDef::makeLookup(QStringLiteral("EMPRESAN"), 100, CdsEmpresa, QStringLiteral("EMPRESA"),
                              QStringLiteral("EMPRESA"), QStringLiteral("NOME")),
         FieldDef::makeLookup(QStringLiteral("VINGRUPONOME"), 50, cdsVinGru, QStringLiteral("VINGRUPO"),
                              QStringLiteral("VINGRUPO"), QStringLiteral("VINGRUPONOME"))});
    // Here the group name comes from the query itself, not from a lookup field. The inner join
    // leaves out codes whose group does not exist.
    liga(CdsLocVinculo,
         QStringLiteral("SELECT C.*, G.VINGRUPONOME FROM VINCODIGO C JOIN VINGRUPO G ON G.VINGRUPO = "
                        "C.VINGRUPO ORDER BY C.VINGRUPO, C.VINCODIGO"));

    // Typed annex tables.
    const struct {
        // Pairs a dataset with its statement, so that the loop below can set them all up alike.
        ds::ClientDataset* d;
        const char* sql;
    } anexos[] = {
        {&CdsVII, "SELECT * FROM NIVRA_ANX_VII ORDER BY ENTIDADE, ANO, MES"},
        {&CdsVIII, "SELECT * FROM NIVRA_ANX_VIII ORDER BY ENTIDADE, ANO, MES"},
        {&CdsXXIV, "SELECT * FROM NIVRA_ANX_XXIV ORDER BY CODIGO"},
        {&CdsXXV, "SELECT * FROM NIVRA_ANX_XXV ORDER BY CODIGO"},
        {&CdsXXIX, "SELECT * FROM NIVRA_ANX_XXIX ORDER BY CODIGO"},
        {&CdsXXX, "SELECT * FROM NIVRA_ANX_XXX ORDER BY CODIGO"},
        {&CdsXXXI, "SELECT * FROM KAVRO_ANX_XXXI ORDER BY CODIGO"},
        {&CdsXXXII, "SELECT * FROM NIVRA_ANX_XXXII ORDER BY CODIGO"},
        {&CdsXXXIII, "SELECT * FROM NIVRA_ANX_XXXIII ORDER BY CODIGO"},
        {&CdsXXXIV, "SELECT * FROM NIVRA_ANX_XXXIV ORDER BY CODIGO"},
    };
    // Each annex gets the zero key in CODIGO, also the two ordered by entity, year and month, so
    // every table listed here needs a CODIGO column.
    for (const auto& a : anexos) {
        liga(*a.d, QString::fromLatin1(a.sql));
        chaveZero(*a.d, "CODIGO");
    }
    liga(CdsDiaria, QStringLiteral("SELECT * FROM ZEMRO_DIARIA"));
    chaveZero(CdsDiaria, "CODIGO");

    // Report work sets: three group texts, a code, a name and three amounts.
    for (ds::ClientDataset* d : {&CdsImp, &CdsImpDes})
        defineCampos(*d, {FieldDef::make(QStringLiteral("GRUPO1"), FieldType::String, 40),
                          FieldDef::make(QStringLiteral("GRUPO2"), FieldType::String, 40),
                          FieldDef::make(QStringLiteral("GRUPO3"), FieldType::String, 40),
                          FieldDef::make(QStringLiteral("CODIGO"), FieldType::String, 13),
                          FieldDef::make(QStringLiteral("NOME"), FieldType::String, 50),
                          FieldDef::make(QStringLiteral("VALOR1"), FieldType::Currency),
                          FieldDef::make(QStringLiteral("VALOR2"), FieldType::Currency),
                          FieldDef::make(QStringLiteral("VALOR3"), FieldType::Currency)});
    // These names are written again in CalculaAnalitico, which fills the fields by name; renaming
    // one means changing both places.
    defineCampos(CdsAnalitico, {calculado(QStringLiteral("Orcamentario")), calculado(QStringLiteral("Mes")),
                                calculado(QStringLiteral("Total")), calculado(QStringLiteral("Diferenca"))});
    CdsAnalitico.onCalcFields = &TDM::CalculaAnalitico;
}

// DM is cleared only when it points to this object, so destroying another module leaves the active
// one reachable.
TDM::~TDM() {
    if (DM == this) DM = nullptr;
}

// The module owns the provider and the dataset gets a bare pointer to it. Holding it by unique_ptr
// keeps its address fixed while providers_ grows. A null conexao means Conexao. Linking a dataset
// again gives it the new provider, and the earlier one stays in providers_ until the module is
// destroyed.
ds::SqlProvider& TDM::liga(ds::ClientDataset& dataset, const QString& sql, db::Connection* conexao) {
    providers_.push_back(std::make_unique<ds::SqlProvider>(conexao ? *conexao : Conexao, sql));
    dataset.setProvider(providers_.back().get());
    return *providers_.back();
}

// For callers that need a provider to exist: a dataset never passed to liga raises logic_error
// with its name instead of giving a null reference.
ds::SqlProvider& TDM::provider(ds::ClientDataset& dataset) {
    if (!dataset.provider())
        throw std::logic_error("dataset without a provider: " + dataset.name().toStdString());
    return *dataset.provider();
}

// Shorter than the list of work datasets in the constructor: CdsGerarLnc, CdsRelatorio,
// CdsAnalitico, CdsAltdo, CdsCredEsp, CdsRealizada, CdsRealizadaAnt and cdsDesfor are not here, so
// RepousaAuxiliares leaves their rows and filters alone.
std::vector<ds::ClientDataset*> TDM::Auxiliares() {
    return {&CdsAux,  &CdsAux2,    &CdsAux3, &CdsAux4, &CdsAux5, &CdsAux6, &CdsAux7,     &CdsGeral,
            &CdsTemp, &QrAtualiza, &QryAux,  &QryAux1, &QryAux2, &QryAux3, &CdsGerarLnc2};
}

void TDM::RepousaAuxiliares() {
    for (ds::ClientDataset* d : Auxiliares()) RepousaDataset(*d);
}

// Puts a dataset back to a neutral state, so that the next user does not inherit a filter, an
// index, a statement or parameters. A row still being edited or inserted is cancelled before the
// close, which drops it. The provider and the event handlers stay, so the dataset can be given a
// new statement and opened again.
void RepousaDataset(ds::ClientDataset& d) {
    if (d.active() && d.state() != ds::DatasetState::Browse) d.cancel();
    d.close();
    d.setFiltered(false);
    d.setFilter(QString());
    d.setFilterCaseInsensitive(false);
    d.setIndexFieldNames(QString());
    d.clearIndexDefs();
    d.setCommandText(QString());
    d.params().clear();
}

// Runs when the guard's scope ends, also while an exception unwinds, so the module behind dm_ must
// still exist then. An exception leaving a destructor would end the program, hence the catch of
// everything.
RepousoAuxiliares::~RepousoAuxiliares() {
    try {
        dm_.RepousaAuxiliares();
    } catch (...) {
        // Closing in-memory datasets does not fail; nothing may leave a destructor.
    }
}

// The order matters, because Total reads back Orcamentario and Diferenca reads back Total. With
// Dotac 1000, Altdo 200, Cred_Esp 50, Realizada 300 and RealizadaAnt 240, the results are
// Orcamentario 1200, Mes 60, Total 1250 and Diferenca 950.
void TDM::CalculaAnalitico(ds::ClientDataset& d) {
    auto valor = [&](const char* campo) { return d.fieldByName(QString::fromLatin1(campo)).asCurrency(); };
    auto define = [&](const char* campo, const db::Decimal& v) {
        d.fieldByName(QString::fromLatin1(campo)).setValue(QVariant::fromValue(v));
    };
    define("Orcamentario", valor("Dotac") + valor("Altdo"));
    define("Mes", valor("Realizada") - valor("RealizadaAnt"));
    define("Total", valor("Orcamentario") + valor("Cred_Esp"));
    define("Diferenca", valor("Total") - valor("Realizada"));
}

namespace {

// The settings file for the connect steps; raises a clear error when it cannot be read.
sys::IniFile leConfiguracao() {
    // Serves only the not-found message, as the place where the file is expected; the reading
    // itself uses real.
    const QString arquivo =
        DiretorioConfiguracao(QStringLiteral("VENK.INI"), false) + QStringLiteral("venk.ini");
    const QString real = ArquivoConfiguracao();
    sys::IniFile ini(real);
    // A missing file is tested before loaded(), so it gets its own short message, while any other
    // failure reports the path and the reason.
    if (ini.error() == ENOENT)
        throw ErroConfiguracao(QStringLiteral("Arquivo de configuração não encontrado: ") + arquivo);
    if (!ini.loaded())
        throw ErroConfiguracao(
            QStringLiteral("Não foi possível ler o arquivo de configuração: ") + real + QStringLiteral(" (") +
            compartilhada::motivoLeitura(ini.error(), sys::IniFile::kMaxBytes) + QStringLiteral(")"));
    return ini;
}

// Key Ano as a year; a blank or non-numeric value raises the conversion error with the file named.
int anoDe(const sys::IniFile& ini, const QString& chave) {
    const QString ano = ini.readString(kSecao, chave);
    try {
        return StrToInt(ano);
    } catch (const ConversionError&) {
        // The raw text was read before the conversion, so the message can quote exactly what the
        // key holds.
        throw ConversionError(QStringLiteral("O ano '") + ano + QStringLiteral("' (chave ") + chave +
                              QStringLiteral(" da seção VENK de ") + ini.path() +
                              QStringLiteral(") não é um número inteiro válido"));
    }
}

}  // namespace

// Runs before Conexao connects, and LigaServicosErro also calls it for a connection of its own, so
// the path is written to the connection received and not to Conexao. The settings are read twice
// on purpose: the first read swallows its error so that a library problem is told first, and the
// second lets the error out and stops the attempt.
void TDM::ConexaoBeforeConnect(db::Connection& conexao) {
    // 1. The client library must be there; otherwise the program ends after this attempt.
    sys::IniFile ini;
    QString dll;
    try {
        ini = leConfiguracao();
        dll = ini.readString(kSecao, QStringLiteral("DLL"));
    } catch (const ErroConfiguracao&) {
        // Told below, once the library is checked.
    }
    // When the settings could not be read, dll is still empty. The default check accepts a blank
    // name, so then only the presence of the library counts.
    if (!VerificaBiblioteca(dll)) {
        ui::Dialogs::current().message(
            QStringLiteral("Erro na Base de Dados"),
            QStringLiteral(
                "Um arquivo DLL necessário para o correto funcionamento do sistema não foi encontrado "
                "(dbxfb.dll) !!! ") +
                CR + BibliotecaProcurada(dll) + CR + CR + QStringLiteral("SOLUÇÃO:") + CR +
                QStringLiteral(
                    "Faça atualização do sistema utilizando o atualizador automático e marque a opção ") +
                DQ + QStringLiteral("Biblioteca para Conexão Nova") + DQ + QStringLiteral(" .") + CR + CR +
                QStringLiteral("O Sistema será finalizado."),
            ui::DlgType::Error, ui::mbOK);
        // The default function only queues the quit, so this method goes on with the steps below
        // and the attempt runs its course before the program ends.
        if (TerminaAplicacao) TerminaAplicacao();
    }

    // 2. The settings file and the fiscal year.
    ini = leConfiguracao();
    // Keeps the text of the key as read, and is set before the check, so it changes even when
    // anoDe raises. The file name uses the converted number instead: 2024 gives VENK2024.FDB.
    ExercicioAtual = ini.readString(kSecao, QStringLiteral("Ano"));
    const int ano = anoDe(ini, QStringLiteral("Ano"));
    dll = ini.readString(kSecao, QStringLiteral("DLL"));

    // 3. The database of the year; 4. the client library.
    conexao.params().database = Retorna_Caminho(QStringLiteral("B")) + QStringLiteral("VENK") +
                                QString::number(ano) + QStringLiteral(".FDB");
    // A blank key is recorded under a default name; any other value is kept as it was read, folder
    // included, although the check looked only at its file name.
    BibliotecaCliente = dll.trimmed().isEmpty() ? QStringLiteral("gds32.DLL") : dll;
}

// Takes the year before the configured one: with 2024 in the key, the file is VENK2023.FDB. The
// database parameter is set only after TestaBase has accepted the file.
void TDM::ConexaoAntBeforeConnect(db::Connection& conexao) {
    const sys::IniFile ini = leConfiguracao();
    const QString anterior = QString::number(anoDe(ini, QStringLiteral("ano")) - 1);
    const QString arquivo = QStringLiteral("VENK") + anterior + QStringLiteral(".FDB");
    if (!TestaBase(arquivo, QStringLiteral("DA"))) {
        ui::Dialogs::current().message(
            QStringLiteral("Informação"),
            QStringLiteral("Não foi encontrada a Base de Dados do ano Anterior ! Alguns "
                           "relatórios ficarão incompletos sem essas informações!"),
            ui::DlgType::Information, ui::mbOK);
        // The user has already been told, so this exception only carries the refusal to whoever
        // asked for the connection. The method ends with the connection's parameters unchanged.
        throw ConexaoAbortada();
    }
    conexao.params().database = Retorna_Caminho(QStringLiteral("BA")) + arquivo;
}

void TDM::RBPrint(report::Report& R) {
    // Grids over the report's dataset stay still while the report walks it.
    ds::ClientDataset* dados = nullptr;
    // The dataset is held still only when the report's main pipeline is a dataset pipeline and its
    // dataset is open with rows. An unknown pipeline name or another kind of pipeline gives null
    // in the cast, and the report is shown without this step.
    const report::ReportDef& def = R.definition();
    if (!def.pipeline.isEmpty()) {
        if (auto* pipe = dynamic_cast<report::DatasetPipeline*>(R.pipelines().value(def.pipeline))) {
            ds::ClientDataset* d = pipe->dataset();
            if (d && d->active() && !d->isEmpty()) dados = d;
        }
    }
    if (dados) dados->disableControls();
    // Enables the controls again on every way out, also when showing the report throws, so each
    // disableControls has its matching call. It tests the same pointer, so nothing is enabled that
    // was not disabled here.
    const auto reabilita = qScopeGuard([dados] {
        if (dados) dados->enableControls();
    });

    // This is a reference into the report, so the options must be set before MostraRelatorio runs
    // in order to apply to its preview and exports.
    report::PreviewOptions& opcoes = R.previewOptions();
    opcoes.continuous = true;
    opcoes.zoomPercent = 100;
    opcoes.fileDevice = report::FileDevice::Pdf;
    opcoes.pdf.author = Fornecedor;
    opcoes.pdf.pdfA = true;
    opcoes.xlsx.application = QStringLiteral("VENK 8.0");
    opcoes.xlsx.author = Fornecedor;
    // Texts (rich text and bar codes print as texts) and images; lines and shapes stay out.
    opcoes.xlsx.texts = true;
    opcoes.xlsx.images = true;
    opcoes.openXlsxAfterExport = true;

    // With no data the report prints without its detail band (a blank report), never a message.
    if (MostraRelatorio) MostraRelatorio(R);
}

// Returns true when the report can go ahead, either because the entity has a signature row or
// because the user chose to go on without one. False means the user wants to define the signatures
// first. On return CdsAssinatura is still open and filtered to the entity, so its other rows stay
// hidden until the filter is changed.
bool TDM::VerificaAssinatura(const QString& CodEMP) {
    const QString arquivo = Retorna_Caminho(QStringLiteral("D")) + QStringLiteral("ASSINATURA_RELATORIO.XML");
    CdsAssinatura.close();
    CdsAssinatura.setFileName(arquivo);
    // Only the answer Nada leads to a new file. With any other answer the file is loaded, so a
    // load that fails raises its error instead of having the file replaced by an empty one.
    if (compartilhada::achado(arquivo) != compartilhada::Achado::Nada) {
        CdsAssinatura.loadFromFile(arquivo);
    } else {
        CdsAssinatura.createDataSet();
        CdsAssinatura.emptyDataSet();
        CdsAssinatura.saveToFile(arquivo, ds::PacketFormat::Binary);
    }
    // Going through a number drops leading zeros: "0012" becomes "12". That is the form in which
    // GravaAssinaturasResponsaveis writes COD_EMPRESA, and the filter compares texts, so "0012"
    // would find nothing there.
    const QString codigo = QString::number(StrToInt(CompletaZeros(CodEMP, 4)));
    CdsAssinatura.setFilter(QStringLiteral(" COD_EMPRESA = '") + codigo + QStringLiteral("'"));
    CdsAssinatura.setFiltered(true);
    CdsAssinatura.first();
    if (CdsAssinatura.recordCount() > 0) return true;
    const int resposta = ui::Dialogs::current().message(
        QStringLiteral("Definir Assinaturas?"),
        QStringLiteral("Relatório sem Assinatura definida para a Entidade: ") + DQ + codigo + DQ +
            QStringLiteral(" ") + CR + QStringLiteral("Deseja definir as assinaturas agora?") + CR + CR +
            QStringLiteral("Obs.: Caso escolha ") + DQ + QStringLiteral("NÃO") + DQ +
            QStringLiteral(" o relatório será apresentado sem as assinaturas."),
        ui::DlgType::Confirmation, ui::mbYesNo, ui::mrNo);
    // Only an explicit yes stops the report; any other answer lets it go on unsigned.
    return resposta != ui::mrYes;
}

// The dataset is closed before its statement changes, so the rows of the previous query are gone
// after this call.
void TDM::abreAux(const QString& sql) {
    CdsAux.close();
    CdsAux.setCommandText(sql);
    CdsAux.open();
}

namespace {

struct DadosEntidade {
    QString nome, endereco, cnpj;
};

// The entity's own data when its MNOME is "T", else the client row's; CdsAux is left open on
// the last query.
DadosEntidade dadosEntidade(TDM& dm, int Entidade, bool comCodigoTce) {
    auto aux = [&](const QString& sql) {
        dm.CdsAux.close();
        dm.CdsAux.setCommandText(sql);
        dm.CdsAux.open();
    };
    aux(QStringLiteral("SELECT * FROM TABEMPRESA WHERE EMPRESA = ") + QString::number(Entidade));
    // Closing first makes the open read the client row again instead of keeping rows loaded
    // earlier.
    dm.CdsCliente.close();
    dm.CdsCliente.open();
    DadosEntidade r;
    auto texto = [](ds::ClientDataset& d, const char* campo) {
        return d.fieldByName(QString::fromLatin1(campo)).asString();
    };
    // An entity that is not found takes the same path as one whose MNOME is not "T": the client's
    // data are used.
    if (!dm.CdsAux.isEmpty() && texto(dm.CdsAux, "MNOME") == QLatin1String("T")) {
        r.nome = texto(dm.CdsAux, "NOME");
        // With comCodigoTce and a COD_TCE of 123, the name gets the ending "  (Cód. TCE - 123)";
        // with an empty code it stays as it is.
        const QString tce = texto(dm.CdsAux, "COD_TCE");
        if (comCodigoTce && !tce.isEmpty())
            r.nome += QStringLiteral("  (Cód. TCE - ") + tce + QStringLiteral(")");
        r.endereco = texto(dm.CdsAux, "ENDERECO");
        r.cnpj = texto(dm.CdsAux, "CGC");
    } else {
        // The client's own entity may be empty: only a number is looked up.
        bool numero = false;
        const int principal = texto(dm.CdsCliente, "EMPRESA").trimmed().toInt(&numero);
        // The result fills no field of r, which comes from CdsCliente; the query only moves CdsAux
        // to the client's own entity. Without a number, CdsAux stays on the first query.
        if (numero)
            aux(QStringLiteral("SELECT * FROM TABEMPRESA WHERE EMPRESA = ") + QString::number(principal));
        r.nome = texto(dm.CdsCliente, "CLNT1");
        r.endereco = texto(dm.CdsCliente, "ENDERE");
        r.cnpj = texto(dm.CdsCliente, "CGC");
    }
    return r;
}

}  // namespace

// Creating and emptying the dataset anew removes the row of the previous entity. The name may
// carry the TCE code, which Retorna_Entidade2 leaves out.
void TDM::Retorna_Entidade(int Entidade) {
    const DadosEntidade e = dadosEntidade(*this, Entidade, true);
    Cabecalho.close();
    Cabecalho.createDataSet();
    Cabecalho.emptyDataSet();
    Cabecalho.append();
    Cabecalho.fieldByName(QStringLiteral("NOME_ENTIDADE")).setValue(e.nome);
    Cabecalho.fieldByName(QStringLiteral("ENDERECO_ENTIDADE")).setValue(e.endereco);
    Cabecalho.fieldByName(QStringLiteral("CNPJ_ENTIDADE")).setValue(e.cnpj);
}

// Campo is compared with exact case, and any other text gives an empty string. The queries run
// before that comparison, so CdsAux and CdsCliente are reopened whichever field is asked for.
QString TDM::Retorna_Entidade2(const QString& Campo, int Entidade) {
    const DadosEntidade e = dadosEntidade(*this, Entidade, false);
    if (Campo == QLatin1String("NOME")) return e.nome;
    if (Campo == QLatin1String("ENDERECO")) return e.endereco;
    if (Campo == QLatin1String("CNPJ")) return e.cnpj;
    return {};
}

namespace {

// A group code that is not a number has no entities.
QStringList empresasDoGrupo(const QString& Grupo) {
    // The statement is built from the converted number, not from the text received: " 07 " looks
    // up group 7. A text that does not convert returns before CdsAux is touched.
    bool numero = false;
    const qint64 grupo = Grupo.trimmed().toLongLong(&numero);
    if (!numero) return {};
    DM->CdsAux.close();
    DM->CdsAux.setCommandText(QStringLiteral("select EMPRESA from TABEMPREL WHERE GRUPO = ") +
                              QString::number(grupo));
    DM->CdsAux.open();
    QStringList r;
    for (DM->CdsAux.first(); !DM->CdsAux.eof(); DM->CdsAux.next())
        r << DM->CdsAux.fieldByName(QStringLiteral("EMPRESA")).asString();
    return r;
}

}  // namespace

// Entities 1, 3 and 7 give "(1,3,7) ", ready to follow IN. A group without entities gives an empty
// text and not "()", so the caller has to leave the condition out in that case.
QString Retorna_Empresas_Grupo(const QString& Grupo) {
    const QStringList empresas = empresasDoGrupo(Grupo);
    if (empresas.isEmpty()) return {};
    return QStringLiteral("(") + empresas.join(u',') + QStringLiteral(") ");
}

// Campo EMPRESA with entities 1 and 3 gives "( (EMPRESA = 1 )  OR (EMPRESA = 3 ) )". The outer
// pair of parentheses keeps the OR terms together when the caller joins the text to other
// conditions with AND. As above, an empty group gives an empty text.
QString Retorna_Filtro_Grupo(const QString& Campo, const QString& Grupo) {
    const QStringList empresas = empresasDoGrupo(Grupo);
    if (empresas.isEmpty()) return {};
    QString r;
    for (qsizetype i = 0; i < empresas.size(); ++i)
        r += (i == 0 ? QStringLiteral("( (") : QStringLiteral(" OR (")) + Campo + QStringLiteral(" = ") +
             empresas[i] + QStringLiteral(" ) ");
    return r.trimmed() + QStringLiteral(" )");
}

// Both the pointer and the lambda refer to dm itself, so the module must outlive any use of these
// services.
void LigaServicosErro(TDM& dm) {
    ServicosErro().connection = &dm.Conexao;
    ServicosErro().privateConnection = [&dm]() {
        // The new connection starts with the parameters of Conexao but without its hook. If
        // Conexao has not yet been given a database, the hook is called by hand to fill in the
        // path. The caller receives an open connection, owns it, and has transactions separate
        // from those of Conexao.
        auto c = std::make_unique<db::Connection>(dm.Conexao.params());
        if (c->params().database.isEmpty()) dm.ConexaoBeforeConnect(*c);
        c->connect();
        return c;
    };
}

// Gives the program's database user rights on every table, view, procedure and sequence that is
// not a system object. The names are read when the block runs, so objects created later need
// another call. The connection in dono must belong to a user who may grant these rights. The names
// come from padded columns, hence the trimming before they are quoted.
void ConcedeAcessoLoginSuite(db::Connection& dono) {
    const QString usuario = QString::fromLatin1(kUsuarioBanco);
    // Each name is written as a delimited identifier: a double quote inside it is doubled.
    const QString sql = QStringLiteral(
                            "EXECUTE BLOCK AS DECLARE n VARCHAR(63); BEGIN "
                            "FOR SELECT REPLACE(TRIM(TRAILING FROM RDB$RELATION_NAME), '\"', '\"\"') "
                            "FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 INTO :n DO "
                            "EXECUTE STATEMENT 'GRANT ALL ON \"' || n || '\" TO USER %1'; "
                            "FOR SELECT REPLACE(TRIM(TRAILING FROM RDB$PROCEDURE_NAME), '\"', '\"\"') "
                            "FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 INTO :n DO "
                            "EXECUTE STATEMENT 'GRANT EXECUTE ON PROCEDURE \"' || n || '\" TO USER %1'; "
                            "FOR SELECT REPLACE(TRIM(TRAILING FROM RDB$GENERATOR_NAME), '\"', '\"\"') "
                            "FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 INTO :n DO "
                            "EXECUTE STATEMENT 'GRANT USAGE ON SEQUENCE \"' || n || '\" TO USER %1'; "
                            "END")
                            .arg(usuario);
    // A transaction already open belongs to the caller: the grants join it and take effect when
    // the caller commits. Only a transaction started here is committed or rolled back here, and an
    // error is passed on either way.
    const bool propria = !dono.inTransaction();
    if (propria) dono.startTransaction();
    try {
        dono.prepare(sql, true)->execute();
        if (propria) dono.commit();
    } catch (...) {
        if (propria) dono.rollback();
        throw;
    }
}

// Used for both CdsAssinatura and the dataset of GravaAssinaturasResponsaveis, so the file written
// there has the layout that VerificaAssinatura loads. A change to a field here affects the saved
// files as well.
void DefineCamposAssinatura(ds::ClientDataset& d) {
    d.setStrictTexts(true);
    defineCampos(d, {FieldDef::make(QStringLiteral("COD_EMPRESA"), FieldType::String, 6),
                     FieldDef::make(QStringLiteral("FAZ_ESQUERDA"), FieldType::Boolean),
                     FieldDef::make(QStringLiteral("NOME_ESQUERDA"), FieldType::String, 200),
                     FieldDef::make(QStringLiteral("CARGO_ESQUERDA"), FieldType::String, 200),
                     FieldDef::make(QStringLiteral("CPF_ESQUERDA"), FieldType::String, 20),
                     FieldDef::make(QStringLiteral("FAZ_CENTRO"), FieldType::Boolean),
                     FieldDef::make(QStringLiteral("NOME_CENTRO"), FieldType::String, 200),
                     FieldDef::make(QStringLiteral("CARGO_CENTRO"), FieldType::String, 200),
                     FieldDef::make(QStringLiteral("CPF_CENTRO"), FieldType::String, 20),
                     FieldDef::make(QStringLiteral("FAZ_DIREITA"), FieldType::Boolean),
                     FieldDef::make(QStringLiteral("NOME_DIREITA"), FieldType::String, 200),
                     FieldDef::make(QStringLiteral("CARGO_DIREITA"), FieldType::String, 200),
                     FieldDef::make(QStringLiteral("CPF_DIREITA"), FieldType::String, 20),
                     FieldDef::make(QStringLiteral("TIPO_ESQUERDA"), FieldType::Integer),
                     FieldDef::make(QStringLiteral("TIPO_CENTRO"), FieldType::Integer),
                     FieldDef::make(QStringLiteral("TIPO_DIREITA"), FieldType::Integer)});
}

// Builds the signature file from the registered officers: one row for each entity, plus a row with
// code "0". It works on a local dataset, so CdsAssinatura does not change until it loads the file.
void GravaAssinaturasResponsaveis(db::Connection& conexao, const QString& arquivo) {
    ds::ClientDataset d(QStringLiteral("CdsAssinatura"));
    DefineCamposAssinatura(d);
    d.createDataSet();
    // The block of a position: the entity's active person of that kind, as its roster names them.
    struct Bloco {
        // Ending of the field names: "ESQUERDA" leads to FAZ_ESQUERDA, NOME_ESQUERDA and so on, so
        // it must match the names in DefineCamposAssinatura.
        const char* posicao;
        const char* tipoResp;
        int tipo;  // item of "Redefinir para:"
    };
    const Bloco blocos[] = {
        {"ESQUERDA", "GESTOR", 1}, {"CENTRO", "CONTADOR", 2}, {"DIREITA", "TESOUREIRO", 3}};
    // The code written and the entity whose people are read are separate, so that row "0" can
    // carry the officers of another entity.
    auto grava = [&](const QString& codigo, int empresa) {
        d.append();
        d.fieldByName(QStringLiteral("COD_EMPRESA")).setAsString(codigo);
        for (const Bloco& b : blocos) {
            // When several active people have the same kind, the one with the lowest CODIGO is
            // taken.
            const std::vector<QVariantList> p = conexao.queryAll(
                QStringLiteral("SELECT FIRST 1 NOME, CARGO, CPF FROM RESPONSAVEIS WHERE EMPRESA = ? "
                               "AND TIPO_RESP = ? AND ATIVO = 'S' ORDER BY CODIGO"),
                {empresa, QString::fromLatin1(b.tipoResp)});
            const QString s = QLatin1String(b.posicao);
            // Without a person the position is switched off but still gets its TIPO_ value; the
            // name, post and CPF are left unset.
            d.fieldByName(QStringLiteral("FAZ_") + s).setValue(!p.empty());
            d.fieldByName(QStringLiteral("TIPO_") + s).setValue(b.tipo);
            if (p.empty()) continue;
            d.fieldByName(QStringLiteral("NOME_") + s).setAsString(p.front().value(0).toString().trimmed());
            d.fieldByName(QStringLiteral("CARGO_") + s).setAsString(p.front().value(1).toString().trimmed());
            d.fieldByName(QStringLiteral("CPF_") + s).setAsString(p.front().value(2).toString().trimmed());
        }
        d.post();
    };
    const std::vector<QVariantList> entidades =
        conexao.queryAll(QStringLiteral("SELECT EMPRESA FROM TABEMPRESA ORDER BY EMPRESA"));
    for (const QVariantList& e : entidades) grava(QString::number(e.value(0).toInt()), e.value(0).toInt());
    // The consolidated reports are signed by the first entity's officers.
    if (!entidades.empty()) grava(QStringLiteral("0"), entidades.front().value(0).toInt());
    // Makes the appended rows part of the base data, so that the file does not hold them as
    // pending inserts.
    d.mergeChangeLog();
    d.saveToFile(arquivo, ds::PacketFormat::Binary);
}
