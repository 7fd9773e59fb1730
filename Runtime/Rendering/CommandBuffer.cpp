/*
 * Records rendering commands into one byte stream and replays them against the device. The writer
 * appends a command ID, a fixed payload and, for some commands, trailing data; CommandBufferWalk
 * steps over the same bytes using the kLayouts table, so writer, table and readers must agree on
 * each offset. Prepare turns instance IDs into pointers stored back in the payloads, reserves
 * render nodes and acquires temporaries. Execute or ExecuteGlobalsOnly then reads those slots,
 * Execute with the same node queue, and ReleaseTemporaries lets the held resources go.
 * CommandBufferLists keeps buffers by event and runs these stages for each.
 */
#include "Runtime/Rendering/CommandBuffer.h"
#include "Runtime/Rendering/RenderLoop.h"

#include "Runtime/Camera/SharedLightData.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderTexturePool.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Rendering/ImageFilters.h"
#include "Runtime/Rendering/MeshDrawing.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/ShaderRuntime/ShaderObjects.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/RovedPropertySheet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/RenderTexture.h"

#include <algorithm>
#include <cstring>

// ---- Stream layout ---------------------------------------------------------------------------------
// Each command: a u32 ID at a 4-byte boundary, its payload at the next 4- or
// 8-byte boundary; draw commands with properties are followed at a 4-byte
// boundary by a property block of the byte size their payload gives.

namespace command_buffer
{
// What the walk needs to step over one command without understanding it. The size covers the fixed
// payload alone; array elements or a property block come after it.
struct Layout
{
    uint32_t alignment;
    uint32_t size;
    int32_t propertyBytesOffset; // -1: no property block
    uint32_t elementSize;        // arrays: bytes per element, count at offset 4
};

// Indexed by command ID, so the rows must stay in the order of the command enumeration. Each row
// must match the alignment and payload size the writer passes to Begin: the second row, 104 bytes
// with the property size at 76, is what DrawMesh writes. A row that is too small would make the
// walk read the next ID from inside a payload.
constexpr Layout kLayouts[kCommandCount] = {
    {8, 40, -1, 0},  {8, 104, 76, 0}, {8, 104, 84, 0}, {8, 104, 84, 0}, {8, 32, -1, 0}, {8, 272, -1, 0},
    {8, 64, -1, 0},  {4, 28, -1, 0},  {8, 40, -1, 0},  {4, 4, -1, 0},   {4, 8, -1, 0},  {4, 20, -1, 0},
    {4, 68, -1, 0},  {8, 24, -1, 0},  {4, 8, -1, 4},   {4, 8, -1, 16},  {4, 8, -1, 64}, {8, 24, -1, 0},
    {8, 16, -1, 0},
};

// Rounds up to a power-of-two alignment; the mask works for no other kind. Align(13, 8) is (13 +
// 7) & ~7 = 16, while Align(16, 8) stays 16.
constexpr size_t Align(size_t value, size_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}

// Copies the bytes out instead of casting the pointer, so a value need not be aligned in the
// stream for its type. T must be trivially copyable, as memcpy runs no constructor.
template <class T> T Read(const uint8_t* payload, size_t offset)
{
    T value;
    std::memcpy(&value, payload + offset, sizeof(T));
    return value;
}

template <class T> void Write(uint8_t* payload, size_t offset, const T& value)
{
    std::memcpy(payload + offset, &value, sizeof(T));
}

// Offsets of the prepared pointer slots.
constexpr size_t kDrawMeshShader = 80;
constexpr size_t kDrawMeshMaterialData = 88;
// A node slot holds a u32 index into the queue given to Prepare, not a pointer.
constexpr size_t kDrawMeshNode = 96;
constexpr size_t kSetTargetTexture = 24;
constexpr size_t kBlitSource = 32;
constexpr size_t kBlitDestination = 40;
constexpr size_t kBlitShader = 48;
constexpr size_t kBlitMaterialData = 56;
constexpr size_t kTemporaryTexture = 32;
constexpr size_t kGlobalTextureTexture = 16;
constexpr size_t kDrawRendererShader = 16;
constexpr size_t kDrawRendererMaterialData = 24;
constexpr size_t kDrawRendererNode = 32;
constexpr size_t kProceduralShader = 88;
constexpr size_t kProceduralMaterialData = 96;
// A render targets payload keeps its colours as three parallel arrays of eight 4-byte entries
// instead of whole identifiers: target 2 has its instance ID at 4 + 2 * 4 = 12, its type at 44 and
// its name at 76. The depth target at 100 is a whole 12-byte identifier, ending where the mip
// level begins at 112.
constexpr size_t kTargetsColorIDs = 4;
constexpr size_t kTargetsColorTypes = 36;
constexpr size_t kTargetsColorNames = 68;
constexpr size_t kTargetsDepth = 100;
constexpr size_t kTargetsMip = 112;
constexpr size_t kTargetsFace = 116;
constexpr size_t kTargetsSlice = 120;
// Room for eight 8-byte pointers, from 128 up to 192, where the depth target's pointer follows.
constexpr size_t kTargetsColorTextures = 128;
constexpr size_t kTargetsDepthTexture = 192;
constexpr size_t kShadowSamplingTexture = 16;
constexpr int32_t kMaxColorTargets = 8;

// Null for ID 0, for an object that is gone and for one of another type, so callers test a single
// value.
RenderTexture* RenderTextureOf(int32_t instanceID)
{
    return instanceID != 0 ? dynamic_cast<RenderTexture*>(DereferenceInstanceID(instanceID)) : nullptr;
}

Material* MaterialOf(int32_t instanceID)
{
    return instanceID != 0 ? dynamic_cast<Material*>(DereferenceInstanceID(instanceID)) : nullptr;
}

// A draw command's own property block (the sheet's flat form right after the
// payload), viewed as a sheet; false when the command carries none.
bool ReadDrawProperties(uint8_t* payload, uint32_t id, ShaderPropertySheet& sheet)
{
    const Layout& layout = kLayouts[id];
    const uint32_t bytes = Read<uint32_t>(payload, size_t(layout.propertyBytesOffset));
    if (bytes == 0)
        return false;
    // The block is found from the payload's address: 104 is already a multiple of 4, so the
    // sheet's data begins right at payload + 104, the place the walk computes too. The walk has
    // checked that the block fits the stream, so only a payload it handed out may be passed in.
    sheet.ReadFlat(payload + Align(layout.size, 4), bytes);
    return sheet.GetPropertyCount() > 0;
}
} // namespace command_buffer

// ---- The walk ----------------------------------------------------------------------------------------
// Visits the commands in order. Counts and sizes are checked against the stream:
// a command that would run past its end is treated as unknown, which ends the walk.
struct CommandBufferWalk
{
    // The visitor may write into the payload but must not grow the stream, since its base pointer
    // and size are read once, before the loop.
    template <class Visit> static void Run(RenderingCommandBuffer& buffer, Visit&& visit)
    {
        using namespace command_buffer;
        uint8_t* stream = buffer.m_Stream.data();
        const size_t size = buffer.m_Stream.size();
        uint32_t previous = kCommandCount;
        size_t position = 0;
        // Traced from 0: a DrawMesh ID at 0 puts its payload at Align(4, 8) = 8 and its end at
        // 112. With 20 property bytes the next ID is read at 132; a global float there has its
        // payload at 136 and ends at 144. Fewer than 4 bytes left end the walk without an error.
        while (Align(position, 4) + 4 <= size)
        {
            position = Align(position, 4);
            const uint32_t id = Read<uint32_t>(stream, position);
            size_t next = 0;
            uint8_t* payload = nullptr;
            if (id < kCommandCount)
            {
                const Layout& layout = kLayouts[id];
                const size_t start = Align(position + 4, layout.alignment);
                size_t end = start + layout.size;
                // The element count sits in the fixed part, so it may be read only once that part
                // is known to fit. Three floats in a global array whose ID is at 0 end at 4 + 8 +
                // 3 * 4 = 24.
                if (end <= size && layout.elementSize != 0)
                    end += size_t(Read<uint32_t>(stream, start + 4)) * layout.elementSize;
                // The property block's size likewise comes from the fixed part; its start is
                // aligned first, as AppendDrawProperties does.
                if (end <= size && layout.propertyBytesOffset >= 0)
                    end = Align(end, 4) + Read<uint32_t>(stream, start + size_t(layout.propertyBytesOffset));
                if (end <= size)
                {
                    payload = stream + start;
                    next = end;
                }
            }
            // Without a valid ID and size there is no way to find the next command, so the walk
            // cannot skip ahead. The previous ID is logged to show where it was last in step;
            // kCommandCount there means the first command failed.
            if (payload == nullptr)
            {
                LogMessageOnce(Format("Unknown RenderingCommandBuffer command: %d (previous command: %d) in %s",
                                      int32_t(id), int32_t(previous), buffer.m_Name.c_str()),
                               kLogModeError, 0);
                return;
            }
            visit(id, payload);
            previous = id;
            position = next;
        }
    }
};

