#pragma once
// The source area's controllers and views: one table (schema + table), a
// query, the sample grid around either (show data), the set of ticked
// tables (schema + items) and the set wrappers the view configuration
// holds (T1ItemSourceSetController, TNItemSourceSetController).
//
//   A table chosen in "cbbSourceTable" -> TSourceTableController saves the
//   name -> TTableSourceController clears the old selection and refreshes
//   the source options (columns, 10 sample rows) -> TShowDataSourceController
//   fills "grdData" -> the view configuration's OnSourceChanged.
#include "ui/framework/DataConvertController.h"

#include <QStringList>

#include <string>
#include <vector>

class QTableWidget;

namespace velmora {

class TSourceItemsUIPackage;
class TSourceOptions;
class TSourceQueryUIPackage;
class TSourceSchemaOptions;
class TSourceSchemaUIPackage;
class TSourceTableUIPackage;

// --- views ---

class TSourceSchemaView : public TDataConvertView {
public:
    explicit TSourceSchemaView(TSourceSchemaUIPackage& ui);
    // The schema list of the source; label and combo hidden without schemas.
    // False when the source has schemas and `schema` is not one of them.
    bool Fill(const std::string& schema, bool showViews);
    QString Schema() const;
    bool ShowViews() const;
    QString ValidateInput() override;

private:
    TSourceSchemaUIPackage& FUI;
};

class TSourceTableView : public TDataConvertView {
public:
    explicit TSourceTableView(TSourceTableUIPackage& ui);
    // The tables (and views) of the source; the current name is kept.
    void FillTables(bool views);
    // False when the name is not in the list (then nothing is chosen).
    bool Select(const QString& name);
    QString Table() const;
    QString ValidateInput() override;

private:
    TSourceTableUIPackage& FUI;
};

class TSourceQueryView : public TDataConvertView {
public:
    explicit TSourceQueryView(TSourceQueryUIPackage& ui);
    // The SQL with CR LF line ends, as the options keep it.
    std::string Sql() const;
    void SetSql(const std::string& sql);
    QString ValidateInput() override;
    // Typing: the text is kept without re-reading the columns.
    std::function<void()> OnEdit;

private:
    TSourceQueryUIPackage& FUI;
};

class TShowDataView : public TDataConvertView {
public:
    TShowDataView(QWidget* form, QTableWidget* grid) : TDataConvertView(form), FGrid(grid) {}
    // The origin columns and sample rows of the source.
    void Fill(const TSourceOptions& src);
    void Clear();

private:
    QTableWidget* FGrid; // may be null
};

class TSourceItemsView : public TDataConvertView {
public:
    explicit TSourceItemsView(TSourceItemsUIPackage& ui);
    // The tables of the source; ticks kept by name.
    void FillTables(bool views);
    void Select(const std::vector<std::string>& names);
    std::vector<std::string> Ticked() const;
    QString ValidateInput() override;

private:
    void TickAll(bool on);
    TSourceItemsUIPackage& FUI;
};

// --- controllers ---

class TSourceSchemaController : public TDataConvertController {
public:
    void CreateView() override;
    void LoadSessionOptions() override;
    void SaveSessionOptions() override;
    TSourceSchemaView& SchemaView() const { return static_cast<TSourceSchemaView&>(*View()); }
};

class TSourceTableController : public TDataConvertController {
public:
    void CreateView() override;
    void LoadSessionOptions() override;
    void SaveSessionOptions() override;
    // The schema options telling whether views are listed.
    void SetSchemaOptions(TSourceSchemaOptions* schema) { FSchema = schema; }
    void RefillTables();
    TSourceTableView& TableView() const { return static_cast<TSourceTableView&>(*View()); }

private:
    TSourceSchemaOptions* FSchema = nullptr;
};

class TTableSourceController : public TDataConvertController {
public:
    TTableSourceController();
    explicit TTableSourceController(const TClassArgs&) : TTableSourceController() {}
    void SetOptions(TDataConvertModel* options) override;
    void LoadSessionOptions() override;
    void InitUIForSubControllers() override;

protected:
    void SubChanged(TDataConvertController& sub) override;

private:
    TSourceSchemaController& FSchema;
    TSourceTableController& FTable;
    std::string FShownTable; // the table whose columns the options hold
};

class TSourceQueryController : public TDataConvertController {
public:
    void CreateView() override;
    void LoadSessionOptions() override;
    void SaveSessionOptions() override;
};

class TQuerySourceController : public TDataConvertController {
public:
    TQuerySourceController();
    explicit TQuerySourceController(const TClassArgs&) : TQuerySourceController() {}
    void SetOptions(TDataConvertModel* options) override;
    void LoadSessionOptions() override;
    void InitUIForSubControllers() override;
    // Reads the columns again when the SQL changed since they were read.
    QString ValidateInput() override;

protected:
    void SubChanged(TDataConvertController& sub) override;

private:
    TSourceQueryController& FQuery;
    std::string FShownSql; // the SQL whose columns the options hold
};

// A table or query source with its sample grid ("grdData").
class TShowDataSourceController : public TDataConvertController {
public:
    explicit TShowDataSourceController(const TClassArgs& args);
    void SetOptions(TDataConvertModel* options) override;
    void CreateView() override;
    void InitUIForSubControllers() override;
    void LoadSessionOptions() override;

protected:
    void SubChanged(TDataConvertController& sub) override;

private:
    TDataConvertController& FInner;
};

class TSourceItemsController : public TDataConvertController {
public:
    void CreateView() override;
    void LoadSessionOptions() override;
    void SaveSessionOptions() override;
    void SetSchemaOptions(TSourceSchemaOptions* schema) { FSchema = schema; }
    void RefillTables();
    TSourceItemsView& ItemsView() const { return static_cast<TSourceItemsView&>(*View()); }

private:
    TSourceSchemaOptions* FSchema = nullptr;
};

class TSchemaChoiceController : public TDataConvertController {
public:
    TSchemaChoiceController();
    explicit TSchemaChoiceController(const TClassArgs&) : TSchemaChoiceController() {}
    void SetOptions(TDataConvertModel* options) override;
    void InitUIForSubControllers() override;

protected:
    void SubChanged(TDataConvertController& sub) override;

private:
    TSourceSchemaController& FSchema;
    TSourceItemsController& FItems;
};

// The source area of a 1-to-1 kind.
class T1ItemSourceSetController : public TDataConvertController {
public:
    explicit T1ItemSourceSetController(const TClassArgs& args);
    void SetOptions(TDataConvertModel* options) override;
    void InitUIForSubControllers() override;

protected:
    // The inner area has refreshed the source already.
    void SubChanged(TDataConvertController&) override {
        if (OnChange) OnChange();
    }

private:
    TDataConvertController& FSource;
};

// The ticked tables of N-to-1 and N-to-N. Ticks are kept in the options as
// they happen; the wizard's Next saves and notifies the set (after making
// the first table current for N-to-1).
class TNItemSourceSetController : public TDataConvertController {
public:
    explicit TNItemSourceSetController(const TClassArgs& args);
    void SetOptions(TDataConvertModel* options) override;
    void InitUIForSubControllers() override;
    // For N-to-1 the first ticked table becomes the current source.
    void LoadSessionOptions() override;

protected:
    void SubChanged(TDataConvertController&) override {}

private:
    TDataConvertController& FChoice;
};

void RegisterSourceControllerClasses();

} // namespace velmora
