/*
 * Table-driven checks of a number-text parser that first classifies a value and then converts it
 * to an SQL form and a database form for a chosen decimal separator. Each case goes through one
 * helper that checks classification and both conversions together. Separate tests show that a kind
 * chosen for one value is reused for others, and that hex values over 64 bits raise a parse error.
 */
#include "parse/NumberFormatParser.h"
#include "parse/ParseError.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// One expected outcome: the input text, the kind it must classify as, and its converted SQL and
// database forms.
struct TNumberCase {
    const char* Text;
    TNumberFormat Kind;
    const char* Sql;
    const char* Db;
};

void Check(const TNumberFormatParser& parser, const TNumberCase& c) {
    // Names the input and the separator in any failure, since the same helper runs under several
    // parsers.
    SCOPED_TRACE(std::string("'") + c.Text + "' with separator '" + parser.DecimalSeparator() + "'");
    EXPECT_EQ(parser.Classify(c.Text), c.Kind);
    // Converts with the expected kind rather than the classified one, so a wrong classification
    // fails only the first check.
    EXPECT_EQ(parser.Convert(c.Text, c.Kind, "SQL"), c.Sql);
    EXPECT_EQ(parser.Convert(c.Text, c.Kind, "DB"), c.Db);
}

} // namespace

TEST(NumberFormatParser, DecimalPointLocale) {
    const TNumberCase cases[] = {
        {"1.234,56-", nfNethedland, "-1234.56", "-1234.56"},
        {"12,5", nfNethedland, "12.5", "12.5"},
        {"0,123", nfNethedland, "0.123", "0.123"},
        {"1,234", nfNormal, "1234", "1234"},
        {"7,654,321", nfNormal, "7654321", "7654321"},
        {"5-", nfNethedland, "-5", "-5"},
        {"TRUE", nfBoolean, "1", "1"},
        {" false ", nfBoolean, "0", "0"},
        {"\xE6\x98\xAF", nfBoolean, "1", "1"},
        {"\xE5\x90\xA6", nfBoolean, "0", "0"},
        {"1A", nfHex, "26", "26"},
        {"FF", nfHex, "255", "255"},
        {"1E5", nfHex, "485", "485"},
        {"FFFFFFFFFFFFFFFF", nfHex, "18446744073709551615", "18446744073709551615"},
        {"0000000000000000000001A", nfHex, "26", "26"},
        {"ff", nfNormal, "ff", "ff"},
        {"123", nfNormal, "123", "123"},
        {"-12.75", nfNormal, "-12.75", "-12.75"},
        {"$12.50", nfDollar, "12.50", "12.50"},
        {"$1,234.50", nfNethedland, "$1.23450", "$1.23450"},
        {"NumberInt(42)", nfNumberInt, "42", "42"},
        {"NumberLong(42)", nfNumberLong, "42", "42"},
        {"NumberLong(-9000000000) ", nfNumberLong, "-9000000000", "-9000000000"},
        {"'12.5'", nfNormal, "12.5", "12.5"},
        {"\"12.5\"", nfNormal, "12.5", "12.5"},
        {"'it''s'", nfNormal, "it's", "it's"},
        {"'5", nfNormal, "'5", "'5"},
        {"", nfNormal, "", ""},
    };
    // With a point separator the database form equals the SQL form in every case. A trailing minus
    // moves to the front. "1E5" is read as hex: 1*256 + 14*16 + 5 = 485. Leading zeros do not
    // count toward the 64-bit limit.
    TNumberFormatParser parser('.');
    for (const auto& c : cases)
        Check(parser, c);
}

TEST(NumberFormatParser, DecimalCommaLocale) {
    const TNumberCase cases[] = {
        {"1.234,56-", nfNethedland, "-1234.56", "1.234,56-"},
        {"12,5", nfNethedland, "12.5", "12,5"},
        {"0,123", nfNethedland, "0.123", "0,123"},
        {"1,234", nfNethedland, "1.234", "1,234"},
        {"7,654,321", nfNormal, "7654321", "7,654,321"},
        {"12.5", nfNormal, "12.5", "12,5"},
        {"TRUE", nfBoolean, "1", "1"},
        {"1E5", nfHex, "485", "485"},
        {"$12.50", nfDollar, "12.50", "12.50"},
        {"NumberInt(42)", nfNumberInt, "42", "42"},
        {"'12.5'", nfNormal, "12.5", "12,5"},
    };
    // With a comma separator, comma-formatted inputs keep their written text in the database form,
    // while point decimals such as "12.5" get a comma. "1,234" now counts as a decimal comma,
    // giving "1.234" in SQL.
    TNumberFormatParser parser(',');
    for (const auto& c : cases)
        Check(parser, c);
}

TEST(NumberFormatParser, OtherSeparatorsApplyToTheDatabaseForm) {
    TNumberFormatParser parser('\'');
    EXPECT_EQ(parser.Convert("12.5", nfNormal, "DB"), "12'5");
    EXPECT_EQ(parser.Convert("12.5", nfNormal, "SQL"), "12.5");
    EXPECT_EQ(parser.Convert("1.234,5-", nfNethedland, "DB"), "-1234'5");
}

TEST(NumberFormatParser, KindOfTheFirstValueRulesTheColumn) {
    TNumberFormatParser parser('.');
    // A column takes the kind of its first value: "1,234" converted with the decimal-comma kind
    // gives 1.234, while its own kind would give 1234.
    TNumberFormat kind = parser.Classify("12,5");
    ASSERT_EQ(kind, nfNethedland);
    EXPECT_EQ(parser.Convert("1,234", kind, "SQL"), "1.234");
    EXPECT_EQ(parser.Convert("1,234", parser.Classify("1,234"), "SQL"), "1234");
}

TEST(NumberFormatParser, HexBeyond64BitsIsAConversionError) {
    TNumberFormatParser parser('.');
    // Seventeen hex digits still classify as hex but exceed 0xFFFFFFFFFFFFFFFF, so the error comes
    // from conversion, not classification.
    ASSERT_EQ(parser.Classify("1FFFFFFFFFFFFFFFF"), nfHex);
    try {
        parser.Convert("1FFFFFFFFFFFFFFFF", nfHex, "SQL");
        FAIL();
    } catch (const EParseError& e) {
        EXPECT_STREQ(e.what(), "'1FFFFFFFFFFFFFFFF' is not a valid integer value");
    }
}
