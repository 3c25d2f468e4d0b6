#pragma once
#include <array>
#include <string>

namespace velmora {

// Translates the local short month names and day-period markers of the
// user's locale into their English spellings, so the destination can read
// the date. Tests and replacements are case-sensitive and change only the
// first occurrence.
class TDateLocaleTranslator {
public:
    using TMonthNames = std::array<std::string, 12>;

    // Reads the names from the C library locale named by LC_ALL / LC_TIME / LANG.
    TDateLocaleTranslator();
    // Given names, for a locale other than the running one.
    TDateLocaleTranslator(const TMonthNames& localMonthNames, const std::string& localAM,
                          const std::string& localPM);

    bool HasLocalDayPeriod(const std::string& text) const;
    std::string TranslateDayPeriod(const std::string& text) const;
    bool HasLocalMonthName(const std::string& text) const;
    std::string TranslateMonthNames(const std::string& text) const;

    const TMonthNames& LocalMonthNames() const { return FLocalMonthNames; }
    const std::string& LocalAM() const { return FLocalAM; }
    const std::string& LocalPM() const { return FLocalPM; }
    static const TMonthNames& EnglishMonthNames();

private:
    TMonthNames FLocalMonthNames;
    std::string FLocalAM;
    std::string FLocalPM;
};

} // namespace velmora
