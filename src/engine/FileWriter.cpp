/*
 * Writes converted rows into flat files, as delimited text lines or as one SQL statement per row.
 * OpenFile expands the name template from local time, renames any existing file to name + ".bak",
 * creates the file and writes the encoding's byte-order mark. WriteText then transcodes each UTF-8
 * chunk into that encoding. BeforeWork must come first, since WriteText raises while no file is
 * open.
 */
#include "engine/FileWriter.h"

#include "core/TextUtils.h"
#include "platform/Exception.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iconv.h>

namespace velmora {

namespace {

enum class TEnc { Utf8, Utf8Bom, Utf16LEBom, Utf16BEBom, Utf16LE };

// Order matters: "UTF-8 + BOM" must be tested before the "UTF-8" substring test, which would
// otherwise map it to the form without a mark.
TEnc EncodingOf(const std::string& name) {
    if (SameText(name, "ANSI")) return TEnc::Utf8; // text files are UTF-8 on this platform
    if (SameText(name, "UTF-8 + BOM")) return TEnc::Utf8Bom;
    if (ContainsText(name, "UTF-8")) return TEnc::Utf8;
    if (SameText(name, "Unicode")) return TEnc::Utf16LEBom;
    if (SameText(name, "Unicode Big Endian")) return TEnc::Utf16BEBom;
    return TEnc::Utf16LE;
}

// The buffer holds four bytes per input byte plus four, which is always enough for UTF-16. On
// EILSEQ or EINVAL the bad byte is skipped and conversion resumes. Any other error ends the loop
// with what was converted so far.
std::string ToUtf16(const std::string& text, bool bigEndian) {
    iconv_t cd = iconv_open(bigEndian ? "UTF-16BE" : "UTF-16LE", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw Exception("Cannot convert text to UTF-16");
    std::string out(text.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* o = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<size_t>(-1)) {
            if (errno != EILSEQ && errno != EINVAL) break;
            ++in; // an invalid byte is skipped
            --inLeft;
        }
    }
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

// The "%.2d" precision pads to at least two digits: 7 becomes "07", and 12 stays "12".
std::string TwoDigits(int v) {
    char b[16]; // any int fits
    std::snprintf(b, sizeof b, "%.2d", v);
    return b;
}

} // namespace

std::string ExpandFileNameTemplate(const std::string& tmpl, const std::tm& when) {
    if (tmpl.find('#') == std::string::npos) return tmpl;
    const std::pair<const char*, std::string> parts[] = {{"#yyyy#", std::to_string(when.tm_year + 1900)},
                                                         {"#mm#", TwoDigits(when.tm_mon + 1)},
                                                         {"#dd#", TwoDigits(when.tm_mday)},
                                                         {"#hh#", TwoDigits(when.tm_hour)},
                                                         {"#mi#", TwoDigits(when.tm_min)},
                                                         {"#ss#", TwoDigits(when.tm_sec)}};
    std::string out = tmpl;
    for (const auto& [token, value] : parts) {
        // Tokens are searched in a lower-cased copy so that "#YYYY#" also matches. Each
        // replacement is applied to both strings, and because the values are digits, the copy
        // stays aligned with out. For example, tm_mon 0 turns "#MM#" into "01".
        std::string lower = LowerCase(out);
        size_t at;
        while ((at = lower.find(token)) != std::string::npos) {
            out.replace(at, std::strlen(token), value);
            lower.replace(at, std::strlen(token), value);
        }
    }
    return out;
}

void TFileWriter::InitFromTable(const TWriteTable& table) {
    TableName = table.TableName;
    FieldNames = table.FieldNames;
    FieldTypes = table.FieldTypes;
}

// --- TFlatFileWriter ---

TFlatFileWriter::~TFlatFileWriter() {
    if (FFile) std::fclose(FFile);
}

void TFlatFileWriter::OpenFile() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // With no template, the current FileName is expanded in its place.
    FileName = ExpandFileNameTemplate(FileNameTemplate.empty() ? FileName : FileNameTemplate, local);
    namespace fs = std::filesystem;
    std::error_code ec;
    // Any older ".bak" is removed first, so only the latest earlier file is kept.
    if (fs::exists(FileName, ec)) {
        fs::remove(FileName + ".bak", ec);
        fs::rename(FileName, FileName + ".bak", ec);
        if (ec)
            throw Exception("Cannot keep \"" + FileName + "\" as \"" + FileName + ".bak\": " + ec.message());
    }
    if (FFile) std::fclose(FFile);
    FFile = std::fopen(FileName.c_str(), "wb");
    if (!FFile) throw Exception("Cannot create \"" + FileName + "\": " + std::strerror(errno));
    switch (EncodingOf(Encoding)) {
    case TEnc::Utf8Bom:
        // UTF-8 passes through WriteText unchanged, so the mark can go that way. The UTF-16 marks
        // below are written raw because WriteText would transcode them.
        WriteText("\xEF\xBB\xBF");
        break;
    case TEnc::Utf16LEBom:
        std::fwrite("\xFF\xFE", 1, 2, FFile);
        break;
    case TEnc::Utf16BEBom:
        std::fwrite("\xFE\xFF", 1, 2, FFile);
        break;
    default:
        break;
    }
}

void TFlatFileWriter::WriteText(const std::string& text) {
    if (!FFile) throw Exception("File is not open: " + FileName);
    TEnc enc = EncodingOf(Encoding);
    bool ok;
    if (enc == TEnc::Utf8 || enc == TEnc::Utf8Bom) {
        ok = std::fwrite(text.data(), 1, text.size(), FFile) == text.size();
    } else {
        std::string bytes = ToUtf16(text, enc == TEnc::Utf16BEBom);
        ok = std::fwrite(bytes.data(), 1, bytes.size(), FFile) == bytes.size();
    }
    if (!ok) throw Exception("Cannot write \"" + FileName + "\": " + std::strerror(errno));
}

void TFlatFileWriter::AfterWork() {
    if (!FFile) return;
    // The member is cleared before closing so that a throw below leaves nothing for the destructor
    // to close again. errno is saved because fclose may overwrite it.
    std::FILE* f = FFile;
    FFile = nullptr;
    bool ok = std::fflush(f) == 0;
    int err = errno;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) throw Exception("Cannot write \"" + FileName + "\": " + std::strerror(err));
}

