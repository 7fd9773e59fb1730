#pragma once

#include "External/GIKit/EnlightenData.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

// The kit's runtime: a worker that owns the systems, probe sets, lights and
// environments and solves radiosity on them, the command ring through which the
// application changes them, the thread-group interface that runs the solver's
// tasks, and the GPU texture interfaces through which results reach textures.
//
// The solver is progressive Jacobi radiosity: every update tick computes, for each
// cluster i of a system with work pending,
//     I_i = direct_i + sky_i + bounce · Σ_j F_ij R_j(previous tick)
//     R_i = emission_i + albedo_i · I_i
// where I is the irradiance that the output texels show and R the radiosity that
// the cluster sends on. Direct light has no occlusion. Clusters are split into
// pieces that the thread group's tasks share out by index, and every piece writes
// only its own clusters from values of the previous tick, so the result is the
// same bytes for any number of threads.
namespace Enlighten
{
class MultithreadCpuWorker;

// ---- Commands ----
class Command
{
public:
    virtual ~Command() = default;
    virtual void Execute(MultithreadCpuWorker* worker) const = 0;
};

// A ring of commands built in place by one producer and run in order by the worker.
class CommandQueue
{
public:
    static constexpr size_t kCapacity = 1 << 16;
    CommandQueue();
    ~CommandQueue();
    // Room for a command of the given size, 16-byte aligned; waits while the ring is
    // full. One reservation at a time; Commit makes it visible.
    void* Reserve(size_t size);
    void Commit();
    // Runs and destroys every committed command; answers how many ran.
    int ExecuteCommitted(MultithreadCpuWorker* worker);
    bool IsEmpty();

private:
    struct Entry;
    std::mutex m_Mutex;
    std::condition_variable m_Space;
    Geo::u8* m_Ring = nullptr;
    size_t m_Head = 0;     // first committed entry not yet run
    size_t m_Tail = 0;     // end of the committed entries
    size_t m_Reserved = 0; // start of the open reservation
    size_t m_ReservedEnd = 0;
    size_t m_Used = 0;
};

// ---- Thread group ----
// Answers whether a task should stop after its current piece of work.
class TaskStopQuery
{
public:
    virtual bool ShouldStop() const = 0;

protected:
    ~TaskStopQuery() = default;
};

// One per thread, consecutive, for IThreadGroup::ExecuteTasks.
struct TaskRecord
{
    MultithreadCpuWorker* m_Worker = nullptr;
    const TaskStopQuery* m_StopQuery = nullptr;
    s32 m_ThreadIndex = 0;
    s32 m_Pad = 0;
};
static_assert(sizeof(TaskRecord) == 24);

class IThreadGroup
{
public:
    virtual void Release() = 0;
    virtual ~IThreadGroup() = default;
    virtual void StartThreads() = 0;
    virtual void StopThreads() = 0;
    virtual s32 GetNumThreads() const = 0;
    // Runs task i on thread i and returns when all have finished.
    virtual void ExecuteTasks(TaskRecord* tasks) = 0;
};

// ---- GPU textures ----
class IGpuTextureUpdater
{
public:
    virtual void Release() = 0;
    virtual ~IGpuTextureUpdater() = default;
    virtual void* GetTextureData() = 0;
    virtual s32 GetRowPitch() = 0;
    virtual s32 GetSlicePitch() = 0;
    virtual bool IsWriteCombined() = 0;
    virtual void BeginWrite() = 0;
    virtual void EndWrite() = 0;
    virtual void BeginCommit() = 0;
    virtual void EndCommit() = 0;
    virtual bool IsKind(s32 kind) const = 0;
};

class IGpuTexture
{
public:
    virtual void Release() = 0;
    virtual ~IGpuTexture() = default;
    virtual IGpuTextureUpdater* GetUpdater() = 0;
};

// Output texels are RGBM: colour = rgb × a × kRGBMRange.
constexpr float kRGBMRange = 5.0f;
void EncodeRGBM(const float colour[3], Geo::u8 texel[4]);
void DecodeRGBM(const Geo::u8 texel[4], float colour[3]);

// ---- Inputs ----
enum LightType : s32
{
    eLightPoint = 0,
    eLightSpot = 1,
    eLightDirectional = 2,
};

struct InputLight
{
    s32 type = eLightPoint;
    float colour[3] = {0, 0, 0};
    float position[3] = {0, 0, 0};
    float direction[3] = {0, 0, 1}; // where the light travels (spot and directional)
    float range = 10.0f;
    float cosOuter = 0.0f; // spot cone: 0 beyond the outer angle, full inside the inner
    float cosInner = 1.0f;
    const struct FalloffTable* falloff = nullptr; // the worker's table when null
};

// Attenuation of point and spot lights: one value per sample distance (distance /
// range, from the range's edge in to the light itself), interpolated linearly in
// distance between neighbouring samples. The application may fill the values.
struct FalloffTable
{
    static constexpr int kSize = 16;
    static const float kSampleDistances[kSize];
    float values[kSize];
    // 1 / (1 + 25 d²) at each sample, 0 at the range's edge.
    static FalloffTable Default();
    float Sample(float distanceSquaredOverRangeSquared) const;
};

// ---- Light records ----
// The application's lights as the kit's update operation takes them, one record
// per kind; kit types: 0 spot, 1 point, 2 directional.
struct LightRecordHeader
{
    s32 type;
    Geo::u8 flag = 0;
    Geo::u8 unused[3] = {};
    Geo::u8 zeros[8] = {};
};
static_assert(sizeof(LightRecordHeader) == 16);

struct PointLight
{
    LightRecordHeader header{1};
    float position[4];
    float colour[4];
    s32 reserved = 0;
    float range;
    const FalloffTable* falloff;
};
static_assert(sizeof(PointLight) == 64);

struct Spotlight
{
    LightRecordHeader header{0};
    float position[4];
    float direction[4];
    float colour[4];
    s32 reserved = 0;
    float range;
    float outerAngle; // the full cone, radians
    float innerAngle;
    const FalloffTable* falloff;
    Geo::u8 unusedEnd[8];
};
static_assert(sizeof(Spotlight) == 96);

struct DirectionalLight
{
    LightRecordHeader header{2};
    float direction[4];
    float colour[4];
    s32 reserved = -1;
    Geo::u8 unusedEnd[12];
};
static_assert(sizeof(DirectionalLight) == 64);

// What the worker's light-update operation receives.
struct LightUpdateRecord
{
    GeoGuid id;
    const void* light; // a PointLight, Spotlight or DirectionalLight
    s32 valueA;
    s32 valueB;
    Geo::u8 flagA;
    Geo::u8 flagB;
};

// The converted light a record describes (the solver's form).
InputLight ToInputLight(const void* record);

struct SystemDescription
{
    GeoGuid id;
    const RadSystemCore* core = nullptr;
    const InputWorkspace* workspace = nullptr;
    const void* visibility = nullptr;
};

// What SetAlbedoData takes: the albedo and emissive buffers as the application
// brought them up to date (per-cluster values), taken as they are. The words
// before, between and after them are the layout's and stay null.
struct SystemAlbedoData
{
    const void* m_Reserved0 = nullptr;
    const void* m_Reserved1 = nullptr;
    const void* m_AlbedoBuffer = nullptr;
    const void* m_EmissiveBuffer = nullptr;
    const void* m_Reserved2 = nullptr;
    // 1: the buffers hold values to take.
    Geo::u8 m_BuffersReady = 0;
};
static_assert(sizeof(SystemAlbedoData) == 48);

struct CopyInputLightingBufferInfo
{
    GeoGuid m_SystemId;
    // Receives a kit block of clusterCount × 4 floats (description
    // "InputLightingBuffer"), or null for an unknown system.
    void** m_Output = nullptr;
};
static_assert(sizeof(CopyInputLightingBufferInfo) == 24);

// ---- Systems ----
// Update flags of a system: what must be computed again.
enum SystemUpdateFlags : u32
{
    eUpdateInputLighting = 1,
    eUpdateEnvironment = 2,
    eUpdateMaterials = 4,
};

// A system's solved output in the two output forms, waiting to be written into
// its textures. Made on the application's thread, handed to the worker with the
// system; the worker marks it when it wrote a new solution.
class CpuSystemSolutionSpace
{
public:
    CpuSystemSolutionSpace(IGpuTexture* const textures[2], s32 width, s32 height);
    ~CpuSystemSolutionSpace();
    CpuSystemSolutionSpace(const CpuSystemSolutionSpace&) = delete;
    CpuSystemSolutionSpace& operator=(const CpuSystemSolutionSpace&) = delete;

