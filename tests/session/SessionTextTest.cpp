// The value encodings every option class shares.
#include "session/SessionText.h"
#include "session/SessionTestSupport.h"

using namespace velmora;

// Each case is checked both ways. Names with blanks, quotes or commas are quoted with inner quotes
// doubled, and an empty name is written as a quoted pair so it survives parsing.
TEST(SessionText, DelimitedListsRoundTripAndReadLikeTheWindowsLists) {
    struct {
        std::vector<std::string> Names;
        const char* Text;
    } cases[] = {
        {{"Orders", "Customers"}, "Orders,Customers"},
        {{"Order Details", "Say \"hi\"", "a,b"}, "\"Order Details\",\"Say \"\"hi\"\"\",\"a,b\""},
        {{"", "x"}, "\"\",x"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDelimitedList(c.Names), c.Text);
        EXPECT_EQ(ParseDelimitedList(c.Text), c.Names) << c.Text;
    }
    // Unquoted names split at blanks and commas alike; a trailing comma adds an empty name.
    EXPECT_EQ(ParseDelimitedList("a b,c"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(ParseDelimitedList(" a ,b,"), (std::vector<std::string>{"a", "b", ""}));
    // An opening quote without a closing one takes the rest of the text as the name.
    EXPECT_EQ(ParseDelimitedList("\"unterminated"), (std::vector<std::string>{"unterminated"}));
    // Commas only, for lists whose entries hold blanks.
    EXPECT_EQ(ParseDelimitedList("A=-1;Order ID;ID , \"B=x,y\"", false),
              (std::vector<std::string>{"A=-1;Order ID;ID", "B=x,y"}));
}

TEST(SessionText, EveryKindOfLineBreakIsStoredOnOneLine) {
    // All three line-break forms encode to the same marker, so decoding yields CRLF whatever the
    // input used.
    for (const char* text : {"select *\r\nfrom t", "select *\nfrom t", "select *\rfrom t"}) {
        EXPECT_EQ(EncodeLineBreaks(text), "select *{<br>}from t");
        EXPECT_EQ(DecodeLineBreaks(EncodeLineBreaks(text)), "select *\r\nfrom t");
    }
    // Each break becomes its own marker, consecutive and trailing ones included; a CRLF pair
    // counts as one break.
    EXPECT_EQ(EncodeLineBreaks("a\n\nb\r\n"), "a{<br>}{<br>}b{<br>}");
}

TEST(SessionText, BooleansAndIntegersOfMapStrings) {
    struct {
        const char* Text;
        // An expected value of -1 marks text that ParseMapBool must reject with the message
        // checked below.
        int Expected; // -1: raises
    } bools[] = {{"-1", 1}, {"0", 0}, {"5", 1}, {"True", 1}, {"false", 0}, {"", -1}, {"yes", -1}, {" 1", -1}};
    for (const auto& b : bools) {
        if (b.Expected < 0)
            EXPECT_EQ(test::ErrorOf([&] { ParseMapBool(b.Text); }),
                      std::string("'") + b.Text + "' is not a valid boolean value");
        else
            EXPECT_EQ(ParseMapBool(b.Text), b.Expected == 1) << b.Text;
    }
    EXPECT_EQ(FormatMapBool(true), "-1");
    EXPECT_EQ(ParseSessionInt("-12"), -12);
    // Values too large for the integer type are rejected with the same message as non-numbers.
    for (const char* bad : {"", "1x", "x", "99999999999"})
        EXPECT_EQ(test::ErrorOf([&] { ParseSessionInt(bad); }),
                  std::string("'") + bad + "' is not a valid integer value");
    // '#' becomes ';' only when the text holds no ';' already, as the second check shows.
    EXPECT_EQ(NormalizeMapSeparators("-1#a#b"), "-1;a;b");
    EXPECT_EQ(NormalizeMapSeparators("-1;a#b"), "-1;a#b");
}
