/*
 * Exposes each Access table as a read-only SQLite virtual table. Connect declares the SQLite
 * columns from the libmdb table info, and each TAccessTable opens one TAccessCursor per scan, each
 * over its own TMdbTableReader. The cursor hands each Access value to SQLite as a number, text or
 * blob. BestIndex offers only single-column equality; when SQLite takes it, Filter asks the table
 * for that column's TRowIndex, looks up the argument's equality keys, and the cursor then Seeks
 * through the matched positions. The table's indexes and every reader rest on the one
 * TMdbDatabase.
 */
#include "dac/access/AccessVirtualTable.h"

#include "dac/DacSqlText.h"
#include "dac/access/AccessSqlValues.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <unordered_map>

namespace velmora {

namespace {

// The declared SQLite type of a column; SQLite only derives affinity from it.
// Text columns compare, sort and group without regard to case, as in Access.
std::string DeclaredType(const TAccessColumnType& t) {
    // Only VARCHAR, LONGCHAR, BINARY and NUMERIC get more than the bare name: a text column of
    // length 50 becomes "VARCHAR(50) COLLATE ACCESS", and a NUMERIC of precision 18 and scale 4
    // becomes "NUMERIC(18,4)".
    if (t.TypeName == "VARCHAR") return t.TypeName + "(" + std::to_string(t.Size) + ") COLLATE ACCESS";
    if (t.TypeName == "LONGCHAR") return t.TypeName + " COLLATE ACCESS";
    if (t.TypeName == "BINARY") return t.TypeName + "(" + std::to_string(t.Size) + ")";
    if (t.TypeName == "NUMERIC")
        return t.TypeName + "(" + std::to_string(t.Precision) + "," + std::to_string(t.Scale) + ")";
    return t.TypeName;
}

// Shortest fixed-point text that reads back as `d`.
std::string FixedText(double d) {
    char buf[400];
    // With chars_format::fixed and no precision, to_chars writes the shortest digits that read
    // back as `d`: 1.5 gives "1.5" and 1e20 gives "100000000000000000000". The 400 bytes leave
    // room for the longest finite double in fixed form, and a failure gives an empty string.
    auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}

// Decimal text without trailing fraction zeros ("1.5000" -> "1.5", "2.00" -> "2").
std::string Normalized(const std::string& s) {
    // Text without a point is returned as it is, so integer text such as "100" keeps its zeros;
    // only a fraction's trailing zeros are dropped.
    if (s.find('.') == std::string::npos) return s;
    std::string r = s;
    while (!r.empty() && r.back() == '0')
        r.pop_back();
    if (!r.empty() && r.back() == '.') r.pop_back();
    // A zero amount written with a sign, such as "-0.00", ends as "0".
    if (r == "-0") r = "0";
    return r;
}

// Equality keys: a value and a constraint argument that SQLite could find
// equal share a key ("n" numbers, "t" text, "b" bytes). Extra matches are
// harmless, SQLite checks every row it gets again.
std::string NumberKey(double d) {
    return "n" + mdbdecode::FormatDouble(d);
}

// Null gets no key and returns false, so rows whose value is Null never enter an index and never
// match. Every other kind writes exactly one key: Yes/No as -1 or 0, and Money scaled from
// ten-thousandths (123456 gives the key of 12.3456), in step with the numbers Column hands to
// SQLite.
bool ValueKey(const TMdbValue& v, std::string& key) {
    switch (v.Kind) {
    case TMdbValueKind::Null:
        return false;
    case TMdbValueKind::Boolean:
        key = NumberKey(v.Int ? -1.0 : 0.0);
        return true;
    case TMdbValueKind::Integer:
        key = NumberKey(double(v.Int));
        return true;
    case TMdbValueKind::Single:
        key = NumberKey(mdbdecode::SingleValue(float(v.Dbl)));
        return true;
    case TMdbValueKind::Double:
        key = NumberKey(v.Dbl);
        return true;
    case TMdbValueKind::Money:
        key = NumberKey(double(v.Int) / 10000.0);
        return true;
    case TMdbValueKind::Decimal:
        key = NumberKey(v.Dbl);
        return true;
    case TMdbValueKind::DateTime:
        key = "t" + mdbdecode::FormatDateTime(v.Dbl);
        return true;
    case TMdbValueKind::Text:
    case TMdbValueKind::Guid:
        key = "t" + accsql::FoldCase(v.Str);
        return true;
    case TMdbValueKind::Blob:
        key = "b" + v.Str;
        return true;
    }
    return false;
}

// Collects every key under which an indexed value could equal `a`. A number gives its number key
// plus a key for its SQLite text form (5 gives the number key of 5 and "t5"). A text gives its
// folded text key, plus a number key when strtod consumes the whole text ("2.5", but not "2.5x" or
// ""). A blob gives its bytes, and NULL gives no key at all. The prefixes differ, so the keys
// never repeat.
std::vector<std::string> ArgumentKeys(sqlite3_value* a) {
    std::vector<std::string> keys;
    switch (sqlite3_value_type(a)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        double d = sqlite3_value_double(a);
        keys.push_back(NumberKey(d));
        // Text rendering on a copy: the argument keeps its type.
        sqlite3_value* copy = sqlite3_value_dup(a);
        if (copy) {
            const unsigned char* t = sqlite3_value_text(copy);
            if (t) keys.push_back("t" + std::string(reinterpret_cast<const char*>(t)));
            sqlite3_value_free(copy);
        }
        break;
    }
    case SQLITE_TEXT: {
        // sqlite3_value_text is called before sqlite3_value_bytes, so the byte count is that of
        // the UTF-8 text just fetched.
        std::string t(reinterpret_cast<const char*>(sqlite3_value_text(a)), size_t(sqlite3_value_bytes(a)));
        keys.push_back("t" + accsql::FoldCase(t));
        char* end = nullptr;
        double d = std::strtod(t.c_str(), &end);
        if (!t.empty() && end && *end == '\0') keys.push_back(NumberKey(d));
        break;
    }
    case SQLITE_BLOB:
        keys.push_back("b" + std::string(static_cast<const char*>(sqlite3_value_blob(a)),
                                         size_t(sqlite3_value_bytes(a))));
        break;
    default:
        break;
    }
    return keys;
}

// Row places by value of one column, built by one scan when a statement
// first asks for equality on it (joins); the file never changes under it.
using TRowIndex = std::unordered_map<std::string, std::vector<TMdbRowPos>>;

class TAccessTable;

// Walks one table either in file order or, after an indexed Filter, through the row positions the
// index lookup matched. FEof, FIndexed, FMatches and FNext hold that walk, and each Filter resets
// them.
class TAccessCursor : public TSqliteVirtualCursor {
public:
    TAccessCursor(TAccessTable& table, std::unique_ptr<TMdbTableReader> reader)
        : FTable(table), FReader(std::move(reader)) {
        // One TMdbValue per column keeps the text or blob that column last produced alive, because
        // Column hands SQLite those bytes without a copy.
        FValues.resize(size_t(FReader->ColumnCount()));
    }
    void Filter(int idxNum, const char*, int argc, sqlite3_value** argv) override;
    // In a scan, the reader's own Next decides the end. In indexed mode, positions that fail to
    // Seek are skipped, and the cursor ends once FNext passes the last match.
    void Next() override {
        if (!FIndexed) {
            FEof = !FReader->Next();
            return;
        }
        FEof = true;
        while (FNext < FMatches.size())
            if (FReader->Seek(FMatches[FNext++])) {
                FEof = false;
                break;
            }
    }
    bool Eof() const override { return FEof; }
    // The row's place in the file: the same row has the same id in every
    // scan (RIGHT and FULL joins find unmatched rows by it).
    std::int64_t RowId() override {
        // The page goes in the high bits and the row slot in the low 16: page 5, row 3 gives 5 <<
        // 16 | 3 = 327683. Next stores row slots in 16 bits, so the two parts never overlap.
        TMdbRowPos p = FReader->Position();
        return std::int64_t(p.Page) << 16 | p.Row;
    }

