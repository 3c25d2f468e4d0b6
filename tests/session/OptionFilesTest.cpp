// Each option class against the session file: what it writes, what it reads
// back (legacy keys, defaults, malformed values) and what SameAs compares.
#include "app/DBConvertObjectFactory.h"
#include "core/Environment.h"
#include "core/TextUtils.h"
#include "session/ConvertMiscOptions.h"
#include "session/ConvertRowsSelectOptions.h"
#include "session/DestSetContainOptions.h"
#include "session/ItemMapColumnOptions.h"
#include "session/QuerySourceOptions.h"
#include "session/SessionTestSupport.h"
#include "session/SourceSetChoiceOptions.h"
#include "session/StartupSettings.h"
#include "session/TableDestOptions.h"
#include "session/TableSourceOptions.h"

#include <filesystem>

using namespace velmora;
using test::ErrorOf;

namespace {

// Every call to Load rewrites the same o.uld, so each case reads only its own lines.
struct TOptionFiles : test::TSessionTest {
    // A "[Load]" file holding the given key lines.
    std::string Load(const std::string& lines) { return Write("o.uld", "[Load]\r\n" + lines); }
    // Reads one Load key straight from a file, where "<missing>" stands for an absent key.
    std::string Key(const std::string& file, const std::string& key) {
        return TMyIniFile(file).ReadString("Load", key, "<missing>");
    }
};

} // namespace

// Columns is one-based in the file and zero-based in memory: "1|3|6" loads as {0, 2, 5}, and
// blanks around numbers are ignored. Empty fields, non-numbers, zero and negatives fail the load
// with the message shown.
TEST_F(TOptionFiles, ColumnsAreOneBasedAndStrict) {
    struct {
        const char* Value;
        std::vector<int> Selection;
        const char* Error;
    } cases[] = {
        {"1|3|6", {0, 2, 5}, nullptr},
        {" 2 | 1 ", {1, 0}, nullptr},
        {"", {7}, nullptr}, // an empty value leaves the selection as it is
        {"1|x", {}, "'x' is not a valid integer value"},
        {"1||2", {}, "'' is not a valid integer value"},
        {"0", {}, "'0' is not a valid column number in \"Columns\""},
        {"-3", {}, "'-3' is not a valid column number in \"Columns\""},
    };
    for (const auto& c : cases) {
        TTableSourceOptions src;
        // The {7} preset lets the empty-value case show that the selection is left untouched.
        src.SetSelectedColumns({7});
        std::string file = Load(std::string("Columns=") + c.Value + "\r\n");
        if (c.Error) {
            EXPECT_EQ(ErrorOf([&] { src.LoadFromFile(file, "Load"); }), c.Error) << c.Value;
            continue;
        }
        src.LoadFromFile(file, "Load");
        EXPECT_EQ(src.SelectedColumns(), c.Selection) << c.Value;
    }
    // Saving adds one back, so {0, 2, 5} is written as "1|3|6".
    TQuerySourceOptions q;
    q.SetSelectedColumns({0, 2, 5});
    std::string out = Dir + "/cols.ulq";
    q.SaveToFile(out, "Load");
    EXPECT_EQ(Key(out, "Columns"), "1|3|6");
}

