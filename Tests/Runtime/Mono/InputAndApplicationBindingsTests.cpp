// Internal calls of RovedEngine.Input, Time, Handheld and Application: argument
// checks with their managed exceptions, touches copied whole from the frame's list,
// the clock's float conversions, and what reaches the platform layer.

#include "Managed/Engine/Input/Input.h"
#include "Managed/Engine/Mono/Coroutine.h"
#include "Managed/Engine/Player/Application.h"
#include "Managed/Engine/iPhone/AdTypes.h"
#include "Runtime/BaseClasses/TimeManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/Folders.h"
#include "Runtime/Input/FrameTouches.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/PlatformServices/PlatformServices.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManagedTestSupport.h"
#include "Tests/Support/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace RE = RovedEngine;

namespace
{
// ---- Fake platform ----

class FakeInputPlatform : public IPlatformServices
{
public:
    // A test may change this at any time, since IsMousePresent reads it on each call.
    bool mousePresent = false;
    std::vector<std::string> calls;

    bool IsMousePresent() override { return mousePresent; }
    bool PlayFullScreenMovie(const std::string& path, ColorRGBA8 colour, int32_t control, int32_t scaling) override
    {
        // The whole call is flattened into one string, in the order path, four colour bytes,
        // control mode and scaling mode, so a single comparison checks every argument.
        calls.push_back("movie " + path + " " + std::to_string(colour.r) + "," + std::to_string(colour.g) + "," +
                        std::to_string(colour.b) + "," + std::to_string(colour.a) + " " + std::to_string(control) +
                        " " + std::to_string(scaling));
        return true;
    }
    // The pointer is recorded as a decimal number and not followed, so tests can pass made-up
    // addresses.
    void DestroyAdBanner(void* banner) override { calls.push_back("banner " + std::to_string(uintptr_t(banner))); }
    void DestroyInterstitialAd(void* ad) override { calls.push_back("interstitial " + std::to_string(uintptr_t(ad))); }
};

// A touch whose 17 words all differ, so that any word lost or moved shows.
FrameTouchRecord DistinctTouch(uint32_t seed)
{
    FrameTouchRecord record;
    // Seed 1 gives offsets 100 to 116 and seed 2 gives 200 to 216. The ranges do not meet, so a
    // word taken from the wrong touch shows as well.
    for (uint32_t i = 0; i < 17; ++i)
        record.words[i] = seed * 100 + i + 0x3F000000u;
    return record;
}

class InputAndApplicationBindingsTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        StartScriptingRuntimeForTests();
        if (GetFileSystem() == nullptr)
            CreateFileSystem();
    }

    void SetUp() override
    {
        // The classes have to be registered before CreateByClassID can make the managers below.
        EnsureEngineClassesRegistered();
        InputManager::InitializeClass();
        // The context is opened before the manager slots are filled, and TearDown drops it again,
        // so each test starts with managers of its own.
        m_Context.emplace();
        m_Input = static_cast<InputManager*>(
            Object::CreateByClassID(ClassID::InputManager, 0, kMemBaseObject, kCreateObjectDefault));
        m_Time = static_cast<TimeManager*>(
            Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
        m_Time->ResetTime(true);
        SetManagerBySlot(kInputManagerSlot, m_Input);
        SetManagerBySlot(kTimeManagerSlot, m_Time);
        SetPlatformServices(&m_Platform);
    }
    void TearDown() override
    {
        // m_Platform is a member of the fixture and dies with it, so the global pointer to it must
        // be cleared first.
        SetPlatformServices(nullptr);
        // The frame's touch list is global too; emptying it keeps one test's touches out of the
        // next.
        SetFrameTouches(nullptr, 0);
        m_Context.reset();
    }

    std::optional<ScopedManagerContext> m_Context;
    InputManager* m_Input = nullptr;
    TimeManager* m_Time = nullptr;
    FakeInputPlatform m_Platform;
};

// ManagedExceptionOf reports the exception's type and message joined by a colon, or "no exception"
// when nothing was raised.
constexpr const char* kInvalidKeyCode = "System.ArgumentException: Invalid KeyCode enum.";
constexpr const char* kInvalidMouseButton = "System.ArgumentException: Invalid mouse button index.";
} // namespace

// ---- Input ----

