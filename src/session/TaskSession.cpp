#include "session/TaskSession.h"

#include "core/Log.h"
#include "platform/Exception.h"

#include <filesystem>

namespace velmora {

namespace fs = std::filesystem;

TTaskSession::TTaskSession() : FRecentList(std::make_unique<TRecentList>()) {}

TTaskSession::~TTaskSession() = default;

void TTaskSession::ApplyFileSetting(const TSessionFileSetting& setting) {
    FRecentList->SetKey(TRecentList::SessionListKey(setting.RecentKey));
    FFilter = setting.Filter;
    FDefaultExt = setting.Extension;
    FSection = setting.Verb;
}

void TTaskSession::SaveToFile(const std::string& fileName) {
    FFileName = fileName;
    std::error_code ec;
    if (fs::exists(fileName, ec)) {
        std::string backup = fileName + ".bak";
        fs::copy_file(fileName, backup, fs::copy_options::overwrite_existing, ec);
        if (ec) throw EPlatformError("Cannot back up " + fileName + " to " + backup + ": " + ec.message());
        // A backup of a file holding a password is as private as the file.
        fs::permissions(backup, fs::status(fileName).permissions(), ec);
    }
    FRecentList->Add(fileName);
    SaveOptions(fileName);
}

void TTaskSession::LoadFromFile(const std::string& fileName) {
    std::error_code ec;
    if (!fs::is_regular_file(fileName, ec))
        throw Exception("The session file \"" + fileName + "\" does not exist.");
    FFileName = fileName;
    LoadOptions(fileName, true);
    FRecentList->Add(fileName);
}

bool TTaskSession::IsModified() const {
    if (FFileName.empty()) return true;
    try {
        return !SameAsFile(FFileName);
    } catch (const std::exception& e) {
        TLog::Global().Debug("TTaskSession.IsModified " + FFileName + ": " + e.what());
        return true;
    }
}

std::string TTaskSession::GetTitle() const {
    return FFileName.empty() ? GetDescription() : FFileName;
}

} // namespace velmora
