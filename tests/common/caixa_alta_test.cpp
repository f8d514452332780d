#include "common/caixa_alta.h"
#include "common/sql_filters.h"
#include "platform/db/win1252.h"
#include "teclado.h"
#include "test_database.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Every character a row can hold: the 256 bytes of Windows-1252 as the database layer reads them.
QString todosOsCaracteres() {
    QByteArray bytes;
    for (int b = 0; b < 256; ++b) bytes += char(b);
    return db::fromWin1252(bytes);
}

// An upper-case edit changes each character into one (never "ß" into "SS", nor one the database
// cannot hold), turns a pasted tab or line break into a blank and keeps the cursor after what was
// typed or pasted, wherever that was.
TEST(CaixaAlta, EachCharacterStaysOneAndTheCursorStaysAfterWhatWasTyped) {
    const struct {
        const char* inicial;  // the edit's text, "|" where the cursor is
        const char* digitado;
        bool colado;  // pasted in one go rather than typed key by key
        const char* esperado;
    } casos[] = {
        {"|", "straße ÿ", false, "STRAßE Ÿ|"},
        {"|", "µ ƒ š œ ž à ı", false, "µ ƒ Š Œ Ž À I|"},
        {"|", "fusão ﬁnal", false, "FUSÃO ﬁNAL|"},
        {"AB|CD", "ßx", false, "ABßX|CD"},
        {"AB|CD", "ﬁm\tde\r\nlinha\nß", true, "ABﬁM DE LINHA ß|CD"},
        {"|XY", "a\rb", true, "A B|XY"},
    };
    QLineEdit edit;
    edit.setMaxLength(50);
    LigaCaixaAlta(&edit);
    edit.show();
    for (const auto& c : casos) {
        const QString inicial = QString::fromUtf8(c.inicial), digitado = QString::fromUtf8(c.digitado);
        SCOPED_TRACE(inicial.toStdString() + " + " + digitado.toStdString());
        edit.setText(QString(inicial).remove(u'|'));
        edit.setCursorPosition(int(inicial.indexOf(u'|')));
        if (c.colado) {
            QApplication::clipboard()->setText(digitado);
            edit.paste();
        } else {
            DigitaTecla(&edit, digitado);
        }
        QString mostrado = edit.text();
        mostrado.insert(edit.cursorPosition(), u'|');
        EXPECT_EQ(mostrado, QString::fromUtf8(c.esperado));
    }

    // Lower case by the same rule; a text the program puts there is shown as it is.
    QLineEdit email;
    LigaCaixaBaixa(&email);
    email.show();
    DigitaTecla(&email, QStringLiteral("Ana@MS.GOV.BR ŠŒŸ İ"));
    EXPECT_EQ(email.text(), QStringLiteral("ana@ms.gov.br šœÿ İ"));
    edit.setText(QStringLiteral("Maria"));
    EXPECT_EQ(edit.text(), QStringLiteral("Maria"));
}

// For every character of Windows-1252 a typed search finds exactly the rows holding it in either
// case, in a table where one row holds "ƒ", whose upper case the database cannot hold in
// Windows-1252.
TEST(CaixaAlta, ASearchTypedWithAnyCharacterFindsItsRowsInEitherCase) {
    auto banco = testsupport::TempDatabase::empty();
    db::Connection& c = banco->connection();
    c.execute(QStringLiteral("CREATE TABLE T (ID INTEGER, TEXTO VARCHAR(2000))"));
    const QString todos = todosOsCaracteres();
    for (int i = 0; i < todos.size(); ++i)
        c.execute(QStringLiteral("INSERT INTO T VALUES (?, ?)"), {i, todos.mid(i, 1)});
    // The longest text the suite searches.
    c.execute(QStringLiteral("INSERT INTO T VALUES (?, ?)"), {1000, QString(1999, u'x') + u'ƒ'});

    const auto busca = [&](const QString& condicao) {
        QSet<int> ids;
        for (const QVariantList& r : c.queryAll(QStringLiteral("SELECT ID FROM T WHERE ") + condicao))
            ids.insert(r[0].toInt());
        return ids;
    };
    QSet<int> todasAsLinhas;
    for (int i = 0; i < todos.size(); ++i) todasAsLinhas.insert(i);
    todasAsLinhas.insert(1000);

    for (int i = 0; i < todos.size(); ++i) {
        const QChar ch = todos[i];
        SCOPED_TRACE(QStringLiteral("U+%1").arg(ch.unicode(), 4, 16, QLatin1Char('0')).toStdString());
        // The database's lower case of the five bytes that Windows-1252 leaves undefined (kept as the C1
        // controls of the same value) is NUL.
        static const QSet<int> nulos{0x00, 0x81, 0x8D, 0x8F, 0x90, 0x9D};
        QSet<int> esperado;
        if (nulos.contains(i)) {
            esperado = nulos;
        } else if (ch == u'%' || ch == u'_') {
            esperado = todasAsLinhas;  // what LIKE makes of them
        } else {
            for (int j = 0; j < todos.size(); ++j)
                if (QChar::toUpper(todos[j].unicode()) == QChar::toUpper(ch.unicode())) esperado.insert(j);
            if (QChar::toUpper(ch.unicode()) == u'X' || ch == QChar(0x192)) esperado.insert(1000);
        }
        ASSERT_TRUE(esperado.contains(i));
        EXPECT_EQ(busca(CondicaoBuscaSql(QStringLiteral("TEXTO"), u'%' + ch + u'%')), esperado);
    }

    // The words of a picker's search, the first as a prefix, whatever their case; a character no row
    // can hold finds nothing.
    c.execute(QStringLiteral("INSERT INTO T VALUES (2000, 'Šarça ƒ e µ')"));
    EXPECT_EQ(busca(Monta_Filtro_Like(QStringLiteral("TEXTO"), QStringLiteral("š;µ; ƒ E"))), QSet<int>{2000});
    EXPECT_EQ(busca(Monta_Filtro_Like(QStringLiteral("TEXTO"), QStringLiteral("ŠARÇA"))), QSet<int>{2000});
    EXPECT_EQ(busca(Monta_Filtro_Like(QStringLiteral("TEXTO"), QStringLiteral("š;Ƒ"))), QSet<int>());

    // A name saved with its accent pasted apart is stored as the letter it shows, and a search typed
    // either way finds it.
    c.execute(QStringLiteral("INSERT INTO T VALUES (?, ?)"), {3000, QStringLiteral("JOSE\u0301")});
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT TEXTO FROM T WHERE ID = 3000")).toString(),
              QStringLiteral("JOSÉ"));
    for (const QString& digitado : {QStringLiteral("josé"), QStringLiteral("jose\u0301")})
        EXPECT_EQ(busca(CondicaoBuscaSql(QStringLiteral("TEXTO"), u'%' + digitado + u'%')), QSet<int>{3000})
            << digitado.toStdString();
}

}  // namespace
