/*
 * Collects, while the export files are written, what is needed to check one file against another,
 * in three in-memory datasets: bank balances by account, source of funds and side; keys that tie
 * accounting entries to written lines; and the actions of the plan. The writers add rows during
 * the run, the datasets are saved as XML, and later steps load them back or search them in memory.
 * The balance and plan registers go through a folder handle when one is held and are opened by
 * path otherwise. Balance rows reach disk with a delay, so they must be flushed before the file is
 * read or the folder handle is dropped. Entry keys are taken from the generator's last written
 * line, so they must be recorded before the next line replaces it.
 */
#include "export/registros_cruzados.h"

#include "common/conversion_error.h"
#include "common/routines.h"
#include "common/sql_filters.h"
#include "export/codigos_tce.h"
#include "export/gera_ordax.h"
#include "platform/dataset/dataset_error.h"
#include "platform/dataset/filter_expression.h"
#include "platform/system/pasta_compartilhada.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <array>
#include <functional>
#include <cerrno>
#include <cstring>
#include <stdexcept>

using codigos_tce::MesmoCodigo;
using codigos_tce::SoDigitos;
using ds::FieldDef;
using ds::FieldType;

namespace {

// Soma_Fonte_Recurso builds its key values in this same order and pairs them by index, so a change
// here must be made there too; TIPO must stay at index 8, where the balance rule reads it. The
// columns are reached by name, so the different field order in defineFontesRecursos does no harm.
const std::array<const char*, 9> kChaveFR = {"ORGAO",    "UNIDADE",   "BANCO",        "AGENCIA", "CONTA",
                                             "DIGVERIF", "TIPOCONTA", "FONTERECURSO", "TIPO"};

// A code of digits in its one form: zeros in front up to the width ("1" and "001" are one bank).
QString codigoComZeros(const QString& codigo, int tamanho) {
    const QString t = codigo.trimmed();
    // With width 3, "1" becomes "001"; a code already at or over the width, or not made of digits,
    // comes back trimmed and is never cut.
    if (SoDigitos(t) && t.size() < tamanho) return QString(tamanho - t.size(), u'0') + t;
    return t;
}

// The account type as the number it is ("01" is 1).
QString codigoSemZeros(const QString& codigo) {
    const QString t = codigo.trimmed();
    if (!SoDigitos(t)) return t;
    // Stopping one short of the end keeps the last digit, so "00" gives "0" and not an empty text.
    qsizetype i = 0;
    while (i < t.size() - 1 && t[i] == u'0') ++i;
    return t.mid(i);
}

// Cash (3), and the account kinds 4 and 5, are one account each for the bank file, which names them
// by a digit repeated (999/9999/999999999999/9, 888..., 777...); the other files name such an
// account by its own number. The register keys them all the way the bank file does.
QString digitoDaClasse(const QString& tipoConta) {
    // Expects the type without zeros in front, so callers pass it through codigoSemZeros first
    // ("03" would match nothing here). An empty result means that the account keeps its own bank,
    // agency and number.
    if (tipoConta == QLatin1String("3")) return QStringLiteral("9");
    if (tipoConta == QLatin1String("4")) return QStringLiteral("8");
    if (tipoConta == QLatin1String("5")) return QStringLiteral("7");
    return QString();
}

// Null counts as zero, so a new row whose other columns were never set can still be summed, and so
// can a SUM over no rows.
db::Decimal valorDe(ds::Field& f) {
    return f.isNull() ? db::Decimal() : f.asDecimal();
}

// The register holds one row per bank account, source of funds and side: a file larger than this
// is not one.
constexpr qint64 kTamanhoMaximoFR = 16 * 1024 * 1024;

// AMP_DSP.XML holds one row per plan action: a file larger than this is not one.
constexpr qint64 kTamanhoMaximoAmpDsp = 64 * 1024 * 1024;

// Does `etapa` in the folder held, or in `caminho` opened for it (a link in its place refused):
// the step's errno-style result.
int naPasta(const compartilhada::Pasta* held, const QString& caminho,
            const std::function<int(const compartilhada::Pasta&)>& etapa) {
    // A held handle is used without looking at the path again, so the step acts on the folder that
    // was opened even if something else now stands at that path.
    if (held) return etapa(*held);
    compartilhada::Pasta pasta;
    // ELOOP is translated only when it comes from opening the folder; one returned by the step
    // itself passes unchanged, so a link at the file's name is not reported as a bad folder.
    if (const int erro = compartilhada::Pasta::abre(caminho, pasta)) return erro == ELOOP ? ENOTDIR : erro;
    return etapa(pasta);
}

// The registers lie in folders that others may write: written as a new file renamed into place,
// never through a link.
void gravaNaPasta(ds::ClientDataset& dados, const compartilhada::Pasta* held, const QString& pasta,
                  const QString& nome) {
    // The packet is built in full before the folder is touched, so a failure to serialise leaves
    // the file already there as it was.
    const QByteArray bytes = dados.saveToBytes(ds::PacketFormat::Xml);
    const QString arquivo = QDir(pasta).filePath(nome);
    if (const int erro = naPasta(held, pasta, [&](const compartilhada::Pasta& p) { return p.grava(nome, bytes); }))
        throw ErroGravacaoArquivo(arquivo, compartilhada::motivoGravacao(erro));
}

void removeDaPasta(const compartilhada::Pasta* held, const QString& pasta, const QString& nome) {
    const QString arquivo = QDir(pasta).filePath(nome);
    const int erro = naPasta(held, pasta, [&](const compartilhada::Pasta& p) { return p.remove(nome); });
    // ENOENT counts as done, because the aim is that no such file remains.
    if (erro != 0 && erro != ENOENT) throw ErroGravacaoArquivo(arquivo, compartilhada::motivoGravacao(erro));
}

// Read only as a regular file (never through a link, never waiting on a device or a pipe) up to
// the size a register can have.
QByteArray leDaPasta(const compartilhada::Pasta* held, const QString& pasta, const QString& nome, qint64 limite,
                     int& erro) {
    // Failure is told through `erro` alone: an empty array may also come from an empty file, so
    // callers must test `erro` before they use the bytes.
    QByteArray bytes;
    erro = naPasta(held, pasta, [&](const compartilhada::Pasta& p) { return p.le(nome, limite, bytes); });
    return bytes;
}

// Being noreturn lets callers end a branch or a catch block with this call, even in a function
// that must return a value.
[[noreturn]] void arquivoInvalido(const QString& arquivo, const QString& motivo) {
    throw ErroArquivoPasta(QStringLiteral("O arquivo \"%1\" é inválido: %2.").arg(arquivo, motivo));
}

QString formataValor(const db::Decimal& v) {
    return RetiraEspacos(FormataMascara(QStringLiteral("###.###.###.###.##0,00"), v));
}

}  // namespace

