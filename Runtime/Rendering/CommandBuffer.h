#pragma once

#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>
#include <string>
#include <vector>

class RenderNodeQueue;
class RenderTexture;
class ShaderPropertySheet;
class SharedMaterialData;
struct ShaderPassContext;

// ---- Command buffers ---------------------------------------------------------------------------
// A recorded list of rendering commands that the render loops replay at fixed
// points of a camera's (or a light's) rendering: a preparation phase resolves
// objects, creates temporary textures and reserves render nodes, an execution
// phase issues the device work, and after the camera rendered the temporaries go
// back to the pool. Streams are written only by RenderingCommandBufferWriter in
// this process: one command carries a native callback, so a stream must never
// come from data.

enum CommandBufferCommand : uint32_t
{
    kCommandDrawRenderer = 0,
    kCommandDrawMesh = 1,
    kCommandDrawProcedural = 2,
    kCommandDrawProceduralIndirect = 3,
    kCommandSetRenderTarget = 4,
    kCommandSetRenderTargets = 5,
    kCommandBlit = 6,
    kCommandClearTarget = 7,
    kCommandGetTemporaryRT = 8,
    kCommandReleaseTemporaryRT = 9,
    kCommandSetGlobalFloat = 10,
    kCommandSetGlobalVector = 11,
    kCommandSetGlobalMatrix = 12,
    kCommandSetGlobalTexture = 13,
    kCommandSetGlobalFloatArray = 14,
    kCommandSetGlobalVectorArray = 15,
    kCommandSetGlobalMatrixArray = 16,
    kCommandSetShadowSamplingMode = 17,
    kCommandIssuePluginEvent = 18,
    kCommandCount = 19,
};

// A texture argument: a texture, a built-in target, or a temporary by name.
enum BuiltinRenderTextureType : uint32_t
{
    kBuiltinRTNone = 0,        // the texture, or the temporary of the name ID
    kBuiltinRTCurrentActive = 1,
    kBuiltinRTCameraTarget = 2, // the camera's target texture; none means the back buffer
    kBuiltinRTDepth = 3,        // the camera's depth texture of this frame
    kBuiltinRTDepthNormals = 4, // its depth-normals texture
    // The render loops' temporaries, numbered as the camera holder's slots.
    kBuiltinRTResolvedDepth = 5,
    kBuiltinRTPrepassNormalsSpec = 7,
    kBuiltinRTPrepassLight = 8,
    kBuiltinRTGBuffer0 = 10,
    kBuiltinRTGBuffer1 = 11,
    kBuiltinRTGBuffer2 = 12,
    kBuiltinRTGBuffer3 = 13,
    kBuiltinRTReflections = 14,
    kBuiltinRTMotionVectors = 15,
};
struct RenderTargetIdentifier
{
    int32_t textureInstanceID = 0;
    uint32_t builtinType = kBuiltinRTNone;
    int32_t nameID = -1;

    static RenderTargetIdentifier Texture(int32_t instanceID) { return {instanceID, kBuiltinRTNone, -1}; }
    static RenderTargetIdentifier Builtin(uint32_t type) { return {0, type, -1}; }
    static RenderTargetIdentifier Temporary(int32_t nameID) { return {0, kBuiltinRTNone, nameID}; }
};
static_assert(sizeof(RenderTargetIdentifier) == 12);

class RenderingCommandBuffer : public ThreadSharedObject
{
public:
    static constexpr int32_t kBuiltinSlotCount = 16;

    explicit RenderingCommandBuffer(const char* name = "");
    // Copies the commands, counts, flag, temporaries and name; no references.
    RenderingCommandBuffer(const RenderingCommandBuffer& other);
    ~RenderingCommandBuffer() override;

    // Resolves objects, creates temporaries and reserves (zeroed) nodes at the end
    // of the queue for the draw commands.
    void Prepare(ShaderPassContext& context, RenderNodeQueue& queue);
    void Execute(ShaderPassContext& context, RenderNodeQueue& queue);
    // Only temporary-texture bindings and global properties.
    void ExecuteGlobalsOnly(ShaderPassContext& context);
    // Gives the temporaries back to the pool and drops the material references.
    void ReleaseTemporaries();

