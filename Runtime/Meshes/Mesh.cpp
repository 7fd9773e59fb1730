/*
 * Holds a mesh's geometry in one reference-counted record and its device buffers in another, so
 * that draws and renderers can keep a snapshot while the mesh changes. Editing methods first make
 * the geometry record the mesh's own, then change it and set dirty bits. The upload follows later,
 * through UploadMeshData or through GetDeviceBuffers when something needs the buffers. References
 * into the geometry must be fetched again after unsharing, because the record may have been
 * replaced. Clear avoids the copy by reusing retired snapshots from a queue. Changes to the skin
 * or the vertex count also have to drop the derived skin caches.
 */
#include "Runtime/Meshes/Mesh.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Core/Allocator/StaticObjectHolder.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Geometry/TriangleStrips.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Utilities/Containers/HandleAllocator.h"
#include "Runtime/Math/Matrix3x3.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <emmintrin.h>

ROVED_IMPLEMENT_OBJECT_CLASS(Mesh, "Mesh", false)

namespace mesh_detail
{
// The entries are indexed by channel number, so their order must match the channel constants.
// CheckChannelArraySize prints the name in its error message.
const char* const kChannelNames[kShaderChannelCount] = {"vertices", "normals", "colors", "uv",
                                                         "uv2",      "uv3",     "uv4",    "tangents"};

template <class T> void CopyArray(dynamic_array<T>& destination, const dynamic_array<T>& source)
{
    destination.assign(source.begin(), source.end());
}
} // namespace mesh_detail

using namespace mesh_detail;

const char* GetMeshChannelName(int32_t channel)
{
    // An unknown channel gives an empty string instead of null, so the result can go straight into
    // a %s format.
    return (channel >= 0 && channel < kShaderChannelCount) ? kChannelNames[channel] : "";
}

// ---- SharedMeshData ----
SharedMeshData::SharedMeshData(MemoryLabel label) : bindPose(label), skin(label), m_TwoBoneSkinCache(label), m_OneBoneSkinCache(label)
{
}

// Makes the deep copy behind UnshareMeshData. A field added to the record has to be copied here as
// well, or a mesh would lose it on the first edit made while a snapshot is held.
SharedMeshData::SharedMeshData(const SharedMeshData& source, MemoryLabel label)
    : vertexData(source.vertexData, source.vertexData.GetChannelMask()), bindPose(label), skin(label),
      m_TwoBoneSkinCache(label), m_OneBoneSkinCache(label)
{
    CopyArray(indexBuffer, source.indexBuffer);
    CopyArray(subMeshes, source.subMeshes);
    CopyArray(bindPose, source.bindPose);
    CopyArray(skin, source.skin);
    CopyArray(m_TwoBoneSkinCache, source.m_TwoBoneSkinCache);
    CopyArray(m_OneBoneSkinCache, source.m_OneBoneSkinCache);
    CopyArray(shapes.vertices, source.shapes.vertices);
    CopyArray(shapes.shapes, source.shapes.shapes);
    shapes.channels = source.shapes.channels;
    CopyArray(shapes.fullWeights, source.shapes.fullWeights);
}

// Returns the influences in the form for 4, 2 or 1 bones per vertex. The two smaller forms are
// built from skin on first use and kept, so they go stale unless ClearSkinCaches runs after skin
// changes.
const void* SharedMeshData::GetSkinData(int bonesPerVertex)
{
    if (skin.empty())
        return nullptr;
    switch (bonesPerVertex)
    {
    case 4:
        return skin.data();
    case 2:
        // An empty cache means that it has not been built. The early return for an empty skin
        // keeps this from being ambiguous.
        if (m_TwoBoneSkinCache.empty())
        {
            m_TwoBoneSkinCache.resize_uninitialized(skin.size());
            for (size_t i = 0; i < skin.size(); ++i)
            {
                const BoneInfluence& in = skin[i];
                // The two kept weights are scaled to add up to 1 again: 0.5 and 0.3 have the sum
                // 0.8 and become 0.625 and 0.375. If both are 0, the scale is 0 and no division by
                // zero takes place.
                const float sum = in.weight[0] + in.weight[1];
                const float scale = sum != 0.0f ? 1.0f / sum : 0.0f;
                m_TwoBoneSkinCache[i] = {in.weight[0] * scale, in.weight[1] * scale, in.boneIndex[0], in.boneIndex[1]};
            }
        }
        return m_TwoBoneSkinCache.data();
    case 1:
        if (m_OneBoneSkinCache.empty())
        {
            m_OneBoneSkinCache.resize_uninitialized(skin.size());
            // The first influence is taken as it stands, with no search for the largest weight.
            for (size_t i = 0; i < skin.size(); ++i)
                m_OneBoneSkinCache[i] = skin[i].boneIndex[0];
        }
        return m_OneBoneSkinCache.data();
    default:
        return nullptr;
    }
}

// ---- Construction ----
namespace mesh_handles
{
// The slots meshes take when awoken; main thread only.
struct MeshHandleTable : HandleAllocator
{
    MeshHandleTable() : HandleAllocator(kMemDynamicArray) {}
};
StaticObjectHolder<MeshHandleTable> gMeshHandleTable(kMemResource, "MeshHandleTable", "Meshes",
                                                     StaticObjectCreation::InStaticInitialization);
} // namespace mesh_handles

