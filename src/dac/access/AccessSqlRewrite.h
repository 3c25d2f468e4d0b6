#pragma once
// Token helpers shared by the Access SQL translator and its rewrites, and the
// rewrites themselves (internal to the "Access" provider).
//
//   std::vector<TSqlToken> t = TokenizeAccessSql(sql);
//   accsql::NameExpressions(t);
//   std::string sqlite = accsql::RenderArithmetic(t, 0, t.size());
#include "dac/access/AccessSqlTranslator.h"

#include <string>
#include <vector>

namespace velmora::accsql {

bool IsSym(const TSqlToken& t, const char* s);
bool IsSpace(const TSqlToken& t);
// Words and symbols that end an operand of `&` or LIKE.
bool IsBoundary(const TSqlToken& t);
// Index of the first non-space token at or before i, or npos.
size_t SkipSpaceBack(const std::vector<TSqlToken>& t, size_t i);

// The text of tokens [b, e) with the binary ^ + - * / and backslash of every
// level as acc_pow, acc_add, acc_sub, acc_mul, acc_div and acc_idiv calls.
std::string RenderArithmetic(const std::vector<TSqlToken>& t, size_t b, size_t e);
// Gives every unnamed expression of a select list the name Access gives it:
// Expr1000, Expr1001, ...
void NameExpressions(std::vector<TSqlToken>& t);
// Whether the DISTINCTROW at `at` means DISTINCT: every shown field names its
// table and fewer tables are shown than joined.
bool DistinctRowNarrows(const std::vector<TSqlToken>& t, size_t at);

} // namespace velmora::accsql
