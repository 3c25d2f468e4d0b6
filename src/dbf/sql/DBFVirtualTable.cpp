#include "dbf/sql/DBFVirtualTable.h"

#include "core/TextUtils.h"
#include "dac/DacSqlText.h"
#include "dbf/io/DBFError.h"
#include "dbf/sql/VirtualConnection.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace velmora {

// ---------------------------------------------------------------- declaration

std::string DBFSqlTypeName(const TVirtualFieldDesc& f) {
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
    return "BLOB";
}

std::string DBFSqlDeclType(const TVirtualFieldDesc& f) {
    std::string t = DBFSqlTypeName(f);
    switch (f.DataKind) {
    case dkFixedText:
    case dkVarText:
    case dkVarBytes:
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
        out.Text.assign(x.AsBlob());
        break;
    default:
        out.ValueType = vtNull;
        break;
    }
}

// Number text of N/F columns as SQLite numbers; other text stays text.
void SetNumberText(TSqliteResult& r, std::string text, bool integral) {
    std::replace(text.begin(), text.end(), ',', '.'); // a locale's decimal comma
    const char* b = text.data();
    const char* e = b + text.size();
    while (b < e && *b == ' ')
        ++b;
    if (*b == '+') ++b;
    if (integral) {
        int64_t i = 0;
        auto [p, ec] = std::from_chars(b, e, i);
        if (ec == std::errc() && p == e) return r.SetInt64(i);
    }
    double d = 0;
    auto [p, ec] = std::from_chars(b, e, d);
    if (ec == std::errc() && p == e) return r.SetDouble(d);
    r.SetText(text);
}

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
    FFoxProNulls = data->File()->DBFFormat() == dfVisualFoxPro;
}

void TSQLiteVirtualTable::BestIndex(sqlite3_index_info* info) {
    // The plan travels in idxStr ("column:operator;..."), so plans of
    // different statements never share state.
    std::string plan;
    int args = 0;
    double cost = 0;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        int op = OperatorCode(c.op);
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
    if (args == 0) cost = 10.0 * static_cast<double>(std::max<size_t>(FFields.size(), 1));
    info->idxNum = args;
    info->idxStr = args ? sqlite3_mprintf("%s", plan.c_str()) : nullptr;
    info->needToFreeIdxStr = args ? 1 : 0;
    info->estimatedCost = cost;
    FOrderBy.clear();
    for (int i = 0; i < info->nOrderBy; ++i)
        FOrderBy.push_back((info->aOrderBy[i].iColumn + 1) * (info->aOrderBy[i].desc ? -1 : 1));
    info->orderByConsumed = 0;
}

std::unique_ptr<TSqliteVirtualCursor> TSQLiteVirtualTable::OpenCursor() {
    return std::make_unique<TSQLiteVirtualTableCursor>(this);
}

void TSQLiteVirtualTable::Update(int argc, sqlite3_value** argv, std::int64_t* newRowId) {
    if (argc < 1) throw ESqliteVTabError(SQLITE_MISUSE, "Update of " + FTableName + " without arguments");
    bool hasOld = sqlite3_value_type(argv[0]) != SQLITE_NULL;
    if (hasOld) {
        int b = static_cast<int>(sqlite3_value_int64(argv[0]));
        if (b < 1 || b > FData->GetRecordCount())
            DbfRaise("Record %d not found in %s", b, FTableName.c_str());
        FData->GotoBookmark(b);
    }
    if (argc == 1) {
        FData->DeleteRecord();
        return;
    }
    std::vector<TVirtualValue>& values = FValues; // kept: its text buffers are reused row after row
    values.resize(static_cast<size_t>(argc - 2));
    for (int i = 2; i < argc; ++i)
        AssignFromSqlite(values[static_cast<size_t>(i - 2)], argv[i]);
    if (hasOld) {
        FData->EditRecord(values);
    } else {
        FData->InsertRecord(values);
        if (newRowId) *newRowId = FData->GetBookmark();
    }
}

