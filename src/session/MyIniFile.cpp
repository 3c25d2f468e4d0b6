/*
 * Keeps an INI file as an in-memory list of its lines, with section and key names compared
 * case-insensitively. Reads search these lines, and every write changes one line and rewrites the
 * whole file through Save. Save writes a temporary file beside the target and renames it over the
 * target. RestrictToOwner switches all later saves, and the current file, to owner-only
 * permissions.
 */
#include "session/MyIniFile.h"

#include "core/TextUtils.h"
#include "platform/Exception.h"
#include "platform/TextFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

// "[name]" -> name; false when the line is no section header.
bool SectionName(const std::string& line, std::string& name) {
    // "  [ Main ] x" gives "Main"; text after the closing bracket is ignored.
    std::string t = Trim(line);
    if (t.size() < 2 || t.front() != '[') return false;
    size_t close = t.find(']');
    if (close == std::string::npos) return false;
    name = Trim(t.substr(1, close - 1));
    return true;
}

bool KeyLine(const std::string& line, std::string& key, std::string& value) {
    // Only the first "=" splits, so a value may itself hold "=". A line with an empty key counts
    // as no key line.
    size_t eq = line.find('=');
    if (eq == std::string::npos) return false;
    key = Trim(line.substr(0, eq));
    value = line.substr(eq + 1);
    return !key.empty();
}

std::string CleanValue(std::string v) {
    v = Trim(v);
    // One pair of matching enclosing quotes is removed after trimming: '  "a b"  ' gives 'a b'.
    if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
        v = v.substr(1, v.size() - 2);
    return v;
}

std::string ErrorText(int err) {
    return std::strerror(err);
}

} // namespace

TMyIniFile::TMyIniFile(const std::string& fileName) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(fileName, ec);
    // Falls back to the name as given when it cannot be made absolute.
    FFileName = ec ? fileName : p.lexically_normal().string();
    Reload();
}

void TMyIniFile::Reload() {
    FLines.clear();
    std::error_code ec;
    // A missing file leaves no lines, and the first write creates it.
    if (!std::filesystem::exists(FFileName, ec)) return;
    auto size = std::filesystem::file_size(FFileName, ec);
    // When the size cannot be read, the file is read anyway.
    if (!ec && size > MaxFileSize)
        throw Exception(FFileName + " is too large for a session file (" + std::to_string(size) + " bytes).");
    std::string text = ReadTextFileUtf8(FFileName);
    if (text.find('\0') != std::string::npos) throw Exception(FFileName + " is not a text file.");
    size_t start = 0;
    // Lines end at LF, with a trailing CR dropped. A final line break adds no empty line:
    // "a\r\nb\r\n" gives ["a", "b"].
    while (start < text.size()) {
        size_t lf = text.find('\n', start);
        std::string line = text.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        FLines.push_back(std::move(line));
        if (lf == std::string::npos) break;
        start = lf + 1;
    }
}

std::vector<std::string> TMyIniFile::ReadSections() const {
    std::vector<std::string> out;
    std::string name;
    for (const std::string& line : FLines)
        if (SectionName(line, name)) {
            bool known = false;
            for (const std::string& s : out)
                known = known || SameText(s, name);
            if (!known) out.push_back(name);
        }
    return out;
}

bool TMyIniFile::SectionExists(const std::string& section) const {
    std::string name;
    for (const std::string& line : FLines)
        if (SectionName(line, name) && SameText(name, section)) return true;
    return false;
}

long TMyIniFile::FindKey(const std::string& section, const std::string& key) const {
    bool inSection = false;
    std::string name, k, v;
    // A header of the wanted section switches matching on and any other header switches it off. A
    // key in a repeated block of the section is still found, and the first match wins.
    for (size_t i = 0; i < FLines.size(); ++i) {
        if (SectionName(FLines[i], name)) {
            inSection = SameText(name, section);
            continue;
        }
        if (inSection && KeyLine(FLines[i], k, v) && SameText(k, key)) return static_cast<long>(i);
    }
    return -1;
}

bool TMyIniFile::ValueExists(const std::string& section, const std::string& key) const {
    return FindKey(section, key) >= 0;
}

std::string TMyIniFile::ReadString(const std::string& section, const std::string& key,
                                   const std::string& def) const {
    long i = FindKey(section, key);
    if (i < 0) return def;
    std::string k, v;
    KeyLine(FLines[i], k, v);
    // Unlike ReadRawString, enclosing quotes are removed here.
    return CheckLength(section, key, CleanValue(v));
}

