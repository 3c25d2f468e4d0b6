/*
 * Supplies the MDX and CDX factories to the registry; FindDBFIndexClass runs this once, before its
 * first lookup.
 */
#include "dbf/index/CDXFile.h"
#include "dbf/index/DBFIndexFile.h"
#include "dbf/index/MDXFile.h"

namespace velmora {

void RegisterDBFIndexFormats() {
    // Each lambda builds its format's class from the caller's arguments and returns it as the base
    // type; nothing here registers NDX or NTX.
    RegisterDBFIndexClass(itMDX, [](TDBFDBase* parent, const std::string& fileName,
                                    const std::vector<TIndexFieldValue>& fields, bool isNew) {
        return std::unique_ptr<TDBFIndexFile>(new TMDXFile(parent, fileName, fields, isNew));
    });
    RegisterDBFIndexClass(itCDX, [](TDBFDBase* parent, const std::string& fileName,
                                    const std::vector<TIndexFieldValue>& fields, bool isNew) {
        return std::unique_ptr<TDBFIndexFile>(new TCDXFile(parent, fileName, fields, isNew));
    });
}

} // namespace velmora
