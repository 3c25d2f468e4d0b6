/*
 * Implements the source area's views and controllers. Views wrap the widgets of their UI package,
 * fill combos and grids from the source dictionary of the app's source object factory, and report
 * user edits through NotifyChange. Controllers copy values between their view and their options in
 * LoadSessionOptions and SaveSessionOptions. Composite controllers own sub-controllers made with
 * AddSub, give them their own parts of the options in SetOptions and their UI packages in
 * InitUIForSubControllers, and react in SubChanged. The table and query controllers remember which
 * table or SQL the options' columns belong to, and clear the selection when that changes.
 */
#include "ui/areas/SourceControllers.h"

#include "app/AppGlobals.h"
#include "app/ConvertSessionObjectFactory.h"
#include "app/DBObjectFactory.h"
#include "core/DBNames.h"
#include "db/DBDictionary.h"
#include "session/QuerySourceOptions.h"
#include "session/SessionSides.h"
#include "session/SourceSetChoiceOptions.h"
#include "session/SourceSetOptions.h"
#include "session/TableSourceOptions.h"
#include "ui/UIPackages.h"
#include "ui/ViewDataForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <Qsci/qsciscintilla.h>

#include <algorithm>

namespace velmora {

namespace {

// Null when the app has no source object factory; every caller here treats null as a source with
// nothing to list.
TDBDictionary* SourceDictionary() {
    TDBObjectFactory* f = AppGlobals().SourceDBObjectFactory;
    return f ? f->DictionaryAs<TDBDictionary>() : nullptr;
}

// Tables come first and views are appended after them, so with views on the list is tables then
// views, each in dictionary order; the list is empty without a dictionary.
std::vector<std::string> SourceTables(bool views) {
    std::vector<std::string> out;
    if (TDBDictionary* d = SourceDictionary()) {
        out = d->GetTables("");
        if (views)
            for (const std::string& v : d->GetViews(""))
                out.push_back(v);
    }
    return out;
}

// The rows of a statement on the source in a modal viewer (a window of the
// main window would sit behind the wizard).
void ShowRows(QWidget* parent, const std::string& sql) {
    // The viewer is a local object bound to the source factory, so it exists only for the length
    // of this call.
    TViewDataForm viewer(parent);
    viewer.BindFactory(AppGlobals().SourceDBObjectFactory);
    viewer.ShowQuery(sql);
}

} // namespace

// --- TSourceSchemaView ---

TSourceSchemaView::TSourceSchemaView(TSourceSchemaUIPackage& ui) : TDataConvertView(ui.Form()), FUI(ui) {
    // Both widgets report through NotifyChange; the owning table or items controller then refills
    // its list from the schema options.
    RegisterEvent(FUI.chkShowViews, "OnClick", &QCheckBox::toggled, [this] { NotifyChange(); });
    RegisterEvent(FUI.cbbSourceSchema, "OnChange", &QComboBox::currentIndexChanged,
                  [this] { NotifyChange(); });
}

// Signals are not blocked here, so clearing and choosing in the combo can reach NotifyChange.
// Example: schemas {A, B} and `schema` "C" leave index -1 and return false; a source without
// schemas returns true whatever `schema` is.
bool TSourceSchemaView::Fill(const std::string& schema, bool showViews) {
    TDBDictionary* d = SourceDictionary();
    bool schemas = d && d->HasSchemas();
    FUI.lblSourceSchema->setVisible(schemas);
    FUI.cbbSourceSchema->setVisible(schemas);
    FUI.cbbSourceSchema->clear();
    if (schemas)
        for (const std::string& s : d->GetSchemas())
            FUI.cbbSourceSchema->addItem(QString::fromStdString(s));
    // findText gives -1 on a miss, and setCurrentIndex(-1) leaves the combo with no current item.
    FUI.cbbSourceSchema->setCurrentIndex(FUI.cbbSourceSchema->findText(QString::fromStdString(schema)));
    FUI.chkShowViews->setChecked(showViews);
    return !schemas || FUI.cbbSourceSchema->currentIndex() >= 0;
}

QString TSourceSchemaView::Schema() const {
    return FUI.cbbSourceSchema->currentText();
}

bool TSourceSchemaView::ShowViews() const {
    return FUI.chkShowViews->isChecked();
}

QString TSourceSchemaView::ValidateInput() {
    // A schema is required only when the combo has items, so a source without schemas (empty,
    // hidden combo) passes.
    if (FUI.cbbSourceSchema->count() > 0 && FUI.cbbSourceSchema->currentText().trimmed().isEmpty()) {
        FUI.cbbSourceSchema->setFocus();
        return "choice or input schema name";
    }
    return {};
}

// --- TSourceTableView ---

TSourceTableView::TSourceTableView(TSourceTableUIPackage& ui) : TDataConvertView(ui.Form()), FUI(ui) {
    RegisterEvent(FUI.cbbSourceTable, "OnChange", &QComboBox::currentIndexChanged,
                  [this] { NotifyChange(); });
    // The button is optional in the package; without a dictionary or a chosen name the click does
    // nothing.
    if (FUI.btnShowSourceTableData)
        RegisterEvent(FUI.btnShowSourceTableData, "OnClick", &QPushButton::clicked, [this] {
            TDBDictionary* d = SourceDictionary();
            if (!d || Table().isEmpty()) return;
            Guarded([this, d] { ShowRows(Form(), d->GetSelectAllSql("", Table().toStdString())); });
        });
}

// The blocker lasts to the end of the method, so neither the refill nor the restored choice
// notifies. If the old name is no longer listed, the index becomes -1 and nothing is chosen.
void TSourceTableView::FillTables(bool views) {
    QString current = FUI.cbbSourceTable->currentText();
    QSignalBlocker block(FUI.cbbSourceTable);
    FUI.cbbSourceTable->clear();
    for (const std::string& t : SourceTables(views))
        FUI.cbbSourceTable->addItem(QString::fromStdString(t));
    FUI.cbbSourceTable->setCurrentIndex(FUI.cbbSourceTable->findText(current));
}

bool TSourceTableView::Select(const QString& name) {
    // MatchFixedString compares without case, so a stored "orders" selects a listed "ORDERS".
    // FillTables restores with findText's default flags, which are case-sensitive.
    FUI.cbbSourceTable->setCurrentIndex(FUI.cbbSourceTable->findText(name, Qt::MatchFixedString));
    return FUI.cbbSourceTable->currentIndex() >= 0;
}

QString TSourceTableView::Table() const {
    return FUI.cbbSourceTable->currentText();
}

QString TSourceTableView::ValidateInput() {
    if (Table().trimmed().isEmpty()) {
        FUI.cbbSourceTable->setFocus();
        return "choice or input table name";
    }
    return {};
}

// --- TSourceQueryView ---

TSourceQueryView::TSourceQueryView(TSourceQueryUIPackage& ui) : TDataConvertView(ui.Form()), FUI(ui) {
    // Typing only calls OnEdit, which the query controller sets to SaveSessionOptions; columns are
    // read again through "Show Data" or the query controller's ValidateInput.
    RegisterEvent(FUI.edtSql, "OnChange", &QsciScintilla::textChanged, [this] {
        if (OnEdit) OnEdit();
    });
    // "Show Data" reads the columns and sample rows of the text.
    if (FUI.btnGetFields)
        RegisterEvent(FUI.btnGetFields, "OnClick", &QPushButton::clicked, [this] { NotifyChange(); });
    // Run shows the rows of the trimmed editor text without storing it in the options; empty text
    // does nothing.
    if (FUI.btnRun)
        RegisterEvent(FUI.btnRun, "OnClick", &QPushButton::clicked, [this] {
            QString sql = FUI.edtSql->text().trimmed();
            if (!sql.isEmpty()) Guarded([this, sql] { ShowRows(Form(), sql.toStdString()); });
        });
}

// Each LF becomes CR LF. Example: the editor's "a\nb" is returned as "a\r\nb".
std::string TSourceQueryView::Sql() const {
    return FUI.edtSql->text().replace("\n", "\r\n").toStdString();
}

void TSourceQueryView::SetSql(const std::string& sql) {
    // The reverse of Sql: a stored "a\r\nb" is shown as "a\nb", so a load followed by a save gives
    // back the same string.
    FUI.edtSql->setText(QString::fromStdString(sql).replace("\r\n", "\n"));
}

QString TSourceQueryView::ValidateInput() {
    if (FUI.edtSql->text().trimmed().isEmpty()) {
        FUI.edtSql->setFocus();
        return "Please input query.";
    }
    return {};
}

// --- TShowDataView ---

void TShowDataView::Clear() {
    // A missing grid makes Clear and Fill do nothing. Otherwise every item and header goes and the
    // grid ends with zero rows and columns.
    if (!FGrid) return;
    FGrid->clear();
    FGrid->setRowCount(0);
    FGrid->setColumnCount(0);
}

// Headers come from OriginColumns and cells from SampleRows; the grid takes ownership of each new
// item passed to setItem.
void TShowDataView::Fill(const TSourceOptions& src) {
    Clear();
    if (!FGrid) return;
    const auto& cols = src.OriginColumns();
    FGrid->setColumnCount(static_cast<int>(cols.size()));
    QStringList headers;
    for (const std::string& c : cols)
        headers << QString::fromStdString(c);
    FGrid->setHorizontalHeaderLabels(headers);
    const auto& rows = src.SampleRows();
    FGrid->setRowCount(static_cast<int>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            FGrid->setItem(static_cast<int>(r), static_cast<int>(c),
                           new QTableWidgetItem(QString::fromStdString(rows[r][c])));
    FGrid->resizeColumnsToContents();
}

// --- TSourceItemsView ---

TSourceItemsView::TSourceItemsView(TSourceItemsUIPackage& ui) : TDataConvertView(ui.Form()), FUI(ui) {
    // itemChanged fires once for each tick the user changes, so each click notifies.
    RegisterEvent(FUI.grdTableList, "OnChange", &QTableWidget::itemChanged, [this] { NotifyChange(); });
    RegisterEvent(FUI.btnSelectAll, "OnClick", &QPushButton::clicked, [this] { TickAll(true); });
    RegisterEvent(FUI.btnSelectNone, "OnClick", &QPushButton::clicked, [this] { TickAll(false); });
}

// The blocker's scope ends before NotifyChange, so the per-row item signals stay silent while the
// single change still goes out. Every row is expected to have an item in column 0.
void TSourceItemsView::TickAll(bool on) {
    {
        QSignalBlocker block(FUI.grdTableList);
        for (int r = 0; r < FUI.grdTableList->rowCount(); ++r)
            FUI.grdTableList->item(r, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    FUI.grdTableList->viewport()->update();
    NotifyChange(); // one change for the whole list
}

// Names come from column 1 of the rows whose column 0 is checked, in grid order.
std::vector<std::string> TSourceItemsView::Ticked() const {
    std::vector<std::string> out;
    QTableWidget* g = FUI.grdTableList;
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->item(r, 0)->checkState() == Qt::Checked) out.push_back(g->item(r, 1)->text().toStdString());
    return out;
}

void TSourceItemsView::FillTables(bool views) {
    // The ticks are read before the rows are rebuilt and are reapplied by name. A ticked table
    // that is no longer listed is dropped, and the blocker also silences the reapplying.
    std::vector<std::string> ticked = Ticked();
    QTableWidget* g = FUI.grdTableList;
    QSignalBlocker block(g);
    auto tables = SourceTables(views);
    g->setRowCount(static_cast<int>(tables.size()));
    for (size_t r = 0; r < tables.size(); ++r) {
        auto* inc = new QTableWidgetItem;
        inc->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        inc->setCheckState(Qt::Unchecked);
        g->setItem(static_cast<int>(r), 0, inc);
        g->setItem(static_cast<int>(r), 1, new QTableWidgetItem(QString::fromStdString(tables[r])));
    }
    Select(ticked);
}

// Names are compared exactly and with case. Outside FillTables no blocker is active, so each tick
// this changes emits itemChanged.
void TSourceItemsView::Select(const std::vector<std::string>& names) {
    QTableWidget* g = FUI.grdTableList;
    for (int r = 0; r < g->rowCount(); ++r) {
        std::string t = g->item(r, 1)->text().toStdString();
        bool on = std::find(names.begin(), names.end(), t) != names.end();
        g->item(r, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

QString TSourceItemsView::ValidateInput() {
    if (Ticked().empty()) {
        FUI.grdTableList->setFocus();
        return "Please select items.";
    }
    return {};
}

// --- TSourceSchemaController ---

void TSourceSchemaController::CreateView() {
    SetView(std::make_unique<TSourceSchemaView>(*PackageAs<TSourceSchemaUIPackage>()));
}

void TSourceSchemaController::LoadSessionOptions() {
    auto& o = OptionsAs<TSourceSchemaOptions>();
    // A schema that is gone is reported and left unchosen.
    if (!SchemaView().Fill(o.Schema, o.ShowViews) && !o.Schema.empty())
        SchemaView().ShowWarning("Source DB Schema: \"" + QString::fromStdString(o.Schema) +
                                 "\" not exists.");
}

void TSourceSchemaController::SaveSessionOptions() {
    auto& o = OptionsAs<TSourceSchemaOptions>();
    // An empty combo text leaves the stored schema as it was, so a schema that is missing from the
    // source is kept in the options. ShowViews is always saved.
    if (!SchemaView().Schema().isEmpty()) o.Schema = SchemaView().Schema().toStdString();
    o.ShowViews = SchemaView().ShowViews();
}

// --- TSourceTableController ---

void TSourceTableController::CreateView() {
    SetView(std::make_unique<TSourceTableView>(*PackageAs<TSourceTableUIPackage>()));
}

void TSourceTableController::RefillTables() {
    // This reads ShowViews from the schema options, not from the checkbox, so it reflects the
    // schema controller's last save; without schema options views are never listed.
    TableView().FillTables(FSchema && FSchema->ShowViews);
}

void TSourceTableController::LoadSessionOptions() {
    auto& o = OptionsAs<TSourceTableOptions>();
    // The list is refilled before selecting so that the stored name can be found.
    RefillTables();
    QString name = QString::fromStdString(o.TableName);
    // A table that is gone is reported and left unchosen: Next asks for one.
    if (!TableView().Select(name) && !name.isEmpty())
        TableView().ShowWarning("Source DB Table: \"" + name + "\" not exists.");
}

void TSourceTableController::SaveSessionOptions() {
    // The combo text is stored even when it is empty.
    OptionsAs<TSourceTableOptions>().TableName = TableView().Table().toStdString();
}

// --- TTableSourceController ---

TTableSourceController::TTableSourceController()
    : FSchema(AddSub(std::make_unique<TSourceSchemaController>())),
      FTable(AddSub(std::make_unique<TSourceTableController>())) {}

// The schema and table sub-controllers get their own parts of the table source options.
// FShownTable starts at the stored table, so a later SubChanged for that same table keeps the
// columns already held.
void TTableSourceController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    auto& src = OptionsAs<TTableSourceOptions>();
    FSchema.SetOptions(&src.SchemaOptions());
    FTable.SetOptions(&src.TableOptions());
    FTable.SetSchemaOptions(&src.SchemaOptions());
    FShownTable = src.TableName();
}

void TTableSourceController::LoadSessionOptions() {
    FShownTable = OptionsAs<TTableSourceOptions>().TableName();
}

void TTableSourceController::InitUIForSubControllers() {
    auto* ui = PackageAs<TTableSourceUIPackage>();
    FSchema.InitUI(&ui->Schema);
    FTable.InitUI(&ui->Table);
}

// A schema change only refills the table list and sends nothing up. For a table change: with
// FShownTable "A", choosing "B" clears the selection, records "B" and notifies. Choosing "A" again
// clears it again, while a repeat of "B" keeps it.
void TTableSourceController::SubChanged(TDataConvertController& sub) {
    auto& src = OptionsAs<TTableSourceOptions>();
    if (&sub == &FSchema) {
        FTable.RefillTables();
        return;
    }
    std::string table = src.TableName();
    // No table: nothing to show, and the columns known stay until another
    // table is chosen (Next asks for one).
    if (table.empty()) return;
    if (table != FShownTable) src.ClearSelection(); // the columns of another table
    FShownTable = table;
    NotifyChange(); // columns and at most ten rows
}

// --- TSourceQueryController ---

void TSourceQueryController::CreateView() {
    auto view = std::make_unique<TSourceQueryView>(*PackageAs<TSourceQueryUIPackage>());
    view->OnEdit = [this] { SaveSessionOptions(); };
    SetView(std::move(view));
}

void TSourceQueryController::LoadSessionOptions() {
    static_cast<TSourceQueryView*>(View())->SetSql(OptionsAs<TSourceQueryOptions>().Sql);
}

void TSourceQueryController::SaveSessionOptions() {
    OptionsAs<TSourceQueryOptions>().Sql = static_cast<TSourceQueryView*>(View())->Sql();
}

// --- TQuerySourceController ---

TQuerySourceController::TQuerySourceController()
    : FQuery(AddSub(std::make_unique<TSourceQueryController>())) {}

// FShownSql starts at the stored SQL, so the columns already held count as belonging to it.
void TQuerySourceController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    auto& src = OptionsAs<TQuerySourceOptions>();
    FQuery.SetOptions(&src.QueryOptions());
    FShownSql = src.QueryOptions().Sql;
}

void TQuerySourceController::LoadSessionOptions() {
    FShownSql = OptionsAs<TQuerySourceOptions>().QueryOptions().Sql;
}

void TQuerySourceController::InitUIForSubControllers() {
    FQuery.InitUI(&PackageAs<TQuerySourceUIPackage>()->Query);
}

// The selection is cleared only when the SQL differs from the one last shown, but the parent is
// always notified.
void TQuerySourceController::SubChanged(TDataConvertController&) {
    auto& src = OptionsAs<TQuerySourceOptions>();
    if (src.QueryOptions().Sql != FShownSql) src.ClearSelection();
    FShownSql = src.QueryOptions().Sql;
    NotifyChange(); // runs the query for its columns and sample rows
}

QString TQuerySourceController::ValidateInput() {
    // The editor text is saved first so the comparison below sees what was typed.
    FQuery.SaveSessionOptions();
    auto& src = OptionsAs<TQuerySourceOptions>();
    if (QString::fromStdString(src.QueryOptions().Sql).trimmed().isEmpty()) return {}; // the view says so
    // The columns are read again when typing has changed the SQL (OnEdit saves without notifying)
    // or when no origin columns are known yet. The method never returns a message itself.
    if (src.QueryOptions().Sql != FShownSql || src.OriginCount() == 0) SubChanged(FQuery);
    return {};
}

// --- TShowDataSourceController ---

TShowDataSourceController::TShowDataSourceController(const TClassArgs& args)
    : FInner(AddSub(SessionFactory().NewSourceController<TDataConvertController>(args.ItemType))) {}

void TShowDataSourceController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    // The inner controller gets this same options object, not a part of it.
    FInner.SetOptions(options);
}

void TShowDataSourceController::CreateView() {
    auto* ui = PackageAs<TShowDataSourceUIPackage>();
    SetView(std::make_unique<TShowDataView>(ui->Form(), ui->grdData));
}

void TShowDataSourceController::InitUIForSubControllers() {
    FInner.InitUI(PackageAs<TShowDataSourceUIPackage>()->Inner.get());
}

void TShowDataSourceController::LoadSessionOptions() {
    auto& src = OptionsAs<TSourceOptions>();
    auto* view = static_cast<TShowDataView*>(View());
    // The grid is cleared first so rows of an earlier source never stay. Only a table source with
    // a name and no columns is refreshed here. A source that throws leaves the grid empty. Columns
    // already known, including a query's, are shown.
    view->Clear();
    // A loaded table shows its first rows (a read with a limit); a query is
    // not run for the grid: "Show Data" or Next runs it.
    auto* table = dynamic_cast<TTableSourceOptions*>(&src);
    try {
        if (src.OriginCount() == 0 && table && !table->TableName().empty()) src.Refresh();
    } catch (const std::exception&) {
        return; // the inner area reports what is wrong with the source
    }
    if (src.OriginCount() > 0) view->Fill(src);
}

void TShowDataSourceController::SubChanged(TDataConvertController&) {
    // The grid is refilled from the options before the change is passed up.
    static_cast<TShowDataView*>(View())->Fill(OptionsAs<TSourceOptions>());
    if (OnChange) OnChange(); // the inner area has refreshed the options
}

// --- TSourceItemsController ---

void TSourceItemsController::CreateView() {
    SetView(std::make_unique<TSourceItemsView>(*PackageAs<TSourceItemsUIPackage>()));
}

void TSourceItemsController::RefillTables() {
    // As with the table list, the views flag comes from the schema options, not the checkbox.
    ItemsView().FillTables(FSchema && FSchema->ShowViews);
}

void TSourceItemsController::LoadSessionOptions() {
    // The list is refilled before the stored ticks are applied, so only listed names can be
    // ticked.
    RefillTables();
    ItemsView().Select(OptionsAs<TSourceItemsOptions>().Items);
}

void TSourceItemsController::SaveSessionOptions() {
    OptionsAs<TSourceItemsOptions>().Items = ItemsView().Ticked();
}

// --- TSchemaChoiceController ---

TSchemaChoiceController::TSchemaChoiceController()
    : FSchema(AddSub(std::make_unique<TSourceSchemaController>())),
      FItems(AddSub(std::make_unique<TSourceItemsController>())) {}

void TSchemaChoiceController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    auto& choice = OptionsAs<TSchemaChoiceOptions>();
    FSchema.SetOptions(&choice.SchemaOptions());
    FItems.SetOptions(&choice.ItemsOptions());
    FItems.SetSchemaOptions(&choice.SchemaOptions());
}

void TSchemaChoiceController::InitUIForSubControllers() {
    auto* ui = PackageAs<TSchemaChoiceUIPackage>();
    FSchema.InitUI(&ui->Schema);
    FItems.InitUI(&ui->Items);
}

void TSchemaChoiceController::SubChanged(TDataConvertController& sub) {
    // A schema change refills the items before the change is passed up; a tick change is passed up
    // directly.
    if (&sub == &FSchema) FItems.RefillTables();
    if (OnChange) OnChange();
}

// --- T1ItemSourceSetController ---

T1ItemSourceSetController::T1ItemSourceSetController(const TClassArgs& args)
    : FSource(AddSub(SessionFactory().NewSourceController<TDataConvertController>(args.ItemType))) {}

void T1ItemSourceSetController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    FSource.SetOptions(&OptionsAs<T1ItemSourceSetOptions>().SourceOptions());
}

void T1ItemSourceSetController::InitUIForSubControllers() {
    // The inner source controller gets this controller's whole UI package.
    FSource.InitUI(Package());
}

// --- TNItemSourceSetController ---

TNItemSourceSetController::TNItemSourceSetController(const TClassArgs& args)
    : FChoice(AddSub(SessionFactory().NewSourceSetChoiceController<TDataConvertController>(args.ItemType))) {}

void TNItemSourceSetController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    FChoice.SetOptions(&OptionsAs<TNItemSourceSetOptions>().Choice());
}

