#pragma once
// The data-access provider "DBF": a folder of DBF files as a database.
#include "dac/DacProvider.h"

namespace velmora {

class TDBFDacProvider : public TDacProvider {
public:
    std::string GetProviderName() const override { return "DBF"; }
    std::unique_ptr<TDacProviderConnection> CreateConnection() override;
    bool IsServerSupported() const override { return false; }
    bool IsDatabaseSupported() const override { return true; }
    bool IsPortSupported() const override { return false; }
    bool IsInOutParamSupported() const override { return false; }
    bool IsPoolingSupported() const override { return false; }
    // The connect dialog keeps a history of folders and shows no server field.
    bool UsesDatabaseHistory() const { return true; }
    bool HasServerField() const { return false; }
    // "Direct", "DBFFormat", "UseUnicode", "CollatingSequence",
    // "ColumnWiseBinding", "ConnectionTimeout" with their defaults.
    TDacOptions DefaultSpecificOptions() const override;
};

} // namespace velmora
