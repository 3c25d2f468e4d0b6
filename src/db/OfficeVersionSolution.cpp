/*
 * Turns a database-engine error text into advice about the Access database engine. The
 * one-argument Analyse finds the installed Access application and reads its bitness and version.
 * It passes these to the three-argument Analyse, which resets every result field, fills the
 * product tag, solution and help key when advice applies, and returns whether it did.
 */
#include "db/OfficeVersionSolution.h"

#include "core/Environment.h"
#include "core/TextUtils.h"

#include <charconv>
#include <filesystem>

namespace velmora {

int TOfficeVersionSolution::MajorVersion(const std::string& versionText) {
    size_t v = versionText.find('v');
    if (v == std::string::npos) return -1;
    std::string digits = TextBefore(versionText.substr(v + 1), ".");
    int n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // "v16.0.4266" gives 16; a text without "v", or without a plain number after it, gives -1.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return -1;
    return n;
}

bool TOfficeVersionSolution::Analyse(const std::string& errorText) {
    std::string path = GetOfficeAppPath("AccessPath");
    std::error_code ec;
    // A missing or unreadable path counts as 32-bit; the error_code stops exists from raising.
    std::string bitness = !path.empty() && std::filesystem::exists(path, ec) ? GetExeBitness(path) : "x86";
    std::string version = path.empty() ? std::string() : GetFileVersionText(path);
    return Analyse(errorText, bitness, version);
}

bool TOfficeVersionSolution::Analyse(const std::string& errorText, const std::string& officeBitness,
                                     const std::string& officeVersion) {
    FErrorText = errorText;
    FWindowsBitness = GetWindowsBitness();
    FExeBitness = "x86";
    FOfficeBitness = officeBitness;
    FOfficeVersion = officeVersion;
    FProductTag.clear();
    FSolution.clear();
    FHelpKey.clear();

    bool isMdb = errorText.find(".mdb") != std::string::npos;
    bool isAccdb = errorText.find(".accdb") != std::string::npos;
    if (!isMdb && !isAccdb && errorText.find("Cannot create ODBC alias") == std::string::npos) return false;
    if (!isAccdb) return false;
    FProductTag = "Access2007";
    // 64-bit Office always qualifies. 32-bit Office qualifies below major version 12, which
    // includes an unreadable version text that gives -1; any other bitness text gives no advice.
    bool oldOrOther = officeBitness == "x64" || (officeBitness == "x86" && MajorVersion(officeVersion) < 12);
    if (!oldOrOther) return false;
    FSolution =
        "If you can not open Office 2007 and above file (*.accdb, *.xlsx), please download and install "
        "Microsoft Access Database Engine.";
    FHelpKey = "office_engine";
    return true;
}

} // namespace velmora
