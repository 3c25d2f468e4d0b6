// Look-ups over the rows of DBFFlavourCatalogue.h.
#include "dbf/table/DBFFlavourCatalogue.h"

#include "core/TextUtils.h"
#include "dbf/io/DBFError.h"

#include <bit>

namespace velmora {

const TDBFFlavourInfo& DBFFlavour(TDBFFormat format) {
    // Negative values also fail, since the cast makes them huge; the index on the next line
    // therefore stays inside kDBFFlavours.
    if (static_cast<size_t>(format) >= kFlavourCount)
        DbfRaise("Unknown DBFFormat %s", std::to_string(static_cast<int>(format)).c_str());
    return kDBFFlavours[format];
}

std::string DBFFormatName(TDBFFormat format) {
    return std::string(DBFFlavour(format).EnumName);
}

std::optional<TDBFFormat> FindDBFFormat(const std::string& text) {
    std::string t = Trim(text);
    // The trimmed text is matched, case-insensitively, against either name; the first matching row
    // wins.
    for (const TDBFFlavourInfo& f : kDBFFlavours)
        if (SameText(t, f.EnumName) || SameText(t, f.ShortName)) return f.Format;
    return std::nullopt;
}

TDBFFormat ParseDBFFormat(const std::string& text) {
    std::string t = Trim(text);
    // Empty or blank text gives the default flavour.
    if (t.empty()) return kDefaultDBFFormat;
    if (auto format = FindDBFFormat(t)) return *format;
    DbfRaise("Unknown DBFFormat %s", t.c_str());
}

std::optional<TDBFFormat> DBFFormatOfVersion(uint8_t version) {
    std::optional<TDBFFormat> found;
    int bits = 0;
    for (const TDBFFlavourInfo& f : kDBFFlavours)
        if (f.Accepts(version) && std::popcount(f.AcceptMask) > bits) {
            found = f.Format;
            bits = std::popcount(f.AcceptMask);
        }
    return found;
}

} // namespace velmora
