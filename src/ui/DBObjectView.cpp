/*
 * Object tree of one database side. The constructor puts four disabled popup actions ahead of the
 * menu's existing items and wires the tree, popup and schema combo. ShowDatabase binds a factory's
 * dictionary and points the SQL executor at its connection, builds the root, Tables and Views
 * nodes and fills them; ClearTree undoes this. RefreshTree refills both folders for the combo's
 * schema and keeps the selection by name. Action states follow whether a database is shown,
 * whether a table is selected and FReadOnly, and FFilling keeps SchemaChanged quiet while the
 * combo is filled in code.
 */
#include "ui/DBObjectView.h"

#include "app/DBObjectFactory.h"
#include "db/CreateTableCommand.h"
#include "db/DBDictionary.h"
#include "db/DacSqlExecutor.h"
#include "db/TableCreator.h"
#include "ui/CreateTableDlg.h"
#include "ui/StatementProgress.h"
#include "ui/UiUtil.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTreeWidget>

namespace velmora {

namespace {

// Indices into the pixmap table in Image, so both must keep the same order.
enum { imgDatabase, imgTables, imgViews, imgTable, imgView };

// The image must lie in 0..4, the size of the table.
QIcon Image(QWidget* w, int image) {
    static const QStyle::StandardPixmap pixmaps[] = {QStyle::SP_DriveHDIcon, QStyle::SP_DirIcon,
                                                     QStyle::SP_DirIcon, QStyle::SP_FileIcon,
                                                     QStyle::SP_FileLinkIcon};
    return w->style()->standardIcon(pixmaps[image]);
}

QAction* NewItem(QObject* parent, const QString& text, const QString& hint) {
    auto* a = new QAction(text, parent);
    a->setToolTip(hint);
    a->setStatusTip(hint);
    // Actions start disabled; UpdateItems enables them once a database is shown.
    a->setEnabled(false);
    return a;
}

} // namespace

TDBObjectView::TDBObjectView(QTreeWidget* tree, QLabel* schemaLabel, QComboBox* schemaCombo, QMenu* popup,
                             QObject* parent)
    : QObject(parent), FTree(tree), FSchemaLabel(schemaLabel), FSchemaCombo(schemaCombo), FPopup(popup),
      FExecutor(std::make_unique<TDacSqlExecutor>()),
      FStructDlg(std::make_unique<TCreateTableDlg>(tree->window())) {
    // The structure dialog, parented to the tree's window, only displays tables.
    FStructDlg->SetViewOnly();
    FRefresh = NewItem(popup, "Refresh", "Refresh Object Tree");
    FCreate = NewItem(popup, "Create Table", "Create New Table");
    FDrop = NewItem(popup, "Drop Table", "Drop Table");
    FStruct = NewItem(popup, "View Table Struct", "View Table Struct");
    // On top of the main window's own items, in this order.
    QAction* first = popup->actions().isEmpty() ? nullptr : popup->actions().first();
    popup->insertActions(first, {FRefresh, FCreate, FDrop, FStruct});
    popup->insertSeparator(first);
    connect(FRefresh, &QAction::triggered, this, &TDBObjectView::RefreshTree);
    connect(FCreate, &QAction::triggered, this, &TDBObjectView::CreateTable);
    connect(FDrop, &QAction::triggered, this, &TDBObjectView::DropTable);
    connect(FStruct, &QAction::triggered, this, &TDBObjectView::ViewTableStruct);
    connect(FTree, &QTreeWidget::itemSelectionChanged, this, &TDBObjectView::SelectionChanged);
    connect(FTree, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (OnDoubleClick) OnDoubleClick();
    });
    connect(FTree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { FPopup->popup(FTree->viewport()->mapToGlobal(pos)); });
    connect(FSchemaCombo, &QComboBox::currentIndexChanged, this, &TDBObjectView::SchemaChanged);
    // The schema controls stay hidden until a database with schemas is shown.
    FSchemaLabel->hide();
    FSchemaCombo->hide();
}

