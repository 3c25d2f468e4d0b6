/*
 * Destination-side views and controllers of the conversion wizard, all reading the destination
 * database through the global destination factory. A table destination pairs a schema controller
 * with a table controller. TTableDestController reacts to a new table by clearing the mapped
 * fields when it differs from the table last shown, reloading the update keys and noting a missing
 * table, which CreateNewTable can build from the source. Set destinations wrap either one inner
 * controller or a schema-plus-batch controller made by the session factory from the item type.
 */
#include "ui/areas/DestControllers.h"

#include "app/AppGlobals.h"
#include "app/ConvertSessionObjectFactory.h"
#include "app/DBObjectFactory.h"
#include "core/DBNames.h"
#include "core/TextUtils.h"
#include "db/CreateTableCommand.h"
#include "db/DBDictionary.h"
#include "db/TableStruct.h"
#include "session/DestSetContainOptions.h"
#include "session/DestSetOptions.h"
#include "session/SessionSides.h"
#include "session/SourceSetOptions.h"
#include "session/TableDestOptions.h"
#include "session/TableSourceOptions.h"
#include "ui/TableListEvents.h"
#include "ui/UIPackages.h"
#include "ui/ViewDataForm.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace velmora {

namespace {

// This is false when no destination factory is set.
bool DestHasSchemas() {
    TDBObjectFactory* f = AppGlobals().DestDBObjectFactory;
    return f && f->DictionaryAs<TDBDictionary>()->HasSchemas();
}

} // namespace

// Empty when no destination factory is set. The list is read from the dictionary on every call.
std::vector<std::string> DestTables() {
    TDBObjectFactory* f = AppGlobals().DestDBObjectFactory;
    if (!f) return {};
    return f->DictionaryAs<TDBDictionary>()->GetTables("");
}

namespace {

// Case-insensitive, and it re-reads the table list each time. For example, "orders" finds
// "Orders".
bool DestHasTable(const std::string& table) {
    for (const std::string& t : DestTables())
        if (SameText(t, table)) return true;
    return false;
}

} // namespace

// Null when there is no factory, the name is empty, or the table is not listed. Callers treat null
// with a non-empty name as a missing table.
std::unique_ptr<TDBTableStruct> DestTableStruct(const std::string& table) {
    TDBObjectFactory* f = AppGlobals().DestDBObjectFactory;
    if (!f || table.empty() || !DestHasTable(table)) return nullptr;
    auto s = std::make_unique<TDBTableStruct>();
    s->SetFactory(f);
    s->TableName = table;
    s->FillStruct();
    return s;
}

// --- TDestSchemaView / TDestSchemaController ---

TDestSchemaView::TDestSchemaView(TDestSchemaUIPackage& ui) : TDataConvertView(ui.Form()), FUI(ui) {
    RegisterEvent(FUI.cbbDestSchema, "OnChange", &QComboBox::currentIndexChanged, [this] { NotifyChange(); });
}

void TDestSchemaView::Fill(const std::string& schema) {
    // Without schemas the label and combo are hidden but still cleared, so the current text
    // becomes empty.
    bool schemas = DestHasSchemas();
    FUI.lblDestSchema->setVisible(schemas);
    FUI.cbbDestSchema->setVisible(schemas);
    FUI.cbbDestSchema->clear();
    if (schemas)
        for (const std::string& s :
             AppGlobals().DestDBObjectFactory->DictionaryAs<TDBDictionary>()->GetSchemas())
            FUI.cbbDestSchema->addItem(QString::fromStdString(s));
    // findText gives -1 for a schema not in the list, which leaves nothing selected.
    FUI.cbbDestSchema->setCurrentIndex(FUI.cbbDestSchema->findText(QString::fromStdString(schema)));
}

QString TDestSchemaView::Schema() const {
    return FUI.cbbDestSchema->currentText();
}

void TDestSchemaController::CreateView() {
    SetView(std::make_unique<TDestSchemaView>(*PackageAs<TDestSchemaUIPackage>()));
}

void TDestSchemaController::LoadSessionOptions() {
    static_cast<TDestSchemaView*>(View())->Fill(OptionsAs<TDestSchemaOptions>().Schema);
}

void TDestSchemaController::SaveSessionOptions() {
    QString schema = static_cast<TDestSchemaView*>(View())->Schema();
    // An empty combo, as when schemas are hidden, leaves the stored schema unchanged.
    if (!schema.isEmpty()) OptionsAs<TDestSchemaOptions>().Schema = schema.toStdString();
}

// --- TDestTableView ---

