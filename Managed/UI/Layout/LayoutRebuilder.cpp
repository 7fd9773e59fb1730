/*
 * Turns requests to lay out a rect into four passes over its subtree, and answers what size a rect
 * wants. MarkLayoutForRebuild climbs to a root, wraps it in a pooled rebuilder and queues that
 * with the canvas registry, which runs Rebuild later; OnLayoutRebuildDone then returns the
 * rebuilder to the pool. RebuildLayoutImmediately runs the same passes at once, without the queue.
 * The passes and the size queries both pick components through ActiveComponentsInRole, so a
 * disabled behaviour neither reports a size nor controls one.
 */
#include "Managed/UI/Layout/LayoutRebuilder.h"

#include "Managed/Engine/BaseClasses/Behaviour.h"
#include "Managed/Engine/BaseClasses/GameObject.h"
#include "Managed/UI/Core/UIText.h"
#include "Managed/UI/EventSystems/UIBehaviour.h"

namespace RovedEngine::UI
{
using namespace ri2var;

// ---- Roles ----

void ILayoutElement::CalculateLayoutInputHorizontal()
{
    // The struct holds no implementation: CallVirtual finds the one of the object's class from the
    // member pointer. The other role methods work alike, so each has to name itself in the
    // template argument.
    CallVirtual<&ILayoutElement::CalculateLayoutInputHorizontal>(this);
}
void ILayoutElement::CalculateLayoutInputVertical()
{
    CallVirtual<&ILayoutElement::CalculateLayoutInputVertical>(this);
}
float ILayoutElement::get_minWidth()
{
    return CallVirtual<&ILayoutElement::get_minWidth>(this);
}
float ILayoutElement::get_preferredWidth()
{
    return CallVirtual<&ILayoutElement::get_preferredWidth>(this);
}
float ILayoutElement::get_flexibleWidth()
{
    return CallVirtual<&ILayoutElement::get_flexibleWidth>(this);
}
float ILayoutElement::get_minHeight()
{
    return CallVirtual<&ILayoutElement::get_minHeight>(this);
}
float ILayoutElement::get_preferredHeight()
{
    return CallVirtual<&ILayoutElement::get_preferredHeight>(this);
}
float ILayoutElement::get_flexibleHeight()
{
    return CallVirtual<&ILayoutElement::get_flexibleHeight>(this);
}
int32_t ILayoutElement::get_layoutPriority()
{
    return CallVirtual<&ILayoutElement::get_layoutPriority>(this);
}
void ILayoutElement::Describe(ClassBuilder<ILayoutElement>& c)
{
    using Self = ILayoutElement;
    // Each method forwarded through CallVirtual above is entered here; a new role method needs
    // both the forwarder and an entry.
    c.Name("RovedEngine.UI", "ILayoutElement")
        .Interface()
        .RI2VAR_METHOD(CalculateLayoutInputHorizontal)
        .RI2VAR_METHOD(CalculateLayoutInputVertical)
        .RI2VAR_METHOD(get_minWidth)
        .RI2VAR_METHOD(get_preferredWidth)
        .RI2VAR_METHOD(get_flexibleWidth)
        .RI2VAR_METHOD(get_minHeight)
        .RI2VAR_METHOD(get_preferredHeight)
        .RI2VAR_METHOD(get_flexibleHeight)
        .RI2VAR_METHOD(get_layoutPriority);
}

void ILayoutController::SetLayoutHorizontal()
{
    CallVirtual<&ILayoutController::SetLayoutHorizontal>(this);
}
void ILayoutController::SetLayoutVertical()
{
    CallVirtual<&ILayoutController::SetLayoutVertical>(this);
}
void ILayoutController::Describe(ClassBuilder<ILayoutController>& c)
{
    using Self = ILayoutController;
    c.Name("RovedEngine.UI", "ILayoutController")
        .Interface()
        .RI2VAR_METHOD(SetLayoutHorizontal)
        .RI2VAR_METHOD(SetLayoutVertical);
}

void ILayoutGroup::Describe(ClassBuilder<ILayoutGroup>& c)
{
    // Adds no method of its own. The role is a mark that IsInstance can test, while the calls go
    // through ILayoutController.
    c.Name("RovedEngine.UI", "ILayoutGroup").Interface().Implements<ILayoutController>();
}

void ILayoutSelfController::Describe(ClassBuilder<ILayoutSelfController>& c)
{
    c.Name("RovedEngine.UI", "ILayoutSelfController").Interface().Implements<ILayoutController>();
}

bool ILayoutIgnorer::get_ignoreLayout()
{
    return CallVirtual<&ILayoutIgnorer::get_ignoreLayout>(this);
}
void ILayoutIgnorer::Describe(ClassBuilder<ILayoutIgnorer>& c)
{
    using Self = ILayoutIgnorer;
    c.Name("RovedEngine.UI", "ILayoutIgnorer").Interface().RI2VAR_METHOD(get_ignoreLayout);
}

// ---- Passes ----

namespace
{
// The components of the rect's object in the role that are not inactive behaviours.
template <typename Role> void ActiveComponentsInRole(RectTransform* rect, List<Component*>* components)
{
    // MarkLayoutForRebuild passes the same list for each parent it climbs through, so the entries
    // of the previous rect have to go first.
    components->Clear();
    // A second list is needed because the filter fills components while it walks this one.
    PooledList<Component*> all;
    rect->get_gameObject()->GetComponentsIntoList<Component>(all.get());
    for (Component* component : *all.get())
        if (IsInstance<Role>(component))
            components->Add(component);
    LayoutRebuilder::RemoveInactiveBehaviours(components);
}

template <typename Role> bool HasActiveComponentInRole(RectTransform* rect, List<Component*>* components)
{
    // ParentRect gives null when there is no parent rect to climb to, and this test is what ends
    // the climb.
    if (rect == nullptr)
        return false;
    ActiveComponentsInRole<Role>(rect, components);
    return components->get_Count() > 0;
}

RectTransform* ParentRect(Transform* transform)
{
    return As<RectTransform>(transform->get_parent());
}

template <typename Visit> void ForEachChildRect(RectTransform* rect, Visit&& visit)
{
    // A child whose transform is not a RectTransform arrives at the visitor as null; both
    // recursive passes return on null at once.
    const int32_t count = rect->get_childCount();
    for (int32_t i = 0; i < count; ++i)
        visit(As<RectTransform>(rect->GetChild(i)));
}

// Bottom-up: children first; a rect without active elements ends the descent.
template <typename Action> void PerformLayoutCalculation(RectTransform* rect, Action&& action)
{
    if (rect == nullptr)
        return;
    // Each level of the recursion takes its own list, because the elements are used again after
    // the children have been visited.
    PooledList<Component*> elements;
    ActiveComponentsInRole<ILayoutElement>(rect, elements.get());
    if (elements->get_Count() == 0)
        return;
    // Children go first so that a group can work from sizes its children have already calculated.
    ForEachChildRect(rect, [&](RectTransform* child) { PerformLayoutCalculation(child, action); });
    for (Component* element : *elements.get())
        action(reinterpret_cast<ILayoutElement*>(element));
}

// Top-down: self controllers first, then the others, then the children.
template <typename Action> void PerformLayoutControl(RectTransform* rect, Action&& action)
{
    if (rect == nullptr)
        return;
    PooledList<Component*> controllers;
    ActiveComponentsInRole<ILayoutController>(rect, controllers.get());
    // Without an active controller the whole branch is left as it is, even if a deeper rect has
    // one.
    if (controllers->get_Count() == 0)
        return;
    // Self controllers may change this rect's own size, so they finish before the others arrange
    // children inside it.
    for (Component* controller : *controllers.get())
        if (IsInstance<ILayoutSelfController>(controller))
            action(reinterpret_cast<ILayoutController*>(controller));
    for (Component* controller : *controllers.get())
        if (!IsInstance<ILayoutSelfController>(controller))
            action(reinterpret_cast<ILayoutController*>(controller));
    // Children go last, so their controllers start from the sizes this rect's controllers have
    // just given them.
    ForEachChildRect(rect, [&](RectTransform* child) { PerformLayoutControl(child, action); });
}
} // namespace

// ---- LayoutRebuilder ----

ObjectPool<LayoutRebuilder>* LayoutRebuilder::Pool()
{
    // The pool and the driven-properties handler are set up together on first use. Nothing here
    // resets the pool pointer, so the handler is added once and its requests are not doubled.
    if (s_RebuilderPool == nullptr)
    {
        auto* clear = MakeDelegate<EventCallbackN<LayoutRebuilder*>, &LayoutRebuilder::ClearOnRelease>();
        s_RebuilderPool = New<ObjectPool<LayoutRebuilder>>(nullptr, clear);
        RectTransform::add_reapplyDrivenPropertiesRequested(
            MakeDelegate<RectTransform::ReapplyDrivenPropertiesHandler, &LayoutRebuilder::OnReapplyDrivenProperties>());
    }
    return s_RebuilderPool;
}

void LayoutRebuilder::Initialize(RectTransform* controller)
{
    m_LayoutRoot = controller;
    // The hash is kept so that the rebuilder hashes and compares the same for as long as it is
    // queued, whatever happens to the rect. The controller must not be null, since it is called
    // here.
    m_CachedHash = controller->GetHashCode();
}

void LayoutRebuilder::Clear()
{
    // An idle rebuilder in the pool then holds no reference that would keep the rect alive for the
    // collector.
    m_LayoutRoot = nullptr;
    m_CachedHash = 0;
}

bool LayoutRebuilder::Equals(System::Object* other)
{
    // Another rebuilder answers with its own cached hash, so two rebuilders of one root compare
    // equal although they are separate objects.
    return other != nullptr && CallVirtual<&System::Object::GetHashCode>(other) == m_CachedHash;
}

System::String* LayoutRebuilder::ToString()
{
    return Str("layout rebuilder of " + DescribeObject(m_LayoutRoot));
}

void LayoutRebuilder::Rebuild(CanvasUpdatePhase phase)
{
    if (phase != CanvasUpdatePhase::Layout)
        return;
    // Widths are settled before heights are asked for, so a vertical input may depend on the width
    // just set, as the height of wrapped text does. Each control pass relies on the calculation
    // pass before it.
    PerformLayoutCalculation(m_LayoutRoot, [](ILayoutElement* e) { e->CalculateLayoutInputHorizontal(); });
    PerformLayoutControl(m_LayoutRoot, [](ILayoutController* c) { c->SetLayoutHorizontal(); });
    PerformLayoutCalculation(m_LayoutRoot, [](ILayoutElement* e) { e->CalculateLayoutInputVertical(); });
    PerformLayoutControl(m_LayoutRoot, [](ILayoutController* c) { c->SetLayoutVertical(); });
}

void LayoutRebuilder::RemoveInactiveBehaviours(List<Component*>* components)
{
    // Walks backwards because RemoveAt moves the later items down; a forward walk would skip the
    // item after each removal.
    for (int32_t i = components->get_Count() - 1; i >= 0; --i)
    {
        auto* behaviour = As<Behaviour>(components->get_Item(i));
        if (behaviour != nullptr && !behaviour->get_isActiveAndEnabled())
            components->RemoveAt(i);
    }
}

bool LayoutRebuilder::ValidLayoutGroup(RectTransform* parent, List<Component*>* components)
{
    return HasActiveComponentInRole<ILayoutGroup>(parent, components);
}

bool LayoutRebuilder::ValidController(RectTransform* layoutRoot, List<Component*>* components)
{
    return HasActiveComponentInRole<ILayoutController>(layoutRoot, components);
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect)
{
    if (rect == nullptr)
        return;
    PooledList<Component*> components;
    RectTransform* root = rect;
    // Climbs while the direct parent has an active layout group and stops at the first that has
    // none. With A in group B, B in group C and C in a plain rect D, the root becomes C, even if
    // another group sits above D.
    for (RectTransform* parent = ParentRect(root); ValidLayoutGroup(parent, components.get());
         parent = ParentRect(root))
        root = parent;
    // After a climb the root is known to carry a group, which is a controller too. Without a climb
    // the rect needs an active controller itself, or the passes would have nothing to run.
    if (root == rect && !ValidController(rect, components.get()))
        return;
    MarkLayoutRootForRebuild(root);
}

void LayoutRebuilder::MarkLayoutRootForRebuild(RectTransform* controller)
{
    if (controller == nullptr)
        return;
    LayoutRebuilder* rebuilder = Pool()->Get();
    rebuilder->Initialize(controller);
    // A queued rebuilder is released by OnLayoutRebuildDone. One that the registry turns down gets
    // no such call, so it goes back here; either way it is released once.
    if (!CanvasUpdateRegistry::TryQueueLayoutRebuild(reinterpret_cast<ICanvasRebuildTarget*>(rebuilder)))
        Pool()->Release(rebuilder);
}

void LayoutRebuilder::RebuildLayoutImmediately(RectTransform* layoutRoot)
{
    // The given rect is the root as it stands: no climb to parent groups takes place. Since the
    // registry is not involved, the release at the end is this method's duty.
    LayoutRebuilder* rebuilder = Pool()->Get();
    rebuilder->Initialize(layoutRoot);
    rebuilder->Rebuild(CanvasUpdatePhase::Layout);
    Pool()->Release(rebuilder);
}

void LayoutRebuilder::Describe(ClassBuilder<LayoutRebuilder>& c)
{
    using Self = LayoutRebuilder;
    // Equals and GetHashCode are entered as overrides so that virtual calls made on a
    // System::Object reach them; the CallVirtual in Equals depends on this.
    c.Name("RovedEngine.UI", "LayoutRebuilder")
        .Implements<ICanvasRebuildTarget>()
        .RI2VAR_FIELD(m_LayoutRoot, kFieldPrivate)
        .RI2VAR_FIELD(m_CachedHash, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_RebuilderPool, kFieldPrivate)
        .RI2VAR_METHOD(MarkLayoutForRebuild)
        .RI2VAR_METHOD(RebuildLayoutImmediately)
        .RI2VAR_METHOD(OnReapplyDrivenProperties, kMethodPrivate)
        .RI2VAR_METHOD(Initialize, kMethodPrivate)
        .RI2VAR_METHOD(Clear, kMethodPrivate)
        .RI2VAR_METHOD(ClearOnRelease, kMethodPrivate)
        .RI2VAR_METHOD(RemoveInactiveBehaviours, kMethodPrivate)
        .RI2VAR_METHOD(ValidLayoutGroup, kMethodPrivate)
        .RI2VAR_METHOD(ValidController, kMethodPrivate)
        .RI2VAR_METHOD(Rebuild)
        .RI2VAR_METHOD(get_transform)
        .RI2VAR_METHOD(OnLayoutRebuildDone)
        .RI2VAR_METHOD(OnGraphicRebuildDone)
        .RI2VAR_METHOD(IsDestroyed)
        .RI2VAR_OVERRIDE(GetHashCode)
        .RI2VAR_OVERRIDE(Equals)
        .RI2VAR_OVERRIDE(ToString);
}

// ---- LayoutUtility ----

float LayoutUtility::GetLayoutProperty(RectTransform* rect, Selector property, float defaultValue,
                                       ILayoutElement** source)
{
    // Cleared before any return, so the caller reads null when no component supplied the value.
    if (source != nullptr)
        *source = nullptr;
    // A missing rect gives 0, not defaultValue.
    if (rect == nullptr)
        return 0.0f;
    float result = defaultValue;
    // Starting at the lowest priority lets an element of ordinary priority replace the default
    // even with a smaller value: default 5 and value 3 at priority 0 give 3.
    int32_t bestPriority = INT32_MIN;
    PooledList<Component*> components;
    ActiveComponentsInRole<ILayoutElement>(rect, components.get());
    for (Component* component : *components.get())
    {
        auto* element = reinterpret_cast<ILayoutElement*>(component);
        const int32_t priority = element->get_layoutPriority();
        if (priority < bestPriority)
            continue;
        const float value = property(element);
        // Skipped before bestPriority is raised, so an unset value of high priority does not hide
        // a set one of lower priority.
        if (value < 0)
            continue;
        // Elements with priority and value 0:100, 1:50, 1:80 and 2:-1 take the result to 100, 50
        // and 80, where it stays. On an exact tie the earlier component remains the source.
        if (priority > bestPriority || value > result)
        {
            result = value;
            bestPriority = priority;
            if (source != nullptr)
                *source = element;
        }
    }
    return result;
}

float LayoutUtility::GetMinWidth(RectTransform* rect)
{
    // The lambda captures nothing, which is what lets it convert to the plain function pointer
    // Selector.
    return GetLayoutProperty(
        rect, [](ILayoutElement* e) { return e->get_minWidth(); }, 0);
}
float LayoutUtility::GetPreferredWidth(RectTransform* rect)
{
    // The two lookups may be answered by different components, so the preferred width can come out
    // smaller than the minimum; minimum 120 and preferred 80 give 120.
    return std::max(GetMinWidth(rect), GetLayoutProperty(
                                           rect, [](ILayoutElement* e) { return e->get_preferredWidth(); }, 0));
}
float LayoutUtility::GetFlexibleWidth(RectTransform* rect)
{
    return GetLayoutProperty(
        rect, [](ILayoutElement* e) { return e->get_flexibleWidth(); }, 0);
}
float LayoutUtility::GetMinHeight(RectTransform* rect)
{
    return GetLayoutProperty(
        rect, [](ILayoutElement* e) { return e->get_minHeight(); }, 0);
}
float LayoutUtility::GetPreferredHeight(RectTransform* rect)
{
    return std::max(GetMinHeight(rect), GetLayoutProperty(
                                            rect, [](ILayoutElement* e) { return e->get_preferredHeight(); }, 0));
}
float LayoutUtility::GetFlexibleHeight(RectTransform* rect)
{
    return GetLayoutProperty(
        rect, [](ILayoutElement* e) { return e->get_flexibleHeight(); }, 0);
}
float LayoutUtility::GetMinSize(RectTransform* rect, int32_t axis)
{
    // Axis 0 means width; any other value is taken as height. The two functions below choose the
    // same way.
    return axis == 0 ? GetMinWidth(rect) : GetMinHeight(rect);
}
float LayoutUtility::GetPreferredSize(RectTransform* rect, int32_t axis)
{
    return axis == 0 ? GetPreferredWidth(rect) : GetPreferredHeight(rect);
}
float LayoutUtility::GetFlexibleSize(RectTransform* rect, int32_t axis)
{
    return axis == 0 ? GetFlexibleWidth(rect) : GetFlexibleHeight(rect);
}

void LayoutUtility::Describe(ClassBuilder<LayoutUtility>& c)
{
    using Self = LayoutUtility;
    c.Name("RovedEngine.UI", "LayoutUtility")
        .Sealed()
        .RI2VAR_METHOD(GetMinSize)
        .RI2VAR_METHOD(GetPreferredSize)
        .RI2VAR_METHOD(GetFlexibleSize)
        .RI2VAR_METHOD(GetMinWidth)
        .RI2VAR_METHOD(GetPreferredWidth)
        .RI2VAR_METHOD(GetFlexibleWidth)
        .RI2VAR_METHOD(GetMinHeight)
        .RI2VAR_METHOD(GetPreferredHeight)
        .RI2VAR_METHOD(GetFlexibleHeight);
}
} // namespace RovedEngine::UI
