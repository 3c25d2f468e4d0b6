#pragma once
// The tables and views of one side, one a line, for scripts and for people
// deciding what to convert: name, kind ("table" or "view"), rows, columns,
// separated by tabs.
//
//   std::cout << ListTables(*factory->DictionaryAs<TDBDictionary>(), factory->GetConnection());
#include <string>

namespace velmora {

class TDBDictionary;
class TDacConnection;

// A row count that cannot be read (a view that fails) shows as "?".
std::string ListTables(TDBDictionary& dictionary, TDacConnection* connection);

} // namespace velmora
