#include "field.h"

#include "client_dataset.h"
#include "dataset_error.h"
#include "platform/db/win1252.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ds {

bool isTextType(FieldType t) {
    return t == FieldType::String || t == FieldType::FixedChar || t == FieldType::Memo;
}

bool isNumericType(FieldType t) {
    switch (t) {
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::LargeInt:
        case FieldType::Float:
        case FieldType::Currency:
        case FieldType::Bcd:
            return true;
        default:
            return false;
    }
}

bool isDecimalType(FieldType t) {
    return t == FieldType::Currency || t == FieldType::Bcd;
}

QString fieldTypeName(FieldType t) {
    switch (t) {
        case FieldType::String:
            return QStringLiteral("String");
        case FieldType::FixedChar:
            return QStringLiteral("FixedChar");
        case FieldType::Memo:
            return QStringLiteral("Memo");
        case FieldType::SmallInt:
            return QStringLiteral("SmallInt");
        case FieldType::Integer:
            return QStringLiteral("Integer");
        case FieldType::LargeInt:
            return QStringLiteral("LargeInt");
        case FieldType::Float:
            return QStringLiteral("Float");
        case FieldType::Currency:
            return QStringLiteral("Currency");
        case FieldType::Bcd:
            return QStringLiteral("FMTBcd");
        case FieldType::Boolean:
            return QStringLiteral("Boolean");
        case FieldType::Date:
            return QStringLiteral("Date");
        case FieldType::Time:
            return QStringLiteral("Time");
        case FieldType::DateTime:
            return QStringLiteral("DateTime");
        case FieldType::Blob:
            return QStringLiteral("Blob");
        case FieldType::DataSet:
            return QStringLiteral("DataSet");
    }
    return {};
}

