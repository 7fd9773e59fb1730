#include "Game/ADV/Screens/ScreensAssembly.h"

#include "Game/ADV/Screens/SampleReceivers.h"
#include "Game/ADV/Screens/UiConfig.h"
#include "Game/ADV/Screens/UiGallery.h"
#include "Game/ADV/Screens/UiSoundRoom.h"

namespace Zurad
{
void DescribeAdvScreens(ri2var::AssemblyBuilder& assembly)
{
    assembly.Add<SampleObjectReceiver>().Add<SampleInputReceiver>().Add<SampleInputRequest>();
    assembly.Add<UiConfig>();
    assembly.Add<UiGallery>()
        .Add<UiCgGalleryItem>()
        .Add<UiCgGallery>()
        .Add<UiCgGalleryViewer>()
        .Add<UiSceneGalleryItem>()
        .Add<UiSceneGallery>()
        .Add<UiSoundRoomItem>()
        .Add<UiSoundRoom>();
}
} // namespace Zurad
