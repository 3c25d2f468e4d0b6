/*
 * Collects per-item results and error lines during a command-line run and turns them into one JSON
 * document. Session runs reach the object through the pointer set by SetActive. AddSession tags
 * each item with the session's ConvertType and LoadType read from its [Load] section. Text builds
 * the document, taking the overall status from the interrupt signal and the exit code, and Write
 * puts it in a temporary file, syncs it and renames it over the target.
 */
#include "cmdline/RunReport.h"

#include "core/TextUtils.h"
#include "engine/ConvertStatus.h"
#include "engine/RunInterrupt.h"
#include "platform/Exception.h"
#include "session/DataConvertModel.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace velmora {

namespace {

// Not owned here: Active returns whatever SetActive last stored, nullptr until then.
TRunReport* gActive = nullptr;

std::string NowIso() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[40];
    // %z gives the offset from UTC as +hhmm, without a colon.
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S%z", &tm);
    return buf;
}

// "Warning: field F: 12 values were cut to 10 characters" -> field, count, text.
nlohmann::json WarningJson(const std::string& line) {
    nlohmann::json w = {{"text", line}, {"field", nullptr}, {"count", nullptr}};
    const std::string head = "Warning: field ";
    // Any other line keeps field and count null and only its text.
    if (line.rfind(head, 0) != 0) return w;
    // The field name ends at the first ": " after the prefix, so a name holding ": " is cut there.
    size_t colon = line.find(": ", head.size());
    if (colon == std::string::npos) return w;
    w["field"] = line.substr(head.size(), colon - head.size());
    try {
        // stoll reads the leading number: "12 values were cut" gives 12, and text without a
        // leading number raises and leaves count null.
        w["count"] = std::stoll(line.substr(colon + 2));
    } catch (const std::exception&) {
        // No count in this line: left null.
    }
    return w;
}

// Session files keep a number (0 to 3) except table-set ones, which keep the text.
std::string LoadTypeName(const std::string& value) {
    static const char* const kNames[] = {"Append", "Replace", "Update", "Upsert"};
    // Example: "2" becomes "Update", while "Upsert" or an empty value passes through unchanged.
    if (value.size() == 1 && value[0] >= '0' && value[0] <= '3') return kNames[value[0] - '0'];
    return value;
}

nlohmann::json VerificationJson(const std::optional<TVerifyResult>& v) {
    if (!v) return nullptr;
    nlohmann::json differences = nlohmann::json::array();
    for (const TVerifyDifference& d : v->Differences) {
        auto text = [](const std::string& s, bool present) {
            return present ? nlohmann::json(s) : nlohmann::json();
        };
        // Only a difference without a note can show a destination value.
        const bool value = d.Note.empty();
        // A row of 0 or less means the difference concerns no row, so row, source and destination
        // are null; an empty field also nulls field and source.
        differences.push_back({{"row", d.Row > 0 ? nlohmann::json(d.Row) : nlohmann::json()},
                               {"field", text(d.Field, !d.Field.empty())},
                               {"source", text(d.Source, d.Row > 0 && !d.Field.empty())},
                               {"destination", text(d.Dest, value && !d.DestNull && d.Row > 0)},
                               {"text", TVerifyResult::DifferenceLine(d)}});
    }
    return {{"status", v->StatusText()},  {"rows", v->Rows},   {"differing_rows", v->DifferentRows},
            {"differences", differences}, {"notes", v->Notes}, {"message", v->Message}};
}

} // namespace

// elapsed_ms in Text counts from this construction, not from the first session.
TRunReport::TRunReport() : FStartTick(TickCount()), FStarted(NowIso()) {}

TRunReport* TRunReport::Active() {
    return gActive;
}

void TRunReport::SetActive(TRunReport* report) {
    gActive = report;
}

void TRunReport::AddSession(const std::string& sessionFile, const std::vector<TItemResult>& items) {
    std::string kind, loadType;
    // A session file that cannot be read leaves kind and load type as empty strings.
    try {
        TSessionKeys keys(sessionFile, "Load");
        kind = keys.Read("ConvertType");
        loadType = LoadTypeName(keys.Read("LoadType"));
    } catch (const std::exception&) {
        // The items still count without their kind.
    }
    for (const TItemResult& r : items)
        FItems.push_back({r, sessionFile, kind, loadType});
}

void TRunReport::AddError(const std::string& line) {
    FErrors.push_back(line);
}

std::string TRunReport::Text(int exitCode) const {
    nlohmann::json items = nlohmann::json::array();
    for (const TItem& i : FItems) {
        nlohmann::json warnings = nlohmann::json::array();
        for (const std::string& w : i.Result.Warnings)
            warnings.push_back(WarningJson(w));
        // Adding 0.5 before the cast rounds ElapsedMs to the nearest millisecond, and an empty
        // bad-file name becomes null.
        items.push_back(
            {{"session", i.Session},
             {"source", i.Result.Source},
             {"destination", i.Result.Dest},
             {"kind", i.Kind},
             {"load_type", i.LoadType},
             {"status", i.Result.Status},
             {"rows_read", i.Result.RowsRead},
             {"rows_written", i.Result.RowsWritten},
             {"rows_failed", i.Result.RowsFailed},
             {"warnings", warnings},
             {"elapsed_ms", static_cast<long long>(i.Result.ElapsedMs + 0.5)},
             {"bad_file", i.Result.BadFile.empty() ? nlohmann::json() : nlohmann::json(i.Result.BadFile)},
             {"message", i.Result.Message},
             {"verification", VerificationJson(i.Result.Verification)}});
    }
    int signal = InterruptSignal();
    // A signal wins over the exit code: status is "Stopped" even when exitCode is 0.
    std::string status = signal != 0 ? "Stopped" : exitCode == 0 ? "Success" : "Failed";
    nlohmann::json doc = {{"status", status},
                          {"exit_code", exitCode},
                          {"signal", signal != 0 ? nlohmann::json(signal) : nlohmann::json()},
                          {"started", FStarted},
                          {"elapsed_ms", static_cast<long long>(TickCount() - FStartTick + 0.5)},
                          {"items", items},
                          {"errors", FErrors}};
    // Names from a legacy code page may hold bytes that are not UTF-8.
    return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

void TRunReport::Write(const std::string& fileName, int exitCode) const {
    std::string text = Text(exitCode);
    // The process id in the name keeps two runs writing the same report from sharing one temporary
    // file.
    std::string temp = fileName + ".tmp" + std::to_string(::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw Exception("Cannot write the report \"" + fileName + "\": " + std::strerror(errno));
    size_t done = 0;
    // Short writes are resumed and EINTR retried; a write of zero bytes ends the loop.
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // After an early stop, the write's errno is kept, or EIO when a zero-byte write left none.
    int err = done < text.size() ? (errno != 0 ? errno : EIO) : 0;
    // The data is synced before the rename, so the renamed file holds it whole.
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    ::close(fd);
    // rename replaces the target in one step, so a reader sees either the old report or the new
    // one.
    if (err == 0 && std::rename(temp.c_str(), fileName.c_str()) != 0) err = errno;
    // Every failure removes the temporary file and leaves any earlier report in place.
    if (err != 0) {
        ::unlink(temp.c_str());
        throw Exception("Cannot write the report \"" + fileName + "\": " + std::strerror(err));
    }
}

} // namespace velmora
