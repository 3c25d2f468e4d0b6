// Header and descriptor layouts, flavour detection, code page and names.
#include "DBFTestUtil.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// Checks the bytes that creating a table and inserting rows put into the .DBF and its memo file,
// and what reopening that table reads back. Each test fills a TTableMembers column list and makes
// a table of one flavour in the fixture's Dir through Create. It then reads the raw file with File
// or reopens it with OpenDBFTable. Some tests patch bytes with WriteFileBytes to imitate files
// that other writers produce, such as old version bytes, a zero language driver or a dBase VII
// field-properties block. The code page chosen with SetDbfCodePage decides writing, and also
// reading for tables whose language-driver byte is zero.
class DBFLayoutTest : public DbfTest {};

TEST_F(DBFLayoutTest, WorkedDBaseVIIExampleIsByteExact) {
    TTableMembers m;
    m.Add("NAME", "CHAR", 10)
        .Add("AMOUNT", "NUMERIC", 10, 2)
        .Add("BORN", "DATE")
        .Add("ACTIVE", "LOGICAL")
        .Add("NOTES", "MEMO");
    // Create returns the table already open; the bytes are inspected only after Close, once the
    // table has written both files.
    auto t = Create(dfdBaseVII, "T", m);
    t->InsertRecord(
        {Text("Smith"), Float(12.5), Text("2018-03-19"), TVirtualValue::Boolean(true), Text("Hello")});
    t->Close();

    std::string dbf = File("T.DBF");
    // 350 = 68 header bytes + 5 descriptors of 48 bytes (308) + the 0x0D terminator (309) + one
    // 40-byte record (349) + the closing 0x1A.
    ASSERT_EQ(dbf.size(), 350u);
    // Bytes 8-9 hold 0x0135 = 309, the data offset, and bytes 10-11 hold 0x28 = 40, the record
    // length: one deletion-flag byte plus 10 + 10 + 8 + 1 + 10 field bytes. 0x8C is the dBase VII
    // with-memo version byte listed in VersionBytesAndDetectionPerFlavour.
    std::string header = Bytes({0x8C, 0x76, 0x03, 0x13, 1, 0, 0, 0, 0x35, 0x01, 0x28, 0x00});
    // The 17 zeros bring the offset to 29, where the language driver sits; 0x57 is the id that the
    // table in LanguageDriverRecordsTheCodePage pairs with code page 1252.
    header += std::string(17, '\0') + Bytes({0x57}) + std::string(2, '\0');
    header += "DBWINUS0" + std::string(24, '\0') + std::string(4, '\0');
    EXPECT_EQ(dbf.substr(0, 68), header);
    const char* names[] = {"NAME", "AMOUNT", "BORN", "ACTIVE", "NOTES"};
    std::string types[] = {Bytes({'C', 10, 0}), Bytes({'N', 10, 2}), Bytes({'D', 8, 0}), Bytes({'L', 1, 0}),
                           Bytes({'M', 10, 0})};
    // Each dBase VII descriptor is 48 bytes: the name zero-padded to 32 bytes, then the type
    // letter, length and decimals, then 13 zero bytes. MEMO is stored with length 10, DATE with 8
    // and LOGICAL with 1.
    for (int i = 0; i < 5; ++i) {
        std::string d = std::string(names[i]);
        d.resize(32, '\0');
        d += types[i] + std::string(13, '\0');
        EXPECT_EQ(dbf.substr(68 + 48 * i, 48), d) << names[i];
    }
    EXPECT_EQ(dbf[308], '\x0D');
    // The record starts with a blank deletion flag. NAME follows, left-aligned in 10 bytes, then
    // AMOUNT right-aligned in 10 with 2 decimals, the date as YYYYMMDD, 'T' for true, and the memo
    // block number 1 right-aligned in 10 bytes.
    EXPECT_EQ(dbf.substr(309, 40), " Smith           12.520180319T         1");
    EXPECT_EQ(dbf[349], '\x1A');

    std::string dbt = File("T.DBT");
    // Two 1024-byte blocks: block 0 is the memo header and block 1 holds the single value.
    ASSERT_EQ(dbt.size(), 2048u);
    std::string block0(1024, '\0');
    // The next free block is 2, little-endian. Byte 8 holds the first letter of the table name,
    // and bytes 20-21 hold the block size 0x0400 = 1024, little-endian.
    block0.replace(0, 4, Bytes({2, 0, 0, 0}));
    block0[8] = 'T';
    block0.replace(16, 6, Bytes({0, 0, 2, 1, 0, 4}));
    EXPECT_EQ(dbt.substr(0, 1024), block0);
    // A value block starts with FF FF 08 00, then a little-endian length of 13 that counts the 8
    // header bytes plus the 5 text bytes, and is zero-padded to the block size.
    std::string block1 = Bytes({0xFF, 0xFF, 0x08, 0x00, 0x0D, 0, 0, 0}) + "Hello";
    block1.resize(1024, '\0');
    EXPECT_EQ(dbt.substr(1024), block1);
}

