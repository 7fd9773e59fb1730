#pragma once

// The rigid-body kit the 3D physics module runs on: process objects (foundation,
// physics, cooking), scenes stepped as one task through the engine's dispatcher,
// rigid actors with shapes that carry four-word filter data, the simulation event
// callback (contacts and triggers found, persisting and lost), ray and box
// queries, and meshes cooked into the kit's own versioned byte format. It offers
// only the calls the engine makes; the work is done by a Bullet world per scene.
// Cloths step inside their scene's task; character controllers only record
// what the engine sets.

#include <cstddef>
#include <cstdint>

namespace PhysicsKit
{
constexpr uint32_t kVersion = 0x03030100;

struct Vec3
{
    float x = 0, y = 0, z = 0;
};
struct Quat
{
    float x = 0, y = 0, z = 0, w = 1;
};
struct Pose
{
    Quat q;
    Vec3 p;
};
struct Bounds
{
    Vec3 minimum, maximum;
};

// ---- Engine services -------------------------------------------------------------

class AllocatorCallback
{
public:
    virtual ~AllocatorCallback() = default;
    // 16-byte aligned.
    virtual void* allocate(size_t size, const char* typeName, const char* file, int line) = 0;
    virtual void deallocate(void* pointer) = 0;
};

enum ErrorCode : int32_t
{
    kDebugInfo = 1,
    kDebugWarning = 2,
    kInvalidParameter = 4,
    kInvalidOperation = 8,
    kOutOfMemory = 16,
    kInternalError = 32,
    kAbort = 64,
    kPerfWarning = 128,
};

class ErrorCallback
{
public:
    virtual ~ErrorCallback() = default;
    virtual void reportError(int32_t code, const char* message, const char* file, int line) = 0;
};

class Task;
class TaskManager;

// Runs the kit's tasks; submitTask hands one over, to be run and then released.
class CpuDispatcher
{
public:
    virtual ~CpuDispatcher() = default;
    virtual void submitTask(Task& task) = 0;
    virtual uint32_t getWorkerCount() const = 0;
};

// A task with a reference count: when the count drops to 0 the task goes to its
// task manager's dispatcher.
class Task
{
public:
    virtual ~Task() = default;
    virtual void run() = 0;
    virtual const char* getName() const = 0;
    virtual void addReference();
    virtual void removeReference();
    virtual int32_t getReference() const;
    virtual void release();

    // As removeReference, but a task left without references runs on this thread.
    void removeReferenceAndRunWhenReady();
    void setContinuation(TaskManager* manager, Task* continuation);
    TaskManager* getTaskManager() const { return mTaskManager; }
    void setReferenceCount(int32_t count);

protected:
    TaskManager* mTaskManager = nullptr;
    Task* mContinuation = nullptr;
    int32_t mRefCount = 0; // changed atomically
};

class TaskManager
{
public:
    explicit TaskManager(CpuDispatcher* dispatcher) : mDispatcher(dispatcher) {}
    void submit(Task& task);
    CpuDispatcher* getDispatcher() const { return mDispatcher; }

private:
    CpuDispatcher* mDispatcher;
};

// ---- Process objects -------------------------------------------------------------

class Foundation
{
public:
    // Codes whose bit is clear in the mask are dropped before the error callback.
    void setErrorLevel(uint32_t mask) { mErrorMask = mask; }
    uint32_t getErrorLevel() const { return mErrorMask; }
    void report(int32_t code, const char* message, const char* file, int line);
    void release();

