/*
 * Keeps a scene tree in two forms that must agree: father and child pointers on each transform,
 * and a storage record shared by a whole tree, where m_Index names the transform's slot and a
 * chain of next indices runs depth first. Local values live in the slot; the serialized fields
 * serve loading, saving and the time before storage exists. Value setters write the slot, skip
 * equal values and then mark or dispatch the change, while world getters compute through the
 * record. Storage has to exist, through an awake or EnsureStorage, before these run, since most of
 * them use m_Hierarchy unchecked.
 */
#include "Runtime/Transform/Transform.h"

#include "Runtime/Transform/TransformBindings.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Serialize/SerializeTraitsValueTypes.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/SceneRoots.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Joins the scripting layer when the program starts (this file is linked wherever
// transforms are): the internal calls of Transform, RectTransform and GameObject.Find.
[[maybe_unused]] const bool gScriptingJoined = (AddModuleInternalCalls(&RegisterTransformInternalCalls),
                                                AddModuleInternalCalls(&RegisterRectTransformInternalCalls), true);

ROVED_IMPLEMENT_OBJECT_CLASS(Transform, "Transform", false)

namespace
{
constexpr uint32_t kLocalValueFieldFlags = 0x800;
constexpr uint32_t kChildrenFieldFlags = 0x10041;
constexpr uint32_t kFatherFieldFlags = 0x10001;
ISceneRootRegistry* gSceneRootRegistry;
// Nesting of Find calls (Find recurses through paths with ".." and '/').
int32_t gFindDepth;
constexpr int32_t kMaxFindDepth = 2000;

// Infinite and NaN components become 0.
void ZeroNonFinite(float& value)
{
    // Infinity and NaN are the floats whose exponent bits are all ones: 0x7F800000 is infinity and
    // 0x7FC00000 a NaN. Testing the bits does not depend on how the compiler treats float
    // comparisons.
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if ((bits & 0x7F800000u) == 0x7F800000u)
        value = 0.0f;
}

// Removes the first match only and keeps the order of the rest, which matters because the order of
// children is their sibling order. An absent value leaves the array as it was.
template <typename T> void EraseFirst(dynamic_array<T>& array, const T& value)
{
    auto found = std::find(array.begin(), array.end(), value);
    if (found != array.end())
        array.erase(found);
}

// A null transform or one without a game object is skipped, so callers can pass an old or new
// parent without testing it.
void SendToGameObject(Transform* transform, const MessageIdentifier& message)
{
    if (transform == nullptr || transform->GetGameObjectPtr() == nullptr)
        return;
    MessageData data;
    transform->GetGameObjectPtr()->SendMessage(message, data);
}
} // namespace

// Reading fills the serialized fields only: a transform that already has storage
// keeps its values there until an awake from data (mode 0) writes the read values
// into it.
template <class TransferFunction> void Transform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Setters change the storage and not the fields, so the fields are refreshed before they are
    // written out.
    if constexpr (TransferFunction::kIsWriting)
        CopyStorageToSerializedFields();
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", kLocalValueFieldFlags);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", kLocalValueFieldFlags);
    transfer.Transfer(m_LocalScale, "m_LocalScale", kLocalValueFieldFlags);
    // A clone's place in the tree comes with the copied hierarchy storage.
    if (transfer.HasOption(kTransferCloning))
        return;
    TransferObjectPointerArray(transfer, m_Children, "m_Children", kChildrenFieldFlags);
    TransferObjectPointer(transfer, m_Father, "m_Father", kFatherFieldFlags);
}

ROVED_IMPLEMENT_TRANSFER(Transform)

void SetSceneRootRegistry(ISceneRootRegistry* registry)
{
    gSceneRootRegistry = registry;
}

ISceneRootRegistry* GetSceneRootRegistry()
{
    return gSceneRootRegistry;
}

Transform::Transform(MemoryLabel label, ObjectCreationMode mode) : Roved::Component(label, mode), m_Children(label)
{
    m_SceneRootNode.owner = this;
}

// A transform in any other slot frees nothing here; RemoveFromParent is what takes a dying
// subtree's slots out of a living tree.
Transform::~Transform()
{
    // The root owns its tree's storage.
    if (m_Hierarchy != nullptr && m_Index == 0)
        ReleaseTransformHierarchy(m_Hierarchy);
}

void Transform::CleanupBeforeDelete()
{
    Super::CleanupBeforeDelete();
    // RemoveRootTransform also clears the scene of a transform that is not listed, so a set
    // m_Scene alone is reason enough to call it.
    if ((IsListedSceneRoot() || m_Scene != nullptr) && gSceneRootRegistry != nullptr)
        gSceneRootRegistry->RemoveRootTransform(*this);
}

void Transform::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_LocalRotation = Quaternionf{0.0f, 0.0f, 0.0f, 1.0f};
    m_LocalPosition = Vector3f{0.0f, 0.0f, 0.0f};
    m_LocalScale = Vector3f{1.0f, 1.0f, 1.0f};
}