RegistrosCruzados::RegistrosCruzados(GeraOrdax& geracao, ds::ClientDataset& cdsGerarLnc,
                                     ds::ClientDataset& cdsAux5, ds::ClientDataset& cdsAux6)
    : g_(geracao), cdsGerarLnc_(cdsGerarLnc), cdsAux5_(cdsAux5), cdsAux6_(cdsAux6) {}

RegistrosCruzados::~RegistrosCruzados() {
    // Last chance to write the rows that the one-second limit in Soma_Fonte_Recurso kept back.
    // Nothing may escape from here: a destructor is noexcept by default, so an exception leaving
    // it would end the program.
    try {
        SalvaFontesRecursos();
    } catch (const std::exception&) {
        // A folder that went away: the run that used the register has reported its end already.
    }
}

// Ends the use of the held folders. The pending rows are written first, while the handle is still
// set, so that they go to the folder held and not to whatever the path names afterwards.
void RegistrosCruzados::soltaPastas() {
    try {
        SalvaFontesRecursos();
    } catch (const std::exception&) {
    }
    // Still true if the save above failed. Clearing it stops the destructor from trying again
    // later, by path, in a folder this run no longer holds.
    frPendente_ = false;
    usaPastas(nullptr, nullptr);
}

// These names define the money columns of the register and are also the values accepted as
// `Coluna`. The balance rule in Soma_Fonte_Recurso names its columns one by one, so a column added
// here takes no part in the check until it is added there.
const QStringList& RegistrosCruzados::ColunasValor() {
    static const QStringList colunas = {QStringLiteral("CTB"), QStringLiteral("AEX"), QStringLiteral("AOP"),
                                        QStringLiteral("ARE"), QStringLiteral("EXT"), QStringLiteral("REC"),
                                        QStringLiteral("TFR"), QStringLiteral("TRB"), QStringLiteral("OPS")};
    return colunas;
}

// ---------------------------------------------------------------------------------------------
// bank-balance register

QString RegistrosCruzados::ArquivoFontesRecursos() const {
    return QDir(PastaSaida).filePath(kFontesRecursosXml);
}

// Rebuilds the register empty, dropping any rows in memory. The widths of the code columns match
// those to which Soma_Fonte_Recurso pads its key, such as 3 for the bank and 12 for the account;
// change them together, or stored values and search keys may no longer agree.
void RegistrosCruzados::defineFontesRecursos() {
    CdsFR.close();
    CdsFR.clearFields();
    CdsFR.addField(FieldDef::make(QStringLiteral("ORGAO"), FieldType::String, 2));
    CdsFR.addField(FieldDef::make(QStringLiteral("UNIDADE"), FieldType::String, 2));
    CdsFR.addField(FieldDef::make(QStringLiteral("BANCO"), FieldType::String, 3));
    CdsFR.addField(FieldDef::make(QStringLiteral("AGENCIA"), FieldType::String, 4));
    CdsFR.addField(FieldDef::make(QStringLiteral("CONTA"), FieldType::String, 12));
    CdsFR.addField(FieldDef::make(QStringLiteral("DIGVERIF"), FieldType::String, 1));
    CdsFR.addField(FieldDef::make(QStringLiteral("TIPOCONTA"), FieldType::String, 2));
    CdsFR.addField(FieldDef::make(QStringLiteral("TIPO"), FieldType::String, 3));
    CdsFR.addField(FieldDef::make(QStringLiteral("FONTERECURSO"), FieldType::String, 6));
    for (const QString& c : ColunasValor()) CdsFR.addField(FieldDef::make(c, FieldType::Currency));
    CdsFR.addField(FieldDef::make(QStringLiteral("ERRO"), FieldType::String, 4));
    CdsFR.createDataSet();
}