// ---- Buffer ---------------------------------------------------------------------------------------------

RenderingCommandBuffer::RenderingCommandBuffer(const char* name) : m_Name(name != nullptr ? name : "")
{
}

RenderingCommandBuffer::RenderingCommandBuffer(const RenderingCommandBuffer& other)
    : ThreadSharedObject(), m_DrawNodeCount(other.m_DrawNodeCount), m_GlobalsFlag(other.m_GlobalsFlag),
      m_Name(other.m_Name)
{
    m_Stream.assign(other.m_Stream.begin(), other.m_Stream.end());
    m_Temporaries.assign(other.m_Temporaries.begin(), other.m_Temporaries.end());
}

RenderingCommandBuffer::~RenderingCommandBuffer()
{
    ReleaseTemporaries();
}

// The first entry with a texture wins, so a name requested twice yields the texture acquired first
// until ReleaseTemporaries empties the list. Entries whose acquisition failed are skipped, which
// lets a later success under the same name be found.
RenderTexture* RenderingCommandBuffer::FindTemporary(int32_t nameID) const
{
    for (const Temporary& temporary : m_Temporaries)
        if (temporary.nameID == nameID && temporary.texture != nullptr)
            return temporary.texture;
    return nullptr;
}

// Ends what Prepare began: the pooled textures and the references on material data are both given
// back. The pointers Prepare wrote into the stream are not cleared, so the buffer must be prepared
// again before it is next executed. Clearing both lists leaves a repeated call, such as the
// destructor's, nothing to do.
void RenderingCommandBuffer::ReleaseTemporaries()
{
    RenderTexturePool& pool = GetRenderTexturePool();
    for (const Temporary& temporary : m_Temporaries)
        if (temporary.texture != nullptr)
            pool.ReleaseTemporary(temporary.texture->GetInstanceID());
    m_Temporaries.clear();
    for (SharedMaterialData* data : m_MaterialReferences)
        data->Release(kMemMaterial);
    m_MaterialReferences.clear();
}

namespace command_buffer
{
// Where a texture argument points. False (with a one-time warning) when a built-in
// slot or a temporary is missing; the camera target may be null (the back buffer).
bool Resolve(const RenderingCommandBuffer& buffer, const RenderTargetIdentifier& id, RenderTexture* prepared,
             const char* label, RenderTexture*& out)
{
    // The checks run in priority order: the current target, a built-in slot, the prepared texture
    // of an identifier without a name, and last a temporary by name. The current target is read at
    // this moment, so it reflects the target commands executed before.
    if (id.builtinType == kBuiltinRTCurrentActive)
    {
        out = RenderTexture::GetActive();
        return true;
    }
    // The slots were filled by Prepare. A type at or past kBuiltinSlotCount falls through and is
    // judged by its name ID.
    if (id.builtinType >= 2 && id.builtinType < uint32_t(RenderingCommandBuffer::kBuiltinSlotCount))
    {
        out = buffer.GetBuiltin(id.builtinType);
        if (out != nullptr || id.builtinType == kBuiltinRTCameraTarget)
            return true;
        LogMessageOnce(Format("CommandBuffer: built-in render texture type %i not found while executing %s (%s)",
                              int32_t(id.builtinType), buffer.GetName().c_str(), label),
                       kLogModeWarning, 0);
        return false;
    }
    // -1 marks an identifier with no temporary name. The prepared texture may be null here and
    // still counts as success; the target commands take that as the back buffer, and a global
    // texture command as nothing to bind.
    if (id.nameID == -1)
    {
        out = prepared;
        return true;
    }
    out = buffer.FindTemporary(id.nameID);
    if (out != nullptr)
        return true;
    LogMessageOnce(Format("CommandBuffer: temporary render texture %s not found while executing %s (%s)",
                          FastPropertyName(id.nameID).GetName(), buffer.GetName().c_str(), label),
                   kLogModeWarning, 0);
    return false;
}

RenderTargetIdentifier ReadIdentifier(const uint8_t* payload, size_t offset)
{
    return Read<RenderTargetIdentifier>(payload, offset);
}

void SetGlobalTexture(ShaderPassContext& context, int32_t nameID, RenderTexture* texture)
{
    if (context.globalProperties == nullptr)
        return;
    ShaderTextureSource source;
    // A null texture, or one that does not resolve to a source, leaves the property as it was
    // instead of clearing it.
    if (texture != nullptr && ResolveSavedTexture(texture->GetInstanceID(), source))
        context.globalProperties->SetTexture(FastPropertyName(nameID), &source);
}

// Global property commands, shared by both execution walks.
bool ExecuteGlobal(uint32_t id, const uint8_t* payload, ShaderPassContext& context)
{
    ShaderPropertySheet* sheet = context.globalProperties;
    // The two ID ranges rely on the enumeration keeping the single-value commands together and the
    // array commands together.
    const bool global = (id >= kCommandSetGlobalFloat && id <= kCommandSetGlobalMatrix) ||
                        (id >= kCommandSetGlobalFloatArray && id <= kCommandSetGlobalMatrixArray);
    // With no sheet to write to, a global command still reports as handled, so the callers'
    // switches do not see it; any other command reports false and goes on to them.
    if (sheet == nullptr || !global)
        return global;
    const FastPropertyName name(Read<int32_t>(payload, 0));
    switch (id)
    {
    case kCommandSetGlobalFloat:
        sheet->SetFloat(name, 0, Read<float>(payload, 4));
        return true;
    case kCommandSetGlobalVector:
        sheet->SetVector(name, Read<Vector4f>(payload, 4), 0);
        return true;
    case kCommandSetGlobalMatrix:
        sheet->SetMatrix(name, Read<Matrix4x4f>(payload, 4), 0);
        return true;
    case kCommandSetGlobalFloatArray:
    case kCommandSetGlobalVectorArray:
    case kCommandSetGlobalMatrixArray:
    {
        const uint32_t count = Read<uint32_t>(payload, 4);
        // An empty array changes nothing: the property keeps its earlier value.
        if (count == 0)
            return true;
        const ShaderPropertyKind kind = id == kCommandSetGlobalFloatArray    ? kShaderPropertyFloat
                                        : id == kCommandSetGlobalVectorArray ? kShaderPropertyVector
                                                                             : kShaderPropertyMatrix;
        // These sizes must equal the table's elementSize for the same command, since the walk
        // checked that many bytes and SetArray is handed the payload directly.
        const uint32_t elementSize = id == kCommandSetGlobalFloatArray    ? 4u
                                     : id == kCommandSetGlobalVectorArray ? 16u
                                                                          : 64u;
        sheet->SetArray(name, kind, payload + 8, elementSize, int32_t(count));
        return true;
    }
    default:
        return false;
    }
}
} // namespace command_buffer

// ---- Preparation ------------------------------------------------------------------------------------------

