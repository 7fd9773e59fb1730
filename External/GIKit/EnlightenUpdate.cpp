/*
 * Runs the realtime radiosity solve behind a command queue. The update manager's calls pack their
 * arguments into commands, which the worker executes in the order they were sent. Those commands
 * add or drop systems, probe sets, lights and environments and mark what they affect as pending. A
 * tick then solves the pending systems in pieces spread over the thread group, and afterwards
 * encodes their texels and solves the probe sets from the new radiosity. Results stay in internal
 * buffers until CommitOutputs copies them to the textures and probe outputs. Ticks, commits and
 * changes to the two object maps exclude each other through m_OutputMutex.
 */
#include "External/GIKit/EnlightenUpdate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace Enlighten
{
// ---- Command queue ----
struct CommandQueue::Entry
{
    u64 size; // 0 marks the unused end of the ring
    u64 pad;
};

namespace
{
// Gives the next multiple of 16, so that entries keep the ring's alignment: 0 stays 0, 16 stays 16
// and 17 becomes 32.
size_t RoundUp16(size_t size)
{
    return (size + 15) & ~size_t(15);
}

// The kit's own operations, queued like any command.
class FunctionCommand : public Command
{
public:
    explicit FunctionCommand(std::function<void(MultithreadCpuWorker*)> function) : m_Function(std::move(function)) {}
    void Execute(MultithreadCpuWorker* worker) const override { m_Function(worker); }

private:
    std::function<void(MultithreadCpuWorker*)> m_Function;
};

// Upper bounds of one piece of work. A system of 1300 clusters is cut into 0-512, 512-1024 and
// 1024-1300.
constexpr s32 kClustersPerPiece = 512;
constexpr s32 kRowsPerPiece = 16;
} // namespace

CommandQueue::CommandQueue()
{
    m_Ring = static_cast<Geo::u8*>(Geo::GeoAlignedMalloc(kCapacity, 16, "CommandQueue"));
}

CommandQueue::~CommandQueue()
{
    Geo::GeoAlignedFree(m_Ring, "CommandQueue");
}

// Blocks until the ring has one unbroken stretch for the header and the payload, and returns the
// payload's address. The stretch is not part of m_Tail until Commit, so a second Reserve before
// that would hand out the same bytes: each Reserve must be paired with its Commit before the next
// sender starts.
void* CommandQueue::Reserve(size_t size)
{
    const size_t total = sizeof(Entry) + RoundUp16(size);
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        // m_Head and m_Tail count bytes since the start and are not wrapped; only the remainder
        // picks the place in the ring. Their difference is therefore the number of bytes in use,
        // even after many rounds.
        const size_t offset = m_Tail % kCapacity;
        // An entry may not run over the ring's end, so the rest is given up. With a capacity of
        // 1024 and an offset of 960, a total of 96 wastes 64 bytes and the entry starts at offset
        // 0.
        const size_t waste = offset + total > kCapacity ? kCapacity - offset : 0;
        if (m_Tail + waste + total - m_Head <= kCapacity)
        {
            if (waste != 0)
            {
                // The zero size tells ExecuteCommitted to jump to the start of the ring. It is
                // written before m_Tail moves past it, under the lock, so the reader cannot meet
                // the gap unmarked.
                reinterpret_cast<Entry*>(m_Ring + offset)->size = 0;
                m_Tail += waste;
            }
            break;
        }
        // ExecuteCommitted signals after each entry it frees; the loop then works out the offset
        // and the waste again.
        m_Space.wait(lock);
    }
    m_Reserved = m_Tail;
    m_ReservedEnd = m_Tail + total;
    Entry* entry = reinterpret_cast<Entry*>(m_Ring + m_Tail % kCapacity);
    entry->size = total;
    return entry + 1;
}

// Makes the reserved entry visible to ExecuteCommitted. The command has to be fully constructed by
// now, since the reader may run it as soon as the lock is released.
void CommandQueue::Commit()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Tail = m_ReservedEnd;
}

// Runs the entries that were committed when it was called and returns how many commands ran; later
// ones wait for the next call. The lock is not held while a command executes, so senders can go on
// queuing. One thread at a time may call it, because the head is advanced in a local variable and
// then written back.
int CommandQueue::ExecuteCommitted(MultithreadCpuWorker* worker)
{
    size_t head, tail;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        head = m_Head;
        tail = m_Tail;
    }
    int count = 0;
    while (head < tail)
    {
        Entry* entry = reinterpret_cast<Entry*>(m_Ring + head % kCapacity);
        if (entry->size == 0)
        {
            head += kCapacity - head % kCapacity;
        }
        else
        {
            // The payload is read directly as a Command, so the queued object must have that base
            // at its very start.
            Command* command = reinterpret_cast<Command*>(entry + 1);
            command->Execute(worker);
            // The ring's memory is reused, not freed, so the destructor is called by hand. It
            // releases what the command captured, such as a copied vector of lights.
            command->~Command();
            head += entry->size;
            ++count;
        }
        // The head moves only after the command is done and destroyed. Until then Reserve cannot
        // overwrite it, and IsEmpty stays false while the last command is still running.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Head = head;
        m_Space.notify_all();
    }
    return count;
}

bool CommandQueue::IsEmpty()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Head == m_Tail;
}

// ---- RGBM ----
// A channel in the range RGBM holds: negatives and NaN (damaged input data) are
// black, anything above the range is the range. Converting a NaN or an infinity
// to an int has no defined result.
namespace
{
float RGBMChannel(float value)
{
    // NaN fails the comparison and so takes the zero branch; a test for value <= 0 would let it
    // through.
    return value > 0.0f ? std::min(value, kRGBMRange) : 0.0f;
}
} // namespace

// Stores the largest channel, as a fraction of kRGBMRange, in alpha and the channels relative to
// it. For (range/2, range/4, 0) the fraction is 0.5, alpha becomes 128, and red and green become
// 254 and 127; decoding gives back about 0.49999 of the range for red.
void EncodeRGBM(const float colour[3], Geo::u8 texel[4])
{
    const float r = RGBMChannel(colour[0]), g = RGBMChannel(colour[1]), b = RGBMChannel(colour[2]);
    const float m = std::max(std::max(r, g), b) / kRGBMRange;
    // Rounding up keeps the stored multiplier at or above the true one, so that no channel needs
    // more than 255. The channels are already limited to the range, so this is at most 255.
    const int m8 = int(std::ceil(m * 255.0f));
    // Black leaves here, as the scale below would divide by zero.
    if (m8 <= 0)
    {
        texel[0] = texel[1] = texel[2] = texel[3] = 0;
        return;
    }
    const float scale = 255.0f / (float(m8) / 255.0f * kRGBMRange);
    const float channels[3] = {r, g, b};
    for (int c = 0; c < 3; ++c)
        texel[c] = Geo::u8(std::min(std::lround(channels[c] * scale), 255l));
    texel[3] = Geo::u8(m8);
}

// Inverse of EncodeRGBM up to rounding; a texel with alpha 0 decodes to black whatever its colour
// bytes hold.
void DecodeRGBM(const Geo::u8 texel[4], float colour[3])
{
    const float m = float(texel[3]) / 255.0f * kRGBMRange;
    for (int c = 0; c < 3; ++c)
        colour[c] = float(texel[c]) / 255.0f * m;
}

