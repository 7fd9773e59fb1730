/*
 * Lets an animation curve drive the depth of a rect transform. GenerateBinding turns the property
 * path into a key that holds its CRC-32, GetBindingType later accepts that key and reports a
 * float, and the float accessors then read or write local z on the curve's target object. One
 * instance is shared through gBinding; it is made only when an animation module exists and lives
 * until the cleanup call.
 */
#include "Runtime/Transform/RectTransformPropertyBinding.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Callbacks/EngineModules.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Utilities/Hash/CRC32.h"

#include <cstring>
#include <new>

namespace
{
RectTransformPropertyBinding* gBinding = nullptr;

// The awake that recomputes the rectangle and reapplies driven properties after
// an animated depth.
constexpr int32_t kAwakeAfterAnimatedDepth = 16;

UI::RectTransform* RectTransformOf(const CurveTarget& target)
{
    return dynamic_cast<UI::RectTransform*>(target.targetObject);
}
} // namespace

RectTransformPropertyBinding::RectTransformPropertyBinding()
    : m_PathHash(CRCDone(CRCFeed(CRCBegin(), kPropertyPath, std::strlen(kPropertyPath))))
{
}

float RectTransformPropertyBinding::GetFloatValue(const CurveTarget& target) const
{
    const UI::RectTransform* transform = RectTransformOf(target);
    return transform != nullptr ? transform->GetLocalPosition().z : 0.0f;
}

void RectTransformPropertyBinding::SetFloatValue(const CurveTarget& target, float value) const
{
    UI::RectTransform* transform = RectTransformOf(target);
    if (transform == nullptr)
        return;
    Vector3f position = transform->GetLocalPosition();
    // An equal depth returns before the awake, so a curve that holds its value causes no
    // recompute.
    if (position.z == value)
        return;
    position.z = value;
    transform->SetLocalPositionNoNotify(position);
    // Transform::AwakeAfterLoad copies the serialized fields into storage for mode 0 only, so this
    // mode leaves the position just stored in place.
    transform->AwakeAfterLoad(kAwakeAfterAnimatedDepth);
}

bool RectTransformPropertyBinding::GenerateBinding(const char* attribute, bool isObjectReference,
                                                   CurveBindingKey& key) const
{
    if (isObjectReference || std::strcmp(attribute, kPropertyPath) != 0)
        return false;
    key.attributeID = m_PathHash;
    return true;
}

int32_t RectTransformPropertyBinding::GetBindingType(Object& /*targetObject*/, const CurveBindingKey& key,
                                                     CurveTarget& target) const
{
    if (key.isObjectReference != 0 || key.attributeID != m_PathHash)
        return kAnimationBindingUnbound;
    // The address carries the hash, not a location in memory, and must not be dereferenced; the
    // accessors work from targetObject.
    target.targetAddress = reinterpret_cast<void*>(uintptr_t(key.attributeID));
    return kAnimationBindingFloat;
}

// ---- Registration ----
void InitializeRectTransformAnimationBinding()
{
    IAnimation* animation = GetIAnimation();
    // A second call keeps the first instance instead of leaking it.
    if (animation == nullptr || gBinding != nullptr)
        return;
    gBinding = new (ROVED_MALLOC_ALIGNED(kMemAnimation, sizeof(RectTransformPropertyBinding), 16))
        RectTransformPropertyBinding();
    animation->RegisterAnimationBinding(ClassID::RectTransform, RectTransformPropertyBinding::kBindingIndex, gBinding);
}

void CleanupRectTransformAnimationBinding()
{
    if (gBinding == nullptr)
        return;
    // Placement new needs the destructor called by hand before the memory goes back under the same
    // label.
    gBinding->~RectTransformPropertyBinding();
    ROVED_FREE(kMemAnimation, gBinding);
    gBinding = nullptr;
}

RectTransformPropertyBinding* GetRectTransformPropertyBinding()
{
    return gBinding;
}
