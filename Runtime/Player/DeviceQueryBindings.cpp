// Internal calls of RovedEngine.Profiler, RovedEngine.PlayerPrefs'
// DeleteAll and RovedEngine.QualitySettings' colour space.

#include "Managed/Engine/Graphics/DeviceQueries.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Mono/ScriptingInternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/PlatformServices/PlatformServices.h"
#include "Runtime/Player/PlayerBindings.h"

#include <algorithm>

namespace
{
// The player keeps no profiler: its sizes read zero.
uint32_t Profiler_NoSize()
{
    return 0;
}

void PlayerPrefs_DeleteAll()
{
    GetPlatformServices().DeleteAllUserDefaults();
}

// Without player settings the player renders in gamma.
int32_t QualitySettings_get_activeColorSpace()
{
    return std::max<int32_t>(GetActiveColorSpace(), kGammaColorSpace);
}
} // namespace

void RegisterDeviceQueryInternalCalls()
{
    RegisterInternalCall(RovedEngine::ProfilerCalls::get_usedHeapSize, &Profiler_NoSize);
    RegisterInternalCall(RovedEngine::ProfilerCalls::GetMonoHeapSize, &Profiler_NoSize);
    RegisterInternalCall(RovedEngine::ProfilerCalls::GetMonoUsedSize, &Profiler_NoSize);
    RegisterInternalCall(RovedEngine::PlayerPrefsCalls::DeleteAll, &PlayerPrefs_DeleteAll);
    RegisterInternalCall(RovedEngine::QualitySettingsCalls::get_activeColorSpace,
                         &QualitySettings_get_activeColorSpace);
}
