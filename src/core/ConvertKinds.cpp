/*
 * Holds the fixed table of conversion kinds with their wizard step lists, proves at compile time
 * that each row is consistent, and offers run-time lookups over the same array. The constexpr
 * helpers Filled, SameText, FilterOf, ShapeMatchesName and StepsFit are combined in RowsAreSound.
 * Its static_assert stops the build when a row lacks a text, has a filter for another extension, a
 * shape its name contradicts, or steps its shape does not allow, or when it repeats another row's
 * name, extension or recent key. The lookups therefore rely on unique, complete rows without
 * checking them again.
 */
#include "core/ConvertKinds.h"

#include <array>

namespace velmora {

namespace {

// Every kind ends with these two steps; the convert page of a set source
// also shows the progress over the whole set.
constexpr TWizardPageStep kSummary{wpSummary, "Summary", "Summary"};
// StepsFit requires a 1-to-1 kind to end with wpOutput and any set kind (N-to-1 or N-to-N) to end
// with wpOutputAll, so each step list must end with the matching one of these two.
constexpr TWizardPageStep kConvert{wpOutput, "Convert", "Convert Data"};
constexpr TWizardPageStep kConvertAll{wpOutputAll, "Convert", "Convert Data"};

// Step order matters: StepsFit checks the source page at index 0, the destination page at index 1,
// and the summary and convert pages at the last two positions.
constexpr TWizardPageStep kTableSteps[] = {
    {wpOpenTable, "Source", "Config Source"}, {wpSetTable, "Target", "Set Target"}, kSummary, kConvert};
constexpr TWizardPageStep kQuerySteps[] = {
    {wpOpenQuery, "Source", "Config Source"}, {wpSetTable, "Target", "Set Target"}, kSummary, kConvert};
// The N-to-N list is the only one with five steps; the map page must sit third.
constexpr TWizardPageStep kTableSetSteps[] = {{wpSelectSourceDBSchema, "Open Source", "Open Source Set"},
                                              {wpSelectDestDBSchema, "Target", "Set Target Set"},
                                              {wpItemMap, "Map", "Map Items"},
                                              kSummary,
                                              kConvertAll};
// N-to-1 shares the set source page with N-to-N but uses the single-table target page and has no
// map page, giving four steps.
constexpr TWizardPageStep kSimilarTablesSteps[] = {{wpSelectSourceDBSchema, "Open Source", "Open Source Set"},
                                                   {wpSetTable, "Target", "Set Target"},
                                                   kSummary,
                                                   kConvertAll};

// In menu order.
constexpr TConvertKind kKinds[] = {
    {"TableToTable", cs1To1, "uld", "TableSessions", "Import From Table Session(*.uld)|*.uld",
     "Import Table Session File (*.uld)|*.uld", "Table To Table", "Table To Table Session",
     "Import From Table", true, kTableSteps},
    {"QueryToTable", cs1To1, "ulq", "QuerySessions", "Import From Query Session(*.ulq)|*.ulq",
     "Import Qeury Session File (*.ulq)|*.ulq", "Query To Table", "Query To Table Session",
     "Import From Query", true, kQuerySteps},
    {"TableSetToTableSet", csNToN, "ula", "AllSessions", "Batch Table Import Session(*.ula)|*.ula",
     "Import All Tables Session File (*.ula)|*.ula", "Tables To Tables", "Tables To Tables Session",
     "Import All Tables", true, kTableSetSteps},
    {"TableSetToTable", csNTo1, "uls", "SimilarTablesSessions",
     "Similar Tables To 1 Table Import Session(*.uls)|*.uls",
     "Import Similar Tables Session File (*.uls)|*.uls", "Similar Tables To 1 Table",
     "Similar Tables To 1 Table Session", "Import Similar Tables", false, kSimilarTablesSteps},
};

// --- compile-time checks of the rows ---

constexpr bool Filled(const char* s) {
    // Rejects both null and empty texts, so every text field a row carries must hold at least one
    // character.
    return s != nullptr && s[0] != '\0';
}

// Folds only the ASCII letters A to Z, which keeps it constexpr. With ignoreCase, "ULS" and "uls"
// compare equal; texts of different lengths fail at once.
constexpr bool SameText(std::string_view a, std::string_view b, bool ignoreCase) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (ignoreCase) {
            x = x >= 'A' && x <= 'Z' ? static_cast<char>(x - 'A' + 'a') : x;
            y = y >= 'A' && y <= 'Z' ? static_cast<char>(y - 'A' + 'a') : y;
        }
        if (x != y) return false;
    }
    return true;
}

