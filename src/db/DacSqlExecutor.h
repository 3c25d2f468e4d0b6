#pragma once
#include "core/RttiUtil.h"
#include "db/SqlExecutor.h"

#include <memory>

namespace velmora {

class TDacConnection;
class TDacScript;

// Runs a text of one or more statements as a data-access script on a
// connection; the first failing statement stops the script and raises.
class TDacSqlExecutor : public TSqlExecutor {
public:
    TDacSqlExecutor();
    // The connection comes as the Subject (the factories create it by name).
    explicit TDacSqlExecutor(const TClassArgs& args);
    ~TDacSqlExecutor() override;

    void SetConnection(TDacConnection* connection);
    TDacConnection* Connection() const { return FConnection; }
    bool Execute(const std::string& sql) override;

private:
    std::unique_ptr<TDacScript> FScript;
    TDacConnection* FConnection = nullptr;
    bool FSuccess = false;
};

} // namespace velmora
