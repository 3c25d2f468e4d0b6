#pragma once
// The DBF table classes: TDBFDBase (dBase III) and one class per further
// flavour. Tables are made and opened through DBFEngine.h:
//   auto t = OpenDBFTable(folder, "ORDERS");
//   for (t->First(); !t->Eof(); t->Next()) if (t->ReadRecord()) use(t->GetFieldValue(0));
// The sources are split by concern (see README.md in this folder).
#include "dbf/index/DBFIndexFile.h"
#include "dbf/io/DBFFile.h"
#include "dbf/table/DBFFlavourCatalogue.h"
#include "dbf/table/TableMembers.h"
#include "dbf/table/VirtualValue.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

class TDBFMemoFile;
class TCodePageConverter;
class EDBFError;

// Where the update date written into new table headers comes from (the
// local date by default). Tests set a fixed date.
struct TDBFDate {
    int Year = 0, Month = 0, Day = 0;
};
using TDBFDateSource = std::function<TDBFDate()>;
void SetDBFDateSource(TDBFDateSource source); // empty: back to the local date
TDBFDate DBFToday();

// Language-driver id (header byte 29) of a code page, 0 when none is known,
// and the code page an id stands for, 0 when unknown.
uint8_t LanguageDriverOfCodePage(int codePage);
int CodePageOfLanguageDriver(uint8_t id);

enum TDBFTransactionAction { trActionInsert, trActionEdit, trActionDelete };

struct TDBFTransactionBuffer {
    int RecNo = 0;
    int Count = 1; // consecutive inserts share one entry
    TDBFTransactionAction Action = trActionInsert;
    std::string Buffer; // the old record of an edit
};

// How SetFieldValue treats autoincrement columns.
enum TDBFSetMode {
    smInsert, // generate the next number
    smUpdate, // keep the stored number
    smCopy,   // store the given number (rebuilding a table)
};

// The parsed view of one descriptor.
struct TDBFFieldInfo {
    std::string Name; // UTF-8
    char Type = 'C';
    int Offset = 0;
    int Length = 0;
    int Decimals = 0;
    uint8_t Flags = 0; // Visual FoxPro field flags
};

class TDBFDBase {
public:
    TDBFDBase(TDBFFormat format, const std::string& database, const std::string& tableName);
    virtual ~TDBFDBase();
    TDBFDBase(const TDBFDBase&) = delete;
    TDBFDBase& operator=(const TDBFDBase&) = delete;

    // ---- flavour hooks
    virtual void WriteMemoReference(int fieldNo, int64_t block, int64_t size);
    virtual bool IsSystemField(int fieldNo) const;
    // The type lists of the flavour's catalogue row.
    virtual bool IsFieldTypeAllowed(char type) const { return Flavour().Allows(type); }
    // Types a table of the flavour may hold when other programs wrote it.
    virtual bool IsFieldTypeReadable(char type) const { return Flavour().Reads(type); }
    virtual bool IsFieldTypeIndexable(char type) const { return Flavour().Indexes(type); }
    virtual void FillFieldDescriptor(uint8_t* desc, const TColumnInfo& column, int& offset);
    // Name, type letter, length and decimals of a descriptor: the same fields
    // in every flavour, at flavour-specific places (decimals follow length).
    // Checks the type and the length and returns the letter.
    char FillDescriptorBasics(uint8_t* desc, const TColumnInfo& column, int& offset, size_t nameSize,
                              int typeAt, int lengthAt);
    virtual void SetFieldIndexFlag(uint8_t* desc, const TConstraintInfo& constraint);
    virtual void SetMemoFlag(bool hasMemo);
    virtual bool Open();
    virtual void OpenIndexFile();
    virtual std::unique_ptr<TDBFMemoFile> GetMemoClass() const;
    virtual TIndexFileType GetIndexClass() const { return Flavour().IndexKind; }
    virtual bool VirtualContainsValue(const TVirtualValue& value) const;
    virtual std::string GetMemoExt() const { return std::string(Flavour().MemoExt); }
    virtual std::string GetIndexExt() const { return std::string(Flavour().IndexExt); }
    virtual char GetFieldType(int fieldNo) const;
    virtual int GetFieldDbfType(int fieldNo) const;
    virtual int GetFieldLength(int fieldNo) const;
    virtual int GetFieldNumDecimal(int fieldNo) const;
    virtual uint8_t GetFieldFlags(int fieldNo) const;
    virtual bool GetFieldNullable(int fieldNo) const;
    virtual bool GetFieldTypeIsMemo(char type) const;
    virtual std::string GetFieldName(int fieldNo) const;
    virtual bool GetFieldNull(int fieldNo);
    virtual TVirtualValue GetFieldValue(int fieldNo);
    // Builds tag idxNo's key for a value of column fieldNo; false when the
    // table has no key format for it.
    virtual bool GetIndexKeyData(const TVirtualValue& value, int fieldNo, std::string& key, int idxNo);
    virtual TVirtualFieldDesc DescribeField(int fieldNo);
    virtual void SetFieldValue(int fieldNo, const TVirtualValue& value, TDBFSetMode mode);
    virtual int GetNullableFieldCount() const { return 0; }
    virtual int GetNullFlagsLength(int count) const { return (count + 7) / 8; }
    virtual void CreateTable(const std::string& database, const std::string& tableName,
                             const TTableMembers& members);
    virtual void PackTable(bool packMemo, bool packDbf);
    virtual void ZapTable();
    virtual void ReindexTable();

