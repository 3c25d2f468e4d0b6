#pragma once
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
    bool Find(std::string_view text, size_t& start, size_t& length, int group = 0) const;

private:
    std::string FPattern;
    void* FCode = nullptr; // pcre2_code_8*
    bool FJit = false;
};

} // namespace velmora
