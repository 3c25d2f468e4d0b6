// Records: navigation, the read-ahead of scans, the append buffer, inserts
// and edits with their index keys, transactions (undo) and the null bits.
#include "dbf/table/DBFDBase.h"

#include "dbf/index/CDXFile.h"
#include "dbf/index/IndexTree.h"
#include "dbf/index/MDXFile.h"
#include "dbf/io/DBFError.h"
#include "dbf/table/DBFMemoFile.h"
#include "dbf/table/DBFTableUtil.h"
#include "platform/ByteOrder.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace velmora {

// ---------------------------------------------------------------- records

void TDBFDBase::FlushAppends() {
    // Memo values first: a record on disk never names a block that is not.
    if (FMemo) {
        try {
            FMemo->Flush();
        } catch (const EDBFWriteError&) {
            // The buffered records name values that did not reach the memo file.
            if (!FAppendBuffer.empty()) DropUnwrittenRecords(FAppendFirst);
            throw;
        }
    }
    if (FAppendBuffer.empty()) return;
    FReadAheadCount = 0;
    int64_t pos = DataOffset() + static_cast<int64_t>(FAppendFirst) * RecordLength();
    FAppendBuffer.push_back(kEof);
    try {
        FFileStream.WriteAt(pos, FAppendBuffer);
    } catch (const EDBFWriteError& e) {
        FAppendBuffer.pop_back();
        DropUnwrittenRecords(FAppendFirst + static_cast<int>(e.Written / RecordLength()));
        throw;
    }
    // Record bytes past the count (a writer died before its commit) would be
    // read as rows by readers that go to the end of the file: the first
    // append cuts them.
    if (!FTailChecked) {
        int64_t end = pos + static_cast<int64_t>(FAppendBuffer.size());
        if (FFileStream.Size() > end) FFileStream.Truncate(end);
        FTailChecked = true;
    }
    FAppendBuffer.clear();
}

void TDBFDBase::DropUnwrittenRecords(int keep) {
    int count = GetRecordCount();
    keep = std::clamp(keep, 0, count);
    if (keep < count && FIndexFile) {
        // The tags must not name records that are gone: their keys come out
        // (the keys a load collects cannot: its index is set aside).
        try {
            if (FBulkIndex) throw EDBFError("keys collected for a load");
            for (int r = keep; r < count; ++r) {
                LoadRecordForUndo(r);
                UpdateRecordKeys(false);
            }
        } catch (const EDBFError&) {
            try {
                SetIndexAside();
            } catch (const EDBFError&) {
                // The failure being reported is the write that came short.
            }
        }
    }
    FAppendBuffer.clear();
    FReadAheadCount = 0;
    FLastReadRecNo = -2;
    SetRecordCount(keep);
    if (FCurrentRecNo >= keep) FCurrentRecNo = -1;
    try {
        // Cutting gives back the room the end-of-file byte needs.
        int64_t end = DataOffset() + static_cast<int64_t>(keep) * RecordLength();
        if (FFileStream.Size() > end) FFileStream.Truncate(end);
        FFileStream.WriteAt(end, &kEof, 1);
    } catch (const EDBFError&) {
        // Readers take a table without its end-of-file byte.
    }
    try {
        WriteHeader();
    } catch (const EDBFError&) {
        // A header that cannot be rewritten still counts fewer records.
    }
}

void TDBFDBase::CutToRecordCount() {
    int64_t end = DataOffset() + static_cast<int64_t>(GetRecordCount()) * RecordLength();
    FFileStream.Truncate(end);
    FFileStream.WriteAt(end, &kEof, 1);
}

void TDBFDBase::Commit() {
    if (!FFileStream.Active()) return;
    // Records, then the tags that name them, then the header that counts
    // them and says the tags are whole.
    FlushAppends();
    SettleIndex();
    // A table that was only read (or is damaged) is left untouched.
    if (FHeaderDirty && FWriteRefusal.empty()) WriteHeader();
}

void TDBFDBase::IndexWriting() {
    if (FIndexDirty || !(FHeader[28] & 0x01)) return;
    FIndexDirty = true;
    FHeader[28] &= ~0x01;
    WriteHeader();
}

