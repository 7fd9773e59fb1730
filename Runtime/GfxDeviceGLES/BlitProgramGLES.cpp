/*
 * Builds a small shader program from generated text and draws one oversized triangle with it to
 * copy a texture into the current render target. Create asks the GL table for its level, has the
 * two source functions write matching text, then links the program and keeps the fixed depth,
 * stencil, blend and raster states. Blit and BlitRect both end in Draw, which differs between them
 * only in the offset and scale applied to the texture coordinates. Create has to succeed first, as
 * Draw returns at once while the program name is 0. Draw leaves its program, texture and states
 * set, so later drawing has to set its own; BlitRect puts back just the viewport and scissor.
 */
#include "Runtime/GfxDeviceGLES/BlitProgramGLES.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/GfxDeviceGLES/DeviceStateGLES.h"
#include "Runtime/GfxDeviceGLES/RenderSurfacesGLES.h"

// ---- Shader texts ----
namespace blitprogram_gles
{
// GLSL wants the version directive ahead of all other code, so both source functions print this
// first. ES 2 gets an empty line, which GLSL ES reads as its version 1.00.
const char* VersionLine(int32_t level)
{
    if (level == kGfxLevelES2)
        return "";
    if (IsES3OrLater(level))
        return "#version 300 es";
    return "#version 150";
}

// The macros let one shader body serve both dialects: ES 2 has attribute, varying and the built-in
// gl_FragColor, while later levels use in, out and a declared output. DECLARE_FRAG_COLOR exists
// just in the second set, and the fragment text tests for it to decide whether to declare an
// output.
const char* Prelude(int32_t level)
{
    if (level == kGfxLevelES2)
        return "#define ATTRIBUTE_IN attribute\n#define VARYING_IN varying\n#define VARYING_OUT varying\n"
               "#define FRAG_COLOR gl_FragColor\n#define SAMPLE_TEXTURE_2D texture2D\n";
    return "#define ATTRIBUTE_IN in\n#define VARYING_IN in\n#define VARYING_OUT out\n"
           "#define DECLARE_FRAG_COLOR out vec4 fragColor\n#define FRAG_COLOR fragColor\n"
           "#define SAMPLE_TEXTURE_2D texture\n";
}

// One triangle covering the viewport: x, y, u, v per vertex.
const float kTriangle[12] = {-1.0f, 3.0f, 0.0f, 2.0f, -1.0f, -1.0f, 0.0f, 0.0f, 3.0f, -1.0f, 2.0f, 0.0f};
// The positions reach 3 so that the slanted edge passes through the viewport's corner (1, 1).
// Coordinates there interpolate to (1, 1), halfway between (0, 2) and (2, 0), so the visible part
// spans exactly 0 to 1.
const uint16_t kIndices[3] = {0, 1, 2};
} // namespace blitprogram_gles

// Each vertex packs its position in xy and its texture coordinate in zw. The uniform holds the
// offset in xy and the scale in zw, the order in which Blit and BlitRect fill their arrays.
std::string BlitProgramGLES::VertexSource(int32_t level)
{
    return Format("%s\n%s\nprecision highp float;\nATTRIBUTE_IN vec4 vertex;\nuniform vec4 uvOffsetAndScale;\n"
                  "VARYING_OUT vec2 texCoord;\nvoid main()\n{\n    gl_Position = vec4(vertex.xy, 0.0, 1.0);\n"
                  "    texCoord = vertex.zw * uvOffsetAndScale.zw + uvOffsetAndScale.xy;\n}\n",
                  blitprogram_gles::VersionLine(level), blitprogram_gles::Prelude(level));
}

