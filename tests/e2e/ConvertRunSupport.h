// Runs of the built program on saved sessions for the end-to-end tests: a
// temporary folder with the DBF destination, session files written as the
// Windows product writes them, the run's log and the rows read back.
//
//   TConvertRun r;
//   std::string s = r.Session("t.uld", Head("TableToTable", "Table", "Table") + lines + kTail);
//   r.Run("session=" + s, "real/nwind.mdb", "dBaseIII"); // exit status; r.Log holds the log
#pragma once
#include "platform/ConsoleCommand.h"
#include "support/TestEnv.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace velmora::test {

struct TConvertRun {
    TConvertRun() : Root(MakeTempDir("velmora-e2e")) { std::filesystem::create_directories(Dbf()); }

    std::string Dbf() const { return Root + "/dbf"; }
    std::string Access(const std::string& file) const { return FixturesDir() + "/access/" + file; }
    // A session file of `lines` (CR LF line ends, as the Windows product writes them).
    std::string Session(const std::string& name, const std::vector<std::string>& lines) const {
        std::string text;
        for (const std::string& l : lines)
            text += l + "\r\n";
        WriteFileBytes(Root + "/" + name, text);
        return Root + "/" + name;
    }
    // Runs the program with logon arguments; returns the exit status.
    int Run(const std::string& args, const std::string& access, const std::string& flavour = "dBaseIV") {
        std::string env = "env -u DISPLAY HOME=" + Root + " VELMORA_CONFIG_HOME=" + Root +
                          "/config VELMORA_APPDATA=" + Root + "/data VELMORA_DOCUMENTS=" + Root + "/docs " +
                          Env;
        int status = -1;
        Output = RunShellCommand(env + "'" + ::velmora::test::VelmoraExe() + "' " + args +
                                     " 'access_database=" + Access(access) + "' dbf_database=" + Dbf() +
                                     " dbf_format=" + flavour + " logfile=" + Root + "/run.log",
                                 Root, &status);
        Log = std::filesystem::exists(Root + "/run.log") ? ReadFileBytes(Root + "/run.log") : "";
        return status;
    }
    void CreateTables(const std::string& sql, const std::string& access,
                      const std::string& flavour = "dBaseIV") {
        WriteFileBytes(Root + "/create.sql", sql);
        ASSERT_EQ(Run("dest_sql=" + Root + "/create.sql", access, flavour), 0) << Log;
    }
    // The table's rows as dbfread gives them: one line per row, values joined by "|".
    std::string Rows(const std::string& table, const std::string& columns) {
        std::string script = "import dbfread\n"
                             "for r in dbfread.DBF('" +
                             Dbf() + "/" + table +
                             "', char_decode_errors='replace'):\n"
                             "    print('|'.join(str(r[c]) for c in '" +
                             columns + "'.split(',')))\n";
        WriteFileBytes(Root + "/read.py", script);
        return RunShellCommand("/usr/bin/python3 " + Root + "/read.py", Root);
    }
    // The fields' bytes in each live record, as tests/e2e/dbf_fields.py prints them.
    std::string Fields(const std::string& table, const std::string& columns) const {
        return RunShellCommand("/usr/bin/python3 '" + ::velmora::test::SourceDir() +
                                   "/tests/e2e/dbf_fields.py' '" + Dbf() + "/" + table + "' " + columns,
                               Root);
    }
    static size_t LineCount(const std::string& s) {
        return static_cast<size_t>(std::count(s.begin(), s.end(), '\n'));
    }

    std::string Root, Output, Log;
    std::string Env; // more "NAME=value " settings for the program's environment
};

inline std::vector<std::string> Head(const std::string& kind, const std::string& source,
                                     const std::string& dest) {
    return {"[Load]", "ConvertType=" + kind, "SourceType=" + source, "DestType=" + dest, "SourceStoreType="};
}

inline std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline const std::vector<std::string> kTail = {"LoadRowsType=All", "LoadRows=0", "SkipRows=0",
                                               "ErrorsToAllow=0", "LogFile="};

} // namespace velmora::test
