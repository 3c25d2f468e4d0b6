/*
 * Implements the view over the shared grid, the base of the column controllers, and the map
 * controller that owns the source, destination and fields columns. Every column view wraps the
 * same QTableWidget from the UI package, so each reads the others' cells through TItemMapGridView.
 * The map controller passes options and change events to the columns in creation order: source,
 * destination, then fields. That order matters because pick lists and fields buttons go into rows
 * the source column makes. Run results are hidden on any source or destination change and shown
 * again, with row viewers, after a run.
 */
#include "ui/areas/ItemMapController.h"

#include "app/AppGlobals.h"
#include "app/DBObjectFactory.h"
#include "core/DBNames.h"
#include "db/DBDictionary.h"
#include "session/DestSetOptions.h"
#include "session/ItemMapColumnOptions.h"
#include "session/SourceSetOptions.h"
#include "ui/UIPackages.h"
#include "ui/ViewDataForm.h"
#include "ui/areas/ItemMapColumns.h"
#include "ui/areas/ItemMapFieldsColumn.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>

namespace velmora {

using Col = TItemMapUIPackage;

// The grid takes the cell widget and deletes any earlier one in that cell. The label stretches, so
// the button sits at the right edge.
QToolButton* ItemMapCellButton(QTableWidget* grid, int row, int col, const QString& text,
                               const QString& name) {
    auto* cell = new QWidget;
    cell->setAutoFillBackground(true); // covers the item's own text
    auto* lay = new QHBoxLayout(cell);
    lay->setContentsMargins(4, 0, 0, 0);
    lay->addWidget(new QLabel(text), 1);
    auto* button = new QToolButton;
    button->setText("...");
    button->setObjectName(name);
    lay->addWidget(button);
    grid->setCellWidget(row, col, cell);
    return button;
}

// --- TItemMapGridView ---

TItemMapGridView::TItemMapGridView(TItemMapUIPackage& ui)
    : TDataConvertView(ui.Form()), FGrid(ui.grdTables) {}

int TItemMapGridView::RowCount() const {
    return FGrid->rowCount();
}

QString TItemMapGridView::SourceOf(int row) const {
    QTableWidgetItem* item = FGrid->item(row, Col::ColSource);
    // Empty when the cell has no item, for example a row past the end.
    return item ? item->text() : QString();
}

bool TItemMapGridView::Ticked(int row) const {
    QTableWidgetItem* item = FGrid->item(row, Col::ColInclude);
    // A missing include item counts as unticked.
    return item && item->checkState() == Qt::Checked;
}

void TItemMapGridView::SetTicked(int row, bool on) {
    // Does nothing when the row has no include item.
    if (QTableWidgetItem* item = FGrid->item(row, Col::ColInclude))
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

QString TItemMapGridView::DestOf(int row) const {
    auto* box = qobject_cast<QComboBox*>(FGrid->cellWidget(row, Col::ColDest));
    // Empty when the cell holds no combo box.
    return box ? box->currentText() : QString();
}

void TItemMapGridView::SetDestOf(int row, const QString& dest) {
    auto* box = qobject_cast<QComboBox*>(FGrid->cellWidget(row, Col::ColDest));
    if (!box) return;
    // The name goes before the last entry, which DestChoices keeps as "To Be Created". For
    // example, [A, B, To Be Created] with dest C gives [A, B, C, To Be Created]. findText compares
    // with case counting here.
    if (box->findText(dest) < 0) box->insertItem(box->count() - 1, dest);
    box->setCurrentIndex(box->findText(dest));
}

void TItemMapGridView::FocusRow(int row, int column) {
    FGrid->setCurrentCell(row, column);
}

// --- TItemMapView ---

TItemMapView::TItemMapView(TItemMapUIPackage& ui) : TItemMapGridView(ui) {
    // Hides the include column on the shared grid, so ticks are set only from code.
    Grid()->setColumnHidden(Col::ColInclude, true);
    Grid()->setColumnWidth(Col::ColSource, 220);
    Grid()->setColumnWidth(Col::ColDest, 200);
    Grid()->setColumnWidth(Col::ColFields, 60);
    // Starts with results hidden for whatever rows already exist.
    HideResults();
}

void TItemMapView::HideResults() {
    for (int r = 0; r < RowCount(); ++r) {
        // Removes a previous run's "..." widget before blanking the texts, so no stale row count
        // stays visible.
        Grid()->removeCellWidget(r, Col::ColRows);
        for (int c : {Col::ColResult, Col::ColRows})
            Grid()->setItem(r, c, new QTableWidgetItem);
    }
    Grid()->setColumnHidden(Col::ColResult, true);
    Grid()->setColumnHidden(Col::ColRows, true);
}

void TItemMapView::ShowResults() {
    for (int r = 0; r < RowCount(); ++r) {
        QTableWidgetItem* rows = Grid()->item(r, Col::ColRows);
        // A row with no Rows item, or still "To Be Created", has no table to view and gets no
        // button.
        if (!rows || DestOf(r) == TNToNItemMapOptions::ToBeCreated) continue;
        QToolButton* button =
            ItemMapCellButton(Grid(), r, Col::ColRows, rows->text(), QString("btnDestRows%1").arg(r));
        // The row is captured by value; HideResults removes these buttons.
        QObject::connect(button, &QToolButton::clicked, Grid(), [this, r] {
            Guarded([this, r] {
                if (OnShowDestRows) OnShowDestRows(r);
            });
        });
    }
    Grid()->setColumnHidden(Col::ColResult, false);
    Grid()->setColumnHidden(Col::ColRows, false);
}

// --- TItemMapColumnController ---

void TItemMapColumnController::SetSourceOptions(TDataConvertModel* sourceSet) {
    FSourceSet = TRttiUtil::Cast<TNItemSourceSetOptions>(sourceSet);
}

void TItemMapColumnController::SetDestOptions(TDataConvertModel* destSet) {
    FDestSet = TRttiUtil::Cast<TNItemDestSetOptions>(destSet);
}

TNItemSourceSetOptions& TItemMapColumnController::SourceSet() const {
    // Throws until the parent's SetSourceOptions has reached this column; DestSet and Map behave
    // the same way.
    if (!FSourceSet) throw Exception(ClassName() + ": source set not bound");
    return *FSourceSet;
}

TNItemDestSetOptions& TItemMapColumnController::DestSet() const {
    if (!FDestSet) throw Exception(ClassName() + ": destination set not bound");
    return *FDestSet;
}

TNToNItemMapOptions& TItemMapColumnController::Map() const {
    if (!FMap) throw Exception(ClassName() + ": item map not bound");
    return *FMap;
}

// --- TNToNItemMapController ---

TNToNItemMapController::TNToNItemMapController()
    : FSourceColumn(&AddSub(std::make_unique<TTableItemMapSourceColumnController>())),
      FDestColumn(&AddSub(std::make_unique<TTableItemMapDestColumnController>())),
      FFieldsColumn(&AddSub(std::make_unique<TTableItemMapFiledsConfigColumnController>())) {}

TNToNItemMapController::~TNToNItemMapController() = default;

void TNToNItemMapController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    auto* map = TRttiUtil::Cast<TNToNItemMapOptions>(options);
    // The fields column gets the destination column's options because the field maps are stored
    // there.
    FSourceColumn->SetOptions(&map->SourceColumn());
    FDestColumn->SetOptions(&map->DestColumn());
    FFieldsColumn->SetOptions(&map->DestColumn());
    // Every sub is cast to TItemMapColumnController, so each must derive from it.
    for (auto& sub : SubControllers())
        static_cast<TItemMapColumnController&>(*sub).SetItemMap(map);
}

void TNToNItemMapController::SetSourceOptions(TDataConvertModel* sourceSet) {
    for (auto& sub : SubControllers())
        sub->SetSourceOptions(sourceSet);
}

void TNToNItemMapController::SetDestOptions(TDataConvertModel* destSet) {
    for (auto& sub : SubControllers())
        sub->SetDestOptions(destSet);
}

void TNToNItemMapController::CreateView() {
    auto view = std::make_unique<TItemMapView>(*PackageAs<TItemMapUIPackage>());
    view->OnShowDestRows = [this](int row) {
        QString dest = MapView().DestOf(row);
        // A row still "To Be Created" has no table to show.
        if (dest != TNToNItemMapOptions::ToBeCreated) ShowRows("dest", dest.toStdString());
    };
    SetView(std::move(view));
}

void TNToNItemMapController::InitUIForSubControllers() {
    // Every column works on the same grid.
    for (auto& sub : SubControllers())
        sub->InitUI(Package());
    // Set after InitUI, because SourceView() dereferences the column's view.
    FSourceColumn->SourceView().OnShowRows = [this](int row) {
        ShowRows("source", FSourceColumn->SourceView().SourceOf(row).toStdString());
    };
}

void TNToNItemMapController::SourceChanged() {
    for (auto& sub : SubControllers())
        sub->SourceChanged();
    // A previous run's results no longer match the rows.
    MapView().HideResults();
}

void TNToNItemMapController::DestChanged() {
    for (auto& sub : SubControllers())
        sub->DestChanged();
    MapView().HideResults();
}

void TNToNItemMapController::SubChanged(TDataConvertController& sub) {
    // ChangedRow is -1 before any pick, and DestChosen ignores rows out of range.
    if (&sub == FDestColumn) FFieldsColumn->DestChosen(FDestColumn->DestView().ChangedRow());
    NotifyChange();
}

void TNToNItemMapController::ShowResults() {
    // AfterRun goes first, so rows whose table the run created no longer read "To Be Created" and
    // get a rows button.
    FDestColumn->AfterRun();
    MapView().ShowResults();
}

void TNToNItemMapController::ShowRows(const std::string& side, const std::string& table) {
    TDBObjectFactory* f =
        side == "source" ? AppGlobals().SourceDBObjectFactory : AppGlobals().DestDBObjectFactory;
    auto* dictionary = f ? f->DictionaryAs<TDBDictionary>() : nullptr;
    // With no factory or dictionary, nothing is shown.
    if (!dictionary) return;
    std::string sql = dictionary->GetSelectAllSql("", table);
    // When the hook is set, it receives the query and no viewer opens.
    if (OnShowRows) {
        OnShowRows(side, sql);
        return;
    }
    // Modal: a window of the main window would sit behind the wizard.
    TViewDataForm viewer(MapView().Form());
    viewer.BindFactory(f);
    viewer.ShowQuery(sql);
}

void RegisterItemMapControllerClasses() {
    TRttiUtil::RegisterType<TNullItemMapController>(SessionClassName("NullItemMapController"));
    // Registers both controllers under their session class names so they can be created by name.
    TRttiUtil::RegisterType<TNToNItemMapController>(SessionClassName("NToNItemMapController"));
}

} // namespace velmora
