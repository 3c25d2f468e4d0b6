// Damaged production indexes: a valid table with a valid MDX or CDX file is
// made once; each input patches bytes of the index file, then the table is
// opened (which opens the index), searched through its tags, changed and
// walked. Only EDBFError may come out.
//
// Input layout: one byte choosing the flavour (dBase VII, dBase V, Visual
// FoxPro), then patches of three bytes each: offset (two bytes,
// little-endian, taken modulo the file size) and the new byte value.
#include "dbf/index/IndexTree.h"
#include "dbf/table/DBFData.h"
#include "dbf/table/DBFEngine.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace velmora;

namespace {

std::string Folder() {
    static std::string dir = [] {
        // A memory file system when there is one: runs go several times faster.
        char shm[] = "/dev/shm/velmora-index-fuzz-XXXXXX";
        char tmp[] = "/tmp/velmora-index-fuzz-XXXXXX";
        char* d = mkdtemp(shm);
        if (!d) d = mkdtemp(tmp);
        if (!d) abort();
        return std::string(d);
    }();
    return dir;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct TTemplate {
    TDBFFormat Format;
    std::string Ext;
    std::string Table, Index;
};

// A table with a C and an N tag and enough rows for two-level trees.
TTemplate MakeTemplate(TDBFFormat format, const std::string& name) {
    std::string dir = Folder();
    TTableMembers m;
    m.Add("ID", "CHAR", 10, -1, true).Add("QTY", "NUMERIC", 8, 2, true);
    TConstraintInfo c;
    c.ConstraintType = ctPrimaryKey;
    c.ConstraintName = "id";
    c.Columns.push_back({0, false});
    m.Constraints.push_back(c);
    auto t = NewDBFTable(format, dir, name);
    t->CreateTable(dir, name, m);
    TTableMembers ci;
    ci.Add("QTY", "NUMERIC");
    ci.Constraints.push_back({ctPrimaryKey, "qty", {{0, false}}});
    t->AlterTableCreateIndex(ci);
    for (int i = 0; i < 300; ++i)
        t->InsertRecord({TVirtualValue::FromText("k" + std::to_string(i * 7919 % 1000)),
                         TVirtualValue::Float((i % 50) / 4.0)});
    t->Close();
    std::string ext = format == dfVisualFoxPro ? ".CDX" : ".MDX";
    return {format, ext, ReadAll(dir + "/" + name + ".DBF"), ReadAll(dir + "/" + name + ext)};
}

const TTemplate& Template(int which) {
    static TTemplate all[3] = {MakeTemplate(dfdBaseVII, "S7"), MakeTemplate(dfdBaseV, "S5"),
                               MakeTemplate(dfVisualFoxPro, "SV")};
    return all[which % 3];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const TTemplate& tpl = Template(data[0]);
    std::string index = tpl.Index;
    for (size_t i = 1; i + 3 <= size; i += 3) {
        size_t offset = (data[i] | static_cast<size_t>(data[i + 1]) << 8) % index.size();
        index[offset] = static_cast<char>(data[i + 2]);
    }
    std::string dir = Folder();
    WriteAll(dir + "/T.DBF", tpl.Table);
    WriteAll(dir + "/T" + tpl.Ext, index);
    try {
        TDBFData table(dir, tpl.Format, "T");
        const TDBFCompareOp ops[] = {coEqual, coLess, coGreater, coNotEqual};
        for (TDBFCompareOp op : ops) {
            int rows = 0;
            for (table.Open({{0, op, TVirtualValue::FromText("k500")}, {1, op, TVirtualValue::Float(3)}});
                 !table.Eof() && rows < 1000; table.Next(), ++rows) {
            }
        }
        for (int i = 0; i < 40; ++i)
            table.InsertRecord({TVirtualValue::FromText("n" + std::to_string(i)), TVirtualValue::Float(i)});
        table.File()->SetRecno(3);
        table.EditRecord({TVirtualValue::FromText("edited"), TVirtualValue::Float(-1)});
        if (auto* tree = dynamic_cast<TDBFIndexTree*>(table.File()->IndexFile())) {
            for (int tag = 0; tag < tree->GetIndexCount(); ++tag) {
                int n = 0;
                tree->WalkTag(tag, [&](const std::string&, uint32_t) { ++n; });
            }
        }
        table.File()->ReindexTable();
        table.Close();
    } catch (const EDBFError&) {
    }
    return 0;
}
