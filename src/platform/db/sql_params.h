#pragma once

#include <QString>
#include <QStringList>

namespace db {

// Result of scanning an SQL text for parameters outside literals, quoted names and comments.
struct ParsedSql {
    QString sql;             // text with every :NAME replaced by '?'
    QStringList paramSlots;  // one entry per '?': the upper-cased name, or empty for a plain '?'
};

// Raises DbError for an unterminated quote or comment, and for a text that mixes named and
// positional parameters.
ParsedSql parseSqlParameters(const QString& sql);

}  // namespace db
