#include "sql_provider.h"

#include "filter_expression.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "work_pulse.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace ds {

namespace {

FieldType typeOfColumn(const db::ColumnInfo& c, int& size) {
    size = 0;
    switch (c.kind) {
        case db::FieldKind::Text:
            size = int(c.length);
            return FieldType::String;
        case db::FieldKind::FixedText:
            size = int(c.length);
            return FieldType::FixedChar;
        case db::FieldKind::Int16:
            return FieldType::SmallInt;
        case db::FieldKind::Int32:
            return FieldType::Integer;
        case db::FieldKind::Int64:
            return FieldType::LargeInt;
        case db::FieldKind::Float:
        case db::FieldKind::Double:
            return FieldType::Float;
        case db::FieldKind::Decimal:
            size = c.scale;
            return FieldType::Bcd;
        case db::FieldKind::Date:
            return FieldType::Date;
        case db::FieldKind::Time:
            return FieldType::Time;
        case db::FieldKind::Timestamp:
            return FieldType::DateTime;
        case db::FieldKind::Boolean:
            return FieldType::Boolean;
        case db::FieldKind::TextBlob:
            return FieldType::Memo;
        case db::FieldKind::BinaryBlob:
        case db::FieldKind::Binary:
            return FieldType::Blob;
    }
    return FieldType::String;
}

// Digits of a NUMERIC or DECIMAL column as its table declares them; else as many as its storage
// holds (the database stores 17 digits in a NUMERIC(15,2) without a word).
int precisionOf(db::Connection& conn, const db::ColumnInfo& c) {
    if (!c.relation.trimmed().isEmpty()) {
        const auto info = conn.relationInfo(c.relation.trimmed());
        if (const auto* col = info->column(c.field.trimmed()); col && col->precision > 0) return col->precision;
    }
    switch (c.sqlType) {
        case 500:  // SQL_SHORT
            return 4;
        case 496:  // SQL_LONG
            return 9;
        default:
            return 18;
    }
}

enum class Family { Text, Number, Temporal, Bool, Bytes, Nested };

Family familyOf(FieldType t) {
    if (isTextType(t)) return Family::Text;
    if (isNumericType(t)) return Family::Number;
    if (t == FieldType::Date || t == FieldType::Time || t == FieldType::DateTime) return Family::Temporal;
    if (t == FieldType::Boolean) return Family::Bool;
    if (t == FieldType::Blob) return Family::Bytes;
    return Family::Nested;
}

// A column of the dataset that the apply writes and compares.
struct ApplyColumn {
    int field;
    QString column;
    bool key;
    bool comparable;
};

// Whether the columns a WHERE compares by equality hold one of the relation's unique keys whole.
bool findsOneRowAtMost(const db::RelationInfo& relation, const QStringList& equalTo) {
    return std::any_of(relation.uniqueKeys.begin(), relation.uniqueKeys.end(), [&](const QStringList& key) {
        return std::all_of(key.begin(), key.end(), [&](const QString& c) { return equalTo.contains(c); });
    });
}

// Equal in every byte: texts with their blanks and case, instants to the tenth of a millisecond.
bool sameBytes(const QVariant& a, const QVariant& b) {
    if (!a.isValid() || !b.isValid()) return a.isValid() == b.isValid();
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.typeId() == b.typeId() && a.toString() == b.toString();
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.typeId() == b.typeId() && a.toByteArray() == b.toByteArray();
    // A float field over an exact column (or an exact field over a DOUBLE PRECISION one): the
    // amount as the fetch turned it into a double.
    const auto asDouble = [](const QVariant& v) {
        return v.metaType() == QMetaType::fromType<db::Decimal>() ? v.value<db::Decimal>().toDouble()
                                                                  : v.toDouble();
    };
    if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double) return asDouble(a) == asDouble(b);
    return compareValues(a, b, false) == 0;
}

// The row an update or delete means, among those its WHERE finds.
struct Target {
    qint64 found = 0;  // rows that are the row read, byte for byte in what the WHERE compares
    QByteArray dbKey;  // the table's row to change, once it is known
};

