/*
 * Copies an SQL text in one left-to-right pass, turning named parameters into '?' and recording a
 * slot for each marker in text order. Quoted parts and comments are copied whole, so a ':' or '?'
 * inside them is not taken for a parameter.
 */
#include "sql_params.h"

#include "db_error.h"

namespace db {

ParsedSql parseSqlParameters(const QString& sql) {
    ParsedSql out;
    out.sql.reserve(sql.size());
    bool named = false;
    bool positional = false;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto fail = [&](const QString& what) {
        throw DbError(QStringLiteral("Texto SQL inválido: %1.\n%2").arg(what, sql));
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // Literal or quoted name: a doubled quote stands for itself.
            qsizetype j = i + 1;
            // For 'it''s' the doubled quote is stepped over as a pair, so j stops at the last
            // quote and the literal is copied whole.
            for (;;) {
                if (j >= n)
                    fail(c == u'\'' ? QStringLiteral("aspas simples não fechadas")
                                    : QStringLiteral("aspas duplas não fechadas"));
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out.sql += QStringView(sql).mid(i, j - i + 1);
            i = j + 1;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // The newline stays for the next pass; a comment on the last line runs to the end.
            qsizetype j = sql.indexOf(u'\n', i);
            if (j < 0) j = n;
            out.sql += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            if (j < 0) fail(QStringLiteral("comentário não fechado"));
            out.sql += QStringView(sql).mid(i, j + 2 - i);
            i = j + 2;
        } else if (c == u'?') {
            positional = true;
            out.paramSlots << QString();
            out.sql += c;
            ++i;
        } else if (c == u':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == u'_')) {
            qsizetype j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_' || sql[j] == u'$')) ++j;
            named = true;
            // A repeated name gets a slot each time: "A = :x OR B = :X" gives slots X, X.
            out.paramSlots << sql.mid(i + 1, j - i - 1).toUpper();
            out.sql += u'?';
            i = j;
        } else {
            out.sql += c;
            ++i;
        }
    }
    if (named && positional) fail(QStringLiteral("parâmetros nomeados e posicionais misturados"));
    return out;
}

}  // namespace db
