/*
 * Turns the header page of an encrypted file into an object that decrypts its other pages.
 * DescrambledHeaderPage undoes the fixed RC4 scrambling of the header. IsEncryptedAce reads the
 * version byte and the encoding key from that descrambled copy. OpenPageDecryptor reads the
 * provider version and passes the provider bytes and the UTF-16LE password from PasswordBytes to
 * OpenAgile or OpenRc4CryptoApi. Each of those derives keys and checks the password against the
 * stored verifier, returning nullptr on a mismatch; otherwise it returns a TAccessPageDecryptor
 * that keys each page by its number XOR the encoding key. Bad or unhandled headers throw
 * EAccessEncryptionError, flagged damaged or unsupported.
 */
#include "dac/access/AccessEncryption.h"

#include "dac/access/AccessAgileDescriptor.h"
#include "platform/ByteOrder.h"

#include <iconv.h>
#include <nettle/arcfour.h>
#include <nettle/cbc.h>
#include <nettle/nettle-meta.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace velmora {

namespace {

// Byte offsets within the descrambled header page: the version byte, the four-byte encoding key,
// and the 16-bit provider length that the provider bytes follow.
const size_t kVersionOffset = 0x14;
const size_t kEncodingKeyOffset = 0x3e;
const size_t kProviderOffset = 0x299;
// Cap on the password in UTF-16 code units; PasswordBytes keeps at most twice this many bytes.
const size_t kMaxPasswordUnits = 255;
const size_t kAesBlock = 16;

// Fixed salts of the three keys derived from an agile password.
const char kVerifierInputBlock[] = "\xfe\xa7\xd2\x76\x3b\x4b\x9e\x79";
const char kVerifierValueBlock[] = "\xd7\xaa\x0f\x6d\x30\x61\x34\x4e";
const char kKeyValueBlock[] = "\x14\x6e\x0b\xe7\xab\xac\xd0\xd6";

// CryptoAPI identifiers and flags of the RC4 header.
const uint32_t kAlgRc4 = 0x6801;
const uint32_t kAlgSha1 = 0x8004;
const uint32_t kFlagCryptoApi = 0x04;
// Bits of the provider's flags word: the RC4 path requires the CryptoAPI bit and refuses the AES
// bit.
const uint32_t kFlagAes = 0x20;

// The caller must have checked that four bytes from `at` lie within `b`; no bound is checked here.
uint32_t Le32(std::string_view b, size_t at) {
    return GetLE32(reinterpret_cast<const uint8_t*>(b.data()) + at);
}

uint16_t Le16(std::string_view b, size_t at) {
    return GetLE16(reinterpret_cast<const uint8_t*>(b.data()) + at);
}

// Four little-endian bytes of `v`, the form in which block keys and spin counters enter the
// hashes.
std::string Le32Bytes(uint32_t v) {
    std::string s(4, '\0');
    PutLE32(ByteData(s), v);
    return s;
}

// Both helpers throw the same exception type; the flag tells a damaged header (true) from an
// unsupported scheme (false).
[[noreturn]] void Damaged(const std::string& what) {
    throw EAccessEncryptionError(what, true);
}

[[noreturn]] void Unsupported(const std::string& what) {
    throw EAccessEncryptionError(what, false);
}

// `s` cut or padded with `pad` to `n` bytes.
std::string Fit(std::string s, size_t n, char pad) {
    // Example: fitting a 20-byte SHA-1 digest to 16 drops its last 4 bytes; fitting it to 32 with
    // 0x36 appends twelve 0x36 bytes.
    s.resize(n, pad);
    return s;
}

// One hash algorithm with a reusable context.
class THasher {
public:
    // The context buffer is sized from the algorithm's table and kept, and init runs at the start
    // of every call, so no state carries between calls. `h` must not be null; callers pass only
    // names that HashNamed has accepted.
    explicit THasher(const nettle_hash* h) : FHash(h), FContext(h->context_size) {}
    size_t Size() const { return FHash->digest_size; }
    // Hashes the concatenation of `parts` without building the joined string, e.g. {salt,
    // password} gives H(salt || password).
    std::string operator()(std::initializer_list<std::string_view> parts) {
        FHash->init(FContext.data());
        for (auto p : parts)
            FHash->update(FContext.data(), p.size(), reinterpret_cast<const uint8_t*>(p.data()));
        std::string out(FHash->digest_size, '\0');
        FHash->digest(FContext.data(), out.size(), reinterpret_cast<uint8_t*>(out.data()));
        return out;
    }

private:
    const nettle_hash* FHash;
    std::vector<unsigned char> FContext;
};

// Only these exact, upper-case names are known; any other gives nullptr, which CheckCipher reports
// as unsupported.
const nettle_hash* HashNamed(const std::string& name) {
    if (name == "SHA1") return &nettle_sha1;
    if (name == "SHA256") return &nettle_sha256;
    if (name == "SHA384") return &nettle_sha384;
    if (name == "SHA512") return &nettle_sha512;
    return nullptr;
}

// Other sizes give nullptr, which CheckCipher reports as damaged.
const nettle_cipher* AesOfBits(int bits) {
    switch (bits) {
    case 128:
        return &nettle_aes128;
    case 192:
        return &nettle_aes192;
    case 256:
        return &nettle_aes256;
    default:
        return nullptr;
    }
}

// AES-CBC decryption under one key.
class TAesCbc {
public:
    // set_decrypt_key reads as many bytes of `key` as the cipher's key size, so `key` must be at
    // least that long; OpenAgile fits each key to KeyBits/8 first.
    TAesCbc(const nettle_cipher* aes, std::string_view key) : FAes(aes), FContext(aes->context_size) {
        FAes->set_decrypt_key(FContext.data(), reinterpret_cast<const uint8_t*>(key.data()));
    }
    // Decrypts in place; `iv` must hold 16 bytes and `size` must be a multiple of 16. The IV is
    // copied into `chain` because cbc_decrypt updates it, so the same object serves page after
    // page.
    void Decrypt(std::string_view iv, unsigned char* data, size_t size) const {
        std::array<uint8_t, kAesBlock> chain;
        std::memcpy(chain.data(), iv.data(), kAesBlock);
        cbc_decrypt(FContext.data(), FAes->decrypt, kAesBlock, chain.data(), size, data, data);
    }
    // Takes `data` by value and returns the decrypted copy.
    std::string Decrypt(std::string_view iv, std::string data) const {
        Decrypt(iv, reinterpret_cast<unsigned char*>(data.data()), data.size());
        return data;
    }

private:
    const nettle_cipher* FAes;
    std::vector<unsigned char> FContext;
};

// A page's block key: its number XOR the file's encoding key.
std::string BlockKey(uint32_t encodingKey, uint32_t page) {
    // Example: page 7 with encoding key 0x12345678 gives 0x1234567F, stored as bytes 7F 56 34 12.
    return Le32Bytes(page ^ encodingKey);
}

// ---------------------------------------------------------------- agile

class TAgileDecryptor : public TAccessPageDecryptor {
public:
    // CheckCipher must already have accepted keyData so that both table lookups succeed; `fileKey`
    // is the key decrypted from the descriptor.
    TAgileDecryptor(const TAgileCipherParams& keyData, std::string_view fileKey, uint32_t encodingKey)
        : FHash(HashNamed(keyData.HashAlgorithm)), FSalt(keyData.Salt),
          FAes(AesOfBits(keyData.KeyBits), fileKey), FEncodingKey(encodingKey) {}
    // The AES key is the same for every page, but each page gets its own IV: hash(salt || block
    // key) fitted to 16 bytes. With SHA-512, for example, the 64-byte digest is cut to its first
    // 16 bytes.
    void DecryptPage(uint32_t page, unsigned char* data, size_t size) override {
        FAes.Decrypt(Fit(FHash({FSalt, BlockKey(FEncodingKey, page)}), kAesBlock, 0x36), data, size);
    }

private:
    THasher FHash;
    std::string FSalt;
    TAesCbc FAes;
    uint32_t FEncodingKey;
};

// Algorithms this code cannot run are reported as unsupported. Impossible sizes or an empty salt
// are reported as damage. `element` only names the element in the message.
void CheckCipher(const TAgileCipherParams& c, const char* element) {
    std::string where = std::string(" in ") + element;
    if (c.CipherAlgorithm != "AES") Unsupported("cipher \"" + c.CipherAlgorithm + "\"" + where);
    if (c.CipherChaining != "ChainingModeCBC") Unsupported("chaining \"" + c.CipherChaining + "\"" + where);
    if (!HashNamed(c.HashAlgorithm)) Unsupported("hash \"" + c.HashAlgorithm + "\"" + where);
    if (!AesOfBits(c.KeyBits)) Damaged("an AES key of " + std::to_string(c.KeyBits) + " bits" + where);
    if (c.BlockSize != int(kAesBlock))
        Damaged("an AES block of " + std::to_string(c.BlockSize) + " bytes" + where);
    if (c.Salt.empty()) Damaged("an empty salt" + where);
}

// An encrypted value must be whole AES blocks and at least `least` bytes, so decryption and the
// later truncation to the needed length stay within it.
void CheckBlocks(const std::string& value, size_t least, const char* name) {
    if (value.size() < least || value.size() % kAesBlock != 0)
        Damaged(std::string("an encrypted value ") + name + " of " + std::to_string(value.size()) + " bytes");
}

std::unique_ptr<TAccessPageDecryptor> OpenAgile(std::string_view provider, uint32_t encodingKey,
                                                const std::string& password) {
    // Provider bytes are major, minor, a 32-bit field that must equal 0x40, then the XML
    // descriptor.
    if (provider.size() < 8 || Le32(provider, 4) != 0x40)
        Damaged("an agile header without its reserved value");
    TAgileDescriptor d = ParseAgileDescriptor(provider.substr(8));
    CheckCipher(d.KeyData, "keyData");
    CheckCipher(d.PasswordKey, "encryptedKey");
    // `hash` serves both the spin loop and the verifier check, so it uses the password key's
    // algorithm, not the key data's.
    THasher hash(HashNamed(d.PasswordKey.HashAlgorithm));
    CheckBlocks(d.EncryptedVerifierHashInput, kAesBlock, "encryptedVerifierHashInput");
    // The verifier-hash value must hold at least one digest so the comparison below can read
    // hash.Size() bytes; the key value must hold the whole file key.
    CheckBlocks(d.EncryptedVerifierHashValue, hash.Size(), "encryptedVerifierHashValue");
    CheckBlocks(d.EncryptedKeyValue, size_t(d.KeyData.KeyBits / 8), "encryptedKeyValue");

    // The password hash is iterated once per spin; three keys derive from it.
    std::string h = hash({d.PasswordKey.Salt, password});
    // Each round hashes the round number as 4 little-endian bytes before the previous digest: h1 =
    // H(00 00 00 00 || h0), h2 = H(01 00 00 00 || h1). A spin count of zero leaves H(salt ||
    // password).
    for (uint32_t i = 0; i < d.SpinCount; ++i)
        h = hash({Le32Bytes(i), h});
    const nettle_cipher* aes = AesOfBits(d.PasswordKey.KeyBits);
    size_t keyBytes = size_t(d.PasswordKey.KeyBits / 8);
    // All three password-derived values share this IV: the password key's salt fitted to 16 bytes
    // with 0x36.
    std::string iv = Fit(d.PasswordKey.Salt, kAesBlock, 0x36);
    auto decrypt = [&](const char* block, const std::string& value) {
        // Each key is H(h || 8-byte block constant), cut or padded with 0x36 to the password key's
        // size; the constant is read as exactly 8 bytes rather than up to a terminator.
        TAesCbc cipher(aes, Fit(hash({h, std::string_view(block, 8)}), keyBytes, 0x36));
        return cipher.Decrypt(iv, value);
    };
    std::string verifier = decrypt(kVerifierInputBlock, d.EncryptedVerifierHashInput);
    // Cuts the verifier to the salt's length, dropping the padding of its last block.
    verifier.resize(std::min(verifier.size(), d.PasswordKey.Salt.size()));
    std::string verifierHash = decrypt(kVerifierValueBlock, d.EncryptedVerifierHashValue);
    // The password is right only when the first digest-size bytes of the decrypted hash value
    // equal the hash of the verifier; otherwise nullptr tells the caller the password is wrong,
    // without an exception.
    if (verifierHash.compare(0, hash.Size(), hash({verifier})) != 0) return nullptr;
    std::string fileKey = decrypt(kKeyValueBlock, d.EncryptedKeyValue);
    // CheckBlocks has guaranteed that at least KeyBits/8 bytes are there to keep.
    fileKey.resize(size_t(d.KeyData.KeyBits / 8));
    return std::make_unique<TAgileDecryptor>(d.KeyData, fileKey, encodingKey);
}

// ---------------------------------------------------------------- RC4 CryptoAPI

class TRc4Decryptor : public TAccessPageDecryptor {
public:
    static constexpr size_t kLanes = 8;
    // `baseHash` is SHA-1(salt || password), computed once; every block key is hashed after it.
    TRc4Decryptor(std::string baseHash, int keyBits, uint32_t encodingKey)
        : FSha1(&nettle_sha1), FBaseHash(std::move(baseHash)), FKeyBits(keyBits), FEncodingKey(encodingKey) {}
    // The cipher for one block; 40-bit keys are padded with zeros to 128
    // bits, as CryptoAPI does.
    arcfour_ctx Cipher(std::string_view blockKey) {
        std::string key = CipherKey(blockKey);
        arcfour_ctx ctx;
        arcfour_set_key(&ctx, key.size(), reinterpret_cast<const uint8_t*>(key.data()));
        return ctx;
    }
    std::string CipherKey(std::string_view blockKey) {
        // The key is the first KeyBits/8 bytes of SHA-1(baseHash || blockKey), zero-padded when
        // KeyBits exceeds 160. A 40-bit key takes 5 digest bytes and the next line pads them to
        // 16; a 128-bit key takes 16.
        std::string key = Fit(FSha1({FBaseHash, blockKey}), size_t(FKeyBits / 8), '\0');
        if (FKeyBits == 40) key.resize(16, '\0');
        return key;
    }
    // The key for one page; DecryptPages uses it to build the four schedules itself.
    std::string PageKey(uint32_t page) { return CipherKey(BlockKey(FEncodingKey, page)); }
    void DecryptPage(uint32_t page, unsigned char* data, size_t size) override {
        // A fresh keystream starts at every page; XOR with it decrypts in place.
        arcfour_ctx ctx = Cipher(BlockKey(FEncodingKey, page));
        arcfour_crypt(&ctx, size, data, data);
    }
    // Each step of an RC4 keystream waits for the one before, so one stream
    // leaves most of the processor idle; pages have keys of their own, and
    // running four streams side by side in one loop takes a third to a half
    // of the time of running them one after the other. The key schedule stays
    // nettle's; the loop is the cipher's standard output step.
    void DecryptPages(uint32_t first, size_t count, unsigned char* data, size_t size) override {
        size_t k = 0;
        // Groups of four pages take the side-by-side path, and the remaining 0 to 3 pages go one
        // at a time. Example: count 10 gives two groups (first to first+7), then two single pages.
        for (; k + 4 <= count; k += 4) {
            std::string keys[4];
            for (size_t l = 0; l < 4; ++l)
                keys[l] = PageKey(first + uint32_t(k + l));
            uint8_t S[4][256];
            Schedule4(keys, S);
            Crypt4(S, data + k * size, size);
        }
        for (; k < count; ++k)
            DecryptPage(first + uint32_t(k), data + k * size, size);
    }

private:
    // The key schedules of four keys of one length, side by side.
    static void Schedule4(const std::string (&keys)[4], uint8_t (&S)[4][256]) {
        // RC4 key scheduling for four states at once: an identity permutation, then 256 swaps,
        // each driven by the next key byte. The length of keys[0] is used for all four.
        for (size_t l = 0; l < 4; ++l)
            for (int n = 0; n < 256; ++n)
                S[l][n] = uint8_t(n);
        const size_t len = keys[0].size();
        const auto* k0 = reinterpret_cast<const uint8_t*>(keys[0].data());
        const auto* k1 = reinterpret_cast<const uint8_t*>(keys[1].data());
        const auto* k2 = reinterpret_cast<const uint8_t*>(keys[2].data());
        const auto* k3 = reinterpret_cast<const uint8_t*>(keys[3].data());
        uint8_t* __restrict s0 = S[0];
        uint8_t* __restrict s1 = S[1];
        uint8_t* __restrict s2 = S[2];
        uint8_t* __restrict s3 = S[3];
        uint8_t j0 = 0, j1 = 0, j2 = 0, j3 = 0;
        // One scheduling step: j += S[n] + key byte, then S[n] and S[j] swap; uint8_t arithmetic
        // wraps mod 256.
        auto mix = [](uint8_t* __restrict s, uint8_t& j, size_t n, uint8_t key) {
            uint8_t sn = s[n];
            j = uint8_t(j + sn + key);
            s[n] = s[j];
            s[j] = sn;
        };
        // `at` wraps to 0 at the key's end, so a 16-byte key is read 16 times over the 256 steps.
        for (size_t n = 0, at = 0; n < 256; ++n, at = at + 1 == len ? 0 : at + 1) {
            mix(s0, j0, n, k0[at]);
            mix(s1, j1, n, k1[at]);
            mix(s2, j2, n, k2[at]);
            mix(s3, j3, n, k3[at]);
        }
    }
    // One output step of each of four keystreams per byte; the pages follow
    // one another in `data`. (Four named streams: the compiler keeps their
    // state in registers, which it does not for arrays of them; eight
    // streams are no faster.)
    static void Crypt4(uint8_t (&S)[4][256], unsigned char* data, size_t size) {
        // The __restrict promises hold because each state is its own row of S and each page its
        // own `size`-byte slice of `data`.
        uint8_t* __restrict s0 = S[0];
        uint8_t* __restrict s1 = S[1];
        uint8_t* __restrict s2 = S[2];
        uint8_t* __restrict s3 = S[3];
        unsigned char* __restrict d0 = data;
        unsigned char* __restrict d1 = data + size;
        unsigned char* __restrict d2 = data + 2 * size;
        unsigned char* __restrict d3 = data + 3 * size;
        // `i` is shared because every stream advances it in lockstep; only each `j` differs.
        uint8_t i = 0, j0 = 0, j1 = 0, j2 = 0, j3 = 0;
        // One output byte, after the caller advances i: j += S[i], S[i] and S[j] swap, and the
        // output is S[S[i] + S[j]].
        auto step = [&i](uint8_t* __restrict s, uint8_t& j) {
            uint8_t si = s[i];
            j = uint8_t(j + si);
            uint8_t sj = s[j];
            s[i] = sj;
            s[j] = si;
            return s[uint8_t(si + sj)];
        };
        // Page l's byte b sits at data + l*size + b.
        for (size_t b = 0; b < size; ++b) {
            ++i;
            uint8_t k0 = step(s0, j0), k1 = step(s1, j1), k2 = step(s2, j2), k3 = step(s3, j3);
            d0[b] ^= k0;
            d1[b] ^= k1;
            d2[b] ^= k2;
            d3[b] ^= k3;
        }
    }

