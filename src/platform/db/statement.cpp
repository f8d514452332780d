/*
 * Runs one SQL command against Firebird: it prepares the text, binds values into an input message,
 * executes, and decodes rows from an output buffer. The handles belong to one connection
 * generation, so execution first prepares again if the connection was reopened. Work goes into the
 * connection's transaction when there is one; otherwise the statement starts its own and ends it
 * when the result is finished or closed. The connection calls back into the statement when a
 * transaction ends or the connection closes, so that cursors are dropped in time. Column reads
 * need a current row, which next() supplies after execute().
 */
#include "statement.h"

#include "connection.h"
#include "fb_api.h"
#include "sql_params.h"
#include "win1252.h"

#include <cstring>

using namespace Firebird;

namespace db {
namespace {

constexpr unsigned kCharsetNone = 0;
constexpr unsigned kCharsetOctets = 1;
constexpr unsigned kCharsetWin1252 = 53;
constexpr int kJulianDayOfIscEpoch = 2400001;  // 1858-11-17, day 0 of ISC_DATE

bool isTextType(unsigned t) {
    return t == SQL_TEXT || t == SQL_VARYING;
}

// Scale is passed in Firebird's own sign, negative for decimals. NUMERIC(9,0) has scale 0 but a
// nonzero subtype, so the subtype test is what keeps it Decimal; a plain INTEGER has both at 0 and
// becomes Int32.
FieldKind kindOf(unsigned type, int subType, int scale, unsigned charSet) {
    switch (type) {
        case SQL_TEXT:
            return charSet == kCharsetOctets ? FieldKind::Binary : FieldKind::FixedText;
        case SQL_VARYING:
            return charSet == kCharsetOctets ? FieldKind::Binary : FieldKind::Text;
        case SQL_SHORT:
            return scale < 0 || subType != 0 ? FieldKind::Decimal : FieldKind::Int16;
        case SQL_LONG:
            return scale < 0 || subType != 0 ? FieldKind::Decimal : FieldKind::Int32;
        case SQL_INT64:
            return scale < 0 || subType != 0 ? FieldKind::Decimal : FieldKind::Int64;
        case SQL_FLOAT:
            return FieldKind::Float;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return FieldKind::Double;
        case SQL_TYPE_DATE:
            return FieldKind::Date;
        case SQL_TYPE_TIME:
            return FieldKind::Time;
        case SQL_TIMESTAMP:
            return FieldKind::Timestamp;
        case SQL_BOOLEAN:
            return FieldKind::Boolean;
        case SQL_BLOB:
            return subType == 1 ? FieldKind::TextBlob : FieldKind::BinaryBlob;
        default:
            return FieldKind::Text;
    }
}

QString fromMeta(const char* s) {
    return s ? QString::fromUtf8(s).trimmed() : QString();
}

// Day counts are shifted between the two epochs: 2000-01-01 is Julian day 2451545, which is
// ISC_DATE 51544.
QDate decodeDate(ISC_DATE d) {
    return QDate::fromJulianDay(qint64(d) + kJulianDayOfIscEpoch);
}
// ISC_TIME counts ten-thousandths of a second and QTime milliseconds, so noon is 432000000 here
// and 43200000 there. The division drops the last digit: a fraction of .1239 s reads as 123 ms.
QTime decodeTime(ISC_TIME t) {
    return QTime::fromMSecsSinceStartOfDay(int(t / 10));
}
ISC_DATE encodeDate(const QDate& d) {
    return ISC_DATE(d.toJulianDay() - kJulianDayOfIscEpoch);
}
ISC_TIME encodeTime(const QTime& t) {
    return ISC_TIME(t.msecsSinceStartOfDay()) * 10;
}

// char and the signed and unsigned integer types share one path in buildInputMessage(), where they
// travel as a 64-bit integer whatever the parameter's declared type.
bool isIntegerVariant(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return true;
        default:
            return false;
    }
}

// A text parameter in the database's character set. A text that it cannot hold is refused: a
// character stored as "?" would be a save that changed what the user typed.
QByteArray textBytes(const QString& typed) {
    // Composition comes first because a letter typed as base plus combining accent may fit the
    // character set only as one composed character.
    const QString text = composedForWin1252(typed);
    bool lossless = true;
    QByteArray bytes = toWin1252(text, &lossless);
    if (!lossless)
        throw DbError(outsideWin1252Message(text, QStringLiteral("o banco de dados"),
                                            QStringLiteral("e grave de novo.")));
    return bytes;
}

// The refusal of a statement whose text the database cannot take: it names the string literal that
// holds such a character (a value typed into the command), else the whole command.
QString sqlTextRefusal(const QString& sql) {
    // The whole command is the fallback, used when no literal holds the offending character, for
    // example when it sits in a quoted name or a comment.
    QString found = sql;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        if (sql[i] != u'\'') continue;
        QString literal;
        for (++i; i < sql.size(); ++i) {
            // A doubled quote adds one quote to the literal and scanning goes on, so 'a''b' is
            // tested and reported as a'b. A single quote ends the literal, and the outer loop
            // resumes after it.
            if (sql[i] == u'\'') {
                if (i + 1 < sql.size() && sql[i + 1] == u'\'') {
                    literal += u'\'';
                    ++i;
                    continue;
                }
                break;
            }
            literal += sql[i];
        }
        if (!isWin1252(literal)) {
            found = literal;
            break;
        }
    }
    return outsideWin1252Message(found, QStringLiteral("o banco de dados"),
                                 QStringLiteral("e tente de novo."));
}

}  // namespace

