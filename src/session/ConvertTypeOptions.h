#pragma once
// TConvertTypeOptions: the conversion kind of a session (a ConvertType of the
// catalogue in core/ConvertKinds.h) with its source and destination types,
// kept under the keys "ConvertType", "SourceType", "DestType" and
// "SourceStoreType".
//
//   auto kind = TConvertTypeOptions::CreateFromConvertType("TableSetToTable");
//   kind->IsNTo1();                       // true
//   auto typed = TConvertTypeOptions::CreateFromSessionFile("a.uls"); // null when untyped
#include "app/ConvertTypeInfo.h"
#include "session/DataConvertModel.h"

#include <memory>

namespace velmora {

class TConvertTypeOptions : public TDataConvertModel {
public:
    TConvertTypeOptions() = default;
    // The four texts from the factory's arguments ("ConvertType", ...).
    explicit TConvertTypeOptions(const TClassArgs& args);
    explicit TConvertTypeOptions(const TConvertTypeInfo& info);

    std::string ConvertType;
    std::string SourceType;
    std::string DestType;
    std::string SourceStoreType;

    void SaveToFile(const std::string& fileName, const std::string& section) override;
    void LoadFromFile(const std::string& fileName, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;

    // Source and destination types split from the name at "To".
    static std::unique_ptr<TConvertTypeOptions> CreateFromConvertType(const std::string& name);
    // Typed by the first known section header of the file; null when none is
    // there or a side type is empty.
    static std::unique_ptr<TConvertTypeOptions> CreateFromSessionFile(const std::string& fileName);
    // Same four texts; an empty side type is split from ConvertType.
    std::unique_ptr<TConvertTypeOptions> Copy() const;

    TConvertTypeInfo Info() const;
    bool Is1To1() const { return Info().Is1To1(); }
    bool IsNTo1() const { return Info().IsNTo1(); }
    bool IsNToN() const { return Info().IsNToN(); }
    std::string DescribeTypes() const { return Info().DescribeTypes(); }

    // "tables" for "TableSet", "files" for anything else.
    static std::string ItemsWordOf(const std::string& sourceType);
};

} // namespace velmora
