#pragma once

#include "platform/db/connection.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

// A database file in a temporary folder, removed with the object.
class TempDatabase {
  public:
    // An empty database (no tables).
    static std::unique_ptr<TempDatabase> empty();
    // A fresh copy of the suite's schema: built once per test process from schema/sql,
    // then copied for each caller, so every test starts from the same clean file.
    static std::unique_ptr<TempDatabase> withSchema();

    ~TempDatabase();
    const QString& path() const { return path_; }
    QString folder() const { return dir_.path(); }
    db::Connection& connection() { return connection_; }

  private:
    TempDatabase();
    QTemporaryDir dir_;
    QString path_;
    db::Connection connection_;
};

// Fixture for tests that need the suite's schema.
class SchemaTest : public ::testing::Test {
  protected:
    void SetUp() override { db_ = TempDatabase::withSchema(); }
    db::Connection& conn() { return db_->connection(); }
    std::unique_ptr<TempDatabase> db_;
};

}  // namespace testsupport
