#pragma once
// UTF-8 pieces: appending a code point, the length of a sequence, reading
// one back, and whether a character is a letter of any script.
#include <string>
#include <string_view>

namespace velmora {

// Appends one Unicode code point to UTF-8 text.
inline void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Bytes of the UTF-8 sequence that starts with `lead` (1 for a byte that
// starts none).
inline size_t Utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// The code point of the UTF-8 character at the start of `text`; U+FFFD for
// a malformed sequence or empty text.
char32_t Utf8CodePoint(std::string_view text);
// A letter of any script (Unicode's alphabetic class as the C library has
// it: letters, ideographs, marks of syllabaries); not digits, symbols,
// punctuation or blanks.
bool IsUnicodeLetter(char32_t cp);

} // namespace velmora
