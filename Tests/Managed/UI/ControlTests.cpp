// Selectables, buttons and toggles: the state machine and its colour and trigger
// transitions, canvas-group permission, navigation scores, button clicks and
// submit flashes, toggles in groups.

#include "Managed/UI/Controls/Button.h"
#include "Managed/UI/Controls/Toggle.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/Graphics/RawImage.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Tests/Managed/UI/UITestScripts.h"
#include "Tests/Managed/UI/UITestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace RovedEngine::UI;
namespace RE = RovedEngine;

namespace
{
// The log of what the listeners heard, in order. They are plain functions without access to the
// fixture, so the log is global; SetUp empties it for each test.
std::vector<std::string> gEvents;
// The button that DisableButton acts on. It must be set before the click event fires, since the
// listener uses it without a null check.
RovedEngine::UI::Button* gButton = nullptr;
void Clicked()
{
    gEvents.push_back("clicked");
}
void DisableButton()
{
    gButton->set_interactable(false);
}
// Each toggle gets a listener of its own because the event passes only the new value, not which
// toggle sent it.
void HeardA(bool on)
{
    gEvents.push_back(std::string("A ") + (on ? "on" : "off"));
}
void HeardB(bool on)
{
    gEvents.push_back(std::string("B ") + (on ? "on" : "off"));
}

// Gives each test a fresh canvas and event system. MakeControl records the object of every control
// it makes, and Shown depends on that record to find the renderer.
class UIControlTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        gEvents.clear();
        m_Canvas = &MakeCanvasObject("Canvas");
        m_EventSystem = Add<EventSystem>(MakeObject("EventSystem"));
    }
    void TearDown() override
    {
        // The current event system is static and would otherwise still refer to this test's system
        // after its objects are gone.
        EventSystem::set_current(nullptr);
        UITest::TearDown();
    }
    // A control over a raw image as its target graphic; fades end at once.
    template <typename T> T* MakeControl(const char* name, float x = 0, float y = 0, GameObject* parent = nullptr)
    {
        GameObject& gameObject = MakeRectObject(name, parent != nullptr ? *parent : *m_Canvas, x, y, 10, 10);
        // The image goes on before the control, which is given no target graphic here and has to
        // find one on its object.
        auto* image = Add<RawImage>(gameObject);
        image->set_texture(ri2var::New<RE::Texture2D>(4, 4));
        T* control = Add<T>(gameObject);
        m_Objects[control] = &gameObject;
        // The colours are edited in a local copy and take effect only through set_colors. With a
        // fade of 0 the new colour can be read at once, without running frames.
        ColorBlock colors = control->get_colors();
        colors.m_FadeDuration = 0;
        control->set_colors(colors);
        return control;
    }
    // Reads the colour the renderer really draws with, not the state the control believes it is
    // in. A control that MakeControl did not make has no entry, and at() throws.
    ColorRGBAf Shown(Selectable* control)
    {
        return static_cast<UI::CanvasRenderer*>(
                   m_Objects.at(control)->QueryComponentExactClassID(ClassID::CanvasRenderer))
            ->GetColor();
    }
    // Makes new event data on each call, so a test that changes the button, as the right click
    // does, leaves later events alone.
    PointerEventData* Pointer()
    {
        auto* data = ri2var::New<PointerEventData>(m_EventSystem);
        data->button = PointerEventData::InputButton::Left;
        return data;
    }

    GameObject* m_Canvas = nullptr;
    EventSystem* m_EventSystem = nullptr;
    std::map<Selectable*, GameObject*> m_Objects;
};

TEST_F(UIControlTest, ColourTintFollowsHoverPressAndInteractability)
{
    auto* button = MakeControl<Button>("Button");
    PointerEventData* pointer = Pointer();
    // Hover comes first and press second, so the two tints, 245/255 and 200/255, show that pressed
    // takes precedence over highlighted.
    button->OnPointerEnter(pointer);
    EXPECT_FLOAT_EQ(Shown(button).r, 245.0f / 255.0f);
    button->OnPointerDown(pointer);
    EXPECT_FLOAT_EQ(Shown(button).r, 200.0f / 255.0f);
    EXPECT_EQ(button->get_currentSelectionState(), Selectable::SelectionState::Pressed);

    button->set_interactable(false);
    EXPECT_FLOAT_EQ(Shown(button).a, 128.0f / 255.0f);
    EXPECT_EQ(m_EventSystem->get_currentSelectedGameObject(), nullptr) << "the press selected it; disabling clears";
    // No exit or release came while the button was disabled, so it returns to the pressed tint and
    // not to the normal one.
    button->set_interactable(true);
    EXPECT_FLOAT_EQ(Shown(button).r, 200.0f / 255.0f) << "the stored pointer state returns";

    ColorBlock colors = button->get_colors();
    colors.m_ColorMultiplier = 2;
    button->set_colors(colors);
    // The colour's alpha of 1 times the multiplier 2 gives 2; it is not clamped to 1.
    EXPECT_FLOAT_EQ(Shown(button).a, 2.0f) << "alpha is multiplied too";
}

