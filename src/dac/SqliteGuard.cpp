/*
 * Implements the authorizer that SQLite consults while it prepares each statement on a guarded
 * connection. Authorize always refuses actions that reach other files. When a read-only message is
 * set, it also refuses every schema or data change. Each refusal stores its text in the guard.
 * Explain later substitutes that text for SQLite's own message and clears it, so a refusal is
 * reported once.
 */
#include "dac/SqliteGuard.h"

#include "core/TextUtils.h"

#include <sqlite3.h>

#include <utility>

namespace velmora {

namespace {

bool IsChange(int action) {
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_ALTER_TABLE:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
        return true;
    default:
        return false;
    }
}

} // namespace

int TSqliteGuard::Authorize(void* self, int action, const char* a, const char* b, const char*, const char*) {
    auto& guard = *static_cast<TSqliteGuard*>(self);
    // Null arguments become empty strings, so the name tests below need no null checks.
    const std::string first = a ? a : "", second = b ? b : "";
    switch (action) {
    case SQLITE_ATTACH:
        // VACUUM attaches a temporary file, VACUUM INTO the file it names.
        return guard.Refuse(first.empty() || first == ":memory:"
                                ? std::string("opening a temporary database (ATTACH or VACUUM)")
                                : "opening \"" + first + "\" (ATTACH or VACUUM INTO)");
    case SQLITE_DETACH:
        return guard.Refuse("DETACH " + first);
    case SQLITE_FUNCTION:
        // Only the function name in the second argument is checked; every other function is
        // allowed.
        if (SameText(second, "load_extension")) return guard.Refuse("loading an extension");
        return SQLITE_OK;
    case SQLITE_PRAGMA:
        // Folders for SQLite's own files (the second is Windows-only).
        if (SameText(first, "temp_store_directory") || SameText(first, "data_store_directory"))
            return guard.Refuse("PRAGMA " + first);
        return SQLITE_OK;
    default:
        break;
    }
    // Reached only by actions without a case above. The read-only message is stored as given,
    // without the Scope prefix.
    if (!guard.FRules.ReadOnlyMessage.empty() && IsChange(action)) {
        guard.FLastRefusal = guard.FRules.ReadOnlyMessage;
        return SQLITE_DENY;
    }
    return SQLITE_OK;
}

int TSqliteGuard::Refuse(std::string why) {
    // Example: Scope "SQL on the DBF folder \"/data\"" and why "DETACH aux" give: SQL on the DBF
    // folder "/data" cannot reach other files: DETACH aux is refused.
    FLastRefusal = FRules.Scope + " cannot reach other files: " + why + " is refused";
    return SQLITE_DENY;
}

std::string TSqliteGuard::Explain(int code, std::string message) {
    if (FLastRefusal.empty()) return message;
    // A refused function is an SQLITE_ERROR "not authorized to use function".
    if ((code & 0xff) != SQLITE_AUTH && message.rfind("not authorized", 0) != 0) return message;
    // Clearing the refusal keeps a later, unrelated authorization failure from being given this
    // old text.
    return std::exchange(FLastRefusal, {});
}

} // namespace velmora
