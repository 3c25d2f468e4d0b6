// Loads arbitrary bytes as a session file of each kind, saves the session and
// loads the saved file again. Only the program's own failures (velmora
// Exception: bad values, unreadable files) may come out; anything else, a
// crash or a sanitizer report is a finding.
//
// Input layout: one byte choosing the extension (.uld, .ulq, .uls, .ula, or
// an unknown one; byte % 6) and whether the session is saved and loaded
// again (byte / 6 % 4 == 0: saving is slow, so one input in four), then the
// file's bytes.
#include "app/AppGlobals.h"
#include "app/DBToDBSessionObjectFactory.h"
#include "platform/Exception.h"
#include "session/ConvertSession.h"
#include "session/SessionClassInit.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

using namespace velmora;

namespace {

std::string Folder() {
    static std::string dir = [] {
        // tmpfs when there is one: every key written is a file saved.
        char tmpl[] = "/dev/shm/velmora-fuzz-session-XXXXXX";
        char* d = mkdtemp(tmpl);
        if (!d) {
            char other[] = "/tmp/velmora-fuzz-session-XXXXXX";
            d = mkdtemp(other);
            if (!d) abort();
            return std::string(d);
        }
        return std::string(d);
    }();
    return dir;
}

TDBToDBSessionObjectFactory& Factory() {
    static std::unique_ptr<TDBToDBSessionObjectFactory> f = [] {
        setenv("VELMORA_CONFIG_HOME", (Folder() + "/config").c_str(), 1);
        setenv("VELMORA_APPDATA", (Folder() + "/data").c_str(), 1);
        setenv("VELMORA_DOCUMENTS", (Folder() + "/documents").c_str(), 1);
        USessionClassInit();
        auto made = TDBToDBSessionObjectFactory::Make();
        AppGlobals().SessionObjectFactory = made.get();
        return made;
    }();
    return *f;
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) abort();
    if (size) fwrite(data, 1, size, f);
    fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const char* const extensions[] = {".uld", ".ulq", ".uls", ".ula", ".ULD", ".txt"};
    std::string ext = extensions[data[0] % 6];
    TDBToDBSessionObjectFactory& factory = Factory();
    std::string file = Folder() + "/in" + ext, saved = Folder() + "/out" + ext;
    WriteFile(file, data + 1, size - 1);
    unlink(saved.c_str());
    unlink((saved + ".bak").c_str());
    try {
        auto session = factory.LoadSession<TConvertSession>(file);
        session->IsModified();
        session->GetDescription();
        session->GetItemCount();
        if ((data[0] / 6) % 4 != 0) return 0;
        session->SaveToFile(saved);
        auto again = factory.LoadSession<TConvertSession>(saved);
        again->SameAs(*session);
    } catch (const Exception&) {
    }
    return 0;
}
