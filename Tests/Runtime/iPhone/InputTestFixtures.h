// The fixtures of the input tests: an input manager of the test's own, and for
// the touch and hardware layers the game view of 100 x 50 points over an engine
// screen of 200 x 100 pixels.
#pragma once

#include "External/UIKit/UIView.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/iPhone/MouseEmulation.h"
#include "Runtime/iPhone/ScreenManagerIPhone.h"
#include "Runtime/iPhone/TouchInput.h"
#include "Tests/Runtime/BaseClasses/ObjectModelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// Makes an input manager for each test and puts it in its slot of a manager context that is the
// test's own. The context is optional so that TearDown can end it at a chosen point, after input
// has shut down.
class InputManagerFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureEngineClassesRegistered();
        InputManager::InitializeClass();
        m_Context.emplace();
        m_Input = static_cast<InputManager*>(
            Object::CreateByClassID(ClassID::InputManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerBySlot(kInputManagerSlot, m_Input);
    }
    void TearDown() override
    {
        ShutdownInput();
        m_Context.reset();
    }

    std::optional<ScopedManagerContext> m_Context;
    InputManager* m_Input = nullptr;
};

class GameViewInputFixture : public InputManagerFixture
{
protected:
    void SetUp() override
    {
        InputManagerFixture::SetUp();
        ReleaseScreenManager();
        ResetScreenStateIPhone();
        InstallScreenManagerIPhone();
        CreateScreenManager();
        UpdateScreenSizeAndOrientation(200, 100, kLandscapeLeft);
        // 100 x 50 points over 200 x 100 pixels make two pixels to a point on both axes.
        m_View = std::make_shared<UIView>(CGRect{{0, 0}, {100, 50}});
        // The engine is handed a plain pointer; m_View keeps the view alive until TearDown has
        // taken that pointer back.
        SetRovedView(m_View.get());
        InitTouchInput();
        ResetMouseEmulation();
    }
    // Does not go through the base TearDown but repeats its two steps, with the view and the
    // screen released between them, so the manager context ends last.
    void TearDown() override
    {
        ShutdownInput();
        SetRovedView(nullptr);
        GetGUIEventManager().Clear();
        ReleaseScreenManager();
        SetScreenManagerFactory(nullptr);
        ResetScreenStateIPhone();
        m_Context.reset();
    }

    std::shared_ptr<UIView> m_View;
};
