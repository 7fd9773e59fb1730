// The managed immediate-mode RovedEngine::GUI over the engine's module: events, the pass and
// its exception path, skins, the layout engine, and the dispatch of queued events
// and repaints to behaviours with OnGUI.

#include "Managed/Engine/IMGUI/Event.h"
#include "Managed/Engine/IMGUI/GUI.h"
#include "Managed/Engine/IMGUI/GUILayout.h"
#include "Managed/Engine/IMGUI/GUISkin.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/IMGUIBindings.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Serialize/BinaryTransfer.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/MemoryCacheWriter.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/MainThreadMessageQueue.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManagedTestSupport.h"

#include "External/ManagedRuntime/Declare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace IMGUITests
{
// Runs small scripts with OnGUI through the engine's event pump and repaint hooks, and checks the
// managed event, style, skin and layout types on their own. The scripts append a name or window ID
// and the raw event type to this list, so a dispatch test calls a hook and compares the exact
// order of calls: 0 is a press, 4 and 5 are key down and up, 7 is repaint and 8 is layout. Managed
// events and styles reach their engine records through m_Ptr, and many tests write on one side and
// read on the other. The list, the event queue and the shared control IDs serve all tests, so the
// fixture resets them before each one.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

// The mouse position of the last event an OnGUI saw.
Vector2f& LastMouse()
{
    // Only the latest position is kept, so after a pump it belongs to the last event that was
    // offered, not to the first.
    static Vector2f position;
    return position;
}

// Records each OnGUI call with the type its event has; a button over everything
// takes mouse presses (it uses them).
struct RecordingGUI : RovedEngine::MonoBehaviour
{
    System::String* m_Name;
    bool m_Takes;
    // Shared by all instances and made by the first OnGUI that finds it null.
    static inline RovedEngine::GUISkin* s_Skin;

    void OnGUI()
    {
        RovedEngine::Event* event = RovedEngine::Event::get_current();
        // Recorded before the button is drawn: a button that takes a press changes the event's
        // type to used, and the list would then show 12 instead of 0.
        Calls().push_back(ri2var::StringToUTF8(m_Name) + ":" + std::to_string(event->get_rawType()));
        const RovedEngine::Vector2 mouse = event->get_mousePosition();
        LastMouse() = Vector2f{mouse.x, mouse.y};
        // The tests have no built-in resources: a skin of their own.
        if (s_Skin == nullptr)
            s_Skin = ri2var::New<RovedEngine::GUISkin>();
        RovedEngine::GUI::SetSkin(s_Skin);
        // A script that does not take presses still records the event but leaves it unused, so the
        // event goes on to the next script and stays in the queue.
        if (m_Takes)
            RovedEngine::GUI::DrawButton(RovedEngine::Rect{0.0f, 0.0f, 10000.0f, 10000.0f}, ri2var::StringNew("all"));
    }
    static void Describe(ri2var::ClassBuilder<RecordingGUI>& c)
    {
        using Self = RecordingGUI;
        // C++ has no reflection, so the runtime learns the name, parent, fields and methods from
        // this description. The scripts describe OnGUI as private, and the engine calls it all the
        // same.
        c.Name("IMGUITests", "RecordingGUI")
            .Parent<RovedEngine::MonoBehaviour>()
            .RI2VAR_FIELD(m_Name)
            .RI2VAR_FIELD(m_Takes)
            .RI2VAR_STATIC_FIELD(s_Skin, ri2var::kFieldPrivate)
            .RI2VAR_METHOD(OnGUI, ri2var::kMethodPrivate);
    }
};

// Pushes a clip area and raises before popping it.
struct ThrowingGUI : RovedEngine::MonoBehaviour
{
    void OnGUI()
    {
        // Pushes on the engine's own clip stack rather than through a managed group call, so
        // nothing on the managed side knows about the open clip area.
        GUIDisplayState& state = GetCurrentGUIState();
        Vector2f scroll{};
        state.clipStack.Push(state.Event(), Rectf{0.0f, 0.0f, 10.0f, 10.0f}, scroll, Vector2f{}, false);
        // Leaves OnGUI with the clip area still on the stack; clearing it is up to the code that
        // ends the pass after an exception.
        ri2var::Throw<System::InvalidOperationException>("broken GUI");
    }
    static void Describe(ri2var::ClassBuilder<ThrowingGUI>& c)
    {
        using Self = ThrowingGUI;
        c.Name("IMGUITests", "ThrowingGUI").Parent<RovedEngine::MonoBehaviour>().RI2VAR_METHOD(OnGUI, ri2var::kMethodPrivate);
    }
};

// Records its Start and each OnGUI.
struct StartedGUI : RovedEngine::MonoBehaviour
{
    // Start and OnGUI write to the same list, so their order and the number of starts can be read
    // from it.
    void Start() { Calls().push_back("start"); }
    void OnGUI() { Calls().push_back("gui:" + std::to_string(RovedEngine::Event::get_current()->get_rawType())); }
    static void Describe(ri2var::ClassBuilder<StartedGUI>& c)
    {
        using Self = StartedGUI;
        c.Name("IMGUITests", "StartedGUI")
            .Parent<RovedEngine::MonoBehaviour>()
            .RI2VAR_METHOD(Start, ri2var::kMethodPrivate)
            .RI2VAR_METHOD(OnGUI, ri2var::kMethodPrivate);
    }
};

// Opens the windows named in its list (ID, rectangle), keeps the rectangles the
// windows answer, and records each call of a window's contents with the event
// type it saw; a window's top 20 points drag it.
struct WindowGUI : RovedEngine::MonoBehaviour
{
    // Plain C++ data that a test fills before the first repaint. It is static and outlives the
    // script, so a test sets it anew before adding one.
    static inline std::vector<std::pair<int32_t, RovedEngine::Rect>> s_Windows;
    static inline RovedEngine::GUISkin* s_Skin;

    void OnGUI()
    {
        if (s_Skin == nullptr)
            s_Skin = ri2var::New<RovedEngine::GUISkin>();
        RovedEngine::GUI::SetSkin(s_Skin);
        // Taken by reference because the answered rectangle is written back: a dragged window
        // keeps its new place only if the next call passes it in again. The list's order is also
        // the order in which the windows first open.
        for (auto& [id, rect] : s_Windows)
            rect = RovedEngine::GUI::Window(
                id, rect, ri2var::MakeDelegate<RovedEngine::GUI::WindowCallback, &WindowGUI::Contents>(this),
                ri2var::StringNew(("Window " + std::to_string(id)).c_str()));
    }
    void Contents(int32_t id)
    {
        // Read before DragWindow, which may use the event and so change the type that gets
        // recorded.
        const int32_t type = RovedEngine::Event::get_current()->get_rawType();
        Calls().push_back("window" + std::to_string(id) + ":" + std::to_string(type));
        // The area is in the window's own coordinates and far wider than any test window, so only
        // the height of 20 decides whether a press can start a drag.
        RovedEngine::GUI::DragWindow(RovedEngine::Rect{0.0f, 0.0f, 10000.0f, 20.0f});
    }
    static void Describe(ri2var::ClassBuilder<WindowGUI>& c)
    {
        using Self = WindowGUI;
        c.Name("IMGUITests", "WindowGUI")
            .Parent<RovedEngine::MonoBehaviour>()
            .RI2VAR_STATIC_FIELD(s_Skin, ri2var::kFieldPrivate)
            .RI2VAR_METHOD(OnGUI, ri2var::kMethodPrivate)
            .RI2VAR_METHOD(Contents, ri2var::kMethodPrivate);
    }
};

// A GUI method that runs on the second display only.
struct TargetedGUI : RovedEngine::MonoBehaviour
{
    // Empty on purpose: this class and the three after it are only asked for the display mask of
    // their OnGUI and are never run.
    void OnGUI() {}
    static void Describe(ri2var::ClassBuilder<TargetedGUI>& c)
    {
        using Self = TargetedGUI;
        // The attribute belongs to the method named just before it in the chain. Its argument is a
        // display index, so 1 means the second display.
        c.Name("IMGUITests", "TargetedGUI")
            .Parent<RovedEngine::MonoBehaviour>()
            .RI2VAR_METHOD(OnGUI, ri2var::kMethodPrivate)
            .Attribute<RovedEngine::GUITargetAttribute>(int32_t(1));
    }
};

// OnGUI for displays 0 and 1, overridden without the attribute and with one of its own.
struct TwoDisplayGUI : RovedEngine::MonoBehaviour
{
    void OnGUI() {}
    static void Describe(ri2var::ClassBuilder<TwoDisplayGUI>& c)
    {
        using Self = TwoDisplayGUI;
        // Described as virtual so that the two classes below can override it; the attribute names
        // two displays at once.
        c.Name("IMGUITests", "TwoDisplayGUI")
            .Parent<RovedEngine::MonoBehaviour>()
            .RI2VAR_VIRTUAL(OnGUI, ri2var::kMethodFamily)
            .Attribute<RovedEngine::GUITargetAttribute>(int32_t(0), int32_t(1));
    }
};
struct InheritingGUI : TwoDisplayGUI
{
    void OnGUI() {}
    static void Describe(ri2var::ClassBuilder<InheritingGUI>& c)
    {
        using Self = InheritingGUI;
        // The override carries no attribute, so the mask has to be found on the base class's
        // method.
        c.Name("IMGUITests", "InheritingGUI").Parent<TwoDisplayGUI>().RI2VAR_OVERRIDE(OnGUI, ri2var::kMethodFamily);
    }
};
struct RetargetedGUI : TwoDisplayGUI
{
    void OnGUI() {}
    static void Describe(ri2var::ClassBuilder<RetargetedGUI>& c)
    {
        using Self = RetargetedGUI;
        // An attribute of its own on display 2 replaces the inherited displays 0 and 1. Joining
        // them would give 4 | 3 = 7, while the test expects 4.
        c.Name("IMGUITests", "RetargetedGUI")
            .Parent<TwoDisplayGUI>()
            .RI2VAR_OVERRIDE(OnGUI, ri2var::kMethodFamily)
            .Attribute<RovedEngine::GUITargetAttribute>(int32_t(2));
    }
};

// Exists to show that a class derived from the exit exception is not taken for the exit exception
// itself.
struct DerivedExit : RovedEngine::GUIExitException
{
    void Ctor() { GUIExitException::Ctor(); }
    static void Describe(ri2var::ClassBuilder<DerivedExit>& c)
    {
        c.Name("IMGUITests", "DerivedExit").Parent<RovedEngine::GUIExitException>().Constructor<&DerivedExit::Ctor>();
    }
};

void DescribeAssembly(ri2var::AssemblyBuilder& assembly)
{
    assembly.Add<RecordingGUI>()
        .Add<ThrowingGUI>()
        .Add<StartedGUI>()
        .Add<WindowGUI>()
        .Add<TargetedGUI>()
        .Add<TwoDisplayGUI>()
        .Add<InheritingGUI>()
        .Add<RetargetedGUI>()
        .Add<DerivedExit>();
}
const ri2var::AssemblyDefinition kAssembly{"IMGUITests.dll", &DescribeAssembly};
} // namespace IMGUITests

