/*
 * Caches the configured default column type under a lock: the first call reads config.ini, and
 * later calls reuse that value until a reload clears it.
 */
#include "db/DefaultFieldType.h"

#include "platform/ConfigIni.h"

#include <mutex>
#include <optional>

namespace velmora {

namespace {

std::mutex GLock;
std::optional<std::string> GDefaultFieldType;

} // namespace

std::string ConfiguredDefaultFieldType() {
    std::lock_guard<std::mutex> lock(GLock);
    if (!GDefaultFieldType) GDefaultFieldType = ConfigIniValue("DBImport", "DefaultFieldType");
    return *GDefaultFieldType;
}

void ReloadConfiguredDefaultFieldType() {
    std::lock_guard<std::mutex> lock(GLock);
    GDefaultFieldType.reset();
}

} // namespace velmora
