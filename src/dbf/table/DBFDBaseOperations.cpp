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

void TDBFDBase::PackTable(bool packMemo, bool packDbf) {
    if (!Active() && !Open()) DbfRaise("Cannot open %s", FFileName.c_str());
    CheckWritable();
    if (packDbf) CheckTagsMaintainable();
    Commit();
    if (packDbf) {
        int recLen = RecordLength();
        int dataOffset = DataOffset();
        int count = GetRecordCount();
        std::string tmpName = DbfWithoutExtension(FFileName) + ".PACK.TMP";
        {
            TDBFTempFileGuard temp;
            TDBFFileStream out;
            out.Create(tmpName);
            temp.Add(tmpName);
            std::string head(dataOffset, '\0');
            size_t got = FFileStream.ReadAt(0, head.data(), dataOffset);
            if (got < static_cast<size_t>(dataOffset)) DbfRaise("error: read %d", static_cast<int>(got));
            out.WriteAt(0, head);
            // Stream the live records through a bounded chunk.
            const int chunkRecords = std::max(1, static_cast<int>(kAppendFlushBytes / recLen));
            std::string chunk, kept;
            int live = 0;
            int64_t outPos = dataOffset;
            for (int first = 0; first < count; first += chunkRecords) {
                int n = std::min(chunkRecords, count - first);
                chunk.resize(static_cast<size_t>(n) * recLen);
                got = FFileStream.ReadAt(dataOffset + static_cast<int64_t>(first) * recLen, chunk.data(),
                                         chunk.size());
                int whole = static_cast<int>(got / recLen);
                kept.clear();
                for (int k = 0; k < whole; ++k) {
                    const char* r = chunk.data() + static_cast<size_t>(k) * recLen;
                    if (r[0] == '*') continue;
                    if (r[0] == kEof) break;
                    kept.append(r, recLen);
                    ++live;
                }
                out.WriteAt(outPos, kept);
                outPos += static_cast<int64_t>(kept.size());
                if (whole < n) break; // the file ended before the header said
            }
            out.WriteAt(outPos, &kEof, 1);
            uint8_t hdr[32];
            std::memcpy(hdr, FHeader.data(), 32);
            PutLE32(hdr + 4, static_cast<uint32_t>(live));
            out.WriteAt(0, hdr, 32);
            temp.Keep();
        }
        Close();
        DbfRenameFile(tmpName, FFileName);
        if (!Open()) DbfRaise("Cannot open %s", FFileName.c_str());
        ReindexTable();
    }
    if (packMemo && FMemo) PackMemoFile();
}

void TDBFDBase::PackMemoFile() {
    // The new memo file and a copy of the table with the new references are
    // both written aside; only when both are complete do they replace the
    // old pair, so a failure on the way (a damaged block, a full disk) leaves
    // the table and its memo file as they were.
    const std::string memoName = FMemo->FileName();
    const std::string base = DbfWithoutExtension(FFileName);
    const std::string tmpMemo = base + ".TMP", tmpTable = base + ".PACK.TMP";
    std::vector<int> memoFields;
    for (int i = 0; i < FFieldCount; ++i)
        if (GetFieldTypeIsMemo(FFieldInfo[i].Type)) memoFields.push_back(i);
    TDBFTempFileGuard temp;
    {
        std::unique_ptr<TDBFMemoFile> newMemo = GetMemoClass();
        newMemo->Create(tmpMemo, true);
        temp.Add(tmpMemo);
        TDBFFileStream out;
        out.Create(tmpTable);
        temp.Add(tmpTable);
        std::string chunk(kAppendFlushBytes, '\0');
        for (int64_t pos = 0;; pos += static_cast<int64_t>(chunk.size())) {
            size_t got = FFileStream.ReadAt(pos, chunk.data(), chunk.size());
            out.WriteAt(pos, chunk.data(), got);
            if (got < chunk.size()) break;
        }
        std::string bytes;
        // Deleted records keep their memos too, so that undeleting one
        // never finds a reference into the wrong file.
        for (int r = 0; r < GetRecordCount(); ++r) {
            FCurrentRecNo = r;
            if (!ReadRecord()) break;
            bool changed = false;
            for (int i : memoFields) {
                if (GetFieldNull(i) || !ReadMemoBytes(i, bytes)) continue;
                int64_t block = newMemo->Write(bytes, FFieldInfo[i].Type == 'M');
                WriteMemoReference(i, block, static_cast<int64_t>(bytes.size()));
                changed = true;
            }
            if (changed)
                out.WriteAt(DataOffset() + static_cast<int64_t>(r) * RecordLength(), FCurrentRecordBuffer);
        }
        FCurrentRecNo = -1;
        FReadAheadCount = 0;
        newMemo->Close();
    }
    Close();
    DbfRenameFile(tmpMemo, memoName);
    temp.Keep();
    DbfRenameFile(tmpTable, FFileName);
    if (!Open()) DbfRaise("Cannot open %s", FFileName.c_str());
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
