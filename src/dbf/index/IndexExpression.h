#pragma once
// Tag expressions: a column name, optionally wrapped in one function such
// as UPPER(NAME) or SUBSTR(CODE, 2, 3), or a text key joined from columns
// such as CODE+NAME, STR(QTY,8,2)+DTOS(DAY). Anything else cannot be
// evaluated: such a tag is neither searched nor kept up to date.
//   TDBFExpressionValue e = ParseIndexExpression("ID+STR(N,5)", table);
//   if (!e.Parts.empty()) key = JoinedKeyText(e, table);   // from the current record
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class TDBFDBase;

enum TDBFExpression {
    deNONE,
    deABS,
    deALLTRIM,
    deCHR,
    deINT,
    deFLOOR,
    deLEFT,
    deLOWER,
    deLTRIM,
    deRIGHT,
    deROUND,
    deSTR,
    deSUBSTR,
    deTRIM,
    deUPPER,
    deVAL,
};

// One column of a joined key: a character column as stored,
// STR(column, length, decimals) of a number column or DTOS(column) of a
// date column.
struct TDBFExpressionPart {
    enum TKind { pkText, pkStr, pkDtos } Kind = pkText;
    int FieldNo = -1;
    int Length = 0;   // characters the part adds to the key
    int Decimals = 0; // pkStr only
};

struct TDBFExpressionValue {
    TDBFExpression DbfExpression = deNONE;
    int FieldNo = -1; // 0-based column; -1 for a joined key or an expression that cannot be evaluated
    int32_t Args[2] = {0, 0};
    std::vector<TDBFExpressionPart> Parts; // a joined key (a text key), in order
    // Why the expression cannot be evaluated ("Unknown expression FieldName
    // X", "Expression values index 2 too high", "Unknown expression value
    // X"); empty when it can.
    std::string Error;

    bool Evaluable() const { return FieldNo >= 0 || !Parts.empty(); }
    int JoinedLength() const;
};

// Reads an expression against the columns of `table` (names compared
// ignoring case). A text without "(" or "+" is a plain column name; an
// expression outside the forms above comes back not Evaluable, with Error.
TDBFExpressionValue ParseIndexExpression(const std::string& text, const TDBFDBase& table);

// The text of a joined key for the current record of `table` (bytes in the
// table's code page), JoinedLength() characters long.
std::string JoinedKeyText(const TDBFExpressionValue& e, TDBFDBase& table);
// STR(value, length, decimals): right-aligned, rounded to the decimals,
// stars when it does not fit; never the locale's decimal comma.
std::string StrOfNumber(double value, int length, int decimals);

// The function applied to a text key (bytes in the table's code page).
std::string ApplyExpressionToText(const TDBFExpressionValue& e, const std::string& text);
// The function applied to a floating key; integer keys use the same
// rules and then take the integral part.
double ApplyExpressionToNumber(const TDBFExpressionValue& e, double value);
int64_t ApplyExpressionToInteger(const TDBFExpressionValue& e, double value);

} // namespace velmora
