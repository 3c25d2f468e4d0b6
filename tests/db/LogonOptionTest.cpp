/*
 * Tests the Access and DBF logon option classes in each place their settings are kept: registry
 * entries under a per-class list key, INI session sections, command-line parameters and a
 * TDacConnection. Most tests fill one option object, store it through one channel and load it into
 * a fresh object, so a round trip only passes while save and load use the same value names.
 * Registry tests share state through TRegistryStore, and INI tests use files under
 * test::MakeTempDir. The last test checks the messages Validate leaves in ErrorText.
 */
#include "dac/DacConnection.h"
#include "db/AccessDBLogonOption.h"
#include "db/DBFDBLogonOption.h"
#include "db/PasswordCipher.h"
#include "platform/RegistryStore.h"
#include "session/MyIniFile.h"
#include "support/TestEnv.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace velmora;

// The list key depends only on the option class, while ListKeyName maps type names such as "SQL
// Server" to shorter key names.
TEST(LogonOptionRegistry, EntryNamesAreMangledAndListedBack) {
    TDBFDBLogonOption opt;
    EXPECT_EQ(opt.GetListKey(), "Software\\Corvanta\\DBFList");
    EXPECT_EQ(TAccessDBLogonOption().GetListKey(), "Software\\Corvanta\\AccessList");
    EXPECT_EQ(TDBLogonOption::ListKeyName("PostgreSQL"), "Postgres");
    EXPECT_EQ(TDBLogonOption::ListKeyName("SQL Server"), "SqlServer");

    opt.Database = "C:\\data\\dbf";
    // Entry names become subkey names: as the KeyExists checks show, a backslash is stored as
    // _$slash$_ and a forward slash as _$fslash$_.
    opt.SaveToRegistry("C:\\data\\dbf");
    opt.SaveToRegistry("u@/home/u/out");
    TRegistryStore store;
    EXPECT_TRUE(store.KeyExists("Software\\Corvanta\\DBFList\\C:_$slash$_data_$slash$_dbf"));
    EXPECT_TRUE(store.KeyExists("Software\\Corvanta\\DBFList\\u@_$fslash$_home_$fslash$_u_$fslash$_out"));
    // These keys are made directly: C:_$slash$_data is listed back unmangled as C:\data, while
    // LastTime does not appear among the names at all.
    store.CreateKey("Software\\Corvanta\\DBFList\\C:_$slash$_data");
    store.CreateKey("Software\\Corvanta\\DBFList\\LastTime");

    std::vector<std::string> names = opt.GetEntryNames();
    // The expected order is the order in which the keys were created.
    EXPECT_EQ(names, (std::vector<std::string>{"C:\\data\\dbf", "u@/home/u/out", "C:\\data"}));
    EXPECT_EQ(TLogonOption::EntryDisplayName("C://data//dbf"), "C:\\data\\dbf");

    // The role is stored under the list key as "Last" + role + "Server", so "Dest" lands in
    // LastDestServer; a role never written reads back as "".
    opt.WriteLastEntry("Dest", "C:\\data\\dbf");
    EXPECT_EQ(store.ReadString("Software\\Corvanta\\DBFList", "LastDestServer").value_or(""),
              "C:\\data\\dbf");
    EXPECT_EQ(opt.ReadLastEntry("Dest"), "C:\\data\\dbf");
    EXPECT_EQ(opt.ReadLastEntry("Source"), "");
}

