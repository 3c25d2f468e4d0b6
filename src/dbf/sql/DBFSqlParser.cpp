/*
 * Turns DBF-specific SQL text into a TDBFStatement for the commands the direct mode handles
 * itself: CREATE/DROP TABLE, CREATE/DROP INDEX, ALTER TABLE, PACK, ZAP and REINDEX. TokenizeDBFSql
 * splits the text into words, numbers, quoted strings or names and one-character symbols. TCursor
 * then walks that list and yields an end token past its last entry, so the parsers can peek ahead
 * without bounds checks. ParseDBFStatement picks the command from the first word and hands CREATE
 * TABLE and ALTER TABLE to their own parsers, which fill the statement's column and constraint
 * lists. Errors are raised through DbfRaise with the offending token's display text; text that
 * starts no such command returns false.
 */
#include "dbf/sql/DBFSqlParser.h"

#include "core/TextUtils.h"
#include "dbf/io/DBFError.h"

#include <cctype>
#include <charconv>

namespace velmora {

// Only unquoted identifiers match keywords, so a quoted "TABLE" is read as a name.
bool TDBFToken::Is(const char* word) const {
    return Kind == tkIdent && !Quoted && SameText(Text, word);
}

// Used in error messages; strings and quoted names get their quotes back, so 'x' and "x" can be
// told apart.
std::string TDBFToken::Display() const {
    switch (Kind) {
    case tkEnd:
        return "end of statement";
    case tkString:
        return "'" + Text + "'";
    case tkIdent:
        if (Quoted) return "\"" + Text + "\"";
        return Text;
    default:
        return Text;
    }
}

namespace {

// Bytes from 0x80 up count as letters, so multi-byte characters in names stay part of the word
// instead of becoming symbols; '$' may follow the first character but cannot start a word.
bool IsIdentStart(unsigned char c) {
    return std::isalpha(c) || c == '_' || c >= 0x80;
}
bool IsIdentChar(unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80;
}

} // namespace

// At most maxTokens tokens are produced, and any text beyond that many is ignored. A quote without
// its closing mark takes the rest of the text as its content instead of failing.
std::vector<TDBFToken> TokenizeDBFSql(const std::string& sql, size_t maxTokens) {
    std::vector<TDBFToken> out;
    size_t i = 0, n = sql.size();
    while (i < n && out.size() < maxTokens) {
        unsigned char c = static_cast<unsigned char>(sql[i]);
        if (std::isspace(c)) {
            ++i;
            continue;
        }
        if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            size_t e = sql.find("*/", i + 2);
            i = e == std::string::npos ? n : e + 2;
            continue;
        }
        TDBFToken t;
        // A single quote gives a string literal; double quotes, backquotes and brackets give a
        // quoted identifier. For example, 'it''s' yields the string it's, while [a]]b] ends at the
        // first ], giving the name a followed by the tokens ], b and ].
        if (c == '\'' || c == '"' || c == '`' || c == '[') {
            char close = c == '[' ? ']' : static_cast<char>(c);
            std::string text;
            ++i;
            while (i < n) {
                if (sql[i] == close) {
                    // A doubled quote stands for itself (not inside [..]).
                    if (close != ']' && i + 1 < n && sql[i + 1] == close) {
                        text += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += sql[i++];
            }
            t.Kind = c == '\'' ? tkString : tkIdent;
            t.Quoted = c != '\'';
            t.Text = std::move(text);
        } else if (std::isdigit(c) ||
                   (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(sql[i + 1])))) {
            // Digits and dots are taken greedily without checking their shape, so 1.2.3 is one
            // number token and .5 starts one. Signs stay separate symbol tokens.
            size_t s = i;
            while (i < n && (std::isdigit(static_cast<unsigned char>(sql[i])) || sql[i] == '.'))
                ++i;
            t.Kind = tkNumber;
            t.Text = sql.substr(s, i - s);
        } else if (IsIdentStart(c)) {
            size_t s = i;
            while (i < n && IsIdentChar(static_cast<unsigned char>(sql[i])))
                ++i;
            t.Kind = tkIdent;
            t.Text = sql.substr(s, i - s);
        } else {
            // Every other byte becomes a one-character symbol, so <= becomes two tokens.
            t.Kind = tkSymbol;
            t.Text = std::string(1, static_cast<char>(c));
            ++i;
        }
        out.push_back(std::move(t));
    }
    return out;
}

namespace {

// Walks a token list; past the end it answers tkEnd tokens.
class TCursor {
public:
    explicit TCursor(const std::vector<TDBFToken>& tokens) : FTokens(tokens) {}
    // The end token is a default-constructed static shared by all cursors; Peek returns it for any
    // position past the list.
    const TDBFToken& Peek(size_t ahead = 0) const {
        static const TDBFToken end;
        return FPos + ahead < FTokens.size() ? FTokens[FPos + ahead] : end;
    }
    // The reference points into the token vector or at the shared end token, so it stays valid
    // while the vector lives. Past the end the position no longer advances.
    const TDBFToken& Take() {
        const TDBFToken& t = Peek();
        if (FPos < FTokens.size()) ++FPos;
        return t;
    }
    // A ';' counts as the end, so any text after the first statement separator is never parsed.
    bool AtEnd() const { return FPos >= FTokens.size() || Peek().IsSymbol(';'); }

private:
    const std::vector<TDBFToken>& FTokens;
    size_t FPos = 0;
};

// Accepts quoted and unquoted identifiers alike, so a keyword can serve as a name once it is
// quoted; strings and numbers raise the given message.
std::string Identifier(TCursor& c, const char* missing) {
    const TDBFToken& t = c.Peek();
    if (t.Kind != tkIdent) DbfRaise("%s", missing);
    return c.Take().Text;
}

// Example: " 10 " gives 10; "", "abc" and "10x" give -1, meaning not given; 99999999999 raises
// because it does not fit in int32.
int32_t NumberOrMinusOne(const std::string& s) {
    int32_t v = -1;
    std::string t = Trim(s);
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // A size too large to hold is refused, never taken as "not given".
    if (ec == std::errc::result_out_of_range) DbfRaise("Size %s is too large", t.c_str());
    if (ec != std::errc() || p != t.data() + t.size() || t.empty()) return -1;
    return v;
}

// "NUMERIC(10,2)" -> NUMERIC, 10, 2; a text without parentheses stays whole.
void SplitTypeText(TColumnInfo& col) {
    std::string& t = col.DataType;
    // The last ')' closes the argument list and anything after it is dropped. So "NUMERIC(10,2)
    // UNSIGNED" gives NUMERIC with Length 10 and Scale 2, and "NUMERIC(10)" gets Scale -1 because
    // it has no comma.
    size_t open = t.find('('), close = t.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        t = Trim(t);
        return;
    }
    std::string args = t.substr(open + 1, close - open - 1);
    t = Trim(t.substr(0, open));
    size_t comma = args.find(',');
    col.Length = NumberOrMinusOne(args.substr(0, comma));
    col.Scale = comma == std::string::npos ? -1 : NumberOrMinusOne(args.substr(comma + 1));
}

// A DEFAULT or similar value: a literal, a signed number or a word.
std::string TakeValue(TCursor& c) {
    const TDBFToken& t = c.Peek();
    // A sign is folded into the number: - 5 gives -5 and + 5 gives 5. A sign without a number
    // after it falls through and comes back alone as its symbol text.
    if ((t.IsSymbol('-') || t.IsSymbol('+')) && c.Peek(1).Kind == tkNumber) {
        std::string sign = c.Take().Text;
        return (sign == "-" ? "-" : "") + c.Take().Text;
    }
    if (t.IsSymbol('(')) { // DEFAULT (expression): keep the text between the parentheses
        c.Take();
        std::string text;
        int depth = 1;
        while (!c.AtEnd()) {
            const TDBFToken& x = c.Take();
            if (x.IsSymbol('(')) ++depth;
            if (x.IsSymbol(')') && --depth == 0) break;
            // The tokens are joined again with single spaces and strings get their quotes back, so
            // (a+ 'x') comes back as a + 'x'.
            if (!text.empty()) text += ' ';
            text += x.Kind == tkString ? "'" + x.Text + "'" : x.Text;
        }
        return text;
    }
    // At the end nothing is taken, so a DEFAULT with nothing after it yields an empty value.
    if (t.Kind == tkEnd) return {};
    return c.Take().Text;
}

// Consumes one balanced group that starts at the current '(' and nothing otherwise. Depth starts
// at 0 because the opening parenthesis is itself taken inside the loop. A group that is never
// closed stops at the end or at a ';'.
void SkipParenthesised(TCursor& c) {
    if (!c.Peek().IsSymbol('(')) return;
    int depth = 0;
    while (!c.AtEnd()) {
        const TDBFToken& t = c.Take();
        if (t.IsSymbol('(')) ++depth;
        if (t.IsSymbol(')') && --depth == 0) return;
    }
}

// ---------------------------------------------------------------- ALTER TABLE

void ParseAlter(TCursor& c, TDBFStatement& stmt) {
    stmt.Action = taAlter;
    TColumnInfo col;
    // A state machine reading ALTER [TABLE] name DROP|ALTER|ADD [COLUMN] field
    // [type[(len[,scale])]] [options]. It handles exactly one column per statement.
    enum { sTable, sOperation, sColumn, sType, sOptions } state = sTable;
    while (!c.AtEnd()) {
        const TDBFToken& t = c.Peek();
        if (state == sTable) {
            if (t.Is("TABLE")) {
                c.Take();
                continue;
            }
            // The TABLE keyword may be left out, so the first token that is not TABLE is taken as
            // the table name.
            stmt.TableName = Identifier(c, "TableName expected");
            state = sOperation;
        } else if (state == sOperation) {
            if (t.Is("DROP"))
                stmt.AlterOperation = aoDropField;
            else if (t.Is("ALTER"))
                stmt.AlterOperation = aoAlterField;
            else if (t.Is("ADD"))
                stmt.AlterOperation = aoAddField;
            else
                DbfRaise("Unexpected token %s", t.Display().c_str());
            c.Take();
            state = sColumn;
        } else if (state == sColumn) {
            if (t.Is("COLUMN")) {
                c.Take();
                continue;
            }
            col.Name = Identifier(c, "FieldName expected");
            // DROP needs only the field name, so parsing stops here without reading a type.
            if (stmt.AlterOperation == aoDropField) break;
            state = sType;
        } else if (state == sType) {
            if (t.Kind != tkIdent) DbfRaise("Unexpected token %s", t.Display().c_str());
            col.DataType = c.Take().Text;
            if (c.Peek().IsSymbol('(')) {
                c.Take();
                // Length and Scale are read only from number tokens. Any other token is left in
                // place, and unless it is a ')', the check below raises for it.
                if (c.Peek().Kind == tkNumber) col.Length = NumberOrMinusOne(c.Take().Text);
                if (c.Peek().IsSymbol(',')) {
                    c.Take();
                    if (c.Peek().Kind == tkNumber) col.Scale = NumberOrMinusOne(c.Take().Text);
                }
                if (!c.Peek().IsSymbol(')')) DbfRaise("Unexpected token %s", c.Peek().Display().c_str());
                c.Take();
            }
            state = sOptions;
        } else {
            if (t.Is("NOT")) {
                c.Take();
                if (!c.Peek().Is("NULL"))
                    DbfRaise("\"NULL\" expected after \"NOT\" instead of \"%s\"", c.Peek().Text.c_str());
                c.Take();
                col.NotNull = 1;
            } else if (t.Is("NULL")) {
                c.Take();
                col.DefaultValue = "NULL";
            } else if (t.Is("PRIMARY")) {
                c.Take();
                if (c.Peek().Is("KEY")) c.Take();
                TConstraintInfo k;
                k.ConstraintType = ctPrimaryKey;
                k.ConstraintName = "pk_" + LowerCase(stmt.TableName);
                // Column index 0 means the single column this statement carries in
                // Members.Columns, not a position among the table's fields.
                k.Columns.push_back({0, false});
                stmt.Members.Constraints.push_back(k);
                // A primary key on an INT or INTEGER column changes its type to AUTOINC. CREATE
                // TABLE keeps the type and sets IsAutoIncrement instead.
                if (SameText(col.DataType, "INT") || SameText(col.DataType, "INTEGER"))
                    col.DataType = "AUTOINC";
            } else if (t.Is("UNIQUE")) {
                c.Take();
                TConstraintInfo u;
                u.ConstraintType = ctUnique;
                u.ConstraintName = "u_" + LowerCase(stmt.TableName) + "_" + LowerCase(col.Name);
                u.Columns.push_back({0, false});
                stmt.Members.Constraints.push_back(u);
            } else if (t.Is("DEFAULT")) {
                c.Take();
                col.DefaultValue = TakeValue(c);
            } else if (t.Is("NEXTVALUE") || t.Is("STEP")) {
                c.Take();
                TakeValue(c);
            } else {
                // The first word that is not an option ends the loop without an error, and the
                // rest of the text is ignored.
                break;
            }
        }
    }
    // These checks run after the loop, so a statement cut short still reports what is missing:
    // ALTER TABLE T ADD stops in the column state and raises FieldName expected.
    if (stmt.TableName.empty()) DbfRaise("TableName expected");
    if (stmt.AlterOperation == aoNone) DbfRaise("Unexpected token %s", c.Peek().Display().c_str());
    if (col.Name.empty()) DbfRaise("FieldName expected");
    if (stmt.AlterOperation != aoDropField && col.DataType.empty())
        DbfRaise("Unexpected token %s", c.Peek().Display().c_str());
    stmt.Members.Columns.push_back(col);
}

} // namespace

