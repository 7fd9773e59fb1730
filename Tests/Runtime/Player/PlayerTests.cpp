/*
 * Checks how the player pauses, changes focus, quits, deletes its objects and resolves vertex
 * formats. The PlayerStateTest cases call the player's functions and read two logs: PlayerEventLog
 * for audio, platform and manager calls, and MessageRecorder's log for messages that reached game
 * objects. Pause state, callbacks, the audio interface and the platform functions outlive a test,
 * so the fixture sets them back. The cleanup check is a plain function that reports through its
 * return value, and the vertex format test needs no fixture.
 */
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerPlatform.h"
#include "Runtime/Rendering/BillboardParams.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Runtime/Loading/LoadingTestSupport.h"
#include "Tests/Runtime/Player/PlayerTestSupport.h"
#include "Tests/Support/ProcessOfItsOwn.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Logs just the pause and shutdown calls; the update calls stay empty so that they cannot add
// entries to the exact lists the tests compare.
class PauseRecordingAudio : public IAudio
{
public:
    void SetApplicationPause(bool paused) override { Log(paused ? "audio paused" : "audio resumed"); }
    void FixedUpdate() override {}
    void Update() override {}
    void ShutdownAudioObjects() override { Log("audio shut down"); }
    void UpdateAudioObjects() override {}
};

void RecordPauseChanged(bool paused)
{
    Log(paused ? "pause changed: paused" : "pause changed: running");
}

class PlayerStateTest : public PlayerTest
{
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        // SetPlayerPause does nothing while this slot is empty, so the pause tests depend on it.
        m_Build = CreateManager<BuildSettings>(ClassID::BuildSettings, kBuildSettingsSlot);
        GetGlobalCallbacks().playerPauseChanged.Register(&RecordPauseChanged);
        SetIAudio(&m_Audio);
        m_Receiver = &AddRecorder(MakeObject("Receiver"));
        MessageRecorder& inactive = AddRecorder(MakeObject("Inactive"));
        // The inactive object is the counter-check: its name must not turn up in the expected
        // messages.
        inactive.GetGameObjectPtr()->SetActive(false);
    }
    // The pause state is reset first, while the build settings are still in their slot; later the
    // call could be ignored and a paused state would leak into the next test. The audio pointer is
    // cleared because m_Audio dies with the fixture.
    void TearDown() override
    {
        // Back to running for the next test (the state is the process's).
        SetPlayerPause(kPlayerRunning, false);
        GetGlobalCallbacks().playerPauseChanged.Unregister(&RecordPauseChanged);
        SetIAudio(nullptr);
        SetPlayerPlatformFunctions(PlayerPlatformFunctions());
        PlayerTest::TearDown();
    }

    // The application messages the active and the inactive object received.
    static std::vector<std::string> ApplicationMessages()
    {
        std::vector<std::string> received;
        for (const MessageRecorder::Event& event : MessageRecorder::Log())
        {
            // rfind with position 0 tests for a prefix, so other recorded messages are dropped. A
            // focus loss comes out as "OnApplicationFocus Receiver 0".
            if (event.what.rfind("OnApplication", 0) == 0)
                received.push_back(event.what + " " + event.receiver + " " + std::to_string(event.value));
        }
        return received;
    }

    BuildSettings* m_Build = nullptr;
    MessageRecorder* m_Receiver = nullptr;
    PauseRecordingAudio m_Audio;
};
} // namespace

