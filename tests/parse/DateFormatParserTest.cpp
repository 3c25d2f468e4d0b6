/*
 * Tests the date format parsers. TDateFormatParser is the generic one, which only converts serial
 * numbers. TDBFDateFormatParser and TAccessDateFormatParser also rearrange values of their own
 * formats and then clean up fractions, zones and names. The tests also cover per-record and
 * per-column detection, spreadsheet serials, locale month and day-period translation, creation by
 * class name, and the date format matchers. Every parser is built through MakeParser with a fixed
 * translator and a '.' separator, so the results do not depend on the machine's locale.
 */
#include "core/RttiUtil.h"
#include "parse/AccessDateFormatParser.h"
#include "parse/DBFDateFormatParser.h"
#include "parse/DateFormatMatcher.h"
#include "parse/ParseClassInit.h"
#include "parse/ParseError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

using namespace velmora;

namespace {

// The month name lists given to the translator; several German entries differ from the English
// ones.
const TDateLocaleTranslator::TMonthNames EnglishNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const TDateLocaleTranslator::TMonthNames GermanNames = {"Jan", "Feb", "M\xC3\xA4r", "Apr", "Mai", "Jun",
                                                        "Jul", "Aug", "Sep",        "Okt", "Nov", "Dez"};

// Parsers with a fixed locale, whatever the machine's.
template <class TParser>
std::unique_ptr<TParser> MakeParser(const TDateLocaleTranslator::TMonthNames& months = EnglishNames,
                                    const char* am = "AM", const char* pm = "PM") {
    // SetTranslator receives the translator as a unique_ptr, so the parser owns it.
    auto parser = std::make_unique<TParser>();
    parser->SetTranslator(std::make_unique<TDateLocaleTranslator>(months, am, pm));
    parser->SetDecimalSeparator('.');
    return parser;
}

// A linear search, enough for the short format lists compared here.
bool Holds(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

} // namespace

// ConvertedFormats pairs one offered spelling with each detector entry in the same order. For
// example, pair 23 (entry 24) maps "yyyy-mm-dd hh:mi:ss.nnn" to the detector's "yyyy-mm-dd
// hh24:mi:ss.fff". The offered list is "Auto Detect" followed by the 84 entries, which makes 85.
TEST(DateFormatParser, ConvertedAndOfferedFormats) {
    auto dbf = MakeParser<TDBFDateFormatParser>();
    const auto& converted = dbf->ConvertedFormats();
    const auto& entries = dbf->Detector().Entries();
    ASSERT_EQ(converted.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(converted[i].second, entries[i].FormatName);
    EXPECT_EQ(converted[23].first, "yyyy-mm-dd hh:mi:ss.nnn");
    EXPECT_EQ(converted[23].second, "yyyy-mm-dd hh24:mi:ss.fff");
    EXPECT_EQ(dbf->GetDefaultFormat(), "yyyy-mm-dd hh:mi:ss");

    const auto& offered = dbf->GetOfferedFormats();
    ASSERT_EQ(offered.size(), 85u);
    EXPECT_EQ(offered[0], "Auto Detect");
    EXPECT_EQ(offered[1], "dd/mon/yyyy:hh:mi:ss TZR");
    EXPECT_EQ(offered[84], "Excel DateTime");

    TDateFormatParser generic;
    EXPECT_EQ(generic.GetDefaultFormat(), "yyyy-mm-dd hh24:mi:ss");
    EXPECT_EQ(generic.GetOfferedFormats()[24], "yyyy-mm-dd hh24:mi:ss.fff");
    EXPECT_TRUE(generic.OwnFormats().empty());
    // The generic parser rearranges nothing but still converts serial numbers.
    EXPECT_EQ(generic.Parse("20200131", "yyyymmdd"), "20200131");
    EXPECT_EQ(generic.Parse("2020-01-31T10:20:30Z", "detect per record"), "2020-01-31T10:20:30Z");
    EXPECT_EQ(generic.Parse("43861", "Excel Date"), "2020-01-31");
}

// Each DBF format also appears in the Access list, and the size check shows that Access has three
// more; two of these are checked by name.
TEST(DateFormatParser, OwnFormatsPerDatabase) {
    auto dbf = MakeParser<TDBFDateFormatParser>();
    auto access = MakeParser<TAccessDateFormatParser>();
    const auto& d = dbf->OwnFormats();
    const auto& a = access->OwnFormats();
    ASSERT_EQ(d.size(), 27u);
    ASSERT_EQ(a.size(), 30u);
    EXPECT_EQ(d.front(), "yyyy.mm.dd");
    EXPECT_EQ(d.back(), "dy mon dd hh24:mi:ss TZR yyyy");
    EXPECT_EQ(a[15], "yyyy_mm_dd_hh24:mi:ss");
    EXPECT_EQ(a[16], "yyyy_mm_dd hh24:mi:ss");
    EXPECT_EQ(a[17], "yyyy_mm_dd hh24_mi_ss");
    EXPECT_EQ(a.back(), "dd/mon/yyyy:hh24:mi:ss TZR");
    EXPECT_FALSE(Holds(d, "yyyy_mm_dd hh24:mi:ss"));
    EXPECT_FALSE(Holds(d, "dd/mon/yyyy:hh24:mi:ss TZR"));
    for (const auto& f : d)
        EXPECT_TRUE(Holds(a, f)) << f;
}

// Every rearranged spelling, and what the clean-up afterwards leaves; both
// database parsers unless the row says otherwise.
TEST(DateFormatParser, RearrangeEveryRow) {
    const struct {
        const char* Format;
        const char* Value;
        const char* DBF;
        const char* Access;
    } cases[] = {
        {"yyyy.mm.dd", "2020.01.31", "2020-01-31", nullptr},
        {"dd.mm.yyyy", "31.01.2020", "31-01-2020", nullptr},
        {"yyyymmdd", "20200131", "2020-01-31", nullptr},
        {"yyyymmdd", "2020131", "2020131", nullptr},
        {"yyyymm", "202001", "2020-01-01", nullptr},
        {"yymmdd", "200131", "20-01-31", nullptr},
        {"yymmdd", "20131", "20131", nullptr},
        {"dd/mm/yy", "31/01/20", "20-01-31", nullptr},
        {"dd/mm/yy", "1/1/20", "1/1/20", nullptr},
        {"dd.mm.yy", "31.01.20", "20-01-31", nullptr},
        {"dd-mm-yy", "31-01-20", "20-01-31", nullptr},
        {"yy.mm.dd", "20.01.31", "20-01-31", nullptr},
        {"yy/mm/dd", "20/01/31", "20-01-31", nullptr},
        {"yy/mm/dd", "20/1/31", "20/1/31", nullptr},
        {"dd mon yy", "31 JAN 20", "20 JAN 31", nullptr},
        {"dd mon yy", "1 MAY 20", "1 MAY 20", nullptr}, // too short
        {"mon dd, yy", "JAN 31, 20", "20 JAN 31", nullptr},
        {"yyyy-mm-ddThh24:mi:ss.fff", "2020-01-31T10:20:30.123", "2020-01-31 10:20:30", nullptr},
        {"mm.dd.yyyy hh24.mi.ss", "01.31.2020 10.20.30", "01/31/2020 10:20:30", nullptr},
        {"dd.mm.yyyy hh24:mi:ss", "31.01.2020 10:20:30", "2020-01-31 10:20:30", nullptr},
        {"yyyymmdd hh24:mi:ss", "20200131 10:20:30", "2020-01-31 10:20:30", nullptr},
        {"yyyy_mm_dd_hh24:mi:ss", "2020_01_31_10:20:30", "2020-01-31 10:20:30", nullptr},
        {"yyyy_mm_dd hh24:mi:ss", "2020_01_31 10:20:30", "2020_01_31 10:20:30", "2020-01-31 10:20:30"},
        {"yyyy_mm_dd hh24_mi_ss", "2020_01_31 10_20_30", "2020_01_31 10_20_30", "2020-01-31 10:20:30"},
        {"yyyy-mm-dd-hh24.mi.ss.ffffff", "2020-01-31-10.20.30.123456", "2020-01-31 10.20.30", nullptr},
        {"yyyy-mm-dd-hh24.mi.ss.ffffff", "2020-01-31-10", "2020-01-31-10", nullptr},
        {"yyyy-mm-dd hh24.mi.ss.ff", "2020-01-31 10.20.30.12", "2020-01-31 10.20.30", nullptr},
        {"yyyy.mm.dd hh24:mi:ss.fff", "2020.01.31 10:20:30.123", "2020-01-31 10:20:30", nullptr},
        {"yyyy.mm.dd hh24:mi:ss.fff", "2020/01/31 10:20:30.123", "2020/01/31 10:20:30", nullptr},
        {"yyyymmddhh24miss", "20200131102030", "2020-01-31 10:20:30", nullptr},
        {"dd.mm.yyyy.", "31.01.2020.", "2020-01-31", nullptr},
        {"dd.mm.yyyy. hh24:mi:ss", "31.01.2020. 10:20:30", "2020-01-31 10:20:30", nullptr},
        {"yyyy:mm:dd", "2020:01:31", "2020-01-31", nullptr},
        {"yyyy:mm:dd hh24:mi:ss", "2020:01:31 10:20:30", "2020-01-31 10:20:30", nullptr},
        {"yyyy:mm:dd hh24:mi:ssTZR", "2020:01:31 10:20:30+08:00", "2020-01-31 10:20:30", nullptr},
        {"dy mon dd hh24:mi:ss TZR yyyy", "Fri Jan 31 10:20:30 +0800 2020", "jan 31  2020 10:20:30", nullptr},
        {"dd/mon/yyyy:hh24:mi:ss TZR", "31/Jan/2020:10:20:30 +0800", "31/jan/2020:10:20:30 ",
         "31/jan/2020 10:20:30 "},
        // Not rearranged by either.
        {"yyyy-mm-dd hh24:mi:ss", "2020-01-31 10:20:30", "2020-01-31 10:20:30", nullptr},
        {"mm/dd/yyyy", "01/31/2020", "01/31/2020", nullptr},
        {"dd/mm/yyyy", "31/01/2020", "31/01/2020", nullptr},
    };
    auto dbf = MakeParser<TDBFDateFormatParser>();
    auto access = MakeParser<TAccessDateFormatParser>();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Format) + " <- " + c.Value);
        EXPECT_EQ(dbf->Parse(c.Value, c.Format), c.DBF);
        // A null Access column means the Access parser is expected to give the same result as the
        // DBF parser.
        EXPECT_EQ(access->Parse(c.Value, c.Format), c.Access ? c.Access : c.DBF);
    }
}