void TDBFDBase::MarkIndexIncomplete() {
    FIndexIncomplete = true;
    FIndexDirty = true;
    if (!(FHeader[28] & 0x01)) return;
    FHeader[28] &= ~0x01;
    WriteHeader();
}

void TDBFDBase::RaiseIndexFlag() {
    if (!FIndexDirty || FIndexIncomplete) return;
    FIndexDirty = false;
    if (!FIndexFile) return;
    FHeader[28] |= 0x01;
    FHeaderDirty = true;
}

void TDBFDBase::SettleIndex() {
    if (!FIndexFile) return;
    try {
        FIndexFile->Flush();
    } catch (const EDBFError& e) {
        if (!IndexFailure(e)) throw;
        return;
    }
    if (!FBulkIndex && FAppendBuffer.empty()) RaiseIndexFlag();
}

bool TDBFDBase::IndexFailure(const EDBFError& e) {
    if (dynamic_cast<const EDBFWriteError*>(&e)) {
        // Half written: the flag is down already; REINDEX builds the tags.
        try {
            SetIndexAside();
        } catch (const EDBFError&) {
            // The write failure is the one to report.
        }
        return false;
    }
    if (!dynamic_cast<const EDBFIndexDamaged*>(&e)) return false;
    ReportIndexDamage(FIndexFile ? FIndexFile->FileName() : IndexFileName(), e.what());
    // In memory only: the header goes down with the first write.
    ForgetIndexFile();
    FIndexDamaged = true;
    return true;
}

void TDBFDBase::CheckTagsMaintainable() const {
    TDBFIndexTree* tree = FIndexFile ? FIndexFile->Tree() : nullptr;
    if (!tree) return;
    for (int idx = 0; idx < tree->GetIndexCount(); ++idx) {
        const TDBFExpressionValue& e = tree->GetIndexExpression(idx);
        std::string why = e.Error;
        if (why.empty() && !e.Parts.empty() && tree->GetIndexKeyLength(idx) != e.JoinedLength())
            why = DbfFormat("Tag %s holds keys of %d characters, its expression gives %d",
                            tree->GetIndexName(idx).c_str(), tree->GetIndexKeyLength(idx), e.JoinedLength());
        if (why.empty()) continue;
        EDBFError failure(why);
        failure.FileName = tree->FileName();
        throw failure;
    }
}

void TDBFDBase::AdoptIndexFile(std::unique_ptr<TDBFIndexFile> file) {
    FIndexFile = std::move(file);
    if (FIndexFile) FIndexFile->SetBeforeWrite([this] { IndexWriting(); });
}

void TDBFDBase::CheckWritable() const {
    if (FWriteRefusal.empty()) return;
    EDBFError e(FWriteRefusal);
    e.FileName = FFileName;
    throw e;
}

void TDBFDBase::PrepareWrite() {
    CheckOpen();
    CheckWritable();
    FWritten = true;
    // No reader may trust the tags of a damaged index once records change.
    if (FIndexDamaged && FDiskIndexFlag) WriteHeader();
}

void TDBFDBase::First() {
    CheckOpen();
    FCurrentRecNo = GetRecordCount() > 0 ? 0 : -1;
}

void TDBFDBase::Next() {
    if (FCurrentRecNo < GetRecordCount()) ++FCurrentRecNo;
}

bool TDBFDBase::Eof() const {
    return FCurrentRecNo < 0 || FCurrentRecNo >= GetRecordCount();
}

void TDBFDBase::SetRecno(int recNo) {
    FCurrentRecNo = recNo;
}

