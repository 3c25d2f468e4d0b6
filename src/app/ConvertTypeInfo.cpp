/*
 * Describes a conversion kind, either by splitting its name or by reading a session file as INI
 * text. FromSessionFile checks the file size and reads the whole text. It finds a section header
 * in a lower-cased copy, then pulls four keys from the original text through IniValue. IniValue
 * walks the lines, tracks whether the current section is the wanted one, and returns the first
 * matching key's value.
 */
#include "app/ConvertTypeInfo.h"

#include "core/Environment.h"
#include "core/TextUtils.h"

#include <filesystem>
#include <sstream>

namespace velmora {

namespace {

// Reads the named key of one section by the session-file rules: blanks
// trimmed and one pair of enclosing quotes removed.
std::string IniValue(const std::string& text, const std::string& section, const std::string& key) {
    std::istringstream in(text);
    std::string line;
    bool inSection = false;
    // A header line of any other name ends the match, so keys after it are ignored. A missing key
    // returns the same empty text as a key written with an empty value.
    while (std::getline(in, line)) {
        line = Trim(line);
        if (!line.empty() && line.front() == '[' && line.back() == ']') {
            inSection = SameText(line.substr(1, line.size() - 2), section);
            continue;
        }
        auto eq = line.find('=');
        // Only the first '=' splits the line, so a value may contain '='; "ConvertType = A=B"
        // gives key "ConvertType" and value "A=B".
        if (inSection && eq != std::string::npos && SameText(Trim(line.substr(0, eq)), key)) {
            std::string v = Trim(line.substr(eq + 1));
            // Strips one pair of matching quotes: "abc" in quotes gives abc. A value whose two
            // ends differ, such as a single quote then a double quote, is kept as it is, and so is
            // a lone quote of size 1.
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
                v = v.substr(1, v.size() - 2);
            return v;
        }
    }
    return {};
}

} // namespace

TConvertTypeInfo TConvertTypeInfo::FromConvertType(const std::string& convertType) {
    TConvertTypeInfo t;
    t.ConvertType = convertType;
    // Splits at the first "To": "TableToTable" gives p = 5, source "Table" and dest "Table". A
    // name without "To" leaves both side types empty.
    auto p = convertType.find("To");
    if (p != std::string::npos) {
        t.SourceType = convertType.substr(0, p);
        t.DestType = convertType.substr(p + 2);
    }
    return t;
}

std::optional<TConvertTypeInfo> TConvertTypeInfo::FromSessionFile(const std::string& fileName) {
    // Files too large to be a session are left to the session reader, which
    // refuses them with a clear message.
    std::error_code ec;
    auto size = std::filesystem::file_size(fileName, ec);
    // 64u << 20 is 67,108,864 bytes. A file_size error, such as a missing file, also yields
    // nothing.
    if (ec || size > (64u << 20)) return std::nullopt;
    std::string text;
    try {
        text = ReadTextFile(fileName);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // The lower-cased copy is used only to find a header, so values keep their case from the
    // original text.
    std::string lower = LowerCase(text);
    static const char* const sections[][2] = {{"[load]", "Load"},
                                              {"[unload]", "Unload"},
                                              {"[import]", "Import"},
                                              {"[export]", "Export"},
                                              {"[convert]", "Convert"}};
    for (const auto& s : sections) {
        // The search matches the bracketed name anywhere in the text, not only on a header line.
        // The order of the table decides which section wins, so a file holding both "[convert]"
        // and "[load]" is read as Load.
        if (lower.find(s[0]) == std::string::npos) continue;
        TConvertTypeInfo t;
        t.ConvertType = IniValue(text, s[1], "ConvertType");
        t.SourceType = IniValue(text, s[1], "SourceType");
        t.DestType = IniValue(text, s[1], "DestType");
        t.SourceStoreType = IniValue(text, s[1], "SourceStoreType");
        // Once a section is chosen there is no fallback to a later one: a missing side type there
        // returns nothing.
        if (t.SourceType.empty() || t.DestType.empty()) return std::nullopt;
        return t;
    }
    return std::nullopt;
}

std::string TConvertTypeInfo::DescribeTypes() const {
    return "ConvertType: " + ConvertType + ", SourceType: " + SourceType + ", DestType: " + DestType +
           ", SourceStoreType: " + SourceStoreType;
}

std::string ItemTypeOf(const std::string& setType) {
    return TextBefore(setType, "Set");
}

} // namespace velmora
