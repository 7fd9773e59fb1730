/*
 * Skins meshes on the GPU: a generated vertex program runs with rasterisation off, and transform
 * feedback captures its outputs in the destination buffer. Updating a pose picks a TFMethod, which
 * carries the bone matrices as uniforms, a uniform block or a texture. A skin request then finds
 * or builds a matching program and waits in a queue until the frame's last request runs them all.
 * If no program can be built, the CPU skins the mesh at once. A pose must be updated before it is
 * requested and must live until the queue has run.
 */
#include "Runtime/GfxDeviceGLES/SkinningGLES.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDeviceGLES/BufferGLES.h"
#include "Runtime/GfxDeviceGLES/TranslationTablesGLES.h"
#include "Runtime/Graphics/GraphicsCaps.h"
#include "Runtime/Meshes/SkinJob.h"

#include <algorithm>
#include <cstring>

namespace skinning_gles
{
// A bone is stored as the first three rows of its 4 x 4 matrix. The fourth is taken to be 0, 0, 0,
// 1 and is written into the shader, so a bone costs 12 floats or 48 bytes, the 48 of the block
// size checks.
constexpr int32_t kFloatsPerBone = 12;
constexpr int32_t kBoneTextureRow = 25; // four 32-bit floats a texel
constexpr int32_t kUniformBufferUsage = kBufferUsageConstant;
constexpr uint32_t kMapWriteInvalidate = 0x2 | 0x8;
constexpr int32_t kAttributeKindFloat = 0;
constexpr int32_t kAttributeKindInteger = 2;
constexpr int32_t kVertexFormatFloat = 0;
constexpr int32_t kVertexFormatInt32 = 4;

// ---- Bone sources ----
class UniformTFMethod : public TFMethod
{
public:
    // Keeps the bones in ordinary memory and sends them with each draw, so UploadBoneData and
    // AfterDraw have nothing to do.
    explicit UniformTFMethod(GLApiTable& gl) : TFMethod(kUniforms), m_GL(gl) {}
    float* MapBoneData(int32_t floatCount) override
    {
        // Sized by the capacity and not by the bones in use, so that BindForDraw sends as many
        // vec4s as the shader's array declares.
        m_Data.resize(size_t(floatCount), 0.0f);
        return m_Data.data();
    }
    void UploadBoneData() override {}
    void BindForDraw(int32_t location) override
    {
        // glUniform4fv writes to the program in use, so UseProgram has to come before this call. A
        // capacity of 10 is 120 floats, sent as 30 vec4s.
        m_GL.glUniform4fv(location, GLsizei(m_Data.size() / 4), m_Data.data());
    }
    void AfterDraw() override {}
    bool CanHoldBones(int32_t boneCount) const override
    {
        // Four components make a vec4, ten vec4s are held back and a bone takes three. With 1024
        // components that is (256 - 10) / 3 = 82, and the strict comparison admits up to 81 bones.
        // ChooseMethod repeats the test, so both have to change together.
        return boneCount < (m_GL.Caps().maxVertexUniformComponents / 4 - 10) / 3;
    }

private:
    GLApiTable& m_GL;
    std::vector<float> m_Data;
};

// Holds the bones in a pooled uniform buffer. m_Buffer is null until the first MapBoneData, and
// UploadBoneData, BindForDraw and AfterDraw use it without a check, so mapping has to come first.
class UniformBufferTFMethod : public TFMethod
{
public:
    UniformBufferTFMethod(GLApiTable& gl, BufferPoolGLES& pool) : TFMethod(kUniformBlock), m_GL(gl), m_Pool(pool) {}
    ~UniformBufferTFMethod() override
    {
        if (m_Buffer)
            m_Buffer->Release();
    }
    float* MapBoneData(int32_t floatCount) override
    {
        // A fresh buffer each pose: the draw that read the last one may still run.
        if (m_Buffer)
            m_Buffer->Release();
        const size_t size = size_t(floatCount) * 4;
        m_Buffer = m_Pool.AcquireBuffer(size, kUniformBufferUsage, false);
        m_Buffer->EnsureSize(size);
        return static_cast<float*>(m_Buffer->Map(0, size, kMapWriteInvalidate));
    }
    void UploadBoneData() override
    {
        m_Buffer->Unmap();
        m_Buffer->RecordWrite();
    }
    // Binding point 0 is the one FindOrBuildProgram ties MtxBlock to.
    void BindForDraw(int32_t) override { m_GL.BindUniformBufferBase(0, m_Buffer->GetName()); }
    void AfterDraw() override { m_Buffer->RecordUse(); }
    bool CanHoldBones(int32_t boneCount) const override
    {
        // At 48 bytes a bone, a block limit of 16384 bytes holds 341 bones.
        return m_GL.Caps().hasUniformBuffers && m_GL.Caps().maxUniformBlockSize / 48 >= boneCount;
    }

private:
    GLApiTable& m_GL;
    BufferPoolGLES& m_Pool;
    DataBufferGLES* m_Buffer = nullptr;
};

// Holds the bones in a texture three texels wide with a row for each bone. MapBoneData hands out
// ordinary memory, and UploadBoneData copies it into the current one of three textures.
class TextureTFMethod : public TFMethod
{
public:
    explicit TextureTFMethod(GLApiTable& gl) : TFMethod(kTexture), m_GL(gl)
    {
        for (uint32_t& texture : m_Textures)
            texture = m_GL.GenTexture();
    }
    ~TextureTFMethod() override
    {
        for (uint32_t& texture : m_Textures)
            m_GL.DeleteTexture(texture);
    }
    float* MapBoneData(int32_t floatCount) override
    {
        m_BoneCount = floatCount / kFloatsPerBone;
        // The vector grows but does not shrink, so the upload takes its size from m_BoneCount and
        // not from the vector.
        if (m_Data.size() < size_t(floatCount))
            m_Data.resize(size_t(floatCount), 0.0f);
        return m_Data.data();
    }
    void UploadBoneData() override
    {
        uint32_t& texture = m_Textures[m_Ring];
        if (m_Heights[m_Ring] < m_BoneCount)
        {
            m_GL.DeleteTexture(texture);
            texture = m_GL.GenTexture();
            m_GL.AllocateTextureStorage(texture, kTextureTarget2D, kBoneTextureRow, 1, 3, m_BoneCount, 1);
            m_Heights[m_Ring] = m_BoneCount;
        }
        m_GL.UploadTextureImage(texture, kTextureTarget2D, 0, kBoneTextureRow, 0, 3, m_BoneCount, 1,
                                size_t(m_BoneCount) * kFloatsPerBone * 4, m_Data.data());
    }
    void BindForDraw(int32_t) override { m_GL.BindTextureOnUnit(0, m_Textures[m_Ring], kTextureTarget2D); }
    void AfterDraw() override
    {
        m_GL.BindTextureOnUnit(0, 0, kTextureTarget2D);
        // The next upload goes to another of the three textures, in the order 0, 1, 2, 0, and not
        // to the one this draw may still be reading.
        m_Ring = (m_Ring + 1) % 3;
    }
    bool CanHoldBones(int32_t boneCount) const override { return m_GL.FullCaps().maxTextureSize >= boneCount; }

private:
    GLApiTable& m_GL;
    std::vector<float> m_Data;
    uint32_t m_Textures[3] = {};
    int32_t m_Heights[3] = {};
    int32_t m_Ring = 0;
    int32_t m_BoneCount = 0;
};

// One bone is a lone 4-byte index without a weight. Otherwise n float weights are followed by n
// 32-bit indices, which makes 16 bytes for two bones and 32 for four. SetupInputs relies on this
// layout.
size_t InfluenceSize(int32_t bonesPerVertex)
{
    return bonesPerVertex == 1 ? 4 : bonesPerVertex == 2 ? 16 : 32;
}

// Mapping for reading makes the CPU wait for GPU writes to the buffer, so this suits the fallback
// and not the normal road. If mapping fails, out is left zero-filled and there is nothing to
// unmap.
bool ReadBack(DataBufferGLES& buffer, size_t size, std::vector<uint8_t>& out)
{
    out.assign(size, 0);
    const void* mapped = buffer.Map(0, size, GL_MAP_READ_BIT);
    if (!mapped)
        return false;
    std::memcpy(out.data(), mapped, size);
    buffer.Unmap();
    return true;
}
} // namespace skinning_gles

