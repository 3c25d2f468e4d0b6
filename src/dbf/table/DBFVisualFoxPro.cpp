// Visual FoxPro: field flags, the _NullFlags column, binary B, I, T and Y
// columns, the variable-length V and Q columns and 4-byte memo references.
#include "dbf/table/DBFDBase.h"

#include "dbf/io/DBFError.h"
#include "dbf/table/DBFTableUtil.h"
#include "platform/ByteOrder.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmora {

// ---------------------------------------------------------------- Visual FoxPro

bool TDBFVisualFoxPro::IsSystemField(int fieldNo) const {
    // A field is a system field when it is the null mask column or its flag bit 0x01 is set.
    return fieldNo == FNullMaskFieldIndex || (FFieldInfo[fieldNo].Flags & 0x01);
}

void TDBFVisualFoxPro::CreateTable(const std::string& database, const std::string& tableName,
                                   const TTableMembers& members) {
    // Counts the bits the _NullFlags column needs before the FoxPro base builds the descriptors: V
    // and Q columns add one for the has-length bit SetFieldValue keeps, and any column that may be
    // null adds one more, so a nullable V column counts twice; autoincrement, '+' and '0' columns
    // add none.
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
    // Works on a copy so that the name, length and NotNull rewrites below do not reach the caller.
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
    // Names longer than 11 bytes in the table's code page are cut to 11.
    std::memcpy(desc, name.data(), std::min<size_t>(name.size(), 11));
    int length = column.Length;
    if (length <= 0) {
        length = DefaultLength(letter);
        if (length <= 0)
            DbfRaise("Unknown field length for field %s type %s", column.Name.c_str(),
                     column.DataType.c_str());
    }
    CheckColumnSize(column.Name, letter, length, column.Scale);
    // Bytes 12-15 hold the field's offset within the record; the running offset then moves past
    // this field.
    PutLE32(desc + 12, static_cast<uint32_t>(offset));
    desc[16] = static_cast<uint8_t>(length);
    offset += length;
    desc[17] = static_cast<uint8_t>(column.Scale > 0 ? column.Scale : 0);
    // _NullFlags gets 0x05, whose bit 0x01 is the one IsSystemField tests.
    if (letter == '0') desc[18] |= 0x05;
    // Bit 0x02 marks a nullable column; GetFieldNullable and ColumnOfDescriptor read it back.
    if (!column.NotNull) desc[18] |= 0x02;
    if (column.IsAutoIncrement) {
        // Bytes 19-22 get 1 and byte 23 gets 1; these are the offset and byte later passed to
        // NextAutoIncrement on insert.
        PutLE32(desc + 19, 1);
        desc[23] = 1;
    }
    // B, I, T and Y columns are stored as binary and get bit 0x04.
    if (letter == 'B' || letter == 'I' || letter == 'T' || letter == 'Y') desc[18] |= 0x04;
}

bool TDBFVisualFoxPro::Open() {
    return TDBFFoxPro::Open();
}

int TDBFVisualFoxPro::GetFieldDbfType(int fieldNo) const {
    switch (FFieldInfo[fieldNo].Type) {
    case 'V':
        return dbfVarChar;
    case 'I':
        return (FFieldInfo[fieldNo].Flags & 0x08) ? dbfAutoincrement : dbfInteger;
    case 'B':
        return dbfDouble;
    case 'Y':
        return dbfCurrency;
    case 'T':
        return dbfTime;
    case '0':
        return dbfVarBinary;
    case 'G':
    case 'P':
    case 'Q':
    case 'W':
        return dbfBlob;
    default:
        return TDBFFoxPro::GetFieldDbfType(fieldNo);
    }
}

uint8_t TDBFVisualFoxPro::GetFieldFlags(int fieldNo) const {
    // Reads the flags byte straight from the raw descriptor, at offset 18 as FillFieldDescriptor
    // writes it.
    return FFields[fieldNo * FFieldSize + 18];
}
bool TDBFVisualFoxPro::GetFieldNullable(int fieldNo) const {
    return (GetFieldFlags(fieldNo) & 0x02) != 0;
}
bool TDBFVisualFoxPro::GetFieldTypeIsMemo(char type) const {
    // Only G, M and W go to the memo file; V and Q are kept inside the record.
    return type == 'G' || type == 'M' || type == 'W';
}

