#pragma once
// The catalogue of conversion kinds: one row per kind with every text and
// choice that names it outside the factories' class tables: the kind's name,
// its shape, the session file's extension, recent list and dialog filters, the
// menu and start-page captions and the wizard's steps. Adding a kind starts
// with a row here; the rows are checked at compile time (ConvertKinds.cpp).
//
//   const TConvertKind* k = FindConvertKind("QueryToTable");
//   k->Extension;                                 // "ulq"
//   FindConvertKindByExt(".ULS")->ConvertType;    // "TableSetToTable"
//   for (const TConvertKind& kind : ConvertKinds()) menu.Add(kind.MenuCaption);
//   ShapeOf("TableSet", "Table");                  // csNTo1
//
// It lives in core, not beside the factories in app, because the session
// model reads it too (session-file settings, recent lists) and the session
// library must not depend on the factories' folder for plain data. The class
// names a kind's option objects, controllers and packages are created by stay
// with the session object factories in app (ConvertSessionObjectFactory.cpp,
// DBToDBSessionObjectFactory.cpp), indexed by TConvertShape.
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace velmora {

// How many source items go into how many destination tables; the factories
// choose the set, map and execute classes by it.
enum TConvertShape { cs1To1, csNTo1, csNToN };
inline constexpr std::size_t kConvertShapeCount = 3;

// 1-to-1: neither side type contains "Set"; N-to-1: only the source's does;
// N-to-N: both do. A set destination with a single source has no shape.
constexpr std::optional<TConvertShape> ShapeOf(std::string_view sourceType, std::string_view destType) {
    const bool sourceSet = sourceType.find("Set") != std::string_view::npos;
    const bool destSet = destType.find("Set") != std::string_view::npos;
    if (!sourceSet && !destSet) return cs1To1;
    if (sourceSet && !destSet) return csNTo1;
    if (sourceSet && destSet) return csNToN;
    return std::nullopt;
}

// The set type source options carry: "SetType1To1", "SetTypeNTo1", "SetTypeNToN".
const char* SetTypeName(TConvertShape shape);

// The pages a wizard can show, one per step dialog.
enum TWizardPage {
    wpOpenTable,
    wpOpenQuery,
    wpSelectSourceDBSchema,
    wpSetTable,
    wpSelectDestDBSchema,
    wpItemMap,
    wpSummary,
    wpOutput,    // progress of one item
    wpOutputAll, // progress of one item and of the whole set
};

// One wizard step: its page, the name shown as caption and in the step list,
// and the description under it.
struct TWizardPageStep {
    TWizardPage Page;
    const char* Name;
    const char* Description;
};

struct TConvertKind {
    const char* ConvertType; // "TableToTable"; source and destination types split at "To"
    TConvertShape Shape;
    const char* Extension;          // session file extension without the dot: "uld"
    const char* RecentKey;          // recent-list sub-key under the program's registry key
    const char* SessionFilter;      // the session's file dialog filter (save dialog)
    const char* OpenFilter;         // the main window's open-session dialog filter
    const char* MenuCaption;        // File menu and Import button: starts the wizard
    const char* SessionMenuCaption; // File > Open Session: opens a saved session
    const char* StartCaption;       // start-a-task links ("Wizard" and "Open Saved Session")
    bool OnTreeMenu;                // also offered on the object trees' popup menus
    std::span<const TWizardPageStep> Steps;
};

// Every kind, in the order the menus, toolbar and start page show them.
std::span<const TConvertKind> ConvertKinds();
// The row of a kind name (exact); null when there is none.
const TConvertKind* FindConvertKind(std::string_view convertType);
// The row of a session-file extension, with or without its dot, any letter
// case; null when there is none.
const TConvertKind* FindConvertKindByExt(std::string_view extension);

} // namespace velmora
