#pragma once
// A number as the source holds it, handed over beside its text: a writer
// that knows its field's type binds it without reading the text again.
//
//   TSourceNumber n; reader.ReadValue(i, text, n);
//   writer.SetSourceValue(i, text, n);
#include <cstdint>

namespace velmora {

struct TSourceNumber {
    enum TKind : unsigned char { snNone, snInteger, snFloat };
    TKind Kind = snNone;
    std::int64_t Int = 0;
    double Float = 0;
};

} // namespace velmora
