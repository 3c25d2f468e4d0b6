/*
 * Pins down the texts the Access and DBF helpers give for quoting, qualified names, row limits,
 * type names and placeholders. It also pins the Access creator's connection strings and failure
 * text, and how the Office-engine advice reads an error, a bitness and a version. Each test builds
 * its objects directly and compares the returned strings.
 */
#include "db/AccessCreator.h"
#include "db/AccessDBHelper.h"
#include "db/DBFDBHelper.h"
#include "db/OfficeVersionSolution.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(DBHelper, QuotingAndLimits) {
    TAccessDBHelper access;
    TDBFDBHelper dbf;
    EXPECT_EQ(access.QuoteName("Order Details"), "[Order Details]");
    // A name that is already bracketed is not wrapped a second time.
    EXPECT_EQ(access.QuoteName("[Order Details]"), "[Order Details]");
    EXPECT_EQ(dbf.QuoteName("Order Details"), "Order Details");
    EXPECT_EQ(access.QuoteText("O'Brien's"), "O''Brien''s");
    // A blank schema is dropped and both parts are trimmed before quoting.
    EXPECT_EQ(access.QualifiedName("  ", " Orders "), "[Orders]");
    EXPECT_EQ(access.QualifiedName(" s ", "t"), "[s].[t]");
    EXPECT_EQ(dbf.QualifiedName("", "T"), "T");
    EXPECT_EQ(access.QuotedNameList({"a", "b c"}), "[a],[b c]");

    struct Case {
        const char* sql;
        const char* limited;
    };
    // The Access helper rewrites only a leading select, lowercasing that keyword and leaving the
    // rest as written, including a quoted 'select'. A statement not starting with select passes
    // unchanged, and the DBF helper never limits rows.
    for (Case c : {Case{"select * from T", "select top 10 * from T"},
                   Case{"SELECT a FROM T WHERE b='select'", "select top 10 a FROM T WHERE b='select'"},
                   Case{"SELECT * FROM T", "select top 10 * FROM T"}, Case{"exec proc", "exec proc"}}) {
        EXPECT_EQ(access.LimitRows(c.sql, 10), c.limited) << c.sql;
        EXPECT_EQ(dbf.LimitRows(c.sql, 10), c.sql);
    }
}

TEST(DBHelper, TypeNamesAndFlags) {
    TAccessDBHelper access;
    TDBFDBHelper dbf;
    EXPECT_EQ(access.GetBlobTypeName(), "OLE Object");
    EXPECT_EQ(access.GetClobTypeName(), "Memo");
    EXPECT_EQ(dbf.GetBlobTypeName(), "General");
    EXPECT_EQ(dbf.GetClobTypeName(), "Memo");
    EXPECT_TRUE(dbf.UseTransactions());
    EXPECT_EQ(dbf.CommitInterval(), 1000);
    EXPECT_EQ(dbf.TypedPlaceholder("p1", "N"), ":p1");
    EXPECT_EQ(dbf.LobPlaceholder("p1", "M"), ":p1");
    EXPECT_EQ(access.GetStringToDateFunction(), "");
    EXPECT_EQ(access.GetTestSql(), "");
    // The DBF helper has no upsert form and throws instead of returning SQL.
    EXPECT_THROW(dbf.GetUpsertSql("T", {"a"}, {"a"}), Exception);

    // This subclass only switches UsesStringToDate on, so the inherited GetStringToDateFunction
    // finds no implementation and throws a message that starts with "Class: ".
    struct DateHelper : TDBFDBHelper {
        bool UsesStringToDate() const override { return true; }
    } needsDate;
    try {
        needsDate.GetStringToDateFunction();
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find(" Should implement GetStringToDateFunction"), std::string::npos);
        EXPECT_EQ(std::string(e.what()).rfind("Class: ", 0), 0u);
    }
}

TEST(AccessCreator, ConnectionTextsAndRefusal) {
    // An .accdb path selects the ACE 12.0 provider. With an empty password the user name is left
    // out as well.
    EXPECT_EQ(TAccessCreator("/d/new.accdb", "u", "").ConnectionString(),
              "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/d/new.accdb");
    // An .mdb path selects Jet 4.0, and a password adds both the user ID and the Jet database
    // password parts.
    EXPECT_EQ(
        TAccessCreator("/d/new.mdb", "u", "pw").ConnectionString(),
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/new.mdb;User ID=u;Jet OLEDB:Database Password=pw");
    try {
        TAccessCreator("/d/new.mdb", "", "").CreateDatabase();
        ADD_FAILURE();
    } catch (const Exception& e) {
        std::string m = e.what();
        // Only the message's tail is compared; it ends with the Access file path.
        EXPECT_EQ(m.substr(m.size() - std::string("  Access file: /d/new.mdb").size()),
                  "  Access file: /d/new.mdb");
    }
}

TEST(OfficeVersionSolution, TextAnalysis) {
    struct Case {
        const char* error;
        const char* bitness;
        const char* version;
        bool advised;
        const char* tag;
    };
    // Only .accdb errors get the Access2007 tag. Advice is given when the Office bitness differs
    // from the program's x86, or when the version is below 12, missing or not numeric; x86 with
    // v12 is not advised.
    const Case cases[] = {
        {"cannot open c:\\a.accdb", "x64", "v16.0.1 build 2", true, "Access2007"},
        {"cannot open c:\\a.accdb", "x86", "v11.0.0 build 1", true, "Access2007"},
        {"cannot open c:\\a.accdb", "x86", "", true, "Access2007"},     // no version counts as old
        {"cannot open c:\\a.accdb", "x86", "vX.1", true, "Access2007"}, // not a number counts as old
        {"cannot open c:\\a.accdb", "x86", "v12.0.0 build 1", false, "Access2007"},
        {"cannot open c:\\a.mdb", "x64", "v16.0.1 build 2", false, ""},
        {"Cannot create ODBC alias", "x64", "", false, ""},
        {"disk full", "x64", "", false, ""},
    };
    for (const Case& c : cases) {
        TOfficeVersionSolution s;
        EXPECT_EQ(s.Analyse(c.error, c.bitness, c.version), c.advised) << c.error << " " << c.version;
        EXPECT_EQ(s.ProductTag(), c.tag) << c.error;
        EXPECT_EQ(s.HelpKey(), c.advised ? "office_engine" : "");
        EXPECT_EQ(s.ExeBitness(), "x86");
        if (c.advised) {
            EXPECT_EQ(s.Solution(),
                      "If you can not open Office 2007 and above file (*.accdb, *.xlsx), please "
                      "download and install Microsoft Access Database Engine.");
        }
    }
    // Without a recorded Access application path the bitness counts as x86
    // and the version as unknown, so an .accdb error is advised.
    TOfficeVersionSolution s;
    // The one-argument form falls back to x86 bitness and an unknown version.
    EXPECT_TRUE(s.Analyse("x.accdb"));
    EXPECT_EQ(s.OfficeBitness(), "x86");
}
