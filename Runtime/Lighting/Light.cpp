/*
 * Implements the light component around a reference-counted render record that is copied before it
 * is written if someone else holds it. Loading, setters and transform changes follow one path:
 * make the record private, write the fields, recompute derived values, then push the result to the
 * halo and flare managers. Adding the light to the managers also links it into a circular list
 * that culling and GI code can walk. Serialization writes into the same record and upgrades older
 * data by its stored version. CleanupBeforeDelete gives up the record, so the other methods need
 * to run before it.
 */
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightAnimationBinding.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/HaloAndFlareRecords.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>

ROVED_IMPLEMENT_OBJECT_CLASS(Light, "Light", false)

namespace
{
// The stored version selects the upgrades in TransferShared, which apply to data up to versions 2,
// 5 and 6.
constexpr int16_t kLightVersion = 7;
constexpr int16_t kCullingMaskVersion = 2;
constexpr uint32_t kImmediateFieldFlag = 0x800;
constexpr uint32_t kBakedIndexFlags = 0x800001;
// Layers 1 and 2 never hide a flare from its occlusion ray.
constexpr uint32_t kFlareIgnoredLayers = 6;

// One bit per layer, for example layer 5 gives 32. The layer has to be within 0..31 for the shift
// to be defined.
uint32_t GameObjectLayerMask(const GameObject& gameObject)
{
    return 1u << gameObject.GetLayer();
}
} // namespace

// ---- Life cycle --------------------------------------------------------------------------

Light::Light(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_LightData(NewWithLabel<SharedLightData>(kMemVertexData))
{
}

// Does not drop the record's reference; CleanupBeforeDelete has to have done so.
Light::~Light() = default;

// The command buffers go first, while the light's own reference still keeps the record alive.
// Clearing the pointer makes a second call skip the release.
void Light::CleanupBeforeDelete()
{
    if (m_LightData != nullptr)
    {
        m_LightData->ReleaseCommandBuffers();
        m_LightData->Release(kMemVertexData);
        m_LightData = nullptr;
    }
    Super::CleanupBeforeDelete();
}

// The record is made private before the owner ID is written, as it may still be shared with
// another holder. The transform is stored before the refresh because halo and flare take their
// position from the record.
void Light::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    UnshareLightData();
    m_LightData->m_OwnerID = GetInstanceID();
    if ((awakeMode & 1) == 0 && GetEnabled() && GetGameObjectPtr() != nullptr && IsActiveInHierarchy())
        SetTransformFromGameObject();
    RefreshRenderData();
}

void Light::CheckConsistency()
{
    Super::CheckConsistency();
    UnshareLightData();
    m_LightData->CheckConsistency();
}

// The bounce intensity lives in the light, not in the shared record, so the record's reset does
// not cover it.
void Light::ResetToDefaults()
{
    Super::ResetToDefaults();
    UnshareLightData();
    m_LightData->ResetToDefaults();
    m_BounceIntensity = 1.0f;
}

// The transform is read first because the halo and flare updates place themselves from the record.
// This also picks up moves that OnTransformChanged ignored while the light was not in the
// managers.
void Light::AddToManagers()
{
    UnshareLightData();
    SetTransformFromGameObject();
    LightManager::AddLight(*this);
    UpdateHalo();
    UpdateFlare();
}

