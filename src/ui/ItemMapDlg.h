#pragma once
// The table map of a table-set-to-table-set wizard ("grdTables"): a row per
// chosen source table ("..." shows its rows) with its destination table or
// "To Be Created", the "Map Fields" dialog per row, and after a run each
// row's result and row count ("Rows" shows the destination's rows).
// A row with an existing destination gets a default column map (matched
// by name from the column names alone) when Next finds it without one; a
// new destination for a row drops its map.
//
//   TItemMapDlg step(session);
//   step.Entered();                 // rows for the chosen tables, matched
//   step.OpenFieldMap(row);         // "Map Fields" for one row
#include "ui/WizardSteps.h"

#include <QDialog>

namespace velmora {

// "Map Fields": the column map of one table, checked on OK like a step.
class TMapFieldsDlg : public QDialog {
    Q_OBJECT
public:
    explicit TMapFieldsDlg(QWidget* parent);
    ~TMapFieldsDlg() override;
    TFieldMapView& FieldMap() const { return *FMap; }
    QTableWidget* Grid() const { return FUI.grdFields; }
    // OK: the checks of a step; the message is shown and the dialog stays.
    void OkClicked();
    std::function<void(const QString&)> Warn;

private:
    TFieldMapUIPackage FUI;
    std::unique_ptr<TFieldMapView> FMap;
};

class TItemMapDlg : public TWizardStep {
    Q_OBJECT
public:
    enum { ColInclude, ColSource, ColDest, ColFields, ColResult, ColRows };
    explicit TItemMapDlg(TConvertSession& session);
    void LoadFromSession() override;
    void Entered() override;
    QString SaveAndValidate() override;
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
    void SetRows(const std::vector<std::string>& sources);
    QStringList DestChoices() const;
    QString Match(const QString& source, const QStringList& choices) const;
    // Points the session's current source and destination at the row.
    void ConfigRow(int row);
    // The map of a row's columns matched by name; false when it cannot be made.
    bool BuildDefaultMap(int row);
    QString FieldsCheck(int row);
    TItemMapUIPackage FUI;
    QTableWidget* FGrid;
};

} // namespace velmora
