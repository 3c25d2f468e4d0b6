// Whole sessions against their files: typing, the worked Customers example,
// hand-written files of every kind, backups, recent lists, change detection
// and files that must be refused.
#include "session/ConvertSession.h"
#include "core/Environment.h"
#include "core/TextUtils.h"
#include "platform/RegistryStore.h"
#include "session/ItemMapColumnOptions.h"
#include "session/QuerySourceOptions.h"
#include "session/SessionTestSupport.h"
#include "session/SessionText.h"
#include "session/TableDestOptions.h"
#include "session/TableSourceOptions.h"

#include <filesystem>

using namespace velmora;
using test::ErrorOf;

namespace {

// A table-to-table session as saved, with CRLF line ends. Columns is one-based. DestFields has one
// destination field per "|" entry, with the null marker as the fourth part.
const char* const kCustomers =
    "[Load]\r\n"
    "ConvertType=TableToTable\r\n"
    "SourceType=Table\r\n"
    "DestType=Table\r\n"
    "SourceStoreType=\r\n"
    "Columns=1|2|4\r\n"
    "SourceSchema=\r\n"
    "ShowViews=0\r\n"
    "SourceTable=Customers\r\n"
    "SelectedFields=CustomerID,CompanyName,\"Contact Name\"\r\n"
    "DestSchema=\r\n"
    "DestTable=CUSTOMERS\r\n"
    "LoadType=0\r\n"
    "SaveToSqlFile=\r\n"
    "SqlToSqlEncoding=\r\n"
    "DestFields=CUSTID;char(10);;NULL|COMPANY;char(40);;NULL|CONTACT;char(30);;NULL\r\n"
    "LoadRowsType=All\r\n"
    "LoadRows=0\r\n"
    "SkipRows=0\r\n"
    "ErrorsToAllow=0\r\n"
    "LogFile=C:\\Users\\user1\\AppData\\Roaming\\Velmora\\20180319.log\r\n";

// Open builds a session from a file's contents through the fixture's factory; New builds an
// unsaved session from a convert type name.
struct TSessions : test::TSessionTest {
    std::unique_ptr<TConvertSession> Open(const std::string& file) {
        return Factory->LoadSession<TConvertSession>(file);
    }
    std::unique_ptr<TConvertSession> New(const char* kind) {
        return Factory->NewSession<TConvertSession>(TConvertTypeInfo::FromConvertType(kind));
    }
};

} // namespace

