/*
 * These tests check environment helpers against the running test binary and the file system. They
 * cover the version text and bitness read from /proc/self/exe, the fallbacks for a missing file,
 * an office application path kept in the program's registry store, and small text-file helpers in
 * a fresh temporary folder.
 */
#include "core/Environment.h"
#include "platform/RegistryStore.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(Environment, VersionTextsAndBitness) {
    std::string exe = "/proc/self/exe";
    EXPECT_TRUE(GetFileVersionText(exe).rfind("v", 0) == 0);
    EXPECT_NE(GetFileVersionText(exe).find(" build "), std::string::npos);
    // A missing file yields a message with errno 2 and its system text.
    EXPECT_EQ(GetFileVersionText("/no/such/file"),
              "GetFileVersionInfo failed: (2) No such file or directory");
    EXPECT_EQ(GetFileVersionString("/no/such/file"), "x.x.x.x");
    EXPECT_EQ(GetExeBitness("/no/such/file"), "x86");
    // The expected bitness follows the pointer size of the test build.
    EXPECT_EQ(GetExeBitness(exe), sizeof(void*) == 8 ? "x64" : "x86");
    EXPECT_EQ(GetProgramVersion().substr(GetProgramVersion().size() - 6),
              sizeof(void*) == 8 ? " (x64)" : " (x86)");
}

TEST(Environment, OfficeAppPathIsCreatedEmptyWhenMissing) {
    EXPECT_EQ(GetOfficeAppPath("AccessPath"), "");
    TRegistryStore store;
    // Builds the key under the executable's name, which is where GetOfficeAppPath reads the value,
    // as the read after the write shows.
    std::string key = "Software\\Corvanta\\" + ExecutableName();
    EXPECT_EQ(store.ReadString(key, "AccessPath"), "");
    store.WriteString(key, "AccessPath", "/opt/office/access");
    EXPECT_EQ(GetOfficeAppPath("AccessPath"), "/opt/office/access");
}

TEST(Environment, TextFileHelpers) {
    std::string dir = test::MakeTempDir();
    WriteTextFile("hello", dir + "/a.txt");
    // The text read back ends in a newline that the written text did not have.
    EXPECT_EQ(ReadTextFile(dir + "/a.txt"), "hello\n");
    EXPECT_EQ(TryWriteTextFile("x", dir + "/a.txt"), "");
    // TryWriteTextFile reports failure as a non-empty message instead of throwing; an empty result
    // means success.
    EXPECT_NE(TryWriteTextFile("x", dir + "/missing/a.txt"), "");
    EXPECT_NO_THROW(WriteTextFile("x", ""));
    EXPECT_EQ(FileNameWithoutExt("/a/b/orders.dbf"), "orders");
    // Backslash separators are honoured, and only the last extension is dropped.
    EXPECT_EQ(FileNameWithoutExt("C:\\x\\y.tar.gz"), "y.tar");
    EXPECT_EQ(GetExceptionLogPath("Velmora"), GetAppDataFolder("Velmora") + "exception.log");
}