TEST_F(PlayerStateTest, PauseChangesFollowTheStateRules)
{
    // The steps run on one state, so each depends on the row before it. Row three goes from 1 to 2
    // and logs the audio pause a second time plus the callback; row six goes to 2 with notify
    // false, so only audio is told. An empty list means that the call had no logged effect.
    const struct
    {
        int32_t state;
        bool notify;
        int32_t expectedState;
        std::vector<std::string> expectedLog;
    } steps[] = {
        {kPlayerPaused, true, kPlayerPaused, {"audio paused"}}, // no notification for state 1
        {kPlayerPaused, true, kPlayerPaused, {}},
        {kPlayerPausedByApplication, true, kPlayerPausedByApplication, {"audio paused", "pause changed: paused"}},
        {kPlayerPaused, true, kPlayerPausedByApplication, {}}, // 2 never drops to 1
        {kPlayerRunning, false, kPlayerRunning, {"audio resumed"}},
        {kPlayerPausedByApplication, false, kPlayerPausedByApplication, {"audio paused"}},
        {kPlayerRunning, true, kPlayerRunning, {"audio resumed", "pause changed: running"}},
    };
    for (const auto& step : steps)
    {
        PlayerEventLog().clear();
        SetPlayerPause(step.state, step.notify);
        EXPECT_EQ(step.expectedState, GetPlayerPauseState()) << step.state;
        EXPECT_EQ(step.expectedLog, PlayerEventLog()) << step.state;
    }

    // Without build settings nothing changes.
    SetManagerBySlot(kBuildSettingsSlot, nullptr);
    PlayerEventLog().clear();
    SetPlayerPause(kPlayerPausedByApplication, true);
    EXPECT_EQ(kPlayerRunning, GetPlayerPauseState());
    EXPECT_TRUE(PlayerEventLog().empty());
    SetManagerBySlot(kBuildSettingsSlot, m_Build);
}

TEST_F(PlayerStateTest, TheFrameAfterAPauseAdvancesByTheNominalDelta)
{
    m_Time->Update();
    Advance(0.05);
    m_Time->Update();
    Advance(0.05);
    m_Time->Update();
    EXPECT_NEAR(0.05, m_Time->GetDeltaTime(), 1e-6);

    SetPlayerPause(kPlayerPausedByApplication, true);
    Advance(30.0); // the pause itself is not measured
    SetPlayerPause(kPlayerRunning, true);
    m_Time->Update();
    // The clock moved 30 s since the last update, yet this frame gets 0.02 s.
    EXPECT_NEAR(0.02, m_Time->GetDeltaTime(), 1e-6);
}

TEST_F(PlayerStateTest, FocusReachesActiveObjectsAfterTheInputResetOnLoss)
{
    PlayerPlatformFunctions platform;
    platform.resetInputOnFocusLoss = [] { Log("input reset"); };
    SetPlayerPlatformFunctions(platform);

    SetPlayerFocus(false);
    SetPlayerFocus(true);
    // One entry for two calls: gaining focus does not reset the input.
    EXPECT_EQ((std::vector<std::string>{"input reset"}), PlayerEventLog());
    EXPECT_EQ((std::vector<std::string>{"OnApplicationFocus Receiver 0", "OnApplicationFocus Receiver 1"}),
              ApplicationMessages());

    // Before the global managers exist nothing is sent.
    SetManagerBySlot(kBuildSettingsSlot, nullptr);
    MessageRecorder::Log().clear();
    SetPlayerFocus(true);
    EXPECT_TRUE(ApplicationMessages().empty());
    SetManagerBySlot(kBuildSettingsSlot, m_Build);
}

TEST_F(PlayerStateTest, AScriptCanCancelAQuitThatIsNotForced)
{
    // Any manager in slot 0 stands for the player settings here.
    CreateManager<NetworkStandIn>(NetworkStandIn::kClassID, kPlayerSettingsSlot);
    CreateManager<NetworkStandIn>(NetworkStandIn::kClassID, kNetworkManagerSlot);
    // Clearing the request from inside the message is how a script vetoes the quit.
    m_Receiver->onMessage = [](MessageRecorder&, const MessageIdentifier& message, MessageData&)
    {
        if (std::string(message.messageName) == "OnApplicationQuit")
            GetInputManager()->SetQuitRequested(false);
    };

    // (A quit that went through here would clean the test process up.)
    ASSERT_FALSE(RequestPlayerQuit(false));
    // Emptied so that the single message expected below comes from PlayerCleanup, which asks the
    // scripts again on its own.
    MessageRecorder::Log().clear();
    EXPECT_FALSE(PlayerCleanup(false));
    EXPECT_EQ(kPlayerRunning, GetPlayerPauseState());
    EXPECT_EQ((std::vector<std::string>{"OnApplicationQuit Receiver 0"}), ApplicationMessages());
    EXPECT_TRUE(PlayerEventLog().empty()); // nothing was shut down

    // A forced quit goes on whatever the scripts do.
    EXPECT_TRUE(RequestPlayerQuit(true));
    EXPECT_EQ((std::vector<std::string>{"audio shut down", "NetworkShutdown"}), PlayerEventLog());
    EXPECT_FALSE(GetScreenManager() != nullptr && GetScreenManager()->HasFocus());

    // Without player settings there is nothing to ask.
    m_Receiver->onMessage = nullptr;
    SetManagerBySlot(kPlayerSettingsSlot, nullptr);
    MessageRecorder::Log().clear();
    EXPECT_TRUE(RequestPlayerQuit(false));
    EXPECT_TRUE(ApplicationMessages().empty());
}