TEST_F(TSessions, WorkedCustomersExample) {
    // Named .ulq on purpose: the "Load" section types it, not the extension.
    std::string file = Write("Customers.ulq", kCustomers);
    auto s = Open(file);
    EXPECT_EQ(s->ConvertTypeOptions().ConvertType, "TableToTable");
    EXPECT_TRUE(s->ConvertTypeOptions().Is1To1());
    auto& src = dynamic_cast<TTableSourceOptions&>(s->SourceOptions());
    // One-based "1|2|4" becomes zero-based {0, 1, 3}.
    EXPECT_EQ(src.SelectedColumns(), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(src.TableName(), "Customers");
    auto& dest = dynamic_cast<TTableDestOptions&>(s->DestOptions());
    EXPECT_EQ(dest.FieldNames(), (std::vector<std::string>{"CUSTID", "COMPANY", "CONTACT"}));
    EXPECT_TRUE(dest.DateFormats().Empty());
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(dest.NullIf(k), "NULL");
    // LoadType 0 reads as "Append" for a single-table destination.
    EXPECT_EQ(dest.TableOptions().LoadType, "Append");
    EXPECT_EQ(s->MiscOptions().ErrorsToAllow, 0);
    EXPECT_EQ(s->GetItemCount(), 1);
    EXPECT_EQ(s->GetSourceName(), "Customers");
    EXPECT_EQ(s->GetDestName(), "CUSTOMERS");
    // A freshly loaded session matches its file, so it does not count as modified.
    EXPECT_FALSE(s->IsModified());

    // Saved over a copy of itself: the same bytes, and the old ones in .bak.
    std::string copy = Write("copy.uld", kCustomers);
    // Saving over an existing file first copies its old bytes to a ".bak" beside it, and the
    // session then takes the new file name.
    s->SaveToFile(copy);
    EXPECT_EQ(test::ReadFileBytes(copy), kCustomers);
    EXPECT_EQ(test::ReadFileBytes(copy + ".bak"), kCustomers);
    EXPECT_EQ(s->FileName(), copy);
}

TEST_F(TSessions, TypingByContentThenByExtension) {
    struct {
        const char* Name;
        const char* Text;
        const char* Kind; // nullptr: the session cannot be made
    } cases[] = {
        {"both.uls",
         "[Convert]\r\nConvertType=QueryToTable\r\nSourceType=Query\r\nDestType=Table\r\n"
         "[Load]\r\nConvertType=TableSetToTable\r\nSourceType=TableSet\r\nDestType=Table\r\n",
         "TableSetToTable"},
        {"onlyname.uld", "[Load]\r\nConvertType=QueryToTable\r\n", "TableToTable"},
        {"full.uld", "[Load]\r\nConvertType=QueryToTable\r\nSourceType=Query\r\nDestType=Table\r\n",
         "QueryToTable"},
        {"upper.ULA", "[Other]\r\nX=1\r\n", "TableSetToTableSet"},
        {"none.txt", "[Other]\r\n", nullptr},
    };
    // Content decides the kind only when it gives ConvertType, SourceType and DestType, and a
    // [Load] section outranks [Convert]. A ConvertType alone is not enough, so "onlyname.uld"
    // falls back to the table-to-table kind of its extension.
    for (const auto& c : cases) {
        std::string file = Write(c.Name, c.Text);
        // With no typing keys and an unknown extension the factory fails, and the message lists
        // the four empty typing fields.
        if (!c.Kind) {
            EXPECT_EQ(
                ErrorOf([&] { Open(file); }),
                "TConvertSessionObjectFactory.NewSourceSetOptions Error ConvertTypeOptions: ConvertType: , "
                "SourceType: , DestType: , SourceStoreType: ");
            continue;
        }
        auto s = Open(file);
        EXPECT_EQ(s->ConvertTypeOptions().ConvertType, c.Kind) << c.Name;
        EXPECT_EQ(s->ConvertTypeOptions().SourceType, TConvertTypeInfo::FromConvertType(c.Kind).SourceType);
    }
    // Extensions match without regard to case.
    EXPECT_TRUE(Factory->IsSessionFile(Dir + "/a.ULD"));
    auto typed = TConvertTypeOptions::CreateFromSessionFile(
        Write("t.x", "[load]\r\nSourceType=\"Table\"\r\nDestType= TableSet \r\n"));
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->SourceType, "Table");
    EXPECT_EQ(typed->DestType, "TableSet");
    // A table source with a table-set destination fits none of the three shapes.
    EXPECT_FALSE(typed->Is1To1() || typed->IsNTo1() || typed->IsNToN());
    EXPECT_EQ(TConvertTypeOptions::ItemsWordOf("Table"), "files");
    EXPECT_EQ(TConvertTypeOptions::ItemsWordOf("TableSet"), "tables");
}

