/*
 * Builds pieces of SQL conditions out of typed or listed values. Texts become literals through
 * TextoSql, and numbers are parsed and printed again, so a value stays a value inside the query.
 * Column names go into the text exactly as the caller gives them. The functions share no changing
 * state and can be called in any order.
 */
#include "sql_filters.h"

#include "common/caixa_alta.h"
#include "common/conversion_error.h"
#include "platform/db/win1252.h"

#include <QListWidget>
#include <QRegularExpression>

QString TextoSql(const QString& texto) {
    QString t = texto;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString TextoBuscaSql(const QString& digitado) {
    const QString texto = db::composedForWin1252(digitado);
    return db::isWin1252(texto) ? TextoSql(texto) : QStringLiteral("NULL");
}

// Reads one character at a time; aspas tells whether the position is inside a literal. For example
// 'a''b', 'c,d' gives the two items a'b and c,d.
QStringList ItensListaSql(const QString& lista) {
    QStringList itens;
    QString item;
    bool aspas = false;
    // The blanks are cut after the quotes are gone, so those at the ends inside a literal go too.
    auto fecha = [&] {
        item = item.trimmed();
        if (!item.isEmpty()) itens << item;
        item.clear();
    };
    for (qsizetype i = 0; i < lista.size(); ++i) {
        const QChar c = lista[i];
        if (c == QLatin1Char('\'')) {
            // Only inside a literal does a pair of quotes stand for one. Outside it, the pair
            // opens and closes an empty literal, which fecha then leaves out.
            if (aspas && i + 1 < lista.size() && lista[i + 1] == QLatin1Char('\'')) {
                item += c;
                ++i;
            } else {
                aspas = !aspas;
            }
        } else if (c == QLatin1Char(',') && !aspas) {
            fecha();
        } else {
            item += c;
        }
    }
    // No comma follows the last item, so it is closed here.
    fecha();
    return itens;
}

QString ListaTextoSql(const QStringList& itens) {
    if (itens.isEmpty()) return QStringLiteral("''");
    QStringList literais;
    literais.reserve(itens.size());
    for (const QString& item : itens) literais << TextoSql(item);
    return literais.join(QLatin1Char(','));
}

QString ParametroPadraoSql() {
    return QStringLiteral("CAST(? AS VARCHAR(255))");
}

QString NumeroSql(const QString& texto) {
    bool ok = false;
    // Text beyond the range of qint64 fails here as well. Printing the parsed number drops leading
    // zeros: "007" gives "7".
    const qint64 n = texto.trimmed().toLongLong(&ok);
    if (!ok) throw ConversionError::notAnInteger(texto);
    return QString::number(n);
}

QString Monta_Filtro_Like(const QString& Campo, const QString& Texto) {
    const QStringList pieces = Texto.split(QLatin1Char(';'));
    QStringList terms;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // The last word keeps its blanks and the others are trimmed: "ana ;da " gives the patterns
        // "ana%" and "%da %". An empty Texto still gives one term, with the pattern "%".
        QString piece = i + 1 < pieces.size() ? pieces[i].trimmed() : pieces[i];
        const QString pattern =
            i == 0 ? piece + QLatin1Char('%') : QLatin1Char('%') + piece + QLatin1Char('%');
        terms << QStringLiteral(" (") + CondicaoBuscaSql(Campo, pattern) + QLatin1Char(')');
    }
    return terms.join(QStringLiteral(" AND "));
}

QString Monta_Filtro_Checados(const QStringList& Checados, const QString& Campo) {
    if (Checados.isEmpty()) return {};
    QStringList terms;
    for (const QString& item : Checados) {
        // In SQL "=" never matches NULL, so an empty item needs its own test. A single arg call
        // fills both markers, which keeps a "%1" inside an item as it is.
        const QString term = item.isEmpty() ? QStringLiteral(" %1 IS NULL").arg(Campo)
                                            : QStringLiteral(" %1 = %2").arg(Campo, TextoSql(item));
        terms << QLatin1Char(' ') + term;
    }
    return QLatin1Char('(') + terms.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

// A null Lista counts as a list with nothing checked and gives an empty text.
QString Monta_Filtro_Checados(const QListWidget* Lista, const QString& Campo) {
    QStringList checked;
    if (Lista)
        for (int i = 0; i < Lista->count(); ++i)
            if (Lista->item(i)->checkState() == Qt::Checked) checked << Lista->item(i)->text();
    return Monta_Filtro_Checados(checked, Campo);
}

QString FiltroNumeros(const QString& Lista, const QString& Coluna) {
    if (Lista.trimmed().isEmpty()) return QStringLiteral(" ");
    static const QRegularExpression separador(QStringLiteral("[,;\\s]+"));
    // Eighteen digits fit in qint64, so toLongLong cannot overflow on a match. For example "12;
    // 007,x" keeps 12 and 7.
    static const QRegularExpression numero(QStringLiteral("^[0-9]{1,18}$"));
    QStringList numeros;
    for (const QString& item : Lista.split(separador, Qt::SkipEmptyParts))
        if (numero.match(item).hasMatch()) numeros << QString::number(item.toLongLong());
    // Leaving the condition out here would select all rows for a list that was typed but holds no
    // usable number.
    if (numeros.isEmpty()) return QStringLiteral(" AND 1 = 0 ");
    return QStringLiteral(" AND ") + Coluna + QStringLiteral(" IN (") + numeros.join(u',') +
           QStringLiteral(") ");
}
