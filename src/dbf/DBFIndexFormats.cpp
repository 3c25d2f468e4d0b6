/*
 * Registers one factory for each of the two index formats, MDX and CDX. Each factory builds that
 * format's index file from a parent table, a file name, a tag list and a new-or-existing flag, and
 * returns it as the common index-file type.
 */
#include "dbf/CDXFile.h"
#include "dbf/DBFIndexFile.h"
#include "dbf/MDXFile.h"

namespace velmora {

void RegisterDBFIndexFormats() {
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
