// The table header and field descriptors: building them for a new table,
// reading and checking them when a table opens, the memo and index files
// opened beside it.
#include "dbf/table/DBFDBase.h"

#include "dbf/index/IndexTree.h"

#include "core/Log.h"
#include "core/TextUtils.h"
#include "dbf/index/DBFIndexFile.h"
#include "dbf/index/IndexTree.h"
#include "dbf/io/DBFError.h"
#include "dbf/table/DBFEngine.h"
#include "dbf/table/DBFMemoFile.h"
#include "dbf/table/DBFTableUtil.h"
#include "platform/ByteOrder.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cstring>

namespace velmora {

// The name is converted to the table's code page and cut to maxLen. If a name already in used
// matches it (compared with SameText), "_1", "_2" and so on are tried, with the base cut so base
// plus suffix still fits. Example: with maxLen 10, CUSTOMERNAME gives CUSTOMERNA, and
// CUSTOMERNAMES then gives CUSTOMER_1. used keeps the code page form; UTF-8 is returned.
std::string TDBFDBase::CutFieldName(const std::string& name, size_t maxLen,
                                    std::vector<std::string>& used) const {
    std::string bytes = FConverter->FromUtf8(name);
    CutText(bytes, maxLen, *FConverter);
    auto taken = [&](const std::string& candidate) {
        for (auto& u : used)
            if (SameText(u, candidate)) return true;
        return false;
    };
    std::string result = bytes;
    for (int n = 1; taken(result); ++n) {
        std::string suffix = "_" + std::to_string(n);
        std::string base = bytes;
        CutText(base, maxLen - suffix.size(), *FConverter);
        result = base + suffix;
    }
    used.push_back(result);
    return FConverter->ToUtf8(result);
}

// Rebuilds FFieldInfo from the raw FFields bytes. A name ends at its first zero byte or after
// NameSize bytes. Visual FoxPro reads each field's offset from descriptor byte 12; other formats
// take the running sum from 1, after the deletion byte, so lengths 10 and 5 give offsets 1 and 11.
void TDBFDBase::ParseDescriptors() {
    FFieldInfo.assign(FFieldCount, {});
    int running = 1;
    size_t nameLen = Flavour().NameSize;
    for (int i = 0; i < FFieldCount; ++i) {
        const uint8_t* d = &FFields[i * FFieldSize];
        TDBFFieldInfo& f = FFieldInfo[i];
        size_t n = 0;
        while (n < nameLen && d[n])
            ++n;
        f.Name = FromDbfText(std::string(reinterpret_cast<const char*>(d), n));
        f.Type = GetFieldType(i);
        f.Length = GetFieldLength(i);
        f.Decimals = GetFieldNumDecimal(i);
        f.Flags = GetFieldFlags(i);
        f.Offset = FDBFFormat == dfVisualFoxPro ? static_cast<int>(GetLE32(d + 12)) : running;
        running += f.Length;
    }
    FKeyFields.assign(FFieldCount, false);
    // FCutCounts and FUnconvertibleCounts are resized, keeping the counts of fields that already
    // exist, while the other per-field vectors start over.
    FCutCounts.resize(FFieldCount, 0);
    FUnconvertibleCounts.resize(FFieldCount, 0);
    FRequired.assign(FFieldCount, false);
    FDefaults.assign(FFieldCount, {});
    FFieldNoToFieldMaskIndex.assign(FFieldCount, 0);
    FFieldNoToFieldHasLenIndex.assign(FFieldCount, 0);
    FNullMaskFieldIndex = -1;
    // FNullMaskFieldIndex ends up at the last '0' field, or -1 when there is none.
    for (int i = 0; i < FFieldCount; ++i)
        if (FFieldInfo[i].Type == '0') FNullMaskFieldIndex = i;
}

// Preconditions: no file is open and FFields is empty. The header, descriptors, record length and
// key tags are built in memory first; nothing is written until the table file is created, and then
// the header and descriptors go out in one write.
void TDBFDBase::CreateTable(const std::string& database, const std::string& tableName,
                            const TTableMembers& members) {
    DBF_ASSERT(!FFileStream.Active(), "FFileStream = nil");
    FHeader.fill(0);
    const TDBFFlavourInfo& flavour = Flavour();
    FHeader[0] = flavour.Version; // SetMemoFlag below adds the memo bits
    TDBFDate today = DBFToday();
    // The year is stored relative to the flavour's YearBase and kept to one byte.
    FHeader[1] = static_cast<uint8_t>((today.Year - flavour.YearBase) & 0xFF);
    FHeader[2] = static_cast<uint8_t>(today.Month);
    FHeader[3] = static_cast<uint8_t>(today.Day);
    FCodePage = DefaultCodePage();
    FConverter = std::make_unique<TCodePageConverter>(FCodePage);
    // A code page with no language driver byte leaves byte 29 at 0; that case later gets a code
    // page file.
    FHeader[29] = LanguageDriverOfCodePage(FCodePage);
    if (!flavour.LanguageDriverName.empty())
        std::memcpy(&FHeader[32], flavour.LanguageDriverName.data(), flavour.LanguageDriverName.size());

    FFileName = DBFTablePath(database, tableName);
    FDatabase = database;
    DBF_ASSERT(FFields.empty(), "Length(FFields) = 0");
    FHasDbtMemoFiles = false;
    int recLen = 1;

    std::vector<TColumnInfo> columns = members.Columns;
    std::vector<std::string> used;
    size_t maxName = flavour.MaxNameBytes;
    for (auto& c : columns)
        c.Name = CutFieldName(c.Name, maxName, used);
    int count = static_cast<int>(columns.size());
    if (count == 0) DbfRaise("Table %s has no columns", FFileName.c_str());
    std::vector<uint8_t> block(static_cast<size_t>(FFieldSize) * count, 0);

    // offset starts at 1, after the deletion byte. FillFieldDescriptor moves it past the field, so
    // the field's length is the difference.
    int offset = 1;
    auto addColumn = [&](int i, const TColumnInfo& column) {
        uint8_t* desc = &block[static_cast<size_t>(i) * FFieldSize];
        int before = offset;
        FillFieldDescriptor(desc, column, offset);
        int length = offset - before;
        char type = static_cast<char>(desc[flavour.NameSize]); // the letter follows the name
        std::string rule = LengthRule(FDBFFormat, type, length);
        // An empty rule from LengthRule means the length is allowed, yet anything over 255 is
        // still refused because the descriptor's length is a single byte.
        if (!rule.empty() || length > 255)
            DbfRaise("Field %s type %s: length %d is not allowed, the length %s", column.Name.c_str(),
                     Letter(type).c_str(), length, rule.empty() ? "must be 1 to 255" : rule.c_str());
        if (type == 'P') DbfRaise("Type %s not implemented yet", "P");
        recLen += length;
        FHasDbtMemoFiles |= GetFieldTypeIsMemo(type);
    };
    for (int i = 0; i < count; ++i)
        addColumn(i, columns[i]);
    // Visual FoxPro tables with nullable columns get a hidden _NullFlags column after all user
    // columns; count includes it, so it becomes part of FFieldCount and the record length.
    if (FDBFFormat == dfVisualFoxPro && GetNullableFieldCount() > 0) {
        TColumnInfo nf;
        nf.Name = "_NullFlags";
        nf.DataType = "NULLFLAGS";
        nf.NotNull = 1;
        block.resize(block.size() + FFieldSize, 0);
        addColumn(count, nf);
        ++count;
    }

    FIndexFields.clear();
    std::vector<const TConstraintInfo*> joinedKeys;
    for (auto& c : members.Constraints) {
        // Column indexes in constraints are checked against the user columns only, so a constraint
        // cannot name _NullFlags.
        for (auto& col : c.Columns)
            if (col.ColumnIndex < 0 || col.ColumnIndex >= static_cast<int>(columns.size()))
                DbfRaise("Constraint %s names column %d, which does not exist", c.ConstraintName.c_str(),
                         col.ColumnIndex);
        // A primary key over several columns becomes a single tag keyed on its first column. Its
        // expression can only be made after ParseDescriptors, since JoinedKeyExpression reads
        // FFieldInfo. Its columns' descriptors are not flagged.
        if (c.ConstraintType == ctPrimaryKey && c.Columns.size() > 1 && !GetIndexExt().empty()) {
            // One tag whose key joins the columns; its expression is made
            // once the descriptors are read.
            joinedKeys.push_back(&c);
            FIndexFields.push_back({c.Columns[0].ColumnIndex, c.ConstraintName, {}});
            continue;
        }
        // Every other constraint flags each of its columns' descriptors. Primary key columns also
        // get one tag each, and a column that already has a tag gets no second one.
        for (auto& col : c.Columns) {
            SetFieldIndexFlag(&block[static_cast<size_t>(col.ColumnIndex) * FFieldSize], c);
            if (c.ConstraintType == ctPrimaryKey && !GetIndexExt().empty()) {
                bool known = false;
                for (auto& f : FIndexFields)
                    known |= f.FieldNo == col.ColumnIndex;
                if (!known) FIndexFields.push_back({col.ColumnIndex, c.ConstraintName, {}});
            }
        }
    }
    const TDBFIndexClass* indexClass = FIndexFields.empty() ? nullptr : FindDBFIndexClass(GetIndexClass());
    if (!FIndexFields.empty() && !indexClass)
        TLog::Global().Info("No index file support for " + DBFFormatName(FDBFFormat) + ": " + FFileName +
                            " is created without its key index");
    // Bit 0x01 of header byte 28 tells Open that an index file belongs to the table; it is set
    // only when an index class exists.
    if (indexClass) FHeader[28] |= 0x01;

    FFieldCount = count;
    FFields = block;
    // FFields keeps just the descriptors; the terminator and the backlink area exist only in the
    // written block. Example: one 32-byte descriptor plus the terminator is 33 bytes, which the
    // backlink rule pads to ((33+256+7)/8)*8+1 = 297.
    block.push_back(kTerminator);
    if (flavour.BacklinkArea) block.resize(((block.size() + 256 + 7) / 8) * 8 + 1, 0);
    size_t dataOffset = FHeaderSize + block.size();
    // Both the header length and the record length are stored in 16 bits, so each must fit 65535.
    if (dataOffset > 0xFFFF)
        DbfRaise("Table %s: %d columns make the header longer than 65535 bytes", FFileName.c_str(), count);
    if (recLen > 0xFFFF)
        DbfRaise("Table %s: the record length %d is longer than 65535 bytes", FFileName.c_str(), recLen);
    PutLE16(&FHeader[8], static_cast<uint32_t>(dataOffset));
    PutLE16(&FHeader[10], static_cast<uint32_t>(recLen));
    FPropDataOffs = static_cast<int>(dataOffset);
    SetMemoFlag(FHasDbtMemoFiles);
    ParseDescriptors();
    // Fills in the expressions the joined keys could not have above, now that FFieldInfo exists.
    for (const TConstraintInfo* c : joinedKeys)
        for (auto& f : FIndexFields)
            if (f.IndexName == c->ConstraintName && f.Expression.empty())
                f.Expression = JoinedKeyExpression(*c);
    FCurrentRecordBuffer.assign(recLen, ' ');
    FCurrentRecNo = -1;
    AfterOpen();

    // The table file is locked first, so that a table in use elsewhere is
    // refused before any of its files is touched.
    FFileStream.Create(FFileName);
    // These flags let the failure path delete only the memo and index files whose creation had
    // started.
    bool memoStarted = false, indexStarted = false;
    const std::string cpgName = CompanionFile(FFileName, ".CPG");
    try {
        // A code page the header byte cannot name (UTF-8) goes into a code
        // page file, as GIS programs write and read it; a file left by an
        // earlier table of that name would override the header, so it goes.
        if (FHeader[29] == 0)
            WriteCodePageFile(cpgName, FCodePage);
        else
            DbfDeleteFile(cpgName);
        memoStarted = FHasDbtMemoFiles;
        if (FHasDbtMemoFiles) CreateMemo();
        indexStarted = indexClass != nullptr;
        if (indexClass) {
            AdoptIndexFile((*indexClass)(this, IndexFileName(), FIndexFields, true));
            FIndexFileType = GetIndexClass();
            NoteIndexTags(false);
        }
        // One write: a process killed here leaves an empty file or a whole
        // table, never a header without its columns.
        std::string bytes(reinterpret_cast<const char*>(FHeader.data()), FHeaderSize);
        bytes.append(reinterpret_cast<const char*>(block.data()), block.size());
        bytes += kEof;
        FFileStream.WriteAt(0, bytes);
        // FDiskIndexFlag follows the index bit as it was just written to disk.
        FDiskIndexFlag = (FHeader[28] & 0x01) != 0;
    } catch (...) {
        // A table that could not be made leaves none of its files.
        FFileStream.Close();
        DbfDeleteFile(FFileName);
        // The names are taken before CloseFiles, which may release the memo and index objects they
        // are derived from.
        const std::string memoName = MemoFileName(), indexName = IndexFileName();
        try {
            CloseFiles();
        } catch (...) {
            // The failure that stopped the table is the one to report.
        }
        if (memoStarted) DbfDeleteFile(memoName);
        if (indexStarted) DbfDeleteFile(indexName);
        // A code page file is deleted only in the case where this call wrote one.
        if (FHeader[29] == 0) DbfDeleteFile(cpgName);
        throw;
    }
}

// Joins the key's columns with '+', each turned into text: character columns as they are, numbers
// through STR with a width, dates through DTOS. Example: NAME (C) and QTY (N, length 5, 0
// decimals) give "NAME+STR(QTY,5,0)". Any other type raises, which AddJoinedTag catches to drop
// the tag.
std::string TDBFDBase::JoinedKeyExpression(const TConstraintInfo& key) const {
    std::string expr;
    for (auto& col : key.Columns) {
        const TDBFFieldInfo& f = FFieldInfo[col.ColumnIndex];
        std::string part;
        switch (f.Type) {
        case 'C':
            part = f.Name;
            break;
        case 'N':
        case 'F':
            part = DbfFormat("STR(%s,%d,%d)", f.Name.c_str(), f.Length, f.Decimals);
            break;
        case 'I':
        case '+':
            part = "STR(" + f.Name + ",11)";
            break;
        case 'Y':
            part = "STR(" + f.Name + ",20,4)";
            break;
        case 'B':
        case 'O':
            part = DbfFormat("STR(%s,20,%d)", f.Name.c_str(), f.Decimals);
            break;
        case 'D':
            part = "DTOS(" + f.Name + ")";
            break;
        default:
            DbfRaise("Primary key %s: column %s of type %s cannot be part of a key of several columns",
                     key.ConstraintName.c_str(), f.Name.c_str(), Letter(f.Type).c_str());
        }
        expr += (expr.empty() ? "" : "+") + part;
    }
    return expr;
}

// CreateMemo makes a new memo file under MemoFileName, while OpenMemo opens the one beside the
// table under the memo extension.
void TDBFDBase::CreateMemo() {
    FMemo = GetMemoClass();
    FMemo->Create(MemoFileName(), true);
}

void TDBFDBase::OpenMemo() {
    FMemo = GetMemoClass();
    FMemo->Create(CompanionFile(FFileName, GetMemoExt()), false);
    FMemo->Open();
}

// Returns at once if the table is already open. Otherwise it reads the header, sets the code page,
// reads and checks the descriptors, then opens the memo and index files. Any failure closes
// whatever was opened and passes the error on, so a false return never happens here.
bool TDBFDBase::Open() {
    if (FFileStream.Active()) return true;
    ResetState();
    FFileStream.Open(FFileName);
    try {
        // Under the lock of the old table, as the pack itself renames.
        if (FinishInterruptedPack()) {
            FFileStream.Close();
            FFileStream.Open(FFileName);
        }
        FHeader.fill(0);
        size_t n = FFileStream.ReadAt(0, FHeader.data(), FHeaderSize);
        if (n < static_cast<size_t>(FHeaderSize))
            DbfRaise("Error: FileStream.Size %d, readed %d", static_cast<int>(FFileStream.Size()),
                     static_cast<int>(n));
        // Any of bits 0x70 of the version byte marks SQL table files.
        FHasSqlTableFiles = (FHeader[0] & 0x70) != 0;
        // A flavour whose version byte has no memo bits tells of the memo in the flags byte.
        const TDBFFlavourInfo& flavour = Flavour();
        FHasDbtMemoFiles =
            (FHeader[0] & 0x80) != 0 || (flavour.MemoBits == 0 && (FHeader[28] & flavour.MemoFlag) != 0);
        int recLen = RecordLength();
        DBF_ASSERT(recLen != 0, "recLen <> 0");
        int dataOffset = DataOffset();
        // The header length must leave room past the fixed header for at least the terminator
        // byte.
        if (dataOffset < FHeaderSize + 1)
            DbfRaise("Table %s: header length %d is shorter than the header", FFileName.c_str(), dataOffset);
        if (GetRecordCount() < 0)
            DbfRaise("Table %s: record count %d is not valid", FFileName.c_str(), GetRecordCount());
        // A language driver byte with no known code page (0) falls back to the default setting.
        int cp = CodePageOfLanguageDriver(FHeader[29]);
        FCodePage = cp ? cp : DefaultCodePage();
        // A code page file beside the table (as GIS programs write it) names
        // the code page its text was written in, over the header's driver.
        std::string cpgName = CompanionFile(FFileName, ".CPG");
        if (DbfFileExists(cpgName)) {
            TDBFFileStream cpg;
            cpg.Open(cpgName);
            // Up to 64 bytes of the code page file are read. Unknown text is logged and leaves the
            // code page taken from the header.
            std::string text(64, '\0');
            text.resize(cpg.ReadAt(0, text.data(), text.size()));
            int named = CodePageOfCpgText(text);
            if (named)
                FCodePage = named;
            else
                TLog::Global().Info(cpgName + ": code page \"" + Trim(text) + "\" is not known; " +
                                    FFileName + " is read in code page " + std::to_string(FCodePage));
        }
        try {
            FConverter = std::make_unique<TCodePageConverter>(FCodePage);
        } catch (const std::exception& e) {
            // A code page this system cannot convert: read with the setting.
            TLog::Global().Info(FFileName + ": " + e.what() + "; using the DBF code page setting");
            FCodePage = DefaultCodePage();
            FConverter = std::make_unique<TCodePageConverter>(FCodePage);
        }

        int64_t pos = FHeaderSize;
        FFields.clear();
        std::vector<uint8_t> desc(FFieldSize);
        bool terminated = false;
        // Descriptors are read FFieldSize bytes at a time until one starts with the terminator or
        // the header length is reached; a short read that is not a terminator raises.
        // FPropDataOffs then takes the position just past the descriptors and terminator.
        while (pos + FFieldSize <= dataOffset) {
            size_t got = FFileStream.ReadAt(pos, desc.data(), FFieldSize);
            if (got > 0 && desc[0] == kTerminator) {
                ++pos;
                terminated = true;
                break;
            }
            if (got < static_cast<size_t>(FFieldSize)) DbfRaise("error: readed %d", static_cast<int>(got));
            FFields.insert(FFields.end(), desc.begin(), desc.end());
            pos += FFieldSize;
        }
        // When no whole descriptor fits any more, a lone terminator byte before the header length
        // is still consumed.
        if (!terminated && pos < dataOffset) {
            uint8_t b = 0;
            if (FFileStream.ReadAt(pos, &b, 1) == 1 && b == kTerminator) ++pos;
        }
        FPropDataOffs = static_cast<int>(pos);
        FFieldCount = static_cast<int>(FFields.size() / FFieldSize);
        ParseDescriptors();
        int running = 1;
        // Each field must be readable for this format, of a known type, of an allowed non-zero
        // length and inside the record. Formats other than Visual FoxPro must also place the
        // fields back to back; running ends as 1 plus all lengths.
        for (int i = 0; i < FFieldCount; ++i) {
            const TDBFFieldInfo& f = FFieldInfo[i];
            if (!IsFieldTypeReadable(f.Type))
                DbfRaise("Feild type %s not allowed for table type %s", Letter(f.Type).c_str(),
                         DBFFormatName(FDBFFormat).c_str());
            if (f.Type == 'P') DbfRaise("Type %s not implemented yet", "P");
            // strchr also finds the string's own terminating zero, so a zero type letter needs its
            // own test.
            if (!std::strchr("CQVNFDT@LI+YBMGOW0", f.Type) || f.Type == 0)
                DbfRaise("Unknown type %s", Letter(f.Type).c_str());
            if (!LengthRule(FDBFFormat, f.Type, f.Length).empty() || f.Length == 0)
                DbfAssertFailed(
                    DbfFormat("Field type \"%s\" size %d mismatch", Letter(f.Type).c_str(), f.Length),
                    __FILE__, __LINE__);
            if (f.Offset < 1 || static_cast<int64_t>(f.Offset) + f.Length > recLen ||
                (FDBFFormat != dfVisualFoxPro && f.Offset != running))
                DbfRaise(
                    "Table %s: field %s lies outside the record (offset %d, length %d, record length %d)",
                    FFileName.c_str(), f.Name.c_str(), f.Offset, f.Length, recLen);
            running += f.Length;
        }
        FCurrentRecordBuffer.assign(recLen, ' ');
        FCurrentRecNo = -1;
        FDiskIndexFlag = (FHeader[28] & 0x01) != 0;
        // The record length the fields need is checked against the header and against the file's
        // size.
        CheckRecordArea(running);
        AfterOpen();
        // Some writers leave the memo flag unset although the table has memo
        // columns and its memo file is there.
        if (!FHasDbtMemoFiles && DbfFileExists(CompanionFile(FFileName, GetMemoExt())))
            for (int i = 0; i < FFieldCount; ++i)
                FHasDbtMemoFiles |= GetFieldTypeIsMemo(FFieldInfo[i].Type);
        if (FHasDbtMemoFiles) OpenMemo();
        OpenIndexFile();
    } catch (...) {
        try {
            CloseFiles();
        } catch (...) {
            // The failure that kept the table closed is the one to report.
        }
        throw;
    }
    return true;
}

// whole is the number of complete records after the header length, capped at INT32_MAX. Any
// refusal records why writes are refused and lowers the record count in memory only, so reads stop
// at the last whole record.
void TDBFDBase::CheckRecordArea(int recordBytes) {
    const int64_t size = FFileStream.Size();
    const int64_t dataOffset = DataOffset(), recLen = RecordLength();
    const int count = GetRecordCount();
    const int64_t whole =
        std::clamp<int64_t>(size >= dataOffset ? (size - dataOffset) / recLen : 0, 0, INT32_MAX);
    auto refuse = [&](const std::string& what, int64_t readable) {
        FWriteRefusal = "Table " + FFileName + " is damaged: " + what + "; it is not written";
        ReportDamageOnce(FWriteRefusal);
        // In memory only: reads stop at the last whole record.
        PutLE32(&FHeader[4], static_cast<uint32_t>(std::min<int64_t>(count, readable)));
    };
    if (dataOffset > size) {
        refuse(DbfFormat("its header length %d lies past the end of the file (%lld bytes)",
                         static_cast<int>(dataOffset), static_cast<long long>(size)),
               0);
        return;
    }
    if (recLen != recordBytes) {
        refuse(DbfFormat("its record length %d is not the %d bytes of its fields", static_cast<int>(recLen),
                         recordBytes),
               whole);
        return;
    }
    // Example: header length 98, record length 20 and a 160-byte file give whole = 62/20 = 3. If
    // the header counts 5 and byte 158 is the end-of-file byte, the count becomes 3 and is
    // written.
    if (count <= whole) return;
    // More records counted than the file holds. Data that ends on a record
    // boundary, with the end-of-file byte or the end of the file, is a
    // header a writer did not get to rewrite: believe the file.
    uint8_t next = kEof;
    // A read past the end leaves next at kEof, so a file ending exactly on a record boundary is
    // treated like one that ends with the end-of-file byte.
    FFileStream.ReadAt(dataOffset + whole * recLen, &next, 1);
    if (next == static_cast<uint8_t>(kEof)) {
        SetRecordCount(static_cast<int>(whole));
        WriteHeader();
        return;
    }
    refuse(DbfFormat("the file ends inside record %lld of the %d its header counts",
                     static_cast<long long>(whole + 1), count),
           whole);
}

// FKeyFields is cleared and the type set to itNDX, so a table that ends up without an index has no
// key fields. The index is opened only if the format has an index extension and either header bit
// 0x01 is set or FIndexDirty is true.
void TDBFDBase::OpenIndexFile() {
    FKeyFields.assign(FFieldCount, false);
    FIndexFileType = itNDX;
    std::string ext = GetIndexExt();
    if (ext.empty() || (!(FHeader[28] & 0x01) && !FIndexDirty)) return;
    const TDBFIndexClass* cls = FindDBFIndexClass(GetIndexClass());
    if (!cls) {
        TLog::Global().Info("Index file of " + FFileName + " is not opened: no index support for " +
                            DBFFormatName(FDBFFormat));
        return;
    }
    std::string name = CompanionFile(FFileName, ext);
    // A file that cannot be opened (missing, in use) keeps the table closed.
    AdoptIndexFile((*cls)(this, name, {}, false));
    try {
        FIndexFile->Open();
    } catch (const EDBFError& e) {
        // A damaged index never hides its table: the table is served without
        // it (searches scan), its flag goes down with the first write, and
        // REINDEX builds it again.
        IndexFailure(EDBFIndexDamaged(e.what()));
        FIndexFile.reset();
        return;
    }
    FIndexFileType = GetIndexClass();
    // Passing true logs the tags whose expression cannot be used.
    NoteIndexTags(true);
}

// Sorts each tag by its key: a single field marks FKeyFields; joined parts whose key length
// matches JoinedLength go into FJoinedTags, which RebuildTable uses to make them again; any other
// tag is only logged, if log is set.
void TDBFDBase::NoteIndexTags(bool log) {
    FKeyFields.assign(FFieldCount, false);
    FJoinedTags.clear();
    TDBFIndexTree* tree = FIndexFile ? FIndexFile->Tree() : nullptr;
    if (!tree) return;
    for (int idx = 0; idx < tree->GetIndexCount(); ++idx) {
        const TDBFExpressionValue& e = tree->GetIndexExpression(idx);
        if (e.FieldNo >= 0 && e.FieldNo < FFieldCount) {
            FKeyFields[e.FieldNo] = true;
        } else if (!e.Parts.empty() && tree->GetIndexKeyLength(idx) == e.JoinedLength()) {
            FJoinedTags.push_back(idx);
        } else if (log) {
            // Written by another program: reading goes on, changes of records
            // are refused (CheckTagsMaintainable) so that the tag never goes stale.
            TLog::Global().Error("Tag " + tree->GetIndexName(idx) + " of " + FIndexFile->FileName() +
                                 " has an expression this program cannot evaluate (" + e.Error +
                                 "); it is not used for searches, and records of " + FFileName +
                                 " cannot be added or changed");
        }
    }
    NotePrimaryKeyTag();
}

// The on-disk count leaves out records still waiting in the append buffer; FHeaderDirty stays set
// while the written count is below the one in memory, so the header has to be written again later.
void TDBFDBase::WriteHeader() {
    CheckOpen();
    // The header on disk counts only records that are on disk.
    int onDisk = GetRecordCount();
    if (!FAppendBuffer.empty()) onDisk = std::min(onDisk, FAppendFirst);
    std::array<uint8_t, 68> header = FHeader;
    PutLE32(&header[4], static_cast<uint32_t>(onDisk));
    FFileStream.WriteAt(0, header.data(), FHeaderSize);
    FDiskIndexFlag = (header[28] & 0x01) != 0;
    FHeaderDirty = onDisk != GetRecordCount();
}

// Descriptor i sits at FHeaderSize + i * FFieldSize. Its bytes come from FFields, so flags or
// counters changed in memory reach the file only through this call.
void TDBFDBase::WriteFieldDescriptor(int fieldNo) {
    CheckOpen();
    CheckFieldNo(fieldNo);
    FFileStream.WriteAt(FHeaderSize + static_cast<int64_t>(fieldNo) * FFieldSize,
                        &FFields[fieldNo * FFieldSize], FFieldSize);
}

} // namespace velmora
