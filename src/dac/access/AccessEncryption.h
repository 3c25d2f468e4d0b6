#pragma once
// Encrypted ACE files (Access 2007 and later with a database password).
//
// Such a file keeps its header page (page 0) in the clear, apart from the
// fixed scrambling every Access header has. The scrambled part holds a
// four-byte encoding key at 0x3e: non-zero means every other page is
// encrypted. From 0x299 the header page holds the encryption provider: a
// 16-bit length, then a version (major, minor) and the scheme's data:
//   4.4        "agile": an XML descriptor (see AccessAgileDescriptor.h); each
//              page is AES-CBC under the file key, with the IV hashed from the
//              key data's salt and the page's block key;
//   2.2 .. 4.2 with the CryptoAPI flag and no AES flag: RC4 CryptoAPI; each
//              page is RC4 under SHA-1(SHA-1(salt + password) + block key).
// A page's block key is its number XOR the encoding key, as four
// little-endian bytes. Passwords are UTF-16LE, at most 255 code units.
//
//   std::string header = DescrambledHeaderPage(page0);
//   if (IsEncryptedAce(header)) {
//       auto pages = OpenPageDecryptor(header, password); // nullptr: wrong password
//       pages->DecryptPage(7, buffer, 4096);
//       pages->DecryptPages(8, 4, buffer4, 4096); // pages 8-11 at once
//   }
#include "platform/Exception.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace velmora {

// The encryption header says nothing this program can use: damaged
// (`Damaged`) or a scheme it does not read. The text says which part.
class EAccessEncryptionError : public Exception {
public:
    EAccessEncryptionError(const std::string& message, bool damaged) : Exception(message), Damaged(damaged) {}
    bool Damaged;
};

class TAccessPageDecryptor {
public:
    virtual ~TAccessPageDecryptor() = default;
    // Decrypts page `page` in place; `size` is the page size, a multiple of 16.
    virtual void DecryptPage(uint32_t page, unsigned char* data, size_t size) = 0;
    // Decrypts `count` pages from `first` on, laid out one after the other
    // in `data`. A scheme that gains from doing several pages at once (RC4,
    // whose keystream is byte-serial) overrides it.
    virtual void DecryptPages(uint32_t first, size_t count, unsigned char* data, size_t size) {
        for (size_t k = 0; k < count; ++k)
            DecryptPage(first + uint32_t(k), data + k * size, size);
    }
};

// A copy of the header page with the fixed scrambling from 0x18 undone
// (126 bytes in Jet 3 files, 128 in later ones).
std::string DescrambledHeaderPage(const std::string& page);

// Whether a descrambled header page is that of an encrypted ACE file.
bool IsEncryptedAce(const std::string& header);

// The page decryptor for `password` (UTF-8), or nullptr when the password
// does not open the file. Throws EAccessEncryptionError when the encryption
// header is damaged or of a scheme that is not supported.
std::unique_ptr<TAccessPageDecryptor> OpenPageDecryptor(const std::string& header,
                                                        const std::string& password);

namespace accesscrypt {

// Password bytes as the schemes hash them: UTF-16LE, at most 255 code units.
std::string PasswordBytes(const std::string& utf8);

} // namespace accesscrypt

} // namespace velmora
