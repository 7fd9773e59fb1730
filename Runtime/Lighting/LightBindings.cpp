// Internal calls of RovedEngine.Light.
#include "Managed/Engine/Lighting/Light.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingWrappers.h"

// Only the sizes are compared; both calls below still convert channel by channel instead of
// reinterpreting one type as the other.
static_assert(sizeof(RovedEngine::Color) == sizeof(ColorRGBAf));

namespace
{
Light& SelfLight(ScriptingObjectPtr self)
{
    // self must wrap a live Light, as the pointer is cast and dereferenced at once.
    return *static_cast<Light*>(ScriptingWrapperGetNativeSelf(self));
}

void GetColor(ScriptingObjectPtr self, RovedEngine::Color* color)
{
    const ColorRGBAf& value = SelfLight(self).GetColor();
    *color = RovedEngine::Color{value.r, value.g, value.b, value.a};
}

void SetColor(ScriptingObjectPtr self, RovedEngine::Color* color)
{
    // Goes through the same setter that the animation binding uses for its colour channels.
    SelfLight(self).SetColor(ColorRGBAf{color->r, color->g, color->b, color->a});
}
} // namespace

void RegisterLightInternalCalls()
{
    namespace Calls = RovedEngine::LightCalls;
    RegisterInternalCall(Calls::INTERNAL_get_color, &GetColor);
    RegisterInternalCall(Calls::INTERNAL_set_color, &SetColor);
}
