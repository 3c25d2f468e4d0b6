/*
 * Runs a script through one TDacQuery: the text is macro-expanded and split into statements, and
 * each statement runs in order on the caller's DataSet or on an owned forward-only query. SetSQL
 * rebuilds the macro list and keeps values across text changes. Execute gives each failure to
 * OnError, which chooses whether to raise, stop or go on, and calls AfterExecute after each
 * success.
 */
#include "dac/DacScript.h"

#include "core/TextUtils.h"
#include "dac/DacConnection.h"
#include "dac/DacQuery.h"
#include "dac/DacSqlText.h"

namespace velmora {

TDacScript::TDacScript(TDacConnection* connection) : FConnection(connection) {}

TDacScript::~TDacScript() = default;

void TDacScript::SetSQL(const std::string& sql) {
    FSql = sql;
    // The new list is built aside, because FindMacro still searches the old one for values to
    // carry over (names matched ignoring case).
    std::vector<TDacMacro> macros;
    for (const auto& name : DacSql::MacroNames(sql)) {
        TDacMacro m;
        m.Name = name;
        if (TDacMacro* old = FindMacro(name)) m = *old;
        macros.push_back(m);
    }
    FMacros = std::move(macros);
}

TDacMacro* TDacScript::FindMacro(std::string_view name) {
    for (auto& m : FMacros)
        if (SameText(m.Name, name)) return &m;
    return nullptr;
}

TDacMacro& TDacScript::MacroByName(std::string_view name) {
    if (TDacMacro* m = FindMacro(name)) return *m;
    throw EDacError("Macro '" + std::string(name) + "' not found");
}

std::vector<std::string> TDacScript::SplitStatements(const std::string& text) {
    return DacSql::SplitStatements(text);
}

std::vector<std::string> TDacScript::FindMacroNames(const std::string& text) {
    return DacSql::MacroNames(text);
}

std::string TDacScript::ExpandMacros(const std::string& text, const std::vector<TDacMacro>& macros) {
    // Only active macros supply a value; the callback returns false for any other name.
    return DacSql::ReplaceMacros(text, [&](const std::string& name, std::string& value) {
        for (const auto& m : macros)
            if (m.Active && SameText(m.Name, name)) {
                value = m.Value;
                return true;
            }
        return false;
    });
}

std::vector<std::string> TDacScript::Statements() const {
    return DacSql::SplitStatements(ExpandMacros(FSql, FMacros));
}

void TDacScript::Execute() {
    if (!FConnection) throw EDacError("Connection is not set");
    // The break flag and the count are reset so that each run starts fresh.
    FBreak = false;
    FRowsAffected = 0;
    const std::vector<std::string> statements = Statements();
    TDacQuery* q = FDataSet;
    if (!q) {
        // Nobody reads the script's own results: forward-only, it holds no rows.
        if (!FOwnQuery) FOwnQuery = std::make_unique<TDacQuery>();
        FOwnQuery->SetUnidirectional(true);
        q = FOwnQuery.get();
    }
    // Set on every run; TDacQuery::SetConnection closes and unprepares only when the connection
    // actually changes.
    q->SetConnection(FConnection);
    for (const std::string& statement : statements) {
        if (FBreak) break;
        try {
            q->SetSQL(statement);
            // IsQuery prepares the statement; row results are opened, so the last one stays open
            // in DataSet.
            if (q->IsQuery()) {
                q->Open();
                FRowsAffected = 0;
            } else {
                q->Execute();
                FRowsAffected = q->RowsAffected();
            }
        } catch (const std::exception& e) {
            FRowsAffected = 0;
            TDacErrorAction action = eaFail;
            if (OnError) OnError(*this, statement, e, action);
            if (action == eaFail) throw;
            if (action == eaAbort) break;
            continue;
        }
        if (AfterExecute) AfterExecute(*this, statement, FRowsAffected);
    }
}

} // namespace velmora
