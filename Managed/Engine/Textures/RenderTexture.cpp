/*
 * Sets up a new render texture step by step and registers it, its two enums and the colour space
 * query with the runtime under their managed names. The getters are registered as overrides, so a
 * virtual size query made through Texture reaches the render texture's own calls.
 */
#include "Managed/Engine/Textures/RenderTexture.h"

#include "External/ManagedRuntime/Declare.h"

using namespace ri2var;

namespace RovedEngine
{
void Describe(ClassBuilder<RenderTextureFormat>& c)
{
    c.Name("RovedEngine", "RenderTextureFormat");
}

void Describe(ClassBuilder<RenderTextureReadWrite>& c)
{
    c.Name("RovedEngine", "RenderTextureReadWrite");
}

void RenderTexture::Ctor(int32_t width, int32_t height, int32_t depth, RenderTextureFormat format)
{
    // Has to come first: the calls below all act on the engine texture that this one binds to the
    // object.
    RenderTextureCalls::Internal_CreateRenderTexture(this);
    set_width(width);
    set_height(height);
    set_depth(depth);
    set_format(format);
    // The active colour space decides the flag: 1 (linear) passes true, 0 (gamma) passes false.
    RenderTextureCalls::Internal_SetSRGBReadWrite(this, QualitySettings::get_activeColorSpace() == 1);
}

void RenderTexture::Describe(ClassBuilder<RenderTexture>& c)
{
    using Self = RenderTexture;
    c.Name("RovedEngine", "RenderTexture")
        .Parent<Texture>()
        .Constructor<&Self::Ctor>()
        .RI2VAR_OVERLOAD(GetTemporary, RenderTexture*(int32_t, int32_t, int32_t, RenderTextureFormat,
                                                      RenderTextureReadWrite, int32_t))
        .RI2VAR_OVERLOAD(GetTemporary,
                         RenderTexture*(int32_t, int32_t, int32_t, RenderTextureFormat, RenderTextureReadWrite))
        .RI2VAR_METHOD(ReleaseTemporary)
        .RI2VAR_OVERRIDE(get_width)
        .RI2VAR_METHOD(set_width)
        .RI2VAR_OVERRIDE(get_height)
        .RI2VAR_METHOD(set_height)
        .RI2VAR_METHOD(set_depth)
        .RI2VAR_METHOD(set_format)
        .RI2VAR_METHOD(Create)
        .RI2VAR_METHOD(DiscardContents)
        .RI2VAR_METHOD(get_active)
        .RI2VAR_METHOD(set_active);
}

void QualitySettings::Describe(ClassBuilder<QualitySettings>& c)
{
    using Self = QualitySettings;
    c.Name("RovedEngine", "QualitySettings").Sealed().RI2VAR_METHOD(get_activeColorSpace);
}
} // namespace RovedEngine