Mesh::Mesh(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_LocalAABB(AABB::zero), m_BoneNameHashes(label)
{
    m_SharedGeometry = NewWithLabel<SharedMeshData>(kMemVertexData, label);
    m_DeviceBuffers = NewWithLabel<SharedMeshRenderingData>(kMemVertexData);
    // A new mesh has one empty submesh, so SetIndices can fill submesh 0 without a call to
    // SetSubMeshCount.
    m_SharedGeometry->subMeshes.push_back(SubMesh());
    // An empty head links to itself, which is what ends the loop over the list in
    // NotifyObjectUsers.
    m_UserObjects.MakeEmptyHead();
    m_RendererWatchers.MakeEmptyHead();
}

Mesh::~Mesh()
{
    // CleanupBeforeDelete sets both record pointers to null, so the references it released are not
    // released a second time here.
    if (m_SharedGeometry != nullptr)
        m_SharedGeometry->Release(kMemVertexData);
    ReleaseRetiredGeometry();
    if (m_DeviceBuffers != nullptr)
        m_DeviceBuffers->Release(kMemVertexData);
}

void Mesh::CleanupBeforeDelete()
{
    // Users hear of the deletion first, while the geometry and the buffers still exist.
    NotifyObjectUsers(kOnDidModifyMeshDelete);
    // Each removal makes the next node the first one, so the loop runs until the head links to
    // itself.
    while (!m_UserObjects.IsEmptyHead())
        m_UserObjects.next->RemoveFromList();
    NotifyAssetUsersDeleted(m_RendererWatchers);
    m_CollisionCache.Release();
    // This has to come before the mesh gives up its reference to the device record, because it
    // works on that record.
    ReleaseDeviceBuffers();
    if (m_SharedGeometry != nullptr)
        m_SharedGeometry->Release(kMemVertexData);
    if (m_DeviceBuffers != nullptr)
        m_DeviceBuffers->Release(kMemVertexData);
    ReleaseRetiredGeometry();
    m_SharedGeometry = nullptr;
    m_DeviceBuffers = nullptr;
    // GetIfCreated is used so that a deletion never creates the table just to free a slot in it.
    if (m_MeshHandle != 0)
        if (HandleAllocator* table = mesh_handles::gMeshHandleTable.GetIfCreated())
            table->FreeIndex(m_MeshHandle);
    // Zero stands for no handle, and AwakeAfterLoad tests for it before taking a slot.
    m_MeshHandle = 0;
    Super::CleanupBeforeDelete();
}

void Mesh::PrepareAfterRead()
{
    Super::PrepareAfterRead();
    m_CollisionCache.BuildForUsage(*this, m_MeshUsageFlags);
}

void Mesh::AwakeAfterLoad(int32_t awakeMode)
{
    Super::AwakeAfterLoad(awakeMode);
    // A mesh loaded as not readable may drop its CPU copy once the upload has succeeded.
    UploadMeshData(!m_IsReadable);
    // Awaking again keeps the handle the mesh already has.
    if (m_MeshHandle == 0)
        m_MeshHandle = mesh_handles::gMeshHandleTable.Get()->AllocateIndex();
}

// ---- Shared records ----
SharedMeshData* Mesh::AcquireSharedMeshData()
{
    // The caller owns this reference and has to release it. While it is held, the count is above 1
    // and edits to the mesh go into a new record instead of this one.
    m_SharedGeometry->AddRef();
    return m_SharedGeometry;
}

SharedMeshRenderingData* Mesh::AcquireRenderingData()
{
    // While this reference is held, UnshareRenderingData gives the mesh another record before
    // buffers are refilled or deleted.
    m_DeviceBuffers->AddRef();
    return m_DeviceBuffers;
}

void Mesh::UnshareMeshData()
{
    // A count of 1 is the mesh's own reference, so nobody else can see the edit.
    if (m_SharedGeometry->GetRefCount() == 1)
        return;
    // The copy is made before the release, since that release may be the one that frees the
    // source.
    SharedMeshData* copy = NewWithLabel<SharedMeshData>(kMemVertexData, *m_SharedGeometry, GetMemoryLabel());
    m_SharedGeometry->Release(kMemVertexData);
    m_SharedGeometry = copy;
}

// For Clear, which rewrites all but the bind poses and the vertex layout: a held
// snapshot is not copied only to be emptied. A mesh rebuilt every frame while
// renderers hold its earlier contents (the UI's one shared mesh, each graphic's
// canvas renderer keeping the snapshot made for it) goes round as many snapshots
// as there are holders, each rebuilt in its own blocks once its holders let go.
size_t SharedMeshData::GetHeldBytes() const
{
    // Capacities are counted instead of sizes, because a retired record keeps its blocks even when
    // few elements are in use. The index buffer holds bytes, so its capacity needs no factor.
    return sizeof(SharedMeshData) + size_t(vertexData.GetCapacity()) + indexBuffer.capacity() +
           subMeshes.capacity() * sizeof(SubMesh) + bindPose.capacity() * sizeof(Matrix4x4f) +
           skin.capacity() * sizeof(BoneInfluence) + m_TwoBoneSkinCache.capacity() * sizeof(TwoBoneInfluence) +
           m_OneBoneSkinCache.capacity() * sizeof(int32_t) + shapes.vertices.capacity() * sizeof(BlendShapeVertex) +
           shapes.shapes.capacity() * sizeof(MeshBlendShape) +
           shapes.channels.capacity() * sizeof(MeshBlendShapeChannel) + shapes.fullWeights.capacity() * sizeof(float);
}

// The queue is an array whose used part starts at m_RetiredHead, and it must not be empty here.
// The queue's reference to the record passes to the caller, who keeps or releases it.
Mesh::RetiredGeometry Mesh::PopOldestRetired()
{
    const RetiredGeometry oldest = m_RetiredGeometry[m_RetiredHead++];
    m_RetiredBytes -= oldest.bytes;
    // When the last entry has been taken, size and head both return to 0, so the next push starts
    // at the front.
    if (m_RetiredHead == m_RetiredGeometry.size())
    {
        m_RetiredGeometry.resize_uninitialized(0);
        m_RetiredHead = 0;
    }
    return oldest;
}

SharedMeshData* Mesh::TakeRetiredGeometry(const SharedMeshData& like)
{
    // Graphics are rebuilt in the same order frame after frame, so their holders
    // let go of the snapshots oldest first, each just after the rebuild that
    // replaces it: the oldest is mostly free and mostly taken. One left for longer
    // than two rounds of all kept snapshots is not coming round: held, it belongs
    // to a holder not rebuilt since (a graphic that stays as it is) and is let go
    // to it; free, it is of a size no rebuild wants (the graphics of a canvas no
    // longer drawn) and is freed. Either way rebuilds stop looking at it.
    while (m_RetiredHead < m_RetiredGeometry.size())
    {
        const RetiredGeometry& oldest = m_RetiredGeometry[m_RetiredHead];
        const size_t kept = m_RetiredGeometry.size() - m_RetiredHead;
        // With 3 kept snapshots and a current serial of 20, an entry with serial 14 stays (6 <= 6)
        // and one with serial 13 goes (7 > 6). The count is taken anew on each pass, so the limit
        // tightens as entries leave.
        if (m_RetireSerial - oldest.serial <= 2 * kept)
            break;
        PopOldestRetired().record->Release(kMemVertexData);
    }
    // The oldest free one as large as the snapshot being replaced (the next
    // graphic is mostly like the last), else the oldest free one; taken from its
    // place, which the oldest takes.
    size_t found = m_RetiredGeometry.size();
    for (size_t i = m_RetiredHead; i < m_RetiredGeometry.size(); ++i)
    {
        const SharedMeshData& record = *m_RetiredGeometry[i].record;
        // A count of 1 is the queue's own reference. A higher count means that a holder still
        // reads the record, so it cannot be rewritten.
        if (record.GetRefCount() != 1)
            continue;
        // The first free entry is remembered as the fallback while the search goes on for one that
        // is large enough.
        if (found == m_RetiredGeometry.size())
            found = i;
        if (record.vertexData.GetCapacity() >= like.vertexData.GetDataSize() &&
            record.indexBuffer.capacity() >= like.indexBuffer.size())
        {
            found = i;
            break;
        }
    }
    if (found == m_RetiredGeometry.size())
        return nullptr;
    // If A and B are held and C is free, the queue A, B, C becomes C, B, A and then B, A after the
    // pop. The serials are thus not strictly in order afterwards.
    std::swap(m_RetiredGeometry[found], m_RetiredGeometry[m_RetiredHead]);
    return PopOldestRetired().record;
}

// Takes over the caller's reference to record and puts the record at the end of the queue.
void Mesh::RetireGeometry(SharedMeshData* record)
{
    // The size is stored with the entry so that the pop subtracts exactly what was added here,
    // even if GetSkinData has enlarged the record's caches in between.
    const size_t bytes = record->GetHeldBytes();
    // The queue's used part moves back to the front when its block is full, so a
    // mesh going round its snapshots keeps one block of the same size.
    if (m_RetiredGeometry.size() == m_RetiredGeometry.capacity() && m_RetiredHead > 0)
    {
        // The ranges may overlap, which std::copy allows here because the destination begins
        // before the source.
        std::copy(m_RetiredGeometry.begin() + m_RetiredHead, m_RetiredGeometry.end(), m_RetiredGeometry.begin());
        m_RetiredGeometry.resize_uninitialized(m_RetiredGeometry.size() - m_RetiredHead);
        m_RetiredHead = 0;
    }
    m_RetiredGeometry.push_back(RetiredGeometry{record, bytes, ++m_RetireSerial});
    // A record larger than kMaxRetiredGeometryBytes on its own is let go by the loop below at
    // once, although it has just been pushed.
    m_RetiredBytes += bytes;
    // Past either bound the oldest are let go (their holders keep them alive as
    // long as they need them).
    while (m_RetiredGeometry.size() - m_RetiredHead > kMaxRetiredGeometryCount ||
           m_RetiredBytes > kMaxRetiredGeometryBytes)
        PopOldestRetired().record->Release(kMemVertexData);
}

void Mesh::ReleaseRetiredGeometry()
{
    // Entries before the head have already been taken or released, so the walk must not start at
    // 0.
    for (size_t i = m_RetiredHead; i < m_RetiredGeometry.size(); ++i)
        m_RetiredGeometry[i].record->Release(kMemVertexData);
    m_RetiredGeometry.clear();
    m_RetiredHead = 0;
    m_RetiredBytes = 0;
}

// Gives the mesh a record of its own without copying contents that are about to be replaced. The
// result has no vertices, indices, submeshes, skin or blend shapes.
void Mesh::UnshareMeshDataToRewrite()
{
    // A record that is not shared is returned with its contents untouched, so the caller still has
    // to empty it, as Clear does.
    if (m_SharedGeometry->GetRefCount() == 1)
        return;
    SharedMeshData* held = m_SharedGeometry;
    SharedMeshData* fresh = TakeRetiredGeometry(*held);
    if (fresh == nullptr)
        fresh = NewWithLabel<SharedMeshData>(kMemVertexData, GetMemoryLabel());
    fresh->vertexData.EmptyWithLayoutOf(held->vertexData);
    fresh->indexBuffer.clear();
    fresh->subMeshes.clear();
    // A reused record carries the bind poses of an earlier time, so the current ones are copied
    // over them. Clear leaves them alone and relies on this.
    fresh->bindPose.assign(held->bindPose.begin(), held->bindPose.end());
    fresh->skin.clear();
    fresh->m_TwoBoneSkinCache.clear();
    fresh->m_OneBoneSkinCache.clear();
    fresh->shapes.Clear();
    // This has to come after the last read of held: if its other holders have let go and a bound
    // is exceeded, RetireGeometry may free it.
    m_SharedGeometry = fresh;
    RetireGeometry(held); // the mesh's own reference, kept
}

// A held record keeps the buffers it names: a draw captured before an edit or a
// deletion of the mesh draws what it captured, and the mesh never deletes or
// refills a buffer a holder may still bind. The mesh goes on with a record of its
// own and uploads everything into new buffers.
void Mesh::UnshareRenderingData()
{
    if (m_DeviceBuffers->GetRefCount() == 1)
        return;
    // From here on the record's destructor deletes the buffers, when the last holder lets go. The
    // flag must be set before the release, which may already be the last one.
    m_DeviceBuffers->ownsBuffers = true;
    m_DeviceBuffers->Release(kMemVertexData);
    m_DeviceBuffers = NewWithLabel<SharedMeshRenderingData>(kMemVertexData);
    // The new record has no buffers, so vertices and indices both have to be uploaded again,
    // whichever of them was edited.
    m_StateBits |= kVerticesDirty | kIndicesDirty;
}

SharedMeshRenderingData::~SharedMeshRenderingData()
{
    // Without this flag the mesh deletes the buffers itself, in ReleaseDeviceBuffers or during an
    // upload.
    if (!ownsBuffers)
        return;
    // The last holder may let go when no device exists, and then there is nothing to delete the
    // buffers with.
    GfxDevice* device = FindGfxDevice();
    if (device == nullptr)
        return;
    device->DeleteBuffer(indexBuffer);
    for (const VertexStreamSource& stream : streams)
        device->DeleteBuffer(stream.buffer);
}

bool SharedMeshRenderingData::AppendStreams(MeshBufferSet& out) const
{
    bool appended = false;
    for (const VertexStreamSource& stream : streams)
    {
        // The walk ends at the first empty stream or when out is full. With buffers in streams 0,
        // 1 and 3, only 0 and 1 are appended.
        if (stream.buffer == nullptr || !out.AddStream(stream.buffer, stream.stride))
            break;
        appended = true;
    }
    return appended;
}

// Makes the vertex data the mesh's own but sets no dirty bit. The caller has to report its writes
// through SetChannelsDirty, or they are not uploaded.
VertexData& Mesh::GetWritableVertexData()
{
    UnshareMeshData();
    return m_SharedGeometry->vertexData;
}

void Mesh::GetStreamChannelMasks(uint32_t out[kMaxVertexStreams]) const
{
    // Meshes with a skin or blend shapes use a fixed split of channels into streams, regardless of
    // their present layout.
    if (!m_SharedGeometry->skin.empty() || !m_SharedGeometry->shapes.channels.empty())
    {
        std::copy(kSkinnedStreamChannelMasks, kSkinnedStreamChannelMasks + kMaxVertexStreams, out);
        return;
    }
    m_SharedGeometry->vertexData.GetStreamChannelMasks(out);
    // Stream 0 takes each channel that the other streams do not name, present or not, so that a
    // channel added later has a stream to go to. If stream 1 holds channel 3 and the others are
    // empty, stream 0 gets all but channel 3.
    out[0] = kAllShaderChannels & ~(out[1] | out[2] | out[3]);
}

// ---- Vertex channels ----
void Mesh::ResizeVertices(uint32_t count, uint32_t channelMask, uint32_t formatChannels, const ChannelFormats formats)
{
    uint32_t streams[kMaxVertexStreams];
    GetStreamChannelMasks(streams);
    ResizeVerticesWithLayout(count, channelMask, formatChannels, formats, streams);
}

void Mesh::ResizeVerticesWithLayout(uint32_t count, uint32_t channelMask, uint32_t formatChannels,
                                    const ChannelFormats formats, const uint32_t streamMasks[kMaxVertexStreams])
{
    VertexData& data = m_SharedGeometry->vertexData;
    // Only the channels in formatChannels are compared, as the caller makes no demand on the
    // formats of the rest.
    bool formatsSame = true;
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if ((formatChannels & (1u << channel)) == 0)
            continue;
        const ChannelInfo& info = data.GetChannel(channel);
        formatsSame = formatsSame && info.format == formats[channel].format && info.dimension == formats[channel].dimension;
    }
    // When nothing would change, the method returns before unsharing, so no copy is made and no
    // upload is triggered.
    if (count == data.GetVertexCount() && channelMask == data.GetChannelMask() && formatsSame)
        return;
    const uint32_t oldCount = data.GetVertexCount();
    UnshareMeshData();
    // data may refer to the record given up by the line above, so the vertex data is fetched
    // again.
    VertexData& own = m_SharedGeometry->vertexData;
    // Device colour order applies to the byte colour format only, so the state is reset before the
    // channel takes another format.
    if ((channelMask & (1u << kShaderChannelColor)) && (formatChannels & (1u << kShaderChannelColor)) &&
        formats[kShaderChannelColor].format != kChannelFormatColor)
        RestoreColorOrder();
    // With channels 0011 present, a mask of 0111 and formatChannels 0010, added is 0100. Channels
    // 1 and 2 then take their formats from the argument and channel 0 keeps its own.
    const uint32_t added = channelMask & ~own.GetChannelMask();
    ChannelFormats merged;
    own.GetChannelFormats(merged);
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
        if ((added | formatChannels) & (1u << channel))
            merged[channel] = formats[channel];
    // The second argument names the channels that are new or may change format, and the third
    // those that are to go.
    own.Resize(count, added | (formatChannels & channelMask), ~channelMask, streamMasks, merged);
    // The skin has one influence per vertex and has to keep the same length.
    if (!m_SharedGeometry->skin.empty())
        m_SharedGeometry->skin.resize(count);
    // The two-bone and one-bone caches also hold one entry per vertex, so they are out of step
    // once the count changes.
    if (count != oldCount)
        ClearSkinCaches();
    m_StateBits |= kVerticesDirty;
}

