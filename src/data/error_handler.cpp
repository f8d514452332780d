/*
 * Turns failures into Portuguese text for the user, by three routes. AppException sorts an
 * exception into a family, asking registered classifiers before the built-in type tests, and shows
 * the box its family's rules choose. TrataErro works from message text alone and can show several
 * boxes for one message, while MotivoRecusa shows nothing and returns a reason for the caller to
 * display. All three draw on the code table in TextoErroInterbase. Connections, event processing,
 * termination and debugger detection come from the shared ServicosErro hooks, so the connection
 * hooks must be set before reconnects and the database-backed rules can work.
 */
#include "error_handler.h"

#include "common/conversion_error.h"
#include "platform/dataset/dataset_error.h"
#include "platform/db/connection.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/widgets/dialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <vector>

namespace {

// Box texts built here break their lines with CR, while LF is the separator looked for when a
// database message is cut into lines. Swapping them would break the parsing in upToLineEnd and
// linhasDoBanco.
const QString CR = QStringLiteral("\r");
const QString LF = QStringLiteral("\n");
const QString DQ = QStringLiteral("\"");

// The two advice lines shared by the structure errors (missing table, column or field), so these
// boxes give the same instructions.
const QString S1 = QStringLiteral("Atualize a estrutura dos arquivos!!!");
const QString S2 = QStringLiteral("Como: ") + DQ + QStringLiteral("Módulo Principal") + DQ +
                   QStringLiteral("- Menu ") + DQ + QStringLiteral("Utilitarios") + DQ + QStringLiteral("-") +
                   DQ + QStringLiteral("Atualização da Base de Dados") + DQ + QStringLiteral(" !!!");

const QString kAtencao = QStringLiteral("Atenção");
const QString kErro = QStringLiteral("Erro");
const QString kErroEstrutura = QStringLiteral("ERRO DE ESTRUTURA");

// The list lives inside the function so that it exists on first use, even when a classifier is
// registered from another file's static initialisation. Entries are asked in the order they were
// added.
std::vector<ExceptionClassifier>& classifiers() {
    static std::vector<ExceptionClassifier> list;
    return list;
}

// Only the letters a to z change.
QString upperAscii(const QString& text) {
    QString r = text;
    // Each letter is replaced in place, so the result has the same length and positions as the
    // input. TrataErro depends on this: it finds a name in the upper-cased text and cuts it from
    // the original at the same index. Accented letters stay as typed, so "ação" becomes "AçãO".
    for (QChar& c : r)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 32);
    return r;
}

// The types tested first carry their text as a QString, which is returned without conversion. Any
// other exception is read through what(), taken as UTF-8.
QString messageOf(const std::exception& e) {
    if (auto* d = dynamic_cast<const db::DbError*>(&e)) return d->message();
    if (auto* d = dynamic_cast<const DatabaseError*>(&e)) return d->message();
    if (auto* d = dynamic_cast<const ds::DatasetError*>(&e)) return d->message();
    if (auto* c = dynamic_cast<const ConversionError*>(&e)) return c->message();
    return QString::fromUtf8(e.what());
}

// The hook may be empty, in which case nothing happens. When set, it can run other pending
// handlers before returning, so callers should hold no half-changed state across it.
void processEvents() {
    if (ServicosErro().processEvents) ServicosErro().processEvents();
}

// The single way out to the screen for this file: one OK button, and the answer is ignored. Going
// through Dialogs::current() means a replaced dialog service receives every message.
void box(const QString& caption, const QString& text, ui::DlgType type) {
    ui::Dialogs::current().message(caption, text, type, ui::mbOK, ui::mrOk);
}

void info(const QString& caption, const QString& text) {
    box(caption, text, ui::DlgType::Information);
}

// The text between `from` (exclusive start index) and the next LF, or the end.
QString upToLineEnd(const QString& text, qsizetype from, qsizetype maxLength = -1) {
    // A start at or past the end gives an empty text, so callers can add a fixed offset to a found
    // position without checking the length first.
    if (from >= text.size()) return {};
    qsizetype end = text.indexOf(LF, from);
    if (end < 0) end = text.size();
    qsizetype n = end - from;
    // A negative maxLength means no limit; otherwise the line is cut to that many characters.
    if (maxLength >= 0 && n > maxLength) n = maxLength;
    return text.mid(from, n);
}

// Closes the shared connection and opens it again; a failure leaves it closed and silent
// (the next lost-connection error tries again).
void reconnectShared() {
    // With no shared connection registered there is nothing to reopen, and the caller's message
    // has already been shown.
    db::Connection* c = ServicosErro().connection;
    if (!c) return;
    try {
        c->disconnect();
        c->connect();
    } catch (...) {
    }
}

// The user is told first and the reconnect starts once the box call returns. The outcome of the
// reconnect is not reported; the failed operation itself is not repeated here.
void lostConnection(const QString& message) {
    info(kAtencao, QStringLiteral("FALHA DE CONEXÃO. TENTE NOVAMENTE!!") + message);
    reconnectShared();
}

// Closing advice of the structure messages. It begins with its own two line breaks, so callers
// append it directly; `how` supplies the rest of the sentence, naming where the update comes from.
QString structureTail(const QString& how) {
    return CR + CR + QStringLiteral("Caso a atualização não resolver o problema, atualize a ") + DQ +
           QStringLiteral("Definição das tabelas") + DQ + how;
}

// Field name between the single quotes that follow "Field".
QString quotedFieldAfter(const QString& m, qsizetype fieldPos) {
    // For "CdsX: Field 'NOME' not found" with fieldPos 6, the quotes are at 12 and 17 and the
    // result is NOME. Without an opening quote the result is empty; without a closing one it is
    // the rest of the message.
    const qsizetype q1 = m.indexOf(QLatin1Char('\''), fieldPos);
    if (q1 < 0) return {};
    const qsizetype q2 = m.indexOf(QLatin1Char('\''), q1 + 1);
    return q2 < 0 ? m.mid(q1 + 1) : m.mid(q1 + 1, q2 - q1 - 1);
}

