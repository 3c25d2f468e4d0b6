/*
 * Tests of the type and value helpers in DacTypes, none of which need a database. They cover field
 * type names and lookup by name, mapping declared SQL types to a field type with size, precision
 * and scale, and locale-free text of values. They also cover parsing, formatting and converting
 * timestamps, and options whose names ignore case.
 */
#include "dac/DacTypes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velmora {
namespace {

TEST(DacTypes, FieldTypeNamesFollowTheEnumerationOrder) {
    const char* expected[] = {
        "ftUnknown",      "ftString",      "ftSmallint", "ftInteger",       "ftWord",
        "ftBoolean",      "ftFloat",       "ftCurrency", "ftBCD",           "ftDate",
        "ftTime",         "ftDateTime",    "ftBytes",    "ftVarBytes",      "ftAutoInc",
        "ftBlob",         "ftMemo",        "ftGraphic",  "ftFmtMemo",       "ftParadoxOle",
        "ftDBaseOle",     "ftTypedBinary", "ftCursor",   "ftFixedChar",     "ftWideString",
        "ftLargeint",     "ftADT",         "ftArray",    "ftReference",     "ftDataSet",
        "ftOraBlob",      "ftOraClob",     "ftVariant",  "ftInterface",     "ftIDispatch",
        "ftGuid",         "ftTimeStamp",   "ftFMTBcd",   "ftFixedWideChar", "ftWideMemo",
        "ftOraTimeStamp", "ftOraInterval", "ftLongWord", "ftShortint",      "ftByte",
        "ftExtended",     "ftConnection",  "ftParams",   "ftStream",        "ftTimeStampOffset",
        "ftObject",       "ftSingle"};
    // The name table must hold exactly one entry for each enumerator from 0 to ftSingle.
    ASSERT_EQ(std::size(expected), static_cast<size_t>(ftSingle) + 1);
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(FieldTypeName(static_cast<TFieldType>(i)), expected[i]);
        EXPECT_EQ(FieldTypeFromName(expected[i]), static_cast<TFieldType>(i));
    }
    // Lookup by name ignores case. An unknown name gives ftUnknown, and a value outside the
    // enumeration gives an empty name.
    EXPECT_EQ(FieldTypeFromName("FTWIDEMEMO"), ftWideMemo);
    EXPECT_EQ(FieldTypeFromName("ftNothing"), ftUnknown);
    EXPECT_EQ(FieldTypeName(static_cast<TFieldType>(200)), "");
}

TEST(DacTypes, DeclaredTypesMapToFieldTypes) {
    struct Case {
        const char* Decl;
        TFieldType Type;
        int Size, Precision, Scale;
    } cases[] = {
        {"VARCHAR(50)", ftString, 50, 0, 0},
        {"CHAR(10)", ftFixedChar, 10, 0, 0},
        {"WVARCHAR(255)", ftWideString, 255, 0, 0},
        {"TEXT", ftMemo, 0, 0, 0},
        {"NUMERIC(10,2)", ftFMTBcd, 10, 10, 2},
        {"FLOAT(20, 4)", ftFloat, 20, 20, 4},
        {"integer", ftInteger, 0, 0, 0},
        {"BIGINT", ftLargeint, 0, 0, 0},
        {"MONEY", ftCurrency, 0, 0, 0},
        {"DATE", ftDate, 0, 0, 0},
        {"DATETIME", ftDateTime, 0, 0, 0},
        {"BOOLEAN", ftBoolean, 0, 0, 0},
        {"VARBYTES(16)", ftVarBytes, 16, 0, 0},
        {"BLOB", ftBlob, 0, 0, 0},
        {"GUID", ftGuid, 0, 0, 0},
        {"UNSIGNED BIG INT", ftLargeint, 0, 0, 0},
        {"NATIVE CHARACTER(70)", ftString, 70, 0, 0},
        {"", ftUnknown, 0, 0, 0},
    };
    // Sizes come from the parentheses. For numeric and float types the first number is both Size
    // and Precision and the second is Scale. Multi-word names such as UNSIGNED BIG INT and NATIVE
    // CHARACTER map by their words, and an empty declaration gives ftUnknown.
    for (const auto& c : cases) {
        TDacTypeDesc d = FieldTypeFromDeclType(c.Decl);
        EXPECT_EQ(d.DataType, c.Type) << c.Decl;
        EXPECT_EQ(d.Size, c.Size) << c.Decl;
        EXPECT_EQ(d.Precision, c.Precision) << c.Decl;
        EXPECT_EQ(d.Scale, c.Scale) << c.Decl;
    }
}

