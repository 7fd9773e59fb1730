#pragma once

// The engine's geometry asset. Heavy CPU data lives in a reference-counted
// SharedMeshData and the device handles in a SharedMeshRenderingData, so that
// render and skinning work on other threads keep a consistent snapshot while the
// main thread edits: every edit first makes the record private (copy on write).
// Device buffers are refilled lazily, when a renderer asks for them.

#include "Runtime/BaseClasses/AssetUser.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Meshes/CollisionMeshCache.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/Math/Color.h"
#include "Runtime/Math/ColorRGBAf.h"

#include <cstdint>
#include <string>

class MessageIdentifier;

enum MeshTopology : int32_t
{
    kMeshTopologyTriangles = 0,
    kMeshTopologyTriangleStrip = 1,
    kMeshTopologyQuads = 2,
};

struct SubMesh
{
    uint32_t listFirstByte = 0;  // triangle-list copy of a strip or quads submesh in the uploaded buffer
    uint32_t listIndexCount = 0;
    AABB localAABB;
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    int32_t topology = kMeshTopologyTriangles;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
};

struct SubMeshDrawRange
{
    int32_t topology = 0;
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
};

struct BoneInfluence
{
    float weight[4] = {};
    int32_t boneIndex[4] = {};
};

struct TwoBoneInfluence
{
    float weight0 = 0, weight1 = 0;
    int32_t boneIndex0 = 0, boneIndex1 = 0;
};

struct BlendShapeVertex
{
    Vector3f vertex;
    Vector3f normal;
    Vector3f tangent;
    uint32_t index = 0;
};

struct MeshBlendShape
{
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;
};

struct MeshBlendShapeChannel
{
    std::string name;
    uint32_t nameHash = 0;
    int32_t frameIndex = 0;
    int32_t frameCount = 0;
};

struct BlendShapeData
{
    dynamic_array<BlendShapeVertex> vertices{kMemDynamicArray};
    dynamic_array<MeshBlendShape> shapes{kMemDynamicArray};
    std::vector<MeshBlendShapeChannel> channels;
    dynamic_array<float> fullWeights{kMemDynamicArray};

    // Gives the memory back, not just the elements: a cleared mesh keeps nothing.
    void Clear()
    {
        dynamic_array<BlendShapeVertex>(kMemDynamicArray).swap(vertices);
        dynamic_array<MeshBlendShape>(kMemDynamicArray).swap(shapes);
        std::vector<MeshBlendShapeChannel>().swap(channels);
        dynamic_array<float>(kMemDynamicArray).swap(fullWeights);
    }
};

class SharedMeshData : public ThreadSharedObject
{
public:
    explicit SharedMeshData(MemoryLabel label);
    // A deep copy holding the source's present channels.
    SharedMeshData(const SharedMeshData& source, MemoryLabel label);

    VertexData vertexData;
    dynamic_array<uint8_t> indexBuffer{kMemVertexData}; // little-endian u16 indices
    dynamic_array<SubMesh> subMeshes{kMemGeometry};
    dynamic_array<Matrix4x4f> bindPose;
    dynamic_array<BoneInfluence> skin;
    dynamic_array<TwoBoneInfluence> m_TwoBoneSkinCache;
    dynamic_array<int32_t> m_OneBoneSkinCache;
    BlendShapeData shapes;

    uint32_t GetSubMeshCount() const { return uint32_t(subMeshes.size()); }
    // The submesh's range (clamped to the last submesh) as the device draws it: a
    // strip when stripsAsLists, and quads when not, from the triangle-list copy.
    SubMeshDrawRange GetSubMeshDrawRange(uint32_t subMesh, bool stripsAsLists) const;
    uint32_t GetIndexCount() const { return uint32_t(indexBuffer.size() / 2); }
    const uint16_t* GetIndices() const { return reinterpret_cast<const uint16_t*>(indexBuffer.data()); }
    uint16_t* GetIndices() { return reinterpret_cast<uint16_t*>(indexBuffer.data()); }
    // Skin in 4-, 2- or 1-bone form; null when there is none or the form is unknown.
    const void* GetSkinData(int bonesPerVertex);
    // Bytes this record keeps allocated, itself and its arrays' blocks.
    size_t GetHeldBytes() const;
};

class SharedMeshRenderingData : public ThreadSharedObject
{
public:
    // Deletes the buffers only when the mesh left them to this record.
    ~SharedMeshRenderingData() override;