TEST(LogonOptionRegistry, PasswordIsStoredOnlyWhenAskedAndRoundTrips) {
    TAccessDBLogonOption opt;
    opt.Database = "/data/a.mdb";
    opt.Username = "admin";
    opt.Password = "secret123";
    opt.UseUnicode = "False";

    // With SavePassword off, Password is written as an empty value, not left absent (the "?"
    // fallback is not returned), and PasswordEncrypted is still "1".
    opt.SavePassword = false;
    opt.SaveToRegistry("nosave");
    TRegistryStore store;
    const std::string key = "Software\\Corvanta\\AccessList\\nosave";
    EXPECT_EQ(store.ReadString(key, "Password").value_or("?"), "");
    EXPECT_EQ(store.ReadString(key, "PasswordEncrypted").value_or(""), "1");

    opt.SavePassword = true;
    // With SavePassword on, the registry holds EncryptPassword's hex text rather than the plain
    // password.
    opt.SaveToRegistry("save");
    EXPECT_EQ(store.ReadString("Software\\Corvanta\\AccessList\\save", "Password").value_or(""),
              EncryptPassword("secret123"));

    TAccessDBLogonOption back;
    // The stored PasswordEncrypted flag makes the load decipher the hex back to "secret123".
    back.LoadFromRegistry("save");
    EXPECT_TRUE(back.SavePassword);
    EXPECT_TRUE(back.PasswordEncrypted);
    EXPECT_EQ(back.Password, "secret123");
    EXPECT_EQ(back.Username, "admin");
    EXPECT_EQ(back.Database, "/data/a.mdb");
    EXPECT_EQ(back.UseUnicode, "False");

    // A missing entry is created and reads as all-false.
    TAccessDBLogonOption fresh;
    // Loading an entry that does not exist creates its key as a side effect.
    fresh.LoadFromRegistry("missing");
    EXPECT_TRUE(store.KeyExists("Software\\Corvanta\\AccessList\\missing"));
    EXPECT_FALSE(fresh.SavePassword);
    EXPECT_EQ(fresh.Password, "");
    EXPECT_EQ(fresh.UseUnicode, "False");
}

TEST(LogonOptionIni, SessionSectionKeepsEncipheredPasswordAndIsPrivate) {
    std::string dir = test::MakeTempDir();
    std::string file = dir + "/s.uld";
    {
        TDBFDBLogonOption opt;
        opt.Database = "/data/dbf";
        opt.Username = "u";
        opt.Password = "pw";
        opt.SavePassword = false;
        opt.DBFFormat = "dfFoxPro2";
        opt.CodePage = "1251";
        TMyIniFile ini(file);
        // The inner scope ends the ini object before the file's mode is checked; writing a
        // password section leaves the file readable and writable by its owner only.
        opt.SaveToIni(ini, "TargetDB");
    }
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    TMyIniFile ini(file);
    // Unlike the registry, the INI section keeps the enciphered password even though SavePassword
    // is written as "0".
    EXPECT_EQ(ini.ReadString("TargetDB", "Password", ""), EncryptPassword("pw"));
    EXPECT_EQ(ini.ReadString("TargetDB", "SavePassword", ""), "0");
    EXPECT_EQ(ini.ReadString("TargetDB", "PasswordEncrypted", ""), "1");
    EXPECT_EQ(ini.ReadString("TargetDB", "DBType", ""), "DBF");
    // UseUnicode was never set, yet it is written as "1" and read back as "True", so the DBF
    // option starts with unicode on and INI values are stored as 0/1.
    EXPECT_EQ(ini.ReadString("TargetDB", "UseUnicode", ""), "1");
    EXPECT_EQ(ini.ReadString("TargetDB", "CodePage", ""), "1251");

    TDBFDBLogonOption back;
    // The section is found although its name is given in lower case.
    back.LoadFromIni(ini, "targetdb");
    EXPECT_EQ(back.Password, "pw");
    EXPECT_EQ(back.Database, "/data/dbf");
    EXPECT_EQ(back.DBFFormat, "dfFoxPro2");
    EXPECT_EQ(back.UseUnicode, "True");
    EXPECT_EQ(back.CodePage, "1251");
    // A command line's dbf_codepage wins over the section's; without one the
    // section's stays.
    back.OverrideFromParams({"dbf_database=/elsewhere"});
    // Only the code page key is taken from the parameters: dbf_database=/elsewhere leaves Database
    // unchanged, and DBF_CODEPAGE matches whatever its case.
    EXPECT_EQ(back.CodePage, "1251");
    back.OverrideFromParams({"DBF_CODEPAGE=utf-8"});
    EXPECT_EQ(back.CodePage, "utf-8");
    EXPECT_EQ(back.Database, "/data/dbf");
}

TEST(LogonOptionIni, DefaultsOfAHandWrittenSection) {
    std::string file = test::MakeTempDir() + "/h.uld";
    // The section holds no flags, so every other field takes its INI load default.
    test::WriteFileBytes(file, "[TargetDB]\r\nDatabase=/x\r\nPassword=plain\r\n");
    TMyIniFile ini(file);
    TDBFDBLogonOption opt;
    opt.LoadFromIni(ini, "TargetDB");
    // When loading from an INI, a missing format becomes dfdBaseVII; LoadFromParams instead leaves
    // it empty.
    EXPECT_EQ(opt.DBFFormat, "dfdBaseVII");
    EXPECT_EQ(opt.Password, "plain"); // not flagged as enciphered
    EXPECT_EQ(opt.UseUnicode, "False");
    EXPECT_EQ(opt.CodePage, ""); // the process setting
    // A session without a password does not change the file's mode.
    EXPECT_NE(std::filesystem::status(file).permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::none);
}

