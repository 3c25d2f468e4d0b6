/*
 * Tests TDBToDBSessionObjectFactory: the session file table for each conversion type, and
 * class-name lookups for each source and destination item type. It also covers the choice of
 * classes by conversion shape (1 to 1, N to 1, N to N), wizard dialog classes, and creation
 * through the TRttiUtil registry with its type check. Most tests only compare qualified class
 * names. The last one registers TProbe and TOther under some of those names to see the arguments
 * each created object receives. Failures are compared by their exception text through Message.
 */
#include "app/DBToDBSessionObjectFactory.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Runs f and returns the text of any std::exception it throws. A call that does not throw returns
// "(no failure)", so a missing exception shows up as a string mismatch.
std::string Message(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no failure)";
}

// A stand-in option class that remembers how it was made.
struct TProbe : TObject {
    // Keeps a copy of the arguments so tests can read the ItemType, SetType, Setting and values
    // the factory passed.
    explicit TProbe(const TClassArgs& a) : Args(a) {}
    TClassArgs Args;
};
// Registered under a name the factory casts to TProbe, so the cast fails and the error names
// TOther.
struct TOther : TObject {};

struct TFactory : testing::Test {
    // gtest builds a new fixture for each test, so each test gets a fresh factory, and entries
    // added through F, such as the Txt one, do not carry over.
    std::unique_ptr<TDBToDBSessionObjectFactory> F = TDBToDBSessionObjectFactory::Make();
    TConvertTypeInfo Kind(const char* name) { return TConvertTypeInfo::FromConvertType(name); }
};

} // namespace

