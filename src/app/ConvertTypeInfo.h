#pragma once
#include "core/ConvertKinds.h"

#include <optional>
#include <string>

namespace velmora {

// The four texts that name a conversion kind, and the kind predicates the
// factories choose classes by. The session's option object for the kind
// carries one of these.
struct TConvertTypeInfo {
    std::string ConvertType;
    std::string SourceType;
    std::string DestType;
    std::string SourceStoreType;

    // Source and destination types split from the kind name at "To".
    static TConvertTypeInfo FromConvertType(const std::string& convertType);
    // The kind stored in a session file: the section named by the first of
    // "[load]", "[unload]", "[import]", "[export]", "[convert]" found in the
    // lower-cased text; nothing when none is there or a side type is empty.
    static std::optional<TConvertTypeInfo> FromSessionFile(const std::string& fileName);

    // ShapeOf the side types; none for a single source into a set.
    std::optional<TConvertShape> Shape() const { return ShapeOf(SourceType, DestType); }
    bool Is1To1() const { return Shape() == cs1To1; }
    bool IsNTo1() const { return Shape() == csNTo1; }
    bool IsNToN() const { return Shape() == csNToN; }
    // "ConvertType: %s, SourceType: %s, DestType: %s, SourceStoreType: %s"
    std::string DescribeTypes() const;
};

// Text before the first "Set" ("TableSet" -> "Table").
std::string ItemTypeOf(const std::string& setType);

} // namespace velmora