void RegistrosCruzados::Cria_Fontes_Recursos() {
    if (!MarcarTodos) return;
    // The old file goes first: if it cannot be removed, this throws before the rows in memory are
    // lost.
    removeDaPasta(pastaSaida_, PastaSaida, kFontesRecursosXml);
    defineFontesRecursos();
    // The empty register is written at once, so a run that records no movement still leaves a file
    // that loads with zero errors.
    gravaNaPasta(CdsFR, pastaSaida_, PastaSaida, kFontesRecursosXml);
    frPendente_ = false;
}

// Adds `Valor` to one column of the row for this account, source and side, creating the row when
// needed, then judges the row again. ERRO is therefore provisional until the last movement: after
// CTB 100.00 alone the row is marked, and once REC 100.00 arrives the mark is cleared.
void RegistrosCruzados::Soma_Fonte_Recurso(const QString& Orgao, const QString& Unidade, const QString& Banco,
                                           const QString& Agencia, const QString& Conta,
                                           const QString& DigVerif, const QString& TipoConta,
                                           const QString& FonteRecurso, const QString& Tipo,
                                           const QString& Coluna, const db::Decimal& Valor) {
    if (!MarcarTodos) return;
    if (!ColunasValor().contains(Coluna))
        throw std::invalid_argument(
            QStringLiteral("Coluna \"%1\" inexistente no registro de saldos por fonte de recurso.")
                .arg(Coluna)
                .toStdString());
    if (!CdsFR.active()) defineFontesRecursos();
    // Carrega_Erros_Saldos leaves the dataset filtered to the rows in error. Under that filter the
    // search below would miss a balanced row and append a second one with the same key.
    CdsFR.setFiltered(false);

    // The default body and unit replace the arguments only when both are empty; if just one is
    // given, the pair is used as received, without mixing the two sources.
    const bool semOrgao = Orgao.isEmpty() && Unidade.isEmpty();
    const QString tipoConta = codigoSemZeros(TipoConta);
    const QString digito = digitoDaClasse(tipoConta);
    const bool classeUnica = !digito.isEmpty();
    // Bank "1", agency "12", account "345" and type "01" give "001", "0012", "000000000345" and
    // "1". With type "03" the bank, agency, account and check digit become "999", "9999", twelve
    // nines and "9", whatever was passed, so such movements meet in one row per body, unit, source
    // and side.
    const std::array<QString, 9> chave = {codigoComZeros(semOrgao ? EdtOrgao : Orgao, 2),
                                          codigoComZeros(semOrgao ? EdtUnidade : Unidade, 2),
                                          classeUnica ? digito.repeated(3) : codigoComZeros(Banco, 3),
                                          classeUnica ? digito.repeated(4) : codigoComZeros(Agencia, 4),
                                          classeUnica ? digito.repeated(12) : codigoComZeros(Conta, 12),
                                          classeUnica ? digito : DigVerif.trimmed(),
                                          tipoConta,
                                          codigoComZeros(FonteRecurso, 6),
                                          Tipo.trimmed()};

    bool achou = false;
    // The loop header does not advance the cursor; that happens in the body and only after a
    // mismatch, so on success the cursor stays on the row that edit() will change.
    for (CdsFR.first(); !CdsFR.eof() && !achou;) {
        achou = true;
        for (size_t i = 0; i < chave.size() && achou; ++i)
            achou = CdsFR.fieldByName(QLatin1String(kChaveFR[i])).asString().trimmed() == chave[i];
        if (!achou) CdsFR.next();
    }
    if (achou) {
        CdsFR.edit();
    } else {
        CdsFR.append();
        for (size_t i = 0; i < chave.size(); ++i)
            CdsFR.fieldByName(QLatin1String(kChaveFR[i])).setAsString(chave[i]);
    }
    ds::Field& coluna = CdsFR.fieldByName(Coluna);
    // Amounts accumulate instead of replacing: 10.00 followed by 5.00 in the same column leaves
    // 15.00, and a negative value takes away.
    coluna.setAsCurrency(valorDe(coluna) + Valor);

    // Balance rule, to the cent: outflows count the payment orders, inflows their annulments.
    auto v = [this](const char* nome) { return valorDe(CdsFR.fieldByName(QLatin1String(nome))); };
    db::Decimal soma = v("REC") + v("ARE") + v("EXT") + v("AEX") + v("TRB") + v("TFR");
    // Any TIPO other than "SAI" is treated as an inflow here. The values read already include the
    // amount just added, since the row is still being edited.
    soma += chave[8] == QLatin1String("SAI") ? v("OPS") : v("AOP");
    // Rounding comes after the sum, so fractions of a cent are not lost part by part: 0.004 +
    // 0.004 is compared as 0.01, where rounding each part first would give 0.00.
    const bool confere = v("CTB").rounded(2) == soma.rounded(2);
    CdsFR.fieldByName(QStringLiteral("ERRO")).setAsString(confere ? QString() : QStringLiteral("ERRO"));
    CdsFR.post();
    CdsFR.mergeChangeLog();
    // Every movement of a month passes here: the file follows at most once a second.
    frPendente_ = true;
    // The first movement is written at once, because the timer has not started. After a write, a
    // movement 400 ms later stays in memory and one 1100 ms later writes both. What is still
    // waiting at the end is written by Carrega_Erros_Saldos, soltaPastas or the destructor.
    if (!frGravado_.isValid() || frGravado_.hasExpired(1000)) SalvaFontesRecursos();
}

