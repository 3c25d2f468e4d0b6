/*
 * Small free functions for cutting, splitting, unquoting, hex-encoding and replacing text, built
 * on std::string searches and on Trim and SameText from StringUtil. Each works on its arguments
 * and returns a new string, except SplitText, which fills the caller's vector.
 */
#include "core/TextUtils.h"

namespace velmora {

std::string TextBefore(const std::string& s, const std::string& sub) {
    auto p = s.find(sub);
    // Only the first occurrence counts: TextBefore("a=b=c", "=") gives "a".
    return p == std::string::npos ? std::string() : s.substr(0, p);
}

std::string TextAfter(const std::string& s, const std::string& sub) {
    auto p = s.find(sub);
    return p == std::string::npos ? std::string() : s.substr(p + sub.size());
}

std::string TextBetween(const std::string& s, const std::string& a, const std::string& b) {
    // `b` is searched only in the text after `a`; the result is "" when either delimiter is
    // missing.
    return TextBefore(TextAfter(s, a), b);
}

std::string RightChars(const std::string& s, size_t n) {
    // A count at or above the length returns the whole string: RightChars("abc", 5) gives "abc".
    return n >= s.size() ? s : s.substr(s.size() - n);
}

std::string DropRight(const std::string& s, size_t n) {
    return n >= s.size() ? std::string() : s.substr(0, s.size() - n);
}

std::string StripTrailingChar(const std::string& s, char c) {
    return !s.empty() && s.back() == c ? s.substr(0, s.size() - 1) : s;
}

void SplitText(const std::string& s, char separator, std::vector<std::string>& list) {
    list.clear();
    std::string t = Trim(s);
    size_t start = 0;
    // Blank input still yields one empty piece, and "a,,b" yields three pieces with an empty
    // middle; the pieces themselves are not trimmed.
    for (;;) {
        auto p = t.find(separator, start);
        if (p == std::string::npos) {
            list.push_back(t.substr(start));
            return;
        }
        list.push_back(t.substr(start, p - start));
        start = p + 1;
    }
}

std::string Dequote(const std::string& s, char q) {
    if (s.empty()) return s;
    size_t b = 0, e = s.size();
    if (s[0] == q) b = 1;
    if (e > b && s[e - 1] == q) --e;
    std::string inner = s.substr(b, e - b);
    // Doubled quotes are collapsed only when both ends were quoted: with q '\'' the text 'it''s'
    // becomes it's, while 'abc loses only its leading quote.
    if (b == 1 && e == s.size() - 1) {
        std::string out;
        for (size_t i = 0; i < inner.size(); ++i) {
            out += inner[i];
            // Skipping the second quote of a pair keeps one of them.
            if (inner[i] == q && i + 1 < inner.size() && inner[i + 1] == q) ++i;
        }
        return out;
    }
    return inner;
}

std::string BytesToHex(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        // Uppercase, high nibble first: a byte of 255 becomes "FF".
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
    if (from.empty()) return s;
    size_t p = 0;
    while ((p = s.find(from, p)) != std::string::npos) {
        s.replace(p, from.size(), to);
        // The search resumes after the inserted text, so a replacement that contains `from` cannot
        // loop: ReplaceAll("aa", "a", "aa") gives "aaaa".
        p += to.size();
    }
    return s;
}

int SignificantDigits(std::string_view number) {
    int digits = 0;
    bool leading = true;
    for (char c : number) {
        // The exponent is ignored and signs and points are skipped; trailing zeros count, so
        // "0.00120" has 3 digits and "1.5e10" has 2.
        if (c == 'e' || c == 'E') break;
        if (c < '0' || c > '9') continue;
        if (leading && c == '0') continue;
        leading = false;
        ++digits;
    }
    return digits;
}

} // namespace velmora
