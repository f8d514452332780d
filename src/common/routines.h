#pragma once

#include "platform/db/decimal.h"

#include <QString>
#include <QVariant>

namespace db {
class Connection;
}

// Plain routines shared by every screen and writer. Texts count positions from 1 where a
// routine speaks of positions; a "letter" is A to Z or a to z without accents.

// Blank tests and character filters.
bool EstaVazio(const QString& Texto);
QString RetiraEspacos(const QString& Texto);
QString RetiraEspacosEsquerda(const QString& Texto);
QString RetiraEspacosDireita(const QString& Texto);  // an all-blank text keeps one blank
QString RetiraQuebraLinha(const QString& Texto);
QString SoNumeros(const QString& Texto);
QString ExtraiDigitos(const QString& Texto);
QString SoLetrasNumeros(const QString& Texto);
QString SoLetras(const QString& Texto);
bool TemNaoNumerico(const QString& Texto);
bool EhNumero(const QString& Caractere);
bool EhLetra(const QString& Caractere);  // blanks count as letters
bool EhLetraOuNumero(const QString& Caractere);
QString Maiusculas(const QString& Texto);  // only a to z change
QString Direita(const QString& Texto, int N);
// A folder ending in its separator ("/" added unless it ends in "/" or "\\"); empty stays empty.
QString ComSeparador(const QString& Pasta);

// Filling.
QString InteiroComZeros(qint64 Numero, int Tamanho);
QString ZerosEsquerda(const QString& Texto, int Tamanho);
QString CompletaDireita(const QString& Texto, QChar Caractere, int Tamanho);
QString RepeteCaractere(int Quantidade, QChar Caractere);
QString SeEntao(bool Condicao, const QString& SeVerdadeiro, const QString& SeFalso);

// Numbers. NuloParaZero gives 0 for a null or empty value, else the value as an exact number
// (texts in either decimal form); a value that is not a number raises ConversionError.
db::Decimal NuloParaZero(const QVariant& Valor);
// Rounded to Casas decimals, half away from zero.
db::Decimal ArredondaValor(const db::Decimal& Valor, int Casas);
// A number right-aligned to a mask such as "###.###.##0,00" (decimal comma, dots where the mask
// has them, blanks in front up to the mask's length; never cut).
QString FormataMascara(const QString& Mascara, const db::Decimal& Valor);
QString FormataCpfCnpj(const QString& Texto);
// "3.1.9.0.11.00.00" gives "319011".
QString RetiraNiveisZerados(const QString& Codigo);

// Months and years. Texts that are not numbers raise ConversionError.
QString NomeMes(const QString& Mes);  // "1" or "01" to "12"; "Marco" without the cedilla
bool AnoBissexto(int Ano);            // Gregorian rule
bool Bissexto(const QString& Ano);    // divisible by 4, no century rule
QString UltimoDia(const QString& Mes, const QString& Ano);  // "28" to "31"; empty for a bad month
int UltimoDiaMes(int Mes, int Ano);                         // month 12 or more counts as December
int DiasDoMes(const QString& Data);                         // dd/mm/aaaa, dd/mm/aa, mm/aaaa or mm/aa
QString SubtraiMeses(const QString& Periodo, int Meses);    // MM/AAAA, MM/AA, AAAAMM or AAMM

// A month kept as text, which a court file or an annex selects on as text ("01" to "12"): one or
// two digits, blanks around them ignored, give the month with two digits ("5" gives "05"); a
// blank text, any other character or a month outside 1 to 12 give an empty text. A stored month
// is as the selections need it when it is blank or equals its own MesDoTexto.
QString MesDoTexto(const QString& Texto);
bool MesGuardadoValido(const QString& Guardado);
// What to type instead of a refused month, for the box that names the field.
inline const QString DicaMes = QStringLiteral("digite um mês de 01 a 12, como 05");

// A court account code as the court's chart of accounts writes it: nine digits, with dots between
// them as typed ("1.1.1.1.1.01.00") or without, blanks around ignored. Its nine digits; an empty
// text for anything else.
QString ContaTceDoTexto(const QString& Texto);

// Files and data.
// Deletes the plain files that match the mask (a path whose file part holds wildcards).
void ApagaArquivos(const QString& Mascara);
// True when two or more entities share one CODAUDESP (entities without one share the null group).
bool Existe_Orgao_Duplicado(db::Connection& conexao);