TEST_F(DBFLayoutTest, DataOffsetsAndFreshFiles) {
    struct Case {
        TDBFFormat Format;
        TTableMembers Members;
        int DataOffset;
        int Fields;
    };
    TTableMembers one, three, nullable;
    one.Add("A", "CHAR", 10);
    three.Add("A", "CHAR", 10).Add("B", "NUMERIC", 5).Add("C", "DATE");
    nullable.Add("A", "CHAR", 10).Add("B", "INTEGER");
    // Worked offsets: dBase VII with one field is 68 + 48 + 1 = 117. dBase III with three fields
    // is 32 + 3 * 32 + 1 = 129. Visual FoxPro is 32 + 3 * 32 + 1 + 264 = 393, because the two
    // nullable columns gain a third, hidden field. FoxPro 2 is 32 + 32 + 1 + 264.
    Case cases[] = {{dfdBaseVII, one, 117, 1},
                    {dfdBaseIII, three, 129, 3},
                    {dfVisualFoxPro, nullable, 393, 3},
                    {dfFoxPro2, one, 32 + 32 + 265, 1}};
    int n = 0;
    for (auto& c : cases) {
        std::string name = "T" + std::to_string(n++);
        auto t = Create(c.Format, name, c.Members);
        EXPECT_EQ(t->DataOffset(), c.DataOffset) << name;
        EXPECT_EQ(t->FieldCount(), c.Fields) << name;
        t->Close();
        std::string bytes = File(name + ".DBF");
        // A fresh file is only the header area followed by the single 0x1A end byte.
        ASSERT_EQ(bytes.size(), static_cast<size_t>(c.DataOffset) + 1) << name;
        EXPECT_EQ(bytes.back(), '\x1A');
        // The two FoxPro flavours keep 264 bytes after the 0x0D terminator, so the terminator sits
        // that far before the data offset; for FoxPro 2 that gives 329 - 264 - 1 = 64.
        EXPECT_EQ(bytes[c.DataOffset - (c.Format == dfFoxPro2 || c.Format == dfVisualFoxPro ? 264 : 0) - 1],
                  '\x0D');
    }
    // T2 is the Visual FoxPro case. Its nullable columns add a hidden _NullFlags field of type '0'
    // and length 1 as field index 2.
    auto vfp = OpenDBFTable(Dir, "T2");
    EXPECT_EQ(vfp->GetFieldName(2), "_NullFlags");
    EXPECT_EQ(vfp->Field(2).Type, '0');
    EXPECT_EQ(vfp->Field(2).Length, 1);
    EXPECT_EQ(vfp->GetFieldFlags(2), 0x05);
    EXPECT_EQ(vfp->GetFieldFlags(1), 0x02 | 0x04); // nullable, binary integer
    EXPECT_TRUE(vfp->DescribeField(2).Hidden);
}