using namespace skinning_gles;

// ---- Lifetime ----
TransformFeedbackSkinningGLES::TransformFeedbackSkinningGLES(GLApiTable& gl, BufferPoolGLES& pool)
    : m_GL(gl), m_Pool(pool), m_ES(!IsDesktopLevel(gl.Level()))
{
}

TransformFeedbackSkinningGLES::~TransformFeedbackSkinningGLES()
{
    ReleaseTransformFeedbackPrograms();
}

// Queued jobs hold names of the programs deleted here, so the queue is emptied too and those jobs
// do not run. Setting m_FragmentShader to 0 lets a later request build everything anew.
void TransformFeedbackSkinningGLES::ReleaseTransformFeedbackPrograms()
{
    if (m_FragmentShader != 0)
        m_GL.DeleteShader(m_FragmentShader);
    m_FragmentShader = 0;
    for (auto& [key, entry] : m_Programs)
        m_GL.DeleteProgram(entry.program);
    m_Programs.clear();
    m_Queue.clear();
}

// ---- Poses ----
std::unique_ptr<TFMethod> TransformFeedbackSkinningGLES::ChooseMethod(int32_t capacity) const
{
    // Takes the first method whose limit admits the capacity. With 1024 uniform components and
    // 16384-byte blocks, 60 bones go to uniforms, 200 to a block and 400 to a texture.
    const GraphicsCapsGLES& gles = m_GL.Caps();
    if (capacity < (gles.maxVertexUniformComponents / 4 - 10) / 3)
        return std::make_unique<UniformTFMethod>(m_GL);
    if (gles.hasUniformBuffers && gles.maxUniformBlockSize / 48 >= capacity)
        return std::make_unique<UniformBufferTFMethod>(m_GL, m_Pool);
    return std::make_unique<TextureTFMethod>(m_GL);
}

