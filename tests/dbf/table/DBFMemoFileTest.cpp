/*
 * Tests TDBFMemoFile and its three subclasses directly, one for each memo layout: the base class
 * for dBase III .DBT, TDBFIVMemo for dBase IV .DBT, TDBFFoxProMemo for .FPT and TDBFHiPerSixMemo
 * for .SMT. The tests follow one call order. Create(path, true) makes a new file, while
 * Create(path, false) followed by Open attaches to an existing one. Write returns the first block
 * of each value, Read appends the value stored at a block, and Flush or Close puts buffered values
 * on disk. Checks compare exact file bytes and EDBFError messages, confirm that damaged files or
 * refused writes leave the file unchanged, and confirm that buffered and flush-after-each writing
 * produce the same file.
 */
#include <gtest/gtest.h>

#include <fnmatch.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "dbf/table/DBFMemoFile.h"
#include "support/TestEnv.h"

using namespace velmora;
using velmora::test::MakeTempDir;
using velmora::test::ReadFileBytes;
using velmora::test::WriteFileBytes;

namespace {

// Each int is truncated to a char, so 0 to 255 give raw bytes, including zeros and 0xFF.
std::string Bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list)
        s.push_back(char(b));
    return s;
}

std::string Zeros(size_t n) {
    return std::string(n, '\0');
}

enum class TKind { dBaseIII, dBaseIV, FoxPro, HiPerSix };

// dBase III has no subclass of its own and uses the base class.
std::unique_ptr<TDBFMemoFile> NewMemo(TKind kind) {
    switch (kind) {
    case TKind::dBaseIII:
        return std::make_unique<TDBFMemoFile>();
    case TKind::dBaseIV:
        return std::make_unique<TDBFIVMemo>();
    case TKind::FoxPro:
        return std::make_unique<TDBFFoxProMemo>();
    case TKind::HiPerSix:
        return std::make_unique<TDBFHiPerSixMemo>();
    }
    return nullptr;
}

// dBase III and dBase IV share the .DBT extension but differ in layout.
const char* Ext(TKind kind) {
    switch (kind) {
    case TKind::dBaseIII:
    case TKind::dBaseIV:
        return ".DBT";
    case TKind::FoxPro:
        return ".FPT";
    case TKind::HiPerSix:
        return ".SMT";
    }
    return "";
}

// Runs fn and returns the message of the EDBFError it raises ("" if none).
std::string ErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const EDBFError& e) {
        return e.what();
    }
    return "";
}

class MemoFileTest : public ::testing::Test {
protected:
    std::string Dir = MakeTempDir("velmora-memo");
    std::string Path(const std::string& name) const { return Dir + "/" + name; }
};

// ---------------------------------------------------------------------------
// New files

struct TNewFileCase {
    TKind Kind;
    std::string Name;
    size_t Size;
    std::string Start; // the first bytes of the file; the rest is zero
    uint16_t BlockSize;
    uint32_t NextBlock;
};

TEST_F(MemoFileTest, NewFileHeaderAreaIsByteExact) {
    // FoxPro's 512-byte header is 8 blocks of 64, so the next block is 8, stored big-endian at
    // bytes 0-3, with the block size 0x40 at bytes 6-7. HiPer-Six stores the same 8 and 64
    // little-endian at bytes 0 and 4. dBase IV keeps a 1024-byte header with the name at byte 8
    // and the block size 0x0400 little-endian at bytes 20-21.
    const TNewFileCase cases[] = {
        {TKind::dBaseIII, "ORDERS.DBT", 512, Bytes({1, 0, 0, 0}), 512, 1},
        {TKind::dBaseIV, "ORDERS.DBT", 1024,
         Bytes({1, 0, 0, 0, 0, 0, 0, 0, 'O', 'R', 'D', 'E', 'R', 'S', 0, 0, 0, 0, 2, 1, 0x00, 0x04}), 1024,
         1},
        // Longer names keep their first eight characters.
        {TKind::dBaseIV, "CUSTOMERS2.DBT", 1024,
         Bytes({1, 0, 0, 0, 0, 0, 0, 0, 'C', 'U', 'S', 'T', 'O', 'M', 'E', 'R', 0, 0, 2, 1, 0x00, 0x04}),
         1024, 1},
        {TKind::FoxPro, "ORDERS.FPT", 512, Bytes({0, 0, 0, 8, 0, 0, 0x00, 0x40}), 64, 8},
        {TKind::HiPerSix, "ORDERS.SMT", 512,
         Bytes({8, 0, 0, 0, 0x40, 0, 0, 0, 'S', 'I', 'x', 'M', 'e', 'm', 'o', 0}), 64, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name + " kind " + std::to_string(int(c.Kind)));
        auto memo = NewMemo(c.Kind);
        // true makes a new file rather than attaching to one.
        memo->Create(Path(c.Name), true);
        EXPECT_EQ(memo->BlockSize(), c.BlockSize);
        EXPECT_EQ(memo->NextBlock(), c.NextBlock);
        memo->Close();
        std::string expected = c.Start + Zeros(c.Size - c.Start.size());
        EXPECT_EQ(ReadFileBytes(Path(c.Name)), expected);
    }
}