std::string BlitProgramGLES::FragmentSource(int32_t level, int32_t alphaMode, bool srgb)
{
    // step() yields 0 or 1 per channel, so mix() selects a branch rather than blending: 0.002
    // takes the linear part and becomes about 0.0258, while 1.0 takes the power part and gives
    // 1.055 - 0.055 = 1.0.
    const char* function = srgb ? "vec3 LinearToSRGB(vec3 c)\n{\n    return mix(c * 12.92, pow(c, vec3(0.41666)) * "
                                  "1.055 - vec3(0.055), step(vec3(0.003130), c));\n}\n"
                                : "";
    // The chosen expression is pasted into the assignment to FRAG_COLOR. An alpha mode other than
    // 1 writes opaque alpha, and the conversion never touches alpha.
    const char* output;
    if (srgb)
        output = alphaMode == 1 ? "vec4(LinearToSRGB(c.rgb), c.a)" : "vec4(LinearToSRGB(c.rgb), 1.0)";
    else
        output = alphaMode == 1 ? "c" : "vec4(c.rgb, 1.0)";
    return Format("%s\n%s\nprecision mediump float;\nVARYING_IN vec2 texCoord;\n#ifdef DECLARE_FRAG_COLOR\n"
                  "    DECLARE_FRAG_COLOR;\n#endif\nuniform sampler2D tex;\n%svoid main()\n{\n"
                  "    vec4 c = SAMPLE_TEXTURE_2D(tex, texCoord);\n    FRAG_COLOR = %s;\n}\n",
                  blitprogram_gles::VersionLine(level), blitprogram_gles::Prelude(level), function, output);
}

// ---- Building ----
bool BlitProgramGLES::Create(GLApiTable& gl, DeviceStateGLES& state, int32_t alphaMode, bool srgb)
{
    if (m_Program != 0)
        return true;
    const int32_t level = gl.Level();
    const std::string vertexText = VertexSource(level);
    const std::string fragmentText = FragmentSource(level, alphaMode, srgb);
    uint32_t vertex = gl.CreateShader(kShaderStageVertex, vertexText.c_str());
    uint32_t fragment = gl.CreateShader(kShaderStageFragment, fragmentText.c_str());
    // A program that failed to build would silently draw nothing: report it in
    // the usual way and let the caller skip the copy.
    const bool vertexOk = gl.CheckShader(vertex);
    // Both checks run before the test, so a failure in the first shader does not hide the report
    // on the second.
    const bool fragmentOk = gl.CheckShader(fragment);
    if (!vertexOk || !fragmentOk)
    {
        gl.DeleteShader(vertex);
        gl.DeleteShader(fragment);
        return false;
    }
    uint32_t program = gl.CreateProgram(vertex, 0, 0, 0, fragment);
    // A bound attribute location takes effect at the next link, so this has to precede
    // LinkProgram. Draw relies on location 0 for the vertex data.
    gl.glBindAttribLocation(program, 0, "vertex");
    gl.LinkProgram(program);
    gl.DeleteShader(vertex);
    gl.DeleteShader(fragment);
    if (!gl.CheckProgram(program))
        return false;
    // The name is stored only once the link has been checked, so IsCreated() is never true for a
    // program that failed.
    m_Program = program;
    m_TextureLocation = gl.glGetUniformLocation(program, "tex");
    m_UVLocation = gl.glGetUniformLocation(program, "uvOffsetAndScale");
    m_VertexBuffer = gl.CreateBuffer(kBufferTargetArray, sizeof(blitprogram_gles::kTriangle),
                                     blitprogram_gles::kTriangle, GL_STATIC_DRAW);
    m_IndexBuffer = gl.CreateBuffer(kBufferTargetElementArray, sizeof(blitprogram_gles::kIndices),
                                    blitprogram_gles::kIndices, GL_STATIC_DRAW);

    // The state objects are looked up once here, and Draw just applies the pointers. They belong
    // to the device state, not to this class, and Destroy does not free them.
    m_DepthState = state.GetDepthState(false, 0);
    DeviceStencilState stencil;
    stencil.enabled = 0;
    stencil.readMask = stencil.writeMask = 255;
    stencil.front = stencil.back = DeviceStencilFace{8, 0, 0, 0};
    m_StencilState = state.GetStencilState(stencil);
    m_BlendState = state.GetBlendState(DeviceBlendState{15, 1, 0, 1, 0, 0, 0, 0});
    m_RasterState = state.GetRasterState(DeviceRasterState{0, 0, 0.0f});
    return true;
}

