#pragma once

#include "Runtime/GfxDevice/GPUSkinPoseBuffer.h"
#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class DataBufferGLES;
class BufferPoolGLES;
struct GraphicsCaps;

// GPU skinning with transform feedback: a generated vertex program blends up to
// four bone matrices per vertex and writes the skinned vertices into the
// destination buffer while rasterisation is off. The bones reach the program as
// plain uniforms, a uniform block or a float texture, whichever holds the
// pose's bone count.

// Channel bits of a skinning request.
enum SkinChannelsGLES : uint32_t
{
    kSkinPosition = 0x1,
    kSkinNormal = 0x2,
    kSkinTangent = 0x80,
};

// How one pose buffer's bones reach the skinning program.
class TFMethod
{
public:
    enum Kind : int32_t
    {
        kUniforms = 0,
        kUniformBlock = 1,
        kTexture = 2,
    };
    explicit TFMethod(Kind kind) : m_Kind(kind) {}
    virtual ~TFMethod() = default;
    // Room for `floatCount` floats (12 a bone) that the caller fills.
    virtual float* MapBoneData(int32_t floatCount) = 0;
    virtual void UploadBoneData() = 0;
    // Binds the data to the current program's uniform location or block index.
    virtual void BindForDraw(int32_t location) = 0;
    virtual void AfterDraw() = 0;
    virtual bool CanHoldBones(int32_t boneCount) const = 0;
    Kind GetKind() const { return m_Kind; }

private:
    Kind m_Kind;
};

// The pose buffer of the OpenGL ES device. It also keeps the matrices so a
// request whose program cannot be built is skinned on the CPU instead.
class TransformFeedbackSkinPoseBuffer : public GPUSkinPoseBuffer
{
public:
    int32_t GetBoneCapacity() const override { return boneCapacity; }

    int32_t boneCapacity = 0;
    std::unique_ptr<TFMethod> method;
    std::vector<Matrix4x4f> poses;
};

// One skinning request: the source vertices (position, then normal and tangent
// where the channels say), the bone influences (1, 2 or 4 bones a vertex as
// the mesh stores them), and where the result goes (the requested channels
// packed in that order).
struct SkinRequestGLES
{
    DataBufferGLES* sourceVertices = nullptr;
    uint32_t sourceStride = 0;
    DataBufferGLES* influences = nullptr;
    DataBufferGLES* destination = nullptr;
    int32_t vertexCount = 0;
    int32_t bonesPerVertex = 0;
    uint32_t channelMask = kSkinPosition;
};

// A bone source of the given kind (the device picks one by bone count).
std::unique_ptr<TFMethod> MakeTFMethod(TFMethod::Kind kind, GLApiTable& gl, BufferPoolGLES& pool);

// The smallest multiple of 8 that holds the bones: programs are shared between
// poses of nearby sizes.
inline int32_t SkinBoneCapacity(int32_t boneCount)
{
    return (boneCount + 7) / 8 * 8;
}

class TransformFeedbackSkinningGLES
{
public:
    TransformFeedbackSkinningGLES(GLApiTable& gl, BufferPoolGLES& pool);
    ~TransformFeedbackSkinningGLES();
    TransformFeedbackSkinningGLES(const TransformFeedbackSkinningGLES&) = delete;
    TransformFeedbackSkinningGLES& operator=(const TransformFeedbackSkinningGLES&) = delete;

    void UpdateSkinPoseBufferGLES(TransformFeedbackSkinPoseBuffer& pose, const Matrix4x4f* matrices, int32_t boneCount);
    // Queues the request; `lastThisFrame` runs the queue. A request whose
    // program does not build is skinned on the CPU at once and never drawn.
    void SkinOnGPUGLES(const SkinRequestGLES& request, TransformFeedbackSkinPoseBuffer& pose, bool lastThisFrame);
    void ReleaseTransformFeedbackPrograms();

    size_t CachedProgramCount() const { return m_Programs.size(); }
    size_t QueuedCount() const { return m_Queue.size(); }

    // The generated vertex program of a (channels, bones a vertex, method,
    // capacity) combination.
    static std::string VertexProgramSource(uint32_t channelMask, int32_t bonesPerVertex, TFMethod::Kind kind,
                                           int32_t capacity, bool es);
    static uint64_t ProgramKey(uint32_t channelMask, int32_t bonesPerVertex, TFMethod::Kind kind, int32_t capacity);
    // Bytes one skinned vertex takes in the destination.
    static uint32_t OutputStride(uint32_t channelMask);

private:
    struct ProgramEntry
    {
        uint32_t program = 0;
        int32_t location = -1;
    };
    struct Job
    {
        ProgramEntry entry;
        SkinRequestGLES request;
        TransformFeedbackSkinPoseBuffer* pose = nullptr;
    };
    // Programs by (channels, bones a vertex, method, capacity) key; the jobs of a
    // frame by program, so that each program is bound once.
    using TFProgramCache = std::map<uint64_t, ProgramEntry>;
    using TFSkinJobQueue = std::multimap<uint32_t, Job>;

    std::unique_ptr<TFMethod> ChooseMethod(int32_t capacity) const;
    const ProgramEntry* FindOrBuildProgram(const SkinRequestGLES& request, const TransformFeedbackSkinPoseBuffer& pose);
    bool BuildFragmentShader();
    void RunQueue();
    void SetupInputs(const Job& job);
    void SkinOnCPU(const SkinRequestGLES& request, const TransformFeedbackSkinPoseBuffer& pose);

    GLApiTable& m_GL;
    BufferPoolGLES& m_Pool;
    bool m_ES;
    uint32_t m_FragmentShader = 0;
    TFProgramCache m_Programs;
    TFSkinJobQueue m_Queue;
};