// An offered spelling and a detector name both resolve to the same EffectiveFormat, while
// RequestedFormat keeps the text exactly as passed. The upper-case YYYYMMDDHHMISS is accepted too.
TEST(DateFormatParser, OfferedNamesAndGenericNamesAreBothAccepted) {
    auto dbf = MakeParser<TDBFDateFormatParser>();
    EXPECT_EQ(dbf->Parse("2020-01-31 10:20:30.123", "yyyy-mm-dd hh:mi:ss.nnn"), "2020-01-31 10:20:30");
    EXPECT_EQ(dbf->EffectiveFormat(), "yyyy-mm-dd hh24:mi:ss.fff");
    EXPECT_EQ(dbf->Parse("2020-01-31 10:20:30.123", "yyyy-mm-dd hh24:mi:ss.fff"), "2020-01-31 10:20:30");
    EXPECT_EQ(dbf->Parse("20200131102030", "YYYYMMDDHHMISS"), "2020-01-31 10:20:30");
    EXPECT_EQ(dbf->RequestedFormat(), "YYYYMMDDHHMISS");
}

// The clean-up drops fractions, zones, a trailing Z, day names and a "T" between date and time,
// and it lowers the case of month names. A space is left where a spaced " TZR" stood.
TEST(DateFormatParser, PostProcessCleansDecorations) {
    const struct {
        const char* Format;
        const char* Value;
        const char* Result;
    } cases[] = {
        {"yyyy-mm-ddThh24:mi:ssZ", "2020-01-31T10:20:30Z", "2020-01-31 10:20:30"},
        {"yyyy-mm-dd hh24:mi:ss.fff", "2020-01-31 10:20:30.123", "2020-01-31 10:20:30"},
        {"yyyy-mm-dd hh24:mi:ss.fffffff TZR", "2020-01-31 10:20:30.1234567 +08:00", "2020-01-31 10:20:30 "},
        {"yyyy-mm-ddThh24:mi:ss.fffTZR", "2020-01-31T10:20:30.123-05:00", "2020-01-31 10:20:30"},
        {"yyyy-mm-dd hh24:mi:ssTZR", "2020-01-31 10:20:30+08", "2020-01-31 10:20:30"},
        {"mon dd yyyy hh:mi:ss:fffAM", "Jan 31 2020 10:20:30:123PM", "jan 31 2020 10:20:30PM"},
        {"hh24:mi:ss:fff", "10:20:30:123", "10:20:30"},
        {"dy, dd mon yyyy", "Fri, 31 Jan 2020", "31 jan 2020"},
        {"dy, dd mon yyyy hh24:mi:ss TZR", "Fri, 31 Jan 2020 10:20:30 +0800", "31 jan 2020 10:20:30"},
        {"dy mon dd yyyy hh24:mi:ss GMTTZR", "Fri Jan 31 2020 10:20:30 GMT+0800", "jan 31 2020 10:20:30"},
        {"ISODate", "ISODate(\"2020-01-31T10:20:30.123Z\")", "2020-01-31 10:20:30"},
        {"ISODate", "ISODate(\"2020-01-31T10:20:30+08:00\")", "2020-01-31 10:20:30"},
        // No fraction and no zone: the seconds and the day stay.
        {"ISODate", "ISODate(\"2020-01-31T10:20:30Z\")", "2020-01-31 10:20:30"},
        {"ISODate", "ISODate(\"2020-01-31T10:20:30\")", "2020-01-31 10:20:30"},
        {"ISODate", "ISODate(\"2020-01-31\")", "2020-01-31"},
        {"ISODate", "isodate(\"2020-01-31\")", "2020-01-31"},
        // A "T" inside a word is no date-time separator.
        {"mon dd, yyyy", "OCT 5, 2020", "OCT 5, 2020"},
        {"dy, dd mon yyyy", "TUE, 06 OCT 2020", "06 OCT 2020"},
    };
    auto dbf = MakeParser<TDBFDateFormatParser>();
    for (const auto& c : cases)
        EXPECT_EQ(dbf->Parse(c.Value, c.Format), c.Result) << c.Format << " <- " << c.Value;
}

