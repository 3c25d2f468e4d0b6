/*
 * Edits a table definition in two grids, one for columns and one for indexes, and either shows the
 * SQL a table creator builds from it or has the creator create the table. SetCreator and
 * SetDictionary decide which columns, tabs and schema controls are visible. SetFieldList or
 * LoadTableInfo fill the grids, and FillTableInfo reads them back into a TTableInfo. ViewSql and
 * OkClicked lend a local TTableInfo to the creator through SetTableInfo and always reset it to
 * null before returning. FLoading silences the grid's cellChanged reaction while rows are filled
 * in code. A creator must be set before loading, validating, viewing SQL or pressing OK, since
 * those paths dereference it unchecked.
 */
#include "ui/CreateTableDlg.h"

#include "ui/areas/AreaClasses.h"

#include "core/RttiUtil.h"
#include "core/TextUtils.h"
#include "db/DBDictionary.h"
#include "db/TableCreator.h"
#include "db/TableInfo.h"
#include "ui/SqlEditor.h"
#include "ui/SqlMessageForm.h"
#include "ui/UiUtil.h"
#include "ui_CreateTableDlg.h"

#include <QComboBox>
#include <QHeaderView>
#include <QMenu>

namespace velmora {

namespace {

// Column positions in the columns grid; setItem, setCellWidget and setColumnHidden use them
// directly as grid column numbers.
enum { colName, colType, colDefault, colNotNull, colPrimaryKey, colAutoInc };
// Column positions in the indexes grid; idxKind holds a combo offering "UNIQUE" and "NON_UNIQUE".
enum { idxName, idxColumns, idxKind };

} // namespace

// The message form is owned here and reused for every OK. The schema controls stay hidden until
// SetDictionary finds schemas.
TCreateTableDlg::TCreateTableDlg(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::CreateTableDlg>()),
      FMessageForm(std::make_unique<TSqlMessageForm>(this)) {
    ui->setupUi(this);
    SetupSqlEditor(ui->synSql, true);
    auto* menu = new QMenu(ui->btnChangeView);
    menu->addAction("View SQL", this, &TCreateTableDlg::ViewSql);
    menu->addAction("View Form", this, &TCreateTableDlg::ViewForm);
    ui->btnChangeView->setMenu(menu);
    // A plain click toggles between the two views, while the button's menu picks one of them
    // directly.
    connect(ui->btnChangeView, &QToolButton::clicked, this,
            [this] { ui->stkView->currentWidget() == ui->pnlDesign ? ViewSql() : ViewForm(); });
    connect(ui->btnOK, &QPushButton::clicked, this, &TCreateTableDlg::OkClicked);
    // Cancel clears FCreated so that ShowModal reports false.
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] {
        FCreated = false;
        reject();
    });
    connect(ui->btnInsertColumn, &QToolButton::clicked, this, [this] { InsertRow(0); });
    connect(ui->btnDeleteColumn, &QToolButton::clicked, this, [this] { DeleteRow(0); });
    connect(ui->btnInsertIndex, &QToolButton::clicked, this, [this] { InsertRow(1); });
    connect(ui->btnDeleteIndex, &QToolButton::clicked, this, [this] { DeleteRow(1); });
    // cellChanged also fires when a check state changes, so code that ticks boxes sets FLoading to
    // keep BoxChanged out.
    connect(ui->grdColumns, &QTableWidget::cellChanged, this, &TCreateTableDlg::BoxChanged);
    ui->grdColumns->horizontalHeader()->setSectionResizeMode(colName, QHeaderView::Stretch);
    ui->grdColumns->setColumnWidth(colType, 170);
    ui->grdIndexes->horizontalHeader()->setSectionResizeMode(idxColumns, QHeaderView::Stretch);
    ui->grdIndexes->setColumnWidth(idxName, 180);
    ui->grdIndexes->setColumnWidth(idxKind, 150); // "NON_UNIQUE" whole
    ui->stkView->setCurrentWidget(ui->pnlDesign);
    ui->lblSchema->hide();
    ui->cbbSchema->hide();
}

TCreateTableDlg::~TCreateTableDlg() = default;

QTableWidget* TCreateTableDlg::Columns() const {
    return ui->grdColumns;
}
QTableWidget* TCreateTableDlg::Indexes() const {
    return ui->grdIndexes;
}
QString TCreateTableDlg::SqlViewText() const {
    return ui->synSql->text();
}

// Only the insert and delete buttons are hidden; in this mode OK just accepts, and LoadTableInfo
// may still show the index tab.
void TCreateTableDlg::SetViewOnly() {
    FViewOnly = true;
    for (QWidget* w : {ui->btnInsertColumn, ui->btnDeleteColumn, ui->btnInsertIndex, ui->btnDeleteIndex})
        w->hide();
}

