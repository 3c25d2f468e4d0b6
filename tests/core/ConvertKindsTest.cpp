// The catalogue of conversion kinds against the texts the program shows:
// menu order and captions, open-session filters, start page links and the
// wizard steps of each kind; and the look-ups by name and extension. (The
// session-file settings are checked through the factory in tests/app.)
#include "core/ConvertKinds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velmora;

namespace {

// Joins every step as "Name (Description)" and puts "; " only before the second and later steps,
// so a one-step kind gives just "Source (Config Source)" with no separator.
std::string StepsText(const TConvertKind& k) {
    std::string s;
    for (const TWizardPageStep& step : k.Steps)
        s += std::string(s.empty() ? "" : "; ") + step.Name + " (" + step.Description + ")";
    return s;
}

} // namespace

// Each row gives one kind's ConvertType and the texts, filter, tree-menu flag, wizard pages and
// step captions expected of it. The rows are listed in the order the kinds must appear in the
// menus.
TEST(ConvertKinds, MenusDialogsAndStepsOfEachKind) {
    struct {
        const char* Type;
        const char* Menu;
        const char* SessionMenu;
        const char* Start;
        const char* OpenFilter;
        bool OnTree;
        std::vector<TWizardPage> Pages;
        const char* Steps;
    } rows[] = {
        {"TableToTable",
         "Table To Table",
         "Table To Table Session",
         "Import From Table",
         "Import Table Session File (*.uld)|*.uld",
         true,
         {wpOpenTable, wpSetTable, wpSummary, wpOutput},
         "Source (Config Source); Target (Set Target); Summary (Summary); Convert (Convert Data)"},
        {"QueryToTable",
         "Query To Table",
         "Query To Table Session",
         "Import From Query",
         "Import Qeury Session File (*.ulq)|*.ulq",
         true,
         {wpOpenQuery, wpSetTable, wpSummary, wpOutput},
         "Source (Config Source); Target (Set Target); Summary (Summary); Convert (Convert Data)"},
        {"TableSetToTableSet",
         "Tables To Tables",
         "Tables To Tables Session",
         "Import All Tables",
         "Import All Tables Session File (*.ula)|*.ula",
         true,
         {wpSelectSourceDBSchema, wpSelectDestDBSchema, wpItemMap, wpSummary, wpOutputAll},
         "Open Source (Open Source Set); Target (Set Target Set); Map (Map Items); Summary (Summary); "
         "Convert (Convert Data)"},
        {"TableSetToTable",
         "Similar Tables To 1 Table",
         "Similar Tables To 1 Table Session",
         "Import Similar Tables",
         "Import Similar Tables Session File (*.uls)|*.uls",
         false,
         {wpSelectSourceDBSchema, wpSetTable, wpSummary, wpOutputAll},
         "Open Source (Open Source Set); Target (Set Target); Summary (Summary); Convert (Convert Data)"},
    };
    // Menu order is checked by comparing the pointers FindConvertKind returns. This only holds if
    // they point into one table laid out in menu order, so each row's kind must sit after the
    // previous row's.
    const TConvertKind* previous = nullptr;
    for (const auto& r : rows) {
        // Puts the row's type name into any failure message, so a failure shows which kind broke.
        SCOPED_TRACE(r.Type);
        const TConvertKind* found = FindConvertKind(r.Type);
        // ASSERT ends the test here so the following dereference never sees a null.
        ASSERT_NE(found, nullptr);
        const TConvertKind& k = *found;
        EXPECT_TRUE(!previous || previous < found); // menu order
        previous = found;
        EXPECT_STREQ(k.MenuCaption, r.Menu);
        EXPECT_STREQ(k.SessionMenuCaption, r.SessionMenu);
        EXPECT_STREQ(k.StartCaption, r.Start);
        EXPECT_STREQ(k.OpenFilter, r.OpenFilter);
        EXPECT_EQ(k.OnTreeMenu, r.OnTree);
        // The pages are compared as a list, apart from the step texts, so a wrong page or page
        // order is reported even when the captions happen to match.
        std::vector<TWizardPage> pages;
        for (const TWizardPageStep& s : k.Steps)
            pages.push_back(s.Page);
        EXPECT_EQ(pages, r.Pages);
        EXPECT_EQ(StepsText(k), r.Steps);
    }
}

// Name look-up is exact. Extension look-up takes the extension with or without its dot, in any
// letter case.
TEST(ConvertKinds, LookUpsAndShapes) {
    ASSERT_NE(FindConvertKind("TableSetToTable"), nullptr);
    EXPECT_EQ(FindConvertKind("TableSetToTable")->Shape, csNTo1);
    EXPECT_EQ(FindConvertKind("tabletotable"), nullptr); // names compare exactly
    EXPECT_EQ(FindConvertKind(""), nullptr);
    for (const char* ext : {".uls", "uls", ".ULS", "UlS"}) {
        ASSERT_NE(FindConvertKindByExt(ext), nullptr) << ext;
        EXPECT_STREQ(FindConvertKindByExt(ext)->ConvertType, "TableSetToTable") << ext;
    }
    // An empty text, a bare dot, a doubled dot, another extension, or a prefix or extension of the
    // right one are all rejected.
    for (const char* ext : {"", ".", ".txt", ".ul", "..uls", ".ulsx"})
        EXPECT_EQ(FindConvertKindByExt(ext), nullptr) << ext;

    // The shape depends on whether each side name contains "Set": like sides give 1To1 or NToN,
    // and a set into one table gives NTo1. One source into a set has no shape (nullopt).
    EXPECT_EQ(ShapeOf("Table", "Table"), cs1To1);
    EXPECT_EQ(ShapeOf("Query", "Table"), cs1To1);
    EXPECT_EQ(ShapeOf("TableSet", "Table"), csNTo1);
    EXPECT_EQ(ShapeOf("TableSet", "TableSet"), csNToN);
    EXPECT_EQ(ShapeOf("Table", "TableSet"), std::nullopt);
    EXPECT_EQ(ShapeOf("Tableset", "Table"), cs1To1); // "Set" is looked for case-sensitively
    // Each shape has a fixed name that starts with "SetType".
    EXPECT_STREQ(SetTypeName(cs1To1), "SetType1To1");
    EXPECT_STREQ(SetTypeName(csNTo1), "SetTypeNTo1");
    EXPECT_STREQ(SetTypeName(csNToN), "SetTypeNToN");
}