    // ---- state
    TDBFFormat DBFFormat() const { return FDBFFormat; }
    const TDBFFlavourInfo& Flavour() const { return kDBFFlavours[FDBFFormat]; }
    const std::string& FileName() const { return FFileName; }
    bool Active() const { return FFileStream.Active(); }
    void Close();
    int GetRecordCount() const;
    void SetRecordCount(int count);
    int HeaderSize() const { return FHeaderSize; }
    int DataOffset() const;
    int RecordLength() const;
    int FieldCount() const { return FFieldCount; }
    const TDBFFieldInfo& Field(int fieldNo) const;
    int GetFieldNo(const std::string& name) const;
    bool GetFieldIsKey(int fieldNo) const;
    bool HasMemo() const { return FHasDbtMemoFiles; }
    TDBFMemoFile* Memo() const { return FMemo.get(); }
    TDBFIndexFile* IndexFile() const { return FIndexFile.get(); }
    TIndexFileType IndexFileType() const { return FIndexFileType; }
    // The production index could not be read; the table works without it.
    bool IndexDamaged() const { return FIndexDamaged; }
    // The table has a production index file that does not hold every record
    // (its flag is down: a build failed, stopped or was killed, or the file
    // is damaged): REINDEX builds it.
    bool IndexNeedsRebuild() const;
    // True once after the first insert or edit rebuilt an index file whose
    // flag a killed or stopped run had left down (TakeUpIndexBeforeWrite).
    bool TakeIndexRebuilt() {
        bool r = FIndexRebuilt;
        FIndexRebuilt = false;
        return r;
    }
    // Why the table may not be written (its files contradict each other),
    // empty when it may; reading goes on where it is safe.
    const std::string& WriteRefusal() const { return FWriteRefusal; }
    // True once after records were written since the last call.
    bool TakeWritten() {
        bool w = FWritten;
        FWritten = false;
        return w;
    }
    int CodePage() const { return FCodePage; }
    // The code page of text in a table this object creates, and in one whose
    // header and code page file (.cpg) name none; the process setting
    // (DbfCodePage) while 0. A code page the header cannot name is written
    // into a code page file beside a new table.
    void SetCodePage(int codePage) { FDefaultCodePage = codePage; }
    int DefaultCodePage() const;
    // Values cut to fit a C, V or Q field, per column, since the table object
    // was made; text characters the code page cannot hold, per column.
    const std::vector<int64_t>& CutValueCounts() const { return FCutCounts; }
    const std::vector<int64_t>& UnconvertibleCounts() const { return FUnconvertibleCounts; }
    void WriteHeader();
    void WriteFieldDescriptor(int fieldNo);
    const uint8_t* HeaderBytes() const { return FHeader.data(); }
    const uint8_t* FieldDescriptor(int fieldNo) const {
        return &FFields[static_cast<size_t>(fieldNo) * FFieldSize];
    }

