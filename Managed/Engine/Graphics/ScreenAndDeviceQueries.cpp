/*
 * Registers three sealed classes of static functions with the managed runtime: screen, memory
 * figures and stored preferences. The functions are inline in the two headers and forward to
 * internal calls.
 */
#include "External/ManagedRuntime/Declare.h"
#include "Managed/Engine/Graphics/DeviceQueries.h"
#include "Managed/Engine/Graphics/Screen.h"

using namespace ri2var;

namespace RovedEngine
{
void Screen::Describe(ClassBuilder<Screen>& c)
{
    using Self = Screen;
    // Both SetResolution forms are registered by signature; the one without a refresh rate calls
    // the other with 0.
    c.Name("RovedEngine", "Screen")
        .Sealed()
        .RI2VAR_OVERLOAD(SetResolution, void(int32_t, int32_t, bool, int32_t))
        .RI2VAR_OVERLOAD(SetResolution, void(int32_t, int32_t, bool))
        .RI2VAR_METHOD(get_width)
        .RI2VAR_METHOD(get_height)
        .RI2VAR_METHOD(get_dpi)
        .RI2VAR_METHOD(set_fullScreen);
}

void Profiler::Describe(ClassBuilder<Profiler>& c)
{
    using Self = Profiler;
    c.Name("RovedEngine", "Profiler")
        .Sealed()
        .RI2VAR_METHOD(get_usedHeapSize)
        .RI2VAR_METHOD(GetMonoHeapSize)
        .RI2VAR_METHOD(GetMonoUsedSize);
}

void PlayerPrefs::Describe(ClassBuilder<PlayerPrefs>& c)
{
    using Self = PlayerPrefs;
    c.Name("RovedEngine", "PlayerPrefs").Sealed().RI2VAR_METHOD(DeleteAll);
}
} // namespace RovedEngine
