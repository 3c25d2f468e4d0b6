// TDBFDBase itself: the header date source, language-driver ids,
// construction and closing, the descriptor view and the hooks every flavour
// shares or takes from its catalogue row.
#include "dbf/table/DBFDBase.h"

#include "core/Log.h"
#include "core/TextUtils.h"
#include "dbf/index/DBFIndexFile.h"
#include "dbf/io/DBFError.h"
#include "dbf/table/DBFEngine.h"
#include "dbf/table/DBFMemoFile.h"
#include "dbf/table/DBFTableUtil.h"
#include "platform/ByteOrder.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <exception>
#include <mutex>

namespace velmora {

namespace {

// The lock guards gDateSource, because SetDBFDateSource may replace it while other threads ask for
// today's date.
std::mutex gDateSourceLock;
TDBFDateSource gDateSource;

const struct {
    int CodePage;
    uint8_t Id;
} kLanguageDrivers[] = {
    {1252, 0x57}, {437, 0x01},  {850, 0x02},  {852, 0x64},  {866, 0x65}, {1250, 0xC8},
    {1251, 0xC9}, {1253, 0xCB}, {1254, 0xCA}, {936, 0x7A},  {950, 0x78}, {932, 0x7B},
    {949, 0x79},  {1255, 0x7D}, {1256, 0x7E}, {1257, 0x7F}, {874, 0x7C}, {865, 0x66},
    {861, 0x67},  {857, 0x6B},  {863, 0x6C},  {860, 0x24},
};
// Further ids that readers meet in files written by other programs.
const struct {
    uint8_t Id;
    int CodePage;
} kExtraLanguageDrivers[] = {
    {0x03, 1252}, {0x58, 1252}, {0x59, 1252}, {0x26, 866},   {0x37, 850},   {0x40, 852},   {0x4D, 936},
    {0x4E, 949},  {0x4F, 950},  {0x50, 874},  {0x13, 932},   {0x1F, 852},   {0x22, 852},   {0x23, 852},
    {0x0D, 437},  {0x0E, 437},  {0x1B, 437},  {0x08, 865},   {0x09, 437},   {0x0A, 850},   {0x0B, 437},
    {0x10, 850},  {0x11, 437},  {0x12, 850},  {0x14, 850},   {0x15, 437},   {0x16, 850},   {0x17, 865},
    {0x18, 437},  {0x19, 437},  {0x1A, 850},  {0x1C, 863},   {0x1D, 850},   {0x25, 850},   {0x6A, 737},
    {0x86, 737},  {0x87, 852},  {0x88, 857},  {0x96, 10007}, {0x97, 10029}, {0x98, 10006},
};

} // namespace

void SetDBFDateSource(TDBFDateSource source) {
    std::lock_guard<std::mutex> lock(gDateSourceLock);
    gDateSource = std::move(source);
}

TDBFDate DBFToday() {
    {
        std::lock_guard<std::mutex> lock(gDateSourceLock);
        // A date source set with SetDBFDateSource takes precedence over the system clock and is
        // called while the lock is held.
        if (gDateSource) return gDateSource();
    }
    // Without a date source, today's date comes from the local time of the process.
    time_t now = time(nullptr);
    struct tm t {};
    localtime_r(&now, &t);
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday};
}

// A code page missing from the table gives id 0, which CodePageOfLanguageDriver maps back to 0.
uint8_t LanguageDriverOfCodePage(int codePage) {
    for (auto& d : kLanguageDrivers)
        if (d.CodePage == codePage) return d.Id;
    return 0;
}

int CodePageOfLanguageDriver(uint8_t id) {
    // An id found in both tables resolves through the first one. An id found in neither gives 0.
    if (id == 0) return 0;
    for (auto& d : kLanguageDrivers)
        if (d.Id == id) return d.CodePage;
    for (auto& d : kExtraLanguageDrivers)
        if (d.Id == id) return d.CodePage;
    return 0;
}

// ---------------------------------------------------------------- construction

TDBFDBase::TDBFDBase(TDBFFormat format, const std::string& database, const std::string& tableName)
    : FDBFFormat(format), FFileName(DBFTablePath(database, tableName)), FDatabase(database) {
    // The header and descriptor sizes come from the format's flavour; the code page starts at the
    // process setting.
    const TDBFFlavourInfo& flavour = DBFFlavour(format); // refuses values outside the enumeration
    FHeaderSize = flavour.HeaderSize;
    FFieldSize = flavour.DescriptorSize;
    FCodePage = DbfCodePage();
}

// A default code page of 0 means the process setting.
int TDBFDBase::DefaultCodePage() const {
    return FDefaultCodePage ? FDefaultCodePage : DbfCodePage();
}

