#pragma once
#include "db/DBLogonOption.h"

namespace velmora {

// Logon settings of an Access file.
class TAccessDBLogonOption : public TDBLogonOption {
public:
    std::string Database; // full path of the .mdb or .accdb file

    bool Validate() override;
    void LoadFromRegistry(const std::string& entryName) override;
    void SaveToRegistry(const std::string& entryName) const override;
    void LoadFromIni(const TCustomIniFile& ini, const std::string& section) override;
    void SaveToIni(TCustomIniFile& ini, const std::string& section) const override;
    // access_* pairs; "username", "password" and "database" stand in for
    // their prefixed names when those are absent or blank.
    void LoadFromParams(const TParamList& params) override;
    std::string GetCommandLine() const override;
    void ReadConnection(const TDacConnection& connection) override;
    void WriteConnection(TDacConnection& connection) const override;
    std::string GetDBType() const override { return "Access"; }
    std::string GetDatabase() const override { return Database; }

    // "dvAccdb" for an .accdb file (any letter case), else "dvAuto".
    static std::string DriverVersionOf(const std::string& file);
};

} // namespace velmora
