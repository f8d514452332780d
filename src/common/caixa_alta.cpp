/*
 * Keeps line edits in one letter case while the user types, and builds the SQL condition for a
 * typed search. An edit's text first becomes one line and then changes case; that second step is
 * one character for one, so the cursor worked out in the first step still holds.
 */
#include "caixa_alta.h"

#include "common/sql_filters.h"
#include "platform/db/win1252.h"
#include "platform/db/win1252_case.h"

#include <QLineEdit>

#include <algorithm>

namespace {

constexpr int kMaiorTexto = 32765;  // the widest VARCHAR of a single-byte character set

bool quebra(QChar c) {
    return c == u'\t' || c == u'\n' || c == u'\r' || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

template <QString (*Caixa)(QStringView)>
QString umaLinha(const QString& texto, int* cursor) {
    return Caixa(TextoUmaLinha(texto, cursor));
}

QString maiusculas(QStringView t) {
    return db::upperWin1252(t);
}

QString minusculas(QStringView t) {
    return db::lowerWin1252(t);
}

void liga(QLineEdit* edit, QString (*ajusta)(const QString&, int*)) {
    // textEdited comes only from the user's edits, so the setText below does not call this again.
    // setText sends the cursor to the end, which is why it is read before and put back after;
    // unchanged text returns early and keeps the undo history.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, ajusta](const QString& texto) {
        int cursor = edit->cursorPosition();
        const QString novo = ajusta(texto, &cursor);
        if (novo == texto) return;
        edit->setText(novo);
        edit->setCursorPosition(cursor);
    });
}

}  // namespace

QString TextoUmaLinha(const QString& texto, int* cursor) {
    if (std::none_of(texto.begin(), texto.end(), quebra)) return texto;
    QString linha;
    linha.reserve(texto.size());
    int novoCursor = cursor ? *cursor : 0;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        // The "\r" of a pair is dropped and its "\n" gives the blank. With "a\r\nb" and the cursor
        // at 4, the result is "a b" and the cursor 3; a cursor at 1, before the pair, stays.
        if (c == u'\r' && i + 1 < texto.size() && texto[i + 1] == u'\n') {
            if (cursor && i < *cursor) --novoCursor;  // the two become one blank
            continue;
        }
        linha += quebra(c) ? QChar(u' ') : c;
    }
    if (cursor) *cursor = novoCursor;
    return linha;
}

QString TextoCaixaAlta(const QString& texto, int* cursor) {
    return umaLinha<maiusculas>(texto, cursor);
}

QString TextoCaixaBaixa(const QString& texto, int* cursor) {
    return umaLinha<minusculas>(texto, cursor);
}

void LigaCaixaAlta(QLineEdit* edit) {
    liga(edit, TextoCaixaAlta);
}

void LigaCaixaBaixa(QLineEdit* edit) {
    liga(edit, TextoCaixaBaixa);
}

QString CondicaoBuscaSql(const QString& coluna, const QString& digitado) {
    // An accent pasted apart from its letter looks for the letter it shows, as a save stores it.
    const QString padrao = db::composedForWin1252(digitado);
    const QString condicao = QStringLiteral("LOWER(") + coluna + QStringLiteral(") LIKE ");
    // Both checks run on the composed text, the one that is sent. LIKE NULL is true for no row.
    if (!db::isWin1252(padrao) || padrao.size() > kMaiorTexto) return condicao + QStringLiteral("NULL");
    return condicao + QStringLiteral("LOWER(") + TextoSql(padrao) + QLatin1Char(')');
}
