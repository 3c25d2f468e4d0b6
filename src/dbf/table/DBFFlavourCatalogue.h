#pragma once
// The DBF flavours, one row each: names, version bytes, memo and index files,
// field types and size limits. Whatever names, parses, lists or tells the
// flavours apart by their data reads these rows.
//
//   const TDBFFlavourInfo& f = DBFFlavour(dfFoxPro2);
//   f.ShortName;                          // "FoxPro2": typed by users, listed by the forms
//   f.MemoExt;                            // ".FPT"
//   ParseDBFFormat("visualfoxpro");       // dfVisualFoxPro ("dfVisualFoxPro" too)
//   for (const TDBFFlavourInfo& r : kDBFFlavours) list.push_back(r.ShortName);
//
// A new flavour is a member of TDBFFormat and its row below; only a flavour
// whose table, memo or index layout is new needs a class of its own
// (DBFDBase.h, DBFMemoFile.h) and its member of TDBFTableClass or
// TDBFMemoKind. Per-flavour tables elsewhere (the type map) hold a
// TPerFlavour, which does not compile while a flavour is missing.
#include "dbf/index/DBFIndexFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

enum TDBFFormat { dfdBaseIII, dfdBaseIV, dfdBaseV, dfdBaseVII, dfFoxPro2, dfVisualFoxPro, dfHiPerSix };
inline constexpr size_t kFlavourCount = 7;
// The flavour of DBF connections and logon settings that name none.
inline constexpr TDBFFormat kDefaultDBFFormat = dfdBaseVII;

// The table class that serves a flavour (DBFDBase.h).
enum TDBFTableClass { tcDBase, tcDBaseV, tcDBaseVII, tcFoxPro, tcVisualFoxPro, tcHiPerSix };
// The memo file format (DBFMemoFile.h): TDBFMemoFile, TDBFIVMemo,
// TDBFFoxProMemo, TDBFHiPerSixMemo.
enum TDBFMemoKind { mkDBaseIII, mkDBaseIV, mkFoxPro, mkHiPerSix };

// A type whose fields have one length only in a flavour.
struct TDBFFixedLength {
    char Type = 0;
    uint8_t Length = 0;
};

struct TDBFFlavourInfo {
    TDBFFormat Format;
    std::string_view EnumName;    // "dfdBaseVII": messages, the "DBFFormat" setting
    std::string_view ShortName;   // "dBaseVII": the command line, the logon form; EnumName without "df"
    std::string_view DisplayName; // "dBase VII"
    TDBFTableClass TableClass;

    // Header byte 0 of a new table without and with a memo file. MemoBits are
    // the bits of it that tell of the memo: setting or clearing the memo flag
    // of a table changes only these (to their value in MemoVersion or
    // Version); the other bits of a file's byte stay as they are.
    uint8_t Version;
    uint8_t MemoVersion;
    uint8_t MemoBits;
    // The bit of header byte 28 that a memo file sets. Where MemoBits is 0
    // it is what tells of the memo when a table is opened.
    uint8_t MemoFlag = 0;
    // Version bytes of existing files read as this flavour:
    // (byte & AcceptMask) == AcceptValue. Of several matching rows the one
    // with the most mask bits counts; AcceptMask 0 matches nothing (such a
    // flavour is told from dBase III by its files, DBFEngine.cpp).
    uint8_t AcceptMask = 0;
    uint8_t AcceptValue = 0;
    int YearBase; // header byte 1 holds the update year minus this

    TDBFMemoKind MemoKind;
    std::string_view MemoExt;
    TIndexFileType IndexKind = itNDX; // itNDX: no production index
    std::string_view IndexExt = "";   // "" without a production index
    // Longest index key in bytes: 100 in MDX files, 240 in CDX files. A key
    // of a flavour without an index file is held to the MDX limit.
    int MaxKeyBytes = 100;

    std::string_view AllowedTypes;       // type letters of new columns
    std::string_view IndexableTypes;     // type letters an index key may have
    std::string_view AlsoReadTypes = ""; // letters read from files other programs wrote
    std::array<TDBFFixedLength, 4> FixedLengths{};

    int HeaderSize;            // bytes of the table header
    int DescriptorSize;        // bytes of one field descriptor
    int NameSize;              // bytes of the name area of a descriptor; the type letter follows it
    int MaxNameBytes;          // longest column name written
    bool BacklinkArea = false; // 263 zero bytes after the descriptors (FoxPro)
    std::string_view LanguageDriverName = ""; // written at header offset 32, "" for none

    // The length every field of the type has in this flavour, 0 when free.
    constexpr int FixedLength(char type) const {
        for (const TDBFFixedLength& f : FixedLengths)
            if (f.Type && f.Type == type) return f.Length;
        return 0;
    }
    constexpr bool Allows(char type) const { return Has(AllowedTypes, type); }
    constexpr bool Reads(char type) const { return Allows(type) || Has(AlsoReadTypes, type); }
    constexpr bool Indexes(char type) const { return Has(IndexableTypes, type); }
    constexpr bool Accepts(uint8_t version) const {
        return AcceptMask && (version & AcceptMask) == AcceptValue;
    }

private:
    static constexpr bool Has(std::string_view letters, char type) {
        return type && letters.find(type) != std::string_view::npos;
    }
};

