/*
 * Carries out a command-line run of the database conversion: Run checks verify=, logs on to the
 * source and destination, then does the first kind of work the arguments ask for. The order is
 * workspace, session, one-line conversion, list, source_sql, dest_sql, sql. Logon takes its
 * settings from the arguments when any argument name contains "database" or "server", otherwise
 * from the session's [SourceDB] and [TargetDB] sections. Workspaces, one-line conversions and
 * sessions all end in RunSession, which hands the file to TConvertSessionCmdHandler. Failures are
 * written to the processor's logger and make the result false.
 */
#include "cmdline/DBConvertCmdLineProcessor.h"

#include "app/DBObjectFactory.h"
#include "app/SessionObjectFactory.h"
#include "cmdline/ConvertSessionCmdHandler.h"
#include "cmdline/OneLineConversion.h"
#include "cmdline/SourceListing.h"
#include "core/TextUtils.h"
#include "dac/DacScript.h"
#include "db/DBDictionary.h"
#include "db/DBLogon.h"
#include "db/SqlExecutor.h"
#include "platform/Exception.h"
#include "platform/TextFile.h"
#include "session/MyIniFile.h"
#include "session/TaskSession.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace velmora {

namespace {

bool IsFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// Splits at '\n' and drops one '\r' before it; a final newline adds no empty line: "a\r\nb\n"
// gives {"a", "b"}, and empty text gives no lines.
std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t lf = text.find('\n', start);
        std::string line = text.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (lf == std::string::npos) break;
        start = lf + 1;
    }
    return lines;
}

} // namespace

// Sets verify for 1, true or yes (case ignored) and returns whether the value was understood:
// verify=maybe gives verify false and returns false, while an absent verify= returns true.
bool ParseVerifyArgument(const TParamList& params, bool& verify) {
    const std::string value = LowerCase(ParamValue(params, "verify"));
    verify = value == "1" || value == "true" || value == "yes";
    return verify || value.empty() || value == "0" || value == "false" || value == "no";
}

TDBConvertCmdLineProcessor::TDBConvertCmdLineProcessor(TDBObjectFactory* sourceDB, TDBObjectFactory* destDB,
                                                       TDBConvertObjectFactory* sourceConvert,
                                                       TDBConvertObjectFactory* destConvert,
                                                       TSessionObjectFactory* sessionObjectFactory)
    : TCmdLineProcessor(sessionObjectFactory), FSourceDBObjectFactory(sourceDB), FDestDBObjectFactory(destDB),
      FSourceConvertObjectFactory(sourceConvert), FDestConvertObjectFactory(destConvert) {}

bool TDBConvertCmdLineProcessor::Run() {
    // Read before Logon, which takes its sections from this file even when a workspace or other
    // work is run.
    FSessionFile = ParamValue("session");
    if (bool verify = false; !ParseVerifyArgument(FParams, verify)) {
        Logger().Error("verify=" + ParamValue("verify") + ": give verify=1 or verify=0; nothing was run.");
        return false;
    }
    if (!Logon()) return false;
    FWorkspaceFile = ParamValue("workspace");
    // workspace= wins over session=; the session then serves only for logging on.
    if (!FWorkspaceFile.empty()) return RunWorkspace();
    if (!FSessionFile.empty()) return RunSession(FSessionFile);
    if (OneLineConversionAsked(FParams)) return RunOneLine();
    if (!ParamValue("list").empty()) return RunList();
    static const std::pair<const char*, const char*> kSqlArgs[] = {
        {"source_sql", "source"}, {"dest_sql", "dest"}, {"sql", "check"}};
    for (const auto& [arg, target] : kSqlArgs) {
        std::string file = ParamValue(arg);
        if (!file.empty()) {
            FSqlFile = file;
            FSqlTarget = target;
            return RunSqlFile();
        }
    }
    // Logged on, but no argument asked for work: say so rather than succeed.
    Logger().Error(
        "Nothing was run: give session=, workspace=, tables=, query=, list=, source_sql=, dest_sql= or sql= "
        "(see --help).");
    return false;
}

bool TDBConvertCmdLineProcessor::HasLogonParams() const {
    for (const std::string& p : FParams) {
        size_t eq = p.find('=');
        if (eq == std::string::npos) continue;
        std::string name = LowerCase(p.substr(0, eq));
        // Any argument whose name contains database or server (case ignored) counts, e.g.
        // dbf_database=out, and switches both sides to the arguments.
        if (name.find("database") != std::string::npos || name.find("server") != std::string::npos)
            return true;
    }
    return false;
}