void Transform::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // The steps below index the record, so it has to exist first, whatever the mode.
    if (m_Hierarchy == nullptr)
        RebuildFromRoot(*this);
    if (awakeMode == kAwakeDefault)
    {
        // The values and the changed flags are in place before the dispatch, so whoever reacts to
        // it reads the loaded pose.
        SetLocalTRSAndClassify(*m_Hierarchy, m_Index, m_LocalPosition, m_LocalRotation, m_LocalScale);
        SetHasChangedForSubtree(*m_Hierarchy, m_Index);
        DispatchTransformChanged(*m_Hierarchy, m_Index, TransformChangeFlags::Awake);
    }
    // Only a transform without a father is listed, and a persistent one is left out. The scene
    // being integrated wins over the active one, so objects loaded in the background join their
    // own scene; with neither, the transform stays unlisted.
    if (!IsListedSceneRoot() && m_Father == nullptr && !IsPersistent() && gSceneRootRegistry != nullptr)
    {
        RuntimeScene* scene = gSceneRootRegistry->GetIntegratingScene();
        if (scene == nullptr)
            scene = gSceneRootRegistry->GetActiveScene();
        if (scene != nullptr)
            gSceneRootRegistry->AddRootTransform(*scene, *this);
    }
}

// Expects a father. Erases every link to this transform, since a loaded child array may name it
// more than once, and touches the pointers only, not the storage.
void Transform::LeaveFather()
{
    dynamic_array<Transform*>& siblings = m_Father->m_Children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_Father = nullptr;
}

void Transform::LeaveTreeWithoutGameObject()
{
    // With no links there is nothing to cut and nothing worth logging.
    if (m_Father == nullptr && m_Children.empty())
        return;
    LogMessage("CheckConsistency: Transform has no game object. Removing it from the hierarchy.", kLogModeError,
               GetInstanceID());
    if (m_Father != nullptr)
        LeaveFather();
    for (Transform* child : m_Children)
    {
        // A child that names another father keeps it; only links that agree in both directions are
        // cut from the child's side.
        if (child != nullptr && child->m_Father == this)
            child->m_Father = nullptr;
    }
    m_Children.clear();
}