TEST_F(UIControlTest, CanvasGroupsAboveDenyUnlessALowerOneIgnoresItsParents)
{
    GameObject& top = MakeRectObject("Top", *m_Canvas, 0, 0, 100, 100, false);
    GameObject& middle = MakeRectObject("Middle", top, 0, 0, 100, 100, false);
    auto* button = MakeControl<Button>("Button", 0, 0, &middle);
    auto& denying = AddComponent<UI::CanvasGroup>(top);
    denying.SetInteractable(false);
    // Told directly, so the check does not depend on the engine sending the notice.
    button->OnCanvasGroupChanged();
    EXPECT_FALSE(button->IsInteractable());

    auto& ignoring = AddComponent<UI::CanvasGroup>(middle);
    // Going up from the button, Middle is met before Top. Since it ignores its parents, the denial
    // on Top no longer counts.
    ignoring.SetIgnoreParentGroups(true);
    button->OnCanvasGroupChanged();
    EXPECT_TRUE(button->IsInteractable());

    ignoring.SetInteractable(false); // ignores its parents but denies itself
    button->OnCanvasGroupChanged();
    EXPECT_FALSE(button->IsInteractable());
}

TEST_F(UIControlTest, NavigationScoresFallWithDistanceAndAngle)
{
    // Edge point of the origin control: (10, 5); candidates' centres 5 right of their corner.
    auto* origin = MakeControl<Button>("Origin", 0, 0);
    auto* far = MakeControl<Button>("Far", 7, 0);  // centre (12, 5): distance 2, score 0.5
    auto* near = MakeControl<Button>("Near", 6, 0); // centre (11, 5): distance 1, score 1
    EXPECT_EQ(origin->FindSelectableOnRight(), near);
    // A control that is not interactable is passed over, although it is the nearest.
    near->set_interactable(false);
    EXPECT_EQ(origin->FindSelectableOnRight(), far);
    near->set_interactable(true);

    // 45 degrees off at distance sqrt 2 scores cos 45 / sqrt 2 = 0.5 exactly and ties with
    // "Far": the one enabled earlier wins.
    auto* slanted = MakeControl<Button>("Slanted", 6, 1);
    // Near scores 1 and would hide the tie between Far and Slanted, so it is taken out of the
    // search.
    near->set_enabled(false);
    EXPECT_EQ(origin->FindSelectableOnRight(), far);
    (void)slanted;

    Navigation explicitNone = Navigation::get_defaultNavigation();
    // Explicit mode uses only the neighbours that were set. None are, so the answer is null and no
    // search takes its place.
    explicitNone.m_Mode = Navigation::Mode::Explicit;
    origin->set_navigation(explicitNone);
    EXPECT_EQ(origin->FindSelectableOnRight(), nullptr);
    // Vertical mode rules out moves to the side, so nothing is found although Far still lies to
    // the right.
    explicitNone.m_Mode = Navigation::Mode::Vertical;
    origin->set_navigation(explicitNone);
    EXPECT_EQ(origin->FindSelectableOnRight(), nullptr);
}

// An animation transition reaches the animator on the control's object: every
// trigger of the four states is reset, then the shown state's is set. The animator's
// trigger and controller calls are answered here; whether the animator is there,
// enabled and given a controller decides whether anything is sent.
TEST_F(UIControlTest, AnimationTransitionsResetEveryTriggerThenSetOne)
{
    namespace Calls = RE::AnimatorCalls;
    // Static because the lambda that returns it captures nothing; the test changes what it answers
    // by assigning here.
    static RE::RuntimeAnimatorController* s_Controller = nullptr;
    Calls::SetTriggerString.cell = [](RE::Animator*, System::String* name)
    { UITests::Journal().push_back("set:" + ri2var::StringToUTF8(name)); };
    Calls::ResetTriggerString.cell = [](RE::Animator*, System::String* name)
    { UITests::Journal().push_back("reset:" + ri2var::StringToUTF8(name)); };
    Calls::get_runtimeAnimatorController.cell = [](RE::Animator*) { return s_Controller; };
    Object* controller = Object::CreateByClassID(ClassID::DescribedAnimatorController, 0, kMemBaseObject,
                                                 kCreateObjectDefault);
    auto* managedController =
        reinterpret_cast<RE::RuntimeAnimatorController*>(GetOrCreateScriptingWrapper(controller));

    auto* button = MakeControl<Button>("Button");
    button->set_transition(Selectable::TransitionMode::Animation);
    // Leaving first puts the button back to normal, so that entering is a real change of state.
    // The second clear drops the triggers sent by the exit, and the caller gets a copy of what the
    // enter alone sent.
    auto enter = [&]
    {
        UITests::Journal().clear();
        button->OnPointerExit(Pointer());
        UITests::Journal().clear();
        button->OnPointerEnter(Pointer());
        return UITests::Journal();
    };
    EXPECT_TRUE(enter().empty()) << "no animator";
    auto& animator = AddComponent<Animator>(*m_Objects.at(button));
    s_Controller = nullptr;
    EXPECT_TRUE(enter().empty()) << "an animator without a controller";
    s_Controller = managedController;
    // Highlighted is reset with the others and then set, so no trigger left from an earlier state
    // can fire beside it.
    EXPECT_EQ(enter(), (std::vector<std::string>{"reset:Normal", "reset:Pressed", "reset:Highlighted",
                                                  "reset:Disabled", "set:Highlighted"}));
    animator.SetEnabled(false);
    EXPECT_TRUE(enter().empty()) << "a disabled animator";

    // The cells outlast the test, so they are emptied, and the controller is forgotten before the
    // object behind it is deleted.
    s_Controller = nullptr;
    Calls::SetTriggerString.cell = nullptr;
    Calls::ResetTriggerString.cell = nullptr;
    Calls::get_runtimeAnimatorController.cell = nullptr;
    DeleteObject(controller);
}

