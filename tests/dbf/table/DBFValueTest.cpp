// How values are stored in records and read back, per type letter and flavour.
#include "DBFTestUtil.h"

#include "dbf/table/DBFMemoFile.h"

#include <cstring>

using namespace velmora;
using namespace velmora::test;

namespace {

// Fixture that stores one value in a fresh one-column table and returns that field's raw bytes.
class DBFValueTest : public DbfTest {
protected:
    // The bytes of field fieldNo after inserting `value` as the only column.
    std::string Stored(TDBFFormat format, const char* type, int length, int scale, const TVirtualValue& value,
                       bool notNull = false) {
        TTableMembers m;
        // A true notNull gives a field with no null bit, as the NN column in VisualFoxProEncodings
        // shows.
        m.Add("F", type, length, scale, notNull);
        // Counter gives each call its own table name, so calls within one test never meet an
        // existing file.
        auto t = Create(format, "V" + std::to_string(Counter++), m);
        t->InsertRecord({value});
        const TDBFFieldInfo& f = t->Field(0);
        // The bytes come from the record buffer right after InsertRecord, before any commit;
        // slicing by Offset and Length skips the deletion flag.
        return t->RecordBuffer().substr(f.Offset, f.Length);
    }
    int Counter = 0;
};

TEST_F(DBFValueTest, NumberText) {
    // Each case gives width, decimals, value and the exact right-aligned text stored.
    struct Case {
        int Length, Scale;
        TVirtualValue Value;
        const char* Stored;
    } cases[] = {
        {10, 2, Float(12.5), "      12.5"},
        {10, 0, Int(-3), "        -3"},
        {10, 2, Text(" 12.50 "), "      12.5"},
        // At most the field's decimals, rounded half away from zero, never
        // an exponent.
        {10, 2, Float(1.0 / 3), "      0.33"},
        {5, 2, Float(3.14159265358979), " 3.14"},
        {10, 2, Float(0.000001), "         0"},
        {10, 2, Float(-0.005), "     -0.01"},
        {10, 2, Text("-0.004"), "         0"},
        {20, 6, Float(1.27413e-10), "                   0"},
        {20, 10, Text("1.27413E-10"), "        0.0000000001"},
        {3, 0, Float(-0.000001), "  0"},
        {5, 0, Float(99999.4), "99999"},
        // Fewer decimals when the integer digits leave no room for them.
        {5, 2, Text("123.456"), "123.5"},
        {4, 2, Text("999.96"), "1000"},
        // Doubles start from the shortest text std::to_chars gives; decimal text
        // keeps every digit.
        {20, 0, Float(1234567890123456789.0), " 1234567890123456768"},
        {20, 4, Text("922337203685477.5807"), "922337203685477.5807"},
        {20, 4, Text("-922337203685477.5808"), "-922337203685477.581"},
        {20, 4, TVirtualValue::Currency(INT64_MIN), "-922337203685477.581"},
        {20, 4, TVirtualValue::Currency(INT64_MAX), "922337203685477.5807"},
        {19, 4, Text("99999999999999.9999"), "99999999999999.9999"},
        {20, 0, Text("-9223372036854775808"), "-9223372036854775808"},
        {20, 0, Int(INT64_MAX), " 9223372036854775807"},
        {20, 8, Text("2.78701928982422E-7"), "          0.00000028"},
        {10, 2, Null(), "          "},
        {10, 2, Text(""), "          "},
    };
    // Worked cases: width 5 with 123.456 leaves room for three digits, the point and one decimal,
    // so 123.5; width 4 with 999.96 leaves none for a decimal, so it rounds to 1000; width 20 with
    // -922337203685477.5808 takes 16 places with the sign, leaving 3 decimals.
    for (auto& c : cases) {
        SCOPED_TRACE(c.Stored);
        EXPECT_EQ(Stored(dfdBaseIII, "NUMERIC", c.Length, c.Scale, c.Value), c.Stored);
    }
}

TEST_F(DBFValueTest, NumbersThatDoNotFitAreRefused) {
    EXPECT_EQ(ErrorOf([&] { Stored(dfdBaseIII, "NUMERIC", 5, 0, Float(9876543210987.0)); }),
              "Value 9876543210987 does not fit field F N(5,0): it needs 13 integer digits");
    // The minus sign counts as an integer digit, so -12345 needs 6 places in a width of 4.
    EXPECT_EQ(ErrorOf([&] { Stored(dfdBaseIII, "NUMERIC", 4, 0, Int(-12345)); }),
              "Value -12345 does not fit field F N(4,0): it needs 6 integer digits");
    EXPECT_EQ(ErrorOf([&] { Stored(dfdBaseIII, "NUMERIC", 4, 0, Text("abc")); }),
              "'abc' is not a valid number for field F");
}

TEST_F(DBFValueTest, CharacterDateLogical) {
    EXPECT_EQ(Stored(dfdBaseIII, "CHAR", 5, -1, Text("ab")), "ab   ");
    // Date text with a time keeps only the day, stored as eight digits.
    EXPECT_EQ(Stored(dfdBaseIII, "DATE", -1, -1, Text("2018-03-19 14:30:00")), "20180319");
    EXPECT_EQ(Stored(dfdBaseIII, "DATE", -1, -1, TVirtualValue::Date(EncodeDateTime(2020, 2, 29))),
              "20200229");
    EXPECT_EQ(Stored(dfdBaseIII, "DATE", -1, -1, Null()), "        ");
    // A day.month.year string is refused, while the year-month-day forms above are accepted.
    EXPECT_EQ(ErrorOf([&] { Stored(dfdBaseIII, "DATE", -1, -1, Text("19.03.2018")); }),
              "Invalid date value '19.03.2018' for field F");
    EXPECT_EQ(Stored(dfdBaseIII, "LOGICAL", -1, -1, TVirtualValue::Boolean(true)), "T");
    // Logical takes numbers and words: 0 stores F, yes stores T and null a space.
    EXPECT_EQ(Stored(dfdBaseIII, "LOGICAL", -1, -1, Int(0)), "F");
    EXPECT_EQ(Stored(dfdBaseIII, "LOGICAL", -1, -1, Text("yes")), "T");
    EXPECT_EQ(Stored(dfdBaseIII, "LOGICAL", -1, -1, Null()), " ");

    TTableMembers m;
    m.Add("C", "CHAR", 4).Add("D", "DATE").Add("L", "LOGICAL").Add("N", "NUMERIC", 6, 1);
    auto t = Create(dfdBaseIII, "R", m);
    // Empty text, a null date, a null logical and a null number all read back as null.
    t->InsertRecord({Text(""), Null(), Null(), Null()});
    // Text of only spaces also reads null, while the date, F and 2.5 read back as values.
    t->InsertRecord({Text("    "), Text("2018-03-19"), Text("F"), Float(2.5)});
    // Seven characters in a four-character field are cut, and the cut is counted for column 0.
    t->InsertRecord({Text("toolong"), Null(), Null(), Null()});
    t->Close();
    EXPECT_EQ(t->CutValueCounts()[0], 1); // still there for the caller's warning after Close
    t = OpenDBFTable(Dir, "R");
    t->First();
    ASSERT_TRUE(t->ReadRecord());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(t->GetFieldNull(i)) << i;
    EXPECT_TRUE(t->GetFieldValue(0).IsNull());
    t->Next();
    ASSERT_TRUE(t->ReadRecord());
    EXPECT_TRUE(t->GetFieldNull(0));
    EXPECT_EQ(t->GetFieldValue(1).ValueType, vtDate);
    EXPECT_EQ(t->GetFieldValue(1).AsText(), "2018-03-19");
    EXPECT_EQ(t->GetFieldValue(2).AsText(), "false");
    EXPECT_EQ(t->GetFieldValue(3).AsText(), "2.5");
    t->Next();
    ASSERT_TRUE(t->ReadRecord());
    EXPECT_EQ(t->GetFieldValue(0).AsText(), "tool");
}

TEST_F(DBFValueTest, CutValuesAreCountedPerColumn) {
    TTableMembers m;
    m.Add("A", "CHAR", 3).Add("B", "CHAR", 3);
    auto t = Create(dfdBaseIII, "CUT", m);
    t->InsertRecord({Text("abcd"), Text("ab")});
    // abcd and abcdef are both cut in A, while ab and abc fit B, so column 0 counts two and column
    // 1 none.
    t->InsertRecord({Text("abcdef"), Text("abc")});
    ASSERT_EQ(t->CutValueCounts().size(), 2u);
    EXPECT_EQ(t->CutValueCounts()[0], 2);
    EXPECT_EQ(t->CutValueCounts()[1], 0);
}

TEST_F(DBFValueTest, MultiByteTextIsCutBetweenCharacters) {
    // Code page 936 stores these characters in two bytes each.
    SetDbfCodePage(936);
    TTableMembers m;
    m.Add("C", "CHAR", 5);
    auto t = Create(dfdBaseIII, "GB", m);
    t->InsertRecord({Text("中文字")}); // two bytes per character: 5 bytes hold two
    // The field starts after the deletion-flag byte; two characters take four bytes and the fifth
    // is padding, not half of the third character.
    EXPECT_EQ(t->RecordBuffer().substr(1, 5), "\xD6\xD0\xCE\xC4 ");
    EXPECT_EQ(t->GetFieldValue(0).AsText(), "中文");
    EXPECT_EQ(t->CutValueCounts()[0], 1);
}

TEST_F(DBFValueTest, DBaseVIIBinaryEncodings) {
    EXPECT_EQ(Stored(dfdBaseVII, "INTEGER", -1, -1, Int(0)), Bytes({0, 0, 0, 0}));
    EXPECT_EQ(Stored(dfdBaseVII, "INTEGER", -1, -1, Int(1)), Bytes({0x80, 0, 0, 1}));
    EXPECT_EQ(Stored(dfdBaseVII, "INTEGER", -1, -1, Int(-1)), Bytes({0x7F, 0xFF, 0xFF, 0xFF}));
    // Null and 0 store the same four zero bytes, so a null reads back as 0, as the second record
    // below shows.
    EXPECT_EQ(Stored(dfdBaseVII, "INTEGER", -1, -1, Null()), Bytes({0, 0, 0, 0}));
    // The lowest 32-bit value is refused.
    EXPECT_EQ(ErrorOf([&] { Stored(dfdBaseVII, "INTEGER", -1, -1, Int(INT32_MIN)); }),
              "Integer value $80000000 not allowed");
    EXPECT_EQ(Stored(dfdBaseVII, "DOUBLE", -1, -1, Float(1.0)), Bytes({0xBF, 0xF0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Stored(dfdBaseVII, "DOUBLE", -1, -1, Float(-1.0)),
              Bytes({0x40, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Stored(dfdBaseVII, "DOUBLE", -1, -1, Null()), std::string(8, '\0'));
    EXPECT_EQ(Stored(dfdBaseVII, "TIMESTAMP", -1, -1, Null()), std::string(8, '\0'));

    TTableMembers m;
    m.Add("I", "INTEGER").Add("O", "DOUBLE").Add("TS", "TIMESTAMP").Add("ID", "AUTOINC");
    auto t = Create(dfdBaseVII, "B7", m);
    // Row 1 passes a null AUTOINC, row 2 a value and row 3 a null; the counter numbers them 1, 2
    // and 3 all the same.
    t->InsertRecord({Int(-123456), Float(-2.75), Text("2018-03-19 14:30:05"), Null()});
    EXPECT_EQ(t->GetFieldValue(3).IntValue, 1); // the generated number is handed back
    t->InsertRecord({Null(), Null(), Null(), Int(99)});
    t->InsertRecord({Int(5), Float(0), Text("0001-01-01"), Null()});
    t->Close();
    // The next counter value lives in the descriptor on disk.
    std::string bytes = File("B7.DBF");
    // Reads four bytes at 68 + 3 * 48 + 42 = 254; three rows used 1 to 3, so the stored next value
    // is 4.
    EXPECT_EQ(bytes.substr(68 + 3 * 48 + 42, 4), Bytes({4, 0, 0, 0}));

    t = OpenDBFTable(Dir, "B7");
    t->First();
    ASSERT_TRUE(t->ReadRecord());
    EXPECT_EQ(t->GetFieldValue(0).IntValue, -123456);
    EXPECT_EQ(t->GetFieldValue(1).FloatValue, -2.75);
    EXPECT_EQ(t->GetFieldValue(2).AsText(), "2018-03-19 14:30:05");
    EXPECT_EQ(t->GetFieldValue(3).IntValue, 1);
    t->Next();
    ASSERT_TRUE(t->ReadRecord());
    EXPECT_FALSE(t->GetFieldNull(0)); // I, O and + are never null
    EXPECT_EQ(t->GetFieldValue(0).IntValue, 0);
    EXPECT_EQ(t->GetFieldValue(1).FloatValue, 0.0);
    EXPECT_TRUE(t->GetFieldNull(2));
    EXPECT_EQ(t->GetFieldValue(3).IntValue, 2); // a given value does not override the counter
    t->Next();
    ASSERT_TRUE(t->ReadRecord());
    // Day 1 of the timestamp scale: 86400000 ms as a big-endian double.
    EXPECT_EQ(t->RecordBuffer().substr(t->Field(2).Offset, 8), Bytes({0x41, 0x94, 0x99, 0x70, 0, 0, 0, 0}));
    EXPECT_EQ(t->GetFieldValue(2).AsText(), "0001-01-01 00:00:00");
    // Editing leaves the autoincrement value alone.
    t->EditRecord({Int(6), Float(1), Null(), Int(500)});
    // The edit passes 500 for ID, but ID keeps its number 3.
    EXPECT_EQ(t->GetFieldValue(3).IntValue, 3);
    EXPECT_EQ(t->GetFieldValue(0).IntValue, 6);
}

TEST_F(DBFValueTest, VisualFoxProEncodings) {
    EXPECT_EQ(Stored(dfVisualFoxPro, "DATETIME", -1, -1, Text("2018-03-19 14:30:00")),
              Bytes({0x55, 0x82, 0x25, 0x00, 0x40, 0x82, 0x1C, 0x03}))
        << "day 2458197, 52200000 ms";
    // Currency stores a count of ten-thousandths, as CurrencyTextArrivesExactly shows with -7
    // stored as -70000.
    EXPECT_EQ(Stored(dfVisualFoxPro, "CURRENCY", -1, -1, Float(1.5)), Bytes({0x98, 0x3A, 0, 0, 0, 0, 0, 0}));
    // -0.00005 is half a unit and rounds away from zero to one unit below zero, not to 0.
    EXPECT_EQ(Stored(dfVisualFoxPro, "CURRENCY", -1, -1, Text("-0.00005")),
              Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Stored(dfVisualFoxPro, "DOUBLE", -1, -1, Float(1.0)), Bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    EXPECT_EQ(Stored(dfVisualFoxPro, "INTEGER", -1, -1, Int(-2)), Bytes({0xFE, 0xFF, 0xFF, 0xFF}));

    TTableMembers m;
    // VARCHAR and VARBINARY get a has-length bit, nullable columns a null bit, and NN is marked
    // not null.
    m.Add("V", "VARCHAR", 10)
        .Add("N", "INTEGER")
        .Add("NN", "INTEGER", -1, -1, true)
        .Add("Q", "VARBINARY", 4)
        .Add("ID", "AUTOINC");
    auto t = Create(dfVisualFoxPro, "VFP", m);
    // Bits: V has-length 1, V null 2, N null 3, Q has-length 4, Q null 5.
    EXPECT_EQ(t->DescribeField(0).HasLengthBit, 1);
    EXPECT_EQ(t->DescribeField(0).NullBit, 2);
    EXPECT_EQ(t->DescribeField(1).NullBit, 3);
    EXPECT_EQ(t->DescribeField(2).NullBit, 0);
    EXPECT_EQ(t->DescribeField(3).HasLengthBit, 4);
    EXPECT_EQ(t->DescribeField(4).DbfType, dbfAutoincrement);
    // Field 5 is the hidden flags field; five bits fit its one byte.
    EXPECT_EQ(t->Field(5).Length, 1);
    // Reads that byte from the last inserted record; bit n of DescribeField is mask 1 << (n - 1),
    // so bit 1 is 0x01 and bit 5 is 0x10.
    auto flags = [&] { return static_cast<uint8_t>(t->RecordBuffer()[t->Field(5).Offset]); };

    t->InsertRecord({Text("abc"), Null(), Int(7), TVirtualValue::Blob(std::string("\x01\x02", 2))});
    // abc is shorter than 10, so the last byte of V holds its length 3 and the has-length bit is
    // set.
    EXPECT_EQ(t->RecordBuffer().substr(t->Field(0).Offset, 10), "abc      \x03");
    // Two of Q's four bytes are used, so its last byte holds 2.
    EXPECT_EQ(t->RecordBuffer().substr(t->Field(3).Offset, 4), Bytes({1, 2, 0, 2}));
    // Row 1 sets V has-length 0x01, N null 0x04 and Q has-length 0x08.
    EXPECT_EQ(flags(), 0x01 | 0x04 | 0x08);
    EXPECT_EQ(t->GetFieldValue(4).IntValue, 1);
    t->InsertRecord({Text("abcdefghij"), Int(5), Int(8), TVirtualValue::Blob("wxyz")});
    EXPECT_EQ(t->RecordBuffer().substr(t->Field(0).Offset, 10), "abcdefghij");
    // Full-length V and Q and no nulls leave no bit set.
    EXPECT_EQ(flags(), 0x00);
    t->InsertRecord({Null(), Null(), Null(), Null()});
    // All null sets both bits of V, N's null bit and both bits of Q; NN has no bit, so its null
    // stores 0.
    EXPECT_EQ(flags(), 0x01 | 0x02 | 0x04 | 0x08 | 0x10);
    t->Close();

    t = OpenDBFTable(Dir, "VFP");
    t->First();
    ASSERT_TRUE(t->ReadRecord());
    EXPECT_EQ(t->GetFieldValue(0).AsText(), "abc");
    EXPECT_TRUE(t->GetFieldNull(1));
    EXPECT_EQ(t->GetFieldValue(2).IntValue, 7);
    EXPECT_EQ(t->GetFieldValue(3).Text, std::string("\x01\x02", 2));
    t->Next();
    ASSERT_TRUE(t->ReadRecord());
    EXPECT_EQ(t->GetFieldValue(0).AsText(), "abcdefghij");
    EXPECT_EQ(t->GetFieldValue(1).IntValue, 5);
    EXPECT_EQ(t->GetFieldValue(4).IntValue, 2);
    t->Next();
    ASSERT_TRUE(t->ReadRecord());
    EXPECT_FALSE(t->GetFieldNull(0)); // V never reports null
    EXPECT_EQ(t->GetFieldValue(0).AsText(), "");
    EXPECT_FALSE(t->GetFieldNull(2)); // not nullable: no null bit
    EXPECT_EQ(t->GetFieldValue(2).IntValue, 0);
}

// Currency text is scaled digit by digit: the limits and values beyond a
// double's 15 digits arrive exactly, the fifth decimal rounds half away from
// zero, and what does not fit 64 bits is refused.
TEST_F(DBFValueTest, CurrencyTextArrivesExactly) {
    // Each case pairs an input with the stored 64-bit count of ten-thousandths.
    struct Case {
        TVirtualValue Value;
        int64_t Scaled;
    } cases[] = {
        {Text("922337203685477.5807"), INT64_MAX},
        {Text("-922337203685477.5808"), INT64_MIN},
        {Text("123456789012.3457"), 1234567890123457},
        {Text(" +0.00015 "), 2},
        {Text("-2.00005"), -20001},
        {Text("1.5e3"), 15000000},
        {Text("25E-4"), 25},
        {Text("0"), 0},
        {Int(-7), -70000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value.AsText());
        std::string bytes = Stored(dfVisualFoxPro, "CURRENCY", -1, -1, c.Value);
        int64_t stored = 0;
        // Reads the eight stored bytes back as an int64 to compare with the scaled value.
        std::memcpy(&stored, bytes.data(), 8);
        EXPECT_EQ(stored, c.Scaled);
    }
    // One unit above INT64_MAX and -1e20 both overflow 64 bits.
    for (const char* text : {"922337203685477.5808", "-1e20"}) {
        SCOPED_TRACE(text);
        EXPECT_NE(
            ErrorOf([&] { Stored(dfVisualFoxPro, "CURRENCY", -1, -1, Text(text)); }).find("does not fit"),
            std::string::npos);
    }
    // A second decimal point makes the text refused.
    EXPECT_EQ(ErrorOf([&] { Stored(dfVisualFoxPro, "CURRENCY", -1, -1, Text("1.2.3")); }),
              "'1.2.3' is not a valid number");
}

TEST_F(DBFValueTest, VisualFoxProDateTimeReadsBack) {
    TTableMembers m;
    m.Add("T", "DATETIME").Add("Y", "CURRENCY");
    auto t = Create(dfVisualFoxPro, "TT", m);
    // 1899-12-30 is stored as day 2415019 and reads back unchanged, and 12.3456 keeps all four
    // decimals.
    t->InsertRecord({Text("1899-12-30 00:00:00"), Text("12.3456")});
    t->InsertRecord({Text("2018-03-19 14:30:00.700"), Float(-0.5)});
    t->First();
    ASSERT_TRUE(t->ReadRecord());
    EXPECT_EQ(t->RecordBuffer().substr(t->Field(0).Offset, 4),
              Bytes({0xAB, 0xD9, 0x24, 0x00})); // day 2415019
    EXPECT_EQ(t->GetFieldValue(0).AsText(), "1899-12-30 00:00:00");
    EXPECT_EQ(t->GetFieldValue(1).AsText(), "12.3456");
    t->Next();
    ASSERT_TRUE(t->ReadRecord());
    EXPECT_EQ(t->GetFieldValue(0).AsText(), "2018-03-19 14:30:01"); // whole seconds
    EXPECT_EQ(t->GetFieldValue(1).AsText(), "-0.5");
}

TEST_F(DBFValueTest, MemoReferences) {
    TTableMembers m;
    m.Add("M", "MEMO");
    auto h = Create(dfHiPerSix, "H6", m);
    h->InsertRecord({Text("Hello")});
    EXPECT_EQ(h->RecordBuffer().substr(1, 10), Bytes({1, 0, 5, 0, 0, 0, 8, 0, 0, 0}));
    h->InsertRecord({Null()});
    // A null memo leaves the ten bytes blank and reads back null.
    EXPECT_EQ(h->RecordBuffer().substr(1, 10), std::string(10, ' '));
    EXPECT_TRUE(h->GetFieldNull(0));

    auto v = Create(dfVisualFoxPro, "VM", m);
    v->InsertRecord({Text("Hello")});
    // Visual FoxPro's memo reference takes four bytes.
    EXPECT_EQ(v->RecordBuffer().substr(1, 4), Bytes({8, 0, 0, 0}));

    auto d = Create(dfdBaseIII, "D3", m);
    d->InsertRecord({Text("Hello")});
    // dBase III writes the block number as right-aligned digits in ten bytes; this first memo goes
    // to block 1.
    EXPECT_EQ(d->RecordBuffer().substr(1, 10), "         1");
    // Binary data is taken as a memo, while an integer is refused with its value type in the
    // message.
    d->InsertRecord({TVirtualValue::Blob(std::string("\0\x01", 2))});
    EXPECT_EQ(ErrorOf([&] { d->InsertRecord({Int(3)}); }), "Unknown ValueType 1");
}

TEST_F(DBFValueTest, UnchangedMemoIsNotWrittenAgain) {
    TTableMembers m;
    m.Add("ID", "NUMERIC", 5).Add("M", "MEMO");
    auto t = Create(dfdBaseIV, "MU", m);
    t->InsertRecord({Int(1), Text("same text")});
    t->Commit();
    // The next free memo block after the first memo is written.
    uint32_t next = t->Memo()->NextBlock();
    t->First();
    t->EditRecord({Int(2), Text("same text")});
    // The same text takes no new block.
    EXPECT_EQ(t->Memo()->NextBlock(), next);
    t->EditRecord({Int(2), Text("other text")});
    // Different text takes exactly one new block.
    EXPECT_EQ(t->Memo()->NextBlock(), next + 1);
    EXPECT_EQ(t->GetFieldValue(1).AsText(), "other text");
    // A null clears the memo.
    t->EditRecord({Int(2), Null()});
    EXPECT_TRUE(t->GetFieldNull(1));
}

} // namespace

// A refused value names its table, column and record beside the message,
// on insert and on edit, in the base codecs and the flavour ones.
TEST_F(DBFValueTest, RefusedValuesCarryTheirPlace) {
    // Each case pairs a format and type with a value its codec refuses and the exact message.
    struct Case {
        TDBFFormat Format;
        const char* Type;
        TVirtualValue Bad;
        const char* Message;
    } cases[] = {
        {dfdBaseIII, "NUMERIC", Text("abc"), "'abc' is not a valid number for field AMOUNT"},
        {dfdBaseIV, "DATE", Text("19.03.2018"), "Invalid date value '19.03.2018' for field AMOUNT"},
        {dfdBaseVII, "INTEGER", Int(INT32_MIN), "Integer value $80000000 not allowed"},
        {dfVisualFoxPro, "INTEGER", Int(5000000000),
         "Value 5000000000 does not fit field AMOUNT (32-bit integer)"},
    };
    // n gives each case a table of its own.
    int n = 0;
    for (const Case& c : cases) {
        TTableMembers m;
        m.Add("NAME", "CHAR", 5).Add("AMOUNT", c.Type);
        std::string name = "E" + std::to_string(n++);
        auto t = Create(c.Format, name, m);
        // Two valid rows come first, so a failing insert is record 3.
        t->InsertRecord({Text("a"), Null()});
        t->InsertRecord({Text("b"), Null()});
        // check requires fn to throw EDBFError carrying the file path, field name and record
        // number beside the message.
        auto check = [&](const std::function<void()>& fn, int64_t recordNo) {
            try {
                fn();
                ADD_FAILURE() << c.Type << ": no failure";
            } catch (const EDBFError& e) {
                EXPECT_EQ(std::string(e.what()), c.Message);
                EXPECT_EQ(e.FileName, Path(name + ".DBF"));
                EXPECT_EQ(e.FieldName, "AMOUNT");
                EXPECT_EQ(e.RecordNo, recordNo);
            }
        };
        check([&] { t->InsertRecord({Text("c"), c.Bad}); }, 3);
        // SetRecno(0) selects the first record, which the error reports as record 1: SetRecno
        // counts from 0, RecordNo from 1.
        t->SetRecno(0);
        check([&] { t->EditRecord({Text("d"), c.Bad}); }, 1);
    }
}