// Rules of the dataset family, in their order.
void databaseRules(const QString& m) {
    // Phrases tested on `u` match in any case, while those tested on `m`, "Field" included, must
    // match exactly. Positions used for cutting come from `m`, because a full Unicode upper-casing
    // may change the length.
    const QString u = m.toUpper();
    const qsizetype fieldPos = m.indexOf(QLatin1String("Field"));

    // The rules run from here down and the first match returns, so one error gives at most one
    // box. Moving a broad `contains` rule above a narrower one would hide the narrower message.
    if (fieldPos >= 0 && u.contains(QLatin1String("NOT FOUND"))) {
        // The dataset name stands before ": Field". In "CdsCliente: Field 'NOME' not found"
        // fieldPos is 12, and the first 10 characters give CdsCliente. When the message starts
        // with "Field" the length is held at 0 and the name is empty.
        const QString dataset = m.left(std::max<qsizetype>(0, fieldPos - 2));
        const QString field = quotedFieldAfter(m, fieldPos);
        info(kErroEstrutura,
             QStringLiteral("O Campo ") + DQ + field + DQ + QStringLiteral(" não foi encontrado na tabela ") +
                 dataset + QStringLiteral("!! ") + CR + S1 + CR + S2 +
                 structureTail(QStringLiteral("-") + DQ + QStringLiteral("QUORIN") + DQ +
                               QStringLiteral(" pelo ") + DQ + QStringLiteral("ATUALIZADOR AUTOMÁTICO") + DQ +
                               QStringLiteral(" ou pela internet no site.")));
        return;
    }
    if (fieldPos >= 0 && u.contains(QLatin1String("IS NOT OF THE EXPECTED TYPE"))) {
        const QString field = quotedFieldAfter(m, fieldPos);
        info(kErroEstrutura,
             QStringLiteral("O Tipo do Campo ") + DQ + field + DQ + QStringLiteral(" foi modificado !!  ") +
                 CR + S1 + CR + QStringLiteral("Entre no ") + DQ + QStringLiteral("Módulo Principal") + DQ +
                 QStringLiteral("- Menu ") + DQ + QStringLiteral("Utilitarios") + DQ + QStringLiteral("-") +
                 DQ + QStringLiteral("Correção da Base de Dados") + DQ + QStringLiteral(" - ") + DQ +
                 QStringLiteral("Correção da Estrutura") + DQ + QStringLiteral("!!!") +
                 structureTail(QStringLiteral(" pela internet no site.")));
        return;
    }
    // Only the bare text matches here and gets a warning. A longer message containing "Key
    // violation" falls to the later rule, which also shows the original text, so this exact test
    // has to stay ahead of it.
    if (m == QLatin1String("Key violation")) {
        box(kAtencao, QStringLiteral("Não foi possível inserir este Registro. Violação de Chave!!"),
            ui::DlgType::Warning);
        return;
    }
    if (m == QLatin1String("Master has detail records. Cannot delete or modify.")) {
        info(kAtencao, QStringLiteral("Não é possivel deletar este registro.") + CR +
                           QStringLiteral("Está sendo utilizado em outro(s) cadastro(s).") + CR + CR +
                           QStringLiteral("Verifique e tente novamente..."));
        return;
    }
    if (m.contains(QLatin1String("a valid date"))) {
        info(kAtencao, QStringLiteral("Data inválida, favor redigitá-la."));
        return;
    }
    if (const qsizetype p = m.indexOf(QLatin1String("must have a value")); p >= 0) {
        // Assumes the message starts with "Field ", six characters. In "Field 'NOME' must have a
        // value" p is 13, so six characters are taken from index 6: 'NOME' with its quotes, which
        // are shown to the user.
        const QString field = m.mid(6, std::max<qsizetype>(0, p - 1 - 6));
        info(kAtencao, QStringLiteral("O Campo ") + field + QStringLiteral(" deve ser preenchido!!"));
        return;
    }
    if (m.contains(QLatin1String("Record locked by another user"))) {
        info(kAtencao, QStringLiteral("Acesso ao registro foi negado.") + CR + CR +
                           QStringLiteral("O mesmo esta em uso por outro usuário.") + CR + CR +
                           QStringLiteral("Verifique, ou tente mais tarde."));
        return;
    }
    if (m == QLatin1String("Record/Key deleted")) {
        info(kAtencao, QStringLiteral("Este registro foi excluído por outro usuário!!"));
        return;
    }
    if (m.contains(QLatin1String("Field value required"))) {
        const qsizetype p = m.indexOf(QLatin1String("Field:"));
        const QString field = p < 0 ? QString() : m.mid(p + 7, (p + 1) + 27);
        info(kAtencao, QStringLiteral("O Campo ") + field + QStringLiteral(" deve ser preenchido!!"));
        return;
    }
    if (m == QLatin1String("Cannot perform this operation on a closed dataset")) {
        info(kAtencao, QStringLiteral("Um Arquivo utilizado por esta janela não está Aberto!!"));
        return;
    }
    if (m.contains(QLatin1String("There is no default printer currently selected"))) {
        info(kAtencao, QStringLiteral("ATENÇÃO! Não existe impressora instala ou definida como padrão."));
        return;
    }
    if (m.contains(QLatin1String("Table does not exist"))) {
        const qsizetype p = m.indexOf(QLatin1String("File:"));
        // The offset of 6 skips "File:" and the space after it; everything up to the end of the
        // message is shown as the file.
        const QString file = p < 0 ? QString() : m.mid(p + 6);
        info(kAtencao, QStringLiteral("O Arquivo não existe. -> ") + file);
        return;
    }
    if (m.contains(QLatin1String("Dataset not in edit or insert mode"))) {
        info(kAtencao, QStringLiteral("O Arquivo não está em modo edição ou inserção!!"));
        return;
    }
    if (m.contains(QLatin1String("Cannot focus a disable"))) {
        info(kAtencao, QStringLiteral("Não é possível focar uma janela invisível ou inexistente!!"));
        return;
    }
    if (m.contains(QLatin1String("empty dataset"))) {
        info(kAtencao, QStringLiteral("Operação inválida em uma tabela vazia!!"));
        return;
    }
    if (m.contains(QLatin1String("Circular datalinks are not"))) {
        info(kAtencao, QStringLiteral("Ocorreu um Circular Datalink!!"));
        return;
    }
    if (m.contains(QLatin1String("is not a valid floating point"))) {
        info(kAtencao, QStringLiteral("Número inválido favor redigitá-lo!"));
        return;
    }
    if (m.contains(QLatin1String("Key violation"))) {
        info(kAtencao, QStringLiteral("Violação de chave primária! Código já existe! Verifique! ") + CR + m);
        return;
    }
    if (m.contains(QLatin1String("Invalid input value."))) {
        info(kAtencao,
             QStringLiteral("Conteúdo do campo informado Inválido!! Após [Ok], Pressione [Esc] para "
                            "retornar o conteúdo anterior"));
        return;
    }
    // Traced on "150 is not a valid value for field 'PercPerda'. The allowed range is 0 to 100": p
    // is 4, so the value is 150, and the range phrase starts at 48.
    if (const qsizetype p = m.indexOf(QLatin1String("is not a valid value for field")); p >= 0) {
        const QString rangePhrase = QStringLiteral("The allowed range is");
        const qsizetype r = m.indexOf(rangePhrase, p);
        const QString value = m.left(p).trimmed();
        QString field, lower, upper;
        if (r >= 0) {
            // The phrase has 30 characters, and 32 also skips the space and the opening quote. In
            // the example the name starts at 36, and leaving out the three characters before the
            // range phrase (quote, full stop, space) gives a length of 48 - 3 - 36 = 9: PercPerda.
            const qsizetype from = p + 32;
            field = m.mid(from, std::max<qsizetype>(0, r - 3 - from)).trimmed();
            // The bounds are split at the "to" after the phrase (a field name may hold "to").
            const qsizetype boundsFrom = r + rangePhrase.size();
            // Bounds start after the 20 characters of the range phrase, so " 0 to 100" splits into
            // lower 0 and upper 100. Without a "to" the whole rest becomes the lower bound and the
            // upper one stays empty.
            const qsizetype to = m.indexOf(QLatin1String("to"), boundsFrom);
            lower = (to < 0 ? m.mid(boundsFrom) : m.mid(boundsFrom, to - boundsFrom)).trimmed();
            upper = to < 0 ? QString() : m.mid(to + 2).trimmed();
        }
        // These two field names are replaced by wording a user can read; other fields appear under
        // their own name.
        if (field == QLatin1String("PercConsumo")) field = QStringLiteral("Percentual de Consumo");
        if (field == QLatin1String("PercPerda")) field = QStringLiteral("Percentual da Perda");
        info(kAtencao, QStringLiteral("O Valor Informado de: <") + value +
                           QStringLiteral("%> é Inválido!!  O Valor do Campo  <") + field +
                           QStringLiteral(">  deve estar entre  <") + lower + QStringLiteral(">  e  <") +
                           upper + QStringLiteral("%>"));
        return;
    }
    if (u.contains(QLatin1String("UNABLE TO COMPLETE"))) {
        lostConnection(m);
        return;
    }
    // No rule matched: the text is shown as it came. An empty message shows no box at all.
    if (!m.isEmpty()) info(kAtencao, m);
}

