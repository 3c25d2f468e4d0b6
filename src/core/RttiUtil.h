#pragma once
#include "core/Object.h"
#include "platform/Exception.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace velmora {

// Construction arguments for classes created by name. Most classes take none;
// the few that need their item type, set type or a related object read them
// from here (see the factories).
struct TClassArgs {
    std::string ItemType;
    std::string SetType;
    std::map<std::string, std::string> Values; // further named texts
    TObject* Subject = nullptr;                // not owned
    TObject* Subject2 = nullptr;               // not owned
    const TObject* Setting = nullptr;          // not owned
    TComponent* Owner = nullptr;               // not owned

    std::string Value(const std::string& name) const {
        auto it = Values.find(name);
        return it == Values.end() ? std::string() : it->second;
    }
};

// The process-wide class registry: qualified name ("UDBFDBHelper.TDBFDBHelper")
// to constructor. Registration is explicit, from the ...ClassInit functions
// called at program entry and by the test main functions.
class TRttiUtil {
public:
    using TConstructor = std::function<std::unique_ptr<TObject>(const TClassArgs&)>;

    static void RegisterConstructor(const std::string& qualifiedName, TConstructor ctor);
    // Registers T under its qualified name. T needs a constructor taking
    // (const TClassArgs&), (TComponent* owner) or no argument.
    template <class T> static void RegisterType(const std::string& qualifiedName) {
        RegisterConstructor(qualifiedName, [](const TClassArgs& args) -> std::unique_ptr<TObject> {
            if constexpr (std::is_constructible_v<T, const TClassArgs&>)
                return std::make_unique<T>(args);
            else if constexpr (std::is_constructible_v<T, TComponent*> && std::is_base_of_v<TComponent, T>)
                return std::make_unique<T>(args.Owner);
            else
                return std::make_unique<T>();
        });
    }
    static bool IsRegistered(const std::string& qualifiedName);
    static void Unregister(const std::string& qualifiedName);
    static std::vector<std::string> RegisteredNames();

    // Unknown names log at error level and raise "Can not find class type: " + name.
    static std::unique_ptr<TObject> CreateObject(const std::string& qualifiedName,
                                                 const TClassArgs& args = {});
    static std::unique_ptr<TComponent> CreateComponent(const std::string& qualifiedName, TComponent* owner);

    // Raises "Cast Error: TObject to <T>, Real type: <class>" when `obj` is not
    // a T; a null object passes as null.
    template <class T> static T* Cast(TObject* obj) { return CastFrom<T>(obj, "TObject"); }
    template <class T> static T* Cast(TComponent* obj) { return CastFrom<T>(obj, "TComponent"); }

    // CreateObject followed by Cast; on a failed cast nothing survives.
    template <class T>
    static std::unique_ptr<T> CreateAs(const std::string& qualifiedName, const TClassArgs& args = {}) {
        std::unique_ptr<TObject> obj = CreateObject(qualifiedName, args);
        T* typed = Cast<T>(obj.get());
        obj.release();
        return std::unique_ptr<T>(typed);
    }

private:
    template <class T> static T* CastFrom(TObject* obj, const char* declared) {
        if (!obj) return nullptr;
        if (T* t = dynamic_cast<T*>(obj)) return t;
        throw Exception(std::string("Cast Error: ") + declared + " to " + TypeName<T>() +
                        ", Real type: " + obj->ClassName());
    }
};

} // namespace velmora
