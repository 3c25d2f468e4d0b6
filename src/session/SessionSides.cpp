/*
 * Maps the source or destination side to the application's global factories, and derives the
 * side's database name and a description of where its data lies for messages. DBFactoryOf and
 * ConvertFactoryOf may return null. SessionFactory, RequireConvertFactory and NewHelperOf turn a
 * missing factory into an exception that names the side.
 */
#include "session/SessionSides.h"

#include "app/AppGlobals.h"
#include "app/ConvertSessionObjectFactory.h"
#include "app/DBConvertObjectFactory.h"
#include "app/DBObjectFactory.h"
#include "core/TextUtils.h"
#include "dac/DacConnection.h"
#include "db/DBHelper.h"
#include "db/DBLogonOption.h"
#include "platform/Exception.h"

namespace velmora {

namespace {

const char* SideName(TSide side) {
    // Any side other than Source reads as "destination".
    return side == TSide::Source ? "source" : "destination";
}

} // namespace

TConvertSessionObjectFactory& SessionFactory() {
    if (!AppGlobals().SessionObjectFactory) throw Exception("There is no session object factory.");
    return *AppGlobals().SessionObjectFactory;
}

TDBObjectFactory* DBFactoryOf(TSide side) {
    return side == TSide::Source ? AppGlobals().SourceDBObjectFactory : AppGlobals().DestDBObjectFactory;
}

TDBConvertObjectFactory* ConvertFactoryOf(TSide side) {
    return side == TSide::Source ? AppGlobals().SourceConvertObjectFactory
                                 : AppGlobals().DestConvertObjectFactory;
}

TDBConvertObjectFactory& RequireConvertFactory(TSide side) {
    TDBConvertObjectFactory* f = ConvertFactoryOf(side);
    if (!f) throw Exception(std::string("There is no ") + SideName(side) + " database to convert with.");
    return *f;
}

std::string DatabaseNameOf(TSide side) {
    TDBObjectFactory* f = DBFactoryOf(side);
    if (!f) return {};
    // The logon option may be of another type; then only the connection can give the name.
    auto* option = dynamic_cast<TDBLogonOption*>(f->GetLogonOption());
    std::string name = option ? option->GetDatabase() : std::string();
    // A connection opened without the logon form names its database itself.
    if (name.empty() && f->GetConnection()) name = f->GetConnection()->Database();
    return name;
}

std::string DatabasePlaceOf(TSide side) {
    TDBObjectFactory* f = DBFactoryOf(side);
    std::string name = "\"" + DatabaseNameOf(side) + "\"";
    // A missing factory or a non-DBF type gives "the database" plus the quoted name; with no
    // factory the name is an empty pair of quotes.
    if (!f || !SameText(f->GetDBType(), "DBF")) return "the database " + name;
    // The flavour as the dbf_format argument names it; the connection's default when unset.
    std::string flavour =
        f->GetConnection() ? Trim(f->GetConnection()->SpecificOptions().Values("DBFFormat")) : "";
    // A leading "df" is removed in any case: "dfXyz" becomes "Xyz", and the rest keeps its case.
    if (LowerCase(flavour).rfind("df", 0) == 0) flavour.erase(0, 2);
    // When no flavour is set, dBaseVII is named.
    return "the folder " + name + " (" + (flavour.empty() ? std::string("dBaseVII") : flavour) + ")";
}

std::unique_ptr<TDBHelper> NewHelperOf(TSide side) {
    TDBObjectFactory* f = DBFactoryOf(side);
    if (!f) throw Exception(std::string("There is no ") + SideName(side) + " database.");
    // The helper is created for the side's database type under the role "DBHelper".
    return TDBObjectFactory::NewByRole<TDBHelper>(f->GetDBType(), "DBHelper");
}

} // namespace velmora