// With rawSql the text goes to the server as it stands and prepare() sizes the parameter list from
// the server's count. Otherwise names are mapped to slots first: "A = :X OR B = :X OR C = :Y"
// gives named_ X to 0 and 1, Y to 2, and nameOrder_ X, Y.
Statement::Statement(Connection& connection, const QString& sql, bool rawSql)
    : connection_(connection), sql_(sql), rawSql_(rawSql) {
    if (rawSql_) {
        preparedSql_ = sql_;
    } else {
        ParsedSql parsed = parseSqlParameters(sql_);
        preparedSql_ = parsed.sql;
        for (int i = 0; i < parsed.paramSlots.size(); ++i) {
            const QString& name = parsed.paramSlots[i];
            // A plain '?' has no name and can be bound only by index.
            if (name.isEmpty()) continue;
            if (!named_.contains(name)) nameOrder_ << name;
            named_[name].push_back(i);
        }
        params_.resize(parsed.paramSlots.size());
    }
    // Every registration needs its matching removal, done by the destructor or, when prepare()
    // fails, by the catch below; otherwise the connection would keep a pointer to a dead object.
    connection_.registerStatement(this);
    try {
        prepare();
    } catch (...) {
        // The destructor does not run for a failed constructor: leave the connection clean.
        releaseHandles();
        connection_.unregisterStatement(this);
        throw;
    }
}

Statement::~Statement() {
    releaseHandles();
    connection_.unregisterStatement(this);
}

// Names are upper-cased, listed once in order of first appearance; the list is empty for raw or
// purely positional commands.
QStringList Statement::paramNames() const {
    return nameOrder_;
}

