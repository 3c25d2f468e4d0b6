// Writes one table per DBF flavour through the engine, with every column type
// the flavour can store, nulls, non-ASCII text and memos, and an
// expected.json describing what went in. check_dbf_readers.py then reads the
// tables with independent readers and compares.
//
//   velmora_interop_writer <output folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "dbf/table/DBFEngine.h"
#include "platform/CodePage.h"

using namespace velmora;

namespace {

// How a column's values are written to expected.json and compared.
enum TKind { kText, kNumber, kDate, kDateTime, kBool, kMemo, kBytes, kCurrency, kAuto };

// Describes one column of a plan. Name, Type, Length, Scale and NotNull go straight to
// members.Add, with -1 meaning no length or scale is given. Kind decides both how ToValue binds a
// cell and how JsonCell writes it to expected.json.
struct TCol {
    std::string Name;
    std::string Type;
    int Length = -1;
    int Scale = -1;
    TKind Kind = kText;
    bool NotNull = false;
};

// One cell: absent (SQL NULL) or a value in the form the SQL layer hands over.
struct TCell {
    // Null starts true, so the default-constructed cell that Null() returns is an SQL NULL; the
    // other helpers set it false.
    bool Null = true;
    // The Text field also carries raw bytes for kBytes columns, because ToValue hands it to
    // TVirtualValue::Blob.
    std::string Text; // text, date/time text, bytes
    double Number = 0;
    bool Flag = false;
};

TCell Null() {
    return {};
}
// Each helper fills the aggregate in field order (Null, Text, Number, Flag) and leaves the unused
// fields at their zero values.
TCell Text(std::string s) {
    return {false, std::move(s), 0, false};
}
TCell Num(double d) {
    return {false, {}, d, false};
}
TCell Bool(bool b) {
    return {false, {}, 0, b};
}

// One output table: the DBF flavour to create, the subfolder under the output root (also written
// as "dir"), and the columns in record order.
struct TTablePlan {
    TDBFFormat Format;
    std::string Dir;
    std::vector<TCol> Columns;
};

// Returns count bytes that count up from `from` and wrap at 256. For example, Bytes(250, 8) gives
// 250 to 255 and then 0 and 1.
std::string Bytes(int from, int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s.push_back(char((from + i) & 0xFF));
    return s;
}

std::string LongText() {
    // Several memo blocks of every format, with line breaks and characters
    // outside ASCII that the Windows-1252 code page holds.
    std::string s;
    // Forty lines make the text span several memo blocks, and each line ends in CR LF.
    for (int i = 0; i < 40; ++i)
        s += "Zeile " + std::to_string(i) + ": Grüße aus Köln, naïve café – 5 € \r\n";
    return s;
}

// Auto-increment columns always get NULL so the engine numbers them itself. Dates, timestamps,
// text and memos are all bound as text, as the SQL layer binds them.
TVirtualValue ToValue(const TCol& col, const TCell& cell) {
    if (cell.Null || col.Kind == kAuto) return TVirtualValue::Null();
    switch (col.Kind) {
    case kNumber:
    case kCurrency:
        return TVirtualValue::Float(cell.Number);
    case kBool:
        return TVirtualValue::Boolean(cell.Flag);
    case kBytes:
        return TVirtualValue::Blob(cell.Text);
    default:
        return TVirtualValue::FromText(cell.Text); // text, memo, dates as the SQL layer binds them
    }
}

// Escapes quote, backslash and control characters for a JSON string literal. Bytes at 0x80 and
// above are copied unchanged, so the UTF-8 text of the literals in this file stays UTF-8 in
// expected.json.
std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out.push_back(char(c));
            }
        }
    }
    return out + "\"";
}

// Writes two lowercase hex digits per byte, high nibble first; for example, byte 0x1A becomes
// "1a". Byte columns go to JSON this way because a JSON string cannot carry arbitrary bytes.
std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

std::string JsonCell(const TCol& col, const TCell& cell, int rowNo) {
    // This test comes before the null test because every COUNTER cell from ValuesFor is null, yet
    // the reader is expected to see the engine's numbering.
    if (col.Kind == kAuto) return std::to_string(rowNo); // numbered 1, 2, ... on insert
    if (cell.Null) return "null";
    switch (col.Kind) {
    case kNumber:
    case kCurrency: {
        char buf[64];
        // %.17g prints enough digits for a double to round-trip exactly, so 12.5 is written as
        // "12.5" and 1e300 as "1.0000000000000001e+300".
        std::snprintf(buf, sizeof buf, "%.17g", cell.Number);
        return buf;
    }
    case kBool:
        return cell.Flag ? "true" : "false";
    case kBytes:
        return JsonString(Hex(cell.Text));
    default:
        return JsonString(cell.Text);
    }
}

