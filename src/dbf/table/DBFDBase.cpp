#include "dbf/table/DBFDBase.h"

#include "app/core/Log.h"
#include "app/core/TextUtils.h"
#include "dbf/table/DBFEngine.h"
#include "dbf/io/DBFError.h"
#include "dbf/table/DBFMemoFile.h"
#include "dbf/index/CDXFile.h"
#include "dbf/index/IndexTree.h"
#include "dbf/index/MDXFile.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <ctime>
#include <mutex>
#include <typeinfo>

namespace velmora {

// ---------------------------------------------------------------- helpers

namespace {

constexpr uint8_t kTerminator = 0x0D;
constexpr char kEof = 0x1A;
constexpr size_t kAppendFlushBytes = 256 * 1024;
constexpr int kReadAheadBytes = 64 * 1024;

uint16_t GetLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t GetLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void PutLE16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void PutLE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint64_t GetLE64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
void PutLE64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetBE32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}
void PutBE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
uint64_t GetBE64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
    return v;
}
void PutBE64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (56 - 8 * i));
}
uint64_t DoubleBits(double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    return u;
}
double BitsDouble(uint64_t u) {
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}
std::string Letter(char c) { return std::string(1, c); }

bool AllSpaces(const uint8_t* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i] != ' ') return false;
    return true;
}

// Trailing blanks; some writers pad text with zero bytes instead of spaces.
std::string TrimSpacesRight(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

bool AllBlank(const uint8_t* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i] != ' ' && p[i] != 0) return false;
    return true;
}

// General-format number text with p significant digits: the shorter of
// fixed and scientific notation, trailing zeros and a lone point removed.
std::string GeneralFormat(double v, int p) {
    if (v == 0) return "0";
    char buf[64];
    snprintf(buf, sizeof buf, "%.*E", p - 1, v);
    std::string s = buf;
    size_t epos = s.find('E');
    int e = std::atoi(s.c_str() + epos + 1);
    auto strip = [](std::string t) {
        if (t.find('.') != std::string::npos) {
            while (!t.empty() && t.back() == '0') t.pop_back();
            if (!t.empty() && t.back() == '.') t.pop_back();
        }
        return t;
    };
    if (e < -5 || e >= p) {
        std::string mant = strip(s.substr(0, epos));
        return mant + "E" + (e < 0 ? "-" : "") + std::to_string(std::abs(e));
    }
    snprintf(buf, sizeof buf, "%.*f", std::max(0, p - 1 - e), v);
    return strip(buf);
}

int64_t ValueToInt64(const TVirtualValue& v, const std::string& fieldName) {
    switch (v.ValueType) {
    case vtInteger:
    case vtBoolean:
        return v.IntValue;
    case vtCurrency:
        return v.IntValue / 10000;
    default: {
        double d = v.AsFloat();
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
            DbfRaise("Value %s does not fit field %s", v.AsText().c_str(), fieldName.c_str());
        return std::llround(d);
    }
    }
}

int32_t ValueToInt32(const TVirtualValue& v, const std::string& fieldName) {
    int64_t i = ValueToInt64(v, fieldName);
    if (i < INT32_MIN || i > INT32_MAX)
        DbfRaise("Value %s does not fit field %s (32-bit integer)", v.AsText().c_str(), fieldName.c_str());
    return static_cast<int32_t>(i);
}

// Date-time of a value: date kinds as they are, text parsed; false for an
// empty text. Text that is not a date fails naming the field.
bool ValueToDateTime(const TVirtualValue& v, const std::string& fieldName, double& out) {
    if (v.ValueType == vtDate || v.ValueType == vtDateTime || v.ValueType == vtFloat) {
        out = v.FloatValue;
        if (!std::isfinite(out) || std::fabs(out) > 3e6)
            DbfRaise("Invalid date-time value %g for field %s", out, fieldName.c_str());
        return true;
    }
    std::string text = Trim(v.AsText());
    if (text.empty()) return false;
    if (!ParseDateTimeText(text, out))
        DbfRaise("Invalid date-time value '%s' for field %s", text.c_str(), fieldName.c_str());
    return true;
}

std::mutex gDateSourceLock;
TDBFDateSource gDateSource;

const struct {
    int CodePage;
    uint8_t Id;
} kLanguageDrivers[] = {
    {1252, 0x57}, {437, 0x01}, {850, 0x02}, {852, 0x64}, {866, 0x65}, {1250, 0xC8},
    {1251, 0xC9}, {1253, 0xCB}, {1254, 0xCA}, {936, 0x7A}, {950, 0x78}, {932, 0x7B},
    {949, 0x79},  {1255, 0x7D}, {1256, 0x7E}, {1257, 0x7F}, {874, 0x7C}, {865, 0x66},
    {861, 0x67},  {857, 0x6B}, {863, 0x6C}, {860, 0x24},
};
// Further ids that readers meet in files written by other programs.
const struct {
    uint8_t Id;
    int CodePage;
} kExtraLanguageDrivers[] = {
    {0x03, 1252}, {0x58, 1252}, {0x59, 1252}, {0x26, 866}, {0x37, 850}, {0x40, 852},
    {0x4D, 936},  {0x4E, 949},  {0x4F, 950},  {0x50, 874}, {0x13, 932}, {0x1F, 852},
    {0x22, 852},  {0x23, 852},  {0x0D, 437},  {0x0E, 437}, {0x1B, 437}, {0x08, 865},
    {0x09, 437},  {0x0A, 850},  {0x0B, 437},  {0x10, 850}, {0x11, 437}, {0x12, 850},
    {0x14, 850},  {0x15, 437},  {0x16, 850},  {0x17, 865}, {0x18, 437}, {0x19, 437},
    {0x1A, 850},  {0x1C, 863},  {0x1D, 850},  {0x25, 850}, {0x6A, 737}, {0x86, 737},
    {0x87, 852},  {0x88, 857},  {0x96, 10007}, {0x97, 10029}, {0x98, 10006},
};

} // namespace

std::string DBFFormatName(TDBFFormat format) {
    switch (format) {
    case dfdBaseIII: return "dfdBaseIII";
    case dfdBaseIV: return "dfdBaseIV";
    case dfdBaseV: return "dfdBaseV";
    case dfdBaseVII: return "dfdBaseVII";
    case dfFoxPro2: return "dfFoxPro2";
    case dfVisualFoxPro: return "dfVisualFoxPro";
    case dfHiPerSix: return "dfHiPerSix";
    }
    DbfRaise("Unknown DBFFormat %s", std::to_string(static_cast<int>(format)).c_str());
}

void SetDBFDateSource(TDBFDateSource source) {
    std::lock_guard<std::mutex> lock(gDateSourceLock);
    gDateSource = std::move(source);
}

TDBFDate DBFToday() {
    {
        std::lock_guard<std::mutex> lock(gDateSourceLock);
        if (gDateSource) return gDateSource();
    }
    time_t now = time(nullptr);
    struct tm t {};
    localtime_r(&now, &t);
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday};
}

uint8_t LanguageDriverOfCodePage(int codePage) {
    for (auto& d : kLanguageDrivers)
        if (d.CodePage == codePage) return d.Id;
    return 0;
}

int CodePageOfLanguageDriver(uint8_t id) {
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
    FHeaderSize = format == dfdBaseVII ? 68 : 32;
    FFieldSize = format == dfdBaseVII ? 48 : 32;
    FCodePage = DbfCodePage();
}

TDBFDBase::~TDBFDBase() {
    try {
        Close();
    } catch (const std::exception& e) {
        TLog::Global().Error(std::string("Closing ") + FFileName + ": " + e.what());
    }
}

void TDBFDBase::ResetState() {
    FHeaderDirty = false;
    FFields.clear();
    FFieldInfo.clear();
    FFieldCount = 0;
    FKeyFields.clear();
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
    FHasDbtMemoFiles = false;
    FReadAheadCount = 0;
    FLastReadRecNo = -2;
}

void TDBFDBase::Close() {
    if (FFileStream.Active()) {
        try {
            Commit();
        } catch (...) {
            FAppendBuffer.clear();
            FFileStream.Close();
            if (FMemo) FMemo->Close();
            FMemo.reset();
            if (FIndexFile) FIndexFile->Close();
            FIndexFile.reset();
            ResetState();
            throw;
        }
    }
    FFileStream.Close();
    if (FMemo) FMemo->Close();
    FMemo.reset();
    if (FIndexFile) FIndexFile->Close();
    FIndexFile.reset();
    ClearTransactionData();
    FInTransaction = false;
    ResetState();
}

void TDBFDBase::CheckOpen() const {
    if (!FFileStream.Active()) DbfRaise("Table %s is not open", FFileName.c_str());
}

void TDBFDBase::CheckFieldNo(int fieldNo) const {
    if (fieldNo < 0 || fieldNo >= FFieldCount)
        DbfRaise("Field index %d out of range (table %s has %d fields)", fieldNo, FFileName.c_str(),
                 FFieldCount);
}

int TDBFDBase::GetRecordCount() const { return static_cast<int32_t>(GetLE32(&FHeader[4])); }
void TDBFDBase::SetRecordCount(int count) {
    PutLE32(&FHeader[4], static_cast<uint32_t>(count));
    FHeaderDirty = true;
}
int TDBFDBase::DataOffset() const { return GetLE16(&FHeader[8]); }
int TDBFDBase::RecordLength() const { return GetLE16(&FHeader[10]); }

const TDBFFieldInfo& TDBFDBase::Field(int fieldNo) const {
    CheckFieldNo(fieldNo);
    return FFieldInfo[fieldNo];
}

int TDBFDBase::GetFieldNo(const std::string& name) const {
    for (int i = 0; i < FFieldCount; ++i)
        if (SameText(GetFieldName(i), name)) return i;
    return -1;
}

bool TDBFDBase::GetFieldIsKey(int fieldNo) const {
    return fieldNo >= 0 && fieldNo < static_cast<int>(FKeyFields.size()) && FKeyFields[fieldNo];
}

std::string TDBFDBase::MemoFileName() const {
    std::string base = FFileName;
    size_t slash = base.find_last_of('/');
    size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
    return base + GetMemoExt();
}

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
    if (bad && fieldNo >= 0 && fieldNo < static_cast<int>(FUnconvertibleCounts.size()))
        FUnconvertibleCounts[fieldNo] += static_cast<int64_t>(bad);
    return out;
}

std::string TDBFDBase::FromDbfText(const std::string& bytes) const { return FConverter->ToUtf8(bytes); }

// ---------------------------------------------------------------- flavour hooks (dBase III)

bool TDBFDBase::IsSystemField(int) const { return false; }

bool TDBFDBase::IsFieldTypeAllowed(char type) const { return std::strchr("CDLMN", type) && type; }
bool TDBFDBase::IsFieldTypeIndexable(char type) const { return std::strchr("CDN", type) && type; }

bool TDBFDBase::VirtualContainsValue(const TVirtualValue& value) const { return value.ValueType != vtNull; }

char TDBFDBase::LookupType(const std::string& typeName, const std::string&) const {
    static const struct {
        const char* Name;
        char Letter;
    } types[] = {{"CHAR", 'C'},      {"CURRENCY", 'Y'}, {"NUMBER", 'N'},    {"NUMERIC", 'N'},
                 {"FLOAT", 'F'},     {"DATE", 'D'},     {"TIME", 'T'},      {"DATETIME", 'T'},
                 {"TIMESTAMP", '@'}, {"BINARY", 'B'},   {"INT", 'I'},       {"INTEGER", 'I'},
                 {"LOGICAL", 'L'},   {"MEMO", 'M'},     {"GENERAL", 'G'},   {"PICTURE", 'P'},
                 {"AUTOINC", '+'},   {"DOUBLE", 'O'},   {"BLOB", 'W'},      {"VARBINARY", 'Q'},
                 {"VARCHAR", 'V'},   {"NULLFLAGS", '0'}};
    std::string upper = UpperCase(Trim(typeName));
    for (auto& t : types)
        if (upper == t.Name) return t.Letter;
    DbfRaise("Unknown field type %s", typeName.c_str());
}

int TDBFDBase::DefaultLength(char type) const {
    switch (type) {
    case 'N': case 'F': return 20;
    case 'M': case 'G': case 'B': return 10;
    case 'L': return 1;
    case 'D': case '@': case 'O': case 'Y': case 'T': return 8;
    case 'I': case '+': return 4;
    default: return 0;
    }
}

