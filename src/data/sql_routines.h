#pragma once

#include <QString>

// Runs one SQL statement on DM.Conexao (connecting it first when needed) through a query of its
// own. Any failure shows "Erro no processo de gravação do registro." and is not raised: the
// caller goes on with its next statement. Returns whether the statement ran.
bool ExecutaSQL(const QString& Comando);