// A null creator is stored, but the visible columns and tab are left as they were. Each optional
// column is hidden when the creator says the database lacks that feature, and tab 1 follows
// SupportsIndexes.
void TCreateTableDlg::SetCreator(TTableCreator* creator) {
    FCreator = creator;
    if (!creator) return;
    ui->grdColumns->setColumnHidden(colAutoInc, !creator->SupportsAutoIncrement());
    ui->grdColumns->setColumnHidden(colDefault, !creator->SupportsDefaultValue());
    ui->grdColumns->setColumnHidden(colNotNull, !creator->SupportsNotNull());
    ui->grdColumns->setColumnHidden(colPrimaryKey, !creator->SupportsPrimaryKey());
    ui->pcTable->setTabVisible(1, creator->SupportsIndexes());
}

// The schema chooser shows only when the dictionary has schemas. It selects the dictionary's
// selected schema, or the default schema when none is selected.
void TCreateTableDlg::SetDictionary(TDBDictionary* dictionary) {
    FDictionary = dictionary;
    bool schemas = dictionary && dictionary->HasSchemas();
    ui->lblSchema->setVisible(schemas);
    ui->cbbSchema->setVisible(schemas);
    if (!schemas) return;
    ui->cbbSchema->clear();
    for (const std::string& s : dictionary->GetSchemas())
        ui->cbbSchema->addItem(QStr(s));
    std::string selected = dictionary->SelectedSchema();
    SelectSchema(selected.empty() ? dictionary->GetDefaultSchema() : selected);
}

// findText gives -1 for a name not in the list, which leaves the combo with no selection;
// FillTableInfo then stores an empty Schema.
void TCreateTableDlg::SelectSchema(const std::string& schema) {
    ui->cbbSchema->setCurrentIndex(ui->cbbSchema->findText(QStr(schema)));
}

// With a creator the name is passed through CleanTableName first; without one it is shown as
// given.
void TCreateTableDlg::SetTableName(const std::string& name) {
    ui->edtTableName->setText(QStr(FCreator ? FCreator->CleanTableName(name) : name));
}

std::string TCreateTableDlg::GetTableName() const {
    return StdStr(ui->edtTableName->text());
}

// Removing rows also deletes the combo widgets that the grid owns in those cells.
void TCreateTableDlg::Clear() {
    ui->grdColumns->setRowCount(0);
    ui->grdIndexes->setRowCount(0);
}

// The list is kept as a copy so that LoadFieldList can rebuild the grid from it.
void TCreateTableDlg::SetFieldList(const TStringList& fields) {
    FFieldList = fields;
    LoadFieldList();
}

void TCreateTableDlg::LoadFieldList() {
    Clear();
    for (size_t i = 0; i < FFieldList.Count(); ++i) {
        std::string name = FCreator->CleanFieldName(FFieldList.Names(i));
        // The type is looked up under the cleaned name; when none is found, the creator's default
        // type fills the row.
        std::string type = FFieldList.Values(name);
        if (type.empty()) type = FCreator->DefaultType();
        int row = ui->grdColumns->rowCount();
        ui->grdColumns->insertRow(row);
        SetColumnRow(row, QStr(name), QStr(type));
    }
    ui->pcTable->setCurrentWidget(ui->tsColumns);
}

void TCreateTableDlg::LoadTableInfo(const TTableInfo& info) {
    // The dialog is shown again for the next table: nothing of the last one stays.
    ViewForm();
    ui->synSql->setText({});
    // When view-only, the index tab also appears for a table that has indexes, even if the creator
    // cannot create them.
    if (FViewOnly && FCreator)
        ui->pcTable->setTabVisible(1, FCreator->SupportsIndexes() || !info.IndexColumns.Empty());
    SelectSchema(info.Schema);
    ui->edtTableName->setText(QStr(FCreator->CleanTableName(info.TableName)));
    Clear();
    // With no fields, both grids stay empty and no index rows are loaded.
    if (info.Fields.Empty()) return;
    for (const std::string& field : info.Fields) {
        std::string name = FCreator->CleanFieldName(field);
        std::string type = info.FieldTypes.Values(name);
        if (type.empty()) type = FCreator->DefaultType();
        int row = ui->grdColumns->rowCount();
        ui->grdColumns->insertRow(row);
        SetColumnRow(row, QStr(name), QStr(type), QStr(info.DefaultValues.Values(name)),
                     info.NotNullFields.BoolValue(name), info.PrimaryKeyFields.BoolValue(name),
                     info.AutoIncrementFields.BoolValue(name));
    }
    // Index columns are stored as a comma list. Each name is passed through FormatName and
    // rejoined, so "a,b" becomes FormatName("a") + "," + FormatName("b").
    for (size_t i = 0; i < info.IndexColumns.Count(); ++i) {
        std::string index = info.IndexColumns.Names(i);
        std::string formatted;
        for (const QString& c : QStr(info.IndexColumns.ValueFromIndex(i)).split(','))
            formatted += (formatted.empty() ? "" : ",") + FCreator->FormatName(StdStr(c));
        int row = ui->grdIndexes->rowCount();
        ui->grdIndexes->insertRow(row);
        SetIndexRow(row, QStr(index), QStr(formatted), QStr(info.IndexKinds.Values(index)));
    }
    ui->pcTable->setCurrentWidget(ui->tsColumns);
}

