/*
 * Runs one mark-and-delete pass over all live objects. The live objects are copied into a
 * candidate array, roots are marked in it, and only then are the rest mapped from instance ID to
 * array index. Marking pushes indices on a stack and walks each object's references by class until
 * no roots or stacked entries are left; what stays unmarked is deleted by instance ID. The steps
 * share one context and depend on their order, because the mapping and the root list hold indices
 * that must no longer move. Nothing may be loaded or destroyed while marking, since candidates
 * hold raw pointers.
 */
#include "Runtime/Loading/UnloadUnusedAssets.h"

#include "External/Platform/PlatformTime.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDHashTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Loading/BatchDelete.h"
#include "Runtime/Loading/LoadingServices.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <vector>

namespace
{
// Options of the collector's reference walk.
constexpr uint32_t kCollectorTransferOptions = 0x2002000;
// A candidate packs its class ID into the low 29 bits and three flags above them. For example,
// class 114 on a persistent object is 0x40000072, and marking it makes that 0x60000072.
constexpr uint32_t kClassIDBits = 0x1FFFFFFFu;
constexpr uint32_t kMarkedBit = 1u << 29;
constexpr uint32_t kPersistentBit = 1u << 30;
constexpr uint32_t kKeepLoadedBit = 1u << 31;
// These two are bits of the object's own flags word, not of Candidate::bits; FindLiveObjects
// translates one into the other.
constexpr uint32_t kObjectPersistentFlag = 1u << 20;
constexpr uint32_t kObjectKeepLoadedFlag = 1u << 19;

// Marked but never walked: what these hold keeps nothing alive.
constexpr int32_t kLeafClassIDs[] = {27, 28, 43, 78, 84, 89, 115, 117, 142, 147, 149, 150, 158, 171, 187};

// Classes whose own module reports what they keep alive (exact class IDs).
struct ReferencedAssetsMarker
{
    int32_t classID;
    MarkReferencedAssetsFunction marker;
};
// Kept between runs, with at most one entry for a class ID, because SetReferencedAssetsMarker
// removes the old entry first.
std::vector<ReferencedAssetsMarker> gReferencedAssetsMarkers;

MarkReferencedAssetsFunction FindReferencedAssetsMarker(int32_t classID)
{
    for (const ReferencedAssetsMarker& entry : gReferencedAssetsMarkers)
        if (entry.classID == classID)
            return entry.marker;
    return nullptr;
}

// ---- Candidates ----

bool IsLeafClass(int32_t classID)
{
    return std::find(std::begin(kLeafClassIDs), std::end(kLeafClassIDs), classID) != std::end(kLeafClassIDs);
}

// A snapshot of what marking needs to know about an object, so class and flag tests do not have to
// touch the object itself.
struct Candidate
{
    Object* object;
    uint32_t bits; // ClassID, marked, persistent, keep-loaded

    int32_t ClassID() const { return int32_t(bits & kClassIDBits); }
    bool IsMarked() const { return (bits & kMarkedBit) != 0; }
    bool IsPersistent() const { return (bits & kPersistentBit) != 0; }
    bool IsKeepLoaded() const { return (bits & kKeepLoadedBit) != 0; }
};

// Instance ID -> candidate index: open addressing of the instance-ID hash table's kind,
// sized once for twice the candidates.
class CandidateMap
{
public:
    static constexpr int32_t kEmptyKey = -1;

    // The size is a power of two so that a mask can replace the modulo, and it exceeds twice the
    // count, so an empty slot remains to end every probe. 100 candidates give bit_ceil(201) = 256
    // slots; none give the minimum of 32. The indices take their size from the keys, so the keys
    // must be declared first.
    explicit CandidateMap(size_t candidateCount)
        : m_Keys(std::max<size_t>(32, std::bit_ceil(2 * candidateCount + 1)), kEmptyKey, kMemTempAlloc),
          m_Indices(m_Keys.size(), 0, kMemTempAlloc)
    {
    }

