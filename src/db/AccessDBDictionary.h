#pragma once
// The dictionary of an Access file: its user tables, its saved select queries
// as views, and a primary key taken from the file's primary index or else
// from a column named "id".
#include "db/DBDictionary.h"

namespace velmora {

class TAccessDBDictionary : public TDacDBDictionary {
public:
    using TDacDBDictionary::TDacDBDictionary;

    // The "SpecialColumns" rows (the primary index) name every column of the
    // key; a table without them takes a column named "id" as its key.
    void GetConstraints(const std::string& schema, const std::string& table, TTableInfo& info) override;
    std::vector<std::string> GetSchemas() override { return {}; }
    std::string GetDefaultSchema() override { return {}; }
    // User tables without the "MSys" ones Access keeps for itself (some are
    // left behind without their system flag).
    std::vector<std::string> GetTables(const std::string& schema) override;
};

} // namespace velmora