TEST_F(InputAndApplicationBindingsTest, KeyCodesOutsideTheEnumRaise)
{
    struct Case
    {
        int32_t key;
        const char* raised;
    };
    // Both edges are covered from either side: 0 and 569 are the first and last accepted codes, -1
    // and 570 the nearest refused ones.
    const Case cases[] = {{570, kInvalidKeyCode}, {-1, kInvalidKeyCode}, {0, "no exception"}, {569, "no exception"}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(ManagedExceptionOf([&] { RE::Input::GetKey(c.key); }), c.raised) << c.key;
        EXPECT_EQ(ManagedExceptionOf([&] { RE::Input::GetKeyDown(c.key); }), c.raised) << c.key;
    }
    // Code 0 passes the check but reads as a key that is not held.
    EXPECT_FALSE(RE::Input::GetKey(0));
}

TEST_F(InputAndApplicationBindingsTest, KeysAndMouseButtonsReadTheInputManager)
{
    m_Input->SetKeyState(StringToKey("a"), true);
    // Mouse buttons share the key table: button n is the key kFirstMouseButtonKey + n, so this
    // presses button 1.
    m_Input->SetKeyState(kFirstMouseButtonKey + 1, true);
    EXPECT_TRUE(RE::Input::GetKey(StringToKey("a")));
    EXPECT_TRUE(RE::Input::GetKeyDown(StringToKey("a")));
    EXPECT_TRUE(RE::Input::GetMouseButton(1));
    EXPECT_TRUE(RE::Input::GetMouseButtonDown(1));
    EXPECT_FALSE(RE::Input::GetMouseButton(0));
    // The end of the frame clears the "went down" state but not the held state. GetKeyDown
    // therefore turns false while GetKey stays true.
    m_Input->ResetInputAfterFrame();
    EXPECT_FALSE(RE::Input::GetKeyDown(StringToKey("a")));
    EXPECT_TRUE(RE::Input::GetKey(StringToKey("a")));
    // Releasing the button reports it as up at once, within the frame in which it happens.
    m_Input->SetKeyState(kFirstMouseButtonKey + 1, false);
    EXPECT_TRUE(RE::Input::GetMouseButtonUp(1));
}

TEST_F(InputAndApplicationBindingsTest, MouseButtonsOutsideZeroToSixRaise)
{
    // 7 is the first index past the end, since button 6 is still accepted below.
    for (int32_t button : {-1, 7, 1000})
    {
        EXPECT_EQ(ManagedExceptionOf([&] { RE::Input::GetMouseButton(button); }), kInvalidMouseButton) << button;
        EXPECT_EQ(ManagedExceptionOf([&] { RE::Input::GetMouseButtonDown(button); }), kInvalidMouseButton) << button;
        EXPECT_EQ(ManagedExceptionOf([&] { RE::Input::GetMouseButtonUp(button); }), kInvalidMouseButton) << button;
    }
    EXPECT_EQ(ManagedExceptionOf([&] { RE::Input::GetMouseButton(6); }), "no exception");
}

TEST_F(InputAndApplicationBindingsTest, PointerAndCompositionPassThroughTheManager)
{
    m_Input->SetPointerPosition(Vector2f(12.5f, 40.0f));
    m_Input->SetScrollDelta(Vector2f(0.0f, -3.0f));
    // The pointer has two coordinates, and the managed vector's z is filled with zero.
    const RE::Vector3 position = RE::Input::get_mousePosition();
    EXPECT_EQ(position.x, 12.5f);
    EXPECT_EQ(position.y, 40.0f);
    EXPECT_EQ(position.z, 0.0f);
    EXPECT_EQ(RE::Input::get_mouseScrollDelta().y, -3.0f);
    EXPECT_FALSE(RE::Input::get_mousePresent());
    // The answer changes without any new setup, so the binding has to ask the platform on each
    // call and may not keep the first answer.
    m_Platform.mousePresent = true;
    EXPECT_TRUE(RE::Input::get_mousePresent()) << "the platform says whether a mouse is there";
    EXPECT_TRUE(RE::Input::get_touchSupported());

    RE::Input::set_imeCompositionMode(RE::IMECompositionMode::Off);
    RE::Input::set_compositionCursorPos(RE::Vector2{5.0f, 6.0f});
    m_Input->SetCompositionString("kana");
    // The managed mode reaches the manager as a plain number, and Off is 2. Reordering the managed
    // enum would break this mapping.
    EXPECT_EQ(m_Input->GetIMECompositionMode(), 2);
    EXPECT_EQ(m_Input->GetCompositionCursorPosition().y, 6.0f);
    EXPECT_EQ(ri2var::StringToUTF8(RE::Input::get_compositionString()), "kana");
}