// Close may throw; here the error is logged instead.
TDBFDBase::~TDBFDBase() {
    try {
        Close();
    } catch (const std::exception& e) {
        TLog::Global().Error(std::string("Closing ") + FFileName + ": " + e.what());
    }
}

// Puts every per-file member back to the state of a table that has not been opened. Transaction
// flags and FAppendFirst are left alone.
void TDBFDBase::ResetState() {
    FHeaderDirty = false;
    FFields.clear();
    FFieldInfo.clear();
    FFieldCount = 0;
    FKeyFields.clear();
    FJoinedTags.clear();
    FPrimaryKeyTag = -1;
    FPrimaryKeyLast.clear();
    FCurrentRecNo = -1;
    FCurrentRecordBuffer.clear();
    FNullMaskFieldIndex = -1;
    FFieldNoToFieldMaskIndex.clear();
    FFieldNoToFieldHasLenIndex.clear();
    FRequired.clear();
    FDefaults.clear();
    FAppendBuffer.clear();
    FIndexFields.clear();
    FIndexFileType = itNDX;
    FIndexDamaged = false;
    FIndexTakenUp = false;
    FIndexRebuilt = false;
    FIndexDirty = false;
    FIndexIncomplete = false;
    FDiskIndexFlag = false;
    FWriteRefusal.clear();
    FWritten = false;
    FMemoChecked = false;
    FTailChecked = false;
    FBulkIndex = false;
    FInStatement = false;
    FHasDbtMemoFiles = false;
    FReadAheadCount = 0;
    FLastReadRecNo = -2;
}

// The counter is a little-endian 32-bit value inside the field's descriptor. With counter 7 and
// step 1 it returns 7, stores 8 and writes the descriptor back. The addition is done unsigned, so
// it wraps instead of overflowing.
int32_t TDBFDBase::NextAutoIncrement(int fieldNo, int counterAt, int step) {
    uint8_t* counter = &FFields[fieldNo * FFieldSize + counterAt];
    int32_t v = static_cast<int32_t>(GetLE32(counter));
    PutLE32(counter, static_cast<uint32_t>(v) + static_cast<uint32_t>(step));
    WriteFieldDescriptor(fieldNo);
    return v;
}

