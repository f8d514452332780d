#pragma once

#include <QString>
#include <QStringList>

class QListWidget;

// SQL condition on Campo from the words of Texto separated by ";": the first word as a prefix,
// each further word as a contained word, whatever their case; each term " (" + CondicaoBuscaSql(
// Campo, "<word>%" or "%<word>%") + ")", joined with " AND ". A leading ";" makes every word a
// contained word. Quotes in the words are doubled.
QString Monta_Filtro_Like(const QString& Campo, const QString& Texto);

// "(" + the terms " " + Campo + " = '<item>'" (or " IS NULL" for an empty item) of the checked
// items, each with a blank in front, separated by " or " + ")"; empty with no checked item.
QString Monta_Filtro_Checados(const QStringList& Checados, const QString& Campo);
// The same over the checked items of a check list.
QString Monta_Filtro_Checados(const QListWidget* Lista, const QString& Campo);

// The text as an SQL string literal: in single quotes, quotes doubled.
QString TextoSql(const QString& texto);

// A text typed into a search, as the literal that a condition compares with (=, LIKE): as TextoSql
// writes it, or NULL when the text has a character that the database cannot hold. No row holds
// such a character, and a comparison with NULL is never true: the search finds nothing.
QString TextoBuscaSql(const QString& texto);

// The items of a comma-separated list of SQL string literals, as TextoSql writes them: a doubled
// quote inside a literal is one quote and a comma there belongs to the item; text outside the
// quotes is kept as part of its item; blanks around an item are dropped; empty items left out.
QStringList ItensListaSql(const QString& lista);

// The texts as SQL string literals separated by commas; "''" (no row matches) when there is none.
QString ListaTextoSql(const QStringList& itens);

// A positional parameter that LIKE takes as its pattern: "CAST(? AS VARCHAR(255))". A bare "?" gets
// the column's width and a pattern such as "001%" on a three-character column would not fit.
QString ParametroPadraoSql();

// The whole number that the text holds (blanks around it allowed), written for SQL; anything else
// raises ConversionError, so nothing typed there can change the query.
QString NumeroSql(const QString& texto);

// " AND " + Coluna + " IN (n1,n2,...) " over the whole numbers of Lista (items separated by
// commas, semicolons or blanks; an item that is not 1 to 18 digits is left out, so nothing typed
// there can change the query). A blank list gives " "; a list without any number gives a
// condition that no row meets.
QString FiltroNumeros(const QString& Lista, const QString& Coluna);
