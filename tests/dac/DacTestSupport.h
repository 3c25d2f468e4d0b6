/*
 * A test fixture that gives each test a TDacConnection connected through the registered TestSqlite
 * provider. Its helpers run SQL, count table rows through the provider's own SQLite handle, and
 * return a whole query result as text lines.
 */
#pragma once
#include "TestProvider.h"
#include "dac/DacConnection.h"
#include "dac/DacQuery.h"

#include <gtest/gtest.h>

namespace velmora::test {

// A connected "TestSqlite" connection per test.
class DacTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Registration comes before SetProviderName and Connect so that the provider name can be
        // resolved.
        RegisterTestProvider();
        Conn.SetProviderName("TestSqlite");
        Conn.Connect();
    }
    TTestProviderConnection& Provider() {
        // The cast relies on SetUp having connected with TestSqlite, so the provider connection is
        // the test provider's type.
        return static_cast<TTestProviderConnection&>(*Conn.ProviderConnection());
    }
    void Exec(const std::string& sql) { Conn.ExecSQL(sql); }
    std::int64_t Count(const std::string& table) {
        // Reads the engine directly, bypassing TDacQuery, and pastes the table name in unquoted.
        return Provider().Sqlite().QueryInt64("select count(*) from " + table);
    }
    // All rows of a query as "a|b|c" lines.
    std::vector<std::string> Rows(const std::string& sql) {
        TDacQuery q(&Conn);
        q.SetSQL(sql);
        // Forward-only is enough because each row is read once, in order.
        q.SetUnidirectional(true);
        q.Open();
        std::vector<std::string> out;
        for (; !q.Eof(); q.Next()) {
            std::string line;
            for (int i = 0; i < q.FieldCount(); ++i) {
                if (i) line += "|";
                // Nulls show as <null> so they stay distinct from empty strings.
                line += q.Fields(i).IsNull() ? "<null>" : q.Fields(i).AsString();
            }
            out.push_back(line);
        }
        return out;
    }

    // A member, so each test gets a connection of its own.
    TDacConnection Conn;
};

} // namespace velmora::test