// Fills the statement handle, the metadata for both directions and the column list. It runs again
// after a reconnect, so it must leave the bound values alone and rebuild the rest.
void Statement::prepare() {
    const QString sql = composedForWin1252(preparedSql_);
    bool lossless = true;
    const QByteArray text = toWin1252(sql, &lossless);
    // The refusal happens before any connection or transaction is touched, so there is nothing to
    // undo.
    if (!lossless) throw DbError(sqlTextRefusal(sql));
    if (!connection_.connected()) connection_.connect();
    // Preparing needs a transaction. If the connection holds none, a short one is started just for
    // this step; it stays in a local variable, so ownTransaction_ is untouched and
    // finishOwnTransaction() does not see it.
    ITransaction* own = nullptr;
    ITransaction* tra = connection_.transaction();
    if (!tra) tra = own = connection_.startOwnTransaction();
    try {
        fb::call([&](ThrowStatusWrapper* st) {
            statement_ = connection_.attachment()->prepare(st, tra, text.size(), text.constData(), 3,
                                                           IStatement::PREPARE_PREFETCH_METADATA);
            statementType_ = statement_->getType(st);
            inMeta_ = statement_->getInputMetadata(st);
            outMeta_ = statement_->getOutputMetadata(st);
            const unsigned inCount = inMeta_->getCount(st);
            // Raw commands take the server's count here, which makes the next check pass for them.
            // For parsed commands it compares our scan with the server's view, since a difference
            // would put values in the wrong slots.
            if (rawSql_) params_.resize(inCount);
            if (inCount != params_.size())
                throw DbError(
                    QStringLiteral("O texto SQL tem %1 parâmetro(s), mas o banco de dados espera %2.\n%3")
                        .arg(params_.size())
                        .arg(inCount)
                        .arg(sql_));
            const unsigned outCount = outMeta_->getCount(st);
            // Cleared because a second prepare would otherwise append the same columns again, and
            // readers index these three lists in parallel.
            columns_.clear();
            outOffsets_.clear();
            outNullOffsets_.clear();
            for (unsigned i = 0; i < outCount; ++i) {
                ColumnInfo c;
                c.alias = fromMeta(outMeta_->getAlias(st, i));
                c.relation = fromMeta(outMeta_->getRelation(st, i));
                c.field = fromMeta(outMeta_->getField(st, i));
                // The low bit of a Firebird type code only flags nullability; it is masked off so
                // that the code can be compared with the SQL_ constants.
                c.sqlType = outMeta_->getType(st, i) & ~1u;
                c.subType = outMeta_->getSubType(st, i);
                // Stored as a positive count of decimals: NUMERIC(9,2) reports -2 and is kept as
                // 2. The sign is turned back for kindOf(), which expects the server's form.
                c.scale = -outMeta_->getScale(st, i);
                c.length = outMeta_->getLength(st, i);
                c.charSet = outMeta_->getCharSet(st, i);
                c.nullable = outMeta_->isNullable(st, i);
                c.kind = kindOf(c.sqlType, c.subType, -c.scale, c.charSet);
                // Lookups go by alias, so a column that came without one is found by its field
                // name.
                if (c.alias.isEmpty()) c.alias = c.field;
                columns_.push_back(c);
                outOffsets_.push_back(outMeta_->getOffset(st, i));
                outNullOffsets_.push_back(outMeta_->getNullOffset(st, i));
            }
            // One row's buffer, laid out by outMeta_ and reused for each row; the offsets
            // collected above point into it.
            outBuffer_ = QByteArray(int(outMeta_->getMessageLength(st)), '\0');
        });
    } catch (const DbError& e) {
        // The half-built handles go before the rollback, leaving the members null whether the
        // caller is the constructor or ensurePrepared().
        releaseHandles();
        if (own) {
            try {
                fb::call([&](ThrowStatusWrapper* st) { own->rollback(st); });
            } catch (const DbError&) {
                own->release();
            }
        }
        // Only errors with a server code get the command text added; the parameter count error
        // raised above already carries it.
        throw e.iscCode() ? e.withContext(QStringLiteral("Erro ao preparar o comando SQL:\n%1").arg(sql_))
                          : e;
    }
    // The prepared statement outlives this transaction, so a failed commit is not reported; the
    // transaction object is just released.
    if (own) {
        try {
            fb::call([&](ThrowStatusWrapper* st) { own->commit(st); });
        } catch (const DbError&) {
            own->release();
        }
    }
    // Recorded last, so only a prepare that succeeded counts as valid for this connection
    // generation.
    generation_ = connection_.generation();
}

// Handles from an earlier connection are useless after a reconnect, even when the pointer is not
// null. Connecting comes first because the generation compared must be that of the live
// connection.
void Statement::ensurePrepared() {
    if (!connection_.connected()) connection_.connect();
    if (statement_ && generation_ == connection_.generation()) return;
    releaseHandles();
    prepare();
}

// Drops the cursor, metadata and statement handle, but keeps the bound values so that the command
// can be prepared and run again. It can be called repeatedly, since each handle is nulled once
// gone.
void Statement::releaseHandles() {
    close();
    if (inBuilt_) inBuilt_->release();
    if (inMeta_) inMeta_->release();
    if (outMeta_) outMeta_->release();
    inBuilt_ = inMeta_ = outMeta_ = nullptr;
    // The shape describes inBuilt_, so the two are dropped together; a leftover shape would widen
    // text slots from a layout that is gone.
    inShape_.clear();
    if (statement_) {
        try {
            fb::call([&](ThrowStatusWrapper* st) { statement_->free(st); });
        } catch (const DbError&) {
            // A successful free() also gives up the interface reference, so release() is needed
            // only when the call fails. The same pattern holds for close, commit and rollback
            // elsewhere.
            statement_->release();
        }
        statement_ = nullptr;
    }
}

// Called while the connection is going away. The cursor is released without a close call, and the
// statement's own transaction is rolled back rather than committed.
void Statement::connectionClosing() {
    if (ownTransaction_ && resultSet_) {
        resultSet_->release();
        resultSet_ = nullptr;
    }
    // This nulls ownTransaction_, which matters because releaseHandles() below goes through
    // close(), and that would commit a transaction still held.
    finishOwnTransaction(false);
    if (resultSet_) {
        resultSet_->release();
        resultSet_ = nullptr;
    }
    releaseHandles();
}

// Decides in execute() between opening a cursor and a direct execution; SELECT ... FOR UPDATE
// counts as a select as well.
bool Statement::isSelect() const {
    return statementType_ == isc_info_sql_stmt_select || statementType_ == isc_info_sql_stmt_select_for_upd;
}

