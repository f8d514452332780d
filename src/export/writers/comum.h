#pragma once

#include <QString>

class GeraOrdax;
struct ContextoGeracao;

// Checks and SQL fragments that several file writers share.
namespace comum {

// "O código do órgão não pode ser vazio", logged on line `linha`.
void logOrgaoVazio(GeraOrdax& k, int linha);

// Two entities that share an organ code, logged on the current line.
void checaOrgaoDuplicado(ContextoGeracao& c);

// The budget classification against the court's tables: a function (two digits), a sub-function
// (three digits) or an expense element that the table lacks is logged on the current line. The
// message ends with `complemento`; `resolver` says where to correct it.
void checaFuncao(ContextoGeracao& c, const QString& funcao, const QString& complemento = QString(),
                 const QString& resolver = QString());
void checaSubFuncao(ContextoGeracao& c, const QString& subfuncao, const QString& complemento = QString(),
                    const QString& resolver = QString());
void checaElemento(ContextoGeracao& c, const QString& elemento);

// "EXTRACT(MONTH FROM coluna) = <month> AND EXTRACT(YEAR FROM coluna) = (SELECT MEXER FROM CADCLI)":
// the date column falls in the reference month of the exercise year.
QString noMesDoExercicio(const GeraOrdax& k, const QString& coluna);

// The condition "colunaA || colunaB = 'valor'" on two INTEGER columns, written as equalities on
// each column so that the engine can use their index: one pair for every way of cutting `valor`
// into two integer texts. With `nuloB` the second column stands for "COALESCE(colunaB, nuloB)".
// Trailing blanks of `valor` do not count, as in the comparison of texts; "(1 = 0)" when no cut
// fits.
QString igualConcatenado(const QString& colunaA, const QString& colunaB, const QString& valor,
                         const QString& nuloB = QString());

// The same condition (without `nuloB`) with parameters :<prefixo>A1, :<prefixo>B1... in
// `parametros`, one pair for every cut of `valor`, null for a cut that does not fit: the text
// depends only on the length of `valor`, so a query repeated per record keeps its text.
QString igualConcatenadoParametros(const QString& colunaA, const QString& colunaB, const QString& valor,
                                   const QString& prefixo, QVariantMap& parametros);

}  // namespace comum
