#pragma once

// The template screens in a headless scene: the booted engine of the engine tests
// with the UI classes beside it, views on their own objects with a canvas group,
// controls whose change events call screen handlers by name as a scene's stored
// listeners do, the player on a chosen platform, and a right click that lasts
// one frame.

#include "Game/ADV/UILib/UiView.h"
#include "Managed/Engine/Mono/PersistentEvent.h"
#include "Tests/Game/ADV/EngineHarness.h"
#include "Tests/Support/RecordingGfxDevice.h"

class TemplateScreenScene : public EngineHarness::AdvEngineScene
{
protected:
    TemplateScreenScene();
    void SetUp() override;
    void TearDown() override;

    // A closed view of class T on its own object with a canvas group.
    template <typename T> T* MakeView(const char* name)
    {
        RovedEngine::GameObject* object = MakeObject(name);
        object->AddComponent<RovedEngine::CanvasGroup>();
        T* view = object->AddComponent<T>();
        object->SetActive(false);
        return view;
    }
    // An active object with a rect transform under the parent (none: the scene root).
    static RovedEngine::GameObject* MakeObject(const char* name, RovedEngine::GameObject* parent = nullptr);
    // The event calls the target's method with the event's own argument.
    static void Wire(RovedEngine::PersistentEventBase* event, RovedEngine::Object* target, const char* method);
    // 2 the Windows player, 8 the iOS player (the default of the engine tests).
    void SetPlatform(int32_t platform);
    // The next frame sees the right mouse button go down.
    void RightClickNextFrame();
    // A frame, the right click's (if any) consumed by it.
    void Step(double seconds = 0.05);

    RecordingGfxDevice m_Device;
};
