// Writes encrypted copies of a plain ACE file into a fuzz corpus folder, one
// per scheme, all under the password "password" that the fuzzer gives. The
// agile copies use a spin count of 1 so that each run spends its time on the
// header and the pages rather than in the key derivation.
//   access_fuzz_seeds <plain.accdb> <corpus dir>
#include "support/AccessEncryptor.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

using namespace velmora;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: access_fuzz_seeds <plain.accdb> <corpus dir>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream plain;
    plain << in.rdbuf();
    struct Seed {
        const char* Name;
        test::TAceEncryption How;
    } seeds[] = {
        {"agile-aes128-sha1", test::TAceEncryption::Agile(128, "SHA1", 1)},
        {"agile-aes256-sha512", test::TAceEncryption::Agile(256, "SHA512", 1)},
        {"rc4-cryptoapi-128", test::TAceEncryption::Rc4(128)},
        {"rc4-cryptoapi-40", test::TAceEncryption::Rc4(40)},
    };
    try {
        for (const auto& s : seeds) {
            std::ofstream out(std::string(argv[2]) + "/" + s.Name + ".accdb", std::ios::binary);
            out << test::EncryptAce(plain.str(), "password", s.How);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "access_fuzz_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