// Gives the "kind" strings in expected.json, one for each TKind value.
const char* KindName(TKind k) {
    switch (k) {
    case kText:
        return "text";
    case kNumber:
        return "number";
    case kDate:
        return "date";
    case kDateTime:
        return "datetime";
    case kBool:
        return "bool";
    case kMemo:
        return "memo";
    case kBytes:
        return "bytes";
    case kCurrency:
        return "currency";
    case kAuto:
        return "auto";
    }
    return "";
}

// The value a column gets in each of the four rows. Row 3 is null wherever
// a value can be left out.
std::vector<TCell> ValuesFor(const TCol& c) {
    // Values are chosen by column name alone, so same-named columns in different plans get the
    // same four values. Any name not listed here gets four nulls.
    const std::string& n = c.Name;
    // ID has no null because every plan declares it NOT NULL.
    if (n == "ID") return {Num(1), Num(-7), Num(3), Num(123456789)};
    if (n == "NAME") return {Text("Smith"), Text("Grüße, café €"), Null(), Text("  leading blanks")};
    if (n == "AMOUNT") return {Num(12.5), Num(-3), Null(), Num(1234567.25)};
    if (n == "BORN") return {Text("2018-03-19"), Text("1999-12-31"), Null(), Text("2024-02-29")};
    if (n == "ACTIVE") return {Bool(true), Bool(false), Null(), Bool(true)};
    if (n == "NOTES") return {Text("Hello"), Text(LongText()), Null(), Text(std::string(1016, 'x'))};
    if (n == "RATIO") return {Num(3.25), Num(-0.5), Null(), Num(0.001)};
    if (n == "QTY") return {Num(0), Num(-2147483647), Null(), Num(2147483647)};
    if (n == "WEIGHT") return {Num(1.0), Num(-1.5), Null(), Num(1e300)};
    if (n == "STAMP")
        return {Text("2018-03-19 14:30:00"), Text("1901-01-01 00:00:01"), Null(),
                Text("2024-02-29 23:59:59")};
    // Byte columns are given Text cells; because their Kind is kBytes, ToValue binds them as
    // blobs.
    if (n == "PICTURE") return {Text(Bytes(0, 256)), Text(Bytes(0x1A, 3000)), Null(), Text(Bytes(200, 7))};
    if (n == "OLE") return {Text(std::string("\x00\x01GIF89a", 8)), Text(Bytes(7, 70)), Null(), Text("x")};
    if (n == "DATA") return {Text(Bytes(1, 64)), Text(Bytes(0, 1500)), Null(), Text(std::string(1, '\0'))};
    if (n == "PRICE") return {Num(1.5), Num(-1234.5678), Null(), Num(99999.9999)};
    if (n == "CODE") return {Text("abc"), Text("ünï"), Null(), Text("0123456789")};
    if (n == "RAW") return {Text(std::string("\x00\x01\x02", 3)), Text(Bytes(250, 8)), Null(), Text("Z")};
    if (n == "CUSTOMER_REFERENCE_CODE") return {Text("REF-1"), Text("Réf-2"), Null(), Text("REF-4")};
    if (n == "COUNTER") return {Null(), Null(), Null(), Null()};
    return {Null(), Null(), Null(), Null()};
}

