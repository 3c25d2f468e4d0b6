#pragma once
// TStringList: an ordered list of texts that doubles as a name=value list.
//
//   TStringList types;
//   types.SetValue("ID", "integer");      // adds "ID=integer"
//   types.Values("id");                   // "integer": names ignore case
//   types.SetValue("ID", "");             // an empty value removes the entry
//   types.SetBool("ID", true);            // "ID=True"; BoolValue reads it back
//
// Entries are kept as whole "name=value" lines (the name is the text before
// the first "="), so a plain list (Add) and a name=value list share one type.
#include <initializer_list>
#include <string>
#include <vector>

namespace velmora {

class TStringList {
public:
    TStringList() = default;
    TStringList(std::initializer_list<std::string> lines) : FLines(lines) {}
    explicit TStringList(std::vector<std::string> lines) : FLines(std::move(lines)) {}

    size_t Count() const { return FLines.size(); }
    bool Empty() const { return FLines.empty(); }
    void Clear() { FLines.clear(); }
    const std::string& operator[](size_t i) const { return FLines[i]; }
    std::string& operator[](size_t i) { return FLines[i]; }
    void Add(const std::string& line) { FLines.push_back(line); }
    void Insert(size_t at, const std::string& line);
    void Delete(size_t i);
    // Position of the line equal to `text` ignoring case; -1 when absent.
    int IndexOf(const std::string& text) const;
    const std::vector<std::string>& Lines() const { return FLines; }
    std::vector<std::string>::const_iterator begin() const { return FLines.begin(); }
    std::vector<std::string>::const_iterator end() const { return FLines.end(); }

    // Name=value access. Names compare without regard to case.
    std::string Names(size_t i) const;
    std::string ValueFromIndex(size_t i) const;
    int IndexOfName(const std::string& name) const;
    bool HasName(const std::string& name) const { return IndexOfName(name) >= 0; }
    std::string Values(const std::string& name) const; // "" when absent
    // Replaces the entry's value, adds the entry when absent; an empty value
    // removes the entry.
    void SetValue(const std::string& name, const std::string& value);
    // The names of all entries, in order.
    std::vector<std::string> NameList() const;

    // Booleans written as "True"/"False"; read with a default of false,
    // accepting "True", "-1" (and "1") as true.
    bool BoolValue(const std::string& name) const;
    void SetBool(const std::string& name, bool value);

    // The lines joined by `separator`.
    std::string Join(const std::string& separator) const;

    bool operator==(const TStringList& other) const = default;

private:
    std::vector<std::string> FLines;
};

// Reads a boolean text: "True", "-1" and "1" (any case) are true, anything
// else false.
bool TextToBool(const std::string& text);

} // namespace velmora