// Does nothing when there is no unsaved change. The flag is cleared and the timer restarted only
// after the write succeeded, so a failure leaves the rows pending for the next call. The second is
// counted from the end of the write, so a slow folder is not written to without pause.
void RegistrosCruzados::SalvaFontesRecursos() {
    if (!frPendente_ || !CdsFR.active()) return;
    gravaNaPasta(CdsFR, pastaSaida_, PastaSaida, kFontesRecursosXml);
    frPendente_ = false;
    frGravado_.start();
}

// Replaces the rows in memory with those of the file and leaves the dataset filtered to the rows
// in error, on the first of them, for the caller to walk; the count returned is taken under that
// filter. The save comes first because the file may lack the latest movements.
int RegistrosCruzados::Carrega_Erros_Saldos() {
    SalvaFontesRecursos();
    const QString arquivo = ArquivoFontesRecursos();
    // Read only as a regular file (never through a link, never waiting on a device or a pipe) up
    // to the size a register can have.
    int erro = 0;
    const QByteArray bytes = leDaPasta(pastaSaida_, PastaSaida, kFontesRecursosXml, kTamanhoMaximoFR, erro);
    // No file means that no register was made, which counts as no errors; the empty definition
    // still leaves the caller an open dataset.
    if (erro == ENOENT) {
        defineFontesRecursos();
        return 0;
    }
    if (erro == EFBIG)
        arquivoInvalido(arquivo,
                        QStringLiteral("tem mais de %1 MB, mais do que um registro de saldos por fonte "
                                       "de recurso pode ter")
                            .arg(kTamanhoMaximoFR / (1024 * 1024)));
    if (erro != 0) arquivoInvalido(arquivo, compartilhada::motivoLeitura(erro, kTamanhoMaximoFR));
    try {
        CdsFR.loadFromBytes(bytes, arquivo);
        // The filter is applied inside the try as well, so a dataset error raised here is reported
        // as an invalid register just like one raised by the load.
        CdsFR.setFilter(QStringLiteral("ERRO = 'ERRO' "));
        CdsFR.setFiltered(true);
        CdsFR.first();
        return CdsFR.recordCount();
    } catch (const ds::DatasetError& e) {
        // Puts back a known empty structure before throwing, so that later calls do not work on
        // whatever a failed load left behind.
        defineFontesRecursos();
        arquivoInvalido(arquivo, QStringLiteral("não é um registro de saldos por fonte de recurso (%1)")
                                     .arg(QString::fromUtf8(e.what())));
    }
}

// ---------------------------------------------------------------------------------------------
// accounting-entry keys

void RegistrosCruzados::Cria_Chave_Lnc() {
    // An empty PastaPrograma means that no file is deleted. GravaLNC and Salva_Chave_Lnc rely on
    // this when they clear it for a moment around this call.
    if (!PastaPrograma.isEmpty()) {
        const QString arquivo = QDir(PastaPrograma).filePath(kChaveLncXml);
        if (QFile::exists(arquivo)) QFile::remove(arquivo);
    }
    // No record count is ever -1, so this value forces Obter_Chave_Arquivo to rebuild its index at
    // the next lookup.
    chavesIndexadas_ = -1;
    CdsChaveLnc.close();
    CdsChaveLnc.clearFields();
    CdsChaveLnc.addField(FieldDef::make(QStringLiteral("ChaveArquivo"), FieldType::FixedChar, 152));
    CdsChaveLnc.addField(FieldDef::make(QStringLiteral("Sequencia"), FieldType::Integer));
    CdsChaveLnc.createDataSet();
}

// Ties the line just written to the accounting entries behind it: for the entries that pass
// `VsCriterio`, a row with the line's key and the entry's Sequencia is added. It must be called
// after that line is written and before the next one, because the key comes from g_.UltimaLinha.
void RegistrosCruzados::GravaLNC(const QString& VsCriterio, const QString& VsArquivo,
                                 const QString& VsTamanho) {
    // Without the month's entries (the chart-of-accounts box unticked) there is nothing to key.
    if (!cdsGerarLnc_.active()) return;
    const int tamanho = StrToInt(VsTamanho);
    if (!CdsChaveLnc.active()) {
        const QString pasta = PastaPrograma;
        PastaPrograma.clear();  // an empty register created here deletes no file
        Cria_Chave_Lnc();
        PastaPrograma = pasta;
    }
    // The file's name in front keeps equal line beginnings of different files apart: "EXT" with
    // size 5 and the line "10ABCDEF" gives "EXT10ABC".
    const QString chave = VsArquivo + g_.UltimaLinha.left(tamanho);
    chavesIndexadas_ = -1;
    // The index avoids walking the whole month for each line written; when it cannot serve this
    // criterion, the filtered walk below does the work.
    if (gravaLncPorIndice(VsCriterio, chave)) return;
    // The dataset belongs to the generator, so its filter text and state are kept and put back
    // after the walk. Filtering is switched off before each change of text, so that no half-made
    // combination of the two is applied.
    const QString filtroAnterior = cdsGerarLnc_.filter();
    const bool filtradoAntes = cdsGerarLnc_.filtered();
    cdsGerarLnc_.setFiltered(false);
    cdsGerarLnc_.setFilter(VsCriterio);
    cdsGerarLnc_.setFiltered(true);
    for (cdsGerarLnc_.first(); !cdsGerarLnc_.eof(); cdsGerarLnc_.next())
        CdsChaveLnc.appendRecord({chave, cdsGerarLnc_.fieldByName(QStringLiteral("Sequencia")).asInteger()});
    cdsGerarLnc_.setFiltered(false);
    cdsGerarLnc_.setFilter(filtroAnterior);
    cdsGerarLnc_.setFiltered(filtradoAntes);
}

