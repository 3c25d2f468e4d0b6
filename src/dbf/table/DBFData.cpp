/*
 * Wraps one DBF table for the SQL gateway's cursor: it opens the table lazily, filters rows, and
 * passes edits and the connection's transaction on to the table object. Open stores the filter,
 * resets the indexed-search state and calls Next. Next either walks candidate record numbers taken
 * from plain MDX or CDX index tags, or scans records one by one. Either way, every row is checked
 * again by Matches, so the index only narrows the candidates. Bookmarks are record numbers counted
 * from 1, one above the table's 0-based RecNo.
 */
#include "dbf/table/DBFData.h"

#include "core/TextUtils.h"
#include "dbf/index/IndexTree.h"
#include "dbf/io/DBFError.h"
#include "dbf/table/DBFEngine.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace velmora {

TDBFData::TDBFData(const std::string& database, TDBFFormat dbfFormat, const std::string& tableName,
                   int codePage)
    : FDatabase(database), FTableName(tableName) {
    // The flavour read from an existing file wins over dbfFormat; dbfFormat is used only when the
    // file is absent.
    TDBFFormat format = DetectDBFFormat(DBFTablePath(database, tableName), dbfFormat);
    FFile = NewDBFTable(format, database, tableName);
    FFile->SetCodePage(codePage);
}

TDBFData::~TDBFData() = default;

void TDBFData::EnsureOpen() {
    // Opens only when the table is not already active, and raises on failure, so code after
    // EnsureOpen can rely on an active table.
    if (!FFile->Active() && !FFile->Open()) DbfRaise("Cannot open %s", FFile->FileName().c_str());
}

std::vector<TVirtualFieldDesc> TDBFData::DescribeFields() {
    EnsureOpen();
    std::vector<TVirtualFieldDesc> list;
    for (int i = 0; i < FFile->FieldCount(); ++i)
        list.push_back(FFile->DescribeField(i));
    return list;
}

double TDBFData::PrepareConstraints(const std::vector<int>& fieldNos) {
    EnsureOpen();
    // With no conditions the cost is 10 per column, so 8 columns give 80. Otherwise a condition on
    // the row identifier and one on a plain column give 1 + 10 = 11.
    if (fieldNos.empty()) return 10.0 * FFile->FieldCount();
    double cost = 0;
    for (int f : fieldNos) {
        if (f < 0 || f >= FFile->FieldCount())
            cost += 1;
        else if (FFile->GetFieldIsKey(f) || FFile->DescribeField(f).IsAutoIncrement)
            cost += 5;
        else
            cost += 10;
    }
    return cost;
}

void TDBFData::Open(const std::vector<TDBFFilterCondition>& filter) {
    EnsureOpen();
    FFilter = filter;
    // Every part of the indexed state must be reset here, because Next builds the candidate lists
    // only once after each Open.
    FIndexedSearchInitialized = false;
    FIndexedSearchRecNoLists.clear();
    FIndexedSearchIndex = 0;
    FFirstValidKey = -1;
    FValidKeysFound = 0;
    FFile->SetRecno(-1);
    FEof = false;
    Next();
}

void TDBFData::Close() {
    FFile->Close();
    FEof = true;
}

void TDBFData::GotoBookmark(int bookmark) {
    // A bookmark of -1 leaves the position unchanged.
    if (bookmark == -1) return;
    EnsureOpen();
    // Bookmarks count from 1 and the table's record numbers from 0.
    FFile->SetRecno(bookmark - 1);
    FFile->ReadRecord();
}

int TDBFData::GetRecordCount() {
    EnsureOpen();
    return FFile->GetRecordCount();
}

void TDBFData::InsertRecord(const std::vector<TVirtualValue>& values) {
    EnsureOpen();
    FFile->InsertRecord(values);
}

void TDBFData::EditRecord(const std::vector<TVirtualValue>& values) {
    EnsureOpen();
    FFile->EditRecord(values);
}

void TDBFData::DeleteRecord() {
    EnsureOpen();
    FFile->SetRecordDeleted(true);
}

void TDBFData::StartTransactionNoSQLite() {
    EnsureOpen();
    FFile->StartTransaction();
}

void TDBFData::CommitNoSQLite() {
    // An inactive table has no transaction to end, so Commit does nothing then.
    if (FFile->Active()) FFile->EndTransaction();
}

void TDBFData::RollbackNoSQLite() {
    if (!FFile->Active()) return;
    // Only an open transaction is undone, but its data is cleared and the transaction ended either
    // way.
    if (FFile->InTransaction()) FFile->RollbackTransaction();
    FFile->ClearTransactionData();
    FFile->EndTransaction();
}

