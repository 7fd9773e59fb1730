/*
 * Checks how graphics device events and audio effect queries reach native plug-ins. Tests add
 * entries to the global plug-in list, send events through SendPluginDeviceEvent, and compare the
 * calls recorded in gTrace with the expected sequence. The fixture empties the trace and the list
 * around each test, but listeners in the global callbacks are outside its care and must be
 * unregistered by the test that adds them.
 */
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Graphics/PluginEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// What the plug-ins and the device saw, in order.
std::vector<std::string> gTrace;

void Trace(const std::string& entry)
{
    gTrace.push_back(entry);
}

// Clears the plug-in list both before and after a test, so entries left by other code do not
// receive events here and entries with test callbacks do not outlive the test.
class PluginEventsTests : public testing::Test
{
protected:
    void SetUp() override
    {
        gTrace.clear();
        GetPluginCallbacksList().clear();
    }
    void TearDown() override { GetPluginCallbacksList().clear(); }

    // Appends an empty entry and returns a reference into the list. A later append may move the
    // storage, so use the reference at once and do not keep it.
    static PluginCallbacks& AddPlugin()
    {
        GetPluginCallbacksList().push_back(PluginCallbacks{});
        return GetPluginCallbacksList().back();
    }
};

void FirstDeviceEvent(void* device, int32_t rendererCode, int32_t eventType)
{
    // The pointer is written as a number so that a null device shows up as 0.
    Trace("first " + std::to_string(reinterpret_cast<uintptr_t>(device)) + " " + std::to_string(rendererCode) + " " +
          std::to_string(eventType));
}

void SecondDeviceEvent(void*, int32_t, int32_t eventType)
{
    Trace("second " + std::to_string(eventType));
}

void ListDeviceEvent(int32_t eventType)
{
    Trace("list " + std::to_string(eventType));
}

// For one event the global listeners run first, then the plug-ins in the order they were added.
// The middle entry has no callback and must be skipped without ending the walk.
TEST_F(PluginEventsTests, DeviceEventsReachTheListThenEveryPluginInOrder)
{
    AddPlugin().deviceEventCallback = &FirstDeviceEvent;
    AddPlugin(); // offers nothing
    AddPlugin().deviceEventCallback = &SecondDeviceEvent;
    GetGlobalCallbacks().pluginDeviceEvent.Register(&ListDeviceEvent);

    int device = 0;
    SendPluginDeviceEvent(&device, kGfxRendererMetal, kPluginDeviceEventInitialize);
    SendPluginDeviceEvent(nullptr, kGfxRendererMetal, kPluginDeviceEventShutdown);
    // The fixture does not clear the global callbacks, so without this line ListDeviceEvent would
    // add entries to the traces of later tests.
    GetGlobalCallbacks().pluginDeviceEvent.Unregister(&ListDeviceEvent);

    const std::string devicePointer = std::to_string(reinterpret_cast<uintptr_t>(&device));
    // Three entries per event. Metal is renderer code 16, initialize is 0 and shutdown is 1, so
    // shutdown with a null device reads "first 0 16 1".
    const std::vector<std::string> expected = {
        "list 0", "first " + devicePointer + " 16 0", "second 0", "list 1", "first 0 16 1", "second 1",
    };
    EXPECT_EQ(gTrace, expected);
}

// The stored code follows initialize events, even with no plug-in registered to hear them.
TEST_F(PluginEventsTests, OnlyACreatedDeviceChangesTheRendererCode)
{
    SendPluginDeviceEvent(nullptr, kGfxRendererOpenGLES3x, kPluginDeviceEventInitialize);
    EXPECT_EQ(GetPluginRendererCode(), kGfxRendererOpenGLES3x);
    // Shutdown passes a code other than the stored one; with the same code a wrong update would go
    // unnoticed.
    SendPluginDeviceEvent(nullptr, kGfxRendererMetal, kPluginDeviceEventShutdown);
    EXPECT_EQ(GetPluginRendererCode(), kGfxRendererOpenGLES3x);
    SendPluginDeviceEvent(nullptr, kGfxRendererMetal, kPluginDeviceEventInitialize);
    EXPECT_EQ(GetPluginRendererCode(), kGfxRendererMetal);
}

void LateDeviceEvent(void*, int32_t, int32_t)
{
    Trace("late");
}

// Registers another plug-in while the walk runs; enough of them to move the array.
void RegisteringDeviceEvent(void*, int32_t, int32_t)
{
    Trace("registering");
    for (int i = 0; i < 64; ++i)
        GetPluginCallbacksList().push_back(PluginCallbacks{});
    // Only the last of the 64 new entries gets a callback, so "late" appears only if the walk goes
    // all the way to the new end of the list.
    GetPluginCallbacksList().back().deviceEventCallback = &LateDeviceEvent;
}

// The walk has to look up the size and the entry afresh at each step. A count taken at the start
// would stop after one plug-in, and a kept pointer could refer to storage that has since moved.
TEST_F(PluginEventsTests, PluginsAddedDuringADeviceEventAreCalledInTheSameWalk)
{
    AddPlugin().deviceEventCallback = &RegisteringDeviceEvent;
    SendPluginDeviceEvent(nullptr, kGfxRendererMetal, kPluginDeviceEventInitialize);
    EXPECT_EQ(gTrace, (std::vector<std::string>{"registering", "late"}));
}

// The entries stay null: the tests compare the address of the array and do not look at the
// definitions.
AudioEffectDefinition* gDefinitions[3];

// Returns the count and lends the array through the out parameter; the array remains owned by the
// plug-in side.
int32_t ThreeDefinitions(AudioEffectDefinition*** definitions)
{
    *definitions = gDefinitions;
    return 3;
}

TEST_F(PluginEventsTests, AudioEffectDefinitionsComeFromPluginsThatOfferThem)
{
    AddPlugin().getAudioEffectDefinitions = &ThreeDefinitions;
    AddPlugin();
    EXPECT_EQ(GetPluginCount(), 2);

    // A marker address that is compared but not dereferenced. It shows that the out parameter is
    // left alone when there is nothing to offer.
    auto* const untouched = reinterpret_cast<AudioEffectDefinition**>(uintptr_t(0x1234));
    struct Case
    {
        int32_t index;
        int32_t count;
        AudioEffectDefinition** definitions;
    };
    // Index 0 offers three definitions and index 1 has no callback. Index 2 equals the plug-in
    // count, so it is the first one past the end; it, -1 and 1000 must give 0 like a plug-in
    // without definitions.
    const Case cases[] = {
        {0, 3, gDefinitions}, {1, 0, untouched}, {2, 0, untouched}, {-1, 0, untouched}, {1000, 0, untouched},
    };
    for (const Case& test : cases)
    {
        AudioEffectDefinition** definitions = untouched;
        EXPECT_EQ(GetPluginAudioEffectDefinitions(test.index, &definitions), test.count) << "index " << test.index;
        EXPECT_EQ(definitions, test.definitions) << "index " << test.index;
    }
}
} // namespace
