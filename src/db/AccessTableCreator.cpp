/*
 * Gives the generic table creator the Access dialect: the bracket-quoting helper, the type names
 * offered, and the renaming of display type names to the names written in CREATE TABLE text.
 */
#include "db/AccessTableCreator.h"

#include "db/AccessDBHelper.h"

namespace velmora {

TAccessTableCreator::TAccessTableCreator() {
    Initialize();
}

std::unique_ptr<TDBHelper> TAccessTableCreator::CreateDBHelper() const {
    return std::make_unique<TAccessDBHelper>();
}

std::string TAccessTableCreator::FormatType(const std::string& type) const {
    if (type == "Date/Time") return "DateTime";
    if (type == "AutoNumber") return "Counter";
    if (type == "Yes/No") return "YESNO";
    if (type == "OLE Object") return "LONGBINARY";
    return type;
}

void TAccessTableCreator::FillDataTypes() {
    FDataTypes = {"Text(255)", "Memo",      "Number",   "Integer",    "DateTime", "Date",
                  "Time",      "TimeStamp", "Currency", "AutoNumber", "YesNo",    "OLE Object"};
    // Text(255) is both the first type offered and the default.
    FDefaultType = "Text(255)";
}

} // namespace velmora
