#pragma once
// Builds CREATE TABLE text for an Access file (the create-table dialog on the
// Access side). The Access provider here reads files only, so running the
// statements fails with its message; the text itself is complete.
#include "db/TableCreator.h"

namespace velmora {

class TAccessTableCreator : public TTableCreator {
public:
    TAccessTableCreator();

    std::unique_ptr<TDBHelper> CreateDBHelper() const override;
    // "Date/Time" -> "DateTime", "AutoNumber" -> "Counter", "Yes/No" -> "YESNO",
    // "OLE Object" -> "LONGBINARY"; other types unchanged.
    std::string FormatType(const std::string& type) const override;
    std::string GetDefaultClause() const override { return {}; }
    std::string GetAutoIncrementClause() const override { return {}; }
    int MaxFieldNameLength() const override { return 64; }
    void FillDataTypes() override;
    void FillLobTypes() override { FLobTypes = {"OLE Object", "Memo"}; }
    bool SupportsDefaultValue() const override { return false; }
};

} // namespace velmora
