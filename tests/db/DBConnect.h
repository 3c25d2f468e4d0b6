#pragma once
// A connected data-access connection for tests on real files and folders.
#include "dac/DacConnection.h"

#include <memory>
#include <string>

namespace velmora::test {

// `format` is the "DBFFormat" of a DBF folder ("" for none).
inline std::unique_ptr<TDacConnection> ConnectTo(const std::string& provider, const std::string& database,
                                                 const std::string& format = "") {
    auto c = std::make_unique<TDacConnection>();
    c->SetProviderName(provider);
    c->SetDatabase(database);
    if (!format.empty()) c->SpecificOptions().SetValue("DBFFormat", format);
    c->Connect();
    return c;
}

} // namespace velmora::test