    void Insert(int32_t instanceID, int32_t index)
    {
        const uint32_t mask = uint32_t(m_Keys.size()) - 1;
        uint32_t slot = InstanceIDHashTable::Hash(uint32_t(instanceID)) & mask;
        // The step grows by one each time, so the probed offsets from the first slot are 1, 3, 6,
        // 10 and so on, which reaches every slot of a power-of-two table. An ID that is already
        // present has its index overwritten.
        for (uint32_t step = 1; m_Keys[slot] != kEmptyKey && m_Keys[slot] != instanceID; ++step)
            slot = (slot + step) & mask;
        m_Keys[slot] = instanceID;
        m_Indices[slot] = index;
    }

    int32_t Find(int32_t instanceID) const
    {
        // The empty key marks free slots and can never be a stored ID.
        if (instanceID == kEmptyKey)
            return -1;
        const uint32_t mask = uint32_t(m_Keys.size()) - 1;
        uint32_t slot = InstanceIDHashTable::Hash(uint32_t(instanceID)) & mask;
        // Must follow the same probe sequence as Insert; the first empty slot proves that the ID
        // is absent.
        for (uint32_t step = 1; m_Keys[slot] != kEmptyKey; ++step)
        {
            if (m_Keys[slot] == instanceID)
                return m_Indices[slot];
            slot = (slot + step) & mask;
        }
        return -1;
    }

private:
    dynamic_array<int32_t> m_Keys;
    dynamic_array<int32_t> m_Indices;
};

// ---- Collection context ----

double MillisecondsBetween(uint64_t from, uint64_t to)
{
    // Ticks become nanoseconds, then seconds, then milliseconds: 2,500,000 ns is 0.0025 s and
    // gives 2.5. The step through float limits the precision to about seven digits.
    return float(double(MachTimeToNanoseconds(to - from)) * 1e-9) * 1000.0f;
}

class GenericSlowGarbageCollector;

// One run's state: the candidates, their mapping and the root list.
struct CollectionContext
{
    dynamic_array<Candidate> candidates = dynamic_array<Candidate>(kMemTempAlloc);
    // Null until the mapping is built. Until then FindUnmarked finds nothing, so roots can be
    // marked only by index.
    CandidateMap* mapping = nullptr;
    dynamic_array<int32_t> roots = dynamic_array<int32_t>(kMemDynamicArray);
    // Number of roots not yet taken; MarkAll counts it down and so takes roots from the end of the
    // list.
    std::atomic<int32_t> rootsLeft{0};
    bool includeManagedReferences = false;

    // The caller must pass an unmarked index. The mark is set before the push, so an object enters
    // a stack at most once and reference cycles come to an end. Leaf classes are marked but never
    // pushed.
    void MarkIndex(int32_t index, dynamic_array<int32_t>& stack)
    {
        Candidate& candidate = candidates[size_t(index)];
        candidate.bits |= kMarkedBit;
        if (!IsLeafClass(candidate.ClassID()))
            stack.push_back(index);
    }

    // The unmarked candidate of the ID, or -1.
    int32_t FindUnmarked(int32_t instanceID) const
    {
        // ID 0 is a null reference.
        if (instanceID == 0 || mapping == nullptr)
            return -1;
        const int32_t index = mapping->Find(instanceID);
        // An unknown ID and an already marked object give the same answer, since neither needs any
        // more work.
        return index >= 0 && !candidates[size_t(index)].IsMarked() ? index : -1;
    }

    // Adds to the root list, so it is of use only before the length of that list is stored in
    // rootsLeft.
    void MarkInstanceID(int32_t instanceID)
    {
        const int32_t index = FindUnmarked(instanceID);
        if (index >= 0)
            MarkIndex(index, roots);
    }
};

// ---- Marking ----

// Follows references from marked objects; every reference field of a walked
// object reaches GenerateInstanceID.
class GenericSlowGarbageCollector : public GenerateIDFunctor
{
public:
    explicit GenericSlowGarbageCollector(CollectionContext& context)
        : m_Context(context), m_Transfer(kCollectorTransferOptions, false)
    {
        m_Transfer.SetGenerateIDFunctor(this);
    }

