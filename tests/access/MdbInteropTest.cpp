// Every value of the Access fixtures compared with mdbtools' own command-line
// export, allowing for its known renderings (16-digit doubles, dates outside
// 1900..4637, GUID without the last hyphen, binary cut at a NUL, "" as NULL).
#include "dac/access/MdbDatabase.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>

using namespace velmora;

namespace {

// Marker handed to mdb-export through -0, so that a NULL field arrives as this exact text and
// Compare can tell it apart from an empty string.
const char* kNull = "\x01NULL\x01";
// The database password of the fixtures that have one; the others open with any.
const char* kPassword = "password";

// Runs cmd through the shell and returns everything it wrote to stdout. The exit status is
// ignored, and a failed popen returns an empty string, which callers cannot tell from a command
// that printed nothing.
std::string RunCommand(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

// Wraps s in single quotes so that paths and table names containing spaces reach the command as
// one argument.
std::string Sh(const std::string& s) {
    return "'" + s + "'";
}

// mdb-export CSV: "" doubles a quote, quoted fields may hold line breaks.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    // quoted is true while inside a quoted field. any records whether the current line has begun a
    // field, so a last line without a newline is still kept, but a trailing newline adds no empty
    // row: "a,b\n" and "a,b" both give the single row {a, b}.
    bool quoted = false, any = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote is one literal quote. A single quote only ends the
            // quoting, and the field runs on to the next comma or newline, so "x""y" becomes x"y.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == ',') {
            row.push_back(field);
            field.clear();
            any = true;
        } else if (c == '\n') {
            row.push_back(field);
            rows.push_back(row);
            row.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    // Keeps a last row that has no closing newline.
    if (any) {
        row.push_back(field);
        rows.push_back(row);
    }
    return rows;
}

// Turns each byte into two upper-case hex digits, in the form mdb-export's -b hex prints, so bytes
// 0x0A 0xFF give "0AFF".
std::string Hex(const std::string& bytes) {
    static const char* h = "0123456789ABCDEF";
    std::string s;
    for (unsigned char c : bytes) {
        s += h[c >> 4];
        s += h[c & 15];
    }
    return s;
}

// Reverse of Hex, reading two digits per byte; a trailing odd digit is dropped.
std::string Unhex(const std::string& hex) {
    std::string s;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        s += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return s;
}

// Removes every hyphen, so a GUID matches whichever hyphens mdb-export keeps.
std::string NoHyphens(std::string s) {
    std::erase(s, '-');
    return s;
}

// In UTF-8 only the lead byte of a four-byte sequence is 0xF0 or above, so this finds characters
// outside the Basic Multilingual Plane.
bool HasNonBmp(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0xF0) return true;
    return false;
}

// One value against mdb-export's text; returns "" when they agree.
std::string Compare(const TMdbColumnInfo& col, const TMdbValue& v, const std::string& theirs) {
    bool theirsNull = theirs == kNull;
    // Calculated and BigInt columns count as agreeing whatever either side holds, even when ours
    // is NULL.
    if (col.Calculated || col.Type == mdbBigInt) return ""; // mdbtools cannot read these
    if (v.IsNull()) return theirsNull ? "" : "NULL vs " + theirs;
    std::string ours = v.ToText();
    switch (col.Type) {
    case mdbText:
    case mdbMemo:
        // mdb-export prints an empty string the same way as NULL, so an empty text of ours matches
        // the NULL marker.
        if (ours.empty() && theirsNull) return "";
        if (HasNonBmp(ours)) return ""; // printed as "??"
        return ours == theirs ? "" : ours + " vs " + theirs;
    case mdbBinary: {
        // Only the bytes before the first NUL are compared, because mdb-export's binary output
        // stops there. When there is no NUL, find gives npos and substr keeps the whole value.
        std::string cut = v.Str.substr(0, v.Str.find('\0'));
        if (cut.empty() && theirsNull) return "";
        return Hex(cut) == theirs ? "" : Hex(cut) + " vs " + theirs;
    }
    case mdbOle:
        // OLE values are compared whole, and a mismatch reports only their size because the data
        // can be large.
        return Hex(v.Str) == theirs ? "" : "OLE of " + std::to_string(v.Str.size()) + " bytes differs";
    case mdbGuid:
        // With -b hex, mdb-export gives a GUID as hex of its text form, so theirs is decoded first
        // and hyphens are ignored on both sides.
        return NoHyphens(ours) == NoHyphens(Unhex(theirs)) ? "" : ours + " vs " + Unhex(theirs);
    case mdbSingle: {
        // mdbtools prints 8 significant digits, which does not always round-trip.
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.8g", v.Dbl);
        // Agrees either when their text, parsed as a float, equals ours narrowed to float, or when
        // their text is exactly ours printed with %.8g.
        bool same = std::strtof(theirs.c_str(), nullptr) == float(v.Dbl) || theirs == buf;
        return same ? "" : ours + " vs " + theirs;
    }
    case mdbDouble: {
        double t = std::strtod(theirs.c_str(), nullptr);
        // mdbtools' 16-digit rendering rounds the largest finite double, 1.7976931348623157e308,
        // up to 1.797693134862316e308. That lies past the maximum, so strtod returns infinity, and
        // this case is accepted.
        if (std::isinf(t) && std::fabs(v.Dbl) == 1.7976931348623157e308) return "";
        // Relative tolerance of 1e-15 of our value covers the 16-digit text. Ours 0.1 allows a gap
        // of 1e-16, and ours 0 needs an exact 0.
        return std::fabs(t - v.Dbl) <= 1e-15 * std::fabs(v.Dbl) ? "" : ours + " vs " + theirs;
    }
    case mdbDateTime:
        // mdbtools prints this placeholder for dates it cannot render. It is accepted only for
        // serials below 0 or above one million days, and 1e6 / 365.25 ≈ 2738 years after 1899 is
        // roughly 4637.
        if (theirs == "1900-01-00 00:00:00" && (v.Dbl < 0 || v.Dbl > 1e6)) return "";
        return ours == theirs ? "" : ours + " vs " + theirs;
    default:
        return ours == theirs ? "" : ours + " vs " + theirs;
    }
}