// Rules for every other exception, on the upper-cased message.
void otherRules(const QString& m) {
    // Matching and cutting both use the upper-cased text, so a table or column name appears in
    // capitals in the box whatever its case in the message.
    const QString u = m.toUpper();
    if (const qsizetype p = u.indexOf(QLatin1String("TABLE UNKNOWN")); p >= 0) {
        // The name is on the line after "Table unknown".
        const QString table = upToLineEnd(u, p + 14);
        info(kErroEstrutura,
             QStringLiteral("A Tabela ") + DQ + table + DQ +
                 QStringLiteral(" não foi encontrada no banco de dados !! ") + CR + S1 + CR + S2 +
                 structureTail(QStringLiteral("-") + DQ + QStringLiteral("QUORIN") + DQ +
                               QStringLiteral(" pelo atualizador automático ou pela internet no site. ")));
        return;
    }
    if (u.contains(QLatin1String("COLUMN UNKNOWN"))) {
        // Same layout as the table rule: 7 letters of "UNKNOWN" plus the line break make the
        // offset 8, and the column name is the line that follows.
        const QString column = upToLineEnd(u, u.indexOf(QLatin1String("UNKNOWN")) + 8, 19999);
        info(kErroEstrutura, QStringLiteral("O Campo ") + DQ + column + DQ +
                                 QStringLiteral(" não foi encontrado na tabela !! ") + CR + S1 + CR + S2 +
                                 structureTail(QStringLiteral("-") + DQ + QStringLiteral("QUORIN") + DQ +
                                               QStringLiteral(" através do módulo ") + DQ +
                                               QStringLiteral("atualizador automático via internet") + DQ +
                                               QStringLiteral(" ou pelo site.")));
        return;
    }
    if (u.contains(QLatin1String("UNABLE TO COMPLETE"))) {
        lostConnection(m);
        return;
    }
    // The general box for what no rule names. AppExceptionDesconhecida arrives here with an empty
    // text, which leaves only the fixed words.
    info(kAtencao, QStringLiteral("O seguinte erro ocorreu...") + CR + QStringLiteral("Erro:") + m);
}

// Linux lists the tracing process in this file: "TracerPid:\t0" means none, any other number a
// debugger. The label has 10 characters, so the number is what follows them once trimmed. Where
// the file cannot be opened or has no such line, the answer is no debugger.
bool defaultDebuggerAttached() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("TracerPid:")) return line.mid(10).trimmed() != "0";
    return false;
}

// A broken connection: Firebird 3 reports it by these codes ("Error reading data from the
// connection.", "connection shutdown" when the server stops, and the like) more often than by the
// "Unable to complete network request" text.
bool isLostConnection(const db::DbError& e) {
    // Some of these codes also have a text in TextoErroInterbase. FamiliaDaExcecao therefore asks
    // about a lost connection first; otherwise those errors would only show the table text and the
    // shared connection would not be reopened.
    static const long long codes[] = {335544721, 335544726, 335544727, 335544741, 335544856};
    for (long long code : codes)
        if (e.hasCode(code)) return true;
    return upperAscii(e.message()).contains(QLatin1String("UNABLE TO COMPLETE"));
}

// The dataset layer is the data-access family, so its errors take the database rules (its texts
// are the ones those rules match). It is classified here rather than registered at start-up so
// that every user of the handler, tests and tools included, sees the same families. Typed texts
// that no database rule names go to the conversion rule: an integer text ("'abc' is not a valid
// integer value ...") and a time ("... is not a valid time"); a date and a floating point text
// keep their database rules ("a valid date", "is not a valid floating point").
ExceptionFamily datasetFamily(const ds::DatasetError& e) {
    using K = ds::DatasetError::Kind;
    if (e.kind() == K::InvalidInteger) return ExceptionFamily::Conversion;
    if (e.kind() == K::InvalidDate && !e.message().contains(QLatin1String("a valid date")))
        return ExceptionFamily::Conversion;
    return ExceptionFamily::Database;
}

// Finds a code that TextoErroInterbase can word, using the table itself as the membership test; 0
// means there is none. The error's main code has priority, then the status vector is searched from
// the front.
long long tableCodeOf(const db::DbError& e) {
    if (TextoErroInterbase(e.iscCode(), {})) return e.iscCode();
    const auto& v = e.statusVector();
    // The vector is read as pairs of kind and value. With {1, A, 1, 335544665, 0}, where A has no
    // text, the first pair is passed over and the second gives 335544665. Requiring i + 1 inside
    // the size keeps an unpaired last entry from being read past.
    for (std::size_t i = 0; i + 1 < v.size(); i += 2) {
        if (v[i] == 0) break;     // end of the vector
        if (v[i] != 1) continue;  // only ISC codes (isc_arg_gds)
        if (TextoErroInterbase(v[i + 1], {})) return v[i + 1];
    }
    return 0;
}

}  // namespace

