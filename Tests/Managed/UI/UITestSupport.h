#pragma once

// A scene for the managed UI layer: the engine and UI assemblies, canvases on the
// recording device, game objects with rect transforms and UI components, the
// canvases' will-render pass and one player-loop frame at a time.

#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Transform/RectTransform.h"
#include "Managed/UI/UIAssembly.h"
#include "Tests/Runtime/Mono/BehaviourTestSupport.h"
#include "Tests/Runtime/UI/CanvasTestSupport.h"

#include <string>
#include <vector>

class UITest : public ScriptTest
{
protected:
    UITest();
    void SetUp() override;
    void TearDown() override;

    // An active object with a rect transform and an overlay canvas filling the screen.
    GameObject& MakeCanvasObject(const char* name);
    // An active object with a rect transform at (x, y, width, height) in its parent's
    // space, lower-left corner; with a canvas renderer when asked.
    GameObject& MakeRectObject(const char* name, GameObject& parent, float x, float y, float width, float height,
                               bool canvasRenderer = true);
    // The managed component of class T added to the object (enabled, awake).
    template <typename T> T* Add(GameObject& gameObject)
    {
        return reinterpret_cast<T*>(AddScript<T>(gameObject).GetInstance());
    }
    // The canvases' will-render event (the update registry's pass), then the canvas module.
    void RenderCanvases();
    // An overlay canvas made by managed code, for what managed code builds (made on
    // first use, destroyed with the test's own objects).
    RovedEngine::RectTransform* CodeCanvas();

    RecordingGfxDevice m_Device;
    RovedEngine::GameObject* m_CodeCanvas = nullptr;
};