// --- TTxtWriter ---

void TTxtWriter::BeforeWork() {
    OpenFile();
    // Header names are always quoted, whatever QuoteAll says, and they are not escaped.
    if (!WriteHeader) return;
    FLine.clear();
    for (size_t i = 0; i < FieldNames.size(); ++i) {
        if (i) FLine += Delimiter;
        FLine += QuoteChar;
        FLine += FieldNames[i];
        FLine += QuoteChar;
    }
    WriteText(FLine + "\r\n");
}

void TTxtWriter::AppendField(int i, const std::string& text, bool numeric) {
    if (i > 0) FLine += Delimiter;
    if (!QuoteAll && numeric) {
        FLine += text;
        return;
    }
    FLine += QuoteChar;
    // With StripLineBreaks, LF is dropped and CR becomes a space, so a CR LF pair leaves one
    // space. When the quote character is a double quote, it is doubled inside the field: a"b is
    // written as "a""b".
    for (char c : text) {
        if (StripLineBreaks && c == '\n') continue;
        if (StripLineBreaks && c == '\r') {
            FLine += ' ';
            continue;
        }
        if (c == QuoteChar && QuoteChar == '"') FLine += '"';
        FLine += c;
    }
    FLine += QuoteChar;
}

void TTxtWriter::SetValue(int i, const std::string& text) {
    size_t k = static_cast<size_t>(i);
    // A column beyond the known types counts as a string and is therefore quoted.
    TFieldType t = k < FieldTypes.size() ? FieldTypes[k] : ftString;
    AppendField(i, text, IsIntegerFieldType(t) || IsFloatFieldType(t));
}

void TTxtWriter::Write() {
    if (TrailingDelimiter) FLine += Delimiter;
    WriteText(FLine + "\r\n");
}

// --- TSqlWriter ---

TSqlWriter::TSqlWriter() : FSqlCreator(std::make_unique<TSqlCreator>()) {}
TSqlWriter::~TSqlWriter() = default;

void TSqlWriter::SetTable(const TWriteTable* table) {
    FTable = table;
    FSqlCreator->SetTable(table);
    if (table) {
        TableName = table->TableName;
        FieldNames = table->FieldNames;
        FieldTypes = table->FieldTypes;
    }
}

std::vector<std::string> TSqlWriter::GetFieldNames() const {
    return FTable ? FTable->FieldNames : FieldNames;
}

// The statement is built before OpenFile, so an error there comes before any existing file is
// renamed to ".bak".
void TSqlWriter::BeforeWork() {
    if (!FTable) throw Exception("FieldNames is not init.");
    FSqlCreator->PrepareSql();
    std::string statement = FSqlCreator->BuildWriteSql(); // before the file: a bad key changes nothing
    OpenFile();
    // The "replace" load type puts a delete of the whole table ahead of the row statements.
    if (SameText(FTable->LoadType, "replace"))
        WriteText("delete from " + FSqlCreator->QualifiedTableName() + ";\r\n");
    // One statement per line.
    statement = ReplaceAll(statement, "\r\n", " ");
    // BeginRecord copies this template into FCurrent for each row, and SetValue substitutes the
    // values there.
    FTemplate = statement + ";\r\n";
}

} // namespace velmora
