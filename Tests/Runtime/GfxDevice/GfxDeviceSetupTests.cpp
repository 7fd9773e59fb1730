/*
 * These tests drive device creation with two fake factories that log their arguments and hand out
 * recording devices. Command-line switches become a threading request, and ChooseGfxDeviceCreation
 * turns that request, the API number, the CPU count and interactivity into a renderer and flags.
 * InitializeGfxDevice then asks the real factory for a direct device or the client factory for the
 * rest. The factories, arguments, API, threading mode and current device are global to the
 * process, so the fixture sets a known start and puts neutral values back after each test.
 */
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Graphics/GfxDeviceState.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// What the fake factories were asked for.
struct FactoryCall
{
    std::string kind;
    int32_t renderer;
    uint32_t flags;
};
// Global because the factories are plain function pointers and have no object to write to. SetUp
// empties it, so a test sees its own calls.
std::vector<FactoryCall> gFactoryCalls;
// Makes the client factory answer null after logging the call, which imitates a client that cannot
// be created.
bool gClientFails = false;

GfxDevice* FakeRealFactory(int32_t renderer, uint32_t flag)
{
    gFactoryCalls.push_back({"real", renderer, flag});
    // The device is handed to the caller, and the tests that receive one delete it themselves.
    auto* device = new RecordingGfxDevice();
    device->SetRenderer(renderer);
    return device;
}

GfxDevice* FakeClientFactory(int32_t renderer, uint32_t flags)
{
    gFactoryCalls.push_back({"client", renderer, flags});
    if (gClientFails)
        return nullptr;
    auto* device = new RecordingGfxDevice();
    device->SetRenderer(renderer);
    return device;
}

class GfxDeviceSetupTests : public testing::Test
{
protected:
    void SetUp() override
    {
        gFactoryCalls.clear();
        gClientFails = false;
        // Creation happens once in a process and a direct device never sets the
        // mode: start from its start value, whatever client another suite made.
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        SetRealGfxDeviceFactory(&FakeRealFactory);
        SetClientGfxDeviceFactory(&FakeClientFactory);
    }
    void TearDown() override
    {
        SetRealGfxDeviceFactory(nullptr);
        SetClientGfxDeviceFactory(nullptr);
        static const char* const kArguments[] = {"tests"};
        SetCommandLine(1, kArguments);
        // The stored request changes when the options are parsed, not when the command line is
        // set. Parsing a line without switches brings it back to automatic.
        ParseGfxThreadingOptions();
        SetGfxRenderingAPI(0);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        SetGfxDevice(nullptr);
    }

    static void UseArguments(std::vector<const char*> arguments)
    {
        // The program name has to come first, as in argv, so that the switches start at index 1.
        arguments.insert(arguments.begin(), "tests");
        SetCommandLine(int(arguments.size()), arguments.data());
        ParseGfxThreadingOptions();
    }
};

// The order of the switches on the line does not matter: direct beats single-threaded, which beats
// multi-threaded. The upper-case switch shows that letter case is ignored.
TEST_F(GfxDeviceSetupTests, OptionsAreReadDirectThenSingleThenMulti)
{
    struct Case
    {
        std::vector<const char*> arguments;
        int32_t request;
    };
    const Case cases[] = {
        {{}, kGfxThreadingRequestAutomatic},
        {{"-force-gfx-mt"}, kGfxThreadingRequestMultiThreaded},
        {{"-force-gfx-st", "-force-gfx-mt"}, kGfxThreadingRequestSingleThreaded},
        {{"-force-gfx-mt", "-FORCE-GFX-DIRECT", "-force-gfx-st"}, kGfxThreadingRequestDirect},
        {{"force-gfx-st"}, kGfxThreadingRequestAutomatic}, // a switch needs its leading dash
    };
    for (const Case& test : cases)
    {
        UseArguments(test.arguments);
        EXPECT_EQ(GetGfxThreadingRequest(), test.request) << test.arguments.size() << " arguments";
    }
}

// The threaded flag and the direct flag are chosen separately. An automatic request is threaded
// with at least two CPUs in an interactive run; a multi-threaded request sets the flag even with
// one CPU in batch mode, and a single-threaded one clears it. A direct request adds the direct
// flag and leaves the threaded one to the CPUs, so 8 CPUs give both.
TEST_F(GfxDeviceSetupTests, RendererAndThreadingFollowTheAPIAndTheRequest)
{
    constexpr uint32_t kDirect = kGfxCreateDirect;
    constexpr uint32_t kThreaded = kGfxCreateThreaded;
    struct Case
    {
        int32_t api;
        int32_t cpus;
        bool interactive;
        int32_t request;
        int32_t renderer;
        uint32_t flags;
    };
    const Case cases[] = {
        // OpenGL ES always runs direct, whatever the switches.
        {2, 2, true, kGfxThreadingRequestAutomatic, kGfxRendererOpenGLES20, kThreaded | kDirect},
        {3, 2, true, kGfxThreadingRequestMultiThreaded, kGfxRendererOpenGLES3x, kThreaded | kDirect},
        {3, 1, false, kGfxThreadingRequestSingleThreaded, kGfxRendererOpenGLES3x, kDirect},
        // Metal goes through the client.
        {4, 2, true, kGfxThreadingRequestAutomatic, kGfxRendererMetal, kThreaded},
        {4, 1, true, kGfxThreadingRequestAutomatic, kGfxRendererMetal, 0},
        {4, 8, false, kGfxThreadingRequestAutomatic, kGfxRendererMetal, 0}, // batch mode
        {4, 8, true, kGfxThreadingRequestSingleThreaded, kGfxRendererMetal, 0},
        {4, 1, false, kGfxThreadingRequestMultiThreaded, kGfxRendererMetal, kThreaded},
        {4, 8, true, kGfxThreadingRequestDirect, kGfxRendererMetal, kThreaded | kDirect},
        // Anything else has no renderer.
        {5, 2, true, kGfxThreadingRequestAutomatic, kGfxRendererNone, kThreaded | kDirect},
    };
    for (const Case& test : cases)
    {
        const GfxDeviceCreationChoice choice =
            ChooseGfxDeviceCreation(GfxDeviceCreationInputs{test.api, test.cpus, test.interactive, test.request}, 0);
        EXPECT_EQ(choice.renderer, test.renderer) << "API " << test.api << ", request " << test.request;
        EXPECT_EQ(choice.flags, test.flags)
            << "API " << test.api << ", request " << test.request << ", " << test.cpus << " CPUs";
    }
}

