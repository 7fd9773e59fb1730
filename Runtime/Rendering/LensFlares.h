#pragma once

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <vector>

class Camera;
struct ShaderPassContext;

// ---- Lens flares -------------------------------------------------------------------------------
// Each camera that draws flares (one with an enabled FlareLayer) fades every
// flare's brightness toward whether it sees it (inside the viewport and, where a
// physics module casts rays, with no collider between), then draws the flare's
// elements as camera-facing quads strewn along the line from the flare through
// the screen centre. No flare asset class exists: flares name descriptions
// registered by their ID.

struct FlareElement
{
    int32_t imageIndex = 0;
    float position = 0.0f; // 0 at the flare, 1 on the view axis
    float size = 10.0f;
    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    bool useLightColor = true;
    bool rotate = false;
    bool zoom = false;
    bool fade = true;
};

struct FlareDescription
{
    int32_t textureID = 0; // instance ID of the texture the elements cut their images from
    int32_t textureLayout = 0;
    bool useFog = false;
    std::vector<FlareElement> elements;
};

// The description of a flare ID (the records' flareID), or null.
void RegisterFlareDescription(int32_t flareID, const FlareDescription* description);
const FlareDescription* FindFlareDescription(int32_t flareID);

// One step of a camera's brightness toward the target (1 seen, 0 not): up by fade
// speed × dt, down at half that pace, kept in 0..1.
float FadeFlareBrightness(float brightness, float target, float fadeSpeed, float dt);
// Whether a flare at the viewport point (x, y in 0..1, z its distance) is seen.
bool IsFlareInView(const Vector3f& viewportPoint, bool directional, float farClip);

// The element's texture rectangle (left, right, top, bottom from the texture's
// top) in the layout, with half a texel (hx, hy) kept off the cell edges.
struct FlareUVRect
{
    float left, right, top, bottom;
};
FlareUVRect FlareElementRect(int32_t layout, int32_t imageIndex, float hx, float hy);

// Drawing: FlareManager::RenderFlares (declared with the flare records).

// The component that has its GameObject's camera draw flares: while enabled and
// active, the camera is registered with the flare manager. No fields of its own.
class FlareLayer : public Behaviour
{
    ROVED_DECLARE_OBJECT_CLASS(FlareLayer, Behaviour, ClassID::FlareLayer)
public:
    FlareLayer(MemoryLabel label, ObjectCreationMode mode);
    ~FlareLayer() override;

    void AddToManagers() override;
    void RemoveFromManagers() override;
};

void RegisterRuntimeRenderingClasses();