// clang-format off
inline constexpr std::array<TDBFFlavourInfo, kFlavourCount> kDBFFlavours = {{
    {.Format = dfdBaseIII, .EnumName = "dfdBaseIII", .ShortName = "dBaseIII", .DisplayName = "dBase III",
     .TableClass = tcDBase,
     .Version = 0x03, .MemoVersion = 0x83, .MemoBits = 0x80,
     .YearBase = 1900,
     .MemoKind = mkDBaseIII, .MemoExt = ".DBT",
     .AllowedTypes = "CDLMN", .IndexableTypes = "CDN",
     .HeaderSize = 32, .DescriptorSize = 32, .NameSize = 11, .MaxNameBytes = 10},
    // dBase IV tables are made by the dBase V class and read alike; without a
    // memo they carry the dBase III byte.
    {.Format = dfdBaseIV, .EnumName = "dfdBaseIV", .ShortName = "dBaseIV", .DisplayName = "dBase IV",
     .TableClass = tcDBaseV,
     .Version = 0x03, .MemoVersion = 0x8B, .MemoBits = 0x88,
     .YearBase = 1900,
     .MemoKind = mkDBaseIV, .MemoExt = ".DBT", .IndexKind = itMDX, .IndexExt = ".MDX", .MaxKeyBytes = 100,
     .AllowedTypes = "CDLMNBFGO", .IndexableTypes = "CDNFO",
     .HeaderSize = 32, .DescriptorSize = 32, .NameSize = 11, .MaxNameBytes = 10},
    {.Format = dfdBaseV, .EnumName = "dfdBaseV", .ShortName = "dBaseV", .DisplayName = "dBase V",
     .TableClass = tcDBaseV,
     .Version = 0x03, .MemoVersion = 0x8B, .MemoBits = 0x88,
     .AcceptMask = 0x08, .AcceptValue = 0x08, .YearBase = 1900,
     .MemoKind = mkDBaseIV, .MemoExt = ".DBT", .IndexKind = itMDX, .IndexExt = ".MDX", .MaxKeyBytes = 100,
     .AllowedTypes = "CDLMNBFGO", .IndexableTypes = "CDNFO",
     .HeaderSize = 32, .DescriptorSize = 32, .NameSize = 11, .MaxNameBytes = 10},
    {.Format = dfdBaseVII, .EnumName = "dfdBaseVII", .ShortName = "dBaseVII", .DisplayName = "dBase VII",
     .TableClass = tcDBaseVII,
     .Version = 0x04, .MemoVersion = 0x8C, .MemoBits = 0x88,
     .AcceptMask = 0x07, .AcceptValue = 0x04, .YearBase = 1900,
     .MemoKind = mkDBaseIV, .MemoExt = ".DBT", .IndexKind = itMDX, .IndexExt = ".MDX", .MaxKeyBytes = 100,
     .AllowedTypes = "CDLMN+@BFGIO", .IndexableTypes = "CDN+@I", .FixedLengths = {{{'O', 8}}},
     .HeaderSize = 68, .DescriptorSize = 48, .NameSize = 32, .MaxNameBytes = 31,
     .LanguageDriverName = "DBWINUS0"},
    {.Format = dfFoxPro2, .EnumName = "dfFoxPro2", .ShortName = "FoxPro2", .DisplayName = "FoxPro 2",
     .TableClass = tcFoxPro,
     // Without a memo FoxPro 2 writes the dBase III byte, which every reader
     // knows; 0x75, which older files of ours carry, still opens as FoxPro 2.
     // The memo bits turn 0x03 into 0xF5 and back.
     .Version = 0x03, .MemoVersion = 0xF5, .MemoBits = 0xF6, .MemoFlag = 0x02,
     .AcceptMask = 0x7F, .AcceptValue = 0x75, .YearBase = 1900,
     .MemoKind = mkFoxPro, .MemoExt = ".FPT", .IndexKind = itCDX, .IndexExt = ".CDX", .MaxKeyBytes = 240,
     .AllowedTypes = "CDLMN", .IndexableTypes = "CDN", .AlsoReadTypes = "F",
     .HeaderSize = 32, .DescriptorSize = 32, .NameSize = 11, .MaxNameBytes = 10, .BacklinkArea = true},
    {.Format = dfVisualFoxPro, .EnumName = "dfVisualFoxPro", .ShortName = "VisualFoxPro",
     .DisplayName = "Visual FoxPro", .TableClass = tcVisualFoxPro,
     .Version = 0x30, .MemoVersion = 0x30, .MemoBits = 0x00, .MemoFlag = 0x02,
     .AcceptMask = 0xF0, .AcceptValue = 0x30, .YearBase = 2000,
     .MemoKind = mkFoxPro, .MemoExt = ".FPT", .IndexKind = itCDX, .IndexExt = ".CDX", .MaxKeyBytes = 240,
     .AllowedTypes = "CDLMN0BFGIPQTVWY", .IndexableTypes = "CDNBFIQTVY",
     .FixedLengths = {{{'B', 8}, {'M', 4}, {'G', 4}, {'W', 4}}},
     .HeaderSize = 32, .DescriptorSize = 32, .NameSize = 11, .MaxNameBytes = 10, .BacklinkArea = true},
    {.Format = dfHiPerSix, .EnumName = "dfHiPerSix", .ShortName = "HiPerSix", .DisplayName = "HiPer-Six",
     .TableClass = tcHiPerSix,
     // Likewise 0x03 without a memo and 0xE5 with one; 0x65, which older
     // files of ours carry, still opens as HiPer-Six.
     .Version = 0x03, .MemoVersion = 0xE5, .MemoBits = 0xE6,
     .AcceptMask = 0x7F, .AcceptValue = 0x65, .YearBase = 1900,
     .MemoKind = mkHiPerSix, .MemoExt = ".SMT",
     .AllowedTypes = "CDLMN", .IndexableTypes = "CDN", .FixedLengths = {{{'M', 10}}},
     .HeaderSize = 32, .DescriptorSize = 32, .NameSize = 11, .MaxNameBytes = 10},
}};
// clang-format on

