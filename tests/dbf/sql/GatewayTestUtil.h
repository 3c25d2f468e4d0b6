/*
 * Gives tests a folder of table files, reached through a connection set to the "DBF" provider with
 * direct access and a chosen format, plus helpers that run statements and return query results as
 * rows of strings. Connect must run before Exec or Rows, since both use the same connection. The
 * free functions read little-endian fields of a table file's header (record count at bytes 4–7,
 * data offset at 8–9, record length at 10–11), so tests can check each record's deletion mark
 * without going through the provider.
 */
#pragma once
// A DBF folder opened through the "DBF" provider, with small helpers to run
// statements and read results as text.
#include "dac/DacConnection.h"
#include "dac/DacQuery.h"
#include "dbf/sql/DBFClassInit.h"
#include "dbf/table/DBFEngine.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace velmora::test {

using TRows = std::vector<std::vector<std::string>>;

class TGatewayFolder {
public:
    // An empty folder argument makes a fresh temporary directory.
    explicit TGatewayFolder(const std::string& format = "dBaseVII", std::string folder = {})
        : Folder(folder.empty() ? MakeTempDir("velmora-gw") : std::move(folder)), Format(format) {}

    void Connect() {
        Connection.SetProviderName("DBF");
        Connection.SetDatabase(Folder);
        Connection.SpecificOptions().SetValue("Direct", "True");
        Connection.SpecificOptions().SetValue("DBFFormat", Format);
        Connection.Connect();
    }
    std::int64_t Exec(const std::string& sql) { return Connection.ExecSQL(sql); }
    TRows Rows(const std::string& sql) {
        TDacQuery q(&Connection);
        q.SetSQL(sql);
        q.Open();
        TRows rows;
        for (; !q.Eof(); q.Next()) {
            std::vector<std::string> row;
            for (int i = 0; i < q.FieldCount(); ++i)
                row.push_back(q.Fields(i).IsNull() ? "<null>" : q.Fields(i).AsString());
            rows.push_back(std::move(row));
        }
        return rows;
    }
    std::string Path(const std::string& file) const { return Folder + "/" + file; }
    std::string Bytes(const std::string& file) const { return ReadFileBytes(Path(file)); }

    std::string Folder;
    std::string Format;
    TDacConnection Connection;
};

// The message of what `f` raises ("" when nothing is raised).
template <class F> std::string ErrorOf(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

inline uint32_t RecordCountOf(const std::string& bytes) {
    // Each byte is cast to uint8_t before shifting so a high-bit char is not sign-extended, and
    // the top byte is widened to uint32_t so the shift by 24 cannot overflow int.
    return static_cast<uint8_t>(bytes[4]) | static_cast<uint8_t>(bytes[5]) << 8 |
           static_cast<uint8_t>(bytes[6]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(bytes[7])) << 24;
}
inline int DataOffsetOf(const std::string& bytes) {
    return static_cast<uint8_t>(bytes[8]) | static_cast<uint8_t>(bytes[9]) << 8;
}
inline int RecordLengthOf(const std::string& bytes) {
    return static_cast<uint8_t>(bytes[10]) | static_cast<uint8_t>(bytes[11]) << 8;
}
// Deletion marks of every record in the file, "*" or " ".
inline std::string DeletionMarks(const std::string& bytes) {
    std::string marks;
    int off = DataOffsetOf(bytes), len = RecordLengthOf(bytes);
    for (uint32_t i = 0; i < RecordCountOf(bytes); ++i)
        marks += bytes[static_cast<size_t>(off) + i * len];
    return marks;
}

} // namespace velmora::test