// Repairs the serialized values and the tree pointers, not the storage. The order matters: values
// first, then a missing game object, then loops, and only with the father settled are the links
// made to agree in both directions.
void Transform::CheckConsistency()
{
    Super::CheckConsistency();
    // Zeroing comes before the normalisation, because a single NaN would make the length NaN and
    // spread to all four components. A rotation of (0, 0, NaN, 1) thus ends as (0, 0, 0, 1).
    for (int i = 0; i < 4; ++i)
        ZeroNonFinite(m_LocalRotation[i]);
    for (int i = 0; i < 3; ++i)
    {
        ZeroNonFinite(m_LocalPosition[i]);
        ZeroNonFinite(m_LocalScale[i]);
    }
    const float length = std::sqrt(Dot(m_LocalRotation, m_LocalRotation));
    // A rotation this short has no usable direction and becomes the identity; a longer one is
    // scaled to unit length, so (0, 0, 0, 2) becomes (0, 0, 0, 1).
    if (length < 1e-5f)
        m_LocalRotation = Quaternionf{0.0f, 0.0f, 0.0f, 1.0f};
    else
        m_LocalRotation = Quaternionf{m_LocalRotation.x / length, m_LocalRotation.y / length,
                                      m_LocalRotation.z / length, m_LocalRotation.w / length};

    // A transform without a game object (cut loose by its game object's repair,
    // or stored without one) has no place in a scene's tree: its children become
    // roots, and a child whose father has none becomes one too.
    if (GetGameObjectPtr() == nullptr)
    {
        LeaveTreeWithoutGameObject();
        return;
    }
    if (m_Father != nullptr && m_Father->GetGameObjectPtr() == nullptr)
        LeaveFather();

    // Every walk up the tree would go round a loop of fathers: this transform
    // leaves it and becomes a root.
    if (m_Father != nullptr && IsOwnAncestor())
    {
        LogMessage("CheckConsistency: Transform is its own ancestor. Removing its parent.", kLogModeError,
                   GetInstanceID());
        LeaveFather();
    }
    // The child's own father pointer decides: when the father does not list this transform, it is
    // appended as the last sibling.
    if (m_Father != nullptr)
    {
        dynamic_array<Transform*>& siblings = m_Father->m_Children;
        if (std::find(siblings.begin(), siblings.end(), this) == siblings.end())
            siblings.push_back(this);
    }

    // The index moves on only when an entry stays, because an erase shifts the next child into the
    // same place.
    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = m_Children[i];
        if (child == nullptr)
        {
            LogMessage("CheckConsistency: Transform child can't be loaded", kLogModeError, GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        if (child->m_Father != this)
        {
            LogMessage("CheckConsistency: Transform child has another parent", kLogModeError, child->GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
            continue;
        }
        bool repeated = false;
        // The first link keeps its place in the sibling order and the later ones go: A, B, A
        // becomes A, B.
        for (size_t j = i + 1; j < m_Children.size();)
        {
            if (m_Children[j] == child)
            {
                m_Children.erase(m_Children.begin() + j);
                repeated = true;
            }
            else
            {
                ++j;
            }
        }
        if (repeated)
            LogMessage("CheckConsistency: Transform child is linked multiple times to parent; removed extraneous "
                       "links from parent",
                       kLogModeError, child->GetInstanceID());
        ++i;
    }
}

bool Transform::IsOwnAncestor() const
{
    // Floyd's walk: the hare climbs two fathers a step, the tortoise one; they meet
    // only on a loop, and this transform is an ancestor of itself when that loop,
    // walked once, passes it.
    const Transform* tortoise = this;
    const Transform* hare = this;
    do
    {
        // The hare is tested before the tortoise is used again. It has already passed every
        // transform the tortoise steps to, so the tortoise cannot run off the top first.
        tortoise = tortoise->m_Father;
        hare = hare->m_Father != nullptr ? hare->m_Father->m_Father : nullptr;
        if (hare == nullptr)
            return false;
    } while (tortoise != hare);
    // Say A and B are each other's father and C hangs below A. From C the two meet at B, the walk
    // tries B and A, and the answer is false, so C keeps its father; from A they meet at A and the
    // answer is true.
    const Transform* walker = tortoise;
    do
    {
        if (walker == this)
            return true;
        walker = walker->m_Father;
    } while (walker != tortoise);
    return false;
}

bool Transform::ComputeInterestInChange() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->WillHandleMessage(kOnTransformChanged);
}

uint32_t Transform::GetSupportedMessageMask()
{
    return ComputeInterestInChange() ? kSupportsTransformChanged : 0;
}

// Copies the message bit into this transform's slot in the record. Without storage there is no
// slot yet and the call does nothing.
void Transform::SupportedMessagesChanged(uint32_t gameObjectMask)
{
    if (m_Hierarchy != nullptr)
        m_Hierarchy->SetInterested(m_Index, (gameObjectMask & kSupportsTransformChanged) != 0);
}

void Transform::EnsureStorage()
{
    if (m_Hierarchy == nullptr)
        RebuildFromRoot(*this);
}

void Transform::SetSerializedLocalValues(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    m_LocalPosition = position;
    m_LocalRotation = rotation;
    m_LocalScale = scale;
}

// Without storage the fields already hold the current values and are left alone.
void Transform::CopyStorageToSerializedFields()
{
    if (m_Hierarchy == nullptr)
        return;
    const TransformTRS& trs = m_Hierarchy->localTransforms[m_Index];
    SetSerializedLocalValues(trs.GetPosition(), trs.rotation, trs.GetScale());
}

// ---- Tree ----

Transform& Transform::GetRoot()
{
    Transform* root = this;
    while (root->m_Father != nullptr)
        root = root->m_Father;
    return *root;
}

// The walk starts at this transform, so it counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const
{
    for (const Transform* t = this; t != nullptr; t = t->m_Father)
    {
        if (t == &ancestor)
            return true;
    }
    return false;
}

// Counts the fathers above: 0 for a root, 2 for a child of a root's child.
int32_t Transform::GetDepth() const
{
    int32_t depth = 0;
    for (const Transform* t = m_Father; t != nullptr; t = t->m_Father)
        ++depth;
    return depth;
}

// Only the top of a tree carries the scene, so any other transform climbs to it. The result is
// null when that top belongs to no scene.
RuntimeScene* Transform::GetScene() const
{
    if (IsListedSceneRoot())
        return m_Scene;
    const Transform* top = this;
    while (top->m_Father != nullptr)
        top = top->m_Father;
    return top->m_Scene;
}

// Moves this transform with its subtree under newParent, or makes it a root when newParent is
// null. Refusals return false before any message is sent or link changed. After that the order is
// fixed: announce, remember world values, change the pointers, change the storage, restore the
// world values, then notify. The present father as newParent returns true with no message.
bool Transform::SetParent(Transform* newParent, uint32_t options)
{
    Transform* oldParent = m_Father;
    if (newParent == oldParent)
        return true;

    GameObject* gameObject = GetGameObjectPtr();
    GameObject* newParentObject = newParent != nullptr ? newParent->GetGameObjectPtr() : nullptr;
    GameObject* oldParentObject = oldParent != nullptr ? oldParent->GetGameObjectPtr() : nullptr;
    if ((gameObject != nullptr && gameObject->IsDestroying()) ||
        (newParentObject != nullptr && newParentObject->IsDestroying()))
        return false;
    if ((oldParentObject != nullptr && oldParentObject->IsActivating()) ||
        (newParentObject != nullptr && newParentObject->IsActivating()))
    {
        LogMessage("Cannot change GameObject hierarchy while activating or deactivating the parent.", kLogModeError,
                   GetInstanceID());
        return false;
    }
    // The walk begins with newParent itself, so both this transform and its descendants are
    // refused as parents; either would close a loop of fathers.
    for (const Transform* t = newParent; t != nullptr; t = t->m_Father)
    {
        if (t == this)
            return false;
    }

    MessageData none;
    BroadcastMessage(kOnBeforeTransformParentChanged, none);

    EnsureStorage();
    if (newParent != nullptr)
        newParent->EnsureStorage();

    // World values depend on the old ancestors, so they have to be taken before the father and the
    // slot change.
    const bool keepWorld = (options & kWorldPositionStays) != 0;
    Vector3f worldPosition;
    Quaternionf worldRotation;
    Matrix3x3f worldScale;
    if (keepWorld)
    {
        CalculateWorldPose(*m_Hierarchy, m_Index, worldPosition, worldRotation);
        CalculateWorldScaleMatrix(*m_Hierarchy, m_Index, worldScale);
    }
    // The class ID is compared first, which is what makes the static cast valid. The rectangle is
    // remembered for the same reason as the world pose.
    UI::RectTransform* rectTransform =
        GetClassIDFromFlags() == ClassID::RectTransform ? static_cast<UI::RectTransform*>(this) : nullptr;
    Rectf rememberedRect;
    Vector3f rememberedRectPosition;
    if (rectTransform != nullptr)
    {
        rememberedRect = rectTransform->GetRect();
        rememberedRectPosition = GetPosition();
    }

    if (oldParent != nullptr)
        EraseFirst(oldParent->m_Children, this);
    Transform* insertAfter = nullptr;
    if (newParent != nullptr)
    {
        // The deep count includes the transform itself, so one with two leaf children asks for
        // three slots. A move inside one record reuses the slots it has and needs no room.
        if (newParent->m_Hierarchy != m_Hierarchy)
            EnsureCapacity(*newParent, m_Hierarchy->deepChildCount[m_Index]);
        // Taken after the erase and before the append, so that the last descendant is not part of
        // the moving subtree, which cannot be linked behind itself.
        insertAfter = &LastDescendant(*newParent);
        newParent->m_Children.push_back(this);
    }
    m_Father = newParent;

    // This may put the transform into another record and another slot, so m_Hierarchy and m_Index
    // are read afresh below.
    ReorganizeStorageForNewParent(oldParent, newParent, insertAfter);
    // Take a child at local x 2 leaving a plain parent at x 10 to become a root. With
    // kWorldPositionStays its local x becomes 12; without the option it stays 2 and the object
    // moves in the world.
    if (keepWorld)
    {
        RestoreWorldValues(worldPosition, worldRotation, worldScale);
        if (rectTransform != nullptr)
            rectTransform->AdjustAfterReparent(rememberedRect, rememberedRectPosition);
    }

    DispatchTransformChanged(*m_Hierarchy, m_Index, TransformChangeFlags::Reparented);
    if (gameObject != nullptr)
        gameObject->RefreshActivation();
    BroadcastMessage(kOnTransformParentChanged, none);
    SetHasChangedForSubtree(*m_Hierarchy, m_Index);
    SendToGameObject(oldParent, kOnTransformChildrenChanged);
    SendToGameObject(newParent, kOnTransformChildrenChanged);

    UpdateSceneRootsAfterReparent(oldParent, newParent);
    return true;
}

// The storage side of a reparent. A subtree is one unbroken run of the chain, from its own slot to
// that of its last descendant, so it can be cut out and linked in as a unit. Expects the pointers
// to be changed already and insertAfter to be set whenever newParent is.
void Transform::ReorganizeStorageForNewParent(Transform* oldParent, Transform* newParent, Transform* insertAfter)
{
    TransformHierarchy& source = *m_Hierarchy;
    const int32_t first = m_Index;
    const int32_t size = int32_t(source.deepChildCount[first]);
    const int32_t last = LastChainIndex(source, first);

    // SetParent returns early when old and new father are equal, so a null newParent means that
    // oldParent is not null.
    if (newParent == nullptr)
    {
        // The subtree becomes a tree of its own.
        TransformHierarchy* own = CopySubtreeInto(source, first);
        // The copy above reads these slots, so they are unlinked and freed only after it.
        UnlinkChain(source, first, last);
        FreeChain(source, first, last);
        AddToDeepCounts(source, oldParent->m_Index, -size);
        RebindSubtree(*own, 0);
        return;
    }

    TransformHierarchy& destination = *newParent->m_Hierarchy;
    // Inside one record the slots keep their indices; only the chain and the counts change. Moving
    // three transforms from A to B takes 3 from A and its ancestors and adds 3 to B and its
    // ancestors, which leaves a shared root at its old count.
    if (&destination == &source)
    {
        UnlinkChain(source, first, last);
        AddToDeepCounts(source, oldParent->m_Index, -size);
        InsertChainAfter(source, insertAfter->m_Index, first, last);
        AddToDeepCounts(source, newParent->m_Index, size);
        RebindSubtree(source, first);
        return;
    }

    int32_t movedFirst = -1;
    int32_t movedLast = -1;
    // Gives the subtree new slots in the destination and reports the ends of their chain, which is
    // then linked in after insertAfter.
    MoveSubtreeInto(source, first, destination, movedFirst, movedLast);
    // The transforms left behind go on using the source record, so only the moved slots are given
    // up. A former root leaves nobody behind, and its whole record is released at the end, once
    // nothing reads it any more.
    if (oldParent != nullptr)
    {
        UnlinkChain(source, first, last);
        FreeChain(source, first, last);
        AddToDeepCounts(source, oldParent->m_Index, -size);
    }
    InsertChainAfter(destination, insertAfter->m_Index, movedFirst, movedLast);
    AddToDeepCounts(destination, newParent->m_Index, size);
    RebindSubtree(destination, movedFirst);
    // A whole tree moved in: its old record has no owner left.
    if (oldParent == nullptr)
        ReleaseTransformHierarchy(&source);
}

// Unlike the other setters without notification, this one does not go through MarkChanged, so
// telling anyone about the change is left to the caller.
void Transform::SetWorldPoseAndScaleNoNotify(const Vector3f& position, const Quaternionf& rotation,
                                             const Matrix3x3f& worldScale)
{
    EnsureStorage();
    RestoreWorldValues(position, rotation, worldScale);
}

// Finds the local values that give the wanted world values under the present father. A parent
// index of -1 stands for a root, whose local values are its world values.
void Transform::RestoreWorldValues(const Vector3f& position, const Quaternionf& rotation, const Matrix3x3f& worldScale)
{
    TransformHierarchy& hierarchy = *m_Hierarchy;
    const int32_t parentIndex = m_Father != nullptr ? m_Father->m_Index : -1;
    TransformTRS& trs = hierarchy.localTransforms[m_Index];
    trs.SetPosition(::InverseTransformPoint(hierarchy, parentIndex, position));
    // Has to be stored before the scale is worked out, because the scale is measured along the new
    // local axes.
    trs.rotation = NormalizeStoredRotation(WorldToLocalRotation(hierarchy, parentIndex, rotation));

    Matrix3x3f parentInverse;
    if (parentIndex >= 0)
    {
        Matrix3x3f parentRotationScale;
        Vector3f parentPosition;
        CalculateWorldRotationScale(hierarchy, parentIndex, parentRotationScale, parentPosition);
        InvertRotationScale(parentRotationScale, parentInverse);
    }
    Matrix3x3f localRotationInverse;
    QuaternionToMatrix(Inverse(trs.rotation), localRotationInverse);
    Matrix3x3f worldRotationMatrix;
    QuaternionToMatrix(rotation, worldRotationMatrix);
    // World rotation and scale equal the parent's matrix times local rotation times local scale,
    // so multiplying by the inverses of the first two from the left leaves the local scale. A
    // world scale of 6 under an aligned parent scaled by 2 gives 3. Just the diagonal is kept, so
    // a skew that no local scale can express is dropped.
    Matrix3x3f product = localRotationInverse;
    product *= parentInverse;
    product *= worldRotationMatrix;
    product *= worldScale;
    const Vector3f scale{product.Get(0, 0), product.Get(1, 1), product.Get(2, 2)};
    // The slot's scale class follows its scale, so it is worked out again only when the scale
    // differs.
    if (!(trs.GetScale() == scale))
    {
        trs.SetScale(scale);
        ClassifyScale(hierarchy, m_Index);
    }
}

// A root that gained a father leaves the list, a child that changed fathers was never in it, and a
// child that became a root joins one.
void Transform::UpdateSceneRootsAfterReparent(Transform* oldParent, Transform* newParent)
{
    if (gSceneRootRegistry == nullptr)
        return;
    if (oldParent == nullptr)
    {
        gSceneRootRegistry->RemoveRootTransform(*this);
        return;
    }
    if (newParent != nullptr)
        return;
    // The scene comes from the old parent, whose tree still has its top; this transform has no
    // father left to ask.
    RuntimeScene* scene = oldParent->GetScene();
    if (scene == nullptr)
        scene = gSceneRootRegistry->GetActiveScene();
    if (scene != nullptr && !IsPersistent())
        gSceneRootRegistry->AddRootTransform(*scene, *this);
}

void Transform::SetSiblingIndex(int32_t index)
{
    if (m_Father == nullptr)
        return;
    dynamic_array<Transform*>& siblings = m_Father->m_Children;
    const uint64_t count = siblings.size();
    // A negative index turns into a huge unsigned number, so one comparison handles both ends.
    // Among three siblings, -1 and 7 both give 2, the last place.
    const uint64_t wanted = uint64_t(int64_t(index));
    if (wanted < count && siblings[wanted] == this)
        return;
    const uint64_t target = wanted <= count - 1 ? wanted : count - 1;
    EraseFirst(siblings, this);
    // The target counts places after the erase: moving A to 2 in A, B, C, D gives B, C, A, D. The
    // largest target, one less than the old count, appends.
    siblings.insert(siblings.begin() + target, this);

    TransformHierarchy& hierarchy = *m_Hierarchy;
    const int32_t last = LastChainIndex(hierarchy, m_Index);
    UnlinkChain(hierarchy, m_Index, last);
    // The chain has to repeat the sibling order: a first child follows its father directly, and
    // any other follows the last descendant of the sibling before it. The deep counts stay as they
    // are, since the father is the same.
    const int32_t after = target == 0 ? m_Father->m_Index : LastDescendantIndex(*siblings[target - 1]);
    InsertChainAfter(hierarchy, after, m_Index, last);

    DispatchTransformChanged(hierarchy, m_Index, TransformChangeFlags::SiblingOrder);
    SendToGameObject(m_Father, kOnTransformChildrenChanged);
}

void Transform::DetachChildren()
{
    while (!m_Children.empty())
    {
        // A successful call takes the first child out of the list, so the loop shrinks. A refused
        // one leaves it there, and going on would never end.
        if (!m_Children[0]->SetParent(nullptr, kWorldPositionStays))
            return;
    }
}

// Cuts a dying subtree out of its father's tree. Unlike SetParent it gives the subtree no record
// of its own, leaves m_Father set and tells only the father.
void Transform::RemoveFromParent()
{
    Transform* father = m_Father;
    if (father == nullptr)
        return;
    EraseFirst(father->m_Children, this);
    if (m_Hierarchy != nullptr)
    {
        TransformHierarchy& hierarchy = *m_Hierarchy;
        const int32_t first = m_Index;
        const int32_t size = int32_t(hierarchy.deepChildCount[first]);
        const int32_t last = LastChainIndex(hierarchy, first);
        // The freed slots may be reused at once; the dying transforms forget them.
        for (int32_t slot = first, i = 0; i < size; ++i, slot = hierarchy.nextIndices[slot])
            hierarchy.transforms[slot]->BindToHierarchy(nullptr, -1);
        // The walk above follows the chain through these slots, so it has to finish before they
        // are cut out and freed.
        UnlinkChain(hierarchy, first, last);
        FreeChain(hierarchy, first, last);
        AddToDeepCounts(hierarchy, father->m_Index, -size);
    }
    SendToGameObject(father, kOnTransformChildrenChanged);
}

// Counts nested searches and gives up with null beyond 2000, so a long path cannot exhaust the
// stack. Both ways out take the count back down; a missed decrement would shorten every later
// search.
Transform* Transform::Find(const char* path, bool activeOnly)
{
    if (++gFindDepth > kMaxFindDepth)
    {
        --gFindDepth;
        return nullptr;
    }
    Transform* found = FindNested(path, activeOnly);
    --gFindDepth;
    return found;
}

// Handles the first segment of the path and passes the rest to Find on the transform it leads to.
// For "Arm/Hand" it looks for a child named Arm, which then looks for Hand; an empty path means
// this transform.
Transform* Transform::FindNested(const char* path, bool activeOnly)
{
    if (*path == '\0')
        return this;
    const char* slash = std::strchr(path, '/');
    const size_t length = slash != nullptr ? size_t(slash - path) : std::strlen(path);
    // An empty first segment means that the path starts with a slash, so the search leaves this
    // transform and starts again from the scene roots. A doubled slash ends up here too: after
    // "Arm//Hand" has matched Arm, the rest is "/Hand".
    if (length == 0)
        return FindGameObjectTransformByPath(path);
    if (length == 2 && path[0] == '.' && path[1] == '.')
    {
        // Going up from a root gives null, whatever follows in the path.
        if (slash == nullptr || m_Father == nullptr)
            return m_Father;
        return m_Father->Find(slash + 1, activeOnly);
    }
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = m_Children[i];
        GameObject* childObject = child->GetGameObjectPtr();
        if (activeOnly && (childObject == nullptr || !childObject->IsActiveInHierarchy()))
            continue;
        const char* name = child->GetName();
        // Comparing lengths first keeps Arm from matching Armour, and keeps the comparison inside
        // the name.
        if (std::strlen(name) != length || std::memcmp(name, path, length) != 0)
            continue;
        if (slash == nullptr)
            return child;
        // Siblings may share a name, so a failed search below one match goes on to the next child
        // instead of ending.
        if (Transform* found = child->Find(slash + 1, false))
            return found;
    }
    return nullptr;
}

