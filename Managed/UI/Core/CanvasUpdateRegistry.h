#pragma once

// The one place where deferred UI work waits: elements whose layout or geometry
// went stale queue themselves here, and once per rendered frame (the canvases'
// will-render event) every queued element is rebuilt once per phase: the layout
// phases parents first, then the render phases over the graphics.

#include "Managed/Engine/Transform/Transform.h"
#include "Managed/UI/Core/Pools.h"

namespace RovedEngine::UI
{
enum class CanvasUpdatePhase : int32_t
{
    BeforeLayout = 0,
    Layout = 1,
    AfterLayout = 2,
    BeforeRender = 3,
    LateBeforeRender = 4,
};
void Describe(ri2var::ClassBuilder<CanvasUpdatePhase>& c);

struct ICanvasRebuildTarget : System::Object
{
    void Rebuild(CanvasUpdatePhase phase);
    Transform* get_transform();
    void OnLayoutRebuildDone();
    void OnGraphicRebuildDone();
    bool IsDestroyed();
    static void Describe(ri2var::ClassBuilder<ICanvasRebuildTarget>& c);
};

struct CanvasUpdateRegistry : System::Object
{
    bool m_RunningLayoutPass;
    bool m_RunningGraphicPass;
    IndexedSet<ICanvasRebuildTarget*>* m_LayoutRebuildQueue;
    IndexedSet<ICanvasRebuildTarget*>* m_GraphicRebuildQueue;

    // Static storage: seen by the collector. The comparison is made with the first
    // instance and sorts every layout queue (parents before children).
    static inline CanvasUpdateRegistry* s_Instance;
    static inline System::Comparison<ICanvasRebuildTarget*>* s_CompareByDepth;

    void Ctor();
    static CanvasUpdateRegistry* get_instance();

    static void QueueLayoutRebuild(ICanvasRebuildTarget* element) { TryQueueLayoutRebuild(element); }
    static bool TryQueueLayoutRebuild(ICanvasRebuildTarget* element);
    static void QueueGraphicRebuild(ICanvasRebuildTarget* element) { TryQueueGraphicRebuild(element); }
    static bool TryQueueGraphicRebuild(ICanvasRebuildTarget* element);
    static void UnqueueRebuild(ICanvasRebuildTarget* element);
    static bool IsRunningLayoutPass() { return get_instance()->m_RunningLayoutPass; }
    static bool IsRunningGraphicPass() { return get_instance()->m_RunningGraphicPass; }

    // The will-render handler: one pass over both queues.
    void RunRebuildPass();

    static void Describe(ri2var::ClassBuilder<CanvasUpdateRegistry>& c);

private:
    // Ancestors of a's transform minus ancestors of b's.
    static int32_t CompareByDepth(ICanvasRebuildTarget* a, ICanvasRebuildTarget* b);
    void RemoveInvalidElements();
    void RunPhases(IndexedSet<ICanvasRebuildTarget*>* queue, CanvasUpdatePhase first, CanvasUpdatePhase last);
    // Tells every queued element its pass is done; an exception in one is logged
    // and the others are still told, so the pass always ends with its queue cleared.
    void NotifyDone(IndexedSet<ICanvasRebuildTarget*>* queue, bool layout);
};
} // namespace RovedEngine::UI
