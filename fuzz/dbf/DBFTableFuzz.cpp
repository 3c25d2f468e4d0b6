// Opens arbitrary bytes as a table (and its memo file), describes every
// column and reads every record and memo. Only EDBFError may come out.
//
// Input layout: two bytes little-endian = length of the table part, then the
// table bytes, then the memo bytes (written under every memo extension).
#include "dbf/table/DBFData.h"
#include "dbf/table/DBFEngine.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace velmora;

static std::string Folder() {
    static std::string dir = [] {
        // A memory file system when there is one: runs go several times faster.
        char shm[] = "/dev/shm/velmora-fuzz-XXXXXX";
        char tmp[] = "/tmp/velmora-fuzz-XXXXXX";
        char* d = mkdtemp(shm);
        if (!d) d = mkdtemp(tmp);
        if (!d) abort();
        return std::string(d);
    }();
    return dir;
}

static void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) abort();
    if (size) fwrite(data, 1, size, f);
    fclose(f);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    size_t tableSize = data[0] | (static_cast<size_t>(data[1]) << 8);
    data += 2;
    size -= 2;
    if (tableSize > size) tableSize = size;
    std::string dir = Folder();
    WriteFile(dir + "/T.DBF", data, tableSize);
    for (const char* ext : {".DBT", ".FPT", ".SMT"})
        WriteFile(dir + "/T" + ext, data + tableSize, size - tableSize);
    try {
        TDBFData table(dir, dfdBaseVII, "T");
        table.DescribeFields();
        int rows = 0;
        for (table.Open({}); !table.Eof() && rows < 10000; table.Next(), ++rows) {
            for (int i = 0; i < table.File()->FieldCount(); ++i) {
                try {
                    if (!table.GetFieldNull(i)) table.GetFieldValue(i).AsText();
                } catch (const EDBFError&) {
                }
            }
        }
        table.Close();
    } catch (const EDBFError&) {
    }
    return 0;
}