    AllocatorCallback& allocator() { return *mAllocator; }

private:
    friend Foundation* CreateFoundation(uint32_t, AllocatorCallback&, ErrorCallback&);
    AllocatorCallback* mAllocator = nullptr;
    ErrorCallback* mErrors = nullptr;
    uint32_t mErrorMask = 0xFFFFFFFFu;
};

// Null when the version differs, a foundation already exists or the test hook
// asks for failure.
Foundation* CreateFoundation(uint32_t version, AllocatorCallback& allocator, ErrorCallback& errors);
Foundation* GetFoundation();
// Test hook: the next creations fail while set.
void SetFoundationCreationFails(bool fails);

struct TolerancesScale
{
    float length = 1.0f;
    float mass = 1000.0f;
    float speed = 10.0f;
};

struct FilterData
{
    uint32_t word0 = 0, word1 = 0, word2 = 0, word3 = 0;
};

enum ShapeFlag : uint32_t
{
    kSimulationShape = 1,
    kSceneQueryShape = 2,
    kTriggerShape = 4,
    kVisualization = 8,
};

// Attribute bit the filter shader sees on a trigger shape.
constexpr uint32_t kFilterObjectTrigger = 0x20;

enum FilterFlag : uint32_t
{
    kFilterKill = 1,
    kFilterSuppress = 2,
};

enum PairFlag : uint32_t
{
    kPairSolveContact = 1,
    kPairNotifyTouchFound = 4,
    kPairNotifyTouchPersists = 8,
    kPairNotifyTouchLost = 16,
    kPairNotifyContactPoints = 512,
    kPairDetectDiscreteContact = 1024,
    kPairDetectCcdContact = 2048,
};

// Decides a new pair of shapes: returns filter flags, writes the pair flags.
using FilterShader = uint32_t (*)(uint32_t attributes0, FilterData data0, uint32_t attributes1, FilterData data1,
                                  uint32_t& pairFlags);

class Material
{
public:
    float staticFriction = 0.5f;
    float dynamicFriction = 0.5f;
    float restitution = 0.0f;
    int32_t frictionCombineMode = 0;
    int32_t restitutionCombineMode = 0;
    void* userData = nullptr;
    void release();
};

class TriangleMesh;
class ConvexMesh;
class HeightField;

enum class GeometryType : int32_t
{
    kSphere,
    kCapsule,
    kBox,
    kConvexMesh,
    kTriangleMesh,
    kHeightField,
};

struct Geometry
{
    GeometryType type = GeometryType::kBox;
    Vec3 halfExtents{0.5f, 0.5f, 0.5f}; // box
    float radius = 0.5f;                // sphere, capsule
    float halfHeight = 0.5f;            // capsule, along x
    Vec3 scale{1, 1, 1};                // meshes
    TriangleMesh* triangleMesh = nullptr;
    ConvexMesh* convexMesh = nullptr;
    HeightField* heightField = nullptr;

    static Geometry Box(Vec3 halfExtents)
    {
        Geometry g;
        g.halfExtents = halfExtents;
        return g;
    }
};

class RigidActor;
class Scene;
class Cloth;

class Shape
{
public:
    uint32_t getFlags() const { return mFlags; }
    void setFlags(uint32_t flags);
    const FilterData& getSimulationFilterData() const { return mSimulationFilter; }
    void setSimulationFilterData(const FilterData& data);
    const FilterData& getQueryFilterData() const { return mQueryFilter; }
    void setQueryFilterData(const FilterData& data) { mQueryFilter = data; }
    const Pose& getLocalPose() const { return mLocalPose; }
    void setLocalPose(const Pose& pose);
    void setContactOffset(float offset);
    float getContactOffset() const { return mContactOffset; }
    void setRestOffset(float offset) { mRestOffset = offset; }
    float getRestOffset() const { return mRestOffset; }
    const Geometry& getGeometry() const { return mGeometry; }
    void setGeometry(const Geometry& geometry);
    void setMaterial(Material* material);
    Material* getMaterial() const { return mMaterial; }
    RigidActor* getActor() const { return mActor; }
    bool isTrigger() const { return (mFlags & kTriggerShape) != 0; }

    void* userData = nullptr;

private:
    friend class RigidActor;
    friend struct KitAccess;
    Shape() = default;
    RigidActor* mActor = nullptr;
    Geometry mGeometry;
    Material* mMaterial = nullptr;
    uint32_t mFlags = 0;
    FilterData mSimulationFilter;
    FilterData mQueryFilter;
    Pose mLocalPose;
    float mContactOffset = 0.02f;
    float mRestOffset = 0.0f;
    uint64_t mSerial = 0;
    void* mBullet = nullptr; // the Bullet side (KitAccess)
};

enum RigidBodyFlag : uint32_t
{
    kKinematic = 1,
    kEnableCCD = 4,
};
enum ActorFlag : uint32_t
{
    kDisableGravity = 2,
};
enum ForceMode : int32_t
{
    kForce = 0,
    kImpulse = 1,
    kVelocityChange = 2,
    kAcceleration = 5,
};

class RigidActor
{
public:
    bool isDynamic() const { return mDynamic; }
    Scene* getScene() const { return mScene; }
    Pose getGlobalPose() const;
    void setGlobalPose(const Pose& pose, bool autowake = true);
    // Shapes in creation order.
    uint32_t getNbShapes() const;
    uint32_t getShapes(Shape** buffer, uint32_t capacity, uint32_t start = 0) const;
    Shape* createShape(const Geometry& geometry, Material& material, uint32_t flags);
    void detachShape(Shape& shape, bool wakeOnLostTouch = true);
    uint32_t getActorFlags() const { return mActorFlags; }
    void setActorFlag(ActorFlag flag, bool value);
    // Removes the actor from its scene first; releases its shapes.
    void release();

