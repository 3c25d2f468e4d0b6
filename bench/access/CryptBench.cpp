// Encrypted ACE files: how fast pages decrypt in isolation (each scheme), how
// long the password check takes, and what reading a whole table costs on an
// encrypted copy against the plain file (every value of every row decoded
// through TMdbDatabase). The copy is made with the tests' encryptor in a
// temporary folder and removed afterwards.
//   crypt_bench [plain.accdb] [table]
#include "dac/access/AccessEncryption.h"
#include "dac/access/MdbDatabase.h"
#include "support/AccessEncryptor.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

using namespace velmora;

namespace {

// Processor time of this process: what reading and decrypting cost, also
// while other programs share the machine.
double Now() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Seconds to read every value of `table`; the best of three runs.
double ReadTable(const std::string& file, const std::string& password, const std::string& table, long& rows) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        double t0 = Now();
        TMdbDatabase db(file, 0, password);
        auto r = db.OpenReader(table);
        TMdbValue v;
        rows = 0;
        while (r->Next()) {
            for (int c = 0; c < r->ColumnCount(); ++c)
                r->Read(c, v);
            ++rows;
        }
        best = std::min(best, Now() - t0);
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    std::string plainFile =
        argc > 1 ? argv[1] : std::string(VELMORA_FIXTURES_DIR) + "/access/generated/bench_200k.accdb";
    std::string table = argc > 2 ? argv[2] : "Sales";
    try {
        std::string plain = ReadFile(plainFile);
        struct Scheme {
            const char* Name;
            test::TAceEncryption How;
        } schemes[] = {
            {"agile AES-256/SHA-512", test::TAceEncryption::Agile(256, "SHA512")},
            {"agile AES-128/SHA-1", test::TAceEncryption::Agile(128, "SHA1")},
            {"RC4 CryptoAPI 128", test::TAceEncryption::Rc4(128)},
        };
        char dir[] = "/tmp/velmora-crypt-bench-XXXXXX";
        if (!mkdtemp(dir)) throw std::runtime_error("no temporary folder");
        std::string copy = std::string(dir) + "/copy.accdb";
        long rows = 0;
        double plainRead = ReadTable(plainFile, "", table, rows);
        std::printf("plain            %-24s %ld rows  %.3f s\n", table.c_str(), rows, plainRead);
        for (const auto& s : schemes) {
            std::string encrypted = test::EncryptAce(plain, "password", s.How);
            std::string header = DescrambledHeaderPage(encrypted.substr(0, 4096));
            double t0 = Now();
            auto pages = OpenPageDecryptor(header, "password");
            double open = Now() - t0;
            // Every page of the file, decrypted in place, three times over.
            std::string work = encrypted;
            size_t count = work.size() / 4096 - 1;
            t0 = Now();
            for (int pass = 0; pass < 3; ++pass)
                for (size_t p = 1; p <= count; ++p)
                    pages->DecryptPage(uint32_t(p), reinterpret_cast<unsigned char*>(work.data()) + p * 4096,
                                       4096);
            double pagesTime = (Now() - t0) / 3;
            // The same pages four at a time, as the page stream decrypts a
            // table read page after page.
            t0 = Now();
            for (int pass = 0; pass < 3; ++pass)
                for (size_t p = 1; p + 4 <= count + 1; p += 4)
                    pages->DecryptPages(uint32_t(p), 4,
                                        reinterpret_cast<unsigned char*>(work.data()) + p * 4096, 4096);
            double batchTime = (Now() - t0) / 3;
            {
                std::ofstream out(copy, std::ios::binary);
                out << encrypted;
            }
            long encRows = 0;
            double encRead = ReadTable(copy, "password", table, encRows);
            std::printf("%-22s password check %.3f s; %zu pages in %.3f s = %.0f pages/s, %.0f MB/s "
                        "(four at a time %.0f MB/s); table read %.3f s (%ld rows) = %.2fx plain\n",
                        s.Name, open, count, pagesTime, count / pagesTime, count * 4096.0 / pagesTime / 1e6,
                        count * 4096.0 / batchTime / 1e6, encRead, encRows, encRead / plainRead);
        }
        std::remove(copy.c_str());
        rmdir(dir);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "crypt_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
