#pragma once
// How the option classes reach the application's objects: the session object
// factory that creates them by kind, and the source and destination sides
// (database object factory, convert object factory, logon, SQL helper).
//
//   auto opts = SessionFactory().NewSourceOptions<TSourceOptions>("Table");
//   std::string db = DatabaseNameOf(TSide::Source);   // "" before a logon
#include <memory>
#include <string>

namespace velmora {

class TConvertSessionObjectFactory;
class TDBConvertObjectFactory;
class TDBHelper;
class TDBObjectFactory;

enum class TSide { Source, Dest };

// The application's session object factory; raises when there is none.
TConvertSessionObjectFactory& SessionFactory();
// The side's factories; null when the application has none.
TDBObjectFactory* DBFactoryOf(TSide side);
TDBConvertObjectFactory* ConvertFactoryOf(TSide side);
// The side's convert object factory; raises when there is none.
TDBConvertObjectFactory& RequireConvertFactory(TSide side);
// The database (file or folder) the side's logon names; "" when unknown.
std::string DatabaseNameOf(TSide side);
// Where the side's data lies, for messages: the folder "..." (dBaseIV) of a
// DBF destination, the database "..." otherwise.
std::string DatabasePlaceOf(TSide side);
// The SQL helper of the side's database type; raises when the side is unknown.
std::unique_ptr<TDBHelper> NewHelperOf(TSide side);

} // namespace velmora