    THasher FSha1;
    std::string FBaseHash;
    int FKeyBits;
    uint32_t FEncodingKey;
};

std::unique_ptr<TAccessPageDecryptor> OpenRc4CryptoApi(std::string_view provider, uint32_t encodingKey,
                                                       const std::string& password) {
    // Version, flags, header size, header, verifier.
    if (provider.size() < 12) Damaged("an RC4 header that is cut short");
    // Provider layout: version (4 bytes), flags at 4, header size at 8, the header from 12, then
    // the verifier.
    size_t headerSize = Le32(provider, 8);
    // The header must hold the 32 fixed bytes read below and fit within the provider;
    // `provider.size() - 12` is only reached once the size is at least 12.
    if (headerSize < 32 || headerSize > provider.size() - 12) Damaged("an RC4 header of the wrong size");
    std::string_view header = provider.substr(12, headerSize);
    // Within the header: flags at 0, algorithm id at 8, hash id at 12 and key bits at 16; a UTF-16
    // provider name starts at 32.
    uint32_t flags = Le32(header, 0), alg = Le32(header, 8), hashAlg = Le32(header, 12);
    int keyBits = int(Le32(header, 16));
    // An algorithm id of 0 still means RC4 when the flags say CryptoAPI without AES; a hash id of
    // 0 is taken as SHA-1 below.
    bool rc4 = alg == kAlgRc4 || (alg == 0 && (flags & kFlagCryptoApi) && !(flags & kFlagAes));
    if (!rc4) Unsupported("CryptoAPI cipher " + std::to_string(alg));
    if (hashAlg != kAlgSha1 && hashAlg != 0) Unsupported("CryptoAPI hash " + std::to_string(hashAlg));
    if (keyBits == 0) {
        // No size given: the base provider's 40 bits, else 128.
        std::string csp;
        // Builds a lower-case ASCII copy of the provider name up to a zero unit or the header's
        // end; units of 0x80 and above become '?'.
        for (size_t i = 32; i + 1 < header.size() && Le16(header, i) != 0; i += 2)
            csp += char(std::tolower(Le16(header, i) < 0x80 ? Le16(header, i) : '?'));
        // An empty or all-blank name, or one containing " base ", gives 40 bits; any other name
        // gives 128.
        keyBits = csp.find_first_not_of(' ') == std::string::npos || csp.find(" base ") != std::string::npos
                      ? 40
                      : 128;
    }
    // Accepts whole bytes from 40 to 512 bits; CipherKey zero-pads keys longer than the 20-byte
    // digest.
    if (keyBits < 40 || keyBits > 512 || keyBits % 8 != 0)
        Damaged("an RC4 key of " + std::to_string(keyBits) + " bits");
    std::string_view verifier = provider.substr(12 + headerSize);
    const size_t kSalt = 16, kVerifier = 16, kSha1 = 20;
    // Verifier layout: salt size (must be 16), the salt, the 16-byte encrypted verifier, the hash
    // size, then 20 bytes of encrypted hash, so at least 60 bytes.
    if (verifier.size() < 4 + kSalt + kVerifier + 4 + kSha1 || Le32(verifier, 0) != kSalt)
        Damaged("an RC4 verifier that is cut short");
    std::string_view salt = verifier.substr(4, kSalt);
    size_t hashSize = Le32(verifier, 4 + kSalt + kVerifier);
    // Only the first hashSize bytes, 1 to 20, are compared below.
    if (hashSize == 0 || hashSize > kSha1)
        Damaged("an RC4 verifier hash of " + std::to_string(hashSize) + " bytes");

    THasher sha1(&nettle_sha1);
    // The decryptor is built before the check because its Cipher supplies block 0's key; it is
    // returned only when the verifier matches.
    auto pages = std::make_unique<TRc4Decryptor>(sha1({salt, password}), keyBits, encodingKey);
    // The verifier and its hash are one RC4 stream under block 0's key.
    std::string plain(verifier.substr(4 + kSalt, kVerifier));
    std::string plainHash(verifier.substr(4 + kSalt + kVerifier + 4, kSha1));
    arcfour_ctx ctx = pages->Cipher(Le32Bytes(0));
    arcfour_crypt(&ctx, plain.size(), reinterpret_cast<uint8_t*>(plain.data()),
                  reinterpret_cast<const uint8_t*>(plain.data()));
    // The same context goes on from where the verifier ended rather than restarting, so the hash
    // is decrypted by the following keystream bytes; splitting or reordering these calls changes
    // the result.
    arcfour_crypt(&ctx, plainHash.size(), reinterpret_cast<uint8_t*>(plainHash.data()),
                  reinterpret_cast<const uint8_t*>(plainHash.data()));
    // A mismatch in the first hashSize bytes means a wrong password, reported as nullptr.
    if (plainHash.compare(0, hashSize, sha1({plain}), 0, hashSize) != 0) return nullptr;
    return pages;
}

} // namespace

