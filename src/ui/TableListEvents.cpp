/*
 * One shared signal source, a function-local static made on first use, plus a check of a
 * statement's first keyword.
 */
#include "ui/TableListEvents.h"

#include "core/TextUtils.h"

#include <cctype>

namespace velmora {

TTableListEvents& TTableListEvents::Instance() {
    static TTableListEvents events;
    return events;
}

bool TTableListEvents::ChangesTables(const std::string& statement) {
    // The first word after blanks and comments.
    size_t i = 0;
    while (i < statement.size()) {
        if (std::isspace(static_cast<unsigned char>(statement[i]))) {
            ++i;
        } else if (statement.compare(i, 2, "--") == 0) {
            size_t end = statement.find('\n', i);
            i = end == std::string::npos ? statement.size() : end + 1;
        } else if (statement.compare(i, 2, "/*") == 0) {
            size_t end = statement.find("*/", i + 2);
            i = end == std::string::npos ? statement.size() : end + 2;
        } else {
            break;
        }
    }
    size_t end = i;
    while (end < statement.size() && std::isalpha(static_cast<unsigned char>(statement[end])))
        ++end;
    std::string word = UpperCase(statement.substr(i, end - i));
    return word == "CREATE" || word == "DROP" || word == "ALTER";
}

} // namespace velmora
