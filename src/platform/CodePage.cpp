/*
 * Chooses the code page for DBF text and converts between it and UTF-8 with iconv. The code page
 * is settled lazily: a value from SetDbfCodePage wins; otherwise the environment is used, then the
 * configuration file, then 1252. TCodePageConverter keeps one iconv handle per direction, and both
 * directions share Convert, which replaces each unconvertible character with "?" and adds to the
 * caller's count. CutText uses that count to avoid leaving a broken character at a byte limit.
 */
#include "platform/CodePage.h"

#include "platform/ConfigIni.h"
#include "platform/Exception.h"
#include "platform/StringUtil.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <iconv.h>

namespace velmora {

namespace {

// 0 means the code page is not settled yet.
std::atomic<int> GCodePage{0};

int InitialCodePage() {
    const char* env = std::getenv("VELMORA_DBF_CODEPAGE");
    int cp = env ? ParseCodePage(env) : 0;
    if (cp == 0) {
        cp = ParseCodePage(ConfigIniValue("DBF", "CodePage"));
    }
    return cp == 0 ? 1252 : cp;
}

bool IsAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Runs iconv over the whole input; an input sequence that cannot be converted
// (or is invalid) is replaced by "?" and counted. `skip` tells how many input
// bytes make up the offending character.
template <class TSkip> std::string Convert(void* handle, std::string_view in, size_t* bad, TSkip skip) {
    auto cd = static_cast<iconv_t>(handle);
    // Resets the handle's shift state, since the same handle is reused across calls.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    // The buffer starts at four output bytes per input byte, plus room for a shift sequence; on
    // E2BIG it doubles while keeping the bytes already written.
    out.resize(in.size() * 4 + 8);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    size_t count = 0;
    while (srcLeft > 0) {
        // A successful call has consumed all the input, so the loop ends.
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            size_t used = dst - out.data();
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = out.size() - used;
            continue;
        }
        // EILSEQ or EINVAL: replace one character.
        size_t n = std::min(srcLeft, skip(static_cast<unsigned char>(*src)));
        src += n;
        srcLeft -= n;
        if (dstLeft == 0) {
            size_t used = dst - out.data();
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = out.size() - used;
        }
        *dst++ = '?';
        --dstLeft;
        ++count;
        // The shift state is reset after each replacement so the next character starts clean.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    // Flush any shift state.
    iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    out.resize(dst - out.data());
    if (bad) *bad += count;
    return out;
}

void* OpenIconv(const std::string& to, const std::string& from) {
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw EPlatformError("Unsupported code page conversion from " + from + " to " + to);
    return cd;
}

} // namespace

int ParseCodePage(const std::string& text) {
    std::string t = LowerCase(Trim(text));
    if (t == "utf-8" || t == "utf8") return 65001;
    // "Windows-1251", "cp1251" and "IBM1251" all give 1251, and "utf8" gives 65001. A name such as
    // "latin1", or a number of more than five digits, gives 0.
    for (const char* prefix : {"windows-", "cp", "ibm"})
        if (t.rfind(prefix, 0) == 0) {
            t = t.substr(std::char_traits<char>::length(prefix));
            break;
        }
    if (t.empty() || !std::all_of(t.begin(), t.end(), ::isdigit) || t.size() > 5) return 0;
    return std::atoi(t.c_str());
}

std::string CodePageCharset(int codePage) {
    if (codePage == 65001) return "UTF-8";
    return "CP" + std::to_string(codePage);
}

std::string CodePageName(int codePage) {
    return codePage == 65001 ? std::string("UTF-8") : std::to_string(codePage);
}

bool IsSingleByteCodePage(int codePage) {
    // The listed pages can use more than one byte per character; any other number counts as a
    // single-byte page.
    for (int multi : {65001, 932, 936, 949, 950, 1361, 54936})
        if (codePage == multi) return false;
    return true;
}

int DbfCodePage() {
    // A value stored by SetDbfCodePage is returned as is; only 0 triggers the lookup.
    int cp = GCodePage.load();
    if (cp == 0) {
        cp = InitialCodePage();
        GCodePage.store(cp);
    }
    return cp;
}

void SetDbfCodePage(int codePage) {
    GCodePage.store(codePage);
}

TCodePageConverter::TCodePageConverter(int codePage) : FCodePage(codePage) {
    std::string cs = CodePageCharset(codePage);
    FToCp = OpenIconv(cs, "UTF-8");
    FFromCp = OpenIconv("UTF-8", cs);
}

TCodePageConverter::~TCodePageConverter() {
    iconv_close(static_cast<iconv_t>(FToCp));
    iconv_close(static_cast<iconv_t>(FFromCp));
}

std::string TCodePageConverter::FromUtf8(std::string_view text, size_t* unconvertible) const {
    if (IsAscii(text)) return std::string(text);
    return Convert(FToCp, text, unconvertible, Utf8Length);
}

std::string TCodePageConverter::ToUtf8(std::string_view bytes, size_t* unconvertible) const {
    if (IsAscii(bytes)) return std::string(bytes);
    // Double-byte code pages may need two bytes per character; a single bad
    // byte is the safe unit to drop.
    return Convert(FFromCp, bytes, unconvertible, [](unsigned char) -> size_t { return 1; });
}

void CutText(std::string& bytes, size_t length, const TCodePageConverter& converter) {
    if (bytes.size() <= length) return;
    // Cutting at a byte limit can split a multi-byte character, so up to three trailing bytes are
    // dropped until the rest converts without bad bytes. For example, a limit of 5 that ends
    // inside a two-byte character drops the dangling lead byte and keeps 4.
    bytes.resize(length);
    for (int guard = 0; guard < 3 && !bytes.empty(); ++guard) {
        size_t bad = 0;
        converter.ToUtf8(bytes, &bad);
        if (bad == 0) return;
        bytes.pop_back();
    }
}

} // namespace velmora