// The handles return to their empty values, 0 for a halo and -1 for a flare, so a repeated call
// removes nothing twice and a later update asks for new ones.
void Light::RemoveFromManagers()
{
    LightManager::RemoveLight(*this);
    if (m_HaloHandle != 0)
    {
        GetHaloManager().RemoveHalo(m_HaloHandle);
        m_HaloHandle = 0;
    }
    if (m_FlareHandle != -1)
    {
        GetFlareManager().RemoveFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

// ---- Copy on write -----------------------------------------------------------------------

void Light::UnshareLightData()
{
    if (m_LightData->GetRefCount() == 1)
        return;
    SharedLightData* copy = NewWithLabel<SharedLightData>(kMemVertexData, *m_LightData);
    m_LightData->Release(kMemVertexData);
    m_LightData = copy;
}

// The added reference makes the light's next change go to a copy. The holder must balance it with
// Release, using the same memory label as here.
SharedLightData* Light::AcquireLightData() const
{
    m_LightData->AddRef();
    return m_LightData;
}

// The reference is good for writing only until the record is shared again: after an
// AcquireLightData, writes through it would reach the other holder too. Fetch it anew for each
// batch of changes, then call RefreshRenderData.
SharedLightData& Light::GetWritableLightData()
{
    UnshareLightData();
    return *m_LightData;
}

void Light::SetColor(const ColorRGBAf& color)
{
    UnshareLightData();
    m_LightData->m_Color = color;
    RefreshRenderData();
}

// The clamp belongs to this setter: 10 is stored as 8 and -1 as 0, whereas a transfer or
// GetWritableLightData writes the field directly.
void Light::SetIntensity(float intensity)
{
    UnshareLightData();
    m_LightData->m_Intensity = std::clamp(intensity, 0.0f, 8.0f);
    RefreshRenderData();
}

// Precalc writes into the record, hence the private copy, and runs before the halo and flare
// updates that read from it.
void Light::RefreshRenderData()
{
    UnshareLightData();
    m_LightData->Precalc();
    UpdateHalo();
    UpdateFlare();
}

// Writes without making the record private, so callers must have done that already. Without a game
// object or transform the previous matrices stay in place.
void Light::SetTransformFromGameObject()
{
    const GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->GetTransform() : nullptr;
    if (transform != nullptr)
        m_LightData->SetTransform(transform->GetLocalToWorldRigidMatrix(), transform->GetWorldToLocalRigidMatrix());
}

void Light::OnTransformChanged()
{
    if (!IsAddedToManagers())
        return;
    UnshareLightData();
    SetTransformFromGameObject();
    RefreshRenderData();
}

// ---- Halo and flare ----------------------------------------------------------------------

void Light::UpdateHalo()
{
    const SharedLightData& data = *m_LightData;
    GameObject* gameObject = GetGameObjectPtr();
    const bool wanted = data.m_DrawHalo && gameObject != nullptr && IsActiveInHierarchy() && GetEnabled();
    if (!wanted)
    {
        if (m_HaloHandle != 0)
            GetHaloManager().RemoveHalo(m_HaloHandle);
        m_HaloHandle = 0;
        return;
    }
    const RenderSettings* settings = GetRenderSettings();
    const float strength = settings != nullptr ? settings->m_HaloStrength : 0.5f;
    if (m_HaloHandle == 0)
        m_HaloHandle = GetHaloManager().AddHalo();
    // The manager may hand out no halo; the handle then stays 0 and the next update tries again.
    if (m_HaloHandle == 0)
        return;
    // Strength acts twice: converted to gamma it scales the colour, and unconverted it scales the
    // size below.
    const float scale = data.m_Intensity * LinearToGammaSpace(strength);
    const ColorRGBAf color{data.m_Color.r * scale, data.m_Color.g * scale, data.m_Color.b * scale,
                           data.m_Color.a * scale};
    // An area light uses its longer side instead of its range. At strength 0.5 a 2 × 3 area gives
    // a halo size of 1.5, and a range of 10 gives 5.
    const float size = data.m_Type == kLightArea ? std::max(data.m_AreaSize.x, data.m_AreaSize.y) : data.m_Range;
    GetHaloManager().UpdateHalo(m_HaloHandle, data.GetWorldPosition(), ConvertColorToRGBA8(color),
                                GameObjectLayerMask(*gameObject), this, strength * size);
}

// Works like UpdateHalo, but the flare asset must also resolve: an instance ID that leads to no
// object counts as no flare and removes an existing one.
void Light::UpdateFlare()
{
    const SharedLightData& data = *m_LightData;
    GameObject* gameObject = GetGameObjectPtr();
    const bool wanted = m_Flare.instanceID != 0 && DereferenceInstanceID(m_Flare.instanceID) != nullptr &&
                        gameObject != nullptr && IsActiveInHierarchy() && GetEnabled();
    if (!wanted)
    {
        if (m_FlareHandle != -1)
            GetFlareManager().RemoveFlare(m_FlareHandle);
        m_FlareHandle = -1;
        return;
    }
    const bool directional = data.m_Type == kLightDirectional;
    // A directional flare is placed by direction, so the position argument carries the forward
    // vector and the flag tells the manager how to read it.
    const Vector3f position = directional ? data.GetForward() : data.GetWorldPosition();
    if (m_FlareHandle == -1)
        m_FlareHandle = GetFlareManager().AddFlare();
    const RenderSettings* settings = GetRenderSettings();
    // Unlike the halo's colour, this one leaves the strength out; it is passed to the manager
    // separately.
    const ColorRGBAf color{data.m_Color.r * data.m_Intensity, data.m_Color.g * data.m_Intensity,
                           data.m_Color.b * data.m_Intensity, data.m_Color.a * data.m_Intensity};
    GetFlareManager().UpdateFlare(m_FlareHandle, m_Flare.instanceID, position, directional, color,
                                  GameObjectLayerMask(*gameObject), kFlareIgnoredLayers,
                                  settings != nullptr ? settings->m_FlareStrength : 1.0f,
                                  settings != nullptr ? settings->m_FlareFadeSpeed : 3.0f);
}

// ---- Serialization -----------------------------------------------------------------------

namespace
{
// The layer mask; version 1 data kept layers 16-31 in bit 5.
struct LightCullingMask
{
    // A reference into the light's record, so reading through this wrapper changes the mask in
    // place. The wrapper lets the mask carry a version of its own.
    uint32_t& bits;
    static const char* GetTypeString() { return "BitField"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(kCullingMaskVersion);
        transfer.Transfer(bits, "m_Bits", 0x400001);
        if constexpr (TransferFunction::kIsConvertingRead)
        {
            // A stored 0x21 has bit 5 set and becomes 0xFFFF0021; 0x01 stays as it is. Newer data
            // holds the upper layers itself and must not be widened.
            if (transfer.StoredVersionEquals(1) && (bits & 0x20u) != 0)
                bits |= 0xFFFF0000u;
        }
    }
};
} // namespace

// Transfers that only read the light leave the record shared. The private copy has to exist before
// TransferShared, which binds a reference to the record for its whole run.
template <class TransferFunction> void Light::Transfer(TransferFunction& transfer)
{
    // Every transfer that writes into the light writes into a private record.
    if constexpr (TransferFunction::kIsReading)
    {
        UnshareLightData();
    }
    else if constexpr (TransferFunction::kIsRemapping)
    {
        if (transfer.IsWritingBack())
            UnshareLightData();
    }
    Super::Transfer(transfer);
    transfer.SetVersion(kLightVersion);
    TransferShared(transfer);
}

// The calls fix the order of the serialized fields, including the alignment after the bool, so
// moving one changes the data layout. The version checks exist only in converting reads; other
// transfers take the current layout.
template <class TransferFunction> void Light::TransferShared(TransferFunction& transfer)
{
    SharedLightData& data = *m_LightData;
    transfer.Transfer(data.m_Type, "m_Type", kImmediateFieldFlag);
    transfer.Transfer(data.m_Color, "m_Color", kImmediateFieldFlag);
    transfer.Transfer(data.m_Intensity, "m_Intensity");
    transfer.Transfer(data.m_Range, "m_Range", kImmediateFieldFlag);
    transfer.Transfer(data.m_SpotAngle, "m_SpotAngle", kImmediateFieldFlag);
    bool readsCookieSize = true;
    if constexpr (TransferFunction::kIsConvertingRead)
        readsCookieSize = !transfer.StoredVersionAtMost(2);
    if (readsCookieSize)
        transfer.Transfer(data.m_CookieSize, "m_CookieSize");
    else
        data.m_CookieSize = 2.0f * data.m_SpotAngle;
    transfer.Transfer(data.m_Shadows, "m_Shadows");
    transfer.Transfer(data.m_Cookie, "m_Cookie");
    transfer.Transfer(data.m_DrawHalo, "m_DrawHalo", kImmediateFieldFlag);
    transfer.Align();
    bool readsBakedIndex = true;
    if constexpr (TransferFunction::kIsConvertingRead)
        readsBakedIndex = !transfer.StoredVersionAtMost(6);
    if (readsBakedIndex)
    {
        transfer.Transfer(data.m_BakedIndex, "m_BakedIndex", kBakedIndexFlags);
    }
    else if constexpr (TransferFunction::kIsConvertingRead)
    {
        // Before baked indices a flag said whether the light was baked at all.
        bool lightmapped = data.m_BakedIndex >= 0;
        transfer.Transfer(lightmapped, "m_ActuallyLightmapped");
        // Old data has no index to restore, so a set flag becomes -1 and a clear one -2.
        data.m_BakedIndex = lightmapped ? -1 : -2;
    }
    transfer.Align();
    transfer.Transfer(m_Flare, "m_Flare");
    transfer.Transfer(data.m_RenderMode, "m_RenderMode");
    LightCullingMask cullingMask{data.m_CullingMask};
    transfer.Transfer(cullingMask, "m_CullingMask");
    transfer.Transfer(data.m_Lightmapping, "m_Lightmapping");
    transfer.Transfer(data.m_AreaSize, "m_AreaSize");
    transfer.Transfer(m_BounceIntensity, "m_BounceIntensity");
    if constexpr (TransferFunction::kIsConvertingRead)
    {
        // Older intensities were half as bright, and linear in linear colour space.
        if (transfer.StoredVersionAtMost(5))
        {
            // Doubling comes before the conversion, since the old value is linear there. A stored
            // 0.5 becomes 1, which the conversion leaves at 1; a stored 5 becomes 10 in gamma
            // space, as no clamp applies here.
            data.m_Intensity *= 2.0f;
            if (GetActiveColorSpace() == kLinearColorSpace)
                data.m_Intensity = LinearToGammaSpace(data.m_Intensity);
        }
    }
}

ROVED_IMPLEMENT_TRANSFER(Light)

// ---- Light list --------------------------------------------------------------------------

namespace LightManager
{
namespace
{
// Null while no list exists. An empty list is a head linked to itself, so inserting and walking
// need no special case for the ends.
ListElement* gHead = nullptr;

// Null links are skipped, so unlinking a node that is not listed does nothing.
void Unlink(ListElement& node)
{
    if (node.previous != nullptr)
        node.previous->next = node.next;
    if (node.next != nullptr)
        node.next->previous = node.previous;
    node.previous = nullptr;
    node.next = nullptr;
}
} // namespace

// A second call keeps the existing list and its lights.
void Create()
{
    if (gHead != nullptr)
        return;
    gHead = new ListElement();
    gHead->previous = gHead;
    gHead->next = gHead;
}

void Destroy()
{
    if (gHead == nullptr)
        return;
    // Lights still listed lose their links rather than point into freed memory.
    while (gHead->next != gHead)
        Unlink(*gHead->next);
    delete gHead;
    gHead = nullptr;
}

// Unlinking first turns a repeated add into a move: with A and B listed, adding A again gives B,
// A. The node takes its own links from the head before the head's previous link is overwritten,
// since that link is how the old last node is found.
void AddLight(Light& light)
{
    ListElement& node = light.m_ListNode;
    if (gHead == nullptr || &node == gHead)
        return;
    node.light = &light;
    Unlink(node);
    node.previous = gHead->previous;
    node.next = gHead;
    gHead->previous->next = &node;
    gHead->previous = &node;
}

// Harmless for a light that is not listed. ForEachLight fetches the following node before its
// callback, so a callback may remove the light it was given but not the one after it.
void RemoveLight(Light& light)
{
    Unlink(light.m_ListNode);
}
} // namespace LightManager

// ---- Class callbacks ---------------------------------------------------------------------

void Light::OnTransformChangedMessage(Object* receiver, int32_t, MessageData&)
{
    // The cast relies on the handler being registered for the Light class alone.
    static_cast<Light*>(receiver)->OnTransformChanged();
}

void Light::InitializeClass()
{
    // Lets data saved under the field name m_IndirectIntensity load into m_BounceIntensity.
    RegisterFieldRename("Light", "m_IndirectIntensity", "m_BounceIntensity");
    AddClassMessageHandler(ClassID::Light, kOnTransformChanged, &Light::OnTransformChangedMessage, MessageData::kInt);
    // Hands light culling to the camera code through a function pointer, which CleanupClass sets
    // back to null.
    SetCameraLightCuller(&CullLightsForCamera);
    InitializeAnimationBinding();
}

void Light::CleanupClass()
{
    CleanupAnimationBinding();
    SetCameraLightCuller(nullptr);
}

void Light::RegisterClassStub()
{
    RegisterClassCallback(kClassID, &Light::RegisterClass, &Light::InitializeClass, nullptr, &Light::CleanupClass);
}

// Gives ForEachLight in the header access to the head, which is null again after Destroy.
ListElement* GetLightManager()
{
    return LightManager::gHead;
}
