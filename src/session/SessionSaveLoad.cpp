/*
 * Runs the save and load dialogue of a session through an abstract view, and completes and creates
 * session file names. AskAndSave decides whether a prompt is needed. Save validates and copies the
 * screen values, and SaveAs asks for a name and writes the file. Each of them returns false
 * whenever the user must stay on the current session. Load works the other way: the file goes into
 * the options, then the options go into the view.
 */
#include "session/SessionSaveLoad.h"

#include "core/Environment.h"
#include "core/Log.h"
#include "core/TextUtils.h"
#include "session/ConvertSession.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace velmora {

namespace fs = std::filesystem;

bool TConvertSessionSaveLoadAgent::AskAndSave() {
    // The values on the screen into the options, messages aside: a step that
    // is not valid is shown when the user chooses to save.
    try {
        FView.SaveAllControllers();
    } catch (const std::exception& e) {
        TLog::Global().Debug(std::string("TConvertSessionSaveLoadAgent.AskAndSave ") + e.what());
    }
    bool changed = false;
    try {
        // A session whose check raises is treated as unchanged, so it does not block closing.
        changed = !FSession.IsEmpty() && FSession.IsModified();
    } catch (const std::exception& e) {
        TLog::Global().Debug(std::string("TConvertSessionSaveLoadAgent.AskAndSave ") + e.what());
    }
    if (!changed) return true;
    switch (FView.AskSave("Save changed session now?\r\n" + FSession.GetTitle())) {
    case TSaveAnswer::No:
        return true;
    case TSaveAnswer::Cancel:
        return false;
    case TSaveAnswer::Yes:
        break;
    }
    // Yes reaches this point, so the result tells whether the save actually completed.
    return Save();
}

bool TConvertSessionSaveLoadAgent::Save() {
    // An invalid step stops the save before any value is copied; the view has already shown the
    // problem.
    if (!FView.ValidateAllControllers()) return false;
    try {
        FView.SaveAllControllers();
    } catch (const std::exception& e) {
        FView.ShowError(e.what());
        return false;
    }
    return SaveAs();
}

bool TConvertSessionSaveLoadAgent::SaveAs() {
    TSessionSaveRequest request;
    request.FileName = FSession.FileName();
    request.Filter = FSession.Filter();
    request.DefaultExt = FSession.DefaultExt();
    // Each CR LF in the title becomes two spaces, which keeps the dialog label on one line.
    request.Label = "Save Session (" + ReplaceAll(FSession.GetTitle(), "\r\n", "  ") + ")";
    // An empty chosen name is treated like a cancel.
    if (!FView.ShowSaveDialog(request) || request.FileName.empty()) return false;
    try {
        FSession.SaveToFile(request.FileName);
    } catch (const std::exception& e) {
        FView.ShowError(request.FileName + ": " + e.what());
        return false;
    }
    FView.ShowSaved(request.FileName);
    // The batch-file dialog is offered only after a successful write.
    if (request.MakeBatchFile) FView.ShowBatchFileDialog(request.FileName);
    return true;
}

void TConvertSessionSaveLoadAgent::Load(const std::string& fileName) {
    FSession.LoadFromFile(fileName);
    FView.LoadAllControllers();
}

std::string CompleteSessionFileName(const std::string& entered, const std::string& defaultExt,
                                    std::string& message) {
    message.clear();
    std::string name = Trim(entered);
    if (name.empty()) {
        message = "Please choose/enter Sessoin file.";
        return {};
    }
    fs::path p(name);
    // "my orders" becomes <documents>/Velmora/my_orders.<defaultExt>; a name that already has a
    // folder keeps its blanks.
    if (!p.has_parent_path()) {
        std::string folder = GetMyDocumentsFolder() + "/Velmora";
        std::error_code ec;
        // An error while creating the folder is ignored at this step.
        fs::create_directories(folder, ec);
        p = fs::path(folder) / ReplaceAll(name, " ", "_");
    }
    // An extension is added only when there is none, so "a.b" keeps ".b".
    if (!p.has_extension()) p += "." + defaultExt;
    return p.string();
}

bool CreateSessionFile(const std::string& fileName, std::string& message) {
    message.clear();
    std::error_code ec;
    // An existing file is left untouched; an error during the check counts as a missing file.
    if (fs::exists(fileName, ec)) return true;
    std::ofstream out(fileName, std::ios::binary);
    // The new file holds a single CR LF, and both the write and the flush must succeed.
    if (out && out.write("\r\n", 2) && out.flush()) return true;
    message = "Can not create Session file \"" + fileName + "\": " + std::strerror(errno) +
              ", please select another file.";
    return false;
}

} // namespace velmora
