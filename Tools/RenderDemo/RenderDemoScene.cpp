/*
 * Builds a small lit scene in code, renders it through the engine's cameras and reads the results
 * back as RGB and PNG pictures. Build creates shaders, managers, camera, targets, meshes, lights
 * and command buffers; one Objects record holds what the scene owns and sets the order of
 * destruction. A render turns the stored draw list into requests, runs the cameras and clears the
 * requests, and reading back happens inside the same device frame. The engine must be prepared and
 * its graphics started before a scene is built. Cubemap filtering and picture comparison use the
 * same picture type.
 */
#include "Tools/RenderDemo/RenderDemoScene.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/QualitySettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Meshes/GenericDynamicVBO.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Player/EngineClassList.h"
#include "Runtime/Rendering/CommandBuffer.h"
#include "Runtime/Rendering/CubemapFilter.h"
#include "Runtime/Rendering/ImageFilters.h"
#include "Runtime/Rendering/LensFlares.h"
#include "Runtime/Camera/HaloAndFlareRecords.h"
#include "Runtime/Rendering/MeshDrawing.h"
#include "Runtime/Rendering/RenderLoop.h"
#include "Runtime/Rendering/Shadows/ShadowMapJob.h"
#include "Runtime/Settings/GameObjectUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/ScriptMapper.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Settings/BuiltinResourceManager.h"
#include "Tools/SampleData/BuiltinRenderMeshes.h"
#include "Tools/SampleData/BuiltinRenderShaders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>

// ---- Engine set-up -----------------------------------------------------------------------------

namespace render_demo
{
// A demo frame ends as a player-loop frame does: the device's frame and its
// present, which lets the buffer pool count the frame's buffers as in flight and
// take back those of frames the GPU has finished, then the frame's dynamic
// geometry, whose chunks the next frame numbers from 0 again in the same pool
// buffers. Without them steady frames would keep adding buffers and records.
void EndFrame(GfxDevice& device)
{
    device.EndFrame();
    device.PresentFrame();
    const uint32_t geometryFrame = DynamicVBO::GetFrameCounter();
    DynamicVBO::BeginFrame();
    device.ResetDynamicVBOFrame(geometryFrame);
}

// The demo's own shaders: a flat colour for the command buffer's cube, the
// command buffer's corner copy (the blit quad squeezed into the upper-right
// quarter), and the depth view (the depth texture as grey).
const char kFlatColorShader[] = R"shader(Shader "Demo/Flat Colour" {
Properties { _Color ("Colour", Color) = (1, 1, 1, 1) }
SubShader { Pass { Cull Back
  Program "vp" { SubProgram "gles3 " { Bind "vertex" Vertex "#version 300 es
uniform highp mat4 glstate_matrix_mvp;
uniform lowp vec4 _Color;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
out lowp vec4 fragmentColor;
void main() { fragmentColor = _Color; }
#endif
" } }
  Program "fp" { SubProgram "gles3 " { "" } }
} }
Fallback Off
}
)shader";

const char kCornerCopyShader[] = R"shader(Shader "Demo/Corner Copy" {
Properties { _MainTex ("Texture", 2D) = "white" {} }
SubShader { Pass { ZTest Always ZWrite Off Cull Off
  Program "vp" { SubProgram "gles3 " { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "#version 300 es
uniform highp mat4 glstate_matrix_mvp;
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 uv;
void main() {
  vec4 p = glstate_matrix_mvp * _glesVertex;
  gl_Position = vec4(p.xy * 0.5 + 0.5 * p.w, p.zw);
  uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
in highp vec2 uv;
out lowp vec4 fragmentColor;
void main() { fragmentColor = texture(_MainTex, uv); }
#endif
" } }
  Program "fp" { SubProgram "gles3 " { "" } }
} }
Fallback Off
}
)shader";

// Glass drawn after the opaque objects: a grab pass copies the frame drawn so
// far, and the pass after it shows the copy behind each pixel inverted.
const char kGrabInvertShader[] = R"shader(Shader "Demo/Grab Invert" {
SubShader { Tags { "Queue"="Transparent" }
  GrabPass { }
  Pass { ZWrite Off Cull Back
  Program "vp" { SubProgram "gles3 " { Bind "vertex" Vertex "#version 300 es
uniform highp mat4 glstate_matrix_mvp;
#ifdef VERTEX
in highp vec4 _glesVertex;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform highp sampler2D _GrabTexture;
uniform highp vec4 _GrabTexture_TexelSize;
out lowp vec4 fragmentColor;
void main() {
  highp vec4 behind = texture(_GrabTexture, gl_FragCoord.xy * _GrabTexture_TexelSize.xy);
  fragmentColor = vec4(1.0 - behind.rgb, 1.0);
}
#endif
" } }
  Program "fp" { SubProgram "gles3 " { "" } }
} }
Fallback Off
}
)shader";

// A texture seen through a colour expression of its sample "texel" at "uv".
std::string TextureViewShader(const char* name, const char* uniforms, const char* color)
{
    // Joins a whole shader from three pieces. The uniforms stand outside the stage blocks, so both
    // stages see them; the colour is pasted after "fragmentColor =" and must be one vec4
    // expression. The pieces are not checked here, so a mistake in one shows only when the shader
    // is compiled.
    return std::string("Shader \"") + name + R"shader(" {
Properties { _MainTex ("Texture", 2D) = "white" {} }
SubShader { Pass { ZTest Always ZWrite Off Cull Off
  Program "vp" { SubProgram "gles3 " { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "#version 300 es
uniform highp mat4 glstate_matrix_mvp;
)shader" + uniforms + R"shader(
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
out highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform highp sampler2D _MainTex;
in highp vec2 uv;
out lowp vec4 fragmentColor;
void main() {
  highp vec4 texel = texture(_MainTex, uv);
  fragmentColor = )shader" + color + R"shader(;
}
#endif
" } }
  Program "fp" { SubProgram "gles3 " { "" } }
} }
Fallback Off
}
)shader";
}

// The depth texture as grey, near light and far dark.
std::string DepthViewShaderText()
{
    // The inner quotient is the linear depth, from near 0 to 1 at the far plane. Its square root
    // spreads the near range over more greys: depth 0.04 gives 1 - 0.2 = 0.8, while the far plane
    // gives black.
    return TextureViewShader("Demo/Depth View", "uniform highp vec4 _ZBufferParams;",
                             "vec4(vec3(1.0 - sqrt(1.0 / (_ZBufferParams.x * texel.r + _ZBufferParams.y))), 1.0)");
}

// The motion texture as colours: 0.5 + 8 x the motion in red and green.
std::string MotionViewShaderText()
{
    // No motion reads as 0.5. A motion of 0.0625 already reaches 1.0 and -0.0625 reaches 0.0;
    // larger ones are clamped.
    return TextureViewShader("Demo/Motion View", "", "vec4(clamp(0.5 + 8.0 * texel.rg, 0.0, 1.0), 0.5, 1.0)");
}

// Makes an engine object of the given class with its defaults set. The cast is unchecked, so the
// class ID must be that of T. The object is not awakened here and has no owner yet: callers keep
// it, install it as a manager or return it.
template <class T> T* Make(int32_t classID)
{
    auto* object = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
    object->ResetToDefaults();
    return object;
}

// Does not report a shader that failed to compile; where that matters the caller asks
// GetRuntimeShader, as Build and UseShader do.
Shader* MakeShader(const std::string& text)
{
    auto* shader = Make<Shader>(ClassID::Shader);
    shader->SetScriptTextDefault(text.c_str());
    return shader;
}

// Five quality values the demo fixes; the rest are the level's defaults.
void InstallQuality(int32_t cascades, int32_t projection)
{
    // An existing manager is changed in place, so the settings outlive the scene and the next
    // Build in the process writes its own over them.
    auto* quality = GetQualitySettings();
    if (quality == nullptr)
    {
        quality = Make<QualitySettings>(ClassID::QualitySettings);
        SetManagerBySlot(kQualitySettingsSlot, quality);
    }
    // Only the current level is written. Shadows end at distance 40 although the camera sees to
    // 60.
    QualitySetting& level = quality->m_QualitySettings[size_t(quality->m_CurrentQuality)];
    level.shadows = 2;
    level.shadowResolution = 2;
    level.shadowProjection = projection;
    level.shadowCascades = cascades;
    level.shadowDistance = 40.0f;
    // Every light of the demo's scenes is a pixel light, as in the deferred paths.
    level.pixelLightCount = 8;
    level.antiAliasing = 0;
}

// Borrowed pointers to the shaders the graphics settings name. Build fills the struct by position,
// so a new field has to be added in the same place there.
struct DemoShaders
{
    Shader* screenSpaceShadows;
    Shader* depthNormals;
    Shader* halo;
    Shader* flare;
    Shader* deferred;
    Shader* reflections;
    Shader* legacy;
    Shader* motion;
};

void InstallGraphicsSettings(const DemoShaders& shaders)
{
    auto* settings = GetGraphicsSettings();
    if (settings == nullptr)
    {
        settings = Make<GraphicsSettings>(ClassID::GraphicsSettings);
        SetManagerBySlot(kGraphicsSettingsSlot, settings);
    }
    // The settings are given instance IDs and not pointers, so the scene has to keep these shaders
    // alive for as long as it renders.
    settings->m_ScreenSpaceShadows.m_Shader.instanceID = shaders.screenSpaceShadows->GetInstanceID();
    settings->m_DepthNormals.m_Shader.instanceID = shaders.depthNormals->GetInstanceID();
    settings->m_LightHalo.m_Shader.instanceID = shaders.halo->GetInstanceID();
    settings->m_LensFlare.m_Shader.instanceID = shaders.flare->GetInstanceID();
    settings->m_Deferred.m_Shader.instanceID = shaders.deferred->GetInstanceID();
    settings->m_DeferredReflections.m_Shader.instanceID = shaders.reflections->GetInstanceID();
    settings->m_LegacyDeferred.m_Shader.instanceID = shaders.legacy->GetInstanceID();
    settings->m_MotionVectors.m_Shader.instanceID = shaders.motion->GetInstanceID();
    // Set on all three tiers, so cascades do not depend on which tier is in use.
    for (PlatformShaderSettings* tier :
         {&settings->m_ShaderSettings_Tier1, &settings->m_ShaderSettings_Tier2, &settings->m_ShaderSettings_Tier3})
        tier->useCascadedShadowMaps = true;
}

void InstallRenderSettings()
{
    auto* settings = GetRenderSettings();
    if (settings == nullptr)
    {
        settings = Make<RenderSettings>(ClassID::RenderSettings);
        SetManagerBySlot(kRenderSettingsSlot, settings);
    }
    settings->m_AmbientMode = kAmbientTrilight;
    settings->m_AmbientSkyColor = ColorRGBAf{0.30f, 0.33f, 0.40f, 1.0f};
    settings->m_AmbientEquatorColor = ColorRGBAf{0.22f, 0.21f, 0.20f, 1.0f};
    settings->m_AmbientGroundColor = ColorRGBAf{0.12f, 0.11f, 0.10f, 1.0f};
    // The probe follows from the colours above, so it has to be updated after them.
    settings->UpdateAmbientProbe();
}

// ---- Meshes ----------------------------------------------------------------------------------------

Mesh* FinishMesh(Mesh* mesh, const std::vector<Vector3f>& positions, const std::vector<Vector3f>& normals,
                 const std::vector<uint16_t>& indices)
{
    // All texture coordinates are zero, which still gives the mesh a first UV channel. Normals and
    // coordinates are given per vertex, so the positions go in first. Indices are 16 bit, which
    // limits a mesh to 65536 vertices; the largest made here, the sphere, has 425.
    std::vector<float> uv(positions.size() * 2, 0.0f);
    mesh->SetVertices(positions.data(), positions.size());
    mesh->SetNormals(normals.data(), normals.size());
    mesh->SetUV(0, uv.data(), 2, positions.size());
    mesh->SetSubMeshCount(1, false);
    mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kMeshTopologyTriangles, Mesh::kIndicesAre16Bit);
    mesh->RecalculateBounds();
    return mesh;
}

// A unit cube centred on the origin, four vertices per face.
Mesh* MakeCube()
{
    auto* mesh = Make<Mesh>(ClassID::Mesh);
    mesh->SetName("Cube");
    std::vector<Vector3f> positions, normals;
    std::vector<uint16_t> indices;
    const Vector3f axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int32_t axis = 0; axis < 3; ++axis)
        for (float sign : {1.0f, -1.0f})
        {
            // Both signs give v along the positive third axis, because the sign enters the cross
            // product twice. For axis 0 and sign -1, n is (-1, 0, 0), u is (0, -1, 0) and v is (0,
            // 0, 1). This keeps the winding seen from outside the same on opposite faces, which
            // back-face culling needs. Faces do not share vertices, as each has its own normal: 24
            // vertices and 36 indices.
            const Vector3f n = axes[axis] * sign;
            const Vector3f u = axes[(axis + 1) % 3] * sign;
            const Vector3f v = Cross(n, u);
            const auto base = uint16_t(positions.size());
            for (const auto& [a, b] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}})
            {
                positions.push_back((n + u * a + v * b) * 0.5f);
                normals.push_back(n);
            }
            for (uint16_t i : {0, 1, 2, 2, 3, 0})
                indices.push_back(uint16_t(base + i));
        }
    return FinishMesh(mesh, positions, normals, indices);
}