namespace convert {
namespace {

[[noreturn]] void fail(DatasetError::Kind k, const QString& msg, const QString& ds) {
    throw DatasetError(k, msg, ds);
}

QString quoted(const QString& s) {
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

std::optional<db::Decimal> decimalFromDouble(double d) {
    if (!std::isfinite(d)) return std::nullopt;
    return db::Decimal::parse(QString::number(d, 'g', 15), db::Decimal::TextForm::Plain);
}

// Refuses a number below `lo` or above `hi` (either may be absent; the field's own minValue and
// maxValue take their place), naming the limit it passed.
void checkRange(const FieldDef& def, const db::Decimal& v, std::optional<db::Decimal> lo,
                std::optional<db::Decimal> hi, const QString& ds) {
    if (def.minValue) lo = def.minValue;
    if (def.maxValue) hi = def.maxValue;
    const bool below = lo && v < *lo, above = hi && v > *hi;
    if (!below && !above) return;
    auto txt = [](const db::Decimal& d) { return d.normalized().toPtBr(false); };
    const QString range = (lo ? txt(*lo) : QStringLiteral("-")) + QStringLiteral(" to ") +
                          (hi ? txt(*hi) : QStringLiteral("-"));
    DatasetError e(DatasetError::Kind::OutOfRange,
                   txt(v) + QStringLiteral(" is not a valid value for field ") + quoted(def.name) +
                       QStringLiteral(". The allowed range is ") + range,
                   ds);
    // The limit with the decimals the field keeps: "9.999.999.999.999,99".
    auto limite = [&def](const db::Decimal& d) {
        const int decimals = def.type == FieldType::Bcd ? def.size : def.type == FieldType::Currency ? 2 : 0;
        return d.normalized().scale() <= decimals ? d.rescaled(decimals).toPtBr() : d.normalized().toPtBr();
    };
    e.setFieldProblem(def.name, v.normalized().toPtBr(),
                      lo && hi ? QStringLiteral("use um valor de %1 a %2").arg(limite(*lo), limite(*hi))
                      : lo     ? QStringLiteral("use um valor a partir de ") + limite(*lo)
                               : QStringLiteral("use no máximo ") + limite(*hi));
    throw e;
}

QString labelOf(const FieldDef& def) {
    return def.displayLabel.isEmpty() ? def.name : def.displayLabel;
}

// An error about a value meant for `def`; its message is the box's sentence unless given.
DatasetError fieldProblem(DatasetError::Kind kind, const FieldDef& def, const QString& text,
                          const QString& hint, const QString& ds, const QString& message = {},
                          int limit = 0) {
    DatasetError probe(kind, QString(), ds);
    probe.setFieldProblem(def.name, text, hint, limit);
    DatasetError e(kind, message.isEmpty() ? probe.problemMessage(labelOf(def)) : message, ds);
    e.setFieldProblem(def.name, text, hint, limit);
    return e;
}

// A floating-point number written with an exponent, as a grid shows a large one ("1e+15", "1,5e3").
std::optional<double> floatWithExponent(const QString& t) {
    if (!t.contains(u'e', Qt::CaseInsensitive)) return std::nullopt;
    QString c = t;
    if (!c.contains(u'.')) c.replace(u',', u'.');
    bool ok = false;
    const double d = QLocale::c().toDouble(c, &ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

// What to type in an integer field instead of `text`: a number with decimals ("1500.50", "1.500,50")
// without them ("1500"); else the digits the user most likely meant ("2101" for "21O1"), or a plain
// example.
QString integerHint(const QString& text) {
    if (const auto d = db::Decimal::parse(text.trimmed(), db::Decimal::TextForm::Typed)) {
        const db::Decimal inteiro = d->truncated(0);
        if (d->normalized().scale() > 0)
            return QStringLiteral("use um valor sem casas decimais, como ") + QString::number(inteiro.units());
        return QStringLiteral("digite só algarismos, como ") + QString::number(inteiro.units());
    }
    QString r;
    for (const QChar c : text.trimmed()) {
        if (c >= u'0' && c <= u'9')
            r += c;
        else if (c == u'O' || c == u'o')
            r += u'0';
        else if (c == u'l' || c == u'I')
            r += u'1';
        else if (c != u'.' && c != u' ')
            return QStringLiteral("digite só algarismos, como 123");
    }
    return QStringLiteral("digite só algarismos, como ") + (r.isEmpty() ? QStringLiteral("123") : r);
}

// The range of a number field, as a hint: "use um valor de -9.999.999.999.999,99 a 9.999.999.999.999,99".
QString limitHint(const FieldDef& def) {
    db::Decimal lo, hi;
    switch (def.type) {
        case FieldType::SmallInt:
            lo = db::Decimal::fromInt(-32768), hi = db::Decimal::fromInt(32767);
            break;
        case FieldType::Integer:
            lo = db::Decimal::fromInt(std::numeric_limits<int>::min());
            hi = db::Decimal::fromInt(std::numeric_limits<int>::max());
            break;
        case FieldType::LargeInt:
            lo = db::Decimal::fromInt(std::numeric_limits<qint64>::min());
            hi = db::Decimal::fromInt(std::numeric_limits<qint64>::max());
            break;
        default: {
            const int decimals = def.type == FieldType::Bcd ? std::clamp(def.size, 0, 18) : 4;
            const int digits = def.type == FieldType::Bcd && def.precision > 0 ? std::min(def.precision, 18) : 18;
            std::int64_t lim = 1;
            for (int i = 0; i < digits; ++i) lim *= 10;
            hi = db::Decimal(lim - 1, decimals);
            lo = -hi;
        }
    }
    if (def.minValue) lo = *def.minValue;
    if (def.maxValue) hi = *def.maxValue;
    return QStringLiteral("use um valor de %1 a %2").arg(lo.toPtBr(), hi.toPtBr());
}

// A number as typed in Brazil, but longer than any field holds ("999.999.999.999.999.999,99").
bool numberTooLong(const QString& t) {
    static const QRegularExpression forma(QStringLiteral("^[+-]?[0-9][0-9.]*(,[0-9]*)?$"));
    if (!forma.match(t).hasMatch()) return false;
    int digits = 0;
    for (const QChar c : t)
        if (c.isDigit()) ++digits;
    return digits > 18;
}

// "1.500,00" with the decimals the field keeps.
QString amountExample(const FieldDef& def) {
    const int decimals = def.type == FieldType::Bcd ? std::clamp(def.size, 0, 6) : 2;
    return db::Decimal::fromInt(1500).rescaled(decimals).toPtBr();
}

}  // namespace

std::optional<db::Decimal> toDecimal(const QVariant& v) {
    if (!v.isValid()) return std::nullopt;
    if (v.metaType() == QMetaType::fromType<db::Decimal>()) return v.value<db::Decimal>();
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UInt:
        case QMetaType::Long:
            return db::Decimal::fromInt(v.toLongLong());
        case QMetaType::Double:
        case QMetaType::Float:
            return decimalFromDouble(v.toDouble());
        case QMetaType::Bool:
            return db::Decimal::fromInt(v.toBool() ? 1 : 0);
        case QMetaType::QString:
            return db::Decimal::parse(v.toString());
        default:
            return std::nullopt;
    }
}

std::optional<QDate> parseDate(const QString& in) {
    const QString s = in.trimmed();
    static const char* forms[] = {"dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd", "dd.MM.yyyy", "d.M.yyyy"};
    for (const char* f : forms) {
        QDate d = QDate::fromString(s, QLatin1String(f));
        if (d.isValid()) return d;
    }
    for (const char* f : {"dd/MM/yy", "d/M/yy"}) {
        QDate d = QDate::fromString(s, QLatin1String(f));
        if (d.isValid()) {
            int y = d.year() % 100;
            return QDate(y < 50 ? 2000 + y : 1900 + y, d.month(), d.day());
        }
    }
    return std::nullopt;
}

std::optional<QTime> parseTime(const QString& in) {
    const QString s = in.trimmed();
    for (const char* f : {"hh:mm:ss", "h:mm:ss", "hh:mm", "h:mm", "hh:mm:ss.zzz"}) {
        QTime t = QTime::fromString(s, QLatin1String(f));
        if (t.isValid()) return t;
    }
    return std::nullopt;
}

std::optional<QDateTime> parseDateTime(const QString& in) {
    const QString s = in.trimmed();
    const int sp = s.indexOf(QLatin1Char(' '));
    if (sp < 0) {
        if (auto d = parseDate(s)) return QDateTime(*d, QTime(0, 0));
        return std::nullopt;
    }
    auto d = parseDate(s.left(sp));
    auto t = parseTime(s.mid(sp + 1));
    if (d && t) return QDateTime(*d, *t);
    return std::nullopt;
}

QVariant toFieldValue(const FieldDef& def, const QVariant& v, const QString& ds, LongText longText) {
    if (!v.isValid()) return {};
    const bool isText = v.typeId() == QMetaType::QString;
    const QString text = isText ? v.toString() : QString();
    if (isText && !isTextType(def.type) && def.type != FieldType::Blob && text.trimmed().isEmpty()) return {};

    switch (def.type) {
        case FieldType::String:
        case FieldType::FixedChar:
        case FieldType::Memo: {
            QString s;
            if (isText)
                s = text;
            else if (v.metaType() == QMetaType::fromType<db::Decimal>() || v.typeId() == QMetaType::QDate ||
                     v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::Double)
                s = toText(v.typeId() == QMetaType::QDate       ? FieldType::Date
                           : v.typeId() == QMetaType::QDateTime ? FieldType::DateTime
                           : v.typeId() == QMetaType::Double    ? FieldType::Float
                                                                : FieldType::Bcd,
                           v);
            else if (v.typeId() == QMetaType::QByteArray)
                s = QString::fromUtf8(v.toByteArray());
            else
                s = v.toString();
            // What is written to a column is measured as the database stores it: an accent typed
            // apart from its letter is one character with it.
            if (longText == LongText::Refuse) s = db::composedForWin1252(s);
            if (def.type != FieldType::Memo && def.size > 0) {
                if (s.size() > def.size) {
                    if (longText == LongText::Refuse && withoutTrailingBlanks(s).size() > def.size)
                        throw fieldProblem(DatasetError::Kind::TextTooLong, def, s,
                                           QStringLiteral("encurte o texto"), ds, QString(), def.size);
                    s.truncate(def.size);
                }
                if (def.type == FieldType::FixedChar && s.size() < def.size)
                    s += QString(def.size - s.size(), QLatin1Char(' '));
            }
            return s;
        }
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::LargeInt: {
            qint64 n = 0;
            if (isText) {
                bool ok = false;
                n = text.trimmed().toLongLong(&ok);
                if (!ok)
                    fail(DatasetError::Kind::InvalidInteger,
                         quoted(text) + QStringLiteral(" is not a valid integer value for field ") +
                             quoted(def.name),
                         ds);
            } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
                n = std::llround(v.toDouble());
            } else if (auto d = toDecimal(v)) {
                n = d->rounded(0).units();
            } else {
                fail(DatasetError::Kind::InvalidInteger,
                     quoted(v.toString()) + QStringLiteral(" is not a valid integer value for field ") +
                         quoted(def.name),
                     ds);
            }
            const auto dn = db::Decimal::fromInt(n);
            if (def.type == FieldType::SmallInt)
                checkRange(def, dn, db::Decimal::fromInt(-32768), db::Decimal::fromInt(32767), ds);
            else if (def.type == FieldType::Integer)
                checkRange(def, dn, db::Decimal::fromInt(std::numeric_limits<int>::min()),
                           db::Decimal::fromInt(std::numeric_limits<int>::max()), ds);
            else
                checkRange(def, dn, std::nullopt, std::nullopt, ds);
            if (def.type == FieldType::LargeInt) return QVariant::fromValue<qlonglong>(n);
            return int(n);
        }
        case FieldType::Float: {
            double d = 0;
            if (isText) {
                auto dec = db::Decimal::parse(text);
                bool ok = dec.has_value();
                if (ok)
                    d = dec->toDouble();
                else
                    d = QLocale::c().toDouble(text.trimmed(), &ok);
                if (!ok)
                    fail(DatasetError::Kind::InvalidFloat,
                         quoted(text) + QStringLiteral(" is not a valid floating point value for field ") +
                             quoted(def.name),
                         ds);
            } else if (v.metaType() == QMetaType::fromType<db::Decimal>()) {
                d = v.value<db::Decimal>().toDouble();
            } else {
                bool ok = false;
                d = v.toDouble(&ok);
                if (!ok)
                    fail(DatasetError::Kind::InvalidFloat,
                         quoted(v.toString()) +
                             QStringLiteral(" is not a valid floating point value for field ") +
                             quoted(def.name),
                         ds);
            }
            if (def.minValue || def.maxValue) {
                if (auto dec = decimalFromDouble(d)) checkRange(def, *dec, std::nullopt, std::nullopt, ds);
            }
            return d;
        }
        case FieldType::Currency:
        case FieldType::Bcd: {
            auto dec = toDecimal(v);
            if (!dec)
                fail(DatasetError::Kind::InvalidFloat,
                     quoted(isText ? text : v.toString()) +
                         QStringLiteral(" is not a valid floating point value for field ") + quoted(def.name),
                     ds);
            db::Decimal r = *dec;
            try {
                if (def.type == FieldType::Bcd)
                    r = r.rescaled(def.size);
                else if (r.scale() > 4)
                    r = r.rescaled(4);
            } catch (const db::DecimalOverflow&) {
                throw fieldProblem(DatasetError::Kind::OutOfRange, def, dec->toPtBr(false),
                                   limitHint(def), ds,
                                   dec->toPtBr(false) + QStringLiteral(" is not a valid value for field ") +
                                       quoted(def.name));
            }
            if (def.type == FieldType::Bcd && def.precision > 0 && def.precision < 19) {
                std::int64_t lim = 1;
                for (int i = 0; i < def.precision; ++i) lim *= 10;
                if (r.units() >= lim || r.units() <= -lim) {
                    db::Decimal hi(lim - 1, def.size);
                    checkRange(def, r, -hi, hi, ds);
                }
            }
            checkRange(def, r, std::nullopt, std::nullopt, ds);
            return QVariant::fromValue(r);
        }
        case FieldType::Boolean: {
            if (isText) {
                const QString u = text.trimmed().toUpper();
                if (u == QLatin1String("TRUE") || u == QLatin1String("T") || u == QLatin1String("S") ||
                    u == QLatin1String("Y") || u == QLatin1String("1"))
                    return true;
                if (u == QLatin1String("FALSE") || u == QLatin1String("F") || u == QLatin1String("N") ||
                    u == QLatin1String("0"))
                    return false;
                fail(DatasetError::Kind::Other,
                     quoted(text) + QStringLiteral(" is not a valid boolean value for field ") +
                         quoted(def.name),
                     ds);
            }
            if (auto d = toDecimal(v)) return !d->isZero();
            return v.toBool();
        }
        case FieldType::Date: {
            QDate d;
            if (v.typeId() == QMetaType::QDate)
                d = v.toDate();
            else if (v.typeId() == QMetaType::QDateTime)
                d = v.toDateTime().date();
            else if (auto p = parseDate(isText ? text : v.toString()))
                d = *p;
            if (d.isValid() && d.year() >= 1 && d.year() <= 9999) return d;
            fail(DatasetError::Kind::InvalidDate,
                 quoted(isText ? text : v.toString()) + QStringLiteral(" is not a valid date"), ds);
        }
        case FieldType::Time: {
            if (v.typeId() == QMetaType::QTime) return v;
            if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().time();
            if (auto t = parseTime(isText ? text : v.toString())) return *t;
            fail(DatasetError::Kind::InvalidDate,
                 quoted(isText ? text : v.toString()) + QStringLiteral(" is not a valid time"), ds);
        }
        case FieldType::DateTime: {
            QDateTime t;
            if (v.typeId() == QMetaType::QDateTime)
                t = v.toDateTime();
            else if (v.typeId() == QMetaType::QDate)
                t = QDateTime(v.toDate(), QTime(0, 0));
            else if (auto p = parseDateTime(isText ? text : v.toString()))
                t = *p;
            if (t.isValid() && t.date().year() >= 1 && t.date().year() <= 9999) return t;
            fail(DatasetError::Kind::InvalidDate,
                 quoted(isText ? text : v.toString()) + QStringLiteral(" is not a valid date and time"), ds);
        }
        case FieldType::Blob:
            if (isText) return text.toUtf8();
            return v.toByteArray();
        case FieldType::DataSet:
            fail(DatasetError::Kind::Other, QStringLiteral("Invalid value for field ") + quoted(def.name),
                 ds);
    }
    return {};
}

QVariant fromTypedText(const FieldDef& def, const QString& text, const QString& ds) {
    const QString t = text.trimmed();
    try {
        switch (def.type) {
            case FieldType::SmallInt:
            case FieldType::Integer:
            case FieldType::LargeInt: {
                if (t.isEmpty()) return {};
                qsizetype i = t[0] == u'-' || t[0] == u'+' ? 1 : 0;
                bool digits = i < t.size();
                for (; digits && i < t.size(); ++i) digits = t[i] >= u'0' && t[i] <= u'9';
                bool ok = false;
                const qlonglong n = digits ? t.toLongLong(&ok) : 0;
                if (!digits)
                    throw fieldProblem(
                        DatasetError::Kind::InvalidInteger, def, text, integerHint(text), ds,
                        quoted(text) + QStringLiteral(" is not a valid integer value for field ") +
                            quoted(def.name));
                if (!ok)
                    throw fieldProblem(
                        DatasetError::Kind::OutOfRange, def, text, limitHint(def), ds,
                        t + QStringLiteral(" is not a valid value for field ") + quoted(def.name));
                return toFieldValue(def, QVariant::fromValue<qlonglong>(n), ds);
            }
            case FieldType::Float:
            case FieldType::Currency:
            case FieldType::Bcd: {
                if (t.isEmpty()) return {};
                const auto d = db::Decimal::parse(t, db::Decimal::TextForm::Typed);
                if (!d && def.type == FieldType::Float)
                    if (const auto e = floatWithExponent(t)) return toFieldValue(def, *e, ds);
                if (!d && numberTooLong(t))
                    throw fieldProblem(DatasetError::Kind::OutOfRange, def, text, limitHint(def),
                                       ds, t + QStringLiteral(" is not a valid value for field ") + quoted(def.name));
                if (!d)
                    throw fieldProblem(DatasetError::Kind::InvalidFloat, def, text,
                                       QStringLiteral("digite um valor como ") + amountExample(def), ds,
                                       quoted(text) +
                                           QStringLiteral(" is not a valid floating point value for field ") +
                                           quoted(def.name));
                if (def.type == FieldType::Float) return toFieldValue(def, d->toDouble(), ds);
                const int decimals = def.type == FieldType::Bcd ? def.size : 4;
                if (d->normalized().scale() > decimals) {
                    QString hint = decimals == 0 ? QStringLiteral("use um valor sem casas decimais")
                                   : decimals == 1
                                       ? QStringLiteral("use no máximo 1 casa decimal")
                                       : QStringLiteral("use no máximo %1 casas decimais").arg(decimals);
                    // The typed amount rounded, unless rounding makes it another (0,001 is not 0,00).
                    try {
                        const db::Decimal arredondado = d->rounded(decimals);
                        hint += QStringLiteral(", como ") +
                                (arredondado.isZero() ? amountExample(def) : arredondado.toPtBr());
                    } catch (const db::DecimalOverflow&) {
                    }
                    throw fieldProblem(DatasetError::Kind::TooManyDecimals, def, text, hint, ds);
                }
                return toFieldValue(def, QVariant::fromValue(*d), ds);
            }
            case FieldType::Date:
            case FieldType::DateTime:
            case FieldType::Time:
                try {
                    return toFieldValue(def, text, ds);
                } catch (DatasetError& e) {
                    if (e.kind() == DatasetError::Kind::InvalidDate)
                        e.setFieldProblem(def.name, text,
                                          def.type == FieldType::Time
                                              ? QStringLiteral("digite uma hora como 14:30")
                                              : QStringLiteral("digite uma data como 31/12/2025"));
                    throw;
                }
            default:
                return toFieldValue(def, text, ds, LongText::Refuse);
        }
    } catch (DatasetError& e) {
        if (e.hasFieldProblem()) e.setProblemText(text);
        throw;
    }
}

QString toText(FieldType type, const QVariant& v) {
    if (!v.isValid()) return {};
    switch (type) {
        case FieldType::Float: {
            QString s = QString::number(v.toDouble(), 'g', 15);
            s.replace(QLatin1Char('.'), QLatin1Char(','));
            return s;
        }
        case FieldType::Currency:
        case FieldType::Bcd:
            if (auto d = toDecimal(v)) return d->normalized().toPtBr(false);
            return {};
        case FieldType::Boolean:
            return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case FieldType::Date:
            return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        case FieldType::Time:
            return v.toTime().toString(QStringLiteral("hh:mm:ss"));
        case FieldType::DateTime: {
            const QDateTime dt = v.toDateTime();
            if (dt.time() == QTime(0, 0)) return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
            return dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        }
        case FieldType::Blob:
            return QString::fromUtf8(v.toByteArray());
        default:
            return v.toString();
    }
}

QString formatNumber(const QString& fullMask, const db::Decimal& value) {
    QString mask = fullMask.section(QLatin1Char(';'), 0, 0);
    int start = -1, end = -1;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char(',') ||
            c == QLatin1Char('.')) {
            if (start < 0) start = i;
            end = i;
        }
    }
    if (start < 0) return mask;
    const QString prefix = mask.left(start), suffix = mask.mid(end + 1);
    const QString core = mask.mid(start, end - start + 1);
    const int dot = core.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? core : core.left(dot);
    const QString decPart = dot < 0 ? QString() : core.mid(dot + 1);
    const bool group = intPart.contains(QLatin1Char(','));
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const int minDec = int(decPart.count(QLatin1Char('0')));
    const int maxDec = minDec + int(decPart.count(QLatin1Char('#')));