bool TDBFData::Next() {
    if (FEof) return false;
    bool found = false;
    if (FUseIndexedSearch && !FFilter.empty() && FFile->IndexFile() &&
        (FFile->IndexFileType() == itMDX || FFile->IndexFileType() == itCDX)) {
        // The candidate lists are built on the first Next after Open and reused by later calls.
        if (!FIndexedSearchInitialized) {
            try {
                InitIndexedSearch();
            } catch (const EDBFIndexDamaged& e) {
                // The table goes on without the damaged index: a scan.
                FFile->IndexFailure(e);
                // With the lists dropped and no driving condition, this call and later ones fall
                // through to the sequential scan. The initialized flag stays set, so the damaged
                // index is not tried again.
                FIndexedSearchRecNoLists.clear();
                FFirstValidKey = -1;
            }
        }
        // This is -1 when no condition produced a candidate list, or after the index path has
        // failed.
        if (FFirstValidKey >= 0) {
            found = NextIndexed();
            FEof = !found;
            return found;
        }
    }
    // The scan goes on from the table's current position.
    found = NextSequential();
    FEof = !found;
    return found;
}

namespace {

// A tag whose key is column fieldNo as it stands (no function applied), or
// -1. A tag of another expression orders its keys differently and could
// miss rows.
int PlainTagOf(TDBFIndexFile* index, int fieldNo, const std::string& fieldName) {
    TDBFIndexTree* tree = index->Tree();
    auto plain = [&](int idx) {
        return idx >= 0 && index->GetIndexIsValid(idx) && index->GetIndexKeyFieldNo(idx) == fieldNo &&
               (!tree || tree->GetIndexExpression(idx).DbfExpression == deNONE);
    };
    // The tag named like the column is tried first, then any plain tag in index order.
    int named = index->GetIndexNo(fieldName);
    if (plain(named)) return named;
    for (int idx = 0; idx < index->GetIndexCount(); ++idx)
        if (plain(idx)) return idx;
    return -1;
}

} // namespace

void TDBFData::InitIndexedSearch() {
    FIndexedSearchInitialized = true;
    TDBFIndexFile* index = FFile->IndexFile();
    // List k belongs to FFilter[k]; conditions skipped below keep Valid false and do not restrict
    // the candidates.
    FIndexedSearchRecNoLists.assign(FFilter.size(), {});
    for (size_t k = 0; k < FFilter.size(); ++k) {
        const TDBFFilterCondition& c = FFilter[k];
        // Not-equal gains nothing from an index and would lose rows whose
        // value only shares the cut key.
        if (c.Op == coOther || c.Op == coNotEqual || c.Value.IsNull() || c.FieldNo < 0 ||
            c.FieldNo >= FFile->FieldCount())
            continue;
        int idx = PlainTagOf(index, c.FieldNo, FFile->GetFieldName(c.FieldNo));
        if (idx < 0) continue;
        std::string key;
        if (!FFile->GetIndexKeyData(c.Value, c.FieldNo, key, idx)) continue;
        // A key is the value cut and rounded to the tag's key: the candidates
        // take the cut key inclusively, and every record is checked again.
        TDBFCompareOp op = c.Op == coLess ? coLessEqual : c.Op == coGreater ? coGreaterEqual : c.Op;
        auto& list = FIndexedSearchRecNoLists[k].RecNos;
        index->FillCandidates(idx, op, key, list);
        FIndexedSearchRecNoLists[k].Valid = true;
        ++FValidKeysFound;
        // The first usable condition drives the walk in FillCandidates order, so its list stays
        // unsorted. The other lists are sorted for binary_search.
        if (FFirstValidKey < 0)
            FFirstValidKey = static_cast<int>(k);
        else
            std::sort(list.begin(), list.end()); // looked up by NextIndexed
    }
    FIndexedSearchIndex = 0;
}

bool TDBFData::NextIndexed() {
    // Each driving candidate must also appear in every other valid list before its record is read.
    auto& driving = FIndexedSearchRecNoLists[FFirstValidKey].RecNos;
    while (FIndexedSearchIndex < driving.size()) {
        int recNo = driving[FIndexedSearchIndex++];
        bool inAll = true;
        for (size_t k = 0; k < FIndexedSearchRecNoLists.size() && inAll; ++k) {
            if (static_cast<int>(k) == FFirstValidKey || !FIndexedSearchRecNoLists[k].Valid) continue;
            auto& l = FIndexedSearchRecNoLists[k].RecNos;
            inAll = std::binary_search(l.begin(), l.end(), recNo);
        }
        if (!inAll) continue;
        // Candidates count from 1 and SetRecno from 0.
        FFile->SetRecno(recNo - 1);
        // Records that cannot be read, and deleted records, are skipped rather than ending the
        // walk.
        if (!FFile->ReadRecord() || FFile->GetRecordDeleted()) continue;
        if (Matches()) return true;
    }
    // Once the driving list is used up, the index state is dropped.
    FIndexedSearchRecNoLists.clear();
    FFirstValidKey = -1;
    return false;
}