    bool HasPendingOutput() const { return m_Pending; }
    // Writes the output through the textures' updaters and clears the pending mark.
    void CommitOutput();
    // Every texture written by CommitOutput so far.
    int GetCommittedTextureCount() const { return m_CommittedTextures; }

    s32 GetWidth() const { return m_Width; }
    s32 GetHeight() const { return m_Height; }
    std::vector<Geo::u8> m_Texels[2];
    bool m_Pending = false;

private:
    IGpuTexture* m_Textures[2] = {nullptr, nullptr};
    s32 m_Width = 0;
    s32 m_Height = 0;
    int m_CommittedTextures = 0;
};

class BaseSystem
{
public:
    explicit BaseSystem(const SystemDescription& description);
    virtual ~BaseSystem();
    // Called on the committing thread for every system: commits the pending output
    // of its solution space.
    virtual void CommitOutput();
    // The system's solution space (index 0, the only one), null before one was set.
    CpuSystemSolutionSpace* GetSolutionSpace(int index) const { return index == 0 ? m_SolutionSpace : nullptr; }
    virtual void SetAlbedoData(const SystemAlbedoData* data);
    // The two words of the environment's GUID; a change sets eUpdateEnvironment.
    void SetEnvironmentGuid(u64 a, u64 b);

    const GeoGuid& GetId() const { return m_Id; }
    const GeoGuid& GetEnvironmentGuid() const { return m_EnvironmentGuid; }
    bool IsValid() const { return m_Valid; }
    s32 GetClusterCount() const { return m_View.header.clusterCount; }
    const RadSystemView& GetView() const { return m_View; }
    u32 m_UpdateFlags = eUpdateInputLighting | eUpdateEnvironment;
    bool m_Pending = true;

