/*
 * Collects elements that need a rebuild in two queues and works them off when the canvases are
 * about to render. Static calls reach a single registry, created on first use, whose constructor
 * subscribes the pass. The pass drops dead elements, runs the layout queue sorted by depth,
 * applies the clippers, then runs the graphic queue. Two flags mark which half is running, and the
 * queueing and removing calls consult them so that a queue is not disturbed while it is being
 * walked.
 */
#include "Managed/UI/Core/CanvasUpdateRegistry.h"

#include "Managed/UI/Graphics/RectClipping.h"

#include "Managed/Engine/UI/Canvas.h"
#include "Managed/UI/Core/UIText.h"
#include "Managed/UI/EventSystems/UIBehaviour.h"

namespace RovedEngine::UI
{
using namespace ri2var;

void Describe(ClassBuilder<CanvasUpdatePhase>& c)
{
    c.Name("RovedEngine.UI", "CanvasUpdatePhase");
}

// ---- ICanvasRebuildTarget ----

void ICanvasRebuildTarget::Rebuild(CanvasUpdatePhase phase)
{
    // The interface functions are plain C++ members; CallVirtual forwards to the implementation of
    // the element's own class.
    CallVirtual<&ICanvasRebuildTarget::Rebuild>(this, phase);
}
Transform* ICanvasRebuildTarget::get_transform()
{
    return CallVirtual<&ICanvasRebuildTarget::get_transform>(this);
}
void ICanvasRebuildTarget::OnLayoutRebuildDone()
{
    CallVirtual<&ICanvasRebuildTarget::OnLayoutRebuildDone>(this);
}
void ICanvasRebuildTarget::OnGraphicRebuildDone()
{
    CallVirtual<&ICanvasRebuildTarget::OnGraphicRebuildDone>(this);
}
bool ICanvasRebuildTarget::IsDestroyed()
{
    return CallVirtual<&ICanvasRebuildTarget::IsDestroyed>(this);
}

void ICanvasRebuildTarget::Describe(ClassBuilder<ICanvasRebuildTarget>& c)
{
    using Self = ICanvasRebuildTarget;
    c.Name("RovedEngine.UI", "ICanvasRebuildTarget")
        .Interface()
        .RI2VAR_METHOD(Rebuild)
        .RI2VAR_METHOD(get_transform)
        .RI2VAR_METHOD(OnLayoutRebuildDone)
        .RI2VAR_METHOD(OnGraphicRebuildDone)
        .RI2VAR_METHOD(IsDestroyed);
}

// ---- The registry ----

namespace
{
// A root gives 0 and its grandchild 2. A transform that is null or destroyed also gives 0, so it
// sorts with the roots.
int32_t CountAncestors(Transform* transform)
{
    if (!Alive(transform))
        return 0;
    int32_t count = 0;
    for (Transform* parent = transform->get_parent(); parent != nullptr; parent = parent->get_parent())
        ++count;
    return count;
}

bool IsValidForUpdate(ICanvasRebuildTarget* element)
{
    if (element == nullptr)
        return false;
    // An engine object can be destroyed while a reference to it remains, so a null test alone is
    // not enough. Elements that are not engine objects only have to be non-null.
    if (auto* engineObject = As<RovedEngine::Object>(element))
        return Alive(engineObject);
    return true;
}

RovedEngine::Object* ContextOf(ICanvasRebuildTarget* element)
{
    return element->get_transform();
}

void LogRefused(const char* what, ICanvasRebuildTarget* element)
{
    Debug::LogError(Str(std::string(what) + " " + DescribeObject(element) + " while the pass runs."));
}
} // namespace

void CanvasUpdateRegistry::Ctor()
{
    m_LayoutRebuildQueue = New<IndexedSet<ICanvasRebuildTarget*>>();
    m_GraphicRebuildQueue = New<IndexedSet<ICanvasRebuildTarget*>>();
    // Subscribed last, when both queues exist for the handler to use.
    Canvas::add_willRenderCanvases(MakeDelegate<WillRenderCanvases, &CanvasUpdateRegistry::RunRebuildPass>(this));
}

CanvasUpdateRegistry* CanvasUpdateRegistry::get_instance()
{
    if (s_Instance == nullptr)
    {
        ClassOf<CanvasUpdateRegistry>();
        // Made before the instance, whose constructor subscribes the pass that sorts with this
        // comparison.
        s_CompareByDepth =
            MakeDelegate<System::Comparison<ICanvasRebuildTarget*>, &CanvasUpdateRegistry::CompareByDepth>();
        s_Instance = New<CanvasUpdateRegistry>();
    }
    return s_Instance;
}

// Allowed even while the layout pass runs. An element added then goes to the running queue and
// gets only the phases still ahead: one added during AfterLayout misses BeforeLayout and Layout,
// and the queue is cleared afterwards.
bool CanvasUpdateRegistry::TryQueueLayoutRebuild(ICanvasRebuildTarget* element)
{
    return get_instance()->m_LayoutRebuildQueue->AddUnique(element);
}

bool CanvasUpdateRegistry::TryQueueGraphicRebuild(ICanvasRebuildTarget* element)
{
    CanvasUpdateRegistry* registry = get_instance();
    // A request made during the graphic pass is logged and dropped, not postponed; the caller has
    // to queue again after the pass.
    if (registry->m_RunningGraphicPass)
    {
        LogRefused("Trying to add", element);
        return false;
    }
    return registry->m_GraphicRebuildQueue->AddUnique(element);
}

// The two queues are handled separately: during the layout pass the element still leaves the
// graphic queue. The done callbacks run whether or not the element was queued, so they must
// tolerate being called without a rebuild.
void CanvasUpdateRegistry::UnqueueRebuild(ICanvasRebuildTarget* element)
{
    CanvasUpdateRegistry* registry = get_instance();
    // Removing here would change the positions that RunPhases and NotifyDone are stepping through
    // by index.
    if (registry->m_RunningLayoutPass)
        LogRefused("Trying to remove", element);
    else
    {
        element->OnLayoutRebuildDone();
        registry->m_LayoutRebuildQueue->Remove(element);
    }
    if (registry->m_RunningGraphicPass)
        LogRefused("Trying to remove", element);
    else
    {
        element->OnGraphicRebuildDone();
        registry->m_GraphicRebuildQueue->Remove(element);
    }
}

void CanvasUpdateRegistry::RemoveInvalidElements()
{
    for (IndexedSet<ICanvasRebuildTarget*>* queue : {m_LayoutRebuildQueue, m_GraphicRebuildQueue})
    {
        const bool layout = queue == m_LayoutRebuildQueue;
        // Walks backwards so that a removal does not make the loop miss an element it has yet to
        // look at.
        for (int32_t i = queue->get_Count() - 1; i >= 0; --i)
        {
            ICanvasRebuildTarget* element = queue->get_Item(i);
            if (element == nullptr)
            {
                queue->RemoveAt(i);
                continue;
            }
            // A destroyed element is told only about the queue it is leaving; if it sits in both,
            // it gets both callbacks.
            if (!element->IsDestroyed())
                continue;
            queue->RemoveAt(i);
            if (layout)
                element->OnLayoutRebuildDone();
            else
                element->OnGraphicRebuildDone();
        }
    }
}

void CanvasUpdateRegistry::RunPhases(IndexedSet<ICanvasRebuildTarget*>* queue, CanvasUpdatePhase first,
                                     CanvasUpdatePhase last)
{
    // Phases form the outer loop, so the whole queue finishes one phase before the next begins.
    // With three elements, all three get BeforeLayout before the first gets Layout.
    for (int32_t phase = int32_t(first); phase <= int32_t(last); ++phase)
    {
        // The count is read on every step: elements queued during a phase still run in it.
        for (int32_t j = 0; j < queue->get_Count(); ++j)
        {
            ICanvasRebuildTarget* element = queue->get_Item(j);
            try
            {
                // Checked again in each phase, because an earlier rebuild in the same pass may
                // have destroyed this element.
                if (IsValidForUpdate(element))
                    element->Rebuild(CanvasUpdatePhase(phase));
            }
            catch (const Ri2VarExceptionWrapper& error)
            {
                // One failing element is logged with its transform as context, and the loop goes
                // on with the next.
                Debug::LogExceptionWithContext(error.GetException(), ContextOf(element));
            }
        }
    }
}

void CanvasUpdateRegistry::NotifyDone(IndexedSet<ICanvasRebuildTarget*>* queue, bool layout)
{
    for (int32_t j = 0; j < queue->get_Count(); ++j)
    {
        ICanvasRebuildTarget* element = queue->get_Item(j);
        try
        {
            if (layout)
                element->OnLayoutRebuildDone();
            else
                element->OnGraphicRebuildDone();
        }
        catch (const Ri2VarExceptionWrapper& error)
        {
            Debug::LogExceptionWithContext(error.GetException(), ContextOf(element));
        }
    }
}

int32_t CanvasUpdateRegistry::CompareByDepth(ICanvasRebuildTarget* a, ICanvasRebuildTarget* b)
{
    // Fewer ancestors sort first: 1 against 3 gives -2, which puts a before b. Siblings give 0.
    return CountAncestors(a->get_transform()) - CountAncestors(b->get_transform());
}

void CanvasUpdateRegistry::RunRebuildPass()
{
    // Has to come before the sort, since the comparison calls get_transform on the elements and a
    // null entry would fail there.
    RemoveInvalidElements();

    m_RunningLayoutPass = true;
    // Sorted once, so elements added while the phases run are not put into depth order.
    m_LayoutRebuildQueue->Sort(s_CompareByDepth);
    RunPhases(m_LayoutRebuildQueue, CanvasUpdatePhase::BeforeLayout, CanvasUpdatePhase::AfterLayout);
    NotifyDone(m_LayoutRebuildQueue, true);
    m_LayoutRebuildQueue->Clear();
    m_RunningLayoutPass = false;

    // Clipping runs once layout is finished and before graphics rebuild. Neither flag is set here,
    // so clippers can still queue graphics for the pass below.
    ClipperRegistry::get_instance()->ApplyAllClippers();

    m_RunningGraphicPass = true;
    // This queue is not sorted; graphics run in the order the queue holds them.
    RunPhases(m_GraphicRebuildQueue, CanvasUpdatePhase::BeforeRender, CanvasUpdatePhase::LateBeforeRender);
    NotifyDone(m_GraphicRebuildQueue, false);
    m_GraphicRebuildQueue->Clear();
    m_RunningGraphicPass = false;
}

void CanvasUpdateRegistry::Describe(ClassBuilder<CanvasUpdateRegistry>& c)
{
    using Self = CanvasUpdateRegistry;
    // RemoveInvalidElements, RunPhases and NotifyDone are not registered, so they are reachable
    // from C++ only.
    c.Name("RovedEngine.UI", "CanvasUpdateRegistry")
        .RI2VAR_FIELD(m_RunningLayoutPass, kFieldPrivate)
        .RI2VAR_FIELD(m_RunningGraphicPass, kFieldPrivate)
        .RI2VAR_FIELD(m_LayoutRebuildQueue, kFieldPrivate)
        .RI2VAR_FIELD(m_GraphicRebuildQueue, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_Instance, kFieldPrivate)
        .RI2VAR_STATIC_FIELD(s_CompareByDepth, kFieldPrivate)
        .RI2VAR_METHOD(CompareByDepth, kMethodPrivate)
        .Constructor<&Self::Ctor>()
        .RI2VAR_METHOD(get_instance)
        .RI2VAR_METHOD(QueueLayoutRebuild)
        .RI2VAR_METHOD(TryQueueLayoutRebuild)
        .RI2VAR_METHOD(QueueGraphicRebuild)
        .RI2VAR_METHOD(TryQueueGraphicRebuild)
        .RI2VAR_METHOD(UnqueueRebuild)
        .RI2VAR_METHOD(IsRunningLayoutPass)
        .RI2VAR_METHOD(IsRunningGraphicPass)
        .RI2VAR_METHOD(RunRebuildPass, kMethodPrivate);
}
} // namespace RovedEngine::UI