// Reads the rows the WHERE of `sql` finds and keeps those equal in every byte to the row read
// (`old`, in the columns the WHERE compares): others that the database takes for equal (blanks at
// the end, another case under a case-blind collation, an instant within the same millisecond) are
// not the row. Rows equal in every column of a table, those the dataset did not read included, are
// one row told twice: any of them is it. Rows that differ in a column the dataset did not read, or
// that a blob may tell apart, are not; nor are a view's, which may hide what tells them apart.
Target target(db::Connection& conn, const db::RelationInfo& relation, const QString& table, const QString& sql,
              const QVariantList& params, qsizetype setCount, const std::vector<QVariant>& old,
              const std::vector<ApplyColumn>& cols, bool byKey) {
    const bool isTable = relation.exists && !relation.view;
    QStringList select;
    select << (isTable ? QStringLiteral("RDB$DB_KEY") : QStringLiteral("NULL"));
    std::vector<int> compared;  // position of each compared column in the select list
    for (const ApplyColumn& c : cols) {
        if (byKey ? !c.key : !c.comparable) continue;
        compared.push_back(int(select.size()));
        select << c.column;
    }
    // Every column of a table, read or not, exactly: instants as text, which keeps their tenths of a
    // millisecond. A blob is not compared, so a table with one never has rows told twice.
    const int wholeFrom = int(select.size());
    bool whole = isTable;
    for (const db::RelationInfo::Column& c : relation.columns) {
        if (c.blob()) {
            whole = false;
            continue;
        }
        select << (c.temporal() ? QStringLiteral("CAST(") + c.name + QStringLiteral(" AS VARCHAR(40))") : c.name);
    }

    const qsizetype w = sql.indexOf(QStringLiteral(" WHERE "));
    const auto rows = conn.queryAllHere(QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) +
                                            QStringLiteral(" FROM ") + table + (w < 0 ? QString() : sql.mid(w)),
                                        params.mid(setCount));
    std::vector<const QVariantList*> meant;
    for (const QVariantList& r : rows) {
        size_t k = 0;
        bool same = true;
        for (const ApplyColumn& c : cols) {
            if (byKey ? !c.key : !c.comparable) continue;
            same = same && sameBytes(r.value(compared[k++]), old[c.field]);
        }
        if (same) meant.push_back(&r);
        WorkPulse::beat();
    }
    Target t;
    t.found = qint64(meant.size());
    if (meant.empty() || !isTable) return t;
    if (meant.size() > 1) {
        if (!whole) return t;
        for (const QVariantList* r : meant)
            for (int i = wholeFrom; i < r->size(); ++i)
                if (!sameBytes(r->value(i), meant.front()->value(i))) return t;
    }
    t.dbKey = meant.front()->value(0).toByteArray();
    return t;
}

void bindParams(db::Statement& st, ClientDataset& ds) {
    const QStringList names = st.paramNames();
    if (!names.isEmpty()) {
        for (const QString& n : names) {
            auto it = ds.params().constFind(n.toUpper());
            if (it == ds.params().constEnd())
                throw DatasetError(DatasetError::Kind::Other,
                                   (ds.name().isEmpty() ? QString() : ds.name() + QStringLiteral(": ")) +
                                       QStringLiteral("No value for parameter '") + n + QLatin1Char('\''),
                                   ds.name());
            st.bind(n, *it);
        }
        return;
    }
    for (int i = 0; i < st.paramCount(); ++i) st.bind(i, ds.params().value(QString::number(i + 1)));
}

}  // namespace

SqlProvider::SqlProvider(db::Connection& connection, const QString& sql) : conn_(connection), sql_(sql) {}

QString SqlProvider::commandFor(const ClientDataset& ds) const {
    return ds.commandText().trimmed().isEmpty() ? sql_ : ds.commandText();
}

