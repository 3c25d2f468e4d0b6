// Writes the seed corpus of the table fuzzer: one small table of each
// flavour with a memo column and a tag, a few rows, in the fuzzer's input
// layout (two bytes little-endian table length, table bytes, memo bytes).
//   usage: velmora_fuzz_dbf_seeds <corpus dir>
#include "dbf/table/DBFEngine.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace velmora;

namespace {

// A missing file reads as an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus dir>\n", argv[0]);
        return 2;
    }
    // The tables are built in a fresh temporary folder, so only the seed files land in the corpus
    // folder.
    char tmpl[] = "/tmp/velmora-seeds-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    const struct {
        TDBFFormat Format;
        const char* Name;
        const char* Memo;
    } flavours[] = {{dfdBaseIII, "dbase3", ".DBT"},  {dfdBaseIV, "dbase4", ".DBT"},
                    {dfdBaseV, "dbase5", ".DBT"},    {dfdBaseVII, "dbase7", ".DBT"},
                    {dfFoxPro2, "foxpro2", ".FPT"},  {dfVisualFoxPro, "vfp", ".FPT"},
                    {dfHiPerSix, "hipersix", ".SMT"}};
    for (const auto& f : flavours) {
        TTableMembers m;
        m.Add("ID", "CHAR", 6)
            .Add("QTY", "NUMERIC", 7, 2)
            .Add("DAY", "DATE")
            .Add("OK", "LOGICAL")
            .Add("NOTE", "MEMO");
        // dBase III and HiPerSix get no tag; the others get a primary-key tag on ID, column 0.
        if (f.Format != dfdBaseIII && f.Format != dfHiPerSix)
            m.Constraints.push_back({ctPrimaryKey, "pk", {{0, false}}});
        auto t = NewDBFTable(f.Format, dir, f.Name);
        t->CreateTable(dir, f.Name, m);
        // Three rows with memos of 20, 320 and 620 bytes, dates 2024-02-20 to 22 and logicals 0,
        // 1, 0.
        for (int i = 0; i < 3; ++i)
            t->InsertRecord({TVirtualValue::FromText("r" + std::to_string(i)), TVirtualValue::Float(i * 1.25),
                             TVirtualValue::FromText("2024-02-2" + std::to_string(i)),
                             TVirtualValue::Integer(i % 2),
                             TVirtualValue::FromText(std::string(static_cast<size_t>(20 + i * 300), 'm'))});
        t->Close();
        // The memo file is found by the flavour's own extension: .DBT, .FPT or .SMT.
        std::string table = ReadAll(dir + "/" + f.Name + ".DBF");
        std::string memo = ReadAll(dir + "/" + f.Name + f.Memo);
        std::string seed;
        // The prefix holds the table size low byte first, so only sizes below 65536 survive
        // intact.
        seed += static_cast<char>(table.size() & 0xFF);
        seed += static_cast<char>((table.size() >> 8) & 0xFF);
        seed += table + memo;
        // Each seed file is named after its flavour and has no extension.
        std::ofstream(std::string(argv[1]) + "/" + f.Name, std::ios::binary) << seed;
    }
    return 0;
}
