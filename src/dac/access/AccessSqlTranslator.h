#pragma once
#include "platform/Exception.h"

#include <string>
#include <vector>

namespace velmora {

// A construct of Access SQL that has no SQLite form here; the message names it.
class EAccessSqlError : public Exception {
public:
    using Exception::Exception;
};

enum class TSqlTokenKind { Space, Word, Name, String, Number, Date, Param, Symbol };

// One lexical piece of an Access statement. `Text` is the source text;
// `Value` is the unquoted name ([..]), the string contents or the date text.
struct TSqlToken {
    TSqlTokenKind Kind = TSqlTokenKind::Space;
    std::string Text;
    std::string Value;
    bool IsWord(const char* upper) const; // a bare word, ignoring case
};

// Parentheses nested deeper than this are refused.
constexpr int kMaxAccessSqlNesting = 1000;

// Splits Access SQL into tokens: '..' and ".." strings, [names], #dates#,
// :params, -- and /* */ comments (as Space), numbers, words and symbols.
// Raises EAccessSqlError for parentheses nested more than
// kMaxAccessSqlNesting levels deep.
std::vector<TSqlToken> TokenizeAccessSql(const std::string& sql);

// Access SQL to the SQLite dialect of the provider: [names], "strings",
// #dates#, True/False, `&`, LIKE wildcards, TOP n, `!` qualifiers, Mod,
// DISTINCTROW, and the VBA functions (renamed to the provider's "acc_"
// functions). Raises EAccessSqlError for constructs it cannot carry over.
std::string TranslateAccessSql(const std::string& sql);

// The functions TranslateAccessSql renames, lower case without the prefix.
const std::vector<std::string>& AccessSqlFunctions();

// Access date literal text ("1/31/2024 13:45", "2024-01-31", "13:45:00",
// "31-Jan-2024") to "yyyy-mm-dd hh:nn:ss"; false when it is no date.
bool ParseAccessDateLiteral(const std::string& text, std::string& out);

// The first keyword of a statement that would change data or schema
// ("INSERT", "DELETE", "SELECT INTO", ...); "" for a reading statement.
std::string WritingStatementKind(const std::vector<TSqlToken>& tokens);

// The table of a plain "select <columns> from <table>" (no filter, join,
// grouping, aggregate or limit); "" otherwise.
std::string PlainSelectTable(const std::vector<TSqlToken>& tokens);

} // namespace velmora