TDestTableView::TDestTableView(TDestTableUIPackage& ui) : TDataConvertView(ui.Form()), FUI(ui) {
    RegisterEvent(FUI.cbbDestTable, "OnChange", &QComboBox::currentTextChanged, [this] { NotifyChange(); });
    // Key visibility is updated before the change is reported, so listeners see the new layout.
    RegisterEvent(FUI.cbbLoadType, "OnChange", &QComboBox::currentIndexChanged, [this] {
        LoadTypeChanged();
        NotifyChange();
    });
    RegisterEvent(FUI.cbbUpdateKey, "OnChange", &QComboBox::currentIndexChanged, [this] { NotifyChange(); });
    RegisterEvent(FUI.btnNewTable, "OnClick", &QPushButton::clicked, [this] {
        if (OnNewTable) OnNewTable();
    });
    RegisterEvent(FUI.btnRefreshTables, "OnClick", &QPushButton::clicked, [this] {
        if (OnRefreshTables) OnRefreshTables();
    });
    // The table's rows, or its row count, in a modal viewer (a window of the
    // main window would sit behind the wizard).
    auto show = [this](bool count) {
        TDBObjectFactory* f = AppGlobals().DestDBObjectFactory;
        // Nothing happens without a destination factory or a table name.
        if (!f || Table().isEmpty()) return;
        Guarded([this, f, count] {
            auto* d = f->DictionaryAs<TDBDictionary>();
            std::string table = Table().toStdString();
            // The viewer is parented on the page's form and runs modally until closed.
            TViewDataForm viewer(Form());
            viewer.BindFactory(f);
            viewer.ShowQuery(count ? d->GetCountSql("", table) : d->GetSelectAllSql("", table));
        });
    };
    // Both view buttons are optional in the package and are wired only when present.
    if (FUI.btnShowTableData)
        RegisterEvent(FUI.btnShowTableData, "OnClick", &QPushButton::clicked, [show] { show(false); });
    if (FUI.btnShowTableCount)
        RegisterEvent(FUI.btnShowTableCount, "OnClick", &QPushButton::clicked, [show] { show(true); });
    // The initial state has key controls matching the load type and no missing-table note.
    LoadTypeChanged();
    ShowMissingTable({});
}

void TDestTableView::ShowMissingTable(const QString& table) {
    // The note label is optional. An empty name hides it.
    if (!FUI.lblDestTableNote) return;
    FUI.lblDestTableNote->setVisible(!table.isEmpty());
    FUI.lblDestTableNote->setText(table.isEmpty() ? QString()
                                                  : "Table \"" + table +
                                                        "\" does not exist yet: Next offers to create it "
                                                        "from the source.");
}

void TDestTableView::FillTables() {
    QString typed = FUI.cbbDestTable->currentText();
    // Signals are blocked so that clearing and refilling the combo is not reported as a table
    // change. The typed text is put back afterwards.
    QSignalBlocker block(FUI.cbbDestTable);
    FUI.cbbDestTable->clear();
    for (const std::string& t : DestTables())
        FUI.cbbDestTable->addItem(QString::fromStdString(t));
    FUI.cbbDestTable->setCurrentText(typed);
}

QString TDestTableView::Table() const {
    // Trimmed, so " Orders " compares and saves as "Orders".
    return FUI.cbbDestTable->currentText().trimmed();
}

void TDestTableView::SetTable(const QString& name) {
    FUI.cbbDestTable->setCurrentText(name);
}

QString TDestTableView::LoadType() const {
    return FUI.cbbLoadType->currentText();
}

void TDestTableView::SetLoadType(const QString& type) {
    // MatchFixedString makes the lookup case-insensitive. A type that is not found gives -1, which
    // max turns into the first item; for example, "update" selects "Update".
    FUI.cbbLoadType->setCurrentIndex(std::max(0, FUI.cbbLoadType->findText(type, Qt::MatchFixedString)));
    // Called directly because setting the index already current emits no change signal.
    LoadTypeChanged();
}

void TDestTableView::LoadTypeChanged() {
    bool key = UsesKey();
    FUI.lblUpdateKey->setVisible(key);
    FUI.cbbUpdateKey->setVisible(key);
}

bool TDestTableView::UsesKey() const {
    // Exact, case-sensitive comparison with the combo captions.
    return LoadType() == "Update" || LoadType() == "Upsert";
}