bool TDBFDBase::ReadRecord() {
    CheckOpen();
    if (FCurrentRecNo < 0 || FCurrentRecNo >= GetRecordCount()) return false;
    FlushAppends();
    int recLen = RecordLength();
    if (FCurrentRecNo >= FReadAheadFirst && FCurrentRecNo < FReadAheadFirst + FReadAheadCount) {
        std::memcpy(FCurrentRecordBuffer.data(),
                    FReadAhead.data() + static_cast<size_t>(FCurrentRecNo - FReadAheadFirst) * recLen,
                    recLen);
        FLastReadRecNo = FCurrentRecNo;
        return true;
    }
    int64_t pos = DataOffset() + static_cast<int64_t>(FCurrentRecNo) * recLen;
    if (FCurrentRecNo == FLastReadRecNo + 1 && recLen > 0) {
        // A sequential scan: read the next records in one go. Every write to
        // the record area drops this copy.
        int count =
            std::min<int>(GetRecordCount() - FCurrentRecNo, std::max<int>(1, kReadAheadBytes / recLen));
        FReadAhead.resize(static_cast<size_t>(count) * recLen);
        size_t got = FFileStream.ReadAt(pos, FReadAhead.data(), FReadAhead.size());
        FReadAheadFirst = FCurrentRecNo;
        FReadAheadCount = static_cast<int>(got / static_cast<size_t>(recLen));
        if (FReadAheadCount > 0) {
            std::memcpy(FCurrentRecordBuffer.data(), FReadAhead.data(), recLen);
            FLastReadRecNo = FCurrentRecNo;
            return true;
        }
    }
    FLastReadRecNo = FCurrentRecNo;
    size_t n = FFileStream.ReadAt(pos, FCurrentRecordBuffer.data(), recLen);
    if (n < static_cast<size_t>(recLen)) {
        if (n == 0 || FCurrentRecordBuffer[0] == kEof) {
            // The header counts more records than the file holds: believe the
            // file (a damaged table only in memory: it is never written).
            SetRecordCount(FCurrentRecNo);
            if (FWriteRefusal.empty()) WriteHeader();
            std::fill(FCurrentRecordBuffer.begin(), FCurrentRecordBuffer.end(), ' ');
            return false;
        }
        std::fill(FCurrentRecordBuffer.begin(), FCurrentRecordBuffer.end(), ' ');
        DbfRaise("Read %d bytes instead of %d", static_cast<int>(n), recLen);
    }
    return true;
}

void TDBFDBase::WriteRecord() {
    CheckOpen();
    if (FCurrentRecNo < 0) DbfRaise("DBFData seek error");
    FlushAppends();
    FReadAheadCount = 0;
    int64_t pos = DataOffset() + static_cast<int64_t>(FCurrentRecNo) * RecordLength();
    FFileStream.WriteAt(pos, FCurrentRecordBuffer);
}

bool TDBFDBase::GetRecordDeleted() const {
    return !FCurrentRecordBuffer.empty() && FCurrentRecordBuffer[0] == '*';
}

void TDBFDBase::AddUndo(TDBFTransactionAction action) {
    if (!FInTransaction && !FInStatement) return;
    // Entries of a statement never merge with earlier ones: a failed
    // statement undoes exactly its own.
    if (action == trActionInsert && FDBFTransactionData.size() > (FInStatement ? FStatementUndo : 0)) {
        TDBFTransactionBuffer& last = FDBFTransactionData.back();
        if (last.Action == trActionInsert && last.RecNo + last.Count == FCurrentRecNo) {
            ++last.Count;
            return;
        }
    }
    TDBFTransactionBuffer b;
    b.RecNo = FCurrentRecNo;
    b.Action = action;
    if (action == trActionEdit) b.Buffer = FCurrentRecordBuffer;
    FDBFTransactionData.push_back(std::move(b));
}

void TDBFDBase::SetRecordDeleted(bool deleted) {
    PrepareWrite();
    if (!ReadRecord()) DbfRaise("No current record in %s", FFileName.c_str());
    AddUndo(trActionDelete);
    FCurrentRecordBuffer[0] = deleted ? '*' : ' ';
    WriteRecord();
}