TEST(LogonOptionParams, AccessFallbacksAndDbfKeys) {
    struct Case {
        std::vector<std::string> params;
        std::string database, user, password, unicode;
    };
    // An access_ key wins over the plain key only when it is non-empty: " /b.mdb " is trimmed and
    // used, while an empty access_database falls back to database=. Unicode text is lower-cased
    // ("TRUE" gives "true") and is "False" when absent, the first of two duplicate keys wins, and
    // an entry without "=" is ignored.
    const Case cases[] = {
        {{"database=/a.mdb"}, "/a.mdb", "", "", "False"},
        {{"ACCESS_DATABASE= /b.mdb ", "database=/a.mdb"}, "/b.mdb", "", "", "False"},
        {{"access_database=", "database=/a.mdb", "username=u", "password=p"}, "/a.mdb", "u", "p", "False"},
        {{"access_username=au", "username=u", "access_unicode=TRUE"}, "", "au", "", "true"},
        {{"access_database=/first.mdb", "access_database=/second.mdb", "noequals"},
         "/first.mdb",
         "",
         "",
         "False"},
    };
    for (const Case& c : cases) {
        TAccessDBLogonOption opt;
        opt.LoadFromParams(c.params);
        // params[0] labels which case failed.
        EXPECT_EQ(opt.Database, c.database) << c.params[0];
        EXPECT_EQ(opt.Username, c.user) << c.params[0];
        EXPECT_EQ(opt.Password, c.password) << c.params[0];
        EXPECT_EQ(opt.UseUnicode, c.unicode) << c.params[0];
    }

    TDBFDBLogonOption dbf;
    // The DBF option reads only dbf_ keys, so database=/ignored has no effect; the password is
    // trimmed to "p".
    dbf.LoadFromParams({"database=/ignored", "dbf_database=/out", "dbf_password= p ", "dbf_unicode=False"});
    EXPECT_EQ(dbf.Database, "/out");
    EXPECT_EQ(dbf.Password, "p");
    EXPECT_EQ(dbf.DBFFormat, ""); // no dbf_format: empty, not the default
    EXPECT_EQ(dbf.UseUnicode, "false");
    // A second load starts from empty fields rather than keeping /out.
    dbf.LoadFromParams({"database=/ignored"});
    EXPECT_EQ(dbf.Database, "");
}

TEST(LogonOptionParams, CommandLineFragments) {
    TAccessDBLogonOption a;
    a.Username = "u";
    a.Password = "p w";
    a.Database = "/d/a b.mdb";
    a.UseUnicode = "True";
    // Every fragment starts with a space and quotes its value; username, password, database and
    // unicode are always emitted, even when empty.
    EXPECT_EQ(a.GetCommandLine(), " access_username=\"u\" access_password=\"p w\" access_database=\"/d/a "
                                  "b.mdb\" access_unicode=\"True\"");
    TDBFDBLogonOption d;
    d.Database = "/out";
    d.DBFFormat = "dfdBaseIV";
    d.UseUnicode = "False";
    EXPECT_EQ(d.GetCommandLine(),
              " dbf_username=\"\" dbf_password=\"\" dbf_database=\"/out\" dbf_format=\"dfdBaseIV\""
              " dbf_unicode=\"False\"");
    // dbf_codepage is appended only once CodePage is non-empty.
    d.CodePage = "866";
    EXPECT_EQ(d.GetCommandLine(),
              " dbf_username=\"\" dbf_password=\"\" dbf_database=\"/out\" dbf_format=\"dfdBaseIV\""
              " dbf_unicode=\"False\" dbf_codepage=\"866\"");
    // What a batch line carries logs on to the same settings.
    TDBFDBLogonOption back;
    back.LoadFromParams(
        {"dbf_database=/out", "dbf_format=dfdBaseIV", "dbf_unicode=False", "dbf_codepage=866"});
    EXPECT_EQ(back.Database, d.Database);
    EXPECT_EQ(back.DBFFormat, d.DBFFormat);
    EXPECT_EQ(back.CodePage, d.CodePage);
}