// The older keys Schema and Table are read, but saving writes SourceSchema and SourceTable, with
// Columns first. The quoted "Unit Price" keeps its blank.
TEST_F(TOptionFiles, TableSourceKeysLegacyKeysAndSelectedNames) {
    std::string file = Load("Schema=dbo\r\nShowViews=1\r\nTable=Order Details\r\n"
                            "SelectedFields=OrderID,\"Unit Price\"\r\nColumns=1|3\r\n");
    TTableSourceOptions src;
    src.LoadFromFile(file, "Load");
    EXPECT_EQ(src.SchemaOptions().Schema, "dbo");
    EXPECT_TRUE(src.SchemaOptions().ShowViews);
    EXPECT_EQ(src.TableOptions().TableName, "Order Details");
    EXPECT_EQ(src.TableOptions().Schema, "dbo"); // copied from the schema options
    EXPECT_EQ(src.StoredNames(), (std::vector<std::string>{"OrderID", "Unit Price"}));

    std::string out = Dir + "/t.uld";
    src.SaveToFile(out, "Load");
    EXPECT_EQ(test::ReadFileBytes(out),
              "[Load]\r\nColumns=1|3\r\nSourceSchema=dbo\r\nShowViews=1\r\n"
              "SourceTable=Order Details\r\nSelectedFields=OrderID,\"Unit Price\"\r\n");
    TTableSourceOptions again;
    again.LoadFromFile(out, "Load");
    EXPECT_TRUE(again.SameAs(src));
    again.TableOptions().TableName = "Orders";
    EXPECT_FALSE(again.SameAs(src));
    // Derived state does not count.
    TTableSourceOptions derived;
    derived.LoadFromFile(out, "Load");
    // SetOrigin fills in learned columns and sample rows, which SameAs leaves out of the
    // comparison.
    derived.SetOrigin({"OrderID", "ProductID", "Unit Price"}, {{"1", "2", "3"}});
    EXPECT_TRUE(derived.SameAs(src));
}

// Line breaks, bare LF or CRLF, are saved as the {<br>} token and come back as CRLF. ReaderSql
// drops one trailing semicolon, so "select 1;;" keeps one.
TEST_F(TOptionFiles, QueryTextKeepsItsLines) {
    TQuerySourceOptions q;
    q.QueryOptions().Sql = "select *\nfrom Orders\r\nwhere Freight > 10;";
    std::string out = Dir + "/q.ulq";
    q.SaveToFile(out, "Load");
    EXPECT_EQ(Key(out, "Sql"), "select *{<br>}from Orders{<br>}where Freight > 10;");
    TQuerySourceOptions back;
    back.LoadFromFile(out, "Load");
    EXPECT_EQ(back.QueryOptions().Sql, "select *\r\nfrom Orders\r\nwhere Freight > 10;");
    EXPECT_EQ(back.ReaderSql(), "select *\r\nfrom Orders\r\nwhere Freight > 10");
    back.QueryOptions().Sql = "select 1;;";
    EXPECT_EQ(back.ReaderSql(), "select 1;");

    // A source name of up to 84 characters is shown whole. A longer one is cut to 80 characters
    // plus " ...", so 85 characters give 84.
    struct {
        size_t Length;
        size_t Shown;
    } names[] = {{84, 84}, {85, 84}};
    for (const auto& n : names) {
        back.QueryOptions().Sql = std::string(n.Length, 'x');
        EXPECT_EQ(back.GetSourceName().size(), n.Shown) << n.Length;
    }
    back.QueryOptions().Sql = std::string(90, '\xc3') + "";
    back.QueryOptions().Sql.clear();
    // Counting is by character, not byte: 90 two-byte characters are cut after 80 of them, which
    // is 160 bytes, and then " ..." follows.
    for (int i = 0; i < 90; ++i)
        back.QueryOptions().Sql += "\xc3\xa4"; // 90 characters of two bytes each
    EXPECT_EQ(back.GetSourceName(), back.QueryOptions().Sql.substr(0, 160) + " ...");
    // A query source names its single item Data.
    EXPECT_EQ(back.GetItemName(), "Data");
}

