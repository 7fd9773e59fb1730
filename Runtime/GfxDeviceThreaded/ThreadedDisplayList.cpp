/*
 * Builds replayable lists from recorded command bytes and refreshes the shader values inside those
 * bytes before each playback. A DisplayListContext gathers patches, flags and called lists while
 * recording; the list's constructor copies them, so the context can then be reset and reused. At a
 * call, each patch is resolved from the device's built-in values, the call's sheet or the global
 * sheet, and gaps are filled. The results either go straight into the list's bytes, or travel
 * through the command stream as blocks that the reading side copies in. Writer and reader must
 * walk kinds and records in the same order.
 */
#include "Runtime/GfxDeviceThreaded/ThreadedDisplayList.h"

#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDeviceThreaded/GfxCommandStream.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"
#include "Runtime/Jobs/StreamRingBuffer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/ShaderRuntime/PassState.h"

#include <algorithm>
#include <cstring>

// ---- Recording context ----

DisplayListContext::DisplayListContext() : stream(NewWithLabel<StreamRingBuffer>(kMemGfxThread)) {}

DisplayListContext::~DisplayListContext()
{
    // Each entry owns one reference, so a list that appears twice here is released twice.
    for (ThreadedDisplayList* called : calledLists)
        called->Release();
    stream->Reset();
    DeleteWithLabel(stream, kMemGfxThread);
}

// Leaves the stream, the patches and the called lists alone; Reset deals with those as well.
void DisplayListContext::ClearFlags()
{
    failed = false;
    hasShaderState = false;
    std::memset(shaderActive, 0, sizeof(shaderActive));
    stencilRefBits = 0;
}

void DisplayListContext::Reset()
{
    ClearFlags();
    stream->ResetWriter();
    patches.Clear();
    // A list built from this recording took references of its own in its constructor, so dropping
    // these does not end the inner lists it plays.
    for (ThreadedDisplayList* called : calledLists)
        called->Release();
    calledLists.clear();
}

// ---- The list ----

ThreadedDisplayList* ThreadedDisplayList::Create(const void* bytes, size_t size, const DisplayListContext& context)
{
    return NewWithLabel<ThreadedDisplayList>(kMemGfxDevice, bytes, size, context);
}

ThreadedDisplayList::ThreadedDisplayList(const void* bytes, size_t size, const DisplayListContext& context)
    : m_Bytes(size), m_InnerLists(context.calledLists), m_Patches(context.patches),
      m_HasShaderState(context.hasShaderState), m_UserStencilBits(context.stencilRefBits)
{
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (size != 0)
        std::memcpy(m_Bytes.data(), bytes, size);
    std::memcpy(m_ActivePrograms, context.shaderActive, sizeof(m_ActivePrograms));
    // One reference per entry, duplicates included, on top of those the context holds; the
    // destructor gives back the same number.
    for (ThreadedDisplayList* inner : m_InnerLists)
        inner->Retain();
}

ThreadedDisplayList::~ThreadedDisplayList()
{
    for (ThreadedDisplayList* inner : m_InnerLists)
        inner->Release();
}

void ThreadedDisplayList::Release()
{
    // The label is the one Create allocates with.
    ThreadSharedObject::Release(kMemGfxDevice);
}

void ThreadedDisplayList::Call(const ShaderPropertySheet* sheet)
{
    // The cast gives null both when there is no current device and when it is of another type; the
    // check then returns without playing anything.
    auto* client = dynamic_cast<GfxDeviceClient*>(FindGfxDevice());
    ROVED_CHECK_VOID(client != nullptr,
                     "A display list is called only while its GfxDeviceClient is the current device");
    client->CallDisplayList(*this, sheet);
}

// ---- Values re-read at each call ----

void DisplayListPatches::Add(DisplayListPatchKind kind, const DisplayListPatch& patch)
{
    records[kind].push_back(patch);
    // Must count as PatchElements does, because the totals size the value blocks that are later
    // filled record by record. Matrix patches with counts 3 and 1 make a total of 4, hence a block
    // of 4 * 64 = 256 bytes.
    totals[kind] += kind >= kDisplayListPatchTexture ? 1 : patch.count;
}

bool DisplayListPatches::IsEmpty() const
{
    for (const std::vector<DisplayListPatch>& kind : records)
        if (!kind.empty())
            return false;
    return true;
}

void DisplayListPatches::Clear()
{
    for (int32_t kind = 0; kind < kDisplayListPatchKindCount; ++kind)
    {
        records[kind].clear();
        totals[kind] = 0;
    }
}

