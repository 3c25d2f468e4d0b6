/*
 * Translates between a field map text and two things: the source's selected columns and the
 * destination's field list. The text holds entries separated by "|", one per origin column. Each
 * entry has parts separated by ";": an include flag, the source column name, the destination field
 * name, and optionally a date format and a key flag. Parse reads the text into both sides, and
 * Format writes it back from them. NULLIF texts are neither read nor written.
 */
#include "session/FieldsMapStringTranslator.h"

#include "core/TextUtils.h"
#include "platform/Exception.h"
#include "session/DestOptions.h"
#include "session/SessionText.h"
#include "session/SourceOptions.h"

#include <algorithm>

namespace velmora {

void TFieldsMapStringTranslator::Parse(const std::string& fieldMap) const {
    std::vector<std::string> entries = SplitKeepEmpty(fieldMap, '|');
    if (entries.empty()) throw Exception("The field map of " + FSource->GetItemName() + " is empty.");
    const std::vector<std::string>& origin = FSource->OriginColumns();
    std::vector<int> selection;
    std::vector<TDestItemInfo> fields;
    for (size_t k = 0; k < entries.size(); ++k) {
        std::vector<std::string> parts = SplitKeepEmpty(entries[k], ';');
        // An entry with fewer than three parts fails the whole parse.
        if (parts.size() < 3)
            throw Exception("List index out of bounds (" + std::to_string(parts.size()) + ")");
        // Excluded entries add neither a column nor a field.
        if (!ParseMapBool(parts[0])) continue;
        // The column defaults to the entry's position. A named column is looked up in the origin
        // list with case ignored, and its index is used instead. For example, entry 2 naming "id"
        // with origin {"ID","NAME","AGE"} selects column 0.
        int column = static_cast<int>(k);
        if (!parts[1].empty() && !origin.empty()) {
            auto it = std::find_if(origin.begin(), origin.end(),
                                   [&](const std::string& o) { return SameText(o, parts[1]); });
            if (it == origin.end())
                throw Exception("The column \"" + parts[1] + "\" of " + FSource->GetItemName() +
                                " that the field map names no longer exists.");
            column = static_cast<int>(it - origin.begin());
        }
        selection.push_back(column);
        TDestItemInfo info;
        info.FieldName = parts[2];
        if (parts.size() > 3) info.DateFormat = parts[3];
        if (parts.size() > 4) info.IsKey = ParseMapBool(parts[4]);
        fields.push_back(info);
    }
    // Both sides change only after every entry has parsed, so a thrown error leaves them as they
    // were.
    FSource->SetSelectedColumns(selection);
    FDest->ClearFields();
    for (const TDestItemInfo& f : fields)
        FDest->AddFieldChecked(f);
}

std::string TFieldsMapStringTranslator::Format() const {
    std::vector<std::string> entries;
    for (int k = 0; k < FSource->OriginCount(); ++k) {
        int pos = FSource->SelectedPosition(k);
        // An origin column that is not selected, or whose position has no destination field, is
        // written as excluded with an empty field name and date format.
        bool included = pos >= 0 && pos < FDest->FieldCount();
        std::string name = FSource->OriginColumns()[static_cast<size_t>(k)];
        if (included)
            entries.push_back(FormatMapBool(true) + ";" + name + ";" + FDest->FieldName(pos) + ";" +
                              FDest->DateFormat(pos) + ";" + FormatMapBool(FDest->IsKey(pos)));
        else
            entries.push_back(FormatMapBool(false) + ";" + name + ";;;" + FormatMapBool(false));
    }
    return JoinTexts(entries, "|");
}

} // namespace velmora
