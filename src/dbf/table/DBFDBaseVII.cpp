// dBase VII: 48-byte descriptors, the field properties block (required marks
// and defaults), and the binary I, +, O and @ columns.
#include "dbf/table/DBFDBase.h"

#include "dbf/io/DBFError.h"
#include "dbf/table/DBFTableUtil.h"
#include "platform/ByteOrder.h"

#include <cmath>
#include <cstring>

namespace velmora {

// ---------------------------------------------------------------- dBase VII

TDBFDBaseVII::TDBFDBaseVII(TDBFFormat format, const std::string& database, const std::string& tableName)
    : TDBFDBaseIV(format, database, tableName) {}

// The 48-byte descriptor keeps the type letter at byte 32 and the length at byte 33, as
// GetFieldType and GetFieldLength read them back. Bytes 42 to 45 hold the little-endian
// autoincrement counter that NextAutoIncrement later reads at offset 42.
void TDBFDBaseVII::FillFieldDescriptor(uint8_t* desc, const TColumnInfo& column, int& offset) {
    char letter = FillDescriptorBasics(desc, column, offset, 32, 32, 33);
    // A "+" column counts from 1 even when the caller did not mark it.
    PutLE32(desc + 42, column.IsAutoIncrement || letter == '+' ? 1 : 0);
}

// Only a primary key sets byte 37. Any other constraint writes 0 there, so a later non-key
// constraint clears an earlier mark.
void TDBFDBaseVII::SetFieldIndexFlag(uint8_t* desc, const TConstraintInfo& constraint) {
    desc[37] = constraint.ConstraintType == ctPrimaryKey ? 1 : 0;
}

// An already open table returns at once and its properties are not read again. If the properties
// block fails to read, the table is closed before the error goes on, so the caller never sees it
// half open.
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

// The block lies between FPropDataOffs and the first record, and anything under 16 bytes counts as
// no block. It starts with a little-endian entry count, then the offset of the first 15-byte
// entry. For example, count 2 and first 16 put the entries at bytes 16 and 31, so the block needs
// at least 46 bytes. Each entry holds a 1-based field number at +2, a kind at +4, a type at +5,
// and a data offset and length at +11 and +13, both relative to the block start.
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
            DbfRaise("Table %s: the field properties block is shorter than its %d entries", FFileName.c_str(),
                     count);
        const uint8_t* e = b + at;
        int fieldNo = GetLE16(e + 2) - 1;
        int prop = e[4];
        int fieldType = e[5];
        int dataOffset = GetLE16(e + 11);
        int dataLength = GetLE16(e + 13);
        // Kinds 2, 3 and 6 are passed over, 1 marks a required field and 4 carries a default; any
        // other kind stops the open.
        switch (prop) {
        case 2:
        case 3:
        case 6:
            continue;
        case 1:
        case 4:
            break;
        default:
            DbfRaise("Unknown prop type %d", prop);
        }
        DBF_ASSERT(fieldType == 2, "Descr.FieldType = 2");
        // An entry naming a field the table does not have is ignored rather than raised.
        if (fieldNo < 0 || fieldNo >= FFieldCount) continue;
        if (prop == 1) {
            FRequired[fieldNo] = true;
        } else {
            // The default text is bounds-checked against the block, has its trailing spaces
            // trimmed and is converted from the table's code page.
            if (static_cast<size_t>(dataOffset) + dataLength > block.size())
                DbfRaise("Table %s: a default value lies outside the field properties block",
                         FFileName.c_str());
            FDefaults[fieldNo] = FromDbfText(TrimSpacesRight(block.substr(dataOffset, dataLength)));
        }
    }
}

// These getters read raw descriptor bytes from FFields, which holds one FFieldSize-byte descriptor
// per field.
char TDBFDBaseVII::GetFieldType(int fieldNo) const {
    return static_cast<char>(FFields[fieldNo * FFieldSize + 32]);
}
int TDBFDBaseVII::GetFieldLength(int fieldNo) const {
    return FFields[fieldNo * FFieldSize + 33];
}
int TDBFDBaseVII::GetFieldNumDecimal(int fieldNo) const {
    return FFields[fieldNo * FFieldSize + 34];
}
bool TDBFDBaseVII::GetFieldTypeIsMemo(char type) const {
    return type == 'B' || type == 'M' || type == 'W' || type == 'G';
}
std::string TDBFDBaseVII::GetFieldName(int fieldNo) const {
    return TDBFDBase::GetFieldName(fieldNo);
}

// Types shared with older flavours fall through to the base mapping.
int TDBFDBaseVII::GetFieldDbfType(int fieldNo) const {
    switch (FFieldInfo[fieldNo].Type) {
    case '+':
        return dbfAutoincrement;
    case 'I':
        return dbfInteger;
    case '@':
        return dbfTime;
    case 'O':
        return dbfDouble;
    case 'B':
    case 'G':
        return dbfBlob;
    default:
        return TDBFDBase::GetFieldDbfType(fieldNo);
    }
}

