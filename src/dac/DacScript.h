#pragma once
#include "dac/DacTypes.h"
#include "platform/Exception.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

class TDacConnection;
class TDacQuery;

// A statement of a script failed: the message is the database's, the
// statement's text travels beside it.
class EDacScriptError : public Exception {
public:
    EDacScriptError(const std::string& message, std::string statement)
        : Exception(message), Statement(std::move(statement)) {}
    std::string Statement;
};

// What a script does after a failed statement: raise the failure, stop
// quietly, or go on with the next statement.
enum TDacErrorAction { eaFail, eaAbort, eaContinue };

// A macro written "&name" in the script text. Only macros that were given a
// value are replaced (so Access's "&" concatenation in "a&b" survives a script
// whose macros nobody set).
struct TDacMacro {
    std::string Name;
    std::string Value;
    bool Active = false;
    void SetValue(const std::string& v) {
        Value = v;
        Active = true;
    }
};

// Runs a text of several statements: split at ";" outside quotes, brackets
// and comments (trigger bodies kept whole), lines starting with DEFINE
// skipped, macros replaced, statements run in order. A statement that returns
// rows is opened in DataSet (when set), so the last result stays open there.
class TDacScript {
public:
    using TErrorHandler = std::function<void(TDacScript& script, const std::string& statement,
                                             const std::exception& error, TDacErrorAction& action)>;
    using TAfterExecute =
        std::function<void(TDacScript& script, const std::string& statement, std::int64_t rowsAffected)>;

    explicit TDacScript(TDacConnection* connection = nullptr);
    ~TDacScript();

    TDacConnection* Connection() const { return FConnection; }
    void SetConnection(TDacConnection* c) { FConnection = c; }
    const std::string& SQL() const { return FSql; }
    // Finds the macros of the new text; values of names that stay are kept.
    void SetSQL(const std::string& sql);
    // The result data set (not owned); its connection is set to the script's.
    TDacQuery* DataSet() const { return FDataSet; }
    void SetDataSet(TDacQuery* q) { FDataSet = q; }

    std::vector<TDacMacro>& Macros() { return FMacros; }
    TDacMacro* FindMacro(std::string_view name);
    TDacMacro& MacroByName(std::string_view name); // raises "Macro '<name>' not found"

    TErrorHandler OnError;      // default action: eaFail
    TAfterExecute AfterExecute; // after each statement that succeeded

    // The statements of the current text after macro substitution.
    std::vector<std::string> Statements() const;
    // Runs them; raises the first failure unless the handler says otherwise.
    void Execute();
    // Stops a running script after the current statement (from a handler).
    void BreakExec() { FBreak = true; }
    // Rows affected by the last statement run.
    std::int64_t RowsAffected() const { return FRowsAffected; }

    // Splitting and macro scanning, usable on their own.
    static std::vector<std::string> SplitStatements(const std::string& text);
    static std::vector<std::string> FindMacroNames(const std::string& text);
    static std::string ExpandMacros(const std::string& text, const std::vector<TDacMacro>& macros);

private:
    TDacConnection* FConnection = nullptr;
    TDacQuery* FDataSet = nullptr;
    std::unique_ptr<TDacQuery> FOwnQuery; // runs statements when DataSet is not set
    std::string FSql;
    std::vector<TDacMacro> FMacros;
    bool FBreak = false;
    std::int64_t FRowsAffected = 0;
};

} // namespace velmora