namespace
{
// Both tables are indexed by DisplayListPatchKind, so their entries must stay in the order of that
// enum.
constexpr size_t kPatchElementBytes[kDisplayListPatchKindCount] = {4, 16, 64, sizeof(TextureBinding), 4};
constexpr ShaderPropertyKind kPatchSheetKinds[kDisplayListPatchKindCount] = {
    kShaderPropertyFloat, kShaderPropertyVector, kShaderPropertyMatrix, kShaderPropertyTexture, kShaderPropertyWord};

size_t PatchElements(DisplayListPatchKind kind, const DisplayListPatch& patch)
{
    return kind >= kDisplayListPatchTexture ? 1 : patch.count;
}

size_t PatchBytes(DisplayListPatchKind kind, const DisplayListPatch& patch)
{
    return PatchElements(kind, patch) * kPatchElementBytes[kind];
}

// Elements no value covers: zeros, except matrices, which become identities so a
// missing transform leaves geometry where it was, and texture bindings, which
// keep their unit and sampler (a zero binding would bind unit 0).
void FillMissing(DisplayListPatchKind kind, const DisplayListPatch& patch, uint8_t* destination, size_t elements)
{
    if (kind == kDisplayListPatchMatrix)
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        for (size_t i = 0; i < elements; ++i)
            CopyMatrix4x4(identity.m_Data, reinterpret_cast<float*>(destination + i * 64));
        return;
    }
    // With no elements left the binding has already been resolved and destination points just past
    // it, so writing here would overwrite the bytes that follow.
    if (kind == kDisplayListPatchTexture && elements != 0)
    {
        const TextureBinding binding{patch.unit, patch.sampler, TextureID{0}};
        std::memcpy(destination, &binding, sizeof(binding));
        return;
    }
    std::memset(destination, 0, elements * kPatchElementBytes[kind]);
}

// The device's own values: a float takes the x of the built-in vector; vectors
// and matrices take count consecutive entries from the name's index on; a
// texture takes the built-in texture. Words have no built-in values.
size_t ResolveBuiltin(DisplayListPatchKind kind, const DisplayListPatch& patch, uint8_t* destination)
{
    GfxDevice* device = FindGfxDevice();
    if (device == nullptr || kind == kDisplayListPatchWord)
        return 0;
    const BuiltinShaderParamValues& values = device->GetBuiltinValues();
    const size_t index = uint32_t(patch.name) & kFastPropertyIndexMask;
    const size_t available = kind == kDisplayListPatchMatrix    ? size_t(kBuiltinMatrixParamCount)
                             : kind == kDisplayListPatchTexture ? size_t(kBuiltinTexEnvParamCount)
                                                                : size_t(kBuiltinVectorParamCount);
    // Returning 0 makes ResolvePatch fill the whole value instead of reading past the device's
    // table.
    if (index >= available)
        return 0;
    if (kind == kDisplayListPatchTexture)
    {
        const TextureBinding binding{patch.unit, patch.sampler, values.textures[index].texture};
        std::memcpy(destination, &binding, sizeof(binding));
        return 1;
    }
    // Only one element is written whatever the patch's count; ResolvePatch zeroes the others.
    if (kind == kDisplayListPatchFloat)
    {
        std::memcpy(destination, &values.vectors[index].x, 4);
        return 1;
    }
    // Stops at the end of the table: a patch of 4 vectors whose index is 2 short of the end copies
    // 2 and leaves 2 to be filled.
    const size_t elements = std::min<size_t>(patch.count, available - index);
    const void* source = kind == kDisplayListPatchMatrix ? static_cast<const void*>(values.matrices[index].m_Data)
                                                         : static_cast<const void*>(&values.vectors[index]);
    std::memcpy(destination, source, elements * kPatchElementBytes[kind]);
    return elements;
}

// The elements one sheet has of the patch's value (0 when it lacks the name).
size_t ResolveFromSheet(DisplayListPatchKind kind, const DisplayListPatch& patch, const ShaderPropertySheet& sheet,
                        uint8_t* destination)
{
    const int32_t index = sheet.FindPropertyIndex(FastPropertyName(patch.name), kPatchSheetKinds[kind]);
    if (index < 0)
        return 0;
    const uint32_t descriptor = sheet.GetDescriptor(index);
    const uint8_t* value = sheet.GetValueData() + GetShaderPropertyOffset(descriptor);
    if (kind == kDisplayListPatchTexture)
    {
        // Copied into a local because the value sits in a plain byte array, where its alignment is
        // not a given.
        ShaderTextureEntry entry;
        std::memcpy(&entry, value, sizeof(entry));
        // An entry without a texture binds the default texture of its dimension,
        // as a pass applied afresh would.
        const int32_t dimension = entry.dimension != kTexDimNone ? entry.dimension : entry.requiredDimension;
        const TextureBinding binding =
            MakeTextureBinding(TextureID{uint32_t(entry.textureID)}, patch.unit, patch.sampler, dimension);
        std::memcpy(destination, &binding, sizeof(binding));
        return 1;
    }
    // An array count below 1 is taken as a single value. The patch's count caps the copy, since
    // the recorded bytes have room for no more: with a count of 5, a sheet array of 8 gives 5
    // elements, and an array of 2 gives 2, leaving 3 to be filled.
    const size_t elements =
        kind == kDisplayListPatchWord
            ? 1
            : std::min<size_t>(size_t(std::max(GetShaderPropertyArrayCount(descriptor), 1)), patch.count);
    std::memcpy(destination, value, elements * kPatchElementBytes[kind]);
    return elements;
}

