#pragma once
// The table map page of a table-set-to-table-set wizard ("grdTables"; the
// item map controller fills and reads it), and "Map Fields": the column map
// of one table, checked on OK like a step.
//
//   TMapFieldsDlg dlg(parent);
//   dlg.FieldMap().SetColumns(columns, fields);
//   if (dlg.exec() == QDialog::Accepted) save(dlg.FieldMap());
#include "ui/WizardSteps.h"

#include <QDialog>

namespace velmora {

class TMapFieldsDlg : public QDialog {
    Q_OBJECT
public:
    explicit TMapFieldsDlg(QWidget* parent);
    ~TMapFieldsDlg() override;
    // The controls of the map (bound when the dialog is made).
    TFieldMapUIPackage& Package() { return FUI; }
    // The view over the grid, made by its controller.
    void SetFieldMap(TFieldMapView* map);
    TFieldMapView& FieldMap() const { return *FMap; }
    // OK: the checks of a step; the message is shown and the dialog stays.
    void OkClicked();
    std::function<void(const QString&)> Warn;

private:
    TFieldMapUIPackage FUI;
    TFieldMapView* FMap = nullptr; // owned by its controller
};

class TItemMapDlg : public TWizardStep {
    Q_OBJECT
public:
    TItemMapDlg();
};

} // namespace velmora
