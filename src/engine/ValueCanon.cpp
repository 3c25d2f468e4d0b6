/*
 * Reduces one field value to a canonical form: a kind tag plus bytes, chosen by the field's kind.
 * Values that the table would store alike then compare equal, whether they come as integer, float
 * or text. Texts are cut to the field's length in its code page and lose trailing spaces. Numbers,
 * dates and booleans become fixed binary or flag forms, and unreadable values keep their text
 * under a separate tag. A form points into the object's own buffers, so it stays valid only until
 * the next Form call; Append and Hash use it at once.
 */
#include "engine/ValueCanon.h"

#include "engine/SqlCreator.h"
#include "platform/CodePage.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>

namespace velmora {

namespace {

// Kind tags of the canonical form.
constexpr char kNull = 'N', kText = 'T', kDouble = 'D', kInteger = 'I', kDay = 'A', kBool = 'B', kOther = 'X';

// Eight bytes at a time: texts of a row are checked on both sides of a run.
bool IsAscii(std::string_view s) {
    // Tests eight bytes at once for any byte with the top bit set, then checks the remaining bytes
    // one by one.
    const char* p = s.data();
    size_t n = s.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        if (w & 0x8080808080808080ULL) return false;
    }
    for (; n > 0; ++p, --n)
        if (static_cast<unsigned char>(*p) >= 0x80) return false;
    return true;
}

// Strips every byte up to space, control characters included, from both ends.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return s;
}

// Cuts UTF-8 text to `length` characters.
void CutCharacters(std::string& text, size_t length) {
    // Counts only lead bytes, cutting before the lead byte of the character after `length`. With
    // length 2, "héllo" becomes "hé"; shorter text is left as it is.
    size_t chars = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
        if (chars++ == length) {
            text.resize(at);
            return;
        }
    }
}

} // namespace

// Only ftBytes and ftVarBytes keep a byte length. Other binary fields and memos get 0, meaning no
// cut, and a negative size also becomes 0.
TCanonField CanonFieldOf(TFieldType type, int size) {
    TCanonField f;
    if (IsIntegerFieldType(type) || IsFloatFieldType(type)) {
        f.Kind = TCanonKind::Number;
    } else if (type == ftDate) {
        f.Kind = TCanonKind::Date;
    } else if (IsDateTimeFieldType(type)) {
        f.Kind = TCanonKind::DateTime;
    } else if (type == ftBoolean) {
        f.Kind = TCanonKind::Boolean;
    } else if (IsBinaryFieldType(type)) {
        f.Kind = TCanonKind::Bytes;
        f.Length = type == ftBytes || type == ftVarBytes ? std::max(size, 0) : 0;
    } else {
        // Memos have no length of their own.
        const bool memo = type == ftMemo || type == ftWideMemo || type == ftFmtMemo || type == ftOraClob;
        f.Length = memo ? 0 : std::max(size, 0);
    }
    return f;
}

// A code page of 0 leaves no converter, so texts are compared as the UTF-8 they arrive in.
TValueCanon::TValueCanon(std::vector<TCanonField> fields, int codePage)
    : FFields(std::move(fields)),
      FConverter(codePage ? std::make_unique<TCodePageConverter>(codePage) : nullptr) {}

TValueCanon::~TValueCanon() = default;

// The value's bytes are copied into FRaw, and the returned view points there until the next Raw.
template <class T> TValueCanon::TForm TValueCanon::Raw(char tag, T value) {
    static_assert(sizeof value <= sizeof FRaw);
    std::memcpy(FRaw, &value, sizeof value);
    return {tag, std::string_view(FRaw, sizeof value)};
}

TValueCanon::TForm TValueCanon::TextForm(const TCanonField& f, std::string_view text) {
    const size_t length = static_cast<size_t>(f.Length);
    std::string_view kept = text;
    // Only non-ASCII text is converted, since ASCII has the same bytes in the code page.
    if (FConverter && !IsAscii(text)) {
        // As the table stores it: in its code page, cut between characters.
        FBytes = FConverter->FromUtf8(text);
        if (length) CutText(FBytes, length, *FConverter);
        kept = FBytes;
    } else if (length && text.size() > length) {
        // ASCII takes a byte per character in every code page.
        if (FConverter || IsAscii(text)) {
            kept = text.substr(0, length);
        } else {
            FBytes.assign(text);
            CutCharacters(FBytes, length);
            kept = FBytes;
        }
    }
    // Trailing spaces are dropped after the cut, so a padded fixed-length value equals its
    // unpadded text: length 3 turns "abcd " into "abc".
    while (!kept.empty() && kept.back() == ' ')
        kept.remove_suffix(1);
    return {kText, kept};
}

