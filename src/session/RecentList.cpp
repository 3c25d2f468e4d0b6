/*
 * Keeps a most-recently-used list as numbered string values under FKey in the registry store.
 * Items reads the values, Add and Remove change the list in memory, and Store rewrites the
 * numbered values.
 */
#include "session/RecentList.h"

#include "platform/RegistryStore.h"

#include <algorithm>

namespace velmora {

std::string TRecentList::SessionListKey(const std::string& subKey) {
    return "Software\\Corvanta\\Velmora\\" + subKey;
}

std::vector<std::string> TRecentList::Items() const {
    std::vector<std::string> items;
    // Without a key the list reads as empty.
    if (FKey.empty()) return items;
    TRegistryStore store;
    // Values are read from "1" upward until the first missing one; empty values are skipped
    // without ending the scan.
    for (size_t i = 1;; ++i) {
        auto v = store.ReadString(FKey, std::to_string(i));
        if (!v) break;
        if (!v->empty()) items.push_back(*v);
    }
    return items;
}

void TRecentList::Add(const std::string& fileName) {
    if (FKey.empty() || fileName.empty()) return;
    std::vector<std::string> items = Items();
    // The name is removed before it is inserted at the front, so it never appears twice; the match
    // is exact, so names that differ only in case stay separate.
    items.erase(std::remove(items.begin(), items.end(), fileName), items.end());
    items.insert(items.begin(), fileName);
    // With FMaxCount 10 and ten stored names, adding a new name drops the oldest one.
    if (items.size() > FMaxCount) items.resize(FMaxCount);
    Store(items);
}

void TRecentList::Remove(const std::string& fileName) {
    if (FKey.empty()) return;
    std::vector<std::string> items = Items();
    items.erase(std::remove(items.begin(), items.end(), fileName), items.end());
    Store(items);
}

void TRecentList::Store(const std::vector<std::string>& items) const {
    TRegistryStore store;
    // Only the list's own numbered values go; anything else under the key stays.
    for (const std::string& name : store.GetValueNames(FKey))
        if (!name.empty() &&
            std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            store.DeleteValue(FKey, name);
    // Numbering restarts at "1" after the old numbered values are deleted, so no stale entry stays
    // past the new end.
    for (size_t i = 0; i < items.size(); ++i)
        store.WriteString(FKey, std::to_string(i + 1), items[i]);
}

} // namespace velmora
