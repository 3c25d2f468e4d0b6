#pragma once
// The main window's way into the wizards: a new session of a kind, or a
// saved session opened at its summary.
//
//   RunNewWizard(mainWindow, "TableSetToTableSet");
//   RunSessionWizard(mainWindow, "TableToTable", "");   // asks for the file
#include <QString>

#include <string>

class QWidget;

namespace velmora {

// The conversion kind the session file holds ("" when it is no session),
// else the kind of the command that opened it.
void RunNewWizard(QWidget* parent, const std::string& convertType);
// An empty name asks for one with the kind's open-session filter. A file that is gone is
// reported and leaves the kind's recent list; a file that does not load is
// reported as "file: message".
void RunSessionWizard(QWidget* parent, const std::string& convertType, QString fileName);
// "Create Batch File" with both sides' logons; a session file fills the names.
void ShowBatchFileDialog(QWidget* parent, const QString& sessionFile = {});

} // namespace velmora