void SqlProvider::fetch(ClientDataset& ds) {
    const QString sql = commandFor(ds);
    if (sql.trimmed().isEmpty())
        throw DatasetError(DatasetError::Kind::NoProvider,
                           (ds.name().isEmpty() ? QString() : ds.name() + QStringLiteral(": ")) +
                               QStringLiteral("No SQL statement available"),
                           ds.name());
    // Prepared, run and read apart from the dataset, so that this part can run on another thread.
    std::unique_ptr<db::Statement> st;
    std::vector<FieldDef> defs;
    std::vector<std::vector<QVariant>> rows;
    bool fetching = false;  // a failure while rows come closes the dataset; one before keeps it
    auto read = [&] {
        st = conn_.takePrepared(sql);
        if (!st) st = conn_.prepare(sql);
        bindParams(*st, ds);
        const auto& cols = st->columns();

        // Column -> field, with the conversion each column needs.
        struct Map {
            int column;
            int field;
            bool convert;
        };
        std::vector<Map> map;
        const bool predefined =
            std::any_of(ds.fieldDefs().begin(), ds.fieldDefs().end(),
                        [](const FieldDef& d) { return d.kind == FieldKind::Data && !d.automatic; });
        auto originOf = [](const db::ColumnInfo& c) {
            return c.relation.isEmpty() ? QString()
                                        : c.relation.trimmed() + QLatin1Char('.') + c.field.trimmed();
        };
        if (predefined) {
            defs = ds.fieldDefs();
            for (size_t f = 0; f < defs.size(); ++f) {
                FieldDef& d = defs[f];
                if (d.kind != FieldKind::Data) continue;
                const int c = st->columnIndex(d.name);
                if (c < 0)
                    throw DatasetError(DatasetError::Kind::FieldNotFound,
                                       (ds.name().isEmpty() ? QString() : ds.name() + QStringLiteral(": ")) +
                                           QStringLiteral("Field '") + d.name + QStringLiteral("' not found"),
                                       ds.name());
                int size = 0;
                const FieldType ct = typeOfColumn(cols[c], size);
                if (familyOf(ct) != familyOf(d.type) &&
                    !(familyOf(d.type) == Family::Text && ct == FieldType::Blob))
                    throw DatasetError(DatasetError::Kind::FieldTypeMismatch,
                                       (ds.name().isEmpty() ? QString() : ds.name() + QStringLiteral(": ")) +
                                           QStringLiteral("Field '") + d.name +
                                           QStringLiteral("' is not of the expected type"),
                                       ds.name());
                d.origin = originOf(cols[c]);
                if (d.type == FieldType::Bcd && ct == FieldType::Bcd) {
                    const int declared = precisionOf(conn_, cols[c]);
                    if (d.precision <= 0 || d.precision > declared) d.precision = declared;
                }
                const bool same = ct == d.type && (ct != FieldType::Bcd || size == d.size) &&
                                  (!isTextType(ct) || ct == FieldType::Memo || d.size >= size);
                map.push_back({c, int(f), !same});
            }
        } else {
            QHash<QString, int> used;
            for (int c = 0; c < int(cols.size()); ++c) {
                FieldDef d;
                d.name = cols[c].alias;
                int n = used.value(d.name.toUpper(), 0);
                used.insert(d.name.toUpper(), n + 1);
                if (n > 0) d.name += QLatin1Char('_') + QString::number(n);
                d.type = typeOfColumn(cols[c], d.size);
                if (d.type == FieldType::Bcd) d.precision = precisionOf(conn_, cols[c]);
                d.origin = originOf(cols[c]);
                d.requiredByPacket = !cols[c].nullable && !cols[c].relation.isEmpty();
                d.automatic = true;
                map.push_back({c, int(defs.size()), false});
                defs.push_back(std::move(d));
            }
            for (const FieldDef& own : ds.fieldDefs())
                if (own.kind != FieldKind::Data) defs.push_back(own);
        }
        for (const QString& k : keyFields_)
            for (FieldDef& d : defs)
                if (d.name.compare(k, Qt::CaseInsensitive) == 0) d.inKey = true;

        const size_t nf = defs.size();
        st->execute();
        fetching = true;
        while (st->next()) {
            std::vector<QVariant> vals(nf);
            for (const Map& m : map) {
                QVariant v = st->value(m.column);
                if (m.convert && v.isValid()) v = convert::toFieldValue(defs[m.field], v, ds.name());
                vals[m.field] = std::move(v);
            }
            rows.push_back(std::move(vals));
            WorkPulse::beat();
        }
    };
    WorkPulse::beat();  // before the query, which may hold the thread a while
    try {
        conn_.runRead(sql, read);
    } catch (...) {
        if (fetching) ds.close();
        throw;
    }
    if (ds.active()) ds.close();
    ds.fieldDefs() = std::move(defs);
    ds.beginBulkLoad();
    for (auto& vals : rows) {
        ds.addLoadedRow(std::move(vals));
        WorkPulse::beat();
    }
    ds.endBulkLoad();
    conn_.keepPrepared(std::move(st));
}