void RenderingCommandBuffer::Prepare(ShaderPassContext&, RenderNodeQueue& queue)
{
    using namespace command_buffer;
    // Must run before Execute or ExecuteGlobalsOnly, and again for each new queue, because node
    // indices and pointers are stored in the payloads themselves. Without a ReleaseTemporaries in
    // between, a second run adds its temporaries behind the old ones and FindTemporary keeps
    // returning the old.
    if (m_Stream.empty())
        return;
    // Cleared first so that, without a current camera, no slot still points at the last camera's
    // textures.
    std::fill(m_Builtins, m_Builtins + kBuiltinSlotCount, nullptr);
    if (Camera* camera = GetRenderManager().GetCurrentCamera())
    {
        m_Builtins[kBuiltinRTCameraTarget] = dynamic_cast<RenderTexture*>(camera->GetTargetTexture());
        if (const CameraRenderLoopHolder* holder = camera->GetRenderLoopHolder())
        {
            for (int32_t slot = kBuiltinRTResolvedDepth; slot <= kBuiltinRTMotionVectors; ++slot)
                m_Builtins[slot] = GetLoopTemporaryTexture(*holder, slot);
            // The camera's depth textures when it made them; else what a deferred
            // loop left in the slots.
            m_Builtins[kBuiltinRTDepth] = RenderTextureOf(holder->depthTexture);
            if (m_Builtins[kBuiltinRTDepth] == nullptr)
                m_Builtins[kBuiltinRTDepth] = GetLoopTemporaryTexture(*holder, kBuiltinRTResolvedDepth);
            m_Builtins[kBuiltinRTDepthNormals] = holder->depthNormalsTexture != 0
                                                     ? RenderTextureOf(holder->depthNormalsTexture)
                                                     : GetLoopTemporaryTexture(*holder, kBuiltinRTDepthNormals);
        }
    }

    // Reserved nodes start zeroed: one that no command writes (its mesh or material
    // is gone) holds nothing the queue's cleanup would call.
    int32_t nextNode = queue.GetNodeCount();
    // m_DrawNodeCount is the number of mesh and renderer draws recorded, the most nodes this
    // buffer can need. A queue already holding 5 nodes and a buffer with 3 such draws give the
    // indices 5 to 7.
    queue.ResizeZeroed(nextNode + int32_t(m_DrawNodeCount));
    const int32_t endNode = queue.GetNodeCount();
    RenderNodePageAllocator::Cursor cursor;

    CommandBufferWalk::Run(*this, [&](uint32_t id, uint8_t* payload) {
        switch (id)
        {
        case kCommandDrawMesh:
        {
            // The stream is kept from run to run, so the slots still hold the last run's pointers.
            // Nulling them first makes Execute skip the draw when the mesh, material or shader is
            // missing this time.
            Write<const void*>(payload, kDrawMeshShader, nullptr);
            Write<const void*>(payload, kDrawMeshMaterialData, nullptr);
            Material* material = MaterialOf(Read<int32_t>(payload, 68));
            Mesh* mesh = dynamic_cast<Mesh*>(DereferenceInstanceID(Read<int32_t>(payload, 64)));
            if (material == nullptr || mesh == nullptr || material->GetShader() == nullptr || nextNode >= endNode)
                break;
            SharedMaterialData* data = material->AcquireSharedMaterialData();
            // The reference keeps the data alive while its pointer sits in the stream;
            // ReleaseTemporaries gives it up.
            if (data != nullptr)
                m_MaterialReferences.push_back(data);
            Write<const void*>(payload, kDrawMeshShader, material->GetShader());
            Write<const void*>(payload, kDrawMeshMaterialData, data);
            Write<uint32_t>(payload, kDrawMeshNode, uint32_t(nextNode));
            RenderNode& node = queue.GetNode(nextNode++);
            node.flags = (node.flags & ~kRendererTypeMask) | 1u;
            node.worldMatrix = Read<Matrix4x4f>(payload, 0);
            node.transformType = 1;
            SetMeshNodeDrawing(node, queue.GetPageAllocator(), cursor, *mesh, Read<int16_t>(payload, 72));
            break;
        }
        case kCommandDrawRenderer:
        {
            Write<const void*>(payload, kDrawRendererShader, nullptr);
            Write<const void*>(payload, kDrawRendererMaterialData, nullptr);
            Material* material = MaterialOf(Read<int32_t>(payload, 4));
            auto* renderer = dynamic_cast<BaseRenderer*>(DereferenceInstanceID(Read<int32_t>(payload, 0)));
            if (material == nullptr || renderer == nullptr || material->GetShader() == nullptr || nextNode >= endNode)
                break;
            // The callbacks run before the node is prepared, so changes they make to the renderer
            // can show in it.
            renderer->InvokeVisibleCallbacks();
            RenderNodePreparationEntry entry;
            entry.renderer = renderer;
            entry.nodeIndex = nextNode;
            entry.pages = &queue.GetPageAllocator();
            entry.cursor = &cursor;
            // A negative result means there is nothing to draw: nextNode is not advanced, so the
            // next draw uses this same node, and the material slots stay null.
            if (renderer->PrepareRenderNode(queue.GetNodeArray(), entry) < 0)
                break;
            SharedMaterialData* data = material->AcquireSharedMaterialData();
            if (data != nullptr)
                m_MaterialReferences.push_back(data);
            Write<const void*>(payload, kDrawRendererShader, material->GetShader());
            Write<const void*>(payload, kDrawRendererMaterialData, data);
            Write<uint32_t>(payload, kDrawRendererNode, uint32_t(nextNode++));
            break;
        }
        case kCommandDrawProcedural:
        case kCommandDrawProceduralIndirect:
        {
            Material* material = MaterialOf(Read<int32_t>(payload, 64));
            SharedMaterialData* data = material != nullptr ? material->AcquireSharedMaterialData() : nullptr;
            if (data != nullptr)
                m_MaterialReferences.push_back(data);
            // Procedural draws need no render node and are not counted in m_DrawNodeCount. Both
            // slots are rewritten on every run, with null if need be, so no separate clearing is
            // needed here.
            Write<const void*>(payload, kProceduralShader, material != nullptr ? material->GetShader() : nullptr);
            Write<const void*>(payload, kProceduralMaterialData, data);
            break;
        }
        case kCommandSetRenderTarget:
            Write<RenderTexture*>(payload, kSetTargetTexture, RenderTextureOf(Read<int32_t>(payload, 0)));
            break;
        case kCommandSetRenderTargets:
            // All eight entries are looked up whatever the recorded count: the writer leaves the
            // unused IDs at 0, which give null.
            for (int32_t i = 0; i < kMaxColorTargets; ++i)
                Write<RenderTexture*>(payload, kTargetsColorTextures + size_t(i) * 8,
                                      RenderTextureOf(Read<int32_t>(payload, kTargetsColorIDs + size_t(i) * 4)));
            Write<RenderTexture*>(payload, kTargetsDepthTexture, RenderTextureOf(Read<int32_t>(payload, kTargetsDepth)));
            break;
        case kCommandSetShadowSamplingMode:
            Write<RenderTexture*>(payload, kShadowSamplingTexture, RenderTextureOf(Read<int32_t>(payload, 0)));
            break;
        case kCommandBlit:
        {
            const RenderTargetIdentifier source = ReadIdentifier(payload, 0);
            RenderTexture* sourceTexture = RenderTextureOf(source.textureInstanceID);
            // A temporary is found here only when its GetTemporaryRT came earlier in the stream,
            // since this same walk fills m_Temporaries. For the current target the slot stays null
            // and ExecuteBlit looks it up when it runs. A source that cannot be found warns, and
            // the blit goes on with null.
            if (sourceTexture == nullptr && source.builtinType != kBuiltinRTCurrentActive)
                Resolve(*this, source, nullptr, "Blit source", sourceTexture);
            Material* material = MaterialOf(Read<int32_t>(payload, 24));
            SharedMaterialData* data = nullptr;
            if (material != nullptr)
            {
                // The texture goes onto the material before its shared data is acquired, so the
                // data taken for this blit comes from the material with the source already set.
                if (sourceTexture != nullptr)
                    SetMainTextureOnMaterial(*material, sourceTexture);
                data = material->AcquireSharedMaterialData();
                if (data != nullptr)
                    m_MaterialReferences.push_back(data);
            }
            Write<RenderTexture*>(payload, kBlitSource, sourceTexture);
            Write<RenderTexture*>(payload, kBlitDestination, RenderTextureOf(Read<int32_t>(payload, 12)));
            Write<const void*>(payload, kBlitShader, material != nullptr ? material->GetShader() : nullptr);
            Write<const void*>(payload, kBlitMaterialData, data);
            break;
        }
        case kCommandGetTemporaryRT:
        {
            RenderTexturePool& pool = GetRenderTexturePool();
            // The depth buffer at 16 is passed ahead of the format at 12. Antialiasing below 1 is
            // raised to 1, so a recorded 0 requests 1.
            const int32_t textureID = pool.GetTemporary(
                Read<int32_t>(payload, 4), Read<int32_t>(payload, 8), uint32_t(Read<int32_t>(payload, 16)),
                uint32_t(Read<int32_t>(payload, 12)), 0, Read<int32_t>(payload, 24), 0,
                uint32_t(std::max(Read<int32_t>(payload, 28), 1)));
            RenderTexture* texture = RenderTextureOf(textureID);
            if (texture != nullptr)
                texture->SetFilterMode(Read<int32_t>(payload, 20));
            Write<RenderTexture*>(payload, kTemporaryTexture, texture);
            // Recorded even when no texture came back; FindTemporary passes over such an entry,
            // and Resolve then warns with the name.
            m_Temporaries.push_back(Temporary{Read<int32_t>(payload, 0), texture});
            break;
        }
        case kCommandSetGlobalTexture:
            Write<RenderTexture*>(payload, kGlobalTextureTexture, RenderTextureOf(Read<int32_t>(payload, 4)));
            break;
        default:
            break;
        }
    });
}

