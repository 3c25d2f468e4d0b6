/*
 * Tests the Access file reader TMdbDatabase and the mdbdecode helpers under it. The decoder tests
 * feed hand-built byte strings or numbers to FormatDateTime, FormatMoney, DecodeNumeric,
 * SingleValue, AppendUtf16, AppendJet4Text and FormatGuid and compare the text they give. The
 * database tests open fixture files, or byte images of them through FromBytes, and read tables
 * with OpenReader, Next and Read. A bad, cut or overwritten file must raise EMdbError, and
 * readable ones must give the stated NULLs, values, schema details and reader positions.
 */
#include "dac/access/MdbDatabase.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace velmora;
using namespace velmora::mdbdecode;

namespace {

// Paths are relative to the access fixture folder, so callers pass "real/..." or "generated/...".
std::string Fixture(const std::string& rel) {
    return test::FixturesDir() + "/access/" + rel;
}

// Each int is narrowed to one char, so values up to 255 and embedded zeros land in the string byte
// for byte; std::string keeps the zeros because it tracks its own length.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b)
        s += char(c);
    return s;
}

// Views the string's bytes as unsigned for the decoders; the pointer is only good while that
// string lives unchanged.
const unsigned char* U(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// Reads every row of a table as text, NULL as "<NULL>".
std::vector<std::vector<std::string>> ReadAll(TMdbDatabase& db, const std::string& table) {
    std::vector<std::vector<std::string>> rows;
    auto r = db.OpenReader(table);
    TMdbValue v;
    while (r->Next()) {
        rows.emplace_back();
        for (int c = 0; c < r->ColumnCount(); ++c) {
            r->Read(c, v);
            rows.back().push_back(v.IsNull() ? "<NULL>" : v.ToText());
        }
    }
    return rows;
}

} // namespace