void TDBFDBase::UpdateIndexes(int fieldNo, const TVirtualValue* oldValue, const TVirtualValue* newValue) {
    if (!FIndexFile || (FIndexFileType != itMDX && FIndexFileType != itCDX)) return;
    std::string key;
    for (int idx = 0; idx < FIndexFile->GetIndexCount(); ++idx) {
        if (FIndexFile->GetIndexKeyFieldNo(idx) != fieldNo) continue;
        if (oldValue && GetIndexKeyData(*oldValue, fieldNo, key, idx))
            FIndexFile->Delete(idx, FCurrentRecNo + 1, key);
        if (newValue && GetIndexKeyData(*newValue, fieldNo, key, idx))
            FIndexFile->Add(idx, FCurrentRecNo + 1, key);
    }
}

void TDBFDBase::AddErrorContext(EDBFError& e, int fieldNo) const {
    bool known = fieldNo >= 0 && fieldNo < FFieldCount;
    e.AddContext(FFileName, known ? FFieldInfo[fieldNo].Name : std::string(),
                 FCurrentRecNo >= 0 ? FCurrentRecNo + 1 : 0);
}

void TDBFDBase::UpdateRecordKeys(bool add) {
    if (!FIndexFile || (FIndexFileType != itMDX && FIndexFileType != itCDX)) return;
    for (int i = 0; i < FFieldCount; ++i) {
        if (!FKeyFields[i]) continue;
        TVirtualValue v = GetFieldValue(i);
        UpdateIndexes(i, add ? nullptr : &v, add ? &v : nullptr);
    }
    UpdateJoinedKeys(add);
}

void TDBFDBase::UpdateJoinedKeys(bool add) {
    if (FJoinedTags.empty() || !FIndexFile || !FIndexFile->Tree()) return;
    TDBFIndexTree* tree = FIndexFile->Tree();
    TVirtualValue text;
    text.ValueType = vtBlob; // bytes in the table's code page, as the key takes them
    std::string key;
    for (int idx : FJoinedTags) {
        text.Text = JoinedKeyText(tree->GetIndexExpression(idx), *this);
        if (!FIndexFile->BuildKey(text, -1, key, idx)) continue;
        if (add)
            FIndexFile->Add(idx, FCurrentRecNo + 1, key);
        else
            FIndexFile->Delete(idx, FCurrentRecNo + 1, key);
    }
}

const TVirtualValue& TDBFDBase::PresentValue(int fieldNo, const TVirtualValue& value) const {
    // Empty text for a number column is an absent value (null, or blank where
    // the column has no null), as it is for text and date columns.
    static const TVirtualValue absent;
    if (value.ValueType == vtText && value.Text.empty() && std::strchr("NFIYBO+", FFieldInfo[fieldNo].Type))
        return absent;
    return value;
}

void TDBFDBase::StartNewRecord() {
    FCurrentRecNo = GetRecordCount();
    // Start from blanks so that nothing of the previous record leaks into
    // bytes a value does not cover.
    std::fill(FCurrentRecordBuffer.begin(), FCurrentRecordBuffer.end(), ' ');
    if (FNullMaskFieldIndex >= 0)
        std::memset(FieldPtr(FNullMaskFieldIndex), 0, FFieldInfo[FNullMaskFieldIndex].Length);
}

void TDBFDBase::AppendCurrentRecord() {
    if (FAppendBuffer.empty()) FAppendFirst = FCurrentRecNo;
    FAppendBuffer += FCurrentRecordBuffer;
    SetRecordCount(FCurrentRecNo + 1);
    if (FAppendBuffer.size() >= kAppendFlushBytes) FlushAppends();
}

