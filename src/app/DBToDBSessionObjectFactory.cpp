/*
 * Configures the session object factory for database-to-database conversions. It fills the
 * extension-to-kind map and the per-kind file settings from the ConvertKinds catalogue. It
 * registers source and destination classes by item type and role. It names the wizard dialogs and
 * item-map column classes this product has, and anything else falls back to the base factory. Make
 * is the way to get a ready instance, because it calls Init after construction.
 */
#include "app/DBToDBSessionObjectFactory.h"

#include "core/ConvertKinds.h"
#include "core/DBNames.h"

namespace velmora {

namespace {

// The item-map column classes exist for single tables only.
std::string TableOnly(const std::string& type, const char* op, const char* side, const char* name) {
    // Exact comparison, so "TableSet" fails. Called with op "NewItemMapDestColumnOptions", side
    // "DestType" and type "TableSet", it throws
    // "TDBToDBSessionObjectFactory.NewItemMapDestColumnOptions Error DestType: TableSet".
    if (type != "Table")
        throw Exception(std::string("TDBToDBSessionObjectFactory.") + op + " Error " + side + ": " + type);
    return SessionClassName(name);
}

} // namespace

std::unique_ptr<TDBToDBSessionObjectFactory> TDBToDBSessionObjectFactory::Make() {
    auto f = std::make_unique<TDBToDBSessionObjectFactory>();
    f->Init();
    return f;
}

// The four kinds of this product are the catalogue's rows.
void TDBToDBSessionObjectFactory::RegisterSessionFileTypes() {
    // Clearing first means calling this again leaves no stale entries. Each key is the catalogue
    // extension with a dot in front, and emplace keeps the first kind when two kinds share an
    // extension.
    FSessionFileTypes.clear();
    for (const TConvertKind& k : ConvertKinds())
        FSessionFileTypes.emplace(std::string(".") + k.Extension, k.ConvertType);
}

void TDBToDBSessionObjectFactory::RegisterSessionFileSettings() {
    FSessionFileSettings.clear();
    // Each kind's recent-files key, file filter and extension are filed under its ConvertType;
    // emplace keeps the first row for a duplicate ConvertType.
    for (const TConvertKind& k : ConvertKinds()) {
        TSessionFileSetting s;
        s.RecentKey = k.RecentKey;
        s.Filter = k.SessionFilter;
        s.Extension = k.Extension;
        FSessionFileSettings.emplace(k.ConvertType, s);
    }
}

void TDBToDBSessionObjectFactory::RegisterSourceDestClasses() {
    struct TSourceRow {
        const char* ItemType;
        const char* UIPackage;
        const char* Options;
        const char* Controller;
    };
    // Each row registers three roles for one item type. The "_Origin" types and the plain types
    // share the options classes, but the plain types get the ShowDataSource UI package and
    // controller.
    static const TSourceRow sources[] = {
        {"Table_Origin", "TableSourceUIPackage", "TableSourceOptions", "TableSourceController"},
        {"Query_Origin", "QuerySourceUIPackage", "QuerySourceOptions", "QuerySourceController"},
        {"Table", "ShowDataSourceUIPackage", "TableSourceOptions", "ShowDataSourceController"},
        {"Query", "ShowDataSourceUIPackage", "QuerySourceOptions", "ShowDataSourceController"},
    };
    for (const auto& r : sources) {
        RegisterSourceClass(r.ItemType, "SourceUIPackage", r.UIPackage);
        RegisterSourceClass(r.ItemType, "SourceOptions", r.Options);
        RegisterSourceClass(r.ItemType, "SourceController", r.Controller);
    }
    // The schema-choice classes for choosing a set of sources are registered for the "Table" item
    // type only.
    RegisterSourceClass("Table", "SourceSetChoiceUIPackage", "SchemaChoiceUIPackage");
    RegisterSourceClass("Table", "SourceSetChoiceOptions", "SchemaChoiceOptions");
    RegisterSourceClass("Table", "SourceSetChoiceController", "SchemaChoiceController");

    // Every destination class, single or set container, is registered for "Table" only.
    RegisterDestClass("Table", "DestUIPackage", "TableDestUIPackage");
    RegisterDestClass("Table", "DestOptions", "TableDestOptions");
    RegisterDestClass("Table", "DestController", "TableDestController");
    RegisterDestClass("Table", "DestSetContainUIPackage", "SchemaContainUIPackage");
    RegisterDestClass("Table", "DestSetContainOptions", "SchemaContainOptions");
    RegisterDestClass("Table", "DestSetContainController", "SchemaContainController");
}

std::string TDBToDBSessionObjectFactory::WizardDialogClass(const std::string& itemType,
                                                           const std::string& dlgType) const {
    static const struct {
        const char* DlgType;
        const char* ItemType;
        const char* Dialog;
    } dialogs[] = {
        {"Source", "Table", "OpenTableDlg"},
        {"Source", "Query", "OpenQueryDlg"},
        {"SourceSet", "TableSet", "SelectSourceDBSchemaDlg"},
        {"Dest", "Table", "SetTableDlg"},
        {"DestSet", "TableSet", "SelectDestDBSchemaDlg"},
    };
    // Both texts must match a row exactly: "Source" with "Query" gives OpenQueryDlg, while "Dest"
    // with "Query" has no row and goes to the base factory.
    for (const auto& d : dialogs)
        if (dlgType == d.DlgType && itemType == d.ItemType) return SessionClassName(d.Dialog);
    return TConvertSessionObjectFactory::WizardDialogClass(itemType, dlgType);
}

std::string
TDBToDBSessionObjectFactory::ItemMapSourceColumnOptionsClass(const std::string& sourceType) const {
    return TableOnly(sourceType, "NewItemMapSourceColumnOptions", "SourceType",
                     "TableItemMapSourceColumnOptions");
}

std::string TDBToDBSessionObjectFactory::ItemMapDestColumnOptionsClass(const std::string& destType) const {
    return TableOnly(destType, "NewItemMapDestColumnOptions", "DestType", "TableItemMapDestColumnOptions");
}

std::string
TDBToDBSessionObjectFactory::ItemMapSourceColumnControllerClass(const std::string& sourceType) const {
    return TableOnly(sourceType, "NewItemMapSourceColumnController", "SourceType",
                     "TableItemMapSourceColumnController");
}

std::string TDBToDBSessionObjectFactory::ItemMapDestColumnControllerClass(const std::string& destType) const {
    return TableOnly(destType, "NewItemMapDestColumnController", "DestType",
                     "TableItemMapDestColumnController");
}

std::string
TDBToDBSessionObjectFactory::ItemMapFiledsConfigColumnControllerClass(const std::string& destType) const {
    return TableOnly(destType, "NewItemMapFiledsConfigColumnController", "DestType",
                     "TableItemMapFiledsConfigColumnController");
}

std::string TDBToDBSessionObjectFactory::FieldMapControllerClass(const TConvertTypeInfo& kind) const {
    // Only the destination type is checked; any source type with a "Table" destination gets the
    // table field-map controller.
    if (kind.DestType == "Table") return SessionClassName("TableFieldMapController");
    return TConvertSessionObjectFactory::FieldMapControllerClass(kind);
}

} // namespace velmora
