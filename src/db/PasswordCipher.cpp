#include "db/PasswordCipher.h"

#include "platform/Exception.h"
#include "platform/TextFile.h"

#include <nettle/des.h>
#include <nettle/md5.h>

#include <array>
#include <cstdint>

namespace velmora {

namespace {

// The built-in pass phrase. Its key text is taken over the first n bytes of
// its UTF-16LE form, n being its length in characters, so only "8\0" "0\0" "7"
// enter the digest: that is what older stored passwords were made with.
constexpr const char16_t kPassPhrase[] = u"80796";

std::array<uint8_t, 8> CipherKey() {
    std::string utf16;
    for (const char16_t* p = kPassPhrase; *p; ++p) {
        utf16 += static_cast<char>(*p & 0xFF);
        utf16 += static_cast<char>(*p >> 8);
    }
    const size_t n = std::char_traits<char16_t>::length(kPassPhrase);
    md5_ctx md5;
    md5_init(&md5);
    md5_update(&md5, n, reinterpret_cast<const uint8_t*>(utf16.data()));
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&md5, sizeof digest, digest);

    static const char kHexUpper[] = "0123456789ABCDEF";
    std::string keyText;
    for (uint8_t b : digest) {
        keyText += kHexUpper[b >> 4];
        keyText += kHexUpper[b & 0xF];
    }
    while (keyText.size() < 8)
        keyText += '\0';
    std::array<uint8_t, 8> key{};
    for (size_t i = 0; i < 8; ++i)
        key[i] = static_cast<uint8_t>(keyText[i]);
    return key;
}

des_ctx CipherContext() {
    des_ctx ctx;
    std::array<uint8_t, 8> key = CipherKey();
    // nettle ignores the parity bits and only reports weak keys, which this
    // fixed key is not.
    des_set_key(&ctx, key.data());
    return ctx;
}

// The cipher works on 8-bit characters. A password whose characters all lie
// in Latin-1 is enciphered as those characters, as passwords stored by
// earlier versions were; any other password as its UTF-8 bytes, so that it
// survives the round trip instead of losing its characters.
std::string PasswordBytes(const std::string& utf8) {
    std::string latin1;
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            latin1 += static_cast<char>(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size() &&
                   (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
            latin1 += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
            ++i;
        } else {
            return utf8;
        }
    }
    return latin1;
}

// The way back: valid UTF-8 is taken as it is, anything else as Latin-1.
std::string PasswordText(const std::string& bytes) {
    if (IsValidUtf8(bytes)) return bytes;
    std::string utf8;
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::string EncryptPassword(const std::string& password) {
    if (password.empty()) return {};
    if (password.back() == '\0') throw Exception("Error: the last char is NULL char.");
    std::string plain = PasswordBytes(password);
    while (plain.size() % DES_BLOCK_SIZE != 0)
        plain += '\0';
    std::string cipher(plain.size(), '\0');
    des_ctx ctx = CipherContext();
    des_encrypt(&ctx, plain.size(), reinterpret_cast<uint8_t*>(cipher.data()),
                reinterpret_cast<const uint8_t*>(plain.data()));
    static const char kHexLower[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(cipher.size() * 2);
    for (unsigned char b : cipher) {
        hex += kHexLower[b >> 4];
        hex += kHexLower[b & 0xF];
    }
    return hex;
}

std::string DecryptPassword(const std::string& hexText) {
    std::string bytes;
    bytes.reserve(hexText.size() / 2);
    for (size_t i = 0; i + 1 < hexText.size(); i += 2) {
        int hi = HexDigit(hexText[i]);
        int lo = HexDigit(hexText[i + 1]);
        if (hi < 0 || lo < 0) throw Exception("Error: not a Hex String");
        bytes += static_cast<char>(hi * 16 + lo);
    }
    // The odd last digit of an odd-length text is ignored, but it still has
    // to be a digit.
    if (hexText.size() % 2 == 1 && HexDigit(hexText.back()) < 0) throw Exception("Error: not a Hex String");
    bytes.resize(bytes.size() - bytes.size() % DES_BLOCK_SIZE);
    std::string plain(bytes.size(), '\0');
    if (!bytes.empty()) {
        des_ctx ctx = CipherContext();
        des_decrypt(&ctx, bytes.size(), reinterpret_cast<uint8_t*>(plain.data()),
                    reinterpret_cast<const uint8_t*>(bytes.data()));
    }
    while (!plain.empty() && plain.back() == '\0')
        plain.pop_back();
    return PasswordText(plain);
}

} // namespace velmora
