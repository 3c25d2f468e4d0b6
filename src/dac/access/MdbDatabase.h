#pragma once
#include "dac/access/MdbValueDecoder.h"
#include "platform/Exception.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

// Raised for files that cannot be read: not Access, truncated, guarded by a
// password not given, damaged, or a missing table.
class EMdbError : public Exception {
public:
    using Exception::Exception;
};

struct TMdbColumnInfo {
    std::string Name;
    int Type = 0;      // mdbText, mdbLong, ...
    int Size = 0;      // bytes in the row (text: bytes of the stored form)
    int Length = 0;    // characters for Text, bytes for Binary, else Size
    int Precision = 0; // Numeric only
    int Scale = 0;     // Numeric only
    bool Nullable = true;
    bool AutoIncrement = false;
    bool Calculated = false; // value wrapped in the calculated-column header
    bool HasDefault = false;
    std::string DefaultValue;
};

struct TMdbIndexInfo {
    std::string Name;
    bool Unique = false;
    bool Primary = false;
    std::vector<std::string> Columns; // key order
    std::vector<bool> Descending;
};

struct TMdbTableInfo {
    std::string Name;
    std::vector<TMdbColumnInfo> Columns;
    std::vector<TMdbIndexInfo> Indexes;
    int64_t RowCount = 0;                           // as the table definition records it
    int ColumnIndex(const std::string& name) const; // -1 when absent (case-insensitive)
};

// A saved query: its name, its kind (the query catalog's type code: 1
// select, 2 make-table, 3 append, 4 update, 5 delete, 6 crosstab, 7 data
// definition, 8 pass-through, 9 union) and, for a select query, its Access
// SQL text rebuilt from the query catalog.
struct TMdbQueryInfo {
    std::string Name;
    std::string Sql;
    int Type = 0;
    bool IsSelect = false;
    // "union query", "crosstab query", ... for the kinds that are no select query.
    std::string KindName() const;
};

class TMdbTableReader;

// Where a row lives: data page and slot. Valid for the life of the file.
struct TMdbRowPos {
    uint32_t Page = 0;
    uint16_t Row = 0;
};

// One open Access file (Jet 3, Jet 4, ACE), read-only. A file with a
// database password opens only with it: Jet files keep it in their header,
// ACE files are encrypted under it and are decrypted page by page in memory
// as they are read (AccessEncryption.h).
class TMdbDatabase {
public:
    // Jet 3 text is stored in a code page; `codePage` names it (0: the file's
    // own setting, else 1252). `password` is the database password, if any.
    explicit TMdbDatabase(const std::string& fileName, int codePage = 0, const std::string& password = "");
    // Opens a copy of the bytes in memory (fuzzing, tests).
    static std::unique_ptr<TMdbDatabase> FromBytes(const std::string& bytes, int codePage = 0,
                                                   const std::string& password = "");
    ~TMdbDatabase();
    TMdbDatabase(const TMdbDatabase&) = delete;
    TMdbDatabase& operator=(const TMdbDatabase&) = delete;

    const std::string& FileName() const { return FFileName; }
    bool IsJet3() const;
    // "Jet3", "Jet4", "ACE12", "ACE14", "ACE15", "ACE16", "ACE17".
    std::string FormatName() const;
    int CodePage() const { return FCodePage; }

    // User tables in catalog order (system tables left out).
    const std::vector<std::string>& TableNames() const { return FTableNames; }
    // Saved queries in catalog order; select queries carry their SQL text.
    const std::vector<TMdbQueryInfo>& Queries();
    bool HasTable(const std::string& name) const;
    // Definition of a user table; names compare case-insensitively.
    const TMdbTableInfo& Table(const std::string& name);
    // A new cursor over the rows of a user table (or, with `system`, of a
    // system table such as MSysQueries).
    std::unique_ptr<TMdbTableReader> OpenReader(const std::string& name, bool system = false);

    void* Handle() const { return FHandle; } // MdbHandle*
    int64_t FileSize() const { return FFileSize; }

private:
    TMdbDatabase() = default;
    void Open(const std::string& page0, int64_t size, const std::string& password, int codePage);
    void Init();
    void CheckCatalogProperties();
    std::string CanonicalTableName(const std::string& name) const;

    std::string FFileName;
    std::string FBuffer; // backing bytes of an in-memory file
    int64_t FFileSize = 0;
    void* FHandle = nullptr;
    int FCodePage = 1252;
    std::vector<std::string> FTableNames;
    std::map<std::string, std::unique_ptr<TMdbTableInfo>> FTables; // by lower-case name
    bool FQueriesRead = false;
    std::vector<TMdbQueryInfo> FQueries;
};

// Forward-only cursor over one table's rows. Each cursor owns its own page
// buffers, so several may be open on the same table at once.
class TMdbTableReader {
public:
    TMdbTableReader(TMdbDatabase& db, const TMdbTableInfo& info, const std::string& name, bool system);
    // Over a table definition read without the catalog (owned; the handle is the database's).
    TMdbTableReader(TMdbDatabase& db, const TMdbTableInfo& info, void* table);
    ~TMdbTableReader();
    TMdbTableReader(const TMdbTableReader&) = delete;
    TMdbTableReader& operator=(const TMdbTableReader&) = delete;

    const TMdbTableInfo& Info() const { return FInfo; }
    int ColumnCount() const { return int(FInfo.Columns.size()); }
    // Moves to the next live row; false at the end.
    bool Next();
    // Back before the first row.
    void Rewind();
    // Decodes column `col` of the current row.
    void Read(int col, TMdbValue& value);
    int64_t RowsRead() const { return FRowsRead; }
    // The current row's place, and a jump straight to a row found before
    // (false when no live row is there).
    TMdbRowPos Position() const { return FPosition; }
    bool Seek(TMdbRowPos pos);
    // Whether the memo/OLE value of column `col` in the current row has a page
    // chain that ends (no record shorter than its link, no record twice).
    bool LongValueChainEnds(int col);

private:
    bool LoadRow(int row);
    void ReadLongValue(const unsigned char* header, size_t size, std::string& out);
    void DecodeText(const unsigned char* p, size_t n, std::string& out);

    TMdbDatabase& FDb;
    const TMdbTableInfo& FInfo;
    void* FHandle = nullptr; // cloned MdbHandle
    bool FOwnsHandle = true;
    void* FTable = nullptr;      // MdbTableDef
    std::vector<int> FColumnMap; // our column -> libmdb column index
    struct TField {
        int Start = 0;
        int Size = 0;
        bool IsNull = true;
    };
    std::vector<TField> FFields;
    std::vector<unsigned char> FFieldBuf; // libmdb MdbField array
    std::string FScratch;
    bool FStarted = false;
    bool FEof = false;
    int64_t FRowsRead = 0;
    TMdbRowPos FPosition;
    std::unique_ptr<class TCodePageConverter> FConverter;
};

} // namespace velmora