// ---- Falloff ----
const float FalloffTable::kSampleDistances[kSize] = {1.0f,       1.0f,       0.6813852f, 0.5345225f,
                                                     0.4432026f, 0.3779645f, 0.3273268f, 0.2857143f,
                                                     0.25f,      0.2182179f, 0.1889822f, 0.1611646f,
                                                     0.1336306f, 0.1048285f, 0.0714286f, 0.0f};

// Fills the table with 1 / (1 + 25 d²) at the sample distances, d being the fraction of the
// light's range. At full range the value is forced to 0, where the formula would leave 1/26 and
// show an edge.
FalloffTable FalloffTable::Default()
{
    FalloffTable table;
    for (int i = 0; i < kSize; ++i)
    {
        const float d = kSampleDistances[i];
        table.values[i] = d >= 1.0f ? 0.0f : 1.0f / (1.0f + 25.0f * d * d);
    }
    return table;
}

// Takes the squared distance over the squared range and interpolates linearly between the two
// nearest samples. For x = 0.16, d is 0.4, which lies between samples 4 (0.4432) and 5 (0.3780); t
// is about 0.66 and the default table gives about 0.202.
float FalloffTable::Sample(float x) const
{
    // Written as a negated test so that NaN, like a negative value, is taken as distance 0.
    if (!(x >= 0.0f))
        x = 0.0f;
    const float d = std::sqrt(x);
    if (d >= kSampleDistances[0])
        return values[0];
    // The distances fall with the index; the first one at or below d closes the span.
    int i = 1;
    // The last sample distance is 0 and d is not negative, so the search ends inside the table.
    // Samples 0 and 1 are both 1, but d is below 1 here, so i reaches at least 2 and the span has
    // a width to divide by.
    while (kSampleDistances[i] > d)
        ++i;
    const float outer = kSampleDistances[i - 1];
    const float t = (outer - d) / (outer - kSampleDistances[i]);
    return values[i - 1] + (values[i] - values[i - 1]) * t;
}

// ---- Systems ----
BaseSystem::BaseSystem(const SystemDescription& description) : m_Id(description.id)
{
    if (description.core == nullptr || !ViewRadSystemCore(*description.core, m_View))
    {
        m_View = RadSystemView{};
        Geo::GeoLog(Geo::eLogError, "System has no valid radiosity core");
        return;
    }
    const size_t n = size_t(m_View.header.clusterCount);
    // May be null; ComputeInputLighting then adds no sky light to this system.
    m_SkyTransfer = ViewSkyTransfer(description.visibility, m_View.header.clusterCount);
    m_Albedo.assign(n * 4, 0.0f);
    m_Emission.assign(n * 4, 0.0f);
    // The core's own albedo and emission serve until SetAlbedoData replaces them.
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c)
        {
            m_Albedo[i * 4 + c] = m_View.clusters[i].albedo[c];
            m_Emission[i * 4 + c] = m_View.clusters[i].emission[c];
        }
    m_InputLighting.assign(n * 4, 0.0f);
    m_Irradiance.assign(n * 4, 0.0f);
    m_Radiosity.assign(n * 4, 0.0f);
    // Starting from zero means the first solve gathers no bounced light; each further tick adds
    // one more bounce.
    m_PreviousRadiosity.assign(n * 4, 0.0f);
    m_Valid = true;
}

BaseSystem::~BaseSystem() = default;

// Takes over new per-cluster albedo and emission. It writes the arrays SolveClusters reads and
// holds no lock, so it must not run during a tick.
void BaseSystem::SetAlbedoData(const SystemAlbedoData* data)
{
    if (!m_Valid || data == nullptr || data->m_BuffersReady == 0)
        return;
    const s32 n = m_View.header.clusterCount;
    // A buffer holds its cluster count, then RGBA per cluster; a cluster no texel
    // covered (alpha 0) keeps its value.
    auto take = [&](const void* buffer, std::vector<float>& values) {
        // A buffer made for another cluster count is ignored and the old values stay, as copying
        // it would run past one of the arrays.
        if (buffer == nullptr || *static_cast<const s32*>(buffer) != n)
            return;
        const float* cluster = reinterpret_cast<const float*>(static_cast<const Geo::u8*>(buffer) + 16);
        for (size_t i = 0; i < size_t(n); ++i)
            if (cluster[i * 4 + 3] > 0.0f)
                for (int c = 0; c < 3; ++c)
                    values[i * 4 + c] = cluster[i * 4 + c];
    };
    take(data->m_AlbedoBuffer, m_Albedo);
    take(data->m_EmissiveBuffer, m_Emission);
    // Any flag makes the next solve compute the input lighting again; m_Pending is what makes the
    // tick pick the system up at all.
    m_UpdateFlags |= eUpdateMaterials;
    m_Pending = true;
}

void BaseSystem::CommitOutput()
{
    if (m_SolutionSpace != nullptr && m_SolutionSpace->HasPendingOutput())
        m_SolutionSpace->CommitOutput();
}

// Takes over the caller's reference to both textures, either of which may be null, and gives it
// back in the destructor. The texel images start out as zeros, which decode to black.
CpuSystemSolutionSpace::CpuSystemSolutionSpace(IGpuTexture* const textures[2], s32 width, s32 height)
    : m_Width(width), m_Height(height)
{
    for (int i = 0; i < 2; ++i)
    {
        m_Textures[i] = textures[i];
        m_Texels[i].assign(size_t(width) * size_t(height) * 4, 0);
    }
}

CpuSystemSolutionSpace::~CpuSystemSolutionSpace()
{
    for (IGpuTexture* texture : m_Textures)
        if (texture != nullptr)
            texture->Release();
}

// Copies the encoded texels into the textures' memory. The pending mark is cleared first and for
// both: a texture that has no updater or no memory is passed over and gets its next texels after
// another solve.
void CpuSystemSolutionSpace::CommitOutput()
{
    m_Pending = false;
    const size_t rowBytes = size_t(m_Width) * 4;
    for (int o = 0; o < 2; ++o)
    {
        IGpuTextureUpdater* updater = m_Textures[o] != nullptr ? m_Textures[o]->GetUpdater() : nullptr;
        auto* destination = updater != nullptr ? static_cast<Geo::u8*>(updater->GetTextureData()) : nullptr;
        if (destination == nullptr)
            continue;
        const s32 pitch = updater->GetRowPitch();
        updater->BeginCommit();
        // Copied row by row because the texture's rows may be wider than the image. A width of 10
        // takes 40 bytes, and with a pitch of 256 row 2 starts at byte 512.
        for (s32 y = 0; y < m_Height; ++y)
            std::memcpy(destination + size_t(y) * size_t(pitch), &m_Texels[o][size_t(y) * rowBytes], rowBytes);
        updater->EndCommit();
        // CommitOutputs compares this running count before and after the call to learn how many
        // textures were really written.
        ++m_CommittedTextures;
    }
}

void BaseSystem::SetEnvironmentGuid(u64 a, u64 b)
{
    const GeoGuid guid{a, b};
    // Setting the same environment again must not wake a system that has settled.
    if (guid == m_EnvironmentGuid)
        return;
    m_EnvironmentGuid = guid;
    m_UpdateFlags |= eUpdateEnvironment;
    m_Pending = true;
}

