// Whole-table operations: pack (records and memos through temporary files),
// zap, reindex and dropping the table or its memo or index file.
#include "dbf/table/DBFDBase.h"

#include "core/Log.h"
#include "core/TextUtils.h"
#include "dbf/index/IndexBuildProgress.h"
#include "dbf/index/IndexTree.h"
#include "dbf/io/DBFError.h"
#include "dbf/table/DBFMemoFile.h"
#include "dbf/table/DBFTableUtil.h"
#include "platform/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace velmora {

namespace {

// The files of a pack beside the table T.DBF: the new table while it is
// written, the new table once it is complete, and the new memo file (a
// dBase memo file names itself in its header without its extension: "T").
struct TPackFiles {
    explicit TPackFiles(const std::string& tableFile)
        : Writing(DbfWithoutExtension(tableFile) + ".PACK.TMP"),
          Complete(DbfWithoutExtension(tableFile) + ".PACK.NEW"),
          Memo(DbfWithoutExtension(tableFile) + ".PKM") {}
    std::string Writing, Complete, Memo;
};

} // namespace

// A pack writes the new table and memo file beside the old ones and renames
// them over the old ones, in an order that leaves, whenever the process is
// killed, either the old files or the new ones:
// 1. The new memo file (T.PKM) and the new table (T.PACK.TMP) are written,
//    streaming record by record, and flushed to the disk. Without its
//    deleted records the new header has its index flag down: the index file
//    holds the old record numbers.
// 2. T.PACK.TMP becomes T.PACK.NEW and the folder is flushed. From here on
//    the new files are complete and the pack goes forward.
// 3. T.PKM is renamed over the memo file, then T.PACK.NEW over the table
//    (the table last: T.PACK.NEW gone means the swap is done), and the
//    folder is flushed. The renames happen while this object still holds
//    the old table locked, so no other opener comes in between.
// 4. The index is rebuilt with its flag down and the flag raised once its
//    tags are written (ReindexTable).
// Killed before 2: the old files are untouched; the temporary ones are
// left, and the next pack overwrites them. Killed during 3: opening the
// table finishes 3 first (FinishInterruptedPack), so this program never
// reads the old table with the new memo file; only another program that
// reads in that moment, two renames long, would. Killed during 4: the new
// table opens without its index until REINDEX or the next pack builds it.
void TDBFDBase::PackTable(bool packMemo, bool packDbf) {
    if (!Active() && !Open()) DbfRaise("Cannot open %s", FFileName.c_str());
    CheckWritable();
    if (packDbf) CheckTagsMaintainable();
    Commit();
    const bool memo = packMemo && FMemo;
    if (!packDbf && !memo) return;
    const bool tagsDeferred = FBulkIndex; // their flag is down: they are built below
    const TPackFiles files(FFileName);
    std::vector<int> memoFields;
    if (memo)
        for (int i = 0; i < FFieldCount; ++i)
            if (GetFieldTypeIsMemo(FFieldInfo[i].Type)) memoFields.push_back(i);
    const int dataOffset = DataOffset();
    {
        TDBFTempFileGuard temp;
        // What lies beside the new table as T.PKM is taken for its memo file.
        DbfDeleteFile(files.Memo);
        std::unique_ptr<TDBFMemoFile> newMemo;
        // Guarded before they are made: making them writes already.
        if (memo) {
            temp.Add(files.Memo);
            newMemo = GetMemoClass();
            newMemo->Create(files.Memo, true);
        }
        TDBFFileStream out;
        temp.Add(files.Writing);
        out.Create(files.Writing);
        std::string head(static_cast<size_t>(dataOffset), '\0');
        size_t got = FFileStream.ReadAt(0, head.data(), head.size());
        if (got < head.size()) DbfRaise("error: read %d", static_cast<int>(got));
        std::string chunk, bytes;
        int64_t outPos = dataOffset;
        int kept = 0;
        for (int r = 0; r < GetRecordCount(); ++r) {
            FCurrentRecNo = r;
            if (!ReadRecord()) break;
            // A memo-only pack keeps deleted records, and their memos, so
            // that undeleting one never finds a reference into the wrong file.
            if (packDbf && GetRecordDeleted()) continue;
            for (int i : memoFields) {
                if (GetFieldNull(i)) continue;
                if (!ReadMemoBytes(i, bytes)) {
                    WriteMemoReference(i, 0, 0);
                    continue;
                }
                int64_t block = newMemo->Write(bytes, FFieldInfo[i].Type == 'M');
                WriteMemoReference(i, block, static_cast<int64_t>(bytes.size()));
            }
            chunk += FCurrentRecordBuffer;
            ++kept;
            if (chunk.size() >= kAppendFlushBytes) {
                out.WriteAt(outPos, chunk);
                outPos += static_cast<int64_t>(chunk.size());
                chunk.clear();
            }
        }
        FCurrentRecNo = -1;
        FReadAheadCount = 0;
        chunk += kEof;
        out.WriteAt(outPos, chunk);
        std::memcpy(head.data(), FHeader.data(), static_cast<size_t>(FHeaderSize));
        PutLE32(reinterpret_cast<uint8_t*>(head.data()) + 4, static_cast<uint32_t>(kept));
        if (packDbf && !GetIndexExt().empty()) head[28] = static_cast<char>(head[28] & ~0x01);
        out.WriteAt(0, head);
        out.Close();
        DbfSyncFile(files.Writing);
        if (newMemo) {
            newMemo->Close();
            DbfSyncFile(files.Memo);
        }
        DbfRenameFile(files.Writing, files.Complete);
        temp.Keep();
    }
    DbfSyncDirectory(DbfDirectory(FFileName));
    const std::string memoName = FMemo ? FMemo->FileName() : CompanionFile(FFileName, GetMemoExt());
    if (memo) DbfRenameFile(files.Memo, memoName);
    DbfRenameFile(files.Complete, FFileName);
    DbfSyncDirectory(DbfDirectory(FFileName));
    // The old files go with the handles; nothing is left to write to them.
    CloseFiles();
    if (!Open()) DbfRaise("Cannot open %s", FFileName.c_str());
    // A memo-only pack keeps the record numbers the tags hold.
    if (packDbf || tagsDeferred) ReindexTable();
}

