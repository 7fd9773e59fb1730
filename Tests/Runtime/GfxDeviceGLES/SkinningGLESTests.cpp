/*
 * Checks skinning by transform feedback, with the engine's CPU skinning as the measure.
 * SkinFixture makes three vertices, their influences and the bone matrices; the same data goes to
 * the GPU in buffers and to DeformSkinnedMesh in memory, and the two results are compared. A pose
 * buffer carries the bones by one of three methods (plain uniforms, a uniform block or a texture),
 * and the request names the vertex, influence and destination buffers. Drawing needs the Mesa
 * context; the shader source and the choice of method are tested without one. The pose must be
 * updated before a request uses it.
 */
#include "External/OpenGLES/EAGLContext.h"
#include "Runtime/GfxDeviceGLES/BufferGLES.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/SkinningGLES.h"
#include "Runtime/Meshes/SkinJob.h"
#include "Tests/Runtime/GfxDeviceGLES/LoggedGL.h"
#include "Tests/Runtime/GfxDeviceGLES/MesaFixtures.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// ---- Fixtures ----
Matrix4x4f BoneMatrix(int32_t bone)
{
    // A rotation about z by a bone-specific angle, a scale and a translation.
    Matrix4x4f m;
    // Each bone gets different values, so a wrong index shows in the result: bone 0 turns by 0.3
    // radians at scale 1, bone 2 by 1.1 at scale 1.5 with a translation of (3, -4, 0.5).
    const float angle = 0.3f + 0.4f * float(bone);
    const float scale = 1.0f + 0.25f * float(bone);
    for (float& value : m.m_Data)
        value = 0.0f;
    // Stored column by column: elements 0 to 3 are the first column and 12 to 14 the translation.
    m.m_Data[0] = std::cos(angle) * scale;
    m.m_Data[1] = std::sin(angle) * scale;
    m.m_Data[4] = -std::sin(angle) * scale;
    m.m_Data[5] = std::cos(angle) * scale;
    m.m_Data[10] = scale;
    m.m_Data[12] = 1.0f + float(bone);
    m.m_Data[13] = -2.0f * float(bone);
    m.m_Data[14] = 0.5f;
    m.m_Data[15] = 1.0f;
    return m;
}

// Three vertices and their influences for 1, 2 or 4 bones a vertex.
struct SkinFixture
{
    std::vector<float> positions = {1.0f, 2.0f, 3.0f, -4.0f, 0.5f, 2.0f, 0.0f, -1.0f, 7.0f};
    std::vector<uint8_t> influences;
    std::vector<Matrix4x4f> bones;

