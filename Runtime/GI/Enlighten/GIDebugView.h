#pragma once

#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

class GfxDevice;
class Material;
class Object;
class Texture;
class Texture2D;
struct ChannelAssigns;

// The GI debug overlay: the bounds of a chosen object as a wire box and one of its
// GI textures near the screen corner inside a one-pixel frame, with the object's
// lightmap UV layout as a wireframe on top. Drawn in immediate mode after a camera
// has rendered; every device state it changes is put back.

// The colour of bounds and UV wireframes.
extern const ColorRGBAf GIDebugColor;

// A hidden runtime material of the named shader, or null when the shader is missing.
Material* CreateHiddenMaterial(const char* shaderName);

// Destroys the three debug materials (at shutdown; the next use makes them again).
void ReleaseGIDebugMaterials();

// Each sets its properties and applies pass 0 of its material; null when the
// material (its shader) is not available.
const ChannelAssigns* GetGIDebugTextureMaterial(Texture* texture, int32_t kind, const float scaleOffset[4]);
const ChannelAssigns* GetGIDebugColorMaterial(const ColorRGBAf& color);
// Null at once for UV kind -1.
const ChannelAssigns* GetGIDebugUVMaterial(const ColorRGBAf& color, const float scaleOffset[4], int32_t uvKind);

void DrawGIDebugBounds(const AABB& bounds);
// The texture at viewport (5, 5), sized to the screen by scale (its own size when
// scale is not positive), framed, with the object's UV layout of uvKind on top.
void DrawGIDebugTexture(Texture2D* texture, int32_t uvKind, Object* object, int32_t kind, float scale);
void DrawGIDebugRendererUVs(int32_t uvKind, Object& renderer);

// The viewport and the world, view and projection matrices, put back when it goes.
class DeviceViewState
{
public:
    explicit DeviceViewState(GfxDevice& device);
    ~DeviceViewState();
    DeviceViewState(const DeviceViewState&) = delete;
    DeviceViewState& operator=(const DeviceViewState&) = delete;

private:
    GfxDevice& m_Device;
    RectInt m_Viewport;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};
