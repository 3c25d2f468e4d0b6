/*
 * Exposes a registered DBF table to SQLite as a virtual table. The declaration helpers turn the
 * table's field descriptions into the "CREATE TABLE VT(...)" text that TDBFModule::Connect hands
 * to SQLite. BestIndex writes the usable conditions into idxStr as "column:operator;" pairs, and
 * the cursor's Filter reads them back to build a row-identifier lookup or a TDBFData filter. Every
 * cursor of a table shares the single position of its TDBFData. FPositionOwner records which
 * cursor last moved it, and Reclaim replays a scan when another cursor took it over. Update,
 * Begin, Sync, Commit and Rollback pass changes and statement boundaries on to the table's data
 * and file.
 */
#include "dbf/sql/DBFVirtualTable.h"

#include "core/TextUtils.h"
#include "dac/DacSqlText.h"
#include "dbf/io/DBFError.h"
#include "dbf/sql/DBFColumnReader.h"
#include "dbf/sql/VirtualConnection.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace velmora {

// ---------------------------------------------------------------- declaration

std::string DBFSqlTypeName(const TVirtualFieldDesc& f) {
    // Each data kind maps to one SQL type name. A double with decimals reads as NUMERIC and one
    // without as FLOAT.
    switch (f.DataKind) {
    case dkFixedText:
        return "CHAR";
    case dkVarText:
        return "VARCHAR";
    case dkMemo:
        return "TEXT";
    case dkInt32:
        return "INTEGER";
    case dkInt64:
        return "BIGINT";
    case dkDouble:
        return f.Scale != 0 ? "NUMERIC" : "FLOAT";
    case dkCurrency:
        return "MONEY";
    case dkDate:
        return "DATE";
    case dkDateTime:
        return "DATETIME";
    case dkBoolean:
        return "BOOLEAN";
    case dkVarBytes:
        return "VARBYTES";
    case dkBlob:
        return "BLOB";
    }
    // Reached only by a kind outside the enumeration, which then reads as a blob.
    return "BLOB";
}

std::string DBFSqlDeclType(const TVirtualFieldDesc& f) {
    std::string t = DBFSqlTypeName(f);
    switch (f.DataKind) {
    case dkFixedText:
    case dkVarText:
    case dkVarBytes:
        // A zero length adds nothing, so a CHAR field with no length is declared as plain "CHAR".
        if (f.Length > 0) t += "(" + std::to_string(f.Length) + ")";
        break;
    case dkDouble:
        // Binary doubles (B, O) have no length of their own.
        if (f.Length > 0) t += "(" + std::to_string(f.Length) + ", " + std::to_string(f.Scale) + ")";
        break;
    default:
        break;
    }
    return t;
}

// Key columns are collected first because their count decides where PRIMARY KEY goes: inline after
// the single key column, or as a table constraint after the last column.
std::string DBFTableDeclaration(const std::vector<TVirtualFieldDesc>& fields) {
    std::vector<std::string> keys;
    for (auto& f : fields)
        if (f.IsKey) keys.push_back(DacSql::QuoteIdentifier(f.Name));
    std::string d = "CREATE TABLE VT(";
    for (size_t i = 0; i < fields.size(); ++i) {
        const TVirtualFieldDesc& f = fields[i];
        if (i) d += ", ";
        d += DacSql::QuoteIdentifier(f.Name);
        d += ' ';
        if (f.Hidden) d += "HIDDEN ";
        d += DBFSqlDeclType(f);
        if (f.IsKey && keys.size() == 1) d += " PRIMARY KEY";
    }
    // With key columns A and B the declaration ends with ", PRIMARY KEY(A, B))", using the quoted
    // names.
    if (keys.size() > 1) {
        d += ", PRIMARY KEY(";
        for (size_t i = 0; i < keys.size(); ++i)
            d += (i ? ", " : "") + keys[i];
        d += ")";
    }
    d += ")";
    return d;
}

// ---------------------------------------------------------------- values

