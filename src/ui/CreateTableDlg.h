// "Create Table": the columns and indexes of a new table, a view of the
// CREATE statements, and OK that validates and creates the table through the
// side's table creator. In view-only mode it shows an existing structure.
//
//   TCreateTableDlg dlg;
//   dlg.SetCreator(creator); dlg.SetDictionary(dictionary);
//   dlg.SetFieldList(fields);
//   if (dlg.ShowModal()) created = dlg.GetTableName();
#pragma once
#include "core/StringList.h"
#include "db/CreateTableDialog.h"

#include <QDialog>

#include <memory>

namespace Ui {
class CreateTableDlg;
}
class QTableWidget;

namespace velmora {

class TSqlMessageForm;

class TCreateTableDlg : public QDialog, public TCreateTableDialog {
    Q_OBJECT
public:
    explicit TCreateTableDlg(QWidget* parent = nullptr);
    ~TCreateTableDlg() override;

    void SetViewOnly();
    void SetCreator(TTableCreator* creator) override;
    void SetDictionary(TDBDictionary* dictionary) override;
    void SelectSchema(const std::string& schema) override;
    void SetTableName(const std::string& name) override;
    std::string GetTableName() const override;
    void SetFieldList(const TStringList& fields) override;
    void LoadFieldList();
    void LoadTableInfo(const TTableInfo& info) override;
    bool ShowModal() override;
    bool Created() const override { return FCreated; }

    // The dialog's contents as a table description (no validation).
    void FillTableInfo(TTableInfo& info) const;
    // False after showing the first problem (and focusing its cell).
    bool ValidateInput();
    // What OK does; true when the dialog closed.
    bool OkClicked();
    void ViewSql();
    void ViewForm();
    // Insert and delete of either grid (0: columns, 1: indexes).
    void InsertRow(int page);
    void DeleteRow(int page);

    // Sets one column row: name, type, default and the three boxes.
    void SetColumnRow(int row, const QString& name, const QString& type, const QString& def = {},
                      bool notNull = false, bool primaryKey = false, bool autoInc = false);
    void SetIndexRow(int row, const QString& name, const QString& columns, const QString& kind);
    QTableWidget* Columns() const;
    QTableWidget* Indexes() const;
    TSqlMessageForm* MessageForm() const { return FMessageForm.get(); }
    QString SqlViewText() const;

private:
    void Clear();
    QString CellText(QTableWidget* g, int row, int col) const;
    bool Checked(int row, int col) const;
    void SetChecked(int row, int col, bool on);
    void BoxChanged(int row, int col);
    void Focus(QTableWidget* g, int row, int col, const QString& message);

    std::unique_ptr<Ui::CreateTableDlg> ui;
    std::unique_ptr<TSqlMessageForm> FMessageForm;
    TTableCreator* FCreator = nullptr;
    TDBDictionary* FDictionary = nullptr;
    TStringList FFieldList;
    bool FViewOnly = false;
    bool FCreated = false;
    bool FLoading = false;
};

// Registers the dialog under the name the table-creation commands create it by.
void RegisterUiClasses();

} // namespace velmora
