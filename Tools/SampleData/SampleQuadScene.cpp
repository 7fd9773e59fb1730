// The sample's first rendered frames: a camera, and a quad drawn every frame by
// Sample.QuadDrawer with a material whose texture is made here, in code.

#include "Tools/SampleData/SampleBundle.h"
#include "Tools/SampleData/SamplePictures.h"

#include "Game/Sample/QuadDrawer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/IMGUI/GUIElement.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/SerializedFile/FixtureFileBuilder.h"

#include <algorithm>
#include <cstring>

namespace sample_quad_scene
{
constexpr int64_t kCameraObjectID = 10;
constexpr int64_t kCameraTransformID = 11;
constexpr int64_t kCameraID = 12;
constexpr int64_t kCameraGUILayerID = 13;
constexpr int64_t kQuadObjectID = 20;
constexpr int64_t kQuadTransformID = 21;
constexpr int64_t kQuadDrawerID = 22;
constexpr int64_t kTextureID = 30;
constexpr int64_t kShaderID = 31;
constexpr int64_t kMaterialID = 32;

// Unlit: the texture as it is, for ES 3 and ES 2 devices.
const char kUnlitTextureShader[] = R"shader(Shader "Sample/Unlit Texture" {
Properties { _MainTex ("Texture", 2D) = "white" {} }
SubShader {
  Tags { "Queue" = "Geometry" }
  Pass { Cull Off
    Program "vp" {
      SubProgram "gles3 " { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
in highp vec2 uv;
out lowp vec4 fragmentColor;
void main() { fragmentColor = texture(_MainTex, uv); }
#endif
" }
      SubProgram "gles " { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
varying highp vec2 uv;
void main() { gl_FragColor = texture2D(_MainTex, uv); }
#endif
" }
    }
    Program "fp" { SubProgram "gles3 " { "" } SubProgram "gles " { "" } }
  }
}
Fallback Off
}
)shader";

// Returns null when the texture cannot be made. That is checked before the shader and the material
// are added, so a failure leaves neither of them in the level.
Material* AddQuadMaterial(FixtureFileBuilder& level)
{
    Texture2D* texture = AddPixelTexture(level, kTextureID, "Sample Marker", SampleMarkerPicture(), 0);
    if (texture == nullptr)
        return nullptr;

    auto* shader = level.Add<Shader>(kShaderID);
    // The name and the text hang on the same switch and have to agree: the unlit name here repeats
    // the one in the first line of kUnlitTextureShader, so rename both together.
    shader->SetName(IsSampleLit() ? "Sample/Lit Texture" : "Sample/Unlit Texture");
    shader->SetScriptText(IsSampleLit() ? SampleLitShaderText() : kUnlitTextureShader);

    auto* material = level.Add<Material>(kMaterialID);
    material->SetName("Sample Quad");
    material->SetShader(shader);
    // The writer has no device to build the material with: the saved value is
    // what the player builds it from.
    material->GetSavedProperties().m_TexEnvs[FastPropertyName::GetID("_MainTex")].textureInstanceID =
        texture->GetInstanceID();
    return material;
}

// Read once, while AddCamera runs. It has to be set before AddSampleQuadScene, since a later
// change does not reach a camera already written.
bool gCameraDisabled = false;

// Builds the camera's object in three steps: attach the components, activate the object, then
// place it. The GUI layer is attached only when the overlay is wanted, so its ID otherwise stays
// unused.
void AddCamera(FixtureFileBuilder& level)
{
    auto* gameObject = level.Add<GameObject>(kCameraObjectID);
    gameObject->SetName("Main Camera");
    auto* transform = level.Add<Transform>(kCameraTransformID);
    gameObject->AttachComponentNoAwake(transform);
    auto* camera = level.Add<Camera>(kCameraID);
    // With an orthographic view the distance does not scale the picture: the -10 set on z below
    // only puts the camera in front of things at z 0, and the size alone decides how much is seen.
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(kSampleCameraOrthographicSize);
    camera->SetClearFlags(Camera::kClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf{0.1f, 0.1f, 0.15f, 1.0f});
    // A disabled camera is still written, with its object and transform in place; only its enabled
    // state differs.
    camera->SetEnabled(!gCameraDisabled);
    gameObject->AttachComponentNoAwake(camera);
    // The legacy GUI elements of the GUI sample are drawn by the camera's layer.
    if (SampleGuiOverlayWanted())
        gameObject->AttachComponentNoAwake(level.Add<GUILayer>(kCameraGUILayerID));
    gameObject->Activate();
    // The transform joins its hierarchy when its game object activates.
    transform->SetLocalPosition(Vector3f{0.0f, 0.0f, -10.0f});
}
} // namespace sample_quad_scene

void SetSampleCameraDisabled(bool disabled)
{
    sample_quad_scene::gCameraDisabled = disabled;
}

// Reports the flag for the next camera to be written, not the state of one already in a level.
bool SampleCameraDisabled()
{
    return sample_quad_scene::gCameraDisabled;
}

// Adds the whole scene to the level: camera and background first, then the lit, GI and skinned
// parts that are switched on, and the quad last. A null skyTapsScript is allowed and leaves the
// background without its collider and tap behaviour; the quad's script is a reference and must
// exist.
void AddSampleQuadScene(FixtureFileBuilder& level, MonoScript& quadDrawerScript, MonoScript* skyTapsScript)
{
    using namespace sample_quad_scene;
    AddCamera(level);
    AddSampleSpriteBackground(level, skyTapsScript);
    if (IsSampleLit())
        AddSampleLights(level);
    if (IsSampleGI())
        AddSampleGIRoom(level);
    if (IsSampleSkinned())
        AddSampleSkinnedStrip(level);
    // Without a material there is no quad, but what was added above stays: the level still holds
    // the camera, the background and the optional parts. Nothing tells the caller.
    Material* material = AddQuadMaterial(level);
    if (material == nullptr)
        return;

    auto* gameObject = level.Add<GameObject>(kQuadObjectID);
    gameObject->SetName("Quad");
    gameObject->AttachComponentNoAwake(level.Add<Transform>(kQuadTransformID));
    auto* behaviour = level.Add<MonoBehaviour>(kQuadDrawerID);
    behaviour->SetScript(PPtr<MonoScript>(&quadDrawerScript));
    gameObject->AttachComponentNoAwake(behaviour);
    gameObject->Activate();
    // The rig is given the quad's transform, so it can come only after that transform is attached
    // to the object.
    if (IsSampleAnimated())
        AddSampleQuadRig(level, *gameObject->GetTransform());

    // The stored fields, set on the behaviour's managed instance (the scripting
    // runtime runs: the sample behaviour's fields were set first).
    SetScriptingClassForClassID(ClassID::Material, ri2var::ClassOf<RovedEngine::Material>());
    // The script must already be set on the behaviour, and this call has to come before
    // GetInstance, whose result is what the stored fields are written into.
    behaviour->RebuildScriptInstance(ri2var::ClassOf<Sample::QuadDrawer>(), nullptr, nullptr);
    auto* drawer = reinterpret_cast<Sample::QuadDrawer*>(behaviour->GetInstance());
    // With no managed instance the quad stays in the level, its behaviour attached but its
    // material and half size not set here.
    if (drawer == nullptr)
        return;
    // The field holds a managed object, so the engine's material goes in through its scripting
    // wrapper and not as the engine pointer itself.
    drawer->m_Material = reinterpret_cast<RovedEngine::Material*>(GetOrCreateScriptingWrapper(material));
    drawer->m_HalfSize = kSampleQuadHalfSize;
}
