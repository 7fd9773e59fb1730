/*
 * Registers the types of the ADV screens and of the sample receivers with the assembly builder it
 * is given.
 */
#include "Game/ADV/Screens/ScreensAssembly.h"

#include "Game/ADV/Screens/SampleReceivers.h"
#include "Game/ADV/Screens/UiMainGame.h"
#include "Game/ADV/Screens/UiSaveLoad.h"
#include "Game/ADV/Screens/UiBoot.h"
#include "Game/ADV/Screens/UiLoadWait.h"
#include "Game/ADV/Screens/UiTitle.h"
#include "Game/ADV/Screens/UiConfig.h"
#include "Game/ADV/Screens/UiGallery.h"
#include "Game/ADV/Screens/UiSoundRoom.h"

namespace Zurad
{
// Each type added here brings its own description, so a new screen type needs both a Describe and
// an Add call in this list.
void DescribeAdvScreens(ri2var::AssemblyBuilder& assembly)
{
    assembly.Add<UiMainGameBootType>().Add<UiMainGame>().Add<UiSkipButtonState>();
    assembly.Add<UiSaveLoad>().Add<UiSaveLoadItem>();
    // SampleInputRequest is no component, but SampleInputReceiver creates it as a managed object
    // and binds a delegate to it, so it is listed too.
    assembly.Add<SampleObjectReceiver>().Add<SampleInputReceiver>().Add<SampleInputRequest>();
    assembly.Add<UiLoadWaitType>()
        .Add<UiLoadWaitMode>()
        .Add<UiLoadWaitDialogEvent>()
        .Add<UiLoadWait>()
        .Add<UiBoot>()
        .Add<UiTitle>()
        .Add<UiTitleChapterStart>()
        .Add<UiStartChapter>();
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
