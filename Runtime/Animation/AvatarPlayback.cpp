/*
 * Records an avatar's motion state and controller memory frame by frame and finds them again by
 * time. RecordFrame serialises each of them into the scratch buffer m_Blob and keeps an allocated
 * copy in m_Frames, while m_Start, m_End and m_Cursor mark the oldest frame, the newest frame and
 * the one last recorded or played. The three indices are -1 together while nothing is recorded,
 * and PlayFrame moves only the cursor.
 */
#include "Runtime/Animation/AvatarPlayback.h"

#include "Runtime/Animation/vuzezuz/avatar/Avatar.h"
#include "Runtime/Animation/vuzezuz/controller/ControllerMemory.h"
#include "Runtime/Core/Logging/LogAssert.h"

#include <cstring>

AvatarPlayback::~AvatarPlayback()
{
    Clear();
}

void AvatarPlayback::SetFrameCapacity(int32_t capacity)
{
    // Clearing comes first because the ring indices only make sense for the capacity they were
    // made with.
    Clear();
    m_Capacity = capacity;
    if (capacity > 0)
        m_Frames.reserve(size_t(capacity));
}

void AvatarPlayback::Clear()
{
    for (AvatarPlaybackFrame& frame : m_Frames)
        FreeFrame(frame);
    m_Frames.clear();
    m_Start = m_End = m_Cursor = -1;
}

void* AvatarPlayback::CopyBlob()
{
    void* copy = m_Allocator.Allocate(m_Blob.size(), 16);
    std::memcpy(copy, m_Blob.data(), m_Blob.size());
    return copy;
}

void AvatarPlayback::FreeFrame(AvatarPlaybackFrame& frame)
{
    m_Allocator.Deallocate(frame.motionState);
    m_Allocator.Deallocate(frame.controllerMemory);
    frame = AvatarPlaybackFrame{};
}

void AvatarPlayback::RecordFrame(const vuzezuz::AvatarMotionState& motionState,
                                 const vuzezuz::ControllerMemory* controllerMemory, float step)
{
    ROVED_CHECK_WARNING_VOID(m_Capacity != -1, "Could not record Animator. Frame allocation has failed.");
    AvatarPlaybackFrame frame;
    frame.time = m_Start == -1 ? 0.0f : m_Frames[size_t(m_Cursor)].time + step;
    vuzezuz::WriteAvatarMotionStateBlob(motionState, m_Blob);
    // m_Blob is reused for the controller memory below, so the motion state must be copied out
    // first.
    frame.motionState = CopyBlob();
    if (controllerMemory != nullptr)
    {
        vuzezuz::WriteControllerMemoryBlob(*controllerMemory, m_Blob);
        frame.controllerMemory = CopyBlob();
    }
    const bool wasEmpty = m_Start == -1;
    m_Cursor = Next(m_Cursor);
    // With a capacity of 3, the fourth frame wraps to index 0, which is also the start, so the
    // start moves to 1 and the oldest frame is replaced below.
    if (wasEmpty || m_Cursor == m_Start)
        m_Start = Next(m_Start);
    m_End = m_Cursor;
    if (m_Capacity <= 0 || size_t(m_Cursor) >= m_Frames.size())
    {
        m_Frames.push_back(frame);
        return;
    }
    FreeFrame(m_Frames[size_t(m_Cursor)]);
    m_Frames[size_t(m_Cursor)] = frame;
}

float AvatarPlayback::PlayFrame(float time, const vuzezuz::AvatarMotionState*& motionState,
                                vuzezuz::ControllerMemory*& controllerMemory)
{
    motionState = nullptr;
    controllerMemory = nullptr;
    if (m_Start == -1)
        return 0.0f;
    int32_t chosen = m_End;
    // Finds the last frame not later than the time: with frames at 0, 0.1 and 0.2, time 0.15 gives
    // the one at 0.1. A time before the first frame gives the first.
    for (int32_t i = m_Start, previous = m_Start;; previous = i, i = Next(i))
    {
        if (m_Frames[size_t(i)].time > time)
        {
            chosen = previous;
            break;
        }
        if (i == m_End)
            break;
    }
    m_Cursor = chosen;
    const AvatarPlaybackFrame& frame = m_Frames[size_t(chosen)];
    motionState = static_cast<const vuzezuz::AvatarMotionState*>(frame.motionState);
    controllerMemory = static_cast<vuzezuz::ControllerMemory*>(frame.controllerMemory);
    if (controllerMemory != nullptr)
    {
        for (uint32_t i = 0; i < controllerMemory->m_StateMachineMemory.count; ++i)
            controllerMemory->m_StateMachineMemory[i]->m_ResetPlayableGraph = 1;
    }
    return frame.time;
}

float AvatarPlayback::GetCursorTime() const
{
    return m_Cursor == -1 ? -1.0f : m_Frames[size_t(m_Cursor)].time;
}

float AvatarPlayback::GetEndTime() const
{
    return m_Cursor == -1 ? -1.0f : m_Frames[size_t(m_End)].time;
}
