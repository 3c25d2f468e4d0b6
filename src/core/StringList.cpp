/*
 * Implements index editing and the name=value view over the list's lines. Name lookups scan
 * linearly and compare the text before the first '=' with SameText, so when a name occurs twice
 * the first matching line wins. Values are read and written through IndexOfName, and booleans are
 * stored as "True"/"False" and read back through TextToBool.
 */
#include "core/StringList.h"

#include "core/TextUtils.h"

namespace velmora {

void TStringList::Insert(size_t at, const std::string& line) {
    // An index past the end appends instead of failing.
    FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(std::min(at, FLines.size())), line);
}

void TStringList::Delete(size_t i) {
    // An out-of-range index is ignored.
    if (i < FLines.size()) FLines.erase(FLines.begin() + static_cast<std::ptrdiff_t>(i));
}

int TStringList::IndexOf(const std::string& text) const {
    for (size_t i = 0; i < FLines.size(); ++i)
        if (SameText(FLines[i], text)) return static_cast<int>(i);
    return -1;
}

std::string TStringList::Names(size_t i) const {
    // The index is not checked here. A line without '=' gives "" for both name and value; "a=b=c"
    // has name "a" and value "b=c".
    const std::string& line = FLines[i];
    size_t eq = line.find('=');
    return eq == std::string::npos ? std::string() : line.substr(0, eq);
}

std::string TStringList::ValueFromIndex(size_t i) const {
    const std::string& line = FLines[i];
    size_t eq = line.find('=');
    return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

int TStringList::IndexOfName(const std::string& name) const {
    for (size_t i = 0; i < FLines.size(); ++i) {
        const std::string& line = FLines[i];
        size_t eq = line.find('=');
        // A line without '=' never matches, even when the whole line equals the name.
        if (eq != std::string::npos && SameText(std::string_view(line).substr(0, eq), name))
            return static_cast<int>(i);
    }
    return -1;
}

std::string TStringList::Values(const std::string& name) const {
    int i = IndexOfName(name);
    return i < 0 ? std::string() : ValueFromIndex(static_cast<size_t>(i));
}

void TStringList::SetValue(const std::string& name, const std::string& value) {
    int i = IndexOfName(name);
    // An empty value deletes the entry instead of storing "name=".
    if (value.empty()) {
        if (i >= 0) Delete(static_cast<size_t>(i));
        return;
    }
    if (i >= 0)
        FLines[static_cast<size_t>(i)] = name + "=" + value;
    else
        FLines.push_back(name + "=" + value);
}

std::vector<std::string> TStringList::NameList() const {
    std::vector<std::string> names;
    names.reserve(FLines.size());
    for (size_t i = 0; i < FLines.size(); ++i)
        names.push_back(Names(i));
    return names;
}

bool TStringList::BoolValue(const std::string& name) const {
    return TextToBool(Values(name));
}

void TStringList::SetBool(const std::string& name, bool value) {
    SetValue(name, value ? "True" : "False");
}

std::string TStringList::Join(const std::string& separator) const {
    std::string out;
    for (size_t i = 0; i < FLines.size(); ++i) {
        if (i) out += separator;
        out += FLines[i];
    }
    return out;
}

bool TextToBool(const std::string& text) {
    std::string t = Trim(text);
    // The text is trimmed first, so " true " counts as true; "-1" and "1" must match exactly, so
    // "+1" or "01" are false.
    return SameText(t, "True") || t == "-1" || t == "1";
}

} // namespace velmora
