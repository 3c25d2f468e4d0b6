#pragma once
// The column types a DBF destination gets, per flavour: each source column
// becomes the closest type the flavour can hold.
//
//   TDBFTypeMap map(dfVisualFoxPro);
//   map.ForAccessType("currency");      // "Currency"
//   map.ForAccessType("varchar(255)");  // "Char(254)"
//   map.ForFieldKind(ftDateTime);       // "DateTime"
//   map.ForGenericType("nvarchar", "(40)"); // "Char(40)", from another database's vocabulary
//
// The types are written as the DBF SQL gateway reads them in CREATE TABLE.
#include "dac/DacTypes.h"
#include "dbf/table/DBFFlavourCatalogue.h"

#include <string>

namespace velmora {

// What a source column holds, as far as the DBF type is concerned.
enum TDBFSourceKind {
    skText, // sized text
    skMemo, // long text, hyperlinks, XML
    skGuid,
    skByte,
    skSmallInt,
    skInteger,
    skCounter, // an Access AutoNumber: its numbers are kept as plain values
    skBigInt,
    skSingle,
    skDouble,
    skCurrency,
    skNumeric, // exact numbers with precision and scale
    skDate,
    skDateTime,
    skBoolean,
    skBinary, // sized binary
    skBlob,   // OLE objects and long binary
    skCount
};

class TDBFTypeMap {
public:
    explicit TDBFTypeMap(TDBFFormat flavour) : FFlavour(flavour) {}
    TDBFFormat Flavour() const { return FFlavour; }

    // The DBF type of a kind; `size` is the length of text and binary kinds,
    // `precision`/`scale` those of numerics (0 when unknown).
    std::string TypeFor(TDBFSourceKind kind, int size = 0, int precision = 0, int scale = 0) const;
    // An Access type text as the dictionary reads it ("varchar(50)",
    // "numeric(18,4)", "counter", ...); an unknown type is text.
    std::string ForAccessType(const std::string& accessType) const;
    // A generic type of the type maps plus its suffix ("(40)", "(18,2)").
    std::string ForGenericType(const std::string& generic, const std::string& suffix) const;
    // A data-access field type (query columns have no database type).
    std::string ForFieldKind(TFieldType kind) const;
    // What the DBF column of an Access type loses of some values, for the
    // warning lines a conversion writes: "" when nothing, else
    // "text longer than 254 characters is cut" or "the time of day is dropped".
    std::string NarrowingOf(const std::string& accessType) const;

    // Longest character field, longest number field.
    static constexpr int MaxCharLength = 254;
    static constexpr int MaxNumericLength = 20;

private:
    TDBFFormat FFlavour;
};

} // namespace velmora
