#include "Game/ADV/Screens/ScreensAssembly.h"

#include "Game/ADV/Screens/DebugTools.h"
#include "Game/ADV/Screens/ImageLoaders.h"
#include "Game/ADV/Screens/Localize.h"
#include "Game/ADV/Screens/SampleReceivers.h"
#include "Game/ADV/Screens/UiAnimations.h"

namespace Zurad
{
void DescribeAdvScreens(ri2var::AssemblyBuilder& assembly)
{
    assembly.Add<LocalizeBase>()
        .Add<Localize>()
        .Add<LocalizeRectTransformSetting>()
        .Add<LocalizeRectTransform>()
        .Add<LocalizeTextSettingEntry>()
        .Add<LocalizeTextSetting>();
    assembly.Add<LoadRawImageSizeSetting>().Add<LoadRawImage>().Add<FadeTextureStreamItem>().Add<FadeTextureStream>();
}
} // namespace Zurad