void TCreateTableDlg::SetColumnRow(int row, const QString& name, const QString& type, const QString& def,
                                   bool notNull, bool primaryKey, bool autoInc) {
    // Setting items and check states fires cellChanged, and FLoading keeps BoxChanged from
    // reacting while the row is built.
    FLoading = true;
    QTableWidget* g = ui->grdColumns;
    g->setItem(row, colName, new QTableWidgetItem(name));
    auto* combo = new QComboBox;
    // The combo is editable, so a type missing from DataTypes can still be shown and typed;
    // setCurrentText puts it in the edit field.
    combo->setEditable(true);
    if (FCreator)
        for (const std::string& t : FCreator->DataTypes())
            combo->addItem(QStr(t));
    combo->setCurrentText(type);
    g->setCellWidget(row, colType, combo);
    g->setItem(row, colDefault, new QTableWidgetItem(def));
    // The checkbox items must exist before the SetChecked calls below, because SetChecked skips
    // cells that hold no item.
    for (int col : {colNotNull, colPrimaryKey, colAutoInc}) {
        auto* box = new QTableWidgetItem;
        box->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        g->setItem(row, col, box);
    }
    SetChecked(row, colNotNull, notNull);
    SetChecked(row, colPrimaryKey, primaryKey);
    SetChecked(row, colAutoInc, autoInc);
    FLoading = false;
}

void TCreateTableDlg::SetIndexRow(int row, const QString& name, const QString& columns, const QString& kind) {
    QTableWidget* g = ui->grdIndexes;
    g->setItem(row, idxName, new QTableWidgetItem(name));
    g->setItem(row, idxColumns, new QTableWidgetItem(columns));
    auto* combo = new QComboBox;
    combo->addItems({"UNIQUE", "NON_UNIQUE"});
    // A kind that is neither listed text gives index -1 and an empty combo, which FillTableInfo
    // later stores as "NON_UNIQUE".
    combo->setCurrentIndex(combo->findText(kind));
    g->setCellWidget(row, idxKind, combo);
}

// Type and kind cells hold a combo widget rather than an item, so the widget is checked first; an
// empty cell gives "".
QString TCreateTableDlg::CellText(QTableWidget* g, int row, int col) const {
    if (auto* combo = qobject_cast<QComboBox*>(g->cellWidget(row, col))) return combo->currentText();
    QTableWidgetItem* item = g->item(row, col);
    return item ? item->text() : QString();
}

// Reads only the columns grid; a cell without an item counts as unticked.
bool TCreateTableDlg::Checked(int row, int col) const {
    QTableWidgetItem* item = ui->grdColumns->item(row, col);
    return item && item->checkState() == Qt::Checked;
}