    // Packs the influences in the layout that belongs to the bone count: a bare 4-byte index for
    // one bone, TwoBoneInfluence for two, BoneInfluence otherwise.
    SkinFixture(int32_t bonesPerVertex, int32_t boneCount)
    {
        for (int32_t bone = 0; bone < boneCount; ++bone)
            bones.push_back(BoneMatrix(bone));
        for (int32_t v = 0; v < 3; ++v)
        {
            // With three bones the vertices use bones 0 and 2, 1 and 0, 2 and 1. The modulo keeps
            // the indices in range; boneCount must not be 0.
            const int32_t a = v % boneCount;
            const int32_t b = (v + 2) % boneCount;
            if (bonesPerVertex == 1)
                Append(&a, 4);
            else if (bonesPerVertex == 2)
            {
                // The last vertex gives its second bone no weight.
                const TwoBoneInfluence in{v == 2 ? 1.0f : 0.7f, v == 2 ? 0.0f : 0.3f, a, b};
                // The zero weight takes the path where the two-bone shader skips its second
                // matrix.
                Append(&in, sizeof(in));
            }
            else
            {
                BoneInfluence in;
                const float weights[4] = {0.4f, 0.3f, 0.2f, 0.1f};
                for (int k = 0; k < 4; ++k)
                {
                    in.weight[k] = weights[k];
                    // With three bones the fourth index wraps round: vertex 0 uses 0, 1, 2 and 0
                    // again, so one bone counts twice, with 0.4 and 0.1.
                    in.boneIndex[k] = (v + k) % boneCount;
                }
                Append(&in, sizeof(in));
            }
        }
    }
    void Append(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        influences.insert(influences.end(), bytes, bytes + size);
    }
    // What the engine's CPU skinning makes of the positions.
    std::vector<float> OnCPU(int32_t bonesPerVertex)
    {
        // The record below borrows pointers into this fixture and into out, so all of them must
        // live until DeformSkinnedMesh returns.
        std::vector<float> out(positions.size());
        SkinJobRecord record;
        record.bonesPerVertex = uint32_t(bonesPerVertex);
        record.boneInfluences = influences.data();
        record.boneCount = uint32_t(bones.size());
        record.inputVertices = reinterpret_cast<const uint8_t*>(positions.data());
        record.output = reinterpret_cast<uint8_t*>(out.data());
        // Three tightly packed floats make 12 bytes a vertex, on both sides.
        record.inputStride = record.outputStride = 12;
        record.vertexCount = 3;
        record.boneMatrices = bones.data();
        // The memory belongs to the vectors, so the job must not free it.
        record.freeWhenDone = 0;
        DeformSkinnedMesh(record);
        return out;
    }
};

// Draws need a complete framebuffer even with rasterisation off: the screen is a
// small renderbuffer here.
class SkinningMesaTest : public MesaDeviceTest
{
protected:
    SkinningMesaTest() : MesaDeviceTest({.level = kGfxLevelES31, .screenSize = 4}) {}

    void SetUp() override
    {
        MesaDeviceTest::SetUp();
        // Binds the offscreen screen now, since the skinning draws come without a frame or a
        // target change before them.
        if (Ready())
            device->ApplyPendingTarget();
    }
    void TearDown() override
    {
        // The buffers go back to their pool while the device and its context still exist.
        for (DataBufferGLES* buffer : buffers)
            buffer->Release();
        // A test may have replaced the device; glDeleteRenderbuffers ignores zero and names it
        // does not know.
        if (device)
            device->GL().glDeleteRenderbuffers(1, &offscreen.color);
        MesaDeviceTest::TearDown();
    }
    // The fixture releases the buffer in TearDown, so callers must not.
    DataBufferGLES* Buffer(const void* data, size_t size)
    {
        DataBufferGLES* buffer = GetBufferPool().AcquireBuffer(size, 0, false);
        buffer->Upload(0, size, data);
        buffers.push_back(buffer);
        return buffer;
    }
    std::vector<float> ReadFloats(DataBufferGLES& buffer, size_t count)
    {
        // If mapping fails, these values stay and the comparison fails, instead of the test
        // reading through a null pointer.
        std::vector<float> out(count, -12345.0f);
        if (const void* mapped = buffer.Map(0, count * 4, GL_MAP_READ_BIT))
        {
            std::memcpy(out.data(), mapped, count * 4);
            buffer.Unmap();
        }
        return out;
    }
    SkinRequestGLES Request(SkinFixture& fixture, int32_t bonesPerVertex)
    {
        SkinRequestGLES request;
        request.sourceVertices = Buffer(fixture.positions.data(), fixture.positions.size() * 4);
        request.sourceStride = 12;
        request.influences = Buffer(fixture.influences.data(), fixture.influences.size());
        // The destination starts with values no skinning here gives, so a draw that writes nothing
        // cannot pass.
        const std::vector<float> unset(9, -999.0f);
        request.destination = Buffer(unset.data(), unset.size() * 4);
        request.vertexCount = 3;
        request.bonesPerVertex = bonesPerVertex;
        // Positions alone are asked for, which makes the output 12 bytes a vertex: 36 bytes, the
        // size of the destination.
        request.channelMask = kSkinPosition;
        return request;
    }