// Files of each kind as a person would write them: any case, blanks around
// "=", quotes, LF line ends, keys in any order, legacy names.
TEST_F(TSessions, HandWrittenFilesOfEveryKindRoundTrip) {
    struct {
        const char* Name;
        const char* Text;
        std::function<void(TConvertSession&)> Check;
    } cases[] = {
        {"table.uld",
         "[load]\nsourcetable = Orders\nDestTable=\"ORDERS\"\nLoadType = 2\nUpdateKey=ORDERID\n"
         "DestFields=ORDERID;;;|SHIPNAME;;;\nColumns=1|8\nConvertType=TableToTable\n",
         [](TConvertSession& s) {
             auto& d = dynamic_cast<TTableDestOptions&>(s.DestOptions());
             EXPECT_EQ(d.GetTableName(), "ORDERS");
             // LoadType 2 reads as "Update".
             EXPECT_EQ(d.TableOptions().LoadType, "Update");
             EXPECT_EQ(d.TableOptions().UpdateKey, "ORDERID");
             EXPECT_EQ(s.SourceOptions().SelectedColumns(), (std::vector<int>{0, 7}));
             // When ErrorsToAllow is absent from the file it reads as 50.
             EXPECT_EQ(s.MiscOptions().ErrorsToAllow, 50);
         }},
        {"query.ulq",
         "[Load]\nSql=select o.OrderID, c.CompanyName{<br>}from Orders o inner join Customers c "
         "on c.CustomerID = o.CustomerID;\nDestTable=ORDERLIST\nLoadRowsType=Part\nLoadRows=5\nSkipRows=10\n",
         [](TConvertSession& s) {
             auto& q = dynamic_cast<TQuerySourceOptions&>(s.SourceOptions());
             // "{<br>}" in the file becomes a CRLF line break, and the trailing semicolon is
             // dropped.
             EXPECT_EQ(q.ReaderSql(),
                       "select o.OrderID, c.CompanyName\r\nfrom Orders o inner join Customers c "
                       "on c.CustomerID = o.CustomerID");
             EXPECT_TRUE(s.RowsSelectOptions().IsPart());
             // A query source reports "Data" as its name.
             EXPECT_EQ(s.GetSourceName(), "Data");
         }},
        {"similar.uls", "[Load]\nSelectedItems=Orders,\"Orders 2017\"\nColumns=2|1\nDestTable=ALLORDERS\n",
         [](TConvertSession& s) {
             EXPECT_EQ(s.GetItemCount(), 2);
             EXPECT_EQ(s.GetSourceName(), "Orders"); // the first chosen table is current
             // The column order from the file is kept, not sorted.
             EXPECT_EQ(s.SourceOptions().SelectedColumns(), (std::vector<int>{1, 0}));
             EXPECT_EQ(s.SourceOptions().SetType(), "SetTypeNTo1");
         }},
        {"all.ula",
         "[Load]\nSelectedItems=Customers,Orders,Items\nLoadType=0\n"
         "TableMaps=-1;Customers;To Be Created|0;Orders;Orders|-1;Items;ITEMS\n"
         "FieldsMaps=\"Items=-1;ID;ID;;0|0;Notes;;;0\"\n",
         [](TConvertSession& s) {
             // Three tables are selected and two of the TableMaps entries carry -1; the item count
             // is two.
             EXPECT_EQ(s.GetItemCount(), 2);
             auto& map = dynamic_cast<TNToNItemMapOptions&>(s.ItemMap());
             // GetOriginIndex maps item 1 back to the row for Items, the third map row. Item 2
             // does not exist, and the call throws with the index in its message.
             EXPECT_EQ(map.Rows()[map.GetOriginIndex(1)].SourceName, "Items");
             EXPECT_EQ(ErrorOf([&] { map.GetOriginIndex(2); }), "TNToNItemMapOptions.GetOriginIndex(2)");
             auto& contain = dynamic_cast<TSchemaContainOptions&>(
                 dynamic_cast<TNItemDestSetOptions&>(s.DestSet()).Contain());
             // The same legacy 0 that means Append for a single table means Replace here.
             EXPECT_EQ(contain.BatchOptions().LoadType, "Replace"); // legacy 0
             auto& col = dynamic_cast<TTableItemMapDestColumnOptions&>(map.DestColumn());
             // FieldsMaps is keyed by source table name, and the quotes around the whole value are
             // removed.
             EXPECT_EQ(col.FieldMaps().Values("Items"), "-1;ID;ID;;0|0;Notes;;;0");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto s = Open(Write(c.Name, c.Text));
        c.Check(*s);
        // Loading alone never marks a session modified.
        EXPECT_FALSE(s->IsModified());
        std::string out = Dir + "/out-" + c.Name;
        s->SaveToFile(out);
        auto again = Open(out);
        c.Check(*again);
        // After a save and reload the two sessions compare equal. A further save must reproduce
        // the same bytes, so the written form is stable.
        EXPECT_TRUE(again->SameAs(*s));
        // A second save changes nothing.
        std::string before = test::ReadFileBytes(out);
        again->SaveToFile(out);
        EXPECT_EQ(test::ReadFileBytes(out), before);
    }
}

TEST_F(TSessions, FirstSaveWritesTheKeysInOrder) {
    // Keys shared by every kind: the typing block first, then the destination block, then the run
    // settings last.
    const std::vector<std::string> head = {"ConvertType", "SourceType", "DestType", "SourceStoreType"};
    const std::vector<std::string> dest = {"DestSchema",    "DestTable",        "LoadType",
                                           "SaveToSqlFile", "SqlToSqlEncoding", "DestFields"};
    const std::vector<std::string> tail = {"LoadRowsType", "LoadRows", "SkipRows", "ErrorsToAllow",
                                           "LogFile"};
    auto join = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    // The table-set destination has no table destination block; its DestSchema and LoadType come
    // among its own keys, after the choice lines.
    struct {
        const char* Kind;
        std::vector<std::string> Keys;
    } cases[] = {
        {"TableToTable",
         join({head, {"Columns", "SourceSchema", "ShowViews", "SourceTable", "SelectedFields"}, dest, tail})},
        {"QueryToTable", join({head, {"Columns", "Sql"}, dest, tail})},
        // The table source's "SourceSchema" and "ShowViews" are the choice's lines.
        {"TableSetToTable",
         join({head,
               {"SourceSchema", "ShowViews", "SelectedItems", "Columns", "SourceTable", "SelectedFields"},
               dest,
               tail})},
        {"TableSetToTableSet", join({head,
                                     {"SourceSchema", "ShowViews", "SelectedItems", "DestSchema", "LoadType",
                                      "TableMaps", "FieldsMaps"},
                                     tail})},
    };
    for (const auto& c : cases) {
        auto s = New(c.Kind);
        std::string file = Dir + "/new-" + c.Kind;
        s->SaveToFile(file);
        std::vector<std::string> keys;
        // A key is the text before the first "=" on each line; section headers have none and drop
        // out.
        for (const std::string& line : SplitKeepEmpty(test::ReadFileBytes(file), '\n'))
            if (line.find('=') != std::string::npos) keys.push_back(line.substr(0, line.find('=')));
        EXPECT_EQ(keys, c.Keys) << c.Kind;
        // A first save, with no file there yet, makes no backup.
        EXPECT_FALSE(std::filesystem::exists(file + ".bak"));
    }
}

TEST_F(TSessions, RecentListsAndBackups) {
    // The registry file outlives each test, so the list key is cleared first to start from an
    // empty list.
    TRegistryStore().DeleteKey("Software\\Corvanta\\Velmora\\TableSessions");
    auto s = New("TableToTable");
    std::string a = Dir + "/a.uld", b = Dir + "/b.uld";
    s->SaveToFile(a);
    s->SaveToFile(b);
    // Each path appears once even though a is saved twice; the expected order is a, then b.
    s->SaveToFile(a);
    EXPECT_EQ(s->RecentList().Key(), "Software\\Corvanta\\Velmora\\TableSessions");
    EXPECT_EQ(s->RecentList().Items(), (std::vector<std::string>{a, b}));
    // The second save of a overwrote an existing file and so left a backup.
    EXPECT_TRUE(std::filesystem::exists(a + ".bak"));

    // A file holding a password stays private, and so does its backup.
    std::filesystem::permissions(a, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // After the file is limited to its owner, the next save keeps group and other bits off both
    // the new file and the backup.
    s->SaveToFile(a);
    auto others = std::filesystem::perms::group_all | std::filesystem::perms::others_all;
    EXPECT_EQ(std::filesystem::status(a).permissions() & others, std::filesystem::perms::none);
    EXPECT_EQ(std::filesystem::status(a + ".bak").permissions() & others, std::filesystem::perms::none);

    // The recent dump keeps the session's own name and touches no list.
    std::string dump = GetAppDataFolder("Velmora") + "recent.uld";
    test::WriteFileBytes(dump, "[Load]\r\nUpdateKey=STALE\r\n");
    // DumpRecent rewrites the dump file completely, so the stale key left in it disappears.
    s->DumpRecent();
    // The dump changes neither the session's file name nor the recent list.
    EXPECT_EQ(s->FileName(), a);
    EXPECT_EQ(s->RecentList().Items().size(), 2u);
    EXPECT_EQ(TMyIniFile(dump).ReadString("Load", "ConvertType", ""), "TableToTable");
    EXPECT_FALSE(TMyIniFile(dump).ValueExists("Load", "UpdateKey"));
    // The blank file the save dialog makes first is not backed up.
    std::string fresh = Dir + "/fresh.uld";
    test::WriteFileBytes(fresh, "\r\n");
    // A file holding only a line break counts as blank and is not backed up.
    s->SaveToFile(fresh);
    EXPECT_FALSE(std::filesystem::exists(fresh + ".bak"));
}

TEST_F(TSessions, ChangeDetectionSeesPersistedSettingsOnly) {
    auto s = New("TableToTable");
    // A session that was never saved counts as modified.
    EXPECT_TRUE(s->IsModified()); // never saved
    EXPECT_TRUE(s->IsEmpty());
    auto& dest = dynamic_cast<TTableDestOptions&>(s->DestOptions());
    dest.TableOptions().TableName = "CUSTOMERS";
    EXPECT_FALSE(s->IsEmpty());
    dest.AddFieldUnchecked({"BORN", "yyyy-mm-dd", "NULL", false});
    std::string file = Dir + "/m.uld";
    s->SaveToFile(file);
    EXPECT_FALSE(s->IsModified());

    // Origin columns and rows are derived, not saved, so setting them leaves the session
    // unmodified.
    s->SourceOptions().SetOrigin({"A", "B"}, {{"1", "2"}}); // derived state
    EXPECT_FALSE(s->IsModified());
    const std::vector<std::function<void(TConvertSession&)>> changes = {
        [](TConvertSession& x) { x.MiscOptions().LogFile = "/tmp/x.log"; },
        [](TConvertSession& x) { x.RowsSelectOptions().SkipRows = 3; },
        [](TConvertSession& x) { x.SourceOptions().SetSelectedColumns({1}); },
        [](TConvertSession& x) {
            auto& d = dynamic_cast<TTableDestOptions&>(x.DestOptions());
            d.ClearFields();
            d.AddFieldUnchecked({"BORN", "dd.mm.yyyy", "NULL", false});
        },
        [](TConvertSession& x) {
            auto& d = dynamic_cast<TTableDestOptions&>(x.DestOptions());
            d.ClearFields();
            d.AddFieldUnchecked({"BORN", "yyyy-mm-dd", "", false});
        },
    };
    // Each change starts from a fresh load so that one change cannot hide another. Every change
    // must register, from the log file down to a single field's format or null marker.
    for (size_t i = 0; i < changes.size(); ++i) {
        auto loaded = Open(file);
        EXPECT_FALSE(loaded->IsModified()) << i;
        changes[i](*loaded);
        EXPECT_TRUE(loaded->IsModified()) << i;
    }
    // A file that can no longer be read counts as changed.
    auto loaded = Open(file);
    // Once the file holds unreadable bytes, the comparison with disk fails, and that counts as a
    // change.
    test::WriteFileBytes(file, std::string("\0\0", 2));
    EXPECT_TRUE(loaded->IsModified());
}

TEST_F(TSessions, BadFilesFailTheLoadAndStayAsTheyWere) {
    struct {
        const char* Name;
        std::string Text;
        std::string Error;
    } cases[] = {
        {"cols.uld", "[Load]\r\nConvertType=TableToTable\r\nColumns=1|two\r\n",
         "'two' is not a valid integer value"},
        {"fields.uld", "[Load]\r\nDestFields=A;char(1)\r\n",
         "TTableDestOptions.LoadFromFile, Parse Fields Error."},
        {"map.ula", "[Load]\r\nSelectedItems=A\r\nTableMaps=yes;A;B\r\n",
         "'yes' is not a valid boolean value"},
        {"fmap.ula", "[Load]\r\nSelectedItems=A\r\nTableMaps=-1;A\r\n", "List index out of bounds (2)"},
        {"long.ulq", "[Load]\r\nSql=" + std::string(307201, 'x') + "\r\n", ""},
        {"binary.uld",
         std::string("\x7f"
                     "ELF\0\0\0\x01\x02",
                     9),
         ""},
    };
    // Every bad file must fail the load without being rewritten or backed up. Where no message is
    // pinned, any error will do.
    for (const auto& c : cases) {
        std::string file = Write(c.Name, c.Text);
        std::string error = ErrorOf([&] { Open(file); });
        if (c.Error.empty())
            EXPECT_NE(error, "(no error)") << c.Name;
        else
            EXPECT_EQ(error, c.Error) << c.Name;
        // The bytes on disk are compared with what was written to prove that the failed load left
        // them alone.
        EXPECT_EQ(test::ReadFileBytes(file), c.Text) << c.Name;
        EXPECT_FALSE(std::filesystem::exists(file + ".bak"));
    }
    EXPECT_EQ(ErrorOf([&] { Open(Dir + "/missing.uld"); }),
              "The session file \"" + Dir + "/missing.uld\" does not exist.");
    // 307,201 characters is one past the limit named in the message. Here the last line has no
    // line break.
    EXPECT_TRUE(
        ContainsText(ErrorOf([&] { Open(Write("l.ulq", "[Load]\r\nSql=" + std::string(307201, 'x'))); }),
                     "longer than 307,200 characters"));
}

// Files the Windows product wrote (Windows-1252) load; saving writes UTF-8.
TEST_F(TSessions, WindowsFilesLoadAndAreSavedAsUtf8) {
    std::string file = Write(
        "umsatz.uls", "[Load]\r\nConvertType=TableSetToTable\r\nSelectedItems=\"Ums\xe4tze 2017\",Orders\r\n"
                      "DestTable=ALLE\r\nLogFile=C:\\Protokolle\\M\xfcller.log\r\n");
    auto s = Open(file);
    // The high single bytes in the file come back as UTF-8, both in the quoted item name and in
    // the log path.
    auto& choice = dynamic_cast<TNItemSourceSetOptions&>(s->SourceSet()).Choice();
    EXPECT_EQ(choice.SelectedItems(), (std::vector<std::string>{"Ums\u00e4tze 2017", "Orders"}));
    EXPECT_EQ(s->MiscOptions().LogFile, "C:\\Protokolle\\M\u00fcller.log");
    // Saving over the file writes UTF-8, while the backup keeps the original single-byte text.
    s->SaveToFile(file);
    EXPECT_TRUE(ContainsText(test::ReadFileBytes(file), "SelectedItems=\"Ums\u00e4tze 2017\",Orders\r\n"));
    EXPECT_EQ(test::ReadFileBytes(file + ".bak").find("\xc3"),
              std::string::npos); // the old bytes, kept as they were
}
