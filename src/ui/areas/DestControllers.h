#pragma once
// The destination area's controllers and views: one table (schema + table
// with load type and update key) for 1-to-1 and N-to-1, and the destination
// folder with the load type of all its tables for N-to-N.
//
//   A table typed or chosen in "cbbDestTable" -> TDestTableController saves
//   it -> TTableDestController drops the fields mapped for another table,
//   refills the update keys, refreshes the options (structure) -> the view
//   configuration's OnDestChanged (the field map follows).
#include "ui/framework/DataConvertController.h"

#include <string>
#include <vector>

namespace velmora {

class TDBTableStruct;
class TDestBatchDBUIPackage;
class TDestSchemaUIPackage;
class TDestTableUIPackage;
class TSourceOptions;

// The tables of the destination; the structure of one when it exists (null
// for a table still to be made).
std::vector<std::string> DestTables();
std::unique_ptr<TDBTableStruct> DestTableStruct(const std::string& table);

class TDestSchemaView : public TDataConvertView {
public:
    explicit TDestSchemaView(TDestSchemaUIPackage& ui);
    // Label and combo hidden when the destination has no schemas.
    void Fill(const std::string& schema);
    QString Schema() const;

private:
    TDestSchemaUIPackage& FUI;
};

class TDestTableView : public TDataConvertView {
public:
    explicit TDestTableView(TDestTableUIPackage& ui);
    // The destination's tables; the typed name is kept.
    void FillTables();
    QString Table() const;
    void SetTable(const QString& name);
    QString LoadType() const;
    void SetLoadType(const QString& type);
    // The update key box's fields; the chosen key is kept when still there.
    void SetKeyFields(const std::vector<std::string>& fields);
    QString UpdateKey() const;
    void SetUpdateKey(const QString& key);
    // "Update" and "Upsert" need a key: only then are its label and box shown.
    bool UsesKey() const;
    // The note that the named table does not exist yet ("" hides it).
    void ShowMissingTable(const QString& table);
    QString ValidateInput() override;

    std::function<void()> OnNewTable, OnRefreshTables;

private:
    void LoadTypeChanged();
    TDestTableUIPackage& FUI;
};

class TDestSchemaController : public TDataConvertController {
public:
    void CreateView() override;
    void LoadSessionOptions() override;
    void SaveSessionOptions() override;
};

class TDestTableController : public TDataConvertController {
public:
    void CreateView() override;
    void LoadSessionOptions() override;
    void SaveSessionOptions() override;
    TDestTableView& TableView() const { return static_cast<TDestTableView&>(*View()); }
};

class TTableDestController : public TDataConvertController {
public:
    TTableDestController();
    explicit TTableDestController(const TClassArgs&) : TTableDestController() {}
    void SetOptions(TDataConvertModel* options) override;
    void SetSourceOptions(TDataConvertModel* source) override;
    void InitUIForSubControllers() override;
    void LoadSessionOptions() override;
    // The table name is proposed from the source item while none is given.
    void SourceChanged() override;
    // The table named on the page when the destination does not have it, else "".
    std::string MissingTable() const;
    // The create-table dialog for the source under the missing table's name;
    // when the table was made it is chosen and the field map follows it.
    bool CreateMissingTable();

protected:
    void SubChanged(TDataConvertController& sub) override;

private:
    void TableChanged();
    // "Create New Table": the create-table dialog for the source, proposing
    // `name` (the source's name when empty); the new table is chosen.
    bool CreateNewTable(const std::string& name = {});
    TDestSchemaController& FSchema;
    TDestTableController& FTable;
    TSourceOptions* FSource = nullptr;
    std::string FShownTable; // the table whose fields the options hold
};

// The destination area of 1-to-1 and N-to-1.
class T1ItemDestSetController : public TDataConvertController {
public:
    explicit T1ItemDestSetController(const TClassArgs& args);
    // The one destination table's controller.
    TTableDestController* TableDest() const { return dynamic_cast<TTableDestController*>(&FDest); }
    void SetOptions(TDataConvertModel* options) override;
    void SetSourceOptions(TDataConvertModel* sourceSet) override;
    void InitUIForSubControllers() override;
    void SourceChanged() override { FDest.SourceChanged(); }

protected:
    void SubChanged(TDataConvertController&) override {
        if (OnChange) OnChange(); // the inner area has refreshed the options
    }

private:
    TDataConvertController& FDest;
};

class TDestBatchDBView : public TDataConvertView {
public:
    explicit TDestBatchDBView(TDestBatchDBUIPackage& ui);
    // The caption of the chosen radio item.
    QString LoadType() const;
    void SetLoadType(const QString& type);
    void ShowTables(const std::vector<std::string>& tables);

private:
    TDestBatchDBUIPackage& FUI;
};

class TDestBatchDBController : public TDataConvertController {
public:
    void CreateView() override;
    void LoadSessionOptions() override;
    void SaveSessionOptions() override;
    TDestBatchDBView& BatchView() const { return static_cast<TDestBatchDBView&>(*View()); }
};

class TSchemaContainController : public TDataConvertController {
public:
    TSchemaContainController();
    explicit TSchemaContainController(const TClassArgs&) : TSchemaContainController() {}
    void SetOptions(TDataConvertModel* options) override;
    void InitUIForSubControllers() override;
    // The destination's tables into the list.
    void SourceChanged() override;

private:
    TDestSchemaController& FSchema;
    TDestBatchDBController& FBatch;
};

// The destination area of N-to-N.
class TNItemDestSetController : public TDataConvertController {
public:
    explicit TNItemDestSetController(const TClassArgs& args);
    void SetOptions(TDataConvertModel* options) override;
    void InitUIForSubControllers() override;
    void SourceChanged() override { FContain.SourceChanged(); }

private:
    TDataConvertController& FContain;
};

void RegisterDestControllerClasses();

} // namespace velmora