bool TDBFDBase::FinishInterruptedPack() {
    const TPackFiles files(FFileName);
    if (!DbfFileExists(files.Complete)) return false;
    if (DbfFileExists(files.Memo)) DbfRenameFile(files.Memo, CompanionFile(FFileName, GetMemoExt()));
    DbfRenameFile(files.Complete, FFileName);
    DbfSyncDirectory(DbfDirectory(FFileName));
    TLog::Global().Info(FFileName + ": a pack that was interrupted after its new files were complete is "
                                    "finished");
    return true;
}

void TDBFDBase::ZapTable() {
    if (!Active() && !Open()) DbfRaise("Cannot open %s", FFileName.c_str());
    PrepareWrite();
    FAppendBuffer.clear();
    FReadAheadCount = 0;
    SetRecordCount(0);
    // Deferred keys go with the records: the emptied tags agree with the table.
    FBulkIndex = false;
    if (FIndexFile) IndexWriting();
    WriteHeader();
    FFileStream.Truncate(DataOffset());
    if (FDBFFormat != dfVisualFoxPro) FFileStream.WriteAt(DataOffset(), &kEof, 1);
    if (FIndexFile) {
        try {
            FIndexFile->ZapIndex();
        } catch (const EDBFError& e) {
            if (!IndexFailure(e)) throw;
        }
    }
    if (FMemo) FMemo->ZapMemo();
    FCurrentRecNo = -1;
    ClearTransactionData();
    SettleIndex();
    WriteHeader();
}

void TDBFDBase::RebuildDamagedIndex() {
    std::string name = CompanionFile(FFileName, GetIndexExt());
    const TDBFIndexClass* cls = FindDBFIndexClass(GetIndexClass());
    // The tags whose definitions the damaged file still gives, else one per
    // column a dBase descriptor marks as indexed (FoxPro descriptors have none).
    std::vector<TIndexFieldValue> fields =
        cls ? SalvageIndexTags(GetIndexClass(), name, *this) : std::vector<TIndexFieldValue>{};
    if (fields.empty() && Flavour().IndexKind == itMDX) {
        int flagAt = FDBFFormat == dfdBaseVII ? 37 : 31;
        for (int i = 0; i < FFieldCount; ++i)
            if (FFields[static_cast<size_t>(i) * FFieldSize + flagAt] == 1)
                fields.push_back({i, FFieldInfo[i].Name, {}});
    }
    if (fields.empty() || !cls) {
        TLog::Global().Error("The tags of the damaged index file " + name + " are not known: " + FFileName +
                             " goes on without an index file");
        DbfDeleteFile(name);
        FIndexDamaged = false;
        FHeader[28] &= ~0x01;
        WriteHeader();
        return;
    }
    MarkIndexIncomplete();
    DbfDeleteFile(name);
    FIndexDamaged = false;
    AdoptIndexFile((*cls)(this, name, fields, true));
    FIndexFileType = GetIndexClass();
    NoteIndexTags(false);
    TLog::Global().Info("Index file " + name + " built again with " + std::to_string(fields.size()) +
                        " tags");
}