// Output has to hold 27 floats per probe and stay alive as long as the set, since CommitOutputs
// writes to it; the solve itself writes to m_Solved. With a bad core the set is kept but stays
// invalid and is never solved.
BaseProbeSet::BaseProbeSet(const GeoGuid& id, const RadProbeSetCore* core, float* output) : m_Id(id), m_Output(output)
{
    if (core == nullptr || !ViewRadProbeSetCore(*core, m_View))
    {
        m_View = ProbeSetView{};
        Geo::GeoLog(Geo::eLogError, "Probe set has no valid core");
        return;
    }
    m_Solved.assign(size_t(m_View.header.probeCount) * kSHFloats, 0.0f);
    m_Valid = true;
}

void BaseProbeSet::SetEnvironmentGuid(u64 a, u64 b)
{
    m_EnvironmentGuid = GeoGuid{a, b};
    m_Pending = true;
}

// ---- Worker ----
MultithreadCpuWorker::MultithreadCpuWorker(IThreadGroup* threadGroup, bool useWorkerThread)
    : m_ThreadGroup(threadGroup), m_UseWorkerThread(useWorkerThread)
{
    if (m_UseWorkerThread)
        m_Thread = std::thread([this] { WorkerThreadLoop(); });
}

// The thread is joined before anything is destroyed, because it finishes the signalled commands
// first and those still use the systems and probe sets.
MultithreadCpuWorker::~MultithreadCpuWorker()
{
    StopWorkerThread();
    DoRemoveAll();
}

void MultithreadCpuWorker::StopWorkerThread()
{
    // Makes a repeated call harmless: the manager stops the thread in StopThreads and this class's
    // destructor asks again.
    if (!m_Thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_EventMutex);
        m_Quit = true;
        m_Event.notify_all();
    }
    m_Thread.join();
}

// Has to be called once for every committed command, after its Commit: FlushAndWait compares
// m_Sent with the number of commands executed.
void MultithreadCpuWorker::SignalEvent()
{
    std::lock_guard<std::mutex> lock(m_EventMutex);
    ++m_Sent;
    ++m_Signals;
    m_Event.notify_all();
}

void MultithreadCpuWorker::WorkerThreadLoop()
{
    for (;;)
    {
        {
            std::unique_lock<std::mutex> lock(m_EventMutex);
            m_Event.wait(lock, [this] { return m_Signals != 0 || m_Quit; });
            // Quitting waits until no signal is left, so commands signalled before the stop are
            // still run.
            if (m_Quit && m_Signals == 0)
                return;
            // Cleared before the queue is read. A signal that arrives during the run then causes
            // another pass instead of being lost.
            m_Signals = 0;
        }
        const int executed = m_Queue.ExecuteCommitted(this);
        std::lock_guard<std::mutex> lock(m_EventMutex);
        m_Executed += u64(executed);
        m_Flushed.notify_all();
    }
}

// Waits until as many commands have run as were signalled up to now and later. It must not be
// called from a command: the count is raised only after the queue pass returns, so the worker
// would wait for itself. Without a worker thread it returns at once.
void MultithreadCpuWorker::FlushAndWait()
{
    if (!m_UseWorkerThread)
        return;
    std::unique_lock<std::mutex> lock(m_EventMutex);
    // A command can be run between its Commit and its signal, which puts m_Executed ahead of
    // m_Sent for a moment; hence at least, not equal.
    m_Flushed.wait(lock, [this] { return m_Executed >= m_Sent; });
}

BaseSystem* MultithreadCpuWorker::FindSystem(const GeoGuid& id)
{
    auto found = m_Systems.find(id);
    return found == m_Systems.end() ? nullptr : found->second.system;
}

BaseProbeSet* MultithreadCpuWorker::FindProbeSet(const GeoGuid& id)
{
    auto found = m_ProbeSets.find(id);
    return found == m_ProbeSets.end() ? nullptr : found->second;
}

// Hands the caller its own copy of a system's input lighting, four floats per cluster, to be freed
// with the kit's aligned free. The output is set to null first, so an unknown or invalid system or
// a failed allocation reads as null. No lock is taken, so it belongs on the thread that runs the
// ticks.
void MultithreadCpuWorker::CopyInputLighting(CopyInputLightingBufferInfo* info)
{
    if (info == nullptr || info->m_Output == nullptr)
        return;
    *info->m_Output = nullptr;
    BaseSystem* system = FindSystem(info->m_SystemId);
    if (system == nullptr || !system->IsValid())
        return;
    const size_t bytes = system->m_InputLighting.size() * sizeof(float);
    void* copy = Geo::GeoAlignedMalloc(bytes, 16, "InputLightingBuffer");
    if (copy != nullptr && bytes != 0)
        std::memcpy(copy, system->m_InputLighting.data(), bytes);
    *info->m_Output = copy;
}

// Both objects were built in kit memory with placement new, so each is destroyed by hand and then
// freed. The entry must hold a system; it stays in the map with a null pointer, which the caller
// has to erase or fill.
void MultithreadCpuWorker::DestroySystem(SystemEntry& entry)
{
    if (CpuSystemSolutionSpace* space = entry.system->m_SolutionSpace)
    {
        space->~CpuSystemSolutionSpace();
        Geo::GeoAlignedFree(space, "CpuSystemSolutionSpace");
        entry.system->m_SolutionSpace = nullptr;
    }
    entry.system->~BaseSystem();
    Geo::GeoAlignedFree(entry.system, "BaseSystem");
    entry.system = nullptr;
}

// Takes ownership of the system. One with the same ID is destroyed together with its solution
// space, so the new system needs a space of its own, set after this.
void MultithreadCpuWorker::DoAddSystem(BaseSystem* system)
{
    std::lock_guard<std::mutex> lock(m_OutputMutex);
    SystemEntry& entry = m_Systems[system->GetId()];
    if (entry.system != nullptr)
        DestroySystem(entry);
    entry = SystemEntry{};
    entry.system = system;
    // Probe sets find their systems by ID on each solve, so one that referred to this ID before it
    // existed may now gain light.
    for (auto& probeSet : m_ProbeSets)
        probeSet.second->m_Pending = true;
}

void MultithreadCpuWorker::DoRemoveSystem(const GeoGuid& id)
{
    std::lock_guard<std::mutex> lock(m_OutputMutex);
    auto found = m_Systems.find(id);
    if (found == m_Systems.end())
        return;
    DestroySystem(found->second);
    m_Systems.erase(found);
    for (auto& probeSet : m_ProbeSets)
        probeSet.second->m_Pending = true;
}

// Takes ownership of the space, replacing and destroying the system's former one. The system has
// to be added first.
void MultithreadCpuWorker::DoSetSolutionSpace(const GeoGuid& id, CpuSystemSolutionSpace* space)
{
    std::lock_guard<std::mutex> lock(m_OutputMutex);
    auto found = m_Systems.find(id);
    BaseSystem* system = found != m_Systems.end() ? found->second.system : nullptr;
    // Without a system nothing would own the new space, so the new one itself is destroyed, which
    // also releases its textures.
    CpuSystemSolutionSpace* old = system != nullptr ? system->m_SolutionSpace : space;
    if (old != nullptr)
    {
        old->~CpuSystemSolutionSpace();
        Geo::GeoAlignedFree(old, "CpuSystemSolutionSpace");
    }
    if (system == nullptr)
        return;
    system->m_SolutionSpace = space;
    // Texels are written only for systems solved in the same tick, so a settled system must be
    // solved once more to fill the new space.
    system->m_Pending = true;
}