TColumnInfo TDBFVisualFoxPro::ColumnOfDescriptor(int fieldNo) const {
    TColumnInfo c = TDBFFoxPro::ColumnOfDescriptor(fieldNo);
    const TDBFFieldInfo& f = FFieldInfo[fieldNo];
    c.NotNull = !(f.Flags & 0x02) ? 1 : 0;
    if (f.Type == 'B') c.DataType = "DOUBLE";
    if (f.Type == 'I' && (f.Flags & 0x08)) c.IsAutoIncrement = 1;
    return c;
}

void TDBFVisualFoxPro::TakeFieldCounter(int fieldNo, const TDBFDBase& source, int sourceFieldNo) {
    if ((source.Field(sourceFieldNo).Flags & 0x08) && (FFieldInfo[fieldNo].Flags & 0x08))
        std::memcpy(&FFields[fieldNo * FFieldSize + 19], source.FieldDescriptor(sourceFieldNo) + 19, 5);
}

void TDBFVisualFoxPro::WriteMemoReference(int fieldNo, int64_t block, int64_t) {
    DBF_ASSERT(FFieldInfo[fieldNo].Length == 4, "Memo field size in VFP must be 4");
    // A block of zero or below is stored as 0, which GetFieldNull reads as null; the length
    // argument is not used in this format.
    PutLE32(FieldPtr(fieldNo), static_cast<uint32_t>(block > 0 ? block : 0));
}

TDBFDBase::TMemoRef TDBFVisualFoxPro::MemoReferenceIn(const uint8_t* record, int fieldNo) const {
    if (FFieldInfo[fieldNo].Length != 4) return {};
    int32_t block = static_cast<int32_t>(GetLE32(record + FOffsetsAt(fieldNo)));
    // A negative stored block is read as 0, that is, no value.
    return {block > 0 ? block : 0, 0};
}

