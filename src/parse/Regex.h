#pragma once
#include <bitset>
#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

// A compiled Perl-compatible pattern. Compiled once, JIT-compiled where the
// platform allows; matching works on bytes (no UTF-8 mode), so "\d", "\s" and
// "\w" are ASCII classes and any byte sequence can be searched.
class TRegex {
public:
    explicit TRegex(const std::string& pattern);
    ~TRegex();
    TRegex(const TRegex&) = delete;
    TRegex& operator=(const TRegex&) = delete;

    const std::string& Pattern() const { return FPattern; }
    bool IsMatch(std::string_view text) const;
    // Finds the first match; on success fills the byte range of the whole match
    // (group 0) or of the given group. A group that did not take part gives false.
    // `from` skips leading bytes that cannot begin a match (the match still
    // sees the whole text for "$").
    bool Find(std::string_view text, size_t& start, size_t& length, int group = 0, size_t from = 0) const;

    // The fewest bytes a match can have.
    size_t MinLength() const;
    // The bytes a match can begin with; false when the pattern does not say.
    bool FirstBytes(std::bitset<256>& bytes) const;

private:
    std::string FPattern;
    void* FCode = nullptr; // pcre2_code_8*
    bool FJit = false;
};

} // namespace velmora