// A sphere of radius 0.5 from latitude rings.
Mesh* MakeSphere()
{
    auto* mesh = Make<Mesh>(ClassID::Mesh);
    mesh->SetName("Sphere");
    constexpr int32_t kRings = 16, kSegments = 24;
    std::vector<Vector3f> positions, normals;
    std::vector<uint16_t> indices;
    // Both loops include their last value, so the seam column is stored twice and each pole 25
    // times: 17 x 25 = 425 vertices. The unit normal is also the direction from the centre, and
    // half of it is the position.
    for (int32_t r = 0; r <= kRings; ++r)
    {
        const float theta = std::numbers::pi_v<float> * float(r) / kRings;
        for (int32_t s = 0; s <= kSegments; ++s)
        {
            const float phi = 2.0f * std::numbers::pi_v<float> * float(s) / kSegments;
            const Vector3f n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            positions.push_back(n * 0.5f);
            normals.push_back(n);
        }
    }
    for (int32_t r = 0; r < kRings; ++r)
        for (int32_t s = 0; s < kSegments; ++s)
        {
            // One ring holds kSegments + 1 = 25 vertices, so b lies straight below a: ring 1,
            // segment 2 gives 27 and 52. The index order makes the triangles face outwards, like
            // the cube's; at the poles one of the two triangles collapses to a line.
            const auto a = uint16_t(r * (kSegments + 1) + s), b = uint16_t(a + kSegments + 1);
            for (uint16_t i : {a, uint16_t(a + 1), b, b, uint16_t(a + 1), uint16_t(b + 1)})
                indices.push_back(i);
        }
    return FinishMesh(mesh, positions, normals, indices);
}

