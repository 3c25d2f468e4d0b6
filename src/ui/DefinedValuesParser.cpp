/*
 * Finds DEFINE clauses line by line, splits each into command-line style words, and keeps the
 * name=value pairs of every word after the first in FValues. Substitute then lists every "&&name"
 * reference in the text and replaces those whose name was defined with the first value given for
 * that name.
 */
#include "ui/DefinedValuesParser.h"

#include "parse/Regex.h"

#include <sstream>

namespace velmora {

namespace {

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that itself contains from is
    // not replaced again.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

// One pass: every occurrence replaced once, left to right.
std::string ReplaceOnce(const std::string& s, const std::string& from, const std::string& to) {
    std::string out = s;
    ReplaceAll(out, from, to);
    return out;
}

bool IsBlank(char c) {
    // Every control character and the space count as blanks; a zero byte does not.
    return c >= 1 && c <= 32;
}

} // namespace

std::vector<std::string> TDefinedValuesParser::SplitWords(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0, n = line.size();
    while (i < n) {
        while (i < n && IsBlank(line[i]))
            ++i;
        // A pair of double quotes in front of a word is skipped.
        while (i + 1 < n && line[i] == '"' && line[i + 1] == '"')
            i += 2;
        if (i >= n) break;
        std::string word;
        bool quoted = false;
        // Inside double quotes, blanks belong to the word and the quotes themselves are dropped,
        // so "a b"=c gives the word a b=c.
        while (i < n && (quoted || !IsBlank(line[i]))) {
            if (line[i] == '"')
                quoted = !quoted;
            else
                word += line[i];
            ++i;
        }
        words.push_back(word);
    }
    return words;
}

void TDefinedValuesParser::CollectDefinitions(const std::string& text) {
    static const TRegex define("DEFINE.*");
    FValues.clear();
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // The carriage return of a CRLF line end is dropped so that it does not end up in the last
        // value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t from = 0, start = 0, length = 0;
        while (from <= line.size() && define.Find(line, start, length, 0, from)) {
            // Blanks on either side of the equals sign are removed first, so "tab = orders"
            // becomes the single word "tab=orders".
            std::string def = ReplaceOnce(ReplaceOnce(line.substr(start, length), " =", "="), "= ", "=");
            std::vector<std::string> words = SplitWords(def);
            // Word 0 is the DEFINE keyword itself; a word without "=" defines its name with an
            // empty value.
            for (size_t w = 1; w < words.size(); ++w) {
                size_t eq = words[w].find('=');
                if (eq == std::string::npos)
                    FValues.emplace_back(words[w], "");
                else
                    FValues.emplace_back(words[w].substr(0, eq), words[w].substr(eq + 1));
            }
            // Moving ahead by at least one character keeps an empty match from being found again
            // at the same place.
            from = start + std::max<size_t>(length, 1);
        }
    }
}

std::string TDefinedValuesParser::Substitute(const std::string& text) {
    CollectDefinitions(text);
    // Without definitions the text comes back unchanged, including any "&&" in it.
    if (FValues.empty()) return text;
    static const TRegex ref("&&([\\d|\\w]+)");
    std::string out = text;
    std::vector<std::string> names;
    size_t from = 0, start = 0, length = 0;
    while (ref.Find(text, start, length, 1, from)) {
        names.push_back(text.substr(start, length));
        from = start + length;
    }
    for (const std::string& name : names)
        for (const auto& [n, v] : FValues)
            if (n == name) {
                // Only the first pair with this name is used; later definitions of the same name
                // have no effect.
                ReplaceAll(out, "&&" + name, v);
                break;
            }
    return out;
}

} // namespace velmora