namespace
{
using namespace IMGUITests;

class IMGUIManagedTest : public ScriptTest, public ManagedObjectsInMembers
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // SetUp runs before each test, but the assembly may be registered only once per process.
        // The static's initialiser runs a single time, and the comma expression gives it a value
        // to hold.
        static const bool registered = (ri2var::RegisterAssembly(kAssembly), true);
        (void)registered;
        RegisterIMGUIInternalCalls();
        CreateIMGUIModule();
        // A hot control left over from another test would otherwise still own the mouse, and the
        // window tests compare this value with 0.
        GetSharedControlIDs() = SharedControlIDs{};
        GetGUIEventManager().Clear();
        Calls().clear();
    }
    void TearDown() override
    {
        GetGUIEventManager().Clear();
        ScriptTest::TearDown();
        // Destroyed after the script environment is torn down, the reverse of the order in SetUp.
        DestroyIMGUIModule();
    }

    // Adds a recording script to an object of the same name, so the name in the call list tells
    // which script ran. With layout set, each event is preceded by a layout pass, which adds an
    // entry of type 8; the tests that want one entry per event pass false.
    MonoBehaviour& AddGUI(const char* name, bool takes, bool layout)
    {
        GameObject& object = MakeObject(name);
        MonoBehaviour& behaviour = AddScript<RecordingGUI>(object);
        // Sets the fields straight on the managed instance. The cast holds because the line above
        // added exactly this class.
        auto* script = reinterpret_cast<RecordingGUI*>(behaviour.GetInstance());
        script->m_Name = ri2var::StringNew(name);
        script->m_Takes = takes;
        behaviour.SetUseGUILayout(layout);
        return behaviour;
    }

    // The default position (5, 5) lies inside the button that a taking script draws over
    // everything, so a press there is used unless a test moves it.
    static GUIEventRecord Queued(int64_t type, Vector2f position = {5.0f, 5.0f})
    {
        GUIEventRecord event(0);
        event.type = type;
        event.position = position;
        event.clickCount = 1;
        return event;
    }
};
} // namespace

// ---- Events ----

TEST_F(IMGUIManagedTest, EventHashesEqualityAndCleanup)
{
    auto* key = ri2var::New<RovedEngine::Event>();
    // Writing the record behind the managed event sets fields directly, without going through the
    // managed properties under test.
    auto* record = static_cast<GUIEventRecord*>(key->m_Ptr);
    record->type = kGUIEventKeyDown;
    record->keyCode = 97;
    record->modifiers = 2;
    // The value fits 97 * 37 = 3589 with the modifier bits or'ed in, 3589 | 2 = 3591. The repaint
    // below has neither a key nor a position to hash and gives 1 * 37 = 37.
    EXPECT_EQ(key->GetHashCode(), 3591);
    auto* other = ri2var::New<RovedEngine::Event>();
    *static_cast<GUIEventRecord*>(other->m_Ptr) = *record;
    // Equality disregards the modifier bit 32, while the hash takes it in: 3589 | 34 = 3623
    // against 3591.
    static_cast<GUIEventRecord*>(other->m_Ptr)->modifiers = 2 | 32;
    EXPECT_TRUE(key->Equals(other));
    EXPECT_NE(key->GetHashCode(), other->GetHashCode());

    auto* repaint = ri2var::New<RovedEngine::Event>();
    static_cast<GUIEventRecord*>(repaint->m_Ptr)->type = kGUIEventRepaint;
    EXPECT_EQ(repaint->GetHashCode(), 37);
    auto* repaint2 = ri2var::New<RovedEngine::Event>();
    static_cast<GUIEventRecord*>(repaint2->m_Ptr)->type = kGUIEventRepaint;
    // Two repaints carry no key or mouse data to compare, so a repaint equals only itself.
    EXPECT_FALSE(repaint->Equals(repaint2));
    EXPECT_TRUE(repaint->Equals(repaint));

    EXPECT_FALSE(repaint->Equals(ri2var::StringNew("Event"))) << "another type is never equal";

    // Frees the engine record while the managed object lives on. Later calls on it have to raise
    // instead of reaching freed memory, and a null event raises the same exception.
    RovedEngine::EventCalls::Cleanup(key);
    EXPECT_EQ(ManagedExceptionOf([&] { key->get_rawType(); }), "System.NullReferenceException: GetRef");
    EXPECT_EQ(ManagedExceptionOf([&] { RovedEngine::Event::PopEvent(key); }), "System.NullReferenceException: GetRef");
    EXPECT_EQ(ManagedExceptionOf([] { RovedEngine::Event::PopEvent(nullptr); }),
              "System.NullReferenceException: GetRef");
    // Raw records from managed code must be live ones the module made.
    EXPECT_EQ(ManagedExceptionOf([] { RovedEngine::Event::Internal_SetNativeEvent(nullptr); }),
              "System.NullReferenceException: GetRef");
    // A valid record on the test's own stack is refused as well, so the check looks the pointer up
    // among the module's live records and does not stop at null.
    GUIEventRecord foreign(0);
    EXPECT_EQ(ManagedExceptionOf([&] { RovedEngine::Event::Internal_SetNativeEvent(&foreign); }),
              "System.NullReferenceException: GetRef");
}

// The text of an event names its type; keyboard and command events add their data.
TEST_F(IMGUIManagedTest, AnEventsTextNamesItsType)
{
    struct Case
    {
        int64_t type;
        uint16_t character;
        const char* command;
        const char* text;
    };
    // In the key cases a character of 0 is written as a backslash and a zero, while 65 is written
    // as the number and not as a letter.
    const Case cases[] = {
        {kGUIEventRepaint, 0, nullptr, "Repaint"},
        {kGUIEventLayout, 0, nullptr, "Layout"},
        {12, 0, nullptr, "Used"},
        {kGUIEventKeyDown, 0, nullptr, "Event:KeyDown   Character:\\0   Modifiers:2   KeyCode:97"},
        {kGUIEventKeyDown, 65, nullptr, "Event:KeyDown   Character:65   Modifiers:2   KeyCode:97"},
        {14, 0, "Copy", "Event: ExecuteCommand  \"Copy\""},
    };
    for (const Case& c : cases)
    {
        auto* event = ri2var::New<RovedEngine::Event>();
        auto* record = static_cast<GUIEventRecord*>(event->m_Ptr);
        record->type = c.type;
        record->character = c.character;
        // Set for every case, so the cases whose text is a bare type name also show that key data
        // is left out for those types.
        record->keyCode = 97;
        record->modifiers = 2;
        record->SetCommandName(c.command);
        EXPECT_EQ(ri2var::StringToUTF8(event->ToString()), c.text) << c.type;
    }
}

TEST_F(IMGUIManagedTest, MouseAndKeyEventsAreToldByTheTypeTheGUIStateSees)
{
    struct Case
    {
        int32_t type;
        bool mouse, key;
    };
    // 2-3 mouse move and drag; 4-5 key down and up; 7 repaint; -1 below every type.
    // A mouse down or up outside every clip reads as ignored: no mouse event.
    const Case cases[] = {{2, true, false},  {3, true, false},  {4, false, true}, {5, false, true},
                          {6, false, false}, {7, false, false}, {-1, false, false}, {0, false, false},
                          {1, false, false}};
    auto* event = ri2var::New<RovedEngine::Event>();
    auto* record = static_cast<GUIEventRecord*>(event->m_Ptr);
    // The position matters for types 0 and 1 only: outside every clip they read as ignored, so
    // both answers are false. Moves and drags, 2 and 3, still count as mouse events out here.
    record->position = Vector2f(-1000.0f, -1000.0f);
    for (const Case& c : cases)
    {
        record->type = c.type;
        EXPECT_EQ(event->get_isMouse(), c.mouse) << c.type;
        EXPECT_EQ(event->get_isKey(), c.key) << c.type;
    }
}

TEST_F(IMGUIManagedTest, StylePointersFromManagedCodeMustBeLiveStyles)
{
    const std::string getRef = "System.NullReferenceException: GetRef";
    EXPECT_EQ(ManagedExceptionOf([] { RovedEngine::GUIStyleCalls::Internal_GetLineHeight(nullptr); }), getRef);
    ::GUIStyle foreign;
    EXPECT_EQ(ManagedExceptionOf([&] { RovedEngine::GUIStyleCalls::Internal_GetLineHeight(&foreign); }), getRef);
    auto* style = ri2var::New<RovedEngine::GUIStyle>();
    // The positive case: a style made from managed code passes the same check. The expected text
    // is what the helper returns when nothing was raised.
    EXPECT_EQ(ManagedExceptionOf([&] { RovedEngine::GUIStyleCalls::Internal_GetLineHeight(style->m_Ptr); }),
              "no exception");
}

