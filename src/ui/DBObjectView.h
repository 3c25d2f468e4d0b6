// The object browser of one database side in the main window's left panel:
// the root node (the database), the "Tables" and "Views" folders with their
// nodes, the schema combo when the database has schemas, and the popup items
// "Refresh", "Create Table", "Drop Table" and "View Table Struct".
//
//   TDBObjectView view(tree, schemaLabel, schemaCombo, popupMenu);
//   view.ShowDatabase(factory);     // after logon
//   view.ClearTree();               // at logoff
#pragma once
#include <QObject>

#include <functional>
#include <memory>
#include <string>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace velmora {

class TCreateTableDlg;
class TDacSqlExecutor;
class TDBDictionary;
class TDBObjectFactory;

class TDBObjectView : public QObject {
    Q_OBJECT
public:
    TDBObjectView(QTreeWidget* tree, QLabel* schemaLabel, QComboBox* schemaCombo, QMenu* popup,
                  QObject* parent = nullptr);
    ~TDBObjectView() override;

    void ShowDatabase(TDBObjectFactory* factory);
    void ClearTree();
    void RefreshTree();
    // The selected table (a node under "Tables"), or "".
    std::string GetSelectedTable() const;
    // The selected table or view, or "".
    std::string GetSelectedObject() const;
    std::string GetSchema() const;
    TDBDictionary* Dictionary() const { return FDictionary; }
    TDBObjectFactory* Factory() const { return FFactory; }
    // Whether new tables can be made and dropped (not on the read-only source).
    void SetReadOnly(bool readOnly);

    // The popup's commands.
    void CreateTable();
    void DropTable();
    void ViewTableStruct();

    QAction* RefreshAction() const { return FRefresh; }
    QAction* CreateAction() const { return FCreate; }
    QAction* DropAction() const { return FDrop; }
    QAction* StructAction() const { return FStruct; }
    QTreeWidgetItem* TablesNode() const { return FTables; }
    QTreeWidgetItem* ViewsNode() const { return FViews; }
    TCreateTableDlg* StructDialog() const { return FStructDlg.get(); }

    std::function<void()> OnDoubleClick;

private:
    void SchemaChanged(int index);
    void SelectionChanged();
    void UpdateItems(bool enabled);
    QWidget* Window() const;

    QTreeWidget* FTree;
    QLabel* FSchemaLabel;
    QComboBox* FSchemaCombo;
    QMenu* FPopup;
    TDBObjectFactory* FFactory = nullptr;
    TDBDictionary* FDictionary = nullptr;
    std::unique_ptr<TDacSqlExecutor> FExecutor;
    std::unique_ptr<TCreateTableDlg> FStructDlg; // view-only
    QTreeWidgetItem* FRoot = nullptr;
    QTreeWidgetItem* FTables = nullptr;
    QTreeWidgetItem* FViews = nullptr;
    QAction* FRefresh;
    QAction* FCreate;
    QAction* FDrop;
    QAction* FStruct;
    bool FReadOnly = false;
    bool FFilling = false;
};

} // namespace velmora
