/*
 * Answers metadata requests for a direct-mode DBF connection by building TDacMetaTable rows from
 * the connection's registered tables. The static Kinds() list drives both the MetaDataKinds and
 * the Restrictions answers, so a kind added there is advertised together with its restriction
 * names. Tables, Columns, Indexes and IndexColumns walk the registrations and filter each one by
 * the TABLE_NAME restriction. TOpenForRequest opens a closed table only while that one
 * registration is handled and closes it again when it goes out of scope.
 */
#include "dbf/sql/DBFMetaData.h"

#include "core/Log.h"
#include "core/TextUtils.h"

#include "dbf/index/IndexTree.h"
#include "dbf/io/DBFError.h"
#include "dbf/sql/DBFVirtualTable.h"
#include "dbf/sql/VirtualConnection.h"
#include <memory>

namespace velmora {

namespace {

TDacValue Text(const std::string& s) {
    return TDacValue::FromText(s);
}
TDacValue Int(std::int64_t v) {
    return TDacValue::FromInt(v);
}

// One metadata kind and the restriction names it accepts, in position order; the Restrictions
// answer numbers them from 1.
struct TKindRestrictions {
    const char* Kind;
    std::vector<const char*> Names;
};

// A function-local static, so the list is built once, on first use, and shared by every request.
const std::vector<TKindRestrictions>& Kinds() {
    static const std::vector<TKindRestrictions> kinds = {
        {DacMeta::MetaDataKinds, {}},
        {DacMeta::Restrictions, {}},
        {DacMeta::Tables, {"TABLE_NAME"}},
        {DacMeta::Columns, {"TABLE_NAME", "COLUMN_NAME"}},
        {DacMeta::Indexes, {"TABLE_NAME", "INDEX_NAME"}},
        {DacMeta::IndexColumns, {"TABLE_NAME", "INDEX_NAME"}},
        {DacMeta::Constraints, {}},
        {DacMeta::ConstraintColumns, {}},
    };
    return kinds;
}

// Opens a closed table for the request and closes it again afterwards.
class TOpenForRequest {
public:
    // Remembers whether the table was already active, so the destructor closes only a table this
    // guard opened. If opening fails, the constructor throws, no destructor runs and nothing is
    // closed.
    explicit TOpenForRequest(TDBFData& data) : FData(data), FWasActive(data.Active()) {
        if (!FWasActive && !data.File()->Open()) throw EDBFError("Source dataset is not active");
    }
    ~TOpenForRequest() {
        if (!FWasActive) FData.Close();
    }

private:
    TDBFData& FData;
    bool FWasActive;
};

// The column's type as the table declares it, the way CREATE TABLE takes it:
// "Char(20)", "Numeric(5,0)", "Memo".
std::string DeclaredType(const TVirtualFieldDesc& f, bool visualFoxPro) {
    // Length and Scale are printed as stored: a field with Length 5 and Scale 0 gives
    // Numeric(5,0), and a C field of Length 20 gives Char(20).
    auto sized = [&](const char* name) { return std::string(name) + "(" + std::to_string(f.Length) + ")"; };
    auto scaled = [&](const char* name) {
        return std::string(name) + "(" + std::to_string(f.Length) + "," + std::to_string(f.Scale) + ")";
    };
    switch (f.FieldType) {
    case 'C':
        return sized("Char");
    case 'V':
        return sized("Varchar");
    case 'Q':
        return sized("Varbinary");
    case 'N':
        return scaled("Numeric");
    case 'F':
        return scaled("Float");
    case 'M':
        return "Memo";
    case 'G':
        return "General";
    case 'B':
        // 'B' reads as Double only when the caller says the table is Visual FoxPro; for any other
        // format it is Binary.
        return visualFoxPro ? "Double" : "Binary";
    case 'O':
        return "Double";
    case 'I':
        return "Integer";
    case '+':
        return "Autoinc";
    case '@':
        return "TimeStamp";
    case 'T':
        return "DateTime";
    case 'Y':
        return "Currency";
    case 'D':
        return "Date";
    case 'L':
        return "Logical";
    case 'W':
        return "Blob";
    case 'P':
        return "Picture";
    default:
        // An unlisted type code comes back as its single letter, so the column still shows a
        // declared type.
        return std::string(1, f.FieldType);
    }
}

} // namespace

// MetaDataKinds and Restrictions are answered from Kinds() alone and never open a table; the other
// supported kinds iterate the registered tables.
TDacMetaTable TDBFMetaData::GetMetaData(const std::string& kind, const TDacOptions& r) {
    if (SameText(kind, DacMeta::MetaDataKinds)) {
        TDacMetaTable t = DacMeta::NewMetaTable(DacMeta::MetaDataKinds);
        // The second value is the number of restrictions the kind accepts, for example 2 for
        // Columns.
        for (auto& k : Kinds())
            t.AddRow({Text(k.Kind), Int(static_cast<std::int64_t>(k.Names.size()))});
        return t;
    }
    if (SameText(kind, DacMeta::Restrictions)) {
        TDacMetaTable t = DacMeta::NewMetaTable(DacMeta::Restrictions);
        for (auto& k : Kinds()) {
            // Only kinds that pass the METADATA_NAME restriction add rows, one per restriction
            // name with its 1-based position, so Columns yields (Columns, TABLE_NAME, 1) and
            // (Columns, COLUMN_NAME, 2).
            if (!MatchesRestriction(r.Values("METADATA_NAME"), k.Kind)) continue;
            for (size_t i = 0; i < k.Names.size(); ++i)
                t.AddRow({Text(k.Kind), Text(k.Names[i]), Int(static_cast<std::int64_t>(i + 1))});
        }
        return t;
    }
    bool tables = SameText(kind, DacMeta::Tables), columns = SameText(kind, DacMeta::Columns),
         indexes = SameText(kind, DacMeta::Indexes), indexColumns = SameText(kind, DacMeta::IndexColumns);
    if (!tables && !columns && !indexes && !indexColumns) throw EDacError("Unsupported metadata kind");
    TDacMetaTable t = DacMeta::NewMetaTable(kind);
    // The gateway's SQL names lose the DBF type (N(5,0) reads as BIGINT), so
    // the declared type goes along for those who show the table as it is.
    if (columns) t.AddColumn("DBF_TYPE");
    const std::string catalog = FConnection.Database();
    const std::string tableR = r.Values("TABLE_NAME");
    for (auto& reg : FConnection.Tables()) {
        if (!MatchesRestriction(tableR, reg->Name)) continue;
        // A registration that recorded a DeclareError is left out only of folder-wide requests,
        // where the trimmed TABLE_NAME restriction is empty. A request naming that table goes on
        // and may throw from TOpenForRequest with the reason.
        if (!reg->DeclareError.empty() && Trim(tableR).empty()) continue; // known to be unreadable
        if (tables) {
            // Tables needs no opened file: each row is the catalog, an empty schema, the name and
            // the fixed type TABLE.
            t.AddRow({Text(catalog), Text(""), Text(reg->Name), Text("TABLE")});
            continue;
        }
        TDBFData& data = *reg->Data;
        // Held in a unique_ptr so the guard lives until the end of this loop pass, including on
        // continue, and closes a table it opened before the next registration is handled.
        std::unique_ptr<TOpenForRequest> open;
        try {
            open = std::make_unique<TOpenForRequest>(data);
        } catch (const std::exception& e) {
            // A request for this very table reports why; a folder-wide one
            // goes on with the tables that can be read.
            if (!Trim(tableR).empty()) throw;
            TLog::Global().Error("Table " + reg->Name + " left out of the metadata: " + e.what());
            continue;
        }
        TDBFDBase* file = data.File();
        if (columns) {
            // Nullability is reported only for Visual FoxPro tables and defaults only for dBase
            // VII; other formats report 0 and leave the default unset.
            bool foxPro = file->DBFFormat() == dfVisualFoxPro;
            bool dBase7 = file->DBFFormat() == dfdBaseVII;
            for (int i = 0; i < file->FieldCount(); ++i) {
                if (file->IsSystemField(i)) continue; // the null-flag column is the table's own business
                TVirtualFieldDesc f = file->DescribeField(i);
                if (!MatchesRestriction(r.Values("COLUMN_NAME"), f.Name)) continue;
                TDacValue length, precision, scale;
                // Sizes go either into precision and scale or into length, never both:
                // Numeric(10,2) fills precision 10 and scale 2, Char(20) fills length 20, and a
                // field of Length 0 leaves all three unset.
                if (f.Scale > 0) {
                    precision = Int(f.Length);
                    scale = Int(f.Scale);
                } else if (f.Length > 0) {
                    length = Int(f.Length);
                }
                TDacValue def;
                if (dBase7 && !f.DefaultValue.empty()) def = Text(f.DefaultValue);
                // The ordinal is i + 1 from the file's field position, so skipped system fields
                // still take up a number.
                t.AddRow({Text(catalog), Text(""), Text(reg->Name), Text(f.Name), Int(i + 1),
                          Text(DBFSqlTypeName(f)), length, precision, scale,
                          Int(foxPro && file->GetFieldNullable(i) ? 1 : 0), def,
                          Text(DeclaredType(f, foxPro))});
            }
            continue;
        }
        // A table without an index file adds no rows to Indexes or IndexColumns.
        TDBFIndexFile* index = file->IndexFile();
        if (!index) continue;
        for (int k = 0; k < index->GetIndexCount(); ++k) {
            std::string tag = index->GetIndexName(k);
            if (!MatchesRestriction(r.Values("INDEX_NAME"), tag)) continue;
            if (indexes) {
                // The index's catalog and schema repeat the table's. Then come the tag name and 1
                // for a unique tag, 0 otherwise.
                t.AddRow({Text(catalog), Text(""), Text(reg->Name), Text(catalog), Text(""), Text(tag),
                          Int(index->GetIndexIsUnique(k) ? 1 : 0)});
                continue;
            }
            // A key joined from columns lists each of them.
            std::vector<int> fieldNos{index->GetIndexKeyFieldNo(k)};
            // The single key field from GetIndexKeyFieldNo stands unless the index tree has split
            // the key expression into parts. In that case each part's FieldNo replaces it in
            // expression order, so a tag on A+B lists A and then B.
            if (TDBFIndexTree* tree = index->Tree(); tree && !tree->GetIndexExpression(k).Parts.empty()) {
                fieldNos.clear();
                for (const TDBFExpressionPart& p : tree->GetIndexExpression(k).Parts)
                    fieldNos.push_back(p.FieldNo);
            }
            for (int fieldNo : fieldNos) {
                // A field number outside the table's fields gives an empty column name, while the
                // number itself is still reported.
                std::string column =
                    fieldNo >= 0 && fieldNo < file->FieldCount() ? file->GetFieldName(fieldNo) : "";
                // ASC or DESC is the tag's direction, repeated on every column of a joined key.
                t.AddRow({Text(catalog), Text(""), Text(reg->Name), Text(catalog), Text(""), Text(tag),
                          Text(column), Int(fieldNo), Text(index->GetIndexIsDescending(k) ? "DESC" : "ASC")});
            }
        }
    }
    return t;
}

} // namespace velmora
