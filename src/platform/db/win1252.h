#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace db {

// Windows-1252, the code page of the suite's database and of the court's export files.
// Table-driven both ways: the database layer converts every text column through it.
QString fromWin1252(const char* data, qsizetype size);
inline QString fromWin1252(const QByteArray& bytes) {
    return fromWin1252(bytes.constData(), bytes.size());
}

// Characters without a Windows-1252 form become '?'; `lossless` tells whether any did.
QByteArray toWin1252(QStringView text, bool* lossless = nullptr);
// The same, appended to `out`; answers whether the conversion was lossless.
bool appendWin1252(QStringView text, QByteArray& out);

// True when every character of the text has a Windows-1252 form.
bool isWin1252(QStringView text);

// The characters of the text that Windows-1252 lacks, each once, in the order they first appear:
// a visible one as itself in double quotes ("Ł", "😀"), an invisible one (a control, format or
// separator character, half of a surrogate pair) by its code (U+200B). Empty when there is none.
QStringList charactersOutsideWin1252(QStringView text);

// What the user is told of a text that `holder` cannot hold: it quotes the text (the stretch around
// the first such character when it is long), names those characters (the first ten, then how many
// more) and, when `depois` is given, asks to change them ("Troque-o" or "Troque-os" + `depois`), e.g.
//   O texto "JOSÉ ŁUKASZ" tem um caractere que o banco de dados não guarda: "Ł". Troque-o e grave de novo.
QString outsideWin1252Message(QStringView text, const QString& holder = QStringLiteral("o banco de dados"),
                              const QString& depois = {});

// The text to check and store: in its composed form (NFC) unless Windows-1252 holds it already, so
// that an accent typed or pasted apart from its letter ("E" + U+0301) is the letter it shows ("É").
QString composedForWin1252(const QString& text);

// The text with "?" for each character that Windows-1252 lacks (one for a surrogate pair): only
// for the program's own records, which keep a substitute rather than fail for it.
QString withWin1252Substitutes(QStringView text);

}  // namespace db
