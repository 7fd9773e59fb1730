#pragma once

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDeviceGLES/GlslProgramGLES.h"
#include "Runtime/GfxDeviceGLES/UniformUploadGLES.h"

#include <cstdint>
#include <string>
#include <vector>

class ComputeResourcesGLES;
class ConstantBufferCacheGLES;
class DeviceStateGLES;
class GfxDevice;
class GLApiTable;
struct GraphicsCaps;

// One shader sub-program as one linked GL program: the stages built from the
// GLSL text, the channel each vertex input reads, and the last values its plain
// uniforms received (so unchanged values cost no GL call).
class GlslGpuProgramGLES : public GpuProgram
{
public:
    // Builds and links the text, then reflects the program into parameters. An
    // empty text gives a supported program without a GL program.
    GlslGpuProgramGLES(GLApiTable& gl, DeviceStateGLES& state, const std::string& source,
                       GpuProgramParameters& parameters, GpuNameSet* names, const char* shaderName);
    ~GlslGpuProgramGLES() override;

    // The GLES program's own operation after IsSupported in its table: a linked
    // GLSL program has nothing to do in it, so it stays empty.
    virtual void Hook3() {}

    uint32_t GetProgramName() const { return m_Build.program == kInvalidProgramName ? 0 : m_Build.program; }
    const ChannelAssigns& GetChannels() const { return m_Channels; }
    bool HasStage(int32_t stage) const { return stage > 0 && stage < 6 && m_Build.stages[stage] != 0; }
    bool UsesTessellation() const { return HasStage(4) || HasStage(5); }
    int32_t GetGeometryInputTopology() const { return m_Build.geometryInputTopology; }
    int32_t GetPatchVertices() const { return m_Build.patchVertices; }

    UniformValueCacheGLES& ValueCache() { return m_ValueCache; }
    // The cache offset (in words) of each value: global values first, then the
    // constant buffers' in their order.
    const std::vector<int32_t>& ValueOffsets() const { return m_ValueOffsets; }

    // The device's transform generations (world, view, projection) this
    // program's built-in matrices were last uploaded for (0: never).
    uint32_t transformsSeen[3] = {0, 0, 0};

private:
    static constexpr uint32_t kInvalidProgramName = 0xFFFFFFFFu;

    void InitParameters(DeviceStateGLES& state, GpuProgramParameters& parameters, GpuNameSet* names);

    GLApiTable& m_GL;
    GlslProgramBuildGLES m_Build;
    ChannelAssigns m_Channels;
    UniformValueCacheGLES m_ValueCache{0};
    std::vector<int32_t> m_ValueOffsets;
};

// ---- Reflection and value upload ----

// The engine name of a legacy built-in matrix uniform, the name without the
// "hlslcc_zcmp" prefix, or null when the name stays as it is.
const char* LookupBuiltinUniformName(const char* name);

// Describes the program's uniforms, blocks, samplers, images, atomic counters
// and storage blocks in parameters. The program must be current.
void ReflectGlslProgram(GLApiTable& gl, uint32_t program, GpuProgramParameters& parameters, GpuNameSet* names);

// Where ApplyGlslProgramValues sends what it reads.
struct UniformUploadTargetGLES
{
    GLApiTable& gl;
    DeviceStateGLES& state;
    ConstantBufferCacheGLES& constantBuffers;
    GfxDevice& device;              // binds the textures
    ComputeResourcesGLES* compute;  // binds the compute buffers; null without compute
};

// Turns the value buffer written against the parameters into uniform calls,
// constant-buffer bytes and texture bindings; answers the position after the
// consumed data. A program without a GL program consumes nothing.
const uint8_t* ApplyGlslProgramValues(UniformUploadTargetGLES& target, GlslGpuProgramGLES& program,
                                      const GpuProgramParameters& parameters, const uint8_t* buffer);
