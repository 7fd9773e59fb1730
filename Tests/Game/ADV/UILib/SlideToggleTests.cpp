// The sliding switch: value changes and their event, the handle's slide and
// colour along the eased animation, jumps without easing or without time, labels,
// clicks, and the handle's alpha in the disabled state.

#include "Game/ADV/AdvAssembly.h"
#include "Game/ADV/UILib/EaseFunctions.h"
#include "Game/ADV/UILib/SlideToggle.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/Graphics/RawImage.h"
#include "Tests/Managed/UI/UITestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Zurad;
using RovedEngine::Color;
using RovedEngine::UI::Graphic;
using RovedEngine::UI::PointerEventData;
using RovedEngine::UI::RawImage;

namespace
{
// Values the listener received, in order. The listener is a free function named in a template
// argument, so the list has to be global; it outlives each test, and SetUp must empty it.
std::vector<bool> gHeard;
void Heard(bool on)
{
    gHeard.push_back(on);
}

constexpr float kTrackWidth = 100.0f;
constexpr float kHandleWidth = 40.0f;

class SlideToggleTest : public UITest
{
protected:
    // Queued in the constructor, which runs before SetUp, so the name is already in the list when
    // UITest::SetUp is called.
    SlideToggleTest() { m_ExtraAssemblies.push_back(kAdvAssemblyName); }
    void SetUp() override
    {
        // SetUp runs for each test, but a static local is initialised once per process, so the
        // assembly is registered a single time.
        static const bool registered = (ri2var::RegisterAssembly(kAdvAssembly), true);
        (void)registered;
        UITest::SetUp();
        gHeard.clear();
        m_Canvas = &MakeCanvasObject("Canvas");
        m_EventSystem = Add<RovedEngine::UI::EventSystem>(MakeObject("EventSystem"));
        GameObject& track = MakeRectObject("Switch", *m_Canvas, 0, 0, kTrackWidth, 20, false);
        m_Handle = Add<RawImage>(MakeRectObject("Handle", track, 0, 0, kHandleWidth, 20));
        m_OnLabel = Add<RawImage>(MakeRectObject(SlideToggle::kOnLabelName, track, 0, 0, 10, 10));
        m_OffLabel = Add<RawImage>(MakeRectObject(SlideToggle::kOffLabelName, track, 0, 0, 10, 10));
        m_Toggle = Add<SlideToggle>(track);
        m_Toggle->set_Handle(m_Handle);
        m_Toggle->get_onValueChanged()->AddListener(
            ri2var::MakeDelegate<RovedEngine::EventCallbackN<bool>, &Heard>());
        // Puts the handle at its end position without an animation, so the tests start from a
        // known resting place.
        m_Toggle->UpdateVisual(1.0f); // off, at rest on the right
        RunFrame(); // the clock's first frame
    }
    void TearDown() override
    {
        RovedEngine::UI::EventSystem::set_current(nullptr);
        UITest::TearDown();
    }
    // The handle's distance to the parent edge it is placed against.
    float Inset()
    {
        RovedEngine::RectTransform* rect = m_Handle->get_rectTransform();
        const float x = rect->get_anchoredPosition().x;
        const float pivot = rect->get_pivot().x;
        // With a pivot of 0.5, a handle anchored left at x = 23 gives 23 - 20 = 3, and one
        // anchored right at x = -23 gives -(-23 + 20) = 3. Both sides report the same positive
        // inset at rest.
        return rect->get_anchorMin().x == 0.0f ? x - kHandleWidth * pivot : -(x + kHandleWidth * (1.0f - pivot));
    }
    bool AtLeftEdge() { return m_Handle->get_rectTransform()->get_anchorMin().x == 0.0f; }
    // Index 0 is the handle's on colour, 1 its off colour.
    Color HandleColor(int index) { return m_Toggle->get_HandleColors()->Data()[index]; }
    // Index 0 is the colour of the label that matches the value, 1 that of the other label.
    Color LabelColor(int index) { return m_Toggle->get_LabelColors()->Data()[index]; }
    // Stops after 20 frames of 0.05 s, one second in all, so an animation that never ends fails
    // the test instead of hanging it.
    void RunUntilStill()
    {
        for (int i = 0; i < 20 && m_Toggle->get_IsAnimating(); ++i)
            RunFrame(0.05);
    }