// True means that the criterion was dealt with here, even if no entry matched; false leaves it to
// the walk in GravaLNC. For "CONTA = '12' AND TIPO = 'D'" the index of CONTA gives the rows
// holding 12, and the full criterion then picks among them.
bool RegistrosCruzados::gravaLncPorIndice(const QString& criterio, const QString& chave) {
    // A criterion that begins with "Campo = 'v'" (Campo an integer column and v a whole number, or
    // Campo a text column and v a text without "*") joined to the rest by AND only: the rows it can
    // pass are those of v in an index of that column, made once. The criterion itself then decides
    // on those rows, in the order of the dataset.
    static const QRegularExpression inicio(
        QStringLiteral(
            "^\\s*\\(?\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*=\\s*'((?:[^']|'')*)'\\s*\\)?\\s*(AND\\b|$)"),
        QRegularExpression::CaseInsensitiveOption);
    // Nine digits at most keep the value within a 32-bit integer; a longer number goes to the
    // walk.
    static const QRegularExpression inteiro(QStringLiteral("^-?[0-9]{1,9}$"));
    static const QRegularExpression literal(QStringLiteral("'([^']|'')*'"));
    static const QRegularExpression ou(QStringLiteral("\\bOR\\b"), QRegularExpression::CaseInsensitiveOption);
    if (cdsGerarLnc_.filtered()) return false;
    const QRegularExpressionMatch m = inicio.match(criterio);
    // With an OR, rows outside the indexed value could pass: "A = '1' AND B = '2' OR C = '3'" also
    // accepts rows where A is not 1. Quoted texts are removed before the search, so a value such
    // as 'A OR B' does not rule the index out.
    if (!m.hasMatch() || QString(criterio).remove(literal).contains(ou)) return false;
    const std::vector<ds::FieldDef>& defs = cdsGerarLnc_.fieldDefs();
    int campo = -1, sequencia = -1;
    for (int i = 0; i < int(defs.size()); ++i) {
        if (defs[i].name.compare(m.captured(1), Qt::CaseInsensitive) == 0) campo = i;
        if (defs[i].name.compare(QStringLiteral("Sequencia"), Qt::CaseInsensitive) == 0) sequencia = i;
    }
    if (campo < 0 || sequencia < 0) return false;
    const ds::FieldType tipo = defs[campo].type;
    const bool numerico =
        tipo == ds::FieldType::Integer || tipo == ds::FieldType::SmallInt || tipo == ds::FieldType::LargeInt;
    const bool texto = tipo == ds::FieldType::String || tipo == ds::FieldType::FixedChar;
    QString valor = m.captured(2);
    valor.replace(QStringLiteral("''"), QStringLiteral("'"));
    // A column that is neither whole number nor text, such as a date or an amount, also ends here,
    // since its values have no single text form to index.
    if (numerico ? !inteiro.match(valor).hasMatch() : (!texto || valor.contains(u'*'))) return false;
    // The form a value takes in the index.
    auto forma = [numerico](const QVariant& v) {
        // Row values and the criterion's value must pass through the same form: "007" and 7 meet
        // as "7", and "Abc " and "ABC" share one entry. For texts this may gather too many rows,
        // which does no harm because the criterion is still applied to each of them.
        if (numerico) return QString::number(v.toLongLong());
        return ds::convert::withoutTrailingBlanks(v.toString()).toCaseFolded();
    };

    const int linhas = cdsGerarLnc_.recordCount();
    auto& indice = indicesLnc_[campo];
    // An index is kept per column between calls and rebuilt when the number of rows differs. Row
    // numbers start at 1, and null values are left out because they cannot equal the quoted value.
    if (indice.linhas != linhas) {
        indice.porValor.clear();
        for (int r = 1; r <= linhas; ++r) {
            const QVariant v = cdsGerarLnc_.valueAt(r, campo);
            if (!v.isNull()) indice.porValor[forma(v)].push_back(r);
            // Lets the window respond during a long build: with 10,000 rows, events are handled at
            // rows 4096 and 8192.
            if (r % 4096 == 0) g_.view().processaEventos();  // the month's entries of a capital
        }
        indice.linhas = linhas;
    }
    const auto achou = indice.porValor.constFind(forma(valor));
    if (achou == indice.porValor.constEnd()) {
        ds::FilterExpression::parse(criterio, defs, cdsGerarLnc_.name());  // a bad criterion still fails
        return true;
    }
    const std::unique_ptr<ds::FilterExpression> filtro =
        ds::FilterExpression::parse(criterio, defs, cdsGerarLnc_.name());
    for (const int r : *achou) {
        // The row count does not reveal a value edited in place, so the indexed column is compared
        // again before a row is used.
        if (forma(cdsGerarLnc_.valueAt(r, campo)) != achou.key()) {
            // The month's entries changed under the index: walk them with the criterion.
            indice.linhas = -1;
            return false;
        }
        if (filtro->matches([&](int i) { return cdsGerarLnc_.valueAt(r, i); },
                            cdsGerarLnc_.filterCaseInsensitive()))
            CdsChaveLnc.appendRecord({chave, cdsGerarLnc_.valueAt(r, sequencia).toInt()});
    }
    return true;
}

