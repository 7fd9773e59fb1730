/*
 * Implements the nodes of a playable graph. Their ports live in pooled blocks that are swapped for
 * bigger ones as inputs are added, and scripts reach a playable through a versioned handle that
 * goes stale once its node's version moves on. Connecting writes both ends of an edge, the
 * source's output before the target's input, and the edit is reported towards the outputs. Time
 * and play state run the other way, down to the inputs, with the playable's own script told first.
 * Destroying walks the inputs and hands each playable to the director manager's queue.
 */
#include "Runtime/Director/Playable.h"

#include "Managed/Engine/Director/Playable.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace
{
// ---- Port-node pool ----

struct PlayablePortPool
{
    // Share of the created count that TrimPlayablePortPool adds: at 1.0 a class with 8 created
    // nodes gets 8 more.
    float growthFactor = 1.0f;
    // Becomes 1 when a take finds its stack empty, and 0 again once TrimPlayablePortPool has
    // topped the pool up.
    std::atomic<int32_t> grew{0};
    std::atomic<int32_t> created[kPortSizeClassCount] = {};
    std::atomic<int32_t> inUse[kPortSizeClassCount] = {};
    LockFreeStack* free[kPortSizeClassCount] = {};
};

PlayablePortPool* gPortPool = nullptr;
LockFreeStack* gHandleNodes = nullptr;

// Both start above 0, since the validators read version 0 as a handle that was never created.
constexpr int32_t kPooledHandleVersion = 11;
constexpr int32_t kAllocatedHandleVersion = 10;

// Doubles per class: class 0 holds 4 inputs, class 1 holds 8, class 2 holds 16.
size_t CapacityOf(int32_t sizeClass)
{
    return size_t(4) << sizeClass;
}

PlayablePortNode* NewPortNode(int32_t sizeClass)
{
    const size_t capacity = CapacityOf(sizeClass);
    // At the default alignment the block comes from the small-block heap: a
    // wider one sends it to the general heap, pages away from the rest of the
    // graph, which measured slower.
    void* block = ROVED_MALLOC(kMemDirector, sizeof(PlayablePortNode) + capacity * sizeof(PlayablePort));
    // The input slots share the node's block and stay uninitialised, so nothing at or beyond
    // inputCount may be read.
    auto* node = new (block) PlayablePortNode();
    node->sizeClass = sizeClass;
    node->inputs = node->InPlaceInputs();
    node->inputCapacity = int32_t(capacity);
    return node;
}

// Gives the node back the in-place array and the capacity of its class, however far it had
// spilled. The counts are left for TakePortNode to reset.
void FreeSpilledInputs(PlayablePortNode& node)
{
    if (node.inputs != node.InPlaceInputs())
        ROVED_FREE(kMemDirector, node.inputs);
    node.inputs = node.InPlaceInputs();
    node.inputCapacity = int32_t(CapacityOf(node.sizeClass));
}

// The node was built by placement new in a raw block, hence the explicit destructor call. The
// spilled array goes first, while the node still holds the pointer to it.
void DeletePortNode(PlayablePortNode* node)
{
    FreeSpilledInputs(*node);
    node->~PlayablePortNode();
    ROVED_FREE(kMemDirector, node);
}

PlayablePortNode* TakePortNode(int32_t sizeClass)
{
    if (gPortPool == nullptr)
        CreatePlayablePools();
    PlayablePortPool& pool = *gPortPool;
    pool.inUse[sizeClass].fetch_add(1);
    // The cast back from the link, here and in FreeStack, needs link to be the first member of the
    // node.
    PlayablePortNode* node = reinterpret_cast<PlayablePortNode*>(LockFreeStack::Pop(pool.free[sizeClass]));
    if (node == nullptr)
    {
        pool.created[sizeClass].fetch_add(1);
        int32_t expected = 0;
        pool.grew.compare_exchange_strong(expected, 1);
        return NewPortNode(sizeClass);
    }
    // A reused node still carries the counts of its last owner.
    node->inputCount = 0;
    node->outputCount = 0;
    return node;
}

// Needs a live pool, so playables have to be gone before DestroyPlayablePools runs.
void PutBackPortNode(PlayablePortNode* node)
{
    FreeSpilledInputs(*node);
    gPortPool->inUse[node->sizeClass].fetch_sub(1);
    LockFreeStack::Push(gPortPool->free[node->sizeClass], &node->link);
}

void FreeStack(LockFreeStack* stack, bool ports)
{
    while (LockFreeNode* node = LockFreeStack::Pop(stack))
    {
        if (ports)
            DeletePortNode(reinterpret_cast<PlayablePortNode*>(node));
        else
            delete reinterpret_cast<PlayableHandleNode*>(node);
    }
    DestroyLockFreeStack(stack);
}

// ---- Script callbacks ----

using Callback = PlayableScriptCallbacks;
constexpr const char* kCallbackNames[Callback::kMethodCount] = {"PrepareFrame", "ProcessFrame", "OnSetTime",
                                                                "OnSetPlayState", "OnDestroy"};

ScriptingClassPtr PlayableScriptingClass()
{
    return ScriptingFindClassByName(kEngineAssembly, "RovedEngine.Experimental.Director", "Playable");
}

// An empty slot and the player marker both count as holding no playable; neither may be
// dereferenced.
bool HoldsPlayable(const PlayablePort& port)
{
    return port.playable != nullptr && port.playable != kPlayerMarker;
}
} // namespace

