#pragma once

// Mouse messages to scene objects: once per frame the engine asks which object
// lies under the mouse in three layers (a camera's GUI layer, 3D physics, 2D
// physics) and the objects the pointer enters, stays over, leaves, presses, drags
// and releases receive the matching message by name.

#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/Engine/Camera/Camera.h"

namespace RovedEngine
{
struct RenderTexture;
namespace CameraCalls
{
// The render texture the camera draws into, or null for the screen.
inline constexpr ri2var::InternalCall<"RovedEngine.Camera::get_targetTexture()", RenderTexture*(Camera*)>
    get_targetTexture;
} // namespace CameraCalls

// The object a layer found under the mouse and the camera that found it.
struct HitInfo
{
    GameObject* target;
    Camera* camera;

    void SendMessage(System::String* name);
    // Both the target and the camera live.
    static bool op_Implicit(HitInfo hit);
    static bool Compare(HitInfo a, HitInfo b);

    static void Describe(ri2var::ClassBuilder<HitInfo>& c);
};

struct SendMouseEvents : System::Object
{
    static constexpr int32_t kLayerCount = 3;

    static inline bool mouseUsedByGui;
    static inline ri2var::Array<HitInfo>* lastHits;
    static inline ri2var::Array<HitInfo>* mouseDownHits;
    static inline ri2var::Array<HitInfo>* currentHits;
    static inline ri2var::Array<Camera*>* cameras;

    // The GUI used the current event: the next dispatch tests no hit.
    static void SetMouseMoved() { mouseUsedByGui = true; }
    static void DoSendMouseEvents(int32_t skipRenderTextureCameras);

    static void Describe(ri2var::ClassBuilder<SendMouseEvents>& c);

private:
    static void EnsureState();
    static void FindHits(const Vector3& mouse, bool skipRenderTextureCameras);
    static void SendEvents(int32_t layer, HitInfo hit);
};
} // namespace RovedEngine