TEST_F(MemoFileTest, CreateReplacesAnExistingFile) {
    WriteFileBytes(Path("OLD.FPT"), std::string(5000, 'x'));
    TDBFFoxProMemo memo;
    memo.Create(Path("OLD.FPT"), true);
    memo.Close();
    // All 5000 old bytes are gone, and only the 512-byte FoxPro header remains.
    EXPECT_EQ(ReadFileBytes(Path("OLD.FPT")), Bytes({0, 0, 0, 8, 0, 0, 0, 0x40}) + Zeros(504));
}

// ---------------------------------------------------------------------------
// Block arithmetic and byte layout of stored values

TEST_F(MemoFileTest, DBaseIVValueFillsBlocksExactly) {
    TDBFIVMemo memo;
    memo.Create(Path("T.DBT"), true);

    // 1016 bytes + the 8-byte block header fill block 1 exactly.
    EXPECT_EQ(memo.Write(std::string(1016, 'a'), true), 1);
    EXPECT_EQ(memo.NextBlock(), 2u);
    // One byte more spills into a second block.
    EXPECT_EQ(memo.Write(std::string(1017, 'b'), true), 2);
    EXPECT_EQ(memo.NextBlock(), 4u);
    // 5 + 8 = 13 bytes fit in block 4.
    EXPECT_EQ(memo.Write("Hello", true), 4);
    EXPECT_EQ(memo.NextBlock(), 5u);

    memo.Flush(); // values are buffered until then
    std::string file = ReadFileBytes(Path("T.DBT"));
    ASSERT_EQ(file.size(), 5u * 1024);
    // The header's next free block, 5, is little-endian.
    EXPECT_EQ(file.substr(0, 4), Bytes({5, 0, 0, 0}));
    EXPECT_EQ(file.substr(1024, 8), Bytes({0xFF, 0xFF, 0x08, 0x00, 0x00, 0x04, 0, 0})); // 1016 + 8
    EXPECT_EQ(file.substr(2048, 8), Bytes({0xFF, 0xFF, 0x08, 0x00, 0x01, 0x04, 0, 0})); // 1017 + 8
    EXPECT_EQ(file.substr(2048 + 8 + 1017), Zeros(1023) + file.substr(4096));           // padding is zero
    // The length field is 0x0D = 13: the 8 header bytes plus "Hello".
    EXPECT_EQ(file.substr(4096), Bytes({0xFF, 0xFF, 0x08, 0x00, 0x0D, 0, 0, 0}) + "Hello" + Zeros(1024 - 13));

    std::string blob = "prefix:";
    // No length is passed; dBase IV takes it from the block header.
    memo.Read(blob, 2);
    EXPECT_EQ(blob, "prefix:" + std::string(1017, 'b')); // Read appends
}

TEST_F(MemoFileTest, DBaseIVEmptyTextTakesOneBlockAndReadsBackEmpty) {
    TDBFIVMemo memo;
    memo.Create(Path("E.DBT"), true);
    // Even an empty value takes a whole block, with a header length of 8.
    EXPECT_EQ(memo.Write("", true), 1);
    EXPECT_EQ(memo.NextBlock(), 2u);
    memo.Flush(); // values are buffered until then
    std::string file = ReadFileBytes(Path("E.DBT"));
    EXPECT_EQ(file.substr(1024), Bytes({0xFF, 0xFF, 0x08, 0x00, 0x08, 0, 0, 0}) + Zeros(1016));
    std::string blob;
    memo.Read(blob, 1);
    EXPECT_EQ(blob, "");
}