// Works on a copy; a page of at most 0x18 bytes comes back unchanged. From 0x18 it descrambles 126
// bytes when the version byte is 0 and 128 otherwise, fewer if the page ends first, under a fixed
// 4-byte RC4 key. Example: a 4096-byte page with version 2 has bytes 0x18 to 0x97 descrambled.
std::string DescrambledHeaderPage(const std::string& page) {
    std::string h = page;
    if (h.size() <= 0x18) return h;
    size_t n = std::min<size_t>(h.size() - 0x18, h[kVersionOffset] == 0 ? 126 : 128);
    const uint8_t key[4] = {0xc7, 0xda, 0x39, 0x6b};
    arcfour_ctx ctx;
    arcfour_set_key(&ctx, sizeof key, key);
    auto* p = reinterpret_cast<uint8_t*>(h.data()) + 0x18;
    arcfour_crypt(&ctx, n, p, p);
    return h;
}

bool IsEncryptedAce(const std::string& header) {
    // Needs the descrambled header: a version byte of 2 or more and a non-zero encoding key. A
    // page too short to hold the key counts as not encrypted.
    return header.size() >= kEncodingKeyOffset + 4 && uint8_t(header[kVersionOffset]) >= 2 &&
           Le32(header, kEncodingKeyOffset) != 0;
}

