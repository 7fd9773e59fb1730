#include "Runtime/CloudServices/DataProducer.h"

#include "Runtime/CloudServices/CloudClock.h"
#include "Runtime/CloudServices/CloudJobScheduler.h"

namespace RovedEngine::CloudWebService
{
namespace
{
uint64_t TimerIdentity(const SessionContainer& container)
{
    return (uint64_t(container.slotIndex) << 32) | container.creationTime;
}

} // namespace

struct DataProducer::FlushJob
{
    DataProducer* producer;
    uint64_t identity;
};

DataProducer::~DataProducer()
{
    Shutdown();
}

bool DataProducer::Initialize(const std::string& archiveFolder, ICloudJobScheduler* scheduler)
{
    if (GetState() != kNotInitialized)
        return false;
    m_Scheduler = scheduler;
    m_Current.store(kNoSlot);
    for (uint32_t i = 0; i < kSlotCount; ++i)
    {
        SessionContainer& container = m_Containers[i];
        container.Reset();
        container.slotIndex = uint16_t(i);
        container.owner = this;
        container.archiveRoot = archiveFolder;
    }
    m_State.store(kStopped, std::memory_order_release);
    return true;
}

bool DataProducer::Start(const std::string& header, uint32_t maxEvents, uint32_t flushTimeoutSeconds)
{
    const State state = GetState();
    if (state == kNotInitialized)
        return false;
    if (state == kRunning)
        return true;
    {
        std::lock_guard<std::mutex> lock(m_HeaderLock);
        m_Header = header;
    }
    m_MaxEvents.store(maxEvents, std::memory_order_relaxed);
    m_FlushTimeout = flushTimeoutSeconds;
    m_TimerFlag.store(0);
    m_TimerIdentity.store(0);
    m_LastSeenIdentity = 0;
    m_FirstSeen = 0;
    m_State.store(kRunning, std::memory_order_release);
    return true;
}

bool DataProducer::Pause(bool finishCurrent)
{
    if (GetState() != kRunning)
        return false;
    m_State.store(kPaused, std::memory_order_release);
    if (finishCurrent)
        m_Scheduler->Schedule(FinishCurrentJob, this);
    return true;
}

bool DataProducer::Stop()
{
    const State state = GetState();
    if (state != kRunning && state != kPaused)
        return false;
    m_State.store(kStopped, std::memory_order_release);
    m_TimerFlag.store(0);
    const uint32_t current = m_Current.load();
    if (m_Pending.load() == 0 && current != kNoSlot)
        FinishContainer(m_Containers[current]);
    return true;
}

bool DataProducer::Shutdown()
{
    if (GetState() == kNotInitialized)
        return false;
    m_State.store(kNotInitialized, std::memory_order_release);
    return true;
}

bool DataProducer::IsAccepting() const
{
    const State state = GetState();
    return state == kRunning || state == kPaused;
}

bool DataProducer::AddEvent(DataEvent* event)
{
    if (!IsAccepting())
        return false;
    m_Pending.fetch_add(1);
    event->owner = this;
    event->Retain();
    bool first;
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        first = m_Queued.empty();
        m_Queued.push_back(event);
    }
    if (first)
        m_Scheduler->Schedule(DrainEventsJob, this);
    return true;
}

// ---- Scheduler thread ----

void DataProducer::DrainEventsJob(void* data)
{
    DataProducer* producer = static_cast<DataProducer*>(data);
    for (;;)
    {
        {
            std::lock_guard<std::mutex> lock(producer->m_QueueMutex);
            producer->m_Draining.swap(producer->m_Queued);
        }
        if (producer->m_Draining.empty())
            return;
        for (DataEvent* event : producer->m_Draining)
        {
            producer->ProcessEvent(*event);
            event->Release();
            producer->m_Pending.fetch_sub(1);
        }
        producer->m_Draining.clear();
    }
}

