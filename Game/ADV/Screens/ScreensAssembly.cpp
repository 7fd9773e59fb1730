#include "Game/ADV/Screens/ScreensAssembly.h"

#include "Game/ADV/Screens/SampleReceivers.h"
#include "Game/ADV/Screens/UiMainGame.h"
#include "Game/ADV/Screens/UiSaveLoad.h"

namespace Zurad
{
void DescribeAdvScreens(ri2var::AssemblyBuilder& assembly)
{
    assembly.Add<UiMainGameBootType>().Add<UiMainGame>().Add<UiSkipButtonState>();
    assembly.Add<UiSaveLoad>().Add<UiSaveLoadItem>();
    assembly.Add<SampleObjectReceiver>().Add<SampleInputReceiver>().Add<SampleInputRequest>();
}
} // namespace Zurad