    // A failure of the index file: a failed write sets the index aside and
    // goes on (false: the caller raises it); damage found while reading it is
    // reported once, the table goes on without the index (true), and its flag
    // goes down with the first write.
    bool IndexFailure(const EDBFError& e);

    // ---- records
    void First();
    void Next();
    bool Eof() const; // current record number >= record count
    int RecNo() const { return FCurrentRecNo; }
    void SetRecno(int recNo);
    bool ReadRecord();
    void WriteRecord();
    bool GetRecordDeleted() const;
    void SetRecordDeleted(bool deleted);
    // values: one per column in column order; missing trailing values count
    // as absent. Appends are buffered until Commit (or Close).
    void InsertRecord(const std::vector<TVirtualValue>& values);
    void EditRecord(const std::vector<TVirtualValue>& values);
    // Writes buffered records, the end-of-file byte and the header.
    void Commit();
    // Appends to a table that is empty when they start defer its MDX or CDX
    // tags: the keys are collected (within memoryBudget bytes, spilled to a
    // temporary file beyond it) and the tags built from them sorted at Close,
    // or earlier when anything else uses the tags. Until then the header's
    // index flag is cleared, so a table left by a crash opens without its
    // index, and REINDEX builds it. On by default; off, every append adds its
    // keys at once.
    void SetBulkIndexBuild(bool on, size_t memoryBudget = kBulkIndexBudgetDefault);
    // Small enough that a load of tens of thousands of rows already fills
    // it: memory then stays the same however many rows follow.
    static constexpr size_t kBulkIndexBudgetDefault = 2u << 20;
    bool BulkIndexPending() const { return FBulkIndex; }
    const std::string& RecordBuffer() const { return FCurrentRecordBuffer; }

    // ---- transactions (undo)
    void StartTransaction();
    void RollbackTransaction();
    void ClearTransactionData();
    bool InTransaction() const { return FInTransaction; }
    void EndTransaction(); // keep the changes

    // ---- statements: a statement that fails leaves the table as before it,
    // inside or outside a transaction (records, keys, table and memo files
    // cut back to their length at BeginStatement).
    void BeginStatement();
    void EndStatement();
    void RollbackStatement();

    // ---- table operations
    void DropTable();
    void DropMemoFile();
    void DropIndexFile();
    void AlterTableAddField(const TTableMembers& members);
    void AlterTableDropField(const TTableMembers& members);
    void AlterTableAlterField(const TTableMembers& members);
    void AlterTableCreateIndex(const TTableMembers& members);
    void AlterTableDropIndex(const std::vector<std::string>& indexNames);

