#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

// The code page of DBF text (file names aside: field names, C/V/M values and
// index keys). It is a process setting, Windows-1252 unless
// VELMORA_DBF_CODEPAGE or section "DBF" key "CodePage" of config.ini names
// another one ("1251", "cp866", "windows-1250", ...). Read once, on first use.
int DbfCodePage();
// Replaces the setting for the rest of the process (tests, command line).
void SetDbfCodePage(int codePage);
// Parses "1252", "cp1252", "windows-1252", "utf-8"; 0 when not understood.
int ParseCodePage(const std::string& text);
// The iconv name of a code page ("CP1252", "UTF-8", ...).
std::string CodePageCharset(int codePage);
// The code page as users name it: "1252", "UTF-8".
std::string CodePageName(int codePage);
// Whether every character of the code page takes one byte (not so for
// UTF-8 and the East Asian double-byte code pages).
bool IsSingleByteCodePage(int codePage);

// Converts between UTF-8 and one code page. Characters the target cannot hold
// become "?" and are counted; nothing else is dropped. Pure ASCII text passes
// through without calling iconv. Not thread-safe: one converter per thread.
class TCodePageConverter {
public:
    explicit TCodePageConverter(int codePage);
    ~TCodePageConverter();
    TCodePageConverter(const TCodePageConverter&) = delete;
    TCodePageConverter& operator=(const TCodePageConverter&) = delete;

    int CodePage() const { return FCodePage; }
    std::string FromUtf8(std::string_view text, size_t* unconvertible = nullptr) const;
    std::string ToUtf8(std::string_view bytes, size_t* unconvertible = nullptr) const;

private:
    int FCodePage;
    void* FToCp = nullptr;   // iconv_t UTF-8 -> code page
    void* FFromCp = nullptr; // iconv_t code page -> UTF-8
};

// Cuts text in a code page to at most `length` bytes, never in the middle of
// a character of a multi-byte code page: what a text field of that length
// keeps of longer text.
void CutText(std::string& bytes, size_t length, const TCodePageConverter& converter);

} // namespace velmora
