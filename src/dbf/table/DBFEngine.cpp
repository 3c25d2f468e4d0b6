// The engine entry points of DBFEngine.h.
#include "dbf/table/DBFDBase.h"

#include "dbf/io/DBFError.h"
#include "dbf/io/DBFFile.h"
#include "dbf/table/DBFEngine.h"
#include "dbf/table/DBFTableUtil.h"

namespace velmora {

// ---------------------------------------------------------------- engine entry points

std::string DBFTablePath(const std::string& database, const std::string& tableName) {
    std::string path = database;
    if (!path.empty() && path.back() != '/') path += '/';
    path += tableName;
    size_t slash = tableName.find_last_of('/');
    size_t dot = tableName.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) path += ".DBF";
    return path;
}

std::unique_ptr<TDBFDBase> NewDBFTable(TDBFFormat format, const std::string& database,
                                       const std::string& tableName) {
    switch (DBFFlavour(format).TableClass) {
    case tcDBase:
        return std::make_unique<TDBFDBase>(format, database, tableName);
    case tcDBaseV:
        return std::make_unique<TDBFDBaseV>(format, database, tableName);
    case tcDBaseVII:
        return std::make_unique<TDBFDBaseVII>(format, database, tableName);
    case tcFoxPro:
        return std::make_unique<TDBFFoxPro>(format, database, tableName);
    case tcVisualFoxPro:
        return std::make_unique<TDBFVisualFoxPro>(format, database, tableName);
    case tcHiPerSix:
        return std::make_unique<TDBFHiPerSix>(format, database, tableName);
    }
    DbfRaise("Unknown table class %d", static_cast<int>(DBFFlavour(format).TableClass));
}

TDBFFormat DetectDBFFormat(const std::string& fileName, TDBFFormat fallback) {
    if (!DbfFileExists(fileName)) {
        DBFFlavour(fallback); // rejects values outside the enumeration
        return fallback;
    }
    TDBFFileStream f;
    f.Open(fileName);
    uint8_t head[32];
    size_t n = f.ReadAt(0, head, 32);
    if (n < 32)
        DbfRaise("Error: FileStream.Size %d, readed %d", static_cast<int>(f.Size()), static_cast<int>(n));
    uint8_t b = head[0];
    if (std::optional<TDBFFormat> byVersion = DBFFormatOfVersion(b)) return *byVersion;
    // dBase IV and V tables without memo share 0x03 with dBase III; only they
    // carry a production index, and reading one as dBase III would leave the
    // index behind on every change.
    // FoxPro 2 and HiPer-Six tables without memo are 0x03 too; a FoxPro 2
    // production index is the CDX file. A table whose index flag is down (a
    // load killed before its tags were built) still has the file beside it.
    const std::string cdxExt(DBFFlavour(dfFoxPro2).IndexExt), mdxExt(DBFFlavour(dfdBaseIV).IndexExt);
    const bool cdx = DbfFileExists(CompanionFile(fileName, cdxExt));
    const bool mdx = DbfFileExists(CompanionFile(fileName, mdxExt));
    if ((head[28] & 0x01) || mdx || cdx) return cdx && !mdx ? dfFoxPro2 : dfdBaseIV;
    // 0x00: a FoxPro table without memo as some libraries write it.
    if (b != 0x03 && b != 0x00) return dfdBaseIII; // 0x83: dBase III with its own memo format
    // Without memo they read alike: a connection of those flavours keeps its
    // own (so that CREATE INDEX gives the table an index file), and Float
    // columns, which dBase III does not have, make it dBase IV.
    if (fallback == dfdBaseIV || fallback == dfdBaseV || fallback == dfFoxPro2 || fallback == dfHiPerSix)
        return fallback;
    int dataOffset = head[8] | head[9] << 8;
    uint8_t desc[32];
    for (int64_t pos = 32; pos + 32 <= dataOffset && f.ReadAt(pos, desc, 32) == 32 && desc[0] != 0x0D;
         pos += 32)
        if (desc[11] == 'F') return dfdBaseIV;
    return dfdBaseIII;
}

std::unique_ptr<TDBFDBase> OpenDBFTable(const std::string& database, const std::string& tableName) {
    std::string path = DBFTablePath(database, tableName);
    if (!DbfFileExists(path)) DbfRaise("Cannot open %s", path.c_str());
    auto table = NewDBFTable(DetectDBFFormat(path, kDefaultDBFFormat), database, tableName);
    table->Open();
    return table;
}

} // namespace velmora