// Indexes start at 0 while messages count from 1. A null QVariant is a valid value: it marks the
// slot as bound and sends NULL.
void Statement::bind(int index, const QVariant& value) {
    if (index < 0 || index >= int(params_.size()))
        throw DbError(QStringLiteral("Parâmetro %1 não existe: o comando tem %2 parâmetro(s).\n%3")
                          .arg(index + 1)
                          .arg(params_.size())
                          .arg(sql_));
    params_[index].value = value;
    params_[index].bound = true;
}

// The lookup ignores case because stored names are upper-cased, and a name used several times
// fills all its slots.
void Statement::bind(const QString& name, const QVariant& value) {
    const auto it = named_.constFind(name.toUpper());
    if (it == named_.constEnd())
        throw DbError(QStringLiteral("Parâmetro \"%1\" não existe no comando.\n%2").arg(name, sql_));
    for (int i : *it) bind(i, value);
}

void Statement::bindAll(const QVariantList& values) {
    if (values.size() != qsizetype(params_.size()))
        throw DbError(QStringLiteral("O comando tem %1 parâmetro(s), mas foram informados %2.\n%3")
                          .arg(params_.size())
                          .arg(values.size())
                          .arg(sql_));
    for (int i = 0; i < values.size(); ++i) bind(i, values[i]);
}

// A key the command does not know raises an error. A name missing from the map is accepted if it
// was bound earlier, so values from a previous run stay in force unless clearBindings() was
// called.
void Statement::bindAll(const QVariantMap& values) {
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) bind(it.key(), it.value());
    for (const QString& name : nameOrder_)
        if (!values.contains(name) && !values.contains(name.toLower()))
            for (int i : named_.value(name))
                if (!params_[i].bound)
                    throw DbError(QStringLiteral("Parâmetro \"%1\" sem valor.\n%2").arg(name, sql_));
}

// Resets the bound flags too, so execute() refuses to run until each parameter has been bound
// again.
void Statement::clearBindings() {
    for (Param& p : params_) p = Param{};
}

// The connection's transaction wins and is not recorded as owned, so this class neither commits
// nor rolls it back. Only a transaction started here lands in ownTransaction_.
ITransaction* Statement::activeTransaction() {
    if (ITransaction* t = connection_.transaction()) return t;
    ownTransaction_ = connection_.startOwnTransaction();
    return ownTransaction_;
}

void Statement::finishOwnTransaction(bool commit) {
    if (!ownTransaction_) return;
    ITransaction* t = ownTransaction_;
    // Forgotten before the call, so that a failure cannot lead to the same transaction being ended
    // twice.
    ownTransaction_ = nullptr;
    try {
        fb::call([&](ThrowStatusWrapper* st) {
            if (commit)
                t->commit(st);
            else
                t->rollback(st);
        });
    } catch (const DbError&) {
        // A failed commit is rolled back and then rethrown, since the caller must learn that the
        // work was not saved. A failed rollback only releases the object and stays silent, so
        // finishing with false raises no DbError.
        if (commit) {
            try {
                fb::call([&](ThrowStatusWrapper* st) { t->rollback(st); });
            } catch (const DbError&) {
                t->release();
            }
            throw;
        }
        t->release();
    }
}