void TDBFDBase::CloseFiles() {
    // The index first, while the table can still take its flag down before
    // changes the index still holds reach its file.
    std::exception_ptr failure;
    // Only the first failure is kept. Every file is still closed and the state reset before that
    // failure is rethrown.
    if (FIndexFile) {
        try {
            FIndexFile->Close();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    FIndexFile.reset();
    FFileStream.Close();
    // Pending memo values belong to records that were not committed and are dropped before the
    // memo file closes.
    if (FMemo) FMemo->DiscardPending(); // values of records that were not committed
    try {
        if (FMemo) FMemo->Close();
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    FMemo.reset();
    ResetState();
    if (failure) std::rethrow_exception(failure);
}

void TDBFDBase::Close() {
    // Buffered records are committed and the bulk index finished before the files close.
    if (FFileStream.Active()) {
        try {
            Commit();
            FinishBulkIndex();
        } catch (...) {
            // Records that did not reach the file are not counted by a header
            // written on the way out.
            if (!FAppendBuffer.empty()) SetRecordCount(std::min(GetRecordCount(), FAppendFirst));
            FAppendBuffer.clear();
            try {
                CloseFiles();
            } catch (...) {
                // The first failure is the one to report.
            }
            // The original commit error is rethrown, not any error from closing.
            throw;
        }
    }
    ClearTransactionData();
    FInTransaction = false;
    CloseFiles();
}

void TDBFDBase::CheckOpen() const {
    if (!FFileStream.Active()) DbfRaise("Table %s is not open", FFileName.c_str());
}

void TDBFDBase::CheckFieldNo(int fieldNo) const {
    if (fieldNo < 0 || fieldNo >= FFieldCount)
        DbfRaise("Field index %d out of range (table %s has %d fields)", fieldNo, FFileName.c_str(),
                 FFieldCount);
}

// The record count is the little-endian 32-bit value at header byte 4; the data offset and record
// length are 16-bit values at bytes 8 and 10.
int TDBFDBase::GetRecordCount() const {
    return static_cast<int32_t>(GetLE32(&FHeader[4]));
}
void TDBFDBase::SetRecordCount(int count) {
    PutLE32(&FHeader[4], static_cast<uint32_t>(count));
    // Marking the header dirty is what gets the new count written back to the file.
    FHeaderDirty = true;
}
int TDBFDBase::DataOffset() const {
    return GetLE16(&FHeader[8]);
}
int TDBFDBase::RecordLength() const {
    return GetLE16(&FHeader[10]);
}

const TDBFFieldInfo& TDBFDBase::Field(int fieldNo) const {
    CheckFieldNo(fieldNo);
    return FFieldInfo[fieldNo];
}

// The comparison ignores case and the first match wins; -1 means no such field.
int TDBFDBase::GetFieldNo(const std::string& name) const {
    for (int i = 0; i < FFieldCount; ++i)
        if (SameText(GetFieldName(i), name)) return i;
    return -1;
}

bool TDBFDBase::GetFieldIsKey(int fieldNo) const {
    return fieldNo >= 0 && fieldNo < static_cast<int>(FKeyFields.size()) && FKeyFields[fieldNo];
}

// The extension is cut only when its dot comes after the last slash: "data/items.dbf" becomes
// "data/items", while "dir.v/items" stays whole.
std::string TDBFDBase::MemoFileName() const {
    std::string base = FFileName;
    size_t slash = base.find_last_of('/');
    size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
    return base + GetMemoExt();
}

// A format without an index extension has no index file and gets an empty name.
std::string TDBFDBase::IndexFileName() const {
    std::string ext = GetIndexExt();
    if (ext.empty()) return {};
    std::string base = MemoFileName();
    base.resize(base.size() - GetMemoExt().size());
    return base + ext;
}

std::string TDBFDBase::ToDbfText(int fieldNo, const std::string& utf8) {
    size_t bad = 0;
    std::string out = FConverter->FromUtf8(utf8, &bad);
    // Unconvertible characters are counted per field. Field number -1, used for field names, and
    // numbers without a counter are converted without being counted.
    if (bad && fieldNo >= 0 && fieldNo < static_cast<int>(FUnconvertibleCounts.size()))
        FUnconvertibleCounts[fieldNo] += static_cast<int64_t>(bad);
    return out;
}

std::string TDBFDBase::FromDbfText(const std::string& bytes) const {
    return FConverter->ToUtf8(bytes);
}

// ---------------------------------------------------------------- flavour hooks

bool TDBFDBase::IsSystemField(int) const {
    return false;
}

bool TDBFDBase::VirtualContainsValue(const TVirtualValue& value) const {
    return value.ValueType != vtNull;
}

// The type name is matched after trimming and upper-casing, so " integer " gives 'I'. An unknown
// name raises an error rather than falling back to a type.
char TDBFDBase::LookupType(const std::string& typeName, const std::string&) const {
    static const struct {
        const char* Name;
        char Letter;
    } types[] = {{"CHAR", 'C'},      {"CURRENCY", 'Y'}, {"NUMBER", 'N'},  {"NUMERIC", 'N'},
                 {"FLOAT", 'F'},     {"DATE", 'D'},     {"TIME", 'T'},    {"DATETIME", 'T'},
                 {"TIMESTAMP", '@'}, {"BINARY", 'B'},   {"INT", 'I'},     {"INTEGER", 'I'},
                 {"LOGICAL", 'L'},   {"MEMO", 'M'},     {"GENERAL", 'G'}, {"PICTURE", 'P'},
                 {"AUTOINC", '+'},   {"DOUBLE", 'O'},   {"BLOB", 'W'},    {"VARBINARY", 'Q'},
                 {"VARCHAR", 'V'},   {"NULLFLAGS", '0'}};
    std::string upper = UpperCase(Trim(typeName));
    for (auto& t : types)
        if (upper == t.Name) return t.Letter;
    DbfRaise("Unknown field type %s", typeName.c_str());
}

int TDBFDBase::DefaultLength(char type) const {
    // A length fixed by the flavour comes first. Otherwise, for example, 'N' defaults to 20, and 0
    // means the type has no default.
    if (int fixed = Flavour().FixedLength(type)) return fixed;
    switch (type) {
    case 'N':
    case 'F':
        return 20;
    case 'M':
    case 'G':
    case 'B':
        return 10;
    case 'L':
        return 1;
    case 'D':
    case '@':
    case 'O':
    case 'Y':
    case 'T':
        return 8;
    case 'I':
    case '+':
        return 4;
    default:
        return 0;
    }
}

int TDBFDBase::FieldBytesForType(char) const {
    return 0;
}

// Writes the name, type letter, length and decimal count into a descriptor at the given offsets.
// The name is cut to nameSize bytes, and offset advances by the field's length, so consecutive
// calls lay the fields out one after another in the record.
char TDBFDBase::FillDescriptorBasics(uint8_t* desc, const TColumnInfo& column, int& offset, size_t nameSize,
                                     int typeAt, int lengthAt) {
    std::string name = ToDbfText(-1, column.Name);
    std::memcpy(desc, name.data(), std::min(name.size(), nameSize));
    char letter = LookupType(column.DataType, column.Name);
    if (!IsFieldTypeAllowed(letter))
        DbfRaise("Feild type %s not allowed for table type %s", Letter(letter).c_str(),
                 DBFFormatName(FDBFFormat).c_str());
    desc[typeAt] = static_cast<uint8_t>(letter);
    // A column without a length takes the type's default. If that is also 0, the field is refused.
    int length = column.Length > 0 ? column.Length : DefaultLength(letter);
    if (length <= 0)
        DbfRaise("Unknown field length for field %s type %s", column.Name.c_str(), column.DataType.c_str());
    CheckColumnSize(column.Name, letter, length, column.Scale);
    // Length and decimals are single bytes in the descriptor. A negative scale is stored as 0, and
    // the decimals sit in the byte right after the length.
    desc[lengthAt] = static_cast<uint8_t>(length);
    offset += length;
    desc[lengthAt + 1] = static_cast<uint8_t>(column.Scale > 0 ? column.Scale : 0);
    return letter;
}

void TDBFDBase::FillFieldDescriptor(uint8_t* desc, const TColumnInfo& column, int& offset) {
    // The base layout has an 11-byte name with the type byte at 11 and the length and decimals at
    // 16 and 17.
    FillDescriptorBasics(desc, column, offset, 11, 11, 16);
}

void TDBFDBase::SetFieldIndexFlag(uint8_t* desc, const TConstraintInfo&) {
    desc[31] = 0;
}

void TDBFDBase::SetMemoFlag(bool hasMemo) {
    const TDBFFlavourInfo& f = Flavour();
    // Only the MemoBits part of header byte 0 is replaced by the version bits; header byte 28 gets
    // the memo flag set or cleared.
    uint8_t bits = (hasMemo ? f.MemoVersion : f.Version) & f.MemoBits;
    FHeader[0] = static_cast<uint8_t>((FHeader[0] & ~f.MemoBits) | bits);
    if (hasMemo)
        FHeader[28] |= f.MemoFlag;
    else
        FHeader[28] &= static_cast<uint8_t>(~f.MemoFlag);
}

std::unique_ptr<TDBFMemoFile> TDBFDBase::GetMemoClass() const {
    return NewDBFMemoFile(Flavour().MemoKind);
}

// These read the raw descriptor bytes directly, without the field number check that Field and
// GetFieldName make.
char TDBFDBase::GetFieldType(int fieldNo) const {
    return static_cast<char>(FFields[fieldNo * FFieldSize + 11]);
}
int TDBFDBase::GetFieldLength(int fieldNo) const {
    return FFields[fieldNo * FFieldSize + 16];
}
int TDBFDBase::GetFieldNumDecimal(int fieldNo) const {
    return FFields[fieldNo * FFieldSize + 17];
}
uint8_t TDBFDBase::GetFieldFlags(int) const {
    return 0;
}
bool TDBFDBase::GetFieldNullable(int) const {
    return false;
}
bool TDBFDBase::GetFieldTypeIsMemo(char type) const {
    return type == 'M' || type == 'G';
}

std::string TDBFDBase::GetFieldName(int fieldNo) const {
    CheckFieldNo(fieldNo);
    return FFieldInfo[fieldNo].Name;
}

// Only C, N, F, D, L and M are known here. Any other letter raises "Unknown field type".
int TDBFDBase::GetFieldDbfType(int fieldNo) const {
    char t = FFieldInfo[fieldNo].Type;
    switch (t) {
    case 'C':
        return dbfChar;
    case 'N':
    case 'F':
        return dbfNumeric;
    case 'D':
        return dbfDate;
    case 'L':
        return dbfLogical;
    case 'M':
        return dbfMemo;
    default:
        DbfRaise("Unknown field type %s", Letter(t).c_str());
    }
}

TVirtualFieldDesc TDBFDBase::DescribeField(int fieldNo) {
    CheckFieldNo(fieldNo);
    const TDBFFieldInfo& f = FFieldInfo[fieldNo];
    TVirtualFieldDesc d;
    d.Name = f.Name;
    d.FieldType = f.Type;
    d.DbfType = GetFieldDbfType(fieldNo);
    d.DataKind = DbfTypeKind(d.DbfType, f.Decimals);
    // Only C, F, N, Q and V fields report a length; every other type leaves it unset, so its
    // declared SQL type has none.
    if (std::strchr("CFNQV", f.Type)) d.Length = f.Length;
    d.Scale = f.Decimals;
    d.IsKey = GetFieldIsKey(fieldNo);
    d.IsAutoIncrement = d.DbfType == dbfAutoincrement;
    // In this class every field is reported as required and none as hidden, since nullability and
    // flags are always false here.
    d.Required = !GetFieldNullable(fieldNo);
    d.Hidden = (GetFieldFlags(fieldNo) & 0x01) != 0;
    return d;
}

bool TDBFDBase::GetIndexKeyData(const TVirtualValue& value, int fieldNo, std::string& key, int idxNo) {
    // The key formats belong to the index files; without one there is no key.
    if (FIndexFile) return FIndexFile->BuildKey(value, fieldNo, key, idxNo);
    key.clear();
    return false;
}

} // namespace velmora