void BlitProgramGLES::Destroy(GLApiTable& gl)
{
    // The names must be deleted before Forget() resets them to 0. After that reset Create builds
    // anew, possibly with another alpha mode or conversion.
    if (m_Program != 0)
        gl.DeleteProgram(m_Program);
    gl.DeleteBuffer(m_VertexBuffer);
    gl.DeleteBuffer(m_IndexBuffer);
    Forget();
}

// ---- Drawing ----
void BlitProgramGLES::Draw(Target& target, TextureID source, const float uvOffsetAndScale[4])
{
    if (m_Program == 0)
        return;
    GLApiTable& gl = target.gl;
    // The glUniform calls below write to the program in use, so it has to be made active first.
    target.state.SetActiveProgram(m_Program, false, 0);
    gl.EnableVertexAttribute(0, m_VertexBuffer, 0, 4, 0, 0, 0);
    gl.BindElementArrayBuffer(m_IndexBuffer);
    const auto* record = static_cast<const TextureRecordGLES*>(target.textures.Find(source.id));
    // An ID without a record binds texture name 0 and the draw still goes ahead. The sampler
    // uniform is set to 0 below to match the unit used here.
    target.state.SetTexture(record ? record->glName : 0, kTextureTarget2D, 0, DeviceStateGLES::kNoInlineSampler);
    gl.glUniform1i(m_TextureLocation, 0);
    gl.glUniform4fv(m_UVLocation, 1, uvOffsetAndScale);
    ApplyBlendStateGLES(gl, target.state, m_BlendState);
    ApplyDepthStateGLES(gl, target.state, m_DepthState);
    // The tracked stencil state and reference are updated together with the GL call; changing one
    // without the other would make later comparisons skip a change that is needed.
    if (target.state.currentStencil != m_StencilState || target.state.stencilReference != 0)
    {
        target.state.currentStencil = m_StencilState;
        target.state.stencilReference = 0;
        gl.SetStencilState(m_StencilState, 0);
    }
    ApplyRasterStateGLES(gl, target.state, m_RasterState);
    gl.DrawElements(kPrimitiveTriangles, 0, 3, 0, 1);
    gl.BindElementArrayBuffer(0);
}

void BlitProgramGLES::Blit(Target& target, TextureID source)
{
    const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    Draw(target, source, uv);
}

void BlitProgramGLES::BlitRect(Target& target, int32_t textureWidth, int32_t textureHeight, TextureID source,
                               int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight,
                               int32_t destinationX, int32_t destinationY, int32_t destinationWidth,
                               int32_t destinationHeight)
{
    // Pixel rectangles become fractions of the texture, so neither dimension may be 0. For a
    // 256x128 texture, a source of 64, 32, 128, 64 gives offset (0.25, 0.25) and scale (0.5, 0.5).
    const float inverseWidth = 1.0f / float(textureWidth);
    const float inverseHeight = 1.0f / float(textureHeight);
    const float uv[4] = {float(sourceX) * inverseWidth, float(sourceY) * inverseHeight,
                         float(sourceWidth) * inverseWidth, float(sourceHeight) * inverseHeight};
    DeviceStateGLES& state = target.state;
    // Put back what the caller had, also when the draw leaves by an exception.
    struct Restore
    {
        // Only the state is held by reference. The rectangles are copies taken before SetViewport
        // below; references to them would see the new values and restore nothing.
        DeviceStateGLES& state;
        RectInt viewport;
        RectInt scissor;
        bool scissorEnabled;
        ~Restore()
        {
            state.SetViewport(viewport);
            if (scissorEnabled)
                state.SetScissor(scissor);
        }
    } restore{state, state.viewport, state.scissor, state.scissorEnabled};
    state.SetViewport(RectInt{destinationX, destinationY, destinationWidth, destinationHeight});
    // A scissor left on would clip the destination to the caller's rectangle. If it was already
    // off, the destructor has nothing to turn back on.
    state.DisableScissor();
    Draw(target, source, uv);
}