bool TDBFDBase::IndexNeedsRebuild() const {
    if (!Active() || FIndexFile || GetIndexExt().empty() || !FindDBFIndexClass(GetIndexClass())) return false;
    return FIndexDamaged || DbfFileExists(CompanionFile(FFileName, GetIndexExt()));
}

void TDBFDBase::TakeUpIndexBeforeWrite() {
    if (FIndexTakenUp || FIndexDamaged || !IndexNeedsRebuild()) return;
    FIndexTakenUp = true;
    const int recNo = FCurrentRecNo;
    try {
        ReindexTable();
        FIndexRebuilt = true;
    } catch (const EDBFError&) {
        // The table goes on without its index (set aside, flag down); the
        // rebuild at the end of the run reports why it cannot be built.
    }
    FCurrentRecNo = recNo;
}

void TDBFDBase::ReindexTable() {
    if (!Active() && !Open()) DbfRaise("Cannot open %s", FFileName.c_str());
    CheckWritable();
    Commit();
    // An index file whose flag was cleared (a load killed or stopped before
    // its tags were built) is taken up again; the flag stays down on disk
    // until the tags are built.
    if (!FIndexFile && !FIndexDamaged && (GetIndexClass() == itMDX || GetIndexClass() == itCDX) &&
        DbfFileExists(CompanionFile(FFileName, GetIndexExt()))) {
        MarkIndexIncomplete();
        OpenIndexFile();
        try {
            CheckTagsMaintainable();
        } catch (...) {
            SetIndexAside();
            throw;
        }
    }
    if (FIndexDamaged) RebuildDamagedIndex();
    if (!FIndexFile || (FIndexFileType != itMDX && FIndexFileType != itCDX)) return;
    CheckTagsMaintainable();
    MarkIndexIncomplete();
    try {
        FIndexFile->ZapIndex();
        TDBFIndexTree* tree = FBulkIndexOn ? FIndexFile->Tree() : nullptr;
        if (tree) tree->BeginBulkLoad(FBulkIndexBudget);
        for (int r = 0; r < GetRecordCount(); ++r) {
            IndexBuildTick();
            FCurrentRecNo = r;
            if (!ReadRecord()) break;
            if (GetRecordDeleted()) continue;
            for (int i = 0; i < FFieldCount; ++i) {
                if (!FKeyFields[i]) continue;
                TVirtualValue v = GetFieldValue(i);
                UpdateIndexes(i, nullptr, &v);
            }
            UpdateJoinedKeys(true);
        }
        FCurrentRecNo = -1;
        if (tree) tree->FinishBulkLoad();
        FIndexFile->Flush();
    } catch (...) {
        // Failed or stopped half way: the tags hold some records only.
        FCurrentRecNo = -1;
        SetIndexAside();
        throw;
    }
    FBulkIndex = false;
    FIndexIncomplete = false;
    RaiseIndexFlag();
    WriteHeader();
}

void TDBFDBase::DropMemoFile() {
    std::string name = FMemo ? FMemo->FileName() : CompanionFile(FFileName, GetMemoExt());
    if (Active()) {
        SetMemoFlag(false);
        WriteHeader();
        FHasDbtMemoFiles = false;
    }
    if (FMemo) FMemo->Close();
    FMemo.reset();
    DbfDeleteFile(name);
}

void TDBFDBase::DropIndexFile() {
    if (GetIndexExt().empty()) return;
    std::string name = FIndexFile ? FIndexFile->FileName() : CompanionFile(FFileName, GetIndexExt());
    FIndexDirty = false;
    FIndexIncomplete = false;
    if (Active()) {
        FHeader[28] &= ~0x01;
        WriteHeader();
    }
    FBulkIndex = false;
    if (FIndexFile) FIndexFile->Close();
    FIndexFile.reset();
    FIndexFileType = itNDX;
    std::fill(FKeyFields.begin(), FKeyFields.end(), false);
    DbfDeleteFile(name);
}

void TDBFDBase::DropTable() {
    if (Active()) Commit();
    DropMemoFile();
    DropIndexFile();
    std::string name = FFileName;
    Close();
    DbfDeleteFile(name);
    DbfDeleteFile(CompanionFile(name, ".CPG"));
}

} // namespace velmora