TEST_F(MemoFileTest, DBaseIIITerminatorMaySpanBlocks) {
    TDBFMemoFile memo;
    memo.Create(Path("T3.DBT"), true);
    // 510 bytes + 0x1A 0x1A fill block 1 exactly.
    EXPECT_EQ(memo.Write(std::string(510, 'a'), true), 1);
    EXPECT_EQ(memo.NextBlock(), 2u);
    // 511 bytes: the first 0x1A ends block 2, the second starts block 3.
    EXPECT_EQ(memo.Write(std::string(511, 'b'), true), 2);
    EXPECT_EQ(memo.NextBlock(), 4u);

    memo.Flush(); // values are buffered until then
    std::string file = ReadFileBytes(Path("T3.DBT"));
    ASSERT_EQ(file.size(), 4u * 512);
    EXPECT_EQ(file.substr(0, 4), Bytes({4, 0, 0, 0}));
    // Bytes 1022-1023 are the last two of block 1.
    EXPECT_EQ(file.substr(1022, 2), "\x1A\x1A");
    // 1535 is the last byte of block 2 and 1536 the first of block 3; the rest of block 3 is zero
    // padding.
    EXPECT_EQ(file[1024 + 511], '\x1A');
    EXPECT_EQ(file[1536], '\x1A');
    EXPECT_EQ(file.substr(1537), Zeros(511));

    // dBase III values are read up to the double end mark, so no length is needed.
    std::string a, b;
    memo.Read(a, 1);
    memo.Read(b, 2);
    EXPECT_EQ(a, std::string(510, 'a'));
    EXPECT_EQ(b, std::string(511, 'b'));
}

TEST_F(MemoFileTest, DBaseIIIReadsAnUnpaddedLastBlock) {
    // Other programs end the file right after the last end mark.
    WriteFileBytes(Path("P.DBT"), Bytes({3, 0, 0, 0}) + Zeros(508) + std::string(600, 'p') + "\x1A\x1A");
    TDBFMemoFile memo;
    memo.Create(Path("P.DBT"), false);
    memo.Open();
    std::string blob;
    memo.Read(blob, 1);
    EXPECT_EQ(blob, std::string(600, 'p'));
}

TEST_F(MemoFileTest, DBaseIIIRefusesTheEndMarkByteAndLeavesTheFileAlone) {
    TDBFMemoFile memo;
    memo.Create(Path("S.DBT"), true);
    memo.Write("kept", true);
    memo.Flush(); // values are buffered until then
    std::string before = ReadFileBytes(Path("S.DBT"));
    // 0x1A in the middle, at the end, and as the whole value.
    for (const std::string& value : {std::string("a\x1A"
                                                 "b"),
                                     std::string("tail\x1A"), std::string("\x1A\x1A")}) {
        EXPECT_NE(ErrorOf([&] { memo.Write(value, true); }).find("cannot hold the byte $1A"),
                  std::string::npos);
    }
    // A binary value holding 0x1A is refused as well, with a message that mentions binary.
    EXPECT_NE(ErrorOf([&] { memo.Write(std::string("\x00\x1A", 2), false); }).find("binary"),
              std::string::npos);
    EXPECT_EQ(ReadFileBytes(Path("S.DBT")), before);
    // "kept" took block 1, and the refused writes did not move the next free block past 2.
    EXPECT_EQ(memo.NextBlock(), 2u);
}

TEST_F(MemoFileTest, FoxProValueHasBigEndianTypeAndLength) {
    TDBFFoxProMemo memo;
    memo.Create(Path("F.FPT"), true);
    // 5 + 8 = 13 bytes fit in block 8, so the next block is 9.
    EXPECT_EQ(memo.Write("Hello", true), 8);
    // Binary values carry type 1 as well; 300 bytes + 8 take five 64-byte blocks.
    std::string binary(300, '\0');
    for (size_t i = 0; i < binary.size(); ++i)
        binary[i] = char(i);
    // 300 + 8 = 308 bytes take blocks 9 to 13, five 64-byte blocks.
    EXPECT_EQ(memo.Write(binary, false), 9);
    EXPECT_EQ(memo.NextBlock(), 14u);

    memo.Flush(); // values are buffered until then
    std::string file = ReadFileBytes(Path("F.FPT"));
    ASSERT_EQ(file.size(), 14u * 64);
    // 14 * 64 = 896 is the file size, with the next free block 14 stored big-endian.
    EXPECT_EQ(file.substr(0, 8), Bytes({0, 0, 0, 14, 0, 0, 0, 0x40}));
    // Type 1 and length 5 are both big-endian, and the length excludes the 8 header bytes.
    EXPECT_EQ(file.substr(512, 64), Bytes({0, 0, 0, 1, 0, 0, 0, 5}) + "Hello" + Zeros(51));
    // 0x012C = 300.
    EXPECT_EQ(file.substr(576, 8), Bytes({0, 0, 0, 1, 0, 0, 0x01, 0x2C}));

    std::string blob;
    memo.Read(blob, 9);
    EXPECT_EQ(blob, binary);
}