TEST_F(InputAndApplicationBindingsTest, TouchesAreCopiedWholeFromTheFramesList)
{
    const FrameTouchRecord touches[] = {DistinctTouch(1), DistinctTouch(2)};
    SetFrameTouches(touches, 2);
    EXPECT_EQ(RE::Input::get_touchCount(), 2);
    // The second touch is asked for, so a binding that ignored the index and copied the first
    // would fail.
    RE::Touch touch = RE::Input::GetTouch(1);
    // The comparison covers the managed struct's full size, so its layout must match the native
    // record word for word.
    EXPECT_EQ(std::memcmp(&touch, &touches[1], sizeof touch), 0);
    // The getters read fixed words of the record: the id is word 0 and the kind is word 10.
    EXPECT_EQ(touch.get_touchId(), int32_t(touches[1].words[0]));
    EXPECT_EQ(touch.get_kind(), int32_t(touches[1].words[10]));
    // Scripts find the getters under these names.
    for (const char* name : {"get_touchId", "get_position", "get_phase", "get_kind"})
        EXPECT_NE(ri2var::ClassGetMethodByParameters(ri2var::ClassOf<RE::Touch>(), name,
                                                     ri2var::kBindingInstance | ri2var::kBindingPublic, nullptr, 0),
                  nullptr)
            << name;
}

TEST_F(InputAndApplicationBindingsTest, TouchIndexesOutsideTheTableRaise)
{
    const FrameTouchRecord touch = DistinctTouch(1);
    SetFrameTouches(&touch, 1);
    // With one touch in the list, index 1 is the first one outside. Once the list is emptied,
    // index 0 is refused as well.
    EXPECT_EQ(ManagedExceptionOf([&] { RE::Input::GetTouch(1); }), "System.ArgumentException: Index out of bounds.");
    EXPECT_EQ(ManagedExceptionOf([&] { RE::Input::GetTouch(-1); }), "System.ArgumentException: Index out of bounds.");
    SetFrameTouches(nullptr, 0);
    EXPECT_EQ(ManagedExceptionOf([&] { RE::Input::GetTouch(0); }), "System.ArgumentException: Index out of bounds.");
}

// ---- Time ----

TEST_F(InputAndApplicationBindingsTest, TimeReadsTheTimeManager)
{
    m_Time->SetTimeScale(0.5f);
    EXPECT_EQ(RE::Time::get_timeScale(), 0.5f);
    EXPECT_EQ(RE::Time::get_deltaTime(), m_Time->GetDeltaTime());
    EXPECT_EQ(RE::Time::get_frameCount(), m_Time->GetFrameCount());
    // Scripts get the clocks as floats, so the manager's values are narrowed in the same way.
    // Exact equality holds because no frame advances the clock between the two reads.
    EXPECT_EQ(RE::Time::get_time(), float(m_Time->GetCurTime()));
    EXPECT_EQ(RE::Time::get_timeSinceLevelLoad(), float(m_Time->GetTimeSinceLevelLoad()));
    EXPECT_EQ(RE::Time::get_unscaledTime(), float(m_Time->GetUnscaledTime()));
}

TEST_F(InputAndApplicationBindingsTest, WaitForRealSecondsWaitsUntilTheRealClockPassesItsEnd)
{
    // The clock is read before the wait is created. It can only have moved on by then, so the end
    // is at least this reading plus 1000.
    const float before = RE::Time::get_realtimeSinceStartup();
    auto* longWait = ri2var::New<RE::WaitForRealSeconds>(1000.0f);
    EXPECT_GE(longWait->endTime, before + 1000.0f);
    EXPECT_TRUE(longWait->MoveNext());
    // An end already behind the clock lets the coroutine go at the first poll.
    EXPECT_FALSE(ri2var::New<RE::WaitForRealSeconds>(-1.0f)->MoveNext());
    // The property is named through the base class, but the call must reach the override in
    // WaitForRealSeconds.
    EXPECT_TRUE(ri2var::CallVirtual<&RE::CustomYield::get_keepWaiting>(longWait));
}