// The mode name is matched without regard to case, and EffectiveFormat records the last detected
// entry. Undetected text is returned unchanged, and an empty value leaves the previous
// EffectiveFormat in place.
TEST(DateFormatParser, DetectPerRecord) {
    auto dbf = MakeParser<TDBFDateFormatParser>();
    EXPECT_EQ(dbf->Parse("20200131", "detect per record"), "2020-01-31");
    EXPECT_EQ(dbf->EffectiveFormat(), "yyyymmdd");
    EXPECT_EQ(dbf->Parse("31/01/2020", "Detect Per Record"), "31/01/2020");
    EXPECT_EQ(dbf->EffectiveFormat(), "dd/mm/yyyy");
    EXPECT_EQ(dbf->Parse("ISODate(\"2020-01-31T10:20:30.5Z\")", "detect per record"), "2020-01-31 10:20:30");
    EXPECT_EQ(dbf->Parse("43861.5", "detect per record"), "2020-01-31 12:00:00");
    EXPECT_EQ(dbf->Parse("not a date", "detect per record"), "not a date");
    EXPECT_EQ(dbf->EffectiveFormat(), "Cannot Detect");
    // An empty value comes back at once, without detection.
    EXPECT_EQ(dbf->Parse("", "detect per record"), "");
    EXPECT_EQ(dbf->EffectiveFormat(), "Cannot Detect");
}

