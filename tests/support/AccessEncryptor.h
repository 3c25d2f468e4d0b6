#pragma once
// Makes an encrypted copy of a plain ACE file, as Access does when it sets a
// database password: an encoding key and the encryption provider go into the
// header page, and every other page is encrypted. For tests, fuzz seeds and
// benchmarks only; the program itself never writes Access files. The agile
// output is checked against an independent reader in the interop tests.
//
//   std::string bytes = test::EncryptAce(plain, "secret", test::TAceEncryption::Agile(256, "SHA512"));
#include <string>

namespace velmora::test {

struct TAceEncryption {
    bool Rc4CryptoApi = false;
    int KeyBits = 256;                    // AES 128/192/256; RC4 40..128
    std::string HashAlgorithm = "SHA512"; // agile only
    unsigned SpinCount = 100000;          // agile only
    static TAceEncryption Agile(int keyBits, const std::string& hash, unsigned spinCount = 100000) {
        return {false, keyBits, hash, spinCount};
    }
    static TAceEncryption Rc4(int keyBits) { return {true, keyBits, "SHA1", 0}; }
};

// Throws std::runtime_error when `plain` is no unencrypted ACE file.
std::string EncryptAce(const std::string& plain, const std::string& password, const TAceEncryption& how);

} // namespace velmora::test
