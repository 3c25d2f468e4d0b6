#pragma once
// Metadata of a direct-mode DBF connection: tables, columns, index tags.
#include "dac/DacMetaTable.h"

#include <string>

namespace velmora {

class TVirtualConnection;

class TDBFMetaData {
public:
    explicit TDBFMetaData(TVirtualConnection& connection) : FConnection(connection) {}
    // "MetaDataKinds", "Restrictions", "Tables", "Columns", "Indexes",
    // "IndexColumns"; any other kind fails with "Unsupported metadata kind".
    TDacMetaTable GetMetaData(const std::string& kind, const TDacOptions& restrictions);

private:
    TVirtualConnection& FConnection;
};

} // namespace velmora