    ConsoleCapture console;
    std::vector<DataBufferGLES*> buffers;
};

void ExpectNear(const std::vector<float>& actual, const std::vector<float>& expected, const char* what)
{
    // Stops this helper when the sizes differ, before the loop could read past the end of
    // expected.
    ASSERT_EQ(actual.size(), expected.size());
    // The GPU and the CPU may round differently, so values are compared within 0.0001.
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-4f) << what << " float " << i;
}
} // namespace

TEST_F(SkinningMesaTest, EveryBoneSourceSkinsAsTheCPUDoes)
{
    struct Case
    {
        TFMethod::Kind kind;
        int32_t bonesPerVertex;
        const char* name;
    };
    const Case cases[] = {
        {TFMethod::kUniforms, 2, "uniforms, 2 bones"},
        {TFMethod::kUniformBlock, 2, "uniform block, 2 bones"},
        {TFMethod::kTexture, 2, "texture, 2 bones"},
        {TFMethod::kUniforms, 1, "uniforms, 1 bone"},
        {TFMethod::kUniformBlock, 4, "uniform block, 4 bones"},
    };
    TransformFeedbackSkinningGLES& skinning = device->Skinning();
    for (const Case& c : cases)
    {
        SkinFixture fixture(c.bonesPerVertex, 3);
        TransformFeedbackSkinPoseBuffer pose;
        pose.boneCapacity = SkinBoneCapacity(3);
        // The method is put in by hand with enough capacity. The update below then keeps it, where
        // its own choice for three bones could leave the other kinds untested.
        pose.method = MakeTFMethod(c.kind, device->GL(), GetBufferPool());
        skinning.UpdateSkinPoseBufferGLES(pose, fixture.bones.data(), 3);
        // Guards the point of the case: had the update swapped the method, another kind would be
        // tested under this name.
        ASSERT_EQ(pose.method->GetKind(), c.kind) << c.name;
        const SkinRequestGLES request = Request(fixture, c.bonesPerVertex);
        skinning.SkinOnGPUGLES(request, pose, true);
        // Nothing may be waiting any more, or the readback below would see the old contents.
        EXPECT_EQ(skinning.QueuedCount(), 0u);
        ExpectNear(ReadFloats(*request.destination, 9), fixture.OnCPU(c.bonesPerVertex), c.name);
        EXPECT_EQ(device->GL().glGetError(), GLenum(GL_NO_ERROR)) << c.name;
    }
    EXPECT_EQ(console.Text().find("ERROR"), std::string::npos) << console.Text();
}

TEST_F(SkinningMesaTest, AProgramThatDoesNotBuildNeverDrawsAndTheCPUSkinsInstead)
{
    // So many bones as plain uniforms that no program holds them.
    constexpr int32_t kBones = 8192;
    SkinFixture fixture(2, kBones);
    TransformFeedbackSkinPoseBuffer pose;
    pose.boneCapacity = SkinBoneCapacity(kBones);
    // A bone takes three vec4 uniforms, so 8192 bones ask for 24576 of them. The kind is forced
    // because the normal choice would move to another bone source.
    pose.method = MakeTFMethod(TFMethod::kUniforms, device->GL(), GetBufferPool());
    TransformFeedbackSkinningGLES& skinning = device->Skinning();
    skinning.UpdateSkinPoseBufferGLES(pose, fixture.bones.data(), kBones);
    const SkinRequestGLES request = Request(fixture, 2);
    console.Clear();
    skinning.SkinOnGPUGLES(request, pose, false);
    EXPECT_NE(console.Text().find("ERROR: Unable to"), std::string::npos) << console.Text();
    // The request must not stay queued, as a later flush would draw it with no program.
    EXPECT_EQ(skinning.QueuedCount(), 0u);
    EXPECT_EQ(skinning.CachedProgramCount(), 0u);
    // The destination held -999 before, so these values show that the CPU result was written into
    // the same GL buffer.
    ExpectNear(ReadFloats(*request.destination, 9), fixture.OnCPU(2), "CPU road");

    // Nothing was cached: the next request tries to build again.
    console.Clear();
    skinning.SkinOnGPUGLES(request, pose, true);
    EXPECT_NE(console.Text().find("ERROR: Unable to"), std::string::npos);
    // Reads, and so clears, an error that the failed builds may have left.
    device->GL().glGetError();
}

