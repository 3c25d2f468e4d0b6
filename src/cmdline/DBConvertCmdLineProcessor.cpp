#include "cmdline/DBConvertCmdLineProcessor.h"

#include "app/DBObjectFactory.h"
#include "app/SessionObjectFactory.h"
#include "cmdline/ConvertSessionCmdHandler.h"
#include "core/TextUtils.h"
#include "dac/DacScript.h"
#include "db/DBLogon.h"
#include "db/SqlExecutor.h"
#include "platform/TextFile.h"
#include "session/MyIniFile.h"

#include <filesystem>

namespace velmora {

namespace {

bool IsFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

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

TDBConvertCmdLineProcessor::TDBConvertCmdLineProcessor(TDBObjectFactory* sourceDB, TDBObjectFactory* destDB,
                                                       TDBConvertObjectFactory* sourceConvert,
                                                       TDBConvertObjectFactory* destConvert,
                                                       TSessionObjectFactory* sessionObjectFactory)
    : TCmdLineProcessor(sessionObjectFactory), FSourceDBObjectFactory(sourceDB), FDestDBObjectFactory(destDB),
      FSourceConvertObjectFactory(sourceConvert), FDestConvertObjectFactory(destConvert) {}

bool TDBConvertCmdLineProcessor::Run() {
    FSessionFile = ParamValue("session");
    if (!Logon()) return false;
    FWorkspaceFile = ParamValue("workspace");
    if (!FWorkspaceFile.empty()) return RunWorkspace();
    if (!FSessionFile.empty()) return RunSession(FSessionFile);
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
        "Nothing was run: give session=, workspace=, source_sql=, dest_sql= or sql= (see --help).");
    return false;
}

bool TDBConvertCmdLineProcessor::HasLogonParams() const {
    for (const std::string& p : FParams) {
        size_t eq = p.find('=');
        if (eq == std::string::npos) continue;
        std::string name = LowerCase(p.substr(0, eq));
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
            if (Trim(option->GetDatabase()).empty() && !option->Validate()) {
                Logger().Error(option->ErrorText);
                return false;
            }
            return logon->LogonFromParams(FParams);
        }
        TMyIniFile ini(FSessionFile);
        return logon->LogonFromIni(ini, section);
    } catch (const std::exception& e) {
        Logger().Error(e.what());
        return false;
    }
}

bool TDBConvertCmdLineProcessor::Logon() {
    if (!FSourceDBObjectFactory && !FDestDBObjectFactory) return true;
    bool useParams = HasLogonParams();
    bool shared = FSourceDBObjectFactory == FDestDBObjectFactory;

    if (FSourceDBObjectFactory) {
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
        if (!ok) return false;
    }

    if (FDestDBObjectFactory && !shared) {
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
    if (!FSessionObjectFactory || !FSessionObjectFactory->IsSessionFile(file)) {
        Logger().Error("invalid session file: " + file);
        return false;
    }
    return TConvertSessionCmdHandler(FSessionObjectFactory).Run(file, FLogFileName);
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
    Logger().Info("end execute sql.");
    return ok;
}

} // namespace velmora
