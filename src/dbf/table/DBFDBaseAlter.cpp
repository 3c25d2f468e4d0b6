// Changing a table's columns and indexes: the table is rebuilt under the new
// column list through a temporary file, and its key tags are made again.
#include "dbf/table/DBFDBase.h"

#include "core/Log.h"
#include "dbf/index/IndexTree.h"
#include "dbf/io/DBFError.h"
#include "dbf/table/DBFEngine.h"
#include "dbf/table/DBFMemoFile.h"
#include "dbf/table/DBFTableUtil.h"

#include <cstring>

namespace velmora {

// Builds a column definition from the parsed descriptor of field fieldNo: name, length and
// decimals are copied as they are, and the type letter is turned into its type name; a letter with
// no case here raises, so every column that reaches a rebuild has a name CreateTable can take
// back.
TColumnInfo TDBFDBase::ColumnOfDescriptor(int fieldNo) const {
    const TDBFFieldInfo& f = FFieldInfo[fieldNo];
    TColumnInfo c;
    c.Name = f.Name;
    c.Length = f.Length;
    c.Scale = f.Decimals;
    switch (f.Type) {
    case 'C':
        c.DataType = "CHAR";
        break;
    case 'N':
        c.DataType = "NUMERIC";
        break;
    case 'F':
        c.DataType = "FLOAT";
        break;
    case 'D':
        c.DataType = "DATE";
        break;
    case 'L':
        c.DataType = "LOGICAL";
        break;
    case 'M':
        c.DataType = "MEMO";
        break;
    case 'G':
        c.DataType = "GENERAL";
        break;
    case 'B':
        c.DataType = "BINARY";
        break;
    case 'O':
        c.DataType = "DOUBLE";
        break;
    case 'I':
        c.DataType = "INTEGER";
        break;
    case '+':
        c.DataType = "AUTOINC";
        break;
    case '@':
        c.DataType = "TIMESTAMP";
        break;
    case 'T':
        c.DataType = "DATETIME";
        break;
    case 'Y':
        c.DataType = "CURRENCY";
        break;
    case 'V':
        c.DataType = "VARCHAR";
        break;
    case 'Q':
        c.DataType = "VARBINARY";
        break;
    case 'W':
        c.DataType = "BLOB";
        break;
    case 'P':
        c.DataType = "PICTURE";
        break;
    default:
        DbfRaise("Unknown type %s", Letter(f.Type).c_str());
    }
    return c;
}

// Returns the columns in descriptor order with the '0' column left out, so position k in the
// result is the k-th non-'0' descriptor; AlterTableDropField and AlterTableAlterField rely on this
// when they walk the descriptors with their own counter k.
TTableMembers TDBFDBase::MembersFromDescriptors() const {
    TTableMembers m;
    for (int i = 0; i < FFieldCount; ++i)
        if (FFieldInfo[i].Type != '0')
            m.Columns.push_back(ColumnOfDescriptor(i)); // '0' is rebuilt from the others
    return m;
}

// Precondition: members.Columns and source have the same length, and source[j] is the old field
// number that fills new column j, or -1 for a column that starts null. Commit runs first so
// pending writes reach disk before the records are read back from it.
void TDBFDBase::RebuildTable(const TTableMembers& members, const std::vector<int>& source) {
    if (!Active() && !Open()) DbfRaise("Cannot open %s", FFileName.c_str());
    Commit();
    // The rebuilt file starts without an index; the tags of the columns that
    // survive are made again afterwards so the table keeps its keys.
    struct TKeptTag {
        std::string Name, Field;
        bool Unique;
        std::vector<std::string> Joined; // the columns of a joined key
    };
    std::vector<TKeptTag> keptTags;
    // Taken before Close, because reopening the table decides again whether an index file exists,
    // and the tags must be made again only if there was one.
    const bool hadIndexFile = FIndexFile != nullptr;
    if (FIndexFile)
        for (int idx = 0; idx < FIndexFile->GetIndexCount(); ++idx) {
            int fieldNo = FIndexFile->GetIndexKeyFieldNo(idx);
            // Only tags keyed on a single field are kept here, by column name rather than field
            // number, since numbers shift once a column is dropped; tags of joined keys come from
            // FJoinedTags below.
            if (fieldNo >= 0 && fieldNo < FFieldCount)
                keptTags.push_back({FIndexFile->GetIndexName(idx),
                                    FFieldInfo[fieldNo].Name,
                                    FIndexFile->GetIndexIsUnique(idx),
                                    {}});
        }
    // FJoinedTags holds the numbers of tags whose key joins several columns (filled by
    // NoteIndexTags); each part's field number is turned into its column name while the old
    // descriptors are still loaded.
    for (int idx : FJoinedTags) {
        TKeptTag tag{FIndexFile->GetIndexName(idx), {}, false, {}};
        for (const TDBFExpressionPart& p : FIndexFile->Tree()->GetIndexExpression(idx).Parts)
            tag.Joined.push_back(FFieldInfo[p.FieldNo].Name);
        keptTags.push_back(std::move(tag));
    }
    std::string dir = DbfDirectory(FFileName);
    // The temporary table sits in the same directory under the base name plus ".TMP.DBF", so the
    // rename that later replaces the table stays inside one directory.
    std::string tmpTable = DbfWithoutExtension(DbfBaseName(FFileName)) + ".TMP.DBF";
    TDBFTempFileGuard temp; // before the new table, which closes first on a failure
    auto target = NewDBFTable(FDBFFormat, dir, tmpTable);
    TDBFDBase& nt = *target;
    // Only the columns are passed on and no constraints, so the new file is created without any
    // index tag.
    TTableMembers plain;
    plain.Columns = members.Columns;
    // Text bytes are copied as they are: the new file keeps the code page,
    // and the table's own code page file stays where it is.
    nt.SetCodePage(FCodePage);
    nt.CreateTable(dir, tmpTable, plain);
    temp.Add(DBFTablePath(dir, tmpTable));
    // CreateTable writes a code page file beside the table when the header byte cannot name the
    // code page; it is removed here so the rename leaves no stray file, and the original's code
    // page file keeps applying.
    DbfDeleteFile(CompanionFile(DBFTablePath(dir, tmpTable), ".CPG"));
    std::string tmpMemo = nt.FMemo ? nt.FMemo->FileName() : std::string();
    // Registering the memo file with the guard means a failure before Keep deletes it along with
    // the temporary table.
    if (!tmpMemo.empty()) temp.Add(tmpMemo);
    // Autoincrement counters carry over.
    for (size_t j = 0; j < source.size(); ++j) {
        int s = source[j];
        // A counter is carried over only between columns of the same type; WriteFieldDescriptor
        // puts it into the new file's descriptor on disk.
        if (s < 0 || FFieldInfo[s].Type != nt.FFieldInfo[j].Type) continue;
        nt.TakeFieldCounter(static_cast<int>(j), *this, s);
        nt.WriteFieldDescriptor(static_cast<int>(j));
    }
    std::string bytes;
    // Deleted records are copied too; a record that cannot be read ends the copy, so the rows from
    // that one onward are not part of the new table.
    for (int r = 0; r < GetRecordCount(); ++r) {
        FCurrentRecNo = r;
        if (!ReadRecord()) break;
        nt.StartNewRecord();
        for (size_t j = 0; j < source.size(); ++j) {
            int jj = static_cast<int>(j);
            int s = source[j];
            const TDBFFieldInfo& nf = nt.FFieldInfo[j];
            if (s < 0) {
                nt.SetFieldValue(jj, TVirtualValue::Null(), smCopy);
                continue;
            }
            const TDBFFieldInfo& of = FFieldInfo[s];
            bool sameShape = of.Type == nf.Type && of.Length == nf.Length && of.Decimals == nf.Decimals;
            // Memo columns hold references into the old memo file, so the value bytes are written
            // again into the new memo; a null or unreadable value becomes an empty reference (0,
            // 0). The null bit is copied in either case.
            if (sameShape && GetFieldTypeIsMemo(of.Type)) {
                if (!GetFieldNull(s) && ReadMemoBytes(s, bytes))
                    nt.WriteMemoValueBytes(jj, bytes, of.Type == 'M');
                else
                    nt.WriteMemoReference(jj, 0, 0);
                nt.SetBit(nt.FFieldNoToFieldMaskIndex[j], GetBit(FFieldNoToFieldMaskIndex[s]));
            } else if (sameShape) {
                // With the same type, length and decimals the raw bytes are copied unchanged,
                // together with the null bit and the has-length bit of the field.
                std::memcpy(nt.FieldPtr(jj), FieldPtr(s), of.Length);
                nt.SetBit(nt.FFieldNoToFieldMaskIndex[j], GetBit(FFieldNoToFieldMaskIndex[s]));
                nt.SetBit(nt.FFieldNoToFieldHasLenIndex[j], GetBit(FFieldNoToFieldHasLenIndex[s]));
            } else {
                // A change of type, length or decimals goes through the value, so the target
                // field's own conversion decides how the old value fits.
                nt.SetFieldValue(jj, GetFieldValue(s), smCopy);
            }
        }
        // Keeps the deletion mark: '*' stays deleted, and any other first byte is written as ' '.
        nt.FCurrentRecordBuffer[0] = FCurrentRecordBuffer[0] == '*' ? '*' : ' ';
        nt.AppendCurrentRecord();
    }
    nt.Close();
    // From here on the guard no longer deletes the temporary files, because they are about to
    // replace the table's own.
    temp.Keep();
    // The old memo name is read before Close, while FMemo is still there to report it.
    std::string oldMemo = FMemo ? FMemo->FileName() : std::string();
    Close();
    DbfRenameFile(DBFTablePath(dir, tmpTable), FFileName);
    // A new memo file takes the old memo's name, or the table's memo name if there was none; if
    // the new table has no memo, the old memo file is deleted.
    if (!tmpMemo.empty()) {
        DbfRenameFile(tmpMemo, oldMemo.empty() ? MemoFileName() : oldMemo);
    } else if (!oldMemo.empty()) {
        DbfDeleteFile(oldMemo);
    }
    if (!Open()) DbfRaise("Cannot open %s", FFileName.c_str());
    if (hadIndexFile) {
        DropIndexFile(); // the old file describes the old record layout
        // A single-field tag whose column no longer exists is skipped. Unique tags are made again
        // as unique and all others as primary keys; the column index 0 refers to idx.Columns[0].
        for (const TKeptTag& tag : keptTags) {
            if (!tag.Joined.empty()) {
                AddJoinedTag(tag.Name, tag.Joined);
                continue;
            }
            if (GetFieldNo(tag.Field) < 0) continue;
            TTableMembers idx;
            idx.Columns.push_back(TColumnInfo{});
            idx.Columns[0].Name = tag.Field;
            idx.Constraints.push_back({tag.Unique ? ctUnique : ctPrimaryKey, tag.Name, {{0, false}}});
            AlterTableCreateIndex(idx);
        }
    }
    // Runs whether or not tags were made again, so every tag of the rebuilt table is filled from
    // the new records.
    ReindexTable();
}

// Each ALTER entry point takes exactly one column in members; any other count ends in an assertion
// failure.
static void CheckOneColumn(const TTableMembers& members) {
    if (members.Columns.size() != 1)
        DbfAssertFailed(DbfFormat("Error: Members.Columns length %d isntead of 1",
                                  static_cast<int>(members.Columns.size())),
                        __FILE__, __LINE__);
}

// The new column goes last and its source is -1, so every existing record gets null there.
// Example: descriptors A, B and a '0' column give source {0, 1} and then {0, 1, -1}. A name that
// already exists raises before anything is rebuilt.
void TDBFDBase::AlterTableAddField(const TTableMembers& members) {
    CheckOneColumn(members);
    if (!Active() && !Open()) DbfRaise("Cannot open %s", FFileName.c_str());
    if (GetFieldNo(members.Columns[0].Name) >= 0)
        DbfRaise("Field %s already exists", members.Columns[0].Name.c_str());
    TTableMembers m = MembersFromDescriptors();
    std::vector<int> source;
    for (int i = 0; i < FFieldCount; ++i)
        if (FFieldInfo[i].Type != '0') source.push_back(i);
    m.Columns.push_back(members.Columns[0]);
    source.push_back(-1);
    RebuildTable(m, source);
    bool key = false;
    for (auto& c : members.Constraints)
        key |= c.ConstraintType == ctPrimaryKey;
    // The key index is created only if the table type has both an index extension and an index
    // class; otherwise the column is added without one.
    if (key && FindDBFIndexClass(GetIndexClass()) && !GetIndexExt().empty()) {
        TTableMembers idx;
        idx.Columns.push_back(members.Columns[0]);
        for (auto& c : members.Constraints)
            if (c.ConstraintType == ctPrimaryKey) {
                TConstraintInfo ci = c;
                // The constraint's column list is replaced by position 0, which refers to
                // idx.Columns[0], the new column.
                ci.Columns = {{0, false}};
                idx.Constraints.push_back(ci);
            }
        AlterTableCreateIndex(idx);
    }
}

void TDBFDBase::AlterTableDropField(const TTableMembers& members) {
    CheckOneColumn(members);
    if (!Active() && !Open()) DbfRaise("Cannot open %s", FFileName.c_str());
    int dropped = GetFieldNo(members.Columns[0].Name);
    // System fields are refused with the same message as a missing field.
    if (dropped < 0 || IsSystemField(dropped))
        DbfRaise("Field %s not found", members.Columns[0].Name.c_str());
    if (FIndexFile) {
        // Tags keyed on the dropped column are deleted before the rebuild; the loop runs backward
        // so a deletion does not move a tag the loop still has to visit. Joined tags that use it
        // are dropped later by AddJoinedTag.
        for (int idx = FIndexFile->GetIndexCount() - 1; idx >= 0; --idx)
            if (FIndexFile->GetIndexKeyFieldNo(idx) == dropped)
                FIndexFile->DeleteIndex(FIndexFile->GetIndexName(idx));
    }
    TTableMembers all = MembersFromDescriptors(), m;
    std::vector<int> source;
    // k counts only non-'0' descriptors, matching the positions in all. Example: descriptors A, B,
    // '0', C with B dropped: A (i=0, k=0) is kept, B (i=1, k=1) is skipped, '0' leaves k at 2, and
    // C (i=3) takes all.Columns[2].
    int k = 0;
    for (int i = 0; i < FFieldCount; ++i) {
        if (FFieldInfo[i].Type == '0') continue;
        if (i != dropped) {
            m.Columns.push_back(all.Columns[k]);
            source.push_back(i);
        }
        ++k;
    }
    // Dropping the only column would leave a table with no columns, so it raises before the
    // rebuild starts.
    if (m.Columns.empty())
        DbfRaise("Field %s is the last column of %s and cannot be dropped", members.Columns[0].Name.c_str(),
                 FFileName.c_str());
    RebuildTable(m, source);
}

// The changed column takes the new definition but keeps its old name. Every column keeps itself as
// its source, so RebuildTable copies the unchanged columns raw and converts the changed one
// through its value.
void TDBFDBase::AlterTableAlterField(const TTableMembers& members) {
    CheckOneColumn(members);
    if (!Active() && !Open()) DbfRaise("Cannot open %s", FFileName.c_str());
    int changed = GetFieldNo(members.Columns[0].Name);
    if (changed < 0 || IsSystemField(changed))
        DbfRaise("Field %s not found", members.Columns[0].Name.c_str());
    TTableMembers all = MembersFromDescriptors();
    std::vector<int> source;
    int k = 0;
    for (int i = 0; i < FFieldCount; ++i) {
        if (FFieldInfo[i].Type == '0') continue;
        if (i == changed) {
            std::string name = all.Columns[k].Name;
            all.Columns[k] = members.Columns[0];
            all.Columns[k].Name = name;
        }
        source.push_back(i);
        ++k;
    }
    RebuildTable(all, source);
}

// The field's descriptor is flagged and written, and the tag is added to the index file, or a new
// index file is created if the table has none. The file is then closed and opened again so
// NoteIndexTags sees the new tag, and ReindexTable fills it.
void TDBFDBase::AlterTableCreateIndex(const TTableMembers& members) {
    CheckOneColumn(members);
    if (!Active() && !Open()) DbfRaise("Cannot open %s", FFileName.c_str());
    int fieldNo = GetFieldNo(members.Columns[0].Name);
    if (fieldNo < 0) DbfRaise("Field %s not found", members.Columns[0].Name.c_str());
    if (GetIndexExt().empty())
        DbfRaise("Table type %s has no index files", DBFFormatName(FDBFFormat).c_str());
    const TDBFIndexClass* cls = FindDBFIndexClass(GetIndexClass());
    if (!cls) DbfRaise("Index files are not available for table type %s", DBFFormatName(FDBFFormat).c_str());
    Commit();
    TConstraintInfo constraint;
    if (!members.Constraints.empty()) constraint = members.Constraints[0];
    // With no constraint given, or one without a name, the tag is named after the field.
    std::string name = constraint.ConstraintName.empty() ? GetFieldName(fieldNo) : constraint.ConstraintName;
    // The flag is set in the FFields bytes in memory; WriteFieldDescriptor is what puts it on
    // disk.
    SetFieldIndexFlag(&FFields[fieldNo * FFieldSize], constraint);
    WriteFieldDescriptor(fieldNo);
    std::vector<TIndexFieldValue> fields{{fieldNo, name, {}}};
    // The flag stays down until ReindexTable fills the tags.
    MarkIndexIncomplete();
    if (!FIndexFile) {
        AdoptIndexFile((*cls)(this, IndexFileName(), fields, true));
    } else {
        FIndexFile->AddIndex(fieldNo, name, "");
    }
    FIndexFile->Close();
    FIndexFile.reset();
    OpenIndexFile();
    ReindexTable();
}

// Returns without a tag, logging why, if a column is gone or a column's type cannot be joined;
// with no index class it returns silently. The tag is keyed on the first column's field number
// with the joined expression. It does not fill the tag; the caller's ReindexTable does.
void TDBFDBase::AddJoinedTag(const std::string& name, const std::vector<std::string>& columns) {
    TConstraintInfo key{ctPrimaryKey, name, {}};
    for (const std::string& c : columns) {
        int fieldNo = GetFieldNo(c);
        if (fieldNo < 0) {
            TLog::Global().Info("Tag " + name + " of " + FFileName + " is dropped with its column " + c);
            return;
        }
        key.Columns.push_back({fieldNo, false});
    }
    std::string expression;
    try {
        expression = JoinedKeyExpression(key);
    } catch (const EDBFError& e) {
        // A column changed to a type a key cannot join.
        TLog::Global().Info("Tag " + name + " of " + FFileName + " is dropped: " + e.what());
        return;
    }
    const TDBFIndexClass* cls = FindDBFIndexClass(GetIndexClass());
    if (!cls) return;
    // The flag stays down until the rebuild fills the tag.
    MarkIndexIncomplete();
    if (!FIndexFile) {
        AdoptIndexFile((*cls)(this, IndexFileName(), {{key.Columns[0].ColumnIndex, name, expression}}, true));
    } else {
        FIndexFile->AddIndex(key.Columns[0].ColumnIndex, name, expression);
    }
    FIndexFile->Close();
    FIndexFile.reset();
    OpenIndexFile();
}

// A table without an index file does nothing. Once the names are deleted, an index file with no
// tags left is dropped entirely, and otherwise it is opened again.
void TDBFDBase::AlterTableDropIndex(const std::vector<std::string>& indexNames) {
    if (!Active() && !Open()) DbfRaise("Cannot open %s", FFileName.c_str());
    if (!FIndexFile) return;
    for (auto& n : indexNames)
        FIndexFile->DeleteIndex(n);
    bool empty = FIndexFile->GetIndexCount() == 0;
    FIndexFile->Close();
    FIndexFile.reset();
    if (empty) {
        DropIndexFile();
        return;
    }
    OpenIndexFile();
    Commit(); // the remaining tags are whole: the flag comes up again
}

} // namespace velmora