    const std::string& GetName() const { return m_Name; }
    const dynamic_array<uint8_t>& GetStream() const { return m_Stream; }
    uint32_t GetDrawNodeCount() const { return m_DrawNodeCount; }
    size_t GetTemporaryCount() const { return m_Temporaries.size(); }
    // The first temporary of the name ID that exists; null when none.
    RenderTexture* FindTemporary(int32_t nameID) const;
    RenderTexture* GetBuiltin(uint32_t type) const { return type < uint32_t(kBuiltinSlotCount) ? m_Builtins[type] : nullptr; }

private:
    friend class RenderingCommandBufferWriter;
    struct Temporary
    {
        int32_t nameID;
        RenderTexture* texture;
    };
    friend struct CommandBufferWalk;

    dynamic_array<uint8_t> m_Stream{kMemRenderer};
    uint32_t m_DrawNodeCount = 0;
    uint8_t m_GlobalsFlag = 0;
    dynamic_array<Temporary> m_Temporaries{kMemRenderer};
    dynamic_array<SharedMaterialData*> m_MaterialReferences{kMemRenderer};
    RenderTexture* m_Builtins[kBuiltinSlotCount] = {};
    std::string m_Name;
};

// ---- The writer ------------------------------------------------------------------------------------
// Appends commands in the stream format the walk reads.
class RenderingCommandBufferWriter
{
public:
    explicit RenderingCommandBufferWriter(RenderingCommandBuffer& buffer) : m_Buffer(buffer) {}

    void DrawRenderer(int32_t rendererInstanceID, int32_t materialInstanceID, int16_t subMesh, int16_t pass);
    // Draws with properties of their own carry a copy of them (set on the device
    // after each pass, over the material's values).
    void DrawMesh(const Matrix4x4f& matrix, int32_t meshInstanceID, int32_t materialInstanceID, int16_t subMesh,
                  int16_t pass, const ShaderPropertySheet* properties = nullptr);
    void DrawProcedural(const Matrix4x4f& matrix, int32_t materialInstanceID, int32_t pass, uint32_t topology,
                        uint32_t vertexCount, uint32_t instanceCount, const ShaderPropertySheet* properties = nullptr);
    // The counts come from the buffer at the argument offset when the command runs.
    void DrawProceduralIndirect(const Matrix4x4f& matrix, int32_t materialInstanceID, int32_t pass, uint32_t topology,
                                uint32_t bufferHandle, uint32_t argumentOffset,
                                const ShaderPropertySheet* properties = nullptr);
    void SetRenderTarget(const RenderTargetIdentifier& target, int32_t mipLevel = 0, int32_t cubeFace = -1,
                         int32_t depthSlice = 0);
    // Up to 8 colour targets and one depth target, active together.
    void SetRenderTargets(const RenderTargetIdentifier* colors, int32_t colorCount, const RenderTargetIdentifier& depth);
    // Mode 1 reads a shadow map's raw depth (point filtered) until the execution ends.
    void SetShadowSamplingMode(const RenderTargetIdentifier& shadowMap, int32_t mode);
    // Calls a function of this process with the event ID on the device's thread.
    void IssuePluginEvent(void (*callback)(int32_t), uint32_t eventID);
    // A material instance ID of 0 copies; pass -1 draws every pass.
    void Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& destination,
              int32_t materialInstanceID = 0, int16_t pass = -1);
    void ClearTarget(bool clearDepth, bool clearColor, const ColorRGBAf& color, float depth = 1.0f);
    void GetTemporaryRT(int32_t nameID, int32_t width, int32_t height, int32_t depthBuffer = 0, int32_t filterMode = 1,
                        int32_t format = 0, int32_t readWrite = 0, int32_t antiAliasing = 1);
    void ReleaseTemporaryRT(int32_t nameID);
    void SetGlobalFloat(int32_t nameID, float value);
    void SetGlobalVector(int32_t nameID, const Vector4f& value);
    void SetGlobalMatrix(int32_t nameID, const Matrix4x4f& value);
    void SetGlobalTexture(int32_t nameID, const RenderTargetIdentifier& texture);
    void SetGlobalFloatArray(int32_t nameID, const float* values, uint32_t count);
    void SetGlobalVectorArray(int32_t nameID, const Vector4f* values, uint32_t count);
    void SetGlobalMatrixArray(int32_t nameID, const Matrix4x4f* values, uint32_t count);
    // A command header of any ID with a payload of zero bytes (for checking what
    // the walk does with commands it does not know).
    void WriteBareCommand(uint32_t commandID);

