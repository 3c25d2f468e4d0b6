// Encrypted ACE files: the two real agile files, encrypted copies of plain
// files in every supported scheme (made by support/AccessEncryptor), the
// password messages, and damaged encryption headers.
#include "dac/access/AccessEncryption.h"
#include "dac/access/MdbDatabase.h"
#include "support/AccessEncryptor.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <functional>

using namespace velmora;

namespace {

std::string Fixture(const std::string& rel) {
    return test::FixturesDir() + "/access/" + rel;
}

// Returns the message of an EMdbError raised by f, or "(no error)" so that an unexpected success
// shows up in the failure output. Other exceptions propagate.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EMdbError& e) {
        return e.what();
    }
    return "(no error)";
}

// Every table of the file, every value as text, and the saved queries.
std::string Dump(TMdbDatabase& db) {
    // Writes the tables in TableNames order, each row as its cells joined by |, then every saved
    // query. Comparing two dumps therefore compares whole files.
    std::string out;
    for (const auto& table : db.TableNames()) {
        out += "[" + table + "]\n";
        auto r = db.OpenReader(table);
        TMdbValue v;
        while (r->Next()) {
            for (int c = 0; c < r->ColumnCount(); ++c) {
                r->Read(c, v);
                out += (c ? "|" : "") + (v.IsNull() ? std::string("<NULL>") : v.ToText());
            }
            out += "\n";
        }
    }
    for (const auto& q : db.Queries())
        out += "query " + q.Name + ": " + q.Sql + "\n";
    return out;
}

// Offset, within the descrambled header page, of the provider's two-byte length, which is followed
// by the provider bytes.
const size_t kProviderOffset = 0x299;

// The encryption provider of an encrypted file's header page, changed by `edit`.
std::string WithProvider(std::string file, const std::function<void(std::string&)>& edit) {
    // Only the first 4096 bytes form the header page. DescrambledHeaderPage is applied again on
    // return to turn the edited page back, so the same call serves both ways.
    std::string header = DescrambledHeaderPage(file.substr(0, 4096));
    // The length is little-endian: bytes 0x10 then 0x02 would give 0x0210 = 528.
    size_t length = uint8_t(header[kProviderOffset]) | uint8_t(header[kProviderOffset + 1]) << 8;
    std::string provider = header.substr(kProviderOffset + 2, length);
    edit(provider);
    // The edited provider is cut or zero-padded to fill the rest of the page exactly, so the page
    // stays 4096 bytes. The length field still records the full edited size.
    std::string slot = provider.substr(0, 4096 - kProviderOffset - 2);
    slot.resize(4096 - kProviderOffset - 2, '\0');
    header.replace(kProviderOffset + 2, slot.size(), slot);
    header[kProviderOffset] = char(provider.size() & 0xff);
    header[kProviderOffset + 1] = char(provider.size() >> 8);
    // Every page after the header is appended unchanged.
    return DescrambledHeaderPage(header) + file.substr(4096);
}

void Replace(std::string& s, const std::string& from, const std::string& to) {
    size_t at = s.find(from);
    // An ASSERT in a void helper returns only from the helper, so s stays unchanged when from is
    // missing; the failure is still recorded.
    ASSERT_NE(at, std::string::npos) << from;
    s.replace(at, from.size(), to);
}

} // namespace

TEST(AccessEncryption, AgileFixturesOpenWithTheirPassword) {
    VELMORA_REQUIRE_FIXTURES();
    // Both real agile files hold the same three-row table under the password "password".
    for (const char* file : {"real/office-agile-4.4.accdb", "real/V2010_with-password.accdb"}) {
        SCOPED_TRACE(file);
        TMdbDatabase db(Fixture(file), 0, "password");
        EXPECT_EQ(db.FormatName(), "ACE14");
        EXPECT_EQ(Dump(db), "[Table1]\n1|One\n2|Two\n3|Three\n");
    }
}

