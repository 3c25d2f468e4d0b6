#pragma once
#include "db/DBLogonOption.h"

namespace velmora {

// Logon settings of an Access file; Database is the full path of the .mdb
// or .accdb file.
class TAccessDBLogonOption : public TDBLogonOption {
public:
    bool Validate() override;
    // access_* pairs; "username", "password" and "database" stand in for
    // their prefixed names when those are absent or blank.
    void LoadFromParams(const TParamList& params) override;
    std::string GetCommandLine() const override;
    void WriteConnection(TDacConnection& connection) const override;
    std::string GetDBType() const override { return "Access"; }

    // "dvAccdb" for an .accdb file (any letter case), else "dvAuto".
    static std::string DriverVersionOf(const std::string& file);
};

} // namespace velmora
