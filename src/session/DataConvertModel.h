#pragma once
// TDataConvertModel: the root of every option class of a session. An option
// object writes its own keys into the session file's one section, reads them
// back, compares its persisted settings with another object of its class,
// recomputes derived state (Refresh) and describes itself for the log.
//
//   void TMyOptions::SaveToFile(const std::string& file, const std::string& section) {
//       TSessionKeys keys(file, section);
//       keys.Write("MyKey", FValue);
//   }
//   bool TMyOptions::SameAs(const TDataConvertModel& other) const {
//       return FValue == SameClass(*this, other).FValue;
//   }
#include "core/RttiUtil.h"
#include "session/MyIniFile.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace velmora {

class TDataConvertModel : public TObject {
public:
    virtual void SaveToFile(const std::string& fileName, const std::string& section) = 0;
    virtual void LoadFromFile(const std::string& fileName, const std::string& section) = 0;
    // True when every persisted setting equals the other object's; `other`
    // must be of this object's class.
    virtual bool SameAs(const TDataConvertModel& other) const = 0;
    // Recomputes what follows from the settings; nothing here.
    virtual void Refresh() {}
    // "DataConvertModel class " + the class name.
    virtual std::string GetDescription() const;
};

// `other` seen as the class of `self`; a different class raises the cast error.
template <class T> const T& SameClass(const T& /*self*/, const TDataConvertModel& other) {
    return *TRttiUtil::Cast<T>(const_cast<TDataConvertModel*>(&other));
}

// One option object's access to its section of a session file. The file is
// opened by name for each object and each write saves it.
class TSessionKeys {
public:
    TSessionKeys(const std::string& fileName, const std::string& section);

    // The value, "" when the key is missing.
    std::string Read(const std::string& key) const;
    // The first non-empty value of the key and then of its legacy keys.
    std::string ReadFirst(std::initializer_list<const char*> keys) const;
    // A decimal integer, `def` when missing or not a number.
    long long ReadInt(const std::string& key, long long def) const;
    // An integer, non-zero is true ("true"/"false" too); `def` when missing or not a number.
    bool ReadBool(const std::string& key, bool def) const;
    bool Has(const std::string& key) const;
    // A comma-delimited quoted list, read and written with its quotes as they
    // stand (the quote removal of plain values would break "a b" apart).
    std::vector<std::string> ReadList(const std::string& key) const;
    void WriteList(const std::string& key, const std::vector<std::string>& items);
    // The value with its quotes as they stand, and its writer.
    std::string ReadRaw(const std::string& key) const;
    void WriteRaw(const std::string& key, const std::string& value);
    const std::string& Section() const { return FSection; }

    void Write(const std::string& key, const std::string& value);
    void WriteInt(const std::string& key, long long value);
    // "1" / "0".
    void WriteBool(const std::string& key, bool value);

private:
    TMyIniFile FIni;
    std::string FSection;
};

} // namespace velmora