int TDBFDBase::FieldBytesForType(char) const { return 0; }

char TDBFDBase::FillDescriptorBasics(uint8_t* desc, const TColumnInfo& column, int& offset, size_t nameSize,
                                     int typeAt, int lengthAt) {
    std::string name = ToDbfText(-1, column.Name);
    std::memcpy(desc, name.data(), std::min(name.size(), nameSize));
    char letter = LookupType(column.DataType, column.Name);
    if (!IsFieldTypeAllowed(letter))
        DbfRaise("Feild type %s not allowed for table type %s", Letter(letter).c_str(),
                 DBFFormatName(FDBFFormat).c_str());
    desc[typeAt] = static_cast<uint8_t>(letter);
    int length = column.Length > 0 ? column.Length : DefaultLength(letter);
    if (FDBFFormat == dfHiPerSix && letter == 'M' && column.Length <= 0) length = 10;
    if (length <= 0)
        DbfRaise("Unknown field length for field %s type %s", column.Name.c_str(), column.DataType.c_str());
    desc[lengthAt] = static_cast<uint8_t>(length);
    offset += length;
    desc[lengthAt + 1] = static_cast<uint8_t>(column.Scale > 0 ? column.Scale : 0);
    return letter;
}

void TDBFDBase::FillFieldDescriptor(uint8_t* desc, const TColumnInfo& column, int& offset) {
    FillDescriptorBasics(desc, column, offset, 11, 11, 16);
}

void TDBFDBase::SetFieldIndexFlag(uint8_t* desc, const TConstraintInfo&) { desc[31] = 0; }

void TDBFDBase::SetMemoFlag(bool hasMemo) {
    if (hasMemo)
        FHeader[0] |= 0x80;
    else
        FHeader[0] &= 0x7F;
}

std::unique_ptr<TDBFMemoFile> TDBFDBase::GetMemoClass() const { return std::make_unique<TDBFMemoFile>(); }

char TDBFDBase::GetFieldType(int fieldNo) const { return static_cast<char>(FFields[fieldNo * FFieldSize + 11]); }
int TDBFDBase::GetFieldLength(int fieldNo) const { return FFields[fieldNo * FFieldSize + 16]; }
int TDBFDBase::GetFieldNumDecimal(int fieldNo) const { return FFields[fieldNo * FFieldSize + 17]; }
uint8_t TDBFDBase::GetFieldFlags(int) const { return 0; }
bool TDBFDBase::GetFieldNullable(int) const { return false; }
bool TDBFDBase::GetFieldTypeIsMemo(char type) const { return type == 'M' || type == 'G'; }

std::string TDBFDBase::GetFieldName(int fieldNo) const {
    CheckFieldNo(fieldNo);
    return FFieldInfo[fieldNo].Name;
}

