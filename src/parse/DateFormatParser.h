#pragma once
#include "core/Object.h"
#include "parse/DateFormatDetector.h"
#include "parse/DateLocaleTranslator.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velmora {

inline constexpr const char* AutoDetectFormat = "Auto Detect";
inline constexpr const char* DetectPerRecordFormat = "detect per record";

// Rewrites date and time texts into a spelling the destination database
// reads. The generic parser leaves values alone; the database parsers
// rearrange the spellings they cannot read (their own formats) and strip
// decorations such as time zones, fractions and day names.
class TDateFormatParser : public TObject {
public:
    // Converted format name = generic format name.
    using TFormatPair = std::pair<std::string, std::string>;

    TDateFormatParser();
    ~TDateFormatParser() override;

    virtual void FillOwnFormats();
    virtual void Rearrange();
    virtual void PostProcess();
    virtual std::string ConvertFormat(const std::string& format) const;
    virtual std::string DetectConverted(const std::string& text);
    virtual std::string PassThrough(const std::string& text) const;

    const std::vector<TFormatPair>& ConvertedFormats() const { return FConvertedFormats; }
    const std::vector<std::string>& GetOfferedFormats() const { return FOfferedFormats; }
    const std::vector<std::string>& OwnFormats() const { return FOwnFormats; }
    std::string GetDefaultFormat() const;

    // Detects one text; empties the translation caches first.
    std::string DetectOne(const std::string& text);
    // The format of one column of sample rows, converted for this database;
    // the default format when nothing is detected.
    std::string DetectColumn(const TSampleRows& rows, size_t position);
    // The same walk for table-set conversions: unconverted, "CANNOT DETECT" when
    // nothing is detected, and "N/A" values count.
    std::string DetectColumnForNToN(const TSampleRows& rows, size_t position);

    // The value rewritten for the destination; `format` is an offered name,
    // a generic format or "detect per record".
    std::string Parse(const std::string& value, const std::string& format);

    const TDateFormatDetector& Detector() const { return *FDetector; }
    const TDateLocaleTranslator& Translator() const { return *FTranslator; }
    // Replaces the translator (another locale's names); empties the caches.
    void SetTranslator(std::unique_ptr<TDateLocaleTranslator> translator);
    // The decimal separator used to read spreadsheet serial numbers; defaults
    // to the locale's, read once per process.
    char DecimalSeparator() const { return FDecimalSeparator; }
    void SetDecimalSeparator(char separator) { FDecimalSeparator = separator; }

    const std::string& RequestedFormat() const { return FRequestedFormat; }
    const std::string& EffectiveFormat() const { return FEffectiveFormat; }
    const std::string& Value() const { return FValue; }
    const std::vector<std::string>& MonthNameCache() const { return FMonthNameCache; }
    const std::vector<std::string>& DayPeriodCache() const { return FDayPeriodCache; }

    // A spreadsheet serial number (days since 30 December 1899) as text:
    // "hh:nn:ss" below 1, "yyyy-mm-dd hh:nn:ss" with a fraction, else "yyyy-mm-dd".
    static std::string ExcelSerialToText(const std::string& value, char decimalSeparator);

protected:
    struct TNoInit {};
    // For descendants: they call Initialize from their own constructor, where
    // their overrides are in force.
    explicit TDateFormatParser(TNoInit);
    void Initialize();

    // Shared by the database parsers.
    void FillOwnFormatsForDatabase(bool accessRows);
    void RearrangeForDatabase(bool accessRows);
    void PostProcessForDatabase();
    std::string ConvertFormatForDatabase(const std::string& format) const;

    std::vector<std::string> FOwnFormats;
    std::string FRequestedFormat;
    std::string FEffectiveFormat;
    std::string FValue;

private:
    // What the parser needs to know about one format, worked out once.
    struct TFormatInfo {
        std::string Generic;
        bool Own = false;
        int Row = -1; // rearrange row, see the .cpp
        bool Excel = false;
        bool HasMon = false, HasAM = false, HasISODate = false, HasTZR = false, HasF = false;
        bool HasDy = false, HasDyComma = false;
    };
    TFormatInfo MakeInfo(const std::string& generic) const;
    const TFormatInfo& InfoForRequested(const std::string& format);
    bool InCache(const std::vector<std::string>& cache) const;
    void ClearCaches();

    std::unique_ptr<TDateFormatDetector> FDetector;
    std::unique_ptr<TDateLocaleTranslator> FTranslator;
    std::vector<TFormatPair> FConvertedFormats;
    std::unordered_map<std::string, std::string> FGenericByConverted; // lower-cased converted name
    std::vector<std::string> FOfferedFormats;
    std::vector<std::string> FMonthNameCache;
    std::vector<std::string> FDayPeriodCache;
    std::vector<TFormatInfo> FEntryInfo; // per detector entry
    std::unordered_map<std::string, TFormatInfo> FRequestedInfo;
    TFormatInfo FCannotDetectInfo;
    const TFormatInfo* FInfo = nullptr; // of the effective format
    std::string FLastRequested;
    const TFormatInfo* FLastRequestedInfo = nullptr;
    char FDecimalSeparator;
};

} // namespace velmora