std::unique_ptr<TFMethod> MakeTFMethod(TFMethod::Kind kind, GLApiTable& gl, BufferPoolGLES& pool)
{
    // Builds the kind asked for without testing the device limits; CanHoldBones is there for that.
    switch (kind)
    {
    case TFMethod::kUniforms:
        return std::make_unique<UniformTFMethod>(gl);
    case TFMethod::kUniformBlock:
        return std::make_unique<UniformBufferTFMethod>(gl, pool);
    case TFMethod::kTexture:
        return std::make_unique<TextureTFMethod>(gl);
    }
    return nullptr;
}

// Hands the matrices to the pose's method and keeps a copy in pose.poses, which SkinOnCPU reads
// when the GPU road fails. Null matrices or a negative count give an empty pose.
void TransformFeedbackSkinningGLES::UpdateSkinPoseBufferGLES(TransformFeedbackSkinPoseBuffer& pose, const Matrix4x4f* matrices,
                                                     int32_t boneCount)
{
    boneCount = std::max(boneCount, 0);
    const int32_t capacity = SkinBoneCapacity(boneCount);
    // A method outlives a change of capacity as long as it can hold the new one. Otherwise it is
    // dropped here and ChooseMethod picks again.
    if (capacity != pose.boneCapacity && pose.method && !pose.method->CanHoldBones(capacity))
        pose.method.reset();
    pose.boneCapacity = capacity;
    if (!pose.method)
        pose.method = ChooseMethod(capacity);
    pose.poses.assign(matrices, matrices + (matrices ? boneCount : 0));
    float* data = pose.method->MapBoneData(capacity * kFloatsPerBone);
    // Without memory to write to, UploadBoneData must not run either, as it would unmap a buffer
    // that was not mapped.
    if (!data)
        return;
    for (int32_t bone = 0; bone < std::min(capacity, int32_t(pose.poses.size())); ++bone)
    {
        const float* m = pose.poses[size_t(bone)].m_Data;
        float* rows = data + bone * kFloatsPerBone;
        // The source is column-major and the shader wants rows, so the top three rows are
        // transposed: the translation in m[12], m[13] and m[14] lands in rows[3], rows[7] and
        // rows[11].
        for (int32_t row = 0; row < 3; ++row)
            for (int32_t column = 0; column < 4; ++column)
                rows[row * 4 + column] = m[column * 4 + row];
    }
    pose.method->UploadBoneData();
}

// ---- Programs ----
uint64_t TransformFeedbackSkinningGLES::ProgramKey(uint32_t channelMask, int32_t bonesPerVertex,
                                                   TFMethod::Kind kind, int32_t capacity)
{
    return uint64_t(channelMask) + uint64_t(bonesPerVertex) * (1u << 16) + uint64_t(kind) * (1u << 19) +
           uint64_t(uint32_t(capacity) * (1u << 25));
}

