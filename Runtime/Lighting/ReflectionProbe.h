#pragma once

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/Math/Color.h"

#include <cstdint>

class RenderTexture;
class Texture;

// A source of specular reflections for the renderers around it: a cubemap (or, as
// a card, a flat texture) that is baked, given, or rendered at run time from the
// probe's position. While enabled and active it is listed by the reflection-probe
// manager, which turns the listed probes into the render data the renderers blend.
class ReflectionProbe : public Behaviour
{
    ROVED_DECLARE_OBJECT_CLASS(ReflectionProbe, Behaviour, ClassID::ReflectionProbe)
    ROVED_DECLARE_TRANSFER()
public:
    enum ProbeType : int32_t
    {
        kTypeCube = 0,
        kTypeCard = 1,
    };
    enum ProbeMode : int32_t
    {
        kModeBaked = 0,
        kModeRealtime = 1,
        kModeCustom = 2,
    };
    // The refresh mode that re-renders a realtime probe in every frame.
    static constexpr int32_t kRefreshEveryFrame = 1;
    enum TimeSlicingMode : int32_t
    {
        kAllFacesAtOnce = 0,
        kIndividualFaces = 1,
        kNoTimeSlicing = 2,
    };

    ReflectionProbe(MemoryLabel label, ObjectCreationMode mode);
    ~ReflectionProbe() override;

    void AddToManagers() override;
    void RemoveFromManagers() override;

    // The world position of the probe's transform (the origin without one).
    Vector3f GetPosition() const;
    // The game object's name, for the messages that name the probe.
    const char* GetProbeName() const;

    // ---- Settings ----
    int32_t m_Type = kTypeCube;
    int32_t m_Mode = kModeBaked;
    int32_t m_RefreshMode = 0;
    int32_t m_TimeSlicingMode = kAllFacesAtOnce;
    int32_t m_Resolution = 128;
    int32_t m_Importance = 1;
    Vector3f m_BoxSize{10.0f, 10.0f, 10.0f};
    Vector3f m_BoxOffset{0.0f, 0.0f, 0.0f};
    float m_NearClip = 0.3f;
    float m_FarClip = 1000.0f;
    float m_ShadowDistance = 100.0f;
    uint32_t m_ClearFlags = 1;
    ColorRGBA8 m_BackGroundColor{49, 77, 121, 0};
    uint32_t m_CullingMask = 0xFFFFFFFFu;
    float m_IntensityMultiplier = 1.0f;
    bool m_HDR = true;
    bool m_BoxProjection = false;
    bool m_UseOcclusionCulling = true;
    PPtr<Texture> m_BakedTexture;
    PPtr<Texture> m_CustomBakedTexture;

    // ---- Run-time state, kept by the manager ----
    int32_t renderDataIndex = -1; // the probe's entry in the cube or card arrays
    bool pendingUpdate = false;
    int32_t renderID = 0;
    bool updateRequested = false;
    int32_t renderTargets = -1; // index of the render-target set in use
    Texture* targetTexture = nullptr;
    RenderTexture* realtimeTexture = nullptr;
    bool realtimeTextureValid = false;
    int32_t lastUpdateFrame = -1;
};
