#pragma once
// TOutputDlg: the last page of a wizard, a plain form with the progress
// bar, percent, message and notify labels, the "Output" memo and Stop, Save
// Session and View; for sets also an overall bar and the per-table result
// grid ("grdTables"). The execute controller runs the session on it.
//
//   auto* page = new TOutputDlg(/*set=*/true);
//   package.ConvertExecuteUIPackage->InitByForm(page);
#include "ui/WizardSteps.h"

namespace velmora {

class TOutputDlg : public TWizardStep {
    Q_OBJECT
public:
    explicit TOutputDlg(bool itemSet);

    QPlainTextEdit* Output() const;
    QTableWidget* ResultGrid() const;
    QPushButton* StopButton() const;
    QPushButton* SaveButton() const;
    QPushButton* ViewButton() const;
};

} // namespace velmora
