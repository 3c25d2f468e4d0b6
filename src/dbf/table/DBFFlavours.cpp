// What dBase IV and V, FoxPro 2 and HiPer-Six do beyond their catalogue rows
// (DBFFlavourCatalogue.h): key flags in the descriptors, the dBase V binary
// types, HiPer-Six memo references.
#include "dbf/table/DBFDBase.h"

#include "dbf/io/DBFError.h"
#include "platform/ByteOrder.h"

#include <cstring>

namespace velmora {

// ---------------------------------------------------------------- dBase IV / V

void TDBFDBaseIV::SetFieldIndexFlag(uint8_t* desc, const TConstraintInfo& constraint) {
    // Byte 31 of the descriptor is the key flag: 1 only for a primary-key constraint, 0 for any
    // other.
    desc[31] = constraint.ConstraintType == ctPrimaryKey ? 1 : 0;
}

int TDBFDBaseV::GetFieldDbfType(int fieldNo) const {
    // 'B' and 'G' are read as blobs and 'O' as a double; every other type gets the dBase class's
    // mapping.
    switch (FFieldInfo[fieldNo].Type) {
    case 'B':
    case 'G':
        return dbfBlob;
    case 'O':
        return dbfDouble;
    default:
        return TDBFDBase::GetFieldDbfType(fieldNo);
    }
}

// ---------------------------------------------------------------- HiPer-Six

void TDBFHiPerSix::WriteMemoReference(int fieldNo, int64_t block, int64_t size) {
    DBF_ASSERT(FFieldInfo[fieldNo].Length == 10, "Memo field size in HiPerSix must be 10");
    uint8_t* p = FieldPtr(fieldNo);
    // Only a positive size and block make a reference; otherwise ten blanks mark the field empty.
    if (size > 0 && block > 0) {
        // Layout: 16-bit marker 1, then size at offset 2, then block at offset 6, all
        // little-endian; block 9 with 300 bytes gives 01 00 2C 01 00 00 09 00 00 00.
        PutLE16(p, 1);
        PutLE32(p + 2, static_cast<uint32_t>(size));
        PutLE32(p + 6, static_cast<uint32_t>(block));
    } else {
        std::memset(p, ' ', 10);
    }
}

TDBFDBase::TMemoRef TDBFHiPerSix::MemoReferenceIn(const uint8_t* record, int fieldNo) const {
    const uint8_t* p = record + FOffsetsAt(fieldNo);
    if (FFieldInfo[fieldNo].Length != 10 || GetLE16(p) != 1) return {};
    // Read as signed, so a block above 0x7FFFFFFF turns negative and comes back as 0.
    int32_t block = static_cast<int32_t>(GetLE32(p + 6));
    return {block > 0 ? block : 0, static_cast<int64_t>(GetLE32(p + 2))};
}

bool TDBFHiPerSix::GetFieldNull(int fieldNo) {
    CheckFieldNo(fieldNo);
    // A memo with no valid reference has block 0, so it reads as null.
    if (FFieldInfo[fieldNo].Type == 'M') return ReadMemoReference(fieldNo).Block <= 0;
    return TDBFDBase::GetFieldNull(fieldNo);
}

TVirtualValue TDBFHiPerSix::GetFieldValue(int fieldNo) {
    return TDBFDBase::GetFieldValue(fieldNo);
}

} // namespace velmora
