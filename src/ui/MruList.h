// A most-recently-used list of file names kept in the settings store under
// one key: values "0", "1", ... with the most recent first, at most 10.
//
//   TMruList("Software\\Corvanta\\Velmora\\SqlFileList").Add("/tmp/a.sql");
#pragma once
#include <string>
#include <vector>

namespace velmora {

class TMruList {
public:
    static constexpr size_t MaxItems = 10;
    explicit TMruList(std::string key) : FKey(std::move(key)) {}
    std::vector<std::string> Items() const;
    // Puts the file first (moving it when it is listed already).
    void Add(const std::string& file);

private:
    std::string FKey;
};

} // namespace velmora