// The same wording whether the password only sits in a Jet header or
// encrypts the pages; a file without one opens whatever is given.
TEST(AccessEncryption, MissingAndWrongPasswords) {
    VELMORA_REQUIRE_FIXTURES();
    // Each case expects "Access file \"<path>" followed by one of these two endings.
    const std::string missing = "\" is protected by a database password: give its password to open it.";
    const std::string wrong = "\" is protected by a database password: the password given is not valid.";
    std::string rc4 = test::MakeTempDir() + "/rc4.accdb";
    // An RC4-encrypted copy of a plain file, written to a temporary directory, must give the same
    // messages as the real agile and Jet files.
    test::WriteFileBytes(rc4, test::EncryptAce(test::ReadFileBytes(Fixture("real/testV2010.accdb")), "Secret",
                                               test::TAceEncryption::Rc4(128)));
    struct Case {
        std::string File, Password, Expected;
    } cases[] = {
        {Fixture("real/office-agile-4.4.accdb"), "", missing},
        {Fixture("real/office-agile-4.4.accdb"), "Password", wrong}, // case counts
        {Fixture("real/V2000_with-password.mdb"), "", missing},
        {Fixture("real/V2000_with-password.mdb"), "passwort", wrong},
        {rc4, "", missing},
        {rc4, "secret", wrong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File + " with \"" + c.Password + "\"");
        // The constructor does all the work, so the exception comes from constructing the
        // database.
        EXPECT_EQ(ErrorOf([&] { TMdbDatabase db(c.File, 0, c.Password); }),
                  "Access file \"" + c.File + c.Expected);
    }
    // With the right password, the Jet file opens and shows its single table.
    TMdbDatabase jet(Fixture("real/V2000_with-password.mdb"), 0, "password");
    EXPECT_EQ(jet.TableNames().size(), 1u);
    TMdbDatabase plain(Fixture("real/testV2010.accdb"), 0, "anything");
    EXPECT_FALSE(plain.TableNames().empty());
}

// Every scheme reads back exactly what the plain file holds: all tables, all
// values (memo chains and OLE values cross pages), the saved queries.
TEST(AccessEncryption, EncryptedCopiesReadAsThePlainFile) {
    VELMORA_REQUIRE_FIXTURES();
    struct Case {
        const char* Name;
        test::TAceEncryption How;
        const char* Password;
    } cases[] = {
        {"agile AES-256 SHA-512", test::TAceEncryption::Agile(256, "SHA512"), "password"},
        {"agile AES-128 SHA-1", test::TAceEncryption::Agile(128, "SHA1", 1000),
         "p\xc3\xa4ss w\xc3\xb6rd \xe2\x82\xac"},
        {"agile AES-192 SHA-256", test::TAceEncryption::Agile(192, "SHA256", 10), "x"},
        {"agile AES-256 SHA-384", test::TAceEncryption::Agile(256, "SHA384", 0), "x"},
        {"RC4 CryptoAPI 128", test::TAceEncryption::Rc4(128), "password"},
        {"RC4 CryptoAPI 40", test::TAceEncryption::Rc4(40), "\xf0\x9f\x94\x91 key"},
    };
    // The same temporary path is rewritten for every case.
    std::string dir = test::MakeTempDir();
    for (const char* source : {"generated/types.accdb", "real/ASampleDatabase.accdb"}) {
        // The expected dump comes from the plain file, opened without a password.
        std::string plainBytes = test::ReadFileBytes(Fixture(source));
        TMdbDatabase plain(Fixture(source));
        std::string expected = Dump(plain);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(source) + ", " + c.Name);
            std::string file = dir + "/copy.accdb";
            std::string encrypted = test::EncryptAce(plainBytes, c.Password, c.How);
            // Everything after the header page must actually differ, so a copy left unencrypted
            // cannot pass.
            ASSERT_NE(encrypted.substr(4096), plainBytes.substr(4096));
            test::WriteFileBytes(file, encrypted);
            TMdbDatabase db(file, 0, c.Password);
            EXPECT_EQ(Dump(db), expected);
            // FromBytes decrypts the same bytes from memory. Only table names are compared on this
            // path.
            auto inMemory = TMdbDatabase::FromBytes(encrypted, 0, c.Password);
            EXPECT_EQ(inMemory->TableNames(), plain.TableNames());
        }
    }
}