    // Solver state, float4 per cluster.
    std::vector<float> m_Albedo, m_Emission;
    std::vector<float> m_InputLighting; // direct + sky
    std::vector<float> m_Irradiance;
    std::vector<float> m_Radiosity, m_PreviousRadiosity;

private:
    GeoGuid m_Id;
    GeoGuid m_EnvironmentGuid;
    RadSystemView m_View;
    const float* m_SkyTransfer = nullptr;
    bool m_Valid = false;
    CpuSystemSolutionSpace* m_SolutionSpace = nullptr;
    friend class MultithreadCpuWorker;
};

// The kit's own system; applications may create a subclass instead
// (MultithreadCpuUpdateManager::CreateSystem).
class CpuSystem : public BaseSystem
{
public:
    using BaseSystem::BaseSystem;
};

class BaseProbeSet
{
public:
    BaseProbeSet(const GeoGuid& id, const RadProbeSetCore* core, float* output);
    void SetEnvironmentGuid(u64 a, u64 b);
    const GeoGuid& GetId() const { return m_Id; }
    const GeoGuid& GetEnvironmentGuid() const { return m_EnvironmentGuid; }
    bool IsValid() const { return m_Valid; }
    s32 GetProbeCount() const { return m_View.header.probeCount; }

private:
    GeoGuid m_Id;
    GeoGuid m_EnvironmentGuid;
    ProbeSetView m_View;
    float* m_Output = nullptr;
    std::vector<float> m_Solved; // 27 per probe
    bool m_Valid = false;
    bool m_Pending = true;
    bool m_Marked = false;
    friend class MultithreadCpuWorker;
};

struct CommitCounts
{
    int textures = 0;
    int probeSets = 0;
};

// ---- Worker ----
class MultithreadCpuWorker
{
public:
    // With a worker thread, commands and update ticks run on it in queue order;
    // without, commands act at once on the caller's thread.
    MultithreadCpuWorker(IThreadGroup* threadGroup, bool useWorkerThread);
    virtual ~MultithreadCpuWorker();

    bool HasWorkerThread() const { return m_UseWorkerThread; }
    void* ReserveCommand(size_t size) { return m_Queue.Reserve(size); }
    void CommitCommand() { m_Queue.Commit(); }
    void SignalEvent();
    // Builds the command in the queue or runs it now.
    template <class C, class... Args> void Send(Args&&... args)
    {
        if (HasWorkerThread())
        {
            new (ReserveCommand(sizeof(C))) C(static_cast<Args&&>(args)...);
            CommitCommand();
            SignalEvent();
        }
        else
            C(static_cast<Args&&>(args)...).Execute(this);
    }

    // Queues a copy of a command built elsewhere.
    template <class C> void SendCopy(const C& command)
    {
        new (ReserveCommand(sizeof(C))) C(command);
        CommitCommand();
        SignalEvent();
    }

    BaseSystem* FindSystem(const GeoGuid& id);
    BaseProbeSet* FindProbeSet(const GeoGuid& id);
    virtual void CopyInputLighting(CopyInputLightingBufferInfo* info);

    // One piece of the current batch for the thread; false when none is left.
    virtual bool ExecuteTaskStep(s32 threadIndex);