// ---------------------------------------------------------------- CREATE TABLE

void ParseCreateTable(const std::vector<TDBFToken>& tokens, TDBFStatement& stmt) {
    // Starts again from the first token and skips everything before TABLE, so words between CREATE
    // and TABLE are ignored.
    TCursor c(tokens);
    while (!c.AtEnd() && !c.Peek().Is("TABLE"))
        c.Take();
    if (c.AtEnd()) DbfRaise("Unexpected token %s", c.Peek().Display().c_str());
    c.Take();
    // Seeing IF alone sets IfNotExists; NOT and EXISTS are each skipped only when present.
    if (c.Peek().Is("IF")) {
        c.Take();
        if (c.Peek().Is("NOT")) c.Take();
        if (c.Peek().Is("EXISTS")) c.Take();
        stmt.IfNotExists = true;
    }
    stmt.TableName = Identifier(c, "TableName expected");
    // Anything between the name and the opening parenthesis is skipped; text with no '(' before
    // the end raises.
    while (!c.AtEnd() && !c.Peek().IsSymbol('('))
        c.Take();
    if (!c.Peek().IsSymbol('(')) DbfRaise("Unexpected token %s", c.Peek().Display().c_str());
    c.Take();

    TTableMembers& m = stmt.Members;
    const std::string lowerTable = LowerCase(stmt.TableName);
    // Table constraints name their columns; they are matched once all columns are known.
    struct TPending {
        uint8_t Type;
        std::vector<std::pair<std::string, bool>> Columns;
    };
    std::vector<TPending> pending;

    // Reads a (col [ASC|DESC], ...) list into p. DESC marks the column before it, and tokens that
    // are not identifiers, such as commas, are passed over. Without a '(' nothing is read.
    auto columnList = [&](TPending& p) {
        if (!c.Peek().IsSymbol('(')) return;
        c.Take();
        while (!c.AtEnd() && !c.Peek().IsSymbol(')')) {
            const TDBFToken& t = c.Take();
            if (t.Kind != tkIdent) continue;
            if (t.Is("ASC") || t.Is("DESC")) {
                if (t.Is("DESC") && !p.Columns.empty()) p.Columns.back().second = true;
                continue;
            }
            p.Columns.push_back({t.Text, false});
        }
        if (c.Peek().IsSymbol(')')) c.Take();
    };
    // Skips what is left of an item up to its "," or the list's ")".
    auto skipItem = [&] {
        while (!c.AtEnd() && !c.Peek().IsSymbol(',') && !c.Peek().IsSymbol(')')) {
            if (c.Peek().IsSymbol('('))
                SkipParenthesised(c);
            else
                c.Take();
        }
    };

    for (;;) {
        if (c.AtEnd()) DbfRaise("Unexpected token %s", c.Peek().Display().c_str());
        const TDBFToken& first = c.Peek();
        if (first.IsSymbol(')')) {
            c.Take();
            break;
        }
        if (first.IsSymbol(',')) {
            c.Take();
            continue;
        }
        // Table-level constraints are only collected here; their column names are matched once the
        // whole list has been read.
        if (first.Is("CONSTRAINT") || first.Is("PRIMARY") || first.Is("FOREIGN") || first.Is("CHECK") ||
            first.Is("UNIQUE")) {
            if (first.Is("CONSTRAINT")) {
                c.Take();
                c.Take(); // the written name is replaced by a generated one
            }
            const TDBFToken& kind = c.Take();
            // ctPrimaryKey is the starting type, so the PRIMARY branch below needs no assignment.
            TPending p{ctPrimaryKey, {}};
            if (kind.Is("PRIMARY")) {
                if (c.Peek().Is("KEY")) c.Take();
                columnList(p);
            } else if (kind.Is("UNIQUE")) {
                p.Type = ctUnique;
                columnList(p);
            } else if (kind.Is("FOREIGN")) {
                p.Type = ctForeignKey;
                if (c.Peek().Is("KEY")) c.Take();
                columnList(p);
            } else if (kind.Is("CHECK")) {
                p.Type = ctCheck;
                SkipParenthesised(c);
            } else {
                DbfRaise("Unexpected token %s", kind.Display().c_str());
            }
            // Whatever follows the constraint, such as REFERENCES other(id) ON DELETE ..., is
            // skipped up to the next item, so a foreign key records only its own columns.
            skipItem();
            pending.push_back(std::move(p));
            continue;
        }
        // A column: name, type text, options.
        if (first.Kind != tkIdent) DbfRaise("Unexpected token %s", first.Display().c_str());
        TColumnInfo col;
        col.Name = c.Take().Text;
        // The position is taken before the column is appended, so inline constraints point at the
        // index the column is about to get.
        const int colNo = static_cast<int>(m.Columns.size());
        bool typeDone = false;
        auto isOption = [](const TDBFToken& t) {
            for (const char* w : {"NOT", "NULL", "PRIMARY", "UNIQUE", "DEFAULT", "AUTOINCREMENT", "FOREIGN",
                                  "CHECK", "CONSTRAINT", "REFERENCES", "COLLATE"})
                if (t.Is(w)) return true;
            return false;
        };
        while (!c.AtEnd() && !c.Peek().IsSymbol(',') && !c.Peek().IsSymbol(')')) {
            const TDBFToken& t = c.Peek();
            // Until the first option word, every token belongs to the type. DOUBLE PRECISION
            // becomes "DOUBLE PRECISION", and NUMERIC(10,2) becomes "NUMERIC(10,2)" because the
            // tokens inside the parentheses are joined without spaces.
            if (!typeDone && !isOption(t)) {
                if (t.IsSymbol('(')) {
                    // NUMERIC(10,2): the parenthesised part joins the type as written.
                    int depth = 0;
                    while (!c.AtEnd()) {
                        const TDBFToken& x = c.Take();
                        if (x.IsSymbol('(')) ++depth;
                        col.DataType += x.Text;
                        if (x.IsSymbol(')') && --depth == 0) break;
                    }
                } else {
                    if (!col.DataType.empty()) col.DataType += ' ';
                    col.DataType += c.Take().Text;
                }
                continue;
            }
            // From the first option on, the type is closed: later words that are not options are
            // taken and ignored.
            typeDone = true;
            c.Take();
            if (t.Is("NOT")) {
                if (c.Peek().Is("NULL")) {
                    c.Take();
                    col.NotNull = 1;
                }
            } else if (t.Is("PRIMARY")) {
                if (c.Peek().Is("KEY")) c.Take();
                if (c.Peek().Is("ASC") || c.Peek().Is("DESC")) c.Take();
                TConstraintInfo k;
                k.ConstraintType = ctPrimaryKey;
                k.ConstraintName = "pk_" + lowerTable;
                k.Columns.push_back({colNo, false});
                m.Constraints.push_back(k);
                // An inline primary key on a column typed exactly integer, in any case and with no
                // size, is marked auto-incrementing; INT does not qualify here.
                if (SameText(Trim(col.DataType), "integer")) col.IsAutoIncrement = 1;
            } else if (t.Is("UNIQUE")) {
                TConstraintInfo u;
                u.ConstraintType = ctUnique;
                u.ConstraintName = "u_" + lowerTable + "_" + LowerCase(col.Name);
                u.Columns.push_back({colNo, false});
                m.Constraints.push_back(u);
            } else if (t.Is("DEFAULT")) {
                col.DefaultValue = TakeValue(c);
            } else if (t.Is("CONSTRAINT") || t.Is("COLLATE")) {
                c.Take(); // the name
            } else if (t.Is("FOREIGN") || t.Is("CHECK") || t.Is("REFERENCES")) {
                // skipItem also consumes parenthesised parts, so after FOREIGN, CHECK or
                // REFERENCES the rest of the column's text is skipped up to the next ',' or ')'.
                skipItem();
            }
            // NULL and AUTOINCREMENT need nothing more.
        }
        m.Columns.push_back(std::move(col));
    }

    // Each named column is looked up by SameText against all columns; a name that matches none
    // raises Field ... not found.
    for (auto& p : pending) {
        TConstraintInfo ci;
        ci.ConstraintType = p.Type;
        for (auto& [name, desc] : p.Columns) {
            int found = -1;
            for (size_t i = 0; i < m.Columns.size(); ++i)
                if (SameText(m.Columns[i].Name, name)) found = static_cast<int>(i);
            if (found < 0) DbfRaise("Field %s not found", name.c_str());
            ci.Columns.push_back({found, desc});
        }
        switch (p.Type) {
        case ctPrimaryKey:
            ci.ConstraintName = "pk_" + lowerTable;
            // A table-level PRIMARY KEY(id) on a single integer column becomes auto-incrementing
            // just like an inline one; a key of two columns never does.
            if (ci.Columns.size() == 1 &&
                SameText(Trim(m.Columns[ci.Columns[0].ColumnIndex].DataType), "integer"))
                m.Columns[ci.Columns[0].ColumnIndex].IsAutoIncrement = 1;
            break;
        case ctUnique:
            ci.ConstraintName = "u_" + lowerTable;
            break;
        case ctCheck:
            ci.ConstraintName = "c_" + lowerTable;
            break;
        default:
            ci.ConstraintName = "fk_" + lowerTable;
            break;
        }
        // Names other than the primary key get each column appended: UNIQUE(a, b) on table T is
        // named u_t_a_b, while the primary key is always pk_t.
        if (p.Type != ctPrimaryKey)
            for (auto& ic : ci.Columns)
                ci.ConstraintName += "_" + LowerCase(m.Columns[ic.ColumnIndex].Name);
        m.Constraints.push_back(std::move(ci));
    }
    // Type texts are split only now, after the inline checks compared the whole text, so
    // NUMERIC(10,2) ends up as DataType NUMERIC with Length 10 and Scale 2.
    for (auto& col : m.Columns)
        SplitTypeText(col);
}