// Unquoted names split at commas and blanks, so "a b,c" gives three, while quoted names stay
// whole. The older keys Tables and Collections are read too. From TableMaps only rows flagged -1
// or True are chosen, with ';' or '#' as separators.
TEST_F(TOptionFiles, SelectedItemsQuotedAndLegacy) {
    struct {
        const char* Lines;
        std::vector<std::string> Items;
    } cases[] = {
        {"SelectedItems=\"Order Details\"\r\n", {"Order Details"}},
        {"SelectedItems=\"Order Details\",Orders\r\n", {"Order Details", "Orders"}},
        {"SelectedItems=a b,c\r\n", {"a", "b", "c"}},
        {"Tables=Orders\r\n", {"Orders"}},
        {"Collections=Orders\r\n", {"Orders"}},
        {"TableMaps=-1#Customers#To Be Created|0#Orders#Orders|True#Items#ITEMS\r\n", {"Customers", "Items"}},
    };
    for (const auto& c : cases) {
        TSchemaChoiceOptions choice;
        choice.LoadFromFile(Load(c.Lines), "Load");
        EXPECT_EQ(choice.SelectedItems(), c.Items) << c.Lines;
    }
    // A single quoted name is written as it stands and reads back whole.
    TSchemaChoiceOptions one;
    // The output also carries the default empty schema and ShowViews=0, and the single quoted name
    // is written as it stands.
    one.ItemsOptions().Items = {"Order Details"};
    std::string out = Dir + "/c.uls";
    one.SaveToFile(out, "Load");
    EXPECT_EQ(test::ReadFileBytes(out),
              "[Load]\r\nSourceSchema=\r\nShowViews=0\r\nSelectedItems=\"Order Details\"\r\n");
    TSchemaChoiceOptions back;
    back.LoadFromFile(out, "Load");
    EXPECT_EQ(back.SelectedItems(), one.SelectedItems());
    // A TableMaps flag that is no boolean fails the load with the conversion message.
    EXPECT_EQ(ErrorOf([&] { back.LoadFromFile(Load("TableMaps=maybe;Orders;X\r\n"), "Load"); }),
              "'maybe' is not a valid boolean value");
}

// Each field is written as "name;type;date format;null text", with fields joined by '|'. The
// characters ',', '#' and '*' also work as part separators, and an empty value loads no fields.
TEST_F(TOptionFiles, DestFieldsGrammar) {
    struct {
        const char* Value;
        std::vector<std::string> Fields;
        std::vector<std::string> Dates;   // per field
        std::vector<std::string> NullIfs; // per field
    } cases[] = {
        {"CUSTID;char(10);;NULL|BORN;date;yyyy-mm-dd;", {"CUSTID", "BORN"}, {"", "yyyy-mm-dd"}, {"NULL", ""}},
        {"NAME,C(20),,NULL", {"NAME"}, {""}, {"NULL"}},
        {"A#N(5)#N/A|B#D#-", {"A", "B"}, {"", ""}, {"N/A", "-"}}, // three parts: the third is the NULLIF text
        {"A*x*ymd*0", {"A"}, {"ymd"}, {"0"}},
        {"", {}, {}, {}},
    };
    for (const auto& c : cases) {
        TTableDestOptions dest;
        dest.LoadFromFile(Load(std::string("DestFields=") + c.Value + "\r\n"), "Load");
        ASSERT_EQ(dest.FieldNames(), c.Fields) << c.Value;
        for (int k = 0; k < dest.FieldCount(); ++k) {
            EXPECT_EQ(dest.DateFormat(k), c.Dates[k]) << c.Value;
            EXPECT_EQ(dest.NullIf(k), c.NullIfs[k]) << c.Value;
        }
    }
    TTableDestOptions dest;
    // A field of one or two parts fails the whole load with the same parse error, even when
    // another field in the list is well formed.
    for (const char* bad : {"A;B", "A;x;;|B", "A"})
        EXPECT_EQ(
            ErrorOf([&] { dest.LoadFromFile(Load(std::string("DestFields=") + bad + "\r\n"), "Load"); }),
            "TTableDestOptions.LoadFromFile, Parse Fields Error.")
            << bad;
    // The legacy key.
    dest.LoadFromFile(Load("Fields=X;;;\r\n"), "Load");
    EXPECT_EQ(dest.FieldNames(), std::vector<std::string>{"X"});
}