// Collects the files directly inside access/real and access/generated under the fixtures folder,
// sorted so that every run visits them in the same order. The list is empty when there is no
// fixtures folder, and names containing "with-password.accdb" or "agile" are left out.
std::vector<std::string> AccessFixtures() {
    std::vector<std::string> files;
    std::string root = test::FixturesDir();
    if (root.empty()) return files;
    for (const char* sub : {"/access/real", "/access/generated"})
        for (const auto& e : std::filesystem::directory_iterator(root + sub)) {
            std::string name = e.path().filename().string();
            if (name.find("with-password.accdb") != std::string::npos ||
                name.find("agile") != std::string::npos)
                continue;
            files.push_back(e.path().string());
        }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

TEST(MdbInterop, TableListsMatchMdbTables) {
    VELMORA_REQUIRE_FIXTURES();
    for (const auto& file : AccessFixtures()) {
        SCOPED_TRACE(file);
        TMdbDatabase db(file, 0, kPassword);
        std::vector<std::string> expected;
        std::string out = RunCommand("mdb-tables -1 " + Sh(file));
        // Splits mdb-tables' one-name-per-line output. A last line with no newline is still taken,
        // because npos is replaced by the end of the string.
        for (size_t i = 0, j; i < out.size(); i = j + 1) {
            j = out.find('\n', i);
            if (j == std::string::npos) j = out.size();
            std::string name = out.substr(i, j - i);
            // Clipboard leftovers ("~TMPCLP...") are hidden from the table list.
            if (!name.empty() && name[0] != '~') expected.push_back(name);
        }
        // Vectors compare element by element, so our table names must also come in mdb-tables'
        // order.
        EXPECT_EQ(db.TableNames(), expected);
    }
}

TEST(MdbInterop, EveryValueMatchesMdbExport) {
    VELMORA_REQUIRE_FIXTURES();
    size_t compared = 0;
    for (const auto& file : AccessFixtures()) {
        TMdbDatabase db(file, 0, kPassword);
        for (const auto& table : db.TableNames()) {
            SCOPED_TRACE(file + " : " + table);
            // -0 sets the NULL marker, -b hex prints binaries as hex, and -T fixes the date format
            // so DateTime values compare as text. Errors from mdb-export are discarded.
            auto rows = ParseCsv(RunCommand("mdb-export -0 " + Sh(kNull) + " -b hex -T '%Y-%m-%d %H:%M:%S' " +
                                            Sh(file) + " " + Sh(table) + " 2>/dev/null"));
            // mdb-export writes a header even for an empty table, so an empty result means the
            // export itself failed.
            ASSERT_FALSE(rows.empty());
            const TMdbTableInfo& info = db.Table(table);
            std::vector<std::string> header;
            for (const auto& c : info.Columns)
                header.push_back(c.Name);
            // Column names and order must match ours, which is what lets each CSV field be paired
            // with a column by position below.
            ASSERT_EQ(rows[0], header);
            auto reader = db.OpenReader(table);
            TMdbValue v;
            size_t r = 1;
            // Only the first five differences per table are reported, while compared still counts
            // every value.
            int failures = 0;
            while (reader->Next()) {
                // r starts at 1 because row 0 of the CSV is the header.
                ASSERT_LT(r, rows.size()) << "more rows than mdb-export";
                ASSERT_EQ(rows[r].size(), info.Columns.size());
                for (int c = 0; c < reader->ColumnCount(); ++c) {
                    reader->Read(c, v);
                    std::string diff = Compare(info.Columns[size_t(c)], v, rows[r][size_t(c)]);
                    if (!diff.empty() && failures++ < 5)
                        ADD_FAILURE()
                            << "row " << r << " column " << info.Columns[size_t(c)].Name << ": " << diff;
                    ++compared;
                }
                ++r;
            }
            // Once our reader is exhausted, every CSV row must have been consumed.
            EXPECT_EQ(r, rows.size()) << "fewer rows than mdb-export";
        }
    }
    // Guards against a run that silently read little, for example with most fixtures missing.
    EXPECT_GT(compared, 2000000u);
}

TEST(MdbInterop, RowCountsComeFromTheTableDefinition) {
    VELMORA_REQUIRE_FIXTURES();
    for (const auto& file : AccessFixtures()) {
        TMdbDatabase db(file, 0, kPassword);
        for (const auto& table : db.TableNames()) {
            SCOPED_TRACE(file + " : " + table);
            std::string count = RunCommand("mdb-count " + Sh(file) + " " + Sh(table));
            // RowCount is the table definition's count and is compared with the first line of
            // mdb-count's output.
            EXPECT_EQ(std::to_string(db.Table(table).RowCount), count.substr(0, count.find('\n')));
        }
    }
}

TEST(MdbInterop, ColumnTypesMatchMdbSchema) {
    VELMORA_REQUIRE_FIXTURES();
    // Maps our column types to the names mdb-schema's access dialect prints. Types without a case
    // give "", which matches no printed type.
    auto expectedType = [](const TMdbColumnInfo& c) -> std::string {
        switch (c.Type) {
        case mdbBoolean:
            return "Boolean";
        case mdbByte:
            return "Byte";
        case mdbInteger:
            return "Integer";
        case mdbLong:
            return "Long Integer";
        case mdbMoney:
            return "Currency";
        case mdbSingle:
            return "Single";
        case mdbDouble:
            return "Double";
        case mdbDateTime:
            return "DateTime";
        case mdbBinary:
            return "Binary";
        case mdbText:
            return "Text (" + std::to_string(c.Length) + ")";
        case mdbOle:
            return "OLE";
        case mdbMemo:
            return "Memo/Hyperlink";
        case mdbGuid:
            return "Replication ID";
        case mdbNumeric:
            return "Numeric (" + std::to_string(c.Precision) + ", " + std::to_string(c.Scale) + ")";
        default:
            return "";
        }
    };
    size_t checked = 0;
    for (const auto& file : AccessFixtures()) {
        TMdbDatabase db(file, 0, kPassword);
        std::string schema = RunCommand("mdb-schema " + Sh(file) + " access 2>/dev/null");
        std::string table;
        size_t i = 0;
        while (i < schema.size()) {
            size_t j = schema.find('\n', i);
            if (j == std::string::npos) j = schema.size();
            std::string line = schema.substr(i, j - i);
            i = j + 1;
            // "CREATE TABLE [" is 14 characters, and the table name lies between it and the last
            // ']'.
            if (line.rfind("CREATE TABLE [", 0) == 0) {
                table = line.substr(14, line.rfind(']') - 14);
                continue;
            }
            // Column lines start with a tab and '['. Such lines are skipped when no table has been
            // seen yet or when the table is not one of ours.
            if (line.rfind("\t[", 0) != 0 || table.empty() || !db.HasTable(table)) continue;
            std::string name = line.substr(2, line.find(']') - 2);
            // The type is trimmed of leading tabs, then a trailing space, comma and " NOT NULL" (9
            // characters). For "\t[Id]\t\tLong Integer NOT NULL," this leaves "Long Integer" with
            // notNull set.
            std::string type = line.substr(line.find(']') + 1);
            type.erase(0, type.find_first_not_of('\t'));
            if (!type.empty() && type.back() == ' ') type.pop_back();
            if (!type.empty() && type.back() == ',') type.pop_back();
            bool notNull = type.size() > 9 && type.compare(type.size() - 9, 9, " NOT NULL") == 0;
            if (notNull) type.resize(type.size() - 9);
            const TMdbTableInfo& info = db.Table(table);
            int c = info.ColumnIndex(name);
            SCOPED_TRACE(file + " : " + table + "." + name);
            ASSERT_GE(c, 0);
            const TMdbColumnInfo& col = info.Columns[size_t(c)];
            if (col.Calculated || type.rfind("Unknown_", 0) == 0) continue; // mdbtools reads these wrongly
            std::string ours = expectedType(col);
            // For OLE and Memo/Hyperlink only the start of mdb-schema's type is compared, so any
            // text after it is allowed.
            if (ours == "OLE" || ours == "Memo/Hyperlink") {
                EXPECT_EQ(type.substr(0, ours.size()), ours);
            } else {
                EXPECT_EQ(type, ours);
            }
            // The check runs one way only: NOT NULL requires a non-nullable column, but its
            // absence is not checked.
            if (notNull) {
                EXPECT_FALSE(col.Nullable);
            }
            ++checked;
        }
    }
    // Guards against the schema parse matching too few columns to mean anything.
    EXPECT_GT(checked, 600u);
}