TEST_F(UIControlTest, ButtonsClickOnTheLeftButtonAndFlashOnSubmit)
{
    auto* button = MakeControl<Button>("Button");
    ColorBlock colors = button->get_colors();
    // MakeControl set the fade to 0; the flash needs a real duration to be seen returning to
    // normal.
    colors.m_FadeDuration = 0.1f;
    button->set_colors(colors);
    button->get_onClick()->AddListener(ri2var::MakeDelegate<RE::EventCallback, &Clicked>());

    PointerEventData* right = Pointer();
    right->button = PointerEventData::InputButton::Right;
    button->OnPointerClick(right);
    EXPECT_TRUE(gEvents.empty());
    button->OnPointerClick(Pointer());
    EXPECT_EQ(gEvents.size(), 1u);

    gEvents.clear();
    button->OnSubmit(Pointer());
    // The click is raised inside OnSubmit itself, before any frame has run.
    EXPECT_EQ(gEvents.size(), 1u);
    // Six frames of 0.05 make 0.3 seconds, three times the fade, which leaves time to fade to
    // pressed and back.
    for (int i = 0; i < 6; ++i)
        RunFrame(0.05);
    EXPECT_FLOAT_EQ(Shown(button).r, 1.0f) << "back to normal after the flash";
}

TEST_F(UIControlTest, AListenerThatDisablesTheButtonStopsTheFlash)
{
    auto* button = MakeControl<Button>("Button");
    gButton = button;
    button->get_onClick()->AddListener(ri2var::MakeDelegate<RE::EventCallback, &DisableButton>());
    // The listener runs during this call and disables the button, so OnSubmit has to look at the
    // state again before it shows the press.
    button->OnSubmit(Pointer());
    // A frame is run so that a flash wrongly started would have time to change the colour.
    RunFrame(0.2);
    EXPECT_FLOAT_EQ(Shown(button).a, 128.0f / 255.0f) << "disabled, not pressed";
}

TEST_F(UIControlTest, ToggleGroupsKeepOneOnAndReportInOrder)
{
    GameObject& groupObject = MakeRectObject("Group", *m_Canvas, 0, 0, 10, 10, false);
    auto* group = Add<ToggleGroup>(groupObject);
    std::vector<Toggle*> toggles;
    for (const char* name : {"A", "B", "C"})
    {
        Toggle* toggle = MakeControl<Toggle>(name);
        // All three join while off, so joining does not switch any other toggle.
        toggle->set_group(group);
        toggles.push_back(toggle);
    }
    toggles[0]->onValueChanged->AddListener(ri2var::MakeDelegate<RE::EventCallbackN<bool>, &HeardA>());
    toggles[1]->onValueChanged->AddListener(ri2var::MakeDelegate<RE::EventCallbackN<bool>, &HeardB>());

    toggles[0]->set_isOn(true);
    toggles[1]->set_isOn(true);
    // Switching B on makes the group switch A off first, so "A off" is heard before "B on".
    EXPECT_EQ(gEvents, (std::vector<std::string>{"A on", "A off", "B on"}));

    gEvents.clear();
    toggles[1]->set_isOn(false);
    EXPECT_TRUE(toggles[1]->get_isOn()) << "the last one on may not turn off";
    // The refused change still raises one event, and it carries the value that stands, on, rather
    // than the one asked for.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"B on"}));

    // The members on are looked at when the enumeration reaches them, not when it is made.
    ri2var::Coroutine on = group->MembersOn();
    // Switched after the enumeration was made but before its first step: a list taken at creation
    // would give B, while the live look gives C and then ends.
    toggles[2]->set_isOn(true);
    ASSERT_TRUE(on.Get()->MoveNext());
    EXPECT_EQ(on.Get()->get_Current(), reinterpret_cast<System::Object*>(toggles[2])) << "B went off, C came on";
    EXPECT_FALSE(on.Get()->MoveNext());

    // Gets past the rule that one toggle stays on. The rule itself must survive, so allowSwitchOff
    // is still false afterwards.
    group->TurnAllOff();
    EXPECT_FALSE(group->AnyMemberOn());
    EXPECT_FALSE(group->get_allowSwitchOff());
    gEvents.clear();
    // A is already off here, so this sets the value it has.
    toggles[0]->set_isOn(false);
    EXPECT_TRUE(gEvents.empty()) << "the same value raises nothing";
}
} // namespace
