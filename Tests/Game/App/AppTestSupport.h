#pragma once

// A scene for the app's scripts: the UI layer's test scene with the framework's,
// the tween's and the app's assemblies, the native picker and web-view plug-ins
// registered, their answers delivered when a test asks, and helpers to reach the
// managed side of the scene's objects.

#include "Game/App/AppText.h"
#include "Managed/UI/Graphics/Text.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Tests/Managed/UI/UITestSupport.h"

#include <string>
#include <vector>

class AppTest : public UITest
{
protected:
    AppTest();
    void SetUp() override;
    void TearDown() override;

    static RovedEngine::GameObject* Managed(GameObject& gameObject)
    {
        return reinterpret_cast<RovedEngine::GameObject*>(GetOrCreateScriptingWrapper(&gameObject));
    }
    // The plug-ins' queued answers, delivered to the scene's objects.
    static void DeliverMessages();
    // The text component added to the object, its font the test font.
    RovedEngine::UI::Text* AddLabel(GameObject& gameObject, const char* text = "");
    // An object under the parent (the canvas when none) named by the last part of
    // the path; components that the name's scripts look for are the test's to add.
    GameObject& MakeChild(const char* name, GameObject* parent = nullptr);

    GameObject* m_Canvas = nullptr;
    LogCapture m_Log;
};
