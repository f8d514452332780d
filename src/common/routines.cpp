/*
 * Text, number, date and file helpers that keep no state between calls. Digit handling rests on
 * SoNumeros, and text months and years mostly go through StrToInt. Bad input is answered in two
 * ways: NuloParaZero and NomeMes throw ConversionError, while MesDoTexto and ContaTceDoTexto
 * return an empty string. Two functions reach outside the program: ApagaArquivos deletes files and
 * Existe_Orgao_Duplicado queries the database.
 */
#include "routines.h"

#include "conversion_error.h"
#include "platform/dataset/field.h"
#include "platform/db/connection.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace {

const QString kDigits = QStringLiteral("0123456789");
// The blank is in the list, so EhLetra and EhLetraOuNumero accept it.
const QString kLetters = QStringLiteral(" ABCDEFGHIJKLMNOPQRSTUVXYWZabcdefghijklmnopqrstuvxywz");

// ASCII only, unlike QChar::isDigit, which also accepts the digits of other scripts.
bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
bool isAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// Digits of the text, zeros in front, the rightmost `size` characters.
QString zeroFilledDigits(const QString& text, int size) {
    // With size 2, "7" gives "07", "123" gives "23" and a text without digits gives "00".
    QString digits = SoNumeros(text);
    if (digits.size() < size) digits.prepend(QString(size - digits.size(), QLatin1Char('0')));
    return digits.right(size);
}

QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

}  // namespace

bool EstaVazio(const QString& Texto) {
    // Only the first 255 characters are looked at.
    const qsizetype n = std::min<qsizetype>(Texto.size(), 255);
    // Only the space character counts as blank: a tab or a line break makes the text non-empty.
    for (qsizetype i = 0; i < n; ++i)
        if (Texto[i] != QLatin1Char(' ')) return false;
    return true;
}

QString RetiraEspacos(const QString& Texto) {
    QString r = Texto;
    r.remove(QLatin1Char(' '));
    return r;
}

QString RetiraEspacosEsquerda(const QString& Texto) {
    qsizetype i = 0;
    while (i < Texto.size() && Texto[i] == QLatin1Char(' ')) ++i;
    return Texto.mid(i);
}

QString RetiraEspacosDireita(const QString& Texto) {
    const QString r = ds::convert::withoutTrailingBlanks(Texto);
    // When the cut leaves nothing, the first character is kept: a text of blanks gives one blank,
    // an empty text stays empty.
    return r.isEmpty() ? Texto.left(1) : r;
}

QString RetiraQuebraLinha(const QString& Texto) {
    QString r = Texto;
    r.remove(QLatin1Char('\r'));
    r.remove(QLatin1Char('\n'));
    return r;
}

QString SoNumeros(const QString& Texto) {
    QString r;
    for (QChar c : Texto)
        if (isDigit(c)) r += c;
    return r;
}

QString ExtraiDigitos(const QString& Texto) {
    return SoNumeros(Texto);
}

QString SoLetrasNumeros(const QString& Texto) {
    QString r;
    for (QChar c : Texto)
        if (isAsciiLetter(c) || isDigit(c) || c == QLatin1Char(' ')) r += c;
    return r;
}

QString SoLetras(const QString& Texto) {
    QString r;
    for (QChar c : Texto) {
        // Digits vanish, but any other sign, accented letters included, becomes a blank: "A1-B"
        // gives "A B".
        if (isDigit(c)) continue;
        r += (isAsciiLetter(c) || c == QLatin1Char(' ')) ? c : QLatin1Char(' ');
    }
    return r;
}

// An empty text gives false, as it has no character that fails the test.
bool TemNaoNumerico(const QString& Texto) {
    return std::any_of(Texto.begin(), Texto.end(), [](QChar c) { return !isDigit(c); });
}

// Meant for one character: contains() looks for a substring, so "45" gives true and "54" false.
bool EhNumero(const QString& Caractere) {
    return !Caractere.isEmpty() && kDigits.contains(Caractere);
}

bool EhLetra(const QString& Caractere) {
    return !Caractere.isEmpty() && kLetters.contains(Caractere);
}

bool EhLetraOuNumero(const QString& Caractere) {
    return !Caractere.isEmpty() && (kDigits + kLetters).contains(Caractere);
}

QString Maiusculas(const QString& Texto) {
    QString r = Texto;
    // Only a to z change, 32 being the distance between the two cases in ASCII; accented letters
    // stay as they are, unlike with toUpper.
    for (QChar& c : r)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 32);
    return r;
}