// A copied style owns its record: every state, offset and flag comes along,
// and changing the copy leaves the source as it was.
TEST_F(IMGUIManagedTest, ACopiedStyleHasEveryStateOffsetAndFlagOfItsSourceInARecordOfItsOwn)
{
    auto* source = ri2var::New<RovedEngine::GUIStyle>();
    auto& native = *static_cast<::GUIStyle*>(source->m_Ptr);
    native.name = "source";
    // Every state gets its own background ID and its own red value, so a state that is skipped or
    // copied into the wrong slot shows. The IDs name no texture; they are only compared as
    // numbers.
    for (int32_t i = 0; i < ::GUIStyle::kStateCount; ++i)
        native.states[i] = GUIStyleState{100 + i, ColorRGBAf{0.1f * float(i), 0.5f, 0.25f, 1.0f}};
    // The four offsets together use 1 to 16 without a repeat, in the order left, right, top,
    // bottom. A swapped side or a swapped offset therefore cannot go unnoticed.
    native.border = RectOffset{1, 2, 3, 4};
    native.margin = RectOffset{5, 6, 7, 8};
    native.padding = RectOffset{9, 10, 11, 12};
    native.overflow = RectOffset{13, 14, 15, 16};
    native.imagePosition = 2;
    native.alignment = 7;
    native.wordWrap = true;
    native.richText = false;
    native.fontSize = 21;
    native.fontStyle = 3;
    native.fixedWidth = 40.0f;
    native.stretchHeight = true;
    native.contentOffset = Vector2f{2.0f, -3.0f};

    auto* copy = ri2var::New<RovedEngine::GUIStyle>(source);
    // An assertion rather than an expectation: if both handles shared one record, the comparisons
    // below would compare the source with itself.
    ASSERT_NE(copy->m_Ptr, source->m_Ptr);
    auto& copied = *static_cast<::GUIStyle*>(copy->m_Ptr);
    EXPECT_STREQ(copied.name.c_str(), "source");
    for (int32_t i = 0; i < ::GUIStyle::kStateCount; ++i)
    {
        EXPECT_EQ(copied.states[i].background, 100 + i) << i;
        EXPECT_EQ(copied.states[i].textColor.r, native.states[i].textColor.r) << i;
    }
    EXPECT_EQ(copied.border.bottom, 4);
    EXPECT_EQ(copied.margin.left, 5);
    EXPECT_EQ(copied.padding.right, 10);
    EXPECT_EQ(copied.overflow.top, 15);
    EXPECT_EQ(copied.imagePosition, 2);
    EXPECT_EQ(copied.alignment, 7);
    EXPECT_TRUE(copied.wordWrap);
    EXPECT_FALSE(copied.richText);
    EXPECT_EQ(copied.fontSize, 21);
    EXPECT_EQ(copied.fontStyle, 3);
    EXPECT_EQ(copied.fixedWidth, 40.0f);
    EXPECT_TRUE(copied.stretchHeight);
    EXPECT_EQ(copied.contentOffset, (Vector2f{2.0f, -3.0f}));

    // These three writes go through handles of the copy: an offset, a plain value and a state.
    // Each must reach the copy's record only.
    copy->get_padding()->set_left(99);
    copy->set_fontSize(8);
    copy->get_onFocused()->set_textColor(RovedEngine::Color{1.0f, 1.0f, 1.0f, 1.0f});
    EXPECT_EQ(native.padding.left, 9);
    EXPECT_EQ(native.fontSize, 21);
    // onFocused is state 7, whose red was set to 0.1 * 7 = 0.7; white written to the copy must not
    // have reached it.
    EXPECT_FLOAT_EQ(native.states[7].textColor.r, 0.7f);
}

// A state's handle is made once and kept; assigning a state copies it into the
// style's own record; both clip-offset properties reach the one offset.
TEST_F(IMGUIManagedTest, StateHandlesAreKeptAssignedStatesCopiedAndBothClipOffsetsShared)
{
    auto* style = ri2var::New<RovedEngine::GUIStyle>();
    auto* other = ri2var::New<RovedEngine::GUIStyle>();
    auto& native = *static_cast<::GUIStyle*>(style->m_Ptr);
    auto& otherNative = *static_cast<::GUIStyle*>(other->m_Ptr);
    RovedEngine::GUIStyleState* normal = style->get_normal();
    EXPECT_EQ(style->get_normal(), normal);
    // The handle points into the style's own record, so a write through it changes the style at
    // once, with nothing to store back.
    EXPECT_EQ(normal->m_Ptr, static_cast<void*>(&native.states[0]));

    otherNative.states[0] = GUIStyleState{7, ColorRGBAf{0.5f, 0.25f, 0.125f, 1.0f}};
    // Copies the values of the other style's state into this record; it does not swap the handle
    // or the pointer behind it.
    style->set_normal(other->get_normal());
    EXPECT_EQ(native.states[0].background, 7);
    EXPECT_FLOAT_EQ(native.states[0].textColor.g, 0.25f);
    other->get_normal()->set_textColor(RovedEngine::Color{1.0f, 1.0f, 1.0f, 1.0f});
    EXPECT_FLOAT_EQ(native.states[0].textColor.g, 0.25f) << "the assigned state is a copy";
    EXPECT_EQ(style->get_normal(), normal) << "the handle stays the style's own";

    // Each property is written once and read through the other one, which works only if both use
    // the same stored offset.
    style->set_clipOffset(RovedEngine::Vector2{4.0f, -2.0f});
    EXPECT_EQ(style->get_Internal_clipOffset().x, 4.0f);
    style->set_Internal_clipOffset(RovedEngine::Vector2{1.0f, 3.0f});
    EXPECT_EQ(style->get_clipOffset().y, 3.0f);
}

// A null content is measured as an empty one, with one warning per call; no
// window answers for an ID that names none.
TEST_F(IMGUIManagedTest, ANullContentWarnsOncePerCallAndUnknownWindowsHaveAnEmptyRect)
{
    auto* style = ri2var::New<RovedEngine::GUIStyle>();
    // With both sizes fixed, the expected result is just 30 by 12 and depends on no font, which
    // this test does not have.
    style->set_fixedWidth(30.0f);
    style->set_fixedHeight(12.0f);
    LogCapture log;
    RovedEngine::Vector2 size{};
    RovedEngine::GUIStyleCalls::Internal_CalcSize(style->m_Ptr, nullptr, &size);
    EXPECT_EQ(size.x, 30.0f);
    EXPECT_EQ(size.y, 12.0f);
    ASSERT_EQ(log.CountContaining("GUIContent is null. Use GUIContent.none."), 1u);
    EXPECT_EQ(log.Entries().back().type, kLogTypeWarning);
    // A second call through another entry point has to warn again: the total rises to 2, so the
    // warning is per call and not once per process.
    RovedEngine::GUIStyleCalls::Internal_CalcHeight(style->m_Ptr, nullptr, 100.0f);
    EXPECT_EQ(log.CountContaining("GUIContent is null. Use GUIContent.none."), 2u);

    for (const int32_t id : {0, 7, -1})
    {
        // Starts with four non-zero values, so a call that left the rectangle alone for an unknown
        // ID would fail on each of them.
        RovedEngine::Rect rect{1.0f, 2.0f, 3.0f, 4.0f};
        RovedEngine::GUILayoutUtilityCalls::INTERNAL_CALL_Internal_GetWindowRect(id, &rect);
        EXPECT_EQ(rect.x, 0.0f) << id;
        EXPECT_EQ(rect.y, 0.0f) << id;
        EXPECT_EQ(rect.width, 0.0f) << id;
        EXPECT_EQ(rect.height, 0.0f) << id;
    }
}

TEST_F(IMGUIManagedTest, AFreshTextEditStateHasTheEmptyStyleNoScrollItsOwnContentAndNoControl)
{
    auto* first = ri2var::New<RovedEngine::GuiTextEditState>();
    auto* second = ri2var::New<RovedEngine::GuiTextEditState>();
    // The empty style is one shared object, so the handles themselves are compared. The content,
    // checked below, must not be shared in this way.
    EXPECT_EQ(first->style, RovedEngine::GUIStyle::get_none());
    EXPECT_EQ(first->scrollOffset.x, 0.0f);
    EXPECT_EQ(first->scrollOffset.y, 0.0f);
    ASSERT_NE(first->content, nullptr);
    EXPECT_EQ(ri2var::StringToUTF8(first->content->get_text()), "");
    EXPECT_EQ(first->controlID, -1);
    // Editing one field's content never shows in another's.
    EXPECT_NE(first->content, second->content);
    EXPECT_NE(first->content, RovedEngine::GUIContent::get_none());
}

TEST_F(IMGUIManagedTest, TemporaryContentsAreSharedOverwrittenAndClearedAtTheEndOfAPass)
{
    using RovedEngine::GUIContent;
    GUIContent* a = GUIContent::TempText(ri2var::StringNew("A"));
    a->set_tooltip(ri2var::StringNew("tip"));
    GUIContent* b = GUIContent::TempText(ri2var::StringNew("B"));
    // One shared content: the second call overwrites the first's text and drops its tooltip.
    EXPECT_EQ(a, b);
    EXPECT_EQ(ri2var::StringToUTF8(a->get_text()), "B");
    EXPECT_EQ(ri2var::StringToUTF8(a->get_tooltip()), "");
    // Text and image temporaries are separate objects, so a caller may hold one of each at the
    // same time, but not two texts.
    EXPECT_NE(GUIContent::TempImage(nullptr), b);
    EXPECT_NE(b, GUIContent::get_none());

    GUIContent::ResetTemporaries();
    // After the reset the text is null, not an empty string. The shared empty content is a
    // different object and keeps its empty text.
    EXPECT_EQ(b->get_text(), nullptr);
    EXPECT_EQ(ri2var::StringToUTF8(b->get_tooltip()), "");
    EXPECT_EQ(ri2var::StringToUTF8(GUIContent::get_none()->get_text()), "");
}

TEST_F(IMGUIManagedTest, RecordsReleasedOffTheMainThreadAreFreedByTheMainThread)
{
    auto* style = ri2var::New<RovedEngine::GUIStyle>();
    auto* record = static_cast<::GUIStyle*>(style->m_Ptr);
    RunOnAttachedThread([&] { RovedEngine::GUIStyleCalls::Cleanup(style); });
    // The managed handle is cleared at once, on the calling thread, although the record behind it
    // still exists.
    EXPECT_EQ(style->m_Ptr, nullptr);
    EXPECT_TRUE(IsLiveGUIStyle(record));
    // Stands for the main thread's turn: the release was queued as a message, and the record dies
    // when that message is run.
    DrainMessageQueue();
    EXPECT_FALSE(IsLiveGUIStyle(record));
}

// ---- Pass and skin ----

TEST_F(IMGUIManagedTest, OnlyTheExactExitExceptionEndsAPassSilently)
{
    using System::Reflection::TargetInvocationException;
    // The exit exception is wrapped twice, as nested reflective calls would leave it, so the check
    // has to unwrap down to the innermost exception and not just one level.
    auto* exit = ri2var::New<RovedEngine::GUIExitException>();
    auto* wrapped = ri2var::New<TargetInvocationException>(
        static_cast<System::Exception*>(ri2var::New<TargetInvocationException>(static_cast<System::Exception*>(exit))));
    EXPECT_TRUE(RovedEngine::GUIUtility::EndGUIFromException(wrapped));
    EXPECT_FALSE(RovedEngine::GUIUtility::EndGUIFromException(ri2var::New<DerivedExit>()));
    // A wrapper with nothing inside ends the unwrapping at null, which must count as an ordinary
    // failure and not as an exit.
    EXPECT_FALSE(RovedEngine::GUIUtility::EndGUIFromException(ri2var::New<TargetInvocationException>(nullptr)));
    EXPECT_FALSE(RovedEngine::GUIUtility::EndGUIFromException(nullptr));
}