void MultithreadCpuWorker::DoAddProbeSet(BaseProbeSet* probeSet)
{
    std::lock_guard<std::mutex> lock(m_OutputMutex);
    // A new ID gives a null slot, for which the delete does nothing; a known ID has its old set
    // replaced.
    BaseProbeSet*& slot = m_ProbeSets[probeSet->GetId()];
    delete slot;
    slot = probeSet;
}

void MultithreadCpuWorker::DoRemoveProbeSet(const GeoGuid& id)
{
    std::lock_guard<std::mutex> lock(m_OutputMutex);
    auto found = m_ProbeSets.find(id);
    if (found == m_ProbeSets.end())
        return;
    delete found->second;
    m_ProbeSets.erase(found);
}

// Clears systems and probe sets only. Lights, environments and the scales stay and apply to
// whatever is added next.
void MultithreadCpuWorker::DoRemoveAll()
{
    std::lock_guard<std::mutex> lock(m_OutputMutex);
    for (auto& entry : m_Systems)
        DestroySystem(entry.second);
    m_Systems.clear();
    for (auto& probeSet : m_ProbeSets)
        delete probeSet.second;
    m_ProbeSets.clear();
}

// Replaces the whole list; the lights kept by ID in m_KeyedLights are separate and stay.
void MultithreadCpuWorker::DoSetLights(const std::vector<InputLight>& lights)
{
    m_Lights = lights;
    MarkLightingChanged();
}

// Turns a light record into the solver's form. The first four bytes select the layout: 1 is a
// point light, 0 a spotlight and any other value a directional light, so the record must really
// have the size of that type.
InputLight ToInputLight(const void* record)
{
    InputLight light;
    s32 type = -1;
    std::memcpy(&type, record, 4);
    auto copy3 = [](float* to, const float* from) { std::memcpy(to, from, 12); };
    if (type == 1)
    {
        const auto& point = *static_cast<const PointLight*>(record);
        light.type = eLightPoint;
        copy3(light.position, point.position);
        copy3(light.colour, point.colour);
        light.range = point.range;
        // Only the table's address is kept, so the table must live as long as the light does. Null
        // selects the worker's common table.
        light.falloff = point.falloff;
    }
    else if (type == 0)
    {
        const auto& spot = *static_cast<const Spotlight*>(record);
        light.type = eLightSpot;
        copy3(light.position, spot.position);
        copy3(light.direction, spot.direction);
        copy3(light.colour, spot.colour);
        light.range = spot.range;
        // The record holds the full cone angle in radians and the solver compares half angles as
        // cosines: a cone of 60 degrees gives cos(30°), about 0.866.
        light.cosOuter = std::cos(spot.outerAngle * 0.5f);
        light.cosInner = std::cos(spot.innerAngle * 0.5f);
        light.falloff = spot.falloff;
    }
    else
    {
        const auto& directional = *static_cast<const DirectionalLight*>(record);
        light.type = eLightDirectional;
        copy3(light.direction, directional.direction);
        copy3(light.colour, directional.colour);
    }
    return light;
}

// Marks the systems alone. Probe sets need no mark, because a tick that solves any system solves
// every valid probe set too.
void MultithreadCpuWorker::MarkLightingChanged()
{
    for (auto& entry : m_Systems)
    {
        entry.second.system->m_UpdateFlags |= eUpdateInputLighting;
        entry.second.system->m_Pending = true;
    }
}

// Adds the light under its ID or overwrites the one there.
void MultithreadCpuWorker::UpdateLight(const LightUpdateRecord& record)
{
    if (record.light == nullptr)
        return;
    m_KeyedLights[record.id] = ToInputLight(record.light);
    MarkLightingChanged();
}

void MultithreadCpuWorker::DoRemoveLight(const GeoGuid& id)
{
    if (m_KeyedLights.erase(id) != 0)
        MarkLightingChanged();
}

void MultithreadCpuWorker::DoSetEnvironment(const GeoGuid& id, const float sh[kSHFloats])
{
    // Stored even if nothing uses the ID yet; systems and probe sets look it up when they are
    // solved.
    m_Environments[id].assign(sh, sh + kSHFloats);
    for (auto& entry : m_Systems)
        if (entry.second.system->GetEnvironmentGuid() == id)
        {
            entry.second.system->m_UpdateFlags |= eUpdateEnvironment;
            entry.second.system->m_Pending = true;
        }
    for (auto& probeSet : m_ProbeSets)
        if (probeSet.second->GetEnvironmentGuid() == id)
            probeSet.second->m_Pending = true;
}

// Sets no update flag, so the next solve reuses the stored input lighting and only gathers again
// with the new scale.
void MultithreadCpuWorker::DoSetBounceScale(float scale)
{
    m_BounceScale = scale;
    for (auto& entry : m_Systems)
        entry.second.system->m_Pending = true;
}

// The scale is applied when texels are written, and that happens only for solved systems, so they
// are all marked for another solve.
void MultithreadCpuWorker::DoSetOutputScale(float scale)
{
    m_OutputScale = scale;
    for (auto& entry : m_Systems)
        entry.second.system->m_Pending = true;
}

void MultithreadCpuWorker::DoSetFalloffTable(const FalloffTable& table)
{
    m_Falloff = table;
    // Setting the present lights again serves to mark every system's input lighting as changed,
    // since the falloff is part of it.
    DoSetLights(std::vector<InputLight>(m_Lights));
}

// Marks nothing: a system that has settled stays settled, and the new value counts from the next
// solve on.
void MultithreadCpuWorker::DoSetConvergenceThreshold(float threshold)
{
    m_ConvergenceThreshold = threshold;
}

void MultithreadCpuWorker::DoRemoveEnvironment(const GeoGuid& id)
{
    if (m_Environments.erase(id) == 0)
        return;
    for (auto& entry : m_Systems)
        if (entry.second.system->GetEnvironmentGuid() == id)
        {
            entry.second.system->m_UpdateFlags |= eUpdateEnvironment;
            entry.second.system->m_Pending = true;
        }
    for (auto& probeSet : m_ProbeSets)
        probeSet.second->m_Pending = true;
}

void MultithreadCpuWorker::DoMarkAllPending()
{
    for (auto& entry : m_Systems)
    {
        entry.second.system->m_UpdateFlags |= eUpdateEnvironment | eUpdateInputLighting;
        entry.second.system->m_Pending = true;
    }
    for (auto& probeSet : m_ProbeSets)
        probeSet.second->m_Pending = true;
}