TEST_F(DBFLayoutTest, VersionBytesAndDetectionPerFlavour) {
    struct Case {
        TDBFFormat Format;
        int Plain, WithMemo;
        TDBFFormat Detected;
        const char* MemoExt;
    } cases[] = {
        {dfdBaseIII, 0x03, 0x83, dfdBaseIII, ".DBT"}, {dfdBaseIV, 0x03, 0x8B, dfdBaseV, ".DBT"},
        {dfdBaseV, 0x03, 0x8B, dfdBaseV, ".DBT"},     {dfdBaseVII, 0x04, 0x8C, dfdBaseVII, ".DBT"},
        {dfFoxPro2, 0x03, 0xF5, dfFoxPro2, ".FPT"},   {dfVisualFoxPro, 0x30, 0x30, dfVisualFoxPro, ".FPT"},
        {dfHiPerSix, 0x03, 0xE5, dfHiPerSix, ".SMT"},
    };
    // Each flavour gets one table without and one with a memo column. The version byte differs
    // between the two, except for Visual FoxPro, which writes 0x30 both times.
    for (auto& c : cases) {
        std::string fmt = DBFFormatName(c.Format);
        TTableMembers plain, memo;
        plain.Add("A", "CHAR", 5);
        memo.Add("A", "CHAR", 5).Add("M", "MEMO");
        Create(c.Format, "P" + fmt, plain)->Close();
        Create(c.Format, "M" + fmt, memo)->Close();
        std::string p = File("P" + fmt + ".DBF"), mm = File("M" + fmt + ".DBF");
        EXPECT_EQ(static_cast<uint8_t>(p[0]), c.Plain) << fmt;
        EXPECT_EQ(static_cast<uint8_t>(mm[0]), c.WithMemo) << fmt;
        EXPECT_EQ(static_cast<uint8_t>(mm[1]), c.Format == dfVisualFoxPro ? 18 : 118) << fmt;
        bool fox = c.Format == dfFoxPro2 || c.Format == dfVisualFoxPro;
        // Byte 28 is 0x02 only for the two FoxPro flavours when the table has a memo column.
        EXPECT_EQ(static_cast<uint8_t>(mm[28]), fox ? 0x02 : 0) << fmt;
        EXPECT_TRUE(DbfFileExists(Path("M" + fmt + c.MemoExt))) << fmt;
        // dBase IV is detected as dBase V because both write 0x03 and 0x8B, so the version byte
        // cannot tell them apart.
        EXPECT_EQ(DetectDBFFormat(Path("M" + fmt + ".DBF"), dfdBaseIII), c.Detected) << fmt;

        // Reopen, insert a memo value, close and reopen again: this proves each flavour's memo
        // file (.DBT, .FPT or .SMT) round-trips through OpenDBFTable.
        auto t = OpenDBFTable(Dir, "M" + fmt);
        EXPECT_TRUE(t->HasMemo()) << fmt;
        ASSERT_NE(t->Memo(), nullptr) << fmt;
        t->InsertRecord({Text("x"), Text("memo text")});
        t->Close();
        t = OpenDBFTable(Dir, "M" + fmt);
        t->First();
        ASSERT_TRUE(t->ReadRecord());
        EXPECT_EQ(t->GetFieldValue(1).AsText(), "memo text") << fmt;
    }
    // A file that does not exist gives back the fallback format passed as the second argument.
    EXPECT_EQ(DetectDBFFormat(Path("missing.DBF"), dfFoxPro2), dfFoxPro2);

    // Tables that older versions wrote with a byte of their own still open
    // as their flavour, whatever flavour the connection has.
    for (auto [byte, format] : {std::pair{0x75, dfFoxPro2}, std::pair{0x65, dfHiPerSix}}) {
        std::string name = "Old" + DBFFormatName(format);
        TTableMembers plain;
        plain.Add("A", "CHAR", 5);
        Create(format, name, plain)->Close();
        std::string bytes = File(name + ".DBF");
        bytes[0] = static_cast<char>(byte);
        WriteFileBytes(Path(name + ".DBF"), bytes);
        // The fallback here is dfdBaseIII, so getting FoxPro 2 or HiPer-Six back shows the patched
        // byte alone chose the flavour.
        EXPECT_EQ(DetectDBFFormat(Path(name + ".DBF"), dfdBaseIII), format) << byte;
    }
}