uint32_t TransformFeedbackSkinningGLES::OutputStride(uint32_t channelMask)
{
    // Position and normal are three floats each and the tangent four, so all three make 40 bytes,
    // and normal with tangent 28. This has to match the outputs FindOrBuildProgram names for
    // capture.
    return ((channelMask & kSkinPosition) ? 12 : 0) + ((channelMask & kSkinNormal) ? 12 : 0) +
           ((channelMask & kSkinTangent) ? 16 : 0);
}

std::string TransformFeedbackSkinningGLES::VertexProgramSource(uint32_t channelMask, int32_t bonesPerVertex,
                                                               TFMethod::Kind kind, int32_t capacity, bool es)
{
    const bool normals = channelMask & kSkinNormal;
    const bool tangents = channelMask & kSkinTangent;
    const std::string precision = es ? " highp " : " ";
    std::string s = std::string("#version ") + (es ? "300 es\n" : "150\n") + "\n";
    // GLSL 150 has no layout(location) for vertex inputs by itself, so desktop turns on the
    // extension; 300 es has it built in.
    if (!es)
        s += "#extension GL_ARB_explicit_attrib_location : enable\n";
    // Locations are fixed in the text, so SetupInputs can bind 0, 2, 3, 4 and 5 without querying
    // the program.
    s += "const int max_bone_count = " + std::to_string(capacity) + ";\nconst" + precision +
         "float max_bone_count_inv = 1.0 / float(max_bone_count); \nconst" + precision +
         "float half_texel = 0.5 * max_bone_count_inv; \nlayout(location=0) in vec3 in_vertex;\n";
    if (normals)
        s += "layout(location=2) in vec3 in_normal;\n";
    if (tangents)
        s += "layout(location=3) in vec4 in_tangent;\n";
    if (bonesPerVertex == 2)
        s += "layout(location=4) in ivec2 in_boneIndices;\nlayout(location=5) in vec2  in_boneWeights;\n";
    else if (bonesPerVertex == 4)
        s += "layout(location=4) in ivec4 in_boneIndices;\nlayout(location=5) in vec4  in_boneWeights;\n";
    else
        s += "layout(location=4) in int in_boneIndices;\n";
    // out_pos is there even when the mask leaves position out, because gl_Position is computed
    // from it. The output list in FindOrBuildProgram decides what is captured.
    s += "out vec3 out_pos;\n";
    if (normals)
        s += "out vec3 out_normal;\n";
    if (tangents)
        s += "out vec4 out_tangent;\n";
    s += "\n";
    // Each case leaves the mat4( of GET_MATRIX open after three vec4s. The text added after the
    // switch supplies the fourth and closes it, so a new kind has to end the same way.
    switch (kind)
    {
    case TFMethod::kUniformBlock:
        s += "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n#define GET_MATRIX(idx) mat4( "
             "Matrices.bones[int(idx)*3 + 0], Matrices.bones[int(idx)*3 + 1], Matrices.bones[int(idx)*3 + 2]";
        break;
    case TFMethod::kTexture:
        // A vertex program's samplers default to low precision on ES, which
        // drivers may honour with half floats: bone matrices need full floats.
        s += std::string(es ? "uniform highp sampler2D bones;\n" : "uniform sampler2D bones;\n") +
             "#define GET_MATRIX(idx) mat4("
             "textureLod(bones, vec2(0.166, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
             "textureLod(bones, vec2(0.5, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
             "textureLod(bones, vec2(0.833, (float(idx) * max_bone_count_inv) + half_texel), 0.0) ";
        break;
    case TFMethod::kUniforms:
        s += "uniform vec4 bones[max_bone_count*3];\n#define GET_MATRIX(idx) mat4( bones[int(idx)*3 + 0], "
             "bones[int(idx)*3 + 1], bones[int(idx)*3 + 2]";
        break;
    }
    s += ", vec4(0.0, 0.0, 0.0, 1.0))\n\nvoid main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n";
    // The first bone is applied unconditionally and the others when their weight is above 0, which
    // spares the matrix fetch for unused slots. A single bone has no weight input and counts in
    // full.
    if (bonesPerVertex == 2 || bonesPerVertex == 4)
    {
        s += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights[0];\n"
             "\tif(in_boneWeights[1] > 0.0)\n"
             "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.y) * in_boneWeights[1] ;\n ";
        if (bonesPerVertex == 4)
            s += "\tif(in_boneWeights[2] > 0.0)\n"
                 "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.z) * in_boneWeights[2] ;\n "
                 "\tif(in_boneWeights[3] > 0.0)\n"
                 "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.w) * in_boneWeights[3] ;\n ";
    }
    else
        s += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n";
    // The vector stands on the left because the bone's rows became the columns of the mat4: vector
    // * matrix takes the dot product with each column, which here is a row of the bone matrix.
    s += "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n";
    // Directions enter with w = 0, so the translation drops out. w is still 0 after the product,
    // so normalize measures the length of xyz alone. The tangent's own w is passed on unchanged.
    if (normals)
        s += "\tout_normal = normalize( ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix)).xyz;\n";
    if (tangents)
        s += "\tout_tangent = vec4( normalize( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix)).xyz, "
             "in_tangent.w);\n";
    s += "}\n";
    return s;
}

