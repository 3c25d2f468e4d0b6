/*
 * Parses the XML descriptor of agile encryption into a TAgileDescriptor with expat, which reports
 * each element name as namespace URI, a blank and local name. The start handler checks that the
 * root is the encryption element and reads the keyData cipher values. It remembers whether the
 * open keyEncryptor is the password one and reads encryptedKey only inside it. Helpers throw, but
 * Guarded catches each throw inside a callback, stores the message and stops the parser, and
 * ParseAgileDescriptor raises it after XML_Parse returns. It then requires keyData and a password
 * key.
 */
#include "dac/access/AccessAgileDescriptor.h"

#include "dac/access/AccessEncryption.h"

#include <expat.h>
#include <nettle/base64.h>

#include <charconv>
#include <cstring>
#include <memory>
#include <type_traits>

namespace velmora {

namespace {

// Names as expat reports them: namespace URI, a blank, local name.
const char* const kEncryptionNs = "http://schemas.microsoft.com/office/2006/encryption";
const char* const kPasswordNs = "http://schemas.microsoft.com/office/2006/keyEncryptor/password";

// Builds the key that expat's namespace mode produces with the blank separator, so
// Name(kEncryptionNs, "keyData") is the URI, a blank, then "keyData", whatever prefix the document
// used.
std::string Name(const char* ns, const char* local) {
    return std::string(ns) + " " + local;
}

// The true flag marks the file as damaged; the failures that are not damage (no memory,
// certificate-only key) pass false instead.
[[noreturn]] void DamagedDescriptor(const std::string& what) {
    throw EAccessEncryptionError("the encryption descriptor " + what, true);
}

std::string Base64(const std::string& attr, const char* text) {
    size_t n = std::strlen(text);
    std::string out(BASE64_DECODE_LENGTH(n), '\0');
    base64_decode_ctx ctx;
    base64_decode_init(&ctx);
    size_t len = out.size();
    // base64_decode_final fails when the text ends part way through a group, so truncated values
    // are rejected as well as bad characters.
    if (!base64_decode_update(&ctx, &len, reinterpret_cast<uint8_t*>(out.data()), n, text) ||
        !base64_decode_final(&ctx))
        DamagedDescriptor("has a value " + attr + " that is not base64");
    out.resize(len);
    return out;
}

long Number(const std::string& attr, const char* text, long max) {
    long v = -1;
    const char* end = text + std::strlen(text);
    auto [p, ec] = std::from_chars(text, end, v);
    // The whole text must be digits: "12a" fails on p != end, "-1" on v < 0, and leading blanks or
    // a '+' fail because from_chars accepts neither.
    if (ec != std::errc() || p != end || v < 0 || v > max)
        DamagedDescriptor("has an invalid " + attr + " \"" + text + "\"");
    return v;
}

// Parse state shared by the callbacks through expat's user data; Error holds the first failure,
// and Depth is 1 while inside the root.
struct TParse {
    TAgileDescriptor Result;
    std::string Error;
    int Depth = 0;
    bool RootSeen = false;
    bool KeyDataSeen = false;
    bool InPasswordEncryptor = false;
    bool PasswordKeySeen = false;
    XML_Parser Parser = nullptr;
};

// Attribute `name` of the element, or nullptr.
const char* Attr(const XML_Char** attrs, const char* name) {
    // expat passes attributes as a null-terminated array of name, value pairs, so the index moves
    // by two; unprefixed attributes carry no namespace and match by local name.
    for (size_t i = 0; attrs[i]; i += 2)
        if (std::strcmp(attrs[i], name) == 0) return attrs[i + 1];
    return nullptr;
}

const char* Required(const XML_Char** attrs, const char* element, const char* name) {
    const char* v = Attr(attrs, name);
    if (!v) DamagedDescriptor("lacks " + std::string(element) + "." + name);
    return v;
}

void ReadCipher(const XML_Char** attrs, const char* element, TAgileCipherParams& c) {
    c.CipherAlgorithm = Required(attrs, element, "cipherAlgorithm");
    c.CipherChaining = Required(attrs, element, "cipherChaining");
    c.HashAlgorithm = Required(attrs, element, "hashAlgorithm");
    // Both sizes are capped at 65536 so they fit the int fields.
    c.KeyBits = int(Number("keyBits", Required(attrs, element, "keyBits"), 1 << 16));
    c.BlockSize = int(Number("blockSize", Required(attrs, element, "blockSize"), 1 << 16));
    c.Salt = Base64("saltValue", Required(attrs, element, "saltValue"));
}

void StartElement(TParse& s, const XML_Char* name, const XML_Char** attrs) {
    ++s.Depth;
    // Depth is raised before the test, so only the outermost element is checked against the root
    // name; unknown elements elsewhere are ignored.
    if (s.Depth == 1) {
        if (name != Name(kEncryptionNs, "encryption"))
            DamagedDescriptor("does not start with an encryption element");
        s.RootSeen = true;
    } else if (name == Name(kEncryptionNs, "keyData")) {
        ReadCipher(attrs, "keyData", s.Result.KeyData);
        s.KeyDataSeen = true;
    } else if (name == Name(kEncryptionNs, "keyEncryptor")) {
        const char* uri = Attr(attrs, "uri");
        // Cleared again in OnEnd when the keyEncryptor closes, so an encryptedKey under any other
        // encryptor is skipped.
        s.InPasswordEncryptor = uri && std::strcmp(uri, kPasswordNs) == 0;
    } else if (name == Name(kPasswordNs, "encryptedKey") && s.InPasswordEncryptor) {
        const char* e = "encryptedKey";
        ReadCipher(attrs, e, s.Result.PasswordKey);
        s.Result.SpinCount = uint32_t(Number("spinCount", Required(attrs, e, "spinCount"), 10000000));
        s.Result.EncryptedVerifierHashInput =
            Base64("encryptedVerifierHashInput", Required(attrs, e, "encryptedVerifierHashInput"));
        s.Result.EncryptedVerifierHashValue =
            Base64("encryptedVerifierHashValue", Required(attrs, e, "encryptedVerifierHashValue"));
        s.Result.EncryptedKeyValue = Base64("encryptedKeyValue", Required(attrs, e, "encryptedKeyValue"));
        // A second password encryptedKey would overwrite the values of the first.
        s.PasswordKeySeen = true;
    }
}

// expat is C: nothing may be thrown through it, so a failure stops the
// parser and is raised once it has returned.
template <class F> void Guarded(TParse& s, F f) {
    // Once a failure is stored, later callbacks do nothing, so the first message is the one
    // reported.
    if (!s.Error.empty()) return;
    try {
        f();
    } catch (const EAccessEncryptionError& e) {
        s.Error = e.what();
        XML_StopParser(s.Parser, XML_FALSE);
    }
}

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attrs) {
    auto& s = *static_cast<TParse*>(data);
    Guarded(s, [&] { StartElement(s, name, attrs); });
}

void XMLCALL OnEnd(void* data, const XML_Char* name) {
    auto& s = *static_cast<TParse*>(data);
    // Closing keyEncryptor ends the password scope opened in StartElement.
    --s.Depth;
    if (name == Name(kEncryptionNs, "keyEncryptor")) s.InPasswordEncryptor = false;
}

} // namespace