void Mesh::SetChannelFormat(int32_t channel, uint8_t format, uint8_t dimension)
{
    // Filling one entry is enough: the mask is the present one plus this channel, so no other
    // entry is read.
    ChannelFormats formats;
    formats[channel] = ChannelFormatAndDimension{format, dimension};
    ResizeVertices(GetVertexCount(), GetChannelMask() | (1u << channel), 1u << channel, formats);
}

void Mesh::RemoveChannel(int32_t channel)
{
    if (!GetVertexData().HasChannel(channel))
        return;
    ResizeVertices(GetVertexCount(), GetChannelMask() & ~(1u << channel));
}

void Mesh::SetVertices(const Vector3f* vertices, uint64_t count)
{
    ROVED_CHECK_OBJECT_VOID(count <= kMaxVertexCount, GetInstanceID(),
                            "Mesh.vertices is too large. A mesh may not have more than 65000 vertices.");
    const uint32_t oldCount = GetVertexCount();
    // Shrinking is refused while an index still refers to a vertex that would go: 100 vertices
    // cannot become 80 if an index is 80 or higher. The check comes before any change, so a
    // refused call leaves the mesh as it was.
    if (count < oldCount)
    {
        const uint16_t* indices = m_SharedGeometry->GetIndices();
        for (uint32_t i = 0; i < m_SharedGeometry->GetIndexCount(); ++i)
        {
            ROVED_CHECK_OBJECT_VOID(indices[i] < count, GetInstanceID(),
                                    "Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                                    "referenced by the triangles array.");
        }
    }
    UnshareMeshData();
    const uint32_t newCount = uint32_t(count);
    // Bit 0 is the position channel, which is written from the array below and so needs no
    // defaults.
    const uint32_t otherChannels = GetChannelMask() & ~1u;
    if (newCount != oldCount)
    {
        ResizeVertices(newCount, GetChannelMask() | 1u);
        // Going from 100 to 150 vertices fills 50 entries from entry 100 in the other channels.
        // The first 100 keep their values.
        if (oldCount > 0 && newCount > oldCount && otherChannels != 0)
            m_SharedGeometry->vertexData.FillChannelDefaults(oldCount, newCount - oldCount, otherChannels);
    }
    // The array holds three floats per vertex, so a channel stored in another format is changed to
    // match before the copy.
    const ChannelInfo& position = GetVertexData().GetChannel(kShaderChannelVertex);
    if (position.format != kChannelFormatFloat || position.dimension != 3)
        SetChannelFormat(kShaderChannelVertex, kChannelFormatFloat, 3);
    VertexData wrapped;
    // The cast drops const only to fit the wrapper. The array is the source of the copy and is not
    // written.
    wrapped.WrapChannelArray(const_cast<Vector3f*>(vertices), newCount, kShaderChannelVertex, {kChannelFormatFloat, 3});
    wrapped.CopyChannelsTo(newCount, 1u, m_SharedGeometry->vertexData);
    // The wrapper merely borrows the caller's array, so it has to let go of it before its
    // destructor runs.
    wrapped.ReleaseWrappedMemory();
    SetChannelsDirty(true, false);
    // With an unchanged count the bounds stay as they are, and a caller that moved vertices has to
    // call RecalculateBounds.
    if (newCount != oldCount)
        RecalculateBounds();
}

bool Mesh::CheckChannelArraySize(uint64_t count, int32_t channel)
{
    if (count == GetVertexCount())
        return true;
    ErrorString(Format("Mesh.%s is out of bounds. The supplied array needs to be the same size as the Mesh.vertices "
                       "array.",
                       GetMeshChannelName(channel)),
                GetInstanceID());
    return false;
}

void Mesh::SetChannelFromArray(int32_t channel, ChannelFormatAndDimension format, const void* data, uint64_t count)
{
    // A null or empty array removes the channel, without the size check that other arrays have to
    // pass.
    if (data == nullptr || count == 0)
    {
        UnshareMeshData();
        RemoveChannel(channel);
        SetChannelsDirty(true, false);
        return;
    }
    if (!CheckChannelArraySize(count, channel))
        return;
    UnshareMeshData();
    // The channel has to exist in the array's format before the copy, which writes into the mesh's
    // existing storage.
    SetChannelFormat(channel, format.format, format.dimension);
    VertexData wrapped;
    wrapped.WrapChannelArray(const_cast<void*>(data), uint32_t(count), channel, format);
    wrapped.CopyChannelsTo(uint32_t(count), 1u << channel, m_SharedGeometry->vertexData);
    wrapped.ReleaseWrappedMemory();
    SetChannelsDirty(true, false);
}

void Mesh::SetNormals(const Vector3f* normals, uint64_t count)
{
    SetChannelFromArray(kShaderChannelNormal, {kChannelFormatFloat, 3}, normals, count);
}

void Mesh::SetTangents(const Vector4f* tangents, uint64_t count)
{
    SetChannelFromArray(kShaderChannelTangent, {kChannelFormatFloat, 4}, tangents, count);
}

void Mesh::SetColors(const ColorRGBA8* colors, uint64_t count)
{
    SetChannelFromArray(kShaderChannelColor, {kChannelFormatColor, 4}, colors, count);
    // The colour state follows the channel: it is reset when the colours are gone and worked out
    // anew for byte colours.
    if (colors == nullptr || count == 0)
        RestoreColorOrder();
    else
        ApplyDeviceColorOrder();
}

void Mesh::SetColorsFloat(const ColorRGBAf* colors, uint64_t count)
{
    SetChannelFromArray(kShaderChannelColor, {kChannelFormatFloat, 4}, colors, count);
    // Float colours have no byte order, so the state from earlier byte colours must not remain.
    RestoreColorOrder();
}

void Mesh::SetUV(uint32_t set, const float* values, uint32_t dimension, uint64_t count)
{
    if (set > 3 || dimension < 1 || dimension > 4)
        return;
    // The texture coordinate channels follow each other, so set 2 is kShaderChannelTexCoord0 + 2.
    // The check above keeps the sum within the four sets.
    SetChannelFromArray(int32_t(kShaderChannelTexCoord0 + set), {kChannelFormatFloat, uint8_t(dimension)}, values,
                        count);
}

// Wraps the caller's array as vertex data with a single channel and copies into it in the format
// asked for. The array needs room for GetVertexCount() entries, and it is left untouched when the
// mesh lacks the channel.
void Mesh::ExtractChannel(int32_t channel, ChannelFormatAndDimension format, void* out) const
{
    VertexData wrapped;
    wrapped.WrapChannelArray(out, GetVertexCount(), channel, format);
    if (GetVertexData().HasChannel(channel))
        GetVertexData().CopyChannelsTo(GetVertexCount(), 1u << channel, wrapped);
    wrapped.ReleaseWrappedMemory();
}

void Mesh::GetVertices(Vector3f* out) const
{
    ExtractChannel(kShaderChannelVertex, {kChannelFormatFloat, 3}, out);
}

void Mesh::GetNormals(Vector3f* out) const
{
    ExtractChannel(kShaderChannelNormal, {kChannelFormatFloat, 3}, out);
}

void Mesh::GetColors32(ColorRGBA8* out) const
{
    ExtractChannel(kShaderChannelColor, {kChannelFormatColor, 4}, out);
}

void Mesh::GetColors(ColorRGBAf* out) const
{
    ExtractChannel(kShaderChannelColor, {kChannelFormatFloat, 4}, out);
}

void Mesh::GetUV(uint32_t set, float* out, uint32_t dimension) const
{
    if (set > 3 || dimension < 1 || dimension > 4)
        return;
    ExtractChannel(int32_t(kShaderChannelTexCoord0 + set), {kChannelFormatFloat, uint8_t(dimension)}, out);
}

// ---- Indices and submeshes ----
bool Mesh::SetIndices(const void* indices, uint32_t count, uint32_t subMesh, int32_t topology, uint32_t flags)
{
    const int32_t id = GetInstanceID();
    // Null is accepted together with a count of 0, which empties the submesh.
    ROVED_CHECK_OBJECT(indices != nullptr || count <= 0, id, false, "failed setting triangles. triangles is NULL");
    ROVED_CHECK_OBJECT(subMesh < GetSubMeshCount(), id, false,
                       "Failed setting triangles. Submesh index is out of bounds.");
    ROVED_CHECK_OBJECT(topology != kMeshTopologyTriangles || count % 3 == 0, id, false,
                       "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.");
    const bool source16 = (flags & kIndicesAre16Bit) != 0;
    const uint32_t vertexCount = GetVertexCount();
    // All indices are checked before the mesh is touched, so a failed call leaves it as it was.
    for (uint32_t i = 0; i < count; ++i)
    {
        // The check against the vertex count also protects the later narrowing to 16 bits: within
        // the vertex limit set by kMaxVertexCount, an accepted 32-bit index loses nothing.
        const uint32_t index = source16 ? static_cast<const uint16_t*>(indices)[i] : static_cast<const uint32_t*>(indices)[i];
        ROVED_CHECK_OBJECT(index < vertexCount, id, false,
                           "Failed setting triangles. Some indices are referencing out of bounds vertices. "
                           "IndexCount: %d, VertexCount: %d",
                           int(count), int(vertexCount));
    }
    UnshareMeshData();
    StoreSubMeshIndices(indices, count, subMesh, topology, source16);
    // This reads the indices just stored, so it has to follow StoreSubMeshIndices.
    RecalculateSubMeshVertexRange(subMesh);
    if ((flags & kKeepSubMeshBounds) == 0)
    {
        RecalculateSubMeshBounds(subMesh);
        NotifyBoundsChanged();
    }
    SetChannelsDirty(false, true);
    return true;
}

bool Mesh::SetIndicesChecked(const uint32_t* indices, uint32_t count, uint32_t subMesh, int32_t topology,
                             bool calculateBounds)
{
    return SetIndices(indices, count, subMesh, topology, calculateBounds ? 0x04 : 0x24);
}

// Replaces one submesh's span inside the common index buffer. With two submeshes of 6 indices each
// (24 bytes), giving the first one 9 makes oldBytes 12, newBytes 18, tail 12 and newSize 30. The
// second submesh's bytes move from 12 to 18, and its firstByte follows.
void Mesh::StoreSubMeshIndices(const void* indices, uint32_t count, uint32_t subMesh, int32_t topology, bool source16)
{
    dynamic_array<uint8_t>& buffer = m_SharedGeometry->indexBuffer;
    dynamic_array<SubMesh>& subMeshes = m_SharedGeometry->subMeshes;
    SubMesh& target = subMeshes[subMesh];
    // Both values are clamped to the buffer, because UploadMeshData can empty the buffer while the
    // submeshes keep their old ranges.
    const size_t start = std::min<size_t>(target.firstByte, buffer.size());
    const size_t oldBytes = std::min<size_t>(size_t(target.indexCount) * 2, buffer.size() - start);
    const size_t newBytes = size_t(count) * 2;
    const size_t tail = buffer.size() - start - oldBytes;
    const size_t newSize = buffer.size() - oldBytes + newBytes;
    // Indices that grow a little every frame (a text being revealed) move to a new
    // block only now and then.
    if (newSize > buffer.capacity())
        buffer.reserve(std::max(newSize, 2 * buffer.capacity()));
    // Every grown byte is written below (the new indices, then the moved tail), so the
    // growth skips the zero fill (a byte at a time, 2/3 of a text's index store).
    if (newBytes > oldBytes)
        buffer.resize_uninitialized(newSize);
    // Growing happens before this move, to make room for the tail, and shrinking after it.
    // Shrinking first would cut off bytes that still have to move.
    if (tail != 0) // an empty buffer has no storage to move within
        std::memmove(buffer.data() + start + newBytes, buffer.data() + start + oldBytes, tail);
    if (newBytes < oldBytes)
        buffer.resize(newSize);
    uint16_t* out = reinterpret_cast<uint16_t*>(buffer.data() + start);
    for (uint32_t i = 0; i < count; ++i)
        out[i] = source16 ? static_cast<const uint16_t*>(indices)[i] : uint16_t(static_cast<const uint32_t*>(indices)[i]);
    target.firstByte = uint32_t(start);
    target.indexCount = count;
    target.topology = topology;
    // Later submeshes are laid end to end from here, which relies on submeshes lying in the buffer
    // in the order of their numbers.
    for (size_t i = subMesh + 1; i < subMeshes.size(); ++i)
        subMeshes[i].firstByte = subMeshes[i - 1].firstByte + 2 * subMeshes[i - 1].indexCount;
}

// Checks where the submesh starts but not where it ends, so a caller that reads the whole range
// must test its end. An empty submesh at the end of the buffer also gives null.
const uint16_t* Mesh::GetSubMeshIndices(uint32_t subMesh) const
{
    const SharedMeshData& data = *m_SharedGeometry;
    if (subMesh >= data.subMeshes.size() || data.indexBuffer.empty() ||
        data.subMeshes[subMesh].firstByte >= data.indexBuffer.size())
        return nullptr;
    return reinterpret_cast<const uint16_t*>(data.indexBuffer.data() + data.subMeshes[subMesh].firstByte);
}

void Mesh::GetIndices(dynamic_array<uint32_t>& out, uint32_t subMesh) const
{
    out.clear();
    ROVED_CHECK_OBJECT_VOID(subMesh < GetSubMeshCount(), GetInstanceID(),
                            "Failed getting indices. Submesh index is out of bounds.");
    const SubMesh& sub = GetSubMesh(subMesh);
    const uint16_t* indices = GetSubMeshIndices(subMesh);
    // The end is worked out in 64 bits so that it cannot wrap. A range beyond the buffer leaves
    // out empty, since it was cleared above.
    if (indices == nullptr || uint64_t(sub.firstByte) + 2ull * sub.indexCount > m_SharedGeometry->indexBuffer.size())
        return;
    out.assign(indices, indices + sub.indexCount);
}

void Mesh::GetTriangles(dynamic_array<uint32_t>& out, uint32_t subMesh) const
{
    ROVED_CHECK_OBJECT_VOID(subMesh < GetSubMeshCount(), GetInstanceID(),
                            "Failed getting triangles. Submesh index is out of bounds.");
    // The triangles are added behind what out already holds. GetTrianglesReplace clears it first.
    AppendSubMeshTriangles(out, subMesh);
}

void Mesh::GetTrianglesReplace(dynamic_array<uint32_t>& out, uint32_t subMesh) const
{
    out.clear();
    GetTriangles(out, subMesh);
}

void Mesh::AppendSubMeshTriangles(dynamic_array<uint32_t>& out, uint32_t subMesh) const
{
    const SubMesh& sub = GetSubMesh(subMesh);
    const uint16_t* indices = GetSubMeshIndices(subMesh);
    // One test covers each topology below, so a submesh whose indices were dropped after the
    // upload yields nothing instead of reading past the buffer.
    const bool inRange = indices != nullptr &&
                         uint64_t(sub.firstByte) + 2ull * sub.indexCount <= m_SharedGeometry->indexBuffer.size();
    switch (sub.topology)
    {
    case kMeshTopologyTriangles:
        if (inRange)
            out.insert(out.end(), indices, indices + sub.indexCount);
        break;
    // A quad 4, 5, 6, 7 becomes the triangles 4, 5, 6 and 4, 6, 7. Indices that do not fill a quad
    // are ignored, so 10 indices give two quads.
    case kMeshTopologyQuads:
        if (inRange)
            for (uint32_t q = 0; q + 3 < sub.indexCount; q += 4)
                for (int corner : {0, 1, 2, 0, 2, 3})
                    out.push_back(indices[q + corner]);
        break;
    case kMeshTopologyTriangleStrip:
        if (inRange)
            AppendStripTriangles(indices, int32_t(sub.indexCount), out);
        break;
    default:
        ErrorString("Failed getting triangles. Submesh topology is lines or points.", GetInstanceID());
        break;
    }
}

void Mesh::SetSubMeshCount(uint32_t count, bool recalculateBounds)
{
    UnshareMeshData();
    dynamic_array<SubMesh>& subMeshes = m_SharedGeometry->subMeshes;
    dynamic_array<uint8_t>& buffer = m_SharedGeometry->indexBuffer;
    if (count == subMeshes.size())
        return;
    if (count == 0)
    {
        buffer.clear();
        subMeshes.clear();
    }
    else if (count < subMeshes.size())
    {
        // The buffer is cut where the first removed submesh starts. That drops the indices of all
        // removed submeshes, because they lie in order.
        buffer.resize(std::min<size_t>(subMeshes[count].firstByte, buffer.size()));
        subMeshes.resize(count);
    }
    else
    {
        while (subMeshes.size() < count)
        {
            SubMesh added;
            // A new submesh starts at the end of the buffer, where StoreSubMeshIndices will later
            // insert its indices.
            added.firstByte = uint32_t(buffer.size());
            subMeshes.push_back(added);
        }
        if (recalculateBounds)
            RecalculateBounds();
    }
}

void Mesh::RecalculateSubMeshVertexRange(uint32_t subMesh)
{
    SubMesh& sub = m_SharedGeometry->subMeshes[subMesh];
    const uint16_t* indices = GetSubMeshIndices(subMesh);
    // Without indices the range is set to empty, so that it does not keep the values of earlier
    // contents.
    if (sub.indexCount == 0 || indices == nullptr)
    {
        sub.firstVertex = 0;
        sub.vertexCount = 0;
        return;
    }
    const auto [lowest, highest] = std::minmax_element(indices, indices + sub.indexCount);
    sub.firstVertex = *lowest;
    // This is the width of the span and not the number of different vertices: indices 5, 9 and 7
    // give firstVertex 5 and vertexCount 5.
    sub.vertexCount = uint32_t(*highest - *lowest + 1);
}

SubMeshDrawRange Mesh::GetSubMeshDrawRange(uint32_t subMesh, bool stripsAsLists) const
{
    return m_SharedGeometry->GetSubMeshDrawRange(subMesh, stripsAsLists);
}

SubMeshDrawRange SharedMeshData::GetSubMeshDrawRange(uint32_t subMesh, bool stripsAsLists) const
{
    if (subMeshes.empty())
        return SubMeshDrawRange();
    // A number past the end is treated as the last submesh: with 2 submeshes, 5 selects submesh 1.
    // The empty case has to be handled first, since the count minus 1 would wrap.
    const SubMesh& sub = subMeshes[std::min(subMesh, GetSubMeshCount() - 1)];
    SubMeshDrawRange range{sub.topology, sub.firstByte, sub.indexCount, 0, sub.firstVertex, sub.vertexCount};
    // Strips use their triangle list when stripsAsLists is set, quads when it is not. The list
    // ranges come from ConvertStripsAndQuadsForUpload, so they describe the index buffer on the
    // device and not the one in memory.
    const bool asList = (sub.topology == kMeshTopologyTriangleStrip && stripsAsLists) ||
                        (sub.topology == kMeshTopologyQuads && !stripsAsLists);
    if (asList)
    {
        // The vertex range stays the same, as the list refers to the same vertices as the original
        // indices.
        range.topology = kMeshTopologyTriangles;
        range.firstByte = sub.listFirstByte;
        range.indexCount = sub.listIndexCount;
    }
    return range;
}

void Mesh::SwapIndexBytes()
{
    dynamic_array<uint8_t>& buffer = m_SharedGeometry->indexBuffer;
    // Turns the bytes 12 34 into 34 12 for each index. The bound leaves a single byte at the end
    // alone.
    for (size_t i = 0; i + 1 < buffer.size(); i += 2)
        std::swap(buffer[i], buffer[i + 1]);
}

// ---- Bounds ----
namespace
{
// The box of vertex positions kept in two registers. Each position is read as
// 8 + 4 bytes straight into a register (a copy through the stack stalled every
// vertex on the reload), never reading past its third float; the fourth lane is 0.
// The 8-byte read goes through the unaligned integer load: positions are only
// float-aligned, and reading them as a double is undefined behaviour.
// The comparisons keep the box's value unless the point's is smaller (larger),
// as MinMaxAABB::Encapsulate does, so the corners are the same bits.
class PositionBox
{
public:
    void Encapsulate(const uint8_t* position)
    {
        const __m128 xy = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i_u*>(position)));
        // The low half holds x and y. The single-float load puts z in the third lane and 0 in the
        // fourth.
        const __m128 point = _mm_movelh_ps(xy, _mm_load_ss(reinterpret_cast<const float*>(position + 8)));
        m_Min = _mm_min_ps(m_Min, point);
        m_Max = _mm_max_ps(m_Max, point);
    }

    MinMaxAABB Corners() const
    {
        alignas(16) float lowest[4], highest[4];
        _mm_store_ps(lowest, m_Min);
        _mm_store_ps(highest, m_Max);
        MinMaxAABB box;
        box.m_Min = Vector3f{lowest[0], lowest[1], lowest[2]};
        box.m_Max = Vector3f{highest[0], highest[1], highest[2]};
        return box;
    }

private:
    // The box starts inside out, so the first point replaces both corners.
    __m128 m_Min = _mm_set1_ps(std::numeric_limits<float>::infinity());
    __m128 m_Max = _mm_set1_ps(-std::numeric_limits<float>::infinity());
};
} // namespace