TEST_F(MemoFileTest, HiPerSixStoresRawBytesOnBlockBoundaries) {
    TDBFHiPerSixMemo memo;
    memo.Create(Path("H.SMT"), true);
    // There is no per-value header, so "Hello" occupies only 5 bytes of block 8.
    EXPECT_EQ(memo.Write("Hello", true), 8);
    EXPECT_EQ(memo.NextBlock(), 9u);
    EXPECT_EQ(memo.Write(std::string(64, 'x'), false), 9); // padded up to block 9 first
    EXPECT_EQ(memo.NextBlock(), 10u);
    EXPECT_EQ(memo.Write("abc", true), 10);

    memo.Flush(); // values are buffered until then
    std::string file = ReadFileBytes(Path("H.SMT"));
    // 640 = 10 * 64, up to the start of block 10, plus the 3 bytes of "abc".
    EXPECT_EQ(file.size(), 640u + 3); // the last value is not padded
    // "abc" took block 10, so the header's next free block is 11, little-endian.
    EXPECT_EQ(file.substr(0, 4), Bytes({11, 0, 0, 0}));
    EXPECT_EQ(file.substr(512, 64), "Hello" + Zeros(59));

    std::string a, b;
    // Raw values carry no length, so the caller must pass it.
    memo.Read(a, 8, 5);
    memo.Read(b, 10, 3);
    EXPECT_EQ(a, "Hello");
    EXPECT_EQ(b, "abc");
}

// ---------------------------------------------------------------------------
// Whole life cycle per format

class MemoLifeCycleTest : public MemoFileTest, public ::testing::WithParamInterface<TKind> {};

TEST_P(MemoLifeCycleTest, ReopenReadAppendAndZap) {
    const TKind kind = GetParam();
    const std::string path = Path(std::string("L") + Ext(kind));
    // Text in the DBF code page plus, except for dBase III, bytes of every value.
    std::string text = "caf\xE9 " + std::string(700, 'z');
    std::string binary;
    for (int i = 0; i < 256; ++i)
        binary.push_back(char(i));
    // dBase III cannot hold 0x1A, so it gets a binary value without one.
    if (kind == TKind::dBaseIII) binary = "no end marks here";

    int32_t b1, b2;
    {
        // This memo goes out of scope with no Flush or Close; reading after reopening shows its
        // values reached the file when it was destroyed.
        auto memo = NewMemo(kind);
        memo->Create(path, true);
        b1 = memo->Write(text, true);
        b2 = memo->Write(binary, false);
    }
    auto memo = NewMemo(kind);
    memo->Create(path, false);
    memo->Open();
    std::string r1, r2;
    // Lengths are passed for every format because HiPer-Six needs them.
    memo->Read(r1, b1, int64_t(text.size()));
    memo->Read(r2, b2, int64_t(binary.size()));
    EXPECT_EQ(r1, text);
    EXPECT_EQ(r2, binary);

    // New values go behind the old ones.
    int32_t b3 = memo->Write("third", true);
    // After reopening, writes continue from the next free block read from the header.
    EXPECT_GT(b3, b2);
    std::string r3;
    memo->Read(r3, b3, 5);
    EXPECT_EQ(r3, "third");

    // Zapping resets the next free block to the first one after the header and truncates the file
    // to the header area: 1 and 1024 for dBase IV, 1 and 512 for dBase III, 8 and 512 for the
    // others.
    memo->ZapMemo();
    const uint32_t first = (kind == TKind::dBaseIII || kind == TKind::dBaseIV) ? 1 : 8;
    const uint64_t area = kind == TKind::dBaseIV ? 1024 : 512;
    EXPECT_EQ(memo->NextBlock(), first);
    EXPECT_EQ(std::filesystem::file_size(path), area);
    EXPECT_EQ(memo->Write("again", true), int32_t(first));
    memo->Close();

    // The zapped header was written to disk, not just kept in memory.
    auto again = NewMemo(kind);
    again->Create(path, false);
    again->Open();
    // "again" took the first block, so the header on disk must say first + 1.
    EXPECT_EQ(again->NextBlock(), first + 1);
    std::string r4;
    again->Read(r4, first, 5);
    EXPECT_EQ(r4, "again");
}

