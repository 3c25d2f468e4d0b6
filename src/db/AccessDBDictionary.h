#pragma once
// The dictionary of an Access file: its user tables, its saved select queries
// as views, and a primary key taken from a column named "id" or else from the
// file's primary index.
#include "db/DBDictionary.h"

namespace velmora {

class TAccessDBDictionary : public TDacDBDictionary {
public:
    using TDacDBDictionary::TDacDBDictionary;

    // A column named "id" is taken as the key; otherwise the "SpecialColumns"
    // rows name it.
    void GetConstraints(const std::string& schema, const std::string& table, TTableInfo& info) override;
    std::vector<std::string> GetSchemas() override { return {}; }
    std::string GetDefaultSchema() override { return {}; }
    // User tables without the "MSys" ones Access keeps for itself (some are
    // left behind without their system flag).
    std::vector<std::string> GetTables(const std::string& schema) override;
};

} // namespace velmora