void Mesh::RecalculateBounds()
{
    RecalculateLocalBounds();
    NotifyBoundsChanged();
}

void Mesh::NotifyBoundsChanged()
{
    // Objects in the user list and watchers in the renderer list are told separately, and both
    // have to hear of new bounds.
    NotifyObjectUsers(kOnDidModifyMeshBounds);
    NotifyAssetUsersChanged(m_RendererWatchers);
}

void Mesh::RecalculateLocalBounds()
{
    // The submesh boxes are stored in the shared record, so a bounds update is an edit of it too.
    UnshareMeshData();
    const uint32_t count = GetVertexCount();
    const VertexData& data = GetVertexData();
    const ChannelInfo& position = data.GetChannel(kShaderChannelVertex);
    // Without float positions in memory there is nothing to measure, which includes a mesh whose
    // CPU copy was dropped after the upload. The box is then zero.
    if (count == 0 || position.format != kChannelFormatFloat || position.dimension < 3 || data.GetData() == nullptr)
    {
        m_LocalAABB = AABB::zero;
    }
    else
    {
        const uint8_t* at = data.GetChannelPointer(kShaderChannelVertex);
        const uint32_t stride = data.GetChannelStride(kShaderChannelVertex);
        PositionBox positions;
        for (uint32_t i = 0; i < count; ++i)
            positions.Encapsulate(at + uint64_t(i) * stride);
        MinMaxAABB box = positions.Corners();
        // Each blend shape offset is added to its base vertex on its own: a vertex at x = 1 with
        // an offset of 3 extends the box to x = 4. Sums of several shapes are not considered.
        for (const BlendShapeVertex& shape : m_SharedGeometry->shapes.vertices)
        {
            // Shapes can name vertices that a smaller vertex array has since removed.
            if (shape.index >= count)
                continue;
            Vector3f base;
            std::memcpy(&base, at + uint64_t(shape.index) * stride, sizeof(base));
            box.Encapsulate(base + shape.vertex);
        }
        // The corners become a centre and a half size: -1 and 3 on one axis give centre 1 and
        // extent 2.
        m_LocalAABB = AABB{(box.m_Max + box.m_Min) * 0.5f, (box.m_Max - box.m_Min) * 0.5f};
    }
    for (uint32_t i = 0; i < GetSubMeshCount(); ++i)
        RecalculateSubMeshBounds(i);
}