void TDestTableView::SetKeyFields(const std::vector<std::string>& fields) {
    QString key = FUI.cbbUpdateKey->currentText();
    // With signals blocked, refilling the list is not reported. The previous key stays selected
    // only when the new list still holds it; otherwise findText gives -1 and nothing is selected.
    QSignalBlocker block(FUI.cbbUpdateKey);
    FUI.cbbUpdateKey->clear();
    for (const std::string& f : fields)
        FUI.cbbUpdateKey->addItem(QString::fromStdString(f));
    FUI.cbbUpdateKey->setCurrentIndex(FUI.cbbUpdateKey->findText(key));
}

QString TDestTableView::UpdateKey() const {
    return FUI.cbbUpdateKey->currentText();
}

void TDestTableView::SetUpdateKey(const QString& key) {
    FUI.cbbUpdateKey->setCurrentIndex(FUI.cbbUpdateKey->findText(key));
}

// Returns the first missing input and focuses its control, checking table, then load type, then
// key (only for Update/Upsert). An empty string means the input is complete.
QString TDestTableView::ValidateInput() {
    if (Table().isEmpty()) {
        FUI.cbbDestTable->setFocus();
        return "select table name";
    }
    if (LoadType().isEmpty()) {
        FUI.cbbLoadType->setFocus();
        return "select load type";
    }
    if (UsesKey() && UpdateKey().isEmpty()) {
        FUI.cbbUpdateKey->setFocus();
        return "select update key";
    }
    return {};
}

// --- TDestTableController ---

void TDestTableController::CreateView() {
    SetView(std::make_unique<TDestTableView>(*PackageAs<TDestTableUIPackage>()));
}

void TDestTableController::LoadSessionOptions() {
    auto& o = OptionsAs<TDestTableOptions>();
    // The list is filled before the saved name is set, because FillTables puts back whatever text
    // was current.
    TableView().FillTables();
    TableView().SetTable(QString::fromStdString(o.TableName));
    TableView().SetLoadType(QString::fromStdString(o.LoadType));
    std::vector<std::string> fields;
    // The field names come from the destination table's structure. A missing table gives no key
    // fields.
    auto s = DestTableStruct(o.TableName);
    if (s)
        for (size_t i = 0; i < s->FieldNames.Count(); ++i)
            fields.push_back(s->FieldNames[i]);
    // The note is shown only when a name is saved and the table is missing.
    TableView().ShowMissingTable(s || o.TableName.empty() ? QString() : QString::fromStdString(o.TableName));
    TableView().SetKeyFields(fields);
    // The key is set after the key list is filled, so findText can match it.
    TableView().SetUpdateKey(QString::fromStdString(o.UpdateKey));
}

void TDestTableController::SaveSessionOptions() {
    auto& o = OptionsAs<TDestTableOptions>();
    o.TableName = TableView().Table().toStdString();
    o.LoadType = TableView().LoadType().toStdString();
    // The key is stored only for Update and Upsert; any other load type empties it.
    o.UpdateKey = TableView().UsesKey() ? TableView().UpdateKey().toStdString() : std::string();
}

// --- TTableDestController ---

TTableDestController::TTableDestController()
    : FSchema(AddSub(std::make_unique<TDestSchemaController>())),
      FTable(AddSub(std::make_unique<TDestTableController>())) {}

void TTableDestController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    auto& dest = OptionsAs<TTableDestOptions>();
    // The sub-controllers work on the schema and table parts of the same destination options.
    FSchema.SetOptions(&dest.SchemaOptions());
    FTable.SetOptions(&dest.TableOptions());
    // Starting from the saved table means the first TableChanged for that table keeps the field
    // map.
    FShownTable = dest.TableOptions().TableName;
}

void TTableDestController::SetSourceOptions(TDataConvertModel* source) {
    FSource = TRttiUtil::Cast<TSourceOptions>(source);
}

void TTableDestController::InitUIForSubControllers() {
    auto* ui = PackageAs<TTableDestUIPackage>();
    FSchema.InitUI(&ui->Schema);
    FTable.InitUI(&ui->Table);
    // After a refresh, TableChanged runs so the key list and note follow the new table list.
    FTable.TableView().OnRefreshTables = [this] {
        FTable.TableView().Guarded([this] {
            FTable.TableView().FillTables();
            TableChanged();
        });
    };
    FTable.TableView().OnNewTable = [this] {
        FTable.TableView().Guarded([this] { CreateNewTable(MissingTable()); });
    };
}

void TTableDestController::LoadSessionOptions() {
    FShownTable = OptionsAs<TTableDestOptions>().TableOptions().TableName;
}

void TTableDestController::SourceChanged() {
    // The source name is offered only when no destination table is entered yet and view events are
    // on, so a user's choice is never replaced.
    if (!FSource || !FTable.TableView().Table().isEmpty()) return;
    if (FTable.TableView().EventsAreOff()) return;
    FTable.TableView().FillTables();
    FTable.TableView().SetTable(QString::fromStdString(FSource->GetItemName())); // reported as a change
}