// Looks through the active game objects for one whose name starts the path, then searches below it
// for the rest. With a leading slash that object must be a root; without it, it may sit at any
// depth.
Transform* FindGameObjectTransformByPath(const char* path)
{
    const bool rootsOnly = path[0] == '/';
    if (rootsOnly)
        ++path;
    if (*path == '\0')
        return nullptr;
    Transform* result = nullptr;
    // Returns true to go on to the next object and false to stop with the result set.
    auto consider = [&](GameObject& gameObject)
    {
        const char* name = gameObject.GetName();
        const size_t length = std::strlen(name);
        // The name has to end where the path has a slash or its end: Arm fits "Arm/Hand" but not
        // "Armour". Reading path[length] stays within the string, since the characters before it
        // have just matched.
        if (std::strncmp(path, name, length) != 0 || (path[length] != '/' && path[length] != '\0'))
            return true;
        Transform* transform = gameObject.GetTransform();
        if (transform == nullptr || (rootsOnly && transform->GetParent() != nullptr))
            return true;
        // One slash after the name is skipped, so "Arm/" finds the same object as "Arm".
        const char* rest = path + length;
        if (*rest == '/')
            ++rest;
        if (*rest == '\0')
        {
            if (gameObject.IsActiveInHierarchy())
            {
                result = transform;
                return false;
            }
            return true;
        }
        result = transform->Find(rest, true);
        return result == nullptr;
    };
    ActiveGameObjectLists& lists = GetActiveGameObjectLists();
    ForEachActiveGameObject(lists.tagged, consider);
    // Objects in the tagged list take precedence: the untagged ones are tried only when that list
    // gave nothing.
    if (result == nullptr)
        ForEachActiveGameObject(lists.untagged, consider);
    return result;
}