    // Appends the streams from stream 0 up to the first without a buffer; whether
    // any was appended.
    bool AppendStreams(MeshBufferSet& out) const;

    GfxBuffer* indexBuffer = nullptr;
    VertexStreamSource streams[kMaxVertexStreams];
    MeshVertexFormat* vertexFormat = nullptr;
    // Set when the mesh changed or released its buffers while draws still held
    // this record: the mesh went on with buffers of its own, and these belong to
    // the record until its last holder lets go.
    bool ownsBuffers = false;
};

class Mesh : public NamedObject
{
    ROVED_DECLARE_OBJECT_CLASS(Mesh, NamedObject, ClassID::Mesh)
    ROVED_DECLARE_TRANSFER()
public:
    enum StateBits : uint8_t
    {
        kVerticesDirty = 0x01,
        kIndicesDirty = 0x02,
        kDynamic = 0x04,
        kStreamed = 0x08,
        kDeviceColorOrder = 0x10,
    };
    // Set in GetDeviceBuffers' flags: keep the set's index buffer and declaration.
    static constexpr uint32_t kAppendStreamsOnly = 1;
    static constexpr uint32_t kMaxVertexCount = 65535;

    Mesh(MemoryLabel label, ObjectCreationMode mode);
    ~Mesh() override;
    void CleanupBeforeDelete() override;
    void AwakeAfterLoad(int32_t awakeMode) override;
    // Makes the collision meshes the usage flags ask for (baked ones read first win).
    void PrepareAfterRead() override;
    bool IsReferenceScanExempt() const override { return true; }

    // ---- Shared records ----
    SharedMeshData& GetSharedMeshData() { return *m_SharedGeometry; }
    const SharedMeshData& GetSharedMeshData() const { return *m_SharedGeometry; }
    SharedMeshData* AcquireSharedMeshData();
    SharedMeshRenderingData* AcquireRenderingData();
    void UnshareMeshData();
    void UnshareRenderingData();

    // ---- Vertices ----
    uint32_t GetVertexCount() const { return m_SharedGeometry->vertexData.GetVertexCount(); }
    uint32_t GetChannelMask() const { return m_SharedGeometry->vertexData.GetChannelMask(); }
    const VertexData& GetVertexData() const { return m_SharedGeometry->vertexData; }
    VertexData& GetWritableVertexData();
    void GetStreamChannelMasks(uint32_t out[kMaxVertexStreams]) const;

    void SetVertices(const Vector3f* vertices, uint64_t count);
    void SetNormals(const Vector3f* normals, uint64_t count);
    void SetTangents(const Vector4f* tangents, uint64_t count);
    void SetColors(const ColorRGBA8* colors, uint64_t count);
    void SetColorsFloat(const ColorRGBAf* colors, uint64_t count);
    void SetUV(uint32_t set, const float* values, uint32_t dimension, uint64_t count);
    void GetVertices(Vector3f* out) const;
    void GetNormals(Vector3f* out) const;
    void GetColors32(ColorRGBA8* out) const;
    void GetColors(ColorRGBAf* out) const;
    void GetUV(uint32_t set, float* out, uint32_t dimension) const;
    // Copies one channel of every vertex into caller memory in the given format.
    void ExtractChannel(int32_t channel, ChannelFormatAndDimension format, void* out) const;

    // Count and channel set in one resize (added channels take their formats,
    // channels not in the mask go), with the mesh's stream masks; sends no message.
    void ResizeVertices(uint32_t count, uint32_t channelMask, uint32_t formatChannels = 0,
                        const ChannelFormats formats = kDefaultChannelFormats);
    void ResizeVerticesWithLayout(uint32_t count, uint32_t channelMask, uint32_t formatChannels,
                                  const ChannelFormats formats, const uint32_t streamMasks[kMaxVertexStreams]);
    void SetChannelFormat(int32_t channel, uint8_t format, uint8_t dimension);
    void RemoveChannel(int32_t channel);