    void Column(TSqliteResult& result, int col) override {
        // Reading into the column's own FValues slot leaves that slot's Str unchanged until the
        // same column is read again; the static text and blob results below depend on this.
        TMdbValue& v = FValues[size_t(col)];
        FReader->Read(col, v);
        switch (v.Kind) {
        case TMdbValueKind::Null:
            result.SetNull();
            break;
        case TMdbValueKind::Boolean:
            result.SetInt64(v.Int ? -1 : 0); // Access's True is -1
            sqlite3_result_subtype(result.Handle(), accsql::kBooleanSubtype);
            break;
        case TMdbValueKind::Integer:
            result.SetInt64(v.Int);
            break;
        case TMdbValueKind::Single:
            result.SetDouble(mdbdecode::SingleValue(float(v.Dbl)));
            break;
        case TMdbValueKind::Double:
            result.SetDouble(v.Dbl);
            break;
        case TMdbValueKind::Money: {
            // A number when the double carries the exact amount, else exact text.
            // Up to 15 digits it always does (the nearest double of such a
            // decimal reads back as that decimal), so only longer amounts
            // are checked.
            const int64_t exact = int64_t(1) << 53, fifteenDigits = 1000000000000000;
            double d = double(v.Int) / 10000.0;
            // Example: 12.3456 is v.Int 123456, far below 10^15, so it goes out as the double
            // 12.3456. An amount of 16 or more digits but below 2^53 goes out as a double only
            // when its shortest fixed text equals the money text with fraction zeros dropped.
            // Anything at or beyond 2^53 is always exact text.
            if ((v.Int > -fifteenDigits && v.Int < fifteenDigits) ||
                (v.Int > -exact && v.Int < exact &&
                 FixedText(d) == Normalized(mdbdecode::FormatMoney(v.Int)))) {
                result.SetDouble(d);
            } else {
                v.Str = mdbdecode::FormatMoney(v.Int);
                result.SetTextStatic(v.Str);
            }
            break;
        }
        case TMdbValueKind::Decimal:
            // A decimal goes out as a double only when the double's shortest text equals the
            // decimal's own text without trailing zeros. So "2.50" becomes 2.5, but a 20-digit
            // decimal whose double reads back differently stays text.
            if (FixedText(v.Dbl) == Normalized(v.Str))
                result.SetDouble(v.Dbl);
            else
                result.SetTextStatic(v.Str);
            break;
        case TMdbValueKind::DateTime:
            // Cleared first because AppendDateTime appends to the slot's text.
            v.Str.clear();
            mdbdecode::AppendDateTime(v.Str, v.Dbl);
            result.SetTextStatic(v.Str);
            break;
        case TMdbValueKind::Text:
        case TMdbValueKind::Guid:
            result.SetTextStatic(v.Str);
            break;
        case TMdbValueKind::Blob:
            // SQLITE_STATIC, like SetTextStatic above: the bytes stay put in FValues until this
            // column is read again.
            sqlite3_result_blob(result.Handle(), v.Str.data(), int(v.Str.size()), SQLITE_STATIC);
            break;
        }
    }

private:
    TAccessTable& FTable;
    std::unique_ptr<TMdbTableReader> FReader;
    std::vector<TMdbValue> FValues;
    // Stays true until a Filter positions the cursor, so a cursor that was never filtered reports
    // end of data.
    bool FEof = true;
    bool FIndexed = false;
    std::vector<TMdbRowPos> FMatches;
    size_t FNext = 0;
};

// One per virtual table. Holds the Access table name and the per-column row indexes, built on
// demand, that all of its cursors share.
class TAccessTable : public TSqliteVirtualTable {
public:
    TAccessTable(TMdbDatabase& db, std::string name) : FDb(db), FName(std::move(name)) {}
    std::unique_ptr<TSqliteVirtualCursor> OpenCursor() override {
        return std::make_unique<TAccessCursor>(*this, FDb.OpenReader(FName));
    }
    // An equality on a column is served from that column's row index; all
    // else is a full scan, costed by the row count.
    void BestIndex(sqlite3_index_info* info) override {
        // Costs rest on the row count the catalog records, floored at 1 so that log2 below never
        // goes negative.
        double rows = std::max<double>(1.0, double(FDb.Table(FName).RowCount));
        info->idxNum = 0;
        info->estimatedCost = rows;
        info->estimatedRows = sqlite3_int64(rows);
        for (int i = 0; i < info->nConstraint; ++i) {
            const auto& c = info->aConstraint[i];
            if (!c.usable || c.op != SQLITE_INDEX_CONSTRAINT_EQ || c.iColumn < 0) continue;
            // Only the first usable equality on a real column is taken (iColumn >= 0 excludes the
            // rowid). Its value arrives as argv[0], and idxNum holds the column number plus one,
            // with 0 meaning a full scan. With 1000 rows, the indexed plan costs log2(1000)+1,
            // about 11, against 1000 for the scan.
            info->aConstraintUsage[i].argvIndex = 1;
            info->aConstraintUsage[i].omit = 0; // SQLite checks each row again
            info->idxNum = c.iColumn + 1;
            info->estimatedCost = std::log2(rows) + 1.0;
            info->estimatedRows = 10;
            break;
        }
    }
    // Built on first use by a separate reader that scans the whole table, then kept for the
    // table's lifetime. Rows whose value is Null have no key and are left out.
    const TRowIndex& Index(int col) {
        auto& slot = FIndexes[col];
        if (!slot) {
            auto index = std::make_unique<TRowIndex>();
            auto reader = FDb.OpenReader(FName);
            TMdbValue v;
            std::string key;
            while (reader->Next()) {
                reader->Read(col, v);
                if (ValueKey(v, key)) (*index)[key].push_back(reader->Position());
            }
            slot = std::move(index);
        }
        return *slot;
    }
    std::string ReadOnlyMessage() const override {
        return "Table \"" + FName + "\" is read-only: the Access provider does not change Access files";
    }

private:
    TMdbDatabase& FDb;
    std::string FName;
    std::map<int, std::unique_ptr<TRowIndex>> FIndexes;
};

void TAccessCursor::Filter(int idxNum, const char*, int argc, sqlite3_value** argv) {
    // Indexed only when BestIndex chose a column and SQLite passed its value. Otherwise the reader
    // rewinds, and Next loads the first row.
    FIndexed = idxNum > 0 && argc >= 1;
    if (!FIndexed) {
        FReader->Rewind();
        Next();
        return;
    }
    const TRowIndex& index = FTable.Index(idxNum - 1);
    FMatches.clear();
    FNext = 0;
    // Each row sits in exactly one bucket and the argument's keys are distinct, so no position is
    // queued twice. Rows that match only by a looser key are still checked again by SQLite.
    for (const auto& key : ArgumentKeys(argv[0])) {
        auto it = index.find(key);
        if (it != index.end()) FMatches.insert(FMatches.end(), it->second.begin(), it->second.end());
    }
    Next();
}

} // namespace