    // ---- Dynamic actors ----
    uint32_t getRigidBodyFlags() const { return mBodyFlags; }
    void setRigidBodyFlag(RigidBodyFlag flag, bool value);
    void setKinematicTarget(const Pose& target);
    bool getKinematicTarget(Pose& target) const;
    float getMass() const { return mMass; }
    void setMass(float mass);
    Vec3 getMassSpaceInertiaTensor() const { return mInertia; }
    void setMassSpaceInertiaTensor(const Vec3& inertia);
    Pose getCMassLocalPose() const { return mCMassLocal; }
    void setCMassLocalPose(const Pose& pose);
    void setLinearDamping(float damping);
    void setAngularDamping(float damping);
    float getLinearDamping() const { return mLinearDamping; }
    float getAngularDamping() const { return mAngularDamping; }
    void setSleepThreshold(float threshold);
    float getSleepThreshold() const { return mSleepThreshold; }
    void setSolverIterationCounts(uint32_t position, uint32_t velocity);
    void getSolverIterationCounts(uint32_t& position, uint32_t& velocity) const;
    bool isSleeping() const;
    void wakeUp();
    void putToSleep();
    Vec3 getLinearVelocity() const;
    Vec3 getAngularVelocity() const;
    void setLinearVelocity(const Vec3& velocity, bool autowake = true);
    void setAngularVelocity(const Vec3& velocity, bool autowake = true);
    void addForce(const Vec3& force, ForceMode mode, bool autowake = true);

    void* userData = nullptr;

private:
    friend class Physics;
    friend class Scene;
    friend struct KitAccess;
    RigidActor() = default;
    bool mDynamic = false;
    Scene* mScene = nullptr;
    uint32_t mActorFlags = 0;
    uint32_t mBodyFlags = 0;
    float mMass = 1.0f;
    Vec3 mInertia{1, 1, 1};
    Pose mCMassLocal;
    float mLinearDamping = 0.0f;
    float mAngularDamping = 0.05f;
    float mSleepThreshold = 0.005f;
    uint32_t mPositionIterations = 4, mVelocityIterations = 1;
    bool mHasTarget = false;
    Pose mTarget;
    Pose mPose; // the actor frame (the Bullet body is at its centre of mass)
    uint64_t mSerial = 0;
    void* mBullet = nullptr;
};

// Sets mass and computes centre of mass (unless given) and inertia from the actor's
// simulation shapes (triggers do not count), as uniform solids.
bool SetMassAndUpdateInertia(RigidActor& actor, float mass, const Vec3* massLocalPose);

// ---- Simulation events -----------------------------------------------------------

enum PairEventFlag : uint32_t
{
    kRemovedShape0 = 1,
    kRemovedShape1 = 2,
};

struct TriggerPair
{
    Shape* triggerShape;
    Shape* otherShape;
    uint32_t status; // kPairNotifyTouchFound or kPairNotifyTouchLost
    uint32_t flags;  // PairEventFlag: kRemovedShape0 trigger, kRemovedShape1 other
};

struct ContactPairPoint
{
    Vec3 position;
    float separation;
    Vec3 normal; // from shape 1 towards shape 0
    uint32_t internalFaceIndex0, internalFaceIndex1;
    Vec3 impulse;
};

struct ContactPair
{
    Shape* shapes[2];
    uint32_t events; // found, persists or lost
    uint32_t flags;  // PairEventFlag
    uint32_t contactCount;
    bool hasImpulses;
    // Copies up to capacity points; returns how many.
    uint32_t extractContacts(ContactPairPoint* buffer, uint32_t capacity) const;
    const ContactPairPoint* points;
};

struct ContactPairHeader
{
    RigidActor* actors[2];
    uint32_t flags; // 1 or 2: that actor was removed
};

struct ConstraintInfo
{
    void* constraint;
    void* externalReference;
    uint32_t type;
};

class SimulationEventCallback
{
public:
    virtual ~SimulationEventCallback() = default;
    virtual void onConstraintBreak(ConstraintInfo* constraints, uint32_t count) = 0;
    virtual void onWake(RigidActor** actors, uint32_t count) = 0;
    virtual void onSleep(RigidActor** actors, uint32_t count) = 0;
    virtual void onContact(const ContactPairHeader& header, const ContactPair* pairs, uint32_t count) = 0;
    virtual void onTrigger(TriggerPair* pairs, uint32_t count) = 0;
};

// ---- Queries ---------------------------------------------------------------------

enum QueryHitType : int32_t
{
    kHitNone = 0,
    kHitTouch = 1,
    kHitBlock = 2,
};

enum QueryFlag : uint32_t
{
    kQueryStatic = 1,
    kQueryDynamic = 2,
    kQueryPrefilter = 4,
    kQueryPostfilter = 8,
};

struct QueryFilterData
{
    FilterData data;
    uint32_t flags = kQueryStatic | kQueryDynamic;
};

struct QueryHit
{
    Shape* shape = nullptr;
    RigidActor* actor = nullptr;
    Vec3 position;
    Vec3 normal;
    float distance = 0.0f;
    float u = 0.0f, v = 0.0f;
    uint32_t faceIndex = 0xFFFFFFFFu;
};

class QueryFilterCallback
{
public:
    virtual ~QueryFilterCallback() = default;
    virtual QueryHitType preFilter(const FilterData& queryData, const Shape& shape, const RigidActor& actor) = 0;
    virtual QueryHitType postFilter(const FilterData& queryData, const QueryHit& hit) = 0;
};

// Collects a query's hits: the closest blocking hit, and the touching hits in
// the touch buffer; processTouches empties a full buffer (false ends the query).
class HitCallback
{
public:
    HitCallback(QueryHit* touchBuffer, uint32_t capacity) : touches(touchBuffer), maxTouches(capacity) {}
    virtual ~HitCallback() = default;
    virtual bool processTouches(const QueryHit*, uint32_t) { return false; }
    virtual void finalizeQuery() {}

