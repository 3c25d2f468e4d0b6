/*
 * Derives readable class names from RTTI by demangling the type name and dropping its namespace
 * qualifiers.
 */
#include "core/Object.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace velmora {

std::string TypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // Drop namespaces ("velmora::TFoo" -> "TFoo") but keep template arguments whole.
    auto angle = name.find('<');
    // The search for "::" runs backwards from the first '<', or over the whole name when there is
    // none, so "velmora::TBox<velmora::TItem>" becomes "TBox<velmora::TItem>".
    auto colon = name.rfind("::", angle);
    if (colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

std::string TObject::ClassName() const {
    return TypeName(typeid(*this));
}

} // namespace velmora