// Does nothing when the pools exist, so TakePortNode and GetHandle can call it on demand. The port
// stacks start empty, while handle nodes are made in advance.
void CreatePlayablePools()
{
    if (gPortPool != nullptr)
        return;
    gPortPool = new PlayablePortPool();
    for (LockFreeStack*& stack : gPortPool->free)
        stack = CreateLockFreeStack();
    gHandleNodes = CreateLockFreeStack();
    for (int32_t i = 0; i < kInitialHandleNodes; ++i)
    {
        auto* node = new PlayableHandleNode();
        node->version = kPooledHandleVersion;
        LockFreeStack::Push(gHandleNodes, &node->link);
    }
}

// Frees the nodes lying in the stacks; one still held by a playable is not among them. The
// pointers return to null so that a later take builds new pools.
void DestroyPlayablePools()
{
    if (gPortPool == nullptr)
        return;
    for (LockFreeStack* stack : gPortPool->free)
        FreeStack(stack, true);
    FreeStack(gHandleNodes, false);
    delete gPortPool;
    gPortPool = nullptr;
    gHandleNodes = nullptr;
}

// Adds nodes rather than freeing them, despite the name. It acts after a take has found a stack
// empty, and on classes whose stack is empty right now: with 8 nodes created, all in use, and a
// factor of 1.0, it pushes 8 more and the count becomes 16.
void TrimPlayablePortPool()
{
    if (gPortPool == nullptr || gPortPool->grew.load() == 0)
        return;
    for (int32_t c = 0; c < kPortSizeClassCount; ++c)
    {
        const int32_t created = gPortPool->created[c].load();
        if (created == 0 || !LockFreeStack::IsEmpty(gPortPool->free[c]))
            continue;
        const auto more = int32_t(float(created) * gPortPool->growthFactor);
        for (int32_t i = 0; i < more; ++i)
            LockFreeStack::Push(gPortPool->free[c], &NewPortNode(c)->link);
        gPortPool->created[c].fetch_add(more);
    }
    gPortPool->grew.store(0);
}

int32_t GetPortNodesCreated(int32_t sizeClass)
{
    return gPortPool != nullptr ? gPortPool->created[sizeClass].load() : 0;
}

// ---- Life cycle ----

Playable::Playable(ScriptingClassPtr klass, ScriptingObjectPtr scriptObject, int32_t kind) : m_Kind(kind)
{
    m_Ports = TakePortNode(0);
    m_Ports->outputs[0] = PlayablePort{0.0f, nullptr};
    m_Ports->outputCount = 1;
    // An object passed in wins over the class; with neither, no script object is attached.
    if (scriptObject == nullptr && klass != nullptr)
        scriptObject = ScriptingObjectNew(klass);
    if (scriptObject != nullptr)
    {
        m_ScriptObject = scriptObject;
        m_ScriptHandle = ScriptingGCHandleNew(scriptObject);
        m_CallbackIndex = LookUpScriptCallbacks(ScriptingObjectGetClass(scriptObject));
    }
}