private:
    uint8_t* Begin(uint32_t commandID, size_t alignment, size_t payloadSize);
    void AppendDrawProperties(uint8_t* payload, size_t sizeOffset, const ShaderPropertySheet* properties);
    // A name ID and a value that follows it directly.
    template <class T> void WriteGlobal(uint32_t commandID, int32_t nameID, const T& value);
    void WriteGlobalArray(uint32_t commandID, int32_t nameID, const void* values, uint32_t count, size_t elementSize);
    RenderingCommandBuffer& m_Buffer;
};

// ---- Event lists ---------------------------------------------------------------------------------------
// A camera's 23 lists or a light's 4, each holding buffers in attachment order.
enum CameraEvent : int32_t
{
    kCameraEventBeforeDepthTexture = 0,
    kCameraEventAfterDepthTexture = 1,
    kCameraEventBeforeDepthNormalsTexture = 2,
    kCameraEventAfterDepthNormalsTexture = 3,
    kCameraEventBeforeGBuffer = 4,
    kCameraEventAfterGBuffer = 5,
    kCameraEventBeforeLighting = 6,
    kCameraEventAfterLighting = 7,
    kCameraEventBeforeFinalPass = 8,
    kCameraEventAfterFinalPass = 9,
    kCameraEventBeforeForwardOpaque = 10,
    kCameraEventAfterForwardOpaque = 11,
    kCameraEventBeforeImageEffectsOpaque = 12,
    kCameraEventAfterImageEffectsOpaque = 13,
    kCameraEventBeforeSkybox = 14,
    kCameraEventAfterSkybox = 15,
    kCameraEventBeforeForwardAlpha = 16,
    kCameraEventAfterForwardAlpha = 17,
    kCameraEventBeforeImageEffects = 18,
    kCameraEventAfterImageEffects = 19,
    kCameraEventAfterEverything = 20,
    kCameraEventBeforeReflections = 21,
    kCameraEventAfterReflections = 22,
    kCameraEventCount = 23,
};
enum LightEvent : int32_t
{
    kLightEventBeforeShadowMap = 0,
    kLightEventAfterShadowMap = 1,
    kLightEventBeforeScreenspaceMask = 2,
    kLightEventAfterScreenspaceMask = 3,
    kLightEventCount = 4,
};

class CommandBufferLists
{
public:
    explicit CommandBufferLists(int32_t eventCount);
    // A copy of every buffer (a light's shared data copies its lists).
    CommandBufferLists(const CommandBufferLists& other);
    ~CommandBufferLists() { ClearAll(); }
    CommandBufferLists& operator=(const CommandBufferLists&) = delete;

    // The list takes a reference.
    void Add(int32_t event, RenderingCommandBuffer& buffer);
    void Clear(int32_t event);
    void ClearAll();
    int32_t GetEventCount() const { return int32_t(m_Lists.size()); }
    size_t GetCount(int32_t event) const { return m_Lists[size_t(event)].size(); }
    bool IsEmpty(int32_t event) const { return m_Lists[size_t(event)].empty(); }

    void Prepare(int32_t event, ShaderPassContext& context, RenderNodeQueue& queue);
    void Execute(int32_t event, ShaderPassContext& context, RenderNodeQueue& queue);
    // Both phases with a queue of its own, as the loops run an event.
    void Run(int32_t event, ShaderPassContext& context);
    void ExecuteGlobalsOnly(int32_t event, ShaderPassContext& context);
    void ReleaseTemporaries();

private:
    std::vector<std::vector<RenderingCommandBuffer*>> m_Lists;
};

// A light's 4 lists (light events), made on first use.
class SharedLightData;
CommandBufferLists& GetOrCreateLightCommandBuffers(SharedLightData& light);