// Works in three steps: choose a type and size for each parameter from its value, build or reuse a
// message layout for those shapes, then write the values into the buffer. The transaction is
// needed because BLOB contents are stored on the server before the command runs.
void Statement::buildInputMessage(ITransaction* tra) {
    const unsigned count = unsigned(params_.size());
    fb::call([&](ThrowStatusWrapper* st) {
        // Shape each slot after the bound value; Firebird converts to the column's type.
        std::vector<InputSlot> shape(count);
        std::vector<QByteArray> bytes(count);
        for (unsigned i = 0; i < count; ++i) {
            const QVariant& v = params_[i].value;
            const unsigned origType = inMeta_->getType(st, i) & ~1u;
            InputSlot s{origType, inMeta_->getLength(st, i), inMeta_->getCharSet(st, i),
                        inMeta_->getSubType(st, i), inMeta_->getScale(st, i)};
            if (v.isNull()) {
                // keep the parameter's own type
            } else if (origType == SQL_BLOB) {
                // The message holds only the 8-byte BLOB id; the contents wait in bytes until the
                // write step.
                s.length = sizeof(ISC_QUAD);
                bytes[i] = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : textBytes(v.toString());
            } else if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
                const bool isBytes = v.typeId() == QMetaType::QByteArray;
                bytes[i] = isBytes ? v.toByteArray() : textBytes(v.toString());
                // Text goes as VARCHAR even to numeric or date parameters, leaving the conversion
                // to the server. The slot is as wide as the encoded bytes.
                s.type = SQL_VARYING;
                s.subType = 0;
                s.scale = 0;
                // An empty text still gets a slot one byte wide; the length written later is 0, so
                // it arrives as an empty string.
                s.length = unsigned(std::max<qsizetype>(bytes[i].size(), 1));
                // A text parameter keeps its own character set. For other types the value decides,
                // OCTETS for a byte array and Win1252 for a string, and NONE is replaced by
                // Win1252.
                s.charSet = isTextType(origType) ? s.charSet : (isBytes ? kCharsetOctets : kCharsetWin1252);
                if (s.charSet == kCharsetNone) s.charSet = kCharsetWin1252;
            } else if (v.userType() == qMetaTypeId<Decimal>()) {
                // The scale returns to Firebird's negative form: a scale of 2 is sent as -2 beside
                // the unscaled integer.
                s = {SQL_INT64, 8, 0, 0, -v.value<Decimal>().scale()};
            } else if (v.typeId() == QMetaType::Bool) {
                // Columns that stand in for booleans with a number get 1 or 0 as an integer; only
                // a true BOOLEAN parameter gets the native type.
                s = origType == SQL_BOOLEAN ? InputSlot{SQL_BOOLEAN, 1, 0, 0, 0}
                                            : InputSlot{SQL_INT64, 8, 0, 0, 0};
            } else if (isIntegerVariant(v)) {
                s = {SQL_INT64, 8, 0, 0, 0};
            } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
                s = {SQL_DOUBLE, 8, 0, 0, 0};
            } else if (v.typeId() == QMetaType::QDate) {
                s = {SQL_TYPE_DATE, 4, 0, 0, 0};
            } else if (v.typeId() == QMetaType::QTime) {
                s = {SQL_TYPE_TIME, 4, 0, 0, 0};
            } else if (v.typeId() == QMetaType::QDateTime) {
                s = {SQL_TIMESTAMP, 8, 0, 0, 0};
            } else {
                throw DbError(QStringLiteral("Tipo de valor não suportado no parâmetro %1 (%2).\n%3")
                                  .arg(i + 1)
                                  .arg(QString::fromLatin1(v.typeName()), sql_));
            }
            shape[i] = s;
        }

        // Reuse the last message layout when it fits (same types, text paramSlots wide enough).
        bool reuse = inBuilt_ && inShape_.size() == shape.size();
        for (unsigned i = 0; reuse && i < count; ++i) {
            const InputSlot& a = inShape_[i];
            const InputSlot& b = shape[i];
            // Text may be shorter than its slot, as the actual length is written with it: a
            // 20-byte slot takes 5 bytes, but 30 bytes need a rebuild. Other types must match
            // exactly.
            reuse =
                a.type == b.type && a.subType == b.subType && a.scale == b.scale && a.charSet == b.charSet &&
                (a.type == SQL_VARYING || a.type == SQL_TEXT ? a.length >= b.length : a.length == b.length);
        }
        if (!reuse) {
            if (inBuilt_) {
                inBuilt_->release();
                inBuilt_ = nullptr;
            }
            // When another slot forces the rebuild, text slots keep the widest size seen. A slot
            // of 20 stays 20 for a 5-byte value, which saves another rebuild when longer text
            // returns.
            for (unsigned i = 0; i < count && i < inShape_.size(); ++i)
                if (shape[i].type == SQL_VARYING && inShape_[i].type == SQL_VARYING &&
                    shape[i].charSet == inShape_[i].charSet)
                    shape[i].length = std::max(shape[i].length, inShape_[i].length);
            IMetadataBuilder* b = inMeta_->getBuilder(st);
            try {
                for (unsigned i = 0; i < count; ++i) {
                    // The low bit makes the slot nullable, so the same layout can carry a NULL
                    // later.
                    b->setType(st, i, shape[i].type | 1u);
                    b->setSubType(st, i, shape[i].subType);
                    b->setLength(st, i, shape[i].length);
                    b->setScale(st, i, shape[i].scale);
                    if (shape[i].type == SQL_VARYING || shape[i].type == SQL_TEXT ||
                        shape[i].type == SQL_BLOB)
                        b->setCharSet(st, i, shape[i].charSet);
                }
                inBuilt_ = b->getMetadata(st);
            } catch (...) {
                b->release();
                throw;
            }
            b->release();
            // Saved after the widening, so later comparisons use the widths that inBuilt_ really
            // has.
            inShape_ = shape;
            inBuffer_ = QByteArray(int(inBuilt_->getMessageLength(st)), '\0');
        }

        char* buf = inBuffer_.data();
        for (unsigned i = 0; i < count; ++i) {
            const QVariant& v = params_[i].value;
            const unsigned off = inBuilt_->getOffset(st, i);
            const unsigned nullOff = inBuilt_->getNullOffset(st, i);
            *reinterpret_cast<short*>(buf + nullOff) = v.isNull() ? -1 : 0;
            // For NULL the indicator set above is enough; whatever the data area still holds from
            // the last run is ignored.
            if (v.isNull()) continue;
            char* p = buf + off;
            switch (inShape_[i].type) {
                // A VARCHAR is a two-byte length followed by the bytes, with no terminator.
                case SQL_VARYING: {
                    const QByteArray& data = bytes[i];
                    const ISC_USHORT len = ISC_USHORT(data.size());
                    std::memcpy(p, &len, sizeof len);
                    std::memcpy(p + sizeof len, data.constData(), data.size());
                    break;
                }
                case SQL_INT64: {
                    // A Decimal gives its unscaled units, matching the scale put in the layout;
                    // integers and booleans go through toLongLong().
                    const ISC_INT64 n =
                        v.userType() == qMetaTypeId<Decimal>() ? v.value<Decimal>().units() : v.toLongLong();
                    std::memcpy(p, &n, sizeof n);
                    break;
                }
                case SQL_BOOLEAN:
                    *reinterpret_cast<FB_BOOLEAN*>(p) = v.toBool() ? FB_TRUE : FB_FALSE;
                    break;
                case SQL_DOUBLE: {
                    const double d = v.toDouble();
                    std::memcpy(p, &d, sizeof d);
                    break;
                }
                case SQL_TYPE_DATE: {
                    const ISC_DATE d = encodeDate(v.toDate());
                    std::memcpy(p, &d, sizeof d);
                    break;
                }
                case SQL_TYPE_TIME: {
                    const ISC_TIME t = encodeTime(v.toTime());
                    std::memcpy(p, &t, sizeof t);
                    break;
                }
                case SQL_TIMESTAMP: {
                    const QDateTime dt = v.toDateTime();
                    ISC_TIMESTAMP ts{encodeDate(dt.date()), encodeTime(dt.time())};
                    std::memcpy(p, &ts, sizeof ts);
                    break;
                }
                case SQL_BLOB: {
                    const QByteArray& data = bytes[i];
                    ISC_QUAD id{};
                    // Created in the transaction that will run the command, which fills id with
                    // the reference stored in the message. Empty data writes no segment and yields
                    // an empty BLOB, not NULL.
                    IBlob* blob = connection_.attachment()->createBlob(st, tra, &id, 0, nullptr);
                    try {
                        // Data goes in pieces of at most 32768 bytes: 70000 bytes become 32768,
                        // 32768 and 4464.
                        for (qsizetype pos = 0; pos < data.size(); pos += 32768) {
                            const unsigned chunk = unsigned(std::min<qsizetype>(32768, data.size() - pos));
                            blob->putSegment(st, chunk, data.constData() + pos);
                        }
                        blob->close(st);
                    } catch (...) {
                        blob->release();
                        throw;
                    }
                    std::memcpy(p, &id, sizeof id);
                    break;
                }
                default:
                    throw DbError(
                        QStringLiteral("Valor não suportado no parâmetro %1.\n%2").arg(i + 1).arg(sql_));
            }
        }
    });
}

