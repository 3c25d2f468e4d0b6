#pragma once
#include "db/DBHelper.h"

namespace velmora {

// DBF dialect: names are never quoted, statements are never limited.
class TDBFDBHelper : public TDBHelper {
public:
    bool UsesStringToDate() const override { return false; }
    std::string GetBlobTypeName() const override { return "General"; }
    std::string GetClobTypeName() const override { return "Memo"; }
};

} // namespace velmora
