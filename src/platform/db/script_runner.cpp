/*
 * Cuts an SQL script into statements and executes them in order on a connection. splitScript()
 * scans the text once, collecting characters up to the current terminator, which SET TERM changes
 * on the way. runScript() takes the resulting list, turns COMMIT into a call on the connection and
 * adds source and line to a failing statement's error. The whole text is split before the first
 * statement runs, so an unclosed quote or comment stops the script with nothing executed.
 */
#include "script_runner.h"

#include "connection.h"
#include "db_error.h"
#include "statement.h"

#include <QFile>
#include <QRegularExpression>

namespace db {
namespace {

QString firstWords(const QString& sql, int n) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return sql.simplified().split(blanks).mid(0, n).join(u' ').toUpper();
}

}  // namespace

std::vector<ScriptStatement> splitScript(const QString& text) {
    std::vector<ScriptStatement> out;
    QString term = QStringLiteral(";");
    QString current;
    int line = 1;
    int startLine = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;

    auto flush = [&]() {
        const QString sql = current.trimmed();
        current.clear();
        const int at = startLine;
        startLine = 0;
        if (sql.isEmpty()) return;
        const QString head = firstWords(sql, 3);
        if (head.startsWith(QLatin1String("SET TERM "))) {
            // With ';' in force, "SET TERM ^ ;" arrives here as "SET TERM ^" and makes '^' the
            // terminator. Bodies that contain ';' then stay whole until "SET TERM ; ^" restores
            // it.
            term = sql.mid(8).trimmed();
            return;
        }
        // Skipped without an error: the script runs on the connection it is given, whatever
        // database or dialect it names.
        if (head.startsWith(QLatin1String("SET SQL DIALECT")) ||
            head.startsWith(QLatin1String("SET NAMES")) ||
            head.startsWith(QLatin1String("CREATE DATABASE")) || head.startsWith(QLatin1String("CONNECT ")) ||
            head.startsWith(QLatin1String("SET AUTODDL")))
            return;
        out.push_back({sql, at});
    };
    auto fail = [&](const QString& what) {
        throw DbError(
            QStringLiteral("Script inválido: %1 (linha %2).").arg(what).arg(startLine ? startLine : line));
    };

    while (i < n) {
        const QChar c = text[i];
        if (startLine == 0 && !c.isSpace()) startLine = line;
        // Quotes and comments are tested before the terminator, so a ';' inside them does not cut
        // the statement. A doubled quote, as in 'a''b', stays inside the literal.
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            for (;;) {
                if (j >= n) fail(QStringLiteral("aspas não fechadas"));
                if (text[j] == u'\n') ++line;
                if (text[j] == c) {
                    if (j + 1 < n && text[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            current += QStringView(text).mid(i, j - i + 1);
            i = j + 1;
        } else if (c == u'-' && i + 1 < n && text[i + 1] == u'-') {
            qsizetype j = text.indexOf(u'\n', i);
            if (j < 0) j = n;
            // A comment ahead of a statement does not count as its start; the line is set again at
            // the next character that is not blank.
            if (current.trimmed().isEmpty()) startLine = 0;
            // Stops on the newline, not after it, so that the last branch counts the line.
            i = j;
        } else if (c == u'/' && i + 1 < n && text[i + 1] == u'*') {
            const qsizetype j = text.indexOf(QStringLiteral("*/"), i + 2);
            if (j < 0) fail(QStringLiteral("comentário não fechado"));
            line += int(QStringView(text).mid(i, j - i).count(u'\n'));
            if (current.trimmed().isEmpty()) startLine = 0;
            i = j + 2;
        } else if (QStringView(text).mid(i).startsWith(term)) {
            i += term.size();
            flush();
        } else {
            if (c == u'\n') ++line;
            current += c;
            ++i;
        }
    }
    // The last statement may lack a terminator.
    flush();
    return out;
}

void runScript(Connection& connection, const QString& text, const QString& sourceName) {
    if (!connection.connected()) connection.connect();
    for (const ScriptStatement& s : splitScript(text)) {
        const QString head = firstWords(s.sql, 2);
        if (head == QLatin1String("COMMIT") || head == QLatin1String("COMMIT WORK")) {
            // With no transaction open, a COMMIT in the script is passed over.
            if (connection.inTransaction()) connection.commit();
            continue;
        }
        try {
            auto st = connection.prepare(s.sql, true);
            st->execute();
            st->close();
        } catch (const DbError& e) {
            // The new error keeps the codes and the status, so callers can still test it with
            // hasCode().
            throw e.withContext(QStringLiteral("%1, linha %2:").arg(sourceName).arg(s.line));
        }
    }
}

void runScriptFile(Connection& connection, const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Não foi possível ler o script \"%1\": %2").arg(path, f.errorString()));
    runScript(connection, QString::fromUtf8(f.readAll()), path);
}

}  // namespace db