TEST_F(DBFLayoutTest, ColumnDescriptions) {
    struct Col {
        const char* Type;
        int Length, Scale;
        int DbfType;
        TDBFDataKind Kind;
        int DescLength;
    };
    // Creates columns F0, F1, and so on from the list, reopens the table and compares each
    // DescribeField. A Length or Scale of -1 leaves that part unset, and the fixed-size types then
    // report a described length of 0.
    auto check = [&](TDBFFormat format, std::vector<Col> cols) {
        TTableMembers m;
        for (size_t i = 0; i < cols.size(); ++i)
            m.Add("F" + std::to_string(i), cols[i].Type, cols[i].Length, cols[i].Scale);
        std::string name = "D" + DBFFormatName(format);
        Create(format, name, m)->Close();
        auto t = OpenDBFTable(Dir, name);
        for (size_t i = 0; i < cols.size(); ++i) {
            TVirtualFieldDesc d = t->DescribeField(static_cast<int>(i));
            EXPECT_EQ(d.DbfType, cols[i].DbfType) << name << " " << cols[i].Type;
            EXPECT_EQ(d.DataKind, cols[i].Kind) << name << " " << cols[i].Type;
            EXPECT_EQ(d.Length, cols[i].DescLength) << name << " " << cols[i].Type;
        }
    };
    // NUMERIC is reported as Int64 when its scale is 0 and as Double when it has decimals. FLOAT
    // is written as a Numeric field.
    check(dfdBaseVII, {{"CHAR", 5, -1, dbfChar, dkFixedText, 5},
                       {"NUMERIC", 8, 2, dbfNumeric, dkDouble, 8},
                       {"NUMERIC", 8, 0, dbfNumeric, dkInt64, 8},
                       {"FLOAT", 8, 1, dbfNumeric, dkDouble, 8},
                       {"AUTOINC", -1, -1, dbfAutoincrement, dkInt32, 0},
                       {"INTEGER", -1, -1, dbfInteger, dkInt32, 0},
                       {"DOUBLE", -1, -1, dbfDouble, dkDouble, 0},
                       {"TIMESTAMP", -1, -1, dbfTime, dkDateTime, 0},
                       {"BINARY", -1, -1, dbfBlob, dkBlob, 0},
                       {"GENERAL", -1, -1, dbfBlob, dkBlob, 0},
                       {"MEMO", -1, -1, dbfMemo, dkMemo, 0},
                       {"DATE", -1, -1, dbfDate, dkDate, 0},
                       {"LOGICAL", -1, -1, dbfLogical, dkBoolean, 0}});
    // VARBINARY and BLOB are both described as dbfBlob; VARBINARY keeps its length of 6.
    check(dfVisualFoxPro, {{"VARCHAR", 5, -1, dbfVarChar, dkVarText, 5},
                           {"AUTOINC", -1, -1, dbfAutoincrement, dkInt32, 0},
                           {"INTEGER", -1, -1, dbfInteger, dkInt32, 0},
                           {"DOUBLE", -1, -1, dbfDouble, dkDouble, 0},
                           {"CURRENCY", -1, -1, dbfCurrency, dkCurrency, 0},
                           {"DATETIME", -1, -1, dbfTime, dkDateTime, 0},
                           {"VARBINARY", 6, -1, dbfBlob, dkBlob, 6},
                           {"BLOB", -1, -1, dbfBlob, dkBlob, 0},
                           {"GENERAL", -1, -1, dbfBlob, dkBlob, 0}});
    auto v = OpenDBFTable(Dir, "DdfVisualFoxPro");
    // The last field of the Visual FoxPro table is the hidden null-flags column, which is
    // described as VarBinary.
    TVirtualFieldDesc nf = v->DescribeField(v->FieldCount() - 1);
    EXPECT_EQ(nf.DbfType, dbfVarBinary);
    EXPECT_TRUE(nf.Hidden);
    // Field 1 is the AUTOINC column, which is required; field 2, the INTEGER column, is not.
    EXPECT_TRUE(v->DescribeField(1).IsAutoIncrement);
    EXPECT_TRUE(v->DescribeField(1).Required);
    EXPECT_FALSE(v->DescribeField(2).Required);
    EXPECT_EQ(DbfTypeName(dbfNumeric), "Numeric");
    EXPECT_EQ(ErrorOf([] { DbfTypeName(42); }), "Unknown dbfType 42");
}