int TDBFDBase::GetFieldDbfType(int fieldNo) const {
    char t = FFieldInfo[fieldNo].Type;
    switch (t) {
    case 'C': return dbfChar;
    case 'N': case 'F': return dbfNumeric;
    case 'D': return dbfDate;
    case 'L': return dbfLogical;
    case 'M': return dbfMemo;
    default: DbfRaise("Unknown field type %s", Letter(t).c_str());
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
    if (std::strchr("CFNQV", f.Type)) d.Length = f.Length;
    d.Scale = f.Decimals;
    d.IsKey = GetFieldIsKey(fieldNo);
    d.IsAutoIncrement = d.DbfType == dbfAutoincrement;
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

// ---------------------------------------------------------------- layout

static void CutText(std::string& bytes, size_t length, const TCodePageConverter& converter);

// The length rule of a type letter; "" when the length is fine.
static std::string LengthRule(TDBFFormat format, char type, int length) {
    auto range = [&](int lo, int hi) -> std::string {
        if (length >= lo && length <= hi) return {};
        return lo == hi ? "must be " + std::to_string(lo)
                        : "must be " + std::to_string(lo) + " to " + std::to_string(hi);
    };
    switch (type) {
    case 'C': case 'Q': case 'V': return range(1, 254);
    case 'N': case 'F': return range(1, 32);
    case 'D': case 'T': case '@': case 'Y': return range(8, 8);
    case 'L': return range(1, 1);
    case 'I': case '+': return range(4, 4);
    case 'B': return format == dfVisualFoxPro ? range(8, 8) : range(1, 255);
    case 'O': return format == dfdBaseVII ? range(8, 8) : range(1, 255);
    case 'M': case 'G': case 'W':
        if (format == dfVisualFoxPro) return range(4, 4);
        if (format == dfHiPerSix && type == 'M') return range(10, 10);
        return range(1, 255);
    case '0': return range(1, 255);
    default: return {};
    }
}

std::string TDBFDBase::CutFieldName(const std::string& name, size_t maxLen, std::vector<std::string>& used) const {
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

void TDBFDBase::ParseDescriptors() {
    FFieldInfo.assign(FFieldCount, {});
    int running = 1;
    size_t nameLen = FDBFFormat == dfdBaseVII ? 32 : 11;
    for (int i = 0; i < FFieldCount; ++i) {
        const uint8_t* d = &FFields[i * FFieldSize];
        TDBFFieldInfo& f = FFieldInfo[i];
        size_t n = 0;
        while (n < nameLen && d[n]) ++n;
        f.Name = FromDbfText(std::string(reinterpret_cast<const char*>(d), n));
        f.Type = GetFieldType(i);
        f.Length = GetFieldLength(i);
        f.Decimals = GetFieldNumDecimal(i);
        f.Flags = GetFieldFlags(i);
        f.Offset = FDBFFormat == dfVisualFoxPro ? static_cast<int>(GetLE32(d + 12)) : running;
        running += f.Length;
    }
    FKeyFields.assign(FFieldCount, false);
    FCutCounts.resize(FFieldCount, 0);
    FUnconvertibleCounts.resize(FFieldCount, 0);
    FRequired.assign(FFieldCount, false);
    FDefaults.assign(FFieldCount, {});
    FFieldNoToFieldMaskIndex.assign(FFieldCount, 0);
    FFieldNoToFieldHasLenIndex.assign(FFieldCount, 0);
    FNullMaskFieldIndex = -1;
    for (int i = 0; i < FFieldCount; ++i)
        if (FFieldInfo[i].Type == '0') FNullMaskFieldIndex = i;
}

void TDBFDBase::CreateTable(const std::string& database, const std::string& tableName,
                            const TTableMembers& members) {
    DBF_ASSERT(!FFileStream.Active(), "FFileStream = nil");
    FHeader.fill(0);
    static const uint8_t versions[] = {0x03, 0x0B, 0x0B, 0x04, 0x75, 0x30, 0x65};
    FHeader[0] = versions[FDBFFormat];
    TDBFDate today = DBFToday();
    FHeader[1] = static_cast<uint8_t>((today.Year - (FDBFFormat == dfVisualFoxPro ? 2000 : 1900)) & 0xFF);
    FHeader[2] = static_cast<uint8_t>(today.Month);
    FHeader[3] = static_cast<uint8_t>(today.Day);
    FCodePage = DbfCodePage();
    FConverter = std::make_unique<TCodePageConverter>(FCodePage);
    FHeader[29] = LanguageDriverOfCodePage(FCodePage);
    if (FDBFFormat == dfdBaseVII) std::memcpy(&FHeader[32], "DBWINUS0", 8);

    FFileName = DBFTablePath(database, tableName);
    FDatabase = database;
    DBF_ASSERT(FFields.empty(), "Length(FFields) = 0");
    FHasDbtMemoFiles = false;
    int recLen = 1;

    std::vector<TColumnInfo> columns = members.Columns;
    std::vector<std::string> used;
    size_t maxName = FDBFFormat == dfdBaseVII ? 31 : 10;
    for (auto& c : columns) c.Name = CutFieldName(c.Name, maxName, used);
    int count = static_cast<int>(columns.size());
    if (count == 0) DbfRaise("Table %s has no columns", FFileName.c_str());
    std::vector<uint8_t> block(static_cast<size_t>(FFieldSize) * count, 0);

    int offset = 1;
    auto addColumn = [&](int i, const TColumnInfo& column) {
        uint8_t* desc = &block[static_cast<size_t>(i) * FFieldSize];
        int before = offset;
        FillFieldDescriptor(desc, column, offset);
        int length = offset - before;
        char type = FDBFFormat == dfdBaseVII ? static_cast<char>(desc[32]) : static_cast<char>(desc[11]);
        std::string rule = LengthRule(FDBFFormat, type, length);
        if (!rule.empty() || length > 255)
            DbfRaise("Field %s type %s: length %d is not allowed, the length %s", column.Name.c_str(),
                     Letter(type).c_str(), length, rule.empty() ? "must be 1 to 255" : rule.c_str());
        if (type == 'P') DbfRaise("Type %s not implemented yet", "P");
        recLen += length;
        FHasDbtMemoFiles |= GetFieldTypeIsMemo(type);
    };
    for (int i = 0; i < count; ++i) addColumn(i, columns[i]);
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
    for (auto& c : members.Constraints) {
        for (auto& col : c.Columns) {
            if (col.ColumnIndex < 0 || col.ColumnIndex >= static_cast<int>(columns.size()))
                DbfRaise("Constraint %s names column %d, which does not exist", c.ConstraintName.c_str(),
                         col.ColumnIndex);
            SetFieldIndexFlag(&block[static_cast<size_t>(col.ColumnIndex) * FFieldSize], c);
            if (c.ConstraintType == ctPrimaryKey && !GetIndexExt().empty()) {
                bool known = false;
                for (auto& f : FIndexFields) known |= f.FieldNo == col.ColumnIndex;
                if (!known) FIndexFields.push_back({col.ColumnIndex, c.ConstraintName});
            }
        }
    }
    const TDBFIndexClass* indexClass = FIndexFields.empty() ? nullptr : FindDBFIndexClass(GetIndexClass());
    if (!FIndexFields.empty() && !indexClass)
        TLog::Global().Info("No index file support for " + DBFFormatName(FDBFFormat) + ": " + FFileName +
                            " is created without its key index");
    if (indexClass) FHeader[28] |= 0x01;

    FFieldCount = count;
    FFields = block;
    block.push_back(kTerminator);
    if (FDBFFormat == dfFoxPro2 || FDBFFormat == dfVisualFoxPro)
        block.resize(((block.size() + 256 + 7) / 8) * 8 + 1, 0);
    size_t dataOffset = FHeaderSize + block.size();
    if (dataOffset > 0xFFFF)
        DbfRaise("Table %s: %d columns make the header longer than 65535 bytes", FFileName.c_str(), count);
    if (recLen > 0xFFFF)
        DbfRaise("Table %s: the record length %d is longer than 65535 bytes", FFileName.c_str(), recLen);
    PutLE16(&FHeader[8], static_cast<uint32_t>(dataOffset));
    PutLE16(&FHeader[10], static_cast<uint32_t>(recLen));
    FPropDataOffs = static_cast<int>(dataOffset);
    SetMemoFlag(FHasDbtMemoFiles);
    ParseDescriptors();
    FCurrentRecordBuffer.assign(recLen, ' ');
    FCurrentRecNo = -1;
    AfterOpen();

    // The table file is locked first, so that a table in use elsewhere is
    // refused before any of its files is touched.
    FFileStream.Create(FFileName);
    try {
        if (FHasDbtMemoFiles) CreateMemo();
        if (indexClass) {
            FIndexFile = (*indexClass)(this, IndexFileName(), FIndexFields, true);
            FIndexFileType = GetIndexClass();
            std::vector<std::string> keys;
            FIndexFile->GetIndexFields(keys);
            for (int i = 0; i < FFieldCount; ++i)
                for (auto& k : keys) FKeyFields[i] = FKeyFields[i] || SameText(k, FFieldInfo[i].Name);
        }
        FFileStream.WriteAt(0, FHeader.data(), FHeaderSize);
        FFileStream.WriteAt(FHeaderSize, block.data(), block.size());
        FFileStream.WriteAt(static_cast<int64_t>(dataOffset), &kEof, 1);
    } catch (...) {
        FFileStream.Close();
        DbfDeleteFile(FFileName);
        if (FMemo) FMemo->Close();
        FMemo.reset();
        if (FIndexFile) FIndexFile->Close();
        FIndexFile.reset();
        ResetState();
        throw;
    }
}

static std::string CompanionFile(const std::string& tableFile, const std::string& ext) {
    std::string base = tableFile;
    size_t slash = base.find_last_of('/');
    size_t dot = base.find_last_of('.');
    bool lowerExt = false;
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        std::string tableExt = base.substr(dot);
        lowerExt = tableExt == LowerCase(tableExt) && tableExt != UpperCase(tableExt);
        base.resize(dot);
    }
    std::string upper = base + ext, lower = base + LowerCase(ext);
    if (DbfFileExists(upper)) return upper;
    if (DbfFileExists(lower)) return lower;
    return lowerExt ? lower : upper;
}

void TDBFDBase::CreateMemo() {
    FMemo = GetMemoClass();
    FMemo->Create(MemoFileName(), true);
}

void TDBFDBase::OpenMemo() {
    FMemo = GetMemoClass();
    FMemo->Create(CompanionFile(FFileName, GetMemoExt()), false);
    FMemo->Open();
}

bool TDBFDBase::Open() {
    if (FFileStream.Active()) return true;
    ResetState();
    FFileStream.Open(FFileName);
    try {
        FHeader.fill(0);
        size_t n = FFileStream.ReadAt(0, FHeader.data(), FHeaderSize);
        if (n < static_cast<size_t>(FHeaderSize))
            DbfRaise("Error: FileStream.Size %d, readed %d", static_cast<int>(FFileStream.Size()),
                     static_cast<int>(n));
        FHasSqlTableFiles = (FHeader[0] & 0x70) != 0;
        FHasDbtMemoFiles = (FHeader[0] & 0x80) != 0 || (FDBFFormat == dfVisualFoxPro && (FHeader[28] & 0x02));
        int recLen = RecordLength();
        DBF_ASSERT(recLen != 0, "recLen <> 0");
        int dataOffset = DataOffset();
        if (dataOffset < FHeaderSize + 1)
            DbfRaise("Table %s: header length %d is shorter than the header", FFileName.c_str(), dataOffset);
        if (GetRecordCount() < 0)
            DbfRaise("Table %s: record count %d is not valid", FFileName.c_str(), GetRecordCount());
        int cp = CodePageOfLanguageDriver(FHeader[29]);
        FCodePage = cp ? cp : DbfCodePage();
        try {
            FConverter = std::make_unique<TCodePageConverter>(FCodePage);
        } catch (const std::exception& e) {
            // A code page this system cannot convert: read with the setting.
            TLog::Global().Info(FFileName + ": " + e.what() + "; using the DBF code page setting");
            FCodePage = DbfCodePage();
            FConverter = std::make_unique<TCodePageConverter>(FCodePage);
        }

        int64_t pos = FHeaderSize;
        FFields.clear();
        std::vector<uint8_t> desc(FFieldSize);
        bool terminated = false;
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
        if (!terminated && pos < dataOffset) {
            uint8_t b = 0;
            if (FFileStream.ReadAt(pos, &b, 1) == 1 && b == kTerminator) ++pos;
        }
        FPropDataOffs = static_cast<int>(pos);
        FFieldCount = static_cast<int>(FFields.size() / FFieldSize);
        ParseDescriptors();
        int running = 1;
        for (int i = 0; i < FFieldCount; ++i) {
            const TDBFFieldInfo& f = FFieldInfo[i];
            if (!IsFieldTypeAllowed(f.Type))
                DbfRaise("Feild type %s not allowed for table type %s", Letter(f.Type).c_str(),
                         DBFFormatName(FDBFFormat).c_str());
            if (f.Type == 'P') DbfRaise("Type %s not implemented yet", "P");
            if (!std::strchr("CQVNFDT@LI+YBMGOW0", f.Type) || f.Type == 0)
                DbfRaise("Unknown type %s", Letter(f.Type).c_str());
            if (!LengthRule(FDBFFormat, f.Type, f.Length).empty() || f.Length == 0)
                DbfAssertFailed(DbfFormat("Field type \"%s\" size %d mismatch", Letter(f.Type).c_str(), f.Length),
                                __FILE__, __LINE__);
            if (f.Offset < 1 || static_cast<int64_t>(f.Offset) + f.Length > recLen ||
                (FDBFFormat != dfVisualFoxPro && f.Offset != running))
                DbfRaise("Table %s: field %s lies outside the record (offset %d, length %d, record length %d)",
                         FFileName.c_str(), f.Name.c_str(), f.Offset, f.Length, recLen);
            running += f.Length;
        }
        FCurrentRecordBuffer.assign(recLen, ' ');
        FCurrentRecNo = -1;
        // A header that counts more records than the file holds, followed by
        // the end-of-file byte or the end of the file: believe the file.
        int64_t held = (FFileStream.Size() - dataOffset) / recLen;
        if (held < 0) held = 0;
        if (GetRecordCount() > held) {
            uint8_t next = kEof;
            FFileStream.ReadAt(dataOffset + held * recLen, &next, 1);
            if (next == static_cast<uint8_t>(kEof)) {
                SetRecordCount(static_cast<int>(held));
                WriteHeader();
            }
        }
        AfterOpen();
        if (FHasDbtMemoFiles) OpenMemo();
        OpenIndexFile();
    } catch (...) {
        FFileStream.Close();
        if (FMemo) FMemo->Close();
        FMemo.reset();
        if (FIndexFile) FIndexFile->Close();
        FIndexFile.reset();
        ResetState();
        throw;
    }
    return true;
}

void TDBFDBase::OpenIndexFile() {
    FKeyFields.assign(FFieldCount, false);
    FIndexFileType = itNDX;
    std::string ext = GetIndexExt();
    if (ext.empty() || !(FHeader[28] & 0x01)) return;
    const TDBFIndexClass* cls = FindDBFIndexClass(GetIndexClass());
    if (!cls) {
        TLog::Global().Info("Index file of " + FFileName + " is not opened: no index support for " +
                            DBFFormatName(FDBFFormat));
        return;
    }
    FIndexFile = (*cls)(this, CompanionFile(FFileName, ext), {}, false);
    FIndexFile->Open();
    FIndexFileType = GetIndexClass();
    std::vector<std::string> keys;
    FIndexFile->GetIndexFields(keys);
    for (int i = 0; i < FFieldCount; ++i)
        for (auto& k : keys) FKeyFields[i] = FKeyFields[i] || UpperCase(k) == UpperCase(FFieldInfo[i].Name);
}

void TDBFDBase::WriteHeader() {
    CheckOpen();
    FFileStream.WriteAt(0, FHeader.data(), FHeaderSize);
    FHeaderDirty = false;
}

void TDBFDBase::WriteFieldDescriptor(int fieldNo) {
    CheckOpen();
    CheckFieldNo(fieldNo);
    FFileStream.WriteAt(FHeaderSize + static_cast<int64_t>(fieldNo) * FFieldSize, &FFields[fieldNo * FFieldSize],
                        FFieldSize);
}

// ---------------------------------------------------------------- records

void TDBFDBase::FlushAppends() {
    if (FAppendBuffer.empty()) return;
    FReadAheadCount = 0;
    int64_t pos = DataOffset() + static_cast<int64_t>(FAppendFirst) * RecordLength();
    FAppendBuffer.push_back(kEof);
    FFileStream.WriteAt(pos, FAppendBuffer);
    FAppendBuffer.clear();
}

void TDBFDBase::Commit() {
    if (!FFileStream.Active()) return;
    FlushAppends();
    // A table that was only read is left untouched.
    if (FHeaderDirty) WriteHeader();
    if (FIndexFile) FIndexFile->Flush();
}

void TDBFDBase::First() {
    CheckOpen();
    FCurrentRecNo = GetRecordCount() > 0 ? 0 : -1;
}

void TDBFDBase::Next() {
    if (FCurrentRecNo < GetRecordCount()) ++FCurrentRecNo;
}

bool TDBFDBase::Eof() const { return FCurrentRecNo < 0 || FCurrentRecNo >= GetRecordCount(); }

void TDBFDBase::SetRecno(int recNo) { FCurrentRecNo = recNo; }

bool TDBFDBase::ReadRecord() {
    CheckOpen();
    if (FCurrentRecNo < 0 || FCurrentRecNo >= GetRecordCount()) return false;
    FlushAppends();
    int recLen = RecordLength();
    if (FCurrentRecNo >= FReadAheadFirst && FCurrentRecNo < FReadAheadFirst + FReadAheadCount) {
        std::memcpy(FCurrentRecordBuffer.data(),
                    FReadAhead.data() + static_cast<size_t>(FCurrentRecNo - FReadAheadFirst) * recLen, recLen);
        FLastReadRecNo = FCurrentRecNo;
        return true;
    }
    int64_t pos = DataOffset() + static_cast<int64_t>(FCurrentRecNo) * recLen;
    if (FCurrentRecNo == FLastReadRecNo + 1 && recLen > 0) {
        // A sequential scan: read the next records in one go. Every write to
        // the record area drops this copy.
        int count = std::min<int>(GetRecordCount() - FCurrentRecNo, std::max<int>(1, kReadAheadBytes / recLen));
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
            // The header counts more records than the file holds: believe the file.
            SetRecordCount(FCurrentRecNo);
            WriteHeader();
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

bool TDBFDBase::GetRecordDeleted() const { return !FCurrentRecordBuffer.empty() && FCurrentRecordBuffer[0] == '*'; }

void TDBFDBase::AddUndo(TDBFTransactionAction action) {
    if (!FInTransaction) return;
    if (action == trActionInsert && !FDBFTransactionData.empty()) {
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

// The index file as a tree of nodes, or null. Asked on every append: the
// two formats are recognised by their type before falling back to a cast.
static TDBFIndexTree* IndexTreeOf(TDBFIndexFile* file) {
    if (!file) return nullptr;
    const std::type_info& type = typeid(*file);
    if (type == typeid(TCDXFile)) return static_cast<TCDXFile*>(file);
    if (type == typeid(TMDXFile)) return static_cast<TMDXFile*>(file);
    return dynamic_cast<TDBFIndexTree*>(file);
}

void TDBFDBase::InsertRecord(const std::vector<TVirtualValue>& values) {
    CheckOpen();
    FCurrentRecNo = GetRecordCount();
    AddUndo(trActionInsert);
    // Start from blanks so that nothing of the previous record leaks into
    // bytes a value does not cover.
    std::fill(FCurrentRecordBuffer.begin(), FCurrentRecordBuffer.end(), ' ');
    if (FNullMaskFieldIndex >= 0)
        std::memset(FieldPtr(FNullMaskFieldIndex), 0, FFieldInfo[FNullMaskFieldIndex].Length);
    static const TVirtualValue absent;
    bool indexed = FIndexFile && (FIndexFileType == itMDX || FIndexFileType == itCDX);
    for (int i = 0; i < FFieldCount; ++i) {
        const TVirtualValue& v = i < static_cast<int>(values.size()) ? values[i] : absent;
        SetFieldValue(i, v, smInsert);
        if (indexed && FKeyFields[i]) {
            // Plain text keys come straight from the record bytes.
            TDBFIndexTree* tree = IndexTreeOf(FIndexFile.get());
            if (!tree || FFieldInfo[i].Type != 'C' || GetFieldNull(i) ||
                !tree->AddTextKeys(i, FCurrentRecNo + 1, FieldPtr(i), FFieldInfo[i].Length)) {
                TVirtualValue stored = GetFieldValue(i);
                UpdateIndexes(i, nullptr, &stored);
            }
        }
    }
    if (FAppendBuffer.empty()) FAppendFirst = FCurrentRecNo;
    FAppendBuffer += FCurrentRecordBuffer;
    SetRecordCount(FCurrentRecNo + 1);
    if (FAppendBuffer.size() >= kAppendFlushBytes) FlushAppends();
}

void TDBFDBase::EditRecord(const std::vector<TVirtualValue>& values) {
    if (!ReadRecord()) DbfRaise("No current record in %s", FFileName.c_str());
    AddUndo(trActionEdit);
    bool indexed = FIndexFile && (FIndexFileType == itMDX || FIndexFileType == itCDX);
    int n = std::min(FFieldCount, static_cast<int>(values.size()));
    for (int i = 0; i < n; ++i) {
        if (IsSystemField(i)) continue;
        if (indexed && FKeyFields[i]) {
            TVirtualValue old = GetFieldValue(i);
            SetFieldValue(i, values[i], smUpdate);
            TVirtualValue stored = GetFieldValue(i);
            UpdateIndexes(i, &old, &stored);
        } else {
            SetFieldValue(i, values[i], smUpdate);
        }
    }
    WriteRecord();
}

// ---------------------------------------------------------------- transactions

void TDBFDBase::StartTransaction() {
    ClearTransactionData();
    FInTransaction = true;
}

void TDBFDBase::EndTransaction() {
    ClearTransactionData();
    FInTransaction = false;
    Commit();
}

void TDBFDBase::ClearTransactionData() { FDBFTransactionData.clear(); }

void TDBFDBase::RollbackTransaction() {
    CheckOpen();
    FlushAppends();
    for (auto it = FDBFTransactionData.rbegin(); it != FDBFTransactionData.rend(); ++it) {
        for (int k = it->Count - 1; k >= 0; --k) {
            FCurrentRecNo = it->RecNo + k;
            if (!ReadRecord()) continue;
            switch (it->Action) {
            case trActionInsert: FCurrentRecordBuffer[0] = '*'; break;
            case trActionEdit:
                if (it->Buffer.size() == FCurrentRecordBuffer.size()) FCurrentRecordBuffer = it->Buffer;
                break;
            case trActionDelete: FCurrentRecordBuffer[0] = ' '; break;
            default: DbfRaise("Unknown action %d", static_cast<int>(it->Action));
            }
            WriteRecord();
        }
    }
    ClearTransactionData();
    WriteHeader();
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

// ---------------------------------------------------------------- value encodings (all flavours)

// Cuts text bytes to at most `length`, never in the middle of a character of
// a multi-byte code page.
static void CutText(std::string& bytes, size_t length, const TCodePageConverter& converter) {
    if (bytes.size() <= length) return;
    bytes.resize(length);
    for (int guard = 0; guard < 3 && !bytes.empty(); ++guard) {
        size_t bad = 0;
        converter.ToUtf8(bytes, &bad);
        if (bad == 0) return;
        bytes.pop_back();
    }
}

void TDBFDBase::WriteText(int fieldNo, const TVirtualValue& value, bool present) {
    const TDBFFieldInfo& f = FFieldInfo[fieldNo];
    uint8_t* p = FieldPtr(fieldNo);
    std::memset(p, ' ', f.Length);
    if (!present) return;
    if (value.ValueType == vtText) {
        // Plain ASCII is the same in every code page we write: copy it as it is.
        const std::string& t = value.Text;
        size_t n = std::min(t.size(), static_cast<size_t>(f.Length));
        bool ascii = true;
        for (size_t i = 0; i < n && ascii; ++i) ascii = static_cast<unsigned char>(t[i]) < 0x80;
        if (ascii) {
            std::memcpy(p, t.data(), n);
            if (t.size() > n) ++FCutCounts[fieldNo];
            return;
        }
    }
    std::string bytes = value.ValueType == vtBlob ? value.Text : ToDbfText(fieldNo, value.AsText());
    if (bytes.size() > static_cast<size_t>(f.Length)) {
        if (value.ValueType == vtBlob)
            bytes.resize(f.Length);
        else
            CutText(bytes, f.Length, *FConverter);
        ++FCutCounts[fieldNo];
    }
    std::memcpy(p, bytes.data(), bytes.size());
}

// Decimal text of a number for an N or F field of `len` characters.
static std::string NumberText(double v, int len, const std::string& fieldName, int decimals) {
    if (!std::isfinite(v))
        DbfRaise("Value %g cannot be stored in field %s N(%d,%d)", v, fieldName.c_str(), len, decimals);
    char buf[400];
    int p = std::min(len, 15);
    {
        // Fast path: the shortest exact fixed form is what the general format
        // gives whenever it has at most p significant digits.
        double a = std::fabs(v);
        if (v == 0) return "0";
        if (a >= 0.00001 && a < 1e15) {
            auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
            if (r.ec == std::errc()) {
                int significant = 0;
                bool leading = true;
                for (const char* c = buf; c < r.ptr; ++c) {
                    if (*c < '0' || *c > '9') continue;
                    if (leading && *c == '0') continue;
                    leading = false;
                    ++significant;
                }
                // Trailing zeros of an integer are not significant digits here.
                const char* dot = static_cast<const char*>(std::memchr(buf, '.', r.ptr - buf));
                if (!dot)
                    for (const char* c = r.ptr - 1; c > buf && *c == '0' && significant > 1; --c) --significant;
                if (significant <= p && r.ptr - buf <= len) return std::string(buf, r.ptr);
            }
        }
    }
    double whole = std::trunc(std::fabs(v));
    std::string intText = v <= -1 ? "-" : "";
    if (whole < 9e18) {
        auto r = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(whole));
        intText.append(buf, r.ptr);
    } else {
        snprintf(buf, sizeof buf, "%.0f", whole);
        intText += buf;
    }
    if (static_cast<int>(intText.size()) > len) {
        std::string shown = GeneralFormat(v, 17);
        DbfRaise("Value %s does not fit field %s N(%d,%d): it needs %d integer digits", shown.c_str(),
                 fieldName.c_str(), len, decimals, static_cast<int>(intText.size()));
    }
    if (std::fabs(v) >= 1 && static_cast<int>(intText.size()) - (v < 0) > p) {
        // More integer digits than significant ones: plain digits, never the
        // scientific form that would drop some of them.
        snprintf(buf, sizeof buf, "%.0f", v);
        if (static_cast<int>(strlen(buf)) <= len) return buf;
        return intText;
    }
    size_t previous = 0;
    for (; p >= 1; --p) {
        std::string t = GeneralFormat(v, p);
        if (static_cast<int>(t.size()) <= len) return t;
        if (t.size() == previous) break;
        previous = t.size();
    }
    // Even one significant digit in scientific form is too long: fixed form
    // with as many fraction digits as fit.
    int fraction = len - static_cast<int>(intText.size()) - 1;
    for (; fraction >= 0; --fraction) {
        snprintf(buf, sizeof buf, "%.*f", fraction, v);
        std::string t = buf;
        if (t.find('.') != std::string::npos) {
            while (t.back() == '0') t.pop_back();
            if (t.back() == '.') t.pop_back();
        }
        if (t == "-0") t = "0";
        if (static_cast<int>(t.size()) <= len) return t;
    }
    snprintf(buf, sizeof buf, "%.0f", v);
    std::string t = buf;
    if (t == "-0") t = "0";
    if (static_cast<int>(t.size()) > len)
        DbfRaise("Value %s does not fit field %s N(%d,%d)", t.c_str(), fieldName.c_str(), len, decimals);
    return t;
}

void TDBFDBase::WriteNumber(int fieldNo, const TVirtualValue& value, bool present) {
    const TDBFFieldInfo& f = FFieldInfo[fieldNo];
    uint8_t* p = FieldPtr(fieldNo);
    std::memset(p, ' ', f.Length);
    if (!present) return;
    if (value.ValueType == vtText && Trim(value.Text).empty()) return;
    double v;
    try {
        v = value.ValueType == vtInteger ? static_cast<double>(value.IntValue) : value.AsFloat();
    } catch (const EDBFError&) {
        DbfRaise("'%s' is not a valid number for field %s", value.AsText().c_str(), f.Name.c_str());
    }
    std::string text;
    if (value.ValueType == vtInteger) {
        char digits[24];
        text.assign(digits, std::to_chars(digits, digits + sizeof digits, value.IntValue).ptr);
        if (static_cast<int>(text.size()) > f.Length)
            DbfRaise("Value %s does not fit field %s N(%d,%d): it needs %d integer digits", text.c_str(),
                     f.Name.c_str(), f.Length, f.Decimals, static_cast<int>(text.size()));
    } else {
        text = NumberText(v, f.Length, f.Name, f.Decimals);
    }
    std::memcpy(p + f.Length - text.size(), text.data(), text.size());
}

void TDBFDBase::WriteDate(int fieldNo, const TVirtualValue& value, bool present) {
    const TDBFFieldInfo& f = FFieldInfo[fieldNo];
    uint8_t* p = FieldPtr(fieldNo);
    std::memset(p, ' ', f.Length);
    if (!present) return;
    std::string digits;
    if (value.ValueType == vtDate || value.ValueType == vtDateTime) {
        if (!std::isfinite(value.FloatValue) || std::fabs(value.FloatValue) > 3e6)
            DbfRaise("Invalid date value %g for field %s", value.FloatValue, f.Name.c_str());
        digits = FormatDate(value.FloatValue);
        digits.erase(std::remove(digits.begin(), digits.end(), '-'), digits.end());
    } else if (value.ValueType == vtText && value.Text.size() >= 10 && value.Text[4] == '-' &&
               value.Text[7] == '-' && (value.Text.size() == 10 || value.Text[10] == ' ' || value.Text[10] == 'T')) {
        // The usual "yyyy-mm-dd[ hh:nn:ss]" text.
        const char* t = value.Text.data();
        char d8[8] = {t[0], t[1], t[2], t[3], t[5], t[6], t[8], t[9]};
        bool digitsOnly = true;
        for (char c : d8) digitsOnly = digitsOnly && c >= '0' && c <= '9';
        int y = digitsOnly ? (d8[0] - '0') * 1000 + (d8[1] - '0') * 100 + (d8[2] - '0') * 10 + (d8[3] - '0') : 0;
        int mo = digitsOnly ? (d8[4] - '0') * 10 + (d8[5] - '0') : 0;
        int dd = digitsOnly ? (d8[6] - '0') * 10 + (d8[7] - '0') : 0;
        static const int mdays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        if (!digitsOnly || mo < 1 || mo > 12 || dd < 1 || dd > mdays[mo - 1] || (mo == 2 && dd == 29 && !leap))
            DbfRaise("Invalid date value '%s' for field %s", value.AsText().c_str(), f.Name.c_str());
        std::memcpy(p, d8, 8);
        return;
    } else {
        std::string text = value.AsText();
        text.erase(std::remove(text.begin(), text.end(), '-'), text.end());
        if (Trim(text).empty()) return;
        digits = text.substr(0, 8);
        double check;
        std::string dashed = digits.size() == 8 ? digits.substr(0, 4) + "-" + digits.substr(4, 2) + "-" +
                                                      digits.substr(6, 2)
                                                : std::string();
        if (dashed.empty() || !ParseDateTimeText(dashed, check))
            DbfRaise("Invalid date value '%s' for field %s", value.AsText().c_str(), f.Name.c_str());
    }
    if (digits.size() != 8)
        DbfRaise("Invalid date value '%s' for field %s", value.AsText().c_str(), f.Name.c_str());
    std::memcpy(p, digits.data(), 8);
}

void TDBFDBase::WriteLogical(int fieldNo, const TVirtualValue& value, bool present) {
    uint8_t* p = FieldPtr(fieldNo);
    *p = ' ';
    if (!present) return;
    bool truth;
    switch (value.ValueType) {
    case vtInteger:
    case vtBoolean:
    case vtCurrency: truth = value.IntValue != 0; break;
    case vtFloat: truth = value.FloatValue != 0; break;
    default: {
        std::string t = UpperCase(Trim(value.AsText()));
        if (t.empty()) return;
        if (t == "T" || t == "TRUE" || t == "Y" || t == "YES" || t == "1" || t == "-1")
            truth = true;
        else if (t == "F" || t == "FALSE" || t == "N" || t == "NO" || t == "0")
            truth = false;
        else
            DbfRaise("Invalid logical value '%s' for field %s", value.AsText().c_str(),
                     FFieldInfo[fieldNo].Name.c_str());
    }
    }
    *p = truth ? 'T' : 'F';
}

void TDBFDBase::WriteMemoReference(int fieldNo, int64_t block, int64_t) {
    const TDBFFieldInfo& f = FFieldInfo[fieldNo];
    uint8_t* p = FieldPtr(fieldNo);
    std::memset(p, ' ', f.Length);
    if (block <= 0) return;
    std::string digits = std::to_string(block);
    if (static_cast<int>(digits.size()) > f.Length)
        DbfRaise("Memo block %s does not fit field %s", digits.c_str(), f.Name.c_str());
    std::memcpy(p + f.Length - digits.size(), digits.data(), digits.size());
}

TDBFDBase::TMemoRef TDBFDBase::ReadMemoReference(int fieldNo) const {
    const TDBFFieldInfo& f = FFieldInfo[fieldNo];
    const uint8_t* p = FieldPtr(fieldNo);
    int64_t block = 0;
    bool digits = false;
    for (int i = 0; i < f.Length; ++i) {
        uint8_t c = p[i];
        if (c == ' ' || c == 0) {
            if (digits) break;
            continue;
        }
        if (c < '0' || c > '9') return {};
        digits = true;
        block = block * 10 + (c - '0');
        if (block > INT32_MAX) return {};
    }
    return {block, 0};
}

bool TDBFDBase::ReadMemoBytes(int fieldNo, std::string& bytes) {
    bytes.clear();
    TMemoRef ref = ReadMemoReference(fieldNo);
    if (ref.Block <= 0) return false;
    if (!FMemo) DbfRaise("Field %s refers to a memo, but table %s has no memo file", FFieldInfo[fieldNo].Name.c_str(),
                         FFileName.c_str());
    FMemo->Read(bytes, ref.Block, ref.Size);
    return true;
}

void TDBFDBase::WriteMemoValueBytes(int fieldNo, const std::string& bytes, bool isText) {
    if (!FMemo) DbfRaise("Field %s needs a memo file, but table %s has none", FFieldInfo[fieldNo].Name.c_str(),
                         FFileName.c_str());
    int64_t block = FMemo->Write(bytes, isText);
    WriteMemoReference(fieldNo, block, static_cast<int64_t>(bytes.size()));
}

void TDBFDBase::WriteMemo(int fieldNo, const TVirtualValue& value, bool present, TDBFSetMode mode) {
    if (!present) {
        WriteMemoReference(fieldNo, 0, 0);
        return;
    }
    std::string bytes;
    bool isText;
    if (value.ValueType == vtText) {
        bytes = ToDbfText(fieldNo, value.Text);
        isText = true;
    } else if (value.ValueType == vtBlob) {
        bytes = value.Text;
        isText = false;
    } else {
        DbfRaise("Unknown ValueType %d", value.ValueType);
    }
    if (mode == smUpdate && !GetFieldNull(fieldNo)) {
        std::string stored;
        ReadMemoBytes(fieldNo, stored);
        if (stored == bytes) return;
    }
    WriteMemoValueBytes(fieldNo, bytes, isText);
}

void TDBFDBase::SetFieldValue(int fieldNo, const TVirtualValue& value, TDBFSetMode mode) {
    CheckFieldNo(fieldNo);
    bool present = VirtualContainsValue(value);
    switch (FFieldInfo[fieldNo].Type) {
    case 'C': WriteText(fieldNo, value, present); break;
    case 'N':
    case 'F': WriteNumber(fieldNo, value, present); break;
    case 'D': WriteDate(fieldNo, value, present); break;
    case 'L': WriteLogical(fieldNo, value, present); break;
    case 'M': WriteMemo(fieldNo, value, present, mode); break;
    default: DbfRaise("Unknown type %s", Letter(FFieldInfo[fieldNo].Type).c_str());
    }
}

TVirtualValue TDBFDBase::ReadText(int fieldNo) const {
    const TDBFFieldInfo& f = FFieldInfo[fieldNo];
    std::string raw(reinterpret_cast<const char*>(FieldPtr(fieldNo)), f.Length);
    return TVirtualValue::FromText(FromDbfText(TrimSpacesRight(raw)));
}

TVirtualValue TDBFDBase::ReadNumber(int fieldNo) const {
    const TDBFFieldInfo& f = FFieldInfo[fieldNo];
    std::string t = Trim(TrimSpacesRight(std::string(reinterpret_cast<const char*>(FieldPtr(fieldNo)), f.Length)));
    if (t.empty()) return TVirtualValue::Integer(0);
    const char* sep = localeconv()->decimal_point;
    if (sep && *sep && std::strcmp(sep, ".") != 0) t = ReplaceAll(t, ".", sep);
    return TVirtualValue::FromText(t);
}

TVirtualValue TDBFDBase::ReadDate(int fieldNo) const {
    const char* p = reinterpret_cast<const char*>(FieldPtr(fieldNo));
    if (AllSpaces(FieldPtr(fieldNo), 8)) return TVirtualValue::Date(0);
    std::string s(p, 8);
    std::string dashed = s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2);
    double v;
    if (!ParseDateTimeText(dashed, v)) return TVirtualValue::Null();
    return TVirtualValue::Date(v);
}

TVirtualValue TDBFDBase::ReadLogical(int fieldNo) const {
    switch (*FieldPtr(fieldNo)) {
    case 'T': case 't': case 'Y': case 'y': return TVirtualValue::Boolean(true);
    case 'F': case 'f': case 'N': case 'n': return TVirtualValue::Boolean(false);
    default: return TVirtualValue::Null();
    }
}

TVirtualValue TDBFDBase::ReadMemo(int fieldNo) {
    std::string bytes;
    if (!ReadMemoBytes(fieldNo, bytes)) return TVirtualValue::Null();
    if (FFieldInfo[fieldNo].Type == 'M') return TVirtualValue::FromText(FromDbfText(bytes));
    return TVirtualValue::Blob(std::move(bytes));
}

bool TDBFDBase::GetFieldNull(int fieldNo) {
    CheckFieldNo(fieldNo);
    const TDBFFieldInfo& f = FFieldInfo[fieldNo];
    const uint8_t* p = FieldPtr(fieldNo);
    switch (f.Type) {
    case 'C': return AllBlank(p, f.Length);
    case 'N':
    case 'F': return p[f.Length - 1] == ' ' || p[f.Length - 1] == 0;
    case 'D': return p[0] == ' ' || p[0] == 0;
    case 'L': return p[0] == ' ';
    default:
        if (GetFieldTypeIsMemo(f.Type) || f.Type == 'M') return ReadMemoReference(fieldNo).Block <= 0;
        return false;
    }
}

TVirtualValue TDBFDBase::GetFieldValue(int fieldNo) {
    CheckFieldNo(fieldNo);
    if (GetFieldNull(fieldNo)) return TVirtualValue::Null();
    switch (FFieldInfo[fieldNo].Type) {
    case 'C': return ReadText(fieldNo);
    case 'N':
    case 'F': return ReadNumber(fieldNo);
    case 'D': return ReadDate(fieldNo);
    case 'L': return ReadLogical(fieldNo);
    case 'M': return ReadMemo(fieldNo);
    default: DbfRaise("Unknown type %s", Letter(FFieldInfo[fieldNo].Type).c_str());
    }
}

// ---------------------------------------------------------------- dBase IV / V

void TDBFDBaseIV::SetMemoFlag(bool hasMemo) {
    if (hasMemo)
        FHeader[0] |= 0x88;
    else
        FHeader[0] &= 0x77;
}

void TDBFDBaseIV::OpenIndexFile() { TDBFDBase::OpenIndexFile(); }

std::unique_ptr<TDBFMemoFile> TDBFDBaseIV::GetMemoClass() const { return std::make_unique<TDBFIVMemo>(); }

void TDBFDBaseIV::SetFieldIndexFlag(uint8_t* desc, const TConstraintInfo& constraint) {
    desc[31] = constraint.ConstraintType == ctPrimaryKey ? 1 : 0;
}

bool TDBFDBaseV::IsFieldTypeAllowed(char type) const { return type && std::strchr("CDLMNBFGO", type); }
bool TDBFDBaseV::IsFieldTypeIndexable(char type) const { return type && std::strchr("CDNFO", type); }

int TDBFDBaseV::GetFieldDbfType(int fieldNo) const {
    switch (FFieldInfo[fieldNo].Type) {
    case 'B':
    case 'G': return dbfBlob;
    case 'O': return dbfDouble;
    default: return TDBFDBase::GetFieldDbfType(fieldNo);
    }
}

// ---------------------------------------------------------------- dBase VII

TDBFDBaseVII::TDBFDBaseVII(TDBFFormat format, const std::string& database, const std::string& tableName)
    : TDBFDBaseIV(format, database, tableName) {}

bool TDBFDBaseVII::IsFieldTypeAllowed(char type) const { return type && std::strchr("CDLMN+@BFGIO", type); }
bool TDBFDBaseVII::IsFieldTypeIndexable(char type) const { return type && std::strchr("CDN+@I", type); }

void TDBFDBaseVII::FillFieldDescriptor(uint8_t* desc, const TColumnInfo& column, int& offset) {
    char letter = FillDescriptorBasics(desc, column, offset, 32, 32, 33);
    // A "+" column counts from 1 even when the caller did not mark it.
    PutLE32(desc + 42, column.IsAutoIncrement || letter == '+' ? 1 : 0);
}

void TDBFDBaseVII::SetFieldIndexFlag(uint8_t* desc, const TConstraintInfo& constraint) {
    desc[37] = constraint.ConstraintType == ctPrimaryKey ? 1 : 0;
}

bool TDBFDBaseVII::Open() {
    if (Active()) return true;
    TDBFDBase::Open();
    try {
        ReadFieldProperties();
    } catch (...) {
        Close();
        throw;
    }
    return true;
}

void TDBFDBaseVII::ReadFieldProperties() {
    int start = FPropDataOffs;
    int size = DataOffset() - start;
    if (size < 16) return;
    std::string block(size, '\0');
    size_t got = FFileStream.ReadAt(start, block.data(), size);
    if (got < static_cast<size_t>(size)) DbfRaise("error: readed %d", static_cast<int>(got));
    auto* b = reinterpret_cast<const uint8_t*>(block.data());
    int count = GetLE16(b);
    int first = GetLE16(b + 2);
    for (int k = 0; k < count; ++k) {
        size_t at = static_cast<size_t>(first) + static_cast<size_t>(k) * 15;
        if (at + 15 > block.size())
            DbfRaise("Table %s: the field properties block is shorter than its %d entries", FFileName.c_str(), count);
        const uint8_t* e = b + at;
        int fieldNo = GetLE16(e + 2) - 1;
        int prop = e[4];
        int fieldType = e[5];
        int dataOffset = GetLE16(e + 11);
        int dataLength = GetLE16(e + 13);
        switch (prop) {
        case 2:
        case 3:
        case 6: continue;
        case 1:
        case 4: break;
        default: DbfRaise("Unknown prop type %d", prop);
        }
        DBF_ASSERT(fieldType == 2, "Descr.FieldType = 2");
        if (fieldNo < 0 || fieldNo >= FFieldCount) continue;
        if (prop == 1) {
            FRequired[fieldNo] = true;
        } else {
            if (static_cast<size_t>(dataOffset) + dataLength > block.size())
                DbfRaise("Table %s: a default value lies outside the field properties block", FFileName.c_str());
            FDefaults[fieldNo] = FromDbfText(TrimSpacesRight(block.substr(dataOffset, dataLength)));
        }
    }
}

char TDBFDBaseVII::GetFieldType(int fieldNo) const { return static_cast<char>(FFields[fieldNo * FFieldSize + 32]); }
int TDBFDBaseVII::GetFieldLength(int fieldNo) const { return FFields[fieldNo * FFieldSize + 33]; }
int TDBFDBaseVII::GetFieldNumDecimal(int fieldNo) const { return FFields[fieldNo * FFieldSize + 34]; }
bool TDBFDBaseVII::GetFieldTypeIsMemo(char type) const { return type == 'B' || type == 'M' || type == 'W' || type == 'G'; }
std::string TDBFDBaseVII::GetFieldName(int fieldNo) const { return TDBFDBase::GetFieldName(fieldNo); }

int TDBFDBaseVII::GetFieldDbfType(int fieldNo) const {
    switch (FFieldInfo[fieldNo].Type) {
    case '+': return dbfAutoincrement;
    case 'I': return dbfInteger;
    case '@': return dbfTime;
    case 'O': return dbfDouble;
    case 'B':
    case 'G': return dbfBlob;
    default: return TDBFDBase::GetFieldDbfType(fieldNo);
    }
}

// Days of the timestamp encoding: 1 January 0001 is day 1.
static const int64_t kTimestampDayZero = DaysFromCivil(1, 1, 1) - 1;

bool TDBFDBaseVII::GetFieldNull(int fieldNo) {
    CheckFieldNo(fieldNo);
    const TDBFFieldInfo& f = FFieldInfo[fieldNo];
    switch (f.Type) {
    case 'I':
    case '+':
    case 'O': return false;
    case '@': return GetLE32(FieldPtr(fieldNo)) == 0 && GetLE32(FieldPtr(fieldNo) + 4) == 0;
    case 'B':
    case 'G': return ReadMemoReference(fieldNo).Block <= 0;
    default: return TDBFDBase::GetFieldNull(fieldNo);
    }
}

TVirtualValue TDBFDBaseVII::GetFieldValue(int fieldNo) {
    CheckFieldNo(fieldNo);
    const uint8_t* p = FieldPtr(fieldNo);
    switch (FFieldInfo[fieldNo].Type) {
    case 'I': {
        uint32_t u = GetBE32(p);
        if (u == 0) return TVirtualValue::Integer(0);
        return TVirtualValue::Integer(static_cast<int32_t>(u ^ 0x80000000u));
    }
    case '+': return TVirtualValue::Integer(static_cast<int32_t>(GetBE32(p) & 0x7FFFFFFFu));
    case 'O': {
        uint64_t u = GetBE64(p);
        if (u == 0) return TVirtualValue::Float(0.0);
        u = (u & 0x8000000000000000ull) ? (u & 0x7FFFFFFFFFFFFFFFull) : ~u;
        return TVirtualValue::Float(BitsDouble(u));
    }
    case '@': {
        if (GetFieldNull(fieldNo)) return TVirtualValue::Null();
        double ms = BitsDouble(GetBE64(p));
        if (!std::isfinite(ms) || ms < 0 || ms > 4.0e14) return TVirtualValue::Null();
        int64_t whole = static_cast<int64_t>(ms);
        int64_t days = whole / 86400000;
        int64_t msOfDay = whole % 86400000;
        int64_t y;
        unsigned m, d;
        CivilFromDays(days + kTimestampDayZero, y, m, d);
        return TVirtualValue::DateTime(EncodeDateTime(static_cast<int>(y), m, d, static_cast<int>(msOfDay / 3600000),
                                                      static_cast<int>(msOfDay / 60000 % 60),
                                                      static_cast<int>(msOfDay / 1000 % 60),
                                                      static_cast<int>(msOfDay % 1000)));
    }
    case 'B':
    case 'G': return ReadMemo(fieldNo);
    default: return TDBFDBase::GetFieldValue(fieldNo);
    }
}

TVirtualFieldDesc TDBFDBaseVII::DescribeField(int fieldNo) {
    TVirtualFieldDesc d = TDBFDBase::DescribeField(fieldNo);
    if (FRequired[fieldNo]) d.Required = true;
    d.DefaultValue = FDefaults[fieldNo];
    return d;
}

void TDBFDBaseVII::SetFieldValue(int fieldNo, const TVirtualValue& value, TDBFSetMode mode) {
    CheckFieldNo(fieldNo);
    const TDBFFieldInfo& f = FFieldInfo[fieldNo];
    uint8_t* p = FieldPtr(fieldNo);
    bool present = VirtualContainsValue(value);
    switch (f.Type) {
    case 'I': {
        if (!present) {
            PutBE32(p, 0);
            return;
        }
        int32_t v = ValueToInt32(value, f.Name);
        if (v == INT32_MIN) DbfRaise("Integer value $80000000 not allowed");
        PutBE32(p, v == 0 ? 0 : static_cast<uint32_t>(v) ^ 0x80000000u);
        return;
    }
    case '+': {
        if (mode == smUpdate) return;
        int32_t v;
        if (mode == smInsert) {
            uint8_t* desc = &FFields[fieldNo * FFieldSize];
            v = static_cast<int32_t>(GetLE32(desc + 42));
            PutLE32(desc + 42, static_cast<uint32_t>(v) + 1);
            WriteFieldDescriptor(fieldNo);
        } else {
            v = present ? ValueToInt32(value, f.Name) : 0;
        }
        PutBE32(p, static_cast<uint32_t>(v) | 0x80000000u);
        return;
    }
    case 'O': {
        DBF_ASSERT(f.Length == 8, "Field O size must be 8");
        if (!present) {
            PutBE64(p, 0);
            return;
        }
        double v = value.AsFloat();
        uint64_t u = DoubleBits(v);
        u = v >= 0 ? (u ^ 0x8000000000000000ull) : ~u;
        PutBE64(p, u);
        return;
    }
    case '@': {
        double dt = 0;
        if (!present || !ValueToDateTime(value, f.Name, dt) || dt == 0) {
            PutBE64(p, 0);
            return;
        }
        int y, m, d, h, n, s, ms;
        DecodeDateTime(dt, y, m, d, h, n, s, ms);
        int64_t days = DaysFromCivil(y, m, d) - kTimestampDayZero;
        double total = static_cast<double>(days) * 86400000.0 + h * 3600000.0 + n * 60000.0 + s * 1000.0 + ms;
        PutBE64(p, DoubleBits(total));
        return;
    }
    case 'B':
    case 'G': WriteMemo(fieldNo, value, present, mode); return;
    default: TDBFDBase::SetFieldValue(fieldNo, value, mode);
    }
}

// ---------------------------------------------------------------- FoxPro 2

void TDBFFoxPro::SetMemoFlag(bool hasMemo) {
    if (hasMemo) {
        FHeader[0] |= 0x80;
        FHeader[28] |= 0x02;
    } else {
        FHeader[0] &= 0x7F;
        FHeader[28] &= ~0x02;
    }
}

void TDBFFoxPro::OpenIndexFile() { TDBFDBase::OpenIndexFile(); }

std::unique_ptr<TDBFMemoFile> TDBFFoxPro::GetMemoClass() const { return std::make_unique<TDBFFoxProMemo>(); }

// ---------------------------------------------------------------- Visual FoxPro

bool TDBFVisualFoxPro::IsSystemField(int fieldNo) const {
    return fieldNo == FNullMaskFieldIndex || (FFieldInfo[fieldNo].Flags & 0x01);
}

bool TDBFVisualFoxPro::IsFieldTypeAllowed(char type) const {
    return type && std::strchr("CDLMN0BFGIPQTVWY", type);
}
bool TDBFVisualFoxPro::IsFieldTypeIndexable(char type) const { return type && std::strchr("CDNBFIQTVY", type); }

void TDBFVisualFoxPro::CreateTable(const std::string& database, const std::string& tableName,
                                   const TTableMembers& members) {
    FNullableCount = 0;
    for (auto& c : members.Columns) {
        char letter;
        try {
            letter = LookupType(c.DataType, c.Name);
        } catch (const EDBFError&) {
            continue; // reported when the descriptor is built
        }
        if (letter == 'V' || letter == 'Q') ++FNullableCount;
        if (!c.NotNull && !c.IsAutoIncrement && letter != '+' && letter != '0') ++FNullableCount;
    }
    TDBFFoxPro::CreateTable(database, tableName, members);
}

void TDBFVisualFoxPro::FillFieldDescriptor(uint8_t* desc, const TColumnInfo& source, int& offset) {
    TColumnInfo column = source;
    char letter = LookupType(column.DataType, column.Name);
    desc[18] = 0;
    if (letter == '+') {
        desc[18] = 0x08;
        column.NotNull = 1;
        column.IsAutoIncrement = 1;
        letter = 'I';
    } else if (letter == '0') {
        column.Name = "_NullFlags";
        column.Length = GetNullFlagsLength(GetNullableFieldCount());
        column.NotNull = 1;
    } else if (letter == 'O') {
        letter = 'B';
    }
    if (letter == 'I' && column.IsAutoIncrement) {
        desc[18] |= 0x08;
        column.NotNull = 1;
    }
    if (!IsFieldTypeAllowed(letter))
        DbfRaise("Feild type %s not allowed for table type %s", Letter(letter).c_str(),
                 DBFFormatName(FDBFFormat).c_str());
    desc[11] = static_cast<uint8_t>(letter);
    std::string name = ToDbfText(-1, column.Name);
    std::memcpy(desc, name.data(), std::min<size_t>(name.size(), 11));
    int length = column.Length;
    if (length <= 0) {
        if (letter == 'M' || letter == 'G' || letter == 'W')
            length = 4;
        else if (letter == 'B')
            length = 8;
        else
            length = DefaultLength(letter);
        if (length <= 0)
            DbfRaise("Unknown field length for field %s type %s", column.Name.c_str(), column.DataType.c_str());
    }
    PutLE32(desc + 12, static_cast<uint32_t>(offset));
    desc[16] = static_cast<uint8_t>(length);
    offset += length;
    desc[17] = static_cast<uint8_t>(column.Scale > 0 ? column.Scale : 0);
    if (letter == '0') desc[18] |= 0x05;
    if (!column.NotNull) desc[18] |= 0x02;
    if (column.IsAutoIncrement) {
        PutLE32(desc + 19, 1);
        desc[23] = 1;
    }
    if (letter == 'B' || letter == 'I' || letter == 'T' || letter == 'Y') desc[18] |= 0x04;
}

void TDBFVisualFoxPro::SetMemoFlag(bool hasMemo) {
    if (hasMemo)
        FHeader[28] |= 0x02;
    else
        FHeader[28] &= ~0x02;
}

bool TDBFVisualFoxPro::Open() { return TDBFFoxPro::Open(); }

int TDBFVisualFoxPro::GetFieldDbfType(int fieldNo) const {
    switch (FFieldInfo[fieldNo].Type) {
    case 'V': return dbfVarChar;
    case 'I': return (FFieldInfo[fieldNo].Flags & 0x08) ? dbfAutoincrement : dbfInteger;
    case 'B': return dbfDouble;
    case 'Y': return dbfCurrency;
    case 'T': return dbfTime;
    case '0': return dbfVarBinary;
    case 'G':
    case 'P':
    case 'Q':
    case 'W': return dbfBlob;
    default: return TDBFFoxPro::GetFieldDbfType(fieldNo);
    }
}

uint8_t TDBFVisualFoxPro::GetFieldFlags(int fieldNo) const { return FFields[fieldNo * FFieldSize + 18]; }
bool TDBFVisualFoxPro::GetFieldNullable(int fieldNo) const { return (GetFieldFlags(fieldNo) & 0x02) != 0; }
bool TDBFVisualFoxPro::GetFieldTypeIsMemo(char type) const { return type == 'G' || type == 'M' || type == 'W'; }

void TDBFVisualFoxPro::WriteMemoReference(int fieldNo, int64_t block, int64_t) {
    DBF_ASSERT(FFieldInfo[fieldNo].Length == 4, "Memo field size in VFP must be 4");
    PutLE32(FieldPtr(fieldNo), static_cast<uint32_t>(block > 0 ? block : 0));
}

TDBFDBase::TMemoRef TDBFVisualFoxPro::ReadMemoReference(int fieldNo) const {
    if (FFieldInfo[fieldNo].Length != 4) return {};
    int32_t block = static_cast<int32_t>(GetLE32(FieldPtr(fieldNo)));
    return {block > 0 ? block : 0, 0};
}

bool TDBFVisualFoxPro::GetFieldNull(int fieldNo) {
    CheckFieldNo(fieldNo);
    char t = FFieldInfo[fieldNo].Type;
    if (GetFieldTypeIsMemo(t)) return ReadMemoReference(fieldNo).Block < 1;
    if (t == 'V' || t == 'Q' || t == '0') return false;
    return GetBit(FFieldNoToFieldMaskIndex[fieldNo]);
}

TVirtualValue TDBFVisualFoxPro::GetFieldValue(int fieldNo) {
    CheckFieldNo(fieldNo);
    const TDBFFieldInfo& f = FFieldInfo[fieldNo];
    const uint8_t* p = FieldPtr(fieldNo);
    if (f.Type == 'P') DbfRaise("Type %s not implemented yet", "P");
    if (GetFieldNull(fieldNo)) return TVirtualValue::Null();
    switch (f.Type) {
    case 'B': return TVirtualValue::Float(BitsDouble(GetLE64(p)));
    case 'I': return TVirtualValue::Integer(static_cast<int32_t>(GetLE32(p)));
    case 'Y': return TVirtualValue::Currency(static_cast<int64_t>(GetLE64(p)));
    case 'T': {
        int32_t day = static_cast<int32_t>(GetLE32(p));
        int32_t ms = static_cast<int32_t>(GetLE32(p + 4));
        if (ms < 0 || ms >= 86400000) ms = 0;
        int64_t secs = (static_cast<int64_t>(ms) + 500) / 1000;
        if (day == 0) return TVirtualValue::DateTime(static_cast<double>(secs) / 86400.0);
        int64_t y;
        unsigned m, d;
        CivilFromDays(static_cast<int64_t>(day) - 2415019, y, m, d);
        if (secs >= 86400) secs = 86399;
        return TVirtualValue::DateTime(EncodeDateTime(static_cast<int>(y), m, d, static_cast<int>(secs / 3600),
                                                      static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60)));
    }
    case 'V':
    case 'Q': {
        int n = f.Length;
        if (GetBit(FFieldNoToFieldHasLenIndex[fieldNo])) n = std::min<int>(p[f.Length - 1], f.Length - 1);
        std::string raw(reinterpret_cast<const char*>(p), n);
        if (f.Type == 'Q') return TVirtualValue::Blob(std::move(raw));
        return TVirtualValue::FromText(FromDbfText(TrimSpacesRight(raw)));
    }
    case '0': return TVirtualValue::Blob(std::string(reinterpret_cast<const char*>(p), f.Length));
    case 'G':
    case 'W':
    case 'M': return ReadMemo(fieldNo);
    default: return TDBFFoxPro::GetFieldValue(fieldNo);
    }
}

TVirtualFieldDesc TDBFVisualFoxPro::DescribeField(int fieldNo) {
    TVirtualFieldDesc d = TDBFFoxPro::DescribeField(fieldNo);
    d.NullBit = FFieldNoToFieldMaskIndex[fieldNo];
    d.HasLengthBit = FFieldNoToFieldHasLenIndex[fieldNo];
    return d;
}

void TDBFVisualFoxPro::SetFieldValue(int fieldNo, const TVirtualValue& value, TDBFSetMode mode) {
    CheckFieldNo(fieldNo);
    const TDBFFieldInfo& f = FFieldInfo[fieldNo];
    uint8_t* p = FieldPtr(fieldNo);
    bool present = VirtualContainsValue(value);
    if (fieldNo != FNullMaskFieldIndex && !(f.Type == 'I' && (f.Flags & 0x08) && mode == smUpdate))
        SetBit(FFieldNoToFieldMaskIndex[fieldNo], value.ValueType == vtNull);
    switch (f.Type) {
    case 'B':
        DBF_ASSERT(f.Length == 8, "Field B size in VFP must be 8");
        PutLE64(p, DoubleBits(present ? value.AsFloat() : 0.0));
        return;
    case 'I': {
        if (f.Flags & 0x08) {
            if (mode == smUpdate) return;
            int32_t v;
            if (mode == smInsert) {
                uint8_t* desc = &FFields[fieldNo * FFieldSize];
                v = static_cast<int32_t>(GetLE32(desc + 19));
                PutLE32(desc + 19, static_cast<uint32_t>(v) + desc[23]);
                WriteFieldDescriptor(fieldNo);
                SetBit(FFieldNoToFieldMaskIndex[fieldNo], false);
            } else {
                v = present ? ValueToInt32(value, f.Name) : 0;
            }
            PutLE32(p, static_cast<uint32_t>(v));
            return;
        }
        PutLE32(p, static_cast<uint32_t>(present ? ValueToInt32(value, f.Name) : 0));
        return;
    }
    case 'T': {
        double dt = 0;
        if (!present || !ValueToDateTime(value, f.Name, dt)) {
            std::memset(p, 0, 8);
            return;
        }
        int y, m, d, h, n, s, ms;
        DecodeDateTime(dt, y, m, d, h, n, s, ms);
        int64_t day = DaysFromCivil(y, m, d) + 2415019;
        PutLE32(p, static_cast<uint32_t>(day));
        PutLE32(p + 4, static_cast<uint32_t>(h * 3600000 + n * 60000 + s * 1000 + ms));
        return;
    }
    case 'Y': {
        int64_t scaled = 0;
        if (present) {
            if (value.ValueType == vtCurrency) {
                scaled = value.IntValue;
            } else {
                double v = value.AsFloat() * 10000.0;
                if (!std::isfinite(v) || std::fabs(v) > 9.2e18)
                    DbfRaise("Value %s does not fit field %s (currency)", value.AsText().c_str(), f.Name.c_str());
                scaled = std::llround(v);
            }
        }
        PutLE64(p, static_cast<uint64_t>(scaled));
        return;
    }
    case 'V':
    case 'Q': {
        std::string bytes;
        if (present) bytes = f.Type == 'Q' || value.ValueType == vtBlob ? value.Text : ToDbfText(fieldNo, value.AsText());
        if (bytes.size() > static_cast<size_t>(f.Length)) {
            if (f.Type == 'Q' || value.ValueType == vtBlob)
                bytes.resize(f.Length);
            else
                CutText(bytes, f.Length, *FConverter);
            ++FCutCounts[fieldNo];
        }
        std::memset(p, f.Type == 'V' ? ' ' : 0, f.Length);
        std::memcpy(p, bytes.data(), bytes.size());
        bool shorter = bytes.size() < static_cast<size_t>(f.Length);
        if (shorter) p[f.Length - 1] = static_cast<uint8_t>(bytes.size());
        SetBit(FFieldNoToFieldHasLenIndex[fieldNo], shorter);
        return;
    }
    case '0':
        if (!present) return;
        DBF_ASSERT(value.ValueType == vtBlob && value.Text.size() == static_cast<size_t>(f.Length),
                   "_NullFlags value must be a byte array of the field length");
        std::memcpy(p, value.Text.data(), f.Length);
        return;
    case 'M':
    case 'G':
    case 'W': WriteMemo(fieldNo, value, present, mode); return;
    case 'P': DbfRaise("Type %s not implemented yet", "P");
    default: TDBFFoxPro::SetFieldValue(fieldNo, value, mode);
    }
}

// ---------------------------------------------------------------- HiPer-Six

void TDBFHiPerSix::WriteMemoReference(int fieldNo, int64_t block, int64_t size) {
    DBF_ASSERT(FFieldInfo[fieldNo].Length == 10, "Memo field size in HiPerSix must be 10");
    uint8_t* p = FieldPtr(fieldNo);
    if (size > 0 && block > 0) {
        PutLE16(p, 1);
        PutLE32(p + 2, static_cast<uint32_t>(size));
        PutLE32(p + 6, static_cast<uint32_t>(block));
    } else {
        std::memset(p, ' ', 10);
    }
}

TDBFDBase::TMemoRef TDBFHiPerSix::ReadMemoReference(int fieldNo) const {
    const uint8_t* p = FieldPtr(fieldNo);
    if (FFieldInfo[fieldNo].Length != 10 || GetLE16(p) != 1) return {};
    int32_t block = static_cast<int32_t>(GetLE32(p + 6));
    return {block > 0 ? block : 0, static_cast<int64_t>(GetLE32(p + 2))};
}

void TDBFHiPerSix::SetMemoFlag(bool hasMemo) { TDBFDBase::SetMemoFlag(hasMemo); }

void TDBFHiPerSix::OpenIndexFile() {
    FKeyFields.assign(FFieldCount, false);
    FIndexFileType = itNDX;
}

std::unique_ptr<TDBFMemoFile> TDBFHiPerSix::GetMemoClass() const { return std::make_unique<TDBFHiPerSixMemo>(); }

bool TDBFHiPerSix::GetFieldNull(int fieldNo) {
    CheckFieldNo(fieldNo);
    if (FFieldInfo[fieldNo].Type == 'M') return ReadMemoReference(fieldNo).Block <= 0;
    return TDBFDBase::GetFieldNull(fieldNo);
}

TVirtualValue TDBFHiPerSix::GetFieldValue(int fieldNo) { return TDBFDBase::GetFieldValue(fieldNo); }

// ---------------------------------------------------------------- engine entry points

std::string DBFTablePath(const std::string& database, const std::string& tableName) {
    std::string path = database;
    if (!path.empty() && path.back() != '/') path += '/';
    path += tableName;
    size_t slash = tableName.find_last_of('/');
    size_t dot = tableName.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) path += ".DBF";
    return path;
}

std::unique_ptr<TDBFDBase> NewDBFTable(TDBFFormat format, const std::string& database, const std::string& tableName) {
    switch (format) {
    case dfdBaseIII: return std::make_unique<TDBFDBase>(format, database, tableName);
    case dfdBaseIV:
    case dfdBaseV: return std::make_unique<TDBFDBaseV>(format, database, tableName);
    case dfdBaseVII: return std::make_unique<TDBFDBaseVII>(format, database, tableName);
    case dfFoxPro2: return std::make_unique<TDBFFoxPro>(format, database, tableName);
    case dfVisualFoxPro: return std::make_unique<TDBFVisualFoxPro>(format, database, tableName);
    case dfHiPerSix: return std::make_unique<TDBFHiPerSix>(format, database, tableName);
    }
    DbfRaise("Unknown DBFFormat %s", std::to_string(static_cast<int>(format)).c_str());
}

TDBFFormat DetectDBFFormat(const std::string& fileName, TDBFFormat fallback) {
    if (!DbfFileExists(fileName)) {
        DBFFormatName(fallback); // rejects values outside the enumeration
        return fallback;
    }
    TDBFFileStream f;
    f.Open(fileName);
    uint8_t head[32];
    size_t n = f.ReadAt(0, head, 32);
    if (n < 32) DbfRaise("Error: FileStream.Size %d, readed %d", static_cast<int>(f.Size()), static_cast<int>(n));
    uint8_t b = head[0];
    if (b == 0xE5) return dfHiPerSix;
    if ((b & 0x7F) == 0x75) return dfFoxPro2;
    if (b >= 0x30 && b <= 0x3F) return dfVisualFoxPro;
    if ((b & 0x07) == 4) return dfdBaseVII;
    if (b & 0x08) return dfdBaseV;
    // dBase IV and V tables without memo share 0x03 with dBase III; only they
    // carry a production index, and reading one as dBase III would leave the
    // index behind on every change.
    if (head[28] & 0x01) return dfdBaseIV;
    return dfdBaseIII;
}

std::unique_ptr<TDBFDBase> OpenDBFTable(const std::string& database, const std::string& tableName) {
    std::string path = DBFTablePath(database, tableName);
    if (!DbfFileExists(path)) DbfRaise("Cannot open %s", path.c_str());
    auto table = NewDBFTable(DetectDBFFormat(path, dfdBaseVII), database, tableName);
    table->Open();
    return table;
}

// ---------------------------------------------------------------- table operations

namespace {
std::string WithoutExtension(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return path.substr(0, dot);
    return path;
}
std::string Directory(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}
std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

void TDBFDBase::PackTable(bool packMemo, bool packDbf) {
    if (!Active() && !Open()) DbfRaise("Cannot open %s", FFileName.c_str());
    Commit();
    if (packDbf) {
        int recLen = RecordLength();
        int dataOffset = DataOffset();
        int count = GetRecordCount();
        std::string tmpName = WithoutExtension(FFileName) + ".PACK.TMP";
        {
            TDBFFileStream out;
            out.Create(tmpName);
            try {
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
            } catch (...) {
                out.Close();
                DbfDeleteFile(tmpName);
                throw;
            }
        }
        Close();
        DbfRenameFile(tmpName, FFileName);
        if (!Open()) DbfRaise("Cannot open %s", FFileName.c_str());
        ReindexTable();
    }
    if (packMemo && FMemo) {
        std::string memoName = FMemo->FileName();
        std::string tmpName = WithoutExtension(FFileName) + ".TMP";
        std::vector<int> memoFields;
        for (int i = 0; i < FFieldCount; ++i)
            if (GetFieldTypeIsMemo(FFieldInfo[i].Type)) memoFields.push_back(i);
        std::unique_ptr<TDBFMemoFile> newMemo = GetMemoClass();
        newMemo->Create(tmpName, true);
        try {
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
                if (changed) WriteRecord();
            }
        } catch (...) {
            newMemo->Close();
            DbfDeleteFile(tmpName);
            throw;
        }
        newMemo->Close();
        Close();
        DbfDeleteFile(memoName);
        DbfRenameFile(tmpName, memoName);
        if (!Open()) DbfRaise("Cannot open %s", FFileName.c_str());
    }
}

void TDBFDBase::ZapTable() {
    if (!Active() && !Open()) DbfRaise("Cannot open %s", FFileName.c_str());
    FAppendBuffer.clear();
    FReadAheadCount = 0;
    SetRecordCount(0);
    WriteHeader();
    FFileStream.Truncate(DataOffset());
    if (FDBFFormat != dfVisualFoxPro) FFileStream.WriteAt(DataOffset(), &kEof, 1);
    if (FIndexFile) FIndexFile->ZapIndex();
    if (FMemo) FMemo->ZapMemo();
    FCurrentRecNo = -1;
    ClearTransactionData();
}

void TDBFDBase::ReindexTable() {
    if (!Active() && !Open()) DbfRaise("Cannot open %s", FFileName.c_str());
    if (!FIndexFile || (FIndexFileType != itMDX && FIndexFileType != itCDX)) return;
    Commit();
    FIndexFile->ZapIndex();
    for (int r = 0; r < GetRecordCount(); ++r) {
        FCurrentRecNo = r;
        if (!ReadRecord()) break;
        if (GetRecordDeleted()) continue;
        for (int i = 0; i < FFieldCount; ++i) {
            if (!FKeyFields[i]) continue;
            TVirtualValue v = GetFieldValue(i);
            UpdateIndexes(i, nullptr, &v);
        }
    }
    FCurrentRecNo = -1;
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
    if (Active()) {
        FHeader[28] &= ~0x01;
        WriteHeader();
    }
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
}

TTableMembers TDBFDBase::MembersFromDescriptors() const {
    TTableMembers m;
    for (int i = 0; i < FFieldCount; ++i) {
        const TDBFFieldInfo& f = FFieldInfo[i];
        if (f.Type == '0') continue; // rebuilt from the other columns
        TColumnInfo c;
        c.Name = f.Name;
        c.Length = f.Length;
        c.Scale = f.Decimals;
        bool vfp = FDBFFormat == dfVisualFoxPro;
        c.NotNull = vfp && !(f.Flags & 0x02) ? 1 : 0;
        switch (f.Type) {
        case 'C': c.DataType = "CHAR"; break;
        case 'N': c.DataType = "NUMERIC"; break;
        case 'F': c.DataType = "FLOAT"; break;
        case 'D': c.DataType = "DATE"; break;
        case 'L': c.DataType = "LOGICAL"; break;
        case 'M': c.DataType = "MEMO"; break;
        case 'G': c.DataType = "GENERAL"; break;
        case 'B': c.DataType = vfp ? "DOUBLE" : "BINARY"; break;
        case 'O': c.DataType = "DOUBLE"; break;
        case 'I':
            c.DataType = "INTEGER";
            if (vfp && (f.Flags & 0x08)) c.IsAutoIncrement = 1;
            break;
        case '+': c.DataType = "AUTOINC"; break;
        case '@': c.DataType = "TIMESTAMP"; break;
        case 'T': c.DataType = "DATETIME"; break;
        case 'Y': c.DataType = "CURRENCY"; break;
        case 'V': c.DataType = "VARCHAR"; break;
        case 'Q': c.DataType = "VARBINARY"; break;
        case 'W': c.DataType = "BLOB"; break;
        case 'P': c.DataType = "PICTURE"; break;
        default: DbfRaise("Unknown type %s", Letter(f.Type).c_str());
        }
        m.Columns.push_back(std::move(c));
    }
    return m;
}

void TDBFDBase::RebuildTable(const TTableMembers& members, const std::vector<int>& source) {
    if (!Active() && !Open()) DbfRaise("Cannot open %s", FFileName.c_str());
    Commit();
    // The rebuilt file starts without an index; the tags of the columns that
    // survive are made again afterwards so the table keeps its keys.
    struct TKeptTag {
        std::string Name, Field;
        bool Unique;
    };
    std::vector<TKeptTag> keptTags;
    const bool hadIndexFile = FIndexFile != nullptr;
    if (FIndexFile)
        for (int idx = 0; idx < FIndexFile->GetIndexCount(); ++idx) {
            int fieldNo = FIndexFile->GetIndexKeyFieldNo(idx);
            if (fieldNo >= 0 && fieldNo < FFieldCount)
                keptTags.push_back({FIndexFile->GetIndexName(idx), FFieldInfo[fieldNo].Name,
                                    FIndexFile->GetIndexIsUnique(idx)});
        }
    std::string dir = Directory(FFileName);
    std::string tmpTable = WithoutExtension(BaseName(FFileName)) + ".TMP.DBF";
    auto target = NewDBFTable(FDBFFormat, dir, tmpTable);
    TDBFDBase& nt = *target;
    std::string tmpMemo;
    try {
        TTableMembers plain;
        plain.Columns = members.Columns;
        nt.CreateTable(dir, tmpTable, plain);
        tmpMemo = nt.FMemo ? nt.FMemo->FileName() : std::string();
        // Autoincrement counters carry over.
        for (size_t j = 0; j < source.size(); ++j) {
            int s = source[j];
            if (s < 0 || FFieldInfo[s].Type != nt.FFieldInfo[j].Type) continue;
            if (FDBFFormat == dfdBaseVII && FFieldInfo[s].Type == '+')
                std::memcpy(&nt.FFields[j * nt.FFieldSize + 42], &FFields[s * FFieldSize + 42], 4);
            if (FDBFFormat == dfVisualFoxPro && (FFieldInfo[s].Flags & 0x08) && (nt.FFieldInfo[j].Flags & 0x08))
                std::memcpy(&nt.FFields[j * nt.FFieldSize + 19], &FFields[s * FFieldSize + 19], 5);
            nt.WriteFieldDescriptor(static_cast<int>(j));
        }
        std::string bytes;
        for (int r = 0; r < GetRecordCount(); ++r) {
            FCurrentRecNo = r;
            if (!ReadRecord()) break;
            nt.FCurrentRecNo = nt.GetRecordCount();
            std::fill(nt.FCurrentRecordBuffer.begin(), nt.FCurrentRecordBuffer.end(), ' ');
            if (nt.FNullMaskFieldIndex >= 0)
                std::memset(nt.FieldPtr(nt.FNullMaskFieldIndex), 0, nt.FFieldInfo[nt.FNullMaskFieldIndex].Length);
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
                if (sameShape && GetFieldTypeIsMemo(of.Type)) {
                    if (!GetFieldNull(s) && ReadMemoBytes(s, bytes))
                        nt.WriteMemoValueBytes(jj, bytes, of.Type == 'M');
                    else
                        nt.WriteMemoReference(jj, 0, 0);
                    nt.SetBit(nt.FFieldNoToFieldMaskIndex[j], GetBit(FFieldNoToFieldMaskIndex[s]));
                } else if (sameShape) {
                    std::memcpy(nt.FieldPtr(jj), FieldPtr(s), of.Length);
                    nt.SetBit(nt.FFieldNoToFieldMaskIndex[j], GetBit(FFieldNoToFieldMaskIndex[s]));
                    nt.SetBit(nt.FFieldNoToFieldHasLenIndex[j], GetBit(FFieldNoToFieldHasLenIndex[s]));
                } else {
                    nt.SetFieldValue(jj, GetFieldValue(s), smCopy);
                }
            }
            nt.FCurrentRecordBuffer[0] = FCurrentRecordBuffer[0] == '*' ? '*' : ' ';
            if (nt.FAppendBuffer.empty()) nt.FAppendFirst = nt.FCurrentRecNo;
            nt.FAppendBuffer += nt.FCurrentRecordBuffer;
            nt.SetRecordCount(nt.FCurrentRecNo + 1);
            if (nt.FAppendBuffer.size() >= kAppendFlushBytes) nt.FlushAppends();
        }
        nt.Close();
    } catch (...) {
        try {
            nt.Close();
        } catch (...) {
        }
        DbfDeleteFile(DBFTablePath(dir, tmpTable));
        if (!tmpMemo.empty()) DbfDeleteFile(tmpMemo);
        throw;
    }
    std::string oldMemo = FMemo ? FMemo->FileName() : std::string();
    Close();
    DbfRenameFile(DBFTablePath(dir, tmpTable), FFileName);
    if (!tmpMemo.empty()) {
        DbfRenameFile(tmpMemo, oldMemo.empty() ? MemoFileName() : oldMemo);
    } else if (!oldMemo.empty()) {
        DbfDeleteFile(oldMemo);
    }
    if (!Open()) DbfRaise("Cannot open %s", FFileName.c_str());
    if (hadIndexFile) {
        DropIndexFile(); // the old file describes the old record layout
        for (const TKeptTag& tag : keptTags) {
            if (GetFieldNo(tag.Field) < 0) continue;
            TTableMembers idx;
            idx.Columns.push_back(TColumnInfo{});
            idx.Columns[0].Name = tag.Field;
            idx.Constraints.push_back({tag.Unique ? ctUnique : ctPrimaryKey, tag.Name, {{0, false}}});
            AlterTableCreateIndex(idx);
        }
    }
    ReindexTable();
}

static void CheckOneColumn(const TTableMembers& members) {
    if (members.Columns.size() != 1)
        DbfAssertFailed(DbfFormat("Error: Members.Columns length %d isntead of 1",
                                  static_cast<int>(members.Columns.size())),
                        __FILE__, __LINE__);
}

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
    for (auto& c : members.Constraints) key |= c.ConstraintType == ctPrimaryKey;
    if (key && FindDBFIndexClass(GetIndexClass()) && !GetIndexExt().empty()) {
        TTableMembers idx;
        idx.Columns.push_back(members.Columns[0]);
        for (auto& c : members.Constraints)
            if (c.ConstraintType == ctPrimaryKey) {
                TConstraintInfo ci = c;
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
    if (dropped < 0 || IsSystemField(dropped)) DbfRaise("Field %s not found", members.Columns[0].Name.c_str());
    if (FIndexFile) {
        for (int idx = FIndexFile->GetIndexCount() - 1; idx >= 0; --idx)
            if (FIndexFile->GetIndexKeyFieldNo(idx) == dropped) FIndexFile->DeleteIndex(FIndexFile->GetIndexName(idx));
    }
    TTableMembers all = MembersFromDescriptors(), m;
    std::vector<int> source;
    int k = 0;
    for (int i = 0; i < FFieldCount; ++i) {
        if (FFieldInfo[i].Type == '0') continue;
        if (i != dropped) {
            m.Columns.push_back(all.Columns[k]);
            source.push_back(i);
        }
        ++k;
    }
    if (m.Columns.empty()) DbfRaise("Field %s is the last column of %s and cannot be dropped",
                                    members.Columns[0].Name.c_str(), FFileName.c_str());
    RebuildTable(m, source);
}

void TDBFDBase::AlterTableAlterField(const TTableMembers& members) {
    CheckOneColumn(members);
    if (!Active() && !Open()) DbfRaise("Cannot open %s", FFileName.c_str());
    int changed = GetFieldNo(members.Columns[0].Name);
    if (changed < 0 || IsSystemField(changed)) DbfRaise("Field %s not found", members.Columns[0].Name.c_str());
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
    std::string name = constraint.ConstraintName.empty() ? GetFieldName(fieldNo) : constraint.ConstraintName;
    SetFieldIndexFlag(&FFields[fieldNo * FFieldSize], constraint);
    WriteFieldDescriptor(fieldNo);
    std::vector<TIndexFieldValue> fields{{fieldNo, name}};
    if (!FIndexFile) {
        FHeader[28] |= 0x01;
        FIndexFile = (*cls)(this, IndexFileName(), fields, true);
        WriteHeader();
    } else {
        FIndexFile->AddIndex(fieldNo, name, "");
    }
    FIndexFile->Close();
    FIndexFile.reset();
    OpenIndexFile();
    ReindexTable();
}

void TDBFDBase::AlterTableDropIndex(const std::vector<std::string>& indexNames) {
    if (!Active() && !Open()) DbfRaise("Cannot open %s", FFileName.c_str());
    if (!FIndexFile) return;
    for (auto& n : indexNames) FIndexFile->DeleteIndex(n);
    bool empty = FIndexFile->GetIndexCount() == 0;
    FIndexFile->Close();
    FIndexFile.reset();
    if (empty) {
        DropIndexFile();
        return;
    }
    OpenIndexFile();
}

} // namespace velmora