INSTANTIATE_TEST_SUITE_P(AllFormats, MemoLifeCycleTest,
                         ::testing::Values(TKind::dBaseIII, TKind::dBaseIV, TKind::FoxPro, TKind::HiPerSix));

// ---------------------------------------------------------------------------
// Exclusive use

TEST_F(MemoFileTest, SecondOpenerIsToldTheFileIsInUse) {
    const std::string path = Path("LOCK.FPT");
    TDBFFoxProMemo first;
    first.Create(path, true);
    first.Write("held", true);
    // After Flush, "held" is on disk, giving 512 header bytes plus one 64-byte block.
    first.Flush();

    TDBFFoxProMemo second;
    EXPECT_EQ(ErrorOf([&] { second.Create(path, false); }), "File " + path + " is in use");
    // Creating over a held file must not wipe it either.
    EXPECT_EQ(ErrorOf([&] { second.Create(path, true); }), "File " + path + " is in use");
    // Still 576 bytes, so the Create that would make a new file did not truncate the held one.
    EXPECT_EQ(std::filesystem::file_size(path), 576u);

    first.Close();
    second.Create(path, false);
    second.Open();
    // Once the first memo releases the file, attaching works, and the header's next block is 9.
    EXPECT_EQ(second.NextBlock(), 9u);
}

TEST_F(MemoFileTest, MissingFileAndUseBeforeOpenAreErrors) {
    TDBFIVMemo memo;
    // Attaching (false) to a missing file fails with the system's "No such file" text.
    EXPECT_NE(ErrorOf([&] { memo.Create(Path("NONE.DBT"), false); }).find("No such file"), std::string::npos);
    // Open after a failed Create raises only the generic open error.
    EXPECT_EQ(ErrorOf([&] { memo.Open(); }), "TMemoFile.Open exception");
    WriteFileBytes(Path("X.DBT"), Zeros(1024));
    memo.Create(Path("X.DBT"), false);
    // Create(false) without Open leaves the memo unusable for writing.
    EXPECT_EQ(ErrorOf([&] { memo.Write("x", true); }), "Memo file " + Path("X.DBT") + " is not open");
}

// ---------------------------------------------------------------------------
// Damaged files: every case ends in a clear error, never a crash, a hang or
// a huge allocation.

struct TCorruptCase {
    const char* Title;
    TKind Kind;
    std::function<std::string()> File; // the file's bytes
    std::function<void(TDBFMemoFile&)> Action;
    std::string Message; // expected message, or its start when it ends with "*"
};

// Little-endian next block at bytes 0-3, 'C' as the name at byte 8 and the block size
// little-endian at bytes 20-21, zero-padded to one block; bytes 18-19 match the new-file case
// above.
std::string IVHeader(uint32_t next, uint16_t blockSize = 1024) {
    std::string h = Bytes({int(next & 0xFF),
                           int(next >> 8 & 0xFF),
                           int(next >> 16 & 0xFF),
                           int(next >> 24),
                           0,
                           0,
                           0,
                           0,
                           'C',
                           0,
                           0,
                           0,
                           0,
                           0,
                           0,
                           0,
                           0,
                           0,
                           2,
                           1,
                           blockSize & 0xFF,
                           blockSize >> 8});
    return h + Zeros(blockSize - h.size());
}

// Big-endian next block at bytes 0-3 and block size 64 at byte 7, padded to the 512-byte header.
std::string FoxHeader(uint32_t next) {
    return Bytes({int(next >> 24), int(next >> 16 & 0xFF), int(next >> 8 & 0xFF), int(next & 0xFF), 0, 0, 0,
                  0x40}) +
           Zeros(504);
}