namespace
{
std::vector<std::string> gDeletions;

// The name travels as the callback's user pointer and is not copied, so it must outlive the
// object; the callers pass string literals.
void RecordDeletion(void* name, Object*, int32_t eventCode)
{
    if (eventCode == kObjectEventWillBeDestroyed)
        gDeletions.push_back(static_cast<const char*>(name));
}

Object* Tracked(Object* object, const char* name)
{
    Object::AttachEventCallback(object, &RecordDeletion, const_cast<char*>(name));
    return object;
}

template <typename T> T* Make(int32_t classID, const char* name)
{
    auto* object = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
    object->ResetToDefaults();
    Tracked(object, name);
    return object;
}

// Runs in a process of its own: it deletes every object there is. The managers
// in slots 2 to 26 are read from a file, so the persistent manager knows them.
int CleanUpTrackedObjects()
{
    // No fixture runs in this process, so the class registration and the loading set-up are done
    // by hand first.
    EnsurePlayerTestClassesReady();
    EnsureLoadingTestSetup();
    TemporaryFolder folder;
    const std::string managersPath = folder / "managers";
    ScopedPersistentManager files;
    GetGlobalCallbacks().beforeCleanupAllObjects.Register([] { gDeletions.push_back("(before)"); });
    GetGlobalCallbacks().cleanupAfterFirstDeletePass.Register([] { gDeletions.push_back("(first pass done)"); });

    Make<MessageRecorder>(MessageRecorder::kClassID, "plain");
    Make<MessageRecorder>(MessageRecorder::kClassID, "kept by hide flag 4")->SetHideFlags(4);
    Make<MessageRecorder>(MessageRecorder::kClassID, "hide flag 8")->SetHideFlags(8);
    Make<TagManager>(ClassID::TagManager, "manager in no slot");
    SetManagerBySlot(0, Make<NetworkStandIn>(NetworkStandIn::kClassID, "slot 0"));

    // The slot number doubles as the object's ID within the file: Add writes with it and
    // GetInstanceIDForPath looks it up again.
    const struct
    {
        int slot;
        const char* name;
    } stored[] = {{2, "slot 2"}, {7, "slot 7"}, {10, "slot 10"}, {26, "slot 26"}};
    {
        // The return values tell the failures apart: 2 when the file cannot be written, 3 when a
        // manager does not load, 1 when the outcome differs.
        FixtureFileBuilder builder;
        for (const auto& manager : stored)
            builder.Add<NetworkStandIn>(manager.slot);
        if (!builder.Write(managersPath))
            return 2;
    }
    std::vector<int32_t> storedIDs;
    for (const auto& manager : stored)
    {
        const int32_t instanceID = files->GetInstanceIDForPath(managersPath.c_str(), manager.slot);
        Object* loaded = files->LoadObject(instanceID);
        if (loaded == nullptr)
            return 3;
        SetManagerBySlot(manager.slot, static_cast<GameManager*>(Tracked(loaded, manager.name)));
        storedIDs.push_back(instanceID);
    }

    CleanupAllObjects();

    // The first and the last pass take their objects in whatever order the
    // registry holds them.
    if (gDeletions.size() > 3)
        std::sort(gDeletions.begin() + 1, gDeletions.begin() + 3);
    // The last two entries are cut off and sorted on their own; the rest of gDeletions has a fixed
    // order once entries 1 and 2 are sorted.
    std::vector<std::string> last(gDeletions.end() - 2, gDeletions.end());
    std::sort(last.begin(), last.end());
    gDeletions.resize(gDeletions.size() - 2);
    // Eleven entries are expected in all. The first pass takes the plain object and the one with
    // flag 8, flag 4 holds an object back until after it, then the slots go 26, 10, 7, 2. Slot 0
    // is not part of that countdown and goes with the leftovers, like the manager in no slot.
    const std::vector<std::string> expected = {
        "(before)", "hide flag 8", "plain", "(first pass done)", "kept by hide flag 4", "slot 26",
        "slot 10",  "slot 7", "slot 2"};
    const std::vector<std::string> expectedLast = {"manager in no slot", "slot 0"};
    const bool slotsCleared = GetManagerPtrBySlot(26) == nullptr && GetManagerPtrBySlot(0) == nullptr;
    // Deleting a manager must also remove its file mapping, or its instance ID would still resolve
    // to a key.
    size_t stillMapped = 0;
    for (int32_t instanceID : storedIDs)
    {
        GlobalObjectKey key;
        stillMapped += files->InstanceIDToGlobalKey(instanceID, key) ? 1 : 0;
    }
    if (gDeletions == expected && last == expectedLast && slotsCleared && stillMapped == 0)
        return 0;
    for (const std::string& deletion : gDeletions)
        dprintf(STDERR_FILENO, "%s\n", deletion.c_str());
    for (const std::string& deletion : last)
        dprintf(STDERR_FILENO, "last: %s\n", deletion.c_str());
    dprintf(STDERR_FILENO, "slots cleared %d, managers still mapped to their file %zu\n", int(slotsCleared),
                 stillMapped);
    return 1;
}
} // namespace