// A pass remembers its skin mode and owner; without automatic layout it makes no
// layout state at its start, yet its end re-selects the owner's state.
TEST_F(IMGUIManagedTest, APassKeepsItsSkinModeAndOwnerAndEndsOnTheOwnersLayoutState)
{
    using RovedEngine::GUILayoutUtility;
    using RovedEngine::GUIUtility;
    // This number and the next one up serve as owners here; the check that no state exists yet
    // needs an owner whose state was not made before.
    constexpr int32_t kOwner = 4077;
    GUIDisplayState& state = GetCurrentGUIState();
    // Opens a pass by hand, since the GUI functions refuse to work at depth 0. The test lowers the
    // depth again at its end.
    ++state.nestingDepth;
    RovedEngine::Event::Internal_MakeMasterEventCurrent(0);
    static_cast<GUIEventRecord*>(RovedEngine::Event::get_current()->m_Ptr)->type = kGUIEventLayout;

    GUILayoutUtility::get_current(); // the layout statics exist
    // Skin mode 1, the owner's ID and layout type 0, which means no automatic layout.
    GUIUtility::BeginGUI(1, kOwner, 0);
    EXPECT_EQ(GUIUtility::skinMode, 1);
    EXPECT_EQ(GUIUtility::passOwnerId, kOwner);
    RovedEngine::GUILayoutState* unused = nullptr;
    EXPECT_FALSE(GUILayoutUtility::storedStates->TryGetValue(kOwner, unused)) << "no layout state at the start";

    // Moves the selection to another owner's state, as code inside a pass might, so that EndGUI
    // has something to undo.
    RovedEngine::GUILayoutState* other = GUILayoutUtility::SelectState(kOwner + 1, false);
    other->topLevel = ri2var::New<RovedEngine::GUILayoutStrip>();
    // The current state and the other owner's state now share one strip. If EndGUI did run a
    // layout, it would start from this strip, whose width is checked below.
    GUILayoutUtility::get_current()->topLevel = other->topLevel;
    GUIUtility::EndGUI(0);
    RovedEngine::GUILayoutState* owners = nullptr;
    // The owner's state did not exist after BeginGUI, so re-selecting it in EndGUI is what created
    // it.
    ASSERT_TRUE(GUILayoutUtility::storedStates->TryGetValue(kOwner, owners));
    EXPECT_EQ(GUILayoutUtility::get_current()->topLevel, owners->topLevel);
    EXPECT_EQ(other->topLevel->rect.width, 0.0f) << "layout type 0 lays nothing out";
    --state.nestingDepth;
}

TEST_F(IMGUIManagedTest, AGUIMethodsDisplayMaskComesFromItsTargetAttribute)
{
    // The mask has bit n set for display n: display 1 gives 1 << 1 = 2, displays 0 and 1 give 1 |
    // 2 = 3, and display 2 gives 4. With no attribute it is -1, which has all bits set.
    auto mask = [](ri2var::Class* klass, const char* method)
    {
        return RovedEngine::GUITargetAttribute::GetGUITargetAttrValue(static_cast<System::Type*>(ri2var::ClassGetSystemType(klass)),
                                                                      ri2var::StringNew(method));
    };
    EXPECT_EQ(mask(ri2var::ClassOf<TargetedGUI>(), "OnGUI"), 2) << "display 1 only";
    EXPECT_EQ(mask(ri2var::ClassOf<ThrowingGUI>(), "OnGUI"), -1) << "no attribute: every display";
    EXPECT_EQ(mask(ri2var::ClassOf<TargetedGUI>(), "Missing"), -1) << "no such method";
    EXPECT_EQ(mask(ri2var::ClassOf<TwoDisplayGUI>(), "OnGUI"), 3) << "displays 0 and 1";
    EXPECT_EQ(mask(ri2var::ClassOf<InheritingGUI>(), "OnGUI"), 3) << "an override inherits its base's attribute";
    EXPECT_EQ(mask(ri2var::ClassOf<RetargetedGUI>(), "OnGUI"), 4) << "an override's own attribute comes first";
}

TEST_F(IMGUIManagedTest, ControlsOutsideAPassRaiseTheArgumentException)
{
    EXPECT_EQ(ManagedExceptionOf([] { RovedEngine::GUI::DrawButton(RovedEngine::Rect{0, 0, 10, 10}, ri2var::StringNew("x")); }),
              "System.ArgumentException: You can only call GUI functions from inside OnGUI.");
}

TEST_F(IMGUIManagedTest, SkinsFindStylesIgnoringCaseAndReturnTheErrorStyleForUnknownOnes)
{
    auto* skin = ri2var::New<RovedEngine::GUISkin>();
    auto* custom = ri2var::New<RovedEngine::GUIStyle>();
    // Upper case against the lower-case lookup below. The custom style wins the lookup by name,
    // while the button property keeps answering the built-in slot.
    custom->set_name(ri2var::StringNew("BUTTON"));
    auto* customs = ri2var::NewArray<RovedEngine::GUIStyle*>(1);
    (*customs)[0] = custom;
    skin->set_customStyles(customs);
    EXPECT_EQ(skin->LookUpStyle(ri2var::StringNew("button")), custom);
    EXPECT_NE(skin->get_button(), custom);
    RovedEngine::GUIStyle* missing = skin->StyleByName(ri2var::StringNew("nothing"));
    // A failed lookup through StyleByName never gives null. It gives one shared style that
    // stretches and has red text, so a wrong name shows on screen.
    EXPECT_EQ(missing, RovedEngine::GUISkin::get_errorStyle());
    EXPECT_TRUE(missing->get_stretchHeight());
    const auto* native = static_cast<const ::GUIStyle*>(missing->m_Ptr);
    EXPECT_EQ(native->states[0].textColor, (ColorRGBAf{1, 0, 0, 1}));
}

TEST_F(IMGUIManagedTest, EachBuiltinSlotHasAGetterAndASetterThatTheTableFollows)
{
    using Skin = RovedEngine::GUISkin;
    struct Slot
    {
        RovedEngine::GUIStyle* (Skin::*get)();
        void (Skin::*set)(RovedEngine::GUIStyle*);
        const char* property; // the style's name in the table, in another letter case
    };
    // The order matters: entry i must describe built-in slot i + 1, because the loop further down
    // compares the two by position. A new style has to be added here at the place of its slot.
    const Slot slots[] = {
        {&Skin::get_box, &Skin::set_box, "box"},
        {&Skin::get_button, &Skin::set_button, "button"},
        {&Skin::get_toggle, &Skin::set_toggle, "toggle"},
        {&Skin::get_label, &Skin::set_label, "label"},
        {&Skin::get_textField, &Skin::set_textField, "textField"},
        {&Skin::get_textArea, &Skin::set_textArea, "textArea"},
        {&Skin::get_window, &Skin::set_window, "window"},
        {&Skin::get_horizontalSlider, &Skin::set_horizontalSlider, "horizontalSlider"},
        {&Skin::get_horizontalSliderThumb, &Skin::set_horizontalSliderThumb, "horizontalSliderThumb"},
        {&Skin::get_verticalSlider, &Skin::set_verticalSlider, "verticalSlider"},
        {&Skin::get_verticalSliderThumb, &Skin::set_verticalSliderThumb, "verticalSliderThumb"},
        {&Skin::get_horizontalScrollbar, &Skin::set_horizontalScrollbar, "horizontalScrollbar"},
        {&Skin::get_horizontalScrollbarThumb, &Skin::set_horizontalScrollbarThumb, "horizontalScrollbarThumb"},
        {&Skin::get_horizontalScrollbarLeftButton, &Skin::set_horizontalScrollbarLeftButton,
         "horizontalScrollbarLeftButton"},
        {&Skin::get_horizontalScrollbarRightButton, &Skin::set_horizontalScrollbarRightButton,
         "horizontalScrollbarRightButton"},
        {&Skin::get_verticalScrollbar, &Skin::set_verticalScrollbar, "verticalScrollbar"},
        {&Skin::get_verticalScrollbarThumb, &Skin::set_verticalScrollbarThumb, "verticalScrollbarThumb"},
        {&Skin::get_verticalScrollbarUpButton, &Skin::set_verticalScrollbarUpButton, "verticalScrollbarUpButton"},
        {&Skin::get_verticalScrollbarDownButton, &Skin::set_verticalScrollbarDownButton, "verticalScrollbarDownButton"},
        {&Skin::get_scrollView, &Skin::set_scrollView, "scrollView"},
    };
    // Made through CreateInstance and not as a bare object, because the skin's table is built when
    // it is enabled.
    auto* skin = RovedEngine::ScriptableObject::CreateInstance<Skin>();
    for (const Slot& slot : slots)
    {
        SCOPED_TRACE(slot.property);
        auto* style = ri2var::New<RovedEngine::GUIStyle>();
        (skin->*slot.set)(style);
        EXPECT_EQ((skin->*slot.get)(), style);
        std::string name = slot.property;
        for (char& c : name)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        // Looked up right after the setter with nothing in between, so the setter itself has to
        // refresh the table. The upper-case name also covers the lookup that ignores case.
        EXPECT_EQ(skin->LookUpStyle(ri2var::StringNew(name.c_str())), style) << "the setter did not refresh the table";
    }
    // Each setter has its own slot.
    for (int32_t slot = 1; slot <= Skin::kBuiltinStyleCount; ++slot)
    {
        // Named first: gcc 12's bounds check computes a member-function call made
        // straight through an indexed array element from the wrong index.
        const Slot& entry = slots[slot - 1];
        // By now each setter has stored a different style, so a getter or setter wired to a
        // neighbour's slot would answer the wrong object.
        EXPECT_EQ((skin->*entry.get)(), skin->GetBuiltinStyle(slot)) << slot;
    }
    // Scripts reach them by name.
    for (const Slot& slot : slots)
    {
        // Looked up by name with 0 arguments for the getter and 1 for the setter, which fails if a
        // property works in C++ but was left out of the class description.
        const std::string getter = "get_" + std::string(slot.property);
        const std::string setter = "set_" + std::string(slot.property);
        EXPECT_NE(ScriptingClassGetMethod(ri2var::ClassOf<Skin>(), getter.c_str(), 0), nullptr) << getter;
        EXPECT_NE(ScriptingClassGetMethod(ri2var::ClassOf<Skin>(), setter.c_str(), 1), nullptr) << setter;
    }
}