    bool hasBlock = false;
    QueryHit block;
    QueryHit* touches;
    uint32_t maxTouches;
    uint32_t nbTouches = 0;
};

struct SimulationStatistics
{
    uint32_t nbDynamicBodies = 0;
    uint32_t nbStaticBodies = 0;
};

struct SceneDesc
{
    Vec3 gravity;
    FilterShader filterShader = nullptr;
    CpuDispatcher* cpuDispatcher = nullptr;
    uint32_t flags = 0; // 4 continuous collision, 16 adaptive force
    float bounceThresholdVelocity = 0.2f;
};

class Scene
{
public:
    void addActor(RigidActor& actor);
    void removeActor(RigidActor& actor, bool wakeOnLostTouch = true);
    void addActor(Cloth& cloth);
    void removeActor(Cloth& cloth);
    uint32_t getNbCloths() const;
    uint32_t getCloths(Cloth** buffer, uint32_t capacity) const;
    void setGravity(const Vec3& gravity);
    Vec3 getGravity() const { return mGravity; }
    void setBounceThresholdVelocity(float velocity) { mBounceThreshold = velocity; }
    float getBounceThresholdVelocity() const { return mBounceThreshold; }
    uint32_t getFlags() const { return mFlags; }
    void setSimulationEventCallback(SimulationEventCallback* callback) { mCallback = callback; }
    SimulationEventCallback* getSimulationEventCallback() const { return mCallback; }
    SimulationStatistics getSimulationStatistics() const;
    TaskManager* getTaskManager() { return &mTaskManager; }
    // Hands the step to the dispatcher as one task; the completion task, when
    // given, loses one reference when the step is done.
    void simulate(float elapsedTime, Task* completion = nullptr);
    // The events of the last step go to the callback here, on the calling thread.
    bool fetchResults(bool block);
    // Drops the cached pair decisions of the actor's shapes.
    void resetFiltering(RigidActor& actor);