// Names the way down to this transform, leaving out both the ancestor and the root of the tree.
// For Hand under Arm under Body, with Body as the root, it gives "Arm/Hand"; for the root itself
// it gives an empty string.
std::string Transform::BuildPath(const Transform* ancestor) const
{
    dynamic_array<const char*> names(kMemTempAlloc);
    for (const Transform* t = this; t != nullptr && t != ancestor && t->m_Father != nullptr; t = t->m_Father)
        names.push_back(t->GetName());
    std::string path;
    // The names were gathered from the bottom up, so they are written backwards, with a slash
    // after each but the last.
    for (size_t i = names.size(); i-- > 0;)
    {
        path += names[i];
        if (i != 0)
            path += '/';
    }
    return path;
}

void Transform::BroadcastMessage(const MessageIdentifier& message, MessageData& data)
{
    // Collected first: handlers may reshape the tree.
    struct Receiver
    {
        GameObject* gameObject;
        int32_t instanceID;
    };
    dynamic_array<Receiver> receivers(kMemTempAlloc);
    auto collect = [&](auto& self, Transform& transform) -> void
    {
        if (GameObject* gameObject = transform.GetGameObjectPtr())
            receivers.push_back(Receiver{gameObject, gameObject->GetInstanceID()});
        for (Transform* child : transform.m_Children)
            self(self, *child);
    };
    collect(collect, *this);
    for (const Receiver& receiver : receivers)
    {
        // An earlier handler may have destroyed a later receiver, so its ID is looked up first.
        // The stored pointer is only compared until the map confirms it; an ID of 0 skips the
        // lookup.
        if (receiver.instanceID == 0 || GetInstanceIDMap().Find(receiver.instanceID) == receiver.gameObject)
            receiver.gameObject->SendMessage(message, data);
    }
}