// Each session extension maps to its conversion type, recent-list key and open-dialog filter.
// Extension is stored without the leading dot, and all four use the verb Load.
TEST_F(TFactory, SessionFileTables) {
    struct {
        const char* Ext;
        const char* Type;
        const char* Key;
        const char* Filter;
    } rows[] = {
        {".uld", "TableToTable", "TableSessions", "Import From Table Session(*.uld)|*.uld"},
        {".ulq", "QueryToTable", "QuerySessions", "Import From Query Session(*.ulq)|*.ulq"},
        {".uls", "TableSetToTable", "SimilarTablesSessions",
         "Similar Tables To 1 Table Import Session(*.uls)|*.uls"},
        {".ula", "TableSetToTableSet", "AllSessions", "Batch Table Import Session(*.ula)|*.ula"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(F->GetConvertTypeByExt(r.Ext), r.Type);
        const auto& s = F->GetSessionFileSetting(r.Type);
        EXPECT_EQ(s.RecentKey, r.Key);
        EXPECT_EQ(s.Filter, r.Filter);
        EXPECT_EQ("." + s.Extension, r.Ext);
        EXPECT_EQ(s.Verb, "Load");
    }
    // Extension lookup ignores case, an unknown extension gives an empty type, and IsSessionFile
    // goes by the extension of a full path.
    EXPECT_EQ(F->GetConvertTypeByExt(".ULD"), "TableToTable");
    EXPECT_EQ(F->GetConvertTypeByExt(".txt"), "");
    EXPECT_TRUE(F->IsSessionFile("/x/a.ULA"));
    EXPECT_FALSE(F->IsSessionFile("/x/a.csv"));
}

TEST_F(TFactory, ItemTypeLookups) {
    // Lookups return bare class names without the U and T prefixes; "Table_Origin" gives the table
    // package, and Table's source set choice controller is the schema one.
    EXPECT_EQ(F->GetSourceTypeClass("Table_Origin", "SourceUIPackage"), "TableSourceUIPackage");
    EXPECT_EQ(F->GetSourceTypeClass("Query", "SourceOptions"), "QuerySourceOptions");
    EXPECT_EQ(F->GetSourceTypeClass("Table", "SourceSetChoiceController"), "SchemaChoiceController");
    EXPECT_EQ(F->GetDestTypeClass("Table", "DestSetContainOptions"), "SchemaContainOptions");
    // Two failures are told apart: a role with no entry at all reports TryGetValue False, while a
    // role whose entry is empty for that item type reports Result Empty.
    EXPECT_EQ(Message([&] { F->GetSourceTypeClass("Table", "NoRole"); }),
              "TConvertSessionObjectFactory.GetSourceTypeClass TryGetValue False Error SourceType/ClassType: "
              "Table/NoRole");
    EXPECT_EQ(Message([&] { F->GetSourceTypeClass("Query", "SourceSetChoiceOptions"); }),
              "TConvertSessionObjectFactory.GetSourceTypeClass Result Empty Error SourceType/ClassType: "
              "Query/SourceSetChoiceOptions");
    EXPECT_EQ(Message([&] { F->GetDestTypeClass("Query", "DestOptions"); }),
              "TConvertSessionObjectFactory.GetDestTypeClass Result Empty Error DestType/ClassType: "
              "Query/DestOptions");
    // Csv and Tsv are looked up as Txt.
    F->RegisterSourceClass("Txt", "SourceOptions", "TxtSourceOptions");
    // Neither type was given an entry of its own here; both answer with the class just registered
    // for Txt.
    EXPECT_EQ(F->GetSourceTypeClass("Csv", "SourceOptions"), "TxtSourceOptions");
    EXPECT_EQ(F->GetSourceTypeClass("Tsv", "SourceOptions"), "TxtSourceOptions");
}

TEST_F(TFactory, ShowDataWrapperResolvesToTheOriginItemType) {
    // Asked for plain Table, the source UI package is the ShowData wrapper, whose arguments carry
    // "Table_Origin". Asking for "Table_Origin" gives the table's own package, and source options
    // are not wrapped.
    auto c = F->ChooseSourceUIPackage("Table");
    EXPECT_EQ(c.QualifiedName, "UShowDataSourceUIPackage.TShowDataSourceUIPackage");
    EXPECT_EQ(c.Args.ItemType, "Table_Origin");
    EXPECT_EQ(F->ChooseSourceController("Query").Args.ItemType, "Query_Origin");
    EXPECT_EQ(F->ChooseSourceUIPackage("Table_Origin").QualifiedName,
              "UTableSourceUIPackage.TTableSourceUIPackage");
    EXPECT_EQ(F->ChooseSourceOptions("Table").QualifiedName, "UTableSourceOptions.TTableSourceOptions");
}

// Each row names an operation and the qualified class expected for a 1 to 1, N to 1 and N to N
// kind, using TableToTable, TableSetToTable and TableSetToTableSet.
TEST_F(TFactory, ChoicesByConversionKind) {
    struct {
        const char* Op;
        const char* OneToOne;
        const char* NToOne;
        const char* NToN;
    } rows[] = {
        {"NewSourceAreaUIPackage", "UShowDataSourceUIPackage.TShowDataSourceUIPackage",
         "UNItemSourceSetUIPackage.TNItemSourceSetUIPackage",
         "UNItemSourceSetUIPackage.TNItemSourceSetUIPackage"},
        {"NewDestAreaUIPackage", "UTableDestUIPackage.TTableDestUIPackage",
         "UTableDestUIPackage.TTableDestUIPackage", "UNItemDestSetUIPackage.TNItemDestSetUIPackage"},
        {"NewSourceSetOptions", "U1ItemSourceSetOptions.T1ItemSourceSetOptions",
         "UNItemSourceSetOptions.TNItemSourceSetOptions", "UNItemSourceSetOptions.TNItemSourceSetOptions"},
        {"NewDestSetOptions", "U1ItemDestSetOptions.T1ItemDestSetOptions",
         "U1ItemDestSetOptions.T1ItemDestSetOptions", "UNItemDestSetOptions.TNItemDestSetOptions"},
        {"NewExcuteController", "UConvertSessionExecuteController.TConvertSessionExecuteController",
         "UNItemConvertSessionExecuteController.TNItemConvertSessionExecuteController",
         "UNItemConvertSessionExecuteController.TNItemConvertSessionExecuteController"},
        {"NewItemMapUIPackage", "UNullItemMapUIPackage.TNullItemMapUIPackage",
         "UNullItemMapUIPackage.TNullItemMapUIPackage", "UItemMapUIPackage.TItemMapUIPackage"},
        {"NewItemMapOptions", "U1To1ItemMapOptions.T1To1ItemMapOptions",
         "UNTo1ItemMapOptions.TNTo1ItemMapOptions", "UNToNItemMapOptions.TNToNItemMapOptions"},
        {"NewPreviewUIPackage", "UGridPreviewUIPackage.TGridPreviewUIPackage",
         "UGridPreviewUIPackage.TGridPreviewUIPackage", "UPartUIPackage.TPartUIPackage"},
        {"NewFieldMapUIPackage", "UFieldMapUIPackage.TFieldMapUIPackage",
         "UFieldMapUIPackage.TFieldMapUIPackage", "UFieldMapUIPackage.TFieldMapUIPackage"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(F->ChooseByKind(r.Op, Kind("TableToTable")).QualifiedName, r.OneToOne) << r.Op;
        EXPECT_EQ(F->ChooseByKind(r.Op, Kind("TableSetToTable")).QualifiedName, r.NToOne) << r.Op;
        EXPECT_EQ(F->ChooseByKind(r.Op, Kind("TableSetToTableSet")).QualifiedName, r.NToN) << r.Op;
    }
    // Besides the class, the choice sets SetType from the kind's shape and ItemType to the item of
    // the source set, here Table for TableSet.
    auto set = F->ChooseByKind("NewSourceSetController", Kind("TableSetToTable"));
    EXPECT_EQ(set.Args.SetType, "SetTypeNTo1");
    EXPECT_EQ(set.Args.ItemType, "Table");
    EXPECT_EQ(F->ChooseByKind("NewSourceAreaUIPackage", Kind("TableSetToTableSet")).Args.SetType,
              "SetTypeNToN");

    // The top-level package is the batch one for N to N, while QueryToTable, a 1 to 1 kind, gets
    // the X-to-1 package. The view configuration separates N to 1 from N to N.
    EXPECT_EQ(F->ChooseUIPackage(Kind("TableSetToTableSet")).QualifiedName,
              "UBatchConvertUIPackage.TBatchConvertUIPackage");
    EXPECT_EQ(F->ChooseUIPackage(Kind("QueryToTable")).QualifiedName, "UXTo1UIPackage.TXTo1UIPackage");
    EXPECT_EQ(F->ChooseViewConfiguration(Kind("TableSetToTable")).QualifiedName,
              "UXTo1ConvertSessionViewConfiguration.TXTo1ConvertSessionViewConfiguration");
    EXPECT_EQ(F->ChooseViewConfiguration(Kind("TableSetToTableSet")).QualifiedName,
              "UConvertSessionViewConfiguration.TConvertSessionViewConfiguration");
}

TEST_F(TFactory, AKindOfNoShapeFailsEveryChoice) {
    // TableToTableSet has no shape: ChooseByKind throws with the kind's DescribeTypes text, while
    // NewItemMapController returns null instead of throwing.
    auto odd = Kind("TableToTableSet");
    EXPECT_EQ(Message([&] { F->ChooseByKind("NewSourceSetOptions", odd); }),
              "TConvertSessionObjectFactory.NewSourceSetOptions Error ConvertTypeOptions: ConvertType: "
              "TableToTableSet, SourceType: Table, DestType: TableSet, SourceStoreType: ");
    EXPECT_EQ(F->NewItemMapController(odd), nullptr);
}

TEST_F(TFactory, WizardDialogsAndItemMapColumns) {
    struct {
        const char* Item;
        const char* Dlg;
        const char* Class;
    } rows[] = {
        {"Table", "Source", "UOpenTableDlg.TOpenTableDlg"},
        {"Query", "Source", "UOpenQueryDlg.TOpenQueryDlg"},
        {"TableSet", "SourceSet", "USelectSourceDBSchemaDlg.TSelectSourceDBSchemaDlg"},
        {"Table", "Dest", "USetTableDlg.TSetTableDlg"},
        {"TableSet", "DestSet", "USelectDestDBSchemaDlg.TSelectDestDBSchemaDlg"},
        {"Table", "Summary", "UPreviewSummaryDlg.TPreviewSummaryDlg"},
        {"Query", "Summary", "USimpleSummaryDlg.TSimpleSummaryDlg"},
        {"TableSet", "Convert", "UOutputAllDlg.TOutputAllDlg"},
        {"Table", "Convert", "UOutputDlg.TOutputDlg"},
    };
    // The dialog class depends on both item type and dialog kind; Query has no Dest dialog, so
    // that pair throws with both names in the text.
    for (const auto& r : rows)
        EXPECT_EQ(F->WizardDialogClass(r.Item, r.Dlg), r.Class) << r.Item << r.Dlg;
    EXPECT_EQ(Message([&] { F->WizardDialogClass("Query", "Dest"); }), "Error ItemType/DlgType: Query/Dest");

    // TableSet has no item map source column options or fields config column controller, and each
    // failure names its own New operation and the type.
    EXPECT_EQ(F->ItemMapDestColumnOptionsClass("Table"),
              "UTableItemMapDestColumnOptions.TTableItemMapDestColumnOptions");
    EXPECT_EQ(Message([&] { F->ItemMapSourceColumnOptionsClass("TableSet"); }),
              "TDBToDBSessionObjectFactory.NewItemMapSourceColumnOptions Error SourceType: TableSet");
    EXPECT_EQ(Message([&] { F->ItemMapFiledsConfigColumnControllerClass("TableSet"); }),
              "TDBToDBSessionObjectFactory.NewItemMapFiledsConfigColumnController Error DestType: TableSet");
    EXPECT_EQ(F->FieldMapControllerClass(Kind("TableToTable")),
              "UTableFieldMapController.TTableFieldMapController");
    EXPECT_FALSE(F->FieldMapShowsAllColumns());
    EXPECT_EQ(TConvertSessionObjectFactory::GetSetItemWord("TableSet"), "tables");
    EXPECT_EQ(TConvertSessionObjectFactory::GetSetItemWord("Table"), "files");
    EXPECT_FALSE(TConvertSessionObjectFactory::IsFileType("Table"));
    EXPECT_TRUE(TConvertSessionObjectFactory::IsFileType("Csv"));
}

TEST_F(TFactory, CreatesThroughTheRegistryAndChecksTheClass) {
    // Until a class registers itself, asking for it names it.
    EXPECT_EQ(Message([&] { F->NewSourceOptions("Table"); }),
              "Can not find class type: UTableSourceOptions.TTableSourceOptions");

    // The registry is global, so these names are unregistered at the end of the test. TProbe is
    // registered under two names and TOther under the Query source options name.
    TRttiUtil::RegisterType<TProbe>("UTableSourceOptions.TTableSourceOptions");
    TRttiUtil::RegisterType<TProbe>("UNItemSourceSetUIPackage.TNItemSourceSetUIPackage");
    TRttiUtil::RegisterType<TOther>("UQuerySourceOptions.TQuerySourceOptions");
    // The typed call creates through the registry and casts to TProbe, which shows the item type
    // the factory passed.
    auto probe = F->NewSourceOptions<TProbe>("Table");
    EXPECT_EQ(probe->Args.ItemType, "Table");
    // For an N to 1 kind, the created area package gets both the item type Table and SetType
    // "SetTypeNTo1".
    auto area = F->NewByKind<TProbe>("NewSourceAreaUIPackage", Kind("TableSetToTable"));
    EXPECT_EQ(area->Args.ItemType, "Table");
    EXPECT_EQ(area->Args.SetType, "SetTypeNTo1");
    // The Query source options name is registered, but to TOther, so the cast fails and the text
    // names the real type.
    EXPECT_EQ(Message([&] { F->NewSourceOptions<TProbe>("Query"); }),
              "Cast Error: TObject to TProbe, Real type: TOther");

    // The session gets the file setting of its kind and the kind's texts.
    TRttiUtil::RegisterType<TProbe>("UConvertSession.TConvertSession");
    // The session's Setting argument is the file setting of its kind, here the .ulq one for
    // QueryToTable, and its values include the kind's SourceType.
    auto session = F->NewSession<TProbe>(Kind("QueryToTable"));
    auto* setting = dynamic_cast<const TSessionFileSetting*>(session->Args.Setting);
    ASSERT_NE(setting, nullptr);
    EXPECT_EQ(setting->Extension, "ulq");
    EXPECT_EQ(session->Args.Value("SourceType"), "Query");

    // A session file without a usable section is typed by its extension.
    std::string file = test::MakeTempDir() + "/s.ulq";
    test::WriteFileBytes(file, "[Other]\n");
    // The [Other] section gives no conversion type, so the type comes from the .ulq extension.
    EXPECT_EQ(F->ConvertTypeOfFile(file).ConvertType, "QueryToTable");
    for (const char* n :
         {"UTableSourceOptions.TTableSourceOptions", "UNItemSourceSetUIPackage.TNItemSourceSetUIPackage",
          "UQuerySourceOptions.TQuerySourceOptions", "UConvertSession.TConvertSession"})
        TRttiUtil::Unregister(n);
}
