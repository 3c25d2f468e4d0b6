#pragma once
// TFieldsMapStringTranslator: one field map string of an N-to-N session
// against a source options and a destination options object. A field map
// string has one entry per origin column, separated by "|", each
// "include;source column;destination field;date format;key" (the last two may
// be missing), booleans as "-1"/"0".
//
//   t.SetOptions(&src, &dest);
//   t.Parse("-1;ID;ID;;0|0;Notes;;;0|-1;Born;BIRTH;yyyy-mm-dd;0");
//   // src selects origin columns 0 and 2; dest holds ID and BIRTH
//   std::string text = t.Format();
//
// A named source column is found by name (case ignored), so a table that
// gained, lost or reordered columns maps the right ones; a named column that
// is gone raises. Entries without a name count by position.
#include <string>

namespace velmora {

class TSourceOptions;
class TDestOptions;

class TFieldsMapStringTranslator {
public:
    void SetOptions(TSourceOptions* source, TDestOptions* dest) {
        FSource = source;
        FDest = dest;
    }
    // Replaces the column selection and the destination fields.
    void Parse(const std::string& fieldMap) const;
    // The string of the current selection and fields.
    std::string Format() const;

private:
    TSourceOptions* FSource = nullptr; // not owned
    TDestOptions* FDest = nullptr;     // not owned
};

} // namespace velmora