    // Raw memo bytes of a memo-like column of the current record (in the
    // table's code page); false when the field holds no reference.
    bool ReadMemoBytes(int fieldNo, std::string& bytes);

protected:
    struct TMemoRef {
        int64_t Block = 0;
        int64_t Size = 0; // only HiPer-Six keeps it in the record
    };
    // The memo reference of column fieldNo in a record's bytes.
    virtual TMemoRef MemoReferenceIn(const uint8_t* record, int fieldNo) const;
    TMemoRef ReadMemoReference(int fieldNo) const {
        return MemoReferenceIn(reinterpret_cast<const uint8_t*>(FCurrentRecordBuffer.data()), fieldNo);
    }
    // The column keeps a memo reference (memo, general, blob, binary memo).
    bool HoldsMemoReference(int fieldNo) const;
    virtual int FieldBytesForType(char type) const;
    void CheckFieldNo(int fieldNo) const;
    void CheckOpen() const;
    void FlushAppends();
    // An append in two steps: StartNewRecord makes the current record the
    // blank one after the last; AppendCurrentRecord adds it to the append
    // buffer and counts it.
    void StartNewRecord();
    void AppendCurrentRecord();
    // Names this table, column fieldNo (when in range) and the current
    // record in a failure that does not name them yet.
    void AddErrorContext(EDBFError& e, int fieldNo) const;
    void AddUndo(TDBFTransactionAction action);
    char LookupType(const std::string& typeName, const std::string& columnName) const;
    int DefaultLength(char type) const;
    std::string CutFieldName(const std::string& name, size_t maxLen, std::vector<std::string>& used) const;
    void ParseDescriptors();
    // At open: the header's lengths and count against the descriptors
    // (recordBytes: 1 + the field lengths) and the file. A header that
    // counts records past a clean end of the data is repaired; any other
    // disagreement leaves the table readable as far as its records are whole
    // and refuses writes (WriteRefusal).
    void CheckRecordArea(int recordBytes);
    // Before the first insert or edit after opening: an intact index file
    // whose flag is down is rebuilt, so that its tags (a primary key among
    // them) serve the records written from then on. A build that fails
    // leaves the table without it, as before; the end of the run tries again.
    void TakeUpIndexBeforeWrite();
    // Before the first memo value written after opening: the memo file's
    // next free block must lie past every value a record names, or the new
    // value would overwrite one (the table is then refused for writing).
    void CheckMemoNextBlock();
    virtual void AfterOpen() {}
    void AssignNullBits();
    bool GetBit(int bit) const;
    void SetBit(int bit, bool on);
    void WriteText(int fieldNo, const TVirtualValue& value, bool present);
    void WriteNumber(int fieldNo, const TVirtualValue& value, bool present);
    void WriteDate(int fieldNo, const TVirtualValue& value, bool present);
    void WriteLogical(int fieldNo, const TVirtualValue& value, bool present);
    void WriteMemo(int fieldNo, const TVirtualValue& value, bool present, TDBFSetMode mode);
    void WriteMemoValueBytes(int fieldNo, std::string_view bytes, bool isText);
    TVirtualValue ReadText(int fieldNo) const;
    TVirtualValue ReadNumber(int fieldNo) const;
    TVirtualValue ReadDate(int fieldNo) const;
    TVirtualValue ReadLogical(int fieldNo) const;
    TVirtualValue ReadMemo(int fieldNo);
    std::string ToDbfText(int fieldNo, const std::string& utf8);
    std::string FromDbfText(const std::string& bytes) const;
    uint8_t* FieldPtr(int fieldNo) {
        return reinterpret_cast<uint8_t*>(FCurrentRecordBuffer.data()) + FOffsetsAt(fieldNo);
    }
    const uint8_t* FieldPtr(int fieldNo) const {
        return reinterpret_cast<const uint8_t*>(FCurrentRecordBuffer.data()) + FOffsetsAt(fieldNo);
    }
    int FOffsetsAt(int fieldNo) const { return FFieldInfo[fieldNo].Offset; }
    void OpenMemo();
    void CreateMemo();
    std::string MemoFileName() const;
    std::string IndexFileName() const;
    void ResetState();
    // Closes the table, memo and index files without committing and forgets
    // the table's layout.
    void CloseFiles();
    // The next number of an autoincrement column whose counter is the
    // little-endian word at counterAt in its descriptor: the counter as it
    // stands; the counter moves on by step and the descriptor is written.
    int32_t NextAutoIncrement(int fieldNo, int counterAt, int step);
    void UpdateIndexes(int fieldNo, const TVirtualValue* oldValue, const TVirtualValue* newValue);
    // Starts deferring the tags (see SetBulkIndexBuild) when the table is
    // empty and has tags to defer.
    void BeginBulkIndex();
    // Commits, builds the deferred tags and sets the index flag again.
    void FinishBulkIndex();
    // After a failed or stopped build of the tags: the table goes on without
    // its index file, the flag down, so that REINDEX builds it again.
    void SetIndexAside();
    // Closes and forgets the index file and the table's key state; the
    // index flag goes down in memory only.
    void ForgetIndexFile();
    // The index file is about to change on disk: its flag goes down on disk
    // first and comes up again (SettleIndex) only once every change is
    // written, so a table left at any moment never claims tags that miss a
    // record.
    void IndexWriting();
    // The index file is whole again: the flag comes up with the next header
    // (not while its tags are known to miss records).
    void RaiseIndexFlag();
    // The tags are about to be made (a new tag, a new or taken-up file, a
    // rebuild): the flag goes down and stays down until they are built.
    void MarkIndexIncomplete();
    // Writes the index file's changes; the flag may come up with the next
    // header when every record is on disk too.
    void SettleIndex();
    // Before a change that keeps the tags up to date: a tag whose expression
    // cannot be evaluated would go stale, so the change is refused with the
    // expression's failure.
    void CheckTagsMaintainable() const;
    // Takes an index file object as the table's production index.
    void AdoptIndexFile(std::unique_ptr<TDBFIndexFile> file);
    // Refuses a change of a table whose files contradict each other.
    void CheckWritable() const;
    // Before a change of records: CheckWritable, and a damaged index's flag
    // goes down.
    void PrepareWrite();
    // After a short write: the records from keep on are not on disk; the
    // file is cut after the last whole one, ends with 0x1A and the header
    // counts what is there.
    void DropUnwrittenRecords(int keep);
    // The value to store for a column: empty text for a number column is null.
    const TVirtualValue& PresentValue(int fieldNo, const TVirtualValue& value) const;
    // Adds or removes every key of the current record buffer.
    void UpdateRecordKeys(bool add);
    // Adds or removes the keys of the tags joined from several columns.
    void UpdateJoinedKeys(bool add);
    // After the index file was opened or made: the columns whose values key
    // a tag, and the tags joined from columns. With log, tags whose
    // expression cannot be evaluated are named in the log.
    void NoteIndexTags(bool log);
    // The tag of a primary key made through the SQL gateway, whose keys stay
    // unique among the live records (DBFPrimaryKeys.cpp).
    void NotePrimaryKeyTag();
    // Raises, naming the key, when the record buffer would repeat the
    // primary key of another live record; returns its key ("" when the
    // table has no such key or the record gives none). `before`: the record
    // as it was, for an edit (a key it keeps is not looked up).
    std::string CheckPrimaryKey(const std::string* before);
    // The primary key of the record buffer; `shown` gets its columns and
    // values for a message. False when the tag takes no key for it.
    bool PrimaryKeyOf(std::string& key, std::string* shown);
    // Whether record recNo (0-based) is counted and not marked deleted.
    bool RecordLive(int recNo);
    // The expression of one tag for a primary key of several columns:
    // character columns as they are, STR() of numbers, DTOS() of dates.
    std::string JoinedKeyExpression(const TConstraintInfo& key) const;
    // Adds a tag joining the named columns (a rebuilt table keeps its key);
    // a column that is gone or can no longer be keyed drops the tag with a
    // log line.
    void AddJoinedTag(const std::string& name, const std::vector<std::string>& columns);
    // The record recNo into the buffer, from the append buffer or the file.
    void LoadRecordForUndo(int recNo);
    // Writes the buffer back where LoadRecordForUndo found it.
    void StoreRecordForUndo();
    // Undoes the undo entries from `first` on, newest first, leaving records
    // from cutFrom on alone (the caller cuts them off).
    void UndoEntries(size_t first, int cutFrom);
    // Cuts the file after the counted records and ends it with 0x1A.
    void CutToRecordCount();
    // Rebuilds the table under a new column list through a temporary file;
    // source[i] names the old column new column i takes its values from
    // (-1: new column, written empty).
    void RebuildTable(const TTableMembers& members, const std::vector<int>& source);
    TTableMembers MembersFromDescriptors() const;
    // Replaces a damaged production index by a new one with a tag for every
    // column its descriptor marks as indexed (dBase); without such columns
    // the table loses its index flag.
    void RebuildDamagedIndex();
    // Opening: the renames of a pack that was killed after its new files
    // were complete (see PackTable); true when it found one.
    bool FinishInterruptedPack();
    // The column a descriptor stands for, as CreateTable takes it.
    virtual TColumnInfo ColumnOfDescriptor(int fieldNo) const;
    // While a table is rebuilt: takes the autoincrement counter of column
    // fieldNo from the same column of the old table (a column of the same type).
    virtual void TakeFieldCounter(int /*fieldNo*/, const TDBFDBase& /*source*/, int /*sourceFieldNo*/) {}