QString Direita(const QString& Texto, int N) {
    // QString::right returns the whole text for a negative count; the clamp makes that an empty
    // result instead.
    N = std::clamp(N, 0, 255);
    return Texto.size() <= N ? Texto : Texto.right(N);
}

QString ComSeparador(const QString& Pasta) {
    // An empty folder stays empty, since a lone slash would mean the root.
    if (Pasta.isEmpty() || Pasta.endsWith(u'/') || Pasta.endsWith(u'\\')) return Pasta;
    return Pasta + u'/';
}

// Gives exactly Tamanho characters, cutting from the left when the number is longer: 5 in 3 gives
// "005", 1234 in 3 gives "234".
QString InteiroComZeros(qint64 Numero, int Tamanho) {
    if (Tamanho <= 0) return {};
    QString r = QString::number(Numero);
    if (r.size() < Tamanho) r.prepend(QString(Tamanho - r.size(), QLatin1Char('0')));
    return r.right(Tamanho);
}

// Unlike InteiroComZeros, a text longer than Tamanho is returned whole.
QString ZerosEsquerda(const QString& Texto, int Tamanho) {
    if (Texto.size() >= Tamanho) return Texto;
    return QString(Tamanho - Texto.size(), QLatin1Char('0')) + Texto;
}

QString CompletaDireita(const QString& Texto, QChar Caractere, int Tamanho) {
    if (Texto.size() >= Tamanho) return Texto;
    return Texto + QString(Tamanho - Texto.size(), Caractere);
}

QString RepeteCaractere(int Quantidade, QChar Caractere) {
    return Quantidade <= 0 ? QString() : QString(Quantidade, Caractere);
}

QString SeEntao(bool Condicao, const QString& SeVerdadeiro, const QString& SeFalso) {
    return Condicao ? SeVerdadeiro : SeFalso;
}

db::Decimal NuloParaZero(const QVariant& Valor) {
    if (Valor.isNull() || !Valor.isValid()) return db::Decimal();
    // Decimal is a registered type of its own, not one of the built-in ids in the switch, so it is
    // picked out first and returned without conversion.
    if (Valor.canConvert<db::Decimal>() && Valor.metaType() == QMetaType::fromType<db::Decimal>())
        return Valor.value<db::Decimal>();
    switch (Valor.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::Long:
            return db::Decimal::fromInt(Valor.toLongLong());
        case QMetaType::Bool:
            return db::Decimal::fromInt(Valor.toBool() ? 1 : 0);
        case QMetaType::Double:
        case QMetaType::Float: {
            // Ten fixed decimals keep the binary tail of a double out of the result: 0.1 is parsed
            // from "0.1000000000".
            const auto d = db::Decimal::parse(QString::number(Valor.toDouble(), 'f', 10));
            if (!d)
                throw ConversionError(QStringLiteral("'%1' não é um número válido").arg(Valor.toDouble()));
            return d->normalized();
        }
        default:
            break;
    }
    // Any other type is read through its text. Blank text counts as zero, and text that cannot be
    // parsed throws.
    const QString text = Valor.toString();
    if (text.trimmed().isEmpty()) return db::Decimal();
    const auto d = db::Decimal::parse(text);
    if (!d) throw ConversionError(QStringLiteral("'%1' não é um número válido").arg(text));
    return *d;
}

db::Decimal ArredondaValor(const db::Decimal& Valor, int Casas) {
    return Valor.rounded(std::clamp(Casas, 0, db::Decimal::kMaxScale));
}

// The mask's comma sets the number of decimals, its dots the thousand separators, and its length
// the minimum width. With "###.##0,00", 1234.5 becomes "1234,50", then "1.234,50", then gets two
// blanks in front to fill ten characters.
QString FormataMascara(const QString& Mascara, const db::Decimal& Valor) {
    const qsizetype comma = Mascara.indexOf(QLatin1Char(','));
    const int decimals =
        comma < 0 ? 0 : int(std::min<qsizetype>(Mascara.size() - comma - 1, db::Decimal::kMaxScale));

    QString result;
    for (QChar c : Valor.rounded(decimals).toPtBr(false))
        if (isDigit(c) || c == QLatin1Char('-') || c == QLatin1Char(',')) result += c;
    if (!result.contains(QLatin1Char(','))) result += QLatin1Char(',');
    // More zeros than needed are added, then the text is cut at the wanted decimals, so a short
    // fraction such as "5" becomes "50".
    result += QStringLiteral("00000000000");
    // A mask without decimals gives no comma at all.
    result = result.left(result.indexOf(QLatin1Char(',')) + (decimals > 0 ? 1 + decimals : 0));

    // Thousand dots where the mask has them, counted from the right.
    qsizetype counter = result.size();
    // Mask and value are walked together from the right. A dot is inserted without using up a
    // character of the value, so counter moves only on the other mask signs.
    for (qsizetype i = Mascara.size() - 1; i >= 0 && counter > 0; --i) {
        if (Mascara[i] == QLatin1Char('.'))
            result.insert(counter, QLatin1Char('.'));
        else
            --counter;
    }
    if (result.size() < Mascara.size())
        result.prepend(QString(Mascara.size() - result.size(), QLatin1Char(' ')));

    qsizetype first = 0;
    while (first < result.size() && result[first] == QLatin1Char(' ')) ++first;
    // A dot can land right after the minus sign: -123 in "###.##0" gives "-.123". Replacing two
    // characters by two keeps the width.
    if (result.mid(first, 2) == QLatin1String("-.")) result.replace(first, 2, QStringLiteral(" -"));
    return result;
}

