#pragma once
// Stand-ins for the Access and DBF providers: they check that the file or
// folder exists, remember what the connection handed them, and run SQL in an
// in-memory SQLite database.
#include "core/RttiUtil.h"
#include "dac/DacProvider.h"
#include "dac/DacTypes.h"

#include <filesystem>
#include <string>

namespace velmora::test {

inline TDacConnectParams& LastConnectParams() {
    static TDacConnectParams params;
    return params;
}

template <bool Folder> class TFakeConnection : public TDacProviderConnection {
public:
    void Connect(const TDacConnectParams& params) override {
        LastConnectParams() = params;
        std::error_code ec;
        bool ok = Folder ? std::filesystem::is_directory(params.Database, ec)
                         : std::filesystem::is_regular_file(params.Database, ec);
        if (!ok) throw EDacError("Cannot open \"" + params.Database + "\"");
        FSqlite.Open(":memory:");
    }
};

class TFakeAccessProvider : public TDacProvider {
public:
    std::string GetProviderName() const override { return "Access"; }
    std::unique_ptr<TDacProviderConnection> CreateConnection() override {
        return std::make_unique<TFakeConnection<false>>();
    }
};

class TFakeDBFProvider : public TDacProvider {
public:
    std::string GetProviderName() const override { return "DBF"; }
    std::unique_ptr<TDacProviderConnection> CreateConnection() override {
        return std::make_unique<TFakeConnection<true>>();
    }
};

// Registered under the provider class names the logon creates.
inline void RegisterFakeProviders() {
    TRttiUtil::RegisterType<TFakeAccessProvider>("AccessDacProvider.TAccessDacProvider");
    TRttiUtil::RegisterType<TFakeDBFProvider>("DBFDacProvider.TDBFDacProvider");
}

} // namespace velmora::test