// Needs no context, because the functions tested are static and work on text and numbers.
TEST(SkinningSourceTest, ProgramsAndOutputsFollowTheRequestedChannels)
{
    struct Case
    {
        uint32_t channels;
        int32_t bones;
        TFMethod::Kind kind;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    };
    // The first case has a second weight under a test and no third; the second asks for normal and
    // tangent with four bones; the last has a single integer index and no weights at all, since
    // one bone counts in full.
    const Case cases[] = {
        {kSkinPosition,
         2,
         TFMethod::kUniforms,
         {"layout(location=4) in ivec2 in_boneIndices;", "uniform vec4 bones[max_bone_count*3];",
          "const int max_bone_count = 24;", "\tif(in_boneWeights[1] > 0.0)\n"},
         {"in_normal", "in_tangent", "in_boneWeights[2]"}},
        {kSkinNormal | kSkinTangent,
         4,
         TFMethod::kUniformBlock,
         {"out vec3 out_normal;", "out vec4 out_tangent;", "uniform MtxBlock", "in_boneWeights[3]"},
         {}},
        {kSkinPosition,
         1,
         TFMethod::kTexture,
         {"layout(location=4) in int in_boneIndices;", "uniform highp sampler2D bones;", "GET_MATRIX(in_boneIndices);"},
         {"in_boneWeights"}},
    };
    for (const Case& c : cases)
    {
        const std::string source =
            TransformFeedbackSkinningGLES::VertexProgramSource(c.channels, c.bones, c.kind, 24, true);
        // rfind with position 0 looks at the start of the string alone, so this means "begins
        // with".
        EXPECT_EQ(source.rfind("#version 300 es\n\nconst int", 0), 0u);
        for (const char* text : c.present)
            EXPECT_NE(source.find(text), std::string::npos) << text << "\n" << source;
        for (const char* text : c.absent)
            EXPECT_EQ(source.find(text), std::string::npos) << text;
    }
    // Normal and position take 12 bytes each and the tangent, a vec4, takes 16: 40 in all.
    EXPECT_EQ(TransformFeedbackSkinningGLES::OutputStride(kSkinPosition | kSkinNormal | kSkinTangent), 40u);
    EXPECT_EQ(TransformFeedbackSkinningGLES::OutputStride(kSkinNormal), 12u);
    // Keys tell every combination apart.
    EXPECT_NE(TransformFeedbackSkinningGLES::ProgramKey(1, 2, TFMethod::kUniforms, 24),
              TransformFeedbackSkinningGLES::ProgramKey(1, 2, TFMethod::kUniforms, 32));
    EXPECT_NE(TransformFeedbackSkinningGLES::ProgramKey(1, 2, TFMethod::kUniforms, 24),
              TransformFeedbackSkinningGLES::ProgramKey(1, 2, TFMethod::kTexture, 24));
}

