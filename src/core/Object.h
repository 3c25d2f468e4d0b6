#pragma once
#include <string>
#include <typeinfo>

namespace velmora {

// Root of the classes that are created by name through TRttiUtil.
class TObject {
public:
    virtual ~TObject() = default;
    // The class name without namespace, e.g. "TDBFDBHelper".
    std::string ClassName() const;
};

// A TObject with an owner (forms and other components).
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner = nullptr) : FOwner(owner) {}
    TComponent* Owner() const { return FOwner; }

private:
    TComponent* FOwner;
};

// Class name of a C++ type without namespace.
std::string TypeName(const std::type_info& type);

template <class T> std::string TypeName() {
    return TypeName(typeid(T));
}

} // namespace velmora
