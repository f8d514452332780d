/*
 * Looks up how a table or view is declared in Firebird's system tables and keeps the answer by
 * relation name. of() serves from the cache and falls back to read(); again() goes straight to
 * read(), which replaces the entry. Results are shared pointers to const data, so one already
 * handed out stays valid and unchanged after again() or clear().
 */
#include "relation_info.h"

#include "connection.h"

namespace db {


// The pointer goes into `columns`, so it lives no longer than this RelationInfo.
const RelationInfo::Column* RelationInfo::column(const QString& name) const {
    for (const Column& c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

std::shared_ptr<const RelationInfo> RelationCatalog::of(Connection& connection, const QString& relation) {
    const QString key = relation.trimmed().toUpper();
    {
        // The lock covers only the map, not the queries. Two threads that miss together both read
        // the relation, and the later insert stays.
        std::lock_guard lock(mutex_);
        if (auto it = relations_.constFind(key); it != relations_.constEnd()) return *it;
    }
    return read(connection, key);
}

std::shared_ptr<const RelationInfo> RelationCatalog::again(Connection& connection, const QString& relation) {
    return read(connection, relation.trimmed().toUpper());
}

std::shared_ptr<const RelationInfo> RelationCatalog::read(Connection& connection, const QString& key) {
    auto info = std::make_shared<RelationInfo>();
    const auto kind = connection.queryAllHere(
                           QStringLiteral("SELECT CASE WHEN RDB$VIEW_BLR IS NULL THEN 0 ELSE 1 END "
                                          "FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"),
                           {key});
    // No row means no such relation: `exists` stays false, and that answer is cached too, until
    // again() or clear().
    if (!kind.empty()) {
        info->exists = true;
        info->view = kind.front().value(0).toInt() == 1;
        for (const QVariantList& r :
             connection.queryAllHere(
                  QStringLiteral("SELECT TRIM(r.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, f.RDB$FIELD_PRECISION, "
                                 "f.RDB$FIELD_SCALE FROM RDB$RELATION_FIELDS r "
                                 "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE "
                                 "WHERE r.RDB$RELATION_NAME = ? ORDER BY r.RDB$FIELD_POSITION"),
                  {key})) {
            RelationInfo::Column c;
            c.name = r.value(0).toString();
            c.type = r.value(1).toInt();
            c.precision = r.value(2).isValid() ? r.value(2).toInt() : 0;
            // Firebird stores the scale as a negative power of ten: -2 for a NUMERIC(10,2) becomes
            // 2.
            c.scale = r.value(3).isValid() ? -r.value(3).toInt() : 0;
            info->columns.push_back(std::move(c));
        }
        QString index;
        for (const QVariantList& r :
             connection.queryAllHere(
                  QStringLiteral("SELECT TRIM(i.RDB$INDEX_NAME), TRIM(s.RDB$FIELD_NAME) FROM RDB$INDICES i "
                                 "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
                                 "WHERE i.RDB$RELATION_NAME = ? AND i.RDB$UNIQUE_FLAG = 1 "
                                 "AND COALESCE(i.RDB$INDEX_INACTIVE, 0) = 0 AND i.RDB$EXPRESSION_BLR IS NULL "
                                 "ORDER BY i.RDB$INDEX_NAME, s.RDB$FIELD_POSITION"),
                  {key})) {
            // Rows come sorted by index and segment position, so a change of index name starts a
            // new key: rows (A, X), (A, Y), (B, Z) give {X, Y} and {Z}.
            if (r.value(0).toString() != index || info->uniqueKeys.empty()) {
                index = r.value(0).toString();
                info->uniqueKeys.emplace_back();
            }
            info->uniqueKeys.back() << r.value(1).toString();
        }
    }
    std::lock_guard lock(mutex_);
    relations_.insert(key, info);
    return info;
}

void RelationCatalog::clear() {
    std::lock_guard lock(mutex_);
    relations_.clear();
}

}  // namespace db