TEST_F(TOptionFiles, LoadTypesAndTheUpdateKeyLine) {
    // Names in any case and the numbers of each kind (the table-set kind's
    // older files number them otherwise); anything else fails the load.
    struct {
        const char* Value;
        const char* Table; // nullptr: refused
        const char* Batch;
    } cases[] = {
        {"", "Append", "Append"},          {"0", "Append", "Replace"},     {"1", "Replace", "Append"},
        {"2", "Update", nullptr},          {"3", "Upsert", nullptr},       {"replace", "Replace", "Replace"},
        {" APPEND ", "Append", "Append"},  {"Update", "Update", "Update"}, {"upSERT", "Upsert", "Upsert"},
        {"9", nullptr, nullptr},           {"-1", nullptr, nullptr},       {"x", nullptr, nullptr},
        {"Replace all", nullptr, nullptr}, {"1.0", nullptr, nullptr},
    };
    // The table kind numbers its types 0 Append, 1 Replace, 2 Update, 3 Upsert; the batch kind
    // numbers 0 Replace, 1 Append and refuses 2 and 3. Names are trimmed and matched regardless of
    // case, an empty value means Append for both kinds, and decimals, negatives, unknown numbers
    // or extra words are refused.
    for (const auto& c : cases) {
        std::string file = Load(std::string("LoadType=") + c.Value + "\r\n");
        // The error message quotes the value trimmed.
        std::string shown = Trim(c.Value);
        TTableDestOptions dest;
        std::string error = ErrorOf([&] { dest.LoadFromFile(file, "Load"); });
        if (c.Table)
            EXPECT_EQ(dest.TableOptions().LoadType, c.Table) << c.Value << ": " << error;
        else
            EXPECT_EQ(error, "The session value LoadType=" + shown +
                                 " is not a load type: use Append, Replace, Update or Upsert (or 0 Append, 1 "
                                 "Replace, 2 Update, 3 Upsert)");
        TDestBatchDBOptions batch;
        error = ErrorOf([&] { batch.LoadFromFile(file, "Load"); });
        if (c.Batch)
            EXPECT_EQ(batch.LoadType, c.Batch) << c.Value << ": " << error;
        else
            EXPECT_EQ(error,
                      "The session value LoadType=" + shown +
                          " is not a load type: use Append, Replace, Update or Upsert (or 0 Replace, 1 "
                          "Append)");
    }
    // Never set: written as Replace.
    std::string out = Dir + "/d.uld";
    TTableDestOptions fresh;
    fresh.SaveToFile(out, "Load");
    // The default is written as the number 1, with no UpdateKey line.
    EXPECT_EQ(Key(out, "LoadType"), "1");
    EXPECT_EQ(Key(out, "UpdateKey"), "<missing>");
    // Update writes its key; switching to Append leaves the line, and it reads back.
    fresh.TableOptions().LoadType = "Update";
    fresh.TableOptions().UpdateKey = "ID";
    fresh.SaveToFile(out, "Load");
    fresh.TableOptions().LoadType = "Append";
    fresh.TableOptions().UpdateKey = "OTHER";
    fresh.SaveToFile(out, "Load");
    // Saved as Append, LoadType becomes 0, and the key line is not rewritten, so the reload gets
    // ID while fresh holds OTHER.
    EXPECT_EQ(Key(out, "LoadType"), "0");
    TTableDestOptions back;
    back.LoadFromFile(out, "Load");
    EXPECT_EQ(back.TableOptions().LoadType, "Append");
    EXPECT_EQ(back.TableOptions().UpdateKey, "ID");
    EXPECT_TRUE(back.SameAs(fresh)); // the update key only counts for Update and Upsert
}

// Two destinations with the same table and field compare equal. Changing only the date format, or
// only the null text, of the field makes them differ.
TEST_F(TOptionFiles, DestSameAsSeesDateFormatsAndNullTexts) {
    TTableDestOptions a, b;
    for (TTableDestOptions* d : {&a, &b}) {
        d->TableOptions().TableName = "T";
        d->AddFieldUnchecked({"BORN", "yyyy-mm-dd", "NULL", false});
    }
    EXPECT_TRUE(a.SameAs(b));
    b.ClearFields();
    b.AddFieldUnchecked({"BORN", "dd.mm.yyyy", "NULL", false});
    EXPECT_FALSE(a.SameAs(b));
    b.ClearFields();
    b.AddFieldUnchecked({"BORN", "yyyy-mm-dd", "", false});
    EXPECT_FALSE(a.SameAs(b));
    // Checked adding keeps a date format only for date fields (none known here).
    b.ClearFields();
    b.AddFieldChecked({"BORN", "yyyy-mm-dd", "NULL", false});
    EXPECT_EQ(b.DateFormat(0), "");
}