Playable::~Playable()
{
    PutBackPortNode(m_Ports);
    m_Ports = nullptr;
}

// OnDestroy runs while the object and its handle are still held. Both are cleared afterwards, so a
// second call finds no object and does nothing.
void Playable::ReleaseScriptObject()
{
    CallScript(Callback::kOnDestroy, nullptr, nullptr, 0, 0.0f);
    if (m_ScriptHandle != 0)
        ScriptingGCHandleFree(m_ScriptHandle);
    m_ScriptHandle = 0;
    m_ScriptObject = nullptr;
}

ScriptingClassPtr Playable::GetManagedClass() const
{
    return m_ScriptObject != nullptr ? ScriptingObjectGetClass(m_ScriptObject) : PlayableScriptingClass();
}

// ---- Script calls ----

bool Playable::CallScript(int32_t method, const FrameData* frame, ScriptingObjectPtr playerData, int32_t intArgument,
                          float floatArgument)
{
    // Index 0 means the callbacks have not been looked up yet, -1 that the class has none.
    if (m_CallbackIndex < 1 || m_ScriptObject == nullptr)
        return false;
    ScriptingMethodPtr target = GetDirectorManager().GetScriptCallbacks(m_CallbackIndex).methods[method];
    if (target == nullptr)
        return false;
    ScriptingInvocation invocation(m_ScriptObject, target);
    // Declared outside the branch because its address goes to the invocation and has to stay valid
    // until Invoke.
    RovedEngine::Experimental::Director::DirectorFrameData copy{};
    if (frame != nullptr)
    {
        copy = {frame->frameID, frame->time, frame->previousTime, frame->timeScale};
        invocation.arguments.AddStruct(&copy);
        // ProcessFrame alone gets the player data, as its second argument.
        if (method == Callback::kProcessFrame)
            invocation.arguments.AddObject(playerData);
    }
    else if (method == Callback::kOnSetTime)
        invocation.arguments.AddFloat(floatArgument);
    else if (method == Callback::kOnSetPlayState)
        invocation.arguments.AddEnum(intArgument);
    invocation.AdjustArgumentCount();
    invocation.Invoke(nullptr);
    return true;
}

void Playable::PrepareFrame(const FrameData& frame)
{
    CallScript(Callback::kPrepareFrame, &frame, nullptr, 0, 0.0f);
}

void Playable::ProcessFrame(const FrameData& frame, ScriptingObjectPtr playerData)
{
    // Makes up for a lookup that has not happened yet; a stored -1 is not searched again.
    if (m_CallbackIndex == 0 && m_ScriptObject != nullptr)
        m_CallbackIndex = LookUpScriptCallbacks(ScriptingObjectGetClass(m_ScriptObject));
    CallScript(Callback::kProcessFrame, &frame, playerData, 0, 0.0f);
}

// The script receives the time narrowed to float, while the inputs are passed the full double.
void Playable::SetTime(double time)
{
    CallScript(Callback::kOnSetTime, nullptr, nullptr, 0, float(time));
    ForwardToInputs(&Playable::SetTime, time);
}

// The state is stored before the script is called, so a callback that reads it back sees the new
// value.
void Playable::SetPlayState(int32_t state)
{
    m_PlayState = state;
    CallScript(Callback::kOnSetPlayState, nullptr, nullptr, state, 0.0f);
    ForwardToInputs(&Playable::SetPlayState, state);
}

template <typename Argument> void Playable::ForwardToInputs(void (Playable::*operation)(Argument), Argument argument)
{
    // The ports are read anew on each turn: an input appended by a callback is reached too, and a
    // node that GrowInputs has swapped out is not read after its return to the pool.
    for (int32_t i = 0; i < m_Ports->inputCount; ++i)
    {
        const PlayablePort& input = m_Ports->inputs[i];
        if (HoldsPlayable(input))
            (input.playable->*operation)(argument);
    }
}

// ---- Ports ----

