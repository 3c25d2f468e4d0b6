#pragma once
#include "db/DBLogonOption.h"
#include "dbf/table/DBFFlavourCatalogue.h"

namespace velmora {

// Logon settings of a DBF destination folder (Database).
class TDBFDBLogonOption : public TDBLogonOption {
public:
    std::string DBFFormat{kDefaultDBFFormatName}; // a flavour's EnumName: "df" + its ShortName

    bool Validate() override;
    void LoadFromRegistry(const std::string& entryName) override;
    void SaveToRegistry(const std::string& entryName) const override;
    void LoadFromIni(const TCustomIniFile& ini, const std::string& section) override;
    void SaveToIni(TCustomIniFile& ini, const std::string& section) const override;
    // dbf_* pairs only; a missing dbf_format leaves the format empty.
    void LoadFromParams(const TParamList& params) override;
    std::string GetCommandLine() const override;
    void ReadConnection(const TDacConnection& connection) override;
    // The connection always runs in direct mode ("Direct" = "True").
    void WriteConnection(TDacConnection& connection) const override;
    std::string GetDBType() const override { return "DBF"; }
};

} // namespace velmora
