#pragma once
// What a writer needs to know of its destination table: names, field kinds,
// date formats, null texts, load type and update key. The destination options
// fill it from the destination table structure; tests fill it by hand.
#include "dac/DacTypes.h"

#include <string>
#include <vector>

namespace velmora {

class TDateFormatParser;

struct TWriteTable {
    std::string DBType; // "DBF", "Access"
    std::string SchemaName;
    std::string TableName;
    std::vector<std::string> FieldNames; // destination fields, in write order
    // Data-access kind per field; empty when the structure has no type map
    // (then DateFormats and NumberColumns decide).
    std::vector<TFieldType> FieldTypes;
    std::vector<std::string> DateFormats; // per field; "" for fields without one
    std::vector<std::string> NullTexts;   // per field; "" for none
    std::vector<bool> NumberColumns;      // per field, used without a type map
    // Characters a text field holds, per field; 0 for other fields or when
    // unknown. Longer values are cut by the destination and counted here.
    std::vector<int> TextLengths;
    // Width and decimals of a fixed-point number field (DBF N and F), per
    // field; decimals -1 for other fields or when unknown, width 0 when only
    // the decimals are known. Values with more decimals are rounded by the
    // writer and counted there.
    std::vector<int> NumberWidths;
    std::vector<int> NumberDecimals;
    // Source column feeding each field (index into the reader's columns);
    // -1 or missing: the field at the same position.
    std::vector<int> SourceColumns;
    std::string LoadType = "Append"; // "Append", "Replace", "Update", "Upsert"
    std::string UpdateKey;
    TDateFormatParser* DateParser = nullptr; // not owned; null: dates pass as they are
};

} // namespace velmora