bool TDBConvertCmdLineProcessor::SessionHasSection(const std::string& section) const {
    if (!IsFile(FSessionFile)) return false;
    return TMyIniFile(FSessionFile).SectionExists(section);
}

bool TDBConvertCmdLineProcessor::LogonSide(TDBObjectFactory* factory, bool useParams,
                                           const std::string& section) {
    try {
        TDBLogon* logon = factory->LogonAs<TDBLogon>();
        if (useParams) {
            // A side without its file or folder gets the logon option's own text.
            TDBLogonOption* option = logon->LogonOption();
            option->LoadFromParams(FParams);
            // LoadFromParams comes first so Validate sees the arguments; only a side given no
            // database runs Validate, and its ErrorText is logged.
            if (Trim(option->GetDatabase()).empty() && !option->Validate()) {
                Logger().Error(option->ErrorText);
                return false;
            }
            return logon->LogonFromParams(FParams);
        }
        TMyIniFile ini(FSessionFile);
        // A setting the command line gives (dbf_codepage) wins over the section's.
        return logon->LogonFromIni(ini, section, FParams);
    } catch (const std::exception& e) {
        Logger().Error(e.what());
        return false;
    }
}

bool TDBConvertCmdLineProcessor::Logon() {
    // Neither side has a factory, so there is nothing to log on to.
    if (!FSourceDBObjectFactory && !FDestDBObjectFactory) return true;
    bool useParams = HasLogonParams();
    // One factory shared by both sides is logged on once, through the source branch, which may
    // then use [TargetDB].
    bool shared = FSourceDBObjectFactory == FDestDBObjectFactory;
    // A listing needs only the side it lists.
    std::string list = LowerCase(ParamValue("list"));
    // list=dest with two factories skips the source; list=source skips the destination; any other
    // list value needs both.
    bool needSource = list != "dest" || shared;
    bool needDest = list != "source";

    if (FSourceDBObjectFactory && needSource) {
        bool ok;
        if (useParams) {
            ok = LogonSide(FSourceDBObjectFactory, true, "");
        } else if (SessionHasSection("SourceDB")) {
            ok = LogonSide(FSourceDBObjectFactory, false, "SourceDB");
        } else if (shared && SessionHasSection("TargetDB")) {
            ok = LogonSide(FSourceDBObjectFactory, false, "TargetDB");
        } else {
            Logger().Error("Can not logon Source DB, no cmd params, no ini values.");
            ok = false;
        }
        // A failed source logon stops before the destination is tried.
        if (!ok) return false;
    }

    if (FDestDBObjectFactory && !shared && needDest) {
        if (useParams) return LogonSide(FDestDBObjectFactory, true, "");
        if (SessionHasSection("TargetDB")) return LogonSide(FDestDBObjectFactory, false, "TargetDB");
        Logger().Error("Can not logon Target DB, no cmd params, no ini values.");
        return false;
    }
    return true;
}

bool TDBConvertCmdLineProcessor::RunWorkspace() {
    if (!IsFile(FWorkspaceFile)) {
        Logger().Error("workspace file: " + FWorkspaceFile + " not exists.");
        return false;
    }
    Logger().Info(FWorkspaceFile);
    bool ok = true;
    for (const std::string& line : TextLines(ReadTextFileUtf8(FWorkspaceFile))) {
        // Lines are taken as they are; only empty ones are passed over.
        if (line.empty()) continue;
        // A session that cannot be loaded or run is logged and fails the
        // run; the sessions after it still run.
        try {
            // RunSession comes before && so that a failed session does not stop the ones after it
            // from running.
            ok = RunSession(line) && ok;
        } catch (const std::exception& e) {
            Logger().Error(e.what());
            ok = false;
        }
    }
    return ok;
}

bool TDBConvertCmdLineProcessor::RunSession(const std::string& file) {
    if (!IsFile(file)) {
        Logger().Error("session file: " + file + " not exists.");
        return false;
    }
    Logger().Info(file);
    // Rejected unless the session object factory accepts the file as a session.
    if (!FSessionObjectFactory || !FSessionObjectFactory->IsSessionFile(file)) {
        Logger().Error("invalid session file: " + file);
        return false;
    }
    return TConvertSessionCmdHandler(FSessionObjectFactory).Run(file, FLogFileName);
}

