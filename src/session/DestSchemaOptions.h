#pragma once
// The schema and table of a destination:
//   TDestSchemaOptions: "DestSchema" (legacy "Schema").
//   TDestTableOptions: "DestTable" (legacy "Table"), "LoadType" (written as
//     0 Append, 1 Replace, 2 Update, 3 Upsert; read as those numbers or the
//     names, anything else refused), "UpdateKey" (written for Update and
//     Upsert only), "SaveToSqlFile", "SqlToSqlEncoding".
#include "session/DataConvertModel.h"

namespace velmora {

class TDestSchemaOptions : public TDataConvertModel {
public:
    // The schema starts as the destination dictionary's default schema.
    TDestSchemaOptions();
    explicit TDestSchemaOptions(const TClassArgs&) : TDestSchemaOptions() {}

    std::string Schema;

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;
};

class TDestTableOptions : public TDataConvertModel {
public:
    TDestTableOptions() = default;
    explicit TDestTableOptions(const TClassArgs&) {}

    std::string Schema; // copy of the schema options'
    std::string TableName;
    std::string LoadType;
    std::string UpdateKey;
    std::string SqlFileName;
    std::string SqlFileEncoding;

    // An empty load type is first set to "Replace".
    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;

    // "Update" or "Upsert" (any case).
    bool UsesUpdateKey() const;
};

} // namespace velmora
