#pragma once
// The "Fields" column of the table map grid: a "..." per row opening "Map
// Fields" for the row's source and destination table (the column map of
// that pair, kept in the map options' "FieldsMaps" under the source table's
// name). A row with an existing destination and no map yet gets a default
// one (columns matched by name from the column names alone, no rows read)
// when Next checks the rows; a new destination for a row drops its map.
// Checks on Next: "please config table #N <name> fields" for a row without
// a map, "... field #k <column>" for an included column without a field.
//
//   fields.OnMapFieldsShown = [](TMapFieldsDlg& dlg) { ... };  // tests
//   if (fields.OpenFieldMap(row)) ...;                         // OK given
#include "ui/areas/FieldMapController.h"
#include "ui/areas/ItemMapController.h"

#include <memory>
#include <string>

namespace velmora {

class TMapFieldsDlg;
class TTableDestOptions;
class TTableItemMapDestColumnOptions;

// "Map Fields" for the current source and destination table: the dialog
// with the column map controller of the fields column over its grid.
class TFieldsMapper {
public:
    TFieldsMapper(QWidget* parent, TTableFieldMapController& fields);
    ~TFieldsMapper();
    TMapFieldsDlg& Dialog() const { return *FDialog; }
    // Shows the dialog with `map` (a field map string; "" = rows matched by
    // name); on OK `map` becomes the edited one.
    bool Execute(TSourceOptions& source, TTableDestOptions& dest, std::string& map);
    // Called with the dialog before it runs.
    std::function<void(TMapFieldsDlg&)> OnShown;

private:
    TTableFieldMapController& FFields;
    std::unique_ptr<TMapFieldsDlg> FDialog;
};

class TItemMapFiledsConfigColumnView : public TItemMapGridView {
public:
    using TItemMapGridView::TItemMapGridView;
    // A "..." in every row that has none.
    void AddButtons();
    std::function<void(int row)> OnOpen;
};

class TTableItemMapFiledsConfigColumnController : public TItemMapColumnController {
public:
    TTableItemMapFiledsConfigColumnController();
    ~TTableItemMapFiledsConfigColumnController() override;
    void CreateView() override;
    void LoadSessionOptions() override;
    QString ValidateInput() override;
    void SourceChanged() override;
    void DestChanged() override;
    // The row got another destination: its map no longer fits.
    void DestChosen(int row);
    // Shows "Map Fields" for the row (modal); false when it cannot be shown
    // or was cancelled.
    bool OpenFieldMap(int row);
    // A hook for tests: called with the dialog before it runs.
    std::function<void(TMapFieldsDlg&)> OnMapFieldsShown;
    TItemMapFiledsConfigColumnView& FieldsView() const {
        return static_cast<TItemMapFiledsConfigColumnView&>(*View());
    }

private:
    TTableItemMapDestColumnOptions& DestColumn() const;
    // Points the session's current source and destination at the row.
    void ConfigRow(int row);
    // The row's columns matched to its table's fields by name; false when
    // it cannot be made.
    bool BuildDefaultMap(int row);
    // "" when the row's map is complete, else the message.
    QString FieldsCheck(int row);
    TTableFieldMapController FFieldMap;
    std::unique_ptr<TFieldsMapper> FMapper; // while "Map Fields" runs
};

} // namespace velmora