namespace {

// The one form of a code under MesmoCodigo: digits without zeros in front, other texts trimmed.
QString formaCodigo(const QString& codigo) {
    // The letter in front keeps numbers and texts apart: "007" becomes "D7", "000" becomes "D0"
    // and " A1 " becomes "TA1".
    const QString t = codigo.trimmed();
    if (!SoDigitos(t)) return u'T' + t;
    qsizetype i = 0;
    while (i < t.size() - 1 && t[i] == u'0') ++i;
    return u'D' + t.mid(i);
}

}  // namespace

// Gives the key of the line to which an entry was tied. "00" is the answer for an entry without
// one: no register open, sequence not found, or a blank key.
QString RegistrosCruzados::Obter_Chave_Arquivo(const QString& VsSequencia) {
    if (!CdsChaveLnc.active()) return QStringLiteral("00");
    // The record count compared below and the walk must cover the whole register; under a filter
    // the index would be built from a part of it.
    CdsChaveLnc.setFiltered(false);
    // The LNC writer asks once per entry of the month: the register is indexed once.
    if (chavesIndexadas_ != CdsChaveLnc.recordCount()) {
        chavesPorSequencia_.clear();
        // Both references are taken once, outside the loop; they read the current row as the
        // cursor moves.
        ds::Field& sequencia = CdsChaveLnc.fieldByName(QStringLiteral("Sequencia"));
        ds::Field& chave = CdsChaveLnc.fieldByName(QStringLiteral("ChaveArquivo"));
        for (CdsChaveLnc.first(); !CdsChaveLnc.eof(); CdsChaveLnc.next()) {
            const QString forma = formaCodigo(sequencia.asString());
            // An entry tied to several lines keeps the first key recorded; later ones are ignored.
            if (!chavesPorSequencia_.contains(forma)) chavesPorSequencia_.insert(forma, chave.asString());
        }
        chavesIndexadas_ = CdsChaveLnc.recordCount();
    }
    // The sequence asked for takes the same form as the indexed ones, so "0012" finds entry 12.
    const auto achou = chavesPorSequencia_.constFind(formaCodigo(VsSequencia));
    if (achou == chavesPorSequencia_.constEnd() || EstaVazio(*achou)) return QStringLiteral("00");
    return *achou;
}

void RegistrosCruzados::Salva_Chave_Lnc() {
    chavesIndexadas_ = -1;  // the register may be reloaded from its file after this
    if (!CdsChaveLnc.active()) {
        // With the folder cleared, creating the empty register deletes no file; the path is put
        // back because the save below needs it.
        const QString pasta = PastaPrograma;
        PastaPrograma.clear();
        Cria_Chave_Lnc();
        PastaPrograma = pasta;
    }
    CdsChaveLnc.mergeChangeLog();
    GravaArquivoTrabalho(CdsChaveLnc, QDir(PastaPrograma).filePath(kChaveLncXml));
}

// ---------------------------------------------------------------------------------------------
// plan actions

void RegistrosCruzados::defineAmpDsp() {
    // The four amount columns stand for consecutive years of the plan, and
    // Confere_Recursos_AMP_DSP builds their names from a number from 1 to 4, so the names must
    // keep this pattern.
    CdsAMP_DSP.close();
    CdsAMP_DSP.clearFields();
    CdsAMP_DSP.addField(FieldDef::make(QStringLiteral("CODPROGRAMA"), FieldType::String, 4));
    CdsAMP_DSP.addField(FieldDef::make(QStringLiteral("CODORGAO"), FieldType::String, 2));
    CdsAMP_DSP.addField(FieldDef::make(QStringLiteral("CODUNIDADE"), FieldType::String, 2));
    CdsAMP_DSP.addField(FieldDef::make(QStringLiteral("CODFUNCAO"), FieldType::String, 2));
    CdsAMP_DSP.addField(FieldDef::make(QStringLiteral("CODSUBFUNCAO"), FieldType::String, 3));
    CdsAMP_DSP.addField(FieldDef::make(QStringLiteral("NATUREZAACAO"), FieldType::String, 1));
    CdsAMP_DSP.addField(FieldDef::make(QStringLiteral("NROPROJATIV"), FieldType::String, 3));
    // Amounts are exact: money columns, not floats.
    for (const char* r : {"RECURSO1", "RECURSO2", "RECURSO3", "RECURSO4"})
        CdsAMP_DSP.addField(FieldDef::make(QLatin1String(r), FieldType::Currency));
    CdsAMP_DSP.createDataSet();
}

