#pragma once
#include <string>

class QWidget;

namespace velmora {

// The problem report of a graphical run: the failure text, system
// information and the debug log, with a button that saves them to a file.
void ShowProblemReport(const std::string& message, const std::string& errors, QWidget* parent = nullptr);
// The full report text.
std::string ProblemReportText(const std::string& message, const std::string& errors);

} // namespace velmora