// The callbacks below capture nothing, since they must convert to function pointers, so they need
// a global to write to.
std::vector<std::string> gDeviceEvents;

TEST_F(GfxDeviceSetupTests, ADirectDeviceIsInstalledWithItsTextureMap)
{
    // The request for threads is there to be overruled: API 3 still gets a direct device from the
    // real factory.
    UseArguments({"-force-gfx-mt"});
    SetGfxRenderingAPI(3);
    // The creation lists run in order around the device: before, created, caps ready.
    gDeviceEvents.clear();
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    // The plus sign turns the lambda into a function pointer, so Register and Unregister receive
    // the same value.
    auto before = +[] { gDeviceEvents.push_back("before"); };
    // The text depends on the created flag, so the comparison below also proves that the flag is
    // set before this list runs.
    auto created = +[] { gDeviceEvents.push_back(IsGfxDeviceCreated() ? "created" : "created without a device"); };
    auto ready = +[] { gDeviceEvents.push_back("caps ready"); };
    callbacks.beforeGfxDeviceInitialized.Register(before);
    callbacks.afterGfxDeviceCreated.Register(created);
    callbacks.graphicsCapsReady.Register(ready);
    GfxDevice* device = InitializeGfxDevice(0);
    // The lists are global. They are cleaned before the first ASSERT, which could leave the test
    // early and keep the callbacks registered for later tests.
    callbacks.beforeGfxDeviceInitialized.Unregister(before);
    callbacks.afterGfxDeviceCreated.Unregister(created);
    callbacks.graphicsCapsReady.Unregister(ready);
    EXPECT_EQ(gDeviceEvents, (std::vector<std::string>{"before", "created", "caps ready"}));
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(gFactoryCalls.size(), 1u);
    EXPECT_EQ(gFactoryCalls[0].kind, "real");
    EXPECT_EQ(gFactoryCalls[0].renderer, kGfxRendererOpenGLES3x);
    EXPECT_EQ(&GetGfxDevice(), device);
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeDirect);
    ASSERT_NE(GetTextureIdMap(), nullptr);
    EXPECT_EQ(GetTextureIdMap()->GetBucketCount(), 32u);

    // The base device keeps native pointers in the map.
    int native = 0;
    // The address of a local serves as the native texture; the test compares the pointer and never
    // reads through it.
    device->RegisterNativeTexture(TextureID{77}, &native, 2);
    EXPECT_EQ(GetTextureIdMap()->Find(77), &native);
    device->UnregisterNativeTexture(TextureID{77});
    EXPECT_EQ(GetTextureIdMap()->Find(77), nullptr);
    // The global pointer is cleared before the delete, so it does not point at a dead device in
    // between.
    SetGfxDevice(nullptr);
    delete device;
    DestroyTextureIdMap();
}

TEST_F(GfxDeviceSetupTests, MetalGoesThroughAClientAndAFailedClientResetsTheMode)
{
    // Batch mode counts as non-interactive, so the automatic request yields a client without a
    // thread.
    UseArguments({"-batchmode"});
    SetGfxRenderingAPI(4);
    ConsoleCapture console;
    GfxDevice* device = InitializeGfxDevice(kGfxCreateWithoutInstalling);
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(gFactoryCalls.size(), 1u);
    EXPECT_EQ(gFactoryCalls[0].kind, "client");
    EXPECT_EQ(gFactoryCalls[0].flags, uint32_t(kGfxCreateWithoutInstalling)) << "batch mode: no render thread";
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeNonThreadedClient);
    EXPECT_NE(console.Text().find("GfxDevice: creating device client; threaded=0\n"), std::string::npos);
    delete device;

    // The successful call above left the mode at non-threaded client. Finding direct after the
    // failure therefore proves a reset and not just an untouched start value.
    gClientFails = true;
    EXPECT_EQ(InitializeGfxDevice(kGfxCreateWithoutInstalling), nullptr);
    EXPECT_EQ(GetGfxThreadingMode(), kGfxThreadingModeDirect);
}

TEST_F(GfxDeviceSetupTests, AnUnknownAPIGivesNoDevice)
{
    SetGfxRenderingAPI(5);
    EXPECT_EQ(InitializeGfxDevice(0), nullptr);
    // With no renderer for API 5, creation stops before either factory is asked.
    EXPECT_TRUE(gFactoryCalls.empty());
}
} // namespace
