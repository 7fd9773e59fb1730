/*
 * Clones an object, or a game object with its whole subtree, in three passes that share one list
 * of source and clone IDs. The first pass creates empty copies and links their transforms, the
 * second streams each source's data into its copy and redirects references, and the third awakens
 * the copies. The list is sorted by source ID between the first two passes, because the reference
 * lookup is a binary search. The instantiate functions name and place the copy before the third
 * pass, so awake code sees its final name and position.
 */
#include "Runtime/Instantiate/Instantiate.h"

#include "Runtime/Instantiate/InstantiateBindings.h"

#include "Runtime/BaseClasses/AwakeOrderQueue.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Serialize/BinaryTransfer.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <string>

// Joins the scripting layer when the program starts (this file is linked wherever
// instantiation is): the internal calls of Object.Instantiate.
[[maybe_unused]] const bool gScriptingJoined = (AddModuleInternalCalls(&RegisterInstantiateInternalCalls), true);

namespace
{

// Room for 64 pairs is set aside up front, so small trees do not regrow the list; a game object
// with three components takes four pairs. Larger trees still grow it.
constexpr size_t kReservedPairs = 64;

// The pairs must already be sorted by source ID. With the pairs 10 to -4 and 20 to -6, looking up
// 20 gives -6, while 15 stops at the entry for 20, fails the equality test and gives 0, which
// stands for "not copied".
int32_t FindCloneID(const CloneRemapPairs& pairs, int32_t sourceID)
{
    auto found = std::lower_bound(pairs.begin(), pairs.end(), sourceID,
                                  [](const CloneRemapPair& pair, int32_t id) { return pair.sourceID < id; });
    return found != pairs.end() && found->sourceID == sourceID ? found->cloneID : 0;
}

// References to a copied object become references to its copy; all others stay.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const CloneRemapPairs& pairs) : m_Pairs(pairs) {}
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override
    {
        const int32_t clone = FindCloneID(m_Pairs, instanceID);
        // A lookup result of 0 means the target lies outside the copied set, so the original ID is
        // kept.
        return clone != 0 ? clone : instanceID;
    }

private:
    // Held by reference, so the list must outlive the functor and stay sorted while references are
    // remapped.
    const CloneRemapPairs& m_Pairs;
};

// An empty registered object of the source's class; the caller holds the registry lock.
Object* CreateEmptyCopy(const Object& source, CloneRemapPairs& pairs)
{
    // The no-lock mode goes with the registry lock that CollectCopies holds around the whole first
    // pass.
    Object* copy = Object::CreateByClassID(source.GetDynamicClassID(), 0, kMemBaseObject, kCreateObjectDefaultNoLock);
    // A failed creation adds no pair, so the later passes do not meet it and references to its
    // source stay as they are.
    if (copy != nullptr)
        pairs.push_back(CloneRemapPair{source.GetInstanceID(), copy->GetInstanceID()});
    return copy;
}

// A new game object with empty copies of the source's components in the same
// places; returns the copy of sourceTransform among them.
Transform* CopyGameObjectAndComponents(GameObject& source, const Transform* sourceTransform, CloneRemapPairs& pairs)
{
    // Created before the components, so its pair and ID come first.
    auto* gameObject = static_cast<GameObject*>(CreateEmptyCopy(source, pairs));
    if (gameObject == nullptr)
        return nullptr;
    // The state has to be copied here because TransferClonedData skips game objects.
    gameObject->CopyStateForClone(source);
    Transform* transformCopy = nullptr;
    for (size_t i = 0; i < source.GetComponentCount(); ++i)
    {
        Roved::Component& component = source.GetComponentAtIndex(i);
        Object* copy = CreateEmptyCopy(component, pairs);
        // A component that cannot be created is left out and the rest are still copied.
        if (copy == nullptr)
            continue;
        // The script must be set up before TransferClonedData reads the fields into the copy.
        if (component.IsMonoBehaviour())
            InitializeScriptComponentCloneFrom(*copy, component);
        // Attached without awaking, since the copy has no data yet; AwakeClonedObjects does that
        // at the end.
        gameObject->AttachComponentNoAwake(static_cast<Roved::Component*>(copy));
        // Matched by address. A null sourceTransform matches no component, so the result is then
        // null.
        if (&component == sourceTransform)
            transformCopy = static_cast<Transform*>(copy);
    }
    return transformCopy;
}

