#pragma once
#include <string>

namespace velmora {

struct TVersionNumbers {
    int Major = 0, Minor = 0, Release = 0, Build = 0;
};

// The program's own version, compiled in from the build.
TVersionNumbers ProgramVersionNumbers();
// "major.minor.release.build"
std::string ProgramVersionString();
// A readable operating-system name and version, e.g.
// "Debian GNU/Linux 12 (bookworm), Linux 6.1.0 x86_64".
std::string OperatingSystemDescription();
// Path of the running executable ("" when it cannot be found).
std::string ExecutablePath();
// True for a 64-bit ELF file; false for anything else, including a missing file.
bool IsElf64(const std::string& fileName);
// Display name of the system language from the C library locale named by
// LC_ALL / LC_MESSAGES / LANG, e.g. "English (United States)".
std::string SystemLanguageName();
// Decimal separator of the locale named by LC_ALL / LC_NUMERIC / LANG.
char SystemDecimalSeparator();

} // namespace velmora