TEST_F(DBFLayoutTest, FieldNamesAreCutAndMadeUnique) {
    TTableMembers m;
    m.Add("CUSTOMERNAME1", "CHAR", 5).Add("CUSTOMERNAME2", "CHAR", 5).Add("short", "CHAR", 5);
    auto t = Create(dfdBaseIII, "N", m);
    // dBase III cuts names to 10 characters. The second name would also be "CUSTOMERNA", so its
    // last two characters are replaced by "_1" to keep names unique.
    EXPECT_EQ(t->GetFieldName(0), "CUSTOMERNA");
    EXPECT_EQ(t->GetFieldName(1), "CUSTOMER_1");
    EXPECT_EQ(t->GetFieldName(2), "short");
    // Lookup by name ignores case, and an unknown name gives -1 rather than an error.
    EXPECT_EQ(t->GetFieldNo("SHORT"), 2);
    EXPECT_EQ(t->GetFieldNo("nothing"), -1);
    t->Close();
    std::string bytes = File("N.DBF");
    // The first descriptor starts at offset 32, with the name zero-padded in its 11-byte slot.
    EXPECT_EQ(bytes.substr(32, 11), std::string("CUSTOMERNA") + '\0');

    TTableMembers seven;
    seven.Add("A_TWENTY_CHARACTERS_", "CHAR", 5)
        .Add(std::string(40, 'X'), "CHAR", 5)
        .Add(std::string(35, 'X'), "CHAR", 5);
    // dBase VII keeps up to 31 characters. The 40 X's are cut to 31, and the 35 X's would cut to
    // the same name, so they become 29 X's plus "_1". Reopening checks that the names survive on
    // disk.
    auto t7 = Create(dfdBaseVII, "N7", seven);
    t7->Close();
    t7 = OpenDBFTable(Dir, "N7");
    EXPECT_EQ(t7->GetFieldName(0), "A_TWENTY_CHARACTERS_");
    EXPECT_EQ(t7->GetFieldName(1), std::string(31, 'X'));
    EXPECT_EQ(t7->GetFieldName(2), std::string(29, 'X') + "_1");
}