TEST(AccessEncryption, DamagedHeadersGiveClearErrors) {
    VELMORA_REQUIRE_FIXTURES();
    std::string plain = test::ReadFileBytes(Fixture("real/testV2010.accdb"));
    std::string agile = test::EncryptAce(plain, "pw", test::TAceEncryption::Agile(256, "SHA512", 10));
    // Both copies use the password "pw", which every damaged case also passes, so each error comes
    // from the header and not from the password.
    std::string rc4 = test::EncryptAce(plain, "pw", test::TAceEncryption::Rc4(128));
    const std::string damaged = "is damaged: its encryption header cannot be read (";
    const std::string unsupported = "is encrypted in a way that cannot be read: ";
    // xml edits text in the agile descriptor, while bytes overwrites provider bytes at an offset,
    // for the binary fields of the agile or RC4 header.
    auto xml = [&](const std::string& from, const std::string& to) {
        return WithProvider(agile, [&](std::string& p) { Replace(p, from, to); });
    };
    auto bytes = [&](const std::string& file, size_t at, const std::string& to) {
        return WithProvider(file, [&](std::string& p) { p.replace(at, to.size(), to); });
    };
    std::string catalogPage = agile;
    // Flipping bits in the first byte of page 2 leaves the header readable but spoils that page
    // once it is decrypted.
    catalogPage[2 * 4096] ^= 0x55;
    // A provider length that runs past the header page.
    std::string tooLong = DescrambledHeaderPage(agile.substr(0, 4096));
    // The length bytes 0xff and 0x0f give 0x0fff = 4095, more than the 3429 bytes left on the page
    // after offset 665 and the two length bytes.
    tooLong[kProviderOffset] = char(0xff);
    tooLong[kProviderOffset + 1] = char(0x0f);
    tooLong = DescrambledHeaderPage(tooLong) + agile.substr(4096);
    struct Case {
        const char* Name;
        std::string File;
        std::string Expected;
    } cases[] = {
        {"provider longer than the page", tooLong, damaged + "an encryption provider of 4095 bytes"},
        {"unknown version", bytes(agile, 0, std::string("\x09\0\x09\0", 4)),
         damaged + "an unknown encryption version 9.9"},
        {"extensible", bytes(agile, 0, std::string("\x04\0\x03\0", 4)),
         unsupported + "extensible encryption"},
        {"standard AES", bytes(rc4, 4, std::string("\x24\0\0\0", 4)),
         unsupported + "standard AES encryption"},
        {"agile reserved value", bytes(agile, 4, std::string("\x41", 1)),
         damaged + "an agile header without"},
        {"XML cut", xml("</encryption>", "</encrypt"),
         damaged + "the encryption descriptor is not well-formed XML"},
        {"not a descriptor", xml("<encryption ", "<decryption "),
         damaged + "the encryption descriptor does not start with"},
        {"key size", xml("keyBits=\"256\"", "keyBits=\"100\""),
         damaged + "an AES key of 100 bits in keyData"},
        {"cipher", xml("cipherAlgorithm=\"AES\"", "cipherAlgorithm=\"DES\""), unsupported + "cipher \"DES\""},
        {"chaining", xml("ChainingModeCBC", "ChainingModeCFB"), unsupported + "chaining \"ChainingModeCFB\""},
        {"hash", xml("hashAlgorithm=\"SHA512\"", "hashAlgorithm=\"MD5\""), unsupported + "hash \"MD5\""},
        {"base64", xml("saltValue=\"", "saltValue=\"!!"),
         damaged + "the encryption descriptor has a value saltValue"},
        {"attribute", xml("encryptedKeyValue=", "encryptedKeyValueX="),
         damaged + "the encryption descriptor lacks encryptedKey.encryptedKeyValue"},
        {"spin count", xml("spinCount=\"10\"", "spinCount=\"99999999999\""),
         damaged + "the encryption descriptor has an invalid spinCount"},
        {"short key", xml("encryptedKeyValue=\"", "encryptedKeyValue=\"AAAAAAAAAAA=\" x=\""),
         damaged + "an encrypted value encryptedKeyValue of 8 bytes"},
        {"certificate",
         xml("keyEncryptor uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password",
             "keyEncryptor uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/certificate"),
         unsupported + "its key is encrypted for a certificate"},
        {"RC4 header size", bytes(rc4, 8, std::string("\xff\xff\0\0", 4)),
         damaged + "an RC4 header of the wrong size"},
        {"RC4 salt size", bytes(rc4, 12 + 32 + 94, std::string("\x08", 1)),
         damaged + "an RC4 verifier that is cut short"},
        {"RC4 hash size", bytes(rc4, 12 + 32 + 94 + 36, std::string("\x40", 1)),
         damaged + "an RC4 verifier hash of 64 bytes"},
        {"a damaged page", catalogPage, "is damaged: its system catalog cannot be read."},
    };
    // The expected text only has to appear somewhere in the message, so the message may carry more
    // detail around it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string error = ErrorOf([&] { TMdbDatabase::FromBytes(c.File, 0, "pw"); });
        EXPECT_NE(error.find(c.Expected), std::string::npos) << error;
    }
}

