/*
 * Maps conversion kinds, item types and roles to class names and creates those classes by name.
 * Subclasses fill the tables through the Register operations that Init runs; LookUp reads the
 * source and destination class tables. The Choose operations turn a kind or item type into a
 * TChoice of qualified name plus arguments, which the header's Create templates instantiate.
 * Choices that differ only by conversion shape come from kByShapeRows, indexed by the kind's
 * shape. Unknown roles, item types, kinds and operation names fail with an Exception naming the
 * operation and the types.
 */
#include "app/ConvertSessionObjectFactory.h"

#include "core/DBNames.h"
#include "core/Environment.h"
#include "core/TextUtils.h"

#include <array>
#include <filesystem>
#include <string_view>

namespace velmora {

namespace {

// Prefix of most error messages thrown here; WizardDialogClass's message does not use it.
const char* const kFactory = "TConvertSessionObjectFactory.";

// Turns a short name into the qualified one SessionClassName gives, keeping the arguments.
TConvertSessionObjectFactory::TChoice Named(const std::string& name, TClassArgs args = {}) {
    return {SessionClassName(name), std::move(args)};
}

// setType stays empty unless given; the shape rows pass it only when PassSetType is set.
TClassArgs ItemArgs(const std::string& itemType, const std::string& setType = {}) {
    TClassArgs a;
    a.ItemType = itemType;
    a.SetType = setType;
    return a;
}

// The four type names of a kind as named values; ChooseByKind lays them over a choice's own
// arguments, replacing same-named keys.
TClassArgs KindArgs(const TConvertTypeInfo& kind) {
    TClassArgs a;
    a.Values = {{"ConvertType", kind.ConvertType},
                {"SourceType", kind.SourceType},
                {"DestType", kind.DestType},
                {"SourceStoreType", kind.SourceStoreType}};
    return a;
}

// Csv and Tsv share the Txt entries of the class tables; every other type is looked up as given.
// Example: "Tsv" looks up "Txt".
std::string LookupItemType(const std::string& itemType) {
    return itemType == "Csv" || itemType == "Tsv" ? std::string("Txt") : itemType;
}

// The classes chosen by the shape of a kind: one name per TConvertShape.
struct TByShapeRow {
    // The ChooseByKind operation name this row answers.
    const char* Op;
    std::array<const char*, kConvertShapeCount> Names; // 1-to-1, N-to-1, N-to-N
    // True only for the two source-set rows, which pass the shape's set type along.
    bool PassSetType;
};
// Consulted by ChooseByKind after its special cases; the first row whose Op matches wins, and an
// op with no row is an error.
constexpr TByShapeRow kByShapeRows[] = {
    {"NewSourceSetOptions",
     {"1ItemSourceSetOptions", "NItemSourceSetOptions", "NItemSourceSetOptions"},
     true},
    {"NewDestSetOptions", {"1ItemDestSetOptions", "1ItemDestSetOptions", "NItemDestSetOptions"}, false},
    {"NewSourceSetController",
     {"1ItemSourceSetController", "NItemSourceSetController", "NItemSourceSetController"},
     true},
    {"NewDestSetController",
     {"1ItemDestSetController", "1ItemDestSetController", "NItemDestSetController"},
     false},
    {"NewExecuteUIPackage",
     {"ConvertExecuteUIPackage", "NItemConvertExecuteUIPackage", "NItemConvertExecuteUIPackage"},
     false},
    {"NewExcuteController",
     {"ConvertSessionExecuteController", "NItemConvertSessionExecuteController",
      "NItemConvertSessionExecuteController"},
     false},
    {"NewItemMapUIPackage", {"NullItemMapUIPackage", "NullItemMapUIPackage", "ItemMapUIPackage"}, false},
    {"NewItemMapController",
     {"NullItemMapController", "NullItemMapController", "NToNItemMapController"},
     false},
    {"NewItemMapOptions", {"1To1ItemMapOptions", "NTo1ItemMapOptions", "NToNItemMapOptions"}, false},
};

// A row short of a shape would leave a null name behind.
constexpr bool EveryShapeNamed() {
    // Runs at compile time: a row given fewer than kConvertShapeCount names is zero-filled,
    // leaving a null entry that this rejects.
    for (const TByShapeRow& r : kByShapeRows)
        for (const char* name : r.Names)
            if (name == nullptr || name[0] == '\0') return false;
    return true;
}
static_assert(EveryShapeNamed(), "every row names a class for each TConvertShape");

} // namespace

// Must run before any lookup: until then all tables are empty, so every class lookup throws and
// every extension is unknown.
void TConvertSessionObjectFactory::Init() {
    RegisterSessionFileTypes();
    RegisterSessionFileSettings();
    RegisterDialogClasses();
    RegisterSourceDestClasses();
}

bool TConvertSessionObjectFactory::IsSessionFile(const std::string& fileName) const {
    // Only the extension counts here, not the content. Example: "a/b.ULQ" gives ".ULQ", which
    // GetConvertTypeByExt lowers to ".ulq".
    return !GetConvertTypeByExt(std::filesystem::path(fileName).extension().string()).empty();
}

TConvertTypeInfo TConvertSessionObjectFactory::ConvertTypeOfFile(const std::string& fileName) const {
    // The file's content decides first; only when FromSessionFile gives nothing is the extension
    // used, and an unknown extension yields the kind of the empty type name.
    if (auto kind = TConvertTypeInfo::FromSessionFile(fileName)) return *kind;
    return TConvertTypeInfo::FromConvertType(
        GetConvertTypeByExt(std::filesystem::path(fileName).extension().string()));
}

std::unique_ptr<TObject> TConvertSessionObjectFactory::LoadSessionObject(const std::string& fileName) {
    TChoice c = ChooseSession(ConvertTypeOfFile(fileName));
    // The created session receives its file name through the FileName value.
    c.Args.Values["FileName"] = fileName;
    return Create<TObject>(c);
}

std::unique_ptr<TObject> TConvertSessionObjectFactory::NewSessionExecutor() {
    return Create<TObject>(Named("ConvertSessionExecutor"));
}

std::unique_ptr<TObject> TConvertSessionObjectFactory::NewLogOutputer(const std::string& fileName,
                                                                      const std::string& logFile) {
    TClassArgs a;
    a.Values = {{"FileName", fileName}, {"LogFile", logFile}};
    return Create<TObject>(Named("LogConvertOutputer", a));
}

std::string TConvertSessionObjectFactory::WizardDialogClass(const std::string& itemType,
                                                            const std::string& dlgType) const {
    // Example: ("Table", "Summary") gives PreviewSummaryDlg, any other item type SimpleSummaryDlg;
    // ("TableSet", "Convert") gives OutputAllDlg because the item type contains "Set".
    if (dlgType == "Summary")
        return SessionClassName(itemType == "Table" ? "PreviewSummaryDlg" : "SimpleSummaryDlg");
    if (dlgType == "Convert")
        return SessionClassName(itemType.find("Set") != std::string::npos ? "OutputAllDlg" : "OutputDlg");
    // Any other dialog type fails, naming both values.
    throw Exception("Error ItemType/DlgType: " + itemType + "/" + dlgType);
}

std::string TConvertSessionObjectFactory::FieldMapControllerClass(const TConvertTypeInfo& kind) const {
    // Only N-to-N kinds have a field-map controller here; every other kind throws.
    if (kind.IsNToN()) return SessionClassName("NullFieldMapController");
    throw Exception(std::string(kFactory) +
                    "NewFieldMapController Error ConvertTypeOptions: " + kind.DescribeTypes());
}

void TConvertSessionObjectFactory::RegisterSourceClass(const std::string& itemType, const std::string& role,
                                                       const std::string& className) {
    // Appended, never replaced: a second registration of the same item type and role is kept
    // alongside, and LookUp picks the later one.
    FSourceClasses[role].emplace_back(itemType, className);
}

void TConvertSessionObjectFactory::RegisterDestClass(const std::string& itemType, const std::string& role,
                                                     const std::string& className) {
    FDestClasses[role].emplace_back(itemType, className);
}

std::string TConvertSessionObjectFactory::LookUp(const TClassTable& table, const char* op, const char* side,
                                                 const std::string& itemType, const std::string& role) const {
    std::string tail = itemType + "/" + role;
    // A missing role and a missing item type are told apart by the message: "TryGetValue False"
    // versus "Result Empty".
    auto row = table.find(role);
    if (row == table.end())
        throw Exception(std::string(kFactory) + op + " TryGetValue False Error " + side +
                        "/ClassType: " + tail);
    std::string key = LookupItemType(itemType);
    std::string result;
    // Scans the whole list without stopping, so the last entry matching the key wins. Example:
    // ("Csv", "SourceOptions") searches the SourceOptions row for "Txt", while the message still
    // shows "Csv/SourceOptions".
    for (const auto& [type, cls] : row->second)
        if (type == key) result = cls;
    if (result.empty())
        throw Exception(std::string(kFactory) + op + " Result Empty Error " + side + "/ClassType: " + tail);
    return result;
}

std::string TConvertSessionObjectFactory::GetSourceTypeClass(const std::string& itemType,
                                                             const std::string& role) const {
    return LookUp(FSourceClasses, "GetSourceTypeClass", "SourceType", itemType, role);
}

std::string TConvertSessionObjectFactory::GetDestTypeClass(const std::string& itemType,
                                                           const std::string& role) const {
    return LookUp(FDestClasses, "GetDestTypeClass", "DestType", itemType, role);
}

const TSessionFileSetting&
TConvertSessionObjectFactory::GetSessionFileSetting(const std::string& convertType) const {
    auto it = FSessionFileSettings.find(convertType);
    // A kind without a setting fails here, whereas ChooseSession simply leaves the setting out.
    if (it == FSessionFileSettings.end())
        throw Exception(std::string(kFactory) + "GetSessionFileSetting Error ConvertType: " + convertType);
    return it->second;
}

std::string TConvertSessionObjectFactory::GetConvertTypeByExt(const std::string& extension) const {
    std::string ext = LowerCase(extension);
    // Adds the dot when missing, so "ULD" and ".uld" both become ".uld"; an empty extension stays
    // empty and is looked up as is.
    if (!ext.empty() && ext[0] != '.') ext = "." + ext;
    auto it = FSessionFileTypes.find(ext);
    // An unknown extension gives "" rather than throwing, which IsSessionFile relies on.
    return it == FSessionFileTypes.end() ? std::string() : it->second;
}

bool TConvertSessionObjectFactory::IsFileType(const std::string& type) {
    // Plain file item types only; "Table", set types and anything else give false.
    for (const char* t : {"Txt", "Csv", "Tsv", "Excel", "Xml", "Json"})
        if (type == t) return true;
    return false;
}

std::string TConvertSessionObjectFactory::GetSetItemWord(const std::string& setType) {
    if (setType == "TableSet") return "tables";
    if (setType == "MongoCollectionSet") return "collections";
    // Any other set type, unknown ones included, is counted in files.
    return "files";
}

TConvertSessionObjectFactory::TChoice
TConvertSessionObjectFactory::ChooseSourceUIPackage(const std::string& itemType) const {
    std::string name = GetSourceTypeClass(itemType, "SourceUIPackage");
    // The show-data wrapper resolves to the plain table or query package.
    if (name == "ShowDataSourceUIPackage") return Named(name, ItemArgs(itemType + "_Origin"));
    return Named(name, ItemArgs(itemType));
}

TConvertSessionObjectFactory::TChoice
TConvertSessionObjectFactory::ChooseSourceController(const std::string& itemType) const {
    std::string name = GetSourceTypeClass(itemType, "SourceController");
    // Same wrapper rule as ChooseSourceUIPackage: the wrapper is made for the item type with
    // "_Origin" appended, e.g. "Table_Origin".
    if (name == "ShowDataSourceController") return Named(name, ItemArgs(itemType + "_Origin"));
    return Named(name, ItemArgs(itemType));
}

TConvertSessionObjectFactory::TChoice
TConvertSessionObjectFactory::ChooseSourceOptions(const std::string& itemType) const {
    return Named(GetSourceTypeClass(itemType, "SourceOptions"), ItemArgs(itemType));
}

TConvertSessionObjectFactory::TChoice
TConvertSessionObjectFactory::ChooseSourceSetChoice(const std::string& itemType,
                                                    const std::string& role) const {
    // The role is passed through unchanged, so the caller picks among the SourceSetChoice entries.
    return Named(GetSourceTypeClass(itemType, role), ItemArgs(itemType));
}

TConvertSessionObjectFactory::TChoice
TConvertSessionObjectFactory::ChooseDest(const std::string& itemType, const std::string& role) const {
    // File and folder destinations are made for their item type; the names
    // coincide with the by-name rule, so one path serves both.
    return Named(GetDestTypeClass(itemType, role), ItemArgs(itemType));
}

TConvertSessionObjectFactory::TChoice
TConvertSessionObjectFactory::ChooseFileExport(const std::string& itemType, const std::string& role) const {
    // Same lookup on the destination table as ChooseDest; only the role differs.
    return Named(GetDestTypeClass(itemType, role), ItemArgs(itemType));
}

TConvertSessionObjectFactory::TChoice
TConvertSessionObjectFactory::ChooseByKind(const std::string& op, const TConvertTypeInfo& kind) const {
    // Choices that depend on the destination type only.
    if (op == "NewPreviewUIPackage")
        return Named(kind.DestType == "Table" ? "GridPreviewUIPackage" : "PartUIPackage");
    if (op == "NewPreviewController")
        return Named(kind.DestType == "Table" ? "GridPreviewController" : "NullPreviewController");
    // Needs no types at all, so it succeeds even for an untyped kind.
    if (op == "NewFieldMapUIPackage") return Named("FieldMapUIPackage");

    // A kind without both side types (an untyped session file) has no shape.
    const std::optional<TConvertShape> shape = kind.Shape();
    // The three ops above never reach this check; every op below needs a shape and both side
    // types.
    if (!shape || kind.SourceType.empty() || kind.DestType.empty())
        throw Exception(std::string(kFactory) + op + " Error ConvertTypeOptions: " + kind.DescribeTypes());
    // The set-based choices below are made for these item types and for the shape's set type.
    const std::string srcItem = ItemTypeOf(kind.SourceType), dstItem = ItemTypeOf(kind.DestType);
    const std::string setType = SetTypeName(*shape);

    if (op == "NewSourceAreaUIPackage") {
        // Only a single source item uses the source type's own package; N-to-1 and N-to-N both use
        // the set package.
        if (shape == cs1To1) return ChooseSourceUIPackage(kind.SourceType);
        return Named("NItemSourceSetUIPackage", ItemArgs(srcItem, setType));
    }
    if (op == "NewDestAreaUIPackage") {
        // The reverse of the source side: only N-to-N gets the set package, while 1-to-1 and
        // N-to-1 share the single destination package.
        if (shape == csNToN) return Named("NItemDestSetUIPackage", ItemArgs(dstItem));
        return ChooseDest(kind.DestType, "DestUIPackage");
    }
    for (const TByShapeRow& r : kByShapeRows) {
        if (op != r.Op) continue;
        // Set options and controllers work for the item type of their set.
        bool destSide = std::string_view(r.Op).find("Dest") != std::string_view::npos;
        // Destination rows use the set's item type only for N-to-N; source rows use the raw source
        // type only for 1-to-1. Example: "NewSourceSetOptions" on an N-to-1 kind takes that
        // shape's entry, "NItemSourceSetOptions", made for srcItem with the set type passed.
        std::string item = destSide ? (shape == csNToN ? dstItem : kind.DestType)
                                    : (shape == cs1To1 ? kind.SourceType : srcItem);
        TChoice c = Named(r.Names[*shape], ItemArgs(item, r.PassSetType ? setType : std::string()));
        // Each object created from a row also receives the kind's four type names, overwriting any
        // same-named item argument.
        for (auto& [k, v] : KindArgs(kind).Values)
            c.Args.Values[k] = v;
        return c;
    }
    // Reached for any op that is neither special-cased above nor listed in kByShapeRows.
    throw Exception(std::string(kFactory) + op + " Error ConvertTypeOptions: " + kind.DescribeTypes());
}

TConvertSessionObjectFactory::TChoice
TConvertSessionObjectFactory::ChooseSession(const TConvertTypeInfo& kind) const {
    // Every session gets its kind's four type names.
    TChoice c = Named("ConvertSession", KindArgs(kind));
    auto it = FSessionFileSettings.find(kind.ConvertType);
    // A kind without a registered setting gets none; the pointer refers into FSessionFileSettings,
    // whose map entries stay in place, so it lasts as long as this factory keeps that entry.
    if (it != FSessionFileSettings.end()) c.Args.Setting = &it->second;
    return c;
}

TConvertSessionObjectFactory::TChoice
TConvertSessionObjectFactory::ChooseUIPackage(const TConvertTypeInfo& kind) const {
    // N-to-N kinds get the batch package; every other kind, one without a shape included, gets
    // XTo1UIPackage.
    return Named(kind.IsNToN() ? "BatchConvertUIPackage" : "XTo1UIPackage", KindArgs(kind));
}

TConvertSessionObjectFactory::TChoice
TConvertSessionObjectFactory::ChooseViewConfiguration(const TConvertTypeInfo& kind) const {
    // Unlike ChooseUIPackage, the test is positive: a kind that is neither 1-to-1 nor N-to-1,
    // untyped ones included, gets the general configuration.
    bool xTo1 = kind.Is1To1() || kind.IsNTo1();
    return Named(xTo1 ? "XTo1ConvertSessionViewConfiguration" : "ConvertSessionViewConfiguration",
                 KindArgs(kind));
}

} // namespace velmora