// Gives other code the same test that AppException uses, so both agree on what counts as a lost
// connection.
bool ConexaoPerdida(const db::DbError& E) {
    return isLostConnection(E);
}

// The text is kept twice: as UTF-8 bytes for what() and as the QString that messageOf returns.
DatabaseError::DatabaseError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

// Adds to the end of the list; there is no way to remove an entry. A classifier should return an
// empty result for exceptions it does not know, because any answer it gives stops the search.
void RegistraFamiliaExcecao(ExceptionClassifier classifier) {
    classifiers().push_back(std::move(classifier));
}

// Registered classifiers come before the built-in tests, so they can override the family of any
// exception, database errors included. The first one to answer wins.
ExceptionFamily FamiliaDaExcecao(const std::exception& E) {
    for (const ExceptionClassifier& c : classifiers())
        if (auto f = c(E)) return *f;
    if (auto* d = dynamic_cast<const db::DbError*>(&E)) {
        // The lost-connection test has to precede the table lookup. It yields Other, and
        // AppException then repeats the test to choose the reconnect message.
        if (isLostConnection(*d)) return ExceptionFamily::Other;
        // Interbase is given only when some code of the error has a text, which is what lets
        // MostraErroInterbase show a box. A database error with unknown codes is handled by its
        // text under Other.
        return tableCodeOf(*d) ? ExceptionFamily::Interbase : ExceptionFamily::Other;
    }
    if (dynamic_cast<const DatabaseError*>(&E)) return ExceptionFamily::Database;
    if (auto* d = dynamic_cast<const ds::DatasetError*>(&E)) return datasetFamily(*d);
    // std::invalid_argument is included because standard conversions such as std::stoi raise it
    // for text that holds no number.
    if (dynamic_cast<const ConversionError*>(&E) || dynamic_cast<const std::invalid_argument*>(&E))
        return ExceptionFamily::Conversion;
    // None of the built-in tests gives AccessViolation; that family can come only from a
    // registered classifier.
    return ExceptionFamily::Other;
}

// One set of hooks for the whole program, returned by reference so that start-up code and tests
// can replace individual members. The defaults are installed once, on the first call.
ErrorServices& ServicosErro() {
    static ErrorServices services = [] {
        ErrorServices s;
        // The default quit and event hooks do nothing without a Qt application object, so the
        // handler can also run in a tool or test that has none.
        s.terminateApplication = [] {
            if (QCoreApplication::instance()) QCoreApplication::quit();
        };
        s.processEvents = [] {
            if (QCoreApplication::instance()) QCoreApplication::processEvents();
        };
        s.debuggerAttached = defaultDebuggerAttached;
        return s;
    }();
    return services;
}

// Picks the rules by family and shows the result. The whole body is inside the try, so a failing
// classifier, hook or dialog ends the handling quietly instead of raising a second error out of
// the handler.
void AppException(const std::exception& E) {
    try {
        const QString m = messageOf(E);
        switch (FamiliaDaExcecao(E)) {
            case ExceptionFamily::Interbase:
                // The cast is checked because a registered classifier may assign this family to a
                // type that is not a DbError. Such an exception shows nothing.
                if (auto* d = dynamic_cast<const db::DbError*>(&E)) MostraErroInterbase(*d);
                return;
            case ExceptionFamily::Database:
                databaseRules(m);
                return;
            case ExceptionFamily::Conversion:
                info(kAtencao, QStringLiteral("Data ou Número Inválido.") + CR +
                                   QStringLiteral(" Verifique se os dados digitados estão dentro da faixa "
                                                  "permitida! O seguinte Erro Ocorreu:") +
                                   m);
                return;
            case ExceptionFamily::AccessViolation:
                // This message appears only while a debugger is attached; otherwise the exception
                // ends here without a box. An empty hook counts as not attached.
                if (ServicosErro().debuggerAttached && ServicosErro().debuggerAttached())
                    info(kAtencao,
                         QStringLiteral("Erro de violação de compartilhamento de Memória.") + CR +
                             QStringLiteral("Erro interno da aplicação.Anote o módulo que você está "
                                            "operando") +
                             CR + QStringLiteral(" e contate seu representante...") + CR + CR + m);
                return;
            case ExceptionFamily::Other:
                // Tested again by code, because otherRules recognises a lost connection only by
                // its English phrase. A message such as "connection shutdown" would otherwise get
                // the general box and no reconnect.
                if (auto* d = dynamic_cast<const db::DbError*>(&E); d && isLostConnection(*d))
                    lostConnection(m);
                else
                    otherRules(m);
                return;
        }
    } catch (...) {
        // The handler itself never raises.
    }
}

// For something thrown that is not a std::exception: it has no text to read, so the general box is
// shown without details.
void AppExceptionDesconhecida() {
    try {
        otherRules(QString());
    } catch (...) {
    }
}

// Runs one delivery and keeps its exceptions from reaching the caller. The result of `deliver` is
// passed on unchanged; after a handled exception the answer is true, so the caller treats the
// event as dealt with.
bool EntregaComTratamento(const std::function<bool()>& deliver) {
    try {
        return deliver();
    } catch (const std::exception& e) {
        AppException(e);
    } catch (...) {
        AppExceptionDesconhecida();
    }
    return true;
}