std::vector<TTablePlan> Plans() {
    // These six columns start every plan. ID's trailing true sets NotNull, and any field left out
    // keeps its TCol default.
    const std::vector<TCol> common = {
        {"ID", "NUMERIC", 10, 0, kNumber, true}, {"NAME", "CHAR", 24, -1, kText},
        {"AMOUNT", "NUMERIC", 12, 2, kNumber},   {"BORN", "DATE", -1, -1, kDate},
        {"ACTIVE", "LOGICAL", -1, -1, kBool},    {"NOTES", "MEMO", -1, -1, kMemo},
    };
    // Copies the common columns and then appends the extras in the order given; that order is also
    // the order of the record values and of the JSON columns.
    auto with = [&](std::vector<TCol> extra) {
        std::vector<TCol> all = common;
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    };
    // RATIO is shared by every plan that takes extra columns.
    const TCol ratio{"RATIO", "FLOAT", 14, 4, kNumber};
    return {
        {dfdBaseIII, "dBaseIII", common},
        // dBase IV and V can create B, G and O columns but not store values
        // in them, so those types are left out here.
        {dfdBaseIV, "dBaseIV", with({ratio})},
        {dfdBaseV, "dBaseV", with({ratio})},
        {dfdBaseVII, "dBaseVII",
         with({ratio,
               {"COUNTER", "AUTOINC", -1, -1, kAuto},
               {"QTY", "INTEGER", -1, -1, kNumber},
               {"WEIGHT", "DOUBLE", -1, -1, kNumber},
               {"STAMP", "TIMESTAMP", -1, -1, kDateTime},
               {"PICTURE", "BINARY", -1, -1, kBytes},
               {"OLE", "GENERAL", -1, -1, kBytes},
               {"CUSTOMER_REFERENCE_CODE", "CHAR", 12, -1, kText}})},
        {dfFoxPro2, "FoxPro2", common},
        {dfVisualFoxPro, "VisualFoxPro",
         with({ratio,
               {"COUNTER", "AUTOINC", -1, -1, kAuto, true},
               {"QTY", "INTEGER", -1, -1, kNumber},
               {"WEIGHT", "DOUBLE", -1, 4, kNumber},
               {"STAMP", "DATETIME", -1, -1, kDateTime},
               {"PRICE", "CURRENCY", -1, -1, kCurrency},
               {"CODE", "VARCHAR", 10, -1, kText},
               {"RAW", "VARBINARY", 8, -1, kBytes},
               {"DATA", "BLOB", -1, -1, kBytes},
               {"OLE", "GENERAL", -1, -1, kBytes}})},
        // The same without V, Q and W columns, for readers that know only
        // the older Visual FoxPro types. Doubles carry 4 decimals in their
        // descriptors: some readers print them with that many.
        {dfVisualFoxPro, "VisualFoxProClassic",
         with({ratio,
               {"COUNTER", "AUTOINC", -1, -1, kAuto, true},
               {"QTY", "INTEGER", -1, -1, kNumber},
               {"WEIGHT", "DOUBLE", -1, 4, kNumber},
               {"STAMP", "DATETIME", -1, -1, kDateTime},
               {"PRICE", "CURRENCY", -1, -1, kCurrency},
               {"OLE", "GENERAL", -1, -1, kBytes}})},
        {dfHiPerSix, "HiPerSix", common},
    };
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " <output folder>\n";
        return 2;
    }
    const std::string root = argv[1];
    // The code page is set before any table is created, to match the "codepage": "cp1252" that
    // expected.json declares.
    SetDbfCodePage(1252);
    try {
        std::string json = "{\"codepage\": \"cp1252\", \"tables\": [\n";
        bool firstTable = true;
        for (const auto& plan : Plans()) {
            const std::string dir = root + "/" + plan.Dir;
            // Each plan has its own folder, so the two Visual FoxPro plans can both create a table
            // named INTEROP without one overwriting the other.
            std::filesystem::create_directories(dir);
            TTableMembers members;
            for (const auto& c : plan.Columns)
                members.Add(c.Name, c.Type, c.Length, c.Scale, c.NotNull, c.Kind == kAuto);
            auto table = NewDBFTable(plan.Format, dir, "INTEROP");
            table->CreateTable(dir, "INTEROP", members);

            // The values are held column by column. Every ValuesFor result has four cells, so
            // every column has as many rows as the first one.
            std::vector<std::vector<TCell>> columns;
            for (const auto& c : plan.Columns)
                columns.push_back(ValuesFor(c));
            const size_t rowCount = columns.empty() ? 0 : columns[0].size();
            for (size_t r = 0; r < rowCount; ++r) {
                std::vector<TVirtualValue> values;
                for (size_t i = 0; i < plan.Columns.size(); ++i)
                    values.push_back(ToValue(plan.Columns[i], columns[i][r]));
                table->InsertRecord(values);
            }
            // The memo file name is read after Commit and before Close, from the table's own memo
            // extension; it is empty when the table has no memo.
            table->Commit();
            const std::string memo = table->HasMemo() ? "INTEROP" + table->GetMemoExt() : "";
            table->Close();

            json += firstTable ? "" : ",\n";
            firstTable = false;
            json += "  {\"flavour\": " + JsonString(DBFFormatName(plan.Format)) +
                    ", \"dir\": " + JsonString(plan.Dir) +
                    ", \"file\": \"INTEROP.DBF\", \"memo\": " + JsonString(memo) + ",\n   \"columns\": [";
            for (size_t i = 0; i < plan.Columns.size(); ++i) {
                const auto& c = plan.Columns[i];
                json += (i ? ", " : "") + std::string("{\"name\": ") + JsonString(c.Name) +
                        ", \"type\": " + JsonString(c.Type) + ", \"kind\": \"" + KindName(c.Kind) +
                        "\", \"scale\": " + std::to_string(c.Scale < 0 ? 0 : c.Scale) + "}";
            }
            json += "],\n   \"rows\": [";
            for (size_t r = 0; r < rowCount; ++r) {
                json += r ? ",\n            [" : "[";
                for (size_t i = 0; i < plan.Columns.size(); ++i)
                    json += (i ? ", " : "") + JsonCell(plan.Columns[i], columns[i][r], int(r + 1));
                json += "]";
            }
            json += "]}";
        }
        json += "\n]}\n";
        // expected.json is written once, after every table has been created. An exception from any
        // table skips it and the program exits with 1. Binary mode keeps the "\n" line ends as
        // they are.
        std::ofstream out(root + "/expected.json", std::ios::binary | std::ios::trunc);
        out << json;
        // The stream state is checked after the write so that a failed write is reported instead
        // of leaving a short file.
        if (!out) throw Exception("cannot write " + root + "/expected.json");
    } catch (const std::exception& e) {
        std::cerr << "interop writer: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
