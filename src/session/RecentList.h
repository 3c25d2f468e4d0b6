#pragma once
// A most-recently-used list of file names kept in the settings store under
// one key: values "1", "2", ... hold the names, most recent first.
//
//   TRecentList recent = TRecentList::OfKind(*FindConvertKind("TableToTable"));
//   recent.Add("/home/u/Documents/Velmora/orders.uld");
//   recent.Items();   // {"/home/u/.../orders.uld", ...}
#include "core/ConvertKinds.h"
#include "core/Object.h"

#include <string>
#include <vector>

namespace velmora {

class TRecentList : public TObject {
public:
    static constexpr size_t DefaultMaxCount = 10;

    explicit TRecentList(std::string key = {}, size_t maxCount = DefaultMaxCount)
        : FKey(std::move(key)), FMaxCount(maxCount) {}

    // The session files of one conversion kind, under the program's key:
    // "Software\Corvanta\Velmora\" + the kind's sub-key.
    static TRecentList OfKind(const TConvertKind& kind) {
        return TRecentList(SessionListKey(kind.RecentKey));
    }
    static std::string SessionListKey(const std::string& subKey);

    const std::string& Key() const { return FKey; }
    void SetKey(const std::string& key) { FKey = key; }
    // Moves the name to the front (adding it when new) and drops the oldest
    // beyond the maximum. Nothing happens without a key.
    void Add(const std::string& fileName);
    void Remove(const std::string& fileName);
    std::vector<std::string> Items() const;

private:
    void Store(const std::vector<std::string>& items) const;

    std::string FKey;
    size_t FMaxCount;
};

} // namespace velmora