TAgileDescriptor ParseAgileDescriptor(std::string_view xml) {
    // XML_ParserFree runs as the deleter on every exit, including the throws below.
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, void (*)(XML_Parser)> parser(
        XML_ParserCreateNS(nullptr, ' '), XML_ParserFree);
    if (!parser) throw EAccessEncryptionError("no memory to read the encryption descriptor", false);
    TParse s;
    s.Parser = parser.get();
    XML_SetUserData(parser.get(), &s);
    XML_SetElementHandler(parser.get(), OnStart, OnEnd);
    // The descriptor ends at the first NUL of its slot.
    xml = xml.substr(0, xml.find('\0'));
    // The whole text goes in one final call, so the checks that follow see the finished parse.
    XML_Status status = XML_Parse(parser.get(), xml.data(), int(xml.size()), XML_TRUE);
    // Checked before the status, because an aborted parse also fails and would otherwise hide the
    // real reason.
    if (!s.Error.empty()) throw EAccessEncryptionError(s.Error, true);
    if (status != XML_STATUS_OK)
        DamagedDescriptor(std::string("is not well-formed XML (") +
                          XML_ErrorString(XML_GetErrorCode(parser.get())) + ")");
    if (!s.RootSeen) DamagedDescriptor("is empty");
    if (!s.KeyDataSeen) DamagedDescriptor("lacks keyData");
    // Keys held only for certificates are reported as unsupported, not as damage (flag false).
    if (!s.PasswordKeySeen)
        throw EAccessEncryptionError("its key is encrypted for a certificate, not under a password", false);
    return s.Result;
}

} // namespace velmora
