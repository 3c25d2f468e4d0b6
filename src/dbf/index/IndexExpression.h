#pragma once
// Tag expressions: a column name, optionally wrapped in one function such
// as UPPER(NAME) or SUBSTR(CODE, 2, 3).
#include <cstdint>
#include <string>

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

struct TDBFExpressionValue {
    TDBFExpression DbfExpression = deNONE;
    int FieldNo = -1; // 0-based column, -1 when the name is unknown
    int32_t Args[2] = {0, 0};
};

// Reads an expression against the columns of `table` (names compared
// ignoring case). A text without "(" is a plain column name.
TDBFExpressionValue ParseIndexExpression(const std::string& text, const TDBFDBase& table);

// The function applied to a text key (bytes in the table's code page).
std::string ApplyExpressionToText(const TDBFExpressionValue& e, const std::string& text);
// The function applied to a floating key; integer keys use the same
// rules and then take the integral part.
double ApplyExpressionToNumber(const TDBFExpressionValue& e, double value);
int64_t ApplyExpressionToInteger(const TDBFExpressionValue& e, double value);

} // namespace velmora
