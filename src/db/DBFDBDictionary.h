#pragma once
// The dictionary of a DBF folder: one table per DBF file, no schemas, no
// views. A table's keys are what its production index file holds: the
// columns of its unique tags and of its "PK..." tags; a table without an
// index file has none. (The guess that a column named "id" is the key is for
// sources that report no key information; a DBF folder always does.)
#include "db/DBDictionary.h"

namespace velmora {

class TDBFDBDictionary : public TDacDBDictionary {
public:
    using TDacDBDictionary::TDacDBDictionary;

    // Columns with the DBF's own types ("Numeric(5,0)", "Memo"), the tags of
    // the production index and the keys they hold.
    std::unique_ptr<TTableInfo> GetTableInfo(const std::string& schema, const std::string& table) override;
    void GetConstraints(const std::string& schema, const std::string& table, TTableInfo& info) override;
    std::vector<std::string> GetSchemas() override { return {}; }
    std::string GetDefaultSchema() override { return {}; }
    std::vector<std::string> GetViews(const std::string&) override { return {}; }
    // The columns of the single-column key tags.
    std::vector<std::string> GetUniqueIndexFields(const std::string& schema,
                                                  const std::string& table) override;

protected:
    std::string LogName() const override { return "TDBFDBDictionary"; }
};

} // namespace velmora
