/*
 * Reports facts about the program and the machine: the compiled-in version, the OS name from
 * /etc/os-release and uname, the executable's path, and the language and decimal separator of the
 * user's locale, read through newlocale and nl_langinfo_l.
 */
#include "platform/SystemInfo.h"

#include "platform/Version.h"

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <langinfo.h>
#include <locale.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace velmora {

namespace {

std::string LocaleNameFor(const char* category) {
    // LC_ALL outranks the category variable, which outranks LANG; set but empty variables are
    // skipped, and with none set the name is "C".
    for (const char* var : {"LC_ALL", category, "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return v;
    }
    return "C";
}

// A locale object for the given name, falling back to "C" when that locale is
// not installed; freed by the caller with freelocale.
locale_t OpenLocale(int mask, const std::string& name) {
    locale_t loc = newlocale(mask, name.c_str(), static_cast<locale_t>(0));
    if (!loc) loc = newlocale(mask, "C", static_cast<locale_t>(0));
    return loc;
}

} // namespace

TVersionNumbers ProgramVersionNumbers() {
    return {VELMORA_VERSION_MAJOR, VELMORA_VERSION_MINOR, VELMORA_VERSION_PATCH, VELMORA_VERSION_BUILD};
}

std::string ProgramVersionString() {
    auto v = ProgramVersionNumbers();
    return std::to_string(v.Major) + "." + std::to_string(v.Minor) + "." + std::to_string(v.Release) + "." +
           std::to_string(v.Build);
}

std::string OperatingSystemDescription() {
    std::string name;
    std::ifstream in("/etc/os-release");
    std::string line;
    // The last PRETTY_NAME line wins, with surrounding double quotes removed.
    while (std::getline(in, line))
        if (line.rfind("PRETTY_NAME=", 0) == 0) {
            name = line.substr(12);
            if (name.size() >= 2 && name.front() == '"') name = name.substr(1, name.size() - 2);
        }
    utsname u{};
    std::string kernel;
    if (uname(&u) == 0) kernel = std::string(u.sysname) + " " + u.release + " " + u.machine;
    // Either part may be missing; with neither, the result is "".
    if (name.empty()) return kernel;
    return kernel.empty() ? name : name + ", " + kernel;
}

std::string ExecutablePath() {
    char buf[4096];
    // readlink does not end the text with a zero byte, so the string is built from the returned
    // length.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return std::string(buf, static_cast<size_t>(n));
}

bool IsElf64(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    char ident[5] = {};
    if (!in.read(ident, 5)) return false;
    // The first four bytes are the ELF magic; a fifth byte of 2 marks the 64-bit class.
    return ident[0] == 0x7F && ident[1] == 'E' && ident[2] == 'L' && ident[3] == 'F' && ident[4] == 2;
}

std::string SystemLanguageName() {
    std::string name = LocaleNameFor("LC_MESSAGES");
    locale_t loc = OpenLocale(LC_IDENTIFICATION_MASK, name);
    std::string result;
    if (loc) {
        // nl_langinfo_l points into the locale's own data, so both texts are copied into strings
        // before freelocale.
        std::string language = nl_langinfo_l(_NL_IDENTIFICATION_LANGUAGE, loc);
        std::string territory = nl_langinfo_l(_NL_IDENTIFICATION_TERRITORY, loc);
        freelocale(loc);
        if (!language.empty() && language.find("ISO") == std::string::npos) {
            result = language;
            if (!territory.empty() && territory.find("ISO") == std::string::npos)
                result += " (" + territory + ")";
        }
    }
    // The C and POSIX locales describe a standard rather than a language.
    return result.empty() ? "English" : result;
}

char SystemDecimalSeparator() {
    locale_t loc = OpenLocale(LC_NUMERIC_MASK, LocaleNameFor("LC_NUMERIC"));
    if (!loc) return '.';
    const char* radix = nl_langinfo_l(RADIXCHAR, loc);
    // Only the first byte of the radix text is returned, and '.' is used when that text is empty.
    char c = (radix && *radix) ? radix[0] : '.';
    freelocale(loc);
    return c;
}

} // namespace velmora
