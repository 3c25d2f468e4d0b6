/*
 * Implements the parameter setters, the rule that turns a stored parameter into the value bound to
 * a statement, and the parameter list. Each typed setter records a field type and stores the value
 * in the matching kind, with dates stored as formatted text. BoundParamValue later reads the kind
 * and the type together to decide what is bound. TDacParams owns its parameters, finds them by
 * name ignoring case, and remembers where the last lookup ended.
 */
#include "dac/DacParams.h"

#include "core/TextUtils.h"

#include <charconv>

namespace velmora {

void TDacParam::SetAsString(std::string_view v) {
    FDataType = ftString;
    FValue.SetText(v);
}

void TDacParam::SetAsWideString(std::string_view v) {
    FDataType = ftWideString;
    FValue.SetText(v);
}

void TDacParam::SetAsInteger(int v) {
    FDataType = ftInteger;
    FValue.SetInt(v);
}

void TDacParam::SetAsLargeInt(std::int64_t v) {
    FDataType = ftLargeint;
    FValue.SetInt(v);
}

void TDacParam::SetAsFloat(double v) {
    FDataType = ftFloat;
    FValue.SetFloat(v);
}

void TDacParam::SetAsCurrency(double v) {
    FDataType = ftCurrency;
    FValue.SetFloat(v);
}

void TDacParam::SetAsBoolean(bool v) {
    FDataType = ftBoolean;
    FValue.SetInt(v ? 1 : 0);
}

void TDacParam::SetAsDate(double dateTime) {
    FDataType = ftDate;
    // The date is stored as formatted text rather than as the number, so binding it needs no later
    // conversion.
    FValue.SetText(FormatTimeStamp(DateTimeToTimeStamp(dateTime), ftDate));
}

void TDacParam::SetAsDateTime(double dateTime) {
    FDataType = ftDateTime;
    FValue.SetText(FormatTimeStamp(DateTimeToTimeStamp(dateTime), ftDateTime));
}

void TDacParam::SetAsBytes(std::string_view v) {
    FDataType = ftVarBytes;
    FValue.SetBlob(v);
}

namespace {
// UTF-16LE bytes to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16LeToUtf8(std::string_view b) {
    std::string out;
    out.reserve(b.size());
    auto unit = [&](size_t i) {
        return static_cast<unsigned>(static_cast<unsigned char>(b[i])) |
               (static_cast<unsigned>(static_cast<unsigned char>(b[i + 1])) << 8);
    };
    // A trailing odd byte is dropped, because the loop only runs while a full two-byte unit
    // remains.
    for (size_t i = 0; i + 1 < b.size(); i += 2) {
        unsigned cp = unit(i);
        // A high surrogate needs a low unit after it; for example D83D DE00 gives 0x10000 + (0x3D
        // << 10) + 0x200 = 0x1F600, and both units are consumed.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 3 < b.size()) {
            unsigned lo = unit(i + 2);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                i += 2;
            } else {
                // The unit that did not pair is not skipped; it is decoded on its own in the next
                // pass.
                cp = 0xFFFD;
            }
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80)
            out += static_cast<char>(cp);
        else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}
} // namespace

void TDacParam::LoadFromStream(std::string_view bytes, TFieldType type) {
    FDataType = type;
    if (IsBinaryFieldType(type))
        FValue.SetBlob(bytes);
    else if (type == ftWideMemo || type == ftOraClob || type == ftFixedWideChar || type == ftWideString)
        FValue.SetText(Utf16LeToUtf8(bytes));
    else
        FValue.SetText(bytes);
}

