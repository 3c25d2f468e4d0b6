#include "db/PasswordCipher.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>
#include <vector>

using namespace velmora;

// Reference values made with an independent DES implementation (openssl,
// key = first 8 characters of the upper-case MD5 hex of the pass phrase's
// first five UTF-16LE bytes).
TEST(PasswordCipher, MatchesReferenceVectors) {
    EXPECT_EQ(EncryptPassword("abc"), "5b36484b98f16589");
    EXPECT_EQ(EncryptPassword("secret123"), "e235d6d47fbdd36df96c74486eff9583"); // 9 chars: two blocks
    EXPECT_EQ(DecryptPassword("e235d6d47fbdd36df96c74486eff9583"), "secret123");
    EXPECT_EQ(DecryptPassword("E235D6D47FBDD36DF96C74486EFF9583"), "secret123");
    EXPECT_EQ(EncryptPassword(""), "");
    EXPECT_EQ(DecryptPassword(""), "");
}

TEST(PasswordCipher, RoundTripsBlockBoundaries) {
    for (const std::string& pw :
         std::vector<std::string>{"a", "12345678", "123456789", "p@ss word!", std::string("a\0b", 3)}) {
        std::string hex = EncryptPassword(pw);
        EXPECT_EQ(hex.size(), (pw.size() + 7) / 8 * 16) << pw;
        EXPECT_EQ(DecryptPassword(hex), pw) << pw;
    }
}

TEST(PasswordCipher, NonAsciiPasswords) {
    // Latin-1 characters are enciphered as single bytes, as stored passwords
    // of earlier versions were ("p\xE4ss" in Latin-1).
    EXPECT_EQ(EncryptPassword("p\u00e4ss"), "6b43fe31535da057");
    EXPECT_EQ(DecryptPassword("6b43fe31535da057"), "p\u00e4ss");
    // Anything beyond Latin-1 survives as UTF-8.
    for (const char* pw : {"\u041c\u0438\u0440", "\u00e4\u20ac", "\xF0\x9F\x94\x91key"})
        EXPECT_EQ(DecryptPassword(EncryptPassword(pw)), pw) << pw;
}

TEST(PasswordCipher, OddLengthAndPartialBlocksAreIgnored) {
    EXPECT_EQ(DecryptPassword("5b36484b98f16589a"), "abc");    // odd last digit
    EXPECT_EQ(DecryptPassword("5b36484b98f16589ab12"), "abc"); // partial second block
    EXPECT_EQ(DecryptPassword("5b36"), "");
}

TEST(PasswordCipher, Errors) {
    for (const char* bad : {"5b36484b98f1658z", "zz", "5b36484b 8f16589"}) {
        try {
            DecryptPassword(bad);
            ADD_FAILURE() << bad;
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Error: not a Hex String") << bad;
        }
    }
    try {
        EncryptPassword(std::string("abc\0", 4));
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Error: the last char is NULL char.");
    }
}