    db::Decimal r = value.rescaled(maxDec);
    QString digits = QString::number(r.units() < 0 ? -(r.units()) : r.units());
    while (digits.size() <= maxDec) digits.prepend(QLatin1Char('0'));
    QString ip = digits.left(digits.size() - maxDec);
    QString dp = digits.right(maxDec);
    while (dp.size() > minDec && dp.endsWith(QLatin1Char('0'))) dp.chop(1);
    while (ip.size() > 1 && ip.startsWith(QLatin1Char('0')) && ip.size() > minInt) ip.remove(0, 1);
    if (minInt == 0 && ip == QLatin1String("0")) ip.clear();
    while (ip.size() < minInt) ip.prepend(QLatin1Char('0'));
    if (group) {
        for (int i = int(ip.size()) - 3; i > 0; i -= 3) ip.insert(i, QLatin1Char('.'));
    }
    QString out = ip;
    if (!dp.isEmpty()) out += QLatin1Char(',') + dp;
    if (out.isEmpty()) out = QStringLiteral("0");
    const bool neg = r.units() < 0;
    return (neg ? QStringLiteral("-") : QString()) + prefix + out + suffix;
}

namespace {

QString delphiDateFormatToQt(const QString& f) {
    QString out;
    bool lastWasHour = false;
    for (int i = 0; i < f.size();) {
        const QChar c = f[i].toLower();
        int n = 1;
        while (i + n < f.size() && f[i + n].toLower() == c) ++n;
        const QString run(n, c);
        if (c == QLatin1Char('m')) {
            out += lastWasHour && n <= 2 ? run : QString(n, QLatin1Char('M'));
            lastWasHour = false;
        } else if (c == QLatin1Char('n')) {
            out += QString(n, QLatin1Char('m'));
        } else if (c == QLatin1Char('h')) {
            out += run;
            lastWasHour = true;
        } else if (c == QLatin1Char('d') || c == QLatin1Char('y') || c == QLatin1Char('s') ||
                   c == QLatin1Char('z')) {
            out += run;
        } else if (c.isLetter()) {
            out += QLatin1Char('\'') + f.mid(i, n) + QLatin1Char('\'');
        } else {
            out += f.mid(i, n);
        }
        i += n;
    }
    return out;
}

}  // namespace

