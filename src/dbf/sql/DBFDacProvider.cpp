/*
 * Creates DBF connections and gives the provider-specific options a new connection starts with,
 * all set as text values.
 */
#include "dbf/sql/DBFDacProvider.h"

#include "dbf/sql/DBFConnection.h"
#include "dbf/table/DBFFlavourCatalogue.h"

namespace velmora {

std::unique_ptr<TDacProviderConnection> TDBFDacProvider::CreateConnection() {
    // Each call returns a new connection, owned by the caller.
    return std::make_unique<TDBFConnection>();
}

TDacOptions TDBFDacProvider::DefaultSpecificOptions() const {
    TDacOptions o;
    o.SetValue("Direct", "False");
    o.SetValue("DBFFormat", std::string(kDefaultDBFFormatName));
    o.SetValue("UseUnicode", "False");
    // Left empty, a connection's code page is 0, which means the process setting is used.
    o.SetValue("CodePage", "");
    o.SetValue("CollatingSequence", "");
    o.SetValue("ColumnWiseBinding", "False");
    o.SetValue("ConnectionTimeout", "15");
    return o;
}

} // namespace velmora
