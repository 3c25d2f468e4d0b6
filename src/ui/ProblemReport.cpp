/*
 * Builds a problem report from the message, the errors, the application's system information and
 * the debug log. It shows the report in a critical message box whose details hold the full text.
 * The box's Save button writes that text to a file the user picks.
 */
#include "ui/ProblemReport.h"

#include "app/App.h"
#include "core/DebugHelper.h"
#include "core/Environment.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace velmora {

std::string ProblemReportText(const std::string& message, const std::string& errors) {
    std::string info;
    // Without a current application instance, the system-information section stays empty.
    if (TApp* app = TApp::CurrentInstance()) app->GetSystemInfo(info);
    return message + "\r\n\r\n" + info + "\r\n\r\nErrors:\r\n" + errors + "\r\nDebug log:\r\n" +
           TDebugHelper::GetLogText();
}

void ShowProblemReport(const std::string& message, const std::string& errors, QWidget* parent) {
    std::string text = ProblemReportText(message, errors);
    QMessageBox box(QMessageBox::Critical, "Problem report", QString::fromStdString(message),
                    QMessageBox::Close, parent);
    box.setDetailedText(QString::fromStdString(text));
    QPushButton* save = box.addButton("Save...", QMessageBox::ActionRole);
    box.exec();
    // Which button was used is checked only after the box closes. An empty name means the save
    // dialog was cancelled. A failed write is shown as a warning.
    if (box.clickedButton() == save) {
        QString file = QFileDialog::getSaveFileName(
            parent, "Save problem report",
            QString::fromStdString(GetMyDocumentsFolder() + "/problem-report.txt"), "Text files (*.txt)");
        if (!file.isEmpty()) {
            std::string failure = TryWriteTextFile(text, file.toStdString());
            if (!failure.empty())
                QMessageBox::warning(parent, "Problem report", QString::fromStdString(failure));
        }
    }
}

} // namespace velmora