// Projects a cube map onto nine coefficients per channel, stored as nine for red, then green, then
// blue. The texels are RGBA floats, row by row, in the face order +x, -x, +y, -y, +z, -z. Without
// texels or with a resolution of 0 or less the result is all zeros.
void ProjectEnvironmentCube(s32 resolution, const float* texels, float sh[kSHFloats])
{
    std::fill(sh, sh + kSHFloats, 0.0f);
    if (resolution <= 0 || texels == nullptr)
        return;
    // Each texel's direction and solid angle on the unit cube.
    double sums[kSHFloats] = {};
    double totalWeight = 0.0;
    for (s32 face = 0; face < 6; ++face)
        for (s32 row = 0; row < resolution; ++row)
            for (s32 column = 0; column < resolution; ++column)
            {
                // Texel centres on a face from -1 to 1: a resolution of 2 gives -0.5 and 0.5.
                const float u = (float(column) + 0.5f) / float(resolution) * 2.0f - 1.0f;
                const float v = (float(row) + 0.5f) / float(resolution) * 2.0f - 1.0f;
                float d[3];
                switch (face)
                {
                case 0: d[0] = 1; d[1] = -v; d[2] = -u; break;
                case 1: d[0] = -1; d[1] = -v; d[2] = u; break;
                case 2: d[0] = u; d[1] = 1; d[2] = v; break;
                case 3: d[0] = u; d[1] = -1; d[2] = -v; break;
                case 4: d[0] = u; d[1] = -v; d[2] = 1; break;
                default: d[0] = -u; d[1] = -v; d[2] = -1; break;
                }
                const float lengthSquared = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
                const float length = std::sqrt(lengthSquared);
                for (float& c : d)
                    c /= length;
                // The solid angle of a texel on the unit cube falls with the cube of its distance
                // from the centre, so corner texels count less than those in the middle of a face.
                const double weight = 1.0 / (lengthSquared * length);
                float basis[kSHCoefficients];
                EvaluateSHBasis(d, basis);
                const float* texel = texels + (size_t(face) * size_t(resolution) * size_t(resolution) +
                                               size_t(row) * size_t(resolution) + size_t(column)) * 4;
                for (int c = 0; c < 3; ++c)
                    for (int k = 0; k < kSHCoefficients; ++k)
                        sums[c * kSHCoefficients + k] += weight * texel[c] * basis[k];
                totalWeight += weight;
            }
    for (int i = 0; i < kSHFloats; ++i)
        sh[i] = float(sums[i] * (4.0 * 3.14159265358979 / totalWeight));
}

// Null for an unknown ID, which the solvers treat as no sky. The pointer lasts until that
// environment is set again or removed.
const float* MultithreadCpuWorker::FindEnvironment(const GeoGuid& id) const
{
    auto found = m_Environments.find(id);
    return found == m_Environments.end() ? nullptr : found->second.data();
}

// ---- Solver ----
void MultithreadCpuWorker::ComputeInputLighting(BaseSystem& system, s32 begin, s32 end)
{
    const float* environment = FindEnvironment(system.GetEnvironmentGuid());
    const Cluster* clusters = system.GetView().clusters;
    for (s32 i = begin; i < end; ++i)
    {
        const Cluster& cluster = clusters[i];
        float sum[3] = {0, 0, 0};
        auto addLight = [&](const InputLight& light) {
            float l[3];
            float attenuation = 1.0f;
            if (light.type == eLightDirectional)
            {
                for (int a = 0; a < 3; ++a)
                    l[a] = -light.direction[a];
            }
            else
            {
                float distanceSquared = 0.0f;
                for (int a = 0; a < 3; ++a)
                {
                    l[a] = light.position[a] - cluster.position[a];
                    distanceSquared += l[a] * l[a];
                }
                const float range = light.range > 0.0f ? light.range : 0.0f;
                // A cluster exactly at the light's position has no direction to it and would
                // divide by zero below. The return leaves only this light out.
                if (range == 0.0f || distanceSquared >= range * range || distanceSquared == 0.0f)
                    return;
                const float distance = std::sqrt(distanceSquared);
                for (float& component : l)
                    component /= distance;
                // The table takes the squared ratio. A cluster 2 away from a light of range 5
                // passes 4 / 25 = 0.16.
                attenuation = (light.falloff != nullptr ? *light.falloff : m_Falloff).Sample(distanceSquared / (range * range));
                if (light.type == eLightSpot)
                {
                    const float cosAngle =
                        -(l[0] * light.direction[0] + l[1] * light.direction[1] + l[2] * light.direction[2]);
                    if (cosAngle <= light.cosOuter)
                        return;
                    const float width = light.cosInner - light.cosOuter;
                    // Fades linearly in the cosine between the two cones. With cosOuter 0.866 and
                    // cosInner 0.966, a cosine of 0.916 gives half the light. Cones of equal size
                    // have no width to divide by and get a hard edge.
                    attenuation *= width > 0.0f ? std::min((cosAngle - light.cosOuter) / width, 1.0f) : 1.0f;
                }
            }
            const float nDotL = cluster.normal[0] * l[0] + cluster.normal[1] * l[1] + cluster.normal[2] * l[2];
            if (nDotL <= 0.0f)
                return;
            for (int c = 0; c < 3; ++c)
                sum[c] += light.colour[c] * nDotL * attenuation;
        };
        for (const InputLight& light : m_Lights)
            addLight(light);
        for (const auto& keyed : m_KeyedLights)
            addLight(keyed.second);
        if (environment != nullptr && system.m_SkyTransfer != nullptr)
        {
            const float* transfer = system.m_SkyTransfer + size_t(i) * kSHCoefficients;
            // The sky light of a channel is the dot product of the environment's nine coefficients
            // and the cluster's transfer.
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < kSHCoefficients; ++k)
                    sum[c] += environment[c * kSHCoefficients + k] * transfer[k];
        }
        float* input = &system.m_InputLighting[size_t(i) * 4];
        // The harmonics can sum to less than zero, which is not light.
        for (int c = 0; c < 3; ++c)
            input[c] = std::max(sum[c], 0.0f);
    }
}

void MultithreadCpuWorker::SolveClusters(Piece& piece)
{
    BaseSystem& system = *piece.entry->system;
    // The flags are only read here, as other pieces of the same system test them too; the tick
    // clears them once the batch is done.
    if (system.m_UpdateFlags != 0)
        ComputeInputLighting(system, piece.begin, piece.end);
    const RadSystemView& view = system.GetView();
    const float* previous = system.m_PreviousRadiosity.data();
    const float* input = system.m_InputLighting.data();
    const float* albedo = system.m_Albedo.data();
    const float* emission = system.m_Emission.data();
    float* irradiance = system.m_Irradiance.data();
    float* radiosity = system.m_Radiosity.data();
    const float bounce = m_BounceScale;
    float largest = 0.0f;
    for (s32 i = piece.begin; i < piece.end; ++i)
    {
        float r = 0.0f, g = 0.0f, b = 0.0f;
        // The form factors of cluster i lie from rowStart[i] up to, but not including, rowStart[i
        // + 1]; equal values mean that it sees no other cluster.
        for (u32 k = view.rowStart[i], last = view.rowStart[i + 1]; k < last; ++k)
        {
            const FormFactor& f = view.formFactors[k];
            const float* sender = previous + size_t(f.cluster) * 4;
            r += f.factor * sender[0];
            g += f.factor * sender[1];
            b += f.factor * sender[2];
        }
        const size_t o = size_t(i) * 4;
        const float gathered[3] = {r, g, b};
        for (int c = 0; c < 3; ++c)
        {
            const float incident = input[o + c] + bounce * gathered[c];
            irradiance[o + c] = incident;
            radiosity[o + c] = emission[o + c] + albedo[o + c] * incident;
            largest = std::max(largest, std::fabs(radiosity[o + c] - previous[o + c]));
        }
    }
    piece.largestChange = largest;
}