// argv[2] is the table name given to CREATE VIRTUAL TABLE, and Table throws when the file has no
// such table. The column list built here becomes the declaration SQLite receives, and the virtual
// table keeps info.Name, the file's own spelling.
std::unique_ptr<TSqliteVirtualTable> TAccessModule::Connect(sqlite3*, int argc, const char* const* argv,
                                                            std::string& declaration) {
    if (argc < 3) throw EDacError("Access table name missing");
    const TMdbTableInfo& info = FDb.Table(argv[2]);
    declaration = "CREATE TABLE x(";
    for (size_t i = 0; i < info.Columns.size(); ++i) {
        if (i) declaration += ", ";
        declaration += DacSql::QuoteIdentifier(info.Columns[i].Name) + " " +
                       DeclaredType(AccessColumnType(info.Columns[i]));
    }
    declaration += ")";
    return std::make_unique<TAccessTable>(FDb, info.Name);
}

// Maps a libmdb column type to the field type, SQL name, size, precision and scale the provider
// declares. Text and binary take their length from col.Length, NUMERIC takes the column's
// precision and scale, and any unlisted type is declared as LONGBINARY.
TAccessColumnType AccessColumnType(const TMdbColumnInfo& col) {
    TAccessColumnType t;
    switch (col.Type) {
    case mdbText:
        t = {ftWideString, "VARCHAR", col.Length, 0, 0};
        break;
    case mdbMemo:
        t = {ftWideMemo, "LONGCHAR", 0, 0, 0};
        break;
    case mdbByte:
        t = {ftByte, "BYTE", 0, 3, 0};
        break;
    case mdbInteger:
        t = {ftSmallint, "SMALLINT", 0, 5, 0};
        break;
    case mdbLong:
        // A long column flagged as auto-increment is declared COUNTER, otherwise INTEGER; the
        // complex type below is declared INTEGER too.
        t = col.AutoIncrement ? TAccessColumnType{ftAutoInc, "COUNTER", 0, 10, 0}
                              : TAccessColumnType{ftInteger, "INTEGER", 0, 10, 0};
        break;
    case mdbComplex:
        t = {ftInteger, "INTEGER", 0, 10, 0};
        break;
    case mdbBigInt:
        t = {ftLargeint, "BIGINT", 0, 19, 0};
        break;
    case mdbSingle:
        t = {ftFloat, "REAL", 0, 7, 0};
        break;
    case mdbDouble:
        t = {ftFloat, "DOUBLE", 0, 15, 0};
        break;
    case mdbMoney:
        t = {ftCurrency, "CURRENCY", 0, 19, 4};
        break;
    case mdbNumeric:
        t = {ftFMTBcd, "NUMERIC", 0, col.Precision, col.Scale};
        break;
    case mdbDateTime:
        t = {ftDateTime, "DATETIME", 0, 0, 0};
        break;
    case mdbBoolean:
        t = {ftBoolean, "BIT", 0, 0, 0};
        break;
    case mdbBinary:
        t = {ftVarBytes, "BINARY", col.Length, 0, 0};
        break;
    case mdbOle:
        t = {ftBlob, "LONGBINARY", 0, 0, 0};
        break;
    case mdbGuid:
        t = {ftGuid, "GUID", 38, 0, 0};
        break;
    default:
        t = {ftBlob, "LONGBINARY", 0, 0, 0};
        break;
    }
    return t;
}

} // namespace velmora
