/*
 * Serves plug-ins through structs of function pointers: a plug-in gets the registry, looks up an
 * interface by GUID and calls through what it finds. The tables behind them are function-local
 * statics, each built on first use and shared by the whole process, with no lock of their own. A
 * VR device is kept only if its name is already in the enabled list, so SetEnabledVRDevices has to
 * run before devices register.
 */
#include "Runtime/GfxDevice/PluginInterfaces.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/PluginEvents.h"

#include <cstring>
#include <map>

namespace
{
std::map<PluginInterfaceGUID, void*>& Interfaces()
{
    static std::map<PluginInterfaceGUID, void*> interfaces;
    return interfaces;
}

void* GetPluginInterface(PluginInterfaceGUID guid)
{
    const auto it = Interfaces().find(guid);
    return it != Interfaces().end() ? it->second : nullptr;
}

// The first registration of a GUID stays.
void RegisterPluginInterface(PluginInterfaceGUID guid, void* pluginInterface)
{
    Interfaces().emplace(guid, pluginInterface);
}

int32_t GetPluginRenderer()
{
    return GetPluginRendererCode();
}

void RegisterPluginDeviceEventCallback(PluginDeviceEventCallback callback)
{
    GetGlobalCallbacks().pluginDeviceEvent.Register(callback);
}

void UnregisterPluginDeviceEventCallback(PluginDeviceEventCallback callback)
{
    GetGlobalCallbacks().pluginDeviceEvent.Unregister(callback);
}

std::vector<std::string>& EnabledVRDevices()
{
    static std::vector<std::string> names;
    return names;
}

std::vector<std::vector<uint8_t>>& VRDevices()
{
    static std::vector<std::vector<uint8_t>> devices;
    return devices;
}

std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

std::string DescriptionName(const void* description)
{
    const char* text = static_cast<const char*>(description);
    // The length is bounded because a name may fill the whole description without a terminating
    // zero.
    return std::string(text, strnlen(text, kVRDeviceDescriptionSize));
}

void RegisterVRDevice(const void* description)
{
    if (description == nullptr)
        return;
    const std::string name = LowerAscii(DescriptionName(description));
    bool enabled = false;
    // Names match regardless of ASCII case. With an empty list no device is enabled, and the
    // registration is dropped silently.
    for (const std::string& enabledName : EnabledVRDevices())
        enabled = enabled || LowerAscii(enabledName) == name;
    if (!enabled)
        return;
    std::vector<std::vector<uint8_t>>& devices = VRDevices();
    // A device registering again replaces its earlier description and moves to the end of the
    // list. One match is enough, since this step keeps names unique, and the loop must stop there
    // because erase invalidates the iterator.
    for (auto it = devices.begin(); it != devices.end(); ++it)
        if (LowerAscii(DescriptionName(it->data())) == name)
        {
            devices.erase(it);
            break;
        }
    const auto* bytes = static_cast<const uint8_t*>(description);
    // The bytes are copied, so the caller may free its description afterwards, but all 304 of them
    // must be readable.
    devices.emplace_back(bytes, bytes + kVRDeviceDescriptionSize);
}

// No VR device interface exists in this system; there is nothing to call.
int32_t ForwardVRDeviceCall(int32_t, void*)
{
    return 0;
}

PluginInterfaceRegistry gRegistry{&GetPluginInterface, &RegisterPluginInterface};
PluginGraphicsInterface gGraphicsInterface{&GetPluginRenderer, &RegisterPluginDeviceEventCallback,
                                           &UnregisterPluginDeviceEventCallback};
PluginVRInterface gVRInterface{&RegisterVRDevice, &ForwardVRDeviceCall};

// Both interfaces are in the registry before anything asks for them.
struct RegisterBuiltinInterfaces
{
    RegisterBuiltinInterfaces()
    {
        RegisterPluginInterface(kPluginGraphicsInterfaceGUID, &gGraphicsInterface);
        RegisterPluginInterface(kPluginVRInterfaceGUID, &gVRInterface);
    }
};
} // namespace

PluginInterfaceRegistry* GetPluginInterfaceRegistry()
{
    // Runs once, on the first call. The registry pointer is handed out only after that, so the
    // built-in interfaces hold their GUIDs before a plug-in can register the same ones.
    static RegisterBuiltinInterfaces registration;
    return &gRegistry;
}

void SetEnabledVRDevices(const std::vector<std::string>& names)
{
    // Replaces the whole list; devices registered earlier are not checked again.
    EnabledVRDevices() = names;
}

const std::vector<std::vector<uint8_t>>& GetRegisteredVRDevices()
{
    return VRDevices();
}
