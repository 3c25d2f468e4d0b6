// Opens the input bytes as an Access file with the password "password" and
// reads every table, every value and the saved queries. Encrypted seeds (see
// CMakeLists.txt) take the input through the encryption header, the key
// derivation and the page decryption. Damaged input must end in EMdbError
// (or another velmora::Exception), never in a crash.
#include "dac/access/MdbDatabase.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        auto db = TMdbDatabase::FromBytes(bytes, 0, "password");
        for (const auto& table : db->TableNames()) {
            try {
                auto reader = db->OpenReader(table);
                TMdbValue v;
                // A damaged page chain can look endless; the cap keeps runs short.
                for (int row = 0; row < 100000 && reader->Next(); ++row)
                    for (int c = 0; c < reader->ColumnCount(); ++c) {
                        reader->Read(c, v);
                        v.ToText();
                    }
            } catch (const Exception&) {
            }
        }
        db->Queries();
    } catch (const Exception&) {
    }
    return 0;
}