    GameObject* m_Canvas = nullptr;
    RovedEngine::UI::EventSystem* m_EventSystem = nullptr;
    RawImage* m_Handle = nullptr;
    RawImage* m_OnLabel = nullptr;
    RawImage* m_OffLabel = nullptr;
    SlideToggle* m_Toggle = nullptr;
};

// Alpha is left out on purpose of the comparison: the disabled state changes it while red, green
// and blue must stay.
void ExpectColor(Color actual, Color expected, const char* what)
{
    EXPECT_NEAR(actual.r, expected.r, 1e-4f) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-4f) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-4f) << what;
}

TEST_F(SlideToggleTest, TheSameValueSendsNothingAndANewOneSlidesAlongTheCurveAndNotifiesOnce)
{
    EXPECT_FLOAT_EQ(Inset(), 3.0f);
    EXPECT_FALSE(AtLeftEdge());
    m_Toggle->set_isOn(false);
    EXPECT_TRUE(gHeard.empty());
    EXPECT_FALSE(m_Toggle->get_IsAnimating());

    m_Toggle->set_isOn(true); // linear ease over 0.2 s
    EXPECT_EQ(gHeard, std::vector<bool>{true});
    EXPECT_TRUE(m_Toggle->get_IsAnimating());
    // The anchor changes sides at once, before any frame has run; after that the inset shrinks
    // from 43 to 3.
    EXPECT_TRUE(AtLeftEdge());
    EXPECT_FLOAT_EQ(Inset(), kHandleWidth + 3.0f) << "starts a handle's width off the edge";
    RunFrame(0.05);
    // Linear: the slide's progress shows in the position, and the colours follow it.
    const float t = (kHandleWidth + 3.0f - Inset()) / kHandleWidth;
    // The progress is read back from the handle, so the test needs no exact frame time: an inset
    // of 33 would give (43 - 33) / 40 = 0.25. It must lie strictly between the ends, or the colour
    // checks below would prove nothing about the blend.
    EXPECT_GT(t, 0.0f);
    EXPECT_LT(t, 1.0f);
    ExpectColor(m_Handle->get_color(), Color::Lerp(HandleColor(1), HandleColor(0), t), "handle on the way");
    ExpectColor(m_OnLabel->get_color(), Color::Lerp(LabelColor(1), LabelColor(0), t), "on label on the way");
    // The off label runs the opposite way, from index 0 to index 1, while the on label lights up.
    ExpectColor(m_OffLabel->get_color(), Color::Lerp(LabelColor(0), LabelColor(1), t), "off label on the way");
    RunUntilStill();
    EXPECT_FALSE(m_Toggle->get_IsAnimating());
    EXPECT_FLOAT_EQ(Inset(), 3.0f) << "3 units from the left edge";
    ExpectColor(m_Handle->get_color(), HandleColor(0), "on");
    ExpectColor(m_OnLabel->get_color(), LabelColor(0), "on label");
    ExpectColor(m_OffLabel->get_color(), LabelColor(1), "off label");
    EXPECT_EQ(gHeard, std::vector<bool>{true});

    // The second argument suppresses the event, so the list still holds the single true from
    // before.
    m_Toggle->Set(false, false); // from code, quietly
    RunUntilStill();
    EXPECT_FALSE(AtLeftEdge());
    ExpectColor(m_Handle->get_color(), HandleColor(1), "off");
    EXPECT_EQ(gHeard, std::vector<bool>{true});
}

