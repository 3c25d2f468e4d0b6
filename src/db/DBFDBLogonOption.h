#pragma once
#include "db/DBLogonOption.h"
#include "dbf/table/DBFFlavourCatalogue.h"

namespace velmora {

// Logon settings of a DBF destination folder (Database).
//
// CodePage is the code page of the folder's text ("1251", "UTF-8"; empty:
// VELMORA_DBF_CODEPAGE, then config.ini, then 1252). It is kept under the key
// "CodePage" in the recent-logon list and in a session file's logon section,
// and given as dbf_codepage on a command line, where it wins over a session
// file's section.
class TDBFDBLogonOption : public TDBLogonOption {
public:
    std::string DBFFormat{kDefaultDBFFormatName}; // a flavour's EnumName: "df" + its ShortName
    std::string CodePage;

    bool Validate() override;
    void LoadFromRegistry(const std::string& entryName) override;
    void SaveToRegistry(const std::string& entryName) const override;
    void LoadFromIni(const TCustomIniFile& ini, const std::string& section) override;
    void SaveToIni(TCustomIniFile& ini, const std::string& section) const override;
    // dbf_* pairs only; a missing dbf_format leaves the format empty.
    void LoadFromParams(const TParamList& params) override;
    // dbf_codepage, when given.
    void OverrideFromParams(const TParamList& params) override;
    std::string GetCommandLine() const override;
    void ReadConnection(const TDacConnection& connection) override;
    // The connection always runs in direct mode ("Direct" = "True").
    void WriteConnection(TDacConnection& connection) const override;
    std::string GetDBType() const override { return "DBF"; }
};

} // namespace velmora