TEST_F(IMGUIManagedTest, EnumeratingASkinYieldsEveryStyleOfItsTable)
{
    auto* skin = RovedEngine::ScriptableObject::CreateInstance<RovedEngine::GUISkin>();
    auto walk = [&]
    {
        std::vector<RovedEngine::GUIStyle*> styles;
        auto* items = ri2var::Cast<System::Collections::IEnumerable>(reinterpret_cast<System::Object*>(skin))
                          ->GetEnumerator();
        // Before the first MoveNext there is no current element. Searching backwards from position
        // 0 matches only at the start of the text, so this tests the exception's type and not its
        // message.
        EXPECT_EQ(ManagedExceptionOf([&] { items->get_Current(); }).rfind("System.InvalidOperationException", 0), 0u);
        while (items->MoveNext())
            styles.push_back(reinterpret_cast<RovedEngine::GUIStyle*>(items->get_Current()));
        // Moving on past the end has to keep answering false instead of starting over.
        EXPECT_FALSE(items->MoveNext());
        return styles;
    };
    std::vector<RovedEngine::GUIStyle*> builtin;
    for (int32_t slot = 1; slot <= RovedEngine::GUISkin::kBuiltinStyleCount; ++slot)
        builtin.push_back(skin->GetBuiltinStyle(slot));
    ASSERT_EQ(std::count(builtin.begin(), builtin.end(), nullptr), 0) << "the skin's table is built on enabling";

    // The table's order is no part of the promise, so the handles are compared as sorted lists.
    // Duplicates still count, which a comparison of sets would miss.
    auto sorted = [](std::vector<RovedEngine::GUIStyle*> styles)
    {
        std::sort(styles.begin(), styles.end());
        return styles;
    };
    EXPECT_EQ(sorted(walk()), sorted(builtin)) << "a new skin's custom entry is null";

    // A custom style under a built-in name takes that entry; one under a name of its own adds one.
    auto* renamed = ri2var::New<RovedEngine::GUIStyle>();
    renamed->set_name(ri2var::StringNew("Toggle"));
    auto* extra = ri2var::New<RovedEngine::GUIStyle>();
    extra->set_name(ri2var::StringNew("extra"));
    auto* customs = ri2var::NewArray<RovedEngine::GUIStyle*>(2);
    (*customs)[0] = renamed;
    (*customs)[1] = extra;
    skin->set_customStyles(customs);
    std::vector<RovedEngine::GUIStyle*> expected = builtin;
    // Index 2 is slot 3, the toggle: "Toggle" matches it without regard to case and replaces it in
    // the walk. The style named "extra" matches nothing and makes the walk one longer than the
    // built-in count.
    expected[2] = renamed;
    expected.push_back(extra);
    EXPECT_EQ(sorted(walk()), sorted(expected));
}

TEST_F(IMGUIManagedTest, ASkinStoredUnderTheFormerCustomStylesNameReadsThemBack)
{
    auto* written = RovedEngine::ScriptableObject::CreateInstance<RovedEngine::GUISkin>();
    auto* custom = ri2var::New<RovedEngine::GUIStyle>();
    custom->set_name(ri2var::StringNew("mine"));
    auto* customs = ri2var::NewArray<RovedEngine::GUIStyle*>(1);
    (*customs)[0] = custom;
    written->set_customStyles(customs);
    MonoBehaviour& stored = Native(written);
    dynamic_array<uint8_t> bytes;
    {
        MemoryCacheWriter sink(bytes);
        BinaryWriteTransfer transfer(0);
        transfer.GetCursor().Init(sink);
        stored.TransferWrite(transfer);
        // The writer is completed before its bytes are used; until then the tail of the data may
        // not have reached the array.
        transfer.GetCursor().Complete();
    }
    // The older layout: the same data under "customStyles".
    TypeTree tree;
    // The written bytes carry no field names; those are in the type tree alone. Renaming one node
    // of the tree is therefore enough to imitate the older layout over unchanged data.
    GenerateTypeTree(stored, tree, 0);
    int renamed = 0;
    for (TypeTreeIterator child = tree.Root().FirstChild(); child; child = child.NextSibling())
        if (std::string(child.GetName()) == "m_CustomStyles")
        {
            tree.SetNameString(child, "customStyles");
            ++renamed;
        }
    // Makes sure the rename took place. Without it the data would be read under its present name,
    // and the test would pass without testing anything.
    ASSERT_EQ(renamed, 1);

    auto* read = RovedEngine::ScriptableObject::CreateInstance<RovedEngine::GUISkin>();
    MemoryCacheReader source(bytes.data(), bytes.size(), 64);
    ConvertingReadTransfer transfer;
    transfer.SetupRead(tree.Root(), 0, bytes.size(), 0, kMemBaseObject).Init(source, 0, bytes.size());
    // The converting reader matches fields by the names in the tree, so the skin has to accept the
    // former name for the array to arrive.
    Native(read).TransferConvertingRead(transfer);
    ri2var::Array<RovedEngine::GUIStyle*>* styles = read->get_customStyles();
    ASSERT_NE(styles, nullptr);
    ASSERT_EQ(styles->Length(), 1u);
    ASSERT_NE((*styles)[0], nullptr) << "the stored custom styles were not read";
    EXPECT_EQ(ri2var::StringToUTF8((*styles)[0]->get_name()), "mine");
}

TEST_F(IMGUIManagedTest, LayoutStatesAreKeptPerOwnerAndApartForWindows)
{
    using RovedEngine::GUILayoutUtility;
    RovedEngine::GUILayoutState* owner = GUILayoutUtility::SelectState(5, false);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(GUILayoutUtility::SelectState(5, false), owner);
    // The same number, 5, as the owner above: windows and owners have separate tables, so a
    // window's ID may coincide with a behaviour's without sharing its strips.
    RovedEngine::GUILayoutState* window = GUILayoutUtility::SelectState(5, true);
    ASSERT_NE(window, nullptr);
    EXPECT_NE(window, owner);
    EXPECT_EQ(GUILayoutUtility::SelectState(5, true), window);
}

TEST_F(IMGUIManagedTest, PaddedSizesRoundUpUnlessFixed)
{
    auto* style = ri2var::New<RovedEngine::GUIStyle>();
    RovedEngine::RectOffset* padding = style->get_padding();
    padding->set_left(2);
    padding->set_right(3);
    padding->set_top(1);
    padding->set_bottom(1);
    const RovedEngine::Vector2 padded = style->CalcPaddedSize(RovedEngine::Vector2{10.2f, 5.0f});
    // 10.2 + 2 + 3 = 15.2 rounds up to 16, and 5 + 1 + 1 = 7 is whole already.
    EXPECT_EQ(padded.x, 16.0f);
    EXPECT_EQ(padded.y, 7.0f);
    style->set_fixedWidth(40.0f);
    // The fixed width replaces the whole sum; the padding is not added to it.
    EXPECT_EQ(style->CalcPaddedSize(RovedEngine::Vector2{10.2f, 5.0f}).x, 40.0f);
}

TEST_F(IMGUIManagedTest, OnlyAWrappingStyleOfFreeHeightWithTextDependsOnItsWidthForItsHeight)
{
    using RovedEngine::ImagePosition;
    struct Case
    {
        float fixedHeight;
        bool wordWrap;
        ImagePosition image;
        bool depends;
    };
    // The three false cases each break one condition of the first: no text to show, no wrapping,
    // and a height that is already fixed.
    const Case cases[] = {
        {0.0f, true, ImagePosition::ImageLeft, true},   {0.0f, true, ImagePosition::TextOnly, true},
        {0.0f, true, ImagePosition::ImageOnly, false},  {0.0f, false, ImagePosition::ImageLeft, false},
        {20.0f, true, ImagePosition::ImageLeft, false},
    };
    for (const Case& c : cases)
    {
        auto* style = ri2var::New<RovedEngine::GUIStyle>();
        style->set_fixedHeight(c.fixedHeight);
        style->set_wordWrap(c.wordWrap);
        style->set_imagePosition(c.image);
        EXPECT_EQ(style->get_heightDependsOnWidth(), c.depends)
            << c.fixedHeight << " " << c.wordWrap << " " << int(c.image);
    }
}

TEST_F(IMGUIManagedTest, OneMasterEventServesEveryDisplay)
{
    RovedEngine::Event::Internal_MakeMasterEventCurrent(0);
    RovedEngine::Event* first = RovedEngine::Event::get_current();
    ASSERT_NE(first, nullptr);
    RovedEngine::Event::Internal_MakeMasterEventCurrent(1);
    // The same managed object is compared, so a script that kept the current event from one
    // display holds the one used for the next. Only the display index inside its record changes.
    EXPECT_EQ(RovedEngine::Event::get_current(), first);
    EXPECT_EQ(static_cast<GUIEventRecord*>(first->m_Ptr)->displayIndex, 1);
    RovedEngine::Event::Internal_MakeMasterEventCurrent(0);
    EXPECT_EQ(static_cast<GUIEventRecord*>(first->m_Ptr)->displayIndex, 0);
}

TEST_F(IMGUIManagedTest, ACursorFlashSpeedBelowZeroIsTheEnginesAndZeroNeverBlinks)
{
    auto* settings = ri2var::New<RovedEngine::GUISettings>();
    // -1 is the stored default and stands for "ask the engine". The property answers the engine's
    // value then, while the field keeps -1.
    EXPECT_EQ(settings->cursorFlashSpeed, -1.0f);
    EXPECT_GT(settings->get_cursorFlashSpeed(), 0.0f) << "the engine's blink period";
    settings->cursorFlashSpeed = 0.0f;
    // Zero has to pass through unchanged; treating it like a negative value would make a cursor
    // that must not blink start blinking.
    EXPECT_EQ(settings->get_cursorFlashSpeed(), 0.0f);
}

namespace
{
// Stands in for the module's cursor drawing: the colour of each cursor drawn.
std::vector<RovedEngine::Color>& CursorsDrawn()
{
    static std::vector<RovedEngine::Color> colours;
    return colours;
}
// Has the signature of the internal call it replaces, since it is stored in that call's function
// cell and called through it.
void RecordCursor(void*, RovedEngine::Rect*, RovedEngine::GUIContent*, int32_t, RovedEngine::Color* colour)
{
    CursorsDrawn().push_back(*colour);
}
} // namespace