void TDBFDBase::InsertRecord(const std::vector<TVirtualValue>& values) {
    PrepareWrite();
    TakeUpIndexBeforeWrite();
    CheckTagsMaintainable();
    StartNewRecord();
    static const TVirtualValue absent;
    int i = 0;
    try {
        // Every value first: a value that does not fit leaves no key behind.
        for (; i < FFieldCount; ++i)
            SetFieldValue(i, i < static_cast<int>(values.size()) ? PresentValue(i, values[i]) : absent,
                          smInsert);
    } catch (EDBFError& e) {
        AddErrorContext(e, i);
        throw;
    }
    std::string primaryKey = CheckPrimaryKey(nullptr);
    AddUndo(trActionInsert);
    if (FIndexFile && (FIndexFileType == itMDX || FIndexFileType == itCDX)) {
        try {
            if (FCurrentRecNo == 0 && !FBulkIndex) BeginBulkIndex();
            // The keys a load collects arrive in ascending order while it lasts.
            if (FBulkIndex) FPrimaryKeyLast = std::move(primaryKey);
            TDBFIndexTree* tree = FIndexFile->Tree();
            for (int i = 0; i < FFieldCount; ++i) {
                if (!FKeyFields[i]) continue;
                // Plain text keys come straight from the record bytes.
                if (!tree || FFieldInfo[i].Type != 'C' || GetFieldNull(i) ||
                    !tree->AddTextKeys(i, FCurrentRecNo + 1, FieldPtr(i), FFieldInfo[i].Length)) {
                    TVirtualValue stored = GetFieldValue(i);
                    UpdateIndexes(i, nullptr, &stored);
                }
            }
            UpdateJoinedKeys(true);
        } catch (const EDBFError& e) {
            // Damage: the record goes in without keys, the index is set aside.
            if (!IndexFailure(e)) throw;
        }
    }
    AppendCurrentRecord();
}

void TDBFDBase::EditRecord(const std::vector<TVirtualValue>& values) {
    PrepareWrite();
    TakeUpIndexBeforeWrite();
    CheckTagsMaintainable();
    if (!ReadRecord()) DbfRaise("No current record in %s", FFileName.c_str());
    const std::string before = FCurrentRecordBuffer;
    int n = std::min(FFieldCount, static_cast<int>(values.size()));
    int i = 0;
    try {
        for (; i < n; ++i)
            if (!IsSystemField(i)) SetFieldValue(i, PresentValue(i, values[i]), smUpdate);
        // New memo values are on disk before keys or the record name them.
        FlushAppends();
    } catch (EDBFError& e) {
        // A value that does not fit leaves the record and its keys as they were.
        FCurrentRecordBuffer = before;
        AddErrorContext(e, i < n ? i : -1);
        throw;
    } catch (...) {
        FCurrentRecordBuffer = before;
        throw;
    }
    try {
        CheckPrimaryKey(&before);
    } catch (...) {
        FCurrentRecordBuffer = before;
        throw;
    }
    const std::string after = FCurrentRecordBuffer;
    FCurrentRecordBuffer = before;
    AddUndo(trActionEdit);
    // The record first: keys never name a value the file does not hold.
    FCurrentRecordBuffer = after;
    WriteRecord();
    if (!FIndexFile || (FIndexFileType != itMDX && FIndexFileType != itCDX)) return;
    try {
        FCurrentRecordBuffer = before;
        UpdateRecordKeys(false);
        FCurrentRecordBuffer = after;
        UpdateRecordKeys(true);
    } catch (const EDBFError& e) {
        FCurrentRecordBuffer = after;
        if (!IndexFailure(e)) throw;
    }
}

// ---------------------------------------------------------------- bulk index builds

void TDBFDBase::SetBulkIndexBuild(bool on, size_t memoryBudget) {
    FBulkIndexOn = on;
    FBulkIndexBudget = memoryBudget;
}

void TDBFDBase::BeginBulkIndex() {
    TDBFIndexTree* tree = FIndexFile ? FIndexFile->Tree() : nullptr;
    if (!FBulkIndexOn || !tree || tree->GetIndexCount() == 0 || (!(FHeader[28] & 0x01) && !FIndexDirty))
        return;
    // The flag goes down first: no record of the load reaches the file while
    // the header still promises an index that holds it.
    IndexWriting();
    FBulkIndex = true;
    tree->BeginBulkLoad(FBulkIndexBudget);
}

void TDBFDBase::FinishBulkIndex() {
    if (!FBulkIndex) return;
    TDBFIndexTree* tree = FIndexFile ? FIndexFile->Tree() : nullptr;
    if (!tree) {
        FBulkIndex = false;
        return;
    }
    // Records first (the flag still down), then the tags that name them,
    // then the flag.
    Commit();
    FBulkIndex = false;
    try {
        tree->FinishBulkLoad();
        FIndexFile->Flush();
    } catch (...) {
        // The table goes on without the half-built index (its flag is still
        // down); REINDEX builds it.
        SetIndexAside();
        throw;
    }
    RaiseIndexFlag();
    WriteHeader();
}