bool TransformFeedbackSkinningGLES::BuildFragmentShader()
{
    // An ES program does not link without a fragment shader, so one trivial shader is built once
    // and shared by the programs here. With rasterisation discarded it does not run during the
    // capture.
    if (m_FragmentShader != 0)
        return true;
    std::string source = std::string("#version ") + (m_ES ? "300 es" : "150") + "\n\n";
    if (m_ES)
        source += "precision lowp float;\n";
    source += "out vec4 outcol;\nvoid main(void) { outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n";
    uint32_t shader = m_GL.CreateShader(kShaderStageFragment, source.c_str());
    if (!m_GL.CheckShader(shader))
    {
        PrintConsole("ERROR: Unable to compile Transform Feedback fragment shader!\n");
        return false;
    }
    m_FragmentShader = shader;
    return true;
}

const TransformFeedbackSkinningGLES::ProgramEntry*
TransformFeedbackSkinningGLES::FindOrBuildProgram(const SkinRequestGLES& request,
                                                  const TransformFeedbackSkinPoseBuffer& pose)
{
    // pose.method must be set, which SkinOnGPUGLES checks before the call. The lookup comes first,
    // so shader text is generated just on a miss.
    const TFMethod::Kind kind = pose.method->GetKind();
    const uint64_t key = ProgramKey(request.channelMask, request.bonesPerVertex, kind, pose.boneCapacity);
    if (const auto found = m_Programs.find(key); found != m_Programs.end())
        return &found->second;
    // Failures cache nothing: the next request of this kind tries again.
    if (!BuildFragmentShader())
        return nullptr;
    const std::string source =
        VertexProgramSource(request.channelMask, request.bonesPerVertex, kind, pose.boneCapacity, m_ES);
    uint32_t vertex = m_GL.CreateShader(kShaderStageVertex, source.c_str());
    if (!m_GL.CheckShader(vertex))
    {
        PrintConsole("ERROR: Unable to compile Transform Feedback vertex shader!\n");
        return nullptr;
    }
    uint32_t program = m_GL.CreateProgram(vertex, 0, 0, 0, m_FragmentShader);
    // This order is the byte order of a captured vertex, since GL_INTERLEAVED_ATTRIBS packs the
    // outputs one after another. SkinOnCPU writes the same layout.
    std::vector<const char*> outputs;
    if (request.channelMask & kSkinPosition)
        outputs.push_back("out_pos");
    if (request.channelMask & kSkinNormal)
        outputs.push_back("out_normal");
    if (request.channelMask & kSkinTangent)
        outputs.push_back("out_tangent");
    // The captured outputs take effect at link time, so they have to be named before LinkProgram.
    m_GL.glTransformFeedbackVaryings(program, GLsizei(outputs.size()), outputs.data(), GL_INTERLEAVED_ATTRIBS);
    m_GL.LinkProgram(program);
    // The program no longer needs the shader object after linking, whether or not the link worked.
    m_GL.DeleteShader(vertex);
    if (!m_GL.CheckProgram(program))
    {
        PrintConsole("ERROR: Unable to link Transform Feedback shader!\n");
        if (program != kInvalidGLName)
            m_GL.DeleteProgram(program);
        return nullptr;
    }
    // location is a block index for kUniformBlock and a uniform location for the other kinds.
    // RunQueue passes it to BindForDraw.
    ProgramEntry entry{program, -1};
    switch (kind)
    {
    case TFMethod::kUniformBlock:
        entry.location = int32_t(m_GL.glGetUniformBlockIndex(program, "MtxBlock"));
        m_GL.glUniformBlockBinding(program, GLuint(entry.location), 0);
        break;
    case TFMethod::kTexture:
        entry.location = m_GL.glGetUniformLocation(program, "bones");
        // glUniform1i writes to the program in use, hence the UseProgram. Unit 0 is where
        // BindForDraw puts the bone texture, and the program keeps the setting, so once is enough.
        m_GL.UseProgram(program, false);
        m_GL.glUniform1i(entry.location, 0);
        break;
    case TFMethod::kUniforms:
        entry.location = m_GL.glGetUniformLocation(program, "bones");
        break;
    }
    return &(m_Programs[key] = entry);
}

