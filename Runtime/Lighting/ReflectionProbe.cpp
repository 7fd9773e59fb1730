/*
 * Serializes a reflection probe's settings and keeps the probe listed with the reflection-probe
 * manager while it is active. Activation adds it to the manager and deactivation removes it; the
 * destructor covers a probe that is still listed and deletes the cubemap rendered for it. The
 * manager may be absent, in which case listing is skipped.
 */
#include "Runtime/Lighting/ReflectionProbe.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Lighting/ReflectionProbes.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Transform/Transform.h"

ROVED_IMPLEMENT_OBJECT_CLASS(ReflectionProbe, "ReflectionProbe", false)

namespace
{
// The background colour as four bytes.
struct ProbeBackgroundColor
{
    // A reference, so reading writes straight into the probe's member and no copy back is needed.
    ColorRGBA8& color;
    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(color.r, "r");
        transfer.Transfer(color.g, "g");
        transfer.Transfer(color.b, "b");
        transfer.Transfer(color.a, "a");
    }
};
} // namespace

// Only the settings pass through here. Run-time state such as renderDataIndex, renderTargets and
// realtimeTexture is left out, so a loaded probe starts with its defaults.
template <class TransferFunction> void ReflectionProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_RefreshMode, "m_RefreshMode");
    transfer.Transfer(m_TimeSlicingMode, "m_TimeSlicingMode");
    transfer.Transfer(m_Resolution, "m_Resolution");
    transfer.Transfer(m_Importance, "m_Importance");
    transfer.Transfer(m_BoxSize, "m_BoxSize");
    transfer.Transfer(m_BoxOffset, "m_BoxOffset");
    transfer.Transfer(m_NearClip, "m_NearClip");
    transfer.Transfer(m_FarClip, "m_FarClip");
    transfer.Transfer(m_ShadowDistance, "m_ShadowDistance");
    transfer.Transfer(m_ClearFlags, "m_ClearFlags");
    ProbeBackgroundColor background{m_BackGroundColor};
    transfer.Transfer(background, "m_BackGroundColor");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_IntensityMultiplier, "m_IntensityMultiplier");
    transfer.Transfer(m_HDR, "m_HDR");
    transfer.Transfer(m_BoxProjection, "m_BoxProjection");
    transfer.Transfer(m_UseOcclusionCulling, "m_UseOcclusionCulling");
    // Pads the data after the three bools, before the texture references; moving a field across
    // this call changes the stored layout.
    transfer.Align();
    transfer.Transfer(m_BakedTexture, "m_BakedTexture");
    transfer.Transfer(m_CustomBakedTexture, "m_CustomBakedTexture");
}

ROVED_IMPLEMENT_TRANSFER(ReflectionProbe)

ReflectionProbe::ReflectionProbe(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

ReflectionProbe::~ReflectionProbe()
{
    // A probe deleted without being deactivated first must not stay listed.
    if (ReflectionProbes* probes = GetReflectionProbes(); probes != nullptr && probes->IsEnabled(*this))
        probes->RemoveProbe(*this);
    // The rendered cubemap is the probe's own.
    if (realtimeTexture != nullptr)
        DeleteObject(realtimeTexture);
}

void ReflectionProbe::AddToManagers()
{
    if (ReflectionProbes* probes = GetReflectionProbes())
        probes->AddProbe(*this);
}

void ReflectionProbe::RemoveFromManagers()
{
    if (ReflectionProbes* probes = GetReflectionProbes())
        probes->RemoveProbe(*this);
}

Vector3f ReflectionProbe::GetPosition() const
{
    // Both the game object and its transform may be missing, and either case gives the origin.
    const GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f{0.0f, 0.0f, 0.0f};
}

// The returned pointer is the game object's own string, not a copy, so use it before the object is
// renamed or destroyed; without an object it is an empty string.
const char* ReflectionProbe::GetProbeName() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetName() : "";
}
