#pragma once

// The Animator's recorder: frame by frame, the avatar memory and the controller
// memory written as self-contained blobs (relative pointers only, so each block
// is the whole record wherever it lies), stamped with a time; playing hands out
// the frame recorded at a given time. Unbounded, or a ring of a fixed capacity.

#include "Runtime/Animation/vuzezuz/memory/Allocator.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vuzezuz
{
struct AvatarMotionState;
struct ControllerMemory;
} // namespace vuzezuz

// One recorded frame: both blocks belong to the recorder's allocator.
struct AvatarPlaybackFrame
{
    void* motionState = nullptr;
    void* controllerMemory = nullptr; // may be null
    float time = 0.0f;
};

class AvatarPlayback
{
public:
    explicit AvatarPlayback(MemoryLabel label) : m_Allocator(label) {}
    virtual ~AvatarPlayback();
    AvatarPlayback(const AvatarPlayback&) = delete;
    AvatarPlayback& operator=(const AvatarPlayback&) = delete;

    // -1: recording refused; 0 or less: unbounded; above 0: a ring of that many frames.
    void SetFrameCapacity(int32_t capacity);
    int32_t GetFrameCapacity() const { return m_Capacity; }
    void Clear();

    // controllerMemory may be null.
    void RecordFrame(const vuzezuz::AvatarMotionState& motionState, const vuzezuz::ControllerMemory* controllerMemory,
                     float step);
    // The time of the frame chosen for the time (0 when empty); the blocks are
    // the recorder's. The controller memory's state machines are told to rebuild
    // their playables' times from it.
    float PlayFrame(float time, const vuzezuz::AvatarMotionState*& motionState,
                    vuzezuz::ControllerMemory*& controllerMemory);
    float GetCursorTime() const;
    float GetEndTime() const;
    int32_t GetStartIndex() const { return m_Start; }
    int32_t GetEndIndex() const { return m_End; }
    int32_t GetCursor() const { return m_Cursor; }

private:
    int32_t Next(int32_t index) const { return m_Capacity >= 1 ? (index + 1) % m_Capacity : index + 1; }
    // A copy of the blob in m_Blob as a block of the recorder.
    void* CopyBlob();
    void FreeFrame(AvatarPlaybackFrame& frame);

    std::vector<AvatarPlaybackFrame> m_Frames;
    int32_t m_Capacity = -1;
    int32_t m_Start = -1;
    int32_t m_End = -1;
    int32_t m_Cursor = -1;
    vuzezuz::memory::VuzezuzAllocator m_Allocator;
    dynamic_array<uint8_t> m_Blob;
};
