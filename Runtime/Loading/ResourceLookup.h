#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Object;

// The project's resources as RovedEngine.Resources sees them. The module that
// owns the resource tables installs the lookups when its classes register;
// without them nothing is found.
struct ResourceLookup
{
    // The instance IDs stored under the path (ASCII letters lowered by the
    // lookup), in stored order.
    void (*findResources)(const std::string& path, std::vector<int32_t>& instanceIDs) = nullptr;
    // Loads what the asset needs with it.
    void (*preloadDependencies)(int32_t instanceID) = nullptr;
    // The built-in resource of exactly that class and name, or null.
    Object* (*getBuiltinResource)(int32_t classID, const char* name) = nullptr;
};

void SetResourceLookup(const ResourceLookup& lookup);
