// DEFINE lines of an SQL text: "DEFINE name=value ..." defines values that
// "&&name" elsewhere in the text stands for. The DEFINE lines stay in the text.
//
//   TDefinedValuesParser p;
//   std::string sql = p.Substitute("DEFINE tab = orders\nselect * from &&tab");
//   // sql == "DEFINE tab = orders\nselect * from orders"
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace velmora {

class TDefinedValuesParser {
public:
    // Collects the definitions of `text`, then replaces "&&name" of every
    // defined name (case-sensitive); undefined names stay as written.
    std::string Substitute(const std::string& text);
    // name=value pairs found by the last Substitute, in order.
    const std::vector<std::pair<std::string, std::string>>& DefinedValues() const { return FValues; }

    // The words of a DEFINE line as a command line splits them.
    static std::vector<std::string> SplitWords(const std::string& line);

private:
    void CollectDefinitions(const std::string& text);
    std::vector<std::pair<std::string, std::string>> FValues;
};

} // namespace velmora
