#pragma once

#include "Runtime/CloudServices/SessionContainer.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>
#include <string>

namespace RovedEngine::CloudWebService
{
class ICloudJobScheduler;

// Told about containers the producer opens and finishes (the dispatcher).
class IDataProducerListener
{
public:
    virtual ~IDataProducerListener() = default;
    // A container saved with its first event (an event that asks for an early save).
    virtual void OnContainerOpened(SessionContainer& container) = 0;
    // A finished container; the listener may take it by marking it held.
    virtual void OnContainerReady(SessionContainer& container) = 0;
};

// Gathers the serialized events of the running session into containers of at most
// maxEvents events, saves them to the archive and hands finished ones to its
// listener. Events are processed on the scheduler's thread; the calls below come
// from the main thread.
class DataProducer
{
public:
    enum State : uint32_t
    {
        kNotInitialized = 0,
        kRunning = 1,
        kPaused = 2,
        kStopped = 3,
    };
    static constexpr uint32_t kSlotCount = 4;
    static constexpr uint32_t kNoSlot = 4;

    DataProducer() = default;
    ~DataProducer();
    DataProducer(const DataProducer&) = delete;
    DataProducer& operator=(const DataProducer&) = delete;

    bool Initialize(const std::string& archiveFolder, ICloudJobScheduler* scheduler);
    bool Start(const std::string& header, uint32_t maxEvents, uint32_t flushTimeoutSeconds);
    bool Pause(bool finishCurrent);
    bool Stop();
    bool Shutdown();
    // Takes a reference to the event and processes it on the scheduler's thread.
    bool AddEvent(DataEvent* event);
    // Main thread, each frame: fires the flush timer of the armed container.
    void Update();

    void SetListener(IDataProducerListener* listener) { m_Listener = listener; }
    State GetState() const { return State(m_State.load(std::memory_order_acquire)); }
    uint32_t GetPendingJobs() const { return m_Pending.load(std::memory_order_acquire); }
    SessionContainer& GetContainer(uint32_t slot) { return m_Containers[slot]; }
    uint32_t GetCurrentSlot() const { return m_Current.load(std::memory_order_acquire); }

private:
    struct FlushJob;
    static void DrainEventsJob(void* data);
    static void FinishCurrentJob(void* data);
    static void OnFlushTimer(void* data);

    void ProcessEvent(DataEvent& event);
    SessionContainer* OpenContainer();
    void FinishContainer(SessionContainer& container);
    bool IsAccepting() const;

    std::atomic<uint32_t> m_State{kNotInitialized};
    // A session start on the main thread sets these while the scheduler's thread
    // may still be filing events of the paused session.
    std::atomic<uint32_t> m_MaxEvents{0};
    uint32_t m_FlushTimeout = 0;
    std::mutex m_HeaderLock;
    std::string m_Header;
    ICloudJobScheduler* m_Scheduler = nullptr;
    IDataProducerListener* m_Listener = nullptr;
    SessionContainer m_Containers[kSlotCount];
    std::atomic<uint32_t> m_Current{kNoSlot};
    std::atomic<uint32_t> m_Pending{0};
    // Events waiting for the scheduler's thread, in arrival order. One job drains
    // them all: a job per event would cost more than the event's own work.
    std::mutex m_QueueMutex;
    std::vector<DataEvent*> m_Queued;
    std::vector<DataEvent*> m_Draining;
    std::atomic<uint32_t> m_TimerFlag{0};
    // (slot index << 32) | creation time of the armed container.
    std::atomic<uint64_t> m_TimerIdentity{0};
    uint64_t m_LastSeenIdentity = 0;
    int64_t m_FirstSeen = 0;
};
} // namespace RovedEngine::CloudWebService
