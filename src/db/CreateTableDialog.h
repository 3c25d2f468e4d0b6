#pragma once
// What the table-creation commands need of the create-table dialog. The
// interface draws it; the commands create it by name (CreateTableDialogClass)
// so that this layer does not depend on the windows.
//
//   auto dlg = TRttiUtil::CreateAs<TCreateTableDialog>(CreateTableDialogClass);
//   dlg->SetCreator(&creator); dlg->SetDictionary(&dictionary);
//   dlg->SetTableName("Orders"); dlg->LoadTableInfo(info);
//   if (dlg->ShowModal()) created = dlg->GetTableName();
#include "core/Object.h"
#include "core/StringList.h"

#include <string>

namespace velmora {

class TDBDictionary;
class TTableCreator;
class TTableInfo;

inline constexpr const char* CreateTableDialogClass = "UCreateTableDlg.TCreateTableDlg";

class TCreateTableDialog : public TObject {
public:
    // Both not owned.
    virtual void SetCreator(TTableCreator* creator) = 0;
    virtual void SetDictionary(TDBDictionary* dictionary) = 0;
    virtual void SelectSchema(const std::string& schema) = 0;
    // Shows the creator's CleanTableName of the name.
    virtual void SetTableName(const std::string& name) = 0;
    // The table name as typed.
    virtual std::string GetTableName() const = 0;
    // A name=type list; the grids are filled from it.
    virtual void SetFieldList(const TStringList& fields) = 0;
    virtual void LoadTableInfo(const TTableInfo& info) = 0;
    // Shows the dialog modally; true when its "OK" created the table.
    virtual bool ShowModal() = 0;
    virtual bool Created() const = 0;
};

} // namespace velmora