// The table of texts by database code. Some entries append `message` and the others ignore it, so
// a caller passing an empty text gets the fixed words alone. The entries 335544451 and 335544466
// must stay: TrataErro and MotivoRecusa dereference their results without checking.
std::optional<QString> TextoErroInterbase(long long code, const QString& message) {
    switch (code) {
        case 335544321:
            return QStringLiteral("Expressão numérica inválida ou string truncada. Contate Suporte");
        case 335544324:
            return QStringLiteral("Endereço inválido para o Banco de dados. Conexão não está Ativa") +
                   message;
        case 335544346:
            return QStringLiteral("Tabelas de Sistema Corrompidas");
        case 335544363:
            return QStringLiteral("Operação inválida. Transação inválida ou Nula. Reinicie o Computador ");
        case 335544375:
            return QStringLiteral("O Serviço do Interbase está desligado.") + CR +
                   QStringLiteral("Causas prováveis:") + CR +
                   QStringLiteral("(*) O Interbase Server não foi instalado") + CR +
                   QStringLiteral("(*) O Interbase Server foi desinstalado do Servidor") + CR +
                   QStringLiteral(
                       "(*) O Serviço do Interbase Server não está sendo ativado na inicalização do "
                       "Windows") +
                   CR +
                   QStringLiteral("digite CTRL+ALT+DEL Verifique se o serviço INTERBASE SERVER está ativo");
        case 335544402:
        case 335544415:
            return QStringLiteral("Internal ERROR. ") + message;
        case 335544404:
            return QStringLiteral("Foi detecado corrupção no Banco de Dados.") + CR +
                   QStringLiteral(" Anote o módulo que está operando e contate ") +
                   QStringLiteral("o suporte técnico do sistema.");
        case 335544451:
            return QStringLiteral("A atualização atual conflita com outro processo na rede") + CR +
                   QStringLiteral("O Registro pode estar sendo atualizado por outro Usuário");
        case 335544466:
            return QStringLiteral("Este registro não pode ser excluído porque") + CR +
                   QStringLiteral("Existem outros que dependem dele e que não foram excluídos");
        case 335544472:
            return QStringLiteral(
                       "Você não tem Acesso ao Banco de Dados. Erro de Acesso, contate o Administrador") +
                   message;
        case 335544517:
            return QStringLiteral("Exceção encontrata no banco de dados. ") + message;
        case 335544531:
            return QStringLiteral("Voce não pode entrar com um Registro NULO.");
        case 335544665:
            return QStringLiteral("Chave Primária já existente. Regitro não pode ser duplicado");
        case 335544676:
            return QStringLiteral("Falta de Memória no Servidor Interbase");
        case 335544706:
            return QStringLiteral("O Nome do Servidor não foi Encontrado ") + message;
        case 335544721:
            return QStringLiteral("O servidor de rede selecionado no Brelvan não foi encontrado ") + message;
        case 335544722:
            return QStringLiteral("Erro na Conexão de Rede Local ") + message;
        case 335544726:
            return QStringLiteral("Erro Lendo dados da Conexão. Contate o Adminstrador da Rede");
        case 335544741:
            return QStringLiteral("Base de Dados está fora do ar. Favor entrar") + CR +
                   QStringLiteral("em contato com o responsável pela rede na ") + CR +
                   QStringLiteral("localidade selecionada ou tente mais tarde.");
        case 335544751:
            return QStringLiteral(
                "O Protocolo de Rede informado na Conexão com o servidor Interbase é Inválido");
        case 335544753:
            return QStringLiteral("Usuário Já Existente no Interbase");
        case 335544754:
            return QStringLiteral("Erro Adicionando Usuário");
        case 335544755:
            return QStringLiteral("Erro Modificando dados do Usuário");
        case 335544756:
            return QStringLiteral("Erro deletando Usuário do Servidor Interbase");
        // An empty result, rather than a default text, is what lets tableCodeOf go on to the next
        // code and MotivoRecusa fall back to its own wording.
        default:
            return std::nullopt;
    }
}

// Returns false without a box when no code of the error has a text. The code may come from deeper
// in the status vector, but the message passed along is that of the whole error.
bool MostraErroInterbase(const db::DbError& E) {
    const long long code = tableCodeOf(E);
    if (!code) return false;
    // The dereference relies on tableCodeOf returning only 0 or a code that the table words.
    info(kAtencao, *TextoErroInterbase(code, E.message()));
    return true;
}

// Posicao counts from 1. It returns the text from there up to and including the next double quote,
// on a new line: position 2 of "FK_CLI" (quotes included) gives FK_CLI followed by its closing
// quote. Without a quote the rest of the message is taken, and positions below 1 are treated as 1.
QString Extrai_Restricao(int Posicao, const QString& Mensagem) {
    const qsizetype from = std::max(0, Posicao - 1);
    const qsizetype quote = Mensagem.indexOf(DQ, from);
    return LF + (quote < 0 ? Mensagem.mid(from) : Mensagem.mid(from, quote - from + 1));
}

namespace {

// Reads VALOR from the first row and ignores further ones; no row gives an empty text, the same as
// a blank value. The statement is closed before returning because the caller runs another one and
// then disconnects.
QString trimmedValueOf(db::Connection& c, const QString& sql) {
    auto s = c.prepare(sql);
    s->execute();
    const QString value = s->next() ? s->value(QStringLiteral("VALOR")).toString().trimmed() : QString();
    s->close();
    return value;
}

// Shown: a box was displayed. Silent: the rule ran but does not apply. Failed: it could not be
// checked. TrataErro compares only with Shown, so after the other two the error can still reach a
// later rule or the general box.
enum class RuleOutcome { Shown, Silent, Failed };

// Rule on the unique detail key of payment discounts. The message applies when the suite is
// set to control the discount balance by the revenue item's detail: RECEITA_DETALHE and
// CTA_PAG_DESCO both "S".
RuleOutcome discountDetailRule(const QString& mensagem) {
    try {
        // Both an empty hook and a null connection mean the settings cannot be read, so the rule
        // reports Failed and leaves the error to the remaining rules.
        if (!ServicosErro().privateConnection) return RuleOutcome::Failed;
        std::unique_ptr<db::Connection> c = ServicosErro().privateConnection();
        if (!c) return RuleOutcome::Failed;
        const QString base =
            QStringLiteral("SELECT A.* FROM CONFIG_VENK A WHERE A.modulo = 'CONTAS' AND A.parametro = '%1' ");
        // The two parameters differ only in the name put into the query. A missing row reads as
        // empty, which counts as not "S".
        const QString receitaDetalhe = trimmedValueOf(*c, base.arg(QStringLiteral("RECEITA_DETALHE")));
        const QString ctaPagDesco = trimmedValueOf(*c, base.arg(QStringLiteral("CTA_PAG_DESCO")));
        processEvents();
        bool spoke = false;
        if (receitaDetalhe.toUpper() == QLatin1String("S") && ctaPagDesco.toUpper() == QLatin1String("S")) {
            box(kAtencao,
                QStringLiteral("Violação de Chave Única de Detalhamento ao inserir descontos de pagamento!") +
                    CR + CR +
                    QStringLiteral(
                        "Conforme parametrizado, o sistema está controlando o saldo financeiro do desconto "
                        "pelo Detalhamento da Ficha de Receita. ") +
                    CR + CR +
                    QStringLiteral(
                        "Verifique se existe Detalhamento da Conta Corrente igual o Detalhamento da Ficha de "
                        "Receita. ") +
                    CR + CR +
                    QStringLiteral(
                        "OBS: Esta verificação ocorre independente do Detalhamento da Conta Corrente "
                        "possuir data de encerramento. ") +
                    CR + CR + QStringLiteral("Descrição do problema: ") + CR + mensagem,
                ui::DlgType::Warning);
            spoke = true;
        }
        c->disconnect();
        return spoke ? RuleOutcome::Shown : RuleOutcome::Silent;
    } catch (...) {
        return RuleOutcome::Failed;
    }
}

// Shows a box whether or not the database is blocked: with the block's owner and message when
// BLOQBANCO is "S", otherwise with the plain error. Both paths therefore return Shown.
RuleOutcome blockedDatabaseRule(const QString& mensagem) {
    try {
        if (!ServicosErro().privateConnection) return RuleOutcome::Failed;
        std::unique_ptr<db::Connection> c = ServicosErro().privateConnection();
        if (!c) return RuleOutcome::Failed;
        auto s = c->prepare(QStringLiteral("SELECT BLOQBANCO, BLOQNOME, BLOQMSG FROM CADCLI"));
        s->execute();
        QString bloqBanco, bloqNome, bloqMsg;
        if (s->next()) {
            // Values are read by position, so this order must follow the column list of the
            // SELECT. With no row the three stay empty and the plain error is shown.
            bloqBanco = s->value(0).toString();
            bloqNome = s->value(1).toString();
            bloqMsg = s->value(2).toString();
        }
        s->close();
        processEvents();
        if (bloqBanco == QLatin1String("S"))
            box(kErro,
                QStringLiteral("Atenção!!! ") + CR + CR +
                    QStringLiteral("Operação não permitida, banco de dados bloqueado para manutenção!") + CR +
                    CR + QStringLiteral("A Operação será cancelada.") + CR + CR +
                    QStringLiteral("Usuário responsável pelo bloqueio: ") + bloqNome + CR +
                    QStringLiteral("Mensagem do usuário: ") + bloqMsg + CR + CR + QStringLiteral("Erro:") +
                    mensagem,
                ui::DlgType::Error);
        else
            box(kErro, mensagem, ui::DlgType::Error);
        // The statement is destroyed before the connection it was prepared on is closed.
        s.reset();
        c->disconnect();
        return RuleOutcome::Shown;
    } catch (...) {
        return RuleOutcome::Failed;
    }
}

void errorBox(const QString& text) {
    processEvents();
    box(kErro, text, ui::DlgType::Error);
}

}  // namespace