void TDBFDBase::ForgetIndexFile() {
    if (FIndexFile) {
        try {
            FIndexFile->Close();
        } catch (...) {
            // The file is dropped whatever state it is in.
        }
    }
    FIndexFile.reset();
    FIndexFileType = itNDX;
    FIndexDirty = false;
    FIndexIncomplete = false;
    FBulkIndex = false;
    std::fill(FKeyFields.begin(), FKeyFields.end(), false);
    FJoinedTags.clear();
    FHeader[28] &= ~0x01;
}

void TDBFDBase::SetIndexAside() {
    ForgetIndexFile();
    if (FDiskIndexFlag) WriteHeader();
}

// ---------------------------------------------------------------- transactions

void TDBFDBase::StartTransaction() {
    ClearTransactionData();
    FInTransaction = true;
}

void TDBFDBase::EndTransaction() {
    // A commit that fails (a full disk) keeps the undo data for the rollback
    // that follows.
    Commit();
    ClearTransactionData();
    FInTransaction = false;
}

void TDBFDBase::ClearTransactionData() {
    FDBFTransactionData.clear();
    FStatementUndo = 0;
}

void TDBFDBase::LoadRecordForUndo(int recNo) {
    FCurrentRecNo = recNo;
    int recLen = RecordLength();
    if (!FAppendBuffer.empty() && recNo >= FAppendFirst &&
        static_cast<size_t>(recNo - FAppendFirst + 1) * recLen <= FAppendBuffer.size()) {
        std::memcpy(FCurrentRecordBuffer.data(),
                    FAppendBuffer.data() + static_cast<size_t>(recNo - FAppendFirst) * recLen, recLen);
        return;
    }
    size_t n = FFileStream.ReadAt(DataOffset() + static_cast<int64_t>(recNo) * recLen,
                                  FCurrentRecordBuffer.data(), recLen);
    if (n < static_cast<size_t>(recLen)) DbfRaise("Read %d bytes instead of %d", static_cast<int>(n), recLen);
}

void TDBFDBase::StoreRecordForUndo() {
    int recLen = RecordLength();
    int recNo = FCurrentRecNo;
    FReadAheadCount = 0;
    if (!FAppendBuffer.empty() && recNo >= FAppendFirst &&
        static_cast<size_t>(recNo - FAppendFirst + 1) * recLen <= FAppendBuffer.size()) {
        std::memcpy(FAppendBuffer.data() + static_cast<size_t>(recNo - FAppendFirst) * recLen,
                    FCurrentRecordBuffer.data(), recLen);
        return;
    }
    FFileStream.WriteAt(DataOffset() + static_cast<int64_t>(recNo) * recLen, FCurrentRecordBuffer);
}

void TDBFDBase::UndoEntries(size_t first, int cutFrom) {
    // Records from cutFrom on are about to be cut off: they are left alone.
    for (size_t e = FDBFTransactionData.size(); e-- > first;) {
        const TDBFTransactionBuffer& u = FDBFTransactionData[e];
        for (int k = u.Count - 1; k >= 0; --k) {
            int recNo = u.RecNo + k;
            if (recNo >= cutFrom || recNo >= GetRecordCount()) continue;
            LoadRecordForUndo(recNo);
            switch (u.Action) {
            case trActionInsert:
                UpdateRecordKeys(false);
                FCurrentRecordBuffer[0] = '*';
                break;
            case trActionEdit:
                if (u.Buffer.size() != FCurrentRecordBuffer.size()) continue;
                UpdateRecordKeys(false);
                FCurrentRecordBuffer = u.Buffer;
                UpdateRecordKeys(true);
                break;
            case trActionDelete:
                FCurrentRecordBuffer[0] = ' ';
                break;
            default:
                DbfRaise("Unknown action %d", static_cast<int>(u.Action));
            }
            StoreRecordForUndo();
        }
    }
    FDBFTransactionData.resize(first);
}

