#pragma once
#include "db/DBHelper.h"

namespace velmora {

// Access dialect: bracketed names, "select top n".
class TAccessDBHelper : public TDBHelper {
public:
    // "[" + name + "]"; a name that already holds "[" is left as it is.
    std::string QuoteName(const std::string& name) const override;
    bool UsesStringToDate() const override { return false; }
    // "select top n" + the text after the first "select".
    std::string LimitRows(const std::string& sql, int n) const override;
    std::string GetBlobTypeName() const override { return "OLE Object"; }
    std::string GetClobTypeName() const override { return "Memo"; }
};

} // namespace velmora