// Measures only the vertices that the submesh's indices name. Blend shape offsets are not
// included, unlike in the box of the whole mesh.
void Mesh::RecalculateSubMeshBounds(uint32_t subMesh)
{
    SubMesh& sub = m_SharedGeometry->subMeshes[subMesh];
    const uint16_t* indices = GetSubMeshIndices(subMesh);
    const VertexData& data = GetVertexData();
    const ChannelInfo& position = data.GetChannel(kShaderChannelVertex);
    const bool inRange = indices != nullptr &&
                         uint64_t(sub.firstByte) + 2ull * sub.indexCount <= m_SharedGeometry->indexBuffer.size();
    if (sub.indexCount == 0 || !inRange || position.format != kChannelFormatFloat || position.dimension < 3 ||
        data.GetData() == nullptr)
    {
        sub.localAABB = AABB::zero;
        return;
    }
    const uint8_t* at = data.GetChannelPointer(kShaderChannelVertex);
    const uint32_t stride = data.GetChannelStride(kShaderChannelVertex);
    const uint32_t vertexCount = GetVertexCount();
    PositionBox positions;
    for (uint32_t i = 0; i < sub.indexCount; ++i)
    {
        // An index beyond the vertex count is skipped, as its position would lie outside the
        // vertex data.
        if (indices[i] < vertexCount)
            positions.Encapsulate(at + uint64_t(indices[i]) * stride);
    }
    const MinMaxAABB box = positions.Corners();
    sub.localAABB = AABB{(box.m_Max + box.m_Min) * 0.5f, (box.m_Max - box.m_Min) * 0.5f};
}