    TDBFFormat FDBFFormat;
    std::string FFileName;
    TDBFFileStream FFileStream;
    std::unique_ptr<TDBFMemoFile> FMemo;
    std::unique_ptr<TDBFIndexFile> FIndexFile;
    TIndexFileType FIndexFileType = itNDX;
    bool FIndexDamaged = false;    // the header names an index file that could not be read
    bool FIndexTakenUp = false;    // TakeUpIndexBeforeWrite ran since the table was opened
    bool FIndexRebuilt = false;    // it rebuilt the index (TakeIndexRebuilt)
    bool FIndexDirty = false;      // the index file is being changed: its flag is down until RaiseIndexFlag
    bool FIndexIncomplete = false; // the tags miss records until they are built
    bool FDiskIndexFlag = false;   // the index flag as the header on disk has it
    std::string FWriteRefusal;     // the table is not written, and why
    bool FWritten = false;         // records were changed (TakeWritten)
    bool FMemoChecked = false;     // CheckMemoNextBlock ran since the table was opened
    std::array<uint8_t, 68> FHeader{};
    int FHeaderSize = 32;
    std::vector<uint8_t> FFields; // raw descriptors
    int FFieldSize = 32;
    int FFieldCount = 0;
    std::vector<TDBFFieldInfo> FFieldInfo;
    std::vector<bool> FKeyFields;
    std::vector<int> FJoinedTags; // tags whose key is joined from columns
    int FPrimaryKeyTag = -1;      // the gateway's primary key, -1 when none
    std::string FPrimaryKeyLast;  // its last key while a load defers the tags
    std::vector<int> FKeyHolders; // records found under a key (reused)
    int FCurrentRecNo = -1;
    std::string FCurrentRecordBuffer;
    bool FHasDbtMemoFiles = false;
    bool FHasSqlTableFiles = false;
    int FNullMaskFieldIndex = -1;
    std::vector<int> FFieldNoToFieldMaskIndex;   // null bit, 1-based, 0 = none
    std::vector<int> FFieldNoToFieldHasLenIndex; // has-length bit, 1-based, 0 = none
    std::vector<std::string> FConstraints;       // dBase VII: "required" marks per field
    std::vector<bool> FRequired;
    std::vector<std::string> FDefaults;
    int FPropDataOffs = 0;
    bool FInTransaction = false;
    bool FInStatement = false;
    bool FTailChecked = false;        // the first append cut what lay past the records
    size_t FStatementUndo = 0;        // undo entries made before the statement
    int FStatementRecords = 0;        // record count at its start
    uint32_t FStatementMemoBlock = 0; // memo file's next free block and size at its start
    uint64_t FStatementMemoSize = 0;
    std::vector<TDBFTransactionBuffer> FDBFTransactionData;
    std::vector<TIndexFieldValue> FIndexFields; // columns that get a tag on create
    bool FHeaderDirty = false;                  // the record count changed since the last header write
    bool FBulkIndexOn = true;                   // empty tables defer their tags while loaded
    size_t FBulkIndexBudget = kBulkIndexBudgetDefault;
    bool FBulkIndex = false;   // tags deferred, index flag down until built
    std::string FAppendBuffer; // records not yet written
    std::string FReadAhead;    // records after the last one read in a scan
    int FReadAheadFirst = 0;   // record number of the first of them
    int FReadAheadCount = 0;   // 0: no copy
    int FLastReadRecNo = -2;
    int FAppendFirst = 0; // record number of the first buffered record
    int FCodePage = 1252;
    int FDefaultCodePage = 0;
    std::unique_ptr<TCodePageConverter> FConverter;
    std::vector<int64_t> FCutCounts;
    std::vector<int64_t> FUnconvertibleCounts;
    std::string FDatabase;
};

