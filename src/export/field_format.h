#pragma once

#include "platform/db/decimal.h"

#include <QDate>
#include <QString>

// Formatting of one fixed-width field of an export record (the kit's `Ret`).
//
// Types (case-sensitive): "S" text padded with blanks and cut; "N" digits with zeros in front,
// never cut; "V" amount with two decimals, "," and zeros in front, "-" in the first position when
// negative; "D" date DD/MM/YYYY (empty for an empty value); "DSBarra" date DDMMYYYY (eight blanks
// for an empty value); "CPFSemPontos" document number without punctuation, zeros in front, never
// cut; any other type: the value without line breaks, cut to the width.
struct CampoFormatado {
    QString texto;
    // The value did not fit its width: an "N", "CPFSemPontos" or "V" longer than the width, or a
    // negative "V" whose digits fill the width (its sign then overwrites a digit).
    bool excedeu = false;
    // An "N" or "CPFSemPontos" field that still holds a character other than a digit (a letter, a
    // blank inside, a minus sign, a slash in "N") after its punctuation was taken out.
    bool naoNumerico = false;
};

// Raises ConversionError when a "V" value is not a number or a "D"/"DSBarra" value not a date.
CampoFormatado FormataCampo(const QString& Tipo, const QString& Valor, int Tamanho);
CampoFormatado FormataValor(const db::Decimal& Valor, int Tamanho);
QString FormataData(const QDate& Data, bool semBarras);