// Serial 1 is 1899-12-31 and 60 is 1900-02-28; the fraction gives the time of day, so .5 is
// 12:00:00. Under Excel DateTime, a serial below 1 gives only the time. Text that is not a number,
// or a serial outside the supported range, raises EParseError with the message shown.
TEST(DateFormatParser, ExcelSerialNumbers) {
    auto dbf = MakeParser<TDBFDateFormatParser>();
    EXPECT_EQ(dbf->Parse("43861", "Excel Date"), "2020-01-31");
    EXPECT_EQ(dbf->Parse("0.5", "Excel Time"), "12:00:00");
    EXPECT_EQ(dbf->Parse("43861.5", "Excel DateTime"), "2020-01-31 12:00:00");
    EXPECT_EQ(dbf->Parse("1", "Excel Date"), "1899-12-31");
    EXPECT_EQ(dbf->Parse("60", "Excel Date"), "1900-02-28");
    EXPECT_EQ(dbf->Parse("43861.999999", "Excel DateTime"), "2020-01-31 23:59:59");
    EXPECT_EQ(dbf->Parse("0.25", "Excel DateTime"), "06:00:00");
    EXPECT_EQ(dbf->Parse("2958465", "Excel Date"), "9999-12-31");

    const struct {
        const char* Value;
        const char* Message;
    } bad[] = {
        {"abc", "'abc' is not a valid floating point value"},
        {"12a", "'12a' is not a valid floating point value"},
        {"1.2.3", "'1.2.3' is not a valid floating point value"},
        {"3000000", "'3000000' is not a valid date and time"},
        {"-700000", "'-700000' is not a valid date and time"},
    };
    for (const auto& b : bad) {
        try {
            dbf->Parse(b.Value, "Excel Date");
            ADD_FAILURE() << b.Value;
        } catch (const EParseError& e) {
            EXPECT_STREQ(e.what(), b.Message);
        }
    }

    // A decimal-comma locale reads its own separator and still the point.
    dbf->SetDecimalSeparator(',');
    EXPECT_EQ(dbf->Parse("43861,5", "Excel DateTime"), "2020-01-31 12:00:00");
    EXPECT_EQ(dbf->Parse("43861.5", "Excel DateTime"), "2020-01-31 12:00:00");
    EXPECT_EQ(dbf->Parse("0,5", "Excel Time"), "12:00:00");
}

