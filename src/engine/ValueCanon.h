#pragma once
// Values in the form a destination field keeps them, so that the value a
// writer bound and the value read back from the destination compare equal
// exactly when the destination holds what it was given. Text goes into the
// table's code page (characters it cannot hold become "?"), is cut to the
// field's length as the table cuts it and loses its trailing blanks (the
// padding of fixed-length fields); numbers compare as doubles (integers
// beyond 2^53 as themselves); dates keep the day, date-times the second;
// logicals are true or false; bytes are cut to the field's length. A null
// text or byte value is the empty one (tables without nulls store blanks).
//
//   TValueCanon canon({CanonFieldOf(ftFixedChar, 10), CanonFieldOf(ftFloat, 0)}, 1252);
//   std::string a, b;
//   canon.Append(a, 0, boundValue);  canon.Append(b, 0, readBackValue);  // a == b: same value
#include "dac/DacTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

class TCodePageConverter;

enum class TCanonKind : std::uint8_t { Text, Number, Date, DateTime, Boolean, Bytes };

struct TCanonField {
    TCanonKind Kind = TCanonKind::Text;
    int Length = 0; // text and byte fields: what the field holds (bytes of the code page); 0: no limit
};

// The form of a destination column as its provider describes it (type and size).
TCanonField CanonFieldOf(TFieldType type, int size);

class TValueCanon {
public:
    // codePage: the code page the table stores text in; 0 keeps text as it is
    // and counts a field's length in characters.
    TValueCanon(std::vector<TCanonField> fields, int codePage);
    ~TValueCanon();
    TValueCanon(const TValueCanon&) = delete;
    TValueCanon& operator=(const TValueCanon&) = delete;

    int FieldCount() const { return static_cast<int>(FFields.size()); }
    const TCanonField& Field(int i) const { return FFields[static_cast<size_t>(i)]; }
    // The canonical form of value `v` of field i: a kind tag and bytes,
    // valid until the next call (it may point into `v`).
    struct TForm {
        char Tag;
        std::string_view Bytes;
        // Null, or empty text.
        bool Empty() const { return Bytes.empty(); }
    };
    TForm Form(int i, const TDacValueView& v);
    // Appends the form to `out` (tag, length, bytes), for comparing values.
    void Append(std::string& out, int i, const TDacValueView& v);
    // Adds the form of value `v` of field i to a running hash of a row.
    void Hash(std::uint64_t& hash, int i, const TDacValueView& v);

private:
    TForm TextForm(const TCanonField& f, std::string_view text);
    template <class T> TForm Raw(char tag, T value);
    std::vector<TCanonField> FFields;
    std::unique_ptr<TCodePageConverter> FConverter;
    std::string FText, FBytes; // buffers reused value after value
    char FRaw[16];
};

} // namespace velmora