void TNItemSourceSetController::InitUIForSubControllers() {
    FChoice.InitUI(PackageAs<TNItemSourceSetUIPackage>()->Choice.get());
}

void TNItemSourceSetController::LoadSessionOptions() {
    auto& set = OptionsAs<TNItemSourceSetOptions>();
    // Kinds other than N-to-1, or no ticked table, leave the source options untouched. Otherwise
    // the choice at index 0 configures them.
    if (!set.IsNTo1() || set.Choice().SelectedCount() == 0) return;
    set.Choice().ConfigSourceOptions(set.SourceOptions(), 0);
}

void RegisterSourceControllerClasses() {
    // Each composite controller is registered under its session class name, so it can be created
    // by name.
    TRttiUtil::RegisterType<TTableSourceController>(SessionClassName("TableSourceController"));
    TRttiUtil::RegisterType<TQuerySourceController>(SessionClassName("QuerySourceController"));
    TRttiUtil::RegisterType<TShowDataSourceController>(SessionClassName("ShowDataSourceController"));
    TRttiUtil::RegisterType<TSchemaChoiceController>(SessionClassName("SchemaChoiceController"));
    TRttiUtil::RegisterType<T1ItemSourceSetController>(SessionClassName("1ItemSourceSetController"));
    TRttiUtil::RegisterType<TNItemSourceSetController>(SessionClassName("NItemSourceSetController"));
}

} // namespace velmora