TEST(SkinningPoseTest, CapacityRoundsToEightAndPicksTheBoneSourceThatHoldsIt)
{
    LoggedGLContext es3;
    LoggedGL logged(es3);
    logged.gl.ResetState();
    BufferPoolGLES pool(&logged.gl, true);
    TransformFeedbackSkinningGLES skinning(logged.gl, pool);
    // A bone takes 12 components: a capacity of 80 needs 960 and fits, 88 needs 1056 and does not.
    logged.caps.gles.maxVertexUniformComponents = 1024; // uniforms hold capacities below 82
    logged.caps.gles.hasUniformBuffers = true;
    struct Case
    {
        int32_t bones;
        int32_t blockSize;
        int32_t capacity;
        TFMethod::Kind kind;
    };
    // Bone counts go up to the next multiple of 8, and the rounded number decides the method. 81
    // bones become 88, which need 48 * 88 = 4224 bytes in a block, 48 being three vec4 of 16
    // bytes. A limit of exactly that picks the block; one bone less, 48 * 87, falls back to the
    // texture.
    const Case cases[] = {
        {16, 16384, 16, TFMethod::kUniforms},  {17, 16384, 24, TFMethod::kUniforms},
        {80, 16384, 80, TFMethod::kUniforms},  {81, 48 * 88, 88, TFMethod::kUniformBlock},
        {81, 48 * 87, 88, TFMethod::kTexture}, {50, 16384, 56, TFMethod::kUniforms},
    };
    // Must hold at least as many matrices as the largest count passed below, 90.
    std::vector<Matrix4x4f> bones(100);
    for (const Case& c : cases)
    {
        // The limit is looked up on each update, so it can change between cases while skinning
        // stays the same.
        logged.caps.gles.maxUniformBlockSize = c.blockSize;
        TransformFeedbackSkinPoseBuffer pose;
        skinning.UpdateSkinPoseBufferGLES(pose, bones.data(), c.bones);
        EXPECT_EQ(pose.GetBoneCapacity(), c.capacity) << c.bones;
        ASSERT_NE(pose.method, nullptr);
        EXPECT_EQ(pose.method->GetKind(), c.kind) << c.bones << " bones, block " << c.blockSize;
    }

    // A method keeps serving while it holds the new capacity.
    TransformFeedbackSkinPoseBuffer pose;
    skinning.UpdateSkinPoseBufferGLES(pose, bones.data(), 20);
    const TFMethod* method = pose.method.get();
    // The capacity grows from 24 to 40, which plain uniforms still hold, so the method object is
    // kept.
    skinning.UpdateSkinPoseBufferGLES(pose, bones.data(), 40);
    EXPECT_EQ(pose.method.get(), method);
    logged.caps.gles.maxUniformBlockSize = 48 * 100;
    // 90 bones round up to 96, too many for uniforms, so the method is replaced. A block of 96 *
    // 48 = 4608 bytes fits the limit of 4800.
    skinning.UpdateSkinPoseBufferGLES(pose, bones.data(), 90);
    EXPECT_EQ(pose.method->GetKind(), TFMethod::kUniformBlock);
}

TEST_F(SkinningMesaTest, TheDeviceMakesPoseBuffersOnlyWhereTransformFeedbackExists)
{
    GPUSkinPoseBuffer* pose = device->CreateGPUSkinningPoseBuffer();
    ASSERT_NE(pose, nullptr);
    // A new pose buffer holds no bones until its first update, which here rounds 17 up to 24.
    EXPECT_EQ(pose->GetBoneCapacity(), 0);
    std::vector<Matrix4x4f> bones(17);
    device->UpdateSkinPoseBuffer(pose, bones.data(), 17);
    EXPECT_EQ(pose->GetBoneCapacity(), 24);
    device->DeleteGPUSkinningPoseBuffer(pose);
    // Deleting null is allowed and does nothing.
    device->DeleteGPUSkinningPoseBuffer(nullptr);
    // The device goes while its own context is still current, before the next assignment gives
    // that context up.
    device.reset();

    // OpenGL ES 2.0 has no transform feedback: the engine skins on the CPU.
    context = EAGLContext::InitWithAPI(kEAGLRenderingAPIOpenGLES2);
    ASSERT_TRUE(context && EAGLContext::SetCurrentContext(context.get()));
    device = std::make_unique<GfxDeviceGLES>();
    ASSERT_TRUE(device->Init(kGfxLevelES2));
    // Null tells the caller there is no GPU skinning here. TearDown then runs on this second
    // device and context.
    EXPECT_EQ(device->CreateGPUSkinningPoseBuffer(), nullptr);
}
