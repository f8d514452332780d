#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace db {

// ISC codes that callers test for.
namespace isc {
constexpr std::intptr_t arith_except = 335544321;  // numeric overflow / string truncation
constexpr std::intptr_t bad_db_format = 335544323;
constexpr std::intptr_t bad_db_handle = 335544324;
constexpr std::intptr_t io_error = 335544344;
constexpr std::intptr_t deadlock = 335544336;
constexpr std::intptr_t lock_conflict = 335544345;
constexpr std::intptr_t foreign_key = 335544466;
constexpr std::intptr_t except = 335544517;
constexpr std::intptr_t unique_key_violation = 335544665;
constexpr std::intptr_t network_error = 335544721;
constexpr std::intptr_t net_read_err = 335544726;
constexpr std::intptr_t net_write_err = 335544727;
constexpr std::intptr_t network_lost = 335544722;
constexpr std::intptr_t lost_db_connection = 335544741;
constexpr std::intptr_t no_dup = 335544349;
constexpr std::intptr_t not_valid = 335544347;
constexpr std::intptr_t dsql_error = 335544569;
constexpr std::intptr_t already_opened = 335545107;  // by another program's embedded engine
}  // namespace isc

// Every failure of the database layer. Errors that come from Firebird keep the whole status
// vector: its primary ISC code, SQLCODE, SQLSTATE and the interpreted lines joined with LF,
// exactly as Firebird writes them. Errors found by the layer itself (bad SQL text, wrong
// parameters, closed connection) have ISC code 0 and a Portuguese message.
class DbError : public std::runtime_error {
  public:
    explicit DbError(const QString& message, std::intptr_t iscCode = 0, int sqlCode = 0,
                     const QString& sqlState = {}, std::vector<std::intptr_t> status = {});

    // Builds the error from a Firebird status vector (as returned by IStatus::getErrors()).
    static DbError fromStatus(const std::intptr_t* vector);

    const QString& message() const { return message_; }
    std::intptr_t iscCode() const { return iscCode_; }
    int sqlCode() const { return sqlCode_; }
    const QString& sqlState() const { return sqlState_; }
    // Tags and numbers of the status vector (text arguments kept as their tag and 0).
    const std::vector<std::intptr_t>& statusVector() const { return status_; }
    // True when `code` is the primary code or any later ISC code of the vector.
    bool hasCode(std::intptr_t code) const;
    // The operating system's error number that the vector carries (a file the engine could not
    // open, ...), 0 when it has none; `windows` tells whether it is a Windows error code.
    long systemError(bool* windows = nullptr) const;
    // That error in the user's words ("o arquivo não existe"); empty when it has no words of its own.
    QString systemReason() const;

    // The same error with `context` put before the message (on its own line).
    DbError withContext(const QString& context) const;

  private:
    QString message_;
    std::intptr_t iscCode_;
    int sqlCode_;
    QString sqlState_;
    std::vector<std::intptr_t> status_;
};

}  // namespace db