void EnsureHierarchy(Transform& transform)
{
    // Slots and indices can be read only once the storage exists, so it is built here if needed.
    if (transform.GetHierarchy() == nullptr)
        RebuildFromRoot(transform);
}

// Copies the tree below (and including) sourceRoot: the slots of its hierarchy
// storage in one block (into the parent's storage when there is a parent), then a
// game object with its components per slot, in depth-first order.
void CopyTransformSubtree(Transform& sourceRoot, Transform* parent, CloneRemapPairs& pairs)
{
    EnsureHierarchy(sourceRoot);
    // The count includes the root itself: a root with two leaf children gives 3, and the loop
    // below visits three slots.
    uint32_t count = sourceRoot.GetHierarchy()->deepChildCount[sourceRoot.GetIndex()];
    TransformHierarchy* destination = nullptr;
    // Without a parent the copied block starts at slot 0 of its own storage, so first keeps this
    // value.
    int32_t first = 0;
    int32_t last = 0;
    Transform* insertAfter = nullptr;
    if (parent != nullptr)
    {
        EnsureHierarchy(*parent);
        // Growing the parent's storage may move the source's too (one tree).
        EnsureCapacity(*parent, count);
        // Found before the new slots are linked in, as it marks where the parent's depth-first
        // chain has to continue. It is kept as a transform and its slot is read only when the
        // chain is inserted.
        insertAfter = &LastDescendant(*parent);
        destination = parent->GetHierarchy();
        MoveSubtreeInto(*sourceRoot.GetHierarchy(), sourceRoot.GetIndex(), *destination, first, last);
    }
    else
    {
        destination = CopySubtreeInto(*sourceRoot.GetHierarchy(), sourceRoot.GetIndex());
    }

    // The copy of each source transform, by the source's slot.
    const TransformHierarchy& source = *sourceRoot.GetHierarchy();
    // Sized by the storage's capacity rather than by count because it is indexed by source slot: a
    // subtree of two transforms in slots 5 and 9 uses just those two entries.
    dynamic_array<Transform*> copyBySourceSlot(size_t(source.capacity), nullptr, kMemTempAlloc);
    Transform* rootCopy = nullptr;
    int32_t slot = first;
    for (uint32_t i = 0; i < count; ++i, slot = destination->nextIndices[slot])
    {
        // Each new slot still points to the source transform, which tells the loop what to copy;
        // the slot is then overwritten with the copy.
        Transform& original = *destination->transforms[slot];
        Transform* copy = CopyGameObjectAndComponents(original.GetGameObject(), &original, pairs);
        destination->transforms[slot] = copy;
        copyBySourceSlot[size_t(original.GetIndex())] = copy;
        // The root's own parent is outside the copied set, or absent, so it must not reach the
        // lookup below. It gets the requested parent, which may be null.
        if (i == 0)
        {
            rootCopy = copy;
            copy->SetParentInternal(parent);
            continue;
        }
        // Depth-first order visits a parent before its children, so its copy is already in the
        // table.
        Transform* father = copyBySourceSlot[size_t(original.GetParent()->GetIndex())];
        copy->SetParentInternal(father);
        // Appending in visiting order keeps the siblings in the source's order.
        father->GetChildrenInternal().push_back(copy);
    }

    if (parent == nullptr)
    {
        // A copy without a parent has its storage to itself, with the root in slot 0, so there is
        // no chain to splice and no outer count to raise.
        RebindSubtree(*destination, 0);
        return;
    }
    // The new slots were linked only among themselves until now. Splicing them in after the
    // parent's last descendant keeps the depth-first order, and the deep counts from the parent on
    // must grow by the same number, 3 for a root with two leaf children.
    InsertChainAfter(*destination, insertAfter->GetIndex(), first, last);
    AddToDeepCounts(*destination, parent->GetIndex(), int32_t(count));
    // Last in the child list, to agree with the place its slots took in the chain.
    parent->GetChildrenInternal().push_back(rootCopy);
    RebindSubtree(*destination, first);
}

