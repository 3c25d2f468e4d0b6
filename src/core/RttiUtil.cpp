/*
 * Keeps the process-wide map from qualified class name to constructor and builds objects from it.
 * Every access to the map holds one mutex, but creation copies the constructor out under the lock
 * and calls it after the lock is released, so a constructor can itself create or register classes.
 * Unknown names are logged to the global logger and then raised as Exception.
 */
#include "core/RttiUtil.h"

#include "core/Log.h"

#include <map>
#include <mutex>

namespace velmora {

namespace {

std::map<std::string, TRttiUtil::TConstructor>& Registry() {
    static std::map<std::string, TRttiUtil::TConstructor> registry;
    return registry;
}

std::mutex& RegistryLock() {
    static std::mutex m;
    return m;
}

TRttiUtil::TConstructor Find(const std::string& name) {
    std::lock_guard lock(RegistryLock());
    auto it = Registry().find(name);
    // An empty std::function signals an unknown name to the callers.
    return it == Registry().end() ? TRttiUtil::TConstructor() : it->second;
}

[[noreturn]] void Unknown(const std::string& name) {
    std::string msg = "Can not find class type: " + name;
    TLog::Global().Error(msg);
    throw Exception(msg);
}

} // namespace

void TRttiUtil::RegisterConstructor(const std::string& qualifiedName, TConstructor ctor) {
    std::lock_guard lock(RegistryLock());
    // Registering a name a second time replaces its earlier constructor.
    Registry()[qualifiedName] = std::move(ctor);
}

bool TRttiUtil::IsRegistered(const std::string& qualifiedName) {
    std::lock_guard lock(RegistryLock());
    return Registry().count(qualifiedName) > 0;
}

void TRttiUtil::Unregister(const std::string& qualifiedName) {
    std::lock_guard lock(RegistryLock());
    Registry().erase(qualifiedName);
}

std::vector<std::string> TRttiUtil::RegisteredNames() {
    std::lock_guard lock(RegistryLock());
    std::vector<std::string> names;
    for (const auto& entry : Registry())
        names.push_back(entry.first);
    return names;
}

std::unique_ptr<TObject> TRttiUtil::CreateObject(const std::string& qualifiedName, const TClassArgs& args) {
    TConstructor ctor = Find(qualifiedName);
    if (!ctor) Unknown(qualifiedName);
    return ctor(args);
}

std::unique_ptr<TComponent> TRttiUtil::CreateComponent(const std::string& qualifiedName, TComponent* owner) {
    TConstructor ctor = Find(qualifiedName);
    if (!ctor) Unknown(qualifiedName);
    TClassArgs args;
    args.Owner = owner;
    std::unique_ptr<TObject> obj = ctor(args);
    TComponent* component = dynamic_cast<TComponent*>(obj.get());
    // When the cast fails, obj still owns the object and destroys it as the exception leaves.
    if (!component) throw Exception("Cast Error: TObject to TComponent, Real type: " + obj->ClassName());
    // Ownership passes from obj to the returned pointer; releasing first keeps the object from
    // being deleted twice.
    obj.release();
    return std::unique_ptr<TComponent>(component);
}

} // namespace velmora
