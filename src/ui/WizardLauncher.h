#pragma once
// The main window's way into the wizards: a new session of a kind, or a
// saved session opened at its summary.
//
//   RunNewWizard(mainWindow, "TableSetToTableSet");
//   RunNewWizard(mainWindow, "TableToTable", {true, "Orders"}); // from the tree's popup
//   RunSessionWizard(mainWindow, "TableToTable", "");   // asks for the file
#include <QString>

#include <string>

class QWidget;

namespace velmora {

// A table the wizard starts from (a tree's popup menu): a source table or
// view, or a destination table.
struct TWizardPreselect {
    bool SourceSide = true;
    std::string Table;
};

// A new session of the kind, with the preselected table chosen.
void RunNewWizard(QWidget* parent, const std::string& convertType, const TWizardPreselect& preselect = {});
// A saved session in the wizard of the kind the file holds (else of
// `convertType`). An empty name asks for one with the kind's open-session
// filter. A file that is gone is reported and leaves the kind's recent list;
// a file that does not load is reported as "file: message".
void RunSessionWizard(QWidget* parent, const std::string& convertType, QString fileName);
// "Create Batch File" with both sides' logons; a session file fills the names.
void ShowBatchFileDialog(QWidget* parent, const QString& sessionFile = {});

} // namespace velmora
