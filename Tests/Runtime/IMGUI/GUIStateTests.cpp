// Control IDs, event filtering, keyboard navigation, the native button, and the
// state a style draws for its flags.

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/IMGUI/IMGUIUtils.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class GUIStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetSharedControlIDs() = SharedControlIDs{};
        m_State.clipStack.Begin(m_State.Event());
        m_State.BeginOnGUICall(&m_IDs);
    }
    void TearDown() override { m_State.EndOnGUICall(); }

    // The next OnGUI call of the same behaviour with an event of this type.
    void NextCall(int64_t type, Vector2f mouse = {})
    {
        m_State.EndOnGUICall();
        m_State.Event().type = type;
        m_State.Event().position = mouse;
        m_State.clipStack.Begin(m_State.Event());
        m_State.BeginOnGUICall(&m_IDs);
    }

    GUIDisplayState m_State{0};
    ControlIDList m_IDs;
};
} // namespace

TEST_F(GUIStateTest, AUsedEventGivesNoIDAndANewHintInFrontRenumbersTheRest)
{
    const int32_t a = m_State.GetControlID(1, 0);
    const int32_t b = m_State.GetControlID(2, 0);
    NextCall(kGUIEventRepaint);
    EXPECT_EQ(m_State.GetControlID(1, 0), a);
    EXPECT_EQ(m_State.GetControlID(2, 0), b);
    // A control with a new hint before them: it and every later control are new.
    NextCall(kGUIEventRepaint);
    const int32_t inserted = m_State.GetControlID(7, 0);
    EXPECT_GT(inserted, b);
    EXPECT_GT(m_State.GetControlID(1, 0), inserted);
    NextCall(kGUIEventUsed);
    const size_t entries = m_IDs.entries.size();
    EXPECT_EQ(m_State.GetControlID(9, 0), -1);
    EXPECT_EQ(m_IDs.entries.size(), entries);
}

TEST_F(GUIStateTest, TabWrapsAcrossListsAndShiftGoesBack)
{
    ControlIDList first, second;
    first.firstFocusableID = 3;
    first.lastFocusableID = 4;
    second.firstFocusableID = 8;
    second.lastFocusableID = 9;
    // The keyboard control is the last of the last list: forward wraps to the first.
    second.containsKeyboardControl = true;
    second.previousID = 8;
    EXPECT_EQ(NextFocusControl({&first, &second}, true), 3);
    EXPECT_EQ(NextFocusControl({&first, &second}, false), 8);
    second.previousID = -1;
    EXPECT_EQ(NextFocusControl({&first, &second}, false), 4);
    ControlIDList none;
    EXPECT_EQ(NextFocusControl({&none}, true), 0);
}

TEST_F(GUIStateTest, WhileDisabledAMouseDownReadsIgnoreAndARepaintStays)
{
    m_State.enabled = 0;
    const std::pair<int64_t, int32_t> cases[] = {
        {kGUIEventPointerDown, kGUIEventIgnore}, {kGUIEventRepaint, kGUIEventRepaint},
        {kGUIEventLayout, kGUIEventLayout},      {kGUIEventKeyDown, kGUIEventIgnore}};
    for (const auto& [type, seen] : cases)
    {
        m_State.Event().type = type;
        EXPECT_EQ(m_State.GetTypeForState(), seen) << type;
    }
}

TEST_F(GUIStateTest, AButtonPressedInsideAndReleasedOutsideIsNoClickButUsesBothEvents)
{
    GUIStyle style;
    const Rectf rect{10.0f, 10.0f, 50.0f, 20.0f};
    NextCall(kGUIEventPointerDown, Vector2f{20.0f, 20.0f});
    EXPECT_FALSE(DoButton(m_State, rect, GUIContent{}, style));
    EXPECT_EQ(m_State.Event().type, kGUIEventUsed);
    EXPECT_NE(GetSharedControlIDs().hotControl, 0);
    NextCall(kGUIEventPointerUp, Vector2f{200.0f, 20.0f});
    EXPECT_FALSE(DoButton(m_State, rect, GUIContent{}, style));
    EXPECT_EQ(m_State.Event().type, kGUIEventUsed);
    EXPECT_EQ(GetSharedControlIDs().hotControl, 0);
    EXPECT_EQ(m_State.changed, 0);
    // Down and up inside: a click.
    NextCall(kGUIEventPointerDown, Vector2f{20.0f, 20.0f});
    DoButton(m_State, rect, GUIContent{}, style);
    NextCall(kGUIEventPointerUp, Vector2f{21.0f, 21.0f});
    EXPECT_TRUE(DoButton(m_State, rect, GUIContent{}, style));
    EXPECT_EQ(m_State.changed, 1);
}

namespace
{
class GUIStyleStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureEngineClassesRegistered();
        m_Background = static_cast<Texture2D*>(
            Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    }
    void TearDown() override { DeleteObject(m_Background); }

    Texture2D* m_Background = nullptr;
    GUIDisplayState m_State{0};
};
} // namespace

TEST_F(GUIStyleStateTest, StatesWithoutBackgroundsFallBackToNormalAndNeverLendTheirColour)
{
    GUIStyle style;
    style.states[0].textColor = ColorRGBAf{1, 0, 0, 1}; // normal
    style.states[1].textColor = ColorRGBAf{0, 1, 0, 1}; // hover, no background
    style.states[2].background = m_Background->GetInstanceID(); // active
    // Hovered: hover has no background, so normal is drawn with normal's colour.
    EXPECT_EQ(&style.GetStyleState(m_State, true, false, false, false), &style.states[0]);
    // Hovered and pressed: active has one.
    EXPECT_EQ(&style.GetStyleState(m_State, true, true, false, false), &style.states[2]);
    // An on style without any on background draws normal.
    EXPECT_EQ(&style.GetStyleState(m_State, true, true, true, false), &style.states[0]);
    // Disabled: normal whatever the flags.
    m_State.enabled = 0;
    EXPECT_EQ(&style.GetStyleState(m_State, true, true, false, false), &style.states[0]);
}

// A texture the device stores padded to powers of two is sampled over its own
// pixels only, in each direction it was padded in (here only the height).
TEST_F(GUIStyleStateTest, APaddedTextureIsScaledToItsOwnPixels)
{
    GraphicsCaps& caps = GetGraphicsCapabilities();
    const int32_t savedNPOT = caps.npotTextureSupport;
    caps.npotTextureSupport = 0;
    ASSERT_TRUE(m_Background->InitTexture(8, 6, kTexFormatARGB32, 0, 1, 1));
    caps.npotTextureSupport = savedNPOT;
    ASSERT_EQ(m_Background->GetGPUHeight(), 8);
    float scaleX = 0.0f, scaleY = 0.0f;
    GUITextureScale(*m_Background, scaleX, scaleY);
    EXPECT_EQ(scaleX, 1.0f);
    EXPECT_EQ(scaleY, 0.75f);
}