void Playable::GrowInputs()
{
    PlayablePortNode& ports = *m_Ports;
    // The largest class has no bigger node to move to, so its inputs go to a separate array of
    // twice the capacity. The outputs stay in the node.
    if (ports.sizeClass == kPortSizeClassCount - 1)
    {
        const int32_t capacity = ports.inputCapacity * 2;
        auto* spilled =
            static_cast<PlayablePort*>(ROVED_MALLOC(kMemDirector, size_t(capacity) * sizeof(PlayablePort)));
        std::copy(ports.inputs, ports.inputs + ports.inputCount, spilled);
        // The first spill leaves the in-place slots alone, as they are part of the node's block; a
        // later spill frees the previous array.
        if (ports.inputs != ports.InPlaceInputs())
            ROVED_FREE(kMemDirector, ports.inputs);
        ports.inputs = spilled;
        ports.inputCapacity = capacity;
        return;
    }
    // Both port lists are copied before the old node goes back, since another take can reuse it at
    // once. The ports reference must not be used after that.
    PlayablePortNode* bigger = TakePortNode(ports.sizeClass + 1);
    std::copy(ports.inputs, ports.inputs + ports.inputCount, bigger->inputs);
    bigger->inputCount = ports.inputCount;
    std::copy(ports.outputs, ports.outputs + ports.outputCount, bigger->outputs);
    bigger->outputCount = ports.outputCount;
    PutBackPortNode(m_Ports);
    m_Ports = bigger;
}

// Index -1 appends; another index has to name an existing slot, and one holding the player marker
// is refused. A null playable empties the slot but keeps it, so the indices of the other inputs
// hold.
bool Playable::ConnectInput(Playable* playable, int32_t index)
{
    if (index == -1)
    {
        // Grows one slot early: at capacity 4 the fourth input, arriving at count 3, already moves
        // the ports to a node for 8.
        if (m_Ports->inputCount + 1 >= m_Ports->inputCapacity)
            GrowInputs();
        m_Ports->inputs[m_Ports->inputCount++] = PlayablePort{1.0f, playable};
        OnInputTreeEdited(0);
        return true;
    }
    PlayablePort* inputs = m_Ports->inputs;
    if (index < 0 || index >= m_Ports->inputCount || inputs[index].playable == kPlayerMarker)
        return false;
    inputs[index].playable = playable;
    OnInputTreeEdited(0);
    return true;
}

// The notice climbs from the edited playable to those its outputs feed, one depth step per edge.
void Playable::OnInputTreeEdited(int32_t depth)
{
    NotifyOutputsOfEdit(depth);
}

void Playable::NotifyOutputsOfEdit(int32_t depth)
{
    // Graphs are trees, but a connection made in error may close a loop through
    // playables that keep no flag to stop at: the depth bounds the walk.
    constexpr int32_t kMaxEditDepth = 1024;
    if (depth >= kMaxEditDepth)
        return;
    for (int32_t i = 0; i < GetOutputCount(); ++i)
        if (Playable* output = GetOutput(i); output != nullptr && output != kPlayerMarker)
            output->OnInputTreeEdited(depth + 1);
}

// Index -1 stands for output 0. An output that holds a playable refuses another, even the same
// one; the player marker does not count as held and is overwritten.
bool Playable::ConnectOutput(Playable* playable, int32_t index)
{
    if (index == -1)
        index = 0;
    ROVED_CHECK(index >= 0 && index < m_Ports->outputCount, false,
                "attempting to explicitely set an output connection to a non-existing port");
    PlayablePort& port = m_Ports->outputs[index];
    // Clearing is always allowed: a failed connection undoes its output this way.
    ROVED_CHECK(!HoldsPlayable(port) || playable == nullptr, false,
                "Cannot connect output %d, it is already connected, the tree topology will be invalid. "
                "Disconnect it first",
                index);
    port.playable = playable;
    return true;
}

void Playable::ClearFirstOutput()
{
    if (m_Ports->outputCount > 0)
        m_Ports->outputs[0].playable = nullptr;
}

// ---- Handles ----

