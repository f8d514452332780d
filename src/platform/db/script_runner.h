#pragma once

#include <QString>

#include <vector>

namespace db {

class Connection;

struct ScriptStatement {
    QString sql;
    int line = 0;  // line of the statement's first character in the script
};

// Splits an isql-style script into statements. Honours SET TERM, quotes and comments; drops
// the isql-only commands (SET SQL DIALECT, SET NAMES, SET TERM, CREATE DATABASE, CONNECT).
// COMMIT statements are kept (the runner commits there). Raises DbError for an unterminated
// quote or comment.
std::vector<ScriptStatement> splitScript(const QString& text);

// Runs every statement of the script, each committed on its own unless the caller holds a
// transaction. A failure raises DbError naming the script and the line.
void runScript(Connection& connection, const QString& text, const QString& sourceName);
void runScriptFile(Connection& connection, const QString& path);

}  // namespace db