// ---- Local values ----

Vector3f Transform::GetLocalPosition() const
{
    // Before storage exists, the serialized field holds the value; the rotation and scale getters
    // fall back in the same way.
    return m_Hierarchy != nullptr ? m_Hierarchy->localTransforms[m_Index].GetPosition() : m_LocalPosition;
}

Quaternionf Transform::GetLocalRotation() const
{
    return m_Hierarchy != nullptr ? m_Hierarchy->localTransforms[m_Index].rotation : m_LocalRotation;
}

Vector3f Transform::GetLocalScale() const
{
    return m_Hierarchy != nullptr ? m_Hierarchy->localTransforms[m_Index].GetScale() : m_LocalScale;
}

// Returns whether the slot changed, so that setters stay silent on equal values. This and the two
// writers below need storage.
bool Transform::WritePosition(const Vector3f& position)
{
    TransformTRS& trs = m_Hierarchy->localTransforms[m_Index];
    if (trs.GetPosition() == position)
        return false;
    trs.SetPosition(position);
    return true;
}

bool Transform::WriteRotation(const Quaternionf& rotation)
{
    // Normalised before the comparison, because slots hold normalised rotations; comparing the raw
    // input could report a change where the stored value would stay the same.
    const Quaternionf normalized = NormalizeStoredRotation(rotation);
    TransformTRS& trs = m_Hierarchy->localTransforms[m_Index];
    if (trs.rotation == normalized)
        return false;
    trs.rotation = normalized;
    return true;
}