// The ground: a plane of 24 x 24 facing up, in 8 x 8 quads.
Mesh* MakePlane()
{
    auto* mesh = Make<Mesh>(ClassID::Mesh);
    mesh->SetName("Ground");
    constexpr int32_t kCells = 8;
    constexpr float kSize = 24.0f;
    std::vector<Vector3f> positions, normals;
    std::vector<uint16_t> indices;
    for (int32_t z = 0; z <= kCells; ++z)
        for (int32_t x = 0; x <= kCells; ++x)
        {
            positions.push_back(Vector3f{(float(x) / kCells - 0.5f) * kSize, 0.0f, (float(z) / kCells - 0.5f) * kSize});
            normals.push_back(Vector3f{0.0f, 1.0f, 0.0f});
        }
    for (int32_t z = 0; z < kCells; ++z)
        for (int32_t x = 0; x < kCells; ++x)
        {
            // Nine vertices a row: cell x 2, z 1 gives a = 11 and b = 20. The index order differs
            // from the sphere's because the rows here advance along z and the triangles have to
            // face up.
            const auto a = uint16_t(z * (kCells + 1) + x), b = uint16_t(a + kCells + 1);
            for (uint16_t i : {a, b, uint16_t(a + 1), uint16_t(a + 1), b, uint16_t(b + 1)})
                indices.push_back(i);
        }
    return FinishMesh(mesh, positions, normals, indices);
}

const char* TypeName(int32_t type)
{
    switch (type)
    {
    case kLightSpot:
        return "spot";
    case kLightDirectional:
        return "directional";
    default:
        return "point";
    }
}

// The rotation that looks along the direction with y up. Where LookRotation cannot give one, a
// default quaternion is used.
Quaternionf Facing(const Vector3f& direction)
{
    Quaternionf q;
    if (!LookRotation(Normalize(direction), Vector3f{0.0f, 1.0f, 0.0f}, q))
        q = Quaternionf{};
    return q;
}
} // namespace render_demo

void PrepareRenderDemoEngine()
{
    // Halos build their vertices in the device's dynamic buffer, as the player's do.
    SetDynamicVBOFactory(&CreateGenericDynamicVBO);
    RegisterAllClasses();
    RunClassRegistrations();
    CreateMessageDispatchTable();
    InitializeManagerContextClassIDs();
    RunClassInitializers();
}

void StartRenderDemoGraphics()
{
    // A job system already in place is used as it is, so a process that made its own is not given
    // a second one.
    if (GetJobSystemQueue() == nullptr)
        CreateJobSystem();
    RunClassPostInitializers();
    BuildMessageDispatchTable();
}

// ---- The scene ---------------------------------------------------------------------------------------

struct RenderDemoScene::Objects
{
    static constexpr int32_t kDemoFlareID = 1;
    // One object to draw in each render. Mesh and material are borrowed from assets; UseShader
    // swaps the material pointer, while the matrix stays as Build set it.
    struct Drawn
    {
        Mesh* mesh;
        Material* material;
        Matrix4x4f matrix;
        bool castsShadows;
    };

    RenderDemoOptions options;
    // Objects owned by the scene, in the order they were kept; the destructor deletes them
    // backwards.
    std::vector<Object*> assets;
    std::vector<GameObject*> gameObjects;
    std::vector<int32_t> lightIDs; // the lights' instance IDs, in option order
    std::vector<Drawn> drawn;
    // Belongs to its game object, not to assets. Null until Build reaches the camera.
    Camera* camera = nullptr;
    // The colour picture is read from here in both modes. Without HDR the camera draws into it
    // directly; with HDR it draws into hdrTarget and the picture buffer copies the result over.
    RenderTexture* target = nullptr;
    // This and the other copies stay null unless their option is set; ReadFrame asks for them
    // under the same options.
    RenderTexture* depthCopy = nullptr;
    RenderTexture* depthNormalsCopy = nullptr;
    RenderTexture* hdrTarget = nullptr;
    RenderTexture* motionCopy = nullptr;
    RenderTexture* gbufferCopies[4] = {};
    RenderingCommandBuffer* pictureBuffer = nullptr;
    Texture2D* readBack = nullptr;
    RenderingCommandBuffer* cornerBuffer = nullptr;
    // Registered by address, so it has to stay in place until the destructor takes the
    // registration back.
    FlareDescription flare;
    std::vector<int32_t> flareHandles;
    RenderingCommandBuffer* depthBuffer = nullptr;
    Mesh* cube = nullptr;

    ~Objects()
    {
        // The active render texture may be one of the assets deleted below.
        RenderTexture::SetActive(nullptr);
        for (int32_t handle : flareHandles)
            GetFlareManager().RemoveFlare(handle);
        // Unregistered while the flare member still exists, and after the flares that name it are
        // removed.
        RegisterFlareDescription(kDemoFlareID, nullptr);
        // A Build that failed on its shaders leaves no camera.
        if (camera != nullptr)
            GetFlareManager().RemoveCamera(camera->GetInstanceID());
        for (RenderingCommandBuffer* buffer : {cornerBuffer, depthBuffer, pictureBuffer})
            if (buffer != nullptr)
                buffer->Release(kMemRenderer);
        // Game objects go before the assets, so the camera is gone before the render texture it
        // draws into.
        for (GameObject* gameObject : gameObjects)
            DestroyGameObjectHierarchy(*gameObject);
        // Backwards, so that a material is deleted before the shader it was made from, which was
        // kept earlier.
        for (auto it = assets.rbegin(); it != assets.rend(); ++it)
            DeleteObject(*it);
    }

    // Takes ownership and hands the object back, so calls can be nested: where a material is made
    // from a shader in one expression, the inner Keep runs first and the shader stands before the
    // material. An object must be kept once only, as the destructor deletes each entry.
    template <class T> T* Keep(T* object)
    {
        assets.push_back(object);
        return object;
    }

    RenderTexture* MakeTarget(int32_t width, int32_t height, int32_t format, int32_t depth)
    {
        auto* texture = Keep(render_demo::Make<RenderTexture>(ClassID::RenderTexture));
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetColorFormat(format);
        texture->SetDepthFormat(depth);
        texture->AwakeAfterLoad(kAwakeFromCode);
        return texture;
    }
};

RenderDemoScene::RenderDemoScene() : m_Objects(std::make_unique<Objects>()) {}

// Defined here, where Objects is a complete type, as the unique_ptr needs it to delete.
RenderDemoScene::~RenderDemoScene() = default;

