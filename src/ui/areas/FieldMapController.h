#pragma once
// The field map of the destination page ("grdFields", Select All/None):
// TTableFieldMapController keeps the grid over the current source's columns
// and the destination table's fields. A new source (columns) or a new
// destination table rebuilds and auto-maps the rows; anything else (Back,
// Next, another load type) leaves the user's edits alone. Saved into the
// source selection and the destination field list; an update key must be
// one of the mapped fields.
//
//   fieldMap.SetOptions(&session.DestOptions());
//   fieldMap.SetSourceOptions(&session.SourceOptions());
//   fieldMap.InitUI(package.FieldMapUIPackage.get());
//   fieldMap.DestChanged();             // rows for the chosen table
#include "ui/FieldMapGrid.h"
#include "ui/framework/DataConvertController.h"

namespace velmora {

class TDBTableStruct;
class TFieldMapUIPackage;
class TSourceOptions;

// The grid of the destination page with its selection buttons.
class TTableFieldMapView : public TFieldMapView {
public:
    explicit TTableFieldMapView(TFieldMapUIPackage& ui);
};

class TFieldMapController : public TDataConvertController {
public:
    void SetSourceOptions(TDataConvertModel* source) override;

protected:
    TSourceOptions* FSource = nullptr;
};

class TTableFieldMapController : public TFieldMapController {
public:
    TTableFieldMapController();
    explicit TTableFieldMapController(const TClassArgs&);
    ~TTableFieldMapController() override;
    void CreateView() override;
    void LoadSessionOptions() override;
    // Nothing while the map is invalid (the step's checks report it).
    void SaveSessionOptions() override;
    // An update key that no ticked row maps to: "Please check Update Key: <key>".
    QString ValidateInput() override;
    void SourceChanged() override { RefreshMap(); }
    void DestChanged() override { RefreshMap(); }
    TTableFieldMapView& MapView() const { return static_cast<TTableFieldMapView&>(*View()); }

private:
    void RefreshMap();
    std::unique_ptr<TDBTableStruct> FDestStruct; // the chosen table when it exists
};

// N-to-N: the maps live in the item map.
class TNullFieldMapController : public TFieldMapController {
public:
    TNullFieldMapController() = default;
    explicit TNullFieldMapController(const TClassArgs&) {}
};

void RegisterFieldMapControllerClasses();

} // namespace velmora