void TTableDestController::SubChanged(TDataConvertController& sub) {
    // Changes of the table sub-controller go through TableChanged; schema changes are only passed
    // on.
    if (&sub == &FTable)
        TableChanged();
    else
        NotifyChange();
}

void TTableDestController::TableChanged() {
    auto& dest = OptionsAs<TTableDestOptions>();
    // Saving first puts the combo's table into the options. Switching from "Orders" to "Customers"
    // then clears the mapped fields, while "orders" against "Orders" keeps them because SameText
    // ignores case.
    FTable.SaveSessionOptions();
    std::string table = dest.TableOptions().TableName;
    if (!SameText(table, FShownTable)) dest.ClearFields(); // mapped for another table
    FShownTable = table;
    // The update keys of the table as it is now (the key chosen stays when
    // the table still has it).
    std::vector<std::string> fields;
    auto s = DestTableStruct(table);
    if (s)
        for (size_t i = 0; i < s->FieldNames.Count(); ++i)
            fields.push_back(s->FieldNames[i]);
    FTable.TableView().ShowMissingTable(s || table.empty() ? QString() : QString::fromStdString(table));
    FTable.TableView().SetKeyFields(fields);
    // Saved again because SetKeyFields may drop the selected key with signals blocked, which would
    // otherwise go unrecorded.
    FTable.SaveSessionOptions();
    NotifyChange();
}

std::string TTableDestController::MissingTable() const {
    std::string table = FTable.TableView().Table().toStdString();
    // Empty when nothing is typed, no destination factory is set, or the table already exists.
    if (table.empty() || !AppGlobals().DestDBObjectFactory || DestHasTable(table)) return {};
    return table;
}

bool TTableDestController::CreateMissingTable() {
    std::string table = MissingTable();
    // False when no table is missing, without calling the creator.
    return !table.empty() && CreateNewTable(table);
}

bool TTableDestController::CreateNewTable(const std::string& name) {
    TDBObjectFactory* destFactory = AppGlobals().DestDBObjectFactory;
    TDBObjectFactory* sourceFactory = AppGlobals().SourceDBObjectFactory;
    // Both factories and the source options are required; otherwise nothing is created.
    if (!destFactory || !sourceFactory || !FSource) return false;
    TSourceOptions& src = *FSource;
    // A source whose OriginCount is zero is refreshed before it is described.
    if (src.OriginCount() == 0) src.Refresh();
    TDestTableSource source;
    source.Name = src.GetItemName();
    // A table source is described by database type, schema, name and the source dictionary. Any
    // other source is prepared and described by its field kinds.
    if (auto* table = dynamic_cast<TTableSourceOptions*>(&src)) {
        source.Kind = TDestTableSource::skTable;
        source.DBType = sourceFactory->GetDBType();
        source.Schema = table->Schema();
        source.Name = table->TableName();
        source.Dictionary = sourceFactory->DictionaryAs<TDBDictionary>();
    } else {
        // A query: its columns with their kinds as the reader sees them.
        source.Kind = TDestTableSource::skQuery;
        src.PrepareConvert();
        source.FieldKindNames = src.TableStruct().GetFieldKindNames();
    }
    TDestTableCreator creator(destFactory, destFactory->GetDBType(), "");
    creator.SetSource(source);
    creator.SetDestTableName(name);
    // When the creator fails, nothing else changes and false is returned.
    if (!creator.Execute()) return false;
    // Other listeners of table lists learn that the destination's tables changed.
    TTableListEvents::Instance().Changed(destFactory);
    FTable.TableView().FillTables();
    {
        // Events are off while the name is set, so the combo change is not reported; TableChanged
        // below does the work once.
        TEventsOff off(FTable.View());
        // The name the creator reports is used, since it may differ from the one asked for.
        FTable.TableView().SetTable(QString::fromStdString(creator.GetCreatedTableName()));
    }
    // An empty shown name differs from any non-empty table name, so TableChanged clears the
    // fields.
    FShownTable.clear(); // the fields of the new table
    TableChanged();
    return true;
}

// --- T1ItemDestSetController ---

T1ItemDestSetController::T1ItemDestSetController(const TClassArgs& args)
    : FDest(AddSub(SessionFactory().NewDest<TDataConvertController>(args.ItemType, "DestController"))) {}

void T1ItemDestSetController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    // The inner controller works on the destination options of the one-item set.
    FDest.SetOptions(&OptionsAs<T1ItemDestSetOptions>().DestOptions());
}

