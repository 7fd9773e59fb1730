/*
 * Folds one transform of a game object into another. The surplus one's local values are read
 * first, then its storage is released, the parent, scene root and child links are moved, and
 * hierarchy storage is rebuilt from the new links. Local values are written last, where they can
 * go into the rebuilt storage. InstallTransformMerge registers this as the transform merge
 * function.
 */
#include "Runtime/Transform/TransformMerge.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/SceneRoots.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>

namespace
{
void MergeComponents(Roved::Component& from, Roved::Component& into, bool copyLocalValues)
{
    MergeTransformInto(static_cast<Transform&>(from), static_cast<Transform&>(into), copyLocalValues);
}
} // namespace

void MergeTransformInto(Transform& from, Transform& into, bool copyLocalValues)
{
    const Vector3f position = from.GetLocalPosition();
    const Quaternionf rotation = from.GetLocalRotation();
    const Vector3f scale = from.GetLocalScale();
    // Transforms read from a file merge before they have storage; they get it when awoken.
    const bool hadStorage = from.GetHierarchy() != nullptr || into.GetHierarchy() != nullptr;
    WriteBackAndRelease(from);

    ISceneRootRegistry* registry = GetSceneRootRegistry();
    // Read before the root is unlisted, because AddRootTransform needs the scene further down.
    RuntimeScene* scene = from.GetScene();
    if (registry != nullptr && from.IsListedSceneRoot())
        registry->RemoveRootTransform(from);

    Transform* parent = from.GetParent();
    if (parent != nullptr)
    {
        dynamic_array<Transform*>& siblings = parent->GetChildrenInternal();
        auto place = std::find(siblings.begin(), siblings.end(), &from);
        // Overwriting the slot keeps the sibling order: A, from, B becomes A, into, B. When into
        // has a parent already, from's slot is simply erased.
        if (into.GetParent() == nullptr && place != siblings.end())
        {
            *place = &into;
            into.SetParentInternal(parent);
        }
        else if (place != siblings.end())
        {
            siblings.erase(place);
        }
        from.SetParentInternal(nullptr);
    }

    if (registry != nullptr)
    {
        if (into.GetParent() != nullptr)
        {
            // A transform with a parent must not stay listed as a scene root.
            if (into.IsListedSceneRoot())
                registry->RemoveRootTransform(into);
        }
        else if (scene != nullptr && into.GetScene() != scene)
        {
            if (into.IsListedSceneRoot())
                registry->RemoveRootTransform(into);
            registry->AddRootTransform(*scene, into);
        }
    }

    dynamic_array<Transform*>& children = into.GetChildrenInternal();
    for (Transform* child : from.GetChildren())
    {
        // A child that into already lists is skipped, so it cannot appear twice.
        if (std::find(children.begin(), children.end(), child) != children.end())
            continue;
        child->SetParentInternal(&into);
        children.push_back(child);
    }
    from.GetChildrenInternal().clear();

    if (hadStorage)
    {
        RebuildFromRoot(into);
        // The tree the merged transform left lost its storage with it.
        if (parent != nullptr && &parent->GetRoot() != &into.GetRoot())
            RebuildFromRoot(*parent);
    }

    if (!copyLocalValues)
        return;
    // Without hierarchy storage the values go into the serialized fields instead.
    if (into.GetHierarchy() != nullptr)
    {
        into.SetLocalPositionNoNotify(position);
        into.SetLocalRotationNoNotify(rotation);
        into.SetLocalScaleNoNotify(scale);
    }
    else
    {
        into.SetSerializedLocalValues(position, rotation, scale);
    }
    if (into.IsDerivedFrom(ClassID::RectTransform))
        static_cast<UI::RectTransform&>(into).SetAnchoredPositionRaw(Vector2f{position.x, position.y});
}

void InstallTransformMerge()
{
    SetTransformMergeFunction(&MergeComponents);
}