std::unique_ptr<TAccessPageDecryptor> OpenPageDecryptor(const std::string& header,
                                                        const std::string& password) {
    // Bounds the provider by its 16-bit length, then dispatches on major.minor: 4.4 goes to the
    // agile path, and 2.2 to 4.2 to RC4 after the flags are checked; every other version throws.
    // Example: version 3.2 with flags 0x24 throws unsupported for its AES bit.
    if (header.size() < kProviderOffset + 2) Damaged("a header page that is cut short");
    size_t length = Le16(header, kProviderOffset);
    // At least 4 bytes so the version can be read, and no further than the page's end.
    if (length < 4 || length > header.size() - kProviderOffset - 2)
        Damaged("an encryption provider of " + std::to_string(length) + " bytes");
    std::string_view provider = std::string_view(header).substr(kProviderOffset + 2, length);
    int major = Le16(provider, 0), minor = Le16(provider, 2);
    uint32_t encodingKey = Le32(header, kEncodingKeyOffset);
    // Converted once here, so both schemes hash the same UTF-16LE bytes.
    std::string pw = accesscrypt::PasswordBytes(password);
    if (major == 4 && minor == 4) return OpenAgile(provider, encodingKey, pw);
    if (minor == 2 && major >= 2 && major <= 4) {
        // A provider shorter than 8 bytes is read as having no flags and so fails the CryptoAPI
        // check.
        uint32_t flags = provider.size() >= 8 ? Le32(provider, 4) : 0;
        if (!(flags & kFlagCryptoApi)) Damaged("a CryptoAPI header without its flag");
        if (flags & kFlagAes) Unsupported("standard AES encryption");
        return OpenRc4CryptoApi(provider, encodingKey, pw);
    }
    if (minor == 3 && (major == 3 || major == 4)) Unsupported("extensible encryption");
    if (major == 1 && minor == 1) Unsupported("Office 97 RC4 encryption");
    Damaged("an unknown encryption version " + std::to_string(major) + "." + std::to_string(minor));
}