    bool raycast(const Vec3& origin, const Vec3& unitDirection, float distance, HitCallback& hits,
                 const QueryFilterData& filter = QueryFilterData(), QueryFilterCallback* callback = nullptr) const;
    // Shapes whose world bounds overlap the box, as touches.
    bool overlapBox(const Vec3& halfExtents, const Pose& pose, HitCallback& hits,
                    const QueryFilterData& filter = QueryFilterData(), QueryFilterCallback* callback = nullptr) const;
    void release();

private:
    friend class Physics;
    friend struct KitAccess;
    explicit Scene(CpuDispatcher* dispatcher) : mTaskManager(dispatcher) {}
    TaskManager mTaskManager;
    SimulationEventCallback* mCallback = nullptr;
    FilterShader mShader = nullptr;
    Vec3 mGravity;
    float mBounceThreshold = 0.2f;
    uint32_t mFlags = 0;
    void* mBullet = nullptr;
};

// Sphere swept from origin along the unit direction against one shape at a pose.
bool SweepSphere(float radius, const Vec3& origin, const Vec3& unitDirection, float distance, const Shape& shape,
                 const Pose& shapePose, QueryHit& hit);
// World bounds of a geometry at a pose, grown by inflation (1 = none added).
Bounds GetGeometryBounds(const Geometry& geometry, const Pose& pose, float inflation = 1.0f);

// ---- Meshes and cooking ----------------------------------------------------------

class OutputStream
{
public:
    virtual ~OutputStream() = default;
    virtual uint32_t write(const void* source, uint32_t count) = 0;
};
class InputStream
{
public:
    virtual ~InputStream() = default;
    virtual uint32_t read(void* destination, uint32_t count) = 0;
};

enum MeshFlag : uint32_t
{
    kMeshFlipNormals = 1,
    kMesh16BitIndices = 2,
};
enum ConvexFlag : uint32_t
{
    kConvexComputeHull = 4,
};

struct BoundedData
{
    const void* data = nullptr;
    uint32_t stride = 0;
    uint32_t count = 0;
};
struct TriangleMeshDesc
{
    BoundedData points;
    BoundedData triangles;
    uint32_t flags = 0;
};
struct ConvexMeshDesc
{
    BoundedData points;
    uint32_t flags = 0;
    uint16_t vertexLimit = 256;
};

// What the engine holds only as an opaque kit object (a mesh or a height field) and
// hands back to be released: release frees it as the kind it is.
class KitObject
{
public:
    virtual void release() = 0;

protected:
    ~KitObject() = default;
};

class TriangleMesh final : public KitObject
{
public:
    uint32_t getNbVertices() const;
    uint32_t getNbTriangles() const;
    const Vec3* getVertices() const;
    const uint32_t* getTriangles() const;
    // The source triangle of each cooked triangle.
    const uint32_t* getTrianglesRemap() const;
    void release() override;

private:
    friend class Physics;
    friend struct KitAccess;
    TriangleMesh() = default;
    void* mData = nullptr;
};

class ConvexMesh final : public KitObject
{
public:
    uint32_t getNbVertices() const;
    const Vec3* getVertices() const;
    void release() override;

private:
    friend class Physics;
    friend struct KitAccess;
    ConvexMesh() = default;
    void* mData = nullptr;
};

class HeightField final : public KitObject
{
public:
    uint32_t rows = 0, columns = 0;
    void release() override;
};
struct HeightFieldDesc
{
    uint32_t rows = 0, columns = 0;
};

struct CookingParams
{
    TolerancesScale scale;
    int32_t targetPlatform = 0;
};

class Cooking
{
public:
    const CookingParams& getParams() const { return mParams; }
    void setParams(const CookingParams& params) { mParams = params; }
    bool cookTriangleMesh(const TriangleMeshDesc& desc, OutputStream& stream) const;
    bool cookConvexMesh(const ConvexMeshDesc& desc, OutputStream& stream) const;
    void release();

private:
    friend Cooking* CreateCooking(uint32_t, Foundation&, const CookingParams&);
    CookingParams mParams;
};

Cooking* CreateCooking(uint32_t version, Foundation& foundation, const CookingParams& params);

// ---- Cloth ---------------------------------------------------------------------
// A cloth is a set of particles in its own frame (its global pose) held together by
// the edges of a cooked fabric. Each step moves the free particles under gravity
// (Verlet), pulls the edges back toward their rest lengths by the stretch
// stiffness, keeps each particle inside its motion constraint and outside its
// separation constraint, and pushes it out of the collision spheres and capsules.
// Particles of inverse weight 0 do not move.

struct ClothParticle
{
    Vec3 position;
    float inverseWeight;
};
static_assert(sizeof(ClothParticle) == 16, "particles are handed over with a 16-byte stride");

// Points (with their inverse weights) and a 16-bit triangle list to cook from.
struct ClothMeshDesc
{
    const void* points = nullptr;
    uint32_t pointStride = 0;
    uint32_t pointCount = 0;
    const void* inverseWeights = nullptr; // one float per point, same stride
    const uint16_t* triangles = nullptr;
    uint32_t triangleCount = 0;
};

class ClothFabric
{
public:
    uint32_t getNbParticles() const { return mParticleCount; }
    uint32_t getNbEdges() const;
    uint32_t getNbTethers() const;
    void release();

private:
    friend ClothFabric* CookClothFabric(const ClothMeshDesc&, const Vec3&, bool);
    friend class Cloth;
    uint32_t mParticleCount = 0;
    void* mData = nullptr;
};

// Null when the description has no points, no triangles or an index out of range.
// With tethers, every free particle is tied to its nearest fixed particle
// (against the gravity direction, the way a hanging cloth is held).
ClothFabric* CookClothFabric(const ClothMeshDesc& desc, const Vec3& gravity, bool useTethers);

enum ClothFabricPhaseType : uint32_t
{
    kClothPhaseVertical = 1,
    kClothPhaseHorizontal = 2,
    kClothPhaseBending = 3,
};
enum ClothFlag : uint32_t
{
    kClothSweptContact = 2,
};
struct ClothStretchConfig
{
    float stiffness = 1.0f;
    float stiffnessMultiplier = 1.0f;
    float compressionLimit = 1.0f;
    float stretchLimit = 1.0f;
};
struct ClothTetherConfig
{
    float stiffness = 1.0f;
    float stretchLimit = 1.0f;
};
struct ClothCollisionSphere
{
    Vec3 position;
    float radius = 0.0f;
};
// A particle stays within radius of the position (motion) or at least radius away
// from it (separation); both in the cloth's frame.
struct ClothParticleMotionConstraint
{
    Vec3 position;
    float radius = 0.0f;
};
using ClothParticleSeparationConstraint = ClothParticleMotionConstraint;

class Cloth
{
public:
    ClothFabric* getFabric() const { return mFabric; }
    Scene* getScene() const { return mScene; }
    uint32_t getNbParticles() const;
    // Current particles, in the cloth's frame.
    const ClothParticle* getParticles() const;
    // Sets current and (when given) previous particles; null previous keeps them equal.
    void setParticles(const ClothParticle* current, const ClothParticle* previous);

