#pragma once
// The XML descriptor of "agile" encryption, as an encrypted ACE file keeps it
// in its header page:
//   <encryption ...>
//     <keyData saltSize blockSize keyBits hashSize cipherAlgorithm
//              cipherChaining hashAlgorithm saltValue/>
//     <keyEncryptors><keyEncryptor uri=".../keyEncryptor/password">
//       <p:encryptedKey spinCount ... saltValue encryptedVerifierHashInput
//                       encryptedVerifierHashValue encryptedKeyValue/>
//     </keyEncryptor></keyEncryptors>
//   </encryption>
// Read with expat (namespace-aware, so any prefix works; it refuses entity
// expansion attacks by itself); base64 values decoded with nettle.
//
//   TAgileDescriptor d = ParseAgileDescriptor(xml); // throws EAccessEncryptionError
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// The cipher and hash of one level (the data key or the password key).
struct TAgileCipherParams {
    std::string CipherAlgorithm; // "AES"
    std::string CipherChaining;  // "ChainingModeCBC"
    std::string HashAlgorithm;   // "SHA1", "SHA256", "SHA384", "SHA512"
    int KeyBits = 0;
    int BlockSize = 0;
    std::string Salt; // decoded saltValue
};

struct TAgileDescriptor {
    TAgileCipherParams KeyData;     // encrypts the pages
    TAgileCipherParams PasswordKey; // encrypts the file key under the password
    uint32_t SpinCount = 0;
    std::string EncryptedVerifierHashInput;
    std::string EncryptedVerifierHashValue;
    std::string EncryptedKeyValue;
};

// Throws EAccessEncryptionError (damaged) when the text is no such
// descriptor, lacks a value or holds one that cannot be read.
TAgileDescriptor ParseAgileDescriptor(std::string_view xml);

} // namespace velmora
