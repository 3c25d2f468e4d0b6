#pragma once
#include "core/Object.h"

#include <string>

namespace velmora {

// Turns a database-engine error into advice for the problem report.
class TOfficeVersionSolution : public TObject {
public:
    // Looks at the installed Access application (its path is kept in the
    // registry store) and then at the text.
    bool Analyse(const std::string& errorText);
    // The text analysis with the Access application's bitness and version
    // text given.
    bool Analyse(const std::string& errorText, const std::string& officeBitness,
                 const std::string& officeVersion);

    const std::string& Solution() const { return FSolution; }
    const std::string& HelpKey() const { return FHelpKey; }
    const std::string& ProductTag() const { return FProductTag; }
    const std::string& ErrorText() const { return FErrorText; }
    const std::string& WindowsBitness() const { return FWindowsBitness; }
    const std::string& ExeBitness() const { return FExeBitness; }
    const std::string& OfficeBitness() const { return FOfficeBitness; }
    const std::string& OfficeVersion() const { return FOfficeVersion; }

    // The number between the first "v" and the next "." (-1 when there is none).
    static int MajorVersion(const std::string& versionText);

private:
    std::string FErrorText;
    std::string FWindowsBitness;
    std::string FExeBitness = "x86";
    std::string FOfficeBitness;
    std::string FOfficeVersion;
    std::string FProductTag;
    std::string FSolution;
    std::string FHelpKey;
};

} // namespace velmora