TValueCanon::TForm TValueCanon::Form(int i, const TDacValueView& v) {
    static const TCanonField kPlain;
    // An index outside the fields falls back to a default-built field description.
    const TCanonField& f = i >= 0 && i < FieldCount() ? FFields[static_cast<size_t>(i)] : kPlain;
    const bool isText = v.Kind == TDacValueKind::Text || v.Kind == TDacValueKind::Blob;
    // A null value gives an empty text view here, so null and the empty string have one form in
    // text and byte fields. Byte fields are cut to their length without trimming.
    if (f.Kind == TCanonKind::Text || f.Kind == TCanonKind::Bytes) {
        std::string_view text;
        if (isText) {
            text = v.Bytes;
        } else if (!v.IsNull()) {
            FText.clear();
            AppendValueText(FText, v);
            text = FText;
        }
        if (f.Kind == TCanonKind::Text) return TextForm(f, text);
        if (f.Length && text.size() > static_cast<size_t>(f.Length))
            text = text.substr(0, static_cast<size_t>(f.Length));
        return {kText, text};
    }
    // Null and blank-only text both give the null tag in number, date and boolean fields.
    if (v.IsNull()) return {kNull, {}};
    std::string_view text = isText ? Trimmed(v.Bytes) : std::string_view();
    // Blanks in a number, date or logical field are its empty value.
    if (isText && text.empty()) return {kNull, {}};
    switch (f.Kind) {
    case TCanonKind::Number: {
        double d = 0;
        if (v.Kind == TDacValueKind::Integer) {
            // Integers that a double holds exactly compare as that double, so
            // that 5 and 5.0 (or 1e17 and 100000000000000000) are one value.
            d = static_cast<double>(v.Int);
            // The range check keeps the cast back to int64 defined. 9007199254740993 turns into
            // 9007199254740992 as a double, fails the round trip and is kept as a raw integer.
            if (!(d >= -9.2e18 && d <= 9.2e18 && static_cast<std::int64_t>(d) == v.Int))
                return Raw(kInteger, v.Int);
        } else if (v.Kind == TDacValueKind::Float) {
            d = v.Float;
        } else {
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
            // Text that is not wholly a number keeps its trimmed text under kOther.
            if (ec != std::errc() || end != text.data() + text.size()) return {kOther, text};
        }
        if (d == 0) d = 0; // -0 is 0
        return Raw(kDouble, d);
    }
    case TCanonKind::Date:
    case TCanonKind::DateTime: {
        TDacTimeStamp ts;
        bool ok = true;
        if (isText) {
            // Text is read as a timestamp, and numbers are read as date-time values; a failure in
            // either path keeps the value's text under kOther.
            ok = ParseTimeStampText(text, ts);
        } else {
            try {
                ts = DateTimeToTimeStamp(v.Kind == TDacValueKind::Integer ? static_cast<double>(v.Int)
                                                                          : v.Float);
            } catch (const std::exception&) {
                ok = false;
            }
        }
        if (!ok) {
            if (isText) return {kOther, text};
            FText.clear();
            AppendValueText(FText, v);
            return {kOther, FText};
        }
        // Year Y, month M and day D become Y*10000 + M*100 + D, and date-times append hour, minute
        // and second the same way. Fractions of a second are not kept.
        std::int64_t day = (std::int64_t{ts.Year} * 100 + ts.Month) * 100 + ts.Day;
        if (f.Kind == TCanonKind::DateTime) day = ((day * 100 + ts.Hour) * 100 + ts.Minute) * 100 + ts.Second;
        return Raw(kDay, day);
    }
    case TCanonKind::Boolean: {
        bool b = false;
        if (v.Kind == TDacValueKind::Integer) {
            b = v.Int != 0;
        } else if (v.Kind == TDacValueKind::Float) {
            b = v.Float != 0;
        } else {
            // A text ParseBooleanText rejects keeps its text under kOther instead of raising.
            try {
                b = ParseBooleanText(std::string(text));
            } catch (const std::exception&) {
                return {kOther, text};
            }
        }
        return {kBool, b ? std::string_view("1") : std::string_view("0")};
    }
    default:
        return {kOther, text};
    }
}

// Writes the tag, then the byte count as four bytes in host order, then the bytes. The length
// prefix keeps field boundaries apart when row forms are concatenated.
void TValueCanon::Append(std::string& out, int i, const TDacValueView& v) {
    const TForm f = Form(i, v);
    const auto size = static_cast<std::uint32_t>(f.Bytes.size());
    out += f.Tag;
    out.append(reinterpret_cast<const char*>(&size), sizeof size);
    out.append(f.Bytes);
}

void TValueCanon::Hash(std::uint64_t& hash, int i, const TDacValueView& v) {
    const TForm f = Form(i, v);
    // Order and kind count: each field's hash is mixed into the row's.
    const std::uint64_t h =
        std::hash<std::string_view>{}(f.Bytes) ^ (static_cast<std::uint64_t>(f.Tag) << 56);
    // The rotation makes the row hash depend on field order, so swapped values give a different
    // hash.
    hash = std::rotl(hash ^ h, 27) * 0x9E3779B97F4A7C15ULL;
}

} // namespace velmora
