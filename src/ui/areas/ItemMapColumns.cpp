/*
 * Builds and reads the source and destination columns of the shared table map grid. The source
 * controller rebuilds the rows from the chosen source tables only when the list of names differs,
 * because a rebuild clears every cell of the grid. The destination view then puts a pick list in
 * each row. It uses the choice remembered in FChosen for that source table while the list still
 * offers it, and otherwise a name match. Loading ticks rows from the map and corrects stale
 * destinations, saving writes every row back, and AfterRun shows the tables a run created.
 */
#include "ui/areas/ItemMapColumns.h"

#include "app/AppGlobals.h"
#include "app/DBObjectFactory.h"
#include "db/DBDictionary.h"
#include "session/ItemMapOptions.h"
#include "session/SourceSetChoiceOptions.h"
#include "session/SourceSetOptions.h"
#include "ui/UIPackages.h"

#include <QComboBox>
#include <QFileInfo>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>

namespace velmora {

using Col = TItemMapUIPackage;

namespace {

const QString ToBeCreated = TNToNItemMapOptions::ToBeCreated;

// The map rows whose tables are chosen, in map order.
std::vector<std::string> ChosenMapRows(const TNToNItemMapOptions& map,
                                       const TSourceSetChoiceOptions& choice) {
    // Keeps the map's order, not the selection order; a selected table that has no map row gets no
    // name here.
    std::vector<std::string> names;
    for (const TItemMapItem& row : map.Rows())
        if (choice.IndexOfSelected(row.SourceName) >= 0) names.push_back(row.SourceName);
    return names;
}

// Returns the first map row whose source matches exactly, with case counting, or null. The pointer
// goes stale once Map().Rows() is replaced.
const TItemMapItem* MapRowOf(const TNToNItemMapOptions& map, const QString& source) {
    for (const TItemMapItem& row : map.Rows())
        if (QString::fromStdString(row.SourceName) == source) return &row;
    return nullptr;
}

} // namespace

// --- source column ---

void TTableItemMapSourceColumnView::SetRows(const std::vector<std::string>& names) {
    QTableWidget* grid = Grid();
    // Setting the count to zero first drops every item and cell widget in all columns, so no
    // destination pick list or fields button from an old row survives at a reused index.
    grid->setRowCount(0);
    grid->setRowCount(static_cast<int>(names.size()));
    for (int r = 0; r < grid->rowCount(); ++r) {
        QString name = QString::fromStdString(names[r]);
        auto* include = new QTableWidgetItem;
        include->setCheckState(Qt::Checked);
        grid->setItem(r, Col::ColInclude, include);
        auto* source = new QTableWidgetItem(name);
        // No editable flag, so the source name can't be typed over.
        source->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid->setItem(r, Col::ColSource, source);
        // The button widget covers the item, which still holds the name SourceOf reads.
        QToolButton* button =
            ItemMapCellButton(grid, r, Col::ColSource, name, QString("btnSourceRows%1").arg(r));
        // r is captured by value, so each button reports the row it was made for; a rebuild makes
        // new buttons.
        QObject::connect(button, &QToolButton::clicked, grid, [this, r] {
            Guarded([this, r] {
                if (OnShowRows) OnShowRows(r);
            });
        });
    }
    // New rows have no run results yet.
    grid->setColumnHidden(Col::ColResult, true);
    grid->setColumnHidden(Col::ColRows, true);
}

std::vector<std::string> TTableItemMapSourceColumnView::Names() const {
    std::vector<std::string> names;
    for (int r = 0; r < RowCount(); ++r)
        names.push_back(SourceOf(r).toStdString());
    return names;
}

// Passes as soon as one row is ticked; an empty grid fails too.
QString TTableItemMapSourceColumnView::ValidateInput() {
    for (int r = 0; r < RowCount(); ++r)
        if (Ticked(r)) return {};
    return "please select items";
}

void TTableItemMapSourceColumnController::CreateView() {
    SetView(std::make_unique<TTableItemMapSourceColumnView>(UI()));
}

void TTableItemMapSourceColumnController::LoadSessionOptions() {
    std::vector<std::string> names = ChosenMapRows(Map(), SourceSet().Choice());
    // Rebuilds only on a difference, since SetRows wipes the destination pick lists and fields
    // buttons.
    if (SourceView().Names() != names) SourceView().SetRows(names);
}

void TTableItemMapSourceColumnController::SourceChanged() {
    // Uses selection order, unlike LoadSessionOptions, so the same tables in another order still
    // rebuild.
    const std::vector<std::string>& chosen = SourceSet().Choice().SelectedItems();
    if (SourceView().Names() != chosen) SourceView().SetRows(chosen);
}

// --- destination column ---

QString TTableItemMapDestColumnView::Match(const QString& source, const QStringList& choices) {
    // Cuts at the first dot: "orders.csv" gives "orders" and "sales.q1.csv" gives "sales". When
    // QFileInfo finds no base name, the whole source is kept.
    QString name = QFileInfo(source).completeBaseName().isEmpty() ? source : source.section('.', 0, 0);
    // First pass is an exact match with case ignored; "To Be Created" never counts as a match.
    for (const QString& c : choices)
        if (c != ToBeCreated && c.compare(name, Qt::CaseInsensitive) == 0) return c;
    // The name the table creator would give it: blanks and punctuation to "_".
    QString cleaned = name;
    // Each character that is not a letter or digit becomes "_", so "Order Items" gives
    // "Order_Items".
    for (QChar& ch : cleaned)
        if (!ch.isLetterOrNumber()) ch = '_';
    for (const QString& c : choices)
        if (c != ToBeCreated && c.compare(cleaned, Qt::CaseInsensitive) == 0) return c;
    return ToBeCreated;
}

void TTableItemMapDestColumnView::Fill(const QStringList& choices) {
    QTableWidget* grid = Grid();
    for (int r = 0; r < RowCount(); ++r) {
        QString source = SourceOf(r);
        // setCellWidget deletes any earlier box in the cell, so refilling is how the choices are
        // refreshed.
        auto* box = new QComboBox;
        box->addItems(choices);
        grid->setCellWidget(r, Col::ColDest, box);
        auto kept = FChosen.find(source);
        // The remembered choice wins only if the list still has it, with case counting; otherwise
        // Match picks, and SetDestOf remembers the result.
        SetDestOf(r, kept != FChosen.end() && choices.contains(kept->second) ? kept->second
                                                                             : Match(source, choices));
        // activated fires on user picks only, not on setCurrentIndex, so fills done in code report
        // no change.
        QObject::connect(box, &QComboBox::activated, grid, [this, r, source, box] {
            if (EventsAreOff()) return;
            FChosen[source] = box->currentText();
            // Lets the map controller tell which row's field map to drop.
            FChangedRow = r;
            NotifyChange();
        });
    }
}

void TTableItemMapDestColumnView::SetDestOf(int row, const QString& dest) {
    TItemMapGridView::SetDestOf(row, dest);
    // Recorded even when the row has no pick list, since the base call then returns without
    // selecting.
    FChosen[SourceOf(row)] = dest;
}

QString TTableItemMapDestColumnView::ValidateInput() {
    bool ticked = false;
    for (int r = 0; r < RowCount(); ++r) {
        if (!Ticked(r)) continue;
        ticked = true;
        // Empty when the row's box has no current text, for example when the row has no pick list;
        // rows are numbered from 1 in the message.
        if (DestOf(r).isEmpty()) {
            FocusRow(r, Col::ColDest);
            return QString("please config dest table #%1").arg(r + 1);
        }
    }
    return ticked ? QString() : QString("please select tables");
}

void TTableItemMapDestColumnController::CreateView() {
    SetView(std::make_unique<TTableItemMapDestColumnView>(UI()));
}

QStringList TTableItemMapDestColumnController::DestChoices() const {
    QStringList out;
    // Without a destination factory or dictionary, only "To Be Created" is offered.
    TDBObjectFactory* f = AppGlobals().DestDBObjectFactory;
    if (auto* dictionary = f ? f->DictionaryAs<TDBDictionary>() : nullptr)
        for (const std::string& t : dictionary->GetTables(""))
            out << QString::fromStdString(t);
    // Must stay last, because SetDestOf inserts missing names just before the final item.
    out << ToBeCreated;
    return out;
}

void TTableItemMapDestColumnController::LoadSessionOptions() {
    TTableItemMapDestColumnView& view = DestView();
    QStringList choices = DestChoices();
    // Fill comes first so that every row has a pick list before SetDestOf.
    view.Fill(choices);
    for (int r = 0; r < view.RowCount(); ++r) {
        const TItemMapItem* row = MapRowOf(Map(), view.SourceOf(r));
        // A row the map lacks is unticked and keeps Fill's choice.
        view.SetTicked(r, row && row->Include);
        if (!row) continue;
        QString dest = QString::fromStdString(row->DestName);
        if (dest == ToBeCreated) {
            QString made = view.Match(view.SourceOf(r), choices);
            // Only a full-name match with case ignored is taken. "Order Items" matched to
            // "Order_Items", or "orders.csv" to "orders", stays "To Be Created".
            if (made != ToBeCreated && made.compare(view.SourceOf(r), Qt::CaseInsensitive) == 0) dest = made;
        } else if (!choices.contains(dest, Qt::CaseInsensitive)) {
            dest = ToBeCreated;
        }
        view.SetDestOf(r, dest);
    }
}

void TTableItemMapDestColumnController::SaveSessionOptions() {
    TTableItemMapDestColumnView& view = DestView();
    TItemMapRows rows;
    for (int r = 0; r < view.RowCount(); ++r) {
        // One empty destination aborts the whole save, leaving Map().Rows() as it was.
        if (view.DestOf(r).isEmpty()) return; // Next reports it
        rows.push_back({view.Ticked(r), view.SourceOf(r).toStdString(), view.DestOf(r).toStdString()});
    }
    // Replaces the rows wholesale; unticked rows are kept with Include false.
    Map().Rows() = rows;
}

void TTableItemMapDestColumnController::SourceChanged() {
    // FChosen survives the refill, so choices return for tables that are chosen again.
    DestView().Fill(DestChoices());
}

void TTableItemMapDestColumnController::DestChanged() {
    DestView().Fill(DestChoices());
}

void TTableItemMapDestColumnController::AfterRun() {
    TTableItemMapDestColumnView& view = DestView();
    for (int r = 0; r < view.RowCount(); ++r) {
        // Only ticked rows still showing "To Be Created" can change.
        if (!view.Ticked(r) || view.DestOf(r) != ToBeCreated) continue;
        const TItemMapItem* row = MapRowOf(Map(), view.SourceOf(r));
        // A map row whose destination is no longer "To Be Created" names a table. It is selected,
        // and added to the pick list when the list lacks it.
        if (row && row->DestName != TNToNItemMapOptions::ToBeCreated)
            view.SetDestOf(r, QString::fromStdString(row->DestName));
    }
}

} // namespace velmora
