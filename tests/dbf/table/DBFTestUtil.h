#pragma once
// Small helpers shared by the table tests.
#include "dbf/table/DBFEngine.h"
#include "platform/CodePage.h"
#include "support/TestEnv.h"

#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>

namespace velmora::test {

inline std::string Bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list)
        s.push_back(static_cast<char>(b));
    return s;
}

// The message of the EDBFError fn raises; "" when it raises none.
inline std::string ErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const EDBFError& e) {
        return e.what();
    }
    return "";
}

// Fixes the header date and the code page for the life of a test.
class DbfTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDBFDateSource([] { return TDBFDate{2018, 3, 19}; });
        SetDbfCodePage(1252);
        Dir = MakeTempDir("dbf");
    }
    void TearDown() override { SetDBFDateSource({}); }

    std::string Path(const std::string& name) const { return Dir + "/" + name; }
    std::string File(const std::string& name) const { return ReadFileBytes(Path(name)); }

    std::unique_ptr<TDBFDBase> Create(TDBFFormat format, const std::string& name, const TTableMembers& m) {
        auto t = NewDBFTable(format, Dir, name);
        t->CreateTable(Dir, name, m);
        return t;
    }

    std::string Dir;
};

inline TVirtualValue Text(const std::string& s) {
    return TVirtualValue::FromText(s);
}
inline TVirtualValue Int(int64_t v) {
    return TVirtualValue::Integer(v);
}
inline TVirtualValue Float(double v) {
    return TVirtualValue::Float(v);
}
inline TVirtualValue Null() {
    return TVirtualValue::Null();
}

} // namespace velmora::test
