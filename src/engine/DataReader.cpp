#include "engine/DataReader.h"

#include <algorithm>

namespace velmora {

long long TPartRowDataReader::GetRecordCount() const {
    long long inner = Inner()->GetRecordCount();
    if (inner < 0) return -1;
    long long n = inner + 1 - FStartRow;
    if (FMaxRows >= 0) n = std::min<long long>(n, FMaxRows);
    return std::max<long long>(n, 0);
}

} // namespace velmora
