#pragma once
// Checked readers of the session values that decide what a run does: row
// counts and load types. A value that would make the run do something other
// than it says is refused when the session loads, naming the key.
//
//   long long skip = ReadRowCount(keys, "SkipRows"); // 0 when missing or no number
//   std::string type = ReadLoadType(keys, TableLoadTypeNumbers()); // "" when missing
#include "session/DataConvertModel.h"

#include <string>
#include <vector>

namespace velmora {

// The largest row count a session holds (the row window takes any count up
// to it: a table has fewer rows than that).
constexpr long long kMaxRowCount = 9223372036854775807LL;

// A row count: 0 when the key is missing or its value is no number; a
// number below 0 or above kMaxRowCount raises, naming the key.
long long ReadRowCount(const TSessionKeys& keys, const std::string& key);

// The load types in the order of their numbers in the 1-to-1 and N-to-1
// kinds (0 Append, 1 Replace, 2 Update, 3 Upsert), and in the N-to-N kind's
// older files (0 Replace, 1 Append).
const std::vector<std::string>& TableLoadTypeNumbers();
const std::vector<std::string>& BatchLoadTypeNumbers();

// "LoadType": one of the names Append, Replace, Update and Upsert in any
// case, given back as written here, or a number of `numbers`; "" when the key
// is missing or empty. Anything else raises, naming the key.
std::string ReadLoadType(const TSessionKeys& keys, const std::vector<std::string>& numbers);

} // namespace velmora