    int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override
    {
        MarkReference(instanceID);
        // The remapping transfer is used only to visit references; handing back the same ID leaves
        // the object's fields as they were.
        return instanceID;
    }

    void MarkReference(int32_t instanceID)
    {
        const int32_t index = m_Context.FindUnmarked(instanceID);
        if (index >= 0)
            m_Context.MarkIndex(index, m_Stack);
    }

    // Plain function form of MarkReference for C-style callbacks; the untyped pointer must be the
    // collector itself.
    static void MarkReferenceCallback(int32_t instanceID, void* collector)
    {
        static_cast<GenericSlowGarbageCollector*>(collector)->MarkReference(instanceID);
    }

    void BeginManagedScan(int32_t capacity)
    {
        // Without scripting services the scan stays null, and the other scan steps then do
        // nothing.
        if (m_Scripting != nullptr)
            m_Scan = m_Scripting->BeginManagedScan(capacity, &MarkReferenceCallback, this);
    }
    void ScanManagedStatics()
    {
        if (m_Scan != nullptr)
            m_Scripting->ScanManagedStatics(*m_Scan);
    }
    void FinishManagedScan()
    {
        if (m_Scan != nullptr)
            m_Scripting->FinishManagedScan(m_Scan);
        m_Scan = nullptr;
    }

    void MarkAll()
    {
        for (;;)
        {
            // Each subtraction claims one root: with three roots the results are 2, 1, 0 and then
            // -1. A negative result means the roots are used up, and only stacked entries are
            // left.
            const int32_t root = m_Context.rootsLeft.fetch_sub(1, std::memory_order_acq_rel) - 1;
            if (root >= 0)
                TraverseCandidate(m_Context.roots[size_t(root)]);
            else if (m_Stack.empty())
                return;
            else
                PopAndTraverse();
            // The stack is drained before the next root is taken, so everything reachable from one
            // root is finished first. Entries stacked before MarkAll, by callbacks or managed
            // statics, are handled here too.
            while (!m_Stack.empty())
                PopAndTraverse();
        }
    }

private:
    void PopAndTraverse()
    {
        const int32_t index = m_Stack.back();
        m_Stack.pop_back();
        TraverseCandidate(index);
    }

    void TraverseCandidate(int32_t index)
    {
        // The array is not resized during marking, so indices on the stack stay valid.
        const Candidate candidate = m_Context.candidates[size_t(index)];
        Object& object = *candidate.object;
        switch (candidate.ClassID())
        {
        case ClassID::GameObject:
            if (candidate.IsPersistent())
                static_cast<GameObject&>(object).MarkReferences(&MarkReferenceCallback, this);
            return;
        case ClassID::Transform:
        {
            auto& transform = static_cast<Transform&>(object);
            if (candidate.IsPersistent())
                transform.MarkGameObjectReference(&MarkReferenceCallback, this);
            // A missing child is passed as ID 0, which is ignored. Marking both children and
            // parent means that one marked transform keeps its whole hierarchy.
            for (Transform* child : transform.GetChildren())
                MarkReference(child != nullptr ? child->GetInstanceID() : 0);
            if (Transform* parent = transform.GetParent())
                MarkReference(parent->GetInstanceID());
            return;
        }
        case ClassID::MonoBehaviour:
            // With a managed scan the scripting layer reports what the script holds. Without one
            // the behaviour falls through to the generic walk over its serialized references.
            if (m_Scan != nullptr)
            {
                // The script, and what its managed side keeps alive.
                if (candidate.IsPersistent())
                    static_cast<Roved::Component&>(object).MarkGameObjectReference(&MarkReferenceCallback, this);
                m_Scripting->ScanScriptComponent(*m_Scan, object);
                return;
            }
            break;
        default:
            // An installed marker replaces the generic walk for its exact class; classes derived
            // from it do not inherit the marker.
            if (MarkReferencedAssetsFunction marker = FindReferencedAssetsMarker(candidate.ClassID()))
            {
                marker(object, &MarkReferenceCallback, this);
                return;
            }
            break;
        }
        object.TransferRemapPPtrs(m_Transfer);
    }

