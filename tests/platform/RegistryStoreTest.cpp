/*
 * Tests a file-backed key/value store laid out like a registry, and the folder helpers that
 * resolve application and document paths from environment variables. Each test gets its own store
 * file in a fresh temporary directory. Values written through one store object are read back
 * through another to prove they reached the file. Key paths use backslashes, and keys and value
 * names match without regard to case.
 */
#include "platform/RegistryStore.h"
#include "platform/Exception.h"
#include "platform/Folders.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace velmora;

namespace {

// A new temporary directory per call keeps tests from seeing each other's values; the store
// creates the missing subfolder itself.
std::string StoreFile() {
    return test::MakeTempDir() + "/Corvanta/registry.ini";
}

} // namespace

TEST(RegistryStore, ValuesSurviveANewStoreObject) {
    std::string file = StoreFile();
    {
        TRegistryStore store(file);
        store.WriteString("Software\\Corvanta\\Velmora", "NotShowLaunch", "-1");
        store.WriteString("Software\\Corvanta\\Velmora", "Multi", "line one\nline two \\ end");
        store.WriteString("Software\\Corvanta\\Velmora", "Empty", "");
    }
    TRegistryStore again(file);
    // Lookup ignores case in both the key path and the value name.
    EXPECT_EQ(again.ReadString("software\\corvanta\\velmora", "notshowlaunch"), "-1");
    EXPECT_EQ(again.ReadString("Software\\Corvanta\\Velmora", "Multi"), "line one\nline two \\ end");
    EXPECT_EQ(again.ReadString("Software\\Corvanta\\Velmora", "Empty"), "");
    // An empty value still exists; that is how it differs from a missing one, whose ReadString
    // result is an empty optional.
    EXPECT_TRUE(again.ValueExists("Software\\Corvanta\\Velmora", "Empty"));
    EXPECT_FALSE(again.ReadString("Software\\Corvanta\\Velmora", "Missing").has_value());
    EXPECT_FALSE(again.ReadString("Software\\Nobody", "NotShowLaunch").has_value());
}

// The store keeps enciphered passwords: only its owner may read it, even
// under a permissive umask.
TEST(RegistryStore, OnlyTheOwnerMayReadTheFile) {
    std::string file = StoreFile();
    // Under umask 0 a new file could be readable by everyone, so a 0600 result shows that the
    // store sets the mode itself.
    mode_t old = ::umask(0);
    TRegistryStore(file).WriteString("A", "Password", "0a1b");
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(RegistryStore, OverwriteKeepsOneValue) {
    TRegistryStore store(StoreFile());
    store.WriteString("A", "X", "1");
    store.WriteString("a", "x", "2");
    // The second write replaced the value but kept the spelling of the first name.
    EXPECT_EQ(store.GetValueNames("A"), std::vector<std::string>{"X"});
    EXPECT_EQ(store.ReadString("A", "X"), "2");
}

TEST(RegistryStore, SubkeysAndDeletion) {
    TRegistryStore store(StoreFile());
    store.WriteString("Software\\Corvanta\\Access\\Recent1", "Database", "a.mdb");
    store.WriteString("Software\\Corvanta\\Access\\Recent2", "Database", "b.mdb");
    store.CreateKey("Software\\Corvanta\\Velmora");
    store.WriteString("Software\\Corvanta\\AccessOther", "V", "1");

    // Parents are created with their children, and prefixes of names are not children.
    EXPECT_TRUE(store.KeyExists("Software\\Corvanta"));
    EXPECT_EQ(store.GetSubKeys("Software\\Corvanta\\Access"),
              (std::vector<std::string>{"Recent1", "Recent2"}));
    // Subkeys come back in creation order, not sorted: "AccessOther" follows "Velmora".
    EXPECT_EQ(store.GetSubKeys("Software\\Corvanta"),
              (std::vector<std::string>{"Access", "Velmora", "AccessOther"}));

    store.DeleteValue("Software\\Corvanta\\Access\\Recent1", "Database");
    EXPECT_FALSE(store.ValueExists("Software\\Corvanta\\Access\\Recent1", "Database"));
    EXPECT_TRUE(store.KeyExists("Software\\Corvanta\\Access\\Recent1"));

    // Deleting a key removes its descendants, yet a sibling whose name merely starts with the same
    // text survives.
    store.DeleteKey("Software\\Corvanta\\Access");
    EXPECT_FALSE(store.KeyExists("Software\\Corvanta\\Access"));
    EXPECT_FALSE(store.KeyExists("Software\\Corvanta\\Access\\Recent2"));
    EXPECT_TRUE(store.KeyExists("Software\\Corvanta\\AccessOther"));
}

TEST(RegistryStore, DefaultLocationFollowsConfigHome) {
    std::string home = test::MakeTempDir();
    // setenv stays in force for the rest of the process, so later tests inherit this folder.
    setenv("VELMORA_CONFIG_HOME", home.c_str(), 1);
    // With no file given, the store path is a fixed subpath under the config-home variable.
    TRegistryStore store;
    EXPECT_EQ(store.FileName(), home + "/Corvanta/registry.ini");
    store.WriteString("K", "V", "1");
    EXPECT_EQ(TRegistryStore(home + "/Corvanta/registry.ini").ReadString("K", "V"), "1");
}

TEST(RegistryStore, RejectsValueNamesThatWouldBreakTheFile) {
    TRegistryStore store(StoreFile());
    EXPECT_THROW(store.WriteString("K", "a=b", "1"), EPlatformError);
    EXPECT_THROW(store.WriteString("K", "a\nb", "1"), EPlatformError);
}

TEST(Folders, EnvironmentOverridesAndCreation) {
    std::string root = test::MakeTempDir();
    setenv("VELMORA_APPDATA", (root + "/own").c_str(), 1);
    setenv("VELMORA_DOCUMENTS", (root + "/docs").c_str(), 1);
    // The override applies to the application name in any case. Other names resolve beside it,
    // under the override's parent. Only the application-data paths end with a slash.
    EXPECT_EQ(AppDataFolder("Velmora"), root + "/own/");
    EXPECT_EQ(AppDataFolder("velmora"), root + "/own/");
    EXPECT_EQ(AppDataFolder("Other"), root + "/Other/");
    EXPECT_EQ(DocumentsFolder(), root + "/docs");

    test::WriteFileBytes(root + "/file", "x");
    // A folder beneath a regular file cannot be created.
    setenv("VELMORA_APPDATA", (root + "/file/sub").c_str(), 1);
    EXPECT_THROW(
        {
            try {
                AppDataFolder("Velmora");
            } catch (const EPlatformError& e) {
                EXPECT_EQ(std::string(e.what()), "Cannot create \"" + root + "/file/sub\"");
                // Rethrows after checking the message so EXPECT_THROW still sees the error type.
                throw;
            }
        },
        EPlatformError);
}