QString displayText(const FieldDef& def, const QVariant& v) {
    if (!v.isValid()) return {};
    const QString& fmt = def.displayFormat;
    if (!fmt.isEmpty()) {
        if (isNumericType(def.type)) {
            if (auto d = toDecimal(v)) return formatNumber(fmt, *d);
        } else if (def.type == FieldType::Date || def.type == FieldType::DateTime ||
                   def.type == FieldType::Time) {
            static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
            const QString q = delphiDateFormatToQt(fmt);
            if (def.type == FieldType::Date) return br.toString(v.toDate(), q);
            if (def.type == FieldType::Time) return br.toString(v.toTime(), q);
            return br.toString(v.toDateTime(), q);
        }
    }
    if (def.type == FieldType::Currency) {
        if (auto d = toDecimal(v))
            return QStringLiteral("R$ ") + formatNumber(QStringLiteral("#,##0.00"), *d);
    }
    return toText(def.type, v);
}

QString withoutTrailingBlanks(const QString& s, TrailingBlanks which) {
    qsizetype n = s.size();
    if (which == TrailingBlanks::Spaces)
        while (n > 0 && s[n - 1] == u' ') --n;
    else
        while (n > 0 && s[n - 1].isSpace()) --n;
    return s.left(n);
}

}  // namespace convert