    // ---- Worker-side operations (run by commands) ----
    void DoAddSystem(BaseSystem* system);
    void DoRemoveSystem(const GeoGuid& id);
    void DoSetSolutionSpace(const GeoGuid& id, CpuSystemSolutionSpace* space);
    void DoAddProbeSet(BaseProbeSet* probeSet);
    void DoRemoveProbeSet(const GeoGuid& id);
    void DoSetLights(const std::vector<InputLight>& lights);
    // Adds or replaces the light of the record's ID.
    virtual void UpdateLight(const LightUpdateRecord& record);
    void DoRemoveLight(const GeoGuid& id);
    size_t GetLightCount() const { return m_Lights.size() + m_KeyedLights.size(); }
    void DoSetEnvironment(const GeoGuid& id, const float sh[kSHFloats]);
    void DoSetBounceScale(float scale);
    void DoSetOutputScale(float scale);
    void DoSetFalloffTable(const FalloffTable& table);
    void DoSetConvergenceThreshold(float threshold);
    void DoUpdateTick();
    void DoRemoveAll();
    void DoRemoveEnvironment(const GeoGuid& id);
    void DoMarkAllPending();

    // ---- Results (read after a flush) ----
    bool IsPending() const;
    int GetMarkedCount();
    float GetLastLargestChange() const { return m_LastLargestChange; }
    int GetTickCount() const { return m_Ticks; }
    // Area-weighted mean radiosity of every valid system.
    void GetMeanRadiosity(float rgb[3]) const;
    // Copies marked outputs through the updaters and probe results to their
    // buffers, on the caller's thread; answers how many outputs were copied.
    int CommitOutputs(CommitCounts* counts = nullptr);
    // With a worker thread: whether the ticks queued and not yet run reach the limit
    // (the caller adds no work this frame).
    bool IsSaturated();
    static constexpr int kMaxQueuedTicks = 2;
    // Waits until every command sent so far has run.
    void FlushAndWait();

protected:
    void StopWorkerThread();
    std::atomic<int> m_QueuedTicks{0};

private:
    struct SystemEntry
    {
        BaseSystem* system = nullptr;
    };
    struct Piece
    {
        int kind = 0; // 0 clusters, 1 output rows, 2 probe set
        SystemEntry* entry = nullptr;
        BaseProbeSet* probeSet = nullptr;
        s32 begin = 0;
        s32 end = 0;
        float largestChange = 0.0f;
    };

    void RunBatch();
    void RunPiece(Piece& piece);
    void SolveClusters(Piece& piece);
    void ComputeInputLighting(BaseSystem& system, s32 begin, s32 end);
    void WriteOutputRows(Piece& piece);
    void SolveProbeSet(BaseProbeSet& probeSet);
    const float* FindEnvironment(const GeoGuid& id) const;
    void WorkerThreadLoop();
    void MarkLightingChanged();
    void DestroySystem(SystemEntry& entry);

    IThreadGroup* m_ThreadGroup = nullptr;
    bool m_UseWorkerThread = false;
    CommandQueue m_Queue;
    std::thread m_Thread;
    std::mutex m_EventMutex;
    std::condition_variable m_Event;
    std::condition_variable m_Flushed;
    u64 m_Signals = 0;
    u64 m_Sent = 0;
    u64 m_Executed = 0;
    bool m_Quit = false;

    std::map<GeoGuid, SystemEntry> m_Systems;
    std::map<GeoGuid, BaseProbeSet*> m_ProbeSets;
    std::map<GeoGuid, std::vector<float>> m_Environments;
    std::vector<InputLight> m_Lights;
    std::map<GeoGuid, InputLight> m_KeyedLights;
    FalloffTable m_Falloff = FalloffTable::Default();
    float m_BounceScale = 1.0f;
    float m_OutputScale = 1.0f;
    float m_ConvergenceThreshold = 1e-4f;
    float m_LastLargestChange = 0.0f;
    int m_Ticks = 0;