// Unlike the balance register, no empty file is written here: none exists until Salva_AMP_DSP. The
// dataset is left open and empty, so searches made meanwhile use the rows in memory and do not try
// to load a file.
void RegistrosCruzados::Cria_AMP_DSP() {
    removeDaPasta(pastaDados_, PastaDados, kAmpDspXml);
    defineAmpDsp();
}

void RegistrosCruzados::Adiciona_Acao_AMP(const QString& Programa, const QString& Orgao,
                                          const QString& Unidade, const QString& Funcao,
                                          const QString& Subfuncao, const QString& NaturezaAcao,
                                          const QString& ProjAtiv, const db::Decimal& Recurso1,
                                          const db::Decimal& Recurso2, const db::Decimal& Recurso3,
                                          const db::Decimal& Recurso4) {
    if (!CdsAMP_DSP.active()) defineAmpDsp();
    // The values are matched to columns by position, so they must follow the field order of
    // defineAmpDsp.
    CdsAMP_DSP.appendRecord({Programa, Orgao, Unidade, Funcao, Subfuncao, NaturezaAcao, ProjAtiv,
                             QVariant::fromValue(Recurso1), QVariant::fromValue(Recurso2),
                             QVariant::fromValue(Recurso3), QVariant::fromValue(Recurso4)});
}

void RegistrosCruzados::Salva_AMP_DSP() {
    // When no action was added, an empty register is still written, so that a later load finds a
    // file.
    if (!CdsAMP_DSP.active()) defineAmpDsp();
    CdsAMP_DSP.mergeChangeLog();
    gravaNaPasta(CdsAMP_DSP, pastaDados_, PastaDados, kAmpDspXml);
}

// Here a missing file is an error, while Carrega_Erros_Saldos takes it as an empty register. The
// read errors are raised before the dataset is touched, so the rows in memory survive them.
void RegistrosCruzados::Carrega_AMP_DSP() {
    const QString arquivo = QDir(PastaDados).filePath(kAmpDspXml);
    int erro = 0;
    const QByteArray bytes = leDaPasta(pastaDados_, PastaDados, kAmpDspXml, kTamanhoMaximoAmpDsp, erro);
    if (erro == EFBIG)
        arquivoInvalido(arquivo, QStringLiteral("tem mais de %1 MB, mais do que um registro das ações do PPA pode ter")
                                     .arg(kTamanhoMaximoAmpDsp / (1024 * 1024)));
    if (erro == ENOENT) arquivoInvalido(arquivo, QStringLiteral("não foi encontrado na pasta"));
    if (erro != 0) arquivoInvalido(arquivo, compartilhada::motivoLeitura(erro, kTamanhoMaximoAmpDsp));
    try {
        CdsAMP_DSP.loadFromBytes(bytes, arquivo);
    } catch (const ds::DatasetError& e) {
        defineAmpDsp();
        arquivoInvalido(arquivo, QStringLiteral("não é um registro das ações do PPA (%1)").arg(QString::fromUtf8(e.what())));
    }
}

// Searches for an action by its seven codes. On success the cursor stays on the row found, and
// Confere_Recursos_AMP_DSP reads the amounts from there; nothing may move it in between.
bool RegistrosCruzados::localizaAcao(const QString& Programa, const QString& Orgao, const QString& Unidade,
                                     const QString& Funcao, const QString& Subfuncao,
                                     const QString& NaturezaAcao, const QString& ProjAtiv) {
    // The file is read at the first search if no register is open, so this call can throw the
    // errors of Carrega_AMP_DSP.
    if (!CdsAMP_DSP.active()) Carrega_AMP_DSP();
    CdsAMP_DSP.setFiltered(false);
    const std::array<std::pair<const char*, const QString*>, 7> chave = {{{"CODPROGRAMA", &Programa},
                                                                          {"CODORGAO", &Orgao},
                                                                          {"CODUNIDADE", &Unidade},
                                                                          {"CODFUNCAO", &Funcao},
                                                                          {"CODSUBFUNCAO", &Subfuncao},
                                                                          {"NATUREZAACAO", &NaturezaAcao},
                                                                          {"NROPROJATIV", &ProjAtiv}}};
    // Codes are compared as numbers where both are numbers: programme "0001" is programme 1.
    for (CdsAMP_DSP.first(); !CdsAMP_DSP.eof(); CdsAMP_DSP.next()) {
        bool igual = true;
        for (const auto& [campo, valor] : chave)
            if (!MesmoCodigo(CdsAMP_DSP.fieldByName(QLatin1String(campo)).asString(), *valor)) {
                igual = false;
                break;
            }
        if (igual) return true;
    }
    return false;
}

bool RegistrosCruzados::Existe_Acao_AMP(const QString& Programa, const QString& Orgao, const QString& Unidade,
                                        const QString& Funcao, const QString& Subfuncao,
                                        const QString& NaturezaAcao, const QString& ProjAtiv) {
    // Without the plan register there is nothing to compare with, so an action is taken as
    // existing instead of being reported as missing.
    if (!g_.AmpDspCarregado) return true;
    return localizaAcao(Programa, Orgao, Unidade, Funcao, Subfuncao, NaturezaAcao, ProjAtiv);
}

