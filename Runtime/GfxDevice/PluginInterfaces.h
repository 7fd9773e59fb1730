#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The registry through which native plug-ins reach the engine: interfaces keyed
// by 128-bit GUIDs, the graphics interface (renderer query and device event
// callbacks) and the VR device registration interface.

struct PluginInterfaceGUID
{
    uint64_t high = 0;
    uint64_t low = 0;
    bool operator<(const PluginInterfaceGUID& other) const
    {
        return high != other.high ? high < other.high : low < other.low;
    }
    bool operator==(const PluginInterfaceGUID&) const = default;
};

struct PluginInterfaceRegistry
{
    void* (*GetInterface)(PluginInterfaceGUID guid);
    void (*RegisterInterface)(PluginInterfaceGUID guid, void* pluginInterface);
};

using PluginDeviceEventCallback = void (*)(int32_t eventType);

struct PluginGraphicsInterface
{
    int32_t (*GetRenderer)();
    void (*RegisterDeviceEventCallback)(PluginDeviceEventCallback callback);
    void (*UnregisterDeviceEventCallback)(PluginDeviceEventCallback callback);
};
inline constexpr PluginInterfaceGUID kPluginGraphicsInterfaceGUID{0x7CBA0A9CA4DDB544ull, 0x8C5AD4926EB17B11ull};

constexpr size_t kVRDeviceDescriptionSize = 304;
struct PluginVRInterface
{
    void (*RegisterVRDevice)(const void* description);
    int32_t (*ForwardVRDeviceCall)(int32_t call, void* data);
};
inline constexpr PluginInterfaceGUID kPluginVRInterfaceGUID{0x3C1FEEFF22F14E65ull, 0x80CCBA4F19682DF3ull};

PluginInterfaceRegistry* GetPluginInterfaceRegistry();

// The VR device names the build enables (the player passes its build settings).
void SetEnabledVRDevices(const std::vector<std::string>& names);
// The registered VR device descriptions, 304 bytes each.
const std::vector<std::vector<uint8_t>>& GetRegisteredVRDevices();