// ---------------------------------------------------------------- dispatch

bool ParseDBFStatement(const std::string& sql, TDBFStatement& stmt) {
    // The token list is kept for ParseCreateTable, which restarts from the first token rather than
    // from this cursor's position.
    std::vector<TDBFToken> tokens = TokenizeDBFSql(sql);
    TCursor c(tokens);
    const TDBFToken& first = c.Peek();
    // The statement is reset before parsing, so fields from an earlier call never carry over.
    stmt = TDBFStatement();
    if (first.Is("CREATE") || first.Is("DROP")) {
        bool create = first.Is("CREATE");
        c.Take();
        const TDBFToken& what = c.Peek();
        if (what.Is("TABLE")) {
            if (create) {
                stmt.Action = taCreate;
                ParseCreateTable(tokens, stmt);
                return true;
            }
            c.Take();
            stmt.Action = taDrop;
            // IF is taken only when EXISTS follows it, so DROP TABLE IF reads a table named IF.
            if (c.Peek().Is("IF") && c.Peek(1).Is("EXISTS")) {
                c.Take();
                c.Take();
                stmt.IfExists = true;
            }
            stmt.TableName = Identifier(c, "TableName expected");
            return true;
        }
        if (what.Is("INDEX")) {
            c.Take();
            stmt.Action = create ? taCreateIndex : taDropIndex;
            std::string index = Identifier(c, "IndexName expected");
            // Whatever token follows the index name is consumed as the ON keyword.
            c.Take(); // ON
            stmt.TableName = Identifier(c, "TableName expected");
            TConstraintInfo k;
            // The index travels as a constraint of type ctPrimaryKey that carries the written
            // index name; for CREATE its column index 0 points at the single field read below.
            k.ConstraintType = ctPrimaryKey;
            k.ConstraintName = index;
            if (create) {
                TColumnInfo col;
                // The field is expected as a bare word right after the table name, as in CREATE
                // INDEX I ON T NAME.
                col.Name = Identifier(c, "FieldName expected");
                stmt.Members.Columns.push_back(col);
                k.Columns.push_back({0, false});
            }
            stmt.Members.Constraints.push_back(k);
            return true;
        }
        DbfRaise("Unexpected token %s", what.Display().c_str());
    }
    if (first.Is("PACK")) {
        c.Take();
        stmt.Action = taPack;
        // MEMO or DBF picks what to pack; with neither, both flags stay false.
        if (c.Peek().Is("MEMO")) {
            c.Take();
            stmt.PackMemo = true;
        } else if (c.Peek().Is("DBF")) {
            c.Take();
            stmt.PackDbf = true;
        }
        stmt.TableName = Identifier(c, "TableName expected");
        return true;
    }
    // ZAP and REINDEX differ only in the action; both take just a table name.
    if (first.Is("ZAP") || first.Is("REINDEX")) {
        stmt.Action = first.Is("ZAP") ? taZap : taReindex;
        c.Take();
        stmt.TableName = Identifier(c, "TableName expected");
        return true;
    }
    if (first.Is("ALTER")) {
        c.Take();
        ParseAlter(c, stmt);
        return true;
    }
    // A false return means the first word starts none of the commands handled here.
    return false;
}

} // namespace velmora