TEST_F(TOptionFiles, RowSelectionAndMiscDefaults) {
    TConvertRowsSelectOptions rows;
    // A non-numeric LoadRows is not refused: it leaves the count at 0 and the type empty, so the
    // selection is not partial.
    rows.LoadFromFile(Load("LoadRows=abc\r\n"), "Load");
    EXPECT_EQ(rows.LoadRowsType, "");
    EXPECT_EQ(rows.LoadRows, 0);
    EXPECT_EQ(rows.SkipRows, 0);
    EXPECT_FALSE(rows.IsPart());
    // Negative numbers and numbers past a 64-bit count fail the load, naming the key.
    struct {
        const char* Lines;
        const char* Error;
    } refused[] = {
        {"SkipRows=-10\r\n", "SkipRows=-10"},
        {"LoadRows=-5\r\n", "LoadRows=-5"},
        {"SkipRows=9223372036854775808\r\n", "SkipRows=9223372036854775808"},
        {"LoadRows=99999999999999999999999\r\n", "LoadRows=99999999999999999999999"},
        {"LoadRows=-99999999999999999999999\r\n", "LoadRows=-99999999999999999999999"},
    };
    // The upper bound is 9223372036854775807, the largest signed 64-bit value, so the value one
    // above it is refused just like a negative.
    for (const auto& c : refused)
        EXPECT_EQ(ErrorOf([&] { rows.LoadFromFile(Load(c.Lines), "Load"); }),
                  std::string("The session value ") + c.Error +
                      " is out of range: use a whole number from 0 to 9223372036854775807")
            << c.Lines;
    // The maximum itself loads, and so does a SkipRows past 32 bits.
    rows.LoadFromFile(Load("LoadRowsType=Part\r\nLoadRows=9223372036854775807\r\nSkipRows=4294967296\r\n"),
                      "Load");
    EXPECT_EQ(rows.LoadRows, 9223372036854775807LL);
    EXPECT_EQ(rows.SkipRows, 4294967296LL);
    // The type matches regardless of case.
    rows.LoadFromFile(Load("LoadRowsType=PART\r\nLoadRows=5\r\nSkipRows=10\r\n"), "Load");
    EXPECT_TRUE(rows.IsPart());
    EXPECT_EQ(rows.LoadRows, 5);
    EXPECT_EQ(rows.SkipRows, 10);

    TConvertMiscOptions misc;
    // The count is 0 until a load, which sets it to 50 when the key is missing or not a number.
    EXPECT_EQ(misc.ErrorsToAllow, 0);
    misc.LoadFromFile(Load("LogFile=\"/tmp/a b.log\"\r\n"), "Load");
    EXPECT_EQ(misc.ErrorsToAllow, 50);
    // The surrounding quotes are removed from the path.
    EXPECT_EQ(misc.LogFile, "/tmp/a b.log");
    misc.LoadFromFile(Load("ErrorsToAllow=x\r\n"), "Load");
    EXPECT_EQ(misc.ErrorsToAllow, 50);

    std::string out = Dir + "/m.uld";
    // Both objects save into one file in turn, the row keys first. LogFile is written empty
    // because the last load, whose file lacked that key, cleared it.
    rows.SaveToFile(out, "Load");
    misc.SaveToFile(out, "Load");
    EXPECT_EQ(test::ReadFileBytes(out), "[Load]\r\nLoadRowsType=PART\r\nLoadRows=5\r\nSkipRows=10\r\n"
                                        "ErrorsToAllow=50\r\nLogFile=\r\n");
}