TEST_F(IMGUIManagedTest, TheCursorIsDrawnOnlyInARepaintAndASpeedOfZeroAlwaysShowsIt)
{
    using DrawCursorCall = std::remove_cvref_t<decltype(RovedEngine::GUIStyleCalls::INTERNAL_CALL_Internal_DrawCursor)>;
    // Puts the real function back however the test is left, including an early return from a
    // failed assertion. The original is read in the member's initialiser, which runs before the
    // constructor's body overwrites the cell.
    struct Swap
    {
        DrawCursorCall::Function original = DrawCursorCall::Get();
        Swap() { DrawCursorCall::cell.store(&RecordCursor); }
        ~Swap() { DrawCursorCall::cell.store(original); }
    } swap;
    CursorsDrawn().clear();

    // Inside a pass, as an OnGUI would be.
    struct InsidePass
    {
        // The same guard for the nesting depth: without a pass the skin could not be set, and a
        // depth left at 1 would let later tests call GUI functions outside one.
        InsidePass() { GetCurrentGUIState().nestingDepth = 1; }
        ~InsidePass() { GetCurrentGUIState().nestingDepth = 0; }
    } inside;
    auto* skin = ri2var::New<RovedEngine::GUISkin>();
    RovedEngine::GUI::SetSkin(skin);
    RovedEngine::GUISettings* settings = skin->get_settings();
    settings->cursorFlashSpeed = 0.0f;
    // The channels differ from each other, so a colour with swapped channels or the engine's
    // default would not pass for the skin's.
    settings->cursorColor = RovedEngine::Color{0.25f, 0.5f, 0.75f, 1.0f};
    RovedEngine::Event::Internal_MakeMasterEventCurrent(0);
    auto* record = static_cast<GUIEventRecord*>(RovedEngine::Event::get_current()->m_Ptr);
    auto* style = ri2var::New<RovedEngine::GUIStyle>();
    const RovedEngine::Rect where{0.0f, 0.0f, 100.0f, 20.0f};

    // Mouse down, up, move, drag, key down, up, scroll, layout, used, ignore: no cursor.
    for (const int64_t type : {0, 1, 2, 3, 4, 5, 6, 8, 12, 11})
    {
        record->type = type;
        // A cursor drawn for one of these types would stay in the list, so the exact count after
        // the repaint covers the whole loop as well.
        style->DrawCursor(where, RovedEngine::GUIContent::get_none(), 1, 0);
        EXPECT_TRUE(CursorsDrawn().empty()) << "event type " << type;
    }
    record->type = kGUIEventRepaint;
    style->DrawCursor(where, RovedEngine::GUIContent::get_none(), 1, 0);
    ASSERT_EQ(CursorsDrawn().size(), 1u);
    // A speed of zero never blinks: the skin's colour whatever the time.
    EXPECT_EQ(CursorsDrawn()[0].r, 0.25f);
    EXPECT_EQ(CursorsDrawn()[0].b, 0.75f);
    EXPECT_EQ(CursorsDrawn()[0].a, 1.0f);
}

// ---- Layout ----

namespace
{
// Makes a cell without a style that is always 10 points high, so the tests built on it differ in
// width limits and stretch alone.
RovedEngine::GUILayoutCell* Cell(float minWidth, float maxWidth, int32_t stretch = 0)
{
    auto* cell = ri2var::New<RovedEngine::GUILayoutCell>(minWidth, maxWidth, 10.0f, 10.0f, static_cast<RovedEngine::GUIStyle*>(nullptr));
    cell->stretchWidth = stretch;
    return cell;
}

// Builds a row by filling the strip's children directly, without a layout event. A new strip is a
// column, so the direction has to be switched off here.
RovedEngine::GUILayoutStrip* Row(std::initializer_list<RovedEngine::GUILayoutCell*> cells)
{
    auto* row = ri2var::New<RovedEngine::GUILayoutStrip>();
    row->vertical = false;
    for (RovedEngine::GUILayoutCell* cell : cells)
        row->children->Add(cell);
    return row;
}
} // namespace

TEST_F(IMGUIManagedTest, ARowSharesItsWidthBetweenMinimaMaximaAndStretch)
{
    struct Case
    {
        float width;
        int32_t lastStretch;
        float x[3], w[3];
    };
    // At 90 the row lies halfway between its minima, 30, and its maxima, 150, so each cell gets 10
    // + 0.5 * 40 = 30. At 200 all reach their maximum of 50, and the 50 points left over go to the
    // one stretching cell, which becomes 100.
    const Case cases[] = {{90.0f, 0, {0, 30, 60}, {30, 30, 30}}, {200.0f, 1, {0, 50, 100}, {50, 50, 100}}};
    for (const Case& c : cases)
    {
        RovedEngine::GUILayoutCell* cells[3] = {Cell(10, 50), Cell(10, 50), Cell(10, 50, c.lastStretch)};
        RovedEngine::GUILayoutStrip* row = Row({cells[0], cells[1], cells[2]});
        // Measuring comes first: placing shares the width out by the sums of the children's limits
        // that this call gathers.
        row->MeasureWidth();
        row->PlaceHorizontally(0.0f, c.width);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(cells[i]->rect.x, c.x[i]) << c.width << " cell " << i;
            EXPECT_EQ(cells[i]->rect.width, c.w[i]) << c.width << " cell " << i;
        }
    }
}

TEST_F(IMGUIManagedTest, NeighbouringMarginsCollapseToTheLarger)
{
    auto* left = ri2var::New<RovedEngine::GUIStyle>();
    left->get_margin()->set_right(4);
    auto* right = ri2var::New<RovedEngine::GUIStyle>();
    right->get_margin()->set_left(6);
    auto* a = ri2var::New<RovedEngine::GUILayoutCell>(10.0f, 10.0f, 10.0f, 10.0f, left);
    auto* b = ri2var::New<RovedEngine::GUILayoutCell>(10.0f, 10.0f, 10.0f, 10.0f, right);
    RovedEngine::GUILayoutStrip* row = Row({a, b});
    row->MeasureWidth();
    row->PlaceHorizontally(0.0f, 100.0f);
    // The gap is 6, the larger of the facing margins 4 and 6, and not their sum of 10.
    EXPECT_EQ(b->rect.x - (a->rect.x + a->rect.width), 6.0f);
}

TEST_F(IMGUIManagedTest, ConstraintOrderDecidesConflictingLimits)
{
    const auto constraints = [](int32_t firstKind, float first, int32_t secondKind, float second)
    {
        auto* array = ri2var::NewArray<RovedEngine::GUILayoutConstraint*>(2);
        (*array)[0] = ri2var::New<RovedEngine::GUILayoutConstraint>(firstKind, ri2var::Box(first));
        (*array)[1] = ri2var::New<RovedEngine::GUILayoutConstraint>(secondKind, ri2var::Box(second));
        return array;
    };
    RovedEngine::GUILayoutCell* cell = Cell(0, 0);
    // Constraints are applied in array order and each one drags the other limit along. Here the
    // maximum of 10 comes last and pulls the minimum down from 20; in the reverse order below, the
    // minimum of 20 pushes the maximum up from 10.
    cell->TakeConstraints(constraints(RovedEngine::GUILayoutConstraint::MinWidth, 20, RovedEngine::GUILayoutConstraint::MaxWidth, 10));
    EXPECT_EQ(cell->minWidth, 10.0f);
    EXPECT_EQ(cell->maxWidth, 10.0f);
    cell = Cell(0, 0);
    cell->TakeConstraints(constraints(RovedEngine::GUILayoutConstraint::MaxWidth, 10, RovedEngine::GUILayoutConstraint::MinWidth, 20));
    EXPECT_EQ(cell->minWidth, 20.0f);
    EXPECT_EQ(cell->maxWidth, 20.0f);
    // A value of the wrong kind raises and leaves the earlier ones applied.
    auto* wrong = ri2var::NewArray<RovedEngine::GUILayoutConstraint*>(1);
    (*wrong)[0] = ri2var::New<RovedEngine::GUILayoutConstraint>(int32_t(RovedEngine::GUILayoutConstraint::StretchWidth), ri2var::Box(1.0f));
    // The stretch constraint holds an integer. A boxed float is not converted to one, so unboxing
    // it raises.
    EXPECT_NE(ManagedExceptionOf([&] { cell->TakeConstraints(wrong); }).find("InvalidCastException"),
              std::string::npos);
}

TEST_F(IMGUIManagedTest, AScrollStripNarrowerThanItsContentGetsTheHorizontalBar)
{
    auto* strip = ri2var::New<RovedEngine::GUIScrollStrip>();
    strip->vertical = false;
    strip->horizontalBarStyle = ri2var::New<RovedEngine::GUIStyle>();
    strip->verticalBarStyle = ri2var::New<RovedEngine::GUIStyle>();
    strip->children->Add(Cell(300, 300));
    strip->MeasureWidth();
    // A scroll strip can be narrower than its content, so its own minimum is 32 and not the
    // content's 300.
    EXPECT_EQ(strip->minWidth, 32.0f);
    strip->PlaceHorizontally(0.0f, 200.0f);
    EXPECT_TRUE(strip->needsHorizontalBar);
    EXPECT_EQ(strip->rect.width, 200.0f);
    // The strip itself is 200 wide, but its content is laid out at its minimum of 300. That
    // difference is what makes the horizontal bar necessary.
    EXPECT_EQ(strip->clientWidth, 300.0f);

    // A preset minimum holds over the 32-point one; the content's sizes are kept.
    auto* preset = ri2var::New<RovedEngine::GUIScrollStrip>();
    preset->vertical = false;
    preset->minWidth = 80.0f;
    preset->children->Add(Cell(500, 500));
    preset->MeasureWidth();
    EXPECT_EQ(preset->minWidth, 80.0f);
    // The content's own minimum is stored apart from the strip's, since placing still needs it to
    // decide about the bar.
    EXPECT_EQ(preset->contentMinWidth, 500.0f);
}

TEST_F(IMGUIManagedTest, RowsRoundPlacementsHalfToEven)
{
    RovedEngine::GUILayoutCell* cells[3] = {Cell(2.5f, 2.5f), Cell(1, 1), Cell(1, 1)};
    RovedEngine::GUILayoutStrip* row = Row({cells[0], cells[1], cells[2]});
    row->MeasureWidth();
    row->PlaceHorizontally(0.0f, 100.0f);
    // Running positions 0, 2.5 and 3.5; the first width 2.5.
    EXPECT_EQ(cells[0]->rect.width, 2.0f);
    EXPECT_EQ(cells[1]->rect.x, 2.0f);
    EXPECT_EQ(cells[2]->rect.x, 4.0f);
}