// Local month names are translated only under formats with "mon", and day periods only under
// formats with "AM". Each cache lists the format names that caused a translation, and DetectOne
// empties both caches.
TEST(DateFormatParser, LocalNamesAreTranslatedUnderTheirFormatsOnly) {
    auto dbf = MakeParser<TDBFDateFormatParser>(GermanNames, "vorm.", "nachm.");
    EXPECT_EQ(dbf->Parse("31 M\xC3\xA4r 2020", "dd mon yyyy"), "31 mar 2020");
    EXPECT_EQ(dbf->Parse("3 Okt 2020", "dd mon yyyy"), "3 oct 2020");
    EXPECT_EQ(dbf->MonthNameCache(), std::vector<std::string>{"dd mon yyyy"});
    // A numeric format leaves a local name alone.
    EXPECT_EQ(dbf->Parse("Mai 2020", "yyyy-mm-dd"), "Mai 2020");
    EXPECT_EQ(dbf->Parse("10:20:30 nachm.", "hh24:mi:ss AM"), "10:20:30 PM");
    EXPECT_EQ(dbf->Parse("10:20:30 nachm.", "hh24:mi:ss"), "10:20:30 nachm.");
    EXPECT_EQ(dbf->DayPeriodCache(), std::vector<std::string>{"hh24:mi:ss AM"});
    // Column detection starts afresh.
    dbf->DetectOne("2020-01-31");
    EXPECT_TRUE(dbf->MonthNameCache().empty());
    EXPECT_TRUE(dbf->DayPeriodCache().empty());

    // The running locale's own names: the C locale's are the English ones.
    {
        // LC_ALL is set to "C" only around the translator's construction and restored at once, so
        // the names it reports were fixed when it was built. setenv and unsetenv are POSIX calls.
        const char* old = std::getenv("LC_ALL");
        std::string saved = old ? old : "";
        setenv("LC_ALL", "C", 1);
        TDateLocaleTranslator c;
        if (old)
            setenv("LC_ALL", saved.c_str(), 1);
        else
            unsetenv("LC_ALL");
        EXPECT_EQ(c.LocalMonthNames(), EnglishNames);
        EXPECT_EQ(c.LocalAM(), "AM");
        EXPECT_EQ(c.LocalPM(), "PM");
        EXPECT_EQ(c.TranslateMonthNames("5 May 2020"), "5 may 2020");
    }

    // Markers the locale leaves empty never count as found.
    TDateLocaleTranslator none(GermanNames, "", "");
    EXPECT_FALSE(none.HasLocalDayPeriod("10:20:30"));
    EXPECT_EQ(none.TranslateDayPeriod("10:20:30"), "10:20:30");
    EXPECT_TRUE(none.HasLocalMonthName("1 Dez"));
    EXPECT_FALSE(none.HasLocalMonthName("1 dez"));
}

