#include "field_format.h"

#include "common/conversion_error.h"

#include <QVarLengthArray>

#include <algorithm>

// Every writer formats every field of every record here: the routines build each result in
// one allocation and parse dates by hand.

namespace {

bool quebra(QChar c) {
    return c == u'\r' || c == u'\n';
}

// The value's characters without line breaks, cut to `tamanho`, padded with blanks (pad) or not.
QString textoDoCampo(const QString& valor, int tamanho, bool completa) {
    tamanho = std::max(tamanho, 0);
    QString r(tamanho, u' ');
    QChar* out = r.data();
    int n = 0;
    for (QChar c : valor) {
        if (n == tamanho) break;
        if (!quebra(c)) out[n++] = c;
    }
    if (!completa) r.truncate(n);
    return r;
}

// The value without surrounding blanks, line breaks and the given punctuation, with zeros in
// front up to `tamanho`; never cut.
CampoFormatado zerosNaFrente(const QString& valor, int tamanho, bool semBarraTraco) {
    QVarLengthArray<QChar, 64> buf;
    QStringView t = QStringView(valor).trimmed();
    for (QChar c : t) {
        if (quebra(c) || c == u'.' || c == u',') continue;
        if (semBarraTraco && (c == u'-' || c == u'/')) continue;
        buf.append(c);
    }
    // Removing characters can uncover blanks at either end (" 1 ." becomes "1 ").
    const QStringView limpo = QStringView(buf.data(), buf.size()).trimmed();
    const qsizetype len = limpo.size();
    const qsizetype total = std::max<qsizetype>(len, tamanho);
    QString r(total, u'0');
    std::copy(limpo.begin(), limpo.end(), r.data() + (total - len));
    const bool naoNumerico =
        std::any_of(limpo.begin(), limpo.end(), [](QChar c) { return c < u'0' || c > u'9'; });
    return {r, len > tamanho, naoNumerico};
}

int doisDigitos(QStringView t, qsizetype& i, bool& ok) {
    int v = 0, n = 0;
    while (i < t.size() && t[i].isDigit() && n < 4) {
        v = v * 10 + (t[i].unicode() - u'0');
        ++i;
        ++n;
    }
    if (n == 0) ok = false;
    return v;
}

// dd/mm/yyyy (also d/m/yyyy, dd/mm/yy, dd.mm.yyyy) or yyyy-mm-dd.
QDate leData(const QString& valor) {
    const QStringView t = QStringView(valor).trimmed();
    bool ok = true;
    qsizetype i = 0;
    int a = doisDigitos(t, i, ok);
    const QChar sep = i < t.size() ? t[i] : QChar();
    QDate d;
    if (ok && (sep == u'/' || sep == u'.' || sep == u'-')) {
        ++i;
        const int b = doisDigitos(t, i, ok);
        if (ok && i < t.size() && t[i] == sep) {
            ++i;
            const qsizetype inicioAno = i;
            int c = doisDigitos(t, i, ok);
            if (ok && i == t.size()) {
                if (sep == u'-')
                    d = QDate(a, b, c);
                else {
                    if (i - inicioAno == 2) c += c < 50 ? 2000 : 1900;
                    d = QDate(c, b, a);
                }
            }
        }
    }
    if (!d.isValid()) throw ConversionError(QStringLiteral("'%1' não é uma data válida").arg(valor));
    return d;
}

void escreveDoisDigitos(QChar* p, int v) {
    p[0] = QChar(u'0' + v / 10);
    p[1] = QChar(u'0' + v % 10);
}

}  // namespace

QString FormataData(const QDate& Data, bool semBarras) {
    int ano = 0, mes = 0, dia = 0;
    Data.getDate(&ano, &mes, &dia);  // one calendar conversion instead of three
    QString r(semBarras ? 8 : 10, u'/');
    QChar* p = r.data();
    escreveDoisDigitos(p, dia);
    p += semBarras ? 2 : 3;
    escreveDoisDigitos(p, mes);
    p += semBarras ? 2 : 3;
    escreveDoisDigitos(p, (ano / 100) % 100);
    escreveDoisDigitos(p + 2, ano % 100);
    return r;
}

CampoFormatado FormataValor(const db::Decimal& Valor, int Tamanho) {
    // Scaled to four decimals first, then to two, each half away from zero (a value with fewer
    // decimals is not widened, which would only risk an overflow).
    const db::Decimal v = (Valor.scale() > 4 ? Valor.rescaled(4) : Valor).rescaled(2);
    const bool negativo = v.isNegative();
    unsigned long long u = negativo ? 0ull - static_cast<unsigned long long>(v.units()) : v.units();
    char digitos[24];
    int n = 0;
    do {
        digitos[n++] = char('0' + u % 10);
        u /= 10;
    } while (u != 0 || n < 3);      // at least "0,00"
    const int comprimento = n + 1;  // digits and the comma
    const int total = std::max(comprimento, Tamanho);
    QString r(total, u'0');
    QChar* out = r.data() + total;
    for (int k = 0; k < n; ++k) {
        if (k == 2) *--out = u',';
        *--out = QChar(digitos[k]);
    }
    if (negativo) r[0] = u'-';
    return {r, negativo ? comprimento >= Tamanho : comprimento > Tamanho};
}

CampoFormatado FormataCampo(const QString& Tipo, const QString& Valor, int Tamanho) {
    // The one-letter types, the most frequent, without a string comparison each.
    const QChar tipo1 = Tipo.size() == 1 ? Tipo.front() : QChar();
    if (tipo1 == u'S') return {textoDoCampo(Valor, Tamanho, true), false};
    if (tipo1 == u'N') return zerosNaFrente(Valor, Tamanho, false);
    if (tipo1 == u'V') {
        if (QStringView(Valor).trimmed().isEmpty())
            return {QString(std::max(Tamanho - 4, 0), u'0') + QStringLiteral("0,00"), false};
        const auto numero = db::Decimal::parse(Valor);
        if (!numero) throw ConversionError(QStringLiteral("'%1' não é um valor numérico válido").arg(Valor));
        return FormataValor(*numero, Tamanho);
    }
    if (tipo1 == u'D') {
        if (QStringView(Valor).trimmed().isEmpty()) return {QString(), false};
        return {FormataData(leData(Valor), false), false};
    }
    if (Tipo == QLatin1String("DSBarra")) {
        if (QStringView(Valor).trimmed().isEmpty()) return {QString(8, u' '), false};
        return {FormataData(leData(Valor), true), false};
    }
    if (Tipo == QLatin1String("CPFSemPontos")) return zerosNaFrente(Valor, Tamanho, true);
    return {textoDoCampo(Valor, Tamanho, false), false};
}