namespace {

// Used for the values of search conditions, which are copied once per Filter call.
TVirtualValue FromSqlite(sqlite3_value* v) {
    TSqliteValue x(v);
    switch (x.Type()) {
    case SQLITE_INTEGER:
        return TVirtualValue::Integer(x.AsInt64());
    case SQLITE_FLOAT:
        return TVirtualValue::Float(x.AsDouble());
    case SQLITE_TEXT:
        return TVirtualValue::FromText(std::string(x.AsText()));
    case SQLITE_BLOB:
        return TVirtualValue::Blob(std::string(x.AsBlob()));
    default:
        return TVirtualValue::Null();
    }
}

// Same as FromSqlite, reusing the text buffer of `out`.
void AssignFromSqlite(TVirtualValue& out, sqlite3_value* v) {
    TSqliteValue x(v);
    switch (x.Type()) {
    case SQLITE_INTEGER:
        out.ValueType = vtInteger;
        out.IntValue = x.AsInt64();
        break;
    case SQLITE_FLOAT:
        out.ValueType = vtFloat;
        out.FloatValue = x.AsDouble();
        break;
    // The text bytes are copied with their byte count, so embedded zero bytes survive and a null
    // pointer (empty text) gives an empty string.
    case SQLITE_TEXT: {
        // Read through the blob accessor: the bytes are the same, and text
        // bound without its terminator is not copied once more to add one.
        const void* p = sqlite3_value_blob(v);
        out.ValueType = vtText;
        out.Text.assign(p ? static_cast<const char*>(p) : "", static_cast<size_t>(sqlite3_value_bytes(v)));
        break;
    }
    case SQLITE_BLOB:
        out.ValueType = vtBlob;
        // Blobs are stored in the same Text member as text; only ValueType tells them apart.
        out.Text.assign(x.AsBlob());
        break;
    default:
        out.ValueType = vtNull;
        break;
    }
}

// These codes match the comparison codes documented on TVirtualConstraint. -1 marks an operator
// that BestIndex does not offer to the scan.
int OperatorCode(unsigned char op) {
    switch (op) {
    case SQLITE_INDEX_CONSTRAINT_EQ:
        return 0;
    case SQLITE_INDEX_CONSTRAINT_GT:
        return 1;
    case SQLITE_INDEX_CONSTRAINT_LT:
        return 2;
    case SQLITE_INDEX_CONSTRAINT_GE:
        return 3;
    case SQLITE_INDEX_CONSTRAINT_LE:
        return 4;
    case SQLITE_INDEX_CONSTRAINT_MATCH:
        return 21;
    case SQLITE_INDEX_CONSTRAINT_LIKE:
        return 13;
    case SQLITE_INDEX_CONSTRAINT_GLOB:
        return 22;
    case SQLITE_INDEX_CONSTRAINT_REGEXP:
        return 23;
    default:
        return -1;
    }
}

// Only the five plain comparisons become filter conditions; every other code, LIKE included, maps
// to coOther.
TDBFCompareOp CompareOp(int code) {
    switch (code) {
    case 0:
        return coEqual;
    case 1:
        return coGreater;
    case 2:
        return coLess;
    case 3:
        return coGreaterEqual;
    case 4:
        return coLessEqual;
    default:
        return coOther;
    }
}

} // namespace

// ---------------------------------------------------------------- table

TSQLiteVirtualTable::TSQLiteVirtualTable(std::string tableName, TDBFData* data,
                                         std::vector<TVirtualFieldDesc> fields)
    : FTableName(std::move(tableName)), FData(data), FFields(std::move(fields)) {
    // Visual FoxPro keeps nulls in a bit mask; its C, N, F and L columns read
    // like everybody's once the bit is clear.
    FFastColumns = true;
    // FFastColumns is set for every table. FFoxProNulls depends on the file's format and is passed
    // to the column reader on every Column call.
    FFoxProNulls = UsesFoxProNulls(*data);
}

// Cost example: an equality on column 2 (not a key) plus an equality on the row identifier gives
// the plan "2:0;-1:0;" and a cost of 10 + 1 = 11.
void TSQLiteVirtualTable::BestIndex(sqlite3_index_info* info) {
    // The plan travels in idxStr ("column:operator;..."), so plans of
    // different statements never share state.
    std::string plan;
    int args = 0;
    double cost = 0;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        int op = OperatorCode(c.op);
        // Unusable constraints and operators without a code get no argvIndex, so Filter receives
        // no value for them.
        if (!c.usable || op < 0) continue;
        // Numbered in a row: SQLite rejects gaps in the argument numbers.
        info->aConstraintUsage[i].argvIndex = ++args;
        info->aConstraintUsage[i].omit = 0; // SQLite checks every condition again
        plan += std::to_string(c.iColumn) + ":" + std::to_string(op) + ";";
        if (c.iColumn < 0)
            cost += 1;
        else if (c.iColumn < static_cast<int>(FFields.size()) &&
                 (FFields[c.iColumn].IsKey || FFields[c.iColumn].IsAutoIncrement))
            cost += 5;
        else
            cost += 10;
    }
    // A full scan costs ten per column: a table with 4 fields costs 40, and a table without fields
    // still costs 10.
    if (args == 0) cost = 10.0 * static_cast<double>(std::max<size_t>(FFields.size(), 1));
    info->idxNum = args;
    // SQLite frees the string itself because needToFreeIdxStr is set, so sqlite3_mprintf is
    // required here. Without arguments both stay empty.
    info->idxStr = args ? sqlite3_mprintf("%s", plan.c_str()) : nullptr;
    info->needToFreeIdxStr = args ? 1 : 0;
    info->estimatedCost = cost;
    FOrderBy.clear();
    // Stored as signed 1-based numbers so that column 0 can carry a direction: column 0 descending
    // gives -1 and column 2 ascending gives 3.
    for (int i = 0; i < info->nOrderBy; ++i)
        FOrderBy.push_back((info->aOrderBy[i].iColumn + 1) * (info->aOrderBy[i].desc ? -1 : 1));
    // The rows are not delivered in the requested order, so SQLite sorts them itself.
    info->orderByConsumed = 0;
}