std::string TMyIniFile::ReadRawString(const std::string& section, const std::string& key,
                                      const std::string& def) const {
    long i = FindKey(section, key);
    if (i < 0) return def;
    std::string k, v;
    KeyLine(FLines[i], k, v);
    return CheckLength(section, key, Trim(v));
}

std::string TMyIniFile::CheckLength(const std::string& section, const std::string& key, std::string v) const {
    if (v.size() > MaxValueLength)
        throw Exception("The value of \"" + key + "\" in section \"" + section + "\" of " + FFileName +
                        " is longer than 307,200 characters.");
    return v;
}

void TMyIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    // A value the reader would not give back as it is (blanks at either end,
    // enclosing quotes) gets one more pair of quotes for the reader to remove.
    WriteLine(section, key, CleanValue(value) == value ? value : "\"" + value + "\"");
}

void TMyIniFile::WriteRawString(const std::string& section, const std::string& key,
                                const std::string& value) {
    WriteLine(section, key, value);
}

void TMyIniFile::WriteLine(const std::string& section, const std::string& key, const std::string& value) {
    // A line break would split the value into lines the reader parses separately.
    if (value.find_first_of("\r\n") != std::string::npos)
        throw Exception("The value of \"" + key + "\" in section \"" + section + "\" of " + FFileName +
                        " holds a line break.");
    std::string line = key + "=" + value;
    long found = FindKey(section, key);
    // An existing key is replaced in place, keeping its position.
    if (found >= 0) {
        FLines[found] = line;
    } else {
        // After the last non-blank line of the first block of the section, so
        // the blank line that separates sections stays where it is.
        long insertAt = -1;
        bool inSection = false;
        std::string name;
        for (size_t i = 0; i < FLines.size(); ++i) {
            if (SectionName(FLines[i], name)) {
                if (inSection) break;
                inSection = SameText(name, section);
                if (inSection) insertAt = static_cast<long>(i) + 1;
                continue;
            }
            if (inSection && !Trim(FLines[i]).empty()) insertAt = static_cast<long>(i) + 1;
        }
        if (insertAt >= 0) {
            FLines.insert(FLines.begin() + insertAt, line);
        } else {
            // A missing section is appended, after one blank line when the file does not already
            // end in one.
            if (!FLines.empty() && !Trim(FLines.back()).empty()) FLines.push_back("");
            FLines.push_back("[" + section + "]");
            FLines.push_back(line);
        }
    }
    Save();
}

// The flag makes every later Save create its file with mode 0600. An existing file is changed at
// once.
void TMyIniFile::RestrictToOwner() {
    FOwnerOnly = true;
    std::error_code ec;
    if (std::filesystem::exists(FFileName, ec) && ::chmod(FFileName.c_str(), 0600) != 0)
        throw EPlatformError("Cannot protect " + FFileName + ": " + ErrorText(errno));
}

void TMyIniFile::Save() const {
    std::string text;
    for (const std::string& line : FLines)
        text += line + "\r\n";
    // The new content goes to a temporary file beside the old one, which
    // then replaces it: a failed write never leaves half a session file.
    // A file holding a password is never readable by others, not even for a
    // moment: the temporary file is created with the right mode.
    struct stat old {};
    bool exists = ::stat(FFileName.c_str(), &old) == 0;
    std::string temp = FFileName + ".~" + std::to_string(::getpid());
    // The process id in the temporary name keeps two processes that save the same file apart.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, FOwnerOnly ? 0600 : 0666);
    if (fd < 0) throw EPlatformError("Cannot write " + FFileName + ": " + ErrorText(errno));
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        throw EPlatformError("Cannot write " + FFileName + ": " + ErrorText(err));
    };
    if (FOwnerOnly)
        ::fchmod(fd, 0600);
    else if (exists)
        ::fchmod(fd, old.st_mode & 07777);
    size_t done = 0;
    // write may store fewer bytes than asked or be interrupted. The loop resumes after the bytes
    // already written and retries on EINTR.
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        done += static_cast<size_t>(n);
    }
    // The data is flushed to disk before the rename, so the replaced file is never swapped for one
    // whose content is not yet stored.
    if (::fsync(fd) != 0) fail(errno);
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        throw EPlatformError("Cannot write " + FFileName + ": " + ErrorText(err));
    }
    // rename replaces the old file in one step; on failure the temporary file is removed and the
    // old one is left as it was.
    if (::rename(temp.c_str(), FFileName.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        throw EPlatformError("Cannot write " + FFileName + ": " + ErrorText(err));
    }
}

} // namespace velmora
