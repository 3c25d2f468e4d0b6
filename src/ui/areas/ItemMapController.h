#pragma once
// The table map of a table-set-to-table-set conversion ("grdTables"): a row
// per chosen source table with its destination table or "To Be Created",
// the "Map Fields" button, and after a run each row's result and row count
// ("Rows" shows the destination's rows). TNToNItemMapController owns three
// column controllers over the one grid, each with its view (ItemMapColumns.h,
// ItemMapFieldsColumn.h): the source column makes the rows, the destination
// column matches and keeps each row's table, the fields column keeps each
// row's column map. 1-to-1 and N-to-1 have no table map (TNullItemMapController).
//
//   map.SourceChanged();                 // rows for the chosen tables, matched
//   map.FieldsColumn().OpenFieldMap(row);
//   map.ShowResults();                   // after a run
#include "ui/framework/DataConvertController.h"

#include <QString>

#include <functional>
#include <string>

class QTableWidget;
class QToolButton;

namespace velmora {

class TItemMapUIPackage;
class TNItemDestSetOptions;
class TNItemSourceSetOptions;
class TNToNItemMapOptions;
class TTableItemMapDestColumnController;
class TTableItemMapFiledsConfigColumnController;
class TTableItemMapSourceColumnController;

// A "..." button inside a grid cell, beside a text.
QToolButton* ItemMapCellButton(QTableWidget* grid, int row, int col, const QString& text,
                               const QString& name);

// A view over the table map grid: the cells every column reads.
class TItemMapGridView : public TDataConvertView {
public:
    explicit TItemMapGridView(TItemMapUIPackage& ui);
    QTableWidget* Grid() const { return FGrid; }
    int RowCount() const;
    QString SourceOf(int row) const;
    bool Ticked(int row) const;
    void SetTicked(int row, bool on);
    // The destination chosen in the row's pick list ("" when it has none).
    QString DestOf(int row) const;
    // Focuses a cell of the row (a validation message follows).
    void FocusRow(int row, int column);

protected:
    // Selects `dest`, adding it before "To Be Created" when the list lacks
    // it (the destination column's view keeps the choice too).
    void SetDestOf(int row, const QString& dest);

private:
    QTableWidget* FGrid;
};

// The parent's own view: column widths, the hidden columns, the run's
// results.
class TItemMapView : public TItemMapGridView {
public:
    explicit TItemMapView(TItemMapUIPackage& ui);
    // Result and row count hidden again (new rows, no run yet).
    void HideResults();
    // The result and row count columns shown, with a "..." beside the rows
    // of every row whose destination table exists.
    void ShowResults();
    std::function<void(int row)> OnShowDestRows;
};

// The base of the three column controllers: the sets and the map they edit.
class TItemMapColumnController : public TDataConvertController {
public:
    void SetSourceOptions(TDataConvertModel* sourceSet) override;
    void SetDestOptions(TDataConvertModel* destSet) override;
    void SetItemMap(TNToNItemMapOptions* map) { FMap = map; }

protected:
    TNItemSourceSetOptions& SourceSet() const;
    TNItemDestSetOptions& DestSet() const;
    TNToNItemMapOptions& Map() const;
    TItemMapUIPackage& UI() const { return *PackageAs<TItemMapUIPackage>(); }

private:
    TNItemSourceSetOptions* FSourceSet = nullptr;
    TNItemDestSetOptions* FDestSet = nullptr;
    TNToNItemMapOptions* FMap = nullptr;
};

class TNullItemMapController : public TDataConvertController {
public:
    TNullItemMapController() = default;
    explicit TNullItemMapController(const TClassArgs&) {}
};

class TNToNItemMapController : public TDataConvertController {
public:
    TNToNItemMapController();
    explicit TNToNItemMapController(const TClassArgs&) : TNToNItemMapController() {}
    ~TNToNItemMapController() override;
    // The map options; the columns get theirs (source column, destination
    // column; the fields column edits the destination column's maps).
    void SetOptions(TDataConvertModel* options) override;
    void SetSourceOptions(TDataConvertModel* sourceSet) override;
    void SetDestOptions(TDataConvertModel* destSet) override;
    void CreateView() override;
    void InitUIForSubControllers() override;
    // Every column in order: rows, destinations, field maps.
    void SourceChanged() override;
    void DestChanged() override;
    // After a run: created tables into the rows still "To Be Created", the
    // results shown.
    void ShowResults();

    TItemMapView& MapView() const { return static_cast<TItemMapView&>(*View()); }
    QTableWidget* Grid() const { return MapView().Grid(); }
    TTableItemMapSourceColumnController& SourceColumn() const { return *FSourceColumn; }
    TTableItemMapDestColumnController& DestColumn() const { return *FDestColumn; }
    TTableItemMapFiledsConfigColumnController& FieldsColumn() const { return *FFieldsColumn; }

    // The rows of a table in a modal viewer ("source" or "dest" side); a
    // hook for tests gets the viewer's query instead.
    void ShowRows(const std::string& side, const std::string& table);
    std::function<void(const std::string& side, const std::string& sql)> OnShowRows;

protected:
    // A new destination for a row drops the map made for the old one.
    void SubChanged(TDataConvertController& sub) override;

private:
    TTableItemMapSourceColumnController* FSourceColumn;
    TTableItemMapDestColumnController* FDestColumn;
    TTableItemMapFiledsConfigColumnController* FFieldsColumn;
};

void RegisterItemMapControllerClasses();

} // namespace velmora
