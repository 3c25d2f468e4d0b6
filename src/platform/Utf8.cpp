/*
 * Turns the UTF-8 character at the start of a text back into its code point, and sorts code points
 * into letters and non-letters: ASCII by hand, everything else through the C library's C.UTF-8
 * character classes.
 */
#include "platform/Utf8.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

namespace velmora {

char32_t Utf8CodePoint(std::string_view text) {
    constexpr char32_t bad = 0xFFFD;
    if (text.empty()) return bad;
    const auto lead = static_cast<unsigned char>(text[0]);
    const size_t n = Utf8Length(lead);
    if (n == 1) return lead < 0x80 ? lead : bad;
    if (text.size() < n) return bad;
    // The lead byte keeps 7 - n payload bits; for "é" (C3 A9), n is 2, the mask is 0x1F, giving 3,
    // and the loop makes (3 << 6) | 0x29 = 0xE9.
    char32_t cp = lead & (0x7F >> n);
    for (size_t i = 1; i < n; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) != 0x80) return bad;
        cp = (cp << 6) | (c & 0x3F);
    }
    return cp;
}

bool IsUnicodeLetter(char32_t cp) {
    if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z');
    // The C library's UTF-8 locale knows the Unicode classes whatever locale
    // the process runs in.
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    // When the C.UTF-8 locale cannot be created, no non-ASCII code point counts as a letter.
    if (!utf8) return false;
    return iswalpha_l(static_cast<wint_t>(cp), utf8) != 0;
}

} // namespace velmora
