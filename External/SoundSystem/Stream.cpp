// The stream thread: decodes every stream that a channel plays ahead of the mixer,
// into its ring; serves seeks and loops; waits for files that are not ready yet.

#include "External/SoundSystem/KitObjects.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace SoundSystem::Kit
{
namespace
{
// How long the no-sound output waits for a stream before mixing without it.
constexpr auto kSettleTimeout = std::chrono::seconds(5);

bool KeepWaitingForData(void* user)
{
    auto* stream = static_cast<StreamState*>(user);
    stream->waitingForData = true;
    if (stream->owner != nullptr)
        stream->owner->AnsweredNotReady();
    return !stream->released.load();
}
} // namespace

// ---- The ring ----------------------------------------------------------------------------

void StreamState::PushSegment(uint64_t ringPosition, uint64_t source)
{
    if (segmentCount == kSegments)
    {
        std::memmove(segments, segments + 1, sizeof(Segment) * (kSegments - 1));
        --segmentCount;
    }
    segments[segmentCount++] = Segment{ringPosition, source};
}

uint64_t StreamState::SourcePositionOf(uint64_t ringPosition) const
{
    for (int i = segmentCount - 1; i >= 0; --i)
    {
        if (segments[i].ringPosition <= ringPosition)
            return segments[i].sourcePosition + (ringPosition - segments[i].ringPosition);
    }
    return ringPosition;
}

uint32_t StreamState::Pull(float* out, uint32_t count, uint64_t* sourceStart)
{
    if (seekPending)
        return 0;
    // Segments the reader has passed are no longer needed (keep the current one).
    while (segmentCount > 1 && segments[1].ringPosition <= read)
    {
        std::memmove(segments, segments + 1, sizeof(Segment) * size_t(segmentCount - 1));
        --segmentCount;
    }
    uint64_t limit = written;
    if (segmentCount > 1)
        limit = std::min(limit, segments[1].ringPosition);
    *sourceStart = SourcePositionOf(read);
    const uint32_t available = uint32_t(std::min<uint64_t>(limit - read, count));
    const size_t frameFloats = size_t(channels);
    for (uint32_t i = 0; i < available;)
    {
        const uint32_t at = uint32_t((read + i) % capacity);
        const uint32_t run = std::min(available - i, capacity - at);
        std::memcpy(out + size_t(i) * frameFloats, ring.Data() + size_t(at) * frameFloats,
                    size_t(run) * frameFloats * sizeof(float));
        i += run;
    }
    read += available;
    return available;
}

bool StreamState::IsSettled() const
{
    if (!attached || released.load())
        return true;
    if (seekPending)
        return false;
    if (endOfData || error != kOK || waitingForData.load())
        return true;
    return capacity - (written - read) < chunk;
}

// ---- The thread --------------------------------------------------------------------------

void StreamThread::Start()
{
    std::lock_guard<std::mutex> guard(m_Mutex);
    if (m_Running)
        return;
    m_Quit = false;
    m_Running = true;
    m_Streams.reserve(64);
    m_Thread = std::thread([this] { Run(); });
}

void StreamThread::Stop()
{
    {
        std::lock_guard<std::mutex> guard(m_Mutex);
        if (!m_Running)
            return;
        m_Quit = true;
        for (StreamState* stream : m_Streams)
            stream->released = true;
    }
    m_Wake.notify_all();
    m_Thread.join();
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_Running = false;
    m_HasHandle = false;
    m_Streams.clear();
    m_Scratch.Reset(0);
}

void StreamThread::Add(StreamState* stream)
{
    stream->owner = this;
    stream->file.SetWaitHook(&KeepWaitingForData, stream);
    {
        std::lock_guard<std::mutex> guard(m_Mutex);
        m_Streams.push_back(stream);
    }
    Wake();
}

void StreamThread::Remove(StreamState* stream)
{
    stream->released = true;
    std::unique_lock<std::mutex> guard(m_Mutex);
    ++m_Removers;
    m_Changed.wait(guard, [&] { return m_Busy != stream; });
    --m_Removers;
    auto listed = std::find(m_Streams.begin(), m_Streams.end(), stream);
    if (listed != m_Streams.end())
        m_Streams.erase(listed);
}

void StreamThread::AnsweredNotReady()
{
    std::lock_guard<std::mutex> guard(m_Mutex);
    ++m_NotReadyAnswers;
    m_Changed.notify_all();
}

void StreamThread::Wake()
{
    {
        std::lock_guard<std::mutex> guard(m_Mutex);
        m_WakeRequested = true;
    }
    m_Wake.notify_all();
}

void StreamThread::WaitSettled()
{
    std::unique_lock<std::mutex> guard(m_Mutex);
    if (!m_Running)
        return;
    const uint64_t answersBefore = m_NotReadyAnswers;
    auto settled = [&]
    {
        // A thread held up by a file that waits for its bytes makes no progress
        // for anyone until they come: the mixer goes on without it, once the file
        // has been asked again during this step. Bytes that came before the step
        // are then always taken, however the threads are scheduled.
        if (m_Busy != nullptr)
            return m_Busy->waitingForData.load() && m_NotReadyAnswers != answersBefore;
        if (m_WakeRequested)
            return false;
        for (StreamState* stream : m_Streams)
        {
            std::lock_guard<std::mutex> streamGuard(stream->mutex);
            if (!stream->IsSettled())
                return false;
        }
        return true;
    };
    if (settled())
        return;
    m_WakeRequested = true;
    m_Wake.notify_all();
    m_Changed.wait_for(guard, kSettleTimeout, settled);
}

double StreamThread::ProcessorTime() const
{
    return m_HasHandle.load() ? ThreadProcessorTime(m_Handle.load()) : 0.0;
}

void StreamThread::Run()
{
    pthread_setname_np(pthread_self(), "SoundStream");
    m_Handle = pthread_self();
    m_HasHandle = true;
    std::unique_lock<std::mutex> guard(m_Mutex);
    for (;;)
    {
        m_Wake.wait(guard, [&] { return m_Quit || m_WakeRequested; });
        if (m_Quit)
            return;
        m_WakeRequested = false;
        // Round after round until no stream has anything left to do.
        bool worked = true;
        while (worked && !m_Quit)
        {
            worked = false;
            for (size_t i = 0; i < m_Streams.size(); ++i)
            {
                StreamState* stream = m_Streams[i];
                m_Busy = stream;
                guard.unlock();
                worked |= Fill(*stream);
                guard.lock();
                m_Busy = nullptr;
                // A stream being removed waits for this one; the mixer's step waits for the round.
                if (m_Removers > 0)
                    m_Changed.notify_all();
            }
        }
        m_Changed.notify_all();
    }
}

bool StreamThread::Fill(StreamState& stream)
{
    if (stream.released.load())
        return false;
    uint64_t seekTarget = 0;
    bool seek = false;
    bool resume = false;
    {
        std::lock_guard<std::mutex> guard(stream.mutex);
        if (!stream.attached)
            return false;
        if (stream.seekPending)
        {
            seek = true;
            seekTarget = stream.seekTarget;
        }
        else if (stream.resumeAtLoopStart)
        {
            stream.resumeAtLoopStart = false;
            resume = true;
            seekTarget = stream.loopStart;
        }
        else if (stream.endOfData || stream.error != kOK ||
                 stream.capacity - (stream.written - stream.read) < stream.chunk)
            return false;
    }
    if (resume)
    {
        // The frames already in the ring play out, then the loop start follows them.
        const Result moved = stream.decoder->SeekFrame(seekTarget);
        std::lock_guard<std::mutex> guard(stream.mutex);
        if (moved != kOK)
            stream.endOfData = true;
        else if (!stream.seekPending)
        {
            stream.PushSegment(stream.written, seekTarget);
            stream.sourcePosition = seekTarget;
        }
        return true;
    }
    if (seek)
    {
        const Result moved = stream.decoder->SeekFrame(seekTarget);
        std::lock_guard<std::mutex> guard(stream.mutex);
        stream.read = stream.written;
        stream.PushSegment(stream.written, seekTarget);
        stream.sourcePosition = seekTarget;
        stream.endOfData = false;
        stream.error = moved;
        stream.seekPending = false;
        return true;
    }

    // Decode one chunk, stopping at the loop end when it loops.
    uint32_t want = stream.chunk;
    bool looping = false;
    uint64_t loopStart = 0;
    {
        std::lock_guard<std::mutex> guard(stream.mutex);
        looping = stream.looping && stream.loopEnd > stream.loopStart;
        loopStart = stream.loopStart;
        if (looping && stream.sourcePosition <= stream.loopEnd)
            want = FramesUpToLoopEnd(want, stream.sourcePosition, stream.loopEnd);
    }
    // The frames past the written ones are free (the mixer reads only up to the
    // written position, which moves under the lock alone), so a chunk that fits
    // before the ring wraps is decoded in place. Otherwise it goes through the
    // decode buffer (the largest chunk of the most channels: 8 MB), made for the
    // first chunk that needs it: a system that streams nothing never pays for it.
    const size_t frameFloats = size_t(stream.channels);
    const uint32_t ringAt = uint32_t(stream.written % stream.capacity);
    const bool inPlace = stream.capacity - ringAt >= want;
    if (!inPlace && m_Scratch.Size() == 0 &&
        !m_Scratch.Reset(size_t(kMaxDecodeChunkFrames) * kMaxChannels, kMemoryStreamDecode))
    {
        std::lock_guard<std::mutex> guard(stream.mutex);
        stream.error = kErrMemory;
        stream.endOfData = true;
        return true;
    }
    Result result = kOK;
    float* decoded = inPlace ? stream.ring.Data() + size_t(ringAt) * frameFloats : m_Scratch.Data();
    const uint32_t got = want == 0 ? 0 : stream.decoder->ReadFloat(decoded, want, &result);
    stream.waitingForData = false;

    bool loopBack = false;
    uint64_t boundary = 0;
    {
        std::lock_guard<std::mutex> guard(stream.mutex);
        if (stream.seekPending)
            return true; // a seek came meanwhile: these frames are stale
        for (uint32_t i = 0; i < got && !inPlace;)
        {
            const uint32_t at = uint32_t((stream.written + i) % stream.capacity);
            const uint32_t run = std::min(got - i, stream.capacity - at);
            std::memcpy(stream.ring.Data() + size_t(at) * frameFloats, decoded + size_t(i) * frameFloats,
                        size_t(run) * frameFloats * sizeof(float));
            i += run;
        }
        stream.written += got;
        stream.sourcePosition += got;
        if (result != kOK && result != kErrNotReady)
        {
            stream.error = result;
            stream.endOfData = true;
            return true;
        }
        if (got < want || (looping && stream.sourcePosition > stream.loopEnd))
        {
            // A loop that yields nothing would go round for ever: that is its end.
            if (looping && got > 0)
            {
                loopBack = true;
                boundary = stream.written;
            }
            else
                stream.endOfData = true;
        }
    }
    if (!loopBack)
        return true;
    // Back to the loop start (outside the lock: the decoder may read its file).
    const Result moved = stream.decoder->SeekFrame(loopStart);
    std::lock_guard<std::mutex> guard(stream.mutex);
    if (moved != kOK)
        stream.endOfData = true;
    else if (!stream.seekPending)
    {
        stream.PushSegment(boundary, loopStart);
        stream.sourcePosition = loopStart;
    }
    return true;
}
} // namespace SoundSystem::Kit
