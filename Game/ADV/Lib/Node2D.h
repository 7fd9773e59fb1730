#pragma once

// A node of a tree of sprite objects: each node multiplies its colours by the
// nearest ancestor node's effective colour, adds its sorting order to that
// node's and takes its sorting layer when it names none, and hands the results
// to its own sprite renderer. A change marks the node dirty; a dirty node
// recomputes itself and then every node below it, so a frame in which nothing
// changed costs one flag test per node.

#include "Game/ADV/Data/AdvSmallComponents.h"
#include "Managed/Engine/Math/Color.h"
#include "Managed/Engine/Mono/MonoBehaviour.h"
#include "Managed/Engine/Sprites/SpriteRenderer.h"
#include "Managed/Engine/Transform/Transform.h"

namespace Zurad
{
struct Node2D;
using Node2DList = System::Collections::Generic::List<Node2D*>;

struct Node2D : RovedEngine::MonoBehaviour
{
    bool _isInheritSorting;
    String* _localSortingLayer;
    String* _sortingLayer;
    int32_t _localSortingOrder;
    int32_t _sortingOrder;
    bool _isInheritColor;
    RovedEngine::Color _color;
    RovedEngine::Color _localColor;
    RovedEngine::Color _effectiveColor;
    String* _sortingKey;
    RovedEngine::Transform* _cachedTransform;
    RovedEngine::SpriteRenderer* _spriteRenderer;
    RovedEngine::Transform* _parentTransform;
    Node2D* _parentNode;
    Node2DList* _children;
    Node2DList* _refreshingChildren; // reused by refreshes; taken while one runs
    bool _isDirty;
    LinearValue* _fadeTimer;
    System::Collections::IEnumerator* _fadeRoutine;

    // A sorting key of this text (or an empty one) names no entry of the sorting table.
    static constexpr const char* kNoSortingKey = "None";

    void Ctor();

    // ---- Settings (each marks the node dirty) ----
    bool get_IsInheritSorting() { return _isInheritSorting; }
    void set_IsInheritSorting(bool value)
    {
        _isInheritSorting = value;
        _isDirty = true;
    }
    String* get_LocalSortingLayer() { return _localSortingLayer; }
    void set_LocalSortingLayer(String* value);
    int32_t get_LocalSortingOrder() { return _localSortingOrder; }
    void set_LocalSortingOrder(int32_t value);
    void SetSorting(String* layer, int32_t order);
    bool get_IsInheritColor() { return _isInheritColor; }
    void set_IsInheritColor(bool value)
    {
        _isInheritColor = value;
        _isDirty = true;
    }
    RovedEngine::Color get_Color() { return _color; }
    void set_Color(RovedEngine::Color value);
    RovedEngine::Color get_LocalColor() { return _localColor; }
    void set_LocalColor(RovedEngine::Color value);
    String* get_SortingKey() { return _sortingKey; }
    void set_SortingKey(String* value);
    // The local colour's alpha; a change the engine's float test calls equal is ignored.
    float get_Alpha() { return _localColor.a; }
    void SetAlpha(float alpha);
    void set_Alpha(float alpha) { SetAlpha(alpha); }
    bool get_IsDirty() { return _isDirty; }

    // ---- Effective values (a dirty node refreshes first) ----
    String* get_SortingLayer();
    int32_t get_SortingOrder();
    RovedEngine::Color get_EffectiveColor();
    Node2D* get_ParentNode() { return _parentNode; }
    Node2DList* get_Children() { return _children; }

    void Refresh();
    // Called by every refresh; derived nodes override it.
    void OnRefresh() {}
    void AddChild(Node2D* node);
    void RemoveChild(Node2D* node);

    // Alpha from 0 to 1, or from the current alpha to 0 (then the object is
    // destroyed when asked), over the time; a running fade is replaced.
    void FadeIn(float time);
    void FadeOut(bool destroyAfter, float time);

    RovedEngine::Transform* get_CachedTransform();
    RovedEngine::SpriteRenderer* get_SpriteRenderer();

    // ---- Engine messages ----
    void OnEnable() { _isDirty = true; }
    void OnTransformParentChanged() { _isDirty = true; }
    void OnDidApplyAnimationProperties() { _isDirty = true; }
    void Update();
    void OnDestroy();

    static void Describe(ri2var::ClassBuilder<Node2D>& c);

private:
    Node2D* FindParentNode();
    void RefreshParentLink();
    void RefreshColor();
    void RefreshSorting();
    void StartFade(bool destroyAfter);
    ri2var::Coroutine FadeRoutine(bool destroyAfter);
};
} // namespace Zurad