    // ---- Indices and submeshes ----
    uint32_t GetSubMeshCount() const { return uint32_t(m_SharedGeometry->subMeshes.size()); }
    const SubMesh& GetSubMesh(uint32_t index) const { return m_SharedGeometry->subMeshes[index]; }
    void SetSubMeshCount(uint32_t count, bool recalculateBounds);
    // Flags: bit 0 the source holds u16 indices, bit 5 keep the submesh bounds.
    static constexpr uint32_t kIndicesAre16Bit = 0x01;
    static constexpr uint32_t kKeepSubMeshBounds = 0x20;
    bool SetIndices(const void* indices, uint32_t count, uint32_t subMesh, int32_t topology, uint32_t flags);
    bool SetIndicesChecked(const uint32_t* indices, uint32_t count, uint32_t subMesh, int32_t topology,
                           bool calculateBounds);
    // Appends the submesh's triangles; the Replace form empties out first.
    void GetTriangles(dynamic_array<uint32_t>& out, uint32_t subMesh) const;
    void GetTrianglesReplace(dynamic_array<uint32_t>& out, uint32_t subMesh) const;
    void GetIndices(dynamic_array<uint32_t>& out, uint32_t subMesh) const;
    const uint16_t* GetSubMeshIndices(uint32_t subMesh) const;
    SubMeshDrawRange GetSubMeshDrawRange(uint32_t subMesh, bool stripsAsLists) const;

    // ---- Bounds, clearing ----
    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    void SetLocalAABB(const AABB& bounds) { m_LocalAABB = bounds; }
    void RecalculateBounds();
    // Sends "OnDidModifyMeshBounds" to the users and tells the watchers.
    void NotifyBoundsChanged();
    void Clear(bool keepVertexLayout);
    // Clear rebuilds into earlier snapshots their holders have let go. It keeps at
    // most this many, holding at most this many bytes: enough for a canvas of a
    // few thousand small graphics, each renderer holding one, to go round without
    // new blocks, while what is kept past its holders stays bounded.
    static constexpr size_t kMaxRetiredGeometryCount = 4096;
    static constexpr size_t kMaxRetiredGeometryBytes = size_t(8) << 20;
    // The earlier snapshots kept for rebuilding, held by others or free.
    size_t GetRetiredGeometryCount() const { return m_RetiredGeometry.size() - m_RetiredHead; }
    void MarkDynamic() { m_StateBits |= kDynamic; }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    uint8_t GetStateBits() const { return m_StateBits; }
    // Marks the device copy stale and sends "OnDidModifyMesh" to the users.
    void SetChannelsDirty(bool vertices, bool indices);

    // ---- Users ----
    // Objects using the mesh get its messages (the mesh as argument); they unlink
    // their node themselves, or the mesh unlinks every node when it goes away.
    void AddObjectUser(ListNode<Object>& node) { m_UserObjects.InsertBefore(node); }
    void NotifyObjectUsers(const MessageIdentifier& message);
    // One-off renderers drawing the mesh: told when its bounds change and when it
    // is deleted (they drop the mesh then).
    void AddRendererWatcher(AssetUserList& link) { m_RendererWatchers.InsertBefore(link); }
    void SwapIndexBytes();
    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);

    // ---- Skin and blend shapes ----
    const dynamic_array<BoneInfluence>& GetSkin() const { return m_SharedGeometry->skin; }
    void SetSkin(const BoneInfluence* influences, uint32_t count);
    // Sizes the bone weights to count vertices, new ones zero (no bone, no weight),
    // and gives their first element for filling in place.
    BoneInfluence* ResizeSkin(uint32_t count);
    const dynamic_array<Matrix4x4f>& GetBindPose() const { return m_SharedGeometry->bindPose; }
    void SetBindPose(const Matrix4x4f* poses, uint32_t count);
    const BlendShapeData& GetBlendShapes() const { return m_SharedGeometry->shapes; }
    void SetBlendShapes(const BlendShapeData& shapes);
    bool SkinBonesFitIn(int32_t boneCount);
    // The skin in 1-, 2- or 4-bone form in a device vertex buffer, made once; null
    // without a skin or without device buffers to draw with.
    GfxBuffer* GetSkinDataBuffer(int bonesPerVertex);
    void ClearSkinCaches();

    // ---- Device side ----
    void UploadMeshData(bool markNoLongerReadable);
    // Uploads edits not yet on the device, when the mesh still has the data.
    void ApplyPendingChanges();
    bool GetDeviceBuffers(MeshBufferSet& out, uint32_t channelsWanted, const Mesh* additional = nullptr,
                          uint32_t flags = 0);
    void ReleaseDeviceBuffers();
    const SharedMeshRenderingData& GetRenderingData() const { return *m_DeviceBuffers; }

    // ---- Stored form settings ----
    uint8_t GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(uint8_t level) { m_MeshCompression = level; }
    void SetKeepVertices(bool keep) { m_KeepVertices = keep; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }
    // The mesh's slot in MeshHandleTable (0 until awoken): its identity in render
    // records and their sort keys.
    uint32_t GetMeshHandle() const { return m_MeshHandle; }
    int32_t GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(int32_t flags) { m_MeshUsageFlags = flags; }
    const CollisionMeshCache& GetCollisionCache() const { return m_CollisionCache; }
    const dynamic_array<uint32_t>& GetBoneNameHashes() const { return m_BoneNameHashes; }
    uint32_t GetRootBoneNameHash() const { return m_RootBoneNameHash; }
    void SetBoneNameHashes(const uint32_t* hashes, uint32_t count) { m_BoneNameHashes.assign(hashes, hashes + count); }
    void SetRootBoneNameHash(uint32_t hash) { m_RootBoneNameHash = hash; }

    // Channels the device cannot read become Float32.
    void ConvertUnsupportedFormats();
    // Byte colours record whether they are in the device's colour order; the two
    // orders store every colour alike here, so converting only keeps the record.
    void ApplyDeviceColorOrder();
    void RestoreColorOrder();