void TSQLiteVirtualTable::Destroy() {
    FPositionOwner = nullptr;
    FData->Close();
}

void TSQLiteVirtualTable::Begin() {
    if (FData->Active()) FData->File()->BeginStatement();
}

void TSQLiteVirtualTable::Sync() {
    if (FData->Active() && !FData->InTransaction()) FData->File()->Commit();
}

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
    if (FTable->FPositionOwner == this) FTable->FPositionOwner = nullptr;
}

void TSQLiteVirtualTableCursor::Filter(int idxNum, const char* idxStr, int argc, sqlite3_value** argv) {
    FConstraints.clear();
    FFilter.clear();
    FSingleRow = false;
    int rowId = 0;
    const char* p = idxStr ? idxStr : "";
    for (int k = 0; k < idxNum && k < argc && *p; ++k) {
        TVirtualConstraint c;
        c.ColumnIndex = static_cast<int>(std::strtol(p, const_cast<char**>(&p), 10));
        if (*p == ':') ++p;
        c.Operator = static_cast<int>(std::strtol(p, const_cast<char**>(&p), 10));
        if (*p == ';') ++p;
        c.Value = FromSqlite(argv[k]);
        if (c.ColumnIndex < 0) {
            // A row identifier asked for by equality is one record.
            if (c.Operator == 0 && !FSingleRow && c.Value.ValueType == vtInteger) {
                FSingleRow = true;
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
            if (!data->File()->GetRecordDeleted()) FBookmark = rowId;
        }
        return;
    }
    data->Open(FFilter);
    FBookmark = data->Eof() ? -1 : data->GetBookmark();
}

void TSQLiteVirtualTableCursor::Reclaim() {
    TDBFData* data = FTable->Data();
    if (FTable->FPositionOwner != this) {
        // Another scan of the same table ran in between (a self-join, a
        // sub-query): replay this scan up to its row.
        FTable->FPositionOwner = this;
        data->Open(FFilter);
        while (!data->Eof() && data->GetBookmark() != FBookmark)
            data->Next();
        return;
    }
    if (data->File()->RecNo() != FBookmark - 1) data->File()->SetRecno(FBookmark - 1);
}

void TSQLiteVirtualTableCursor::Next() {
    if (FBookmark == -1) return;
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
    if (col < 0 || col >= static_cast<int>(fields.size()) || col >= data->File()->FieldCount()) {
        result.SetNull(); // the "_id" column of a table without columns
        return;
    }
    if (FBookmark == -1) return result.SetNull();
    if (data->File()->RecNo() != FBookmark - 1) data->GotoBookmark(FBookmark);
    if (FTable->FastColumns() && ColumnFromRecord(result, col)) return;
    TVirtualValue v = data->GetFieldValue(col);
    const TVirtualFieldDesc& f = fields[static_cast<size_t>(col)];
    switch (v.ValueType) {
    case vtNull:
        result.SetNull();
        break;
    case vtInteger:
        result.SetInt64(v.IntValue);
        break;
    case vtBoolean:
        result.SetInt64(v.IntValue ? 1 : 0);
        break;
    case vtFloat:
        result.SetDouble(v.FloatValue);
        break;
    case vtCurrency:
        result.SetDouble(static_cast<double>(v.IntValue) / 10000.0);
        break;
    case vtDate:
        result.SetText(FormatDate(v.FloatValue));
        break;
    case vtDateTime:
        result.SetText(FormatDateTime(v.FloatValue));
        break;
    case vtBlob:
        result.SetBlob(v.Text);
        break;
    case vtText:
        switch (f.DataKind) {
        case dkInt32:
        case dkInt64:
            SetNumberText(result, std::move(v.Text), true);
            break;
        case dkDouble:
        case dkCurrency:
            SetNumberText(result, std::move(v.Text), false);
            break;
        default:
            result.SetText(v.Text);
            break;
        }
        break;
    default:
        result.SetText(v.AsText());
        break;
    }
}

namespace {

bool IsLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DigitsAt(const char* p, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

} // namespace

bool TSQLiteVirtualTableCursor::ColumnFromRecord(TSqliteResult& result, int col) {
    // The common dBase types straight from the record bytes, with the same
    // results as the table's own value reading; anything unusual (text
    // outside ASCII that needs the code page, number text that does not
    // parse, odd dates) goes the long way.
    TDBFDBase* file = FTable->Data()->File();
    const TDBFFieldInfo& fi = file->Field(col);
    const std::string& rec = file->RecordBuffer();
    if (fi.Offset < 0 || fi.Length <= 0 || static_cast<size_t>(fi.Offset + fi.Length) > rec.size())
        return false;
    const char* p = rec.data() + fi.Offset;
    int n = fi.Length;
    // Visual FoxPro says null with its null-flag bits; blanks are values there.
    const bool foxPro = FTable->FoxProNulls();
    if (foxPro) {
        switch (fi.Type) {
        case 'C':
        case 'N':
        case 'F':
        case 'D':
        case 'L':
            break;
        default:
            return false;
        }
        if (file->GetFieldNull(col)) {
            result.SetNull();
            return true;
        }
    }
    switch (fi.Type) {
    case 'C': {
        while (n > 0 && p[n - 1] == ' ')
            --n;
        if (n == 0) {
            if (foxPro)
                result.SetText(std::string_view());
            else
                result.SetNull();
            return true;
        }
        for (int i = 0; i < n; ++i)
            if (static_cast<unsigned char>(p[i]) >= 0x80) return false;
        result.SetText(std::string_view(p, static_cast<size_t>(n)));
        return true;
    }
    case 'N':
    case 'F': {
        if (p[n - 1] == ' ') {
            if (foxPro) return false;
            result.SetNull();
            return true;
        }
        const char* b = p;
        const char* e = p + n;
        while (b < e && *b == ' ')
            ++b;
        if (b < e && *b == '+') ++b;
        if (fi.Decimals == 0) {
            int64_t i = 0;
            auto [q, ec] = std::from_chars(b, e, i);
            if (ec == std::errc() && q == e) {
                result.SetInt64(i);
                return true;
            }
        }
        double d = 0;
        auto [q, ec] = std::from_chars(b, e, d);
        if (ec != std::errc() || q != e) return false;
        result.SetDouble(d);
        return true;
    }
    case 'D': {
        if (n != 8) return false;
        if (p[0] == ' ') {
            if (foxPro) return false;
            result.SetNull();
            return true;
        }
        int y = DigitsAt(p, 4), m = DigitsAt(p + 4, 2), d = DigitsAt(p + 6, 2);
        static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        if (y < 1 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1] + (m == 2 && IsLeapYear(y) ? 1 : 0))
            return false;
        char text[10] = {p[0], p[1], p[2], p[3], '-', p[4], p[5], '-', p[6], p[7]};
        result.SetText(std::string_view(text, 10));
        return true;
    }
    case 'L':
        switch (p[0]) {
        case 'T':
        case 't':
        case 'Y':
        case 'y':
            result.SetInt64(1);
            break;
        case 'F':
        case 'f':
        case 'N':
        case 'n':
            result.SetInt64(0);
            break;
        default:
            result.SetNull();
            break;
        }
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------- module

std::unique_ptr<TSqliteVirtualTable> TDBFModule::Connect(sqlite3*, int argc, const char* const* argv,
                                                         std::string& declaration) {
    std::string name = argc > 2 && argv[2] ? argv[2] : "";
    TRegisteredTable* t = FOwner.FindTable(name);
    if (!t) DbfRaise("Table %s is not found", name.c_str());
    std::vector<TVirtualFieldDesc> fields = t->Data->DescribeFields();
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
