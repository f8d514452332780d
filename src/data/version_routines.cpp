/*
 * Supplies version texts and digit fields padded or cut to a fixed width.
 */
#include "version_routines.h"

#include "common/conversion_error.h"
#include "platform/system/pe_version.h"

#ifndef ORDAX_VERSAO
#define ORDAX_VERSAO "0.0.0.0"
#endif

QString VersaoPrograma() {
    return QStringLiteral(ORDAX_VERSAO);
}

QString VersaoArquivo(const QString& Arquivo) {
    const std::optional<sys::FileVersion> v = sys::readFileVersion(Arquivo);
    if (!v) return QStringLiteral("0");
    QString r;
    for (quint16 n : *v) r += QString::number(n);
    return r;
}

QString CompletaZeros(const QString& Texto, int Tamanho) {
    // A width of zero or less leaves here, before it can reach right(), where a negative count
    // would return the whole text.
    if (Tamanho <= 0) return {};
    QString digitos;
    // Only ASCII digits count; QChar::isDigit would also accept those of other scripts.
    for (QChar c : Texto)
        if (c >= u'0' && c <= u'9') digitos += c;
    if (digitos.size() < Tamanho) digitos = QString(Tamanho - digitos.size(), u'0') + digitos;
    return digitos.right(Tamanho);
}

QString CompletaZeros(const QString& Texto, const QString& Tamanho) {
    return CompletaZeros(Texto, StrToInt(Tamanho));
}
