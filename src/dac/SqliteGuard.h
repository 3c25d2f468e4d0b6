#pragma once
// Keeps the SQL that a provider runs in its in-memory SQLite database inside
// that database. Installed once the provider has declared its own tables:
//
//   FSqlite.Open(":memory:");
//   ... CREATE VIRTUAL TABLE ... (the provider's own declarations)
//   FSqlite.SetGuard({"SQL on the DBF folder \"/data\"", ""});
//   FSqlite.SetGuard({"SQL on the Access database \"a.mdb\"", "The Access database ... is read-only"});
//
// Refused always: ATTACH and DETACH (VACUUM attaches its target, so VACUUM
// and VACUUM INTO are refused with them), the load_extension function and
// the PRAGMAs that name a folder for files. With a read-only message every
// change is refused too. A refused statement fails with an ESqliteError
// whose message says what was refused, in place of SQLite's "not
// authorized".
#include <string>

namespace velmora {

struct TSqliteGuardRules {
    // Starts the message of a refused file access, for example
    // "SQL on the DBF folder \"/data\"".
    std::string Scope;
    // Not empty: every change is refused with this message.
    std::string ReadOnlyMessage;
};

class TSqliteGuard {
public:
    explicit TSqliteGuard(TSqliteGuardRules rules) : FRules(std::move(rules)) {}

    // The sqlite3_set_authorizer callback; `self` is the guard.
    static int Authorize(void* self, int action, const char* a, const char* b, const char* db,
                         const char* trigger);
    // The message a failure of SQLite should carry: the refusal that caused
    // it when this guard refused something, otherwise `message` unchanged.
    std::string Explain(int code, std::string message);

private:
    int Refuse(std::string why);

    TSqliteGuardRules FRules;
    std::string FLastRefusal;
};

} // namespace velmora
