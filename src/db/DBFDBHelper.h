#pragma once
#include "db/DBHelper.h"

namespace velmora {

// DBF dialect: names are never quoted, statements are never limited;
// deleted records stay in the file until PACK.
class TDBFDBHelper : public TDBHelper {
public:
    bool UsesStringToDate() const override { return false; }
    std::string GetBlobTypeName() const override { return "General"; }
    std::string GetClobTypeName() const override { return "Memo"; }
    std::string GetPackSql(const std::string& qualifiedTable) const override {
        return "PACK " + qualifiedTable;
    }
};

} // namespace velmora