// ---- Execution ---------------------------------------------------------------------------------------------

namespace command_buffer
{
// The material's keywords added to the pass context for one draw command; the
// context's own come back when it ends.
class MaterialKeywordScope
{
public:
    // Keywords are merged by OR, so the material can add to the context's set but not switch a
    // keyword off: context word 0b0101 and material word 0b0011 give 0b0111. The saved copy is
    // taken before the merge and put back on every way out of the draw function.
    MaterialKeywordScope(ShaderPassContext& context, const SharedMaterialData& data)
        : m_Context(context), m_Saved(context.keywords)
    {
        context.keywords.words[0] |= data.keywords.words[0];
        context.keywords.words[1] |= data.keywords.words[1];
    }
    ~MaterialKeywordScope() { m_Context.keywords = m_Saved; }
    MaterialKeywordScope(const MaterialKeywordScope&) = delete;
    MaterialKeywordScope& operator=(const MaterialKeywordScope&) = delete;

private:
    ShaderPassContext& m_Context;
    const ShaderKeywordSet m_Saved;
};

// Draws the mesh node with one pass or every pass of the material; the command's
// own properties go to the device after each pass applied.
void ExecuteDrawMesh(uint8_t* payload, ShaderPassContext& context, RenderNodeQueue& queue, GfxDevice& device,
                     const char* invalidPassMessage)
{
    // Null means Prepare found the mesh, material or shader missing, or got no data; the node
    // index in the payload must then not be used, as it may be from an earlier run.
    const auto* data = Read<const SharedMaterialData*>(payload, kDrawMeshMaterialData);
    if (data == nullptr)
        return;
    // The material is looked up again by ID because SetPass needs the object itself, which may
    // have gone since Prepare.
    Material* material = MaterialOf(Read<int32_t>(payload, 68));
    const int32_t nodeIndex = int32_t(Read<uint32_t>(payload, kDrawMeshNode));
    if (material == nullptr || material->GetShader() == nullptr || material->GetShader()->GetRuntimeShader() == nullptr ||
        nodeIndex >= queue.GetNodeCount())
        return;
    const int32_t pass = Read<int16_t>(payload, 74);
    const int32_t passCount = material->GetPassCount();
    // -1 asks for every pass; any other value must name an existing one. With 3 passes, -1 gives p
    // = 0, 1, 2 and 1 gives just p = 1, while 3 logs the error once and draws nothing.
    if (pass != -1 && (pass < 0 || pass >= passCount))
    {
        LogMessageOnce(Format(invalidPassMessage, pass), kLogModeError, 0);
        return;
    }
    RenderNode& node = queue.GetNode(nodeIndex);
    if (node.renderCallback == nullptr)
        return;
    device.SetWorldMatrixAndType(node.worldMatrix, node.transformType);
    const MaterialKeywordScope keywords(context, *data);
    const int32_t first = pass == -1 ? 0 : pass;
    const int32_t end = pass == -1 ? passCount : pass + 1;
    const int32_t subShader = material->GetShader()->GetRuntimeShader()->activeSubShader;
    ShaderPropertySheet properties(kMemTempAlloc);
    const bool ownProperties = ReadDrawProperties(payload, kCommandDrawMesh, properties);
    for (int32_t p = first; p < end; ++p)
        if (const ChannelAssigns* channels = material->SetPass(p, context, subShader))
        {
            if (ownProperties)
                device.SetShaderPropertiesCopied(properties);
            // The callback receives the pass's channel assignment as its pass state, the form
            // CanvasBatchIntermediateRenderer::DrawNode casts back to; const is cast away only to
            // fit the untyped parameter.
            node.renderCallback(queue, nodeIndex, const_cast<ChannelAssigns*>(channels), Read<int16_t>(payload, 72));
        }
}

// The passes a draw command applies (every pass of the active subshader for -1):
// false, with the command's error once, for a pass out of range.
bool DrawPassRange(const Material& material, int32_t pass, const char* invalidPassMessage, int32_t& first,
                   int32_t& end)
{
    // The outputs form a half-open range and are written only on success, so callers must leave on
    // false.
    const int32_t passCount = material.GetPassCount();
    if (pass != -1 && (pass < 0 || pass >= passCount))
    {
        LogMessageOnce(Format(invalidPassMessage, pass), kLogModeError, 0);
        return false;
    }
    first = pass == -1 ? 0 : pass;
    end = pass == -1 ? passCount : pass + 1;
    return true;
}

// A renderer's node drawn with the command's material, its keywords added.
void ExecuteDrawRenderer(const uint8_t* payload, ShaderPassContext& context, RenderNodeQueue& queue,
                         GfxDevice& device)
{
    const auto* data = Read<const SharedMaterialData*>(payload, kDrawRendererMaterialData);
    Material* material = MaterialOf(Read<int32_t>(payload, 4));
    const int32_t nodeIndex = int32_t(Read<uint32_t>(payload, kDrawRendererNode));
    if (data == nullptr || material == nullptr || material->GetShader() == nullptr ||
        material->GetShader()->GetRuntimeShader() == nullptr || nodeIndex >= queue.GetNodeCount())
        return;
    int32_t first = 0, end = 0;
    if (!DrawPassRange(*material, Read<int16_t>(payload, 10),
                       "RenderingCommandBuffer: invalid pass index %i in DrawRenderer", first, end))
        return;
    RenderNode& node = queue.GetNode(nodeIndex);
    // A node that stayed zeroed, because nothing filled it, has no callback to draw with.
    if (node.renderCallback == nullptr)
        return;
    device.SetWorldMatrixAndType(node.worldMatrix, node.transformType);
    const MaterialKeywordScope keywords(context, *data);
    const int32_t subShader = material->GetShader()->GetRuntimeShader()->activeSubShader;
    for (int32_t p = first; p < end; ++p)
        if (const ChannelAssigns* channels = material->SetPass(p, context, subShader))
            node.renderCallback(queue, nodeIndex, const_cast<ChannelAssigns*>(channels), Read<int16_t>(payload, 8));
}

// Procedural geometry with the command's matrix; the indirect form reads its
// counts from the buffer at the argument offset.
void ExecuteDrawProcedural(uint32_t id, uint8_t* payload, ShaderPassContext& context, GfxDevice& device)
{
    const auto* data = Read<const SharedMaterialData*>(payload, kProceduralMaterialData);
    if (data == nullptr)
        return;
    Material* material = MaterialOf(Read<int32_t>(payload, 64));
    if (material == nullptr || material->GetShader() == nullptr || material->GetShader()->GetRuntimeShader() == nullptr)
        return;
    const bool indirect = id == kCommandDrawProceduralIndirect;
    int32_t first = 0, end = 0;
    // The pass is a full 32-bit value here, where the mesh and renderer draws store 16 bits.
    if (!DrawPassRange(*material, Read<int32_t>(payload, 68),
                       indirect ? "RenderingCommandBuffer: invalid pass index %i in DrawProceduralIndirect"
                                : "RenderingCommandBuffer: invalid pass index %i in DrawProcedural",
                       first, end))
        return;
    device.SetWorldMatrixAndType(Read<Matrix4x4f>(payload, 0), 1);
    const MaterialKeywordScope keywords(context, *data);
    const int32_t subShader = material->GetShader()->GetRuntimeShader()->activeSubShader;
    const int32_t topology = int32_t(Read<uint32_t>(payload, 72));
    ShaderPropertySheet properties(kMemTempAlloc);
    const bool ownProperties = ReadDrawProperties(payload, id, properties);
    for (int32_t p = first; p < end; ++p)
    {
        if (material->SetPass(p, context, subShader) == nullptr)
            continue;
        if (ownProperties)
            device.SetShaderPropertiesCopied(properties);
        // Both forms share one payload shape: offsets 76 and 80 hold the buffer handle and the
        // argument offset when indirect, the vertex and instance counts otherwise.
        if (indirect)
            DrawProceduralIndirect(device, topology, ComputeBufferID(Read<uint32_t>(payload, 76)),
                                   Read<uint32_t>(payload, 80));
        else
            DrawProcedural(device, topology, int32_t(Read<uint32_t>(payload, 76)), int32_t(Read<uint32_t>(payload, 80)));
    }
}

// Every colour target and the depth target resolved, then made active together;
// a null texture stands for the back buffer's surface.
bool ExecuteSetRenderTargets(const RenderingCommandBuffer& buffer, const uint8_t* payload, GfxDevice& device)
{
    // The count indexes arrays of eight, so it is bounded here as well as in the writer.
    const int32_t count = std::clamp(Read<int32_t>(payload, 0), 1, kMaxColorTargets);
    RenderSurfaceBase* colors[kMaxColorTargets] = {};
    RenderTexture* first = nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        const RenderTargetIdentifier id{Read<int32_t>(payload, kTargetsColorIDs + size_t(i) * 4),
                                        Read<uint32_t>(payload, kTargetsColorTypes + size_t(i) * 4),
                                        Read<int32_t>(payload, kTargetsColorNames + size_t(i) * 4)};
        RenderTexture* texture = nullptr;
        // Leaving here changes no target: nothing is made active until all surfaces are resolved,
        // so a missing one keeps the earlier set whole.
        if (!Resolve(buffer, id, Read<RenderTexture*>(payload, kTargetsColorTextures + size_t(i) * 8),
                     "SetRenderTarget color buffer", texture))
            return false;
        // The surface is taken from the texture just below, so the texture has to be created
        // first.
        if (texture != nullptr && !texture->IsCreated())
            texture->Create();
        colors[i] = texture != nullptr ? texture->GetColorSurface() : device.GetBackBufferColorSurface();
        if (i == 0)
            first = texture;
    }
    RenderTexture* depthTexture = nullptr;
    if (!Resolve(buffer, ReadIdentifier(payload, kTargetsDepth), Read<RenderTexture*>(payload, kTargetsDepthTexture),
                 "SetRenderTarget depth buffer", depthTexture))
        return false;
    if (depthTexture != nullptr && !depthTexture->IsCreated())
        depthTexture->Create();
    RenderSurfaceBase* depth =
        depthTexture != nullptr ? depthTexture->GetDepthSurface() : device.GetBackBufferDepthSurface();
    RenderTexture::SetActiveSurfaces(count, colors, depth, first, Read<int32_t>(payload, kTargetsMip),
                                     Read<int32_t>(payload, kTargetsFace), Read<int32_t>(payload, kTargetsSlice), 0);
    return true;
}