// ---- Requests ----
void TransformFeedbackSkinningGLES::SkinOnGPUGLES(const SkinRequestGLES& request, TransformFeedbackSkinPoseBuffer& pose,
                                         bool lastThisFrame)
{
    // A request that lacks a buffer, has no vertices or has a bone count other than 1, 2 or 4 is
    // dropped without a message, as is one whose pose has no method yet.
    const bool usable = request.sourceVertices && request.influences && request.destination &&
                        request.vertexCount > 0 &&
                        (request.bonesPerVertex == 1 || request.bonesPerVertex == 2 || request.bonesPerVertex == 4);
    if (usable && pose.method)
    {
        // The job copies the program entry and the request but points to the pose, so the pose
        // must stay alive, with the same kind of method, until RunQueue. On failure the CPU skins
        // right away, outside the queue.
        if (const ProgramEntry* entry = FindOrBuildProgram(request, pose))
            m_Queue.emplace(entry->program, Job{*entry, request, &pose});
        else
            SkinOnCPU(request, pose);
    }
    // Tested apart from the request itself, so a last request that is dropped still runs the jobs
    // queued before it.
    if (lastThisFrame && !m_Queue.empty())
        RunQueue();
}

void TransformFeedbackSkinningGLES::SetupInputs(const Job& job)
{
    const SkinRequestGLES& r = job.request;
    const uint32_t vertices = r.sourceVertices->GetName();
    const uint32_t influences = r.influences->GetName();
    const bool normals = r.channelMask & kSkinNormal;
    const bool tangents = r.channelMask & kSkinTangent;
    uint32_t used = 1u;
    // Source vertices are interleaved: position at byte 0, normal at 12, and tangent at 24, or at
    // 12 when the mask has no normals.
    m_GL.EnableVertexAttribute(0, vertices, kAttributeKindFloat, 3, kVertexFormatFloat, r.sourceStride, 0);
    if (normals)
    {
        m_GL.EnableVertexAttribute(2, vertices, kAttributeKindFloat, 3, kVertexFormatFloat, r.sourceStride, 12);
        used |= 1u << 2;
    }
    if (tangents)
    {
        m_GL.EnableVertexAttribute(3, vertices, kAttributeKindFloat, 4, kVertexFormatFloat, r.sourceStride,
                                   normals ? 24 : 12);
        used |= 1u << 3;
    }
    const auto stride = uint32_t(InfluenceSize(r.bonesPerVertex));
    if (r.bonesPerVertex == 1)
        m_GL.EnableVertexAttribute(4, influences, kAttributeKindInteger, 1, kVertexFormatInt32, stride, 0);
    else
    {
        // Weights come first, so with four bones the indices start at byte 16 of a 32-byte entry.
        // They are bound as integers because the shader declares ivec inputs, whose values would
        // be undefined if fed as floats.
        const int32_t n = r.bonesPerVertex;
        m_GL.EnableVertexAttribute(5, influences, kAttributeKindFloat, n, kVertexFormatFloat, stride, 0);
        m_GL.EnableVertexAttribute(4, influences, kAttributeKindInteger, n, kVertexFormatInt32, stride,
                                   uint64_t(n) * 4);
        used |= 1u << 5;
    }
    used |= 1u << 4;
    // Arrays left enabled by earlier draws could be fetched from buffers too short for this mesh,
    // so the unused ones are switched off. Location 0 holds the position and is in use for every
    // job, hence the start at 1. With 16 attributes the loop covers 1 to 10.
    const int32_t attributes = std::min(m_GL.Caps().maxVertexAttributes, 11);
    for (int32_t location = 1; location < attributes; ++location)
        if (!(used & (1u << location)))
            m_GL.DisableVertexAttribute(uint32_t(location));
}

