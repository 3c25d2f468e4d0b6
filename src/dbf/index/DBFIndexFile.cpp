/*
 * Looks up tags by name, ignoring case, and keeps one map from index file type to factory for the
 * whole program. FindDBFIndexClass fills that map once, through RegisterDBFIndexFormats, before
 * its first lookup. SalvageIndexTags opens an existing file through the factory it finds, reads
 * the tag definitions that remain, and returns an empty list on any EDBFError.
 */
#include "dbf/index/DBFIndexFile.h"

#include "core/TextUtils.h"

#include <map>
#include <mutex>

namespace velmora {

int TDBFIndexFile::GetIndexNo(const std::string& name) const {
    for (int i = 0; i < GetIndexCount(); ++i)
        if (SameText(GetIndexName(i), name)) return i;
    return -1;
}

// A function-local static, so the map exists before the first registration, whatever order static
// objects start in.
static std::map<TIndexFileType, TDBFIndexClass>& IndexClasses() {
    static std::map<TIndexFileType, TDBFIndexClass> classes;
    return classes;
}

void RegisterDBFIndexClass(TIndexFileType type, TDBFIndexClass factory) {
    IndexClasses()[type] = std::move(factory);
}

const TDBFIndexClass* FindDBFIndexClass(TIndexFileType type) {
    static std::once_flag registered;
    std::call_once(registered, [] { RegisterDBFIndexFormats(); });
    auto& classes = IndexClasses();
    auto it = classes.find(type);
    return it == classes.end() ? nullptr : &it->second;
}

std::vector<TIndexFieldValue> SalvageIndexTags(TIndexFileType type, const std::string& fileName,
                                               TDBFDBase& table) {
    const TDBFIndexClass* cls = FindDBFIndexClass(type);
    if (!cls) return {};
    try {
        // isNew false with no fields opens the existing file; the temporary object is destroyed as
        // soon as TagDefinitions returns.
        return (*cls)(&table, fileName, {}, false)->TagDefinitions();
    } catch (const EDBFError&) {
        return {};
    }
}

} // namespace velmora