QString FormataCpfCnpj(const QString& Texto) {
    const QString d = SoNumeros(Texto);
    switch (d.size()) {
        case 14:
            return d.mid(0, 2) + '.' + d.mid(2, 3) + '.' + d.mid(5, 3) + '/' + d.mid(8, 4) + '-' +
                   d.mid(12, 2);
        case 12:
            return d.mid(0, 2) + '.' + d.mid(2, 3) + '.' + d.mid(5, 5) + '-' + d.mid(10, 2);
        case 11:
            return d.mid(0, 3) + '.' + d.mid(3, 3) + '.' + d.mid(6, 3) + '-' + d.mid(9, 2);
        // Any other number of digits comes back bare, without the separators the text had.
        default:
            return d;
    }
}

// Cuts the zero levels at the end and returns the rest without dots: "311100000" gives "3111". A
// zero level with a non-zero one after it stays, so "301100000" gives "3011".
QString RetiraNiveisZerados(const QString& Codigo) {
    QString code = Codigo;
    // Seven levels of 1, 1, 1, 1, 1, 2 and 2 digits with six dots make 15 characters, so a shorter
    // code is taken as undotted and split here.
    if (code.size() < 15) {
        const auto at = [&](int pos, int n) { return Codigo.mid(pos - 1, n); };
        code = QStringList{at(1, 1), at(2, 1), at(3, 1), at(4, 1), at(5, 1), at(6, 2), at(8, 2)}.join('.');
    }
    const QStringList levels = code.split(QLatin1Char('.'));
    // A level missing from a short code is empty, which zeroFilledDigits turns into "00", so it is
    // cut like a zero one.
    qsizetype keep = levels.size();
    while (keep > 0 && zeroFilledDigits(levels[keep - 1], 2) == QLatin1String("00")) --keep;
    return SoNumeros(levels.mid(0, keep).join(QString()));
}

QString NomeMes(const QString& Mes) {
    static const char* const names[] = {"Janeiro",  "Fevereiro", "Marco",    "Abril",
                                        "Maio",     "Junho",     "Julho",    "Agosto",
                                        "Setembro", "Outubro",   "Novembro", "Dezembro"};
    const int m = StrToInt(Mes);
    if (m < 1 || m > 12) throw ConversionError(QStringLiteral("Mês inválido: '%1'").arg(Mes));
    return QString::fromLatin1(names[m - 1]);
}

// Accepts one or two digits, with blanks around them, and gives two: " 3 " gives "03", while "13"
// and "3a" give an empty text.
QString MesDoTexto(const QString& Texto) {
    const QString t = Texto.trimmed();
    if (t.isEmpty() || t.size() > 2) return QString();
    for (const QChar c : t)
        if (c < u'0' || c > u'9') return QString();
    const int mes = t.toInt();
    if (mes < 1 || mes > 12) return QString();
    return InteiroComZeros(mes, 2);
}

// A stored month must be blank or already in the two-digit form: "03" passes, "3" does not.
bool MesGuardadoValido(const QString& Guardado) {
    return EstaVazio(Guardado) || MesDoTexto(Guardado) == Guardado;
}

QString ContaTceDoTexto(const QString& Texto) {
    const QString t = Texto.trimmed();
    QString digitos;
    bool ponto = true;  // a dot only between digits
    for (const QChar c : t) {
        if (c >= u'0' && c <= u'9') {
            digitos += c;
            ponto = false;
        } else if (c == u'.' && !ponto) {
            ponto = true;
        } else {
            return QString();
        }
    }
    // ponto is still true when the text was empty or ended in a dot. "123.456.789" gives
    // "123456789"; a leading or doubled dot was refused in the loop.
    if (ponto || digitos.size() != 9) return QString();
    return digitos;
}

