/*
 * Compares codes and serves fixed code lists. Each list is split from one comma-separated literal
 * on first use and kept in a function-local static, and its text form is joined from that list, so
 * an edit to the literal reaches both. The accessors return references to these statics instead of
 * building a new list per call.
 */
#include "export/codigos_tce.h"

namespace codigos_tce {

namespace {

// Stops before the last character, so "000" becomes "0" and not an empty text.
QString semZerosAEsquerda(const QString& digitos) {
    qsizetype i = 0;
    while (i < digitos.size() - 1 && digitos[i] == u'0') ++i;
    return digitos.mid(i);
}

QStringList separa(const char* texto) {
    return QString::fromLatin1(texto).split(u',');
}

}  // namespace

bool SoDigitos(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (c < u'0' || c > u'9') return false;
    return true;
}

bool MesmoCodigo(const QString& a, const QString& b) {
    const QString x = a.trimmed(), y = b.trimmed();
    // The digits are compared as text after stripping zeros, so a long code cannot overflow: "007"
    // and "7" both become "7". If just one side is all digits, the exact, case-sensitive
    // comparison below decides.
    if (SoDigitos(x) && SoDigitos(y)) return semZerosAEsquerda(x) == semZerosAEsquerda(y);
    return x == y;
}

const QStringList& BancosTce() {
    static const QStringList lista = separa(
        "001,003,004,011,012,013,014,015,019,021,024,025,029,033,036,037,040,041,044,045,047,060,062,063,064,"
        "065,066,069,070,072,074,075,076,077,078,079,080,081,082,083,084,085,086,087,088,089,090,091,092,093,"
        "094,095,096,097,098,099,100,101,102,103,104,105,107,108,111,112,113,114,117,118,119,122,184,204,208,"
        "212,213,214,217,218,222,224,225,229,230,233,237,241,243,246,248,249,250,254,263,265,266,300,318,320,"
        "341,366,370,376,389,394,399,409,412,422,453,456,464,473,477,479,487,488,492,494,495,505,600,604,610,"
        "611,612,613,623,626,630,633,634,637,638,641,643,652,653,654,655,707,719,735,739,740,741,743,745,746,"
        "747,748,749,751,752,753,755,756,757,901");
    return lista;
}

const QString& TextoBancosTce() {
    static const QString texto = []() -> QString {
        QStringList cotados;
        for (const QString& b : BancosTce()) cotados << u'\'' + b + u'\'';
        return u' ' + cotados.join(u',') + u' ';
    }();
    return texto;
}

const QStringList& DetalhamentosFonte() {
    static const QStringList lista = separa(
        "002,003,004,005,006,007,008,009,010,011,012,013,014,015,016,017,019,020,021,023,024,025,027,028,"
        "029,031,032,036,037,049,050,051,052,053,056,057,061,071,072,073,074,501,502,503,504,505,000");
    return lista;
}

const QString& TextoDetalhamentosFonte() {
    static const QString texto = DetalhamentosFonte().join(u',');
    return texto;
}

}  // namespace codigos_tce
