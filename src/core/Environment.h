#pragma once
#include <functional>
#include <string>

namespace velmora {

// Environment functions shared by start-up, problem reports and the
// database layer, mapped onto the platform layer.

// The per-user data folder `name`, created when missing, with a trailing "/".
// Raises "Cannot create \"<path>\"".
std::string GetAppDataFolder(const std::string& name);
std::string GetExceptionLogPath(const std::string& name);
std::string GetMyDocumentsFolder();
// "v%d.%d.%d build %d" of the build that made `file` (all of this program's
// binaries carry the build's version); for a file that cannot be read,
// "GetFileVersionInfo failed: (%d) %s" with the system error.
std::string GetFileVersionText(const std::string& file);
// "major.minor.release.build", or "x.x.x.x" when `file` cannot be read.
std::string GetFileVersionString(const std::string& file);
std::string GetFileVersionMajorMinor(const std::string& file);
std::string GetFileVersionMajor(const std::string& file);
// Version of the running executable followed by its bitness, e.g. "0.1.0.0 (x64)".
std::string GetProgramVersion();
bool IsWindows64();
std::string GetWindowsBitness();
// "x64" for a 64-bit executable, otherwise "x86" (also for a missing file).
std::string GetExeBitness(const std::string& file);
// Value "AccessPath"/"ExcelPath" under "Software\Corvanta\<executable name>";
// created empty when missing.
std::string GetOfficeAppPath(const std::string& valueName);
// Runs the command with /bin/sh -c in `folder` and returns its output.
std::string RunConsoleCommand(const std::string& command, const std::string& folder);
bool IsPortListening(int port);
// Screen pixels per inch / 96; 1 without a display (the interface installs
// the real source).
double GetScreenScale();
void SetScreenScaleSource(std::function<double()> source);
std::string GetSystemLanguageName();
std::string GetSystemDecimalSeparator();
// Replaces the file's content by `text` and a line break; nothing for "".
void WriteTextFile(const std::string& text, const std::string& file);
// As WriteTextFile; returns the failure's message, "" on success.
std::string TryWriteTextFile(const std::string& text, const std::string& file);
std::string ReadTextFile(const std::string& file);
std::string FileNameWithoutExt(const std::string& path);
// The running executable's file name without extension ("velmora").
std::string ExecutableName();
std::string GetOperatingSystemDescription();

} // namespace velmora