// A dialog filter "Description|*.ext" for the kind's own extension.
constexpr bool FilterOf(const char* filter, std::string_view ext) {
    if (!Filled(filter)) return false;
    std::string_view f(filter);
    // The last bar separates the description from the pattern. A bar at position 0 means an empty
    // description. For "...(*.uld)|*.uld" the pattern "*.uld" has length 5 = 3 + 2 and ends in
    // "uld", so it passes.
    auto bar = f.rfind('|');
    if (bar == std::string_view::npos || bar == 0) return false;
    std::string_view pattern = f.substr(bar + 1);
    return pattern.size() == ext.size() + 2 && pattern.substr(0, 2) == "*." && pattern.substr(2) == ext;
}

// The shape follows from the name: split at the first "To".
constexpr bool ShapeMatchesName(const TConvertKind& k) {
    std::string_view name(k.ConvertType);
    // "QueryToTable" splits into "Query" and "Table", giving cs1To1; "TableSetToTableSet" gives
    // csNToN. A name that starts or ends with "To", or has no "To", fails.
    auto to = name.find("To");
    if (to == std::string_view::npos || to == 0 || to + 2 >= name.size()) return false;
    auto shape = ShapeOf(name.substr(0, to), name.substr(to + 2));
    return shape && *shape == k.Shape;
}

// Steps: a source page first, then a destination page, a map page only for
// N-to-N, the summary, and the convert page that suits the source.
constexpr bool StepsFit(const TConvertKind& k) {
    const auto& s = k.Steps;
    const bool set = k.Shape != cs1To1;
    // N-to-N needs 5 steps, every other shape needs 4.
    if (s.size() != (k.Shape == csNToN ? 5u : 4u)) return false;
    for (const TWizardPageStep& step : s)
        if (!Filled(step.Name) || !Filled(step.Description)) return false;
    const TWizardPage source = s[0].Page, dest = s[1].Page;
    // A set source must open with the schema selection page; a single source must open with either
    // the table or the query page.
    if (set ? source != wpSelectSourceDBSchema : source != wpOpenTable && source != wpOpenQuery) return false;
    if (dest != (k.Shape == csNToN ? wpSelectDestDBSchema : wpSetTable)) return false;
    if (k.Shape == csNToN && s[2].Page != wpItemMap) return false;
    return s[s.size() - 2].Page == wpSummary && s.back().Page == (set ? wpOutputAll : wpOutput);
}

constexpr bool RowsAreSound() {
    for (std::size_t i = 0; i < std::size(kKinds); ++i) {
        const TConvertKind& k = kKinds[i];
        if (!Filled(k.ConvertType) || !Filled(k.Extension) || !Filled(k.RecentKey) ||
            !Filled(k.MenuCaption) || !Filled(k.SessionMenuCaption) || !Filled(k.StartCaption))
            return false;
        if (!FilterOf(k.SessionFilter, k.Extension) || !FilterOf(k.OpenFilter, k.Extension)) return false;
        if (!ShapeMatchesName(k) || !StepsFit(k)) return false;
        // Each row is compared only with the rows before it, so every pair is checked once.
        // Extensions and recent keys are compared ignoring case, which matches
        // FindConvertKindByExt ignoring case.
        for (std::size_t j = 0; j < i; ++j) {
            const TConvertKind& o = kKinds[j];
            if (SameText(k.ConvertType, o.ConvertType, false) || SameText(k.Extension, o.Extension, true) ||
                SameText(k.RecentKey, o.RecentKey, true))
                return false;
        }
    }
    return true;
}

static_assert(RowsAreSound(), "every kind needs all its texts, filters for its own extension, a shape that "
                              "follows from its name, the steps of its shape, and a name, extension and "
                              "recent list of its own");

// The array is indexed by the enum value, so its order must follow cs1To1, csNTo1, csNToN.
constexpr std::array<const char*, kConvertShapeCount> kSetTypeNames = {"SetType1To1", "SetTypeNTo1",
                                                                       "SetTypeNToN"};
static_assert(Filled(kSetTypeNames[cs1To1]) && Filled(kSetTypeNames[csNTo1]) &&
              Filled(kSetTypeNames[csNToN]));

} // namespace

// There is no range check; `shape` must be one of the three enumerators.
const char* SetTypeName(TConvertShape shape) {
    return kSetTypeNames[shape];
}

// A span over the static array, valid for the whole run, in menu order.
std::span<const TConvertKind> ConvertKinds() {
    return kKinds;
}

// An exact, case-sensitive match. The static_assert proves that names are unique, so at most one
// row can match.
const TConvertKind* FindConvertKind(std::string_view convertType) {
    for (const TConvertKind& k : kKinds)
        if (convertType == k.ConvertType) return &k;
    return nullptr;
}

const TConvertKind* FindConvertKindByExt(std::string_view extension) {
    // Strips one leading dot, so ".ULS" becomes "ULS" and matches "uls". An empty text matches
    // nothing, because every extension is filled and the lengths differ.
    if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
    for (const TConvertKind& k : kKinds)
        if (SameText(extension, k.Extension, true)) return &k;
    return nullptr;
}

} // namespace velmora
