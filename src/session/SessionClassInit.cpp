/*
 * Registers each session and option class under its session class name, then loads the start-up
 * settings. Registration must come first so that the session factory can create these classes by
 * name.
 */
#include "session/SessionClassInit.h"

#include "core/DBNames.h"
#include "session/ConvertSession.h"
#include "session/ItemMapColumnOptions.h"
#include "session/QuerySourceOptions.h"
#include "session/StartupSettings.h"
#include "session/TableDestOptions.h"
#include "session/TableSourceOptions.h"

namespace velmora {

namespace {

template <class T> void Register(const char* name) {
    // The short name goes through SessionClassName before it is registered, so the key in the
    // registry is not the literal text passed in.
    TRttiUtil::RegisterType<T>(SessionClassName(name));
}

} // namespace

void USessionClassInit() {
    Register<TConvertSession>("ConvertSession");
    Register<T1ItemSourceSetOptions>("1ItemSourceSetOptions");
    Register<TNItemSourceSetOptions>("NItemSourceSetOptions");
    Register<T1ItemDestSetOptions>("1ItemDestSetOptions");
    Register<TNItemDestSetOptions>("NItemDestSetOptions");
    Register<T1To1ItemMapOptions>("1To1ItemMapOptions");
    Register<TNTo1ItemMapOptions>("NTo1ItemMapOptions");
    Register<TNToNItemMapOptions>("NToNItemMapOptions");
    Register<TTableSourceOptions>("TableSourceOptions");
    Register<TQuerySourceOptions>("QuerySourceOptions");
    Register<TSchemaChoiceOptions>("SchemaChoiceOptions");
    Register<TTableDestOptions>("TableDestOptions");
    Register<TSchemaContainOptions>("SchemaContainOptions");
    Register<TTableItemMapSourceColumnOptions>("TableItemMapSourceColumnOptions");
    Register<TTableItemMapDestColumnOptions>("TableItemMapDestColumnOptions");
    // The settings are read after every class is registered; a repeated call repeats both steps.
    TStartupSettings::Load();
}

} // namespace velmora