std::unique_ptr<TSqliteVirtualCursor> TSQLiteVirtualTable::OpenCursor() {
    return std::make_unique<TSQLiteVirtualTableCursor>(this);
}

// SQLite passes the old row identifier in argv[0] and the new one in argv[1], followed by the
// column values. A single argument means a delete. argv[1] is not read here, since the record
// number comes from the data.
void TSQLiteVirtualTable::Update(int argc, sqlite3_value** argv, std::int64_t* newRowId) {
    if (argc < 1) throw ESqliteVTabError(SQLITE_MISUSE, "Update of " + FTableName + " without arguments");
    bool hasOld = sqlite3_value_type(argv[0]) != SQLITE_NULL;
    if (hasOld) {
        // The row identifier is the 1-based record number (the bookmark), so it must lie between 1
        // and the record count.
        int b = static_cast<int>(sqlite3_value_int64(argv[0]));
        if (b < 1 || b > FData->GetRecordCount())
            DbfRaise("Record %d not found in %s", b, FTableName.c_str());
        FData->GotoBookmark(b);
    }
    // The delete applies to the record that GotoBookmark just positioned.
    if (argc == 1) {
        FData->DeleteRecord();
        return;
    }
    std::vector<TVirtualValue>& values = FValues; // kept: its text buffers are reused row after row
    values.resize(static_cast<size_t>(argc - 2));
    for (int i = 2; i < argc; ++i)
        AssignFromSqlite(values[static_cast<size_t>(i - 2)], argv[i]);
    // An edit rewrites the positioned record. An insert reports the new record's bookmark to
    // SQLite as its row identifier.
    if (hasOld) {
        FData->EditRecord(values);
    } else {
        FData->InsertRecord(values);
        if (newRowId) *newRowId = FData->GetBookmark();
    }
}

// No cursor may count as the position owner once the data is closed.
void TSQLiteVirtualTable::Destroy() {
    FPositionOwner = nullptr;
    FData->Close();
}

// A statement boundary is opened only while the data is active; on a closed table the transaction
// calls do nothing.
void TSQLiteVirtualTable::Begin() {
    if (FData->Active()) FData->File()->BeginStatement();
}

void TSQLiteVirtualTable::Sync() {
    if (FData->Active() && !FData->InTransaction()) FData->File()->Commit();
}

// The statement is ended first. The file is committed only outside a connection transaction,
// because inside one the connection's commit writes it.
void TSQLiteVirtualTable::Commit() {
    if (!FData->Active()) return;
    FData->File()->EndStatement();
    if (!FData->InTransaction()) FData->File()->Commit();
}

void TSQLiteVirtualTable::Rollback() {
    if (FData->Active()) FData->File()->RollbackStatement();
}

// ---------------------------------------------------------------- cursor

TSQLiteVirtualTableCursor::~TSQLiteVirtualTableCursor() {
    // Without this the table would keep a dangling owner pointer, and Reclaim on another cursor
    // would compare against freed memory.
    if (FTable->FPositionOwner == this) FTable->FPositionOwner = nullptr;
}

