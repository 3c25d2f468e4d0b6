/*
 * Ties the destination page's field map grid to the session options. The view's Select All/None
 * buttons tick or untick every row and report a change. The table controller rebuilds the grid
 * from the source's columns and the chosen destination table's fields. Loading first reads the
 * source's columns when none are known, then fills the grid from the saved options. Saving
 * rebuilds the destination field list from the grid, and validation checks the update key against
 * the ticked rows.
 */
#include "ui/areas/FieldMapController.h"

#include "core/DBNames.h"
#include "db/TableStruct.h"
#include "parse/DateFormatMatcher.h"
#include "session/SourceOptions.h"
#include "session/TableDestOptions.h"
#include "ui/UIPackages.h"
#include "ui/areas/DestControllers.h"

#include <QPushButton>

namespace velmora {

TTableFieldMapView::TTableFieldMapView(TFieldMapUIPackage& ui) : TFieldMapView(ui.grdFields, ui.Form()) {
    // NotifyChange follows the bulk tick so the page treats it like a user edit.
    RegisterEvent(ui.btnSelectAll, "OnClick", &QPushButton::clicked, [this] {
        SelectAll(true);
        NotifyChange();
    });
    RegisterEvent(ui.btnSelectNone, "OnClick", &QPushButton::clicked, [this] {
        SelectAll(false);
        NotifyChange();
    });
}

void TFieldMapController::SetSourceOptions(TDataConvertModel* source) {
    FSource = TRttiUtil::Cast<TSourceOptions>(source);
}

TTableFieldMapController::TTableFieldMapController() = default;
TTableFieldMapController::TTableFieldMapController(const TClassArgs&) {}
TTableFieldMapController::~TTableFieldMapController() = default;

void TTableFieldMapController::CreateView() {
    auto view = std::make_unique<TTableFieldMapView>(*PackageAs<TFieldMapUIPackage>());
    // No suggestion while the table does not exist yet or no source is set; otherwise the matcher
    // reads the source's sample rows for the grid row.
    view->SuggestDateFormat = [this](int row, const QString& field) {
        if (!FDestStruct || !FSource) return QString();
        TTableDateFormatMatcher matcher(FDestStruct.get());
        return QString::fromStdString(
            matcher.Suggest(field.toStdString(), static_cast<size_t>(row), FSource->SampleRows()));
    };
    SetView(std::move(view));
}

// The grid stays a plain edit: the map goes into the options when saved
// (Next, Save Session), not on every click.
void TTableFieldMapController::RefreshMap() {
    if (!FSource) return;
    auto& dest = OptionsAs<TTableDestOptions>();
    // Refetched on every refresh, so suggestions follow the table now named; a missing table
    // leaves both lists empty and the grid offers no destination fields.
    FDestStruct = DestTableStruct(dest.TableOptions().TableName);
    std::vector<std::string> fields;
    QStringList formats;
    if (FDestStruct) {
        for (size_t i = 0; i < FDestStruct->FieldNames.Count(); ++i)
            fields.push_back(FDestStruct->FieldNames[i]);
        for (const std::string& f : TTableDateFormatMatcher(FDestStruct.get()).GetFormats())
            formats << QString::fromStdString(f);
    }
    MapView().SetDateFormats(formats);
    MapView().SetColumns(FSource->OriginColumns(), fields);
}

void TTableFieldMapController::LoadSessionOptions() {
    auto& dest = OptionsAs<TTableDestOptions>();
    if (!FSource || dest.TableOptions().TableName.empty()) return;
    try {
        // A failed read returns before the grid is touched.
        if (FSource->OriginCount() == 0) FSource->Refresh();
    } catch (const std::exception&) {
        return; // the source page reports what is wrong with the source
    }
    RefreshMap();
    MapView().LoadFrom(*FSource, dest);
}

void TTableFieldMapController::SaveSessionOptions() {
    // An invalid grid returns before anything is cleared, so the options keep the last valid map.
    if (!FSource || !MapView().Validate().isEmpty()) return;
    auto& dest = OptionsAs<TTableDestOptions>();
    // The table's structure tells which fields keep a date format.
    dest.ClearFields();
    dest.Refresh();
    MapView().SaveTo(*FSource, dest);
}

QString TTableFieldMapController::ValidateInput() {
    const auto& table = OptionsAs<TTableDestOptions>().TableOptions();
    bool key = table.LoadType == "Update" || table.LoadType == "Upsert";
    // An empty result means the input is valid: other load types, or no key, always pass.
    if (!key || table.UpdateKey.empty()) return {};
    QString updateKey = QString::fromStdString(table.UpdateKey);
    TFieldMapView& map = MapView();
    for (int r = 0; r < map.RowCount(); ++r)
        if (map.Included(r) && map.DestField(r) == updateKey) return {};
    return "Please check Update Key: " + updateKey;
}

void RegisterFieldMapControllerClasses() {
    TRttiUtil::RegisterType<TTableFieldMapController>(SessionClassName("TableFieldMapController"));
    TRttiUtil::RegisterType<TNullFieldMapController>(SessionClassName("NullFieldMapController"));
}

} // namespace velmora
