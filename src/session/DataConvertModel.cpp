/*
 * Gives option classes a default log description and wraps one section of a session file as typed
 * reads and writes. Each TSessionKeys opens the file by name on construction, so each option
 * object sees what earlier objects wrote. An empty section name falls back to "Convert".
 */
#include "session/DataConvertModel.h"

#include "session/SessionText.h"

namespace velmora {

std::string TDataConvertModel::GetDescription() const {
    return "DataConvertModel class " + ClassName();
}

TSessionKeys::TSessionKeys(const std::string& fileName, const std::string& section)
    : FIni(fileName), FSection(section.empty() ? std::string("Convert") : section) {}

std::string TSessionKeys::Read(const std::string& key) const {
    return FIni.ReadString(FSection, key, "");
}

// Keys are tried in the order given; when all are missing or empty, the result is empty text.
std::string TSessionKeys::ReadFirst(std::initializer_list<const char*> keys) const {
    for (const char* k : keys) {
        std::string v = Read(k);
        if (!v.empty()) return v;
    }
    return {};
}

long long TSessionKeys::ReadInt(const std::string& key, long long def) const {
    return FIni.ReadInteger(FSection, key, def);
}

bool TSessionKeys::ReadBool(const std::string& key, bool def) const {
    return FIni.ReadBool(FSection, key, def);
}

std::vector<std::string> TSessionKeys::ReadList(const std::string& key) const {
    // The raw read keeps quotes, so ParseDelimitedList still sees quoted items such as "a b" as
    // one item.
    return ParseDelimitedList(ReadRaw(key));
}

void TSessionKeys::WriteList(const std::string& key, const std::vector<std::string>& items) {
    WriteRaw(key, FormatDelimitedList(items));
}

std::string TSessionKeys::ReadRaw(const std::string& key) const {
    return FIni.ReadRawString(FSection, key, "");
}

void TSessionKeys::WriteRaw(const std::string& key, const std::string& value) {
    FIni.WriteRawString(FSection, key, value);
}

// True for a key that is present even with an empty value, unlike Read, which returns "" both
// ways.
bool TSessionKeys::Has(const std::string& key) const {
    return FIni.ValueExists(FSection, key);
}

void TSessionKeys::Write(const std::string& key, const std::string& value) {
    FIni.WriteString(FSection, key, value);
}

void TSessionKeys::WriteInt(const std::string& key, long long value) {
    FIni.WriteInteger(FSection, key, value);
}

void TSessionKeys::WriteBool(const std::string& key, bool value) {
    FIni.WriteBool(FSection, key, value);
}

} // namespace velmora