void CollectCopies(Object& source, Transform* newParent, CloneRemapPairs& pairs)
{
    // Held until the function returns, which is before any data is transferred.
    ObjectRegistryLock lock;
    GameObject* gameObject = nullptr;
    if (source.IsDerivedFrom(ClassID::GameObject))
        gameObject = static_cast<GameObject*>(&source);
    else if (source.IsDerivedFrom(ClassID::Component))
        gameObject = static_cast<Roved::Component&>(source).GetGameObjectPtr();

    // Reached by assets and by components without a game object. The new parent plays no part for
    // them, nor for a game object that has no transform.
    if (gameObject == nullptr)
    {
        // A script asset (a scriptable object) keeps its script too.
        Object* copy = CreateEmptyCopy(source, pairs);
        if (copy != nullptr && source.IsMonoBehaviour())
            InitializeScriptComponentCloneFrom(*copy, source);
    }
    else if (Transform* transform = gameObject->GetTransform())
        CopyTransformSubtree(*transform, newParent, pairs);
    else
        CopyGameObjectAndComponents(*gameObject, nullptr, pairs);
}

// Each copy gets its source's data through one reused in-memory stream, then its
// references into the copied set are redirected.
void TransferClonedData(const CloneRemapPairs& pairs)
{
    BlockMemoryCacheWriter stream(kMemTempAlloc);
    RemapFunctorTempRemapTable functor(pairs);
    PPtrRemapTransfer remap(kTransferCloning, true);
    remap.SetGenerateIDFunctor(&functor);
    InstanceIDMap& map = GetInstanceIDMap();
    for (const CloneRemapPair& pair : pairs)
    {
        Object* source = map.Find(pair.sourceID);
        Object* copy = map.Find(pair.cloneID);
        // A pair with either side no longer registered is skipped.
        if (source == nullptr || copy == nullptr)
            continue;
        // Game objects and plain transforms got everything while being copied.
        const int32_t classID = source->GetDynamicClassID();
        // The class is compared exactly, so a rect transform does go through the stream and gets
        // the fields it adds to a plain transform.
        if (classID == ClassID::GameObject || classID == ClassID::Transform)
            continue;

        BinaryWriteTransfer write(kTransferCloning);
        write.GetCursor().Init(stream);
        source->TransferWrite(write);
        // The write must be completed before the length is taken, as the length bounds the read
        // that follows.
        write.GetCursor().Complete();

        const uint64_t size = stream.GetFileLength();
        MemoryCacherReadBlocks blocks(stream.GetBlocks(), int32_t(size), BlockMemoryCacheWriter::kBlockSize);
        BinaryReadTransfer read(kTransferCloning | kTransferReadingClone, copy->GetMemoryLabel());
        read.GetCursor().Init(blocks, 0, size);
        copy->TransferRead(read);
        read.GetCursor().End();

        // After the read the copy still refers to the source's targets. Every copy already has an
        // ID by now, so references work in either direction: with the pair 10 to -4, a reference
        // to 10 becomes -4 and one to an unlisted 15 stays 15.
        copy->TransferRemapPPtrs(remap);
    }
}

Transform* TransformOf(Object& object)
{
    GameObject* gameObject = nullptr;
    if (object.IsDerivedFrom(ClassID::GameObject))
        gameObject = static_cast<GameObject*>(&object);
    else if (object.IsDerivedFrom(ClassID::Component))
        gameObject = static_cast<Roved::Component&>(object).GetGameObjectPtr();
    // Null for assets, for detached components and for game objects without a transform; callers
    // then skip the placement.
    return gameObject != nullptr ? gameObject->GetTransform() : nullptr;
}

void NameAsClone(Object& copy)
{
    // The suffix is added each time, so cloning "Tree(Clone)" gives "Tree(Clone)(Clone)".
    const std::string name = std::string(copy.GetName()) + "(Clone)";
    copy.SetName(name.c_str());
}

void SendChildrenChanged(Transform& parent)
{
    MessageData none;
    parent.SendMessage(kOnTransformChildrenChanged, none);
}

void PlaceAt(Object& copy, const Vector3f& position, const Quaternionf& rotation)
{
    Transform* transform = TransformOf(copy);
    if (transform == nullptr)
        return;
    // A rect transform computes its rectangle first, so the placement sticks.
    if (transform->GetClassIDFromFlags() == ClassID::RectTransform)
        transform->AwakeAfterLoad(kAwakeDefault);
    transform->SetPosition(position);
    transform->SetRotation(rotation);
}

} // namespace