namespace render_demo
{
Material* MakeLitMaterial(RenderDemoScene::Objects& objects, Shader& shader, const ColorRGBAf& color)
{
    // The colour goes into _Color, the property from which UseShader carries it over to another
    // shader.
    Material* material = objects.Keep(Material::CreateMaterial(&shader, 0));
    material->SetColor(FastPropertyName::GetID("_Color"), color);
    return material;
}

void AddLight(RenderDemoScene::Objects& objects, const RenderDemoLight& wanted, int32_t index)
{
    const char* components[] = {"Transform", "Light", nullptr};
    const std::string name = std::string("Light ") + std::to_string(index);
    GameObject* gameObject = CreateGameObjectWithHideFlags(name.c_str(), true, 0, components);
    objects.gameObjects.push_back(gameObject);
    Transform& transform = *gameObject->GetTransform();
    auto* light = static_cast<Light*>(gameObject->QueryComponentExactClassID(ClassID::Light));
    SharedLightData& data = light->GetWritableLightData();
    data.m_Type = wanted.type;
    data.m_Shadows.m_Type = wanted.shadows;
    data.m_Shadows.m_Strength = 0.8f;
    data.m_DrawHalo = objects.options.halos;
    switch (wanted.type)
    {
    case kLightDirectional:
        data.m_Color = ColorRGBAf{1.0f, 0.96f, 0.88f, 1.0f};
        data.m_Intensity = 1.0f;
        transform.SetLocalPosition(Vector3f{0.0f, 10.0f, 0.0f});
        transform.SetLocalRotation(Facing(Vector3f{-0.45f, -1.0f, 0.55f}));
        break;
    case kLightSpot:
        data.m_Color = ColorRGBAf{0.9f, 0.95f, 1.0f, 1.0f};
        data.m_Intensity = 1.6f;
        data.m_Range = 22.0f;
        data.m_SpotAngle = 70.0f;
        transform.SetLocalPosition(Vector3f{4.0f, 7.0f, -3.0f});
        transform.SetLocalRotation(Facing(Vector3f{-4.0f, -7.0f, 5.0f}));
        break;
    default:
        // A ring index of 0 or more spreads point lights evenly on a circle of radius 5 around x
        // 0, z 1.5, and needs a ringCount above zero. Light 1 of 4 has an angle of 90 degrees and
        // stands at (0, 1.6, 6.5). The six colours repeat, so light 6 is red like light 0.
        if (wanted.ring >= 0)
        {
            // Coloured lights in a ring over the ground.
            static const ColorRGBAf kRingColors[6] = {{1.0f, 0.35f, 0.3f, 1.0f}, {0.35f, 1.0f, 0.4f, 1.0f},
                                                      {0.4f, 0.5f, 1.0f, 1.0f},  {1.0f, 0.85f, 0.3f, 1.0f},
                                                      {0.9f, 0.4f, 1.0f, 1.0f},  {0.3f, 0.95f, 1.0f, 1.0f}};
            const float angle = 2.0f * std::numbers::pi_v<float> * float(wanted.ring) / float(wanted.ringCount);
            data.m_Color = kRingColors[wanted.ring % 6];
            data.m_Intensity = 1.2f;
            data.m_Range = 6.0f;
            transform.SetLocalPosition(Vector3f{5.0f * std::cos(angle), 1.6f, 1.5f + 5.0f * std::sin(angle)});
            break;
        }
        data.m_Color = ColorRGBAf{1.0f, 0.85f, 0.6f, 1.0f};
        data.m_Intensity = 1.5f;
        data.m_Range = 12.0f;
        transform.SetLocalPosition(Vector3f{-1.0f, 3.2f, 1.0f});
        break;
    }
    // Brings the render data up to date with the transform and the values written above; the flare
    // below reads position and direction from it.
    light->RefreshRenderData();
    // One ID per light in option order: DescribeShadows and GetLight use the option's index.
    objects.lightIDs.push_back(light->GetInstanceID());
    if (!objects.options.flares)
        return;
    // No flare asset exists: the record names the demo's own description.
    FlareManager& flares = GetFlareManager();
    const int32_t handle = flares.AddFlare();
    const bool directional = wanted.type == kLightDirectional;
    const SharedLightData& shared = light->GetLightData();
    // The intensity is multiplied into the colour handed to the flare: the spot light's red is 0.9
    // x 1.6 = 1.44.
    const ColorRGBAf color{shared.m_Color.r * shared.m_Intensity, shared.m_Color.g * shared.m_Intensity,
                           shared.m_Color.b * shared.m_Intensity, 1.0f};
    // A directional light has no place, so the flare gets the direction towards it, the reverse of
    // its forward.
    flares.UpdateFlare(handle, RenderDemoScene::Objects::kDemoFlareID,
                       directional ? Vector3f{0.0f, 0.0f, 0.0f} - shared.GetForward() : shared.GetWorldPosition(),
                       directional, color, 0xFFFFFFFFu, 0u, 1.0f, 3.0f);
    objects.flareHandles.push_back(handle);
}

// A soft round spot on black and a ring along the line through the screen centre.
void MakeFlare(RenderDemoScene::Objects& objects)
{
    constexpr int32_t kSize = 64;
    auto* texture = objects.Keep(Make<Texture2D>(ClassID::Texture2D));
    texture->AwakeAfterLoad(kAwakeFromCode);
    texture->InitTexture(kSize, kSize, kTexFormatARGB32, 0, 1, 1);
    std::vector<ColorRGBAf> pixels(size_t(kSize * kSize));
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x)
        {
            // Pixel centres are mapped to -1..1, and the squared falloff gives about 1 in the
            // middle, 0.25 halfway out and 0 from the inscribed circle on, so the corners stay
            // black.
            const float dx = (float(x) + 0.5f) / kSize * 2.0f - 1.0f, dy = (float(y) + 0.5f) / kSize * 2.0f - 1.0f;
            const float glow = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
            pixels[size_t(y * kSize + x)] = ColorRGBAf{glow * glow, glow * glow, glow * glow, 1.0f};
        }
    texture->SetPixels(0, 0, kSize, kSize, pixels.size(), pixels.data(), 0);
    texture->Apply(false, false);
    objects.flare.textureID = texture->GetInstanceID();
    objects.flare.textureLayout = 2; // one image, the whole texture
    const float positions[5] = {0.0f, 0.4f, 0.7f, 1.1f, 1.5f};
    const float sizes[5] = {40.0f, 6.0f, 10.0f, 4.0f, 14.0f};
    for (int32_t i = 0; i < 5; ++i)
        objects.flare.elements.push_back(FlareElement{0, positions[i], sizes[i],
                                                      ColorRGBAf{1.0f, 0.9f - 0.1f * float(i), 0.6f + 0.08f * float(i), 1.0f},
                                                      true, false, false, true});
    // The elements are complete before the description is registered. Build calls this after the
    // camera exists and before AddLight, whose flares name the description.
    RegisterFlareDescription(RenderDemoScene::Objects::kDemoFlareID, &objects.flare);
    GetFlareManager().AddCamera(objects.camera->GetInstanceID());
}

Matrix4x4f TRS(const Vector3f& position, float yawDegrees, const Vector3f& scale)
{
    const Quaternionf yaw =
        QuaternionFromEulerRad(Vector3f{0.0f, yawDegrees * std::numbers::pi_v<float> / 180.0f, 0.0f}, kRotationOrderZXY);
    return MatrixFromTRS(position, yaw, scale);
}

// After everything: the HDR target into the picture, the G-buffer targets and
// the motion texture into pictures of their own.
void AttachPictureBuffer(RenderDemoScene::Objects& objects, CameraRenderLoopHolder& holder)
{
    const RenderDemoOptions& options = objects.options;
    // Without HDR the camera already draws into the picture, so with none of these options there
    // is nothing to copy and pictureBuffer stays null.
    if (!options.hdr && !options.gbuffer && !options.motionVectors)
        return;
    objects.pictureBuffer = NewWithLabel<RenderingCommandBuffer>(kMemRenderer, "Loop pictures");
    RenderingCommandBufferWriter writer(*objects.pictureBuffer);
    if (options.gbuffer)
        for (int32_t i = 0; i < 4; ++i)
        {
            objects.gbufferCopies[i] = objects.MakeTarget(options.width, options.height, 0, 0);
            // Counts on the four G-buffer identifiers having consecutive values.
            writer.Blit(RenderTargetIdentifier::Builtin(BuiltinRenderTextureType(kBuiltinRTGBuffer0 + i)),
                        RenderTargetIdentifier::Texture(objects.gbufferCopies[i]->GetInstanceID()));
        }
    if (options.motionVectors)
    {
        Material* view = objects.Keep(Material::CreateMaterial(objects.Keep(MakeShader(MotionViewShaderText())), 0));
        objects.motionCopy = objects.MakeTarget(options.width, options.height, 0, 0);
        writer.Blit(RenderTargetIdentifier::Builtin(kBuiltinRTMotionVectors),
                    RenderTargetIdentifier::Texture(objects.motionCopy->GetInstanceID()), view->GetInstanceID(), 0);
    }
    if (options.hdr)
        writer.Blit(RenderTargetIdentifier::Builtin(kBuiltinRTCameraTarget),
                    RenderTargetIdentifier::Texture(objects.target->GetInstanceID()));
    // AttachCommandBuffers calls this last, so on the shared event this buffer is added after the
    // corner buffer, and the HDR frame is copied with the corner picture already in it.
    holder.commandBuffers.Add(kCameraEventAfterEverything, *objects.pictureBuffer);
}

