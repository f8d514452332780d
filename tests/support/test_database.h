#pragma once

#include "platform/db/connection.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

// The suite's schema built once from schema/sql (for each version of the scripts) and kept in the
// temporary folder; callers copy it.
const QString& schemaTemplate();

// A database file in a temporary folder, removed with the object.
class TempDatabase {
  public:
    // An empty database (no tables); with `servidor` ("host/port") made by the embedded engine
    // and then reached through that server as SYSDBA.
    static std::unique_ptr<TempDatabase> empty(const QString& servidor = {});
    // A fresh copy of the suite's schema: built once per test process from schema/sql,
    // then copied for each caller, so every test starts from the same clean file.
    static std::unique_ptr<TempDatabase> withSchema();
    // The same copy, connected through the server at `servidor` ("host/port") with the suite's
    // login; the file is then the server's alone (the embedded engine must not open it).
    static std::unique_ptr<TempDatabase> withSchemaOnServer(const QString& servidor);

    ~TempDatabase();
    const QString& path() const { return path_; }
    QString folder() const { return dir_.path(); }
    db::Connection& connection() { return connection_; }

  private:
    TempDatabase();
    static std::unique_ptr<TempDatabase> copyOfSchema();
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