// A row that is out of place or lacks what every flavour has does not
// compile (the members without a default also warn when left out).
namespace flavourcheck {
constexpr bool RowsInOrder() {
    for (size_t i = 0; i < kFlavourCount; ++i) {
        const TDBFFlavourInfo& f = kDBFFlavours[i];
        if (f.Format != static_cast<TDBFFormat>(i)) return false;
        // Users may type either name; the settings store "df" + the short name.
        if (f.EnumName.substr(0, 2) != "df" || f.EnumName.substr(2) != f.ShortName || f.ShortName.empty() ||
            f.DisplayName.empty())
            return false;
        // The memo flag changes only the memo bits.
        if ((f.Version & ~f.MemoBits) != (f.MemoVersion & ~f.MemoBits)) return false;
        if (f.MemoExt.empty() || f.IndexExt.empty() != (f.IndexKind == itNDX) || f.MaxKeyBytes <= 0)
            return false;
        if (f.AllowedTypes.empty() || f.YearBase <= 0) return false;
        if (f.HeaderSize < 32 || f.DescriptorSize < 32 || f.NameSize <= 0 || f.MaxNameBytes >= f.NameSize)
            return false;
        // The language-driver name area lies at offsets 32 to 63 of the header.
        if (!f.LanguageDriverName.empty() && (f.HeaderSize < 64 || f.LanguageDriverName.size() > 32))
            return false;
    }
    return true;
}
} // namespace flavourcheck
static_assert(flavourcheck::RowsInOrder(),
              "kDBFFlavours: one complete row per TDBFFormat member, in its order");

inline constexpr std::string_view kDefaultDBFFormatName = kDBFFlavours[kDefaultDBFFormat].EnumName;

// Which flavour suits which reader, for the usage text and the logon form.
inline constexpr std::string_view kDBFFlavourReaderHint =
    "dBase III, dBase IV and Visual FoxPro tables open in most programs (LibreOffice, GIS tools,\n"
    "Python's dbfread and dbf); FoxPro 2 and dBase V tables too. dBase VII, the default, and\n"
    "HiPer-Six tables with memo fields are read by few other programs.";

// The row of a flavour; "Unknown DBFFormat %s" for a value outside the enumeration.
const TDBFFlavourInfo& DBFFlavour(TDBFFormat format);
// Enumeration name ("dfdBaseIII", ...); "Unknown DBFFormat %s" otherwise.
std::string DBFFormatName(TDBFFormat format);
// The flavour a short or enumeration name stands for ("dBaseVII" or
// "dfdBaseVII", any case, blanks around ignored); none for other text.
std::optional<TDBFFormat> FindDBFFormat(const std::string& text);
// As FindDBFFormat; empty text gives the default flavour, other unknown text
// fails with "Unknown DBFFormat %s".
TDBFFormat ParseDBFFormat(const std::string& text);
// The flavour whose rows accept a version byte (see AcceptMask), if any.
std::optional<TDBFFormat> DBFFormatOfVersion(uint8_t version);

// One value per flavour, in TDBFFormat order. A list of any other length
// does not compile, so a table indexed by flavour can never fall short.
template <class T> struct TPerFlavour {
    template <class... A> constexpr TPerFlavour(A... values) : Values{T(values)...} {
        static_assert(sizeof...(A) == kFlavourCount, "one value per DBF flavour, in TDBFFormat order");
    }
    constexpr const T& operator[](TDBFFormat format) const { return Values[format]; }
    std::array<T, kFlavourCount> Values;
};

} // namespace velmora
