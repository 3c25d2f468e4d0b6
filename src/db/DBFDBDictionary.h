#pragma once
// The dictionary of a DBF folder: one table per DBF file, no schemas, no
// views; a column named "id" is taken as the key.
#include "db/DBDictionary.h"

namespace velmora {

class TDBFDBDictionary : public TDacDBDictionary {
public:
    using TDacDBDictionary::TDacDBDictionary;

    void GetConstraints(const std::string& schema, const std::string& table, TTableInfo& info) override;
    std::vector<std::string> GetSchemas() override { return {}; }
    std::string GetDefaultSchema() override { return {}; }
    std::vector<std::string> GetViews(const std::string&) override { return {}; }
    // The first column named "id" (any case), or nothing.
    std::vector<std::string> GetUniqueIndexFields(const std::string& schema,
                                                  const std::string& table) override;

protected:
    std::string LogName() const override { return "TDBFDBDictionary"; }
    bool ReadsIndexes() const override { return false; }
};

} // namespace velmora