PlayableHandle Playable::GetHandle()
{
    // The node is attached on the first request and kept, so handles taken between two
    // invalidations are equal.
    if (m_HandleNode == nullptr)
    {
        if (gHandleNodes == nullptr)
            CreatePlayablePools();
        auto* node = reinterpret_cast<PlayableHandleNode*>(LockFreeStack::Pop(gHandleNodes));
        if (node == nullptr)
        {
            node = new PlayableHandleNode();
            node->version = kAllocatedHandleVersion;
        }
        node->playable = this;
        m_HandleNode = node;
    }
    return PlayableHandle{m_HandleNode, m_HandleNode->version};
}

// Outdates the handles given out so far: one taken at version 11 now meets 12 in the node, and
// ValidatePlayableHandle raises. The node stays in place because old handles still read the
// version through it.
void Playable::InvalidateHandle()
{
    if (m_HandleNode != nullptr)
        ++m_HandleNode->version;
}

// The new object carries this playable's handle but is not stored as its script object. The handle
// is written before the constructor runs, so constructor code can already use it.
ScriptingObjectPtr Playable::CreateScriptPlayableObject(ScriptingClassPtr klass)
{
    if (!IsManagedClassOf(klass))
        return nullptr;
    ScriptingObjectPtr object = ScriptingObjectNew(klass);
    const PlayableHandle handle = GetHandle();
    if (ScriptingClassIsValueType(klass))
    {
        // A handle struct (the boxed copy): the node in its first field, the
        // version in its second.
        std::vector<ScriptingFieldPtr> fields;
        ScriptingClassGetFields(klass, fields);
        // Static fields are dropped so that the first two entries are instance fields, the ones
        // that take node and version.
        std::erase_if(fields,
                      [](ScriptingFieldPtr field) { return (ScriptingFieldGetFlags(field) & ri2var::kFieldStatic) != 0; });
        if (object != nullptr && fields.size() >= 2)
        {
            // The field offsets are applied from the start of the boxed object, not from its
            // unboxed data.
            auto* bytes = reinterpret_cast<uint8_t*>(object);
            const intptr_t node = intptr_t(handle.node);
            const int32_t version = handle.version;
            std::memcpy(bytes + ScriptingFieldGetOffset(fields[0]), &node, sizeof node);
            std::memcpy(bytes + ScriptingFieldGetOffset(fields[1]), &version, sizeof version);
        }
    }
    else if (ScriptingMethodPtr setHandle = ScriptingClassFindMethod(klass, "SetHandle", 2, 0))
    {
        ScriptingInvocation invocation(object, setHandle);
        // Version goes before node here, the reverse of the struct's field order.
        invocation.arguments.AddInt(handle.version);
        invocation.arguments.AddIntPtr(intptr_t(handle.node));
        invocation.Invoke(nullptr);
    }
    ScriptingMethodPtr constructor = ScriptingClassFindMethod(klass, ".ctor", 0, 0);
    if (constructor != nullptr)
        ScriptingInvocation(object, constructor).Invoke(nullptr);
    return object;
}

// ---- Graph operations ----

bool ConnectPlayables(Playable* source, Playable* target, int32_t sourceOutput, int32_t targetInput)
{
    // A null or player-marker target is a success with nothing done. A null source goes on and
    // leaves the chosen input of the target empty.
    if (target == nullptr || target == kPlayerMarker)
        return true;
    // The output goes first because it can refuse before the target is touched. If the input then
    // fails, the output is cleared again so that no one-sided edge stays behind.
    if (source != nullptr && !source->ConnectOutput(target, sourceOutput))
        return false;
    if (target->ConnectInput(source, targetInput))
        return true;
    if (source != nullptr)
        source->ConnectOutput(nullptr, sourceOutput);
    return false;
}

void Playable::DisconnectInput(int32_t input)
{
    ROVED_CHECK_VOID(input >= 0 && input < GetInputCount(), "Attempt to disconnect invalid input (%d)", input);
    Playable* source = GetInput(input);
    if (source != nullptr && source != kPlayerMarker)
    {
        source->ClearFirstOutput();
        if ((source->GraphFlags() & Playable::kDestroyWhenDisconnected) != 0)
            DestroyPlayable(source);
    }
    // The slot is emptied, not removed, so a caller looping over the inputs keeps its place. A
    // player marker stays where it is.
    if (source != kPlayerMarker)
        ConnectInput(nullptr, input);
}

