/*
 * Registers the providers and engine classes the engine tests use, opens a temporary DBF folder
 * through the DBF provider, reads query results back as rows of text, and serves the cells of the
 * in-memory reader.
 */
#include "EngineTestSupport.h"

#include "dac/access/AccessClassInit.h"
#include "db/DBClassInit.h"
#include "dbf/sql/DBFClassInit.h"
#include "engine/EngineClassInit.h"
#include "platform/Exception.h"

extern "C" void VelmoraTestRegisterClasses() {
    velmora::RegisterDBFProvider();
    velmora::RegisterAccessProvider();
    velmora::UAccessDBClassInit();
    velmora::UDBFDBClassInit();
    velmora::RegisterEngineClasses();
}

namespace velmora::test {

// Format and code page are passed as connection options before Connect; an empty code page is
// passed as it is.
TDbfFolder::TDbfFolder(const std::string& format, const std::string& codePage)
    : Folder(MakeTempDir("velmora-engine")) {
    Connection.SetProviderName("DBF");
    Connection.SetDatabase(Folder);
    Connection.SpecificOptions().SetValue("Direct", "True");
    Connection.SpecificOptions().SetValue("DBFFormat", format);
    Connection.SpecificOptions().SetValue("CodePage", codePage);
    Connection.Connect();
}

// Null is written as "<null>" so that it stays distinct from empty text in comparisons.
TRows TDbfFolder::Rows(const std::string& sql) {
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

std::string TMemoryReader::GetValue(int i) const {
    // RowIndex is 1-based after Open, hence the -1. at() throws for a row or column out of range.
    const std::string& v = FRows.at(static_cast<size_t>(RowIndex - 1)).at(static_cast<size_t>(i));
    if (v == "<read error>") throw Exception("cannot read column " + std::to_string(i));
    return v;
}

} // namespace velmora::test