bool Transform::WriteScale(const Vector3f& scale)
{
    TransformTRS& trs = m_Hierarchy->localTransforms[m_Index];
    if (trs.GetScale() == scale)
        return false;
    trs.SetScale(scale);
    ClassifyScale(*m_Hierarchy, m_Index);
    return true;
}

// Flags the whole subtree, since a parent's change also moves its descendants in the world. Then
// kNotify dispatches at once, kDeferred adds the flags to the slot's pending ones for
// FlushPendingChanges, and kFlagOnly stops there. Pending flags are combined, so a position write
// followed by a rotation write leaves both to be reported.
void Transform::MarkChanged(uint32_t flags, ChangeMode mode)
{
    SetHasChangedForSubtree(*m_Hierarchy, m_Index);
    if (mode == kNotify)
        DispatchTransformChanged(*m_Hierarchy, m_Index, flags);
    else if (mode == kDeferred)
        m_Hierarchy->pendingChanges[m_Index] |= uint8_t(flags & TransformChangeFlags::PendingMask);
}

void Transform::SetLocalPosition(const Vector3f& position)
{
    if (WritePosition(position))
        MarkChanged(TransformChangeFlags::Position, kNotify);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    if (WriteRotation(rotation))
        MarkChanged(TransformChangeFlags::Rotation, kNotify);
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    if (WriteScale(scale))
        MarkChanged(TransformChangeFlags::TRS, kNotify);
}

void Transform::SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    // All three writes run before any test; joined with || in one condition, the first change
    // would skip the others. One dispatch then covers them all.
    const bool positionChanged = WritePosition(position);
    const bool rotationChanged = WriteRotation(rotation);
    const bool scaleChanged = WriteScale(scale);
    if (scaleChanged)
        MarkChanged(TransformChangeFlags::TRS, kNotify);
    else if (positionChanged || rotationChanged)
        MarkChanged(TransformChangeFlags::Position | TransformChangeFlags::Rotation, kNotify);
}

void Transform::SetLocalPositionNoNotify(const Vector3f& position)
{
    if (WritePosition(position))
        MarkChanged(TransformChangeFlags::Position, kDeferred);
}

void Transform::SetLocalRotationNoNotify(const Quaternionf& rotation)
{
    if (WriteRotation(rotation))
        MarkChanged(TransformChangeFlags::Rotation, kDeferred);
}

void Transform::SetLocalScaleNoNotify(const Vector3f& scale)
{
    if (WriteScale(scale))
        MarkChanged(TransformChangeFlags::Scale, kDeferred);
}

// ---- World values ----

Vector3f Transform::WorldToParentSpace(const Vector3f& position) const
{
    // Converts through the parent's slot, so under a plain parent at x 10 a world x of 12 becomes
    // 2. The leading :: is needed because the member of the same name hides the free function.
    return ::InverseTransformPoint(*m_Hierarchy, m_Hierarchy->parentIndices[m_Index], position);
}

Quaternionf Transform::WorldToParentRotation(const Quaternionf& rotation) const
{
    return NormalizeStoredRotation(WorldToLocalRotation(*m_Hierarchy, m_Hierarchy->parentIndices[m_Index], rotation));
}

Vector3f Transform::GetPosition() const
{
    return CalculateWorldPosition(*m_Hierarchy, m_Index);
}

Quaternionf Transform::GetRotation() const
{
    return CalculateWorldRotation(*m_Hierarchy, m_Index);
}

void Transform::GetWorldPose(Vector3f& position, Quaternionf& rotation) const
{
    CalculateWorldPose(*m_Hierarchy, m_Index, position, rotation);
}

// Gives the diagonal of the world scale matrix. When a rotated child sits under an unevenly scaled
// parent, the matrix also has a skew, which three numbers cannot show.
Vector3f Transform::GetLossyScale() const
{
    Matrix3x3f scale;
    CalculateWorldScaleMatrix(*m_Hierarchy, m_Index, scale);
    return Vector3f{scale.Get(0, 0), scale.Get(1, 1), scale.Get(2, 2)};
}

Matrix4x4f Transform::GetLocalToWorldMatrix() const
{
    Matrix4x4f out;
    CalculateLocalToWorldMatrix(*m_Hierarchy, m_Index, out);
    return out;
}

void Transform::GetLocalToWorldMatrix(Matrix4x4f& out) const
{
    CalculateLocalToWorldMatrix(*m_Hierarchy, m_Index, out);
}

Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    Matrix4x4f out;
    CalculateWorldToLocalMatrix(*m_Hierarchy, m_Index, out);
    return out;
}