// ---- Clearing, dirty state ----
void Mesh::SetChannelsDirty(bool vertices, bool indices)
{
    if (vertices)
        m_StateBits |= kVerticesDirty;
    if (indices)
        m_StateBits |= kIndicesDirty;
    // Collision data is derived from both vertices and indices, so a change to either makes it
    // stale.
    if (vertices || indices)
        m_CollisionCache.MarkStale();
    NotifyObjectUsers(kOnDidModifyMesh);
}

void Mesh::NotifyObjectUsers(const MessageIdentifier& message)
{
    MessageData data = MessageData::ObjectOfClass(this, int32_t(ClassID::Mesh));
    for (ListNode<Object>* node = m_UserObjects.next; node != &m_UserObjects;)
    {
        // The next node is read before the message is sent, because a receiver may take itself off
        // the list in its handler.
        ListNode<Object>* next = node->next;
        SendMessageToObject(node->owner, message, data);
        node = next;
    }
}

void Mesh::Clear(bool keepVertexLayout)
{
    // This has to be read before the next line, after which a shared mesh continues with a record
    // that has no vertices.
    const bool hadVertices = GetVertexCount() > 0;
    UnshareMeshDataToRewrite();
    // The replacement record has the old layout, so the mask still tells which channels the mesh
    // had.
    const uint32_t oldChannels = GetChannelMask();
    m_SharedGeometry->subMeshes.clear();
    // The mesh returns to the single empty submesh that the constructor gives it.
    m_SharedGeometry->subMeshes.push_back(SubMesh());
    m_SharedGeometry->shapes.Clear();
    m_SharedGeometry->indexBuffer.clear();
    if (hadVertices)
    {
        if (keepVertexLayout)
        {
            // The block stays for the refill that usually follows. A snapshot taken
            // to be rewritten is empty in this layout already.
            if (GetVertexCount() > 0)
                m_SharedGeometry->vertexData.EmptyWithLayoutOf(m_SharedGeometry->vertexData);
            m_SharedGeometry->skin.clear();
            m_StateBits |= kVerticesDirty;
        }
        else
        {
            VertexData empty;
            // The swap drops the channel layout along with the data, and the old block goes when
            // empty leaves its scope.
            m_SharedGeometry->vertexData.Swap(empty);
            m_StateBits |= kVerticesDirty;
        }
    }
    m_SharedGeometry->skin.clear();
    RestoreColorOrder();
    ClearSkinCaches();
    SetChannelsDirty(oldChannels != 0, true);
}

void Mesh::ApplyDeviceColorOrder()
{
    // The stored byte order of colours is the device's on this platform: only the state is kept.
    if (GetVertexData().GetChannel(kShaderChannelColor).format == kChannelFormatColor &&
        GetVertexData().HasChannel(kShaderChannelColor) && GetGraphicsCapabilities().usesDeviceColorOrder)
        m_StateBits |= kDeviceColorOrder;
    else
        m_StateBits &= ~kDeviceColorOrder;
}

void Mesh::RestoreColorOrder()
{
    // Converting back is the identity as well (see ApplyDeviceColorOrder).
    m_StateBits &= ~kDeviceColorOrder;
}

void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix)
{
    // Unsharing comes before from is taken, so that the reference stays valid when source is this
    // same mesh.
    UnshareMeshData();
    const VertexData& from = source.GetVertexData();
    uint32_t streams[kMaxVertexStreams];
    ChannelFormats formats;
    from.GetStreamChannelMasks(streams);
    from.GetChannelFormats(formats);
    VertexData& to = m_SharedGeometry->vertexData;
    // The target takes over the source's count, channels, formats and streams, and channels that
    // the source lacks are removed.
    to.Resize(from.GetVertexCount(), from.GetChannelMask(), ~from.GetChannelMask(), streams, formats);
    const uint32_t count = from.GetVertexCount();
    // Normals need the inverse transpose to stay perpendicular under uneven scale. If x doubles,
    // the tangent (1, -1, 0) becomes (2, -1, 0) and the normal (1, 1, 0) becomes (0.5, 1, 0)
    // before normalising, whose product is still 0.
    Matrix3x3f normalMatrix(matrix);
    normalMatrix.InvertTranspose();
    // Tangents lie in the surface, so they go through the matrix itself.
    Matrix3x3f tangentMatrix(matrix);
    for (uint32_t i = 0; i < count && from.GetData() != nullptr; ++i)
    {
        if (from.HasChannel(kShaderChannelVertex) && formats[kShaderChannelVertex].format == kChannelFormatFloat &&
            formats[kShaderChannelVertex].dimension >= 3)
        {
            Vector3f p;
            // The bytes are copied through a local value, since a position inside an interleaved
            // vertex need not be aligned for the type.
            std::memcpy(&p, from.GetChannelPointer(0) + uint64_t(i) * from.GetChannelStride(0), 12);
            p = matrix.MultiplyPoint3(p);
            std::memcpy(to.GetChannelPointer(0) + uint64_t(i) * to.GetChannelStride(0), &p, 12);
        }
        if (from.HasChannel(kShaderChannelNormal) && formats[kShaderChannelNormal].format == kChannelFormatFloat &&
            formats[kShaderChannelNormal].dimension >= 3)
        {
            Vector3f n;
            std::memcpy(&n, from.GetChannelPointer(1) + uint64_t(i) * from.GetChannelStride(1), 12);
            n = Normalize(normalMatrix.MultiplyVector3(n));
            std::memcpy(to.GetChannelPointer(1) + uint64_t(i) * to.GetChannelStride(1), &n, 12);
        }
        if (from.HasChannel(kShaderChannelTangent) && formats[kShaderChannelTangent].format == kChannelFormatFloat &&
            formats[kShaderChannelTangent].dimension >= 4)
        {
            float t[4];
            std::memcpy(t, from.GetChannelPointer(7) + uint64_t(i) * from.GetChannelStride(7), 16);
            // Only the first three components are transformed. The fourth keeps the source's
            // value.
            const Vector3f xyz = Normalize(tangentMatrix.MultiplyVector3(Vector3f{t[0], t[1], t[2]}));
            t[0] = xyz.x;
            t[1] = xyz.y;
            t[2] = xyz.z;
            std::memcpy(to.GetChannelPointer(7) + uint64_t(i) * to.GetChannelStride(7), t, 16);
        }
    }
    // The records are the same when a mesh is transformed in place, and then the arrays are not
    // copied onto themselves.
    if (&source.GetSharedMeshData() != m_SharedGeometry)
    {
        CopyArray(m_SharedGeometry->indexBuffer, source.GetSharedMeshData().indexBuffer);
        CopyArray(m_SharedGeometry->subMeshes, source.GetSharedMeshData().subMeshes);
        CopyArray(m_SharedGeometry->skin, source.GetSharedMeshData().skin);
    }
    // Texture coordinates and colours do not depend on the matrix, so they are copied unchanged.
    from.CopyChannelsTo(count, kTexCoordChannels | (1u << kShaderChannelColor), to);
    // The colours were copied as stored, so the source's colour order state goes along with them.
    m_StateBits = uint8_t((m_StateBits & ~kDeviceColorOrder) | (source.m_StateBits & kDeviceColorOrder));
    m_LocalAABB = source.m_LocalAABB;
    SetChannelsDirty(from.GetChannelMask() != 0, true);
    ClearSkinCaches();
}