void TransformFeedbackSkinningGLES::RunQueue()
{
    // The captured points are not meant for the screen. The discard is global state, so it has to
    // be lifted after the loop or later draws would show nothing.
    m_GL.glEnable(GL_RASTERIZER_DISCARD);
    for (auto& [program, job] : m_Queue)
    {
        DataBufferGLES& destination = *job.request.destination;
        // A capture cannot enlarge its buffer, so the room has to be there first: 1000 vertices
        // with position and normal take 24000 bytes.
        destination.EnsureSize(size_t(job.request.vertexCount) * OutputStride(job.request.channelMask));
        m_GL.BindTransformFeedbackBufferBase(0, destination.GetName());
        m_GL.UseProgram(program, false);
        job.pose->method->BindForDraw(job.entry.location);
        SetupInputs(job);
        // Drawn as points, each source vertex gives one captured vertex in the same order, which
        // keeps the mesh's index buffer valid for the result.
        m_GL.DrawArraysCapture(kPrimitivePoints, job.request.vertexCount);
        job.pose->method->AfterDraw();
        destination.RecordWrite();
    }
    m_Queue.clear();
    m_GL.glDisable(GL_RASTERIZER_DISCARD);
    // Unbinds the last job's buffers, so that later work does not find them still attached to
    // binding point 0.
    if (m_GL.Caps().hasUniformBuffers)
        m_GL.BindUniformBufferBase(0, 0);
    m_GL.BindTransformFeedbackBufferBase(0, 0);
}

// ---- The CPU road ----
void TransformFeedbackSkinningGLES::SkinOnCPU(const SkinRequestGLES& request,
                                              const TransformFeedbackSkinPoseBuffer& pose)
{
    const bool normals = request.channelMask & kSkinNormal;
    const bool tangents = request.channelMask & kSkinTangent;
    const size_t count = size_t(request.vertexCount);
    std::vector<uint8_t> source;
    std::vector<uint8_t> influences;
    // An empty pose or a failed read leaves the destination untouched.
    if (pose.poses.empty() || !ReadBack(*request.sourceVertices, count * request.sourceStride, source) ||
        !ReadBack(*request.influences, count * InfluenceSize(request.bonesPerVertex), influences))
        return;

    // The kernels read tightly packed position[, normal[, tangent]] vertices.
    const size_t packed = 12 + (normals ? 12 : 0) + (tangents ? 16 : 0);
    std::vector<uint8_t> input(count * packed);
    std::vector<uint8_t> skinned(count * packed);
    // Copying the smaller of the two sizes keeps each read inside its own source vertex; with a
    // shorter stride the rest of the packed vertex stays zero.
    for (size_t v = 0; v < count; ++v)
        std::memcpy(&input[v * packed], &source[v * request.sourceStride],
                    std::min<size_t>(packed, request.sourceStride));
    std::vector<Matrix4x4f> bones(pose.poses);
    // The record points into the local vectors, so they must not be resized or go out of scope
    // before DeformSkinnedMesh returns.
    SkinJobRecord record;
    record.bonesPerVertex = uint32_t(request.bonesPerVertex);
    record.boneInfluences = influences.data();
    record.boneCount = uint32_t(bones.size());
    record.inputVertices = input.data();
    record.output = skinned.data();
    record.inputStride = record.outputStride = int32_t(packed);
    record.normalOffset = 12;
    record.tangentOffset = normals ? 24 : 12;
    record.hasNormals = normals;
    record.hasTangents = tangents;
    record.vertexCount = request.vertexCount;
    record.boneMatrices = bones.data();
    record.freeWhenDone = 0;
    DeformSkinnedMesh(record);

    // Only the requested channels go to the destination, as the GPU writes them.
    const uint32_t outStride = OutputStride(request.channelMask);
    // The position comes first in each skinned vertex, so its 12 bytes are skipped when it was not
    // requested. Normal and tangent alone take 28 bytes from offset 12 of each 40-byte vertex.
    const size_t skip = (request.channelMask & kSkinPosition) ? 0 : 12;
    std::vector<uint8_t> output(count * outStride);
    for (size_t v = 0; v < count; ++v)
        std::memcpy(&output[v * outStride], &skinned[v * packed + skip], outStride);
    request.destination->EnsureSize(output.size());
    request.destination->Upload(0, output.size(), output.data());
}