// At event 20 the buffer draws a white cube and copies the frame at half size into
// the upper-right quarter; the depth buffer copies the camera's depth textures
// (built-in types 3 and 4) into pictures.
void AttachCommandBuffers(RenderDemoScene::Objects& objects)
{
    CameraRenderLoopHolder& holder = GetCameraRenderLoopHolder(*objects.camera);
    if (objects.options.commandBuffer)
    {
        Material* flat = objects.Keep(Material::CreateMaterial(objects.Keep(MakeShader(kFlatColorShader)), 0));
        flat->SetColor(FastPropertyName::GetID("_Color"), ColorRGBAf{1.0f, 1.0f, 1.0f, 1.0f});
        Material* corner = objects.Keep(Material::CreateMaterial(objects.Keep(MakeShader(kCornerCopyShader)), 0));
        objects.cornerBuffer = NewWithLabel<RenderingCommandBuffer>(kMemRenderer, "Corner copy");
        RenderingCommandBufferWriter writer(*objects.cornerBuffer);
        // The frame goes through a temporary texture half as wide and high, as it cannot be read
        // and drawn to at once. The order matters: the cube is drawn before the copy and so
        // appears in the corner picture too, and the temporary is released after its last use.
        const int32_t half = FastPropertyName::GetID("_DemoHalfFrame").index;
        writer.DrawMesh(TRS(Vector3f{-3.5f, 2.6f, 1.0f}, 30.0f, Vector3f{0.8f, 0.8f, 0.8f}),
                        objects.cube->GetInstanceID(), flat->GetInstanceID(), 0, 0);
        writer.GetTemporaryRT(half, -2, -2, 0, 1);
        writer.Blit(RenderTargetIdentifier::Builtin(kBuiltinRTCameraTarget), RenderTargetIdentifier::Temporary(half));
        writer.Blit(RenderTargetIdentifier::Temporary(half), RenderTargetIdentifier::Builtin(kBuiltinRTCameraTarget),
                    corner->GetInstanceID(), 0);
        writer.ReleaseTemporaryRT(half);
        holder.commandBuffers.Add(kCameraEventAfterEverything, *objects.cornerBuffer);
    }
    if (objects.options.depth || objects.options.depthNormals)
    {
        objects.depthBuffer = NewWithLabel<RenderingCommandBuffer>(kMemRenderer, "Depth pictures");
        RenderingCommandBufferWriter writer(*objects.depthBuffer);
        if (objects.options.depth)
        {
            Material* view = objects.Keep(Material::CreateMaterial(objects.Keep(MakeShader(DepthViewShaderText())), 0));
            objects.depthCopy = objects.MakeTarget(objects.options.width, objects.options.height, 0, 0);
            writer.Blit(RenderTargetIdentifier::Builtin(kBuiltinRTDepth),
                        RenderTargetIdentifier::Texture(objects.depthCopy->GetInstanceID()), view->GetInstanceID(), 0);
        }
        if (objects.options.depthNormals)
        {
            objects.depthNormalsCopy = objects.MakeTarget(objects.options.width, objects.options.height, 0, 0);
            writer.Blit(RenderTargetIdentifier::Builtin(kBuiltinRTDepthNormals),
                        RenderTargetIdentifier::Texture(objects.depthNormalsCopy->GetInstanceID()));
        }
        holder.commandBuffers.Add(kCameraEventAfterEverything, *objects.depthBuffer);
    }
    AttachPictureBuffer(objects, holder);
}
} // namespace render_demo

