#pragma once

#include "Runtime/Core/Threads/ThreadSharedObject.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class GfxCommandReader;
class GfxCommandWriter;
class ShaderPropertySheet;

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
    void SetUserStencilBits(int32_t bits) { m_UserStencilBits = bits; }
    int32_t GetUserStencilBits() const { return m_UserStencilBits; }

    // A list whose call was recorded into this one: it lives as long as this
    // list can be played.
    void KeepInnerList(ThreadedDisplayList* inner);

    // ---- Values re-read at each call ----
    // Each value is read from the call's sheet; one the recording took from the
    // global sheet is read from the global sheet as it is at the call when the
    // call's sheet lacks it. Values with a built-in name come from the current
    // device. What no sheet has becomes zeros (identity matrices; a texture
    // binding keeps its unit and sampler with texture 0). The sheet may be null.
    void SetPatches(const DisplayListPatches& patches) { m_Patches = patches; }
    const DisplayListPatches& GetPatches() const { return m_Patches; }
    // Played on this thread: the values go straight into the recorded bytes.
    void PatchInPlace(const ShaderPropertySheet* sheet);
    // Played by the worker: the values follow the call command, one block per
    // kind that has patches, and the worker copies them in when it reaches the
    // call, so calls queued with different sheets each play their own values.
    void WritePatchValues(GfxCommandWriter& writer, const ShaderPropertySheet* sheet) const;
    void ApplyPatchValues(GfxCommandReader& reader);

    ThreadedDisplayList(const void* bytes, size_t size);
    ~ThreadedDisplayList() override;

private:
    std::vector<uint8_t> m_Bytes;
    std::vector<ThreadedDisplayList*> m_InnerLists;
    DisplayListPatches m_Patches;
    bool m_HasShaderState = false;
    bool m_ActivePrograms[6] = {};
    int32_t m_UserStencilBits = 0;
};