class TDBFDBaseIV : public TDBFDBase {
public:
    using TDBFDBase::TDBFDBase;
    void SetFieldIndexFlag(uint8_t* desc, const TConstraintInfo& constraint) override;
};

class TDBFDBaseV : public TDBFDBaseIV {
public:
    using TDBFDBaseIV::TDBFDBaseIV;
    int GetFieldDbfType(int fieldNo) const override;
};

class TDBFDBaseVII : public TDBFDBaseIV {
public:
    TDBFDBaseVII(TDBFFormat format, const std::string& database, const std::string& tableName);
    void FillFieldDescriptor(uint8_t* desc, const TColumnInfo& column, int& offset) override;
    void SetFieldIndexFlag(uint8_t* desc, const TConstraintInfo& constraint) override;
    bool Open() override;
    char GetFieldType(int fieldNo) const override;
    int GetFieldDbfType(int fieldNo) const override;
    int GetFieldLength(int fieldNo) const override;
    int GetFieldNumDecimal(int fieldNo) const override;
    bool GetFieldTypeIsMemo(char type) const override;
    std::string GetFieldName(int fieldNo) const override;
    bool GetFieldNull(int fieldNo) override;
    TVirtualValue GetFieldValue(int fieldNo) override;
    TVirtualFieldDesc DescribeField(int fieldNo) override;
    void SetFieldValue(int fieldNo, const TVirtualValue& value, TDBFSetMode mode) override;

protected:
    void TakeFieldCounter(int fieldNo, const TDBFDBase& source, int sourceFieldNo) override;

private:
    void ReadFieldProperties();
};

