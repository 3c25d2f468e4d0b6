/*
 * Keeps what a session holds besides its options: its file name, dialog filter, default extension,
 * key section and a recent-file list. SaveToFile and LoadFromFile set the name, keep the recent
 * list current and hand the option keys to the pure virtual SaveOptions and LoadOptions.
 * IsModified compares the session with its file through SameAsFile.
 */
#include "session/TaskSession.h"

#include "core/Log.h"
#include "platform/Exception.h"

#include <cctype>
#include <filesystem>
#include <fstream>

namespace velmora {

namespace fs = std::filesystem;

namespace {

// Reads byte by byte and stops at the first non-space character. An empty file, or one that cannot
// be opened, makes the loop end at once and counts as blank.
bool IsBlankFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    char c;
    while (in.get(c))
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}

} // namespace

// The recent list is created here, so RecentList() can always be dereferenced; ApplyFileSetting
// later gives it the kind's key.
TTaskSession::TTaskSession() : FRecentList(std::make_unique<TRecentList>()) {}

TTaskSession::~TTaskSession() = default;

// Points the recent list at the kind's key and copies the dialog filter, extension and section of
// the kind. A blank Verb falls back to "Convert" in Section().
void TTaskSession::ApplyFileSetting(const TSessionFileSetting& setting) {
    FRecentList->SetKey(TRecentList::SessionListKey(setting.RecentKey));
    FFilter = setting.Filter;
    FDefaultExt = setting.Extension;
    FSection = setting.Verb;
}

// The name is stored before anything can fail, so after an error FileName() already shows the new
// name.
void TTaskSession::SaveToFile(const std::string& fileName) {
    FFileName = fileName;
    std::error_code ec;
    // A blank file (what the save dialog makes before the first save) has
    // nothing worth keeping: it gets no backup.
    if (fs::exists(fileName, ec) && !IsBlankFile(fileName)) {
        // The backup is the file name plus ".bak": "/x/a.uld" gives "/x/a.uld.bak", replacing any
        // earlier backup.
        std::string backup = fileName + ".bak";
        fs::copy_file(fileName, backup, fs::copy_options::overwrite_existing, ec);
        // A failed copy raises before the recent list or any option is touched, so the target file
        // keeps its old content.
        if (ec) throw EPlatformError("Cannot back up " + fileName + " to " + backup + ": " + ec.message());
        // A backup of a file holding a password is as private as the file.
        fs::permissions(backup, fs::status(fileName).permissions(), ec);
    }
    // The recent list is updated before the options are written, so a failing SaveOptions still
    // leaves the name in the list.
    FRecentList->Add(fileName);
    SaveOptions(fileName);
}

void TTaskSession::LoadFromFile(const std::string& fileName) {
    std::error_code ec;
    // Anything other than an existing regular file, such as a directory or a missing path, is
    // refused before the name changes.
    if (!fs::is_regular_file(fileName, ec))
        throw Exception("The session file \"" + fileName + "\" does not exist.");
    // If LoadOptions raises, the new name stays set but the file is not added to the recent list.
    FFileName = fileName;
    LoadOptions(fileName, true);
    FRecentList->Add(fileName);
}

bool TTaskSession::IsModified() const {
    // A session that has never been saved or loaded always counts as changed.
    if (FFileName.empty()) return true;
    try {
        // Any std::exception from reading the file is logged at debug level and treated as a
        // change, so callers prompt to save rather than fail.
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
