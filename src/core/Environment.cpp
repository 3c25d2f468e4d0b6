/*
 * Gives the rest of the program plain functions for folders, version texts, system facts, a
 * registry value, shell commands, text files and the screen scale, mostly by passing the call to
 * the platform layer. Its only shared state is the screen-scale source, which the user interface
 * sets through SetScreenScaleSource and GetScreenScale reads.
 */
#include "core/Environment.h"

#include "platform/ConsoleCommand.h"
#include "platform/Folders.h"
#include "platform/PortCheck.h"
#include "platform/RegistryStore.h"
#include "platform/SystemInfo.h"
#include "platform/TextFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace velmora {

namespace {

// Empty until SetScreenScaleSource is called; GetScreenScale returns 1.0 while it is empty.
std::function<double()>& ScreenScaleSource() {
    static std::function<double()> source;
    return source;
}

// Our binaries carry the build's version; other files have no version block.
bool Readable(const std::string& file, int* error) {
    std::ifstream in(file, std::ios::binary);
    if (in) return true;
    *error = errno ? errno : ENOENT;
    return false;
}

} // namespace

std::string GetAppDataFolder(const std::string& name) {
    return AppDataFolder(name);
}

std::string GetExceptionLogPath(const std::string& name) {
    return GetAppDataFolder(name) + "exception.log";
}

std::string GetMyDocumentsFolder() {
    return DocumentsFolder();
}

std::string GetFileVersionText(const std::string& file) {
    int error = 0;
    char buf[128];
    if (!Readable(file, &error)) {
        std::snprintf(buf, sizeof buf, "GetFileVersionInfo failed: (%d) %s", error, std::strerror(error));
        return buf;
    }
    // The numbers come from ProgramVersionNumbers, once the file has opened.
    auto v = ProgramVersionNumbers();
    std::snprintf(buf, sizeof buf, "v%d.%d.%d build %d", v.Major, v.Minor, v.Release, v.Build);
    return buf;
}

std::string GetFileVersionString(const std::string& file) {
    int error = 0;
    // Returns "x.x.x.x" when the file cannot be opened.
    return Readable(file, &error) ? ProgramVersionString() : "x.x.x.x";
}

std::string GetFileVersionMajorMinor(const std::string& file) {
    std::string v = GetFileVersionString(file);
    auto first = v.find('.');
    // Cuts at the second dot: "x.x.x.x" gives "x.x". With no dot, npos + 1 wraps to 0, the second
    // search also fails, and the whole text comes back.
    return v.substr(0, v.find('.', first + 1));
}

std::string GetFileVersionMajor(const std::string& file) {
    std::string v = GetFileVersionString(file);
    return v.substr(0, v.find('.'));
}

std::string GetProgramVersion() {
    std::string exe = ExecutablePath();
    return GetFileVersionString(exe) + " (" + GetExeBitness(exe) + ")";
}

std::string GetOperatingSystemDescription() {
    return OperatingSystemDescription();
}

bool IsWindows64() {
    // Only tests whether the description text contains "64".
    return GetOperatingSystemDescription().find("64") != std::string::npos;
}

std::string GetWindowsBitness() {
    return IsWindows64() ? "x64" : "x86";
}

std::string GetExeBitness(const std::string& file) {
    return IsElf64(file) ? "x64" : "x86";
}

std::string ExecutableName() {
    return FileNameWithoutExt(ExecutablePath());
}

std::string GetOfficeAppPath(const std::string& valueName) {
    TRegistryStore store;
    std::string key = "Software\\Corvanta\\" + ExecutableName();
    if (auto v = store.ReadString(key, valueName)) return *v;
    // A missing value is written as empty, so later reads find it and return the same empty text.
    store.WriteString(key, valueName, "");
    return {};
}

std::string RunConsoleCommand(const std::string& command, const std::string& folder) {
    return RunShellCommand(command, folder);
}

bool IsPortListening(int port) {
    return IsTcpPortListening(port);
}

double GetScreenScale() {
    return ScreenScaleSource() ? ScreenScaleSource()() : 1.0;
}

void SetScreenScaleSource(std::function<double()> source) {
    ScreenScaleSource() = std::move(source);
}

std::string GetSystemLanguageName() {
    return SystemLanguageName();
}

std::string GetSystemDecimalSeparator() {
    return std::string(1, SystemDecimalSeparator());
}

void WriteTextFile(const std::string& text, const std::string& file) {
    // An empty path writes nothing.
    if (file.empty()) return;
    WriteFileUtf8(file, text + "\n");
}

std::string TryWriteTextFile(const std::string& text, const std::string& file) {
    // An empty result means success; otherwise it holds the exception's message.
    try {
        WriteTextFile(text, file);
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::string ReadTextFile(const std::string& file) {
    return ReadTextFileUtf8(file);
}

std::string FileNameWithoutExt(const std::string& path) {
    std::string name = path;
    auto slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    auto dot = name.rfind('.');
    // The dot > 0 test keeps a name that starts with a dot, such as ".profile", whole; "tool.exe"
    // gives "tool".
    if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    return name;
}

} // namespace velmora