TEST_F(SlideToggleTest, WithoutEasingOrWithoutTimeTheHandleJumpsToTheEndAndTheEventStillFires)
{
    struct Case
    {
        int32_t easeType;
        float duration;
    };
    // The cases cover no easing with time left, no time with two different eases, and a negative
    // duration. The switch is not reset between them, so the values run on, off, on, off and both
    // ends are checked.
    for (Case c : {Case{EaseFunctions::kNoEase, 0.2f}, Case{0, 0.0f}, Case{21, 0.0f}, Case{0, -1.0f}})
    {
        SCOPED_TRACE("ease " + std::to_string(c.easeType) + ", duration " + std::to_string(c.duration));
        gHeard.clear();
        m_Toggle->set_EaseType(c.easeType);
        m_Toggle->set_Duration(c.duration);
        // Flipping the current value makes every case a real change; setting the same value would
        // send no event.
        m_Toggle->SetIsOn(!m_Toggle->get_isOn());
        EXPECT_EQ(gHeard, std::vector<bool>{m_Toggle->get_isOn()});
        EXPECT_FALSE(m_Toggle->get_IsAnimating());
        EXPECT_EQ(AtLeftEdge(), m_Toggle->get_isOn());
        EXPECT_FLOAT_EQ(Inset(), 3.0f);
        ExpectColor(m_Handle->get_color(), HandleColor(m_Toggle->get_isOn() ? 0 : 1), "end colour");
        // Asks for a halfway picture although there may be no time to divide by; the position must
        // not become infinite or NaN.
        m_Toggle->UpdateVisual(0.5f);
        EXPECT_TRUE(std::isfinite(Inset()));
    }
}

TEST_F(SlideToggleTest, ALockedSwitchKeepsItsHandleAndAMissingLabelLeavesBothLabelsAlone)
{
    m_Toggle->set_interactable(false);
    // The value still changes while locked; just the picture is held back.
    m_Toggle->set_isOn(true);
    RunUntilStill();
    EXPECT_TRUE(m_Toggle->get_isOn());
    EXPECT_FALSE(AtLeftEdge()) << "not interactable: the handle stays";

    m_Toggle->set_interactable(true);
    // Renaming the object makes the lookup by name miss it once the cached label list is cleared.
    m_OffLabel->get_gameObject()->set_name(ri2var::StringNew("Caption"));
    m_Toggle->get_Labels()->Clear(); // found again, without the off label
    const Color onBefore = m_OnLabel->get_color();
    m_Toggle->set_isOn(false);
    RunUntilStill();
    EXPECT_FALSE(AtLeftEdge());
    ExpectColor(m_OnLabel->get_color(), onBefore, "label untouched");
}

TEST_F(SlideToggleTest, LeftClicksAndSubmitsFlipAnActiveUsableSwitchOnly)
{
    auto* pointer = ri2var::New<PointerEventData>(m_EventSystem);
    pointer->button = PointerEventData::InputButton::Right;
    m_Toggle->OnPointerClick(pointer);
    EXPECT_FALSE(m_Toggle->get_isOn());
    pointer->button = PointerEventData::InputButton::Left;
    m_Toggle->OnPointerClick(pointer);
    EXPECT_TRUE(m_Toggle->get_isOn());
    m_Toggle->OnSubmit(pointer);
    EXPECT_FALSE(m_Toggle->get_isOn());
    m_Toggle->set_interactable(false);
    m_Toggle->OnSubmit(pointer);
    EXPECT_FALSE(m_Toggle->get_isOn());
    // Two entries for five calls: the right click and the locked submit neither flipped the switch
    // nor sent an event.
    EXPECT_EQ(gHeard, (std::vector<bool>{true, false}));
}

TEST_F(SlideToggleTest, DisablingDimsTheHandleToTheDisabledAlphaAndEnablingRestoresTheNormalOne)
{
    const RovedEngine::UI::ColorBlock colors = m_Toggle->get_colors();
    const Color before = m_Handle->get_color();
    m_Toggle->set_interactable(false);
    // No frame runs between the change and this check, so the alpha must be applied at once, not
    // faded in.
    EXPECT_FLOAT_EQ(m_Handle->get_color().a, colors.m_DisabledColor.a);
    ExpectColor(m_Handle->get_color(), before, "colour kept");
    m_Toggle->set_interactable(true);
    EXPECT_FLOAT_EQ(m_Handle->get_color().a, colors.m_NormalColor.a);
}
} // namespace