TEST_F(DBFLayoutTest, CreateRejectsBadColumns) {
    struct Case {
        TDBFFormat Format;
        const char* Type;
        int Length;
        const char* Message;
    } cases[] = {
        {dfdBaseIII, "CHAR", -1, "Unknown field length for field A type CHAR"},
        {dfdBaseIII, "STRING", 5, "Unknown field type STRING"},
        {dfdBaseVII, "VARCHAR", 5, "Feild type V not allowed for table type dfdBaseVII"},
        {dfdBaseVII, "CURRENCY", -1, "Feild type Y not allowed for table type dfdBaseVII"},
        {dfdBaseVII, "DATETIME", -1, "Feild type T not allowed for table type dfdBaseVII"},
        {dfdBaseVII, "BLOB", -1, "Feild type W not allowed for table type dfdBaseVII"},
        {dfdBaseIII, "INTEGER", -1, "Feild type I not allowed for table type dfdBaseIII"},
        {dfdBaseIII, "CHAR", 255, "Field A type C: length 255 is not allowed, the length must be 1 to 254"},
        {dfdBaseV, "NUMERIC", 33, "Field A type N: length 33 is not allowed, the length must be 1 to 32"},
        {dfVisualFoxPro, "MEMO", 10, "Field A type M: length 10 is not allowed, the length must be 4"},
        {dfVisualFoxPro, "PICTURE", 4, "Type P not implemented yet"},
    };
    // Every bad column must fail with its exact message, and no BAD.DBF may be left behind.
    for (auto& c : cases) {
        TTableMembers m;
        m.Add("A", c.Type, c.Length);
        std::string err = ErrorOf([&] { Create(c.Format, "BAD", m); });
        EXPECT_EQ(err, c.Message) << c.Type;
        EXPECT_FALSE(DbfFileExists(Path("BAD.DBF"))) << c.Type;
    }
    TTableMembers ok;
    // CHAR 254 is the largest length allowed, and NUMERIC with no length is given length 20 and 0
    // decimals.
    ok.Add("A", "CHAR", 254).Add("B", "NUMERIC");
    auto t = Create(dfdBaseIII, "OK", ok);
    EXPECT_EQ(t->Field(1).Length, 20);
    EXPECT_EQ(t->Field(1).Decimals, 0);
    t->Close();
    EXPECT_TRUE(OpenDBFTable(Dir, "OK")->Active());
}

TEST_F(DBFLayoutTest, LanguageDriverRecordsTheCodePage) {
    // The code page is set before Create, so the new table records 1251 and encodes its name and
    // text in it.
    SetDbfCodePage(1251);
    TTableMembers m;
    m.Add("ИМЯ", "CHAR", 10);
    auto t = Create(dfdBaseIII, "CYR", m);
    t->InsertRecord({Text("Привет")});
    t->Close();
    std::string bytes = File("CYR.DBF");
    // Byte 29 is the language driver, and 0xC9 is the id for 1251 in the table below.
    EXPECT_EQ(static_cast<uint8_t>(bytes[29]), 0xC9);
    EXPECT_EQ(bytes.substr(32, 3), "\xC8\xCC\xDF");                          // ИМЯ in 1251
    // The record starts after 32 header bytes, one 32-byte descriptor and the terminator; the
    // extra 1 skips the deletion flag.
    EXPECT_EQ(bytes.substr(32 + 32 + 1 + 1, 6), "\xCF\xF0\xE8\xE2\xE5\xF2"); // Привет

    // Reading goes by the recorded id, not by the process setting.
    SetDbfCodePage(1252);
    auto r = OpenDBFTable(Dir, "CYR");
    EXPECT_EQ(r->CodePage(), 1251);
    EXPECT_EQ(r->GetFieldName(0), "ИМЯ");
    r->First();
    ASSERT_TRUE(r->ReadRecord());
    EXPECT_EQ(r->GetFieldValue(0).AsText(), "Привет");
    r->Close();

    // Id 0 means: use the setting.
    bytes[29] = 0;
    WriteFileBytes(Path("CYR.DBF"), bytes);
    SetDbfCodePage(866);
    // With the id cleared, the table takes whatever code page is set when it is opened.
    EXPECT_EQ(OpenDBFTable(Dir, "CYR")->CodePage(), 866);

    struct {
        int CodePage, Id;
    } ids[] = {{1252, 0x57}, {437, 0x01},  {850, 0x02}, {852, 0x64}, {866, 0x65}, {1250, 0xC8}, {1251, 0xC9},
               {1253, 0xCB}, {1254, 0xCA}, {936, 0x7A}, {950, 0x78}, {932, 0x7B}, {949, 0x79}};
    // Each pair must map the same way in both directions.
    for (auto& i : ids) {
        EXPECT_EQ(LanguageDriverOfCodePage(i.CodePage), i.Id) << i.CodePage;
        EXPECT_EQ(CodePageOfLanguageDriver(static_cast<uint8_t>(i.Id)), i.CodePage) << i.CodePage;
    }
}