// Length 0 is the default, used here for formats that find a value's length themselves.
std::string Read(TDBFMemoFile& m, int64_t block, int64_t length = 0) {
    std::string s;
    m.Read(s, block, length);
    return s;
}

TEST_F(MemoFileTest, DamagedFilesGiveClearErrors) {
    // The start of a dBase IV value header, shared by several cases below.
    const std::string block1 = Bytes({0xFF, 0xFF, 0x08, 0x00});
    const TCorruptCase cases[] = {
        {"header shorter than its format", TKind::dBaseIV, [] { return Zeros(10); }, nullptr,
         "TMemoFile.Open exception"},
        {"FoxPro header cut short", TKind::FoxPro, [] { return Zeros(100); }, nullptr,
         "TMemoFile.Open exception"},
        {"block size zero", TKind::dBaseIV, [] { return Zeros(1024); }, nullptr,
         "Memo file * is corrupt: block size 0"},
        {"wrong block sign", TKind::dBaseIV,
         [] {
             // Read little-endian, FE FF 08 00 is 0x0008FFFE, which is the sign shown in the
             // message.
             return IVHeader(2) + Bytes({0xFE, 0xFF, 0x08, 0x00, 9, 0, 0, 0, 'x'}) + Zeros(1015);
         },
         [](TDBFMemoFile& m) { Read(m, 1); }, "Wrong DBT BlockHeader Sign 0008FFFE"},
        {"block length below 8", TKind::dBaseIV,
         [=] {
             // 7 is less than the 8 bytes of the block header itself.
             return IVHeader(2) + block1 + Bytes({7, 0, 0, 0}) + Zeros(1016);
         },
         [](TDBFMemoFile& m) { Read(m, 1); }, "Wrong DBT BlockHeader Size 00000007"},
        {"block length past the end", TKind::dBaseIV,
         [=] {
             // 0xFFFFFFFF minus the 8 header bytes is the 4294967287 bytes claimed.
             return IVHeader(2) + block1 + Bytes({0xFF, 0xFF, 0xFF, 0xFF}) + Zeros(1016);
         },
         [](TDBFMemoFile& m) { Read(m, 1); }, "Memo value at block 1 of * claims 4294967287 bytes*"},
        {"block header cut by the end of file", TKind::dBaseIV,
         [=] { return IVHeader(2) + block1.substr(0, 3); }, [](TDBFMemoFile& m) { Read(m, 1); },
         "DBT read error, 3 bytes instead of 8"},
        {"block past the end", TKind::dBaseIV, [] { return IVHeader(1); },
         [](TDBFMemoFile& m) { Read(m, 7); }, "Memo block 7 lies past the end of * (1024 bytes)"},
        {"block inside the header", TKind::FoxPro, [] { return FoxHeader(8); },
         [](TDBFMemoFile& m) { Read(m, 3); }, "Memo block 3 lies inside the header of *"},
        {"negative block", TKind::FoxPro, [] { return FoxHeader(8); }, [](TDBFMemoFile& m) { Read(m, -1); },
         "Memo block -1 is out of range in *"},
        {"FoxPro length far past the end", TKind::FoxPro,
         [] {
             // 0x7FFFFFFF = 2147483647 bytes claimed, while only 56 follow in the file.
             return FoxHeader(9) + Bytes({0, 0, 0, 1, 0x7F, 0xFF, 0xFF, 0xFF}) + Zeros(56);
         },
         [](TDBFMemoFile& m) { Read(m, 8); }, "Memo value at block 8 of * claims 2147483647 bytes*"},
        {"dBase III value without end mark", TKind::dBaseIII,
         [] {
             // 300 bytes with no 0x1A: reading block 1 as a full 512-byte block gets only 300.
             return Bytes({2, 0, 0, 0}) + Zeros(508) + std::string(300, 'q');
         },
         [](TDBFMemoFile& m) { Read(m, 1); }, "DBT read error, 300 bytes instead of 512"},
        {"HiPer-Six length past the end", TKind::HiPerSix,
         [] {
             // Block 8 holds 64 bytes, but the read asks for 1000000.
             return Bytes({9, 0, 0, 0, 64, 0, 0, 0}) + Zeros(504) + std::string(64, 'h');
         },
         [](TDBFMemoFile& m) { Read(m, 8, 1000000); }, "Memo value at block 8 of * claims 1000000 bytes*"},
        {"next free block inside the header", TKind::dBaseIV, [] { return IVHeader(0); },
         [](TDBFMemoFile& m) { m.Write("x", true); },
         "Memo file * is corrupt: next free block 0 lies inside the header"},
        {"next free block far past the end", TKind::FoxPro, [] { return FoxHeader(0x7FFFFFF0); },
         [](TDBFMemoFile& m) { m.Write("x", true); },
         "Memo file * is corrupt: next free block 2147483632 lies past the end of the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title);
        const std::string path = Path(std::string("BAD") + Ext(c.Kind));
        WriteFileBytes(path, c.File());
        const std::string before = ReadFileBytes(path);
        auto memo = NewMemo(c.Kind);
        // Create, Open and the action run inside one ErrorOf, so the failure may come from any of
        // the three steps.
        std::string message = ErrorOf([&] {
            memo->Create(path, false);
            memo->Open();
            if (c.Action) c.Action(*memo);
        });
        // "*" in the expected text stands for any text (file name, message tail).
        EXPECT_EQ(fnmatch(c.Message.c_str(), message.c_str(), 0), 0)
            << "message: " << message << "\nexpected: " << c.Message;
        memo->Close();
        EXPECT_EQ(ReadFileBytes(path), before); // a failed read or write leaves the file as it was
    }
}

} // namespace

