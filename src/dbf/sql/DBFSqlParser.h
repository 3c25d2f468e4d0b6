#pragma once
// Tokens and parsers of the statements the DBF gateway runs itself
// (CREATE/DROP TABLE, CREATE/DROP INDEX, PACK, ZAP, REINDEX, ALTER TABLE).
#include "dbf/table/TableMembers.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

enum TDBFTokenKind { tkEnd, tkIdent, tkString, tkNumber, tkSymbol };

struct TDBFToken {
    TDBFTokenKind Kind = tkEnd;
    std::string Text;    // identifiers and strings without their quotes
    bool Quoted = false; // identifier written in "..", [..] or `..`
    // A bare word equal to `word` ignoring case (quoted names never are keywords).
    bool Is(const char* word) const;
    bool IsSymbol(char c) const { return Kind == tkSymbol && Text.size() == 1 && Text[0] == c; }
    // How the token reads in a message.
    std::string Display() const;
};

// Splits statement text into tokens; comments and blanks are dropped.
// Unterminated quotes end at the end of the text. `maxTokens` stops early
// (the statement kind needs only the first words).
std::vector<TDBFToken> TokenizeDBFSql(const std::string& sql, size_t maxTokens = SIZE_MAX);

enum TDBFTableAction {
    taNone,
    taCreate,
    taDrop,
    taPack,
    taZap,
    taReindex,
    taAlter,
    taCreateIndex,
    taDropIndex
};
enum TAlterOperation { aoNone, aoAddField, aoDropField, aoAlterField };

// What a DBF-only statement asks for.
struct TDBFStatement {
    TDBFTableAction Action = taNone;
    std::string TableName;
    TTableMembers Members;
    bool PackMemo = false;
    bool PackDbf = false;
    TAlterOperation AlterOperation = aoNone;
    bool IfExists = false;    // DROP TABLE IF EXISTS
    bool IfNotExists = false; // CREATE TABLE IF NOT EXISTS
};

// True when the text is a DBF-only statement (filled into `stmt`); false when
// it belongs to SQLite. Malformed DBF-only statements raise EDBFError with
// the parser's message.
bool ParseDBFStatement(const std::string& sql, TDBFStatement& stmt);

// The column syntax of CREATE TABLE: table name, columns and constraints
// with generated constraint names.
void ParseCreateTable(const std::vector<TDBFToken>& tokens, TDBFStatement& stmt);

} // namespace velmora