// Called once for a scene: it adds to the lists in Objects and does not empty them. When it
// returns false the error says why, and what was made so far is still freed by the destructor. The
// camera, the targets and the cube have to exist before the command buffers that name them.
bool RenderDemoScene::Build(const RenderDemoOptions& options, std::string& error)
{
    using namespace render_demo;
    Objects& objects = *m_Objects;
    objects.options = options;
    Shader* lit = objects.Keep(MakeShader(BuiltinRenderShaders::LitShaderText()));
    Shader* collect = objects.Keep(MakeShader(BuiltinRenderShaders::ScreenSpaceShadowsShaderText()));
    Shader* depthNormals = objects.Keep(MakeShader(BuiltinRenderShaders::DepthNormalsShaderText()));
    Shader* blitCopy = objects.Keep(MakeShader(BuiltinRenderShaders::BlitCopyShaderText()));
    Shader* halo = objects.Keep(MakeShader(BuiltinRenderShaders::HaloShaderText()));
    Shader* flare = objects.Keep(MakeShader(BuiltinRenderShaders::FlareShaderText()));
    const DemoShaders installed{collect,
                                depthNormals,
                                halo,
                                flare,
                                objects.Keep(MakeShader(BuiltinRenderShaders::DeferredShadingShaderText())),
                                objects.Keep(MakeShader(BuiltinRenderShaders::DeferredReflectionsShaderText())),
                                objects.Keep(MakeShader(BuiltinRenderShaders::LegacyDeferredShaderText())),
                                objects.Keep(MakeShader(BuiltinRenderShaders::MotionVectorsShaderText()))};
    // Tested before a manager is installed or the camera made, so a failure here leaves the
    // engine's settings as they were.
    if (lit->GetRuntimeShader() == nullptr || collect->GetRuntimeShader() == nullptr)
    {
        error = "the built-in lit shaders did not compile";
        return false;
    }
    // A mapper that already exists is used again, and the scene's shaders are added to it by name.
    if (GetScriptMapper() == nullptr)
    {
        auto* mapper = Make<ScriptMapper>(ClassID::ScriptMapper);
        SetManagerBySlot(kScriptMapperSlot, mapper);
    }
    GetScriptMapper()->GetShaders().Add(blitCopy, BuiltinRenderShaders::kBlitCopyName);
    GetScriptMapper()->GetShaders().Add(lit, BuiltinRenderShaders::kLitName);
    const std::pair<const char*, std::string (*)()> hidden[] = {
        {BuiltinRenderShaders::kStencilWriteName, &BuiltinRenderShaders::StencilWriteShaderText},
        {BuiltinRenderShaders::kCombineDepthNormalsName, &BuiltinRenderShaders::CombineDepthNormalsShaderText},
        {BuiltinRenderShaders::kCubeBlendName, &BuiltinRenderShaders::CubeBlendShaderText},
        {BuiltinRenderShaders::kCubeCopyName, &BuiltinRenderShaders::CubeCopyShaderText},
        {BuiltinRenderShaders::kCubeBlurName, &BuiltinRenderShaders::CubeBlurShaderText}};
    for (const auto& [name, text] : hidden)
        GetScriptMapper()->GetShaders().Add(objects.Keep(MakeShader(text())), name);
    // The built-in meshes the deferred lights and reflection boxes draw with.
    for (const BuiltinRenderMeshes::Entry& entry : BuiltinRenderMeshes::kMeshes)
    {
        Mesh* mesh = objects.Keep(Make<Mesh>(ClassID::Mesh));
        BuiltinRenderMeshes::Fill(*mesh, entry.name);
        // Registered by name and instance ID, so the mesh itself has to stay among the kept
        // assets.
        GetBuiltinResourceManager().AddMadeResource(ClassID::Mesh, entry.name, mesh->GetInstanceID());
    }
    InstallQuality(options.cascades, options.projection);
    InstallGraphicsSettings(installed);
    InstallRenderSettings();

    const char* cameraComponents[] = {"Transform", "Camera", nullptr};
    GameObject* cameraObject = CreateGameObjectWithHideFlags("Demo Camera", true, 0, cameraComponents);
    objects.gameObjects.push_back(cameraObject);
    objects.camera = static_cast<Camera*>(cameraObject->QueryComponentExactClassID(ClassID::Camera));
    Transform& cameraTransform = *cameraObject->GetTransform();
    cameraTransform.SetLocalPosition(Vector3f{0.0f, 6.5f, -11.0f});
    cameraTransform.SetLocalRotation(Facing(Vector3f{0.0f, -6.0f, 12.0f}));
    objects.camera->SetFieldOfView(55.0f);
    objects.camera->SetNear(0.3f);
    objects.camera->SetFar(60.0f);
    objects.camera->SetClearFlags(Camera::kClearSolidColor);
    objects.camera->SetBackgroundColor(ColorRGBAf{0.42f, 0.50f, 0.62f, 1.0f});
    // The modes are bits added to what the camera already has: 2 for depth-normals, 1 for depth,
    // and below 5 = 4 + 1 for motion vectors together with depth.
    if (options.depthNormals)
        objects.camera->SetDepthTextureMode(objects.camera->GetDepthTextureMode() | 2u);
    if (options.depth)
        objects.camera->SetDepthTextureMode(objects.camera->GetDepthTextureMode() | 1u);
    objects.camera->SetRenderingPath(options.renderingPath);
    objects.camera->SetHDR(options.hdr);
    if (options.motionVectors)
        objects.camera->SetDepthTextureMode(objects.camera->GetDepthTextureMode() | 5u);
    // Only the texture the camera draws into needs depth. With HDR that is hdrTarget, and target
    // is left as the destination of a copy.
    objects.target = objects.MakeTarget(options.width, options.height, 0, options.hdr ? 0 : 2);
    if (options.hdr)
        objects.hdrTarget = objects.MakeTarget(options.width, options.height, kRTFormatARGBHalf, 2);
    objects.camera->SetTargetTexture((options.hdr ? objects.hdrTarget : objects.target)->GetInstanceID());

    Mesh* plane = objects.Keep(MakePlane());
    objects.cube = objects.Keep(MakeCube());
    Mesh* sphere = objects.Keep(MakeSphere());
    Material* ground = MakeLitMaterial(objects, *lit, ColorRGBAf{0.75f, 0.74f, 0.70f, 1.0f});
    const ColorRGBAf cubeColors[5] = {{0.85f, 0.30f, 0.25f, 1.0f},
                                      {0.30f, 0.65f, 0.35f, 1.0f},
                                      {0.30f, 0.45f, 0.85f, 1.0f},
                                      {0.90f, 0.75f, 0.25f, 1.0f},
                                      {0.65f, 0.40f, 0.80f, 1.0f}};
    // Each height is half the cube's size, so the scaled unit cubes stand exactly on the ground:
    // size 1.5 at height 0.75.
    const Vector3f cubePositions[5] = {
        {-3.0f, 0.75f, 0.0f}, {0.0f, 1.0f, 3.0f}, {3.0f, 0.5f, 0.5f}, {-1.2f, 0.6f, -2.5f}, {2.2f, 1.25f, 4.5f}};
    const float cubeSizes[5] = {1.5f, 2.0f, 1.0f, 1.2f, 2.5f};
    objects.drawn.push_back(Objects::Drawn{plane, ground, TRS(Vector3f{0.0f, 0.0f, 0.0f}, 0.0f, Vector3f{1, 1, 1}), false});
    for (int32_t i = 0; i < 5; ++i)
        objects.drawn.push_back(Objects::Drawn{
            objects.cube, MakeLitMaterial(objects, *lit, cubeColors[i]),
            TRS(cubePositions[i], 20.0f * float(i), Vector3f{cubeSizes[i], cubeSizes[i], cubeSizes[i]}), true});
    // With the grab option the sphere becomes the inverting glass and casts no shadow. Scale 2.2
    // makes its radius 1.1, which is also the height of its centre, so it touches the ground.
    Material* sphereMaterial =
        options.grab ? objects.Keep(Material::CreateMaterial(objects.Keep(MakeShader(kGrabInvertShader)), 0))
                     : MakeLitMaterial(objects, *lit, ColorRGBAf{0.9f, 0.9f, 0.92f, 1.0f});
    objects.drawn.push_back(Objects::Drawn{sphere, sphereMaterial,
                                           TRS(Vector3f{0.8f, 1.1f, -0.6f}, 0.0f, Vector3f{2.2f, 2.2f, 2.2f}),
                                           !options.grab});
    // The benchmark's load: small cubes in rows over the ground, five colours.
    const int32_t columns = std::max(1, int32_t(std::ceil(std::sqrt(float(options.extraCubes)))));
    std::vector<Material*> gridMaterials;
    // Up to five materials are shared by the whole grid. With three cubes just three are made, and
    // i % 5 stays within them.
    for (int32_t i = 0; i < options.extraCubes && i < 5; ++i)
        gridMaterials.push_back(MakeLitMaterial(objects, *lit, cubeColors[i]));
    for (int32_t i = 0; i < options.extraCubes; ++i)
    {
        const float x = (float(i % columns) + 0.5f) / float(columns) * 20.0f - 10.0f;
        const float z = (float(i / columns) + 0.5f) / float(columns) * 20.0f - 8.0f;
        objects.drawn.push_back(Objects::Drawn{objects.cube, gridMaterials[size_t(i % 5)],
                                               TRS(Vector3f{x, 0.2f, z}, 15.0f * float(i % 7), Vector3f{0.3f, 0.3f, 0.3f}),
                                               false});
    }
    if (options.flares)
        MakeFlare(objects);
    for (size_t i = 0; i < options.lights.size(); ++i)
        AddLight(objects, options.lights[i], int32_t(i));
    AttachCommandBuffers(objects);

    // One texture of the frame's size serves for reading back the frame's pictures, one after
    // another.
    objects.readBack = objects.Keep(Make<Texture2D>(ClassID::Texture2D));
    objects.readBack->AwakeAfterLoad(kAwakeFromCode);
    if (!objects.readBack->InitTexture(options.width, options.height, kTexFormatARGB32, 0, 1, 1))
    {
        error = "the frame does not fit in a texture";
        return false;
    }
    return true;
}

Camera& RenderDemoScene::GetCamera()
{
    return *m_Objects->camera;
}

Light* RenderDemoScene::GetLight(size_t i)
{
    // Null for an index past the scene's lights and for a light that no longer exists, since the
    // ID is looked up at each call.
    return i < m_Objects->lightIDs.size() ? dynamic_cast<Light*>(DereferenceInstanceID(m_Objects->lightIDs[i]))
                                          : nullptr;
}

// Gives the drawn objects new materials made from this shader, each with the colour its old one
// had. The old materials stay among the assets until the scene is destroyed, so repeated calls add
// to them. If the text does not compile, the objects keep the materials they had. Grid cubes that
// shared a material get one each.
bool RenderDemoScene::UseShader(const std::string& shaderText, std::string& error)
{
    using namespace render_demo;
    Objects& objects = *m_Objects;
    Shader* shader = objects.Keep(MakeShader(shaderText));
    if (shader->GetRuntimeShader() == nullptr)
    {
        error = "the shader did not compile";
        return false;
    }
    const FastPropertyName color = FastPropertyName::GetID("_Color");
    for (Objects::Drawn& drawn : objects.drawn)
    {
        Material* material = objects.Keep(Material::CreateMaterial(shader, 0));
        material->SetColor(color, drawn.material->GetColor(color));
        drawn.material = material;
    }
    return true;
}