// Filter resets the state of any previous scan. It then rebuilds the conditions from idxStr
// together with the values SQLite supplies in the order of their argvIndex.
void TSQLiteVirtualTableCursor::Filter(int idxNum, const char* idxStr, int argc, sqlite3_value** argv) {
    FConstraints.clear();
    FFilter.clear();
    FSingleRow = false;
    int rowId = 0;
    const char* p = idxStr ? idxStr : "";
    // The loop stops at whichever of idxNum, argc or the end of the plan string comes first, so a
    // short plan string cannot read past the supplied values.
    for (int k = 0; k < idxNum && k < argc && *p; ++k) {
        TVirtualConstraint c;
        // strtol advances p past each number. For example "3:1;" gives column 3 and operator 1,
        // which becomes a greater-than filter.
        c.ColumnIndex = static_cast<int>(std::strtol(p, const_cast<char**>(&p), 10));
        if (*p == ':') ++p;
        c.Operator = static_cast<int>(std::strtol(p, const_cast<char**>(&p), 10));
        if (*p == ';') ++p;
        c.Value = FromSqlite(argv[k]);
        if (c.ColumnIndex < 0) {
            // A row identifier asked for by equality is one record.
            if (c.Operator == 0 && !FSingleRow && c.Value.ValueType == vtInteger) {
                FSingleRow = true;
                // A row identifier outside 1 to INT32_MAX becomes 0, which the range check below
                // turns into an empty result.
                rowId = c.Value.IntValue > 0 && c.Value.IntValue <= INT32_MAX
                            ? static_cast<int>(c.Value.IntValue)
                            : 0;
            }
        } else {
            TDBFCompareOp op = CompareOp(c.Operator);
            // LIKE, GLOB, REGEXP and MATCH exclude nothing here: SQLite checks them.
            if (op != coOther) FFilter.push_back({c.ColumnIndex, op, c.Value});
        }
        FConstraints.push_back(std::move(c));
    }
    TDBFData* data = FTable->Data();
    FTable->FPositionOwner = this;
    if (FSingleRow) {
        FBookmark = -1;
        if (rowId >= 1 && rowId <= data->GetRecordCount()) {
            data->GotoBookmark(rowId);
            // A record marked deleted counts as absent, so the cursor is at its end immediately.
            if (!data->File()->GetRecordDeleted()) FBookmark = rowId;
        }
        return;
    }
    // The filter conditions go to the data, which positions on the first matching record; an empty
    // result shows up as Eof.
    data->Open(FFilter);
    FBookmark = data->Eof() ? -1 : data->GetBookmark();
}

void TSQLiteVirtualTableCursor::Reclaim() {
    TDBFData* data = FTable->Data();
    // The replay reopens the same filter and steps forward until it reaches this cursor's
    // bookmark. If that record is gone, the scan ends at Eof.
    if (FTable->FPositionOwner != this) {
        // Another scan of the same table ran in between (a self-join, a
        // sub-query): replay this scan up to its row.
        FTable->FPositionOwner = this;
        data->Open(FFilter);
        while (!data->Eof() && data->GetBookmark() != FBookmark)
            data->Next();
        return;
    }
    // Bookmarks are 1-based and the file's record number is 0-based, so bookmark 5 is record 4.
    if (data->File()->RecNo() != FBookmark - 1) data->File()->SetRecno(FBookmark - 1);
}

void TSQLiteVirtualTableCursor::Next() {
    if (FBookmark == -1) return;
    // A row-identifier lookup has at most one row, so the step after it ends the scan.
    if (FSingleRow) {
        FBookmark = -1;
        return;
    }
    Reclaim();
    TDBFData* data = FTable->Data();
    data->Next();
    FBookmark = data->Eof() ? -1 : data->GetBookmark();
}

void TSQLiteVirtualTableCursor::Column(TSqliteResult& result, int col) {
    TDBFData* data = FTable->Data();
    const auto& fields = FTable->Fields();
    // The position check comes after this bounds check, so an out-of-range column reads as null
    // even when the cursor is at its end.
    if (col < 0 || col >= static_cast<int>(fields.size()) || col >= data->File()->FieldCount()) {
        result.SetNull(); // the "_id" column of a table without columns
        return;
    }
    if (FBookmark == -1) return result.SetNull();
    // Moves only when a change or another cursor has moved the file, so reading several columns of
    // one row repositions at most once.
    if (data->File()->RecNo() != FBookmark - 1) data->GotoBookmark(FBookmark);
    TSqliteResultSink sink(result);
    ReadDBFColumn(*data, fields, col, FTable->FastColumns(), FTable->FoxProNulls(), sink);
}

// ---------------------------------------------------------------- module

std::unique_ptr<TSqliteVirtualTable> TDBFModule::Connect(sqlite3*, int argc, const char* const* argv,
                                                         std::string& declaration) {
    // SQLite passes the module name, the database name and the table name as the first three
    // arguments. The table name is the one given to CREATE VIRTUAL TABLE.
    std::string name = argc > 2 && argv[2] ? argv[2] : "";
    TRegisteredTable* t = FOwner.FindTable(name);
    if (!t) DbfRaise("Table %s is not found", name.c_str());
    std::vector<TVirtualFieldDesc> fields = t->Data->DescribeFields();
    // SQLite cannot declare a table without columns, so one integer "_id" column is declared. The
    // field list is then emptied, which makes Column return null for it.
    if (fields.empty()) {
        TVirtualFieldDesc id;
        id.Name = "_id";
        id.DataKind = dkInt32;
        id.DbfType = dbfInteger;
        fields.push_back(id);
        declaration = DBFTableDeclaration(fields);
        fields.clear();
    } else {
        declaration = DBFTableDeclaration(fields);
    }
    return std::make_unique<TSQLiteVirtualTable>(t->Name, t->Data.get(), std::move(fields));
}

} // namespace velmora