// Compares the budget total of an action with the amount the plan gives it for the year of the
// export, and logs a difference. It returns nothing for an action absent from the plan and logs
// nothing about it either; Existe_Acao_AMP answers that question.
void RegistrosCruzados::Confere_Recursos_AMP_DSP(const QString& Programa, const QString& Orgao,
                                                 const QString& Unidade, const QString& Funcao,
                                                 const QString& Subfuncao, const QString& NaturezaAcao,
                                                 const QString& ProjAtiv) {
    if (!g_.AmpDspCarregado) return;
    if (!localizaAcao(Programa, Orgao, Unidade, Funcao, Subfuncao, NaturezaAcao, ProjAtiv)) return;

    cdsAux5_.close();
    cdsAux5_.setCommandText(
        QStringLiteral(
            "SELECT   SUM(A.DOTAC) AS RECURSO FROM   DESORC A   INNER JOIN TABEMPRESA B ON B.empresa = "
            "A.EMPRESA WHERE   A.PROGRAMA = ") +
        TextoSql(Programa) + QStringLiteral(" ") + QStringLiteral("  AND B.CODAUDESP = ") + TextoSql(Orgao) +
        QStringLiteral(" ") + QStringLiteral("  AND A.FUNCAO = ") + TextoSql(Funcao) + QStringLiteral(" ") +
        QStringLiteral("  AND A.SUBFUNCAO = ") + TextoSql(Subfuncao) + QStringLiteral(" ") +
        QStringLiteral("  AND CAST(SUBSTRING(A.PROJATIV FROM 1 FOR 1) AS VARCHAR(1)) = ") +
        TextoSql(NaturezaAcao) + QStringLiteral(" ") +
        QStringLiteral("  AND CAST(SUBSTRING(A.PROJATIV FROM 2 FOR 4) AS VARCHAR(3)) = ") +
        TextoSql(ProjAtiv) + QStringLiteral(" "));
    cdsAux5_.open();
    cdsAux5_.first();
    // A SUM over no rows still returns one row, holding null, which valorDe turns into zero; an
    // action without budget is therefore compared as 0.00.
    const db::Decimal orcamento =
        cdsAux5_.eof() ? db::Decimal() : valorDe(cdsAux5_.fieldByName(QStringLiteral("RECURSO")));

    cdsAux6_.close();
    cdsAux6_.setCommandText(QStringLiteral("select first 1 a.* from Ppa_Cadastro a where a.modulo = 'PPA'"));
    cdsAux6_.open();
    cdsAux6_.first();
    // Without a plan record the first year is 0, which puts the year number below far outside 1 to
    // 4.
    const int anoIni = cdsAux6_.eof() ? 0 : cdsAux6_.fieldByName(QStringLiteral("AnoIni")).asInteger();
    cdsAux6_.close();

    // Position of the export's year in the plan: for 2024 in a plan that starts in 2022, n is 3
    // and RECURSO3 is read. Outside 1 to 4 the plan's amount stays zero and n becomes 0, so a
    // budget other than zero is reported against year 0.
    int n = g_.AnoExercicio.trimmed().toInt() - anoIni + 1;
    db::Decimal amp;
    if (n >= 1 && n <= 4)
        amp = valorDe(CdsAMP_DSP.fieldByName(QStringLiteral("RECURSO") + QString::number(n)));
    else
        n = 0;

    if (amp.rounded(2) != orcamento.rounded(2)) {
        // The message names the entity of the row being exported when the generator's dataset is
        // open on a row that has EMPRESA; otherwise it names the entity of the whole run.
        QString entidade = g_.EmpresaGeracao;
        ds::ClientDataset& atual = g_.cdsAux();
        if (atual.active() && !atual.eof())
            if (ds::Field* f = atual.findField(QStringLiteral("EMPRESA"))) entidade = f->asString();
        g_.LogAdvertencia = false;
        g_.Log(g_.ArquivoTXT, QStringLiteral("Integridade entre os arquivos AMP e DSP"),
               QStringLiteral("O somatório dos Recursos do DSP é diferente dos Recursos do ") +
                   QString::number(n) + QStringLiteral("º ano no AMP. ") + QStringLiteral("ENT: ") +
                   entidade + QStringLiteral(", PROGR: ") + Programa + QStringLiteral(", ORG/UNID: ") +
                   Orgao + QStringLiteral(", FUNÇÃO: ") + Funcao + QStringLiteral(", SUBFUNÇÃO: ") +
                   Subfuncao + QStringLiteral(", NAT.AÇÃO: ") + NaturezaAcao +
                   QStringLiteral(", PROJ.ATIV: ") + ProjAtiv + QStringLiteral(". Valor AMP: ") +
                   formataValor(amp) + QStringLiteral(" - Valor DSP: ") + formataValor(orcamento),
               QStringLiteral("Efetuar conferência no sistema entre Orçamento e PPA."), g_.SequenciaLinha);
    }
    cdsAux5_.close();
}
