#pragma once

#include <QString>
#include <QStringList>

// Code handling shared by the court validators and the cross-file registers.
namespace codigos_tce {

// Whether two codes are one code: when both are made of digits only they are compared as
// numbers ("01" and "1" are the same code); otherwise as texts without surrounding blanks.
bool MesmoCodigo(const QString& a, const QString& b);

// Whether the text, without surrounding blanks, holds digits only (and at least one).
bool SoDigitos(const QString& texto);

// Bank codes accepted by the court, three digits each, in the court's order.
const QStringList& BancosTce();
// The same list as one text: each code in single quotes, separated by commas, with one
// leading and one trailing blank.
const QString& TextoBancosTce();

// Source details accepted by the court, three digits each.
const QStringList& DetalhamentosFonte();
// The same list as one text of the codes separated by commas.
const QString& TextoDetalhamentosFonte();

}  // namespace codigos_tce