void DataProducer::FinishCurrentJob(void* data)
{
    DataProducer* producer = static_cast<DataProducer*>(data);
    const uint32_t current = producer->m_Current.load();
    if (current != kNoSlot)
        producer->FinishContainer(producer->m_Containers[current]);
}

void DataProducer::OnFlushTimer(void* data)
{
    FlushJob* job = static_cast<FlushJob*>(data);
    DataProducer* producer = job->producer;
    SessionContainer& container = producer->m_Containers[uint32_t(job->identity >> 32)];
    // The fired mark is set here, on the thread that owns the containers; a
    // container finished and reopened since the timer was armed is left alone.
    container.timerFired = container.timerArmed && TimerIdentity(container) == job->identity;
    if (container.timerFired && producer->IsAccepting())
        producer->FinishContainer(container);
    delete job;
}

SessionContainer* DataProducer::OpenContainer()
{
    for (SessionContainer& container : m_Containers)
    {
        if (container.inUse)
            continue;
        container.inUse = true;
        {
            std::lock_guard<std::mutex> lock(m_HeaderLock);
            container.header = m_Header;
        }
        m_Current.store(container.slotIndex);
        return &container;
    }
    m_Current.store(kNoSlot);
    return nullptr;
}

void DataProducer::ProcessEvent(DataEvent& event)
{
    const uint32_t current = m_Current.load();
    SessionContainer* target = current != kNoSlot ? &m_Containers[current] : OpenContainer();
    if (target == nullptr)
        return; // every slot is taken: the event is dropped
    if (!event.group.empty() && target->group != event.group)
    {
        if (!target->group.empty())
        {
            FinishContainer(*target);
            target = OpenContainer();
            if (target == nullptr)
                return;
        }
        target->group = event.group;
    }
    target->AddEvent(&event);
    bool full = target->GetEvents().size() >= m_MaxEvents.load(std::memory_order_relaxed);
    if (IsAccepting())
    {
        if ((event.flags & DataEvent::kFinishContainer) != 0)
        {
            full = true;
        }
        else if ((event.flags & DataEvent::kSaveContainer) != 0)
        {
            target->Save();
            if (m_Listener != nullptr && target->GetEvents().size() == 1)
                m_Listener->OnContainerOpened(*target);
        }
        if (!target->timerArmed && !full)
        {
            m_TimerIdentity.store(TimerIdentity(*target));
            target->timerArmed = true;
            target->timerFired = false;
            m_TimerFlag.store(1);
        }
        if (full)
            FinishContainer(*target);
    }
    else if (GetState() == kStopped && (full || m_Pending.load() == 1))
    {
        FinishContainer(*target);
    }
}

void DataProducer::FinishContainer(SessionContainer& container)
{
    m_TimerFlag.store(0);
    uint32_t expected = container.slotIndex;
    m_Current.compare_exchange_strong(expected, kNoSlot);
    container.timerArmed = container.timerFired = false;
    if (container.dirty)
        container.Save();
    if (IsAccepting() && m_Listener != nullptr)
        m_Listener->OnContainerReady(container);
    if (!container.heldByDispatcher)
        container.Reset();
}

// ---- Main thread ----

void DataProducer::Update()
{
    if (GetState() != kRunning || m_TimerFlag.load() == 0)
        return;
    const int64_t now = GetCloudClock().WallSeconds();
    const uint64_t identity = m_TimerIdentity.load();
    if (identity != m_LastSeenIdentity)
    {
        m_LastSeenIdentity = identity;
        m_FirstSeen = now;
    }
    if (now - m_FirstSeen < int64_t(m_FlushTimeout))
        return;
    uint32_t armed = 1;
    if (!m_TimerFlag.compare_exchange_strong(armed, 0))
        return;
    m_Scheduler->Schedule(OnFlushTimer, new FlushJob{this, identity});
}
} // namespace RovedEngine::CloudWebService