    Pose getGlobalPose() const { return mGlobalPose; }
    void setGlobalPose(const Pose& pose);
    // The pose the next step moves the cloth frame to.
    void setTargetPose(const Pose& pose);
    // The next step starts from the particles as they are, without the motion of
    // the frame or of the particles before.
    void clearInterpolation();

    ClothStretchConfig getStretchConfig(ClothFabricPhaseType type) const;
    void setStretchConfig(ClothFabricPhaseType type, const ClothStretchConfig& config);
    ClothTetherConfig getTetherConfig() const { return mTether; }
    void setTetherConfig(const ClothTetherConfig& config) { mTether = config; }
    uint32_t getClothFlags() const { return mClothFlags; }
    void setClothFlag(ClothFlag flag, bool value);
    uint32_t getActorFlags() const { return mActorFlags; }
    void setActorFlag(ActorFlag flag, bool value);
    Vec3 getDampingCoefficient() const { return mDamping; }
    void setDampingCoefficient(const Vec3& damping) { mDamping = damping; }
    Vec3 getLinearInertiaScale() const { return mLinearInertia; }
    void setLinearInertiaScale(const Vec3& scale) { mLinearInertia = scale; }
    Vec3 getAngularInertiaScale() const { return mAngularInertia; }
    void setAngularInertiaScale(const Vec3& scale) { mAngularInertia = scale; }
    float getFrictionCoefficient() const { return mFriction; }
    void setFrictionCoefficient(float friction) { mFriction = friction; }
    float getCollisionMassScale() const { return mCollisionMassScale; }
    void setCollisionMassScale(float scale) { mCollisionMassScale = scale; }
    float getSolverFrequency() const { return mSolverFrequency; }
    void setSolverFrequency(float frequency) { mSolverFrequency = frequency; }
    float getSleepLinearVelocity() const { return mSleepLinearVelocity; }
    void setSleepLinearVelocity(float velocity) { mSleepLinearVelocity = velocity; }