// ---------------------------------------------------------------------------------------------

const FieldDef& Field::def() const {
    return dataset_->fieldDefs()[index_];
}

Qt::Alignment Field::alignment() const {
    if (def().alignment) return def().alignment;
    return isNumericType(dataType()) ? Qt::AlignRight : Qt::AlignLeft;
}

QString Field::displayLabel() const {
    return def().displayLabel.isEmpty() ? def().name : def().displayLabel;
}

QVariant Field::value() const {
    return dataset_->currentValue(index_);
}

QString Field::asString() const {
    return convert::toText(def().type, value());
}

int Field::asInteger() const {
    return int(asLargeInt());
}

qint64 Field::asLargeInt() const {
    const QVariant v = value();
    if (!v.isValid()) return 0;
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (!ok)
            throw DatasetError(
                DatasetError::Kind::InvalidInteger,
                QLatin1Char('\'') + v.toString() + QStringLiteral("' is not a valid integer value"),
                dataset_->name());
        return n;
    }
    if (auto d = convert::toDecimal(v)) return d->rounded(0).units();
    return v.toLongLong();
}

double Field::asFloat() const {
    const QVariant v = value();
    if (!v.isValid()) return 0;
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime) return 0;
    if (auto d = convert::toDecimal(v)) return d->toDouble();
    throw DatasetError(
        DatasetError::Kind::InvalidFloat,
        QLatin1Char('\'') + v.toString() + QStringLiteral("' is not a valid floating point value"),
        dataset_->name());
}