// Runs the command with the current bindings. Select rows are then fetched through next();
// commands without output are complete, and committed if the transaction is our own, when this
// returns.
void Statement::execute() {
    ensurePrepared();
    // Ends the previous result first. This also commits an own transaction still open from it,
    // which activeTransaction() would otherwise overwrite and lose.
    close();
    for (std::size_t i = 0; i < params_.size(); ++i)
        if (!params_[i].bound)
            throw DbError(QStringLiteral("Parâmetro %1 sem valor: o comando tem %2 parâmetro(s).\n%3")
                              .arg(i + 1)
                              .arg(params_.size())
                              .arg(sql_));
    ITransaction* tra = activeTransaction();
    try {
        buildInputMessage(tra);
        // Without parameters no input message is passed at all.
        IMessageMetadata* in = params_.empty() ? nullptr : inBuilt_;
        void* inBuf = params_.empty() ? nullptr : inBuffer_.data();
        fb::call([&](ThrowStatusWrapper* st) {
            if (isSelect()) {
                resultSet_ = statement_->openCursor(st, tra, in, inBuf, outMeta_, 0);
                // Remembered so that BLOBs are read in the same transaction as their row, and so
                // that transactionEnding() can tell whether this result is affected.
                cursorTransaction_ = tra;
                rowsAffected_ = 0;
            } else {
                const bool hasOutput = !columns_.empty();
                statement_->execute(st, tra, in, inBuf, hasOutput ? outMeta_ : nullptr,
                                    hasOutput ? outBuffer_.data() : nullptr);
                rowsAffected_ = qint64(statement_->getAffectedRecords(st));
                if (hasOutput) {
                    // EXECUTE PROCEDURE and RETURNING give one row, read through next().
                    singletonPending_ = true;
                    cursorTransaction_ = tra;
                }
            }
        });
        // A cursor or a pending single row keeps the transaction open, because its BLOBs can still
        // be read; close() commits it later.
        if (!isSelect() && !singletonPending_) finishOwnTransaction(true);
        // A table or view created, changed or dropped: what the connection knew of it is stale.
        if (statementType_ == isc_info_sql_stmt_ddl) connection_.forgetRelations();
    } catch (const DbError& e) {
        // Leaves the statement with no result, and it can be executed again. The cursor must go
        // before the rollback of the transaction it belongs to.
        hasRow_ = false;
        singletonPending_ = false;
        if (resultSet_) {
            resultSet_->release();
            resultSet_ = nullptr;
        }
        try {
            finishOwnTransaction(false);
        } catch (const DbError&) {
        }
        throw e.iscCode() ? e.withContext(QStringLiteral("Erro ao executar o comando SQL:\n%1").arg(sql_))
                          : e;
    }
}