// The shadow map's sampling mode for the rest of the execution (point filtered
// for raw depth reads); the walk's end puts both back.
struct ShadowSamplingState
{
    RenderTexture* texture = nullptr;
    int32_t filterMode = 0;
};
void ExecuteShadowSamplingMode(const RenderingCommandBuffer& buffer, const uint8_t* payload, ShadowSamplingState& state)
{
    RenderTexture* texture = nullptr;
    if (!Resolve(buffer, ReadIdentifier(payload, 0), Read<RenderTexture*>(payload, kShadowSamplingTexture), "Shadowmap",
                 texture) ||
        texture == nullptr || texture->GetColorFormat() != 3)
        return;
    const int32_t mode = Read<int32_t>(payload, 12);
    // Only the first successful command stores the filter mode. A later one on the same map would
    // read the filter this function had already changed, and the restore would put back the wrong
    // value.
    if (state.texture == nullptr)
    {
        state.texture = texture;
        state.filterMode = texture->GetSettings().m_FilterMode;
    }
    texture->SetShadowSamplingMode(mode);
    if (mode == 1)
        texture->SetFilterMode(0);
}

void RestoreShadowSampling(const ShadowSamplingState& state)
{
    if (state.texture == nullptr)
        return;
    state.texture->SetShadowSamplingMode(0);
    state.texture->SetFilterMode(state.filterMode);
}

// The command-buffer blit: the material got its source when the command was prepared.
void ExecuteBlit(const RenderingCommandBuffer& buffer, const uint8_t* payload,
                 ShaderPassContext& context, bool& targetsChanged)
{
    RenderTexture* source = Read<RenderTexture*>(payload, kBlitSource);
    const RenderTargetIdentifier sourceID = ReadIdentifier(payload, 0);
    // The active target is read here and not in Prepare, because commands executed earlier in the
    // stream may have changed it.
    if (source == nullptr && sourceID.builtinType == kBuiltinRTCurrentActive)
        source = RenderTexture::GetActive();
    RenderTexture* destination = nullptr;
    if (!Resolve(buffer, ReadIdentifier(payload, 12),
                 Read<RenderTexture*>(payload, kBlitDestination), "Blit destination", destination))
        return;
    // Set before the drawing, so that Execute restores the targets whichever way this function
    // ends from here.
    targetsChanged = true;
    // Missing data covers both a blit recorded without a material and one whose material is gone;
    // each becomes a blit without a material.
    if (Read<const void*>(payload, kBlitMaterialData) == nullptr)
    {
        Blit(context, source, destination);
        return;
    }
    const auto* shader = Read<const Shader*>(payload, kBlitShader);
    if (shader == nullptr)
        return;
    BlitWithSharedMaterial(context, source, destination, *Read<const SharedMaterialData*>(payload, kBlitMaterialData),
                           *shader, Read<int16_t>(payload, 28), true);
}

// The targets active when a buffer starts executing: every colour surface (a
// G-buffer has several), the depth surface, the first colour's texture and the
// cube face (a buffer run while a reflection face renders goes back to that face).
struct ActiveTargets
{
    int32_t colorCount = 0;
    RenderSurfaceBase* colors[kMaxColorTargets] = {};
    RenderSurfaceBase* depth = nullptr;
    RenderTexture* texture = nullptr;
    int32_t cubeFace = -1;