// Shows the boxes for an error known only by its text. Most rules are separate `if` blocks, so a
// message can match several and show a box for each; `spoke` records whether one has been shown,
// to hold back the general box at the end.
bool TrataErro(const QString& Mensagem) {
    const QString U = upperAscii(Mensagem);
    const QString atencao = QStringLiteral("Atenção!!! ") + CR + CR;
    bool spoke = false;

    // All four fragments must be present, since any of them alone could belong to a different
    // constraint.
    if (U.contains(QLatin1String("UNQ1_DESCON_DETALHE")) &&
        U.contains(QLatin1String("_RECEIT_DESCON_DETALHE")) && U.contains(QLatin1String("_DESCSUB")) &&
        U.contains(QLatin1String("_SUBORD")))
        spoke = discountDetailRule(Mensagem) == RuleOutcome::Shown;

    // Firebird words a lock conflict (another workstation saved the row first) as a deadlock:
    // that one is told as the conflict it is, and the program goes on so the user can retry.
    if (U.contains(QLatin1String("UPDATE CONFLICTS WITH CONCURRENT UPDATE"))) {
        processEvents();
        box(kAtencao, *TextoErroInterbase(335544451, {}), ui::DlgType::Warning);
        spoke = true;
    } else if (U.contains(QLatin1String("DEADLOCK"))) {
        processEvents();
        box(kAtencao,
            QStringLiteral("Ocorreram Problemas e o sistema será finalizado!") + CR + CR +
                QStringLiteral(
                    "Tente novamente! Se persistir o problema entre em contato com seu representante ou "
                    "suporte técnico, informando o problema abaixo.") +
                CR + CR + QStringLiteral("Descrição do problema: ") + CR + Mensagem,
            ui::DlgType::Warning);
        spoke = true;
        // This only asks for termination through the hook. Control comes back here, so the
        // remaining rules still run on the same message.
        if (ServicosErro().terminateApplication) ServicosErro().terminateApplication();
    }
    // The position found in `U` is valid in `Mensagem` because upperAscii keeps the length. One is
    // added because Extrai_Restricao counts from 1; the constraint name is thus shown in its
    // original case.
    if (const qsizetype p = U.indexOf(QLatin1String("VALOR_MENOR_ANULADO")); p >= 0) {
        errorBox(atencao +
                 QStringLiteral(
                     "Erro de checagem! Com essa alteração o valor poderá ficar negativo devido já existir "
                     "uma anulação! ") +
                 CR + QStringLiteral("A Operação será cancelada.") + CR + CR + QStringLiteral(" Checagem:") +
                 Extrai_Restricao(int(p) + 1, Mensagem));
        spoke = true;
    }
    // Recognises the constraint by the "FK_" in its name, not by the database's wording. The first
    // occurrence is the one shown.
    if (const qsizetype p = U.indexOf(QLatin1String("FK_")); p >= 0) {
        errorBox(
            atencao +
            QStringLiteral("Existem Registros que dependem do Registro que você está tentando alterar ou "
                           "excluir...") +
            CR + QStringLiteral("A Operação será cancelada.") + CR + CR +
            QStringLiteral(" Erro de chave estrangeira:") + Extrai_Restricao(int(p) + 1, Mensagem));
        spoke = true;
    }
    if (U.contains(QLatin1String("UNIQUE INDEX")) || U.contains(QLatin1String("PK_"))) {
        errorBox(atencao + QStringLiteral("Violação de Chave Primária! Registro já Existe...") + CR + CR +
                 QStringLiteral("A Operação será cancelada.") + CR + U);
        spoke = true;
    }
    if (U.contains(QLatin1String("MUST HAVE A VALUE"))) {
        errorBox(atencao + QStringLiteral("Campo de Preenchimento Obrigatório!!!") + CR + CR +
                 QStringLiteral("Favor Informar um Valor"));
        spoke = true;
    }
    if (U.contains(QLatin1String("COLUMN UNKNOWN"))) {
        errorBox(atencao + QStringLiteral("Campo não encontrado na Tabela do Banco de Dados...") + CR +
                 QStringLiteral("Efetuar Atualização do QUORIN...") + CR + CR +
                 QStringLiteral("Pode ser Necessário Atualizar o Banco do Exercicio Anterior") + CR + CR +
                 QStringLiteral("Erro Campo Não Encontrado:") + U);
        spoke = true;
    }
    // The accented letters are lower case on purpose: upperAscii leaves them alone, so "Operação
    // não" arrives as "OPERAçãO NãO". Writing these phrases fully in capitals would stop them from
    // matching lower-case originals.
    if (U.contains(QStringLiteral("OPERAçãO NãO PERMITIDA, BANCO DE DADOS BLOQUEADO!")) ||
        U.contains(QStringLiteral("FALHA CATASTRóFICA"))) {
        // A failure of the rule's own database work is swallowed and clears the flag.
        processEvents();
        spoke = blockedDatabaseRule(Mensagem) == RuleOutcome::Shown;
    }
    // The dataset provider's own refusals (a row changed by another workstation since it was read),
    // in the user's words rather than its English.
    const QString propria = Mensagem.trimmed();
    // Asked only when nothing has been shown yet. The code 0 says there is no database code, so
    // MotivoRecusa decides by the text, and it has a rule for each of these two messages.
    if (!spoke && (propria == QLatin1String("Record not found or changed by another user") ||
                   propria.startsWith(QLatin1String("Too many records changed: ")))) {
        errorBox(QStringLiteral("Ocorreram Problemas...") + CR + MotivoRecusa(0, propria));
        spoke = true;
    }
    // The last resort is the raw message. After this block a box has been shown in every case, so
    // the function returns true whenever it returns normally.
    if (!spoke) {
        errorBox(QStringLiteral("Ocorreram Problemas...") + CR + Mensagem);
        spoke = true;
    }
    return spoke;
}

