#pragma once
// The table map of a table-set-to-table-set wizard ("grdTables"): a row per
// chosen source table with its destination table or "To Be Created", the
// "Map Fields" dialog per row, and after a run each row's result.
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
    QTableWidget* Grid() const { return FGrid; }

private:
    QTableWidget* FGrid;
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
    // After a run: rows still "To Be Created" show the table that was made.
    void ShowCreatedTables();

private:
    void SetRows(const std::vector<std::string>& sources);
    QStringList DestChoices() const;
    QString Match(const QString& source, const QStringList& choices) const;
    QTableWidget* FGrid;
};

} // namespace velmora
