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
// both lower-cased by the database in the same way, so a search finds a row whatever the case it
// was typed and saved in, for every character of Windows-1252:
//   "LOWER(<coluna>) LIKE LOWER('<padrao>')"
// In Windows-1252 the database's lower case never fails: every letter that has one has it there.
// Its upper case does: "ƒ" has "Ƒ", which Windows-1252 lacks, and one row holding it would refuse
// the whole search. Lower case puts together the same letters as upper case ("ÿ" and "Ÿ", "š" and
// "Š"; "ß", "µ" and "ƒ" alone), and it runs in the column's own character set, as fast as a search
// that upper-cases it. The database's lower (and upper) case of each of the five bytes that
// Windows-1252 leaves undefined is NUL, so a search cannot tell the six apart. A pattern with a
// character that the database cannot hold, or longer than the widest text column (32765
// characters), is NULL, as TextoBuscaSql writes it: the search finds nothing.
QString CondicaoBuscaSql(const QString& coluna, const QString& padrao);
