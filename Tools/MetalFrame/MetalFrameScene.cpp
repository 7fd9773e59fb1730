/*
 * Draws a small fixed scene of coloured quads and a blended text line through the Metal device,
 * either directly or behind a GfxDeviceClient, and returns the log of the Metal calls.
 * RunMetalFrames opens a session, which sets up the display, then the device, then the scene, and
 * tears them down after the last frame. The device reaches the display through shell functions
 * that go through the static s_Current, so one display at a time is in use. The scene's GPU
 * objects belong to the device and must be destroyed while it is alive.
 */
#include "Tools/MetalFrame/MetalFrameScene.h"

#include "External/Metal/MetalStandIn.h"
#include "Runtime/Core/Allocator/Memory.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/GfxDeviceMetal/MetalShellFunctions.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"
#include "Runtime/Graphics/GraphicsCaps.h"

#include <cstring>

namespace
{
// The Constants struct must agree with the parameters that Create declares: the matrix fills bytes
// 0 to 63 and _Tint follows at 64, 80 bytes in all. The UV is taken from the position, so the
// quad's corners at -0.2 and 0.2 sample from 0.4 to 0.6.
const char kProgramSource[] = R"(#include <metal_stdlib>
using namespace metal;
struct Constants { float4x4 glstate_matrix_mvp; float4 _Tint; };
struct VertexInput { float4 position [[attribute(0)]]; };
struct VertexOutput { float4 position [[position]]; float2 uv; };
vertex VertexOutput xlatMtlMain(VertexInput input [[stage_in]], constant Constants& constants [[buffer(0)]])
{
    VertexOutput output;
    output.position = constants.glstate_matrix_mvp * input.position;
    output.uv = input.position.xy * 0.5 + 0.5;
    return output;
}
)";

// Here _Tint is the whole constant buffer, 16 bytes at offset 0. The texture's alpha scales all
// four channels, so a white tint with alpha 0.5 gives 0.5 in each.
const char kFragmentSource[] = R"(#include <metal_stdlib>
using namespace metal;
struct Constants { float4 _Tint; };
struct VertexOutput { float4 position [[position]]; float2 uv; };
fragment half4 xlatMtlMain(VertexOutput input [[stage_in]], constant Constants& constants [[buffer(0)]],
                           texture2d<half> _MainTex [[texture(0)]], sampler sampler_MainTex [[sampler(0)]])
{
    return half4(constants._Tint) * _MainTex.sample(sampler_MainTex, input.uv).a;
}
)";

// The scene picks this ID itself. The upload, the text material's value stream and the deletion
// must all use the same one.
constexpr TextureID kGlyphAtlas{700};
constexpr int32_t kAtlasSize = 8;

// Copies the bytes as they lie in memory, so values enter the stream in the machine's byte order
// and without padding between calls.
void Append(std::vector<uint8_t>& bytes, const void* data, size_t size)
{
    const auto* from = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), from, from + size);
}

// A value stream: the (empty) plain list, the constant buffer's list with the
// tint at its offset, then the textures and the end.
std::vector<uint8_t> ValueStream(int32_t tintOffset, const float tint[4], bool texture)
{
    std::vector<uint8_t> bytes;
    const uint32_t listEnd = GpuProgramParameters::kListEnd;
    // The low half of the key is the byte offset, so it must stay below 65536 or it would spill
    // into the upper half. An offset of 64 gives 0x10040.
    const uint32_t key = (1u << 16) | uint32_t(tintOffset);
    Append(bytes, &listEnd, 4);
    Append(bytes, &key, 4);
    Append(bytes, tint, 16);
    Append(bytes, &listEnd, 4);
    // The count is written even when it is 0. Without a texture the stream is 4 + 4 + 16 + 4 + 4 +
    // 4 = 36 bytes; with one, the binding is added before the end mark.
    const uint32_t textureCount = texture ? 1 : 0;
    Append(bytes, &textureCount, 4);
    if (texture)
    {
        const TextureBinding binding{0, 0, kGlyphAtlas};
        Append(bytes, &binding, sizeof(binding));
    }
    const uint32_t end = GpuProgramParameters::kStreamEnd;
    Append(bytes, &end, 4);
    return bytes;
}
} // namespace