    static ActiveTargets Save(GfxDevice& device)
    {
        ActiveTargets saved;
        // At least one entry is read even if the device reports 0 targets, so that Restore can
        // decide by colors[0].
        saved.colorCount = std::clamp(device.GetActiveRenderTargetCount(), 1, int32_t(kMaxColorTargets));
        for (int32_t i = 0; i < saved.colorCount; ++i)
            saved.colors[i] = device.GetActiveRenderColorSurface(i);
        saved.depth = device.GetActiveRenderDepthSurface();
        saved.texture = RenderTexture::GetActive();
        saved.cubeFace = device.GetActiveCubeFace();
        return saved;
    }
    void Restore() const
    {
        // Without a saved colour surface the texture alone, possibly null, is made active;
        // otherwise all the surfaces go back together, so a set of several targets is not reduced
        // to its first.
        if (colors[0] == nullptr)
            RenderTexture::SetActive(texture, 0, cubeFace);
        else
            RenderTexture::SetActiveSurfaces(colorCount, colors, depth, texture, 0, cubeFace, 0, 0);
    }
};
} // namespace command_buffer

void RenderingCommandBuffer::Execute(ShaderPassContext& context, RenderNodeQueue& queue)
{
    using namespace command_buffer;
    // Expects the queue that the last Prepare filled: the payloads hold indices into it, and in
    // another queue the same indices would name other nodes or lie past its end.
    GfxDevice* device = FindGfxDevice();
    if (m_Stream.empty() || device == nullptr)
        return;
    // Saved before the first command: draws replace the world matrix, and the caller expects all
    // three back whatever the commands did.
    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    const Matrix4x4f savedView = device->GetViewMatrix();
    const Matrix4x4f savedProjection = device->GetProjectionMatrix();
    const ActiveTargets savedTargets = ActiveTargets::Save(*device);
    bool targetsChanged = false;
    ShadowSamplingState shadowSampling;

    CommandBufferWalk::Run(*this, [&](uint32_t id, uint8_t* payload) {
        if (ExecuteGlobal(id, payload, context))
            return;
        switch (id)
        {
        case kCommandDrawRenderer:
            ExecuteDrawRenderer(payload, context, queue, *device);
            break;
        case kCommandDrawMesh:
            ExecuteDrawMesh(payload, context, queue, *device, "RenderingCommandBuffer: invalid pass index %i in DrawMesh");
            break;
        case kCommandDrawProcedural:
        case kCommandDrawProceduralIndirect:
            ExecuteDrawProcedural(id, payload, context, *device);
            break;
        case kCommandSetRenderTargets:
            // The |= form calls the function every time; targetsChanged || ... would skip the
            // command once a target had changed.
            targetsChanged |= ExecuteSetRenderTargets(*this, payload, *device);
            break;
        case kCommandSetShadowSamplingMode:
            ExecuteShadowSamplingMode(*this, payload, shadowSampling);
            break;
        case kCommandIssuePluginEvent:
        {
            using PluginCallback = void (*)(int32_t);
            if (auto callback = Read<PluginCallback>(payload, 0))
                device->IssuePluginEventWithCallback(callback, int32_t(Read<uint32_t>(payload, 8)));
            break;
        }
        case kCommandSetRenderTarget:
        {
            RenderTexture* target = nullptr;
            if (Resolve(*this, ReadIdentifier(payload, 0),
                        Read<RenderTexture*>(payload, kSetTargetTexture), "SetRenderTarget", target))
            {
                RenderTexture::SetActive(target, Read<int32_t>(payload, 12), Read<int32_t>(payload, 16),
                                         Read<int32_t>(payload, 20));
                // Set only once the target was resolved, so a failed lookup alone causes no
                // restore at the end.
                targetsChanged = true;
            }
            break;
        }
        case kCommandBlit:
            ExecuteBlit(*this, payload, context, targetsChanged);
            break;
        case kCommandClearTarget:
        {
            const float color[4] = {Read<float>(payload, 0), Read<float>(payload, 4), Read<float>(payload, 8),
                                    Read<float>(payload, 12)};
            device->Clear(Read<uint32_t>(payload, 16), color, Read<float>(payload, 20), Read<int32_t>(payload, 24));
            break;
        }
        case kCommandGetTemporaryRT:
        {
            RenderTexture* texture = nullptr;
            // The texture itself was acquired in Prepare. What happens at this point in the stream
            // is the binding: it becomes a global property under the temporary's own name, so
            // later draws can sample it by that name.
            if (Resolve(*this,
                        RenderTargetIdentifier::Temporary(Read<int32_t>(payload, 0)), nullptr,
                        "Temporary Render Target", texture))
                SetGlobalTexture(context, Read<int32_t>(payload, 0), texture);
            break;
        }
        case kCommandSetGlobalTexture:
        {
            RenderTexture* texture = nullptr;
            if (Resolve(*this, ReadIdentifier(payload, 4),
                        Read<RenderTexture*>(payload, kGlobalTextureTexture), "SetRenderTarget", texture))
                SetGlobalTexture(context, Read<int32_t>(payload, 0), texture);
            break;
        }
        default:
            // Temporaries live until ReleaseTemporaries; the other commands have no
            // device work on this program's devices.
            break;
        }
    });

    // The matrices go back last, so nothing that restoring the targets does to them lasts.
    RestoreShadowSampling(shadowSampling);
    if (targetsChanged)
        savedTargets.Restore();
    device->SetProjectionMatrix(savedProjection);
    device->SetViewMatrix(savedView);
    device->SetWorldMatrix(savedWorld);
}

void RenderingCommandBuffer::ExecuteGlobalsOnly(ShaderPassContext& context)
{
    using namespace command_buffer;
    // The writer sets m_GlobalsFlag for commands with a global effect, so a buffer of draws alone
    // is not walked at all. Prepare must still have run, because the texture slots and temporaries
    // read here come from it.
    if (m_Stream.empty() || m_GlobalsFlag == 0)
        return;
    CommandBufferWalk::Run(*this, [&](uint32_t id, uint8_t* payload) {
        if (ExecuteGlobal(id, payload, context))
            return;
        RenderTexture* texture = nullptr;
        switch (id)
        {
        case kCommandGetTemporaryRT:
            if (Resolve(*this, RenderTargetIdentifier::Temporary(Read<int32_t>(payload, 0)), nullptr,
                        "Temporary Render Target", texture))
                SetGlobalTexture(context, Read<int32_t>(payload, 0), texture);
            break;
        // Targets are not changed here, only resolved, so that a missing one still warns.
        case kCommandSetRenderTarget:
            Resolve(*this, ReadIdentifier(payload, 0), Read<RenderTexture*>(payload, kSetTargetTexture),
                    "SetRenderTarget", texture);
            break;
        case kCommandSetRenderTargets:
            Resolve(*this,
                    RenderTargetIdentifier{Read<int32_t>(payload, kTargetsColorIDs),
                                           Read<uint32_t>(payload, kTargetsColorTypes),
                                           Read<int32_t>(payload, kTargetsColorNames)},
                    Read<RenderTexture*>(payload, kTargetsColorTextures), "SetRenderTarget color buffer", texture);
            break;
        default:
            break;
        }
    });
}

// ---- Writer ----------------------------------------------------------------------------------------------------

template <class T> void RenderingCommandBufferWriter::WriteGlobal(uint32_t commandID, int32_t nameID, const T& value)
{
    // Four bytes of name, then the value: a matrix takes 4 + 64 = 68 bytes, the size its table row
    // states.
    uint8_t* p = Begin(commandID, 4, 4 + sizeof(T));
    command_buffer::Write(p, 0, nameID);
    command_buffer::Write(p, 4, value);
    m_Buffer.m_GlobalsFlag = 1;
}

