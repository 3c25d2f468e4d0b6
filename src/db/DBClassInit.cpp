/*
 * Registers each side type's logon option, database helper, dictionary and table creator by class
 * name, so factories can create them through TRttiUtil. Each entry point also registers the logon
 * and SQL executor classes that both side types share. Side class names come from DBClassName with
 * the side type's prefix.
 */
#include "db/DBClassInit.h"

#include "core/DBNames.h"
#include "core/RttiUtil.h"
#include "db/AccessDBDictionary.h"
#include "db/AccessDBHelper.h"
#include "db/AccessDBLogonOption.h"
#include "db/AccessTableCreator.h"
#include "db/DBFDBDictionary.h"
#include "db/DBFDBHelper.h"
#include "db/DBFDBLogonOption.h"
#include "db/DBFTableCreator.h"
#include "db/DBLogon.h"
#include "db/DacSqlExecutor.h"

namespace velmora {

namespace {

// Both initializers call this, so running both registers these two names twice; the header allows
// repeated calls.
void RegisterShared() {
    TRttiUtil::RegisterType<TDBLogon>("UDBLogon.TDBLogon");
    TRttiUtil::RegisterType<TDacSqlExecutor>("UDacSqlExecutor.TDacSqlExecutor");
}

} // namespace

void UAccessDBClassInit() {
    RegisterShared();
    TRttiUtil::RegisterType<TAccessDBLogonOption>(DBClassName("Access", "DBLogonOption"));
    TRttiUtil::RegisterType<TAccessDBHelper>(DBClassName("Access", "DBHelper"));
    TRttiUtil::RegisterType<TAccessDBDictionary>(DBClassName("Access", "DBDictionary"));
    TRttiUtil::RegisterType<TAccessTableCreator>(DBClassName("Access", "TableCreator"));
}

void UDBFDBClassInit() {
    RegisterShared();
    // TDBDictionary::SetConnection looks up its helper as DBClassName(provider name, "DBHelper").
    // A DBF connection's provider name must therefore produce the same class name that "Dbf"
    // produces here.
    TRttiUtil::RegisterType<TDBFDBLogonOption>(DBClassName("Dbf", "DBLogonOption"));
    TRttiUtil::RegisterType<TDBFDBHelper>(DBClassName("Dbf", "DBHelper"));
    TRttiUtil::RegisterType<TDBFDBDictionary>(DBClassName("Dbf", "DBDictionary"));
    TRttiUtil::RegisterType<TDBFTableCreator>(DBClassName("Dbf", "TableCreator"));
}

} // namespace velmora