Object* CloneObject(Object& source, Transform* newParent, CloneRemapPairs& pairs)
{
    pairs.reserve(kReservedPairs);
    CollectCopies(source, newParent, pairs);
    // Collection adds pairs in creation order. The sort must come before the transfer and the
    // final lookup, which both search by source ID.
    std::sort(pairs.begin(), pairs.end(),
              [](const CloneRemapPair& a, const CloneRemapPair& b) { return a.sourceID < b.sourceID; });
    TransferClonedData(pairs);
    // When the source itself got no copy, the ID looked up is 0; callers test the result for null.
    return GetInstanceIDMap().Find(FindCloneID(pairs, source.GetInstanceID()));
}

void AwakeClonedObjects(const CloneRemapPairs& pairs)
{
    AwakeOrderQueue queue(kMemTempAlloc);
    for (const CloneRemapPair& pair : pairs)
    {
        Object* copy = GetInstanceIDMap().Find(pair.cloneID);
        if (copy == nullptr)
            continue;
        copy->SetHideFlags(0);
        // All copies are queued before the first one awakes; the queue, not the sorted list,
        // decides the order.
        queue.Add(*copy);
    }
    queue.AwakeAll(kAwakeFromCode, false);
}

Object* InstantiateObject(Object& source)
{
    CloneRemapPairs pairs(kMemTempAlloc);
    Object* copy = CloneObject(source, nullptr, pairs);
    if (copy != nullptr)
        NameAsClone(*copy);
    // Runs even when the main copy is null, since other copies may have been made.
    AwakeClonedObjects(pairs);
    return copy;
}

Object* InstantiateObjectWithParent(Object& source, Transform& parent, bool worldPositionStays)
{
    CloneRemapPairs pairs(kMemTempAlloc);
    Object* copy = CloneObject(source, &parent, pairs);
    if (copy != nullptr)
    {
        NameAsClone(*copy);
        // Without this the copy keeps the source's local values. Leaving rotation and scale aside,
        // a source at local 1 under a parent at 5 stands at 6; under a new parent at 10 its copy
        // would stand at 11, but with the flag it stays at 6.
        if (worldPositionStays)
            CopyWorldPose(source, *copy);
    }
    AwakeClonedObjects(pairs);
    // Sent after the copies are awake, so a handler that walks the children finds them finished.
    SendChildrenChanged(parent);
    return copy;
}

Object* CloneObjectAt(Object& source, const Vector3f& position, const Quaternionf& rotation, CloneRemapPairs& pairs)
{
    Object* copy = CloneObject(source, nullptr, pairs);
    if (copy != nullptr)
    {
        NameAsClone(*copy);
        PlaceAt(*copy, position, rotation);
    }
    return copy;
}

Object* InstantiateObjectAt(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
    CloneRemapPairs pairs(kMemTempAlloc);
    Object* copy = CloneObjectAt(source, position, rotation, pairs);
    AwakeClonedObjects(pairs);
    return copy;
}

Object* InstantiateObjectAtWithParent(Object& source, Transform& parent, const Vector3f& position,
                                      const Quaternionf& rotation)
{
    CloneRemapPairs pairs(kMemTempAlloc);
    Object* copy = CloneObject(source, &parent, pairs);
    if (copy != nullptr)
    {
        NameAsClone(*copy);
        // The position and rotation are applied after the copy has joined the parent, so they are
        // not offset by it.
        PlaceAt(*copy, position, rotation);
    }
    AwakeClonedObjects(pairs);
    SendChildrenChanged(parent);
    return copy;
}

void CopyWorldPose(Object& source, Object& copy)
{
    Transform* from = TransformOf(source);
    Transform* to = TransformOf(copy);
    if (from == nullptr || to == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    from->GetWorldPose(position, rotation);
    Matrix3x3f worldScale;
    from->GetWorldScaleMatrix(worldScale);

    UI::RectTransform* rectSource =
        from->GetClassIDFromFlags() == ClassID::RectTransform ? static_cast<UI::RectTransform*>(from) : nullptr;
    Rectf rememberedRect;
    // The rectangle is taken before the copy is moved, for the adjustment at the end.
    if (rectSource != nullptr)
        rememberedRect = rectSource->GetRect();

    to->SetWorldPoseAndScaleNoNotify(position, rotation, worldScale);
    // Only a pair of rect transforms is adjusted; in a mixed pair the world pose and scale are all
    // that is carried over.
    if (rectSource != nullptr && to->GetClassIDFromFlags() == ClassID::RectTransform)
        static_cast<UI::RectTransform*>(to)->AdjustAfterReparent(rememberedRect, position);
}

