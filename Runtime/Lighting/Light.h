#pragma once

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Lighting/StoredReference.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <cstdint>

class Light;
class Transform;

// A link of the light list; the list's head is a node without a light.
struct ListElement
{
    ListElement* previous = nullptr;
    ListElement* next = nullptr;
    Light* light = nullptr;
};

inline constexpr char kFlareReferenceTypeName[] = "PPtr<Flare>";
// A lens-flare asset.
using FlareReference = StoredReference<kFlareReferenceTypeName>;

// The component that makes a game object emit light. Its state lives in a
// shared render record that render jobs may hold while the main thread changes
// the light: every change first makes the light's copy private.
class Light : public Behaviour
{
    ROVED_DECLARE_OBJECT_CLASS(Light, Behaviour, ClassID::Light)
    ROVED_DECLARE_TRANSFER()
public:
    Light(MemoryLabel label, ObjectCreationMode mode);
    ~Light() override;

    // Class callbacks: the transform message handler, the field rename and the
    // animation binding (registered for class 108 at index 25 when an animation
    // module exists; freed again at cleanup).
    static void InitializeClass();
    static void CleanupClass();
    // Registers the class callbacks above (and RegisterClass) for class 108, with no
    // post-graphics callback.
    static void RegisterClassStub();
    static void InitializeAnimationBinding();
    static void CleanupAnimationBinding();
    static void OnTransformChangedMessage(Object* receiver, int32_t messageIndex, MessageData& data);

    void CleanupBeforeDelete() override;
    void AwakeAfterLoad(int32_t awakeMode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void AddToManagers() override;
    void RemoveFromManagers() override;

    // The render record, shared with whoever holds it.
    const SharedLightData& GetLightData() const { return *m_LightData; }
    // Takes a reference for a holder that outlives the current call.
    SharedLightData* AcquireLightData() const;

    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_LightData->m_Color; }
    // Clamped to 0..8.
    void SetIntensity(float intensity);
    float GetBounceIntensity() const { return m_BounceIntensity; }
    void SetBounceIntensity(float intensity) { m_BounceIntensity = intensity; }
    // Writable fields for changes through the animation binding and tools; each
    // call makes the record private first, and RefreshRenderData recomputes.
    SharedLightData& GetWritableLightData();
    void RefreshRenderData();
    void OnTransformChanged();

    void UpdateHalo();
    void UpdateFlare();
    uint32_t GetHaloHandle() const { return m_HaloHandle; }
    int32_t GetFlareHandle() const { return m_FlareHandle; }

    // The light list's links: both null while the light is not listed.
    ListElement m_ListNode;

private:
    void UnshareLightData();
    void SetTransformFromGameObject();
    template <class TransferFunction> void TransferShared(TransferFunction& transfer);

    SharedLightData* m_LightData = nullptr;
    FlareReference m_Flare;
    float m_BounceIntensity = 1.0f;
    uint32_t m_HaloHandle = 0;
    int32_t m_FlareHandle = -1;
};

// The lights that are enabled in active game objects, in the order they were
// added: a circular list through a head node.
// The head of the light list; null before LightManager::Create.
ListElement* GetLightManager();

namespace LightManager
{
void Create();
void Destroy();
// Moves the light to the end of the list (nothing before Create).
void AddLight(Light& light);
void RemoveLight(Light& light);
// Calls the function for each listed light, in order.
template <class Function> void ForEachLight(Function&& function)
{
    ListElement* head = GetLightManager();
    if (head == nullptr)
        return;
    for (ListElement* node = head->next; node != head;)
    {
        ListElement* next = node->next;
        function(*node->light);
        node = next;
    }
}
} // namespace LightManager
