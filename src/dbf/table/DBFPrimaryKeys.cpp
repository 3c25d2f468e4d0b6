// Primary keys made through the SQL gateway keep their keys unique among
// the live records of the table: a record that would repeat one is refused
// with the key's values, and the caller counts it as a failed row.
//
// The tag stays as it is written (no unique bit), so other programs read
// the files as before; the table knows the tag by the name the gateway
// gives every primary key, "pk_" + the table's name. Unique, descending or
// filtered tags (files made elsewhere) keep their own rules.
//
//   NotePrimaryKeyTag();                  // once the tags are known
//   std::string key = CheckPrimaryKey(nullptr);   // an insert, before its keys go in
#include "core/TextUtils.h"
#include "dbf/index/IndexTree.h"
#include "dbf/io/DBFError.h"
#include "dbf/io/DBFFile.h"
#include "dbf/table/DBFDBase.h"

#include <algorithm>

namespace velmora {

void TDBFDBase::NotePrimaryKeyTag() {
    FPrimaryKeyTag = -1;
    FPrimaryKeyLast.clear();
    TDBFIndexTree* tree = FIndexFile ? FIndexFile->Tree() : nullptr;
    if (!tree) return;
    const std::string name =
        tree->StoredTagName("pk_" + LowerCase(DbfBaseName(DbfWithoutExtension(FFileName))));
    int tag = -1;
    for (int idx = 0; idx < tree->GetIndexCount(); ++idx) {
        if (tree->GetIndexName(idx) != name) continue;
        // Several tags of the key's name: a key of several columns as older
        // versions wrote it, one tag per column, none of them unique alone.
        if (tag >= 0) return;
        tag = idx;
    }
    if (tag < 0 || !tree->GetIndexIsPlain(tag)) return;
    const TDBFExpressionValue& e = tree->GetIndexExpression(tag);
    const bool joined = std::find(FJoinedTags.begin(), FJoinedTags.end(), tag) != FJoinedTags.end();
    if ((e.FieldNo >= 0 && e.FieldNo < FFieldCount) || joined) FPrimaryKeyTag = tag;
}

bool TDBFDBase::PrimaryKeyOf(std::string& key, std::string* shown) {
    TDBFIndexTree* tree = FIndexFile->Tree();
    const TDBFExpressionValue& e = tree->GetIndexExpression(FPrimaryKeyTag);
    std::vector<int> columns;
    bool keyed = false;
    if (e.FieldNo >= 0) {
        columns.push_back(e.FieldNo);
        keyed = GetIndexKeyData(GetFieldValue(e.FieldNo), e.FieldNo, key, FPrimaryKeyTag);
    } else {
        for (const TDBFExpressionPart& p : e.Parts)
            columns.push_back(p.FieldNo);
        TVirtualValue text;
        text.ValueType = vtBlob; // bytes in the table's code page, as the key takes them
        text.Text = JoinedKeyText(e, *this);
        keyed = FIndexFile->BuildKey(text, -1, key, FPrimaryKeyTag);
    }
    if (keyed && shown) {
        shown->clear();
        for (int c : columns)
            *shown +=
                (shown->empty() ? "" : ", ") + FFieldInfo[c].Name + " = " + Trim(GetFieldValue(c).AsText());
    }
    return keyed;
}

bool TDBFDBase::RecordLive(int recNo) {
    if (recNo < 0 || recNo >= GetRecordCount()) return false;
    const int recLen = RecordLength();
    char mark = ' ';
    if (!FAppendBuffer.empty() && recNo >= FAppendFirst)
        mark = FAppendBuffer[static_cast<size_t>(recNo - FAppendFirst) * recLen];
    else if (FFileStream.ReadAt(DataOffset() + static_cast<int64_t>(recNo) * recLen, &mark, 1) != 1)
        return false;
    return mark != '*';
}

std::string TDBFDBase::CheckPrimaryKey(const std::string* before) {
    TDBFIndexTree* tree = FIndexFile ? FIndexFile->Tree() : nullptr;
    if (FPrimaryKeyTag < 0 || !tree || FPrimaryKeyTag >= tree->GetIndexCount()) return {};
    std::string key;
    if (!PrimaryKeyOf(key, nullptr)) return {};
    if (before) {
        const std::string after = FCurrentRecordBuffer;
        std::string old;
        FCurrentRecordBuffer = *before;
        const bool had = PrimaryKeyOf(old, nullptr);
        FCurrentRecordBuffer = after;
        if (had && old == key) return key;
    }
    if (FBulkIndex) {
        // A load into an empty table collects its keys for later: while they
        // come in ascending order each one is new. Any other key is looked up
        // in the tags, which are built for it now.
        const char type = tree->GetIndexKeyType(FPrimaryKeyTag);
        if (!before && (FPrimaryKeyLast.empty() || tree->CompareKeys(type, key, FPrimaryKeyLast) > 0))
            return key;
        FinishBulkIndex();
        tree = FIndexFile ? FIndexFile->Tree() : nullptr;
        if (!tree) return {};
    }
    tree->FillCandidates(FPrimaryKeyTag, coEqual, key, FKeyHolders);
    for (int recNo : FKeyHolders) {
        if (recNo - 1 == FCurrentRecNo || !RecordLive(recNo - 1)) continue;
        std::string shown;
        PrimaryKeyOf(key, &shown);
        EDBFError e("Duplicate key " + shown + " in primary key " + tree->GetIndexName(FPrimaryKeyTag) +
                    " of " + FFileName + ": record " + std::to_string(recNo) + " holds it already");
        e.FileName = FFileName;
        throw e;
    }
    return key;
}

} // namespace velmora
