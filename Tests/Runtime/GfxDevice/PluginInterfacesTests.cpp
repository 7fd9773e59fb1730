/*
 * Checks what a native plug-in meets: interfaces found by GUID, the renderer reported after device
 * events, callbacks for those events, and VR device registration. The registry, the callback list
 * and the VR device settings outlive a single test, so tests either run in a separate process or
 * put back what they changed.
 */
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/PluginInterfaces.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/PluginEvents.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ProcessOfItsOwn.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
PluginGraphicsInterface* Graphics()
{
    // The registry hands out untyped pointers, so the GUID alone ties the result to this type.
    return static_cast<PluginGraphicsInterface*>(
        GetPluginInterfaceRegistry()->GetInterface(kPluginGraphicsInterfaceGUID));
}

// Global because the callback is a plain function with no context argument to carry a destination.
std::vector<int32_t> gEvents;
void RecordEvent(int32_t eventType)
{
    gEvents.push_back(eventType);
}

// In a process of its own: no device event has been sent before (a device's
// renderer stays after its shutdown, and other tests create devices).
TEST(PluginInterfaces, TheRendererIsNoneUntilADeviceIsCreated)
{
    ExpectZeroFromProcessOfItsOwn(
        []
        {
            // The return value names the step that failed: 1 before any event, 2 after the Metal
            // event. Zero is success.
            if (Graphics() == nullptr || Graphics()->GetRenderer() != 4)
                return 1;
            SendPluginDeviceEvent(nullptr, kGfxRendererMetal, 0);
            return Graphics()->GetRenderer() == 16 ? 0 : 2;
        });
}

TEST(PluginInterfaces, ARepeatedGUIDKeepsTheFirstInterface)
{
    int first = 0, second = 0;
    const PluginInterfaceGUID guid{1, 2};
    PluginInterfaceRegistry* registry = GetPluginInterfaceRegistry();
    registry->RegisterInterface(guid, &first);
    registry->RegisterInterface(guid, &second);
    EXPECT_EQ(registry->GetInterface(guid), &first);
    // The same two numbers swapped are a different GUID, so the order of the halves counts.
    EXPECT_EQ(registry->GetInterface(PluginInterfaceGUID{2, 1}), nullptr);
    EXPECT_NE(registry->GetInterface(kPluginVRInterfaceGUID), nullptr);
}

TEST(PluginInterfaces, DeviceEventCallbacksAreCalledAndTheSixtyFifthIsRefused)
{
    FixedCallbackList<int32_t>& list = GetGlobalCallbacks().pluginDeviceEvent;
    // Other callbacks may already be registered, so the checks compare with this count instead of
    // zero.
    const uint32_t before = list.GetCount();
    Graphics()->RegisterDeviceEventCallback(&RecordEvent);
    SendPluginDeviceEvent(nullptr, kGfxRendererOpenGLES3x, 1);
    EXPECT_EQ(gEvents, (std::vector<int32_t>{1}));
    Graphics()->UnregisterDeviceEventCallback(&RecordEvent);
    Graphics()->UnregisterDeviceEventCallback(&RecordEvent); // absent: nothing changes
    EXPECT_EQ(list.GetCount(), before);

    LogCapture log;
    // The list accepts the same function repeatedly; the loop relies on that to reach the limit.
    while (list.GetCount() < FixedCallbackList<int32_t>::kMaxCallback)
        Graphics()->RegisterDeviceEventCallback(&RecordEvent);
    EXPECT_EQ(log.Count(), 0u);
    Graphics()->RegisterDeviceEventCallback(&RecordEvent);
    EXPECT_EQ(log.CountContaining("Callback registration failed. Increase kMaxCallback."), 1u);
    EXPECT_EQ(list.GetCount(), FixedCallbackList<int32_t>::kMaxCallback);
    // The list is shared by the whole process, so its free places are given back for later tests.
    while (list.GetCount() > before)
        Graphics()->UnregisterDeviceEventCallback(&RecordEvent);
}

TEST(PluginInterfaces, VRDevicesRegisterOnlyWhenEnabledAndReplaceTheirName)
{
    auto* vr = static_cast<PluginVRInterface*>(GetPluginInterfaceRegistry()->GetInterface(kPluginVRInterfaceGUID));
    ASSERT_NE(vr, nullptr);
    SetEnabledVRDevices({"Headset"});
    uint8_t description[kVRDeviceDescriptionSize] = {};
    std::strcpy(reinterpret_cast<char*>(description), "other");
    vr->RegisterVRDevice(description);
    EXPECT_TRUE(GetRegisteredVRDevices().empty());

    // The enabled name is "Headset", so this match ignores case.
    std::strcpy(reinterpret_cast<char*>(description), "headset");
    // Byte 100 lies behind the name and marks which of the two registrations was kept; the later
    // one must win.
    description[100] = 1;
    vr->RegisterVRDevice(description);
    description[100] = 2;
    vr->RegisterVRDevice(description);
    ASSERT_EQ(GetRegisteredVRDevices().size(), 1u);
    EXPECT_EQ(GetRegisteredVRDevices()[0][100], 2);
    EXPECT_EQ(vr->ForwardVRDeviceCall(9, nullptr), 0) << "no VR device interface exists to call";
    SetEnabledVRDevices({});
}
} // namespace
