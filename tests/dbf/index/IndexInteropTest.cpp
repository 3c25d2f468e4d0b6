// Perl's XBase::Index walks the tags of the index files we write and must
// see every entry, in our order.
//
// What it accepts: CDX tags of C, N, D and I keys (N and D keys read back as
// their values, I keys in our order but not decoded to their values); MDX
// files of the dBase IV/V layout (C keys checked). It does not find the tags of dBase VII MDX
// files (their tag table uses wider entries), which the last test records.
#include "IndexTestUtil.h"

#include <cstdio>
#include <random>
#include <sstream>

using namespace velmora;
using namespace velmora::test;

namespace {

struct TPerlWalk {
    bool Ok = false;
    std::string Output;
    std::vector<std::string> Keys;
    std::vector<uint32_t> RecNos;
};

TPerlWalk PerlWalk(const std::string& file, const std::string& tag, char type) {
    TPerlWalk w;
    std::string cmd = std::string("perl '") + VELMORA_WALK_INDEX_SCRIPT + "' '" + file + "' '" + tag + "' " +
                      type + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return w;
    char buf[4096];
    while (fgets(buf, sizeof buf, p))
        w.Output += buf;
    w.Ok = pclose(p) == 0;
    std::istringstream in(w.Output);
    std::string line;
    while (std::getline(in, line)) {
        size_t tab = line.rfind('\t');
        if (tab == std::string::npos) continue;
        w.Keys.push_back(line.substr(0, tab));
        w.RecNos.push_back(static_cast<uint32_t>(std::stoul(line.substr(tab + 1))));
    }
    return w;
}

// The other reader's walk of a character tag equals ours: the same records
// in the same order, the keys without their trailing blanks.
void ExpectSameTextWalk(const TPerlWalk& perl, const std::vector<std::pair<std::string, uint32_t>>& ours) {
    ASSERT_TRUE(perl.Ok) << perl.Output;
    ASSERT_EQ(perl.RecNos.size(), ours.size());
    for (size_t i = 0; i < ours.size(); ++i) {
        ASSERT_EQ(perl.RecNos[i], ours[i].second) << "entry " << i;
        std::string key = ours[i].first;
        key.erase(key.find_last_not_of(' ') + 1);
        ASSERT_EQ(perl.Keys[i], key) << "entry " << i;
    }
}

class IndexInteropTest : public DbfTest {
protected:
    // A table with a C, N, D and I column, each with its own tag, filled
    // with values that repeat and cross zero; the tags built at the end of
    // the load from the sorted keys (bulk) or key by key.
    void MakeTable(TDBFFormat format, const std::string& name, int rows, bool bulk = true) {
        TTableMembers m = KeyedTable("NAME", "CHAR", 8, "name");
        m.Add("AMOUNT", "NUMERIC", 10, 2, true).Add("BORN", "DATE", -1, -1, true);
        bool hasInt = format == dfVisualFoxPro || format == dfdBaseVII;
        if (hasInt) m.Add("QTY", "INTEGER", -1, -1, true);
        auto t = Create(format, name, m);
        t->SetBulkIndexBuild(bulk);
        for (const char* col : {"AMOUNT", "BORN", "QTY"}) {
            if (!hasInt && std::string(col) == "QTY") continue;
            TTableMembers ci;
            ci.Add(col, "CHAR");
            ci.Constraints.push_back({ctPrimaryKey, col, {{0, false}}});
            t->AlterTableCreateIndex(ci);
        }
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> pick(0, 999);
        for (int i = 0; i < rows; ++i) {
            int r = pick(rng);
            std::vector<TVirtualValue> v = {Text("n" + std::to_string(r % 400)), Float((r - 500) / 4.0),
                                            TVirtualValue::Date(30000 + r * 3)};
            if (hasInt) v.push_back(Int(r - 500));
            t->InsertRecord(v);
        }
        t->Commit();
        t->Close();
    }
};

TEST_F(IndexInteropTest, CdxTagsWalkInOurOrder) {
    for (bool bulk : {true, false}) {
        SCOPED_TRACE(bulk ? "bulk" : "key by key");
        const std::string table = bulk ? "ROOMS" : "ROOMS2";
        MakeTable(dfVisualFoxPro, table, 3000, bulk);
        auto t = OpenDBFTable(Dir, table);
        auto& idx = Tree(*t);
        ASSERT_EQ(idx.GetIndexCount(), 4);
        for (int tag = 0; tag < idx.GetIndexCount(); ++tag) {
            std::string name = idx.GetIndexName(tag);
            SCOPED_TRACE(name);
            int field = idx.GetIndexKeyFieldNo(tag);
            char type = t->Field(field).Type;
            auto ours = Walk(idx, tag);
            // Its date keys need Time::JulianDay; read as numbers they are the
            // Julian day numbers.
            TPerlWalk perl = PerlWalk(Path(table + ".CDX"), name, type == 'D' ? 'N' : type);
            ASSERT_TRUE(perl.Ok) << perl.Output;
            ASSERT_EQ(perl.RecNos.size(), ours.size()) << perl.Output.substr(0, 500);
            for (size_t i = 0; i < ours.size(); ++i) {
                ASSERT_EQ(perl.RecNos[i], ours[i].second) << "entry " << i;
                if (type == 'C') {
                    std::string key = ours[i].first;
                    key.erase(key.find_last_not_of(' ') + 1);
                    ASSERT_EQ(perl.Keys[i], key) << "entry " << i;
                } else if (type != 'I') {
                    // Numbers come back as the values they were made from. (Its
                    // integer keys are read with their own arithmetic, so for I
                    // tags only the order is compared.)
                    t->SetRecno(static_cast<int>(ours[i].second) - 1);
                    t->ReadRecord();
                    TVirtualValue v = t->GetFieldValue(field);
                    double want = type == 'D' ? JulianDayOfDays(v.FloatValue) : v.AsFloat();
                    ASSERT_DOUBLE_EQ(std::stod(perl.Keys[i]), want) << "entry " << i;
                }
            }
        }
    }
}

TEST_F(IndexInteropTest, MdxCharTagsOfDBaseV) {
    for (bool bulk : {true, false}) {
        SCOPED_TRACE(bulk ? "bulk" : "key by key");
        const std::string table = bulk ? "PEOPLE" : "PEOPLE2";
        MakeTable(dfdBaseV, table, 3000, bulk);
        auto t = OpenDBFTable(Dir, table);
        auto& idx = Tree(*t);
        auto ours = Walk(idx, idx.GetIndexNo("NAME"));
        TPerlWalk perl = PerlWalk(Path(table + ".MDX"), "NAME", 'C');
        ExpectSameTextWalk(perl, ours);
    }
}

// A primary key of two columns is one text tag joining them: the other
// reader walks its keys as ours.
TEST_F(IndexInteropTest, JoinedKeyTagsWalkInOurOrder) {
    for (TDBFFormat format : {dfdBaseV, dfVisualFoxPro}) {
        SCOPED_TRACE(DBFFormatName(format));
        const std::string name = "JOINED" + std::to_string(format);
        TTableMembers m;
        m.Add("NAME", "CHAR", 8, -1, true).Add("AMOUNT", "NUMERIC", 10, 2, true);
        m.Constraints.push_back({ctPrimaryKey, "pk", {{0, false}, {1, false}}});
        {
            auto t = Create(format, name, m);
            std::mt19937 rng(11);
            std::uniform_int_distribution<int> pick(0, 999);
            for (int i = 0; i < 2000; ++i) {
                int r = pick(rng);
                t->InsertRecord({Text("n" + std::to_string(r % 300)), Float((r - 500) / 4.0)});
            }
            t->Close();
        }
        auto t = OpenDBFTable(Dir, name);
        auto ours = Walk(Tree(*t), 0);
        ASSERT_EQ(ours.size(), 2000u);
        TPerlWalk perl = PerlWalk(Path(name + (format == dfdBaseV ? ".MDX" : ".CDX")), "PK", 'C');
        ExpectSameTextWalk(perl, ours);
    }
}

TEST_F(IndexInteropTest, MdxOfDBaseVIIIsNotReadByIt) {
    MakeTable(dfdBaseVII, "SEVEN", 200);
    TPerlWalk perl = PerlWalk(Path("SEVEN.MDX"), "NAME", 'C');
    if (perl.Ok) {
        // Should a later version read it, it must read it right.
        auto t = OpenDBFTable(Dir, "SEVEN");
        auto ours = Walk(Tree(*t), Tree(*t).GetIndexNo("NAME"));
        ASSERT_EQ(perl.RecNos.size(), ours.size());
        for (size_t i = 0; i < ours.size(); ++i)
            EXPECT_EQ(perl.RecNos[i], ours[i].second);
    } else {
        EXPECT_NE(perl.Output.find("No tag NAME found"), std::string::npos) << perl.Output;
    }
}

} // namespace
