/*
 * Turns a Firebird status vector into an exception that owns its data, and answers questions about
 * it afterwards. fromStatus() copies the vector as pairs of tag and value and has the client
 * library write the message. hasCode() and systemError() later walk that copy two slots at a time,
 * and systemReason() puts the system error into Portuguese words.
 */
#include "db_error.h"

#include "fb_api.h"
#include "win1252.h"

#include <cerrno>
#include <cstring>

#include <QStringList>

namespace db {

DbError::DbError(const QString& message, std::intptr_t iscCode, int sqlCode, const QString& sqlState,
                 std::vector<std::intptr_t> status)
    : std::runtime_error(message.toStdString()),
      message_(message),
      iscCode_(iscCode),
      sqlCode_(sqlCode),
      sqlState_(sqlState),
      status_(std::move(status)) {}

DbError DbError::fromStatus(const std::intptr_t* vector) {
    std::vector<std::intptr_t> copy;
    std::intptr_t primary = 0;
    if (vector) {
        // Keep the clusters' tags and numbers; text arguments point into the original
        // vector, which dies with its status, so only their tag stays (value 0).
        const std::intptr_t* p = vector;
        // Whatever its length, each cluster becomes exactly two slots: {isc_arg_cstring, length,
        // pointer} is stored as {isc_arg_cstring, 0}. The methods that step through status_ by 2
        // depend on this.
        while (*p != isc_arg_end) {
            const std::intptr_t tag = *p++;
            const bool text = tag == isc_arg_string || tag == isc_arg_interpreted ||
                              tag == isc_arg_sql_state || tag == isc_arg_cstring;
            if (tag == isc_arg_cstring) ++p;  // length before the pointer
            copy.push_back(tag);
            copy.push_back(text ? 0 : *p);
            ++p;
        }
        copy.push_back(isc_arg_end);
        if (vector[0] == isc_arg_gds) primary = vector[1];
    }

    QStringList lines;
    if (vector) {
        char buffer[1024];
        const ISC_STATUS* p = vector;
        // Each call writes one line and moves p to the next cluster; 0 ends the loop. It has to
        // read the original vector, as the copy has lost its text arguments.
        while (fb_interpret(buffer, sizeof buffer, &p) > 0)
            lines << fromWin1252(buffer,
                                 qsizetype(std::strlen(buffer)));  // texts come in the connection charset
    }
    const int sqlCode = vector ? isc_sqlcode(vector) : 0;
    char state[FB_SQLSTATE_SIZE] = {};
    if (vector) fb_sqlstate(state, vector);
    QString message = lines.join(QLatin1Char('\n'));
    if (message.isEmpty()) message = QStringLiteral("Erro do banco de dados sem descrição");
    return DbError(message, primary, sqlCode, QString::fromLatin1(state), std::move(copy));
}

// `windows` is written only when a system error is found, so the caller sets it beforehand. The
// bound i + 1 < size() leaves out the closing isc_arg_end, which has no partner.
long DbError::systemError(bool* windows) const {
    for (std::size_t i = 0; i + 1 < status_.size(); i += 2) {
        const std::intptr_t tag = status_[i];
        if (tag == isc_arg_end) break;
        if (tag == isc_arg_unix || tag == isc_arg_win32) {
            if (windows) *windows = tag == isc_arg_win32;
            return long(status_[i + 1]);
        }
    }
    return 0;
}

QString DbError::systemReason() const {
    bool windows = false;
    const long erro = systemError(&windows);
    if (windows) {
        switch (erro) {
            case 2:
                return QStringLiteral("o arquivo não existe");
            case 3:
                return QStringLiteral("a pasta do arquivo não existe");
            case 5:
                return QStringLiteral("sem permissão para abrir o arquivo");
            case 32:
                return QStringLiteral("o arquivo está em uso por outro programa");
            default:
                return {};
        }
    }
    // Reached also when the vector carries no system error: erro is then 0, which matches no case
    // and gives the empty string.
    switch (erro) {
        case ENOENT:
            return QStringLiteral("o arquivo não existe");
        case ENOTDIR:
            return QStringLiteral("uma parte do caminho não é uma pasta");
        case EACCES:
        case EPERM:
            return QStringLiteral("sem permissão para abrir o arquivo");
        case EISDIR:
            return QStringLiteral("o caminho é de uma pasta, não de um arquivo");
        case EROFS:
            return QStringLiteral("o disco só permite leitura");
        case ENOSPC:
            return QStringLiteral("não há espaço livre no disco");
        default:
            return {};
    }
}

bool DbError::hasCode(std::intptr_t code) const {
    for (std::size_t i = 0; i + 1 < status_.size();) {
        const std::intptr_t tag = status_[i];
        if (tag == isc_arg_end) break;
        if (tag == isc_arg_gds && status_[i + 1] == code) return true;
        i += 2;
    }
    // Covers errors built from a code with no vector. Code 0 is excluded here because errors of
    // the layer itself carry it as their ISC code.
    return iscCode_ == code && code != 0;
}

// The status goes along, so hasCode() and systemReason() answer the same on the new error.
DbError DbError::withContext(const QString& context) const {
    return DbError(context + QLatin1Char('\n') + message_, iscCode_, sqlCode_, sqlState_, status_);
}

}  // namespace db