// ---- Skin ----
void Mesh::SetSkin(const BoneInfluence* influences, uint32_t count)
{
    // The count is not compared with the number of vertices here. The caller supplies one
    // influence per vertex.
    UnshareMeshData();
    m_SharedGeometry->skin.assign(influences, influences + count);
    ClearSkinCaches();
}

BoneInfluence* Mesh::ResizeSkin(uint32_t count)
{
    UnshareMeshData();
    dynamic_array<BoneInfluence>& skin = m_SharedGeometry->skin;
    // The caller fills the returned array after this method has returned. The caches are cleared
    // here, so GetSkinData and SkinBonesFitIn must not be called before it is filled.
    skin.resize(count, BoneInfluence{});
    ClearSkinCaches();
    return skin.data();
}

void Mesh::SetBindPose(const Matrix4x4f* poses, uint32_t count)
{
    UnshareMeshData();
    m_SharedGeometry->bindPose.assign(poses, poses + count);
}

void Mesh::SetBlendShapes(const BlendShapeData& shapes)
{
    // The bounds are not updated here. The new offsets count in the mesh's box after the next
    // RecalculateBounds.
    UnshareMeshData();
    BlendShapeData& own = m_SharedGeometry->shapes;
    CopyArray(own.vertices, shapes.vertices);
    CopyArray(own.shapes, shapes.shapes);
    own.channels = shapes.channels;
    CopyArray(own.fullWeights, shapes.fullWeights);
}

// Tells whether each bone index in the skin is below boneCount. If the highest index is 7, a
// skeleton of 8 bones fits and one of 7 does not. Indices with zero weight count as well.
bool Mesh::SkinBonesFitIn(int32_t boneCount)
{
    // The cache holds -1 while it is unknown, -2 once a negative index has been found, and
    // otherwise the highest index.
    if (m_MaxBoneIndexCache == -1)
    {
        m_MaxBoneIndexCache = 0;
        for (const BoneInfluence& influence : m_SharedGeometry->skin)
        {
            for (int32_t bone : influence.boneIndex)
            {
                if (bone < 0)
                {
                    m_MaxBoneIndexCache = -2;
                    return false;
                }
                m_MaxBoneIndexCache = std::max(m_MaxBoneIndexCache, bone);
            }
        }
    }
    // A negative index fails for any bone count, so -2 must be tested separately. The comparison
    // alone would accept it.
    return m_MaxBoneIndexCache != -2 && m_MaxBoneIndexCache < boneCount;
}

GfxBuffer* Mesh::GetSkinDataBuffer(int bonesPerVertex)
{
    // The slots are 0, 1 and 2 for 4, 2 and 1 bones. Other numbers have no buffer.
    const int slot = bonesPerVertex == 4 ? 0 : bonesPerVertex == 2 ? 1 : bonesPerVertex == 1 ? 2 : -1;
    if (slot < 0)
        return nullptr;
    const void* skin = m_SharedGeometry->GetSkinData(bonesPerVertex);
    if (skin == nullptr)
        return nullptr;
    MeshBufferSet buffers;
    // This call applies pending changes, and an upload releases the skin buffers. It has to come
    // before the slot is read, or the method could return a deleted buffer.
    GetDeviceBuffers(buffers, GetChannelMask());
    if (buffers.indexBuffer == nullptr)
        return nullptr;
    GfxBuffer*& buffer = m_SkinDataBuffers[slot];
    if (buffer == nullptr)
    {
        // These are the bytes per vertex: four weights and four indices make 32, two of each make
        // 16, and a single index makes 4.
        static const size_t kElementSizes[3] = {32, 16, 4};
        GfxDevice& device = GetGfxDevice();
        buffer = device.CreateVertexBuffer();
        if (buffer != nullptr)
            device.UpdateBuffer(buffer, 0, 0, kElementSizes[slot] * m_SharedGeometry->skin.size(), skin, 0);
    }
    return buffer;
}

// Has to follow each change to the skin or to the number of vertices. It resets everything derived
// from them: the two smaller skin forms, the highest bone index and the device copies.
void Mesh::ClearSkinCaches()
{
    m_SharedGeometry->m_TwoBoneSkinCache.clear();
    m_SharedGeometry->m_OneBoneSkinCache.clear();
    m_MaxBoneIndexCache = -1;
    ReleaseSkinBuffers();
}

void Mesh::ReleaseSkinBuffers()
{
    for (GfxBuffer*& buffer : m_SkinDataBuffers)
    {
        if (buffer != nullptr)
            GetGfxDevice().DeleteBuffer(buffer);
        // With the slot null, GetSkinDataBuffer creates the buffer again on its next call.
        buffer = nullptr;
    }
}

// ---- Device side ----
void Mesh::ConvertUnsupportedFormats()
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    ChannelFormats formats;
    GetVertexData().GetChannelFormats(formats);
    uint32_t changed = 0;
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
    {
        ChannelFormatAndDimension& format = formats[channel];
        // A dimension of 0 marks a channel that the mesh does not have.
        if (format.dimension == 0)
            continue;
        const bool unsupported = (format.format == kChannelFormatByte && !caps.hasSignedByteVertexFormat) ||
                                 (format.format == kChannelFormatFloat16 && !caps.hasHalfVertexFormat);
        if (!unsupported)
            continue;
        format.format = kChannelFormatFloat;
        // Normals end up with three floats whatever their dimension was, so a normal of four bytes
        // becomes one of 12 bytes.
        if (channel == kShaderChannelNormal)
            format.dimension = 3;
        changed |= 1u << channel;
    }
    if (changed != 0)
    {
        UnshareMeshData();
        uint32_t streams[kMaxVertexStreams];
        GetStreamChannelMasks(streams);
        // The third argument is 0 because no channel is removed. Only those in changed get a new
        // format.
        m_SharedGeometry->vertexData.Resize(GetVertexCount(), changed, 0, streams, formats);
        m_StateBits |= kVerticesDirty;
    }
    ApplyDeviceColorOrder();
}

void Mesh::UploadMeshData(bool markNoLongerReadable)
{
    // The skin caches go first, so that later skin buffers are built from the present skin.
    ClearSkinCaches();
    ConvertUnsupportedFormats();
    if (m_StateBits & (kVerticesDirty | kIndicesDirty))
        UploadDeviceData();
    // Data that could not be uploaded (no device) stays readable, whatever was
    // asked: the first draw with a device uploads it.
    if (m_StateBits & (kVerticesDirty | kIndicesDirty))
        return;
    if (markNoLongerReadable)
        m_IsReadable = false;
    // A skinned mesh keeps its CPU data even when it is not readable.
    if (m_IsReadable || !m_SharedGeometry->skin.empty())
        return;
    // Holders of the present snapshot keep the full data, and only the mesh's own record is
    // emptied below.
    UnshareMeshData();
    if (!m_KeepVertices)
    {
        // The layout and vertex count stay: the mesh is drawn from its device buffers.
        VertexData& data = m_SharedGeometry->vertexData;
        VertexData layoutOnly;
        uint32_t streams[kMaxVertexStreams];
        ChannelFormats formats;
        data.GetStreamChannelMasks(streams);
        data.GetChannelFormats(formats);
        // layoutOnly receives the count, channels and streams but no vertex memory. GetVertexCount
        // and GetChannelMask therefore answer as before, while GetData is null.
        layoutOnly.UpdateStreams(data.GetVertexCount(), data.GetChannelMask(), 0, streams, formats);
        data.Swap(layoutOnly);
    }
    if (!m_KeepIndices)
    {
        // Swapping with an empty array gives up the block itself. The submeshes keep their ranges,
        // so draw ranges still work while GetIndices returns nothing.
        dynamic_array<uint8_t> empty(kMemVertexData);
        m_SharedGeometry->indexBuffer.swap(empty);
    }
}