bool AnoBissexto(int Ano) {
    return Ano % 4 == 0 && (Ano % 100 != 0 || Ano % 400 == 0);
}

bool Bissexto(const QString& Ano) {
    int year = StrToInt(Ano);
    // Two-digit years from 20 to 99 go to the 1900s and 0 to 19 to the 2000s. Both shifts are
    // multiples of four, so they do not alter the test below.
    if (year >= 0 && year < 100) year += year > 19 ? 1900 : 2000;
    return year % 4 == 0;
}

QString UltimoDia(const QString& Mes, const QString& Ano) {
    // Brings "2" and "02" to the same form for the lists below. A month in none of them gives an
    // empty result.
    const QString m = twoDigits(StrToInt(Mes));
    const int year = StrToInt(Ano);
    static const QStringList days31 = {"01", "03", "05", "07", "08", "10", "12"};
    static const QStringList days30 = {"04", "06", "09", "11"};
    if (days31.contains(m)) return QStringLiteral("31");
    if (days30.contains(m)) return QStringLiteral("30");
    if (m == QLatin1String("02")) return AnoBissexto(year) ? QStringLiteral("29") : QStringLiteral("28");
    return {};
}

int UltimoDiaMes(int Mes, int Ano) {
    // December is answered here because the step below would ask QDate for month 13, which is not
    // a valid date.
    if (Mes >= 12) return 31;
    if (Mes < 1) throw ConversionError(QStringLiteral("Mês inválido: %1").arg(Mes));
    // The day before the first of the next month: for February 2024, 1 March less one day gives
    // 29.
    return QDate(Ano, Mes + 1, 1).addDays(-1).day();
}

int DiasDoMes(const QString& Data) {
    QString date = Data;
    // A month and year alone get a first day, "02/24" becoming "01/02/24", so the month is at the
    // same position in each layout.
    if (date.size() == 7 || date.size() == 5) date.prepend(QStringLiteral("01/"));
    const int month = StrToInt(date.mid(3, 2));
    switch (month) {
        case 4:
        case 6:
        case 9:
        case 11:
            return 30;
        case 2:
            // The last two digits of the year start at 6 in an 8-character date and at 8 in a
            // 10-character one.
            return Bissexto(date.size() == 8 ? date.mid(6, 2) : date.mid(8, 2)) ? 29 : 28;
        default:
            return 31;
    }
}

// Reads a year and month with or without a slash, the year in two or four digits, and answers in
// the same layout: "01/2024" less 2 gives "11/2023", "2401" less 1 gives "2312". Meses should be
// zero or more, as only a month below 1 is carried into the year.
QString SubtraiMeses(const QString& Periodo, int Meses) {
    const QString p = Periodo.trimmed();
    const bool slash = p.contains(QLatin1Char('/'));
    const bool longForm = p.size() > 5;
    int year, month;
    if (!slash) {
        year = StrToInt(longForm ? p.mid(0, 4) : p.mid(0, 2));
        month = StrToInt(longForm ? p.mid(4, 2) : p.mid(2, 2));
    } else {
        month = StrToInt(p.mid(0, 2));
        year = StrToInt(longForm ? p.mid(3, 4) : p.mid(3, 2));
    }
    month -= Meses;
    while (month <= 0) {
        month += 12;
        --year;
    }
    // A two-digit year wraps around: "0001" less 1 gives "9912".
    if (year < 0) year = 99;
    const QString y = year >= 100 ? QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0')) : twoDigits(year);
    return slash ? twoDigits(month) + '/' + y : y + twoDigits(month);
}

// Wildcards work in the file name part only, and subfolders are not entered. The result of each
// removal is ignored, so a file that cannot be deleted stays without notice.
void ApagaArquivos(const QString& Mascara) {
    const QFileInfo info(Mascara);
    QDir dir = info.dir();
    const QStringList files = dir.entryList(QStringList{info.fileName()}, QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& f : files) QFile::remove(dir.filePath(f));
}

// HAVING leaves only the codes used more than once, so one row is enough for true. GROUP BY puts
// null codes in one group, so two of them count as well.
bool Existe_Orgao_Duplicado(db::Connection& conexao) {
    return !conexao
                .queryAll(QStringLiteral(
                    "SELECT CODAUDESP, COUNT(*) FROM TABEMPRESA GROUP BY CODAUDESP HAVING COUNT(*) > 1"))
                .empty();
}
