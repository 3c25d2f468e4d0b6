// Encrypted files read by us and by the independent reader mdb-reader (npm,
// run under Node): every value of every table must agree. Covers the real
// agile files and encrypted copies in the other schemes, which also checks
// the tests' encryptor against an implementation nobody here wrote.
// scripts/install-deps.sh installs Node and mdb-reader; without them (or
// without the npm registry) the test skips and says why.
#include "dac/access/MdbDatabase.h"
#include "support/AccessEncryptor.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

using namespace velmora;

namespace {

std::string Fixture(const std::string& rel) {
    return test::FixturesDir() + "/access/" + rel;
}

// Where install-deps.sh puts mdb-reader; VELMORA_NODE_MODULES overrides.
std::string NodeModules() {
    const char* env = std::getenv("VELMORA_NODE_MODULES");
    return env && *env ? env : "/usr/local/lib/velmora-node/node_modules";
}

std::string Sh(const std::string& s) {
    return "'" + s + "'";
}

// Returns true only when the command exits with status 0, and collects its stdout in out either
// way.
bool RunCommand(const std::string& cmd, std::string& out) {
    out.clear();
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return false;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    return pclose(p) == 0;
}

std::string Hex(const std::string& bytes) {
    // Lower-case hex, the form in which mdb-reader's dump gives binary values.
    static const char* h = "0123456789abcdef";
    std::string s;
    for (unsigned char c : bytes) {
        s += h[c >> 4];
        s += h[c & 15];
    }
    return s;
}

std::string Lower(std::string s) {
    for (auto& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Values of kind "str" arrive hex-encoded in the dump and are decoded here.
std::string Unhex(const std::string& hex) {
    std::string s;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        s += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return s;
}

// Equal, or within 1e-12 relative to a, where the floor of 1.0 makes it absolute for small
// numbers: a = 0.5 allows a gap of 1e-12.
bool SameNumber(double a, const std::string& text) {
    double b = std::strtod(text.c_str(), nullptr);
    return a == b || std::fabs(a - b) <= 1e-12 * std::max(1.0, std::fabs(a));
}

// One of our values against mdb-reader's "kind:value"; "" when they agree.
std::string Compare(const TMdbValue& v, const std::string& theirs) {
    // Without a colon the whole string is taken as the kind and the value is empty.
    size_t colon = theirs.find(':');
    std::string kind = theirs.substr(0, colon),
                value = colon == std::string::npos ? "" : theirs.substr(colon + 1);
    std::string text = kind == "str" ? Unhex(value) : value;
    bool same = false;
    switch (v.Kind) {
    case TMdbValueKind::Null:
        same = kind == "null";
        break;
    case TMdbValueKind::Boolean:
        same = kind == "bool" && value == (v.Int ? "1" : "0");
        break;
    case TMdbValueKind::Integer:
        // Integers compare as text whatever kind mdb-reader reported.
        same = text == std::to_string(v.Int);
        break;
    case TMdbValueKind::Single:
        // Both sides are narrowed to float, so digits beyond float precision do not matter.
        same = kind == "num" && float(std::strtod(value.c_str(), nullptr)) == float(v.Dbl);
        break;
    case TMdbValueKind::Double:
        same = kind == "num" && std::strtod(value.c_str(), nullptr) == v.Dbl;
        break;
    case TMdbValueKind::Money:
        // Money is held as an integer scaled by 10000, so Int 12345 is compared as 1.2345.
        same = SameNumber(double(v.Int) / 10000, text);
        break;
    case TMdbValueKind::Decimal:
        same = SameNumber(v.Dbl, text);
        break;
    case TMdbValueKind::DateTime:
        // Day serial from 1899-12-30 against milliseconds from 1970.
        same = kind == "date" &&
               std::fabs((v.Dbl - 25569) * 86400000.0 - std::strtod(value.c_str(), nullptr)) < 1.5;
        break;
    case TMdbValueKind::Text:
        same = kind == "str" && text == v.Str;
        break;
    case TMdbValueKind::Blob:
        same = kind == "bin" && value == Hex(v.Str);
        break;
    case TMdbValueKind::Guid:
        // Our GUID text carries a bracket character at each end, which is stripped, and case is
        // ignored.
        same = kind == "str" && Lower(text) == Lower(v.Str.substr(1, v.Str.size() - 2));
        break;
    }
    return same ? "" : v.ToText() + " vs " + theirs;
}

} // namespace

TEST(MdbReaderInterop, EncryptedFilesReadTheSame) {
    VELMORA_REQUIRE_FIXTURES();
    std::string out;
    // Missing tools skip the test rather than failing it.
    if (!RunCommand("node --version 2>&1", out))
        GTEST_SKIP() << "node is not installed (scripts/install-deps.sh)";
    if (!std::filesystem::exists(NodeModules() + "/mdb-reader/package.json"))
        GTEST_SKIP() << "mdb-reader is not installed in " << NodeModules()
                     << " (scripts/install-deps.sh installs it when the npm registry can be reached)";
    std::string script = ::velmora::test::SourceDir() + "/tests/access/mdb_reader_dump.mjs";
    std::string dir = test::MakeTempDir();
    struct Case {
        std::string File, Password;
    };
    std::vector<Case> cases = {
        {Fixture("real/office-agile-4.4.accdb"), "password"},
        {Fixture("real/V2010_with-password.accdb"), "password"},
    };
    // Encrypted copies of generated/types.accdb in further schemes. Some passwords include
    // non-ASCII UTF-8 bytes and spaces.
    struct Copy {
        const char* Name;
        test::TAceEncryption How;
        const char* Password;
    } copies[] = {
        // (mdb-reader 3.2 cannot check SHA-1 verifiers, whose 20 bytes are no
        // whole number of AES blocks; the unit tests cover that case.)
        {"agile-128-sha256", test::TAceEncryption::Agile(128, "SHA256", 5000),
         "p\xc3\xa4ss w\xc3\xb6rd \xe2\x82\xac"},
        {"agile-256-sha512", test::TAceEncryption::Agile(256, "SHA512", 5000), "password"},
        {"rc4-128", test::TAceEncryption::Rc4(128), "\xf0\x9f\x94\x91 Key"},
    };
    std::string plain = test::ReadFileBytes(Fixture("generated/types.accdb"));
    for (const auto& c : copies) {
        std::string file = dir + "/" + c.Name + ".accdb";
        test::WriteFileBytes(file, test::EncryptAce(plain, c.Password, c.How));
        cases.push_back({file, c.Password});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        // TZ=UTC pins Node's time zone, so the dumped dates do not depend on the machine. A
        // failing script stops this case and shows its output.
        ASSERT_TRUE(RunCommand("TZ=UTC node " + Sh(script) + " " + Sh(NodeModules()) + " " + Sh(c.File) +
                                   " " + Sh(c.Password),
                               out))
            << out;
        // table -> row -> column -> value
        std::map<std::string, std::map<long, std::map<std::string, std::string>>> theirs;
        size_t values = 0;
        // Each dump line is table, row, column and value separated by tabs. Lines with fewer than
        // three tabs are skipped, and the value is everything after the third tab.
        for (size_t i = 0, j; i < out.size(); i = j + 1) {
            j = out.find('\n', i);
            std::string line = out.substr(i, j - i);
            size_t a = line.find('\t'), b = line.find('\t', a + 1), d = line.find('\t', b + 1);
            if (d == std::string::npos) continue;
            theirs[line.substr(0, a)][std::stol(line.substr(a + 1, b - a - 1))]
                  [line.substr(b + 1, d - b - 1)] = line.substr(d + 1);
            ++values;
        }
        TMdbDatabase db(c.File, 0, c.Password);
        size_t compared = 0;
        for (const auto& table : db.TableNames()) {
            auto r = db.OpenReader(table);
            TMdbValue v;
            // Rows are counted from 0, the same index the dump uses.
            long row = 0;
            for (; r->Next(); ++row)
                for (int col = 0; col < r->ColumnCount(); ++col) {
                    const std::string& name = r->Info().Columns[size_t(col)].Name;
                    r->Read(col, v);
                    auto& mine = theirs[table][row];
                    // operator[] above creates empty entries for unknown rows, so this check is
                    // what reports a value mdb-reader did not give.
                    ASSERT_TRUE(mine.count(name)) << table << " row " << row << " column " << name;
                    EXPECT_EQ(Compare(v, mine[name]), "") << table << " row " << row << " column " << name;
                    ++compared;
                }
            // Row counts must agree per table.
            EXPECT_EQ(long(theirs[table].size()), row) << table;
        }
        // Together with the per-value lookup, equal totals mean no value of theirs is left
        // unmatched.
        EXPECT_EQ(compared, values);
        EXPECT_GT(compared, 0u);
    }
}
