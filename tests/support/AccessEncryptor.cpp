/*
 * Encrypts a plain ACE database image for tests. The header page gets a random encoding key and an
 * encryption provider record, and each later page is encrypted under a key or IV derived from its
 * page number XORed with that encoding key. There are two providers. The agile one derives AES
 * keys from the password through a salted, iterated hash and stores the wrapped file key in XML.
 * The RC4 one derives per-block RC4 keys from a SHA-1 of salt and password. A fixed-seed generator
 * supplies all randomness, so the same input always yields the same bytes; hashing and ciphers
 * come from Nettle.
 */
#include "support/AccessEncryptor.h"

#include "dac/access/AccessEncryption.h"

#include <nettle/arcfour.h>
#include <nettle/base64.h>
#include <nettle/cbc.h>
#include <nettle/nettle-meta.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <random>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace velmora::test {

namespace {

// The image must be whole pages of this size. The key and the length-prefixed provider are written
// at the two offsets below in the descrambled header.
const size_t kPage = 4096;
const size_t kKeyOffset = 0x3e;
const size_t kProviderOffset = 0x299;

// Fields are stored little-endian: Le32(0x40) gives the bytes 0x40, 0, 0, 0.
std::string Le32(uint32_t v) {
    return {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
}

std::string Le16(uint16_t v) {
    return {char(v & 0xff), char(v >> 8)};
}

const nettle_hash* HashNamed(const std::string& name) {
    if (name == "SHA1") return &nettle_sha1;
    if (name == "SHA256") return &nettle_sha256;
    if (name == "SHA384") return &nettle_sha384;
    if (name == "SHA512") return &nettle_sha512;
    throw std::runtime_error("unknown hash " + name);
}

// Parts are hashed in order as one stream, so Hash(h, {salt, pw}) equals the hash of salt followed
// by pw.
std::string Hash(const nettle_hash* h, std::initializer_list<std::string_view> parts) {
    std::vector<uint8_t> ctx(h->context_size);
    h->init(ctx.data());
    for (auto p : parts)
        h->update(ctx.data(), p.size(), reinterpret_cast<const uint8_t*>(p.data()));
    std::string out(h->digest_size, '\0');
    h->digest(ctx.data(), out.size(), reinterpret_cast<uint8_t*>(out.data()));
    return out;
}

// Truncates or pads to exactly n bytes. A 64-byte SHA512 digest fitted to 32 keeps its first 32
// bytes, while a 20-byte SHA1 digest fitted to 32 gains 12 pad bytes.
std::string Fit(std::string s, size_t n, char pad) {
    s.resize(n, pad);
    return s;
}

// Any size other than 128 or 192 selects AES-256.
const nettle_cipher* Aes(int bits) {
    return bits == 128 ? &nettle_aes128 : bits == 192 ? &nettle_aes192 : &nettle_aes256;
}

// Encrypts in place; n must be a multiple of 16, which the page size and the padding overload
// keep. Only the first 16 bytes of iv are read.
void AesCbcEncrypt(int bits, std::string_view key, std::string_view iv, unsigned char* data, size_t n) {
    const nettle_cipher* aes = Aes(bits);
    std::vector<uint8_t> ctx(aes->context_size);
    aes->set_encrypt_key(ctx.data(), reinterpret_cast<const uint8_t*>(key.data()));
    uint8_t chain[16];
    std::memcpy(chain, iv.data(), 16);
    cbc_encrypt(ctx.data(), aes->encrypt, 16, chain, n, data, data);
}

std::string AesCbcEncrypt(int bits, std::string_view key, std::string_view iv, std::string data) {
    // Zero-pads to whole blocks, so 20 bytes become 32.
    data.resize((data.size() + 15) / 16 * 16, '\0');
    AesCbcEncrypt(bits, key, iv, reinterpret_cast<unsigned char*>(data.data()), data.size());
    return data;
}

void Rc4(std::string_view key, unsigned char* data, size_t n) {
    arcfour_ctx ctx;
    arcfour_set_key(&ctx, key.size(), reinterpret_cast<const uint8_t*>(key.data()));
    arcfour_crypt(&ctx, n, data, data);
}

std::string Base64(const std::string& bytes) {
    std::string out(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
    base64_encode_raw(out.data(), bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    return out;
}

struct TRandom {
    std::mt19937 Gen{20240611};
    std::string operator()(size_t n) {
        std::string s(n, '\0');
        for (auto& c : s)
            c = char(Gen() & 0xff);
        return s;
    }
};

// The agile provider; `fileKey` receives the key the pages are encrypted under.
std::string AgileProvider(const std::string& pw, const TAceEncryption& how, TRandom& random,
                          std::string& fileKey, std::string& dataSalt) {
    const nettle_hash* h = HashNamed(how.HashAlgorithm);
    int keyBytes = how.KeyBits / 8;
    // Three independent random values: salt keys the password hash, dataSalt feeds the page IVs,
    // and fileKey is the page key itself.
    std::string salt = random(16);
    dataSalt = random(16);
    fileKey = random(size_t(keyBytes));
    std::string hash = Hash(h, {salt, pw});
    // Each round hashes the little-endian round number followed by the previous hash, SpinCount
    // times in all.
    for (unsigned i = 0; i < how.SpinCount; ++i)
        hash = Hash(h, {Le32(i), hash});
    auto encrypt = [&](const char* block, const std::string& value) {
        // Each of the three wrapped values gets its own key from the spun hash and an 8-byte block
        // string, fitted to the AES key size; salt serves as the IV.
        std::string key = Fit(Hash(h, {hash, std::string_view(block, 8)}), size_t(keyBytes), 0x36);
        return Base64(AesCbcEncrypt(how.KeyBits, key, salt, value));
    };
    std::string verifier = random(16);
    std::string params = "saltSize=\"16\" blockSize=\"16\" keyBits=\"" + std::to_string(how.KeyBits) +
                         "\" hashSize=\"" + std::to_string(h->digest_size) +
                         "\" cipherAlgorithm=\"AES\" cipherChaining=\"ChainingModeCBC\" hashAlgorithm=\"" +
                         how.HashAlgorithm + "\" ";
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                      "<encryption xmlns=\"http://schemas.microsoft.com/office/2006/encryption\" "
                      "xmlns:p=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
                      "<keyData " +
                      params + "saltValue=\"" + Base64(dataSalt) +
                      "\"/><keyEncryptors><keyEncryptor "
                      "uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
                      "<p:encryptedKey spinCount=\"" +
                      std::to_string(how.SpinCount) + "\" " + params + "saltValue=\"" + Base64(salt) +
                      "\" encryptedVerifierHashInput=\"" +
                      encrypt("\xfe\xa7\xd2\x76\x3b\x4b\x9e\x79", verifier) +
                      "\" encryptedVerifierHashValue=\"" +
                      encrypt("\xd7\xaa\x0f\x6d\x30\x61\x34\x4e", Hash(h, {verifier})) +
                      "\" encryptedKeyValue=\"" + encrypt("\x14\x6e\x0b\xe7\xab\xac\xd0\xd6", fileKey) +
                      "\"/></keyEncryptor></keyEncryptors></encryption>";
    // A fixed eight-byte prefix precedes the XML text.
    return Le16(4) + Le16(4) + Le32(0x40) + xml;
}

std::string Rc4Key(const std::string& baseHash, uint32_t block, int keyBits) {
    // Takes keyBits/8 bytes of the SHA-1 digest; for 40 bits that is 5 bytes, then zero-padded to
    // 16.
    std::string key = Fit(Hash(&nettle_sha1, {baseHash, Le32(block)}), size_t(keyBits / 8), '\0');
    if (keyBits == 40) key.resize(16, '\0');
    return key;
}

std::string Rc4Provider(const std::string& pw, const TAceEncryption& how, TRandom& random,
                        std::string& baseHash) {
    std::string csp;
    // The name is stored as UTF-16LE with a terminating zero, each byte widened to 16 bits.
    for (char c : std::string("Microsoft Enhanced Cryptographic Provider v1.0"))
        csp += Le16(uint16_t(c));
    csp += Le16(0);
    std::string header = Le32(0x04) + Le32(0) + Le32(0x6801) + Le32(0x8004) + Le32(uint32_t(how.KeyBits)) +
                         Le32(1) + Le32(0) + Le32(0) + csp;
    std::string salt = random(16);
    baseHash = Hash(&nettle_sha1, {salt, pw});
    std::string verifier = random(16);
    std::string both = verifier + Hash(&nettle_sha1, {verifier});
    // The 16-byte verifier and its 20-byte SHA-1 are encrypted as one 36-byte RC4 stream under
    // block 0's key, then stored split, each after its own length.
    Rc4(Rc4Key(baseHash, 0, how.KeyBits), reinterpret_cast<unsigned char*>(both.data()), both.size());
    return Le16(4) + Le16(2) + Le32(0x04) + Le32(uint32_t(header.size())) + header + Le32(16) + salt +
           both.substr(0, 16) + Le32(20) + both.substr(16);
}

} // namespace

std::string EncryptAce(const std::string& plain, const std::string& password, const TAceEncryption& how) {
    // A plain image has at least three whole pages and the signature text at byte 4.
    if (plain.size() < 3 * kPage || plain.size() % kPage != 0 || plain.compare(4, 15, "Standard ACE DB") != 0)
        throw std::runtime_error("not an ACE file");
    std::string header = DescrambledHeaderPage(plain.substr(0, kPage));
    if (IsEncryptedAce(header)) throw std::runtime_error("already encrypted");
    TRandom random;
    std::string encodingKey = random(4);
    encodingKey[0] |= 1; // never all zero
    header.replace(kKeyOffset, 4, encodingKey);
    // The same four bytes read as a little-endian number, to be XORed with each page number.
    uint32_t key = uint32_t(uint8_t(encodingKey[0])) | uint32_t(uint8_t(encodingKey[1])) << 8 |
                   uint32_t(uint8_t(encodingKey[2])) << 16 | uint32_t(uint8_t(encodingKey[3])) << 24;
    std::string pw = accesscrypt::PasswordBytes(password);
    std::string fileKey, dataSalt, baseHash;
    std::string provider = how.Rc4CryptoApi ? Rc4Provider(pw, how, random, baseHash)
                                            : AgileProvider(pw, how, random, fileKey, dataSalt);
    // The provider is stored behind a 2-byte length and must end within the header page.
    if (kProviderOffset + 2 + provider.size() > kPage) throw std::runtime_error("provider too long");
    header.replace(kProviderOffset, 2 + provider.size(), Le16(uint16_t(provider.size())) + provider);
    // Scrambling is its own inverse.
    std::string out = DescrambledHeaderPage(header) + plain.substr(kPage);
    // Page 0 stays unencrypted. With an encoding key of 3, page 1 uses block 2 and page 2 uses
    // block 1.
    for (size_t page = 1; page < out.size() / kPage; ++page) {
        auto* p = reinterpret_cast<unsigned char*>(out.data()) + page * kPage;
        uint32_t block = uint32_t(page) ^ key;
        if (how.Rc4CryptoApi) {
            Rc4(Rc4Key(baseHash, block, how.KeyBits), p, kPage);
        } else {
            // The AES IV of each page is the hash of dataSalt and the block number, fitted to 16
            // bytes.
            std::string iv = Fit(Hash(HashNamed(how.HashAlgorithm), {dataSalt, Le32(block)}), 16, 0x36);
            AesCbcEncrypt(how.KeyBits, fileKey, iv, p, kPage);
        }
    }
    return out;
}

} // namespace velmora::test