TEST(PlayerCleanupDeathTest, ObjectsGoInPassesWithTheManagersLastFromTheHighestSlotDown)
{
    ExpectZeroFromProcessOfItsOwn(&CleanUpTrackedObjects);
}

// Sprites, the GUI, physics, the shader runtime, billboards and the normal-only layout each
// declare their layouts at static initialisation; graphics start gives every one
// a packed one-stream format of exactly its channels, one format per mask.
TEST(EngineGraphicsStart, EveryLayoutDeclaredAtStartUpResolvesToItsOwnFormat)
{
    ResolveVertexFormatRequests();
    struct Declared
    {
        uint32_t mask;
        int atLeast; // registrations
    };
    // Each row is a channel mask and the least number of requests for it; a floor, since more than
    // one module may declare the same mask.
    const Declared kDeclared[] = {{0x0D, 2}, {0x0F, 2}, {0x8D, 1}, {0x8F, 2}, {0x9F, 1}, {0x02, 1}};
    for (const Declared& declared : kDeclared)
    {
        int registrations = 0;
        // The first format seen for a mask is the reference; comparing pointers shows that the
        // requests share one object and not merely equal layouts.
        const MeshVertexFormat* shared = nullptr;
        for (const VertexFormatRequest* request : GetVertexFormatRequests())
        {
            if (request->channelMask != declared.mask)
                continue;
            ++registrations;
            ASSERT_NE(request->format, nullptr) << std::hex << declared.mask;
            EXPECT_EQ(request->format->GetChannelMask(), declared.mask);
            for (const ChannelInfo& channel : request->format->GetLayout().channels)
                EXPECT_EQ(channel.stream, 0);
            if (shared == nullptr)
                shared = request->format;
            EXPECT_EQ(request->format, shared) << std::hex << declared.mask;
        }
        // Without this count a mask nobody declared would pass, as the loop would check nothing.
        EXPECT_GE(registrations, declared.atLeast) << std::hex << declared.mask;
    }
    // Billboards: position, "TEXCOORD" and a four-float "TEXCOORD1", 36 bytes a vertex.
    const VertexFormatRequest& billboard = GetBillboardVertexFormatRequest();
    ASSERT_NE(billboard.format, nullptr);
    // 0x19 is bits 0, 3 and 4. Three floats of position put the first texture channel at 12, its
    // two floats put the next at 20, and four floats more end the vertex at 20 + 16 = 36.
    EXPECT_EQ(billboard.format->GetChannelMask(), 0x19u);
    const auto& channels = billboard.format->GetLayout().channels;
    EXPECT_EQ(channels[kShaderChannelTexCoord0].offset, 12u);
    EXPECT_EQ(channels[kShaderChannelTexCoord1].offset, 20u);
    EXPECT_EQ(channels[kShaderChannelTexCoord1].dimension, 4u);
}