TEST(LogonOptionConnection, WriteAndReadConnection) {
    struct Case {
        const char* file;
        const char* driver;
    };
    // dvAccdb is chosen only when the file name itself ends in .accdb, in any case; .mdb, no
    // extension, or .accdb in a folder name give dvAuto.
    for (Case c : {Case{"/x/DB.ACCDB", "dvAccdb"}, Case{"/x/db.accdb", "dvAccdb"},
                   Case{"/x/db.mdb", "dvAuto"}, Case{"/x/db", "dvAuto"}, Case{"/x.accdb/db", "dvAuto"}}) {
        TAccessDBLogonOption opt;
        opt.Database = c.file;
        opt.UseUnicode = "True";
        TDacConnection conn;
        opt.WriteConnection(conn);
        EXPECT_EQ(conn.SpecificOptions().Values("DriverVersion"), c.driver) << c.file;
        EXPECT_EQ(conn.Database(), c.file);
    }

    TDBFDBLogonOption dbf;
    dbf.Database = "/out";
    dbf.Username = "u";
    dbf.Password = "p";
    dbf.DBFFormat = "dfVisualFoxPro";
    dbf.UseUnicode = "False";
    // The code page is trimmed on its way into the connection, " UTF-8 " becoming "UTF-8", and
    // Direct is set to True.
    dbf.CodePage = " UTF-8 ";
    TDacConnection conn;
    dbf.WriteConnection(conn);
    EXPECT_EQ(conn.SpecificOptions().Values("CodePage"), "UTF-8");
    EXPECT_EQ(conn.SpecificOptions().Values("Direct"), "True");
    EXPECT_EQ(conn.SpecificOptions().Values("DBFFormat"), "dfVisualFoxPro");
    EXPECT_EQ(conn.SpecificOptions().Values("UseUnicode"), "False");
    TDBFDBLogonOption back;
    // ReadConnection restores every field from the connection, so the code page comes back already
    // trimmed.
    back.ReadConnection(conn);
    EXPECT_EQ(back.Database, "/out");
    EXPECT_EQ(back.Username, "u");
    EXPECT_EQ(back.Password, "p");
    EXPECT_EQ(back.DBFFormat, "dfVisualFoxPro");
    EXPECT_EQ(back.UseUnicode, "False");
    EXPECT_EQ(back.CodePage, "UTF-8");

    // The user and the database are joined with "@".
    EXPECT_EQ(dbf.GetConnectionName(conn), "u@/out");
    // With no user or server, the name is the database alone; a user, server and non-zero port
    // give user@server:port; server and database without a user give server:database.
    EXPECT_EQ(TDBLogonOption::ConnectionName("", "", 0, "/a.mdb"), "/a.mdb");
    EXPECT_EQ(TDBLogonOption::ConnectionName("sa", "host", 1433, ""), "sa@host:1433");
    EXPECT_EQ(TDBLogonOption::ConnectionName("", "host", 0, "db"), "host:db");
}

TEST(LogonOptionValidate, Messages) {
    std::string dir = test::MakeTempDir();
    test::WriteFileBytes(dir + "/a.mdb", "x");
    struct Case {
        std::string database;
        bool ok;
        std::string access, dbf;
    };
    const Case cases[] = {
        {"  ", false, "Please choose Access file.", "Please choose DBF path."},
        {dir + "/none", false, "File " + dir + "/none not exists.", "Path " + dir + "/none not exists."},
    };
    for (const Case& c : cases) {
        TAccessDBLogonOption a;
        a.Database = c.database;
        EXPECT_FALSE(a.Validate());
        EXPECT_EQ(a.ErrorText, c.access);
        TDBFDBLogonOption d;
        d.Database = c.database;
        EXPECT_FALSE(d.Validate());
        EXPECT_EQ(d.ErrorText, c.dbf);
    }
    // An existing file passes for Access, while the DBF option accepts only a folder, as the
    // checks below show.
    TAccessDBLogonOption a;
    a.Database = dir + "/a.mdb";
    EXPECT_TRUE(a.Validate());
    a.Database = dir; // a folder is no Access file
    EXPECT_FALSE(a.Validate());
    TDBFDBLogonOption d;
    d.Database = dir;
    EXPECT_TRUE(d.Validate());
    d.Database = dir + "/a.mdb"; // a file is no folder
    EXPECT_FALSE(d.Validate());
}