class TDBFFoxPro : public TDBFDBase {
public:
    using TDBFDBase::TDBFDBase;
    void SetFieldIndexFlag(uint8_t*, const TConstraintInfo&) override {}
};

class TDBFVisualFoxPro : public TDBFFoxPro {
public:
    using TDBFFoxPro::TDBFFoxPro;
    void WriteMemoReference(int fieldNo, int64_t block, int64_t size) override;
    bool IsSystemField(int fieldNo) const override;
    void FillFieldDescriptor(uint8_t* desc, const TColumnInfo& column, int& offset) override;
    bool Open() override;
    int GetFieldDbfType(int fieldNo) const override;
    uint8_t GetFieldFlags(int fieldNo) const override;
    bool GetFieldNullable(int fieldNo) const override;
    bool GetFieldTypeIsMemo(char type) const override;
    bool GetFieldNull(int fieldNo) override;
    TVirtualValue GetFieldValue(int fieldNo) override;
    TVirtualFieldDesc DescribeField(int fieldNo) override;
    void SetFieldValue(int fieldNo, const TVirtualValue& value, TDBFSetMode mode) override;
    int GetNullableFieldCount() const override { return FNullableCount; }
    void CreateTable(const std::string& database, const std::string& tableName,
                     const TTableMembers& members) override;

protected:
    TMemoRef MemoReferenceIn(const uint8_t* record, int fieldNo) const override;
    void AfterOpen() override { AssignNullBits(); }
    TColumnInfo ColumnOfDescriptor(int fieldNo) const override;
    void TakeFieldCounter(int fieldNo, const TDBFDBase& source, int sourceFieldNo) override;

private:
    int FNullableCount = 0; // V/Q columns plus nullable columns, while creating
};

class TDBFHiPerSix : public TDBFDBase {
public:
    using TDBFDBase::TDBFDBase;
    void WriteMemoReference(int fieldNo, int64_t block, int64_t size) override;
    bool GetFieldNull(int fieldNo) override;
    TVirtualValue GetFieldValue(int fieldNo) override;

protected:
    TMemoRef MemoReferenceIn(const uint8_t* record, int fieldNo) const override;
};

} // namespace velmora
