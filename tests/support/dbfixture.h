#pragma once

#include "db/connection.h"
#include "db/query.h"
#include "support/qtprinters.h"

#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

namespace ravelo::test {

// Settings of the private test server that scripts/test.sh starts
// (RAVELO_TEST_DB_PORT, RAVELO_TEST_DB_PASSWORD). Fails the test when absent.
ConnectionSettings serverSettings();

// A fresh database per suite, made from db/schema.sql (plus db/demo.sql when
// asked). Each test starts from the same empty schema: tables are emptied in SetUp.
class DbTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    // The suite's connection.
    static Connection &conn();
    // Runs one statement; fails the test on error.
    static void exec(const QString &sql);
    // First column of the first row ("" when no row).
    static QVariant scalar(const QString &sql);
    // CHECKSUM TABLE of the given tables, to show that nothing changed.
    static QString checksums(const QString &tables);
    // Loads db/demo.sql into the suite's database.
    static void loadDemo();
    // A second, independent connection to the same database.
    static std::unique_ptr<Connection> newConnection();
    // How qtestoque is read (estoque::Leitura) by conn() and the connections
    // made after; every test starts with the shop's default, yes.
    static void setPedidosReservam(bool sim);
    static QString databaseName();
    // Stops and starts the test server on the same data folder and port, as a
    // restart in a shop would; open connections are dropped by it.
    static void restartServer();

private:
    static std::unique_ptr<Connection> s_conn;
    static bool s_pedidosReservam;
    static QString s_dbName;
};

} // namespace ravelo::test