// Blends the irradiance of up to four clusters into each texel and encodes it. The system must
// have a solution space and texel weights, which the tick checks before it makes such a piece. A
// texel without clusters comes out as zeros.
void MultithreadCpuWorker::WriteOutputRows(Piece& piece)
{
    SystemEntry& entry = *piece.entry;
    const RadSystemView& view = entry.system->GetView();
    const s32 width = view.header.outputWidth;
    const float* irradiance = entry.system->m_Irradiance.data();
    for (s32 y = piece.begin; y < piece.end; ++y)
        for (s32 x = 0; x < width; ++x)
        {
            const size_t t = size_t(y) * size_t(width) + size_t(x);
            const TexelWeights& weights = view.texels[t];
            float colour[3] = {0, 0, 0};
            for (int k = 0; k < 4 && weights.cluster[k] != kNoCluster; ++k)
                for (int c = 0; c < 3; ++c)
                    colour[c] += weights.weight[k] * irradiance[size_t(weights.cluster[k]) * 4 + c];
            for (float& component : colour)
                component *= m_OutputScale;
            Geo::u8 texel[4];
            EncodeRGBM(colour, texel);
            // Both images receive the same texel.
            for (auto& texels : entry.system->m_SolutionSpace->m_Texels)
                std::memcpy(&texels[t * 4], texel, 4);
        }
}

// Rebuilds each probe from the radiosity of the clusters it sees, plus its share of the sky. It
// reads m_Radiosity, so it has to run after the solve batch of the same tick.
void MultithreadCpuWorker::SolveProbeSet(BaseProbeSet& probeSet)
{
    const ProbeSetView& view = probeSet.m_View;
    std::vector<const BaseSystem*> systems(size_t(view.header.systemCount), nullptr);
    for (s32 s = 0; s < view.header.systemCount; ++s)
    {
        const BaseSystem* system = FindSystem(view.systems[s]);
        // Systems that are not loaded or not valid become null and add nothing, so a probe set
        // works with a part of its systems.
        systems[size_t(s)] = system != nullptr && system->IsValid() ? system : nullptr;
    }
    const float* environment = FindEnvironment(probeSet.GetEnvironmentGuid());
    for (s32 p = 0; p < view.header.probeCount; ++p)
    {
        float* sh = &probeSet.m_Solved[size_t(p) * kSHFloats];
        std::fill(sh, sh + kSHFloats, 0.0f);
        for (u32 w = view.rowStart[p]; w < view.rowStart[p + 1]; ++w)
        {
            const ProbeWeight& weight = view.weights[w];
            const BaseSystem* system = systems[weight.system];
            // The cluster index comes from the probe set's data, while the count belongs to the
            // system loaded now, so it has to be checked here.
            if (system == nullptr || weight.cluster >= u32(system->GetClusterCount()))
                continue;
            const float* radiosity = &system->m_Radiosity[size_t(weight.cluster) * 4];
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < kSHCoefficients; ++k)
                    sh[c * kSHCoefficients + k] += radiosity[c] * weight.sh[k];
        }
        if (environment != nullptr && view.skyFraction != nullptr)
            for (int i = 0; i < kSHFloats; ++i)
                sh[i] += view.skyFraction[p] * environment[i];
    }
}

void MultithreadCpuWorker::RunPiece(Piece& piece)
{
    if (piece.kind == 0)
        SolveClusters(piece);
    else if (piece.kind == 1)
        WriteOutputRows(piece);
    else
        SolveProbeSet(*piece.probeSet);
}

// Runs one piece for a task and returns false when that task has none left. Each task strides
// through the list by the number of tasks, so no shared counter is needed: with 3 tasks and 7
// pieces, task 0 takes 0, 3, 6, task 1 takes 1, 4 and task 2 takes 2, 5. An index must not be used
// by two threads at once.
bool MultithreadCpuWorker::ExecuteTaskStep(s32 threadIndex)
{
    if (threadIndex < 0 || size_t(threadIndex) >= m_Cursor.size())
        return false;
    size_t& cursor = m_Cursor[size_t(threadIndex)];
    if (cursor >= m_Pieces.size())
        return false;
    RunPiece(m_Pieces[cursor]);
    cursor += m_Cursor.size();
    return true;
}

// Runs all of m_Pieces and returns when they are done. Without a thread group the calling thread
// does them as task 0.
void MultithreadCpuWorker::RunBatch()
{
    const s32 threads = m_ThreadGroup != nullptr ? std::max(m_ThreadGroup->GetNumThreads(), 1) : 1;
    m_Cursor.resize(size_t(threads));
    for (s32 t = 0; t < threads; ++t)
        m_Cursor[size_t(t)] = size_t(t);
    if (m_ThreadGroup == nullptr)
    {
        while (ExecuteTaskStep(0))
        {
        }
        return;
    }
    std::vector<TaskRecord> tasks(static_cast<size_t>(threads));
    for (s32 t = 0; t < threads; ++t)
        tasks[size_t(t)] = TaskRecord{this, nullptr, t, 0};
    // The call has to block until the tasks have stopped: the records die with this function and
    // the loop below reads the cursors without a lock.
    m_ThreadGroup->ExecuteTasks(tasks.data());
    // A task stopped early leaves pieces: finish them here so a tick is whole.
    for (s32 t = 0; t < threads; ++t)
        for (size_t p = m_Cursor[size_t(t)]; p < m_Pieces.size(); p += size_t(threads))
            RunPiece(m_Pieces[p]);
}

// One tick in two batches: first the clusters of the pending systems, then the texels and probe
// sets that depend on them. The lock is held throughout, so CommitOutputs never sees half a tick,
// and the entry pointers in the pieces stay valid because the maps cannot change.
void MultithreadCpuWorker::DoUpdateTick()
{
    std::lock_guard<std::mutex> lock(m_OutputMutex);
    ++m_Ticks;
    m_Pieces.clear();
    for (auto& item : m_Systems)
    {
        SystemEntry& entry = item.second;
        if (!entry.system->IsValid() || !entry.system->m_Pending)
            continue;
        const s32 count = entry.system->GetClusterCount();
        for (s32 begin = 0; begin < count; begin += kClustersPerPiece)
            m_Pieces.push_back(Piece{0, &entry, nullptr, begin, std::min(begin + kClustersPerPiece, count), 0.0f});
        // Without clusters there are no pieces, so the loop after the batch would not reach this
        // system and it would stay pending for good.
        if (count == 0)
            entry.system->m_Pending = false;
    }
    const bool solvedAny = !m_Pieces.empty();
    float largest = 0.0f;
    if (solvedAny)
    {
        RunBatch();
        for (const Piece& piece : m_Pieces)
            largest = std::max(largest, piece.largestChange);
        std::map<BaseSystem*, float> systemChange;
        for (const Piece& piece : m_Pieces)
            systemChange[piece.entry->system] = std::max(systemChange[piece.entry->system], piece.largestChange);
        // Runs once per system after all its pieces, since they all read the previous radiosity
        // and the flags. A system whose largest change is at or below the threshold rests until
        // something marks it again; in the 0.2 example above, a threshold of 0.01 ends it after
        // the third tick.
        for (auto& [system, change] : systemChange)
        {
            system->m_PreviousRadiosity = system->m_Radiosity;
            system->m_UpdateFlags = 0;
            system->m_Pending = change > m_ConvergenceThreshold;
        }
    }
    m_LastLargestChange = largest;

    // Outputs of the systems just solved, and every probe set that sees them.
    std::vector<SystemEntry*> written;
    for (const Piece& piece : m_Pieces)
        if (written.empty() || written.back() != piece.entry)
            written.push_back(piece.entry);
    m_Pieces.clear();
    for (SystemEntry* entry : written)
    {
        const RadSystemView& view = entry->system->GetView();
        if (entry->system->m_SolutionSpace == nullptr || view.texels == nullptr)
            continue;
        // An image 40 rows high gives the pieces 0-16, 16-32 and 32-40.
        for (s32 begin = 0; begin < view.header.outputHeight; begin += kRowsPerPiece)
            m_Pieces.push_back(
                Piece{1, entry, nullptr, begin, std::min(begin + kRowsPerPiece, view.header.outputHeight), 0.0f});
        entry->system->m_SolutionSpace->m_Pending = true;
    }
    for (auto& item : m_ProbeSets)
    {
        BaseProbeSet* probeSet = item.second;
        // After any solve all valid probe sets are redone, whether or not they refer to the
        // systems that changed.
        if (!probeSet->IsValid() || !(probeSet->m_Pending || solvedAny))
            continue;
        m_Pieces.push_back(Piece{2, nullptr, probeSet, 0, 0, 0.0f});
        probeSet->m_Pending = false;
        probeSet->m_Marked = true;
    }
    if (!m_Pieces.empty())
        RunBatch();
    m_Pieces.clear();
}