namespace render_demo
{
// The frame's draw requests and one render of the cameras, inside a device frame.
void DrawCameras(RenderDemoScene::Objects& objects)
{
    // Requests are made anew for each render, since the clearing at its end removes them;
    // RenderStereo, which renders twice in a device frame, depends on that to draw each object
    // once.
    for (const RenderDemoScene::Objects::Drawn& drawn : objects.drawn)
    {
        MeshIntermediateRenderer* renderer = MeshIntermediateRenderer::Create(
            drawn.matrix, drawn.mesh, drawn.material->GetInstanceID(), 0, drawn.castsShadows ? 1 : 0, true, 0, nullptr);
        // Objects drawn with the cube mesh get a motion, extra cubes included; the ground and the
        // sphere are given none. The renderer is tested for null before it is used.
        if (objects.options.motionVectors && renderer != nullptr && drawn.mesh == objects.cube)
        {
            // The cubes were half a unit to the left and lower a frame ago.
            Matrix4x4f previous = drawn.matrix;
            // Worked out on a copy, so drawn.matrix is unchanged and the next render shows the
            // same motion again.
            previous.SetPosition(drawn.matrix.GetPosition() - Vector3f{0.5f, 0.25f, 0.0f});
            renderer->SetPreviousWorldMatrix(previous);
            renderer->SetMotionVectors(true);
        }
    }
    // A still camera: its last view-projection is this one.
    objects.camera->StorePreviousViewProjection();
    // Cleared before the cameras run, so the figures read afterwards, as by DescribeShadows, are
    // those of this one render.
    ResetShadowMapStats();
    GetGfxDevice().ResetFrameStats();
    RenderManager& cameras = GetRenderManager();
    cameras.PrepareSceneForRendering();
    GetRendererScene().EndFrameVisibility();
    cameras.RenderOffscreenCameras();
    // The draw requests last one render, as the player loop's are.
    cameras.ClearIntermediateRenderers();
}
} // namespace render_demo

// Renders without reading anything back, so the cost of copies and PNG encoding is left out; the
// pictures stay in the render textures.
void RenderDemoScene::RenderOnly()
{
    GfxDevice& device = GetGfxDevice();
    device.BeginFrame();
    render_demo::DrawCameras(*m_Objects);
    render_demo::EndFrame(device);
}

namespace render_demo
{
// Copies one render texture into a picture by making it active and reading it through the shared
// readBack texture. The source must have the frame's size. It stays active afterwards, and
// ReadFrame clears that when it is done.
bool ReadPicture(RenderDemoScene::Objects& objects, RenderTexture* source, RenderDemoPicture& picture,
                 std::string& error)
{
    const int32_t width = objects.options.width, height = objects.options.height;
    if (source == nullptr || !RenderTexture::SetActive(source))
    {
        error = "a picture's render texture could not be made";
        return false;
    }
    objects.readBack->ReadPixels(0, 0, 0, width, height, 0, 0, false, false);
    std::vector<ColorRGBA8> pixels(size_t(width) * size_t(height));
    if (!objects.readBack->GetPixels32(0, pixels.data(), pixels.size()))
    {
        error = "a picture could not be read back";
        return false;
    }
    picture.width = width;
    picture.height = height;
    // Three bytes a pixel, as alpha is dropped: pixel 2 fills bytes 6 to 8.
    picture.rgb.resize(pixels.size() * 3);
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        picture.rgb[i * 3] = pixels[i].r;
        picture.rgb[i * 3 + 1] = pixels[i].g;
        picture.rgb[i * 3 + 2] = pixels[i].b;
    }
    dynamic_array<uint8_t> png(kMemTempAlloc);
    if (!EncodePNG(picture.rgb.data(), width, height, width * 3, kTexFormatRGB24, png))
    {
        error = "a picture could not be encoded as PNG";
        return false;
    }
    picture.png.assign(png.begin(), png.end());
    return true;
}
} // namespace render_demo

namespace render_demo
{
bool ReadFrame(RenderDemoScene::Objects& objects, RenderDemoFrame& frame, std::string& error)
{
    // The colour picture is read whatever the options, the others only where asked for. Once one
    // fails, ok stops the rest, so the error text stays that of the first failure.
    bool ok = ReadPicture(objects, objects.target, frame.colour, error);
    if (ok && objects.options.motionVectors)
        ok = ReadPicture(objects, objects.motionCopy, frame.motion, error);
    for (int32_t i = 0; ok && objects.options.gbuffer && i < 4; ++i)
        ok = ReadPicture(objects, objects.gbufferCopies[i], frame.gbuffer[i], error);
    if (ok && objects.options.depth)
        ok = ReadPicture(objects, objects.depthCopy, frame.depth, error);
    if (ok && objects.options.depthNormals)
        ok = ReadPicture(objects, objects.depthNormalsCopy, frame.depthNormals, error);
    // Done on failure too, so no scene texture stays active.
    RenderTexture::SetActive(nullptr);
    return ok;
}
} // namespace render_demo

bool RenderDemoScene::Render(RenderDemoFrame& frame, std::string& error)
{
    using namespace render_demo;
    GfxDevice& device = GetGfxDevice();
    device.BeginFrame();
    DrawCameras(*m_Objects);
    // Read before EndFrame, while the device frame is still open. EndFrame follows on failure as
    // well, so the BeginFrame above has its end.
    const bool ok = ReadFrame(*m_Objects, frame, error);
    EndFrame(device);
    return ok;
}

// Renders twice inside one device frame. Both renders use the same targets, so the left pictures
// must be read before the second one draws over them. The second render takes place even if the
// left could not be read, but then right is not filled and the first error is kept.
bool RenderDemoScene::RenderStereo(RenderDemoFrame& left, RenderDemoFrame& right, std::string& error)
{
    using namespace render_demo;
    GfxDevice& device = GetGfxDevice();
    device.BeginFrame();
    DrawCameras(*m_Objects);
    bool ok = ReadFrame(*m_Objects, left, error);
    DrawCameras(*m_Objects);
    ok = ok && ReadFrame(*m_Objects, right, error);
    EndFrame(device);
    return ok;
}

// One line for each light in option order, such as "light 1 spot: no shadow map". The figures are
// those of the last render, and lights are matched by instance ID, because the statistics need not
// have an entry for a light. Needs a completed Build, which makes lightIDs as long as the options'
// list.
std::string RenderDemoScene::DescribeShadows() const
{
    std::ostringstream out;
    const std::vector<ShadowMapStats> stats = GetLastShadowMapStats();
    for (size_t i = 0; i < m_Objects->options.lights.size(); ++i)
    {
        const int32_t type = m_Objects->options.lights[i].type;
        out << "light " << i << ' ' << render_demo::TypeName(type) << ": ";
        const auto found = std::find_if(stats.begin(), stats.end(), [&](const ShadowMapStats& s) {
            return s.lightInstanceID == m_Objects->lightIDs[i];
        });
        if (found == stats.end())
            out << "no shadow map\n";
        else
            out << "shadow map " << found->width << 'x' << found->height << " format " << found->format << ", "
                << found->cascades << (found->cascades == 1 ? " cascade, " : " cascades, ") << found->casters
                << (found->casters == 1 ? " caster\n" : " casters\n");
    }
    return out.str();
}