qint64 SqlProvider::execute(ClientDataset& ds) {
    const QString sql = commandFor(ds);
    qint64 n = 0;
    // Through the connection's reads, as a fetch: a window that reads on another thread has its
    // statements run there too.
    conn_.runRead(sql, [&] {
        auto st = conn_.prepare(sql);
        bindParams(*st, ds);
        st->execute();
        n = st->rowsAffected();
        st->close();
    });
    return n;
}

QStringList SqlProvider::primaryKey(const QString& table) {
    QStringList out;
    const auto rows = conn_.queryAll(
        QStringLiteral("SELECT s.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS c "
                       "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
                       "WHERE c.RDB$RELATION_NAME = ? AND c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                       "ORDER BY s.RDB$FIELD_POSITION"),
        {table.toUpper()});
    for (const auto& r : rows) out << r.value(0).toString().trimmed();
    return out;
}

int SqlProvider::declaredPrecisionAgain(const QString& origin) {
    try {
        const auto info = conn_.relationInfoAgain(origin.section(QLatin1Char('.'), 0, 0));
        const auto* col = info->column(origin.section(QLatin1Char('.'), 1));
        return col ? col->precision : 0;
    } catch (const db::DbError&) {
        return 0;  // the refusal stands as the field's digits give it
    }
}

int SqlProvider::applyUpdates(ClientDataset& ds, int maxErrors) {
    std::vector<ClientDataset::Change> changes = ds.pendingChanges();
    if (changes.empty()) return 0;
    const auto& defs = ds.fieldDefs();

    // Target table and the columns that belong to it.
    QString table = table_;
    if (table.isEmpty())
        for (const FieldDef& d : defs)
            if (d.kind == FieldKind::Data && !d.origin.isEmpty()) {
                table = d.origin.section(QLatin1Char('.'), 0, 0);
                break;
            }
    if (table.isEmpty())
        throw DatasetError(DatasetError::Kind::ApplyFailed,
                           (ds.name().isEmpty() ? QString() : ds.name() + QStringLiteral(": ")) +
                               QStringLiteral("Unable to find table name for the updates"),
                           ds.name());
    using Col = ApplyColumn;
    std::vector<Col> cols;
    for (size_t i = 0; i < defs.size(); ++i) {
        const FieldDef& d = defs[i];
        if (d.kind != FieldKind::Data || d.type == FieldType::DataSet) continue;
        QString column;
        if (!d.origin.isEmpty()) {
            if (d.origin.section(QLatin1Char('.'), 0, 0).compare(table, Qt::CaseInsensitive) != 0) continue;
            column = d.origin.section(QLatin1Char('.'), 1);
        } else if (!table_.isEmpty()) {
            column = d.name;
        } else {
            continue;
        }
        const bool comparable = compareBlobs_ || (d.type != FieldType::Memo && d.type != FieldType::Blob);
        cols.push_back({int(i), column, d.inKey, comparable});
    }
    bool anyKey = std::any_of(cols.begin(), cols.end(), [](const Col& c) { return c.key; });
    if (!anyKey && mode_ == UpdateMode::WhereKeyOnly) {
        const QStringList pk = primaryKey(table);
        for (Col& c : cols)
            if (pk.contains(c.column.toUpper())) c.key = true;
        anyKey = std::any_of(cols.begin(), cols.end(), [](const Col& c) { return c.key; });
    }
    const bool byKey = mode_ == UpdateMode::WhereKeyOnly && anyKey;
    const QString quotedTable = table;

    const bool own = !conn_.inTransaction();
    if (own) conn_.startTransaction();

    // The table's declarations: its unique keys tell when a WHERE can find one row at most, its
    // columns which rows found are equal in every byte.
    std::shared_ptr<const db::RelationInfo> relation;
    auto relationInfo = [&]() -> const db::RelationInfo& {
        if (!relation) relation = conn_.relationInfo(table);
        return *relation;
    };

    std::vector<bool> applied(changes.size(), false);
    std::vector<std::optional<ReconcileInfo>> failures(changes.size());
    QHash<QString, std::shared_ptr<db::Statement>> cache;
    int errors = 0;
    bool stopped = false;

    for (size_t i = 0; i < changes.size() && !stopped; ++i) {
        const auto& ch = changes[i];
        QString sql;
        QVariantList params;
        qsizetype setCount = 0;
        // The columns the WHERE compares by equality with a value: a unique key among them finds
        // one row at most.
        QStringList equalTo;
        auto where = [&](const std::vector<QVariant>& old) {
            QStringList parts;
            equalTo.clear();
            for (const Col& c : cols) {
                if (byKey ? !c.key : !c.comparable) continue;
                const QVariant& v = old[c.field];
                const FieldType type = defs[c.field].type;
                if (!v.isValid()) {
                    parts << c.column + QStringLiteral(" IS NULL");
                } else if (type == FieldType::DateTime && v.typeId() == QMetaType::QDateTime) {
                    // Read to the millisecond, stored to a tenth of it: every value read alike.
                    parts << QStringLiteral("(") + c.column + QStringLiteral(" >= ? AND ") + c.column +
                                 QStringLiteral(" < ?)");
                    params << v << v.toDateTime().addMSecs(1);
                } else if (type == FieldType::Time && v.typeId() == QMetaType::QTime) {
                    const QTime t = v.toTime();
                    if (t.msecsSinceStartOfDay() == 86399999) {
                        parts << c.column + QStringLiteral(" >= ?");
                        params << v;
                    } else {
                        parts << QStringLiteral("(") + c.column + QStringLiteral(" >= ? AND ") + c.column +
                                     QStringLiteral(" < ?)");
                        params << v << t.addMSecs(1);
                    }
                } else {
                    parts << c.column + QStringLiteral(" = ?");
                    params << v;
                    equalTo << c.column.trimmed().toUpper();
                }
            }
            return parts.join(QStringLiteral(" AND "));
        };
        if (ch.kind == UpdateKind::Insert) {
            QStringList names, marks;
            for (const Col& c : cols) {
                if (!ch.now[c.field].isValid()) continue;
                names << c.column;
                marks << QStringLiteral("?");
                params << ch.now[c.field];
            }
            if (names.isEmpty()) {
                sql = QStringLiteral("INSERT INTO ") + quotedTable + QStringLiteral(" DEFAULT VALUES");
            } else {
                sql = QStringLiteral("INSERT INTO ") + quotedTable + QStringLiteral(" (") +
                      names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                      marks.join(QLatin1Char(',')) + QLatin1Char(')');
            }
        } else if (ch.kind == UpdateKind::Modify) {
            QStringList sets;
            for (const Col& c : cols) {
                if (compareValues(ch.now[c.field], ch.old[c.field], false) == 0 &&
                    ch.now[c.field].isValid() == ch.old[c.field].isValid())
                    continue;
                sets << c.column + QStringLiteral(" = ?");
                params << ch.now[c.field];
            }
            setCount = params.size();
            if (sets.isEmpty()) {
                applied[i] = true;
                continue;
            }
            const QString w = where(ch.old);
            sql = QStringLiteral("UPDATE ") + quotedTable + QStringLiteral(" SET ") +
                  sets.join(QStringLiteral(", ")) + (w.isEmpty() ? QString() : QStringLiteral(" WHERE ") + w);
        } else {
            const QString w = where(ch.old);
            sql = QStringLiteral("DELETE FROM ") + quotedTable +
                  (w.isEmpty() ? QString() : QStringLiteral(" WHERE ") + w);
        }

        const bool guarded = ch.kind != UpdateKind::Insert;
        try {
            if (guarded) conn_.execute(QStringLiteral("SAVEPOINT ORDAX_APPLY_ROW"));
            auto run = [&](const QString& text, const QVariantList& values) {
                auto& st = cache[text];
                if (!st) st = std::shared_ptr<db::Statement>(conn_.prepare(text).release());
                st->clearBindings();
                st->bindAll(values);
                st->execute();
                return st->rowsAffected();
            };
            qint64 n = 0;
            std::optional<QString> refusal;
            if (!guarded || findsOneRowAtMost(relationInfo(), equalTo)) {
                n = run(sql, params);
            } else {
                // Rows told apart by no key: the statement runs only once the row meant is known, on
                // that row alone.
                const Target t =
                    target(conn_, relationInfo(), quotedTable, sql, params, setCount, ch.old, cols, byKey);
                if (t.found == 0) {
                    n = 0;
                } else if (t.dbKey.isEmpty() && t.found == 1) {
                    n = run(sql, params);
                } else if (!t.dbKey.isEmpty()) {
                    // On that row, still as it was read: a change committed by another since the
                    // search leaves it unfound.
                    const qsizetype w = sql.indexOf(QStringLiteral(" WHERE "));
                    QVariantList values = params.mid(0, setCount);
                    values << t.dbKey;
                    values += params.mid(setCount);
                    n = run(w < 0
                                ? sql + QStringLiteral(" WHERE RDB$DB_KEY = ?")
                                : sql.left(w) + QStringLiteral(" WHERE RDB$DB_KEY = ? AND ") + sql.mid(w + 7),
                            values);
                } else {
                    refusal = QStringLiteral("Too many records changed: ") + QString::number(t.found);
                }
            }
            if (!refusal && n != 1)
                refusal = n == 0 ? QStringLiteral("Record not found or changed by another user")
                                 : QStringLiteral("Too many records changed: ") + QString::number(n);
            if (refusal) {
                if (guarded) conn_.execute(QStringLiteral("ROLLBACK TO SAVEPOINT ORDAX_APPLY_ROW"));
                failures[i] = ReconcileInfo{ch.kind, *refusal, 0};
            } else {
                if (guarded) conn_.execute(QStringLiteral("RELEASE SAVEPOINT ORDAX_APPLY_ROW"));
                applied[i] = true;
            }
        } catch (const db::DbError& e) {
            if (guarded) {
                try {
                    conn_.execute(QStringLiteral("ROLLBACK TO SAVEPOINT ORDAX_APPLY_ROW"));
                } catch (const db::DbError&) {
                }
            }
            failures[i] = ReconcileInfo{ch.kind, e.message(), qint64(e.iscCode())};
        }
        if (failures[i]) {
            ++errors;
            if (maxErrors >= 0 && errors > maxErrors) stopped = true;
        }
    }
    cache.clear();

    bool merge;
    if (own) {
        if (stopped) {
            conn_.rollback();
            merge = false;
        } else {
            try {
                conn_.commit();
            } catch (...) {
                if (conn_.inTransaction()) conn_.rollback();
                throw;
            }
            merge = true;
        }
    } else {
        merge = errors == 0;
    }
    ds.finishApply(changes, applied, failures, merge);
    return errors;
}

}  // namespace ds