bool TDBConvertCmdLineProcessor::RunOneLine() {
    // The one-line session is built from the dictionaries of both sides.
    if (!FSourceDBObjectFactory || !FDestDBObjectFactory) {
        Logger().Error("A one-line conversion needs both databases.");
        return false;
    }
    TOneLineSession session =
        BuildOneLineSession(FParams, *FSourceDBObjectFactory->DictionaryAs<TDBDictionary>(),
                            *FDestDBObjectFactory->DictionaryAs<TDBDictionary>());
    namespace fs = std::filesystem;
    std::string file = ParamValue("save_session");
    std::string temp;
    if (file.empty()) {
        // The session lives only for this run.
        std::string pattern = (fs::temp_directory_path() / "velmora-run-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so pattern then holds the name of the folder it
        // made.
        if (!::mkdtemp(pattern.data())) throw Exception("Cannot make a temporary folder for the session.");
        temp = pattern;
        file = temp + "/run" + session.Extension;
    } else if (fs::path(file).extension().empty()) {
        // save_session=orders becomes orders.ula when the session's extension is .ula; an
        // extension compares with SameText, so ORDERS.ULA is accepted and orders.txt is refused.
        file += session.Extension;
    } else if (!SameText(fs::path(file).extension().string(), session.Extension)) {
        Logger().Error("save_session=" + file + ": this conversion is saved as a " + session.Extension +
                       " file; nothing was converted.");
        return false;
    }
    // Removes the temporary folder and the session in it when this method leaves by return or
    // exception; a saved session has an empty Dir and stays.
    struct TTempRemover {
        std::string Dir;
        ~TTempRemover() {
            std::error_code ec;
            if (!Dir.empty()) std::filesystem::remove_all(Dir, ec);
        }
    } remover{temp};
    if (temp.empty()) {
        // Written through the session itself, so the file holds every key
        // the wizard would write and keeps a backup of what was there.
        std::string draft = file + ".new";
        // A draft next to the target is loaded and then removed on both the success and the
        // failure path, leaving only the saved file.
        WriteFileUtf8(draft, session.Text);
        std::unique_ptr<TObject> loaded;
        try {
            loaded = FSessionObjectFactory->LoadSessionObject(draft);
        } catch (...) {
            std::error_code ec;
            fs::remove(draft, ec);
            throw;
        }
        std::error_code ec;
        fs::remove(draft, ec);
        // Only a TTaskSession can be saved back; any other loaded object ends the run with an
        // exception.
        auto* task = dynamic_cast<TTaskSession*>(loaded.get());
        if (!task) throw Exception("The one-line session could not be made.");
        task->SaveToFile(file);
        Logger().Info("Saved the session as " + file);
    } else {
        WriteFileUtf8(file, session.Text);
    }
    // Runs while the remover is still alive, so the temporary session exists for the whole run.
    return RunSession(file);
}

bool TDBConvertCmdLineProcessor::RunList() {
    std::string side = LowerCase(ParamValue("list"));
    TDBObjectFactory* factory = side == "source" ? FSourceDBObjectFactory
                                : side == "dest" ? FDestDBObjectFactory
                                                 : nullptr;
    // Checked before the factory, so a wrong side value gets its own message.
    if (side != "source" && side != "dest") {
        Logger().Error("list=" + ParamValue("list") + ": give list=source or list=dest.");
        return false;
    }
    if (!factory) {
        Logger().Error("list=" + side + ": that side is not logged on.");
        return false;
    }
    std::cout << ListTables(*factory->DictionaryAs<TDBDictionary>(), factory->GetConnection());
    std::cout.flush();
    // The result is the stream's state, so a failed write to standard output fails the run.
    return static_cast<bool>(std::cout);
}

bool TDBConvertCmdLineProcessor::RunSqlFile() {
    TDBObjectFactory* factory = nullptr;
    if (FSqlTarget == "source")
        factory = FSourceDBObjectFactory;
    else if (FSqlTarget == "dest")
        factory = FDestDBObjectFactory;
    else
        factory = FSourceDBObjectFactory ? FSourceDBObjectFactory : FDestDBObjectFactory;
    if (!factory) {
        Logger().Error("can not execute sql file, check your parameter sql/source_sql/dest_sql.");
        return false;
    }
    Logger().Info("start execute sql.");
    bool ok = true;
    try {
        std::string text = ReadTextFileUtf8(FSqlFile);
        // The whole SQL text goes into the log before it runs.
        Logger().Info(text);
        ok = factory->SqlExecutorAs<TSqlExecutor>()->Execute(text);
    } catch (const EDacScriptError& e) {
        Logger().Error(std::string("exception: ") + e.what());
        Logger().Error("failing statement: " + e.Statement);
        ok = false;
    } catch (const std::exception& e) {
        Logger().Error(std::string("exception: ") + e.what());
        ok = false;
    }
    // The end line is logged on success and failure alike.
    Logger().Info("end execute sql.");
    return ok;
}

} // namespace velmora