// DetectColumn returns an offered spelling, or the default when nothing fits. DetectColumnForNToN
// returns a detector name, "Cannot Detect", or "CANNOT DETECT" when there are no rows or the
// position is past every row. Position selects the field in each row, and an empty field does not
// count against a format.
TEST(DateFormatParser, DetectColumn) {
    auto dbf = MakeParser<TDBFDateFormatParser>();
    const std::string def = "yyyy-mm-dd hh:mi:ss";
    const struct {
        TSampleRows Rows;
        size_t Position;
        const char* Single;
        const char* NToN;
    } cases[] = {
        {{{"01/02/2020"}, {"13/02/2020"}}, 0, "dd/mm/yyyy", "dd/mm/yyyy"},
        {{{"01/02/2020"}, {""}}, 0, "mm/dd/yyyy", "mm/dd/yyyy"},
        {{{"abc"}, {"01/02/2020"}, {"xyz"}}, 0, def.c_str(), "Cannot Detect"},
        {{}, 0, def.c_str(), "CANNOT DETECT"},
        {{{"x", "2020-01-31"}}, 2, def.c_str(), "CANNOT DETECT"},
        {{{"x", "2020-01-31"}, {"y"}}, 1, "yyyy-mm-dd", "yyyy-mm-dd"},
        {{{"N/A"}, {"2020-01-31 10:20:30.123"}}, 0, "yyyy-mm-dd hh:mi:ss.nnn", "yyyy-mm-dd hh24:mi:ss.fff"},
        // "yyyy-mm-dd" holds "mm-dd", so the table-set walk goes on to the end.
        {{{"2020-01-31"}, {"n/a"}}, 0, "yyyy-mm-dd", "Cannot Detect"},
        {{{"n/a"}}, 0, def.c_str(), "Cannot Detect"},
        // A decisive format ends the walk.
        {{{"2020-01-31"}, {"13/02/2020"}}, 0, "yyyy-mm-dd", "dd/mm/yyyy"},
        {{{"31.01.2020"}, {"13/02/2020"}}, 0, "dd.mm.yyyy", "dd.mm.yyyy"},
        // Month-first anywhere in the name keeps the table-set walk going.
        {{{"2020/01/02"}, {"13/02/2020"}}, 0, "yyyy/mm/dd", "dd/mm/yyyy"},
        {{{"2020-01-31 10:20:30"}}, 0, def.c_str(), "yyyy-mm-dd hh24:mi:ss"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dbf->DetectColumn(c.Rows, c.Position), c.Single);
        EXPECT_EQ(dbf->DetectColumnForNToN(c.Rows, c.Position), c.NToN);
    }
    // DetectConverted works on a single value and falls back to the default spelling when
    // detection fails.
    EXPECT_EQ(dbf->DetectConverted("2020-01-31 10:20:30.123"), "yyyy-mm-dd hh:mi:ss.nnn");
    EXPECT_EQ(dbf->DetectConverted("garbage"), def);
}

