/*
 * Draws an image times a colour into a render texture and hands the result back as pixels and as a
 * PNG. DrawTintedTexture decodes the bytes once as a check, then builds a shader, a texture and a
 * material, draws one quad and reads the target back into a second texture. The engine objects it
 * makes are held by a FrameObjects, so each early return cleans up. Failures pass through Fail,
 * which stores the reason for the caller. The device is the global one, so it must be set before
 * the call.
 */
#include "Tools/MaterialDemo/TintedTextureScene.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Runtime/ShaderRuntime/PassState.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageDecoding.h"
#include "Runtime/Textures/RenderTargetUtilities.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"

#include <vector>

namespace tinted_texture_scene
{
// Both stages share the one source in "vp", told apart by the VERTEX and FRAGMENT defines, which
// is why "fp" is empty. GLSL ES wants its #version on the first line, so it follows the opening
// quote directly. Depth test, depth writes and culling are off, so neither the quad's depth nor
// its winding can hide it.
const char kShaderText[] = R"shader(Shader "Tools/Tinted Texture" {
Properties { _MainTex ("Texture", 2D) = "white" {} _Color ("Colour", Color) = (1, 1, 1, 1) }
SubShader {
  Pass { ZTest Always ZWrite Off Cull Off
    Program "vp" { SubProgram "gles3 " { "#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp vec4 _Color;
in highp vec2 uv;
out lowp vec4 fragmentColor;
void main() { fragmentColor = texture(_MainTex, uv) * _Color; }
#endif
" } }
    Program "fp" { SubProgram "gles3 " { "" } }
  }
}
Fallback Off
}
)shader";

// The engine objects of one frame, destroyed together whatever way the frame ends.
class FrameObjects
{
public:
    FrameObjects() = default;
    FrameObjects(const FrameObjects&) = delete;
    FrameObjects& operator=(const FrameObjects&) = delete;
    ~FrameObjects()
    {
        // The render texture about to be deleted may still be the active target, so it is detached
        // first. Deleting in reverse order then removes the material before the texture and the
        // shader it uses.
        RenderTexture::SetActive(nullptr);
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DeleteObject(*it);
    }

    // Takes over the object and returns it unchanged. Null passes through without being stored, so
    // a caller can wrap a creating call and test the result afterwards.
    template <class T> T* Keep(T* object)
    {
        if (object != nullptr)
            m_Objects.push_back(object);
        return object;
    }
    // Reset and awoken as code-made objects are, unless what the caller sets
    // next (a shader's text) does that itself.
    template <class T> T* Make(int32_t classID, bool awake = true)
    {
        // The cast is unchecked: classID must be the class ID of T.
        auto* object = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
        if (object == nullptr)
            return nullptr;
        if (awake)
        {
            object->ResetToDefaults();
            object->AwakeAfterLoad(kAwakeFromCode);
        }
        return Keep(object);
    }

private:
    std::vector<Object*> m_Objects;
};

// The unit square fills the target: identity view and world, orthographic 0..1.
void SetUnitSquareProjection(GfxDevice& device)
{
    // With these matrices a corner at (0, 0) lands at -1, -1 in clip space and one at (1, 1) at 1,
    // 1, so a quad over the unit square covers the target at whatever size it has.
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    device.SetProjectionMatrix(projection);
}

// The result is always false, so a failing step can store its reason and return in one statement.
bool Fail(std::string& error, const char* reason)
{
    error = reason;
    return false;
}
} // namespace tinted_texture_scene

const char* GetTintedTextureShaderText()
{
    return tinted_texture_scene::kShaderText;
}

bool DrawTintedTexture(const void* imageBytes, size_t imageSize, const ColorRGBAf& tint, int32_t width, int32_t height,
                       TintedTextureFrame& frame, std::string& error)
{
    using namespace tinted_texture_scene;
    // The texture loader shows a placeholder for bytes it cannot decode; here
    // that would be a wrong picture, so the bytes are checked first.
    Image probe;
    if (!DecodeImageBytes(imageBytes, imageSize, kTexFormatRGBA32, probe))
        return Fail(error, "the image is neither a PNG nor a JPEG file that decodes");
    // One missing dimension replaces both: a request for 640 by 0 gives the image's own size, not
    // a width of 640.
    if (width <= 0 || height <= 0)
    {
        width = probe.width;
        height = probe.height;
    }

    // Lives until the function returns, so it must be declared before the first engine object is
    // made.
    FrameObjects objects;
    auto* shader = objects.Make<Shader>(ClassID::Shader, false);
    if (shader == nullptr)
        return Fail(error, "the shader class is not registered");
    // The shader was made without being awoken because setting its text does that.
    shader->SetScriptTextDefault(kShaderText);
    if (!shader->IsSupported())
        return Fail(error, "the shader does not build on this device");
    Texture2D* decoded = nullptr;
    JobGroupFence uploaded = ScheduleTextureFromImageBytes(imageBytes, imageSize, false, decoded);
    // The upload is scheduled as a job, so decoded is not used until the fence has been passed.
    WaitForJobGroupFence(uploaded);
    Texture2D* texture = objects.Keep(decoded);
    if (texture == nullptr)
        return Fail(error, "the image does not fit in a texture");
    Material* material = objects.Keep(Material::CreateMaterial(shader, 0));
    // The property names must match those in the shader text.
    material->SetColor(FastPropertyName::GetID("_Color"), tint);
    material->SetTexture(FastPropertyName::GetID("_MainTex"), texture);

    auto* target = objects.Make<RenderTexture>(ClassID::RenderTexture);
    // The size has to be set before SetActive, the step that reports a render texture that could
    // not be made.
    target->SetWidth(width);
    target->SetHeight(height);
    GfxDevice& device = GetGfxDevice();
    device.BeginFrame();
    if (!RenderTexture::SetActive(target))
    {
        // Closes the frame begun above, so that a failure here does not leave the device inside
        // it.
        device.EndFrame();
        return Fail(error, "the render texture could not be made");
    }
    SetUnitSquareProjection(device);
    ShaderPassContext passContext;
    // Pass 0 is the one pass in the shader text. It is set before the quad is drawn, which then
    // uses the material's colour and texture.
    material->SetPass(0, passContext, 0);
    DrawUVRectQuad(device, false, UVRect{});
    auto* readBack = objects.Make<Texture2D>(ClassID::Texture2D);
    // Pixels are read from the active target, so this happens after the draw and while the target
    // is still active. A failure is only noted here, because EndFrame must run first.
    const bool readable = readBack->InitTexture(width, height, kTexFormatARGB32, 0, 1, 1);
    if (readable)
        readBack->ReadPixels(0, 0, 0, width, height, 0, 0, false, false);
    device.EndFrame();
    if (!readable)
        return Fail(error, "the frame does not fit in a texture");

    // The frame is filled step by step and a later step can still fail, so its contents count only
    // when the function returns true.
    frame.width = width;
    frame.height = height;
    // Widening before multiplying keeps the product out of 32-bit arithmetic.
    frame.pixels.resize(size_t(width) * size_t(height));
    if (!readBack->GetPixels32(0, frame.pixels.data(), frame.pixels.size()))
        return Fail(error, "the frame could not be read back");
    frame.png.clear();
    if (!readBack->EncodeToPNG(frame.png))
        return Fail(error, "the frame could not be encoded as PNG");
    return true;
}
