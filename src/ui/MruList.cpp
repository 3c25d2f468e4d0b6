/*
 * Keeps a recent-file list in the settings store, one value per position. Add reads the whole list
 * through Items, reorders it and writes every position back.
 */
#include "ui/MruList.h"

#include "platform/RegistryStore.h"

#include <algorithm>

namespace velmora {

std::vector<std::string> TMruList::Items() const {
    TRegistryStore store;
    std::vector<std::string> items;
    for (size_t i = 0; i < MaxItems; ++i) {
        auto v = store.ReadString(FKey, std::to_string(i));
        // A missing value ends the list. An empty value is skipped, but reading goes on at the
        // next position.
        if (!v) break;
        if (!v->empty()) items.push_back(*v);
    }
    return items;
}

void TMruList::Add(const std::string& file) {
    std::vector<std::string> items = Items();
    // Removing the file first keeps it from being listed twice. For example, adding "b" to [a, b,
    // c] gives [b, a, c].
    std::erase(items, file);
    items.insert(items.begin(), file);
    if (items.size() > MaxItems) items.resize(MaxItems);
    TRegistryStore store;
    for (size_t i = 0; i < items.size(); ++i)
        store.WriteString(FKey, std::to_string(i), items[i]);
}

} // namespace velmora
