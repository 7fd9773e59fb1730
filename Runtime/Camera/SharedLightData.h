#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

class CommandBufferLists;
class Texture;

enum LightType : int32_t
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    kLightArea = 3,
};

enum LightRenderMode : int32_t
{
    kLightRenderAuto = 0,
    kLightRenderImportant = 1,
    kLightRenderNotImportant = 2,
};

// How a light takes part in baking. With baked and realtime, a light that has a
// baked index is left out of run-time lighting.
enum LightmappingMode : int32_t
{
    kLightmappingMixed = 1,
    kLightmappingBaked = 2,
    kLightmappingRealtime = 4,
};

struct ShadowSettings
{
    int32_t m_Type = 0; // 0: casts none
    int32_t m_Resolution = -1; // -1: the quality level's
    int32_t m_CustomResolution = -1;
    float m_Strength = 1.0f;
    float m_Bias = 0.05f;
    float m_NormalBias = 0.4f;
    float m_NearPlane = 0.2f;

    static const char* GetTypeString() { return "ShadowSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// What shaders see of a light, derived at every change.
struct LightShaderParams
{
    Vector4f position{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4f spotDirection{0.0f, 0.0f, 1.0f, 1.0f};
    ColorRGBAf color{0.0f, 0.0f, 0.0f, 1.0f};
    float range = 0.0f;
    float attenuation = 0.0f;
    float spotAngle = 0.0f;
    int32_t type = kLightDirectional;
};

// A light's render data. The light component owns one reference; render jobs
// that keep the light beyond a call take their own. Whoever changes it first
// makes it private (the component copies it while another holder exists), so a
// holder never sees it change.
class alignas(16) SharedLightData : public ThreadSharedObject
{
public:
    SharedLightData();
    // A private copy with a reference count of 1.
    SharedLightData(const SharedLightData& other);
    SharedLightData& operator=(const SharedLightData&) = delete;
    ~SharedLightData() override;
    // Frees the command-buffer lists now, while render jobs may still hold the data.
    void ReleaseCommandBuffers();

    void ResetToDefaults();
    // Repairs stored values that are out of range; drops unusable cookies.
    void CheckConsistency();
    // Recomputes everything derived from the fields.
    void Precalc();
    void SetTransform(const Matrix4x4f& localToWorld, const Matrix4x4f& worldToLocal);
    void CalculateShaderParams(LightShaderParams& params) const;
    // The stored shadow resolution, or the quality level's when it is -1.
    int32_t GetShadowResolution(int32_t qualityResolution) const;

    Vector3f GetWorldPosition() const { return m_LocalToWorld.GetPosition(); }
    Vector3f GetForward() const { return m_LocalToWorld.GetAxisZ(); }
    // The distance the light reaches: the area range for area lights.
    float GetReach() const { return m_Type == kLightArea ? m_AreaRange : m_Range; }

    int32_t m_OwnerID = 0;
    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t m_CullingMask = 0xFFFFFFFFu;
    int32_t m_Type = kLightPoint;
    float m_Intensity = 1.0f;
    float m_Range = 10.0f;
    Vector2f m_AreaSize{1.0f, 1.0f};
    float m_SpotAngle = 30.0f;
    float m_CookieSize = 10.0f;
    float m_SpotCotangent = 3.7320508f;
    float m_SpotSecant = 1.0352762f;
    int32_t m_RenderMode = kLightRenderAuto;
    int32_t m_Lightmapping = kLightmappingRealtime;
    bool m_HasCookie = false;
    bool m_DrawHalo = false;
    int32_t m_BakedIndex = -1;
    PPtr<Texture> m_Cookie;
    ShadowSettings m_Shadows;
    LightShaderParams m_ShaderParams;
    // Colour × intensity in linear space, whatever the colour space (SH lighting).
    ColorRGBAf m_LinearColor{1.0f, 1.0f, 1.0f, 1.0f};
    float m_AreaRange = 7.0533f;
    Matrix4x4f m_LocalToWorld;
    Matrix4x4f m_WorldToLocal;
    // The light's 4 command-buffer event lists, made on first attachment by the
    // rendering module (which owns their type); copies copy every buffer.
    CommandBufferLists* m_CommandBuffers = nullptr;
};

// How the rendering module copies and frees a light's command-buffer lists: the
// camera module holds them without knowing their type.
struct LightCommandBufferHooks
{
    CommandBufferLists* (*copy)(const CommandBufferLists& lists) = nullptr;
    void (*destroy)(CommandBufferLists* lists) = nullptr;
};
void SetLightCommandBufferHooks(const LightCommandBufferHooks& hooks);
inline CommandBufferLists* GetLightCommandBuffers(const SharedLightData& light)
{
    return light.m_CommandBuffers;
}

// Area lights reach where their intensity falls to 0.005; dim ones (at or
// below 0.005) reach nowhere rather than a NaN distance.
float CalculateAreaRange(const Vector2f& areaSize, float intensity);
