#pragma once

#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/Math/Color.h"

#include <cstdint>
#include <map>
#include <vector>

class Camera;
class Object;
struct ShaderPassContext;

// The halos lights ask for. The drawing side reads the records; lights add,
// update and remove theirs by handle.
class HaloManager
{
public:
    struct Halo
    {
        uint32_t handle = 0;
        Vector3f position{0.0f, 0.0f, 0.0f};
        ColorRGBA8 color;
        uint32_t layerMask = 0;
        const Object* owner = nullptr;
        float size = 1.0f;
    };

    // The last record's handle + 1 (1 when empty); 0 never names a halo.
    uint32_t AddHalo();
    void UpdateHalo(uint32_t handle, const Vector3f& position, const ColorRGBA8& color, uint32_t layerMask,
                    const Object* owner, float size);
    void RemoveHalo(uint32_t handle);
    const dynamic_array<Halo>& GetHalos() const { return m_Halos; }

private:
    Halo* Find(uint32_t handle);
    dynamic_array<Halo> m_Halos{kMemRenderer};
};

// The lens flares lights ask for; records are reused after deletion.
class FlareManager
{
public:
    struct Flare
    {
        bool used = false;
        int32_t flareID = 0;
        Vector3f position{0.0f, 0.0f, 0.0f};
        bool directional = false;
        ColorRGBAf color;
        uint32_t layerMask = 0xFFFFFFFFu;
        uint32_t ignoredLayers = 0xFFFFFFFFu;
        float brightness = 1.0f;
        float fadeSpeed = 3.0f;
    };

    int32_t AddFlare();
    void UpdateFlare(int32_t index, int32_t flareID, const Vector3f& position, bool directional,
                     const ColorRGBAf& color, uint32_t layerMask, uint32_t ignoredLayers, float brightness,
                     float fadeSpeed);
    void RemoveFlare(int32_t index);
    const dynamic_array<Flare>& GetFlares() const { return m_Flares; }

    // The cameras that draw flares (those with a flare layer), each with its own
    // brightness per flare slot, 0 when the camera or the slot is new.
    void AddCamera(int32_t cameraInstanceID);
    void RemoveCamera(int32_t cameraInstanceID);
    // Null for a camera that draws no flares; one value per flare slot.
    float* GetBrightness(int32_t cameraInstanceID);

    // Fades the camera's flares (dt: the frame's delta in the player, else 1) and
    // draws them; returns how many element quads were drawn. Nothing for a camera
    // that draws no flares. Defined with the renderers (the rendering module), the
    // only callers.
    int32_t RenderFlares(Camera& camera, ShaderPassContext& context, float deltaTime);

private:
    dynamic_array<Flare> m_Flares{kMemRenderer};
    std::map<int32_t, std::vector<float>> m_CameraBrightness;
};

HaloManager& GetHaloManager();
FlareManager& GetFlareManager();
