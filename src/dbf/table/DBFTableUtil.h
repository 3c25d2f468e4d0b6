#pragma once
// Helpers the table sources share: file markers, the buffer sizes of appends
// and scans, text and number formatting, value conversions with the field
// named in their failures, and the names of a table's companion files.
// Internal to src/dbf/table.
#include "dbf/table/DBFDBase.h"
#include "dbf/table/VirtualValue.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora {

inline constexpr uint8_t kTerminator = 0x0D; // ends the field descriptors
inline constexpr char kEof = 0x1A;           // follows the last record
inline constexpr size_t kAppendFlushBytes = 256 * 1024;
inline constexpr int kReadAheadBytes = 64 * 1024;

inline std::string Letter(char c) {
    return std::string(1, c);
}
// Refuses a length or a number of decimals a descriptor cannot hold (a
// length over 255, decimals that leave no digit before them), so that
// nothing is stored cut.
void CheckColumnSize(const std::string& name, char letter, int length, int scale);
bool AllSpaces(const uint8_t* p, int n);
// Trailing blanks; some writers pad text with zero bytes instead of spaces.
std::string TrimSpacesRight(std::string s);
bool AllBlank(const uint8_t* p, int n);
// printf's "%.*g" without the C library locale: number text in files
// always has a "." whatever locale the process runs in.
std::string GeneralText(double v, int precision);
int64_t ValueToInt64(const TVirtualValue& v, const std::string& fieldName);
int32_t ValueToInt32(const TVirtualValue& v, const std::string& fieldName);
// Date-time of a value: date kinds as they are, text parsed; false for an
// empty text. Text that is not a date fails naming the field.
bool ValueToDateTime(const TVirtualValue& v, const std::string& fieldName, double& out);
// A date-time as its civil day number (DaysFromCivil) and the milliseconds
// into that day, and back: the binary date-time columns of dBase VII and
// Visual FoxPro store these two with their own day origin.
void SplitDateTime(double dateTime, int64_t& day, int64_t& msOfDay);
double JoinDateTime(int64_t day, int64_t msOfDay);
// The length rule of a type letter (the flavour's fixed lengths first); ""
// when the length is fine.
std::string LengthRule(TDBFFormat format, char type, int length);
// The memo or index file beside a table: the existing spelling (upper- or
// lower-case extension) when there is one, else the table's own case.
std::string CompanionFile(const std::string& tableFile, const std::string& ext);

// The code page a code page file (.cpg beside a table) names: "UTF-8",
// "1252", "CP1251", "ANSI 1252", "OEM 866", "LDID/87"; 0 when not understood.
int CodePageOfCpgText(const std::string& text);
// Writes a code page file naming the code page on its one line ("UTF-8",
// "1258"), as GIS programs write it.
void WriteCodePageFile(const std::string& fileName, int codePage);

// Logs a damaged file as an error, each text once per process however often
// the table is opened.
void ReportDamageOnce(const std::string& text);
// Logs that an index file is damaged and not used (once, as above).
void ReportIndexDamage(const std::string& indexFile, const std::string& reason);

} // namespace velmora
