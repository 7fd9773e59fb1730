#pragma once

#include "Runtime/Core/Threads/ThreadSharedObject.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class GfxCommandReader;
class GfxCommandWriter;
class ShaderPropertySheet;
class StreamRingBuffer;
class ThreadedDisplayList;

// A shader value inside the recorded bytes that is read again from the sheet at
// every call of the list.
struct DisplayListPatch
{
    int32_t source = -1;      // which sheet the recording took it from (-1: the global one)
    int32_t name = -1;        // its property name
    uint64_t destination = 0; // byte offset of the value in the recorded bytes
    uint16_t count = 0;       // elements (the array length; 1 for a plain value)
    uint16_t unit = 0;        // texture bindings: the binding's unit
    int32_t sampler = 0;      // texture bindings: the binding's sampler
};

enum DisplayListPatchKind : int32_t
{
    kDisplayListPatchFloat = 0,
    kDisplayListPatchVector = 1,
    kDisplayListPatchMatrix = 2,
    kDisplayListPatchTexture = 3, // a 12-byte texture binding
    kDisplayListPatchWord = 4,    // a 32-bit word of the sheet's fifth run
    kDisplayListPatchKindCount = 5,
};

// The patches of a recording, one array per kind, with each kind's element total
// so a call sizes each kind's value block at once (textures and words count one
// element per record).
struct DisplayListPatches
{
    std::vector<DisplayListPatch> records[kDisplayListPatchKindCount];
    uint64_t totals[kDisplayListPatchKindCount] = {};

    void Add(DisplayListPatchKind kind, const DisplayListPatch& patch);
    bool IsEmpty() const;
    void Clear();
};

// The client's state for one stream it writes: the live stream, or the
// recording of a display list. A recording collects its patches and notes what
// the list's calls must leave behind on the client.
struct DisplayListContext
{
    DisplayListContext();
    ~DisplayListContext();
    DisplayListContext(const DisplayListContext&) = delete;
    DisplayListContext& operator=(const DisplayListContext&) = delete;

    // After a list has been built from the recording: the flags cleared, the
    // stream rewound (its memory kept) and the patches emptied.
    void Reset();
    void ClearFlags();

    StreamRingBuffer* stream;
    DisplayListPatches patches;
    // Something was recorded that a list cannot repeat (uploads, copies,
    // streamed compute data, names, destroyed programs, textures that came from
    // neither sheet): the list is played once and thrown away.
    bool failed = false;
    // Shaders were set since the last reset: what IsShaderActive answers after
    // the recorded commands is then shaderActive.
    bool hasShaderState = false;
    bool shaderActive[6] = {};
    int32_t stencilRefBits = 0;
    // Lists whose calls were recorded here: the new list keeps them alive.
    std::vector<ThreadedDisplayList*> calledLists;
};

// A piece of recorded device commands that can be played again.
class GfxDisplayList : public ThreadSharedObject
{
public:
    // Plays the list on the current device, its patched values read from the sheet.
    virtual void Call(const ShaderPropertySheet* sheet) = 0;
};

// A piece of the command stream recorded once and played again by the worker,
// ending with the list-end command. Shared between the main thread and the
// render thread: the worker takes a reference for each playback (at the call
// command) and drops it at the list end, so a list stays alive while any
// playback of it is on its way, whoever else lets it go.
class ThreadedDisplayList : public GfxDisplayList
{
public:
    // A copy of the recorded bytes with the recording's patches and notes; the
    // count starts at 1 (the caller's).
    static ThreadedDisplayList* Create(const void* bytes, size_t size, const DisplayListContext& context);
    void Retain() { AddRef(); }
    void Release();

    // On the current device, a GfxDeviceClient: queued for the worker when it
    // serializes (into the list being recorded, if any), else played at once on
    // this thread. Afterwards the client answers IsShaderActive and holds the
    // stencil reference bits as the recorded commands left them.
    void Call(const ShaderPropertySheet* sheet) override;

    const uint8_t* GetBytes() const { return m_Bytes.data(); }
    size_t GetSize() const { return m_Bytes.size(); }

    // What IsShaderActive answers after the list's commands, when the list set
    // shaders at all.
    bool HasShaderState() const { return m_HasShaderState; }
    const bool* GetActivePrograms() const { return m_ActivePrograms; }
    // The last stencil reference bits set while the list was recorded (0 when none
    // were): a call leaves them set on the device, as the recorded commands did.
    int32_t GetUserStencilBits() const { return m_UserStencilBits; }

    // ---- Values re-read at each call ----
    // Each value is read from the call's sheet; one the recording took from the
    // global sheet is read from the global sheet as it is at the call when the
    // call's sheet lacks it. Values with a built-in name come from the current
    // device. What no sheet has becomes zeros (identity matrices; a texture
    // binding keeps its unit and sampler with texture 0). The sheet may be null.
    const DisplayListPatches& GetPatches() const { return m_Patches; }
    // Played on this thread: the values go straight into the recorded bytes.
    void PatchInPlace(const ShaderPropertySheet* sheet);
    // Played by the worker: the values follow the call command, one block per
    // kind that has patches, and the worker copies them in when it reaches the
    // call, so calls queued with different sheets each play their own values.
    void WritePatchValues(GfxCommandWriter& writer, const ShaderPropertySheet* sheet) const;
    void ApplyPatchValues(GfxCommandReader& reader);

    ThreadedDisplayList(const void* bytes, size_t size, const DisplayListContext& context);
    ~ThreadedDisplayList() override;

private:
    std::vector<uint8_t> m_Bytes;
    std::vector<ThreadedDisplayList*> m_InnerLists;
    DisplayListPatches m_Patches;
    bool m_HasShaderState = false;
    bool m_ActivePrograms[6] = {};
    int32_t m_UserStencilBits = 0;
};