bool TDBFData::NextSequential() {
    for (;;) {
        FFile->Next();
        if (FFile->Eof()) return false;
        // A failed read ends the scan as if at the end of the table.
        if (!FFile->ReadRecord()) return false;
        if (FFile->GetRecordDeleted()) continue;
        if (Matches()) return true;
    }
}

bool TDBFData::Matches() {
    // Conditions are joined by AND; an empty filter passes every row.
    for (auto& c : FFilter)
        if (!TestCondition(c)) return false;
    return true;
}

namespace {

bool IsNumericKind(TDBFDataKind k) {
    // Columns of these kinds compare numerically even when the condition value is text.
    return k == dkInt32 || k == dkInt64 || k == dkDouble || k == dkCurrency;
}

// -1, 0, 1; numbers as numbers, dates as day numbers, the rest as text.
int CompareValues(const TVirtualValue& a, const TVirtualValue& b, bool numeric) {
    bool aNum = a.ValueType == vtInteger || a.ValueType == vtFloat || a.ValueType == vtCurrency ||
                a.ValueType == vtBoolean || a.ValueType == vtDate || a.ValueType == vtDateTime;
    bool bNum = b.ValueType == vtInteger || b.ValueType == vtFloat || b.ValueType == vtCurrency ||
                b.ValueType == vtBoolean || b.ValueType == vtDate || b.ValueType == vtDateTime;
    if (numeric || (aNum && bNum)) {
        try {
            // AsFloat can raise EDBFError when a value is not numeric; the comparison then goes on
            // to the date and text rules.
            double x = a.AsFloat(), y = b.AsFloat();
            return x < y ? -1 : (x > y ? 1 : 0);
        } catch (const EDBFError&) {
            // fall back to text
        }
    }
    if ((a.ValueType == vtDate || a.ValueType == vtDateTime) && b.ValueType == vtText) {
        double y;
        // Text that does not parse as a date falls through to the text comparison.
        if (ParseDateTimeText(b.Text, y)) return a.FloatValue < y ? -1 : (a.FloatValue > y ? 1 : 0);
    }
    // The last resort is a byte-wise comparison of the two texts.
    int r = a.AsText().compare(b.AsText());
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

} // namespace

bool TDBFData::TestCondition(const TDBFFilterCondition& c) {
    if (c.Op == coOther) return true; // MATCH, LIKE, GLOB, REGEXP: SQLite decides
    // Conditions on the row identifier (-1) or on an unknown column are not checked here.
    if (c.FieldNo < 0 || c.FieldNo >= FFile->FieldCount()) return true;
    TVirtualValue v =
        FFile->GetFieldNull(c.FieldNo) ? TVirtualValue::Null() : FFile->GetFieldValue(c.FieldNo);
    TVirtualValue w = c.Value;
    TVirtualFieldDesc d = FFile->DescribeField(c.FieldNo);
    if (d.DataKind == dkFixedText && FFile->DBFFormat() != dfVisualFoxPro) {
        // Blank and null fixed-length text are the same thing.
        auto blank = [](const TVirtualValue& x) { return x.IsNull() || Trim(x.AsText()).empty(); };
        if (blank(v)) v = TVirtualValue::Null();
        if (blank(w)) w = TVirtualValue::Null();
    }
    // Equal, GreaterEqual and LessEqual hold only when both sides are null. NotEqual holds when
    // exactly one is null: a null column against 'A' passes NotEqual. Greater and Less always
    // fail.
    if (v.IsNull() || w.IsNull()) {
        bool both = v.IsNull() && w.IsNull();
        switch (c.Op) {
        case coEqual:
        case coGreaterEqual:
        case coLessEqual:
            return both;
        case coNotEqual:
            return !both;
        default:
            return false;
        }
    }
    int r = CompareValues(v, w, IsNumericKind(d.DataKind));
    switch (c.Op) {
    case coEqual:
        return r == 0;
    case coGreater:
        return r > 0;
    case coLess:
        return r < 0;
    case coGreaterEqual:
        return r >= 0;
    case coLessEqual:
        return r <= 0;
    case coNotEqual:
        return r != 0;
    default:
        // Operators not listed pass.
        return true;
    }
}

// Names are appended to the list, not put in its place. A folder that cannot be opened leaves the
// list unchanged.
void TDBFDatabase::GetTableNames(std::vector<std::string>& list) const {
    DIR* dir = opendir(FPath.c_str());
    if (!dir) return;
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name.size() < 4 || !EndsText(".dbf", name)) continue;
        struct stat st {};
        std::string full = FPath + "/" + name;
        // An entry whose stat fails is still listed; only entries found to be folders are dropped.
        if (stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        list.push_back(name);
    }
    closedir(dir);
}

} // namespace velmora