TEST(MdbValueDecoder, DateSerials) {
    struct Case {
        double Serial;
        const char* Text;
    } cases[] = {
        {0.0, "1899-12-30 00:00:00"},
        {-1.25, "1899-12-29 06:00:00"}, // time is the unsigned fraction
        {-0.5, "1899-12-30 12:00:00"},
        {0.5729166666666666, "1899-12-30 13:45:00"},
        {2.0, "1900-01-01 00:00:00"},
        {double(DaysFromCivil(1582, 10, 10)), "1582-10-10 00:00:00"},
        {double(DaysFromCivil(100, 1, 1)), "0100-01-01 00:00:00"},
        {double(DaysFromCivil(9999, 12, 31)) + 86399.0 / 86400.0, "9999-12-31 23:59:59"},
        {double(DaysFromCivil(1600, 2, 29)), "1600-02-29 00:00:00"},
        {1.0 - 0.1 / 86400.0, "1899-12-31 00:00:00"}, // rounding carries into the next day
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {1e300, "1e+300"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(c.Serial), c.Text) << c.Serial;
    EXPECT_EQ(DaysFromCivil(1970, 1, 1), 25569);
    EXPECT_EQ(DaysFromCivil(1899, 12, 30), 0);
}

// FormatMoney reads the int64 as ten-thousandths, so 199900 prints 19.9900 and -1 prints -0.0001,
// with four decimals in each case, 0 included. FormatScaled places the decimal point by the scale
// and applies the sign flag, except that zero prints with no minus.
TEST(MdbValueDecoder, ExactNumbers) {
    EXPECT_EQ(FormatMoney(std::numeric_limits<int64_t>::max()), "922337203685477.5807");
    EXPECT_EQ(FormatMoney(std::numeric_limits<int64_t>::min()), "-922337203685477.5808");
    EXPECT_EQ(FormatMoney(-1), "-0.0001");
    EXPECT_EQ(FormatMoney(199900), "19.9900");
    EXPECT_EQ(FormatMoney(0), "0.0000");
    EXPECT_EQ(FormatScaled(5, true, 0), "-5");
    EXPECT_EQ(FormatScaled(0, true, 2), "0.00");

    // Sign byte, then four little-endian words, most significant first:
    // 99999999999999.9999 at scale 4 = 0x0DE0B6B3A763FFFF.
    std::string numeric =
        Bytes({0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0xB3, 0xB6, 0xE0, 0x0D, 0xFF, 0xFF, 0x63, 0xA7});
    // DecodeNumeric returns the exact text and also writes a double value through its last
    // argument.
    double d = 0;
    EXPECT_EQ(DecodeNumeric(U(numeric), 4, &d), "-99999999999999.9999");
    EXPECT_DOUBLE_EQ(d, -99999999999999.9999);

    // Doubles print here with 17 significant digits, and the largest finite one in exponent form;
    // FormatSingle gives short text, 0.1 for 0.1f and 1e-45 for the smallest subnormal.
    EXPECT_EQ(FormatDouble(123456789.123456789), "123456789.12345679");
    EXPECT_EQ(FormatDouble(1.7976931348623157e308), "1.7976931348623157e+308");
    EXPECT_EQ(FormatSingle(0.1f), "0.1");
    EXPECT_EQ(FormatSingle(1.4e-45f), "1e-45");
    // A Single stands for the double of its shortest text, except below the
    // normal range, where that text is too coarse and the exact value stays.
    EXPECT_EQ(SingleValue(0.1f), 0.1);
    EXPECT_EQ(SingleValue(-2.5f), -2.5);
    EXPECT_EQ(SingleValue(3.4028235e38f), 3.4028235e38);
    EXPECT_EQ(SingleValue(1.17549435e-38f), 1.1754944e-38); // the smallest normal one
    EXPECT_EQ(SingleValue(1.4e-45f), 1.401298464324817e-45);
    EXPECT_EQ(SingleValue(-1e-40f), double(-1e-40f));
}

TEST(MdbValueDecoder, TextAndGuids) {
    std::string out;
    // "Ab" plain UTF-16, "€" (three UTF-8 bytes), an emoji as a surrogate
    // pair, then a lone surrogate; appended to text already there.
    std::string utf16 = Bytes({'A', 0, 'b', 0, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE, 0x00, 0xD8});
    out = "x";
    AppendUtf16(out, U(utf16), utf16.size());
    EXPECT_EQ(out, "xAb\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD");

    // Compressed: "aé", switch to two-byte units for "Ω" (U+03A9), back to "c".
    std::string comp = Bytes({0xFF, 0xFE, 'a', 0xE9, 0, 0xA9, 0x03, 0, 'c'});
    out.clear();
    AppendJet4Text(out, U(comp), comp.size());
    EXPECT_EQ(out, "a\xC3\xA9\xCE\xA9"
                   "c");
    out.clear();
    AppendJet4Text(out, U(comp), 1); // too short to be compressed: one odd byte is dropped
    EXPECT_EQ(out, "");

    std::string guid = Bytes(
        {0x78, 0x56, 0x34, 0x12, 0xBC, 0x9A, 0xF0, 0xDE, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0});
    // The result is braced, upper-case hex in 8-4-4-4-12 groups.
    EXPECT_EQ(FormatGuid(U(guid)), "{12345678-9ABC-DEF0-1234-56789ABCDEF0}");
}

// A file of 8192 'x' bytes is refused with "is not an Access database"; the inner catch checks
// that text and rethrows, so EXPECT_THROW still sees the EMdbError. A missing file is an EMdbError
// too. Nothing above the fixture check needs a fixture file.
TEST(MdbDatabase, BadFilesGiveClearErrors) {
    std::string dir = test::MakeTempDir("mdb-bad");
    test::WriteFileBytes(dir + "/text.mdb", std::string(8192, 'x'));
    EXPECT_THROW(
        {
            try {
                TMdbDatabase db(dir + "/text.mdb");
            } catch (const EMdbError& e) {
                EXPECT_NE(std::string(e.what()).find("is not an Access database"), std::string::npos);
                throw;
            }
        },
        EMdbError);
    EXPECT_THROW(TMdbDatabase db(dir + "/missing.mdb"), EMdbError);

    VELMORA_REQUIRE_FIXTURES();
    std::string good = test::ReadFileBytes(Fixture("real/testV2000.mdb"));
    // Cut mid-page and at a page boundary.
    for (size_t len : {good.size() / 2 + 100, size_t(4096 * 3)}) {
        SCOPED_TRACE(len);
        try {
            auto db = TMdbDatabase::FromBytes(good.substr(0, len));
            for (const auto& t : db->TableNames()) {
                auto r = db->OpenReader(t);
                TMdbValue v;
                while (r->Next())
                    for (int c = 0; c < r->ColumnCount(); ++c)
                        r->Read(c, v);
            }
            if (len % 4096 != 0) ADD_FAILURE() << "a cut page went unnoticed";
        } catch (const EMdbError& e) {
            EXPECT_TRUE(std::string(e.what()).find("truncated") != std::string::npos ||
                        std::string(e.what()).find("damaged") != std::string::npos)
                << e.what();
        }
    }
    // A property record of length 0 in the catalog would make libmdb loop
    // while it reads the catalog.
    size_t kkd = good.find(std::string("MR2\0", 4));
    ASSERT_NE(kkd, std::string::npos);
    std::string looping = good;
    // Zeroes the four bytes right after the first marker found; opening that image must fail with
    // "damaged" instead of returning.
    looping.replace(kkd + 4, 4, std::string(4, '\0'));
    try {
        TMdbDatabase::FromBytes(looping);
        ADD_FAILURE() << "a looping property record went unnoticed";
    } catch (const EMdbError& e) {
        EXPECT_NE(std::string(e.what()).find("damaged"), std::string::npos) << e.what();
    }
}

// In both file formats, row 0 must give NULL and row 1 an empty value in each of these columns;
// ReadAll turns NULL into "<NULL>", so an empty value stays "".
TEST(MdbDatabase, NullAndEmptyStayApart) {
    VELMORA_REQUIRE_FIXTURES();
    for (const char* file : {"generated/types.mdb", "generated/types.accdb"}) {
        SCOPED_TRACE(file);
        TMdbDatabase db(Fixture(file));
        const TMdbTableInfo& info = db.Table("AllTypes");
        auto rows = ReadAll(db, "AllTypes");
        ASSERT_EQ(rows.size(), 50u);
        for (const char* col : {"C_TEXT", "C_MEMO", "C_BINARY", "C_OLE"}) {
            int c = info.ColumnIndex(col);
            EXPECT_EQ(rows[0][size_t(c)], "<NULL>") << col;
            EXPECT_EQ(rows[1][size_t(c)], "") << col;
        }
        EXPECT_EQ(rows[0][size_t(info.ColumnIndex("C_BOOL"))], "0"); // Yes/No is never NULL
        int memo = info.ColumnIndex("C_MEMO");
        size_t chars = 0;
        // Counts UTF-8 characters by skipping continuation bytes (top bits 10), so the 70000 is
        // characters, not bytes.
        for (unsigned char ch : rows[5][size_t(memo)])
            chars += (ch & 0xC0) != 0x80;
        EXPECT_EQ(chars, 70000u); // a chain of long-value pages
        EXPECT_EQ(rows[2][size_t(info.ColumnIndex("C_NUMERIC"))], "1.5000");
        EXPECT_EQ(rows[9][size_t(info.ColumnIndex("C_DATE"))], "1899-12-29 06:00:00");
        EXPECT_EQ(rows[4][size_t(info.ColumnIndex("C_DATE"))], "0100-01-01 00:00:00");
        EXPECT_EQ(rows[3][size_t(info.ColumnIndex("C_GUID"))], "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}");
        EXPECT_EQ(rows[8][size_t(info.ColumnIndex("C_TEXT_NC"))], "emoji \xF0\x9F\x98\x80 outside BMP");
    }
}

// Table1 yields four rows although its header's RowCount is 3; both are asserted. MonthlySalary, a
// calculated column, must report mdbMoney as its type.
TEST(MdbDatabase, ValuesMdbtoolsCannotRead) {
    VELMORA_REQUIRE_FIXTURES();
    {
        // Calculated columns keep their result behind a 20-byte header.
        TMdbDatabase db(Fixture("real/calcFieldTestV2010.accdb"));
        const TMdbTableInfo& info = db.Table("Table1");
        auto rows = ReadAll(db, "Table1");
        ASSERT_EQ(rows.size(), 4u); // the header says 3
        EXPECT_EQ(info.RowCount, 3);
        auto at = [&](size_t r, const char* col) { return rows[r][size_t(info.ColumnIndex(col))]; };
        EXPECT_EQ(at(0, "LastFirst"), "Wayne, Bruce");
        EXPECT_EQ(at(0, "LastFirstLen"), "12");
        EXPECT_EQ(at(0, "MonthlySalary"), "83333.3333");
        EXPECT_EQ(at(0, "IsRich"), "1");
        EXPECT_EQ(at(1, "IsRich"), "0");
        EXPECT_EQ(at(0, "AllNames"), "Wayne, Bruce=Wayne, Bruce");
        EXPECT_EQ(at(0, "WeeklySalary"), "19230.7692307692");
        EXPECT_EQ(at(1, "DecimalTest"), "-36.222200");
        EXPECT_EQ(info.Columns[size_t(info.ColumnIndex("MonthlySalary"))].Type, mdbMoney);
    }
    {
        TMdbDatabase db(Fixture("generated/types_v2016.accdb"));
        const TMdbTableInfo& info = db.Table("AllTypes");
        auto rows = ReadAll(db, "AllTypes");
        // 9007199254740993 is 2^53 + 1, which no double can hold, so it only comes through as an
        // exact 64-bit integer; rows 2 and 3 are the int64 limits.
        int c = info.ColumnIndex("C_BIGINT");
        EXPECT_EQ(rows[2][size_t(c)], "-9223372036854775808");
        EXPECT_EQ(rows[3][size_t(c)], "9223372036854775807");
        EXPECT_EQ(rows[6][size_t(c)], "9007199254740993");
    }
    {
        TMdbDatabase db(Fixture("real/DateTestDatabase.mdb"));
        auto rows = ReadAll(db, "DateTest");
        EXPECT_EQ(rows[1][1], "9999-01-01 00:00:00");
        EXPECT_EQ(rows[2][1], "1898-01-01 00:00:00");
        EXPECT_EQ(rows[3][3], "0634-01-01 00:00:00");
    }
}

// Table lookup ignores case, and FormatName tells Jet4 from Jet3. Northwind's Jet3 text comes out
// as UTF-8 in row data and in table names alike. In the last file only Table1 is listed, and
// Table() refuses a name of the ~TMP form with EMdbError.
TEST(MdbDatabase, SchemaDetails) {
    VELMORA_REQUIRE_FIXTURES();
    TMdbDatabase db(Fixture("generated/types.mdb"));
    EXPECT_EQ(db.FormatName(), "Jet4");
    const TMdbTableInfo& all = db.Table("alltypes"); // names ignore case
    const TMdbColumnInfo& id = all.Columns[0];
    EXPECT_TRUE(id.AutoIncrement);
    EXPECT_FALSE(id.Nullable);
    const TMdbColumnInfo& text = all.Columns[size_t(all.ColumnIndex("C_TEXT_NC"))];
    EXPECT_EQ(text.Length, 100);
    const TMdbColumnInfo& num = all.Columns[size_t(all.ColumnIndex("C_NUMERIC"))];
    EXPECT_EQ(num.Precision, 18);
    EXPECT_EQ(num.Scale, 4);

    const TMdbTableInfo& child = db.Table("Child");
    ASSERT_EQ(child.Indexes.size(), 2u);
    const TMdbIndexInfo* two = nullptr;
    for (const auto& ix : child.Indexes)
        if (ix.Name == "IX_Child_Parent_Seq") two = &ix;
    ASSERT_NE(two, nullptr);
    EXPECT_TRUE(two->Unique);
    EXPECT_FALSE(two->Primary);
    EXPECT_EQ(two->Columns, (std::vector<std::string>{"PARENT_ID", "SEQ"}));

    TMdbDatabase nwind(Fixture("real/nwind.mdb"));
    EXPECT_EQ(nwind.FormatName(), "Jet3");
    auto rows = ReadAll(nwind, "Customers");
    EXPECT_EQ(rows[1][5], "M\xC3\xA9xico D.F.");
    EXPECT_TRUE(nwind.HasTable("Ums\xC3\xA4tze"));
    EXPECT_FALSE(nwind.Table("Customers").Columns[2].AutoIncrement);

    TMdbDatabase deleted(Fixture("real/V2016_withdeletedcol.accdb"));
    EXPECT_EQ(deleted.TableNames(), (std::vector<std::string>{"Table1"}));
    EXPECT_THROW(deleted.Table("~TMPCLP517911"), EMdbError);
}

// Two readers on one table keep separate positions: a stands on the second row (20) while b stands
// on the first (10), and Rewind puts a back before the first row, so Next gives 10 again.
TEST(MdbDatabase, ReadersAreIndependent) {
    VELMORA_REQUIRE_FIXTURES();
    TMdbDatabase db(Fixture("generated/types.mdb"));
    auto a = db.OpenReader("Parent");
    auto b = db.OpenReader("Parent");
    TMdbValue va, vb;
    ASSERT_TRUE(a->Next());
    ASSERT_TRUE(a->Next());
    ASSERT_TRUE(b->Next());
    a->Read(0, va);
    b->Read(0, vb);
    EXPECT_EQ(va.ToText(), "20");
    EXPECT_EQ(vb.ToText(), "10");
    a->Rewind();
    ASSERT_TRUE(a->Next());
    a->Read(0, va);
    EXPECT_EQ(va.ToText(), "10");
}

// Every page of a file overwritten in turn: each variant opens and reads, or
// fails with EMdbError; none may crash or hang.
TEST(MdbDatabase, DamagedPagesGiveErrorsNotCrashes) {
    VELMORA_REQUIRE_FIXTURES();
    for (const char* file : {"real/testV1997.mdb", "real/testV2007.accdb"}) {
        SCOPED_TRACE(file);
        std::string good = test::ReadFileBytes(Fixture(file));
        // A zero at offset 0x14 selects 2048-byte pages and anything else 4096; each whole page is
        // then filled in turn with 0x00 and with 0xFF, two variants per page.
        size_t page = good[0x14] == 0 ? 2048 : 4096;
        int failures = 0;
        for (size_t p = 0; p * page < good.size(); ++p)
            for (char fill : {'\x00', '\xFF'}) {
                std::string bytes = good;
                std::fill(bytes.begin() + long(p * page), bytes.begin() + long((p + 1) * page), fill);
                try {
                    auto db = TMdbDatabase::FromBytes(bytes);
                    for (const auto& t : db->TableNames()) {
                        auto r = db->OpenReader(t);
                        TMdbValue v;
                        while (r->Next())
                            for (int c = 0; c < r->ColumnCount(); ++c)
                                r->Read(c, v);
                    }
                    db->Queries();
                } catch (const EMdbError&) {
                    ++failures;
                }
            }
        // Only EMdbError may escape; at least one variant must raise it, while the others may read
        // without error.
        EXPECT_GT(failures, 0); // the catalog pages at least are noticed
    }
}
