/*
 * Turns file bytes into UTF-8 and writes UTF-8 text back. DecodeText picks the source encoding
 * from a byte-order mark, then from whether the bytes are already valid UTF-8, and otherwise reads
 * them as Windows-1252 through TCodePageConverter. UTF-16 goes through iconv in FromUtf16. The
 * write helpers store text exactly as given.
 */
#include "platform/TextFile.h"

#include "platform/CodePage.h"
#include "platform/Exception.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iconv.h>
#include <sstream>

namespace velmora {

namespace {

std::string FromUtf16(std::string_view bytes, const char* charset) {
    iconv_t cd = iconv_open("UTF-8", charset);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw EPlatformError("UTF-16 conversion is not available");
    // Each two-byte unit becomes at most three UTF-8 bytes, as does each skipped unit's marker, so
    // twice the input plus 4 is room enough: 10 input bytes get a 24-byte buffer.
    std::string out(bytes.size() * 2 + 4, '\0');
    char* src = const_cast<char*>(bytes.data());
    // An odd trailing byte cannot form a unit and is dropped.
    size_t srcLeft = bytes.size() & ~size_t(1);
    char* dst = out.data();
    size_t dstLeft = out.size();
    while (srcLeft > 0 && iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) {
        if (errno == E2BIG) break; // cannot happen: UTF-8 needs at most 1.5x of UTF-16
        // Skip a broken unit and mark it.
        src += 2;
        srcLeft -= 2;
        if (dstLeft >= 3) {
            std::memcpy(dst, "\xEF\xBF\xBD", 3);
            dst += 3;
            dstLeft -= 3;
        }
    }
    iconv_close(cd);
    // The buffer is cut back to the bytes that iconv and the markers filled.
    out.resize(dst - out.data());
    return out;
}

} // namespace

bool IsValidUtf8(std::string_view s) {
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        uint32_t cp;
        // The lead byte picks the sequence length; a stray continuation byte (0x80 to 0xBF) or a
        // byte from 0xF8 up falls to the else branch and fails.
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            unsigned char cc = s[i + k];
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are invalid.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
            (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return false;
        i += len;
    }
    return true;
}

std::string DecodeText(std::string_view bytes) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(bytes.substr(3));
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE") return FromUtf16(bytes.substr(2), "UTF-16LE");
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF") return FromUtf16(bytes.substr(2), "UTF-16BE");
    // Pure ASCII is valid UTF-8 and comes back unchanged.
    if (IsValidUtf8(bytes)) return std::string(bytes);
    // Unmarked bytes that are not valid UTF-8 are taken as Windows-1252 whatever DbfCodePage is
    // set to: a lone 0xE9 starts a three-byte sequence with nothing after it and lands here.
    TCodePageConverter cp1252(1252);
    return cp1252.ToUtf8(bytes);
}

std::string ReadTextFileUtf8(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw EPlatformError("Cannot open file \"" + fileName + "\": " + std::strerror(errno));
    std::ostringstream ss;
    // The whole file is read as raw bytes before decoding.
    ss << in.rdbuf();
    return DecodeText(ss.str());
}

void WriteFileUtf8(const std::string& fileName, std::string_view text) {
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out) throw EPlatformError("Cannot create file \"" + fileName + "\": " + std::strerror(errno));
    // No byte-order mark is added and nothing is converted.
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out.flush()) throw EPlatformError("Cannot write file \"" + fileName + "\"");
}

void AppendFileUtf8(const std::string& fileName, std::string_view text) {
    // App mode creates a missing file and adds each write at its end.
    std::ofstream out(fileName, std::ios::binary | std::ios::app);
    if (!out) throw EPlatformError("Cannot open file \"" + fileName + "\": " + std::strerror(errno));
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out.flush()) throw EPlatformError("Cannot write file \"" + fileName + "\"");
}

} // namespace velmora