// What a strip's style, its constraints and its children's margins make of its
// measured size.
TEST_F(IMGUIManagedTest, StripsMeasureToPaddingFixedSizesAndTheirChildrensMargins)
{
    namespace RE = RovedEngine;
    const auto styleWith = [](int32_t left, int32_t right, int32_t top, int32_t bottom)
    {
        auto* style = ri2var::New<RE::GUIStyle>();
        style->get_margin()->set_left(left);
        style->get_margin()->set_right(right);
        style->get_margin()->set_top(top);
        style->get_margin()->set_bottom(bottom);
        return style;
    };

    // No children: the padding sums, whatever the fixed size says.
    auto* padded = ri2var::New<RE::GUIStyle>();
    padded->get_padding()->set_left(3);
    padded->get_padding()->set_right(4);
    padded->get_padding()->set_top(1);
    padded->get_padding()->set_bottom(2);
    padded->set_fixedWidth(50.0f);
    auto* empty = ri2var::New<RE::GUILayoutStrip>();
    empty->set_style(padded);
    empty->MeasureWidth();
    empty->MeasureHeight();
    // Without children only the padding counts: 3 + 4 = 7 across and 1 + 2 = 3 down. The fixed
    // width of 50 is not looked at in this case.
    EXPECT_EQ(empty->minWidth, 7.0f);
    EXPECT_EQ(empty->maxWidth, 7.0f);
    EXPECT_EQ(empty->minHeight, 3.0f);
    EXPECT_EQ(empty->maxHeight, 3.0f);

    // With children the fixed width wins and nothing stretches.
    auto* fixed = ri2var::New<RE::GUILayoutStrip>();
    fixed->set_style(padded);
    // This cell could grow to 200 and stretch, so the checks below show that the fixed width
    // overrides both.
    fixed->children->Add(Cell(10, 200, 1));
    fixed->MeasureWidth();
    EXPECT_EQ(fixed->minWidth, 50.0f);
    EXPECT_EQ(fixed->maxWidth, 50.0f);
    EXPECT_EQ(fixed->stretchWidth, 0);

    // A column's left and right margins count above the smallest of them; an
    // unstyled column hands the smallest outwards instead of padding with it.
    const auto column = [&]
    {
        // Two cells of width 10 with side margins 3 and 5, and 1 and 1. The smallest margins are 1
        // on either side, and only what exceeds them adds to the width: the first cell needs 10 +
        // 2 + 4 = 16, the second just 10.
        auto* strip = ri2var::New<RE::GUILayoutStrip>();
        strip->children->Add(ri2var::New<RE::GUILayoutCell>(10.0f, 10.0f, 10.0f, 10.0f, styleWith(3, 5, 0, 0)));
        strip->children->Add(ri2var::New<RE::GUILayoutCell>(10.0f, 10.0f, 10.0f, 10.0f, styleWith(1, 1, 0, 0)));
        return strip;
    };
    RE::GUILayoutStrip* unstyled = column();
    unstyled->MeasureWidth();
    EXPECT_EQ(unstyled->childrenMinWidth, 16.0f);
    EXPECT_EQ(unstyled->minWidth, 16.0f);
    EXPECT_EQ(unstyled->outerMargin->get_left(), 1);
    EXPECT_EQ(unstyled->outerMargin->get_right(), 1);
    // A height constraint makes it pad with the margins (the crossing is deliberate).
    RE::GUILayoutStrip* constrained = column();
    auto* heightLimit = ri2var::NewArray<RE::GUILayoutConstraint*>(1);
    (*heightLimit)[0] = RE::GUILayoutConstraint::Height(40.0f);
    // The height option alone is given, yet it is the width measured next that changes: the
    // margins 1 and 1 turn into padding, 16 + 2 = 18, and nothing is handed outwards any more.
    constrained->TakeConstraints(heightLimit);
    EXPECT_TRUE(constrained->heightOptionGiven);
    EXPECT_FALSE(constrained->widthOptionGiven);
    constrained->MeasureWidth();
    EXPECT_EQ(constrained->minWidth, 18.0f);
    EXPECT_EQ(constrained->outerMargin->get_left(), 0);

    // A row's children's top and bottom margins do not enlarge its height.
    RE::GUILayoutStrip* row = Row({ri2var::New<RE::GUILayoutCell>(10.0f, 10.0f, 10.0f, 12.0f, styleWith(0, 0, 5, 5))});
    row->MeasureHeight();
    EXPECT_EQ(row->childrenMinHeight, 10.0f);
    EXPECT_EQ(row->childrenMaxHeight, 12.0f);
    // The margin of 5 is passed outwards instead, where the strip's parent can take it into
    // account.
    EXPECT_EQ(row->outerMargin->get_top(), 5);
}

// The layout event builds an owner's strips afresh; the later events of the frame
// find them again.
TEST_F(IMGUIManagedTest, APassReplacesItsStripsInTheLayoutEventAndReplaysThemAfter)
{
    using RovedEngine::GUILayoutUtility;
    constexpr int32_t kOwner = 3101;
    RovedEngine::Event::Internal_MakeMasterEventCurrent(0);
    auto* record = static_cast<GUIEventRecord*>(RovedEngine::Event::get_current()->m_Ptr);
    record->type = kGUIEventLayout;
    // In a layout event BeginPass gives the owner empty strips. They are stored under the owner's
    // ID as well as made current, which the lookup two lines down checks.
    GUILayoutUtility::BeginPass(kOwner);
    RovedEngine::GUILayoutStrip* built = GUILayoutUtility::get_current()->topLevel;
    RovedEngine::GUILayoutStrip* windows = GUILayoutUtility::get_current()->windows;
    EXPECT_EQ(GUILayoutUtility::SelectState(kOwner, false)->topLevel, built);

    // Selects someone else's state in between, as another behaviour's pass would. The repaint must
    // then find the owner's strips by ID and not just leave the current ones in place.
    GUILayoutUtility::SelectState(kOwner + 1, false);
    record->type = kGUIEventRepaint;
    GUILayoutUtility::BeginPass(kOwner);
    EXPECT_EQ(GUILayoutUtility::get_current()->topLevel, built);
    EXPECT_EQ(GUILayoutUtility::get_current()->windows, windows);

    record->type = kGUIEventLayout;
    GUILayoutUtility::BeginPass(kOwner);
    EXPECT_NE(GUILayoutUtility::get_current()->topLevel, built) << "a new layout event, new strips";
}

// Free strips are boxed by the limits they had before measuring; anything in the
// windows strip that is no strip is refused after the strips before it were laid out.
TEST_F(IMGUIManagedTest, FreeStripsKeepTheirPresetBoxAndOnlyStripsAreLaidOutFree)
{
    using RovedEngine::GUILayoutUtility;
    auto* windows = ri2var::New<RovedEngine::GUILayoutStrip>();
    auto* unboxed = ri2var::New<RovedEngine::GUILayoutStrip>();
    // This strip has no limits of its own, so they are 0 when the layout starts. Its box is 0 by
    // 0, although its content wants 40 to 60.
    unboxed->children->Add(Cell(40, 60));
    auto* boxed = ri2var::New<RovedEngine::GUILayoutStrip>();
    boxed->children->Add(Cell(40, 60));
    boxed->minWidth = 10.0f;
    // The box follows this preset maximum of 50 and not the content's 60.
    boxed->maxWidth = 50.0f;
    boxed->maxHeight = 30.0f;
    boxed->rect.x = 7.0f;
    windows->children->Add(unboxed);
    windows->children->Add(boxed);
    GUILayoutUtility::LayoutFreeStrips(windows);
    EXPECT_EQ(unboxed->rect.width, 0.0f);
    EXPECT_EQ(unboxed->rect.height, 0.0f);
    // The strip's place was set before the layout and stays: a free strip gets its size here, not
    // its position.
    EXPECT_EQ(boxed->rect.x, 7.0f);
    EXPECT_EQ(boxed->rect.width, 50.0f);
    EXPECT_EQ(boxed->rect.height, 30.0f) << "a preset maximum stays the maximum";

    auto* late = ri2var::New<RovedEngine::GUILayoutStrip>();
    late->children->Add(Cell(40, 60));
    late->maxWidth = late->maxHeight = 100.0f;
    auto* mixed = ri2var::New<RovedEngine::GUILayoutStrip>();
    mixed->children->Add(late);
    // A plain cell behind a proper strip. The strips are handled in order, so the first is laid
    // out before the cast of this one fails.
    mixed->children->Add(Cell(1, 1));
    EXPECT_NE(ManagedExceptionOf([&] { GUILayoutUtility::LayoutFreeStrips(mixed); }).find("InvalidCastException"),
              std::string::npos);
    EXPECT_EQ(late->rect.width, 100.0f) << "laid out before the refusal";
}

namespace
{
// A screen of known size for the tests that depend on it. The lock state is static because the
// engine creates and owns the instance, and a test has no handle of this type to set it through.
class SizedScreen : public ScreenManager
{
public:
    int32_t GetCursorLockState() const override { return s_LockState; }
    static inline int32_t s_LockState = 0;
    int32_t GetWidth() const override { return 1136; }
    int32_t GetHeight() const override { return 640; }
    float GetDPI() const override { return 326.0f; }
    bool IsFullscreen() const override { return true; }
};
ScreenManager* MakeSizedScreen(MemoryLabel label)
{
    // Allocated under the label it is given, since the engine owns the object and releases it
    // through ReleaseScreenManager.
    return NewWithLabel<SizedScreen>(label);
}
} // namespace

TEST_F(IMGUIManagedTest, TheTopLevelLayoutFitsTheScreenInPoints)
{
    // The existing manager is released first, so that the one created below comes from the new
    // factory.
    ReleaseScreenManager();
    SetScreenManagerFactory(&MakeSizedScreen);
    CreateScreenManager();
    // Two pixels to a point make the screen of 1136 by 640 pixels 568 by 320 points, the unit the
    // layout works in.
    GetCurrentGUIState().pixelsPerPoint = 2.0f;
    RovedEngine::GUILayoutState* current = RovedEngine::GUILayoutUtility::get_current();
    current->topLevel = ri2var::New<RovedEngine::GUILayoutStrip>();
    // The cell may grow to 5000 and stretches, so the width is limited by the screen and not by
    // the content.
    current->topLevel->children->Add(Cell(10, 5000, 1));
    RovedEngine::GUILayoutUtility::PerformLayout();
    EXPECT_EQ(current->topLevel->rect.width, 568.0f);
    EXPECT_EQ(current->topLevel->rect.height, 10.0f); // the strip's maximum is below the screen's 320
    RovedEngine::GUILayoutUtility::PerformFullScreenLayout();
    EXPECT_EQ(current->topLevel->rect.width, 568.0f);
    // The full-screen layout gives the strip the whole height of 320, where the ordinary one
    // stopped at the content's 10.
    EXPECT_EQ(current->topLevel->rect.height, 320.0f);
    // The display state is not the test's own, so the scale goes back to 1 for whatever runs next.
    GetCurrentGUIState().pixelsPerPoint = 1.0f;
    ReleaseScreenManager();
}

// ---- Dispatch ----