TDBObjectView::~TDBObjectView() = default;

QWidget* TDBObjectView::Window() const {
    return FTree->window();
}

void TDBObjectView::SetReadOnly(bool readOnly) {
    FReadOnly = readOnly;
    SelectionChanged();
}

void TDBObjectView::ShowDatabase(TDBObjectFactory* factory) {
    FFactory = factory;
    FDictionary = factory->DictionaryAs<TDBDictionary>();
    FExecutor->SetConnection(factory->GetConnection());
    // Suppresses SchemaChanged, which would otherwise refresh the previous database's nodes while
    // the combo is cleared and refilled.
    FFilling = true;
    FSchemaCombo->clear();
    bool schemas = FDictionary->HasSchemas();
    FSchemaLabel->setVisible(schemas);
    FSchemaCombo->setVisible(schemas);
    if (schemas) {
        for (const std::string& s : FDictionary->GetSchemas())
            FSchemaCombo->addItem(QStr(s));
        FSchemaCombo->setCurrentText(QStr(FDictionary->GetDefaultSchema()));
        FSchemaCombo->setEnabled(true);
        // The dictionary is told the schema here because SchemaChanged was suppressed during
        // filling.
        FDictionary->SetSelectedSchema(GetSchema());
    }
    FFilling = false;
    FTree->clear();
    // The root is captioned with the database name; SchemaChanged later recaptions it with the
    // schema.
    FRoot = new QTreeWidgetItem(FTree, {QStr(FDictionary->GetDatabase())});
    FRoot->setIcon(0, Image(FTree, imgDatabase));
    FTables = new QTreeWidgetItem(FRoot, {"Tables"});
    FTables->setIcon(0, Image(FTree, imgTables));
    // Folders show an expand indicator even when they have no children.
    FTables->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    FViews = new QTreeWidgetItem(FRoot, {"Views"});
    FViews->setIcon(0, Image(FTree, imgViews));
    FViews->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    RefreshTree();
    UpdateItems(true);
}

void TDBObjectView::ClearTree() {
    FFilling = true;
    FSchemaCombo->clear();
    FFilling = false;
    FTree->clear();
    // FTree->clear() deleted the nodes, so the pointers are nulled; RefreshTree, SchemaChanged and
    // the selection getters test them.
    FRoot = FTables = FViews = nullptr;
    FFactory = nullptr;
    FDictionary = nullptr;
    FExecutor->SetConnection(nullptr);
    UpdateItems(false);
}

void TDBObjectView::UpdateItems(bool enabled) {
    FRefresh->setEnabled(enabled);
    // Create also needs a writable side; Drop and Struct are then narrowed to a selected table by
    // SelectionChanged.
    FCreate->setEnabled(enabled && !FReadOnly);
    FDrop->setEnabled(enabled);
    FStruct->setEnabled(enabled);
    if (enabled) SelectionChanged();
}

void TDBObjectView::RefreshTree() {
    // Skipped while TStatementProgress::Current() returns an object, and before a tree has been
    // built.
    if (!FDictionary || !FRoot || TStatementProgress::Current()) return;
    THourGlass hourglass;
    std::string schema = GetSchema();
    // The selected table or view stays selected when it is still there.
    QTreeWidgetItem* current = FTree->currentItem();
    // Remembers the selected node's folder and caption; after refilling, a node with the same
    // caption in the same folder becomes current again, so a selected "Orders" under Tables stays
    // selected if the table still exists.
    QTreeWidgetItem* selectedFolder = current && current->isSelected() ? current->parent() : nullptr;
    QString selected = selectedFolder ? current->text(0) : QString();
    auto fill = [&](QTreeWidgetItem* folder, const std::vector<std::string>& names, int image) {
        // takeChildren detaches the old nodes, and qDeleteAll deletes them.
        qDeleteAll(folder->takeChildren());
        for (const std::string& n : names)
            new QTreeWidgetItem(folder, {QStr(n)});
        for (int i = 0; i < folder->childCount(); ++i) {
            folder->child(i)->setIcon(0, Image(FTree, image));
            if (folder == selectedFolder && folder->child(i)->text(0) == selected)
                FTree->setCurrentItem(folder->child(i));
        }
    };
    fill(FTables, FDictionary->GetTables(schema), imgTable);
    FRoot->setExpanded(true);
    fill(FViews, FDictionary->GetViews(schema), imgView);
    FTree->scrollToTop();
    // The old nodes are gone, so the action states are recomputed.
    SelectionChanged();
}

