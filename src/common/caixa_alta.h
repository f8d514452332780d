#pragma once

#include <QString>

class QLineEdit;

// Upper-case edits and typed searches: one rule for every screen.

// What a single-line edit keeps of a text typed or pasted into it: each tab or line break ("\r\n"
// counts as one) as a blank. `cursor`, a position in `texto`, becomes the same place in the result.
QString TextoUmaLinha(const QString& texto, int* cursor = nullptr);

// What an upper-case edit keeps of the text typed or pasted into it: each character in upper case
// as db::upperWin1252 gives it (one for one: "ß", "µ", "ƒ" and "ﬁ" stay as typed) and each tab or
// line break ("\r\n" counts as one) as a blank, since the edit holds one line. `cursor`, a position
// in `texto`, becomes the same place in the result.
QString TextoCaixaAlta(const QString& texto, int* cursor = nullptr);
// The same in lower case.
QString TextoCaixaBaixa(const QString& texto, int* cursor = nullptr);

// Keeps what the user types or pastes into the edit as TextoCaixaAlta (TextoCaixaBaixa) writes it,
// with the cursor after what was typed. A text the program puts there is shown as it is.
// Right after the edit reads the new text, textChanged comes once more with the text as typed
// (Qt's order of textEdited and textChanged): a listener that needs the text reads edit->text().
void LigaCaixaAlta(QLineEdit* edit);
void LigaCaixaBaixa(QLineEdit* edit);

// A typed search on a column: the column's text LIKE the pattern (the typed text with its "%"),
// both upper-cased by the database in the same way, so a search finds a row whatever the case it
// was typed and saved in, for every character of Windows-1252:
//   "UPPER(CAST(<coluna> AS VARCHAR(8191) CHARACTER SET UTF8)) LIKE UPPER(CAST('<padrao>' AS
//   VARCHAR(n) CHARACTER SET UTF8))"
// The database's UPPER over the column's own character set refuses a whole search for one row
// holding "ƒ" (its upper case "Ƒ" has no Windows-1252 form); through UTF8 it never fails. The column
// must hold no more than 8191 characters (the suite's widest text column holds 2000). Through UTF8
// the database reads NUL and the five bytes that Windows-1252 leaves undefined as one character.
// A pattern with a character that the database cannot hold is NULL, as TextoBuscaSql writes it:
// the search finds nothing.
QString CondicaoBuscaSql(const QString& coluna, const QString& padrao);
