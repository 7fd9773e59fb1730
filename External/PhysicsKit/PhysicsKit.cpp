/*
 * Implements rigid bodies, scene queries, mesh cooking and cloth on top of Bullet, with memory
 * taken from the engine's allocator. Kit objects hold opaque pointers to records defined here,
 * which KitAccess casts back; Bullet objects point the other way through ObjectEntry user
 * pointers, so contacts, rays and overlaps can be traced to a shape. A frame goes through
 * simulate, which prepares actors on the calling thread and submits the step task, and then
 * fetchResults, which waits for the step, gathers contacts into touches and compares them with the
 * previous ones to raise events. CreateFoundation has to come first and Foundation::release last,
 * because the memory helpers go through gFoundation. Shape edits take the actor out of the Bullet
 * world, rebuild its compound and put it back, while filter edits wait until the next simulate.
 */
#include "External/PhysicsKit/PhysicsKit.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkConvexCast.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <LinearMath/btConvexHullComputer.h>
#include <LinearMath/btQuickprof.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace PhysicsKit
{
namespace
{
// The single foundation, set by CreateFoundation and cleared by Foundation::release. KitAllocate
// dereferences it unchecked, and KitFree does so for a non-null block, so it has to outlive the
// kit and Bullet objects that still own memory.
Foundation* gFoundation = nullptr;
bool gFoundationCreationFails = false;

// ---- Memory: everything the kit and Bullet allocate goes to the engine ----------

void* KitAllocate(size_t size)
{
    // The file and line passed on are those of this call, so the engine's allocator sees one and
    // the same site whichever kit or Bullet code asked for the memory.
    return gFoundation->allocator().allocate(size, "PhysicsKit", __FILE__, __LINE__);
}
void KitFree(void* pointer)
{
    // Null returns before gFoundation is touched, so destroying an empty PairDecisionTable, whose
    // slot pointer is still null, needs no foundation.
    if (pointer != nullptr)
        gFoundation->allocator().deallocate(pointer);
}
// Bullet's requested alignment is not passed on. The alignment of Bullet's blocks is therefore
// whatever the engine's allocator gives.
void* BulletAllocate(size_t size, int /*alignment*/)
{
    return KitAllocate(size);
}
void BulletFree(void* pointer)
{
    KitFree(pointer);
}

// Bullet's own profiler grows a tree of samples per thread that runs a step: the
// step moves between job workers, so it would keep allocating. It is switched off.
void EnterNoProfileZone(const char*) {}
void LeaveNoProfileZone() {}

template <class T, class... Args> T* KitNew(Args&&... args)
{
    return new (KitAllocate(sizeof(T))) T(std::forward<Args>(args)...);
}
// Counterpart of KitNew and of placement new on KitAllocate memory: the destructor runs by hand
// and the block then goes back to the engine. Objects made with plain new, such as the Bullet
// shapes and bodies here, have to be freed with delete instead.
template <class T> void KitDelete(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    KitFree(object);
}

// The kit's containers take the engine's memory as well.
template <class T> struct KitAllocator
{
    using value_type = T;
    KitAllocator() = default;
    // The allocator has no state and any two compare equal, so containers may swap or move buffers
    // between each other, which the swaps at the end of fetchResults rely on to stay cheap.
    template <class U> KitAllocator(const KitAllocator<U>&) {}
    T* allocate(size_t count) { return static_cast<T*>(KitAllocate(count * sizeof(T))); }
    void deallocate(T* pointer, size_t) { KitFree(pointer); }
    template <class U> bool operator==(const KitAllocator<U>&) const { return true; }
};
template <class T> using KitVector = std::vector<T, KitAllocator<T>>;

// Stays silent when no foundation exists. Otherwise the foundation's error mask decides whether
// the callback hears of it.
void Report(int32_t code, const char* message, int line)
{
    if (gFoundation != nullptr)
        gFoundation->report(code, message, __FILE__, line);
}

// ---- Conversions ---------------------------------------------------------------

btVector3 ToBt(const Vec3& v)
{
    return btVector3(v.x, v.y, v.z);
}
btQuaternion ToBt(const Quat& q)
{
    return btQuaternion(q.x, q.y, q.z, q.w);
}
btTransform ToBt(const Pose& pose)
{
    return btTransform(ToBt(pose.q), ToBt(pose.p));
}
Vec3 FromBt(const btVector3& v)
{
    return Vec3{float(v.x()), float(v.y()), float(v.z())};
}
Quat FromBt(const btQuaternion& q)
{
    return Quat{float(q.x()), float(q.y()), float(q.z()), float(q.w())};
}
Pose FromBt(const btTransform& t)
{
    return Pose{FromBt(t.getRotation()), FromBt(t.getOrigin())};
}

// Bullet rays are kept to a reach where float fractions stay exact enough.
constexpr float kRayReach = 1.0e6f;

// Arrays shared by the triangle and convex meshes; a convex mesh is cooked with both index arrays
// empty. Bullet's triangle mesh interface points straight into vertices and triangles without
// copying them, so they must not be resized or freed while a shape made from the mesh is alive.
struct BulletMesh
{
    KitVector<Vec3> vertices;
    KitVector<uint32_t> triangles;
    KitVector<uint32_t> remap;
};
} // namespace

// ---- Internal records (one per kit object, reached through KitAccess) -----------

struct BulletScene;

// What a Bullet collision object stands for: the actor's body (its compound holds
// the solid shapes), or one trigger shape that follows its actor.
struct ObjectEntry
{
    // Its address is what the Bullet object carries as its user pointer, so the record around it
    // must stay where it was allocated. A null triggerShape marks the entry of a body.
    RigidActor* actor = nullptr;
    Shape* triggerShape = nullptr;
};

// Owns the three Bullet objects it points to. FreeBulletShape deletes the shape and the mesh
// interface, while the trigger object is deleted by Shape::setFlags or DestroyShape.
struct BulletShape
{
    btCollisionShape* shape = nullptr;
    btTriangleIndexVertexArray* meshInterface = nullptr;
    btCollisionObject* triggerObject = nullptr; // trigger shapes only
    ObjectEntry triggerEntry;
    // Stays -1 for triggers and for shapes with neither the simulation nor the scene query flag.
    // RebuildCompound numbers the others in the order it adds them, so an index does not survive a
    // rebuild.
    int32_t childIndex = -1; // in the actor's compound
};

struct BulletActor
{
    // Always holds the solid children with their poses, even while the body collides through a
    // lone child directly, so child lookups go here and not through the body's collision shape.
    btCompoundShape* compound = nullptr;
    btRigidBody* body = nullptr;
    ObjectEntry entry;
    KitVector<Shape*> shapes;
    // Can be false while the actor belongs to a scene: an actor with no solid shape has no body in
    // the Bullet world, and a change of the kinematic flag keeps the body out until the next step
    // is prepared.
    bool bodyInWorld = false;
};

struct PairDecision
{
    uint32_t filterFlags = 0;
    uint32_t pairFlags = 0;
};

// The filter decisions of shape pairs by pair key, in one array with linear
// probing: deciding a new pair allocates only when the table doubles, where a
// node map allocates for every pair. Erased entries leave tombstones until the
// next rehash.
class PairDecisionTable
{
public:
    PairDecisionTable() = default;
    PairDecisionTable(const PairDecisionTable&) = delete;
    PairDecisionTable& operator=(const PairDecisionTable&) = delete;
    ~PairDecisionTable() { KitFree(mSlots); }

    // The search ends at the key or at the first empty slot. It cannot loop for ever, because
    // insert keeps at least half of the slots empty, counting tombstones as used. The returned
    // pointer lasts only until the next insert that grows the table, or the next reserve.
    PairDecision* find(uint64_t key)
    {
        if (mCapacity == 0)
            return nullptr;
        for (size_t i = Home(key);; i = (i + 1) & (mCapacity - 1))
        {
            if (mSlots[i].key == key)
                return &mSlots[i].value;
            if (mSlots[i].key == kEmpty)
                return nullptr;
        }
    }
    // The key must be absent.
    PairDecision& insert(uint64_t key, const PairDecision& value)
    {
        // Tombstones count towards the load but not towards the new size. With 16 slots, 8 used
        // and 3 live, the next insert calls Rehash(4), which keeps 16 slots and only clears the
        // tombstones; with 8 live it calls Rehash(9) and the table doubles to 32.
        if ((mUsed + 1) * 2 > mCapacity)
            Rehash(mLive + 1);
        size_t i = Home(key);
        while (mSlots[i].key != kEmpty && mSlots[i].key != kTombstone)
            i = (i + 1) & (mCapacity - 1);
        // A reused tombstone was already counted in mUsed, so only taking a truly empty slot
        // raises the count.
        if (mSlots[i].key == kEmpty)
            ++mUsed;
        ++mLive;
        mSlots[i] = Slot{key, value};
        return mSlots[i].value;
    }
    template <class Predicate> void eraseIf(Predicate erase)
    {
        for (size_t i = 0; i < mCapacity; ++i)
        {
            if (mSlots[i].key != kEmpty && mSlots[i].key != kTombstone && erase(mSlots[i].key))
            {
                // The slot must not become empty again, because that would cut probe chains. If
                // two keys share home slot 5 and the second sits in slot 6, emptying slot 5 would
                // make find stop there and miss the second. For the same reason mUsed stays as it
                // is.
                mSlots[i].key = kTombstone;
                --mLive;
            }
        }
    }
    // Room for this many entries without growing.
    void reserve(size_t count)
    {
        if (count * 2 > mCapacity)
            Rehash(count);
    }

private:
    // Real keys cannot take these two values as long as serials fit in 32 bits: PairKey puts the
    // smaller serial in the upper half, and here the upper half is equal to or larger than the
    // lower one.
    static constexpr uint64_t kEmpty = ~0ull, kTombstone = ~0ull - 1;
    struct Slot
    {
        uint64_t key;
        PairDecision value;
    };
    // The mask looks only at low bits, which in a pair key belong to the larger serial. Without
    // the mixing, the pairs (1,9), (2,9) and (3,9) would share one home slot and form a long
    // chain. The capacity must be a non-zero power of two.
    size_t Home(uint64_t key) const
    {
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdull;
        key ^= key >> 33;
        return size_t(key) & (mCapacity - 1);
    }
    // At least twice the live count in slots, a power of two, without tombstones.
    void Rehash(size_t count)
    {
        size_t capacity = 16;
        while (capacity < std::max(count, mLive) * 2)
            capacity *= 2;
        // The table never shrinks, so room made by reserve is still there after many erasures.
        capacity = std::max(capacity, mCapacity);
        Slot* old = mSlots;
        const size_t oldCapacity = mCapacity;
        mSlots = static_cast<Slot*>(KitAllocate(capacity * sizeof(Slot)));
        mCapacity = capacity;
        // The counters restart at zero because the insert calls below count the surviving entries
        // again. Those calls cannot trigger another rehash, since the new capacity is at least
        // twice the number of entries copied.
        mUsed = mLive = 0;
        // The new memory is uninitialised, and a slot is recognised as free only by its key, so
        // the keys have to be written before the first insert probes the table.
        for (size_t i = 0; i < capacity; ++i)
            mSlots[i].key = kEmpty;
        for (size_t i = 0; i < oldCapacity; ++i)
            if (old[i].key != kEmpty && old[i].key != kTombstone)
                insert(old[i].key, old[i].value);
        KitFree(old);
    }

    Slot* mSlots = nullptr;
    size_t mCapacity = 0;
    size_t mUsed = 0; // live entries and tombstones
    size_t mLive = 0;
};

// The solver's scratch arrays grow to the size of each step's largest island
// batch, one exact reservation at a time; the scene sizes them for its bodies
// up front, so that steady steps do not allocate.
class KitSolver final : public btSequentialImpulseConstraintSolver
{
public:
    void reserveForBodies(int bodies)
    {
        // Bullet's solver adds a fixed body of its own to those of the batch, hence the extra one.
        // For 64 bodies this makes room for 65 solver bodies, and for 64 * 16 * 2 = 2048 entries
        // in each of the two order arrays.
        m_tmpSolverBodyPool.reserve(bodies + 1);
        // Contacts: a few points per touching neighbour, two friction rows each.
        const int contacts = bodies * kContactsPerBody;
        m_orderTmpConstraintPool.reserve(contacts * 2);
        m_orderFrictionConstraintPool.reserve(contacts * 2);
    }

private:
    static constexpr int kContactsPerBody = 16;
};

// One touching shape pair of one step. The key does not depend on the order of the shapes, while
// shapes keeps the order of the manifold that opened the touch. firstPoint indexes the point list
// of the same step, so touches and points are swapped together at the end of fetchResults.
struct Touch
{
    uint64_t key;
    Shape* shapes[2];
    uint32_t firstPoint, pointCount;
    bool trigger;
};

// The scene owns one of these and reuses it for each step. The user's completion task is not set
// as its continuation but kept in the scene, because release has to mark the step as finished
// before the completion may run.
class StepTask final : public Task
{
public:
    void run() override;
    const char* getName() const override { return "PhysicsKit.Step"; }
    // The step ends here, the dispatcher's last call of the task.
    void release() override;
    BulletScene* scene = nullptr;
};

class FilterCallback final : public btOverlapFilterCallback
{
public:
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
    BulletScene* scene = nullptr;
};

struct BulletScene
{
    Scene* owner = nullptr;
    btDefaultCollisionConfiguration* configuration = nullptr;
    btCollisionDispatcher* dispatcher = nullptr;
    btDbvtBroadphase* broadphase = nullptr;
    KitSolver* solver = nullptr;
    // Body count the solver and decision table are currently sized for. It only grows, see
    // Scene::addActor.
    size_t reservedBodies = 0;
    btDiscreteDynamicsWorld* world = nullptr;
    FilterCallback filter;
    StepTask stepTask;
    Task* completion = nullptr;
    float stepTime = 0.0f;
    // Set by simulate and cleared by StepTask::release. The release store pairs with the acquire
    // load in fetchResults, so once the main thread reads false it also sees what the worker wrote
    // during the step.
    std::atomic<bool> stepping{false};
    bool resultsPending = false; // a step ran since the last fetch

    KitVector<RigidActor*> actors;
    // Actors waiting to leave and re-enter the Bullet world when the next step is prepared.
    // MarkRefilter keeps an actor from appearing twice, and Scene::removeActor takes it out.
    KitVector<RigidActor*> refilter;
    PairDecisionTable decisions;
    // Both lists are sorted by key once CollectTouches has run, which the merge in fetchResults
    // depends on. Erasing from previous must keep the order.
    KitVector<Touch> previous, current;
    KitVector<ContactPairPoint> previousPoints, currentPoints;
    KitVector<TriggerPair> triggerEvents;
    // Lost events of triggers whose touch ended through a shape leaving or changing. They wait
    // here until the next fetchResults that has a step to report.
    KitVector<TriggerPair> removedTriggers;
    KitVector<Cloth*> cloths;
};

struct KitAccess
{
    static BulletShape& Of(const Shape& shape) { return *static_cast<BulletShape*>(shape.mBullet); }
    static BulletActor& Of(const RigidActor& actor) { return *static_cast<BulletActor*>(actor.mBullet); }
    static BulletScene& Of(const Scene& scene) { return *static_cast<BulletScene*>(scene.mBullet); }
    static BulletMesh& Of(const TriangleMesh& mesh) { return *static_cast<BulletMesh*>(mesh.mData); }
    static BulletMesh& Of(const ConvexMesh& mesh) { return *static_cast<BulletMesh*>(mesh.mData); }
    static uint64_t Serial(const Shape& shape) { return shape.mSerial; }
    static FilterShader Shader(const Scene& scene) { return scene.mShader; }
    // Hands out a kinematic target once. Clearing the flag here means that one setKinematicTarget
    // call moves the body for one step, after which it rests in place until a new target is set.
    static bool TakeTarget(RigidActor& actor, Pose& target)
    {
        if (!actor.mHasTarget)
            return false;
        actor.mHasTarget = false;
        target = actor.mTarget;
        return true;
    }
    static Shape* NewShape(RigidActor& actor, uint64_t serial);
    static RigidActor* NewActor(bool dynamic, const Pose& pose, uint64_t serial);
    // The mesh takes ownership of the data, and TriangleMesh::release deletes it.
    static TriangleMesh* NewTriangleMesh(BulletMesh* data)
    {
        auto* mesh = new (KitAllocate(sizeof(TriangleMesh))) TriangleMesh();
        mesh->mData = data;
        return mesh;
    }
    static ConvexMesh* NewConvexMesh(BulletMesh* data)
    {
        auto* mesh = new (KitAllocate(sizeof(ConvexMesh))) ConvexMesh();
        mesh->mData = data;
        return mesh;
    }
    static Scene* NewScene(CpuDispatcher* dispatcher) { return new (KitAllocate(sizeof(Scene))) Scene(dispatcher); }
    static void SetScene(RigidActor& actor, Scene* scene) { actor.mScene = scene; }
    static void SetSceneRecord(Scene& scene, BulletScene* record, const SceneDesc& desc)
    {
        scene.mBullet = record;
        scene.mShader = desc.filterShader;
        scene.mGravity = desc.gravity;
        scene.mFlags = desc.flags;
        scene.mBounceThreshold = desc.bounceThresholdVelocity;
    }
};

namespace
{
// Actors and shapes draw from this one counter, so shape serials are unique but have gaps. The
// increment is not atomic, so objects must not be created from several threads at once. Zero is
// never handed out.
uint64_t gNextSerial = 1;

// The same pair gives the same key in either order: serials 7 and 3 both ways give 3 in the upper
// half and 7 in the lower. Each serial has 32 bits of room, and the code that erases decisions by
// serial takes the key apart in the same way.
uint64_t PairKey(const Shape& a, const Shape& b)
{
    const uint64_t sa = KitAccess::Serial(a), sb = KitAccess::Serial(b);
    return sa < sb ? (sa << 32) | sb : (sb << 32) | sa;
}

bool IsSimulatedDynamic(const RigidActor& actor)
{
    return actor.isDynamic() && (actor.getRigidBodyFlags() & kKinematic) == 0;
}

// Returns null for a geometry that cannot be built, and the callers turn that into an error
// report. The caller owns the result. For a triangle mesh the record also receives the mesh
// interface, which has to live as long as the shape.
btCollisionShape* MakeBulletShape(const Geometry& g, BulletShape& record)
{
    switch (g.type)
    {
    case GeometryType::kBox:
        return new btBoxShape(ToBt(g.halfExtents));
    case GeometryType::kSphere:
        return new btSphereShape(g.radius);
    case GeometryType::kCapsule:
        // The capsule lies along x. Bullet wants the full distance between the centres of the
        // caps: a half height of 0.5 gives 1.0, and with radius 0.25 the capsule is 1.5 long in
        // total.
        return new btCapsuleShapeX(g.radius, 2.0f * g.halfHeight);
    case GeometryType::kConvexMesh:
    {
        if (g.convexMesh == nullptr)
            return nullptr;
        const BulletMesh& mesh = KitAccess::Of(*g.convexMesh);
        // Bullet copies the points into the hull shape, unlike the triangle arrays below.
        auto* hull = new btConvexHullShape(&mesh.vertices[0].x, int(mesh.vertices.size()), sizeof(Vec3));
        hull->setLocalScaling(ToBt(g.scale));
        return hull;
    }
    case GeometryType::kTriangleMesh:
    {
        if (g.triangleMesh == nullptr)
            return nullptr;
        BulletMesh& mesh = KitAccess::Of(*g.triangleMesh);
        // This also covers the vertex access below: ReadCooked accepts only indices under the
        // vertex count, so a mesh with triangles has at least one vertex.
        if (mesh.triangles.empty())
            return nullptr;
        // Bullet stores the scaling in the mesh interface, so each shape gets an interface of its
        // own over the shared arrays. Two shapes can then use one mesh at different scales.
        record.meshInterface = new btTriangleIndexVertexArray(
            int(mesh.triangles.size() / 3), reinterpret_cast<int*>(mesh.triangles.data()), 3 * sizeof(uint32_t),
            int(mesh.vertices.size()), &mesh.vertices[0].x, sizeof(Vec3));
        auto* shape = new btBvhTriangleMeshShape(record.meshInterface, true);
        shape->setLocalScaling(ToBt(g.scale));
        return shape;
    }
    case GeometryType::kHeightField:
        return nullptr;
    }
    return nullptr;
}

void FreeBulletShape(BulletShape& record)
{
    // The shape refers to the mesh interface, so it goes first.
    delete record.shape;
    delete record.meshInterface;
    record.shape = nullptr;
    record.meshInterface = nullptr;
}

BulletScene* SceneOf(const RigidActor& actor)
{
    return actor.getScene() != nullptr ? &KitAccess::Of(*actor.getScene()) : nullptr;
}

// Queues the actor so that PrepareStep takes it out of the Bullet world and adds it again, which
// makes Bullet drop its pairs and ask the filter anew. Does nothing for an actor outside a scene.
void MarkRefilter(RigidActor& actor)
{
    if (BulletScene* scene = SceneOf(actor))
    {
        if (std::find(scene->refilter.begin(), scene->refilter.end(), &actor) == scene->refilter.end())
            scene->refilter.push_back(&actor);
    }
}

// Pair decisions and touches of a shape that leaves: trigger touches end as
// "lost" with the removed flag; contacts of a removed shape are not reported.
void ForgetShapeInScene(BulletScene& scene, Shape& shape)
{
    const uint64_t serial = KitAccess::Serial(shape);
    // The serial can sit in either half of the key, depending on whether the other shape is older
    // or younger.
    scene.decisions.eraseIf([serial](uint64_t key) { return (key >> 32) == serial || (key & 0xFFFFFFFFu) == serial; });
    auto last = std::remove_if(scene.previous.begin(), scene.previous.end(),
                               [&](const Touch& touch)
                               {
                                   if (touch.shapes[0] != &shape && touch.shapes[1] != &shape)
                                       return false;
                                   if (touch.trigger)
                                   {
                                       const bool firstIsTrigger = touch.shapes[0]->isTrigger();
                                       TriggerPair pair{firstIsTrigger ? touch.shapes[0] : touch.shapes[1],
                                                        firstIsTrigger ? touch.shapes[1] : touch.shapes[0],
                                                        kPairNotifyTouchLost, 0};
                                       pair.flags = pair.triggerShape == &shape ? kRemovedShape0 : kRemovedShape1;
                                       scene.removedTriggers.push_back(pair);
                                   }
                                   return true;
                               });
    scene.previous.erase(last, scene.previous.end());
}

// Brings the Bullet body in line with the actor's mass, inertia and kinematic flag. The actor
// keeps its own mass while it is kinematic, and that mass is what the body gets back when the flag
// is cleared.
void UpdateBodyMassProperties(RigidActor& actor)
{
    BulletActor& record = KitAccess::Of(actor);
    if (!actor.isDynamic())
        return;
    if (actor.getRigidBodyFlags() & kKinematic)
    {
        // Bullet marks a body of zero mass as static, so the static flag is taken off again below
        // and replaced by the kinematic one. Setting a positive mass in the other branch clears
        // the static flag by itself.
        record.body->setMassProps(0, btVector3(0, 0, 0));
        record.body->setCollisionFlags((record.body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                       btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    else
    {
        record.body->setMassProps(actor.getMass(), ToBt(actor.getMassSpaceInertiaTensor()));
        record.body->setCollisionFlags(record.body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    record.body->updateInertiaTensor();
}

void AddToWorld(BulletScene& scene, RigidActor& actor);

// A body of one solid shape sitting at its centre of mass collides through that
// shape itself: a pair of compounds costs a child pair cache per touching pair,
// made and freed as pairs come and go, and a slower narrow phase. The compound
// stays the record of the children either way.
void SelectCollisionShape(RigidActor& actor)
{
    BulletActor& record = KitAccess::Of(actor);
    btCollisionShape* wanted = record.compound;
    if (record.compound->getNumChildShapes() == 1)
    {
        const btTransform& child = record.compound->getChildTransform(0);
        // The child pose is relative to the centre of mass, so this holds for a shape whose local
        // pose equals the centre of mass pose, not only for one at the actor's origin. The
        // comparison is exact: a tiny offset keeps the compound in use.
        if (child.getOrigin().isZero() && child.getBasis() == btMatrix3x3::getIdentity())
            wanted = record.compound->getChildShape(0);
    }
    if (record.body->getCollisionShape() == wanted)
        return;
    // Pairs cache an algorithm per shape kind: the body leaves the world while
    // its shape kind changes.
    BulletScene* scene = record.bodyInWorld ? SceneOf(actor) : nullptr;
    if (scene != nullptr)
    {
        scene->world->removeRigidBody(record.body);
        // AddToWorld skips a body whose flag is still set, so the flag has to follow the removal.
        record.bodyInWorld = false;
    }
    record.body->setCollisionShape(wanted);
    if (scene != nullptr)
        AddToWorld(*scene, actor);
}

// Bullet keeps the body at its centre of mass: the compound's children sit
// relative to it.
void RebuildCompound(RigidActor& actor)
{
    BulletActor& record = KitAccess::Of(actor);
    // Children are taken from the end, since Bullet fills the gap of a removed child with the last
    // one and only removal from the end moves nothing.
    while (record.compound->getNumChildShapes() > 0)
        record.compound->removeChildShapeByIndex(record.compound->getNumChildShapes() - 1);
    // With the centre of mass at (0,1,0), a shape at local (0,3,0) becomes a child at (0,2,0).
    // RigidActor::getGlobalPose undoes the same offset.
    const btTransform toMass = ToBt(actor.getCMassLocalPose()).inverse();
    for (Shape* shape : record.shapes)
    {
        BulletShape& bullet = KitAccess::Of(*shape);
        bullet.childIndex = -1;
        // Shapes used only for queries also go into the compound, because rays and box overlaps
        // find solid shapes through its children. SimulationShapesOf later leaves them out of the
        // filter decisions.
        const bool takesPart = (shape->getFlags() & (kSimulationShape | kSceneQueryShape)) != 0;
        if (shape->isTrigger() || bullet.shape == nullptr || !takesPart)
            continue;
        // Taken before the child is added, so the count is the index the new child will get.
        bullet.childIndex = record.compound->getNumChildShapes();
        record.compound->addChildShape(toMass * ToBt(shape->getLocalPose()), bullet.shape);
    }
    // Has to follow the loop, since the choice between the compound and its lone child depends on
    // the final children.
    SelectCollisionShape(actor);
    // The body's friction and bounce are those of its first solid shape.
    for (Shape* shape : record.shapes)
    {
        if (!shape->isTrigger() && shape->getMaterial() != nullptr)
        {
            record.body->setFriction(shape->getMaterial()->dynamicFriction);
            record.body->setRestitution(shape->getMaterial()->restitution);
            break;
        }
    }
}

// Triggers are separate Bullet objects and do not move with the body. Their pose comes from the
// actor's pose and the shape's local pose, without the centre of mass offset that the compound's
// children carry.
void PlaceTriggerObjects(RigidActor& actor)
{
    BulletActor& record = KitAccess::Of(actor);
    const btTransform pose = ToBt(actor.getGlobalPose());
    for (Shape* shape : record.shapes)
    {
        BulletShape& bullet = KitAccess::Of(*shape);
        if (bullet.triggerObject != nullptr)
            bullet.triggerObject->setWorldTransform(pose * ToBt(shape->getLocalPose()));
    }
}

// Can be called repeatedly: the body is guarded by bodyInWorld and a trigger by its broadphase
// handle, so what is already in the world is not added twice.
void AddToWorld(BulletScene& scene, RigidActor& actor)
{
    BulletActor& record = KitAccess::Of(actor);
    // A body joins the Bullet world only with solid shapes (an empty compound has
    // no bounds); its triggers join as objects of their own.
    if (record.compound->getNumChildShapes() > 0 && !record.bodyInWorld)
    {
        if (actor.isDynamic() && (actor.getActorFlags() & kDisableGravity) == 0)
            record.body->setGravity(ToBt(scene.owner->getGravity()));
        scene.world->addRigidBody(record.body);
        // Adding a body may make Bullet give it the world's gravity, so the zero has to be written
        // after the add and not before.
        if (actor.isDynamic() && (actor.getActorFlags() & kDisableGravity) != 0)
            record.body->setGravity(btVector3(0, 0, 0));
        record.bodyInWorld = true;
    }
    // Comes before the triggers are added, so that Bullet computes their first bounds from the
    // current pose.
    PlaceTriggerObjects(actor);
    for (Shape* shape : record.shapes)
    {
        BulletShape& bullet = KitAccess::Of(*shape);
        if (bullet.triggerObject != nullptr && bullet.triggerObject->getBroadphaseHandle() == nullptr)
            scene.world->addCollisionObject(bullet.triggerObject);
    }
}

void RemoveFromWorld(BulletScene& scene, RigidActor& actor)
{
    BulletActor& record = KitAccess::Of(actor);
    if (record.bodyInWorld)
    {
        scene.world->removeRigidBody(record.body);
        record.bodyInWorld = false;
    }
    for (Shape* shape : record.shapes)
    {
        BulletShape& bullet = KitAccess::Of(*shape);
        if (bullet.triggerObject != nullptr && bullet.triggerObject->getBroadphaseHandle() != nullptr)
            scene.world->removeCollisionObject(bullet.triggerObject);
    }
}

// Shapes changed: the compound is rebuilt and, in a scene, the actor re-enters
// the Bullet world at once, so queries see the change and pairs are found anew.
void ShapesChanged(RigidActor& actor)
{
    // The removal comes first so that the body is out of the world while its compound and mass
    // change, and so that RebuildCompound does not take it out and put it back a second time.
    BulletScene* scene = SceneOf(actor);
    if (scene != nullptr)
        RemoveFromWorld(*scene, actor);
    RebuildCompound(actor);
    UpdateBodyMassProperties(actor);
    if (scene != nullptr)
        AddToWorld(*scene, actor);
}

// Maps what Bullet reports back to a kit shape. A trigger object stands for its one shape and
// ignores the index; for a body the index is looked up among the compound's children. Null means
// the object or index has no shape, and callers skip the hit.
Shape* ShapeOfObject(const btCollisionObject* object, int32_t childIndex)
{
    const auto* entry = static_cast<const ObjectEntry*>(object->getUserPointer());
    if (entry == nullptr)
        return nullptr;
    if (entry->triggerShape != nullptr)
        return entry->triggerShape;
    const BulletActor& record = KitAccess::Of(*entry->actor);
    // A body that collides through its lone shape gives no child index, so -1 is taken as child 0.
    // With several children a missing index is ambiguous and leads to null.
    if (childIndex < 0 && record.compound->getNumChildShapes() == 1)
        childIndex = 0;
    for (Shape* shape : record.shapes)
    {
        if (KitAccess::Of(*shape).childIndex == childIndex && childIndex >= 0)
            return shape;
    }
    return nullptr;
}

uint32_t AttributesOf(const Shape& shape)
{
    return shape.isTrigger() ? kFilterObjectTrigger : 0;
}


// The shader decides each new pair of shapes once; the decision stays until one
// of the shapes changes its filter data or leaves.
PairDecision Decide(BulletScene& scene, Shape& a, Shape& b)
{
    // The key ignores order, but the shader sees the shapes in the order of the first call. The
    // shader's answer should therefore not depend on which shape comes first.
    const uint64_t key = PairKey(a, b);
    if (const PairDecision* found = scene.decisions.find(key))
        return *found;
    PairDecision decision;
    if (FilterShader shader = KitAccess::Shader(*scene.owner))
        decision.filterFlags = shader(AttributesOf(a), a.getSimulationFilterData(), AttributesOf(b),
                                      b.getSimulationFilterData(), decision.pairFlags);
    else
        decision.pairFlags = a.isTrigger() || b.isTrigger()
                                 ? kPairNotifyTouchFound | kPairNotifyTouchLost
                                 : kPairSolveContact | kPairDetectDiscreteContact;
    // Returned by value, because a reference into the table would dangle as soon as a later insert
    // makes it grow.
    return scene.decisions.insert(key, decision);
}

// Kill and suppress are treated alike: the pair makes no touch and raises no event, and a kill is
// not remembered any differently.
bool Suppressed(const PairDecision& decision)
{
    return (decision.filterFlags & (kFilterKill | kFilterSuppress)) != 0;
}

// Shapes of one collision object that take part in simulation.
uint32_t SimulationShapesOf(const btCollisionObject* object, Shape** out, uint32_t capacity)
{
    const auto* entry = static_cast<const ObjectEntry*>(object->getUserPointer());
    if (entry == nullptr)
        return 0;
    if (entry->triggerShape != nullptr)
    {
        out[0] = entry->triggerShape;
        return 1;
    }
    uint32_t count = 0;
    for (Shape* shape : KitAccess::Of(*entry->actor).shapes)
    {
        if (count < capacity && !shape->isTrigger() && (shape->getFlags() & kSimulationShape) != 0)
            out[count++] = shape;
    }
    return count;
}
} // namespace

// Bullet asks this when two bounds start to overlap and then keeps the pair while they do. A
// changed decision therefore takes effect only after the actor has left and re-entered the world.
// Although const, the method fills the scene's decision table through Decide.
bool FilterCallback::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const
{
    const auto* object0 = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
    const auto* object1 = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
    const auto* entry0 = static_cast<const ObjectEntry*>(object0->getUserPointer());
    const auto* entry1 = static_cast<const ObjectEntry*>(object1->getUserPointer());
    if (entry0 == nullptr || entry1 == nullptr || entry0->actor == entry1->actor)
        return false;
    // Static and kinematic actors never meet each other.
    if (!IsSimulatedDynamic(*entry0->actor) && !IsSimulatedDynamic(*entry1->actor))
        return false;
    // Up to 16 shapes a side take part in the vote. The pair is kept when one shape pair wants it;
    // the suppressed shape pairs inside it are dropped again in CollectTouches.
    Shape* shapes0[16];
    Shape* shapes1[16];
    const uint32_t count0 = SimulationShapesOf(object0, shapes0, 16);
    const uint32_t count1 = SimulationShapesOf(object1, shapes1, 16);
    bool any = false;
    for (uint32_t i = 0; i < count0; ++i)
    {
        for (uint32_t j = 0; j < count1; ++j)
        {
            if (shapes0[i]->isTrigger() && shapes1[j]->isTrigger())
                continue;
            // The loop goes on after the first accepted pair, so that the decisions of the
            // remaining pairs are already in the table when their contacts are collected.
            if (!Suppressed(Decide(*scene, *shapes0[i], *shapes1[j])))
                any = true;
        }
    }
    return any;
}

// ---- Tasks -----------------------------------------------------------------------

void Task::addReference()
{
    __atomic_add_fetch(&mRefCount, 1, __ATOMIC_ACQ_REL);
}
void Task::removeReference()
{
    // Whoever drops the last reference submits the task. The atomic decrement lets exactly one
    // thread see zero, so a task is not submitted twice. A task that was never given a manager is
    // not started here.
    if (__atomic_sub_fetch(&mRefCount, 1, __ATOMIC_ACQ_REL) == 0 && mTaskManager != nullptr)
        mTaskManager->submit(*this);
}
int32_t Task::getReference() const
{
    return __atomic_load_n(&mRefCount, __ATOMIC_ACQUIRE);
}
// Like removeReference, but the thread that drops the last reference runs the task itself, without
// the task manager or its dispatcher.
void Task::removeReferenceAndRunWhenReady()
{
    if (__atomic_sub_fetch(&mRefCount, 1, __ATOMIC_ACQ_REL) != 0)
        return;
    run();
    release();
}

void Task::release()
{
    if (mContinuation != nullptr)
        mContinuation->removeReference();
}
// Holds a reference on the continuation, which release drops, so the continuation cannot start
// before this task has finished. The task's own count is left alone; simulate sets it separately.
void Task::setContinuation(TaskManager* manager, Task* continuation)
{
    mTaskManager = manager;
    mContinuation = continuation;
    if (continuation != nullptr)
        continuation->addReference();
}
void Task::setReferenceCount(int32_t count)
{
    __atomic_store_n(&mRefCount, count, __ATOMIC_RELEASE);
}

// A dispatcher has to call run and then release on the task, as is done here when there is none.
// Without a dispatcher the work happens inside the call, so simulate returns with its step already
// finished.
void TaskManager::submit(Task& task)
{
    if (mDispatcher != nullptr)
    {
        mDispatcher->submitTask(task);
        return;
    }
    task.run();
    task.release();
}

void StepTask::run()
{
    // With zero substeps Bullet advances by exactly the given time in one step, without collecting
    // leftover time or interpolating poses. An elapsed time of zero advances nothing.
    scene->world->stepSimulation(scene->stepTime, 0, scene->stepTime);
    // Cloths come after the bodies, one by one on the same thread, with their own solver in
    // Cloth::step.
    for (Cloth* cloth : scene->cloths)
        cloth->step(scene->stepTime, scene->owner->getGravity());
}

void StepTask::release()
{
    // The completion is copied out and cleared first, since the scene may not be read any more
    // once stepping is false.
    Task* completion = scene->completion;
    scene->completion = nullptr;
    // Once the step reads as done the main thread may start the next one or
    // release the scene, this task with it: nothing of either is touched after.
    scene->stepping.store(false, std::memory_order_release);
    // The completion is light: it runs here when this was its last reference,
    // rather than as a job queued from the worker.
    if (completion != nullptr)
        completion->removeReferenceAndRunWhenReady();
}

// ---- Foundation and physics ------------------------------------------------------

void Foundation::report(int32_t code, const char* message, const char* file, int line)
{
    if ((uint32_t(code) & mErrorMask) != 0 && mErrors != nullptr)
        mErrors->reportError(code, message, file, line);
}

void Foundation::release()
{
    // The allocator is saved because it is a member of the object destroyed below, and its memory
    // goes back to that same allocator. From here on KitFree has no foundation to go through, so
    // other kit and Bullet objects must already be gone.
    AllocatorCallback* allocator = mAllocator;
    gFoundation = nullptr;
    this->~Foundation();
    allocator->deallocate(this);
}

// Returns null for another version, while a foundation already exists, while creation is set to
// fail, or when the allocator has no memory.
Foundation* CreateFoundation(uint32_t version, AllocatorCallback& allocator, ErrorCallback& errors)
{
    if (version != kVersion || gFoundation != nullptr || gFoundationCreationFails)
        return nullptr;
    // Asks the allocator directly, since KitAllocate works only once gFoundation is set.
    void* memory = allocator.allocate(sizeof(Foundation), "Foundation", __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    gFoundation = new (memory) Foundation();
    gFoundation->mAllocator = &allocator;
    gFoundation->mErrors = &errors;
    // The hooks are global to Bullet and need gFoundation, so they follow its assignment. They
    // have to be in place before Bullet allocates, otherwise a block could be freed through a
    // different allocator than the one it came from.
    btAlignedAllocSetCustom(&KitAllocate, &KitFree);
    btAlignedAllocSetCustomAligned(&BulletAllocate, &BulletFree);
    btSetCustomEnterProfileZoneFunc(&EnterNoProfileZone);
    btSetCustomLeaveProfileZoneFunc(&LeaveNoProfileZone);
    return gFoundation;
}

Foundation* GetFoundation()
{
    return gFoundation;
}

void SetFoundationCreationFails(bool fails)
{
    gFoundationCreationFails = fails;
}

namespace
{
// Materials not yet released, created on the first createMaterial and deleted with the remaining
// ones by Physics::release. Shapes keep plain pointers to materials and do not extend their life.
KitVector<Material*>* gMaterials = nullptr;
int32_t gExtensionsOpen = 0;
int32_t gVehicleSDKOpen = 0;
} // namespace

Physics* CreatePhysics(uint32_t version, Foundation& foundation, const TolerancesScale& scale)
{
    if (version != kVersion || &foundation != gFoundation)
        return nullptr;
    Physics* physics = KitNew<Physics>();
    physics->mFoundation = &foundation;
    physics->mScale = scale;
    return physics;
}

void Physics::release()
{
    if (gMaterials != nullptr)
    {
        // Deleted directly, since Material::release would erase from the list being walked.
        for (Material* material : *gMaterials)
            KitDelete(material);
        KitDelete(gMaterials);
        gMaterials = nullptr;
    }
    KitDelete(this);
}

bool InitExtensions(Physics&)
{
    ++gExtensionsOpen;
    return true;
}
// Opens and closes are counted, and the count stops at zero, so a surplus close does not eat into
// a later open.
void CloseExtensions()
{
    gExtensionsOpen = std::max(0, gExtensionsOpen - 1);
}
bool InitVehicleSDK(Physics&)
{
    ++gVehicleSDKOpen;
    return true;
}
void CloseVehicleSDK()
{
    gVehicleSDKOpen = std::max(0, gVehicleSDKOpen - 1);
}

Material* Physics::createMaterial(float staticFriction, float dynamicFriction, float restitution)
{
    if (gMaterials == nullptr)
        gMaterials = KitNew<KitVector<Material*>>();
    Material* material = KitNew<Material>();
    material->staticFriction = staticFriction;
    material->dynamicFriction = dynamicFriction;
    material->restitution = restitution;
    gMaterials->push_back(material);
    return material;
}

uint32_t Physics::getNbMaterials() const
{
    return gMaterials != nullptr ? uint32_t(gMaterials->size()) : 0;
}

Material* Physics::getMaterial(uint32_t index) const
{
    return index < getNbMaterials() ? (*gMaterials)[index] : nullptr;
}

void Material::release()
{
    // Leaves the list before it is deleted, so Physics::release does not free it a second time.
    if (gMaterials != nullptr)
        gMaterials->erase(std::remove(gMaterials->begin(), gMaterials->end(), this), gMaterials->end());
    KitDelete(this);
}

// ---- Actors ----------------------------------------------------------------------

RigidActor* KitAccess::NewActor(bool dynamic, const Pose& pose, uint64_t serial)
{
    RigidActor* actor = new (KitAllocate(sizeof(RigidActor))) RigidActor();
    auto* record = KitNew<BulletActor>();
    record->compound = new btCompoundShape(true);
    // Bullet treats mass zero as static, so a dynamic body starts with mass 1 and unit inertia
    // until setMass or setMassSpaceInertiaTensor is called.
    btRigidBody::btRigidBodyConstructionInfo info(dynamic ? 1.0f : 0.0f, nullptr, record->compound,
                                                  dynamic ? btVector3(1, 1, 1) : btVector3(0, 0, 0));
    record->body = new btRigidBody(info);
    record->body->setWorldTransform(ToBt(pose));
    record->body->setDamping(0.0f, 0.05f);
    record->entry.actor = actor;
    record->body->setUserPointer(&record->entry);
    actor->mDynamic = dynamic;
    actor->mPose = pose;
    actor->mSerial = serial;
    actor->mBullet = record;
    // Turns the actor's initial threshold into Bullet's speeds. It reads the record, so it must
    // follow the assignment of mBullet.
    if (dynamic)
        actor->setSleepThreshold(actor->mSleepThreshold);
    return actor;
}

RigidActor* Physics::createRigidStatic(const Pose& pose)
{
    return KitAccess::NewActor(false, pose, gNextSerial++);
}

RigidActor* Physics::createRigidDynamic(const Pose& pose)
{
    return KitAccess::NewActor(true, pose, gNextSerial++);
}

// The body sits at the centre of mass, so body pose = actor pose * centre of mass pose, and this
// takes the offset off again. With the centre at (0,1,0), an unrotated body at (5,1,0) means an
// actor at (5,0,0).
Pose RigidActor::getGlobalPose() const
{
    const BulletActor& record = KitAccess::Of(*this);
    return FromBt(record.body->getWorldTransform() * ToBt(mCMassLocal).inverse());
}

void RigidActor::setGlobalPose(const Pose& pose, bool autowake)
{
    BulletActor& record = KitAccess::Of(*this);
    mPose = pose;
    const btTransform bodyPose = ToBt(pose) * ToBt(mCMassLocal);
    record.body->setWorldTransform(bodyPose);
    // Bullet derives a kinematic body's velocity from the difference between the two transforms.
    // Setting both makes this a teleport with no velocity, whereas PrepareStep sets only the world
    // transform to give a moving kinematic body its speed.
    record.body->setInterpolationWorldTransform(bodyPose);
    if (BulletScene* scene = SceneOf(*this))
    {
        PlaceTriggerObjects(*this);
        // Refreshes the bounds at once, so queries made before the next step already find the body
        // at its new place.
        if (record.bodyInWorld)
            scene->world->updateSingleAabb(record.body);
    }
    if (autowake && IsSimulatedDynamic(*this))
        wakeUp();
}

uint32_t RigidActor::getNbShapes() const
{
    return uint32_t(KitAccess::Of(*this).shapes.size());
}

uint32_t RigidActor::getShapes(Shape** buffer, uint32_t capacity, uint32_t start) const
{
    const auto& shapes = KitAccess::Of(*this).shapes;
    uint32_t count = 0;
    for (uint32_t i = start; i < shapes.size() && count < capacity; ++i)
        buffer[count++] = shapes[i];
    return count;
}

Shape* KitAccess::NewShape(RigidActor& actor, uint64_t serial)
{
    Shape* shape = new (KitAllocate(sizeof(Shape))) Shape();
    shape->mActor = &actor;
    shape->mSerial = serial;
    auto* bullet = KitNew<BulletShape>();
    shape->mBullet = bullet;
    return shape;
}

Shape* RigidActor::createShape(const Geometry& geometry, Material& material, uint32_t flags)
{
    Shape* shape = KitAccess::NewShape(*this, gNextSerial++);
    BulletShape& bullet = KitAccess::Of(*shape);
    bullet.shape = MakeBulletShape(geometry, bullet);
    // Nothing has been attached to the actor yet, so freeing the record and the shape is enough
    // and the actor is unchanged.
    if (bullet.shape == nullptr)
    {
        KitDelete(&bullet);
        KitDelete(shape);
        Report(kInvalidParameter, "createShape: geometry not supported or invalid", __LINE__);
        return nullptr;
    }
    shape->mGeometry = geometry;
    shape->mMaterial = &material;
    shape->mFlags = flags;
    // The shape must be in the list before setFlags runs, because RebuildCompound walks that list.
    // The flags are equal by then, but the child index is still -1, which makes setFlags rebuild
    // the actor anyway.
    KitAccess::Of(*this).shapes.push_back(shape);
    shape->setFlags(flags);
    return shape;
}

namespace
{
// The order matters. The shape leaves the world and the touch list while it can still be read,
// then the compound is rebuilt without it so that the body no longer refers to its Bullet shape,
// and only after that are the Bullet objects freed.
void DestroyShape(RigidActor& actor, Shape& shape)
{
    BulletActor& record = KitAccess::Of(actor);
    BulletShape& bullet = KitAccess::Of(shape);
    BulletScene* scene = SceneOf(actor);
    if (scene != nullptr)
    {
        RemoveFromWorld(*scene, actor);
        ForgetShapeInScene(*scene, shape);
    }
    record.shapes.erase(std::find(record.shapes.begin(), record.shapes.end(), &shape));
    RebuildCompound(actor);
    UpdateBodyMassProperties(actor);
    if (scene != nullptr)
        AddToWorld(*scene, actor);
    delete bullet.triggerObject;
    FreeBulletShape(bullet);
    KitDelete(&bullet);
    KitDelete(&shape);
}
} // namespace

void RigidActor::detachShape(Shape& shape, bool /*wakeOnLostTouch*/)
{
    DestroyShape(*this, shape);
    if (IsSimulatedDynamic(*this))
        wakeUp();
}

void RigidActor::setActorFlag(ActorFlag flag, bool value)
{
    mActorFlags = value ? (mActorFlags | flag) : (mActorFlags & ~uint32_t(flag));
    // Other flags are only stored here. The gravity flag has to reach Bullet, and only for dynamic
    // actors.
    if (flag != kDisableGravity || !mDynamic)
        return;
    btRigidBody* body = KitAccess::Of(*this).body;
    if (value)
    {
        // The flag keeps Bullet from writing the world's gravity over the zero when the world's
        // gravity changes or the body is added again.
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(btVector3(0, 0, 0));
    }
    else
    {
        body->setFlags(body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body->setGravity(mScene != nullptr ? ToBt(mScene->getGravity()) : btVector3(0, 0, 0));
    }
}

void RigidActor::release()
{
    // Leaving the scene first lets the shapes below go without the actor being taken out of and
    // put back into the world for each one.
    if (mScene != nullptr)
        mScene->removeActor(*this, false);
    BulletActor& record = KitAccess::Of(*this);
    while (!record.shapes.empty())
        DestroyShape(*this, *record.shapes.back());
    // The body refers to the compound as its collision shape, so it goes first.
    delete record.body;
    delete record.compound;
    KitDelete(&record);
    KitDelete(this);
}

void RigidActor::setRigidBodyFlag(RigidBodyFlag flag, bool value)
{
    if (!mDynamic)
        return;
    const uint32_t before = mBodyFlags;
    mBodyFlags = value ? (mBodyFlags | flag) : (mBodyFlags & ~uint32_t(flag));
    BulletActor& record = KitAccess::Of(*this);
    if (flag == kEnableCCD)
    {
        // A motion threshold of zero turns Bullet's continuous detection off. When it is on, a
        // body moving more than 0.05 in a step is swept with a sphere of radius 0.04.
        const float radius = value ? 0.05f : 0.0f;
        record.body->setCcdMotionThreshold(radius);
        record.body->setCcdSweptSphereRadius(radius * 0.8f);
        return;
    }
    if (before == mBodyFlags)
        return;
    BulletScene* scene = SceneOf(*this);
    const bool wasInWorld = record.bodyInWorld;
    // Bullet sorts bodies into static, kinematic and dynamic as they are added, so the body leaves
    // while its kind changes. MarkRefilter below queues the return, which happens when the next
    // step is prepared.
    if (scene != nullptr)
        RemoveFromWorld(*scene, *this);
    UpdateBodyMassProperties(*this);
    if (value)
    {
        // A target left from an earlier kinematic phase must not move the body now.
        mHasTarget = false;
        // A kinematic body has to stay awake, or Bullet would stop following its motion.
        record.body->setActivationState(DISABLE_DEACTIVATION);
    }
    else
    {
        // The forced call is needed: Bullet's ordinary setActivationState does not leave
        // DISABLE_DEACTIVATION.
        record.body->forceActivationState(ACTIVE_TAG);
        record.body->setDeactivationTime(0);
    }
    if (scene != nullptr && wasInWorld)
        MarkRefilter(*this);
}

// Only stores the target, and a second call before the step replaces the first. PrepareStep
// applies it and clears it, after which getKinematicTarget returns false.
void RigidActor::setKinematicTarget(const Pose& target)
{
    if ((mBodyFlags & kKinematic) == 0 || mScene == nullptr)
    {
        Report(kInvalidOperation, "setKinematicTarget: the actor is not kinematic or not in a scene", __LINE__);
        return;
    }
    mHasTarget = true;
    mTarget = target;
}

bool RigidActor::getKinematicTarget(Pose& target) const
{
    if (!mHasTarget)
        return false;
    target = mTarget;
    return true;
}

void RigidActor::setMass(float mass)
{
    mMass = mass;
    // Goes through the shared helper so that a kinematic body keeps zero mass in Bullet while the
    // new value is remembered for later.
    UpdateBodyMassProperties(*this);
}

void RigidActor::setMassSpaceInertiaTensor(const Vec3& inertia)
{
    mInertia = inertia;
    UpdateBodyMassProperties(*this);
}

void RigidActor::setCMassLocalPose(const Pose& pose)
{
    // Read before mCMassLocal changes, because getGlobalPose uses it. The actor then stays where
    // it is and only the body moves: for an unrotated actor at (5,0,0), a new centre at (0,1,0)
    // puts the body at (5,1,0) and shifts its children down by 1.
    const Pose actorPose = getGlobalPose();
    mCMassLocal = pose;
    RebuildCompound(*this);
    BulletActor& record = KitAccess::Of(*this);
    const btTransform bodyPose = ToBt(actorPose) * ToBt(mCMassLocal);
    record.body->setWorldTransform(bodyPose);
    record.body->setInterpolationWorldTransform(bodyPose);
    if (BulletScene* scene = SceneOf(*this); scene != nullptr && record.bodyInWorld)
        scene->world->updateSingleAabb(record.body);
}

void RigidActor::setLinearDamping(float damping)
{
    mLinearDamping = damping;
    // Bullet sets both dampings in one call and takes a fraction of at most 1, so the other value
    // is passed again and both are capped. The uncapped value stays in the member.
    KitAccess::Of(*this).body->setDamping(std::min(damping, 1.0f), std::min(mAngularDamping, 1.0f));
}

void RigidActor::setAngularDamping(float damping)
{
    mAngularDamping = damping;
    KitAccess::Of(*this).body->setDamping(std::min(mLinearDamping, 1.0f), std::min(damping, 1.0f));
}

// The threshold is a kinetic energy per unit mass; Bullet wants speeds.
void RigidActor::setSleepThreshold(float threshold)
{
    mSleepThreshold = threshold;
    // From energy per mass e = v * v / 2 follows v = sqrt(2 * e): a threshold of 0.005 gives a
    // speed of 0.1. The same number serves as linear and angular limit, and a negative threshold
    // counts as zero.
    const float speed = std::sqrt(std::max(0.0f, 2.0f * threshold));
    KitAccess::Of(*this).body->setSleepingThresholds(speed, speed);
}

void RigidActor::setSolverIterationCounts(uint32_t position, uint32_t velocity)
{
    mPositionIterations = std::clamp(position, 1u, 255u);
    mVelocityIterations = std::clamp(velocity, 1u, 255u);
}

void RigidActor::getSolverIterationCounts(uint32_t& position, uint32_t& velocity) const
{
    position = mPositionIterations;
    velocity = mVelocityIterations;
}

bool RigidActor::isSleeping() const
{
    // Static actors have no sleep state of their own and count as asleep.
    if (!mDynamic)
        return true;
    const int state = KitAccess::Of(*this).body->getActivationState();
    return state == ISLAND_SLEEPING || state == DISABLE_SIMULATION;
}

void RigidActor::wakeUp()
{
    if (mDynamic)
        KitAccess::Of(*this).body->activate(true);
}

void RigidActor::putToSleep()
{
    if (mDynamic && (mBodyFlags & kKinematic) == 0)
    {
        btRigidBody* body = KitAccess::Of(*this).body;
        // The velocities are cleared so that the body does not carry on with its old motion when
        // something wakes it.
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        body->setActivationState(ISLAND_SLEEPING);
    }
}

Vec3 RigidActor::getLinearVelocity() const
{
    return mDynamic ? FromBt(KitAccess::Of(*this).body->getLinearVelocity()) : Vec3{};
}

Vec3 RigidActor::getAngularVelocity() const
{
    return mDynamic ? FromBt(KitAccess::Of(*this).body->getAngularVelocity()) : Vec3{};
}

void RigidActor::setLinearVelocity(const Vec3& velocity, bool autowake)
{
    if (!mDynamic)
        return;
    KitAccess::Of(*this).body->setLinearVelocity(ToBt(velocity));
    if (autowake)
        wakeUp();
}

void RigidActor::setAngularVelocity(const Vec3& velocity, bool autowake)
{
    if (!mDynamic)
        return;
    KitAccess::Of(*this).body->setAngularVelocity(ToBt(velocity));
    if (autowake)
        wakeUp();
}

// The modes differ in how mass enters. An impulse changes the velocity at once by impulse / mass,
// a velocity change ignores mass, and force and acceleration build up until the step. For
// acceleration the mass is multiplied in so that it cancels: 3 on a mass of 2 becomes a force of
// 6. The push acts at the centre of mass and causes no spin.
void RigidActor::addForce(const Vec3& force, ForceMode mode, bool autowake)
{
    if (!IsSimulatedDynamic(*this))
        return;
    btRigidBody* body = KitAccess::Of(*this).body;
    const btVector3 value = ToBt(force);
    switch (mode)
    {
    case kImpulse:
        body->applyCentralImpulse(value);
        break;
    case kVelocityChange:
        body->setLinearVelocity(body->getLinearVelocity() + value);
        break;
    case kAcceleration:
        body->applyCentralForce(value * mMass);
        break;
    default:
        body->applyCentralForce(value);
        break;
    }
    if (autowake)
        wakeUp();
}

namespace
{
// Mass properties of one solid shape about its own centre.
float VolumeOf(const Geometry& g, btVector3& inertiaPerMass)
{
    switch (g.type)
    {
    case GeometryType::kBox:
    {
        const btVector3 size = 2.0f * ToBt(g.halfExtents);
        const btVector3 s2 = size * size;
        inertiaPerMass = btVector3(s2.y() + s2.z(), s2.x() + s2.z(), s2.x() + s2.y()) / 12.0f;
        return float(size.x() * size.y() * size.z());
    }
    case GeometryType::kSphere:
        inertiaPerMass = btVector3(1, 1, 1) * (0.4f * g.radius * g.radius);
        return 4.18879f * g.radius * g.radius * g.radius;
    case GeometryType::kCapsule:
    {
        const float r = g.radius, h = 2.0f * g.halfHeight;
        // An approximation: the sphere formula about the long axis and a solid cylinder of the
        // middle part's length across it. The volume below does count the cylinder and both caps.
        inertiaPerMass = btVector3(0.4f * r * r, (3 * r * r + h * h) / 12.0f, (3 * r * r + h * h) / 12.0f);
        return 3.14159265f * r * r * h + 4.18879f * r * r * r;
    }
    default:
        // Meshes count with unit volume and unit inertia whatever their size, so beside boxes or
        // spheres their share of the mass follows that 1 and not their shape.
        inertiaPerMass = btVector3(1, 1, 1);
        return 1.0f;
    }
}
} // namespace

// Spreads the mass over the simulation shapes by volume in two passes, first the centre, then the
// inertia about it. Two boxes of volume 1 at x = 0 and x = 2 with mass 10 give a centre at x = 1
// and 5 for each box. Returns false, with the actor unchanged, for a static actor, a mass that is
// not positive, or no simulation shape.
bool SetMassAndUpdateInertia(RigidActor& actor, float mass, const Vec3* massLocalPose)
{
    if (!actor.isDynamic() || mass <= 0.0f)
        return false;
    // Every shape counts, however many a compound body carries.
    std::vector<Shape*> shapes(actor.getNbShapes());
    const uint32_t count = shapes.empty() ? 0 : actor.getShapes(shapes.data(), uint32_t(shapes.size()));
    float totalVolume = 0.0f;
    btVector3 centre(0, 0, 0);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (shapes[i]->isTrigger() || (shapes[i]->getFlags() & kSimulationShape) == 0)
            continue;
        btVector3 unused;
        const float volume = VolumeOf(shapes[i]->getGeometry(), unused);
        totalVolume += volume;
        centre += volume * ToBt(shapes[i]->getLocalPose().p);
    }
    if (totalVolume <= 0.0f)
        return false;
    centre /= totalVolume;
    // A given centre replaces the computed one, and the inertia below is then taken about it.
    if (massLocalPose != nullptr)
        centre = ToBt(*massLocalPose);
    btVector3 inertia(0, 0, 0);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (shapes[i]->isTrigger() || (shapes[i]->getFlags() & kSimulationShape) == 0)
            continue;
        btVector3 perMass;
        const float shapeMass = mass * VolumeOf(shapes[i]->getGeometry(), perMass) / totalVolume;
        const btVector3 offset = ToBt(shapes[i]->getLocalPose().p) - centre;
        const btVector3 o2 = offset * offset;
        // Moves each shape's inertia to the common centre by adding mass times squared distance
        // from the axis. In the two box example each box adds 5 * (1/6 + 1) = 5.83 about y, but
        // only 5 * 1/6 = 0.83 about x, the axis they lie on.
        inertia += shapeMass * (perMass + btVector3(o2.y() + o2.z(), o2.x() + o2.z(), o2.x() + o2.y()));
    }
    Pose massPose = actor.getCMassLocalPose();
    massPose.p = FromBt(centre);
    // The inertia was summed along the actor's axes, so the mass frame must not be rotated.
    massPose.q = Quat{};
    actor.setCMassLocalPose(massPose);
    actor.setMassSpaceInertiaTensor(FromBt(inertia));
    actor.setMass(mass);
    return true;
}

// ---- Shapes ----------------------------------------------------------------------

void Shape::setFlags(uint32_t flags)
{
    const uint32_t before = mFlags;
    mFlags = flags;
    BulletShape& bullet = KitAccess::Of(*this);
    const bool trigger = (flags & kTriggerShape) != 0;
    if (trigger && bullet.triggerObject == nullptr)
    {
        bullet.triggerObject = new btCollisionObject();
        bullet.triggerObject->setCollisionShape(bullet.shape);
        // A trigger detects overlaps but pushes nothing. It is static to Bullet and is moved by
        // PlaceTriggerObjects instead of by the simulation.
        bullet.triggerObject->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                                btCollisionObject::CF_STATIC_OBJECT);
        bullet.triggerObject->setActivationState(DISABLE_DEACTIVATION);
        bullet.triggerEntry.actor = mActor;
        bullet.triggerEntry.triggerShape = this;
        bullet.triggerObject->setUserPointer(&bullet.triggerEntry);
    }
    else if (!trigger && bullet.triggerObject != nullptr)
    {
        // Has to leave the world before it is deleted, since the world would otherwise keep a
        // pointer to it.
        if (BulletScene* scene = SceneOf(*mActor); scene != nullptr &&
                                                   bullet.triggerObject->getBroadphaseHandle() != nullptr)
            scene->world->removeCollisionObject(bullet.triggerObject);
        delete bullet.triggerObject;
        bullet.triggerObject = nullptr;
    }
    // Unchanged flags are enough for an early out only when the shape is in the compound. A new
    // shape has child index -1, which is how createShape gets its first build.
    if (before != flags || bullet.childIndex < 0)
    {
        if (BulletScene* scene = SceneOf(*mActor))
            ForgetShapeInScene(*scene, *this);
        ShapesChanged(*mActor);
    }
}

void Shape::setSimulationFilterData(const FilterData& data)
{
    mSimulationFilter = data;
    if (BulletScene* scene = mActor != nullptr ? SceneOf(*mActor) : nullptr)
    {
        const uint64_t serial = mSerial;
        scene->decisions.eraseIf([serial](uint64_t key)
                                 { return (key >> 32) == serial || (key & 0xFFFFFFFFu) == serial; });
        // Bullet asks the filter only when it makes a pair, so erasing the decisions is not
        // enough: the actor has to re-enter the world, which happens at the next simulate.
        MarkRefilter(*mActor);
    }
}

void Shape::setLocalPose(const Pose& pose)
{
    mLocalPose = pose;
    BulletShape& bullet = KitAccess::Of(*this);
    BulletActor& record = KitAccess::Of(*mActor);
    if (bullet.childIndex >= 0)
    {
        record.compound->updateChildTransform(bullet.childIndex,
                                              ToBt(mActor->getCMassLocalPose()).inverse() * ToBt(pose), true);
        // Moving the shape may bring a lone child to the centre of mass or take it away from
        // there, which decides whether the body uses the child or the compound.
        SelectCollisionShape(*mActor);
        if (BulletScene* scene = SceneOf(*mActor); scene != nullptr && record.bodyInWorld)
            scene->world->updateSingleAabb(record.body);
    }
    if (bullet.triggerObject != nullptr)
        PlaceTriggerObjects(*mActor);
}

void Shape::setContactOffset(float offset)
{
    mContactOffset = offset;
}

void Shape::setGeometry(const Geometry& geometry)
{
    BulletShape& bullet = KitAccess::Of(*this);
    // The new Bullet shape is built into a temporary record first, so a failure leaves the old
    // geometry in use. On success its pointers move into the real record; BulletShape has no
    // destructor that would free them.
    BulletShape replacement;
    btCollisionShape* made = MakeBulletShape(geometry, replacement);
    if (made == nullptr)
    {
        Report(kInvalidParameter, "setGeometry: geometry not supported or invalid", __LINE__);
        return;
    }
    BulletScene* scene = SceneOf(*mActor);
    // The world must let go of the old shape before it is freed. The second removal inside
    // ShapesChanged then finds nothing to remove and only the add is left.
    if (scene != nullptr)
        RemoveFromWorld(*scene, *mActor);
    FreeBulletShape(bullet);
    bullet.shape = made;
    bullet.meshInterface = replacement.meshInterface;
    if (bullet.triggerObject != nullptr)
        bullet.triggerObject->setCollisionShape(made);
    mGeometry = geometry;
    ShapesChanged(*mActor);
}

void Shape::setMaterial(Material* material)
{
    mMaterial = material;
    if (!isTrigger() && material != nullptr)
    {
        // Bullet has one friction and one restitution per body, so the values apply to the whole
        // actor. Only the dynamic friction is passed on.
        btRigidBody* body = KitAccess::Of(*mActor).body;
        body->setFriction(material->dynamicFriction);
        body->setRestitution(material->restitution);
    }
}

// ---- Scenes ----------------------------------------------------------------------

namespace
{
// Shape pairs a body meets over a scene's life, for the decision table's room.
constexpr size_t kDecisionsPerBody = 8;
} // namespace

Scene* Physics::createScene(const SceneDesc& desc)
{
    Scene* scene = KitAccess::NewScene(desc.cpuDispatcher);
    auto* record = KitNew<BulletScene>();
    record->owner = scene;
    record->configuration = new btDefaultCollisionConfiguration();
    record->dispatcher = new btCollisionDispatcher(record->configuration);
    record->broadphase = new btDbvtBroadphase();
    record->solver = new KitSolver();
    record->world =
        new btDiscreteDynamicsWorld(record->dispatcher, record->broadphase, record->solver, record->configuration);
    record->filter.scene = record;
    // Installed before any actor is added, so that the first pairs already go through the filter.
    record->world->getPairCache()->setOverlapFilterCallback(&record->filter);
    record->world->getSolverInfo().m_solverMode |= SOLVER_ENABLE_FRICTION_DIRECTION_CACHING;
    record->stepTask.scene = record;
    // Has to come before setGravity, which reaches the Bullet world through the record stored
    // here.
    KitAccess::SetSceneRecord(*scene, record, desc);
    scene->setGravity(desc.gravity);
    return scene;
}

// Actors and cloths are only detached, and their owners still have to release them. The step must
// have finished. The world goes before the solver, broadphase, dispatcher and configuration, which
// it uses.
void Scene::release()
{
    BulletScene& record = KitAccess::Of(*this);
    while (!record.actors.empty())
        removeActor(*record.actors.back(), false);
    while (!record.cloths.empty())
        removeActor(*record.cloths.back());
    delete record.world;
    delete record.solver;
    delete record.broadphase;
    delete record.dispatcher;
    delete record.configuration;
    KitDelete(&record);
    this->~Scene();
    KitFree(this);
}

void Scene::addActor(RigidActor& actor)
{
    if (actor.getScene() != nullptr)
    {
        Report(kInvalidOperation, "addActor: the actor already belongs to a scene", __LINE__);
        return;
    }
    BulletScene& record = KitAccess::Of(*this);
    KitAccess::SetScene(actor, this);
    record.actors.push_back(&actor);
    AddToWorld(record, actor);
    // Room grows by doubling, so that adding actors one by one reserves rarely.
    if (record.actors.size() > record.reservedBodies)
    {
        // The first actor makes room for 64 bodies and the 65th for 130. With 64 bodies the
        // decision table is asked for 512 entries and takes 1024 slots.
        record.reservedBodies = std::max<size_t>(64, record.actors.size() * 2);
        record.solver->reserveForBodies(int(record.reservedBodies));
        record.decisions.reserve(record.reservedBodies * kDecisionsPerBody);
    }
}

void Scene::removeActor(RigidActor& actor, bool /*wakeOnLostTouch*/)
{
    if (actor.getScene() != this)
        return;
    BulletScene& record = KitAccess::Of(*this);
    RemoveFromWorld(record, actor);
    // Runs while the actor still lists its shapes, so touched triggers get their lost event. The
    // refilter entry is erased below, or the next PrepareStep would add the actor again.
    for (Shape* shape : KitAccess::Of(actor).shapes)
        ForgetShapeInScene(record, *shape);
    record.actors.erase(std::find(record.actors.begin(), record.actors.end(), &actor));
    record.refilter.erase(std::remove(record.refilter.begin(), record.refilter.end(), &actor), record.refilter.end());
    KitAccess::SetScene(actor, nullptr);
}

void Scene::setGravity(const Vec3& gravity)
{
    // Kept on both sides: Bullet uses its copy for bodies in the world, and this one serves
    // AddToWorld and the cloth step.
    mGravity = gravity;
    KitAccess::Of(*this).world->setGravity(ToBt(gravity));
}

SimulationStatistics Scene::getSimulationStatistics() const
{
    SimulationStatistics statistics;
    for (RigidActor* actor : KitAccess::Of(*this).actors)
    {
        if (actor->isDynamic())
            ++statistics.nbDynamicBodies;
        else
            ++statistics.nbStaticBodies;
    }
    return statistics;
}

void Scene::resetFiltering(RigidActor& actor)
{
    Shape* shapes[64];
    const uint32_t count = actor.getShapes(shapes, 64);
    // Writing back the same data is enough, since setSimulationFilterData erases the stored
    // decisions and queues the actor even when nothing changed. At most 64 shapes are covered.
    for (uint32_t i = 0; i < count; ++i)
        shapes[i]->setSimulationFilterData(shapes[i]->getSimulationFilterData());
}

namespace
{
// Before a step: actors whose shapes or filters changed re-enter the Bullet world
// (so their pairs are decided again), triggers follow their actors, kinematic
// targets become the body poses Bullet derives velocities from.
void PrepareStep(BulletScene& record)
{
    for (RigidActor* actor : record.refilter)
    {
        RemoveFromWorld(record, *actor);
        AddToWorld(record, *actor);
    }
    record.refilter.clear();
    uint32_t iterations = 1;
    for (RigidActor* actor : record.actors)
    {
        Pose target;
        if (actor->isDynamic() && KitAccess::TakeTarget(*actor, target))
        {
            const btTransform bodyPose = ToBt(target) * ToBt(actor->getCMassLocalPose());
            // Only the world transform is set and the interpolation transform keeps the old pose.
            // Bullet turns that difference into the velocity with which the kinematic body pushes
            // others.
            KitAccess::Of(*actor).body->setWorldTransform(bodyPose);
        }
        if (!KitAccess::Of(*actor).shapes.empty())
            PlaceTriggerObjects(*actor);
        uint32_t position, velocity;
        actor->getSolverIterationCounts(position, velocity);
        if (IsSimulatedDynamic(*actor))
            iterations = std::max(iterations, position + velocity);
    }
    // Bullet has one iteration count for the whole world, so the most demanding body sets it.
    // Counts of 4 + 1 and 8 + 2 give 10, and when the highest sum is 2 the floor of 4 applies.
    record.world->getSolverInfo().m_numIterations = int(std::max(iterations, 4u));
}
} // namespace

void Scene::simulate(float elapsedTime, Task* completion)
{
    BulletScene& record = KitAccess::Of(*this);
    if (record.stepping.load(std::memory_order_acquire))
    {
        Report(kInvalidOperation, "simulate: the previous step has not been fetched", __LINE__);
        return;
    }
    // Runs on the calling thread before the step is submitted, so it can change the world without
    // the worker running.
    PrepareStep(record);
    record.stepTime = elapsedTime;
    record.completion = completion;
    // This reference keeps the completion from running before StepTask::release drops it.
    if (completion != nullptr)
        completion->addReference();
    record.stepping.store(true, std::memory_order_release);
    record.resultsPending = true;
    // The step gets no continuation, as the completion is handled by the scene. A count of 1
    // dropped at once submits the task, so everything the step reads has to be set before.
    record.stepTask.setContinuation(&mTaskManager, nullptr);
    record.stepTask.setReferenceCount(1);
    record.stepTask.removeReference();
}

namespace
{
// Touching shape pairs of this step, each with its points, in Bullet's manifold order.
void CollectTouches(BulletScene& record)
{
    record.current.clear();
    record.currentPoints.clear();
    const int manifolds = record.dispatcher->getNumManifolds();
    for (int m = 0; m < manifolds; ++m)
    {
        const btPersistentManifold* manifold = record.dispatcher->getManifoldByIndexInternal(m);
        for (int p = 0; p < manifold->getNumContacts(); ++p)
        {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            Shape* a = ShapeOfObject(manifold->getBody0(), point.m_index0);
            Shape* b = ShapeOfObject(manifold->getBody1(), point.m_index1);
            if (a == nullptr || b == nullptr || a->getActor() == b->getActor())
                continue;
            // Bullet keeps points for shapes that are close but still apart. With offsets of 0.02
            // on both shapes, a point with a gap of 0.05 is left out and one with 0.03 counts as
            // touching.
            if (point.getDistance() > a->getContactOffset() + b->getContactOffset())
                continue;
            if (a->isTrigger() && b->isTrigger())
                continue;
            const PairDecision decision = Decide(record, *a, *b);
            if (Suppressed(decision))
                continue;
            const uint64_t key = PairKey(*a, *b);
            // Points join the touch made last: it alone ends where the point list ends.
            Touch* touch = record.current.empty() || record.current.back().key != key ? nullptr
                                                                                      : &record.current.back();
            if (touch == nullptr)
            {
                record.current.push_back(Touch{key, {a, b}, uint32_t(record.currentPoints.size()), 0,
                                               a->isTrigger() || b->isTrigger()});
                touch = &record.current.back();
            }
            // A following manifold may hold the same pair with the bodies the other way round. Its
            // points join the same touch, so the normal is flipped to match the shape order of the
            // touch, and the impulse takes the flipped normal too.
            const bool same = touch->shapes[0] == a;
            ContactPairPoint out;
            out.position = FromBt(point.getPositionWorldOnB());
            out.separation = point.getDistance();
            const btVector3 normal = same ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
            out.normal = FromBt(normal);
            out.impulse = FromBt(normal * point.m_appliedImpulse);
            out.internalFaceIndex0 = out.internalFaceIndex1 = 0xFFFFFFFFu;
            record.currentPoints.push_back(out);
            ++touch->pointCount;
        }
    }
    // A pair touching through more than one manifold keeps one entry.
    // Equal keys stay in manifold order through their first points; std::sort
    // needs no scratch buffer, unlike a stable sort.
    std::sort(record.current.begin(), record.current.end(), [](const Touch& x, const Touch& y)
              { return x.key != y.key ? x.key < y.key : x.firstPoint < y.firstPoint; });
    // Removes duplicates in place on the sorted list: keys 3, 3, 5 become 3, 5. The kept touch is
    // the one with the first points; points of a dropped touch stay in the list but nothing refers
    // to them.
    size_t write = 0;
    for (size_t read = 0; read < record.current.size(); ++read)
    {
        if (write > 0 && record.current[write - 1].key == record.current[read].key)
            continue;
        record.current[write++] = record.current[read];
    }
    record.current.resize(write);
}

void ReportContact(BulletScene& record, const Touch& touch, uint32_t event, const ContactPairPoint* points)
{
    SimulationEventCallback* callback = record.owner->getSimulationEventCallback();
    // For a lost touch the decision may have been erased by a filter change in the meantime; the
    // shader is then asked again, and its new answer decides whether the event is sent.
    const PairDecision decision = Decide(record, *touch.shapes[0], *touch.shapes[1]);
    if (callback == nullptr || (decision.pairFlags & event) == 0)
        return;
    ContactPairHeader header{{touch.shapes[0]->getActor(), touch.shapes[1]->getActor()}, 0};
    ContactPair pair;
    pair.shapes[0] = touch.shapes[0];
    pair.shapes[1] = touch.shapes[1];
    pair.events = event;
    pair.flags = 0;
    // A lost pair has no points, so its count is zero and its point pointer null, and
    // extractContacts copies nothing.
    pair.contactCount = event == kPairNotifyTouchLost ? 0 : touch.pointCount;
    pair.hasImpulses = pair.contactCount > 0;
    pair.points = points;
    callback->onContact(header, &pair, 1);
}

// Collects trigger events so that they go out in one onTrigger call after the merge, with the
// trigger shape first whatever order the manifold had.
void QueueTrigger(BulletScene& record, const Touch& touch, uint32_t status)
{
    const PairDecision decision = Decide(record, *touch.shapes[0], *touch.shapes[1]);
    if ((decision.pairFlags & status) == 0)
        return;
    const bool firstIsTrigger = touch.shapes[0]->isTrigger();
    record.triggerEvents.push_back(TriggerPair{firstIsTrigger ? touch.shapes[0] : touch.shapes[1],
                                               firstIsTrigger ? touch.shapes[1] : touch.shapes[0], status, 0});
}
} // namespace

// Without blocking it returns false while the step is running. A further call after the results
// were handed out returns true and raises no events a second time.
bool Scene::fetchResults(bool block)
{
    BulletScene& record = KitAccess::Of(*this);
    while (record.stepping.load(std::memory_order_acquire))
    {
        if (!block)
            return false;
        std::this_thread::yield();
    }
    if (!record.resultsPending)
        return true;
    record.resultsPending = false;
    CollectTouches(record);
    record.triggerEvents.clear();
    record.triggerEvents.insert(record.triggerEvents.end(), record.removedTriggers.begin(),
                                record.removedTriggers.end());
    record.removedTriggers.clear();
    // Merge this step's touches with the last step's (both sorted by key).
    size_t i = 0, j = 0;
    // Both lists are walked by rising key. With current keys 3, 5 and previous keys 3, 4, key 3 is
    // in both and persists, 4 is only in previous and is lost, 5 is only in current and is found.
    // An onContact handler must not remove or change shapes, since that would erase from previous
    // during this walk.
    while (i < record.current.size() || j < record.previous.size())
    {
        const bool takeCurrent = j >= record.previous.size() ||
                                 (i < record.current.size() && record.current[i].key <= record.previous[j].key);
        const bool takePrevious = i >= record.current.size() ||
                                  (j < record.previous.size() && record.previous[j].key <= record.current[i].key);
        if (takeCurrent)
        {
            const Touch& touch = record.current[i];
            const uint32_t event = takePrevious ? kPairNotifyTouchPersists : kPairNotifyTouchFound;
            if (touch.trigger)
            {
                // Triggers report only the start and end of a touch; a touch that persists is
                // passed over.
                if (event == kPairNotifyTouchFound)
                    QueueTrigger(record, touch, event);
            }
            else
                ReportContact(record, touch, event, &record.currentPoints[touch.firstPoint]);
        }
        else
        {
            const Touch& touch = record.previous[j];
            if (touch.trigger)
                QueueTrigger(record, touch, kPairNotifyTouchLost);
            else
                ReportContact(record, touch, kPairNotifyTouchLost, nullptr);
        }
        if (takeCurrent)
            ++i;
        if (takePrevious)
            ++j;
    }
    // This step's touches become the ones to compare with next time, and the old buffers are
    // reused by the next CollectTouches without new memory.
    std::swap(record.previous, record.current);
    std::swap(record.previousPoints, record.currentPoints);
    if (!record.triggerEvents.empty() && mCallback != nullptr)
        mCallback->onTrigger(record.triggerEvents.data(), uint32_t(record.triggerEvents.size()));
    return true;
}

uint32_t ContactPair::extractContacts(ContactPairPoint* buffer, uint32_t capacity) const
{
    const uint32_t count = std::min(capacity, contactCount);
    if (count > 0)
        std::memcpy(buffer, points, count * sizeof(ContactPairPoint));
    return count;
}

// ---- Queries ---------------------------------------------------------------------

namespace
{
// Receives Bullet's ray hits, maps them to kit shapes, applies the caller's filters and stores
// them as one nearest blocking hit or as buffered touches. The value returned to Bullet is the
// fraction up to which the ray still matters.
class RayCallback final : public btCollisionWorld::RayResultCallback
{
public:
    RayCallback(HitCallback& hits, const QueryFilterData& filter, QueryFilterCallback* callback, const Vec3& origin,
                const Vec3& direction, float reach)
        : mHits(hits), mFilter(filter), mCallback(callback), mOrigin(origin), mDirection(direction), mReach(reach)
    {
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto* entry = static_cast<const ObjectEntry*>(object->getUserPointer());
        // Once processTouches has refused more hits, later objects are turned away here.
        if (entry == nullptr || mStopped)
            return false;
        const uint32_t kind = entry->actor->isDynamic() ? kQueryDynamic : kQueryStatic;
        return (mFilter.flags & kind) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        // For a child of a compound Bullet reports part -1 and the child's index in the triangle
        // field. Other parts belong to a triangle mesh, where that field is a triangle and not a
        // child.
        const int32_t child = result.m_localShapeInfo != nullptr && result.m_localShapeInfo->m_shapePart == -1
                                  ? result.m_localShapeInfo->m_triangleIndex
                                  : -1;
        Shape* shape = ShapeOfObject(result.m_collisionObject, child);
        // Returning the fraction unchanged lets the ray pass through a shape that does not count.
        if (shape == nullptr || (shape->getFlags() & kSceneQueryShape) == 0)
            return m_closestHitFraction;
        QueryHitType type = kHitBlock;
        if (mCallback != nullptr && (mFilter.flags & kQueryPrefilter) != 0)
            type = mCallback->preFilter(mFilter.data, *shape, *shape->getActor());
        if (type == kHitNone)
            return m_closestHitFraction;
        QueryHit hit;
        hit.shape = shape;
        hit.actor = shape->getActor();
        hit.distance = float(result.m_hitFraction) * mReach;
        hit.position = Vec3{mOrigin.x + mDirection.x * hit.distance, mOrigin.y + mDirection.y * hit.distance,
                            mOrigin.z + mDirection.z * hit.distance};
        const btVector3 normal = normalInWorldSpace
                                     ? result.m_hitNormalLocal
                                     : result.m_collisionObject->getWorldTransform().getBasis() *
                                           result.m_hitNormalLocal;
        // A normal of zero length is kept as it is, since normalising it would divide by zero.
        hit.normal = FromBt(normal.fuzzyZero() ? normal : normal.normalized());
        const GeometryType geometry = shape->getGeometry().type;
        if (geometry == GeometryType::kTriangleMesh && result.m_localShapeInfo != nullptr)
            hit.faceIndex = uint32_t(result.m_localShapeInfo->m_triangleIndex);
        if (mCallback != nullptr && (mFilter.flags & kQueryPostfilter) != 0)
            type = mCallback->postFilter(mFilter.data, hit);
        if (type == kHitNone)
            return m_closestHitFraction;
        if (type == kHitBlock)
        {
            if (!mHits.hasBlock || hit.distance < mHits.block.distance)
            {
                mHits.block = hit;
                mHits.hasBlock = true;
                m_collisionObject = result.m_collisionObject;
                // Shortens the ray to the nearest block, so that Bullet can skip what lies behind
                // it. Touches leave the fraction alone and the search goes on.
                m_closestHitFraction = result.m_hitFraction;
            }
            return m_closestHitFraction;
        }
        // A full buffer is offered to the caller. If the caller takes it, filling starts again
        // from the beginning; if not, the query stops and this hit is not stored.
        if (mHits.nbTouches == mHits.maxTouches)
        {
            if (!mHits.processTouches(mHits.touches, mHits.nbTouches))
            {
                mStopped = true;
                return m_closestHitFraction;
            }
            mHits.nbTouches = 0;
        }
        mHits.touches[mHits.nbTouches++] = hit;
        m_collisionObject = result.m_collisionObject;
        return m_closestHitFraction;
    }

private:
    HitCallback& mHits;
    QueryFilterData mFilter;
    QueryFilterCallback* mCallback;
    Vec3 mOrigin, mDirection;
    float mReach;
    bool mStopped = false;
};
} // namespace

bool Scene::raycast(const Vec3& origin, const Vec3& unitDirection, float distance, HitCallback& hits,
                    const QueryFilterData& filter, QueryFilterCallback* callback) const
{
    const float reach = std::min(distance, kRayReach);
    // Written as a negation so that a NaN distance is refused along with zero and negative ones.
    if (!(reach > 0.0f))
        return false;
    RayCallback ray(hits, filter, callback, origin, unitDirection, reach);
    const btVector3 from = ToBt(origin);
    // The direction must have length 1, because the callback computes distances as fraction *
    // reach.
    const btVector3 to = from + ToBt(unitDirection) * reach;
    // Bullet's own queries see every object; the callback decides.
    KitAccess::Of(*this).world->rayTest(from, to, ray);
    // Hands over the touches that did not fill the buffer. When the caller takes them the count
    // becomes zero, so the result is true only for a blocking hit or for touches still in the
    // buffer.
    if (hits.nbTouches > 0 && hits.processTouches(hits.touches, hits.nbTouches))
        hits.nbTouches = 0;
    hits.finalizeQuery();
    return hits.hasBlock || hits.nbTouches > 0;
}

namespace
{
// Compares axis-aligned bounds only, so a shape whose bounds meet the box is reported even if the
// shape itself does not. Hits carry the shape and actor but no distance or position set here.
class BoxOverlapCallback final : public btBroadphaseAabbCallback
{
public:
    BoxOverlapCallback(HitCallback& hits, const QueryFilterData& filter, QueryFilterCallback* callback,
                       const btVector3& minimum, const btVector3& maximum)
        : mHits(hits), mFilter(filter), mCallback(callback), mMin(minimum), mMax(maximum)
    {
    }

    bool process(const btBroadphaseProxy* proxy) override
    {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto* entry = static_cast<const ObjectEntry*>(object->getUserPointer());
        if (entry == nullptr)
            return true;
        const uint32_t kind = entry->actor->isDynamic() ? kQueryDynamic : kQueryStatic;
        if ((mFilter.flags & kind) == 0)
            return true;
        if (entry->triggerShape != nullptr)
            return Consider(*entry->triggerShape, object->getWorldTransform());
        const BulletActor& record = KitAccess::Of(*entry->actor);
        for (Shape* shape : record.shapes)
        {
            const int32_t child = KitAccess::Of(*shape).childIndex;
            // Each child is tested with its own bounds, at body pose * child pose, so a large
            // actor yields only the shapes near the box.
            if (child >= 0 && !Consider(*shape, object->getWorldTransform() *
                                                    record.compound->getChildTransform(child)))
                return false;
        }
        return true;
    }

private:
    bool Consider(Shape& shape, const btTransform& pose)
    {
        if ((shape.getFlags() & kSceneQueryShape) == 0)
            return true;
        btVector3 minimum, maximum;
        KitAccess::Of(shape).shape->getAabb(pose, minimum, maximum);
        if (!TestAabbAgainstAabb2(minimum, maximum, mMin, mMax))
            return true;
        // An overlap has no nearest hit, so whatever the prefilter returns other than none is
        // stored as a touch.
        QueryHitType type = kHitTouch;
        if (mCallback != nullptr && (mFilter.flags & kQueryPrefilter) != 0)
            type = mCallback->preFilter(mFilter.data, shape, *shape.getActor());
        if (type == kHitNone)
            return true;
        QueryHit hit;
        hit.shape = &shape;
        hit.actor = shape.getActor();
        if (mHits.nbTouches == mHits.maxTouches)
        {
            if (!mHits.processTouches(mHits.touches, mHits.nbTouches))
                return false;
            mHits.nbTouches = 0;
        }
        mHits.touches[mHits.nbTouches++] = hit;
        return true;
    }

    HitCallback& mHits;
    QueryFilterData mFilter;
    QueryFilterCallback* mCallback;
    btVector3 mMin, mMax;
};
} // namespace

bool Scene::overlapBox(const Vec3& halfExtents, const Pose& pose, HitCallback& hits, const QueryFilterData& filter,
                       QueryFilterCallback* callback) const
{
    // A rotated box is widened to its world bounds: half extents of (1,1,1) turned 45 degrees
    // about y search an area of about (1.41, 1, 1.41) around the centre.
    const Bounds bounds = GetGeometryBounds(Geometry::Box(halfExtents), pose);
    const btVector3 minimum = ToBt(bounds.minimum), maximum = ToBt(bounds.maximum);
    BoxOverlapCallback overlap(hits, filter, callback, minimum, maximum);
    KitAccess::Of(*this).broadphase->aabbTest(minimum, maximum, overlap);
    if (hits.nbTouches > 0 && hits.processTouches(hits.touches, hits.nbTouches))
        hits.nbTouches = 0;
    hits.finalizeQuery();
    return hits.nbTouches > 0;
}

// Moves a sphere along a line against one shape placed at shapePose, without needing a scene.
// Boxes, spheres, capsules and convex hulls work; a triangle mesh is not convex and gives false.
// The hit is written only on success.
bool SweepSphere(float radius, const Vec3& origin, const Vec3& unitDirection, float distance, const Shape& shape,
                 const Pose& shapePose, QueryHit& hit)
{
    const auto* convex = dynamic_cast<const btConvexShape*>(KitAccess::Of(shape).shape);
    if (convex == nullptr)
        return false;
    // The lower limit keeps a real sphere for a radius of zero, which then behaves almost like a
    // ray.
    btSphereShape sphere(std::max(radius, 1e-5f));
    btVoronoiSimplexSolver simplex;
    btGjkConvexCast cast(&sphere, convex, &simplex);
    btConvexCast::CastResult result;
    const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    const btTransform to(btQuaternion::getIdentity(), ToBt(origin) + ToBt(unitDirection) * distance);
    const btTransform target = ToBt(shapePose);
    // The target is passed with the same start and end pose, as it does not move during the sweep.
    if (!cast.calcTimeOfImpact(from, to, target, target, result))
        return false;
    hit.shape = const_cast<Shape*>(&shape);
    hit.actor = shape.getActor();
    hit.distance = float(result.m_fraction) * distance;
    hit.normal = FromBt(result.m_normal.fuzzyZero() ? result.m_normal : result.m_normal.normalized());
    hit.position = FromBt(result.m_hitPoint);
    return true;
}

Bounds GetGeometryBounds(const Geometry& geometry, const Pose& pose, float inflation)
{
    btVector3 half;
    switch (geometry.type)
    {
    case GeometryType::kBox:
        half = ToBt(geometry.halfExtents);
        break;
    case GeometryType::kSphere:
        half = btVector3(1, 1, 1) * geometry.radius;
        break;
    case GeometryType::kCapsule:
        half = btVector3(geometry.radius + geometry.halfHeight, geometry.radius, geometry.radius);
        break;
    default:
    {
        // Meshes go through their scaled vertices one by one, so the bounds are tight but cost
        // grows with the vertex count. A geometry without a mesh gives bounds of zero size at the
        // world origin, whatever the pose.
        const BulletMesh* mesh = geometry.triangleMesh != nullptr ? &KitAccess::Of(*geometry.triangleMesh)
                                 : geometry.convexMesh != nullptr ? &KitAccess::Of(*geometry.convexMesh)
                                                                  : nullptr;
        btVector3 minimum(0, 0, 0), maximum(0, 0, 0);
        const btTransform transform = ToBt(pose);
        for (size_t i = 0; mesh != nullptr && i < mesh->vertices.size(); ++i)
        {
            const btVector3 point = transform * (ToBt(mesh->vertices[i]) * ToBt(geometry.scale));
            minimum = i == 0 ? point : minimum;
            maximum = i == 0 ? point : maximum;
            minimum.setMin(point);
            maximum.setMax(point);
        }
        const btVector3 centre = (minimum + maximum) * 0.5f, extents = (maximum - minimum) * 0.5f * inflation;
        return Bounds{FromBt(centre - extents), FromBt(centre + extents)};
    }
    }
    // The absolute rotation matrix times the half extents gives the half size of the rotated box
    // along the world axes. The inflation scales the half sizes about the centre.
    const btMatrix3x3 basis = btMatrix3x3(ToBt(pose.q)).absolute();
    const btVector3 extents = btVector3(basis[0].dot(half), basis[1].dot(half), basis[2].dot(half)) * inflation;
    const btVector3 centre = ToBt(pose.p);
    return Bounds{FromBt(centre - extents), FromBt(centre + extents)};
}

// ---- Meshes and cooking ----------------------------------------------------------
// The cooked form: "RVKM", format version, kind (1 triangles, 2 convex), vertex
// count, triangle count, then the vertices (three floats each), the triangles
// (three 32-bit indices each) and the source triangle of each cooked triangle.

namespace
{
constexpr char kCookedMagic[4] = {'R', 'V', 'K', 'M'};
constexpr uint32_t kCookedVersion = 1;
constexpr uint32_t kCookedTriangles = 1, kCookedConvex = 2;
constexpr uint32_t kCookedCountLimit = 1u << 22;

Vec3 PointAt(const BoundedData& points, uint32_t index)
{
    Vec3 point;
    // Copied bytewise, since the stride need not keep the points aligned for a Vec3.
    std::memcpy(&point, static_cast<const uint8_t*>(points.data) + size_t(index) * points.stride, sizeof(Vec3));
    return point;
}

bool WriteAll(OutputStream& stream, const void* data, size_t size)
{
    return size == 0 || stream.write(data, uint32_t(size)) == size;
}

// ReadCooked expects the parts in exactly this order. Numbers are written in the machine's own
// byte order, and the chain stops at the first write that comes up short.
bool WriteCooked(OutputStream& stream, uint32_t kind, const KitVector<Vec3>& vertices,
                 const KitVector<uint32_t>& triangles, const KitVector<uint32_t>& remap)
{
    const uint32_t header[4] = {kCookedVersion, kind, uint32_t(vertices.size()), uint32_t(triangles.size() / 3)};
    return WriteAll(stream, kCookedMagic, 4) && WriteAll(stream, header, sizeof(header)) &&
           WriteAll(stream, vertices.data(), vertices.size() * sizeof(Vec3)) &&
           WriteAll(stream, triangles.data(), triangles.size() * sizeof(uint32_t)) &&
           WriteAll(stream, remap.data(), remap.size() * sizeof(uint32_t));
}

bool ReadAll(InputStream& stream, void* data, size_t size)
{
    return size == 0 || stream.read(data, uint32_t(size)) == size;
}

// Null (with an error report) for data that is not a whole cooked mesh of the kind.
BulletMesh* ReadCooked(InputStream& stream, uint32_t kind)
{
    char magic[4];
    uint32_t header[4];
    if (!ReadAll(stream, magic, 4) || std::memcmp(magic, kCookedMagic, 4) != 0 ||
        !ReadAll(stream, header, sizeof(header)))
    {
        Report(kInvalidParameter, "cooked mesh data is not in the kit's format", __LINE__);
        return nullptr;
    }
    if (header[0] != kCookedVersion || header[1] != kind || header[2] > kCookedCountLimit ||
        header[3] > kCookedCountLimit)
    {
        Report(kInvalidParameter, "cooked mesh data has another version, kind or impossible counts", __LINE__);
        return nullptr;
    }
    auto* mesh = KitNew<BulletMesh>();
    bool ok = true;
    // Arrays grow as their bytes arrive, so a cut stream cannot ask for more memory
    // than it holds.
    auto readArray = [&](auto& array, size_t count)
    {
        using T = typename std::remove_reference_t<decltype(array)>::value_type;
        constexpr size_t kChunk = 4096;
        for (size_t done = 0; ok && done < count;)
        {
            const size_t n = std::min(kChunk, count - done);
            // 10000 vertices are read as 4096, 4096 and 1808. When a read fails, ok turns false,
            // and the remaining chunks and arrays are skipped.
            array.resize(done + n);
            ok = ReadAll(stream, array.data() + done, n * sizeof(T));
            done += n;
        }
    };
    readArray(mesh->vertices, header[2]);
    readArray(mesh->triangles, size_t(header[3]) * 3);
    readArray(mesh->remap, header[3]);
    // Bullet follows the indices into the vertex array without a check of its own, so an index at
    // or past the vertex count makes the whole mesh fail.
    for (uint32_t index : mesh->triangles)
        ok = ok && index < header[2];
    for (const Vec3& v : mesh->vertices)
        ok = ok && std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    // A solid hull needs at least four corners, as in a tetrahedron.
    if (!ok || (kind == kCookedConvex && mesh->vertices.size() < 4))
    {
        Report(kInvalidParameter, "cooked mesh data is cut short or damaged", __LINE__);
        KitDelete(mesh);
        return nullptr;
    }
    return mesh;
}
} // namespace

// Checks the indices and widens them to 32 bits before anything is written, so a bad index leaves
// the stream untouched.
bool Cooking::cookTriangleMesh(const TriangleMeshDesc& desc, OutputStream& stream) const
{
    if (desc.points.data == nullptr || desc.triangles.data == nullptr || desc.points.count == 0)
        return false;
    KitVector<Vec3> vertices(desc.points.count);
    for (uint32_t i = 0; i < desc.points.count; ++i)
        vertices[i] = PointAt(desc.points, i);
    const bool small = (desc.flags & kMesh16BitIndices) != 0;
    KitVector<uint32_t> triangles(size_t(desc.triangles.count) * 3);
    KitVector<uint32_t> remap(desc.triangles.count);
    for (uint32_t t = 0; t < desc.triangles.count; ++t)
    {
        const uint8_t* at = static_cast<const uint8_t*>(desc.triangles.data) + size_t(t) * desc.triangles.stride;
        for (uint32_t k = 0; k < 3; ++k)
        {
            uint32_t index;
            if (small)
            {
                uint16_t value;
                std::memcpy(&value, at + k * 2, 2);
                index = value;
            }
            else
                std::memcpy(&index, at + k * 4, 4);
            if (index >= desc.points.count)
            {
                Report(kInvalidParameter, "cookTriangleMesh: an index lies past the vertices", __LINE__);
                return false;
            }
            triangles[size_t(t) * 3 + k] = index;
        }
        if (desc.flags & kMeshFlipNormals)
            std::swap(triangles[size_t(t) * 3 + 1], triangles[size_t(t) * 3 + 2]);
        // Triangles keep their source order, so each one maps to itself.
        remap[t] = t;
    }
    return WriteCooked(stream, kCookedTriangles, vertices, triangles, remap);
}

bool Cooking::cookConvexMesh(const ConvexMeshDesc& desc, OutputStream& stream) const
{
    if (desc.points.data == nullptr || desc.points.count < 4)
        return false;
    KitVector<Vec3> points(desc.points.count);
    for (uint32_t i = 0; i < desc.points.count; ++i)
        points[i] = PointAt(desc.points, i);
    KitVector<Vec3> vertices;
    // Without the hull flag the points are taken as they are, inner points included, and the
    // vertex limit then applies to the raw points.
    if (desc.flags & kConvexComputeHull)
    {
        btConvexHullComputer hull;
        hull.compute(&points[0].x, int(sizeof(Vec3)), int(points.size()), 0, 0);
        for (int i = 0; i < hull.vertices.size(); ++i)
            vertices.push_back(FromBt(hull.vertices[i]));
    }
    else
        vertices = points;
    if (vertices.size() < 4 || vertices.size() > desc.vertexLimit)
    {
        Report(kInvalidParameter, "cookConvexMesh: the hull has too few or more vertices than the limit", __LINE__);
        return false;
    }
    // Both index arrays are empty, since Bullet builds its convex shape from the points alone.
    return WriteCooked(stream, kCookedConvex, vertices, KitVector<uint32_t>(), KitVector<uint32_t>());
}

void Cooking::release()
{
    KitDelete(this);
}

Cooking* CreateCooking(uint32_t version, Foundation& foundation, const CookingParams& params)
{
    if (version != kVersion || &foundation != gFoundation)
        return nullptr;
    Cooking* cooking = KitNew<Cooking>();
    cooking->mParams = params;
    return cooking;
}

TriangleMesh* Physics::createTriangleMesh(InputStream& stream)
{
    BulletMesh* data = ReadCooked(stream, kCookedTriangles);
    return data != nullptr ? KitAccess::NewTriangleMesh(data) : nullptr;
}

ConvexMesh* Physics::createConvexMesh(InputStream& stream)
{
    BulletMesh* data = ReadCooked(stream, kCookedConvex);
    return data != nullptr ? KitAccess::NewConvexMesh(data) : nullptr;
}

uint32_t TriangleMesh::getNbVertices() const
{
    return uint32_t(KitAccess::Of(*this).vertices.size());
}
uint32_t TriangleMesh::getNbTriangles() const
{
    return uint32_t(KitAccess::Of(*this).triangles.size() / 3);
}
const Vec3* TriangleMesh::getVertices() const
{
    return KitAccess::Of(*this).vertices.data();
}
const uint32_t* TriangleMesh::getTriangles() const
{
    return KitAccess::Of(*this).triangles.data();
}
const uint32_t* TriangleMesh::getTrianglesRemap() const
{
    return KitAccess::Of(*this).remap.data();
}
void TriangleMesh::release()
{
    // Triangle mesh shapes read these arrays through their mesh interface, so they have to be
    // destroyed before the mesh.
    KitDelete(&KitAccess::Of(*this));
    this->~TriangleMesh();
    KitFree(this);
}
uint32_t ConvexMesh::getNbVertices() const
{
    return uint32_t(KitAccess::Of(*this).vertices.size());
}
const Vec3* ConvexMesh::getVertices() const
{
    return KitAccess::Of(*this).vertices.data();
}
void ConvexMesh::release()
{
    KitDelete(&KitAccess::Of(*this));
    this->~ConvexMesh();
    KitFree(this);
}

HeightField* Physics::createHeightField(const HeightFieldDesc& desc)
{
    // Two rows and two columns are the least that enclose one cell. Only the dimensions are kept
    // here, and MakeBulletShape makes no shape from a height field.
    if (desc.rows < 2 || desc.columns < 2)
        return nullptr;
    HeightField* field = KitNew<HeightField>();
    field->rows = desc.rows;
    field->columns = desc.columns;
    return field;
}
void HeightField::release()
{
    KitDelete(this);
}

// ---- Character controllers -------------------------------------------------------

ControllerManager* CreateControllerManager(Scene& scene)
{
    ControllerManager* manager = KitNew<ControllerManager>();
    manager->scene = &scene;
    return manager;
}
void ControllerManager::release()
{
    KitDelete(this);
}
// ---- Cloth -----------------------------------------------------------------------

namespace
{
// Joins two particles at the distance they had when the fabric was cooked. The phase selects which
// of the cloth's stretch settings pulls them back to it.
struct ClothEdge
{
    uint32_t a = 0, b = 0;
    float restLength = 0.0f;
    ClothFabricPhaseType phase = kClothPhaseVertical;
};
// Keeps a free particle within reach of a fixed one, so long hanging cloth does not stretch under
// its weight even with few iterations.
struct ClothTether
{
    uint32_t particle = 0, anchor = 0;
    float length = 0.0f;
};
struct FabricData
{
    KitVector<ClothEdge> edges;
    KitVector<ClothTether> tethers;
    KitVector<uint16_t> triangles;
};
struct ClothData
{
    // There is no stored velocity: it is the difference between the two lists, that is the
    // movement over the last step. Making them equal brings the cloth to rest.
    KitVector<ClothParticle> current, previous;
    // Either empty or one entry per particle in particle order; Cloth::step indexes them with the
    // particle's number.
    KitVector<ClothParticleMotionConstraint> motion, separation;
    KitVector<ClothCollisionSphere> spheres;
    KitVector<std::pair<uint32_t, uint32_t>> capsules;
    KitVector<uint32_t> virtualIndices;
    Pose target;
    bool hasTarget = false;
};
FabricData& DataOf(const ClothFabric& fabric, void* data)
{
    (void)fabric;
    return *static_cast<FabricData*>(data);
}
ClothData& DataOf(void* data)
{
    return *static_cast<ClothData*>(data);
}

const uint8_t* Strided(const void* base, uint32_t stride, uint32_t index)
{
    return static_cast<const uint8_t*>(base) + size_t(stride) * index;
}

// Edges along the gravity direction are vertical, across it horizontal; the
// diagonal between the far corners of two triangles sharing an edge bends.
void AddFabricEdges(FabricData& fabric, const KitVector<btVector3>& points, const btVector3& down)
{
    // Maps an edge to the far corner of the first triangle that has it. For triangles (0,1,2) and
    // (2,1,3), edge 1-2 is stored with corner 0; the second triangle finds it with corner 3, and a
    // bending edge 0-3 is added.
    std::unordered_map<uint64_t, uint32_t> edgeOpposite;
    auto key = [](uint32_t a, uint32_t b) { return (uint64_t(std::min(a, b)) << 32) | std::max(a, b); };
    auto addEdge = [&](uint32_t a, uint32_t b, ClothFabricPhaseType phase) {
        ClothEdge edge;
        edge.a = a;
        edge.b = b;
        const btVector3 d = points[b] - points[a];
        edge.restLength = float(d.length());
        // The phase passed in matters only for bending. For other edges the limit is the cosine of
        // 45 degrees, so an edge closer to the gravity line than that is vertical, whether it
        // points up or down. An edge of zero length counts as horizontal.
        if (phase != kClothPhaseBending)
            phase = d.length() > 0 && std::fabs(d.normalized().dot(down)) > 0.70710677f ? kClothPhaseVertical
                                                                                         : kClothPhaseHorizontal;
        edge.phase = phase;
        fabric.edges.push_back(edge);
    };
    for (size_t t = 0; t + 2 < fabric.triangles.size(); t += 3)
    {
        for (int e = 0; e < 3; ++e)
        {
            const uint32_t a = fabric.triangles[t + e], b = fabric.triangles[t + (e + 1) % 3];
            const uint32_t opposite = fabric.triangles[t + (e + 2) % 3];
            auto found = edgeOpposite.find(key(a, b));
            if (found == edgeOpposite.end())
            {
                edgeOpposite.emplace(key(a, b), opposite);
                addEdge(a, b, kClothPhaseVertical);
            }
            else if (found->second != opposite)
                addEdge(found->second, opposite, kClothPhaseBending);
        }
    }
}

// Ties each movable particle to the nearest fixed one, measured in a straight line. An inverse
// weight of zero means fixed. With no fixed particle best stays at -1 and no tether is made. The
// work grows with the square of the particle count, so it is done once while cooking.
void AddFabricTethers(FabricData& fabric, const KitVector<btVector3>& points, const KitVector<float>& weights)
{
    for (uint32_t i = 0; i < points.size(); ++i)
    {
        if (weights[i] == 0.0f)
            continue;
        float best = -1.0f;
        uint32_t anchor = 0;
        for (uint32_t j = 0; j < points.size(); ++j)
        {
            const float distance = float((points[j] - points[i]).length());
            if (weights[j] == 0.0f && (best < 0.0f || distance < best))
            {
                best = distance;
                anchor = j;
            }
        }
        if (best >= 0.0f)
            fabric.tethers.push_back(ClothTether{i, anchor, best});
    }
}
} // namespace

ClothFabric* CookClothFabric(const ClothMeshDesc& desc, const Vec3& gravity, bool useTethers)
{
    if (desc.points == nullptr || desc.pointCount == 0 || desc.triangles == nullptr || desc.triangleCount == 0 ||
        desc.pointStride < sizeof(Vec3))
        return nullptr;
    // The indices are used for the points array without further checks, so one out of range
    // refuses the fabric before anything is allocated.
    for (uint32_t i = 0; i < desc.triangleCount * 3; ++i)
        if (desc.triangles[i] >= desc.pointCount)
            return nullptr;
    KitVector<btVector3> points(desc.pointCount);
    // Weights of 1 mean movable, so without inverse weights in the description no tethers come
    // out. Given weights are read with the stride of the points.
    KitVector<float> weights(desc.pointCount, 1.0f);
    for (uint32_t i = 0; i < desc.pointCount; ++i)
    {
        Vec3 point;
        std::memcpy(&point, Strided(desc.points, desc.pointStride, i), sizeof point);
        points[i] = ToBt(point);
        if (desc.inverseWeights != nullptr)
            std::memcpy(&weights[i], Strided(desc.inverseWeights, desc.pointStride, i), sizeof(float));
    }
    ClothFabric* fabric = KitNew<ClothFabric>();
    FabricData* data = KitNew<FabricData>();
    fabric->mParticleCount = desc.pointCount;
    fabric->mData = data;
    data->triangles.assign(desc.triangles, desc.triangles + desc.triangleCount * 3);
    // With zero gravity there is no direction to sort the edges by, so down falls back to negative
    // y.
    const btVector3 down = ToBt(gravity).length() > 0 ? ToBt(gravity).normalized() : btVector3(0, -1, 0);
    AddFabricEdges(*data, points, down);
    if (useTethers)
        AddFabricTethers(*data, points, weights);
    return fabric;
}

uint32_t ClothFabric::getNbEdges() const
{
    return uint32_t(DataOf(*this, mData).edges.size());
}
uint32_t ClothFabric::getNbTethers() const
{
    return uint32_t(DataOf(*this, mData).tethers.size());
}
void ClothFabric::release()
{
    KitDelete(static_cast<FabricData*>(mData));
    KitDelete(this);
}

// The particle array must hold as many entries as the fabric has particles. The cloth refers to
// the fabric without copying it, so the fabric has to live longer than the cloth.
Cloth* Physics::createCloth(const Pose& pose, ClothFabric& fabric, const ClothParticle* particles, uint32_t flags)
{
    if (particles == nullptr || fabric.getNbParticles() == 0)
        return nullptr;
    Cloth* cloth = KitNew<Cloth>();
    ClothData* data = KitNew<ClothData>();
    cloth->mData = data;
    cloth->mFabric = &fabric;
    cloth->mGlobalPose = pose;
    cloth->mClothFlags = flags;
    data->current.assign(particles, particles + fabric.getNbParticles());
    // Equal positions in both lists mean the cloth starts without velocity.
    data->previous = data->current;
    return cloth;
}

void Cloth::release()
{
    if (mScene != nullptr)
        mScene->removeActor(*this);
    KitDelete(static_cast<ClothData*>(mData));
    this->~Cloth();
    KitFree(this);
}

uint32_t Cloth::getNbParticles() const
{
    return uint32_t(DataOf(mData).current.size());
}
const ClothParticle* Cloth::getParticles() const
{
    return DataOf(mData).current.data();
}
void Cloth::setParticles(const ClothParticle* current, const ClothParticle* previous)
{
    ClothData& data = DataOf(mData);
    if (current != nullptr)
        std::copy(current, current + data.current.size(), data.current.begin());
    // Runs after the current positions are in place, because without a previous list they are
    // copied and the cloth comes to rest. A given array must cover all particles of the cloth.
    std::copy(previous != nullptr ? previous : data.current.data(),
              (previous != nullptr ? previous : data.current.data()) + data.current.size(), data.previous.begin());
}
void Cloth::setGlobalPose(const Pose& pose)
{
    mGlobalPose = pose;
    // Drops a target still waiting, which would otherwise replace this pose at the next step.
    DataOf(mData).hasTarget = false;
}
void Cloth::setTargetPose(const Pose& pose)
{
    ClothData& data = DataOf(mData);
    data.target = pose;
    data.hasTarget = true;
}
void Cloth::clearInterpolation()
{
    ClothData& data = DataOf(mData);
    data.previous = data.current;
}

ClothStretchConfig Cloth::getStretchConfig(ClothFabricPhaseType type) const
{
    return type <= kClothPhaseBending ? mStretch[type] : ClothStretchConfig();
}
void Cloth::setStretchConfig(ClothFabricPhaseType type, const ClothStretchConfig& config)
{
    if (type >= kClothPhaseVertical && type <= kClothPhaseBending)
        mStretch[type] = config;
}
void Cloth::setClothFlag(ClothFlag flag, bool value)
{
    mClothFlags = value ? (mClothFlags | flag) : (mClothFlags & ~uint32_t(flag));
}
void Cloth::setActorFlag(ActorFlag flag, bool value)
{
    mActorFlags = value ? (mActorFlags | flag) : (mActorFlags & ~uint32_t(flag));
}

void Cloth::setVirtualParticles(uint32_t count, const uint32_t* indices, uint32_t weightCount, const Vec3* weights)
{
    ClothData& data = DataOf(mData);
    // Four indices describe one virtual particle. The weights are only checked for being present,
    // and missing data leaves the list empty.
    data.virtualIndices.clear();
    if (indices == nullptr || weights == nullptr || weightCount == 0)
        return;
    data.virtualIndices.assign(indices, indices + size_t(count) * 4);
}
uint32_t Cloth::getNbVirtualParticles() const
{
    return uint32_t(DataOf(mData).virtualIndices.size() / 4);
}

void Cloth::setCollisionSpheres(const ClothCollisionSphere* spheres, uint32_t count)
{
    ClothData& data = DataOf(mData);
    data.spheres.assign(spheres, spheres + (spheres != nullptr ? count : 0));
    // Capsules refer to spheres by index, so they are no longer valid once the spheres change. The
    // spheres have to be set first and the capsules added after.
    data.capsules.clear();
}
uint32_t Cloth::getNbCollisionSpheres() const
{
    return uint32_t(DataOf(mData).spheres.size());
}
const ClothCollisionSphere* Cloth::getCollisionSpheres() const
{
    return DataOf(mData).spheres.data();
}
void Cloth::addCollisionCapsule(uint32_t first, uint32_t second)
{
    ClothData& data = DataOf(mData);
    // A capsule that names a sphere outside the list is ignored without a report.
    if (first < data.spheres.size() && second < data.spheres.size())
        data.capsules.emplace_back(first, second);
}
uint32_t Cloth::getNbCollisionCapsules() const
{
    return uint32_t(DataOf(mData).capsules.size());
}

void Cloth::setMotionConstraints(const ClothParticleMotionConstraint* constraints)
{
    ClothData& data = DataOf(mData);
    // A null pointer removes the constraints; otherwise one entry per particle is read.
    data.motion.assign(constraints, constraints + (constraints != nullptr ? data.current.size() : 0));
}
uint32_t Cloth::getNbMotionConstraints() const
{
    return uint32_t(DataOf(mData).motion.size());
}
const ClothParticleMotionConstraint* Cloth::getMotionConstraints() const
{
    return DataOf(mData).motion.empty() ? nullptr : DataOf(mData).motion.data();
}
void Cloth::setSeparationConstraints(const ClothParticleSeparationConstraint* constraints)
{
    ClothData& data = DataOf(mData);
    data.separation.assign(constraints, constraints + (constraints != nullptr ? data.current.size() : 0));
}
uint32_t Cloth::getNbSeparationConstraints() const
{
    return uint32_t(DataOf(mData).separation.size());
}

Bounds Cloth::getWorldBounds(float inflation) const
{
    const ClothData& data = DataOf(mData);
    const btTransform pose = ToBt(mGlobalPose);
    btVector3 minimum(0, 0, 0), maximum(0, 0, 0);
    for (size_t i = 0; i < data.current.size(); ++i)
    {
        const btVector3 p = pose * ToBt(data.current[i].position);
        minimum = i == 0 ? p : minimum;
        maximum = i == 0 ? p : maximum;
        minimum.setMin(p);
        maximum.setMax(p);
    }
    const btVector3 centre = (minimum + maximum) * 0.5, half = (maximum - minimum) * 0.5 * inflation;
    return Bounds{FromBt(centre - half), FromBt(centre + half)};
}

namespace
{
// Moves the particle out of the sphere (or the capsule's swept sphere) it is in.
void PushOutOfSphere(btVector3& p, const btVector3& centre, float radius)
{
    const btVector3 d = p - centre;
    const btScalar length = d.length();
    // A particle inside is moved straight out to the surface: with radius 2, one at distance 1
    // from the centre ends at distance 2. A particle exactly at the centre has no direction to go
    // and stays.
    if (length < radius && length > 0)
        p = centre + d * (radius / length);
}
btVector3 ClosestOnSegment(const btVector3& p, const btVector3& a, const btVector3& b, float ra, float rb,
                           float& radius)
{
    const btVector3 ab = b - a;
    const btScalar lengthSquared = ab.length2();
    // The clamp keeps the point between the two ends. The radius changes evenly along the way:
    // with 1 at one end and 3 at the other, the middle has 2. Two spheres at the same place act
    // like the first one alone.
    const btScalar t = lengthSquared > 0 ? btClamped((p - a).dot(ab) / lengthSquared, btScalar(0), btScalar(1)) : 0;
    radius = float(ra + (rb - ra) * t);
    return a + ab * t;
}
} // namespace

// Moves the particles by their last movement plus gravity, then pulls edges and tethers back to
// length over several iterations, and last applies motion limits and collisions. Positions are in
// the cloth's own frame. Particles with inverse weight zero are held by the first and last parts
// and get no share of the edge corrections.
void Cloth::step(float elapsedTime, const Vec3& gravity)
{
    ClothData& data = DataOf(mData);
    FabricData& fabric = DataOf(*mFabric, mFabric->mData);
    if (elapsedTime <= 0.0f)
        return;
    // The frame moves to its target; the particles keep their place in it, so the
    // inertia of the frame's motion is not carried (inertia scales of 0).
    if (data.hasTarget)
    {
        mGlobalPose = data.target;
        data.hasTarget = false;
    }
    // World gravity is rotated into the cloth's frame, because the particles are stored there.
    const btVector3 localGravity =
        (mActorFlags & kDisableGravity) != 0 ? btVector3(0, 0, 0) : quatRotate(ToBt(mGlobalPose.q).inverse(), ToBt(gravity));
    // The share of the movement that is kept per axis: damping of 0.2 keeps 0.8 of it. It applies
    // once per step and is not scaled by the elapsed time.
    const btVector3 damping(1 - btClamped(mDamping.x, 0.0f, 1.0f), 1 - btClamped(mDamping.y, 0.0f, 1.0f),
                            1 - btClamped(mDamping.z, 0.0f, 1.0f));
    const size_t count = data.current.size();
    for (size_t i = 0; i < count; ++i)
    {
        ClothParticle& particle = data.current[i];
        if (particle.inverseWeight == 0.0f)
            continue;
        const btVector3 p = ToBt(particle.position);
        const btVector3 velocity = (p - ToBt(data.previous[i].position)) * damping;
        // The old position has to be saved before it is overwritten. Without damping and gravity,
        // a particle at 1.0 that was at 0.9 moves on to 1.1, and 1.0 becomes its previous
        // position.
        data.previous[i] = particle;
        particle.position = FromBt(p + velocity + localGravity * elapsedTime * elapsedTime);
    }
    // The frequency is solver passes per second: 240 with a step of 1/60 gives 4. Very short steps
    // still get one pass.
    const int iterations = std::max(1, int(std::lround(mSolverFrequency * elapsedTime)));
    for (int iteration = 0; iteration < iterations; ++iteration)
    {
        for (const ClothEdge& edge : fabric.edges)
        {
            ClothParticle& a = data.current[edge.a];
            ClothParticle& b = data.current[edge.b];
            const float weights = a.inverseWeight + b.inverseWeight;
            const btVector3 d = ToBt(b.position) - ToBt(a.position);
            const btScalar length = d.length();
            // Two fixed ends cannot be moved and two ends at the same place give no direction;
            // both cases would divide by zero below.
            if (weights == 0.0f || length == 0)
                continue;
            // The error is shared by inverse weight. With rest length 1, length 1.5, equal weights
            // of 1 and stiffness 1, each end moves 0.25 and the edge is back at 1. If one end is
            // fixed, the other moves the whole 0.5.
            const btVector3 correction = d * ((length - edge.restLength) / length * mStretch[edge.phase].stiffness / weights);
            a.position = FromBt(ToBt(a.position) + correction * a.inverseWeight);
            b.position = FromBt(ToBt(b.position) - correction * b.inverseWeight);
        }
        for (const ClothTether& tether : fabric.tethers)
        {
            ClothParticle& particle = data.current[tether.particle];
            const btVector3 anchor = ToBt(data.current[tether.anchor].position);
            const btVector3 d = ToBt(particle.position) - anchor;
            const btScalar limit = tether.length * mTether.stretchLimit;
            // A tether only pulls: inside the limit the particle is free, beyond it the particle
            // is set back onto the limit. The anchor is a fixed particle and does not move.
            if (mTether.stiffness > 0 && d.length() > limit && d.length() > 0)
                particle.position = FromBt(anchor + d * (limit / d.length()));
        }
    }
    // Comes after the solver passes, so the limits and collisions have the last word and may
    // stretch edges again. Previous positions are not adjusted, so a push here carries on as
    // velocity in the next step. Where volumes overlap, the later push wins.
    for (size_t i = 0; i < count; ++i)
    {
        ClothParticle& particle = data.current[i];
        if (particle.inverseWeight == 0.0f)
            continue;
        btVector3 p = ToBt(particle.position);
        if (!data.motion.empty())
        {
            const btVector3 centre = ToBt(data.motion[i].position);
            const btScalar radius = std::max(0.0f, data.motion[i].radius);
            const btVector3 d = p - centre;
            // Outside its sphere the particle is brought back to the surface. A radius of zero, or
            // a negative one, which counts as zero, pins it to the centre.
            if (d.length() > radius)
                p = d.length() > 0 ? centre + d * (radius / d.length()) : centre;
        }
        if (!data.separation.empty())
            PushOutOfSphere(p, ToBt(data.separation[i].position), data.separation[i].radius);
        for (const ClothCollisionSphere& sphere : data.spheres)
            PushOutOfSphere(p, ToBt(sphere.position), sphere.radius);
        for (const auto& [first, second] : data.capsules)
        {
            float radius = 0.0f;
            const ClothCollisionSphere& a = data.spheres[first];
            const ClothCollisionSphere& b = data.spheres[second];
            // A capsule is treated as the one sphere on its axis nearest to the particle, with the
            // radius blended between the two ends.
            const btVector3 closest = ClosestOnSegment(p, ToBt(a.position), ToBt(b.position), a.radius, b.radius, radius);
            PushOutOfSphere(p, closest, radius);
        }
        particle.position = FromBt(p);
    }
}

void Scene::addActor(Cloth& cloth)
{
    if (cloth.mScene != nullptr)
    {
        Report(kInvalidOperation, "addActor: the cloth already belongs to a scene", __LINE__);
        return;
    }
    cloth.mScene = this;
    // Cloth makes no Bullet object. It only joins the list that StepTask::run walks, so it must
    // not be added or removed while a step is running.
    KitAccess::Of(*this).cloths.push_back(&cloth);
}
void Scene::removeActor(Cloth& cloth)
{
    KitVector<Cloth*>& cloths = KitAccess::Of(*this).cloths;
    cloths.erase(std::remove(cloths.begin(), cloths.end(), &cloth), cloths.end());
    // Clearing the scene lets the cloth be added elsewhere and keeps Cloth::release from coming
    // back to this scene.
    cloth.mScene = nullptr;
}
uint32_t Scene::getNbCloths() const
{
    return uint32_t(KitAccess::Of(*this).cloths.size());
}
uint32_t Scene::getCloths(Cloth** buffer, uint32_t capacity) const
{
    const KitVector<Cloth*>& cloths = KitAccess::Of(*this).cloths;
    const uint32_t count = std::min<uint32_t>(capacity, uint32_t(cloths.size()));
    std::copy(cloths.begin(), cloths.begin() + count, buffer);
    return count;
}

} // namespace PhysicsKit