Matrix4x4f Transform::GetLocalToWorldRigidMatrix() const
{
    Matrix4x4f out;
    CalculateLocalToWorldRigidMatrix(*m_Hierarchy, m_Index, out);
    return out;
}

Matrix4x4f Transform::GetWorldToLocalRigidMatrix() const
{
    Matrix4x4f out;
    CalculateWorldToLocalRigidMatrix(*m_Hierarchy, m_Index, out);
    return out;
}

void Transform::GetWorldScaleMatrix(Matrix3x3f& out) const
{
    CalculateWorldScaleMatrix(*m_Hierarchy, m_Index, out);
}

Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    return ::TransformPoint(*m_Hierarchy, m_Index, point);
}

Vector3f Transform::TransformVector(const Vector3f& vector) const
{
    return ::TransformVector(*m_Hierarchy, m_Index, vector);
}

Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    return ::TransformDirection(*m_Hierarchy, m_Index, direction);
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    return ::InverseTransformPoint(*m_Hierarchy, m_Index, point);
}

Vector3f Transform::InverseTransformVector(const Vector3f& vector) const
{
    return ::InverseTransformVector(*m_Hierarchy, m_Index, vector);
}

TransformType Transform::GetWorldTransformType() const
{
    return ::GetWorldTransformType(*m_Hierarchy, m_Index);
}

void Transform::SetPosition(const Vector3f& position)
{
    if (WritePosition(WorldToParentSpace(position)))
        MarkChanged(TransformChangeFlags::Position, kNotify);
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    if (WriteRotation(WorldToParentRotation(rotation)))
        MarkChanged(TransformChangeFlags::Rotation, kNotify);
}

void Transform::SetWorldPose(const Vector3f& position, const Quaternionf& rotation)
{
    // Both conversions go through the parent alone, so the position written first does not affect
    // the rotation. Two local results keep the second write from being skipped.
    const bool positionChanged = WritePosition(WorldToParentSpace(position));
    const bool rotationChanged = WriteRotation(WorldToParentRotation(rotation));
    if (positionChanged || rotationChanged)
        MarkChanged(TransformChangeFlags::Position | TransformChangeFlags::Rotation, kNotify);
}

// The world setters without notification leave only the changed flag. Unlike their local
// counterparts they add nothing pending, so FlushPendingChanges will not report them.
void Transform::SetPositionNoNotify(const Vector3f& position)
{
    if (WritePosition(WorldToParentSpace(position)))
        MarkChanged(TransformChangeFlags::Position, kFlagOnly);
}

void Transform::SetRotationNoNotify(const Quaternionf& rotation)
{
    if (WriteRotation(WorldToParentRotation(rotation)))
        MarkChanged(TransformChangeFlags::Rotation, kFlagOnly);
}

void Transform::SetWorldPoseNoNotify(const Vector3f& position, const Quaternionf& rotation)
{
    const bool positionChanged = WritePosition(WorldToParentSpace(position));
    const bool rotationChanged = WriteRotation(WorldToParentRotation(rotation));
    if (positionChanged || rotationChanged)
        MarkChanged(TransformChangeFlags::Position | TransformChangeFlags::Rotation, kFlagOnly);
}

// Turns the forward axis, +z, towards a world position. A target within 1e-5 of this transform for
// which LookRotation gives no result leaves the rotation as it is.
void Transform::LookAt(const Vector3f& target, const Vector3f& up)
{
    const Vector3f direction = target - GetPosition();
    Quaternionf rotation;
    if (LookRotation(direction, up, rotation))
    {
        SetRotation(rotation);
        return;
    }
    if (Magnitude(direction) <= 1e-5f)
        return;
    // LookRotation gave no result although the target is far enough away, so forward is turned
    // directly onto the direction, without regard to up.
    Matrix3x3f turn;
    turn.SetFromToRotation(Vector3f{0.0f, 0.0f, 1.0f}, Normalize(direction));
    SetRotation(MatrixToQuaternion(turn));
}

// ---- Change state ----

bool Transform::GetHasChanged() const
{
    return m_Hierarchy->hasChanged[m_Index] != 0;
}

void Transform::NotifyTransformChanged(uint32_t flags)
{
    DispatchTransformChanged(*m_Hierarchy, m_Index, flags);
}

// Reports the changes that the local setters without notification left in this subtree. It walks
// the chain from this slot, and remaining counts the slots still to visit, so the walk does not
// run on into the siblings that follow.
void Transform::FlushPendingChanges()
{
    TransformHierarchy& hierarchy = *m_Hierarchy;
    int32_t slot = m_Index;
    uint32_t remaining = hierarchy.deepChildCount[m_Index];
    while (remaining > 0 && slot != -1)
    {
        const uint8_t pending = hierarchy.pendingChanges[slot];
        if (pending == 0)
        {
            slot = hierarchy.nextIndices[slot];
            --remaining;
            continue;
        }
        // One dispatch stands for the slot's whole subtree, which is then stepped over. In a
        // subtree of 5 whose second slot is pending with a deep count of 3, remaining goes 5, 4, 1
        // and the walk resumes at the last slot. The size and the next slot are read before the
        // dispatch, while the chain is still known to be as it was.
        const uint32_t size = hierarchy.deepChildCount[slot];
        const int32_t after = hierarchy.nextIndices[LastChainIndex(hierarchy, slot)];
        DispatchTransformChanged(hierarchy, slot, pending);
        // The count is unsigned, so taking off more than is left would wrap round to a huge number
        // and keep the loop going.
        remaining -= std::min(size, remaining);
        slot = after;
    }
}