namespace {

// Writing through the buffer (one flush at the end) and value by value (a
// flush after each) make the same file, byte for byte: small, empty,
// multi-block and in-place (large) values, enough of them to fill the
// buffer, and a cut back to an earlier state in between.
class MemoBufferTest : public MemoFileTest, public ::testing::WithParamInterface<TKind> {};

TEST_P(MemoBufferTest, BufferedFileEqualsValueByValueFile) {
    const TKind kind = GetParam();
    std::vector<std::string> values;
    // Lengths i * 37 % 700 range from 0 to 699, filled with letters a to z, so there is no 0x1A
    // and dBase III accepts every value.
    for (int i = 0; i < 3000; ++i)
        values.push_back(std::string(size_t(i * 37 % 700), char('a' + i % 26)));
    values[5].clear();
    values[100] = std::string(3000, 'm');
    // 200 KiB, far larger than any other value in the list.
    values[1500] = std::string(200 * 1024, 'L');
    const size_t cutAt = 2000, cutEnd = 2100;

    // Same name in two folders: a dBase IV header holds the file's name.
    auto write = [&](const std::string& folder, bool flushEach) {
        std::filesystem::create_directory(Path(folder));
        const std::string name = folder + "/M" + Ext(kind);
        auto memo = NewMemo(kind);
        memo->Create(Path(name), true);
        std::vector<int32_t> blocks;
        uint32_t block = 0;
        uint64_t size = 0;
        for (size_t i = 0; i < values.size(); ++i) {
            // The next block and size are recorded before value 2000 is written; this is the state
            // CutBack returns to.
            if (i == cutAt) {
                block = memo->NextBlock();
                size = memo->Size();
            }
            blocks.push_back(memo->Write(values[i], true));
            if (flushEach) memo->Flush();
            // After value 2099, CutBack drops values 2000 to 2099; values from 2100 on reuse their
            // blocks.
            if (i + 1 == cutEnd) memo->CutBack(block, size); // these values are dropped
        }
        // Reads see buffered values.
        for (size_t i : {size_t(0), size_t(100), size_t(1500), values.size() - 1}) {
            std::string got;
            memo->Read(got, blocks[i], int64_t(values[i].size()));
            EXPECT_EQ(got, values[i]) << "value " << i;
        }
        memo->Write("last", true);
        memo->Close();
        return ReadFileBytes(Path(name));
    };
    std::string buffered = write("buffered", false);
    std::string single = write("single", true);
    // Comparing sizes first gives a short failure, and EXPECT_TRUE on == avoids printing two large
    // files.
    ASSERT_EQ(buffered.size(), single.size());
    EXPECT_TRUE(buffered == single);
}

INSTANTIATE_TEST_SUITE_P(AllFormats, MemoBufferTest,
                         ::testing::Values(TKind::dBaseIII, TKind::dBaseIV, TKind::FoxPro, TKind::HiPerSix));

} // namespace