bool TDBFVisualFoxPro::GetFieldNull(int fieldNo) {
    CheckFieldNo(fieldNo);
    char t = FFieldInfo[fieldNo].Type;
    // Memo fields are null when they name no block; V, Q and '0' are never null here; all others
    // follow their bit in _NullFlags.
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
    case 'B':
        return TVirtualValue::Float(BitsDouble(GetLE64(p)));
    case 'I':
        return TVirtualValue::Integer(static_cast<int32_t>(GetLE32(p)));
    case 'Y':
        return TVirtualValue::Currency(static_cast<int64_t>(GetLE64(p)));
    case 'T': {
        int32_t day = static_cast<int32_t>(GetLE32(p));
        int32_t ms = static_cast<int32_t>(GetLE32(p + 4));
        // Milliseconds outside a day become 0, then round to whole seconds: 1500 ms gives 2 s, and
        // 86399600 ms rounds to 86400 s, which is held to 86399 below.
        if (ms < 0 || ms >= 86400000) ms = 0;
        int64_t secs = (static_cast<int64_t>(ms) + 500) / 1000;
        // Day 0 stores a time with no date, returned as a fraction of a day: 43200 s gives 0.5.
        if (day == 0) return TVirtualValue::DateTime(static_cast<double>(secs) / 86400.0);
        if (secs >= 86400) secs = 86399;
        // The day is shifted by 2415019, the inverse of the shift SetFieldValue applies when
        // writing.
        return TVirtualValue::DateTime(JoinDateTime(static_cast<int64_t>(day) - 2415019, secs * 1000));
    }
    case 'V':
    case 'Q': {
        int n = f.Length;
        // With the has-length bit set, the last byte holds the length, capped at Length - 1: a
        // 10-byte field holding "abc" has 3 in byte 9 and yields 3 bytes.
        if (GetBit(FFieldNoToFieldHasLenIndex[fieldNo])) n = std::min<int>(p[f.Length - 1], f.Length - 1);
        std::string raw(reinterpret_cast<const char*>(p), n);
        if (f.Type == 'Q') return TVirtualValue::Blob(std::move(raw));
        // V text loses trailing spaces and NULs and is converted from the table's code page; Q
        // stays raw bytes.
        return TVirtualValue::FromText(FromDbfText(TrimSpacesRight(raw)));
    }
    case '0':
        return TVirtualValue::Blob(std::string(reinterpret_cast<const char*>(p), f.Length));
    case 'G':
    case 'W':
    case 'M':
        return ReadMemo(fieldNo);
    default:
        return TDBFFoxPro::GetFieldValue(fieldNo);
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
    // The null bit is set true only for a vtNull value; it is left alone for the mask column
    // itself and for an autoincrement field on update.
    if (fieldNo != FNullMaskFieldIndex && !(f.Type == 'I' && (f.Flags & 0x08) && mode == smUpdate))
        SetBit(FFieldNoToFieldMaskIndex[fieldNo], value.ValueType == vtNull);
    switch (f.Type) {
    case 'B':
        DBF_ASSERT(f.Length == 8, "Field B size in VFP must be 8");
        PutLE64(p, DoubleBits(present ? value.AsFloat() : 0.0));
        return;
    case 'I': {
        if (f.Flags & 0x08) {
            // An update never changes an autoincrement value; an insert takes the next counter
            // value and clears the null bit; other modes store the given value.
            if (mode == smUpdate) return;
            int32_t v;
            if (mode == smInsert) {
                v = NextAutoIncrement(fieldNo, 19, FFields[fieldNo * FFieldSize + 23]);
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
        // An absent value or a blank text zeroes all 8 bytes.
        if (!present || !ValueToDateTime(value, f.Name, dt)) {
            std::memset(p, 0, 8);
            return;
        }
        int64_t day, msOfDay;
        SplitDateTime(dt, day, msOfDay);
        PutLE32(p, static_cast<uint32_t>(day + 2415019));
        PutLE32(p + 4, static_cast<uint32_t>(msOfDay));
        return;
    }
    case 'Y': {
        int64_t scaled = 0;
        if (present) {
            if (!value.ToCurrency(scaled))
                DbfRaise("Value %s does not fit field %s (currency)", value.AsText().c_str(), f.Name.c_str());
        }
        PutLE64(p, static_cast<uint64_t>(scaled));
        return;
    }
    case 'V':
    case 'Q': {
        std::string bytes;
        if (present)
            bytes =
                f.Type == 'Q' || value.ValueType == vtBlob ? value.Text : ToDbfText(fieldNo, value.AsText());
        if (bytes.size() > static_cast<size_t>(f.Length)) {
            // Raw bytes are cut at the byte length; text is cut through CutText with the table's
            // converter. Each cut is counted per field in FCutCounts.
            if (f.Type == 'Q' || value.ValueType == vtBlob)
                bytes.resize(f.Length);
            else
                CutText(bytes, f.Length, *FConverter);
            ++FCutCounts[fieldNo];
        }
        // V pads with spaces and Q with zeros; a shorter value stores its length in the last byte
        // and sets the has-length bit, while a full-length value clears it so every byte is read
        // back.
        std::memset(p, f.Type == 'V' ? ' ' : 0, f.Length);
        std::memcpy(p, bytes.data(), bytes.size());
        bool shorter = bytes.size() < static_cast<size_t>(f.Length);
        if (shorter) p[f.Length - 1] = static_cast<uint8_t>(bytes.size());
        SetBit(FFieldNoToFieldHasLenIndex[fieldNo], shorter);
        return;
    }
    case '0':
        // An absent value leaves the mask bytes as they are.
        if (!present) return;
        DBF_ASSERT(value.ValueType == vtBlob && value.Text.size() == static_cast<size_t>(f.Length),
                   "_NullFlags value must be a byte array of the field length");
        std::memcpy(p, value.Text.data(), f.Length);
        return;
    case 'M':
    case 'G':
    case 'W':
        // The memo block is written and referenced by WriteMemo, which also receives the mode.
        WriteMemo(fieldNo, value, present, mode);
        return;
    case 'P':
        DbfRaise("Type %s not implemented yet", "P");
    default:
        TDBFFoxPro::SetFieldValue(fieldNo, value, mode);
    }
}

} // namespace velmora