TEST_F(DBFLayoutTest, OpenTablesAreExclusive) {
    TTableMembers m;
    m.Add("A", "CHAR", 5).Add("M", "MEMO");
    auto t = Create(dfdBaseIII, "LOCK", m);
    // A second table object over the same files, while the first one still holds them.
    auto second = NewDBFTable(dfdBaseIII, Dir, "LOCK");
    EXPECT_EQ(ErrorOf([&] { second->Open(); }), "File " + Path("LOCK.DBF") + " is in use");
    EXPECT_FALSE(second->Active());
    // Creating over a table in use must not empty it either.
    EXPECT_EQ(ErrorOf([&] { second->CreateTable(Dir, "LOCK", m); }),
              "File " + Path("LOCK.DBF") + " is in use");
    t->Close();
    // Once the first table is closed, the same object opens without error.
    EXPECT_TRUE(second->Open());
}

TEST_F(DBFLayoutTest, DBaseVIIFieldPropertiesAreRead) {
    TTableMembers m;
    m.Add("NAME", "CHAR", 10).Add("QTY", "INTEGER");
    Create(dfdBaseVII, "PROPS", m)->Close();
    std::string bytes = File("PROPS.DBF");
    // 68 + 2 * 48 + 1 = 165, just past the descriptor terminator; the properties block is spliced
    // in here.
    int oldOffset = 68 + 2 * 48 + 1;
    // Block: 2 descriptors starting at offset 16; NAME required, QTY default "7".
    std::string block(16, '\0');
    // Byte 0 holds the entry count of 2, and byte 2 holds 16, where the first 15-byte entry
    // starts.
    block[0] = 2;
    block[2] = 16;
    // Builds one 15-byte entry with the 1-based field number at byte 2, the property type at byte
    // 4, and the data offset and length at bytes 11 and 13.
    auto entry = [](int field, int prop, int dataOffset, int dataLength) {
        std::string e(15, '\0');
        e[2] = static_cast<char>(field);
        e[4] = static_cast<char>(prop);
        e[5] = 2;
        e[11] = static_cast<char>(dataOffset);
        e[13] = static_cast<char>(dataLength);
        return e;
    };
    // QTY's data offset is 46 = 16 + 2 * 15, which points at the "7" placed right after the two
    // entries.
    block += entry(1, 1, 0, 0) + entry(2, 4, 46, 1) + "7";
    std::string rebuilt = bytes.substr(0, oldOffset) + block + bytes.substr(oldOffset);
    int newOffset = oldOffset + static_cast<int>(block.size());
    // The header's data offset becomes 165 + 16 + 30 + 1 = 212, little-endian, so records are
    // still found behind the inserted block.
    rebuilt[8] = static_cast<char>(newOffset & 0xFF);
    rebuilt[9] = static_cast<char>(newOffset >> 8);
    WriteFileBytes(Path("PROPS.DBF"), rebuilt);
    auto t = OpenDBFTable(Dir, "PROPS");
    EXPECT_TRUE(t->DescribeField(0).Required);
    EXPECT_EQ(t->DescribeField(1).DefaultValue, "7");
    t->Close();

    // 16 + 4 reaches the property-type byte of the first entry; the unknown type 9 makes the open
    // fail.
    rebuilt[oldOffset + 16 + 4] = 9;
    WriteFileBytes(Path("PROPS.DBF"), rebuilt);
    EXPECT_EQ(ErrorOf([&] { OpenDBFTable(Dir, "PROPS"); }), "Unknown prop type 9");
}

} // namespace