// The waits the engine recognises stand on YieldBase, the real-clock wait on
// CustomYield, which asks its subclass's keepWaiting on every poll.
TEST_F(InputAndApplicationBindingsTest, WaitInstructionsStandOnTheirNamedBases)
{
    // A class without a parent gives "(none)", so a wrong root fails as a readable name and not as
    // a null access.
    const auto parentName = [](ri2var::Class* klass) {
        return klass->parent != nullptr ? klass->parent->name : std::string("(none)");
    };
    EXPECT_EQ(parentName(ri2var::ClassOf<RE::WaitForSeconds>()), "YieldBase");
    EXPECT_EQ(parentName(ri2var::ClassOf<RE::WaitForFixedUpdate>()), "YieldBase");
    EXPECT_EQ(parentName(ri2var::ClassOf<RE::WaitForEndOfFrame>()), "YieldBase");
    EXPECT_EQ(parentName(ri2var::ClassOf<RE::YieldBase>()), "YieldInstructionBase");
    EXPECT_EQ(parentName(ri2var::ClassOf<RE::WaitForRealSeconds>()), "CustomYield");
    EXPECT_EQ(parentName(ri2var::ClassOf<RE::CustomYield>()), "PollingYieldInstruction");
    // The getter must also be found by name among the class's public instance methods, not just
    // through a virtual call.
    EXPECT_NE(ri2var::ClassGetMethodByParameters(ri2var::ClassOf<RE::WaitForRealSeconds>(), "get_keepWaiting",
                                                 ri2var::kBindingInstance | ri2var::kBindingPublic, nullptr, 0),
              nullptr);
}

// ---- Application ----

TEST_F(InputAndApplicationBindingsTest, QuitRequestsTheInputManagersQuit)
{
    RE::Application::Quit();
    EXPECT_TRUE(m_Input->GetQuitRequested());
}

// Text still in a buffered stream when the process ends would be lost: the death
// test sends standard output into the captured error stream, fully buffered.
TEST(PlatformServicesTest, NeutralTerminationFlushesAndExitsWithFailure)
{
    // The statement runs in a child process, so redirecting standard output does not touch the
    // test runner. The text sits in the buffer when termination begins and reaches the captured
    // stream only if it is flushed. The buffer is static because the stream still uses it at that
    // point.
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            static char buffer[256];
            std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
            std::fputs("last words", stdout);
            GetPlatformServices().TerminateProcessNow();
        },
        testing::ExitedWithCode(1), "last words");
}

// ---- Handheld ----

TEST_F(InputAndApplicationBindingsTest, MoviesPlayFromTheRawFolderOrInsideTheDataFolder)
{
    const std::string data = GetPlayerDataFolder();
    // The components become bytes by scaling and clamping: 0.5 gives 127.5, rounded to 128, while
    // 2.0 is held at 255 instead of wrapping. That is the 128,0,255,255 expected below.
    const RE::Color grey{0.5f, 0.0f, 1.0f, 2.0f};
    EXPECT_TRUE(RE::Handheld::PlayFullScreenMovie(ri2var::StringNew("intro.mp4"), grey));
    // An absolute path is accepted when it lies below the Raw folder, and its "/./" is gone by the
    // time the platform gets it.
    EXPECT_TRUE(RE::Handheld::PlayFullScreenMovie(ri2var::StringNew((data + "/Raw/./b.mp4").c_str()), grey,
                                                 RE::FullScreenMovieControlMode::CancelOnInput));
    // A web address is passed on as it is, without the data folder in front.
    EXPECT_TRUE(RE::Handheld::PlayFullScreenMovie(ri2var::StringNew("https://example.com/c.mp4"), grey,
                                                 RE::FullScreenMovieControlMode::Hidden));
    // The last two numbers are the control and scaling modes. Without an explicit mode the control
    // is 0; CancelOnInput arrives as 2 and Hidden as 3. The scaling is 1 throughout, as no call
    // sets it.
    EXPECT_EQ(m_Platform.calls, (std::vector<std::string>{"movie " + data + "/Raw/intro.mp4 128,0,255,255 0 1",
                                                          "movie " + data + "/Raw/b.mp4 128,0,255,255 2 1",
                                                          "movie https://example.com/c.mp4 128,0,255,255 3 1"}));

    m_Platform.calls.clear();
    LogCapture log;
    // The second path goes down one folder and up three, so it ends outside Raw although it starts
    // inside. "." names the folder and not a file in it, and ftp is not among the schemes passed
    // on.
    for (const char* path : {"../secret.mp4", "Sub/../../../x.mp4", "/etc/passwd", "", ".", "ftp://host/m.mp4"})
        EXPECT_FALSE(RE::Handheld::PlayFullScreenMovie(ri2var::StringNew(path), grey)) << path;
    // A refused path must not reach the platform at all; the false result alone would not show
    // that.
    EXPECT_TRUE(m_Platform.calls.empty());
    EXPECT_TRUE(log.Contains("is not a file below the data folder's Raw folder"));
}