bool MultithreadCpuWorker::IsPending() const
{
    // Invalid objects are left out because the tick never clears their pending mark; counting them
    // would report work for ever.
    for (const auto& item : m_Systems)
        if (item.second.system->IsValid() && item.second.system->m_Pending)
            return true;
    for (const auto& item : m_ProbeSets)
        if (item.second->IsValid() && item.second->m_Pending)
            return true;
    return false;
}

// Counts the outputs waiting for CommitOutputs. A system counts once here, while CommitOutputs
// counts each texture it writes, so the two numbers can differ.
int MultithreadCpuWorker::GetMarkedCount()
{
    std::lock_guard<std::mutex> lock(m_OutputMutex);
    int count = 0;
    for (const auto& item : m_Systems)
        count += item.second.system->m_SolutionSpace != nullptr && item.second.system->m_SolutionSpace->HasPendingOutput()
                     ? 1
                     : 0;
    for (const auto& item : m_ProbeSets)
        count += item.second->m_Marked ? 1 : 0;
    return count;
}

// Weights each cluster by its area: radiosity 0.2 on area 1 and 0.6 on area 3 give 0.5. Without
// any area the result is black.
void MultithreadCpuWorker::GetMeanRadiosity(float rgb[3]) const
{
    double sum[3] = {0, 0, 0};
    double area = 0.0;
    for (const auto& item : m_Systems)
    {
        const BaseSystem& system = *item.second.system;
        if (!system.IsValid())
            continue;
        for (s32 i = 0; i < system.GetClusterCount(); ++i)
        {
            const double a = system.GetView().clusters[i].area;
            area += a;
            for (int c = 0; c < 3; ++c)
                sum[c] += a * system.m_Radiosity[size_t(i) * 4 + c];
        }
    }
    for (int c = 0; c < 3; ++c)
        rgb[c] = area > 0.0 ? float(sum[c] / area) : 0.0f;
}

// Tells the caller to hold back further updates while too many ticks wait. Without a worker thread
// it is always false.
bool MultithreadCpuWorker::IsSaturated()
{
    return m_UseWorkerThread && m_QueuedTicks.load() >= kMaxQueuedTicks;
}

// Copies finished results out to the textures and probe outputs, and returns the textures plus the
// probe sets committed. It waits for a tick in progress. The counts, if asked for, are overwritten
// and not added to.
int MultithreadCpuWorker::CommitOutputs(CommitCounts* counts)
{
    std::lock_guard<std::mutex> lock(m_OutputMutex);
    int committed = 0;
    CommitCounts local;
    for (auto& item : m_Systems)
    {
        const CpuSystemSolutionSpace* space = item.second.system->GetSolutionSpace(0);
        const int before = space != nullptr ? space->GetCommittedTextureCount() : 0;
        item.second.system->CommitOutput();
        const int written = space != nullptr ? space->GetCommittedTextureCount() - before : 0;
        committed += written;
        local.textures += written;
    }
    for (auto& item : m_ProbeSets)
    {
        BaseProbeSet& probeSet = *item.second;
        if (!probeSet.m_Marked)
            continue;
        probeSet.m_Marked = false;
        if (probeSet.m_Output != nullptr)
            std::memcpy(probeSet.m_Output, probeSet.m_Solved.data(), probeSet.m_Solved.size() * sizeof(float));
        ++committed;
        ++local.probeSets;
    }
    if (counts != nullptr)
        *counts = local;
    return committed;
}

// ---- Update manager ----
MultithreadCpuUpdateManager::MultithreadCpuUpdateManager(const UpdateManagerProperties& properties)
    : MultithreadCpuWorker(properties.m_ThreadGroup, properties.m_UseWorkerThread), m_StartedGroup(properties.m_ThreadGroup)
{
    if (m_StartedGroup != nullptr)
        m_StartedGroup->StartThreads();
}

MultithreadCpuUpdateManager::~MultithreadCpuUpdateManager()
{
    StopThreads();
}

void MultithreadCpuUpdateManager::StopThreads()
{
    // The worker goes first, since its last commands may still be ticks that hand tasks to the
    // group's threads.
    StopWorkerThread();
    if (m_StartedGroup != nullptr)
        m_StartedGroup->StopThreads();
}

// The object lives in kit memory, so it must be ended with Release and not with delete. Null when
// the allocation fails.
MultithreadCpuUpdateManager* MultithreadCpuUpdateManager::Create(const UpdateManagerProperties& properties)
{
    void* memory = Geo::GeoAlignedMalloc(sizeof(MultithreadCpuUpdateManager), 16, "MultithreadCpuUpdateManager");
    return memory == nullptr ? nullptr : new (memory) MultithreadCpuUpdateManager(properties);
}

void MultithreadCpuUpdateManager::Release()
{
    StopThreads();
    this->~MultithreadCpuUpdateManager();
    Geo::GeoAlignedFree(this, "MultithreadCpuUpdateManager");
}

void MultithreadCpuUpdateManager::Update()
{
    if (HasWorkerThread())
        m_QueuedTicks.fetch_add(1);
    Send<FunctionCommand>([this](MultithreadCpuWorker* worker) {
        worker->DoUpdateTick();
        if (worker->HasWorkerThread())
            m_QueuedTicks.fetch_sub(1);
    });
}

// All three values travel in one command, so no tick runs with a mixture of old and new settings.
void MultithreadCpuUpdateManager::EnqueueSetSolverSettings(const SolverSettings& settings)
{
    Count(KitCall::SetSolverSettings);
    const SolverSettings copy = settings;
    Send<FunctionCommand>([copy](MultithreadCpuWorker* worker) {
        worker->DoSetOutputScale(copy.outputScale);
        worker->DoSetBounceScale(copy.bounceScale);
        // The setting is in units of 1e-4: a temporalThreshold of 10 stops a system at a change of
        // 0.001.
        worker->DoSetConvergenceThreshold(copy.temporalThreshold * 1e-4f);
    });
}

void MultithreadCpuUpdateManager::EnqueueSetUpdateCounter(s32 counter)
{
    Count(KitCall::SetUpdateCounter);
    // Only -1 has an effect, a full recomputation; other values are merely counted.
    if (counter == -1)
        Send<FunctionCommand>([](MultithreadCpuWorker* worker) { worker->DoMarkAllPending(); });
}

void MultithreadCpuUpdateManager::EnqueueSetEnvironmentCube(const GeoGuid& id, s32 resolution, const float* texels)
{
    Count(KitCall::SetEnvironment);
    std::vector<float> sh(kSHFloats, 0.0f);
    // Projected on the calling thread, so the texels are no longer needed once this returns and
    // the command carries just 27 floats.
    ProjectEnvironmentCube(resolution, texels, sh.data());
    Send<FunctionCommand>([id, sh](MultithreadCpuWorker* worker) { worker->DoSetEnvironment(id, sh.data()); });
}

