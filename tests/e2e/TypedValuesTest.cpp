// Numbers that leave the source as numbers are bound without a second
// parse of their text; everything else takes the text road. Both roads must
// write the same bytes: every table of the edge-value files, in every
// flavour, converted once each way (VELMORA_VALUES_AS_TEXT=1 forces text),
// gives identical files and the same log lines, warnings and their counts
// included.
#include "ConvertRunSupport.h"

#include <filesystem>
#include <map>
#include <regex>

using namespace velmora;
using namespace velmora::test;

namespace {

const char* const kFlavours[] = {"dBaseIII", "dBaseIV",      "dBaseV",  "dBaseVII",
                                 "FoxPro2",  "VisualFoxPro", "HiPerSix"};

// File name -> bytes of every file below the folder.
std::map<std::string, std::string> FilesOf(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), folder).string()] =
                ReadFileBytes(entry.path().string());
    return files;
}

// The log's lines without their times, elapsed times and the run's folder.
std::vector<std::string> LogLines(const TConvertRun& r) {
    std::vector<std::string> lines;
    static const std::regex stamp(R"(^\[[^\]]*\] )"), elapsed(R"(Elapsed: \S+)");
    for (size_t at = 0, end; at < r.Log.size(); at = end + 2) {
        end = r.Log.find("\r\n[", at);
        if (end == std::string::npos) end = r.Log.size();
        std::string line = std::regex_replace(r.Log.substr(at, end - at), stamp, "");
        line = std::regex_replace(line, elapsed, "Elapsed");
        for (size_t p; (p = line.find(r.Root)) != std::string::npos;)
            line.replace(p, r.Root.size(), "%ROOT%");
        if (line.find("run.ula") == std::string::npos) lines.push_back(line);
    }
    return lines;
}

TEST(TypedValues, BothRoadsWriteTheSameFiles) {
    VELMORA_REQUIRE_FIXTURES();
    const std::string sample =
        std::filesystem::relative(SourceDir() + "/examples/sample.accdb", FixturesDir() + "/access").string();
    for (const std::string& file :
         {sample, std::string("generated/types.mdb"), std::string("generated/types_v2016.accdb"),
          std::string("real/calcFieldTestV2010.accdb")})
        for (const char* flavour : kFlavours) {
            SCOPED_TRACE(file + " into " + flavour);
            TConvertRun typed, text;
            text.Env = "VELMORA_VALUES_AS_TEXT=1 ";
            int status = typed.Run("tables='*'", file, flavour);
            EXPECT_EQ(text.Run("tables='*'", file, flavour), status) << text.Log;
            auto files = FilesOf(typed.Dbf());
            EXPECT_FALSE(files.empty()) << typed.Log;
            EXPECT_TRUE(files == FilesOf(text.Dbf()));
            EXPECT_EQ(LogLines(typed), LogLines(text));
        }
}

} // namespace
