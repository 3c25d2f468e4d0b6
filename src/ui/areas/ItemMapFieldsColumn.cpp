/*
 * Keeps and checks the field map of each row in the table map grid. Each row gets a "..." button
 * that opens the field map dialog through a TFieldsMapper, which binds a field map controller to
 * the dialog for one run. A run sets the options, builds matched rows, loads any stored map and,
 * on accept, formats the map string back. Maps are stored per source table in the destination
 * column options' FieldMaps. Both opening and default building first call ConfigRow, which points
 * the single shared source and destination options at the row's tables, overwriting the previous
 * row's setup.
 */
#include "ui/areas/ItemMapFieldsColumn.h"

#include "app/AppGlobals.h"
#include "app/DBObjectFactory.h"
#include "core/StringList.h"
#include "db/DBDictionary.h"
#include "session/DestSetContainOptions.h"
#include "session/DestSetOptions.h"
#include "session/FieldsMapStringTranslator.h"
#include "session/ItemMapColumnOptions.h"
#include "session/SourceSetChoiceOptions.h"
#include "session/SourceSetOptions.h"
#include "session/TableDestOptions.h"
#include "ui/ItemMapDlg.h"
#include "ui/UIPackages.h"

#include <QPushButton>
#include <QTableWidget>

namespace velmora {

using Col = TItemMapUIPackage;

// --- TFieldsMapper ---

TFieldsMapper::TFieldsMapper(QWidget* parent, TTableFieldMapController& fields)
    : FFields(fields), FDialog(std::make_unique<TMapFieldsDlg>(parent)) {
    // The controller's view is built inside the dialog's package and then handed to the dialog.
    FFields.InitUI(&FDialog->Package());
    FDialog->SetFieldMap(&FFields.MapView());
}

TFieldsMapper::~TFieldsMapper() = default;

// Returns false on cancel and leaves map untouched; on accept, map is replaced with the formatted
// result.
bool TFieldsMapper::Execute(TSourceOptions& source, TTableDestOptions& dest, std::string& map) {
    FFields.SetOptions(&dest);
    FFields.SetSourceOptions(&source);
    FFields.DestChanged(); // rows for the columns, matched to the fields
    TFieldsMapStringTranslator translator;
    // The translator is bound to the same options that Parse writes into.
    translator.SetOptions(&source, &dest);
    if (!map.empty()) {
        translator.Parse(map);
        // Loading after DestChanged lets a stored map override the default matches; an empty map
        // keeps those matches.
        FFields.LoadSessionOptions();
    }
    // The hook runs before exec blocks.
    if (OnShown) OnShown(*FDialog);
    if (FDialog->exec() != QDialog::Accepted) return false;
    FFields.SaveSessionOptions();
    map = translator.Format();
    return true;
}

// --- the view ---

void TItemMapFiledsConfigColumnView::AddButtons() {
    for (int r = 0; r < RowCount(); ++r) {
        // Rows that already have a button keep it, so repeated calls only fill rows SetRows
        // rebuilt.
        if (Grid()->cellWidget(r, Col::ColFields)) continue;
        auto* button = new QPushButton("...");
        button->setObjectName(QString("btnFields%1").arg(r));
        QObject::connect(button, &QPushButton::clicked, Grid(), [this, r] {
            Guarded([this, r] {
                if (OnOpen) OnOpen(r);
            });
        });
        Grid()->setCellWidget(r, Col::ColFields, button);
    }
}

// --- the controller ---

TTableItemMapFiledsConfigColumnController::TTableItemMapFiledsConfigColumnController() = default;
TTableItemMapFiledsConfigColumnController::~TTableItemMapFiledsConfigColumnController() = default;

TTableItemMapDestColumnOptions& TTableItemMapFiledsConfigColumnController::DestColumn() const {
    return OptionsAs<TTableItemMapDestColumnOptions>();
}

void TTableItemMapFiledsConfigColumnController::CreateView() {
    auto view = std::make_unique<TItemMapFiledsConfigColumnView>(UI());
    view->OnOpen = [this](int row) { OpenFieldMap(row); };
    SetView(std::move(view));
}

// Default maps wait for Next (FieldsCheck): reading every table's columns
// here would hold up the page.
void TTableItemMapFiledsConfigColumnController::LoadSessionOptions() {
    FieldsView().AddButtons();
}

void TTableItemMapFiledsConfigColumnController::SourceChanged() {
    FieldsView().AddButtons();
}

void TTableItemMapFiledsConfigColumnController::DestChanged() {
    FieldsView().AddButtons();
}

void TTableItemMapFiledsConfigColumnController::DestChosen(int row) {
    if (row < 0 || row >= FieldsView().RowCount()) return;
    // Empties the stored map for the row's source table so that a map made for the previous
    // destination is not reused.
    DestColumn().FieldMaps().SetValue(FieldsView().SourceOf(row).toStdString(), "");
}

QString TTableItemMapFiledsConfigColumnController::ValidateInput() {
    for (int r = 0; r < FieldsView().RowCount(); ++r)
        if (QString m = FieldsCheck(r); !m.isEmpty()) {
            FieldsView().FocusRow(r, Col::ColFields);
            return m;
        }
    return {};
}

QString TTableItemMapFiledsConfigColumnController::FieldsCheck(int row) {
    TItemMapFiledsConfigColumnView& view = FieldsView();
    if (!view.Ticked(row) || view.DestOf(row) == TNToNItemMapOptions::ToBeCreated)
        return {}; // a new table's map is made with the table
    QString source = view.SourceOf(row);
    QString prefix = QString("please config table #%1 %2").arg(row + 1).arg(source);
    TStringList& maps = DestColumn().FieldMaps();
    if (!maps.HasName(source.toStdString())) {
        try {
            // Any std::exception, including std::bad_cast from BuildDefaultMap, is swallowed; the
            // HasName check below decides the outcome.
            BuildDefaultMap(row);
        } catch (const std::exception&) {
            // Left without a map: the message below asks for one.
        }
    }
    if (!maps.HasName(source.toStdString())) return prefix + " fields";
    // Entries split on "|" and parts on ";". Part 0 is the include flag, and an included entry
    // needs both parts 1 and 2 non-empty. For example, on row 3 "orders", a true second entry
    // "flag;NAME;" yields "please config table #3 orders field #2 NAME".
    QStringList entries = QString::fromStdString(maps.Values(source.toStdString())).split('|');
    for (int k = 0; k < entries.size(); ++k) {
        QStringList parts = entries[k].split(';');
        bool include = TextToBool(parts.value(0).trimmed().toStdString());
        if (include && (parts.value(1).isEmpty() || parts.value(2).isEmpty()))
            return prefix + QString(" field #%1 %2").arg(k + 1).arg(parts.value(1));
    }
    return {};
}

void TTableItemMapFiledsConfigColumnController::ConfigRow(int row) {
    std::string source = FieldsView().SourceOf(row).toStdString();
    TSourceSetChoiceOptions& choice = SourceSet().Choice();
    // Selects the row's table in the shared source options by its index among the selected items.
    choice.ConfigSourceOptions(SourceSet().SourceOptions(), choice.IndexOfSelected(source));
    SourceSet().SourceOptions().ClearSelection();
    TDestOptions& dest = DestSet().DestOptions();
    DestSet().Contain().ConfigDestOptions(dest, FieldsView().DestOf(row).toStdString());
    // Fields of the previously configured table are cleared before Refresh.
    dest.ClearFields();
    dest.Refresh();
}

bool TTableItemMapFiledsConfigColumnController::BuildDefaultMap(int row) {
    // Column names only ("where 1=0"): no rows are read for a default map.
    TDBObjectFactory* f = AppGlobals().SourceDBObjectFactory;
    auto* dictionary = f ? f->DictionaryAs<TDBDictionary>() : nullptr;
    // Returns false without storing anything, so FieldsCheck reports the missing map.
    if (!dictionary) return false;
    std::string source = FieldsView().SourceOf(row).toStdString();
    // Configures the shared options before the destination's table structure is read.
    ConfigRow(row);
    TSourceOptions& src = SourceSet().SourceOptions();
    // A reference dynamic_cast throws std::bad_cast when the destination options are not table
    // options.
    auto& dest = dynamic_cast<TTableDestOptions&>(DestSet().DestOptions());
    std::vector<std::string> columns = dictionary->GetFieldNames("", source);
    // A source with no columns gets no map.
    if (columns.empty()) return false;
    src.SetOrigin(columns);
    std::vector<std::string> fields;
    for (size_t i = 0; i < dest.TableStruct().FieldNames.Count(); ++i)
        fields.push_back(dest.TableStruct().FieldNames[i]);
    // An unshown grid and TFieldMapView match the columns to the fields and save the result into
    // the options.
    QTableWidget grid;
    TFieldMapView view(&grid);
    view.SetColumns(columns, fields);
    view.SaveTo(src, dest);
    TFieldsMapStringTranslator translator;
    translator.SetOptions(&src, &dest);
    DestColumn().FieldMaps().SetValue(source, translator.Format());
    // FieldsCheck ignores this value and checks HasName again.
    return true;
}

bool TTableItemMapFiledsConfigColumnController::OpenFieldMap(int row) {
    TItemMapFiledsConfigColumnView& view = FieldsView();
    // A row still "To Be Created" has no columns to map, so a warning is shown and false returned.
    if (view.DestOf(row) == TNToNItemMapOptions::ToBeCreated) {
        view.ShowWarning("You need choice a destination item before config fields.");
        return false;
    }
    std::string source = view.SourceOf(row).toStdString();
    ConfigRow(row);
    TSourceOptions& src = SourceSet().SourceOptions();
    src.Refresh(); // the columns and a few rows for the date formats
    // Throws std::bad_cast out of this method when the destination options are not table options.
    auto& table = dynamic_cast<TTableDestOptions&>(DestSet().DestOptions());

    // A new mapper is made for each open, with the view's form as the dialog's parent.
    FMapper = std::make_unique<TFieldsMapper>(view.Form(), FFieldMap);
    // TDone resets FMapper on every exit, whether an early return or an exception, so the dialog
    // lives only for this call.
    struct TDone {
        std::unique_ptr<TFieldsMapper>& Mapper;
        ~TDone() { Mapper.reset(); }
    } done{FMapper};
    // Dialog warnings are routed to the grid view.
    FMapper->Dialog().Warn = [&view](const QString& m) { view.ShowWarning(m); };
    FMapper->OnShown = OnMapFieldsShown;
    TStringList& maps = DestColumn().FieldMaps();
    // Empty when no map is stored; Execute then keeps the default matches.
    std::string map = maps.Values(source);
    // Cancel leaves the stored map unchanged.
    if (!FMapper->Execute(src, table, map)) return false;
    maps.SetValue(source, map);
    return true;
}

} // namespace velmora