// Both parsers are registered under unit-qualified class names. The objects created by name carry
// the same own formats and offered spellings as directly constructed ones.
TEST(DateFormatParser, RegisteredForTheFactories) {
    RegisterParseClasses();
    auto dbf = TRttiUtil::CreateAs<TDateFormatParser>("UDBFDateFormatParser.TDBFDateFormatParser");
    auto access = TRttiUtil::CreateAs<TDateFormatParser>("UAccessDateFormatParser.TAccessDateFormatParser");
    EXPECT_EQ(dbf->ClassName(), "TDBFDateFormatParser");
    EXPECT_EQ(access->ClassName(), "TAccessDateFormatParser");
    // Created by name, the overrides are in force from the start.
    EXPECT_EQ(dbf->OwnFormats().size(), 27u);
    EXPECT_EQ(access->OwnFormats().size(), 30u);
    EXPECT_EQ(dbf->GetOfferedFormats()[1], "dd/mon/yyyy:hh:mi:ss TZR");
}

namespace {

// A table structure in which only "Born" is a date column. It forwards column detection to its own
// DBF parser, and the const_cast lets the const DateParser hand that parser out.
class TFakeTableStruct : public TDateFormatTableStruct {
public:
    TDBFDateFormatParser Parser;
    bool IsDateColumn(const std::string& name) const override { return name == "Born"; }
    std::string DetectColumn(size_t position, const TSampleRows& rows) override {
        return Parser.DetectColumn(rows, position);
    }
    TDateFormatParser* DateParser() const override { return const_cast<TDBFDateFormatParser*>(&Parser); }
};

} // namespace

// The base matcher is disabled, so it suggests nothing and offers no formats. The table matcher
// suggests only for date columns and offers its parser's formats. With a null table it suggests
// nothing.
TEST(DateFormatMatcher, SuggestsOnlyForDateFieldsOfABoundStructure) {
    TFakeTableStruct table;
    const TSampleRows rows = {{"1", "31.01.2020"}, {"2", "01.02.2020"}};

    TDateFormatMatcher plain(&table);
    EXPECT_FALSE(plain.IsEnabled());
    EXPECT_EQ(plain.Suggest("Born", 1, rows), "");
    EXPECT_TRUE(plain.GetFormats().empty());

    TTableDateFormatMatcher matcher(&table);
    EXPECT_TRUE(matcher.IsEnabled());
    EXPECT_EQ(matcher.Suggest("Born", 1, rows), "dd.mm.yyyy");
    EXPECT_EQ(matcher.Suggest("Id", 0, rows), "");
    EXPECT_EQ(matcher.GetFormats(), table.Parser.GetOfferedFormats());

    TTableDateFormatMatcher unbound(nullptr);
    EXPECT_EQ(unbound.Suggest("Born", 1, rows), "");
    EXPECT_TRUE(unbound.GetFormats().empty());
}
