#pragma once

// The base of every UI component: virtual forms of the engine's lifecycle messages
// and of the layout and hierarchy notifications, so that each UI class overrides
// only what it reacts to.

#include "Managed/Engine/Mono/MonoBehaviour.h"

namespace RovedEngine::UI
{
struct UIBehaviour : MonoBehaviour
{
    void Ctor() { MonoBehaviour::Ctor(); }

    void Awake() {}
    void OnEnable() {}
    void Start() {}
    void OnDisable() {}
    void OnDestroy() {}
    bool IsActive() { return get_isActiveAndEnabled(); }
    void OnRectTransformDimensionsChange() {}
    void OnBeforeTransformParentChanged() {}
    void OnTransformParentChanged() {}
    void OnDidApplyAnimationProperties() {}
    void OnCanvasGroupChanged() {}
    void OnCanvasHierarchyChanged() {}

    // The native object is gone.
    bool IsDestroyed() { return Object::op_Equality(this, nullptr); }

    static void Describe(ri2var::ClassBuilder<UIBehaviour>& c);
};

// True while the engine object exists (the engine's null rule).
inline bool Alive(Object* object)
{
    return Object::op_Implicit(object);
}
} // namespace RovedEngine::UI
