#pragma once
#include "db/CustomIniFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

// A session file: Windows-style profile text. Reading: section and key names
// ignore case, a value is the rest of its line after the first "=" with the
// blanks around it and one pair of enclosing double or single quotes removed;
// the first line that carries a key gives its value, and a value longer than
// 307,200 characters raises rather than being cut. Writing replaces the first
// line of a key in place, appends a new key at the end of its section and a
// new section at the end of the file, never removes lines, and saves the file
// (UTF-8, CR LF) at once; a value that reading would change (blanks at either
// end, enclosing quotes) is written inside one more pair of double quotes.
// A file that is not text (NUL characters) or larger than 64 MiB raises.
class TMyIniFile : public TCustomIniFile {
public:
    static constexpr size_t MaxValueLength = 307200;
    static constexpr uintmax_t MaxFileSize = 64u << 20;

    // The name is expanded to a full path; a missing file reads as empty and
    // is created by the first write.
    explicit TMyIniFile(const std::string& fileName);

    const std::string& FileName() const override { return FFileName; }
    bool SectionExists(const std::string& section) const override;
    bool ValueExists(const std::string& section, const std::string& key) const override;
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& def) const override;
    // A value holding a line break raises: it would split into two lines.
    void WriteString(const std::string& section, const std::string& key, const std::string& value) override;
    void RestrictToOwner() override;

    // For values that are quoted lists: read with the blanks trimmed but the
    // quotes kept, and written exactly as given.
    std::string ReadRawString(const std::string& section, const std::string& key,
                              const std::string& def) const;
    void WriteRawString(const std::string& section, const std::string& key, const std::string& value);

    std::vector<std::string> ReadSections() const;
    // Reads the file again (other writers may have changed it).
    void Reload();

private:
    // Index of the line of the key within the section, or -1.
    long FindKey(const std::string& section, const std::string& key) const;
    void WriteLine(const std::string& section, const std::string& key, const std::string& value);
    // Raises for a value longer than MaxValueLength.
    std::string CheckLength(const std::string& section, const std::string& key, std::string value) const;
    void Save() const;

    std::string FFileName;
    std::vector<std::string> FLines;
    bool FOwnerOnly = false;
};

} // namespace velmora
