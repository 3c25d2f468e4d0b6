#include "session/SessionSaveLoad.h"

#include "app/core/Environment.h"
#include "app/core/Log.h"
#include "app/core/TextUtils.h"
#include "session/ConvertSession.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace velmora {

namespace fs = std::filesystem;

bool TConvertSessionSaveLoadAgent::AskAndSave() {
    try {
        FView.SaveAllControllers();
        if (FSession.IsEmpty() || !FSession.IsModified()) return true;
        if (!FView.AskYesNo("Save changed session now?\r\n" + FSession.GetTitle())) return true;
        bool valid = FView.ValidateAllControllers();
        if (valid) SaveAs();
        return valid;
    } catch (const std::exception& e) {
        TLog::Global().Error(std::string("TConvertSessionSaveLoadAgent.AskAndSave ") + e.what());
        return true;
    }
}

bool TConvertSessionSaveLoadAgent::Save() {
    if (!FView.ValidateAllControllers()) return false;
    FView.SaveAllControllers();
    return SaveAs();
}

bool TConvertSessionSaveLoadAgent::SaveAs() {
    TSessionSaveRequest request;
    request.FileName = FSession.FileName();
    request.Filter = FSession.Filter();
    request.DefaultExt = FSession.DefaultExt();
    request.Label = "Save Session (" + ReplaceAll(FSession.GetTitle(), "\r\n", "  ") + ")";
    if (FView.ShowSaveDialog(request)) {
        FSession.SaveToFile(request.FileName);
        std::error_code ec;
        if (request.MakeBatchFile && fs::exists(request.FileName, ec))
            FView.ShowBatchFileDialog(request.FileName);
    }
    std::error_code ec;
    return !FSession.FileName().empty() && fs::exists(FSession.FileName(), ec);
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
    if (!p.has_parent_path()) {
        std::string folder = GetMyDocumentsFolder() + "/Velmora";
        std::error_code ec;
        fs::create_directories(folder, ec);
        p = fs::path(folder) / ReplaceAll(name, " ", "_");
    }
    if (!p.has_extension()) p += "." + defaultExt;
    return p.string();
}

bool CreateSessionFile(const std::string& fileName, std::string& message) {
    message.clear();
    std::error_code ec;
    if (fs::exists(fileName, ec)) return true;
    std::ofstream out(fileName, std::ios::binary);
    if (out && out.write("\r\n", 2) && out.flush()) return true;
    message = "Can not create Session file \"" + fileName + "\": " + std::strerror(errno) +
              ", please select another file.";
    return false;
}

} // namespace velmora