void DestroyPlayable(Playable* playable)
{
    if (playable == nullptr || (playable->GraphFlags() & Playable::kVisitedByDestroy) != 0)
        return;
    // Marked before the inputs are walked, so a loop or a second call ends at the check above and
    // the playable is queued once.
    playable->GraphFlags() |= Playable::kVisitedByDestroy;
    for (int32_t i = 0; i < playable->GetInputCount(); ++i)
    {
        Playable* input = playable->GetInput(i);
        if (input == nullptr || input == kPlayerMarker)
            continue;
        // The input was read beforehand because this call empties its slot. If the input is
        // flagged kDestroyWhenDisconnected, it has been queued by now and the call below returns
        // at its mark.
        playable->DisconnectInput(i);
        DestroyPlayable(input);
    }
    GetDirectorManager().QueueDestroy(playable);
}

// ---- Script callbacks ----

int16_t LookUpScriptCallbacks(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return -1;
    DirectorManager& manager = GetDirectorManager();
    std::map<ScriptingClassPtr, int16_t>& cache = manager.GetScriptCallbackCache();
    if (auto cached = cache.find(klass); cached != cache.end())
        return cached->second;
    // Finds the topmost base, which the search below leaves out, so its methods are not taken for
    // callbacks.
    ScriptingClassPtr root = klass;
    while (ScriptingClassGetParent(root) != nullptr)
        root = ScriptingClassGetParent(root);
    // A generic instance shares the entry of its first base that is not one. The entry is stored
    // under that base, so such a class misses the first cache check and hits the second.
    ScriptingClassPtr key = klass;
    while (key != root && ScriptingClassIsGenericInstance(key))
        key = ScriptingClassGetParent(key);
    if (auto cached = cache.find(key); cached != cache.end())
        return cached->second;
    PlayableScriptCallbacks callbacks;
    bool any = false;
    for (int32_t m = 0; m < Callback::kMethodCount; ++m)
    {
        // Starts at the most derived class, so an override is found before the base method it
        // replaces. Each callback is searched separately and may come from a different class.
        for (ScriptingClassPtr c = key; c != nullptr && c != root; c = ScriptingClassGetParent(c))
        {
            // Flag 8: this class alone; the walk up does the bases.
            callbacks.methods[m] = ScriptingClassFindMethod(c, kCallbackNames[m], -1, 8);
            if (callbacks.methods[m] != nullptr)
                break;
        }
        any = any || callbacks.methods[m] != nullptr;
    }
    // A class without callbacks is cached as -1 too, which spares its later playables the search.
    const int16_t index = any ? manager.AddScriptCallbacks(callbacks) : int16_t(-1);
    cache[key] = index;
    return index;
}

// ---- Handle checks ----

bool ValidatePlayableHandle(const PlayableHandle& handle)
{
    // The order matters: the null check has to precede the read of the node's version, and it
    // protects that read because the raise does not return.
    if (handle.version == 0)
        RaiseInvalidOperationException(
            "This playable is invalid. To create a valid playable, please use the Create method for your playable type");
    if (handle.node == nullptr)
        RaiseNullReferenceException("This playable is null. Call IsValid() on playables to verify that they are valid "
                                    "before calling methods on them.");
    if (handle.node->version != handle.version)
        RaiseInvalidOperationException("This playable is invalid. It may have been deleted.");
    return true;
}

// With nullAllowed, a null node passes as long as the version is not 0; version 0 raises even
// then.
bool ValidatePlayableArgument(const PlayableHandle& handle, bool nullAllowed)
{
    if (handle.version == 0)
        RaiseArgumentException("The playable passed as an argument is invalid. To create a valid playable, please use "
                               "the appropriate Create method");
    if (handle.node != nullptr && handle.node->version != handle.version)
        RaiseInvalidOperationException("The playable passed as an argument is invalid. It may have been deleted.");
    if (handle.node == nullptr && !nullAllowed)
        RaiseSystemException("System", "ArgumentNullException",
                             "The playable passed as an argument is null. Call IsValid() on playables to verify that "
                             "they are valid before you use them.");
    return true;
}
