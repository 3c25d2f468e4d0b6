// Value codecs every flavour shares: text, numbers, dates, logicals and memo
// references in a record, written from and read into TVirtualValue.
#include "dbf/table/DBFDBase.h"

#include "core/DecimalText.h"
#include "core/TextUtils.h"
#include "dbf/io/DBFError.h"
#include "dbf/table/DBFMemoFile.h"
#include "dbf/table/DBFTableUtil.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace velmora {

// Any byte of 0x80 or above counts as non-ASCII.
static bool IsAscii(std::string_view t) {
    for (char c : t)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// The field is space-filled first, so an absent value leaves it blank. ASCII text bypasses
// code-page conversion. Blob bytes are cut byte by byte, while converted text is cut through
// CutText with the table's converter. Any cut increments FCutCounts for the field.
void TDBFDBase::WriteText(int fieldNo, const TVirtualValue& value, bool present) {
    const TDBFFieldInfo& f = FFieldInfo[fieldNo];
    uint8_t* p = FieldPtr(fieldNo);
    std::memset(p, ' ', f.Length);
    if (!present) return;
    if (value.ValueType == vtText) {
        // Plain ASCII is the same in every code page we write: copy it as it is.
        const std::string& t = value.Text;
        size_t n = std::min(t.size(), static_cast<size_t>(f.Length));
        if (IsAscii(std::string_view(t).substr(0, n))) {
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

// N and F fields hold fixed-point text within their width and with at most
// their decimals, rounded digit by digit; the layout keeps no trailing zeros
// (12.5 in N(10,2) is "12.5"). Doubles start from their shortest exact text,
// decimal text keeps every digit it has.
void TDBFDBase::WriteNumber(int fieldNo, const TVirtualValue& value, bool present) {
    // The field is space-filled first, so an absent value, or text that is blank, leaves the field
    // blank, which reads back as null.
    const TDBFFieldInfo& f = FFieldInfo[fieldNo];
    uint8_t* p = FieldPtr(fieldNo);
    std::memset(p, ' ', f.Length);
    if (!present) return;
    std::string number;
    switch (value.ValueType) {
    case vtInteger:
    // Integers and booleans become plain decimal digits through to_chars.
    case vtBoolean: {
        char digits[24];
        number.assign(digits, std::to_chars(digits, digits + sizeof digits, value.IntValue).ptr);
        break;
    }
    // Dates and date-times are stored as their numeric FloatValue; NaN or infinity cannot be
    // written as digits and raise.
    case vtFloat:
    case vtDate:
    case vtDateTime:
        if (!std::isfinite(value.FloatValue))
            DbfRaise("Value %g cannot be stored in field %s N(%d,%d)", value.FloatValue, f.Name.c_str(),
                     f.Length, f.Decimals);
        number = ShortestDoubleText(value.FloatValue);
        break;
    case vtCurrency:
        number = value.AsText();
        break;
    case vtText:
        if (Trim(value.Text).empty()) return;
        number = value.Text;
        break;
    default:
        DbfRaise("'%s' is not a valid number for field %s", value.AsText().c_str(), f.Name.c_str());
    }
    std::string text;
    // For the error message only, a value that is too wide is formatted again with 0 decimals and
    // a 4096 width to count its integer digits. For example, 123456.7 in N(5,1) reports "123457",
    // which is 6 digits.
    switch (FixedPointText(number, f.Length, f.Decimals, text)) {
    case fpExact:
    case fpRounded:
        break;
    case fpTooWide: {
        const std::string shown = Trim(number);
        std::string whole;
        if (FixedPointText(shown, 4096, 0, whole) == fpTooWide)
            DbfRaise("Value %s does not fit field %s N(%d,%d)", shown.c_str(), f.Name.c_str(), f.Length,
                     f.Decimals);
        DbfRaise("Value %s does not fit field %s N(%d,%d): it needs %d integer digits", shown.c_str(),
                 f.Name.c_str(), f.Length, f.Decimals, static_cast<int>(whole.size()));
    }
    case fpNotANumber:
        DbfRaise("'%s' is not a valid number for field %s", value.AsText().c_str(), f.Name.c_str());
    }
    // The text is right-aligned, leaving the spaces on its left.
    std::memcpy(p + f.Length - text.size(), text.data(), text.size());
}

void TDBFDBase::WriteDate(int fieldNo, const TVirtualValue& value, bool present) {
    const TDBFFieldInfo& f = FFieldInfo[fieldNo];
    uint8_t* p = FieldPtr(fieldNo);
    std::memset(p, ' ', f.Length);
    if (!present) return;
    std::string digits;
    // A date with a magnitude over 3e6 is refused. The rest are formatted and have their dashes
    // removed, giving the 8 digits yyyymmdd.
    if (value.ValueType == vtDate || value.ValueType == vtDateTime) {
        if (!std::isfinite(value.FloatValue) || std::fabs(value.FloatValue) > 3e6)
            DbfRaise("Invalid date value %g for field %s", value.FloatValue, f.Name.c_str());
        digits = FormatDate(value.FloatValue);
        digits.erase(std::remove(digits.begin(), digits.end(), '-'), digits.end());
    } else if (value.ValueType == vtText && value.Text.size() >= 10 && value.Text[4] == '-' &&
               value.Text[7] == '-' &&
               (value.Text.size() == 10 || value.Text[10] == ' ' || value.Text[10] == 'T')) {
        // The usual "yyyy-mm-dd[ hh:nn:ss]" text.
        const char* t = value.Text.data();
        char d8[8] = {t[0], t[1], t[2], t[3], t[5], t[6], t[8], t[9]};
        bool digitsOnly = true;
        for (char c : d8)
            digitsOnly = digitsOnly && c >= '0' && c <= '9';
        int y =
            digitsOnly ? (d8[0] - '0') * 1000 + (d8[1] - '0') * 100 + (d8[2] - '0') * 10 + (d8[3] - '0') : 0;
        int mo = digitsOnly ? (d8[4] - '0') * 10 + (d8[5] - '0') : 0;
        int dd = digitsOnly ? (d8[6] - '0') * 10 + (d8[7] - '0') : 0;
        // The month table allows day 29 in month 2 and the leap test then refuses it. For example,
        // 1900 is divisible by 100 but not by 400, so it gets no day 29.
        static const int mdays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        if (!digitsOnly || mo < 1 || mo > 12 || dd < 1 || dd > mdays[mo - 1] ||
            (mo == 2 && dd == 29 && !leap))
            DbfRaise("Invalid date value '%s' for field %s", value.AsText().c_str(), f.Name.c_str());
        std::memcpy(p, d8, 8);
        return;
    } else {
        // Other text has all dashes removed and is cut to 8 characters. It is checked by parsing
        // it with dashes put back, so 8 digits that are no real date raise.
        std::string text = value.AsText();
        text.erase(std::remove(text.begin(), text.end(), '-'), text.end());
        if (Trim(text).empty()) return;
        digits = text.substr(0, 8);
        double check;
        std::string dashed = digits.size() == 8
                                 ? digits.substr(0, 4) + "-" + digits.substr(4, 2) + "-" + digits.substr(6, 2)
                                 : std::string();
        if (dashed.empty() || !ParseDateTimeText(dashed, check))
            DbfRaise("Invalid date value '%s' for field %s", value.AsText().c_str(), f.Name.c_str());
    }
    if (digits.size() != 8)
        DbfRaise("Invalid date value '%s' for field %s", value.AsText().c_str(), f.Name.c_str());
    std::memcpy(p, digits.data(), 8);
}

// A single byte holds T or F, and a space for absent or blank text. Numbers are true when
// non-zero, and text accepts the listed words in any case; any other text raises.
void TDBFDBase::WriteLogical(int fieldNo, const TVirtualValue& value, bool present) {
    uint8_t* p = FieldPtr(fieldNo);
    *p = ' ';
    if (!present) return;
    bool truth;
    switch (value.ValueType) {
    case vtInteger:
    case vtBoolean:
    case vtCurrency:
        truth = value.IntValue != 0;
        break;
    case vtFloat:
        truth = value.FloatValue != 0;
        break;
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

// The block number is written as right-aligned decimal digits in a space-filled field, and the
// size argument is not stored. For example, block 42 in a 10-wide field gives eight spaces, then
// "42". Block 0 or less leaves the field blank.
void TDBFDBase::WriteMemoReference(int fieldNo, int64_t block, int64_t) {
    const TDBFFieldInfo& f = FFieldInfo[fieldNo];
    uint8_t* p = FieldPtr(fieldNo);
    std::memset(p, ' ', f.Length);
    if (block <= 0) return;
    char digits[24];
    const size_t n = static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, block).ptr - digits);
    if (n > static_cast<size_t>(f.Length))
        DbfRaise("Memo block %s does not fit field %s", std::string(digits, n).c_str(), f.Name.c_str());
    std::memcpy(p + f.Length - n, digits, n);
}

// Leading spaces and NULs are skipped, and the first blank after a digit ends the number. Any
// other byte, or a value above INT32_MAX, gives an empty reference. The size is always 0, since
// the field holds none.
TDBFDBase::TMemoRef TDBFDBase::MemoReferenceIn(const uint8_t* record, int fieldNo) const {
    const TDBFFieldInfo& f = FFieldInfo[fieldNo];
    const uint8_t* p = record + f.Offset;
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

// False means the field references no block. A reference with no memo file open raises rather than
// reading as null.
bool TDBFDBase::ReadMemoBytes(int fieldNo, std::string& bytes) {
    bytes.clear();
    TMemoRef ref = ReadMemoReference(fieldNo);
    if (ref.Block <= 0) return false;
    if (!FMemo)
        DbfRaise("Field %s refers to a memo, but table %s has no memo file", FFieldInfo[fieldNo].Name.c_str(),
                 FFileName.c_str());
    FMemo->Read(bytes, ref.Block, ref.Size);
    return true;
}

bool TDBFDBase::HoldsMemoReference(int fieldNo) const {
    char t = FFieldInfo[fieldNo].Type;
    // B is a binary memo where the flavour has no binary double (whose
    // length the flavour fixes).
    return t == 'M' || GetFieldTypeIsMemo(t) || (t == 'B' && Flavour().FixedLength('B') == 0);
}

// FMemoChecked is set before any early return, so a table without a memo file, or without memo
// fields, is not scanned again by WriteMemoValueBytes.
void TDBFDBase::CheckMemoNextBlock() {
    FMemoChecked = true;
    if (!FMemo || !FMemo->WritesAtNextBlock()) return;
    std::vector<int> fields;
    for (int i = 0; i < FFieldCount; ++i)
        if (HoldsMemoReference(i)) fields.push_back(i);
    if (fields.empty()) return;
    // One pass over the records on disk (buffered ones were made here, after
    // this check) for the value that starts last; deleted records count, an
    // undelete would bring theirs back.
    const int recLen = RecordLength();
    const int onDisk = FAppendBuffer.empty() ? GetRecordCount() : std::min(GetRecordCount(), FAppendFirst);
    // Records are read in chunks of about kAppendFlushBytes, with at least one record per chunk. A
    // short read ends the scan after its whole records are looked at.
    const int chunkRecords = std::max(1, static_cast<int>(kAppendFlushBytes / recLen));
    std::string chunk;
    TMemoRef last;
    int lastRecNo = -1;
    for (int first = 0; first < onDisk; first += chunkRecords) {
        int n = std::min(chunkRecords, onDisk - first);
        chunk.resize(static_cast<size_t>(n) * recLen);
        size_t got = FFileStream.ReadAt(DataOffset() + static_cast<int64_t>(first) * recLen, chunk.data(),
                                        chunk.size());
        int whole = static_cast<int>(got / recLen);
        for (int k = 0; k < whole; ++k) {
            const uint8_t* record =
                reinterpret_cast<const uint8_t*>(chunk.data()) + static_cast<size_t>(k) * recLen;
            for (int i : fields) {
                TMemoRef ref = MemoReferenceIn(record, i);
                if (ref.Block > last.Block) {
                    last = ref;
                    lastRecNo = first + k;
                }
            }
        }
        if (whole < n) break;
    }
    if (lastRecNo < 0) return;
    // The value there: its length tells the blocks it takes (a value that
    // cannot be read takes its first block at least).
    uint64_t end = static_cast<uint64_t>(last.Block) + 1;
    try {
        std::string value;
        FMemo->Read(value, last.Block, last.Size);
        end = static_cast<uint64_t>(last.Block) + FMemo->BlocksFor(value.size());
    } catch (const EDBFError&) {
    }
    // A next free block at or past the end of the last stored value is fine. Otherwise the refusal
    // text is stored in FWriteRefusal, reported and passed to CheckWritable.
    if (FMemo->NextBlock() >= end) return;
    FWriteRefusal = DbfFormat(
        "Memo file %s is damaged: its next free block %u lies inside the value that record "
        "%d keeps at blocks %lld to %llu; table %s is not written",
        FMemo->FileName().c_str(), FMemo->NextBlock(), lastRecNo + 1, static_cast<long long>(last.Block),
        static_cast<unsigned long long>(end - 1), FFileName.c_str());
    ReportDamageOnce(FWriteRefusal);
    CheckWritable();
}

// The next-block check runs before the first memo write of the table. A failed write drops the
// buffered records from FAppendFirst on before the error is rethrown, and the reference is written
// only after a successful write.
void TDBFDBase::WriteMemoValueBytes(int fieldNo, std::string_view bytes, bool isText) {
    if (!FMemo)
        DbfRaise("Field %s needs a memo file, but table %s has none", FFieldInfo[fieldNo].Name.c_str(),
                 FFileName.c_str());
    if (!FMemoChecked) CheckMemoNextBlock();
    int64_t block = 0;
    try {
        block = FMemo->Write(bytes, isText);
    } catch (const EDBFWriteError&) {
        // Values of the buffered records may have gone with the failed write.
        if (!FAppendBuffer.empty()) DropUnwrittenRecords(FAppendFirst);
        throw;
    }
    WriteMemoReference(fieldNo, block, static_cast<int64_t>(bytes.size()));
}

// An absent value only clears the reference and does not touch the memo file. On update, bytes
// equal to the stored value keep the old block, so no new block is used.
void TDBFDBase::WriteMemo(int fieldNo, const TVirtualValue& value, bool present, TDBFSetMode mode) {
    if (!present) {
        WriteMemoReference(fieldNo, 0, 0);
        return;
    }
    if (value.ValueType != vtText && value.ValueType != vtBlob)
        DbfRaise("Unknown ValueType %d", value.ValueType);
    const bool isText = value.ValueType == vtText;
    // Binary values and plain ASCII text (the same in every code page we
    // write) go to the memo file as they are, without a copy.
    std::string converted;
    std::string_view bytes = value.Text;
    if (isText && !IsAscii(bytes)) {
        converted = ToDbfText(fieldNo, value.Text);
        bytes = converted;
    }
    if (mode == smUpdate && !GetFieldNull(fieldNo)) {
        std::string stored;
        ReadMemoBytes(fieldNo, stored);
        if (stored == bytes) return;
    }
    WriteMemoValueBytes(fieldNo, bytes, isText);
}

// Each record format gets its own writer. Types not handled here raise, apart from B and the
// flavour's memo types.
void TDBFDBase::SetFieldValue(int fieldNo, const TVirtualValue& value, TDBFSetMode mode) {
    CheckFieldNo(fieldNo);
    bool present = VirtualContainsValue(value);
    switch (FFieldInfo[fieldNo].Type) {
    case 'C':
        WriteText(fieldNo, value, present);
        break;
    case 'N':
    case 'F':
        WriteNumber(fieldNo, value, present);
        break;
    case 'D':
        WriteDate(fieldNo, value, present);
        break;
    case 'L':
        WriteLogical(fieldNo, value, present);
        break;
    case 'M':
        WriteMemo(fieldNo, value, present, mode);
        break;
    default:
        // Binary and general memos of the flavours that have them (dBase IV, V);
        // the flavours where B means something else handle it themselves.
        if (FFieldInfo[fieldNo].Type == 'B' || GetFieldTypeIsMemo(FFieldInfo[fieldNo].Type)) {
            WriteMemo(fieldNo, value, present, mode);
            break;
        }
        DbfRaise("Unknown type %s", Letter(FFieldInfo[fieldNo].Type).c_str());
    }
}

// Trailing spaces are trimmed before converting from the table's code page, so stored trailing
// spaces do not come back.
TVirtualValue TDBFDBase::ReadText(int fieldNo) const {
    const TDBFFieldInfo& f = FFieldInfo[fieldNo];
    std::string raw(reinterpret_cast<const char*>(FieldPtr(fieldNo)), f.Length);
    return TVirtualValue::FromText(FromDbfText(TrimSpacesRight(raw)));
}

// A blank field gives 0 here. GetFieldValue tests GetFieldNull first, though, so through it a
// blank field reads as null.
TVirtualValue TDBFDBase::ReadNumber(int fieldNo) const {
    const TDBFFieldInfo& f = FFieldInfo[fieldNo];
    std::string t =
        Trim(TrimSpacesRight(std::string(reinterpret_cast<const char*>(FieldPtr(fieldNo)), f.Length)));
    if (t.empty()) return TVirtualValue::Integer(0);
    // The file's "." stays whatever the process locale: values are parsed
    // without it.
    return TVirtualValue::FromText(t);
}

// All spaces give Date(0), and digits that do not form a valid date give null instead of raising.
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
    case 'T':
    case 't':
    case 'Y':
    case 'y':
        return TVirtualValue::Boolean(true);
    case 'F':
    case 'f':
    case 'N':
    case 'n':
        return TVirtualValue::Boolean(false);
    default:
        return TVirtualValue::Null();
    }
}

// Only M comes back as converted text; B, G and the other memo types are returned as raw bytes in
// a blob.
TVirtualValue TDBFDBase::ReadMemo(int fieldNo) {
    std::string bytes;
    if (!ReadMemoBytes(fieldNo, bytes)) return TVirtualValue::Null();
    if (FFieldInfo[fieldNo].Type == 'M') return TVirtualValue::FromText(FromDbfText(bytes));
    return TVirtualValue::Blob(std::move(bytes));
}

// Numbers are right-aligned, so the last byte alone decides N and F. D looks only at its first
// byte. L counts only a space as null; any other unknown byte reads as null through ReadLogical
// instead.
bool TDBFDBase::GetFieldNull(int fieldNo) {
    CheckFieldNo(fieldNo);
    const TDBFFieldInfo& f = FFieldInfo[fieldNo];
    const uint8_t* p = FieldPtr(fieldNo);
    switch (f.Type) {
    case 'C':
        return AllBlank(p, f.Length);
    case 'N':
    case 'F':
        return p[f.Length - 1] == ' ' || p[f.Length - 1] == 0;
    case 'D':
        return p[0] == ' ' || p[0] == 0;
    case 'L':
        return p[0] == ' ';
    default:
        if (GetFieldTypeIsMemo(f.Type) || f.Type == 'M') return ReadMemoReference(fieldNo).Block <= 0;
        return false;
    }
}

// Null is decided before dispatch, so the readers only see non-blank fields.
TVirtualValue TDBFDBase::GetFieldValue(int fieldNo) {
    CheckFieldNo(fieldNo);
    if (GetFieldNull(fieldNo)) return TVirtualValue::Null();
    switch (FFieldInfo[fieldNo].Type) {
    case 'C':
        return ReadText(fieldNo);
    case 'N':
    case 'F':
        return ReadNumber(fieldNo);
    case 'D':
        return ReadDate(fieldNo);
    case 'L':
        return ReadLogical(fieldNo);
    case 'M':
        return ReadMemo(fieldNo);
    default:
        if (FFieldInfo[fieldNo].Type == 'B' || GetFieldTypeIsMemo(FFieldInfo[fieldNo].Type))
            return ReadMemo(fieldNo);
        DbfRaise("Unknown type %s", Letter(FFieldInfo[fieldNo].Type).c_str());
    }
}

} // namespace velmora