// Appends an ID and a zeroed payload and gives the payload's address, which is valid only until
// the stream next grows. With 13 bytes in the stream and alignment 8, the ID goes to 16 and the
// payload to Align(20, 8) = 24. The alignment must be the one in kLayouts, or the walk looks for
// the payload elsewhere.
uint8_t* RenderingCommandBufferWriter::Begin(uint32_t commandID, size_t alignment, size_t payloadSize)
{
    using namespace command_buffer;
    dynamic_array<uint8_t>& stream = m_Buffer.m_Stream;
    const size_t header = Align(stream.size(), 4);
    const size_t payload = Align(header + 4, alignment);
    stream.resize(payload + payloadSize);
    // Zeroes the fields a writer leaves out and the pointer slots Prepare fills later, so an
    // unprepared command reads null there and not leftover bytes.
    std::memset(stream.data() + header, 0, stream.size() - header);
    Write<uint32_t>(stream.data(), header, commandID);
    return stream.data() + payload;
}

void RenderingCommandBufferWriter::AppendDrawProperties(uint8_t* payload, size_t sizeOffset,
                                                        const ShaderPropertySheet* properties)
{
    using namespace command_buffer;
    // No sheet and an empty sheet both record size 0, which is how ReadDrawProperties knows there
    // is nothing to send.
    const size_t bytes = properties != nullptr && properties->GetPropertyCount() > 0 ? properties->GetFlatSize() : 0;
    // Written before the resize below, which may move the stream and leave the payload pointer
    // dangling. For the same reason the draw methods write all their fields before calling this.
    Write<uint32_t>(payload, sizeOffset, uint32_t(bytes));
    if (bytes == 0)
        return;
    dynamic_array<uint8_t>& stream = m_Buffer.m_Stream;
    const size_t start = Align(stream.size(), 4);
    stream.resize(start + bytes);
    properties->WriteFlat(stream.data() + start);
}

void RenderingCommandBufferWriter::DrawRenderer(int32_t rendererInstanceID, int32_t materialInstanceID,
                                                int16_t subMesh, int16_t pass)
{
    using namespace command_buffer;
    uint8_t* p = Begin(kCommandDrawRenderer, 8, 40);
    Write(p, 0, rendererInstanceID);
    Write(p, 4, materialInstanceID);
    Write(p, 8, subMesh);
    Write(p, 10, pass);
    // Makes the next Prepare reserve a node for this draw; without it the draw could find no free
    // node and be dropped.
    ++m_Buffer.m_DrawNodeCount;
}

void RenderingCommandBufferWriter::DrawMesh(const Matrix4x4f& matrix, int32_t meshInstanceID,
                                            int32_t materialInstanceID, int16_t subMesh, int16_t pass,
                                            const ShaderPropertySheet* properties)
{
    using namespace command_buffer;
    uint8_t* p = Begin(kCommandDrawMesh, 8, 104);
    // The matrix fills the first 64 bytes; the two 16-bit values at 72 and 74 share one word ahead
    // of the property size at 76. Bytes from 80 on are left for Prepare.
    Write(p, 0, matrix);
    Write(p, 64, meshInstanceID);
    Write(p, 68, materialInstanceID);
    Write(p, 72, subMesh);
    Write(p, 74, pass);
    ++m_Buffer.m_DrawNodeCount;
    AppendDrawProperties(p, 76, properties);
}

void RenderingCommandBufferWriter::DrawProcedural(const Matrix4x4f& matrix, int32_t materialInstanceID, int32_t pass,
                                                  uint32_t topology, uint32_t vertexCount, uint32_t instanceCount,
                                                  const ShaderPropertySheet* properties)
{
    using namespace command_buffer;
    uint8_t* p = Begin(kCommandDrawProcedural, 8, 104);
    Write(p, 0, matrix);
    Write(p, 64, materialInstanceID);
    Write(p, 68, pass);
    Write(p, 72, topology);
    Write(p, 76, vertexCount);
    Write(p, 80, instanceCount);
    AppendDrawProperties(p, 84, properties);
}

void RenderingCommandBufferWriter::DrawProceduralIndirect(const Matrix4x4f& matrix, int32_t materialInstanceID,
                                                          int32_t pass, uint32_t topology, uint32_t bufferHandle,
                                                          uint32_t argumentOffset,
                                                          const ShaderPropertySheet* properties)
{
    using namespace command_buffer;
    uint8_t* p = Begin(kCommandDrawProceduralIndirect, 8, 104);
    Write(p, 0, matrix);
    Write(p, 64, materialInstanceID);
    Write(p, 68, pass);
    Write(p, 72, topology);
    // The handle is stored as a plain number and not as a counted reference, so the buffer must
    // still exist when the command executes.
    Write(p, 76, bufferHandle);
    Write(p, 80, argumentOffset);
    AppendDrawProperties(p, 84, properties);
}

void RenderingCommandBufferWriter::SetRenderTargets(const RenderTargetIdentifier* colors, int32_t colorCount,
                                                    const RenderTargetIdentifier& depth)
{
    using namespace command_buffer;
    uint8_t* p = Begin(kCommandSetRenderTargets, 8, 272);
    // Keeps the count within 1 to 8, so the caller must supply at least one colour even with a
    // count of 0, and entries past the eighth are dropped.
    colorCount = std::clamp(colorCount, 1, kMaxColorTargets);
    Write(p, 0, colorCount);
    for (int32_t i = 0; i < colorCount; ++i)
    {
        Write(p, kTargetsColorIDs + size_t(i) * 4, colors[i].textureInstanceID);
        Write(p, kTargetsColorTypes + size_t(i) * 4, colors[i].builtinType);
        Write(p, kTargetsColorNames + size_t(i) * 4, colors[i].nameID);
    }
    Write(p, kTargetsDepth, depth);
    Write<int32_t>(p, kTargetsFace, -1);
}

void RenderingCommandBufferWriter::SetShadowSamplingMode(const RenderTargetIdentifier& shadowMap, int32_t mode)
{
    using namespace command_buffer;
    uint8_t* p = Begin(kCommandSetShadowSamplingMode, 8, 24);
    Write(p, 0, shadowMap);
    // The mode takes effect during execution and is undone at the end of the same Execute, so it
    // does not carry over into the next buffer.
    Write(p, 12, mode);
}

void RenderingCommandBufferWriter::IssuePluginEvent(void (*callback)(int32_t), uint32_t eventID)
{
    using namespace command_buffer;
    uint8_t* p = Begin(kCommandIssuePluginEvent, 8, 16);
    // The function's address goes into the stream, so its code must remain loaded until the last
    // execution.
    Write(p, 0, callback);
    Write(p, 8, eventID);
}

void RenderingCommandBufferWriter::SetRenderTarget(const RenderTargetIdentifier& target, int32_t mipLevel,
                                                   int32_t cubeFace, int32_t depthSlice)
{
    using namespace command_buffer;
    uint8_t* p = Begin(kCommandSetRenderTarget, 8, 32);
    Write(p, 0, target);
    Write(p, 12, mipLevel);
    Write(p, 16, cubeFace);
    Write(p, 20, depthSlice);
}

void RenderingCommandBufferWriter::Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& destination,
                                        int32_t materialInstanceID, int16_t pass)
{
    using namespace command_buffer;
    uint8_t* p = Begin(kCommandBlit, 8, 64);
    Write(p, 0, source);
    Write(p, 12, destination);
    // ID 0 records a blit without a material, for which the pass is not used. The bytes from 32 on
    // stay zero until Prepare fills them.
    Write(p, 24, materialInstanceID);
    Write(p, 28, pass);
}

void RenderingCommandBufferWriter::ClearTarget(bool clearDepth, bool clearColor, const ColorRGBAf& color, float depth)
{
    using namespace command_buffer;
    // Clearing depth clears stencil with it: depth alone gives 2 | 4 = 6, colour and depth give 1
    // | 6 = 7, neither gives 0. The stencil value is fixed at 0.
    uint8_t* p = Begin(kCommandClearTarget, 4, 28);
    Write(p, 0, color);
    // Device clear flags: 1 colour, 2 depth, 4 stencil.
    Write<uint32_t>(p, 16, (clearColor ? 1u : 0u) | (clearDepth ? 6u : 0u));
    Write(p, 20, depth);
    Write<uint32_t>(p, 24, 0);
}