    std::vector<Piece> m_Pieces;
    std::vector<size_t> m_Cursor; // per thread: next piece index
    std::mutex m_OutputMutex;     // solution-space texels and probe results
};

// The solver's settings as one record (34 bytes): mode, output scale, bounce scale,
// convergence threshold (the temporal coherence threshold × 1e-4), and values the
// kit keeps as they come.
#pragma pack(push, 1)
struct SolverSettings
{
    s32 mode = 1;
    float outputScale = 1.0f;
    float bounceScale = 0.9f;
    float temporalThreshold = 1.0f;
    float reserved16 = 0.0625f;
    float reserved20 = 1.0f;
    s32 reserved24 = 0;
    Geo::u8 reserved28[4] = {0, 0, 1, 1};
    Geo::u8 reserved32 = 1;
    Geo::u8 resend = 0;
};
#pragma pack(pop)
static_assert(sizeof(SolverSettings) == 34);

// Projects a cube of linear RGBA float texels (six faces of resolution², face
// order +x, -x, +y, -y, +z, -z) onto spherical harmonics of radiance.
void ProjectEnvironmentCube(s32 resolution, const float* texels, float sh[kSHFloats]);

// ---- Update manager ----
struct UpdateManagerProperties
{
    IThreadGroup* m_ThreadGroup = nullptr; // null: tasks run on the worker's thread
    bool m_UseWorkerThread = false;
};

// The requests a manager has been given, counted per kind on the sending thread
// (what a caller sent, not what the worker has run yet).
enum class KitCall : int
{
    AddSystem,
    RemoveSystem,
    AddProbeSet,
    RemoveProbeSet,
    SetEnvironment,
    RemoveEnvironment,
    RemoveLight,
    SetSolverSettings,
    SetUpdateCounter,
    Count
};

class MultithreadCpuUpdateManager : public MultithreadCpuWorker
{
public:
    int GetCallCount(KitCall call) const { return m_Calls[int(call)]; }

    explicit MultithreadCpuUpdateManager(const UpdateManagerProperties& properties);
    // Destroys the manager (through the kit's allocator when it was made by Create).
    virtual void Release();
    ~MultithreadCpuUpdateManager() override;
    // One update tick: one Jacobi bounce of every system with work pending.
    virtual void Update();
    // Makes the object for a system the manager adds (the kit's CpuSystem, in a
    // block of the kit's allocator described "CpuSystem").
    virtual BaseSystem* CreateSystem(const SystemDescription& description);

    static MultithreadCpuUpdateManager* Create(const UpdateManagerProperties& properties);

    // Each of these is a command: queued for the worker thread or run at once.
    void EnqueueAddSystem(const SystemDescription& description);
    // Adds a system made by CreateSystem; the manager owns it from now on. A
    // manager that already holds a system of that GUID refuses (false) and the
    // system stays the caller's (DestroyCreatedSystem).
    bool EnqueueAddCreatedSystem(BaseSystem* system);
    void DestroyCreatedSystem(BaseSystem* system);
    void EnqueueRemoveSystem(const GeoGuid& id);
    // Takes ownership of the two textures (released with the system).
    // Makes the solution space of a system from its core (the output size) and hands
    // it to the system. Null, the textures released, when the core has no output or
    // the memory cannot be had.
    CpuSystemSolutionSpace* AllocateSystemSolutionSpace(const GeoGuid& id, const RadSystemCore* core,
                                                        IGpuTexture* const textures[2]);
    // output: 27 floats per probe (red, green, blue; real SH of radiance), written
    // by CommitOutputs.
    // Refused (false) while a probe set of that GUID is held.
    bool EnqueueAddProbeSet(const GeoGuid& id, const RadProbeSetCore* core, float* output);
    void EnqueueRemoveProbeSet(const GeoGuid& id);
    void EnqueueSetLights(const InputLight* lights, s32 count);
    void EnqueueRemoveLight(const GeoGuid& id);
    void EnqueueSetEnvironment(const GeoGuid& id, const float sh[kSHFloats]);
    void EnqueueSetBounceScale(float scale);
    void EnqueueSetOutputScale(float scale);
    void EnqueueSetFalloffTable(const FalloffTable& table);
    void EnqueueSetConvergenceThreshold(float threshold);
    void EnqueueRemoveAll();
    void EnqueueSetSolverSettings(const SolverSettings& settings);
    // -1: every system and probe set updates continuously (all pending again).
    void EnqueueSetUpdateCounter(s32 counter);
    void EnqueueSetEnvironmentCube(const GeoGuid& id, s32 resolution, const float* texels);
    void EnqueueRemoveEnvironment(const GeoGuid& id);

protected:
    // Ends the worker thread (after the command it runs) and the thread group's
    // threads. Release calls it before the destructor: a command still running
    // calls virtual functions of the manager, which must not run into a derived
    // class already destroyed.
    void StopThreads();

private:
    void Count(KitCall call) { ++m_Calls[int(call)]; }

    IThreadGroup* m_StartedGroup = nullptr;
    int m_Calls[int(KitCall::Count)] = {};
    // The GUIDs the queued commands leave in the manager (the caller's thread).
    std::set<GeoGuid> m_HeldSystems, m_HeldProbeSets;
};
} // namespace Enlighten