void TDBObjectView::SchemaChanged(int index) {
    if (FFilling || index < 0 || !FRoot) return;
    // The root caption becomes the schema name.
    FRoot->setText(0, FSchemaCombo->currentText());
    // RefreshTree reads the schema from the combo, so it does not depend on the dictionary being
    // updated first.
    RefreshTree();
    FDictionary->SetSelectedSchema(GetSchema());
}

void TDBObjectView::SelectionChanged() {
    bool table = FDictionary && !GetSelectedTable().empty();
    // Views never enable Drop or Struct; Drop also needs a writable side.
    FDrop->setEnabled(table && !FReadOnly);
    FStruct->setEnabled(table);
}

std::string TDBObjectView::GetSelectedTable() const {
    QTreeWidgetItem* item = FTree->currentItem();
    // Only a selected direct child of Tables counts; a view node or a folder gives "".
    if (!item || !FTables || item->parent() != FTables || !item->isSelected()) return {};
    return StdStr(item->text(0));
}

std::string TDBObjectView::GetSelectedObject() const {
    QTreeWidgetItem* item = FTree->currentItem();
    // Accepts a selected child of either Tables or Views; a null FTables means no tree is shown.
    if (!item || !FTables || !item->isSelected() || (item->parent() != FTables && item->parent() != FViews))
        return {};
    return StdStr(item->text(0));
}

std::string TDBObjectView::GetSchema() const {
    return StdStr(FSchemaCombo->currentText());
}

void TDBObjectView::DropTable() {
    if (!FDictionary || FReadOnly) return;
    std::string table = GetSelectedTable();
    if (table.empty()) {
        ShowMessage(Window(), "Please select a table.");
        return;
    }
    if (!ConfirmOkCancel(Window(), QStr("Drop table " + table + "?"))) return;
    // The table name is qualified with the combo's schema by the dictionary before the drop runs.
    FExecutor->Execute("drop table " + FDictionary->GetQualifiedName(GetSchema(), table));
    RefreshTree();
}

void TDBObjectView::CreateTable() {
    if (!FFactory || FReadOnly) return;
    TNewTableCreator creator(FFactory);
    // The tree is refreshed after the creator runs, whatever it did.
    creator.Execute();
    RefreshTree();
}

void TDBObjectView::ViewTableStruct() {
    if (!FDictionary) return;
    std::string table = GetSelectedTable();
    if (table.empty()) {
        ShowMessage(Window(), "Please select a table.");
        return;
    }
    std::unique_ptr<TTableInfo> info = FDictionary->GetTableInfo(GetSchema(), table);
    // The table creator for this side's database type is built by the factory and owned by object.
    std::unique_ptr<TObject> object = TDBObjectFactory::NewTableCreator(FFactory->GetDBType());
    auto* creator = TRttiUtil::Cast<TTableCreator>(object.get());
    creator->SetSqlExecutor(FExecutor.get()); // the side's flavour: its types and keys
    FStructDlg->SetCreator(creator);
    FStructDlg->SetDictionary(FDictionary);
    FStructDlg->LoadTableInfo(*info);
    FStructDlg->setWindowTitle(QStr("Table Struct - " + table));
    FStructDlg->exec();
    // object is destroyed when the function returns, so the dialog must not keep the creator
    // pointer.
    FStructDlg->SetCreator(nullptr);
}

} // namespace velmora