namespace {

TDacValueView Made(TDacValueKind kind, std::int64_t i, double f, std::string_view bytes = {}) {
    TDacValueView v;
    v.Kind = kind;
    v.Int = i;
    v.Float = f;
    v.Bytes = bytes;
    return v;
}

// Text whose parameter type is numeric becomes a number when it reads as
// one, so that typed comparisons in SQL keep working; otherwise it stays text.
TDacValueView TypedText(TFieldType type, std::string_view text) {
    // Trimming applies only to the numeric test; text that stays text is returned untrimmed.
    std::string t = Trim(std::string(text));
    if (IsIntegerFieldType(type) || type == ftBoolean) {
        std::int64_t i = 0;
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), i);
        // The whole trimmed text must parse, so "12abc" or empty text stays text, while " 42 "
        // binds as integer 42.
        if (!t.empty() && ec == std::errc() && p == t.data() + t.size())
            return Made(TDacValueKind::Integer, i, 0);
        if (type == ftBoolean && (SameText(t, "true") || SameText(t, "false")))
            return Made(TDacValueKind::Integer, SameText(t, "true") ? 1 : 0, 0);
    } else {
        // Text with more digits than a double holds stays text, so that the
        // table receives every digit (currency near its limits, wide decimals).
        double d = 0;
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
        if (!t.empty() && ec == std::errc() && p == t.data() + t.size() && SignificantDigits(t) <= 15)
            return Made(TDacValueKind::Float, 0, d);
    }
    return Made(TDacValueKind::Text, 0, 0, text);
}

} // namespace

TDacValueView BoundParamValue(const TDacParam& p, std::string& scratch) {
    const TDacValue& v = p.Value();
    const TFieldType type = p.DataType();
    switch (v.Kind) {
    case TDacValueKind::Integer:
    case TDacValueKind::Float:
        // A number under a date type is a date-time value and is bound as date text held in
        // scratch, so scratch must outlive the returned view.
        if (IsDateTimeFieldType(type)) {
            double d = v.Kind == TDacValueKind::Integer ? static_cast<double>(v.Int) : v.Float;
            scratch = FormatTimeStamp(DateTimeToTimeStamp(d), type);
            return Made(TDacValueKind::Text, 0, 0, scratch);
        }
        return TDacValueView(v);
    case TDacValueKind::Text:
        // Text under a binary type is rebound as a blob over the same bytes.
        if (IsBinaryFieldType(type)) return Made(TDacValueKind::Blob, 0, 0, v.Bytes);
        if (IsIntegerFieldType(type) || IsFloatFieldType(type) || type == ftBoolean)
            return TypedText(type, v.Bytes);
        return TDacValueView(v);
    default:
        return TDacValueView(v);
    }
}

TDacParam* TDacParams::FindParam(std::string_view name) {
    int i = IndexOf(name);
    return i < 0 ? nullptr : FItems[static_cast<size_t>(i)].get();
}

TDacParam& TDacParams::ParamByName(std::string_view name) {
    if (TDacParam* p = FindParam(name)) return *p;
    throw EDacError("Parameter '" + std::string(name) + "' not found");
}

int TDacParams::IndexOf(std::string_view name) const {
    const size_t n = FItems.size();
    // Fast path: an exact, case-sensitive compare at the hint; a difference only in case falls
    // through to the full scan, which still finds the entry.
    if (FHint < n && FItems[FHint]->Name() == name) {
        size_t i = FHint;
        // The hint moves to the next slot and wraps to 0 after the last one, so lookups of A, B, C
        // in list order each hit on the first try.
        FHint = i + 1 == n ? 0 : i + 1;
        return static_cast<int>(i);
    }
    for (size_t k = 0; k < n; ++k) {
        // The scan starts at the hint and wraps, checking each index once; with 3 items and hint 2
        // it tries 2, 0, 1.
        size_t i = (FHint + k) % n;
        if (SameText(FItems[i]->Name(), name)) {
            FHint = i + 1 == n ? 0 : i + 1;
            return static_cast<int>(i);
        }
    }
    return -1;
}

TDacParam& TDacParams::Add(const std::string& name) {
    FItems.push_back(std::make_unique<TDacParam>(name));
    return *FItems.back();
}

void TDacParams::Assign(const std::vector<std::string>& names) {
    std::vector<std::unique_ptr<TDacParam>> items;
    for (const auto& n : names) {
        std::unique_ptr<TDacParam> keep;
        // Each matching old parameter is moved out and leaves a null slot that the p check skips;
        // if an old name appears twice, the last match is kept.
        for (auto& p : FItems)
            if (p && SameText(p->Name(), n)) keep = std::move(p);
        items.push_back(keep ? std::move(keep) : std::make_unique<TDacParam>(n));
    }
    // Old parameters whose names are not in the new list are destroyed here, together with their
    // values.
    FItems = std::move(items);
}

} // namespace velmora