namespace {

// The database's lines of a refusal, without the command the database layer puts before them.
QString linhasDoBanco(const QString& mensagem) {
    // After one of the two headings, the next line is taken to be the SQL command, and both are
    // dropped: heading, command, "violation of ..." leaves only "violation of ...". Messages
    // without a heading are kept whole, apart from trimming.
    QStringList linhas = mensagem.split(LF);
    if (linhas.size() >= 2 && (linhas[0] == QLatin1String("Erro ao executar o comando SQL:") ||
                               linhas[0] == QLatin1String("Erro ao preparar o comando SQL:")))
        linhas = linhas.mid(2);
    return linhas.join(LF).trimmed();
}

// `rotulo` may be an empty function, and it may return blank for a column it does not know; either
// way the column's own name is used.
QString nomeDaColuna(const QString& coluna, const std::function<QString(const QString&)>& rotulo) {
    const QString r = rotulo ? rotulo(coluna) : QString();
    return r.trimmed().isEmpty() ? coluna : r.trimmed();
}

// "Problematic key value is ("A" = 1, "B" = 'X')": the values, each column by its label.
QString valoresDaChave(const QString& linhas, const std::function<QString(const QString&)>& rotulo) {
    const QString marca = QStringLiteral("Problematic key value is (");
    const qsizetype p = linhas.indexOf(marca);
    if (p < 0) return {};
    // Only the line with the marker is used. One closing parenthesis is removed from its end, so
    // parentheses inside a value are kept.
    QString valores = upToLineEnd(linhas, p + marca.size()).trimmed();
    if (valores.endsWith(QLatin1Char(')'))) valores.chop(1);
    static const QRegularExpression coluna(QStringLiteral("\"([^\"]+)\" = "));
    QString r;
    // `de` marks the end of the previous match. The text between matches holds the values and
    // separators and is copied unchanged. With the label Código for COD, the text "COD" = 1,
    // "NOME" = 'X' becomes Código = 1, NOME = 'X'.
    qsizetype de = 0;
    for (auto it = coluna.globalMatch(valores); it.hasNext();) {
        const auto m = it.next();
        r += valores.mid(de, m.capturedStart() - de) + nomeDaColuna(m.captured(1), rotulo) +
             QStringLiteral(" = ");
        de = m.capturedEnd();
    }
    // The value after the last column lies beyond the last match and is added here. When no column
    // matches, this returns the whole text as it was.
    return r + valores.mid(de);
}

// Puts a blank line between the reason and the database's own words; without a detail the reason
// stands alone.
QString comDetalhe(const QString& motivo, const QString& detalhe) {
    return detalhe.isEmpty() ? motivo : motivo + LF + LF + detalhe;
}

}  // namespace

