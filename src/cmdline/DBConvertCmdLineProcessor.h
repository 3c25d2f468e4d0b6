#pragma once
#include "cmdline/CmdLineProcessor.h"

namespace velmora {

class TDBObjectFactory;
class TDBConvertObjectFactory;

// verify=: 1, true or yes asks for the written rows to be read back and
// compared, 0, false, no or no argument not; false for any other value.
bool ParseVerifyArgument(const TParamList& params, bool& verify);

// The command line of a database-to-database product: logs on to both sides
// (from logon arguments or the session file's "SourceDB"/"TargetDB"
// sections), then runs a workspace, a session, a one-line conversion, a
// listing or an SQL script file.
class TDBConvertCmdLineProcessor : public TCmdLineProcessor {
public:
    TDBConvertCmdLineProcessor(TDBObjectFactory* sourceDB, TDBObjectFactory* destDB,
                               TDBConvertObjectFactory* sourceConvert, TDBConvertObjectFactory* destConvert,
                               TSessionObjectFactory* sessionObjectFactory);

    bool Run() override;

    const std::string& WorkspaceFile() const { return FWorkspaceFile; }
    const std::string& SessionFile() const { return FSessionFile; }
    const std::string& SqlFile() const { return FSqlFile; }
    const std::string& SqlTarget() const { return FSqlTarget; }

protected:
    bool Logon();
    bool RunWorkspace();
    bool RunSession(const std::string& file);
    bool RunSqlFile();
    // tables= or query=: the arguments made into a session and run as one.
    bool RunOneLine();
    // list=source|dest: the side's tables and views on standard output.
    bool RunList();

private:
    bool HasLogonParams() const;
    bool SessionHasSection(const std::string& section) const;
    bool LogonSide(TDBObjectFactory* factory, bool useParams, const std::string& section);

    TDBObjectFactory* FSourceDBObjectFactory;
    TDBObjectFactory* FDestDBObjectFactory;
    TDBConvertObjectFactory* FSourceConvertObjectFactory;
    TDBConvertObjectFactory* FDestConvertObjectFactory;
    std::string FWorkspaceFile;
    std::string FSessionFile;
    std::string FSqlFile;
    std::string FSqlTarget;
};

} // namespace velmora