namespace mesh_detail
{
// Appends a triangle list for each strip and quad submesh behind the existing indices and notes
// its place in the submesh. Nothing before the appended part moves, so the firstByte values stay
// valid.
void ConvertStripsAndQuadsForUpload(dynamic_array<uint16_t>& indices, dynamic_array<SubMesh>& subMeshes)
{
    for (SubMesh& sub : subMeshes)
    {
        const size_t first = sub.firstByte / 2;
        // A submesh whose range lies outside the indices is passed over and keeps its earlier list
        // range.
        if (first + sub.indexCount > indices.size())
            continue;
        const uint32_t start = uint32_t(indices.size());
        if (sub.topology == kMeshTopologyTriangleStrip && sub.indexCount > 2)
        {
            uint32_t appended = 0;
            for (uint32_t k = 0; k + 2 < sub.indexCount; ++k)
            {
                // The three indices are copied out before the pushes, which may move the array.
                // Every second triangle is flipped to keep its facing: the strip 0, 1, 2, 3 gives
                // 0, 1, 2 and 2, 1, 3.
                const uint16_t a = indices[first + k], b = indices[first + k + 1], c = indices[first + k + 2];
                // Triangles with a repeated index have no area and are often there to join strips.
                // The parity still follows k, so leaving them out does not flip the ones that
                // follow.
                if (a == b || b == c || a == c)
                    continue;
                for (uint16_t index : (k % 2 == 0) ? std::array<uint16_t, 3>{a, b, c} : std::array<uint16_t, 3>{b, a, c})
                    indices.push_back(index);
                appended += 3;
            }
            // The start is converted from indices to bytes. The count is what was really appended,
            // which is less than 3 * (indexCount - 2) when triangles were left out.
            sub.listFirstByte = 2 * start;
            sub.listIndexCount = appended;
        }
        else if (sub.topology == kMeshTopologyQuads && sub.indexCount > 3)
        {
            for (uint32_t q = 0; q + 3 < sub.indexCount; q += 4)
            {
                const uint16_t* quad = &indices[first + q];
                // The corners are read before the first push, since quad may point into a freed
                // block after it.
                const uint16_t a = quad[0], b = quad[1], c = quad[2], d = quad[3];
                for (uint16_t index : {a, b, c, a, c, d})
                    indices.push_back(index);
            }
            sub.listFirstByte = 2 * start;
            // Ten indices hold two whole quads and give 12 list indices. The two left over are
            // ignored, as in the loop.
            sub.listIndexCount = 6 * (sub.indexCount / 4);
        }
    }
}
} // namespace mesh_detail

void Mesh::UploadDeviceData()
{
    // Without a device (an engine run without graphics) the data stays dirty and
    // is uploaded by the first draw that has one.
    if (FindGfxDevice() == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const int32_t usage = (m_StateBits & kDynamic) ? 1 : 0;
    const int32_t mode = (m_StateBits & kStreamed) ? 1 : 0;
    // The extra reference keeps the geometry alive during the upload. It is given back through the
    // device further down.
    SharedMeshData* data = AcquireSharedMeshData();
    // This has to come before the buffers are named and the dirty bits are read, because it may
    // replace the record and set both bits.
    UnshareRenderingData();
    SharedMeshRenderingData& buffers = *m_DeviceBuffers;
    if (m_StateBits & kVerticesDirty)
    {
        const VertexData& vertices = data->vertexData;
        ReleaseSkinBuffers();
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            const StreamInfo& stream = vertices.GetStream(s);
            VertexStreamSource& target = buffers.streams[s];
            // A stream without channels, vertices or CPU data loses its buffer, so an upload must
            // not run for a mesh whose CPU copy was dropped. ApplyPendingChanges checks for this.
            if (stream.channelMask != 0 && vertices.GetVertexCount() >= 1 && vertices.GetData() != nullptr)
            {
                if (target.buffer == nullptr)
                    target.buffer = device.CreateVertexBuffer();
                // Each stream is a separate part of the vertex block and goes into a buffer of its
                // own. With a stride of 24 and 100 vertices, 2400 bytes are sent from the stream's
                // offset.
                device.UpdateBuffer(target.buffer, usage, mode, size_t(stream.stride) * vertices.GetVertexCount(),
                                    vertices.GetData() + stream.offset, 1);
                device.SetBufferName(target.buffer, GetName());
                target.stride = stream.stride;
            }
            else
            {
                if (target.buffer != nullptr)
                    device.DeleteBuffer(target.buffer);
                target = VertexStreamSource();
            }
        }
        // GetDeviceBuffers takes a null format to mean that no vertices have been uploaded yet.
        buffers.vertexFormat = GetMeshVertexFormatManager().GetVertexFormat(vertices.GetChannelLayout());
    }
    if (m_StateBits & kIndicesDirty)
    {
        const uint32_t indexCount = data->GetIndexCount();
        if (indexCount < 1)
        {
            if (buffers.indexBuffer != nullptr)
                device.DeleteBuffer(buffers.indexBuffer);
            buffers.indexBuffer = nullptr;
        }
        else
        {
            if (buffers.indexBuffer == nullptr)
                buffers.indexBuffer = device.CreateIndexBuffer();
            // One strip or quad submesh is enough to upload the whole buffer in its expanded form,
            // since all submeshes share it.
            const bool needsLists = std::any_of(data->subMeshes.begin(), data->subMeshes.end(), [](const SubMesh& s) {
                return s.topology == kMeshTopologyQuads || s.topology == kMeshTopologyTriangleStrip;
            });
            if (needsLists)
            {
                // The lists go into a temporary copy, so the mesh's own indices stay as the user
                // set them. Only the submesh records are updated with the list ranges.
                dynamic_array<uint16_t> expanded(kMemTempAlloc);
                expanded.assign(data->GetIndices(), data->GetIndices() + indexCount);
                ConvertStripsAndQuadsForUpload(expanded, data->subMeshes);
                device.UpdateBuffer(buffers.indexBuffer, usage, mode, expanded.size() * 2, expanded.data(), 0);
            }
            else
            {
                device.UpdateBuffer(buffers.indexBuffer, usage, mode, size_t(indexCount) * 2, data->GetIndices(), 1);
            }
            device.SetBufferName(buffers.indexBuffer, GetName());
        }
    }
    device.ReleaseSharedMeshData(data);
    // The bits are cleared only here, so the early return without a device leaves them set.
    m_StateBits &= ~(kVerticesDirty | kIndicesDirty);
    ReleaseSkinBuffers();
}

void Mesh::ApplyPendingChanges()
{
    // A mesh without its CPU copy keeps the buffers it has. Uploading it would delete them, as
    // there is no data to refill them from.
    if ((m_IsReadable || m_KeepVertices) && (m_StateBits & (kVerticesDirty | kIndicesDirty)))
        UploadDeviceData();
}

// Collects the buffers for a draw, after uploading pending changes. The result is false when there
// is nothing to draw from.
bool Mesh::GetDeviceBuffers(MeshBufferSet& out, uint32_t channelsWanted, const Mesh* additional, uint32_t flags)
{
    ApplyPendingChanges();
    const SharedMeshRenderingData& buffers = *m_DeviceBuffers;
    if (buffers.vertexFormat == nullptr || GetVertexCount() == 0)
    {
        out.Clear();
        return false;
    }
    // In this mode the caller's index buffer, declaration and existing streams stay in place, and
    // this mesh's streams are added behind them.
    const bool appendOnly = (flags & kAppendStreamsOnly) != 0;
    if (!appendOnly)
    {
        out.indexBuffer = buffers.indexBuffer;
        out.streamCount = 0;
    }
    buffers.AppendStreams(out);
    uint32_t available = GetChannelMask();
    const MeshVertexFormat* extraFormat = nullptr;
    if (additional != nullptr)
    {
        // Pending changes of the additional mesh are not applied here. Its channels count only if
        // at least one of its streams was added.
        if (additional->m_DeviceBuffers->AppendStreams(out))
        {
            available |= additional->GetChannelMask();
            extraFormat = additional->m_DeviceBuffers->vertexFormat;
        }
    }
    if (!appendOnly)
    {
        // Defaults come last, once available also includes the channels of the additional mesh.
        // Otherwise a channel that it supplies would get a default stream as well.
        AddDefaultChannelStreams(GetGfxDevice(), out, GetVertexCount(), channelsWanted, available);
        out.declaration = buffers.vertexFormat->GetVertexDeclaration(channelsWanted, extraFormat);
    }
    return out.indexBuffer != nullptr || out.streamCount > 0;
}

void Mesh::ReleaseDeviceBuffers()
{
    if (m_DeviceBuffers == nullptr)
        return;
    // If someone else holds the record, the mesh now has a new empty one. The code below then
    // finds no index or stream buffers to delete, and the holder's buffers stay.
    UnshareRenderingData();
    SharedMeshRenderingData& buffers = *m_DeviceBuffers;
    const bool anyBuffer = buffers.indexBuffer != nullptr ||
                           std::any_of(std::begin(buffers.streams), std::end(buffers.streams),
                                       [](const VertexStreamSource& s) { return s.buffer != nullptr; });
    // The device is asked for only when there is something to delete, because a mesh can be
    // released in a run without graphics.
    if (anyBuffer || std::any_of(std::begin(m_SkinDataBuffers), std::end(m_SkinDataBuffers),
                                 [](const GfxBuffer* b) { return b != nullptr; }))
    {
        GfxDevice& device = GetGfxDevice();
        if (buffers.indexBuffer != nullptr)
            device.DeleteBuffer(buffers.indexBuffer);
        for (VertexStreamSource& stream : buffers.streams)
            if (stream.buffer != nullptr)
                device.DeleteBuffer(stream.buffer);
        ReleaseSkinBuffers();
    }
    // The record stays in use by the mesh, so its pointers must not go on naming deleted buffers.
    buffers.indexBuffer = nullptr;
    for (VertexStreamSource& stream : buffers.streams)
        stream = VertexStreamSource();
    buffers.vertexFormat = nullptr;
    // With both bits set, a mesh that still has its CPU data is uploaded again at the next request
    // for its buffers.
    m_StateBits |= kVerticesDirty | kIndicesDirty;
}