    CollectionContext& m_Context;
    dynamic_array<int32_t> m_Stack = dynamic_array<int32_t>(kMemDynamicArray);
    PPtrRemapTransfer m_Transfer;
    IScriptingLoadingServices* m_Scripting = GetScriptingLoadingServices();
    // Set while managed references are followed.
    ManagedReferenceScan* m_Scan = nullptr;
};

// ---- Collection steps ----

void FindLiveObjects(CollectionContext& context)
{
    InstanceIDMap& map = GetInstanceIDMap();
    // Room for all live objects is reserved up front, so the array need not grow while the map is
    // being walked.
    context.candidates.reserve(map.GetLiveCount());
    map.ForEach(
        [&](int32_t, Object* object)
        {
            if (object == nullptr)
                return;
            const uint32_t flags = object->GetFlagsWord();
            uint32_t bits = uint32_t(object->GetClassIDFromFlags()) & kClassIDBits;
            if ((flags & kObjectPersistentFlag) != 0)
                bits |= kPersistentBit;
            if ((flags & kObjectKeepLoadedFlag) != 0)
                bits |= kKeepLoadedBit;
            context.candidates.push_back(Candidate{object, bits});
        });
}

void SelectRoots(CollectionContext& context)
{
    dynamic_array<Candidate>& candidates = context.candidates;
    // The index advances only when a candidate is kept. Removing entry 2 of 5 moves entry 4 into
    // its place, and index 2 is examined again. Only entries not yet visited are moved, so indices
    // already in the root list stay correct.
    for (size_t i = 0; i < candidates.size();)
    {
        const Candidate candidate = candidates[i];
        const int32_t classID = candidate.ClassID();
        const bool persistent = candidate.IsPersistent();
        // Scene game objects and transforms are reached through their components;
        // bundles are never collected here.
        const bool removed = classID == ClassID::AssetBundle ||
                             (!persistent && (classID == ClassID::GameObject || classID == ClassID::Transform));
        if (removed)
        {
            candidates[i] = candidates.back();
            candidates.pop_back();
            continue;
        }
        bool root = candidate.IsKeepLoaded();
        // A non-persistent script counts as a root only when it sits on a game object. One without
        // a game object must be kept loaded or be reached through a reference, or it is deleted.
        if (!persistent && classID == ClassID::MonoBehaviour)
            root = root || static_cast<Roved::Component*>(candidate.object)->GetGameObjectPtr() != nullptr;
        else if (!persistent && Object::IsDerivedFromClassID(classID, ClassID::Component))
            root = true;
        if (root)
            context.MarkIndex(int32_t(i), context.roots);
        ++i;
    }
}

void DeleteUnmarked(CollectionContext& context)
{
    dynamic_array<int32_t> unmarked(kMemTempAlloc);
    dynamic_array<int32_t> behaviours(kMemTempAlloc);
    // Bundles and scene game objects and transforms were taken out of the candidates by
    // SelectRoots, so they cannot end up in this list.
    for (const Candidate& candidate : context.candidates)
    {
        if (candidate.IsMarked())
            continue;
        // IDs are collected instead of pointers, because the script callbacks below run before the
        // deletion and may change which objects exist.
        const int32_t instanceID = candidate.object->GetInstanceID();
        unmarked.push_back(instanceID);
        if (candidate.ClassID() == ClassID::MonoBehaviour)
            behaviours.push_back(instanceID);
    }
    // A script's last call (a scriptable object's OnDisable) before it goes.
    if (IScriptingLoadingServices* scripting = GetScriptingLoadingServices())
    {
        for (int32_t instanceID : behaviours)
        {
            // Looked up afresh, so a behaviour that is already gone by its turn is skipped.
            if (Object* behaviour = GetInstanceIDMap().Find(instanceID))
                scripting->CallOnDisableBeforeUnload(*behaviour);
        }
    }
    BatchDeleteObjects(unmarked.data(), int32_t(unmarked.size()));
}
} // namespace

