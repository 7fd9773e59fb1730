/*
 * Works out a 2D node's effective colour, sorting layer and sorting order from its own settings
 * and those of its parent node, and hands them to the sprite renderer on the same object. Setters
 * store a value and mark the node dirty; the work is done in Refresh, which Update calls, or a
 * getter that finds the node dirty. A refresh begins at a dirty parent if there is one and then
 * runs down the child lists, so a parent is settled before its children read it. RefreshParentLink
 * and OnDestroy keep those lists up to date. Fades run as a coroutine that changes the local alpha
 * through the same path.
 */
#include "Game/ADV/Lib/Node2D.h"

#include "Game/ADV/Data/ToolKit.h"
#include "Game/ADV/File/SmallTypes.h"
#include "Managed/Engine/Mono/Attributes.h"
#include "Managed/Engine/BaseClasses/ComponentMenuAttribute.h"
#include "Managed/Engine/Math/Mathf.h"

using namespace ri2var;

namespace Zurad
{
void Node2D::Ctor()
{
    RovedEngine::MonoBehaviour::Ctor();
    _isInheritSorting = true;
    _isInheritColor = true;
    // White is neutral in the multiplication of RefreshColor, so a new node passes its parent's
    // colour on unchanged.
    _color = RovedEngine::Color{1, 1, 1, 1};
    _localColor = RovedEngine::Color{1, 1, 1, 1};
    _effectiveColor = RovedEngine::Color{1, 1, 1, 1};
    _sortingKey = StringEmpty();
    _children = New<Node2DList>();
    // Starts dirty, so the first Update or getter computes the effective values.
    _isDirty = true;
    _fadeTimer = New<LinearValue>();
}

// ---- Settings ----

void Node2D::set_LocalSortingLayer(String* value)
{
    _localSortingLayer = value;
    _isDirty = true;
}

void Node2D::set_LocalSortingOrder(int32_t value)
{
    _localSortingOrder = value;
    _isDirty = true;
}

void Node2D::SetSorting(String* layer, int32_t order)
{
    _localSortingLayer = layer;
    _localSortingOrder = order;
    _isDirty = true;
}

void Node2D::set_Color(RovedEngine::Color value)
{
    _color = value;
    _isDirty = true;
}

void Node2D::set_LocalColor(RovedEngine::Color value)
{
    _localColor = value;
    _isDirty = true;
}

void Node2D::set_SortingKey(String* value)
{
    _sortingKey = value;
    _isDirty = true;
}

void Node2D::SetAlpha(float alpha)
{
    // An alpha that hardly differs is dropped, which saves refreshing the whole subtree for
    // nothing.
    if (RovedEngine::Mathf::Approximately(alpha, _localColor.a))
        return;
    _localColor.a = alpha;
    _isDirty = true;
}

// ---- Effective values ----

String* Node2D::get_SortingLayer()
{
    // Reading a dirty node is not a plain read: it may refresh the parent's whole subtree and
    // write to renderers.
    if (_isDirty)
        Refresh();
    return _sortingLayer;
}

int32_t Node2D::get_SortingOrder()
{
    if (_isDirty)
        Refresh();
    return _sortingOrder;
}

RovedEngine::Color Node2D::get_EffectiveColor()
{
    if (_isDirty)
        Refresh();
    return _effectiveColor;
}

RovedEngine::Transform* Node2D::get_CachedTransform()
{
    if (!ToolKit::Exists(_cachedTransform))
        _cachedTransform = get_transform();
    return _cachedTransform;
}

RovedEngine::SpriteRenderer* Node2D::get_SpriteRenderer()
{
    // A node without a renderer searches again on each call. Null is returned in place of a
    // destroyed renderer, so callers can test the pointer alone.
    if (!ToolKit::Exists(_spriteRenderer))
        _spriteRenderer = GetComponent<RovedEngine::SpriteRenderer>();
    return ToolKit::Exists(_spriteRenderer) ? _spriteRenderer : nullptr;
}

// ---- Refresh ----

void Node2D::Refresh()
{
    // The link comes first, since all later steps read _parentNode. It also puts this node in the
    // parent's child list, which is how the parent's refresh below reaches it.
    RefreshParentLink();
    // A dirty parent refreshes its whole subtree, this node included, from the top.
    if (ToolKit::Exists(_parentNode) && _parentNode->_isDirty)
    {
        _parentNode->Refresh();
        return;
    }
    RefreshColor();
    RefreshSorting();
    // Must be cleared before the children run: each child looks at its parent's flag and, finding
    // it set, would start this refresh again without end. It also lets OnRefresh read the getters
    // without coming back here.
    _isDirty = false;
    CallVirtual<&Node2D::OnRefresh>(this);
    // Kept for Update, which notices a move to another parent by comparing with it.
    _parentTransform = get_CachedTransform()->get_parent();
    // A child may leave the list while it refreshes (destroyed or re-linked):
    // the children of this refresh are copied first, into a list kept for it.
    Node2DList* children = _refreshingChildren;
    // The field stays empty while the list is in use, so a nested refresh of this node makes its
    // own list instead of clearing the one being walked.
    _refreshingChildren = nullptr;
    if (children == nullptr)
        children = New<Node2DList>(_children->get_Count());
    children->Clear();
    for (Node2D* child : *_children)
        children->Add(child);
    for (Node2D* child : *children)
        if (ToolKit::Exists(child))
            child->Refresh();
    // Emptied after the walk so that the kept list does not hold on to nodes between refreshes.
    children->Clear();
    _refreshingChildren = children;
}

Node2D* Node2D::FindParentNode()
{
    return ToolKit::GetComponentInAncestors<Node2D>(get_CachedTransform());
}

// Leaves the old parent's list before joining the new one, so that a node is not refreshed from
// two parents. Without a parent node the link becomes null and the node stands on its own.
void Node2D::RefreshParentLink()
{
    Node2D* parent = FindParentNode();
    if (parent == _parentNode)
        return;
    if (ToolKit::Exists(_parentNode))
        _parentNode->RemoveChild(this);
    _parentNode = parent;
    if (parent != nullptr)
        parent->AddChild(this);
}

// When this is false, colour and sorting come from the node's own settings alone, whatever its
// inherit flags say.
static bool HasLiveParent(RovedEngine::Transform* transform, Node2D* parentNode)
{
    return ToolKit::Exists(transform->get_parent()) && ToolKit::Exists(parentNode);
}

// The colours multiply channel by channel: a local alpha of 0.5 under a parent whose effective
// alpha is 0.5 gives 0.25, with _color left white. Fading a parent therefore fades the children
// that inherit colour.
void Node2D::RefreshColor()
{
    RovedEngine::Color color = _localColor * _color;
    if (_isInheritColor && HasLiveParent(get_CachedTransform(), _parentNode))
        color = color * _parentNode->get_EffectiveColor();
    _effectiveColor = color;
    if (RovedEngine::SpriteRenderer* renderer = get_SpriteRenderer())
        renderer->set_color(_effectiveColor);
}

void Node2D::RefreshSorting()
{
    SortingData* entry = nullptr;
    bool hasKey = !String::IsNullOrEmpty(_sortingKey) && Utf8(_sortingKey) != kNoSortingKey;
    // The table is looked for only by nodes that name an entry: finding it
    // searches the scene while the project has none.
    SortingDataAsset* table = hasKey ? SortingDataAsset::get_Instance() : nullptr;
    if (table != nullptr && table->get_Dictionary()->TryGetSortingData(_sortingKey, entry))
    {
        RovedEngine::Transform* transform = get_CachedTransform();
        RovedEngine::Vector3 position = transform->get_localPosition();
        // The position is written only when the depth differs, so an unchanged node does not touch
        // its transform.
        if (position.z != entry->_depth)
            transform->set_localPosition(RovedEngine::Vector3{position.x, position.y, entry->_depth});
        // The table entry replaces the local settings, so values given to SetSorting last only
        // until the next refresh while the key names an entry.
        _localSortingLayer = entry->_sortingLayerName;
        _localSortingOrder = entry->_sortingOrder;
    }
    _sortingLayer = _localSortingLayer;
    _sortingOrder = _localSortingOrder;
    if (_isInheritSorting && HasLiveParent(get_CachedTransform(), _parentNode))
    {
        // The parent's layer is a fallback for an empty own layer, but its order is added in
        // either case: parent 100 and local 5 give 105.
        if (String::IsNullOrEmpty(_localSortingLayer))
            _sortingLayer = _parentNode->get_SortingLayer();
        _sortingOrder = _parentNode->get_SortingOrder() + _localSortingOrder;
    }
    if (RovedEngine::SpriteRenderer* renderer = get_SpriteRenderer())
    {
        // With no layer set, the renderer keeps the one it has.
        if (_sortingLayer != nullptr)
            renderer->set_sortingLayerName(_sortingLayer);
        renderer->set_sortingOrder(_sortingOrder);
    }
}

void Node2D::AddChild(Node2D* node)
{
    // A node listed twice would be refreshed twice, and one removal would leave the other entry
    // behind.
    if (!_children->Contains(node))
        _children->Add(node);
}

void Node2D::RemoveChild(Node2D* node)
{
    if (_children->Contains(node))
        _children->Remove(node);
}

// ---- Fades ----

void Node2D::FadeIn(float time)
{
    // A fade in starts from 0 whatever the present alpha is, while FadeOut starts from the present
    // one: interrupting a fade at 0.4 goes on down from 0.4 without a jump.
    _fadeTimer->Init(time, 0.0f, 1.0f);
    StartFade(false);
}

void Node2D::FadeOut(bool destroyAfter, float time)
{
    _fadeTimer->Init(time, get_Alpha(), 0.0f);
    StartFade(destroyAfter);
}

void Node2D::StartFade(bool destroyAfter)
{
    // Both fades share one timer, so a routine left running would advance it a second time each
    // frame. Stopping it also drops its pending destruction: a FadeIn during a destroying FadeOut
    // keeps the object.
    if (_fadeRoutine != nullptr)
        StopCoroutine(_fadeRoutine);
    _fadeRoutine = FadeRoutine(destroyAfter).Get();
    StartCoroutine(_fadeRoutine);
}

Coroutine Node2D::FadeRoutine(bool destroyAfter)
{
    while (!_fadeTimer->get_IsEnd())
    {
        // The alpha is set after each timer step, so the value of the step that ends the fade is
        // applied too.
        _fadeTimer->Update();
        SetAlpha(_fadeTimer->get_Value());
        co_yield nullptr;
    }
    // Cleared at the end so that the next StartFade does not try to stop a finished routine.
    _fadeRoutine = nullptr;
    if (destroyAfter)
        RovedEngine::Object::Destroy(get_gameObject());
}

// ---- Engine messages ----

void Node2D::Update()
{
    // A live component's transform lives as long as it does: no existence check
    // for the one already cached, in the one call every node makes each frame.
    RovedEngine::Transform* transform = _cachedTransform != nullptr ? _cachedTransform : get_CachedTransform();
    // A changed parent counts like a dirty flag, because moving the object in the hierarchy calls
    // no setter of this node.
    if (_isDirty || transform->get_parent() != _parentTransform)
        Refresh();
}

// Takes the node out of its parent's list. Its own children keep their pointer to it, which is why
// they test _parentNode with Exists before using it.
void Node2D::OnDestroy()
{
    if (ToolKit::Exists(_parentNode))
        _parentNode->RemoveChild(this);
}

void Node2D::Describe(ClassBuilder<Node2D>& c)
{
    using Self = Node2D;
    c.Name("Zurad", "Node2D")
        .Parent<RovedEngine::MonoBehaviour>()
        .ClassAttribute<RovedEngine::ComponentMenuAttribute>("Zurad/Lib/2D/Node")
        // The node's own settings are stored with a scene (a screen fade in
        // front of the story keeps its sorting order); the effective values are computed.
        .RI2VAR_FIELD(_isInheritSorting, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_localSortingLayer, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_sortingLayer, kFieldPrivate)
        .RI2VAR_FIELD(_localSortingOrder, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_sortingOrder, kFieldPrivate)
        .RI2VAR_FIELD(_isInheritColor, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_color, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_localColor, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_effectiveColor, kFieldPrivate)
        .RI2VAR_FIELD(_sortingKey, kFieldPrivate)
        .Attribute<RovedEngine::SerializeField>()
        .RI2VAR_FIELD(_cachedTransform, kFieldPrivate)
        .RI2VAR_FIELD(_spriteRenderer, kFieldPrivate)
        .RI2VAR_FIELD(_parentTransform, kFieldPrivate)
        .RI2VAR_FIELD(_parentNode, kFieldPrivate)
        .RI2VAR_FIELD(_children, kFieldPrivate)
        .RI2VAR_FIELD(_refreshingChildren, kFieldPrivate)
        .RI2VAR_FIELD(_isDirty, kFieldPrivate)
        .RI2VAR_FIELD(_fadeTimer, kFieldPrivate)
        .RI2VAR_FIELD(_fadeRoutine, kFieldPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_Color)
        .RI2VAR_METHOD(set_Color)
        .RI2VAR_METHOD(get_LocalColor)
        .RI2VAR_METHOD(set_LocalColor)
        .RI2VAR_METHOD(get_Alpha)
        .RI2VAR_METHOD(SetAlpha)
        .RI2VAR_METHOD(SetSorting)
        .RI2VAR_METHOD(get_SortingLayer)
        .RI2VAR_METHOD(get_SortingOrder)
        .RI2VAR_METHOD(get_EffectiveColor)
        .RI2VAR_METHOD(Refresh)
        .RI2VAR_VIRTUAL(OnRefresh)
        .RI2VAR_METHOD(FadeIn)
        .RI2VAR_METHOD(FadeOut)
        .RI2VAR_METHOD(OnEnable, kMethodPrivate)
        .RI2VAR_METHOD(OnTransformParentChanged, kMethodPrivate)
        .RI2VAR_METHOD(OnDidApplyAnimationProperties, kMethodPrivate)
        .RI2VAR_METHOD(Update, kMethodPrivate)
        .RI2VAR_METHOD(OnDestroy, kMethodPrivate);
}
} // namespace Zurad
