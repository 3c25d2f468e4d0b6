// The flavour catalogue: every row's names through the parser that the
// connection, the type maps and the table creator share.
#include "dbf/table/DBFFlavourCatalogue.h"
#include "DBFTestUtil.h"
#include "core/TextUtils.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// Checks every row of kDBFFlavours against the name parser: FindDBFFormat and ParseDBFFormat must
// map the enum name, the short name, a lower-cased enum name, an upper-cased short name and a
// short name padded with a space and a tab back to that row's format. DBFFormatName must return
// the enum name, and NewDBFTable must build a table of that format. It also checks the fallbacks
// and errors: an empty string parses to kDefaultDBFFormat and a lone space to dfdBaseVII.
// Near-miss names fail, and casting kFlavourCount to a format gives a value that both
// DBFFormatName and NewDBFTable reject as "Unknown DBFFormat 7".
TEST(DBFFlavourCatalogue, EveryRowsNamesParseBackToItsFlavour) {
    for (const TDBFFlavourInfo& f : kDBFFlavours) {
        std::string enumName(f.EnumName), shortName(f.ShortName);
        for (const std::string& text :
             {enumName, shortName, LowerCase(enumName), UpperCase(shortName), " " + shortName + "\t"}) {
            EXPECT_EQ(FindDBFFormat(text), f.Format) << text;
            EXPECT_EQ(ParseDBFFormat(text), f.Format) << text;
        }
        EXPECT_EQ(DBFFormatName(f.Format), enumName);
        EXPECT_EQ(NewDBFTable(f.Format, "/tmp", "T")->DBFFormat(), f.Format) << enumName;
    }
    EXPECT_EQ(ParseDBFFormat(""), kDefaultDBFFormat);
    EXPECT_EQ(ParseDBFFormat(" "), dfdBaseVII);
    for (const char* bad : {"dfParadox", "df", "dBase", "VisualFoxPro2", "dfdfdBaseIII"}) {
        EXPECT_FALSE(FindDBFFormat(bad).has_value()) << bad;
        EXPECT_EQ(ErrorOf([&] { ParseDBFFormat(bad); }), std::string("Unknown DBFFormat ") + bad);
    }
    auto outside = static_cast<TDBFFormat>(kFlavourCount);
    EXPECT_EQ(ErrorOf([&] { DBFFormatName(outside); }), "Unknown DBFFormat 7");
    EXPECT_EQ(ErrorOf([&] { NewDBFTable(outside, "/tmp", "T"); }), "Unknown DBFFormat 7");
}

} // namespace