// Moves to the next row and returns false at the end, when the result is closed and an own
// transaction committed. Each fetch overwrites the buffer, so values must be read before the
// following call.
bool Statement::next() {
    // The single row is already in outBuffer_ from execute(), so the first call only makes it
    // current. The second call finds singletonDelivered_ and closes.
    if (singletonPending_) {
        singletonPending_ = false;
        hasRow_ = true;
        singletonDelivered_ = true;
        return true;
    }
    if (singletonDelivered_) {
        close();
        return false;
    }
    if (!resultSet_) return false;
    int r = 0;
    try {
        r = fb::call([&](ThrowStatusWrapper* st) { return resultSet_->fetchNext(st, outBuffer_.data()); });
    } catch (const DbError&) {
        close();
        throw;
    }
    if (r == IStatus::RESULT_OK) {
        hasRow_ = true;
        return true;
    }
    close();
    return false;
}

// Ends the current result and commits an own transaction, even if rows were left unread. The
// prepared statement and the bindings stay, and without an open result the call does nothing.
void Statement::close() {
    hasRow_ = false;
    singletonPending_ = false;
    singletonDelivered_ = false;
    if (resultSet_) {
        try {
            fb::call([&](ThrowStatusWrapper* st) { resultSet_->close(st); });
        } catch (const DbError&) {
            resultSet_->release();
        }
        resultSet_ = nullptr;
    }
    // The cursor is closed before the commit below, because it lives inside that transaction.
    cursorTransaction_ = nullptr;
    finishOwnTransaction(true);
}

// Called for a transaction about to end; results belonging to another one are left alone. The
// cursor is closed but the transaction is not finished here, as that is the caller's job.
void Statement::transactionEnding(ITransaction* transaction) {
    if (cursorTransaction_ != transaction) return;
    hasRow_ = false;
    singletonPending_ = singletonDelivered_ = false;
    if (resultSet_) {
        try {
            fb::call([&](ThrowStatusWrapper* st) { resultSet_->close(st); });
        } catch (const DbError&) {
            resultSet_->release();
        }
        resultSet_ = nullptr;
    }
    cursorTransaction_ = nullptr;
}

