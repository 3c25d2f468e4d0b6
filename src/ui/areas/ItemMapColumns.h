#pragma once
// The source and destination columns of the table map grid, each a
// controller with its view over the one grid (owned by
// TNToNItemMapController):
// - source column: one ticked row per chosen source table ("..." shows its
//   rows); no ticked row: "please select items";
// - destination column: a pick list per row of the destination's tables and
//   "To Be Created", matched by name (case ignored, then the name the table
//   creator would give); a choice made for a table stays while the table is
//   chosen again or the destination's tables are re-read; a row without a
//   destination: "please config dest table #N"; no ticked row: "please
//   select tables". After a run the rows still "To Be Created" show the
//   table that was made.
//
//   source.SourceChanged(); dest.SourceChanged();   // rows, then their tables
//   dest.DestView().SetDestOf(row, "CUSTOMERS");
#include "ui/areas/ItemMapController.h"

#include <QStringList>

#include <map>
#include <vector>

namespace velmora {

class TTableItemMapSourceColumnView : public TItemMapGridView {
public:
    using TItemMapGridView::TItemMapGridView;
    // A ticked row per name; every other column's cells go.
    void SetRows(const std::vector<std::string>& names);
    std::vector<std::string> Names() const;
    QString ValidateInput() override;
    std::function<void(int row)> OnShowRows;
};

class TTableItemMapSourceColumnController : public TItemMapColumnController {
public:
    void CreateView() override;
    // The map's rows whose tables are chosen; rows of tables no longer
    // chosen are left out.
    void LoadSessionOptions() override;
    // Rows := the chosen tables (unchanged when the choice is).
    void SourceChanged() override;
    TTableItemMapSourceColumnView& SourceView() const {
        return static_cast<TTableItemMapSourceColumnView&>(*View());
    }
};

class TTableItemMapDestColumnView : public TItemMapGridView {
public:
    using TItemMapGridView::TItemMapGridView;
    // A pick list of `choices` per row: the choice made for the row's table
    // when it is still offered, else matched.
    void Fill(const QStringList& choices);
    // Selects `dest` (added before "To Be Created" when missing) and keeps it
    // as the choice for the row's table.
    void SetDestOf(int row, const QString& dest);
    // The existing table for a source table, or "To Be Created".
    static QString Match(const QString& source, const QStringList& choices);
    // The row whose destination the user changed last.
    int ChangedRow() const { return FChangedRow; }
    QString ValidateInput() override;

private:
    std::map<QString, QString> FChosen; // source table -> destination chosen
    int FChangedRow = -1;
};

class TTableItemMapDestColumnController : public TItemMapColumnController {
public:
    void CreateView() override;
    // Each row's destination from the map rows: a "To Be Created" whose
    // table of the same name exists now becomes that table; a table that is
    // gone becomes "To Be Created"; a row the map lacks is unticked.
    void LoadSessionOptions() override;
    // The map rows (include, source, destination); nothing while a row has
    // no destination (Next reports it).
    void SaveSessionOptions() override;
    void SourceChanged() override;
    // The destination's tables offered again, choices kept.
    void DestChanged() override;
    // The tables a run created shown in the rows still "To Be Created".
    void AfterRun();
    TTableItemMapDestColumnView& DestView() const {
        return static_cast<TTableItemMapDestColumnView&>(*View());
    }

private:
    // The destination's tables, then "To Be Created".
    QStringList DestChoices() const;
};

} // namespace velmora
