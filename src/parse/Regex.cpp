/*
 * Wraps PCRE2's 8-bit API. The constructor compiles the pattern and tries JIT compilation. Find
 * runs one match and reports the byte range of one group, writing only to the calling thread's
 * match block. MinLength and FirstBytes expose facts about the pattern that a caller can use to
 * skip text before matching.
 */
#include "parse/Regex.h"

#include "platform/Exception.h"

// pcre2.h picks its 8-bit function names from this macro, so it must be defined before the
// include.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

namespace velmora {

namespace {

// One match block per thread, large enough for every pattern we compile
// (none has more than a dozen groups).
pcre2_match_data* ThreadMatchData() {
    struct TMatchData {
        // 32 ovector pairs cover group 0 plus 31 capture groups.
        pcre2_match_data* Data = pcre2_match_data_create(32, nullptr);
        ~TMatchData() { pcre2_match_data_free(Data); }
    };
    thread_local TMatchData data;
    return data.Data;
}

} // namespace

TRegex::TRegex(const std::string& pattern) : FPattern(pattern) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), 0, &error,
                                     &offset, nullptr);
    if (!code) {
        PCRE2_UCHAR buffer[256];
        pcre2_get_error_message(error, buffer, sizeof buffer);
        throw Exception("Invalid regular expression \"" + pattern + "\" at " + std::to_string(offset) + ": " +
                        reinterpret_cast<const char*>(buffer));
    }
    FCode = code;
    // A JIT failure is not an error; Find then falls back to the interpreter through pcre2_match.
    FJit = pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
}

TRegex::~TRegex() {
    pcre2_code_free(static_cast<pcre2_code*>(FCode));
}

bool TRegex::IsMatch(std::string_view text) const {
    size_t start, length;
    return Find(text, start, length);
}

bool TRegex::Find(std::string_view text, size_t& start, size_t& length, int group, size_t from) const {
    if (from > text.size()) from = text.size();
    auto* code = static_cast<pcre2_code*>(FCode);
    pcre2_match_data* md = ThreadMatchData();
    auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    int rc = FJit ? pcre2_jit_match(code, subject, text.size(), from, 0, md, nullptr)
                  : pcre2_match(code, subject, text.size(), from, 0, md, nullptr);
    if (rc < 0) return false;
    // A positive rc is one more than the highest group that was set, so any higher group did not
    // take part. An rc of 0 means the ovector was too small, and the PCRE2_UNSET check below
    // decides instead.
    if (group >= rc && rc != 0) return false;
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
    if (ov[2 * group] == PCRE2_UNSET) return false;
    start = ov[2 * group];
    length = ov[2 * group + 1] - ov[2 * group];
    return true;
}

size_t TRegex::MinLength() const {
    uint32_t length = 0;
    pcre2_pattern_info(static_cast<pcre2_code*>(FCode), PCRE2_INFO_MINLENGTH, &length);
    return length;
}

bool TRegex::FirstBytes(std::bitset<256>& bytes) const {
    auto* code = static_cast<pcre2_code*>(FCode);
    uint32_t type = 0;
    pcre2_pattern_info(code, PCRE2_INFO_FIRSTCODETYPE, &type);
    bytes.reset();
    // Type 1 is a fixed first byte. For a caseless pattern the other case could also begin a
    // match, so that single byte is not the full set and false is returned.
    if (type == 1) {
        uint32_t unit = 0;
        pcre2_pattern_info(code, PCRE2_INFO_FIRSTCODEUNIT, &unit);
        bytes.set(unit & 0xFF);
        uint32_t options = 0;
        pcre2_pattern_info(code, PCRE2_INFO_ALLOPTIONS, &options);
        return (options & PCRE2_CASELESS) == 0;
    }
    const uint8_t* map = nullptr;
    if (pcre2_pattern_info(code, PCRE2_INFO_FIRSTBITMAP, &map) != 0 || !map) return false;
    // The start bitmap holds 256 bits; byte value c is bit c % 8 of map byte c / 8.
    for (int c = 0; c < 256; ++c)
        if (map[c / 8] & (1u << (c % 8))) bytes.set(c);
    return true;
}

} // namespace velmora