TEST_F(IMGUIManagedTest, TheFirstUserEndsTheWalkAndUsedEventsLeaveTheQueue)
{
    // Both scripts take presses, so a press recorded by the first alone shows that the walk
    // stopped there. Without layout each call is one entry.
    AddGUI("front", true, false);
    AddGUI("back", true, false);
    GUIEventManager& queue = GetGUIEventManager();
    queue.QueueEvent(Queued(kGUIEventPointerMove));
    queue.QueueEvent(Queued(kGUIEventPointerDown));
    queue.QueueEvent(Queued(kGUIEventKeyUp));
    IMGUIEventPumpHook();
    // The move is neither offered nor removed; the press is taken by the first.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"front:0", "front:5", "back:5"}));
    // The key was offered to both scripts and used by neither, so it stays queued behind the move.
    // Only the press is gone.
    ASSERT_EQ(queue.GetEventCount(), 2);
    EXPECT_EQ(queue.GetEventAt(0)->type, kGUIEventPointerMove);
    EXPECT_EQ(queue.GetEventAt(1)->type, kGUIEventKeyUp);
    // A repaint reaches everyone.
    Calls().clear();
    IMGUIRepaintHook(0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"front:7", "back:7"}));
}

TEST_F(IMGUIManagedTest, ALockedCursorPutsTheMouseFarOutside)
{
    ReleaseScreenManager();
    SetScreenManagerFactory(&MakeSizedScreen);
    CreateScreenManager();
    SizedScreen::s_LockState = 1;
    AddGUI("watcher", false, false);
    GetGUIEventManager().QueueEvent(Queued(kGUIEventPointerDown, Vector2f{40.0f, 30.0f}));
    IMGUIEventPumpHook();
    // The queued press was at (40, 30). While the cursor is locked scripts see a position far off
    // the screen instead, so no control can lie under the mouse.
    EXPECT_EQ(LastMouse(), (Vector2f{-10000.0f, -10000.0f}));
    SizedScreen::s_LockState = 0;
    GetGUIEventManager().QueueEvent(Queued(kGUIEventPointerDown, Vector2f{40.0f, 30.0f}));
    // The script uses nothing, so the first press is still queued and is offered again. Both
    // presses now show their real position, because the lock is read at each pump and was not
    // stored with the event.
    IMGUIEventPumpHook();
    EXPECT_EQ(LastMouse(), (Vector2f{40.0f, 30.0f}));
    ReleaseScreenManager();
}

TEST_F(IMGUIManagedTest, LayoutBehavioursGetALayoutPassBeforeTheEvent)
{
    AddGUI("laid", false, true);
    IMGUIRepaintHook(0);
    // One repaint calls OnGUI twice, with layout before repaint, since the controls drawn need the
    // sizes gathered by the layout pass.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"laid:8", "laid:7"}));
}

// A behaviour added in the frame's scripts reaches the repaint before the
// delayed-call pass that would start it: its Start runs first, and once.
TEST_F(IMGUIManagedTest, StartRunsBeforeTheFirstOnGUI)
{
    GameObject& object = MakeObject("late");
    MonoBehaviour& behaviour = AddScript<StartedGUI>(object);
    behaviour.SetUseGUILayout(false);
    IMGUIRepaintHook(0);
    IMGUIRepaintHook(0);
    // The delayed-call pass runs here, after the script was already started by the first repaint.
    // A second start would appear at the end of the list.
    RunFrame();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"start", "gui:7", "gui:7"}));
}

// ---- Windows ----

// A press on a window's drag area and a drag move the window by the mouse's way;
// the next GUI.Window call answers the moved rectangle, and the release lets go.
TEST_F(IMGUIManagedTest, AWindowDraggedByItsTitleMovesWithTheMouse)
{
    WindowGUI::s_Windows = {{7, RovedEngine::Rect{10.0f, 10.0f, 100.0f, 80.0f}}};
    GameObject& object = MakeObject("windows");
    AddScript<WindowGUI>(object).SetUseGUILayout(false);
    IMGUIRepaintHook(0);
    // The window's contents are laid out, then drawn.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"window7:8", "window7:7"}));

    GUIEventManager& queue = GetGUIEventManager();
    // The window spans 10 to 90 down, so y = 15 is 5 points below its top and inside the drag area
    // of 20.
    queue.QueueEvent(Queued(kGUIEventPointerDown, Vector2f{50.0f, 15.0f}));
    GUIEventRecord drag = Queued(kGUIEventPointerDrag, Vector2f{70.0f, 45.0f});
    // The delta is set by hand to match the two positions: 70 - 50 = 20 and 45 - 15 = 30.
    drag.delta = Vector2f{20.0f, 30.0f};
    queue.QueueEvent(drag);
    IMGUIEventPumpHook();
    EXPECT_EQ(queue.GetEventCount(), 0) << "the window used the press and the drag";
    EXPECT_NE(GetSharedControlIDs().hotControl, 0);
    // The drag moved the window inside the engine only. The script learns the new place when its
    // next Window call answers, so a repaint has to come before the list is read: 10 + 20 = 30 and
    // 10 + 30 = 40.
    IMGUIRepaintHook(0);
    const RovedEngine::Rect moved = WindowGUI::s_Windows[0].second;
    EXPECT_EQ((std::vector<float>{moved.x, moved.y, moved.width, moved.height}),
              (std::vector<float>{30.0f, 40.0f, 100.0f, 80.0f}));

    queue.QueueEvent(Queued(kGUIEventPointerUp, Vector2f{70.0f, 45.0f}));
    IMGUIEventPumpHook();
    // The release frees the mouse. It was used too, or the count of 1 below would be higher.
    EXPECT_EQ(GetSharedControlIDs().hotControl, 0);
    // A press below the drag area, inside the window, is still the window's; one
    // outside every window reaches nothing and stays queued.
    queue.QueueEvent(Queued(kGUIEventPointerDown, Vector2f{60.0f, 100.0f}));
    // The moved window covers 30 to 130 across and 40 to 120 down. The press above is inside it
    // but 60 points below its top, while this one misses it altogether.
    queue.QueueEvent(Queued(kGUIEventPointerDown, Vector2f{300.0f, 300.0f}));
    IMGUIEventPumpHook();
    ASSERT_EQ(queue.GetEventCount(), 1);
    EXPECT_EQ(queue.GetEventAt(0)->position.x, 300.0f);
    EXPECT_EQ(WindowGUI::s_Windows[0].second.y, 40.0f) << "no drag from outside the drag area";
}

// Windows are drawn back to front in focus order; a press brings the window under
// it to the front and gives it the keyboard; a window no call names any more closes.
TEST_F(IMGUIManagedTest, APressBringsAWindowToTheFrontAndUnnamedWindowsClose)
{
    WindowGUI::s_Windows = {{1, RovedEngine::Rect{0.0f, 0.0f, 100.0f, 100.0f}},
                            {2, RovedEngine::Rect{50.0f, 50.0f, 100.0f, 100.0f}}};
    GameObject& object = MakeObject("windows");
    AddScript<WindowGUI>(object).SetUseGUILayout(false);
    // The windows open during this repaint. The drawing order is read from the second one, when
    // both exist from the start.
    IMGUIRepaintHook(0);
    Calls().clear();
    IMGUIRepaintHook(0);
    // Window 1 opened first and lies in front: it is drawn last.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"window1:8", "window2:8", "window2:7", "window1:7"}));

    // Where both overlap the front window takes the press.
    GUIEventManager& queue = GetGUIEventManager();
    // Window 1 covers 0 to 100 and window 2 covers 50 to 150 in both directions, so this point
    // lies in both and the order alone decides.
    queue.QueueEvent(Queued(kGUIEventPointerDown, Vector2f{75.0f, 75.0f}));
    Calls().clear();
    IMGUIEventPumpHook();
    // Both windows get a layout call before any event, but the press itself goes to the front
    // window only.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"window1:8", "window2:8", "window1:0"}));
    // Only window 2 lies under (120, 120): it comes to the front.
    queue.QueueEvent(Queued(kGUIEventPointerDown, Vector2f{120.0f, 120.0f}));
    IMGUIEventPumpHook();
    Calls().clear();
    IMGUIRepaintHook(0);
    // The layout calls follow the focus order from front to back and the drawing runs the other
    // way, so window 2 is laid out first and drawn last.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"window2:8", "window1:8", "window1:7", "window2:7"}));
    // Keys go to the focused window only.
    GUIEventRecord key = Queued(kGUIEventKeyDown);
    key.character = 'a';
    queue.QueueEvent(key);
    Calls().clear();
    IMGUIEventPumpHook();
    // Window 2 has the keyboard since the last press. Both windows are still laid out first, but
    // the key, type 4, is not offered to window 1.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"window2:8", "window1:8", "window2:4"}));

    // Window 1 is no longer named: gone after the next two repaints.
    WindowGUI::s_Windows.erase(WindowGUI::s_Windows.begin());
    IMGUIRepaintHook(0);
    IMGUIRepaintHook(0);
    Calls().clear();
    IMGUIRepaintHook(0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"window2:8", "window2:7"}));
    // The list is static, so it is emptied here and no window carries over to another script of
    // this class.
    WindowGUI::s_Windows.clear();
}

TEST_F(IMGUIManagedTest, AThrowingOnGUILeavesTheClipStackEmptyAndTheDepthBalanced)
{
    GameObject& object = MakeObject("thrower");
    // The layout setting is left as it is for a new script; the test looks only at the state after
    // the repaint, not at the number of calls.
    AddScript<ThrowingGUI>(object);
    LogCapture log;
    IMGUIRepaintHook(0);
    EXPECT_TRUE(log.Contains("broken GUI"));
    // The count is 0 although OnGUI never popped its clip area: ending the pass after an exception
    // empties the whole stack, and the depth is lowered on that path as well.
    EXPECT_EQ(GetGUIState(0).clipStack.GetCount(), 0u);
    EXPECT_EQ(GetGUIState(0).nestingDepth, 0);
}

TEST_F(IMGUIManagedTest, TheDisplayStackRefusesPushesBeyondItsSize)
{
    LogCapture log;
    int32_t pushed = 0;
    // The first condition ends the loop even if no push is ever refused; the count would then be
    // one above the size and fail the check below.
    while (pushed <= kGUIDisplayStackSize && PushGUIDisplay(1))
        ++pushed;
    EXPECT_EQ(pushed, kGUIDisplayStackSize);
    EXPECT_TRUE(log.Contains("GUI display stack"));
    for (int32_t i = 0; i < pushed; ++i)
        PopGUIDisplay();
    // As many pops as accepted pushes bring the display back to 0, so the refused push left
    // nothing on the stack.
    EXPECT_EQ(GetCurrentGUIDisplay(), 0);
}