TEST(DacTypes, ValueTextIsExactAndLocaleFree) {
    // The most negative 64-bit integer prints in full. 0.1 prints as 0.1, -3.0 as -3 with no
    // trailing zeros, and 1e300 in exponent form.
    EXPECT_EQ(ValueText(TDacValue::FromInt(-9223372036854775807LL - 1)), "-9223372036854775808");
    EXPECT_EQ(ValueText(TDacValue::FromFloat(0.1)), "0.1");
    EXPECT_EQ(ValueText(TDacValue::FromFloat(1234567.25)), "1234567.25");
    EXPECT_EQ(ValueText(TDacValue::FromFloat(-3.0)), "-3");
    EXPECT_EQ(ValueText(TDacValue::FromFloat(1e300)), "1e+300");
    // An empty value gives empty text, and a blob gives its raw bytes.
    EXPECT_EQ(ValueText(TDacValue()), "");
    EXPECT_EQ(ValueText(TDacValue::FromBlob(std::string("\x0A\xFF", 2))), std::string("\x0A\xFF", 2));
}

TEST(DacTypes, TimeStampsRoundTripThroughDateTime) {
    TDacTimeStamp ts;
    ASSERT_TRUE(ParseTimeStampText("2018-03-19 13:45:30", ts));
    EXPECT_EQ(FormatTimeStamp(ts, ftDateTime), "2018-03-19 13:45:30");
    EXPECT_EQ(FormatTimeStamp(DateTimeToTimeStamp(TimeStampToDateTime(ts)), ftDateTime),
              "2018-03-19 13:45:30");
    ASSERT_TRUE(ParseTimeStampText("1899-12-30", ts));
    // This text converts to 0.0, the zero point of the floating date-time, and the earlier date
    // below still round trips.
    EXPECT_EQ(TimeStampToDateTime(ts), 0.0);
    ASSERT_TRUE(ParseTimeStampText("1800-01-01 12:00:00", ts));
    EXPECT_EQ(FormatTimeStamp(DateTimeToTimeStamp(TimeStampToDateTime(ts)), ftDateTime),
              "1800-01-01 12:00:00");
    // A time without a date: the fraction .25 is stored as 25. ftTime drops it, and ftTimeStamp
    // shows an all-zero date part.
    ASSERT_TRUE(ParseTimeStampText("06:30:00.25", ts));
    EXPECT_EQ(ts.Hour, 6);
    EXPECT_EQ(ts.Fraction, 25);
    EXPECT_EQ(FormatTimeStamp(ts, ftTime), "06:30:00");
    EXPECT_EQ(FormatTimeStamp(ts, ftTimeStamp), "0000-00-00 06:30:00.25");
    // A century year divisible by 400 is a leap year, so this leap day parses, while the same day
    // in 1900 fails below.
    ASSERT_TRUE(ParseTimeStampText("2000-02-29", ts));
    // A date-time number that is too large, or NaN, throws instead of producing a timestamp.
    EXPECT_THROW(DateTimeToTimeStamp(1e12), EDacError);
    EXPECT_THROW(DateTimeToTimeStamp(std::nan("")), EDacError);
    // Rejects month 13, a day past the month's end, a leap day in a non-leap year, trailing text,
    // minute 61, words, and empty text.
    for (const char* bad :
         {"2018-13-01", "2018-02-31", "1900-02-29", "2018-03-19x", "12:61:00", "yesterday", ""})
        EXPECT_FALSE(ParseTimeStampText(bad, ts)) << bad;
}

TEST(DacTypes, OptionsIgnoreCaseAndReadBooleans) {
    TDacOptions o;
    o.SetValue("FetchAll", "False");
    // Names compare without case, so this replaces the first entry and the count stays 2. The
    // value -1 reads as true.
    o.SetValue("fetchall", "True");
    o.SetValue("UseUnicode", "-1");
    EXPECT_EQ(o.Items().size(), 2u);
    EXPECT_TRUE(o.AsBoolean("FETCHALL"));
    EXPECT_TRUE(o.AsBoolean("useunicode"));
    // A missing option gives the default passed in, or false when none is given.
    EXPECT_FALSE(o.AsBoolean("Missing"));
    EXPECT_TRUE(o.AsBoolean("Missing", true));
    o.Remove("FETCHALL");
    EXPECT_FALSE(o.Has("FetchAll"));
}

} // namespace
} // namespace velmora
