#pragma once
#include <string>

namespace velmora {

// The cipher of stored logon passwords: DES in ECB mode under a fixed key,
// written as lower-case hexadecimal. Works on 8-bit characters: a password
// within Latin-1 is enciphered as Latin-1 (as stored passwords always were),
// any other as its UTF-8 bytes. An empty password gives an empty text.
// Raises "Error: the last char is NULL char." for a password ending in NUL.
std::string EncryptPassword(const std::string& password);
// Reads pairs of hexadecimal digits (either case; anything else raises
// "Error: not a Hex String"), deciphers every full 8-byte block, ignores a
// trailing partial block and drops trailing NUL characters.
std::string DecryptPassword(const std::string& hexText);

} // namespace velmora
