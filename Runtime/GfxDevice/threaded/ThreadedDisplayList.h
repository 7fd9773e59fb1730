#pragma once

#include "Runtime/Core/Threads/ThreadSharedObject.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A piece of the command stream recorded once and played again by the worker,
// ending with the list-end command. Shared between the main thread and the
// render thread: the worker takes a reference for each playback (at the call
// command) and drops it at the list end, so a list stays alive while any
// playback of it is on its way, whoever else lets it go.
class ThreadedDisplayList : public ThreadSharedObject
{
public:
    // A copy of the recorded bytes; the count starts at 1 (the caller's).
    static ThreadedDisplayList* Create(const void* bytes, size_t size);
    void Retain() { AddRef(); }
    void Release();

    const uint8_t* GetBytes() const { return m_Bytes.data(); }
    size_t GetSize() const { return m_Bytes.size(); }

    // What IsShaderActive answers after the list's commands, when the list set
    // shaders at all.
    void SetShaderState(const bool active[6]);
    bool HasShaderState() const { return m_HasShaderState; }
    const bool* GetActivePrograms() const { return m_ActivePrograms; }
    // The last stencil reference bits set while the list was recorded (0 when none
    // were): a call leaves them set on the device, as the recorded commands did.
    void SetStencilRefBits(int32_t bits) { m_StencilRefBits = bits; }
    int32_t GetStencilRefBits() const { return m_StencilRefBits; }

    // A list whose call was recorded into this one: it lives as long as this
    // list can be played.
    void KeepInnerList(ThreadedDisplayList* inner);

    ThreadedDisplayList(const void* bytes, size_t size);
    ~ThreadedDisplayList() override;

private:
    std::vector<uint8_t> m_Bytes;
    std::vector<ThreadedDisplayList*> m_InnerLists;
    bool m_HasShaderState = false;
    bool m_ActivePrograms[6] = {};
    int32_t m_StencilRefBits = 0;
};