// Words why a save was refused, without showing anything. Rules that recognise the text come
// first, several of them also accepting a code, because the text can name the column and values.
// The table by code is consulted only after them. `rotulo` translates column names into screen
// labels and may be left empty.
QString MotivoRecusa(long long codigo, const QString& mensagem,
                     const std::function<QString(const QString& coluna)>& rotulo) {
    const QString linhas = linhasDoBanco(mensagem);
    // The upper-cased copy serves only for phrase tests. Names and values are taken from `linhas`,
    // so they keep their case.
    const QString u = linhas.toUpper();

    // The provider's and the dataset's own refusals: the reason alone, their English adds nothing.
    if (linhas == QLatin1String("Record not found or changed by another user"))
        return QStringLiteral(
            "O registro foi alterado ou excluído por outro usuário depois de lido. "
            "Leia-o de novo (feche e abra a tela) e refaça a alteração.");
    // The count is the last word of the message: "Too many records changed: 3" gives 3.
    if (linhas.startsWith(QLatin1String("Too many records changed: ")))
        return QStringLiteral(
                   "Há %1 registros diferentes com os dados deste, e só um deveria ser "
                   "alterado. Verifique os registros repetidos e torne-os diferentes antes.")
            .arg(linhas.section(QLatin1Char(' '), -1));
    // The two patterns are anchored at the end of the text, so they match the dataset's own short
    // messages and not the same words followed by more database lines. Only the column name is
    // taken and replaced by its label.
    static const QRegularExpression deveTerValor(QStringLiteral("Field '([^']+)' must have a value$"));
    if (const auto m = deveTerValor.match(linhas); m.hasMatch())
        return QStringLiteral("O campo ") + nomeDaColuna(m.captured(1), rotulo) +
               QStringLiteral(" deve ser preenchido.");
    static const QRegularExpression valorRequerido(QStringLiteral("Field value required\\. Field: (\\S+)$"));
    if (const auto m = valorRequerido.match(linhas); m.hasMatch())
        return QStringLiteral("O campo ") + nomeDaColuna(m.captured(1), rotulo) +
               QStringLiteral(" deve ser preenchido.");

    // Either the phrase or the code is enough. The text comes from the same table entry TrataErro
    // uses, so both describe a conflict alike.
    if (u.contains(QLatin1String("UPDATE CONFLICTS WITH CONCURRENT UPDATE")) || codigo == 335544451)
        return *TextoErroInterbase(335544451, {});

    // The code 335544349 has no entry in TextoErroInterbase, so without this rule an error known
    // only by that code would end in the general refusal text.
    if (u.contains(QLatin1String("VIOLATION OF PRIMARY OR UNIQUE KEY CONSTRAINT")) ||
        u.contains(QLatin1String("ATTEMPT TO STORE DUPLICATE VALUE")) || codigo == 335544665 ||
        codigo == 335544349) {
        // When the message names the key, the values go in parentheses, as in "(Código = 1)";
        // otherwise the sentence is built without them.
        const QString valores = valoresDaChave(linhas, rotulo);
        return comDetalhe(
            QStringLiteral("Já existe um registro com estes dados") +
                (valores.isEmpty() ? QString() : QStringLiteral(" (") + valores + QLatin1Char(')')) +
                QStringLiteral(". Altere-o e grave de novo."),
            linhas);
    }

    // A foreign key fails in two directions. If the referenced row is missing, the user must
    // choose another value; in the other case rows still depend on this record, and the table's
    // text for 335544466 explains it.
    if (u.contains(QLatin1String("VIOLATION OF FOREIGN KEY CONSTRAINT")) || codigo == 335544466) {
        if (u.contains(QLatin1String("REFERENCE TARGET DOES NOT EXIST"))) {
            const QString valores = valoresDaChave(linhas, rotulo);
            return comDetalhe(
                QStringLiteral("O valor informado") +
                    (valores.isEmpty() ? QString() : QStringLiteral(" (") + valores + QLatin1Char(')')) +
                    QStringLiteral(" não está cadastrado. Escolha um valor cadastrado e grave de novo."),
                linhas);
        }
        return comDetalhe(*TextoErroInterbase(335544466, {}), linhas);
    }

    // The table name before the column is optional, as are the quotes. From column
    // "CLIENTE"."NOME", value "*** null ***" the captures are NOME and *** null ***. The value
    // runs to the last quote on its line, so quotes typed inside it are kept.
    static const QRegularExpression validacao(
        QStringLiteral("validation error for column (?:\"?[^\".,]*\"?\\.)?\"?([^\",]+)\"?, value \"(.*)\""));
    if (const auto m = validacao.match(linhas); m.hasMatch()) {
        const QString campo = nomeDaColuna(m.captured(1), rotulo);
        // This marker stands for a missing value, so the user is asked to fill the field instead
        // of being shown the marker as something typed.
        if (m.captured(2) == QLatin1String("*** null ***"))
            return comDetalhe(QStringLiteral("O campo ") + campo + QStringLiteral(" deve ser preenchido."),
                              linhas);
        return comDetalhe(QStringLiteral("O valor \"") + m.captured(2) +
                              QStringLiteral("\" não é aceito no campo ") + campo +
                              QStringLiteral(". Corrija-o e grave de novo."),
                          linhas);
    }

    if (u.contains(QLatin1String("STRING RIGHT TRUNCATION"))) {
        // "expected length 10, actual 14" adds "(até 10 caracteres; foram digitados 14)". When the
        // lengths are not in the message, the sentence is complete without that part.
        static const QRegularExpression tamanhos(QStringLiteral("expected length (\\d+), actual (\\d+)"));
        const auto m = tamanhos.match(linhas);
        return comDetalhe(QStringLiteral("Um texto é mais longo do que o campo guarda") +
                              (m.hasMatch() ? QStringLiteral(" (até %1 caracteres; foram digitados %2)")
                                                  .arg(m.captured(1), m.captured(2))
                                            : QString()) +
                              QStringLiteral(". Encurte-o e grave de novo."),
                          linhas);
    }
    if (u.contains(QLatin1String("NUMERIC VALUE IS OUT OF RANGE")) ||
        u.contains(QLatin1String("NUMERIC OVERFLOW")))
        return comDetalhe(
            QStringLiteral("Um número é maior do que o campo guarda. Corrija-o e grave de novo."), linhas);

    static const QRegularExpression checagem(
        QStringLiteral("Operation violates CHECK constraint (\\S+) on view or table (\\S+)"));
    // Names the rule and the table exactly as the database does; neither passes through `rotulo`,
    // which is for columns.
    if (const auto m = checagem.match(linhas); m.hasMatch())
        return comDetalhe(QStringLiteral("Os dados não atendem à regra ") + m.captured(1) +
                              QStringLiteral(" da tabela ") + m.captured(2) +
                              QStringLiteral(". Corrija-os e grave de novo."),
                          linhas);

    if (codigo == 335544517) {
        // "exception N", the exception's name, its text, then where it was raised.
        QStringList texto;
        // With the lines "exception 7", "EX_SALDO", "Saldo insuficiente" and "At procedure ...",
        // the loop starts at the third, skips the "At " line and gives "Saldo insuficiente". The
        // full lines still follow as the detail. If no text remains, the table entry for this code
        // is used further down.
        const QStringList l = linhas.split(LF);
        for (int i = 2; i < l.size(); ++i)
            if (!l[i].startsWith(QLatin1String("At ")) && !l[i].trimmed().isEmpty()) texto << l[i].trimmed();
        if (!texto.isEmpty()) return comDetalhe(texto.join(LF), linhas);
    }

    // A refusal of the database layer is told in the user's words already.
    if (codigo == 0 && !linhas.isEmpty()) return linhas;
    // The table is asked with an empty message because the database's lines are added as the
    // detail; passing them here would show them twice for the entries that append it.
    if (const auto t = TextoErroInterbase(codigo, {})) return comDetalhe(*t, linhas);
    // Reached when neither the text nor the code is known, or when there is no code and no text;
    // in the latter case the reason appears without a detail.
    return comDetalhe(QStringLiteral("O banco de dados recusou a gravação."), linhas);
}

// Chooses how to read the exception. A dataset error that knows its field builds its own message
// around the label, so it must be tested before falling back to text. A database error passes its
// code along; anything else, other dataset errors included, is judged by its text with code 0.
QString MotivoRecusa(const std::exception& erro, const std::function<QString(const QString& coluna)>& rotulo) {
    if (const auto* d = dynamic_cast<const ds::DatasetError*>(&erro); d && d->hasFieldProblem())
        return d->problemMessage(nomeDaColuna(d->problemField(), rotulo));
    if (const auto* d = dynamic_cast<const db::DbError*>(&erro)) return MotivoRecusa(d->iscCode(), d->message(), rotulo);
    return MotivoRecusa(0, QString::fromUtf8(erro.what()), rotulo);
}