// ---- Unloading ----

void UnloadUnusedAssets(bool includeManagedReferences)
{
    InstanceIDMap& map = GetInstanceIDMap();
    const uint64_t t0 = GetMonotonicTicks();
    const uint32_t liveBefore = map.GetLiveCount();
    CollectionContext context;
    context.includeManagedReferences = includeManagedReferences;

    const uint64_t t1 = GetMonotonicTicks();
    FindLiveObjects(context);
    SelectRoots(context);
    const uint64_t t2 = GetMonotonicTicks();

    const uint64_t t3 = GetMonotonicTicks();
    // Built after SelectRoots, which still moves candidates around. Marked candidates are left
    // out, since a failed lookup already means there is nothing to do for them.
    CandidateMap mapping(context.candidates.size());
    for (size_t i = 0; i < context.candidates.size(); ++i)
    {
        if (!context.candidates[i].IsMarked())
            mapping.Insert(context.candidates[i].object->GetInstanceID(), int32_t(i));
    }
    context.mapping = &mapping;
    const uint64_t t4 = GetMonotonicTicks();

    const uint64_t t5 = GetMonotonicTicks();
    for (int slot = 0; slot < ManagerContext::kFirstLevelSlot; ++slot)
    {
        // Manager slots can be empty. Managers are added to the root list, so this has to come
        // before its length is stored.
        if (GameManager* manager = GetManagerPtrBySlot(slot))
            context.MarkInstanceID(manager->GetInstanceID());
    }
    {
        GenericSlowGarbageCollector collector(context);
        if (includeManagedReferences)
            collector.BeginManagedScan(int32_t(context.candidates.size()));
        // From here on the root list must not grow. Later marks go on the collector's own stack,
        // so the callbacks and managed statics are still followed by MarkAll.
        context.rootsLeft.store(int32_t(context.roots.size()), std::memory_order_release);
        GetGlobalCallbacks().collectUnloadRoots.Invoke(&GenericSlowGarbageCollector::MarkReferenceCallback, &collector);
        if (includeManagedReferences)
            collector.ScanManagedStatics();
        collector.MarkAll();
        // The scan is finished while the collector still exists, because the scan reports to it
        // through a raw pointer.
        if (includeManagedReferences)
            collector.FinishManagedScan();
    }
    const uint64_t t6 = GetMonotonicTicks();

    // Marking should leave the set of live objects alone. Comparing counts reveals a net change,
    // after which the candidate list no longer matches what is loaded.
    if (map.GetLiveCount() != liveBefore)
        ErrorString("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or "
                    "crashes.");

    const uint64_t t7 = GetMonotonicTicks();
    DeleteUnmarked(context);
    const uint64_t t8 = GetMonotonicTicks();

    const uint32_t liveAfter = map.GetLiveCount();
    // The number is the drop in live objects, so it also counts what script callbacks destroyed:
    // 500 before and 420 after prints 80.
    PrintConsole("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                 int32_t(liveBefore) - int32_t(liveAfter), int32_t(liveAfter));
    PrintConsole("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: "
                 "%f ms)\n\n",
                 MillisecondsBetween(t0, GetMonotonicTicks()), MillisecondsBetween(t1, t2), MillisecondsBetween(t3, t4),
                 MillisecondsBetween(t5, t6), MillisecondsBetween(t7, t8));
}

void SetReferencedAssetsMarker(int32_t classID, MarkReferencedAssetsFunction marker)
{
    // The old entry is removed first, so installing replaces it and a null marker simply leaves
    // the class without one.
    std::erase_if(gReferencedAssetsMarkers,
                  [classID](const ReferencedAssetsMarker& entry) { return entry.classID == classID; });
    if (marker != nullptr)
        gReferencedAssetsMarkers.push_back(ReferencedAssetsMarker{classID, marker});
}