namespace
{
// The handlers are plain functions bound as template arguments and cannot capture a test's local,
// so they record into this shared list.
std::vector<std::string>& AdHandlersFired()
{
    static std::vector<std::string> fired;
    return fired;
}
void FirstAdHandler()
{
    AdHandlersFired().push_back("first");
}
void SecondAdHandler()
{
    AdHandlersFired().push_back("second");
}
} // namespace

// A collected managed ad releases the platform's ad it points at; the static
// events reach the handlers scripts put in their slots.
TEST_F(InputAndApplicationBindingsTest, ManagedAdsReleaseTheirPlatformAdsAndFireTheirEvents)
{
    auto* banner = ri2var::New<RE::iOS::ADBannerView>();
    banner->m_Ptr = reinterpret_cast<void*>(uintptr_t(0x1234));
    // Finalize is called directly, so the release happens here and now without depending on the
    // collector. The made-up addresses come back in decimal: 0x1234 is 4660 and 0x5678 is 22136.
    banner->Finalize();
    auto* interstitial = ri2var::New<RE::iOS::ADInterstitialAd>();
    interstitial->m_Ptr = reinterpret_cast<void*>(uintptr_t(0x5678));
    interstitial->Finalize();
    EXPECT_EQ(m_Platform.calls, (std::vector<std::string>{"banner 4660", "interstitial 22136"}));

    // Each fire method invokes its own slot (every handler combined into it, in
    // order) and nothing when the slot is empty.
    using RE::iOS::AdEventHandler;
    struct Slot
    {
        // Points at the static field itself, so the loops can fill and empty every event through
        // one table.
        AdEventHandler** slot;
        void (*fire)();
    };
    const Slot slots[] = {{&RE::iOS::ADBannerView::onBannerWasClicked, &RE::iOS::ADBannerView::FireBannerWasClicked},
                          {&RE::iOS::ADBannerView::onBannerWasLoaded, &RE::iOS::ADBannerView::FireBannerWasLoaded},
                          {&RE::iOS::ADBannerView::onBannerFailedToLoad, &RE::iOS::ADBannerView::FireBannerFailedToLoad},
                          {&RE::iOS::ADInterstitialAd::onInterstitialWasLoaded,
                           &RE::iOS::ADInterstitialAd::FireInterstitialWasLoaded},
                          {&RE::iOS::ADInterstitialAd::onInterstitialWasViewed,
                           &RE::iOS::ADInterstitialAd::FireInterstitialWasViewed}};
    std::vector<std::string>& fired = AdHandlersFired();
    // In each round all slots are emptied, one is filled and all five methods are fired. Exactly
    // one "first" and one "second" then prove that the filled slot was fired once and that the
    // empty ones did nothing.
    for (size_t i = 0; i < std::size(slots); ++i)
    {
        for (const Slot& empty : slots)
            *empty.slot = nullptr;
        *slots[i].slot = static_cast<AdEventHandler*>(
            System::Delegate::Combine(ri2var::MakeDelegate<AdEventHandler, &FirstAdHandler>(),
                                      ri2var::MakeDelegate<AdEventHandler, &SecondAdHandler>()));
        // The list is shared between rounds, so it has to start empty before the methods fire.
        fired.clear();
        for (const Slot& each : slots)
            each.fire();
        EXPECT_EQ(fired, (std::vector<std::string>{"first", "second"})) << "slot " << i;
    }
    // The slots are static and outlive the test; emptying them keeps these handlers from firing in
    // a later one.
    for (const Slot& empty : slots)
        *empty.slot = nullptr;
    // The lookup goes by the text the managed side declares, so a mismatch between that text and
    // the registered name shows here.
    EXPECT_NE(ri2var::LookupInternalCall(RE::iOS::AdCalls::Native_DestroyBanner.Text()), nullptr);
    EXPECT_NE(ri2var::LookupInternalCall(RE::iOS::AdCalls::Native_DestroyInterstitial.Text()), nullptr);
}
