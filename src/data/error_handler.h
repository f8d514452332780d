#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace db {
class Connection;
class DbError;
}  // namespace db

// Errors of the dataset family (client datasets, fields, providers). Their English messages are
// the ones the global handler recognises ("Field 'X' must have a value", "Key violation", ...).
class DatabaseError : public std::runtime_error {
  public:
    explicit DatabaseError(const QString& message);
    const QString& message() const { return message_; }

  private:
    QString message_;
};

// Which group of rules of AppException an exception falls under:
//   Interbase   db::DbError whose ISC code (the primary one, else the first later code of its
//               status vector) is in the code table of MostraErroInterbase, unless it tells
//               of a lost connection (the text "UNABLE TO COMPLETE", or the network codes
//               335544721, 335544726, 335544727, 335544741 and the server's "connection
//               shutdown" 335544856): that one shows "FALHA DE CONEXÃO" and reconnects,
//               whatever the table says for its code;
//   Database    DatabaseError, ds::DatasetError (the client datasets, fields and providers)
//               and the types registered with RegistraFamiliaExcecao;
//   Conversion  ConversionError, std::invalid_argument (texts that are no number or date) and
//               the ds::DatasetError of an integer or time text that does not convert;
//   AccessViolation  only through RegistraFamiliaExcecao (a crash is no C++ exception);
//   Other       everything else, db::DbError included (unknown table and column, lost
//               connection, the generic message): no database error ends without a message.
enum class ExceptionFamily { Interbase, Database, Conversion, AccessViolation, Other };

using ExceptionClassifier = std::function<std::optional<ExceptionFamily>(const std::exception&)>;
// Adds a classifier that is asked before the built-in rules.
void RegistraFamiliaExcecao(ExceptionClassifier classifier);
ExceptionFamily FamiliaDaExcecao(const std::exception& E);

// What the handlers need from the program. Set once at start-up; tests set their own.
struct ErrorServices {
    // A new connection of its own to the fiscal year's database, connected (TrataErro rules on
    // the discount detail and on a blocked database). Unset: those rules stay silent.
    std::function<std::unique_ptr<db::Connection>()> privateConnection;
    // The shared connection of the data module, reopened on a lost connection.
    db::Connection* connection = nullptr;
    // Ends the application after a deadlock (default: QCoreApplication::quit).
    std::function<void()> terminateApplication;
    // Lets pending window messages run (default: QCoreApplication::processEvents).
    std::function<void()> processEvents;
    // Whether a debugger is attached (default: TracerPid of /proc/self/status).
    std::function<bool()> debuggerAttached;
};
ErrorServices& ServicosErro();

// The application's exception event: shows at most one message for E and returns; never
// raises. The text of a box is the one its rule gives (CR and LF as in the messages).
void AppException(const std::exception& E);
// An exception that is not a std::exception.
void AppExceptionDesconhecida();
// Runs `deliver` (QApplication::notify) and hands any exception that escapes to AppException;
// the event then counts as handled.
bool EntregaComTratamento(const std::function<bool()>& deliver);

// Whether E tells that the connection to the database was lost (network codes, "Unable to
// complete network request"): AppException shows "FALHA DE CONEXÃO" for it and reconnects.
bool ConexaoPerdida(const db::DbError& E);

// The message of the ISC code table for E's code; false (and nothing shown) for other codes.
bool MostraErroInterbase(const db::DbError& E);
// The text of the code table for `code` with `message` appended where the table says so;
// nullopt for a code outside the table.
std::optional<QString> TextoErroInterbase(long long code, const QString& message);

// Explains a failed database operation from its text: every rule that matches shows its box.
// Returns true.
bool TrataErro(const QString& Mensagem);

// LF followed by the characters of Mensagem from Posicao (1-based) up to and including the
// first double quote after it, or up to the end: the constraint name as Firebird quotes it.
QString Extrai_Restricao(int Posicao, const QString& Mensagem);

// The reason of a save or deletion the database (or the dataset provider) refused, in the user's
// words: what is wrong and what to change, then, after a blank line, the database's own lines when
// they add to it (never the SQL command). `codigo` is the primary ISC code (0 for a refusal of the
// database layer, whose Portuguese text is the reason itself); `rotulo` names a column of the table
// as the screen shows it (unset or empty: the column's name). The reason is the row's alone: what
// became of the other rows of the same save is for the caller to tell.
QString MotivoRecusa(long long codigo, const QString& mensagem,
                     const std::function<QString(const QString& coluna)>& rotulo = {});
// The same for a refusal raised as an exception: a value a field of a dataset refuses is told
// naming the field (`O campo "Valor" não aceita ...`), a database error as above.
QString MotivoRecusa(const std::exception& erro,
                     const std::function<QString(const QString& coluna)>& rotulo = {});