void RenderingCommandBufferWriter::GetTemporaryRT(int32_t nameID, int32_t width, int32_t height, int32_t depthBuffer,
                                                  int32_t filterMode, int32_t format, int32_t readWrite,
                                                  int32_t antiAliasing)
{
    using namespace command_buffer;
    uint8_t* p = Begin(kCommandGetTemporaryRT, 8, 40);
    // The array's order is the payload layout Prepare reads, not the parameters' order: format
    // moves ahead of depthBuffer. Eight values fill 32 bytes, and the texture pointer's slot
    // follows at 32.
    const int32_t values[8] = {nameID, width, height, format, depthBuffer, filterMode, readWrite, antiAliasing};
    std::memcpy(p, values, sizeof(values));
    m_Buffer.m_GlobalsFlag = 1;
}

void RenderingCommandBufferWriter::ReleaseTemporaryRT(int32_t nameID)
{
    command_buffer::Write(Begin(kCommandReleaseTemporaryRT, 4, 4), 0, nameID);
}

void RenderingCommandBufferWriter::SetGlobalFloat(int32_t nameID, float value)
{
    WriteGlobal(kCommandSetGlobalFloat, nameID, value);
}

void RenderingCommandBufferWriter::SetGlobalVector(int32_t nameID, const Vector4f& value)
{
    WriteGlobal(kCommandSetGlobalVector, nameID, value);
}

void RenderingCommandBufferWriter::SetGlobalMatrix(int32_t nameID, const Matrix4x4f& value)
{
    WriteGlobal(kCommandSetGlobalMatrix, nameID, value);
}

void RenderingCommandBufferWriter::SetGlobalTexture(int32_t nameID, const RenderTargetIdentifier& texture)
{
    uint8_t* p = Begin(kCommandSetGlobalTexture, 8, 24);
    command_buffer::Write(p, 0, nameID);
    command_buffer::Write(p, 4, texture);
    m_Buffer.m_GlobalsFlag = 1;
}

void RenderingCommandBufferWriter::WriteGlobalArray(uint32_t commandID, int32_t nameID, const void* values,
                                                    uint32_t count, size_t elementSize)
{
    // The walk multiplies the count at offset 4 by the table's elementSize, so that and the size
    // passed here must agree: two vectors take 8 + 2 * 16 = 40 bytes. With a count of 0 the values
    // may be null, since memcpy is not reached.
    uint8_t* p = Begin(commandID, 4, 8 + size_t(count) * elementSize);
    command_buffer::Write(p, 0, nameID);
    command_buffer::Write(p, 4, count);
    if (count != 0)
        std::memcpy(p + 8, values, size_t(count) * elementSize);
    m_Buffer.m_GlobalsFlag = 1;
}

void RenderingCommandBufferWriter::SetGlobalFloatArray(int32_t nameID, const float* values, uint32_t count)
{
    WriteGlobalArray(kCommandSetGlobalFloatArray, nameID, values, count, sizeof(float));
}

void RenderingCommandBufferWriter::SetGlobalVectorArray(int32_t nameID, const Vector4f* values, uint32_t count)
{
    WriteGlobalArray(kCommandSetGlobalVectorArray, nameID, values, count, sizeof(Vector4f));
}

void RenderingCommandBufferWriter::SetGlobalMatrixArray(int32_t nameID, const Matrix4x4f* values, uint32_t count)
{
    WriteGlobalArray(kCommandSetGlobalMatrixArray, nameID, values, count, sizeof(Matrix4x4f));
}

void RenderingCommandBufferWriter::WriteBareCommand(uint32_t commandID)
{
    Begin(commandID, 4, 0);
}

// ---- Event lists ------------------------------------------------------------------------------------------------

CommandBufferLists::CommandBufferLists(int32_t eventCount) : m_Lists(size_t(eventCount))
{
}

CommandBufferLists::CommandBufferLists(const CommandBufferLists& other) : m_Lists(other.m_Lists.size())
{
    // Each buffer is duplicated instead of shared, so later recording into either one does not
    // show in the other, and preparing one does not overwrite the other's slots.
    for (size_t event = 0; event < other.m_Lists.size(); ++event)
        for (const RenderingCommandBuffer* buffer : other.m_Lists[event])
            m_Lists[event].push_back(NewWithLabel<RenderingCommandBuffer>(kMemRenderer, *buffer));
}

void CommandBufferLists::Add(int32_t event, RenderingCommandBuffer& buffer)
{
    ROVED_CHECK_VOID(event >= 0 && event < GetEventCount(), "Command buffer event %d is out of range", event);
    // The list holds its own reference, so the caller may drop its own. Adding a buffer twice
    // lists it twice, and each entry is run and released separately.
    buffer.AddRef();
    m_Lists[size_t(event)].push_back(&buffer);
}

void CommandBufferLists::Clear(int32_t event)
{
    for (RenderingCommandBuffer* buffer : m_Lists[size_t(event)])
        buffer->ReleaseSelfDeleting();
    m_Lists[size_t(event)].clear();
}

void CommandBufferLists::ClearAll()
{
    for (int32_t event = 0; event < GetEventCount(); ++event)
        Clear(event);
}

void CommandBufferLists::Prepare(int32_t event, ShaderPassContext& context, RenderNodeQueue& queue)
{
    for (RenderingCommandBuffer* buffer : m_Lists[size_t(event)])
        buffer->Prepare(context, queue);
}

void CommandBufferLists::Execute(int32_t event, ShaderPassContext& context, RenderNodeQueue& queue)
{
    // Buffers run in the order they were added. Each puts back the matrices and targets it
    // changed, so the next starts from the same ones, while global properties it set carry over.
    for (RenderingCommandBuffer* buffer : m_Lists[size_t(event)])
        buffer->Execute(context, queue);
}

void CommandBufferLists::Run(int32_t event, ShaderPassContext& context)
{
    if (IsEmpty(event))
        return;
    // The queue lives for this one event. All buffers are prepared into it before the first
    // executes, and it is cleared last because the nodes are needed until every buffer has run.
    // Temporaries and material data stay held until ReleaseTemporaries is called separately.
    RenderNodeQueue queue(kMemTempAlloc);
    Prepare(event, context, queue);
    Execute(event, context, queue);
    queue.Clear();
}

void CommandBufferLists::ExecuteGlobalsOnly(int32_t event, ShaderPassContext& context)
{
    for (RenderingCommandBuffer* buffer : m_Lists[size_t(event)])
        buffer->ExecuteGlobalsOnly(context);
}

// Covers every event and not just the one last run, so it belongs after the last use of any
// buffer's temporaries.
void CommandBufferLists::ReleaseTemporaries()
{
    for (auto& list : m_Lists)
        for (RenderingCommandBuffer* buffer : list)
            buffer->ReleaseTemporaries();
}

// ---- A light's lists ------------------------------------------------------------------------------------------------

namespace command_buffer
{
// Allocates with the label that DestroyLightLists deletes with; the two must stay matched.
CommandBufferLists* CopyLightLists(const CommandBufferLists& lists)
{
    return NewWithLabel<CommandBufferLists>(kMemRenderer, lists);
}

void DestroyLightLists(CommandBufferLists* lists)
{
    DeleteWithLabel(lists, kMemRenderer);
}

// The comma expression installs the hooks while this unit's statics are initialised and leaves
// true as the value; the variable exists only for that effect. Light data can then copy and
// destroy its lists through the two function pointers.
[[maybe_unused]] const bool gLightHooksInstalled =
    (SetLightCommandBufferHooks(LightCommandBufferHooks{&CopyLightLists, &DestroyLightLists}), true);
} // namespace command_buffer

CommandBufferLists& GetOrCreateLightCommandBuffers(SharedLightData& light)
{
    // Made on first request, so a light that was not asked for its lists carries only a null
    // pointer. The label must be kMemRenderer, since DestroyLightLists frees with it.
    if (light.m_CommandBuffers == nullptr)
        light.m_CommandBuffers = NewWithLabel<CommandBufferLists>(kMemRenderer, int32_t(kLightEventCount));
    return *light.m_CommandBuffers;
}