void MultithreadCpuUpdateManager::EnqueueRemoveEnvironment(const GeoGuid& id)
{
    Count(KitCall::RemoveEnvironment);
    Send<FunctionCommand>([id](MultithreadCpuWorker* worker) { worker->DoRemoveEnvironment(id); });
}

// Builds a system without registering it. The caller owns it until EnqueueAddCreatedSystem accepts
// it, or ends it with DestroyCreatedSystem.
BaseSystem* MultithreadCpuUpdateManager::CreateSystem(const SystemDescription& description)
{
    void* memory = Geo::GeoAlignedMalloc(sizeof(CpuSystem), 16, "CpuSystem");
    return memory == nullptr ? nullptr : new (memory) CpuSystem(description);
}

void MultithreadCpuUpdateManager::EnqueueAddSystem(const SystemDescription& description)
{
    Count(KitCall::AddSystem);
    BaseSystem* system = CreateSystem(description);
    if (system == nullptr)
        return;
    // The result of the insert is ignored on purpose of replacement: DoAddSystem destroys a system
    // that already has this ID. The set follows what was asked for, not what the worker has done
    // so far.
    m_HeldSystems.insert(system->GetId());
    Send<FunctionCommand>([system](MultithreadCpuWorker* worker) { worker->DoAddSystem(system); });
}

bool MultithreadCpuUpdateManager::EnqueueAddCreatedSystem(BaseSystem* system)
{
    Count(KitCall::AddSystem);
    // Unlike EnqueueAddSystem this refuses an ID already held. On false the caller still owns the
    // system.
    if (system == nullptr || !m_HeldSystems.insert(system->GetId()).second)
        return false;
    Send<FunctionCommand>([system](MultithreadCpuWorker* worker) { worker->DoAddSystem(system); });
    return true;
}

// Meant for a system that was never enqueued; one handed over belongs to the worker, which
// destroys it itself.
void MultithreadCpuUpdateManager::DestroyCreatedSystem(BaseSystem* system)
{
    if (system == nullptr)
        return;
    system->~BaseSystem();
    Geo::GeoAlignedFree(system, "BaseSystem");
}

void MultithreadCpuUpdateManager::EnqueueRemoveSystem(const GeoGuid& id)
{
    Count(KitCall::RemoveSystem);
    // Dropped at once, so the ID can be added again before the removal has run; the queue's order
    // keeps the two apart.
    m_HeldSystems.erase(id);
    Send<FunctionCommand>([id](MultithreadCpuWorker* worker) { worker->DoRemoveSystem(id); });
}

// Takes over the texture references in every case and sizes the space from the core's output. The
// system must be enqueued before this, or the worker destroys the space. The returned pointer
// stays the worker's property and ends when the system is removed or gets another space.
CpuSystemSolutionSpace* MultithreadCpuUpdateManager::AllocateSystemSolutionSpace(const GeoGuid& id,
                                                                                 const RadSystemCore* core,
                                                                                 IGpuTexture* const textures[2])
{
    RadSystemView view;
    void* memory = nullptr;
    if (core != nullptr && ViewRadSystemCore(*core, view) && view.header.outputWidth > 0 &&
        view.header.outputHeight > 0)
        memory = Geo::GeoAlignedMalloc(sizeof(CpuSystemSolutionSpace), 16, "CpuSystemSolutionSpace");
    if (memory == nullptr)
    {
        // No space was made to own the textures, so their references are given back here.
        for (int i = 0; i < 2; ++i)
            if (textures[i] != nullptr)
                textures[i]->Release();
        return nullptr;
    }
    auto* space = new (memory)
        CpuSystemSolutionSpace(textures, view.header.outputWidth, view.header.outputHeight);
    Send<FunctionCommand>([id, space](MultithreadCpuWorker* worker) { worker->DoSetSolutionSpace(id, space); });
    return space;
}

bool MultithreadCpuUpdateManager::EnqueueAddProbeSet(const GeoGuid& id, const RadProbeSetCore* core, float* output)
{
    Count(KitCall::AddProbeSet);
    // Returns false and builds nothing if the ID is held. A bad core still returns true: the set
    // is added, but stays invalid.
    if (!m_HeldProbeSets.insert(id).second)
        return false;
    BaseProbeSet* probeSet = new BaseProbeSet(id, core, output);
    Send<FunctionCommand>([probeSet](MultithreadCpuWorker* worker) { worker->DoAddProbeSet(probeSet); });
    return true;
}

void MultithreadCpuUpdateManager::EnqueueRemoveProbeSet(const GeoGuid& id)
{
    Count(KitCall::RemoveProbeSet);
    m_HeldProbeSets.erase(id);
    Send<FunctionCommand>([id](MultithreadCpuWorker* worker) { worker->DoRemoveProbeSet(id); });
}

void MultithreadCpuUpdateManager::EnqueueSetLights(const InputLight* lights, s32 count)
{
    // A count of 0 or less gives an empty list, which removes the lights set this way. Falloff
    // tables are copied as addresses and must outlive the lights.
    std::vector<InputLight> copy(lights, lights + (count > 0 ? count : 0));
    Send<FunctionCommand>([copy](MultithreadCpuWorker* worker) { worker->DoSetLights(copy); });
}

void MultithreadCpuUpdateManager::EnqueueRemoveLight(const GeoGuid& id)
{
    Count(KitCall::RemoveLight);
    Send<FunctionCommand>([id](MultithreadCpuWorker* worker) { worker->DoRemoveLight(id); });
}

void MultithreadCpuUpdateManager::EnqueueSetEnvironment(const GeoGuid& id, const float sh[kSHFloats])
{
    Count(KitCall::SetEnvironment);
    // The parameter is only a pointer, so the values have to be copied for the command to own
    // them.
    std::vector<float> copy(sh, sh + kSHFloats);
    Send<FunctionCommand>([id, copy](MultithreadCpuWorker* worker) { worker->DoSetEnvironment(id, copy.data()); });
}

void MultithreadCpuUpdateManager::EnqueueSetBounceScale(float scale)
{
    Send<FunctionCommand>([scale](MultithreadCpuWorker* worker) { worker->DoSetBounceScale(scale); });
}

void MultithreadCpuUpdateManager::EnqueueSetOutputScale(float scale)
{
    Send<FunctionCommand>([scale](MultithreadCpuWorker* worker) { worker->DoSetOutputScale(scale); });
}

void MultithreadCpuUpdateManager::EnqueueSetFalloffTable(const FalloffTable& table)
{
    Send<FunctionCommand>([table](MultithreadCpuWorker* worker) { worker->DoSetFalloffTable(table); });
}

void MultithreadCpuUpdateManager::EnqueueSetConvergenceThreshold(float threshold)
{
    Send<FunctionCommand>([threshold](MultithreadCpuWorker* worker) { worker->DoSetConvergenceThreshold(threshold); });
}

// Forgets the held IDs right away, so everything can be added again behind the queued removal.
void MultithreadCpuUpdateManager::EnqueueRemoveAll()
{
    m_HeldSystems.clear();
    m_HeldProbeSets.clear();
    Send<FunctionCommand>([](MultithreadCpuWorker* worker) { worker->DoRemoveAll(); });
}
} // namespace Enlighten