// Ignores case and returns the first match, so with duplicate aliases the later columns can be
// reached only by index. An unknown alias gives -1.
int Statement::columnIndex(const QString& alias) const {
    for (int i = 0; i < int(columns_.size()); ++i)
        if (columns_[i].alias.compare(alias, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Also serves as the guard for value(): it rejects a missing row or a bad index before anything is
// read from the buffer.
bool Statement::isNull(int column) const {
    if (!hasRow_) throw DbError(QStringLiteral("Não há registro corrente para ler.\n%1").arg(sql_));
    if (column < 0 || column >= int(columns_.size()))
        throw DbError(QStringLiteral("Coluna %1 não existe no resultado.\n%2").arg(column).arg(sql_));
    return *reinterpret_cast<const short*>(outBuffer_.constData() + outNullOffsets_[column]) != 0;
}

// Expects a column already checked by value(). The row holds only an id, so the contents are
// fetched in the cursor's transaction or, failing that, the connection's.
QByteArray Statement::readBlob(int column) const {
    ISC_QUAD id;
    std::memcpy(&id, outBuffer_.constData() + outOffsets_[column], sizeof id);
    ITransaction* tra = cursorTransaction_ ? cursorTransaction_ : connection_.transaction();
    if (!tra) throw DbError(QStringLiteral("BLOB lido fora de uma transação.\n%1").arg(sql_));
    return fb::call([&](ThrowStatusWrapper* st) {
        QByteArray data;
        IBlob* blob = connection_.attachment()->openBlob(st, tra, &id, 0, nullptr);
        try {
            char chunk[32768];
            for (;;) {
                unsigned got = 0;
                const int r = blob->getSegment(st, sizeof chunk, chunk, &got);
                // Other results carry data, including a segment longer than the chunk, whose
                // remainder comes with the next call; got tells how much to append.
                if (r == IStatus::RESULT_NO_DATA) break;
                data.append(chunk, got);
            }
            blob->close(st);
        } catch (...) {
            blob->release();
            throw;
        }
        return data;
    });
}

// Decodes by the server's type, with kind choosing between bytes and text or Decimal and integer.
// SQL NULL becomes an invalid QVariant.
QVariant Statement::value(int column) const {
    if (isNull(column)) return QVariant();
    const ColumnInfo& c = columns_[column];
    const char* p = outBuffer_.constData() + outOffsets_[column];
    switch (c.sqlType) {
        case SQL_TEXT:
            if (c.kind == FieldKind::Binary) return QByteArray(p, c.length);
            return fromWin1252(p, c.length);
        // The leading two bytes give the real length; the rest of the column's width is not part
        // of the value.
        case SQL_VARYING: {
            ISC_USHORT len;
            std::memcpy(&len, p, sizeof len);
            if (c.kind == FieldKind::Binary) return QByteArray(p + sizeof len, len);
            return fromWin1252(p + sizeof len, len);
        }
        case SQL_SHORT: {
            ISC_SHORT n;
            std::memcpy(&n, p, sizeof n);
            // The buffer holds the unscaled number: 12.50 in a NUMERIC(4,2) column arrives as 1250
            // and is paired with scale 2.
            if (c.kind == FieldKind::Decimal) return QVariant::fromValue(Decimal(n, c.scale));
            return int(n);
        }
        case SQL_LONG: {
            ISC_LONG n;
            std::memcpy(&n, p, sizeof n);
            if (c.kind == FieldKind::Decimal) return QVariant::fromValue(Decimal(n, c.scale));
            return int(n);
        }
        case SQL_INT64: {
            ISC_INT64 n;
            std::memcpy(&n, p, sizeof n);
            if (c.kind == FieldKind::Decimal) return QVariant::fromValue(Decimal(n, c.scale));
            return qlonglong(n);
        }
        case SQL_FLOAT: {
            float f;
            std::memcpy(&f, p, sizeof f);
            return double(f);
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double d;
            std::memcpy(&d, p, sizeof d);
            return d;
        }
        case SQL_TYPE_DATE: {
            ISC_DATE d;
            std::memcpy(&d, p, sizeof d);
            return decodeDate(d);
        }
        case SQL_TYPE_TIME: {
            ISC_TIME t;
            std::memcpy(&t, p, sizeof t);
            return decodeTime(t);
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts;
            std::memcpy(&ts, p, sizeof ts);
            return QDateTime(decodeDate(ts.timestamp_date), decodeTime(ts.timestamp_time));
        }
        case SQL_BOOLEAN:
            return *reinterpret_cast<const FB_BOOLEAN*>(p) != FB_FALSE;
        case SQL_BLOB: {
            // Makes extra calls to the server for each read, so a caller using the value
            // repeatedly should keep it.
            const QByteArray data = readBlob(column);
            if (c.kind == FieldKind::TextBlob) return fromWin1252(data);
            return data;
        }
        case SQL_NULL:
            return QVariant();
        default:
            throw DbError(
                QStringLiteral("Tipo de coluna não suportado (%1) em %2.").arg(c.sqlType).arg(c.alias));
    }
}

QVariant Statement::value(const QString& alias) const {
    const int i = columnIndex(alias);
    // Raises an error for an unknown alias, so a misspelt name is not mistaken for a NULL column.
    if (i < 0) throw DbError(QStringLiteral("Coluna \"%1\" não existe no resultado.\n%2").arg(alias, sql_));
    return value(i);
}

}  // namespace db