// Writes the patch's elements: what the sheets or the device have, the rest filled.
void ResolvePatch(DisplayListPatchKind kind, const DisplayListPatch& patch, const ShaderPropertySheet* sheet,
                  uint8_t* destination)
{
    size_t written = 0;
    if (FastPropertyName(patch.name).IsBuiltin() && kind != kDisplayListPatchWord)
        written = ResolveBuiltin(kind, patch, destination);
    else
    {
        if (sheet != nullptr)
            written = ResolveFromSheet(kind, patch, *sheet, destination);
        // A global value the call's sheet does not override is the global one
        // of the moment, as a fresh pass would read it.
        const ShaderPropertySheet* global = GetDefaultPassContext().globalProperties;
        // The global sheet is asked only when the call's sheet gave nothing at all, so an array
        // the call's sheet covers in part is completed by filling, not with global elements.
        // Comparing the two sheets avoids repeating a lookup that has just failed.
        if (written == 0 && patch.source < 0 && global != nullptr && global != sheet)
            written = ResolveFromSheet(kind, patch, *global, destination);
    }
    const size_t elements = PatchElements(kind, patch);
    // Filling starts behind the resolved elements: a patch of 3 matrices with 1 found writes 2
    // identities from byte 64 on. The min keeps the unsigned subtraction from wrapping if more was
    // written than the patch counts.
    FillMissing(kind, patch, destination + written * kPatchElementBytes[kind], elements - std::min(written, elements));
}
} // namespace

// Overwrites the list's own bytes, so they hold the values of the latest call. Every element is
// either resolved or filled, so nothing from an earlier call remains in a patched value.
void ThreadedDisplayList::PatchInPlace(const ShaderPropertySheet* sheet)
{
    for (int32_t k = 0; k < kDisplayListPatchKindCount; ++k)
    {
        const auto kind = DisplayListPatchKind(k);
        for (const DisplayListPatch& patch : m_Patches.records[kind])
            ResolvePatch(kind, patch, sheet, m_Bytes.data() + patch.destination);
    }
}

// Resolves the values at the time of the call and leaves the recorded bytes untouched, as an
// earlier queued playback may still need them.
void ThreadedDisplayList::WritePatchValues(GfxCommandWriter& writer, const ShaderPropertySheet* sheet) const
{
    for (int32_t k = 0; k < kDisplayListPatchKindCount; ++k)
    {
        const auto kind = DisplayListPatchKind(k);
        // Kinds without patches get no block at all; ApplyPatchValues makes the same test, which
        // keeps the two in step.
        if (m_Patches.records[kind].empty())
            continue;
        auto* block = static_cast<uint8_t*>(writer.ReserveBlock(m_Patches.totals[kind] * kPatchElementBytes[kind]));
        for (const DisplayListPatch& patch : m_Patches.records[kind])
        {
            ResolvePatch(kind, patch, sheet, block);
            // Values are packed without gaps: float patches with counts 1 and 3 share a 16-byte
            // block, the second starting at byte 4.
            block += PatchBytes(kind, patch);
        }
    }
}

// Has to read exactly the blocks WritePatchValues reserved, or the commands after them would be
// read from the wrong position. The patches are fixed at construction, so both sides derive the
// same sizes and no lengths need to be sent.
void ThreadedDisplayList::ApplyPatchValues(GfxCommandReader& reader)
{
    for (int32_t k = 0; k < kDisplayListPatchKindCount; ++k)
    {
        const auto kind = DisplayListPatchKind(k);
        if (m_Patches.records[kind].empty())
            continue;
        const auto* block =
            static_cast<const uint8_t*>(reader.ReadBlock(m_Patches.totals[kind] * kPatchElementBytes[kind]));
        for (const DisplayListPatch& patch : m_Patches.records[kind])
        {
            // The values arrive already resolved and filled, so no sheet or device is consulted
            // here.
            std::memcpy(m_Bytes.data() + patch.destination, block, PatchBytes(kind, patch));
            block += PatchBytes(kind, patch);
        }
    }
}
