/*
 * Installs the merge and tree support for transforms, then gives the class registry the entry of
 * Transform, which has no initialiser or cleanup, and that of RectTransform, which has both.
 */
#include "Runtime/Transform/RegisterTransformClasses.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Transform/GameObjectTransform.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformMerge.h"

void RegisterRuntimeTransformClasses()
{
    InstallTransformMerge();
    InstallTransformTree();
    RegisterClassCallback(Transform::kClassID, &Transform::RegisterClass, nullptr, nullptr, nullptr);
    RegisterClassCallback(UI::RectTransform::kClassID, &UI::RectTransform::RegisterClass, &InitializeRectTransformClass,
                          nullptr, &CleanupRectTransformClass);
}