db::Decimal Field::asDecimal() const {
    const QVariant v = value();
    if (!v.isValid()) return {};
    if (auto d = convert::toDecimal(v)) return *d;
    throw DatasetError(
        DatasetError::Kind::InvalidFloat,
        QLatin1Char('\'') + v.toString() + QStringLiteral("' is not a valid floating point value"),
        dataset_->name());
}

bool Field::asBoolean() const {
    const QVariant v = value();
    if (!v.isValid()) return false;
    if (v.typeId() == QMetaType::QString) {
        const QString u = v.toString().trimmed().toUpper();
        return u == QLatin1String("TRUE") || u == QLatin1String("T") || u == QLatin1String("S") ||
               u == QLatin1String("1");
    }
    return v.toBool();
}

QDate Field::asDate() const {
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    if (v.typeId() == QMetaType::QString) {
        if (auto d = convert::parseDate(v.toString())) return *d;
        throw DatasetError(DatasetError::Kind::InvalidDate,
                           QLatin1Char('\'') + v.toString() + QStringLiteral("' is not a valid date"),
                           dataset_->name());
    }
    return {};
}

QTime Field::asTime() const {
    const QVariant v = value();
    if (v.typeId() == QMetaType::QTime) return v.toTime();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().time();
    if (v.typeId() == QMetaType::QString) {
        if (auto t = convert::parseTime(v.toString())) return *t;
    }
    return {};
}

QDateTime Field::asDateTime() const {
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QTime) return QDateTime(QDate(1899, 12, 30), v.toTime());
    if (v.typeId() == QMetaType::QString) {
        if (auto d = convert::parseDateTime(v.toString())) return *d;
    }
    return {};
}

QByteArray Field::asBytes() const {
    const QVariant v = value();
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
    return v.toString().toUtf8();
}

QString Field::displayText() const {
    return convert::displayText(def(), value());
}

void Field::setValue(const QVariant& v) {
    dataset_->setCurrentValue(index_, v);
}

void Field::setAsString(const QString& v) {
    setValue(v);
}

void Field::setTypedText(const QString& text) {
    setValue(dataset_->takingColumnPrecision(
        index_, [&] { return convert::fromTypedText(def(), text, dataset_->name()); }));
}

ClientDataset* Field::nestedDataset() const {
    return dataset_->nestedForCurrent(index_);
}

}  // namespace ds
