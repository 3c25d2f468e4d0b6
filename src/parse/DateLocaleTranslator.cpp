/*
 * Reads the running locale's abbreviated month names and AM/PM markers through the C library,
 * converts them to UTF-8, and turns them into English spellings with case-sensitive tests and
 * first-occurrence replacements. All locale work happens once, in the default constructor. The
 * test and translate methods only compare against the stored names, so a translator built from
 * given names behaves the same way.
 */
#include "parse/DateLocaleTranslator.h"

#include <cerrno>
#include <cstdlib>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <strings.h>

namespace velmora {

namespace {

std::string TimeLocaleName() {
    // Same precedence as POSIX: LC_ALL beats LC_TIME, which beats LANG, and a variable that is set
    // but empty counts as unset, so LANG=de_DE with LC_TIME="" yields "de_DE".
    for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return v;
    }
    return "C";
}

// Locale texts come in the locale's own character set; the program works in UTF-8.
std::string ToUtf8(const std::string& text, const char* codeset) {
    // UTF-8 and the C locale's ASCII ("ANSI_X3.4-1968") need no conversion. A failure to open or
    // to convert keeps the text as it came.
    if (text.empty() || !codeset || !*codeset || strcasecmp(codeset, "UTF-8") == 0 ||
        strcasecmp(codeset, "ANSI_X3.4-1968") == 0)
        return text;
    iconv_t cd = iconv_open("UTF-8", codeset);
    if (cd == reinterpret_cast<iconv_t>(-1)) return text;
    // Four output bytes per input byte is the most a UTF-8 sequence needs, so one iconv call
    // converts everything; the result is then shrunk to the bytes actually written.
    std::string out(text.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* dst = out.data();
    size_t outLeft = out.size();
    size_t rc = iconv(cd, &in, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1)) return text;
    out.resize(out.size() - outLeft);
    return out;
}

bool Contains(const std::string& text, const std::string& sub) {
    // An empty name never matches, so a locale with empty AM/PM strings does not make every text
    // look translatable.
    return !sub.empty() && text.find(sub) != std::string::npos;
}

void ReplaceFirst(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    auto p = text.find(from);
    if (p != std::string::npos) text.replace(p, from.size(), to);
}

} // namespace

const TDateLocaleTranslator::TMonthNames& TDateLocaleTranslator::EnglishMonthNames() {
    static const TMonthNames names = {"jan", "feb", "mar", "apr", "may", "jun",
                                      "jul", "aug", "sep", "oct", "nov", "dec"};
    return names;
}

TDateLocaleTranslator::TDateLocaleTranslator() {
    // LC_CTYPE is loaded together with LC_TIME so that CODESET reports the character set the time
    // names are written in.
    locale_t loc =
        newlocale(LC_TIME_MASK | LC_CTYPE_MASK, TimeLocaleName().c_str(), static_cast<locale_t>(0));
    if (!loc) loc = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    if (!loc) {
        FLocalMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        FLocalAM = "AM";
        FLocalPM = "PM";
        return;
    }
    std::string codeset = nl_langinfo_l(CODESET, loc);
    for (int i = 0; i < 12; ++i)
        FLocalMonthNames[i] = ToUtf8(nl_langinfo_l(static_cast<nl_item>(ABMON_1 + i), loc), codeset.c_str());
    FLocalAM = ToUtf8(nl_langinfo_l(AM_STR, loc), codeset.c_str());
    FLocalPM = ToUtf8(nl_langinfo_l(PM_STR, loc), codeset.c_str());
    // freelocale comes last because the strings from nl_langinfo_l live only as long as loc; by
    // this point they have all been copied into members.
    freelocale(loc);
}

TDateLocaleTranslator::TDateLocaleTranslator(const TMonthNames& localMonthNames, const std::string& localAM,
                                             const std::string& localPM)
    : FLocalMonthNames(localMonthNames), FLocalAM(localAM), FLocalPM(localPM) {}

bool TDateLocaleTranslator::HasLocalDayPeriod(const std::string& text) const {
    return Contains(text, FLocalAM) || Contains(text, FLocalPM);
}

std::string TDateLocaleTranslator::TranslateDayPeriod(const std::string& text) const {
    std::string result = text;
    ReplaceFirst(result, FLocalAM, "AM");
    ReplaceFirst(result, FLocalPM, "PM");
    return result;
}

bool TDateLocaleTranslator::HasLocalMonthName(const std::string& text) const {
    for (const auto& name : FLocalMonthNames)
        if (Contains(text, name)) return true;
    return false;
}

std::string TDateLocaleTranslator::TranslateMonthNames(const std::string& text) const {
    std::string result = text;
    const auto& english = EnglishMonthNames();
    for (size_t i = 0; i < FLocalMonthNames.size(); ++i)
        ReplaceFirst(result, FLocalMonthNames[i], english[i]);
    return result;
}

} // namespace velmora