void T1ItemDestSetController::SetSourceOptions(TDataConvertModel* sourceSet) {
    // The inner controller gets the set's single source options as its source.
    FDest.SetSourceOptions(&TRttiUtil::Cast<TSourceSetOptions>(sourceSet)->SourceOptions());
}

void T1ItemDestSetController::InitUIForSubControllers() {
    // The inner controller binds to the whole package of this set.
    FDest.InitUI(Package());
}

// --- TDestBatchDBView / TDestBatchDBController ---

TDestBatchDBView::TDestBatchDBView(TDestBatchDBUIPackage& ui) : TDataConvertView(ui.Form()), FUI(ui) {
    for (QRadioButton* item : FUI.rgConvertType->findChildren<QRadioButton*>())
        RegisterEvent(item, "OnClick", &QRadioButton::toggled, [this](bool on) {
            if (on) NotifyChange();
        });
}

QString TDestBatchDBView::LoadType() const {
    for (QRadioButton* item : FUI.rgConvertType->findChildren<QRadioButton*>())
        if (item->isChecked()) return item->text();
    return {};
}

void TDestBatchDBView::SetLoadType(const QString& type) {
    // Any value other than "Append" selects the Replace item. When that item is not found, the
    // selection stays as it was.
    QRadioButton* item = FUI.ConvertTypeItem(type == "Append" ? "Append" : "Replace");
    if (item) item->setChecked(true);
}

void TDestBatchDBView::ShowTables(const std::vector<std::string>& tables) {
    // The table grid is optional in the package.
    if (!FUI.grdTableList) return;
    FUI.grdTableList->setRowCount(static_cast<int>(tables.size()));
    for (size_t r = 0; r < tables.size(); ++r)
        FUI.grdTableList->setItem(static_cast<int>(r), 0,
                                  new QTableWidgetItem(QString::fromStdString(tables[r])));
}

void TDestBatchDBController::CreateView() {
    SetView(std::make_unique<TDestBatchDBView>(*PackageAs<TDestBatchDBUIPackage>()));
}

void TDestBatchDBController::LoadSessionOptions() {
    BatchView().SetLoadType(QString::fromStdString(OptionsAs<TDestBatchDBOptions>().LoadType));
}

void TDestBatchDBController::SaveSessionOptions() {
    // The load type of every table is the caption of the chosen item.
    QString type = BatchView().LoadType();
    // An empty caption, with nothing checked, keeps the stored load type.
    if (!type.isEmpty()) OptionsAs<TDestBatchDBOptions>().LoadType = type.toStdString();
}

// --- TSchemaContainController ---

TSchemaContainController::TSchemaContainController()
    : FSchema(AddSub(std::make_unique<TDestSchemaController>())),
      FBatch(AddSub(std::make_unique<TDestBatchDBController>())) {}

void TSchemaContainController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    auto& contain = OptionsAs<TSchemaContainOptions>();
    FSchema.SetOptions(&contain.SchemaOptions());
    FBatch.SetOptions(&contain.BatchOptions());
}

void TSchemaContainController::InitUIForSubControllers() {
    auto* ui = PackageAs<TSchemaContainUIPackage>();
    FSchema.InitUI(&ui->Schema);
    FBatch.InitUI(&ui->Batch);
}

void TSchemaContainController::SourceChanged() {
    // Each source change reloads the list of destination tables shown in the grid.
    FBatch.BatchView().ShowTables(DestTables());
}

// --- TNItemDestSetController ---

TNItemDestSetController::TNItemDestSetController(const TClassArgs& args)
    : FContain(AddSub(
          SessionFactory().NewDest<TDataConvertController>(args.ItemType, "DestSetContainController"))) {}

void TNItemDestSetController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    // The container controller works on the container part of the set's options.
    FContain.SetOptions(&OptionsAs<TNItemDestSetOptions>().Contain());
}

void TNItemDestSetController::InitUIForSubControllers() {
    FContain.InitUI(PackageAs<TNItemDestSetUIPackage>()->Contain.get());
}

void RegisterDestControllerClasses() {
    // Each class is registered under the name SessionClassName builds from its short name.
    TRttiUtil::RegisterType<TTableDestController>(SessionClassName("TableDestController"));
    TRttiUtil::RegisterType<T1ItemDestSetController>(SessionClassName("1ItemDestSetController"));
    TRttiUtil::RegisterType<TSchemaContainController>(SessionClassName("SchemaContainController"));
    TRttiUtil::RegisterType<TNItemDestSetController>(SessionClassName("NItemDestSetController"));
}

} // namespace velmora