namespace render_demo
{
RenderTexture* MakeCubeTarget(RenderDemoScene::Objects& objects, int32_t size)
{
    return objects.Keep(MakeDemoCubeTarget(size));
}

// Each face its own colour, with a bright patch in one corner.
void PaintCubeFaces(RenderTexture& cube, int32_t size)
{
    static const float kFaceColors[6][4] = {{0.8f, 0.2f, 0.2f, 1}, {0.2f, 0.7f, 0.3f, 1}, {0.25f, 0.35f, 0.9f, 1},
                                            {0.85f, 0.75f, 0.2f, 1}, {0.7f, 0.3f, 0.8f, 1}, {0.2f, 0.75f, 0.8f, 1}};
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    GfxDevice& device = GetGfxDevice();
    for (int32_t face = 0; face < 6; ++face)
    {
        RenderTexture::SetActive(&cube, 0, face);
        device.Clear(1, kFaceColors[face], 1.0f, 0);
        // The second clear is held to a corner patch of a quarter of the side, 16 x 16 on a face
        // of 64. The scissor has to be off again before the next face is cleared as a whole.
        device.SetScissorRect(RectInt{0, 0, size / 4, size / 4});
        device.Clear(1, white, 1.0f, 0);
        device.DisableScissor();
    }
}

// Reads one mip level as a strip of its six faces side by side. For size 64 and level 2 the side
// is 16 and the picture 96 x 16; the side does not fall below 1. Each call makes its own texture,
// as the size differs from level to level.
bool ReadCubeLevel(RenderDemoScene::Objects& objects, RenderTexture& cube, int32_t size, int32_t level,
                   RenderDemoPicture& picture, std::string& error)
{
    const int32_t side = std::max(1, size >> level);
    auto* face = objects.Keep(Make<Texture2D>(ClassID::Texture2D));
    face->AwakeAfterLoad(kAwakeFromCode);
    face->InitTexture(side, side, kTexFormatARGB32, 0, 1, 1);
    picture.width = side * 6;
    picture.height = side;
    picture.rgb.assign(size_t(picture.width) * size_t(side) * 3, 0);
    std::vector<ColorRGBA8> pixels(size_t(side) * size_t(side));
    for (int32_t f = 0; f < 6; ++f)
    {
        RenderTexture::SetActive(&cube, level, f);
        face->ReadPixels(0, 0, 0, side, side, 0, 0, false, false);
        if (!face->GetPixels32(0, pixels.data(), pixels.size()))
            return error = "a cubemap face could not be read back", false;
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x)
            {
                const ColorRGBA8& p = pixels[size_t(y * side + x)];
                // Row y of the strip, then face f and column x, three bytes a pixel: with side 16,
                // face 2, x 3 and y 1 the offset is (96 + 35) x 3 = 393.
                uint8_t* out = &picture.rgb[(size_t(y) * size_t(picture.width) + size_t(f * side + x)) * 3];
                out[0] = p.r;
                out[1] = p.g;
                out[2] = p.b;
            }
    }
    dynamic_array<uint8_t> png(kMemTempAlloc);
    if (!EncodePNG(picture.rgb.data(), picture.width, side, picture.width * 3, kTexFormatRGB24, png))
        return error = "a picture could not be encoded as PNG", false;
    picture.png.assign(png.begin(), png.end());
    return true;
}
} // namespace render_demo

// Paints a cubemap, blends it with a plain grey one, filters the blend and returns its levels from
// 1 up. The result hands on what FilterCubemap returned, or -1 when the blend failed and nothing
// was filtered. Levels is emptied first, so after a failed read it holds the levels up to then,
// the last one unfinished.
bool RenderDemoScene::FilterDemoCubemap(int32_t size, std::vector<RenderDemoPicture>& levels, int32_t& result,
                                        std::string& error)
{
    using namespace render_demo;
    Objects& objects = *m_Objects;
    GfxDevice& device = GetGfxDevice();
    device.BeginFrame();
    RenderTexture* painted = MakeCubeTarget(objects, size);
    RenderTexture* grey = MakeCubeTarget(objects, size);
    RenderTexture* a = MakeCubeTarget(objects, size);
    RenderTexture* b = MakeCubeTarget(objects, size);
    PaintCubeFaces(*painted, size);
    const float mid[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    for (int32_t face = 0; face < 6; ++face)
    {
        RenderTexture::SetActive(grey, 0, face);
        device.Clear(1, mid, 1.0f, 0);
    }
    bool ok = BlendCubemaps(painted, grey, *a, 0.25f) == 1;
    if (!ok)
        error = "the cubemap shaders are missing";
    // The last level is the one with side 1: size 64 gives 6, since 64 >> 6 is 1 and one more
    // shift gives 0. Size 1 gives 0, and then the loop below reads nothing.
    int32_t last = 0;
    while ((size >> (last + 1)) >= 1)
        ++last;
    result = ok ? FilterCubemap(a, b, 0, 63, 1, last, true) : -1;
    levels.clear();
    for (int32_t level = 1; ok && level <= last; ++level)
    {
        levels.emplace_back();
        ok = ReadCubeLevel(objects, *a, size, level, levels.back(), error);
    }
    RenderTexture::SetActive(nullptr);
    EndFrame(device);
    return ok;
}

// The caller owns the result. Size, cube dimension and mip settings are set before the texture
// awakes and is created. Mip levels exist but are not generated on their own, so what a filter
// writes into them is not replaced.
RenderTexture* MakeDemoCubeTarget(int32_t size)
{
    auto* texture = render_demo::Make<RenderTexture>(ClassID::RenderTexture);
    texture->SetWidth(size);
    texture->SetHeight(size);
    texture->SetDimension(kTexDimCube);
    texture->SetDepthFormat(0);
    texture->SetMipMap(true);
    texture->SetGenerateMips(false);
    texture->AwakeAfterLoad(kAwakeFromCode);
    texture->Create();
    return texture;
}

const char* RenderDemoFlatColorShaderText()
{
    return render_demo::kFlatColorShader;
}

// Compares b against a, so lighter means that b is lighter. A pixel counts once for each direction
// in which a channel moved: from (10, 20, 30) to (12, 15, 30) it is both lighter and darker, with
// a rise of 2. Pictures of different length are compared over the shorter one.
PictureComparison ComparePictures(const RenderDemoPicture& a, const RenderDemoPicture& b)
{
    PictureComparison result;
    const size_t count = std::min(a.rgb.size(), b.rgb.size()) / 3;
    for (size_t i = 0; i < count; ++i)
    {
        bool darker = false, lighter = false;
        for (size_t c = 0; c < 3; ++c)
        {
            const int32_t step = int32_t(b.rgb[i * 3 + c]) - int32_t(a.rgb[i * 3 + c]);
            darker |= step < 0;
            lighter |= step > 0;
            result.maximumLighter = std::max<int64_t>(result.maximumLighter, step);
        }
        result.darker += darker ? 1 : 0;
        result.lighter += lighter ? 1 : 0;
    }
    return result;
}

// The share of pixels whose three channels all differ by no more than the tolerance: 3 such pixels
// of 4 give 0.75. One channel outside is enough to leave a pixel out.
double ShareOfPixelsWithin(const RenderDemoPicture& a, const RenderDemoPicture& b, int32_t tolerance)
{
    const size_t count = std::min(a.rgb.size(), b.rgb.size()) / 3;
    // Pictures of unequal length share nothing by this measure, and empty ones would divide by
    // zero.
    if (count == 0 || a.rgb.size() != b.rgb.size())
        return 0.0;
    size_t within = 0;
    for (size_t i = 0; i < count; ++i)
    {
        bool close = true;
        for (size_t c = 0; c < 3; ++c)
            close &= std::abs(int32_t(a.rgb[i * 3 + c]) - int32_t(b.rgb[i * 3 + c])) <= tolerance;
        within += close ? 1 : 0;
    }
    return double(within) / double(count);
}
