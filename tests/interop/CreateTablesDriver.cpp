// Creates a DBF table for every table of an Access file, the way a conversion
// creates a missing destination table, and prints one JSON line per table.
//
//   velmora_create_tables <access file> <dbf folder> <DBF format>
//
// Each line: {"source": ..., "table": ..., "columns": [[source column, Access
// type, created column, type read back], ...], "indexes": [...], "error": ...}.
// Afterwards every created table is opened again on a new connection and
// counted; a table that fails either step carries its message in "error".
// Exit status 0 when every table was created and opened, 1 otherwise.
#include "app/DBObjectFactory.h"
#include "dac/DacConnection.h"
#include "dac/DacQuery.h"
#include "dac/access/AccessClassInit.h"
#include "db/CreateDestTableCommand.h"
#include "db/DBClassInit.h"
#include "db/DBDictionary.h"
#include "db/DacSqlExecutor.h"
#include "db/TableCreator.h"
#include "dbf/sql/DBFClassInit.h"
#include "parse/ParseClassInit.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <vector>

using namespace velmora;

namespace {

std::string Json(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::unique_ptr<TDacConnection> Connect(const std::string& provider, const std::string& database,
                                        const std::string& format) {
    auto c = std::make_unique<TDacConnection>();
    c->SetProviderName(provider);
    c->SetDatabase(database);
    if (!format.empty()) c->SpecificOptions().SetValue("DBFFormat", format);
    c->Connect();
    return c;
}

struct TCreated {
    std::string Source, Table, Error;
    TStringList Names;       // source column = created column
    TStringList AccessTypes; // source column = Access type
    std::vector<std::string> Indexes;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: velmora_create_tables <access file> <dbf folder> <DBF format>\n";
        return 2;
    }
    UAccessDBClassInit();
    UDBFDBClassInit();
    RegisterAccessProvider();
    RegisterDBFProvider();
    RegisterParseClasses();

    std::vector<TCreated> created;
    try {
        auto access = Connect("Access", argv[1], "");
        auto sourceObject = TDBObjectFactory::NewDictionary(access.get());
        auto* source = TRttiUtil::Cast<TDBDictionary>(sourceObject.get());
        auto dbf = Connect("DBF", argv[2], argv[3]);
        TDacSqlExecutor exec;
        exec.SetConnection(dbf.get());
        for (const auto& table : source->GetTables("")) {
            TCreated c;
            c.Source = table;
            try {
                c.AccessTypes = source->GetTableInfo("", table)->FieldTypes;
                TCreateDestTableCommand cmd(source, &exec, "DBF");
                c.Table = cmd.CreateFromSource("Access", "", table, "", "DBF", table);
                c.Names = cmd.FieldNameMap();
                c.Indexes = cmd.Creator().IndexStatements();
                cmd.CreateIndexes();
            } catch (const std::exception& e) {
                c.Error = e.what();
            }
            created.push_back(std::move(c));
        }
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }

    // Every table again, on a new connection: it opens and reads back.
    bool ok = true;
    auto dbf = Connect("DBF", argv[2], argv[3]);
    auto destObject = TDBObjectFactory::NewDictionary(dbf.get());
    auto* dest = TRttiUtil::Cast<TDBDictionary>(destObject.get());
    for (auto& c : created) {
        TStringList types;
        if (c.Error.empty()) try {
                types = dest->GetTableInfo("", c.Table)->FieldTypes;
                TDacQuery q(dbf.get());
                q.SetSQL(dest->GetCountSql("", c.Table));
                q.Open();
                if (q.Fields(0).AsLargeInt() != 0) c.Error = "a new table holds rows";
            } catch (const std::exception& e) {
                c.Error = std::string("reopening: ") + e.what();
            }
        ok &= c.Error.empty();
        std::cout << "{\"source\": " << Json(c.Source) << ", \"table\": " << Json(c.Table)
                  << ", \"columns\": [";
        for (size_t i = 0; i < c.Names.Count(); ++i) {
            std::string from = c.Names.Names(i), to = c.Names.ValueFromIndex(i);
            std::cout << (i ? ", " : "") << "[" << Json(from) << ", " << Json(c.AccessTypes.Values(from))
                      << ", " << Json(to) << ", " << Json(types.Values(to)) << "]";
        }
        std::cout << "], \"indexes\": [";
        for (size_t i = 0; i < c.Indexes.size(); ++i)
            std::cout << (i ? ", " : "") << Json(c.Indexes[i]);
        std::cout << "], \"error\": " << Json(c.Error) << "}\n";
    }
    return ok ? 0 : 1;
}