namespace accesscrypt {

// Converts with iconv. If iconv_open fails or the input is not valid UTF-8, each byte becomes one
// UTF-16LE unit with a zero high byte. The result is cut to 255 units (510 bytes). Example: "é" as
// UTF-8 C3 A9 gives E9 00.
std::string PasswordBytes(const std::string& utf8) {
    // Each UTF-8 byte yields at most two UTF-16 bytes, so this buffer cannot run out.
    std::string out(utf8.size() * 4 + 4, '\0');
    iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
    bool converted = false;
    if (cd != iconv_t(-1)) {
        char* in = const_cast<char*>(utf8.data());
        size_t inLeft = utf8.size(), outLeft = out.size();
        char* o = out.data();
        converted = iconv(cd, &in, &inLeft, &o, &outLeft) != size_t(-1);
        // Keeps only what was written; after a failed conversion this output is replaced below.
        out.resize(out.size() - outLeft);
        iconv_close(cd);
    }
    if (!converted) {
        // Not UTF-8: one code unit per byte.
        out.clear();
        for (unsigned char c : utf8) {
            out += char(c);
            out += '\0';
        }
    }
    out.resize(std::min(out.size(), 2 * kMaxPasswordUnits));
    return out;
}

} // namespace accesscrypt

} // namespace velmora