TEST(AccessEncryption, PasswordsHashAsUtf16) {
    using accesscrypt::PasswordBytes;
    // Passwords become UTF-16 little-endian bytes, so "pw" turns into p, 0, w, 0.
    EXPECT_EQ(PasswordBytes("pw"), std::string("p\0w\0", 4));
    EXPECT_EQ(PasswordBytes("\xe2\x82\xac"), std::string("\xac\x20", 2));             // euro sign
    EXPECT_EQ(PasswordBytes("\xf0\x9f\x94\x91"), std::string("\x3d\xd8\x11\xdd", 4)); // a surrogate pair
    EXPECT_EQ(PasswordBytes("\xff"), std::string("\xff\0", 2));   // not UTF-8: bytes as they are
    // 300 characters are cut to 510 bytes, which is 255 two-byte units.
    EXPECT_EQ(PasswordBytes(std::string(300, 'a')).size(), 510u); // 255 characters at most
}

// Pages decrypted several at once (as a table read page after page is) come
// out as each decrypted alone; RC4 runs its own four-at-once loop there.
TEST(AccessEncryption, PagesDecryptAloneAndTogetherAlike) {
    VELMORA_REQUIRE_FIXTURES();
    std::string plain = test::ReadFileBytes(Fixture("generated/types.accdb"));
    for (const auto& how : {test::TAceEncryption::Rc4(128), test::TAceEncryption::Rc4(40),
                            test::TAceEncryption::Rc4(56), test::TAceEncryption::Agile(128, "SHA1", 10)}) {
        SCOPED_TRACE(std::to_string(how.KeyBits) + (how.Rc4CryptoApi ? " RC4" : " AES"));
        std::string encrypted = test::EncryptAce(plain, "pw", how);
        // The decryptor is built from nothing but the descrambled header page and the password.
        auto pages = OpenPageDecryptor(DescrambledHeaderPage(encrypted.substr(0, 4096)), "pw");
        ASSERT_NE(pages, nullptr);
        // Decryption starts at page 3. Counts of 1, 4 and 9 cover a single page, exactly four
        // pages, and 9 = 4 + 4 + 1, which leaves a remainder after whole groups.
        const size_t kPage = 4096, kFirst = 3;
        for (size_t count : {1, 4, 9}) {
            std::string alone = encrypted.substr(kFirst * kPage, count * kPage);
            std::string together = alone;
            // Each page is decrypted in place by a separate call that is given its own page
            // number.
            for (size_t k = 0; k < count; ++k)
                pages->DecryptPage(uint32_t(kFirst + k),
                                   reinterpret_cast<unsigned char*>(alone.data()) + k * kPage, kPage);
            // The batch call gets the first page number and the count, and it decrypts the copy in
            // a single call.
            pages->DecryptPages(uint32_t(kFirst), count, reinterpret_cast<unsigned char*>(together.data()),
                                kPage);
            EXPECT_EQ(together, alone) << count;
            // Both results must also equal the plain file's bytes, so two matching but wrong
            // outputs cannot pass.
            EXPECT_EQ(alone, plain.substr(kFirst * kPage, count * kPage)) << count;
        }
    }
}
