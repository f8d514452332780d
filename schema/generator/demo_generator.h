#pragma once

#include "platform/db/decimal.h"

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <map>
#include <memory>

namespace db {
class Connection;
class Statement;
}  // namespace db

namespace demo {

// Deterministic pseudo-random numbers (splitmix64): the same seed gives the same sequence on
// every machine and compiler, unlike the standard distributions.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    // Uniform integer in [lo, hi].
    std::int64_t range(std::int64_t lo, std::int64_t hi);
    // Amount in cents between the two bounds (inclusive), as a 2-decimal value.
    db::Decimal money(std::int64_t minCents, std::int64_t maxCents) { return db::Decimal(range(minCents, maxCents), 2); }
    bool chance(int percent) { return range(1, 100) <= percent; }

private:
    std::uint64_t state_;
};

struct Options {
    int year = 2025;
    int scale = 1;
};

// Fills a database built from the suite's schema with a fictional municipality: a prefeitura,
// a câmara, a municipal health fund and a pension institute.
class DemoGenerator {
public:
    DemoGenerator(db::Connection& connection, Options options);
    ~DemoGenerator();

    void run();
    // Rows written per table, for the report printed at the end.
    const std::map<QString, qint64>& rowCounts() const { return counts_; }

private:
    void clientAndEntities();

    // INSERT of the given columns; statements are prepared once per table and column set.
    void insert(const QString& table, const QVariantMap& values);

    db::Connection& conn_;
    Options options_;
    Rng rng_;
    std::map<QString, qint64> counts_;
    std::map<QString, std::unique_ptr<db::Statement>> inserts_;
};

}  // namespace demo