void TCreateTableDlg::SetChecked(int row, int col, bool on) {
    if (QTableWidgetItem* item = ui->grdColumns->item(row, col))
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TCreateTableDlg::BoxChanged(int row, int col) {
    // Unticking "Not Null" also unticks the boxes that need it.
    if (FLoading || col != colNotNull || Checked(row, colNotNull)) return;
    // The two SetChecked calls fire cellChanged again, and FLoading stops BoxChanged from running
    // for them. Ticking a box never ticks "Not Null".
    FLoading = true;
    SetChecked(row, colPrimaryKey, false);
    SetChecked(row, colAutoInc, false);
    FLoading = false;
}

void TCreateTableDlg::InsertRow(int page) {
    // Page 0 is the columns grid and page 1 is the indexes grid.
    QTableWidget* g = page == 0 ? ui->grdColumns : ui->grdIndexes;
    int current = g->currentRow();
    if (current >= g->rowCount()) current = g->rowCount() - 1;
    // With 3 rows and row 1 current, the new row goes in at 2. When currentRow is -1, the row goes
    // in at 0.
    int at = g->rowCount() == 0 ? 0 : current + 1; // at the top when nothing is selected
    g->insertRow(at);
    if (page == 0)
        SetColumnRow(at, {}, FCreator ? QStr(FCreator->DefaultType()) : QString());
    else
        SetIndexRow(at, {}, {}, "UNIQUE");
    g->setCurrentCell(at, 0);
}

void TCreateTableDlg::DeleteRow(int page) {
    QTableWidget* g = page == 0 ? ui->grdColumns : ui->grdIndexes;
    // An empty grid is left silently; with rows but none selected, the user is told which kind of
    // row to pick.
    if (g->rowCount() == 0) return;
    int current = g->currentRow();
    if (current >= g->rowCount()) current = g->rowCount() - 1;
    if (current < 0) {
        ShowMessage(this, page == 0 ? "Please select the COLUMN you want to delete."
                                    : "Please select the INDEX you want to delete.");
        return;
    }
    g->removeRow(current);
}

// Booleans are stored as "-1" or "0", and names and values are trimmed. Values are keyed by name,
// so two rows with one name leave the later row's values, while Fields lists the name twice.
void TCreateTableDlg::FillTableInfo(TTableInfo& info) const {
    info.Schema = StdStr(ui->cbbSchema->currentText());
    info.TableName = Trim(GetTableName());
    QTableWidget* g = ui->grdColumns;
    for (int r = 0; r < g->rowCount(); ++r) {
        std::string name = Trim(StdStr(CellText(g, r, colName)));
        info.Fields.Add(name);
        info.FieldTypes.SetValue(name, Trim(StdStr(CellText(g, r, colType))));
        info.NotNullFields.SetValue(name, Checked(r, colNotNull) ? "-1" : "0");
        info.PrimaryKeyFields.SetValue(name, Checked(r, colPrimaryKey) ? "-1" : "0");
        info.AutoIncrementFields.SetValue(name, Checked(r, colAutoInc) ? "-1" : "0");
        info.DefaultValues.SetValue(name, Trim(StdStr(CellText(g, r, colDefault))));
    }
    QTableWidget* x = ui->grdIndexes;
    for (int r = 0; r < x->rowCount(); ++r) {
        std::string name = Trim(StdStr(CellText(x, r, idxName)));
        info.IndexColumns.SetValue(name, Trim(StdStr(CellText(x, r, idxColumns))));
        // Any kind text other than exactly "UNIQUE", an empty combo included, becomes
        // "NON_UNIQUE".
        info.IndexKinds.SetValue(name, CellText(x, r, idxKind) == "UNIQUE" ? "UNIQUE" : "NON_UNIQUE");
    }
}

// Switches to the tab holding the grid before focusing it. A row of -1 only focuses the grid, as
// used when it has no rows. The message comes last, once the cell is in view.
void TCreateTableDlg::Focus(QTableWidget* g, int row, int col, const QString& message) {
    ui->pcTable->setCurrentWidget(g == ui->grdColumns ? ui->tsColumns : ui->tsIndexes);
    g->setFocus();
    if (row >= 0) {
        g->setCurrentCell(row, col);
        g->scrollToItem(g->item(row, col));
    }
    ShowMessage(this, message);
}

// Checks run in order and stop at the first failure: the table name, then each column row, then
// each index row. Row numbers in the messages count from 1.
bool TCreateTableDlg::ValidateInput() {
    std::string table = Trim(GetTableName());
    if (table.empty()) {
        ui->edtTableName->setFocus();
        ShowMessage(this, "Please input Table Name");
        return false;
    }
    if (std::string m = FCreator->CheckTableName(table); !m.empty()) {
        ui->edtTableName->setFocus();
        ShowMessage(this, QStr(m));
        return false;
    }
    QTableWidget* g = ui->grdColumns;
    if (g->rowCount() == 0) {
        Focus(g, -1, 0, "No Field, Please add");
        return false;
    }
    for (int r = 0; r < g->rowCount(); ++r) {
        QString n = QString::number(r + 1);
        std::string name = Trim(StdStr(CellText(g, r, colName)));
        if (name.empty()) {
            Focus(g, r, colName, "Please input Field Name, Row: " + n);
            return false;
        }
        if (std::string m = FCreator->CheckFieldName(name); !m.empty()) {
            Focus(g, r, colName, QStr(m) + " Row: " + n);
            return false;
        }
        std::string type = Trim(StdStr(CellText(g, r, colType)));
        if (type.empty()) {
            Focus(g, r, colType, "Please select Data Type, Row: " + n);
            return false;
        }
        // The key check uses the trimmed type text, so the creator decides whether a typed-in type
        // may be a key.
        if (Checked(r, colPrimaryKey) && !FCreator->CanBeKey(type)) {
            Focus(g, r, colPrimaryKey, QStr("can not set primary key to data type " + type));
            return false;
        }
        // Each row is compared with all earlier rows by exact trimmed text. Rows 2 and 5 both
        // named "id" give: Duplicate column name "id" at row 2 and row 5.
        for (int m = 0; m < r; ++m)
            if (Trim(StdStr(CellText(g, m, colName))) == name) {
                Focus(g, r, colName,
                      QStr("Duplicate column name \"" + name + "\" at row " + std::to_string(m + 1) +
                           " and row ") +
                          n);
                return false;
            }
    }
    QTableWidget* x = ui->grdIndexes;
    for (int r = 0; r < x->rowCount(); ++r) {
        QString n = QString::number(r + 1);
        std::string name = Trim(StdStr(CellText(x, r, idxName)));
        if (name.empty()) {
            Focus(x, r, idxName, "Please input Index Name, Row: " + n);
            return false;
        }
        if (std::string m = FCreator->CheckIndexName(name); !m.empty()) {
            Focus(x, r, idxName, QStr(m) + " Row: " + n);
            return false;
        }
        if (Trim(StdStr(CellText(x, r, idxColumns))).empty()) {
            Focus(x, r, idxColumns, "Please input Columns, Row: " + n);
            return false;
        }
        // Index names are compared the same way as column names. Index column lists are only
        // checked for being empty, not against the column grid.
        for (int m = 0; m < r; ++m)
            if (Trim(StdStr(CellText(x, m, idxName))) == name) {
                Focus(x, r, idxName,
                      QStr("Duplicate index name \"" + name + "\" at row " + std::to_string(m + 1) +
                           " and row ") +
                          n);
                return false;
            }
    }
    return true;
}

// The script is built from the grids as they stand, without validation. A build error appears in
// the SQL pane as a "-- " comment line instead of a message box.
void TCreateTableDlg::ViewSql() {
    ui->btnChangeView->setText("View SQL");
    ui->stkView->setCurrentWidget(ui->pnlSql);
    TTableInfo info;
    FillTableInfo(info);
    FCreator->SetTableInfo(&info);
    try {
        FCreator->Build();
        ui->synSql->setText(QStr(FCreator->GetScript()));
    } catch (const std::exception& e) {
        ui->synSql->setText(QStr(std::string("-- ") + e.what()));
    }
    // The creator keeps no pointer to the local info once this method returns.
    FCreator->SetTableInfo(nullptr);
}

void TCreateTableDlg::ViewForm() {
    ui->btnChangeView->setText("View Form");
    ui->stkView->setCurrentWidget(ui->pnlDesign);
}

bool TCreateTableDlg::OkClicked() {
    // Nothing is created when view-only; OK only closes the dialog.
    if (FViewOnly) {
        accept();
        return true;
    }
    FCreated = false;
    if (!ValidateInput()) return false;
    TTableInfo info;
    FillTableInfo(info);
    FCreator->SetTableInfo(&info);
    bool created = false;
    try {
        created = FCreator->BuildAndCreateAll();
    } catch (const std::exception& e) {
        // The statement's error: the dialog stays open with the user's input.
        FCreator->SetTableInfo(nullptr);
        ShowError(this, QStr(e.what()));
        return false;
    }
    // The creator may have made the name one the database holds ("Order" -> "Order_"):
    // callers read the table that exists.
    if (created) ui->edtTableName->setText(QStr(info.TableName));
    // The message form shows the result and the script modally. When creation returns false
    // without throwing, the dialog stays open after the form closes.
    FMessageForm->SetResultText(created ? "Table created." : "Table create failed.", false);
    FMessageForm->SetScript(QStr(FCreator->GetScript()));
    FCreator->SetTableInfo(nullptr);
    FMessageForm->exec();
    FCreated = created;
    if (created) accept();
    return created;
}

// Returns true only when OkClicked created the table; Cancel, Esc or closing the window leave
// FCreated false.
bool TCreateTableDlg::ShowModal() {
    FCreated = false;
    exec();
    return FCreated;
}

// Registers this dialog with TRttiUtil under CreateTableDialogClass, together with the convert
// area classes.
void RegisterUiClasses() {
    TRttiUtil::RegisterType<TCreateTableDlg>(CreateTableDialogClass);
    RegisterConvertAreaClasses();
}

} // namespace velmora
