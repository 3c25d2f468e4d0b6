#pragma once
// The table map of a table-set-to-table-set conversion ("grdTables"): a row
// per chosen source table ("..." shows its rows) with its destination table
// or "To Be Created" (matched by name, ignoring case, then by the name the
// table creator would give), the "Map Fields" dialog per row, and after a
// run each row's result and row count ("Rows" shows the destination's
// rows). A row with an existing destination gets a default column map
// (matched from the column names alone) when Next finds it without one; a
// new destination for a row drops its map. 1-to-1 and N-to-1 have no table
// map (TNullItemMapController).
//
//   map.SourceChanged();          // rows for the chosen tables, matched
//   map.MapView().OpenFieldMap(row);
//   map.MapView().ShowResults(resultGrid);   // after a run
#include "ui/areas/FieldMapController.h"
#include "ui/framework/DataConvertController.h"

#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class QTableWidget;

namespace velmora {

class TItemMapUIPackage;
class TMapFieldsDlg;
class TNItemDestSetOptions;
class TNItemSourceSetOptions;
class TNToNItemMapOptions;
class TSchemaChoiceOptions;
class TDestSetContainOptions;
class TTableDestOptions;
class TTableItemMapDestColumnOptions;

// "Map Fields" for the current source and destination table: the dialog
// with a field map controller over its grid.
class TFieldsMapper {
public:
    TFieldsMapper(QWidget* parent, TSourceOptions& source, TTableDestOptions& dest);
    ~TFieldsMapper();
    TMapFieldsDlg& Dialog() const { return *FDialog; }
    // Shows the dialog with `map` (a field map string; "" = rows matched by
    // name); on OK `map` becomes the edited one.
    bool Execute(std::string& map);
    // Called with the dialog before it runs.
    std::function<void(TMapFieldsDlg&)> OnShown;

private:
    TSourceOptions& FSource;
    TTableDestOptions& FDest;
    std::unique_ptr<TMapFieldsDlg> FDialog;
    TTableFieldMapController FFields;
};

class TItemMapView : public TDataConvertView {
public:
    enum { ColInclude, ColSource, ColDest, ColFields, ColResult, ColRows };
    TItemMapView(TItemMapUIPackage& ui, TNItemSourceSetOptions& sources, TNItemDestSetOptions& dests,
                 TNToNItemMapOptions& map);

    // The map rows of the options that name chosen tables.
    void Load();
    // The grid's rows into the options (nothing while a row has no destination).
    void SaveRows();
    // Rows for the chosen tables; rows that stay keep their destination.
    void SourceChanged();
    // The destination's tables offered again; choices kept.
    void DestChanged();
    QString ValidateInput() override;

    QTableWidget* Grid() const { return FGrid; }
    QString DestOf(int row) const;
    void SetDestOf(int row, const QString& dest);
    // Shows "Map Fields" for the row (modal); false when it cannot be shown.
    bool OpenFieldMap(int row);
    // A hook for tests: called with the dialog before it runs.
    std::function<void(TMapFieldsDlg&)> OnMapFieldsShown;
    // After a run: rows still "To Be Created" show the table that was made,
    // and every row its result and row count from the run's result grid
    // (columns source, result, rows).
    void ShowResults(const QTableWidget* results);
    // The rows of a source table (or of a row's destination) in a modal viewer.
    void ShowSourceRows(int row);
    void ShowDestRows(int row);
    // A hook for tests: the viewer's query instead of the viewer.
    std::function<void(const std::string& side, const std::string& sql)> OnShowRows;

private:
    TSchemaChoiceOptions& Choice() const;
    TDestSetContainOptions& Contain() const;
    TTableItemMapDestColumnOptions& DestColumn() const;
    std::vector<std::string> Sources() const;
    void SetRows(const std::vector<std::string>& sources);
    QStringList DestChoices() const;
    QString Match(const QString& source, const QStringList& choices) const;
    // Points the session's current source and destination at the row.
    void ConfigRow(int row);
    // The map of a row's columns matched by name; false when it cannot be made.
    bool BuildDefaultMap(int row);
    QString FieldsCheck(int row);
    QTableWidget* FGrid;
    TNItemSourceSetOptions* FSourceSet;
    TNItemDestSetOptions* FDestSet;
    TNToNItemMapOptions* FMap;
};

class TNullItemMapController : public TDataConvertController {
public:
    TNullItemMapController() = default;
    explicit TNullItemMapController(const TClassArgs&) {}
};

class TNToNItemMapController : public TDataConvertController {
public:
    TNToNItemMapController() = default;
    explicit TNToNItemMapController(const TClassArgs&) {}
    void SetSourceOptions(TDataConvertModel* sourceSet) override;
    void SetDestOptions(TDataConvertModel* destSet) override;
    void CreateView() override;
    void LoadSessionOptions() override;
    void SaveSessionOptions() override;
    void SourceChanged() override { MapView().SourceChanged(); }
    void DestChanged() override { MapView().DestChanged(); }
    TItemMapView& MapView() const { return static_cast<TItemMapView&>(*View()); }

private:
    TNItemSourceSetOptions* FSourceSet = nullptr;
    TNItemDestSetOptions* FDestSet = nullptr;
};

void RegisterItemMapControllerClasses();

} // namespace velmora