// The 4-byte counter is copied verbatim only when the source column is '+'; any other source
// leaves this descriptor's counter as it was.
void TDBFDBaseVII::TakeFieldCounter(int fieldNo, const TDBFDBase& source, int sourceFieldNo) {
    if (source.Field(sourceFieldNo).Type == '+')
        std::memcpy(&FFields[fieldNo * FFieldSize + 42], source.FieldDescriptor(sourceFieldNo) + 42, 4);
}

// Days of the timestamp encoding: 1 January 0001 is day 1.
static const int64_t kTimestampDayZero = DaysFromCivil(1, 1, 1) - 1;

// I, + and O are never null, so a stored zero reads as the number 0. A @ value is null only when
// all 8 bytes are zero, and B or G only when no memo block is referenced.
bool TDBFDBaseVII::GetFieldNull(int fieldNo) {
    CheckFieldNo(fieldNo);
    const TDBFFieldInfo& f = FFieldInfo[fieldNo];
    switch (f.Type) {
    case 'I':
    case '+':
    case 'O':
        return false;
    case '@':
        return GetLE32(FieldPtr(fieldNo)) == 0 && GetLE32(FieldPtr(fieldNo) + 4) == 0;
    case 'B':
    case 'G':
        return ReadMemoReference(fieldNo).Block <= 0;
    default:
        return TDBFDBase::GetFieldNull(fieldNo);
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
    // The high bit is set on write, so masking it off gives the counter back.
    case '+':
        return TVirtualValue::Integer(static_cast<int32_t>(GetBE32(p) & 0x7FFFFFFFu));
    // A set high bit marks a positive double whose sign bit was flipped; otherwise all bits were
    // inverted. For example, 1.0 (0x3FF0000000000000) is stored as 0xBFF0000000000000.
    case 'O': {
        uint64_t u = GetBE64(p);
        if (u == 0) return TVirtualValue::Float(0.0);
        u = (u & 0x8000000000000000ull) ? (u & 0x7FFFFFFFFFFFFFFFull) : ~u;
        return TVirtualValue::Float(BitsDouble(u));
    }
    // The value is a plain big-endian double of milliseconds, whole days first. For example,
    // 86400000 gives day 1 at midnight. Negative, non-finite or over-4e14 values read as null.
    case '@': {
        if (GetFieldNull(fieldNo)) return TVirtualValue::Null();
        double ms = BitsDouble(GetBE64(p));
        if (!std::isfinite(ms) || ms < 0 || ms > 4.0e14) return TVirtualValue::Null();
        int64_t whole = static_cast<int64_t>(ms);
        return TVirtualValue::DateTime(JoinDateTime(whole / 86400000 + kTimestampDayZero, whole % 86400000));
    }
    case 'B':
    case 'G':
        return ReadMemo(fieldNo);
    default:
        return TDBFDBase::GetFieldValue(fieldNo);
    }
}

// A field is only ever marked required here, never unmarked, so a Required set by the base stays
// set.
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
        // Zero has its own all-zero encoding, and INT32_MIN XOR 0x80000000 would also give zero,
        // so it could not be told apart from 0 and is refused.
        if (v == INT32_MIN) DbfRaise("Integer value $80000000 not allowed");
        PutBE32(p, v == 0 ? 0 : static_cast<uint32_t>(v) ^ 0x80000000u);
        return;
    }
    case '+': {
        // An update keeps the stored counter. An insert draws the next value from the descriptor
        // counter. Any other mode stores the given value, or 0 when none is given.
        if (mode == smUpdate) return;
        int32_t v;
        if (mode == smInsert) {
            v = NextAutoIncrement(fieldNo, 42, 1);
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
        // This is the inverse of the read above: positives get their sign bit flipped and
        // negatives are fully inverted.
        u = v >= 0 ? (u ^ 0x8000000000000000ull) : ~u;
        PutBE64(p, u);
        return;
    }
    case '@': {
        double dt = 0;
        // Absent values, values that do not convert and a zero date-time all become eight zero
        // bytes, which GetFieldNull reports as null.
        if (!present || !ValueToDateTime(value, f.Name, dt) || dt == 0) {
            PutBE64(p, 0);
            return;
        }
        int64_t day, msOfDay;
        SplitDateTime(dt, day, msOfDay);
        // For example, day kTimestampDayZero + 2 at 1000 ms into the day gives 2 × 86400000 + 1000
        // = 172801000.
        double total =
            static_cast<double>(day - kTimestampDayZero) * 86400000.0 + static_cast<double>(msOfDay);
        PutBE64(p, DoubleBits(total));
        return;
    }
    case 'B':
    case 'G':
        WriteMemo(fieldNo, value, present, mode);
        return;
    default:
        TDBFDBase::SetFieldValue(fieldNo, value, mode);
    }
}

} // namespace velmora
