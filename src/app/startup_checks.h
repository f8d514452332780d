#pragma once

#include <QString>
#include <QStringList>

class TDM;

namespace app {

// Lowest schema version (VERSAO.NROSCRIPT) and auxiliary-tables program version ("vorma8.exe",
// its four version numbers joined) that the module runs with.
inline constexpr int kVersaoBaseMinima = 7350;
inline constexpr int kVersaoVorma8Minima = 800157;

// The schema check through DM.QrAtualiza: the message to show when the database's NROSCRIPT is
// below the minimum, else empty. `exercicio` is the caption of the year pane. Database errors
// are raised to the caller.
QString VerificaVersaoBase(TDM& dm, const QString& exercicio);

// The checks of the auxiliary-tables program in the program's folder: the messages of every
// check that fails, in order (a missing file gives both). A version that does not read as a
// number gives no message.
QStringList VerificaVorma8(const QString& pastaPrograma, const QString& exercicio);

// The file of that name in the folder, found without regard to case; the plain path when absent.
QString ArquivoNaPasta(const QString& pasta, const QString& nome);

// Start-up fix-up of extra-budget types and unit codes: seeds TIPO_EXTRA from KAVRO_TIPOEXTRA
// when it is empty (mapping EXTRA to the new types and clearing the old columns) and copies
// CODAUDESP into the entities' missing COD_UNID. Failing statements are reported by ExecutaSQL.
void AjustaTabelas(TDM& dm);

}  // namespace app