struct MetalFrameScene::Material
{
    // Slot 1 holds the vertex program and slot 2 the fragment program; the others stay null. The
    // two arrays below use 0 for vertex and 1 for fragment, a shift that Bind makes up for. The
    // pointers are owned but plain, so it is MetalFrameScene::Destroy that frees them, not this
    // struct's destructor.
    GpuProgram* programs[6] = {};
    GpuProgramParameters parameters[2];
    std::vector<uint8_t> values[2];
    bool text = false;
};

// Defaulted here and not in the class because Material is complete only in this file, and deleting
// one through unique_ptr needs the complete type.
MetalFrameScene::MetalFrameScene() = default;
MetalFrameScene::~MetalFrameScene() = default;

bool MetalFrameScene::Create(GfxDevice& device)
{
    // Material 0 is red and 1 is blue for the quads; 2 is white and serves the text.
    const float tints[3][4] = {{1, 0, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
    for (int m = 0; m < 3; ++m)
    {
        auto material = std::make_unique<Material>();
        material->text = m == 2;
        GpuProgramParameters& vertex = material->parameters[0];
        GpuProgramParameters& fragment = material->parameters[1];
        vertex.AddConstantBuffer("Constants", 0, 80);
        vertex.AddMatrixParam("glstate_matrix_mvp", 0, 0, 0, 4, 4, 0, nullptr);
        vertex.FinishParameters();
        fragment.AddConstantBuffer("Constants", 0, 16);
        fragment.AddVectorParam("_Tint", 0, 0, 0, 4, 0, nullptr);
        // Only the text material declares the texture, in step with ValueStream, which adds the
        // binding under the same condition.
        if (material->text)
            fragment.AddTextureParam("_MainTex", 0, 0, 2, nullptr);
        fragment.FinishParameters();
        CreateGpuProgramOutput output;
        material->programs[1] = device.CreateGpuProgram(kGpuProgramMetalVS, GpuProgramSource{kProgramSource}, output);
        material->programs[2] = device.CreateGpuProgram(kGpuProgramMetalFS, GpuProgramSource{kFragmentSource}, output);
        if (material->programs[1] == nullptr || material->programs[2] == nullptr)
            return false;
        device.SetGpuProgramName(material->programs[2], material->text ? "Scene/Text" : "Scene/Quad");
        const float none[4] = {};
        // The vertex stream sets its unused _Tint, at offset 64 behind the matrix, to zeros. The
        // colour that shows comes from the fragment stream at offset 0.
        material->values[0] = ValueStream(64, none, false);
        material->values[1] = ValueStream(0, tints[m], material->text);
        m_Materials.push_back(std::move(material));
    }
    // A quad of four vertices, two triangles.
    const float positions[] = {-0.2f, -0.2f, 0, 1, -0.2f, 0.2f, 0, 1, 0.2f, 0.2f, 0, 1, 0.2f, -0.2f, 0, 1};
    // Both triangles share the edge from vertex 0 to vertex 2. DrawFrame's range relies on these
    // six indices and four vertices.
    const uint16_t order[] = {0, 1, 2, 2, 3, 0};
    m_Vertices = device.CreateVertexBuffer();
    device.UpdateBuffer(m_Vertices, 0, 0, sizeof(positions), positions, 0);
    m_Indices = device.CreateIndexBuffer();
    device.UpdateBuffer(m_Indices, 0, 0, sizeof(order), order, 0);
    VertexChannelsLayout layout{};
    // One channel of four floats at offset 0, so a vertex takes 16 bytes, the stride that
    // DrawFrame passes with the stream.
    layout.channels[kShaderChannelVertex] = VertexChannelInfo{0, 0, kChannelFormatFloat, 4};
    m_Declaration = device.GetVertexDeclaration(layout);
    // The glyph atlas: one bright diagonal.
    uint8_t atlas[kAtlasSize * kAtlasSize] = {};
    // The diagonal element of row i is at i * 8 + i: bytes 0, 9, 18 and so on up to 63, the last
    // of the 64.
    for (int i = 0; i < kAtlasSize; ++i)
        atlas[i * kAtlasSize + i] = 255;
    device.UploadTexture2D(kGlyphAtlas, 2, atlas, sizeof(atlas), kAtlasSize, kAtlasSize, 1, 1, 0, 0, 0);
    device.SetTextureParams(kGlyphAtlas, 2, 1, 1, 0, false, 0, 0.0f, 0);
    DeviceBlendState alpha;
    alpha.srcBlend = 5;
    alpha.dstBlend = 10;
    m_Opaque = device.CreateBlendState(DeviceBlendState());
    m_Alpha = device.CreateBlendState(alpha);
    m_Depth = device.CreateDepthState(DeviceDepthState());
    DeviceRasterState raster;
    raster.cullMode = 0;
    m_Raster = device.CreateRasterState(raster);
    return true;
}

void MetalFrameScene::Bind(GfxDevice& device, const Material& material)
{
    // Moves the material's two entries to slots 1 and 2 to match its programs array; the slots not
    // listed are null or zero.
    const GpuProgramParameters* parameters[6] = {nullptr, &material.parameters[0], &material.parameters[1]};
    const uint8_t* values[6] = {nullptr, material.values[0].data(), material.values[1].data()};
    const uint32_t sizes[6] = {0, uint32_t(material.values[0].size()), uint32_t(material.values[1].size())};
    // Only the client's call takes the stream sizes as well. Any device that is not a client must
    // be a GfxThreadableDevice, because the static_cast below does not check it.
    if (auto* client = dynamic_cast<GfxDeviceClient*>(&device))
        client->SetResolvedShaders(material.programs, parameters, values, sizes);
    else
        static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(material.programs, parameters, values);
}

void MetalFrameScene::DrawFrame(GfxDevice& device, int32_t frame, int32_t quadDraws)
{
    device.BeginFrame();
    RenderTargetSetup setup;
    setup.color[0] = device.GetBackBufferColorSurface();
    setup.depth = device.GetBackBufferDepthSurface();
    setup.colorCount = 1;
    device.SetRenderTargets(setup);
    const float background[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    device.Clear(3, background, 1.0f, 0);
    device.SetViewMatrix(Matrix4x4f());
    device.SetProjectionMatrix(Matrix4x4f());
    device.SetDepthState(m_Depth);
    device.SetRasterState(m_Raster);
    const VertexStreamSource stream{m_Vertices, 16};
    const DrawBuffersRange range{kPrimitiveTriangles, 0, 6, 0, 0, 4, 0};
    ChannelAssigns channels;
    channels.targetMask = 1;
    channels.channels[0] = kShaderChannelVertex;
    device.SetBlendState(m_Opaque);
    for (int32_t draw = 0; draw < quadDraws; ++draw)
    {
        Matrix4x4f world;
        // Sixteen columns 0.1 apart and twenty rows 0.05 apart, with the frame number moving all
        // quads one column on. In frame 0, draw 17 is at x = -0.8 + 0.1 * 1 = -0.7 and y = 0.5 -
        // 0.05 * 17 = -0.35. In frame 15, draw 1 wraps back to column 0. Within a frame the
        // positions repeat after 80 draws.
        world.SetTranslate(Vector3f{-0.8f + 0.1f * float((draw + frame) % 16), 0.5f - 0.05f * float(draw % 20), 0});
        device.SetWorldMatrix(world);
        // Even draws are red and odd ones blue, so the programs and values change with each draw.
        Bind(device, *m_Materials[size_t(draw & 1)]);
        device.DrawBuffers(m_Indices, &stream, 1, &range, 1, m_Declaration, channels);
    }
    // The text line: glyph quads blended over the scene.
    device.SetBlendState(m_Alpha);
    for (int32_t glyph = 0; glyph < 4; ++glyph)
    {
        Matrix4x4f world;
        // Glyphs stand 0.3 apart but are 0.4 wide, so neighbours overlap by 0.1 and blend with
        // each other too.
        world.SetTranslate(Vector3f{-0.6f + 0.3f * float(glyph), -0.7f, 0});
        device.SetWorldMatrix(world);
        Bind(device, *m_Materials[2]);
        device.DrawBuffers(m_Indices, &stream, 1, &range, 1, m_Declaration, channels);
    }
    device.EndFrame();
    device.PresentFrame();
}

void MetalFrameScene::Destroy(GfxDevice& device)
{
    device.DeleteBuffer(m_Vertices);
    device.DeleteBuffer(m_Indices);
    device.DeleteTexture(kGlyphAtlas);
    // Programs are deleted directly and not through the device, so rendering has to finish first;
    // otherwise draws still under way could use a freed program.
    device.FinishRendering();
    for (auto& material : m_Materials)
        for (GpuProgram*& program : material->programs)
        {
            delete program;
            program = nullptr;
        }
    m_Materials.clear();
}

const char* MetalFrameModeName(MetalFrameMode mode)
{
    switch (mode)
    {
    case MetalFrameMode::Direct:
        return "direct";
    case MetalFrameMode::SingleThreaded:
        return "-force-gfx-st";
    // Reached by MultiThreaded, and it also gives the function a result for every other value.
    default:
        return "-force-gfx-mt";
    }
}

namespace
{
// The factory registered by the session. It yields null for any renderer but Metal and ignores its
// second argument.
GfxDevice* MakeMetalDevice(int32_t renderer, uint32_t)
{
    return renderer == kGfxRendererMetal ? CreateGfxDeviceMetal() : nullptr;
}

void DeleteDevice(GfxDevice* device)
{
    if (auto* client = dynamic_cast<GfxDeviceClient*>(device))
        DeleteWithLabel(client, kMemGfxDevice);
    else
    {
        // In direct mode the session registered this device as the real one, so the registration
        // is cleared before the deletion and does not dangle. A client was never registered by the
        // session.
        SetRealGfxDevice(nullptr);
        DeleteWithLabel(device, kMemGfxDevice);
    }
}
} // namespace

// ---- The display ----
MetalFrameDisplay* MetalFrameDisplay::s_Current = nullptr;

MetalFrameDisplay::MetalFrameDisplay(uint32_t width, uint32_t height)
    : m_Device(metal::MetalRef<metal::Device>::Adopt(new metal::Device())),
      m_Layer(metal::MetalRef<metal::MetalLayer>::Adopt(new metal::MetalLayer(width, height)))
{
    m_Queue = metal::MetalRef<metal::CommandQueue>::Adopt(m_Device->NewCommandQueue());
    auto color = std::make_unique<MetalRenderSurface>();
    auto depth = std::make_unique<MetalRenderSurface>();
    // Both surfaces are back buffers of the same size. Only depth gets a texture here; the colour
    // surface has none until StartFrame gives it the drawable's.
    for (MetalRenderSurface* surface : {color.get(), depth.get()})
    {
        surface->width = int32_t(width);
        surface->height = int32_t(height);
        surface->depth = 1;
        surface->dimension = 2;
        surface->isBackBuffer = 1;
    }
    color->isColor = 1;
    metal::TextureDescriptor descriptor;
    descriptor.pixelFormat = metal::PixelFormat::Depth32Float;
    descriptor.width = width;
    descriptor.height = height;
    depth->texture = metal::MetalRef<metal::Texture>::Adopt(m_Device->NewTextureWithDescriptor(descriptor));
    m_Color = std::move(color);
    m_Depth = std::move(depth);
    // Set before the shell functions are handed over, because they read s_Current without a null
    // check. A display made later takes over from this one.
    s_Current = this;
    MetalShellFunctions shell;
    shell.device = [] { return s_Current->m_Device.Get(); };
    shell.mainCommandQueue = [] { return s_Current->m_Queue.Get(); };
    shell.mainColorBuffer = [] { return s_Current->m_Color.get(); };
    shell.mainDepthBuffer = [] { return s_Current->m_Depth.get(); };
    shell.startFrameRendering = &StartFrame;
    shell.endFrameRendering = &EndFrame;
    shell.present = &Present;
    SetMetalShellFunctions(shell);
}

MetalFrameDisplay::~MetalFrameDisplay()
{
    // A display that a newer one has replaced must leave the newer one's shell functions in place,
    // so only the current display unregisters.
    if (s_Current == this)
    {
        SetMetalShellFunctions({});
        s_Current = nullptr;
    }
}

void MetalFrameDisplay::StartFrame()
{
    MetalFrameDisplay& display = *s_Current;
    // Each frame draws into a new drawable, so the colour surface's texture is replaced every
    // time. Without a drawable the surface gets an empty texture.
    display.m_Drawable = metal::MetalRef<metal::Drawable>::Adopt(display.m_Layer->NextDrawable());
    static_cast<MetalRenderSurface&>(*display.m_Color).texture =
        display.m_Drawable ? display.m_Drawable->texture : metal::MetalRef<metal::Texture>();
}

void MetalFrameDisplay::EndFrame()
{
    // Present can show a drawable only while it is held, so it has to run before this. The colour
    // surface keeps its texture until the next StartFrame.
    s_Current->m_Drawable = {};
}

void MetalFrameDisplay::Present()
{
    MetalFrameDisplay& display = *s_Current;
    // Counts calls, including those where no drawable or command buffer is there to present with.
    ++display.m_Presents;
    if (display.m_Drawable)
        if (metal::CommandBuffer* commandBuffer = MetalCurrentCommandBuffer())
            commandBuffer->PresentDrawable(display.m_Drawable.Get());
}

// ---- The session ----
MetalFrameSession::MetalFrameSession(MetalFrameMode mode) : m_Display(std::make_unique<MetalFrameDisplay>(320, 240))
{
    // The display already exists at this point, so the shell functions are in place before a
    // device is created, and the factory is set before either branch below asks for one.
    SetRealGfxDeviceFactory(&MakeMetalDevice);
    if (mode == MetalFrameMode::Direct)
    {
        m_Device = CreateRealGfxDevice(kGfxRendererMetal, 0);
        SetRealGfxDevice(m_Device);
    }
    else
        m_Device = GfxDeviceClient::Create(kGfxRendererMetal, mode == MetalFrameMode::MultiThreaded);
    // The scene is created only when there is a device; if either fails, the session is not ready.
    m_Ready = m_Device != nullptr && m_Scene.Create(*m_Device);
}

MetalFrameSession::~MetalFrameSession()
{
    if (m_Device != nullptr)
    {
        // The scene needs a live device to release its objects, so it goes first. The display is a
        // member and is destroyed after this body, which keeps the shell functions valid while the
        // device shuts down.
        m_Scene.Destroy(*m_Device);
        DeleteDevice(m_Device);
    }
    metal::DrainGpu();
    SetRealGfxDeviceFactory(nullptr);
}

std::vector<std::string> RunMetalFrames(MetalFrameMode mode, int32_t frames, int32_t quadDraws, bool log)
{
    // Discards what an earlier run left in the log. With the serials restarted as well, logs of
    // separate runs can be compared.
    metal::TakeLog();
    metal::ResetSerials();
    metal::SetLogEnabled(log);
    // Whether the GPU has finished a frame decides when buffers are renewed: a
    // logged run's GPU finishes only the frames the device waits for, so that
    // its log does not depend on timing.
    if (log)
        metal::SetCompletionDelay(60000);
    {
        // The inner block ends the session while the log and the completion delay are still in
        // force, so the returned log includes the teardown. Without a device no frame is drawn,
        // and with frames at 0 only setup and teardown run.
        MetalFrameSession session(mode);
        for (int32_t frame = 0; session.GetDevice() != nullptr && frame < frames; ++frame)
            session.DrawFrame(frame, quadDraws);
    }
    metal::SetLogEnabled(false);
    // Undoes the delay for whatever uses Metal next; after a run without a log it changes nothing
    // that this function had set.
    metal::SetCompletionDelay(0);
    return metal::TakeLog();
}