    // Four indices per virtual particle (three particles and a weight-table entry).
    void setVirtualParticles(uint32_t count, const uint32_t* indices, uint32_t weightCount, const Vec3* weights);
    uint32_t getNbVirtualParticles() const;

    void setCollisionSpheres(const ClothCollisionSphere* spheres, uint32_t count);
    uint32_t getNbCollisionSpheres() const;
    const ClothCollisionSphere* getCollisionSpheres() const;
    // A capsule between two of the spheres set; ignored when either index is out of range.
    void addCollisionCapsule(uint32_t first, uint32_t second);
    uint32_t getNbCollisionCapsules() const;

    // One entry per particle, or null to remove them.
    void setMotionConstraints(const ClothParticleMotionConstraint* constraints);
    uint32_t getNbMotionConstraints() const;
    const ClothParticleMotionConstraint* getMotionConstraints() const;
    void setSeparationConstraints(const ClothParticleSeparationConstraint* constraints);
    uint32_t getNbSeparationConstraints() const;

    // World bounds of the particles, grown by inflation (1 = none added).
    Bounds getWorldBounds(float inflation = 1.0f) const;

    // One step of the cloth under the scene's gravity (the scene's step calls it).
    void step(float elapsedTime, const Vec3& gravity);

    void* userData = nullptr;
    void release();

private:
    friend class Physics;
    friend class Scene;
    ClothFabric* mFabric = nullptr;
    Scene* mScene = nullptr;
    void* mData = nullptr;
    Pose mGlobalPose;
    ClothStretchConfig mStretch[4];
    ClothTetherConfig mTether;
    uint32_t mClothFlags = 0, mActorFlags = 0;
    Vec3 mDamping, mLinearInertia{1, 1, 1}, mAngularInertia{1, 1, 1};
    float mFriction = 0.0f, mCollisionMassScale = 0.0f;
    float mSolverFrequency = 60.0f, mSleepLinearVelocity = 0.0f;
};

class ControllerManager
{
public:
    Scene* scene = nullptr;
    void release();
};
ControllerManager* CreateControllerManager(Scene& scene);

// ---- Physics ---------------------------------------------------------------------

class Physics
{
public:
    RigidActor* createRigidStatic(const Pose& pose);
    RigidActor* createRigidDynamic(const Pose& pose);
    Material* createMaterial(float staticFriction, float dynamicFriction, float restitution);
    uint32_t getNbMaterials() const;
    Material* getMaterial(uint32_t index) const;
    Scene* createScene(const SceneDesc& desc);
    TriangleMesh* createTriangleMesh(InputStream& stream);
    ConvexMesh* createConvexMesh(InputStream& stream);
    HeightField* createHeightField(const HeightFieldDesc& desc);
    // Null without a fabric or when the particle count is not the fabric's.
    Cloth* createCloth(const Pose& pose, ClothFabric& fabric, const ClothParticle* particles, uint32_t flags);
    const TolerancesScale& getTolerancesScale() const { return mScale; }
    Foundation& getFoundation() { return *mFoundation; }
    void release();

private:
    friend Physics* CreatePhysics(uint32_t, Foundation&, const TolerancesScale&);
    Foundation* mFoundation = nullptr;
    TolerancesScale mScale;
};

Physics* CreatePhysics(uint32_t version, Foundation& foundation, const TolerancesScale& scale);
bool InitExtensions(Physics& physics);
void CloseExtensions();
bool InitVehicleSDK(Physics& physics);
void CloseVehicleSDK();

// ---- Vehicles ----
// A vehicle: the actor it drives and the query shapes of its wheels. The kit
// carries no drive or tyre model: vehicles are registered and their query state
// kept, but nothing moves them.
struct Vehicle
{
    RigidActor* actor = nullptr;
    Shape** wheelShapes = nullptr;
    uint32_t wheelCount = 0;
};

// What a wheel's suspension query found under it.
struct WheelQueryResult
{
    Shape* tireContactShape = nullptr;
    RigidActor* tireContactActor = nullptr;
    bool isInAir = true;
};
} // namespace PhysicsKit