void TDBFDBase::RollbackTransaction() {
    CheckOpen();
    FlushAppends();
    // Inserted records stay, marked deleted, with their keys removed.
    UndoEntries(0, INT_MAX);
    ClearTransactionData();
    FCurrentRecNo = -1;
    SettleIndex();
    WriteHeader();
}

// ---------------------------------------------------------------- statements

void TDBFDBase::BeginStatement() {
    if (!FFileStream.Active() || FInStatement) return;
    FInStatement = true;
    FStatementUndo = FDBFTransactionData.size();
    FStatementRecords = GetRecordCount();
    FStatementMemoBlock = FMemo ? FMemo->NextBlock() : 0;
    FStatementMemoSize = FMemo ? FMemo->Size() : 0;
}

void TDBFDBase::EndStatement() {
    if (!FInStatement) return;
    FInStatement = false;
    if (!FInTransaction) ClearTransactionData();
}

void TDBFDBase::RollbackStatement() {
    if (!FInStatement || !FFileStream.Active()) return;
    FInStatement = false;
    FReadAheadCount = 0;
    FLastReadRecNo = -2;
    // Keys of the records the statement appended go, edits and deletes are
    // put back, then the table and memo files are cut to their length at the
    // start of the statement.
    for (int r = FStatementRecords; r < GetRecordCount(); ++r) {
        LoadRecordForUndo(r);
        UpdateRecordKeys(false);
    }
    UndoEntries(FStatementUndo, FStatementRecords);
    if (!FAppendBuffer.empty()) {
        size_t keep = FStatementRecords > FAppendFirst
                          ? static_cast<size_t>(FStatementRecords - FAppendFirst) * RecordLength()
                          : 0;
        FAppendBuffer.resize(std::min(keep, FAppendBuffer.size()));
    }
    // Records a failed write dropped stay dropped.
    SetRecordCount(std::min(FStatementRecords, GetRecordCount()));
    FCurrentRecNo = -1;
    if (FAppendBuffer.empty()) CutToRecordCount();
    if (FMemo) FMemo->CutBack(FStatementMemoBlock, FStatementMemoSize);
    SettleIndex();
    WriteHeader();
    if (!FInTransaction) ClearTransactionData();
}

// ---------------------------------------------------------------- null flags

void TDBFDBase::AssignNullBits() {
    std::fill(FFieldNoToFieldMaskIndex.begin(), FFieldNoToFieldMaskIndex.end(), 0);
    std::fill(FFieldNoToFieldHasLenIndex.begin(), FFieldNoToFieldHasLenIndex.end(), 0);
    if (FNullMaskFieldIndex < 0) return;
    int capacity = FFieldInfo[FNullMaskFieldIndex].Length * 8;
    int bit = 0;
    for (int i = 0; i < FFieldCount; ++i) {
        if (i == FNullMaskFieldIndex) continue;
        const TDBFFieldInfo& f = FFieldInfo[i];
        if (f.Type == 'V' || f.Type == 'Q') {
            ++bit;
            if (bit <= capacity) FFieldNoToFieldHasLenIndex[i] = bit;
        }
        if (f.Flags & 0x02) {
            ++bit;
            if (bit <= capacity) FFieldNoToFieldMaskIndex[i] = bit;
        }
    }
}

bool TDBFDBase::GetBit(int bit) const {
    if (bit <= 0 || FNullMaskFieldIndex < 0) return false;
    const uint8_t* p = FieldPtr(FNullMaskFieldIndex);
    return (p[(bit - 1) / 8] >> ((bit - 1) % 8)) & 1;
}

void TDBFDBase::SetBit(int bit, bool on) {
    if (bit <= 0 || FNullMaskFieldIndex < 0) return;
    uint8_t* p = FieldPtr(FNullMaskFieldIndex) + (bit - 1) / 8;
    uint8_t mask = static_cast<uint8_t>(1u << ((bit - 1) % 8));
    *p = on ? (*p | mask) : (*p & ~mask);
}

} // namespace velmora
