#pragma once
// Shared set-up of the session tests: the application's session object
// factory published for the option classes, and small file helpers.
#include "app/AppGlobals.h"
#include "app/DBToDBSessionObjectFactory.h"
#include "support/TestEnv.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace velmora::test {

struct TSessionTest : testing::Test {
    std::unique_ptr<TDBToDBSessionObjectFactory> Factory = TDBToDBSessionObjectFactory::Make();
    std::string Dir = MakeTempDir();

    void SetUp() override { AppGlobals().SessionObjectFactory = Factory.get(); }
    void TearDown() override { AppGlobals().SessionObjectFactory = nullptr; }

    // Writes `text` as a file of the test folder and returns its path.
    std::string Write(const std::string& name, const std::string& text) const {
        std::string path = Dir + "/" + name;
        WriteFileBytes(path, text);
        return path;
    }
};

inline std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace velmora::test