private:
    void UploadDeviceData();
    void RecalculateLocalBounds();
    void AppendSubMeshTriangles(dynamic_array<uint32_t>& out, uint32_t subMesh) const;
    void RecalculateSubMeshBounds(uint32_t subMesh);
    void RecalculateSubMeshVertexRange(uint32_t subMesh);
    void StoreSubMeshIndices(const void* indices, uint32_t count, uint32_t subMesh, int32_t topology, bool source16);
    bool CheckChannelArraySize(uint64_t count, int32_t channel);
    void SetChannelFromArray(int32_t channel, ChannelFormatAndDimension format, const void* data, uint64_t count);
    void ReleaseSkinBuffers();
    void UnshareMeshDataToRewrite();
    SharedMeshData* TakeRetiredGeometry(const SharedMeshData& like);
    void RetireGeometry(SharedMeshData* record);
    void ReleaseRetiredGeometry();
    struct RetiredGeometry;
    RetiredGeometry PopOldestRetired();
    template <class TransferFunction> void TransferMeshData(TransferFunction& transfer);
    template <class TransferFunction> void ReadCompressedMesh(TransferFunction& transfer);
    template <class TransferFunction> void ReadOlderMesh(TransferFunction& transfer);
    void ValidateLoadedData();

    SharedMeshData* m_SharedGeometry = nullptr;
    // Earlier snapshots, counted, that Clear rebuilds into once their other holders
    // let go: a mesh refilled for many holders (the UI's one shared mesh) takes the
    // oldest no one holds any more. A queue from m_RetiredHead, oldest first.
    struct RetiredGeometry
    {
        SharedMeshData* record;
        size_t bytes;
        uint64_t serial; // the mesh's count of retired snapshots when it was retired
    };
    dynamic_array<RetiredGeometry> m_RetiredGeometry{kMemVertexData};
    size_t m_RetiredHead = 0;
    size_t m_RetiredBytes = 0;
    uint64_t m_RetireSerial = 0;
    SharedMeshRenderingData* m_DeviceBuffers = nullptr;
    uint8_t m_MeshCompression = 0;
    bool m_IsReadable = true;
    bool m_KeepVertices = false;
    bool m_KeepIndices = false;
    uint8_t m_StateBits = kVerticesDirty | kIndicesDirty;
    AABB m_LocalAABB;
    dynamic_array<uint32_t> m_BoneNameHashes;
    uint32_t m_RootBoneNameHash = 0;
    int32_t m_MaxBoneIndexCache = -1;
    GfxBuffer* m_SkinDataBuffers[3] = {};
    CollisionMeshCache m_CollisionCache;
    int32_t m_MeshUsageFlags = 0;
    uint32_t m_MeshHandle = 0;
    ListNode<Object> m_UserObjects;
    AssetUserList m_RendererWatchers;

    friend class MeshCompressionCodec;
};

// Names of the script-side channels used in messages ("vertices", "normals", ...).
const char* GetMeshChannelName(int32_t channel);