TEST_F(TOptionFiles, TableAndFieldMaps) {
    // Only rows flagged true survive parsing, here two of three, and '#' works like ';'. A row of
    // two parts raises an index error, an empty flag raises a boolean error, and formatting writes
    // the kept rows back with ';'.
    auto rows = TTableItemMapDestColumnOptions::ParseTableMaps(
        "-1;Customers;To Be Created|0;Orders;Orders|-1;Items;ITEMS");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], (TItemMapItem{true, "Items", "ITEMS"}));
    EXPECT_EQ(TTableItemMapDestColumnOptions::ParseTableMaps(
                  "-1#Customers#To Be Created|0#Orders#Orders|-1#Items#ITEMS"),
              rows);
    EXPECT_EQ(ErrorOf([] { TTableItemMapDestColumnOptions::ParseTableMaps("-1;Customers"); }),
              "List index out of bounds (2)");
    EXPECT_EQ(ErrorOf([] { TTableItemMapDestColumnOptions::ParseTableMaps(";Customers;X"); }),
              "'' is not a valid boolean value");
    EXPECT_EQ(TTableItemMapDestColumnOptions::FormatTableMaps(rows),
              "-1;Customers;To Be Created|-1;Items;ITEMS");

    // Field maps are comma-separated "table=map" entries, each optionally quoted, with '#' read as
    // ';'. All three spellings parse to the same list.
    const char* plain = "Orders=-1;ID;ID;;0|0;Notes;;;0,Items=-1;A;A;;0";
    const char* quoted = "\"Orders=-1;ID;ID;;0|0;Notes;;;0\",\"Items=-1;A;A;;0\"";
    const char* hashes = "Orders=-1#ID#ID##0|0#Notes###0,Items=-1#A#A##0";
    TStringList maps = TTableItemMapDestColumnOptions::ParseFieldMaps(plain);
    EXPECT_EQ(maps.Values("Orders"), "-1;ID;ID;;0|0;Notes;;;0");
    EXPECT_EQ(TTableItemMapDestColumnOptions::ParseFieldMaps(quoted), maps);
    EXPECT_EQ(TTableItemMapDestColumnOptions::ParseFieldMaps(hashes), maps);
    // Entries with blanks are quoted when written and read back whole.
    maps.SetValue("Order Details", "-1;Unit Price;PRICE;;0");
    EXPECT_EQ(
        TTableItemMapDestColumnOptions::ParseFieldMaps(TTableItemMapDestColumnOptions::FormatFieldMaps(maps)),
        maps);
}

// ReadBuffer comes from config.ini in the app data folder, where [Unload] takes precedence over
// [DBRead]. A non-number gives 50.
TEST_F(TOptionFiles, ReadBufferOfConfigIni) {
    std::string config = GetAppDataFolder("Velmora") + "config.ini";
    struct {
        const char* Text;
        int Buffer;
        int FetchRows;
    } cases[] = {
        {"[DBRead]\r\nReadBuffer=200\r\n", 200, 200},
        {"[DBRead]\r\nReadBuffer=50\r\n[Unload]\r\nReadBuffer=500\r\n", 500, 500},
        {"[Unload]\r\nReadBuffer=70000\r\n", 70000, 50},
        {"[DBRead]\r\nReadBuffer=0\r\n", 0, 50},
        {"[DBRead]\r\nReadBuffer=lots\r\n", 50, 50},
    };
    for (const auto& c : cases) {
        test::WriteFileBytes(config, c.Text);
        TStartupSettings::Load();
        EXPECT_EQ(TStartupSettings::ReadBuffer(), c.Buffer) << c.Text;
        // FetchRowsFor passes 200 and 500 through but turns 0 and 70000 into 50.
        EXPECT_EQ(TDBConvertObjectFactory::FetchRowsFor(TStartupSettings::ReadBuffer()), c.FetchRows);
    }
    // Deleting config.ini and loading again restores the default of 50 for later tests.
    std::filesystem::remove(config);
    TStartupSettings::Load();
    EXPECT_EQ(TStartupSettings::ReadBuffer(), 50);
}
